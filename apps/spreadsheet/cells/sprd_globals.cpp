// The cell engine's globals and their reset.
#include "apps/spreadsheet/cells/sprd_globals.h"

#include "apps/spreadsheet/cells/sprd_install.h"

namespace {

SprdGlobals g_sprd;

}  // namespace

SprdGlobals& SprdState() { return g_sprd; }

void SprdResetState() {
  if (g_sprd.hooksInstalled) SprdRemoveHooks();
  g_sprd = SprdGlobals{};
}
