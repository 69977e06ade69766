// The math edit field's editing: keys, insertion and deletion through one
// transaction, templates, the clipboard, drops of selections dragged between
// fields, undo and the auto-scroll. Matrices are never nested: a matrix goes
// into a matrix only cell by cell.
#include <algorithm>
#include <memory>

#include "math2d/edit/clip_item.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/edit/math_edit_field.h"
#include "math2d/edit/math_engine_services.h"
#include "math2d/edit/screen_update.h"
#include "math2d/nodes/enclosure_node.h"
#include "math2d/nodes/matrix_grid.h"
#include "math2d/nodes/template_factory.h"
#include "math2d/nodes/template_kinds.h"
#include "math2d/nodes/text_node.h"
#include "ui/object_manager.h"
#include "ui/ui_caret.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"

namespace {

// How far outside the parent's client edge AutoScrollStep places its point: with a client left
// edge of 10 the point lies at screen x -30.
constexpr int kAutoScrollReach = 40;
// While selecting, CheckAutoScroll lets the pen stray this far above or below the parent's client
// rectangle before the field lets go of it.
constexpr int kSelectingBand = 5;

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would turn it negative.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

// Looks at the node's content, not at the node itself, and casts only for the two grid kinds. Null
// is allowed and gives null, so callers can use the result as the test for a grid.
MatrixGrid* GridOf(MathNode* n) {
  if (!n) return nullptr;
  MathNode* content = n->Content();
  if (!content) return nullptr;
  const int kind = content->Kind();
  return kind == kNodeKindMatrix || kind == kNodeKindGridBlock ? static_cast<MatrixGrid*>(content) : nullptr;
}

// Solve and piecewise templates keep their grids: they go in as trees.
bool KeepsItsGrid(const MathNode* n) {
  // n must not be null; callers ask GridOf first, which rules that out.
  const int kind = n->Kind();
  return kind == kNodeKindSolve || kind == kNodeKindPiecewise;
}

}  // namespace

// --- edit operations -------------------------------------------------------------------------

bool FieldEditOperation::Apply() {
  MathEditField& f = *field_;
  // A shown selection is replaced: it is deleted first, and the place it leaves in f.cursor is
  // where Step works. With neither selection nor cursor there is no place to edit, so the answer
  // is false and the tree is untouched.
  if (f.selectionShown) {
    const NodeSelection sel = f.selection;
    // Tree edits return the root to use from now on, so the result has to be stored every time.
    f.root = f.root->DeleteSelection(&sel, &f.cursor);
    f.selectionShown = false;
  } else if (!f.cursorShown) {
    return false;
  }
  Step(f.root);
  return true;
}

void FieldInsertTextOp::Step(NodeRef& root) {
  // The position goes in and out through the pointer; the field's cursor takes it over once the
  // new root is in place.
  NodePosition at = field_->cursor;
  root = root->InsertText(&at, text_.Text());
  field_->cursor = at;
}

void FieldInsertNodeOp::Step(NodeRef& root) {
  NodePosition at = field_->cursor;
  root = root->InsertNode(&at, &node_);
  field_->cursor = at;
}

bool FieldWrapSelectionOp::Apply() {
  MathEditField& f = *field_;
  // Replaces the shared Apply, because here the selected content has to stay: without a selection
  // nothing happens, and a bare cursor is not enough.
  if (!f.selectionShown) return false;
  f.selectionShown = false;
  const NodeSelection sel = f.selection;
  // Working positions of its own: after first, so the start stays valid.
  NodePosition end = sel.EndPosition();
  // For a selection from 2 to 5, text put in at 2 first would push the end beyond 5; working from
  // the end backwards avoids correcting it.
  if (after_.ByteLength()) f.root = f.root->InsertText(&end, after_.Text());
  NodePosition start = sel.StartPosition();
  if (before_.ByteLength()) f.root = f.root->InsertText(&start, before_.Text());
  // The insertions may have replaced the node the cursor was in; the cursor then falls back to the
  // start position as the last insertion left it.
  if (!f.root->IsInTree(f.cursor.node.Get())) f.cursor = start;
  return true;
}

// --- the transaction --------------------------------------------------------------------------

bool MathEditField::CheckLimits(const NodeRef& tree, bool raise) {
  // No tree, or a negative limit of either sort, means there is nothing to check.
  if (!tree.Raw() || maxNodes < 0 || maxItems < 0) return true;
  NodeCounts counts;
  tree->CountNodes(&counts);
  if (raise) {
    // With raise the limits grow to fit the tree and never shrink: a limit of 50 and a count of 80
    // give 80, and a limit of 100 stays 100. The cap of 32767 keeps the value within int16_t.
    maxNodes = static_cast<int16_t>(std::min<int32_t>(std::max<int32_t>(maxNodes, counts.nodeCount), 32767));
    maxItems = static_cast<int16_t>(std::min<int32_t>(std::max<int32_t>(maxItems, counts.itemTotal), 32767));
    return true;
  }
  return maxNodes >= counts.nodeCount && maxItems >= counts.itemTotal;
}

bool MathEditField::CheckLimitsAndRevert() {
  // Returns true when the change was taken back. The way back is undoSnapshot, so a caller must
  // have run RememberForUndo before it touched the tree.
  bool over = !CheckLimits(root, false);
  if (!over) {
    // A tree wider or taller than can be drawn is refused as well.
    Relayout();
    // The bounds are current only after Relayout. A size equal to the limit is already refused.
    const UiRect& b = root->bounds;
    over = b.right - b.left >= kDrawableLimit || b.bottom - b.top >= kDrawableLimit;
  }
  if (!over) return false;
  ScreenUpdate update(this);
  Invalidate(root->bounds);
  // The input mode is left alone, but the size and the change are reported, since listeners must
  // learn of the restored content.
  RestoreState(undoSnapshot, false, true);
  Redraw();
  return true;
}

