// Item lists and the drop-down list: the current item, movement, paging,
// the selection signal, folding and unfolding with the pen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen_test_util.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_item_list.h"
#include "ui/ui_system.h"
#include "ui/ui_window.h"

namespace { inline namespace TLX_UNITY_ID {

constexpr uint16_t kListId = 9;
constexpr uint16_t kSelected = kUiMsgSignalBase + kListId * 16 + 13;

// A window that keeps the signals and pen downs that reach it.
class Recorder : public UiWindow {
 public:
  using UiWindow::UiWindow;
  int16_t Message(UiMessage& m) override {
    if (m.type >= kUiMsgSignalBase) signals.push_back(m);
    if (m.type == kUiMsgPenDown) ++pressed;
    return UiWindow::Message(m);
  }
  int Count(uint16_t type) const {
    int n = 0;
    for (const UiMessage& m : signals) n += m.type == type;
    return n;
  }
  std::vector<UiMessage> signals;
  int pressed = 0;
};

const char* const kFruit[] = {"apple", "pear", "plum", "fig", "kiwi", nullptr};

class ItemListTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    window = new Recorder(UiRect::Of(0, 0, 159, 200), 0);
    UiGetObjectManager()->AddTopLevel(window, true);
  }
  static void Pump() { UiGetMessageQueue()->ProcessPending(); }
  static void Key(uint16_t code) {
    UiMessage m;
    m.type = kUiMsgCommand;
    m.SetCommand(code);
    UiGetObjectManager()->Dispatch(m);
    Pump();
  }
  static void Tap(UiPoint p) {
    UiMessage m;
    m.type = kUiMsgPenDown;
    m.SetPoint(p);
    UiGetMessageQueue()->Push(m);
    Pump();
    m.type = kUiMsgPenUp;
    UiGetMessageQueue()->Push(m);
    Pump();
  }
  UiItemList* List(uint16_t style, const UiRect& rect = UiRect::Of(10, 10, 80, 60)) {
    auto* list = new UiItemList(rect, kListId, style);
    list->FillFromTexts(kFruit);
    window->Add(list, true);
    Pump();
    return list;
  }
  Recorder* window = nullptr;
};

}}  // namespace

TEST_F(ItemListTest, CurrentItemAndIndexes) {
  UiItemList* list = List(0);
  EXPECT_EQ(list->ItemCount(), 5);
  EXPECT_EQ(list->CurrentIndex(), 0);  // shown without a current item: the first
  list->SelectIndex(-1);
  EXPECT_EQ(list->CurrentItem(), nullptr);
  EXPECT_EQ(list->CurrentIndex(), UiItemListBase::kNone);
  EXPECT_EQ(list->CurrentId(), 0);
  EXPECT_EQ(list->Next(), nullptr);
  EXPECT_EQ(list->PageDown(), nullptr);
  list->SelectIndex(7);  // past the items: nothing
  EXPECT_EQ(list->CurrentItem(), nullptr);
  list->SelectIndex(2);
  Pump();
  EXPECT_EQ(list->CurrentIndex(), 2);
  EXPECT_EQ(list->CurrentId(), 3);
  EXPECT_EQ(list->IndexOf(nullptr), UiItemListBase::kNone);
  EXPECT_EQ(list->IndexOf(window), UiItemListBase::kNone);
  // An empty list.
  EXPECT_EQ(list->Clear(), 5);
  EXPECT_EQ(list->ItemCount(), 0);
  EXPECT_EQ(list->CurrentIndex(), UiItemListBase::kNone);
  list->SelectIndex(0);
  EXPECT_EQ(list->Previous(), nullptr);
}

TEST_F(ItemListTest, NextWrapsOnlyWithTheStyle) {
  for (const bool wrap : {false, true}) {
    UiItemList* list = List(wrap ? UiItemListBase::kWrap : 0);
    list->SelectIndex(4);
    Pump();
    window->signals.clear();
    EXPECT_EQ(list->Next() != nullptr, wrap);
    Pump();
    EXPECT_EQ(list->CurrentIndex(), wrap ? 0 : 4);
    EXPECT_EQ(window->Count(kSelected), wrap ? 1 : 0);
    if (wrap) {
      Key(606);  // up from the first wraps to the last
      EXPECT_EQ(list->CurrentIndex(), 4);
    }
    window->DestroyChild(list, false);
    Pump();
  }
}

