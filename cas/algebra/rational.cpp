// Rational expressions: combine, numerator and denominator, the common
// denominator of sums, division and extended gcd of polynomial expressions,
// and the small services of the calculus code.
#include "cas/algebra/rational.h"

#include <utility>

#include "cas/algebra/arith.h"
#include "cas/algebra/calc_memo.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/kernels.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/poly_gcd.h"
#include "cas/algebra/term_list.h"
#include "cas/calculus/derivatives/num_den.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

// Brings expressions over one denominator and works on the resulting pair of numerator and
// denominator. CasCombineTree rebuilds a tree from the leaves up and hands the rebuilt nodes to
// CasCombineNode, where sums go through CasCommonDenominator; the splitting functions return the
// two halves separately. Division and extended gcd turn expressions into term lists in one
// variable, compute there and turn the results back. The combining and dividing functions consume
// their operands, so a tree needed twice is copied first. The combine flag is shared state: it
// decides whether CasCommonDenominator cancels after each term.
constexpr int kOpAbs = 16;
constexpr int kOpLn = 19;
constexpr int kOpLog = 20;
// Expressions larger than this with more kernels than kCombineKernelCap are not combined.
constexpr int kCombineNodeCap = 100;
constexpr int kCombineKernelCap = 30;

ExprNode* One() { return CasIntegerFromByte(1); }
ExprNode* Zero() { return CasIntegerFromByte(0); }
bool IsIntegerOne(const ExprNode* t) { return t && t->op == kOpInteger && CasIsOne(t); }

bool IsRelationOp(int op) { return (op >= kOpEqual && op <= kOpGreaterEqual) || op == kOpNotEqual; }

// The node count comes first because it settles small trees without building the kernel list; a
// large tree with 30 kernels or fewer still passes.
bool TooLargeToCombine(const ExprNode* e) {
  if (CasCountNodes(e) <= kCombineNodeCap) return false;
  ExprNode* kernels = CasKernels(e);
  const bool many = kernels->argc > kCombineKernelCap;
  CasFreeTree(kernels);
  return many;
}

// Coefficients expanded, zero terms dropped.
ExprNode* Tidy(ExprNode* list) { return CasPolyScaleCoeffs(list, One()); }

ExprNode* ListMul(ExprNode* a, ExprNode* b) { return Tidy(CasPolyExprMul(a, b)); }

ExprNode* ListSub(ExprNode* a, ExprNode* b) { return Tidy(CasPolyExprSub(a, b)); }

ExprNode* ListToExpr(ExprNode* list, const ExprNode* x) { return CasTermListToSum(list, CasCopyTree(x)); }

ExprNode* NumDenCommand(ExprNode* node, bool wantNumerator) {
  if (node->argc >= 1 && CasFirst(node)->op == kOpMatrix) return CasFailWithError(node, kCasWrongType);
  if (CasCheckUnaryArgNoRel(&node)) return node;
  ExprNode* arg = CasTakeFirstArg(node);
  if (arg->op > kOpString) {
    // With the combine flag off, CasCommonDenominator doesn't cancel the running fraction after
    // each term, so the two halves come from the sum as it was put together. Evaluation runs under
    // the same setting.
    const int saved = CasGetCombineFlag();
    CasSetCombineFlag(0);
    arg = CasEval(CasCombineTree(arg));
    CasSetCombineFlag(saved ? saved : 1);
  }
  ExprNode* n = nullptr;
  ExprNode* d = nullptr;
  CasSplitFraction(arg, &n, &d);
  if (!n) n = Zero();
  CasFreeTree(wantNumerator ? d : n);
  return wantNumerator ? n : d;
}

