// Sums, products and integrals: layout, drawing, hit testing, the cursor
// between their slots, editing and linear text.
#include "math2d/nodes/big_operator_node.h"

#include <algorithm>

#include "math2d/nodes/linear_writer.h"
#include "math2d/nodes/text_node.h"
#include "ui/box_layout.h"
#include "ui/ui_font.h"
#include "ui/ui_object.h"
#include "ui/ui_screen.h"

namespace {

int32_t Width(const MathNode* n) { return n->bounds.right - n->bounds.left; }

// A measured node as a layout box.
BaselineBox BoxOf(const MathNode* n) { return BaselineBox(n->bounds, n->Descent()); }
// A plain box of a size with a descent.
BaselineBox SizedBox(int32_t width, int32_t height, int16_t descent) {
  // Width and height are clamped to 16 bits to fit the rectangle's coordinates, so an oversized
  // box is cut down instead of wrapping round.
  return BaselineBox(UiRect::Of(0, 0, UiClamp16(width), UiClamp16(height)), descent);
}
UiPoint TopLeft(const LayoutBox& b) { return UiPoint{b.rect.left, b.rect.top}; }

// A group of boxes that sits on a baseline of its own.
class GroupOnBaseline : public BoxGroup {
 public:
  // The descent is handed in, not worked out from the members, so that a row layout can line up a
  // stacked column at a height chosen for it. The integral needs this for its sign and bounds.
  GroupOnBaseline(const PtrArray& members, int16_t descent) : BoxGroup(members), descent_(descent) {}
  int16_t Descent() const override { return descent_; }

 private:
  int16_t descent_;
};

void Add(PtrArray* list, LayoutBox* box) { list->Add(box); }

}  // namespace

bool IsBigOperatorKind(int kind) {
  return kind == kNodeKindSum || kind == kNodeKindProduct || kind == kNodeKindIntegral || kind == kNodeKindLimit;
}

// --- the shared level ---------------------------------------------------------------

BigOperatorNode::BigOperatorNode(const NodeRef& body, const NodeRef& variable, const NodeRef& lower,
                                 const NodeRef& upper) {
  // The arguments come as body, variable, lower, upper, while the slots are numbered body, lower,
  // upper, variable. OwnSlot replaces an unset reference by an empty text node, so each slot
  // starts out with a node and the methods below can use it without a null test.
  slots_[kBody] = OwnSlot(body);
  slots_[kLower] = OwnSlot(lower);
  slots_[kUpper] = OwnSlot(upper);
  slots_[kVariable] = OwnSlot(variable);
}

bool BigOperatorNode::OwnsChild(const MathNode* node) const {
  // Compares the slot nodes themselves: a node deeper inside a slot does not match, nor do the
  // parentheses drawn around the body.
  for (const NodeRef& s : slots_)
    if (s.Get() == node) return true;
  return false;
}

NodePosition BigOperatorNode::AtCaret(Slot slot, const NodePosition& pos) const {
  return PositionAtCaret(Child(slot), pos);
}

int BigOperatorNode::MoveCursor(NodePosition* pos, int direction, bool enterBoxes) {
  // Step answers for a cursor on the operator itself. After kNodeNotHere the slots are asked in
  // turn: a slot that answers kNodeNotPossible holds the cursor at its edge, and LeaveSlot picks
  // the next stop, while kNodeNotHere passes the question on to the next slot.
  int result = Step(pos, direction, enterBoxes);
  if (result == kNodeNotPossible && enterBoxes) result = EnterFrom(pos, direction);
  if (result != kNodeNotHere) return result;
  // Overwriting pos can drop a reference to a node of this tree, so the operator holds one to
  // itself until the move is done.
  const NodeRef keep(this);
  for (int s = kBody; s <= kVariable; ++s) {
    const int answer = slots_[s]->MoveCursor(pos, direction, enterBoxes);
    if (answer == kNodeDone) return kNodeDone;
    if (answer == kNodeNotPossible) return LeaveSlot(static_cast<Slot>(s), pos, direction);
  }
  return kNodeNotHere;
}

int BigOperatorNode::SelectionBetween(NodePosition* anchor, NodePosition* cursor, NodeSelection* out) {
  MathNode* children[4] = {Body(), Lower(), Upper(), Variable()};
  return SelectAcross(anchor, cursor, out, children, 4);
}

