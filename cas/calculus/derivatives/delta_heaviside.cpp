// The Dirac delta and the Heaviside step: numeric values, linear arguments
// brought to a leading coefficient of 1, the delta of a polynomial over its
// simple real roots, sifting, and the antiderivatives of delta products.
#include "cas/calculus/derivatives/delta_heaviside.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/function_services.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/wrap.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

namespace {

// Turns delta and heaviside nodes into numbers, into nodes with a normalized argument or, under
// integration, into sums of steps. CasDelta and CasHeaviside settle numeric arguments by sign and
// pass symbolic ones to helpers built on LinearIn, which reads a·x + b off a collected term list.
// Integration runs from CasIntegrateDeltaIntegrand through CasIntegrateDeltaProduct, which splits
// the delta from its other factors and hands linear or root-split deltas to SiftToHeavisideSum. As
// a rule a non-const tree argument is taken over and a const one borrowed. The shared state is
// complex mode, switched through a scope object.
enum : int { kOpSignum = 15, kOpAbs = 16, kOpSolve = 66, kOpHeaviside = 226, kOpDelta = 227 };
// The delta of a polynomial is split over its roots up to this degree.
constexpr int kMaxRootDegree = 10;
// Sifting against a derivative of the delta takes one term per order.
constexpr int kMaxSiftOrder = 100;
constexpr int kCantSolve = 27;

ExprNode* Int(int v) { return CasIntegerFromInt(v); }
ExprNode* Arg(const ExprNode* n, int k) { return CasGetArg(n, k); }
// Matches an integer leaf and nothing else: a sum that would simplify to v, or a name, gives
// false, so callers pass trees that are already simplified.
bool IsIntegerValue(const ExprNode* t, int v) {
  return t->op == kOpInteger && BigIntCompareInt(CasLeafBigInt(t), v) == 0;
}
bool HoldsDelta(const ExprNode* t) { return t->op == kOpDelta || CasContainsOp(t, kOpDelta); }

// Complex mode on while the roots are sought, put back on every way out.
using ComplexModeScope = CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed>;

// The one name leaf of t; null when t holds none or several.
void FindNames(const ExprNode* t, const ExprNode** found, bool* several) {
  CasDepthGuard guard;
  if (*several) return;
  if (t->op == kOpName) {
    if (!*found)
      *found = t;
    else if (!CasTreesEqual(*found, t))
      *several = true;
    return;
  }
  // Relies on the numbering of the ops: those up to kOpString are taken as leaves. Pi and e are
  // constants here, so they do not count as names and pi·x still has the one name x.
  if (t->op <= kOpString || t->op == kOpPi || t->op == kOpE) return;
  for (int k = 0; k < t->argc; ++k) FindNames(Arg(t, k), found, several);
}
// The result points into t, so a caller that frees t while it still needs the name must copy it
// first. x² + x gives x; x + y and a plain number give null.
const ExprNode* OneName(const ExprNode* t) {
  const ExprNode* found = nullptr;
  bool several = false;
  FindNames(t, &found, &several);
  return several ? nullptr : found;
}

// u (borrowed) collected in x: a polynomial when every exponent is a
// non-negative integer and no coefficient holds x. Gives the term list (owned
// by the caller) or null.
ExprNode* CollectedPolynomial(const ExprNode* u, const ExprNode* x) {
  ExprNode* list = CasCollectInVariable(CasCopyTree(u), x);
  if (!list || list->op != kOpList) {
    if (list) CasFreeTree(list);
    return nullptr;
  }
  for (int k = 0; k < list->argc; ++k) {
    const ExprNode* term = Arg(list, k);
    // Each entry has to be a pair {exponent, coefficient}. An exponent of 1/2 or −1, or a
    // coefficient that still depends on x, rejects the whole list, so callers can index the pairs
    // without further checks.
    if (term->op != kOpList || term->argc != 2 || Arg(term, 0)->op != kOpInteger ||
        BigIntIsNegative(CasLeafBigInt(Arg(term, 0))) || CasContainsTree(x, Arg(term, 1)) ||
        CasTreesEqual(x, Arg(term, 1))) {
      CasFreeTree(list);
      return nullptr;
    }
  }
  return list;
}

// Reads the first entry, so it depends on the collected list starting with the highest exponent.
// An empty list counts as degree 0, and exponents above 32767 are capped before the conversion to
// int; the cap is still far above kMaxRootDegree.
int LeadingDegree(const ExprNode* list) {
  if (list->argc == 0) return 0;
  const BigInt* e = CasLeafBigInt(Arg(Arg(list, 0), 0));
  // The comparison answers 1 for greater.
  return BigIntCompareInt(e, 32767) == 1 ? 32767 : BigIntToInt(e);
}

// The coefficient of degree d (a copy; 0 when absent).
ExprNode* CoeffOfDegree(const ExprNode* list, int d) {
  for (int k = 0; k < list->argc; ++k)
    if (IsIntegerValue(Arg(Arg(list, k), 0), d)) return CasCopyTree(Arg(Arg(list, k), 1));
  return Int(0);
}

// u linear in x, a·x + b: *a and *b set (owned by the caller).
bool LinearIn(const ExprNode* u, const ExprNode* x, ExprNode** a, ExprNode** b) {
  ExprNode* list = CollectedPolynomial(u, x);
  if (!list) return false;
  // The leading exponent must be exactly 1, so a constant or a quadratic fails. 3·x + 2 gives a =
  // 3 and b = 2, and 3·x gives b = 0. On failure *a and *b are left untouched, which is why
  // callers start them at null.
  const bool linear = (list->argc == 1 || list->argc == 2) && IsIntegerValue(Arg(Arg(list, 0), 0), 1);
  if (linear) {
    *a = CoeffOfDegree(list, 1);
    *b = CoeffOfDegree(list, 0);
  }
  CasFreeTree(list);
  return linear;
}

// A node flagged evaluated, so that the command does not rework it.
ExprNode* Settled(ExprNode* t) {
  t->flags |= kNodeEvaluated;
  // With the numeric flag left on, IsConstantFactor would take the node for a constant and split
  // it off its product.
  t->flags &= static_cast<uint8_t>(~kNodeNumeric);
  return t;
}

// Takes over u and n. A null or zero order yields the one-argument form, so the plain delta built
// here has a single shape and the argc tests elsewhere can tell it from a derivative.
ExprNode* MakeDelta(ExprNode* u, ExprNode* n) {
  ExprNode* d = CasMakeUnary(kOpDelta, u);
  if (n && !IsIntegerValue(n, 0))
    CasAppendArg(d, n);
  else if (n)
    CasFreeTree(n);
  return Settled(d);
}

ExprNode* SignumOf(ExprNode* t) { return CasMakeUnaryEval(kOpSignum, t); }
ExprNode* AbsOf(ExprNode* t) { return CasMakeUnaryEval(kOpAbs, t); }

// Lets a function applied to a number count as a constant even when the node itself has no numeric
// flag. A call node keeps its arguments in a list at position 1, hence the separate branch; other
// functions are recognized by an op above kOpPower with one argument.
bool IsFunctionOfNumber(const ExprNode* t) {
  if (t->op == kOpCall) {
    const ExprNode* list = t->argc > 1 ? Arg(t, 1) : nullptr;
    return list && list->op == kOpList && list->argc > 0 && (Arg(list, 0)->flags & kNodeNumeric);
  }
  return t->op > kOpPower && t->argc == 1 && (Arg(t, 0)->flags & kNodeNumeric);
}
bool IsConstantFactor(const ExprNode* t) { return (t->flags & kNodeNumeric) || IsFunctionOfNumber(t); }

// True when a factor is a delta or a power of one.
bool IsDeltaFactor(const ExprNode* t) {
  // A power of a delta goes to the delta side as well, so it cannot slip into the cofactor.
  // Callers then see a part whose op is not kOpDelta and decline.
  return t->op == kOpDelta || (t->op == kOpPower && HoldsDelta(Arg(t, 0)));
}

bool IsBadValue(const ExprNode* t) {
  return t->op == kOpError || CasContainsOp(t, kOpError) || t->op == kOpInfinity || CasContainsOp(t, kOpInfinity) ||
         t->op == kOpUndefinedName || CasHasUndefined(t);
}

// A heaviside node whose argument is zero stands in t.
bool HoldsStepAtZero(const ExprNode* t) {
  CasDepthGuard guard;
  if (t->op <= kOpString || t->argc <= 0) return false;
  if (t->op == kOpHeaviside) {
    // The argument is evaluated on a copy, because after a substitution it may still read 2 − 2
    // rather than 0. A step whose argument is not zero is searched further down, since another
    // step may be nested in it.
    ExprNode* u = CasEval(CasCopyTree(Arg(t, 0)));
    const bool zero = CasIsNumber(u) && CasIsZero(u);
    CasFreeTree(u);
    if (zero) return true;
  }
  for (int k = 0; k < t->argc; ++k)
    if (HoldsStepAtZero(Arg(t, k))) return true;
  return false;
}

// f (borrowed) at x = x0, evaluated. When sifting, a step met at its jump
// has no value there: the answer is then Undefined.
ExprNode* ValueAt(const ExprNode* f, const ExprNode* x, const ExprNode* x0, bool sifting = false) {
  ExprNode* v = CasCopyTree(f);
  CasSubstitute(&v, x, x0, false);
  // Settled nodes carry the evaluated flag, and with it they would be passed over after the
  // substitution instead of being worked out at x0.
  CasClearEvaluated(v);
  // This has to come before the evaluation: CasHeavisideValue turns a step at zero into 1/2, and
  // the jump could no longer be seen in the result.
  if (sifting && HoldsStepAtZero(v)) {
    CasFreeTree(v);
    return CasMakeError(kCasUndefined);
  }
  return CasEval(v);
}

// Uses delta(a·x + b, n) = sign(a)^n / |a|^(n+1) · delta(x + b/a, n). For −2·x + 6 with n = 1 the
// shifted argument is x − 3, the scale 2^(−2) = 1/4 and the sign −1, giving −1/4·delta(x − 3, 1).
// Takes over a, b and n; x is borrowed.
ExprNode* DeltaOfLinear(ExprNode* a, const ExprNode* x, ExprNode* b, ExprNode* n) {
  ExprNode* shifted = CasAdd(CasCopyTree(x), CasDiv(b, CasCopyTree(a)));
  ExprNode* scale = CasPow(AbsOf(CasCopyTree(a)), CasDistributeProduct(Int(-1), CasAdd(Int(1), CasCopyTree(n))));
  ExprNode* sign = CasPow(SignumOf(a), CasCopyTree(n));
  // MakeDelta takes over n and may free it, so scale and sign had to be formed from copies
  // beforehand.
  return CasMul(CasMul(MakeDelta(shifted, n), scale), sign);
}

// Pulls the constant factors c out of the argument by the same scaling rule as DeltaOfLinear,
// without needing a variable: delta(−2·x, 1) has c = −2 and becomes −1·1/4·delta(x, 1). Node and n
// are both consumed; the order is taken from n, not from the node.
ExprNode* CasDeltaOfProduct(ExprNode* node, ExprNode* n) {
  ExprNode* u = CasCopyTree(Arg(node, 0));
  ExprNode* c = CasSplitConstFactors(&u);
  CasFreeTree(node);
  if (IsIntegerValue(c, 1)) {
    CasFreeTree(c);
    return MakeDelta(u, n);
  }
  ExprNode* sign = CasPow(SignumOf(CasCopyTree(c)), CasCopyTree(n));
  ExprNode* scale = CasPow(AbsOf(c), CasDistributeProduct(Int(-1), CasAdd(CasCopyTree(n), Int(1))));
  return CasMul(sign, CasMul(scale, MakeDelta(u, n)));
}

// Returns the node itself, its own order argument still in place, when the argument has several
// names, is not linear or already has leading coefficient 1; n is then a spare copy and is freed.
// Otherwise the node is replaced by DeltaOfLinear's product.
ExprNode* CasDeltaOfPolynomialArg(ExprNode* node, ExprNode* n) {
  const ExprNode* u = Arg(node, 0);
  const ExprNode* x = OneName(u);
  ExprNode *a = nullptr, *b = nullptr;
  if (!x || !LinearIn(u, x, &a, &b)) {
    CasFreeTree(n);
    return node;
  }
  if (IsIntegerValue(a, 1)) {
    CasFreeTree(a);
    CasFreeTree(b);
    CasFreeTree(n);
    return node;
  }
  // x points into node, so it must be copied before the node is freed.
  ExprNode* name = CasCopyTree(x);
  CasFreeTree(node);
  ExprNode* r = DeltaOfLinear(a, name, b, n);
  CasFreeTree(name);
  return r;
}

// The simple real roots of u in x as a list of values; null with *code 17
// when there is none, 27 for a multiple root or an answer not of the form x = r.
ExprNode* SimpleRealRoots(const ExprNode* u, const ExprNode* x, int* code) {
  ExprNode* solved = CasEval(CasMakeBinary(kOpSolve, CasCopyTree(u), CasCopyTree(x)));
  ExprNode* du = CasDifferentiate(CasCopyTree(u), x);
  ExprNode* roots = CasNewNode(kOpList, 0);
  *code = 0;
  if (solved->op != kOpList) *code = solved->op == kOpError ? CasFirstErrorCode(solved) : kCantSolve;
  for (int k = 0; !*code && k < solved->argc; ++k) {
    const ExprNode* s = Arg(solved, k);
    // Complex solutions are skipped rather than treated as a failure, because the delta gets
    // contributions from real roots alone.
    if (CasContainsOp(s, kOpComplex) || CasContainsOp(s, kOpImaginary)) continue;
    if (s->op != kOpEqual || !CasTreesEqual(Arg(s, 0), x)) {
      *code = kCantSolve;
      break;
    }
    ExprNode* slope = ValueAt(du, x, Arg(s, 1));
    // A slope of zero marks a multiple root, where dividing by |u'(r)| is impossible: x² − 2·x + 1
    // has the root 1 and the slope 2·1 − 2 = 0. A slope that stays symbolic is not a number and is
    // let through.
    const bool zero = CasIsNumber(slope) && CasIsZero(slope);
    CasFreeTree(slope);
    if (zero) {
      *code = kCantSolve;
      break;
    }
    CasAppendArg(roots, CasCopyTree(Arg(s, 1)));
  }
  if (!*code && roots->argc == 0) *code = kCasNonReal;
  CasFreeTree(solved);
  CasFreeTree(du);
  if (*code) {
    CasFreeTree(roots);
    return nullptr;
  }
  return roots;
}

// Applies delta(u) = sum of delta(x − r)/|u'(r)| over the simple real roots r. For u = x² − 4 the
// roots −2 and 2 have slopes −4 and 4, giving delta(x + 2)/4 + delta(x − 2)/4. No real root at
// all, as for x² + 1, gives 0; other failures return the node unchanged.
ExprNode* CasDeltaOverRoots(ExprNode* node, const ExprNode* x) {
  ComplexModeScope complex(1);
  const ExprNode* u = Arg(node, 0);
  int code = 0;
  ExprNode* roots = SimpleRealRoots(u, x, &code);
  if (code == kCasNonReal) {
    CasFreeTree(node);
    return Int(0);
  }
  if (!roots) return node;
  ExprNode* du = CasDifferentiate(CasCopyTree(u), x);
  ExprNode* sum = Int(0);
  for (int k = 0; k < roots->argc; ++k) {
    ExprNode* slope = ValueAt(du, x, Arg(roots, k));
    ExprNode* delta = MakeDelta(CasSub(CasCopyTree(x), CasCopyTree(Arg(roots, k))), nullptr);
    sum = CasAdd(sum, CasDiv(delta, AbsOf(slope)));
  }
  CasFreeTree(du);
  CasFreeTree(roots);
  if (IsIntegerValue(sum, 0)) {
    CasFreeTree(sum);
    return node;
  }
  CasFreeTree(node);
  return sum;
}

// The root −b/a of a·x + b (b consumed, a borrowed), with complex mode on
// while it is formed, as for the roots of a polynomial.
ExprNode* CasLinearRoot(ExprNode* b, const ExprNode* a) {
  ComplexModeScope complex(1);
  return CasEval(CasDistributeProduct(Int(-1), CasDiv(b, CasCopyTree(a))));
}

// The antiderivative of c·q·delta(v) for each delta term c·delta(v) of d
// (consumed), v linear in x: c·q(r)/a·heaviside(v), r the root of v. Null
// when q at a root is an error or an infinity.
ExprNode* SiftToHeavisideSum(ExprNode* d, const ExprNode* x, const ExprNode* q) {
  // A single term is wrapped in a sum so that one loop serves both cases. From here on terms owns
  // d, and freeing it on every exit is what makes d consumed even when the answer is null.
  ExprNode* terms = d->op == kOpSum ? d : CasMakeUnary(kOpSum, d);
  ExprNode* result = Int(0);
  for (int k = 0; k < terms->argc; ++k) {
    ExprNode* term = CasCopyTree(Arg(terms, k));
    ExprNode* c = CasSplitDeltaFactors(&term);
    ExprNode *a = nullptr, *b = nullptr;
    if (term->op != kOpDelta || term->argc != 1 || !LinearIn(Arg(term, 0), x, &a, &b)) {
      CasFreeTree(term);
      CasFreeTree(c);
      CasFreeTree(result);
      CasFreeTree(terms);
      return nullptr;
    }
    ExprNode* root = CasLinearRoot(b, a);
    ExprNode* value = ValueAt(q, x, root);
    CasFreeTree(root);
    if (IsBadValue(value)) {
      CasFreeTree(value);
      CasFreeTree(a);
      CasFreeTree(term);
      CasFreeTree(c);
      CasFreeTree(result);
      CasFreeTree(terms);
      return nullptr;
    }
    // d/dx heaviside(a·x + b) = a·delta(a·x + b), whatever the sign of a.
    term->op = kOpHeaviside;
    // The step keeps the argument of the delta, so only the slope has to be divided out: with q =
    // 5, delta(2·x − 6) contributes 5/2·heaviside(2·x − 6).
    result = CasAdd(result, CasMul(CasDiv(CasMul(c, value), a), Settled(term)));
  }
  CasFreeTree(terms);
  return result;
}

// A leaf or a product free of x whose names, divided out, leave an exact number.
bool IsExactConstantFactor(const ExprNode* q, const ExprNode* x) {
  // Accepts 3·y, whose factors are an exact number and a name, but refuses y² and 3·sin(y) as
  // neither a leaf nor such a product. Anything that holds x fails at once.
  if (CasContainsTree(x, q) || CasTreesEqual(x, q)) return false;
  if (q->op <= kOpString || CasIsExactNumber(q)) return true;
  if (q->op != kOpProduct) return false;
  for (int k = 0; k < q->argc; ++k) {
    const ExprNode* f = Arg(q, k);
    if (f->op != kOpName && !CasIsExactNumber(f)) return false;
  }
  return true;
}

// q·x^(k−1) against delta(a·x^k [+ b]): the antiderivative c/(k·a)·heaviside(u).
ExprNode* HeavisideFromDerivative(const ExprNode* qList, const ExprNode* uList, ExprNode* delta) {
  // Needs a single term in q, and in u a leading term plus at most a constant. For 5·x²·delta(2·x³
  // − 16), k = 3, c = 5 and a = 2, so the result is 5/6·heaviside(2·x³ − 16). Degree 1 is left to
  // the linear path. The inputs are only borrowed, and null means the pattern does not fit.
  if (uList->argc < 1 || uList->argc > 2 || qList->argc != 1) return nullptr;
  const int k = LeadingDegree(uList);
  if (k < 2 || (uList->argc == 2 && !IsIntegerValue(Arg(Arg(uList, 1), 0), 0))) return nullptr;
  if (!IsIntegerValue(Arg(Arg(qList, 0), 0), k - 1)) return nullptr;
  ExprNode* c = CasCopyTree(Arg(Arg(qList, 0), 1));
  ExprNode* a = CasCopyTree(Arg(Arg(uList, 0), 1));
  ExprNode* h = CasCopyTree(delta);
  h->op = kOpHeaviside;
  return CasMul(CasDiv(c, CasMul(Int(k), a)), Settled(h));
}

ExprNode* DeltaOrder(const ExprNode* delta) { return delta->argc > 1 ? CasCopyTree(Arg(delta, 1)) : Int(0); }

// A list of factors as one product: 1 when empty, the factor alone when one.
ExprNode* ProductOfFactors(ExprNode* n) {
  if (n->argc == 0) {
    CasFreeTree(n);
    return Int(1);
  }
  if (n->argc == 1) return CasTakeFirstArg(n);
  return CasSimplifyProduct(n);
}

// The factors of product p (consumed) that pass the test, and the others,
// each as one product.
void PartitionFactors(ExprNode* p, bool (*test)(const ExprNode*), ExprNode** passing, ExprNode** others) {
  ExprNode* yes = CasNewNode(kOpProduct, 0);
  ExprNode* no = CasNewNode(kOpProduct, 0);
  for (int k = 0; k < p->argc; ++k) {
    ExprNode* f = CasCopyTree(Arg(p, k));
    CasAppendArg(test(f) ? yes : no, f);
  }
  // p came in by value, so an output slot may be the very variable that held it, as with both
  // callers; the slots are written after the factors have been copied out.
  CasFreeTree(p);
  *passing = ProductOfFactors(yes);
  *others = ProductOfFactors(no);
}

}  // namespace