// Walks one half of a split for CasSplitFactorsBy: the parts go to *first or *second.
void SplitHalf(ExprNode* e, const ExprNode* x, ExprNode** first, ExprNode** second, CasFactorPredicate predicate) {
  CasDepthGuard guard;
  if (e->op == kOpProduct) {
    while (e->argc > 0) SplitHalf(CasPopFirstArg(e), x, first, second, predicate);
    CasFreeTree(e);
    return;
  }
  if (e->op == kOpPower && e->argc == 2) {
    const ExprNode* k = CasGetArg(e, 1);
    // An exponent the predicate holds for sends the whole power to *second: with dependence on x
    // as the test, 2^x is not split by its base.
    if (predicate(k, x)) {
      *second = CasMul(*second, e);
      return;
    }
    ExprNode* f1 = One();
    ExprNode* f2 = One();
    SplitHalf(CasCopyTree(CasFirst(e)), x, &f1, &f2, predicate);
    // (f1·f2)^k = f1^k·f2^k is used only for an integer k or when one part is known to be
    // positive. Split by dependence on x, (3·x)^(1/2) gives f1 = 3 and f2 = x, hence 3^(1/2) for
    // *first and x^(1/2) for *second; (y·x)^(1/2) with unknown signs goes to *second whole.
    if (k->op == kOpInteger || CasIsKnownPositive(f1) || CasIsKnownPositive(f2)) {
      *first = CasMul(*first, CasPow(f1, CasCopyTree(k)));
      *second = CasMul(*second, CasPow(f2, CasCopyTree(k)));
      CasFreeTree(e);
      return;
    }
    CasFreeTree(f1);
    CasFreeTree(f2);
    if (predicate(e, x))
      *second = CasMul(*second, e);
    else
      *first = CasMul(*first, e);
    return;
  }
  if (predicate(e, x))
    *second = CasMul(*second, e);
  else
    *first = CasMul(*first, e);
}

bool HasSingular(const ExprNode* t, const ExprNode* x, const ExprNode* v, bool vInfinite) {
  if (!t || t->op <= kOpString) return false;
  CasDepthGuard guard;
  if (t->op == kOpPower && t->argc == 2 && CasGetArg(t, 1)->op != kOpInteger && CasContainsTree(x, t)) {
    ExprNode* base = CasCopyTree(CasFirst(t));
    CasSubstituteReeval2(&base, x, v);
    bool singular = false;
    // An error from the substitution counts as singular only when v holds no infinity. Among the
    // values, 0 and negative reals count: x^(1/2) is singular at v = 0 and v = −4 but not at v =
    // 4.
    if (CasIsErrorNode(base))
      singular = !vInfinite;
    else if (CasIsZero(base))
      singular = true;
    else if (CasIsRealNumber(base) && CasNumberSign(base) < 0)
      singular = true;
    else if (base->op == kOpInfinity)
      singular = !CasIsPlusInfinity(base);
    CasFreeTree(base);
    if (singular) return true;
  }
  bool found = false;
  CasForEachArg(t, [&](const ExprNode* a) { found = found || HasSingular(a, x, v, vInfinite); });
  return found;
}

}  // namespace

// --- Commands ---

ExprNode* CasCombine(ExprNode* node) {
  if (node->argc < 1) return CasFailWithError(node, kCasArgCount);
  if (CasFirst(node)->op == kOpList) return CasMapOverList(node);
  if (CasFirst(node)->op == kOpMatrix) return CasMapOverMatrix(node);
  if (CasCheckUnaryArgAnyRel(&node)) return node;
  ExprNode* arg = CasTakeFirstArg(node);
  if (arg->op <= kOpString) return arg;
  ExprNode* r = CasCombineTree(arg);
  // A result already marked as evaluated, such as the complex quotient built by CasCombineNode,
  // skips CasEval and keeps its form; the mark is cleared before the node is returned.
  if (r && (r->flags & kNodeEvaluated)) {
    r->flags &= static_cast<uint8_t>(~kNodeEvaluated);
    return r;
  }
  return CasEval(r);
}

ExprNode* CasNumerator(ExprNode* node) { return NumDenCommand(node, true); }

