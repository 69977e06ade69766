// The radical family: denominators 1/(a + b·Q^(1/2)) rationalised, two
// arcsine forms, then every odd power Q^(k/2) written Q^(−1/2)·Q^((k+1)/2)
// so the integrand is A + B·Q^(−1/2); B's polynomial part by lowering the
// degree, its partial fractions over linear factors in closed form. What
// that leaves is offered to the older term rules (odd powers over powers of
// Q, rationalised forms through the whole integrator), so no integrand they
// answer is lost.
#include "cas/calculus/integration/radicals.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/function_services.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/simplify.h"
#include "cas/calculus/derivatives/num_den.h"
#include "cas/calculus/integration/integrate_core.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/calculus/integration/radical_powers.h"
#include "cas/calculus/integration/radical_rationalize.h"
#include "cas/calculus/integration/radical_terms.h"
#include "cas/calculus/integration/rational_integration.h"
#include "cas/calculus/limits/partial_fractions.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

using namespace integ;

namespace {

// Integrands above this size are not tried; a rationalised form is
// normalised again only below the second bound.
constexpr int kRadicalNodeLimit = 250;
constexpr int kRationalizedNodeLimit = 130;
constexpr int kGamma = 243;

ExprNode* C(const ExprNode* t) { return CasCopyTree(t); }

ExprNode* Plus(ExprNode* a, ExprNode* b) {
  if (!a) return b ? b : CasMakeZero();
  if (!b) return a;
  return CasAdd(a, b);
}

bool Empty(const ExprNode* t) { return CasIntegrationLeftoverEmpty(t); }

// t (borrowed) takes two real values apart by more than 1E-6 (relative above 1) at two
// points of (0, 1): it is not constant there, so no simplification of it is free of x.
// False whenever that cannot be seen (a value that is no real number, an error). The
// points are decimals: exact fractions there made every root of the quotient a
// radical of large integers to factor, most of the cost of the integral of x·arcsin(x),
// for a test whose margin is far above the decimals' rounding.
bool ClearlyNotConstant(const ExprNode* t, const ExprNode* x) {
  if (CasTryDepth() >= kCasMaxCatchLevels) return false;
  bool apart = false;
  const int code = CasGuarded([&] {
    ExprNode* values[2] = {nullptr, nullptr};
    const int16_t points[2] = {3718, 6131};
    for (int i = 0; i < 2; ++i) {
      ExprNode* point = CasApprox(CasMakeFraction(points[i], 10000));
      values[i] = CasApprox(CasSubstituteAndReeval(C(t), x, point));
      CasFreeTree(point);
    }
    if (values[0]->op == kOpDecimal && values[1]->op == kOpDecimal) {
      ExprNode* size = CasAdd(CasMakeOne(), CasMakeUnaryEval(kAbs, C(values[0])));
      ExprNode* gap = CasMakeUnaryEval(kAbs, CasSub(C(values[0]), C(values[1])));
      ExprNode* margin = CasApprox(CasSub(gap, CasMul(CasMakeFraction(1, 10000), CasMul(CasMakeFraction(1, 100), size))));
      apart = margin->op == kOpDecimal && CasSignOf(margin) == 1;
      CasFreeTree(margin);
    }
    CasFreeTree(values[0]);
    CasFreeTree(values[1]);
  });
  if (code == kCasMemory || code == kCasBreak || code == kCasStop) CasThrow(code);
  return apart && code == 0;
}

bool IsPower(const ExprNode* t) { return t && t->op == kOpPower && t->argc == 2; }

// g (borrowed) is Q^(−1/2) of a polynomial Q in x whose degree is not the positive
// integer s: x^m·Q^(−1/2) over x^m·(1 − x^s)^(−1/2) is then √((1 − x^s)/Q), which holds
// x, and the quotient (with the root of 1 − x^s its building factors into square-free
// form) need not be made. Within ∫x·sin⁻¹(x), x^2/(1 − x^2)^(1/2) tried 1 − x^6.
bool RootOfOtherDegree(const ExprNode* g, const ExprNode* x, const ExprNode* s) {
  if (!IsPower(g) || !CasIsMinusHalf(CasGetArg(g, 1)) || s->op != kOpInteger || CasNumberSign(s) <= 0) return false;
  const ExprNode* q = CasFirst(g);
  if (!CasIsPolynomialInVar(q, x)) return false;
  ExprNode* degree = CasIntegerFromInt(CasDegreeIn(q, x));
  const bool other = !CasTreesEqual(degree, s);
  CasFreeTree(degree);
  return other;
}

// Q^(−1/2) of this radicand.
bool IsRootBelow(const ExprNode* f, const ExprNode* q) {
  return IsPower(f) && CasIsMinusHalf(CasGetArg(f, 1)) && CasTreesEqual(CasGetArg(f, 0), q);
}

// The product of the factors of p (borrowed) other than the one at skip.
ExprNode* ProductWithout(const ExprNode* p, int skip) {
  ExprNode* r = CasMakeOne();
  for (int i = 0; i < p->argc; ++i)
    if (i != skip) r = CasMul(r, C(CasGetArg(p, i)));
  return r;
}

// One term of E split into *b (coefficient of Q^(−1/2)) or *a.
void SplitTerm(const ExprNode* term, const ExprNode* x, const ExprNode* q, ExprNode** b, ExprNode** a) {
  if (term->op <= kOpString || term->argc == 0 || CasTreesEqual(term, x) ||
      (term->op != kOpProduct && term->op != kOpPower)) {
    *a = Plus(*a, C(term));
    return;
  }
  // Each factor Q^(k/2) as Q^(−1/2)·Q^((k+1)/2), the product flattened.
  ExprNode* flat = CasNewNode(kOpProduct, 0);
  const int n = term->op == kOpProduct ? term->argc : 1;
  for (int i = 0; i < n; ++i) {
    ExprNode* f = CasSplitHalfPower(C(term->op == kOpProduct ? CasGetArg(term, i) : term), q);
    if (f->op == kOpProduct) {
      while (f->argc > 0) CasAppendArg(flat, CasPopFirstArg(f));
      CasFreeTree(f);
    } else if (CasIsOne(f)) {
      CasFreeTree(f);
    } else {
      CasAppendArg(flat, f);
    }
  }
  int at = -1;
  int count = 0;
  for (int i = 0; i < flat->argc; ++i) {
    if (IsRootBelow(CasGetArg(flat, i), q)) {
      if (at < 0) at = i;
      ++count;
    }
  }
  if (count == 1) {
    *b = Plus(*b, CasSimplifyCore(ProductWithout(flat, at)));
  } else {
    *a = Plus(*a, C(term));
  }
  CasFreeTree(flat);
}

// ∫ of one term by the older rules: odd powers of a root alone or over a
// linear factor, then a rationalised denominator.
ExprNode* OlderTermRule(const ExprNode* term, const ExprNode* x) {
  if (!Holds(term, x) || CasCountNodes(term) > kRadicalNodeLimit) return nullptr;
  if (ExprNode* r = CasIntegrateRadicalPower(term, x)) return r;
  return CasIntegrateRationalized(term, x);
}

// The family's own route (depth counts the sums whose terms it takes one by one).
ExprNode* RadicalsByRules(ExprNode* f, const ExprNode* x, ExprNode** plain, ExprNode** radical, int depth) {
  CasDepthGuard guard;
  *plain = CasMakeZero();
  *radical = CasMakeZero();
  if (CasIsZero(f)) {
    CasFreeTree(*plain);
    *plain = f;
    return CasMakeZero();
  }
  CasChargeIntegrationStep();
  if (CasIsRationalIn(f, x)) {
    CasFreeTree(*plain);
    *plain = nullptr;
    ExprNode* r = CasIntegrateRational(f, C(x), plain);
    if (!*plain) *plain = CasMakeZero();
    return r ? r : CasMakeZero();
  }
  f = CasNormaliseQuotient(f);
  if (CasHasSqrtDenominator(f, x) > 0) {
    if (ExprNode* r = CasRationalizeDenominator(f, x)) {
      CasFreeTree(f);
      f = r;
      if (CasCountNodes(f) < kRationalizedNodeLimit) f = CasNormaliseQuotient(CasEvalAndExpand(f));
    }
  }
  ExprNode* constant = nullptr;
  bool abs = false;
  if (f->op == kOpProduct) f = CasSplitRadicalFactors(f, x, &constant, &abs);
  const ExprNode* root = nullptr;
  if (f->op == kOpProduct) {
    for (int i = 0; i < f->argc && !root; ++i)
      if (CasRadicalNumerator(CasGetArg(f, i), x) != 0) root = CasGetArg(f, i);
    if (ExprNode* r = CasIntegrateArcsinForms(f, x)) {
      CasFreeTree(f);
      return constant ? CasMul(constant, r) : r;
    }
  } else if (IsPower(f) && CasRadicalNumerator(f, x) != 0) {
    root = f;
  }
  ExprNode* result = nullptr;
  ExprNode* q = nullptr;
  if (root) {
    q = C(CasGetArg(root, 0));
    ExprNode* e = nullptr;
    {
      // Roots of products and powers of Q come apart in complex mode; item 37
      // would hold them as absolute values.
      CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> complex(1);
      CasSwitchScope<CasGetItem37Mode, CasSetItem37Mode> item37(0);
      e = CasEvalAndExpand(f);
    }
    CasFreeTree(*plain);
    CasFreeTree(*radical);
    result = CasIntegrateWithRadical(e, q, x, plain, radical);
  } else {
    ExprNode* e = CasEvalAndExpand(C(f));
    if (e->op != kOpSum || depth > 1) {
      CasFreeTree(e);
      CasFreeTree(*plain);
      *plain = abs ? CasEval(f) : f;
      result = CasMakeZero();
    } else {
      CasFreeTree(f);
      result = CasMakeZero();
      while (e->argc > 0) {
        ExprNode* p = nullptr;
        ExprNode* s = nullptr;
        result = Plus(result, RadicalsByRules(CasPopFirstArg(e), x, &p, &s, depth + 1));
        *plain = Plus(*plain, p);
        *radical = Plus(*radical, s);
      }
      CasFreeTree(e);
    }
  }
  if (constant) result = CasMul(C(constant), result);
  if (!Empty(*radical)) {
    if (q) *radical = CasMul(*radical, CasPow(C(q), CasMakeMinusHalf()));
    if (constant) *radical = CasMul(C(constant), *radical);
  }
  if (!Empty(*plain)) {
    if (constant) *plain = CasMul(C(constant), *plain);
    if (abs) *plain = CasEval(*plain);
  }
  CasFreeTree(q);
  CasFreeTree(constant);
  return result;
}

}  // namespace