// Returns the constant part and leaves the rest in *product, so that the two multiply back to the
// original. 3·x returns 3 and leaves x; a constant is returned whole and leaves 1; a non-constant
// that is not a product stays as it is and 1 is returned.
ExprNode* CasSplitConstFactors(ExprNode** product) {
  ExprNode* p = *product;
  if (IsConstantFactor(p)) {
    *product = Int(1);
    return p;
  }
  if (p->op != kOpProduct) return Int(1);
  ExprNode* constant = nullptr;
  PartitionFactors(p, IsConstantFactor, &constant, product);
  return constant;
}

// The roles are the reverse of CasSplitConstFactors: the delta part stays in *expression and the
// cofactor is returned. A non-product is left alone without a test for a delta, and two delta
// factors leave a product behind, so callers must check the op of what remains.
ExprNode* CasSplitDeltaFactors(ExprNode** expression) {
  ExprNode* e = *expression;
  if (e->op != kOpProduct) return Int(1);
  ExprNode* rest = nullptr;
  PartitionFactors(e, IsDeltaFactor, expression, &rest);
  return rest;
}

// Detaches the order and hands it to the caller, leaving a one-argument delta in *node. For a
// plain delta, or a node that is no delta, the answer is 0 and nothing changes.
ExprNode* CasDeltaTakeOrder(ExprNode** node) {
  ExprNode* d = *node;
  if (d->op != kOpDelta || d->argc < 2) return Int(0);
  ExprNode* n = CasPopLastArg(d);
  return n;
}

