// Opening application windows by number and by menu command (AppOpenWindow) and through
// Main's window button (AppManager::CreateMainWindow), on frames of stand-in windows: which
// window comes back, what is closed and built where, the change bits, the focus, the
// command messages, and every 16-bit argument on a frame that stays consistent.
#include "apps/graph/app_open_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "app/startup/startup.h"
#include "apps/app_window_fixture.h"
#include "apps/main/app_manager.h"
#include "apps/stand_in_windows.h"
#include "storage/mcs_image.h"

namespace { inline namespace TLX_UNITY_ID {

// Message type that carries command c: 3000 gives 3000 * 16 + 136 = 48136. The result fits sixteen
// bits up to c = 4087 (65528); beyond that the cast would wrap to the type of another message.
constexpr uint16_t Command(int c) { return static_cast<uint16_t>(c * 16 + 136); }

class OpenWindowTest : public AppWindowTest {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    InstallHandheldSoftware();
    RegisterStandIns();
    frame = MakeFrame();
  }

  // Places w in the pane opposite the active window and makes it the active one.
  StandInWindow* Place(StandInWindow* w) {
    // The first window placed in a new frame lands in the upper pane and the second in the lower
    // one. Process() then delivers what the placing queued, so that later checks of Pending() see
    // only what the tested call left.
    frame->SetPaneWindow(frame->Active(), w, true);
    Process();
    return w;
  }
  void Activate(AppWindow* w) {
    UiGetObjectManager()->SetFocus(w);
    Process();
    // A failing ASSERT returns from this helper only; the test that called it runs on.
    ASSERT_EQ(frame->Active(), w);
  }
  // What is pending, taken out: (target serial, type, data, payload).
  std::vector<StandInEvent> TakePending() {
    // Taking the messages out means that they never reach their windows: a Process() after this
    // call delivers only what was posted later, and a second call returns only newer messages.
    std::vector<StandInEvent> out;
    UiMessage m;
    while (UiGetMessageQueue()->TryPop(&m)) {
      intptr_t payload = 0;
      // Copied at the full width of intptr_t, so a pointer sent as payload comes out unchanged.
      std::memcpy(&payload, m.payload, sizeof payload);
      auto* w = dynamic_cast<StandInWindow*>(m.target);
      out.push_back({w ? w->Serial() : -1, m.target ? m.target->type : 0, w ? w->Mode() : 0, m.type, m.data, payload});
    }
    return out;
  }
  // The command messages pending, in order, as (serial, command, payload).
  std::vector<std::tuple<int, int, intptr_t>> PendingCommands() {
    std::vector<std::tuple<int, int, intptr_t>> out;
    // Types below Command(3000) = 48136 are dropped here, and they are gone from the queue as
    // well. The division undoes Command: (48136 - 136) / 16 = 3000.
    for (const StandInEvent& e : TakePending())
      if (e.type >= Command(3000)) out.emplace_back(e.serial, (e.type - 136) / 16, e.payload);
    return out;
  }
  static int SerialOf(const AppWindow* w) {
    auto* s = dynamic_cast<const StandInWindow*>(w);
    return s ? s->Serial() : 0;
  }
  // Asks by serial because the window may already be deleted, when a pointer to it could no longer
  // be followed.
  static bool Alive(int serial) { return StandInBySerial(serial) != nullptr; }

