// The one-child template boxes: layout, hit testing, cursor, selection,
// editing and stored form once for all, and each kind's symbol and text.
#include "math2d/nodes/enclosure_node.h"

#include <algorithm>

#include "math2d/nodes/linear_writer.h"
#include "math2d/nodes/matrix_grid.h"
#include "math2d/nodes/text_node.h"

// --- layout -------------------------------------------------------------------

int16_t EnclosureNode::Descent() const {
  // The sum is formed in 32 bits and capped at 32767, so a very deep child can't wrap into a
  // negative descent.
  return static_cast<int16_t>(std::min<int32_t>(GetInsets().bottom + child_->Descent(), 32767));
}

// The child must be measured first, since its width and height are read from its bounds straight
// after. The result keeps this box's top-left corner and adds the insets around the child's size;
// the child itself is moved later, in PlaceContents.
UiRect EnclosureNode::MeasureContents(UiObject* owner) {
  child_->Measure(owner);
  const Insets in = GetInsets();
  const int32_t width = child_->bounds.right - child_->bounds.left;
  int32_t height = child_->bounds.bottom - child_->bounds.top;
  // An empty slot still gets the height of text, so the symbol shows.
  if (height <= 1) height = CharSize(-1, nullptr).y + 1;
  // Both far edges are clamped to the 16-bit coordinate range, so an oversized formula stops
  // growing instead of wrapping round.
  return UiRect::Of(bounds.left, bounds.top, UiClamp16(bounds.left + in.left + width + in.right),
                    UiClamp16(bounds.top + in.top + height + in.bottom));
}

// The left and top insets used here are the same ones MeasureContents added, so the child lands
// inside the measured room. A kind whose insets change between the two calls would misplace its
// child.
void EnclosureNode::PlaceContents(const UiPoint& innerTopLeft) {
  const Insets in = GetInsets();
  child_->MoveTo(UiPoint{SaturateAdd(innerTopLeft.x, in.left), SaturateAdd(innerTopLeft.y, in.top)});
}

// A click on the outer half of a side inset means before or after the box, and the inner half goes
// to the child. With the square root's insets of 7 and 4, x below left + 3 gives index 0 and x
// above right - 2 gives index 1.
NodePosition EnclosureNode::PositionInContents(const UiPoint& p) {
  const Insets in = GetInsets();
  const UiRect inner = InnerBox();
  if (p.x < inner.left + in.left / 2) return NodePosition(this, 0);
  if (p.x > inner.right - in.right / 2) return NodePosition(this, 1);
  return child_->PositionAtPoint(p);
}

void EnclosureNode::Draw(UiObject* target, int16_t fromItem) {
  // The box is a single item, so a start item other than 0 leaves nothing to draw.
  if (fromItem == 0) child_->Draw(target, 0);
}

// --- cursor and selection ----------------------------------------------------------

int EnclosureNode::EnterFrom(NodePosition* pos, int direction) {
  // Only the edge facing the move leads inside: left from index 1 or right from index 0. Other
  // combinations leave pos as it was.
  if (direction == kMoveLeft && pos->index == 1) {
    *pos = NodePosition(child_, child_->itemCount);
    return kNodeDone;
  }
  if (direction == kMoveRight && pos->index == 0) {
    *pos = NodePosition(child_, 0);
    return kNodeDone;
  }
  return kNodeNotPossible;
}

// A position on this box is tried with Step first, and only when that can't move does the cursor
// enter the child, provided enterBoxes allows it. kNodeNotHere means the position lies deeper, so
// the child gets the move.
int EnclosureNode::MoveCursor(NodePosition* pos, int direction, bool enterBoxes) {
  int result = Step(pos, direction, enterBoxes);
  if (result == kNodeNotPossible) return enterBoxes ? EnterFrom(pos, direction) : kNodeNotPossible;
  if (result != kNodeNotHere) return result;
  // Holds a reference to this node while the child's call runs, because this and child_ are still
  // used afterwards.
  const NodeRef keep(this);
  result = child_->MoveCursor(pos, direction, enterBoxes);
  // Every result but kNodeNotPossible is final and goes up unchanged; that one means the child has
  // no further step in this direction.
  if (result != kNodeNotPossible) return result;
  // At the child's edge: out of the box, never on into the next one.
  if (direction == kMoveLeft) {
    *pos = NodePosition(this, 0);
    return kNodeDone;
  }
  if (direction == kMoveRight) {
    *pos = NodePosition(this, 1);
    return kNodeDone;
  }
  // Up and down have no meaning for a single child, so the caller is told that the move failed and
  // pos isn't changed here.
  return kNodeNotPossible;
}