// Counterpart of CasDeltaTakeOrder; spare and order are consumed. An order of 0 is dropped and the
// node returned as it stands, while with another order a node that is no delta becomes the
// argument of a new one.
ExprNode* CasDeltaPutOrder(ExprNode* node, ExprNode* spare, ExprNode* order) {
  if (spare) CasFreeTree(spare);
  if (IsIntegerValue(order, 0)) {
    CasFreeTree(order);
    return node;
  }
  if (node->op != kOpDelta) return Settled(CasMakeBinary(kOpDelta, node, order));
  // Appends without looking for an order already present, so the delta must come in with one
  // argument, as CasDeltaTakeOrder leaves it.
  CasAppendArg(node, order);
  return node;
}

ExprNode* CasDelta(ExprNode* node) {
  if (node->argc < 1 || node->argc > 2) return CasFailWithError(node, kCasArgCount);
  CasUpdateNumericFlag(Arg(node, 0));
  if (CasCheckCalculusArgs(&node)) return node;
  if (Arg(node, 0)->op == kOpList || (node->argc == 2 && Arg(node, 1)->op == kOpList))
    return CasMapArgsOverLists(node, kOpList);
  CasSetArgAt(node, 0, CasUnwrapInternalOps(CasStripWrapperNodes(Arg(node, 0))));
  ExprNode* n = Int(0);
  if (node->argc == 2) {
    CasArgIsInteger(node, 1);
    CasFreeTree(n);
    n = CasEval(CasCopyTree(Arg(node, 1)));
    // The order may be an integer or an expression in exactly one name. 5/2 and n + m are refused
    // as a wrong type, and so is anything known to be negative.
    const bool symbolic = n->op != kOpInteger && OneName(n) != nullptr;
    if ((n->op != kOpInteger && !symbolic) || CasSignOf(n) == 2) {
      CasFreeTree(n);
      return CasFailWithError(node, kCasWrongType);
    }
    // An explicit order of 0 is removed from the node, so delta(x, 0) and delta(x) end up as the
    // same tree; n keeps the 0 for the rewrites below.
    if (IsIntegerValue(n, 0)) CasFreeTree(CasPopLastArg(node));
  }
  ExprNode* u = Arg(node, 0);
  CasUpdateNumericFlag(u);
  ExprNode* r;
  if (u->flags & kNodeNumeric) {
    if (!CasGetComplexAllowed() && (CasContainsOp(u, kOpComplex) || u->op == kOpComplex)) {
      CasFreeTree(n);
      return CasFailWithError(node, kCasUndefined);
    }
    // CasSignOf answers 1 for positive and 2 for negative, and in both cases the delta vanishes:
    // delta(3) and delta(−3, 2) are 0. At zero, or when the sign cannot be decided, the node stays
    // symbolic.
    const int sign = CasSignOf(u);
    CasFreeTree(n);
    if (sign == 1 || sign == 2) {
      CasFreeTree(node);
      return Int(0);
    }
    r = node;
  } else if (u->op == kOpProduct) {
    r = CasDeltaOfProduct(node, n);
  } else {
    r = CasDeltaOfPolynomialArg(node, n);
  }
  // A delta handed back unchanged has not been through MakeDelta and still needs the flag. When
  // the result is a product, the delta inside it was settled on being built.
  if (r->op == kOpDelta) Settled(r);
  return r;
}

