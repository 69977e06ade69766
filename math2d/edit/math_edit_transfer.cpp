// Expressions and text in and out of the math edit control: setting and
// reading the expression, its command text, the clipboard and the drops of
// selections dragged between controls. Matrices are never nested: a matrix
// pasted or dropped into a matrix goes in cell by cell or not at all.
#include <algorithm>

#include "math2d/edit/clip_item.h"
#include "math2d/edit/math_edit_box.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/nodes/column_node.h"
#include "math2d/edit/math_engine_services.h"
#include "math2d/nodes/enclosure_node.h"
#include "math2d/nodes/matrix_grid.h"
#include "math2d/nodes/number_node.h"
#include "math2d/nodes/template_kinds.h"
#include "math2d/nodes/text_node.h"
#include "math2d/edit/screen_update.h"
#include "ui/object_manager.h"
#include "ui/ui_screen.h"

namespace {

// Sent by DragReceive to the focused object, which answers by filling in the pointer the message
// carries.
constexpr uint16_t kMsgDragRequest = 3854;
// The largest width or height of an expression given whole.
constexpr int32_t kExpressionSizeLimit = 32766;
// Enter makes signal 8: such a control is one line whatever it shows.
constexpr uint16_t kEnterSignals = 0x100;


// The kinds that stand around a grid rather than being one. PasteNode replaces such a node when it
// is selected, but fills a selected grid cell by cell.
bool IsMatrixShell(const MathNode* n) {
  const int kind = n->Kind();
  return kind == kNodeKindBracket || kind == kNodeKindSolve || kind == kNodeKindPiecewise;
}

bool IsMatrixLike(MathNode* n) { return n && n->Content() != nullptr; }

// Searches the whole tree, whereas IsMatrixLike looks at one node only. A null tree holds nothing.
bool HoldsMatrixLike(MathNode* tree) {
  struct Find : NodeVisitor {
    int32_t Test(MathNode* n) override { return n->Content() != nullptr ? 1 : 0; }
  } find;
  return tree && find.Visit(tree) != 0;
}

// Returns the grid inside a node, or null if its content is missing or of another kind. The kind
// is checked before the cast, so callers need only test for null.
MatrixGrid* GridOf(MathNode* n) {
  if (!n) return nullptr;
  MathNode* content = n->Content();
  if (!content) return nullptr;
  const int kind = content->Kind();
  return kind == kNodeKindMatrix || kind == kNodeKindGridBlock ? static_cast<MatrixGrid*>(content) : nullptr;
}

// Only rows, pairs and texts: what a plain field can take as it is.
bool IsPlainTree(MathNode* tree) {
  struct Find : NodeVisitor {
    int32_t Test(MathNode* n) override {
      const int k = n->Kind();
      const bool plain = k == kNodeKindPair || k == kNodeKindColumn || k == kNodeKindRow || k == kNodeKindText ||
                         k == kNodeKindNumber;
      return plain ? 0 : 1;
    }
  } find;
  return find.Visit(tree) == 0;
}

// The end of the focus chain: the object that holds the focus.
UiObject* FocusedObject() {
  UiObject* at = UiGetObjectManager();
  UiObject* found = nullptr;
  // Follows the flagged child level by level, at most 64 levels deep. The result is null if there
  // is no manager or none of its children is in the focus chain.
  for (int depth = 0; at && depth < 64; ++depth) {
    UiObject* next = nullptr;
    for (UiObject* o = at->firstChild; o; o = o->next) {
      if (o->status & kUiFocusChain) {
        next = o;
        break;
      }
    }
    if (!next) break;
    found = next;
    at = next;
  }
  return found;
}

}  // namespace

// --- the expression -----------------------------------------------------------------------------------

