// Fractions and radicals: layout, drawing, linear text, cursor and the
// fraction's dissolving delete.
#include "math2d/nodes/fraction_node.h"

#include <algorithm>

#include "math2d/nodes/linear_writer.h"

namespace {

// Sizes come from bounds, so they hold only after Measure. They are 32-bit, which lets callers add
// them up before clamping.
int32_t Width(const MathNode* n) { return n->bounds.right - n->bounds.left; }
int32_t Height(const MathNode* n) { return n->bounds.bottom - n->bounds.top; }

}  // namespace

// --- fraction ---------------------------------------------------------------------

UiRect FractionNode::MeasureContents(UiObject* owner) {
  first_->Measure(owner);
  second_->Measure(owner);
  // One pixel is left free on each side of the wider child, and two rows between the children take
  // the bar. A 20 by 10 numerator over a 30 by 12 denominator measures 32 by 24.
  const int32_t width = std::max(Width(Numerator()), Width(Denominator())) + 2;
  const int32_t height = Height(Numerator()) + Height(Denominator()) + 2;
  return UiRect::Of(bounds.left, bounds.top, UiClamp16(bounds.left + width), UiClamp16(bounds.top + height));
}

void FractionNode::PlaceContents(const UiPoint& inner) {
  const int32_t w0 = Width(Numerator()), w1 = Width(Denominator()), h0 = Height(Numerator());
  const int32_t x = inner.x, y = inner.y;
  // The narrower child is centred, halves truncated.
  if (w0 < w1) {
    // For widths 20 and 30 and a numerator 10 high, the numerator goes to x + 6 and the
    // denominator to x + 1, y + 12. Equal widths take the other branch, where the shift is 0.
    first_->MoveTo(UiPoint{UiClamp16(x + (w1 - w0) / 2 + 1), UiClamp16(y)});
    second_->MoveTo(UiPoint{UiClamp16(x + 1), UiClamp16(y + h0 + 2)});
  } else {
    first_->MoveTo(UiPoint{UiClamp16(x + 1), UiClamp16(y)});
    second_->MoveTo(UiPoint{UiClamp16(x + (w0 - w1) / 2 + 1), UiClamp16(y + h0 + 2)});
  }
}

// Puts the bar half a character's height above the baseline, so it meets the middle of
// neighbouring text. With heights 10 over 12 and characters 10 high, the descent is 8: the
// baseline is at row 16 of 24 and the bar at row 11.
int16_t FractionNode::Descent() const { return UiClamp16(Height(Denominator()) - CharSize(-1, nullptr).y / 2 + 1); }

void FractionNode::Draw(UiObject* target, int16_t fromItem) {
  if (fromItem != 0) return;
  first_->Draw(target, 0);
  second_->Draw(target, 0);
  const UiRect content = InnerBox();
  // The bar takes the row between the numerator's bottom edge and the denominator's top, matching
  // the offset of 2 in PlaceContents.
  const int32_t y = content.top + Height(Numerator()) + 1;
  DrawNodeLine(target, content.left + 1, y, content.right - 1, y);
}

void FractionNode::WriteLinear(LinearWriter* writer, const NodeSelection* mark) {
  if (mark && mark->Names(this)) {
    WriteMarked(writer, mark->start, mark->end);
    return;
  }
  // Gives "((a)/(b))". The outer pair keeps the division whole beside other text, and the middle
  // is written in two pieces so that each is tied to the child it borders.
  writer->Write(NodePosition(this, 0), "((");
  first_->WriteLinear(writer, mark);
  writer->Write(NodePosition(first_, first_->itemCount), ")/");
  writer->Write(NodePosition(second_, 0), "(");
  second_->WriteLinear(writer, mark);
  writer->Write(NodePosition(second_, second_->itemCount), "))");
}

MathNode* FractionNode::Clone() const {
  // The named references hold both copies until the new fraction has taken them.
  const NodeRef denominator(second_->Clone());
  const NodeRef numerator(first_->Clone());
  return new FractionNode(numerator, denominator);
}

