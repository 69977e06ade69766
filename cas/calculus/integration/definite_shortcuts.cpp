// Definite integral shortcuts. Until they are built no shortcut applies and
// the real-variable flag follows the engine's mode.
#include "cas/calculus/integration/definite_shortcuts.h"

#include "cas/calculus/integration/integration_state.h"
#include "cas/core/cas_settings.h"
#include "cas/core/number_leaves.h"

ExprNode* CasResolveAbsSignOnInterval(ExprNode* f, const ExprNode*, const ExprNode*, const ExprNode*) { return f; }
int CasIsOddOnSymmetricInterval(const ExprNode*) { return 0; }
int CasDefIntPoleDivergence(ExprNode**) { return 0; }
void CasSetRealFlagForBounds(const ExprNode*) {
  CasSetRealVariableFlag(CasGetComplexAllowed() == 0 || CasGetItem37Mode() != 0 ? 1 : 0);
}
ExprNode* CasDefIntAbsPieces(const ExprNode*, ExprNode*) { return CasMakeZero(); }
int CasHasPeriodicDomain(const ExprNode*, const ExprNode*) { return 0; }
ExprNode* CasDefIntDeltaSift(const ExprNode*) { return nullptr; }
