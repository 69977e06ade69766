// The first derivative, the logarithm with a base and the delta with an
// order: their box layouts, drawing, hit testing and linear text.
#include "math2d/nodes/derivative_node.h"

#include <algorithm>

#include "math2d/nodes/layout_boxes.h"
#include "math2d/nodes/linear_writer.h"
#include "ui/ui_font.h"
#include "ui/ui_object.h"

using nodelayout::BoxOf;
using nodelayout::DrawHandedText;
using nodelayout::Fill;
using nodelayout::GroupOnBaseline;
using nodelayout::Height;
using nodelayout::SizedBox;
using nodelayout::TopLeft;
using nodelayout::Width;

namespace {

// Arranges two slots, first_ and the smaller second_, around a sign that is drawn rather than
// stored as a node. MeasureContents measures the slots, then Compute lines up plain boxes of their
// sizes without moving any node; PlaceContents runs Compute again from the final corner and moves
// the slots there. The logarithm and the delta keep the sign's place in anchor for Draw, while the
// derivative works its signs out again when drawing. Measuring must therefore come before placing,
// and placing before drawing.
constexpr char kDeltaGlyph[] = "\x27";

// Only the size comes from the layout; the corner is that of the bounds, as BoxNode expects. With
// left at 10, a width of 30 gives a right edge of 40.
UiRect ContentRect(const MathNode* node, int32_t width, int32_t height) {
  return UiRect::Of(node->bounds.left, node->bounds.top, UiClamp16(node->bounds.left + width),
                    UiClamp16(node->bounds.top + height));
}

}  // namespace

// The borders lie halfway across the gaps. With the box's left at 0, second_ from 20 to 30 and
// firstBox at 34, x below 10 is before the box, 10 to 31 goes to second_ and 32 onwards to first_.
NodePosition SmallSecondNode::PositionBesideSecond(const UiPoint& p, const MathNode* firstBox) {
  if (p.x < (bounds.left + second_->bounds.left) / 2) return NodePosition(this, 0);
  if (p.x < (firstBox->bounds.left + second_->bounds.right) / 2) return second_->PositionAtPoint(p);
  return first_->PositionAtPoint(p);
}

// --- the first derivative ---------------------------------------------------------------

DerivativeNode::Layout DerivativeNode::Compute(const UiPoint& origin) {
  const UiPoint d = CharSize(-1, nullptr);
  BaselineBox numeratorD = SizedBox(d.x, d.y + 1, 1), denominatorD = SizedBox(d.x, d.y + 1, 1);
  BaselineBox variable = BoxOf(Variable()), expression = BoxOf(ExpressionBox());
  PtrArray bottom;
  Fill(&bottom, {&denominatorD, &variable});
  const BaselineBox r = BoxLayoutRowOnBaseline(bottom, origin);
  // The lower letter and the variable are grouped so that the column below moves them as one
  // piece.
  GroupOnBaseline lower(bottom, r.Descent());
  BaselineBox bar = SizedBox(r.Width() + 2, 1, 0);
  PtrArray column;
  Fill(&column, {&numeratorD, &bar, &lower});
  BoxLayoutColumn(column, origin, kBoxAlignCentre, true);
  // Puts the baseline half a letter's width below the top of the lower row, so the bar runs a
  // little above it, level with the middle of the text. With a row height of 14 and a letter width
  // of 6 the descent is 11.
  GroupOnBaseline stacked(column, std::min<int32_t>(r.Height() - d.x / 2, 32767));
  PtrArray row;
  Fill(&row, {&stacked, &expression});
  const BaselineBox whole = BoxLayoutRowOnBaseline(row, origin);

  Layout l;
  // The corners are read only after the last layout, since each layout moves what the earlier ones
  // placed.
  l.numeratorD = TopLeft(numeratorD);
  l.denominatorD = TopLeft(denominatorD);
  l.variable = TopLeft(variable);
  l.expressionBox = TopLeft(expression);
  l.width = whole.Width();
  l.height = whole.Height();
  l.descent = whole.Descent();
  return l;
}

UiRect DerivativeNode::MeasureContents(UiObject* owner) {
  // Both slots are measured first because Compute reads their bounds.
  ExpressionBox()->Measure(owner);
  Variable()->Measure(owner);
  const Layout l = Compute(InnerOrigin());
  descent_ = UiClamp16(l.descent);
  return ContentRect(this, l.width, l.height);
}

void DerivativeNode::PlaceContents(const UiPoint& inner) {
  const Layout l = Compute(inner);
  ExpressionBox()->MoveTo(l.expressionBox);
  Variable()->MoveTo(l.variable);
}

