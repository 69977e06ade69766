// The display order of terms: the term comparison, the degree comparison and
// the bounded sort of factor lists that it rests on.
#include <cmath>
#include <vector>

#include "cas/algebra/numeric_compare.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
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
#include "numtext/decimal_round.h"

namespace {

// Counts the positions visited plus the exchanges made. The term comparison need not be
// transitive, and on a cycle (A before B, B before C, C before A) the exchange sort would swap
// forever; at the limit it stops with the list as it stands.
constexpr int kSortStepLimit = 20000;

bool IsNumber(const ExprNode* n) {
  const int k = CasNumberKind(n);
  return k != 0 && k != kOpError;
}
bool IsRealNumber(const ExprNode* n) {
  const int k = CasNumberKind(n);
  return k == kOpInteger || k == kOpDecimal || k == kOpFraction;
}
bool HoldsName(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpName; });
}
bool HoldsComplex(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpComplex || n->op == kOpImaginary; });
}
bool HoldsCall(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpCall; });
}
// Looks at the first factor alone: 2*x has a coefficient, while x*2 and a product of one factor do
// not.
bool HasCoefficient(const ExprNode* n) { return n->op == kOpProduct && n->argc >= 2 && IsNumber(CasFirst(n)); }

std::vector<const ExprNode*> Args(const ExprNode* n, int from) {
  std::vector<const ExprNode*> out;
  for (int i = from; i < n->argc; ++i) out.push_back(CasGetArg(n, i));
  return out;
}

// The exponent is a real number that is negative or strictly between 0 and 1.
bool SmallOrNegativeExponent(const ExprNode* e) {
  // Exponents -2 and 1/2 qualify; 0, 1 and 3 do not.
  return IsRealNumber(e) && (CasNumberSign(e) < 0 || CasIsBetweenZeroAndOneNumber(e));
}

// The first unequal pair decides. If one sequence is a prefix of the other, the longer one is
// greater, the opposite of the length rule in CasCompareByDegree.
int CompareSequences(const std::vector<const ExprNode*>& a, const std::vector<const ExprNode*>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (const int r = CasCompareTermOrder(a[i], b[i])) return r;
  if (a.size() == b.size()) return 0;
  return a.size() > b.size() ? 1 : -1;
}

int Negated(int r, bool negate) { return negate ? -r : r; }

// The term of a sum after all its others in the display order; anything else stands for itself.
const ExprNode* GreatestTerm(const ExprNode* t) {
  if (t->op != kOpSum || t->argc == 0) return t;
  const ExprNode* greatest = CasFirst(t);
  for (int i = 1; i < t->argc; ++i)
    if (CasCompareTermOrder(CasGetArg(t, i), greatest) == 1) greatest = CasGetArg(t, i);
  return greatest;
}

// The sign of a - b approximated when that is a decimal, else 0 (also when
// the approximation fails; a break still ends the calculation).
int ApproximatedDifferenceSign(const ExprNode* a, const ExprNode* b) {
  // Evaluation works on copies, so the caller's trees stay as they are. Failures are caught here
  // because a comparison can go on without this sign.
  ExprNode* difference = nullptr;
  const int code = CasGuarded(
      [&] { difference = CasApprox(CasEval(CasMakeBinary(kOpSubtract, CasCopyTree(a), CasCopyTree(b)))); });
  if (code == kCasBreak || code == kCasStop) CasThrow(code);
  if (code != 0) return 0;
  const int sign = difference && difference->op == kOpDecimal ? CasNumberSign(difference) : 0;
  CasFreeTree(difference);
  return sign;
}

// Mode 3 with a sum on either side: the greatest terms stand for the sums; on
// their tie a name is placed by the sign of the approximated difference.
int CompareBySumsGreatestTerms(const ExprNode* a, const ExprNode* b) {
  // The caller guarantees that one side is a sum, so past the next test exactly one side is a
  // name. That name is placed only when it is the larger: x against x-1 ties on x, and a
  // difference of 1 gives 1. Every other outcome is 0 and leaves the choice to the later rules.
  if (const int r = CasCompareTermOrder(GreatestTerm(a), GreatestTerm(b))) return r;
  if (a->op != kOpName && b->op != kOpName) return 0;
  const int sign = ApproximatedDifferenceSign(a, b);
  if (a->op == kOpName && sign > 0) return 1;
  if (b->op == kOpName && sign < 0) return -1;
  return 0;
}

