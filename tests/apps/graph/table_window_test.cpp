// The table windows in a frame: the grid's columns and rows, the cursor's wrap rules, "Null"
// without a table, the links with a graph window in the other pane, the sequence table's
// headers and the summary table of x^2.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/app_data_fixture.h"
#include "apps/graph/app_open_window.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/sequence_store.h"
#include "apps/graph/sequence_table.h"
#include "apps/graph/sequence_table_window.h"
#include "apps/graph/summary_points.h"
#include "apps/graph/summary_table_window.h"
#include "apps/graph/table_window.h"
#include "apps/graph/graph_trace.h"
#include "graph_window_fixture.h"
#include "storage/mcs_element.h"
#include "storage/mcs_var_query.h"
#include "test_data.h"
#include "ui/mb_string.h"
#include "ui/ui_controls.h"
#include "ui/ui_string_field.h"

namespace { inline namespace TLX_UNITY_ID {

struct Records : AppDataTest {
  using AppDataTest::FunctionRecord;
};

class TableWindowTest : public GraphWindowTest {
 protected:
  void SetUp() override {
    GraphWindowTest::SetUp();
    StupSetFlag(8, 0);
    StupSetFlag(22, 0);
    StupSetFlag(31, 0);
    StupSetFlag(6, 0);
  }
  static std::string Tokens(const std::string& text) {
    MbString out;
    int error = 0;
    TokenTextString(&out, MbString(text.c_str()), &error);
    return out.Text();
  }
  static void Function(const std::string& name, const std::string& parameter, const std::string& body,
                       uint16_t type) {
    std::vector<uint8_t> record = Records::FunctionRecord(parameter, Tokens(body), type, 0, 1);
    McsDeleteVariable("system", name.c_str());
    ASSERT_EQ(McsWriteVariable("system", name.c_str(), 72, static_cast<uint32_t>(record.size()), record.data()),
              kMcsOk);
  }
  static void Range(const char* start, const char* end, const char* step) {
    const DecimalNumber s = Num(start), e = Num(end), d = Num(step);
    McsStoreSystemNumber("\xE4\x2C", &s);
    McsStoreSystemNumber("\xE4\x2D", &e);
    McsStoreSystemNumber("\xE4\x2E", &d);
  }
  // A graph window above and the table window of the maker below, the table active.
  TableWindow* OpenPair(int32_t mode = TableWindow::kFunctionMode) {
    graph = new GraphWindow(UiRect::Of(0, 20, 159, 119), frame);
    frame->SetPaneWindow(nullptr, graph, true);
    Process();
    auto* table = dynamic_cast<TableWindow*>(TableWindowMaker(frame->OtherPaneRect(graph), frame, mode, nullptr));
    frame->SetPaneWindow(graph, table, true);
    Process();
    UiGetObjectManager()->SetFocus(table);
    Process();
    return table;
  }
  static void Command(TableWindow* w, uint16_t command) {
    UiMessage m;
    m.type = static_cast<uint16_t>(command * 16 + 136);
    m.data = command;
    m.target = w;
    w->Message(m);
    Process();
  }
  static void Key(TableWindow* w, uint16_t key) {
    UiMessage m;
    m.type = kUiMsgCommand;
    m.SetCommand(key);
    m.target = w;
    w->Message(m);
  }
  // The frame offers text (the input owner while something is dragged) and the pen is lifted
  // over the window's grid, which passes the drop on to the window.
  static void Drop(TableWindow* w, const char* text) {
    w->Frame()->OfferText(text);
    Process();
    UiMessage up;
    up.type = kUiMsgPenUp;
    up.target = w->Grid();
    const UiRect& r = w->Grid()->realRect;
    up.SetPoint(UiPoint{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)});
    w->Grid()->Message(up);
    Process();
    w->Frame()->WithdrawText();
    Process();
  }
  static int Columns() {
    int rows = 0, columns = 0;
    return TableGetSize(kFunctionTable, &rows, &columns) == 0 ? columns : 0;
  }
  static std::string CellText(TableWindow* w, int s, int r) {
    UiTextButton* cell = w->Grid()->Cell(s, r);
    return cell && cell->Text() ? cell->Text() : "";
  }
  GraphWindow* graph = nullptr;
};

TEST_F(TableWindowTest, TheGridShowsOnlyTheRowsOfTheTable) {
  Function("y1", "x", "x^2", 3123);
  Function("y2", "x", "x+1", 3123);
  Function("y3", "x", "2x", 3123);
  Function("y4", "x", "3x", 3123);
  Range("1", "3", "1");
  StupSetFlag(6, 2);
  TableWindow* w = OpenPair();
  EXPECT_EQ(CellText(w, 0, 1), "Null");
  Command(w, 3102);
  ASSERT_TRUE(McsVarExists("system", kFunctionTable));
  EXPECT_EQ(w->shownColumns, 4);
  EXPECT_EQ(w->cellTextWidth, 4);
  EXPECT_GE(w->shownRows, 5);
  EXPECT_EQ(w->Grid()->CellRows(), 3);
  EXPECT_EQ(w->Grid()->CellColumns(), 4);
  EXPECT_EQ(CellText(w, 0, 0), "x");
  EXPECT_EQ(CellText(w, 1, 0), "y1");
  EXPECT_EQ(CellText(w, 0, 3), "3");
  EXPECT_EQ(CellText(w, 1, 3), "9");

  // Right through the three shown functions, the fourth one scrolled in, then the variable
  // column of the next row with the functions back at the first.
  for (int k = 0; k < 4; ++k) Key(w, 609);
  EXPECT_EQ(w->cursor.firstColumn, 2);
  EXPECT_EQ(w->CursorColumn(), 4);
  Key(w, 609);
  EXPECT_EQ(w->cursor.onVariable, 1);
  EXPECT_EQ(w->cursor.firstColumn, 1);
  EXPECT_EQ(w->CursorRow(), 2);
  // Left from the variable column goes to the last column of the row before.
  Key(w, 608);
  EXPECT_EQ(w->CursorRow(), 1);
  EXPECT_EQ(w->CursorColumn(), 4);
  // The ends: nothing moves.
  Key(w, 609);
  Key(w, 606);
  Key(w, 608);
  EXPECT_EQ(w->CursorRow(), 1);
  EXPECT_EQ(w->cursor.onVariable, 1);
  Key(w, 608);
  EXPECT_EQ(w->CursorRow(), 1);
  EXPECT_EQ(w->cursor.onVariable, 1);
  for (int k = 0; k < 20; ++k) Key(w, 607);
  EXPECT_EQ(w->CursorRow(), 3);
  for (int k = 0; k < 5; ++k) Key(w, 609);
  EXPECT_EQ(w->CursorRow(), 3);
  EXPECT_EQ(w->CursorColumn(), 4);

  // "Delete Table" asked and answered: "Null" again.
  BoxRecorder::answers.push_back(kSysBoxOk);
  Command(w, 3113);
  EXPECT_FALSE(McsVarExists("system", kFunctionTable));
  EXPECT_EQ(CellText(w, 1, 1), "Null");
}

TEST_F(TableWindowTest, TheCursorIsPostedToTheGraphAndATracedPointAppended) {
  Function("y1", "x", "x*2", 3123);
  Range("0", "1", "1");
  TableWindow* w = OpenPair();
  Command(w, 3102);
  // Onto the function column: command 3120 for item 0, row 1, to the graph above.
  Key(w, 609);
  bool posted = false;
  UiMessage m;
  std::vector<UiMessage> kept;
  while (UiGetMessageQueue()->TryPop(&m)) {
    if (m.type == 3120 * 16 + 136 && m.target == graph) {
      const GraphTableLink link = GraphReadTableLink(m);
      EXPECT_EQ(link.item, 0);
      EXPECT_EQ(link.row, 1);
      EXPECT_EQ(link.end, 0);
      posted = true;
    }
  }
  EXPECT_TRUE(posted);
  // A traced point at x = 2.5 from the graph window: a row for it, the cursor on it.
  const DecimalNumber x = Num("2.5");
  McsStoreSystemNumber("\xE4\x30", &x);
  UiMessage traced;
  traced.type = static_cast<uint16_t>(3186 * 16 + 136);
  traced.data = 3186;
  traced.source = graph;
  const uint32_t flags = 0x108;
  std::memcpy(traced.payload, &flags, 4);
  w->Message(traced);
  EXPECT_EQ(Text(TableGetCell(kFunctionTable, 3, 1)), "2.5");
  EXPECT_EQ(Text(TableGetCell(kFunctionTable, 3, 2)), "5");
  EXPECT_EQ(w->CursorRow(), 3);
  EXPECT_EQ(w->cursor.onVariable, 1);
}

TEST_F(TableWindowTest, TheGraphsTableTraceFollowsTheTableCursor) {
  Function("y1", "x", "x*2", 3123);
  Range("0", "2", "1");
  TableWindow* w = OpenPair();
  Command(w, 3102);
  // "Trace" of the table graph: the graph window above draws the table and traces it.
  Command(w, 3009);
  ASSERT_EQ(graph->operationState, 5);
  ASSERT_NE(graph->Plotter()->trace, nullptr);
  EXPECT_EQ(graph->Plotter()->trace->command, 3009);
  UiGetObjectManager()->SetFocus(w);
  Process();
  ASSERT_EQ(frame->Active(), w);
  // The cursor onto the function column of row 1, then down to row 3: the trace shows each
  // row's point.
  Key(w, 609);
  Process();
  GraphTraceState* t = graph->Plotter()->trace;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->strand, 1);
  EXPECT_EQ(Text(t->x), "0");
  EXPECT_EQ(Text(t->y), "0");
  Key(w, 607);
  Key(w, 607);
  Process();
  t = graph->Plotter()->trace;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->strand, 3);
  EXPECT_EQ(Text(t->x), "2");
  EXPECT_EQ(Text(t->y), "4");
  // Escape in the table ends the graph's trace.
  Key(w, 27);
  Process();
  EXPECT_EQ(graph->Plotter()->trace, nullptr);
}

