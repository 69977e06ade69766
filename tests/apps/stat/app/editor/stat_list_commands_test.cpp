// The list commands of the Edit menu and the tool bar (its buttons tapped where they are
// drawn), the sort dialogs and the matrix import.
#include "apps/stat/app/editor/stat_editor_fixture.h"

#include <cstring>

#include "apps/stat/app/stat_calc.h"
#include "apps/stat/app/stat_list_selector.h"
#include "apps/stat/app/stat_system_vars.h"
#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "storage/setup_flags.h"
#include "ui/frame_text_source.h"
#include "ui/object_manager.h"

namespace { inline namespace TLX_UNITY_ID {

// Scripted key, pen and command input drives the list editor, and the tests then read back the
// stored lists, the column table and the grid. A script is a run of lines with tab-separated
// arguments, and an answer line stands before the command whose question it settles: 1002 lets the
// command go ahead, 1003 leaves the data alone. Grid controls are pressed by the ids that CellId
// and Header compute, both counting columns from 0, while list numbers and the grid's current row
// count from 1. Results are checked in the store as well as on the grid, because closing a column
// and deleting its list differ just there.
std::string CellId(int i, int j) { return std::to_string(261 + 41 * i + j); }
// A column takes 41 consecutive ids with its header first: Header(2) is 342 and CellId(2, 0) is
// 343. CellId(0, 40) would be 301, which is already Header(1).
std::string Header(int i) { return std::to_string(260 + 41 * i); }

TEST_F(StatEditorTest, DeleteListVariableEmptiesASystemListAndDeletesAUserList) {
  WriteList("system", StatSystemListName(3), {1, 2});
  Script("open\t212\npress\t212\t" + Header(2) + "\nanswer\t1003\ncmd\t1100\nbox\tDelete List|Delete selected list in memory?\n");
  EXPECT_EQ(StaListLength("system", StatSystemListName(3)), 2);
  Script("answer\t1002\ncmd\t1100\n");
  EXPECT_EQ(StaListLength("system", StatSystemListName(3)), 0);
  char folder[9] = {}, name[9] = {};
  // Besides losing its elements, the system list no longer occupies column 3.
  EXPECT_FALSE(ListSysGetColumn(3, folder, name));

  WriteList("main", "mine", {5});
  // Column 3 was freed by the first deletion, so the user list can take the same place and
  // Header(2) addresses it.
  ASSERT_TRUE(ListSysSetColumn(3, "main", "mine"));
  Script("press\t212\t" + Header(0) + "\npress\t212\t" + Header(2) + "\nanswer\t1002\ncmd\t1100\n");
  // A user list goes away as a variable, so the lookup itself must fail with 0x30; a length of 0
  // would not tell an empty list from a deleted one.
  EXPECT_EQ(McsFindVariable("main", "mine"), 0x30);
  EXPECT_FALSE(ListSysGetColumn(3, folder, name));
}

TEST_F(StatEditorTest, InsertCellOnlyInsideOrJustPastTheList) {
  WriteList("system", StatSystemListName(1), {1, 2, 3});
  // Three elements fill rows 0 to 2. Row 3 is the first free one and may take a new element, but
  // row 4 would leave a gap, so the command changes nothing.
  Script("open\t212\npress\t212\t" + CellId(0, 4) + "\ncmd\t1109\n");
  EXPECT_EQ(SystemList(1).size(), 3u);
  Script("press\t212\t" + CellId(0, 3) + "\ntool\t10\n");
  ASSERT_EQ(SystemList(1).size(), 4u);
  DecimalNumber x;
  StaListReadReal("system", StatSystemListName(1), 4, &x);
  // The appended cell has no value yet: it reads as the undefined number, not as 0.
  EXPECT_EQ(BcdClassify(&x), kDecimalUndefined);
  // Inside the list it goes before the row's element.
  Script("press\t212\t" + CellId(0, 0) + "\ncmd\t1109\n");
  const std::vector<std::string> values = SystemList(1);
  ASSERT_EQ(values.size(), 5u);
  // The new element took index 0 and pushed the old first element, 1, to index 1.
  EXPECT_EQ(values[1], "1");
}

TEST_F(StatEditorTest, DeleteCellAndDeleteColumn) {
  WriteList("system", StatSystemListName(1), {1, 2, 3});
  // Deleting a cell asks no question, so no answer is prepared; the elements below move up and {1,
  // 2, 3} becomes {1, 3}.
  Script("open\t212\npress\t212\t" + CellId(0, 1) + "\ncmd\t1102\n");
  EXPECT_EQ(SystemList(1), (std::vector<std::string>{"1", "3"}));
  // Deleting the whole column does ask. The refusal is tried through the tool bar and the consent
  // through the menu command.
  Script("answer\t1003\ntool\t9\n");
  EXPECT_EQ(SystemList(1).size(), 2u);
  Script("answer\t1002\ncmd\t1101\n");
  EXPECT_EQ(StaListLength("system", StatSystemListName(1)), 0);
  EXPECT_EQ(Grid()->CurrentRow(), 1);
}

// The Delete key on a data row runs "Delete" > "Cell"; on the name row it closes the list.
TEST_F(StatEditorTest, TheDeleteKeyDeletesADataRowsCellAndClosesTheNameRowsList) {
  WriteList("system", StatSystemListName(1), {1, 2, 3});
  Script("open\t212\npress\t212\t" + CellId(0, 1) + "\nkey\t600\n");
  EXPECT_EQ(SystemList(1), (std::vector<std::string>{"1", "3"}));
  Script("press\t212\t" + Header(0) + "\nkey\t600\n");
  char folder[9] = {}, name[9] = {};
  EXPECT_FALSE(ListSysGetColumn(1, folder, name));
  // Closing takes the list out of the column table and leaves its two remaining elements in the
  // store.
  EXPECT_EQ(SystemList(1), (std::vector<std::string>{"1", "3"}));
}

TEST_F(StatEditorTest, SortingListsOfDifferentLengthsStopsWithInvalidDimension) {
  WriteList("system", StatSystemListName(1), {3, 1, 2});
  WriteList("system", StatSystemListName(2), {1, 2});
  // Item 2 of the first dialog asks for two lists, so two selection dialogs follow, one for list1
  // and one for list2. The lengths 3 and 2 do not match.
  Script("open\t212\ncmd\t1112\ntap\t0\t1\t2\npress\t0\t1002\ntap\t0\t100\t1\npress\t0\t1002\n"
         "tap\t0\t100\t2\npress\t0\t1002\nbox\tERROR!|Invalid Dimension\n");
  EXPECT_EQ(SystemList(1), (std::vector<std::string>{"3", "1", "2"}));
}

TEST_F(StatEditorTest, TheSecondSelectionLeavesOutTheFirstList) {
  WriteList("system", StatSystemListName(1), {1});
  Script("open\t212\n");
  char folder[9] = {}, name[9] = {};
  uint16_t item = 0;
  // The array holds list 1 for both dialogs. The third constructor argument decides whether it
  // counts: at 0 list 1 is still offered, at 1 it is an earlier choice and disappears.
  const uint16_t chosen[8] = {1, 0};
  {
    StatListSelectDialog first(541, 2, 0, chosen, folder, name, &item);
    EXPECT_NE(first.Selector()->Find(1, false), nullptr);
  }
  StatListSelectDialog second(541, 2, 1, chosen, folder, name, &item);
  EXPECT_EQ(second.Selector()->Find(1, false), nullptr);
  EXPECT_NE(second.Selector()->Find(2, false), nullptr);
}

TEST_F(StatEditorTest, AscendingSortCarriesTheSecondList) {
  WriteList("system", StatSystemListName(1), {3, 1, 2});
  WriteList("system", StatSystemListName(2), {30, 10, 20});
  // The pairs stay together: 3 goes with 30, 1 with 10 and 2 with 20, so ordering list1 reorders
  // list2 in the same way.
  Script("open\t212\ntool\t11\ntap\t0\t1\t2\npress\t0\t1002\ntap\t0\t100\t1\npress\t0\t1002\n"
         "tap\t0\t100\t2\npress\t0\t1002\nbox\tnone\n");
  EXPECT_EQ(SystemList(1), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(SystemList(2), (std::vector<std::string>{"10", "20", "30"}));
  // Item 1 asks for a single list, hence one selection dialog. The descending sort runs on list2
  // alone.
  Script("tool\t12\ntap\t0\t1\t1\npress\t0\t1002\ntap\t0\t100\t2\npress\t0\t1002\nbox\tnone\n");
  EXPECT_EQ(SystemList(2), (std::vector<std::string>{"30", "20", "10"}));
}

TEST_F(StatEditorTest, ADroppedMatrixFillsTheFirstEmptyLists) {
  WriteList("system", StatSystemListName(1), {7});
  // The lists must exist and be empty to receive matrix columns. list1 holds 7 and is passed over,
  // so the two columns land in list2 and list3.
  for (int n = 2; n <= 6; ++n) ASSERT_EQ(StaListCreateEmpty("system", StatSystemListName(n)), 0);
  Script("open\t212\n");
  auto* source = new FrameTextSource;
  driver.Frame()->Add(source, false);
  source->SetText("[[1,2][3,4][5,6]]");
  Grid()->ImportMatrix();
  EXPECT_EQ(SystemList(1), (std::vector<std::string>{"7"}));
  EXPECT_EQ(SystemList(2), (std::vector<std::string>{"1", "3", "5"}));
  EXPECT_EQ(SystemList(3), (std::vector<std::string>{"2", "4", "6"}));
  // The import must leave no _STATMAT variable behind, neither after a success nor, further down,
  // after a refusal.
  EXPECT_EQ(Bytes("@APLWORK", "_STATMAT"), "absent");
  // Seven columns: refused, no list changed.
  source->SetText("[[1,2,3,4,5,6,7]]");
  Grid()->ImportMatrix();
  Script("box\tERROR!|Invalid Dimension\n");
  EXPECT_EQ(SystemList(2), (std::vector<std::string>{"1", "3", "5"}));
  EXPECT_EQ(Bytes("@APLWORK", "_STATMAT"), "absent");
  driver.Frame()->DestroyChild(source, false);
}

TEST_F(StatEditorTest, ConvertToNumbersEvaluatesStoredExpressions) {
  // Without a value for b the entries b+1 and b*2 cannot become numbers and are stored as
  // expressions. Storing b = 2 afterwards gives the conversion something to work with.
  McsDeleteVariable("main", "b");
  Script("open\t212\npress\t212\t" + CellId(0, 0) + "\ntype\tb+1\nkey\t13\ntype\tb*2\nkey\t13\n");
  char folder[9] = "main", name[9] = "b";
  DecimalNumber two(2);
  ASSERT_EQ(McsStoreNumber(folder, name, &two), kMcsOk);
  Script("press\t212\t" + CellId(0, 0) + "\ntool\t4\n");
  StatCellValue cell;
  ASSERT_TRUE(StaListReadCell("system", StatSystemListName(1), 1, &cell));
  EXPECT_EQ(cell.Kind(), kStatCellReal);
  ASSERT_TRUE(StaListReadCell("system", StatSystemListName(1), 2, &cell));
  // With the cursor on a data row the tool converts that one cell, so the second element is still
  // an expression.
  EXPECT_EQ(cell.Kind(), kStatCellExpression);
  // On the name row the whole list.
  Script("press\t212\t" + Header(0) + "\ntool\t4\n");
  // With b = 2 the results are 2+1 = 3 and 2*2 = 4.
  EXPECT_EQ(SystemList(1), (std::vector<std::string>{"3", "4"}));
}

TEST_F(StatEditorTest, ClearAllPutsEverythingBackToTheDefaults) {
  for (int n = 1; n <= 6; ++n) WriteList("system", StatSystemListName(n), {n});
  // This entry makes LISTCAL exist; otherwise its absence after the reset would prove nothing.
  Script("open\t212\npress\t212\t" + std::to_string(240) + "\ntype\tlist1*2\nkey\t13\n");
  ASSERT_NE(Bytes("system", "LISTCAL"), "absent");
  // Both flags get values other than the defaults expected below, which are 1 for flag 6 and 0 for
  // flag 24.
  StupSetFlag(6, 2);
  StupSetFlag(24, 1);
  ASSERT_TRUE(StaWriteResultVar(0xE477, DecimalNumber(5)));
  // A ninth column makes the column count differ from the six that the reset must restore.
  ASSERT_TRUE(ListSysSetColumn(9, "system", StatSystemListName(1)));
  Script("answer\t1003\ncmd\t1105\n");
  EXPECT_EQ(SystemList(2).size(), 1u);
  Script("answer\t1002\ncmd\t1105\n");
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(StaListLength("system", StatSystemListName(n)), 0) << n;
  uint8_t type = 0;
  EXPECT_FALSE(StaFindResultVar(0xE477, &type));
  EXPECT_EQ(Bytes("system", "LISTCAL"), "absent");
  EXPECT_EQ(ListSysGetCount(), 6);
  EXPECT_EQ(StatCalcReadKind(), 0u);
  StatGraphSetting one;
  ASSERT_EQ(one.Load(1), 0);
  EXPECT_TRUE(one.on);
  EXPECT_EQ(StupGetFlag(6), 1);
  EXPECT_EQ(StupGetFlag(24), 0);
  EXPECT_EQ(Grid()->WidthMode(), 3);
  EXPECT_EQ(Grid()->CurrentColumn(), 1);
}

TEST_F(StatEditorTest, JumpsGoToTheEndsOfTheList) {
  std::vector<int> values(20);
  for (int k = 0; k < 20; ++k) values[static_cast<size_t>(k)] = k;
  WriteList("system", StatSystemListName(1), values);
  Script("open\t212\npress\t212\t" + CellId(0, 0) + "\ncmd\t1113\n");
  // The end of a list of 20 elements is row 21, the free row where the next element would go.
  EXPECT_EQ(Grid()->CurrentRow(), 21);
  // The view scrolls just far enough to make the current row the last visible one: with 8 visible
  // rows, the first would be 21 - 8 + 1 = 14.
  EXPECT_EQ(Grid()->FirstRow(), 21 - Grid()->VisibleRows() + 1);
  EXPECT_TRUE(Grid()->CurrentInView());
  Script("cmd\t1114\n");
  EXPECT_EQ(Grid()->CurrentRow(), 1);
  EXPECT_EQ(Grid()->FirstRow(), 1);
}

TEST_F(StatEditorTest, CloseAndOpenAList) {
  WriteList("system", StatSystemListName(2), {4});
  Script("open\t212\npress\t212\t" + Header(1) + "\ncmd\t1103\n");
  char folder[9] = {}, name[9] = {};
  EXPECT_FALSE(ListSysGetColumn(2, folder, name));
  EXPECT_EQ(StaListLength("system", StatSystemListName(2)), 1);
  // The closed list still has its element, so typing its name into the inserted column brings it
  // back in column 2.
  Script("cmd\t1104\ntype\tlist2\nkey\t13\n");
  ASSERT_TRUE(ListSysGetColumn(2, folder, name));
  EXPECT_STREQ(name, StatSystemListName(2));
}

}  // namespace
}  // namespace TLX_UNITY_ID