// Decides by the sign of the argument: 0 below zero, 1 above and 1/2 at zero. The infinities are
// dealt with first, and one without a sign is undefined because neither side applies. An undecided
// sign keeps the node, flagged so that it is not reworked.
ExprNode* CasHeavisideValue(ExprNode* node) {
  ExprNode* u = Arg(node, 0);
  if (u->op == kOpInfinity) {
    if (CasIsUnsignedInfinity(u)) return CasFailWithError(node, kCasUndefined);
    const bool plus = CasIsPlusInfinity(u);
    CasFreeTree(node);
    return Int(plus ? 1 : 0);
  }
  if (CasHasNonRealPart(u)) return CasFailWithError(node, kCasUndefined);
  switch (CasSignOf(u)) {
    case 0: CasFreeTree(node); return CasMakeHalf();
    case 1: CasFreeTree(node); return Int(1);
    case 2: CasFreeTree(node); return Int(0);
    default: return Settled(node);
  }
}

// A step depends only on the sign of its argument, so dividing by |a| changes nothing outside it,
// unlike for the delta: heaviside(−2·x + 6) becomes heaviside(−x + 3). The sign of a stays on x.
// An argument that is not linear in its one name is kept in re-multiplied form.
ExprNode* CasHeavisideNormalize(ExprNode* node) {
  ExprNode* v = CasCopyTree(Arg(node, 0));
  CasFreeTree(node);
  ExprNode* c = CasSplitConstFactors(&v);
  ExprNode* cv = CasMul(c, v);
  const ExprNode* x = OneName(cv);
  ExprNode *a = nullptr, *b = nullptr;
  if (!x || !LinearIn(cv, x, &a, &b) || IsIntegerValue(a, 1)) {
    if (a) CasFreeTree(a);
    if (b) CasFreeTree(b);
    return Settled(CasMakeUnary(kOpHeaviside, cv));
  }
  ExprNode* name = CasCopyTree(x);
  CasFreeTree(cv);
  ExprNode* s;
  // For an infinite a the quotient a/|a| would be infinity over infinity, so the sign is set
  // directly.
  if (CasIsPlusInfinity(a))
    s = Int(1);
  else if (CasIsMinusInfinity(a))
    s = Int(-1);
  else
    s = CasDiv(CasCopyTree(a), AbsOf(CasCopyTree(a)));
  ExprNode* arg = CasAdd(CasMul(s, name), CasDiv(b, AbsOf(a)));
  return Settled(CasMakeUnary(kOpHeaviside, arg));
}