TEST_F(TableWindowTest, AFailedBuildByListLeavesNoTableAndNull) {
  Function("y1", "x", "x", 3123);
  Range("1", "2", "1");
  TableWindow* w = OpenPair();
  Command(w, 3102);
  ASSERT_TRUE(McsVarExists("system", kFunctionTable));
  EXPECT_EQ(CellText(w, 1, 2), "2");
  const struct {
    bool exists;
    const char* message;
  } cases[] = {{false, "Undefined Variable"}, {true, "Invalid Dimension"}};
  StupSetFlag(8, 1);
  for (const auto& c : cases) {
    McsDeleteVariable("system", "\xE4\x5D");
    if (c.exists) {
      ASSERT_EQ(McsCreateList("system", "\xE4\x5D", 12, 0, 1), kMcsOk);
    }
    BoxRecorder::shown.clear();
    Command(w, 3102);
    ASSERT_EQ(BoxRecorder::shown.size(), 1u);
    EXPECT_EQ(BoxRecorder::shown[0].text, c.message);
    EXPECT_FALSE(McsVarExists("system", kFunctionTable));
    EXPECT_EQ(CellText(w, 0, 1), "Null");
    EXPECT_EQ(CellText(w, 1, 1), "Null");
  }
}

TEST_F(TableWindowTest, TheSequenceTableBuildsByItsCommands) {
  char name[kSeqNameSize];
  SeqVarName(name, 3136, 1, 0);
  const char text[8] = "2*a\xEC\xFE";
  ASSERT_EQ(McsWriteVariable("system", name, 5, 8, text), kMcsOk);
  const uint8_t checked[4] = {0, 1, 0, 0};
  ASSERT_EQ(McsSetListElement("system", kSequenceList, 4, 1, 5, checked), kMcsOk);
  const DecimalNumber one = Num("1"), zero = Num("0"), three = Num("3");
  McsStoreSystemNumber("\xE4\x49", &one);
  McsStoreSystemNumber("\xE4\x45", &zero);
  McsStoreSystemNumber("\xE4\x46", &three);
  StupSetFlag(7, 1);
  StupSetFlag(30, 0);
  TableWindow* w = OpenPair(TableWindow::kSequenceMode);
  ASSERT_NE(dynamic_cast<TableWindowAlt*>(w), nullptr);
  Command(w, 3105);
  ASSERT_TRUE(McsVarExists("system", kSequenceTable));
  EXPECT_EQ(SequenceGetItem4(), 1);
  EXPECT_EQ(CellText(w, 0, 0), "n");
  EXPECT_EQ(CellText(w, 1, 0), "a\xEC\xFE");
  EXPECT_EQ(CellText(w, 1, 4), "8");
  // A range the sequence cannot start from clears the table.
  StupSetFlag(30, 1);
  Command(w, 3115);
  EXPECT_FALSE(McsVarExists("system", kSequenceTable));
}

