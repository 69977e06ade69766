// Main's tool bar: the Standard/Decimal toggle and reset of an entry, direct evaluation
// (their pictures from the one table, ui/tool_icons), the number-base button and the
// window button. The bases are shown by their letters, drawn here in a small pixel font
// on a 19 x 12 face.
#include <array>
#include <cstring>
#include <deque>
#include <string>

#include "apps/main/app_manager.h"
#include "apps/main/history_window.h"
#include "math2d/widgets/icon_drop_button.h"
#include "ui/app_frame.h"
#include "ui/app_view.h"
#include "ui/tool_bar.h"
#include "ui/tool_icons.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_controls.h"

namespace {

constexpr int kIconWidth = 19;
constexpr int kIconHeight = 12;
constexpr int kRowBytes = (kIconWidth + 7) / 8;  // as the bitmap reads its rows

// 3 x 5 glyphs, one row a byte, bits 2..0 from the left.
const std::array<uint8_t, 5>* Glyph(char c) {
  static const std::array<uint8_t, 5> kGlyphs[] = {
      {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},  // 0-4
      {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},  // 5-9
      {6, 5, 6, 5, 6},                                                                      // B
      {6, 5, 5, 5, 6},                                                                      // D
      {5, 5, 7, 5, 5},                                                                      // H
      {5, 7, 7, 5, 5},                                                                      // N
      {7, 5, 5, 5, 7},                                                                      // O
  };
  static const char kChars[] = "0123456789BDHNO";
  const char* at = std::strchr(kChars, c);
  return at && c ? &kGlyphs[at - kChars] : nullptr;
}

}  // namespace

const UiBitmap* AppLabelIcon(const std::string& label) {
  static std::deque<std::array<uint8_t, kRowBytes * kIconHeight>> pixels;
  static std::deque<UiBitmap> bitmaps;
  std::array<uint8_t, kRowBytes * kIconHeight> p{};
  auto set = [&p](int x, int y) {
    if (x >= 0 && x < kIconWidth && y >= 0 && y < kIconHeight)
      p[static_cast<size_t>(y * kRowBytes + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
  };
  for (int x = 0; x < kIconWidth; ++x) set(x, 0), set(x, kIconHeight - 1);
  for (int y = 0; y < kIconHeight; ++y) set(0, y), set(kIconWidth - 1, y);
  const int width = static_cast<int>(label.size()) * 4 - 1;
  int x0 = (kIconWidth - width) / 2;
  for (char c : label) {
    if (const std::array<uint8_t, 5>* g = Glyph(c))
      for (int row = 0; row < 5; ++row)
        for (int bit = 0; bit < 3; ++bit)
          if ((*g)[static_cast<size_t>(row)] & (4 >> bit)) set(x0 + bit, 3 + row);
    x0 += 4;
  }
  pixels.push_back(p);
  bitmaps.emplace_back();
  bitmaps.back().Borrow(pixels.back().data(), kIconWidth, kIconHeight);
  return &bitmaps.back();
}

namespace {

const UiBitmap* LabelIcon(const std::string& label) { return AppLabelIcon(label); }

UiIcon* ImageButton(uint16_t command) {
  return new UiIcon(ToolButtonRect(), UiToolIcon(command), command, kUiCtlEnabled, 12, true);
}

// Number base: positions 0 to 4 carry 0, 5, 6, 4, 7; the button sends command 2302.
const IconChoice* BaseChoices() {
  static const IconChoice choices[] = {{LabelIcon("N"), 0}, {LabelIcon("B"), 5}, {LabelIcon("O"), 6},
                                       {LabelIcon("D"), 4}, {LabelIcon("H"), 7}, {nullptr, 2302}};
  return choices;
}

// The application's picture; its number for a window the picture table lacks.
const UiBitmap* WindowIcon(int number) {
  const UiBitmap* icon = UiWindowIcon(number);
  return icon ? icon : LabelIcon(std::to_string(number));
}

// The window button: one icon for each number of the list in use; command 2301.
const IconChoice* WindowChoices() {
  static IconChoice full[17];
  static IconChoice reduced[17];
  static bool made = false;
  if (!made) {
    made = true;
    int count = 0;
    const uint8_t* numbers = AppManager::FullIconList(&count);
    for (int i = 0; i < count && i < 16; ++i)
      full[i] = {WindowIcon(numbers[i]), numbers[i]};
    full[count < 16 ? count : 16] = {nullptr, 2301};
    numbers = AppManager::ReducedIconList(&count);
    for (int i = 0; i < count && i < 16; ++i)
      reduced[i] = {WindowIcon(numbers[i]), numbers[i]};
    reduced[count < 16 ? count : 16] = {nullptr, 2301};
  }
  return HistorySymbolicBlock() ? reduced : full;
}

}  // namespace

ToolBar* HistoryWindow::CreateToolBar() {
  MainSetNumberBase(0);
  if (!Frame()) return nullptr;
  auto* bar = new AppToolBar(Frame()->ToolAreaRect());
  bar->AddToolButton(ImageButton(2413), false);
  bar->AddToolButton(ImageButton(2415), false);
  if (HistorySymbolicBlock() == 0) bar->AddToolButton(ImageButton(2404), false);
  UiRect r = ToolButtonRect();
  baseButton_ = new IconDropButton(r, BaseChoices(), 5, IconDropButton::kColumnsFixed, kUiCtlEnabled);
  bar->AddToolButton(baseButton_, false);
  UiRect w = ToolButtonRect();
  windowButton_ = new IconDropButton(w, WindowChoices(), 4, IconDropButton::kColumnsFixed, kUiCtlEnabled);
  windowButton_->SetSelection(windowIconPosition_);
  bar->AddToolButton(windowButton_, false);
  return bar;
}

void HistoryWindow::DropBars() {
  baseButton_ = nullptr;
  windowButton_ = nullptr;
  AppWindow::DropBars();
}

void HistoryWindow::ShowBasePosition(int position) {
  if (baseButton_) baseButton_->SetSelection(position);
  if (windowButton_) windowButton_->SetSelection(windowIconPosition_);
}
