#include "ui/frame_text_source.h"

#include <string>

#include "math2d/edit/clip_item.h"
#include "ui/object_manager.h"

FrameTextSource::FrameTextSource() : UiObject(UiRect::Of(0, 0, 0, 0), 0, 0) {}

int16_t FrameTextSource::Message(UiMessage& m) {
  if (m.type != kDataRequest) return UiObject::Message(m);
  // The asker's object slot receives a text item (an item already there is replaced).
  auto** slot = static_cast<ClipItem**>(m.Pointer());
  if (!slot) return 0;
  delete *slot;
  *slot = new ClipTextItem(text_.Text());
  return 0;
}

void FrameTextSource::SetText(const char* text) {
  if (!text) return;
  std::string kept(text);
  while (!kept.empty() && (kept.back() == '\r' || kept.back() == '\n')) kept.pop_back();
  text_ = MbString(kept.c_str());
  UiSetFocus(this);
}
