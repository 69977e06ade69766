// Tool bars: the width rule, the pages and their switch, the respreading after
// a resize, side-by-side pages, and the cycle and toggle buttons.
#include <gtest/gtest.h>

#include <vector>

#include "screen_test_util.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/ui_screen.h"

namespace { inline namespace TLX_UNITY_ID {

// Collects the signals its children post.
class SignalSink : public UiWindow {
 public:
  explicit SignalSink(const UiRect& r) : UiWindow(r, 0) {}
  int16_t Message(UiMessage& m) override {
    uint16_t id = 0, signal = 0;
    if (UiSignalSplit(m.type, &id, &signal)) signals.push_back({id, signal});
    return UiWindow::Message(m);
  }
  std::vector<std::pair<uint16_t, uint16_t>> signals;
};

constexpr uint8_t kDot[15 * 3] = {};
UiBitmap& Picture() {
  static UiBitmap b;
  static const bool init = (b.Borrow(kDot, 20, 15), true);
  (void)init;
  return b;
}

UiIcon* Button(uint16_t id) { return new UiIcon(UiRect::Of(0, 0, 30, 30), &Picture(), id, kUiCtlEnabled, 12, true); }

// A bar whose switch starts `room` pixels right of its first page's left edge.
UiRect BarWithRoom(int room) { return UiRect::Of(0, 15, room + 16, 30); }

class ToolBarTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    sink = new SignalSink(UiRect::Of(0, 0, 159, 239));
    UiGetObjectManager()->Add(sink, false);
  }
  void Tap(UiPoint p) {
    for (uint16_t type : {kUiMsgPenDown, kUiMsgPenUp}) {
      UiMessage m;
      m.type = type;
      m.SetPoint(p);
      UiGetObjectManager()->Dispatch(m);
    }
  }
  void TapCentre(const UiObject* o) { Tap(UiPoint::FromPacked(o->realRect.Center())); }
  static int Children(const UiObject* o) {
    int n = 0;
    for (const UiObject* c = o->firstChild; c; c = c->next) ++n;
    return n;
  }
  SignalSink* sink = nullptr;
};

TEST_F(ToolBarTest, BuildMakesSwitchPagesAndMask) {
  auto* bar = new ToolBar(UiRect::Of(60, 15, 163, 30));
  EXPECT_EQ(bar->type, ToolBar::kType);
  EXPECT_EQ(bar->clientRect.right, 147);
  EXPECT_EQ(bar->Switch()->realRect, UiRect::Of(147, 15, 158, 30));
  EXPECT_EQ(bar->Switch()->id, 101);
  EXPECT_EQ(bar->Switch()->type, 30);
  EXPECT_EQ(bar->FirstPage()->type, AppViewWindow::kType);
  EXPECT_EQ(bar->FirstPage()->parent, bar);
  EXPECT_EQ(bar->SecondPage()->parent, nullptr);
  EXPECT_EQ(bar->PageIndex(), 0);
  EXPECT_EQ(bar->signalMask, 0x0600);
  EXPECT_FALSE(bar->status & kUiCanFocus);
  delete bar;  // the page that is not shown goes too (LeakSanitizer)
}

TEST_F(ToolBarTest, SevenButtonsFillFourOnTheFirstPage) {
  auto* bar = new ToolBar(BarWithRoom(100));
  std::vector<UiIcon*> buttons;
  for (uint16_t i = 1; i <= 7; ++i) {
    buttons.push_back(Button(i));
    bar->AddToolButton(buttons.back(), false);
  }
  EXPECT_EQ(Children(bar->FirstPage()), 4);
  EXPECT_EQ(Children(bar->SecondPage()), 3);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(buttons[i]->parent, bar->FirstPage());
    EXPECT_EQ(buttons[i]->realRect.left, 21 * i) << i;
    EXPECT_EQ(buttons[i]->realRect.right, 21 * i + 21) << i;
    EXPECT_EQ(buttons[i]->type, 30);
    EXPECT_FALSE(buttons[i]->status & kUiCanFocus);
  }
  EXPECT_EQ(buttons[4]->parent, bar->SecondPage());
  delete bar;
}

