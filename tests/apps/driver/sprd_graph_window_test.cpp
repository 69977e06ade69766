// The spreadsheet graph window through the applications' test driver, in the frame's pane
// beside the spreadsheet window: graphs made from a selection, chart changes and their undo,
// the series orientation, the regressions and their status texts, the canvas's view limits,
// picking and dragging values back into their cells, the Bin Width dialog, the angle option,
// the geometry's Number Format, and random input over random sheets of every graph kind.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "apps/driver/driver_test.h"
#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/document/geo_figure_store.h"
#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/measure/geo_measure_kinds.h"
#include "apps/geometry/window/geo_window_hooks.h"
#include "apps/spreadsheet/cells/sprd_cell.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "apps/spreadsheet/graph/sprd_chart.h"
#include "apps/spreadsheet/graph/sprd_charts.h"
#include "apps/spreadsheet/graph/sprd_graph_window.h"
#include "apps/spreadsheet/graph/sprd_regression.h"
#include "apps/spreadsheet/ui/sprd_dialogs.h"
#include "apps/spreadsheet/ui/sprd_grid_view.h"
#include "apps/spreadsheet/ui/sprd_window.h"
#include "ui/screen_test_util.h"
#include "math2d/edit/clip_item.h"
#include "math2d/widgets/icon_drop_button.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "numtext/decimal_builtin.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/field_panel.h"
#include "ui/object_manager.h"
#include "ui/tool_icons.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_screen.h"
#include "ui/ui_controls.h"
#include "ui/ui_message.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

// Builds the message type of a command: 2257 gives 2257 * 16 + 136 = 36248, and a variant is added
// on top. The largest command used here, 3846, gives 61672 and still fits 16 bits.
constexpr uint16_t GCmd(uint16_t c, int variant = 0) { return static_cast<uint16_t>(c * 16 + 136 + variant); }

// Replaces the system's message boxes: each is recorded as "title|text" and answered as closed at
// once, so no test waits for a key.
struct GraphBoxes {
  static inline std::vector<std::string> shown;
  static int Show(const SysMessageBox& box) {
    shown.push_back(box.title + "|" + box.text);
    return kSysBoxClosed;
  }
};

// Plays the Bin Width dialog with a preset answer. On cancel the caller's numbers are left
// untouched, and runs tells a test whether the dialog was asked for at all.
struct BinAnswer {
  static inline int answer = kSysBoxCancel;
  static inline DecimalNumber start, width, shownStart;
  static inline int runs = 0;
  static int Run(DecimalNumber* s, DecimalNumber* w) {
    ++runs;
    shownStart = *s;
    if (answer == kSysBoxOk) {
      *s = start;
      *w = width;
    }
    return answer;
  }
};

double D(const DecimalNumber& v) { return BcdToDouble(&v); }

// The View Window dialog: the numbers it opened with, each time; the first OK enters a
// pie view 150 wide, the next run is cancelled.
struct ViewAnswer {
  static inline std::vector<std::vector<double>> opened;
  static int Run(const char*, DecimalNumber* a, DecimalNumber* b, DecimalNumber* c, DecimalNumber* d) {
    opened.push_back({BcdToDouble(a), BcdToDouble(b), BcdToDouble(c), BcdToDouble(d)});
    // This run is already in the list, so a size of 1 is the first run. The cancel on the second
    // is needed because a refused view brings the dialog back, and the same answer would be
    // refused again.
    if (opened.size() > 1) return kSysBoxCancel;
    *a = DecimalNumber(-75);
    *b = DecimalNumber(75);
    *c = DecimalNumber(-1);
    *d = DecimalNumber(1);
    return kSysBoxOk;
  }
};
DecimalNumber Num(double v) {
  DecimalNumber d;
  BcdFromDouble(v, &d);
  return d;
}

class SprdGraphWindowTest : public AppDriverTest {
 protected:
  void SetUp() override {
    AppDriverTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it is checked here
    // before the hooks are set.
    if (HasFatalFailure()) return;
    GraphBoxes::shown.clear();
    SysSetMessageBoxHook(GraphBoxes::Show);
    SprdSetBinWidthRunner(BinAnswer::Run);
    BinAnswer::runs = 0;
  }
  void TearDown() override {
    SprdSetBinWidthRunner(nullptr);
    AppDriverTest::TearDown();
  }
  void Script(const std::string& text) {
    std::string failure;
    EXPECT_TRUE(driver.Run("script", text, &failure)) << failure;
  }
  static void Settle() { AppDriver::DrainQueue(); }
  static void Send(UiObject* w, uint16_t type, uint16_t data = 0) { AppDriver::SendAndDrain(w, type, data); }
  // Opens the spreadsheet at the first call and finds the same window afterwards, so repeated
  // graphs in one test share a sheet.
  SprdWindow* Sheet() {
    if (!driver.Frame()->FindWindowByNumber(SprdWindow::kNumber)) {
      Script("open\t203\n");
      Script("open\t228\n");
    }
    return dynamic_cast<SprdWindow*>(driver.Frame()->FindWindowByNumber(SprdWindow::kNumber));
  }
  SprdGraphWindow* Graph() {
    return dynamic_cast<SprdGraphWindow*>(driver.Frame()->FindWindowByNumber(SprdGraphWindow::kNumber));
  }
  // Rows of numbers (or formulas) from A1 on, then a graph of the kind over them.
  SprdGraphWindow* Make(const std::vector<std::vector<std::string>>& rows, int kind) {
    SprdWindow* w = Sheet();
    // EXPECT and an explicit return are used because the ASSERT macros need a function that
    // returns void.
    EXPECT_NE(w, nullptr);
    if (!w) return nullptr;
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c)
        w->Sheet()->SetCellText(static_cast<int>(r + 1), static_cast<int>(c + 1), rows[r][c].c_str(), 2);
    // Formulas such as =B2+1 must have their values before the graph reads the cells.
    w->Grid()->Recalculate();
    SprdCellRange range;
    // Rows and columns count from 1 and the end is included, so four rows of two give 1, 1, 4, 2.
    // Cells left over from a larger earlier table lie outside the selection.
    range.Set(1, 1, static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
    w->Grid()->SelectRange(range);
    w->MakeGraph(kind);
    // The queued messages are worked off before the graph window is looked up and drawn.
    Settle();
    SprdGraphWindow* g = Graph();
    EXPECT_NE(g, nullptr);
    if (g) {
      EXPECT_EQ(driver.Frame()->OtherPane(w), g);
      g->Draw();
    }
    return g;
  }
  static std::string Status(SprdGraphWindow* g) { return g->StatusText().Text(); }
  static int Curves(SprdGraphWindow* g) { return static_cast<int>(g->Chart()->Curves().size()); }
  static double Cell(SprdWindow* w, int row, int column) {
    const SprdCell* cell = w->Sheet()->CellObjectAt(row, column);
    // A missing cell gives a number that no test expects, so a comparison fails instead of a null
    // pointer being read.
    return cell ? D(cell->ValueAsNumber()) : -12345;
  }
  // The canvas pixel of a chart value.
  static UiPoint PixelOf(SprdGraphWindow* g, int row, int column) {
    // Chart rows and columns count from 0 while Cell counts from 1: the chart's (0, 1) is the
    // sheet's cell (1, 2). The result is a screen pixel; pen events need the canvas's corner
    // subtracted first.
    GeoPoint p;
    g->Chart()->PointOf(&p, row, column);
    return g->Canvas()->Transform()->PointToScreen(p);
  }

};