NodeRef BigOperatorNode::DeleteEmptySlot(const NodePosition* pos, int direction, NodePosition* cursor, int* status) {
  *status = kNodeNotHere;
  if (pos->Names(this)) {
    *status = kNodeNotPossible;
    return NodeRef(this);
  }
  const NodeRef keep(this);
  // The loop ends at the first slot that answers anything but kNodeNotHere. A slot may return a
  // different node in its place, which is why the result is stored back.
  for (int s = kBody; s <= kVariable && *status == kNodeNotHere; ++s)
    slots_[s] = slots_[s]->DeleteEmptySlot(pos, direction, cursor, status);
  return keep;
}

NodeRef BigOperatorNode::DeleteSelection(const NodeSelection* sel, NodePosition* cursor) {
  // A selection on the operator itself is left to the base class. Otherwise it is offered to each
  // slot, and what the slot returns takes its place.
  if (sel->Names(this)) return MathNode::DeleteSelection(sel, cursor);
  const NodeRef keep(this);
  for (NodeRef& s : slots_) s = s->DeleteSelection(sel, cursor);
  return keep;
}

NodeRef BigOperatorNode::InsertNode(NodePosition* pos, const NodeRef* node) {
  // Beside the operator, at index 0 or 1, the new node is joined to it in a row, so the caller
  // must go on with the returned node instead of this one.
  if (pos->Names(this)) return InsertNodeAt(node, pos->index, pos);
  const NodeRef keep(this);
  // A null node counts as text here, so it is not redirected to the body.
  const int kind = node ? (*node)->Kind() : kNodeKindText;
  const MathNode* at = pos->node.Get();
  const bool inBound = Lower()->ContainsNode(at) || Upper()->ContainsNode(at);
  const bool inVariable = Variable()->ContainsNode(at);
  // A sum, product or integral is turned away from both bounds and the variable, a limit from the
  // variable alone. The position is moved before the slots are asked, so the body then takes the
  // insertion as if the cursor had stood there.
  if (((kind == kNodeKindSum || kind == kNodeKindProduct || kind == kNodeKindIntegral) && (inBound || inVariable)) ||
      (kind == kNodeKindLimit && inVariable))
    *pos = NodePosition(slots_[kBody], 0);
  // The slot that takes the insertion moves pos, so a changed pos is the sign that the work is
  // done and ends the loop.
  const NodePosition before = *pos;
  for (NodeRef& s : slots_) {
    s = s->InsertNode(pos, node);
    // A node that two slots share must not take the insertion twice.
    if (!(*pos == before)) break;
  }
  return keep;
}

NodeRef BigOperatorNode::InsertText(NodePosition* pos, const char* text) {
  if (pos->Names(this)) return InsertTextAt(text, pos->index, pos);
  const NodeRef keep(this);
  // The same test as in InsertNode: the first slot that moves pos is taken to have received the
  // text.
  const NodePosition before = *pos;
  for (NodeRef& s : slots_) {
    s = s->InsertText(pos, text);
    if (!(*pos == before)) break;
  }
  return keep;
}

void BigOperatorNode::ForEachChild(NodeVisitor* visitor) {
  // Once the visitor has found its node the remaining slots are skipped.
  for (Slot s : {kBody, kVariable, kLower, kUpper})
    if (!visitor->found) visitor->Visit(Child(s));
}

void BigOperatorNode::CountNodes(NodeCounts* counts) {
  ++counts->nodeCount;
  for (const NodeRef& s : slots_) s->CountNodes(counts);
}

void BigOperatorNode::Save(DataStream* stream) {
  // The slots are written in the order of the Slot enumeration, so renumbering it would change the
  // stored data.
  for (const NodeRef& s : slots_) s->SaveNode(stream);
}

// --- sum and product ---------------------------------------------------------------------

