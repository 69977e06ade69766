/*
 * Handles the messages shared by application windows and tool bars, and lays out rows of tool
 * buttons. A message enters ViewMessage, which passes pen and key input to the virtual hooks,
 * turns scroll requests into ScrollToShow or EnsureVisible, and hands system commands to
 * RunSystemCommand. Those commands reach their windows and dialogs through hook pointers held once
 * for the whole program, so a hook has to be installed before its command does anything. What is
 * not handled here goes on to UiWindow::Message.
 */
#include "ui/app_view.h"

#include "math2d/math_services.h"
#include "math2d/widgets/icon_drop_button.h"
#include "storage/mcs_image.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_scroll_bar.h"

namespace {

constexpr uint16_t kAutoScrollTimer = 1011;
constexpr int kViewWindowBytes = 10240;

AppWindowFactoryHook varManagerHook = nullptr;
AppWindowFactoryHook viewWindowHook = nullptr;
AppDialogFactoryHook setupDialogHook = nullptr;
AppCommandHook defaultSetupHook = nullptr;
AppResetHook casResetHook = nullptr;

// Hands back the old hook so that a caller can put it back later.
template <typename Hook>
Hook Replace(Hook& slot, Hook hook) {
  Hook old = slot;
  slot = hook;
  return old;
}

// The command a message carries: its type when it is a command number of the
// system menu, or the id of a click signal; 0 otherwise.
uint16_t SystemCommandOf(const UiMessage& m) {
  uint16_t command = m.type, signal = 0;
  // Plain command numbers pass straight through to the switch. In the signal range only signal 8
  // counts: 1904 arrives as 1904 * 16 + 136 = 30600 and splits back into id 1904 and signal 8.
  if (m.type >= kUiMsgSignalBase && !(UiSignalSplit(m.type, &command, &signal) && signal == 8)) return 0;
  switch (command) {
    case kAppCmdVarManager:
    case kAppCmdViewWindow:
    case kAppCmdDefaultSetup:
    case kAppCmdPresentation:
    case kAppCmd3dFormat:
    case kAppCmdGraphFormat:
    case kAppCmdBasicFormat:
    case kAppCmdCommunication:
    case kAppCmdFinancialFormat:
    case kAppCmdAdvancedFormat:
    case kAppCmdGeometryFormat: return command;
    default: return 0;
  }
}

bool AnyBitSet(const uint8_t bits[16]) {
  for (int i = 0; i < 16; ++i)
    if (bits[i]) return true;
  return false;
}

}  // namespace

AppWindowFactoryHook AppSetVarManagerHook(AppWindowFactoryHook hook) { return Replace(varManagerHook, hook); }
AppWindowFactoryHook AppSetViewWindowDialogHook(AppWindowFactoryHook hook) { return Replace(viewWindowHook, hook); }
AppDialogFactoryHook AppSetSetupFormatDialogHook(AppDialogFactoryHook hook) { return Replace(setupDialogHook, hook); }
AppCommandHook AppSetDefaultSetupHook(AppCommandHook hook) { return Replace(defaultSetupHook, hook); }
AppResetHook AppSetCasMemoryResetHook(AppResetHook hook) { return Replace(casResetHook, hook); }

void AppRunCasMemoryReset() {
  if (casResetHook) casResetHook();
}

UiRect ToolButtonRect() { return UiRect::Of(0, 0, 21, 14); }

UiRect ChildrenExtent(const UiObject* container) {
  UiRect extent = UiRect::Of(container->realRect.left, container->realRect.top, container->realRect.left,
                             container->realRect.top);
  for (const UiObject* c = container->firstChild; c; c = c->next) extent.UnionWith(c->realRect);
  return extent;
}

void AddAtClientOrigin(UiWindow* window, UiObject* child, bool redraw) {
  if (!window || !child) return;
  child->MoveBy(window->clientRect.left - child->realRect.left, window->clientRect.top - child->realRect.top);
  // The qualified call bypasses an Add overridden in a derived class.
  window->UiWindow::Add(child, redraw);
}

UiObject* FindVerticalBar(UiObject* window) {
  if (!window) return nullptr;
  // A child is tested before its own subtree, and that subtree before the next sibling.
  for (UiObject* c = window->firstChild; c; c = c->next) {
    if (c->type == 7) return c;
    if (UiObject* found = FindVerticalBar(c)) return found;
  }
  return nullptr;
}

AppViewWindow::AppViewWindow(const UiRect& rect, uint16_t styleBits) : UiWindow(rect, styleBits) { type = kType; }

AppViewWindow::AppViewWindow(uint16_t styleBits) : UiWindow(styleBits) { type = kType; }

int16_t AppViewWindow::Message(UiMessage& m) { return ViewMessage(m); }

void AppViewWindow::AddToolButton(UiObject* button, bool redraw) {
  if (!button) return;
  clientRect = realRect;
  // Type 12 is retyped first, so it also gets the fixed size below. Buttons of other types keep
  // their own width.
  if (button->type == 12) button->type = 30;
  if (button->type == 30) {
    button->RemoveStatus(kUiCanFocus);
    button->realRect = ToolButtonRect();
    button->clientRect = button->realRect;
  }
  // Rects include their last pixel, so neighbours share a column: in an empty row starting at x =
  // 80 the first button spans 80 to 101 and the second 101 to 122.
  const UiRect extent = ChildrenExtent(this);
  button->MoveBy(extent.right - button->realRect.left, extent.top - button->realRect.top);
  UiRect placed = button->realRect;
  placed.bottom = realRect.bottom;
  button->Resize(placed);
  UiWindow::Add(button, redraw);
}