ExprNode* CasDenominator(ExprNode* node) { return NumDenCommand(node, false); }

// --- Combining ---

ExprNode* CasCombineTree(ExprNode* e) {
  if (!e || e->op <= kOpString) return e;
  CasDepthGuard guard;
  CasCheckBreak();
  // A list or relation keeps its shape while each element is combined. If one comes out as an
  // error, the node is returned with the error inside, unlike a sum or product, which the error
  // replaces.
  if (e->op == kOpList || IsRelationOp(e->op)) {
    CasMapArgSlots(e, [](ExprNode* a) { return CasCombineTree(a); });
    bool failed = false;
    CasForEachArg(e, [&](const ExprNode* a) { failed = failed || CasIsErrorNode(a); });
    return failed ? e : CasCombineNode(e);
  }
  if (e->op == kOpProduct || e->op == kOpSum) {
    CasMapArgSlots(e, [](ExprNode* a) { return CasCombineTree(a); });
    ExprNode* failed = nullptr;
    CasForEachArg(e, [&](const ExprNode* a) {
      if (!failed && CasIsErrorNode(a)) failed = const_cast<ExprNode*>(a);
    });
    if (failed) {
      ExprNode* copy = CasCopyTree(failed);
      CasFreeTree(e);
      return copy;
    }
    e->flags &= static_cast<uint8_t>(~kNodeEvaluated);
    e = e->op == kOpProduct ? CasSimplifyProduct(e) : CasSimplifySum(e);
    return CasCombineNode(e);
  }
  if (e->op == kOpPower && e->argc == 2) {
    // Just an integer power has its base combined: in (1/x + 1)^2 the base becomes one fraction,
    // while the base of (1/x + 1)^(1/2) is left as it stands.
    if (CasGetArg(e, 1)->op == kOpInteger) CasSetArgAt(e, 0, CasCombineTree(CasFirst(e)));
    e->flags &= static_cast<uint8_t>(~kNodeEvaluated);
    return CasCombineNode(CasSimplifyPower(e));
  }
  return CasCombineNode(e);
}

ExprNode* CasCombineNode(ExprNode* e) {
  if (!e || e->op <= kOpString) return e;
  // Lists and matrices are handled before the size limit, so each entry is measured by itself and
  // a large one doesn't hold back the others.
  if (e->op == kOpList) {
    CasMapArgSlots(e, [](ExprNode* a) { return CasCombineNode(a); });
    return e;
  }
  if (e->op == kOpMatrix) {
    CasMapArgSlots(e, [](ExprNode* row) {
      CasMapArgSlots(row, [](ExprNode* a) { return CasCombineNode(a); });
      return row;
    });
    return e;
  }
  if (TooLargeToCombine(e)) return e;
  switch (e->op) {
    case kOpComplex: {
      const ExprNode* re = CasFirst(e);
      const ExprNode* im = CasGetArg(e, 1);
      // A complex number with a fraction in either part: 1/2 + (1/3)·i is split into 3 + 2·i over
      // 6. The evaluated mark keeps CasCombine from evaluating the product again.
      if ((re->op == kOpFraction || im->op == kOpFraction) && !CasIsZero(re) && !CasIsZero(im)) {
        ExprNode* n = nullptr;
        ExprNode* d = nullptr;
        CasSplitNumDen(e, &n, &d);
        ExprNode* p = CasMakeBinaryPlain(kOpProduct, n, CasMakePowerNode(d, CasIntegerFromInt(-1)));
        p->flags |= kNodeEvaluated;
        return p;
      }
      return e;
    }
    case kOpProduct:
      return CasProductOverDenominator(e);
    case kOpSum:
      return CasCombineSum(e);
    default:
      return e;
  }
}

