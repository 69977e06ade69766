// The limit engine: two-sided handling, the order of methods, the series
// method, the structural rules by the form of the expression, and the test
// whether an approach leaves the real numbers.
#include "cas/calculus/limits/limits.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/function_services.h"
#include "cas/algebra/kernels.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/rewrite_passes.h"
#include "cas/algebra/simplify.h"
#include "cas/algebra/sum_rewrite.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/calculus/derivatives/series.h"
#include "cas/calculus/functions/trig_exp.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/limits/limit_internal.h"
#include "cas/calculus/limits/partial_fractions.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/variables.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_func.h"

#include <memory>

namespace {

// Node budgets of the structural rules.
constexpr int kPartialFractionNodes = 100;
// This and the other budgets are compared with a strict less-than, apart from kFormNodes, which is
// tested with greater-than; a tree of exactly 4000 nodes is therefore still worked on.
constexpr int kPartialFractionDegree = 50;
constexpr int kQuotientNodes = 200;
constexpr int kRewriteSumNodes = 240;
constexpr int kFormNodes = 4000;
constexpr int kLogTanNodes = 100;

// The name the series method expands in while other indeterminates stand
// beside the variable, so that the variable sorts apart from them.
constexpr const char* kSeriesName = "_wwwwwww";

// Releases the four trees of an owned limit request. The entry points that take ownership call it
// once the borrowing functions have returned.
void FreeAll(ExprNode* a, ExprNode* b, ExprNode* c, ExprNode* d) {
  CasFreeTree(a);
  CasFreeTree(b);
  CasFreeTree(c);
  CasFreeTree(d);
}

bool IsSinOrCos(const ExprNode* n) { return n->op == kOpSin || n->op == kOpCos; }
// Matches sin, cos and tan. Logarithms are matched by IsLog, which is why Core asks for both
// predicates before it simplifies a substituted value.
bool IsTrigOrLog(const ExprNode* n) { return IsSinOrCos(n) || n->op == kOpTan; }
bool IsLog(const ExprNode* n) { return n->op == kOpLnFn || n->op == kOpLogFn; }
// A range test on the op codes, so it depends on the order of the enumeration from kOpIntFn to
// kOpFracFn. An op inserted between them would be matched too.
bool IsIntFrac(const ExprNode* n) { return n->op >= kOpIntFn && n->op <= kOpFracFn; }

// Tests the root directly as well as searching with CasAnyNode, so an expression that is itself
// sin x counts as holding a sine.
bool HoldsOpWith(const ExprNode* t, CasNodePredicate pred) { return pred(t) || CasAnyNode(t, pred); }

// The undefined answer: one-sided limits differ, a bounded oscillation, a
// path off the real numbers.
ExprNode* Undefined() { return CasMakeError(kCasUndefined); }

// One side (or an infinite point): the first pass, then the second.
ExprNode* OneSided(ExprNode* e, ExprNode* v, ExprNode* p, ExprNode* d, int depth) {
  // The last argument is the retry flag: 0 selects the first pass of the structural rules, 1 the
  // second. The four trees are only borrowed by CasLimitOf, so both passes can use them and they
  // are released once at the end.
  ExprNode* r = CasLimitOf(e, v, p, d, depth, 0);
  if (HoldsOpWith(r, IsSinOrCos) && CasContainsOp(r, kOpInfinity)) {
    // The terms were kept as they stand (flagged evaluated) for the rules;
    // the answer is evaluated afresh, so a remaining oscillation is Undefined.
    CasClearEvaluated(r);
    r = CasLimitEvalSafe(r);
  }
  // A domain error on the first pass is treated like no result, which gives the second pass a
  // chance. On the second pass only kLimitNothingFound is turned into the marker, so a domain
  // error there reaches the caller.
  if (CasIsErrorCode(r, kLimitNothingFound) || CasIsErrorCode(r, kCasDomain)) {
    CasFreeTree(r);
    r = CasLimitUndetermined();
  }
  if (CasIsLimitUndetermined(r)) {
    CasFreeTree(r);
    r = CasLimitOf(e, v, p, d, depth, 1);
    if (CasIsErrorCode(r, kLimitNothingFound)) {
      CasFreeTree(r);
      r = CasLimitUndetermined();
    }
  }
  FreeAll(e, v, p, d);
  return r;
}

bool IsZeroValue(const ExprNode* t) { return CasIsZero(t) || CasIsDecimalZero(t); }

// Holds the variable's name locked while the series method expands in the
// temporary name; released on every path.
class SeriesNameLock {
 public:
  SeriesNameLock() { CasVarLockAdd(kSeriesName); }
  ~SeriesNameLock() { CasVarLockRemove(kSeriesName); }
  SeriesNameLock(const SeriesNameLock&) = delete;
  SeriesNameLock& operator=(const SeriesNameLock&) = delete;
};

// Holds the limit mode at a value for a scope.
class LimitModeScope {
 public:
  explicit LimitModeScope(int32_t mode) : saved_(CasLimitMode()) { CasSetLimitMode(mode); }
  ~LimitModeScope() { CasSetLimitMode(saved_); }
  LimitModeScope(const LimitModeScope&) = delete;
  LimitModeScope& operator=(const LimitModeScope&) = delete;