ExprNode* CasHeaviside(ExprNode* node) {
  if (node->argc != 1) return CasFailWithError(node, kCasArgCount);
  if (CasCheckUnaryArgEq(&node)) return node;
  CasSetArgAt(node, 0, CasUnwrapInternalOps(CasStripWrapperNodes(Arg(node, 0))));
  ExprNode* u = Arg(node, 0);
  CasUpdateNumericFlag(u);
  if (!(u->flags & kNodeNumeric)) {
    const bool name = u->op == kOpName;
    if (CasIsKnownPositiveStrict(u) || (name && (CasLeafNameFlags(u) & kNamePositive))) {
      CasFreeTree(u);
      CasSetArgAt(node, 0, Int(1));
    } else if (CasIsKnownNegative(u) || (name && (CasLeafNameFlags(u) & kNameNegative))) {
      CasFreeTree(u);
      CasSetArgAt(node, 0, Int(-1));
    } else {
      return CasHeavisideNormalize(node);
    }
  }
  return CasHeavisideValue(node);
}

// Rewrites c·heaviside(a·x + b) so that a coefficient of −1 turns into a step rising in x:
// 3·heaviside(4 − x) has b = 4 and becomes 3 − 3·heaviside(x − 4). Other coefficients except 1
// just get the argument rebuilt as a·x + b; what does not fit is multiplied back together.
ExprNode* CasHeavisideReflect(ExprNode* expression) {
  ExprNode* h = expression;
  ExprNode* c = CasSplitConstFactors(&h);
  if (h->op == kOpHeaviside && h->argc == 1) {
    const ExprNode* u = Arg(h, 0);
    const ExprNode* x = OneName(u);
    ExprNode *a = nullptr, *b = nullptr;
    if (x && LinearIn(u, x, &a, &b) && !IsIntegerValue(a, 1)) {
      ExprNode* name = CasCopyTree(x);
      CasFreeTree(h);
      ExprNode* r;
      if (IsIntegerValue(a, -1)) {
        // heaviside(−x + b) = 1 − heaviside(x − b) away from x = b, and both are 1/2 there.
        ExprNode* step = Settled(CasMakeUnary(kOpHeaviside, CasSub(name, b)));
        CasFreeTree(a);
        r = CasDistributeProduct(c, CasSub(Int(1), step));
      } else {
        ExprNode* step = Settled(CasMakeUnary(kOpHeaviside, CasAdd(CasMul(a, name), b)));
        r = CasMul(c, step);
      }
      return r;
    }
    if (a) CasFreeTree(a);
    if (b) CasFreeTree(b);
  }
  return CasMul(c, h);
}