  // Null once a test has deleted the frame; OpenWindowRangeTest::Reset relies on that before it
  // deletes.
  AppFrame* frame = nullptr;
};

TEST_F(OpenWindowTest, TheActiveWindowAskedForComesBackAsItIs) {
  Place(NewStandIn(203));
  StandInWindow* graph = Place(NewStandIn(204));
  // With every bit set beforehand, a bit that reads 0 after the call was cleared by the call.
  McsMarkAllChanged();
  EXPECT_EQ(AppOpenWindow(204, 5, 1), graph);
  EXPECT_EQ(Pending(), 0) << "no command, no redraw";
  EXPECT_EQ(McsTestAndClearAppChangeBit(204), 1) << "the change bit stays";
  EXPECT_EQ(frame->Active(), graph);
}

// Command 3000 wants the graph in mode 3000 while the active one is in mode 204. The window number
// stays 204 in both, so the type alone does not show the change and the mode has to be compared
// too.
TEST_F(OpenWindowTest, AnotherModeOfTheActiveGraphClosesItAndOpensThatMode) {
  StandInWindow* main = Place(NewStandIn(203));
  StandInWindow* graph = Place(NewStandIn(204));
  // Read before the call, which deletes this window.
  const int graphSerial = graph->Serial();
  McsMarkAllChanged();
  AppWindow* opened = AppOpenWindow(3000, 77, 1);
  ASSERT_NE(opened, nullptr);
  EXPECT_FALSE(Alive(graphSerial)) << "the graph of mode 204 was closed";
  EXPECT_EQ(opened->type, 204);
  EXPECT_EQ(AppWindowMode(opened), 3000);
  EXPECT_EQ(frame->Upper(), main);
  EXPECT_EQ(frame->Lower(), opened) << "opposite the window then active";
  EXPECT_EQ(frame->Active(), opened) << "it took the focus";
  EXPECT_EQ(McsTestAndClearAppChangeBit(204), 0) << "a menu command clears the bit";
  EXPECT_EQ(McsTestAndClearAppChangeBit(203), 1);
  EXPECT_EQ(PendingCommands(), (std::vector<std::tuple<int, int, intptr_t>>{{SerialOf(opened), 3000, 77}}));
  // The two windows placed above and the new graph; the call built exactly one.
  ASSERT_EQ(StandInLog::made.size(), 3u);
  EXPECT_EQ(StandInLog::made.back().mode, 3000);
}

// The summary table (218) is active and 205 is asked for by window number, so the table takes its
// pane. Compare command 3198, for which a summary table is good enough.
TEST_F(OpenWindowTest, AnActiveSummaryTableGivesWayToATable) {
  Place(NewStandIn(203));
  const int summary = Place(NewStandIn(218))->Serial();
  AppWindow* table = AppOpenWindow(205, 0, 1);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->type, 205);
  EXPECT_EQ(AppWindowMode(table), 205);
  EXPECT_FALSE(Alive(summary));
  EXPECT_EQ(frame->Active(), table);
  EXPECT_TRUE(PendingCommands().empty()) << "a window number posts no command";
  EXPECT_EQ(frame->FindWindowByNumber(218), nullptr);
}

TEST_F(OpenWindowTest, TheGraphOfTheOtherPaneGetsTheLeadingCommandFirst) {
  StandInWindow* main = Place(NewStandIn(203));
  StandInWindow* graph = Place(NewStandIn(204));
  Activate(main);
  // The graph on screen is reused, and command 3109 with payload 0 is queued ahead of 3009 with
  // the caller's 9. The order matters, because the window handles the messages in the order of the
  // queue.
  EXPECT_EQ(AppOpenWindow(3009, 9, 1), graph);
  EXPECT_EQ(frame->Lower(), graph);
  EXPECT_EQ(frame->Active(), graph);
  EXPECT_EQ(PendingCommands(), (std::vector<std::tuple<int, int, intptr_t>>{{graph->Serial(), 3109, 0},
                                                                            {graph->Serial(), 3009, 9}}));
  Activate(main);
  // The third argument is 0 here: the graph still gets 3097 and then 3011, but the focus stays
  // where it was.
  EXPECT_EQ(AppOpenWindow(3011, 0, 0), graph);
  EXPECT_EQ(frame->Active(), main) << "no focus asked";
  EXPECT_EQ(PendingCommands(), (std::vector<std::tuple<int, int, intptr_t>>{{graph->Serial(), 3097, 0},
                                                                            {graph->Serial(), 3011, 0}}));
  EXPECT_EQ(StandInLog::made.size(), 2u) << "nothing built";
}