TEST_F(TableWindowTest, TheSummaryOfXSquaredOverTheUndefinedWindow) {
  Function("y1", "x", "x^2", 3123);
  StupSetFlag(10, 0);
  StupSetFlag(11, 0);
  auto* w = dynamic_cast<SummaryTableWindow*>(OpenPair(SummaryTableWindow::kNumber));
  ASSERT_NE(w, nullptr);
  // Set after the graph window drew: its redraw would compute the undefined window itself.
  ViewWindowSetItem0(1);
  Command(w, 3103);
  int rows = 0, columns = 0;
  ASSERT_TRUE(SummaryTableValid(&rows, &columns));
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(columns, 4);
  MbString text;
  const char* const kLabels[3] = {"x", "f\xED\xE1(x)", "f(x)"};
  for (int r = 0; r < 3; ++r) {
    ASSERT_TRUE(SummaryCellText(r, 0, 9, &text, false));
    EXPECT_STREQ(text.Text(), kLabels[r]);
  }
  EXPECT_EQ(Text(TableGetCell(kSummaryTable, 1, 4)), "-3.85");
  EXPECT_EQ(Text(TableGetCell(kSummaryTable, 1, 6)), "0");
  EXPECT_EQ(Text(TableGetCell(kSummaryTable, 1, 8)), "3.85");
  SummaryCellText(1, 1, 9, &text, false);
  EXPECT_STREQ(text.Text(), "-");
  SummaryCellText(1, 3, 9, &text, false);
  EXPECT_STREQ(text.Text(), "+");
  SummaryCellText(2, 1, 9, &text, false);
  EXPECT_STREQ(text.Text(), "\xEE\x6B");
  SummaryCellText(2, 3, 9, &text, false);
  EXPECT_STREQ(text.Text(), "\xEE\x6A");
  // The view window took the points' range and the flag is cleared.
  EXPECT_EQ(ViewWindowGetItem0(), 0);
  EXPECT_EQ(Text(GetView(0)), "-7.7");
  EXPECT_EQ(Text(GetView(1)), "7.7");
}

