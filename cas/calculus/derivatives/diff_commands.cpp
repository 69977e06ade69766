// diff, arcLen, impDiff, tanLine and normal: argument checks, then the
// differentiation engine; the point of a derivative substituted with the
// sign function's hold of signum(0) in force.
#include "cas/calculus/derivatives/diff_commands.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/solve_variable.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/calculus/functions/signum.h"
#include "cas/calculus/limits/limits.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

namespace {

// An order equal to this is still differentiated. One above it makes CasDiffCore hand the node
// back as it stands.
constexpr int kMaxOrder = 100;
// Results larger than this are not put over a common denominator.
constexpr int kCombineNodeLimit = 80;
// The first of three consecutive ops that impDiff refuses in its arguments. impDiff wraps y in
// this one to stand for the derivative of y while it solves.
constexpr int kOpPrime = 93;
constexpr int kOpSignum = 15;
constexpr int kCantSolve = 27;
constexpr int kDependentValue = 46;

ExprNode* Arg(const ExprNode* n, int k) { return CasGetArg(n, k); }

bool AnyArgHasOp(const ExprNode* node, int op) {
  for (int k = 0; k < node->argc; ++k)
    if (Arg(node, k)->op == op) return true;
  return false;
}

bool HoldsDerivative(const ExprNode* t) { return t->op == kOpDiff || CasContainsOp(t, kOpDiff); }

// signum(0) stays a node while a point is substituted, whatever way out.
using SignumHoldScope = CasSwitchScope<CasSignumHoldZero, CasSetSignumHoldZero>;

// The point put in for the variable; a derivative left unevaluated takes the
// point as its own (diff(f(x), x) becomes diff(f(x), x, 1, a)).
ExprNode* SubstituteEval(ExprNode* t, const ExprNode* x, const ExprNode* a) { return CasSubstituteFull(t, x, a); }

// The checks tanLine and normal share; null when the line is to be built.
ExprNode* CheckLineArgs(ExprNode** node) {
  // The count comes first because the loops below read arguments 0 to 2 without asking whether
  // they exist.
  if ((*node)->argc != 3) return CasFailWithError(*node, kCasArgCount);
  if (CasCheckCalculusArgs(node)) return *node;
  // Taken only after CasCheckCalculusArgs, which receives the address of the node and so can put
  // another one in its place.
  ExprNode* n = *node;
  for (int k = 0; k < 3; ++k)
    if (CasIsRelation(Arg(n, k)) || CasAnyNode(Arg(n, k), CasIsRelation)) return CasFailWithError(n, kCasWrongType);
  if (Arg(n, 1)->op != kOpName) return CasFailWithError(n, kCasWrongType);
  if (CasPropagateArgError(node)) return *node;
  if (AnyArgHasOp(n, kOpList)) return CasMapArgsOverLists(n, kOpList);
  if (Arg(n, 0)->op == kOpMatrix) return CasFailWithError(n, kCasWrongType);
  // The line cannot be built yet. The evaluated flag marks the command as finished, so that it
  // stays as written.
  if (CasHasCalculusArg(n)) {
    n->flags |= kNodeEvaluated;
    return n;
  }
  for (int k = 0; k < 3; ++k)
    if (Arg(n, k)->op == kOpInfinity || CasContainsOp(Arg(n, k), kOpInfinity))
      return CasFailWithError(n, kCasUndefined);
  return nullptr;
}

// The three arguments of a line command taken out of its node.
void TakeLineArgs(ExprNode* node, ExprNode** f, ExprNode** x, ExprNode** a) {
  *f = CasCopyTree(Arg(node, 0));
  *x = CasCopyTree(Arg(node, 1));
  *a = CasCopyTree(Arg(node, 2));
  CasFreeTree(node);
}

}  // namespace

