// NthDerivativeNode (kind 33): a derivative of a given order in Leibniz
// form, "d" with the order raised over "d", the variable and the order
// again, then the expression in parentheses; written "diff(" expression ","
// variable "," order ")" with "1" for an empty order. The order is one node
// shown in two places: a second reference to it is drawn again at the
// denominator, and the node rests at the numerator place.
#pragma once

#include <cstdint>

#include "math2d/nodes/box_node.h"
#include "math2d/nodes/math_pair_node.h"

class NthDerivativeNode : public BoxNode {
 public:
  NthDerivativeNode(const NodeRef& expression, const NodeRef& variable, const NodeRef& order);

  int Kind() const override { return kNodeKindNthDerivative; }
  int16_t Descent() const override { return descent_; }
  void Draw(UiObject* target, int16_t fromItem) override;
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override;
  MathNode* Clone() const override;
  // The cursor order is variable, order, expression.
  int MoveCursor(NodePosition* pos, int direction, bool enterBoxes) override;
  int SelectionBetween(NodePosition* anchor, NodePosition* cursor, NodeSelection* out) override;
  NodeRef DeleteEmptySlot(const NodePosition* pos, int direction, NodePosition* cursor, int* status) override;
  NodeRef DeleteSelection(const NodeSelection* sel, NodePosition* cursor) override;
  NodeRef InsertNode(NodePosition* pos, const NodeRef* node) override;
  NodeRef InsertText(NodePosition* pos, const char* text) override;
  // Expression, variable, order and the order again through its mirror.
  void ForEachChild(NodeVisitor* visitor) override;
  void CountNodes(NodeCounts* counts) override;
  // Expression, variable, order (the mirror is not saved).
  void Save(DataStream* stream) override;

  void PlaceContents(const UiPoint& innerTopLeft) override;
  UiRect MeasureContents(UiObject* owner) override;
  // A click on the denominator copy of the order lands in the order at the
  // matching place of the numerator copy.
  NodePosition PositionInContents(const UiPoint& p) override;
  // From the left to the variable's start, from the right to the
  // expression's end.
  int EnterFrom(NodePosition* pos, int direction) override;
  bool OwnsChild(const MathNode* node) const override;

  MathNode* Expression() const { return expression_.Get(); }
  MathNode* Variable() const { return variable_.Get(); }
  MathNode* Order() const { return order_.Get(); }
  MathNode* Mirror() const { return mirror_.Get(); }
  MathNode* ExpressionBox() { return expressionBox_.Around(expression_); }

  // The top-left point of the numerator's "d", and the place of the order's
  // second copy (the variable's superscript), as placed last.
  UiPoint numeratorAnchor;
  UiPoint mirrorPlace;

 private:
  struct Layout {
    UiPoint numeratorD, numeratorOrder, denominatorD, variable, denominatorOrder, expressionBox;
    int32_t width = 0, height = 0, descent = 0;
  };
  Layout Compute(const UiPoint& origin);
  // Stores the order in its field and its mirror: the two always hold the
  // same node, whatever edit replaced it.
  void SetOrder(const NodeRef& order);

  NodeRef expression_;
  NodeRef variable_;
  NodeRef order_;
  NodeRef mirror_;
  int16_t descent_ = 0;
  CachedParen expressionBox_;
};