int CasRadicalNumerator(const ExprNode* f, const ExprNode* x) {
  if (!IsPower(f)) return 0;
  const ExprNode* base = CasGetArg(f, 0);
  const ExprNode* e = CasGetArg(f, 1);
  if (e->op != kOpFraction && !(e->flags & kNodeNumeric)) return 0;
  if (!Holds(base, x) || !CasIsPolynomialInVar(base, x)) return 0;
  const int degree = CasDegreeIn(base, x);
  if (degree != 1 && degree != 2) return 0;
  ExprNode* twice = CasMul(CasMakeTwo(), C(e));
  int k = 0;
  if (!SmallInteger(twice, &k) || k % 2 == 0 || k > 127 || k < -128) k = 0;
  CasFreeTree(twice);
  return k;
}

ExprNode* CasSplitHalfPower(ExprNode* f, const ExprNode* q) {
  if (!IsPower(f) || !CasTreesEqual(CasGetArg(f, 0), q)) return f;
  ExprNode* twice = CasMul(CasMakeTwo(), C(CasGetArg(f, 1)));
  int k = 0;
  const bool odd = SmallInteger(twice, &k) && k % 2 != 0;
  CasFreeTree(twice);
  if (!odd) return f;
  ExprNode* below = CasNewNode(kOpPower, 0);
  CasAppendArg(below, C(q));
  CasAppendArg(below, CasMakeMinusHalf());
  ExprNode* rest = CasNewNode(kOpPower, 0);
  CasAppendArg(rest, C(q));
  CasAppendArg(rest, CasIntegerFromInt((k + 1) / 2));
  ExprNode* product = CasNewNode(kOpProduct, 0);
  CasAppendArg(product, below);
  CasAppendArg(product, CasSimplifyPower(rest));
  CasFreeTree(f);
  return product;
}

