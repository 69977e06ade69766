// SolveNode (kind 20): a column of equations to be solved for a list of
// variables, an opening brace in front of the equations, a vertical bar,
// and the variables at the bar's lower right; written as
// "solve({e1,e2},{x,y})".
#pragma once

#include <cstdint>

#include "math2d/nodes/math_pair_node.h"

class MatrixGrid;

class SolveNode : public MathPairNode {
 public:
  // The equations stand in a one-column grid; any other node given as the
  // equations becomes the one cell of a new 1 x 1 grid, so that the
  // equations are always a grid.
  SolveNode(const NodeRef& equations, const NodeRef& variables);

  int Kind() const override { return kNodeKindSolve; }
  int16_t Descent() const override { return descent_; }
  void Draw(UiObject* target, int16_t fromItem) override;
  // "solve(" "{" the equations (cells and rows separated by ",") "}," "{"
  // the variables "})".
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override;
  MathNode* Clone() const override;
  // The equations grid: what the grid templates grow.
  MathNode* Content() override { return first_.Get(); }

  void PlaceContents(const UiPoint& innerTopLeft) override;
  UiRect MeasureContents(UiObject* owner) override;
  NodePosition PositionInContents(const UiPoint& p) override;
  // From the left to the start of the first equation, from the right to the
  // end of the variables.
  int EnterFrom(NodePosition* pos, int direction) override;
  // Left out of the variables to the end of the last equation, right out
  // of the equations to the variables' start; out of the template beyond
  // them. Up and down are the grid's.
  int LeaveChild(NodePosition* pos, int direction, int firstResult, int secondResult) override;

  MatrixGrid* Equations() const;
  MathNode* Variables() const { return second_.Get(); }

 private:
  int16_t descent_ = 0;
};