NodePosition FractionNode::PositionInContents(const UiPoint& p) {
  // The split is the numerator's bottom edge, so a click on the bar's rows counts as the
  // denominator. The cap keeps the sum within the coordinate range.
  const int32_t split = std::min<int32_t>(bounds.top + Height(Numerator()), 32767);
  return p.y < split ? first_->PositionAtPoint(p) : second_->PositionAtPoint(p);
}

int FractionNode::EnterFrom(NodePosition* pos, int direction) {
  // The same child is chosen for both directions, so entering from either side leads to the same
  // row of the fraction.
  const NodeRef& wider = Width(Denominator()) > Width(Numerator()) ? second_ : first_;
  if (direction == kMoveLeft && pos->index == 1) {
    *pos = NodePosition(wider, wider->itemCount);
    return kNodeDone;
  }
  if (direction == kMoveRight && pos->index == 0) {
    *pos = NodePosition(wider, 0);
    return kNodeDone;
  }
  return kNodeNotPossible;
}

int FractionNode::LeaveChild(NodePosition* pos, int direction, int firstResult, int secondResult) {
  if (direction == kMoveUp) {
    // Moving up works only when the denominator was the child that couldn't move; from the
    // numerator there is nothing above, and the caller hears that the move failed.
    if (secondResult != kNodeNotPossible) return kNodeNotPossible;
    *pos = PositionAtCaret(Numerator(), *pos);
    return kNodeDone;
  }
  if (direction == kMoveDown) {
    // The mirror case: only the numerator has something below it.
    if (firstResult != kNodeNotPossible) return kNodeNotPossible;
    *pos = PositionAtCaret(Denominator(), *pos);
    return kNodeDone;
  }
  // Sideways moves leave the fraction from either child and don't cross to the other one.
  if (direction == kMoveLeft) {
    *pos = NodePosition(this, 0);
    return kNodeDone;
  }
  if (direction == kMoveRight) {
    *pos = NodePosition(this, 1);
    return kNodeDone;
  }
  return kNodeNotPossible;
}

NodeRef FractionNode::DeleteEmptySlot(const NodePosition* pos, int direction, NodePosition* cursor, int* status) {
  if (pos->Names(this)) {
    *status = kNodeNotPossible;
    return NodeRef(this);
  }
  // A position deeper than the two slots themselves matches neither and goes to the pair's shared
  // handling below.
  const bool inNumerator = pos->Names(Numerator()), inDenominator = pos->Names(Denominator());
  if (inNumerator || inDenominator) {
    const NodeRef& emptied = inNumerator ? first_ : second_;
    const NodeRef& other = inNumerator ? second_ : first_;
    // Only an empty slot gives way: a slot with items keeps the fraction,
    // so nothing typed is lost.
    if (emptied->itemCount != 0 || other->itemCount == 0) {
      *status = kNodeNotPossible;
      return NodeRef(this);
    }
    // A counted copy keeps the surviving child alive once the caller puts it in the fraction's
    // place. If it has 2 items, deleting backwards sets the cursor to index 2 and forwards to
    // index 0.
    NodeRef result = other;
    *cursor = NodePosition(result, direction == kMoveLeft ? result->itemCount : 0);
    *status = kNodeDone;
    return result;
  }
  return MathPairNode::DeleteEmptySlot(pos, direction, cursor, status);
}

// --- radical ------------------------------------------------------------------------

