// FrameTextSource: the small object through which the frame offers a text to
// a drop: it holds the text and puts it, as a clipboard text item, into the
// object slot of whoever asks with message 3854.
#pragma once

#include "ui/mb_string.h"
#include "ui/ui_object.h"

class FrameTextSource : public UiObject {
 public:
  static constexpr uint16_t kDataRequest = 3854;

  FrameTextSource();

  // A data request hands the text to its source.
  int16_t Message(UiMessage& message) override;
  // Keeps the text and takes the focus, so that a drop fetches it.
  void SetText(const char* text);
  const MbString& Text() const { return text_; }

 private:
  MbString text_;
};
