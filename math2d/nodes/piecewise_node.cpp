// The piecewise template: the braced grid of values and conditions, its
// nested "piecewise(" text and the cursor between its cells.
#include "math2d/nodes/piecewise_node.h"

#include "math2d/nodes/layout_boxes.h"
#include "math2d/nodes/linear_writer.h"
#include "math2d/nodes/matrix_grid.h"

using nodelayout::DrawHandedText;
using nodelayout::Height;

// Draws and writes a piecewise definition whose rows sit in a MatrixGrid, the enclosure's child,
// and moves the cursor through it. Seen from outside, index 0 is in front of the node and index 1
// behind it, and EnterFrom leads from these into the grid. MoveCursor tries the node's own level,
// then the cells, then the grid's level, so a move inside a cell comes before a change of cell or
// leaving the node.
PiecewiseNode::PiecewiseNode(const NodeRef& matrix) : EnclosureNode(GridOf(matrix)) {}

MatrixGrid* PiecewiseNode::Matrix() const { return static_cast<MatrixGrid*>(child_.Get()); }

MathNode* PiecewiseNode::Clone() const { return new PiecewiseNode(NodeRef(child_->Clone())); }

// --- drawing and hit testing ---------------------------------------------------------

void PiecewiseNode::Draw(UiObject* target, int16_t fromItem) {
  if (fromItem != 0) return;
  MatrixGrid* grid = Matrix();
  grid->Draw(target, 0);
  for (int32_t r = 0; r < grid->Rows(); ++r) {
    const NodeRef value = grid->GetCell(r, 0);
    const UiRect& b = value->bounds;
    // The comma stands at the value's right edge, 8 above its baseline: top 20, height 14 and
    // descent 4 give 20 + 10 - 8 = 22.
    const int32_t y = b.top + (Height(value.Get()) - value->Descent()) - 8;
    DrawHandedText(target, UiPoint{b.right, UiClamp16(y)}, ",", nullptr);
  }
  const UiRect content = InnerBox();
  DrawBrace(target,
            UiRect::Of(content.left, SaturateAdd(content.top, 1), SaturateAdd(content.left, 3),
                       UiClamp16(content.top + Height(grid) + 2)),
            +1);
}

NodePosition PiecewiseNode::PositionInContents(const UiPoint& p) {
  const UiRect& m = child_->bounds;
  if (p.x <= m.left) return NodePosition(this, 0);
  // With bounds.right at 105 and the grid's right edge at 100 the limit is 102 - 1 = 101, so x =
  // 102 lands behind the node and 101 still in the grid.
  if (p.x > (bounds.right + m.right) / 2 - 1) return NodePosition(this, 1);
  return child_->PositionAtPoint(p);
}

// --- linear text --------------------------------------------------------------------------

void PiecewiseNode::WriteLinear(LinearWriter* writer, const NodeSelection* mark) {
  if (mark && mark->Names(this)) {
    WriteMarked(writer, mark->start, mark->end);
    return;
  }
  MatrixGrid* grid = Matrix();
  const int32_t n = grid->Rows();
  const bool conditions = grid->Cols() == 2;
  auto value = [&](int32_t r) { grid->GetCell(r, 0)->WriteLinear(writer, mark); };
  auto condition = [&](int32_t r) {
    if (conditions) grid->GetCell(r, 1)->WriteLinear(writer, mark);
  };
  auto afterValue = [&](int32_t r) { return NodePosition(child_, grid->GetCell(r, 0)->itemCount); };
  const NodePosition start(child_, 0), end(child_, child_->itemCount);

  writer->Write(NodePosition(this, 0), "piecewise(");
  // A single row never meets the loop's r + 2 == n test, and the loop would open another command
  // after its only value.
  if (n == 1) {
    condition(0);
    writer->Write(start, ",");
    value(0);
    writer->Write(end, ",)");
    return;
  }
  int32_t open = 1;
  // Each condition is written before its value. Three rows with conditions give
  // piecewise(c0,v0,piecewise(c1,v1,piecewise(c2,v2,1/0))); with the last condition empty,
  // piecewise(c0,v0,piecewise(c1,v1,v2)).
  for (int32_t r = 0; r < n; ++r) {
    condition(r);
    writer->Write(start, ",");
    if (r + 2 == n) {
      const bool lastHasCondition = conditions && grid->GetCell(n - 1, 1)->itemCount > 0;
      value(r);
      if (lastHasCondition) {
        writer->Write(afterValue(r), ",piecewise(");
        condition(r + 1);
        writer->Write(start, ",");
        value(r + 1);
        writer->Write(afterValue(r + 1), ",1/0");
        ++open;
      } else {
        // The last row's value is the otherwise value.
        writer->Write(afterValue(r), ",");
        value(r + 1);
      }
      break;
    }
    value(r);
    writer->Write(afterValue(r), ",piecewise(");
    ++open;
  }
  for (int32_t i = 0; i < open; ++i) writer->Write(end, ")");
}

