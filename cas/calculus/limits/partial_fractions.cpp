// Partial fractions. Every step keeps the identity num/den = (sum so far) +
// (what is left) exactly; the denominators handed on are factors of the
// given one (or powers of them) times constants.
#include "cas/calculus/limits/partial_fractions.h"

#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/factor_integration.h"
#include "cas/algebra/poly_gcd.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/wrap.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

namespace {

// The absolute value (op 16).
constexpr int kOpAbsValue = 16;

bool IsError(const ExprNode* t) { return t && t->op == kOpError; }

bool IsZero(const ExprNode* t) { return t && CasIsZero(t); }

bool IsOne(const ExprNode* t) { return t && t->op == kOpInteger && CasIsOne(t); }

bool IsLeaf(const ExprNode* t) { return t->op <= kOpString || CasIsNumber(t); }

ExprNode* Dispatch(ExprNode* e, const ExprNode* v) {
  switch (e->op) {
    case kOpSum:
      return CasPartialFractionsSum(e, v);
    case kOpProduct:
      return CasPartialFractionsProduct(e, v);
    case kOpPower:
      return CasPartialFractionsPower(e, v);
    default:
      return e;
  }
}

// The denominator of a term split into a number and the rest: *number gets
// the number (1 when there is none), the rest is returned (consumed).
ExprNode* SplitNumericFactor(ExprNode* den, ExprNode** number) {
  *number = CasIntegerFromByte(1);
  if (den->op != kOpProduct) return den;
  ExprNode* rest = CasNewNode(kOpProduct, 0);
  while (den->argc > 0) {
    ExprNode* f = CasPopFirstArg(den);
    if (CasIsNumber(f))
      *number = CasEval(CasMul(*number, f));
    else
      CasAppendArg(rest, f);
  }
  CasFreeTree(den);
  return CasFinishProduct(rest);
}

// Terms of the decomposition over one denominator joined into one fraction:
// a repeated factor gives its lower powers again when the coprime parts are
// split apart (sum consumed).
ExprNode* JoinEqualDenominators(ExprNode* sum, const ExprNode* v) {
  if (sum->op != kOpSum) return sum;
  struct Group {
    ExprNode* den;    // the denominator without its number
    ExprNode* num;    // Σ numerator/number
    ExprNode* first;  // the only term, while there is one
  };
  std::vector<Group> groups;
  ExprNode* out = CasNewNode(kOpSum, 0);
  bool joined = false;
  while (sum->argc > 0) {
    ExprNode* term = CasPopFirstArg(sum);
    ExprNode* num = nullptr;
    ExprNode* den = nullptr;
    CasSplitFraction(CasCopyTree(term), &num, &den);
    if (IsError(num) || IsError(den) || !CasContainsInTerms(v, den)) {
      CasFreeTree(num);
      CasFreeTree(den);
      CasAppendArg(out, term);
      continue;
    }
    ExprNode* number = nullptr;
    den = SplitNumericFactor(den, &number);
    num = CasDiv(num, number);
    size_t k = 0;
    while (k < groups.size() && !CasTreesEqual(groups[k].den, den)) ++k;
    if (k < groups.size()) {
      groups[k].num = CasAdd(groups[k].num, num);
      CasFreeTree(groups[k].first);
      groups[k].first = nullptr;
      CasFreeTree(den);
      CasFreeTree(term);
      joined = true;
    } else {
      groups.push_back({den, num, term});
    }
  }
  CasFreeTree(sum);
  for (Group& g : groups) {
    if (g.first) {
      CasAppendArg(out, g.first);
      CasFreeTree(g.num);
      CasFreeTree(g.den);
      continue;
    }
    // Σ numerator/number over its own integer denominator q: p/(q·den).
    ExprNode* p = nullptr;
    ExprNode* q = nullptr;
    CasCombineSplit(CasEvalAndExpand(g.num), &p, &q);
    CasAppendArg(out, CasEval(CasDiv(p, CasMul(q, g.den))));
  }
  out = CasFinishSum(out);
  return joined ? CasEval(out) : out;
}

ExprNode* CoreWithFactors(ExprNode* num, ExprNode* den, const ExprNode* v, ExprNode* known);

// v + c with c an integer (v borrowed).
bool IsMonicLinear(const ExprNode* t, const ExprNode* v) {
  if (CasTreesEqual(t, v)) return true;
  if (t->op != kOpSum || t->argc != 2) return false;
  const ExprNode* a = CasFirst(t);
  const ExprNode* b = CasGetArg(t, 1);
  return (a->op == kOpInteger && CasTreesEqual(b, v)) || (b->op == kOpInteger && CasTreesEqual(a, v));
}

// A product of positive integer powers of distinct v + c, c an integer (an evaluated
// product holds each base once): factoring its expansion gives it back as it is.
bool MonicLinearProduct(const ExprNode* den, const ExprNode* v) {
  auto factor = [v](const ExprNode* f) {
    if (f->op == kOpPower && f->argc == 2) {
      const ExprNode* n = CasGetArg(f, 1);
      return n->op == kOpInteger && CasNumberSign(n) > 0 && IsMonicLinear(CasFirst(f), v);
    }
    return IsMonicLinear(f, v);
  };
  if (den->op != kOpProduct) return factor(den);
  for (int i = 0; i < den->argc; ++i)
    if (!factor(CasGetArg(den, i))) return false;
  return den->argc > 0;
}

// A product or a power over its common denominator (consumed). A denominator given as a
// product of linear factors is not factored again from its expansion (nine tenths of the
// time of expand(1/((x - 1)^2·(x + 1)), x)).
ExprNode* OverCommonDenominator(ExprNode* e, const ExprNode* v) {
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  CasCombineSplit(e, &num, &den);
  if (IsZero(den) || IsOne(den) || IsError(num)) {
    CasFreeTree(den);
    return num;
  }
  ExprNode* known = MonicLinearProduct(den, v) ? CasCopyTree(den) : nullptr;
  return JoinEqualDenominators(CoreWithFactors(num, CasEvalAndExpand(den), v, known), v);
}

// q = num div den in v with the scale folded in: *num becomes the remainder
// and *den the denominator it stands over (den·scale); the quotient is
// returned (over the scale).
ExprNode* DivideOnce(ExprNode** num, ExprNode** den, const ExprNode* v) {
  ExprNode* divisor = CasCopyTree(*den);
  ExprNode* remainder = nullptr;
  ExprNode* scale = nullptr;
  ExprNode* q = CasPseudoDivideExpr(*num, divisor, v, &remainder, &scale);
  *num = remainder;
  if (!IsOne(scale)) {
    q = CasEval(CasDiv(q, CasCopyTree(scale)));
    *den = CasEval(CasMul(*den, scale));
  } else {
    CasFreeTree(scale);
  }
  return q;
}

// Prepends t to the sum node (t consumed).
void Prepend(ExprNode* sum, ExprNode* t) { CasPrependArg(sum, t); }

ExprNode* Times(ExprNode* a, ExprNode* b) { return CasEval(CasMul(a, b)); }

bool IsIntegerPower(const ExprNode* t) {
  return t->op == kOpPower && t->argc == 2 && CasGetArg(t, 1)->op == kOpInteger;
}

}  // namespace

