// The templates with several slots around a large symbol: BigOperatorNode
// with the sum (kind 9), the product (10) and the integral (15), and the
// limit (11).
#pragma once

#include <cstdint>

#include "math2d/nodes/box_node.h"
#include "math2d/nodes/math_pair_node.h"

// Body, lower and upper bound and variable; stored in that order. The
// positions of the symbol and of the "=" or "d" are caches of the last
// measure and place pass.
class BigOperatorNode : public BoxNode {
 public:
  // Slots in the order the children are asked and stored.
  enum Slot { kBody = 0, kLower = 1, kUpper = 2, kVariable = 3 };

  BigOperatorNode(const NodeRef& body, const NodeRef& variable, const NodeRef& lower, const NodeRef& upper);

  int16_t Descent() const override { return descent_; }
  int MoveCursor(NodePosition* pos, int direction, bool enterBoxes) override;
  int SelectionBetween(NodePosition* anchor, NodePosition* cursor, NodeSelection* out) override;
  NodeRef DeleteEmptySlot(const NodePosition* pos, int direction, NodePosition* cursor, int* status) override;
  NodeRef DeleteSelection(const NodeSelection* sel, NodePosition* cursor) override;
  // Sums, products, integrals and limits are never put into a bound or the
  // variable: such an insertion goes to the start of the body instead.
  NodeRef InsertNode(NodePosition* pos, const NodeRef* node) override;
  NodeRef InsertText(NodePosition* pos, const char* text) override;
  // Body, variable, lower, upper.
  void ForEachChild(NodeVisitor* visitor) override;
  void CountNodes(NodeCounts* counts) override;
  // Body, lower, upper, variable.
  void Save(DataStream* stream) override;
  bool OwnsChild(const MathNode* node) const override;

  // The node drawn as the body: the sum and the product draw it inside
  // parentheses, the integral as it is.
  virtual MathNode* BodyFrame() = 0;
  virtual void DrawSymbol(UiObject* target) = 0;
  // The kind's sign: 0xEE51 (sum), 0xEE52 (product), 0xEE53 (integral).
  virtual MbString SymbolName() const = 0;

  MathNode* Child(Slot s) const { return slots_[s].Get(); }
  const NodeRef& ChildRef(Slot s) const { return slots_[s]; }
  MathNode* Body() const { return Child(kBody); }
  MathNode* Lower() const { return Child(kLower); }
  MathNode* Upper() const { return Child(kUpper); }
  MathNode* Variable() const { return Child(kVariable); }

  UiPoint symbolPos;
  UiPoint signPos;
  UiPoint dPos;

 protected:
  // Moves the cursor out of a slot at whose edge it stands; kNodeDone after
  // a move.
  virtual int LeaveSlot(Slot slot, NodePosition* pos, int direction) = 0;
  // The position at the cursor's caret point in a slot.
  NodePosition AtCaret(Slot slot, const NodePosition& pos) const;

  NodeRef slots_[4];
  int16_t descent_ = 0;
};

// The sum: the summation sign with the upper bound above it, "variable =
// lower" below it and the body in parentheses at its right.
class SumNode : public BigOperatorNode {
 public:
  using BigOperatorNode::BigOperatorNode;

  int Kind() const override { return kNodeKindSum; }
  void Draw(UiObject* target, int16_t fromItem) override;
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override;
  MathNode* Clone() const override;
  void PlaceContents(const UiPoint& innerTopLeft) override;
  UiRect MeasureContents(UiObject* owner) override;
  NodePosition PositionInContents(const UiPoint& p) override;
  // From the left to the variable's start, from the right to the body's end.
  int EnterFrom(NodePosition* pos, int direction) override;
  MathNode* BodyFrame() override { return frame_.Around(slots_[kBody]); }
  void DrawSymbol(UiObject* target) override;
  MbString SymbolName() const override { return MbString("\xEE\x51"); }

 protected:
  int LeaveSlot(Slot slot, NodePosition* pos, int direction) override;

 private:
  struct Layout {
    UiPoint frame, lower, upper, variable, symbol, sign;
    int32_t width = 0, height = 0, descent = 0;
  };
  Layout Compute(const UiPoint& inner);
  // The x that splits the variable from the lower bound below the sign.
  int32_t VariableSplit() const;

