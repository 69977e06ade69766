// The integral transforms: layout, drawing, the cursor through the three
// slots, editing and linear text.
#include "math2d/nodes/transform_node.h"

#include <algorithm>

#include "math2d/nodes/layout_boxes.h"
#include "math2d/nodes/linear_writer.h"

using nodelayout::BoxOf;
using nodelayout::DrawHandedText;
using nodelayout::Fill;
using nodelayout::Height;
using nodelayout::SizedBox;
using nodelayout::TopLeft;

TransformNode::TransformNode(const NodeRef& expression, const NodeRef& variable, const NodeRef& transformVariable)
    : expression_(OwnSlot(expression)), variable_(OwnSlot(variable)), transformVariable_(OwnSlot(transformVariable)) {}

MathNode* NewTransformNode(int kind, const NodeRef& e, const NodeRef& v, const NodeRef& t) {
  switch (kind) {
    case kNodeKindFourier:
      return new FourierNode(e, v, t);
    case kNodeKindInvFourier:
      return new InvFourierNode(e, v, t);
    case kNodeKindLaplace:
      return new LaplaceNode(e, v, t);
    case kNodeKindInvLaplace:
      return new InvLaplaceNode(e, v, t);
    default:
      return nullptr;
  }
}

namespace {

// The children cloned in the order transform variable, variable, expression.
template <typename Kind>
MathNode* CloneTransform(const TransformNode& node) {
  // The slots are copied rather than shared, so an edit of the clone's expression leaves this
  // node's expression alone.
  const NodeRef t(node.TransformVariable()->Clone());
  const NodeRef v(node.Variable()->Clone());
  const NodeRef e(node.Expression()->Clone());
  return new Kind(e, v, t);
}

}  // namespace

MathNode* FourierNode::Clone() const { return CloneTransform<FourierNode>(*this); }
MathNode* InvFourierNode::Clone() const { return CloneTransform<InvFourierNode>(*this); }
MathNode* LaplaceNode::Clone() const { return CloneTransform<LaplaceNode>(*this); }
MathNode* InvLaplaceNode::Clone() const { return CloneTransform<InvLaplaceNode>(*this); }

bool TransformNode::OwnsChild(const MathNode* node) const {
  return node == expression_.Get() || node == variable_.Get() || node == transformVariable_.Get();
}

// --- layout and drawing -------------------------------------------------------------------

TransformNode::Layout TransformNode::Compute(const UiPoint& origin) {
  // Sets the symbol, the variable, the parenthesised expression and the bracketed transform
  // variable in one row and only returns the places. It reads the children's bounds, so they must
  // be measured first.
  const UiPoint glyph = CharSize(GlyphCode(), MathSymbolFont());
  BaselineBox symbol = SizedBox(glyph.x + 1, glyph.y, 1);
  // A subscript whose top lies 5 pixels above the baseline.
  BaselineBox variable(Variable()->bounds, UiClamp16(Height(Variable()) - 5));
  BaselineBox expression = BoxOf(ExpressionBox());
  BaselineBox bracket = BoxOf(BracketBox());
  PtrArray row;
  Fill(&row, {&symbol, &variable, &expression, &bracket});
  const BaselineBox whole = BoxLayoutRowOnBaseline(row, origin);

  Layout l;
  l.glyph = TopLeft(symbol);
  // The row only reserves room for the subscript. It is drawn 2 pixels left of its reserved place,
  // closer to the glyph, and 5 below the glyph's top: a glyph at y 10 puts it at y 15.
  l.variable = UiPoint{UiClamp16(variable.rect.left - 2), SaturateAdd(l.glyph.y, 5)};
  l.expressionBox = TopLeft(expression);
  l.bracketBox = TopLeft(bracket);
  l.width = whole.Width();
  l.height = whole.Height();
  // Counted from the glyph's bottom edge, not from the row's baseline: a glyph at y 10 that is 12
  // high ends at 22, so a row ending at 27 gives a descent of 5.
  l.descent = std::clamp<int32_t>(whole.rect.bottom - (l.glyph.y + glyph.y), -32768, 32767);
  return l;
}

// Measures the children before Compute, which needs their sizes. Nothing is moved here: only the
// width, height and descent of the layout are used, and PlaceContents computes the places again
// for the final origin.
UiRect TransformNode::MeasureContents(UiObject* owner) {
  ExpressionBox()->Measure(owner);
  BracketBox()->Measure(owner);
  Variable()->Measure(owner);
  const Layout l = Compute(InnerOrigin());
  descent_ = UiClamp16(l.descent);
  return UiRect::Of(bounds.left, bounds.top, UiClamp16(bounds.left + l.width), UiClamp16(bounds.top + l.height));
}

