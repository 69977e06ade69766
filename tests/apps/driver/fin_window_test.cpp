// The financial window through the applications' test driver: opened from Main's window
// button, its history read from and written to "finance", the page commands, the automatic
// copy of common fields, and the Cash entry's list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/driver/driver_test.h"
#include "apps/finance/fin_format.h"
#include "apps/finance/fin_history.h"
#include "apps/finance/fin_window.h"
#include "apps/main/history_window.h"
#include "numtext/decimal_round.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/field_panel.h"
#include "ui/list_box.h"
#include "ui/ui_controls.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"
#include "ui/object_manager.h"
#include "ui/ui_text_view.h"
#include "ui/var_stream.h"

namespace { inline namespace TLX_UNITY_ID {

constexpr uint16_t Cmd(uint16_t c) { return static_cast<uint16_t>(c * 16 + 136); }

class FinWindowTest : public AppDriverTest {
 protected:
  FinWindow* Window() const {
    return driver.Frame() ? dynamic_cast<FinWindow*>(driver.Frame()->FindWindowByNumber(FinWindow::kNumber)) : nullptr;
  }
  // Main's window button asking for the financial window.
  FinWindow* OpenFromMain() {
    Script("open\t203\n");
    auto* main = dynamic_cast<HistoryWindow*>(driver.Frame()->FindWindowByNumber(203));
    EXPECT_NE(main, nullptr);
    if (main) Send(main, Cmd(2301), 236);
    return Window();
  }
  static void Send(UiObject* w, uint16_t type, uint16_t data = 0) { AppDriver::SendAndDrain(w, type, data); }
  void Close(FinWindow* w) { driver.Frame()->CloseWindow(w); }
  static bool Exists(const char* folder, const char* name) {
    return McsFindVariable(folder, name, nullptr, nullptr, nullptr, nullptr) == 0;
  }
  // The kinds of the stored "finance" and its current position.
  static std::vector<int32_t> StoredKinds(int32_t* position) {
    FinHistory history(nullptr);
    McsVarReader in("finance", "system", 78);
    history.Load(in);
    *position = history.CurrentPosition();
    std::vector<int32_t> kinds;
    for (const FinHistoryNode* p = history.First(); p; p = p->next) kinds.push_back(p->kind);
    return kinds;
  }
  static std::string FieldText(FinWindow* w, int32_t id) {
    NumberField* f = w->Shown() ? w->Shown()->Control(id) : nullptr;
    return f ? f->TextString() : "<none>";
  }
  static void StoreList(const char* folder, const char* name, const std::vector<int>& values) {
    McsDeleteVariable(folder, name);
    ASSERT_EQ(McsCreateList(folder, name, 12, static_cast<uint32_t>(values.size()), 1), 0);
    for (size_t i = 0; i < values.size(); ++i) {
      DecimalNumber x{};
      BcdFromInt(values[i], &x);
      ASSERT_EQ(McsSetListElement(folder, name, 12, static_cast<uint32_t>(i), 1, &x), 0);
    }
  }
};

// The screen as rows of '.' and 'X'.
std::vector<std::string> ScreenRows() {
  UiScreen* s = UiGetScreen();
  std::vector<std::string> rows;
  for (int y = 0; y < s->Height(); ++y) {
    std::string row;
    for (int x = 0; x < s->Width(); ++x) row += s->GetPixel(x, y) ? 'X' : '.';
    rows.push_back(row);
  }
  return rows;
}

// A field tapped low on a page scrolls the page: its labels move with their fields on the
// screen, as a drawing of the whole screen anew shows them, instead of staying a row below.
TEST_F(FinWindowTest, LabelsScrollWithTheirFields) {
  Script("open\t203\nwinbutton\t236\nmenu\tCalculations>Compound Interest\n"
         "press\t236\t3105\ntype\t10\nkey\tEXE\npress\t236\t3101\ntype\t5\nkey\tEXE\n"
         "press\t236\t3102\ntype\t-100\nkey\tEXE\npress\t236\t3106\ntype\t0\nkey\tEXE\n");
  AppWindow* w = driver.Frame()->FindWindowByNumber(236);
  ASSERT_NE(w, nullptr);
  const UiRect pane = w->realRect;
  const std::vector<std::string> shown = ScreenRows();
  UiScreen* s = UiGetScreen();
  ObjectManager* manager = UiGetObjectManager();
  s->Invalidate(UiRect::Of(0, 0, s->Width() - 1, s->Height() - 1));
  s->BeginDraw(manager);
  manager->Draw();
  s->EndDraw();
  const std::vector<std::string> fresh = ScreenRows();
  ASSERT_EQ(shown.size(), fresh.size());
  int differing = 0;
  for (size_t y = static_cast<size_t>(pane.top); y <= static_cast<size_t>(pane.bottom) && y < shown.size(); ++y) {
    if (shown[y] == fresh[y]) continue;
    if (++differing <= 6) ADD_FAILURE() << "row " << y << " shown  " << shown[y] << "\n       drawn anew " << fresh[y];
  }
  EXPECT_EQ(differing, 0) << "rows of the window that a fresh drawing changes";
}

// The Format tab scrolled a step at a time by its bar's arrow: a title or choice its edge cuts
// through is not drawn until it scrolls in whole (the screen rules check every glyph).
TEST_F(FinWindowTest, TheFormatTabShowsOnlyWholeRows) {
  Script("open\t236\nmenu\tCalculations>Bond Calculation\npen\t48,181\n"
         "pen\t152,220\npen\t152,220\npen\t152,220\npen\t152,220\npen\t152,220\n"
         "pen\t152,160\npen\t152,160\npen\t152,160\n");
}

// The title each calculation page opens with is drawn whole in the large font: its control
// is as wide as the text (it was sized for the small font and cut on both sides).
const UiTextButton* FindText(const UiObject* root, const std::string& text, int depth = 0) {
  if (!root || depth > 32) return nullptr;
  for (const UiObject* c = root->firstChild; c; c = c->next) {
    const auto* button = dynamic_cast<const UiTextButton*>(c);
    if (button && (c->status & kUiVisible) && button->Text() && text == button->Text()) return button;
    if (const UiTextButton* found = FindText(c, text, depth + 1)) return found;
  }
  return nullptr;
}

TEST_F(FinWindowTest, EveryPageShowsItsTitleWhole) {
  Script("open\t203\nwinbutton\t236\n");
  std::vector<AppDriver::MenuEntry> pages;
  std::string failure;
  ASSERT_TRUE(driver.MenuEntries("Calculations", &pages, &failure)) << failure;
  ASSERT_FALSE(pages.empty());
  UiScreen* s = UiGetScreen();
  for (const AppDriver::MenuEntry& page : pages) {
    if (!page.enabled || page.submenu) continue;
    if (!Script("menu\tCalculations>" + page.text + "\n")) continue;
    const UiTextButton* title = FindText(driver.Frame()->FindWindowByNumber(236), page.text);
    if (!title) {
      ADD_FAILURE() << page.text << ": no title";
      continue;
    }
    EXPECT_LE(s->TextWidth(title->Text(), title->GetFont(), -1), title->realRect.Width())
        << page.text << ": the title is cut";
  }
}

TEST_F(FinWindowTest, OpensOnTheStartPageAndKeepsItsHistoryInFinance) {
  ASSERT_FALSE(Exists("system", "finance"));
  FinWindow* w = OpenFromMain();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->Shown(), nullptr);
  EXPECT_EQ(w->Shown()->Kind(), kFinStartPage);
  ASSERT_NE(w->BackButton(), nullptr);
  EXPECT_FALSE(w->BackButton()->IsEnabled());
  Send(w, Cmd(kFinBackButton));
  EXPECT_EQ(w->Shown()->Kind(), kFinStartPage) << "back on the first page does nothing";

