// NamedFunctionNode: one symbol glyph followed by the argument in
// parentheses, written as the function's name applied to the argument; the
// kinds Heaviside (28), gamma (27) and delta (25, the one-argument form).
#pragma once

#include <cstdint>

#include "math2d/nodes/enclosure_node.h"
#include "math2d/nodes/math_pair_node.h"

class NamedFunctionNode : public EnclosureNode {
 public:
  explicit NamedFunctionNode(const NodeRef& argument) : EnclosureNode(argument) {}

  int16_t Descent() const override { return descent_; }
  // The glyph and the argument's box side by side, no margins.
  void Measure(UiObject* owner) override;
  void Draw(UiObject* target, int16_t fromItem) override;
  // " " name "(" the argument ")".
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override;
  Insets GetInsets() const override { return {}; }
  UiRect MeasureContents(UiObject* owner) override;
  // The layout from the node's own top-left corner (it has no margins).
  void PlaceContents(const UiPoint& innerTopLeft) override;

  // The function's name in the linear text and its glyph in MathSymbolFont.
  virtual const char* Name() const = 0;
  virtual uint16_t GlyphCode() const = 0;

  MathNode* Argument() const { return child_.Get(); }
  MathNode* ArgumentBox() { return argumentBox_.Around(child_); }

  UiPoint anchor;

 private:
  struct Layout {
    UiPoint glyph, argumentBox;
    UiRect rect;
    int32_t descent = 0;
  };
  Layout Compute(const UiPoint& origin);

  CachedParen argumentBox_;
  int16_t descent_ = 0;
};

class HeavisideNode : public NamedFunctionNode {
 public:
  using NamedFunctionNode::NamedFunctionNode;
  int Kind() const override { return kNodeKindHeaviside; }
  MathNode* Clone() const override { return new HeavisideNode(NodeRef(child_->Clone())); }
  const char* Name() const override { return "heaviside"; }
  uint16_t GlyphCode() const override { return 0x25; }
};

class GammaNode : public NamedFunctionNode {
 public:
  using NamedFunctionNode::NamedFunctionNode;
  int Kind() const override { return kNodeKindGamma; }
  MathNode* Clone() const override { return new GammaNode(NodeRef(child_->Clone())); }
  const char* Name() const override { return "gamma"; }
  uint16_t GlyphCode() const override { return 0x26; }
};

class DeltaNode : public NamedFunctionNode {
 public:
  using NamedFunctionNode::NamedFunctionNode;
  int Kind() const override { return kNodeKindDelta; }
  MathNode* Clone() const override { return new DeltaNode(NodeRef(child_->Clone())); }
  const char* Name() const override { return "delta"; }
  uint16_t GlyphCode() const override { return 0x27; }
};