void DerivativeNode::Draw(UiObject* target, int16_t fromItem) {
  // The box is a single item, so drawing from any later item leaves nothing to draw.
  if (fromItem != 0) return;
  ExpressionBox()->Draw(target, 0);
  Variable()->Draw(target, 0);
  const Layout l = Compute(InnerOrigin());
  const UiPoint d = CharSize(-1, nullptr);
  // The letter's box is one pixel taller than the letter; drawing one pixel down leaves that spare
  // pixel on top.
  DrawHandedText(target, UiPoint{l.numeratorD.x, SaturateAdd(l.numeratorD.y, 1)}, "d", nullptr);
  DrawHandedText(target, UiPoint{l.denominatorD.x, SaturateAdd(l.denominatorD.y, 1)}, "d", nullptr);
  // The row just under the upper letter's box: with its top at 10 and a letter height of 9, y is
  // 20.
  const int32_t y = l.numeratorD.y + d.y + 1;
  DrawNodeLine(target, bounds.left + 1, y, bounds.left + 1 + d.x + Width(Variable()), y);
}

NodePosition DerivativeNode::PositionInContents(const UiPoint& p) {
  if (p.x < ExpressionBox()->bounds.left) return second_->PositionAtPoint(p);
  return first_->PositionAtPoint(p);
}

// A mark naming this box writes only the marked part; other marks are passed on to the slots. Each
// piece of text carries a position, tying the output back to the formula. An expression y with
// variable x gives " diff(y,x)"; without a variable the comma goes too, and two empty slots give "
// diff()".
void DerivativeNode::WriteLinear(LinearWriter* writer, const NodeSelection* mark) {
  if (mark && mark->Names(this)) {
    WriteMarked(writer, mark->start, mark->end);
    return;
  }
  writer->Write(NodePosition(this, 0), " diff(");
  if (first_->itemCount > 0 || second_->itemCount > 0) {
    first_->WriteLinear(writer, mark);
    if (second_->itemCount > 0) {
      writer->Write(NodePosition(first_, first_->itemCount), ",");
      second_->WriteLinear(writer, mark);
    }
  }
  writer->Write(NodePosition(second_, second_->itemCount), ")");
}

// Only the slots are carried over, not bounds or descent, so the copy has to be measured and
// placed before it is drawn.
MathNode* DerivativeNode::Clone() const {
  const NodeRef variable(second_->Clone());
  const NodeRef expression(first_->Clone());
  return new DerivativeNode(expression, variable);
}

// --- the logarithm with a base ---------------------------------------------------------------

LogBaseNode::Layout LogBaseNode::Compute(const UiPoint& origin) {
  const UiPoint word = MeasureText("log", -1, nullptr);
  // The extra pixel of width is the one by which Draw shifts the word to the right.
  BaselineBox letters = SizedBox(word.x + 1, word.y, 1);
  // The base hangs below the baseline, its top 4 pixels above it.
  BaselineBox base(Base()->bounds, UiClamp16(Height(Base()) - 4));
  BaselineBox argument = BoxOf(ArgumentBox());
  // Widens the argument's box by one pixel on the left. The node is later placed at that left
  // edge, so the spare pixel ends up on its right.
  argument.rect.left = UiClamp16(argument.rect.left - 1);
  PtrArray row;
  Fill(&row, {&letters, &base, &argument});
  const BaselineBox whole = BoxLayoutRowOnBaseline(row, origin);

  Layout l;
  l.word = TopLeft(letters);
  l.argumentBox = TopLeft(argument);
  // Only x comes from the row; the top is set 4 pixels below the top of the word, so a word at 20
  // puts the base at 24.
  l.base = UiPoint{base.rect.left, SaturateAdd(l.word.y, 4)};
  l.width = whole.Width();
  l.height = whole.Height();
  // Measured from the bottom of the word: a word at 20 that is 12 high, in a whole ending at 40,
  // gives 8.
  l.descent = std::clamp<int32_t>(whole.rect.bottom - (l.word.y + word.y), -32768, 32767);
  return l;
}

UiRect LogBaseNode::MeasureContents(UiObject* owner) {
  ArgumentBox()->Measure(owner);
  Base()->Measure(owner);
  const Layout l = Compute(InnerOrigin());
  descent_ = UiClamp16(l.descent);
  return ContentRect(this, l.width, l.height);
}