TEST_F(OpenWindowTest, ANewGraphForALeadingCommandGetsBothCommands) {
  Place(NewStandIn(203));
  // The leading command does not depend on a graph being there already: a newly built one gets
  // 3097 first too, and the caller's value 4 goes with 3011 alone.
  AppWindow* graph = AppOpenWindow(3011, 4, 1);
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(PendingCommands(),
            (std::vector<std::tuple<int, int, intptr_t>>{{SerialOf(graph), 3097, 0}, {SerialOf(graph), 3011, 4}}));
}

// Reading a bit also clears it, so all bits are marked again before each step. Each call asks for
// the focus, which leaves the opened window active; main is made active again wherever the next
// step needs the graph in the other pane.
TEST_F(OpenWindowTest, ChangeBitsOfMenuCommands) {
  StandInWindow* main = Place(NewStandIn(203));
  McsMarkAllChanged();
  AppOpenWindow(3090, 0, 1);
  EXPECT_EQ(McsTestAndClearAppChangeBit(204), 1) << "3090 keeps the graph's bit";
  Activate(main);
  McsMarkAllChanged();
  AppOpenWindow(3089, 0, 1);
  EXPECT_EQ(McsTestAndClearAppChangeBit(204), 0) << "the graph of the other pane, its bit cleared";
  McsMarkAllChanged();
  // The previous 3089 left the graph active, so the same command now takes the early return and
  // the bit survives. Two steps above it was cleared, because the graph was then in the other
  // pane.
  AppOpenWindow(3089, 0, 1);
  EXPECT_EQ(McsTestAndClearAppChangeBit(204), 1) << "the active graph comes back with nothing else done";
  Activate(main);
  McsMarkAllChanged();
  AppOpenWindow(222, 0, 1);
  EXPECT_EQ(McsTestAndClearAppChangeBit(204), 0) << "222 wants the graph in mode 3001";
  McsMarkAllChanged();
  // Both the bit of the window opened (241) and that of the graph must survive this command.
  AppOpenWindow(3208, 0, 1);
  EXPECT_EQ(McsTestAndClearAppChangeBit(241), 1) << "3208 clears no bit";
  EXPECT_EQ(McsTestAndClearAppChangeBit(204), 1);
  McsMarkAllChanged();
  AppOpenWindow(206, 0, 1);
  EXPECT_EQ(McsTestAndClearAppChangeBit(206), 1) << "callers of a window number clear the bit themselves";
}

TEST_F(OpenWindowTest, EveryMenuCommandOfTheGraphFamilyIsPostedToItsWindow) {
  StandInWindow* main = Place(NewStandIn(203));
  // The command number is also passed as the value, so a payload that went to the wrong command
  // would show in the comparison.
  for (int command : {3000, 3001, 3002, 3003, 3098, 3104, 3197, 3209}) {
    Activate(main);
    AppWindow* w = AppOpenWindow(command, command, 1);
    ASSERT_NE(w, nullptr) << command;
    EXPECT_EQ(PendingCommands(), (std::vector<std::tuple<int, int, intptr_t>>{{SerialOf(w), command, command}}))
        << command;
  }
  // These open a window but post nothing. The edges are narrow: 3197 and 3209 above are posted,
  // while their neighbours 3198 and 3208 are not.
  for (int command : {3198, 3200, 3208, 3211}) {
    Activate(main);
    ASSERT_NE(AppOpenWindow(command, 0, 1), nullptr) << command;
    EXPECT_TRUE(PendingCommands().empty()) << command;
  }
}

TEST_F(OpenWindowTest, AValueTooWideForThirtyTwoBitsReachesTheWindow) {
  Place(NewStandIn(203));
  // Static storage gives an address that stays valid throughout. With 64-bit pointers it can need
  // more than 32 bits, and a value narrowed on the way would then no longer compare equal.
  static char buffer[16];
  const auto address = reinterpret_cast<intptr_t>(buffer);
  AppWindow* graph = AppOpenWindow(3090, address, 1);
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(PendingCommands(), (std::vector<std::tuple<int, int, intptr_t>>{{SerialOf(graph), 3090, address}}));
}

