// Matrix grids and blocks of their cells: metrics, layout, the cursor
// between cells, block selection and deletion, linear text, stored form.
#include "math2d/nodes/matrix_grid.h"

#include <algorithm>

#include "math2d/nodes/box_node.h"
#include "math2d/nodes/linear_writer.h"
#include "math2d/nodes/template_kinds.h"
#include "math2d/nodes/text_node.h"
#include "ui/data_stream.h"

namespace {

// Sizes below 1 become 1, so a grid built by the constructors below has at least one cell.
int16_t Size(int32_t n) { return static_cast<int16_t>(std::clamp<int32_t>(n, 1, 32767)); }

}  // namespace

MatrixGrid* AsGrid(MathNode* node) {
  // The kind is checked before the cast because a static_cast checks nothing itself. Both kinds
  // pass, as a block is a MatrixGrid too.
  if (!node || (node->Kind() != kNodeKindMatrix && node->Kind() != kNodeKindGridBlock)) return nullptr;
  return static_cast<MatrixGrid*>(node);
}

// A matrix comes back as the same shared node, so a change to the result changes the original. A
// block becomes a new grid with clones of the cells it shows, and any other node becomes the
// single cell of a 1 by 1 grid.
NodeRef GridOf(const NodeRef& node) {
  if (node->Kind() == kNodeKindMatrix) return node;
  if (node->Kind() == kNodeKindGridBlock) {
    const auto* block = static_cast<const MatrixGrid*>(node.Get());
    return NodeRef(new MatrixGrid(block->Rows(), block->Cols(), *block));
  }
  std::vector<NodeRef> cells;
  cells.push_back(node);
  return NodeRef(new MatrixGrid(std::move(cells), 1, 1));
}

// --- construction -------------------------------------------------------------------

MatrixGrid::MatrixGrid(int32_t rows, int32_t cols) : rows_(Size(rows)), cols_(Size(cols)) {
  // The items of a grid are its columns: cursor index 0 lies left of the first column and index
  // cols_ right of the last.
  itemCount = cols_;
  cells_.resize(static_cast<size_t>(rows_) * static_cast<size_t>(cols_));
  // After the resize the references are null and would read as the shared empty node, which edits
  // must not change. Each cell therefore gets an empty slot of its own.
  for (NodeRef& cell : cells_) cell = NewEmptySlot();
}

MatrixGrid::MatrixGrid(int32_t rows, int32_t cols, const MatrixGrid& source) : MatrixGrid(source, 0, 0, rows, cols) {}

MatrixGrid::MatrixGrid(const MatrixGrid& source, int32_t rowOffset, int32_t colOffset, int32_t rows, int32_t cols)
    : MathNode(), rows_(Size(rows)), cols_(Size(cols)) {
  itemCount = cols_;
  cells_.resize(static_cast<size_t>(rows_) * static_cast<size_t>(cols_));
  for (int32_t r = 0; r < rows_; ++r)
    for (int32_t c = 0; c < cols_; ++c) {
      // A cell is looked up in the source shifted by the offsets, and whatever falls outside
      // becomes an empty slot. With rowOffset -1 the new row 0 is empty and the old row 0 turns up
      // as row 1.
      const int32_t sr = r + rowOffset, sc = c + colOffset;
      const bool inside = sr >= 0 && sc >= 0 && sr < source.Rows() && sc < source.Cols();
      cells_[static_cast<size_t>(r * cols_ + c)] = inside ? NodeRef(source.GetCell(sr, sc)->Clone()) : NewEmptySlot();
    }
}

MatrixGrid::MatrixGrid(std::vector<NodeRef>&& cells, int32_t rows, int32_t cols)
    : rows_(Size(rows)), cols_(Size(cols)), cells_(std::move(cells)) {
  itemCount = cols_;
  // The list must hold the cells row by row, cols of them to a row. Just its length is corrected
  // here: missing cells are added as null references for OwnSlot to handle, and surplus ones are
  // dropped.
  cells_.resize(static_cast<size_t>(rows_) * static_cast<size_t>(cols_));
  for (NodeRef& cell : cells_) cell = OwnSlot(cell);
}

MathNode* MatrixGrid::Clone() const {
  // Going through Rows, Cols and GetCell copies each cell deeply, so the copy shares none with
  // this grid. Its count is 0 until the caller attaches it.
  auto* copy = new MatrixGrid(Rows(), Cols());
  for (int32_t r = 0; r < Rows(); ++r)
    for (int32_t c = 0; c < Cols(); ++c) copy->SetCell(r, c, NodeRef(GetCell(r, c)->Clone()));
  return copy;
}

NodeRef MatrixGrid::GetCell(int32_t row, int32_t col) const {
  // Outside the grid the answer is a null reference. It reads as the shared empty node, so callers
  // can use -> on it without a check, but they must not edit through it.
  if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return NodeRef();
  return cells_[static_cast<size_t>(row * cols_ + col)];
}