// The summary fed by list1 (set-up flag 11 = 1) takes the list's values as its points, the
// whole list however far it reaches, and refuses more than thirty.
TEST_F(TableWindowTest, TheSummaryFedByAListTakesEveryValueOfTheList) {
  Function("y1", "x", "x^2", 3123);
  StupSetFlag(10, 0);
  StupSetFlag(11, 1);
  const auto storeList = [](const std::vector<std::string>& values) {
    McsDeleteVariable("system", "\xE4\x5D");
    ASSERT_EQ(McsCreateList("system", "\xE4\x5D", 12, static_cast<uint32_t>(values.size()), 1), kMcsOk);
    for (size_t i = 0; i < values.size(); ++i) {
      const DecimalNumber d = Num(values[i].c_str());
      ASSERT_EQ(McsSetListElement("system", "\xE4\x5D", 12, static_cast<uint32_t>(i), 1, &d), kMcsOk);
    }
  };
  const auto range = [](int from, int to) {
    std::vector<std::string> out;
    for (int k = from; k <= to; ++k) out.push_back(std::to_string(k));
    return out;
  };
  struct Case {
    std::vector<std::string> list;
    int code;
    std::vector<std::string> points;
  };
  const Case cases[] = {
      {range(-14, 15), 0, range(-14, 15)},
      {{"-3", "0", "2.5", "700"}, 0, {"-3", "0", "2.5", "700"}},
      {range(-15, 15), 9, {}},
  };
  for (const Case& c : cases) {
    storeList(c.list);
    MbString f("x^2");
    SummaryPointsResult r;
    ASSERT_EQ(SummaryPoints(&f, false, &r), c.code) << c.list.size();
    if (c.code) continue;
    std::vector<std::string> points;
    for (const DecimalNumber& v : r.values) points.push_back(Text(v));
    EXPECT_EQ(points, c.points);
  }
  // Through the window: an interval before each point and after the last, the points' x
  // cells between them.
  const std::vector<std::string> list = {"-3", "0", "2.5", "700"};
  storeList(list);
  auto* w = dynamic_cast<SummaryTableWindow*>(OpenPair(SummaryTableWindow::kNumber));
  ASSERT_NE(w, nullptr);
  Command(w, 3103);
  int rows = 0, columns = 0;
  ASSERT_TRUE(SummaryTableValid(&rows, &columns));
  EXPECT_EQ(columns, 1 + 2 * static_cast<int>(list.size()) + 1);
  for (size_t k = 0; k < list.size(); ++k)
    EXPECT_EQ(Text(TableGetCell(kSummaryTable, 1, static_cast<int>(4 * k + 6))), list[k]) << k;
  StupSetFlag(11, 0);
}