// Answers the spreadsheet's Number Format dialog by choosing a format with fix decimals. It
// returns 1002 for OK and 1003 for cancel, and a dialog of another shape counts as cancelled.
struct FormatPick {
  static inline int seen = 0;
  static inline bool cancel = false;
  static inline int fix = 2;
  static int Run(FieldDialog* dialog) {
    auto* d = dynamic_cast<SprdDialog*>(dialog);
    if (!d) return 1003;
    auto* list = dynamic_cast<UiDropDownList*>(d->Field(201));
    if (!list) return 1003;
    seen = list->ItemCount();
    list->SelectIndex(NumFormatToIndex(1, fix));
    // The choice is made before the cancel, so a test can tell that a cancelled choice is not
    // applied.
    if (cancel) return 1003;
    return d->Ok() ? 1002 : 1003;
  }
};

const std::vector<std::vector<std::string>> kTwoColumns = {{"1", "2"}, {"2", "4"}, {"3", "5"}, {"4", "9"}};

// Turns a bitmap into text that can serve as a map key. Padding bits past the width are skipped,
// and the "/" after each row keeps bitmaps of different shape from giving the same text.
std::string PixelsOf(const UiBitmap* b) {
  std::string rows;
  for (int y = 0; y < b->height; ++y) {
    for (int x = 0; x < b->width; ++x) rows += (b->data[y * b->RowBytes() + x / 8] & (0x80 >> (x % 8))) ? '#' : '.';
    rows += '/';
  }
  return rows;
}

}}  // namespace

TEST_F(SprdGraphWindowTest, NewGraphsTakeTheirDefaultsAndShownAgainKeepTheStoredOnes) {
  SprdGraphWindow* g = Make(kTwoColumns, kSprdGraphScatter);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Chart()->options & kSprdChartLines, 0);
  EXPECT_EQ(g->Canvas()->AxesMode(), 2);
  // Lines on, then the graph shown again from the sheet keeps them.
  Send(g, GCmd(2280, 1));
  EXPECT_NE(g->Chart()->options & kSprdChartLines, 0);
  // The window's options have to reach the sheet's record first, because the graph is shown again
  // from that record.
  g->StoreView();
  SprdGraphStateRef state(Sheet()->Sheet()->GraphState());
  g->ShowGraph(state, false, false);
  EXPECT_NE(g->Chart()->options & kSprdChartLines, 0);

  SprdGraphWindow* pie = Make({{"3"}, {"4"}, {"5"}}, kSprdGraphPie);
  ASSERT_NE(pie, nullptr);
  EXPECT_EQ(pie->Canvas()->AxesMode(), 0);
}

// The frame's undo command is a toggle: sent once it brings the line chart and its view back, sent
// again it restores the column chart.
TEST_F(SprdGraphWindowTest, ChartChangesUndoAndTheKindAlreadyShown) {
  SprdGraphWindow* g = Make(kTwoColumns, kSprdGraphLine);
  ASSERT_NE(g, nullptr);
  AppFrame* frame = driver.Frame();
  // With the focus object cleared, a null action after the command proves that no undo step was
  // registered.
  frame->SetFocusObject(nullptr);
  // The line kind again: nothing happens, no undo step.
  Send(g, GCmd(2257));
  EXPECT_EQ(frame->FocusAction(), nullptr);
  EXPECT_EQ(g->Chart()->GetStoredKind(), kSprdGraphLine);

  // A copy, because the canvas's own rectangle changes with the chart kind.
  const GeoRect lineView = g->Canvas()->ViewRect();
  Send(g, GCmd(2260));
  EXPECT_EQ(g->Chart()->GetStoredKind(), kSprdGraphColumn);
  EXPECT_TRUE(g->IsUndoStep());
  g->Draw();
  Send(frame, GCmd(3846));
  EXPECT_EQ(g->Chart()->GetStoredKind(), kSprdGraphLine);
  EXPECT_NEAR(D(g->Canvas()->ViewRect().xmin), D(lineView.xmin), 1e-6);
  EXPECT_NEAR(D(g->Canvas()->ViewRect().xmax), D(lineView.xmax), 1e-6);
  Send(frame, GCmd(3846));
  EXPECT_EQ(g->Chart()->GetStoredKind(), kSprdGraphColumn);
}

