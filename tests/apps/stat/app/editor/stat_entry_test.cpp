// The entry line: prompts, the commit of names, values and formulas, and the refused entries.
#include "apps/stat/app/editor/stat_editor_fixture.h"

#include <cstring>

#include "apps/stat/app/editor/base_converter_dialog.h"
#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "ui/object_manager.h"

namespace { inline namespace TLX_UNITY_ID {

// Ids of the grid's objects: the header and the formula cell of slot i, cell (i, j).
std::string Header(int i) { return std::to_string(260 + 41 * i); }
std::string Formula(int i) { return std::to_string(240 + i); }
std::string CellId(int i, int j) { return std::to_string(261 + 41 * i + j); }

TEST_F(StatEditorTest, TypingValuesIntoListOneStoresThem) {
  Script("open\t212\npress\t212\t261\ntype\t1\nkey\t13\ntype\t2\nkey\t13\ntype\t1+2\nkey\t13\n");
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(SystemList(1), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Grid()->CurrentRow(), 4);
  EXPECT_STREQ(Pane()->PromptText(), "[   4]=");
}

TEST_F(StatEditorTest, PromptsNameTheCurrentCell) {
  WriteList("system", StatSystemListName(1), {1, 2, 3, 4, 5, 6});
  Script("open\t212\npress\t212\t" + Header(0) + "\n");
  EXPECT_STREQ(Pane()->PromptText(), "list=");
  EXPECT_EQ(Pane()->Entry()->TextString(), "list1");
  Script("press\t212\t" + CellId(0, 4) + "\n");
  EXPECT_STREQ(Pane()->PromptText(), "[   5]=");
  EXPECT_EQ(Pane()->Entry()->TextString(), "5");
  Script("press\t212\t" + Formula(0) + "\n");
  EXPECT_STREQ(Pane()->PromptText(), "Cal=");
  EXPECT_EQ(Grid()->CurrentRow(), StatListGrid::kFormulaRow);
}

TEST_F(StatEditorTest, ListOneOnTheNameRowAssignsTheSystemList) {
  WriteList("system", StatSystemListName(1), {4});
  ASSERT_EQ(ListSysClearColumn(2), 0);
  Script("open\t212\npress\t212\t" + Header(1) + "\ntype\tlist1\nkey\t13\n");
  char folder[9] = {}, name[9] = {};
  ASSERT_TRUE(ListSysGetColumn(2, folder, name));
  EXPECT_STREQ(folder, "system");
  EXPECT_STREQ(name, "\xE4\x5D");
  EXPECT_EQ(TextOf(Grid()->Header(1)), "list1");
}

TEST_F(StatEditorTest, NameOfANumberVariableAsksBeforeRedefiningIt) {
  char folder[9] = "main", name[9] = "abc";
  DecimalNumber seven(7);
  ASSERT_EQ(McsStoreNumber(folder, name, &seven), kMcsOk);
  ASSERT_EQ(ListSysClearColumn(2), 0);
  const std::string before = Bytes("system", "LISTSYS");
  // Cancel: nothing changes.
  Script("open\t212\npress\t212\t" + Header(1) + "\ntype\tabc\nkey\t13\npress\t0\t1003\n");
  uint8_t type = 0;
  ASSERT_EQ(McsFindVariable("main", "abc", &type), kMcsOk);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(Bytes("system", "LISTSYS"), before);
  // OK: an empty list in its place, shown in the column.
  Script("press\t212\t" + Header(1) + "\ntype\tabc\nkey\t13\npress\t0\t1002\n");
  ASSERT_EQ(McsFindVariable("main", "abc", &type), kMcsOk);
  EXPECT_EQ(type, 10);
  EXPECT_EQ(StaListLength("main", "abc"), 0);
  char f[9] = {}, n[9] = {};
  ASSERT_TRUE(ListSysGetColumn(2, f, n));
  EXPECT_STREQ(f, "main");
  EXPECT_STREQ(n, "abc");
}

TEST_F(StatEditorTest, RefusedEntriesKeepTheTextAndChangeNothing) {
  WriteList("system", StatSystemListName(1), {1, 2});
  const std::string list = Bytes("system", StatSystemListName(1));
  Script("open\t212\npress\t212\t" + CellId(0, 0) + "\ntype\t{1,2,3}\nkey\t13\nbox\tERROR!|Invalid Data Type\n");
  EXPECT_EQ(Pane()->Entry()->TextString(), "{1,2,3}");
  EXPECT_EQ(Bytes("system", StatSystemListName(1)), list);
  EXPECT_EQ(Grid()->CurrentRow(), 1);
  // The text is still there for correction; a corrected entry goes in.
  Script("key\t8\nkey\t8\nkey\t8\nkey\t8\nkey\t8\nkey\t8\nkey\t8\ntype\t9\nkey\t13\nbox\tnone\n");
  EXPECT_EQ(SystemList(1), (std::vector<std::string>{"9", "2"}));
}

TEST_F(StatEditorTest, AnExpressionThatIsNoNumberIsStoredAsIt) {
  McsDeleteVariable("main", "a");
  Script("open\t212\npress\t212\t" + CellId(0, 0) + "\ntype\ta+1\nkey\t13\n");
  StatCellValue cell;
  ASSERT_TRUE(StaListReadCell("system", StatSystemListName(1), 1, &cell));
  EXPECT_EQ(cell.Kind(), kStatCellExpression);
  EXPECT_EQ(TextOf(Grid()->Cell(0, 0)), "a+1");
}

TEST_F(StatEditorTest, AValueBeyondTheEndPadsWithUndefinedValues) {
  WriteList("system", StatSystemListName(1), {1, 2, 3});
  Script("open\t212\nkey\t607\n");
  // Row 10 is the tenth row slot.
  Script("press\t212\t" + CellId(0, 9) + "\ntype\t5\nkey\t13\n");
  const std::vector<std::string> values = SystemList(1);
  ASSERT_EQ(values.size(), 10u);
  EXPECT_EQ(values[9], "5");
  for (int m = 4; m <= 9; ++m) {
    DecimalNumber x;
    StaListReadReal("system", StatSystemListName(1), m, &x);
    EXPECT_EQ(BcdClassify(&x), kDecimalUndefined) << m;
  }
}

TEST_F(StatEditorTest, AListFormulaReplacesTheColumnsListAndStaysShown) {
  WriteList("system", StatSystemListName(1), {1, 2, 3});
  Script("open\t212\npress\t212\t" + Formula(1) + "\ntype\tlist1*2\nkey\t13\n");
  EXPECT_EQ(SystemList(2), (std::vector<std::string>{"2", "4", "6"}));
  EXPECT_STREQ(ListCalGetFormula(2), "list1*2");
  // The formula shows as a text, fitted to the cell.
  EXPECT_EQ(TextOf(Grid()->FormulaCell(1)).rfind("\"list1", 0), 0u);
  // A formula that is no list is refused and keeps the formula that was there.
  Script("press\t212\t" + Formula(1) + "\ntype\t3\nkey\t13\nbox\tERROR!|Invalid Data Type\n");
  EXPECT_STREQ(ListCalGetFormula(2), "list1*2");
  EXPECT_EQ(SystemList(2), (std::vector<std::string>{"2", "4", "6"}));
}

TEST_F(StatEditorTest, AProtectedListDropsTheTypedText) {
  ASSERT_EQ(McsCreateList("system", "xres", 12, 0, 1), kMcsOk);
  ASSERT_TRUE(ListSysSetColumn(2, "system", "xres"));
  Script("open\t212\npress\t212\t" + CellId(1, 0) + "\ntype\t4\nkey\t13\nbox\tERROR!|Locked or Protected\n");
  EXPECT_EQ(StaListLength("system", "xres"), 0);
  EXPECT_EQ(Pane()->Entry()->TextString(), "");
  EXPECT_FALSE(Pane()->Editing());
  EXPECT_EQ(TextOf(Grid()->FormulaCell(1)), "\xEE\x7B");
}

TEST_F(StatEditorTest, TheAccessCodeOpensTheConverterThenCountsAsAFormula) {
  WriteList("system", StatSystemListName(1), {1});
  for (const char* code : {"NORVA7", "norva7"}) {
    // The converter is the dialog in front while it runs: the driver hands it the rows after
    // EXE; closed, the text is evaluated as a formula, which is no list.
    Script("open\t212\npress\t212\t" + Formula(0) + "\ntype\t" + code + "\nkey\t13\n" +
           "text\t0\t120\th\npress\t0\t1000\nbox\tERROR!|Invalid Data Type\n");
    EXPECT_EQ(Pane()->Entry()->TextString(), code);
    Script("key\t27\n");
  }
}

TEST_F(StatEditorTest, EmptyEntryOnTheNameRowClosesTheColumn) {
  Script("open\t212\npress\t212\t" + Header(1) + "\nkey\t8\nkey\t13\n");
  char folder[9] = {}, name[9] = {};
  EXPECT_FALSE(ListSysGetColumn(2, folder, name));
  EXPECT_EQ(Grid()->CurrentRow(), 0);
}

}  // namespace
}  // namespace TLX_UNITY_ID
