// The icon drop-down button: its size and faces, the palette's shape, placement, cells and
// keyboard moves, the pen and keys through the object manager, the signals, the list kept by
// id across a change, hiding, the application view's reset, and lists too long or empty.
#include "math2d/widgets/icon_drop_button.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/app_view.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"
#include "ui/ui_screen.h"

namespace {
inline namespace TLX_UNITY_ID {

// Keeps the signals (type and data) its children post.
class ChoiceSink : public UiWindow {
 public:
  explicit ChoiceSink(const UiRect& r) : UiWindow(r, 0) {}
  int16_t Message(UiMessage& m) override {
    if (m.type >= kUiMsgSignalBase && m.source && m.source->type == IconDropButton::kType)
      received.emplace_back(m.type, m.data);
    return UiWindow::Message(m);
  }
  std::vector<std::pair<uint16_t, uint16_t>> received;
};

// Small icons: a 3 x 3 square outline, a dot, a bar, a cross.
constexpr uint8_t kSquareRows[3] = {0xE0, 0xA0, 0xE0};
constexpr uint8_t kDotRows[3] = {0x00, 0x40, 0x00};
constexpr uint8_t kBarRows[3] = {0x00, 0xE0, 0x00};
constexpr uint8_t kCrossRows[3] = {0xA0, 0x40, 0xA0};

struct Icons {
  UiBitmap square, dot, bar, cross;
  Icons() {
    square.Borrow(kSquareRows, 3, 3);
    dot.Borrow(kDotRows, 3, 3);
    bar.Borrow(kBarRows, 3, 3);
    cross.Borrow(kCrossRows, 3, 3);
  }
  const UiBitmap* At(int i) const {
    const UiBitmap* all[] = {&square, &dot, &bar, &cross};
    return all[i % 4];
  }
};

// A list of n entries with ids first, first + 1, ..., ended by endId; held
// in a vector of exactly n + 1 entries, so that reading past the end entry
// is an AddressSanitizer error.
std::vector<IconChoice> MakeList(const Icons& icons, int n, uint16_t first, uint16_t endId) {
  std::vector<IconChoice> list;
  for (int i = 0; i < n; ++i) list.push_back({icons.At(i), static_cast<uint16_t>(first + i)});
  list.push_back({nullptr, endId});
  return list;
}

class IconDropButtonTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    sink = new ChoiceSink(UiRect::Of(0, 0, 159, 239));
    UiGetObjectManager()->Add(sink, false);
    UiGetObjectManager()->SetFocus(sink);
  }
  // A standard button at (x, y) on the sink, drawn.
  IconDropButton* Place(const std::vector<IconChoice>& list, int x, int y, uint8_t fixedCount, uint8_t layout) {
    UiRect r = UiRect::Of(x, y, x, y);
    auto* b = new IconDropButton(r, list.data(), fixedCount, layout, kUiCtlEnabled);
    sink->Add(b, true);
    return b;
  }
  // A pen message through the object manager, then what it posted.
  static void Pen(uint16_t type, int x, int y) {
    UiMessage m;
    m.type = type;
    m.SetPoint(UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    UiGetObjectManager()->Dispatch(m);
    UiGetMessageQueue()->ProcessPending();
  }
  static void PenTap(int x, int y) {
    Pen(kUiMsgPenDown, x, y);
    Pen(kUiMsgPenUp, x, y);
  }
  static void TapArrow(IconDropButton* b) { PenTap(b->Arrow()->realRect.left + 5, b->Arrow()->realRect.top + 5); }
  // A key as the host sends it: untargeted, to whatever holds the input.
  static void Key(uint16_t code) {
    UiMessage m;
    m.type = kUiMsgCommand;
    m.data = code;
    UiGetObjectManager()->Dispatch(m);
    UiGetMessageQueue()->ProcessPending();
  }
  static UiPoint CellMiddle(IconPalette* p, int index) {
    UiRect cell;
    EXPECT_TRUE(p->CellRect(index, &cell));
    return UiPoint{static_cast<int16_t>((cell.left + cell.right) / 2),
                   static_cast<int16_t>((cell.top + cell.bottom) / 2)};
  }

  ChoiceSink* sink = nullptr;
  Icons icons;
};

TEST_F(IconDropButtonTest, AStandardButtonIsFaceAndArrowSideBySide) {
  const auto list = MakeList(icons, 4, 10, 0);
  UiRect r = UiRect::Of(40, 50, 0, 0);
  auto* b = new IconDropButton(r, list.data(), 2, IconDropButton::kColumnsFixed, kUiCtlEnabled);
  // The rect the caller gets back, 31 x 15 from corner to corner.
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right - r.left, 31);
  EXPECT_EQ(r.bottom - r.top, 15);
  EXPECT_EQ(b->type, IconDropButton::kType);
  EXPECT_EQ(b->Face()->type, IconFaceButton::kType);
  EXPECT_EQ(b->Face()->id, IconDropButton::kFaceId);
  EXPECT_EQ(b->Arrow()->id, IconDropButton::kArrowId);
  const UiRect face = b->Face()->realRect, arrow = b->Arrow()->realRect;
  EXPECT_EQ(face.left, 40);
  EXPECT_EQ(face.right, 60);
  EXPECT_EQ(face.top, 50);
  EXPECT_EQ(face.bottom, 65);
  // The arrow starts right of the face's last column, which the face's picture may fill.
  EXPECT_EQ(arrow.left, 61);
  EXPECT_EQ(arrow.right, 71);
  EXPECT_EQ(arrow.bottom, 65);
  EXPECT_FALSE(b->Face()->Separator());
  EXPECT_TRUE(b->Arrow()->Separator());
  EXPECT_EQ(b->Arrow()->Shown(), IconDropArrowBitmap());
  EXPECT_EQ(IconDropArrowBitmap()->width, 7);
  EXPECT_EQ(IconDropArrowBitmap()->height, 14);
  EXPECT_EQ(b->Face()->Shown(), list[0].bitmap);
  EXPECT_TRUE(b->status & kUiPopup);
  EXPECT_FALSE(b->Face()->status & (kUiPenInput | kUiCanFocus)) << "the button routes the pen to its faces";

