// What a user sees on opening each application: every tool button shows a picture, Main's
// window button offers the applications' pictures, and the first screen of every window is
// written as a PNG into the build folder ("screens/") for a person to look at.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "apps/driver/driver_test.h"
#include "apps/driver/user_windows.h"
#include "apps/geometry/window/geo_window_icons.h"
#include "apps/main/app_manager.h"
#include "apps/main/history_window.h"
#include "apps/main/window_classes.h"
#include "apps/main/window_numbers.h"
#include "math2d/widgets/icon_drop_button.h"
#include "ui/screen_test_util.h"
#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/tool_icons.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_icon_selector.h"
#include "ui/ui_screen.h"

namespace { inline namespace TLX_UNITY_ID {

class ScreenPicturesTest : public AppDriverTest {
 protected:
  static std::vector<int> UserWindows() { return UserWindowNumbers(); }

  AppWindow* Open(int number) {
    if (!Script(OpenWindowScript(number))) return nullptr;
    return driver.Frame() ? driver.Frame()->FindWindowByNumber(number) : nullptr;
  }

  // True when the inside of r (its two outer pixels left aside) holds both ink and paper.
  static bool DrawsSomething(const UiRect& r) {
    UiScreen* s = UiGetScreen();
    std::set<int> seen;
    for (int y = r.top + 2; y <= r.bottom - 2; ++y)
      for (int x = r.left + 2; x <= r.right - 2; ++x) seen.insert(s->GetPixel(x, y) ? 1 : 0);
    return seen.size() == 2;
  }

  // The buttons of the page shown that draw nothing, as "id N at (l,t)". A button past the
  // screen's edge (a page wider than the screen) is drawn where the screen shows it first.
  static std::vector<std::string> BlankButtons(UiObject* page) {
    std::vector<std::string> blank;
    UiScreen* s = UiGetScreen();
    const UiRect screen = UiRect::Of(0, 0, s->Width() - 1, s->Height() - 1);
    for (UiObject* b = page ? page->firstChild : nullptr; b; b = b->next) {
      // A text field (type 22) shows what is typed into it, no picture.
      if (!(b->status & kUiVisible) || b->type == 22) continue;
      const UiRect at = b->realRect;
      if (!screen.ContainsRect(at)) {
        b->Resize(UiRect::Of(0, 0, at.Width() - 1, at.Height() - 1));
        s->Invalidate(b->realRect);
        b->Draw();
      }
      const bool drawn = DrawsSomething(b->realRect);
      if (!screen.ContainsRect(at)) b->Resize(at);
      if (drawn) continue;
      std::ostringstream where;
      where << "id " << b->id << " at (" << b->realRect.left << "," << b->realRect.top << ")";
      blank.push_back(where.str());
    }
    return blank;
  }

  // Shows each page of w's bar that holds buttons as a user reaches it, by tapping the page
  // switch where it is drawn, and hands each one shown to each (with its index); answers how
  // many pages with buttons never came up that way.
  size_t WalkPages(AppWindow* w, ToolBar* bar, const std::function<void(int, UiObject*)>& each) {
    bar->ShowFirstPage();
    std::set<UiObject*> full, shown;
    for (int k = 0; k < bar->PageCount(); ++k)
      if (bar->Page(k) && bar->Page(k)->firstChild) full.insert(bar->Page(k));
    for (size_t tap = 0; tap <= full.size() && w->GetToolBar() == bar; ++tap) {
      UiObject* page = bar->PageIndex() >= 0 ? bar->Page(bar->PageIndex()) : nullptr;
      if (!page || !shown.insert(page).second) break;
      each(bar->PageIndex(), page);
      if (!bar->Switch()) break;
      const UiRect& sw = bar->Switch()->realRect;
      Script("pen\t" + std::to_string((sw.left + sw.right) / 2) + "," + std::to_string((sw.top + sw.bottom) / 2) +
             "\n");
    }
    return w->GetToolBar() == bar && shown.size() < full.size() ? full.size() - shown.size() : 0;
  }