 private:
  int32_t saved_;
};

// Names, function applications and powers other than non-negative integer
// ones; π and e are constants.
int CountIndeterminates(const ExprNode* e) {
  // For x² + a·sin x the kernels x, a and sin x count as three, while a plain polynomial in x
  // gives one. SeriesOneSide renames the variable from two upwards.
  ExprNode* kernels = CasKernelsInOrder(e);
  int n = 0;
  for (int k = 0; k < kernels->argc; ++k) {
    const ExprNode* t = CasGetArg(kernels, k);
    if (!CasIsNumber(t) && t->op != kOpPi && t->op != kOpE) ++n;
  }
  CasFreeTree(kernels);
  return n;
}

// The limit read off the last (lowest) pair of a series.
ExprNode* ReadLeadingTerm(const ExprNode* list, int direction) {
  // An empty list means that no term survived the expansion, and this is read as the limit zero.
  if (list->argc == 0) return CasMakeZero();
  const ExprNode* pair = CasLastArg(list);
  if (pair->argc < 2) return CasLimitUndetermined();
  const ExprNode* power = CasGetArg(pair, 0);
  const ExprNode* coef = CasGetArg(pair, 1);
  if (CasIsZero(power)) return CasCopyTree(coef);
  // CasSignOf answers 1 for positive and 2 for negative. A positive lowest power vanishes at the
  // point; a power whose sign is not known, such as a symbolic one, leaves the limit undecided.
  const int sign = CasSignOf(power);
  if (sign == 1) return CasMakeZero();
  if (sign != 2) return CasLimitUndetermined();
  // Parity is found by exact division: -4/2 gives the integer -2, so the power is even, while -3/2
  // stays a fraction. Fractional powers fail the first test and are handled by direction below.
  const bool evenInteger = power->op == kOpInteger && CasIsIntegerValue(power) && [&] {
    ExprNode* half = CasDiv(CasCopyTree(power), CasMakeTwo());
    const bool even = half->op == kOpInteger;
    CasFreeTree(half);
    return even;
  }();
  // An even pole has the same sign on both sides, so the direction is not needed: 3·x^-2 gives +∞
  // times 3. The coefficient stays in the product because its sign decides the sign of the
  // infinity.
  if (evenInteger) return CasLimitEvalSafe(CasMul(CasMakePlusInfinity(), CasCopyTree(coef)));
  if (direction == 0) return CasMakeInfinity();
  if (direction > 0) {
    // From above, the power itself is positive, so only the sign of the coefficient matters. With
    // -5·x^-3 the signum is -1 and the result is -∞.
    ExprNode* s = CasEvalUnlessOscillating(CasMakeUnaryPlain(kOpSignumFn, CasEvalUnlessOscillating(CasCopyTree(coef))));
    return CasLimitEvalSafe(CasMul(CasMakePlusInfinity(), s));
  }
  // From below: (x - a)^e is (-1)^e times a positive quantity's power.
  ExprNode* minusOnePower = CasPow(CasMakeMinusOne(), CasCopyTree(power));
  // For 2·x^-3 from below, the divisor is (-1)^-3 = -1, so +∞·2 divided by it gives -∞.
  return CasLimitEvalSafe(CasDiv(CasMul(CasMakePlusInfinity(), CasCopyTree(coef)), minusOnePower));
}

// The series method on one side (direction -1 or 1) or at an infinite point.
ExprNode* SeriesOneSide(const ExprNode* expression, const ExprNode* v, const ExprNode* p, int direction) {
  // All arguments are borrowed; the work is done on this copy, which is later handed to the series
  // node. Failure is reported as the undetermined marker, so callers can go on to another method.
  ExprNode* e = CasCopyTree(expression);
  if (CasContainsOp(e, kOpLogFn) && CasContainsOp(e, kOpTan) && CasCountNodes(e) < kLogTanNodes)
    e = CasUnwrapInternalOps(CasCombineLogarithms(e));
  const bool rename = CountIndeterminates(e) >= 2;
  std::unique_ptr<SeriesNameLock> lock;
  ExprNode* x = CasCopyTree(v);
  if (rename) {
    // The lock is taken before the temporary name is first used and lives until the function
    // returns, because the name is still in the tree when the result is translated back.
    lock = std::make_unique<SeriesNameLock>();
    CasFreeTree(x);
    x = CasNameNode(kSeriesName);
    CasReplaceTree(&e, v, x);
    // Replacing the name alone leaves the terms in their old order. The evaluation afterwards puts
    // them in the order that belongs to the new name.
    e = CasLimitEvalSafe(e);
  }
  // With complex results off, the absolute value is rewritten as a root before the expansion.
  if (CasGetComplexAllowed() == 0 && CasContainsOp(e, kOpAbsFn)) e = CasAbsToRoot(e);
  const bool hadTan = CasContainsOp(e, kOpTan);
  if (hadTan) e = CasTanToSinCos(e);
  int seriesDirection = direction;
  // An infinite point reverses the side. For +∞ the caller passes -1, approach from below, and
  // this becomes 1, which fits 1/x tending to zero from above. The reversed sign is also the one
  // ReadLeadingTerm needs.
  if (CasLimitInfSign(p) != 2) seriesDirection = -seriesDirection;
  ExprNode* node = CasMakeSeriesNode(CasCopyTree(x), CasCopyTree(p), e, seriesDirection);
  uint8_t sumFlag = 0;
  ExprNode* one = CasMakeOne();
  node = CasSeriesExpand(node, one, &sumFlag);
  CasFreeTree(one);
  ExprNode* r;
  // A node with no argument at index kSeriesList carries no list of terms, so it must be rejected
  // before CasGetArg reads that position.
  if (CasIsLimitUndetermined(node) || CasContainsOp(node, kOpError) || node->argc <= kSeriesList) {
    r = CasLimitUndetermined();
  } else {
    r = ReadLeadingTerm(CasGetArg(node, kSeriesList), seriesDirection);
  }
  CasFreeTree(node);
  // The coefficients can hold the temporary name, so it is exchanged for the real variable before
  // the value leaves this function, followed by an evaluation to restore the order of terms.
  if (rename && CasLimitIsValue(r)) {
    CasReplaceTree(&r, x, v);
    r = CasLimitEvalSafe(r);
  }
  // Since tan was split into sin and cos above, the coefficient may be a quotient of the two;
  // simplification gives it a compact form again.
  if (hadTan && CasLimitIsValue(r)) r = CasSimplifyCore(r);
  CasFreeTree(x);
  if (!CasLimitIsValue(r)) {
    CasFreeTree(r);
    return CasLimitUndetermined();
  }
  return r;
}

// The step of CasLimitByForm after the op rule: the constant put back, an
// undefined part or an unsigned infinity made undetermined.
ExprNode* FinishForm(ExprNode* constant, ExprNode* value) {
  // Both trees are taken over. CasMulConstFactor returns an error root unchanged, so the constant
  // cannot hide an undefined result from the next test.
  ExprNode* r = CasMulConstFactor(constant, value);
  // Undefined at the root is a definite answer and is kept. Errors with another code, or errors
  // deeper in the tree, only mean that these rules failed, so they become the marker.
  if (CasIsErrorCode(r, kCasUndefined)) return r;
  if (CasContainsOp(r, kOpError) || CasIsUnsignedInfinity(r) || CasIsErrorNode(r)) {
    CasFreeTree(r);
    return CasLimitUndetermined();
  }
  return r;
}

// The values at ±∞ of the bounded and monotone functions whose handlers
// leave an infinite argument standing.
ExprNode* FunctionAtInfinity(int op, int sign) {
  // CasLimitInfSign gives 2 for a finite value and 0 for an unsigned infinity. Neither has an
  // entry here, and null tells the caller to evaluate the node in the ordinary way.
  if (sign != 1 && sign != -1) return nullptr;
  switch (op) {
    case kOpArctan:
      return CasLimitEvalSafe(CasMul(CasIntegerFromInt(sign), CasMakeHalfPi()));
    case kOpTanh:
      return CasIntegerFromInt(sign);
    case kOpSinh:
    case kOpArcsinh:
      return sign > 0 ? CasMakePlusInfinity() : CasMakeMinusInfinity();
    case kOpCosh:
      return CasMakePlusInfinity();
    case kOpArccosh:
      // Arccosh has no real value for arguments going to -∞, so that side is left to the
      // evaluator.
      return sign > 0 ? CasMakePlusInfinity() : nullptr;
    default:
      return nullptr;
  }
}

// The arguments of a function replaced by their limits, the node evaluated.
ExprNode* LimitOfArguments(const ExprNode* L, const ExprNode* v, const ExprNode* p, const ExprNode* d, int depth,
                           int retry) {
  // A leaf has no arguments to replace; it would come back unchanged and look like a solved limit.
  if (CasLimitIsLeaf(L)) return CasLimitUndetermined();
  ExprNode* node = CasCopyTree(L);
  for (int k = 0; k < node->argc; ++k) {
    ExprNode* r = CasLimitOf(CasGetArg(node, k), v, p, d, depth, retry);
    // One undecided argument decides the whole node, so the loop stops and passes that marker on
    // instead of building a function around it.
    if (CasIsLimitUndetermined(r)) {
      CasFreeTree(node);
      return r;
    }
    CasLimitReplaceArg(node, k, r);
  }
  if (node->argc == 1)
    if (ExprNode* known = FunctionAtInfinity(node->op, CasLimitInfSign(CasFirst(node)))) {
      CasFreeTree(node);
      return known;
    }
  // The copy can carry the evaluated flag of the original node. It is cleared because the
  // arguments have changed, and the function has to be computed for the new ones.
  CasClearEvaluated(node);
  return CasEvalUnlessOscillating(node);
}

// A rewriting pass whose failure keeps the tree as it was.
ExprNode* GuardedPass(ExprNode* (*pass)(ExprNode*), ExprNode* t) {
  ExprNode* out = nullptr;
  // The pass works on a copy, so the original t is still intact if the pass throws or yields an
  // error node.
  ExprNode* copy = CasCopyTree(t);
  const int code = CasGuarded([&] { out = pass(copy); });
  // A user break, a stop request and lack of memory must end the whole calculation, so they are
  // thrown on. Other codes only mean that this rewriting did not work. The guarded helpers below
  // follow the same rule.
  if (code == kCasBreak || code == kCasStop || code == kCasMemory) CasThrow(code);
  if (code || !out || CasIsErrorNode(out)) {
    if (!code) CasFreeTree(out);
    return t;
  }
  CasFreeTree(t);
  return out;
}

// Exponentials of one growth brought together: the powers normalised and
// opposite ones combined; where the point gives a value free of names, on
// the first pass powers of equal or opposite exponents merged, on the
// second the exp-log preparation.
ExprNode* RewriteExponentialPowers(ExprNode* L, const ExprNode* v, const ExprNode* p, int retry) {
  const bool variablePower = L->op == kOpPower && CasLimitHasVar(CasGetArg(L, 1), v) && !CasLimitHasVar(CasFirst(L), v);
  // A root power qualifies only with the variable in the exponent and not in the base, as in 2^x;
  // x^2 and x^x are returned untouched. Another root, such as a product, qualifies when it
  // contains a power.
  if (!variablePower && (L->op == kOpPower || !CasContainsOp(L, kOpPower))) return L;
  L = CasCombinePowerQuotient(GuardedPass(CasNormalizePowers, L), v);
  ExprNode* at = nullptr;
  // The trial substitution is used only to see whether names remain. If it fails with an ordinary
  // error, as it may at a singular point, the expression counts as free of names and the rewriting
  // goes on.
  const int code = CasGuarded([&] { at = CasLimitValueAt(L, v, p); });
  if (code == kCasBreak || code == kCasStop || code == kCasMemory) CasThrow(code);
  const bool named = !code && CasContainsOp(at, kOpName);
  if (!code) CasFreeTree(at);
  if (named) return L;
  if (retry) return CasPrepareExpLog(L);
  return GuardedPass(CasRewritePowers, GuardedPass(CasNormalizePowers, L));
}

// The structural rules (everything borrowed).
ExprNode* ByForm(const ExprNode* expression, const ExprNode* v, const ExprNode* p, const ExprNode* d, int depth,
                 int retry) {
  // Leaves are answered earlier by Core, and integer or fractional part functions still present
  // here have no rule, so both end at once with the marker.
  if (CasLimitIsLeaf(expression) || HoldsOpWith(expression, IsIntFrac))
    return CasLimitUndetermined();
  ExprNode* e = CasCopyTree(expression);
  if (CasContainsOp(e, kOpE) && CasContainsOp(e, kOpTan)) e = CasTanToSinCos(e);
  // Only the second pass with complex results on changes between trigonometric and exponential
  // form: towards exponentials when a logarithm stands with sin or cos, otherwise towards sin and
  // cos when e stands with a complex number.
  if (retry && CasGetComplexAllowed()) {
    if (HoldsOpWith(e, IsLog) && HoldsOpWith(e, IsSinOrCos)) e = CasTrigToExpTree(e);
    else if (CasContainsOp(e, kOpE) && CasContainsOp(e, kOpComplex)) e = CasExpToTrigTree(e);
  }
  ExprNode* constant = nullptr;
  ExprNode* K = nullptr;
  // Factors free of the variable are set aside: 3·a·sin x gives the constant 3·a and K = sin x. A
  // missing part comes back null and is replaced by one, so the code below needs no null tests.
  CasSplitFactorsBy(e, v, &constant, &K, CasFactorDependsOn);
  if (!constant) constant = CasMakeOne();
  if (!K) K = CasMakeOne();
  if (!retry && K->op == kOpSum) K = CasGroupLogTerms(K, v, p, d);
  // The product as it stood, for the product rules when its expanded terms
  // leave the sum undecided (x·(sin x + 2): the terms 2x and x·sin x).
  struct Held {
    ExprNode* t;
    ~Held() { CasFreeTree(t); }
  } unexpanded{K->op == kOpProduct && HoldsOpWith(K, IsSinOrCos) ? CasCopyTree(K) : nullptr};
  ExprNode* L = CasLimitEvalSafe(CasEvalAndExpand(K));
  L = RewriteExponentialPowers(L, v, p, retry);
  L = CasEvalUnlessOscillating(L);
  if (!retry) {
    // The size limit applies to the first pass only. Rewriting may have enlarged the tree, and
    // expanding it a second time just below would be costly.
    if (CasCountNodes(L) > kFormNodes) {
      CasFreeTree(L);
      CasFreeTree(constant);
      return CasLimitUndetermined();
    }
    // E is a trial expansion, while L keeps its own form. If the terms of E give no value, the
    // rules for products and quotients can still use L.
    ExprNode* E = CasLimitEvalSafe(CasEvalAndExpand(CasCopyTree(L)));
    // Partial fractions are tried on small trees of moderate degree only, and not with absolute
    // values, arctanh or errors inside. When the test fails, E keeps its expanded form and may
    // still be handled as a sum.
    if (CasCountNodes(E) < kPartialFractionNodes && CasDegreeIn(E, v) < kPartialFractionDegree &&
        !CasContainsOp(E, kOpAbsFn) && !CasContainsOp(E, kOpArctanh) && !CasContainsOp(E, kOpError))
      E = CasPartialFractions(E, v);
    if (E->op == kOpSum) {
      ExprNode* r = CasLimitSum(E, CasCopyTree(v), CasCopyTree(p), CasCopyTree(d), depth, 0);
      if (CasLimitIsValue(r)) {
        CasFreeTree(L);
        return FinishForm(constant, r);
      }
      CasFreeTree(r);
      if (L->op == kOpSum && unexpanded.t) {
        // The expansion has turned a product into a sum that could not be decided, so the held
        // product takes its place. Setting the held pointer to null passes ownership to L and
        // keeps the destructor from freeing the same tree.
        CasFreeTree(L);
        L = unexpanded.t;
        unexpanded.t = nullptr;
      }
      if (L->op == kOpSum) {
        if (CasCountNodes(L) < kQuotientNodes) L = CasNormaliseQuotient(CasEvalUnlessOscillating(L));
        if (L->op == kOpSum && HoldsOpWith(L, IsSinOrCos) && CasCountNodes(L) < kRewriteSumNodes)
          L = CasRewriteSum(L);
        // If neither the common quotient nor the rewriting has removed the sum, the first pass
        // gives up. The marker makes OneSided start the second pass, where the sum rule is applied
        // to L directly.
        if (L->op == kOpSum) {
          CasFreeTree(L);
          CasFreeTree(constant);
          return CasLimitUndetermined();
        }
      }
    } else {
      CasFreeTree(E);
    }
  } else if (L->op == kOpSum && CasCountNodes(L) < kQuotientNodes) {
    L = CasNormaliseQuotient(L);
  }
  // At an infinite point the powers in a product are combined first, so that factors growing or
  // decaying at related rates meet as one power before the product is split.
  if (L->op == kOpProduct && CasLimitInfSign(p) != 2) L = CasCombinePowerQuotient(L, v);
  ExprNode* value = nullptr;
  switch (L->op) {
    case kOpInteger:
      value = L;
      // The tree moves into value, and the null keeps the release after the switch from destroying
      // the result.
      L = nullptr;
      break;
    case kOpName:
      // The variable takes the value of the point; another name is a parameter and stands for
      // itself.
      value = CasTreesEqual(L, v) ? CasCopyTree(p) : CasCopyTree(L);
      break;
    case kOpProduct: {
      value = CasLimitProductSplit(CasCopyTree(L), CasCopyTree(v), CasCopyTree(p), CasCopyTree(d), depth, retry);
      // On the second pass a failed product is multiplied out and tried as a sum. The depth grows
      // by one here, which brings the nested limits nearer to the bound that Core checks against
      // CasLimitMode.
      if (retry && !CasLimitIsValue(value)) {
        ExprNode* x = CasLimitEvalSafe(CasEvalAndExpand(CasCopyTree(L)));
        if (x->op == kOpSum) {
          CasFreeTree(value);
          value = CasLimitSum(x, CasCopyTree(v), CasCopyTree(p), CasCopyTree(d), depth + 1, retry);
        } else {
          CasFreeTree(x);
        }
      }
      break;
    }
    case kOpSum:
      value = CasLimitSum(CasCopyTree(L), CasCopyTree(v), CasCopyTree(p), CasCopyTree(d), depth, retry);
      break;
    case kOpPower:
      value = CasLimitPower(CasCopyTree(L), CasCopyTree(v), CasCopyTree(p), CasCopyTree(d), depth, retry);
      break;
    case kOpSignumFn:
      value = CasLimitSignumValue(L, v, p, d, depth, retry);
      break;
    case kOpAbsFn:
      value = CasLimitAbs(CasCopyTree(L), CasCopyTree(v), CasCopyTree(p), CasCopyTree(d), depth, retry);
      break;
    case kOpLnFn:
    case kOpLogFn:
      value = CasLimitLogValue(L, v, p, d, depth, retry);
      break;
    case kOpSin:
    case kOpCos: {
      ExprNode* u = CasLimitOf(CasFirst(L), v, p, d, depth, retry);
      if (CasIsLimitUndetermined(u) || !CasLimitIsValue(u)) {
        value = u;
        break;
      }
      // The node takes over u, and the plain constructor leaves it unevaluated. With a finite u it
      // is evaluated as usual; with an infinite one it stays standing as sin(∞) or cos(∞), which
      // the oscillation helpers recognise.
      ExprNode* node = CasMakeUnaryPlain(L->op, u);
      if (CasLimitInfSign(u) == 2) {
        CasClearEvaluated(node);
        value = CasLimitEvalSafe(node);
      } else {
        value = node;  // an oscillation term of unknown sign
      }
      break;
    }
    case kOpTan: {
      ExprNode* u = CasLimitOf(CasFirst(L), v, p, d, depth, retry);
      if (!CasLimitIsValue(u)) {
        value = u;
        break;
      }
      ExprNode* F = CasEvalUnlessOscillating(CasMakeUnary(kOpTan, u));
      // At a pole such as π/2 the value of tan does not tell the side. The quotient sin/cos is
      // then sent through the engine again with its direction, so that the sign of the small
      // cosine can decide between +∞ and -∞.
      if (CasIsErrorCode(F, kCasUndefined) || CasIsUnsignedInfinity(F) || CasContainsOp(F, kOpError)) {
        CasFreeTree(F);
        ExprNode* sc = CasTanToSinCos(CasCopyTree(L));
        value = CasLimitOf(sc, v, p, d, depth, retry);
        CasFreeTree(sc);
      } else {
        value = F;
      }
      break;
    }
    case kOpDiff:
      // A derivative that is still unevaluated has no rule of its own.
      value = CasLimitUndetermined();
      break;
    default:
      value = LimitOfArguments(L, v, p, d, depth, retry);
      break;
  }
  CasFreeTree(L);
  // The marker is returned as it is, without the constant factor, because callers recognise it
  // only at the root of the tree.
  if (CasIsLimitUndetermined(value)) {
    CasFreeTree(constant);
    return value;
  }
  return FinishForm(constant, value);
}

// The order of methods (everything borrowed).
ExprNode* Core(const ExprNode* expression, const ExprNode* v, const ExprNode* p, const ExprNode* d, int depth,
               int retry) {
  CasDepthGuard guard;
  CasCheckBreak();
  CasChargeIntegrationStep();
  // This test comes before the step budget, so a subexpression without the variable still gets its
  // value after the budget is spent.
  if (!CasLimitHasVar(expression, v)) return CasCopyTree(expression);
  // Past the limit's own count, or with most of the calculation's shared
  // budget spent, every method answers undetermined and lim stays as it is.
  if (++g_cas.settings.limitSteps > kLimitStepBudget ||
      CasIntegrationStepsSpent() > kCasIntegrationStepBudget / 4 * 3)
    return CasLimitUndetermined();
  if (CasTreesEqual(expression, v)) return CasCopyTree(p);
  switch (expression->op) {
    case kOpPiecewiseFn:
      return CasLimitPiecewise(CasCopyTree(expression), CasCopyTree(v), CasCopyTree(p), CasCopyTree(d), depth, retry);
    case kOpHeavisideFn:
      return CasLimitHeaviside(CasCopyTree(expression), CasCopyTree(v), CasCopyTree(p), CasCopyTree(d), depth, retry);
    case kOpDeltaFn:
      return CasLimitDelta(CasCopyTree(expression), CasCopyTree(v), CasCopyTree(p), CasCopyTree(d), depth, retry);
    case kOpGammaFn:
      return CasLimitGamma(CasCopyTree(expression), CasCopyTree(v), CasCopyTree(p), CasCopyTree(d), depth, retry);
    default:
      break;
  }
  ExprNode* e = CasCopyTree(expression);
  if (CasContainsOp2(e, kOpAbsFn, kOpSignumFn) || e->op == kOpAbsFn || e->op == kOpSignumFn) {
    e = CasResolveAbsSignum(e, v, p, d, retry);
    // When no side is given and an absolute value remains, its sign may depend on the side. Both
    // sides are tried, and a null answer lets the ordinary methods continue.
    if (CasLimitDirSign(d) == 0 && (e->op == kOpAbsFn || CasContainsOp(e, kOpAbsFn))) {
      if (ExprNode* both = CasLimitBothSides(e, v, p, depth, retry)) {
        CasFreeTree(e);
        return both;
      }
    }
  }
  if (HoldsOpWith(e, IsIntFrac)) e = CasResolveIntFrac(e, v, p, d);
  // Resolving absolute values or integer parts can remove the variable altogether, as when |x|/x
  // becomes 1 for positive x. What is left is then already the limit.
  if (!CasLimitHasVar(e, v)) return e;
  const bool infinite = CasLimitInfSign(p) != 2;
  // Plain substitution is enough at a finite point where the form is known to be continuous. It is
  // also used when the point itself contains the variable, since the later methods rely on the
  // point being independent of it.
  if ((CasIsContinuousAt(e, v, p) && !infinite) || CasLimitHasVar(p, v)) {
    // A power is simplified only when plain substitution fails: the
    // substituted form is what the sum and product commands print.
    ExprNode* r = CasLimitValueAt(e, v, p);
    if (CasIsErrorNode(r) || CasContainsOp(r, kOpError)) {
      CasFreeTree(r);
      ExprNode* s = CasSimplifyCore(CasCopyTree(e));
      r = CasLimitValueAt(s, v, p);
      CasFreeTree(s);
    }
    CasFreeTree(e);
    if ((HoldsOpWith(r, IsTrigOrLog) && HoldsOpWith(r, IsLog)) || !CasContainsOp(r, kOpName)) r = CasSimplifyCore(r);
    return r;
  }
  ExprNode* s = CasLimitBySeries(CasCopyTree(e), CasCopyTree(v), CasCopyTree(p), CasCopyTree(d));
  if (!CasIsLimitUndetermined(s)) {
    CasFreeTree(e);
    return s;
  }
  // The mode acts as a depth bound: from this depth on only the series method may answer, which
  // keeps the structural rules from calling themselves without end.
  if (depth >= CasLimitMode()) {
    CasFreeTree(e);
    return s;
  }
  CasFreeTree(s);
  // Replacing x by x² maps an approach to 0 from above, or to +∞, onto itself, so the limit stays
  // the same. Roots lose their fractional powers: √x + x becomes x + x², which suits a power
  // series. From below or at another point this would not hold.
  if ((CasIsZero(p) && CasLimitDirSign(d) > 0) || CasIsPlusInfinity(p)) {
    ExprNode* squared = CasCopyTree(e);
    ExprNode* square = CasMakeBinary(kOpPower, CasCopyTree(v), CasMakeTwo());
    CasReplaceTree(&squared, v, square);
    CasFreeTree(square);
    squared = CasLimitEvalSafe(squared);
    ExprNode* r = CasLimitBySeries(squared, CasCopyTree(v), CasCopyTree(p), CasCopyTree(d));
    if (!CasIsLimitUndetermined(r)) {
      CasFreeTree(e);
      return r;
    }
    CasFreeTree(r);
  }
  ExprNode* r = ByForm(e, v, p, d, depth, retry);
  CasFreeTree(e);
  return r;
}

// The real-domain interval of a function's argument: lower and upper ends
// (null for infinite), false when the op has none.
bool DomainOf(const ExprNode* n, ExprNode** lower, ExprNode** upper) {
  *lower = nullptr;
  *upper = nullptr;
  switch (n->op) {
    case kOpPower: {
      const ExprNode* exponent = CasGetArg(n, 1);
      // Only a fraction with an even denominator restricts the base: x^(3/4) needs x ≥ 0, while
      // x^(1/3) has a real value for negative x too. An integer or symbolic exponent reports no
      // domain.
      if (exponent->op != kOpFraction) return false;
      ExprNode* half = CasDiv(CasCopyTree(CasGetArg(exponent, 1)), CasMakeTwo());
      const bool even = half->op == kOpInteger;
      CasFreeTree(half);
      if (!even) return false;
      *lower = CasMakeZero();
      return true;
    }
    case kOpLnFn:
    case kOpLogFn:
      *lower = CasMakeZero();
      // The upper end stays null, meaning no bound on that side. Ends that are set belong to the
      // caller, which releases them.
      return true;
    case kOpArcsin:
    case kOpArccos:
    case kOpArctanh:
      *lower = CasMakeMinusOne();
      *upper = CasMakeOne();
      return true;
    case kOpArccosh:
      *lower = CasMakeOne();
      return true;
    default:
      return false;
  }
}

// Searches the arguments before the node itself, so one inner function that leaves its domain
// settles the question. Piecewise expressions are not entered, because a branch may lie outside
// its domain where it does not apply.
bool LeavesAt(const ExprNode* e, const ExprNode* v, const ExprNode* p, int direction) {
  if (CasLimitIsLeaf(e) || e->op == kOpFraction || e->op == kOpComplex || e->op == kOpInfinity ||
      e->op == kOpPiecewiseFn)
    return false;
  CasDepthGuard guard;
  for (int k = 0; k < e->argc; ++k)
    if (LeavesAt(CasGetArg(e, k), v, p, direction)) return true;
  if (!CasLimitHasVar(e, v)) return false;
  ExprNode* lower;
  ExprNode* upper;
  if (!DomainOf(e, &lower, &upper)) return false;
  const ExprNode* arg = CasFirst(e);
  bool out;
  // Without a direction, a logarithm is tested on each side separately. At 0, ln(x²) touches the
  // end of its domain but stays inside from both sides, whereas ln x leaves it from below. Other
  // functions that touch an end with no direction count as outside.
  if (IsLog(e) && direction == 0) {
    out = CasApproachOutside(arg, v, p, 1, lower, upper) || CasApproachOutside(arg, v, p, -1, lower, upper);
  } else {
    out = CasApproachOutside(arg, v, p, direction, lower, upper);
  }
  CasFreeTree(lower);
  CasFreeTree(upper);
  return out;
}

}  // namespace

