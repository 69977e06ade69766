// The one-argument named functions: the glyph beside the argument's box.
#include "math2d/nodes/named_function_node.h"

#include <algorithm>

#include "math2d/nodes/layout_boxes.h"
#include "math2d/nodes/linear_writer.h"

using nodelayout::BoxOf;
using nodelayout::DrawHandedText;
using nodelayout::Fill;
using nodelayout::SizedBox;
using nodelayout::TopLeft;

// Works only from the glyph's size and the argument box's current size, and stores nothing, so
// measuring and placing get the same layout for the same origin.
NamedFunctionNode::Layout NamedFunctionNode::Compute(const UiPoint& origin) {
  const UiPoint glyph = CharSize(GlyphCode(), MathSymbolFont());
  BaselineBox symbol = SizedBox(glyph.x + 1, glyph.y, 1);
  BaselineBox argument = BoxOf(ArgumentBox());
  PtrArray row;
  Fill(&row, {&symbol, &argument});
  BaselineBox whole = BoxLayoutRowOnBaseline(row, origin);
  // A box reaching below the row makes the row that much deeper.
  const int32_t below = argument.rect.bottom - whole.rect.bottom;
  // With the row's bottom at 20 and the argument's at 23, bottom and descent both grow by 3, which
  // leaves the baseline where it was.
  if (below > 0) {
    whole.rect.bottom = UiClamp16(whole.rect.bottom + below);
    whole.descent = UiClamp16(whole.descent + below);
  }
  Layout l;
  l.glyph = TopLeft(symbol);
  l.argumentBox = TopLeft(argument);
  l.rect = whole.rect;
  l.descent = whole.descent;
  return l;
}

UiRect NamedFunctionNode::MeasureContents(UiObject* owner) {
  // Must come first, since Compute reads the argument box's measured size.
  ArgumentBox()->Measure(owner);
  const Layout l = Compute(UiPoint{bounds.left, bounds.top});
  descent_ = UiClamp16(l.descent);
  return l.rect;
}

void NamedFunctionNode::Measure(UiObject* owner) { bounds = MeasureContents(owner); }

// The point passed in is ignored: bounds must already hold the new corner. Sets the anchor that
// Draw uses for the glyph.
void NamedFunctionNode::PlaceContents(const UiPoint&) {
  const Layout l = Compute(UiPoint{bounds.left, bounds.top});
  ArgumentBox()->MoveTo(l.argumentBox);
  anchor = l.glyph;
}

void NamedFunctionNode::Draw(UiObject* target, int16_t fromItem) {
  if (fromItem != 0) return;
  const MbString glyph = MbString::FromChar(GlyphCode());
  DrawHandedText(target, anchor, glyph.Text(), MathSymbolFont());
  ArgumentBox()->Draw(target, 0);
}

void NamedFunctionNode::WriteLinear(LinearWriter* writer, const NodeSelection* mark) {
  // A mark on another node is passed down to the child instead.
  if (mark && mark->Names(this)) {
    WriteMarked(writer, mark->start, mark->end);
    return;
  }
  const NodePosition at(this, 0);
  writer->Write(at, " ");
  writer->Write(at, Name());
  writer->Write(at, "(");
  child_->WriteLinear(writer, mark);
  // The closing bracket maps to the end of the child, the text before the argument to index 0 of
  // this node.
  writer->Write(NodePosition(child_, child_->itemCount), ")");
}
