// PairNode (kind 1): a row of exactly two nodes, transparent to the cursor
// like every row: positions in its children are given as the pair's. Its
// copies and deletions make further pairs; a stored pair reads back as a
// RowNode.
#pragma once

#include <cstdint>

#include "math2d/nodes/math_node.h"

class PairNode : public MathNode {
 public:
  PairNode(const NodeRef& first, const NodeRef& second);
  ~PairNode() override;

  int Kind() const override { return kNodeKindPair; }
  // first at the left, second beside it; the child of smaller ascent moves
  // down so that their baselines meet.
  void MoveTo(const UiPoint& topLeft) override;
  int16_t Descent() const override;
  void Measure(UiObject* owner) override;
  void MeasureInto(UiObject* owner, NodeRef* self) override;
  void Draw(UiObject* target, int16_t fromItem) override;
  void WriteLinearRange(LinearWriter* writer, int16_t from, int16_t to) override;
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override;
  UiPoint CursorPoint(int16_t index) override;
  UiLine CursorBox(int16_t index) override;
  UiRect RangeBox(int16_t from, int16_t to) override;
  int16_t IndexAtPoint(const UiPoint& p) override;
  int16_t IndexUnderPoint(const UiPoint& p) override;
  int16_t IndexAfterPoint(const UiPoint& p) override;
  MathNode* Clone() const override;
  NodePosition PositionAtPoint(const UiPoint& p) override;
  int MoveCursor(NodePosition* pos, int direction, bool enterBoxes) override;
  int SelectionBetween(NodePosition* anchor, NodePosition* cursor, NodeSelection* out) override;
  NodeRef CopyRange(ItemRange range) override;
  NodeRef DeleteEmptySlot(const NodePosition* pos, int direction, NodePosition* cursor, int* status) override;
  NodeRef DeleteSelection(const NodeSelection* sel, NodePosition* cursor) override;
  NodeRef DeleteRange(ItemRange range) override;
  NodeRef InsertNode(NodePosition* pos, const NodeRef* node) override;
  NodeRef InsertNodeAt(const NodeRef* node, int16_t index, NodePosition* cursor) override;
  NodeRef InsertText(NodePosition* pos, const char* text) override;
  NodeRef InsertTextAt(const char* text, int16_t index, NodePosition* cursor) override;
  bool IsTextRange(int16_t from, int16_t to) override;
  void ForEachChild(NodeVisitor* visitor) override;
  void CountNodes(NodeCounts* counts) override;
  // The first child's record, then the second's.
  void Save(DataStream* stream) override;

  // The downward offsets of the two children that align their baselines.
  void AlignOffsets(int16_t* offsetFirst, int16_t* offsetSecond) const;
  // A position naming first becomes {this, index}; naming second, {this,
  // index + first's count}; others stay.
  void ToOwnPosition(NodePosition* pos);
  // The parts of a range in each child; the boundary (first's count) goes
  // to the left part.
  void SplitRange(ItemRange range, ItemRange* forFirst, ItemRange* forSecond) const;

  MathNode* First() const { return first_.Get(); }
  MathNode* Second() const { return second_.Get(); }

 private:
  int16_t FirstCount() const { return first_->itemCount; }
  void Recount();

  NodeRef first_;
  NodeRef second_;
};
