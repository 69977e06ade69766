// The futex event: a Set is never lost, a wait takes it once, time-outs end the wait.
#include "platform/wake_event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST(WakeEventTest, ASetWaitsForTheWaitThatTakesIt) {
  WakeEvent event;
  event.Set();
  event.Set();  // still one signal
  EXPECT_TRUE(event.Wait(0));
  EXPECT_FALSE(event.Wait(0));
  event.Set();
  event.Reset();
  EXPECT_FALSE(event.Wait(5));
}

TEST(WakeEventTest, AWaitEndsAfterItsTime) {
  WakeEvent event;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(event.Wait(20));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

// Many hand-offs back and forth: a lost wake-up would leave one side asleep for good, which
// the endless waits turn into a hang the test's time-out reports.
TEST(WakeEventTest, PingPongLosesNoWakeUp) {
  WakeEvent ping, pong;
  constexpr int kRounds = 20000;
  std::atomic<int> seen{0};
  std::thread other([&] {
    for (int i = 0; i < kRounds; ++i) {
      ASSERT_TRUE(ping.Wait(-1));
      seen.fetch_add(1);
      pong.Set();
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    ping.Set();
    ASSERT_TRUE(pong.Wait(-1));
  }
  other.join();
  EXPECT_EQ(seen.load(), kRounds);
}

TEST(WakeEventTest, ASetWakesASleeper) {
  WakeEvent event;
  std::atomic<bool> woke{false};
  std::thread sleeper([&] { woke = event.Wait(10000); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  event.Set();
  sleeper.join();
  EXPECT_TRUE(woke);
}
