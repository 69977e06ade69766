// Random pen, key and timer input into a grid with its edit line over random sheets: the
// cursor, anchor and selection stay on the sheet, and every undo step restores the sheet
// it copied.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "apps/spreadsheet/cells/sprd_cell.h"
#include "apps/spreadsheet/ui/sprd_clip_undo.h"
#include "apps/spreadsheet/ui/sprd_edit_line.h"
#include "math2d/edit/clip_item.h"
#include "sprd_ui_test_util.h"
#include "ui/app_frame.h"
#include "ui/spreadsheet_options.h"

namespace { inline namespace TLX_UNITY_ID {

class RandomOwner : public UiWindow, public SprdGridOwner {
 public:
  // The edit line fills the bottom strip: for the window from 200 to 230 used here it runs from
  // 219 to 230, clear of the grid, which ends at 119.
  explicit RandomOwner(const UiRect& rect) : UiWindow(rect, 0) {
    line = new SprdEditLine(UiRect::Of(rect.left, rect.bottom - 11, rect.right, rect.bottom));
    Add(line, false);
  }
  SprdEntryField* EntryField() override { return line->Field(); }
  // Text that the grid hands to its owner goes into the same field that in-cell editing uses, so
  // both paths act on one state.
  void InsertEditText(const char* text) override { line->Field()->InsertText(text); }
  SprdEditLine* line = nullptr;
};

// Writes out what an undo step has to restore: used size, column formats, and format bits and
// entry of the cells. Computed results are not part of it, so a difference in them alone does not
// fail the comparison.
std::string SheetText(const SprdSheet& s) {
  std::string out = std::to_string(s.usedRows) + "x" + std::to_string(s.usedColumns) + ";";
  for (int c = 1; c <= kSprdColumns; ++c) {
    out += std::to_string(s.columnFormats.SizeAt(c)) + ",";
    for (int r = 1; r <= std::max(s.usedRows, 1); ++r) {
      const SprdCellFormat* f = s.CellAt(r, c);
      if (!f) continue;
      out += std::to_string(r) + ":" + std::to_string(c) + "=" + std::to_string(f->FormatBits());
      if (const SprdCell* cell = s.CellObjectAt(r, c)) {
        MbString text;
        cell->EditText(&text);
        out += "'" + std::string(text.Text()) + "'";
      }
      out += ";";
    }
  }
  return out;
}

// Rows and columns count from 1, so a 0, which in a range can stand for a whole row or column, is
// not a cell on the sheet.
bool OnSheet(SprdCellRef cell) {
  return cell.row >= 1 && cell.row <= kSprdRows && cell.column >= 1 && cell.column <= kSprdColumns;
}

class SprdGridRandomTest : public SprdUiTest {};

TEST_F(SprdGridRandomTest, RandomInputKeepsTheGridOnTheSheet) {
  // The fixed seed makes a run repeatable, so the round and step printed with a failure can be
  // reached again.
  std::mt19937 rng(20261214);
  // Gives 0 to n - 1; n must be above 0, as it is the divisor.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* texts[] = {"1", "2.5", "=A1+1", "hello", "=sum(A1:B3)", "{1,2,3}", "=1+", "=A1", "\"x\"", "3E5"};
  // The frame and the owner serve for the whole test, while each round gets a new sheet and grid.
  auto* frame = new AppFrame(UiRect::Of(0, 0, 159, 239), 80);
  UiGetObjectManager()->Add(frame, false);
  auto* owner = new RandomOwner(UiRect::Of(0, 200, 159, 230));
  UiGetObjectManager()->Add(owner, false);
  int undoChecks = 0;
  for (int round = 0; round < 4; ++round) {
    SpreadsheetOptions options;
    // The four rounds use scroll bars 0, 1, 0, 1 and cursor movement 0, 1, 2, 0.
    options.scrollBars = round % 2;
    options.cursorMovement = round % 3;
    ASSERT_EQ(options.Save(), 0);
    // The grid holds a plain pointer to the sheet, so it has to go before the sheet is replaced.
    DropGrid();
    sheet = std::make_unique<SprdSheet>(1, 1);
    // The count is drawn once, in the loop's head: 5 to 44 entries in rows 1 to 30 and columns 1
    // to 8. Positions can repeat, and a later entry then replaces the earlier one.
    for (int i = 0, n = 5 + pick(40); i < n; ++i)
      sheet->SetCellText(1 + pick(30), 1 + pick(8), texts[pick(10)], 2);
    grid = new SprdGridView(UiRect::Of(0, 0, 159, 119), sheet.get(), owner);
    UiGetObjectManager()->Add(grid, false);
    // About one column in three gets a width from 5 to 94.
    for (int c = 1; c <= 8; ++c)
      if (pick(3) == 0) grid->SetColumnWidth(c, 5 + pick(90));
    grid->Redraw();
    UiGetObjectManager()->SetFocus(grid);
    for (int step = 0; step < 500; ++step) {
      // x runs from -5 to 164 and y from -5 to 124, so some points fall just outside the grid's 0
      // to 159 by 0 to 119 on each side.
      const int x = pick(170) - 5, y = pick(130) - 5;
      // Moves have two of the fourteen cases, as a drag needs more of them than presses; 13 goes
      // to the default, a redraw.
      switch (pick(14)) {
        case 0: Pen(kUiMsgPenDown, x, y); break;
        case 1:
        case 2: Pen(kUiMsgPenMove, x, y); break;
        case 3: Pen(kUiMsgPenUp, x, y); break;
        case 4: {
          UiMessage m;
          m.type = pick(2) ? kUiMsgPenEnter : kUiMsgPenLeave;
          m.SetPoint(UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
          grid->Message(m);
          break;
        }
        case 5: {
          UiMessage tick;
          tick.type = kUiMsgTimer;
          tick.data = SprdGridView::kAutoScrollTimer;
          grid->Message(tick);
          break;
        }
        case 6: {
          const int keys[] = {606, 607, 608, 609, 13, 27, 600, 8, 'a', '1', '+', '('};
          Key(keys[pick(12)]);
          break;
        }
        case 7:
          // A new edit is started only when none is open, so the field's text is not swapped under
          // a running tool.
          if (!grid->InCellEditTool()) {
            owner->line->Field()->SetText(texts[pick(10)]);
            grid->StartInCellEdit(pick(2) == 0);
          }
          break;
        case 8: {
          // A changing command, undone and redone.
          if (grid->InCellEditTool()) break;
          // Text and step are noted before the command, to compare with after it. Commands are
          // left out during an in-cell edit, by the check above.
          const std::string before = SheetText(*sheet);
          const FrameRunTarget* previous = frame->FocusAction();
          switch (pick(4)) {
            case 0: grid->ClearSelectedCells(); break;
            case 1: grid->SetSelectionBold(pick(2) == 0); break;
            case 2: {
              ClipTextItem item(texts[pick(10)]);
              grid->PasteData(&item, true);
              break;
            }
            default: {
              // The item is made from the current selection before the cursor moves, so the cells
              // are pasted to a place other than their source.
              std::unique_ptr<SprdClipItem> item(grid->MakeClipItem());
              grid->SetCursor(SprdCellRef(1 + pick(40), 1 + pick(10)), false);
              grid->PasteData(item.get(), true);
              break;
            }
          }
          FrameRunTarget* undo = frame->FocusAction();
          // No step, or still the old one, means that the command registered nothing, so there is
          // no undo to try.
          if (!undo || undo == previous) break;
          const std::string after = SheetText(*sheet);
          // The first run must give the sheet from before the command and the second the one after
          // it, so the round goes on from the changed state.
          undo->Run();
          EXPECT_EQ(SheetText(*sheet), before) << "round " << round << " step " << step;
          undo->Run();
          EXPECT_EQ(SheetText(*sheet), after);
          ++undoChecks;
          break;
        }
        case 9: grid->ScrollBy(pick(21) - 10, pick(9) - 4); break;
        case 10: {
          SprdCellRange r;
          // The corners come in any order and may be 0, which stands for a whole row or column.
          // The checks below still want a shown selection in order and on the sheet.
          r.Set(pick(1000), pick(65), pick(1000), pick(65));
          grid->SelectRange(r);
          break;
        }
        case 11: grid->ShowAnchor(pick(2) == 0); break;
        // Rows from -500 to 1499 and columns from -50 to 149 go far off the sheet on purpose; the
        // grid has to bring the anchor back onto it.
        case 12: grid->SetAnchor(SprdCellRef(pick(2000) - 500, pick(200) - 50), pick(2) == 0); break;
        default: grid->Redraw(); break;
      }
      Settle();
      ASSERT_TRUE(OnSheet(grid->CursorCell())) << step;
      ASSERT_TRUE(OnSheet(grid->AnchorCell())) << step;
      const SprdCellRange s = grid->Selection();
      // The corners are checked only while a selection is shown; a hidden one makes no promise
      // about its values.
      if (grid->SelectionShown()) {
        ASSERT_TRUE(OnSheet(s.First()) && OnSheet(s.Second())) << step;
        ASSERT_LE(s.row1, s.row2);
        ASSERT_LE(s.column1, s.column2);
      }
      ASSERT_GE(grid->TopRow(), 1);
      ASSERT_LE(grid->TopRow(), kSprdRows);
      ASSERT_GE(grid->LeftColumn(), 1);
      ASSERT_LE(grid->LeftColumn(), kSprdColumns);
    }
  }
  // Of 2000 steps about 143 reach the command case, and some of those end early. Asking for more
  // than 40 full checks keeps the test from passing with hardly an undo tried.
  EXPECT_GT(undoChecks, 40);
}

}}  // namespace