// --- Helpers shared by the rule files ---

bool CasLimitIsLeaf(const ExprNode* t) {
  return t->op == kOpInteger || t->op == kOpDecimal || t->op == kOpName || t->op == kOpString || t->argc == 0;
}

// Takes ownership of t. The old argument is released only if it is a different tree, so putting
// the same node back is harmless.
void CasLimitReplaceArg(ExprNode* n, int k, ExprNode* t) {
  ExprNode* old = CasGetArg(n, k);
  CasSetArgAt(n, k, t);
  if (old != t) CasFreeTree(old);
}

// For a·b the copy is b itself rather than a product with one factor; for a·b·c it is b·c under
// the same op. At least two arguments are expected.
ExprNode* CasLimitRestCopy(const ExprNode* n) {
  if (n->argc == 2) return CasCopyTree(CasGetArg(n, 1));
  ExprNode* copy = CasNewNode(n->op, 0);
  for (int k = 1; k < n->argc; ++k) CasAppendArg(copy, CasCopyTree(CasGetArg(n, k)));
  return copy;
}

ExprNode* CasLimitOf(const ExprNode* e, const ExprNode* variable, const ExprNode* point, const ExprNode* direction,
                     int depth, int retry) {
  return Core(e, variable, point, direction, depth, retry);
}

