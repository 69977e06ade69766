// Small services between long operations and the window system: a progress indicator over
// the frame's status line, notices posted or delivered to the frame's windows, and two
// message-queue routines (run a callback and drop what it posted; handle every pending
// destroy message at once).
#pragma once

#include <cstdint>
#include <functional>

#include "ui/ui_message.h"

class AppWindow;
class UiObject;
class UiProgressBar;

// The progress indicator (0 to 100, style 0x1101: the percentage over a solid bar) over
// the frame's status line, from one pixel below its top to one pixel left of its right
// edge; it never takes the focus and lies above all windows. A second call answers the
// indicator already shown. Null without a frame or a status line.
UiProgressBar* StatusProgressShow();
// Moves the shown indicator to value (it redraws only when the value changes); nothing
// without one.
void StatusProgressSet(int value);
// Takes the indicator away and lets the status line redraw itself; nothing without one.
void StatusProgressHide();
// The indicator while shown, else null.
UiProgressBar* StatusProgressIndicator();

// Post a message of type 3888 (or 3889) with data value, replacing an equal pending one.
void PostNotice3888(uint16_t value);
void PostNotice3889(uint16_t value);

// A notice for the frame's windows: each of the active pane window, the other pane's
// window and the main window (each once) that is not leaveOut and whose model (the object
// it shares with other windows) is match receives message, with itself as target: posted
// when post is set, else handed to its handler.
struct WindowNotice {
  const AppWindow* leaveOut = nullptr;
  const void* match = nullptr;
  UiMessage message;
  bool post = false;
};
// The last handler's answer (0 when none was called).
int16_t NotifyPaneWindows(const WindowNotice& notice);

// When callback is set: notes the last pending message, calls it, then drops every message
// queued after the noted one (every pending message when the queue was empty).
void RunAndDropPosted(const std::function<void()>& callback);

// Takes the first pending destroy message (type 3) that has a target, once.
class DestroyMessageSelector : public UiMessageMatcher {
 public:
  bool Matches(const UiMessage& message) const override;
  bool Taken() const { return taken_; }
  const UiMessage& Message() const { return message_; }

 private:
  mutable bool taken_ = false;
  mutable UiMessage message_;
};
// Handles every pending destroy message now, through the object manager, and leaves the
// other messages where they are.
void DispatchSelected();
