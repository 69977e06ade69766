// Random pen, key and timer input thrown at the whole demonstration screen:
// routed or dropped, never a crash or a use of a deleted object (ASan).
#include <gtest/gtest.h>

#include <random>

#include "app/handheld/handheld_viewer.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/setup_flags.h"
#include "ui/object_manager.h"
#include "ui/ui_dialog_keys.h"
#include "ui/ui_system.h"

namespace {

void NoPause() {}

}  // namespace

TEST(DemoInputTest, RandomInputEndsDefined) {
  ASSERT_EQ(McsFormat(), kMcsOk);
  ASSERT_TRUE(UiSystemStart(nullptr));
  UiSetPressPauseHook(NoPause);
  BuildHandheldDemoScreen();
  std::mt19937 rng(37);
  const uint16_t keys[] = {13, 27, 8, 600, 602, 603, 604, 605, 606, 607, 608, 609, 650, 'a', 9, 653};
  MessageQueue& q = *UiGetMessageQueue();
  for (int i = 0; i < 6000; ++i) {
    UiMessage m;
    const int kind = static_cast<int>(rng() % 10);
    if (kind < 6) {
      m.type = static_cast<uint16_t>(kUiMsgPenMove + rng() % 3);  // move, down, up
      const int x = static_cast<int>(rng() % 200) - 20, y = static_cast<int>(rng() % 280) - 20;
      m.SetPoint(UiPoint{int16_t(x), int16_t(y)});
    } else if (kind < 9) {
      m.type = kUiMsgCommand;
      m.SetCommandFlags(static_cast<uint16_t>(rng() % 8), keys[rng() % (sizeof keys / sizeof keys[0])]);
    } else {
      for (int t = 0; t < 9; ++t) q.Tick();
      continue;
    }
    q.Push(m);
    if (i % 7 == 0) q.ProcessPending();
  }
  q.ProcessPending();
  UiSetPressPauseHook(nullptr);
  UiResetSystem();
  StupResetState();
  McsResetStore();
}