void CasCombineSplit(ExprNode* e, ExprNode** num, ExprNode** den) {
  if (e && (e->op == kOpProduct || e->op == kOpSum || e->op == kOpPower)) {
    CasMapArgSlots(e, [](ExprNode* a) { return CasCombineTree(a); });
    ExprNode* failed = nullptr;
    CasForEachArg(e, [&](const ExprNode* a) {
      if (!failed && CasIsErrorNode(a)) failed = const_cast<ExprNode*>(a);
    });
    if (failed) {
      *num = CasCopyTree(failed);
      *den = One();
      CasFreeTree(e);
      return;
    }
    e->flags &= static_cast<uint8_t>(~kNodeEvaluated);
    e = CasCombineNode(e->op == kOpProduct ? CasSimplifyProduct(e)
                       : e->op == kOpSum   ? CasSimplifySum(e)
                                           : CasSimplifyPower(e));
  }
  CasSplitNumDen(e, num, den);
  if (!*num) *num = Zero();
}

namespace {

// The evaluated flag cleared where CasCombineSplit clears it before reading the node:
// sums, products and powers from the top down through sums and products, the arguments
// of the top node and the bases of integer powers.
void ClearCombinedFlags(ExprNode* t, bool top) {
  const bool sumOrProduct = t->op == kOpSum || t->op == kOpProduct;
  if (!sumOrProduct && t->op != kOpPower) return;
  CasDepthGuard guard;
  t->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  if (sumOrProduct || top) {
    CasForEachArgSlot(t, [](CasRef& slot) { ClearCombinedFlags(CasPtr<ExprNode>(slot), false); });
  } else if (t->argc == 2 && CasGetArg(t, 1)->op == kOpInteger) {
    // Below the top, a power is entered through its base alone and only for an integer exponent,
    // the same case in which CasCombineTree combines a base.
    int k = 0;
    CasForEachArgSlot(t, [&k](CasRef& slot) {
      if (k++ == 0) ClearCombinedFlags(CasPtr<ExprNode>(slot), false);
    });
  }
}

}  // namespace

void CasCombineSplitOnce(ExprNode* e, ExprNode** num, ExprNode** den) {
  // Only a sum with a denominator to bring over costs more than asking the memo.
  const bool fractions = e && e->op == kOpSum && CasFindNode(e, [](const ExprNode* n) {
    return n->op == kOpPower && n->argc == 2 && CasGetArg(n, 1)->op == kOpInteger && CasNumberSign(CasGetArg(n, 1)) < 0;
  });
  if (!fractions) {
    CasCombineSplit(e, num, den);
    return;
  }
  // The key is a copy with the flags cleared, so trees that differ just in those marks share one
  // entry; e itself stays untouched for the real work.
  ExprNode* key = CasCopyTree(e);
  ClearCombinedFlags(key, true);
  CasMemoQuery memo;
  ExprNode* known = nullptr;
  const bool found = CasMemoFindTree(CasMemoStep::kCombineSplit, key, &memo, &known);
  CasFreeTree(key);
  if (found && known->op == kOpList && known->argc == 2) {
    CasFreeTree(e);
    CasSplitBinary(known, num, den);
    return;
  }
  CasFreeTree(known);
  CasCombineSplit(e, num, den);
  ExprNode* pair = CasMakeBinaryPlain(kOpList, CasCopyTree(*num), CasCopyTree(*den));
  CasMemoKeepTree(memo, pair);
  CasFreeTree(pair);
}

void CasSplitFraction(ExprNode* e, ExprNode** num, ExprNode** den) {
  if (e && e->op == kOpFraction && e->argc == 2) {
    CasSplitBinary(e, num, den);
    return;
  }
  if (e && CasIsUnsignedInfinity(e)) {
    CasFreeTree(e);
    *num = CasMakeError(kCasUndefined);
    *den = CasMakeError(kCasUndefined);
    return;
  }
  if (e && e->op > kOpString) {
    CasSplitNumDen(e, num, den);
    return;
  }
  *num = e;
  *den = One();
}

