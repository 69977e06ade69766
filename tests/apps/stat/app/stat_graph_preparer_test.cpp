// The statistics graph preparation: the view window and its dot sizes, the refusals and codes
// of each step, the Set Interval dialog asked for histograms (answered by the pump), the titles,
// the quiet mode's notice to the graph window, the settings given in memory, and the work and
// result lists left behind.
#include "apps/stat/app/stat_graph_preparer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/graph/graph_settings.h"
#include "apps/stand_in_windows.h"
#include "apps/stat/app/set_interval_dialog.h"
#include "apps/stat/app/stat_calc.h"
#include "apps/stat/app/stat_plot_data.h"
#include "apps/stat/engine/sta_work.h"
#include "storage/mcs_var_query.h"
#include "ui/ui_string_field.h"
#include "stat_window_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// Answers the Set Interval dialog: records its fields, then presses the button given.
struct IntervalPump {
  // Each pair holds the text of the start field, then that of the step field, as read just before
  // the button is pressed. The state is static because the pump hook is a plain function with no
  // object to belong to, so SetUp has to reset it for each test.
  static inline std::vector<std::pair<std::string, std::string>> seen;
  // Id of the button the pump presses: 1002 is OK, and 1003 is Cancel, which makes Prepare set its
  // aborted flag.
  static inline uint16_t button = 1002;
  static inline int guard = 0;
  static void Pump() {
    // Counts the pump calls since SetUp. After 1000 of them a quit request ends the message loop,
    // so a dialog that never closes fails the test instead of hanging it.
    if (++guard > 1000) {
      UiPostQuitRequest();
      return;
    }
    ObjectManager* manager = UiGetObjectManager();
    // The input target may be a control inside the dialog, so the loop climbs the parents until it
    // meets the dialog or runs out of objects. Without a dialog the pump does nothing.
    UiObject* o = manager ? manager->GetInputTarget() : nullptr;
    while (o && !dynamic_cast<SetIntervalDialog*>(o)) o = o->parent;
    auto* d = dynamic_cast<SetIntervalDialog*>(o);
    if (!d) return;
    seen.emplace_back(d->StartField()->Text(), d->StepField()->Text());
    UiMessage m;
    // The id and the signal share one number: button 1002 with signal 8 gives 128 + 16032 + 8 =
    // 16168.
    m.type = static_cast<uint16_t>(128 + 16 * button + 8);
    m.target = d;
    // The press is queued, not delivered here, so it is handled only after the pump has returned.
    UiGetMessageQueue()->Push(m);
  }
};

