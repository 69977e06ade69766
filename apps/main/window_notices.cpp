// The progress indicator over the status line, window notices and the two queue routines.
#include "apps/main/window_notices.h"

#include "apps/main/main_globals.h"
#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/object_manager.h"
#include "ui/ui_progress.h"
#include "ui/ui_screen.h"
#include "ui/ui_status_line.h"

namespace {

constexpr uint16_t kProgressStyle = 0x1101;
constexpr uint16_t kMsgNotice3888 = 3888;
constexpr uint16_t kMsgNotice3889 = 3889;

UiObject* FrameStatusLine() {
  AppFrame* frame = CurrentAppFrame();
  return frame ? frame->FindChildByType(UiStatusLine::kType) : nullptr;
}

// Nothing is posted without a queue. PushUnique keeps repeated notices with the same type and
// value from piling up.
void PostUnique(uint16_t type, uint16_t value) {
  MessageQueue* q = UiGetMessageQueue();
  if (!q) return;
  UiMessage m;
  m.type = type;
  m.data = value;
  q->PushUnique(m);
}

// Keeps every message up to the noted one, drops those behind it; with nothing noted
// (the queue was empty) it drops all.
class DropAfter : public UiMessageMatcher {
 public:
  explicit DropAfter(const UiMessage* noted) : dropping_(noted == nullptr), noted_(noted) {}
  // Relies on being asked about the messages in queue order, first to last, and compares
  // addresses, not contents. The noted message turns dropping on but is itself kept: with A and B
  // pending, B noted and C and D posted later, A and B stay while C and D go.
  bool Matches(const UiMessage& m) const override {
    if (dropping_) return true;
    if (&m == noted_) dropping_ = true;
    return false;
  }

 private:
  // Changed during the walk although Matches is const, so one matcher serves for a single purge.
  mutable bool dropping_;
  const UiMessage* noted_;
};

}  // namespace

UiProgressBar* StatusProgressShow() {
  AppMainGlobals& g = AppMainState();
  if (g.progress) return g.progress;
  UiObject* line = FrameStatusLine();
  ObjectManager* manager = UiGetObjectManager();
  if (!line || !manager) return nullptr;
  const UiRect r = line->realRect;
  auto* bar = new UiProgressBar(UiRect::Of(r.left, r.top + 1, r.right - 1, r.bottom), kProgressStyle, 0, 100, 0);
  bar->RemoveStatus(kUiCanFocus);
  bar->AddStatus(kUiKeptInFront | kUiTopLevel);
  manager->AddTopLevel(bar, true);
  // Noted only once the manager has the bar; from here on Set and Hide find it, and a second Show
  // returns early.
  g.progress = bar;
  return bar;
}

void StatusProgressSet(int value) {
  UiProgressBar* bar = AppMainState().progress;
  if (!bar) return;
  UiScreen* s = UiGetScreen();
  // The drawing is bracketed for the bar. Without a screen the value is still stored in the bar.
  if (s) s->BeginDraw(bar);
  bar->SetValue(static_cast<int16_t>(value), true);
  if (s) s->EndDraw();
}

void StatusProgressHide() {
  AppMainGlobals& g = AppMainState();
  UiProgressBar* bar = g.progress;
  if (!bar) return;
  // Cleared before the bar is destroyed, so that nothing running during the destruction can reach
  // it through the global state.
  g.progress = nullptr;
  if (ObjectManager* manager = UiGetObjectManager()) {
    manager->Destroy(bar);
  } else {
    delete bar;
  }
  // The bar covered the status line, so its area is invalidated and the line drawn at once instead
  // of at some later redraw.
  if (UiObject* line = FrameStatusLine()) {
    if (UiScreen* s = UiGetScreen()) {
      s->Invalidate(line->realRect);
      s->BeginDraw(line);
      line->Draw();
      s->EndDraw();
    }
  }
}

UiProgressBar* StatusProgressIndicator() { return AppMainState().progress; }

void PostNotice3888(uint16_t value) { PostUnique(kMsgNotice3888, value); }
void PostNotice3889(uint16_t value) { PostUnique(kMsgNotice3889, value); }

int16_t NotifyPaneWindows(const WindowNotice& notice) {
  AppFrame* frame = CurrentAppFrame();
  if (!frame) return 0;
  AppWindow* active = frame->Active();
  AppWindow* windows[3] = {active, frame->OtherPane(active), frame->BaseWindow()};
  // A handler may close windows: keep the three alive until every one was asked.
  WindowRef keep[3] = {WindowRef(windows[0]), WindowRef(windows[1]), WindowRef(windows[2])};
  int16_t answer = 0;
  for (int i = 0; i < 3; ++i) {
    AppWindow* w = windows[i];
    // One window can fill several of the three places, for example when the active window is also
    // the base window; the comparisons with the earlier places let it be asked just once.
    if (!w || w == notice.leaveOut || (i > 0 && w == windows[0]) || (i > 1 && w == windows[1])) continue;
    if (static_cast<const void*>(w->Model()) != notice.match) continue;
    // Each window gets its own copy, so the target set here and any change by a handler do not
    // reach the next window. The link is cleared because the copy belongs to no queue.
    UiMessage m = notice.message;
    m.target = w;
    m.next = nullptr;
    if (notice.post) {
      if (MessageQueue* q = UiGetMessageQueue()) q->PushUnique(m);
    } else {
      // A later handler's answer replaces an earlier one; posting leaves the answer as it was.
      answer = w->Message(m);
    }
  }
  return answer;
}

void RunAndDropPosted(const std::function<void()>& callback) {
  if (!callback) return;
  MessageQueue* q = UiGetMessageQueue();
  // Must be taken before the callback runs, as it marks the border between older messages and
  // those the callback posts.
  const UiMessage* noted = q ? q->LastMessage() : nullptr;
  callback();
  if (q) q->PurgeMatching(DropAfter(noted));
}

bool DestroyMessageSelector::Matches(const UiMessage& m) const {
  // Once a message is taken everything else is refused, so a purge with this selector removes at
  // most one message and later destroy messages stay queued.
  if (taken_ || m.type != kUiMsgDestroy || !m.target) return false;
  taken_ = true;
  // Copied because the purge removes the original from the queue; the copied link would still
  // point into the queue, so it is cleared.
  message_ = m;
  message_.next = nullptr;
  return true;
}

void DispatchSelected() {
  MessageQueue* q = UiGetMessageQueue();
  ObjectManager* manager = UiGetObjectManager();
  if (!q || !manager) return;
  for (;;) {
    // Each pass needs a fresh selector, as a used one matches nothing more. Dispatching comes
    // after the purge has ended, so a handler may post further destroy messages; a later pass
    // picks them up, and the loop ends when a pass finds none.
    DestroyMessageSelector selector;
    q->PurgeMatching(selector);
    if (!selector.Taken()) return;
    UiMessage m = selector.Message();
    manager->Dispatch(m);
  }
}