void MathEditField::RememberForUndo() {
  // There is one snapshot and every call overwrites it, so an edit calls this once, after its own
  // early exits for unusable input and before its first change to the tree or selection.
  SaveUndoState(&undoSnapshot);
  if (status & kUiVisible) RegisterWithFrame();
}

void MathEditField::Perform(FieldEditOperation& op) {
  if (!IsEditable() || !root.Raw()) return;
  RememberForUndo();
  // Kept because the edit may shrink the content: the old and the new rectangle are both
  // invalidated below, so nothing of the old drawing stays behind.
  const UiRect before = root->bounds;
  if (selectionShown)
    UnshowSelection();
  else
    HideCaret();
  // The operation found no place to work, so the caret hidden above is put back and nobody is
  // notified.
  if (!op.Apply()) {
    if (cursorShown) ShowCaret();
    return;
  }
  ScreenUpdate update(this);
  // The steps below run after a revert too; they then lay out and report the restored tree.
  CheckLimitsAndRevert();
  Relayout();
  Invalidate(before);
  Invalidate(root->bounds);
  UpdateSize(true);
  NotifyChanged();
  NotifyCursorMoved(0);
  Redraw();
}

void MathEditField::InsertText(const MbString& text) {
  // Leaving before Perform matters: an empty insertion would otherwise overwrite the undo snapshot
  // and delete the selection.
  if (text.ByteLength() == 0) return;
  FieldInsertTextOp op(this, text);
  Perform(op);
}

void MathEditField::InsertChar(int code) {
  if (!MbIsInsertableChar(code)) return;
  InsertText(MbString::FromChar(static_cast<uint16_t>(code)));
}

void MathEditField::InsertNode(const NodeRef& node) {
  if (!node.Raw() || node->itemCount == 0) return;
  NodeRef copy = node;
  // Gives the operation a tree of its own, so that later edits in the field do not reach the
  // caller's tree.
  copy.Replace();
  FieldInsertNodeOp op(this, copy);
  Perform(op);
}

void MathEditField::WrapSelection(const MbString& before, const MbString& after) {
  if (before.ByteLength() == 0 && after.ByteLength() == 0) return;
  FieldWrapSelectionOp op(this, before, after);
  Perform(op);
}

// --- keys ---------------------------------------------------------------------------------------

int MathEditField::OnKey(int key) {
  // Keys handled here return 1 even if nothing moved or was deleted; the edge case is reported
  // through NotifyEdge instead.
  switch (key) {
    case 8: Backspace(); return 1;
    case 600: DeleteForward(); return 1;
    case 602: CursorToStart(true); return 1;
    case 603: CursorToEnd(true); return 1;
    case 606: MoveUp(); return 1;
    case 607: MoveDown(); return 1;
    case 608: MoveLeft(); return 1;
    case 609: MoveRight(); return 1;
    default:
      // Other keys go to the parent as a command with this field as source. The result stays 0
      // whatever the parent answers.
      if (parent) {
        UiMessage m;
        m.type = kUiMsgCommand;
        m.SetCommand(static_cast<uint16_t>(key));
        m.target = parent;
        m.source = this;
        parent->Message(m);
      }
      return 0;
  }
}

void MathEditField::MoveLeft() {
  if (!cursorShown) return;
  HideCaret();
  NodePosition moved = cursor;
  // The step is tried on a copy and counts only if MoveCursor reports success and the position
  // really differs. Otherwise the cursor stays and the owner hears of the key through NotifyEdge.
  const bool done = root->MoveCursor(&moved, kMoveLeft, true) == kNodeDone && !(moved == cursor);
  if (done) cursor = moved;
  // Set between hiding and showing, so that the caret comes back at the new place.
  caretLine = cursor.CursorBox();
  ShowCaret();
  if (done)
    NotifyCursorMoved(0);
  else
    NotifyEdge(608);
}

void MathEditField::MoveRight() {
  if (!cursorShown) return;
  HideCaret();
  NodePosition moved = cursor;
  const bool done = root->MoveCursor(&moved, kMoveRight, true) == kNodeDone && !(moved == cursor);
  if (done) cursor = moved;
  caretLine = cursor.CursorBox();
  ShowCaret();
  if (done)
    NotifyCursorMoved(0);
  else
    NotifyEdge(609);
}

void MathEditField::MoveUp() {
  // Unlike the sideways moves, an up key with a selection shown, or with no cursor, is not
  // ignored: it goes straight to NotifyEdge.
  if (!selectionShown && cursorShown) {
    HideCaret();
    NodePosition moved = cursor;
    const bool done = root->MoveCursor(&moved, kMoveUp, false) == kNodeDone && !(moved == cursor);
    if (done) cursor = moved;
    caretLine = cursor.CursorBox();
    ShowCaret();
    if (done) {
      NotifyCursorMoved(0);
      return;
    }
  }
  NotifyEdge(606);
}

