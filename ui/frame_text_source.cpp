#include "ui/frame_text_source.h"

#include "ui/object_manager.h"

FrameTextSource::FrameTextSource() : UiObject(UiRect::Of(0, 0, 0, 0), 0, 0) {}

int16_t FrameTextSource::Message(UiMessage& m) {
  if (m.type != kDataRequest) return UiObject::Message(m);
  if (!m.source || text_.ByteLength() == 0) return 0;
  DeliverText(m.source, text_.Text());
  return 1;
}

void FrameTextSource::SetText(const char* text) {
  text_ = MbString(text ? text : "");
  UiSetFocus(this);
}
