// The math edit control's keys and editing: cursor keys, selections by key
// and pen, insertion, deletion, fonts, and the one transaction every change
// passes through.
#include <algorithm>

#include "math2d/edit/math_edit_control.h"
#include "math2d/nodes/column_node.h"
#include "math2d/nodes/node_ref_array.h"
#include "math2d/nodes/number_node.h"
#include "math2d/nodes/row_node.h"
#include "math2d/nodes/text_node.h"
#include "math2d/edit/screen_update.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_caret.h"
#include "ui/ui_font.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

namespace {

constexpr uint16_t kAppViewTimer = 1011;

}  // namespace

// --- operations ------------------------------------------------------------------------

bool EditOperation::Begin(MathEditControl& control) {
  // Runs the steps shared by operations that work at the cursor. A shown selection is deleted
  // first, so whatever Apply inserts replaces it, and DeleteSelection leaves the cursor where
  // Apply will read it.
  control_ = &control;
  if (control.selectionShown) {
    const NodeSelection sel = control.selection;
    control.root = control.root->DeleteSelection(&sel, &control.cursor);
    control.selectionShown = false;
  }
  return Apply(control.root);
}

// Inserts text_ at the cursor in one of two ways. With joinLines_ set, RowNode::JoinTextAt builds
// the new root around the text; otherwise the root inserts it itself. Both hand back a position in
// the new tree, which becomes the cursor.
bool InsertTextOp::Apply(NodeRef& root) {
  MathEditControl& c = *control_;
  if (joinLines_) {
    NodePosition out;
    const UiFont* font = c.FontAtCursor();
    root = RowNode::JoinTextAt(root, text_.Text(), c.cursor, font, &out);
    c.cursor = out;
    return true;
  }
  const UiFont* font = c.FontAtCursor();
  NodePosition at = c.cursor;
  // A font is passed only when one is pending. With none pending the null leaves the choice of
  // font to InsertTextWithFont.
  root = root->InsertTextWithFont(&at, text_.Text(), c.PendingFont() ? font : nullptr);
  c.cursor = at;
  return true;
}

bool InsertNodeOp::Apply(NodeRef& root) {
  MathEditControl& c = *control_;
  // The cursor's node is remembered by its ordinal in the tree, because InsertNode returns a new
  // root and the old node pointer need not belong to it.
  const int ordinal = root->NodeOrdinal(c.cursor.node.Get());
  const int16_t index = c.cursor.index;
  NodePosition at = c.cursor;
  root = root->InsertNode(&at, &node_);
  c.cursor = at;
  // Puts the cursor back near where it was. The index is capped by the node's present length, so
  // index 5 in a node that now has 3 items becomes 3. If the ordinal no longer finds a node, the
  // cursor stays where InsertNode put it.
  if (keepCursor_ && ordinal >= 0) {
    if (MathNode* n = root->NodeAtOrdinal(ordinal)) c.cursor = NodePosition(n, std::min(index, n->itemCount));
  }
  return true;
}

// Unlike EditOperation::Begin this leaves a shown selection undeleted. position_ was worked out on
// the current root, and a deletion first could make it name a place that is gone.
bool InsertNodeAtOp::Begin(MathEditControl& control) {
  control_ = &control;
  return Apply(control.root);
}

bool InsertNodeAtOp::Apply(NodeRef& root) {
  NodePosition at = position_;
  root = root->InsertNode(&at, &node_);
  control_->cursor = at;
  return true;
}

// The text goes to the fixed position_, not to the cursor; the cursor then follows to where
// InsertText leaves that position.
bool InsertTextAtOp::Apply(NodeRef& root) {
  NodePosition at = position_;
  root = root->InsertText(&at, text_.Text());
  control_->cursor = at;
  return true;
}

