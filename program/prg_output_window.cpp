// The program output window: its items, printing with scrolling, locating,
// and the items kept in "PrgWinWk" while no window shows them.
#include "program/prg_output_window.h"

#include <algorithm>
#include <cstring>

#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"

namespace {

// The work folder and variable in which Save leaves the items and Restore finds them again; the
// type code 5 is checked on reading, so a variable of the same name but another type is ignored.
constexpr char kWorkFolder[] = "@APLWORK";
constexpr char kWinWk[] = "PrgWinWk";
constexpr uint8_t kWinWkType = 5;
constexpr int kTextFont = 6;
// Items: copied, bare text; the font class in the bits 0xE0.
constexpr uint16_t kItemStyle = 0x6001;
// Style bits by saved font class, the reverse of FontClass: 1 gives 0x40, 2 gives 0x80, 4 gives
// 0x20. Restore looks up just 1 and 2 and takes 0x20 for everything else, so an odd class in the
// data cannot index past the end.
constexpr uint16_t kClassStyle[] = {0, 0x40, 0x80, 0, 0x20};
// Two words lead the variable: the last line's y and the height of the client area. Restore reads
// the first and steps over the second.
constexpr int kHeaderBytes = 8;
// Each record starts with a header word, x and y, four bytes apiece; the padded text follows.
constexpr int kRecordHead = 12;

uint32_t ReadWord(const uint8_t* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, 4);
  return v;
}
void PutWord(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t b[4];
  std::memcpy(b, &v, 4);
  out.insert(out.end(), b, b + 4);
}

bool IsItem(const UiObject* o) {
  return o->type == PrgOutputWindow::kLineItem || o->type == PrgOutputWindow::kLocatedItem;
}

int FontClass(uint16_t style) {
  switch (style & 0xE0) {
    case 0x40: return 1;
    case 0x80: return 2;
    default: return 4;
  }
}

// An item moved up or down with the text area: placed anew, so that its clip follows the
// window's client area (moved alone, a line scrolled past the top kept its whole clip and
// was drawn over the window above).
void MoveItem(UiObject* item, int dy) {
  UiRect r = item->realRect;
  r.Offset(0, dy);
  item->Resize(r);
}

int TextWidthOf(const char* text) {
  UiScreen* s = UiGetScreen();
  // Without a screen there is no font to measure with, so six pixels a character are assumed:
  // "ABC" counts as 18.
  return s ? s->TextWidth(text, UiGetFont(kTextFont), -1) : static_cast<int>(std::strlen(text)) * 6;
}

}  // namespace

PrgOutputWindow::PrgOutputWindow(const UiRect& rect, AppFrame* frame) : AppWindow(rect, nullptr, nullptr, frame) {
  type = kNumber;
  // Runs once the base class is built, because AddItem places the items relative to realRect and
  // clientRect.
  Restore();
}

// The base destructor runs after this body, so the child items can still be read here.
PrgOutputWindow::~PrgOutputWindow() { Save(); }

// The reverse of the placing in AddItem. With the client area's top at 20 and scrollY_ 30, an item
// for y 51 is put at 20 + 51 - 30 = 41, and 41 - 20 + 30 gives 51 again, so the result does not
// depend on the scrolling.
void PrgOutputWindow::ItemOffset(const UiObject* item, int* x, int* y) const {
  *x = item->realRect.left - realRect.left;
  *y = item->realRect.top - clientRect.top + scrollY_;
}

std::vector<std::string> PrgOutputWindow::Texts(uint8_t itemType) const {
  std::vector<std::string> out;
  for (const UiObject* o = firstChild; o; o = o->next)
    if (o->type == itemType) {
      const char* text = static_cast<const UiTextButton*>(o)->Text();
      out.emplace_back(text ? text : "");
    }
  return out;
}

UiObject* PrgOutputWindow::AddItem(uint8_t itemType, int x, int y, int width, const char* text, uint16_t style,
                                   bool toEnd) {
  const int left = realRect.left + x;
  const int top = clientRect.top + y - scrollY_;
  auto* item = new UiTextButton(left, top, std::max(width, 1), text, 0, style, kTextFont);
  item->type = itemType;
  // Takes the focus and pen bits off, which leaves the item for display alone.
  item->status &= static_cast<uint16_t>(~(kUiCanFocus | kUiPenInput));
  // Printing appends, so list order is printing order. Restore adds in front instead, which
  // matches the reversed order Save writes.
  if (toEnd) {
    AddToEnd(item, false);
  } else {
    UiObject::Add(item, false);
  }
  return item;
}

