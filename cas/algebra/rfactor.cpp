// Factoring over the reals and the Gaussian numbers.
//
// Every engine word changed here (non-real results, factor mode, the
// application-evaluation flag, the item-37 copy) is held by a scope object,
// so an engine error leaving a call puts it back as well.
#include "cas/algebra/rfactor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/complex_forms.h"
#include "cas/algebra/complex_numeric.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/factor.h"
#include "cas/algebra/kernels.h"
#include "cas/algebra/linear_factors.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/term_list.h"
#include "cas/algebra/wrap.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/calculus/limits/expr_cost.h"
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
#include "cas/core/result_finish.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

// The fresh name that stands for i while the integer factoriser runs.
constexpr const char* kStandInForI = "__30";
constexpr int kOpSine = 21;
constexpr int kOpCosine = 22;
// The most non-real factors whose product is multiplied out to see whether
// it turns real.
constexpr int kMaxNonRealToExpand = 2;
// How far ahead a conjugate partner is looked for.
constexpr int kPartnerSearch = 16;

using ComplexScope = CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed>;
using FactorModeScope = CasSwitchScope<CasGetFactorMode, CasSetFactorMode>;
using Item37Scope = CasSwitchScope<CasGetItem37Mode, CasSetItem37Mode>;

bool IsError(const ExprNode* t) { return t && t->op == kOpError; }

bool IsOneLeaf(const ExprNode* t) { return t && t->op == kOpInteger && CasIsOne(t); }

bool HoldsNonReal(const ExprNode* t) { return CasContainsOp2(t, kOpComplex, kOpImaginary); }

bool HoldsName(const ExprNode* t) { return CasContainsOp(t, kOpName); }

// The one name among the kernels of e (borrowed), when e has exactly one
// kernel holding a name and that kernel is the name itself; else null.
ExprNode* SoleName(const ExprNode* e) {
  ExprNode* kernels = CasKernels(e);
  ExprNode* name = nullptr;
  int count = 0;
  for (int k = 0; k < kernels->argc; ++k) {
    const ExprNode* v = CasGetArg(kernels, k);
    if (!HoldsName(v)) continue;
    ++count;
    if (v->op == kOpName) name = CasCopyTree(v);
  }
  CasFreeTree(kernels);
  if (count != 1) {
    CasFreeTree(name);
    return nullptr;
  }
  return name;
}

// The numbers of a factored tree made decimals again, pi and e kept.
ExprNode* DecimalsBack(ExprNode* t) {
  bool changed = false;
  return CasApproxTree(t, &changed, kCasApproxKeepSymbols);
}

// Every complex number a + b·i (and i itself) of t (consumed) written a + b·s.
ExprNode* ComplexToStandIn(ExprNode* t, const ExprNode* s) {
  if (t->op == kOpComplex) {
    ExprNode* re = CasRealPart(CasCopyTree(t));
    ExprNode* im = CasImagPart(t);
    return CasAdd(re, CasMul(im, CasCopyTree(s)));
  }
  if (t->op == kOpImaginary) {
    CasFreeTree(t);
    return CasCopyTree(s);
  }
  if (t->argc == 0 || !HoldsNonReal(t)) return t;
  const int op = t->op;
  ExprNode* rebuilt = CasNewNode(op, 0);
  while (t->argc > 0) CasAppendArg(rebuilt, ComplexToStandIn(CasPopFirstArg(t), s));
  CasFreeTree(t);
  return CasEval(rebuilt);
}

// The factors of a product (consumed) as a list, a lone factor alone.
ExprNode* FactorList(ExprNode* e) {
  if (e->op == kOpProduct) {
    ExprNode* list = CasNewNode(kOpList, 0);
    while (e->argc > 0) CasAppendArg(list, CasPopFirstArg(e));
    CasFreeTree(e);
    return list;
  }
  ExprNode* list = CasNewNode(kOpList, 0);
  CasAppendArg(list, e);
  return list;
}

