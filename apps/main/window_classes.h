// The classes of the application windows as the opening routines see them: the base of the
// windows that carry a mode, the registry through which each application library offers
// the windows of its numbers to the routines that build them, and the hook through which
// this library reaches the general opening routine of the graph applications above it.
#pragma once

#include <cstdint>

#include "ui/app_window.h"

// An application window with a 32-bit mode beside its number (the graph window 204: 204,
// 3000, 3001, 3002; the table 205: 205, 3003). The mode is set by the constructor and
// never changes during the window's life.
class AppModeWindow : public AppWindow {
 public:
  AppModeWindow(const UiRect& rect, AppWindow* owner, DepNode* model, AppFrame* frame, uint8_t number,
                int32_t mode);
  int32_t Mode() const { return mode_; }

 private:
  const int32_t mode_;
};

// The mode the opening rules compare: an AppModeWindow's own; any other window is
// modeless and reads as its plain window, its number. 0 for no window.
int32_t AppWindowMode(const AppWindow* window);

// Builds the window of a number in rect with frame: mode is the wanted mode of the
// opening table (the mode for 204 and 205, the kind for 241 and 242, 3204 for the
// statistics-drawing variant of 208, else the number or command asked for); active is the
// frame's active window, which the financial window (236) takes as its owner. Returns a
// new window that nobody holds yet, or null when it cannot be made.
using AppWindowMaker = AppWindow* (*)(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow* active);

// Registers the maker of window number (201 to 242; other numbers are refused and null is
// answered) and returns the maker it replaces, so that a library adding a variant of a
// number that another library builds (a mode of 204) can pass the other modes on to it.
// Null unregisters. Each library registers its classes in its installer.
AppWindowMaker AppRegisterWindowClass(int number, AppWindowMaker maker);
// The registered maker of a number, or null.
AppWindowMaker AppWindowClassMaker(int number);
// The maker's window; null without a maker or when it fails.
AppWindow* AppMakeWindow(int number, const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow* active);

// The general opening routine (AppOpenWindow of the graph applications): number is a
// window number or a menu command, value the payload of the command message it posts,
// focus non-zero to give the window the focus. Its installer fills the hook.
using AppOpenWindowFn = AppWindow* (*)(int number, intptr_t value, int focus);
// Installs the routine (null uninstalls) and returns the previous one.
AppOpenWindowFn AppSetOpenWindowHook(AppOpenWindowFn routine);
// Calls the installed routine; null when none is installed.
AppWindow* AppOpenWindowThroughHook(int number, intptr_t value, int focus);