TEST_F(TableWindowTest, AnXFunctionFirstGivesFunctionType) {
  Function("x1", "y", "y^2", 3126);
  Function("y2", "x", "x^2", 3123);
  TableWindow* w = OpenPair(SummaryTableWindow::kNumber);
  auto* s = dynamic_cast<SummaryTableWindow*>(w);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->LoadFunction(), kTableFunctionType);
  McsDeleteVariable("system", "x1");
  McsDeleteVariable("system", "y2");
  EXPECT_EQ(s->LoadFunction(), kTableNoItems);
}

TEST_F(TableWindowTest, TheRealDomainOfTheSquareRootIsFoundByBisection) {
  SetView(0, "-5");
  SetView(1, "5");
  ViewWindowSetItem0(0);
  StupSetFlag(11, 0);
  MbString f("\xEE\x50(x)");
  SummaryPointsResult r;
  ASSERT_EQ(SummaryPoints(&f, false, &r), 0);
  ASSERT_FALSE(r.values.empty());
  // The left edge of the points lies near 0, found from the window's -5 by bisection.
  const double first = std::stod(Text(r.values.front()));
  EXPECT_LE(first, 0.1);
  EXPECT_GE(first, -0.1);
  EXPECT_EQ(SummaryIsRealAtValue(f, Num("-1")), 0);
  EXPECT_EQ(SummaryIsRealAtValue(f, Num("1")), 1);
}

TEST_F(TableWindowTest, PointsThatNeedTheNumericRootFinderAreRefused) {
  SetView(0, "-5");
  SetView(1, "5");
  ViewWindowSetItem0(0);
  StupSetFlag(11, 0);
  const struct {
    const char* f;
    int code;
  } cases[] = {
      // f' = x^2 - x cos(x): the exact zero 0 and one the numeric solver finds near 0.739.
      {"x^3/3-x*sin(x)-cos(x)", kSummaryCantSolve},
      // f' = x - cos(x): nothing exact at all.
      {"x^2/2-sin(x)", kSummaryCantSolve},
      // f' = x^5 - x - 1: the polynomial root finder gives every root, which is no fallback.
      {"x^6/6-x^2/2-x", 0},
  };
  for (const auto& c : cases) {
    MbString f(c.f);
    SummaryPointsResult r;
    EXPECT_EQ(SummaryPoints(&f, false, &r), c.code) << c.f;
    if (c.code == 0) {
      ASSERT_EQ(r.values.size(), 3u) << c.f;
      EXPECT_NEAR(std::stod(Text(r.values[1])), 1.167303978261, 1e-10);
    }
  }
  // Through the window: the error shown and no "summary" left behind.
  Function("y1", "x", "x^3/3-x*sin(x)-cos(x)", 3123);
  TableWindow* w = OpenPair(SummaryTableWindow::kNumber);
  BoxRecorder::shown.clear();
  Command(w, 3103);
  EXPECT_FALSE(McsVarExists("system", kSummaryTable));
  ASSERT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(BoxRecorder::shown[0].text, "Can't Solve!");
}

