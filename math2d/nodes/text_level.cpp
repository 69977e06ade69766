// The text-level operations: each looks at the node's kind and calls the
// text's, the column's or the row's version, or gives the fixed answer of
// every other kind (boxes take no part in text-level work).
#include <algorithm>

#include "math2d/nodes/column_node.h"
#include "math2d/nodes/row_node.h"
#include "math2d/nodes/text_node.h"

namespace {

// The kind number alone justifies the cast, so n must not be null and its kind must match its
// class.
TextNode* TextOf(MathNode* n) { return n->Kind() == kNodeKindText ? static_cast<TextNode*>(n) : nullptr; }
ColumnNode* ColumnOf(MathNode* n) { return n->Kind() == kNodeKindColumn ? static_cast<ColumnNode*>(n) : nullptr; }
// Rows and columns: the row's versions serve both where the table says so.
RowNode* RowOf(MathNode* n) {
  // Casting a column to RowNode relies on ColumnNode being derived from RowNode.
  return n->Kind() == kNodeKindRow || n->Kind() == kNodeKindColumn ? static_cast<RowNode*>(n) : nullptr;
}
// For operations where a column must not be handled as a row: it then falls through to the answer
// of the boxes, unless ColumnOf was asked first.
RowNode* PlainRowOf(MathNode* n) { return n->Kind() == kNodeKindRow ? static_cast<RowNode*>(n) : nullptr; }

// The difference of two 16-bit edges can need 17 bits: from -20000 to 20000 it is 40000, which is
// held at 32767 instead of wrapping to a negative width.
int16_t Width(const MathNode* n) {
  return static_cast<int16_t>(std::clamp<int32_t>(n->bounds.right - n->bounds.left, -32768, 32767));
}

}  // namespace

bool MathNode::FontAt(const NodePosition& pos, const UiFont** out) {
  // The call goes through a TextNode pointer, so it reaches the text's own version and not this
  // one again.
  if (TextNode* t = TextOf(this)) return t->FontAt(pos, out);
  if (RowNode* r = RowOf(this)) return r->FontAt(pos, out);
  // For the other kinds out keeps its old value, so a caller must look at the answer first.
  return false;
}

bool MathNode::SelectionFont(const NodeSelection& sel, const UiFont** out) {
  if (TextNode* t = TextOf(this)) return t->SelectionFont(sel, out);
  if (RowNode* r = RowOf(this)) return r->SelectionFont(sel, out);
  return false;
}

bool MathNode::PositionInText(const NodePosition& pos) {
  if (TextNode* t = TextOf(this)) return t->PositionInText(pos);
  if (RowNode* r = RowOf(this)) return r->PositionInText(pos);
  return false;
}

bool MathNode::SelectionInText(const NodeSelection& sel) {
  if (TextNode* t = TextOf(this)) return t->SelectionInText(sel);
  if (RowNode* r = RowOf(this)) return r->SelectionInText(sel);
  return false;
}

bool MathNode::PositionAtTextLevel(const NodePosition& pos) {
  // A text answers true without looking at whether pos names it.
  if (TextOf(this)) return true;
  if (RowNode* r = RowOf(this)) return r->PositionAtTextLevel(pos);
  return false;
}

uint16_t MathNode::LastChar() {
  if (TextNode* t = TextOf(this)) return t->LastChar();
  if (RowNode* r = RowOf(this)) return r->LastChar();
  // 0 means no character, which is also what an empty text answers.
  return 0;
}

int16_t MathNode::FullWidth() {
  if (TextNode* t = TextOf(this)) return t->FullWidth();
  // A column is not a plain row, so it gets the width of its box and not the ink width.
  if (RowNode* r = PlainRowOf(this)) return r->InkWidth();
  return Width(this);
}

// The result can be another node than this one, so callers must go on with the returned ref.
NodeRef MathNode::SetFontOfSelection(NodeSelection* sel, const UiFont* font) {
  if (TextNode* t = TextOf(this)) return t->SetFontOfSelection(sel, font);
  if (RowNode* r = RowOf(this)) return r->ReplaceSelectionText(sel, font);
  return NodeRef(this);
}

NodeRef MathNode::ConvertText(NodePosition* pos, int flags) {
  if (TextNode* t = TextOf(this)) return t->ConvertText(pos, flags);
  // A column is left unchanged here, whereas ConvertAll has a version for it.
  if (RowNode* r = PlainRowOf(this)) return r->ConvertText(pos, flags);
  return NodeRef(this);
}

NodeRef MathNode::ConvertAll(NodePosition* pos) {
  if (TextNode* t = TextOf(this)) return t->ConvertAll(pos);
  if (ColumnNode* c = ColumnOf(this)) return c->ConvertAll(pos);
  if (RowNode* r = PlainRowOf(this)) return r->ConvertAll(pos);
  return NodeRef(this);
}

void MathNode::FindLineBreak(NodePosition* out, int16_t width, bool* found, int* breakChar) {
  if (TextNode* t = TextOf(this)) return t->FindLineBreak(out, width, found, breakChar);
  if (RowNode* r = RowOf(this)) return r->FindLineBreak(out, width, found, breakChar);
  *found = false;
  *breakChar = 0;
  *out = NodePosition();
}

bool MathNode::IsBefore(const UiPoint& a, const UiPoint& b) {
  if (ColumnNode* c = ColumnOf(this)) return c->IsBefore(a, b);
  // Outside a column there is a single line, so height is ignored: (5, 90) is before (7, 10).
  // Points with equal x are not before each other either way.
  return a.x < b.x;
}

ItemRange MathNode::AdjustRange(int16_t from, int16_t to) {
  if (ColumnNode* c = ColumnOf(this)) return c->AdjustRange(from, to);
  return ItemRange{from, to};
}