TEST_F(ItemListTest, PagingCountsItemHeightsAndSpacing) {
  auto* list = new UiItemList(UiRect::Of(10, 10, 80, 44), kListId, 0);  // client 35 high
  for (uint16_t i = 1; i <= 6; ++i)
    list->AddToEnd(new UiTextButton(UiRect::Of(0, 0, 40, 9), "x", i, 0xA041), false);
  window->Add(list, true);
  Pump();
  ASSERT_EQ(list->clientRect.Height(), 35);
  ASSERT_EQ(list->CurrentIndex(), 0);
  EXPECT_EQ(list->ItemAt(1)->realRect.top, list->ItemAt(0)->realRect.bottom + 1);
  // 10 + 11 + 11 = 32 < 35; the next step reaches 43.
  list->PageDown();
  Pump();
  EXPECT_EQ(list->CurrentIndex(), 3);
  Key(604);
  EXPECT_EQ(list->CurrentIndex(), 0);
  Key(607);
  EXPECT_EQ(list->CurrentIndex(), 1);
}

TEST_F(ItemListTest, ATapMakesAnItemCurrentAndSignalsOnce) {
  UiItemList* list = List(0);
  window->signals.clear();
  Tap(UiPoint::FromPacked(list->ItemAt(1)->realRect.Center()));
  EXPECT_EQ(list->CurrentIndex(), 1);
  ASSERT_EQ(window->Count(kSelected), 1);
  EXPECT_EQ(window->signals.back().data, 2);  // the item's id
}

TEST_F(ItemListTest, DropDownFoldsUnfoldsAndChooses) {
  auto* drop = new UiDropDownList(UiRect::Of(20, 20, 100, 99), kListId, kUiFrameThin);
  drop->FillFromTexts(kFruit);
  window->Add(drop, true);
  Pump();
  // Folded: 11 rows, the current item's text beside the arrow.
  EXPECT_EQ(drop->realRect.Height(), 11);
  EXPECT_FALSE(drop->Unfolded());
  ASSERT_NE(drop->Display()->Text(), nullptr);
  EXPECT_STREQ(drop->Display()->Text(), "apple");
  EXPECT_EQ(drop->Arrow()->realRect, UiRect::Of(90, 20, 100, 30));
  UiScreen& s = *UiGetScreen();
  // The arrow's box and its picture.
  EXPECT_EQ(Picture(s, UiRect::Of(90, 20, 100, 30)),
            "XXXXXXXXXXX\n"
            "X.........X\n"
            "X.........X\n"
            "X.XXXXXXX.X\n"
            "X..XXXXX..X\n"
            "X...XXX...X\n"
            "X....X....X\n"
            "X.........X\n"
            "X.........X\n"
            "X.........X\n"
            "XXXXXXXXXXX\n");
  int ink = 0;
  const UiRect shown = drop->Display()->realRect;
  for (int y = shown.top; y <= shown.bottom; ++y)
    for (int x = shown.left; x <= shown.right; ++x) ink += s.GetPixel(x, y);
  EXPECT_GT(ink, 10);  // "apple" drawn
  // The arrow unfolds it to its stored height.
  window->signals.clear();
  Tap(UiPoint::FromPacked(drop->Arrow()->realRect.Center()));
  EXPECT_TRUE(drop->Unfolded());
  EXPECT_EQ(drop->realRect, UiRect::Of(20, 20, 100, 99));
  EXPECT_EQ(UiGetObjectManager()->TopInputOwner(), drop);
  // Choosing an item folds it and posts signal 13 once.
  UiObject* pear = drop->ItemAt(1);
  Tap(UiPoint::FromPacked(pear->clipRect.Center()));
  EXPECT_FALSE(drop->Unfolded());
  EXPECT_EQ(drop->realRect.Height(), 11);
  EXPECT_EQ(drop->CurrentIndex(), 1);
  EXPECT_STREQ(drop->Display()->Text(), "pear");
  EXPECT_EQ(window->Count(kSelected), 1);
  EXPECT_EQ(UiGetObjectManager()->TopInputOwner(), nullptr);
}

