// The spreadsheet in the demonstration: the grid and the cell viewer open, a typed entry
// lands in the cell the pen chose, and copy, paste and undo work from the menu commands.
#include <gtest/gtest.h>

#include <string>

#include "app/handheld/demo_apps.h"
#include "app/startup/startup.h"
#include "apps/spreadsheet/cells/sprd_cell.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "apps/spreadsheet/ui/sprd_cell_view.h"
#include "apps/spreadsheet/ui/sprd_grid_view.h"
#include "apps/spreadsheet/ui/sprd_window.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/setup_flags.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

// Exercises the spreadsheet demonstration without a viewer, by sending messages straight into the
// UI objects. Pen events go through the object manager, which routes them by position, while keys
// and menu commands are handed directly to a given object; each helper then drains the queue, so a
// test can check the result on the next line. SetUp clears the store and the startup state before
// installing the software, so no sheet from an earlier test is found.
class SprdDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    McsResetStore();
    ASSERT_EQ(McsFormat(), kMcsOk);
    StupResetState();
    StupResetFlags();
    InstallHandheldSoftware();
    ASSERT_TRUE(UiSystemStart(nullptr));
  }
  void TearDown() override {
    UiResetSystem();
    StupResetState();
    McsResetStore();
  }
  static void Process() {
    // Handling a message may post further ones, so this repeats until the queue is empty. The
    // limit of 50 rounds keeps messages that go on posting from hanging the test.
    for (int guard = 0; guard < 50 && UiGetMessageQueue()->PendingCount() > 0; ++guard)
      UiGetMessageQueue()->ProcessPending();
  }
  static void Pen(uint16_t type, int x, int y) {
    UiMessage m;
    m.type = type;
    m.SetPoint(UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    UiGetObjectManager()->Dispatch(m);
    Process();
  }
  static void Key(UiObject* target, int code) {
    UiMessage m;
    m.type = kUiMsgCommand;
    m.SetCommand(static_cast<uint16_t>(code));
    m.target = target;
    target->Message(m);
    Process();
  }
  static void Command(UiObject* window, int command) {
    UiMessage m;
    // Command 1027 gives 1027 * 16 + 136 = 16568. The type has 16 bits, so commands up to 4087
    // fit; 3846 gives 61672.
    m.type = static_cast<uint16_t>(command * 16 + 136);
    m.target = window;
    window->Message(m);
    Process();
  }
};

TEST_F(SprdDemoTest, TypedEntryLandsInTheTappedCellAndTheViewerFollows) {
  AppFrame* frame = OpenSpreadsheetDemo();
  ASSERT_NE(frame, nullptr);
  // Opening it a second time returns the frame already open instead of building another.
  EXPECT_EQ(OpenSpreadsheetDemo(), frame);
  ASSERT_NE(frame->Upper(), nullptr);
  ASSERT_NE(frame->Lower(), nullptr);
  auto* viewer = dynamic_cast<SprdCellViewWindow*>(frame->Lower());
  ASSERT_NE(viewer, nullptr);
  SprdGridView* grid = nullptr;
  for (UiObject* c = frame->Upper()->firstChild; c; c = c->next)
    if (auto* g = dynamic_cast<SprdGridView*>(c)) grid = g;
  ASSERT_NE(grid, nullptr);
  SprdSheet* sheet = grid->Sheet();
  // The sample's total is computed.
  MbString total;
  // Cells are addressed row first and counted from 1, so (5, 2) is B5.
  sheet->CellObjectAt(5, 2)->DisplayText(&total);
  EXPECT_EQ(std::string(total.Text()), "17");
  // Tap B6, type 42 and Enter.
  const UiRect b6 = grid->CellRect(6, 2);
  // A few pixels in from the corner, so the tap falls inside the cell and not on its border.
  Pen(kUiMsgPenDown, b6.left + 5, b6.top + 3);
  Pen(kUiMsgPenUp, b6.left + 5, b6.top + 3);
  EXPECT_EQ(grid->CursorCell().row, 6);
  EXPECT_EQ(std::string(viewer->Panel()->ValueBox()->Text()), "B6 Value:");
  Key(grid, '4');
  Key(grid, '2');
  // Enter stores the entry and moves the cursor down, from row 6 to row 7.
  Key(grid, 13);
  MbString typed;
  ASSERT_NE(sheet->CellObjectAt(6, 2), nullptr);
  sheet->CellObjectAt(6, 2)->EditText(&typed);
  EXPECT_EQ(std::string(typed.Text()), "42");
  EXPECT_EQ(grid->CursorCell().row, 7);
  // Copy B6, paste at C6, undo the paste.
  grid->SetCursor(SprdCellRef(6, 2), false);
  // Copy and paste act on the cursor's cell, so the cursor is first set back to B6, which Enter
  // had left, and then to C6.
  Command(frame->Upper(), 1027);
  grid->SetCursor(SprdCellRef(6, 3), false);
  Command(frame->Upper(), 1028);
  ASSERT_NE(sheet->CellObjectAt(6, 3), nullptr);
  Command(frame->Upper(), 3846);
  // Undo may remove the cell object or leave an empty one; both count as undone, and the null test
  // must come first.
  EXPECT_TRUE(!sheet->CellObjectAt(6, 3) || sheet->CellObjectAt(6, 3)->Kind() == kSprdCellEmpty);
}

TEST_F(SprdDemoTest, TheSheetIsKeptWhenTheSpreadsheetIsLeftAndOpenedAgain) {
  AppFrame* frame = OpenSpreadsheetDemo();
  ASSERT_NE(frame, nullptr);
  auto* window = dynamic_cast<SprdWindow*>(frame->Upper());
  ASSERT_NE(window, nullptr);
  window->Sheet()->SetCellText(9, 1, "123", 2);
  // Leaving the application: the frame goes with its windows.
  UiGetObjectManager()->Remove(frame, false);
  // Remove only takes the frame out of the object tree, so it is deleted here. The old window
  // pointer dies with it and is fetched again from the new frame.
  delete frame;
  Process();
  frame = OpenSpreadsheetDemo();
  ASSERT_NE(frame, nullptr);
  window = dynamic_cast<SprdWindow*>(frame->Upper());
  ASSERT_NE(window, nullptr);
  MbString kept;
  // The new window finds A9 filled, so the sheet's contents outlive the windows that show them.
  ASSERT_NE(window->Sheet()->CellObjectAt(9, 1), nullptr);
  window->Sheet()->CellObjectAt(9, 1)->EditText(&kept);
  EXPECT_EQ(std::string(kept.Text()), "123");
}

}}  // namespace