ExprNode* CasDiffAtOrder(ExprNode* node, const ExprNode* point, int n) {
  // Derivatives the engine could not work out are diff nodes with this flag. Without this return
  // they would be differentiated again whenever they are evaluated.
  if (node->flags & kNodeEvaluated) return node;
  // CasDiffAbs reads this global. It is rewritten on every call that gets past the flag test, so
  // the setting of an earlier derivative does not carry over into this one.
  g_cas.settings.diffAtZero = point && n == 1 && CasIsNumber(point) && CasIsZero(point);
  // x is borrowed from node, and point may be as well (CasDiffCore passes its fourth argument), so
  // node is freed only at the very end.
  const ExprNode* x = Arg(node, 1);
  ExprNode* r = CasCopyTree(Arg(node, 0));
  // Order 0 skips the loop and leaves a plain copy of f.
  for (int k = 0; k < n; ++k) r = CasDifferentiate(r, x);
  if (CasCountNodes(r) <= kCombineNodeLimit) r = CasCombineTree(r);
  if (point) {
    {
      SignumHoldScope hold(1);
      r = SubstituteEval(r, x, point);
    }
    // The hold has ended with the block above, so signum nodes kept during the substitution can
    // now be worked out. Their evaluated flags have to go first, or CasEval would take the tree as
    // done.
    if (CasContainsOp(r, kOpSignum) || r->op == kOpSignum) {
      r->flags &= static_cast<uint8_t>(~kNodeEvaluated);
      CasClearEvaluated(r);
      r = CasEval(r);
    }
  }
  CasFreeTree(node);
  return r;
}

ExprNode* CasDiffCore(ExprNode* node) {
  // Clears the flag CasDifferentiateForLimit sets, so that abs follows the ordinary choice in
  // CasDiffAbs.
  g_cas.settings.limitStep = 0;
  if (node->argc < 2 || node->argc > 4) return CasFailWithError(node, kCasArgCount);
  // With the order filled in, argument 2 exists for the checks below, and a call with four
  // arguments is the only one that has a point.
  if (node->argc == 2) CasAppendArg(node, CasIntegerFromInt(1));
  if (CasCheckCalculusArgs(&node)) return node;
  ExprNode* f = Arg(node, 0);
  // A one-row matrix is differentiated as a list and wrapped again: [x, x^2] becomes {x, x^2},
  // then {1, 2·x}, then [1, 2·x]. A result that is not a list, such as an error, is returned
  // without the wrapping.
  if (f->op == kOpMatrix && f->argc == 1) {
    ExprNode* row = CasCopyTree(Arg(f, 0));
    row->op = kOpList;
    CasFreeTree(f);
    CasSetArgAt(node, 0, row);
    ExprNode* r = CasMapArgsOverLists(node, kOpList);
    if (r->op != kOpList) return r;
    r->op = kOpMatrix;
    ExprNode* m = CasMakeUnary(kOpMatrix, r);
    return m;
  }
  if (AnyArgHasOp(node, kOpList)) return CasMapArgsOverLists(node, kOpList);
  if (AnyArgHasOp(node, kOpMatrix)) return CasFailWithError(node, kCasWrongType);
  // The integer test must come before the sign test, which reads the leaf as a big integer. Order
  // 0 is accepted.
  if (!CasArgIsInteger(node, 2) || BigIntIsNegative(CasLeafBigInt(Arg(node, 2))))
    return CasFailWithError(node, kCasDomain);
  const BigInt* order = CasLeafBigInt(Arg(node, 2));
  // The comparison answers 1 for greater.
  if (BigIntCompareInt(order, kMaxOrder) == 1) return node;
  // Converted only after the comparison with kMaxOrder, so the value lies between 0 and 100 and
  // fits an int.
  const int n = BigIntToInt(order);
  const ExprNode* point = node->argc == 4 ? Arg(node, 3) : nullptr;
  if (point) {
    if (CasIsRelation(point)) return CasFailWithError(node, kCasWrongType);
    // A trial run on f itself, not on its derivative: a point where f gives an error, or a
    // non-real value in real mode, is refused even if the derivative would have a value there.
    ExprNode* test = SubstituteEval(CasCopyTree(Arg(node, 0)), Arg(node, 1), point);
    if (!CasGetComplexAllowed() && CasHasNonRealPart(test)) {
      CasFreeTree(test);
      return CasFailWithError(node, kCasNonReal);
    }
    if (test->op == kOpError || CasContainsOp(test, kOpError)) {
      const int code = CasFirstErrorCode(test);
      CasFreeTree(test);
      return CasFailWithError(node, code);
    }
    CasFreeTree(test);
  }
  return CasDiffAtOrder(node, point, n);
}

ExprNode* CasDiff(ExprNode* node) {
  ExprNode* r = CasDiffCore(node);
  // The test is made here and not in the worker, so other callers of CasDiffCore can still receive
  // an unevaluated derivative.
  if (CasIsSymbolicBlocked() && HoldsDerivative(r)) return CasFailWithError(r, kCantSolve);
  return r;
}