// The linear-factor split of a copy of f is preferred only when it adds no
// sine or cosine, holds no fractional power (outside factor mode 2) and is
// smaller.
bool PreferSplit(const ExprNode* split, const ExprNode* whole, int mode) {
  if (IsError(split) || CasContainsOp(split, kOpError)) return false;
  const bool fractional = CasAnyNode(split, [](const ExprNode* n) {
    return n->op == kOpPower && n->argc == 2 &&
           (CasGetArg(n, 1)->op == kOpFraction || CasGetArg(n, 1)->op == kOpDecimal);
  });
  if (mode != 2 && fractional) return false;
  if ((CasContainsOp(split, kOpSine) && !CasContainsOp(whole, kOpSine)) ||
      (CasContainsOp(split, kOpCosine) && !CasContainsOp(whole, kOpCosine)))
    return false;
  return CasCountNodes(split) < CasCountNodes(whole);
}


// A quadratic factor a·x² + b·x + c (borrowed) in x with rational coefficients
// and no real root, given in the form that splitting it into a conjugate pair
// and multiplying the pair out again makes of it: a·x² + c whole, else a times
// the monic quadratic. Null for any other factor.
ExprNode* RealQuadraticAsPaired(const ExprNode* f, const ExprNode* x) {
  if (f->op != kOpSum || HoldsNonReal(f)) return nullptr;
  ExprNode* list = CasCollectInVariable(CasCopyTree(f), x);
  ExprNode* result = nullptr;
  if (list && list->op == kOpList && CasIsPolynomialList(list) && CasPolyExprDegree(list) == 2) {
    ExprNode* a = CasPolyExprCoeffAt(list, 2);
    ExprNode* b = CasPolyExprCoeffAt(list, 1);
    ExprNode* c = CasPolyExprCoeffAt(list, 0);
    if (CasIsRationalNumber(a) && CasIsRationalNumber(b) && CasIsRationalNumber(c)) {
      ExprNode* d = CasEval(CasSub(CasPow(CasCopyTree(b), CasIntegerFromInt(2)),
                                   CasMul(CasIntegerFromInt(4), CasMul(CasCopyTree(a), CasCopyTree(c)))));
      ExprNode* zero = CasIntegerFromByte(0);
      const bool noRealRoot = CasIsRationalNumber(d) && CasCompareNumeric(d, zero) == 2;
      CasFreeTree(zero);
      CasFreeTree(d);
      if (noRealRoot) {
        result = CasIsZero(b) ? CasEvalAndExpand(CasCopyTree(f))
                              : CasMul(CasCopyTree(a), CasEvalAndExpand(CasDiv(CasCopyTree(f), CasCopyTree(a))));
      }
    }
    CasFreeTree(a);
    CasFreeTree(b);
    CasFreeTree(c);
  }
  CasFreeTree(list);
  return result;
}

// The factors of e (consumed) split into linear factors in x for a caller that
// joins the conjugate pairs back into real factors. A rational quadratic
// without real roots is not split: the pairing would only multiply it out
// again, at the price of its complex roots.
ExprNode* LinearFactorsToPair(ExprNode* e, const ExprNode* x) {
  ExprNode* factors = FactorList(e);
  ExprNode* product = CasIntegerFromByte(1);
  while (factors->argc > 0) {
    ExprNode* f = CasPopFirstArg(factors);
    // A repeated quadratic (x² + 1)² stays whole too: split, its pairs
    // would multiply out into one quartic.
    const bool power = f->op == kOpPower && f->argc == 2 && CasGetArg(f, 1)->op == kOpInteger;
    if (ExprNode* kept = RealQuadraticAsPaired(power ? CasGetArg(f, 0) : f, x)) {
      if (power) kept = CasPow(kept, CasCopyTree(CasGetArg(f, 1)));
      CasFreeTree(f);
      product = CasMul(product, kept);
    } else {
      product = CasMul(product, CasSplitFactorInVar(f, x, 0));
    }
  }
  CasFreeTree(factors);
  product = CasEval(product);
  if (product->op == kOpProduct) CasFlattenSameOp(product);
  return product;
}

}  // namespace