SumNode::Layout SumNode::Compute(const UiPoint& inner) {
  // Lays out from the measured sizes alone and moves no node, so measuring and placing can share
  // it. The lower row "variable = lower" is set first, then stacked under the upper bound and the
  // symbol, and the framed body goes one pixel to the right of that column. The positions are read
  // from the boxes after the last move.
  MathNode* frame = BodyFrame();
  const UiPoint sign = CharSize('=', nullptr);
  BaselineBox variable = BoxOf(Variable()), equals = SizedBox(sign.x, sign.y, 1), lower = BoxOf(Lower());
  PtrArray bottom;
  Add(&bottom, &variable);
  Add(&bottom, &equals);
  Add(&bottom, &lower);
  BoxLayoutRowOnBaseline(bottom, inner);
  BoxGroup row(bottom);

  BaselineBox upper = BoxOf(Upper()), symbol = SizedBox(9, 12, 0);
  PtrArray column;
  Add(&column, &upper);
  Add(&column, &symbol);
  Add(&column, &row);
  const LayoutBox stacked = BoxLayoutColumn(column, inner, kBoxAlignCentre, true);

  BaselineBox body = BoxOf(frame);
  body.MoveTopLeftTo(stacked.rect.right + 1, stacked.rect.top);
  // The body's baseline level with the bottom of the symbol.
  const int32_t e = body.Ascent(), f = upper.Height() + 12;
  // With an upper bound 8 high, f is 8 + 12 = 20. A body with ascent 6 moves down by 14; one with
  // ascent 26 stays, and the whole column moves down by 6 instead. Nothing moves up, so the layout
  // stays below inner.y.
  if (e < f) {
    body.MoveBy(UiPoint{0, UiClamp16(f - e)});
  } else if (e > f) {
    const UiPoint down{0, UiClamp16(e - f)};
    upper.MoveBy(down);
    symbol.MoveBy(down);
    row.MoveBy(down);
  }

  Layout l;
  l.frame = TopLeft(body);
  l.lower = TopLeft(lower);
  l.upper = TopLeft(upper);
  l.variable = TopLeft(variable);
  l.symbol = TopLeft(symbol);
  l.sign = TopLeft(equals);
  // The lower row can hang below the body, and the overhang is added to the descent. With the
  // body's bottom at 24, its descent 4 and the lowest edge at 30, the descent is 4 + 6 = 10, which
  // still points to the baseline at 20.
  const int32_t lowest = std::max({body.rect.bottom, lower.rect.bottom, variable.rect.bottom});
  l.width = body.rect.right - inner.x;
  l.height = lowest - inner.y;
  l.descent = body.Descent() + (lowest - body.rect.bottom);
  return l;
}

UiRect SumNode::MeasureContents(UiObject* owner) {
  // The parts must be measured before Compute, which reads their bounds and descents. The body is
  // measured through its frame, since the parentheses take part in the layout.
  BodyFrame()->Measure(owner);
  Lower()->Measure(owner);
  Upper()->Measure(owner);
  Variable()->Measure(owner);
  const Layout l = Compute(InnerOrigin());
  descent_ = UiClamp16(l.descent);
  // The top left corner stays where it was; the layout changes only the size.
  return UiRect::Of(bounds.left, bounds.top, UiClamp16(bounds.left + l.width), UiClamp16(bounds.top + l.height));
}

void SumNode::PlaceContents(const UiPoint& inner) {
  // Computes the layout again from the sizes of the last measure, so a changed slot has to be
  // measured first. The symbol and sign positions are kept for Draw, which does no layout of its
  // own.
  const Layout l = Compute(inner);
  Lower()->MoveTo(l.lower);
  Upper()->MoveTo(l.upper);
  BodyFrame()->MoveTo(l.frame);
  Variable()->MoveTo(l.variable);
  symbolPos = l.symbol;
  signPos = l.sign;
}

void SumNode::Draw(UiObject* target, int16_t fromItem) {
  // The operator is a single item, so drawing from a later item draws nothing.
  if (fromItem != 0) return;
  DrawSymbol(target);
  BodyFrame()->Draw(target, 0);
  Lower()->Draw(target, 0);
  Upper()->Draw(target, 0);
  Variable()->Draw(target, 0);
  if (target)
    UiDrawWholeGlyphsAt(target, UiPoint{SaturateAdd(signPos.x, 1), signPos.y}, "=", UiTextColours{},
                        UiGetFont(TextNode::kMathFontId), -1);
}

void SumNode::DrawSymbol(UiObject* target) {
  // The strokes run from the tick at the upper right along the top, in to the point (5, 6), back
  // out and along the bottom. They fit the box of 9 by 12 that Compute reserves, so the two sizes
  // have to change together.
  const int32_t x = symbolPos.x, y = symbolPos.y;
  DrawNodeLine(target, x + 9, y + 2, x + 9, y + 1);
  DrawNodeLine(target, x + 9, y + 1, x, y + 1);
  DrawNodeLine(target, x, y + 1, x + 5, y + 6);
  DrawNodeLine(target, x + 5, y + 6, x, y + 11);
  DrawNodeLine(target, x, y + 11, x + 9, y + 11);
  DrawNodeLine(target, x + 9, y + 11, x + 9, y + 10);
}