void LogBaseNode::PlaceContents(const UiPoint& inner) {
  const Layout l = Compute(inner);
  ArgumentBox()->MoveTo(l.argumentBox);
  Base()->MoveTo(l.base);
  // Draw reads the word's place from here, so a box that has moved must pass through this method
  // before it is drawn.
  anchor = l.word;
}

void LogBaseNode::Draw(UiObject* target, int16_t fromItem) {
  if (fromItem != 0) return;
  ArgumentBox()->Draw(target, 0);
  Base()->Draw(target, 0);
  DrawHandedText(target, UiPoint{SaturateAdd(anchor.x, 1), anchor.y}, "log", nullptr);
}

// The base is written first although it is second_: base 2 and argument x give " log(2,x)". The
// comma is written even when the base is empty, unlike in the other two kinds.
void LogBaseNode::WriteLinear(LinearWriter* writer, const NodeSelection* mark) {
  if (mark && mark->Names(this)) {
    WriteMarked(writer, mark->start, mark->end);
    return;
  }
  writer->Write(NodePosition(this, 0), " log(");
  second_->WriteLinear(writer, mark);
  writer->Write(NodePosition(second_, second_->itemCount), ",");
  first_->WriteLinear(writer, mark);
  writer->Write(NodePosition(first_, first_->itemCount), ")");
}

MathNode* LogBaseNode::Clone() const {
  const NodeRef base(second_->Clone());
  const NodeRef argument(first_->Clone());
  return new LogBaseNode(argument, base);
}

// --- the delta with an order -----------------------------------------------------------------

DeltaDerivativeNode::Layout DeltaDerivativeNode::Compute(const UiPoint& origin) {
  // Measured in the same font that Draw uses, or the slots would not line up with the sign.
  const UiPoint glyph = CharSize(kDeltaGlyph[0], MathSymbolFont());
  BaselineBox symbol = SizedBox(glyph.x + 1, glyph.y, 1);
  // The order's box stands with its bottom 5 pixels above the baseline.
  BaselineBox order(OrderBox()->bounds, -5);
  BaselineBox argument = BoxOf(ArgumentBox());
  PtrArray row;
  Fill(&row, {&symbol, &order, &argument});
  const BaselineBox whole = BoxLayoutRowOnBaseline(row, origin);

  Layout l;
  l.glyph = TopLeft(symbol);
  l.orderBox = TopLeft(order);
  l.argumentBox = TopLeft(argument);
  l.width = whole.Width();
  l.height = whole.Height();
  // Counted from the bottom of the sign, so the raised order adds to the height but not to the
  // descent.
  l.descent = std::clamp<int32_t>(whole.rect.bottom - (l.glyph.y + glyph.y), -32768, 32767);
  return l;
}

UiRect DeltaDerivativeNode::MeasureContents(UiObject* owner) {
  ArgumentBox()->Measure(owner);
  OrderBox()->Measure(owner);
  const Layout l = Compute(InnerOrigin());
  descent_ = UiClamp16(l.descent);
  return ContentRect(this, l.width, l.height);
}

void DeltaDerivativeNode::PlaceContents(const UiPoint& inner) {
  const Layout l = Compute(inner);
  ArgumentBox()->MoveTo(l.argumentBox);
  OrderBox()->MoveTo(l.orderBox);
  anchor = l.glyph;
}

void DeltaDerivativeNode::Draw(UiObject* target, int16_t fromItem) {
  if (fromItem != 0) return;
  ArgumentBox()->Draw(target, 0);
  OrderBox()->Draw(target, 0);
  DrawHandedText(target, UiPoint{SaturateAdd(anchor.x, 1), anchor.y}, kDeltaGlyph, MathSymbolFont());
}

// The argument comes first and the order only when it has items: " delta(y,2)", or " delta(y)"
// without one.
void DeltaDerivativeNode::WriteLinear(LinearWriter* writer, const NodeSelection* mark) {
  if (mark && mark->Names(this)) {
    WriteMarked(writer, mark->start, mark->end);
    return;
  }
  writer->Write(NodePosition(this, 0), " delta(");
  first_->WriteLinear(writer, mark);
  if (second_->itemCount > 0) {
    writer->Write(NodePosition(first_, first_->itemCount), ",");
    second_->WriteLinear(writer, mark);
  }
  writer->Write(NodePosition(second_, second_->itemCount), ")");
}

MathNode* DeltaDerivativeNode::Clone() const {
  const NodeRef order(second_->Clone());
  const NodeRef argument(first_->Clone());
  return new DeltaDerivativeNode(argument, order);
}