bool CasReadsAsNegative(const ExprNode* t) {
  if (!t) return false;
  if (CasIsNumber(t)) return CasLooksNegative(t);
  switch (t->op) {
    case kOpProduct:
      return t->argc > 0 && CasReadsAsNegative(CasFirst(t));
    case kOpSum:
      if (t->argc == 0) return false;
      if (!HoldsName(t)) return CasLooksNegative(t);
      return CasReadsAsNegative(CasGetArg(t, t->argc - 1));
    default:
      return false;
  }
}

ExprNode* CasNormalizeFactorSigns(ExprNode* product) {
  if (product->op != kOpProduct) return product;
  int negated = 0;
  for (int k = 0; k < product->argc; ++k) {
    ExprNode* f = CasGetArg(product, k);
    if (f->op == kOpSum && CasReadsAsNegative(f)) {
      CasSetArgAt(product, k, CasDistributeProduct(CasMakeMinusOne(), CasCopyTree(f)));
      CasFreeTree(f);
      ++negated;
    }
  }
  if (negated == 0) return product;
  product->flags &= ~kNodeEvaluated;
  ExprNode* r = CasSimplifyProduct(product);
  if (negated % 2 != 0) r = CasEval(CasMul(CasMakeMinusOne(), r));
  return r;
}

namespace {

// A sum whose one term of highest degree in x is x or x^k itself, every other term x,
// x^j or free of x: monic in x, told from its terms without collecting it (a split
// quadratic's linear factors x + c are most of the factors made monic).
bool PlainlyMonic(const ExprNode* f, const ExprNode* x) {
  int top = 0, atTop = 0;
  bool ok = true;
  CasForEachArg(f, [&](const ExprNode* t) {
    if (!ok || !CasContainsTree(x, t)) return;
    int k = 1;
    if (t->op == kOpPower && t->argc == 2 && CasTreesEqual(CasFirst(t), x) && CasGetArg(t, 1)->op == kOpInteger &&
        CasNumberSign(CasGetArg(t, 1)) > 0 && BigIntCompareMagnitudeInt(CasLeafBigInt(CasGetArg(t, 1)), 0x7FFF) != 1)
      k = BigIntToInt(CasLeafBigInt(CasGetArg(t, 1)));
    else if (!CasTreesEqual(t, x))
      ok = false;
    if (k > top) {
      top = k;
      atTop = 0;
    }
    atTop += k == top;
  });
  return ok && top > 0 && atTop == 1;
}

}  // namespace

ExprNode* CasMakeFactorsMonic(ExprNode* e) {
  CasDepthGuard guard;
  ExprNode* x = SoleName(e);
  if (!x) return e;
  ExprNode* factors = FactorList(e);
  ExprNode* result = CasMakeOne();
  while (factors->argc > 0) {
    ExprNode* f = CasPopFirstArg(factors);
    ExprNode* exponent = nullptr;
    if (f->op == kOpPower && f->argc == 2) {
      ExprNode* base = nullptr;
      CasSplitBinary(f, &base, &exponent);
      f = base;
    }
    if (f->op == kOpSum && CasContainsTree(x, f) && !PlainlyMonic(f, x)) {
      ExprNode* lc = CasLeadCoeffInVariable(f, x);
      if (!IsOneLeaf(lc) && !CasIsZero(lc) && !IsError(lc)) {
        ExprNode* monic = CasEvalAndExpand(CasDiv(f, CasCopyTree(lc)));
        f = CasMul(lc, monic);
      } else {
        CasFreeTree(lc);
      }
    }
    if (exponent) f = CasPow(f, exponent);
    result = CasMul(result, f);
  }
  CasFreeTree(factors);
  CasFreeTree(x);
  return CasEval(result);
}