bool MathEditControl::CheckLimitsFor(const NodeRef& expr, bool raiseLimits) {
  if (!expr.Raw()) return false;
  // Negative limits mean no limit, as in CheckLimits, but here true means the expression fits.
  if (maxNodes < 0 || maxItems < 0) return true;
  NodeCounts counts;
  expr->CountNodes(&counts);
  if (raiseLimits) {
    // Limits only grow, and stop at 32767, the most an int16_t holds. With maxNodes 200, a tree of
    // 350 nodes raises it to 350; one of 40000 raises it to 32767 and is still refused below.
    maxNodes = static_cast<int16_t>(std::min<int32_t>(std::max<int32_t>(maxNodes, counts.nodeCount), 32767));
    maxItems = static_cast<int16_t>(std::min<int32_t>(std::max<int32_t>(maxItems, counts.itemTotal), 32767));
  }
  return counts.nodeCount <= maxNodes && counts.itemTotal <= maxItems;
}

// Prepares, converts and measures a copy first and touches the control's own expression only once
// the copy has passed. The given tree isn't changed.
bool MathEditControl::SetExpression(const NodeRef& given, bool raiseLimits) {
  if (!given.Raw()) return false;
  const int16_t oldNodes = maxNodes, oldItems = maxItems;
  if (!CheckLimitsFor(given, raiseLimits)) return false;
  NodeRef expr = given;
  expr.Replace();
  expr = PrepareNode(expr);
  NormaliseFonts(expr.Get());
  NodePosition at(expr, 0);
  // A one-line control gets the tree through ConvertText. In a multi-line one the tree is measured
  // before WrapToWidth, which needs widths to break lines by.
  if (!IsMultiLine()) {
    expr = expr->ConvertText(&at, 0);
  } else if (wrapWidth > 0 && expr->itemCount > 0) {
    expr->MoveTo(UiPoint{0, 0});
    expr->Measure(nullptr);
    expr = expr->WrapToWidth(&at, wrapWidth);
  }
  // Measured again, since the conversion or the wrapping has changed the tree.
  expr->Measure(this);
  expr->MoveTo(UiPoint{0, 0});
  const UiRect& b = expr->bounds;
  const int32_t width = b.right - b.left, height = b.bottom - b.top;
  // A width of 32765 passes and 32766 is refused. Nothing is on the screen yet, so a refusal only
  // has to put the limits back.
  if (width < 0 || height < 0 || width >= kExpressionSizeLimit || height >= kExpressionSizeLimit) {
    maxNodes = oldNodes;
    maxItems = oldItems;
    return false;
  }
  ScreenUpdate drawing(this);
  Invalidate(root->bounds);
  const bool hadCursor = cursorShown;
  // The cursor names a node of the tree about to be replaced, so only its point on the screen can
  // be carried over. Further down PositionAtPoint finds the matching place in the new tree.
  const UiPoint remembered = cursorShown ? cursor.CursorPoint() : UiPoint{0, 0};
  if (cursorShown) HideCursorGlyph();
  if (selectionShown) DrawSelection(false);
  root = expr;
  // Cursor and selection must leave the old tree before anything lays out or draws the new one.
  cursor = NodePosition(root, 0);
  selectionEnd = cursor;
  selection.Clear();
  selectionShown = false;
  ApplyDisplayMode();
  Relayout();
  Invalidate(root->bounds);
  SetPendingFont(0);
  UpdateSize(true);
  NotifyChanged();
  if (hadCursor) {
    cursor = root->PositionAtPoint(remembered);
    caretLine = cursor.CursorBox();
    ShowCursorGlyph();
  }
  Redraw();
  // False can also mean that the expression was set but is empty.
  return HasContent();
}

bool MathEditControl::SetText(const MbString& text, bool raiseLimits) {
  // The text becomes a single text node and isn't parsed.
  NodeRef node(new TextNode(text));
  if (!SetExpression(node, raiseLimits)) return false;
  return HasContent();
}

bool MathEditControl::SetExpressionFromText(const char* text, bool raiseLimits, int flag) {
  if (!text || !*text) return false;
  const MbString source(text);
  // A null tree means the engine made no expression of the text; the control then keeps what it
  // has.
  NodeRef tree = MathEngine().CasEvaluateToMathNode(source, true, flag != 0, true, nullptr, nullptr);
  if (!tree.Raw()) return false;
  return SetExpression(tree, raiseLimits);
}

