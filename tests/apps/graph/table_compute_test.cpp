// The function table's computation: the items, "FResult" by range and by list, the column
// headers and formulas, editing rows, a traced point appended and a column stored as a list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "apps/graph/entry_text.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/plot_decimal.h"
#include "apps/graph/table_compute.h"
#include "apps/app_data_fixture.h"
#include "cas/core/app_store.h"
#include "graph_window_fixture.h"
#include "storage/mcs_element.h"
#include "storage/mcs_var_query.h"
#include "storage/setup_flags.h"
#include "ui/mb_string.h"

namespace { inline namespace TLX_UNITY_ID {

// The fixture's record writer, reached from a fixture of another family.
struct Records : AppDataTest {
  using AppDataTest::FunctionRecord;
};

// The tests store function records and a range or list, load the items, build "FResult" and read
// its cells back as text. The items stay in the fixture because building, editing and the headers
// take the same object.
class TableComputeTest : public GraphWindowTest {
 protected:
  // Flag 8 picks where the rows come from (0 the range, other values a list), flag 22 turns the
  // derivative columns on and flag 31 picks the function type. Each test starts from a range of y=
  // functions without derivatives.
  void SetUp() override {
    GraphWindowTest::SetUp();
    StupSetFlag(8, 0);
    StupSetFlag(22, 0);
    StupSetFlag(31, 0);
  }
  void TearDown() override {
    SysSetInterruptSource(nullptr);
    GraphWindowTest::TearDown();
  }
  // Function records hold their body as tokens, so readable text has to pass through here before
  // it is stored.
  static std::string Tokens(const std::string& text) {
    MbString out;
    int error = 0;
    TokenTextString(&out, MbString(text.c_str()), &error);
    EXPECT_EQ(error, 0) << text;
    return out.Text();
  }
  // Replaces any variable of that name with a new function record. The type passed here must suit
  // flag 31 for the table to take the function: 3123 goes with 0, 3124 with 1.
  static void Function(const std::string& name, const std::string& parameter, const std::string& body, uint16_t type,
                       uint8_t selected = 1) {
    std::vector<uint8_t> record = Records::FunctionRecord(parameter, Tokens(body), type, 0, selected);
    McsDeleteVariable("system", name.c_str());
    ASSERT_EQ(McsWriteVariable("system", name.c_str(), 72, static_cast<uint32_t>(record.size()), record.data()),
              kMcsOk);
  }
  // Stores start, end and step under the three names that TableBuild reads. The build may change
  // the stored step, so a test that needs a certain step stores the range again.
  static void Range(const char* start, const char* end, const char* step) {
    const DecimalNumber s = Num(start), e = Num(end), d = Num(step);
    ASSERT_EQ(McsStoreSystemNumber("\xE4\x2C", &s), kMcsOk);
    ASSERT_EQ(McsStoreSystemNumber("\xE4\x2D", &e), kMcsOk);
    ASSERT_EQ(McsStoreSystemNumber("\xE4\x2E", &d), kMcsOk);
  }
  // Creates a list with one 12-byte number per value. Elements count from 0, while table rows
  // count from 1, so element 0 becomes row 1.
  static void List(const char* folder, const char* name, std::initializer_list<const char*> values) {
    ASSERT_EQ(McsCreateList(folder, name, 12, static_cast<uint32_t>(values.size()), 1), kMcsOk);
    uint32_t k = 0;
    for (const char* v : values) {
      const DecimalNumber d = Num(v);
      ASSERT_EQ(McsSetListElement(folder, name, 12, k++, 1, &d), kMcsOk);
    }
  }
  // A missing table counts as 0 rows, which lets the refused cases be checked with the same call.
  static int Rows() {
    int rows = 0, columns = 0;
    return TableGetSize(kFunctionTable, &rows, &columns) == 0 ? rows : 0;
  }
  static std::string Cell(int row, int column) { return Text(TableGetCell(kFunctionTable, row, column)); }
  static std::vector<std::string> Headers(const TableItems& items, int columns) {
    std::vector<std::string> out;
    char header[16];
    for (int c = 0; c < columns; ++c) {
      TableColumnHeader(items, c, header);
      out.push_back(header);
    }
    return out;
  }
  TableItems items;
};

TEST_F(TableComputeTest, TheRangeIsCheckedAndTurnedTowardTheEnd) {
  Function("y1", "x", "x^2", 3123);
  ASSERT_EQ(TableLoadItems(&items), 0);
  Range("1", "0", "1");
  ASSERT_EQ(TableBuild(&items), 0);
  DecimalNumber step{};
  McsGetSystemNumber("\xE4\x2E", &step);
  // The range runs down from 1 to 0 with a step of 1, so the build turns the step's sign and
  // stores it back.
  EXPECT_EQ(Text(step), "-1");
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Cell(1, 1), "1");
  EXPECT_EQ(Cell(2, 1), "0");
  EXPECT_EQ(Cell(1, 2), "1");