bool CasHasVariableFactor(const ExprNode* v, const ExprNode* t) { return CasContainsInTerms(v, t); }

ExprNode* CasDecrementExponent(ExprNode* power) {
  if (!IsIntegerPower(power)) return power;
  ExprNode* base = nullptr;
  ExprNode* n = nullptr;
  CasSplitBinary(power, &base, &n);
  return CasEval(CasPow(base, CasEval(CasSub(n, CasIntegerFromByte(1)))));
}

ExprNode* CasSplitFactorByVariable(ExprNode* factor, ExprNode** constant, const ExprNode* v) {
  ExprNode* product = CasNewNode(kOpProduct, 0);
  if (CasHasVariableFactor(v, factor))
    CasAppendArg(product, factor);
  else
    *constant = Times(*constant, factor);
  return product;
}

ExprNode* CasSplitFactorsByVariable(ExprNode* factored, ExprNode** constant, const ExprNode* v) {
  if (factored->op != kOpProduct) {
    ExprNode* product = CasNewNode(kOpProduct, 0);
    CasAppendArg(product, factored);
    return product;
  }
  if (factored->argc == 1) return factored;
  ExprNode* product = CasNewNode(kOpProduct, 0);
  while (factored->argc > 0) {
    ExprNode* f = CasPopFirstArg(factored);
    const bool compound = f->op == kOpSum || f->op == kOpProduct || f->op == kOpPower;
    if (compound && CasHasVariableFactor(v, f))
      CasMergeTerm(product, f);
    else
      *constant = Times(*constant, f);
  }
  CasFreeTree(factored);
  if (CasContainsTree(v, *constant)) {
    // A bare variable among the factors went into the constant: it is a factor too.
    CasAppendArg(product, *constant);
    *constant = CasIntegerFromByte(1);
  }
  return product;
}

