// Menus: choosing, check and radio items, key navigation, building limits and
// submenu placement.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "screen_test_util.h"
#include "ui/object_manager.h"
#include "ui/ui_dialog_window.h"
#include "ui/ui_menu.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

constexpr uint16_t kOn = kUiMenuEnabled;

class MenuTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    target = new UiObject(UiRect::Of(0, 0, 159, 239), 77);
    target->type = 150;
    target->status |= kUiTopLevel;
    UiGetObjectManager()->Add(target, false);
  }

  // (id, signal) of the pending signals; the queue is emptied.
  static std::vector<std::pair<int, int>> Signals() {
    std::vector<std::pair<int, int>> out;
    UiMessage m;
    while (UiGetMessageQueue()->TryPop(&m)) {
      uint16_t id, signal;
      if (UiSignalSplit(m.type, &id, &signal)) out.emplace_back(id, signal);
    }
    return out;
  }

  static void Tap(UiObject* item) {
    UiMessage m;
    m.target = item;
    m.type = kUiMsgPenDown;
    item->Message(m);
    m.type = kUiMsgPenUp;
    item->Message(m);
  }

  UiObject* target = nullptr;
};

const UiMenuShortItem kItems[] = {
    {"Plain", 5, kOn, nullptr},
    {"Off", 6, 0, nullptr},
    {"Check", 7, kOn | kUiMenuCheck, nullptr},
    {nullptr, 0, 0, nullptr},
};

}}  // namespace

TEST_F(MenuTest, ChoosingPostsOrNotAndClosesTheMenu) {
  UiPopupMenu menu(kItems, true);
  menu.SetTarget(target);
  menu.Popup(10, 10);
  ASSERT_EQ(menu.parent, UiGetObjectManager());
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), &menu);
  Tap(menu.Find(6, false));  // disabled: nothing posted, the menu closes all the same
  EXPECT_TRUE(Signals().empty());
  EXPECT_EQ(menu.parent, nullptr);
  menu.Popup(10, 10);
  Tap(menu.Find(5, false));
  EXPECT_EQ(Signals(), (std::vector<std::pair<int, int>>{{5, 8}}));
  menu.Popup(10, 10);
  auto* check = static_cast<UiMenuItem*>(menu.Find(7, false));
  Tap(check);
  EXPECT_TRUE(check->IsChecked());
  EXPECT_EQ(Signals(), (std::vector<std::pair<int, int>>{{7, 9}}));
  check->signalMask = 0;  // the mask decides
  check->SetChecked(false);
  EXPECT_TRUE(Signals().empty());
  UiMenuSetCheckedQuietly(&menu, 7, true);
  EXPECT_TRUE(check->IsChecked());
  EXPECT_TRUE(Signals().empty());
}

TEST_F(MenuTest, RadioGroupsEndAtGroupBreaks) {
  const UiMenuShortItem items[] = {
      {"r1", 1, kOn | kUiMenuRadio, nullptr}, {"r2", 2, kOn | kUiMenuRadio, nullptr},
      {"", 3, kUiMenuGroupBreak | kUiMenuSeparator, nullptr},
      {"r4", 4, kOn | kUiMenuRadio, nullptr}, {nullptr, 0, 0, nullptr},
  };
  UiPopupMenu menu(items, true);
  menu.SetTarget(target);
  auto item = [&](uint16_t id) { return static_cast<UiMenuItem*>(menu.Find(id, false)); };
  item(1)->SetSelected(true);
  item(4)->SetSelected(true);
  Signals();
  item(2)->SetSelected(true);
  EXPECT_FALSE(item(1)->IsSelected());
  EXPECT_TRUE(item(4)->IsSelected());
  EXPECT_EQ(Signals(), (std::vector<std::pair<int, int>>{{2, 11}}));  // 12 is not in the default mask
  UiMenuSetSelectedQuietly(&menu, 1, true);
  EXPECT_TRUE(Signals().empty());
  EXPECT_FALSE(item(2)->IsSelected());
}