void MathEditField::MoveDown() {
  // Mirrors MoveUp: only a cursor without a selection moves, and everything else is reported as
  // key 607 at the edge.
  if (!selectionShown && cursorShown) {
    HideCaret();
    NodePosition moved = cursor;
    const bool done = root->MoveCursor(&moved, kMoveDown, false) == kNodeDone && !(moved == cursor);
    if (done) cursor = moved;
    caretLine = cursor.CursorBox();
    ShowCaret();
    if (done) {
      NotifyCursorMoved(0);
      return;
    }
  }
  NotifyEdge(607);
}

// --- deletion -----------------------------------------------------------------------------------

void MathEditField::DeleteSelection() {
  // Takes no undo snapshot itself. Callers such as Backspace, Cut and Clear do so first, and a
  // second one here would record a later state than the one to return to.
  if (!selectionShown || !root.Raw()) return;
  {
    ScreenUpdate update(this);
    UnshowSelection();
    Invalidate(root->bounds);
    const NodeSelection sel = selection;
    root = root->DeleteSelection(&sel, &cursor);
    selectionShown = false;
    selection.Clear();
    // The field must end in a mode that fits its focus: typing when it has it, otherwise inactive
    // and without a cursor.
    if (status & kUiFocusChain) {
      SetModeNow(new FieldTyping(false));
    } else {
      cursorShown = false;
      SetModeNow(new FieldInactive(true, false));
    }
    Relayout();
    AfterChange();
  }
  Redraw();
}

void MathEditField::Backspace() {
  if (!IsEditable() || !root.Raw()) return;
  // Saved ahead of both branches, because DeleteSelection and DeleteStep rely on a snapshot
  // already taken.
  RememberForUndo();
  if (selectionShown) {
    DeleteSelection();
    return;
  }
  if (!cursorShown) return;
  NodePosition moved = cursor;
  // A failed or empty step means there is nothing to the left, so the owner is told of key 8 at
  // the edge.
  if (root->MoveCursor(&moved, kMoveLeft, false) != kNodeDone || moved == cursor) {
    NotifyEdge(8);
    return;
  }
  HideCaret();
  // The span to delete is found by moving a copy of the cursor one step: from is the new place, to
  // the present one.
  DeleteStep(moved, cursor, kMoveLeft);
  // If DeleteStep only selected a box, this is the end of that selection away from the cursor.
  selectionEnd = moved;
}

void MathEditField::DeleteForward() {
  if (!IsEditable() || !root.Raw()) return;
  RememberForUndo();
  if (selectionShown) {
    DeleteSelection();
    return;
  }
  if (!cursorShown) return;
  NodePosition moved = cursor;
  if (root->MoveCursor(&moved, kMoveRight, false) != kNodeDone || moved == cursor) {
    NotifyEdge(600);
    return;
  }
  HideCaret();
  // Here the cursor is the left end and the tried step the right one, the reverse of Backspace.
  DeleteStep(cursor, moved, kMoveRight);
  selectionEnd = moved;
}

void MathEditField::DeleteStep(const NodePosition& from, const NodePosition& to, int direction) {
  // Cases are tried in order: an empty slot is removed, a step into another node only moves the
  // cursor, plain text is deleted, and a box is first selected. An empty slot that cannot be
  // removed falls through to the later cases.
  if (cursor.node->itemCount == 0) {
    int result = kNodeNotHere;
    const NodeRef oldRoot = root;
    NodePosition at = cursor;
    NodePosition moved = cursor;
    NodeRef changed = root->DeleteEmptySlot(&at, direction, &moved, &result);
    if (result == kNodeDone) {
      Invalidate(oldRoot->bounds);
      root = changed;
      cursor = moved;
      Relayout();
      Invalidate(root->bounds);
      UpdateSize(true);
      NotifyChanged();
      NotifyCursorMoved(0);
      Redraw();
      return;
    }
    // The returned tree is taken over even when no slot was removed.
    root = changed;
  }
  if (from.node.Get() != to.node.Get()) {
    // The new position is the end the cursor is not at: from when going left, to when going right.
    // Nothing is deleted across a node boundary.
    cursor = direction == kMoveLeft ? from : to;
    caretLine = cursor.CursorBox();
    HideCaret();
    NotifyCursorMoved(0);
    Redraw();
    return;
  }
  MathNode* node = from.node.Get();
  // Both positions lie in one node here, so indexes are enough: a cursor at 3 stepping left to 2
  // gives the range 2 to 3.
  const int16_t a = std::min(from.index, to.index), b = std::max(from.index, to.index);
  if (node->IsTextRange(a, b)) {
    {
      ScreenUpdate update(this);
      Invalidate(root->bounds);
      const NodeSelection range(node, a, b);
      root = root->DeleteSelection(&range, &cursor);
      AfterChange();
      NotifyCursorMoved(0);
    }
    Redraw();
    return;
  }
  // A box lies in the range: the first key selects it, the second deletes it.
  NodePosition p = from, q = to;
  NodeSelection sel;
  if (root->SelectionBetween(&p, &q, &sel) != 3 || sel.IsCollapsed()) return;
  selection = sel;
  UpdateSelectionBox();
  SetModePending(new FieldSelecting(false));
  NotifySelectionEnd(0);
}

void MathEditField::Clear() {
  if (!IsEditable() || !root.Raw()) return;
  ScreenUpdate update(this);
  // Saved before SelectAll, so that undo brings back the user's own cursor and selection and not
  // the selection of everything.
  RememberForUndo();
  SelectAll();
  DeleteSelection();
}

// --- templates -----------------------------------------------------------------------------------

