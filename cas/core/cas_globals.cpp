// The core's globals and their reset for tests.
#include "cas/core/cas_globals.h"

CasGlobals g_cas;

void CasResetEngineForTest() {
  CasHeapDestroy();
  g_cas = CasGlobals{};
}