TEST_F(MenuTest, KeyNavigationSkipsAndWraps) {
  const UiMenuShortItem items[] = {
      {"pic", 55, kOn, nullptr}, {"off", 2, 0, nullptr}, {"c", 3, kOn, nullptr},
      {"brk", 4, kOn | kUiMenuGroupBreak, nullptr}, {"e", 5, kOn, nullptr}, {nullptr, 0, 0, nullptr},
  };
  UiPopupMenu menu(items, true);
  EXPECT_EQ(UiMenuNextEnabled(menu.Find(5, false))->id, 3);
  EXPECT_EQ(UiMenuPreviousEnabled(menu.Find(3, false))->id, 5);
  EXPECT_EQ(UiMenuNextEnabled(menu.Find(3, false))->id, 5);
  menu.Popup(0, 0);
  menu.HandleKey(607);
  EXPECT_TRUE(static_cast<UiMenuItem*>(menu.Find(3, false))->Highlighted());
  menu.HandleKey(607);
  EXPECT_TRUE(static_cast<UiMenuItem*>(menu.Find(5, false))->Highlighted());
  EXPECT_FALSE(static_cast<UiMenuItem*>(menu.Find(3, false))->Highlighted());
  EXPECT_EQ(UiMenuFindHighlighted(menu.firstChild)->id, 5);
}

TEST_F(MenuTest, BarsAndLongMenus) {
  const UiMenuLongItem bar[] = {{"File", -1, 10, kOn, nullptr}, {"Edit", -1, 11, kOn, nullptr}, {nullptr, 0, 0, 0, nullptr}};
  UiMenuBar nine(bar, 9), thirtyTwo(bar, 32);
  EXPECT_EQ(nine.realRect.Height(), 9 + 3 + 1);
  EXPECT_EQ(nine.realRect.right, 98);
  EXPECT_EQ(thirtyTwo.realRect.Height(), 9 + 3);
  EXPECT_EQ(thirtyTwo.realRect.right, 100);
  EXPECT_EQ(nine.type, 9);
  EXPECT_LT(nine.Find(10, true)->realRect.right, nine.Find(11, true)->realRect.left);
  // The picture item of id 55 stands at the right end of the bar, 9 pixels and its margins wide.
  const UiMenuLongItem withPicture[] = {{"File", -1, 10, kOn, nullptr}, {"", -1, 55, kOn, nullptr}, {nullptr, 0, 0, 0, nullptr}};
  UiMenuBar pictured(withPicture, 32);
  UiObject* picture = pictured.Find(55, false);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->type, 33);
  EXPECT_EQ(picture->realRect.right, pictured.realRect.right - 2);
  EXPECT_EQ(picture->realRect.Width(), 9 + 4 + 1);
  std::vector<UiMenuLongItem> many(30, UiMenuLongItem{"Item", -1, 1, kOn, nullptr});
  many.push_back(UiMenuLongItem{nullptr, 0, 0, 0, nullptr});
  UiPopupMenu tall(many.data(), false, false);
  int items = 0;
  for (UiObject* c = tall.firstChild; c; c = c->next) ++items;
  EXPECT_EQ(items, 23);  // 5 + 23 * 9 = 212; the 24th would reach 216
}

TEST_F(MenuTest, SubmenusStayAboveTheScreensBottom) {
  static const UiMenuShortItem sub[] = {{"a", 21, kOn, nullptr}, {"b", 22, kOn, nullptr}, {"c", 23, kOn, nullptr},
                                        {nullptr, 0, 0, nullptr}};
  const UiMenuShortItem items[] = {{"More", 20, kOn, sub}, {nullptr, 0, 0, nullptr}};
  UiPopupMenu menu(items, true);
  menu.SetTarget(target);
  menu.Popup(10, 220);
  auto* more = static_cast<UiMenuItem*>(menu.Find(20, false));
  UiMessage down;
  down.type = kUiMsgPenDown;
  down.target = more;
  more->Message(down);
  ASSERT_TRUE(more->SubmenuOpen());
  EXPECT_EQ(more->Submenu()->realRect.bottom, 239 - 11);
  EXPECT_EQ(more->Submenu()->realRect.left, more->realRect.right);
  EXPECT_EQ(menu.Find(22, true)->id, 22);  // found through the submenu
  UiMessage up = down;
  up.type = kUiMsgPenUp;
  more->Message(up);
  more->CloseSubmenu();
  EXPECT_FALSE(more->SubmenuOpen());
}