bool CasLimitHasVar(const ExprNode* t, const ExprNode* variable) { return CasContainsTree(variable, t); }

bool CasLimitIsValue(const ExprNode* t) {
  return t && !CasIsLimitUndetermined(t) && t->op != kOpError && !CasContainsOp(t, kOpError);
}

// Reduces a direction to 1 for above, -1 for below and 0 for none. A null tree, zero and an
// expression of unknown sign all count as no direction.
int CasLimitDirSign(const ExprNode* direction) {
  if (!direction) return 0;
  if (direction->op == kOpInfinity) return CasLimitInfSign(direction) == 2 ? 0 : CasLimitInfSign(direction);
  const int s = CasSignOf(direction);
  return s == 1 ? 1 : s == 2 ? -1 : 0;
}

// Answers 1, -1 or 0 for a positive, negative or unsigned infinity and 2 for anything else. Zero
// is taken by the unsigned case, so callers must compare with 2 to ask whether a point is finite.
int CasLimitInfSign(const ExprNode* t) {
  if (!t || t->op != kOpInfinity) return 2;
  if (CasIsPlusInfinity(t)) return 1;
  if (CasIsMinusInfinity(t)) return -1;
  return 0;
}

bool CasLimitIsUndefined(const ExprNode* t) { return CasIsErrorCode(t, kCasUndefined); }