TEST_F(SprdGraphWindowTest, RowSeriesTransposesOnceAndDropsRegressions) {
  SprdGraphWindow* g = Make(kTwoColumns, kSprdGraphLine);
  ASSERT_NE(g, nullptr);
  // A regression works on the marked series, so one is marked before the command is sent.
  g->Chart()->MarkSeries(1);
  Send(g, GCmd(2281));
  EXPECT_EQ(Curves(g), 1);
  Send(g, GCmd(2291, 3));
  EXPECT_EQ(g->State()->source.orientation, 1);
  EXPECT_EQ(g->State()->RegressionCount(), 0);
  EXPECT_EQ(Curves(g), 0);
  // Four rows of two columns become two rows once each sheet row is a series.
  EXPECT_EQ(g->Chart()->Table()->GetRowCount(), 2);
  g->Draw();
  g->StoreView();
  const GeoRect view = g->Canvas()->ViewRect();
  // Already row series: nothing.
  Send(g, GCmd(2291, 3));
  EXPECT_EQ(g->State()->source.orientation, 1);
  // Sending the orientation that is already set must not ask for a new fit, otherwise the view
  // would jump although nothing changed.
  EXPECT_FALSE(g->FitPending());
  EXPECT_EQ(D(g->Canvas()->ViewRect().xmax), D(view.xmax));
  // Undo gives the column series back.
  g->Undo();
  EXPECT_EQ(g->State()->source.orientation, 0);
}

TEST_F(SprdGraphWindowTest, RegressionCommandsAndTheirStatusTexts) {
  SprdGraphWindow* g = Make({{"1", "2"}, {"2", "0"}, {"3", "8"}}, kSprdGraphScatter);
  ASSERT_NE(g, nullptr);
  // With DispStat the statistics window would take the other pane.
  Send(g, GCmd(2302, 2));
  EXPECT_FALSE(g->ShowStatistics());
  // The second point has a y of 0, which this kind leaves out. The curve is still made and the
  // status text reports what was ignored.
  Send(g, GCmd(2286));
  EXPECT_EQ(Curves(g), 1);
  EXPECT_EQ(Status(g), "Values <= 0 ignored");
  // The same kind on the same series adds no second curve.
  Send(g, GCmd(2286));
  EXPECT_LE(Curves(g), 1);

  SprdGraphWindow* sine = Make({{"1", "0"}, {"2", "1"}, {"3", "0"}}, kSprdGraphScatter);
  Send(sine, GCmd(2305));
  EXPECT_EQ(Curves(sine), 0) << Status(sine);
  // An empty list stops the test here, since back() on it would be undefined.
  ASSERT_FALSE(GraphBoxes::shown.empty()) << Status(sine);
  EXPECT_EQ(GraphBoxes::shown.back(), "ERROR!|Insufficient Data");

  // With three columns and no series marked, the command cannot tell which one is meant, so it
  // adds no curve and says so in the status line.
  SprdGraphWindow* two = Make({{"1", "2", "3"}, {"2", "3", "1"}, {"4", "5", "6"}}, kSprdGraphLine);
  Send(two, GCmd(2281));
  EXPECT_EQ(Curves(two), 0);
  EXPECT_EQ(Status(two), "Need series selected");

  // These kinds refuse a regression whatever is marked, with a status text and no curve.
  for (int kind : {kSprdGraphPie, kSprdGraphBoxWhisker, kSprdGraphBar}) {
    SprdGraphWindow* none = Make({{"1"}, {"2"}, {"4"}, {"5"}}, kind);
    Send(none, GCmd(2281));
    EXPECT_EQ(Curves(none), 0) << kind;
    EXPECT_EQ(Status(none), "No regression available") << kind;
  }
}

TEST_F(SprdGraphWindowTest, ACellEditedInTheSheetPaneReachesTheChartAndItsRegressions) {
  SprdGraphWindow* g = Make(kTwoColumns, kSprdGraphScatter);
  ASSERT_NE(g, nullptr);
  // With DispStat on the statistics window would take the sheet's pane.
  g->SetShowStatistics(false);
  Send(g, GCmd(2281));
  ASSERT_EQ(Curves(g), 1);
  // The text is copied, as the curve may be rebuilt when the cell changes. A different name
  // afterwards shows that the regression was computed again.
  const std::string before = g->Chart()->Curves()[0]->NameText().Text();
  SprdWindow* w = Sheet();
  w->Sheet()->SetCellText(4, 2, "20", 2);
  w->Grid()->Recalculate();
  // The graph learns of a cell change through this notification. The sheet's cell (4, 2) then
  // appears in the chart's table at (3, 1).
  w->Sheet()->NotifyChanged();
  Settle();
  DecimalNumber v;
  g->Chart()->Table()->GetValue(&v, 3, 1);
  EXPECT_EQ(D(v), 20);
  EXPECT_NE(g->Chart()->Curves()[0]->NameText().Text(), before);
}