int EnclosureNode::SelectionBetween(NodePosition* anchor, NodePosition* cursor, NodeSelection* out) {
  MathNode* children[1] = {child_.Get()};
  return SelectAcross(anchor, cursor, out, children, 1);
}

// --- editing --------------------------------------------------------------------

NodeRef EnclosureNode::DeleteEmptySlot(const NodePosition* pos, int direction, NodePosition* cursor, int* status) {
  // A position on the box itself is no slot inside it, so nothing is deleted and the box hands
  // itself back.
  if (pos->Names(this)) {
    *status = kNodeNotPossible;
    return NodeRef(this);
  }
  const NodeRef keep(this);
  // The child may answer with a different node, so its return value must be stored. The box stays
  // in place around it and returns itself, held by keep through the call.
  child_ = child_->DeleteEmptySlot(pos, direction, cursor, status);
  return keep;
}

NodeRef EnclosureNode::DeleteSelection(const NodeSelection* sel, NodePosition* cursor) {
  // A selection naming this box takes the general path, whose result may stand in for the box in
  // the caller. A deeper selection changes only the child.
  if (sel->Names(this)) return MathNode::DeleteSelection(sel, cursor);
  const NodeRef keep(this);
  child_ = child_->DeleteSelection(sel, cursor);
  return keep;
}

NodeRef EnclosureNode::InsertNode(NodePosition* pos, const NodeRef* node) {
  // Index 0 or 1 of the box inserts beside it, so the returned node is what the caller must keep
  // in place of this one. A deeper position is passed down and the box remains.
  if (pos->Names(this)) return InsertNodeAt(node, pos->index, pos);
  const NodeRef keep(this);
  child_ = child_->InsertNode(pos, node);
  return keep;
}

NodeRef EnclosureNode::InsertText(NodePosition* pos, const char* text) {
  // Follows InsertNode: beside the box for its own positions, otherwise into the child, whose
  // replacement is stored.
  if (pos->Names(this)) return InsertTextAt(text, pos->index, pos);
  const NodeRef keep(this);
  child_ = child_->InsertText(pos, text);
  return keep;
}

// --- children, linear text, stored form ---------------------------------------------

void EnclosureNode::ForEachChild(NodeVisitor* visitor) {
  visitor->Check(this);
  // The visitor sees the parent before the child, and a match on this node ends the walk here.
  if (!visitor->found) visitor->Visit(child_.Get());
}

void EnclosureNode::CountNodes(NodeCounts* counts) {
  ++counts->nodeCount;
  child_->CountNodes(counts);
}

void EnclosureNode::Save(DataStream* stream) { child_->SaveNode(stream); }

void EnclosureNode::WriteWrapped(LinearWriter* writer, const NodeSelection* mark, const char* head, const char* tail) {
  // Only a mark on this very node is written here. A mark deeper inside is passed on with the
  // child, so the head and tail are still written around it.
  if (mark && mark->Names(this)) {
    WriteMarked(writer, mark->start, mark->end);
    return;
  }
  writer->Write(NodePosition(this, 0), head);
  child_->WriteLinear(writer, mark);
  writer->Write(NodePosition(child_, child_->itemCount), tail);
}

// --- square root ------------------------------------------------------------------

void SqrtNode::Draw(UiObject* target, int16_t fromItem) {
  if (fromItem != 0) return;
  const UiRect in = InnerBox();
  // With the left inset of 7, m is 6: the sign runs from (L, B - 7) down to (L + 3, B - 1), up to
  // (L + 6, T + 1), then along the top to R. It ends one column before the child, which starts at
  // L + 7.
  const int32_t m = GetInsets().left - 1;
  const int32_t L = in.left, T = in.top, R = in.right, B = in.bottom;
  DrawNodeLine(target, L, B - 1 - m, L + m / 2, B - 1);
  DrawNodeLine(target, L + m / 2, B - 1, L + m, T + 1);
  DrawNodeLine(target, L + m, T + 1, R, T + 1);
  child_->Draw(target, 0);
}

void SqrtNode::WriteLinear(LinearWriter* writer, const NodeSelection* mark) {
  // The second hex escape ends at the parenthesis, which is no hex digit. A digit or a letter from
  // a to f placed there would be read as part of the escape.
  WriteWrapped(writer, mark, "\xEE\x50(", ")");
}

MathNode* SqrtNode::Clone() const { return new SqrtNode(NodeRef(child_->Clone())); }

// --- parentheses --------------------------------------------------------------------

