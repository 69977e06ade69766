// The sequence and statistics graph modes and the statistics entry points: the windows the
// maker builds, the statistics drawing from kept items and from "STATSYS", the calculation
// kinds of the "Calc" menu, flag 24, DrawStat, the scatter of two lists and the sequence
// selector.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/graph/app_open_window.h"
#include "apps/graph/graph_editor.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_mode_windows.h"
#include "apps/graph/graph_program.h"
#include "apps/graph/graph_sketch.h"
#include "apps/graph/stat_graph_plot.h"
#include "graph_window_fixture.h"
#include "program/prg_graph_services.h"
#include "program/prg_stat_services.h"
#include "apps/stat/app/stat_system_vars.h"
#include "storage/mcs_element.h"
#include "storage/setup_flags.h"
#include "ui/ui_menu.h"
#include "ui/tool_bar.h"
#include "ui/tool_icons.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_screen.h"
#include "ui/ui_icon_selector.h"

namespace { inline namespace TLX_UNITY_ID {

// A scatter of fixed points that counts the objects alive, so that a test sees each freed.
class CountedScatter : public StatGraphPointPlot {
 public:
  explicit CountedScatter(std::vector<std::pair<int, int>> points) : points_(std::move(points)) { ++alive; }
  // The copy constructor is written out because an implicit one would not raise the count, while
  // the destructor would still lower it for the copy.
  CountedScatter(const CountedScatter& other) : StatGraphPointPlot(other), points_(other.points_) { ++alive; }
  ~CountedScatter() override { --alive; }
  int16_t GraphType() const override { return 1; }
  int MarkType() const override { return 1; }
  const char* NameText() const override { return nullptr; }
  const char* FormulaText() const override { return nullptr; }
  int32_t PointCount() const override { return static_cast<int32_t>(points_.size()); }
  bool XAt(int32_t n, DecimalNumber* out) const override { return At(n, out, true); }
  bool YAt(int32_t n, DecimalNumber* out) const override { return At(n, out, false); }
  // The copy goes through the counting constructor, and the caller owns it.
  StatGraphPlot* Clone() const override { return new CountedScatter(*this); }
  // The count is shared by the whole program, so SetUp sets it back to 0 before each test.
  static inline int alive = 0;

