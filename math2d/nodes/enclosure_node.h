// EnclosureNode, the one-child template boxes, and its kinds: square root
// (4), parentheses (6), absolute value (7), power (8), brackets around a
// grid (18) and braces (19).
#pragma once

#include <cstdint>

#include "math2d/nodes/box_node.h"

class EnclosureNode : public BoxNode {
 public:
  // Room between the inner rectangle and the child on each side.
  struct Insets {
    int16_t left = 0;
    int16_t right = 0;
    int16_t top = 0;
    int16_t bottom = 0;
  };

  explicit EnclosureNode(const NodeRef& child) : child_(OwnSlot(child)) {}
  ~EnclosureNode() override = default;

  int Kind() const override { return kNodeKindEnclosure; }
  // The bottom inset plus the child's descent.
  int16_t Descent() const override;
  // The child alone; the kinds draw their symbol first.
  void Draw(UiObject* target, int16_t fromItem) override;
  int MoveCursor(NodePosition* pos, int direction, bool enterBoxes) override;
  int SelectionBetween(NodePosition* anchor, NodePosition* cursor, NodeSelection* out) override;
  NodeRef DeleteEmptySlot(const NodePosition* pos, int direction, NodePosition* cursor, int* status) override;
  NodeRef DeleteSelection(const NodeSelection* sel, NodePosition* cursor) override;
  NodeRef InsertNode(NodePosition* pos, const NodeRef* node) override;
  NodeRef InsertText(NodePosition* pos, const char* text) override;
  // Checks this node, then visits the child.
  void ForEachChild(NodeVisitor* visitor) override;
  void CountNodes(NodeCounts* counts) override;
  // The child's record; nothing else of the box is saved.
  void Save(DataStream* stream) override;

  void PlaceContents(const UiPoint& innerTopLeft) override;
  UiRect MeasureContents(UiObject* owner) override;
  NodePosition PositionInContents(const UiPoint& p) override;
  // From the right (index 1) to the child's end, from the left (index 0) to
  // its start.
  int EnterFrom(NodePosition* pos, int direction) override;
  bool OwnsChild(const MathNode* node) const override { return node == child_.Get(); }

  virtual Insets GetInsets() const = 0;

  MathNode* Child() const { return child_.Get(); }
  const NodeRef& ChildRef() const { return child_; }

 protected:
  // The kinds' linear text: the head at {this, 0}, the child, the tail at
  // the child's end; a mark naming this node writes the "select(" form.
  void WriteWrapped(LinearWriter* writer, const NodeSelection* mark, const char* head, const char* tail);

  NodeRef child_;
};

class SqrtNode : public EnclosureNode {
 public:
  using EnclosureNode::EnclosureNode;
  int Kind() const override { return kNodeKindSqrt; }
  Insets GetInsets() const override { return {7, 4, 3, 2}; }
  // The overbar and the sign: three lines on the inner rectangle.
  void Draw(UiObject* target, int16_t fromItem) override;
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override;
  MathNode* Clone() const override;
};

class ParenNode : public EnclosureNode {
 public:
  using EnclosureNode::EnclosureNode;
  int Kind() const override { return kNodeKindParen; }
  Insets GetInsets() const override { return {4, 4, 0, 0}; }
  // Two parentheses as wide as the insets; only their vertical strokes grow.
  void Draw(UiObject* target, int16_t fromItem) override;
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override;
  MathNode* Clone() const override;
};

class AbsNode : public EnclosureNode {
 public:
  using EnclosureNode::EnclosureNode;
  int Kind() const override { return kNodeKindAbs; }
  Insets GetInsets() const override { return {2, 2, 1, 1}; }
  void Draw(UiObject* target, int16_t fromItem) override;
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override;
  MathNode* Clone() const override;
};

// The raised exponent of the node before it in the row (its base). Without
// a base it stands 3 pixels above the baseline beside a placeholder.
class PowerNode : public EnclosureNode {
 public:
  using EnclosureNode::EnclosureNode;
  int Kind() const override { return kNodeKindPower; }
  Insets GetInsets() const override;
  // 1 without a base, else 0 (the power sits on the baseline).
  int16_t Descent() const override { return baseAscent == 0 ? 1 : 0; }
  // Measured alone: no base.
  void Measure(UiObject* owner) override;
  // previous is the node measured just before in the row (the base); it is
  // left as it is, so a node after the power still sees the base.
  void MeasureInto(UiObject* owner, NodeRef* previous) override;
  UiRect MeasureContents(UiObject* owner) override;
  void Draw(UiObject* target, int16_t fromItem) override;
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override;
  MathNode* Clone() const override;

  // The base's height minus its descent at the last measuring, 0 without a
  // base. Never saved.
  int16_t baseAscent = 0;
};

// Brackets around a grid (the matrix template).
class BracketNode : public EnclosureNode {
 public:
  using EnclosureNode::EnclosureNode;
  int Kind() const override { return kNodeKindBracket; }
  Insets GetInsets() const override { return {5, 5, 1, 1}; }
  void Draw(UiObject* target, int16_t fromItem) override;
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override;
  MathNode* Clone() const override;
  MathNode* Content() override { return child_.Get(); }
  // Entering a grid goes on into a cell of its entry row: from the right the
  // cell before the index at its end, from the left the cell at the index.
  int EnterFrom(NodePosition* pos, int direction) override;
};

class BraceNode : public EnclosureNode {
 public:
  using EnclosureNode::EnclosureNode;
  int Kind() const override { return kNodeKindBrace; }
  Insets GetInsets() const override { return {6, 6, 0, 0}; }
  void Draw(UiObject* target, int16_t fromItem) override;
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override;
  MathNode* Clone() const override;
};

// A brace in rect: opening (tip on the left) for direction +1, closing for
// -1. Below 12 pixels high it has no tip pixel and a one-pixel middle step.
void DrawBrace(UiObject* target, const UiRect& rect, int direction);