  // A face of 8 x 9 makes the rect (left, top, left + 17, top + 9).
  UiRect small = UiRect::Of(5, 6, 0, 0);
  IconDropButton sized(small, 8, 9, list.data(), 2, 0, kUiCtlEnabled);
  EXPECT_EQ(small.right, 5 + 17);
  EXPECT_EQ(small.bottom, 6 + 9);
  delete b;
}

TEST_F(IconDropButtonTest, TheButtonDrawsItsIconAndTheArrow) {
  const auto list = MakeList(icons, 2, 10, 0);
  auto* b = Place(list, 10, 20, 2, IconDropButton::kColumnsFixed);
  UiScreen* s = UiGetScreen();
  s->Invalidate(b->realRect);
  s->BeginDraw(b);
  b->Draw();
  s->EndDraw();
  // The square in the middle of the face, the arrow's triangle in the middle
  // of its side left of the separator line, the bottom line without its first
  // point (the face's corner on the button's left edge).
  const std::string expected =
      "...............................X\n"
      "...............................X\n"
      "...............................X\n"
      "...............................X\n"
      "...............................X\n"
      "...............................X\n"
      ".........XXX..........XXXXXXX..X\n"
      ".........X.X...........XXXXX...X\n"
      ".........XXX............XXX....X\n"
      ".........................X.....X\n"
      "...............................X\n"
      "...............................X\n"
      "...............................X\n"
      "...............................X\n"
      "...............................X\n"
      ".XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\n";
  EXPECT_EQ(Picture(*s, b->realRect), expected);
}