ExprNode* CasPartialFractionsPolyPart(ExprNode* sum, ExprNode* num, ExprNode* den, const ExprNode* v) {
  ExprNode* q = DivideOnce(&num, &den, v);
  if (!IsZero(q))
    Prepend(sum, q);
  else
    CasFreeTree(q);
  if (IsZero(num)) {
    CasFreeTree(num);
    if (IsError(den)) {
      CasFreeTree(sum);
      return den;
    }
    CasFreeTree(den);
    return sum;
  }
  // A remainder with rational coefficients stands as p/q with an integer q
  // beside the denominator.
  ExprNode* top = nullptr;
  ExprNode* bottom = nullptr;
  CasCombineSplit(num, &top, &bottom);
  CasCancelGcdInPlace(&top, &den);
  Prepend(sum, CasEval(CasDiv(top, CasMul(bottom, den))));
  return sum;
}

ExprNode* CasPartialFractionsCore(ExprNode* num, ExprNode* den, const ExprNode* v) {
  return CoreWithFactors(num, den, v, nullptr);
}

namespace {

// CasPartialFractionsCore with known (consumed, may be null): den's factoring as
// CasFactorForIntegration would give it, used while den is as it was given.
ExprNode* CoreWithFactors(ExprNode* num, ExprNode* den, const ExprNode* v, ExprNode* known) {
  CasDepthGuard guard;
  const ExprNode* given = den;
  ExprNode* q = DivideOnce(&num, &den, v);
  if (den != given) {
    CasFreeTree(known);
    known = nullptr;
  }
  ExprNode* r = num;
  if (IsZero(r) || IsError(q)) {
    CasFreeTree(r);
    CasFreeTree(den);
    CasFreeTree(known);
    return q;
  }
  ExprNode* sum = CasNewNode(kOpSum, 0);
  CasAppendArg(sum, q);
  ExprNode* saved = CasCopyTree(den);
  ExprNode* k = nullptr;
  ExprNode* p = nullptr;
  for (;;) {
    ExprNode* factored = nullptr;
    if (known || MonicLinearProduct(den, v)) {
      // As the factoring would: the word asking for factors through roots holds for one.
      if (!known) known = CasCopyTree(den);
      factored = known;
      known = nullptr;
      CasFreeTree(den);
      CasSetRootFactorMode(0);
    } else {
      CasSwitchScope<CasGetFactorMode, CasSetFactorMode> plain(0);
      factored = CasFactorForIntegration(den, v);
    }
    den = nullptr;
    CasFreeTree(k);
    k = CasIntegerFromByte(1);
    p = CasSplitFactorsByVariable(factored, &k, v);
    if (!IsOne(k) && CasIsNumber(k)) {
      // The constant goes into the numerator as rational coefficients: kept
      // in the denominators it would multiply up level by level. The saved
      // denominator loses it too, so that a second factoring finds it no more.
      if (saved) saved = CasEval(CasDiv(saved, CasCopyTree(k)));
      r = CasEvalAndExpand(CasDiv(r, k));
      k = CasIntegerFromByte(1);
    }
    if (p->argc <= 1) break;
    ExprNode* a = CasPopFirstArg(p);  // A, a power a^n or a itself
    const bool power = IsIntegerPower(a);
    ExprNode* base = CasCopyTree(power ? CasFirst(a) : a);
    ExprNode* b = CasEval(CasFinishProduct(CasCopyTree(p)));
    ExprNode* u = nullptr;
    ExprNode* vv = nullptr;
    ExprNode* w = nullptr;
    ExprNode* g = CasExtendedGcdExpr(CasCopyTree(base), CasEvalAndExpand(CasCopyTree(b)), v, &u, &vv, &w);
    if (!IsError(g) && !IsZero(g) && !CasContainsTree(v, g)) {
      // u·a + v·B = w·g with g a non-zero constant: R/(A·B) = (v·R/(w·g))/A + (u·R/(w·g))/(B·a^(n−1)).
      CasFreeTree(p);
      CasFreeTree(saved);
      // A constant the factoring kept out of the numerator (a symbolic one)
      // divides both halves, or it would be lost from the sum.
      ExprNode* scale = Times(Times(w, g), k);
      k = nullptr;
      ExprNode* first = CasPartialFractionsCore(
          CasEvalAndExpand(CasDiv(CasMul(vv, CasCopyTree(r)), CasCopyTree(scale))), CasCopyTree(a), v);
      ExprNode* rest = b;
      if (power) rest = Times(rest, CasDecrementExponent(CasCopyTree(a)));
      CasFreeTree(a);
      CasFreeTree(base);
      ExprNode* second = CasPartialFractionsCore(CasEvalAndExpand(CasDiv(CasMul(u, r), scale)), rest, v);
      CasAppendArg(sum, first);
      CasAppendArg(sum, second);
      return CasEval(CasFinishSum(sum));
    }
    CasFreeTree(g);
    CasFreeTree(u);
    CasFreeTree(vv);
    CasFreeTree(w);
    CasFreeTree(base);
    CasFreeTree(b);
    if (!saved) {
      CasPrependArg(p, a);
      break;
    }
    // Once more from the saved denominator: the first factoring may have
    // split through roots, the second does not.
    CasFreeTree(a);
    CasFreeTree(p);
    p = nullptr;
    den = saved;
    saved = nullptr;
  }
  CasFreeTree(saved);
  // p': the one factor, or the product of those that would not split.
  ExprNode* only = p->argc == 1 ? CasTakeFirstArg(p) : CasEval(CasFinishProduct(p));
  if (IsIntegerPower(only) && !CasContainsOp(r, kOpAbsValue) && !CasContainsOp(r, kOpError)) {
    ExprNode* b = nullptr;
    ExprNode* n = nullptr;
    CasSplitBinary(only, &b, &n);
    // Repeated factors peeled off: R/(k·b^n) = rem/(k·b^n) + quotient/(k·b^(n−1)).
    while (!(n->op == kOpInteger && CasIsOne(n)) && CasNumberSign(n) > 0 &&
           CasDegreeIn(b, v) <= CasDegreeIn(r, v)) {
      ExprNode* bCopy = CasCopyTree(b);
      ExprNode* rem = nullptr;
      ExprNode* scale = nullptr;
      ExprNode* quotient = CasPseudoDivideExpr(r, bCopy, v, &rem, &scale);
      if (!IsOne(scale))
        k = Times(k, scale);
      else
        CasFreeTree(scale);
      ExprNode* fullPower = CasEval(CasPow(CasCopyTree(b), CasCopyTree(n)));
      sum = CasPartialFractionsPolyPart(sum, rem, Times(CasCopyTree(k), fullPower), v);
      r = quotient;
      n = CasEval(CasSub(n, CasIntegerFromByte(1)));
      if (IsError(sum)) break;
    }
    only = CasEval(CasPow(b, n));
  }
  if (IsError(sum)) {
    CasFreeTree(r);
    CasFreeTree(k);
    CasFreeTree(only);
    return sum;
  }
  sum = CasPartialFractionsPolyPart(sum, r, Times(k, only), v);
  if (IsError(sum)) return sum;
  return CasEval(CasFinishSum(sum));
}

}  // namespace