void MathEditControl::GetText(MbString* out, bool markSelection) {
  if (!out) return;
  // The selection is marked in the text only if the caller asks for it and one is shown.
  const NodeSelection* mark = markSelection && selectionShown ? &selection : nullptr;
  *out = root->ToLinearText(mark);
}

void MathEditControlGetText(MathEditControl* control, MbString* out) {
  if (!out) return;
  if (!control) {
    *out = MbString();
    return;
  }
  control->GetText(out, false);
}

void MathEditControl::GetResultText(MbString* out, bool markSelection) {
  GetText(out, markSelection);
  if (out) MathEngine().CasReformatStringInPlace(out);
}

void MathEditControl::SetCursorAtTextOffset(int offset, bool countBytes) {
  // Clamped before it is narrowed: 40000 becomes 32767, where a bare cast to int16_t would give a
  // negative offset.
  const int16_t at = static_cast<int16_t>(std::clamp(offset, 0, 32767));
  SetCursor(root->PositionAtTextOffset(at, countBytes));
  NotifyCursorMoved(0);
}

// Gives copies of the root's items before, in and after a part, leaving the expression itself
// alone. The part is a selection directly in the root, else the cursor's line in a column, else
// everything. A selection in a deeper node isn't used.
bool MathEditControl::SplitAtSelection(NodeRef* before, NodeRef* middle, NodeRef* after, bool fromRight) {
  if (!root.Raw() || !before || !middle || !after) return false;
  NodeSelection part;
  if (selectionShown && selection.Names(root.Get())) {
    part = selection;
  } else if (root->Kind() == kNodeKindColumn) {
    NodePosition at = cursor;
    if (fromRight && at.Names(root.Get()) && at.index > 0) at.index = static_cast<int16_t>(at.index - 1);
    part = static_cast<ColumnNode*>(root.Get())->LineSelection(at);
  } else {
    part = NodeSelection(root, 0, root->itemCount);
  }
  if (!part.node.Raw() || !part.Names(root.Get())) return false;
  // A selection made backwards has its start after its end. With start 5 and end 2 the pieces are
  // 0 to 2, 2 to 5, and 5 to the end.
  const int16_t from = std::min(part.start, part.end), to = std::max(part.start, part.end);
  *before = from > 0 ? root->CopyRange(ItemRange::Of(0, from)) : NodeRef(new TextNode(MbString()));
  *middle = root->CopyRange(ItemRange::Of(from, to));
  *after = to < root->itemCount ? root->CopyRange(ItemRange::Of(to, root->itemCount)) : NodeRef(new TextNode(MbString()));
  return true;
}

bool SetExpressionOfWindow(MathEditFrame* window, const NodeRef& expr, bool raiseLimits) {
  MathEditControl* c = window ? window->GetControl() : nullptr;
  if (!c || !expr.Raw()) return false;
  return c->SetExpression(expr, raiseLimits);
}

bool SetExpressionOfWindowFromText(MathEditFrame* window, const char* text, bool raiseLimits, int flag) {
  MathEditControl* c = window ? window->GetControl() : nullptr;
  if (!c) return false;
  // Null text empties the control. Other text is tried as an expression first and, if that fails,
  // is set as it was written.
  if (!text) return c->SetText(MbString(), raiseLimits);
  if (c->SetExpressionFromText(text, raiseLimits, flag)) return true;
  return c->SetText(MbString(text), raiseLimits);
}

// --- the clipboard ---------------------------------------------------------------------------------------

void MathEditControl::CopySelection() {
  if (!selectionShown) return;
  // The clipboard gets a copy of its own, which later edits in this control don't reach.
  NodeRef copy = selection.Copy();
  copy.Replace();
  if (ObjectManager* manager = UiGetObjectManager()) manager->SetClipboardItem(new ClipMathItem(copy), true);
}

void MathEditControl::Cut() {
  if (!AcceptsEdits() || !selectionShown) return;
  // The undo state is saved here because DeleteSelection doesn't do it.
  SaveUndoStateAndRegister();
  CopySelection();
  if (selectionShown) DeleteSelection(0);
}

