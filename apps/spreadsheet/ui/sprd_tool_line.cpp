// The tool line's controls: 12-pixel icon buttons and icon drop-downs in pages beside a
// page switch, giving way to the reference keypad while a reference is typed.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "apps/spreadsheet/ui/sprd_edit_line.h"
#include "math2d/widgets/icon_drop_button.h"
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

constexpr int kPictureCount = static_cast<int>(sizeof kPictures / sizeof kPictures[0]);
constexpr int kGraphCount = 13;

// A 12 x 12 one-bit picture drawn into.
struct Canvas {
  uint8_t bytes[kSize * kRowBytes] = {};
  void Set(int x, int y) {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
    bytes[y * kRowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  bool At(int x, int y) const { return (bytes[y * kRowBytes + x / 8] & (0x80 >> (x % 8))) != 0; }
  void Line(int x0, int y0, int x1, int y1) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (int guard = 0; guard < 4 * kSize; ++guard) {
      Set(x0, y0);
      if (x0 == x1 && y0 == y1) return;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }
};

// The drop-downs' faces draw inside a frame: their pictures keep a one-pixel margin, drawn
// here on a 10 x 10 field.
constexpr int kField = 10;

void Set(Canvas& c, int x, int y) {
  if (x >= 0 && y >= 0 && x < kField && y < kField) c.Set(x + 1, y + 1);
}

void Line(Canvas& c, int x0, int y0, int x1, int y1) {
  Canvas line;
  line.Line(x0, y0, x1, y1);
  for (int y = 0; y < kField; ++y)
    for (int x = 0; x < kField; ++x)
      if (line.At(x, y)) Set(c, x, y);
}

void Polyline(Canvas& c, std::initializer_list<int> xy) {
  const int* p = xy.begin();
  for (size_t i = 2; i + 1 < xy.size(); i += 2) Line(c, p[i - 2], p[i - 1], p[i], p[i + 1]);
}

// Columns standing on the base line (row 9) from column x, each a list of segment heights
// from the bottom, with a blank row between the segments of a stack.
void Columns(Canvas& c, const int (*heights)[2], int count, int x, int gap) {
  for (int i = 0; i < count; ++i, x += 2 + gap) {
    int bottom = kField - 2;
    for (int k = 0; k < 2 && heights[i][k]; ++k) {
      for (int y = bottom - heights[i][k] + 1; y <= bottom; ++y) Set(c, x, y), Set(c, x + 1, y);
      bottom -= heights[i][k] + 1;
    }
  }
}

// The pictures of the graph kinds: columns and bars, lines, a pie, a scatter, a histogram and
// a box with whiskers.
void DrawGraph(Canvas& c, int kind) {
  static constexpr int kClustered[4][2] = {{3, 0}, {6, 0}, {5, 0}, {8, 0}};
  static constexpr int kStacked[3][2] = {{3, 2}, {4, 3}, {2, 4}};
  static constexpr int kFull[3][2] = {{3, 4}, {5, 2}, {2, 5}};
  const int base = kField - 1;
  switch (kind) {
    case 5:
    case 6: Columns(c, kClustered, 2, 0, 0), Columns(c, kClustered + 2, 2, 5, 0); break;
    case 7:
    case 9: Columns(c, kStacked, 3, 1, 1); break;
    case 8:
    case 10: Columns(c, kFull, 3, 1, 1); break;
    case 1: Polyline(c, {0, 7, 3, 3, 6, 6, 9, 1}), Polyline(c, {0, 2, 3, 5, 6, 4, 9, 7}); break;
    case 2: Polyline(c, {0, 7, 3, 6, 6, 7, 9, 5}), Polyline(c, {0, 4, 3, 1, 6, 3, 9, 0}); break;
    case 3: Line(c, 0, 0, 9, 0), Polyline(c, {0, 6, 3, 3, 6, 5, 9, 2}); break;
    case 11:
      for (int y = 0; y < kField; ++y)
        for (int x = 0; x < kField; ++x) {
          const int d = (x - 4) * (x - 4) + (y - 4) * (y - 4);
          if (d >= 12 && d <= 20) Set(c, x, y);
        }
      Line(c, 4, 4, 4, 0), Line(c, 4, 4, 8, 6);
      break;
    case 4: {
      static constexpr int kDots[5][2] = {{2, 6}, {4, 3}, {6, 5}, {7, 1}, {8, 4}};
      for (const auto& d : kDots) Set(c, d[0], d[1]), Set(c, d[0] + 1, d[1]), Set(c, d[0], d[1] + 1), Set(c, d[0] + 1, d[1] + 1);
      Line(c, 0, 0, 0, base);
      break;
    }
    case 14: {
      static constexpr int kHeights[4] = {3, 7, 8, 4};
      for (int i = 0; i < 4; ++i) {
        const int x = i * 2, top = base - kHeights[i];
        Line(c, x, top, x + 2, top), Line(c, x, top, x, base), Line(c, x + 2, top, x + 2, base);
      }
      break;
    }
    case 13:
      Line(c, 0, 4, 2, 4), Line(c, 7, 4, 9, 4), Line(c, 0, 2, 0, 6), Line(c, 9, 2, 9, 6);
      Line(c, 2, 1, 7, 1), Line(c, 2, 7, 7, 7), Line(c, 2, 1, 2, 7), Line(c, 7, 1, 7, 7), Line(c, 4, 1, 4, 7);
      break;
    default: break;
  }
  // Bars are the columns turned to grow from the left axis; the other charts but the pie and
  // the box stand on a base line.
  if (kind == 6 || kind == 9 || kind == 10) {
    Canvas turned;
    for (int y = 0; y < kField; ++y)
      for (int x = 0; x < kField; ++x)
        if (c.At(y + 1, base - x + 1)) Set(turned, x, y);
    c = turned;
    Line(c, 0, 0, 0, base);
  } else if (kind != 11 && kind != 13) {
    Line(c, 0, base, kField - 1, base);
  }
}

struct Pictures {
  UiBitmap drawn[kPictureCount];
  uint8_t drawnPixels[kPictureCount][kSize * kRowBytes] = {};
  UiBitmap graphs[kGraphCount];
  Canvas graphPixels[kGraphCount];
  Pictures() {
    for (int i = 0; i < kPictureCount; ++i) {
      for (int row = 0; row < kSize; ++row)
        for (int x = 0; x < kSize; ++x)
          if (kPictures[i].rows[row][x] == 'X') drawnPixels[i][row * kRowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      drawn[i].Borrow(drawnPixels[i], kSize, kSize);
    }
    for (int i = 0; i < kGraphCount; ++i) {
      DrawGraph(graphPixels[i], SprdToolLine::kGraphKinds[i]);
      graphs[i].Borrow(graphPixels[i].bytes, kSize, kSize);
    }
  }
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
      tables[1].entries[i] = {&AllPictures().graphs[i], SprdToolLine::kGraphKinds[i]};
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

// The command a two-state button or plain button sends at first, and what it carries.
constexpr uint16_t kFirstCommand[SprdToolLine::kButtonCount] = {2615, 1037, 2631, 0, 2630, 0,
                                                                 2603, 2604, 2601, 2602, 0, 0};

}  // namespace

// Ids of the controls: the commands they are known by in the disabled list.
const uint16_t SprdToolLine::kButtonIds[kButtonCount] = {2614, 1035, 2631, 2616, 2630, 2633,
                                                         2603, 2604, 2601, 2602, 2621, 2628};
const uint8_t SprdToolLine::kGraphKinds[kGraphKindCount] = {1, 2, 3, 5, 7, 8, 6, 9, 10, 11, 4, 14, 13};

const UiBitmap* SprdToolLine::Picture(uint16_t command) {
  const Pictures& all = AllPictures();
  for (int i = 0; i < kPictureCount; ++i)
    if (kPictures[i].command == command) return &all.drawn[i];
  return nullptr;
}

const UiBitmap* SprdToolLine::GraphPicture(int kind) {
  for (int i = 0; i < kGraphCount; ++i)
    if (kGraphKinds[i] == kind) return &AllPictures().graphs[i];
  return nullptr;
}

SprdToolLine::SprdToolLine(const UiRect& rect) : UiObject(rect, 0, 0) {
  keypad_ = new SprdRefKeypad(rect);
  group_ = new UiObject(rect, 0, 0);
  for (int i = 0; i < kButtonCount; ++i) {
    UiRect r = UiRect::Of(0, rect.top, kSize - 1, rect.top + kSize - 1);
    if (const ChoiceTable* table = TableOf(kButtonIds[i])) {
      // A 12-pixel face beside the arrow: the whole drop-down is 12 pixels high.
      auto* choice = new IconDropButton(r, kSize + 1, kSize - 1, table->entries, 4, IconDropButton::kColumnsFixed,
                                        kUiCtlEnabled);
      choice->id = kButtonIds[i];
      buttons_[i] = choice;
    } else {
      buttons_[i] = new UiIconButton(r, Picture(kButtonIds[i]), kButtonIds[i]);
    }
    commands_[i] = kFirstCommand[i];
  }
  // The graph type shows the clustered column at first.
  SelectChoice(2633, 5);
  group_->Add(new UiTextButton(UiRect::Of(rect.right - 8, rect.top, rect.right, rect.top + kSize - 1), ">", kSwitchId,
                               kUiCtlEnabled | kUiFrameThin),
              false);
  Add(group_, false);
  ShowPage(0);
}

int SprdToolLine::PageOf(int index) const {
  // Controls fill a page from the left while they fit beside the page switch.
  const int room = std::max<int>(realRect.Width() - 10, kSize);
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
  int x = realRect.left;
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