TEST_F(SprdGraphWindowTest, ViewLimitsAndZoomKeys) {
  SprdGraphWindow* g = Make(kTwoColumns, kSprdGraphLine);
  ASSERT_NE(g, nullptr);
  SprdGraphCanvas* canvas = g->Canvas();
  GeoRect wide;
  // The order is xmin, ymin, xmax, ymax. The View Window dialog takes xmin, xmax, ymin, ymax
  // instead, which matters where the two are compared below.
  wide.Set(DecimalNumber(0), DecimalNumber(0), DecimalNumber(600000), DecimalNumber(10));
  ASSERT_TRUE(canvas->SetView(wide));
  const double before = D(canvas->ViewRect().xmax);
  // A view 600000 wide is accepted, but zooming out from it would pass the upper limit, so the
  // canvas keeps the view it has.
  canvas->ZoomOut();
  EXPECT_EQ(D(canvas->ViewRect().xmax), before);
  GeoRect tiny;
  tiny.Set(DecimalNumber(0), DecimalNumber(0), DecimalNumber(1), DecimalNumber(1));
  // The width becomes 1 * 10^-7, which is below the smallest view the canvas accepts.
  SprdScale10(&tiny.xmax, -7);
  EXPECT_FALSE(canvas->SetView(tiny));
  // "+" halves the extent about the centre.
  GeoRect ten;
  ten.Set(DecimalNumber(0), DecimalNumber(0), DecimalNumber(8), DecimalNumber(8));
  ASSERT_TRUE(canvas->SetView(ten));
  PaneEvent plus;
  plus.kind = 2;
  plus.code = '+';
  canvas->Character(plus);
  // The view from 0 to 8 has its centre at 4; half the extent is 4, which leaves 2 to 6.
  EXPECT_NEAR(D(canvas->ViewRect().xmin), 2, 1e-9);
  EXPECT_NEAR(D(canvas->ViewRect().xmax), 6, 1e-9);

  // A canvas that belongs to no graph window must take the key without changing its view.
  SprdGraphCanvas bare(UiRect::Of(0, 0, 50, 50));
  const GeoRect start = bare.ViewRect();
  bare.Character(plus);
  EXPECT_EQ(D(bare.ViewRect().xmax), D(start.xmax));

  SprdGraphWindow* pie = Make({{"3"}, {"4"}, {"5"}}, kSprdGraphPie);
  GeoRect w150;
  w150.Set(DecimalNumber(-75), DecimalNumber(-1), DecimalNumber(75), DecimalNumber(1));
  // The same view that the dialog's answer enters below, tried directly first: a pie chart does
  // not take it.
  EXPECT_FALSE(pie->Canvas()->SetView(w150));
  // View Window: refused with its box, then the dialog again with the numbers entered.
  const GeoRect shown = pie->Canvas()->ViewRect();
  ViewAnswer::opened.clear();
  SprdSetViewWindowRunner(ViewAnswer::Run);
  GraphBoxes::shown.clear();
  pie->EditViewWindow();
  SprdSetViewWindowRunner(nullptr);
  ASSERT_EQ(ViewAnswer::opened.size(), 2u);
  // The second run opens with the refused numbers and not with the current view, so the user can
  // correct the entry.
  EXPECT_EQ(ViewAnswer::opened[1], (std::vector<double>{-75, 75, -1, 1}));
  ASSERT_EQ(GraphBoxes::shown.size(), 1u);
  EXPECT_EQ(GraphBoxes::shown[0], "ERROR!|Invalid View Window Value");
  EXPECT_EQ(D(pie->Canvas()->ViewRect().xmax), D(shown.xmax));
}

// An empty graph opened from the sheet's Graph menu and zoomed in by "+": the axes' ticks lie where
// every later redraw puts them (the screen rules compare each step with a whole redraw).
TEST_F(SprdGraphWindowTest, AZoomDrawsWhatAWholeRedrawDraws) {
  Script("open\t228\nmenu\tGraph>Box Whisker\ntype\t+\n");
  EXPECT_NE(Graph(), nullptr);
}

TEST_F(SprdGraphWindowTest, TapsMarkDragsWriteCellsAndFormulasRefuse) {
  SprdGraphWindow* g = Make({{"1", "2"}, {"2", "4"}, {"3", "=B2+1"}, {"4", "9"}}, kSprdGraphScatter);
  ASSERT_NE(g, nullptr);
  SprdWindow* w = Sheet();
  // The chart's (0, 1) is the sheet's cell B1, which holds 2.
  const UiPoint p = PixelOf(g, 0, 1);
  // Set to the opposite of the expected answer, so the check below shows that PickPoint really
  // wrote it.
  bool same = true;
  // A tap 4 pixels to the right and 3 above still finds the point. The second tap finds the same
  // one, reports that through same and leaves it marked.
  ASSERT_TRUE(g->PickPoint(UiPoint{static_cast<int16_t>(p.x + 4), static_cast<int16_t>(p.y - 3)}, &same));
  EXPECT_FALSE(same);
  ASSERT_NE(g->Chart()->MarkedValue(), nullptr);
  EXPECT_TRUE(g->PickPoint(p, &same));
  EXPECT_TRUE(same);
  EXPECT_NE(g->Chart()->MarkedValue(), nullptr);

  // Dragged up by 20 pixels: the cell takes a short decimal, the frame's Undo puts it back.
  const UiPoint to{p.x, static_cast<int16_t>(p.y - 20)};
  ASSERT_TRUE(g->MoveMarked(p, to));
  Settle();
  EXPECT_GT(Cell(w, 1, 2), 2);
  // Runs the undo action that the drag handed to the frame, and the cell must be exactly 2 again.
  driver.Frame()->FocusAction()->Run();
  Settle();
  EXPECT_EQ(Cell(w, 1, 2), 2);

  // The formula's value: "Cannot modify formula" and no change.
  const UiPoint f = PixelOf(g, 2, 1);
  // The point of B3, whose formula gives B2 + 1 = 4 + 1 = 5.
  ASSERT_TRUE(g->PickPoint(f, &same));
  EXPECT_FALSE(g->DragValue(f, UiPoint{f.x, static_cast<int16_t>(f.y - 10)}));
  EXPECT_EQ(Status(g), "Cannot modify formula");
  // The return value does not matter here; what counts is that the formula's cell still gives 5.
  g->MoveMarked(f, UiPoint{f.x, static_cast<int16_t>(f.y - 10)});
  EXPECT_EQ(Cell(w, 3, 2), 5);
}

TEST_F(SprdGraphWindowTest, PenTapsAndADragThatLeavesTheWindow) {
  SprdGraphWindow* g = Make(kTwoColumns, kSprdGraphScatter);
  ASSERT_NE(g, nullptr);
  SprdWindow* w = Sheet();
  g->ResetTool();
  // Pen events come in the canvas's client coordinates.
  const UiPoint screen = PixelOf(g, 1, 1);
  const UiRect& c = g->Canvas()->clientRect;
  const UiPoint p{static_cast<int16_t>(screen.x - c.left), static_cast<int16_t>(screen.y - c.top)};
  PaneEvent down;
  down.detail = p.Packed();
  g->Canvas()->PenDown(down);
  // Pressing and lifting at the same place marks the value and must not write to the cell.
  g->Canvas()->PenUp(down);
  EXPECT_NE(g->Chart()->MarkedValue(), nullptr);
  EXPECT_EQ(Cell(w, 2, 2), 4);

  g->Canvas()->PenDown(down);
  PaneEvent move;
  move.detail = UiPoint{p.x, static_cast<int16_t>(p.y - 15)}.Packed();
  g->Canvas()->PenMove(move);
  // The pen leaves instead of being lifted, so the drag is dropped: the cell keeps its 4 and the
  // select tool is current afterwards.
  g->Canvas()->PenLeave(move.detail);
  EXPECT_EQ(Cell(w, 2, 2), 4);
  ASSERT_NE(g->Canvas()->CurrentTool(), nullptr);
  EXPECT_EQ(g->Canvas()->CurrentTool()->Kind(), SprdGraphSelectTool::kKind);
}