  Range("0", "1", "0.1");
  ASSERT_EQ(TableBuild(&items), 0);
  ASSERT_EQ(Rows(), 11);
  // Exact equality, not a tolerance: ten decimal steps of 0.1 from 0 must land on 1, or the last
  // row could be lost.
  EXPECT_TRUE(Same(TableGetCell(kFunctionTable, 11, 1), Num("1")));
  EXPECT_EQ(Cell(4, 1), "0.3");
  EXPECT_EQ(Cell(4, 2), "0.09");

  // The row of 0 holds exactly 0 when the steps reach it from below.
  Range("-1", "1", "0.1");
  ASSERT_EQ(TableBuild(&items), 0);
  // Row 11 is -1 + 10 * 0.1. A tiny remainder instead of 0 would put functions such as 1/x beside
  // their undefined point.
  EXPECT_TRUE(Same(TableGetCell(kFunctionTable, 11, 1), Num("0")));

  const struct {
    const char *start, *end, *step;
    int code;
    int rows;
  } cases[] = {
      {"0", "1", "0", kTableBadInput, 0},        {"0", "9999", "1", kTableBadInput, 0},
      {"1", "9999", "1", 0, 9999},               {"0", "40000", "1", kTableBadInput, 0},
  };
  for (const auto& c : cases) {
    Range(c.start, c.end, c.step);
    EXPECT_EQ(TableBuild(&items), c.code) << c.start << " " << c.end << " " << c.step;
    EXPECT_EQ(Rows(), c.rows) << c.end;
  }
  // A start that is no number.
  DecimalNumber undefined;
  BcdSetUndefined(&undefined);
  ASSERT_EQ(McsStoreSystemNumber("\xE4\x2C", &undefined), kMcsOk);
  EXPECT_EQ(TableBuild(&items), kTableBadInput);
  // A variable of another type is no number either.
  Range("1", "2", "1");
  McsDeleteVariable("system", "\xE4\x2D");
  // Eleven characters and a terminator have the length of a number, so only the variable's type
  // gives the text away.
  ASSERT_EQ(McsWriteVariable("system", "\xE4\x2D", 5, 12, "abcdefghijk"), kMcsOk);
  EXPECT_EQ(TableBuild(&items), kTableBadInput);
}

TEST_F(TableComputeTest, ABreakStopsTheBuildAndLeavesNoTable) {
  Function("y1", "x", "x", 3123);
  ASSERT_EQ(TableLoadItems(&items), 0);
  Range("1", "100", "1");
  // Installed after the items are loaded, so only the build meets the interrupt. The break must
  // also remove the rows already computed.
  InterruptAfter::Install(5);
  EXPECT_EQ(TableBuild(&items), kTableBreak);
  EXPECT_FALSE(McsVarExists("system", kFunctionTable));
}

TEST_F(TableComputeTest, TheListGivesTheRowsInItsOrder) {
  Function("y1", "x", "2x", 3123);
  ASSERT_EQ(TableLoadItems(&items), 0);
  // With flag 8 at 1 the values come from list \xE4\x5D. The row order is that of the list, with
  // no sorting and no use of the stored range.
  StupSetFlag(8, 1);
  List("system", "\xE4\x5D", {"1", "2.5", "-3"});
  ASSERT_EQ(TableBuild(&items), 0);
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(Cell(1, 1), "1");
  EXPECT_EQ(Cell(2, 1), "2.5");
  EXPECT_EQ(Cell(3, 1), "-3");
  EXPECT_EQ(Cell(3, 2), "-6");

  // A missing list, an empty one: nothing is left behind.
  StupSetFlag(8, 2);
  McsDeleteVariable("system", "\xE4\x5E");
  // A missing list and an empty one give different codes, and neither leaves the earlier table in
  // place.
  EXPECT_EQ(TableBuild(&items), kTableUndefinedVariable);
  EXPECT_FALSE(McsVarExists("system", kFunctionTable));
  StupSetFlag(8, 3);
  List("system", "\xE4\x5F", {});
  EXPECT_EQ(TableBuild(&items), kTableDimension);
  EXPECT_FALSE(McsVarExists("system", kFunctionTable));

  // The list that "StupList" names, with flag 9 set.
  List("main", "xs", {"4", "5"});
  // Element 0 of "StupList" holds the folder and element 1 the name of the list to use.
  ASSERT_EQ(McsCreateList("system", "StupList", 12, 4, 5), kMcsOk);
  // Full 12-byte arrays, zero after the text, because each list element is 12 bytes long and the
  // short literals alone would be read past their ends.
  char folder[12] = "main", name[12] = "xs";
  ASSERT_EQ(McsSetListElement("system", "StupList", 12, 0, 5, folder), kMcsOk);
  ASSERT_EQ(McsSetListElement("system", "StupList", 12, 1, 5, name), kMcsOk);
  StupSetFlag(8, 7);
  StupSetFlag(9, 1);
  ASSERT_EQ(TableBuild(&items), 0);
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Cell(2, 2), "10");
}

