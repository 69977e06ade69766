// The editors and the graph-family window told of changed graph settings.
#include "apps/graph/editor_notify.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/startup/startup.h"
#include "apps/app_window_fixture.h"
#include "program/prg_engine_services.h"
#include "apps/stand_in_windows.h"

namespace { inline namespace TLX_UNITY_ID {

// The type for a command number: 3188 becomes 51144 and 3121 becomes 50072.
constexpr uint16_t Command(int c) { return static_cast<uint16_t>(c * 16 + 136); }

class EditorNotifyTest : public AppWindowTest {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    InstallHandheldSoftware();
    frame = MakeFrame();
  }
  StandInWindow* Place(int number) {
    StandInWindow* w = NewStandIn(number);
    frame->SetPaneWindow(frame->Active(), w, true);
    Process();
    // Forgets what the window received while it was placed, so that the log starts empty for the
    // call under test.
    StandInLog::received.clear();
    return w;
  }
  static std::vector<uint16_t> Types(const StandInWindow* w) {
    std::vector<uint16_t> out;
    for (const StandInEvent& e : StandInLog::ReceivedBy(w->Serial())) out.push_back(e.type);
    return out;
  }
  AppFrame* frame = nullptr;
};

TEST_F(EditorNotifyTest, NothingOpenNothingHappens) {
  AppNotifyEditors(1);
  Place(203);
  AppNotifyEditors(0);
  EXPECT_TRUE(StandInLog::received.empty());
}

TEST_F(EditorNotifyTest, TheEditorsGetTheirCommands) {
  StandInWindow* graphEditor = Place(208);
  StandInWindow* sequenceEditor = Place(210);
  // The argument matters only to window 208: with 1 it gets 3188, with 0 it gets 3121. Window 210
  // gets 3121 either way.
  AppNotifyEditors(1);
  EXPECT_EQ(Types(graphEditor), std::vector<uint16_t>{Command(3188)});
  EXPECT_EQ(Types(sequenceEditor), std::vector<uint16_t>{Command(3121)});
  StandInLog::received.clear();
  AppNotifyEditors(0);
  EXPECT_EQ(Types(graphEditor), std::vector<uint16_t>{Command(3121)});
  EXPECT_EQ(Types(sequenceEditor), std::vector<uint16_t>{Command(3121)});
}

TEST_F(EditorNotifyTest, OnlyTheFirstGraphFamilyWindowIsAskedToLeave) {
  StandInWindow* graph = Place(204);
  StandInWindow* table = Place(205);
  AppNotifyEditors(0);
  // Message 3881 asks a window to leave. The search stops at the first match, the graph in the
  // upper pane, so the table is not asked.
  EXPECT_EQ(Types(graph), std::vector<uint16_t>{3881});
  EXPECT_TRUE(Types(table).empty());
  EXPECT_EQ(frame->Lower(), table) << "no window 213: nothing closes";
}

TEST_F(EditorNotifyTest, BesideWindowTwoThirteenAWindowThatAgreesIsClosed) {
  Place(213);
  StandInWindow* table = Place(205);
  const int serial = table->Serial();
  // An answer of 1 refuses and keeps the window; 0 agrees, and the window is then closed.
  StandInLog::leaveAnswer = 1;
  AppNotifyEditors(0);
  EXPECT_EQ(frame->Lower(), table) << "it refused";
  StandInLog::leaveAnswer = 0;
  AppNotifyEditors(0);
  EXPECT_EQ(StandInBySerial(serial), nullptr);
  EXPECT_EQ(frame->FindWindowByNumber(205), nullptr);
}

TEST_F(EditorNotifyTest, TheInterpreterReachesItThroughItsHook) {
  StandInWindow* graphEditor = Place(208);
  // The hook takes no argument and acts like AppNotifyEditors(0): window 208 gets 3121, not 3188.
  PrgNotifyEditors();
  EXPECT_EQ(Types(graphEditor), std::vector<uint16_t>{Command(3121)});
}

}}  // namespace
