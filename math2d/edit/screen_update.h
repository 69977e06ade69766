// The one screen update of a change to a control: opened when the control can draw (it is
// visible and a screen exists), closed at the end of the scope.
#pragma once

#include "ui/ui_object.h"
#include "ui/ui_screen.h"

class ScreenUpdate {
 public:
  explicit ScreenUpdate(UiObject* control) {
    if (control->status & kUiVisible) screen_ = UiGetScreen();
    if (screen_) screen_->BeginDraw(control);
  }
  ~ScreenUpdate() {
    if (screen_) screen_->EndDraw();
  }
  ScreenUpdate(const ScreenUpdate&) = delete;
  ScreenUpdate& operator=(const ScreenUpdate&) = delete;

 private:
  UiScreen* screen_ = nullptr;
};
