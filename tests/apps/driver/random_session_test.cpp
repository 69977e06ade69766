// A random user in every application: from a fresh start the window is opened (a window that
// only another one opens, as a user reaches it through its owner) and a seeded run of pen
// taps, holds, drags and keys goes to whatever is in front (menus, dialogs, boxes alike);
// the screen rules (screen_rules.h) hold after every event. A failure names the seed and
// writes the script that replays it (driver rows, runnable with AppDriver::RunFile).
//
// TLX_RANDOM_EVENTS sets the events per application (a longer run by hand), TLX_RANDOM_SEED
// the first seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/driver/app_driver.h"
#include "apps/driver/user_windows.h"
#include "apps/graph/graph_globals.h"
#include "apps/main/window_classes.h"
#include "ui/app_frame.h"

namespace { inline namespace TLX_UNITY_ID {

// Events per application in the suite: a few thousand, so that a session reaches the states a
// user reaches only after many steps (long texts, settings changed and used much later); in
// the sanitizer build all sessions together cost about three minutes, spread over the shards.
constexpr int kEvents = 3000;

int FromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : fallback;
}

// The events of a session, one row each.
std::string SessionEvents(uint32_t seed, int events) {
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
  // What a user presses most: the cursor keys, EXE, Escape, digits and operators, letters; and
  // the viewer's own keys, the soft keyboard's and the menu key.
  static const char* const kKeys[] = {"UP", "DOWN", "LEFT", "RIGHT", "EXE", "ESC", "BS", "DEL", "F2", "F10"};
  constexpr int kKeyCount = static_cast<int>(sizeof kKeys / sizeof kKeys[0]);
  static const char kTyped[] = "0123456789+-*/().,=^xyzabAB";
  std::string script;
  for (int i = 0; i < events; ++i) {
    const int kind = pick(100);
    if (kind < 45) {
      script += "pen\t" + std::to_string(pick(160)) + "," + std::to_string(pick(240)) + "\n";
    } else if (kind < 50) {
      // A hold of up to about 1.5 s (held-down buttons repeat, lists and palettes wait), half
      // of them let go where they began, half after the pen moved off.
      const int x = pick(160), y = pick(240), ticks = 5 + pick(46);
      script += "hold\t" + std::to_string(x) + "," + std::to_string(y) + "\t" + std::to_string(ticks);
      if (pick(2)) script += "\t" + std::to_string(pick(160)) + "," + std::to_string(pick(240));
      script += "\n";
    } else if (kind < 60) {
      const int x = pick(160), y = pick(240);
      const int x1 = std::clamp(x + pick(81) - 40, 0, 159), y1 = std::clamp(y + pick(81) - 40, 0, 239);
      script += "pen\t" + std::to_string(x) + "," + std::to_string(y) + "-" + std::to_string(x1) + "," +
                std::to_string(y1) + "\n";
    } else if (kind < 85) {
      script += std::string("key\t") + kKeys[pick(kKeyCount)] + "\n";
    } else {
      script += std::string("type\t") + kTyped[pick(static_cast<int>(sizeof kTyped) - 1)] + "\n";
    }
  }
  return script;
}

// The number the window carries once open: an owned window's own, else the one it is opened by.
int ShownNumber(int window) {
  for (const OwnedWindowOpening& o : OwnedWindowOpenings())
    if (o.number == window) return o.shown;
  return window;
}

class RandomSessionTest : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override {
    driver.Stop();
    GraphAppResetState();
  }
  AppDriver driver;
};

TEST_P(RandomSessionTest, TheScreenRulesHoldAfterEveryEvent) {
  const int window = GetParam();
  const int events = FromEnvironment("TLX_RANDOM_EVENTS", kEvents);
  const int first = FromEnvironment("TLX_RANDOM_SEED", 1);
  const uint32_t seed = static_cast<uint32_t>(first) * 1000u + static_cast<uint32_t>(window);
  std::string failure;
  ASSERT_TRUE(driver.Start(&failure)) << failure;
  // Boxes are answered with their first button and dialogs left open at the end are left as
  // a user leaves them; a step that fails a rule stops the session.
  driver.SetEndModalQuietly(true);
  driver.SetCancelModalAtEnd(true);
  const std::string opening = OpenWindowScript(window);
  const std::string script = opening + SessionEvents(seed, events);
  const std::string name = "random_session_" + std::to_string(window) + "_seed" + std::to_string(seed) + ".tsv";
  // The window must be there before the events: a way in that leads elsewhere would leave the
  // window untested while the session passes.
  bool opened = driver.Run(name, opening, &failure);
  if (opened && !driver.Frame()->FindWindowByNumber(ShownNumber(window))) {
    opened = false;
    failure = "the opening rows left no window " + std::to_string(ShownNumber(window)) + " in the frame";
  }
  // The events run after as many comment rows as the opening has, so that a failure names
  // its row as the written session numbers it.
  std::string rows;
  for (char c : opening)
    if (c == '\n') rows += "#\n";
  rows += script.substr(opening.size());
  if (opened && driver.Run(name, rows, &failure)) return;
  // Only a broken rule fails the session: a step cannot fail on its own, but a window may
  // refuse to open, and that is said as it stands.
  std::ofstream(name) << script;
  ADD_FAILURE() << "window " << window << " (" << AppWindowName(window) << "), seed " << seed
                << "; replay with TLX_RANDOM_SEED=" << first << " TLX_RANDOM_EVENTS=" << events
                << " --gtest_filter=*RandomSessionTest*/W" << window << ", or run " << name
                << " (the whole session, written here) with the driver\n"
                << failure;
}

// The windows a user opens, known once the software is installed, and those opened from them.
std::vector<int> SessionWindows() {
  InstallHandheldSoftware();
  std::vector<int> windows = UserWindowNumbers();
  for (int owned : OwnedWindowNumbers()) windows.push_back(owned);
  return windows;
}

INSTANTIATE_TEST_SUITE_P(Windows, RandomSessionTest, ::testing::ValuesIn(SessionWindows()),
                         [](const ::testing::TestParamInfo<int>& info) { return "W" + std::to_string(info.param); });

}}  // namespace