// Does all its work here and never calls Apply: copies the selection, deletes it, adds the suffix
// and prefix to the copy, then inserts the copy at the cursor the deletion left. Without a shown
// selection it returns false, and ApplyEdit stops.
bool WrapSelectionOp::Begin(MathEditControl& control) {
  control_ = &control;
  if (!control.selectionShown) return false;
  NodeSelection sel = control.selection;
  MathNode* node = sel.node.Get();
  if (node->Kind() == kNodeKindGridBlock) {
    // A block of a matrix's cells widens to the bracketed matrix around it.
    struct FindBracket : NodeVisitor {
      explicit FindBracket(const MathNode* grid) : grid(grid) {}
      int32_t Test(MathNode* n) override {
        if (n->Kind() == 18 && n->Content() && n->IsContent(grid)) {
          hit = n;
          return 1;
        }
        return 0;
      }
      const MathNode* grid;
      MathNode* hit = nullptr;
    };
    const MathNode* grid = sel.node->Content();
    FindBracket find(grid);
    find.Visit(control.root.Get());
    if (find.hit) {
      // Positions 0 and 1 of the bracket node enclose its one item. The wider selection is taken
      // only if SelectionBetween answers 3; otherwise the block stays the selection to wrap.
      NodePosition before(find.hit, 0), after(find.hit, 1);
      NodeSelection whole;
      if (control.root->SelectionBetween(&before, &after, &whole) == 3) sel = whole;
    }
  }
  // The copy must be taken before DeleteSelection, which removes the selected items from the tree.
  NodeRef copy = sel.Copy();
  copy.Replace();
  control.root = control.root->DeleteSelection(&sel, &control.cursor);
  control.selectionShown = false;
  // The suffix goes in before the prefix, so this end index, counted on the bare copy, still holds
  // when it is used. The start position is built afterwards, because InsertText may return another
  // node.
  NodePosition end(copy, copy->itemCount);
  if (suffix_.ByteLength()) copy = copy->InsertText(&end, suffix_.Text());
  NodePosition start(copy, 0);
  if (prefix_.ByteLength()) copy = copy->InsertText(&start, prefix_.Text());
  NodePosition at = control.cursor;
  control.root = control.root->InsertNode(&at, &copy);
  control.cursor = at;
  return true;
}

// --- the transaction -----------------------------------------------------------------------

bool MathEditControl::CheckLimits() {
  // A negative limit in either field switches both checks off. Otherwise true means refused: with
  // maxNodes 100, a tree of 100 nodes passes and one of 101 does not. CheckLimitsFor answers the
  // other way round, true for an expression that fits.
  if (maxNodes < 0 || maxItems < 0) return false;
  NodeCounts counts;
  root->CountNodes(&counts);
  return maxNodes < counts.nodeCount || maxItems < counts.itemTotal;
}

// True means the expression can't be drawn: its bounds are inverted, or its width or height
// reaches kDrawableLimit. It reads root->bounds, so Relayout has to run first.
bool MathEditControl::CheckDrawable() {
  const UiRect& b = root->bounds;
  return b.right < b.left || b.bottom < b.top || b.right - b.left >= kDrawableLimit || b.bottom - b.top >= kDrawableLimit;
}

// Carries an edit from undo state to redraw. The operation changes root and cursor in Begin; the
// result is then checked, laid out and checked again, and is either put back from undoSnapshot or
// shown and announced.
void MathEditControl::ApplyEdit(EditOperation& op) {
  if (!AcceptsEdits()) return;
  // Saved before the operation touches the tree, since a refused edit is rolled back to this very
  // snapshot.
  SaveUndoStateAndRegister();
  UiRect area;
  bool haveArea = false;
  // The old bounds are kept so that they are repainted too. Without them an expression that
  // shrinks would leave parts of its former picture on the screen.
  if (selectionShown) {
    area = root->bounds;
    haveArea = true;
    DrawSelection(false);
  } else if (cursorShown) {
    area = root->bounds;
    haveArea = true;
    HideCursorGlyph();
  }
  if (!op.Begin(*this)) return;
  ScreenUpdate update(this);
  // A refused change puts the state before it back, the mode as it is now.
  bool refused = CheckLimits();
  // The node counts are tested first, so an oversized tree is never wrapped or laid out. Wrapping
  // comes before Relayout because it replaces the root that is to be measured.
  if (!refused) {
    if (IsMultiLine() && wrapWidth > 0) Wrap();
    Relayout();
    refused = CheckDrawable();
  }
  if (refused) {
    RestoreState(undoSnapshot, false, true);
    Redraw();
    return;
  }
  UiRect dirty = root->bounds;
  if (haveArea) dirty.UnionWith(area);
  Invalidate(dirty);
  // A pending font serves one edit only; the inserted text now carries it.
  SetPendingFont(0);
  UpdateSize(true);
  NotifyChanged();
  if (cursorShown) NotifyCursorMoved(0);
  Redraw();
}