ExprNode* CasFactorDecimalExpr(ExprNode* e) {
  ExprNode* x = SoleName(e);
  if (x) {
    // With the approximate-evaluation flag on, numerator and denominator go
    // over their numeric roots when both succeed.
    ExprNode* num = nullptr;
    ExprNode* den = nullptr;
    CasCombineSplit(CasCopyTree(e), &num, &den);
    bool numDone = false;
    bool denDone = false;
    num = CasFactorByRoots(num, x, &numDone);
    if (numDone) den = CasFactorByRoots(den, x, &denDone);
    if (numDone && denDone) {
      CasFreeTree(x);
      CasFreeTree(e);
      return IsOneLeaf(den) ? (CasFreeTree(den), num) : CasDiv(num, den);
    }
    CasFreeTree(num);
    CasFreeTree(den);
    CasFreeTree(x);
  }
  // The exact work runs on fractions; the factors come back monic and decimal. A decimal
  // that stays one (1.05E700 lies beyond the range of the exact numbers) leaves the
  // expression unfactored: handed on, it would come back here without end.
  e = CasIntegralDecimalsToInts(CasDecimalsToFractions(e));
  if (CasContainsOpInTerms(e, kOpDecimal)) return DecimalsBack(e);
  ExprNode* r = CasFactorExpr(e);
  return DecimalsBack(CasMakeFactorsMonic(r));
}

ExprNode* CasFactorOneKernel(ExprNode* sum, const ExprNode* x) {
  if (CasGetFactorMode() == 2 && !CasGetComplexAllowed() && x->op == kOpName) {
    ExprNode* split = nullptr;
    {
      // Roots of unity bring in i even in Real mode: conjugate pairs are
      // joined back, and a split that stays non-real is not used.
      ComplexScope complex(1);
      split = LinearFactorsToPair(CasCopyTree(sum), x);
      if (HoldsNonReal(split) && !CasContainsOp(split, kOpError)) split = CasPairConjugateFactors(split);
    }
    if (CasFindErrorCode(split) != kCasNonReal && !HoldsNonReal(split) && !CasContainsOp(split, kOpError)) {
      CasFreeTree(sum);
      return split;
    }
    CasFreeTree(split);
  }
  bool done = false;
  if (CasGetNumericResult()) {
    sum = CasFactorByRoots(sum, x, &done);
    if (done) return sum;
  }
  ExprNode* r = nullptr;
  {
    CasAppEvalOff appEval;
    r = CasFactorUnivariate(sum, x);
  }
  if (r->op == kOpSum && CasGetNumericResult() && !CasContainsOp3(r, kOpDecimal, kOpPi, kOpE) &&
      x->op == kOpName && CasDegreeIn(r, x) >= 2) {
    ExprNode* others = CasKernelsContaining(r, x);
    const bool polynomial = others->argc == 1;
    CasFreeTree(others);
    if (polynomial) {
      ExprNode* approx = CasFactorByRoots(CasApprox(CasCopyTree(r)), x, &done);
      if (done) {
        CasFreeTree(r);
        r = approx;
      } else {
        CasFreeTree(approx);
      }
    }
  }
  if (CasGetComplexAllowed() && CasGetFactorMode() != 0) {
    ExprNode* factors = FactorList(r);
    r = CasMakeOne();
    while (factors->argc > 0) {
      ExprNode* f = CasPopFirstArg(factors);
      if (f->op == kOpSum) f = CasFactorComplex(f);
      r = CasMul(r, f);
    }
    CasFreeTree(factors);
    r = CasEval(r);
  }
  return r;
}