TEST_F(IconDropButtonTest, ThePaletteHasTheFixedCountOfColumnsOrRows) {
  const auto eight = MakeList(icons, 8, 10, 0);
  auto* b = Place(eight, 10, 20, 2, IconDropButton::kColumnsFixed);
  IconPalette* p = b->OpenPalette();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->type, IconPalette::kType);
  EXPECT_EQ(p->Columns(), 2);
  EXPECT_EQ(p->Rows(), 4);
  EXPECT_EQ(p->Last(), 7);
  // Cells of the face's width and height, sharing their borders, under the button.
  EXPECT_EQ(p->realRect.left, 10);
  EXPECT_EQ(p->realRect.top, 36);
  EXPECT_EQ(p->realRect.right, 10 + 20 * 2 + 1);
  EXPECT_EQ(p->realRect.bottom, 36 + 15 * 4 + 1);
  EXPECT_EQ(p->Current(), 0) << "the chosen entry is highlighted";
  b->ClosePalette();
  EXPECT_EQ(b->Palette(), nullptr);

  b->SetChoices(eight.data(), 2, 0);
  p = b->OpenPalette();
  EXPECT_EQ(p->Rows(), 2);
  EXPECT_EQ(p->Columns(), 4);
  EXPECT_EQ(p->realRect.right, 10 + 20 * 4 + 1);
  EXPECT_EQ(p->realRect.bottom, 36 + 15 * 2 + 1);
  // Cells row by row; a point on the grid maps to its cell.
  EXPECT_EQ(p->CellAt(CellMiddle(p, 5)), 5);
  UiPoint origin = p->CellOrigin(6);
  EXPECT_EQ(origin.x, 10 + 2 * 20);
  EXPECT_EQ(origin.y, 36 + 15);
  EXPECT_EQ(p->CellAt(UiPoint{5, 40}), -1) << "outside the palette";
  int row = 0, column = 0;
  p->RowColumn(6, &row, &column);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(column, 3);
  EXPECT_EQ(p->IndexAt(row, column), 6);
}

TEST_F(IconDropButtonTest, KeyMovesWrapAndSkipTheEmptyCellsOfTheLastRow) {
  const auto five = MakeList(icons, 5, 10, 0);
  auto* b = Place(five, 10, 20, 2, IconDropButton::kColumnsFixed);
  IconPalette* p = b->OpenPalette();
  EXPECT_EQ(p->Rows(), 3);
  EXPECT_EQ(p->Columns(), 2);
  struct Step {
    int from;
    uint16_t key;
    int to;
  };
  const Step steps[] = {
      {3, 607, 1},  // down from the second cell of row 2 skips the empty cell and wraps to row 1
      {1, 606, 3},  // up from row 1 wraps to the last row, whose second cell is empty, then row 2
      {0, 606, 4},  // up from row 1 in the first column reaches the short last row
      {4, 607, 0},  // down from the last row wraps to row 1
      {4, 609, 4},  // right in a row of one cell comes back to it
      {2, 609, 3},  {3, 609, 2},  // right wraps within the row
      {2, 608, 3},  // left wraps within the row
  };
  for (const Step& step : steps) {
    p->SetCurrent(step.from);
    Key(step.key);
    EXPECT_EQ(p->Current(), step.to) << "key " << step.key << " from " << step.from;
  }
  p->SetCurrent(-1);
  Key(607);
  EXPECT_EQ(p->Current(), -1) << "no highlight, no move";
  EXPECT_EQ(p->SetCurrent(9), 4) << "an index above the last highlights nothing and answers the last";
  EXPECT_EQ(p->Current(), -1);
}

TEST_F(IconDropButtonTest, APaletteNearTheRightEdgeIsShiftedToEndAtTheScreenWidth) {
  const auto eight = MakeList(icons, 8, 10, 0);
  auto* b = Place(eight, 120, 20, 4, IconDropButton::kColumnsFixed);
  IconPalette* p = b->OpenPalette();
  const int width = UiGetScreen()->Width();
  EXPECT_EQ(p->realRect.right, width);
  EXPECT_EQ(p->realRect.right - p->realRect.left, 20 * 4 + 1) << "shifted, not cut";
  b->ClosePalette();
  // One further left stays where it is.
  auto* near = Place(eight, 10, 100, 2, IconDropButton::kColumnsFixed);
  EXPECT_EQ(near->OpenPalette()->realRect.left, 10);
}

TEST_F(IconDropButtonTest, SetChoicesKeepsTheChosenIdAtItsNewIndex) {
  const std::vector<IconChoice> first = {{&icons.square, 5}, {&icons.dot, 6}, {&icons.bar, 7}, {nullptr, 0}};
  const std::vector<IconChoice> moved = {{&icons.bar, 7}, {&icons.cross, 8}, {&icons.dot, 6}, {nullptr, 0}};
  const std::vector<IconChoice> without = {{&icons.cross, 8}, {&icons.square, 9}, {nullptr, 0}};
  auto* b = Place(first, 10, 20, 2, 0);
  EXPECT_EQ(b->SetSelection(1), 1);
  EXPECT_EQ(b->SelectedId(), 6);
  EXPECT_FALSE(b->SetChoices(moved.data(), 3, 0));
  EXPECT_EQ(b->Selected(), 2);
  EXPECT_EQ(b->SelectedId(), 6);
  EXPECT_EQ(b->Face()->Shown(), &icons.dot);
  EXPECT_EQ(b->FixedCount(), 3);
  EXPECT_TRUE(b->SetChoices(without.data(), 2, 0));
  EXPECT_EQ(b->Selected(), 0);
  EXPECT_EQ(b->SelectedId(), 8);
  EXPECT_EQ(b->Face()->Shown(), &icons.cross);
}