// A small integer leaf's value as ValueOf computes it from its decimal digits (the digits
// first aligned to fifteen, then scaled by the same power of ten), without the decimal
// routines: exponents are nearly always such integers. False for any other leaf.
bool SmallIntegerValue(const ExprNode* n, double* value) {
  if (!n || n->op != kOpInteger) return false;
  const BigInt* big = CasLeafBigInt(n);
  if (!big || BigIntIsSpecial(big) || big->length > 3) return false;
  const int32_t v = BigIntToInt(big);
  // Widened to 64 bits before the negation, since the lowest 32-bit value has no positive
  // counterpart in 32 bits.
  const uint64_t magnitude = static_cast<uint64_t>(v < 0 ? -static_cast<int64_t>(v) : v);
  if (magnitude == 0) {
    *value = 0;
    return true;
  }
  int places = 0;  // decimal digits of the magnitude
  for (uint64_t m = magnitude; m; m /= 10) ++places;
  uint64_t aligned = magnitude;
  for (int i = places; i < 15; ++i) aligned *= 10;
  // 12 has 2 places, is aligned to 120000000000000 and multiplied by 10^-13. Following ValueOf's
  // steps gives the same rounding, so equal degrees from the two routes still pass an == test.
  // Fifteen digits fit a double's integer range exactly.
  const double scaled = static_cast<double>(aligned) * std::pow(10.0, places - 1 - 14);
  *value = v < 0 ? -scaled : scaled;
  return true;
}

// Numeric value of a real number leaf as a double (degrees only need an order).
double ValueOf(const ExprNode* n) {
  // NAN stands for a value that could not be obtained; the degree comparisons take it as
  // undecided.
  if (double small = 0; SmallIntegerValue(n, &small)) return small;
  int code = 0;
  const DecimalNumber d = CasNumberToDecimalValue(n, &code);
  if (code != 0) return NAN;
  DecimalDigits digits;
  if (BcdUnpackDigits(&d, &digits) != 0) return NAN;
  double v = 0;
  for (int i = 0; i < 15; ++i) v = v * 10 + digits.digits[i];
  // The loop gave the first digit the weight 10^14, so this factor brings it to 10^exponent.
  v *= std::pow(10.0, digits.exponent - 14);
  return digits.negative ? -v : v;
}

// A product's factors in the display order, by the bounded exchange sort of the term
// order with the sorting flag on; the factors themselves, not copies: the comparisons
// only read them.
std::vector<const ExprNode*> SortedFactors(const ExprNode* product) {
  std::vector<const ExprNode*> items;
  items.reserve(static_cast<size_t>(product->argc));
  CasForEachArg(product, [&](const ExprNode* f) { items.push_back(f); });
  // Sorts can nest, because a comparison may reach CasCompareByDegree and sort again. Putting back
  // the saved value, not false, keeps the flag on for the outer sort.
  const bool saved = g_cas.sortingFlag;
  g_cas.sortingFlag = true;
  int steps = 0;
  // The greatest remaining factor moves to position i, so the list runs from greatest to least.
  // With 1 < 2 < 3, the items 1,2,3 become 2,1,3, then 3,1,2, then 3,2,1: three exchanges and
  // three positions, six steps.
  for (size_t i = 0; i < items.size() && steps < kSortStepLimit; ++i, ++steps) {
    for (size_t j = i + 1; j < items.size() && steps < kSortStepLimit;) {
      if (CasCompareTermOrder(items[i], items[j]) == -1) {
        std::swap(items[i], items[j]);
        ++steps;
        j = i + 1;  // the scan of this position starts again
      } else {
        ++j;
      }
    }
  }
  g_cas.sortingFlag = saved;
  return items;
}

// The factors of a term for the degree comparison: a product's factors sorted, else the term alone.
std::vector<const ExprNode*> FactorList(const ExprNode* t) {
  if (t->op == kOpProduct) return SortedFactors(t);
  return {t};
}

// A single NAN degree makes the whole sum NAN, which callers must test for before comparing.
double DegreeSum(const std::vector<const ExprNode*>& factors) {
  double sum = 0;
  for (const ExprNode* f : factors) sum += CasTermDegree(f);
  return sum;
}

}  // namespace