TEST_F(TableComputeTest, TheSheetDecidesTheItems) {
  // Flag 31 = 0 tabulates the y= functions only; the parametric one beside them is passed over.
  Function("y1", "x", "x", 3123);
  Function("xt2", "t", "t", 3124);
  Function("yt2", "t", "t", 3124);
  Function("y3", "x", "x+1", 3123, 0);
  EXPECT_EQ(TableLoadItems(&items), 0);
  EXPECT_EQ(items.count, 1);

  // A checked function of another type first, and nothing of the table's type checked.
  McsDeleteVariable("system", "y1");
  // The checked parametric pair remains and y3 is unchecked, so the code reports the wrong type
  // and not an empty sheet.
  EXPECT_EQ(TableLoadItems(&items), kTableFunctionType);
  // An unchecked function of the table's type met first.
  Function("y1", "x", "x", 3123, 0);
  // The parametric pair is still checked, yet the unchecked y1 met first changes the answer to
  // kTableNoItems.
  EXPECT_EQ(TableLoadItems(&items), kTableNoItems);
  // Nothing at all.
  for (const char* n : {"y1", "xt2", "yt2", "y3"}) McsDeleteVariable("system", n);
  EXPECT_EQ(TableLoadItems(&items), kTableNoItems);
  StupSetFlag(31, 5);
  // No functions are left, so this code comes from the value 5 in flag 31 and not from the sheet.
  EXPECT_EQ(TableLoadItems(&items), kTableFunctionType);
}

