// Every menu entry of every application window, chosen with the pen as a user chooses it:
// each window the handheld software registers is opened, each of its menus opened by a tap on
// its title, and each entry tapped in turn on a fresh start. An enabled entry must change
// something a user sees (the screen, a window or dialog placed or opened, a box shown, the
// clipboard); a disabled one must be drawn so. The entries that did nothing are listed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/driver/app_driver.h"
#include "apps/main/window_classes.h"
#include "apps/main/window_numbers.h"
#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/lcd_screen.h"
#include "math2d/widgets/icon_drop_button.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

// What a user can see of the handheld after a choice.
struct Seen {
  std::vector<uint8_t> pixels;
  std::vector<const UiObject*> tops;  // the object manager's children, front first
  const UiObject* upper = nullptr;
  const UiObject* lower = nullptr;
  const UiObject* active = nullptr;
  size_t boxes = 0;
  int modals = 0;
  const void* clipboard = nullptr;
  bool frame = false;
  // The entry each tool chooser of the active window shows, on every page of its bar: a tool
  // chosen from the menu shows on its button, though the button's page may be turned away.
  std::vector<uint16_t> tools;

  static Seen Now(AppDriver& driver) {
    Seen s;
    if (auto* lcd = dynamic_cast<LcdScreen*>(UiGetScreen())) {
      const uint8_t* p = lcd->Pixels();
      s.pixels.assign(p, p + static_cast<size_t>(lcd->ScreenStride()) * 240);
    }
    ObjectManager* m = UiGetObjectManager();
    for (UiObject* c = m ? m->firstChild : nullptr; c; c = c->next) s.tops.push_back(c);
    s.frame = CurrentAppFrame() != nullptr;
    if (AppFrame* f = CurrentAppFrame()) {
      s.upper = f->Upper();
      s.lower = f->Lower();
      s.active = f->Active();
      if (ToolBar* bar = f->Active() ? f->Active()->GetToolBar() : nullptr)
        for (int i = 0; i < bar->PageCount(); ++i)
          for (UiObject* c = bar->Page(i) ? bar->Page(i)->firstChild : nullptr; c; c = c->next)
            if (auto* chooser = dynamic_cast<IconDropButton*>(c)) s.tools.push_back(chooser->SelectedId());
    }
    s.boxes = AppDriver::BoxesShown().size();
    s.modals = driver.ModalsEnded();
    s.clipboard = m ? static_cast<const void*>(m->GetClipboardItem()) : nullptr;
    return s;
  }
  bool operator==(const Seen& o) const {
    return pixels == o.pixels && tops == o.tops && upper == o.upper && lower == o.lower && active == o.active &&
           boxes == o.boxes && modals == o.modals && clipboard == o.clipboard && frame == o.frame &&
           tools == o.tools;
  }
};

