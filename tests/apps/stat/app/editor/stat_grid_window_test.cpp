// The grid (geometry, ranges, moves, fitting) and the window (status line, menus, settings).
#include "apps/stat/app/editor/stat_editor_fixture.h"

#include <cstring>

#include "apps/stat/app/stat_system_vars.h"
#include "cas/core/cas_settings.h"
#include "program/prg_stat_services.h"
#include "storage/mcs_element.h"
#include "storage/setup_flags.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_menu.h"
#include "ui/ui_screen.h"
#include "ui/ui_scroll_bar.h"

namespace { inline namespace TLX_UNITY_ID {

// Checks the grid's layout and limits, then the window's status fields, menus and interpreter
// hooks, by running driver scripts and reading back objects, setup flags and screen pixels. Tests
// that depend on a list, a setting or a block put it in place before the window opens, and those
// on exact geometry resize the grid first. The two helpers serve the scripts: a menu lookup that
// passes a null menu on as null, and a pen step at a rectangle's centre.
UiObject* UiMenuFindItem(UiObject* menu, uint16_t id) { return menu ? menu->Find(id, true) : nullptr; }

// Integer halves: edges 10 and 21 give 15, still inside the rectangle.
std::string PenAt(const UiRect& r) {
  return "pen\t" + std::to_string((r.left + r.right) / 2) + "," + std::to_string((r.top + r.bottom) / 2) + "\n";
}

TEST_F(StatEditorTest, WidthModesShowTwoThreeOrFourColumnsAndSetFlagSix) {
  Script("open\t212\n");
  ASSERT_NE(Grid(), nullptr);
  const UiRect r = Grid()->realRect;
  // A fixed width of 160 makes the column counts and widths independent of the frame's size. Both
  // edges belong to a rectangle, so 0 to 159 is 160 wide.
  Grid()->Resize(UiRect::Of(0, r.top, 159, r.bottom));
  ASSERT_EQ(Grid()->realRect.Width(), 160);
  const struct {
    const char* choice;  // the width chooser's palette: four, two, three columns
    int columns, flag;
  } cases[] = {{"7>2", 2, 0}, {"7>1", 4, 2}, {"7>3", 3, 1}};
  // The flag is the column count less two: 2, 4 and 3 columns store 0, 2 and 1. The cases go up
  // and then down, so slots must be both added and taken away.
  for (const auto& c : cases) {
    Script(std::string("tool\t") + c.choice + "\n");
    EXPECT_EQ(Grid()->VisibleColumns(), c.columns) << c.choice;
    EXPECT_EQ(StupGetFlag(6), c.flag) << c.choice;
    // An unplaced rectangle still measures 1, because its edges are inclusive; a shown header
    // therefore has to be wider than that. The next slot must be back at the empty rectangle.
    EXPECT_TRUE(Grid()->Header(c.columns - 1)->realRect.Width() > 1);
    EXPECT_EQ(Grid()->Header(c.columns)->realRect, UiRect{});
  }
}

TEST_F(StatEditorTest, ObjectsCarryTheirIdsAndRectangles) {
  Script("open\t212\ntool\t7>3\n");
  StatListGrid* g = Grid();
  g->Resize(UiRect::Of(0, g->realRect.top, 159, g->realRect.bottom));
  const UiRect r = g->realRect;
  // P is the step from one column to the next. With W at 37 it is 40, so the lists start at 27, 67
  // and 107 from the grid's left edge.
  const int W = g->ColumnWidth(), P = W + 3;
  ASSERT_EQ(W, 37);
  for (int i = 0; i < 3; ++i) {
    // The ids of a slot run on from its header: slot 0 has header 260 and cells from 261, slot 1
    // has header 301 and cells from 302. The scripts press cells by these numbers, so a changed
    // step breaks them too.
    EXPECT_EQ(g->Header(i)->id, 260 + 41 * i);
    EXPECT_EQ(g->FormulaCell(i)->id, 240 + i);
    EXPECT_EQ(g->Header(i)->realRect, UiRect::Of(r.left + 27 + P * i, r.top + 1, r.left + 28 + P * i + W, r.top + 10));
    EXPECT_EQ(g->FormulaCell(i)->realRect,
              UiRect::Of(r.left + 27 + P * i, r.bottom - 19, r.left + 25 + P * (i + 1), r.bottom - 11));
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(g->Cell(i, j)->id, 261 + 41 * i + j);
      // Rows are nine pixels high and touch: row 0 covers 12 to 20 below the top, row 1 covers 21
      // to 29. The right edge equals the header's, 27 to 65 in the first column, although the two
      // are written differently.
      EXPECT_EQ(g->Cell(i, j)->realRect,
                UiRect::Of(r.left + 27 + P * i, r.top + 12 + 9 * j, r.left + 25 + P * (i + 1), r.top + 20 + 9 * j));
    }
  }
  // Rows that do not fit the height get no rectangle.
  EXPECT_EQ(g->Cell(0, g->VisibleRows())->realRect, UiRect{});
  EXPECT_EQ(g->RowBar()->id, 2002);
  EXPECT_EQ(g->ColumnBar()->id, 2001);
}

// The row numbers as drawn on the screen: each ends a pixel of paper before the line that
// parts them from the first list, instead of running into it, and the longest number a row
// can have fits its label.
TEST_F(StatEditorTest, RowNumbersStandApartFromTheColumnLine) {
  Script("open\t212\n");
  StatListGrid* g = Grid();
  ASSERT_NE(g, nullptr);
  UiScreen* s = UiGetScreen();
  // The line stands one pixel left of the first list, which starts at 27.
  const int line = g->realRect.left + 26;
  ASSERT_GT(g->VisibleRows(), 3);
  for (int j = 0; j < g->VisibleRows(); ++j) {
    const UiTextButton* label = g->RowLabel(j);
    ASSERT_NE(label, nullptr);
    const UiRect r = label->realRect;
    // A row without a rectangle has height 1 and nothing to measure.
    if (r.Height() <= 1) continue;
    EXPECT_LT(r.right, line) << "row " << j + 1 << " label reaches the line";
    int ink = 0;
    for (int y = r.top; y <= r.bottom; ++y) {
      EXPECT_EQ(s->GetPixel(line - 1, y), 0) << "row " << j + 1 << " touches the line at y " << y;
      EXPECT_NE(s->GetPixel(line, y), 0) << "the line is broken at y " << y;
      // Counting stops before the paper column, so the ink found belongs to the number. Without
      // this count an empty label would pass the gap checks.
      for (int x = r.left; x < line - 1; ++x) ink += s->GetPixel(x, y) ? 1 : 0;
    }
    EXPECT_GT(ink, 0) << "row " << j + 1 << " shows no number";
    if (j + 1 < g->VisibleRows() && g->RowLabel(j + 1)->realRect.Height() > 1) {
      EXPECT_LT(r.bottom, g->RowLabel(j + 1)->realRect.top) << "rows " << j + 1 << " and " << j + 2 << " overlap";
    }
  }
  const UiTextButton* first = g->RowLabel(0);
  // 9999 is the highest row number; one pixel of the label's width stays free beside it.
  EXPECT_LE(s->TextWidth("9999", first->GetFont(), -1), first->realRect.Width() - 1);
}

TEST_F(StatEditorTest, RowRangeFollowsTheLongestList) {
  WriteList("system", StatSystemListName(1), {1, 2, 3, 4, 5});
  WriteList("system", StatSystemListName(2), {1, 2, 3, 4, 5, 6});
  Script("open\t212\n");
  // The range ends one row past the longest list, but not below 101: six elements leave it at 101,
  // while 300 give 301.
  EXPECT_EQ(Grid()->RowRangeMax(), 101);
  ASSERT_EQ(McsCreateList("system", StatSystemListName(3), 12, 300, 1), kMcsOk);
  EXPECT_EQ(Grid()->RowRangeMax(), 301);
  // The longest list shrinks here, so the range must come down as well. Lists of 120 and 121
  // elements give 122, which shows that the longer one decides and that no earlier maximum is
  // kept.
  ASSERT_EQ(McsCreateList("system", StatSystemListName(3), 12, 120, 1), kMcsOk);
  ASSERT_EQ(McsCreateList("system", StatSystemListName(4), 12, 121, 1), kMcsOk);
  EXPECT_EQ(Grid()->RowRangeMax(), 122);
}

TEST_F(StatEditorTest, MovesStopAtTheEdges) {
  WriteList("system", StatSystemListName(1), {1});
  Script("open\t212\npress\t212\t261\nkey\t608\n");
  EXPECT_EQ(Grid()->CurrentColumn(), 1);
  // The last data row: Down stays there; the formula row is never a data row. (The cursor is
  // put there directly, past what keys reach in a test, and the window drawn as after a jump.)
  Grid()->SetCurrent(1, 9999);
  Grid()->EnsureVisible(true);
  Grid()->FocusCurrentCell(true);
  Editor()->RepaintNow();
  Script("key\t607\n");
  EXPECT_EQ(Grid()->CurrentRow(), 9999);
  // Slots beyond the visible rows are read too; an empty label counts as 0 and passes.
  for (int j = 0; j < StatListGrid::kRowSlots; ++j) EXPECT_LE(std::atoi(TextOf(Grid()->RowLabel(j)).c_str()), 9999);
  EXPECT_EQ(TextOf(Grid()->RowLabel(Grid()->VisibleRows() - 1)), "9999");
  // The last column: Right stays there.
  Grid()->SetCurrent(99, 0);
  Grid()->EnsureVisible(true);
  Grid()->FocusCurrentCell(true);
  Editor()->RepaintNow();
  Script("key\t609\n");
  EXPECT_EQ(Grid()->CurrentColumn(), 99);
}

TEST_F(StatEditorTest, ANameWiderThanItsColumnEndsInTheEllipsis) {
  WriteList("main", "abcdefgh", {1});
  ASSERT_TRUE(ListSysSetColumn(1, "main", "abcdefgh"));
  Script("open\t212\ntool\t7>1\n");
  const std::string header = TextOf(Grid()->Header(0));
  ASSERT_GE(header.size(), 2u);
  // The ellipsis is one character of two bytes, so these are the last two bytes of the text.
  EXPECT_EQ(header.substr(header.size() - 2), "\xEE\x8F");
  // The full name with an ellipsis would be 10 bytes; fewer means that at least one letter was
  // dropped to make room.
  EXPECT_LT(header.size(), std::strlen("abcdefgh") + 2);
  Script("tool\t7>2\n");
  EXPECT_EQ(TextOf(Grid()->Header(0)), "abcdefgh");
}

TEST_F(StatEditorTest, AngleAndDecimalFieldsCycleTheSettings) {
  CasSetAngleUnit(0);
  StupSetFlag(4, 0);
  Script("open\t212\n");
  StatStatusLine* line = Editor()->Status();
  ASSERT_NE(line, nullptr);
  const std::string angle = PenAt(line->Field(StatStatusLine::kAngleField)->realRect);
  // From 0 each tap steps the flag downwards, wrapping to 2 first: 2, 1, 0. The texts below follow
  // the same order.
  const int expected[] = {2, 1, 0};
  const char* texts[] = {"Gra", "Rad", "Deg"};
  for (int k = 0; k < 3; ++k) {
    Script(angle);
    EXPECT_EQ(StupGetFlag(2), expected[k]) << k;
    EXPECT_EQ(TextOf(line->Field(StatStatusLine::kAngleField)), texts[k]);
  }
  const std::string decimal = PenAt(line->Field(StatStatusLine::kDecimalField)->realRect);
  // One spot is tapped twice, so the second tap must bring the flag and the text back to where
  // they started.
  Script(decimal + "status\t4\tDecimal\n");
  EXPECT_EQ(StupGetFlag(4), 1);
  Script(decimal + "status\t4\tStandard\n");
  EXPECT_EQ(StupGetFlag(4), 0);
}

TEST_F(StatEditorTest, StatWindowAutoChoosesFlagTwentyFour) {
  Script("open\t212\nmenu\t1116\nstatus\t3\t\n");
  // The flag runs against the text: 1 when the field is empty, 0 when it shows "Auto".
  EXPECT_EQ(StupGetFlag(24), 1);
  Script("menu\t1115\nstatus\t3\tAuto\n");
  EXPECT_EQ(StupGetFlag(24), 0);
}

TEST_F(StatEditorTest, LinearRegIsKindFourteenOnlyForFlagOne) {
  // The value 2 is there to show that the choice is equality with 1, not merely a flag that is
  // set.
  for (const auto& c : {std::pair{1, 14}, std::pair{0, 3}, std::pair{2, 3}}) {
    StupSetFlag(51, static_cast<uint8_t>(c.first));
    EXPECT_EQ(StatEditorWindow::CalcKindOf(1311), c.second) << c.first;
  }
  EXPECT_EQ(StatEditorWindow::CalcKindOf(1313), 1);
  EXPECT_EQ(StatEditorWindow::CalcKindOf(1301), 13);
}

TEST_F(StatEditorTest, StatGraphItemsStoreTheirRecords) {
  // The checked item below relies on the reset records, in which the first graph is on.
  ASSERT_EQ(StatSysReset(kStatSysRecords), 0);
  Script("open\t212\n");
  auto* menu = Editor()->MenuBar();
  ASSERT_NE(menu, nullptr);
  const auto* item = dynamic_cast<UiMenuItem*>(UiMenuFindItem(menu, 1410));
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->IsChecked());
  Script("menu\t1410\nmenu\t1402\n");
  StatGraphSetting one, nine;
  // The records are loaded afresh from storage, so this proves that the menu commands stored them,
  // not just that the items changed their marks.
  one.Load(1);
  nine.Load(9);
  EXPECT_FALSE(one.on);
  EXPECT_TRUE(nine.on);
  Script("menu\t1401\n");
  EXPECT_TRUE(StatSysGetFlag());
}

