// A started window system (null host) over a freshly formatted memory with the default
// set-up flags and a reset engine, an application frame, pen and key input through the
// object manager, and a PNG of the screen when a test fails.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/main/main_globals.h"
#include "cas/core/cas_globals.h"
#include "numtext/decimal_backend.h"
#include "stand_in_windows.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"

// Boxes shown through the store's box hook, with the answers to give them.
struct BoxRecorder {
  struct Shown {
    std::string title;
    std::string text;
    int style;
  };
  static inline std::vector<Shown> shown;
  static inline std::vector<int> answers;  // given in order; 1000 once they run out
  static int Show(const SysMessageBox& box) {
    shown.push_back({box.title, box.text, box.style});
    if (answers.empty()) return kSysBoxClosed;
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  static void Install() {
    shown.clear();
    answers.clear();
    SysSetMessageBoxHook(Show);
  }
};

class AppWindowTest : public ::testing::Test {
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
    AppMainResetState();
    StandInLog::Clear();
    StandInLog::statusLine = nullptr;
    dispatched.clear();
    ASSERT_TRUE(UiSystemStart(nullptr));
    BoxRecorder::Install();
  }
  void TearDown() override {
    WritePngOnFailure(UiGetScreen());
    UiResetSystem();
    AppMainResetState();
    StandInLog::Clear();
    StandInLog::statusLine = nullptr;
    CasResetEngineForTest();
    SysResetState();
    StupResetState();
    McsResetStore();
  }

  AppFrame* MakeFrame() {
    auto* frame = new AppFrame(UiRect::Of(0, 0, 159, 239), 80);
    UiGetObjectManager()->Add(frame, false);
    return frame;
  }
  // Dispatches what is pending, one message at a time, keeping each in dispatched.
  static void Process() {
    UiMessage m;
    for (int guard = 0; guard < 10000 && UiGetMessageQueue()->TryPop(&m); ++guard) {
      dispatched.push_back(m);
      UiGetObjectManager()->Dispatch(m);
    }
  }
  // The codes of the notices (3841) dispatched since the last call.
  static std::vector<uint16_t> TakeNotices() {
    std::vector<uint16_t> codes;
    for (const UiMessage& m : dispatched)
      if (m.type == 3841) codes.push_back(m.data);
    dispatched.clear();
    return codes;
  }
  static inline std::vector<UiMessage> dispatched;
  static int Pending() { return UiGetMessageQueue()->PendingCount(); }
  // A pen message through the manager (hit testing, input owners), then what it posted.
  static void Pen(uint16_t type, int x, int y) {
    UiMessage m;
    m.type = type;
    m.SetPoint(UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    UiGetObjectManager()->Dispatch(m);
    Process();
  }
  static void Tap(int x, int y) {
    Pen(kUiMsgPenDown, x, y);
    Pen(kUiMsgPenUp, x, y);
  }
  static void TapCentre(const UiObject* o) {
    Tap((o->realRect.left + o->realRect.right) / 2, (o->realRect.top + o->realRect.bottom) / 2);
  }
};