// Builds the integral of (f'^2 + 1)^(1/2) between the two bounds and evaluates it. For f = 2·x
// from 0 to 3, f' is 2, the integrand is 5^(1/2) and the length 3·5^(1/2).
ExprNode* CasArcLen(ExprNode* node) {
  if (node->argc != 4) return CasFailWithError(node, kCasArgCount);
  if (CasCheckCalculusArgs(&node)) return node;
  const ExprNode* x = Arg(node, 1);
  // The integration variable may not occur in a bound.
  if (CasContainsTree(x, Arg(node, 2)) || CasContainsTree(x, Arg(node, 3)) || CasTreesEqual(x, Arg(node, 2)) ||
      CasTreesEqual(x, Arg(node, 3)))
    return CasFailWithError(node, kDependentValue);
  if (Arg(node, 0)->op == kOpMatrix) return CasFailWithError(node, kCasWrongType);
  ExprNode* diff = CasMakeBinary(kOpDiff, CasCopyTree(Arg(node, 0)), CasCopyTree(x));
  CasAppendArg(diff, CasIntegerFromInt(1));
  ExprNode* d = CasDiffCore(diff);
  if (CasIsSymbolicBlocked() && HoldsDerivative(d)) {
    CasFreeTree(d);
    return CasFailWithError(node, kCantSolve);
  }
  ExprNode* integrand = CasPow(CasAdd(CasPow(d, CasIntegerFromInt(2)), CasIntegerFromInt(1)), CasMakeHalf());
  ExprNode* integral = CasMakeBinary(kOpIntegral, integrand, CasCopyTree(x));
  CasAppendArg(integral, CasCopyTree(Arg(node, 2)));
  CasAppendArg(integral, CasCopyTree(Arg(node, 3)));
  // x points into node, so the copies of it and of the bounds had to be made before this.
  CasFreeTree(node);
  // The definite integrator evaluates it: exactly where an antiderivative is found, else
  // numerically in decimal mode, else it comes back as it stands.
  return CasEval(integral);
}

// Differentiates F in x and in y as independent names, then forms Fx + Fy·y' with a prime node for
// y'. An expression returns that sum; an equation is solved for y'. For x^2 + y^2 = 25 the sum is
// 2·x + 2·y·y', so y' = −x/y.
ExprNode* CasImpDiff(ExprNode* node) {
  // The variables are read below: a call without them is refused first.
  if (node->argc != 3) return CasFailWithError(node, kCasArgCount);
  if (CasCheckCalculusArgs(&node)) return node;
  if (AnyArgHasOp(node, kOpList)) return CasMapArgsOverLists(node, kOpList);
  const ExprNode* F = Arg(node, 0);
  if (AnyArgHasOp(node, kOpMatrix) || F->op == kOpNotEqual || CasIsInequalityOp(F->op) ||
      CasContainsOp3(node, kOpPrime, kOpPrime + 1, kOpPrime + 2))
    return CasFailWithError(node, kCasWrongType);
  // Taking y off leaves (F, x), the two arguments CasDiffAtOrder reads.
  ExprNode* y = CasPopLastArg(node);
  // Recorded now because the next line replaces the first argument, after which F must not be
  // read.
  const bool equation = F->op == kOpEqual;
  if (equation) CasSetArgAt(node, 0, CasEquationToExpr(Arg(node, 0)));
  ExprNode* prime = CasMakeUnary(kOpPrime, CasCopyTree(y));
  // CasDiffAtOrder consumes its node, so the derivative in y needs a copy of its own.
  ExprNode* byY = CasCopyTree(node);
  CasFreeTree(Arg(byY, 1));
  CasSetArgAt(byY, 1, CasCopyTree(y));
  ExprNode* fy = CasDiffAtOrder(byY, nullptr, 1);
  ExprNode* fx = CasDiffAtOrder(node, nullptr, 1);
  ExprNode* s = CasAdd(fx, CasMul(fy, CasCopyTree(prime)));
  CasFreeTree(y);
  if (!equation) {
    CasFreeTree(prime);
    return s;
  }
  if (!HoldsDerivative(s)) {
    // The solver gets a copy because s is still needed when its answer is not accepted.
    ExprNode* solved = CasSolveForVariable(CasCopyTree(s), prime);
    // Only a single equation with y' alone on the left is taken as the answer. Anything else, such
    // as several solutions, falls back to the form s = 0.
    if (solved->op == kOpList && solved->argc == 1 && Arg(solved, 0)->op == kOpEqual &&
        CasTreesEqual(Arg(Arg(solved, 0), 0), prime)) {
      ExprNode* answer = CasCopyTree(Arg(solved, 0));
      CasFreeTree(solved);
      CasFreeTree(prime);
      CasFreeTree(s);
      return answer;
    }
    CasFreeTree(solved);
  }
  CasFreeTree(prime);
  // A bare number here means y' has dropped out. For x = 3, Fx is 1 and Fy is 0, so s is 1, and
  // the answer would read 1 = 0.
  if ((s->flags & kNodeNumeric) || CasIsUnsignedInfinity(s) || s->op == kOpError || s->op == kOpUndefinedName) {
    CasFreeTree(s);
    return CasMakeError(kCasUndefined);
  }
  return CasMakeBinary(kOpEqual, s, CasIntegerFromInt(0));
}

