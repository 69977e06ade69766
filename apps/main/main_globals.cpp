// The globals of Main and the small applications.
#include "apps/main/main_globals.h"

namespace {
AppMainGlobals g_main;
}  // namespace

AppMainGlobals& AppMainState() { return g_main; }

void AppMainResetState() {
  for (AppWindowMaker& maker : g_main.makers) maker = nullptr;
  g_main.openWindow = nullptr;
  g_main.progress = nullptr;
  g_main.keys.Clear();
  g_main.mainNumberBase = 0;
  g_main.historySaved = 0;
}
