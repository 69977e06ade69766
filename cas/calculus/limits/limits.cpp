// The limit engine's entries for the core and the sum and product commands:
// the least forms that stand until the limit engine lands.
#include "cas/calculus/limits/limits.h"

#include "cas/algebra/numeric_compare.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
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

}  // namespace

ExprNode* CasLimitInMode7(ExprNode* lim) { return lim; }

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
