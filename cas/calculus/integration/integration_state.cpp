// The integrator's engine-wide state and its step budget.
#include "cas/calculus/integration/integration_state.h"

#include "cas/core/cas_error.h"

void CasChargeIntegrationStep() {
  // The count stays at the limit after a throw, so later charges throw too until it is reset. With
  // 20000 units, call 20000 passes and 20001 throws.
  if (++g_cas.integration.workSteps > kCasIntegrationStepBudget) {
    g_cas.integration.workSteps = kCasIntegrationStepBudget;
    CasThrow(kCasMemory);
  }
}

uint32_t CasIntegrationStepsSpent() { return g_cas.integration.workSteps; }

int32_t CasRealVariableFlag() { return g_cas.integration.realVariable; }
void CasSetRealVariableFlag(int32_t value) { g_cas.integration.realVariable = value; }