void PrgOutputWindow::ShowArea(int top, int bottom) {
  // The text area scrolls so that the rows top..bottom show.
  const int visible = clientRect.bottom - clientRect.top + 1;
  // Example with 95 visible rows, scrollY_ 0 and a line at rows 101 to 110: 110 is not below 95,
  // so the least scroll is 110 - 95 + 1 = 16. Rounded up to a line's top (1, 11, 21 ...) it
  // becomes 21, and rows 21 to 115 show.
  int wanted = scrollY_;
  if (bottom - wanted >= visible) {
    // By whole line steps, so that the top line shows whole rather than cut by the edge.
    const int first = kEmptyLineY + kLineStep;
    wanted = bottom - visible + 1;
    wanted = first + (wanted - first + kLineStep - 1) / kLineStep * kLineStep;
  }
  // Comes after the bottom rule and so wins over it: when the rows do not all fit, the top one
  // shows.
  if (top < wanted) wanted = top;
  wanted = std::max(wanted, 0);
  if (wanted == scrollY_) return;
  // Negative when the area scrolls further down, as the items then move up.
  const int dy = scrollY_ - wanted;
  for (UiObject* o = firstChild; o; o = o->next)
    if (IsItem(o)) MoveItem(o, dy);
  scrollY_ = wanted;
}

void PrgOutputWindow::PrintLine(const char* text) {
  // The first line goes to y 1 and the thirtieth to 291. Since 291 + 10 passes 300, the next one
  // keeps lineY_ at 291 and moves the others up.
  if (lineY_ + kLineStep > kArea) {
    // Every line moves up one step; those that leave the top go.
    std::vector<UiObject*> gone;
    for (UiObject* o = firstChild; o; o = o->next) {
      // Located texts are passed over here and stay where they were put while the printed lines
      // move.
      if (o->type != kLineItem) continue;
      int x = 0, y = 0;
      ItemOffset(o, &x, &y);
      if (y - kLineStep < 0) {
        gone.push_back(o);
      } else {
        MoveItem(o, -kLineStep);
      }
    }
    // Destroyed after the walk, since destroying an item inside it would take away the next link
    // the loop needs.
    for (UiObject* o : gone) DestroyChild(o, false);
  } else {
    lineY_ += kLineStep;
  }
  AddItem(kLineItem, 0, lineY_, TextWidthOf(text) + 2, text, kItemStyle | 0x20, true);
  ShowArea(lineY_, lineY_ + kLineStep - 1);
  Redraw();
}

void PrgOutputWindow::Locate(int column, int row, const char* text) {
  for (UiObject* o = firstChild; o; o = o->next) {
    if (o->type != kLocatedItem) continue;
    int x = 0, y = 0;
    ItemOffset(o, &x, &y);
    if (x == column && y == row) {
      DestroyChild(o, false);
      // The walk must stop here, as the item it stands on is gone.
      break;
    }
  }
  // The text is cut at the right edge of the area: 60 pixels of text at column 280 get 20, not 62.
  // From column 300 on the result is zero or less, which AddItem raises to 1.
  const int width = std::min(TextWidthOf(text) + 2, kArea - column);
  AddItem(kLocatedItem, column, row, width, text, kItemStyle | 0x20, true);
  Redraw();
}

// Collects the items first and destroys them in a second pass, so the list is not changed while it
// is walked. With lineY_ back at -9 the next line is printed at y 1.
void PrgOutputWindow::Clear() {
  std::vector<UiObject*> items;
  for (UiObject* o = firstChild; o; o = o->next)
    if (IsItem(o)) items.push_back(o);
  for (UiObject* o : items) DestroyChild(o, false);
  lineY_ = kEmptyLineY;
  scrollY_ = 0;
  Redraw();
}

int PrgOutputWindow::Save() {
  std::vector<uint8_t> data;
  PutWord(data, static_cast<uint32_t>(lineY_));
  PutWord(data, static_cast<uint32_t>(clientRect.bottom - clientRect.top + 1));
  std::vector<const UiObject*> items;
  for (const UiObject* o = firstChild; o; o = o->next)
    if (IsItem(o)) items.push_back(o);
  // Reverse list order: the restore adds each item in front.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const auto* item = static_cast<const UiTextButton*>(*it);
    const char* text = item->Text() ? item->Text() : "";
    const size_t n = std::strlen(text) + 1;
    // Rounds the length with its zero byte up to a multiple of four, so that records stay word
    // sized: "ABC" takes 4 bytes, "ABCD" takes 8.
    const size_t padded = (n + 3) & ~size_t{3};
    if (padded > 0xFFFF) continue;  // an item's text never comes near this
    const uint32_t kind = item->type == kLineItem ? 1u : 2u;
    // Kind in the top four bits, font class from bit 16, text length in the low 16. A printed
    // "ABC" of class 4 gives 0x10040004.
    PutWord(data, kind << 28 | static_cast<uint32_t>(FontClass(item->style)) << 16 | static_cast<uint32_t>(padded));
    int x = 0, y = 0;
    ItemOffset(item, &x, &y);
    PutWord(data, static_cast<uint32_t>(x));
    PutWord(data, static_cast<uint32_t>(y));
    const size_t at = data.size();
    data.resize(at + padded, 0);
    std::memcpy(&data[at], text, n);
  }
  // A zero header word marks the end; no real record has one, as its kind is 1 or 2.
  PutWord(data, 0);
  McsChangeBitsGuard unnoticed;
  const int code =
      McsWriteVariable(kWorkFolder, kWinWk, kWinWkType, static_cast<uint32_t>(data.size()), data.data());
  // An older copy must not stay behind, or the next window would show output that is out of date.
  if (code != kMcsOk) McsDeleteVariable(kWorkFolder, kWinWk);
  return code;
}

