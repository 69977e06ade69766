// The Clear All notice to the graph window.
#include "apps/graph/graph_post_clear_all.h"

#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/ui_message.h"

namespace {

// Looks in the current frame for a window of type 204, trying the active pane before the other
// one, and pushes a single notice addressed to it on the message queue. Without a frame, a queue
// or such a window it returns silently.
constexpr int kGraphWindowNumber = 204;
constexpr uint16_t kNoticeMessage = 3841;
constexpr uint16_t kClearAllNotice = 1914;

}  // namespace

void GraphPostClearAll() {
  AppFrame* frame = CurrentAppFrame();
  MessageQueue* queue = UiGetMessageQueue();
  if (!frame || !queue) return;
  AppWindow* target = nullptr;
  AppWindow* active = frame->Active();
  if (active && active->type == kGraphWindowNumber) {
    target = active;
  } else if (AppWindow* other = frame->OtherPane(active); other && other->type == kGraphWindowNumber) {
    target = other;
  }
  if (!target) return;
  UiMessage m;
  m.type = kNoticeMessage;
  m.data = kClearAllNotice;
  m.target = target;
  queue->Push(m);
}
