/*
 * Paints a page from back to front: frame, checkerboard, a blank rectangle one pixel larger than
 * each child without style bit 0x4000, then the children and the corner. Both ways of adding a
 * child take away its focus status and set the kept-in-front one before the base class inserts it,
 * so insertion already sees the final status. A hidden page draws nothing.
 */
#include "ui/key_page.h"

#include "ui/ui_screen.h"

namespace {

struct Checkerboard {
  uint8_t pixels[16 * 4];
  UiBitmap bitmap;
  Checkerboard() {
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 16; ++x) pixels[y * 16 + x] = static_cast<uint8_t>((x + y) & 1);
    bitmap.Borrow(pixels, 16, 4, 8, 255);
  }
};

}  // namespace

const UiBitmap* KeyPageBackground() {
  static const Checkerboard board;
  return &board.bitmap;
}

KeyPage::KeyPage(const UiRect& rect, uint16_t style) : UiWindow(rect, style) {
  colours[0] = 0;
  status = static_cast<uint16_t>((status & ~kUiCanFocus) | kUiKeptInFront);
}

void KeyPage::Add(UiObject* child, bool redraw) {
  child->RemoveStatus(kUiCanFocus);
  child->AddStatus(kUiKeptInFront);
  UiWindow::Add(child, redraw);
}

void KeyPage::AddToEnd(UiObject* child, bool redraw) {
  child->RemoveStatus(kUiCanFocus);
  child->AddStatus(kUiKeptInFront);
  UiObject::AddToEnd(child, redraw);
}

void KeyPage::Refresh() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  // Invalidated before drawing, because LcdScreen's EndDraw presents only when an invalidation is
  // pending.
  s->Invalidate(clipRect);
  Draw();
}

void KeyPage::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible) || (style & 0x4000)) return;
  s->BeginDraw(this);
  DrawFrame(true);
  s->TileBitmap(this, UiRect::Of(clientRect.left + 1, clientRect.top, clientRect.right - 1, clientRect.bottom),
                KeyPageBackground());
  const Brush margin{0, 0, Brush::kFill};
  for (UiObject* c = firstChild; c; c = c->next) {
    if (c->style & 0x4000) continue;
    const UiRect& r = c->realRect;
    s->Rectangle(this, UiRect::Of(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1), margin, 0, kUiReplace);
  }
  DrawChildren();
  DrawCorner();
  s->EndDraw();
}
