// Matrix grids: metrics, the cursor between cells and out of the matrix,
// block selection and deletion, row and column removal, blocks whose source
// has fewer cells, and the searches that meet grids.
#include <gtest/gtest.h>

#include "node_test_util.h"

namespace {
inline namespace TLX_UNITY_ID {

using namespace nodetest;

// A matrix (a grid in brackets) in a row after the text "x".
struct Matrix {
  explicit Matrix(const NodeRef& g) : grid(g), bracket(One<BracketNode>(g)), root(RowOf({Text("x"), bracket})) {}
  MatrixGrid* Grid() const { return AsGridNode(grid); }
  NodeRef Cell(int r, int c) const { return Grid()->GetCell(r, c); }

  NodeRef grid;
  NodeRef bracket;
  NodeRef root;
};

// The selection from a cell to a cell, made on the root.
NodeSelection Select(const Matrix& m, NodePosition anchor, NodePosition cursor) {
  NodeSelection out;
  m.root->SelectionBetween(&anchor, &cursor, &out);
  return out;
}

}  // namespace TLX_UNITY_ID
}  // namespace

TEST(MatrixGridTest, RowsOnTheirOwnBaselinesThreeApartColumnsSevenApart) {
  const NodeRef a = Fixed(10, 12, 4), b = Fixed(6, 9, 0), c = Fixed(4, 6, 1), d = Fixed(12, 10, 2);
  std::vector<NodeRef> cells = {a, b, c, d};
  const NodeRef grid(new MatrixGrid(std::move(cells), 2, 2));
  MeasureAndPlace(grid, 5, 7);
  // Row 0: ascent 9, descent 4; row 1 starts 3 below it: ascent 8, descent 2.
  EXPECT_EQ(a->bounds.bottom - 4, b->bounds.bottom - 0);
  EXPECT_EQ(a->bounds.bottom - 4, 7 + 9);
  EXPECT_EQ(b->bounds.top, 7);
  EXPECT_EQ(c->bounds.bottom - 1, d->bounds.bottom - 2);
  EXPECT_EQ(d->bounds.top, 7 + 13 + 3);
  // Columns: as wide as the widest cell, left edges flush, 7 apart.
  EXPECT_EQ(a->bounds.left, 5);
  EXPECT_EQ(c->bounds.left, 5);
  EXPECT_EQ(b->bounds.left, 5 + 10 + 7);
  EXPECT_EQ(d->bounds.left, 5 + 10 + 7);
  EXPECT_EQ(grid->bounds, UiRect::Of(5, 7, 5 + 10 + 7 + 12, 7 + 13 + 3 + 10));
  EXPECT_EQ(grid->Descent(), (26 + 1) / 2 - 4);
  // The cell ranges: the whole grid from its own edges, a cell from the
  // edges of the row and column before it.
  MatrixGrid* g = AsGridNode(grid);
  EXPECT_EQ(g->CellRangeRect(0, 0, 1, 1).rect, grid->bounds);
  EXPECT_EQ(g->CellRangeRect(1, 1, 1, 1).rect, UiRect::Of(15, 20, 34, 33));
  // Carets at the column boundaries; the grid's own index is a column.
  EXPECT_EQ(grid->CursorPoint(0).x, 5);
  EXPECT_EQ(grid->CursorPoint(1).x, 15);
  EXPECT_EQ(grid->CursorBox(1).top.x, 18);
  EXPECT_EQ(grid->RangeBox(0, 2), UiRect::Of(5, 7, 34, 33));
  EXPECT_EQ(grid->itemCount, 2);
}

TEST(MatrixGridTest, PointsFindTheirCells) {
  const Matrix m(Grid(2, 3, {"a", "bb", "c", "d", "e", "ff"}));
  MeasureAndPlace(m.root, 0, 0);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      const UiRect& b = m.Cell(r, c)->bounds;
      const UiPoint p{static_cast<int16_t>((b.left + b.right) / 2), static_cast<int16_t>((b.top + b.bottom) / 2)};
      EXPECT_EQ(m.root->PositionAtPoint(p).node.Get(), m.Cell(r, c).Get()) << r << "," << c;
    }
}

