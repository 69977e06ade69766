// Every menu entry of every application window, chosen with the pen as a user chooses it:
// each window the handheld software registers is opened, each of its menus opened by a tap on
// its title, and each entry tapped in turn on a fresh start. An enabled entry must change
// something a user sees (the screen, a window or dialog placed or opened, a box shown, the
// clipboard); a disabled one must be drawn so. The entries that did nothing are listed. The
// screen rules (screen_rules.h) hold after every entry chosen, in every dialog it opens and
// after that dialog is left with Escape.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/driver/app_driver.h"
#include "apps/driver/driver_test.h"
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
// Geometry's edits act on the figures, and a fresh window has none.
constexpr const char* kNoFigures = "acts on the figures or an animation; a fresh window has none";
// A check entry turns its setting on or off; the change shows as its mark when the menu opens
// again (a test below reads the mark).
constexpr const char* kCheckEntry = "a check entry: its setting changes, shown by its mark when the menu opens again";
// The list editor's cursor jumps: a fresh window's lists are empty, one row each, and the
// cursor stands on it already.
constexpr const char* kListEnds =
    "moves the cursor to the list's first or last row; a fresh window's empty lists have one";
// The spreadsheet's edits of the selection and of the whole sheet on a fresh, empty sheet (a
// test below shows each acting on cells that hold values).
constexpr const char* kEmptySelection = "acts on the selected cells, which a fresh sheet leaves empty";
constexpr const char* kEmptySheet = "empties the sheet, and a fresh sheet is empty";
// Geometry's zooms: an empty view without axes looks the same at every scale.
constexpr const char* kEmptyView = "zooms the view; an empty view without axes looks the same at every scale";
// The tool its button already shows: choosing it again shows nothing new.
constexpr const char* kShownTool = "the tool its button already shows";
// A setting that only shows where its content is drawn (a graph, a table, the menu's tick the
// next time the menu opens).
constexpr const char* kSettingOnly = "a setting: it shows on the graph or table drawn with it and as the menu's tick";
const Exception kExceptions[] = {
    {203, "Edit>Undo/Redo", kSelection},
    {203, "Edit>Cut", kSelection},
    {203, "Edit>Copy", kSelection},
    {203, "Edit>Paste", kSelection},
    {203, "Edit>Delete", kSelection},
    {206, "File>New", "clears the figures and goes back to the first view; a fresh window has no figures and shows that view"},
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
    {206, "Edit>Clear Constraints", "lets go of the figures' constraints; a fresh window has none"},
    {206, "Edit>Animate>Stop", "stops a running animation; none runs on a fresh window"},
    {206, "Edit>Clear All", "clears the figures; a fresh window has none"},
    {206, "View>Select", kShownTool},
    {206, "View>Zoom In", kEmptyView},
    {206, "View>Zoom Out", kEmptyView},
    {206, "View>Zoom to Fit", "fits the view to the figures; a fresh window has none"},
    {206, "Draw>Construct>General Transform", "transforms the figures; with none it opens no dialog"},
    {209, "Edit>Delete", kSelection},
    {209, "Edit>Cut", kSelection},
    {209, "Edit>Copy", kSelection},
    {209, "Edit>Paste", kSelection},
    {209, "Edit>Select All", kSelection},
    {209, "Sheet>Default Name", "gives the sheet its default name, which a fresh sheet bears already"},
    {212, "Edit>Jump to Top", kListEnds},
    {212, "Edit>Jump to Bottom", kListEnds},
    {212, "Edit>Delete>Cell", "deletes the cell under the cursor; the lists of a fresh window hold none"},
    {212, "Edit>Cut", kSelection},
    {212, "SetGraph>StatGraph2", kCheckEntry},
    {212, "SetGraph>StatGraph3", kCheckEntry},
    {212, "SetGraph>StatGraph4", kCheckEntry},
    {212, "SetGraph>StatGraph5", kCheckEntry},
    {212, "SetGraph>StatGraph6", kCheckEntry},
    {212, "SetGraph>StatGraph7", kCheckEntry},
    {212, "SetGraph>StatGraph8", kCheckEntry},
    {212, "SetGraph>StatGraph9", kCheckEntry},
    {212, "SetGraph>Graph Function", kCheckEntry},
    {212, "SetGraph>Previous Reg", kCheckEntry},
    {218, "Edit>Select All", kSelection},
    {218, "Edit>Paste", kSelection},
    {218, "Edit>Copy", kSelection},
    {218, "Edit>Cut", kSelection},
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
    {236, "Edit>Clear Page", "empties the fields of the calculation page shown; a fresh window shows none yet"},
    {236, "Edit>Delete Page", "deletes the calculation page shown; a fresh window shows only the start page"},
    {236, "Edit>Delete", kSelection},
    {236, "Edit>Paste", kSelection},
    {236, "Edit>Copy", kSelection},
    {236, "Edit>Cut", kSelection},
    {207, "Zoom>View-Init", "turns a drawn graph back to the saved view angles; with none drawn there is nothing to turn"},
    {207, "♢>ReDraw", "draws the selected 3D function again; with none selected it clears the empty graph silently"},
    {210, "Edit>Cut", kSelection},
    {210, "Edit>Copy", kSelection},
    {210, "Edit>Paste", kSelection},
    {210, "Edit>Select All", kSelection},
    {216, "Edit>Cut", kSelection},
    {216, "Edit>Copy", kSelection},
    {216, "Edit>Paste", kSelection},
    {239, "Analysis>Select", kShownTool},
    {239, "Zoom>Previous", "goes back to the view before the last zoom or pan; a fresh window has none"},
    {239, "Edit>ReDraw", "computes the field and the curves again; on an unchanged graph the picture is the same"},
    {239, "Edit>Unit Vectors", "draws a system's direction field at one length; a fresh window has no system, and a slope field's segments have one length already"},
    {205, "T-Fact>Delete", kSelection},
    {205, "Edit>Select All", kSelection},
    {205, "Edit>Paste", kSelection},
    {205, "Edit>Copy", kSelection},
    {205, "Edit>Cut", kSelection},
    {208, "Edit>Cut", kSelection},
    {208, "Edit>Copy", kSelection},
    {208, "Edit>Paste", kSelection},
    {208, "Edit>Select All", kSelection},
    {211, "Edit>Select All", kSelection},
    {211, "Edit>Paste", kSelection},
    {211, "Edit>Copy", kSelection},
    {211, "Edit>Cut", kSelection},
    {217, "Edit>Cut", kSelection},
    {217, "Edit>Copy", kSelection},
    {217, "Edit>Paste", kSelection},
    {217, "Edit>Select All", kSelection},
    {217, "Solve>Execute", "an empty equation has no variable to solve for, and solving it does nothing"},
    {217, "♢>Initialize Bound", "puts the bounds back to their defaults, which a fresh window shows already"},
    {228, "Graph>Row Series",
     "turns the sheet's chart to row series (the entry's radio mark); a fresh sheet has no chart to redraw"},
    {228, "Edit>Clear All", kEmptySheet},
    {228, "Edit>Paste", kSelection},
    {228, "Edit>Delete>Cells", kEmptySelection},
    {228, "Edit>Delete>Columns", kEmptySelection},
    {228, "Edit>Delete>Rows", kEmptySelection},
    {228, "Edit>Insert>Columns", kEmptySelection},
    {228, "Edit>Insert>Rows", kEmptySelection},
    {228, "Edit>AutoFit Selection", "fits the selected columns to their widest text; empty columns keep their width"},
    {228, "Edit>Undo/Redo", kSelection},
    {228, "File>Recalculate", "recalculates the formulas; a fresh sheet holds none"},
    {228, "File>New", kEmptySheet},
    {204, "♢>ReDraw", "draws the same picture again: a fresh window already shows it"},
    {204, "Analysis>Sketch>Cls", "clears the sketches, and a fresh window has none"},
    {204, "Zoom>Quick Initialize", "a fresh handheld's view window is the quick-initialize one"},
    {204, "Zoom>Integer", "makes the dots 1 (xmin -77); the empty view's axes draw the same"},
    {204, "Zoom>Round", "a fresh handheld's view window is already rounded to its dots"},
    {204, "Zoom>Square", "a fresh handheld's view window already has square dots"},
    {204, "Zoom>Previous", "goes back to the view before the last zoom, and a fresh window has had none"},
    {204, "♢>Inequality Plot> or ", kSettingOnly},
    {204, "Edit>Cut", kSelection},
    {204, "Edit>Copy", kSelection},
    {204, "Edit>Paste", kSelection},
    {204, "Edit>Select All", kSelection},
    {205, "♢>Table to List", "copies the table's values into a list, and a fresh table has none"},
    {205, "T-Fact>Add", "adds a row to a table of values, and a fresh window shows none"},
    {205, "T-Fact>Insert", "inserts a row into a table of values, and a fresh window shows none"},
    {208, "Type>y=Type", "the type a fresh line already has"},
    {208, "♢>Inequality Plot> or ", kSettingOnly},
    {210, "♢>Σdisplay>On", kSettingOnly},
    {210, "♢>Set Sequence>Off", kSettingOnly},
    {210, "♢>Set Sequence>StepDisp", kSettingOnly},
    {211, "Fit>Fit into Conics Form", "rewrites the typed equation in its conic form, and a fresh editor holds none"},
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
    driver.SetCancelModalAtEnd(true);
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
        (failure.find(kAppDriverRulesBroken) != std::string::npos ? broken : problems).push_back(at + ": " + failure);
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
  std::vector<std::string> tried, dead, problems, unnamed, broken;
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
  EXPECT_TRUE(broken.empty()) << "window " << GetParam() << " (" << AppWindowName(GetParam())
                              << ")\nentries after which the screen rules broke:" << Lines(broken);
  EXPECT_TRUE(dead.empty() && problems.empty())
      << "window " << GetParam() << " (" << AppWindowName(GetParam()) << ")\nentries that did nothing:" << Lines(dead)
      << "\nentries that could not be reached:" << Lines(problems) << "\nentries tried:" << Lines(tried);
  EXPECT_FALSE(tried.empty()) << "window " << GetParam() << " shows no menu";
}