TEST_F(ToolBarTest, EmptySecondPageDisablesTheSwitchAndIgnoresTaps) {
  auto* bar = new ToolBar(UiRect::Of(60, 15, 163, 30));
  bar->AddToolButton(Button(1), false);
  sink->Add(bar, false);
  EXPECT_EQ(bar->Switch()->style & kUiCtlEnabled, 0);
  TapCentre(bar->Switch());
  UiGetMessageQueue()->ProcessPending();
  EXPECT_EQ(bar->PageIndex(), 0);
  EXPECT_EQ(bar->FirstPage()->parent, bar);

  // The disabled picture: a dotted triangle.
  UiScreen& s = *UiGetScreen();
  DrawWhole(bar);
  const UiRect sw = bar->Switch()->realRect;
  const int x = sw.left + (sw.Width() - 7) / 2, y = sw.top + (sw.Height() - 11) / 2;
  EXPECT_EQ(Picture(s, UiRect::Of(x, y, x + 6, y + 10)),
            ".......\n.X.....\n..X....\n.X.X...\n..X.X..\n.X.X.X.\n..X.X..\n.X.X...\n..X....\n.X.....\n.......\n");
}

TEST_F(ToolBarTest, SwitchFlipsBetweenFilledPages) {
  auto* bar = new ToolBar(BarWithRoom(50));
  for (uint16_t i = 1; i <= 4; ++i) bar->AddToolButton(Button(i), false);
  sink->Add(bar, false);
  EXPECT_NE(bar->Switch()->style & kUiCtlEnabled, 0);
  TapCentre(bar->Switch());
  UiGetMessageQueue()->ProcessPending();
  EXPECT_EQ(bar->PageIndex(), 1);
  EXPECT_EQ(bar->SecondPage()->parent, bar);
  EXPECT_EQ(bar->FirstPage()->parent, nullptr);
  TapCentre(bar->Switch());
  UiGetMessageQueue()->ProcessPending();
  EXPECT_EQ(bar->PageIndex(), 0);
  bar->HidePages();
  EXPECT_EQ(bar->PageIndex(), -1);
  EXPECT_EQ(bar->Switch()->style & kUiCtlEnabled, 0);
}

TEST_F(ToolBarTest, AppToolBarWidthRuleDecidesAtTheSwitchEdge) {
  struct Case {
    int room;
    bool fourthOnFirst;
  };
  // After three buttons the extent ends at 63; a fourth needs 63 + 22 - 1 = 84.
  for (const Case c : {Case{84, true}, Case{83, false}}) {
    AppToolBar bar(BarWithRoom(c.room));
    UiIcon* last = nullptr;
    for (uint16_t i = 1; i <= 4; ++i) bar.AddToolButtonTo(last = Button(i), false, 1);
    EXPECT_EQ(last->parent == bar.FirstPage(), c.fourthOnFirst) << c.room;
    // The page argument had no effect: the first three are on the first page.
    EXPECT_GE(Children(bar.FirstPage()), 3);
  }
}

TEST_F(ToolBarTest, AppToolBarRespreadsAfterAResize) {
  auto* bar = new AppToolBar(BarWithRoom(50));
  for (uint16_t i = 1; i <= 3; ++i) bar->AddToolButton(Button(i), false);
  sink->Add(bar, false);
  bar->ShowSecondPage();
  ASSERT_EQ(bar->PageIndex(), 1);
  UiObject::SendResizeMessage(bar, UiRect::Of(0, 15, 116, 30));
  EXPECT_EQ(bar->PageIndex(), 0);
  EXPECT_EQ(bar->FirstPage()->parent, bar);
  EXPECT_EQ(Children(bar->FirstPage()), 3);
  EXPECT_EQ(bar->SecondPage()->firstChild, nullptr);
  EXPECT_EQ(bar->Switch()->style & kUiCtlEnabled, 0);
  EXPECT_EQ(bar->Switch()->realRect.left, 100);
  // Narrower again: the third goes back to the second page, the switch works.
  UiObject::SendResizeMessage(bar, BarWithRoom(50));
  EXPECT_EQ(Children(bar->FirstPage()), 2);
  EXPECT_NE(bar->Switch()->style & kUiCtlEnabled, 0);
}