TEST_F(OpenWindowTest, StatisticsWindowsByKind) {
  Place(NewStandIn(203));
  AppWindow* calc = AppOpenWindow(3208, 0, 1);
  ASSERT_NE(calc, nullptr);
  EXPECT_EQ(calc->type, 241);
  EXPECT_EQ(StandInLog::made.back().mode, 0);
  // The calculation window just opened is active, and still 3210 builds another one: this kind has
  // no early return. The build mode tells the commands apart, 0 for 3208 and 1 for 3210.
  AppWindow* second = AppOpenWindow(3210, 0, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, calc) << "always a new calculation view";
  EXPECT_EQ(StandInLog::made.back().mode, 1);

  AppWindow* wizard = AppOpenWindow(3202, 0, 1);
  ASSERT_NE(wizard, nullptr);
  EXPECT_EQ(wizard->type, 242);
  EXPECT_EQ(StandInLog::made.back().mode, 2);
  // Counted before the loop, so that a rebuilt wizard is noticed even if it came back at the same
  // address.
  const size_t made = StandInLog::made.size();
  // The wizard was built by 3202 with mode 2. The other wizard commands return it unchanged while
  // it is active, and its mode is not compared.
  for (int command : {3200, 3201, 3211}) EXPECT_EQ(AppOpenWindow(command, 0, 1), wizard) << command;
  EXPECT_EQ(StandInLog::made.size(), made) << "an active wizard serves whatever its kind";
}

TEST_F(OpenWindowTest, CommandThreeOneNineEightTakesAnyTableOrASummaryTable) {
  StandInWindow* main = Place(NewStandIn(203));
  // The second argument is the mode: a table in mode 3003 rather than the plain 205. Command 3198
  // accepts it, while 3102 in the next test does not.
  StandInWindow* table = Place(NewStandIn(205, 3003));
  Activate(main);
  EXPECT_EQ(AppOpenWindow(3198, 0, 1), table) << "whatever its mode";
  frame->CloseWindow(table);
  Process();
  StandInWindow* summary = Place(NewStandIn(218));
  Activate(main);
  EXPECT_EQ(AppOpenWindow(3198, 0, 1), summary);
  EXPECT_EQ(AppOpenWindow(3198, 0, 1), summary) << "the active summary table comes back at once";
  const size_t made = StandInLog::made.size();
  frame->CloseWindow(summary);
  Process();
  // With neither kind of table left on screen, the command falls back to building a plain table,
  // number 205 in mode 205, and not a summary table.
  AppWindow* built = AppOpenWindow(3198, 0, 1);
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->type, 205);
  EXPECT_EQ(AppWindowMode(built), 205);
  EXPECT_EQ(StandInLog::made.size(), made + 1);
}

TEST_F(OpenWindowTest, AnotherVariantInTheOtherPaneIsClosedAndTheNewOneBuilt) {
  StandInWindow* main = Place(NewStandIn(203));
  const int old = Place(NewStandIn(205, 3003))->Serial();
  Activate(main);
  // 3102 wants the table in mode 205. The one on screen has the right number but mode 3003, so it
  // is replaced in its pane instead of being activated.
  AppWindow* table = AppOpenWindow(3102, 0, 1);
  ASSERT_NE(table, nullptr);
  EXPECT_FALSE(Alive(old));
  EXPECT_EQ(AppWindowMode(table), 205);
  EXPECT_EQ(frame->Upper(), main);
  EXPECT_EQ(frame->Lower(), table);
}

TEST_F(OpenWindowTest, TheFinancialWindowIsOwnedByTheActiveWindow) {
  StandInWindow* main = Place(NewStandIn(203));
  ASSERT_NE(AppOpenWindow(236, 0, 1), nullptr);
  // The owner is the window that was active when the call was made, not the new window that has
  // the focus afterwards.
  EXPECT_EQ(StandInLog::made.back().owner, main);
  EXPECT_EQ(StandInLog::made.back().rect, frame->OtherPaneRect(main)) << "built in the pane opposite";
}

