/*
 * Grants memory requests up to a fixed size and ties run actions to the current frame, if any.
 */
#include "math2d/math_services.h"

#include "ui/app_frame.h"

int MemHasFree(int64_t bytes) { return bytes <= 0x7FFFFFFF ? 1 : 0; }

FrameRunTarget::~FrameRunTarget() {
  if (AppFrame* frame = CurrentAppFrame()) frame->ReleaseFocusObject(this);
}

void FrameRunTarget::Register() {
  if (AppFrame* frame = CurrentAppFrame()) frame->SetFocusObject(this);
}
