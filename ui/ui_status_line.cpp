// The status line and its size grip.
#include "ui/ui_status_line.h"

#include <algorithm>
#include <vector>

#include "ui/ui_bitmap.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"

namespace {

// Places a strip of text items along the bottom of its parent and paints it with a resize grip.
// Message triggers Layout, which sizes the line from the parent's rectangle, stretches the item in
// last_ and lets FitItems share out the widths. AddItem appends items and moves last_ to the
// newest, while SetItemText refits after a text change and redraws as little as it can. Item
// rectangles are in the same coordinates as the line's own, so moving the line means moving them
// too.
constexpr uint16_t kItemStyle = 0x2041;  // text copied, left-aligned, filled; never focused
constexpr int kGripWidth = 13;
constexpr int kGripHeight = 12;

struct Grip {
  uint8_t pixels[kGripWidth * kGripHeight];
  UiBitmap bitmap;
  Grip() {
    // The sum x + y picks the pixel: 10 gives 0xFF, the value also passed to Borrow, 11 gives 0
    // and 12 gives 1, so stripes run along the anti-diagonals.
    for (int y = 0; y < kGripHeight; ++y)
      for (int x = 0; x < kGripWidth; ++x)
        pixels[y * kGripWidth + x] = x + y < 11 ? 0xFF : (x + y) % 2 == 0 ? 1 : 0;
    bitmap.Borrow(pixels, kGripWidth, kGripHeight, 8, 0xFF);
  }
};

int FontHeight(const UiFont* font) {
  UiScreen* s = UiGetScreen();
  return s ? s->TextHeight("A", font) : UiFontHeight(6);
}

}  // namespace

const UiBitmap* UiSizeGripImage() {
  // Built on the first call and kept until the program ends, so the returned pointer stays valid.
  static const Grip grip;
  return &grip.bitmap;
}

UiStatusLine::UiStatusLine() : UiObject(0, kUiFrameFilled), font_(UiGetFont(6)) {
  type = kType;
  colours[0] = 0;
  // The width of 100 is provisional; Layout sets the real one from the parent.
  realRect = clientRect = clipRect = UiRect::Of(0, 0, 100, FontHeight(font_));
  status |= 0x0028;
}

int16_t UiStatusLine::Message(UiMessage& m) {
  // Layout comes first, so the base class handles the message with the new geometry in place.
  if (m.type == kUiMsgShow || m.type == 23) Layout();
  UiObject::Message(m);
  return 0;
}

void UiStatusLine::Layout() {
  if (!parent) return;
  const UiRect p = parent->realRect;
  const int inset = (parent->style & kUiFrameWide) ? 3 : !(parent->style & kUiFrameFilled) ? 2 : 0;
  const int bottom = p.bottom - inset;
  // With a wide frame and a parent ending at right 300, bottom 200, the inset is 3 and the line
  // ends at 269, 197.
  const int right = p.right - inset - 28;
  SendResizeMessage(this, UiRect::Of(p.left + inset, bottom - FontHeight(font_), right, bottom));
  if (ParentResizable()) clientRect.right = UiClamp16(realRect.right - 11);
  if (last_) {
    const UiRect& r = last_->realRect;
    last_->Resize(UiRect::Of(r.left, r.top, realRect.right - (ParentResizable() ? 12 : 1), r.bottom));
  }
  FitItems();
}

// Returning false means no item was resized, which SetItemText relies on to redraw just one item.
bool UiStatusLine::FitItems() {
  UiScreen* s = UiGetScreen();
  if (!s || !last_ || last_->parent != this) return false;
  std::vector<UiTextButton*> items;
  for (UiObject* c = firstChild; c; c = c->next)
    if (c->type == 17) items.push_back(static_cast<UiTextButton*>(c));
  if (items.empty()) return false;
  // What each text needs: its width, the separator left of it and a pixel of paper.
  std::vector<int> need, width;
  int shortage = 0;
  for (UiTextButton* item : items) {
    const char* text = item->Text();
    // An empty text needs 0, so the item's whole width can be given away.
    need.push_back(text && *text ? s->TextWidth(text, item->GetFont(), -1) + 2 : 0);
    width.push_back(item->realRect.Width());
    shortage += std::max(0, need.back() - width.back());
  }
  if (shortage == 0) return false;
  const int end = last_->realRect.right;
  const int left = items.front()->realRect.left;
  for (size_t i = 0; i < items.size(); ++i) width[i] = std::max(width[i], need[i]);
  auto total = [&]() {
    int sum = 0;
    for (size_t i = 0; i < items.size(); ++i) sum += width[i] + (i ? 3 : 0);
    return sum;
  };
  // Short items were widened above; the excess is now taken a pixel at a time from the item with
  // the most spare room, the last one included. Widths 50 and 50 with needs 60 and 20 become 60
  // and 50, 113 with the gap; in 103 columns the second shrinks to 40.
  for (int over = total() - (end - left + 1); over > 0; --over) {
    size_t widest = items.size();
    for (size_t i = 0; i < items.size(); ++i)
      if (width[i] > need[i] && (widest == items.size() || width[i] - need[i] > width[widest] - need[widest]))
        widest = i;
    // No item has spare room left, so the remaining excess is cut at the line's end below.
    if (widest == items.size()) break;
    --width[widest];
  }
  int x = left;
  for (size_t i = 0; i < items.size(); ++i) {
    const UiRect& r = items[i]->realRect;
    // Never past the line's end: where the texts together are too wide the last ones are cut.
    const int right = items[i] == last_ ? end : std::min(end, x + width[i] - 1);
    items[i]->Resize(UiRect::Of(x, r.top, right, r.bottom));
    // Leaves three free columns, the same gap that total() counts.
    x = right + 4;
  }
  return true;
}