void PrgOutputWindow::Restore() {
  uint8_t varType = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (McsFindVariable(kWorkFolder, kWinWk, &varType, nullptr, &data, &size) != kMcsOk || varType != kWinWkType ||
      !data || size < kHeaderBytes)
    return;
  // The variable's bytes are copied first: creating items may move main memory.
  const std::vector<uint8_t> bytes(data, data + size);
  const int32_t storedLineY = static_cast<int32_t>(ReadWord(bytes.data()));
  // Keeps the last line within -9 to 291, the range PrintLine itself produces, whatever the
  // variable holds.
  lineY_ = std::clamp<int32_t>(storedLineY, kEmptyLineY, kArea + 1 - kLineStep);
  size_t at = kHeaderBytes;
  while (at + 4 <= bytes.size()) {
    const uint32_t header = ReadWord(&bytes[at]);
    if (header == 0) break;
    const uint32_t kind = header >> 28;
    const uint32_t fontClass = header >> 16 & 0xF;
    const size_t length = header & 0xFFFF;
    // A record that runs past the variable, names no item kind or holds no
    // terminated text ends the restore with the items read so far.
    if (kind != 1 && kind != 2) break;
    // The loop condition ensures that at lies within the data, so the subtraction cannot wrap.
    if (length == 0 || bytes.size() - at < kRecordHead + length) break;
    const char* text = reinterpret_cast<const char*>(&bytes[at + kRecordHead]);
    if (!std::memchr(text, 0, length)) break;
    const int x = std::clamp<int32_t>(static_cast<int32_t>(ReadWord(&bytes[at + 4])), 0, kArea);
    const int y = std::clamp<int32_t>(static_cast<int32_t>(ReadWord(&bytes[at + 8])), 0, kArea);
    const uint16_t style = kItemStyle | (fontClass == 1 || fontClass == 2 ? kClassStyle[fontClass] : 0x20);
    const int width = kind == 2 ? std::min(TextWidthOf(text) + 2, std::max(kArea - x, 1)) : TextWidthOf(text) + 2;
    AddItem(kind == 1 ? kLineItem : kLocatedItem, x, y, width, text, style, false);
    at += kRecordHead + length;
  }
}

void PrgOutputWindow::Resize(const UiRect& rect) {
  AppWindow::Resize(rect);
  CheckScrollBars();
}

ToolBar* PrgOutputWindow::CreateToolBar() {
  ToolBar* bar = AppWindow::CreateToolBar();
  if (bar) {
    auto* button = new UiPrompt(ToolButtonRect(), "VAR", kToolButtonId, kUiCtlEnabled);
    bar->AddToolButton(button, false);
  }
  return bar;
}

void PrgOutputWindow::Redraw() {
  if (!(status & kUiVisible)) return;
  if (UiScreen* s = UiGetScreen()) {
    s->Invalidate(clientRect);
    Draw();
  }
}

int16_t PrgOutputWindow::Message(UiMessage& m) {
  uint16_t command = 0, signal = 0;
  // The command arrives either as the message type itself or packed into a signal, of which just
  // signal 8 counts.
  const bool isCommand = m.type == kClearCommand ||
                         (UiSignalSplit(m.type, &command, &signal) && signal == 8 && command == kClearCommand);
  if (isCommand) {
    Clear();
    return 0;
  }
  return AppWindow::Message(m);
}

PrgOutputWindow* PrgFindOutputWindow() {
  AppFrame* frame = CurrentAppFrame();
  if (!frame) return nullptr;
  AppWindow* active = frame->Active();
  if (active && active->type == PrgOutputWindow::kNumber) return static_cast<PrgOutputWindow*>(active);
  AppWindow* other = active ? frame->OtherPane(active) : nullptr;
  if (other && other->type == PrgOutputWindow::kNumber) {
    frame->SetActiveWindow(other);
    return static_cast<PrgOutputWindow*>(other);
  }
  auto* window = new PrgOutputWindow(frame->OtherPaneRect(active), frame);
  frame->SetPaneWindow(active, window, false);
  if (ObjectManager* manager = UiGetObjectManager()) manager->SetFocus(window);
  return window;
}

void PrgRedrawFrame() {
  if (AppFrame* frame = CurrentAppFrame()) frame->RedrawApplicationArea();
}