void CasSplitByRadical(const ExprNode* e, const ExprNode* x, const ExprNode* q, ExprNode** b, ExprNode** a) {
  *a = nullptr;
  *b = nullptr;
  if (e->op == kOpSum) {
    for (int i = 0; i < e->argc; ++i) SplitTerm(CasGetArg(e, i), x, q, b, a);
  } else {
    SplitTerm(e, x, q, b, a);
  }
  if (!*a) *a = CasMakeZero();
  if (!*b) *b = CasMakeZero();
}

bool CasIsRadicandReciprocal(const ExprNode* x, const ExprNode* b, const ExprNode* q) {
  if (!IsPower(b) || !CasIsMinusOne(CasGetArg(b, 1))) return false;
  const ExprNode* p = CasGetArg(b, 0);
  if (!CasIsPolynomialInVar(p, x) || CasDegreeIn(p, x) != 2 || CasDegreeIn(q, x) != 2) return false;
  ExprNode* k = CasCombineNode(CasMul(C(b), C(q)));
  const bool free = !Holds(k, x);
  CasFreeTree(k);
  return free;
}

ExprNode* CasIntegrateOverRadicandCubed(int degree, const ExprNode* q, const ExprNode* b, const ExprNode* x) {
  if (degree != 2) return nullptr;
  ExprNode *a, *bq, *c0;
  if (!CasRadicandCoefficients(q, x, 2, &a, &bq, &c0)) return nullptr;
  ExprNode* d = CasEval(CasSub(CasMul(CasIntegerFromInt(4), CasMul(C(a), C(c0))), CasMul(C(bq), C(bq))));
  ExprNode* result = nullptr;
  if (!CasIsZero(d)) {
    ExprNode* k = CasCombineNode(CasMul(C(b), C(q)));
    ExprNode* dq = CasAdd(CasMul(CasMul(CasMakeTwo(), C(a)), C(x)), C(bq));
    result = CasDiv(CasMul(CasMul(CasMul(k, CasMakeTwo()), dq), CasPow(C(q), CasMakeMinusHalf())), C(d));
  }
  CasFreeTree(d);
  CasFreeTree(a);
  CasFreeTree(bq);
  CasFreeTree(c0);
  return result;
}

