// The box level of the template kinds.
#include "math2d/nodes/box_node.h"

#include "math2d/nodes/layout_boxes.h"
#include "math2d/nodes/linear_writer.h"
#include "math2d/nodes/row_node.h"
#include "math2d/nodes/text_node.h"
#include "ui/ui_font.h"
#include "ui/ui_object.h"
#include "ui/ui_screen.h"

NodeRef NewEmptySlot() { return NodeRef(new TextNode(MbString())); }

NodeRef OwnSlot(const NodeRef& child) { return child.IsSet() ? child : NewEmptySlot(); }

bool IsTemplateBox(const MathNode* node) {
  // Matrices and grid blocks are left out even when they hold a single item and have a template
  // kind.
  const int kind = node->Kind();
  return node->itemCount == 1 && TemplateKindOf(kind) != nullptr && kind != kNodeKindMatrix &&
         kind != kNodeKindGridBlock;
}

void CoverLiftedBoxes(NodePosition* anchor, NodePosition* cursor, int32_t anchorBox, int32_t cursorBox) {
  // A negative box index means that this end was not lifted out of a box. With neither end lifted
  // the positions stay as they are.
  if (anchorBox < 0 && cursorBox < 0) return;
  // Where each end stands: a lifted end at its box's start.
  const int32_t a = anchorBox >= 0 ? anchorBox : anchor->index;
  const int32_t c = cursorBox >= 0 ? cursorBox : cursor->index;
  // The strict comparison matters when a plain cursor stands right before the anchor's box. With
  // both at 2 the selection counts as backwards and the anchor goes to 3, so box 2 is covered;
  // with "<=" both ends would stay at 2 and select nothing.
  const bool forwards = anchorBox >= 0 && cursorBox < 0 ? a < c : a <= c;
  if (anchorBox >= 0) anchor->index = UiClamp16(forwards ? anchorBox : anchorBox + 1);
  if (cursorBox >= 0) cursor->index = UiClamp16(forwards ? cursorBox + 1 : cursorBox);
}

NodePosition PositionAtCaret(MathNode* target, const NodePosition& from) {
  // Goes by the caret's place on screen, so both nodes need current positions from a measure and
  // place pass.
  const UiPoint caret = from.node->CursorPoint(from.index);
  return target->PositionAtPoint(caret);
}

void DrawNodeLine(UiObject* target, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // A null target is accepted and draws nothing, which lets the symbol drawing skip its own test.
  if (target) target->LineAt(x0, y0, x1, y1, Brush{}, 1, kUiReplace);
}

void DrawNodePoint(UiObject* target, int32_t x, int32_t y) {
  if (target) target->FillRectAt(UiRect::Of(x, y, x, y), Brush{}, 1, kUiReplace);
}

void nodelayout::DrawHandedText(UiObject* target, UiPoint p, const char* text, const UiFont* font) {
  if (!target) return;
  if (!font) font = UiGetFont(TextNode::kMathFontId);
  UiDrawWholeGlyphsAt(target, UiPoint{SaturateAdd(p.x, 1), p.y}, text, UiTextColours{}, font, -1);
}

// --- layout -----------------------------------------------------------------

void BoxNode::MoveTo(const UiPoint& topLeft) {
  // The base class moves the bounds first, because InnerOrigin reads them to place the contents.
  MathNode::MoveTo(topLeft);
  PlaceContents(InnerOrigin());
}

void BoxNode::Measure(UiObject* owner) {
  bounds = MeasureContents(owner);
  // Adds one pixel for each side margin. Contents 30 wide in a box at 10 give the right edge 40,
  // then 42; InnerBox takes one pixel off each side again and leaves 11 to 41.
  bounds.AddRightClamped(2);
}

UiRect BoxNode::InnerBox() const {
  UiRect inner = bounds;
  inner.AddLeftClamped(1);
  inner.AddRightClamped(-1);
  return inner;
}

UiPoint BoxNode::InnerOrigin() const { return UiPoint{SaturateAdd(bounds.left, 1), bounds.top}; }

// --- linear text --------------------------------------------------------------

void BoxNode::WriteLinearRange(LinearWriter* writer, int16_t from, int16_t to) {
  if (from == 0 && to == 1) {
    WriteLinear(writer, nullptr);
  } else {
    // A partial or empty range adds no text but still reports the box's front position to the
    // writer.
    writer->Write(NodePosition(this, 0), "");
  }
}

// --- caret and points -----------------------------------------------------------

UiPoint BoxNode::CursorPoint(int16_t index) {
  return UiPoint{index != 0 ? bounds.right : bounds.left, static_cast<int16_t>((bounds.top + bounds.bottom) / 2)};
}

UiLine BoxNode::CursorBox(int16_t index) {
  const int16_t x = index != 0 ? bounds.right : bounds.left;
  return UiLine{UiPoint{x, bounds.top}, UiPoint{x, bounds.bottom}};
}

UiRect BoxNode::RangeBox(int16_t, int16_t) { return bounds; }