  // The statistics wizard's two tool buttons, shown once they apply, draw their command's
  // picture from the table: the graph of a distribution's result, and the spreadsheet the
  // output goes to when the wizard was opened from one. Answers the buttons' commands, sorted.
  std::vector<int> WizardButtons(const char* what) {
    AppFrame* frame = driver.Frame();
    AppWindow* w = frame ? frame->FindWindowByNumber(242) : nullptr;
    EXPECT_NE(w, nullptr) << what;
    ToolBar* bar = w ? w->GetToolBar() : nullptr;
    EXPECT_NE(bar, nullptr) << what;
    std::vector<int> shown;
    if (!bar) return shown;
    WalkPages(w, bar, [&](int, UiObject* page) {
      bar->Draw();
      for (UiObject* b = page ? page->firstChild : nullptr; b; b = b->next) {
        if (!(b->status & kUiVisible)) continue;
        shown.push_back(b->id);
        const UiBitmap* picture = UiToolIcon(b->id);
        if (!picture) {
          ADD_FAILURE() << what << ": the table has no picture for command " << b->id;
          continue;
        }
        EXPECT_TRUE(ShowsPicture(picture, b->realRect))
            << what << ": button " << b->id << " does not show its picture";
      }
    });
    std::sort(shown.begin(), shown.end());
    return shown;
  }
};

TEST_F(ScreenPicturesTest, EveryToolButtonOfEveryWindowDrawsAPicture) {
  const std::vector<int> windows = UserWindows();
  ASSERT_GT(windows.size(), 15u);
  std::vector<std::string> faults;
  for (int number : windows) {
    AppWindow* w = Open(number);
    if (!w) {
      faults.push_back(std::to_string(number) + ": did not open");
      continue;
    }
    ToolBar* bar = w->GetToolBar();
    if (!bar) continue;
    WalkPages(w, bar, [&](int index, UiObject* page) {
      bar->Draw();
      for (const std::string& b : BlankButtons(page))
        faults.push_back(std::to_string(number) + " page " + std::to_string(index) + ": " + b);
    });
  }
  std::string all;
  for (const std::string& f : faults) all += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << "tool buttons without a picture:" << all;
}

// A tool picture (21 x 15 with its own frame) stands at its button's top left corner, its frame
// on the button's frame and shadow and its whole inside in view: a button's picture drawn a
// pixel right and down lost its last column and row of inside under the shadow, and a chooser's
// face narrower than its picture lost the picture's right frame column under the arrow.
TEST_F(ScreenPicturesTest, ToolPicturesShowWholeOnTheirButtonsAndChoosers) {
  std::vector<std::string> faults;
  UiScreen* s = UiGetScreen();
  int checked = 0;
  for (int number : UserWindows()) {
    AppWindow* w = Open(number);
    ToolBar* bar = w ? w->GetToolBar() : nullptr;
    if (!bar) continue;
    WalkPages(w, bar, [&](int index, UiObject* page) {
      bar->Draw();
      for (UiObject* b = page ? page->firstChild : nullptr; b; b = b->next) {
        if (!(b->status & kUiVisible)) continue;
        const UiBitmap* picture = nullptr;
        const UiObject* shown = b;
        bool inverted = false;
        if (auto* drop = dynamic_cast<IconDropButton*>(b)) {
          shown = drop->Face();
          picture = drop->Face()->Shown();
          inverted = drop->Face()->IsPressed();
        } else if (auto* icon = dynamic_cast<UiIcon*>(b); icon && b->type == 30) {
          picture = icon->Bitmap();
          inverted = (b->style & (kUiCtlPressed | kUiCtlFramed)) != 0;
        }
        if (!picture || picture->width != 21 || picture->height != 15) continue;
        ++checked;
        const UiRect& r = shown->realRect;
        std::string want, got;
        for (int y = 0; y < picture->height; ++y) {
          for (int x = 0; x < picture->width; ++x) {
            const bool ink = ((picture->data[y * picture->RowBytes() + x / 8] >> (7 - x % 8)) & 1) != inverted;
            want += ink ? 'X' : '.';
            got += s->GetPixel(r.left + x, r.top + y) ? 'X' : '.';
          }
          want += '\n';
          got += '\n';
        }
        if (want != got)
          faults.push_back(std::to_string(number) + " page " + std::to_string(index) + ", id " + std::to_string(b->id) +
                           ": shows\n" + got + "for\n" + want);
      }
    });
  }
  EXPECT_GT(checked, 40);
  std::string all;
  for (const std::string& f : faults) all += "\n" + f;
  EXPECT_TRUE(faults.empty()) << all;
}

// The windows whose every tool button shows its command's picture from the one table
// (ui/tool_icons): the picture's inside found drawn whole within the button.
TEST_F(ScreenPicturesTest, ToolButtonsDrawTheirCommandsPictureFromTheTable) {
  // What is opened, and the window it opens: 3204 is the graph editor that draws the
  // statistics graphs, 3002 the graph window that shows them.
  const std::pair<int, int> kWindows[] = {{204, 204}, {3002, 204}, {207, 207}, {208, 208}, {3204, 208},
                                          {209, 209}, {210, 210}, {211, 211}, {212, 212}, {216, 216},
                                          {217, 217}};
  for (const auto& [opened, number] : kWindows) {
    if (driver.Frame())
      if (AppWindow* old = driver.Frame()->FindWindowByNumber(number)) {
        driver.Frame()->CloseWindow(old);
        AppDriver::DrainQueue();
      }
    ASSERT_TRUE(Script(OpenWindowScript(opened))) << opened;
    AppWindow* w = driver.Frame() ? driver.Frame()->FindWindowByNumber(number) : nullptr;
    ASSERT_NE(w, nullptr) << opened;
    ToolBar* bar = w->GetToolBar();
    ASSERT_NE(bar, nullptr) << number;
    WalkPages(w, bar, [&](int index, UiObject* page) {
      bar->Draw();
      for (UiObject* b = page ? page->firstChild : nullptr; b; b = b->next) {
        if (!(b->status & kUiVisible) || b->type == 22 || b->id == 0) continue;
        // The editors' choosers show graph types, display modes and forms, not commands;
        // a text button shows its letter. A chooser of commands (the statistics graphs'
        // Draw and Table, the list editor's column widths) offers the table's pictures.
        if (auto* drop = dynamic_cast<IconDropButton*>(b)) {
          if (opened == 3204 || opened == 212) {
            for (const IconChoice* c = drop->Choices(); c && c->bitmap; ++c)
              EXPECT_EQ(c->bitmap, UiToolIcon(c->id)) << opened << "'s chooser, command " << c->id;
          }
          continue;
        }
        if (dynamic_cast<UiPrompt*>(b)) continue;
        const UiBitmap* picture = UiToolIcon(b->id);
        if (!picture) {
          ADD_FAILURE() << number << " page " << index << ": the table has no picture for command " << b->id;
          continue;
        }
        EXPECT_TRUE(ShowsPicture(picture, b->realRect)) << number << " page " << index << ": button " << b->id << " does not show its picture";
      }
    });
  }
}

TEST_F(ScreenPicturesTest, StatisticsWizardsGraphButtonDrawsItsCommandsPictureFromTheTable) {
  // The normal distribution's probability from -1 to 1: its result offers the graph.
  ASSERT_TRUE(Script("open\t3202\ntap\t242\t542\t522\npress\t242\t502\npress\t242\t1\ntype\t-1\n"
                     "press\t242\t2\ntype\t1\npress\t242\t502\n"));
  EXPECT_EQ(WizardButtons("a distribution's result"), std::vector<int>{3097});
}

TEST_F(ScreenPicturesTest, StatisticsWizardsSpreadsheetButtonDrawsItsCommandsPictureFromTheTable) {
  // Opened from a spreadsheet, the result offers the way back to the sheet beside its graph
  // (while a field takes a cell reference the sheet's keypad stands in the bar's place).
  ASSERT_TRUE(Script("open\t228\ncmd\t3202\npress\t242\t502\npress\t242\t1\ntype\t0\npress\t242\t502\n"));
  EXPECT_EQ(WizardButtons("a result beside a spreadsheet"), (std::vector<int>{228, 3097}));
}

// Geometry's tools, in their drop-down tables and on the bar's own buttons, are the one
// table's small pictures: every choice offered is its command's picture, the face of each
// drop-down shows the chosen one, and the axes and measurement buttons show theirs.
TEST_F(ScreenPicturesTest, GeometryToolsDrawTheirCommandsPictureFromTheTable) {
  AppWindow* w = Open(206);
  ASSERT_NE(w, nullptr);
  ToolBar* bar = w->GetToolBar();
  ASSERT_NE(bar, nullptr);
  int drops = 0, buttons = 0;
  WalkPages(w, bar, [&](int index, UiObject* page) {
    bar->Draw();
    for (UiObject* b = page ? page->firstChild : nullptr; b; b = b->next) {
      if (!(b->status & kUiVisible) || b->type == 22 || b->id == 0) continue;
      if (auto* drop = dynamic_cast<IconDropButton*>(b)) {
        ++drops;
        const IconChoice* choices = drop->Choices();
        ASSERT_NE(choices, nullptr);
        for (const IconChoice* c = choices; c->bitmap; ++c) {
          EXPECT_NE(UiFigureToolIcon(c->id), nullptr) << "page " << index << ": no picture for command " << c->id;
          EXPECT_EQ(c->bitmap, UiFigureToolIcon(c->id)) << "page " << index << ": command " << c->id;
        }
        // The button of the tool in force is latched: its picture is drawn inverted.
        EXPECT_TRUE(ShowsPicture(choices[0].bitmap, b->realRect, drop->Face() && drop->Face()->Latched()))
            << "page " << index << ": the drop-down of " << choices[0].id << " does not show its picture";
        continue;
      }
      const UiBitmap* picture = UiFigureToolIcon(b->id);
      if (!picture) continue;  // the measurement box shows a value, not a picture
      ++buttons;
      EXPECT_TRUE(ShowsPicture(picture, b->realRect)) << "page " << index << ": button " << b->id;
    }
  });
  EXPECT_EQ(drops, 4) << "view, draw, construct and shape tools";
  EXPECT_EQ(buttons, 2) << "axes and measurement kinds";
  for (const IconChoice* c = GeoAnimationChoices(); c->bitmap; ++c)
    EXPECT_EQ(c->bitmap, UiFigureToolIcon(c->id)) << "animation command " << c->id;
}

// The differential equations' graph shares the figure views' small pictures: each value
// of its two selectors, Modify and the axes show their command's picture from the table;
// View Window shows the tool bars' one, and Edit (command 210, the editor's last page) the
// editor's.
TEST_F(ScreenPicturesTest, DiffEqToolsDrawTheirCommandsPictureFromTheTable) {
  AppWindow* w = Open(239);
  ASSERT_NE(w, nullptr);
  ToolBar* bar = w->GetToolBar();
  ASSERT_NE(bar, nullptr);
  const int kChoices[] = {917, 914, 900, 901, 902, 903, 1018, 915};
  int shown = 0, buttons = 0;
  WalkPages(w, bar, [&](int index, UiObject* page) {
    for (UiObject* b = page ? page->firstChild : nullptr; b; b = b->next) {
      if (!(b->status & kUiVisible)) continue;
      if (auto* selector = dynamic_cast<UiIconSelector*>(b)) {
        const int32_t first = selector->Value();
        for (int command : kChoices) {
          if (!selector->SetValue(command)) continue;
          ++shown;
          bar->Draw();
          const UiBitmap* picture = UiFigureToolIcon(command);
          ASSERT_NE(picture, nullptr) << command;
          EXPECT_TRUE(ShowsPicture(picture, b->realRect)) << "page " << index << ": choice " << command;
        }
        selector->SetValue(first);
        continue;
      }
      if (b->id != 3007 && b->id != 918 && b->id != 1905 && b->id != 210) continue;
      ++buttons;
      bar->Draw();
      const UiBitmap* picture = b->id == 1905  ? UiToolIcon(b->id)
                                : b->id == 210 ? UiToolIcon(235)
                                               : UiFigureToolIcon(b->id);
      ASSERT_NE(picture, nullptr) << b->id;
      EXPECT_TRUE(ShowsPicture(picture, b->realRect)) << "page " << index << ": button " << b->id;
    }
  });
  EXPECT_EQ(shown, 8) << "every view and cursor tool offered";
  EXPECT_EQ(buttons, 4) << "Modify, the axes, View Window and Edit";
}

// The editors' choosers of values show the one table's pictures of their values: every
// value offered is its picture there and comes up drawn whole on the bar once chosen. The
// differential-equation editor's buttons show their commands' pictures, as on other bars.
TEST_F(ScreenPicturesTest, EditorChoosersDrawTheirValuesPicturesFromTheTable) {
  struct Case {
    const char* steps;
    int number;
    std::vector<UiChooser> choosers;
    int offset;  // added to a chooser's value to give the table's (the sequence graph's kinds)
  };
  const Case kCases[] = {
      {"open\t208\n", 208, {UiChooser::kGraphType}, 0},
      {"open\t209\n", 209, {UiChooser::kGraph3dType}, 0},
      {"open\t210\n", 210, {UiChooser::kSequenceTable, UiChooser::kSequenceForm}, 0},
      {"open\t216\n", 216, {UiChooser::kSequenceTable}, 0},
      {"open\t3000\n", 204, {UiChooser::kSequenceTable}, 3104},
      {"open\t235\n", 235, {UiChooser::kDiffEqKind}, 0},
      {"open\t235\ncmd\t209\n", 235, {UiChooser::kDiffEqStyle}, 0},
      {"open\t235\ncmd\t208\n", 235, {UiChooser::kDiffEqCurve, UiChooser::kDiffEqStyle}, 0},
  };
  size_t count = 0;
  const UiChoicePictureInfo* list = UiChoiceIconList(&count);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.steps);
    if (AppWindow* old = driver.Frame() ? driver.Frame()->FindWindowByNumber(c.number) : nullptr) {
      driver.Frame()->CloseWindow(old);
      AppDriver::DrainQueue();
    }
    ASSERT_TRUE(Script(c.steps));
    AppWindow* w = driver.Frame() ? driver.Frame()->FindWindowByNumber(c.number) : nullptr;
    ASSERT_NE(w, nullptr);
    ToolBar* bar = w->GetToolBar();
    ASSERT_NE(bar, nullptr);
    std::set<UiChooser> found;
    int buttons = 0;
    WalkPages(w, bar, [&](int index, UiObject* page) {
      for (UiObject* b = page ? page->firstChild : nullptr; b; b = b->next) {
        if (!(b->status & kUiVisible) || b->id == 0) continue;
        auto* drop = dynamic_cast<IconDropButton*>(b);
        auto* selector = dynamic_cast<UiIconSelector*>(b);
        if (!drop && !selector) {
          if (c.number != 235) continue;
          ++buttons;
          bar->Draw();
          const UiBitmap* picture = UiToolIcon(b->id);
          ASSERT_NE(picture, nullptr) << "command " << b->id;
          EXPECT_TRUE(ShowsPicture(picture, b->realRect)) << "page " << index << ": button " << b->id;
          continue;
        }
        // The chooser whose values the button offers, every one of them.
        const int before = drop ? drop->Selected() : selector->Value();
        for (UiChooser chooser : c.choosers) {
          std::vector<int32_t> values;
          for (size_t i = 0; i < count; ++i)
            if (list[i].chooser == chooser) values.push_back(list[i].value - c.offset);
          const int offered = drop ? drop->LastIndex() + 1 : selector->Count();
          const bool all = std::all_of(values.begin(), values.end(), [&](int32_t v) {
            return drop ? drop->IndexOfId(static_cast<uint16_t>(v)) >= 0 : selector->SetValue(v);
          });
          if (offered != static_cast<int>(values.size()) || !all) continue;
          found.insert(chooser);
          for (int32_t v : values) {
            const UiBitmap* picture = UiChoiceIcon(chooser, v + c.offset);
            if (drop) {
              EXPECT_EQ(drop->Choices()[drop->IndexOfId(static_cast<uint16_t>(v))].bitmap, picture) << "value " << v;
              drop->SetSelection(drop->IndexOfId(static_cast<uint16_t>(v)));
            } else {
              selector->SetValue(v);
            }
            bar->Draw();
            EXPECT_TRUE(ShowsPicture(picture, b->realRect)) << "page " << index << ": value " << v << " not shown";
          }
          break;
        }
        if (drop)
          drop->SetSelection(before);
        else
          selector->SetValue(before);
        bar->Draw();
      }
    });
    EXPECT_EQ(found.size(), c.choosers.size()) << "a chooser does not offer its values' pictures";
    if (c.number == 235) {
      EXPECT_EQ(buttons, 4) << "Draw, View Window, Main and Delete";
    }
  }
}

