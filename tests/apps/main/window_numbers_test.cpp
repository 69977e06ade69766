// The window-number table, the change bits, Main's window-button lists, the window-class
// registry with its modes, and the opening hook.
#include "apps/main/window_numbers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "apps/app_window_fixture.h"
#include "apps/main/app_manager.h"
#include "apps/main/main_globals.h"
#include "apps/main/window_classes.h"
#include "ui/ui_bitmap.h"
#include "cas/core/cas_settings.h"
#include "storage/mcs_image.h"

namespace { inline namespace TLX_UNITY_ID {

class WindowNumbersTest : public AppWindowTest {};

TEST_F(WindowNumbersTest, TheTableNamesItsNumbersInOrder) {
  int count = 0;
  const AppWindowNumberInfo* rows = AppWindowNumbers(&count);
  ASSERT_EQ(count, 35);
  // Strictly rising numbers also rule out duplicates.
  for (int i = 1; i < count; ++i) EXPECT_LT(rows[i - 1].number, rows[i].number);
  EXPECT_EQ(rows[0].number, 201);
  EXPECT_EQ(rows[count - 1].number, 242);
  struct Sample {
    int number;
    const char* name;
    const char* className;
    // A set of bits: a window can be opened both by OpenWindow and by the button in Main.
    uint8_t openedBy;
  };
  const Sample samples[] = {
      {203, "Main", "HistoryWindow", kAppOpenedByOpenWindow},
      {204, "Graph", "GraphWindow", kAppOpenedByOpenWindow | kAppOpenedByMainButton},
      {216, "Sequence RUN", "SequenceRunWindow", kAppOpenedByOpenWindow},
      {218, "Summary Table", "SummaryTableWindow", kAppOpenedByOpenWindow},
      {215, "Program Output", "ProgramOutputWindow", kAppOpenedByOwner},
      {222, "Conics Graph", "ConicsGraphWindow", kAppOpenedByOpenWindow | kAppOpenedByMainButton},
      {228, "Spreadsheet", "SprdWindow", kAppOpenedByOpenWindow | kAppOpenedByMainButton},
      {230, "Verify", "VerifyWindow", kAppOpenedByOpenWindow | kAppOpenedByMainButton},
      {232, "", "", kAppOpenedByOpenWindow},
      {213, "Program Loader", "", kAppOpenedByNone},
      {236, "", "FinWindow", kAppOpenedByOpenWindow | kAppOpenedByMainButton},
  };
  for (const Sample& s : samples) {
    const AppWindowNumberInfo* row = AppWindowNumberFind(s.number);
    ASSERT_NE(row, nullptr) << s.number;
    EXPECT_STREQ(AppWindowName(s.number), s.name) << s.number;
    EXPECT_STREQ(row->className, s.className) << s.number;
    EXPECT_EQ(row->openedBy, s.openedBy) << s.number;
  }
  // 201 to 242 are 42 numbers and the table has 35 rows, so seven are missing: 202, 223, 224, 233,
  // 234, 238 and 240. The others in this list lie outside that range.
  for (int unnamed : {200, 202, 223, 224, 233, 234, 238, 240, 243, 0, -5})
    EXPECT_EQ(AppWindowNumberFind(unnamed), nullptr) << unnamed;
  // A number without a row reads as an empty name, just like 232, which has a row. Only
  // AppWindowNumberFind tells the two apart.
  EXPECT_STREQ(AppWindowName(202), "");
}

TEST_F(WindowNumbersTest, AWindowNumberOwnsTheChangeBitOfItsOffsetFromTwoHundredAndOne) {
  EXPECT_EQ(AppWindowChangeBit(203), 2);
  EXPECT_EQ(AppWindowChangeBit(204), 3);
  EXPECT_EQ(AppWindowChangeBit(205), 4);
  EXPECT_EQ(AppWindowChangeBit(218), 17);
  EXPECT_EQ(AppWindowChangeBit(242), 41);
  // 73 - 201 is -128, which is 128 when taken as an unsigned byte. The answer is -1, so callers
  // have to check for it before using the bit.
  EXPECT_EQ(AppWindowChangeBit(73), -1) << "bit 128";
  McsClearChangeBits();
  McsMarkAllChanged();
  // Reading a bit also clears it. The window number and the plain bit number must therefore reach
  // the same bit: the first read answers 1 and the second 0.
  EXPECT_EQ(McsTestAndClearAppChangeBit(203), 1);
  EXPECT_EQ(McsTestAndClearChangeBit(2), 0) << "window 203's bit is bit 2";
  // Bit 3 was not read before and is still set, so clearing bit 2 left its neighbour alone.
  EXPECT_EQ(McsTestAndClearChangeBit(3), 1);
  EXPECT_EQ(McsTestAndClearAppChangeBit(205), 1);
  EXPECT_EQ(McsTestAndClearChangeBit(4), 0) << "window 205's bit is bit 4";
}

TEST_F(WindowNumbersTest, TheWindowButtonLists) {
  // The place in this list is the icon index, so a change of order changes the icon that goes with
  // a number.
  const std::vector<int> full = {204, 208, 207, 209, 222, 211, 206, 228, 212, 235, 236, 231, 217, 210, 230};
  for (size_t i = 0; i < full.size(); ++i) EXPECT_EQ(AppManager::MainWindowIconIndex(full[i]), static_cast<int>(i));
  EXPECT_EQ(AppManager::MainWindowIconIndex(204), 0);
  EXPECT_EQ(AppManager::MainWindowIconIndex(208), 1);
  EXPECT_EQ(AppManager::MainWindowIconIndex(222), 4);
  EXPECT_EQ(AppManager::MainWindowIconIndex(217), 12);
  EXPECT_EQ(AppManager::MainWindowIconIndex(230), 14);
  // A number that is not in the list comes back unchanged, not as an error value.
  for (int other : {205, 203, 0, -1, 300}) EXPECT_EQ(AppManager::MainWindowIconIndex(other), other);

  int count = 0;
  const uint8_t* list = AppManager::WindowButtonList(&count);
  EXPECT_EQ(std::vector<int>(list, list + count), full);
  static const int restriction = 1;
  // A block that is not null switches to a shorter list of eight in an order of its own. It is set
  // back to null at the end because the setting is global.
  CasSetSymbolicBlock(&restriction);
  list = AppManager::WindowButtonList(&count);
  EXPECT_EQ(std::vector<int>(list, list + count), (std::vector<int>{206, 230, 204, 208, 212, 228, 236, 231}));
  CasSetSymbolicBlock(nullptr);
}

// The two makers do the same and are told apart only by their addresses in the checks below.
AppWindow* MakeNothing(const UiRect&, AppFrame*, int32_t, AppWindow*) { return nullptr; }
AppWindow* MakeOther(const UiRect&, AppFrame*, int32_t, AppWindow*) { return nullptr; }

TEST_F(WindowNumbersTest, TheRegistryTakesTheApplicationNumbersOnly) {
  EXPECT_EQ(AppRegisterWindowClass(204, MakeNothing), nullptr);
  EXPECT_EQ(AppWindowClassMaker(204), MakeNothing);
  EXPECT_EQ(AppRegisterWindowClass(204, MakeOther), MakeNothing) << "the maker it replaces, to pass modes on";
  // 204 + 256 = 460 has 204 as its low byte, so the number must be tested whole before it is
  // narrowed. The others lie outside 201 to 242 or are negative.
  for (int refused : {200, 243, 0, -204, 204 + 256}) {
    EXPECT_EQ(AppRegisterWindowClass(refused, MakeNothing), nullptr) << refused;
    EXPECT_EQ(AppWindowClassMaker(refused), nullptr) << refused;
  }
  EXPECT_EQ(AppMakeWindow(205, UiRect::Of(0, 0, 9, 9), nullptr, 205, nullptr), nullptr) << "no maker";
  // Empties the registry, so makers have to be registered again after a reset.
  AppMainResetState();
  EXPECT_EQ(AppWindowClassMaker(204), nullptr);
}

TEST_F(WindowNumbersTest, TheMakerGetsRectFrameModeAndActiveWindow) {
  RegisterStandIns();
  AppFrame* frame = MakeFrame();
  StandInWindow* active = NewStandIn(203);
  frame->SetPaneWindow(nullptr, active, true);
  // 236 is passed twice, first as the window number that picks the maker and then as the mode.
  AppWindow* built = AppMakeWindow(236, UiRect::Of(1, 2, 30, 40), frame, 236, active);
  ASSERT_NE(built, nullptr);
  // The first entry is the active window made above, and the last is the one just built.
  ASSERT_EQ(StandInLog::made.size(), 2u);
  EXPECT_EQ(StandInLog::made.back().rect, UiRect::Of(1, 2, 30, 40));
  EXPECT_EQ(StandInLog::made.back().owner, active);
  EXPECT_EQ(built->Frame(), frame);
  // It was never placed in a pane, so the test still owns it. The active window was handed to the
  // frame.
  delete built;
}

TEST_F(WindowNumbersTest, ModesAreSetOnceAndModelessWindowsReadAsTheirNumber) {
  AppModeWindow graph(UiRect::Of(0, 0, 9, 9), nullptr, nullptr, nullptr, 204, 3002);
  EXPECT_EQ(graph.type, 204);
  EXPECT_EQ(graph.Mode(), 3002);
  // The number 204 is the type, while the mode is a value of its own. A window without modes
  // answers its number instead, and a null pointer gives 0.
  EXPECT_EQ(AppWindowMode(&graph), 3002);
  ModelessStandIn plain(UiRect::Of(0, 0, 9, 9), nullptr, 205);
  EXPECT_EQ(AppWindowMode(&plain), 205);
  EXPECT_EQ(AppWindowMode(nullptr), 0);
}

int g_hookCalls = 0;
// Checks the arguments itself, because the caller sees only the returned null. The counter shows
// that it ran at all.
AppWindow* CountingOpen(int number, intptr_t value, int focus) {
  ++g_hookCalls;
  EXPECT_EQ(number, 3090);
  // The value needs 33 bits, so a hook that passed it on through a 32-bit integer would fail here.
  EXPECT_EQ(value, static_cast<intptr_t>(0x123456789));
  EXPECT_EQ(focus, 1);
  return nullptr;
}

TEST_F(WindowNumbersTest, TheOpeningHook) {
  EXPECT_EQ(AppOpenWindowThroughHook(204, 0, 1), nullptr) << "nothing installed";
  EXPECT_EQ(AppSetOpenWindowHook(CountingOpen), nullptr);
  g_hookCalls = 0;
  AppOpenWindowThroughHook(3090, static_cast<intptr_t>(0x123456789), 1);
  EXPECT_EQ(g_hookCalls, 1);
  // Taking the hook out answers the one that was installed and leaves none for the tests that
  // follow.
  EXPECT_EQ(AppSetOpenWindowHook(nullptr), CountingOpen);
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// A tool-bar label icon read the way the bitmap reads its rows: the frame's four sides whole.
TEST(AppLabelIconTest, TheFrameLiesOnItsRows) {
  const UiBitmap* icon = AppLabelIcon("B");
  ASSERT_NE(icon, nullptr);
  // One bit per pixel with the leftmost in the highest bit: x 9 is in byte 1 under the mask 0x40.
  // Rows are RowBytes apart, so a wrong row length would shift the sides and break the frame.
  const auto pixel = [icon](int x, int y) {
    return (icon->data[y * icon->RowBytes() + x / 8] & (0x80 >> (x % 8))) != 0;
  };
  for (int y = 0; y < icon->height; ++y) {
    EXPECT_TRUE(pixel(0, y)) << y;
    EXPECT_TRUE(pixel(icon->width - 1, y)) << y;
  }
  for (int x = 0; x < icon->width; ++x) {
    EXPECT_TRUE(pixel(x, 0)) << x;
    EXPECT_TRUE(pixel(x, icon->height - 1)) << x;
  }
  // The pixel just inside the corner is clear, so an icon filled solid would not pass.
  EXPECT_FALSE(pixel(1, 1));
}

}}  // namespace