// Ordinary evaluation errors come back as error nodes that the rules can inspect, while
// interruption and lack of memory are still thrown. The tree passed in must not be used
// afterwards.
ExprNode* CasLimitEvalSafe(ExprNode* t) {
  ExprNode* out = nullptr;
  const int code = CasGuarded([&] { out = CasEval(t); });
  if (code == kCasBreak || code == kCasStop || code == kCasMemory) CasThrow(code);
  if (code) return CasMakeError(code);
  return out;
}

ExprNode* CasLimitValueAt(const ExprNode* e, const ExprNode* variable, const ExprNode* point) {
  return CasSubstituteAndReeval(CasCopyTree(e), variable, point);
}

ExprNode* CasLimitDerivative(const ExprNode* e, const ExprNode* variable) {
  ExprNode* out = nullptr;
  const int code = CasGuarded([&] { out = CasDifferentiateForLimit(CasCopyTree(e), variable); });
  if (code == kCasBreak || code == kCasStop || code == kCasMemory) CasThrow(code);
  if (code) return CasMakeError(code);
  return out;
}

ExprNode* CasLimitTinyDecimal() {
  DecimalNumber d;
  BcdFromDigit(&d, 1);
  BcdScale10(&d, -10);
  return CasDecimalNode(d);
}

// The step is a millionth of the size of the point: 2000 is probed at 2000.002 from above. Zero
// has no size, so the step is then 0.000001. Null is returned when the point has no decimal value
// or the arithmetic reports an error.
ExprNode* CasLimitRelativeProbe(const ExprNode* point, int direction) {
  ExprNode* a = CasApprox(CasCopyTree(point));
  if (a->op != kOpDecimal) {
    CasFreeTree(a);
    return nullptr;
  }
  DecimalNumber value = CasLeafDecimal(a);
  DecimalNumber delta = value;
  if (CasBcdIsZero(delta)) BcdFromDigit(&delta, 1);
  if (CasBcdSignum(delta) < 0) delta = CasBcdNegate(delta);
  BcdScale10(&delta, -6);
  CasFreeTree(a);
  int code = 0;
  DecimalNumber probe = direction > 0 ? CasBcdAddChecked(value, delta, &code) : CasBcdSubChecked(value, delta, &code);
  if (code) return nullptr;
  return CasDecimalNode(probe);
}