// Every control of every tool-bar page lies on the screen, and a pen put down at the centre
// of an enabled one lands on it; the pages are reached as a user reaches them, by tapping the page switch
// where it is drawn, and every page that holds buttons comes up that way.
TEST_F(ScreenPicturesTest, EveryToolButtonOfEveryWindowIsOnTheScreenAndTakesThePen) {
  UiScreen* s = UiGetScreen();
  const UiRect screen = UiRect::Of(0, 0, s->Width() - 1, s->Height() - 1);
  std::vector<std::string> faults;
  for (int number : UserWindows()) {
    AppWindow* w = Open(number);
    if (!w) {
      faults.push_back(std::to_string(number) + ": did not open");
      continue;
    }
    ToolBar* bar = w->GetToolBar();
    if (!bar) continue;
    const size_t missed = WalkPages(w, bar, [&](int index, UiObject* page) {
      for (UiObject* b = page->firstChild; b; b = b->next) {
        if (!(b->status & kUiVisible)) continue;
        const UiRect r = b->realRect;
        std::ostringstream at;
        at << number << " page " << index << ": id " << b->id << " at (" << r.left << "," << r.top << ")-("
           << r.right << "," << r.bottom << ")";
        if (!screen.ContainsRect(r)) {
          faults.push_back(at.str() + " runs off the screen");
          continue;
        }
        // A disabled button takes no pen until its command applies again.
        if (!(b->status & kUiPenInput)) continue;
        UiObject* hit = ObjectManager::HitTest(UiGetObjectManager(), UiPoint{static_cast<int16_t>((r.left + r.right) / 2),
                                                                             static_cast<int16_t>((r.top + r.bottom) / 2)});
        UiObject* on = hit;
        while (hit && hit != b) hit = hit->parent;
        if (!hit)
          faults.push_back(at.str() + " is covered by id " + std::to_string(on ? on->id : -1) + " of type " +
                           std::to_string(on ? on->type : -1));
      }
    });
    if (missed)
      faults.push_back(std::to_string(number) + ": " + std::to_string(missed) +
                       " page(s) of buttons never come up under the switch");
  }
  std::string all;
  for (const std::string& f : faults) all += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << "tool buttons a pen cannot reach:" << all;
}

