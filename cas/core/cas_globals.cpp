// The core's globals and their reset for tests.
#include "cas/core/cas_globals.h"

#include <cstring>

CasGlobals g_cas;

void CasResetEngineForTest() {
  CasHeapDestroy();
  // Cleared first, so that no byte of a test's doing survives, padding included.
  std::memset(static_cast<void*>(&g_cas), 0, sizeof g_cas);
  g_cas = CasGlobals{};
}
