// The tool line's controls: 12-pixel icon buttons and icon drop-downs in pages beside a
// page switch, giving way to the reference keypad while a reference is typed.
#include <algorithm>

#include "apps/spreadsheet/ui/sprd_edit_line.h"
#include "math2d/widgets/icon_drop_button.h"
#include "ui/key_button.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_controls.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

namespace {

constexpr int kSize = 12;
constexpr int kRowBytes = 2;
constexpr int kChoiceCount = 4;

using PictureRows = const char* [kSize];

// The drawn pictures, a row of twelve pixels per text ('X' set), by the command they stand for.
struct DrawnPicture {
  uint16_t command;
  PictureRows rows;
};

constexpr DrawnPicture kPictures[] = {
    // decimal mode: "0.5"
    {2614, {"............", ".XX......XXX", "X..X.....X..", "X..X.....XX.", "X..X.......X", "X..X.......X",
            "X..X..XX.X.X", ".XX...XX..X.", "............", "............", "............", "............"}},
    // bold: a heavy B
    {1035, {"............", ".XXXXXX.....", ".XXX..XX....", ".XXX..XX....", ".XXXXXX.....", ".XXX..XXX...",
            ".XXX...XX...", ".XXX..XXX...", ".XXXXXXX....", "............", "............", "............"}},
    // expression input: "x="
    {2631, {"............", "............", "............", "X...X.......", ".X.X...XXXX.", "..X.........",
            ".X.X...XXXX.", "X...X.......", "............", "............", "............", "............"}},
    // automatic alignment: a letter beside lines (the drop-downs' pictures keep a margin)
    {2617, {"............", "............", "..X.........", ".X.X..XXXXX.", ".XXX........", ".X.X..XXXXX.",
            "............", ".XXXXXXXXXX.", "............", ".XXXXXXXXXX.", "............", "............"}},
    // left
    {2618, {"............", "............", ".XXXXXXXXXX.", "............", ".XXXXXX.....", "............",
            ".XXXXXXXXXX.", "............", ".XXXXXX.....", "............", ".XXXXXXXX...", "............"}},
    // centred
    {2619, {"............", "............", ".XXXXXXXXXX.", "............", "...XXXXXX...", "............",
            ".XXXXXXXXXX.", "............", "...XXXXXX...", "............", "..XXXXXXXX..", "............"}},
    // right
    {2620, {"............", "............", ".XXXXXXXXXX.", "............", ".....XXXXXX.", "............",
            ".XXXXXXXXXX.", "............", ".....XXXXXX.", "............", "...XXXXXXXX.", "............"}},
    // cell viewer: a magnifier over a cell
    {2630, {"............", "XXXXXXX.....", "X.....X.....", "X..XXX......", "X.X...X.....", "X.X...X.....",
            "XXX...X.....", "...XXX......", "......X.....", ".......X....", "........X...", "............"}},
    // delete rows: a row crossed out
    {2603, {"............", "XXXXXXXXXXXX", "X..........X", "XXXXXXXXXXXX", "X.X......X.X", "XX.XXXXXX.XX",
            "X.X......X.X", "XXXXXXXXXXXX", "X..........X", "XXXXXXXXXXXX", "............", "............"}},
    // delete columns
    {2604, {"XXXXXXXXX...", "X.XXX.X.X...", "X.X.X.X.X...", "X.XXX.X.X...", "X.X.X.X.X...", "X.XXX.X.X...",
            "X.X.X.X.X...", "X.XXX.X.X...", "XXXXXXXXX...", "............", "............", "............"}},
    // insert rows: a row with a plus
    {2601, {"............", "XXXXXXXXXXXX", "X..........X", "XXXXXXXXXXXX", "X....X.....X", "X..XXXXX...X",
            "X....X.....X", "XXXXXXXXXXXX", "X..........X", "XXXXXXXXXXXX", "............", "............"}},
    // insert columns
    {2602, {"XXXXXXXXX...", "X.X...X.X...", "X.X...X.X...", "X.X.X.X.X...", "X.XXXXX.X...", "X.X.X.X.X...",
            "X.X...X.X...", "X.X...X.X...", "XXXXXXXXX...", "............", "............", "............"}},
    // search: a magnifier
    {2621, {"............", "...XXX......", "..X...X.....", ".X.....X....", ".X.....X....", ".X.....X....",
            "..X...X.....", "...XXXXX....", ".......XX...", "........XX..", ".........X..", "............"}},
    // search again: a magnifier with an arrow onwards
    {2622, {"............", "..XXX.......", ".X...X...X..", ".X...X...XX.", ".X...X.XXXX.", "..XXX....XX.",
            "....XX...X..", ".....XX.....", "......XX....", ".......X....", "............", "............"}},
    // sort ascending: A above Z beside an arrow down
    {2628, {"............", "..X.....X...", ".X.X....X...", ".XXX....X...", ".X.X....X...", "......XXXXX.",
            ".XXX...XXX..", "...X....X...", "..X.........", ".XXX........", "............", "............"}},
    // sort descending: Z above A
    {2629, {"............", ".XXX....X...", "...X....X...", "..X.....X...", ".XXX....X...", "......XXXXX.",
            "..X....XXX..", ".X.X....X...", ".XXX........", ".X.X........", "............", "............"}},
};

// The graph kinds' pictures, by kind, in the graph-type drop-down's order; like every
// drop-down's picture they keep a one-pixel margin, which the drop-down's frame covers.
constexpr DrawnPicture kGraphPictures[] = {
    // line clustered
    {1, {"............", "............", "..........X.", ".X.......X..", "..X.X....X..", "...X.XXXX...",
            "...XXXX.X...", "..X....X.X..", ".X........X.", "............", ".XXXXXXXXXX.", "............"}},
    // line stacked
    {2, {"............", "..........X.", "....X....X..", "...X.XX.X...", "..X....X....", ".X..........",
            "..........X.", "...XXX..XX..", ".XX...XX....", "............", ".XXXXXXXXXX.", "............"}},
    // line 100% stacked
    {3, {"............", ".XXXXXXXXXX.", "............", "..........X.", "....X....X..", "...X.XX.X...",
            "..X....X....", ".X..........", "............", "............", ".XXXXXXXXXX.", "............"}},
    // column clustered
    {5, {"............", "............", "........XX..", "........XX..", "...XX...XX..", "...XX.XXXX..",
            "...XX.XXXX..", ".XXXX.XXXX..", ".XXXX.XXXX..", ".XXXX.XXXX..", ".XXXXXXXXXX.", "............"}},
    // column stacked
    {7, {"............", "............", ".....XX.....", ".....XX.XX..", "..XX.XX.XX..", "..XX....XX..",
            ".....XX.XX..", "..XX.XX.....", "..XX.XX.XX..", "..XX.XX.XX..", ".XXXXXXXXXX.", "............"}},
    // column 100% stacked
    {8, {"............", "............", "..XX.XX.XX..", "..XX.XX.XX..", "..XX....XX..", "..XX.XX.XX..",
            ".....XX.XX..", "..XX.XX.....", "..XX.XX.XX..", "..XX.XX.XX..", ".XXXXXXXXXX.", "............"}},
    // bar clustered
    {6, {"............", ".XXXX.......", ".XXXX.......", ".XXXXXXX....", ".XXXXXXX....", ".X..........",
            ".XXXXXX.....", ".XXXXXX.....", ".XXXXXXXXX..", ".XXXXXXXXX..", ".X..........", "............"}},
    // bar stacked
    {9, {"............", ".X..........", ".XXXX.XX....", ".XXXX.XX....", ".X..........", ".XXXXX.XXX..",
            ".XXXXX.XXX..", ".X..........", ".XXX.XXXX...", ".XXX.XXXX...", ".X..........", "............"}},
    // bar 100% stacked
    {10, {"............", ".X..........", ".XXXX.XXXX..", ".XXXX.XXXX..", ".X..........", ".XXXXXX.XX..",
            ".XXXXXX.XX..", ".X..........", ".XXX.XXXXX..", ".XXX.XXXXX..", ".X..........", "............"}},
    // pie
    {11, {"............", "...XXXXX....", "..XX.X.XX...", ".XX..X..XX..", ".X...X...X..", ".X...X...X..",
            ".X....XX.X..", ".XX.....XX..", "..XX...XX...", "...XXXXX....", "............", "............"}},
    // scatter
    {4, {"............", ".X..........", ".X......XX..", ".X......XX..", ".X...XX.....", ".X...XX..XX.",
            ".X.....XXXX.", ".X.XX..XX...", ".X.XX.......", ".X..........", ".XXXXXXXXXX.", "............"}},
    // histogram
    {14, {"............", "............", ".....XXX....", "...XXX.X....", "...X.X.X....", "...X.X.X....",
            "...X.X.XXX..", ".XXX.X.X.X..", ".X.X.X.X.X..", ".X.X.X.X.X..", ".XXXXXXXXXX.", "............"}},
    // box whisker
    {13, {"............", "............", "...XXXXXX...", ".X.X.X..X.X.", ".X.X.X..X.X.", ".XXX.X..XXX.",
            ".X.X.X..X.X.", ".X.X.X..X.X.", "...XXXXXX...", "............", "............", "............"}},
};

constexpr int kPictureCount = static_cast<int>(sizeof kPictures / sizeof kPictures[0]);
constexpr int kGraphCount = static_cast<int>(sizeof kGraphPictures / sizeof kGraphPictures[0]);
static_assert(kGraphCount == SprdToolLine::kGraphKindCount);

// A table's pictures as bitmaps.
template <int N>
struct Bitmaps {
  UiBitmap bitmaps[N];
  uint8_t pixels[N][kSize * kRowBytes] = {};
  explicit Bitmaps(const DrawnPicture (&table)[N]) {
    for (int i = 0; i < N; ++i) {
      for (int row = 0; row < kSize; ++row)
        for (int x = 0; x < kSize; ++x)
          if (table[i].rows[row][x] == 'X') pixels[i][row * kRowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      bitmaps[i].Borrow(pixels[i], kSize, kSize);
    }
  }
};

struct Pictures {
  Bitmaps<kPictureCount> commands{kPictures};
  Bitmaps<kGraphCount> graphs{kGraphPictures};
};

const Pictures& AllPictures() {
  static const Pictures pictures;
  return pictures;
}

// The drop-downs' lists. The alignment and graph-type lists end with the id the drop-down
// signals with (the chosen entry travels as the data); the search and sort lists signal with
// the chosen command itself.
struct ChoiceTable {
  uint16_t id;
  IconChoice entries[kGraphCount + 1];
};

const ChoiceTable* ChoiceTables() {
  static ChoiceTable tables[kChoiceCount];
  static const bool made = [] {
    const auto entry = [](uint16_t command) {
      return IconChoice{SprdToolLine::Picture(command), command};
    };
    tables[0] = {2616, {entry(2617), entry(2618), entry(2619), entry(2620), {nullptr, 2616}}};
    tables[1].id = 2633;
    for (int i = 0; i < kGraphCount; ++i)
      tables[1].entries[i] = {SprdToolLine::GraphPicture(SprdToolLine::kGraphKinds[i]), SprdToolLine::kGraphKinds[i]};
    tables[1].entries[kGraphCount] = {nullptr, 2633};
    tables[2] = {2621, {entry(2621), entry(2622), {nullptr, 0}}};
    tables[3] = {2628, {entry(2628), entry(2629), {nullptr, 0}}};
    return true;
  }();
  (void)made;
  return tables;
}

// The id a drop-down signals with: its list's end entry's, 0 when it signals with the chosen one.
uint16_t EndId(const IconDropButton* choice) { return choice->Choices()[choice->LastIndex() + 1].id; }

const ChoiceTable* TableOf(uint16_t id) {
  for (int i = 0; i < kChoiceCount; ++i)
    if (ChoiceTables()[i].id == id) return &ChoiceTables()[i];
  return nullptr;
}

// The command a button sends at first (0: a drop-down, which sends what it signals).
constexpr uint16_t kFirstCommand[SprdToolLine::kButtonCount] = {2615, 1037, 2631, 0, 2630, 0,
                                                                 2603, 2604, 2601, 2602, 0, 0};

}  // namespace

// Ids of the controls: the commands they are known by in the disabled list.
const uint16_t SprdToolLine::kButtonIds[kButtonCount] = {2614, 1035, 2631, 2616, 2630, 2633,
                                                         2603, 2604, 2601, 2602, 2621, 2628};
const uint8_t SprdToolLine::kGraphKinds[kGraphKindCount] = {1, 2, 3, 5, 7, 8, 6, 9, 10, 11, 4, 14, 13};

const UiBitmap* SprdToolLine::Picture(uint16_t command) {
  for (int i = 0; i < kPictureCount; ++i)
    if (kPictures[i].command == command) return &AllPictures().commands.bitmaps[i];
  return nullptr;
}

const UiBitmap* SprdToolLine::GraphPicture(int kind) {
  for (int i = 0; i < kGraphCount; ++i)
    if (kGraphPictures[i].command == kind) return &AllPictures().graphs.bitmaps[i];
  return nullptr;
}

SprdToolLine::SprdToolLine(const UiRect& rect) : UiObject(rect, 0, 0) {
  keypad_ = new SprdRefKeypad(rect);
  group_ = new UiObject(rect, 0, 0);
  for (int i = 0; i < kButtonCount; ++i) {
    UiRect r = UiRect::Of(0, rect.top, kSize - 1, rect.top + kSize - 1);
    if (const ChoiceTable* table = TableOf(kButtonIds[i])) {
      // A face as wide as its 12-pixel picture (whose blank last column the separator takes),
      // then the arrow:
      // the whole drop-down is 12 pixels high.
      auto* choice = new IconDropButton(r, kSize + 2, kSize - 1, table->entries, 4, IconDropButton::kColumnsFixed,
                                        kUiCtlEnabled);
      choice->id = kButtonIds[i];
      buttons_[i] = choice;
    } else {
      // The pictures are drawn to the button's full 12 pixels (those that show a frame draw
      // it themselves): a control frame round them would cover their outer pixels.
      auto* button = new UiIconButton(r, Picture(kButtonIds[i]), kButtonIds[i]);
      button->style |= kUiCtlBare;
      buttons_[i] = button;
    }
    commands_[i] = kFirstCommand[i];
  }
  // The graph type shows the clustered column at first.
  SelectChoice(2633, 5);
  group_->Add(SprdNewLineKey(UiRect::Of(rect.right - 8, rect.top, rect.right, rect.top + kSize - 1), ">", kSwitchId),
              false);
  Add(group_, false);
  ShowPage(0);
}

int SprdToolLine::PageOf(int index) const {
  // Controls fill a page from the left while they fit beside the page switch.
  const int room = std::max<int>(realRect.Width() - 11, kSize);
  int page = 0, used = 0;
  for (int i = 0; i <= index && i < kButtonCount; ++i) {
    const int width = buttons_[i]->realRect.Width() + 1;
    if (used > 0 && used + width > room) {
      ++page;
      used = 0;
    }
    used += width;
    if (i == index) return page;
  }
  return page;
}

int SprdToolLine::PageCount() const { return PageOf(kButtonCount - 1) + 1; }

void SprdToolLine::ShowPage(int page) {
  page_ = (page % PageCount() + PageCount()) % PageCount();
  for (UiObject* button : buttons_)
    if (button->parent) group_->Remove(button, false);
  // The first button starts beside the line's left border, which is drawn over its column.
  int x = realRect.left + 1;
  for (int i = 0; i < kButtonCount; ++i) {
    if (PageOf(i) != page_) continue;
    const int width = buttons_[i]->realRect.Width();
    buttons_[i]->Resize(UiRect::Of(x, realRect.top, x + width - 1, realRect.top + kSize - 1));
    group_->Add(buttons_[i], false);
    x += width + 1;
  }
  if (UiGetScreen() && parent) UiPostRedraw(this);
}

UiObject* SprdToolLine::Button(uint16_t id) const {
  for (UiObject* button : buttons_)
    if (button && button->id == id) return button;
  return nullptr;
}

IconDropButton* SprdToolLine::Choice(uint16_t id) const {
  return TableOf(id) ? dynamic_cast<IconDropButton*>(Button(id)) : nullptr;
}

bool SprdToolLine::SelectChoice(uint16_t id, uint16_t entry) {
  IconDropButton* choice = Choice(id);
  if (!choice || choice->IndexOfId(entry) < 0) return false;
  if (choice->SelectedId() != entry) choice->SelectById(entry, false);
  return true;
}

namespace {

int IndexOf(uint16_t id) {
  for (int i = 0; i < SprdToolLine::kButtonCount; ++i)
    if (SprdToolLine::kButtonIds[i] == id) return i;
  return -1;
}

}  // namespace

void SprdToolLine::SetButtonCommand(uint16_t id, uint16_t command, uint16_t data) {
  const int i = IndexOf(id);
  if (i < 0 || TableOf(id)) return;
  commands_[i] = command;
  data_[i] = data;
}

uint16_t SprdToolLine::ButtonCommand(uint16_t id) const {
  const int i = IndexOf(id);
  if (i < 0) return 0;
  if (const IconDropButton* choice = Choice(id)) return EndId(choice) ? id : choice->SelectedId();
  return commands_[i];
}

uint16_t SprdToolLine::ButtonData(uint16_t id) const {
  const int i = IndexOf(id);
  if (i < 0) return 0;
  if (const IconDropButton* choice = Choice(id)) return choice->SelectedId();
  return data_[i];
}

void SprdToolLine::SetButtonLatched(uint16_t id, bool on) {
  auto* button = dynamic_cast<UiIcon*>(Button(id));
  if (!button || Choice(id) || button->Latched() == on) return;
  button->SetLatched(on);
  if (button->parent && (button->status & kUiVisible) && UiGetScreen()) button->RepaintNow();
}

void SprdToolLine::EnableButton(uint16_t id, bool on) {
  auto* button = dynamic_cast<UiControl*>(Button(id));
  if (!button) return;
  if (on) button->Enable();
  else button->Disable();
}

int16_t SprdToolLine::Message(UiMessage& m) {
  if (m.type >= kUiMsgSignalBase && (m.type - kUiMsgSignalBase) % 16 == 8) {
    const uint16_t id = static_cast<uint16_t>((m.type - kUiMsgSignalBase) / 16);
    if (id == kSwitchId && !keypadShown_) {
      ShowPage(page_ + 1);
      return 0;
    }
    // A drop-down that signals with its chosen command is found by that command.
    int i = IndexOf(id);
    for (int k = 0; i < 0 && k < kButtonCount; ++k)
      if (const IconDropButton* choice = Choice(kButtonIds[k]); choice && !EndId(choice) && choice->IndexOfId(id) >= 0)
        i = k;
    if (i >= 0) {
      auto* button = dynamic_cast<UiControl*>(buttons_[i]);
      if (target_ && (!button || button->IsEnabled())) {
        UiMessage command;
        // A drop-down sends what it signalled with, carrying its chosen entry.
        const bool choice = Choice(kButtonIds[i]) != nullptr;
        command.type = static_cast<uint16_t>((choice ? id : commands_[i]) * 16 + 136);
        command.data = choice ? m.data : data_[i];
        command.target = target_;
        if (MessageQueue* q = UiGetMessageQueue()) q->Push(command);
      }
      return 0;
    }
  }
  return UiObject::Message(m);
}