TEST_F(StatEditorTest, SymbolicBlockReducesTheCalcMenu) {
  // The address 1 is a mere marker that cannot be read through; the test needs the menu to ask
  // only whether a block is set. It is set before the window opens and builds its menu.
  CasSetSymbolicBlock(reinterpret_cast<const void*>(1));
  Script("open\t212\n");
  auto* menu = Editor()->MenuBar();
  for (int command : {1313, 1312, 1311, 1300}) EXPECT_NE(UiMenuFindItem(menu, static_cast<uint16_t>(command)), nullptr);
  for (int command : {1310, 1301, 3200, 3211}) EXPECT_EQ(UiMenuFindItem(menu, static_cast<uint16_t>(command)), nullptr);
  // The block outlives the window, so it is taken off for later tests. The checks above do not end
  // the test on failure, which lets this line run regardless.
  CasSetSymbolicBlock(nullptr);
}

TEST_F(StatEditorTest, SettingsBroadcastRefreshesTheStatusLine) {
  CasSetAngleUnit(0);
  Script("open\t212\nstatus\t2\tDeg\n");
  // Written straight to the flag, the change reaches the field through the notice posted next.
  StupSetFlag(2, 1);
  StatusPostModesNotice();
  // Any step lets the queue run.
  Script("open\t212\nstatus\t2\tRad\n");
}

}  // namespace
}  // namespace TLX_UNITY_ID