void AppViewWindow::RefreshButtons() {
  for (UiObject* c = firstChild; c; c = c->next)
    if (c->type == IconDropButton::kType) static_cast<IconDropButton*>(c)->SetSelection(0);
}

void AppViewWindow::EnsureVisible(UiObject* source, bool edge) {
  if (!source || !(source->status & kUiVisible) || !IsAncestorOf(source)) return;
  // The control answers its caret rectangle in the message itself: read there, not a rectangle
  // of this window's that nobody wrote (all zero, which scrolled the view to its top).
  UiMessage ask;
  ask.type = 61;
  ask.target = source;
  ask.source = this;
  if (!source->Message(ask)) return;
  const UiRect shown = ask.Rect();
  ScrollToShow(shown);
  // Sideways movement is limited to a direct child in the client area; deeper descendants get the
  // scroll above and nothing more. The redraw is posted only if the child moved and this window is
  // visible.
  if (source->parent == this && !(source->status & kUiNonClient) && ScrollChildSideways(source, shown, edge) &&
      (status & kUiVisible))
    PostRedraw();
}

void AppViewWindow::AutoScroll() {
  ObjectManager* manager = UiGetObjectManager();
  MessageQueue* q = UiGetMessageQueue();
  if (!manager || !q) return;
  UiObject* found = VBar() ? VBar() : FindVerticalBar(this);
  if (!found) return;
  auto* bar = static_cast<UiScrollBar*>(found);
  const UiPoint pen = manager->PenPoint();
  const UiRect& area = bar->parent ? bar->parent->realRect : realRect;
  const UiScrollInfo& info = bar->Info();
  UiIcon* arrow = nullptr;
  bool canMove = false;
  // The pen must be held within 8 rows of an edge. For an area from 30 to 100 that is 93 to 100
  // for scrolling down and 30 to 37 for scrolling up.
  if (manager->PenHeld() && pen.y <= area.bottom && pen.y >= area.bottom - 7) {
    arrow = bar->SecondArrow();
    // With a maximum of 100 and a page of 20, scrolling down stops at position 80.
    canMove = info.position < info.maximum - info.page;
  } else if (manager->PenHeld() && pen.y >= area.top && pen.y <= area.top + 7) {
    arrow = bar->FirstArrow();
    canMove = info.position > info.minimum;
  }
  // The pen was lifted or left both edge bands, so the timer ends. At the end of the travel an
  // arrow is still set, and the timer keeps running.
  if (!arrow) {
    q->KillTimer(this, kAutoScrollTimer);
    return;
  }
  if (canMove) arrow->CheckSendSignal(8);
  // Repeats the pen position as a move, so the pen handlers run again after the scroll although
  // the pen itself is still.
  UiMessage move;
  move.type = kUiMsgPenMove;
  move.SetPoint(pen);
  manager->Dispatch(move);
}

void AppViewWindow::RunSystemCommand(uint16_t command) {
  switch (command) {
    case kAppCmdVarManager: {
      if (!varManagerHook) return;
      uint8_t saved[16];
      // The bits are cleared so that whatever is set after the modal run was changed during it.
      // The command is posted before the saved bits go back, and PostSystemCommand first processes
      // pending messages, which therefore still see the bits left by the run.
      McsSaveChangeBits(saved);
      McsClearChangeBits();
      if (UiWindow* manager = varManagerHook()) manager->DoModal();
      uint8_t after[16];
      McsSaveChangeBits(after);
      if (AnyBitSet(after)) PostSystemCommand(kAppCmdVarManager);
      McsRestoreChangeBits(saved);
      return;
    }
    case kAppCmdViewWindow:
      if (viewWindowHook) RunCommandDialog(viewWindowHook(), command);
      return;
    case kAppCmdDefaultSetup:
      // 1002 means the settings were reset; any other result posts nothing.
      if (defaultSetupHook && defaultSetupHook() == 1002) PostSystemCommand(command);
      return;
    default:
      if (setupDialogHook) RunCommandDialog(setupDialogHook(command), command);
      return;
  }
}

int16_t AppViewWindow::ViewMessage(UiMessage& m) {
  switch (m.type) {
    case kUiMsgPenMove: OnPenMove(ToClient(m)); return 0;
    case kUiMsgPenDown: OnPenDown(ToClient(m)); return 0;
    case kUiMsgPenUp: OnPenUp(ToClient(m)); return 0;
    case kUiMsgTimer:
      if (m.data != kAutoScrollTimer) break;
      AutoScroll();
      return 0;
    case kUiMsgCommand: OnKey(m); return 0;
    case 59:
      // The rectangle comes with the message here, whereas the three messages below make
      // EnsureVisible ask the source for it.
      if (m.source && (m.source->status & kUiVisible) && IsAncestorOf(m.source)) ScrollToShow(m.Rect());
      return 0;
    case 3848:
    case 3850:
    // 3848 never sets edge; the other two set it when their data is not zero.
    case 3851: EnsureVisible(m.source, m.type != 3848 && m.data != 0); return 0;
    default: break;
  }
  // Types 34 and 35 leave system commands to the base handler. A derived window that changes its
  // type, as AppWindow does with 150, runs them here.
  if (const uint16_t command = SystemCommandOf(m); command && !IsToolBarOrPage()) {
    // With fewer than 10240 bytes free the View Window dialog is not created: the memory report is
    // shown and the message goes to the base handler.
    if (command == kAppCmdViewWindow && !MemHasFree(kViewWindowBytes)) {
      ShowMemoryReport(false);
      return UiWindow::Message(m);
    }
    RunSystemCommand(command);
    return 0;
  }
  return UiWindow::Message(m);
}