TEST_F(ToolBarTest, SplitToolBarKeepsItsPagesAndShowsThemSideBySide) {
  auto* split = new SplitToolBar(UiRect::Of(0, 15, 116, 30));
  UiIcon* a = Button(1);
  split->AddToolButtonTo(a, false, 0);
  const UiRect first = split->FirstPage()->realRect, second = split->SecondPage()->realRect;
  split->Fit();  // second page empty: nothing changes
  EXPECT_EQ(split->FirstPage()->realRect, first);
  EXPECT_EQ(split->SecondPage()->realRect, second);

  UiIcon* b = Button(2);
  split->AddToolButtonTo(b, false, 7);  // any page but 0 is the second
  EXPECT_EQ(b->parent, split->SecondPage());
  EXPECT_EQ(a->realRect.Width(), 22);  // the split bar keeps the button's own size
  sink->Add(split, false);
  EXPECT_EQ(split->FirstPage()->parent, split);
  EXPECT_EQ(split->SecondPage()->parent, split);
  EXPECT_EQ(split->SecondPage()->realRect.left, split->FirstPage()->realRect.right);
  EXPECT_EQ(split->FirstPage()->realRect.right, a->realRect.right + 1);
  EXPECT_EQ(split->Switch()->style & kUiCtlEnabled, 0);
  EXPECT_EQ(split->PageIndex(), 0);
}

// More buttons than two pages hold: further pages open instead of the second page running
// past the switch (and the screen's edge), the switch steps through them all and back to the
// first, and a wider bar after a resize needs fewer pages again.
TEST_F(ToolBarTest, AppToolBarOpensMorePagesThanTwoWhenTheButtonsNeedThem) {
  // Room 84 holds four 22-pixel buttons a page (see the width rule above).
  auto* bar = new AppToolBar(BarWithRoom(84));
  std::vector<UiIcon*> buttons;
  for (uint16_t i = 1; i <= 11; ++i) {
    buttons.push_back(Button(i));
    bar->AddToolButton(buttons.back(), false);
  }
  bar->id = 7;  // an object without an id sends no signals
  sink->Add(bar, false);
  ASSERT_EQ(bar->PageCount(), 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Children(bar->Page(k)), k < 2 ? 4 : 3) << "page " << k;
  EXPECT_EQ(bar->Page(3), nullptr);
  for (size_t i = 0; i < buttons.size(); ++i) {
    EXPECT_EQ(buttons[i]->parent, bar->Page(static_cast<int>(i / 4))) << i;
    EXPECT_LE(buttons[i]->realRect.right, bar->Switch()->realRect.left) << i;
  }
  struct Step {
    int page;
    bool pointsOn;  // the switch's arrow points right while a later page has buttons, else back
    uint16_t signal;
  };
  const Step steps[] = {{1, true, 9}, {2, false, 9}, {0, true, 10}};
  for (const Step& step : steps) {
    sink->signals.clear();
    TapCentre(bar->Switch());
    UiGetMessageQueue()->ProcessPending();
    ASSERT_EQ(bar->PageIndex(), step.page);
    for (int k = 0; k < bar->PageCount(); ++k)
      EXPECT_EQ(bar->Page(k)->parent == bar, k == step.page) << "page " << k << " after a tap to " << step.page;
    DrawWhole(bar);
    // The arrow's tip in the second row: column 1 when it points right, column 5 back.
    const UiRect sw = bar->Switch()->realRect;
    const int x = sw.left + (sw.Width() - 7) / 2, y = sw.top + (sw.Height() - 11) / 2;
    EXPECT_EQ(UiGetScreen()->GetPixel(x + 1, y + 1) != 0, step.pointsOn) << step.page;
    EXPECT_EQ(UiGetScreen()->GetPixel(x + 5, y + 1) != 0, !step.pointsOn) << step.page;
    ASSERT_FALSE(sink->signals.empty());
    EXPECT_EQ(sink->signals.back(), (std::pair<uint16_t, uint16_t>{7, step.signal}));
  }
  // On the third page a resize to room for six a page keeps a later page shown.
  bar->TogglePage();
  bar->TogglePage();
  ASSERT_EQ(bar->PageIndex(), 2);
  UiObject::SendResizeMessage(bar, UiRect::Of(0, 15, 126 + 16, 30));
  EXPECT_EQ(bar->PageCount(), 2);
  EXPECT_EQ(Children(bar->FirstPage()), 6);
  EXPECT_EQ(Children(bar->SecondPage()), 5);
  EXPECT_EQ(bar->PageIndex(), 1);
  EXPECT_EQ(bar->SecondPage()->parent, bar);
  EXPECT_NE(bar->Switch()->style & kUiCtlEnabled, 0);
  // Narrow again: the third page comes back, every button left of the switch.
  UiObject::SendResizeMessage(bar, BarWithRoom(84));
  EXPECT_EQ(bar->PageCount(), 3);
  for (UiIcon* b : buttons) EXPECT_LE(b->realRect.right, bar->Switch()->realRect.left) << b->id;
}

