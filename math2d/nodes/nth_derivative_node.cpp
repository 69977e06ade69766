// The derivative of an order: the Leibniz layout with the order drawn twice,
// the cursor through variable, order and expression, editing and linear text.
#include "math2d/nodes/nth_derivative_node.h"

#include <algorithm>

#include "math2d/nodes/layout_boxes.h"
#include "math2d/nodes/linear_writer.h"

using nodelayout::BoxOf;
using nodelayout::DrawHandedText;
using nodelayout::Fill;
using nodelayout::GroupOnBaseline;
using nodelayout::Height;
using nodelayout::SizedBox;
using nodelayout::TopLeft;

// The order goes through SetOrder so that the mirror is set from the start; measuring and drawing
// use Mirror() without a null test.
NthDerivativeNode::NthDerivativeNode(const NodeRef& expression, const NodeRef& variable, const NodeRef& order)
    : expression_(OwnSlot(expression)), variable_(OwnSlot(variable)) {
  SetOrder(OwnSlot(order));
}

// Draw, MoveCursor and CountNodes treat both references as interchangeable, so assigning order_
// alone would leave Mirror() on a replaced node.
void NthDerivativeNode::SetOrder(const NodeRef& order) {
  order_ = order;
  mirror_ = order_;
}

// The order is cloned once and the constructor mirrors the copy, so the clone again shows one node
// in two places. The local references hold the copies until the new node has taken its own.
MathNode* NthDerivativeNode::Clone() const {
  const NodeRef order(Order()->Clone());
  const NodeRef variable(Variable()->Clone());
  const NodeRef expression(Expression()->Clone());
  return new NthDerivativeNode(expression, variable, order);
}

bool NthDerivativeNode::OwnsChild(const MathNode* node) const {
  return node == expression_.Get() || node == variable_.Get() || node == order_.Get() || node == mirror_.Get();
}

// --- layout and drawing -----------------------------------------------------------------------

NthDerivativeNode::Layout NthDerivativeNode::Compute(const UiPoint& origin) {
  // Works from the children's current bounds, so they must have been measured before. It builds
  // the denominator row, the numerator row, the column of both around the bar, and last the row
  // with the expression. It moves no child itself; the callers do that with the returned points.
  const UiPoint d = CharSize(-1, nullptr);
  BaselineBox numeratorD = SizedBox(d.x, d.y + 1, 1), denominatorD = SizedBox(d.x, d.y + 1, 1);
  BaselineBox variable = BoxOf(Variable());
  // Both copies of the order are raised 4 pixels above their baselines.
  BaselineBox upperOrder(Order()->bounds, -4), lowerOrder(Mirror()->bounds, -4);
  BaselineBox expression = BoxOf(ExpressionBox());

  PtrArray bottom;
  Fill(&bottom, {&denominatorD, &variable, &lowerOrder});
  const BaselineBox r = BoxLayoutRowOnBaseline(bottom, origin);
  GroupOnBaseline denominator(bottom, r.Descent());
  PtrArray top;
  Fill(&top, {&numeratorD, &upperOrder});
  const BaselineBox n = BoxLayoutRowOnBaseline(top, origin);
  GroupOnBaseline numerator(top, n.Descent());
  // The bar is 2 pixels wider than the denominator row, whatever the width of the numerator.
  BaselineBox bar = SizedBox(r.Width() + 2, 1, 0);
  PtrArray column;
  Fill(&column, {&numerator, &bar, &denominator});
  BoxLayoutColumn(column, origin, kBoxAlignCentre, true);
  // The second argument is the descent of the fraction: the denominator's height less half a
  // character width. A height of 20 and a width of 8 give 16, which lines the expression up near
  // the bar instead of with the denominator's own baseline.
  GroupOnBaseline stacked(column, std::clamp<int32_t>(r.Height() - d.x / 2, -32768, 32767));
  PtrArray row;
  Fill(&row, {&stacked, &expression});
  const BaselineBox whole = BoxLayoutRowOnBaseline(row, origin);

  // Read after the last row layout, since that call still places the stacked group. With T 10 and
  // H 20 the upper order is at y 10 and its "d" at 14, while the lower order is at 30 and the
  // lower "d" and the variable are at 34; the 4 matches the raise given to both orders.
  const int32_t T = stacked.rect.top, H = n.Height(), left = numerator.rect.left;
  Layout l;
  l.numeratorD = UiPoint{UiClamp16(left), UiClamp16(T + 4)};
  l.numeratorOrder = UiPoint{UiClamp16(left + d.x), UiClamp16(T)};
  l.denominatorD = UiPoint{denominatorD.rect.left, UiClamp16(T + H + 4)};
  l.variable = UiPoint{variable.rect.left, UiClamp16(T + H + 4)};
  l.denominatorOrder = UiPoint{lowerOrder.rect.left, UiClamp16(T + H)};
  l.expressionBox = TopLeft(expression);
  l.width = whole.Width();
  l.height = whole.Height();
  l.descent = whole.Descent();
  return l;
}