// The closing steps for changes made outside ApplyEdit, such as deletions, pastes and font
// changes. It saves no undo state and checks no limits, and it leaves Redraw to the caller. It
// also clears the pending font, so a caller that wants to keep it must save it first.
void MathEditControl::AfterEdit() {
  if (IsMultiLine() && wrapWidth > 0) Wrap();
  Relayout();
  Invalidate(root->bounds);
  SetPendingFont(0);
  UpdateSize(true);
  NotifyChanged();
}

// Moves the cursor and selection from a replaced root to the present one. Indexes are carried over
// unchanged: index 4 in the old root becomes index 4 in the new one. Positions in deeper nodes are
// left alone.
void MathEditControl::PositionsFollowRoot(MathNode* oldRoot) {
  if (cursor.Names(oldRoot)) cursor = NodePosition(root, cursor.index);
  if (selectionEnd.Names(oldRoot)) selectionEnd = NodePosition(root, selectionEnd.index);
  if (selection.Names(oldRoot)) selection = NodeSelection::Unsorted(root.Get(), selection.start, selection.end);
}

// Breaks the root into lines of wrapWidth. Callers test IsMultiLine and wrapWidth first, because
// Wrap does not. The former root is held in old so that positions can still be compared with it
// after root changes.
void MathEditControl::Wrap() {
  const NodeRef old = root;
  if (!cursor.node.Raw() || cursor.Names(old.Get())) {
    NodePosition pos = cursor.node.Raw() ? cursor : NodePosition(old, 0);
    root = old->WrapToWidth(&pos, wrapWidth);
    PositionsFollowRoot(old.Get());
    if (cursor.Names(old.Get()) || cursor.node.Raw() == nullptr) cursor = pos;
    return;
  }
  // Here the cursor is in a node below the root and goes on naming that node, so the mapped
  // position isn't needed. The selection may still name the old root and has to follow.
  NodePosition ignored;
  root = old->WrapToWidth(&ignored, wrapWidth);
  PositionsFollowRoot(old.Get());
}

// Turns a column back into one row; with any other kind of root there is nothing to undo.
void MathEditControl::Unwrap() {
  if (root->Kind() != kNodeKindColumn) return;
  const NodeRef old = root;
  NodePosition pos = cursor;
  root = old->ToOneRow(&pos);
  // Must come before PositionsFollowRoot, which would carry the column's index into the row
  // unchanged. pos holds the index that ToOneRow worked out for the same place.
  if (cursor.Names(old.Get())) cursor = pos;
  PositionsFollowRoot(old.Get());
}

// --- keys ----------------------------------------------------------------------------------

void MathEditControl::KeyToParent(int code, bool withCaret) {
  // Calls the parent directly, so the parent has handled the key by the time this returns.
  // KeyAction's default case queues its command instead.
  if (!parent) return;
  UiMessage m;
  m.type = kUiMsgCommand;
  m.SetCommand(static_cast<uint16_t>(code));
  m.target = parent;
  m.source = this;
  // For cursor keys the parent also gets the caret's line in screen coordinates, taken from
  // caretLine, which must therefore be up to date.
  if (withCaret) {
    const UiPoint a = ToScreen(caretLine.top), b = ToScreen(caretLine.bottom);
    m.SetRect(UiRect::Of(a.x, a.y, b.x, b.y));
    m.data = static_cast<uint16_t>(code);
  }
  parent->Message(m);
}

void MathEditControl::CursorToStart() {
  SetCursor(NodePosition(root, 0));
  NotifyCursorMoved(0);
}

void MathEditControl::CursorToEnd() {
  // Positions lie between items, so the end is itemCount itself: after 4 items it is index 4.
  SetCursor(NodePosition(root, root->itemCount));
  NotifyCursorMoved(0);
}