TEST_F(MenuTest, BarKeysWalkTheMenus) {
  static const UiMenuLongItem first[] = {{"a1", -1, 31, kOn, nullptr}, {"a2", -1, 32, kOn, nullptr}, {nullptr, 0, 0, 0, nullptr}};
  static const UiMenuLongItem second[] = {{"b1", -1, 41, kOn, nullptr}, {nullptr, 0, 0, 0, nullptr}};
  static const UiMenuLongItem items[] = {{"A", -1, 30, kOn, first}, {"B", -1, 40, kOn, second}, {nullptr, 0, 0, 0, nullptr}};
  auto* bar = new UiMenuBar(items, 32);
  bar->SetTarget(target);
  target->AddToEnd(bar, false);
  auto item = [&](uint16_t id) { return static_cast<UiMenuItem*>(bar->Find(id, true)); };
  bar->HandleKey(650);
  EXPECT_TRUE(item(30)->Highlighted());
  EXPECT_TRUE(item(30)->SubmenuOpen());
  bar->HandleKey(609);
  EXPECT_FALSE(item(30)->SubmenuOpen());
  EXPECT_TRUE(item(40)->Highlighted());
  bar->HandleKey(609);  // wraps to the first bar item
  EXPECT_TRUE(item(30)->Highlighted());
  bar->HandleKey(607);  // into the submenu
  EXPECT_TRUE(item(31)->Highlighted());
  bar->HandleKey(607);
  EXPECT_TRUE(item(32)->Highlighted());
  EXPECT_EQ(UiMenuFindHighlighted(bar->firstChild), item(32));
  bar->HandleKey(27);  // back to the bar item
  EXPECT_FALSE(item(32)->Highlighted());
  EXPECT_TRUE(item(30)->Highlighted());
  EXPECT_FALSE(item(30)->SubmenuOpen());
  bar->HandleKey(13);  // opens and moves in
  EXPECT_TRUE(item(31)->Highlighted());
  bar->HandleKey(13);  // chooses
  EXPECT_EQ(Signals(), (std::vector<std::pair<int, int>>{{31, 8}}));
}

namespace { inline namespace TLX_UNITY_ID {

// The window that items post to, keeping (id, signal) of what reached it.
class ChoiceWindow : public UiDecoratedWindow {
 public:
  using UiDecoratedWindow::UiDecoratedWindow;
  int16_t Message(UiMessage& m) override {
    uint16_t id, signal;
    // (The source is not looked at: a lazy item may be gone by now.)
    if (UiSignalSplit(m.type, &id, &signal) && signal >= 8 && signal <= 12) chosen.emplace_back(id, signal);
    return UiDecoratedWindow::Message(m);
  }
  // What came since the last call.
  std::vector<std::pair<int, int>> Take() { return std::exchange(chosen, {}); }
  std::vector<std::pair<int, int>> chosen;
};

// A window with a menu bar under the object manager, driven by pen and key
// messages on the queue as a host posts them (no targets).
class MenuBarPenTest : public MenuTest {
 public:
  void SetUp() override {
    MenuTest::SetUp();
    window = new ChoiceWindow(UiRect::Of(10, 100, 150, 200), kUiFrameThin);
    window->status |= kUiTopLevel;
    bar = new UiMenuBar(kBar, 32);
    bar->SetTarget(window);
    window->Add(bar, false);
    field = new UiObject(UiRect::Of(20, 150, 60, 160), 88);
    window->AddToEnd(field, false);
    UiGetObjectManager()->AddTopLevel(window, true);
    UiGetObjectManager()->SetFocus(field);
    Signals();
  }
  static void Push(uint16_t type, UiPoint p) {
    UiMessage m;
    m.type = type;
    m.SetPoint(p);
    UiGetMessageQueue()->Push(m);
  }
  // Press and release queued together, then handled.
  static void TapAt(const UiObject* o) {
    const UiPoint p = UiPoint::FromPacked(o->realRect.Center());
    Push(kUiMsgPenDown, p);
    Push(kUiMsgPenUp, p);
    UiGetMessageQueue()->ProcessPending();
  }
  static void Key(uint16_t code) {
    UiMessage m;
    m.type = kUiMsgCommand;
    m.SetCommand(code);
    UiGetMessageQueue()->Push(m);
  }
  UiMenuItem* Item(uint16_t id) { return static_cast<UiMenuItem*>(bar->Find(id, true)); }