TEST_F(OpenWindowTest, TheGeometryWindowIsStartedByMessageFiftyTwo) {
  Place(NewStandIn(203));
  // CreateMainWindow returns 0 whether or not a window was built, so the result is looked up in
  // the frame.
  AppWindow* geometry = AppManager::CreateMainWindow(206) == 0 ? frame->FindWindowByNumber(206) : nullptr;
  ASSERT_NE(geometry, nullptr);
  int starts = 0;
  // Reads the messages already received, with no Process() in between: message 52 has to be
  // delivered within the call, and exactly once.
  for (const StandInEvent& e : StandInLog::ReceivedBy(SerialOf(geometry))) starts += e.type == 52;
  EXPECT_EQ(starts, 1);
}

TEST_F(OpenWindowTest, AWindowThatCannotBeMadeLeavesTheFrameAsItWas) {
  StandInWindow* main = Place(NewStandIn(203));
  StandInWindow* graph = Place(NewStandIn(204));
  // Empties the queue, so that Pending() below counts only what the failed call left.
  Process();
  StandInLog::failing = 204;
  EXPECT_EQ(AppOpenWindow(3000, 0, 1), nullptr);
  EXPECT_EQ(frame->Upper(), main);
  EXPECT_EQ(frame->Lower(), graph) << "the graph it would have replaced is still there";
  EXPECT_EQ(frame->Active(), graph);
  EXPECT_EQ(Pending(), 0);
  AppRegisterWindowClass(206, nullptr);
  EXPECT_EQ(AppOpenWindow(206, 0, 1), nullptr) << "a number without a class builds nothing";
  EXPECT_EQ(frame->Lower(), graph);
  EXPECT_EQ(Pending(), 0);
}

TEST_F(OpenWindowTest, NumberTwoThirtyTwoIsAcceptedButNeverBuilt) {
  Place(NewStandIn(203));
  EXPECT_EQ(AppOpenWindow(232, 0, 1), nullptr);
  EXPECT_EQ(StandInLog::made.size(), 1u);
  EXPECT_EQ(Pending(), 0);
  // Building is what 232 lacks, not finding: a window of that number that is already active comes
  // back like any other.
  StandInWindow* placed = Place(NewStandIn(232));
  EXPECT_EQ(AppOpenWindow(232, 0, 1), placed) << "one already on screen is the one asked for";
}

TEST_F(OpenWindowTest, TheDialogCommandsOpenNoWindow) {
  Place(NewStandIn(203));
  for (int command : {3004, 3005, 3006}) {
    EXPECT_EQ(AppOpenWindow(command, 0, 1), nullptr) << command;
    // A dialog that ran leaves only the repaint of what it covered: no command, no notice.
    Process();
    EXPECT_EQ(Pending(), 0) << command;
  }
  EXPECT_EQ(StandInLog::made.size(), 1u);
  for (const StandInEvent& e : StandInLog::received) EXPECT_NE(e.type, 3841) << e.data;
}

TEST_F(OpenWindowTest, AModelessWindowReadsAsItsPlainWindow) {
  Place(NewStandIn(203));
  StandInLog::modeless = true;
  AppWindow* graph = AppOpenWindow(204, 0, 1);
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(AppWindowMode(graph), 204);
  EXPECT_EQ(AppOpenWindow(3089, 0, 1), graph) << "a plain graph is the one in mode 204";
}

TEST_F(OpenWindowTest, WithoutAFrameNothingOpens) {
  // The frame leaves the object manager before it is deleted, so that the manager does not keep a
  // pointer to freed memory.
  UiGetObjectManager()->Remove(frame, false);
  delete frame;
  frame = nullptr;
  EXPECT_EQ(AppOpenWindow(204, 0, 1), nullptr);
  EXPECT_EQ(AppManager::CreateMainWindow(204), 0);
  EXPECT_TRUE(StandInLog::made.empty());
}

// --- Main's window button ----------------------------------------------------------