// Returns 1 for a key the control deals with, even if that key is then passed on because the
// cursor couldn't move, and 0 for one that is only queued for the parent.
int MathEditControl::KeyAction(int code) {
  switch (code) {
    case 8: Backspace(); return 1;
    case 600: DeleteForward(); return 1;
    case 602:
    case 603:
      // 602 and 603 go to the start and end of the cursor's line only when the root is a column
      // with the cursor shown; otherwise they go to the ends of the whole expression.
      if (IsMultiLine() && cursorShown && root->Kind() == kNodeKindColumn) {
        const NodeSelection line = root->SelectLineAtCursor(cursor, false, 0);
        SetCursorAndNotify(code == 602 ? line.StartPosition() : line.EndPosition());
      } else if (code == 602) {
        CursorToStart();
      } else {
        CursorToEnd();
      }
      return 1;
    case 606: MoveCursorKey(kMoveUp, code); return 1;
    case 607: MoveCursorKey(kMoveDown, code); return 1;
    case 608: MoveCursorKey(kMoveLeft, code); return 1;
    case 609: MoveCursorKey(kMoveRight, code); return 1;
    default:
      if (parent) {
        MessageQueue* q = UiGetMessageQueue();
        if (q) {
          UiMessage m;
          m.type = kUiMsgCommand;
          m.SetCommand(static_cast<uint16_t>(code));
          m.target = parent;
          m.source = this;
          q->Push(m);
        }
      }
      return 0;
  }
}

void MathEditControl::MoveCursorKey(int direction, int code) {
  const bool sideways = direction == kMoveLeft || direction == kMoveRight;
  // Left and right need only a shown cursor, while up and down also need that no selection is
  // shown. A key that fails the test goes to the parent.
  if (sideways ? !cursorShown : (selectionShown || !cursorShown)) {
    KeyToParent(code, true);
    return;
  }
  HideCursorGlyph();
  NodePosition moved = cursor;
  // The move is tried on a copy, so a failed one leaves the cursor alone. A move that ends where
  // it began counts as no move, and the parent gets the key.
  const int result = root->MoveCursor(&moved, direction, sideways);
  const bool changed = result == kNodeDone && !(moved == cursor);
  if (changed) cursor = moved;
  // Refreshed even when nothing moved, as KeyToParent sends this line along.
  caretLine = cursor.CursorBox();
  ShowCursorGlyph();
  if (changed)
    NotifyCursorMoved(0);
  else
    KeyToParent(code, true);
}

bool MathEditControl::ExtendSelection(int direction) {
  // The cursor is the fixed end of a selection and selectionEnd the moving one. A selection that
  // is just starting has no moving end yet and sets out from the cursor.
  NodePosition moved = selectionEnd.node.Raw() ? selectionEnd : cursor;
  if (root->MoveCursor(&moved, direction, false) != kNodeDone) return false;
  if (selectionShown)
    DrawSelection(false);
  else
    HideCursorGlyph();
  SelectTo(moved);
  NotifySelectionEnd(0);
  return true;
}

// --- insertion --------------------------------------------------------------------------------

void MathEditControl::InsertChar(int code) {
  if (!AcceptsEdits()) return;
  // Code 13 is let through although it isn't an insertable character; InsertText decides what a
  // return means in this control.
  if (!MbIsInsertableChar(code) && code != 13) return;
  InsertText(MbString::FromChar(static_cast<uint16_t>(code)));
}

// Returns are stripped in a one-line control. In a multi-line one they stay, and joinLines is set
// only if the root is not a row, column or text.
void MathEditControl::InsertText(const MbString& text) {
  MbString t = text;
  bool joinLines = false;
  if (TextHasReturn(t.Text())) {
    if (!IsMultiLine()) {
      TextStripReturns(&t);
    } else {
      const int kind = root->Kind();
      joinLines = kind != kNodeKindRow && kind != kNodeKindColumn && kind != kNodeKindText;
    }
  }
  // Tested before ApplyEdit, so text that comes out empty neither saves an undo state nor deletes
  // the selection.
  if (t.ByteLength() == 0) return;
  const uint8_t font = PendingFont();
  InsertTextOp op(t, joinLines);
  SetPendingFont(font);
  ApplyEdit(op);
}