// A dialog folds its lists again whenever it selects an entry (folded or not): the list still
// opens to the height it was made with, and to the height it had when the user closed it.
// Folding a folded list took its row's height as the open height, and the list opened as a
// sliver of two or three rows.
TEST_F(ItemListTest, ADropDownFoldedAgainOpensToTheHeightItWasMadeWith) {
  auto* drop = new UiDropDownList(UiRect::Of(20, 20, 100, 99), kListId, kUiFrameThin);
  drop->FillFromTexts(kFruit);
  window->Add(drop, true);
  Pump();
  drop->SelectIndex(2);
  drop->Fold();
  drop->Fold();
  EXPECT_EQ(drop->realRect.Height(), 11);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Tap(UiPoint::FromPacked(drop->Arrow()->realRect.Center()));
    ASSERT_TRUE(drop->Unfolded());
    EXPECT_EQ(drop->realRect, UiRect::Of(20, 20, 100, 99));
    for (int i = 0; i < drop->ItemCount(); ++i)
      EXPECT_LE(drop->ItemAt(i)->realRect.bottom, drop->clientRect.bottom) << "item " << i << " hidden";
    Tap(UiPoint::FromPacked(drop->ItemAt(1)->clipRect.Center()));
    ASSERT_FALSE(drop->Unfolded());
    drop->Fold();
  }
}

// An open list stays inside its parent's client area and on the screen, its items whole:
// opened to its full height near the bottom of a dialog it ran past the dialog and was cut.
TEST_F(ItemListTest, AnOpenDropDownStaysInsideItsParent) {
  auto* drop = new UiDropDownList(UiRect::Of(20, 150, 100, 260), kListId, kUiFrameThin);
  drop->SetScrollMode(kUiScrollVerticalAuto);
  drop->FillFromTexts(kFruit);
  window->Add(drop, true);
  Pump();
  Tap(UiPoint::FromPacked(drop->Arrow()->realRect.Center()));
  ASSERT_TRUE(drop->Unfolded());
  EXPECT_LE(drop->realRect.bottom, window->clientRect.bottom);
  EXPECT_GE(drop->realRect.Height(), 12);
  for (int i = 0; i < drop->ItemCount(); ++i) {
    const UiRect r = drop->ItemAt(i)->realRect;
    if (r.bottom >= drop->clientRect.top && r.top <= drop->clientRect.bottom) {
      EXPECT_TRUE(r.top >= drop->clientRect.top && r.bottom <= drop->clientRect.bottom) << "item " << i << " cut";
    }
  }
}

// A dialog that fills a shown list again and selects an entry by index (a pick chosen in
// another dialog) finds it in the folded row: the row was emptied by the refill and stayed
// empty, since the entry made current by index sends no news of a change.
TEST_F(ItemListTest, ADropDownFilledAgainShowsTheEntrySelectedByIndex) {
  auto* drop = new UiDropDownList(UiRect::Of(20, 20, 100, 99), kListId, kUiFrameThin);
  drop->FillFromTexts(kFruit);
  window->Add(drop, true);
  Pump();
  ASSERT_STREQ(drop->Display()->Text(), "apple");
  static const char* const kOther[] = {"one", "two", "three", nullptr};
  drop->Clear();
  drop->FillFromTexts(kOther);
  drop->SelectIndex(2);
  drop->Fold();
  Pump();
  ASSERT_NE(drop->Display()->Text(), nullptr);
  EXPECT_STREQ(drop->Display()->Text(), "three");
  int ink = 0;
  for (int x = drop->Display()->clipRect.left; x <= drop->Display()->clipRect.right; ++x)
    for (int y = drop->Display()->clipRect.top; y <= drop->Display()->clipRect.bottom; ++y)
      ink += UiGetScreen()->GetPixel(x, y);
  EXPECT_GT(ink, 10) << "the row's text is not drawn";
}