// Entries that changed nothing a user sees when chosen on a freshly opened window, each with
// why it stands here. An entry that starts working must leave this table, and a new dead entry
// fails the test.
struct Exception {
  int window;
  const char* path;
  const char* reason;
};
// The edit commands act on a selection or on the clipboard, and a fresh window has neither.
constexpr const char* kSelection = "acts on a selection or the clipboard; a fresh window has neither";
// Not yet examined: chosen on a fresh, empty window they change nothing on screen. Some only
// act on content (zooms of an empty view, a stopped animation), others may be dead.
constexpr const char* kFreshWindow = "nothing visible on a fresh window; not yet examined";
// Geometry's edits act on the figures, and a fresh window has none.
constexpr const char* kNoFigures = "acts on the figures or an animation; a fresh window has none";
// The tool its button already shows: choosing it again shows nothing new.
constexpr const char* kShownTool = "the tool its button already shows";
const Exception kExceptions[] = {
    {203, "Edit>Undo/Redo", kSelection},
    {203, "Edit>Cut", kSelection},
    {203, "Edit>Copy", kSelection},
    {203, "Edit>Paste", kSelection},
    {203, "Edit>Delete", kSelection},
    {206, "File>New", kFreshWindow},
    {206, "Edit>Undo/Redo", kSelection},
    {206, "Edit>Paste", kSelection},
    {206, "Edit>Select All", kNoFigures},
    {206, "Edit>Delete", kSelection},
    {206, "Edit>Show All", kNoFigures},
    {206, "Edit>Shade On/Off", kSelection},
    {206, "Edit>Properties>Show Name", kSelection},
    {206, "Edit>Properties>Hide Name", kSelection},
    {206, "Edit>Properties>Thicker", kSelection},
    {206, "Edit>Properties>Thinner", kSelection},
    {206, "Edit>Properties>Pin", kSelection},
    {206, "Edit>Properties>Unpin", kSelection},
    {206, "Edit>Animate>Go (once)", kNoFigures},
    {206, "Edit>Animate>Go (repeat)", kNoFigures},
    {206, "Edit>Animate>Go (to and fro)", kNoFigures},
    {206, "Draw>Point", kShownTool},
    {206, "Draw>Special Shape>Triangle", kShownTool},
    {206, "Edit>Clear Constraints", kFreshWindow},
    {206, "Edit>Animate>Stop", kFreshWindow},
    {206, "Edit>Clear All", kFreshWindow},
    {206, "View>Select", kFreshWindow},
    {206, "View>Zoom In", kFreshWindow},
    {206, "View>Zoom Out", kFreshWindow},
    {206, "View>Zoom to Fit", kFreshWindow},
    {206, "Draw>Construct>General Transform", kFreshWindow},
    {209, "Edit>Delete", kSelection},
    {209, "Edit>Cut", kSelection},
    {209, "Edit>Copy", kSelection},
    {209, "Edit>Paste", kSelection},
    {209, "Edit>Select All", kSelection},
    {209, "Sheet>Default Name", kFreshWindow},
    {212, "Edit>Jump to Top", kFreshWindow},
    {212, "Edit>Jump to Bottom", kFreshWindow},
    {212, "Edit>Delete>Cell", kFreshWindow},
    {212, "Edit>Cut", kSelection},
    {212, "SetGraph>StatGraph2", kFreshWindow},
    {212, "SetGraph>StatGraph3", kFreshWindow},
    {212, "SetGraph>StatGraph4", kFreshWindow},
    {212, "SetGraph>StatGraph5", kFreshWindow},
    {212, "SetGraph>StatGraph6", kFreshWindow},
    {212, "SetGraph>StatGraph7", kFreshWindow},
    {212, "SetGraph>StatGraph8", kFreshWindow},
    {212, "SetGraph>StatGraph9", kFreshWindow},
    {212, "SetGraph>Graph Function", kFreshWindow},
    {212, "SetGraph>Previous Reg", kFreshWindow},
    {218, "Edit>Select All", kSelection},
    {218, "Edit>Paste", kSelection},
    {218, "Edit>Copy", kSelection},
    {218, "Edit>Cut", kSelection},
    {230, "Action>Command>Clear All Variables", kFreshWindow},
    {230, "Edit>Undo/Redo", kSelection},
    {230, "Edit>Cut", kSelection},
    {230, "Edit>Copy", kSelection},
    {230, "Edit>Paste", kSelection},
    {230, "Edit>Select All", kSelection},
    {230, "Edit>Delete", kSelection},
    // The sweep leaves the window's setup dialog with Cancel, so it holds no run to delete;
    // ProbWindowTest.TheMenuBarOffersTheCommands deletes one by this entry.
    {231, "Edit>Delete", "deletes the focused run; a window whose first dialog was cancelled has none"},
    {231, "View>List First", "exchanges the results of the focused run; a window without runs shows none"},
    {236, "Edit>Clear Page", kFreshWindow},
    {236, "Edit>Delete", kSelection},
    {236, "Edit>Paste", kSelection},
    {236, "Edit>Copy", kSelection},
    {236, "Edit>Cut", kSelection},
    {204, "♢>ReDraw", kFreshWindow},
    {204, "Analysis>Sketch>Cls", kFreshWindow},
    {204, "Zoom>Quick Initialize", kFreshWindow},
    {204, "Zoom>Integer", kFreshWindow},
    {204, "Zoom>Round", kFreshWindow},
    {204, "Zoom>Square", kFreshWindow},
    {207, "Zoom>Zoom In", kFreshWindow},
    {207, "Zoom>Zoom Out", kFreshWindow},
    {207, "Zoom>View-x", kFreshWindow},
    {207, "Zoom>View-y", kFreshWindow},
    {207, "Zoom>View-z", kFreshWindow},
    {207, "Zoom>View-Init", kFreshWindow},
    {207, "Analysis>Trace", kFreshWindow},
    {207, "Analysis>z-Cal", kFreshWindow},
    {207, "♢>Rotating>Left→Right", kFreshWindow},
    {207, "♢>Rotating>Right→Left", kFreshWindow},
    {207, "♢>Rotating>Top→Bottom", kFreshWindow},
    {207, "♢>Rotating>Bottom→Top", kFreshWindow},
    {207, "♢>ReDraw", kFreshWindow},
    {210, "Edit>Cut", kSelection},
    {210, "Edit>Copy", kSelection},
    {210, "Edit>Paste", kSelection},
    {210, "Edit>Select All", kSelection},
    {210, "n,an>n", kFreshWindow},
    {210, "n,an>an", kFreshWindow},
    {210, "n,an>bn", kFreshWindow},
    {210, "n,an>cn", kFreshWindow},
    {210, "♢>Σdisplay>On", kFreshWindow},
    {210, "♢>Set Sequence>Off", kFreshWindow},
    {210, "♢>Set Sequence>StepDisp", kFreshWindow},
    {216, "Edit>Cut", kSelection},
    {216, "Edit>Copy", kSelection},
    {216, "Edit>Paste", kSelection},
    {216, "Calc>∑", kFreshWindow},
    {239, "Analysis>Modify", kFreshWindow},
    {239, "Analysis>Select", kFreshWindow},
    {239, "Zoom>Previous", kFreshWindow},
    {239, "Edit>ReDraw", kFreshWindow},
    {239, "Edit>Unit Vectors", kFreshWindow},
    {205, "♢>Table to List", kFreshWindow},
    {205, "T-Fact>Add", kFreshWindow},
    {205, "T-Fact>Insert", kFreshWindow},
    {205, "T-Fact>Delete", kSelection},
    {205, "Edit>Select All", kSelection},
    {205, "Edit>Paste", kSelection},
    {205, "Edit>Copy", kSelection},
    {205, "Edit>Cut", kSelection},
    {208, "Edit>Cut", kSelection},
    {208, "Edit>Copy", kSelection},
    {208, "Edit>Paste", kSelection},
    {208, "Edit>Select All", kSelection},
    {208, "Type>y=Type", kFreshWindow},
    {208, "Type>y<Type", kFreshWindow},
    {208, "Type>y≥Type", kFreshWindow},
    {208, "Type>y≤Type", kFreshWindow},
    {208, "♢>Inequality Plot> and ", kFreshWindow},
    {208, "♢>Inequality Plot> or ", kFreshWindow},
    {208, "♢>Sheet>Default Name", kFreshWindow},
    {211, "Fit>Fit into Conics Form", kFreshWindow},
    {211, "Edit>Select All", kSelection},
    {211, "Edit>Paste", kSelection},
    {211, "Edit>Copy", kSelection},
    {211, "Edit>Cut", kSelection},
    {217, "Edit>Cut", kSelection},
    {217, "Edit>Copy", kSelection},
    {217, "Edit>Paste", kSelection},
    {217, "Edit>Select All", kSelection},
    {217, "Solve>Execute", kFreshWindow},
    {217, "♢>Initialize Bound", kFreshWindow},
    {228, "Graph>Row Series", kFreshWindow},
    {228, "Edit>Clear All", kFreshWindow},
    {228, "Edit>Paste", kSelection},
    {228, "Edit>Delete>Cells", kFreshWindow},
    {228, "Edit>Delete>Columns", kFreshWindow},
    {228, "Edit>Delete>Rows", kFreshWindow},
    {228, "Edit>Insert>Columns", kFreshWindow},
    {228, "Edit>Insert>Rows", kFreshWindow},
    {228, "Edit>AutoFit Selection", kFreshWindow},
    {228, "Edit>Undo/Redo", kSelection},
    {228, "File>Recalculate", kFreshWindow},
    {228, "File>New", kFreshWindow},
};

