// The two-child kinds whose small second child is drawn left of the main
// one: the first derivative (kind 14, "d" over "d" and the variable before
// the expression in parentheses), the logarithm with a base (21, "log" with
// the base as a subscript) and the delta with a derivative order (26, the
// delta glyph with the order raised in parentheses).
#pragma once

#include <cstdint>

#include "math2d/nodes/math_pair_node.h"

// The shared part of the three kinds: the cursor enters the second child
// from the left and the first from the right, the boxes and anchor are
// caches of the last layout, never saved or cloned.
class SmallSecondNode : public MathPairNode {
 public:
  using MathPairNode::MathPairNode;

  int16_t Descent() const override { return descent_; }
  int EnterFrom(NodePosition* pos, int direction) override { return EnterSecondOnLeft(pos, direction); }
  int LeaveChild(NodePosition* pos, int direction, int firstResult, int secondResult) override {
    return LeaveSecondOnLeft(pos, direction, firstResult, secondResult);
  }

  // Where the kind's own letters or glyph stand, as placed last.
  UiPoint anchor;

 protected:
  // Before the template left of the midpoint between the node's left edge
  // and the second child's; then the second child left of the midpoint
  // between the first child's box and the second child's right edge; else
  // the first child.
  NodePosition PositionBesideSecond(const UiPoint& p, const MathNode* firstBox);

  int16_t descent_ = 0;
};

// d/dvariable (expression): " diff(" expression "," variable ")", the comma
// and the variable only when the variable has items.
class DerivativeNode : public SmallSecondNode {
 public:
  DerivativeNode(const NodeRef& expression, const NodeRef& variable) : SmallSecondNode(expression, variable) {}

  int Kind() const override { return kNodeKindDerivative; }
  void Draw(UiObject* target, int16_t fromItem) override;
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override;
  MathNode* Clone() const override;
  void PlaceContents(const UiPoint& innerTopLeft) override;
  UiRect MeasureContents(UiObject* owner) override;
  // The variable left of the expression's box, else the expression.
  NodePosition PositionInContents(const UiPoint& p) override;

  MathNode* Expression() const { return first_.Get(); }
  MathNode* Variable() const { return second_.Get(); }
  // The parenthesis box drawn around the expression.
  MathNode* ExpressionBox() { return expressionBox_.Around(first_); }

 private:
  struct Layout {
    UiPoint numeratorD, denominatorD, variable, expressionBox;
    int32_t width = 0, height = 0, descent = 0;
  };
  Layout Compute(const UiPoint& origin);

  CachedParen expressionBox_;
};

// log base (argument): " log(" base "," argument ")", the base first.
class LogBaseNode : public SmallSecondNode {
 public:
  LogBaseNode(const NodeRef& argument, const NodeRef& base) : SmallSecondNode(argument, base) {}

  int Kind() const override { return kNodeKindLogBase; }
  void Draw(UiObject* target, int16_t fromItem) override;
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override;
  MathNode* Clone() const override;
  void PlaceContents(const UiPoint& innerTopLeft) override;
  UiRect MeasureContents(UiObject* owner) override;
  NodePosition PositionInContents(const UiPoint& p) override { return PositionBesideSecond(p, ArgumentBox()); }

  MathNode* Argument() const { return first_.Get(); }
  MathNode* Base() const { return second_.Get(); }
  MathNode* ArgumentBox() { return argumentBox_.Around(first_); }

 private:
  struct Layout {
    UiPoint word, base, argumentBox;
    int32_t width = 0, height = 0, descent = 0;
  };
  Layout Compute(const UiPoint& origin);

  CachedParen argumentBox_;
};

// delta (argument) with the order raised: " delta(" argument "," order ")",
// the comma and the order only when the order has items.
class DeltaDerivativeNode : public SmallSecondNode {
 public:
  DeltaDerivativeNode(const NodeRef& argument, const NodeRef& order) : SmallSecondNode(argument, order) {}

  int Kind() const override { return kNodeKindDeltaDerivative; }
  void Draw(UiObject* target, int16_t fromItem) override;
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override;
  MathNode* Clone() const override;
  void PlaceContents(const UiPoint& innerTopLeft) override;
  UiRect MeasureContents(UiObject* owner) override;
  NodePosition PositionInContents(const UiPoint& p) override { return PositionBesideSecond(p, ArgumentBox()); }

  MathNode* Argument() const { return first_.Get(); }
  MathNode* Order() const { return second_.Get(); }
  MathNode* ArgumentBox() { return argumentBox_.Around(first_); }
  MathNode* OrderBox() { return orderBox_.Around(second_); }

 private:
  struct Layout {
    UiPoint glyph, orderBox, argumentBox;
    int32_t width = 0, height = 0, descent = 0;
  };
  Layout Compute(const UiPoint& origin);

  CachedParen argumentBox_;
  CachedParen orderBox_;
};