// Adds degrees over a product, takes the largest over a sum and multiplies by the exponent in a
// power: 3*x^2*y gives 0+2+1 = 3. NAN means that no degree can be given, as for 2^x, and it
// spreads to the enclosing sum or product.
double CasTermDegree(const ExprNode* t) {
  if (!t) return 0;
  CasDepthGuard guard;
  switch (t->op) {
    case kOpSum: {
      double best = 0;
      for (int i = 0; i < t->argc; ++i) {
        const double d = CasTermDegree(CasGetArg(t, i));
        // Tested explicitly because d > best is false for NAN, so one after the first term would
        // otherwise be lost.
        if (std::isnan(d)) return NAN;
        // The first term replaces the initial 0, so x^-1 + x^-2 has degree -1 and not 0.
        if (i == 0 || d > best) best = d;
      }
      return best;
    }
    case kOpProduct: {
      double total = 0;
      for (int i = 0; i < t->argc; ++i) total += CasTermDegree(CasGetArg(t, i));
      return total;
    }
    case kOpPower: {
      if (t->argc != 2) return NAN;
      const ExprNode* base = CasGetArg(t, 0);
      const ExprNode* e = CasGetArg(t, 1);
      if (HoldsName(e)) return NAN;
      if (IsRealNumber(e) && HoldsName(base)) return CasTermDegree(base) * ValueOf(e);
      // The exponent holds no name here, so this asks about the base: a named base under an
      // exponent that is not a real number counts as 1.
      return HoldsName(t) ? 1 : 0;
    }
    case kOpNegate:
      return t->argc > 0 ? CasTermDegree(CasFirst(t)) : 0;
    default:
      // Other operators hide the powers inside them: one applied to x^2 has degree 1, not 2.
      return HoldsName(t) ? 1 : 0;
  }
}

// Compares the totals alone, without the factor-by-factor tie-break of CasCompareByDegree; 0 also
// covers an unknown degree. Both lists must be non-null.
int CasCompareDegreeSums(const ExprNode* list1, const ExprNode* list2) {
  double a = 0, b = 0;
  for (int i = 0; i < list1->argc; ++i) a += CasTermDegree(CasGetArg(list1, i));
  for (int i = 0; i < list2->argc; ++i) b += CasTermDegree(CasGetArg(list2, i));
  if (std::isnan(a) || std::isnan(b) || a == b) return 0;
  return a > b ? 1 : -1;
}

int CasCompareByDegree(const ExprNode* a, const ExprNode* b) {
  // Switched off until return, so the sorts and factor comparisons below follow the plain rules
  // whatever the caller's setting.
  CasSwitchScope<CasGetTermOrder, CasSetTermOrder> plain(0);
  // Called for every pair of terms the display sort compares: the factor lists hold the
  // factors themselves, not copies.
  const std::vector<const ExprNode*> la = FactorList(a);
  const std::vector<const ExprNode*> lb = FactorList(b);
  const double da = DegreeSum(la), db = DegreeSum(lb);
  int r = std::isnan(da) || std::isnan(db) || da == db ? 0 : da > db ? 1 : -1;
  if (r == 0) {
    for (size_t i = 0; i < la.size() && i < lb.size() && r == 0; ++i) r = CasCompareTermOrder(la[i], lb[i]);
    // With all shared factors tied, the longer list is the lesser. For 2*x against x the degrees
    // are both 1, the sorted lists are x,2 and x, and the result is -1.
    if (r == 0 && la.size() != lb.size()) r = la.size() > lb.size() ? -1 : 1;
  }
  return r;
}

// The list receives copies, so the product keeps its factors and their order.
ExprNode* CasSortFactorList(const ExprNode* product) {
  ExprNode* list = CasNewNode(kOpList, 0);
  for (const ExprNode* t : SortedFactors(product)) CasAppendArg(list, CasCopyTree(t));
  return list;
}

// A null list counts as empty. The first unequal pair decides, then the longer list is greater;
// term selects which comparison is used for the pairs.
int CasCompareListsForSort(const ExprNode* list1, const ExprNode* list2, bool term) {
  const int n1 = list1 ? list1->argc : 0, n2 = list2 ? list2->argc : 0;
  for (int i = 0; i < n1 && i < n2; ++i) {
    const ExprNode* a = CasGetArg(list1, i);
    const ExprNode* b = CasGetArg(list2, i);
    if (const int r = term ? CasCompareTermOrder(a, b) : CasCompareForSort(a, b)) return r;
  }
  if (n1 == n2) return 0;
  return n1 > n2 ? 1 : -1;
}

