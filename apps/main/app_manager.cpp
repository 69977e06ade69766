// Main's window button and the command behind it.
#include "apps/main/app_manager.h"

#include "apps/main/history_window.h"
#include "apps/main/window_classes.h"
#include "cas/core/cas_settings.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/soft_keyboard.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

namespace {

constexpr uint8_t kFullList[] = {204, 208, 207, 209, 222, 211, 206, 228, 212, 235, 236, 231, 217, 210, 230};
constexpr uint8_t kReducedList[] = {206, 230, 204, 208, 212, 228, 236, 231};

constexpr uint16_t kMsgGeometryStart = 52;

// The window number and mode the button's number is built as: a conics graph is a graph
// window in mode 3001; the graph and the table open in their plain modes. False for the
// numbers the button does not open.
bool ButtonTarget(int number, int* window, int32_t* mode) {
  switch (number) {
    case 204: case 205: case 206: case 207: case 208: case 209: case 210: case 211: case 212:
    case 217: case 228: case 230: case 231: case 235: case 236: case 239:
      *window = number;
      *mode = number;
      return true;
    case 222:
      *window = 204;
      *mode = 3001;
      return true;
    default: return false;
  }
}

// A window waiting off screen as the owner of a pane's window (the sheet behind the statistics
// results) is open too: the window opener brings it back rather than a second one being built.
bool IsWaiting(const AppFrame* frame, int number) {
  for (const AppWindow* pane : {frame->Upper(), frame->Lower()}) {
    const AppWindow* owner = pane ? pane->Owner() : nullptr;
    if (owner && owner->type == number && owner != frame->Upper() && owner != frame->Lower() &&
        owner != frame->BaseWindow())
      return true;
  }
  return false;
}

}  // namespace

AppWindow* AppStartMainWindow(AppFrame* frame) {
  if (!frame) return nullptr;
  AppWindow* main = AppMakeWindow(HistoryWindow::kNumber, AppFullPaneRect(), frame, HistoryWindow::kNumber, nullptr);
  if (!main) return nullptr;
  frame->SetBaseWindow(main);
  // An empty pane takes the main window: Main fills the area.
  frame->FillEmptyPanes();
  if (UiScreen* s = UiGetScreen()) {
    s->Invalidate(s->ScreenRect());
    s->BeginDraw(frame);
    frame->Draw();
    s->EndDraw();
  }
  frame->SetActiveWindow(main);
  UiSetFocus(main);
  return main;
}

int AppManager::CreateMainWindow(int number) {
  const int16_t asked = static_cast<int16_t>(number);
  AppFrame* frame = CurrentAppFrame();
  if (!frame) return 0;
  AppWindow* active = frame->Active();
  if (frame->IsWindowOpen(asked) || IsWaiting(frame, asked)) {
    AppOpenWindowThroughHook(asked, 0, 1);
    return 0;
  }
  int window = 0;
  int32_t mode = 0;
  if (!ButtonTarget(asked, &window, &mode)) return 0;
  AppWindow* built = AppMakeWindow(window, frame->OtherPaneRect(active), frame, mode, active);
  if (!built) return 0;
  if (asked == 206) {
    UiMessage start;
    start.type = kMsgGeometryStart;
    built->Message(start);
  }
  frame->SetPaneWindow(active, built, false);
  if (ObjectManager* m = UiGetObjectManager()) m->SetFocus(built);
  if (asked == 230) {
    // Verify is written on the soft keyboard: it comes up with the window, on the window's
    // page, and the first line takes the keys.
    SoftKeyboardShow();
    UiMessage opened;
    opened.type = kMsgWindowButtonOpened;
    built->Message(opened);
    if (UiScreen* s = UiGetScreen()) s->Invalidate(built->realRect);
    UiPostRedraw(built);
  }
  return 0;
}

int AppManager::MainWindowIconIndex(int number) {
  for (int i = 0; i < static_cast<int>(sizeof kFullList); ++i)
    if (kFullList[i] == number) return i;
  return number;
}

const uint8_t* AppManager::FullIconList(int* count) {
  if (count) *count = static_cast<int>(sizeof kFullList);
  return kFullList;
}

const uint8_t* AppManager::ReducedIconList(int* count) {
  if (count) *count = static_cast<int>(sizeof kReducedList);
  return kReducedList;
}

const uint8_t* AppManager::WindowButtonList(int* count) {
  return CasGetSymbolicBlock() ? ReducedIconList(count) : FullIconList(count);
}