TEST_F(OpenWindowTest, TheButtonActivatesAGraphAlreadyOnScreen) {
  StandInWindow* main = Place(NewStandIn(203));
  StandInWindow* graph = Place(NewStandIn(204));
  Activate(main);
  // The result is 0 here as well, so only the build count and the active window show what the
  // button did.
  EXPECT_EQ(AppManager::CreateMainWindow(204), 0);
  EXPECT_EQ(StandInLog::made.size(), 2u) << "no second graph";
  EXPECT_EQ(frame->Active(), graph);
}

TEST_F(OpenWindowTest, TheButtonBuildsOppositeTheActiveWindowAndFocusesIt) {
  StandInWindow* main = Place(NewStandIn(203));
  // In the second round the window 205 from the first is still below; 239 takes its pane, because
  // main is made active again first.
  for (int number : {205, 239}) {
    Activate(main);
    EXPECT_EQ(AppManager::CreateMainWindow(number), 0);
    AppWindow* built = frame->Lower();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->type, number) << "although the icon list does not offer it";
    EXPECT_EQ(frame->Active(), built);
    EXPECT_EQ(frame->Upper(), main);
  }
  EXPECT_EQ(StandInLog::made.back().mode, 239);
  Activate(main);
  EXPECT_EQ(AppManager::CreateMainWindow(222), 0);
  EXPECT_EQ(frame->Lower()->type, 204) << "a conics graph is a graph window";
  EXPECT_EQ(AppWindowMode(frame->Lower()), 3001);
}

TEST_F(OpenWindowTest, TheButtonIgnoresNumbersItDoesNotOpen) {
  Place(NewStandIn(203));
  // 204 + 256 = 460 has the same low byte as 204, so a number cut to eight bits would wrongly
  // activate or build a graph.
  for (int number : {216, 203, 218, 241, 0, -1, 204 + 256}) {
    EXPECT_EQ(AppManager::CreateMainWindow(number), 0) << number;
    EXPECT_EQ(StandInLog::made.size(), 1u) << number;
  }
}

// --- every argument ------------------------------------------------------------------