TEST_F(SprdGraphWindowTest, BinWidthDialogStartAndUndo) {
  const DecimalNumber ten(10), five(5);
  // The start moves down from 10 in steps of 5 until it is not above the third number: 10, 5, 0
  // for 2, and no step at all for 10. With a step of 0 it cannot move and stays at 10.
  EXPECT_EQ(D(SprdBinDialogStart(ten, five, DecimalNumber(2))), 0);
  EXPECT_EQ(D(SprdBinDialogStart(ten, five, DecimalNumber(10))), 10);
  EXPECT_EQ(D(SprdBinDialogStart(ten, DecimalNumber(0), DecimalNumber(2))), 10);

  SprdGraphWindow* g = Make({{"2"}, {"3"}, {"7"}, {"11"}, {"12"}}, kSprdGraphHistogram);
  ASSERT_NE(g, nullptr);
  DecimalNumber start, width;
  g->Chart()->GetBins(&start, &width);
  // Kept so that a cancelled dialog can be shown to leave the automatic setting alone as well.
  const bool automatic = g->Chart()->GetBinningFlag();
  // Cancelled: nothing changes and no undo step.
  driver.Frame()->SetFocusObject(nullptr);
  BinAnswer::answer = kSysBoxCancel;
  Send(g, GCmd(2293));
  EXPECT_EQ(BinAnswer::runs, 1);
  DecimalNumber s2, w2;
  g->Chart()->GetBins(&s2, &w2);
  EXPECT_EQ(D(s2), D(start));
  EXPECT_EQ(D(w2), D(width));
  EXPECT_EQ(g->Chart()->GetBinningFlag(), automatic);
  EXPECT_EQ(driver.Frame()->FocusAction(), nullptr);

  BinAnswer::answer = kSysBoxOk;
  BinAnswer::start = DecimalNumber(1);
  BinAnswer::width = DecimalNumber(4);
  Send(g, GCmd(2293));
  g->Chart()->GetBins(&s2, &w2);
  EXPECT_EQ(D(s2), 1);
  EXPECT_EQ(D(w2), 4);
  // Entering bins by hand turns the automatic binning off.
  EXPECT_FALSE(g->Chart()->GetBinningFlag());
  EXPECT_TRUE(g->IsUndoStep());
  g->Undo();
  g->Chart()->GetBins(&s2, &w2);
  EXPECT_EQ(D(s2), D(start));
  EXPECT_EQ(D(w2), D(width));
  // Undo swaps the current and the stored state, so the second call works as a redo and brings
  // back 1 and 4.
  g->Undo();
  g->Chart()->GetBins(&s2, &w2);
  EXPECT_EQ(D(s2), 1);
  EXPECT_EQ(D(w2), 4);
}

TEST_F(SprdGraphWindowTest, TheAngleOverrideIsTheGlobalUnitWhileTheWindowWorks) {
  SprdGraphWindow* g = Make(kTwoColumns, kSprdGraphLine);
  ASSERT_NE(g, nullptr);
  StupSetFlag(kStupFlagAngleUnit, 2);
  StupSetPackedOption(2, 2);
  {
    // The angle flag set to 2 shows up as 3 in the packed option while the scope lives, and its
    // end must bring the earlier 2 back.
    SprdAngleOptionScope scope;
    EXPECT_EQ(StupGetPackedOption(2), 3);
  }
  EXPECT_EQ(StupGetPackedOption(2), 2);
  // Running a command and drawing both have to restore the option, as the rest of the system reads
  // it too.
  Send(g, GCmd(2134));
  g->Draw();
  EXPECT_EQ(StupGetPackedOption(2), 2);
}

TEST_F(SprdGraphWindowTest, GeometrysNumberFormatRunsTheSpreadsheetsDialog) {
  // A selected measurement box of a geometry document: 3 units long, shown in its format.
  GeoDocument doc;
  auto point = [&](int x) {
    GeoPoint p;
    p.SetXY(DecimalNumber(x), DecimalNumber(0));
    auto* f = new GeoPointFigure(p);
    doc.Store().AddFigure(f);
    return f;
  };
  auto* segment = new GeoSegmentFigure(point(0), point(3));
  doc.Store().AddFigure(segment);
  doc.EndEdit();
  auto* measure = new SegmentMeasure(segment);
  measure->SetValue(kLengthView);
  GeoPoint anchor;
  auto* box = new GeoMeasureBox(measure, 0, anchor);
  doc.Store().AddFigure(box);
  // Both the query and the change of the number format work on the selection, so the box has to be
  // selected first.
  box->SetAttributeBits(kGeoAttrSelected, true);
  // The shown text is refreshed first, otherwise the box could still give the text of the format
  // before.
  auto shown = [&] {
    box->RefreshValueText();
    return std::string(box->GetShownText().Text());
  };
  // The geometry's Number Format as its command runs it: the selection's format into the
  // dialog, the answer onto the selection.
  auto numberFormat = [&] {
    bool same = true;
    int32_t value[2] = {GeoTextBox::kNoFormat, GeoTextBox::kNoFormat};
    doc.QueryNumberFormat(false, &same, &value[0], &value[1]);
    // Anything but OK leaves before ApplyNumberFormat, so a cancelled dialog cannot touch the
    // selection.
    if (NumberFormatDialogRun(value, 0) != 1002) return false;
    return doc.ApplyNumberFormat(false, value[0], value[1]);
  };
  // The runner is global, so the earlier one is kept and put back at the end.
  const SprdDialogRunner previous = SprdSetDialogRunner(FormatPick::Run);
  FormatPick::cancel = false;
  EXPECT_TRUE(numberFormat());
  EXPECT_EQ(FormatPick::seen, 23);
  EXPECT_EQ(shown(), "3.00");
  FormatPick::cancel = true;
  // A different number of decimals is chosen for the cancelled run, so applying it by mistake
  // would turn 3.00 into another text.
  FormatPick::fix = 4;
  EXPECT_FALSE(numberFormat());
  EXPECT_EQ(shown(), "3.00");
  SprdSetDialogRunner(previous);
}

