/*
 * Draws a progress bar, and a message window that holds one. The bar turns its value into
 * indicatorRect_, the filled part of the client rect, and everything drawn follows from that
 * rectangle: a child control when the bar is solid, separate blocks when it is segmented, and the
 * colour split of the number on top. SetValue recomputes the rectangle before it resizes the child
 * or draws, so both work from the new one. The window lets its base class lay out the message
 * first, then grows itself and puts a 0 to 100 bar into the space gained.
 */
#include "ui/ui_progress.h"

#include <cstdio>

#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"

namespace {

constexpr int kNumberFont = 17;

}  // namespace

UiProgressBar::UiProgressBar(const UiRect& rect, uint16_t styleBits, int16_t minimum, int16_t maximum, int16_t value)
    : UiObject(rect, 0, styleBits), minimum_(minimum), maximum_(maximum), value_(value) {
  colours[0] = 0;
  colours[1] = 1;
  colours[2] = 1;
  colours[3] = 0;
  // The order matters: the client rect must exist before UpdateIndicator measures it, and the
  // control below is built from the result.
  InitClientRect();
  UpdateIndicator();
  if (!(style & kSegmented)) {
    indicator_ = new UiControl(indicatorRect_, 0, (style & kPressedIndicator) ? 0x0004 : 0);
    // The control becomes a child, so the base destructor deletes it; indicator_ only points to
    // it. It stays null for a segmented bar, which Draw and SetValue test for.
    Add(indicator_, true);
  }
  font_ = UiGetFont(kNumberFont);
}

// Scales value_ to pixels from the left edge, or upwards from the bottom when vertical. With a
// client rect from 10 to 109 and a range of 0 to 100, value 25 puts the right edge at 10 + 100 *
// 25 / 100 = 35. Value 100 gives 110, one past the client edge, which the strict comparison in the
// segment loops needs to let the last block through.
void UiProgressBar::UpdateIndicator() {
  indicatorRect_ = clientRect;
  // Without a positive range there is nothing to divide by, and the indicator stays the whole
  // client rect.
  if (maximum_ <= minimum_) return;
  const int32_t range = maximum_ - minimum_, part = value_ - minimum_;
  if (style & kVertical) {
    const int32_t height = clientRect.bottom - clientRect.top + 1;
    indicatorRect_.top = UiClamp16(clientRect.bottom - height * part / range);
  } else {
    const int32_t width = clientRect.right - clientRect.left + 1;
    indicatorRect_.right = UiClamp16(clientRect.left + width * part / range);
  }
}

void UiProgressBar::SetValue(int16_t value, bool redraw) {
  if (value == value_) return;
  const UiRect old = indicatorRect_;
  value_ = value;
  UpdateIndicator();
  // A horizontal bar moves only its right edge. A vertical one keeps that edge and moves its top,
  // so the top has to be compared as well.
  if (old.right == indicatorRect_.right && ((style & kVertical) == 0 || old.top == indicatorRect_.top)) return;
  if (UiScreen* s = UiGetScreen()) s->Invalidate(clientRect);
  if (indicator_) indicator_->Resize(indicatorRect_);
  if (redraw) Draw();
}

// With a maximum equal to the minimum there is no range to take a share of:
// the bar shows 0%.
void UiProgressBar::NumberText(char* out, int size) const {
  if (style & kPercent) {
    const int32_t range = maximum_ - minimum_;
    const int16_t percent = range == 0 ? 0 : static_cast<int16_t>((value_ - minimum_) * 100 / range);
    std::snprintf(out, static_cast<size_t>(size), "%d%%", percent);
  } else {
    std::snprintf(out, static_cast<size_t>(size), "%d", value_);
  }
}