int MathEditField::OnCommand(const InputRecord& input) {
  // An unknown code gives 0. A known one gives 1 even if InsertTemplate then refuses, for instance
  // in a field that is not editable.
  std::unique_ptr<TemplateFactory> factory = TemplateFactoryForCode(input.code);
  if (!factory) return 0;
  InsertTemplate(*factory);
  return 1;
}

void MathEditField::InsertTemplate(TemplateFactory& factory) {
  if (!IsEditable() || !root.Raw()) return;
  {
    ScreenUpdate update(this);
    Invalidate(root->bounds);
    RememberForUndo();
    const NodePosition before = cursor;
    if (selectionShown)
      UnshowSelection();
    else if (cursorShown)
      HideCaret();
    // The factory gets the flags and positions by pointer and may change them, so the choice
    // between selection and cursor is made only after this call.
    factory.PrepareSelection(root.Get(), &selectionShown, &selection, &cursorShown, &cursor);
    if (selectionShown) {
      // The copy has to be made before the deletion below; the factory then builds the template
      // around it.
      NodeRef content = selection.Copy();
      content.Replace();
      factory.SetContent(content);
      const NodeSelection sel = selection;
      root = root->DeleteSelection(&sel, &cursor);
      NodePosition target;
      NodeRef made = factory.Insert(&target, &cursorShown, &selection, &selectionShown);
      NodePosition at = cursor;
      root = root->InsertNode(&at, &made);
      // target is the place the factory wants inside the new template. It is used only if its node
      // really ended up in the tree; otherwise the cursor takes the position InsertNode left.
      cursor = target.node.Raw() && root->IsInTree(target.node.Get()) ? target : at;
      selectionShown = false;
      cursorShown = true;
      if (status & kUiFocusChain) SetModeNow(new FieldTyping(false));
    } else if (cursorShown) {
      NodePosition target;
      NodeRef made = factory.Insert(&target, &cursorShown, &selection, &selectionShown);
      NodePosition at = cursor;
      root = root->InsertNode(&at, &made);
      cursor = target.node.Raw() && root->IsInTree(target.node.Get()) ? target : at;
      // Insert was given pointers to both flags, so they are set again here: the field ends with a
      // cursor and no selection whatever was written to them.
      selectionShown = false;
      cursorShown = true;
    } else {
      return;
    }
    CheckLimitsAndRevert();
    AfterChange();
    // Computed after the limit check, because a revert replaces both the tree and the cursor.
    if (cursorShown) caretLine = cursor.CursorBox();
    if (!(cursor == before)) NotifyCursorMoved(0);
  }
  Redraw();
}

// --- the clipboard -----------------------------------------------------------------------------------

void MathEditField::Cut() {
  if (!IsEditable() || !selectionShown) return;
  RememberForUndo();
  Copy();
  DeleteSelection();
}

void MathEditField::Copy() {
  // There is no test for an editable field: copying changes nothing, so it works in read-only
  // fields too.
  if (!selectionShown) return;
  NodeRef copy = selection.Copy();
  copy.Replace();
  // The item is created only if there is a manager to hand it to.
  if (ObjectManager* manager = UiGetObjectManager()) manager->SetClipboardItem(new ClipMathItem(copy), true);
}

void MathEditField::CopySelectionToItem(ClipItem** slot) {
  if (!slot || !selectionShown) return;
  NodeRef copy = selection.Copy();
  copy.Replace();
  // The slot owns its item, so it must hold null or an item made with new. Without a shown
  // selection the slot is left as it was.
  delete *slot;
  *slot = new ClipMathItem(copy);
}

bool MathEditField::ConvertDropItem(const ClipItem* item, NodeRef* out) {
  if (!item || !out) return false;
  // Math is preferred to text. An item with the math format but an empty tree fails here and does
  // not fall back to its text.
  if (item->HasFormat(kClipMath)) {
    item->GetMath(out);
    return out->Raw() && (*out)->itemCount > 0;
  }
  if (item->HasFormat(kClipText)) {
    MbString text;
    // A field holds one expression, so only the first line of the text is used.
    item->GetFirstLineText(&text);
    *out = NodeRef(new TextNode(text));
    return true;
  }
  return false;
}

bool MathEditField::Paste() {
  if (!IsEditable() || !root.Raw()) return false;
  ObjectManager* manager = UiGetObjectManager();
  NodeRef tree;
  // Converting comes before any change, so an unusable clipboard leaves the selection and the undo
  // snapshot alone.
  if (!manager || !ConvertDropItem(manager->GetClipboardItem(), &tree) || !tree.Raw()) return false;
  Invalidate(root->bounds);
  RememberForUndo();
  MathNode* target = nullptr;
  NodeRef keepTarget;
  if (selectionShown) {
    MathNode* selected = selection.node.Get();
    const bool wholeNode = selection.start == 0 && selection.end == selected->itemCount;
    const int kind = selected->Kind();
    // Selected cells are overwritten in place only for a grid block or a wholly selected node with
    // a grid that is neither a bracket nor a solve or piecewise template. Any other selection is
    // deleted and the paste goes to the cursor.
    if (GridOf(selected) && kind != kNodeKindBracket && !KeepsItsGrid(selected) &&
        (wholeNode || kind == kNodeKindGridBlock)) {
      // Selected cells of the field's own tree take a pasted matrix cell by cell.
      target = selected;
      // target is a plain pointer; this reference keeps its node alive while the selection is
      // given up.
      keepTarget = selection.node;
      UnshowSelection();
      selectionShown = false;
      // Pasting starts at the top left cell, and a tree without a grid goes in at the cursor, so
      // the cursor has to stand there.
      if (MatrixGrid* grid = GridOf(selected)) cursor = NodePosition(grid->GetCell(0, 0), 0);
      cursorShown = true;
    } else {
      DeleteSelection();
    }
  }
  if (!cursorShown) return false;
  HideCaret();
  // The field gets a clone, so that editing it cannot change the clipboard's tree.
  NodeRef copy(tree->Clone());
  if (GridOf(copy.Get()) && !KeepsItsGrid(copy.Get()))
    PasteIntoGrid(target, copy->Content(), 0, 0);
  else
    InsertNodeAtCursor(copy);
  {
    ScreenUpdate update(this);
    CheckLimitsAndRevert();
    ApplyDisplayMode(true);
    AfterChange();
    NotifyCursorMoved(0);
  }
  Redraw();
  return true;
}