void MatrixGrid::SetCell(int32_t row, int32_t col, const NodeRef& cell) {
  // A cell outside the grid is ignored silently. Inside, the reference is stored as given, without
  // the OwnSlot step of the constructor.
  if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return;
  cells_[static_cast<size_t>(row * cols_ + col)] = cell;
}

bool MatrixGrid::CellHolding(const MathNode* node, int32_t* row, int32_t* col) const {
  // This finds a node that is itself a cell, not one nested deeper in a cell. Without a match row
  // and col keep their old values.
  for (int32_t r = 0; r < Rows(); ++r)
    for (int32_t c = 0; c < Cols(); ++c)
      if (GetCell(r, c).Get() == node) {
        *row = r, *col = c;
        return true;
      }
  return false;
}

// --- metrics and layout ---------------------------------------------------------------

MatrixGrid::Metrics MatrixGrid::ComputeMetrics(UiPoint origin) const {
  const int32_t rows = Rows(), cols = Cols();
  Metrics m{MatrixLayout(rows, cols)};
  if (rows <= 0 || cols <= 0) return m;
  // Both passes below reach these boxes through pointers, so the vector has its full size from the
  // start and must not grow later. The cells themselves are not moved. Their bounds must already
  // hold measured sizes.
  std::vector<BaselineBox> boxes(static_cast<size_t>(rows * cols));
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) {
      const NodeRef cell = GetCell(r, c);
      boxes[static_cast<size_t>(r * cols + c)] = BaselineBox(cell->bounds, cell->Descent());
    }
  // Rows on their own baselines, 3 pixels apart.
  int32_t y = origin.y;
  for (int32_t r = 0; r < rows; ++r) {
    PtrArray row;
    for (int32_t c = 0; c < cols; ++c) row.Add(&boxes[static_cast<size_t>(r * cols + c)]);
    const BaselineBox placed = BoxLayoutRowOnBaseline(row, UiPoint{origin.x, UiClamp16(y)});
    // rowValues keeps the bottom edge of each row. With a bottom at 22 the next row starts at 25.
    m.layout.rowValues[static_cast<size_t>(r)] = placed.rect.bottom;
    y = placed.rect.bottom + 3;
  }
  // Columns as wide as their widest cell, 7 pixels apart.
  int32_t x = origin.x;
  for (int32_t c = 0; c < cols; ++c) {
    PtrArray column;
    for (int32_t r = 0; r < rows; ++r) column.Add(&boxes[static_cast<size_t>(r * cols + c)]);
    BoxLayoutColumn(column, UiPoint{UiClamp16(x), origin.y}, ColumnAlignment(), false);
    // columnValues keeps right edges. With origin 0 and widest cells of 20 and 15 pixels, the
    // edges are 20 and 42, as the second column starts at 27.
    const int32_t right = x + BoxWidest(column);
    m.layout.columnValues[static_cast<size_t>(c)] = UiClamp16(right);
    x = right + 7;
  }
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) m.layout.At(r, c).box = boxes[static_cast<size_t>(r * cols + c)].rect;
  // Both sizes end at the last edge, so no gap is counted behind the last column or row.
  m.width = m.layout.columnValues.back() - origin.x;
  m.height = m.layout.rowValues.back() - origin.y;
  // This puts the middle of the grid about 4 pixels above the baseline: a height of 27 gives 14 -
  // 4 = 10 pixels below it.
  m.descent = (m.height + 1) / 2 - 4;
  return m;
}

void MatrixGrid::Measure(UiObject* owner) {
  // The cells come first because ComputeMetrics reads their bounds. Measure sets just the size of
  // the grid; the cells reach their places in MoveTo.
  for (int32_t r = 0; r < Rows(); ++r)
    for (int32_t c = 0; c < Cols(); ++c) GetCell(r, c)->Measure(owner);
  const Metrics m = ComputeMetrics(UiPoint{bounds.left, bounds.top});
  bounds.right = UiClamp16(bounds.left + m.width);
  bounds.bottom = UiClamp16(bounds.top + m.height);
  descent_ = UiClamp16(m.descent);
}

void MatrixGrid::MoveTo(const UiPoint& topLeft) {
  MathNode::MoveTo(topLeft);
  // The whole layout is computed before the first cell moves, since it is derived from the bounds
  // of the cells.
  Metrics m = ComputeMetrics(topLeft);
  for (int32_t r = 0; r < Rows(); ++r)
    for (int32_t c = 0; c < Cols(); ++c) {
      const UiRect& box = m.layout.At(r, c).box;
      GetCell(r, c)->MoveTo(UiPoint{box.left, box.top});
    }
}