int16_t MathNode::SkipHiddenForward(int16_t index) {
  if (ColumnNode* c = ColumnOf(this)) return c->SkipHiddenForward(index);
  return index;
}

int16_t MathNode::SkipHiddenBackward(int16_t index) {
  if (ColumnNode* c = ColumnOf(this)) return c->SkipHiddenBackward(index);
  return index;
}

NodeRef MathNode::ToOneRow(NodePosition* pos) {
  if (ColumnNode* c = ColumnOf(this)) return c->ToOneRow(pos);
  return NodeRef(this);
}

UiRect MathNode::SelectionRectAt(int16_t from, int16_t to, int16_t n, bool* last) {
  if (ColumnNode* c = ColumnOf(this)) return c->SelectionRectAt(from, to, n, last);
  // Outside a column a selection has one rectangle, number 0. Setting last at once ends a caller's
  // loop after it, and higher numbers give an empty rectangle.
  if (last) *last = true;
  return n == 0 ? RangeBox(from, to) : UiRect{};
}

NodeRef MathNode::ClearLineAt(NodePosition* cursor) {
  if (ColumnNode* c = ColumnOf(this)) {
    const int32_t line = c->LineOfCursor(*cursor);
    // A negative line means that the column found no line for the cursor, so nothing is cleared.
    if (line < 0) return NodeRef(this);
    return c->ClearLines(line, line, cursor);
  }
  // Any other node is one line as a whole, so clearing the line deletes all its items.
  const NodeSelection all(this, 0, itemCount);
  return DeleteSelection(&all, cursor);
}

NodeRef MathNode::ClearLinesBetween(const NodeSelection& range, NodePosition* cursor) {
  if (ColumnNode* c = ColumnOf(this)) {
    const int32_t first = c->LineOfCursor(range.StartPosition());
    const int32_t last = c->LineOfCursor(range.EndPosition());
    // Both ends must lie on a line of this column, else nothing is cleared.
    if (first < 0 || last < 0) return NodeRef(this);
    return c->ClearLines(first, last, cursor);
  }
  const NodeSelection all(this, 0, itemCount);
  return DeleteSelection(&all, cursor);
}

NodeRef MathNode::WrapToWidth(NodePosition* pos, int16_t width) {
  // A node whose ref counts as unset is handed back before a column is built round it.
  if (!NodeRef(this).IsSet()) return NodeRef(this);
  if (ColumnNode* c = ColumnOf(this)) return c->WordWrap(pos, width);
  NodeRef column(new ColumnNode(NodeRef(this)));
  // The position still refers to the unwrapped node, so it is turned into one of the new column
  // before WordWrap works with it.
  static_cast<ColumnNode*>(column.Get())->ToRowPosition(pos);
  return static_cast<ColumnNode*>(column.Get())->WordWrap(pos, width);
}

NodeSelection MathNode::SelectLineAtCursor(const NodePosition& cursor, bool paragraph, int flags) {
  ColumnNode* c = ColumnOf(this);
  if (!c) return NodeSelection(this, 0, itemCount);
  NodeSelection line = paragraph ? c->ParagraphSelection(cursor) : c->LineSelection(cursor);
  // Moves one end of the selection a cursor step outward and spans it again from the other end. If
  // the step or the spanning fails, the line stays as it was.
  auto widen = [&](int direction) {
    NodePosition moved = direction == kMoveLeft ? line.StartPosition() : line.EndPosition();
    NodePosition other = direction == kMoveLeft ? line.EndPosition() : line.StartPosition();
    if (MoveCursor(&moved, direction, true) == kNodeDone) {
      NodeSelection wider;
      if (SelectionBetween(&moved, &other, &wider) == 3) line = wider;
    }
  };
  if (flags & 1) widen(kMoveLeft);
  // The lambda works on line by reference, so with flags 3 this step starts from the selection
  // already widened to the left.
  if (flags & 2) widen(kMoveRight);
  return line;
}

NodePosition MathNode::PositionNearPoint(const UiPoint& p) {
  NodePosition pos = PositionAtPoint(p);
  // The position found may lie left of the point. One step right is then taken, and if that is not
  // possible, as at the end of a text, the first position stands.
  if (pos.node.IsSet() && pos.CursorPoint().x < p.x) {
    NodePosition step = pos;
    if (MoveCursor(&step, kMoveRight, true) == kNodeDone) pos = step;
  }
  return pos;
}

NodeRef MathNode::InsertTextWithFont(NodePosition* pos, const char* text, const UiFont* font) {
  // A text that begins with a return takes the plain InsertText path even when a font is given.
  if (font && text && text[0] != '\r') {
    NodeRef run(new TextNode(MbString(text)));
    // A null selection means the whole run. The result is assigned back because the font change
    // may answer with a new node.
    run = run->SetFontOfSelection(nullptr, font);
    return InsertNode(pos, &run);
  }
  return InsertText(pos, text);
}

UiRect NodeSelection::RectAt(int16_t n, bool* last) const {
  if (!node.IsSet()) {
    if (last) *last = true;
    return UiRect{};
  }
  return node->SelectionRectAt(start, end, n, last);
}

bool NodeSelection::ContainsPoint(const UiPoint& p) const {
  if (!node.IsSet()) return false;
  // The count is bounded at 256, so the loop ends even if last is not reported. last starts as
  // true, so a version that leaves it alone ends the loop after one rectangle.
  for (int16_t n = 0; n < 256; ++n) {
    bool last = true;
    if (RectAt(n, &last).ContainsPoint(p.x, p.y)) return true;
    if (last) break;
  }
  return false;
}