TEST(MatrixGridTest, RemovingEveryRowOrColumnLeavesOneEmptyCell) {
  const NodeRef grid = Grid(2, 3, {"a", "b", "c", "d", "e", "f"});
  MatrixGrid* g = AsGridNode(grid);
  for (const NodeRef& left :
       {g->RemoveRows(0, 2), g->RemoveColumns(0, 3), grid->DeleteRange(ItemRange{0, 3}), g->RemoveRows(-5, 100)}) {
    MatrixGrid* one = AsGridNode(left);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->Rows(), 1);
    EXPECT_EQ(one->Cols(), 1);
    EXPECT_EQ(one->GetCell(0, 0)->Kind(), kNodeKindText);
    EXPECT_EQ(one->GetCell(0, 0)->itemCount, 0);
  }
  // Some rows or columns: the rest cloned (rows, columns) or shared (range).
  EXPECT_EQ(Linear(g->RemoveRows(0, 1)), "[d,e,f]");
  EXPECT_EQ(Linear(g->RemoveColumns(1, 1)), "[a,c],[d,f]");
  const NodeRef shared = grid->DeleteRange(ItemRange{1, 2});
  EXPECT_EQ(Linear(shared), "[a,c],[d,f]");
  EXPECT_EQ(AsGridNode(shared)->GetCell(0, 1).Get(), g->GetCell(0, 2).Get());
  EXPECT_NE(AsGridNode(g->RemoveColumns(1, 1))->GetCell(0, 1).Get(), g->GetCell(0, 2).Get());
}