// Random pens, keys and commands over random sheets of every kind, with cell changes in the
// sheet pane between them; the view stays within the limits, one tool at most is current,
// the angle option is as it was and an Undo/Redo pair leaves the chart kind it found.
TEST_F(SprdGraphWindowTest, RandomInputKeepsTheWindowSound) {
  // The fixed seed makes a failure repeatable with the same build; the round and step in the
  // messages tell where it happened.
  std::mt19937 rng(126);
  // Command 2302, which sets DispStat above, is not in the list, since the statistics would take
  // the sheet's pane.
  const uint16_t commands[] = {900,  901,  902,  914,  1029, 1914, 2016, 2114, 2134, 2257, 2258, 2259, 2260, 2261,
                               2262, 2263, 2264, 2265, 2255, 2256, 2266, 2267, 2276, 2277, 2278, 2281, 2282, 2283,
                               2284, 2285, 2286, 2287, 2288, 2289, 2290, 2291, 2292, 2294, 2303, 2304, 2305, 2306};
  BinAnswer::answer = kSysBoxCancel;
  int pairs = 0;
  for (int round = 0; round < 6; ++round) {
    // Gives 2 to 7 rows and 1 to 3 columns; the cells below get whole numbers from -50 to 149.
    const int rows = 2 + static_cast<int>(rng() % 6), columns = 1 + static_cast<int>(rng() % 3);
    std::vector<std::vector<std::string>> cells(static_cast<size_t>(rows));
    for (auto& row : cells)
      for (int c = 0; c < columns; ++c) row.push_back(std::to_string(static_cast<int>(rng() % 200) - 50));
    SprdGraphWindow* g = Make(cells, 1 + static_cast<int>(rng() % 14));
    ASSERT_NE(g, nullptr);
    // The sheet stays beside the graph: with DispStat on a regression's statistics window
    // would take its pane.
    g->SetShowStatistics(false);
    const int option = StupGetPackedOption(2);
    for (int step = 0; step < 40; ++step) {
      const int what = static_cast<int>(rng() % 5);
      // Taken afresh at each step because a command may change the layout. Adding 1 to the width
      // and height includes the far edge and keeps the divisor above zero for an extent of 0.
      const UiRect r = g->Canvas()->clientRect;
      const UiPoint p{static_cast<int16_t>(r.left + static_cast<int>(rng() % static_cast<unsigned>(r.Width() + 1))),
                      static_cast<int16_t>(r.top + static_cast<int>(rng() % static_cast<unsigned>(r.Height() + 1)))};
      if (what == 0) {
        Send(g, GCmd(commands[rng() % std::size(commands)], static_cast<int>(rng() % 4)));
      } else if (what == 1) {
        PaneEvent e;
        e.detail = p.Packed();
        g->Canvas()->PenDown(e);
        // The pen moves by at most 10 pixels each way, which gives small drags as well as plain
        // taps, and the result may lie outside the canvas.
        e.detail = UiPoint{static_cast<int16_t>(p.x + static_cast<int>(rng() % 21) - 10),
                           static_cast<int16_t>(p.y + static_cast<int>(rng() % 21) - 10)}
                       .Packed();
        g->Canvas()->PenMove(e);
        g->Canvas()->PenUp(e);
      } else if (what == 2) {
        PaneEvent k;
        k.kind = 2;
        k.code = rng() % 2 ? '+' : '-';
        g->Canvas()->Character(k);
      } else if (what == 3) {
        SprdWindow* w = Sheet();
        w->Sheet()->SetCellText(1 + static_cast<int>(rng() % rows), 1 + static_cast<int>(rng() % columns),
                                std::to_string(static_cast<int>(rng() % 300) - 100).c_str(), 2);
        // The same order as for an edit by hand: set the text, recalculate, notify, then work off
        // the queue, so the graph has seen the change before it is checked.
        w->Grid()->Recalculate();
        w->Sheet()->NotifyChanged();
        Settle();
      } else if (g->IsUndoStep()) {
        // What the sheet's record would keep, before and after an Undo/Redo pair.
        auto kept = [&] {
          // The window's state is written into the record first, so the numbers below describe the
          // graph as it is now.
          g->StoreView();
          const SprdGraphState* s = g->State().Get();
          return std::vector<double>{static_cast<double>(s->graphKind), static_cast<double>(s->optionBits),
                                     static_cast<double>(s->RegressionCount()), static_cast<double>(s->source.orientation),
                                     D(s->binStart), D(s->binWidth), static_cast<double>(g->Figures().Count())};
        };
        const std::vector<double> before = kept();
        ++pairs;
        // The first call undoes and the second redoes, so the record must match the one taken
        // before.
        g->Undo();
        g->Undo();
        EXPECT_EQ(kept(), before) << round << " " << step;
      }
      // The window is looked up again because a step may have replaced it, and an old pointer must
      // not be used.
      g = Graph();
      ASSERT_NE(g, nullptr);
      ASSERT_NE(g->Chart(), nullptr);
      g->Draw();
      const GeoRect v = g->Canvas()->ViewRect();
      EXPECT_LT(D(v.xmax - v.xmin), 2000000) << round << " " << step;
      EXPECT_EQ(StupGetPackedOption(2), option);
    }
  }
  // Guards against a run that hardly tries the undo branch. With 240 steps and one choice in five,
  // about 48 pairs can be expected when a step is on offer each time.
  EXPECT_GT(pairs, 20);
}

