#include "ui/host_keys.h"

#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/object_manager.h"
#include "ui/soft_keyboard.h"
#include "ui/ui_dialog_window.h"
#include "ui/ui_message.h"
#include "ui/ui_system.h"

namespace {

// The frame's "Keyboard" entry and the signal a chosen menu entry posts.
constexpr uint16_t kKeyboardCommand = 46;
constexpr uint16_t kChosenSignal = 8;

void Post(const UiMessage& m) {
  if (MessageQueue* q = UiGetMessageQueue()) q->Push(m);
}

}  // namespace

void UiPressKey(uint16_t code) {
  UiMessage m;
  m.type = kUiMsgCommand;
  // The code both as the message's data and as its command (handlers read either).
  m.SetCommand(code);
  Post(m);
}

void UiPressKeyboardKey() {
  // While a dialog runs modally the frame's menu is out of reach: a dialog that takes typing
  // brings the keyboard itself.
  if (ObjectManager* m = UiGetObjectManager(); m && m->ModalDepth() > 0) return;
  AppFrame* frame = CurrentAppFrame();
  if (!frame) {
    SoftKeyboardToggle();
    return;
  }
  // The entry sits in the active window's bar and posts to that window, which hands the
  // frame's commands on to the frame.
  UiMessage m;
  m.type = static_cast<uint16_t>(kUiMsgSignalBase + kKeyboardCommand * 16 + kChosenSignal);
  m.data = kKeyboardCommand;
  m.target = frame->Active() ? static_cast<UiObject*>(frame->Active()) : frame;
  Post(m);
}

UiObject* UiMenuKeyTarget() {
  ObjectManager* m = UiGetObjectManager();
  if (!m || m->ModalDepth() > 0) return nullptr;
  for (UiObject* c = m->firstChild; c; c = c->next) {
    if (!(c->status & kUiVisible) || c->type < 150) continue;
    if (auto* w = dynamic_cast<UiDecoratedWindow*>(c); w && w->Menu()) return w;
  }
  return nullptr;
}

void UiPressMenuKey() {
  UiMessage m;
  m.type = kUiMenuKeyMessage;
  m.data = kUiMenuKeyCode;
  m.target = UiMenuKeyTarget();
  Post(m);
}