void MatrixGrid::Draw(UiObject* target, int16_t fromItem) {
  // fromItem counts columns here, so the same leading columns are left out of each row. A negative
  // value draws them all.
  for (int32_t r = 0; r < Rows(); ++r)
    for (int32_t c = std::max<int32_t>(fromItem, 0); c < Cols(); ++c) GetCell(r, c)->Draw(target, 0);
}

// All four indexes are inclusive, and those past the grid are pulled back to its last row or
// column. The rectangle starts at the edge of the column or row before, so it takes in the gap:
// with right edges 20 and 42, column 1 alone spans 20 to 42.
BaselineBox MatrixGrid::CellRangeRect(int32_t r0, int32_t c0, int32_t r1, int32_t c1) const {
  const int32_t rows = Rows(), cols = Cols();
  if (rows <= 0 || cols <= 0) return BaselineBox(UiRect::Of(bounds.left, bounds.top, bounds.left, bounds.top), 0);
  Metrics m = ComputeMetrics(UiPoint{bounds.left, bounds.top});
  auto row = [&](int32_t r) { return m.layout.rowValues[static_cast<size_t>(std::clamp(r, 0, rows - 1))]; };
  auto col = [&](int32_t c) { return m.layout.columnValues[static_cast<size_t>(std::clamp(c, 0, cols - 1))]; };
  const int32_t left = c0 < 1 ? bounds.left : col(c0 - 1);
  const int32_t top = r0 < 1 ? bounds.top : row(r0 - 1);
  return BaselineBox(UiRect::Of(left, top, col(c1), row(r1)), 0);
}

// --- caret and points ----------------------------------------------------------------------

UiPoint MatrixGrid::CursorPoint(int16_t index) {
  const Metrics m = ComputeMetrics(UiPoint{bounds.left, bounds.top});
  // The clamp keeps the lookup of column - 1 inside the edges, and index 0 uses the left side of
  // the grid instead.
  const int32_t column = std::clamp<int32_t>(index, 0, Cols());
  const int16_t x = column == 0 ? bounds.left : m.layout.columnValues[static_cast<size_t>(column - 1)];
  return UiPoint{x, static_cast<int16_t>((bounds.top + bounds.bottom) / 2)};
}

UiLine MatrixGrid::CursorBox(int16_t index) {
  // With a first column ending at 20, index 1 puts the caret line at 23, while CursorPoint answers
  // 20 for the same index. Behind the last column the line stands 3 pixels outside the bounds.
  const Metrics m = ComputeMetrics(UiPoint{bounds.left, bounds.top});
  const int32_t column = std::clamp<int32_t>(index, 0, Cols());
  // Between two columns the caret stands in the middle of the gap.
  const int16_t x = column == 0 ? bounds.left : UiClamp16(m.layout.columnValues[static_cast<size_t>(column - 1)] + 3);
  return UiLine{UiPoint{x, bounds.top}, UiPoint{x, bounds.bottom}};
}

UiRect MatrixGrid::RangeBox(int16_t from, int16_t to) {
  return UiRect{CursorPoint(from).x, bounds.top, CursorPoint(to).x, bounds.bottom};
}

int16_t MatrixGrid::IndexAtPoint(const UiPoint& p) {
  const Metrics m = ComputeMetrics(UiPoint{bounds.left, bounds.top});
  const std::vector<int16_t>& right = m.layout.columnValues;
  for (int32_t i = 0; i + 1 < Cols(); ++i)
    if (p.x < (right[static_cast<size_t>(i)] + right[static_cast<size_t>(i + 1)]) / 2) return static_cast<int16_t>(i);
  return Cols();
}

int16_t MatrixGrid::IndexUnderPoint(const UiPoint& p) {
  // A gap counts as part of the column to its right: with right edges 20 and 42, x 22 gives 1.
  // Points left of the grid give 0 and points from the last edge on give Cols().
  const Metrics m = ComputeMetrics(UiPoint{bounds.left, bounds.top});
  for (int32_t i = 0; i < Cols(); ++i)
    if (m.layout.columnValues[static_cast<size_t>(i)] > p.x) return static_cast<int16_t>(i);
  return Cols();
}

int16_t MatrixGrid::IndexAfterPoint(const UiPoint& p) {
  if (p.x < bounds.left) return 0;
  // The boundary behind the column under the point is wanted, hence the 1 added. With edges 20 and
  // 42, x 22 gives 2.
  const int16_t under = IndexUnderPoint(p);
  return under < Cols() ? static_cast<int16_t>(under + 1) : Cols();
}