// The children are measured first because Compute takes their sizes from their bounds. The descent
// is stored here for Descent(), so that value is current only after a measure.
UiRect NthDerivativeNode::MeasureContents(UiObject* owner) {
  ExpressionBox()->Measure(owner);
  Order()->Measure(owner);
  Mirror()->Measure(owner);
  Variable()->Measure(owner);
  const Layout l = Compute(InnerOrigin());
  descent_ = UiClamp16(l.descent);
  return UiRect::Of(bounds.left, bounds.top, UiClamp16(bounds.left + l.width), UiClamp16(bounds.top + l.height));
}

void NthDerivativeNode::PlaceContents(const UiPoint& inner) {
  const Layout l = Compute(inner);
  // One node: placed at the denominator, then where it rests.
  Mirror()->MoveTo(l.denominatorOrder);
  // This move must come last: Draw and PositionInContents expect the order's bounds to lie at the
  // numerator.
  Order()->MoveTo(l.numeratorOrder);
  Variable()->MoveTo(l.variable);
  ExpressionBox()->MoveTo(l.expressionBox);
  numeratorAnchor = l.numeratorD;
  mirrorPlace = l.denominatorOrder;
}

void NthDerivativeNode::Draw(UiObject* target, int16_t fromItem) {
  // The node is a single item, so drawing from a later item leaves nothing to draw.
  if (fromItem != 0) return;
  const Layout l = Compute(InnerOrigin());
  ExpressionBox()->Draw(target, 0);
  Order()->Draw(target, 0);
  // The one order node is moved to the denominator, drawn there and moved back. Leaving out the
  // move back would make later clicks test against the wrong place.
  Order()->MoveTo(l.denominatorOrder);
  mirror_ = order_;
  Mirror()->Draw(target, 0);
  Order()->MoveTo(l.numeratorOrder);
  Variable()->Draw(target, 0);
  // Both letters are drawn one pixel below their layout points, within boxes made one pixel taller
  // than the character. SaturateAdd keeps the sum from wrapping in 16 bits.
  DrawHandedText(target, UiPoint{l.numeratorD.x, SaturateAdd(l.numeratorD.y, 1)}, "d", nullptr);
  DrawHandedText(target, UiPoint{l.denominatorD.x, SaturateAdd(l.denominatorD.y, 1)}, "d", nullptr);
  const UiPoint d = CharSize(-1, nullptr);
  // The bar lies one pixel below whichever reaches lower, the "d" or the order. A "d" at 14 with
  // height 12 ends at 26, an order at 10 with height 9 ends at 19, so y is 27.
  const int32_t y = std::max<int32_t>(l.numeratorD.y + d.y, l.numeratorOrder.y + Height(Order())) + 1;
  DrawNodeLine(target, bounds.left + 1, y, ExpressionBox()->bounds.left - 1, y);
}

NodePosition NthDerivativeNode::PositionInContents(const UiPoint& p) {
  // The test uses the expression itself and not its box, so a point on the opening parenthesis
  // goes on to the tests below.
  if (p.x > Expression()->bounds.left) return Expression()->PositionAtPoint(p);
  const UiRect& order = Order()->bounds;
  // These tests take the order's bounds as the numerator copy. Points that match neither copy,
  // such as one on either "d", end up in the variable.
  if (p.x > order.left && p.y <= order.bottom) return Order()->PositionAtPoint(p);
  if (p.x > Variable()->bounds.right && p.y > order.bottom) {
    // The denominator copy: the same place of the numerator copy.
    const Layout l = Compute(InnerOrigin());
    // With the upper order at x 12 and the lower one at 30, a click at x 40 is looked up at x 22.
    const UiPoint shifted{UiClamp16(p.x + l.numeratorOrder.x - l.denominatorOrder.x), p.y};
    return Order()->PositionAtPoint(shifted);
  }
  return Variable()->PositionAtPoint(p);
}

// --- linear text -----------------------------------------------------------------------------