// Main, Verify, probability and the financial window take their tool buttons' pictures
// from the one table too: every button shows its command's picture, and every entry of
// Verify's two selectors is its command's picture, the chosen one shown on the face.
// Main's number-base letters and window button are looked at elsewhere.
TEST_F(ScreenPicturesTest, DocumentWindowsToolButtonsDrawTheirCommandsPictureFromTheTable) {
  const struct {
    int number;
    std::vector<int> commands;  // the buttons' commands, in the bar's order
  } kWindows[] = {{203, {2413, 2415, 2404}},
                  {230, {1038, 1039, 500, 503}},
                  {231, {1038, 1039, 3116, 1029}},
                  {236, {1998, 1997, 1026, 1027, 1028}}};
  for (const auto& [number, commands] : kWindows) {
    AppWindow* w = Open(number);
    ASSERT_NE(w, nullptr) << number;
    ToolBar* bar = w->GetToolBar();
    ASSERT_NE(bar, nullptr) << number;
    std::vector<std::pair<int, int>> seen;  // (left, command) of each button shown
    WalkPages(w, bar, [&](int index, UiObject* page) {
      bar->Draw();
      for (UiObject* b = page ? page->firstChild : nullptr; b; b = b->next) {
        if (!(b->status & kUiVisible) || b->id == 0) continue;
        if (auto* drop = dynamic_cast<IconDropButton*>(b)) {
          if (number == 203) continue;
          const IconChoice* choices = drop->Choices();
          ASSERT_NE(choices, nullptr) << number;
          for (const IconChoice* c = choices; c->bitmap; ++c) {
            EXPECT_NE(UiToolIcon(c->id), nullptr) << number << ": no picture for selector entry " << c->id;
            EXPECT_EQ(c->bitmap, UiToolIcon(c->id)) << number << ": selector entry " << c->id;
          }
          const IconChoice& chosen = choices[drop->Selected()];
          EXPECT_TRUE(ShowsPicture(chosen.bitmap, b->realRect)) << number << ": selector of " << chosen.id;
          seen.emplace_back(b->realRect.left, choices[0].id);
          continue;
        }
        const UiBitmap* picture = UiToolIcon(b->id);
        seen.emplace_back(b->realRect.left, b->id);
        if (!picture) {
          ADD_FAILURE() << number << " page " << index << ": the table has no picture for command " << b->id;
          continue;
        }
        EXPECT_TRUE(ShowsPicture(picture, b->realRect)) << number << " page " << index << ": button " << b->id;
      }
    });
    std::sort(seen.begin(), seen.end());
    std::vector<int> order;
    for (const auto& [left, command] : seen) order.push_back(command);
    EXPECT_EQ(order, commands) << number;
  }
}