NodePosition MatrixGrid::PositionAtPoint(const UiPoint& p) {
  if (p.x < bounds.left || Rows() <= 0 || Cols() <= 0) return NodePosition(this, 0);
  const Metrics m = ComputeMetrics(UiPoint{bounds.left, bounds.top});
  // The last row is the default, so a point below the grid still lands in it. A point above falls
  // into row 0, whose bottom is already greater.
  int32_t row = Rows() - 1;
  for (int32_t r = 0; r + 1 < Rows(); ++r)
    if (m.layout.rowValues[static_cast<size_t>(r)] > p.y) {
      row = r;
      break;
    }
  // The gap is shared between its neighbours here: with a right edge at 20, x 22 still goes to
  // that column and x 23 to the next. Further right than 3 pixels behind the last column, the
  // cursor stays on the grid itself.
  for (int32_t c = 0; c < Cols(); ++c)
    if (m.layout.columnValues[static_cast<size_t>(c)] + 3 > p.x) return GetCell(row, c)->PositionAtPoint(p);
  return NodePosition(this, Cols());
}

// --- cursor ----------------------------------------------------------------------------------

int MatrixGrid::EnterCell(NodePosition* pos, int direction) {
  // The column boundary says which column to enter and entryRow says which row. Going left enters
  // the column before the boundary at the end of its cell, going right the one after it at the
  // start.
  const int32_t index = std::clamp<int32_t>(pos->index, 0, Cols());
  if (direction == kMoveLeft && index > 0) {
    const NodeRef cell = GetCell(entryRow, index - 1);
    *pos = NodePosition(cell, cell->itemCount);
    return kNodeDone;
  }
  if (direction == kMoveRight && index < Cols()) {
    *pos = NodePosition(GetCell(entryRow, index), 0);
    return kNodeDone;
  }
  return kNodeNotPossible;
}

int MatrixGrid::MoveCursor(NodePosition* pos, int direction, bool enterBoxes) {
  // On a column boundary the cursor moves sideways only. With enterBoxes it goes into a cell,
  // without it the step passes a whole column.
  if (pos->Names(this)) {
    const int32_t index = std::clamp<int32_t>(pos->index, 0, Cols());
    if (direction == kMoveLeft) {
      if (index <= 0) return kNodeNotPossible;
      if (enterBoxes) return EnterCell(pos, direction);
      pos->index = static_cast<int16_t>(index - 1);
      return kNodeDone;
    }
    if (direction == kMoveRight) {
      if (index >= Cols()) return kNodeNotPossible;
      if (enterBoxes) return EnterCell(pos, direction);
      pos->index = static_cast<int16_t>(index + 1);
      return kNodeDone;
    }
    return kNodeNotPossible;
  }
  const NodeRef keep(this);
  for (int32_t r = 0; r < Rows(); ++r)
    for (int32_t c = 0; c < Cols(); ++c) {
      const NodeRef cell = GetCell(r, c);
      const int answer = cell->MoveCursor(pos, direction, enterBoxes);
      if (answer == kNodeDone) return kNodeDone;
      // kNodeNotHere moves the search on to the next cell. kNodeNotPossible means that this cell
      // holds the cursor but has no further step in the direction, so the grid takes over.
      if (answer != kNodeNotPossible) continue;
      // At the cell's edge: on to the neighbour at the caret's point.
      int32_t nr = r, nc = c;
      if (direction == kMoveUp) --nr;
      if (direction == kMoveDown) ++nr;
      if (direction == kMoveLeft) --nc;
      if (direction == kMoveRight) ++nc;
      // At the outer edge *pos is left as it was, and the node above has to move the cursor out.
      // In a 2 by 2 grid, down from cell (0, 1) goes to (1, 1), but down from there ends here.
      if (nr < 0 || nc < 0 || nr >= Rows() || nc >= Cols()) return kNodeNotPossible;
      *pos = PositionAtCaret(GetCell(nr, nc).Get(), *pos);
      return kNodeDone;
    }
  return kNodeNotHere;
}

// --- selection -----------------------------------------------------------------------------------

