// TransformNode: an integral transform shown as a symbol glyph with the
// expression's variable as a subscript, the expression in parentheses and
// the transform variable in square brackets; written as the engine's
// command of three arguments. Kinds Fourier (29), inverse Fourier (30),
// Laplace (31) and inverse Laplace (32). The box level for three children.
#pragma once

#include <cstdint>

#include "math2d/nodes/box_node.h"
#include "math2d/nodes/math_pair_node.h"

class TransformNode : public BoxNode {
 public:
  TransformNode(const NodeRef& expression, const NodeRef& variable, const NodeRef& transformVariable);

  int16_t Descent() const override { return descent_; }
  void Draw(UiObject* target, int16_t fromItem) override;
  // " " name "(" expression "," variable "," transform variable ")".
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override;
  // The cursor order is variable, expression, transform variable.
  int MoveCursor(NodePosition* pos, int direction, bool enterBoxes) override;
  int SelectionBetween(NodePosition* anchor, NodePosition* cursor, NodeSelection* out) override;
  // The expression, then the variable, then the transform variable, each
  // only while the one before answers kNodeNotHere; never dissolves.
  NodeRef DeleteEmptySlot(const NodePosition* pos, int direction, NodePosition* cursor, int* status) override;
  NodeRef DeleteSelection(const NodeSelection* sel, NodePosition* cursor) override;
  NodeRef InsertNode(NodePosition* pos, const NodeRef* node) override;
  NodeRef InsertText(NodePosition* pos, const char* text) override;
  // Expression, variable, transform variable.
  void ForEachChild(NodeVisitor* visitor) override;
  void CountNodes(NodeCounts* counts) override;
  void Save(DataStream* stream) override;

  void PlaceContents(const UiPoint& innerTopLeft) override;
  UiRect MeasureContents(UiObject* owner) override;
  // The transform variable right of its bracket box's left edge, else the
  // expression right of its box's left edge, else the variable.
  NodePosition PositionInContents(const UiPoint& p) override;
  // From the left to the variable's start, from the right to the end of the
  // transform variable.
  int EnterFrom(NodePosition* pos, int direction) override;
  bool OwnsChild(const MathNode* node) const override;

  // The command's name and the kind's glyph in MathSymbolFont.
  virtual const char* Name() const = 0;
  virtual uint16_t GlyphCode() const = 0;

  MathNode* Expression() const { return expression_.Get(); }
  MathNode* Variable() const { return variable_.Get(); }
  MathNode* TransformVariable() const { return transformVariable_.Get(); }
  MathNode* ExpressionBox() { return expressionBox_.Around(expression_); }
  MathNode* BracketBox() { return bracketBox_.Around(transformVariable_); }

  UiPoint anchor;

 protected:
  NodeRef expression_;
  NodeRef variable_;
  NodeRef transformVariable_;

 private:
  struct Layout {
    UiPoint glyph, variable, expressionBox, bracketBox;
    int32_t width = 0, height = 0, descent = 0;
  };
  Layout Compute(const UiPoint& origin);

  int16_t descent_ = 0;
  CachedParen expressionBox_;
  CachedBracket bracketBox_;
};

class FourierNode : public TransformNode {
 public:
  using TransformNode::TransformNode;
  int Kind() const override { return kNodeKindFourier; }
  MathNode* Clone() const override;
  const char* Name() const override { return "fourier"; }
  uint16_t GlyphCode() const override { return 0x21; }
};

class InvFourierNode : public TransformNode {
 public:
  using TransformNode::TransformNode;
  int Kind() const override { return kNodeKindInvFourier; }
  MathNode* Clone() const override;
  const char* Name() const override { return "invfourier"; }
  uint16_t GlyphCode() const override { return 0x22; }
};

class LaplaceNode : public TransformNode {
 public:
  using TransformNode::TransformNode;
  int Kind() const override { return kNodeKindLaplace; }
  MathNode* Clone() const override;
  const char* Name() const override { return "laplace"; }
  uint16_t GlyphCode() const override { return 0x23; }
};

class InvLaplaceNode : public TransformNode {
 public:
  using TransformNode::TransformNode;
  int Kind() const override { return kNodeKindInvLaplace; }
  MathNode* Clone() const override;
  const char* Name() const override { return "invlaplace"; }
  uint16_t GlyphCode() const override { return 0x24; }
};

// A new transform node of a kind (29 to 32) from its three children; null
// for any other kind.
MathNode* NewTransformNode(int kind, const NodeRef& expression, const NodeRef& variable,
                           const NodeRef& transformVariable);