INSTANTIATE_TEST_SUITE_P(Windows, MenuSweepTest, ::testing::ValuesIn(RegisteredWindows()),
                         [](const ::testing::TestParamInfo<int>& info) { return "W" + std::to_string(info.param); });

// The entries that show nothing on a fresh window act once there is content: each case types
// its content by keys, chooses the entry with the pen and reads the result back.
struct ContentCase {
  const char* name;
  const char* script;
};

// A1 = 5 and A2 = 7 typed, the cursor back on A1.
#define TLX_TWO_CELLS "open\t228\ntype\t5\nkey\tEXE\ntype\t7\nkey\tEXE\nkey\tUP\nkey\tUP\nstatus\t1\tA1 5\n"
const ContentCase kContentCases[] = {
    {"DeleteRows", TLX_TWO_CELLS "menu\tEdit>Delete>Rows\nstatus\t1\tA1 7\n"},
    {"DeleteCells", TLX_TWO_CELLS "menu\tEdit>Delete>Cells\nstatus\t1\tA1\nkey\tDOWN\nstatus\t1\tA2 7\n"},
    {"DeleteColumns", TLX_TWO_CELLS "menu\tEdit>Delete>Columns\nstatus\t1\tA1\nkey\tDOWN\nstatus\t1\tA2\n"},
    {"InsertRows", TLX_TWO_CELLS "menu\tEdit>Insert>Rows\nstatus\t1\tA1\nkey\tDOWN\nstatus\t1\tA2 5\n"},
    {"InsertColumns", TLX_TWO_CELLS "menu\tEdit>Insert>Columns\nstatus\t1\tA1\nkey\tRIGHT\nstatus\t1\tB1 5\n"},
    {"ClearAll", TLX_TWO_CELLS "menu\tEdit>Clear All\nstatus\t1\tA1\nkey\tDOWN\nstatus\t1\tA2\n"},
    {"New", TLX_TWO_CELLS "menu\tFile>New\nstatus\t1\tA1\nkey\tDOWN\nstatus\t1\tA2\n"},
    {"ClearPage",
     "open\t236\nmenu\tCalculations>Compound Interest\npress\t236\t3101\ntype\t5\nkey\tEXE\ntext\t236\t3101\t5\n"
     "menu\tEdit>Clear Page\ntext\t236\t3101\t\n"},
    // The page deleted, the start page's names show again.
    {"DeletePage",
     "open\t236\nmenu\tCalculations>Compound Interest\nmenu\tEdit>Delete Page\nscreen\t0,0,159,239\tBond Calculation\n"},
};
#undef TLX_TWO_CELLS