// Unlike the relative probe, this one moves by a fixed 10^-10 and keeps the point symbolic until
// evaluation, so a point with names in it can be used as well.
ExprNode* CasLimitAbsoluteProbe(const ExprNode* point, int direction) {
  ExprNode* tiny = CasLimitTinyDecimal();
  return CasLimitEvalSafe(direction > 0 ? CasAdd(CasCopyTree(point), tiny) : CasSub(CasCopyTree(point), tiny));
}

// Null and the undetermined marker count as not positive. False therefore means only that
// positivity is not established, and callers must not read it as negative or zero.
bool CasLimitKnownPositive(const ExprNode* t) {
  if (!t || CasIsLimitUndetermined(t)) return false;
  ExprNode* c = CasCopyTree(t);
  const bool r = CasIsKnownPositiveStrict(c);
  CasFreeTree(c);
  return r;
}

bool CasLimitKnownNegative(const ExprNode* t) {
  if (!t || CasIsLimitUndetermined(t)) return false;
  ExprNode* c = CasCopyTree(t);
  const bool r = CasIsKnownNegative(c);
  CasFreeTree(c);
  return r;
}

// --- Engine values ---

CasLimitRequestScope::CasLimitRequestScope() {
  // Only the outermost request resets the step counter. Limits started from within a rule share
  // the count of the request that began them, so nesting cannot renew the budget.
  if (g_cas.settings.limitNesting++ == 0) g_cas.settings.limitSteps = 0;
}
CasLimitRequestScope::~CasLimitRequestScope() { --g_cas.settings.limitNesting; }

int32_t CasLimitMode() { return g_cas.settings.limitMode; }
void CasSetLimitMode(int32_t mode) { g_cas.settings.limitMode = mode; }
int32_t CasHeavisideSideHint() { return g_cas.settings.heavisideSideHint; }
void CasSetHeavisideSideHint(int32_t hint) { g_cas.settings.heavisideSideHint = hint; }