TEST_F(TableWindowTest, ARedrawComputesTheUndefinedViewWindow) {
  Function("y1", "x", "x^2", 3123);
  GraphWindow* w = Open();
  ViewWindowSetItem0(1);
  w->Plotter()->LoadSheetFunctions();
  EXPECT_EQ(w->Plotter()->Redraw(0), 0);
  EXPECT_EQ(ViewWindowGetItem0(), 0);
  EXPECT_EQ(Text(GetView(0)), "-7.7");
  EXPECT_EQ(Text(GetView(1)), "7.7");
  // x^2 over [-7.7, 7.7] runs from 0 to 59.29: an eighth of room on each side gives the
  // centre 29.645, which the window keeps when it re-centres for the half-height form.
  const double ymin = std::stod(Text(GetView(4))), ymax = std::stod(Text(GetView(5)));
  EXPECT_NEAR((ymin + ymax) / 2, 29.645, 1e-6);
  EXPECT_LT(ymin, ymax);
  // A first function that is no function of x: the window goes back to its preset.
  McsDeleteVariable("system", "y1");
  Function("x1", "y", "y^2", 3126);
  ViewWindowSetItem0(1);
  EXPECT_EQ(w->Plotter()->Redraw(0), 1);
  EXPECT_EQ(ViewWindowGetItem0(), 0);
  EXPECT_EQ(w->Plotter()->functionCount, 0);
}

TEST_F(TableWindowTest, ADamagedSummaryCountsAsMissing) {
  int rows = 0, columns = 0;
  // An odd count of element columns.
  ASSERT_EQ(McsCreateMatrix("system", kSummaryTable, 12, 3, 5, 1), kMcsOk);
  EXPECT_FALSE(SummaryTableValid(&rows, &columns));
  // Label cells that are numbers.
  ASSERT_EQ(McsCreateMatrix("system", kSummaryTable, 12, 3, 4, 1), kMcsOk);
  EXPECT_FALSE(SummaryTableValid(&rows, &columns));
  // Labels as texts: valid, and a window built over it keeps it.
  for (int r = 0; r < 3; ++r) ASSERT_EQ(SummarySetCell(r, 0, "x", Num("0")), 0);
  EXPECT_TRUE(SummaryTableValid(&rows, &columns));
  EXPECT_EQ(columns, 2);
  // A window opened over a damaged one clears it.
  ASSERT_EQ(McsCreateMatrix("system", kSummaryTable, 12, 3, 3, 18), kMcsOk);
  OpenPair(SummaryTableWindow::kNumber);
  EXPECT_FALSE(McsVarExists("system", kSummaryTable));
}