// Readies a tree for insertion. The visitor changes number nodes in place, so callers pass a tree
// of their own rather than one still in use elsewhere. They must go on with the returned node,
// which InsertNode may have replaced.
NodeRef MathEditControl::PrepareNode(const NodeRef& node) {
  NodeRef n = node;
  if (IsEditable()) {
    struct Numbers : NodeVisitor {
      int32_t Test(MathNode* m) override {
        if (m->Kind() == kNodeKindNumber) static_cast<NumberNode*>(m)->DropValue();
        return 0;
      }
    } numbers;
    numbers.Visit(n.Get());
  }
  NodePosition end(n, n->itemCount);
  const NodeRef empty(NodeRef::EmptyNode());
  return n->InsertNode(&end, &empty);
}

// node must not be null, since its itemCount is read at once. An empty node is ignored before any
// undo state is saved. The caller's tree stays as it is, because a copy is prepared and inserted.
void MathEditControl::InsertNode(const NodeRef& node) {
  if (node->itemCount == 0) return;
  NodeRef copy = node;
  copy.Replace();
  InsertNodeOp op(PrepareNode(copy), false);
  ApplyEdit(op);
}

void MathEditControl::InsertNodeKeepCursor(const NodeRef& node) {
  if (node->itemCount == 0) return;
  NodeRef copy = node;
  copy.Replace();
  // The true makes InsertNodeOp return the cursor to its old place instead of leaving it after the
  // new node.
  InsertNodeOp op(PrepareNode(copy), true);
  ApplyEdit(op);
}

void MathEditControl::InsertNodeAtEdge(const NodeRef& node, bool atStart) {
  if (node->itemCount == 0) return;
  NodeRef copy = node;
  copy.Replace();
  // Worked out on the root as it stands now. It stays valid through ApplyEdit because
  // InsertNodeAtOp::Begin deletes no selection before inserting.
  const NodePosition at(root, atStart ? 0 : root->itemCount);
  if (!cursorShown) SetCursor(at);
  InsertNodeAtOp op(PrepareNode(copy), at);
  ApplyEdit(op);
}

void MathEditControl::InsertTextAtEdge(const MbString& text, bool atStart) {
  if (!root.Raw()) return;
  MbString t = text;
  if (!IsMultiLine()) TextStripReturns(&t);
  if (t.ByteLength() == 0) return;
  const NodePosition at(root, atStart ? 0 : root->itemCount);
  if (!cursorShown) SetCursor(at);
  InsertTextAtOp op(t, at);
  ApplyEdit(op);
}

void MathEditControl::WrapSelection(const MbString& prefix, const MbString& suffix) {
  // One of the two may be empty: with "(" and an empty suffix only the opening parenthesis is
  // added.
  if (prefix.ByteLength() == 0 && suffix.ByteLength() == 0) return;
  WrapSelectionOp op(prefix, suffix);
  ApplyEdit(op);
}

// --- deletion ---------------------------------------------------------------------------------

void MathEditControl::ResetModeAfterDelete() {
  // A control in the focus chain goes back to typing; any other loses its cursor and becomes
  // inactive.
  if (status & kUiFocusChain) {
    SetModeNow(new EditMode(EditMode::kTyping, 0, 0));
  } else {
    cursorShown = false;
    SetModeNow(new EditMode(EditMode::kInactive, 1, 0));
  }
}

// Deletes the shown selection or, if there is none and how is 1, clears the line at the cursor. It
// saves no undo state, so its callers do that first.
void MathEditControl::DeleteSelection(int how) {
  if (!selectionShown && how != 1) return;
  {
    // The inner block ends this ScreenUpdate before Redraw is called. The old bounds are
    // invalidated while root still has them; AfterEdit adds the new ones.
    ScreenUpdate update(this);
    Invalidate(root->bounds);
    if (selectionShown) {
      const NodeSelection sel = selection;
      root = root->DeleteSelection(&sel, &cursor);
    } else {
      root = root->ClearLineAt(&cursor);
    }
    selectionShown = false;
    selection.Clear();
    ResetModeAfterDelete();
    Relayout();
    AfterEdit();
  }
  Redraw();
}