TEST(MatrixGridTest, TheCursorBetweenCellsAndOutOfTheMatrix) {
  const Matrix m(Grid(2, 2, {"a", "b", "c", "d"}));
  MeasureAndPlace(m.root, 0, 0);
  // Right from the last column: the grid answers 1, the matrix puts the
  // cursor after itself.
  NodePosition pos(m.Cell(0, 1), 1);
  EXPECT_EQ(m.grid->MoveCursor(&pos, kMoveRight, true), kNodeNotPossible);
  EXPECT_EQ(m.root->MoveCursor(&pos, kMoveRight, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(m.root, 2));
  // Up from the first row: 1 all the way up, and the cursor stays.
  pos = NodePosition(m.Cell(0, 0), 1);
  EXPECT_EQ(m.root->MoveCursor(&pos, kMoveUp, false), kNodeNotPossible);
  EXPECT_EQ(pos, NodePosition(m.Cell(0, 0), 1));
  // Between cells at the caret's point.
  pos = NodePosition(m.Cell(0, 0), 1);
  EXPECT_EQ(m.root->MoveCursor(&pos, kMoveDown, false), kNodeDone);
  EXPECT_EQ(pos.node.Get(), m.Cell(1, 0).Get());
  pos = NodePosition(m.Cell(1, 1), 0);
  EXPECT_EQ(m.root->MoveCursor(&pos, kMoveLeft, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(m.Cell(1, 0), 1));
  pos = NodePosition(m.Cell(1, 0), 1);
  EXPECT_EQ(m.root->MoveCursor(&pos, kMoveRight, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(m.Cell(1, 1), 0));
  // Entering from the sides: the entry row, first cell or last.
  pos = NodePosition(m.root, 1);
  EXPECT_EQ(m.root->MoveCursor(&pos, kMoveRight, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(m.Cell(0, 0), 0));
  pos = NodePosition(m.root, 2);
  EXPECT_EQ(m.root->MoveCursor(&pos, kMoveLeft, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(m.Cell(0, 1), 1));
  // At the grid's own level the index steps over columns.
  pos = NodePosition(m.grid, 0);
  EXPECT_EQ(m.grid->MoveCursor(&pos, kMoveRight, false), kNodeDone);
  EXPECT_EQ(pos, NodePosition(m.grid, 1));
  pos = NodePosition(m.grid, 2);
  EXPECT_EQ(m.grid->MoveCursor(&pos, kMoveRight, false), kNodeNotPossible);
}

TEST(MatrixGridTest, SelectingCellsOfTwoRowsMakesABlockEitherWay) {
  const Matrix m(Grid(3, 2, {"a", "b", "c", "d", "e", "f"}));
  MeasureAndPlace(m.root, 0, 0);
  for (bool forwards : {true, false}) {
    NodePosition from(m.Cell(0, 1), 0), to(m.Cell(1, 1), 1);
    if (!forwards) std::swap(from, to);
    const NodeSelection sel = Select(m, from, to);
    ASSERT_EQ(sel.node->Kind(), kNodeKindGridBlock) << forwards;
    auto* block = static_cast<GridBlock*>(sel.node.Get());
    EXPECT_EQ(block->Source(), m.Grid());
    EXPECT_EQ(block->FirstRow(), 0);
    EXPECT_EQ(block->FirstCol(), 1);
    EXPECT_EQ(block->Rows(), 2);
    EXPECT_EQ(block->Cols(), 1);
    EXPECT_EQ(sel.start, 0);
    EXPECT_EQ(sel.end, 1);
    EXPECT_EQ(Linear(sel.node), "[b],[d]");
    // Its box covers those cells in the matrix.
    EXPECT_EQ(sel.Box(), m.Grid()->CellRangeRect(0, 1, 1, 1).rect);
  }
  // Across columns and rows: the rectangle between them.
  const NodeSelection wide = Select(m, NodePosition(m.Cell(2, 1), 0), NodePosition(m.Cell(1, 0), 0));
  auto* block = static_cast<GridBlock*>(wide.node.Get());
  EXPECT_EQ(block->FirstRow(), 1);
  EXPECT_EQ(block->FirstCol(), 0);
  EXPECT_EQ(block->Rows(), 2);
  EXPECT_EQ(block->Cols(), 2);
  // From a cell to the text before the matrix: the whole matrix.
  EXPECT_EQ(Select(m, NodePosition(m.Cell(1, 1), 0), NodePosition(m.root, 0)), NodeSelection(m.root, 0, 2));
}

TEST(MatrixGridTest, DeletingABlockOfTwoRowsInOneColumn) {
  struct Case {
    int rows, cols;
    std::vector<const char*> cells;
    const char* after;
  };
  const Case cases[] = {
      {3, 1, {"a", "b", "c"}, "x[[c]]"},                             // both rows go
      {2, 2, {"a", "b", "c", "d"}, "x[[b],[d]]"},                    // the column goes
      {3, 2, {"a", "b", "c", "d", "e", "f"}, "x[[,b],[,d],[e,f]]"},  // the cells are emptied
  };
  for (const Case& c : cases) {
    NodeRef g = Grid(c.rows, c.cols);
    for (int i = 0; i < c.rows * c.cols; ++i)
      AsGridNode(g)->SetCell(i / c.cols, i % c.cols, Text(c.cells[static_cast<size_t>(i)]));
    Matrix m(g);
    MeasureAndPlace(m.root, 0, 0);
    const NodeSelection sel = Select(m, NodePosition(m.Cell(0, 0), 0), NodePosition(m.Cell(1, 0), 1));
    ASSERT_EQ(sel.node->Kind(), kNodeKindGridBlock);
    NodePosition cursor;
    const NodeRef root = m.root->DeleteSelection(&sel, &cursor);
    EXPECT_EQ(Linear(root), c.after);
    // The cursor is in the tree, at the start of the first cell of what is
    // left of the block (the new empty top-left cell when it was emptied).
    ASSERT_TRUE(root->IsInTree(cursor.node.Get())) << c.after;
    EXPECT_EQ(cursor.index, 0);
    MatrixGrid* grid = AsGridNode(NodeRef(static_cast<BracketNode*>(AsRow(root)->ChildAt(1))->Child()));
    EXPECT_EQ(cursor.node.Get(), grid->GetCell(0, 0).Get()) << c.after;
  }
}

TEST(MatrixGridTest, AnEmptyCellsRowGoesInAOneColumnGrid) {
  const NodeRef grid = Grid(3, 1, {"a", "", "c"});
  NodePosition pos(AsGridNode(grid)->GetCell(1, 0), 0), cursor;
  int status = -1;
  const NodeRef result = grid->DeleteEmptySlot(&pos, kMoveLeft, &cursor, &status);
  EXPECT_EQ(status, kNodeDone);
  EXPECT_EQ(Linear(result), "[a],[c]");
  EXPECT_EQ(cursor, NodePosition(AsGridNode(result)->GetCell(0, 0), 0));
  // A cell with items keeps its row; in a wider grid an empty cell stays.
  NodePosition full(AsGridNode(grid)->GetCell(0, 0), 0);
  EXPECT_EQ(grid->DeleteEmptySlot(&full, kMoveLeft, &cursor, &status).Get(), grid.Get());
  EXPECT_EQ(status, kNodeNotPossible);
  const NodeRef wide = Grid(2, 2, {"a", "", "c", "d"});
  NodePosition empty(AsGridNode(wide)->GetCell(0, 1), 0);
  EXPECT_EQ(wide->DeleteEmptySlot(&empty, kMoveLeft, &cursor, &status).Get(), wide.Get());
  EXPECT_EQ(status, kNodeNotPossible);
  EXPECT_EQ(Linear(wide), "[a,],[c,d]");
}

TEST(MatrixGridTest, CopyingColumnsAndEditingCells) {
  const NodeRef grid = Grid(2, 3, {"a", "b", "c", "d", "e", "f"});
  EXPECT_EQ(grid->CopyRange(ItemRange{0, 3}).Get(), grid.Get());
  const NodeRef cols = grid->CopyRange(ItemRange{1, 3});
  ASSERT_EQ(cols->Kind(), kNodeKindGridBlock);
  EXPECT_EQ(Linear(cols), "[b,c],[e,f]");
  EXPECT_EQ(grid->CopyRange(ItemRange{2, 2})->itemCount, 0);
  // Text goes into the cell that holds the cursor; nothing at the grid's own level.
  NodePosition pos(AsGridNode(grid)->GetCell(1, 2), 1);
  NodeRef result = grid->InsertText(&pos, "g");
  EXPECT_EQ(Linear(result), "[a,b,c],[d,e,fg]");
  NodePosition own(grid, 1);
  result = grid->InsertText(&own, "z");
  EXPECT_EQ(Linear(result), "[a,b,c],[d,e,fg]");
  // A range of columns at the grid's own level goes.
  const NodeSelection columns(grid, 0, 2);
  NodePosition cursor;
  EXPECT_EQ(Linear(grid->DeleteSelection(&columns, &cursor)), "[c],[fg]");
}

TEST(MatrixGridTest, ABlockOnlyReachesTheCellsItsSourceHas) {
  const NodeRef grid = Grid(2, 2, {"a", "b", "c", "d"});
  const NodeRef ref(new GridBlock(AsGridNode(grid), 1, 1, 3, 3));
  auto* block = static_cast<GridBlock*>(ref.Get());
  EXPECT_EQ(block->Rows(), 1);
  EXPECT_EQ(block->Cols(), 1);
  EXPECT_EQ(block->GetCell(0, 0).Get(), AsGridNode(grid)->GetCell(1, 1).Get());
  EXPECT_FALSE(block->GetCell(1, 1).Raw());
  block->SetCell(2, 2, Text("z"));
  EXPECT_EQ(Linear(grid), "[a,b],[c,d]");
  EXPECT_EQ(Linear(ref), "[d]");
  MeasureAndPlace(grid, 0, 0);
  MeasureAndPlace(ref, 0, 0);
  block->CursorPoint(3);
  block->RangeBox(0, 3);
  NodeCounts counts;
  ref->CountNodes(&counts);
  EXPECT_EQ(counts.nodeCount, 2);
  // A block beyond every cell still saves a grid that reads.
  const NodeRef beyond(new GridBlock(AsGridNode(grid), 5, 5, 6, 6));
  EXPECT_EQ(static_cast<GridBlock*>(beyond.Get())->Rows(), 0);
  int32_t error = -1;
  const NodeRef back = LoadBytes(SaveBytes(beyond.Get()), &error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(back->Kind(), kNodeKindMatrix);
  // A block of another grid deletes nothing here.
  const NodeRef other = Grid(2, 2, {"p", "q", "r", "s"});
  const NodeSelection foreign(NodeRef(new GridBlock(AsGridNode(other), 0, 0, 1, 0)), 0, 1);
  NodePosition cursor;
  EXPECT_EQ(grid->DeleteSelection(&foreign, &cursor).Get(), grid.Get());
  EXPECT_EQ(Linear(grid), "[a,b],[c,d]");
}

TEST(MatrixGridTest, SearchesMeetBlocksThroughTheirGrid) {
  const Matrix m(Grid(2, 2, {"a", "b", "c", "d"}));
  MeasureAndPlace(m.root, 0, 0);
  const NodeSelection sel = Select(m, NodePosition(m.Cell(0, 1), 0), NodePosition(m.Cell(1, 1), 1));
  // The cell of a block is its first cell, found from the matrix.
  const NodeSelection cell = m.root->FindMatrixCell(sel.node.Get());
  EXPECT_EQ(cell.node.Get(), m.bracket.Get());
  EXPECT_EQ(cell.start, 0);
  EXPECT_EQ(cell.end, 1);
  EXPECT_EQ(m.root->FindMatrixCell(m.Cell(1, 0).Get()), NodeSelection::Unsorted(m.bracket.Get(), 1, 0));
  // Carried over to a copy of the tree: the same cells of the copy's grid.
  const NodeRef copy(m.root->Clone());
  const NodeSelection mapped = m.root->MapSelection(copy.Get(), sel);
  ASSERT_EQ(mapped.node->Kind(), kNodeKindGridBlock);
  auto* block = static_cast<GridBlock*>(mapped.node.Get());
  EXPECT_TRUE(copy->IsInTree(block->Source()));
  EXPECT_EQ(block->FirstCol(), 1);
  EXPECT_EQ(block->Rows(), 2);
  EXPECT_EQ(Linear(mapped.node), "[b],[d]");
  // A block's content is its grid.
  EXPECT_EQ(sel.node->InnermostContent(), m.Grid());
  EXPECT_TRUE(sel.node->IsContent(m.Grid()));
  EXPECT_EQ(m.bracket->Content(), m.Grid());
}
