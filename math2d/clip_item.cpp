// The text clipboard item.
#include "math2d/clip_item.h"

#include <cstring>

// A text with a carriage return or a line feed offers two kinds, text and lines; "ab" offers text
// alone.
bool ClipTextItem::HasKind(int kind) const {
  if (kind == kClipKindText) return true;
  if (kind == kClipKindLines) return std::strchr(text_.Text(), '\r') || std::strchr(text_.Text(), '\n');
  return false;
}

void ClipTextItem::CopyText(MbString* out) const {
  if (out) *out = text_;
}