// --- cursor -----------------------------------------------------------------------------------

int PiecewiseNode::EnterFrom(NodePosition* pos, int direction) {
  if (direction == kMoveLeft && pos->index == 1) {
    *pos = NodePosition(child_, child_->itemCount);
    // pos already stands at the grid's end, so the grid can take the move from there.
    return child_->MoveCursor(pos, kMoveLeft, true);
  }
  if (direction == kMoveRight && pos->index == 0) {
    *pos = NodePosition(child_, 0);
    return child_->MoveCursor(pos, kMoveRight, true);
  }
  return kNodeNotPossible;
}

int PiecewiseNode::MoveCursor(NodePosition* pos, int direction, bool enterBoxes) {
  const int own = Step(pos, direction, enterBoxes);
  if (own == kNodeNotPossible) return enterBoxes ? EnterFrom(pos, direction) : kNodeNotPossible;
  if (own != kNodeNotHere) return own;
  const NodeRef keep(this);
  MatrixGrid* grid = Matrix();
  int32_t row = -1, col = -1;
  for (int32_t r = 0; r < grid->Rows() && row < 0; ++r)
    for (int32_t c = 0; c < grid->Cols(); ++c) {
      // kNodeNotPossible means that the cursor is in this cell but cannot go further inside it,
      // which is how its row and column are found.
      const int answer = grid->GetCell(r, c)->MoveCursor(pos, direction, enterBoxes);
      if (answer == kNodeDone) return kNodeDone;
      if (answer == kNodeNotPossible && row < 0) row = r, col = c;
    }
  if (row < 0) {
    // Only a position at the grid's own level is still this node's.
    if (!pos->Names(grid)) return kNodeNotHere;
    const int answer = grid->MoveCursor(pos, direction, enterBoxes);
    if (answer != kNodeNotPossible) return answer;
    if (direction != kMoveLeft && direction != kMoveRight) return kNodeNotPossible;
    *pos = NodePosition(this, direction == kMoveLeft ? 0 : 1);
    return kNodeDone;
  }
  // Taken before pos changes, so that the neighbouring cell can turn the old caret point into a
  // position of its own.
  const UiPoint p = pos->CursorPoint();
  switch (direction) {
    case kMoveUp:
      if (row == 0) return kNodeNotPossible;
      *pos = grid->GetCell(row - 1, col)->PositionAtPoint(p);
      return kNodeDone;
    case kMoveDown:
      if (row + 1 >= grid->Rows()) return kNodeNotPossible;
      *pos = grid->GetCell(row + 1, col)->PositionAtPoint(p);
      return kNodeDone;
    case kMoveLeft:
      *pos = col == 0 ? NodePosition(this, 0) : grid->GetCell(row, col - 1)->PositionAtPoint(p);
      return kNodeDone;
    // From column 0 of two the move goes to the condition in the same row; from the last column it
    // leaves the node at index 1.
    case kMoveRight:
      *pos = col == 0 && grid->Cols() == 2 ? grid->GetCell(row, 1)->PositionAtPoint(p) : NodePosition(this, 1);
      return kNodeDone;
    default:
      return kNodeNotPossible;
  }
}