// The folded row shows a current text too wide for it cut to whole glyphs and the overflow
// mark; the item keeps its whole text, and a wider list shows it whole again.
TEST_F(ItemListTest, AFoldedDropDownEndsATooWideTextInTheOverflowMark) {
  static const char* const kLong[] = {"-4.47213595", "7.744216E-6", nullptr};
  auto* drop = new UiDropDownList(UiRect::Of(20, 20, 60, 99), kListId, kUiFrameThin);
  drop->FillFromTexts(kLong);
  window->Add(drop, true);
  Pump();
  const std::string shown = drop->Display()->Text();
  const UiFont* font = drop->Display()->GetFont();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown.substr(shown.size() - 2), "\xEE\x8F");
  EXPECT_EQ(std::string(kLong[0]).rfind(shown.substr(0, shown.size() - 2), 0), 0u);
  EXPECT_LE(UiMeasureText(shown.c_str(), font, -1), drop->Display()->clientRect.Width() - 1);
  EXPECT_STREQ(static_cast<UiTextButton*>(drop->CurrentItem())->Text(), kLong[0]);
  drop->Resize(UiRect::Of(20, 20, 120, drop->realRect.bottom));
  EXPECT_STREQ(drop->Display()->Text(), kLong[0]);
}

TEST_F(ItemListTest, APressOutsideFoldsAndStillArrives) {
  auto* drop = new UiDropDownList(UiRect::Of(20, 20, 100, 99), kListId, kUiFrameThin);
  drop->FillFromTexts(kFruit);
  window->Add(drop, true);
  Pump();
  Tap(UiPoint::FromPacked(drop->Arrow()->realRect.Center()));
  ASSERT_TRUE(drop->Unfolded());
  window->pressed = 0;
  window->signals.clear();
  Tap(UiPoint{140, 150});
  EXPECT_FALSE(drop->Unfolded());
  EXPECT_EQ(window->pressed, 1);
  EXPECT_EQ(window->Count(kSelected), 0);
  EXPECT_EQ(UiGetObjectManager()->TopInputOwner(), nullptr);
}

// A press in the open list on no entry (below the last one), released off the list, chooses
// nothing and leaves the list open; it must still own the pen, or a tap elsewhere (another
// list opened above it) left it open over its neighbours.
TEST_F(ItemListTest, AnOpenDropDownReleasedWithNoChoiceFoldsOnTheNextTapOutside) {
  auto* drop = new UiDropDownList(UiRect::Of(20, 20, 100, 99), kListId, kUiFrameThin);
  drop->FillFromTexts(kFruit);
  window->Add(drop, true);
  Pump();
  Tap(UiPoint::FromPacked(drop->Arrow()->realRect.Center()));
  ASSERT_TRUE(drop->Unfolded());
  const UiObject* last = drop->ItemAt(static_cast<uint16_t>(drop->ItemCount() - 1));
  ASSERT_LT(last->realRect.bottom + 2, drop->clientRect.bottom);
  const uint16_t before = drop->CurrentIndex();
  auto push = [](uint16_t type, UiPoint p) {
    UiMessage m;
    m.type = type;
    m.SetPoint(p);
    UiGetMessageQueue()->Push(m);
  };
  push(kUiMsgPenDown, UiPoint{60, static_cast<int16_t>(drop->clientRect.bottom - 1)});
  Pump();
  push(kUiMsgPenUp, UiPoint{140, 150});
  Pump();
  ASSERT_TRUE(drop->Unfolded());
  EXPECT_EQ(drop->CurrentIndex(), before);
  EXPECT_EQ(UiGetObjectManager()->TopInputOwner(), drop);
  window->pressed = 0;
  Tap(UiPoint{140, 150});
  EXPECT_FALSE(drop->Unfolded());
  EXPECT_EQ(window->pressed, 1);
  EXPECT_EQ(UiGetObjectManager()->TopInputOwner(), nullptr);
}