void TransformNode::PlaceContents(const UiPoint& inner) {
  const Layout l = Compute(inner);
  Variable()->MoveTo(l.variable);
  BracketBox()->MoveTo(l.bracketBox);
  ExpressionBox()->MoveTo(l.expressionBox);
  // Draw puts the glyph here, so the node has to be placed after measuring and before it is drawn.
  anchor = l.glyph;
}

void TransformNode::Draw(UiObject* target, int16_t fromItem) {
  // The transform is drawn as a whole or not at all: a start past item 0 leaves nothing to draw.
  if (fromItem != 0) return;
  const MbString glyph = MbString::FromChar(GlyphCode());
  DrawHandedText(target, anchor, glyph.Text(), MathSymbolFont());
  ExpressionBox()->Draw(target, 0);
  Variable()->Draw(target, 0);
  BracketBox()->Draw(target, 0);
}

NodePosition TransformNode::PositionInContents(const UiPoint& p) {
  // Only x counts, and the tests run from right to left. With the expression box at 30 and the
  // bracket box at 60, x 61 goes to the transform variable, x 60 to the expression, and x 30 or
  // less, the glyph included, to the variable.
  if (p.x > BracketBox()->bounds.left) return TransformVariable()->PositionAtPoint(p);
  if (p.x > ExpressionBox()->bounds.left) return Expression()->PositionAtPoint(p);
  return Variable()->PositionAtPoint(p);
}

// --- linear text ---------------------------------------------------------------------------

void TransformNode::WriteLinear(LinearWriter* writer, const NodeSelection* mark) {
  // A selection of this node itself is written by WriteMarked; one inside a slot is handed down to
  // the slots with mark.
  if (mark && mark->Names(this)) {
    WriteMarked(writer, mark->start, mark->end);
    return;
  }
  // Each piece of punctuation is written with a cursor position: the end of the expression up to
  // the first comma, then the end of the variable; the name goes with index 0 of this node. Slots
  // x, t and w in a Fourier node give " fourier(x,t,w)".
  const NodePosition expressionEnd(expression_, Expression()->itemCount);
  const NodePosition variableEnd(variable_, Variable()->itemCount);
  writer->Write(expressionEnd, " ");
  writer->Write(NodePosition(this, 0), Name());
  writer->Write(expressionEnd, "(");
  Expression()->WriteLinear(writer, mark);
  writer->Write(expressionEnd, ",");
  Variable()->WriteLinear(writer, mark);
  writer->Write(variableEnd, ",");
  TransformVariable()->WriteLinear(writer, mark);
  writer->Write(variableEnd, ")");
}

// --- cursor and selection -------------------------------------------------------------------

int TransformNode::EnterFrom(NodePosition* pos, int direction) {
  // Index 0 lies before the node and index 1 after it, so only a move towards the inside can
  // enter; other pairs of index and direction are not possible.
  if (direction == kMoveLeft && pos->index == 1) {
    *pos = NodePosition(transformVariable_, TransformVariable()->itemCount);
    return kNodeDone;
  }
  if (direction == kMoveRight && pos->index == 0) {
    *pos = NodePosition(variable_, 0);
    return kNodeDone;
  }
  return kNodeNotPossible;
}

int TransformNode::MoveCursor(NodePosition* pos, int direction, bool enterBoxes) {
  // Step gets the first try. Only when it finds the move impossible and boxes may be entered does
  // EnterFrom lead into a slot; the slots below are asked only after kNodeNotHere.
  int result = Step(pos, direction, enterBoxes);
  if (result == kNodeNotPossible && enterBoxes) result = EnterFrom(pos, direction);
  if (result != kNodeNotHere) return result;
  const NodeRef keep(this);
  // A slot that answers kNodeNotPossible holds the cursor but cannot take it further that way. The
  // answers are kept until all three are known, and then the cursor passes to the neighbouring
  // slot.
  const int e = Expression()->MoveCursor(pos, direction, enterBoxes);
  if (e == kNodeDone) return kNodeDone;
  const int v = Variable()->MoveCursor(pos, direction, enterBoxes);
  if (v == kNodeDone) return kNodeDone;
  const int t = TransformVariable()->MoveCursor(pos, direction, enterBoxes);
  if (t == kNodeDone) return kNodeDone;
  // Leftwards the cursor enters a slot at its end: from the expression's start it goes to the end
  // of the variable, and from the variable's start to index 0 of this node.
  if (direction == kMoveLeft) {
    if (e == kNodeNotPossible) {
      *pos = NodePosition(variable_, Variable()->itemCount);
    } else if (t == kNodeNotPossible) {
      *pos = NodePosition(expression_, Expression()->itemCount);
    } else if (v == kNodeNotPossible) {
      *pos = NodePosition(this, 0);
    } else {
      return kNodeNotHere;
    }
    return kNodeDone;
  }
  // Rightwards the cursor enters a slot at its start, and leaves the transform variable for index
  // 1 of this node. If slots share a node, several may answer kNodeNotPossible, and the order of
  // these tests decides.
  if (direction == kMoveRight) {
    if (v == kNodeNotPossible) {
      *pos = NodePosition(expression_, 0);
    } else if (t == kNodeNotPossible) {
      *pos = NodePosition(this, 1);
    } else if (e == kNodeNotPossible) {
      *pos = NodePosition(transformVariable_, 0);
    } else {
      return kNodeNotHere;
    }
    return kNodeDone;
  }
  // Other directions have no neighbouring slot here, so the caller learns whether some slot held
  // the cursor without being able to move it.
  return e == kNodeNotPossible || v == kNodeNotPossible || t == kNodeNotPossible ? kNodeNotPossible : kNodeNotHere;
}

