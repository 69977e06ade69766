// Arbitrary real constants, the solver's arctangent guard and the helpers of
// the differential-equation methods.
#include "cas/calculus/dsolve/constants.h"

#include "cas/algebra/collect.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/simplify.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/calculus/integration/integral_command.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"

namespace {

// The ops of y', y'' and y''' are consecutive, and the code below reaches the later two by adding
// 1 or 2, so the numbers must stay adjacent.
constexpr int kOpPrime1 = 93;
int g_complexOn = 0;

// The callers cast the sum to 16 bits first, so a counter of 32767 plus 1 arrives as −32768 and
// gives the domain error.
ExprNode* MakeConstWrapped(int16_t n) {
  if (n < 0) return CasMakeError(kCasDomain);
  return CasMakeConstN(n);
}

ExprNode* PairOf(int power, ExprNode* coefficient) {
  return CasMakeBinary(kOpList, CasIntegerFromInt(power), coefficient);
}

}  // namespace

int CasConstCounterGet() { return static_cast<int16_t>(g_cas.settings.calculusCounter); }
void CasConstCounterSet(int value) { g_cas.settings.calculusCounter = static_cast<int16_t>(value); }

ExprNode* CasConst(ExprNode* node) {
  if (node->argc != 1) return CasFailWithError(node, kCasArgCount);
  // Called for its effect on the argument, which may be replaced by an integer; n must therefore
  // be fetched after this call, not before.
  CasArgIsInteger(node, 0);
  const ExprNode* n = CasFirst(node);
  if (n->op == kOpError) return CasFailWithError(node, kCasWrongType);
  if (!CasIsNumber(n)) return CasFailWithError(node, kCasWrongType);
  if (n->op == kOpInteger && CasSignOf(n) == 1) {
    ExprNode* limit = CasIntegerFromInt(257);
    // The limit is exclusive: 256 is accepted and 257 falls through to the domain error. Zero was
    // already turned away by the sign test.
    const int order = CasCompareNumeric(n, limit);
    CasFreeTree(limit);
    if (order == 2) {
      node->flags |= kNodeEvaluated;
      return node;
    }
  }
  return CasFailWithError(node, kCasDomain);
}

ExprNode* CasMakeConstN(int n) {
  if (n < 0) return CasMakeError(kCasDomain);
  // 257 becomes const(1), so numbering starts over after 256.
  if (n > 256) n -= 256;
  ExprNode* c = CasMakeUnary(kOpConst, CasIntegerFromInt(n));
  c->flags |= kNodeEvaluated;
  return c;
}

ExprNode* CasMakeConstCurrent() { return CasMakeConstN(CasConstCounterGet()); }
ExprNode* CasMakeConstNext() { return MakeConstWrapped(static_cast<int16_t>(CasConstCounterGet() + 1)); }
ExprNode* CasMakeConstNext2() { return MakeConstWrapped(static_cast<int16_t>(CasConstCounterGet() + 2)); }

bool CasSolverArctanGuard() { return g_cas.settings.solverCollecting != 0; }
void CasSetSolverArctanGuard() { g_cas.settings.solverCollecting = 1; }
void CasClearSolverArctanGuard() { g_cas.settings.solverCollecting = 0; }

ExprNode* CasMakePrime1(const ExprNode* name) { return CasMakeUnary(kOpPrime1, CasCopyTree(name)); }
ExprNode* CasMakePrime2(const ExprNode* name) { return CasMakeUnary(kOpPrime1 + 1, CasCopyTree(name)); }
ExprNode* CasMakePrime3(const ExprNode* name) { return CasMakeUnary(kOpPrime1 + 2, CasCopyTree(name)); }

int CasDSolveComplexOn() { return g_complexOn; }
void CasSetDSolveComplexOn(int on) { g_complexOn = on; }

// The mode is saved even when it is not switched, so the destructor can restore it unconditionally
// and nested steps each put back what they found.
CasDSolveRealStep::CasDSolveRealStep() : saved_(CasGetComplexAllowed()) {
  if (g_complexOn) CasSetComplexAllowed(0);
}
CasDSolveRealStep::~CasDSolveRealStep() { CasSetComplexAllowed(saved_); }

ExprNode* CasDSolveIntegrate(ExprNode* e, const ExprNode* v) {
  CasChargeIntegrationStep();
  CasDSolveRealStep real;
  return CasIntegrateNode(CasMakeBinary(kOpIntegral, e, CasCopyTree(v)));
}

ExprNode* CasDSolveDiff(ExprNode* e, const ExprNode* v) {
  CasDSolveRealStep real;
  return CasDifferentiate(e, v);
}

ExprNode* CasDSolveSimplify(ExprNode* e) {
  CasDSolveRealStep real;
  return CasSimplifyCore(e);
}

ExprNode* CasCoeffsInDerivative(const ExprNode* e, const ExprNode* name, int type) {
  if (type < 0 || type > 3) return CasMakeError(kCasDomain);
  ExprNode* variable = type == 0 ? CasCopyTree(name) : CasMakeUnary(kOpPrime1 + type - 1, CasCopyTree(name));
  ExprNode* list = CasCollectInVariable(CasCopyTree(e), variable);
  CasFreeTree(variable);
  if (list->op != kOpList) return list;
  if (list->argc == 1 && CasIsZero(CasFirst(CasFirst(list)))) {
    // An expression without y', such as x + 3, gives only {0, x + 3}. With {1, 0} put in front, a
    // caller can read the linear coefficient from the first pair and the rest from the second.
    CasPrependArg(list, PairOf(1, CasIntegerFromInt(0)));
  } else if (list->argc == 0) {
    CasAppendArg(list, PairOf(1, CasIntegerFromInt(0)));
  } else if (type > 0 && list->argc > 1 && !CasIsZero(CasFirst(CasLastArg(list)))) {
    // Powers 1 and −1, for instance, would look linear from the first pair alone. Writing 2 over
    // that first power makes the list fail a test for degree 1; the coefficients are not touched.
    ExprNode* first = CasFirst(list);
    ExprNode* old = CasFirst(first);
    // The replaced power node is not freed by the setter, so it is held in old and freed
    // afterwards.
    CasSetArgAt(first, 0, CasIntegerFromInt(2));
    CasFreeTree(old);
  }
  return list;
}