// Main's window button: every application it opens has its own picture in the palette.
TEST_F(ScreenPicturesTest, WindowButtonShowsEachApplicationsPicture) {
  ASSERT_NE(Open(203), nullptr);
  auto* main = dynamic_cast<HistoryWindow*>(driver.Frame()->FindWindowByNumber(203));
  ASSERT_NE(main, nullptr);
  ASSERT_NE(main->WindowButton(), nullptr);
  int count = 0;
  const uint8_t* numbers = AppManager::FullIconList(&count);
  const IconChoice* choices = main->WindowButton()->Choices();
  ASSERT_NE(choices, nullptr);
  std::set<const UiBitmap*> distinct;
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE("window " + std::to_string(numbers[i]));
    ASSERT_NE(choices[i].bitmap, nullptr);
    EXPECT_EQ(choices[i].id, numbers[i]);
    EXPECT_EQ(choices[i].bitmap, UiWindowIcon(numbers[i]));
    distinct.insert(choices[i].bitmap);
  }
  EXPECT_EQ(distinct.size(), static_cast<size_t>(count));
  const uint8_t* reduced = AppManager::ReducedIconList(&count);
  for (int i = 0; i < count; ++i) EXPECT_NE(UiWindowIcon(reduced[i]), nullptr) << "window " << int(reduced[i]);
}