void MathEditField::InsertNodeAtCursor(const NodeRef& node) {
  if (!node.Raw() || node->itemCount == 0) return;
  if (node->HasContentNode() && root->ContentContains(cursor.node.Get())) {
    // Inside a matrix only cells go in.
    if (!node->Content()) return;
    // This is no ordinary range: start carries the row and end the column of the cell. An empty
    // node means no cell was found, and nothing is inserted.
    const NodeSelection cell = root->FindMatrixCell(cursor.node.Get());
    if (cell.node.Raw() && cell.start >= 0) PasteIntoGrid(cell.node.Get(), node->Content(), cell.start, cell.end);
    return;
  }
  NodePosition at = cursor;
  // A second reference to the same tree, not a copy; callers pass a tree the field may keep.
  const NodeRef piece = node;
  root = root->InsertNode(&at, &piece);
  cursor = at;
}

void MathEditField::PasteIntoGrid(MathNode* target, MathNode* source, int32_t row, int32_t column) {
  if (!source) return;
  const int kind = source->Kind();
  if (kind != kNodeKindMatrix && kind != kNodeKindGridBlock) return;
  auto* from = static_cast<MatrixGrid*>(source);
  // Without a target the grid becomes a bracketed matrix at the cursor. If the cursor is inside a
  // matrix, InsertNodeAtCursor calls back here with that matrix as target, so the two methods do
  // not call each other again after that.
  if (!target) {
    NodeRef grid;
    if (kind == kNodeKindGridBlock)
      grid = NodeRef(new MatrixGrid(*from, 0, 0, from->Rows(), from->Cols()));
    else
      grid = NodeRef(from);
    InsertNodeAtCursor(NodeRef(new BracketNode(grid)));
    return;
  }
  MatrixGrid* into = GridOf(target);
  if (!into) return;
  // The target never grows and surplus source cells are dropped: a 3 by 3 source pasted at row 1,
  // column 1 of a 2 by 2 matrix fills just that one cell. Target cells beyond the source keep
  // their content.
  for (int32_t r = row, sr = 0; r < into->Rows() && sr < from->Rows(); ++r, ++sr) {
    for (int32_t c = column, sc = 0; c < into->Cols() && sc < from->Cols(); ++c, ++sc) {
      // Held so that the old cell can still be searched for the cursor after SetCell has replaced
      // it.
      const NodeRef old = into->GetCell(r, c);
      NodeRef cell(from->GetCell(sr, sc)->Clone());
      into->SetCell(r, c, cell);
      // The cursor may lie anywhere inside the replaced cell.
      if (cursor.node.Raw() && old->ContainsNode(cursor.node.Get())) {
        const NodeRef now = into->GetCell(r, c);
        // The index is cut to the new cell's length: 5 becomes 3 in a cell with three items.
        cursor = NodePosition(now, std::min<int16_t>(cursor.index, now->itemCount));
      }
    }
  }
}

// --- drag and drop ---------------------------------------------------------------------------------

bool MathEditField::DragReceive(NodeRef* out) {
  ObjectManager* manager = UiGetObjectManager();
  UiObject* source = manager ? manager->PenTarget() : nullptr;
  if (!source || !out) return false;
  ClipItem* item = nullptr;
  UiMessage request;
  request.type = 3854;
  request.target = source;
  request.source = this;
  // The source answers by storing an item through this pointer to a local variable, so it must do
  // so before Message returns. A null item afterwards means there is nothing to drop.
  request.SetPointer(&item);
  source->Message(request);
  if (!item) return false;
  const bool converted = ConvertDropItem(item, out);
  // The received item belongs to this method and is deleted whether or not it could be converted.
  delete item;
  return converted;
}