  static constexpr UiMenuLongItem kFirst[] = {{"One", -1, 31, kOn, nullptr}, {"Two", -1, 32, kOn, nullptr},
                                              {nullptr, 0, 0, 0, nullptr}};
  static constexpr UiMenuLongItem kSecond[] = {{"Three", -1, 41, kOn, nullptr}, {nullptr, 0, 0, 0, nullptr}};
  static constexpr UiMenuLongItem kBar[] = {{"A", -1, 30, kOn, kFirst}, {"B", -1, 40, kOn, kSecond},
                                            {"C", -1, 1, kOn, kSecond}, {nullptr, 0, 0, 0, nullptr}};
  ChoiceWindow* window = nullptr;
  UiMenuBar* bar = nullptr;
  UiObject* field = nullptr;
};

}}  // namespace

TEST_F(MenuBarPenTest, TapsOpenABarMenuAndChooseFromIt) {
  UiScreen& s = *UiGetScreen();
  const std::string closed = Picture(s, s.ScreenRect());
  TapAt(Item(30));
  ASSERT_TRUE(Item(30)->SubmenuOpen());
  EXPECT_TRUE(Item(30)->Highlighted());
  EXPECT_EQ(Item(30)->Submenu()->parent, UiGetObjectManager());
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), bar);
  // Another title takes over.
  TapAt(Item(40));
  EXPECT_FALSE(Item(30)->SubmenuOpen());
  EXPECT_FALSE(Item(30)->Highlighted());
  ASSERT_TRUE(Item(40)->SubmenuOpen());
  TapAt(Item(41));
  EXPECT_EQ(window->Take(), (std::vector<std::pair<int, int>>{{41, 8}}));
  EXPECT_FALSE(Item(40)->SubmenuOpen());
  EXPECT_FALSE(Item(40)->Highlighted());
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), field);
  EXPECT_EQ(Picture(s, s.ScreenRect()), closed);
  // A lazy title builds its menu on the press; choosing deletes it again.
  TapAt(Item(1));
  ASSERT_TRUE(Item(1)->SubmenuOpen());
  TapAt(Item(1)->Submenu()->firstChild);
  EXPECT_EQ(window->Take(), (std::vector<std::pair<int, int>>{{41, 8}}));
  EXPECT_EQ(Item(1)->Submenu(), nullptr);
  EXPECT_EQ(Picture(s, s.ScreenRect()), closed);
}

TEST_F(MenuBarPenTest, APressElsewhereOrTheKeysCloseTheMenus) {
  UiScreen& s = *UiGetScreen();
  const std::string closed = Picture(s, s.ScreenRect());
  TapAt(Item(30));
  ASSERT_TRUE(Item(30)->SubmenuOpen());
  TapAt(field);
  EXPECT_FALSE(Item(30)->SubmenuOpen());
  EXPECT_FALSE(Item(30)->Highlighted());
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), field);
  EXPECT_EQ(Picture(s, s.ScreenRect()), closed);
  // The keys reach the bar while its menu is open.
  TapAt(Item(30));
  Key(607);
  Key(607);
  UiGetMessageQueue()->ProcessPending();
  EXPECT_TRUE(Item(32)->Highlighted());
  Key(13);
  UiGetMessageQueue()->ProcessPending();
  EXPECT_EQ(window->Take(), (std::vector<std::pair<int, int>>{{32, 8}}));
  EXPECT_FALSE(Item(30)->SubmenuOpen());
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), field);
  // The menu key opens the bar; Escape closes the menu, then leaves the bar.
  UiMessage menuKey;
  menuKey.type = 32;
  menuKey.data = 650;
  menuKey.target = window;
  UiGetMessageQueue()->Push(menuKey);
  UiGetMessageQueue()->ProcessPending();
  EXPECT_TRUE(Item(30)->Highlighted());
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), bar);
  Key(27);
  UiGetMessageQueue()->ProcessPending();
  EXPECT_FALSE(Item(30)->SubmenuOpen());
  EXPECT_TRUE(Item(30)->Highlighted());
  Key(27);
  UiGetMessageQueue()->ProcessPending();
  EXPECT_FALSE(Item(30)->Highlighted());
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), field);
  EXPECT_EQ(Picture(s, s.ScreenRect()), closed);
}