TEST_F(IconDropButtonTest, SetChoicesClosesAPaletteThatShowsTheOldList) {
  const auto eight = MakeList(icons, 8, 10, 0);
  const auto two = MakeList(icons, 2, 10, 0);
  auto* b = Place(eight, 10, 20, 2, IconDropButton::kColumnsFixed);
  b->SetSelection(6);
  b->OpenPalette();
  EXPECT_TRUE(b->SetChoices(two.data(), 2, IconDropButton::kColumnsFixed));
  EXPECT_EQ(b->Palette(), nullptr);
  EXPECT_FALSE(b->Arrow()->IsPressed());
  // A full redraw reads only the new list.
  UiScreen* s = UiGetScreen();
  s->Invalidate(s->ScreenRect());
  UiGetObjectManager()->Draw();
  Key(13);
  EXPECT_TRUE(sink->received.empty()) << "keys are dropped once the palette is gone";
}

TEST_F(IconDropButtonTest, SelectionIndexesAndIdsStayInsideTheList) {
  const std::vector<IconChoice> list = {{&icons.square, 5}, {&icons.dot, 6}, {&icons.bar, 6}, {nullptr, 77}};
  auto* b = Place(list, 10, 20, 2, 0);
  EXPECT_EQ(b->SetSelection(-3), 0);
  EXPECT_EQ(b->Selected(), 0);
  EXPECT_EQ(b->SetSelection(3), 2) << "above the last usable index: refused, the last index answered";
  EXPECT_EQ(b->Selected(), 0);
  EXPECT_EQ(b->IndexOfId(6), 1) << "the first entry with the id";
  EXPECT_EQ(b->IndexOfId(77), -1) << "the end entry is no entry";
  EXPECT_EQ(b->SelectById(9, false), 1);
  EXPECT_EQ(b->Selected(), 0);
  EXPECT_EQ(b->SelectById(6, true), 0);
  EXPECT_EQ(b->Selected(), 1);
  EXPECT_TRUE(b->Face()->Latched());
  EXPECT_TRUE(b->Face()->IsPressed());
  EXPECT_EQ(b->SelectById(5, false), 0);
  EXPECT_TRUE(b->Face()->Latched()) << "only a latching selection unlatches";
  EXPECT_EQ(b->SelectById(5, true), 0);
  EXPECT_TRUE(b->Face()->Latched());
}

TEST_F(IconDropButtonTest, TheSignalIdIsTheEndEntrysOrElseTheChosenEntrys) {
  const std::vector<IconChoice> tool = {{&icons.square, 5}, {&icons.dot, 6}, {nullptr, 2301}};
  const std::vector<IconChoice> own = {{&icons.square, 5}, {&icons.dot, 6}, {nullptr, 0}};
  auto* withEnd = Place(tool, 10, 20, 2, 0);
  auto* plain = Place(own, 10, 60, 2, 0);
  withEnd->SetSelection(1);
  plain->SetSelection(1);
  // A tap on each face.
  PenTap(withEnd->Face()->realRect.left + 3, withEnd->Face()->realRect.top + 3);
  PenTap(plain->Face()->realRect.left + 3, plain->Face()->realRect.top + 3);
  const std::vector<std::pair<uint16_t, uint16_t>> expected = {{2301 * 16 + 136, 6}, {6 * 16 + 136, 6}};
  EXPECT_EQ(sink->received, expected);
  EXPECT_EQ(UiGetObjectManager()->TopInputOwner(), nullptr) << "the pen is given back";
}