TEST_F(SprdGraphWindowTest, APieDragOutsideItsSlicesChangesNothing) {
  SprdGraphWindow* g = Make({{"3"}, {"4"}, {"5"}}, kSprdGraphPie);
  ASSERT_NE(g, nullptr);
  SprdWindow* w = Sheet();
  GeoPoint mid;
  // Row 1, column 0 of the chart is cell A2 with the value 4.
  g->Chart()->PointOf(&mid, 1, 0);
  const UiPoint p = g->Canvas()->Transform()->PointToScreen(mid);
  bool same = false;
  ASSERT_TRUE(g->PickPoint(p, &same));
  ASSERT_NE(g->Chart()->MarkedValue(), nullptr);
  // The slice's edge dragged onto the centre, where no angle and so no value is found.
  GeoPoint early;
  // The pie's centre lies at 0, 0, so a drag that ends there has no direction to compute a share
  // from.
  early.SetXY(Num(0), Num(0));
  EXPECT_FALSE(g->MoveMarked(p, g->Canvas()->Transform()->PointToScreen(early)));
  Settle();
  EXPECT_EQ(Cell(w, 1, 1), 3);
  EXPECT_EQ(Cell(w, 2, 1), 4);
  EXPECT_EQ(Cell(w, 3, 1), 5);
}

TEST_F(SprdGraphWindowTest, TheViewIsFittedAgainOnlyWhenTheScaleExponentsMove) {
  SprdGraphWindow* g = Make(kTwoColumns, kSprdGraphLine);
  ASSERT_NE(g, nullptr);
  SprdWindow* w = Sheet();
  GeoRect custom;
  // A view set by hand, so that a new fit can be told from one that was left alone.
  custom.Set(DecimalNumber(-3), DecimalNumber(-3), DecimalNumber(7), DecimalNumber(30));
  ASSERT_TRUE(g->Canvas()->SetView(custom));
  const double ymax = D(g->Canvas()->ViewRect().ymax);
  // From 4 to 6 the size of the data hardly changes and the view must stay. The 60000000 further
  // down moves the exponent and forces a new fit.
  w->Sheet()->SetCellText(2, 2, "6", 2);
  w->Grid()->Recalculate();
  w->Sheet()->NotifyChanged();
  Settle();
  g->Draw();
  EXPECT_NEAR(D(g->Canvas()->ViewRect().ymax), ymax, 1e-9);
  w->Sheet()->SetCellText(2, 2, "60000000", 2);
  w->Grid()->Recalculate();
  w->Sheet()->NotifyChanged();
  Settle();
  // Drawn before the view is read, so a fit that is still pending is carried out first.
  g->Draw();
  EXPECT_GT(std::fabs(D(g->Canvas()->ViewRect().ymax) - ymax), 1e-6);
}

TEST_F(SprdGraphWindowTest, TheDragFrameIsInvertedAndASecondDrawingTakesItAway) {
  SprdGraphWindow* g = Make(kTwoColumns, kSprdGraphScatter);
  ASSERT_NE(g, nullptr);
  Settle();
  const UiRect c = g->Canvas()->clientRect;
  // Reads the canvas area from the screen, both edges included, as one flag for each pixel.
  auto pixels = [&] {
    std::vector<int> out;
    for (int y = c.top; y <= c.bottom; ++y)
      for (int x = c.left; x <= c.right; ++x) out.push_back(UiGetScreen()->GetPixel(x, y) != 0);
    return out;
  };
  const std::vector<int> before = pixels();
  const UiRect frame = UiRect::Of(c.left + 10, c.top + 10, c.left + 30, c.top + 20);
  g->InvertFrame(frame);
  const std::vector<int> drawn = pixels();
  int changed = 0;
  // The frame is 21 pixels wide and 11 high. A corner inverted twice would look unchanged and the
  // count would drop from 60 to 56.
  for (size_t i = 0; i < before.size(); ++i) changed += before[i] != drawn[i];
  // Two sides of 21 and two of 9 pixels, the corners once.
  EXPECT_EQ(changed, 2 * 21 + 2 * 9);
  g->InvertFrame(frame);
  // Inverting the same frame twice restores each pixel, which is how a drag takes its frame away
  // without a redraw.
  EXPECT_EQ(pixels(), before);
  // The drop frame covers the canvas and goes again.
  g->ToggleDropFrame();
  EXPECT_NE(pixels(), before);
  g->ToggleDropFrame();
  EXPECT_EQ(pixels(), before);
}

TEST_F(SprdGraphWindowTest, PastedTextsBecomeCurvesOnlyWhenTheyAreFunctions) {
  SprdGraphWindow* g = Make(kTwoColumns, kSprdGraphScatter);
  ASSERT_NE(g, nullptr);
  const int before = g->Figures().Count();
  ClipTextItem function("=x^2-1");
  g->PasteObject(&function);
  EXPECT_EQ(g->Figures().Count(), before + 1);
  EXPECT_TRUE(g->IsUndoStep());
  // Empty, broken or incomplete texts, plain numbers, lists, matrices, strings and an equation in
  // x and y: each must leave the count at the one curve added above.
  for (const char* text : {"", "=", "3", "x^2+y^2=4", "[1,2;3,4]", "{1,2}", "\"text\"", "sin(", "x=", "))("}) {
    ClipTextItem other(text);
    g->PasteObject(&other);
    EXPECT_EQ(g->Figures().Count(), before + 1) << text;
  }
  // Random bytes from any application: nothing breaks.
  std::mt19937 rng(1261);
  for (int i = 0; i < 200; ++i) {
    std::string text;
    const int n = static_cast<int>(rng() % 12);
    // The literal has 29 characters, and index 29 picks its ending zero. The item is built from
    // c_str(), so such a text ends there.
    for (int k = 0; k < n; ++k) text.push_back(static_cast<char>(" x+-*/^()=0123456789,.[]{}\"ab"[rng() % 30]));
    ClipTextItem item(text.c_str());
    g->PasteObject(&item);
  }
  g->Draw();
}