void MathEditControl::ClearField() {
  if (!AcceptsEdits()) return;
  SaveUndoStateAndRegister();
  // A multi-line control loses its selection or just the cursor's line. A one-line control loses
  // everything, unless a selection is already shown, in which case only that goes.
  if (IsMultiLine()) {
    DeleteSelection(1);
    Redraw();
    return;
  }
  if (!selectionShown) SelectAll();
  if (!selectionShown) return;
  Invalidate(root->bounds);
  const NodeSelection sel = selection;
  root = root->DeleteSelection(&sel, &cursor);
  selectionShown = false;
  selection.Clear();
  ResetModeAfterDelete();
  AfterEdit();
  // The caret's line is read after AfterEdit, because the layout has only then settled.
  if (cursorShown) caretLine = cursor.CursorBox();
  Redraw();
}

// Shared by Backspace and DeleteForward, which have checked that a selection is shown and saved
// the undo state.
void MathEditControl::DeleteShownSelection() {
  Invalidate(root->bounds);
  const NodeSelection sel = selection;
  root = root->DeleteSelection(&sel, &cursor);
  selectionShown = false;
  selection.Clear();
  ResetModeAfterDelete();
  Relayout();
  AfterEdit();
  Redraw();
}

void MathEditControl::Backspace() {
  if (!AcceptsEdits()) return;
  SaveUndoStateAndRegister();
  if (selectionShown) {
    DeleteShownSelection();
    return;
  }
  if (!cursorShown) return;
  // The step left is tried on a copy to find what to delete. From index 3 it may reach index 2,
  // and DeleteBetween(2, 3) removes the item between. If there is nowhere to go, the parent gets
  // the key.
  NodePosition moved = cursor;
  if (root->MoveCursor(&moved, kMoveLeft, false) != kNodeDone) {
    KeyToParent(8, false);
    return;
  }
  HideCursorGlyph();
  // DeleteBetween can reach AfterEdit, which clears the pending font, so the font is saved here
  // and put back afterwards.
  const uint8_t font = PendingFont();
  DeleteBetween(moved, cursor, kMoveLeft);
  SetPendingFont(font);
  NotifyCursorMoved(0);
}

void MathEditControl::DeleteForward() {
  if (!AcceptsEdits()) return;
  SaveUndoStateAndRegister();
  if (selectionShown) {
    DeleteShownSelection();
    return;
  }
  if (!cursorShown) return;
  NodePosition moved = cursor;
  if (root->MoveCursor(&moved, kMoveRight, false) != kNodeDone) {
    KeyToParent(600, false);
    return;
  }
  HideCursorGlyph();
  const uint8_t font = PendingFont();
  // As in Backspace the earlier position comes first, which here is the cursor itself; the
  // direction tells DeleteBetween which of the two is the cursor.
  DeleteBetween(cursor, moved, kMoveRight);
  SetPendingFont(font);
}