TEST_F(IconDropButtonTest, TheArrowOpensThePaletteAndPressingItAgainClosesIt) {
  const auto eight = MakeList(icons, 8, 10, 0);
  auto* b = Place(eight, 10, 20, 2, IconDropButton::kColumnsFixed);
  TapArrow(b);
  IconPalette* p = b->Palette();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->parent, UiGetObjectManager()) << "a pop-up of the object manager";
  EXPECT_TRUE(b->Arrow()->IsPressed());
  EXPECT_TRUE(sink->received.empty());
  // The palette is drawn: its top border runs under the button.
  const int left = p->realRect.left;
  EXPECT_EQ(UiGetScreen()->GetPixel(left + 5, p->realRect.top), 1);
  TapArrow(b);
  EXPECT_EQ(b->Palette(), nullptr);
  EXPECT_FALSE(b->Arrow()->IsPressed());
  EXPECT_EQ(UiGetScreen()->GetPixel(left + 5, 40), 0) << "what lay under it is drawn again";
  EXPECT_TRUE(sink->received.empty());
  EXPECT_EQ(UiGetObjectManager()->GetInputTarget(), sink) << "the input is back where it was";
}

TEST_F(IconDropButtonTest, EnterChoosesTheHighlightedIconAndEscapeChangesNothing) {
  const auto eight = MakeList(icons, 8, 10, 0);
  auto* b = Place(eight, 10, 20, 2, IconDropButton::kColumnsFixed);
  TapArrow(b);
  ASSERT_NE(b->Palette(), nullptr);
  Key(607);
  Key(609);
  EXPECT_EQ(b->Palette()->Current(), 3);
  Key(13);
  EXPECT_EQ(b->Palette(), nullptr);
  EXPECT_EQ(b->Selected(), 3);
  const std::vector<std::pair<uint16_t, uint16_t>> chosen = {{13 * 16 + 136, 13}};
  EXPECT_EQ(sink->received, chosen);

  TapArrow(b);
  ASSERT_NE(b->Palette(), nullptr);
  EXPECT_EQ(b->Palette()->Current(), 3);
  Key(607);
  Key(27);
  EXPECT_EQ(b->Palette(), nullptr);
  EXPECT_EQ(b->Selected(), 3);
  EXPECT_EQ(sink->received, chosen) << "Escape signals nothing";
  Key(13);
  EXPECT_EQ(sink->received, chosen) << "keys are dropped while no palette is open";
}

TEST_F(IconDropButtonTest, ThePenChoosesACellAndAReleaseOutsideTheCellsChangesNothing) {
  const auto five = MakeList(icons, 5, 20, 0);
  auto* b = Place(five, 10, 20, 2, IconDropButton::kColumnsFixed);
  TapArrow(b);
  IconPalette* p = b->Palette();
  ASSERT_NE(p, nullptr);
  const UiPoint two = CellMiddle(p, 2), four = CellMiddle(p, 4);
  Pen(kUiMsgPenDown, two.x, two.y);
  EXPECT_TRUE(p->Captured());
  EXPECT_EQ(p->Current(), 2);
  Pen(kUiMsgPenMove, four.x, four.y);
  EXPECT_EQ(p->Current(), 4);
  Pen(kUiMsgPenUp, four.x, four.y);
  EXPECT_EQ(b->Palette(), nullptr);
  EXPECT_EQ(b->Selected(), 4);
  const std::vector<std::pair<uint16_t, uint16_t>> chosen = {{24 * 16 + 136, 24}};
  EXPECT_EQ(sink->received, chosen);

  // Down on a cell, up on the empty cell of the short last row.
  TapArrow(b);
  p = b->Palette();
  ASSERT_NE(p, nullptr);
  const UiPoint one = CellMiddle(p, 1), empty = CellMiddle(p, 5);
  Pen(kUiMsgPenDown, one.x, one.y);
  Pen(kUiMsgPenMove, empty.x, empty.y);
  EXPECT_EQ(p->Current(), -1);
  Pen(kUiMsgPenUp, empty.x, empty.y);
  EXPECT_EQ(b->Palette(), nullptr) << "the palette closes";
  EXPECT_EQ(b->Selected(), 4) << "the choice stays";
  EXPECT_EQ(sink->received, chosen) << "no signal";

  // A press outside every pop-up takes the input back and closes the palette.
  TapArrow(b);
  ASSERT_NE(b->Palette(), nullptr);
  PenTap(100, 200);
  EXPECT_EQ(b->Palette(), nullptr);
  EXPECT_EQ(UiGetObjectManager()->TopInputOwner(), nullptr);
}