void CasCommonDenominator(ExprNode* sum, ExprNode** num, ExprNode** den) {
  if (!sum || sum->op != kOpSum || sum->argc <= 0) {
    CasSplitNumDenDeep(sum, num, den);
    return;
  }
  ExprNode* n = nullptr;
  ExprNode* d = nullptr;
  CasSplitNumDenDeep(CasPopFirstArg(sum), &n, &d);
  while (sum->argc > 0) {
    CasCheckBreak();
    // An error in the denominator is moved to the numerator, so one test is enough to stop the
    // loop.
    if (CasIsErrorNode(d)) {
      CasFreeTree(n);
      n = d;
      d = One();
    }
    if (CasIsErrorNode(n)) break;
    ExprNode* tn = nullptr;
    ExprNode* td = nullptr;
    CasSplitNumDenDeep(CasPopFirstArg(sum), &tn, &td);
    // Two whole terms: no gcd to cancel and no cofactor to multiply by (a polynomial's
    // terms one after the other paid a gcd of 1 and 1 each).
    if (IsIntegerOne(d) && IsIntegerOne(td)) {
      CasFreeTree(td);
      n = CasAdd(CasEvalAndExpand(n), CasEvalAndExpand(tn));
      continue;
    }
    // For 1/(a·b) + 1/(a·c) the gcd is g = a, which leaves d = b and td = c. The numerator becomes
    // c·1 + b·1 and the denominator b·c, then b·c·a once g is multiplied back in.
    ExprNode* g = CasCancelGcd(&d, &td);  // d and td are now the cofactors D' and d'
    n = CasAdd(CasEvalAndExpand(CasMul(CasCopyTree(td), n)), CasEvalAndExpand(CasMul(CasCopyTree(d), tn)));
    d = CasMul(d, td);
    if (IsIntegerOne(g))
      CasFreeTree(g);
    else
      d = CasMul(d, g);
    if (CasGetCombineFlag() && !CasIsOne(d)) CasCancelGcdInPlace(&n, &d);
  }
  // The test at the top of the loop doesn't see what the last term produced, so errors are sorted
  // out once more: an error ends up in *num over 1.
  if (CasIsErrorNode(d)) {
    CasFreeTree(n);
    n = d;
    d = One();
  }
  if (CasIsErrorNode(n)) {
    CasFreeTree(d);
    d = One();
  }
  CasFreeTree(sum);
  *num = n;
  *den = d;
}

ExprNode* CasCombineSum(ExprNode* sum) {
  ExprNode* n = nullptr;
  ExprNode* d = nullptr;
  CasCommonDenominator(sum, &n, &d);
  if (CasIsErrorNode(n)) {
    CasFreeTree(d);
    return n;
  }
  return CasMul(n, CasPow(d, CasIntegerFromInt(-1)));
}

// --- Division and extended gcd ---