// Returns 1 when a is the greater, -1 when it is the lesser and 0 on a tie; null is least. The
// rules run from broad classes (numbers, names, calls) to coefficients and then shape, and the
// first that decides wins, so their order is part of the result. Compare mode 0 ignores number
// values, and mode 3 reverses their order.
int CasCompareTermOrder(const ExprNode* a, const ExprNode* b) {
  if (a == b) return 0;
  if (!a) return -1;
  if (!b) return 1;
  if (CasTreesEqual(a, b)) return 0;
  CasDepthGuard guard;
  const int mode = CasGetCompareMode();
  const bool na = IsNumber(a), nb = IsNumber(b);
  if (na && nb) {
    if (mode == 0) return 0;
    return mode == 3 ? CasCompareNumericValues(b, a) : CasCompareNumericValues(a, b);
  }
  if (CasGetTermOrder()) {
    if (na && HoldsComplex(b)) return 1;
    if (nb && HoldsComplex(a)) return -1;
  } else {
    const bool ha = HoldsName(a), hb = HoldsName(b);
    // A term with a name is greater than one without. Past this test both sides hold a name or
    // neither does.
    if (ha != hb) return ha ? 1 : -1;
    if (a->op == kOpComplex && !nb) return -1;
    if (b->op == kOpComplex && !na) return 1;
    if (mode == 3 && (na || nb)) {
      const ExprNode* number = na ? a : b;
      const ExprNode* other = na ? b : a;
      const bool after = (HoldsComplex(other) && !HoldsComplex(number)) ||
                         (CasSignOf(number) != 2 && CasSignOf(other) == 2);
      // The flag after describes the number, wherever it stands. If the number is b, the result is
      // turned round to speak of a.
      return Negated(after ? 1 : -1, !na);
    }
    const bool ca = HoldsComplex(a), cb = HoldsComplex(b);
    if (ca != cb) return ca ? -1 : 1;
    if (a->op == kOpPi && b->op == kOpConstN) return -1;
    if (b->op == kOpPi && a->op == kOpConstN) return 1;
  }
  const bool calla = HoldsCall(a), callb = HoldsCall(b);
  if (calla != callb) return calla ? 1 : -1;
  auto early = [](const ExprNode* n) { return n->op == kOpInfinity || n->op == kOpError; };
  if (a->op == kOpInfinity && b->op == kOpInfinity) return 0;
  // Infinities and errors come before other terms. An infinity against an error passes on to the
  // later rules.
  if (early(a) != early(b)) return early(a) ? -1 : 1;
  // The sign is looked through, so -x and x tie.
  if (a->op == kOpNegate && a->argc > 0) return CasCompareTermOrder(CasFirst(a), b);
  if (b->op == kOpNegate && b->argc > 0) return CasCompareTermOrder(a, CasFirst(b));
  if (mode == 3 && (a->op == kOpSum || b->op == kOpSum)) {
    if (const int r = CompareBySumsGreatestTerms(a, b)) return r;
  }

  const bool coefA = HasCoefficient(a), coefB = HasCoefficient(b);
  if (coefA || coefB) {
    // Exchanging the sides and negating the result leaves a single case below, where a has the
    // coefficient. The exchanged call cannot come back here, as its first argument has one.
    if (!coefA) return -CasCompareTermOrder(b, a);
    const bool names = HoldsName(a) && HoldsName(b);
    if (coefB) {
      if (names) return CasCompareByDegree(a, b);
      // Without names the coefficient matters last: 2*pi and 3*pi tie on pi, and then 2 is
      // compared with 3.
      if (const int r = CompareSequences(Args(a, 1), Args(b, 1))) return r;
      if (mode == 0) return 0;
      return Negated(CasCompareNumericValues(CasFirst(a), CasFirst(b)), mode == 3);
    }
    if (names) {
      const int r = CasCompareByDegree(a, b);
      if (r != 0 || mode == 0) return r;
    }
    // A term without a coefficient is treated as having 1: for 3*pi against pi the rest ties, and
    // 3 is then compared with 1.
    const std::vector<const ExprNode*> other = b->op == kOpProduct ? Args(b, 0) : std::vector<const ExprNode*>{b};
    if (const int r = CompareSequences(Args(a, 1), other)) return r;
    if (mode == 0 || b->op == kOpProduct) return 0;
    ExprNode* one = CasMakeOne();
    const int r = Negated(CasCompareNumericValues(CasFirst(a), one), mode == 3);
    CasFreeTree(one);
    return r;
  }
  // Exactly one side is a product, and neither has a coefficient: x*y against x^3 gives -1 from
  // degrees 2 and 3. A tie goes on to the shape rules.
  if ((a->op == kOpProduct) != (b->op == kOpProduct)) {
    if (const int r = CasCompareByDegree(a, b)) return r;
  }
  // A power without exactly two arguments is handled as an ordinary term, so the base and exponent
  // reads below stay within the arguments.
  const bool pa = a->op == kOpPower && a->argc == 2, pb = b->op == kOpPower && b->argc == 2;
  if (!pa && pb) {
    if (na) return -1;
    const ExprNode* e = CasGetArg(b, 1);
    // x is greater than x^-1 and x^(1/2) but less than x^2, unless the sorting flag is on and the
    // base itself contains a power.
    if (SmallOrNegativeExponent(e) || (!IsNumber(e) && CasSignOf(e) == 2)) return 1;
    if (g_cas.sortingFlag && CasFindNode(CasGetArg(b, 0), [](const ExprNode* n) { return n->op == kOpPower; }))
      return CasCompareTrees(a, b);
    return -1;
  }
  if (!pa && !pb) {
    if (a->op == kOpProduct && b->op == kOpProduct) {
      if (const int r = CasCompareByDegree(a, b)) return r;
      return CasCompareTrees(a, b);
    }
    if (a->op == kOpSum && b->op == kOpSum) {
      // The first terms stand for the sums, then the number of terms decides: x+1 against x+y+1
      // ties on x and gives -1.
      if (const int r = CasCompareTermOrder(CasFirst(a), CasFirst(b))) return r;
      if (a->argc != b->argc) return a->argc > b->argc ? 1 : -1;
      if (mode == 3)
        for (int i = 1; i < a->argc; ++i)
          if (const int r = CasCompareTermOrder(CasGetArg(a, i), CasGetArg(b, i))) return r;
      return 1;
    }
    if (a->op == kOpSum) {
      if (b->op == kOpParens) return -1;
      const int r = CasCompareTermOrder(CasFirst(a), b);
      // On a tie the sum is the greater, so x+1 comes after x; the branch for b mirrors this.
      return r == 0 ? 1 : r;
    }
    if (b->op == kOpSum) {
      if (a->op == kOpParens) return 1;
      const int r = CasCompareTermOrder(a, CasFirst(b));
      return r == 0 ? -1 : r;
    }
    return CasCompareTrees(a, b);
  }
  if (pa && !pb) {
    const ExprNode* e = CasGetArg(a, 1);
    bool after;
    if (IsRealNumber(e))
      after = nb || (CasNumberSign(e) >= 0 && (g_cas.sortingFlag || !CasIsBetweenZeroAndOneNumber(e)));
    else
      after = nb || g_cas.sortingFlag || CasSignOf(e) != 2;
    return after ? 1 : -1;
  }
  // Two powers.
  const ExprNode* ea = CasGetArg(a, 1);
  const ExprNode* eb = CasGetArg(b, 1);
  // Holds until return, so it also governs the recursive comparisons of exponents and bases: for
  // 2^x against 3^x the exponents tie and the bases compare in reversed number order.
  CasSwitchScope<CasGetCompareMode, CasSetCompareMode> reversed(3);
  if (IsRealNumber(ea) && IsRealNumber(eb)) {
    // Results 1 and 2 settle the order by exponent; anything else leaves it to the bases.
    const int r = CasCompareNumbers(ea, eb);
    if (r == 1) return 1;
    if (r == 2) return -1;
    return CasCompareTermOrder(CasGetArg(a, 0), CasGetArg(b, 0));
  }
  if (const int r = CasCompareTermOrder(ea, eb)) return r;
  return CasCompareTermOrder(CasGetArg(a, 0), CasGetArg(b, 0));
}

// The term order switch flips the finished result as well as selecting rules inside the
// comparison; a tie stays 0.
int CasCompareTermOrderReversible(const ExprNode* a, const ExprNode* b) {
  const int r = CasCompareTermOrder(a, b);
  return CasGetTermOrder() ? -r : r;
}