// The parameter anchor hides the member of that name, which is the glyph's place.
int TransformNode::SelectionBetween(NodePosition* anchor, NodePosition* cursor, NodeSelection* out) {
  MathNode* children[3] = {Variable(), TransformVariable(), Expression()};
  return SelectAcross(anchor, cursor, out, children, 3);
}

// --- editing -----------------------------------------------------------------------------------

NodeRef TransformNode::DeleteEmptySlot(const NodePosition* pos, int direction, NodePosition* cursor, int* status) {
  if (pos->Names(this)) {
    *status = kNodeNotPossible;
    return NodeRef(this);
  }
  const NodeRef keep(this);
  // A slot may be replaced by another node, so the result is stored back each time. The status
  // from this call decides whether the next slot is asked at all.
  expression_ = Expression()->DeleteEmptySlot(pos, direction, cursor, status);
  if (*status == kNodeNotHere) variable_ = Variable()->DeleteEmptySlot(pos, direction, cursor, status);
  if (*status == kNodeNotHere) transformVariable_ = TransformVariable()->DeleteEmptySlot(pos, direction, cursor, status);
  return keep;
}

NodeRef TransformNode::DeleteSelection(const NodeSelection* sel, NodePosition* cursor) {
  // A selection of the node itself is left to the base class. Otherwise all three slots are asked,
  // and each keeps whatever node its call returns.
  if (sel->Names(this)) return MathNode::DeleteSelection(sel, cursor);
  const NodeRef keep(this);
  variable_ = Variable()->DeleteSelection(sel, cursor);
  transformVariable_ = TransformVariable()->DeleteSelection(sel, cursor);
  expression_ = Expression()->DeleteSelection(sel, cursor);
  return keep;
}

NodeRef TransformNode::InsertNode(NodePosition* pos, const NodeRef* node) {
  if (pos->Names(this)) return InsertNodeAt(node, pos->index, pos);
  const NodeRef keep(this);
  // This copy shows whether a slot took the node: an insertion that moves pos, say from index 2 to
  // 3, ends the loop, while an unchanged pos lets the next slot try.
  const NodePosition before = *pos;
  // A node that two slots share must not take the insertion twice.
  for (NodeRef* slot : {&variable_, &transformVariable_, &expression_}) {
    *slot = (*slot)->InsertNode(pos, node);
    if (!(*pos == before)) break;
  }
  return keep;
}

NodeRef TransformNode::InsertText(NodePosition* pos, const char* text) {
  if (pos->Names(this)) return InsertTextAt(text, pos->index, pos);
  const NodeRef keep(this);
  // Same test as in InsertNode: the first slot that moves pos is the last one asked.
  const NodePosition before = *pos;
  for (NodeRef* slot : {&variable_, &transformVariable_, &expression_}) {
    *slot = (*slot)->InsertText(pos, text);
    if (!(*pos == before)) break;
  }
  return keep;
}

// --- children and stored form ---------------------------------------------------------------------

void TransformNode::ForEachChild(NodeVisitor* visitor) {
  // The loop does not break, but once the visitor has found its node the remaining children are
  // skipped.
  for (MathNode* child : {Expression(), Variable(), TransformVariable()})
    if (!visitor->found) visitor->Visit(child);
}

void TransformNode::CountNodes(NodeCounts* counts) {
  ++counts->nodeCount;
  Expression()->CountNodes(counts);
  Variable()->CountNodes(counts);
  TransformVariable()->CountNodes(counts);
}

void TransformNode::Save(DataStream* stream) {
  // The stored order is that of the constructor's arguments, not the cursor's order; changing it
  // would swap slots in data already saved.
  Expression()->SaveNode(stream);
  Variable()->SaveNode(stream);
  TransformVariable()->SaveNode(stream);
}