ExprNode* CasFactorComplex(ExprNode* sum) {
  CasDepthGuard guard;
  ExprNode* x = SoleName(sum);
  const bool complex = HoldsNonReal(sum);
  if (!complex && !(x && CasDegreeIn(sum, x) > 1)) {
    CasFreeTree(x);
    return sum;
  }
  const int outerMode = CasGetFactorMode();
  FactorModeScope mode(0);
  Item37Scope item37(CasGetItem37Mode());
  const bool decimals = CasContainsOp(sum, kOpDecimal);
  ExprNode* s = CasNameNode(kStandInForI);
  ExprNode* i = CasMakeI();
  ExprNode* e = ComplexToStandIn(CasDecimalsToFractions(sum), s);
  ExprNode* whole = nullptr;
  if (x) {
    whole = CasFactorCore(e);
  } else {
    // Several names: numerator and denominator apart, content taken out.
    ExprNode* num = nullptr;
    ExprNode* den = nullptr;
    CasCombineSplit(e, &num, &den);
    ExprNode* content = nullptr;
    ExprNode* primitive = CasContentByVars(CasWrapForFactor(num), &content, false);
    num = CasStripAndReeval(CasMul(content, CasFactorCore(CasStripAndReeval(primitive))));
    whole = IsOneLeaf(den) ? (CasFreeTree(den), num) : CasDiv(num, CasFactorCore(den));
  }
  whole = CasSubstituteAndReeval(whole, s, i);
  if (decimals) whole = DecimalsBack(CasMakeFactorsMonic(whole));
  ExprNode* result = whole;
  if (x) {
    ExprNode* split = CasLinearFactors(CasCopyTree(whole), x, 0);
    if (PreferSplit(split, whole, outerMode)) {
      CasFreeTree(whole);
      result = split;
    } else {
      CasFreeTree(split);
    }
  }
  CasFreeTree(s);
  CasFreeTree(i);
  CasFreeTree(x);
  return result;
}

ExprNode* CasPairConjugateFactors(ExprNode* product) {
  ExprNode* factors = FactorList(product);
  ExprNode* real = CasMakeOne();
  ExprNode* nonReal = CasMakeOne();
  ExprNode* pending = nullptr;
  int nonRealCount = 0;
  while (factors->argc > 0) {
    ExprNode* f = CasPopFirstArg(factors);
    if (!HoldsNonReal(f)) {
      real = CasMul(real, f);
    } else if (!pending) {
      pending = f;
    } else {
      ExprNode* p = CasEvalAndExpand(CasMul(CasCopyTree(pending), CasCopyTree(f)));
      // When the next factor is not the pending one's conjugate, the partner
      // is looked for among the next few; else the factors pair in order.
      for (int k = 0; HoldsNonReal(p) && k < factors->argc && k < kPartnerSearch; ++k) {
        const ExprNode* g = CasGetArg(factors, k);
        if (!HoldsNonReal(g)) continue;
        ExprNode* trial = CasEvalAndExpand(CasMul(CasCopyTree(pending), CasCopyTree(g)));
        if (HoldsNonReal(trial)) {
          CasFreeTree(trial);
          continue;
        }
        CasFreeTree(p);
        p = trial;
        CasSetArgAt(factors, k, f);
        CasFreeTree(const_cast<ExprNode*>(g));
        f = nullptr;
      }
      CasFreeTree(pending);
      CasFreeTree(f);
      pending = nullptr;
      if (HoldsNonReal(p)) p = CasRectangularExpression(p);
      if (HoldsNonReal(p)) {
        nonReal = CasMul(nonReal, p);
        ++nonRealCount;
      } else {
        real = CasMul(real, p);
      }
    }
  }
  CasFreeTree(factors);
  if (pending) {
    nonReal = CasMul(nonReal, pending);
    ++nonRealCount;
  }
  real = CasEval(real);
  nonReal = CasEval(nonReal);
  if (IsOneLeaf(nonReal)) {
    CasFreeTree(nonReal);
    return real;
  }
  // Multiplying out many factors over symbolic roots of unity grows beyond
  // the engine's memory long before it could turn real.
  if (nonRealCount > kMaxNonRealToExpand) return CasEval(CasMul(real, nonReal));
  nonReal = CasEvalAndExpand(nonReal);
  if (HoldsNonReal(nonReal)) nonReal = CasRectangularExpression(nonReal);
  // A part that stays non-real is given back expanded: factoring it over
  // its trigonometric kernels gains nothing its callers use.
  if (HoldsNonReal(nonReal)) return CasEval(CasMul(real, nonReal));
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  CasCombineSplit(nonReal, &num, &den);
  num = CasFactorCore(num);
  nonReal = IsOneLeaf(den) ? (CasFreeTree(den), num) : CasDiv(num, CasFactorCore(den));
  return CasEval(CasMul(real, nonReal));
}

