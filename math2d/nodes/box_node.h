// BoxNode, the level that every template kind shares: one cursor item in its
// row (index 0 before the box, 1 after it) with slots inside, a margin of one
// pixel on each side, and five operations that each family provides.
#pragma once

#include <cstdint>

#include "math2d/nodes/math_node.h"
#include "math2d/nodes/template_kinds.h"

class BoxNode : public MathNode {
 public:
  BoxNode() { itemCount = 1; }

  // Moves the bounds, then PlaceContents at the inner top-left corner.
  void MoveTo(const UiPoint& topLeft) override;
  // The bounds are MeasureContents, two pixels wider (the margins).
  void Measure(UiObject* owner) override;
  // [0, 1) writes the whole box; any other range the empty text at {this, 0}.
  void WriteLinearRange(LinearWriter* writer, int16_t from, int16_t to) override;
  // x: the right edge for an index other than 0, else the left; y: the middle.
  UiPoint CursorPoint(int16_t index) override;
  UiLine CursorBox(int16_t index) override;
  // The whole bounds, whatever the range.
  UiRect RangeBox(int16_t from, int16_t to) override;
  int16_t IndexAtPoint(const UiPoint& p) override;
  int16_t IndexUnderPoint(const UiPoint& p) override;
  int16_t IndexAfterPoint(const UiPoint& p) override;
  // Left of the inner box {this, 0}, right of it {this, 1}, else
  // PositionInContents.
  NodePosition PositionAtPoint(const UiPoint& p) override;
  // [0, 1) shares this box; any other range is a new empty text.
  NodeRef CopyRange(ItemRange range) override;
  // [0, 1) leaves a new empty text; any other range leaves this box.
  NodeRef DeleteRange(ItemRange range) override;
  // Index 0: [node, box] with the cursor just after node; otherwise [box,
  // node] with the cursor at the end.
  NodeRef InsertNodeAt(const NodeRef* node, int16_t index, NodePosition* cursor) override;
  // A text of the characters, inserted as InsertNodeAt.
  NodeRef InsertTextAt(const char* text, int16_t index, NodePosition* cursor) override;

  // --- the box level's operations -------------------------------------
  // Moves the children, the inner top-left corner given.
  virtual void PlaceContents(const UiPoint& innerTopLeft) = 0;
  // Measures the children; the rectangle they need, from the box's current
  // left and top.
  virtual UiRect MeasureContents(UiObject* owner) = 0;
  // The position for a point inside the inner box, searched in the slots.
  virtual NodePosition PositionInContents(const UiPoint& p) = 0;
  // Moves a position naming the box into a slot: coming from the left (3,
  // index 0) to the start of the first slot, from the right (2, index 1) to
  // the end of the last. kNodeDone when it moved, else kNodeNotPossible.
  virtual int EnterFrom(NodePosition* pos, int direction) = 0;
  // True when the node is one of the box's direct children.
  virtual bool OwnsChild(const MathNode* node) const = 0;

  // --- shared helpers -----------------------------------------------------
  // The bounds less one pixel on the left and on the right.
  UiRect InnerBox() const;
  UiPoint InnerOrigin() const;
  // The box-level step of MoveCursor on a position naming the box: over
  // the box (enterBoxes clear) or into it (EnterFrom); kNodeNotHere when
  // the position does not name the box.
  int Step(NodePosition* pos, int direction, bool enterBoxes);
  // SelectionBetween over the children: when one end lies inside the box
  // and the other outside, the inside end moves to the box's own level
  // (the anchor to index 0, the cursor to 1) and the whole box is selected.
  int SelectAcross(NodePosition* anchor, NodePosition* cursor, NodeSelection* out, MathNode* const* children,
                   int count);
};

// True for a template box (one item with slots; not a grid).
bool IsTemplateBox(const MathNode* node);
// A box lifts an end of a selection that lies inside it to its own level,
// the anchor before itself and the cursor after; the row that holds the box
// knows where the other end is and turns the lifted end to the side that
// takes the box into the selection, whichever way it was made. anchorBox
// and cursorBox are the item indexes of the boxes the ends came from (-1:
// not lifted); both positions name the row.
void CoverLiftedBoxes(NodePosition* anchor, NodePosition* cursor, int32_t anchorBox, int32_t cursorBox);
// The position at another node's caret point: how the cursor moves between
// slots that are not side by side.
NodePosition PositionAtCaret(MathNode* target, const NodePosition& from);
// Drawing helpers: a line and a one-pixel point in target's client
// coordinates.
void DrawNodeLine(UiObject* target, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void DrawNodePoint(UiObject* target, int32_t x, int32_t y);
// a + b limited to -32768..32767.
inline int16_t SaturateAdd(int32_t a, int32_t b) { return UiClamp16(a + b); }