void MathEditField::DropAtPoint(const UiPoint& point) {
  // The caret goes to the drop point first, since the tests below depend on the node it lands in.
  MoveCaretToPoint(point);
  if (!IsEditable()) {
    HideCaret();
    cursorShown = false;
    UnshowSelection();
    selectionShown = false;
  } else if (cursorShown && root.Raw()) {
    Invalidate(root->bounds);
    NodeRef tree;
    if (DragReceive(&tree) && tree.Raw()) {
      // 0 refuses the drop, 1 inserts and leaves the source selection in place, 2 also removes a
      // selection shown in this field. Inside a matrix a tree with a content node needs a cell to
      // go to, and a grid block elsewhere is only ever copied.
      int allowed;
      if (tree->HasContentNode() && root->ContentContains(cursor.node.Get()))
        allowed = tree->Content() && root->FindMatrixCell(cursor.node.Get()).node.Raw() ? 1 : 0;
      else
        allowed = tree->Kind() == kNodeKindGridBlock ? 1 : 2;
      if (allowed) {
        if (!(status & kUiFocusChain)) UiSetFocus(this);
        RememberForUndo();
        NodeRef copy(tree->Clone());
        if (allowed == 2 && selectionShown) {
          // Inside its own field a dragged selection moves.
          const NodeSelection moved = selection;
          NodePosition dropAt = cursor;
          // Deleting the dragged items shifts what follows: with items 1 to 3 selected and a drop
          // at index 5 of the same node, the place becomes index 3. It is adjusted while moved
          // still describes the tree.
          dropAt.AdjustAfterDelete(&moved);
          NodePosition ignored;
          UnshowSelection();
          root = root->DeleteSelection(&moved, &ignored);
          // If the drop place vanished with the deleted selection, the position DeleteSelection
          // reported is used after all.
          cursor = root->IsInTree(dropAt.node.Get()) ? dropAt : ignored;
        }
        if (GridOf(copy.Get()) && !KeepsItsGrid(copy.Get()))
          PasteIntoGrid(nullptr, copy->Content(), 0, 0);
        else
          InsertNodeAtCursor(copy);
        UnshowSelection();
        selectionShown = false;
        cursorShown = true;
        CheckLimitsAndRevert();
      }
      {
        ScreenUpdate update(this);
        ApplyDisplayMode(true);
        AfterChange();
        NotifyCursorMoved(0);
      }
      Redraw();
    }
  }
  // A field that did not take the drop (and so has no focus) stays ready
  // for the next one: typing without the focus would ignore every drag.
  if (status & kUiFocusChain)
    SetModePending(new FieldTyping(false));
  else
    SetModePending(new FieldInactive(true, false));
}

// --- undo --------------------------------------------------------------------------------------------

FieldUndoSnapshot& FieldUndoSnapshot::operator=(const FieldUndoSnapshot& other) {
  if (this == &other) return *this;
  root = other.root;
  cursor = other.cursor;
  selection = other.selection;
  flags = other.flags;
  // The mode is cloned because each snapshot deletes its own. The tree is shared, which works
  // because RestoreState copies it before the field edits it.
  SetMode(other.mode ? other.mode->Clone() : nullptr);
  return *this;
}

void FieldUndoSnapshot::Clear() {
  SetMode(nullptr);
  root.Release();
  cursor.Clear();
  selection.Clear();
  flags = 0;
}

void FieldUndoSnapshot::SetMode(InputMode* m) {
  // Without this test, setting the same mode again would delete the object about to be kept.
  if (mode == m) return;
  if (mode) {
    mode->SetTarget(nullptr);
    delete mode;
  }
  mode = m;
  // A stored mode is only a record and has no field to act on; RestoreState gives the field a
  // clone instead.
  if (mode) mode->SetTarget(nullptr);
}

void FieldUndoSnapshot::TakeFrom(FieldUndoSnapshot& other) {
  // other must be a different snapshot, because this one is emptied first.
  Clear();
  mode = other.mode;
  // The mode changes owner, so the giver has to forget it or both would delete it.
  other.mode = nullptr;
  root = other.root;
  cursor = other.cursor;
  selection = other.selection;
  flags = other.flags;
  other.root.Release();
  other.cursor.Clear();
  other.selection.Clear();
  other.flags = 0;
}

void FieldUndoSnapshot::Restore(MathEditField* field) {
  // Brings the mode back too, but sends no size or change notice, unlike CheckLimitsAndRevert.
  if (!field || !field->root.Raw()) return;
  ScreenUpdate update(field);
  field->Invalidate(field->root->bounds);
  field->RestoreState(*this, true, false);
  field->Redraw();
}

void MathEditField::SaveUndoState(FieldUndoSnapshot* s) {
  if (!s || !root.Raw()) return;
  NodeRef copy = root;
  copy.Replace();
  s->root = copy;
  s->cursor.Clear();
  s->selection.Clear();
  bool selectionCarried = false;
  if (cursorShown || selectionShown) {
    // Positions name nodes, so the cursor and selection are mapped to the same places in the
    // copied tree; the live ones would point into the tree being edited.
    s->cursor = root->MapPosition(copy.Get(), cursor);
    if (selectionShown) {
      s->selection = root->MapSelection(copy.Get(), selection);
      selectionCarried = s->selection.node.Raw() != nullptr;
    }
  }
  if (!selectionCarried) s->selection.Clear();
  // A cursor that is not shown or could not be mapped becomes the start of the copy, so the
  // snapshot's cursor has a node in every case.
  if (!s->cursor.node.Raw()) s->cursor = NodePosition(copy, 0);
  s->flags = static_cast<uint8_t>((cursorShown ? FieldUndoSnapshot::kCursorShown : 0) |
                                  (selectionCarried ? FieldUndoSnapshot::kSelectionShown : 0) |
                                  FieldUndoSnapshot::kValid);
  s->SetMode(Mode() ? Mode()->Clone() : nullptr);
}