int MatrixGrid::SelectionBetween(NodePosition* anchor, NodePosition* cursor, NodeSelection* out) {
  const int own = MathNode::SelectionBetween(anchor, cursor, out);
  if (own == 3) return 3;
  // -1 stands for not found. An end on a column boundary of the grid sets its column alone, so a
  // row that stays -1 marks such an end below.
  int32_t anchorRow = -1, anchorCol = -1, cursorRow = -1, cursorCol = -1;
  if (own == 1) anchorCol = std::clamp<int32_t>(anchor->index, 0, Cols());
  if (own == 2) cursorCol = std::clamp<int32_t>(cursor->index, 0, Cols());
  const NodeRef keep(this);
  for (int32_t r = 0; r < Rows(); ++r)
    for (int32_t c = 0; c < Cols(); ++c) {
      const int answer = GetCell(r, c)->SelectionBetween(anchor, cursor, out);
      // Both ends lie inside one cell, which has already filled out.
      if (answer == 3) return 3;
      if (answer == 1) anchorRow = r, anchorCol = c;
      if (answer == 2) cursorRow = r, cursorCol = c;
    }
  if (anchorCol >= 0 && cursorCol >= 0) {
    // With both ends in cells, the selection is the rectangle between them, whichever corner came
    // first. An anchor in cell (2, 0) and a cursor in (0, 1) give rows 0 to 2 and columns 0 to 1.
    if (anchorRow >= 0 && cursorRow >= 0) {
      NodeRef block(new GridBlock(this, std::min(anchorRow, cursorRow), std::min(anchorCol, cursorCol),
                                  std::max(anchorRow, cursorRow), std::max(anchorCol, cursorCol)));
      *out = NodeSelection(block, 0, block->itemCount);
    } else {
      *out = NodeSelection(this, static_cast<int16_t>(anchorCol), static_cast<int16_t>(cursorCol));
    }
    *anchor = NodePosition(this, static_cast<int16_t>(anchorCol));
    return 1;
  }
  // With one end inside the grid, that end is lifted from its cell to a column boundary of the
  // grid, so that the nodes above can join it with an end outside.
  if (anchorCol >= 0) {
    *anchor = NodePosition(this, static_cast<int16_t>(anchorCol));
    return 1;
  }
  if (cursorCol >= 0) {
    *cursor = NodePosition(this, static_cast<int16_t>(cursorCol));
    return 2;
  }
  return 0;
}

// --- copying, deleting, inserting ---------------------------------------------------------------------

NodeRef MatrixGrid::CopyRange(ItemRange range) {
  const int32_t from = std::clamp<int32_t>(range.from, 0, Cols()), to = std::clamp<int32_t>(range.to, 0, Cols());
  // The full range returns this very grid rather than a copy.
  if (from == 0 && to == Cols()) return NodeRef(this);
  if (from >= to || Rows() <= 0) return NewEmptySlot();
  // The part is a view and not a copy, so later changes of these cells show in it. Block limits
  // are inclusive, hence to - 1: the range 0 to 2 covers columns 0 and 1.
  return NodeRef(new GridBlock(this, 0, from, Rows() - 1, to - 1));
}

NodeRef MatrixGrid::DeleteRange(ItemRange range) {
  const int32_t from = std::clamp<int32_t>(range.from, 0, Cols()), to = std::clamp<int32_t>(range.to, 0, Cols());
  if (from >= to) return NodeRef(this);
  const int32_t cols = Cols() - (to - from);
  // Without columns there is no grid, so deleting them all leaves one empty cell.
  if (cols <= 0 || Rows() <= 0) return NodeRef(new MatrixGrid(1, 1));
  std::vector<NodeRef> cells;
  cells.reserve(static_cast<size_t>(Rows() * cols));
  for (int32_t r = 0; r < Rows(); ++r)
    for (int32_t c = 0; c < Cols(); ++c)
      if (c < from || c >= to) cells.push_back(GetCell(r, c));
  return NodeRef(new MatrixGrid(std::move(cells), Rows(), cols));
}

NodeRef MatrixGrid::RemoveRows(int32_t start, int32_t count) const {
  start = std::clamp<int32_t>(start, 0, Rows());
  // The count is limited to the rows behind start: with 3 rows, start 2 and count 5 remove one
  // row. Removing all of them leaves a 1 by 1 empty grid.
  count = std::clamp<int32_t>(count, 0, Rows() - start);
  const int32_t rows = Rows() - count;
  if (rows <= 0 || Cols() <= 0) return NodeRef(new MatrixGrid(1, 1));
  std::vector<NodeRef> cells;
  cells.reserve(static_cast<size_t>(rows * Cols()));
  for (int32_t r = 0; r < Rows(); ++r)
    for (int32_t c = 0; c < Cols() && (r < start || r >= start + count); ++c)
      cells.push_back(NodeRef(GetCell(r, c)->Clone()));
  return NodeRef(new MatrixGrid(std::move(cells), rows, Cols()));
}

NodeRef MatrixGrid::RemoveColumns(int32_t start, int32_t count) const {
  start = std::clamp<int32_t>(start, 0, Cols());
  // start must be clamped first, because the limit for count is worked out from it.
  count = std::clamp<int32_t>(count, 0, Cols() - start);
  const int32_t cols = Cols() - count;
  if (cols <= 0 || Rows() <= 0) return NodeRef(new MatrixGrid(1, 1));
  std::vector<NodeRef> cells;
  cells.reserve(static_cast<size_t>(Rows() * cols));
  for (int32_t r = 0; r < Rows(); ++r)
    for (int32_t c = 0; c < Cols(); ++c)
      if (c < start || c >= start + count) cells.push_back(NodeRef(GetCell(r, c)->Clone()));
  return NodeRef(new MatrixGrid(std::move(cells), Rows(), cols));
}