// Every test starts with all graph records off and the Graph Function switch off, turns on the
// records it needs, and calls Run, which leaves its outcome in plots.
class PreparerTest : public StatWindowTest {
 protected:
  void SetUp() override {
    StatWindowTest::SetUp();
    IntervalPump::seen.clear();
    IntervalPump::button = 1002;
    IntervalPump::guard = 0;
    UiSetIdlePumpHook(IntervalPump::Pump);
    for (int r = 0; r < kStatSysRecords; ++r) Edit(r, [](StatGraphSetting& s) { s.on = false; });
    StatSysSetFlag(false);
    // The x data span 1 to 3 and the y data 5 to 9; the window limits expected in the tests below
    // are worked out from these spans.
    MakeList("system", "\xE4\x5D", {"1", "2", "2", "3"});
    MakeList("system", "\xE4\x5E", {"5", "7", "6", "9"});
  }
  void TearDown() override {
    UiSetIdlePumpHook(nullptr);
    // Checked before the base class tears down, so every test also proves that no preparer work
    // list outlives it.
    EXPECT_TRUE(WorkListsLeft().empty());
    StatWindowTest::TearDown();
  }
  // Loads a record, changes it and stores it, so that fields the callback leaves alone keep their
  // values. A failed ASSERT returns from this helper only; the calling test goes on.
  template <typename F>
  static void Edit(int record, F f) {
    StatGraphSetting s;
    ASSERT_EQ(s.Load(record), 0);
    f(s);
    ASSERT_EQ(s.Store(record), 0);
  }
  static void On(int record, uint32_t type) {
    Edit(record, [type](StatGraphSetting& s) {
      s.on = true;
      s.graphType = type;
      std::strcpy(s.xFolder, "system");
      std::strcpy(s.xList, "\xE4\x5D");
      std::strcpy(s.yFolder, "system");
      std::strcpy(s.yList, "\xE4\x5E");
      // An empty list name stands for the frequency 1.
      s.freqList[0] = 0;
    });
  }
  static std::vector<std::string> WorkListsLeft() {
    std::vector<std::string> left;
    for (int i = 0; i < 10; ++i) {
      char x[9], y[9], f[9];
      StatGraphPreparer::WorkListNames(i, x, y, f, true);
      for (const char* n : {x, y, f})
        if (McsVarExists(kStaWorkFolder, n)) left.push_back(n);
    }
    return left;
  }
  static bool AnyResultList() {
    for (uint16_t code = 0xE464; code <= 0xE475; ++code)
      if (StaFindResultVar(code, nullptr)) return true;
    return false;
  }
  // Prepare on fresh plots; the plots stay for the checks.
  int Run(bool automatic, uint8_t* aborted = nullptr) {
    // Without fresh plots, a second Run in the same test could pass on shown flags and titles left
    // by the first.
    for (auto& p : plots) p = StatPlotData();
    StatPlotData* array[10];
    for (int i = 0; i < 10; ++i) array[i] = &plots[i];
    StatGraphPreparer preparer;
    uint8_t flag = 9;
    const int code = preparer.Prepare(array, automatic, 10, aborted ? aborted : &flag, false, StatSysGetFlag(), false);
    // The code is returned and also kept in the preparer; every Run checks that the two agree.
    EXPECT_EQ(preparer.result, code);
    return code;
  }
  StatPlotData plots[10];
};

TEST_F(PreparerTest, ViewRangesWriteTheDotSizesFromTheScreen) {
  // The last argument picks the axis: true writes the x limits and xdot, false the y limits and
  // ydot.
  EXPECT_EQ(StaSetViewRange(N("0"), N("15.4"), true), 0);
  EXPECT_EQ(ResultNumber(0xE41D), 0.1) << "xdot = (xmax - xmin) / 154";
  EXPECT_EQ(StaSetViewRange(N("-3.8"), N("3.8"), false), 0);
  EXPECT_EQ(ResultNumber(0xE4D0), 0.1) << "ydot = (ymax - ymin) / 76";
  DecimalNumber huge = N("10");
  // Each squaring doubles the exponent, so ten of them aim at 10^1024. A limit of that size is
  // refused with 84 whether it is the upper or the lower one.
  for (int k = 0; k < 10; ++k) huge = huge * huge;
  EXPECT_EQ(StaSetViewRange(N("1"), huge, true), 84);
  EXPECT_EQ(StaSetViewRange(huge, N("1"), false), 84);
  // The refused calls wrote nothing, not even the acceptable limit 1 that came with the huge one:
  // the earlier limits still stand.
  EXPECT_EQ(ResultNumber(0xE41A), 0.0);
  EXPECT_EQ(ResultNumber(0xE41B), 15.4);
  EXPECT_EQ(ResultNumber(0xE41E), -3.8);
}

TEST_F(PreparerTest, HistogramsAskForTheIntervalAndCancelAborts) {
  On(1, kStatGraphHistogram);
  IntervalPump::button = 1003;
  uint8_t aborted = 0;
  // Cancelling is no failure: the code stays 0 and only the aborted flag tells the caller.
  EXPECT_EQ(Run(true, &aborted), 0);
  EXPECT_EQ(aborted, 1);
  ASSERT_EQ(IntervalPump::seen.size(), 1u);
  EXPECT_EQ(Number(IntervalPump::seen[0].first), 1.0);
  // The data run from 1 to 3, and 2 / 9 rounds to 0.2222.
  EXPECT_EQ(Number(IntervalPump::seen[0].second), 0.2222);
  for (const auto& p : plots) EXPECT_EQ(p.shown, 0);

  IntervalPump::button = 1002;
  ASSERT_TRUE(StaWriteResultVar(SetIntervalDialog::kHStep, N("1")));
  // Set to 1 first, so that the last check can tell that the completed run put the item back to 0.
  ViewWindowSetItem0(1);
  // OK takes what the dialog shows, the automatic values.
  EXPECT_EQ(Run(false, &aborted), 0);
  EXPECT_EQ(aborted, 0);
  EXPECT_EQ(plots[1].shown, 1);
  EXPECT_STREQ(plots[1].Title(), "StatGraph1");
  EXPECT_EQ(GraphSettingGet(kViewWindowList, 0), 0);
}