void ProductNode::DrawSymbol(UiObject* target) {
  const int32_t x = symbolPos.x, y = symbolPos.y;
  // A top bar, two legs at 1 and 8, and a short foot under each leg, within the same box as the
  // sum's symbol because the layout is inherited.
  DrawNodeLine(target, x, y + 1, x + 9, y + 1);
  DrawNodeLine(target, x + 1, y + 1, x + 1, y + 11);
  DrawNodeLine(target, x + 8, y + 1, x + 8, y + 11);
  DrawNodeLine(target, x, y + 11, x + 2, y + 11);
  DrawNodeLine(target, x + 7, y + 11, x + 9, y + 11);
}

void SumNode::WriteLinear(LinearWriter* writer, const NodeSelection* mark) {
  // When the marked range lies on the operator itself, WriteMarked takes over; a mark inside a
  // slot is passed down with the slots.
  if (mark && mark->Names(this)) {
    WriteMarked(writer, mark->start, mark->end);
    return;
  }
  MbString head = SymbolName();
  head.Append(MbString("("));
  writer->Write(NodePosition(this, 0), head.Text());
  // The linear order differs from the slot order. Body k, variable k, lower bound 1 and upper
  // bound 5 give the symbol followed by "(k,k,1,5)".
  const Slot order[4] = {kBody, kVariable, kLower, kUpper};
  for (int i = 0; i < 4; ++i) {
    const NodeRef& s = slots_[order[i]];
    s->WriteLinear(writer, mark);
    // Each separator is written with the end of the slot before it as its position, which ties
    // that place in the text to a cursor position in the tree.
    writer->Write(NodePosition(s, s->itemCount), i < 3 ? "," : ")");
  }
}

MathNode* SumNode::Clone() const {
  // Each slot is cloned, so the copy shares no slot with the original. Positions and descent are
  // not carried over: the copy has to be measured and placed before it is drawn.
  return new SumNode(NodeRef(Body()->Clone()), NodeRef(Variable()->Clone()), NodeRef(Lower()->Clone()),
                     NodeRef(Upper()->Clone()));
}

MathNode* ProductNode::Clone() const {
  // The override is needed because the inherited Clone would turn a product into a sum.
  return new ProductNode(NodeRef(Body()->Clone()), NodeRef(Variable()->Clone()), NodeRef(Lower()->Clone()),
                         NodeRef(Upper()->Clone()));
}

// Halfway across the "=": a variable ending at 14 and a lower bound starting at 22 split at 18.
int32_t SumNode::VariableSplit() const { return (Variable()->bounds.right + Lower()->bounds.left) / 2; }

NodePosition SumNode::PositionInContents(const UiPoint& p) {
  // Bottom minus descent is the baseline, level with the foot of the symbol, so y0 lies about
  // halfway up the 12 pixels of the symbol. With bottom 40 and descent 10 it is 24: points above
  // go to the upper bound, the rest to the lower row.
  const int32_t y0 = bounds.bottom - descent_ - 6;
  // The body is tested first, by the left edge of its frame, so a point on the opening parenthesis
  // counts as the body at whatever height.
  if (p.x > BodyFrame()->bounds.left) return Body()->PositionAtPoint(p);
  if (p.y < y0) return Upper()->PositionAtPoint(p);
  if (p.x < VariableSplit()) return Variable()->PositionAtPoint(p);
  return Lower()->PositionAtPoint(p);
}

int SumNode::EnterFrom(NodePosition* pos, int direction) {
  if (direction == kMoveRight && pos->index == 0) {
    *pos = NodePosition(slots_[kVariable], 0);
    return kNodeDone;
  }
  if (direction == kMoveLeft && pos->index == 1) {
    *pos = NodePosition(slots_[kBody], Body()->itemCount);
    return kNodeDone;
  }
  return kNodeNotPossible;
}