// The three index methods differ in where 0 turns into 1: here past the middle, in IndexUnderPoint
// at the right edge, in IndexAfterPoint just past the left edge. For bounds from 10 to 20, x = 12
// gives 0, 0 and 1.
int16_t BoxNode::IndexAtPoint(const UiPoint& p) { return p.x > (bounds.left + bounds.right) / 2 ? 1 : 0; }

int16_t BoxNode::IndexUnderPoint(const UiPoint& p) { return p.x >= bounds.right ? 1 : 0; }

int16_t BoxNode::IndexAfterPoint(const UiPoint& p) { return p.x > bounds.left ? 1 : 0; }

NodePosition BoxNode::PositionAtPoint(const UiPoint& p) {
  const UiRect inner = InnerBox();
  // Only the margins outside the inner box give a position beside the box; everything else is
  // decided by the template's own slots.
  if (p.x < inner.left) return NodePosition(this, 0);
  if (p.x > inner.right) return NodePosition(this, 1);
  return PositionInContents(p);
}

// --- cursor and selection -----------------------------------------------------------

int BoxNode::Step(NodePosition* pos, int direction, bool enterBoxes) {
  if (!pos->Names(this)) return kNodeNotHere;
  if (direction == kMoveLeft) {
    if (pos->index == 1) {
      if (enterBoxes) return EnterFrom(pos, kMoveLeft);
      pos->index = 0;
      return kNodeDone;
    }
    // Index 2 is one past the last position, so the cursor is brought onto the box's right edge.
    // The answer is kNodeNotHere although pos has changed. Index -1 is the mirror case for moving
    // right.
    if (pos->index == 2) {
      pos->index = 1;
      return kNodeNotHere;
    }
    return kNodeNotPossible;
  }
  if (direction == kMoveRight) {
    if (pos->index == 0) {
      if (enterBoxes) return EnterFrom(pos, kMoveRight);
      pos->index = 1;
      return kNodeDone;
    }
    if (pos->index == -1) {
      pos->index = 0;
      return kNodeNotHere;
    }
    return kNodeNotPossible;
  }
  return kNodeNotPossible;
}

int BoxNode::SelectAcross(NodePosition* anchor, NodePosition* cursor, NodeSelection* out, MathNode* const* children,
                          int count) {
  // The answer is 1 when the anchor lies inside, 2 for the cursor and 3 for both. A 3 from the box
  // or from a single child means that the selection is already settled there and is passed on
  // unchanged.
  const int own = MathNode::SelectionBetween(anchor, cursor, out);
  if (own == 3) return 3;
  bool anchorInside = own == 1, cursorInside = own == 2;
  for (int i = 0; i < count; ++i) {
    const int inner = children[i]->SelectionBetween(anchor, cursor, out);
    if (inner == 3) return 3;
    anchorInside |= inner == 1;
    cursorInside |= inner == 2;
  }
  int result = 0;
  // Ends in different slots cannot be joined inside the box, so they are lifted onto it: the
  // anchor goes before it, the cursor behind it, and the selection covers the whole box. With both
  // lifted the result is 1 + 2 = 3.
  if (anchorInside) {
    *anchor = NodePosition(this, 0);
    result = 1;
  }
  if (cursorInside) {
    *cursor = NodePosition(this, 1);
    *out = NodeSelection(this, 0, 1);
    result += 2;
  }
  return result;
}

// --- editing ----------------------------------------------------------------------

NodeRef BoxNode::CopyRange(ItemRange range) {
  // The whole range returns this very node, not a clone. Any other range of a box holds nothing
  // that could be copied and gives an empty text node.
  if (range.from == 0 && range.to == 1) return NodeRef(this);
  return NewEmptySlot();
}

NodeRef BoxNode::DeleteRange(ItemRange range) {
  // Deleting the whole box leaves an empty text node, so the caller still has a node to put in its
  // place.
  if (range.from == 0 && range.to == 1) return NewEmptySlot();
  return NodeRef(this);
}

NodeRef BoxNode::InsertNodeAt(const NodeRef* node, int16_t index, NodePosition* cursor) {
  const NodeRef self(this);
  const NodeRef other = node ? *node : NodeRef();
  // At index 0 the new node goes in front and the cursor lands between it and the box: three
  // inserted items give index 3. At any other index it goes behind the box and the cursor ends up
  // after everything.
  if (index == 0) {
    NodeRef joined = RowNode::Join(other, self, nullptr);
    if (cursor) *cursor = NodePosition(joined, other->itemCount);
    return joined;
  }
  NodeRef joined = RowNode::Join(self, other, nullptr);
  if (cursor) *cursor = NodePosition(joined, joined->itemCount);
  return joined;
}

NodeRef BoxNode::InsertTextAt(const char* text, int16_t index, NodePosition* cursor) {
  const NodeRef piece(new TextNode(MbString(text)));
  return InsertNodeAt(&piece, index, cursor);
}