// Windows that open only from the window that owns them, not on their own.
const int kOwnedWindows[] = {227, 241, 242};

bool Excepted(int window, const std::string& path) {
  for (const Exception& e : kExceptions)
    if (e.window == window && path == e.path) return true;
  return false;
}

std::vector<int> RegisteredWindows() {
  InstallHandheldSoftware();
  std::vector<int> out;
  for (int n = kAppFirstWindowNumber; n <= kAppLastWindowNumber; ++n)
    if (AppWindowClassMaker(n)) out.push_back(n);
  return out;
}

class MenuSweepTest : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override { driver.Stop(); }

  // A fresh start with the window open and in front; false when it did not open.
  bool Begin(std::string* failure) {
    driver.Stop();
    if (!driver.Start(failure)) return false;
    driver.SetEndModalQuietly(true);
    if (!driver.Run("open", "open\t" + std::to_string(GetParam()) + "\n", failure)) return false;
    AppFrame* frame = driver.Frame();
    AppWindow* w = frame ? frame->FindWindowByNumber(GetParam()) : nullptr;
    if (!w || frame->Active() != w) {
      *failure = "window " + std::to_string(GetParam()) + " not active after opening it";
      return false;
    }
    return true;
  }

  // Walks the menus under path, choosing every enabled entry on a fresh start; depth bounds
  // the walk (menus nest two or three deep).
  void Walk(const std::string& path, int depth) {
    std::string failure;
    if (depth > 5) {
      problems.push_back(path + ": menus nested too deep");
      return;
    }
    std::vector<AppDriver::MenuEntry> entries;
    if (!Begin(&failure) || !driver.MenuEntries(path, &entries, &failure)) {
      problems.push_back((path.empty() ? "the bar" : path) + ": " + failure);
      return;
    }
    for (const AppDriver::MenuEntry& e : entries) {
      if (e.separator) continue;
      const std::string at = path.empty() ? e.text : path + ">" + e.text;
      // A title drawn as a picture, or a text holding the path's separator, cannot be named.
      if (e.text.empty() || e.text.find('>') != std::string::npos) {
        unnamed.push_back(at);
        continue;
      }
      tried.push_back(at);
      if (!e.enabled) continue;
      if (e.submenu) {
        Walk(at, depth + 1);
        continue;
      }
      if (!Begin(&failure)) {
        problems.push_back(at + ": " + failure);
        continue;
      }
      const Seen before = Seen::Now(driver);
      std::string escaped;
      for (char c : at) escaped += c == '\\' ? std::string("\\x5C") : std::string(1, c);
      const bool chose = driver.Run("choose", "menu\t" + escaped + "\n", &failure);
      if (!chose) {
        problems.push_back(at + ": " + failure);
        continue;
      }
      const Seen after = Seen::Now(driver);
      if (after == before && !Excepted(GetParam(), at)) {
        // A radio entry that was already chosen stays chosen: nothing to show.
        if (e.mark && e.marked) continue;
        dead.push_back(at);
      }
      UiGetMessageQueue()->SetQuitFlag(false);
    }
  }

  AppDriver driver;
  std::vector<std::string> tried, dead, problems, unnamed;
};

std::string Lines(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& s : v) out += "\n  " + s;
  return out;
}

TEST_P(MenuSweepTest, EveryEnabledEntryDoesSomethingVisible) {
  std::string failure;
  if (!Begin(&failure)) {
    // Windows that only their owner places (the spreadsheet's graph, a statistics page).
    for (int owned : kOwnedWindows)
      if (owned == GetParam()) GTEST_SKIP() << failure;
  }
  Walk("", 0);
  EXPECT_TRUE(dead.empty() && problems.empty())
      << "window " << GetParam() << " (" << AppWindowName(GetParam()) << ")\nentries that did nothing:" << Lines(dead)
      << "\nentries that could not be reached:" << Lines(problems) << "\nentries tried:" << Lines(tried);
  EXPECT_FALSE(tried.empty()) << "window " << GetParam() << " shows no menu";
}

INSTANTIATE_TEST_SUITE_P(Windows, MenuSweepTest, ::testing::ValuesIn(RegisteredWindows()),
                         [](const ::testing::TestParamInfo<int>& info) { return "W" + std::to_string(info.param); });

}}  // namespace
