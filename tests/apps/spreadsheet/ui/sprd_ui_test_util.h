// What the spreadsheet window's tests share: a fresh memory, engine and set-up with the
// handheld software installed, a started window system on its in-memory screen, and a
// grid over a sheet of the test's cells.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/startup/startup.h"
#include "apps/spreadsheet/cells/sprd_functions.h"
#include "apps/spreadsheet/cells/sprd_globals.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "apps/spreadsheet/ui/sprd_grid_view.h"
#include "cas/core/cas_globals.h"
#include "numtext/decimal_backend.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"

class SprdUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    McsResetStore();
    ASSERT_EQ(McsFormat(), kMcsOk);
    StupResetState();
    StupResetFlags();
    MsgResetState();
    SysResetState();
    CasResetEngineForTest();
    BcdResetBackend();
    SprdResetState();
    InstallHandheldSoftware();
    ASSERT_TRUE(UiSystemStart(nullptr));
  }
  void TearDown() override {
    WritePngOnFailure(UiGetScreen());
    DropGrid();
    UiResetSystem();
    SprdSetCurrentSheet(nullptr);
    SprdResetState();
    CasResetEngineForTest();
    SysResetState();
    StupResetState();
    McsResetStore();
  }

  // A grid over the test's sheet on the given rectangle of the screen, shown and drawn.
  SprdGridView* MakeGrid(const UiRect& rect = UiRect::Of(0, 0, 159, 119)) {
    DropGrid();
    grid = new SprdGridView(rect, sheet.get());
    UiGetObjectManager()->Add(grid, false);
    grid->Redraw();
    Settle();
    return grid;
  }
  void DropGrid() {
    if (!grid) return;
    UiGetObjectManager()->Remove(grid, false);
    delete grid;
    grid = nullptr;
  }
  // Dispatches what is pending (a redraw posted by drawing included).
  static void Settle() {
    for (int guard = 0; guard < 50 && UiGetMessageQueue()->PendingCount() > 0; ++guard)
      UiGetMessageQueue()->ProcessPending();
  }
  static UiScreen& Screen() { return *UiGetScreen(); }
  static bool Pixel(int x, int y) { return UiGetScreen()->GetPixel(x, y) != 0; }
  static int InkIn(const UiRect& r) {
    int n = 0;
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x) n += Pixel(x, y);
    return n;
  }
  // A pen message to the grid through the manager, then what it posted.
  static void Pen(uint16_t type, int x, int y) {
    UiMessage m;
    m.type = type;
    m.SetPoint(UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    UiGetObjectManager()->Dispatch(m);
    Settle();
  }
  // A key (type 31) to the grid.
  void Key(int code) {
    UiMessage m;
    m.SetCommand(static_cast<uint16_t>(code));
    m.type = kUiMsgCommand;
    m.target = grid;
    grid->Message(m);
    Settle();
  }

  std::unique_ptr<SprdSheet> sheet = std::make_unique<SprdSheet>(1, 1);
  SprdGridView* grid = nullptr;
};