// A block made by SelectionBetween is not part of the tree, so Names cannot match it. It is
// recognised by its source being this very grid. The pointer is borrowed from the selection.
GridBlock* MatrixGrid::BlockOfThis(const NodeSelection* sel) {
  MathNode* node = sel->node.Get();
  if (node->Kind() != kNodeKindGridBlock) return nullptr;
  auto* block = static_cast<GridBlock*>(node);
  return block->Source() == this ? block : nullptr;
}

NodeRef MatrixGrid::DeleteBlock(GridBlock* block, NodePosition* cursor) {
  // This holds the block while the cursor is overwritten, and through the block's source_ this
  // grid as well.
  const NodeRef held(block);
  const int32_t rows = Rows(), cols = Cols();
  const int32_t r0 = block->FirstRow(), c0 = block->FirstCol();
  // The last row and column are inclusive and cut to the grid. A block that reaches no cell
  // changes nothing and leaves the cursor alone.
  const int32_t r1 = std::min<int32_t>(r0 + block->Rows(), rows) - 1,
                c1 = std::min<int32_t>(c0 + block->Cols(), cols) - 1;
  if (r1 < r0 || c1 < c0) return NodeRef(this);
  // Full-width blocks are tested first, so a block over the whole grid ends as one empty cell by
  // way of RemoveRows.
  if (c0 == 0 && c1 == cols - 1) {
    NodeRef result = RemoveRows(r0, r1 - r0 + 1);
    auto* grid = static_cast<MatrixGrid*>(result.Get());
    *cursor = NodePosition(grid->GetCell(std::min<int32_t>(r0, grid->Rows() - 1), 0), 0);
    return result;
  }
  // A block of full height removes its columns in the same manner, with the cursor in row 0 of the
  // column that follows or of the new last one.
  if (r0 == 0 && r1 == rows - 1) {
    NodeRef result = RemoveColumns(c0, c1 - c0 + 1);
    auto* grid = static_cast<MatrixGrid*>(result.Get());
    *cursor = NodePosition(grid->GetCell(0, std::min<int32_t>(c0, grid->Cols() - 1)), 0);
    return result;
  }
  // The grid keeps its size: the block's cells become new empty cells, and
  // the cursor goes to the new top-left one of the block.
  std::vector<NodeRef> cells;
  cells.reserve(static_cast<size_t>(rows * cols));
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) {
      const bool inside = r >= r0 && r <= r1 && c >= c0 && c <= c1;
      cells.push_back(inside ? NewEmptySlot() : NodeRef(GetCell(r, c)->Clone()));
    }
  NodeRef result(new MatrixGrid(std::move(cells), rows, cols));
  *cursor = NodePosition(static_cast<MatrixGrid*>(result.Get())->GetCell(r0, c0), 0);
  return result;
}

NodeRef MatrixGrid::DeleteSelection(const NodeSelection* sel, NodePosition* cursor) {
  if (sel->Names(this)) return MathNode::DeleteSelection(sel, cursor);
  // This must come before the walk through the cells, where no cell would recognise a block as
  // part of itself.
  if (GridBlock* block = BlockOfThis(sel)) return DeleteBlock(block, cursor);
  const NodeRef keep(this);
  for (int32_t r = 0; r < Rows(); ++r)
    for (int32_t c = 0; c < Cols(); ++c) SetCell(r, c, GetCell(r, c)->DeleteSelection(sel, cursor));
  return keep;
}

NodeRef MatrixGrid::DeleteEmptySlot(const NodePosition* pos, int direction, NodePosition* cursor, int* status) {
  if (pos->Names(this)) {
    *status = kNodeNotPossible;
    return NodeRef(this);
  }
  const NodeRef keep(this);
  int32_t row = 0, col = 0;
  // A row can go this way in a grid of one column, and just when the cursor is in the cell itself.
  // In wider grids, or with the cursor nested deeper, the cells handle the step below.
  if (Cols() == 1 && CellHolding(pos->node.Get(), &row, &col)) {
    // Only an empty cell's row goes, so that nothing typed is lost.
    if (GetCell(row, col)->itemCount != 0) {
      *status = kNodeNotPossible;
      return keep;
    }
    // From a 3 by 1 grid a 2 by 1 grid remains. When the only row goes, RemoveRows still supplies
    // one empty cell for the cursor to stand in.
    NodeRef result = RemoveRows(row, 1);
    *cursor = NodePosition(static_cast<MatrixGrid*>(result.Get())->GetCell(0, 0), 0);
    *status = kNodeDone;
    return result;
  }
  *status = kNodeNotHere;
  // Both loops test the status, so the first cell that knows the position ends the search and its
  // answer is kept.
  for (int32_t r = 0; r < Rows() && *status == kNodeNotHere; ++r)
    for (int32_t c = 0; c < Cols() && *status == kNodeNotHere; ++c)
      SetCell(r, c, GetCell(r, c)->DeleteEmptySlot(pos, direction, cursor, status));
  return keep;
}

