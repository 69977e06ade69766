// The grid view on the in-memory screen: headings, cell geometry, scrolling limits, the
// text overflow rule, the scroll bars, the highlights and the select tool.
#include <gtest/gtest.h>

#include <string>

#include "apps/spreadsheet/cells/sprd_cell.h"
#include "sprd_ui_test_util.h"
#include "ui/spreadsheet_options.h"
#include "ui/ui_scroll_bar.h"

namespace { inline namespace TLX_UNITY_ID {

// The bounding box of the ink inside r (left > right when there is none).
UiRect InkBox(const UiRect& r) {
  // The box starts inside out, so the first inked pixel sets all four sides. Without ink it stays
  // that way: for columns 0 to 18 it comes back with left 19 and right -1, which is how callers
  // can tell an empty area.
  UiRect box = UiRect::Of(r.right + 1, r.bottom + 1, r.left - 1, r.top - 1);
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x)
      if (UiGetScreen()->GetPixel(x, y)) {
        // The loop counters are int and the box fields int16_t, so std::min and std::max need the
        // type spelled out and the result narrowed back.
        box.left = static_cast<int16_t>(std::min<int>(box.left, x));
        box.right = static_cast<int16_t>(std::max<int>(box.right, x));
        box.top = static_cast<int16_t>(std::min<int>(box.top, y));
        box.bottom = static_cast<int16_t>(std::max<int>(box.bottom, y));
      }
  return box;
}

// Every test here builds its own grid with MakeGrid, after SetUp has stored the options. Cells are
// addressed row first, then column.
class SprdGridTest : public SprdUiTest {
 protected:
  void SetUp() override {
    SprdUiTest::SetUp();
    // The options record says: no scroll bars, so the cells use the whole window.
    SpreadsheetOptions options;
    options.scrollBars = 0;
    // Movement 1 makes Enter step down one row, which the Enter test takes as its starting state.
    options.cursorMovement = 1;
    ASSERT_EQ(options.Save(), 0);
  }
};

TEST_F(SprdGridTest, NewSheetShowsHeadingsAndFortyPixelColumns) {
  MakeGrid();
  EXPECT_EQ(grid->CellRect(1, 1).left, 20);
  EXPECT_EQ(grid->CellRect(1, 1).top, 11);
  // Column A covers x 20 to 59 and row 1 covers y 11 to 21, to the right of and below the
  // headings. Row 3, column 2 therefore starts at 20 + 40 = 60 and 11 + 2 * 11 = 33.
  EXPECT_EQ(grid->CellRect(1, 1).Width(), 40);
  EXPECT_EQ(grid->CellRect(1, 1).Height(), 11);
  EXPECT_EQ(grid->CellRect(3, 2).left, 60);
  EXPECT_EQ(grid->CellRect(3, 2).top, 33);
  // Lines close each heading cell: column A's right edge, row 1's bottom edge.
  for (int y = 0; y <= 10; ++y) EXPECT_TRUE(Pixel(59, y)) << y;
  for (int y = 0; y <= 10; ++y) EXPECT_TRUE(Pixel(99, y)) << y;
  for (int x = 0; x <= 19; ++x) EXPECT_TRUE(Pixel(x, 21)) << x;
  // Letters and numbers centred in their heading cells.
  struct Heading {
    UiRect cell;
  };
  // These rectangles stop one pixel short of the closing lines at x 59 and 99 and y 10, 21 and 32.
  // With the lines included, InkBox would measure them instead of the letter.
  const Heading headings[] = {{UiRect::Of(20, 0, 58, 9)}, {UiRect::Of(60, 0, 98, 9)}, {UiRect::Of(0, 11, 18, 20)},
                              {UiRect::Of(0, 22, 18, 31)}};
  for (const Heading& h : headings) {
    const UiRect ink = InkBox(h.cell);
    ASSERT_LE(ink.left, ink.right);
    // The left and right margins around the ink may differ by two pixels at most, since a glyph
    // cannot always be centred exactly.
    EXPECT_LE(std::abs((ink.left - h.cell.left) - (h.cell.right - ink.right)), 2) << h.cell.left << "," << h.cell.top;
  }
  EXPECT_EQ(SprdColumnLetters(1).Text(), std::string("A"));
  EXPECT_EQ(SprdColumnLetters(27).Text(), std::string("AA"));
  // Column 64 is 2 * 26 + 12, hence B and L. It is the last column, so 65 yields an empty text.
  EXPECT_EQ(SprdColumnLetters(64).Text(), std::string("BL"));
  EXPECT_EQ(SprdColumnLetters(65).Text(), std::string(""));
  // The cursor starts on A1, a frame around it.
  EXPECT_EQ(grid->CursorCell().row, 1);
  EXPECT_EQ(grid->CursorCell().column, 1);
  EXPECT_TRUE(Pixel(20, 11));
  EXPECT_TRUE(Pixel(59, 21));
}

TEST_F(SprdGridTest, ScrollingStopsOnceTheLastRowAndColumnShow) {
  MakeGrid();
  // More steps than there are rows, so the later calls run against the limit and must leave the
  // grid where it is.
  for (int i = 0; i < 1200; ++i) grid->ScrollBy(1, 0);
  const UiRect last = grid->CellRect(kSprdRows, 1);
  EXPECT_LE(last.bottom, 119) << "row 999 shows whole";
  // Less than one row height is left under the last row, so one scroll step fewer would have cut
  // it off.
  EXPECT_GT(last.bottom + 11, 119) << "and the scrolling stopped as soon as it did";
  for (int i = 0; i < 100; ++i) grid->ScrollBy(0, 1);
  const UiRect bl = grid->CellRect(1, kSprdColumns);
  EXPECT_LE(bl.right, 159) << "column BL shows whole";
  EXPECT_GT(bl.right + 40, 159);
  // The headings follow: row 999's number is drawn, nothing for a row 1000.
  EXPECT_GT(InkBox(UiRect::Of(0, last.top, 18, last.bottom)).right, 0);
  // Back up again.
  for (int i = 0; i < 1200; ++i) grid->ScrollBy(-1, -1);
  // The 1200 steps back also exceed the rows and columns, so both positions must stop at 1 and not
  // run below it.
  EXPECT_EQ(grid->TopRow(), 1);
  EXPECT_EQ(grid->LeftColumn(), 1);
}

TEST_F(SprdGridTest, LongTextSpillsOverEmptyCellsUpToTheNextOne) {
  const char* longText = "\"WWWWWWWWWWWWWWWWWWWW\"";
  sheet->SetCellText(1, 1, longText, 2);
  MakeGrid();
  // The rectangles are copies and stay usable after DropGrid. Later grids have the same size and
  // scroll position, so C1 lies in the same place.
  const UiRect b1 = grid->CellRect(1, 2), c1 = grid->CellRect(1, 3);
  EXPECT_GT(InkBox(UiRect::Of(b1.left, b1.top + 1, b1.right, b1.bottom - 1)).right, 0) << "spills into B1";
  const int spilledIntoC = InkIn(UiRect::Of(c1.left, c1.top + 1, c1.right, c1.bottom - 1));
  EXPECT_GT(spilledIntoC, 0) << "and on into C1 while it is empty";
  // A cell holding something stops it at its left edge: C1 then shows only its own text.
  DropGrid();
  sheet->SetCellText(1, 3, "\"i\"", 2);
  MakeGrid();
  const int withNeighbour = InkIn(UiRect::Of(c1.left, c1.top + 1, c1.right, c1.bottom - 1));
  DropGrid();
  // The grid was built on a raw pointer to the old sheet, so it is dropped before the sheet is
  // replaced. The new sheet has only C1 filled and gives the reference ink count without a long
  // neighbour.
  sheet = std::make_unique<SprdSheet>(1, 1);
  sheet->SetCellText(1, 3, "\"i\"", 2);
  MakeGrid();
  EXPECT_EQ(InkIn(UiRect::Of(c1.left, c1.top + 1, c1.right, c1.bottom - 1)), withNeighbour);
  EXPECT_LT(withNeighbour, spilledIntoC);
  // With A1 empty B1 has no ink at all, so nothing from C1 runs to the left.
  EXPECT_EQ(InkIn(UiRect::Of(b1.left, b1.top + 1, b1.right, b1.bottom - 1)), 0);
}

TEST_F(SprdGridTest, ScrollBarsTakeTenPixelsOnTheRightAndAtTheBottom) {
  MakeGrid();
  EXPECT_FALSE(grid->ScrollBarsShown());
  EXPECT_EQ(grid->CellsArea().right, 159);
  // The right side is the last pixel column, but the bottom is one past the last pixel row, 119.
  // With the bars shown, 149 is thus the column before the vertical bar, while 110 is already the
  // horizontal bar's first row.
  EXPECT_EQ(grid->CellsArea().bottom, 120);
  grid->ShowScrollBars(true);
  ASSERT_NE(grid->VScroll(), nullptr);
  EXPECT_EQ(grid->CellsArea().right, 149);
  EXPECT_EQ(grid->CellsArea().bottom, 110);
  EXPECT_EQ(grid->VScroll()->id, SprdGridView::kVScrollId);
  EXPECT_EQ(grid->HScroll()->id, SprdGridView::kHScrollId);
  EXPECT_EQ(grid->VScroll()->realRect.left, 150);
  EXPECT_EQ(grid->HScroll()->realRect.top, 110);
  EXPECT_EQ(grid->VScroll()->Info().position, 1);
  // A moved bar scrolls the grid.
  UiMessage m;
  // The signal number is built from the bar's id, 16 numbers to an id, plus 8 for a moved bar. The
  // point's x carries the new position, which becomes the top row.
  m.type = kUiMsgSignalBase + SprdGridView::kVScrollId * 16 + 8;
  m.SetPoint(UiPoint{5, 0});
  grid->Message(m);
  EXPECT_EQ(grid->TopRow(), 5);
  grid->ShowScrollBars(false);
  // Hiding the bars leaves a null pointer, so a bar fetched earlier must not be kept across the
  // call.
  EXPECT_EQ(grid->VScroll(), nullptr);
  EXPECT_EQ(grid->CellsArea().right, 159);
  EXPECT_EQ(grid->SaveOptions(), 0);
  SpreadsheetOptions options;
  options.Load();
  EXPECT_EQ(options.scrollBars, 0);
}

TEST_F(SprdGridTest, HighlightsAreInvertedSoAChangeLeavesNoTrace) {
  MakeGrid();
  // This count includes the cursor frame on A1, so the cursor has to be back on A1 before the
  // counts are compared.
  const int before = CountSet(Screen());
  SprdCellRange range;
  range.Set(2, 2, 4, 3);
  grid->SelectRange(range);
  // Inverting can raise or lower the count, depending on what was under the highlight, so only a
  // difference is expected.
  EXPECT_NE(CountSet(Screen()), before);
  grid->ClearSelection();
  grid->SetCursor(SprdCellRef(1, 1), false);
  EXPECT_EQ(CountSet(Screen()), before);
  // A position off the sheet is clamped on each axis separately: row 5000 becomes the last row,
  // column -3 becomes 1.
  grid->SetCursor(SprdCellRef(5000, -3), false);
  EXPECT_EQ(grid->CursorCell().row, kSprdRows);
  EXPECT_EQ(grid->CursorCell().column, 1);
}

TEST_F(SprdGridTest, EnterAndCursorKeysMoveByTheCursorMovement) {
  MakeGrid();
  Key(13);
  EXPECT_EQ(grid->CursorCell().row, 2);
  // Movement 2 sends Enter one column to the right, and 0 leaves the cursor where it is.
  grid->SetCursorMovement(2);
  Key(13);
  EXPECT_EQ(grid->CursorCell().row, 2);
  EXPECT_EQ(grid->CursorCell().column, 2);
  grid->SetCursorMovement(0);
  Key(13);
  EXPECT_EQ(grid->CursorCell().column, 2);
  // From row 2 the first key goes up to row 1 and the second has no effect. The two 608 keys do
  // the same for the column.
  Key(606);
  Key(606);
  EXPECT_EQ(grid->CursorCell().row, 1);
  Key(608);
  Key(608);
  EXPECT_EQ(grid->CursorCell().column, 1);
  // Five steps right lead from column 1 to 6. Only three whole columns fit in the 140 pixels
  // beside the row headings, so the grid has to scroll.
  for (int i = 0; i < 5; ++i) Key(609);
  EXPECT_EQ(grid->CursorCell().column, 6);
  EXPECT_GT(grid->LeftColumn(), 1) << "the cursor is scrolled into view";
}

TEST_F(SprdGridTest, PenDragSelectsAndAutoScrollsNearTheBottom) {
  MakeGrid();
  UiGetObjectManager()->SetFocus(grid);
  const UiRect b2 = grid->CellRect(2, 2), c4 = grid->CellRect(4, 3);
  Pen(kUiMsgPenDown, b2.left + 5, b2.top + 3);
  EXPECT_EQ(grid->CursorCell().row, 2);
  EXPECT_EQ(grid->CursorCell().column, 2);
  Pen(kUiMsgPenMove, c4.left + 5, c4.top + 3);
  Pen(kUiMsgPenUp, c4.left + 5, c4.top + 3);
  ASSERT_TRUE(grid->SelectionShown());
  EXPECT_EQ(grid->Selection().ToText().Text(), std::string("B2:C4"));
  // A click elsewhere drops the selection.
  Pen(kUiMsgPenDown, b2.left + 5, b2.top + 3);
  Pen(kUiMsgPenUp, b2.left + 5, b2.top + 3);
  EXPECT_FALSE(grid->SelectionShown());
  // The pen within 5 pixels of the bottom: one row per tick.
  grid->SetAutoScrollDirection(UiPoint{60, static_cast<int16_t>(grid->CellsArea().bottom - 3)});
  // The cell area ends at 120, so the pen is at y 117, inside the bottom margin; x 60 is far from
  // both sides, hence no column step.
  EXPECT_EQ(grid->ScrollRowStep(), 1);
  EXPECT_EQ(grid->ScrollColumnStep(), 0);
  // The timer message is made by hand, so the test scrolls exactly one row without waiting for a
  // real tick.
  UiMessage tick;
  tick.type = kUiMsgTimer;
  tick.data = SprdGridView::kAutoScrollTimer;
  grid->Message(tick);
  EXPECT_EQ(grid->TopRow(), 2);
}

TEST_F(SprdGridTest, NumbersAreFittedToTheColumnAndRightAligned) {
  sheet->SetCellText(1, 1, "1.23456789012", 2);
  sheet->SetCellText(2, 1, "\"ab\"", 2);
  MakeGrid();
  const SprdCell* a1 = sheet->CellObjectAt(1, 1);
  ASSERT_NE(a1, nullptr);
  SprdCellControl control;
  // This fills in text, font and alignment for a given width without drawing, so the fitting is
  // checked apart from the screen.
  SprdCellDrawText(*a1, 40, &control);
  EXPECT_EQ(control.style, SprdCellControl::kRight);
  EXPECT_LE(UiMeasureText(control.text.Text(), UiGetFont(control.fontId), -1), 40);
  EXPECT_EQ(std::string(control.text.Text()).substr(0, 3), "1.2");
  EXPECT_LE(std::string(control.text.Text()).size(), 6u) << "(40 - 2) / 6 characters";
  SprdCellDrawText(*sheet->CellObjectAt(2, 1), 40, &control);
  EXPECT_EQ(control.style, SprdCellControl::kLeft);
  EXPECT_EQ(std::string(control.text.Text()), "ab");
  // A right-aligned number ends at the cell's right edge.
  const UiRect r = grid->CellRect(1, 1);
  // The search area is inset by one pixel because the cursor frame on A1 would otherwise be the
  // rightmost ink. The cell ends at x 59, so the number must reach at least 56.
  EXPECT_GE(InkBox(UiRect::Of(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1)).right, r.right - 3);
}

}}  // namespace
