// The core's globals and their reset for tests.
#include "cas/core/cas_globals.h"

#include <cstring>

#include "cas/core/parse_driver.h"
#include "cas/core/parse_reader.h"
#include "cas/core/parse_text.h"
#include "cas/core/variables.h"

CasGlobals g_cas;
uint8_t* const& g_casRegionBase = g_cas.heap.region;

void CasResetEngineForTest() {
  CasHeapDestroy();
  // Cleared first, so that no byte of a test's doing survives, padding included.
  std::memset(static_cast<void*>(&g_cas), 0, sizeof g_cas);
  g_cas = CasGlobals{};
  // The parser's and the variables' state lives beside their code.
  CasVarLockClear();
  CasSetParseMode(kParseStandard);
  CasResetParseStackCapacity();
  CasSetComplexInput(false);
  CasSetSysVarSwitch(false);
}