// Splits plain deltas of degree 2 to kMaxRootDegree and returns anything else as it came,
// including derivatives of the delta. There is no separate success signal, so
// CasIntegrateDeltaProduct compares the trees to see whether something happened.
ExprNode* CasDeltaOfPolynomial(ExprNode* delta, const ExprNode* x) {
  if (delta->op != kOpDelta || (delta->argc > 1 && !IsIntegerValue(Arg(delta, 1), 0))) return delta;
  ExprNode* list = CollectedPolynomial(Arg(delta, 0), x);
  if (!list) return delta;
  const int degree = LeadingDegree(list);
  CasFreeTree(list);
  if (degree < 2 || degree > kMaxRootDegree) return delta;
  return CasDeltaOverRoots(delta, x);
}

// Expands f·delta(a·x + b, n) into the sum over i of (−1)^i·C(n, i)·f^(i)(x0)·delta(x − x0, n −
// i), divided by a^n·|a|, with x0 = −b/a. For x²·delta(x − 3, 1) the terms are 9·delta(x − 3, 1)
// and −6·delta(x − 3). Consumes e on success and returns it unchanged otherwise.
ExprNode* CasDeltaSift(ExprNode* e, const ExprNode* x) {
  CasDepthGuard guard;
  if (!HoldsDelta(e)) return e;
  ExprNode* part = CasCopyTree(e);
  ExprNode* f = CasSplitDeltaFactors(&part);
  if (IsIntegerValue(f, 1) || part->op != kOpDelta || part->argc < 1) {
    CasFreeTree(f);
    CasFreeTree(part);
    return e;
  }
  ExprNode* n = DeltaOrder(part);
  ExprNode *a = nullptr, *b = nullptr;
  // LinearIn stands last in the chain on purpose: a and b are set only once all the other
  // conditions hold, so the early return below has no coefficients to free.
  const bool usable = n->op == kOpInteger && !BigIntIsNegative(CasLeafBigInt(n)) &&
                      BigIntCompareInt(CasLeafBigInt(n), kMaxSiftOrder) != 1 &&
                      CasIsPolynomialIn(Arg(part, 0), x) && LinearIn(Arg(part, 0), x, &a, &b);
  if (!usable) {
    CasFreeTree(n);
    CasFreeTree(f);
    CasFreeTree(part);
    return e;
  }
  const int order = BigIntToInt(CasLeafBigInt(n));
  CasFreeTree(n);
  ExprNode* x0 = CasEval(CasDistributeProduct(Int(-1), CasDiv(b, CasCopyTree(a))));
  ExprNode* scaled = CasDiv(CasCopyTree(Arg(part, 0)), CasCopyTree(a));
  ExprNode* denominator = CasMul(CasPow(CasCopyTree(a), Int(order)), AbsOf(CasCopyTree(a)));
  CasFreeTree(a);
  CasFreeTree(part);
  ExprNode* sum = Int(0);
  ExprNode* fi = f;
  ExprNode* binomial = Int(1);
  bool gaveUp = false;
  for (int i = 0; i <= order; ++i) {
    if (i > 0) {
      fi = CasEval(CasDifferentiate(fi, x));
      // Steps from C(n, i−1) to C(n, i), multiplying before dividing so that the quotient stays
      // whole: for order 4 the values run 1, 4, 6, 4, 1.
      binomial = CasDiv(CasMul(binomial, Int(order - i + 1)), Int(i));
    }
    ExprNode* value = ValueAt(fi, x, x0, true);
    // One unusable value spoils the whole expansion, so the partial sum is thrown away. That is
    // possible because e has only been copied so far and can still be returned intact.
    if (IsBadValue(value)) {
      CasFreeTree(value);
      gaveUp = true;
      break;
    }
    ExprNode* term = CasMul(CasMul(CasCopyTree(binomial), value), CasPow(Int(-1), Int(i)));
    term = CasMul(term, MakeDelta(CasCopyTree(scaled), Int(order - i)));
    sum = CasAdd(sum, CasDiv(term, CasCopyTree(denominator)));
  }
  CasFreeTree(fi);
  CasFreeTree(binomial);
  CasFreeTree(x0);
  CasFreeTree(scaled);
  CasFreeTree(denominator);
  if (gaveUp) {
    CasFreeTree(sum);
    return e;
  }
  CasFreeTree(e);
  return sum;
}