// The first screen of each window, for a person to look at (not compared).
// The README's viewer section lists the pictures with the commands and windows they stand
// for, made from the table itself: on a difference the failure gives the lines to put there.
std::string PictureListing() {
  std::string out = "| tool button | commands |\n|---|---|\n";
  size_t count = 0;
  const UiPictureInfo* tools = UiToolIconList(&count);
  std::vector<std::pair<std::string, std::string>> rows;
  for (size_t i = 0; i < count; ++i) {
    auto same = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == tools[i].what; });
    if (same != rows.end())
      same->second += ", " + std::to_string(tools[i].key);
    else
      rows.emplace_back(tools[i].what, std::to_string(tools[i].key));
  }
  for (const auto& [what, keys] : rows) out += "| " + what + " | " + keys + " |\n";
  out += "\n| window button picture | window |\n|---|---|\n";
  const UiPictureInfo* windows = UiWindowIconList(&count);
  for (size_t i = 0; i < count; ++i) out += "| " + std::string(windows[i].what) + " | " + std::to_string(windows[i].key) + " |\n";
  out += "\n| figure tool picture | command |\n|---|---|\n";
  const UiPictureInfo* figures = UiFigureToolIconList(&count);
  for (size_t i = 0; i < count; ++i) out += "| " + std::string(figures[i].what) + " | " + std::to_string(figures[i].key) + " |\n";
  out += "\n| chooser picture | chooser | value |\n|---|---|---|\n";
  const UiChoicePictureInfo* choices = UiChoiceIconList(&count);
  for (size_t i = 0; i < count; ++i)
    out += "| " + std::string(choices[i].what) + " | " + choices[i].chooserName + " | " + std::to_string(choices[i].value) +
           " |\n";
  out += "\n| spreadsheet chart choice picture | command |\n|---|---|\n";
  const UiPictureInfo* charts = UiChartIconList(&count);
  for (size_t i = 0; i < count; ++i) out += "| " + std::string(charts[i].what) + " | " + std::to_string(charts[i].key) + " |\n";
  out += "\n| spreadsheet tool-line picture | command |\n|---|---|\n";
  const UiPictureInfo* line = UiSheetToolIconList(&count);
  for (size_t i = 0; i < count; ++i) out += "| " + std::string(line[i].what) + " | " + std::to_string(line[i].key) + " |\n";
  out += "\n| measurement view picture | view |\n|---|---|\n";
  const UiPictureInfo* views = UiMeasureIconList(&count);
  for (size_t i = 0; i < count; ++i) out += "| " + std::string(views[i].what) + " | " + std::to_string(views[i].key) + " |\n";
  return out;
}

