// Grids of cells: MatrixGrid (kind 16) owns rows x columns cells, each a
// whole math tree; GridBlock (kind 17) is a rectangular block of another
// grid's cells, made when several cells are selected or a range of columns
// is copied. Inside its parent a grid is one item per column.
#pragma once

#include <cstdint>
#include <vector>

#include "math2d/nodes/math_node.h"
#include "ui/box_layout.h"

class GridBlock;

class MatrixGrid : public MathNode {
 public:
  // Rows and columns are at least 1 (and at most 32767) whatever is asked.
  // Every cell a new empty text.
  MatrixGrid(int32_t rows, int32_t cols);
  // Resizing: cell (r, c) a clone of the source's, or a new empty text
  // where the source has none.
  MatrixGrid(int32_t rows, int32_t cols, const MatrixGrid& source);
  // Part of a source: cell (r, c) a clone of the source's (r + rowOffset,
  // c + colOffset), or a new empty text outside it.
  MatrixGrid(const MatrixGrid& source, int32_t rowOffset, int32_t colOffset, int32_t rows, int32_t cols);
  // Adopts the cells, row by row (missing or empty-node cells become new
  // empty texts, extra ones are dropped).
  MatrixGrid(std::vector<NodeRef>&& cells, int32_t rows, int32_t cols);
  ~MatrixGrid() override = default;

  int Kind() const override { return kNodeKindMatrix; }
  // Moves the bounds; the cells follow to their places.
  void MoveTo(const UiPoint& topLeft) override;
  // About half the height less 4: the grid's middle sits 4 pixels above the
  // baseline of the row that holds it.
  int16_t Descent() const override { return descent_; }
  // Measures every cell, then the grid's size from the metrics.
  void Measure(UiObject* owner) override;
  // In every row, the cells from column fromItem on.
  void Draw(UiObject* target, int16_t fromItem) override;
  // The whole grid, whatever the range.
  void WriteLinearRange(LinearWriter* writer, int16_t from, int16_t to) override;
  // Each row as "[" cells separated by "," "]", rows separated by ",".
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override;
  UiPoint CursorPoint(int16_t index) override;
  UiLine CursorBox(int16_t index) override;
  UiRect RangeBox(int16_t from, int16_t to) override;
  int16_t IndexAtPoint(const UiPoint& p) override;
  int16_t IndexUnderPoint(const UiPoint& p) override;
  int16_t IndexAfterPoint(const UiPoint& p) override;
  MathNode* Clone() const override;
  NodePosition PositionAtPoint(const UiPoint& p) override;
  // Between cells at the caret's point; at the grid's edge kNodeNotPossible.
  int MoveCursor(NodePosition* pos, int direction, bool enterBoxes) override;
  // Ends in two cells select the block between them (a GridBlock); one end
  // at the grid's own level selects the columns between.
  int SelectionBetween(NodePosition* anchor, NodePosition* cursor, NodeSelection* out) override;
  // The whole grid shares it; an empty range is an empty text; other column
  // ranges a GridBlock over all rows.
  NodeRef CopyRange(ItemRange range) override;
  // In a one-column grid an empty cell's row goes.
  NodeRef DeleteEmptySlot(const NodePosition* pos, int direction, NodePosition* cursor, int* status) override;
  // A GridBlock of this grid: its rows, its columns or its cells go.
  NodeRef DeleteSelection(const NodeSelection* sel, NodePosition* cursor) override;
  // A new grid without the columns (the others shared); a 1 x 1 grid with an
  // empty cell when every column goes.
  NodeRef DeleteRange(ItemRange range) override;
  // Nothing is inserted at the grid's own level.
  NodeRef InsertNode(NodePosition* pos, const NodeRef* node) override;
  NodeRef InsertNodeAt(const NodeRef* node, int16_t index, NodePosition* cursor) override;
  NodeRef InsertText(NodePosition* pos, const char* text) override;
  NodeRef InsertTextAt(const char* text, int16_t index, NodePosition* cursor) override;
  MathNode* Content() override { return this; }
  // Every cell, row by row.
  void ForEachChild(NodeVisitor* visitor) override;
  void CountNodes(NodeCounts* counts) override;
  // int16 rows, int16 columns, then every cell's record row by row.
  void Save(DataStream* stream) override;