// Tries four outcomes in turn: removing an empty slot, deleting a stretch of text, selecting a
// larger item, or only moving the cursor. An item that isn't text is thus selected by the first
// key press and deleted by the next, through DeleteShownSelection.
void MathEditControl::DeleteBetween(const NodePosition& from, const NodePosition& to, int direction) {
  selectionEnd = direction == kMoveLeft ? from : to;
  if (cursor.node->itemCount == 0) {
    int status = kNodeNotHere;
    // DeleteEmptySlot gets a copy to start from because it writes its result into cursor.
    NodePosition at = cursor;
    const NodeRef result = root->DeleteEmptySlot(&at, direction, &cursor, &status);
    if (status == kNodeDone) {
      Invalidate(root->bounds);
      root = result;
      Relayout();
      AfterEdit();
      caretLine = cursor.CursorBox();
      Redraw();
      return;
    }
    root = result;
  }
  if (MathNode* common = CommonNode(from, to)) {
    // The indexes may come in either order, so they are sorted for the test.
    if (common->IsTextRange(std::min(from.index, to.index), std::max(from.index, to.index))) {
      Invalidate(root->bounds);
      const NodeSelection range(common, from.index, to.index);
      root = root->DeleteSelection(&range, &cursor);
      AfterEdit();
      caretLine = cursor.CursorBox();
      Redraw();
      return;
    }
    NodePosition a = cursor, b = selectionEnd;
    NodeSelection sel;
    if (root->SelectionBetween(&a, &b, &sel) == 3 && !sel.IsCollapsed()) {
      selection = sel;
      selectionShown = true;
      DrawSelection(false);
      SetModePending(new EditMode(EditMode::kSelecting, 0, 0));
      NotifySelectionEnd(0);
      Redraw();
      return;
    }
    // Nothing to delete or select: the caret the deletion hid comes back where it stood.
    ShowCursorGlyph();
    return;
  }
  // The two places share no node, so nothing is deleted and the cursor steps to the far one.
  cursor = direction == kMoveLeft ? from : to;
  caretLine = cursor.CursorBox();
  HideCursorGlyph();
  NotifyCursorMoved(0);
  Redraw();
}

// --- pen ------------------------------------------------------------------------------------------

void MathEditControl::SelectToPoint(const UiPoint& point) {
  if (!cursorShown) return;
  const NodePosition pos = root->PositionAtPoint(point);
  if (selectionShown) {
    NodePosition a = cursor, b = pos;
    NodeSelection sel;
    // The picture is touched only when the selection really differs, so pen points that fall on
    // the same position cause no drawing.
    if (root->SelectionBetween(&a, &b, &sel) == 3 && !(sel == selection)) {
      DrawSelection(false);
      selection = sel;
      selectionEnd = pos;
      UpdateSelectionDisplay();
    }
    return;
  }
  if (!(pos == cursor)) {
    HideCursorGlyph();
    SelectTo(pos);
  }
}

void MathEditControl::MoveCursorToPoint(const UiPoint& point) {
  const NodePosition pos = root->PositionAtPoint(point);
  if (pos == cursor) return;
  HideCursorGlyph();
  cursor = pos;
  // A pen put down inside the selection may be starting a drag: the position is stored, but the
  // caret stays hidden and nobody is notified.
  if (selectionShown && selection.ContainsPoint(point)) {
    cursorShown = false;
    return;
  }
  caretLine = cursor.CursorBox();
  ShowCursorGlyph();
  NotifyCursorMoved(1);
  AppFrame* frame = CurrentAppFrame();
  // Climbs to the ancestor directly below the app frame and sets the timer on it. If the frame
  // isn't among the ancestors, no timer is set.
  for (UiObject* a = this; a && frame; a = a->parent) {
    if (a->parent == frame) {
      if (MessageQueue* q = UiGetMessageQueue()) q->SetTimer(a, kAppViewTimer, 9, 4);
      break;
    }
  }
}

// --- fonts -------------------------------------------------------------------------------------------

const UiFont* MathEditControl::FontAtCursor() {
  const UiFont* font = nullptr;
  if (selectionShown)
    root->SelectionFont(selection, &font);
  else
    root->FontAt(cursor, &font);
  // A pending font of 1 or 2 overrides the font found in the tree. With neither, the result can be
  // null if the tree query set no font.
  switch (PendingFont()) {
    case 1: return UiGetFont(TextNode::kFontId);
    case 2: return UiGetFont(TextNode::kAltFontId);
    default: return font;
  }
}

bool MathEditControl::IsAlternateFont() {
  // A null font counts as alternate, so toggling a selection without a single font gives it
  // kFontId first.
  const UiFont* font = FontAtCursor();
  return !font || font == UiGetFont(TextNode::kAltFontId);
}

void MathEditControl::CollapseSelection(int key) {
  if (!(status & kUiFocusChain)) return;
  // 608 is the left key and collapses to the start; any other key collapses to the end.
  const NodePosition at = key == 608 ? selection.StartPosition() : selection.EndPosition();
  DrawSelection(false);
  selectionShown = false;
  selection.Clear();
  cursor = at;
  caretLine = cursor.CursorBox();
  cursorShown = true;
  SetModeNow(new EditMode(EditMode::kTyping, 0, 0));
  NotifyCursorMoved(0);
  Redraw();
}