namespace {

// One parenthesis n pixels wide whose outer column is edge: dx -1 draws the
// opening one (edge at the left), +1 the closing one.
void DrawParenthesis(UiObject* target, int32_t edge, int32_t top, int32_t bottom, int32_t n, int32_t dx) {
  // Starts on the column next to the child and steps outwards. For n = 4, dx = -1 and edge L, x
  // begins at L + 3, which stays blank; points follow at L + 2 and L + 1, each one row further in
  // from top and bottom.
  int32_t x = edge - dx * (n - 1), upper = top, lower = bottom;
  for (int32_t i = 0; i < n - 2; ++i) {
    x += dx, ++upper, --lower;
    DrawNodePoint(target, x, upper);
    DrawNodePoint(target, x, lower);
  }
  // The last step reaches edge itself, where the stroke joins the curve: for n = 4 it runs from
  // top + 3 to bottom - 3.
  x += dx, ++upper, --lower;
  DrawNodeLine(target, x, upper, x, lower);
}

}  // namespace

void ParenNode::Draw(UiObject* target, int16_t fromItem) {
  if (fromItem != 0) return;
  const UiRect in = InnerBox();
  const Insets insets = GetInsets();
  DrawParenthesis(target, in.left, in.top, in.bottom, insets.left, -1);
  DrawParenthesis(target, in.right, in.top, in.bottom, insets.right, +1);
  child_->Draw(target, 0);
}

void ParenNode::WriteLinear(LinearWriter* writer, const NodeSelection* mark) { WriteWrapped(writer, mark, "(", ")"); }

MathNode* ParenNode::Clone() const { return new ParenNode(NodeRef(child_->Clone())); }

// --- absolute value --------------------------------------------------------------------

void AbsNode::Draw(UiObject* target, int16_t fromItem) {
  if (fromItem != 0) return;
  const UiRect in = InnerBox();
  const Insets insets = GetInsets();
  // Half of each 2-pixel inset puts the bars one pixel in from the sides, leaving a pixel between
  // bar and child.
  const int32_t left = in.left + insets.left / 2, right = in.right - insets.right / 2;
  DrawNodeLine(target, left, bounds.top + 1, left, bounds.bottom - 1);
  DrawNodeLine(target, right, bounds.top + 1, right, bounds.bottom - 1);
  child_->Draw(target, 0);
}

void AbsNode::WriteLinear(LinearWriter* writer, const NodeSelection* mark) { WriteWrapped(writer, mark, " abs(", ")"); }

MathNode* AbsNode::Clone() const { return new AbsNode(NodeRef(child_->Clone())); }

// --- power -------------------------------------------------------------------------------

EnclosureNode::Insets PowerNode::GetInsets() const {
  // The insets depend on baseAscent, so it must be set before measuring and stay unchanged until
  // the child is placed. An ascent of 14 gives a bottom inset of 8 and no left inset; an ascent of
  // 0 gives 3 below and 6 at the left for the placeholder.
  Insets in;
  in.left = baseAscent == 0 ? 6 : 0;
  in.bottom = static_cast<int16_t>(baseAscent <= 0 ? 3 : baseAscent - 6);
  return in;
}

void PowerNode::Measure(UiObject* owner) {
  // Clears the value from an earlier layout, when the power may have had a base, before the insets
  // are read.
  baseAscent = 0;
  BoxNode::Measure(owner);
}

void PowerNode::MeasureInto(UiObject* owner, NodeRef* previous) {
  baseAscent = 0;
  if (previous && previous->IsSet()) {
    const MathNode* base = previous->Get();
    // The base must already be measured, as its bounds are read here. A base 17 high with a
    // descent of 3 gives an ascent of 14. A null or unset previous leaves 0, the same state as
    // Measure.
    baseAscent = UiClamp16(base->bounds.bottom - base->bounds.top - base->Descent());
  }
  BoxNode::Measure(owner);
}

UiRect PowerNode::MeasureContents(UiObject* owner) {
  UiRect r = EnclosureNode::MeasureContents(owner);
  // Adds the row below the baseline that a power without a base has; with a base Descent is 0 and
  // the height is unchanged.
  r.bottom = SaturateAdd(r.bottom, Descent());
  return r;
}

void PowerNode::Draw(UiObject* target, int16_t fromItem) {
  if (fromItem != 0) return;
  child_->Draw(target, 0);
  if (baseAscent != 0) return;
  // Without a base, a placeholder stands where the base would be.
  TextNode placeholder{MbString()};
  // The placeholder is built anew for each drawing, so it needs its own measuring before its
  // height and descent can be read.
  placeholder.Measure(nullptr);
  const int32_t baseline = bounds.bottom - Descent();
  const int32_t ascent = placeholder.bounds.bottom - placeholder.bounds.top - placeholder.Descent();
  // Lines up the two baselines. With bounds.bottom 40 and Descent 1 the baseline is 39, so a
  // placeholder with an ascent of 10 gets its top at 29.
  placeholder.MoveTo(UiPoint{bounds.left, UiClamp16(baseline - ascent)});
  placeholder.Draw(target, 0);
}

