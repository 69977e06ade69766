// The editors and the graph-family window told of changed graph settings.
#include "apps/graph/editor_notify.h"

#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/ui_screen.h"

namespace {

// Commands go to the open editors first, then one graph-family window is asked whether it may
// leave, and it is closed and the frame redrawn only if it agrees while window 213 is present.
constexpr int kCommandRebuild = 3188;
constexpr int kCommandReread = 3121;

void SendCommand(AppWindow* w, int command) {
  UiMessage m;
  // A menu command travels as command * 16 + 136: 3121 becomes 50072, which still fits in 16 bits.
  m.type = static_cast<uint16_t>(command * 16 + 136);
  m.data = static_cast<uint16_t>(command);
  w->Message(m);
}

}  // namespace

void AppNotifyEditors(int flag) {
  AppFrame* frame = CurrentAppFrame();
  if (!frame) return;
  for (int number : {208, 209, 210, 211}) {
    AppWindow* editor = frame->FindWindowByNumber(number);
    if (!editor) continue;
    // Its handler may close it: it stays alive until the call has returned.
    WindowRef keep(editor);
    SendCommand(editor, (number == 208 || number == 209) && flag ? kCommandRebuild : kCommandReread);
  }
  AppWindow* shown = nullptr;
  for (int number : {204, 207, 205, 218})
    if ((shown = frame->FindWindowByNumber(number))) break;
  if (!shown) return;
  WindowRef keep(shown);
  UiMessage ask;
  ask.type = kUiMsgAskLeave;
  ask.source = frame;
  const int16_t answer = shown->Message(ask);
  // Run before window 213 is looked up, so the lookup sees what the pending messages changed.
  if (MessageQueue* q = UiGetMessageQueue()) q->ProcessPending();
  if (answer != 0 || !frame->FindWindowByNumber(213)) return;
  if (frame->CloseWindow(shown)) {
    if (UiScreen* s = UiGetScreen()) {
      s->Invalidate(frame->realRect);
      s->BeginDraw(frame);
      frame->Draw();
      s->EndDraw();
    }
  }
}