TEST_F(ToolBarTest, ButtonWiderThanAPageGoesToTheSecondPage) {
  AppToolBar bar(BarWithRoom(20));
  auto* wide = new UiObject(UiRect::Of(0, 0, 60, 14), 5, 0);
  bar.AddToolButton(wide, false);
  EXPECT_EQ(wide->parent, bar.SecondPage());
  bar.AddToolButton(nullptr, false);
}

const CycleState* ThreeStates() {
  static UiBitmap pics[3];
  static const uint8_t rows[3][2] = {{0x80, 0x00}, {0x40, 0x00}, {0x20, 0x00}};
  static const bool init = [] {
    for (int i = 0; i < 3; ++i) pics[i].Borrow(rows[i], 3, 2);
    return true;
  }();
  (void)init;
  static const CycleState states[] = {{&pics[0], 11}, {&pics[1], 12}, {&pics[2], 13}, {nullptr, 0}};
  return states;
}

TEST_F(ToolBarTest, CycleButtonStepsAndSignalsTheIdShown) {
  auto* cycle = new CycleButton(UiRect::Of(10, 50, 31, 64), ThreeStates(), kUiCtlEnabled);
  sink->Add(cycle, false);
  EXPECT_EQ(cycle->id, 11);
  for (int tap = 0; tap < 3; ++tap) {
    TapCentre(cycle);
    UiGetMessageQueue()->ProcessPending();
  }
  ASSERT_EQ(sink->signals.size(), 3u);
  EXPECT_EQ(sink->signals[0], (std::pair<uint16_t, uint16_t>{12, 8}));
  EXPECT_EQ(sink->signals[1], (std::pair<uint16_t, uint16_t>{13, 8}));
  EXPECT_EQ(sink->signals[2], (std::pair<uint16_t, uint16_t>{11, 8}));
  EXPECT_EQ(cycle->StateIndex(), 0);
  EXPECT_EQ(cycle->id, 11);

  cycle->SelectById(13);
  EXPECT_EQ(cycle->StateIndex(), 2);
  cycle->SelectById(99);  // absent: nothing changes
  EXPECT_EQ(cycle->StateIndex(), 2);
  // A table with the current id keeps it; one without shows its first entry.
  static const CycleState keeps[] = {{ThreeStates()[0].bitmap, 40}, {ThreeStates()[1].bitmap, 13}, {nullptr, 0}};
  EXPECT_EQ(cycle->SetStates(keeps) & 1, 0);
  EXPECT_EQ(cycle->StateIndex(), 1);
  static const CycleState lacks[] = {{ThreeStates()[2].bitmap, 50}, {ThreeStates()[1].bitmap, 51}, {nullptr, 0}};
  EXPECT_EQ(cycle->SetStates(lacks) & 1, 1);
  EXPECT_EQ(cycle->StateIndex(), 0);
  EXPECT_EQ(cycle->id, 50);
}

TEST_F(ToolBarTest, ToggleButtonLatchesAndReleases) {
  auto* toggle = new ToggleButton(UiRect::Of(10, 50, 31, 64), &Picture(), 77, kUiCtlEnabled);
  sink->Add(toggle, false);
  TapCentre(toggle);
  UiGetMessageQueue()->ProcessPending();
  EXPECT_TRUE(toggle->Latched());
  TapCentre(toggle);
  UiGetMessageQueue()->ProcessPending();
  EXPECT_FALSE(toggle->Latched());
  std::vector<uint16_t> latchSignals;
  for (auto [id, signal] : sink->signals)
    if (id == 77 && signal != 8) latchSignals.push_back(signal);
  EXPECT_EQ(latchSignals, (std::vector<uint16_t>{9, 10}));
}

}}  // namespace
