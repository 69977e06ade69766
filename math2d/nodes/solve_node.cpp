// The solve template: layout, drawing, linear text and the cursor between
// the equations and the variables.
#include "math2d/nodes/solve_node.h"

#include "math2d/nodes/enclosure_node.h"
#include "math2d/nodes/layout_boxes.h"
#include "math2d/nodes/linear_writer.h"
#include "math2d/nodes/matrix_grid.h"

using nodelayout::Height;
using nodelayout::Width;

// GridOf makes sure that first_ is a grid, and Equations() relies on this for its unchecked cast.
// Code that replaces first_ must keep it a grid.
SolveNode::SolveNode(const NodeRef& equations, const NodeRef& variables)
    : MathPairNode(GridOf(equations), variables) {}

MatrixGrid* SolveNode::Equations() const { return static_cast<MatrixGrid*>(first_.Get()); }

// Both children are cloned, so the copy shares no nodes with the original. Its descent_ starts at
// 0 and is valid only after MeasureContents has run.
MathNode* SolveNode::Clone() const {
  const NodeRef variables(second_->Clone());
  const NodeRef equations(first_->Clone());
  return new SolveNode(equations, variables);
}

// --- layout -------------------------------------------------------------------------

UiRect SolveNode::MeasureContents(UiObject* owner) {
  // Both children are measured first because the sizes below are read from their boxes.
  first_->Measure(owner);
  second_->Measure(owner);
  const int32_t hv = Height(Variables());
  // Low variables hang a fixed 3 pixels below the equations.
  const int32_t b = hv > 8 ? hv - 6 : 3;
  // b is how far the contents reach below the equations. PlaceContents starts the variables 6
  // pixels above the equations' lower edge, so variables 20 high reach 14 below it. The equations'
  // own descent is added because the baseline is theirs.
  descent_ = UiClamp16(b + first_->Descent());
  // The 16 is 8 pixels for the brace in front of the equations and 8 for the gap with the bar.
  // These numbers, and the 3 pixels on top in the height, must agree with PlaceContents.
  const int32_t width = Width(first_.Get()) + Width(Variables()) + 16;
  const int32_t height = Height(first_.Get()) + b + 3;
  return UiRect::Of(bounds.left, bounds.top, UiClamp16(bounds.left + width), UiClamp16(bounds.top + height));
}

void SolveNode::PlaceContents(const UiPoint& inner) {
  const UiPoint equations{SaturateAdd(inner.x, 8), SaturateAdd(inner.y, 3)};
  first_->MoveTo(equations);
  second_->MoveTo(UiPoint{UiClamp16(equations.x + Width(first_.Get()) + 8),
                          UiClamp16(equations.y + Height(first_.Get()) - 6)});
}

// The template is drawn as one item, so any start other than item 0 draws nothing.
void SolveNode::Draw(UiObject* target, int16_t fromItem) {
  if (fromItem != 0) return;
  first_->Draw(target, 0);
  second_->Draw(target, 0);
  const UiRect inner = InnerBox();
  const int32_t L = inner.left, T = inner.top, he = Height(first_.Get());
  DrawBrace(target, UiRect::Of(L, T + 1, L + 3, UiClamp16(T + he + 5)), +1);
  // The bar stands in the middle of the gap: counted from the inner left edge, the equations end
  // at their width + 8 and the variables begin at their width + 16.
  const int32_t x = L + Width(first_.Get()) + 12;
  DrawNodeLine(target, x, T + 1, x, T + he + 5);
}

// Only the left half of the space before the equations means the position in front of the
// template. With bounds.left 100 and equations at 108, an x below 104 gives (this, 0). Everything
// from the equations' right edge onwards goes to the variables.
NodePosition SolveNode::PositionInContents(const UiPoint& p) {
  if (p.x < (bounds.left + first_->bounds.left) / 2) return NodePosition(this, 0);
  if (p.x < first_->bounds.right) return first_->PositionAtPoint(p);
  return second_->PositionAtPoint(p);
}

// --- linear text -----------------------------------------------------------------------

void SolveNode::WriteLinear(LinearWriter* writer, const NodeSelection* mark) {
  // A mark on the template's own level is left to WriteMarked. A mark naming another node is
  // handed on to both parts below.
  if (mark && mark->Names(this)) {
    WriteMarked(writer, mark->start, mark->end);
    return;
  }
  writer->Write(NodePosition(this, 0), "solve(");
  writer->Write(NodePosition(first_, 0), "{");
  Equations()->WriteRows(writer, mark, false);
  writer->Write(NodePosition(first_, first_->itemCount), "},");
  writer->Write(NodePosition(second_, 0), "{");
  second_->WriteLinear(writer, mark);
  writer->Write(NodePosition(second_, second_->itemCount), "})");
}

// --- cursor ---------------------------------------------------------------------------------

namespace {

// The start of the first equation and the end of the last one: the grid's
// cells, not its own level, hold the cursor.
NodePosition FirstEquationStart(MatrixGrid* grid) { return NodePosition(grid->GetCell(0, 0), 0); }

// Needs a grid with at least one row and one column, since the last cell is found by subtracting 1
// from each count.
NodePosition LastEquationEnd(MatrixGrid* grid) {
  const NodeRef cell = grid->GetCell(grid->Rows() - 1, grid->Cols() - 1);
  return NodePosition(cell, cell->itemCount);
}

}  // namespace

// Index 0 is the place before the template and index 1 the place after it. Moving right from 1 or
// left from 0 leads away from the contents and is refused, as are the other directions.
int SolveNode::EnterFrom(NodePosition* pos, int direction) {
  if (direction == kMoveRight && pos->index == 0) {
    *pos = FirstEquationStart(Equations());
    return kNodeDone;
  }
  if (direction == kMoveLeft && pos->index == 1) {
    *pos = NodePosition(second_, second_->itemCount);
    return kNodeDone;
  }
  return kNodeNotPossible;
}

// A child's kNodeNotPossible marks it as the one the cursor is leaving. Moving left out of the
// variables leads to the last equation, and moving left out of the equations leads to index 0;
// moving right mirrors this and ends at index 1.
int SolveNode::LeaveChild(NodePosition* pos, int direction, int firstResult, int secondResult) {
  if (direction == kMoveLeft) {
    if (secondResult == kNodeNotPossible) {
      *pos = LastEquationEnd(Equations());
    } else if (firstResult == kNodeNotPossible) {
      *pos = NodePosition(this, 0);
    } else {
      return kNodeNotPossible;
    }
    return kNodeDone;
  }
  if (direction == kMoveRight) {
    if (firstResult == kNodeNotPossible) {
      *pos = NodePosition(second_, 0);
    } else if (secondResult == kNodeNotPossible) {
      *pos = NodePosition(this, 1);
    } else {
      return kNodeNotPossible;
    }
    return kNodeDone;
  }
  return kNodeNotPossible;
}