  Send(w, Cmd(2900));  // Simple Interest replaces the start page
  EXPECT_EQ(w->Shown()->Kind(), 0);
  EXPECT_FALSE(w->BackButton()->IsEnabled());
  Close(w);
  int32_t position = -1;
  EXPECT_EQ(StoredKinds(&position), std::vector<int32_t>{0});
  EXPECT_EQ(position, 0);

  // The second opening reads it back and deletes it while the window is open.
  w = OpenFromMain();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Shown()->Kind(), 0);
  EXPECT_FALSE(Exists("system", "finance"));
  Send(w, Cmd(2901));
  EXPECT_TRUE(w->BackButton()->IsEnabled());
  Send(w, Cmd(kFinBackButton));
  EXPECT_EQ(w->Shown()->Kind(), 0);
  EXPECT_TRUE(w->ForwardButton()->IsEnabled());
  Close(w);
  EXPECT_EQ(StoredKinds(&position), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(position, 0);
}

TEST_F(FinWindowTest, CloseWritesOnceAndReportsTheResult) {
  FinWindow* w = OpenFromMain();
  ASSERT_NE(w, nullptr);
  Send(w, Cmd(2902));
  SysSetSaveResult(99);
  Send(w, kUiMsgQuitRequest);
  EXPECT_EQ(SysGetSaveResult(), 0);
  EXPECT_TRUE(w->Saved());
  ASSERT_TRUE(Exists("system", "finance"));
  // A later change is not written at destruction: the saved flag holds.
  ASSERT_EQ(McsDeleteVariable("system", "finance"), 0);
  Close(w);
  EXPECT_FALSE(Exists("system", "finance"));
}

TEST_F(FinWindowTest, CommonFieldsFollowToTheNextCalculation) {
  FinWindow* w = OpenFromMain();
  ASSERT_NE(w, nullptr);
  Send(w, Cmd(2901));  // Compound Interest
  ASSERT_EQ(w->Shown()->Kind(), 1);
  Script("press\t236\t" + std::to_string(kFinControlBase + kFinRate) + "\ntype\t6\nkey\t13\n");
  Send(w, Cmd(2903));  // Amortization
  ASSERT_EQ(w->Shown()->Kind(), 3);
  EXPECT_EQ(FieldText(w, kFinRate), "6");

  // Clear All, confirmed: one start page, nothing shown on any page.
  Script("answer\t1002\n");
  Send(w, Cmd(1031));
  EXPECT_EQ(w->Shown()->Kind(), kFinStartPage);
  EXPECT_EQ(w->History()->NodeCount(), 1);
  EXPECT_EQ(w->Page(3)->Control(kFinRate)->TextString(), "");
}

// Down and Up in a page's field walk the page's fields in their order, as EXE does forward.
TEST_F(FinWindowTest, DownAndUpMoveTheFocusBetweenFields) {
  Script("open\t203\nwinbutton\t236\nmenu\tCalculations>Compound Interest\n");
  FinWindow* w = Window();
  ASSERT_NE(w, nullptr);
  FinCalcPage* page = w->Shown();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Kind(), 1);
  const FinFieldEntry* next = FinNextField(page->FieldTable(), kFinRate);
  const FinFieldEntry* previous = FinPreviousField(page->FieldTable(), kFinRate);
  ASSERT_TRUE(next && previous && page->Control(next->id) && page->Control(previous->id));
  const auto focused = [] { return UiGetObjectManager()->CurrentInputTarget(); };
  // The pen on the field where it is drawn.
  const UiRect r = page->Control(kFinRate)->realRect;
  Script("pen\t" + std::to_string((r.left + r.right) / 2) + "," + std::to_string((r.top + r.bottom) / 2) + "\n");
  ASSERT_EQ(focused(), page->Control(kFinRate));

