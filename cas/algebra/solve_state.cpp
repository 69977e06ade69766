// The equation solver's engine flags.
#include "cas/algebra/solve_state.h"

#include "cas/core/cas_globals.h"

namespace {
// Returned by reference, so the setters below write straight into the global settings.
CasSettings& S() { return g_cas.settings; }
}  // namespace

bool CasSolveRunning() { return S().solveRunning != 0; }
void CasSetSolveRunning(bool on) { S().solveRunning = on ? 1 : 0; }
int CasIntervalMode() { return S().intervalMode; }
// The cast keeps the low eight bits: 2 reads back as 2, but 256 would become 0, the normal mode.
void CasSetIntervalMode(int mode) { S().intervalMode = static_cast<uint8_t>(mode); }
bool CasSolveCollecting() { return S().solveCollecting != 0; }
void CasSetSolveCollecting(bool on) { S().solveCollecting = on ? 1 : 0; }
bool CasWeierstrassFlag() { return S().weierstrass != 0; }
// SolveOneKernelFactor tries NumericTangentRoots only while this is set.
void CasSetWeierstrassFlag(bool on) { S().weierstrass = on ? 1 : 0; }
int CasNumericNotice() { return S().numericNotice; }
void CasSetNumericNotice(int on) { S().numericNotice = on; }
