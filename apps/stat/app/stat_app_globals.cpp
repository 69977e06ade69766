// The statistics application's globals.
#include "apps/stat/app/stat_app_globals.h"

namespace {

StatAppGlobals g_state;

}  // namespace

StatAppGlobals& StatAppState() { return g_state; }

void StatResetAppState() { g_state = StatAppGlobals{}; }