ExprNode* CasPseudoDivideExpr(ExprNode* a, ExprNode* b, const ExprNode* x, ExprNode** remainder,
                              ExprNode** multiplier) {
  if (!a || CasIsZero(a) || CasIsErrorNode(a) || !b || CasIsErrorNode(b)) {
    CasFreeTree(a);
    CasFreeTree(b);
    *remainder = Zero();
    *multiplier = One();
    return Zero();
  }
  // a is collected from a copy because the original is handed back as the remainder when the
  // division isn't carried out.
  ExprNode* la = CasCollectInVariable(CasDecimalsToFractions(CasCopyTree(a)), x);
  ExprNode* lb = CasCollectInVariable(CasDecimalsToFractions(b), x);
  if (!CasIsPolynomialList(la) || !CasIsPolynomialList(lb) || CasPolyTermCount(lb) == 0 ||
      CasPolyExprDegree(lb) > CasPolyExprDegree(la)) {
    CasFreeTree(la);
    CasFreeTree(lb);
    *remainder = a;
    *multiplier = One();
    return Zero();
  }
  CasFreeTree(a);
  ExprNode* r = nullptr;
  ExprNode* k = nullptr;
  ExprNode* q = CasPolyPseudoDivide(la, lb, &r, &k);
  if (!IsIntegerOne(k)) {
    // Pseudo-division scales a by k to avoid fractions in the coefficients, and a factor common to
    // k, q and r can be removed. With a = x² + 1, b = 2·x and k = 4, q = 2·x, r = 4, the factor c
    // is 2, which leaves 2·a = x·b + 2.
    ExprNode* c = CasPolyGcd(CasCopyTree(k), CasPolyGcd(CasPolyContentOnly(q), CasPolyContentOnly(r)));
    if (!IsIntegerOne(c) && !CasIsZero(c)) {
      k = CasExactDivide(k, CasCopyTree(c));
      q = CasPolyDivideCoeffsExact(q, CasCopyTree(c));
      r = CasPolyDivideCoeffsExact(r, CasCopyTree(c));
    }
    CasFreeTree(c);
  }
  *remainder = ListToExpr(r, x);
  *multiplier = k;
  return ListToExpr(q, x);
}

// Runs Euclid's algorithm with pseudo-division and keeps two identities true from round to round:
// s0·A + t0·B = m0·prev and s1·A + t1·B = m1·cur. The start values satisfy them for prev = A and
// cur = B. When a remainder comes out empty, cur is the gcd and the second identity is the answer.
// For A = x² + 1 and B = x the first remainder is 1, so s1 = 1, t1 = −x, m1 = 1, and 1·(x² + 1) −
// x·x = 1.
ExprNode* CasPolyExtendedGcd(ExprNode* a, ExprNode* b, ExprNode** s, ExprNode** t, ExprNode** m) {
  ExprNode** sOut = s;
  ExprNode** tOut = t;
  // The output pointers are swapped along with the inputs, so *s still belongs to the first
  // argument the caller passed.
  if (CasPolyExprDegree(a) < CasPolyExprDegree(b)) {
    std::swap(a, b);
    std::swap(sOut, tOut);
  }
  if (CasPolyTermCount(b) == 0) {
    CasFreeTree(b);
    *sOut = CasPolyOne();
    *tOut = CasNewNode(kOpList, 0);
    *m = One();
    return a;
  }
  ExprNode* s0 = CasPolyOne();
  ExprNode* t0 = CasNewNode(kOpList, 0);
  ExprNode* s1 = CasNewNode(kOpList, 0);
  ExprNode* t1 = CasPolyOne();
  ExprNode* m0 = One();
  ExprNode* m1 = One();
  ExprNode* prev = a;
  ExprNode* cur = b;
  while (CasPolyTermCount(cur) > 0) {
    CasCheckBreak();
    ExprNode* r = nullptr;
    ExprNode* k = nullptr;
    ExprNode* q = CasPolyPseudoDivide(prev, CasCopyTree(cur), &r, &k);
    if (CasPolyTermCount(r) == 0) {
      CasFreeTree(q);
      CasFreeTree(r);
      CasFreeTree(k);
      break;
    }
    // Taking the content out of r keeps the coefficients from growing; c then has to go into m2,
    // or the identity for the new cur would be off by that factor.
    ExprNode* c = CasPolyContent(r);
    ExprNode* kM1 = CasEvalAndExpand(CasMul(CasCopyTree(k), CasCopyTree(m1)));
    // From k·prev = q·cur + r, multiplied by m0·m1: s2 = k·m1·s0 − q·m0·s1, and t2 in the same
    // way. This step works on copies because the t2 step uses up kM1 and q.
    ExprNode* s2 = ListSub(CasPolyScaleCoeffs(CasCopyTree(s0), CasCopyTree(kM1)),
                           ListMul(CasPolyScaleCoeffs(CasCopyTree(q), CasCopyTree(m0)), CasCopyTree(s1)));
    ExprNode* t2 = ListSub(CasPolyScaleCoeffs(CasCopyTree(t0), kM1),
                           ListMul(CasPolyScaleCoeffs(q, CasCopyTree(m0)), CasCopyTree(t1)));
    ExprNode* m2 = CasEvalAndExpand(CasMul(CasMul(c, m0), CasCopyTree(m1)));
    CasFreeTree(k);
    CasFreeTree(s0);
    CasFreeTree(t0);
    s0 = s1;
    t0 = t1;
    m0 = m1;
    s1 = s2;
    t1 = t2;
    m1 = m2;
    prev = cur;
    cur = r;
  }
  CasFreeTree(s0);
  CasFreeTree(t0);
  CasFreeTree(m0);
  // A constant common to S, T and M is divided out of all three.
  ExprNode* common = CasPolyGcd(CasPolyContentOnly(s1), CasPolyGcd(CasPolyContentOnly(t1), CasCopyTree(m1)));
  if (CasIsRealNumber(common) && !CasIsZero(common) && !CasIsOne(common)) {
    s1 = CasPolyDivideCoeffsExact(s1, CasCopyTree(common));
    t1 = CasPolyDivideCoeffsExact(t1, CasCopyTree(common));
    m1 = CasExactDivide(m1, CasCopyTree(common));
  }
  CasFreeTree(common);
  *sOut = s1;
  *tOut = t1;
  *m = m1;
  return cur;
}