 private:
  // Points are numbered from 1: n = 1 reads points_[0]. With n = 0 or n above the count it answers
  // false and leaves the output alone.
  bool At(int32_t n, DecimalNumber* out, bool x) const {
    if (n < 1 || n > PointCount()) return false;
    const auto& p = points_[static_cast<size_t>(n - 1)];
    BcdFromInt(x ? p.first : p.second, out);
    return true;
  }
  std::vector<std::pair<int, int>> points_;
};

// The trailing () sets each entry to null, and then one slot gets its scatter. Whoever receives
// the array has to free both the array and the item in it.
StatGraphPlot** Items(std::vector<std::pair<int, int>> points, int slot = 1) {
  auto** items = new StatGraphPlot*[kStatPlotCount]();
  items[slot] = new CountedScatter(std::move(points));
  return items;
}

// What the preparation from "STATSYS" answers in the tests: ready with one scatter, not ready,
// or ready with a quiet code.
struct Preparation {
  static inline bool ready = true;
  static inline int code = 0;
  static inline int made = 0;
  static inline int lastCloseDestroys = -1;
  static bool Create(StatGraphPlot*** plots, int, int* out, int closeDestroys) {
    // Recorded before the ready check, so a test can read the argument even when the preparation
    // is refused.
    lastCloseDestroys = closeDestroys;
    // A refusal writes neither the array nor the code and does not count as made.
    if (!ready) return false;
    ++made;
    *plots = Items({{-2, 1}});
    // The array is handed over even when the code is not 0, so the receiver has to free it in that
    // case too.
    if (out) *out = code;
    return true;
  }
};

struct CalcDialogs {
  static inline std::vector<int> kinds;
  // Notes the kind asked for. After this answer the window goes on to draw, which the Calc test
  // sees as one more preparation.
  static int Run(int kind) {
    kinds.push_back(kind);
    return 1003;
  }
};

class GraphModeWindowsTest : public GraphWindowTest {
 protected:
  void SetUp() override {
    GraphWindowTest::SetUp();
    CountedScatter::alive = 0;
    Preparation::ready = true;
    Preparation::code = 0;
    Preparation::made = 0;
    CalcDialogs::kinds.clear();
    // The call with an empty table hands back a table. Four of its entries are replaced and it is
    // installed again, so the other entries keep what was handed back.
    StatGraphServices services = StatSetGraphServices(StatGraphServices{});
    services.plotArrayCreate = Preparation::Create;
    services.calcDialog = CalcDialogs::Run;
    services.sysGetFlag = StatSysGetFlag;
    services.sysSetFlag = StatSysSetFlag;
    StatSetGraphServices(services);
  }
  void TearDown() override {
    // The order matters: prepared items are freed first, then the fixture closes down the windows
    // with theirs, and only then must the count be 0.
    GraphFreePreparedStatPlots();
    GraphWindowTest::TearDown();
    EXPECT_EQ(CountedScatter::alive, 0) << "every statistics item is freed with its window";
  }
  // Runs the pending messages before it returns, so the tests see a window that has finished
  // opening. The cast gives null if the maker built another class.
  StatGraphWindow* OpenStat() {
    auto* w = dynamic_cast<StatGraphWindow*>(AppOpenWindow(StatGraphWindow::kMode, 0, 1));
    Process();
    return w;
  }
  // Whether the mark of the point (x, y) shows on the curve layer (within a pixel).
  static bool MarkShown(GraphWindow* w, int x, int y) {
    int32_t column = 0, row = 0;
    GraphPlotter* p = w->Plotter();
    // The plotter loads the view window first, since the conversions below depend on its ranges.
    p->LoadViewWindow(nullptr, 1);
    // A coordinate that cannot be converted counts as not shown.
    if (p->XToColumn(&column, Num(std::to_string(x).c_str())) != 0) return false;
    if (p->YToRow(&row, Num(std::to_string(y).c_str())) != 0) return false;
    const UiBitmap* curve = w->Canvas()->CurveLayer();
    const int r = SketchLayerRow(w, row);
    // One lit pixel among the nine around the computed place is enough, which allows for rounding
    // and for marks with an empty centre.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (GraphLayerPixel(curve, column + dx, r + dy)) return true;
    return false;
  }
};

TEST_F(GraphModeWindowsTest, TheMakerBuildsTheSequenceAndStatisticsModes) {
  // The cast checks the class that was built: a plain graph window under this mode would give
  // null.
  auto* seq = dynamic_cast<SequenceGraphWindow*>(AppOpenWindow(SequenceGraphWindow::kMode, 0, 1));
  Process();
  ASSERT_NE(seq, nullptr);
  EXPECT_EQ(AppWindowMode(seq), 3000);
  EXPECT_EQ(seq->type, GraphWindow::kNumber);
  StatGraphWindow* stat = OpenStat();
  ASSERT_NE(stat, nullptr);
  EXPECT_EQ(AppWindowMode(stat), 3002);
  ASSERT_NE(stat->FlagControl(), nullptr);
}

TEST_F(GraphModeWindowsTest, ActivationSetsTheSequenceSelectorFromTheSequenceList) {
  ASSERT_EQ(SequenceSetItem4(3), 0);
  auto* seq = dynamic_cast<SequenceGraphWindow*>(AppOpenWindow(SequenceGraphWindow::kMode, 0, 1));
  Process();
  ASSERT_NE(seq, nullptr);
  ASSERT_NE(seq->Selector(), nullptr);
  EXPECT_EQ(seq->Selector()->Value(), 3);
  ASSERT_EQ(SequenceSetItem4(1), 0);
  // The selector reads the sequence list on activation, so the window has to go inactive and
  // active again before the new value 1 shows.
  seq->SetInactive();
  seq->SetActive();
  EXPECT_EQ(seq->Selector()->Value(), 1);
}

TEST_F(GraphModeWindowsTest, TheSequenceSelectorOpensTheSequenceTableOfItsKind) {
  ASSERT_EQ(SequenceSetItem4(0), 0);
  auto* seq = dynamic_cast<SequenceGraphWindow*>(AppOpenWindow(SequenceGraphWindow::kMode, 0, 1));
  Process();
  ASSERT_NE(seq, nullptr);
  ASSERT_NE(seq->Selector(), nullptr);
  // Signal 8 moves the selector from kind 0 to kind 1. The window then opens table 205 and passes
  // the kind on through the sequence list.
  seq->Selector()->SendSignal(8);
  Process();
  EXPECT_EQ(seq->Selector()->Value(), 1);
  AppWindow* table = CurrentAppFrame()->FindWindowByNumber(205);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(AppWindowMode(table), 3003);
  EXPECT_EQ(SequenceGetItem4(), 1) << "the table took the kind";
}

TEST_F(GraphModeWindowsTest, TheCalcCommandsRunTheirKindsAndLinearRegFollowsFlag51) {
  StatGraphWindow* w = OpenStat();
  ASSERT_NE(w, nullptr);
  // Flag 51 matters for command 1311 alone in these rows: 14 when set, 3 when clear. Command 1310
  // is run with the flag set and still gives 4.
  const struct {
    uint16_t command;
    int flag51;
    int kind;
  } table[] = {{1311, 1, 14}, {1311, 0, 3}, {1301, 0, 13}, {1305, 0, 9}, {1310, 1, 4}, {1312, 0, 2}, {1313, 0, 1}};
  for (const auto& row : table) {
    StupSetFlag(51, static_cast<uint8_t>(row.flag51));
    CalcDialogs::kinds.clear();
    // The counter runs on over the rows, so each row compares it with its own starting value.
    const int made = Preparation::made;
    SendCommand(w, row.command);
    ASSERT_EQ(CalcDialogs::kinds.size(), 1u) << row.command;
    EXPECT_EQ(CalcDialogs::kinds[0], row.kind) << row.command << " flag 51 " << row.flag51;
    EXPECT_EQ(Preparation::made, made + 1) << "DrawStat follows the dialog";
  }
  // Command 1300 is no calculation and therefore has kind 0.
  EXPECT_EQ(StatGraphWindow::CalcKindOf(1300), 0);
}

TEST_F(GraphModeWindowsTest, ItemsSentWith3209AreKeptDrawnFromACopyAndReplacedByTheNext) {
  SetView(kVwXMin, "-10");
  SetView(kVwXMax, "10");
  SetView(kVwYMin, "-10");
  SetView(kVwYMax, "10");
  // Set to 1 beforehand so that the 0 read after opening can only come from the opening itself.
  ViewWindowSetItem0(1);
  // The window takes over the array, so the test neither keeps nor frees it.
  ASSERT_EQ(GraphOpenStatItems(Items({{2, 3}, {-4, 5}})), 0);
  auto* w = dynamic_cast<StatGraphWindow*>(CurrentAppFrame()->FindWindowByNumber(GraphWindow::kNumber));
  ASSERT_NE(w, nullptr);
  StatGraphPlot** first = w->Items();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(w->currentCommand, 3092);
  EXPECT_EQ(ViewWindowGetItem0(), 0);
  ASSERT_EQ(w->Plotter()->functionCount, 1);
  EXPECT_NE(w->Plotter()->Function(0)->statPlot, first[1]) << "the window draws a copy";
  // One object is the kept item in slot 1 and the other its drawn copy. The remaining slots of the
  // array are null and add nothing.
  EXPECT_EQ(CountedScatter::alive, 2);
  EXPECT_TRUE(MarkShown(w, 2, 3));
  EXPECT_TRUE(MarkShown(w, -4, 5));
  // The second array replaces the first, which is freed (the sanitizers see a double free).
  ASSERT_EQ(GraphOpenStatItems(Items({{7, -6}})), 0);
  EXPECT_NE(w->Items(), nullptr);
  // Without freeing, the count would be 4: two kept items and two drawn copies.
  EXPECT_EQ(CountedScatter::alive, 2) << "the first array and its drawn copy are gone";
  EXPECT_TRUE(MarkShown(w, 7, -6));
  // The old mark has to vanish, so the curve layer is cleared before the new items are drawn.
  EXPECT_FALSE(MarkShown(w, 2, 3));
  // The notification's redraw (3207) draws from the kept items, not from "STATSYS".
  const int made = Preparation::made;
  SendCommand(w, 3207);
  // An unchanged counter shows that no preparation ran, so the drawing came from the kept array.
  EXPECT_EQ(Preparation::made, made);
  EXPECT_TRUE(MarkShown(w, 7, -6));
  // So does Cls while items are kept.
  SendCommand(w, GraphWindow::kClsCommand);
  EXPECT_EQ(Preparation::made, made);
  EXPECT_TRUE(MarkShown(w, 7, -6));
  EXPECT_NE(w->Items(), nullptr);
  // 3092 frees them and draws from "STATSYS".
  SendCommand(w, 3092);
  // Dropping the kept items comes with a fresh preparation, whose single point (-2, 1) is the mark
  // checked below.
  EXPECT_EQ(w->Items(), nullptr);
  EXPECT_EQ(Preparation::made, made + 1);
  EXPECT_TRUE(MarkShown(w, -2, 1));
}

TEST_F(GraphModeWindowsTest, WithoutItemsTheWindowDrawsFromStatsysOrClearsWhenNothingIsReady) {
  StatGraphWindow* w = OpenStat();
  ASSERT_NE(w, nullptr);
  SendCommand(w, 3207);
  // The two ways to redraw differ in this argument: 3207 passes 1 and Cls passes 0.
  EXPECT_EQ(Preparation::lastCloseDestroys, 1) << "the redraw's preparation";
  EXPECT_EQ(w->currentCommand, 3092);
  EXPECT_EQ(w->Plotter()->functionCount, 1);
  // Cls draws what is current again.
  SendCommand(w, GraphWindow::kClsCommand);
  EXPECT_EQ(Preparation::lastCloseDestroys, 0);
  EXPECT_EQ(w->Plotter()->functionCount, 1);
  // When the preparation refuses, the graph drawn before must not stay: both the function list and
  // the current command go back to 0.
  Preparation::ready = false;
  SendCommand(w, 3207);
  EXPECT_EQ(w->Plotter()->functionCount, 0);
  EXPECT_EQ(w->currentCommand, 0);
  // The graph window of the graph editor draws the same rows from "STATSYS".
  Preparation::ready = true;
  GraphWindow* plain = Open();
  // The same number means different things in the two windows. Here 3095 draws the statistics,
  // while in the statistics window it clears flag 24.
  SendCommand(plain, 3095);
  EXPECT_EQ(plain->currentCommand, 3092);
  EXPECT_EQ(plain->Plotter()->functionCount, 1);
}

TEST_F(GraphModeWindowsTest, Flag24FollowsItsCommandsAndItsControl) {
  StatGraphWindow* w = OpenStat();
  ASSERT_NE(w, nullptr);
  SendCommand(w, 3096);
  EXPECT_EQ(StupGetFlag(24), 1);
  EXPECT_TRUE(w->FlagControl()->Latched());
  SendCommand(w, 3095);
  EXPECT_EQ(StupGetFlag(24), 0);
  EXPECT_FALSE(w->FlagControl()->Latched());
  UiMessage on;
  // A signal's message type is the base plus the control id times 16 plus the signal number, which
  // leaves 16 numbers to each control. Signal 9 switches on; the menu test below uses 10 to switch
  // off.
  on.type = static_cast<uint16_t>(kUiMsgSignalBase + StatGraphWindow::kFlagControlId * 16 + 9);
  on.target = w;
  w->Message(on);
  EXPECT_EQ(StupGetFlag(24), 1);
}

// The flag-24 control shows its command's picture from the one table (ui/tool_icons): the
// picture's inside drawn whole within the control, where an empty bitmap stood.
TEST_F(GraphModeWindowsTest, TheFlag24ControlDrawsItsPictureFromTheTable) {
  StatGraphWindow* w = OpenStat();
  ASSERT_NE(w, nullptr);
  // Clears flag 24 first, so that the control is drawn in its unlatched state.
  SendCommand(w, 3095);
  ASSERT_NE(w->FlagControl(), nullptr);
  const UiBitmap* picture = UiToolIcon(StatGraphWindow::kFlagControlId);
  ASSERT_NE(picture, nullptr);
  // The control's page of the bar shown, as the page switch shows it.
  ToolBar* bar = w->GetToolBar();
  ASSERT_NE(bar, nullptr);
  // Turns the bar page by page until the control is visible. The page count bounds the loop, so a
  // control on no page ends in the failed check below instead of an endless loop.
  for (int k = 0; k < bar->PageCount() && !(w->FlagControl()->status & kUiVisible); ++k) bar->TogglePage();
  ASSERT_TRUE(w->FlagControl()->status & kUiVisible);
  w->FlagControl()->Draw();
  UiScreen* s = UiGetScreen();
  const UiRect r = w->FlagControl()->realRect;
  // Every inked pixel inside the picture's frame drawn within the control, and most of its
  // paper (the bar may be a row shorter than the picture, whose last row is paper).
  bool found = false;
  // The picture's exact place in the control is not fixed, so each offset is tried, starting one
  // pixel above and left of the control because the frame may fall outside it.
  for (int oy = r.top - 1; !found && oy <= r.bottom; ++oy)
    for (int ox = r.left - 1; !found && ox <= r.right; ++ox) {
      int lost = 0, paper = 0, wrongPaper = 0;
      // The outermost rows and columns are the frame and are skipped.
      for (int y = 1; y + 1 < picture->height; ++y)
        for (int x = 1; x + 1 < picture->width; ++x) {
          // Pixels are packed eight to a byte with the leftmost in the highest bit. For x = 10
          // this reads byte 1 of the row, shifted right by 5.
          const bool ink = (picture->data[y * picture->RowBytes() + x / 8] >> (7 - x % 8)) & 1;
          const bool inside = ox + x >= r.left && ox + x <= r.right && oy + y >= r.top && oy + y <= r.bottom;
          // A pixel outside the control counts as not drawn, so ink that falls outside makes the
          // offset fail.
          const bool drawn = inside && s->GetPixel(ox + x, oy + y) != 0;
          if (ink && !drawn) ++lost;
          // The comma keeps both steps under the one condition: paper is counted, and wrongPaper
          // grows when that pixel is lit.
          if (!ink && inside) ++paper, wrongPaper += drawn ? 1 : 0;
        }
      // No ink may be missing, but up to a third of the paper may be lit: with 90 paper pixels, 30
      // still pass. Without the paper rule a solid block would match.
      found = lost == 0 && wrongPaper * 3 <= paper;
    }
  // Builds a text picture of the control, which is printed only if no offset matched.
  std::string shown;
  for (int y = r.top; y <= r.bottom; ++y) {
    for (int x = r.left; x <= r.right; ++x) shown += s->GetPixel(x, y) ? '#' : '.';
    shown += '\n';
  }
  EXPECT_TRUE(found) << "the control at (" << r.left << "," << r.top << ") shows:\n" << shown;
}

TEST_F(GraphModeWindowsTest, TheStatisticsMenusFollowTheSwitchAndTheirCommandsReachTheApplication) {
  StatGraphWindow* w = OpenStat();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->MenuBar(), nullptr);
  // Gives null both when the id is absent and when it belongs to something other than a menu item.
  auto item = [&](uint16_t id) { return dynamic_cast<UiMenuItem*>(w->MenuBar()->Find(id, true)); };
  ASSERT_NE(item(1311), nullptr) << "the Calc menu";
  ASSERT_NE(item(StatGraphWindow::kGraphFunctionItem), nullptr);
  ASSERT_NE(item(3039), nullptr);
  EXPECT_EQ(item(3060), nullptr) << "no G-Solve in the statistics graphs";
  // The check item follows the STATSYS switch; its signals set it.
  ASSERT_TRUE(StatSysSetFlag(true));
  // The check mark is brought in line with the switch by UpdateMenus, so the menus are updated
  // after each change before they are read.
  w->UpdateMenus();
  EXPECT_TRUE(item(StatGraphWindow::kGraphFunctionItem)->IsChecked());
  EXPECT_FALSE(item(3039)->IsEnabled()) << "Zoom Auto";
  UiMessage off;
  off.type = static_cast<uint16_t>(kUiMsgSignalBase + StatGraphWindow::kGraphFunctionItem * 16 + 10);
  off.target = w;
  // Signal 10 goes through the window's message handler and has to clear the switch itself, not
  // just the mark.
  w->Message(off);
  EXPECT_FALSE(StatSysGetFlag());
  w->UpdateMenus();
  EXPECT_FALSE(item(StatGraphWindow::kGraphFunctionItem)->IsChecked());
  // DispStat without a calculation: box 33.
  BoxRecorder::shown.clear();
  SendCommand(w, 1300);
  ASSERT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(BoxRecorder::shown[0].text, "Invalid Variable Reference");
  // The Clear All notification drops the graphs.
  SendCommand(w, 3207);
  ASSERT_EQ(w->Plotter()->functionCount, 1);
  UiMessage clear;
  clear.type = 3841;
  clear.data = 1914;
  clear.target = w;
  w->Message(clear);
  EXPECT_EQ(w->Plotter()->functionCount, 0);
  EXPECT_EQ(w->currentCommand, 0);
}

TEST_F(GraphModeWindowsTest, DrawStatPreparesOpensTheStatisticsModeAndDraws) {
  Preparation::ready = false;
  EXPECT_EQ(GraphStatDrawCommand(), 134) << "nothing prepared and no error";
  // With nothing prepared the command ends before it opens a window.
  EXPECT_EQ(CurrentAppFrame()->FindWindowByNumber(GraphWindow::kNumber), nullptr);
  Preparation::ready = true;
  // The preparation now succeeds but reports 50, which the command passes on unchanged. The items
  // made on the way are covered by the count in TearDown.
  Preparation::code = 50;
  EXPECT_EQ(GraphStatDrawCommand(), 50);
  // Through the interpreter's entry an error that reads as its Return signal is shown and
  // refused, so that the program does not go on as if it had drawn.
  BoxRecorder::shown.clear();
  ASSERT_NE(PrgGetGraphServices().statGraphDraw, nullptr);
  // The same code 50 becomes 135 on this path, after its message box has been shown.
  EXPECT_EQ(PrgGetGraphServices().statGraphDraw(), 135);
  ASSERT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(BoxRecorder::shown[0].text, "No Stat Graphs Selected");
  Preparation::code = 0;
  // Only with code 0 does the command go on to open the window and draw.
  ASSERT_EQ(GraphStatDrawCommand(), 0);
  auto* w = dynamic_cast<StatGraphWindow*>(CurrentAppFrame()->FindWindowByNumber(GraphWindow::kNumber));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->currentCommand, 3092);
  EXPECT_EQ(w->Plotter()->functionCount, 1);
  EXPECT_TRUE(MarkShown(w, -2, 1));
}