ExprNode* CasFactorOverReals(ExprNode* e, int flag) {
  CasDepthGuard guard;
  ExprNode* x = SoleName(e);
  if (!x) {
    FactorModeScope mode(flag ? 2 : 1);
    return CasFactorQuotient(e, flag);
  }
  const bool complexWasOff = !CasGetComplexAllowed();
  ExprNode* copy = complexWasOff ? CasCopyTree(e) : nullptr;
  ExprNode* r = nullptr;
  bool fallBack = false;
  bool decimals = false;
  {
    ComplexScope complex(1);
    e = CasIntegralDecimalsToInts(e);
    decimals = CasContainsOpInTerms(e, kOpDecimal);
    r = decimals ? CasFactorDecimalExpr(e) : CasFactorCore(e);
    r = complexWasOff ? LinearFactorsToPair(r, x) : CasLinearFactors(r, x, 0);
    if (complexWasOff) {
      if (CasContainsOp(r, kOpError)) {
        fallBack = true;
      } else {
        r = CasPairConjugateFactors(r);
        fallBack = HoldsNonReal(r) || CasContainsOp(r, kOpError);
      }
    }
  }
  CasFreeTree(x);
  if (fallBack) {
    // Something non-real stayed: the ordinary factorisation over the rationals.
    CasFreeTree(r);
    FactorModeScope mode(1);
    return CasFactorQuotient(copy, flag);
  }
  CasFreeTree(copy);
  r = CasStripAndReeval(CasMakeFactorsMonic(r));
  return decimals ? DecimalsBack(r) : r;
}

namespace {

// a·x² + b·x + c in one name with integer coefficients below 2^30 and b² − 4·a·c positive
// and no square: its factors over the reals are two linear sums x + γ, each γ holding a
// square root, so 8 at least each (x, a root node of 5, the sum's own 2).
bool SplitsIntoSurdFactors(const ExprNode* t) {
  if (t->op != kOpSum) return false;
  const ExprNode* x = nullptr;
  int64_t k[3] = {0, 0, 0};
  bool ok = true;
  CasForEachArg(t, [&](const ExprNode* n) {
    if (!ok) return;
    int64_t c = 1;
    if (n->op == kOpProduct && n->argc == 2 && CasFirst(n)->op == kOpInteger) {
      if (BigIntCompareMagnitudeInt(CasLeafBigInt(CasFirst(n)), 1 << 30) == 1) ok = false;
      else c = BigIntToInt(CasLeafBigInt(CasFirst(n)));
      n = CasGetArg(n, 1);
    } else if (n->op == kOpInteger) {
      if (BigIntCompareMagnitudeInt(CasLeafBigInt(n), 1 << 30) == 1) ok = false;
      else k[0] += BigIntToInt(CasLeafBigInt(n));
      return;
    }
    int e = 1;
    if (n->op == kOpPower && n->argc == 2 && CasIsIntegerK(CasGetArg(n, 1), 2)) {
      e = 2;
      n = CasFirst(n);
    }
    if (n->op != kOpName || (x && !CasTreesEqual(x, n))) {
      ok = false;
      return;
    }
    x = n;
    k[e] += c;
  });
  if (!ok || !x || k[2] == 0) return false;
  const int64_t d = k[1] * k[1] - 4 * k[2] * k[0];
  if (d <= 0) return false;
  int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(d)));
  while (r * r > d) --r;
  while ((r + 1) * (r + 1) <= d) ++r;
  return r * r != d;
}

// The least cost of a primitive square-free quadratic in one name with a constant term
// (x^2 + 5·x - 6), factored over the reals: itself, or two sums of two terms each (4 at
// least) under a product node; -1 for any other tree.
int QuadraticFactoredFloor(const ExprNode* num) {
  std::vector<int64_t> k;
  if (!CasSmallIntPolynomial(num, &k) || !CasDistinctDegrees(num, k) || k.size() != 3 || k[0] == 0 ||
      !CasPrimitiveSquareFree(k))
    return -1;
  return std::min(CasExprCost(num), 9);
}

