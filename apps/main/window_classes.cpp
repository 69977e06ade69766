// The mode base, the window-class registry and the opening hook.
#include "apps/main/window_classes.h"

#include "apps/main/main_globals.h"
#include "apps/main/window_numbers.h"

AppModeWindow::AppModeWindow(const UiRect& rect, AppWindow* owner, DepNode* model, AppFrame* frame, uint8_t number,
                             int32_t mode)
    : AppWindow(rect, owner, model, frame), mode_(mode) {
  // AppWindow's constructor is not given the number, so it is stored here; AppWindowMode falls
  // back on this field for windows of other classes.
  type = number;
}

int32_t AppWindowMode(const AppWindow* window) {
  if (!window) return 0;
  // The class decides, not the number: an AppModeWindow numbered 204 with mode 3001 answers 3001,
  // while another window of type 230 answers 230.
  if (const auto* moded = dynamic_cast<const AppModeWindow*>(window)) return moded->Mode();
  return window->type;
}

AppWindowMaker AppRegisterWindowClass(int number, AppWindowMaker maker) {
  // The number indexes makers directly, so both bounds, 201 and 242 themselves allowed, must hold
  // before the slot is touched.
  if (number < kAppFirstWindowNumber || number > kAppLastWindowNumber) return nullptr;
  AppWindowMaker& slot = AppMainState().makers[number];
  // Read before the slot is overwritten, since the caller may pass modes it does not build on to
  // this maker.
  const AppWindowMaker previous = slot;
  slot = maker;
  return previous;
}

AppWindowMaker AppWindowClassMaker(int number) {
  if (number < kAppFirstWindowNumber || number > kAppLastWindowNumber) return nullptr;
  return AppMainState().makers[number];
}

AppWindow* AppMakeWindow(int number, const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow* active) {
  const AppWindowMaker maker = AppWindowClassMaker(number);
  return maker ? maker(rect, frame, mode, active) : nullptr;
}

AppOpenWindowFn AppSetOpenWindowHook(AppOpenWindowFn routine) {
  const AppOpenWindowFn previous = AppMainState().openWindow;
  AppMainState().openWindow = routine;
  return previous;
}

AppWindow* AppOpenWindowThroughHook(int number, intptr_t value, int focus) {
  const AppOpenWindowFn routine = AppMainState().openWindow;
  return routine ? routine(number, value, focus) : nullptr;
}
