// The Calc menu end to end: every calculation kind typed, chosen, run and shown; DispStat; the
// StatGraphs handed to the graph window after a regression.
#include "apps/stat/app/editor/stat_editor_fixture.h"

#include "apps/graph/stat_graph_plot.h"
#include "apps/stand_in_windows.h"
#include "apps/stat/app/stat_system_vars.h"
#include "test_data.h"

namespace { inline namespace TLX_UNITY_ID {

constexpr uint16_t Cmd(int c) { return static_cast<uint16_t>(c * 16 + 136); }

// The stand-in graph window takes the plots it is handed, as the graph window would.
bool TakePlots(StandInWindow*, UiMessage& m) {
  if (m.type == Cmd(3091) || m.type == Cmd(3093)) {
    intptr_t value = 0;
    std::memcpy(&value, m.payload, sizeof value);
    StatPlotArrayRelease(StatEditorTakePreparedPlots(value));
  }
  return false;
}

class StatCalculationsTest : public StatEditorTest {
 protected:
  void SetUp() override {
    StatEditorTest::SetUp();
    StandInLog::Clear();
    AppRegisterWindowClass(204, StandInMaker<204>);
    StandInLog::handler = &TakePlots;
  }
  void TearDown() override {
    StandInLog::Clear();
    StatEditorTest::TearDown();
  }
  // The plot arrays the graph window received with a command.
  static std::vector<intptr_t> Handed(int command) {
    std::vector<intptr_t> out;
    for (const StandInEvent& e : StandInLog::received)
      if (e.number == 204 && e.type == Cmd(command)) out.push_back(e.payload);
    return out;
  }
};

TEST_F(StatCalculationsTest, EveryKindFromTheCalcMenu) {
  std::string failure;
  EXPECT_TRUE(driver.RunFile(std::string(kTlxTestData) + "/calculations.tsv", &failure)) << failure;
  // Each successful regression handed its prepared plots to the graph window.
  const std::vector<intptr_t> handed = Handed(3091);
  EXPECT_GE(handed.size(), 12u);
  for (intptr_t plots : handed) EXPECT_NE(plots, 0);
}

TEST_F(StatCalculationsTest, DispStatShowsTheStoredCalculation) {
  std::string failure;
  EXPECT_TRUE(driver.RunFile(std::string(kTlxTestData) + "/dispstat.tsv", &failure)) << failure;
}

TEST_F(StatCalculationsTest, GraphFunctionSwitchAsksForTheOtherDrawing) {
  ASSERT_TRUE(StatSysSetFlag(true));
  Script("open\t212\nlist\tsystem\\\\xE4\\x5D\t1,2,3,4\nlist\tsystem\\\\xE4\\x5E\t2,4,5,9\nmenu\t1310\ntap\t0\t100\t1\n"
         "tap\t0\t101\t2\ntap\t0\t1002\ntap\t0\t1002\n");
  EXPECT_EQ(Handed(3093).size(), 1u);
  EXPECT_TRUE(Handed(3091).empty());
}

TEST_F(StatCalculationsTest, WithNoGraphWindowThePlotsAreFreed) {
  StandInLog::handler = nullptr;
  AppRegisterWindowClass(204, nullptr);
  Script("open\t212\nlist\tsystem\\\\xE4\\x5D\t1,2,3,4\nlist\tsystem\\\\xE4\\x5E\t2,4,5,9\nmenu\t1310\ntap\t0\t100\t1\n"
         "tap\t0\t101\t2\ntap\t0\t1002\ntap\t0\t1002\n");
  EXPECT_TRUE(Handed(3091).empty());
  // Nothing is left pending: the sanitizer's leak check sees the rest.
  EXPECT_EQ(StatEditorTakePreparedPlots(0), nullptr);
}

}  // namespace
}  // namespace TLX_UNITY_ID
