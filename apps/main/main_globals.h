// The globals of Main and the small applications in one place, with their reset for tests.
#pragma once

#include "apps/main/key_assign.h"
#include "apps/main/window_classes.h"

class UiProgressBar;

struct AppMainGlobals {
  AppWindowMaker makers[256] = {};     // the window-class registry, by window number
  AppOpenWindowFn openWindow = nullptr;  // the general opening routine, from above
  UiProgressBar* progress = nullptr;   // the status-line progress indicator while shown
  KeyAssignTable keys;                 // the user's key assignments as loaded
  int mainNumberBase = 0;              // Main's number base: 0 none, 2, 8, 10 or 16
  uint8_t historySaved = 0;            // 1 after a real store of Main's history
};

AppMainGlobals& AppMainState();
// Every global back to its start value: no makers, no hook, no indicator (a shown one is
// forgotten, not destroyed: the window system's reset takes its tree), no assignments, no
// number base, the history not saved.
void AppMainResetState();