int SumNode::LeaveSlot(Slot slot, NodePosition* pos, int direction) {
  // Moving right runs variable, lower bound, body, then behind the operator, and moving left runs
  // the same way back. The upper bound is not on that path: it is reached by moving up from the
  // lower row, and leaves to the body on the right or to the front of the operator on the left.
  switch (direction) {
    case kMoveRight:
      if (slot == kVariable) {
        *pos = NodePosition(slots_[kLower], 0);
      } else if (slot == kBody) {
        *pos = NodePosition(this, 1);
      } else {
        *pos = AtCaret(kBody, *pos);
      }
      return kNodeDone;
    case kMoveLeft:
      if (slot == kBody) {
        *pos = NodePosition(slots_[kLower], Lower()->itemCount);
      } else if (slot == kLower) {
        *pos = NodePosition(slots_[kVariable], Variable()->itemCount);
      } else {
        *pos = NodePosition(this, 0);
      }
      return kNodeDone;
    case kMoveUp:
      if (slot != kLower && slot != kVariable) return kNodeNotPossible;
      *pos = AtCaret(kUpper, *pos);
      return kNodeDone;
    case kMoveDown:
      // Just the upper bound has slots below it; the caret's x against VariableSplit decides
      // between the variable and the lower bound.
      if (slot != kUpper) return kNodeNotPossible;
      *pos = AtCaret(pos->CursorPoint().x < VariableSplit() ? kVariable : kLower, *pos);
      return kNodeDone;
    default:
      return kNodeNotPossible;
  }
}

// --- integral ----------------------------------------------------------------------------

IntegralNode::Layout IntegralNode::Compute(const UiPoint& inner) {
  const UiPoint d = CharSize(-1, nullptr);
  BaselineBox upper = BoxOf(Upper()), symbol = SizedBox(9, 20, 0), lower = BoxOf(Lower());
  PtrArray column;
  Add(&column, &upper);
  Add(&column, &symbol);
  Add(&column, &lower);
  BoxLayoutColumn(column, inner, kBoxAlignCentre, true);
  // Centres the "d" on the sign. With d.y 8 and a lower bound 8 high the descent is 6 + 8 = 14:
  // the baseline lies 6 pixels above the foot of the 20-pixel sign, and the 8 pixels of the "d"
  // leave 6 above it.
  GroupOnBaseline stacked(column, UiClamp16((20 - d.y) / 2 + lower.Height()));

  BaselineBox body = BoxOf(Body()), dBox = SizedBox(d.x, d.y + 1, 1), variable = BoxOf(Variable());
  PtrArray row;
  Add(&row, &stacked);
  Add(&row, &body);
  Add(&row, &dBox);
  Add(&row, &variable);
  const BaselineBox whole = BoxLayoutRowOnBaseline(row, inner);

  Layout l;
  l.body = TopLeft(body);
  l.lower = TopLeft(lower);
  l.upper = TopLeft(upper);
  l.variable = TopLeft(variable);
  l.symbol = TopLeft(symbol);
  l.d = TopLeft(dBox);
  l.width = whole.Width();
  l.height = whole.Height();
  l.descent = whole.Descent();
  return l;
}

UiRect IntegralNode::MeasureContents(UiObject* owner) {
  // All sizes must be known before Compute runs. The body has no frame here, so measuring the four
  // slots is enough.
  for (const NodeRef& s : slots_) s->Measure(owner);
  const Layout l = Compute(InnerOrigin());
  descent_ = UiClamp16(l.descent);
  return UiRect::Of(bounds.left, bounds.top, UiClamp16(bounds.left + l.width), UiClamp16(bounds.top + l.height));
}

void IntegralNode::PlaceContents(const UiPoint& inner) {
  const Layout l = Compute(inner);
  Lower()->MoveTo(l.lower);
  Upper()->MoveTo(l.upper);
  Body()->MoveTo(l.body);
  Variable()->MoveTo(l.variable);
  symbolPos = l.symbol;
  dPos = l.d;
}

void IntegralNode::Draw(UiObject* target, int16_t fromItem) {
  if (fromItem != 0) return;
  DrawSymbol(target);
  Body()->Draw(target, 0);
  Lower()->Draw(target, 0);
  Upper()->Draw(target, 0);
  Variable()->Draw(target, 0);
  if (target)
    UiDrawWholeGlyphsAt(target, UiPoint{SaturateAdd(dPos.x, 1), SaturateAdd(dPos.y, 1)}, "d", UiTextColours{},
                        UiGetFont(TextNode::kMathFontId), -1);
}

void IntegralNode::DrawSymbol(UiObject* target) {
  const int32_t x = symbolPos.x, y = symbolPos.y;
  // A stem at x + 4 with a hook to the right at the top and one to the left at the foot, fitted to
  // the 9 by 20 box from Compute.
  DrawNodeLine(target, x + 4, y + 3, x + 4, y + 17);
  DrawNodeLine(target, x + 4, y + 3, x + 6, y + 1);
  DrawNodeLine(target, x + 6, y + 1, x + 8, y + 3);
  DrawNodeLine(target, x + 4, y + 17, x + 2, y + 19);
  DrawNodeLine(target, x + 2, y + 19, x, y + 17);
}