TEST_F(ItemListTest, AnOpenDropDownClosesOnAQuickTapADraggedReleaseEnterAndEscape) {
  auto* drop = new UiDropDownList(UiRect::Of(20, 20, 100, 99), kListId, kUiFrameThin);
  drop->FillFromTexts(kFruit);
  window->Add(drop, true);
  Pump();
  auto centre = [](const UiObject* o) { return UiPoint::FromPacked(o->clipRect.Center()); };
  auto push = [](uint16_t type, UiPoint p) {
    UiMessage m;
    m.type = type;
    m.SetPoint(p);
    UiGetMessageQueue()->Push(m);
  };
  const UiPoint arrow = UiPoint::FromPacked(drop->Arrow()->realRect.Center());
  // Press and release queued together, as a quick tap arrives from a host.
  Tap(arrow);
  ASSERT_TRUE(drop->Unfolded());
  window->signals.clear();
  push(kUiMsgPenDown, centre(drop->ItemAt(2)));
  push(kUiMsgPenUp, centre(drop->ItemAt(2)));
  Pump();
  EXPECT_FALSE(drop->Unfolded());
  EXPECT_EQ(drop->CurrentIndex(), 2);
  EXPECT_STREQ(drop->Display()->Text(), "plum");
  EXPECT_EQ(window->Count(kSelected), 1);
  EXPECT_EQ(UiGetObjectManager()->TopInputOwner(), nullptr);
  // Pressed on one item, dragged to another and released outside the list:
  // the last item under the pen is the choice, and the press ends.
  Tap(arrow);
  ASSERT_TRUE(drop->Unfolded());
  push(kUiMsgPenDown, centre(drop->ItemAt(0)));
  Pump();
  push(kUiMsgPenMove, centre(drop->ItemAt(3)));
  Pump();
  push(kUiMsgPenUp, UiPoint{140, 150});
  Pump();
  EXPECT_FALSE(drop->Unfolded());
  EXPECT_EQ(drop->CurrentIndex(), 3);
  EXPECT_EQ(UiGetObjectManager()->TopInputOwner(), nullptr);
  // Enter closes it as it is; a press then Escape puts the choice back.
  Tap(arrow);
  Key(13);
  EXPECT_FALSE(drop->Unfolded());
  EXPECT_EQ(drop->CurrentIndex(), 3);
  Tap(arrow);
  push(kUiMsgPenDown, centre(drop->ItemAt(1)));
  Pump();
  window->signals.clear();
  Key(27);
  EXPECT_FALSE(drop->Unfolded());
  EXPECT_EQ(drop->CurrentIndex(), 3);
  EXPECT_STREQ(drop->Display()->Text(), "fig");
  EXPECT_EQ(UiGetObjectManager()->TopInputOwner(), nullptr);
  push(kUiMsgPenUp, centre(drop->ItemAt(1)));
  Pump();
  EXPECT_FALSE(drop->Unfolded());
  EXPECT_EQ(drop->CurrentIndex(), 3);
  // A list hidden while open closes and gives up the input.
  Tap(arrow);
  ASSERT_TRUE(drop->Unfolded());
  window->Remove(drop, true);
  EXPECT_FALSE(drop->Unfolded());
  EXPECT_EQ(UiGetObjectManager()->TopInputOwner(), nullptr);
  delete drop;
}

// An open list that needs its scroll bar narrows its items to the room beside the bar: an
// item as wide as the whole list ran under the bar and its text was cut at the bar's edge.
TEST_F(ItemListTest, AnOpenDropDownWithABarKeepsItsItemsBesideIt) {
  auto* drop = new UiDropDownList(UiRect::Of(20, 20, 100, 60), kListId, kUiFrameThin);
  drop->SetScrollMode(kUiScrollVerticalAuto);
  drop->FillFromTexts(kFruit);
  window->Add(drop, true);
  Pump();
  Tap(UiPoint::FromPacked(drop->Arrow()->realRect.Center()));
  ASSERT_TRUE(drop->Unfolded());
  ASSERT_NE(drop->VBar(), nullptr);
  for (int i = 0; i < drop->ItemCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drop->ItemAt(i)->realRect.left, drop->clientRect.left);
    EXPECT_EQ(drop->ItemAt(i)->realRect.right, drop->clientRect.right);
  }
}

// An item too narrow for its text, beside the open list's bar, ends it in the overflow mark
// (whole glyphs before it) and keeps its text; its last glyphs were drawn cut at the bar's edge.
namespace { inline namespace TLX_UNITY_ID {
int g_cutGlyphs = 0;
void CountCut(const UiCutGlyph&) { ++g_cutGlyphs; }
}}  // namespace