ExprNode* CasExtendedGcdExpr(ExprNode* a, ExprNode* b, const ExprNode* x, ExprNode** u, ExprNode** v,
                             ExprNode** w) {
  if (!a || CasIsZero(a)) {
    CasFreeTree(a);
    *u = Zero();
    *v = One();
    *w = One();
    return b;
  }
  if (!b || CasIsZero(b)) {
    CasFreeTree(b);
    *u = One();
    *v = Zero();
    *w = One();
    return a;
  }
  ExprNode* la = CasCollectInVariable(a, x);
  ExprNode* lb = CasCollectInVariable(b, x);
  // Operands that aren't polynomials in x give g = 0 with U = V = 0 and W = 1, which satisfies U·a
  // + V·b = W·g trivially.
  if (!CasIsPolynomialList(la) || !CasIsPolynomialList(lb)) {
    CasFreeTree(la);
    CasFreeTree(lb);
    *u = Zero();
    *v = Zero();
    *w = One();
    return Zero();
  }
  ExprNode* ca = CasPolyContent(la);
  ExprNode* cb = CasPolyContent(lb);
  ExprNode* s = nullptr;
  ExprNode* t = nullptr;
  ExprNode* m = nullptr;
  ExprNode* g = CasPolyExtendedGcd(la, lb, &s, &t, &m);
  // With a = ca·A and b = cb·B, the shared content c moves into g, and the cofactors of ca and cb
  // cross over into V and U. For a = 2·x and b = 4·x: ca = 2, cb = 4, c = 2 and S = 0, T = 1, M =
  // 1, G = x. That gives U = 0, V = 1, W = 2, g = 2·x, and 1·(4·x) = 2·(2·x).
  ExprNode* c = CasPolyGcd(CasCopyTree(ca), CasCopyTree(cb));
  if (!IsIntegerOne(c)) {
    ca = CasExactDivide(ca, CasCopyTree(c));
    cb = CasExactDivide(cb, CasCopyTree(c));
  }
  *u = CasEvalAndExpand(CasMul(CasCopyTree(cb), ListToExpr(s, x)));
  *v = CasEvalAndExpand(CasMul(CasCopyTree(ca), ListToExpr(t, x)));
  *w = CasEvalAndExpand(CasMul(CasMul(ca, cb), m));
  return CasEvalAndExpand(CasMul(c, ListToExpr(g, x)));
}

// --- Services of the calculus code ---