TEST_F(PreparerTest, RefusalsAndCodesOfTheSteps) {
  On(2, kStatGraphMedBox);
  ASSERT_EQ(GraphSettingSet(kViewWindowList, 1, 1), 0);
  EXPECT_EQ(Run(true), 51) << "a box plot with view-window item 1 set";
  // Item 1 goes back to 0 before item 2 is set, so the second 51 comes from item 2 alone.
  GraphSettingSet(kViewWindowList, 1, 0);
  GraphSettingSet(kViewWindowList, 2, 1);
  EXPECT_EQ(Run(true), 51);
  GraphSettingSet(kViewWindowList, 2, 0);
  // Graph 2 is switched off so that the codes below come from the graph under test.
  Edit(2, [](StatGraphSetting& s) { s.on = false; });

  // A scatter graph of one distinct x value has no x range.
  MakeList("system", "\xE4\x5F", {"4", "4"});
  On(3, kStatGraphScatter);
  Edit(3, [](StatGraphSetting& s) { std::strcpy(s.xList, "\xE4\x5F"); std::strcpy(s.yList, "\xE4\x5F"); });
  EXPECT_EQ(Run(true), 53);
  EXPECT_FALSE(AnyResultList()) << "a failure leaves no result list";
  for (const auto& p : plots) EXPECT_EQ(p.shown, 0);
  Edit(3, [](StatGraphSetting& s) { s.on = false; });

  // Only graph 0, pointing at a regression that is not the one stored.
  StatCalc calc;
  calc.SetXList("system", "\xE4\x5D", true);
  calc.SetYList("system", "\xE4\x5E", true);
  calc.SetFreq(nullptr, nullptr, true, true);
  // The stored regression has kind 5 while graph 0 asks for the linear one. Graph 0 is then left
  // out, and as no other graph is on, the run ends with 50.
  calc.SetKind(5, true);
  ASSERT_EQ(calc.Run(true), 0);
  ASSERT_EQ(calc.StoreResults(), 0);
  calc.DeleteWorkLists();
  On(0, kStatGraphLinearR);
  EXPECT_EQ(Run(true), 50);
  EXPECT_EQ(plots[0].shown, 0);
  // Nothing but the switch changes here, which ties the 50 above to an empty drawing and not to
  // the mismatch itself.
  StatSysSetFlag(true);
  EXPECT_EQ(Run(true), 0) << "with the Graph Function switch on nothing drawn is no failure";
}

TEST_F(PreparerTest, TitlesAndTheAutomaticWindow) {
  StatCalc calc;
  calc.SetXList("system", "\xE4\x5D", true);
  calc.SetYList("system", "\xE4\x5E", true);
  calc.SetFreq(nullptr, nullptr, true, true);
  calc.SetKind(3, true);
  ASSERT_EQ(calc.Run(true), 0);
  // The results have to be stored before Run, because graph 0 draws the stored regression and
  // takes its title from it.
  ASSERT_EQ(calc.StoreResults(), 0);
  calc.DeleteWorkLists();
  On(0, kStatGraphLinearR);
  On(4, kStatGraphScatter);
  On(9, kStatGraphXyLine);
  ASSERT_EQ(Run(true), 0);
  EXPECT_EQ(plots[0].shown, 1);
  ASSERT_NE(plots[0].Title(), nullptr);
  EXPECT_EQ(std::string(plots[0].Title()).substr(0, 2), "y=");
  // More than four characters means that an equation really follows the "y=".
  EXPECT_GT(std::string(plots[0].Title()).size(), 4u);
  EXPECT_STREQ(plots[4].Title(), "StatGraph4");
  EXPECT_STREQ(plots[9].Title(), "StatGraph9");
  // x from 1 to 3 widened by a tenth, y from 5 to 9 by a fifth.
  EXPECT_DOUBLE_EQ(ResultNumber(0xE41A), 0.8);
  EXPECT_DOUBLE_EQ(ResultNumber(0xE41B), 3.2);
  // The y span is 4, so each side gains 0.8: 5 - 0.8 = 4.2 and 9 + 0.8 = 9.8.
  EXPECT_DOUBLE_EQ(ResultNumber(0xE41E), 4.2);
  EXPECT_DOUBLE_EQ(ResultNumber(0xE41F), 9.8);
}