TEST_F(TableWindowTest, AnExpressionDroppedWhileInactiveIsAddedAndTabulated) {
  Function("y1", "x", "x^2", 3123);
  Range("1", "3", "1");
  TableWindow* w = OpenPair();
  Command(w, 3102);
  ASSERT_EQ(Columns(), 2);
  // Dropped while the window has the input: nothing.
  UiMessage up;
  up.type = kUiMsgPenUp;
  up.target = w->Grid();
  w->Grid()->Message(up);
  Process();
  EXPECT_EQ(Columns(), 2);

  // Dropped while another object owns the input: a y= item of its own, the table built again.
  Drop(w, "x+10");
  EXPECT_EQ(w->inactive, 1);
  ASSERT_EQ(w->items.count, 2);
  EXPECT_EQ(w->items.items[1]->functionNumber, 0);
  ASSERT_EQ(Columns(), 3);
  EXPECT_EQ(Text(TableGetCell(kFunctionTable, 1, 3)), "11");
  EXPECT_EQ(Text(TableGetCell(kFunctionTable, 3, 3)), "13");
  EXPECT_EQ(Text(TableGetCell(kFunctionTable, 3, 2)), "9");
  EXPECT_EQ(w->lastBuildCommand, 3114);

  // A text that does not tokenise: its error shown, the table as it was.
  BoxRecorder::shown.clear();
  Drop(w, "If x");
  EXPECT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(w->items.count, 2);
  EXPECT_EQ(Columns(), 3);

  // A build that fails clears the table and shows why; the grid shows "Null".
  Range("1", "3", "0");
  BoxRecorder::shown.clear();
  Drop(w, "x");
  ASSERT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(BoxRecorder::shown[0].text, "Invalid Table Input Value");
  EXPECT_FALSE(McsVarExists("system", kFunctionTable));
  EXPECT_EQ(w->items.count, 0);
  EXPECT_EQ(CellText(w, 1, 1), "Null");

  // Without items the table's type comes from set-up flag 31: y= makes a table of the text
  // alone; parametric takes no text.
  Range("1", "3", "1");
  StupSetFlag(31, 1);
  Drop(w, "t");
  EXPECT_EQ(w->items.count, 0);
  EXPECT_FALSE(McsVarExists("system", kFunctionTable));
  StupSetFlag(31, 0);
  Drop(w, "2x");
  ASSERT_EQ(w->items.count, 1);
  ASSERT_EQ(Columns(), 2);
  EXPECT_EQ(Text(TableGetCell(kFunctionTable, 2, 2)), "4");

  // Thirty items at most.
  for (int k = 2; k <= kTableDropLimit; ++k) Drop(w, ("x+" + std::to_string(k)).c_str());
  ASSERT_EQ(w->items.count, kTableDropLimit);
  EXPECT_EQ(Columns(), 1 + kTableDropLimit);
  Drop(w, "x+100");
  EXPECT_EQ(w->items.count, kTableDropLimit);
  EXPECT_EQ(Columns(), 1 + kTableDropLimit);
  EXPECT_EQ(Text(TableGetCell(kFunctionTable, 1, 1 + kTableDropLimit)), "31");
}

TEST_F(TableWindowTest, TheSequenceTableTakesNoDrop) {
  TableWindow* w = OpenPair(TableWindow::kSequenceMode);
  Drop(w, "x+1");
  EXPECT_EQ(w->items.count, 0);
  EXPECT_FALSE(McsVarExists("system", kFunctionTable));
  EXPECT_FALSE(McsVarExists("system", kSequenceTable));
}

TEST_F(TableWindowTest, AnExpressionDroppedOnTheSummaryIsSummarisedAtOnce) {
  Function("y1", "x", "x^3", 3123);
  StupSetFlag(10, 0);
  StupSetFlag(11, 0);
  SetView(0, "-5");
  SetView(1, "5");
  auto* w = dynamic_cast<SummaryTableWindow*>(OpenPair(SummaryTableWindow::kNumber));
  ASSERT_NE(w, nullptr);
  ViewWindowSetItem0(1);
  Drop(w, "x^2");
  EXPECT_STREQ(w->function.Text(), "x^2");
  EXPECT_EQ(frame->Active(), w) << "the window takes the focus";
  int rows = 0, columns = 0;
  ASSERT_TRUE(SummaryTableValid(&rows, &columns));
  EXPECT_EQ(Text(TableGetCell(kSummaryTable, 1, 6)), "0");
  ASSERT_NE(w->Grid()->FormulaLine()->Text(), nullptr);
  EXPECT_EQ(std::string(w->Grid()->FormulaLine()->Text()).substr(0, 2), "y=");
  // "Link" does nothing for a dropped expression: the graph window is not asked to trace.
  Command(w, 3011);
  EXPECT_EQ(graph->operationState, 0);
  EXPECT_EQ(frame->Active(), w);
}