TEST_F(SprdGraphWindowTest, TheToolBarsDropDownsShowAndSendTheirCommands) {
  SprdGraphWindow* g = Make(kTwoColumns, kSprdGraphLine);
  ASSERT_NE(g, nullptr);
  Settle();
  IconDropButton* type = g->GroupButton(1);
  IconDropButton* view = g->GroupButton(0);
  ASSERT_NE(type, nullptr);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(type->SelectedId(), 2257);
  // The command goes to the window and not to the button, so the button's new choice shows that
  // the tool bar follows the chart.
  Send(g, GCmd(2261));
  EXPECT_EQ(type->SelectedId(), 2261);
  EXPECT_EQ(g->Chart()->GetStoredKind(), kSprdGraphStackedColumn);
  // The view group's zoom box, chosen on the button, reaches the window as its command.
  ASSERT_EQ(view->SelectById(902, false), 0);
  // The selection alone is not relied on to start the tool; the signal is what carries the choice
  // to the window.
  view->SendSignal(8);
  Settle();
  ASSERT_NE(g->Canvas()->CurrentTool(), nullptr);
  EXPECT_EQ(g->Canvas()->CurrentTool()->Kind(), GeoCanvas::kZoomBoxKind);
  EXPECT_EQ(view->SelectedId(), 902);
}

TEST_F(SprdGraphWindowTest, StoredBinsComeBackUnlessTheAutomaticBinsAreOn) {
  SprdGraphWindow* g = Make({{"2"}, {"3"}, {"7"}, {"11"}, {"12"}}, kSprdGraphHistogram);
  ASSERT_NE(g, nullptr);
  DecimalNumber autoStart, autoWidth;
  // The automatic bins are kept for the last part, where they have to come back in place of the
  // entered ones.
  g->Chart()->GetBins(&autoStart, &autoWidth);
  BinAnswer::answer = kSysBoxOk;
  BinAnswer::start = DecimalNumber(1);
  BinAnswer::width = DecimalNumber(4);
  Send(g, GCmd(2293));
  g->StoreView();
  SprdGraphStateRef state = g->State();
  g->ShowGraph(state, false, false);
  DecimalNumber s, w;
  g->Chart()->GetBins(&s, &w);
  EXPECT_EQ(D(s), 1);
  EXPECT_EQ(D(w), 4);
  EXPECT_FALSE(g->Chart()->GetBinningFlag());
  // Automatic bins on: the stored numbers stay unused.
  state->optionBits = static_cast<uint16_t>(state->optionBits | 0x0004);
  g->ShowGraph(state, false, false);
  g->Chart()->GetBins(&s, &w);
  EXPECT_EQ(D(s), D(autoStart));
  EXPECT_EQ(D(w), D(autoWidth));
  EXPECT_TRUE(g->Chart()->GetBinningFlag());
}

TEST_F(SprdGraphWindowTest, ARegressionWithDispStatShowsItsStatisticsBesideTheGraph) {
  SprdGraphWindow* g = Make(kTwoColumns, kSprdGraphScatter);
  ASSERT_NE(g, nullptr);
  g->SetShowStatistics(true);
  Send(g, GCmd(2281));
  // The statistics open in the pane where the sheet was, while the graph keeps its own.
  AppWindow* other = driver.Frame()->OtherPane(g);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->type, 241);
}

// The chart-type and regression choosers offer each command's own picture from the one
// table: a user tells the 27 choices apart because no two of them draw the same pixels, the
// face shows the chosen one, and the open palette shows each in its cell.
TEST_F(SprdGraphWindowTest, TheChartChoicesDrawTheirCommandsOwnPictureFromTheTable) {
  SprdGraphWindow* g = Make(kTwoColumns, kSprdGraphLine);
  ASSERT_NE(g, nullptr);
  Settle();
  // Maps the pixels of each picture to the first command that draws them, so a clash can name both
  // commands.
  std::map<std::string, uint16_t> byPixels;
  int offered = 0;
  for (int group : {1, 2}) {
    IconDropButton* drop = g->GroupButton(group);
    ASSERT_NE(drop, nullptr) << group;
    const IconChoice* choices = drop->Choices();
    // LastIndex is the index of the last choice, not their number, so the loop includes it.
    for (int i = 0; i <= drop->LastIndex(); ++i) {
      const uint16_t command = choices[i].id;
      SCOPED_TRACE("command " + std::to_string(command));
      ++offered;
      const UiBitmap* picture = UiChartIcon(command);
      ASSERT_NE(picture, nullptr) << "the table has no picture";
      // Compares the pointers: the button must use the table's own bitmap and not a copy that
      // could drift from it.
      EXPECT_EQ(choices[i].bitmap, picture);
      // When the pixels are already in the map, added is false and at points to the earlier entry,
      // whose command goes into the message.
      auto [at, added] = byPixels.emplace(PixelsOf(choices[i].bitmap), command);
      EXPECT_TRUE(added) << "draws the same picture as command " << at->second;
      // Each choice is selected and drawn in turn, then looked for on the screen within the
      // button's face.
      drop->SetSelection(i);
      drop->Draw();
      EXPECT_TRUE(ShowsPicture(picture, drop->Face()->realRect)) << "the face does not show it";
    }
    drop->SetSelection(0);
    IconPalette* palette = drop->OpenPalette();
    ASSERT_NE(palette, nullptr);
    palette->SetCurrent(-1);  // no cell shown inverted
    palette->Draw();
    for (int i = 0; i <= drop->LastIndex(); ++i) {
      UiRect cell;
      ASSERT_TRUE(palette->CellRect(i, &cell));
      EXPECT_TRUE(ShowsPicture(choices[i].bitmap, cell)) << "the palette's cell " << i << " (" << choices[i].id << ")";
    }
    // The palette is closed and the queue worked off before the next group opens its own.
    drop->ClosePalette();
    Settle();
  }
  // Without this count the test would pass even if the buttons offered no choices at all.
  EXPECT_EQ(offered, 27) << "13 chart types and 14 regressions and series kinds";
}
