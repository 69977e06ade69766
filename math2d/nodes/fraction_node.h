// FractionNode (kind 3), a numerator over a denominator, and RootNode (kind
// 13), a radical with an optional index; written as a division and as a
// power with a reciprocal exponent.
#pragma once

#include <cstdint>

#include "math2d/nodes/math_pair_node.h"

class FractionNode : public MathPairNode {
 public:
  FractionNode(const NodeRef& numerator, const NodeRef& denominator) : MathPairNode(numerator, denominator) {}

  int Kind() const override { return kNodeKindFraction; }
  // The denominator's height less half the height of "d", plus 1.
  int16_t Descent() const override;
  void Draw(UiObject* target, int16_t fromItem) override;
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override;
  MathNode* Clone() const override;
  // In an empty numerator (denominator) the fraction gives way to the other
  // child, the cursor at its end (backwards) or start (forwards).
  NodeRef DeleteEmptySlot(const NodePosition* pos, int direction, NodePosition* cursor, int* status) override;

  void PlaceContents(const UiPoint& innerTopLeft) override;
  UiRect MeasureContents(UiObject* owner) override;
  NodePosition PositionInContents(const UiPoint& p) override;
  // The wider child (the denominator only when strictly wider).
  int EnterFrom(NodePosition* pos, int direction) override;
  // Up from the denominator into the numerator and down the other way, at
  // the caret's point; left and right out of the fraction.
  int LeaveChild(NodePosition* pos, int direction, int firstResult, int secondResult) override;

  MathNode* Numerator() const { return first_.Get(); }
  MathNode* Denominator() const { return second_.Get(); }
};

class RootNode : public MathPairNode {
 public:
  RootNode(const NodeRef& radicand, const NodeRef& index) : MathPairNode(radicand, index) {}

  int Kind() const override { return kNodeKindRoot; }
  // The radicand's baseline is the radical's.
  int16_t Descent() const override;
  void Draw(UiObject* target, int16_t fromItem) override;
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override;
  MathNode* Clone() const override;

  void PlaceContents(const UiPoint& innerTopLeft) override;
  UiRect MeasureContents(UiObject* owner) override;
  NodePosition PositionInContents(const UiPoint& p) override;
  // The index is entered from the left, the radicand from the right.
  int EnterFrom(NodePosition* pos, int direction) override { return EnterSecondOnLeft(pos, direction); }
  int LeaveChild(NodePosition* pos, int direction, int firstResult, int secondResult) override {
    return LeaveSecondOnLeft(pos, direction, firstResult, secondResult);
  }

  MathNode* Radicand() const { return first_.Get(); }
  MathNode* Index() const { return second_.Get(); }

 private:
  // Where the radicand and the index go from the inner top-left corner,
  // and the height of the whole.
  struct Geometry {
    UiPoint radicand;
    UiPoint index;
    int32_t height = 0;
  };
  Geometry Compute(const UiPoint& inner) const;
};