void MathEditControl::ApplyFontToSelection(const UiFont* font) {
  // The font is set on one unwrapped row, and the lines are broken again afterwards because a new
  // font can change the widths.
  Unwrap();
  const NodeRef old = root;
  NodeSelection sel = selection;
  root = root->SetFontOfSelection(&sel, font);
  selection = sel;
  PositionsFollowRoot(old.Get());
  if (IsMultiLine() && wrapWidth > 0) Wrap();
}

void MathEditControl::ToggleFont() {
  if (!AcceptsEdits()) return;
  // Fonts apply to text only. A cursor that isn't in text still qualifies at the very start or end
  // of the root, where typing can begin new text.
  const bool inText = selectionShown ? root->SelectionInText(selection)
                                     : (root->PositionInText(cursor) ||
                                        (cursor.Names(root.Get()) && (cursor.index == 0 || cursor.index == root->itemCount)));
  if (!inText) return;
  if (selectionShown) {
    SaveUndoStateAndRegister();
    SetSelectionFont(UiGetFont(IsAlternateFont() ? TextNode::kFontId : TextNode::kAltFontId));
    return;
  }
  SaveUndoStateAndRegister();
  const bool alternate = IsAlternateFont();
  // Without a selection only the next insertion is affected. Pressing again toggles back: a
  // pending 2 makes IsAlternateFont true, and 1 is set.
  SetPendingFont(alternate ? 1 : 2);
}

void MathEditControl::SetSelectionFont(const UiFont* font) {
  if (!selectionShown) return;
  const NodeRef old = root;
  NodeSelection sel = selection;
  root = root->SetFontOfSelection(&sel, font);
  PositionsFollowRoot(old.Get());
  if (sel.node.Raw()) selection = sel;
  const UiPoint moving = selectionEnd.CursorPoint();
  const NodePosition start = selection.StartPosition(), end = selection.EndPosition();
  // The cursor goes to the end farther from the moving one, so it stays the fixed end. With the
  // start at x 10, the end at 50 and the moving end at 50, 40 >= 0 picks the start.
  cursor = (std::abs(moving.x - start.CursorPoint().x) >= std::abs(moving.x - end.CursorPoint().x)) ? start : end;
  caretLine = cursor.CursorBox();
  cursorShown = true;
  AfterEdit();
}

// --- the cursor memento --------------------------------------------------------------------------------

CursorMemento::CursorMemento(MathEditControl* c) {
  if (!c || !(c->status & kUiVisible)) return;
  control = c;
  // Nodes are stored as ordinals, not pointers, so the places can be found again in a tree whose
  // nodes have been replaced.
  cursorNode = c->root->NodeOrdinal(c->cursor.node.Get());
  cursorIndex = c->cursor.index;
  hadSelection = c->selectionShown;
  endNode = c->root->NodeOrdinal(c->selectionEnd.node.Get());
  endIndex = c->selectionEnd.index;
  pendingFont = c->PendingFont();
}

void CursorMemento::Restore() {
  MathEditControl* c = control;
  if (!c || !(c->status & kUiVisible)) return;
  auto rebuild = [&](int32_t ordinal, int16_t index) {
    // A node that no longer exists falls back to the root, and the index is clamped: 7 in a node
    // of 4 items becomes 4.
    MathNode* n = ordinal >= 0 ? c->root->NodeAtOrdinal(ordinal) : nullptr;
    if (!n) n = c->root.Get();
    return NodePosition(n, std::clamp<int16_t>(index, 0, n->itemCount));
  };
  // The cursor comes first because SelectTo extends from it; the pending font is set last, after
  // the calls that move the cursor.
  c->SetCursor(rebuild(cursorNode, cursorIndex));
  c->NotifyCursorMoved(0);
  if (hadSelection) {
    const NodePosition end = rebuild(endNode, endIndex);
    if (!(end == c->cursor) && c->root->itemCount > 0) c->SelectTo(end);
  }
  c->SetPendingFont(pendingFont);
  c->Redraw();
}