TEST_F(TableComputeTest, HeadersAndFormulasFollowTheFirstItem) {
  StupSetFlag(22, 1);
  Function("xt1", "t", "cos(t)", 3124);
  Function("yt1", "t", "sin(t)", 3124);
  StupSetFlag(31, 1);
  ASSERT_EQ(TableLoadItems(&items), 0);
  items.derivatives = 1;
  // A pair takes five columns after the variable: two values, their two derivatives and the
  // quotient dy/dx. The digit 1 is a separate literal because it would extend the hex escape
  // before it.
  const std::vector<std::string> parametric = {"t", "xt1", "yt1", "xt\xED\xE1" "1", "yt\xED\xE1" "1",
                                               "y\xED\xE1" "1"};
  EXPECT_EQ(Headers(items, 6), parametric);
  char formula[64];
  TableColumnFormula(items, 1, formula, sizeof formula);
  // The pair shares one formula text, with both bodies turned back from tokens into readable form.
  EXPECT_STREQ(formula, "f1=cos(t),sin(t)");
  TableColumnFormula(items, 5, formula, sizeof formula);
  EXPECT_STREQ(formula, "dy/dx");
  TableColumnFormula(items, 0, formula, sizeof formula);
  EXPECT_STREQ(formula, "");

  StupSetFlag(31, 0);
  Function("y1", "x", "x^2", 3123);
  ASSERT_EQ(TableLoadItems(&items), 0);
  items.derivatives = 1;
  EXPECT_EQ(Headers(items, 3), (std::vector<std::string>{"x", "y1", "y\xED\xE1" "1"}));
  TableColumnFormula(items, 1, formula, sizeof formula);
  EXPECT_STREQ(formula, "y1=x^2");

  items.Clear();
  StupSetFlag(31, 2);
  // Without items, the headers follow flag 31 alone; 2 gives the polar pair.
  EXPECT_EQ(Headers(items, 2), (std::vector<std::string>{"\xED\x6E", "r"}));
}

TEST_F(TableComputeTest, DerivativeColumnsHoldTheCentralDifferences) {
  StupSetFlag(22, 1);
  Function("y1", "x", "x^3-2x", 3123);
  Function("y2", "x", "1/x", 3123);
  ASSERT_EQ(TableLoadItems(&items), 0);
  Range("-1", "1", "1");
  ASSERT_EQ(TableBuild(&items), 0);
  int rows = 0, columns = 0;
  ASSERT_EQ(TableGetSize(kFunctionTable, &rows, &columns), 0);
  // One column for x and two for each function: the value, then its slope. y1 has columns 2 and 3,
  // y2 has 4 and 5.
  EXPECT_EQ(columns, 5);
  // d/dx (x^3 - 2x) = 3x^2 - 2: 1 at x = -1, -2 at x = 0.
  EXPECT_NEAR(std::stod(Cell(1, 3)), 1.0, 1e-6);
  EXPECT_NEAR(std::stod(Cell(2, 3)), -2.0, 1e-6);
  // 1/x at 0: an undefined cell and slope, not an error of the build.
  EXPECT_FALSE(PlotFinite(TableGetCell(kFunctionTable, 2, 4)));
  EXPECT_FALSE(PlotFinite(TableGetCell(kFunctionTable, 2, 5)));
  // The slope of 1/x is -1/x^2, which is -1 at x = 1. The undefined row before it must not spoil
  // this one.
  EXPECT_NEAR(std::stod(Cell(3, 5)), -1.0, 1e-6);
}

TEST_F(TableComputeTest, RowsAreAddedInsertedAndDeletedAtTheCursor) {
  Function("y1", "x", "x+1", 3123);
  ASSERT_EQ(TableLoadItems(&items), 0);
  Range("1", "3", "1");
  ASSERT_EQ(TableBuild(&items), 0);
  int moved = 0;
  // 3116 inserts a copy of row 2, so x = 2 stands in rows 2 and 3 and the row of 3 moves to 4.
  ASSERT_EQ(TableEditRows(items, 3116, 2, &moved), 0);
  EXPECT_EQ(moved, 1);
  ASSERT_EQ(Rows(), 4);
  EXPECT_EQ(Cell(2, 1), "2");
  EXPECT_EQ(Cell(2, 2), "3");
  EXPECT_EQ(Cell(3, 1), "2");
  ASSERT_EQ(TableEditRows(items, 3118, 4, &moved), 0);
  // Row 4 was the last one; a move of -1 leads to row 3, which still exists.
  EXPECT_EQ(moved, -1);
  EXPECT_EQ(Rows(), 3);
  // A one-row table keeps its row.
  Range("1", "1", "1");
  ASSERT_EQ(TableBuild(&items), 0);
  ASSERT_EQ(TableEditRows(items, 3118, 1, &moved), 0);
  EXPECT_EQ(Rows(), 1);
}