TEST(PictureListTest, TheReadmeListsEveryPictureWithItsCommand) {
  std::ifstream in(std::string(TLX_APP_SCRIPTS) + "/../../../README.md");
  ASSERT_TRUE(in) << "README.md not found";
  std::stringstream text;
  text << in.rdbuf();
  const std::string readme = text.str();
  const std::string listing = PictureListing();
  const size_t start = readme.find("| tool button | commands |");
  ASSERT_NE(start, std::string::npos) << "the README lacks the list; put there:\n" << listing;
  EXPECT_EQ(readme.substr(start, listing.size()), listing) << "the README's list differs from the table; put there:\n"
                                                           << listing;
}

TEST_F(ScreenPicturesTest, FirstScreenOfEachWindowIsWrittenAsPng) {
  const std::string folder = "screens";
  mkdir(folder.c_str(), 0755);
  for (int number : UserWindows()) {
    AppWindow* w = Open(number);
    if (!w) continue;
    std::string name = AppWindowName(number);
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    const std::string path = folder + "/" + std::to_string(number) + (name.empty() ? "" : "-" + name) + ".png";
    WritePng(*UiGetScreen(), path);
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    driver.Frame()->CloseWindow(w);
    AppDriver::DrainQueue();
  }
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// An application opened from Main's window button leaves the screen as a whole redraw of the
// frame draws it: bars, status line and panes all painted (the spreadsheet's status line kept
// Main's texts when its tool bar repainted a button within the frame's drawing). The driver's
// screen rules compare the screen with a whole redraw after every step.
TEST_F(ScreenPicturesTest, AWindowOpenedFromMainsWindowButtonIsDrawnWhole) {
  size_t count = 0;
  const UiPictureInfo* palette = UiWindowIconList(&count);
  for (size_t i = 0; i < count; ++i) {
    const int number = palette[i].key;
    SCOPED_TRACE("window " + std::to_string(number));
    if (driver.Frame())
      if (AppWindow* old = driver.Frame()->FindWindowByNumber(number)) {
        driver.Frame()->CloseWindow(old);
        AppDriver::DrainQueue();
      }
    // The probability window asks for its set-up first: its defaults.
    const std::string setUp = number == 231 ? "press\t0\t1002\n" : "";
    Script("open\t203\nwinbutton\t" + std::to_string(number) + "\n" + setUp);
  }
}

}}  // namespace