  // --- the grid's own operations ------------------------------------------
  // How cells line up in a column: left edges flush.
  virtual int ColumnAlignment() const { return kBoxAlignLeft; }
  // A counted reference to a cell; null (the empty node) outside the grid.
  virtual NodeRef GetCell(int32_t row, int32_t col) const;
  // Stores a cell; nothing outside the grid.
  virtual void SetCell(int32_t row, int32_t col, const NodeRef& cell);
  virtual MbString GridName() const { return MbString("sum"); }
  // The rows and columns that can be reached now.
  virtual int16_t Rows() const { return rows_; }
  virtual int16_t Cols() const { return cols_; }

  // The rows' linear text; without brackets for the "solve(" template.
  void WriteRows(LinearWriter* writer, const NodeSelection* mark, bool brackets);
  // A position at the grid's own level into a cell of the entry row: from
  // the right the cell before the index at its end, from the left the cell
  // at the index at its start; kNodeDone or kNodeNotPossible.
  int EnterCell(NodePosition* pos, int direction);
  // New grids without rows (columns), the other cells cloned; a 1 x 1 grid
  // with an empty cell when none is left.
  NodeRef RemoveRows(int32_t start, int32_t count) const;
  NodeRef RemoveColumns(int32_t start, int32_t count) const;
  // The rectangle over the cells from (r0, c0) to (r1, c1): from the
  // grid's own left and top edges at the first row and column, else from
  // the edges of the row and column before.
  BaselineBox CellRangeRect(int32_t r0, int32_t c0, int32_t r1, int32_t c1) const;
  // The grid's cell layout at a top-left corner: each cell's place, the
  // running row bottoms and column right edges.
  struct Metrics {
    MatrixLayout layout;
    int32_t width = 0;
    int32_t height = 0;
    int32_t descent = 0;
  };
  Metrics ComputeMetrics(UiPoint origin) const;

  int16_t entryRow = 0;

 protected:
  // A grid without cells of its own (a GridBlock).
  MatrixGrid() = default;
  // The block that the selection's node is, when it is a block of this grid.
  GridBlock* BlockOfThis(const NodeSelection* sel);
  NodeRef DeleteBlock(GridBlock* block, NodePosition* cursor);
  // The cell holding a position, or false.
  bool CellHolding(const MathNode* node, int32_t* row, int32_t* col) const;

  int16_t rows_ = 1;
  int16_t cols_ = 1;
  int16_t descent_ = 0;

 private:
  std::vector<NodeRef> cells_;
};

class GridBlock : public MatrixGrid {
 public:
  // The block of source's cells from (firstRow, firstCol) to (lastRow,
  // lastCol); a block of a block is a block of its source. Its bounds are
  // those of its cells as placed in the source.
  GridBlock(MatrixGrid* source, int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol);

  int Kind() const override { return kNodeKindGridBlock; }
  // Only the block's own bounds move, never the cells.
  void MoveTo(const UiPoint& topLeft) override;
  // The rectangle in the source over the block's rows and columns.
  UiRect RangeBox(int16_t from, int16_t to) override;
  MathNode* Clone() const override;
  MathNode* InnermostContent() override;
  bool IsContent(const MathNode* node) override { return node && node == source_.Raw(); }

  NodeRef GetCell(int32_t row, int32_t col) const override;
  void SetCell(int32_t row, int32_t col, const NodeRef& cell) override;
  // Only the part of the block that the source still has.
  int16_t Rows() const override;
  int16_t Cols() const override;

  // CellRangeRect of the source from the block's first cell over that many
  // rows and columns.
  BaselineBox RangeRect(int32_t rowCount, int32_t colCount) const;
  // The source grid; null for a block made over no grid.
  MatrixGrid* Source() const { return static_cast<MatrixGrid*>(source_.Raw()); }
  int16_t FirstRow() const { return firstRow_; }
  int16_t FirstCol() const { return firstCol_; }
  // The block's last cell as made (the source may have fewer cells now).
  int32_t LastRow() const { return firstRow_ + rows_ - 1; }
  int32_t LastCol() const { return firstCol_ + cols_ - 1; }

 private:
  NodeRef source_;
  int16_t firstRow_ = 0;
  int16_t firstCol_ = 0;
};

// The grid a node is (kinds 16 and 17), or null.
MatrixGrid* AsGrid(MathNode* node);
// The node as a kind-16 grid, for the kinds whose child must be one: a grid
// itself, a block's cells cloned into a new grid of its size, any other node
// the one cell of a new 1 x 1 grid.
NodeRef GridOf(const NodeRef& node);
