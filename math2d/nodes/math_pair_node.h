// MathPairNode, the two-child template boxes (fractions, radicals, and later
// derivatives, logarithms with a base, deltas with an order, solve), the
// cached parenthesis box some kinds draw a child in, and MathSymbolFont.
#pragma once

#include <cstdint>

#include "math2d/nodes/box_node.h"

struct UiFont;

class MathPairNode : public BoxNode {
 public:
  MathPairNode(const NodeRef& first, const NodeRef& second) : first_(OwnSlot(first)), second_(OwnSlot(second)) {}

  int Kind() const override { return kNodeKindMathPair; }
  int MoveCursor(NodePosition* pos, int direction, bool enterBoxes) override;
  // Ends in different children, or one beside the template, select it whole.
  int SelectionBetween(NodePosition* anchor, NodePosition* cursor, NodeSelection* out) override;
  // The first child, then the second while the first answers kNodeNotHere;
  // this level never dissolves.
  NodeRef DeleteEmptySlot(const NodePosition* pos, int direction, NodePosition* cursor, int* status) override;
  NodeRef DeleteSelection(const NodeSelection* sel, NodePosition* cursor) override;
  NodeRef InsertNode(NodePosition* pos, const NodeRef* node) override;
  NodeRef InsertText(NodePosition* pos, const char* text) override;
  void ForEachChild(NodeVisitor* visitor) override;
  void CountNodes(NodeCounts* counts) override;
  // The first child's record, then the second's.
  void Save(DataStream* stream) override;
  bool OwnsChild(const MathNode* node) const override { return node == first_.Get() || node == second_.Get(); }

  // Moves the cursor out of a child that reported its edge (firstResult or
  // secondResult kNodeNotPossible); kNodeDone after a move. This level
  // leaves nothing: kNodeNotPossible.
  virtual int LeaveChild(NodePosition* pos, int direction, int firstResult, int secondResult);

  MathNode* First() const { return first_.Get(); }
  MathNode* Second() const { return second_.Get(); }

 protected:
  // The pattern of the kinds whose second child is drawn on the left: the
  // cursor enters the first child from the right and the second from the
  // left, and passes from one to the other on its way through.
  int EnterSecondOnLeft(NodePosition* pos, int direction);
  int LeaveSecondOnLeft(NodePosition* pos, int direction, int firstResult, int secondResult);

  NodeRef first_;
  NodeRef second_;
};

// A parenthesis box that a kind draws around one of its children, rebuilt
// whenever the child was replaced. Never saved or cloned.
class CachedParen {
 public:
  // The box around child (made anew when it holds another node).
  MathNode* Around(const NodeRef& child);

 private:
  NodeRef box_;
};

// The same with square brackets (the transforms' variable).
class CachedBracket {
 public:
  MathNode* Around(const NodeRef& child);

 private:
  NodeRef box_;
};

// The symbol glyphs of the named-function templates: a font of height 11,
// first code 0, with glyphs only for 0x21 (Fourier, 11 wide), 0x22 (inverse
// Fourier, 13), 0x23 (Laplace, 11), 0x24 (inverse Laplace, 12), 0x25
// (Heaviside, 11), 0x26 (gamma, 11) and 0x27 (delta, 11).
const UiFont* MathSymbolFont();
constexpr int kMathSymbolHeight = 11;
constexpr uint16_t kMathSymbolFirst = 0x21;
constexpr uint16_t kMathSymbolLast = 0x27;