NodeRef MatrixGrid::InsertNode(NodePosition* pos, const NodeRef* node) {
  // Between columns there is no place for a single node, so nothing is inserted and the cursor
  // does not move.
  if (pos->Names(this)) return NodeRef(this);
  const NodeRef keep(this);
  const NodePosition before = *pos;
  for (int32_t r = 0; r < Rows(); ++r)
    for (int32_t c = 0; c < Cols(); ++c) {
      SetCell(r, c, GetCell(r, c)->InsertNode(pos, node));
      // A changed position shows that the cell took the node. Stopping at once keeps a later cell,
      // which may share the node now named, from inserting it again.
      if (!(*pos == before)) return keep;
    }
  return keep;
}

NodeRef MatrixGrid::InsertText(NodePosition* pos, const char* text) {
  if (pos->Names(this)) return NodeRef(this);
  const NodeRef keep(this);
  const NodePosition before = *pos;
  for (int32_t r = 0; r < Rows(); ++r)
    for (int32_t c = 0; c < Cols(); ++c) {
      SetCell(r, c, GetCell(r, c)->InsertText(pos, text));
      // The same test as in InsertNode: the text is in as soon as the cursor has moved.
      if (!(*pos == before)) return keep;
    }
  return keep;
}

NodeRef MatrixGrid::InsertNodeAt(const NodeRef*, int16_t, NodePosition*) { return NodeRef(this); }

NodeRef MatrixGrid::InsertTextAt(const char*, int16_t, NodePosition*) { return NodeRef(this); }

// --- linear text, children, stored form -------------------------------------------------------------

void MatrixGrid::WriteLinearRange(LinearWriter* writer, int16_t, int16_t) { WriteLinear(writer, nullptr); }

void MatrixGrid::WriteLinear(LinearWriter* writer, const NodeSelection* mark) {
  // A mark on the grid is written by WriteMarked. Any other mark travels on to the cells, so that
  // one of them can wrap its own part.
  if (mark && mark->Names(this)) {
    WriteMarked(writer, mark->start, mark->end);
    return;
  }
  WriteRows(writer, mark, true);
}

// A 2 by 2 grid comes out as "[a,b],[c,d]" with brackets and as "a,b,c,d" without.
void MatrixGrid::WriteRows(LinearWriter* writer, const NodeSelection* mark, bool brackets) {
  if (Rows() <= 0 || Cols() <= 0) {
    writer->Write(NodePosition(this, 0), "");
    return;
  }
  // Each piece of text is tied to a cursor position, so that an offset in the text leads back into
  // a cell. An opening bracket belongs to the start of its row, and a comma or closing bracket to
  // the end of the cell before it, also across rows.
  NodePosition lastEnd;
  for (int32_t r = 0; r < Rows(); ++r) {
    if (r > 0) writer->Write(lastEnd, ",");
    if (brackets) writer->Write(NodePosition(GetCell(r, 0), 0), "[");
    for (int32_t c = 0; c < Cols(); ++c) {
      const NodeRef cell = GetCell(r, c);
      cell->WriteLinear(writer, mark);
      lastEnd = NodePosition(cell, cell->itemCount);
      if (c + 1 < Cols()) writer->Write(lastEnd, ",");
    }
    if (brackets) writer->Write(lastEnd, "]");
  }
}

void MatrixGrid::ForEachChild(NodeVisitor* visitor) {
  // Once something is found, the inner condition stops further visits. The row-by-row order also
  // fixes the ordinals of the nodes inside the cells.
  for (int32_t r = 0; r < Rows(); ++r)
    for (int32_t c = 0; c < Cols() && !visitor->found; ++c) visitor->Visit(GetCell(r, c).Get());
}

void MatrixGrid::CountNodes(NodeCounts* counts) {
  ++counts->nodeCount;
  // Rows, Cols and GetCell limit the count to the cells that a block shows, not all of its source.
  for (int32_t r = 0; r < Rows(); ++r)
    for (int32_t c = 0; c < Cols(); ++c) GetCell(r, c)->CountNodes(counts);
}

void MatrixGrid::Save(DataStream* stream) {
  // A block that no longer reaches any cell of its source is saved as the
  // smallest grid there is, so that the record still reads.
  if (Rows() <= 0 || Cols() <= 0) {
    stream->WriteInt16(1);
    stream->WriteInt16(1);
    // The text lives on the stack until the end of this statement. It must not be kept in a
    // NodeRef, whose release would delete it.
    TextNode(MbString()).SaveNode(stream);
    return;
  }
  // LoadMatrix reads the same order: rows, columns, then the cells row by row. A block stores the
  // part it shows.
  stream->WriteInt16(Rows());
  stream->WriteInt16(Cols());
  for (int32_t r = 0; r < Rows(); ++r)
    for (int32_t c = 0; c < Cols(); ++c) GetCell(r, c)->SaveNode(stream);
}