void UiProgressBar::Draw() {
  UiScreen* s = UiGetScreen();
  // This must return before BeginDraw, as EndDraw is reached only at the end.
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  if (!(style & kNoBackground)) DrawFrame(colours[0]);
  if (indicator_) {
    indicator_->SetColour(0, colours[1]);
    indicator_->Draw();
  } else {
    const bool vertical = (style & kVertical) != 0;
    const int extent = vertical ? clientRect.bottom - clientRect.top + 1 : clientRect.right - clientRect.left + 1;
    // A tenth of the length, but at least 5 pixels, so a short bar has fewer than ten blocks.
    const int size = std::max(extent / 10, 5);
    const Brush ink{colours[1], colours[1], Brush::kFill};
    if (vertical) {
      // Blocks climb from the bottom; one is drawn only if its top lies below the indicator's top,
      // so no block is ever cut.
      for (int bottom = clientRect.bottom - 1, top = clientRect.bottom - size + 1; top > indicatorRect_.top;
           bottom -= size, top -= size)
        s->Rectangle(this, UiRect::Of(clientRect.left + 1, top, clientRect.right - 1, bottom), ink, 0, kUiReplace);
    } else {
      // With a client rect from 10 to 109 the blocks are 11 to 19, 21 to 29 and so on, one pixel
      // apart. An indicator edge at 35 shows two of them, since the third would end at 39.
      for (int left = clientRect.left + 1, right = clientRect.left + size - 1; right < indicatorRect_.right;
           left += size, right += size)
        s->Rectangle(this, UiRect::Of(left, clientRect.top + 1, right, clientRect.bottom - 1), ink, 0, kUiReplace);
    }
  }
  if (style & kShowNumber) {
    char text[16];
    NumberText(text, sizeof text);
    const int w = s->TextWidth(text, font_, -1), h = s->TextHeight(text, font_);
    const int x = (clientRect.left + clientRect.right) / 2 - w / 2;
    const int y = (clientRect.top + clientRect.bottom) / 2 - h / 2;
    const UiPoint at{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    const UiRect& all = clipRect;
    // The part over the indicator in colour 3, the rest in colour 2: each band of the one text.
    auto draw = [&](uint8_t colour, const UiRect* band) {
      if (band) {
        s->DrawTextBand(this, at, text, UiTextColours{colour, 0, 0}, font_, UiRect::Intersection(all, *band));
      } else {
        s->DrawText(this, at, text, UiTextColours{colour, 0, 0}, font_, -1);
      }
    };
    const UiRect& ind = indicatorRect_;
    // With equal colours the split would not show, so one plain call does.
    if (colours[2] == colours[3]) {
      draw(colours[2], nullptr);
    } else if (!(style & kVertical)) {
      if (ind.right < x) {
        draw(colours[2], nullptr);
      } else if (ind.right > x + w) {
        draw(colours[3], nullptr);
      } else {
        // Both bands include the column at ind.right, because a rectangle's edges belong to it.
        const UiRect filled = UiRect::Of(x, all.top, ind.right, all.bottom);
        const UiRect empty = UiRect::Of(ind.right, all.top, x + w, all.bottom);
        draw(colours[3], &filled);
        draw(colours[2], &empty);
      }
    } else {
      // The fill rises from the bottom, so an indicator top below the text means that the text
      // lies wholly on the empty part.
      if (ind.top > y + h) {
        draw(colours[2], nullptr);
      } else if (ind.top < y) {
        draw(colours[3], nullptr);
      } else {
        const UiRect filled = UiRect::Of(all.left, ind.top, all.right, y + h);
        const UiRect empty = UiRect::Of(all.left, y, all.right, ind.top);
        draw(colours[3], &filled);
        draw(colours[2], &empty);
      }
    }
  }
  s->EndDraw();
}

UiProgressWindow::UiProgressWindow(const char* title, const char* message, uint16_t styleBits, uint16_t buttons,
                                   uint16_t progressStyle, const UiBitmap* picture, UiObject* owner)
    : UiMessageWindow(title, message, styleBits, buttons, picture, owner), progressStyle_(progressStyle) {
  status &= static_cast<uint16_t>(~kUiCanFocus);
  const bool withButtons = (style & 0x07E0) || (buttons & 0x3F);
  UiRect grown = realRect;
  grown.bottom = UiClamp16(grown.bottom + (withButtons ? 40 : 24));
  // Naming UiWindow calls its Resize directly, past any override in a class between. The client
  // rect grows along, and the bar's position below is taken from it.
  UiWindow::Resize(grown);
  // Moves these children down by 40 without changing their size. The bar is added after the loop
  // and so is not shifted.
  for (UiObject* c = firstChild; c; c = c->next) {
    if (c->type != 11 || (c->status & kUiNonClient)) continue;
    UiRect r = c->realRect;
    r.Offset(0, 40);
    c->Resize(r);
  }
  const int t = (style & 0x07E0) ? clientRect.bottom - 56 : clientRect.bottom - 28;
  bar_ = new UiProgressBar(UiRect::Of(clientRect.left + 10, t, clientRect.right - 10, t + 24), progressStyle_, 0, 100, 0);
  Add(bar_, true);
}