TEST_F(GraphModeWindowsTest, TwoListsAreDrawnAsAScatterAndTheSettingsRestored) {
  const int xs[] = {1, 3, -2}, ys[] = {2, -1, 4};
  for (const char* name : {"DistX", "DistY"}) {
    ASSERT_EQ(McsCreateList("system", name, 12, 3, 1), kMcsOk);
    for (uint32_t k = 0; k < 3; ++k) {
      DecimalNumber d;
      // The fifth character tells the lists apart: name[4] is 'X' in "DistX" and 'Y' in "DistY".
      // List elements are counted from 0 here, unlike the points of a plot.
      BcdFromInt(name[4] == 'X' ? xs[k] : ys[k], &d);
      ASSERT_EQ(McsSetListElement("system", name, 12, k, 1, &d), kMcsOk);
    }
  }
  SetView(kVwXMin, "-5");
  SetView(kVwXMax, "5");
  SetView(kVwYMin, "-5");
  SetView(kVwYMax, "5");
  const PrgStatHooks& hooks = PrgGetStatHooks();
  ASSERT_NE(hooks.graphSettingLoad, nullptr);
  PrgStatGraphRecord before;
  ASSERT_EQ(hooks.graphSettingLoad(1, &before), 0);
  // Graph 1 is switched off and flag 24 cleared beforehand. If drawing the lists changes them for
  // its own use, the checks at the end show whether both came back.
  before.on = false;
  ASSERT_EQ(hooks.graphSettingStore(1, before), 0);
  StupSetFlag(24, 0);
  ASSERT_EQ(GraphDrawStatLists("DistX", "DistY"), 0);
  auto* w = dynamic_cast<StatGraphWindow*>(CurrentAppFrame()->FindWindowByNumber(GraphWindow::kNumber));
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->Items(), nullptr);
  // The scatter sits in slot 1 and slot 0 stays empty, the same layout that Items builds by
  // default.
  EXPECT_EQ(w->Items()[0], nullptr);
  EXPECT_NE(w->Items()[1], nullptr);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(MarkShown(w, xs[k], ys[k])) << k;
  // A point that is in neither list guards against a layer that is simply full of pixels.
  EXPECT_FALSE(MarkShown(w, 4, 4));
  EXPECT_EQ(StupGetFlag(24), 0);
  PrgStatGraphRecord after;
  ASSERT_EQ(hooks.graphSettingLoad(1, &after), 0);
  EXPECT_FALSE(after.on);
  // The copy entry copies each item and leaves the empty ones empty.
  StatGraphPlot** copy = nullptr;
  ASSERT_TRUE(GraphStatItemsCopy(w->Items(), &copy));
  EXPECT_EQ(copy[0], nullptr);
  ASSERT_NE(copy[1], nullptr);
  // A different pointer with the same three points shows a real copy, independent of the window's
  // own item.
  EXPECT_NE(copy[1], w->Items()[1]);
  EXPECT_EQ(copy[1]->PointCount(), 3);
  // The copy belongs to the caller and is released here, while the window keeps its own array.
  StatPlotArrayRelease(copy);
  // Without a source the copy fails and also resets the output. That matters here because the
  // pointer still holds the array just released.
  EXPECT_FALSE(GraphStatItemsCopy(nullptr, &copy));
  EXPECT_EQ(copy, nullptr);
}

}  // namespace
}  // namespace TLX_UNITY_ID