class OpenWindowRangeTest : public OpenWindowTest {
 protected:
  // A fresh frame: Main above, the graph (mode 204) below and active.
  void Reset() {
    if (frame) {
      UiGetObjectManager()->Remove(frame, false);
      delete frame;
    }
    // Messages queued for the old frame and its windows must not be delivered after the deletion.
    // The loop below discards whatever the purge leaves.
    UiGetMessageQueue()->PurgeTarget(nullptr);
    UiMessage m;
    while (UiGetMessageQueue()->TryPop(&m)) {
    }
    frame = MakeFrame();
    // The order sets the layout: main goes to the upper pane, then the graph opposite it and
    // active.
    Place(NewStandIn(203));
    Place(NewStandIn(204));
    Process();
    // Cleared last, so that the list holds only what the tested call builds and not the two
    // windows placed here.
    StandInLog::made.clear();
  }
  // The panes are a pair of live windows, the active one among them; nothing pending
  // targets anything but a window of the frame.
  ::testing::AssertionResult Consistent(int argument) {
    // Called last for each argument, since it empties the queue through TakePending. The lower
    // pane may be empty, the upper one may not.
    AppWindow* upper = frame->Upper();
    AppWindow* lower = frame->Lower();
    if (!upper || upper == lower) return ::testing::AssertionFailure() << argument << ": panes";
    if (frame->Active() != upper && frame->Active() != lower) return ::testing::AssertionFailure() << argument;
    for (AppWindow* w : {upper, lower})
      if (w && !StandInBySerial(SerialOf(w))) return ::testing::AssertionFailure() << argument << ": dead pane";
    // Verify comes up with the soft keyboard, in one of the keyboard's layouts.
    const bool keyboard = argument == 230 && frame->IsKeyboardLayout();
    if (frame->Mode() != 1 && frame->Mode() != 3 && !keyboard)
      return ::testing::AssertionFailure() << argument << ": mode";
    // Messages to the windows' bars and parts are theirs; a stand-in must be in a pane,
    // and a command goes to no other object.
    for (const StandInEvent& e : TakePending()) {
      // Looked up by serial, so that a queued message is matched with a window that still exists.
      StandInWindow* w = e.serial > 0 ? StandInBySerial(e.serial) : nullptr;
      if (e.serial > 0 && w != upper && w != lower)
        return ::testing::AssertionFailure() << argument << ": message " << e.type << " to a window off the frame";
      if (e.serial <= 0 && e.type >= Command(1000))
        return ::testing::AssertionFailure() << argument << ": command " << e.type << " to no window";
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(OpenWindowRangeTest, EverySixteenBitArgumentOfAppOpenWindow) {
  Reset();
  int accepted = 0;
  // The counter is a plain int: an int16_t could never exceed 32767, and the loop would not end.
  for (int n = -32768; n <= 32767; ++n) {
    AppOpenTarget target;
    // AppOpenWindowTarget says in advance whether n is accepted and what would be built, and the
    // call is then held against that answer.
    const bool known = AppOpenWindowTarget(n, &target);
    AppWindow* w = AppOpenWindow(n, 0, 1);
    if (!known) {
      ASSERT_EQ(w, nullptr) << n;
      ASSERT_TRUE(StandInLog::made.empty()) << n;
      // The dialog commands run a dialog, which leaves the repaint of what it covered.
      if (n >= 3004 && n <= 3006) Process();
      ASSERT_EQ(Pending(), 0) << n;
      // A refused argument leaves the frame untouched, so the costly Reset is skipped for nearly
      // the whole range.
      continue;
    }
    ++accepted;
    // The list may be empty, as for 204, which is already active. Whatever was built must have the
    // announced number and mode.
    for (const auto& made : StandInLog::made) {
      ASSERT_EQ(made.number, target.buildNumber) << n;
      ASSERT_EQ(made.mode, target.buildMode) << n;
    }
    if (n == 232) {
      ASSERT_EQ(w, nullptr);
    } else {
      ASSERT_NE(w, nullptr) << n;
      ASSERT_TRUE(w == frame->Upper() || w == frame->Lower()) << n;
      // A target.window above 255 is no window number, so the type is compared with the number
      // that would be built.
      ASSERT_EQ(w->type, target.window <= 255 ? target.window : target.buildNumber) << n;
    }
    ASSERT_TRUE(Consistent(n));
    Reset();
  }
  // The sum is 57, with 232 among them although it returns null. Accepting or refusing one more
  // argument means changing a term here.
  EXPECT_EQ(accepted, 20 + 3 + 5 + 4 + 8 + 6 + 1 + 1 + 1 + 1 + 1 + 4 + 2);
}

TEST_F(OpenWindowRangeTest, EverySixteenBitNumberOfTheWindowButton) {
  Reset();
  // The 16 numbers the button builds. 203 and 204 are left out because the button only activates
  // them here, and 232 because it is never built.
  const std::set<int> builds = {205, 206, 207, 208, 209, 210, 211, 212, 217, 222, 228, 230, 231, 235, 236, 239};
  for (int n = -32768; n <= 32767; ++n) {
    AppWindow* before = frame->Active();
    ASSERT_EQ(AppManager::CreateMainWindow(n), 0);
    if (builds.count(n)) {
      ASSERT_EQ(StandInLog::made.size(), 1u) << n;
      ASSERT_EQ(frame->Active()->type, n == 222 ? 204 : n) << n;
      // Reset leaves the graph active below, so the new window takes the upper pane and main is
      // gone.
      ASSERT_EQ(frame->Upper(), frame->Active()) << n << ": opposite the graph below";
    } else {
      ASSERT_TRUE(StandInLog::made.empty()) << n;
      // Only 203 and 204 are on screen: the button activates them and nothing else.
      if (n != 203) {
        ASSERT_EQ(frame->Active(), before) << n;
      }
    }
    ASSERT_TRUE(Consistent(n));
    // Rebuilding only after a change means 17 resets in the loop, 16 for the builds and one for
    // 203, instead of 65536.
    if (!StandInLog::made.empty() || frame->Active() != before) Reset();
  }
}

}}  // namespace