  CachedParen frame_;
};

class ProductNode : public SumNode {
 public:
  using SumNode::SumNode;
  int Kind() const override { return kNodeKindProduct; }
  MathNode* Clone() const override;
  void DrawSymbol(UiObject* target) override;
  MbString SymbolName() const override { return MbString("\xEE\x52"); }
};

// The integral: the sign with optional bounds, the body, "d" and the
// variable on one baseline.
class IntegralNode : public BigOperatorNode {
 public:
  using BigOperatorNode::BigOperatorNode;

  int Kind() const override { return kNodeKindIntegral; }
  void Draw(UiObject* target, int16_t fromItem) override;
  // The variable only when it or a bound has items, the bounds only when
  // one of them has.
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override;
  MathNode* Clone() const override;
  void PlaceContents(const UiPoint& innerTopLeft) override;
  UiRect MeasureContents(UiObject* owner) override;
  NodePosition PositionInContents(const UiPoint& p) override;
  // From the left to the start of the wider bound (the upper one when they
  // are as wide), from the right to the variable's end.
  int EnterFrom(NodePosition* pos, int direction) override;
  MathNode* BodyFrame() override { return Body(); }
  void DrawSymbol(UiObject* target) override;
  MbString SymbolName() const override { return MbString("\xEE\x53"); }

 protected:
  int LeaveSlot(Slot slot, NodePosition* pos, int direction) override;

 private:
  struct Layout {
    UiPoint body, lower, upper, variable, symbol, d;
    int32_t width = 0, height = 0, descent = 0;
  };
  Layout Compute(const UiPoint& inner);
  Slot WiderBound() const;
};

// The limit: "lim" over "variable -> point", the body in parentheses at its
// right. A point ending in a plus or minus sign makes it one-sided.
class LimitNode : public BoxNode {
 public:
  enum Slot { kBody = 0, kVariable = 1, kPoint = 2 };

  LimitNode(const NodeRef& body, const NodeRef& variable, const NodeRef& point);

  int Kind() const override { return kNodeKindLimit; }
  int16_t Descent() const override { return descent_; }
  void Draw(UiObject* target, int16_t fromItem) override;
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override;
  MathNode* Clone() const override;
  int MoveCursor(NodePosition* pos, int direction, bool enterBoxes) override;
  int SelectionBetween(NodePosition* anchor, NodePosition* cursor, NodeSelection* out) override;
  NodeRef DeleteEmptySlot(const NodePosition* pos, int direction, NodePosition* cursor, int* status) override;
  NodeRef DeleteSelection(const NodeSelection* sel, NodePosition* cursor) override;
  // Sums, products, integrals and limits never go into the variable.
  NodeRef InsertNode(NodePosition* pos, const NodeRef* node) override;
  NodeRef InsertText(NodePosition* pos, const char* text) override;
  void ForEachChild(NodeVisitor* visitor) override;
  void CountNodes(NodeCounts* counts) override;
  // Body, variable, point.
  void Save(DataStream* stream) override;

  void PlaceContents(const UiPoint& innerTopLeft) override;
  UiRect MeasureContents(UiObject* owner) override;
  NodePosition PositionInContents(const UiPoint& p) override;
  int EnterFrom(NodePosition* pos, int direction) override;
  bool OwnsChild(const MathNode* node) const override;

  // +1 or -1 for a point whose linear text ends in a plus or minus sign
  // (ASCII, the handheld's own, or superscript), else 0.
  int Direction() const;

  MathNode* Child(Slot s) const { return slots_[s].Get(); }
  MathNode* Body() const { return Child(kBody); }
  MathNode* Variable() const { return Child(kVariable); }
  MathNode* Point() const { return Child(kPoint); }

  UiPoint limPos;
  UiPoint arrowPos;

 private:
  struct Layout {
    UiPoint frame, variable, point, lim, arrow;
    int32_t width = 0, height = 0, descent = 0;
  };
  Layout Compute(const UiPoint& inner);
  MathNode* BodyFrame() { return frame_.Around(slots_[kBody]); }

  NodeRef slots_[3];
  int16_t descent_ = 0;
  CachedParen frame_;
};

// True for the kinds that never stand in a bound or a variable slot.
bool IsBigOperatorKind(int kind);