void IntegralNode::WriteLinear(LinearWriter* writer, const NodeSelection* mark) {
  if (mark && mark->Names(this)) {
    WriteMarked(writer, mark->start, mark->end);
    return;
  }
  MbString head = SymbolName();
  head.Append(MbString("("));
  writer->Write(NodePosition(this, 0), head.Text());
  Body()->WriteLinear(writer, mark);
  // Points to the slot written last, because the next comma or the closing parenthesis takes that
  // slot's end as its position.
  const NodeRef* last = &slots_[kBody];
  const bool hasBounds = Lower()->itemCount > 0 || Upper()->itemCount > 0;
  // A bound forces the variable's place to be written even when it is empty, so the bounds stay
  // third and fourth. Body x alone gives "(x)", with variable x "(x,x)", and bounds 0 and 1
  // without a variable "(x,,0,1)".
  if (hasBounds || Variable()->itemCount > 0) {
    writer->Write(NodePosition(*last, (*last)->itemCount), ",");
    Variable()->WriteLinear(writer, mark);
    last = &slots_[kVariable];
  }
  if (hasBounds) {
    writer->Write(NodePosition(*last, (*last)->itemCount), ",");
    Lower()->WriteLinear(writer, mark);
    writer->Write(NodePosition(slots_[kLower], Lower()->itemCount), ",");
    Upper()->WriteLinear(writer, mark);
    last = &slots_[kUpper];
  }
  writer->Write(NodePosition(*last, (*last)->itemCount), ")");
}

MathNode* IntegralNode::Clone() const {
  return new IntegralNode(NodeRef(Body()->Clone()), NodeRef(Variable()->Clone()), NodeRef(Lower()->Clone()),
                          NodeRef(Upper()->Clone()));
}

NodePosition IntegralNode::PositionInContents(const UiPoint& p) {
  const int32_t y0 = bounds.bottom - descent_ - 6;
  // The tests run from right to left, so each needs just the left edge of its slot. A point on the
  // "d" is left of the variable and therefore falls to the body.
  if (p.x > Variable()->bounds.left) return Variable()->PositionAtPoint(p);
  if (p.x > Body()->bounds.left) return Body()->PositionAtPoint(p);
  if (p.y < y0) return Upper()->PositionAtPoint(p);
  return Lower()->PositionAtPoint(p);
}

// The bounds are centred over each other, so the wider one reaches further out on both sides.
// Widths of 12 below and 6 above choose the lower bound.
BigOperatorNode::Slot IntegralNode::WiderBound() const { return Width(Lower()) > Width(Upper()) ? kLower : kUpper; }

int IntegralNode::EnterFrom(NodePosition* pos, int direction) {
  if (direction == kMoveRight && pos->index == 0) {
    *pos = NodePosition(slots_[WiderBound()], 0);
    return kNodeDone;
  }
  if (direction == kMoveLeft && pos->index == 1) {
    *pos = NodePosition(slots_[kVariable], Variable()->itemCount);
    return kNodeDone;
  }
  return kNodeNotPossible;
}

int IntegralNode::LeaveSlot(Slot slot, NodePosition* pos, int direction) {
  // Left and right run between the bounds, the body and the variable, with the body leaving to the
  // wider bound on the left. Up and down reach either bound from the body and switch between the
  // two, which is how the narrower bound is reached. The variable has no move up or down.
  switch (direction) {
    case kMoveUp:
      if (slot != kLower && slot != kBody) return kNodeNotPossible;
      *pos = AtCaret(kUpper, *pos);
      return kNodeDone;
    case kMoveDown:
      if (slot != kUpper && slot != kBody) return kNodeNotPossible;
      *pos = AtCaret(kLower, *pos);
      return kNodeDone;
    case kMoveLeft:
      if (slot == kVariable) {
        *pos = AtCaret(kBody, *pos);
      } else if (slot == kBody) {
        *pos = AtCaret(WiderBound(), *pos);
      } else {
        *pos = NodePosition(this, 0);
      }
      return kNodeDone;
    case kMoveRight:
      if (slot == kVariable) {
        *pos = NodePosition(this, 1);
      } else if (slot == kBody) {
        *pos = AtCaret(kVariable, *pos);
      } else {
        *pos = AtCaret(kBody, *pos);
      }
      return kNodeDone;
    default:
      return kNodeNotPossible;
  }
}
