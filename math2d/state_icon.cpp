/*
 * Counts the pictures up to the null entry and swaps the shown bitmap by index.
 */
#include "math2d/state_icon.h"

#include "ui/ui_screen.h"

StateIcon::StateIcon(const UiRect& rect, const UiBitmap* const* pictures, uint16_t objectId, uint16_t styleBits)
    : UiIcon(rect, pictures ? pictures[0] : nullptr, objectId, styleBits, kType, false), pictures_(pictures) {
  while (pictures_ && count_ < 256 && pictures_[count_]) ++count_;
}

int StateIcon::Select(int index) {
  // A null table leaves the count at 0, so each index is refused and 0 returned.
  if (index < 0 || index >= count_) return index_;
  index_ = index;
  SetBitmap(pictures_[index]);
  if ((status & kUiVisible) && UiGetScreen()) {
    UiGetScreen()->Invalidate(clipRect);
    Draw();
  }
  return index_;
}