  Script("type\t6\nkey\tDOWN\n");
  EXPECT_EQ(focused(), page->Control(next->id));
  EXPECT_EQ(FieldText(w, kFinRate), "6");
  Script("key\tUP\n");
  EXPECT_EQ(focused(), page->Control(kFinRate));
  Script("key\tUP\n");
  EXPECT_EQ(focused(), page->Control(previous->id));
}

TEST_F(FinWindowTest, AHistoryThatDoesNotReadIsKept) {
  const uint8_t junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(McsWriteVariable("system", "finance", 78, sizeof junk, junk), 0);
  FinWindow* w = OpenFromMain();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Shown()->Kind(), kFinStartPage);
  EXPECT_TRUE(w->LoadFailed());
  EXPECT_TRUE(Exists("system", "finance"));
  Close(w);
  uint8_t* data = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(McsFindVariable("system", "finance", nullptr, nullptr, &data, &size), 0);
  EXPECT_EQ(std::vector<uint8_t>(data, data + size), std::vector<uint8_t>(junk, junk + sizeof junk));

  // Once a calculation is started, closing writes the new history over it.
  w = OpenFromMain();
  Send(w, Cmd(2900));
  Close(w);
  int32_t position = -1;
  EXPECT_EQ(StoredKinds(&position), std::vector<int32_t>{0});
}

