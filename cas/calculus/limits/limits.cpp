// The limit engine's entries for the core and the sum and product commands:
// the least forms that stand until the limit engine lands.
#include "cas/calculus/limits/limits.h"

#include "cas/calculus/limits/limit_internal.h"

#include "cas/algebra/numeric_compare.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

namespace {

// Ops whose value jumps or leaves the real numbers near a point, so that the
// value at the point need not be the limit: int, intg, frac, signum, mod,
// fRound, sRound, heaviside, piecewise; ln, log and the inverse functions
// other than the arc tangent.
bool IsUnsafeForSubstitution(const ExprNode* n) {
  switch (n->op) {
    case 181: case 182: case 183:  // int, intg, frac
    case 15:                       // signum
    case 115:                      // mod
    case 204: case 205:            // fRound, sRound
    case 226:                      // heaviside
    case 206:                      // piecewise
    case 19: case 20:              // ln, log
    case 24: case 25:              // arcsin, arccos
    case 30: case 31: case 32:     // arcsinh, arccosh, arctanh
      return true;
    case kOpPower: {
      // A power leaves the real numbers only when its base can be negative.
      const ExprNode* base = CasFirst(n);
      const ExprNode* exponent = CasGetArg(n, 1);
      if (!exponent || exponent->op == kOpInteger) return false;
      const bool positiveBase = base->op == kOpPi || base->op == kOpE ||
                                (CasIsRealNumber(base) && CasSignOf(base) == 1);
      return !positiveBase;
    }
    default:
      return false;
  }
}

bool IsUnusableValue(const ExprNode* n) {
  return n->op == kOpInfinity || n->op == kOpUndefinedName || n->op == kOpError || n->op == kOpLimitMarker;
}

ExprNode* Undetermined() { return CasNewNode(kOpLimitMarker, 0); }

void FreeAll(ExprNode* a, ExprNode* b, ExprNode* c, ExprNode* d) {
  CasFreeTree(a);
  CasFreeTree(b);
  CasFreeTree(c);
  CasFreeTree(d);
}

}  // namespace

int32_t CasLimitMode() { return g_cas.settings.limitMode; }
void CasSetLimitMode(int32_t mode) { g_cas.settings.limitMode = mode; }
int32_t CasHeavisideSideHint() { return g_cas.settings.heavisideSideHint; }
void CasSetHeavisideSideHint(int32_t hint) { g_cas.settings.heavisideSideHint = hint; }

ExprNode* CasLimitUndetermined() { return Undetermined(); }
bool CasIsLimitUndetermined(const ExprNode* t) { return t && t->op == kOpLimitMarker; }

bool CasIsOscillationTerm(const ExprNode* t) {
  return t && (t->op == kOpSin || t->op == kOpCos) && t->argc == 1 && CasFirst(t)->op == kOpInfinity;
}
int CasOscillationClass(const ExprNode* t) { return (t->flags & kNodeSignMask) >> 4; }
void CasSetOscillationClass(ExprNode* t, int signClass) {
  t->flags = static_cast<uint8_t>((t->flags & ~kNodeSignMask) | ((signClass & 0x0F) << 4));
}
ExprNode* CasMakeOscillationTerm(int signClass) {
  ExprNode* t = CasMakeUnaryPlain(kOpSin, CasMakePlusInfinity());
  CasSetOscillationClass(t, signClass);
  return t;
}
bool CasContainsOscillation(const ExprNode* t) {
  return CasIsOscillationTerm(t) || CasAnyNode(t, [](const ExprNode* n) { return CasIsOscillationTerm(n); });
}
ExprNode* CasEvalUnlessOscillating(ExprNode* t) { return CasContainsOscillation(t) ? t : CasEval(t); }
ExprNode* CasNegateOscillation(ExprNode* limit) { return CasEval(CasMakeNegWrap(limit)); }
ExprNode* CasMulConstFactor(ExprNode* constant, ExprNode* limit) {
  if (CasIsLimitUndetermined(limit) || limit->op == kOpError || CasIsOne(constant)) {
    CasFreeTree(constant);
    return limit;
  }
  return CasEval(CasMakeBinary(kOpProduct, constant, limit));
}

// Forward bodies until the engine's methods land: they answer "no limit".
ExprNode* CasLimitChecked(ExprNode* expression, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth) {
  return CasLimitAt(expression, variable, point, direction, depth);
}
ExprNode* CasLimitCore(ExprNode* expression, ExprNode* variable, ExprNode* point, ExprNode* direction, int, int) {
  FreeAll(expression, variable, point, direction);
  return Undetermined();
}
ExprNode* CasLimitBySeries(ExprNode* expression, ExprNode* variable, ExprNode* point, ExprNode* direction) {
  FreeAll(expression, variable, point, direction);
  return Undetermined();
}
ExprNode* CasLimitByForm(ExprNode* expression, ExprNode* variable, ExprNode* point, ExprNode* direction, int, int) {
  FreeAll(expression, variable, point, direction);
  return Undetermined();
}
bool CasApproachOutside(const ExprNode*, const ExprNode*, const ExprNode*, int, const ExprNode*, const ExprNode*) {
  return false;
}
bool CasApproachSideSign(const ExprNode*, const ExprNode*, const ExprNode*, int, int) { return false; }
bool CasIsContinuousAt(const ExprNode* expression, const ExprNode* variable, const ExprNode*) {
  return !CasContainsTree(expression, variable);
}

ExprNode* CasLim(ExprNode* node) {
  CasSetLimitMode(12);
  return CasLimitEval(node);
}
ExprNode* CasLimitInMode7(ExprNode* lim) {
  CasSetLimitMode(7);
  return CasLimitEval(lim);
}
ExprNode* CasLimitEval(ExprNode* node) {
  node->flags |= kNodeEvaluated;
  return node;
}

bool CasLeavesRealDomain(const ExprNode*, const ExprNode*, const ExprNode*, int) { return false; }

ExprNode* CasLimitAt(ExprNode* expression, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth) {
  (void)depth;
  if (point->op != kOpInfinity && !CasAnyNode(point, IsUnusableValue) &&
      !CasAnyNode(expression, IsUnsafeForSubstitution)) {
    ExprNode* value = CasSubstituteAndReeval(CasCopyTree(expression), variable, point);
    if (!CasAnyNode(value, IsUnusableValue)) {
      CasFreeTree(expression);
      CasFreeTree(variable);
      CasFreeTree(point);
      CasFreeTree(direction);
      return value;
    }
    CasFreeTree(value);
  }
  ExprNode* lim = CasNewNode(kOpLim, 0);
  CasAppendArg(lim, expression);
  CasAppendArg(lim, variable);
  CasAppendArg(lim, point);
  CasAppendArg(lim, direction);
  ExprNode* found = CasLimitInMode7(lim);
  if (!found || found->op == kOpLim || found->op == kOpLimitMarker) {
    CasFreeTree(found);
    return Undetermined();
  }
  return found;
}