RootNode::Geometry RootNode::Compute(const UiPoint& inner) const {
  // Reads the children's measured sizes, so both must be measured before this is called.
  const int32_t wi = Width(Index()), hi = Height(Index()), hr = Height(Radicand());
  int32_t indexY = inner.y, radicandY = inner.y + 3;
  const int32_t a = hi + 8, b = hr + 5;
  Geometry g;
  // The taller need sets the height. Index 10 and radicand 20 give 18 against 25: the index drops
  // by 7 and the height is 25. Index 16 and radicand 11 give 24 against 16: the radicand drops by
  // 4 more, to y + 7, and the height is 24. Either way the index ends 8 rows above the bottom.
  if (a < b) {
    indexY += b - a;
    g.height = b;
  } else {
    radicandY += (a - b) / 2;
    g.height = a;
  }
  g.index = UiPoint{inner.x, UiClamp16(indexY)};
  g.radicand = UiPoint{UiClamp16(inner.x + wi + 5), UiClamp16(radicandY)};
  return g;
}

UiRect RootNode::MeasureContents(UiObject* owner) {
  first_->Measure(owner);
  second_->Measure(owner);
  // Computed from the inner origin, so radicand.x is already an absolute coordinate and needs only
  // the width and the right margin of 4 added.
  const Geometry g = Compute(InnerOrigin());
  return UiRect::Of(bounds.left, bounds.top, UiClamp16(g.radicand.x + Width(Radicand()) + 4),
                    UiClamp16(bounds.top + g.height));
}

void RootNode::PlaceContents(const UiPoint& inner) {
  const Geometry g = Compute(inner);
  first_->MoveTo(g.radicand);
  second_->MoveTo(g.index);
}

int16_t RootNode::Descent() const {
  // The origin doesn't matter, as only distances count. In the example of height 25, a 20-high
  // radicand at y 3 leaves 2 rows below it, so a radicand descent of 4 gives 6.
  const Geometry g = Compute(UiPoint{0, 0});
  return UiClamp16(Radicand()->Descent() + g.height - (g.radicand.y + Height(Radicand())));
}

void RootNode::Draw(UiObject* target, int16_t fromItem) {
  if (fromItem != 0) return;
  first_->Draw(target, 0);
  second_->Draw(target, 0);
  // The sign starts at the index's last column and climbs to L + 6, the radicand's left edge when
  // nothing else widens the box. Its left tip at B - 6 lies just below the index.
  const int32_t L = bounds.left + Width(Index()) - 1, T = bounds.top + 1, B = bounds.bottom - 1, R = bounds.right;
  DrawNodeLine(target, L, B - 6, L + 3, B);
  DrawNodeLine(target, L + 3, B, L + 6, T);
  DrawNodeLine(target, L + 6, T, R - 1, T);
}

void RootNode::WriteLinear(LinearWriter* writer, const NodeSelection* mark) {
  if (mark && mark->Names(this)) {
    WriteMarked(writer, mark->start, mark->end);
    return;
  }
  writer->Write(NodePosition(this, 0), "((");
  first_->WriteLinear(writer, mark);
  // An empty index means a square root: "((x)^(1/2))". The closing text is then tied to the
  // radicand's end, as the index contributes no text.
  if (second_->itemCount == 0) {
    writer->Write(NodePosition(first_, first_->itemCount), ")^(1/2))");
    return;
  }
  writer->Write(NodePosition(first_, first_->itemCount), ")^(1/");
  // With an index of 3 the whole reads "((x)^(1/(3)))"; the index has its own parentheses so that
  // a longer one stays a single divisor.
  writer->Write(NodePosition(second_, 0), "(");
  second_->WriteLinear(writer, mark);
  writer->Write(NodePosition(second_, second_->itemCount), ")))");
}

MathNode* RootNode::Clone() const {
  const NodeRef index(second_->Clone());
  const NodeRef radicand(first_->Clone());
  // The radicand is the first argument although the index is copied first; swapping them would
  // exchange the two slots.
  return new RootNode(radicand, index);
}

NodePosition RootNode::PositionInContents(const UiPoint& p) {
  // The border lies halfway across the gap that holds the sign. With the index ending at 8 and the
  // radicand starting at 13, x below 10 goes to the index.
  const int32_t middle = (Radicand()->bounds.left + Index()->bounds.right) / 2;
  return p.x < middle ? second_->PositionAtPoint(p) : first_->PositionAtPoint(p);
}