class FreshWindowContentTest : public AppDriverTestOn<::testing::TestWithParam<ContentCase>> {};

TEST_P(FreshWindowContentTest, TheEntryActs) { Script(GetParam().script); }

INSTANTIATE_TEST_SUITE_P(Entries, FreshWindowContentTest, ::testing::ValuesIn(kContentCases),
                         [](const ::testing::TestParamInfo<ContentCase>& info) {
                           return std::string(info.param.name);
                         });

// A statistics graph turned on from the SetGraph menu shows its mark when the menu opens again,
// and turned off loses it.
TEST_F(AppDriverTest, AStatisticsGraphCheckedFromTheMenuKeepsItsMark) {
  ASSERT_TRUE(Script("open\t212\n"));
  const auto marked = [this](const std::string& text) {
    std::vector<AppDriver::MenuEntry> entries;
    std::string failure;
    EXPECT_TRUE(driver.MenuEntries("SetGraph", &entries, &failure)) << failure;
    for (const AppDriver::MenuEntry& e : entries)
      if (e.text == text) return e.mark && e.marked;
    ADD_FAILURE() << text << " not in the SetGraph menu";
    return false;
  };
  EXPECT_FALSE(marked("StatGraph2"));
  ASSERT_TRUE(Script("menu\tSetGraph>StatGraph2\n"));
  EXPECT_TRUE(marked("StatGraph2"));
  ASSERT_TRUE(Script("menu\tSetGraph>StatGraph2\n"));
  EXPECT_FALSE(marked("StatGraph2"));
}

}}  // namespace
