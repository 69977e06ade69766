// The bar's text buttons: drawing with the ellipsis at the right edge.
#include "apps/spreadsheet/ui/sprd_bar_text_button.h"

#include <algorithm>

#include "ui/ui_font.h"
#include "ui/ui_screen.h"

// Draws the bar's text buttons and places new ones side by side. SprdAddTextButton works out the
// free place from the bar's present children, makes the button there, passes on the bar's font if
// the bar holds text, and adds it to the bar. Draw measures the text with the button's font, picks
// its place, shortens it to the room left and paints the children last. Its early return comes
// before BeginDraw, so BeginDraw and EndDraw stay paired.
SprdBarTextButton::SprdBarTextButton(const UiRect& rect, const char* text, uint32_t value)
    : UiTextButton(rect, text, 0, kStyle) {
  userValue = value;
}

void SprdBarTextButton::Draw() {
  UiScreen* s = UiGetScreen();
  if (!(status & kUiVisible) || !s) return;
  s->BeginDraw(this);
  const uint8_t* palette = (style & kUiCtlBare) && parent ? parent->colours : colours;
  const bool selected = (status & kUiFocusChain) != 0;
  const uint8_t back = selected ? palette[2] : palette[0];
  const uint8_t ink = selected ? palette[3] : palette[2];
  if (!(style & kUiCtlBare)) s->Rectangle(this, realRect, Brush{back, back, Brush::kFill}, 0, kUiReplace);
  const char* text = Text();
  if (text && *text) {
    const UiFont* font = GetFont();
    // The clip is narrowed for the text alone and put back before the children are drawn.
    const UiRect savedClip = clipRect;
    clipRect.IntersectWith(clientRect);
    const int width = s->TextWidth(text, font, -1);
    const int height = s->TextHeight(text, font);
    const int clientWidth = clientRect.Width();
    const int y = clientRect.top + (clientRect.Height() - height) / 2;
    int x;
    // A text that is too wide starts at the left, so its beginning stays visible.
    if (width > clientWidth || width <= 0) {
      x = clientRect.left + 1;
    } else {
      x = (style & kUiCtlRight) ? clientRect.right - width : clientRect.left + (clientWidth - width) / 2;
      // The one-pixel margin gives way to a text that fits exactly, which is drawn
      // whole rather than losing its last column to an ellipsis.
      x = std::max<int>(x, width < clientWidth ? clientRect.left + 1 : clientRect.left);
    }
    const int right = clientRect.right;
    bool cut = false;
    // The right edge is inclusive, hence the + 1: from x 10 to right 49 there are 40 pixels.
    const int kept = UiFitTextBytes(text, font, right - x + 1, &cut);
    const UiTextColours colours{ink, back, UiTextColours::kPaper};
    UiPoint at;
    at.SetClamped(x, y);
    if (kept > 0) s->DrawText(this, at, text, colours, font, kept);
    static const char kEllipsis[] = {static_cast<char>(kUiEllipsisCode >> 8),
                                     static_cast<char>(kUiEllipsisCode & 0xFF), '\0'};
    const int e = s->TextWidth(kEllipsis, font, -1);
    // With right 49 and an ellipsis 6 wide it covers 44 to 49. It is left out where it would start
    // before the text does.
    if (cut && right - x + 1 - e >= 0) {
      at.SetClamped(right - e + 1, y);
      s->DrawText(this, at, kEllipsis, colours, font, -1);
    }
    clipRect = savedClip;
  }
  DrawChildren();
  s->EndDraw();
}

SprdBarTextButton* SprdAddTextButton(UiObject* bar, int width, uint32_t value, const char* text) {
  if (!bar) return nullptr;
  int left = bar->realRect.left;
  // The largest right edge counts, not the last child's. After a child ending at 59 the new button
  // starts at 62, and with width 40 it ends at 101.
  for (UiObject* child = bar->firstChild; child; child = child->next)
    left = std::max<int>(left, child->realRect.right + 3);
  if (!bar->firstChild) left = bar->realRect.left;
  const UiRect rect = UiRect::Of(left, bar->realRect.top + 1, left + width - 1, bar->realRect.bottom);
  auto* button = new SprdBarTextButton(rect, text, value);
  if (const UiTextHolder* holder = dynamic_cast<const UiTextHolder*>(bar)) button->SetFont(holder->GetFont());
  bar->Add(button, true);
  return button;
}
