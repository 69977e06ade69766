// PiecewiseNode (kind 36): a left brace in front of a two-column grid, each
// row a value (column 0) and its condition (column 1) with a comma drawn
// after the value; written as nested "piecewise(" commands, one per row,
// with a final otherwise value or the undefined value "1/0".
#pragma once

#include <cstdint>

#include "math2d/nodes/enclosure_node.h"

class MatrixGrid;

class PiecewiseNode : public EnclosureNode {
 public:
  // Any node that is not a kind-16 grid becomes one (GridOf).
  explicit PiecewiseNode(const NodeRef& matrix);

  int Kind() const override { return kNodeKindPiecewise; }
  Insets GetInsets() const override { return {5, 5, 1, 1}; }
  void Draw(UiObject* target, int16_t fromItem) override;
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override;
  MathNode* Clone() const override;
  MathNode* Content() override { return child_.Get(); }
  // Between the cells row by row; out of the node from column 0 to the left
  // and from the last column to the right. A position elsewhere in the
  // tree is not this node's to move.
  int MoveCursor(NodePosition* pos, int direction, bool enterBoxes) override;
  NodePosition PositionInContents(const UiPoint& p) override;
  // From the right into the last cell of the grid's entry row, from the
  // left into its first.
  int EnterFrom(NodePosition* pos, int direction) override;

  MatrixGrid* Matrix() const;
};