bool CasIsPolynomialTerm(const ExprNode* t, const ExprNode* x) {
  CasDepthGuard guard;
  if (t->op <= kOpString || t->argc == 0) return true;
  if (t->op == kOpSum || t->op == kOpProduct) {
    for (int i = 0; i < t->argc; ++i)
      if (!CasIsPolynomialTerm(CasGetArg(t, i), x)) return false;
    return true;
  }
  if (IsPower(t) && Holds(CasGetArg(t, 0), x)) {
    int k = 0;
    return SmallInteger(CasGetArg(t, 1), &k) && k >= 0 && CasIsPolynomialTerm(CasGetArg(t, 0), x);
  }
  return !Holds(t, x);
}

ExprNode* CasSplitPolynomialTerms(ExprNode* sum, const ExprNode* x, ExprNode** poly) {
  ExprNode* others = nullptr;
  *poly = nullptr;
  if (sum->op == kOpSum) {
    while (sum->argc > 0) {
      ExprNode* t = CasPopFirstArg(sum);
      if (CasIsPolynomialTerm(t, x)) *poly = Plus(*poly, t);
      else others = Plus(others, t);
    }
    CasFreeTree(sum);
  } else if (CasIsPolynomialTerm(sum, x)) {
    *poly = sum;
  } else {
    others = sum;
  }
  if (!*poly) *poly = CasMakeZero();
  return others ? others : CasMakeZero();
}