// --- blocks ----------------------------------------------------------------------------------------------

GridBlock::GridBlock(MatrixGrid* source, int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol) {
  // A block of a block is traced back to the underlying grid by adding the offsets, so blocks do
  // not stack up. Row 2 of a block that starts at row 1 is row 3 of the grid.
  if (source && source->Kind() == kNodeKindGridBlock) {
    auto* block = static_cast<GridBlock*>(source);
    firstRow += block->firstRow_, lastRow += block->firstRow_;
    firstCol += block->firstCol_, lastCol += block->firstCol_;
    source = block->Source();
  }
  if (AsGrid(source)) source_ = NodeRef(source);
  firstRow_ = static_cast<int16_t>(std::clamp<int32_t>(firstRow, 0, 32767));
  firstCol_ = static_cast<int16_t>(std::clamp<int32_t>(firstCol, 0, 32767));
  // rows_ and cols_ keep the size asked for, at least 1, while Rows and Cols tell how much of it
  // the source has. Limits 1 to 3 give 3 rows.
  rows_ = static_cast<int16_t>(std::clamp<int32_t>(lastRow - firstRow_ + 1, 1, 32767));
  cols_ = static_cast<int16_t>(std::clamp<int32_t>(lastCol - firstCol_ + 1, 1, 32767));
  itemCount = cols_;
  bool any = false;
  for (int32_t r = 0; r < Rows(); ++r)
    for (int32_t c = 0; c < Cols(); ++c) {
      const UiRect& b = GetCell(r, c)->bounds;
      // The union starts from the first cell's bounds, so that the initial rectangle of the block
      // does not enter into it.
      if (!any) {
        bounds = b;
      } else {
        bounds.UnionWith(b);
      }
      any = true;
    }
  if (any) {
    const UiRect& first = GetCell(0, 0)->bounds;
    // The union keeps its size but is placed at the first cell's corner. The base version is
    // called because it moves the bounds alone.
    MathNode::MoveTo(UiPoint{first.left, first.top});
  }
}

int16_t GridBlock::Rows() const {
  const MatrixGrid* source = Source();
  if (!source) return 0;
  // With 3 rows in the source and firstRow_ 2, a block of 4 rows shows 1. When firstRow_ lies past
  // the source, the answer is 0, which the grid methods above test for.
  return static_cast<int16_t>(std::clamp<int32_t>(source->Rows() - firstRow_, 0, rows_));
}

int16_t GridBlock::Cols() const {
  const MatrixGrid* source = Source();
  if (!source) return 0;
  return static_cast<int16_t>(std::clamp<int32_t>(source->Cols() - firstCol_, 0, cols_));
}

NodeRef GridBlock::GetCell(int32_t row, int32_t col) const {
  // The check is against the block's own reach, so a neighbouring cell of the source is not handed
  // out as part of the block.
  if (row < 0 || col < 0 || row >= Rows() || col >= Cols()) return NodeRef();
  return Source()->GetCell(row + firstRow_, col + firstCol_);
}

void GridBlock::SetCell(int32_t row, int32_t col, const NodeRef& cell) {
  if (row < 0 || col < 0 || row >= Rows() || col >= Cols()) return;
  // The write goes through to the source, so editing a block changes the matrix it was taken from.
  Source()->SetCell(row + firstRow_, col + firstCol_, cell);
}

// The cells belong to the source grid, which lays them out. Moving them along with the block would
// pull them out of the matrix.
void GridBlock::MoveTo(const UiPoint& topLeft) { MathNode::MoveTo(topLeft); }

BaselineBox GridBlock::RangeRect(int32_t rowCount, int32_t colCount) const {
  const MatrixGrid* source = Source();
  if (!source) return BaselineBox();
  // Counts become inclusive last indexes, hence the - 1. The clamping is left to CellRangeRect.
  return source->CellRangeRect(firstRow_, firstCol_, firstRow_ + rowCount - 1, firstCol_ + colCount - 1);
}

// The range is ignored: a block is shown as selected as a whole.
UiRect GridBlock::RangeBox(int16_t, int16_t) { return RangeRect(Rows(), Cols()).rect; }

MathNode* GridBlock::Clone() const {
  const MatrixGrid* source = Source();
  if (!source) return new MatrixGrid(1, 1);
  // The whole source is copied, and not just the visible cells, so that the same offsets fit the
  // copy. The new block takes its own reference before this local one is released.
  const NodeRef copy(source->Clone());
  return new GridBlock(static_cast<MatrixGrid*>(copy.Get()), firstRow_, firstCol_, firstRow_ + rows_ - 1,
                       firstCol_ + cols_ - 1);
}

MathNode* GridBlock::InnermostContent() {
  MatrixGrid* source = Source();
  return source ? source->InnermostContent() : this;
}