void NthDerivativeNode::WriteLinear(LinearWriter* writer, const NodeSelection* mark) {
  // A mark on this node is handled for the node as a whole; any other mark is passed down so that
  // the child it names can apply it.
  if (mark && mark->Names(this)) {
    WriteMarked(writer, mark->start, mark->end);
    return;
  }
  // Each piece of text is written with a tree position: the opening belongs to the place before
  // the node, and each comma to the end of the child written just before it.
  writer->Write(NodePosition(this, 0), "diff(");
  Expression()->WriteLinear(writer, mark);
  writer->Write(NodePosition(expression_, Expression()->itemCount), ",");
  Variable()->WriteLinear(writer, mark);
  writer->Write(NodePosition(variable_, Variable()->itemCount), ",");
  // The third argument is filled in even for an empty order, since a plain derivative has order 1:
  // expression y and variable x give "diff(y,x,1)".
  if (Order()->itemCount > 0) {
    Order()->WriteLinear(writer, mark);
  } else {
    writer->Write(NodePosition(this, 0), "1");
  }
  writer->Write(NodePosition(order_, Order()->itemCount), ")");
}

// --- cursor and selection ---------------------------------------------------------------------

int NthDerivativeNode::EnterFrom(NodePosition* pos, int direction) {
  // Index 1 is the place after the node and index 0 the place before it. Other combinations, up
  // and down included, are refused.
  if (direction == kMoveLeft && pos->index == 1) {
    *pos = NodePosition(expression_, Expression()->itemCount);
    return kNodeDone;
  }
  if (direction == kMoveRight && pos->index == 0) {
    *pos = NodePosition(variable_, 0);
    return kNodeDone;
  }
  return kNodeNotPossible;
}

int NthDerivativeNode::MoveCursor(NodePosition* pos, int direction, bool enterBoxes) {
  int result = Step(pos, direction, enterBoxes);
  // Step answers for a cursor that stands on this node itself. Its refusal is turned into an entry
  // into the children only when enterBoxes allows it.
  if (result == kNodeNotPossible && enterBoxes) result = EnterFrom(pos, direction);
  if (result != kNodeNotHere) return result;
  const NodeRef keep(this);
  // The children are asked in turn and their answers kept. The first one that moves the cursor
  // ends the call; the others' answers tell below which child the cursor was leaving.
  const int e = Expression()->MoveCursor(pos, direction, enterBoxes);
  if (e == kNodeDone) return kNodeDone;
  const int v = Variable()->MoveCursor(pos, direction, enterBoxes);
  if (v == kNodeDone) return kNodeDone;
  const int o = Order()->MoveCursor(pos, direction, enterBoxes);
  if (o == kNodeDone) return kNodeDone;
  const int m = Mirror()->MoveCursor(pos, direction, enterBoxes);
  if (m == kNodeDone) return kNodeDone;
  // A child answers kNodeNotPossible when the cursor is in it but cannot go further that way, and
  // kNodeNotHere when the cursor is elsewhere.
  auto edge = [](int answer) { return answer == kNodeNotPossible; };
  switch (direction) {
    // Up and down link just the variable and the order, and both land at the end of the target.
    case kMoveUp:
      if (edge(v)) {
        *pos = NodePosition(order_, Order()->itemCount);
        return kNodeDone;
      }
      break;
    case kMoveDown:
      if (edge(o)) {
        *pos = NodePosition(variable_, Variable()->itemCount);
        return kNodeDone;
      }
      break;
    // Leftwards the cursor goes from the expression's start to the order's end, from the order's
    // start to the variable's end, and from the variable's start to the place before the node.
    case kMoveLeft:
      if (edge(e)) {
        *pos = NodePosition(order_, Order()->itemCount);
      } else if (edge(o)) {
        *pos = NodePosition(variable_, Variable()->itemCount);
      } else if (edge(v)) {
        *pos = NodePosition(this, 0);
      } else if (edge(m)) {
        *pos = NodePosition(variable_, Variable()->itemCount);
      } else {
        break;
      }
      return kNodeDone;
    // The same walk in reverse, entering the order and the expression at index 0; leaving the
    // expression puts the cursor at index 1, after the node.
    case kMoveRight:
      if (edge(v)) {
        *pos = NodePosition(order_, 0);
      } else if (edge(o)) {
        *pos = NodePosition(expression_, 0);
      } else if (edge(e)) {
        *pos = NodePosition(this, 1);
      } else if (edge(m)) {
        *pos = NodePosition(expression_, 0);
      } else {
        break;
      }
      return kNodeDone;
    default:
      break;
  }
  // Reached when no neighbour took the cursor, as with up or down from the expression. Answering
  // kNodeNotPossible lets an enclosing node try its own move.
  return edge(e) || edge(v) || edge(o) ? kNodeNotPossible : kNodeNotHere;
}