TEST_F(IconDropButtonTest, APressHeldOnTheFaceOpensThePaletteOnTheTimerAndTheReleaseChooses) {
  const auto eight = MakeList(icons, 8, 10, 0);
  auto* b = Place(eight, 10, 20, 2, IconDropButton::kColumnsFixed);
  Pen(kUiMsgPenDown, b->Face()->realRect.left + 3, 25);
  EXPECT_TRUE(b->Face()->IsPressed());
  UiMessage tick;
  tick.type = kUiMsgTimer;
  tick.data = IconDropButton::kTimer;
  tick.target = b;
  UiGetObjectManager()->Dispatch(tick);
  ASSERT_NE(b->Palette(), nullptr);
  EXPECT_FALSE(b->Face()->IsPressed()) << "the face was left";
  const UiPoint five = CellMiddle(b->Palette(), 5);
  Pen(kUiMsgPenMove, five.x, five.y);
  EXPECT_EQ(b->Palette()->Current(), 5);
  EXPECT_EQ(b->Hovered(), b->Palette());
  Pen(kUiMsgPenUp, five.x, five.y);
  EXPECT_EQ(b->Palette(), nullptr);
  EXPECT_EQ(b->Selected(), 5);
  const std::vector<std::pair<uint16_t, uint16_t>> chosen = {{15 * 16 + 136, 15}};
  EXPECT_EQ(sink->received, chosen);
  EXPECT_EQ(UiGetObjectManager()->TopInputOwner(), nullptr);
}

TEST_F(IconDropButtonTest, AHiddenButtonIgnoresShowAndClosesItsPalette) {
  const auto eight = MakeList(icons, 8, 10, 0);
  auto* b = Place(eight, 10, 20, 2, IconDropButton::kColumnsFixed);
  b->OpenPalette();
  EXPECT_FALSE(b->SetHidden(true, true));
  EXPECT_EQ(b->Palette(), nullptr);
  EXPECT_FALSE(b->status & kUiVisible);
  UiMessage show;
  show.type = kUiMsgShow;
  show.target = b;
  b->Message(show);
  EXPECT_FALSE(b->status & kUiVisible) << "the show message is ignored while hidden";
  EXPECT_TRUE(b->SetHidden(false, false));
  EXPECT_TRUE(b->status & kUiVisible);
  EXPECT_TRUE(b->Face()->status & kUiVisible);
}

TEST_F(IconDropButtonTest, TheApplicationViewResetsItsIconButtonsToTheFirstEntry) {
  const auto eight = MakeList(icons, 8, 10, 0);
  auto* view = new AppViewWindow(UiRect::Of(0, 100, 159, 130), 0);
  sink->Add(view, false);
  UiRect r = UiRect::Of(0, 0, 0, 0);
  auto* b = new IconDropButton(r, eight.data(), 2, IconDropButton::kColumnsFixed, kUiCtlEnabled);
  view->AddToolButton(b, false);
  b->SetSelection(5);
  view->RefreshButtons();
  EXPECT_EQ(b->Selected(), 0);
  EXPECT_EQ(b->Face()->Shown(), eight[0].bitmap);
}

TEST_F(IconDropButtonTest, AListLongerThan256EntriesUsesTheFirst256) {
  const auto long_list = MakeList(icons, 300, 1000, 4000);
  auto* b = Place(long_list, 10, 20, 16, IconDropButton::kColumnsFixed);
  EXPECT_EQ(b->LastIndex(), 255);
  EXPECT_EQ(b->SetSelection(255), 255);
  EXPECT_EQ(b->SetSelection(256), 255);
  EXPECT_EQ(b->Selected(), 255);
  IconPalette* p = b->OpenPalette();
  EXPECT_EQ(p->Last(), 255);
  EXPECT_EQ(p->Rows(), 16);
  Key(13);
  // The end entry's id still names the signal, read from its place after entry 299.
  const std::vector<std::pair<uint16_t, uint16_t>> chosen = {{4000 * 16 + 136, 1255}};
  EXPECT_EQ(sink->received, chosen);
  // An id found only beyond the usable entries is not chosen.
  const std::vector<IconChoice> first = {{&icons.dot, 1270}, {nullptr, 0}};
  auto* other = Place(first, 10, 60, 2, 0);
  EXPECT_TRUE(other->SetChoices(long_list.data(), 2, 0));
  EXPECT_EQ(other->Selected(), 0);
  EXPECT_EQ(other->SelectedId(), 1000);

  // 256 entries in one column are 256 rows, not none.
  const auto full = MakeList(icons, 256, 0, 0);
  auto* column = Place(full, 10, 20, 1, IconDropButton::kColumnsFixed);
  p = column->OpenPalette();
  EXPECT_EQ(p->Rows(), 256);
  UiRect second;
  ASSERT_TRUE(p->CellRect(1, &second));
  EXPECT_EQ(p->CellAt(UiPoint{static_cast<int16_t>(second.left + 5), static_cast<int16_t>(second.top + 5)}), 1);
}