// --- The marker and oscillation terms ---

ExprNode* CasLimitUndetermined() { return CasNewNode(kOpLimitMarker, 0); }
bool CasIsLimitUndetermined(const ExprNode* t) { return t && t->op == kOpLimitMarker; }

bool CasIsOscillationTerm(const ExprNode* t) {
  return t && (t->op == kOpSin || t->op == kOpCos) && t->argc == 1 && CasFirst(t)->op == kOpInfinity;
}
// The sign class lives in the node's flag bits, shifted by four. Zero means that no sign is known;
// 1 and 2 are opposite signs, which CasNegateOscillation exchanges.
int CasOscillationClass(const ExprNode* t) { return (t->flags & kNodeSignMask) >> 4; }
void CasSetOscillationClass(ExprNode* t, int signClass) {
  t->flags = static_cast<uint8_t>((t->flags & ~kNodeSignMask) | ((signClass & 0x0F) << 4));
}
ExprNode* CasMakeOscillationTerm(int signClass) {
  ExprNode* t = CasMakeUnaryPlain(kOpSin, CasMakePlusInfinity());
  CasSetOscillationClass(t, signClass);
  // The evaluated flag keeps later evaluation from working on sin(∞), which stands for a bounded
  // term and has no value of its own.
  t->flags |= kNodeEvaluated;
  return t;
}
bool CasContainsOscillation(const ExprNode* t) {
  return t && (CasIsOscillationTerm(t) || CasAnyNode(t, [](const ExprNode* n) { return CasIsOscillationTerm(n); }));
}
ExprNode* CasEvalUnlessOscillating(ExprNode* t) { return CasContainsOscillation(t) ? t : CasLimitEvalSafe(t); }

ExprNode* CasNegateOscillation(ExprNode* limit) {
  ExprNode* term = limit;
  // A reciprocal has the same sign as its base, so for 1/sin(∞) the class of the inner term is the
  // one to change.
  if (limit->op == kOpPower && CasIsMinusOne(CasGetArg(limit, 1))) term = CasFirst(limit);
  if (CasIsOscillationTerm(term) && CasOscillationClass(term) != 0) {
    CasSetOscillationClass(term, CasOscillationClass(term) == 1 ? 2 : 1);
    return limit;
  }
  // Without a known class, or inside a larger expression, the minus sign is kept as a plain
  // factor, because evaluating the product would disturb the oscillation term.
  if (CasContainsOscillation(limit)) return CasMakeBinaryPlain(kOpProduct, CasMakeMinusOne(), limit);
  return CasLimitEvalSafe(CasMul(CasMakeMinusOne(), limit));
}

ExprNode* CasMulConstFactor(ExprNode* constant, ExprNode* limit) {
  if (CasIsLimitUndetermined(limit) || limit->op == kOpError || CasIsOne(constant)) {
    CasFreeTree(constant);
    return limit;
  }
  // The sign of a negative constant is moved into the oscillation term. With -3 and a term of
  // class 1, the term gets class 2 and the factor becomes 3; with -1 the factor turns into 1 and
  // is dropped.
  if (CasLimitKnownNegative(constant) && CasContainsOscillation(limit)) {
    ExprNode* negated = CasLimitEvalSafe(CasMul(CasMakeMinusOne(), constant));
    limit = CasNegateOscillation(limit);
    constant = negated;
    if (CasIsOne(constant)) {
      CasFreeTree(constant);
      return limit;
    }
  }
  if (CasContainsOscillation(limit)) return CasMakeBinaryPlain(kOpProduct, constant, limit);
  return CasLimitEvalSafe(CasMul(constant, limit));
}

// --- The engine ---

ExprNode* CasLimitChecked(ExprNode* expression, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth) {
  // In real mode an approach that leaves the domain is undefined, and this must be settled first,
  // since the methods that follow could still find a value for it.
  if (CasGetComplexAllowed() == 0 && CasLeavesRealDomain(expression, variable, point, CasLimitDirSign(direction))) {
    FreeAll(expression, variable, point, direction);
    return Undefined();
  }
  return CasLimitAt(expression, variable, point, direction, depth);
}

ExprNode* CasLimitAt(ExprNode* expression, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth) {
  CasLimitRequestScope request;
  if (CasLimitDirSign(direction) != 0 || CasLimitInfSign(point) != 2) {
    // An infinite point can only be approached from its finite side, so +∞ gets direction -1 and
    // -∞ gets 1. An unsigned infinity keeps the direction zero.
    if (CasLimitDirSign(direction) == 0 && CasLimitInfSign(point) != 2) {
      CasFreeTree(direction);
      direction = CasIntegerFromInt(CasLimitInfSign(point) == 1 ? -1 : CasLimitInfSign(point) == -1 ? 1 : 0);
    }
    return OneSided(expression, variable, point, direction, depth);
  }
  ExprNode* right = OneSided(CasCopyTree(expression), CasCopyTree(variable), CasCopyTree(point), CasMakeOne(), depth);
  // Without a right-hand value there is nothing to compare, so the left side is not computed at
  // all.
  if (CasIsLimitUndetermined(right)) {
    FreeAll(expression, variable, point, direction);
    return right;
  }
  ExprNode* left = OneSided(expression, variable, point, CasMakeMinusOne(), depth);
  CasFreeTree(direction);
  // Handles an undecided left side and two structurally equal results together: in both cases left
  // is the answer. Two sides that are both undefined can also match here.
  if (CasIsLimitUndetermined(left) || CasCompareTrees(left, right) == 0) {
    CasFreeTree(right);
    return left;
  }
  if (!CasLimitIsValue(left) || !CasLimitIsValue(right)) {
    // An undefined side makes the whole limit undefined.
    const bool undefined = CasLimitIsUndefined(left) || CasLimitIsUndefined(right);
    CasFreeTree(left);
    CasFreeTree(right);
    return undefined ? Undefined() : CasLimitUndetermined();
  }
  // The sides may be written differently and still be equal, so their difference decides. It is
  // approximated only after the test for names, since other names would keep it from becoming a
  // number.
  ExprNode* d = CasLimitEvalSafe(CasSub(CasCopyTree(left), CasCopyTree(right)));
  CasFreeTree(right);
  if (CasContainsOp(d, kOpName)) {
    // The sides differ by an expression in other names: no decision.
    CasFreeTree(d);
    CasFreeTree(left);
    return CasLimitUndetermined();
  }
  d = CasApprox(d);
  if (IsZeroValue(d)) {
    CasFreeTree(d);
    return left;
  }
  CasFreeTree(left);
  // A number that is not zero proves that the sides differ: |x|/x gives -1 - 1 = -2 at 0, so the
  // limit is undefined. An infinite or failing difference, as for 1/x at 0, is judged the same
  // way.
  const bool numeric = CasIsNumber(d) || d->op == kOpInfinity;
  const bool error = CasIsErrorNode(d);
  CasFreeTree(d);
  if (numeric || error) return Undefined();
  return CasLimitUndetermined();
}