int NthDerivativeNode::SelectionBetween(NodePosition* anchor, NodePosition* cursor, NodeSelection* out) {
  // The mirror is the order itself: asking it again would find the same.
  MathNode* children[3] = {Variable(), Order(), Expression()};
  return SelectAcross(anchor, cursor, out, children, 3);
}

// --- editing ---------------------------------------------------------------------------------------

NodeRef NthDerivativeNode::DeleteEmptySlot(const NodePosition* pos, int direction, NodePosition* cursor,
                                           int* status) {
  // A position on this node itself names no slot inside it, so nothing is deleted here.
  if (pos->Names(this)) {
    *status = kNodeNotPossible;
    return NodeRef(this);
  }
  const NodeRef keep(this);
  // The first call is unconditional and sets status, which the later lines test. While it stays
  // kNodeNotHere the next child is tried. Each answer is stored because a child may be replaced by
  // another node.
  expression_ = Expression()->DeleteEmptySlot(pos, direction, cursor, status);
  if (*status == kNodeNotHere) variable_ = Variable()->DeleteEmptySlot(pos, direction, cursor, status);
  if (*status == kNodeNotHere) SetOrder(Order()->DeleteEmptySlot(pos, direction, cursor, status));
  if (*status == kNodeNotHere) SetOrder(Mirror()->DeleteEmptySlot(pos, direction, cursor, status));
  return keep;
}

NodeRef NthDerivativeNode::DeleteSelection(const NodeSelection* sel, NodePosition* cursor) {
  if (sel->Names(this)) return MathNode::DeleteSelection(sel, cursor);
  const NodeRef keep(this);
  // The children get the selection in turn with no test between them, and each answer is stored
  // back; the order goes through SetOrder so that the mirror follows.
  variable_ = Variable()->DeleteSelection(sel, cursor);
  SetOrder(Order()->DeleteSelection(sel, cursor));
  expression_ = Expression()->DeleteSelection(sel, cursor);
  return keep;
}

NodeRef NthDerivativeNode::InsertNode(NodePosition* pos, const NodeRef* node) {
  if (pos->Names(this)) return InsertNodeAt(node, pos->index, pos);
  const NodeRef keep(this);
  // A changed position is the sign that a child has taken the node. Without this copy the later
  // children would be asked as well, although the insertion was already done.
  const NodePosition before = *pos;
  variable_ = Variable()->InsertNode(pos, node);
  if (*pos == before) SetOrder(Order()->InsertNode(pos, node));
  if (*pos == before) expression_ = Expression()->InsertNode(pos, node);
  return keep;
}

NodeRef NthDerivativeNode::InsertText(NodePosition* pos, const char* text) {
  if (pos->Names(this)) return InsertTextAt(text, pos->index, pos);
  const NodeRef keep(this);
  // Uses the same sign as InsertNode: once pos differs from the copy, the text has been placed and
  // the remaining children are skipped.
  const NodePosition before = *pos;
  variable_ = Variable()->InsertText(pos, text);
  if (*pos == before) SetOrder(Order()->InsertText(pos, text));
  if (*pos == before) expression_ = Expression()->InsertText(pos, text);
  return keep;
}

// --- children and stored form --------------------------------------------------------------------

void NthDerivativeNode::ForEachChild(NodeVisitor* visitor) {
  // Stops calling the visitor once found is set. Until then the order is visited twice, so a
  // visitor that adds things up meets it twice.
  for (MathNode* child : {Expression(), Variable(), Order(), Mirror()})
    if (!visitor->found) visitor->Visit(child);
}

// The order is counted once for each place where it is shown: with three children that count 1
// each, the total is 1 + 1 + 1 + 2 = 5.
void NthDerivativeNode::CountNodes(NodeCounts* counts) {
  ++counts->nodeCount;
  Expression()->CountNodes(counts);
  Variable()->CountNodes(counts);
  Order()->CountNodes(counts);
  Mirror()->CountNodes(counts);
}

// SaveNode has already written the kind byte. The sequence of these three records is the stored
// format, so changing it would make saved trees read back with their children exchanged.
void NthDerivativeNode::Save(DataStream* stream) {
  Expression()->SaveNode(stream);
  Variable()->SaveNode(stream);
  Order()->SaveNode(stream);
}