// A bar too narrow for its titles draws none of them cut: the titles that do not fit wait
// in the menu of the bar's last item, where they open and choose as on the bar, and come
// back to the bar in their order once it is wide enough.
TEST_F(MenuTest, TitlesPastTheBarsRightEndMoveIntoItsLastMenu) {
  static const UiMenuLongItem sub[] = {{"Go", -1, 61, kOn, nullptr}, {nullptr, 0, 0, 0, nullptr}};
  static const UiMenuLongItem items[] = {
      {"Alpha", -1, 50, kOn, sub},   {"Beta", -1, 51, kOn, sub},  {"Gamma", -1, 52, kOn, sub},
      {"Delta", -1, 53, kOn, sub},   {"", -1, 55, kOn, nullptr}, {"Epsilon", -1, 54, kOn, sub},
      {"Omega", -1, 56, kOn, nullptr}, {nullptr, 0, 0, 0, nullptr}};
  auto* window = new UiDecoratedWindow(UiRect::Of(0, 0, 119, 100), kUiFrameThin);
  window->status |= kUiTopLevel;
  auto* bar = new UiMenuBar(items, 32);
  bar->SetTarget(target);
  window->Add(bar, false);
  UiGetObjectManager()->AddTopLevel(window, true);
  Signals();

  const auto barTitles = [&] {
    std::vector<UiMenuItem*> out;
    for (UiObject* c = bar->firstChild; c; c = c->next)
      if ((c->type == 10 || c->type == 33) && c->id != 55) out.push_back(static_cast<UiMenuItem*>(c));
    return out;
  };
  // Every title on the bar is whole and left of the picture at the right end.
  const auto expectWhole = [&](const char* when) {
    const UiObject* picture = bar->Find(55, false);
    ASSERT_NE(picture, nullptr) << when;
    for (UiMenuItem* title : barTitles()) {
      UiRect e;
      title->GetExtent(&e, bar->type);
      EXPECT_EQ(title->realRect.Width(), e.Width()) << when << ": " << title->Text();
      EXPECT_LT(title->realRect.right, picture->realRect.left) << when << ": " << title->Text();
    }
  };
  expectWhole("narrow");
  std::vector<UiMenuItem*> titles = barTitles();
  ASSERT_GE(titles.size(), 2u);
  ASSERT_LT(titles.size(), 7u);
  UiMenuItem* more = titles.back();
  ASSERT_NE(more->Submenu(), nullptr);
  EXPECT_EQ(std::string(more->Text()), ">>");
  // The bar and its last menu hold every title once, in the first order.
  std::vector<std::string> all;
  for (size_t i = 0; i + 1 < titles.size(); ++i) all.emplace_back(titles[i]->Text());
  for (UiObject* c = more->Submenu()->firstChild; c; c = c->next) all.emplace_back(static_cast<UiMenuItem*>(c)->Text());
  EXPECT_EQ(all, (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Omega"}));

  // By pen: the last item's menu, a title's own menu beside it, its item chosen.
  Tap(more);
  ASSERT_TRUE(more->SubmenuOpen());
  auto* epsilon = static_cast<UiMenuItem*>(bar->Find(54, true));
  ASSERT_NE(epsilon, nullptr);
  EXPECT_EQ(epsilon->parent, more->Submenu());
  Tap(epsilon);
  ASSERT_TRUE(epsilon->SubmenuOpen());
  Tap(epsilon->Submenu()->firstChild);
  EXPECT_EQ(Signals(), (std::vector<std::pair<int, int>>{{61, 8}}));
  more->CloseSubmenu();
  Tap(bar->Find(56, true));  // a title without a menu chooses at once
  EXPECT_EQ(Signals(), (std::vector<std::pair<int, int>>{{56, 8}}));
  more->CloseSubmenu();
  // The menu key walks onto the last item.
  bar->HandleKey(650);
  bar->HandleKey(608);
  EXPECT_TRUE(more->Highlighted());
  bar->HandleKey(27);
  bar->HandleKey(27);

  // Wide enough: every title on the bar again, in order, and no overflow item.
  window->Resize(UiRect::Of(0, 0, 400, 100));
  UiMessage show;
  show.type = kUiMsgShow;
  show.target = bar;
  bar->Message(show);
  std::vector<std::string> wide;
  for (UiMenuItem* title : barTitles()) wide.emplace_back(title->Text());
  EXPECT_EQ(wide, (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Omega"}));
  expectWhole("wide");
  UiGetObjectManager()->Remove(window, false);
  delete window;
}

// A disabled item is struck through and still reads: the strike adds at most one pixel in
// four to its middle row beside what the enabled item draws there, and nothing elsewhere; a
// check item alike, from its text on (its box has a disabled picture of its own).
TEST_F(MenuTest, ADisabledItemIsStruckThroughAndStillReads) {
  const struct {
    const char* text;
    uint16_t style;
    int textLeft;  // columns left of it are not the strike's
  } cases[] = {{"Close", kOn, 0}, {"Show Outliers", kOn | kUiMenuCheck, 10}};
  for (const auto& c : cases) {
    const UiMenuShortItem items[] = {{c.text, 5, c.style, nullptr}, {nullptr, 0, 0, nullptr}};
    UiPopupMenu menu(items, true);
    menu.SetTarget(target);
    menu.Popup(10, 10);
    auto* item = dynamic_cast<UiMenuItem*>(menu.Find(5, false));
    ASSERT_NE(item, nullptr);
    UiScreen& s = *UiGetScreen();
    auto draw = [&] {
      s.Invalidate(item->realRect);
      item->Draw();
      return Picture(s, item->realRect);
    };
    const std::string enabled = draw();
    item->style &= static_cast<uint16_t>(~kUiMenuEnabled);
    const std::string disabled = draw();
    const UiRect& r = item->realRect;
    const int width = r.Width() + 1, middle = (r.top + r.bottom) / 2 - r.top;
    int added = 0;
    for (size_t i = 0; i < enabled.size(); ++i) {
      if (enabled[i] == disabled[i] || static_cast<int>(i) % width < c.textLeft) continue;
      EXPECT_EQ(static_cast<int>(i) / width, middle) << c.text << ": a change off the middle row:\n" << disabled;
      EXPECT_EQ(disabled[i], 'X') << c.text;
      ++added;
    }
    EXPECT_GT(added, 0) << c.text << " not struck through";
    EXPECT_LE(added, (r.Width() - 6) / 4 + 1) << c.text << ":\n" << disabled;
  }
}

// The arrow of an entry that opens a submenu keeps from the menu's widest text the gap that
// the widest text of a menu without submenus keeps from the menu's frame.
TEST_F(MenuTest, ASubmenusArrowKeepsTheGapTheTextsKeepFromTheFrame) {
  const UiMenuShortItem inner[] = {{"Inner", 9, kOn, nullptr}, {nullptr, 0, 0, nullptr}};
  const UiMenuShortItem plain[] = {{"Inequalities", 5, kOn, nullptr}, {"Off", 6, kOn, nullptr}, {nullptr, 0, 0, nullptr}};
  const UiMenuShortItem opening[] = {{"Inequalities", 5, kOn, inner}, {"Off", 6, kOn, nullptr}, {nullptr, 0, 0, nullptr}};
  UiScreen& s = *UiGetScreen();
  // The lengths of the runs of inked and blank columns of the item's row, from the menu's
  // right frame leftward: frame, blank, then the arrow and blank when there is one, then the text.
  const auto runs = [&](const UiMenuShortItem* items) {
    UiPopupMenu menu(items, true);
    menu.SetTarget(target);
    menu.Popup(10, 10);
    s.Invalidate(menu.realRect);
    menu.Draw();
    const UiRect r = menu.Find(5, false)->realRect;
    const auto inked = [&](int x) {
      for (int y = r.top; y <= r.bottom; ++y)
        if (s.GetPixel(x, y)) return true;
      return false;
    };
    std::vector<int> out;
    for (int x = menu.realRect.right; x >= r.left; --x) {
      const bool ink = inked(x);
      if (out.empty() || (out.size() % 2 == 1) != ink) out.push_back(0);
      ++out.back();
    }
    UiGetObjectManager()->Remove(&menu, false);
    return out;
  };
  const std::vector<int> framed = runs(plain), arrowed = runs(opening);
  ASSERT_GE(framed.size(), 3u);
  ASSERT_GE(arrowed.size(), 5u);
  EXPECT_GE(framed[1], 3) << "the text's gap from the frame";
  EXPECT_EQ(arrowed[3], framed[1]) << "the text's gap from the arrow";
}