TEST_F(FinWindowTest, FinaFormIsWhatItWasWhenTheWindowOpened) {
  std::vector<int32_t> before;
  {
    FinFormat f;
    for (int32_t i = 0; i < kFinSettingCount; ++i) before.push_back(f.Get(i));
  }
  FinWindow* w = OpenFromMain();
  ASSERT_NE(w, nullptr);
  Send(w, Cmd(2904));
  Close(w);
  FinFormat after;
  for (int32_t i = 0; i < kFinSettingCount; ++i) EXPECT_EQ(after.Get(i), before[static_cast<size_t>(i)]) << i;
}

TEST_F(FinWindowTest, TheCashListTakesAtMostEightyRealNumbers) {
  std::vector<int> hundred;
  for (int i = 1; i <= 100; ++i) hundred.push_back(i);
  StoreList("main", "cash", hundred);
  std::vector<DecimalNumber> values;
  ASSERT_EQ(FinReadCashList("main", "cash", &values), 0);
  ASSERT_EQ(values.size(), 80u);
  int32_t last = 0;
  ASSERT_EQ(BcdToInt(&values.back(), &last), 0);
  EXPECT_EQ(last, 80);

  // A complex third element: refused, nothing handed back.
  StoreList("main", "bad", {1, 2, 3});
  ComplexDecimal z{};
  BcdFromInt(1, &z.re);
  BcdFromInt(2, &z.im);
  ASSERT_EQ(McsSetListElement("main", "bad", 24, 2, 2, &z), 0);
  std::vector<DecimalNumber> kept(1);
  EXPECT_EQ(FinReadCashList("main", "bad", &kept), 2156);
  EXPECT_EQ(kept.size(), 1u);
  EXPECT_EQ(FinReadCashList("main", "none", &kept), -1);
  ASSERT_EQ(McsCreateList("main", "empty", 12, 0, 1), 0);
  EXPECT_EQ(FinReadCashList("main", "empty", &kept), -1);

  // The dialog's choices: user folders as folder\name, system lists by their names.
  StoreList("system", "\xE4\x5D", {5});
  std::vector<std::string> texts;
  for (const FinListItem& item : FinListVariables()) texts.push_back(item.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "main\\cash"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "list1"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "system\\\xE4\x5D"), texts.end());
}

TEST_F(FinWindowTest, TheCashPageShowsTheListItReads) {
  // The dialog starts on its first entry, main's first list in name order.
  std::vector<int> hundred;
  for (int i = 1; i <= 100; ++i) hundred.push_back(i - 50);
  StoreList("main", "a", hundred);
  FinWindow* w = OpenFromMain();
  ASSERT_NE(w, nullptr);
  Send(w, Cmd(2902));  // Cash Flow
  auto* count = dynamic_cast<UiPrompt*>(w->Shown()->Find(kFinCashCountId, false));
  ASSERT_NE(count, nullptr);
  EXPECT_STREQ(count->Text(), "<empty>");
  const std::string tap = "press\t236\t" + std::to_string(kFinCashCountId) + "\npress\t0\t1002\n";
  Script(tap);
  EXPECT_STREQ(count->Text(), "80 entries");
  ASSERT_EQ(w->History()->Current()->data->GetCount(kFinCash), 80);

  // A list with a complex element: the old values stay, the Help tab says why.
  StoreList("main", "a", {1, 2, 3});
  ComplexDecimal z{};
  BcdFromInt(2, &z.im);
  ASSERT_EQ(McsSetListElement("main", "a", 24, 2, 2, &z), 0);
  Script(tap);
  EXPECT_STREQ(count->Text(), "80 entries");
  EXPECT_EQ(std::string(w->HelpBox()->Text()), "Cash may only contain real numbers");
  Send(w, Cmd(1995));  // Clear Page
  EXPECT_STREQ(count->Text(), "<empty>");
}

}}  // namespace