ExprNode* CasLimitCore(ExprNode* expression, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth,
                       int retry) {
  ExprNode* r = Core(expression, variable, point, direction, depth, retry);
  FreeAll(expression, variable, point, direction);
  return r;
}

ExprNode* CasLimitBySeries(ExprNode* expression, ExprNode* variable, ExprNode* point, ExprNode* direction) {
  std::unique_ptr<BcdBackendScope> backend;
  // A decimal point switches the arithmetic to the decimal backend for as long as this object
  // lives, which covers the expansion of both sides and their comparison.
  if (CasContainsOp(point, kOpDecimal) || point->op == kOpDecimal) backend = std::make_unique<BcdBackendScope>();
  ExprNode* r;
  const int dir = CasLimitDirSign(direction);
  if (dir == 0 && CasLimitInfSign(point) == 2) {
    // At a branch point the expansions on the two sides may belong to different branches, so a
    // two-sided answer is not attempted.
    if (CasHasBranchPointAt(expression, variable, point)) {
      r = CasLimitUndetermined();
    } else {
      ExprNode* left = SeriesOneSide(expression, variable, point, -1);
      // The right side is expanded only if the left one succeeded; null stands for the step left
      // out and is tested before the marker.
      ExprNode* right = CasIsLimitUndetermined(left) ? nullptr : SeriesOneSide(expression, variable, point, 1);
      if (!right || CasIsLimitUndetermined(right)) {
        r = CasLimitUndetermined();
        CasFreeTree(left);
      } else {
        ExprNode* difference = CasLimitEvalSafe(CasEvalAndExpand(CasSub(CasCopyTree(left), CasCopyTree(right))));
        // Both expansions must agree exactly. A difference is reported as undetermined and not as
        // undefined, because the two-sided comparison in CasLimitAt makes that decision.
        if (IsZeroValue(difference)) {
          r = left;
        } else {
          r = CasLimitUndetermined();
          CasFreeTree(left);
        }
        CasFreeTree(difference);
      }
      CasFreeTree(right);
    }
  } else {
    const int side = dir != 0 ? dir : (CasLimitInfSign(point) == 1 ? -1 : CasLimitInfSign(point) == -1 ? 1 : 0);
    r = side == 0 ? CasLimitUndetermined() : SeriesOneSide(expression, variable, point, side);
  }
  FreeAll(expression, variable, point, direction);
  return r;
}

ExprNode* CasLimitByForm(ExprNode* expression, ExprNode* variable, ExprNode* point, ExprNode* direction, int depth,
                         int retry) {
  ExprNode* r = ByForm(expression, variable, point, direction, depth, retry);
  FreeAll(expression, variable, point, direction);
  return r;
}

// A cautious structural test: true allows substitution, while false only means that continuity was
// not recognised. Thus tan x and ln x give false even at points where they are continuous, and go
// on to the other methods.
bool CasIsContinuousAt(const ExprNode* expression, const ExprNode* variable, const ExprNode* point) {
  if (!CasLimitHasVar(expression, variable) || CasTreesEqual(expression, variable) || CasLimitIsLeaf(expression))
    return true;
  CasDepthGuard guard;
  for (int k = 0; k < expression->argc; ++k)
    if (!CasIsContinuousAt(CasGetArg(expression, k), variable, point)) return false;
  switch (expression->op) {
    case kOpProduct:
    case kOpSum:
    case kOpSin:
    case kOpCos:
    case kOpSinh:
    case kOpCosh:
      return true;
    case kOpPower: {
      const ExprNode* base = CasFirst(expression);
      const ExprNode* exponent = CasGetArg(expression, 1);
      // Non-negative integer powers are continuous for any base. Otherwise the base must be known
      // to be positive, or be e or π, so e^x passes while 1/x goes to the series method even at x
      // = 2.
      if (exponent->op == kOpInteger && CasSignOf(exponent) != 2) return true;
      return CasLimitKnownPositive(base) || base->op == kOpE || base->op == kOpPi;
    }
    default:
      return false;
  }
}

bool CasLeavesRealDomain(const ExprNode* expression, const ExprNode* variable, const ExprNode* point, int direction) {
  return LeavesAt(expression, variable, point, direction);
}

bool CasApproachOutside(const ExprNode* argument, const ExprNode* variable, const ExprNode* point, int direction,
                        const ExprNode* lower, const ExprNode* upper) {
  if (CasLimitInfSign(point) != 2) return false;
  ExprNode* value = CasLimitValueAt(argument, variable, point);
  bool out = false;
  // An argument running to -∞ is outside if there is a lower end. Other infinities are measured
  // against the upper end, so ln of an argument going to +∞ stays inside.
  if (value->op == kOpInfinity) {
    out = CasIsMinusInfinity(value) ? lower != nullptr : upper != nullptr;
  } else if (CasIsRealNumber(value)) {
    if (lower) {
      // CasCompareNumeric answers 2 for smaller, 1 for greater and 0 for equal. Strictly below the
      // end is outside at once; exactly on it, the direction of approach decides, and without a
      // direction the end counts as outside.
      const int c = CasCompareNumeric(value, lower);
      if (c == 2) out = true;
      else if (c == 0) out = direction == 0 || CasApproachSideSign(argument, variable, point, direction, -1);
    }
    if (!out && upper) {
      const int c = CasCompareNumeric(value, upper);
      if (c == 1) out = true;
      else if (c == 0) out = direction == 0 || CasApproachSideSign(argument, variable, point, direction, 1);
    }
  }
  CasFreeTree(value);
  return out;
}

// Tells whether the argument moves past a domain end that it reaches at the point; side is -1 for
// the lower end and 1 for the upper. The slope is the first derivative there, so a derivative of
// zero or of unknown sign gives false.
bool CasApproachSideSign(const ExprNode* argument, const ExprNode* variable, const ExprNode* point, int direction,
                         int side) {
  ExprNode* derivative = CasLimitDerivative(argument, variable);
  ExprNode* at = CasLimitValueAt(derivative, variable, point);
  CasFreeTree(derivative);
  int s = 0;
  if (CasIsRealNumber(at)) {
    const int c = CasSignOf(at);
    s = c == 1 ? 1 : c == 2 ? -1 : 0;
  } else if (CasLimitKnownPositive(at)) {
    s = 1;
  } else if (CasLimitKnownNegative(at)) {
    s = -1;
  }
  CasFreeTree(at);
  // The product is positive when the argument moves outwards. For 1 - x at 1 from above with lower
  // end 0, the slope -1 times direction 1 times side -1 is 1, so it is outside; from below the
  // product is -1 and it stays inside.
  return s * (direction > 0 ? 1 : direction < 0 ? -1 : 0) * side > 0;
}