NodeRef MathEditControl::CutToEnd() {
  // Works only with the cursor directly in the root; anywhere deeper the result is a null NodeRef
  // and nothing is cut.
  if (!cursor.Names(root.Get())) return NodeRef();
  selection = NodeSelection(root, cursor.index, root->itemCount);
  selectionEnd = NodePosition(root, root->itemCount);
  selectionShown = true;
  SaveUndoStateAndRegister();
  // Copied before DeleteSelection takes these items out of the tree. The display mode is then
  // applied both to what remains and to the piece returned.
  NodeRef copy = selection.Copy();
  copy.Replace();
  DeleteSelection(0);
  ApplyDisplayMode();
  ApplyTextDisplayMode(copy, TextDisplayMode(), true);
  return copy;
}

bool MathEditControl::PasteClipItem() {
  if (!AcceptsEdits()) return false;
  ObjectManager* manager = UiGetObjectManager();
  NodeRef tree;
  if (!manager || !ConvertDropItem(manager->GetClipboardItem(), &tree)) return false;
  return PasteNode(tree);
}

// Pastes a tree at the cursor or over the selection. It doesn't go through ApplyEdit, so it saves
// the undo state, checks the limits and rolls back by itself.
bool MathEditControl::PasteNode(const NodeRef& node) {
  if (!node.Raw() || !AcceptsEdits()) return false;
  Invalidate(root->bounds);
  SaveUndoStateAndRegister();
  MathNode* target = nullptr;
  NodeRef keepTarget;
  if (selectionShown) {
    MathNode* selected = selection.node.Get();
    const bool wholeNode = selection.start == 0 && selection.end == selected->itemCount;
    // A selected grid is filled cell by cell instead of being replaced, if the whole node or a
    // block of its cells is selected. Any other selection is deleted first.
    if (IsMatrixLike(selected) && !IsMatrixShell(selected) && (wholeNode || selected->Kind() == kNodeKindGridBlock)) {
      // Selected cells are the target of a cell-wise paste.
      target = selected;
      // target is a bare pointer; this reference holds its node until the cells are pasted.
      keepTarget = selection.node;
      DrawSelection(false);
      selectionShown = false;
      if (MatrixGrid* grid = GridOf(selected)) cursor = NodePosition(grid->GetCell(0, 0), 0);
      cursorShown = true;
    } else {
      DeleteSelection(0);
    }
  }
  if (!cursorShown) return false;
  // The given tree may be the clipboard's, and pasting changes nodes in place, so a clone is used.
  NodeRef copy(node->Clone());
  // Solve and piecewise nodes have content too, but they are pasted as whole trees; other
  // matrix-like nodes go in as cells.
  if (IsMatrixLike(copy.Get()) && copy->Kind() != kNodeKindSolve && copy->Kind() != kNodeKindPiecewise) {
    PasteCells(target, GridOf(copy.Get()), 0, 0);
  } else {
    PasteTree(copy);
  }
  ScreenUpdate drawing(this);
  bool refused = CheckLimits();
  if (!refused) {
    if (IsMultiLine() && wrapWidth > 0) Wrap();
    Relayout();
    refused = CheckDrawable();
  }
  if (refused) {
    RestoreState(undoSnapshot, false, true);
    Redraw();
    // A rolled-back paste still returns true; false is kept for a paste that could not be started.
    return true;
  }
  ApplyDisplayMode();
  AfterEdit();
  NotifyCursorMoved(0);
  Redraw();
  return true;
}