TEST_F(PreparerTest, SettingsInMemoryWriteTheViewWindowWhateverTheFlag) {
  StupSetFlag(24, 1);
  StatGraphSetting settings[2];
  for (StatGraphSetting& s : settings) {
    s.on = true;
    s.graphType = kStatGraphMedBox;
    std::strcpy(s.xFolder, "system");
    std::strcpy(s.xList, "\xE4\x5D");
  }
  // The two box plots read different lists, 1 to 3 and 5 to 9, so the window has to cover both: a
  // span of 8 widened by 0.8 on each side.
  std::strcpy(settings[1].xList, "\xE4\x5E");
  StatPlotData data[10];
  StatPlotData* array[10];
  for (int i = 0; i < 10; ++i) array[i] = &data[i];
  StatGraphPreparer preparer;
  EXPECT_EQ(preparer.PrepareSettings(settings, array, 0, 2), 0);
  // Settings 0 and 1 land in plots 1 and 2; plot 3 stays empty because only two settings were
  // given.
  EXPECT_EQ(data[1].shown, 1);
  EXPECT_EQ(data[2].shown, 1);
  EXPECT_EQ(data[3].shown, 0);
  EXPECT_DOUBLE_EQ(ResultNumber(0xE41A), 0.2) << "1 to 9 widened by a tenth";
  EXPECT_DOUBLE_EQ(ResultNumber(0xE41B), 9.8);
  StatGraphPreparer::DeleteAll();
}

TEST_F(PreparerTest, QuietFailuresGoToTheCodeAndTheGraphWindow) {
  RegisterStandIns();
  AppFrame* frame = MakeFrame();
  StandInWindow* graph = NewStandIn(204);
  frame->SetPaneWindow(frame->Active(), graph, true);
  Process();
  // Drops the notices caused by opening the window, so that the later comparison sees only what
  // the failure sends.
  TakeNotices();
  MakeList("system", "\xE4\x5F", {"4", "4"});
  On(3, kStatGraphScatter);
  Edit(3, [](StatGraphSetting& s) { std::strcpy(s.xList, "\xE4\x5F"); });
  StatPlotData** array = nullptr;
  int code = 0;
  BoxRecorder::shown.clear();
  // The 1 asks for quiet mode: the failure is reported through the code and one notice, 1914, with
  // no message box, and the array pointer stays null.
  EXPECT_FALSE(StaPlotArrayCreate(&array, 1, &code, 0));
  EXPECT_EQ(array, nullptr);
  EXPECT_EQ(code, 53);
  EXPECT_TRUE(BoxRecorder::shown.empty()) << "quiet";
  Process();
  EXPECT_EQ(TakeNotices(), (std::vector<uint16_t>{1914}));

  Edit(3, [](StatGraphSetting& s) { std::strcpy(s.xList, "\xE4\x5D"); });
  code = 0;
  ASSERT_TRUE(StaPlotArrayCreate(&array, 0, &code, 0));
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array[3]->shown, 1);
  EXPECT_EQ(code, 0);
  // After a success the caller owns the array and has to free it; the failed call above left
  // nothing to free.
  StaPlotArrayFree(array);
  StatGraphPreparer::DeleteAll();
}

}}  // namespace
