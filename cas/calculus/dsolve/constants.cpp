// Arbitrary real constants and the solver's arctangent guard.
#include "cas/calculus/dsolve/constants.h"

#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"

int CasConstCounterGet() { return static_cast<int16_t>(g_cas.settings.calculusCounter); }
void CasConstCounterSet(int value) { g_cas.settings.calculusCounter = static_cast<int16_t>(value); }

ExprNode* CasMakeConstN(int n) {
  if (n < 0) return CasMakeError(kCasDomain);
  if (n > 256) n -= 256;
  ExprNode* c = CasMakeUnary(kOpConst, CasIntegerFromInt(n));
  c->flags |= kNodeEvaluated;
  return c;
}

ExprNode* CasMakeConstCurrent() { return CasMakeConstN(CasConstCounterGet()); }

bool CasSolverArctanGuard() { return g_cas.settings.solverCollecting != 0; }
void CasSetSolverArctanGuard() { g_cas.settings.solverCollecting = 1; }
void CasClearSolverArctanGuard() { g_cas.settings.solverCollecting = 0; }

ExprNode* CasMakeConstNext() { return CasMakeConstN(static_cast<int16_t>(CasConstCounterGet() + 1)); }
