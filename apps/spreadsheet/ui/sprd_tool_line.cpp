// The tool line's buttons: twelve 12-pixel icons in a group that gives way to the reference
// keypad while a reference is typed.
#include <algorithm>
#include <cstring>

#include "apps/spreadsheet/ui/sprd_edit_line.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_controls.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

namespace {

constexpr int kSize = 12;

// The pictures, a row of twelve pixels per text ('X' set).
constexpr const char* kPictures[SprdToolLine::kButtonCount][kSize] = {
    // decimal mode: "0.5"
    {"............", ".XX......XXX", "X..X.....X..", "X..X.....XX.", "X..X.......X", "X..X.......X",
     "X..X..XX.X.X", ".XX...XX..X.", "............", "............", "............", "............"},
    // bold: a heavy B
    {"............", ".XXXXXX.....", ".XXX..XX....", ".XXX..XX....", ".XXXXXX.....", ".XXX..XXX...",
     ".XXX...XX...", ".XXX..XXX...", ".XXXXXXX....", "............", "............", "............"},
    // expression input: "x="
    {"............", "............", "............", "X...X.......", ".X.X...XXXX.", "..X.........",
     ".X.X...XXXX.", "X...X.......", "............", "............", "............", "............"},
    // alignment: lines of text
    {"............", "XXXXXXXXXX..", "............", "XXXXXX......", "............", "XXXXXXXXXX..",
     "............", "XXXXXX......", "............", "XXXXXXXXXX..", "............", "............"},
    // cell viewer: a magnifier over a cell
    {"............", "XXXXXXX.....", "X.....X.....", "X..XXX......", "X.X...X.....", "X.X...X.....",
     "XXX...X.....", "...XXX......", "......X.....", ".......X....", "........X...", "............"},
    // graph type: columns
    {"............", ".......XX...", ".......XX...", "...XX..XX...", "...XX..XX...", "...XX..XX.XX",
     "XX.XX..XX.XX", "XX.XX..XX.XX", "XX.XX..XX.XX", "XXXXXXXXXXXX", "............", "............"},
    // delete rows: a row crossed out
    {"............", "XXXXXXXXXXXX", "X..........X", "XXXXXXXXXXXX", "X.X......X.X", "XX.XXXXXX.XX",
     "X.X......X.X", "XXXXXXXXXXXX", "X..........X", "XXXXXXXXXXXX", "............", "............"},
    // delete columns
    {"XXXXXXXXX...", "X.XXX.X.X...", "X.X.X.X.X...", "X.XXX.X.X...", "X.X.X.X.X...", "X.XXX.X.X...",
     "X.X.X.X.X...", "X.XXX.X.X...", "XXXXXXXXX...", "............", "............", "............"},
    // insert rows: a row with a plus
    {"............", "XXXXXXXXXXXX", "X..........X", "XXXXXXXXXXXX", "X....X.....X", "X..XXXXX...X",
     "X....X.....X", "XXXXXXXXXXXX", "X..........X", "XXXXXXXXXXXX", "............", "............"},
    // insert columns
    {"XXXXXXXXX...", "X.X...X.X...", "X.X...X.X...", "X.X.X.X.X...", "X.XXXXX.X...", "X.X.X.X.X...",
     "X.X...X.X...", "X.X...X.X...", "XXXXXXXXX...", "............", "............", "............"},
    // search: a magnifier
    {"............", "..XXXX......", ".X....X.....", "X......X....", "X......X....", "X......X....",
     ".X....X.....", "..XXXXXX....", ".......XX...", "........XX..", ".........XX.", "............"},
    // sort: an arrow down beside A and Z
    {"............", ".X.....X....", "X.X....X....", "XXX....X....", "X.X....X....", "....XXXXXXX.",
     "XXX..XXXXX..", "..X...XXX...", ".X.....X....", "XXX.........", "............", "............"},
};

// The pictures as bitmaps, made once.
const UiBitmap* Bitmap(int index) {
  static uint8_t pixels[SprdToolLine::kButtonCount][kSize * 2] = {};
  static UiBitmap bitmaps[SprdToolLine::kButtonCount];
  UiBitmap& b = bitmaps[index];
  if (!b.data) {
    for (int row = 0; row < kSize; ++row)
      for (int x = 0; x < kSize; ++x)
        if (kPictures[index][row][x] == 'X') pixels[index][row * 2 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    b.Borrow(pixels[index], kSize, kSize);
  }
  return &b;
}

constexpr uint16_t kFirstCommand[SprdToolLine::kButtonCount] = {2615, 1037, 2631, 2616, 2630, 2633,
                                                                 2603, 2604, 2601, 2602, 2621, 2628};
constexpr uint16_t kFirstData[SprdToolLine::kButtonCount] = {0, 0, 0, 2618, 0, 5, 0, 0, 0, 0, 0, 0};

}  // namespace

// Ids of the buttons: the commands they are known by in the disabled list.
const uint16_t SprdToolLine::kButtonIds[kButtonCount] = {2614, 1035, 2631, 2616, 2630, 2633,
                                                         2603, 2604, 2601, 2602, 2621, 2628};

SprdToolLine::SprdToolLine(const UiRect& rect) : UiObject(rect, 0, 0) {
  keypad_ = new SprdRefKeypad(rect);
  group_ = new UiObject(rect, 0, 0);
  for (int i = 0; i < kButtonCount; ++i) {
    buttons_[i] = new UiIconButton(UiRect::Of(0, rect.top, kSize - 1, rect.top + kSize - 1), Bitmap(i), kButtonIds[i]);
    commands_[i] = kFirstCommand[i];
    data_[i] = kFirstData[i];
  }
  group_->Add(new UiTextButton(UiRect::Of(rect.right - 8, rect.top, rect.right, rect.top + kSize - 1), ">", kSwitchId,
                               kUiCtlEnabled | kUiFrameThin),
              false);
  Add(group_, false);
  ShowPage(0);
}

int SprdToolLine::PerPage() const {
  const int room = realRect.Width() - 10;
  return room >= kSize ? std::max(1, room / (kSize + 1)) : 1;
}

int SprdToolLine::PageCount() const { return (kButtonCount + PerPage() - 1) / PerPage(); }

void SprdToolLine::ShowPage(int page) {
  const int per = PerPage();
  page_ = (page % PageCount() + PageCount()) % PageCount();
  for (UiObject* button : buttons_)
    if (button->parent) group_->Remove(button, false);
  for (int i = page_ * per, slot = 0; i < kButtonCount && slot < per; ++i, ++slot) {
    const int x = realRect.left + slot * (kSize + 1);
    buttons_[i]->Resize(UiRect::Of(x, realRect.top, x + kSize - 1, realRect.top + kSize - 1));
    group_->Add(buttons_[i], false);
  }
  if (UiGetScreen() && parent) UiPostRedraw(this);
}

UiObject* SprdToolLine::Button(uint16_t id) const {
  for (UiObject* button : buttons_)
    if (button && button->id == id) return button;
  return nullptr;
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
  if (i < 0) return;
  commands_[i] = command;
  data_[i] = data;
}

uint16_t SprdToolLine::ButtonCommand(uint16_t id) const {
  const int i = IndexOf(id);
  return i < 0 ? 0 : commands_[i];
}

uint16_t SprdToolLine::ButtonData(uint16_t id) const {
  const int i = IndexOf(id);
  return i < 0 ? 0 : data_[i];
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
    const int i = IndexOf(id);
    if (i >= 0) {
      auto* button = dynamic_cast<UiControl*>(Button(id));
      if (target_ && (!button || button->IsEnabled())) {
        UiMessage command;
        command.type = static_cast<uint16_t>(commands_[i] * 16 + 136);
        command.data = data_[i];
        command.target = target_;
        if (MessageQueue* q = UiGetMessageQueue()) q->Push(command);
      }
      return 0;
    }
  }
  return UiObject::Message(m);
}