void MathEditControl::PasteTree(NodeRef node) {
  if (!node.Raw()) return;
  struct Numbers : NodeVisitor {
    int32_t Test(MathNode* m) override {
      if (m->Kind() == kNodeKindNumber) static_cast<NumberNode*>(m)->DropValue();
      return 0;
    }
  } numbers;
  numbers.Visit(root.Get());
  NormaliseFonts(root.Get());
  node = PrepareNode(node);
  // The tree goes through ConvertText when the control is one-line or the cursor isn't at text
  // level, as inside a template's slot.
  if (!IsMultiLine() || !root->PositionAtTextLevel(cursor)) {
    NodeRef copy(node->Clone());
    NodePosition at(copy, 0);
    node = copy->ConvertText(&at, 0);
  }
  if (HoldsMatrixLike(node.Get()) && root->ContentContains(cursor.node.Get())) {
    // Matrices are never nested: only cells go into a matrix.
    const NodeSelection cell = root->FindMatrixCell(cursor.node.Get());
    MatrixGrid* source = GridOf(node.Get());
    // For a matrix cell the selection's start and end hold its row and column. If the pasted node
    // only has a matrix somewhere inside it, source is null and nothing is inserted.
    if (source && cell.node.Raw() && cell.start >= 0)
      PasteCells(cell.node.Get(), source, cell.start, cell.end);
    return;
  }
  NodePosition at = cursor;
  root = root->InsertNode(&at, &node);
  cursor = at;
  NormaliseFonts(root.Get());
}

void MathEditControl::PasteCells(MathNode* target, MathNode* source, int32_t startRow, int32_t startColumn) {
  if (!source) return;
  const int kind = source->Kind();
  if (kind != kNodeKindMatrix && kind != kNodeKindGridBlock) return;
  auto* from = static_cast<MatrixGrid*>(source);
  // Without a target the grid is put in brackets and goes back through PasteTree. If the cursor is
  // in a matrix, PasteTree calls here again, this time with a target, so the recursion ends.
  if (!target) {
    NodeRef grid;
    if (kind == kNodeKindGridBlock) {
      // A block is only a part of a matrix, so a grid of its own rows and columns is made for the
      // bracket.
      grid = NodeRef(new MatrixGrid(*from, 0, 0, from->Rows(), from->Cols()));
    } else {
      grid = NodeRef(from);
    }
    PasteTree(NodeRef(new BracketNode(grid)));
    return;
  }
  MatrixGrid* into = GridOf(target);
  if (!into) return;
  // The target never grows, and cells beyond its edge are dropped. A 2 by 2 source pasted at row
  // 2, column 1 of a 3 by 3 target fills only (2,1) and (2,2).
  for (int32_t r = startRow, sr = 0; r < into->Rows() && sr < from->Rows(); ++r, ++sr) {
    for (int32_t c = startColumn, sc = 0; c < into->Cols() && sc < from->Cols(); ++c, ++sc) {
      const NodeRef old = into->GetCell(r, c);
      NodeRef cell(from->GetCell(sr, sc)->Clone());
      into->SetCell(r, c, cell);
      // A cursor directly in the replaced cell moves to the new one, its index capped by the new
      // length. old keeps the former cell for this comparison.
      if (cursor.Names(old.Get())) {
        const NodeRef now = into->GetCell(r, c);
        cursor = NodePosition(now, std::min<int16_t>(cursor.index, now->itemCount));
      }
    }
  }
}

// --- drag and drop -----------------------------------------------------------------------------------------

bool MathEditControl::DragReceive(NodeRef* out) {
  UiObject* focused = FocusedObject();
  if (!focused) return false;
  ClipItem* item = nullptr;
  UiMessage request;
  request.type = kMsgDragRequest;
  request.target = focused;
  request.source = this;
  request.SetPointer(&item);
  // The item is read straight after this call, so the focused object has to answer before Message
  // returns.
  focused->Message(request);
  if (!item) return false;
  const bool converted = ConvertDropItem(item, out);
  // The receiver owns the item and deletes it whether or not it could be converted.
  delete item;
  return converted;
}

bool MathEditControl::ConvertDropItem(const ClipItem* item, NodeRef* out) {
  if (!item || !out) return false;
  // A multi-line control whose Enter key signals takes no multi-line items.
  if (IsMultiLine() && (signalMask & kEnterSignals) &&
      (item->HasFormat(kClipMultiLineMath) || item->HasFormat(kClipMultiLineText)))
    return false;
  // Math is preferred to text. An item with empty math is refused, even if it also offers text.
  if (item->HasFormat(kClipMath)) {
    item->GetMath(out);
    return out->Raw() && (*out)->itemCount > 0;
  }
  if (item->HasFormat(kClipText)) {
    MbString text;
    item->GetText(&text);
    auto* node = new TextNode(text);
    node->SetFont(FontAtCursor());
    *out = NodeRef(node);
    return true;
  }
  return false;
}