namespace { inline namespace TLX_UNITY_ID {

TEST_F(StatEditorTest, TheInterpreterReachesTheEditorThroughItsHooks) {
  const PrgStatHooks& hooks = PrgGetStatHooks();
  ASSERT_NE(hooks.listEditorShown, nullptr);
  ASSERT_NE(hooks.listEditorRefresh, nullptr);
  EXPECT_FALSE(hooks.listEditorShown());
  EXPECT_EQ(hooks.listEditorOpen(), 0);
  ASSERT_NE(Editor(), nullptr);
  EXPECT_TRUE(hooks.listEditorShown());
  // After a sort by a program the grid shows the new order; an open edit is dropped.
  WriteList("system", StatSystemListName(1), {3, 1});
  // No EXE key follows, so the typed 9 stays an open edit.
  Script("press\t212\t261\ntype\t9\n");
  ASSERT_TRUE(Pane()->Editing());
  // Stands for the program's sort: memory changes behind the editor, and the grid has to pick it
  // up on the refresh.
  WriteList("system", StatSystemListName(1), {1, 3});
  hooks.listEditorRefresh();
  EXPECT_FALSE(Pane()->Editing());
  EXPECT_EQ(TextOf(Grid()->Cell(0, 0)), "1");
  // DefaultListEditor: column 1, row 1 again.
  Script("press\t212\t" + std::to_string(260 + 41 * 2) + "\n");
  // The press before went to the third header, on the name row, so both column and row have to
  // move for the checks to hold.
  hooks.listEditorResetColumns();
  EXPECT_EQ(Grid()->CurrentColumn(), 1);
  EXPECT_EQ(Grid()->CurrentRow(), 1);
}

}  // namespace
}  // namespace TLX_UNITY_ID