// With a null x the variable is taken from the first factor that is itself a delta, provided its
// argument has exactly one name; otherwise e comes back unchanged.
ExprNode* CasDeltaSiftProduct(ExprNode* e, const ExprNode* x) {
  if (!(e->op == kOpDelta || (e->op == kOpProduct && HoldsDelta(e)))) return e;
  if (x) return CasDeltaSift(e, x);
  const ExprNode* delta = nullptr;
  if (e->op == kOpDelta) {
    delta = e;
  } else {
    for (int k = 0; k < e->argc && !delta; ++k)
      if (Arg(e, k)->op == kOpDelta) delta = Arg(e, k);
  }
  if (!delta) return e;
  const ExprNode* name = OneName(Arg(delta, 0));
  if (!name) return e;
  // The name lies inside e, which CasDeltaSift may free, so the call gets a copy of its own.
  ExprNode* var = CasCopyTree(name);
  ExprNode* r = CasDeltaSift(e, var);
  CasFreeTree(var);
  return r;
}

// Consumes e and returns the antiderivative with *done true, or an expression equal to the
// integrand with *done false. The latter may be rebuilt through CasMul, so a caller that needs the
// original tree must keep its own.
ExprNode* CasIntegrateDeltaProduct(ExprNode* e, const ExprNode* x, bool* done) {
  *done = true;
  int holding = 0;
  // Counts the factors that hold a delta. Two or more, or a delta nested in the argument of
  // another, are left unintegrated.
  for (int k = 0; k < e->argc; ++k) holding += HoldsDelta(Arg(e, k)) ? 1 : 0;
  if (holding >= 2 || (e->op == kOpDelta && HoldsDelta(Arg(e, 0)))) {
    *done = false;
    return e;
  }
  ExprNode* delta = e;
  ExprNode* q = CasSplitDeltaFactors(&delta);
  // Passes q and delta on to CasMul, so neither may be freed before this is called; release covers
  // just the order and the two term lists.
  auto giveUp = [&]() {
    *done = false;
    return CasMul(q, delta);
  };
  if (delta->op != kOpDelta || delta->argc < 1) return giveUp();
  const ExprNode* u = Arg(delta, 0);
  ExprNode* n = DeltaOrder(delta);
  const bool orderZero = IsIntegerValue(n, 0);
  ExprNode* qList = CollectedPolynomial(q, x);
  ExprNode* uList = CollectedPolynomial(u, x);
  auto release = [&]() {
    CasFreeTree(n);
    if (qList) CasFreeTree(qList);
    if (uList) CasFreeTree(uList);
  };
  // Tried first because it is the one route that allows x in the cofactor. The test after it gives
  // up on any q that still holds x.
  if (orderZero && qList && uList) {
    if (ExprNode* h = HeavisideFromDerivative(qList, uList, delta)) {
      release();
      CasFreeTree(q);
      CasFreeTree(delta);
      return h;
    }
  }
  if (CasContainsTree(x, q) || CasTreesEqual(x, q)) {
    release();
    return giveUp();
  }
  if (delta->argc > 1) {
    *done = false;
    ExprNode *a = nullptr, *b = nullptr;
    if (!orderZero && IsExactConstantFactor(q, x) && n->op == kOpInteger && LinearIn(u, x, &a, &b)) {
      // d/dx delta(a·x + b, n − 1) = a·delta(a·x + b, n).
      CasFreeTree(b);
      // u points into delta, so the lowered delta is built before delta is freed. 3·delta(2·x + 1,
      // 2) gives 3/2·delta(2·x + 1, 1), and from order 1 MakeDelta drops the resulting 0 and
      // leaves a plain delta.
      ExprNode* lower = MakeDelta(CasCopyTree(u), CasAdd(CasCopyTree(n), Int(-1)));
      release();
      CasFreeTree(delta);
      *done = true;
      return CasMul(CasDiv(q, a), lower);
    }
    release();
    return CasMul(q, delta);
  }
  if (!uList) {
    release();
    return giveUp();
  }
  ExprNode *a = nullptr, *b = nullptr;
  // Serves purely as a test here; SiftToHeavisideSum works out a and b again for each term, so
  // this pair is freed at once.
  if (LinearIn(u, x, &a, &b)) {
    CasFreeTree(a);
    CasFreeTree(b);
    release();
    if (ExprNode* r = SiftToHeavisideSum(CasCopyTree(delta), x, q)) {
      CasFreeTree(q);
      CasFreeTree(delta);
      return r;
    }
    return giveUp();
  }
  const ExprNode* name = OneName(u);
  if (name && CasTreesEqual(name, x)) {
    release();
    // A nonlinear argument with x as its one name is split over its roots first. delta(x² − 4)
    // turns into two linear deltas with weight 1/4, whose steps are then summed.
    ExprNode* d = CasDeltaOfPolynomial(CasCopyTree(delta), x);
    if (!CasTreesEqual(d, delta)) {
      if (ExprNode* r = SiftToHeavisideSum(d, x, q)) {
        CasFreeTree(q);
        CasFreeTree(delta);
        return r;
      }
    } else {
      // SiftToHeavisideSum consumes d even when it answers null, so d is freed here only in the
      // branch that did not call it.
      CasFreeTree(d);
    }
    return giveUp();
  }
  release();
  return giveUp();
}