bool MathEditControl::ConvertDropItemPlain(const ClipItem* item, int format, NodeRef* out) {
  if (!item || !out) return false;
  if (item->HasFormat(format)) {
    NodeRef tree;
    item->GetMath(&tree);
    // A tree with anything but rows, pairs, texts and numbers isn't used; the item's first line of
    // text is tried instead.
    if (tree.Raw() && tree->itemCount > 0 && IsPlainTree(tree.Get())) {
      NodeRef copy(tree->Clone());
      NodePosition at(copy, 0);
      *out = copy->ConvertText(&at, 0);
      return true;
    }
  }
  if (!item->HasFormat(kClipText)) return false;
  MbString text;
  item->GetFirstLineText(&text);
  if (text.IsEmpty()) return false;
  auto* node = new TextNode(text);
  node->SetFont(FontAtCursor());
  *out = NodeRef(node);
  return true;
}

bool MathEditControl::CanDropHere(const NodeRef& tree) {
  // Only a matrix dropped inside a matrix is in question. It is allowed when the dragged node is
  // itself a matrix and the cursor is in a cell, so that PasteTree can copy cells.
  if (!HoldsMatrixLike(tree.Get()) || !root->ContentContains(cursor.node.Get())) return true;
  return tree->Content() != nullptr && root->FindMatrixCell(cursor.node.Get()).node.Raw() != nullptr;
}

void MathEditControl::DropAtPoint(const UiPoint& point) {
  // Comes first, as all that follows works at the cursor. It may leave the cursor hidden, which is
  // why cursorShown is set again below.
  MoveCursorToPoint(point);
  if (!AcceptsEdits()) {
    HideCursorGlyph();
    cursorShown = false;
    if (selectionShown) {
      DrawSelection(false);
      selectionShown = false;
      selection.Clear();
    }
  } else {
    // The pen's point is where the dragged item goes.
    cursorShown = true;
    Invalidate(root->bounds);
    // Read before UiSetFocus makes this control the focused one. DragReceive, too, has to ask the
    // old focus holder first.
    const bool fromHere = FocusedObject() == this;
    NodeRef tree;
    if (DragReceive(&tree)) {
      const bool allowed = CanDropHere(tree);
      bool refused = false;
      if (allowed) {
        if (!(status & kUiFocusChain)) UiSetFocus(this);
        SaveUndoStateAndRegister();
        if (fromHere && selectionShown) {
          // Inside its own control a dragged selection moves.
          const NodeSelection moved = selection;
          NodePosition ignored;
          // The drop position is adjusted while the dragged items are still in the tree. If its
          // node goes with them, the cursor falls back to where the deletion ended.
          cursor.AdjustAfterDelete(&moved);
          const NodePosition dropAt = cursor;
          root = root->DeleteSelection(&moved, &ignored);
          cursor = root->IsInTree(dropAt.node.Get()) ? dropAt : ignored;
        }
        selectionShown = false;
        selection.Clear();
        NodeRef copy(tree->Clone());
        if (IsMatrixLike(copy.Get()) && copy->Kind() != kNodeKindSolve && copy->Kind() != kNodeKindPiecewise) {
          // The null target makes PasteCells bracket the grid and leave PasteTree to decide
          // whether it goes in whole or by cells.
          PasteCells(nullptr, GridOf(copy.Get()), 0, 0);
        } else {
          PasteTree(copy);
        }
        refused = CheckLimits();
        if (!refused) {
          Relayout();
          refused = CheckDrawable();
        }
        if (refused) {
          RestoreState(undoSnapshot, false, true);
          Redraw();
        }
      }
      // Also reached when the drop wasn't allowed, so the moved cursor is still shown and
      // announced. After a rollback it is skipped, since Redraw has already run.
      if (!refused) {
        ScreenUpdate drawing(this);
        ApplyDisplayMode();
        AfterEdit();
        NotifyCursorMoved(0);
        Redraw();
      }
    }
  }
  SetModePending(new EditMode(EditMode::kTyping, 0, 0));
}
