// A user is never stranded: every window Main's window button opens (and every window the
// menu commands open beside Main) is brought up from Main as a user brings it up, then each
// of its menu entries and tool buttons is chosen on a fresh start, and from each state so
// reached the fixed way back that the README's viewer section gives (the driver's "back":
// Escape while something is in front, then the close item) must lead to Main.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/driver/app_driver.h"
#include "apps/main/app_manager.h"
#include "apps/main/window_classes.h"
#include "apps/main/window_numbers.h"
#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/ui_controls.h"

namespace { inline namespace TLX_UNITY_ID {

// Windows that only the window owning them places (the spreadsheet's graph, the statistics
// result view and wizard): their states are reached through their owners' entries.
const int kOwnedWindows[] = {227, 241, 242};

std::vector<int> WindowsFromMain() {
  InstallHandheldSoftware();
  std::vector<int> out;
  for (int n = kAppFirstWindowNumber; n <= kAppLastWindowNumber; ++n) {
    bool owned = n == 203;
    for (int o : kOwnedWindows) owned = owned || o == n;
    if (!owned && AppWindowClassMaker(n)) out.push_back(n);
  }
  return out;
}

bool OnWindowButton(int number) {
  int count = 0;
  const uint8_t* list = AppManager::FullIconList(&count);
  for (int i = 0; i < count; ++i)
    if (list[i] == number) return true;
  return false;
}

class StrandedTest : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override { driver.Stop(); }

  // A fresh start with Main as the viewer starts it, and the window brought beside it: chosen on Main's window button
  // when the button offers it, else opened as the menu commands that name it open it.
  bool Begin(std::string* failure) {
    driver.Stop();
    if (!driver.Start(failure)) return false;
    const std::string n = std::to_string(GetParam());
    std::string script = "main\n" + (OnWindowButton(GetParam()) ? "winbutton\t" + n : "open\t" + n) + "\n";
    // The probability window comes with its setup dialog, which Escape leaves as Cancel does.
    if (GetParam() == 231) script += "key\tESC\n";
    if (!driver.Run("begin", script, failure)) return false;
    AppFrame* frame = driver.Frame();
    AppWindow* w = frame ? frame->FindWindowByNumber(GetParam()) : nullptr;
    if (!w || frame->Active() != w) {
      *failure = "window " + n + " not active after bringing it up from Main";
      return false;
    }
    return true;
  }

  // The enabled entries without a submenu under path, each as its full path.
  void Leaves(const std::string& path, int depth, std::vector<std::string>* out) {
    std::vector<AppDriver::MenuEntry> entries;
    std::string failure;
    if (depth > 5 || !driver.MenuEntries(path, &entries, &failure)) {
      stranded.push_back((path.empty() ? "the bar" : path) + ": not listed: " + failure);
      return;
    }
    for (const AppDriver::MenuEntry& e : entries) {
      if (e.separator || !e.enabled || e.text.empty() || e.text.find('>') != std::string::npos) continue;
      const std::string at = path.empty() ? e.text : path + ">" + e.text;
      if (e.submenu) {
        Leaves(at, depth + 1, out);
      } else {
        out->push_back(at);
      }
    }
  }

  // One state: a fresh start, the step that leads to it, the way back.
  void Try(const std::string& what, const std::string& step) {
    std::string failure;
    if (!Begin(&failure)) {
      stranded.push_back(what + ": " + failure);
      return;
    }
    ++states;
    if (!driver.Run(what, step + "back\n", &failure)) stranded.push_back(what + ": " + failure);
  }

  AppDriver driver;
  std::vector<std::string> stranded;
  int states = 0;
};

TEST_P(StrandedTest, EveryStateLeadsBackToMain) {
  std::string failure;
  ASSERT_TRUE(Begin(&failure)) << failure;
  std::vector<std::string> entries;
  Leaves("", 0, &entries);
  // The tool buttons that take the pen (a disabled one, such as Trace before anything is
  // drawn, does nothing when tapped).
  std::vector<int> tools;
  const std::vector<UiObject*> buttons = driver.ActiveToolButtons();
  for (size_t i = 0; i < buttons.size(); ++i) {
    auto* control = dynamic_cast<UiControl*>(buttons[i]);
    if ((buttons[i]->status & kUiPenInput) && (!control || control->IsEnabled())) tools.push_back(int(i) + 1);
  }
  Try("the window as it opens", "");
  for (const std::string& entry : entries) {
    std::string escaped;
    for (char c : entry) escaped += c == '\\' ? std::string("\\x5C") : std::string(1, c);
    Try("menu " + entry, "menu\t" + escaped + "\n");
  }
  for (int t : tools) Try("tool " + std::to_string(t), "tool\t" + std::to_string(t) + "\n");
  std::string lines;
  for (const std::string& s : stranded) lines += "\n  " + s;
  EXPECT_TRUE(stranded.empty()) << "window " << GetParam() << " (" << AppWindowName(GetParam()) << "), "
                                << states << " states: stranded in" << lines;
}

INSTANTIATE_TEST_SUITE_P(Windows, StrandedTest, ::testing::ValuesIn(WindowsFromMain()),
                         [](const ::testing::TestParamInfo<int>& info) { return "W" + std::to_string(info.param); });

}}  // namespace