void MathEditField::RestoreState(FieldUndoSnapshot& s, bool withMode, bool notify) {
  // With an unusable snapshot the tree and cursor stay, but the layout and notices below still
  // run.
  if (s.IsValid() && s.root.Raw()) {
    if (withMode && s.mode) SetModeNow(s.mode->Clone());
    UnshowSelection();
    HideCaret();
    // The field edits a copy of its own: the snapshot keeps its tree.
    NodeRef copy = s.root;
    copy.Replace();
    root = copy;
    // The reverse of SaveUndoState: places in the snapshot's tree are looked up in the field's new
    // copy, with the start as fallback.
    cursor = s.root->MapPosition(root.Get(), s.cursor);
    if (!cursor.node.Raw()) cursor = NodePosition(root, 0);
    selection = s.selection.node.Raw() ? s.root->MapSelection(root.Get(), s.selection) : NodeSelection();
    cursorShown = (s.flags & FieldUndoSnapshot::kCursorShown) != 0;
    selectionShown = (s.flags & FieldUndoSnapshot::kSelectionShown) != 0 && selection.node.Raw();
    if (selectionShown) {
      const NodePosition start = selection.StartPosition(), end = selection.EndPosition();
      // selectionEnd is the end away from the cursor: for a selection from 2 to 6 with the cursor
      // at 2 it is 6, and with the cursor at 6 it is 2.
      selectionEnd = cursor == start ? end : start;
    } else {
      selectionEnd = cursor;
    }
  }
  ApplyDisplayMode(false);
  Relayout();
  Invalidate(root->bounds);
  if (notify) {
    UpdateSize(true);
    NotifyChanged();
  }
  if (selectionShown) NotifySelectionEnd(0);
  if (cursorShown) NotifyCursorMoved(0);
}

void MathEditField::Undo() {
  if (!undoSnapshot.IsValid() || !root.Raw()) return;
  {
    ScreenUpdate update(this);
    if (!(status & kUiFocusChain) && (status & kUiVisible)) UiSetFocus(this);
    // The flags are kept across HideCursor, so that the state saved next records what the user
    // saw.
    const bool shownCursor = cursorShown, shownSelection = selectionShown;
    HideCursor();
    cursorShown = shownCursor;
    selectionShown = shownSelection;
    FieldUndoSnapshot current;
    SaveUndoState(&current);
    RestoreState(undoSnapshot, true, true);
    // The state from before the undo becomes the new snapshot, so a second Undo goes forward
    // again. It had to be saved before RestoreState replaced the tree.
    undoSnapshot.TakeFrom(current);
    if (!(status & kUiFocusChain)) {
      // A field without the focus (one that is not shown) stays inactive.
      SetModeNow(new FieldInactive(true, false));
    } else if (ModeKind() == 3) {
      TakeCaret(this);
      SetModeNow(new FieldTyping(false));
      BeginEditing();
    } else if (ModeKind() == 2) {
      SetModeNow(new FieldTyping(false));
    }
    Invalidate(root->bounds);
  }
  Redraw();
}

// --- tail and text fonts -------------------------------------------------------------------------------

NodeRef MathEditField::TakeTail() {
  // Works only with the cursor directly in the root, not inside a nested node; otherwise the
  // result is empty and the field is unchanged.
  if (!root.Raw() || !cursor.Names(root.Get())) return NodeRef();
  if (selectionShown) UnshowSelection();
  // Everything from the cursor to the end is cut off and returned: with seven items and the cursor
  // at 4, items 4 to 6 leave and 0 to 3 stay. At the very end the selection is collapsed and
  // nothing is deleted.
  selection = NodeSelection(root, cursor.index, root->itemCount);
  selectionEnd = NodePosition(root, root->itemCount);
  selectionShown = !selection.IsCollapsed();
  RememberForUndo();
  NodeRef copy = selection.Copy();
  copy.Replace();
  DeleteSelection();
  ApplyDisplayMode(false);
  ApplyTextDisplayMode(copy, TextDisplayMode(), false);
  return copy;
}

namespace {

// The text nodes met first in visiting order, through pairs and rows only.
class FirstTexts : public NodeVisitor {
 public:
  // Action 0 reads the font of the first text into large and stops; any other action sets toAlt on
  // each text reached.
  explicit FirstTexts(int action) : action_(action) {}
  int32_t Visit(MathNode* node) override {
    if (!node || stopped) return 1;
    const int kind = node->Kind();
    if (kind == kNodeKindText) {
      auto* text = static_cast<TextNode*>(node);
      if (action_ == 0) {
        large = text->AltFont();
        stopped = true;
        return 1;
      }
      text->SetAltFont(toAlt);
      return 0;
    }
    // Only rows and pairs are entered. Any other kind of node ends the walk for good, so texts
    // behind it keep their font.
    if (kind == kNodeKindRow || kind == kNodeKindPair) {
      node->ForEachChild(this);
      return stopped ? 1 : 0;
    }
    stopped = true;
    return 1;
  }
  int32_t Test(MathNode*) override { return 0; }

  bool large = false;
  bool toAlt = false;
  bool stopped = false;

 private:
  int action_;
};

}  // namespace

bool MathEditField::UsesLargeFont() {
  if (!root.Raw()) return false;
  FirstTexts walk(0);
  walk.Visit(root.Get());
  return walk.large;
}

void MathEditField::ToggleTextFont() {
  if (!root.Raw()) return;
  const bool large = UsesLargeFont();
  FirstTexts walk(1);
  // The new font is the opposite of the first text's and goes to all texts reached, so a mixed
  // beginning becomes uniform instead of each text flipping by itself.
  walk.toAlt = !large;
  walk.Visit(root.Get());
  AfterChange();
  Redraw();
}

// --- content in and out ---------------------------------------------------------------------------------