// For f = x^2 at a = 3: f(a) = 9 and f'(a) = 6, so the sum is 9 + 6·x, then −18 is added, giving
// 6·x − 9.
ExprNode* CasTangentLine(ExprNode* f, ExprNode* x, ExprNode* a) {
  ExprNode* d = CasDifferentiate(CasCopyTree(f), x);
  ExprNode* fa = SubstituteEval(f, x, a);
  ExprNode* da = SubstituteEval(d, x, a);
  ExprNode* t = CasAdd(fa, CasMul(CasCopyTree(da), CasCopyTree(x)));
  ExprNode* r = CasAdd(t, CasDistributeProduct(CasIntegerFromInt(-1), CasMul(da, a)));
  CasFreeTree(x);
  return r;
}

// For f = x^2 at a = 3 the slope is −1/6, so the line is 9 − x/6 + 1/2, that is 19/2 − x/6.
ExprNode* CasNormalLine(ExprNode* f, ExprNode* x, ExprNode* a) {
  ExprNode* d = CasCombineTree(CasDifferentiate(CasCopyTree(f), x));
  ExprNode* fa = SubstituteEval(f, x, a);
  ExprNode* da = SubstituteEval(CasCopyTree(d), x, a);
  // No value at the point itself, so the derivative is examined from the left and, if infinite
  // there, from the right. Only the op of the limits is compared, not their signs, so −∞ on one
  // side and ∞ on the other also counts as a vertical tangent.
  if (CasIsErrorCode(da, kCasUndefined) || da->op == kOpUndefinedName) {
    auto oneSided = [&](int direction) {
      ExprNode* lim = CasMakeBinary(kOpLim, CasCopyTree(d), CasCopyTree(x));
      CasAppendArg(lim, CasCopyTree(a));
      CasAppendArg(lim, CasIntegerFromInt(direction));
      return CasLimitInMode7(lim);
    };
    ExprNode* l = oneSided(-1);
    if (l->op == kOpInfinity) {
      CasFreeTree(l);
      l = oneSided(1);
      if (l->op == kOpInfinity) {
        // A vertical tangent: the normal is the horizontal line through the point.
        CasFreeTree(l);
        CasFreeTree(da);
        CasFreeTree(d);
        CasFreeTree(x);
        CasFreeTree(a);
        return fa;
      }
    }
    CasFreeTree(l);
  }
  CasFreeTree(d);
  ExprNode* r = CasDiv(CasIntegerFromInt(-1), da);
  ExprNode* s = CasAdd(fa, CasMul(CasCopyTree(r), CasCopyTree(x)));
  ExprNode* line = CasAdd(s, CasDistributeProduct(CasIntegerFromInt(-1), CasMul(r, a)));
  CasFreeTree(x);
  return line;
}

ExprNode* CasTanLine(ExprNode* node) {
  if (ExprNode* answer = CheckLineArgs(&node)) return answer;
  ExprNode *f, *x, *a;
  TakeLineArgs(node, &f, &x, &a);
  return CasTangentLine(f, x, a);
}

ExprNode* CasNormal(ExprNode* node) {
  if (ExprNode* answer = CheckLineArgs(&node)) return answer;
  ExprNode *f, *x, *a;
  TakeLineArgs(node, &f, &x, &a);
  return CasNormalLine(f, x, a);
}