void UiStatusLine::SetFont(const UiFont* font) {
  if (!font) return;
  font_ = font;
  // Read before the resize, because the parent's client area is later shifted by the difference: a
  // line growing from 10 to 14 pixels moves its top, and the client bottom, up by 4.
  const int oldTop = realRect.top;
  const int top = realRect.bottom - FontHeight(font);
  SendResizeMessage(this, UiRect::Of(realRect.left, top, realRect.right, realRect.bottom));
  for (UiObject* c = firstChild; c; c = c->next)
    if (c->type == 17) c->Resize(UiRect::Of(c->realRect.left, top + 2, c->realRect.right, realRect.bottom - 1));
  if ((status & kUiVisible) && parent) {
    parent->clientRect.bottom = UiClamp16(parent->clientRect.bottom + (top - oldTop));
    parent->Resize(parent->realRect);
    parent->Draw();
  }
}

UiTextButton* UiStatusLine::AddItem(int width, uint16_t itemId, const char* text) {
  int left = realRect.left;
  // Children of every type count here, not just text items; after one ending at column 49 the next
  // starts at 52.
  for (UiObject* c = firstChild; c; c = c->next)
    if (left < c->realRect.right) left = c->realRect.right + 3;
  auto* item =
      new UiTextButton(UiRect::Of(left, realRect.top + 1, left + width - 1, realRect.bottom), text, itemId, kItemStyle);
  item->SetFont(font_);
  // The line's room is shared out by FitItems; what still does not fit ends in the overflow mark.
  item->SetFitText(true);
  AddToEnd(item, true);
  last_ = item;
  return item;
}

UiTextButton* UiStatusLine::FindItem(uint16_t itemId) const {
  for (UiObject* c = firstChild; c; c = c->next)
    if (c->type == 17 && c->id == itemId) return static_cast<UiTextButton*>(c);
  return nullptr;
}

void UiStatusLine::SetItemText(uint16_t itemId, const char* text) {
  UiTextButton* item = FindItem(itemId);
  UiScreen* s = UiGetScreen();
  if (!item) return;
  if (s) s->BeginDraw(this);
  // The text must be set before FitItems, which measures what the item holds.
  item->SetText(text);
  if (FitItems()) {
    Draw();
  } else {
    item->Draw();
    DrawGrip(item);
  }
  if (s) s->EndDraw();
}

void UiStatusLine::DrawGrip(const UiTextButton* item) {
  // An item stretched by Layout ends at realRect.right - 12, so it passes this test and the grip
  // is painted again after it.
  if (item && item->realRect.right < realRect.right - 13) return;
  if (!ParentResizable()) return;
  if (UiScreen* s = UiGetScreen())
    s->DrawBitmap(this, UiPoint{UiClamp16(realRect.right - 12), UiClamp16(realRect.bottom - 12)}, UiSizeGripImage(),
                  false, kUiReplace);
}

void UiStatusLine::Draw() {
  UiScreen* s = UiGetScreen();
  if (!parent || !s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  s->Rectangle(this, realRect, Brush{colours[0], colours[0], Brush::kFill}, 0, kUiReplace);
  // Drawn through the parent because it runs on to the parent's right edge, beyond this line's own
  // rectangle.
  s->Line(parent, realRect.left, realRect.top, parent->realRect.right, realRect.top, Brush{1, 1, 0}, 1, kUiReplace);
  // Repaints one pixel of the rule just drawn, so it has to come after it.
  if (parent->style & kUiFrameWide)
    s->Rectangle(this, UiRect::Of(realRect.right, realRect.top, realRect.right, realRect.top), Brush{0, 0, Brush::kFill},
                 0, kUiReplace);
  DrawChildren();
  // After the children, so that the grip lies over the last item.
  if (ParentResizable()) DrawGrip(nullptr);
  s->EndDraw();
}