ExprNode* CasPartialFractionsExpanded(ExprNode* num, ExprNode* den, const ExprNode* v) {
  return CasPartialFractionsCore(num, CasEvalAndExpand(den), v);
}

ExprNode* CasPartialFractionsSum(ExprNode* sum, const ExprNode* v) {
  CasDepthGuard guard;
  ExprNode* out = CasNewNode(kOpSum, 0);
  while (sum->argc > 0) {
    ExprNode* term = CasPopFirstArg(sum);
    if (!IsLeaf(term) && CasContainsInTerms(v, term)) term = Dispatch(term, v);
    CasAppendArg(out, term);
  }
  CasFreeTree(sum);
  return CasFinishSum(out);
}

ExprNode* CasPartialFractionsProduct(ExprNode* e, const ExprNode* v) { return OverCommonDenominator(e, v); }

ExprNode* CasPartialFractionsPower(ExprNode* e, const ExprNode* v) { return OverCommonDenominator(e, v); }

ExprNode* CasPartialFractions(ExprNode* e, const ExprNode* v) {
  if (!e || IsLeaf(e) || !CasContainsInTerms(v, e) || CasContainsOp(e, kOpAbsValue)) return e;
  return CasStripAndReeval(Dispatch(CasWrapNumbers(e), v));
}