void MathEditField::GetText(MbString* out, bool selectionOnly) {
  if (!out) return;
  if (!root.Raw()) {
    *out = MbString();
    return;
  }
  // A null mark stands for the whole tree, so asking for the selection while none is shown gives
  // the full text.
  const NodeSelection* mark = selectionOnly && selectionShown ? &selection : nullptr;
  *out = root->ToLinearText(mark);
}

void MathEditField::GetResultText(MbString* out, bool selectionOnly) {
  GetText(out, selectionOnly);
  if (out) MathEngine().CasReformatStringInPlace(out);
}

bool MathEditField::SetExpression(const NodeRef& tree) {
  if (!tree.Raw() || !CheckLimits(tree, false)) return false;
  NodeRef expr = tree;
  // Measuring and moving write to the tree, so they are done on a copy. Both the limits and the
  // size are checked before the field is touched, and a refused expression leaves the old one in
  // place.
  expr.Replace();
  expr->Measure(this);
  expr->MoveTo(UiPoint{0, 0});
  const UiRect& b = expr->bounds;
  if (b.right - b.left >= kDrawableLimit || b.bottom - b.top >= kDrawableLimit) return false;
  {
    ScreenUpdate update(this);
    if (root.Raw()) Invalidate(root->bounds);
    const bool hadCursor = cursorShown;
    // Taken from the old tree before it goes, because its cursor position means nothing in the new
    // one.
    const UiPoint remembered = cursorShown ? ToScreen(cursor.CursorPoint()) : UiPoint{};
    UnshowSelection();
    HideCaret();
    root = expr;
    cursor = NodePosition(root, 0);
    selectionEnd = cursor;
    selection.Clear();
    ApplyDisplayMode(false);
    selectionShown = false;
    cursorShown = false;
    AfterChange();
    if (hadCursor) SetCursorAtClientPoint(remembered);
  }
  Redraw();
  return HasContent();
}

bool MathEditField::SetText(const MbString& text) {
  SetExpression(NodeRef(new TextNode(text, 1)));
  // No root here means that the text was refused and there was no earlier content to keep; the
  // field is then closed to editing.
  if (!root.Raw()) options |= kReadOnly | kNoRoot;
  return HasContent();
}

// --- auto-scroll ---------------------------------------------------------------------------------------------

bool MathEditField::CheckAutoScroll(const UiPoint& clientPoint, bool selecting) {
  if (!(status & kUiInputOwner) || !parent) return false;
  // The parent's rectangle is in screen coordinates, so the point is converted before comparing.
  const UiPoint p = ToScreen(clientPoint);
  const UiRect& k = parent->clientRect;
  // With a client rectangle from 100 to 200, selecting accepts y from 95 to 205; otherwise the
  // limits are exactly 100 and 200.
  const int top = k.top - (selecting ? kSelectingBand : 0), bottom = k.bottom + (selecting ? kSelectingBand : 0);
  if (p.y < top || p.y > bottom) {
    // The pen has left upwards or downwards: the field gives up the input and queues the move
    // again in screen coordinates, so that it is delivered anew without this field as owner.
    LeaveInputOwners();
    if (MessageQueue* q = UiGetMessageQueue()) {
      UiMessage m;
      m.type = kUiMsgPenMove;
      m.SetPoint(p);
      q->Push(m);
    }
    StopAutoScroll();
    return true;
  }
  // A field no wider than the parent's view has nothing to scroll to.
  if (k.right - k.left >= realRect.right - realRect.left) return false;
  if (p.x < k.left) {
    StartAutoScroll(608, selecting);
    return true;
  }
  if (p.x <= k.right) {
    StopAutoScroll();
    return false;
  }
  StartAutoScroll(609, selecting);
  return true;
}

void MathEditField::StartAutoScroll(int key, bool selecting) {
  // Asked before the flags change. A running timer is kept, so a change of direction only swaps
  // the flags.
  if (!AutoScrolling()) {
    if (MessageQueue* q = UiGetMessageQueue()) q->SetTimer(this, kAutoScrollTimer, 9, 9);
  }
  // Both direction flags are cleared first, so left and right are never set together.
  options = static_cast<uint8_t>((options & ~(kScrollLeft | kScrollRight | kScrollSelects)) |
                                 (key == 608 ? kScrollLeft : kScrollRight) | (selecting ? kScrollSelects : 0));
}

void MathEditField::StopAutoScroll() {
  // The timer is stopped before the direction flags are cleared.
  if (AutoScrolling()) {
    if (MessageQueue* q = UiGetMessageQueue()) q->KillTimer(this, kAutoScrollTimer);
  }
  options &= static_cast<uint8_t>(~(kScrollLeft | kScrollRight));
}

void MathEditField::AutoScrollStep() {
  if (!AutoScrolling() || !parent || !root.Raw()) return;
  const UiRect& k = parent->clientRect;
  // Acts as if the pen were held beyond the edge at mid height, so the cursor or selection keeps
  // moving that way. With a view from 0 to 200 and the field's client left at -50, scrolling right
  // gives 240 on the screen and 290 in the field.
  const int32_t x = (options & kScrollLeft) ? k.left - kAutoScrollReach : k.right + kAutoScrollReach;
  const int32_t y = (k.top + k.bottom) / 2;
  // A far scrolled field can push the difference past 16 bits, so it is clamped and not cut off.
  const UiPoint p{Clamp16(x - clientRect.left), Clamp16(y - clientRect.top)};
  if (options & kScrollSelects) {
    ExtendSelectionToPoint(p);
    NotifySelectionEnd(1);
  } else {
    MoveCaretToPoint(p);
    NotifyCursorMoved(1);
  }
}