int CasHasSqrtDenominator(const ExprNode* t, const ExprNode* x) {
  const int n = t->op == kOpProduct ? t->argc : 1;
  for (int i = 0; i < n; ++i) {
    const ExprNode* f = t->op == kOpProduct ? CasGetArg(t, i) : t;
    if (!IsPower(f) || !CasIsMinusOne(CasGetArg(f, 1)) || CasGetArg(f, 0)->op != kOpSum) continue;
    if (const int count = CasCountSqrtTerms(CasGetArg(f, 0), x)) return count;
  }
  return 0;
}

ExprNode* CasSplitRadicalFactors(ExprNode* p, const ExprNode* x, ExprNode** constant, bool* abs) {
  *constant = nullptr;
  *abs = false;
  if (p->op != kOpProduct) return p;
  const bool real = CasGetComplexAllowed() == 0;
  ExprNode* kept = CasNewNode(kOpProduct, 0);
  while (p->argc > 0) {
    ExprNode* f = CasPopFirstArg(p);
    if (!Holds(f, x)) {
      *constant = *constant ? CasMul(*constant, f) : f;
    } else if (real && f->op == kAbs && f->argc == 1) {
      // |u| = (u²)^(1/2), kept unsimplified so the root is seen as one.
      ExprNode* square = CasNewNode(kOpPower, 0);
      CasAppendArg(square, CasTakeFirstArg(f));
      CasAppendArg(square, CasMakeTwo());
      ExprNode* root = CasNewNode(kOpPower, 0);
      CasAppendArg(root, square);
      CasAppendArg(root, CasMakeHalf());
      CasAppendArg(kept, root);
      *abs = true;
    } else {
      CasAppendArg(kept, f);
    }
  }
  CasFreeTree(p);
  if (kept->argc == 1) return CasTakeFirstArg(kept);
  if (kept->argc == 0) {
    CasFreeTree(kept);
    return CasMakeOne();
  }
  return kept;
}

ExprNode* CasIntegrateArcsinForms(const ExprNode* p, const ExprNode* x) {
  if (p->op != kOpProduct || p->argc != 2) return nullptr;
  if (CasContainsOp(p, kDelta) || CasContainsOp(p, kHeaviside) || CasContainsOp(p, kGamma)) return nullptr;
  for (int i = 1; i >= 0; --i) {
    const ExprNode* f = CasGetArg(p, i);
    ExprNode* m = nullptr;
    if (CasTreesEqual(f, x)) {
      m = CasMakeOne();
    } else if (IsPower(f) && CasTreesEqual(CasGetArg(f, 0), x) &&
               (CasGetArg(f, 1)->op == kOpInteger || CasGetArg(f, 1)->op == kOpFraction)) {
      m = C(CasGetArg(f, 1));
    } else {
      continue;
    }
    // s = 2·(m + 1); P/(x^m/(1 − x^s)^(1/2)) free of x gives q·2·arcsin(x^(s/2))/s.
    ExprNode* s = CasEval(CasMul(CasMakeTwo(), CasAdd(C(m), CasMakeOne())));
    ExprNode* result = nullptr;
    if (!CasIsZero(s) && !RootOfOtherDegree(CasGetArg(p, 1 - i), x, s)) {
      ExprNode* form = CasDiv(CasPow(C(x), C(m)),
                              CasPow(CasSub(CasMakeOne(), CasPow(C(x), C(s))), CasMakeHalf()));
      // Simplifying the quotient is the costly part of the integral of x·arcsin(x): a
      // quotient seen to vary is left as it is (it holds x either way).
      ExprNode* quotient = CasDiv(C(p), form);
      ExprNode* q = ClearlyNotConstant(quotient, x) ? quotient : CasSimplifyCore(quotient);
      if (!Holds(q, x) && !CasIsErrorNode(q)) {
        ExprNode* arc = CasMakeUnaryEval(kArcSin, CasPow(C(x), CasDiv(C(s), CasMakeTwo())));
        result = CasDiv(CasMul(CasMul(q, CasMakeTwo()), arc), C(s));
      } else {
        CasFreeTree(q);
      }
    }
    CasFreeTree(s);
    CasFreeTree(m);
    if (result) return result;
  }
  return nullptr;
}