// What a denominator that is a product of x and sums x + c (c an integer), or powers of
// them, adds at least to a quotient by it: factored over the reals it is those factors
// again, each kept whole as the base of a negative power, under one power node and its
// exponent (3 with their product node) or a power node and exponent each. -1 for any
// other denominator.
int DenominatorFloor(const ExprNode* den) {
  const ExprNode* x = nullptr;
  int sum = 0, count = 0;
  bool ok = true;
  auto factor = [&](const ExprNode* f) {
    if (f->op == kOpPower && f->argc == 2 && CasGetArg(f, 1)->op == kOpInteger && CasNumberSign(CasGetArg(f, 1)) > 0)
      f = CasFirst(f);
    const ExprNode* name = f;
    if (f->op == kOpSum) {
      if (f->argc != 2 || CasFirst(f)->op != kOpInteger || CasIsZero(CasFirst(f))) {
        ok = false;
        return;
      }
      name = CasGetArg(f, 1);
    }
    if (name->op != kOpName || (x && !CasTreesEqual(x, name))) {
      ok = false;
      return;
    }
    x = name;
    sum += f->op == kOpSum ? 4 : 1;
    ++count;
  };
  if (den->op == kOpProduct) CasForEachArg(den, [&](const ExprNode* f) { if (ok) factor(f); });
  else factor(den);
  if (!ok || count == 0) return -1;
  return sum + std::min(2 * count, 3);
}

}  // namespace

ExprNode* CasRFactorQuotient(ExprNode* e, int flag, int below) {
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  CasCombineSplitOnce(e, &num, &den);
  if (IsError(num)) {
    CasFreeTree(den);
    return num;
  }
  const bool denReal = CasIsRealNumber(den);
  // The combination cancelled the common factors, so dividing by a denominator that
  // holds a name merges no factor of the numerator: it adds at least a power node of
  // that name (3), and a -1 in front saves at most 1. Two surd factors in their product
  // make 17, 19 with that.
  const bool bounded = below != INT_MAX && CasGetCombineFlag() && !denReal && HoldsName(den);
  const int floor = bounded ? DenominatorFloor(den) : -1;
  if (bounded && (floor >= 0 ? 17 + floor : 19) >= below && SplitsIntoSurdFactors(num)) {
    CasFreeTree(num);
    CasFreeTree(den);
    return nullptr;
  }
  // A quadratic numerator a·x^2 + b·x + c with c ≠ 0, positive a, no common divisor and no
  // repeated factor factors over the reals into itself or two sums (9 at least with their
  // product node): with the floor that bound may already reach the one below.
  const int numFloor = bounded && floor >= 0 ? QuadraticFactoredFloor(num) : -1;
  if (numFloor >= 0 && numFloor + floor >= below) {
    CasFreeTree(num);
    CasFreeTree(den);
    return nullptr;
  }
  if (!CasIsRealNumber(num) || denReal) num = CasFactorOverReals(num, flag);
  if (IsOneLeaf(den)) {
    CasFreeTree(den);
    return num;
  }
  // Likewise with the numerator's factored form: a denominator without a numeric
  // factor adds its floor (and a product node to a numerator that is none), any other
  // at least 3, less at most 4 for a numeric factor merged with the numerator's.
  const int atLeast = floor >= 0 ? CasExprCost(num) + floor + (num->op == kOpProduct ? 0 : 1) : CasExprCost(num) - 4;
  if (bounded && atLeast >= below) {
    CasFreeTree(num);
    CasFreeTree(den);
    return nullptr;
  }
  if (!denReal) den = CasFactorOverReals(den, flag);
  return CasDiv(num, den);
}

ExprNode* CasRFactor(ExprNode* node) {
  if (node->argc != 1) return CasFailWithError(node, kCasArgCount);
  if (CasCheckUnaryArgAnyRel(&node)) return node;
  ExprNode* arg = CasTakeFirstArg(node);
  if (CasGetDecimalMode() == 1 && !CasContainsOp2(arg, kOpPi, kOpE)) arg = CasApprox(arg);
  return CasRFactorQuotient(arg, 1);
}