bool CasFactorDependsOn(const ExprNode* factor, const ExprNode* x) { return CasContainsTree(x, factor); }

void CasSplitFactorsBy(ExprNode* e, const ExprNode* x, ExprNode** first, ExprNode** second,
                       CasFactorPredicate predicate) {
  // Smaller trees are combined and evaluated first, so a sum of fractions becomes one quotient
  // whose factors can be sorted; a tree of 100 nodes or more is split as it stands.
  if (CasCountNodes(e) < kCombineNodeCap) e = CasEval(CasCombineTree(e));
  ExprNode* n = nullptr;
  ExprNode* d = nullptr;
  CasSplitNumDen(e, &n, &d);
  if (!n) n = Zero();
  ExprNode* n1 = One();
  ExprNode* n2 = One();
  ExprNode* d1 = One();
  ExprNode* d2 = One();
  SplitHalf(n, x, &n1, &n2, predicate);
  SplitHalf(d, x, &d1, &d2, predicate);
  *first = CasDiv(n1, d1);
  *second = CasDiv(n2, d2);
}

// Bit 0 of the exponent, or of a fraction's numerator, decides: x^4 and x^(2/3) are even, x^3 and
// x^(3/2) are not. A symbolic exponent gives false.
bool CasIsEvenPower(const ExprNode* e) {
  if (!e || e->op != kOpPower || e->argc != 2) return false;
  const ExprNode* k = CasGetArg(e, 1);
  if (k->op == kOpInteger) return !BigIntTestBit(CasLeafBigInt(k), 0);
  if (k->op == kOpFraction) return !BigIntTestBit(CasLeafBigInt(CasFirst(k)), 0);
  return false;
}

ExprNode* CasAbsToRoot(ExprNode* e) {
  if (!e || e->op <= kOpString) return e;
  CasDepthGuard guard;
  CasMapArgSlots(e, [](ExprNode* a) { return CasAbsToRoot(a); });
  if (e->op == kOpAbs && e->argc == 1) {
    ExprNode* u = CasTakeFirstArg(e);
    return CasMakePowerNode(CasMakePowerNode(u, CasIntegerFromByte(2)), CasMakeHalf());
  }
  return e;
}

bool CasHasSingularPower(const ExprNode* e, const ExprNode* x, const ExprNode* v) {
  return HasSingular(e, x, v, CasContainsOp(v, kOpInfinity));
}

bool CasLogArgPositive(const ExprNode* node, const ExprNode* x, int* op, CasLimitEvalFn eval, void* context,
                       const ExprNode* third) {
  if (!node || (node->op != kOpLn && node->op != kOpLog) || node->argc < 1) return false;
  // *op is 0 until a first node has been accepted; from then on ln and log can't be mixed.
  if (*op != 0 && *op != node->op) return false;
  if (!CasContainsTree(x, node)) return false;
  ExprNode* value = eval(CasCopyTree(CasFirst(node)), context);
  bool positive = false;
  if (value) {
    positive = CasIsKnownPositive(value) || CasIsPlusInfinity(value);
    // A limit of 0 alone doesn't tell from which side it is reached; it counts as positive only
    // when third is given and known to be positive.
    if (!positive && CasIsZero(value) && third) {
      ExprNode* t = CasCopyTree(third);
      positive = CasIsKnownPositive(t);
      CasFreeTree(t);
    }
    CasFreeTree(value);
  }
  if (positive) *op = node->op;
  return positive;
}

ExprNode* CasWithComplexByAbs(ExprNode* e, const ExprNode* variable, CasLimitStepFn step) {
  const int saved = CasGetComplexAllowed();
  CasSetComplexAllowed(CasContainsOp(e, kOpAbs) ? 0 : 1);
  // The destructor puts the setting back when step returns and also when it throws.
  struct Restore {
    int saved;
    ~Restore() { CasSetComplexAllowed(saved); }
  } restore{saved};
  return step(e, variable);
}