TEST_F(TableComputeTest, ATracedPointIsAppendedOrStartsATable) {
  Function("y1", "x", "x*3", 3123);
  int row = 0;
  // No items are loaded and no table is built beforehand, so the call has to do both. The point
  // becomes row 1: 2.5 * 3 = 7.5.
  ASSERT_EQ(TableAppendPoint(&items, 0x108, Num("2.5"), &row), 0);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(Cell(1, 2), "7.5");
  ASSERT_EQ(TableAppendPoint(&items, 0x108, Num("-1"), &row), 0);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(Cell(2, 2), "-3");
  // A point of another function type is refused, and the rows already there stay.
  EXPECT_EQ(TableAppendPoint(&items, 0x409, Num("1"), &row), kTableFunctionType);
  EXPECT_EQ(Rows(), 2);
}

TEST_F(TableComputeTest, TableToListStoresUndefinedCellsAsExpressions) {
  Function("y1", "x", "1/x", 3123);
  ASSERT_EQ(TableLoadItems(&items), 0);
  Range("-1", "1", "1");
  ASSERT_EQ(TableBuild(&items), 0);
  ASSERT_EQ(TableStoreColumnToList(kFunctionTable, 2, "main", "col"), 0);
  uint32_t count = 0;
  ASSERT_EQ(McsGetListLength("main", "col", &count), kMcsOk);
  ASSERT_EQ(count, 3u);
  uint32_t size = 0;
  uint8_t* address = nullptr;
  uint8_t type = 0;
  ASSERT_EQ(McsGetListElement("main", "col", 0, &size, &address, &type), kMcsOk);
  EXPECT_EQ(type, 1);
  // List elements count from 0, so element 1 is the row of x = 0. It keeps its place as an
  // expression (type 18), so the list stays in step with the rows.
  ASSERT_EQ(McsGetListElement("main", "col", 1, &size, &address, &type), kMcsOk);
  EXPECT_EQ(type, 18);
  const char* text = CasApiStoredToText(address, size);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Undefined");
  InterruptAfter::Install(1);
  EXPECT_EQ(TableStoreColumnToList(kFunctionTable, 2, "main", "col2"), kTableBreak);
  // The break must not leave a list filled only in part.
  EXPECT_FALSE(McsVarExists("main", "col2"));
}

TEST_F(TableComputeTest, CellsThatAreNoNumbersReadAsUndefined) {
  ASSERT_EQ(McsCreateMatrix("system", kFunctionTable, 12, 2, 2, 1), kMcsOk);
  uint32_t size = 0;
  const uint8_t* image = TableUndefinedImage(&size);
  // Storage counts from 0 and TableGetCell from 1, so element (0, 1) is cell (1, 2).
  ASSERT_EQ(McsSetMatrixElement("system", kFunctionTable, size, 0, 1, 18, image), kMcsOk);
  EXPECT_FALSE(PlotFinite(TableGetCell(kFunctionTable, 1, 2)));
  // A cell outside the 2 by 2 table also reads as undefined, so callers must not take that result
  // as proof that the cell exists.
  EXPECT_FALSE(PlotFinite(TableGetCell(kFunctionTable, 9, 9)));
  EXPECT_EQ(Cell(2, 2), "0");
}

} }  // namespace