TEST_F(TableWindowTest, RowsAreEditedAtTheCursorOfTheWindow) {
  Function("y1", "x", "x", 3123);
  Range("1", "3", "1");
  TableWindow* w = OpenPair();
  Command(w, 3102);
  Key(w, 607);
  Command(w, 3116);  // Add: a copy of row 2, the cursor one row down
  int rows = 0, columns = 0;
  ASSERT_EQ(TableGetSize(kFunctionTable, &rows, &columns), 0);
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(w->CursorRow(), 3);
  EXPECT_EQ(Text(TableGetCell(kFunctionTable, 3, 1)), "2");
  Command(w, 3118);  // Delete the cursor row
  ASSERT_EQ(TableGetSize(kFunctionTable, &rows, &columns), 0);
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(w->Grid()->CellRows(), 3);
  // Without a table the commands do nothing.
  BoxRecorder::answers.push_back(kSysBoxOk);
  Command(w, 1914);
  EXPECT_FALSE(McsVarExists("system", kFunctionTable));
  Command(w, 3116);
  EXPECT_FALSE(McsVarExists("system", kFunctionTable));
}

struct SummaryReference {
  std::string text;
  bool second = false;
  std::vector<double> points;
  std::vector<std::pair<std::string, std::string>> signs;
};

std::vector<SummaryReference> ReadSummaries() {
  std::vector<SummaryReference> out;
  std::ifstream in(std::string(TLX_TEST_DATA) + "/summary.tsv");
  EXPECT_TRUE(in.good()) << "summary.tsv missing";
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream cells(line);
    for (std::string c; std::getline(cells, c, '\t');) f.push_back(c);
    if (f[0] == "summary") out.push_back({f[1], f[2] == "1", {}, {}});
    else if (f[0] == "point") out.back().points.push_back(std::stod(f[1]));
    else if (f[0] == "sign") out.back().signs.push_back({f[1], f[2]});
  }
  return out;
}

TEST_F(TableWindowTest, TheSummaryPointsAgreeWithSymPy) {
  const std::vector<SummaryReference> references = ReadSummaries();
  ASSERT_GE(references.size(), 8u);
  StupSetFlag(11, 0);
  auto* w = dynamic_cast<SummaryTableWindow*>(OpenPair(SummaryTableWindow::kNumber));
  ASSERT_NE(w, nullptr);
  for (const SummaryReference& ref : references) {
    SetView(0, "-5");
    SetView(1, "5");
    ViewWindowSetItem0(0);
    StupSetFlag(10, ref.second ? 1 : 0);
    Function("y1", "x", ref.text, 3123);
    Command(w, 3103);
    int rows = 0, columns = 0;
    ASSERT_TRUE(SummaryTableValid(&rows, &columns)) << ref.text;
    ASSERT_EQ(rows, ref.second ? 4 : 3) << ref.text;
    // Label, then point, interval, point, ..., point.
    ASSERT_EQ(columns, static_cast<int>(2 * ref.points.size())) << ref.text;
    for (size_t k = 0; k < ref.points.size(); ++k) {
      const double have = std::stod(Text(w->ReadPointX(static_cast<int>(1 + 2 * k))));
      EXPECT_NEAR(have, ref.points[k], 1e-10 * (std::fabs(ref.points[k]) + 1e-300)) << ref.text << " point " << k;
    }
    for (size_t k = 0; k < ref.signs.size(); ++k) {
      const int column = static_cast<int>(2 + 2 * k);
      MbString first, second, arrow;
      SummaryCellText(1, column, 9, &first, false);
      EXPECT_EQ(std::string(first.Text()), ref.signs[k].first) << ref.text << " interval " << k;
      if (ref.second) {
        SummaryCellText(2, column, 9, &second, false);
        EXPECT_EQ(std::string(second.Text()), ref.signs[k].second) << ref.text << " interval " << k;
      }
      // The arrow of the f(x) row follows the signs.
      SummaryCellText(rows - 1, column, 9, &arrow, false);
      const bool down = ref.signs[k].first == "-";
      const bool concaveDown = ref.signs[k].second == "-";
      const char* want = !ref.second ? (down ? "\xEE\x6B" : "\xEE\x6A")
                         : down      ? (concaveDown ? "\xEE\x95" : "\xEE\x96")
                                     : (concaveDown ? "\xEE\x94" : "\xEE\x97");
      EXPECT_STREQ(arrow.Text(), want) << ref.text << " interval " << k;
    }
  }
}

} }  // namespace