ExprNode* CasIntegrateWithRadical(ExprNode* e, const ExprNode* q, const ExprNode* x, ExprNode** plain,
                                  ExprNode** radical) {
  const int n = CasDegreeIn(q, x);
  ExprNode* b = nullptr;
  CasSplitByRadical(e, x, q, &b, plain);
  CasFreeTree(e);
  *radical = CasMakeZero();
  if (CasIsZero(b)) {
    CasFreeTree(b);
    return CasMakeZero();
  }
  if (CasIsRadicandReciprocal(x, b, q)) {
    if (ExprNode* r = CasIntegrateOverRadicandCubed(n, q, b, x)) {
      CasFreeTree(b);
      return r;
    }
  }
  if (CasContainsOp(b, kOpComplex)) {
    ExprNode* num = nullptr;
    ExprNode* den = nullptr;
    CasSplitNumDen(b, &num, &den);
    b = CasDiv(CasEvalAndExpand(num), CasEvalAndExpand(den));
  }
  b = CasPartialFractions(b, x);
  if (CasContainsOp(b, kOpDecimal)) b = CasEval(b);
  ExprNode* p = nullptr;
  ExprNode* rest = CasSplitPolynomialTerms(b, x, &p);
  ExprNode* result = CasIntegratePolyOverSqrt(p, C(q), x, n, radical);
  if (!result) result = CasMakeZero();
  const bool sum = rest->op == kOpSum;
  const int terms = sum ? rest->argc : 1;
  for (int i = 0; i < terms; ++i) {
    ExprNode* t = sum ? CasPopFirstArg(rest) : rest;
    if (CasIsZero(t)) {
      CasFreeTree(t);
      continue;
    }
    ExprNode* left = nullptr;
    result = Plus(result, CasIntegrateRationalOverSqrt(t, x, C(q), n, &left));
    *radical = Plus(*radical, left);
  }
  if (sum) {
    CasFreeTree(rest);
    if (!Empty(*radical)) *radical = CasCombineNode(*radical);
  }
  return result;
}

ExprNode* CasIntegrateRadicals(ExprNode* integrand, const ExprNode* x, ExprNode** plain, ExprNode** radical) {
  *radical = CasMakeZero();
  *plain = nullptr;
  if (!integrand || CasIsZero(integrand)) {
    *plain = integrand ? integrand : CasMakeZero();
    return CasMakeZero();
  }
  if (CasCountNodes(integrand) > kRadicalNodeLimit) {
    *plain = integrand;
    return CasMakeZero();
  }
  ExprNode* original = C(integrand);
  ExprNode* l = nullptr;
  ExprNode* s = nullptr;
  ExprNode* result = RadicalsByRules(integrand, x, &l, &s, 0);
  if (Empty(l) && Empty(s)) {
    CasFreeTree(original);
    CasFreeTree(l);
    CasFreeTree(s);
    *plain = CasMakeZero();
    return result;
  }
  // The older term rules answer the whole integrand: take theirs.
  ExprNode* rest = nullptr;
  ExprNode* older = EachTerm(original, x, OlderTermRule, &rest);
  if (Empty(rest)) {
    CasFreeTree(rest);
    CasFreeTree(result);
    CasFreeTree(l);
    CasFreeTree(s);
    *plain = CasMakeZero();
    return older;
  }
  if (CasIsZero(result)) {
    // Nothing answered here: the leftover stays as the terms came.
    CasFreeTree(result);
    CasFreeTree(l);
    CasFreeTree(s);
    *plain = rest;
    return older;
  }
  CasFreeTree(rest);
  CasFreeTree(older);
  // Otherwise they try what the family left, term by term.
  result = Plus(result, EachTerm(Plus(l, s), x, OlderTermRule, plain));
  if (!*plain) *plain = CasMakeZero();
  return result;
}