TEST_F(ItemListTest, AnItemTooNarrowBesideTheBarEndsInTheOverflowMark) {
  static const char* const kLong[] = {"None", "Select Picture Name", "a", "b", "c", "d", nullptr};
  auto* drop = new UiDropDownList(UiRect::Of(60, 20, 140, 50), kListId, kUiFrameThin);
  drop->FillFromTexts(kLong);
  window->Add(drop, true);
  Pump();
  g_cutGlyphs = 0;
  const UiCutGlyphWatcher before = UiSetCutGlyphWatcher(&CountCut);
  Tap(UiPoint::FromPacked(drop->Arrow()->realRect.Center()));
  UiSetCutGlyphWatcher(before);
  ASSERT_TRUE(drop->Unfolded());
  ASSERT_NE(drop->VBar(), nullptr);
  auto* item = static_cast<UiTextButton*>(drop->ItemAt(1));
  ASSERT_GT(UiMeasureText(kLong[1], item->GetFont(), -1), item->clientRect.Width()) << "the case needs a long text";
  EXPECT_EQ(g_cutGlyphs, 0);
  EXPECT_STREQ(item->Text(), kLong[1]);
}

// A text button that what holds it cuts across its line shows no text (half a letter reads as
// another); one cut only beside its text, or not at all, shows it whole.
TEST_F(ItemListTest, ATextButtonCutAcrossItsLineShowsNoText) {
  struct Case {
    int areaBottom;  // the holder's last row; the button stands on rows 30..41
    bool inked;
  };
  for (const Case c : {Case{80, true}, Case{33, false}, Case{30, false}}) {
    SCOPED_TRACE(c.areaBottom);
    auto* area = new UiWindow(UiRect::Of(10, 20, 100, c.areaBottom), 0);
    window->Add(area, true);
    auto* button = new UiTextButton(UiRect::Of(12, 30, 90, 41), "Beginning of period", 7, 0);
    area->Add(button, true);
    Pump();
    UiScreen& s = *UiGetScreen();
    s.Invalidate(area->realRect);
    area->Draw();
    int ink = 0;
    for (int y = button->clipRect.top; y <= button->clipRect.bottom; ++y)
      for (int x = button->clipRect.left; x <= button->clipRect.right; ++x) ink += s.GetPixel(x, y);
    EXPECT_EQ(ink > 0, c.inked);
    window->Remove(area, true);
    delete area;
  }
}

// A list made no taller than its folded row opens tall enough for one whole item at least
// and, when it scrolls, for both arrows of its bar: a one-item list opened with no room at all
// and drew a bar whose two arrows lay on top of each other.
TEST_F(ItemListTest, AnOpenDropDownShowsAWholeItemAndRoomForBothArrows) {
  static const char* const kOne[] = {"main", nullptr};
  static const char* const kTwo[] = {"main", "other", nullptr};
  for (const char* const* texts : {kOne, kTwo, static_cast<const char* const*>(kFruit)}) {
    SCOPED_TRACE(texts[0] == kFruit[0] ? "five items" : texts[1] ? "two items" : "one item");
    auto* drop = new UiDropDownList(UiRect::Of(60, 27, 154, 37), kListId, 2);
    drop->FillFromTexts(texts);
    window->Add(drop, true);
    Pump();
    Tap(UiPoint::FromPacked(drop->Arrow()->realRect.Center()));
    ASSERT_TRUE(drop->Unfolded());
    int whole = 0;
    for (int i = 0; i < drop->ItemCount(); ++i) {
      const UiRect r = drop->ItemAt(i)->realRect;
      whole += r.top >= drop->clientRect.top && r.bottom <= drop->clientRect.bottom;
    }
    EXPECT_GE(whole, 1);
    if (UiVScrollBar* bar = drop->VBar()) {
      const UiObject* up = bar->Find(900, false);
      const UiObject* down = bar->Find(901, false);
      ASSERT_TRUE(up && down);
      EXPECT_LT(up->realRect.bottom, down->realRect.top) << "the arrows overlap";
      EXPECT_GE(up->realRect.top, drop->Arrow()->realRect.bottom) << "the bar reaches into the folded row";
      EXPECT_LE(down->realRect.bottom, drop->realRect.bottom);
    } else {
      EXPECT_EQ(whole, drop->ItemCount()) << "no bar, yet not every item shows";
    }
    window->Remove(drop, true);
    delete drop;
  }
}