void PowerNode::WriteLinear(LinearWriter* writer, const NodeSelection* mark) { WriteWrapped(writer, mark, "^(", ")"); }

// baseAscent isn't copied: the clone counts as having no base until it is measured in its own row.
MathNode* PowerNode::Clone() const { return new PowerNode(NodeRef(child_->Clone())); }

// --- brackets ------------------------------------------------------------------------------

void BracketNode::Draw(UiObject* target, int16_t fromItem) {
  if (fromItem != 0) return;
  const UiRect in = InnerBox();
  const Insets insets = GetInsets();
  // The strokes stand one row inside the top and bottom. With insets of 5 the short arms span L to
  // L + 4 and R - 4 to R, beside the child's own columns.
  const int32_t L = in.left, R = in.right, T = in.top + 1, B = in.bottom - 1;
  DrawNodeLine(target, L + insets.left - 1, T, L, T);
  DrawNodeLine(target, L, T, L, B);
  DrawNodeLine(target, L, B, L + insets.left - 1, B);
  DrawNodeLine(target, R - insets.right + 1, T, R, T);
  DrawNodeLine(target, R, T, R, B);
  DrawNodeLine(target, R, B, R - insets.right + 1, B);
  child_->Draw(target, 0);
}

void BracketNode::WriteLinear(LinearWriter* writer, const NodeSelection* mark) { WriteWrapped(writer, mark, "[", "]"); }

MathNode* BracketNode::Clone() const { return new BracketNode(NodeRef(child_->Clone())); }

int BracketNode::EnterFrom(NodePosition* pos, int direction) {
  // The shared step first puts pos on the child at its start or end, and the grid then turns that
  // into a cell position. A child that isn't a grid keeps the shared result.
  const int result = EnclosureNode::EnterFrom(pos, direction);
  if (result != kNodeDone || !pos->Names(child_.Get())) return result;
  MatrixGrid* grid = AsGrid(child_.Get());
  return grid ? grid->EnterCell(pos, direction) : result;
}

// --- braces ------------------------------------------------------------------------------------

void DrawBrace(UiObject* target, const UiRect& rect, int direction) {
  const int32_t top = rect.top, bottom = rect.bottom;
  const bool small = bottom - top < 12;
  // Columns are counted from the tip towards the ends, so one set of steps draws both braces. Only
  // the rectangle's edge at the tip is used, not its other side.
  const int32_t tip = direction > 0 ? rect.left : rect.right;
  const int32_t mid = (top + bottom) / 2;
  if (!small) DrawNodePoint(target, tip, mid);
  // For an opening brace with top 0 and bottom 20, mid is 10: the tip is at row 10 and its
  // neighbours at rows 9 and 11. With bottom 10 both neighbours fall on row 5 and form the single
  // middle step.
  const int32_t upper = small ? mid : mid - 1, lower = small ? mid : mid + 1;
  DrawNodePoint(target, tip + direction, upper);
  DrawNodePoint(target, tip + direction, lower);
  int32_t g = tip + 2 * direction;
  DrawNodeLine(target, g, upper - 1, g, top + 2);
  DrawNodeLine(target, g, lower + 1, g, bottom - 2);
  // A tall brace bends one column further before its ends, while a small one keeps the stroke's
  // column. The tall one thus fills columns 0 to 5 from the tip, exactly the 6-pixel inset, and
  // the small one 0 to 4 with column 0 blank.
  if (!small) g += direction;
  DrawNodePoint(target, g, top + 1);
  DrawNodePoint(target, g, bottom - 1);
  DrawNodeLine(target, g + direction, top, g + 2 * direction, top);
  DrawNodeLine(target, g + direction, bottom, g + 2 * direction, bottom);
}

void BraceNode::Draw(UiObject* target, int16_t fromItem) {
  if (fromItem != 0) return;
  const UiRect in = InnerBox();
  const Insets insets = GetInsets();
  const int32_t T = in.top + 1, B = in.bottom - 1;
  DrawBrace(target, UiRect::Of(in.left, T, in.left + insets.left, B), +1);
  DrawBrace(target, UiRect::Of(in.right - insets.right, T, in.right, B), -1);
  child_->Draw(target, 0);
}

void BraceNode::WriteLinear(LinearWriter* writer, const NodeSelection* mark) { WriteWrapped(writer, mark, "{", "}"); }

MathNode* BraceNode::Clone() const { return new BraceNode(NodeRef(child_->Clone())); }