bool CasIntegrateDeltaIntegrand(ExprNode** integrand, ExprNode** leftover, const ExprNode* x) {
  if (!HoldsDelta(*integrand) || CasContainsOp(*integrand, kOpDiff)) return false;
  bool done = false;
  // Works on a copy, so that on failure *integrand is still the caller's untouched tree and the
  // returned expression can be dropped. On success the result replaces it and nothing is left
  // over.
  ExprNode* r = CasIntegrateDeltaProduct(CasCopyTree(*integrand), x, &done);
  if (!done) {
    CasFreeTree(r);
    return false;
  }
  CasFreeTree(*integrand);
  *integrand = r;
  *leftover = nullptr;
  return true;
}

// Vacuously true for a tree without deltas. At a delta the search stops with the verdict on its
// first argument, so delta(x² − 1) gives false, as does a delta whose argument is free of x,
// because LinearIn needs degree 1.
bool CasAllDeltaArgsLinear(const ExprNode* t, const ExprNode* x) {
  CasDepthGuard guard;
  if (t->op <= kOpString || t->argc <= 0) return true;
  if (t->op == kOpDelta) {
    ExprNode *a = nullptr, *b = nullptr;
    if (!LinearIn(Arg(t, 0), x, &a, &b)) return false;
    CasFreeTree(a);
    CasFreeTree(b);
    return true;
  }
  for (int k = 0; k < t->argc; ++k)
    if (!CasAllDeltaArgsLinear(Arg(t, k), x)) return false;
  return true;
}