TEST_F(IconDropButtonTest, EmptyListsAndAZeroCountOpenAndDrawWithoutHarm) {
  const std::vector<IconChoice> empty = {{nullptr, 31}};
  auto* b = Place(empty, 10, 20, 0, 0);
  EXPECT_EQ(b->LastIndex(), -1);
  EXPECT_EQ(b->SelectedId(), 0);
  EXPECT_EQ(b->SetSelection(0), -1);
  EXPECT_EQ(b->Face()->Shown(), nullptr);
  TapArrow(b);
  IconPalette* p = b->Palette();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Current(), -1);
  EXPECT_EQ(p->Rows(), 1) << "a count of 0 is taken as 1";
  EXPECT_EQ(p->Columns(), 1);
  Key(608);
  Key(13);
  EXPECT_EQ(b->Palette(), nullptr);

  const auto three = MakeList(icons, 3, 10, 0);
  EXPECT_TRUE(b->SetChoices(three.data(), 0, IconDropButton::kColumnsFixed));
  p = b->OpenPalette();
  EXPECT_EQ(p->Columns(), 1);
  EXPECT_EQ(p->Rows(), 3);
  b->ClosePalette();

  // No list at all.
  UiRect r = UiRect::Of(10, 100, 0, 0);
  auto* none = new IconDropButton(r, nullptr, 2, 0, kUiCtlEnabled);
  sink->Add(none, true);
  EXPECT_EQ(none->SelectById(3, true), 0);
  EXPECT_EQ(none->IndexOfId(3), -1);
  none->OpenPalette();
  none->ClosePalette();

  // A face too small for a cell.
  UiRect tiny = UiRect::Of(10, 140, 0, 0);
  auto* small = new IconDropButton(tiny, 1, 0, three.data(), 2, IconDropButton::kColumnsFixed, kUiCtlEnabled);
  sink->Add(small, true);
  p = small->OpenPalette();
  for (int y = p->realRect.top - 1; y <= p->realRect.bottom + 1; ++y)
    for (int x = p->realRect.left - 1; x <= p->realRect.right + 1; ++x) {
      const int cell = p->CellAt(UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
      EXPECT_GE(cell, -1);
      EXPECT_LT(cell, p->Rows() * p->Columns());
    }
  small->ClosePalette();
}

TEST_F(IconDropButtonTest, PenPointsAndKeysOfAnyValueAreHarmless) {
  const auto five = MakeList(icons, 5, 10, 0);
  auto* b = Place(five, 130, 220, 2, 0);
  const int16_t values[] = {-32768, -1, 0, 1, 130, 160, 219, 239, 32767};
  for (int16_t x : values)
    for (int16_t y : values) {
      Pen(kUiMsgPenDown, x, y);
      Pen(kUiMsgPenMove, y, x);
      Pen(kUiMsgPenUp, x, y);
    }
  TapArrow(b);
  ASSERT_NE(b->Palette(), nullptr);
  for (int16_t x : values)
    for (int16_t y : values) {
      Pen(kUiMsgPenDown, b->Palette()->realRect.left + 2, b->Palette()->realRect.top + 2);
      Pen(kUiMsgPenMove, x, y);
      if (!b->Palette()) TapArrow(b);
    }
  for (uint16_t key : {0, 8, 600, 606, 607, 608, 609, 65535}) Key(key);
  Pen(kUiMsgPenUp, 0, 0);
  EXPECT_EQ(UiGetObjectManager()->TopInputOwner(), nullptr);
  // Two presses and one release give the pen back all the same.
  if (b->Palette()) b->ClosePalette();
  const UiRect face = b->Face()->realRect;
  Pen(kUiMsgPenDown, face.left + 2, face.top + 2);
  Pen(kUiMsgPenDown, face.left + 2, face.top + 2);
  Pen(kUiMsgPenUp, face.left + 2, face.top + 2);
  EXPECT_EQ(UiGetObjectManager()->TopInputOwner(), nullptr);
}

}  // namespace TLX_UNITY_ID
}  // namespace
