// Linear factors with radicals, roots of unity and numeric roots.
#include "cas/algebra/linear_factors.h"

#include <climits>

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/complex_forms.h"
#include "cas/algebra/complex_numeric.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/factor.h"
#include "cas/algebra/kernels.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/numeric_roots.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/rfactor.h"
#include "cas/algebra/term_list.h"
#include "cas/core/bigint.h"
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

namespace {

// Node codes UnitRoot uses for the sine and cosine when it leaves the angle symbolic.
constexpr int kOpSine = 21;
constexpr int kOpCosine = 22;
// A numeric search that misses this many roots or more gives up.
constexpr int kMaxMissingRoots = 6;
// Degree limit in CasFactorByRoots, tested after the lowest power of x is divided out: 2.5·x^17 +
// x^3 counts as degree 14 and still passes.
constexpr int kMaxNumericDegree = 15;

bool IsError(const ExprNode* t) { return t && t->op == kOpError; }

ExprNode* ListOf(ExprNode* t) {
  ExprNode* list = CasNewNode(kOpList, 0);
  CasAppendArg(list, t);
  return list;
}

// Every member of the list `from` (consumed) appended to `to`.
void AppendAll(ExprNode* to, ExprNode* from) {
  while (from->argc > 0) CasAppendArg(to, CasPopFirstArg(from));
  CasFreeTree(from);
}

// The constant factor a as the term list {{0, a}}.
ExprNode* ConstantList(ExprNode* a) { return ListOf(CasMakeTermAt(0, a)); }

// r·x + s as a term list (r, s consumed; a zero s leaves r·x alone).
ExprNode* LinearList(ExprNode* r, ExprNode* s) {
  // The x term has to go in before the constant, because LowestExponent takes the exponent of the
  // last term it walks.
  ExprNode* list = ListOf(CasMakeTermAt(1, CasEval(r)));
  s = CasEval(s);
  if (CasIsZero(s)) CasFreeTree(s);
  else CasAppendArg(list, CasMakeTermAt(0, s));
  return list;
}

bool IsMinusOneLeaf(const ExprNode* t) {
  return t->op == kOpInteger && BigIntCompareInt(CasLeafBigInt(t), -1) == 0;
}

bool HoldsName(const ExprNode* t) { return CasContainsOp(t, kOpName); }

// A non-real constant: a complex number or i without any name.
bool IsComplexConstant(const ExprNode* t) {
  // A number beside a name, as in i·a, does not count, so callers ask for a rectangular form of
  // pure constants alone.
  return !HoldsName(t) && CasContainsOp2(t, kOpComplex, kOpImaginary);
}

ExprNode* Negated(ExprNode* t) { return CasEval(CasMul(CasMakeMinusOne(), t)); }

// t^(1/n), evaluated.
ExprNode* NthRoot(ExprNode* t, int n) {
  // Degree 1 does reach this point: x^3 + x^2 loses x^2 in CasSplitTermList and leaves x + 1,
  // whose root needs no power node.
  if (n == 1) return t;
  return CasEval(CasPow(t, CasDiv(CasMakeOne(), CasIntegerFromInt(n))));
}

// The square root a split needs: plain in mode 0, with square factors taken
// out otherwise; a root of a complex constant in rectangular form.
ExprNode* SplitRoot(ExprNode* u, int mode) {
  // Mode 1 and mode 2 share one call here; CasSqrtFactoredReal itself looks at the complex setting
  // to decide whether factors of unknown sign stay together.
  ExprNode* r = mode == 0 ? CasEval(CasPow(u, CasMakeHalf())) : CasSqrtFactoredReal(u);
  if (IsComplexConstant(r)) r = CasRectangularForm(r);
  return r;
}

// Whether the exponent leaf of a term is a small non-negative integer.
int TermExponent(const ExprNode* term) {
  const ExprNode* e = CasTermExponent(term);
  if (e->op != kOpInteger) return -1;
  // BigIntCompareInt answers 0 for equal, 1 for greater and 2 for less, so this refuses negative
  // exponents and those above kCasMaxPolyDegree before BigIntToInt narrows the value.
  if (BigIntCompareInt(CasLeafBigInt(e), 0) == 2 || BigIntCompareInt(CasLeafBigInt(e), kCasMaxPolyDegree) == 1)
    return -1;
  return BigIntToInt(CasLeafBigInt(e));
}

// Each step overwrites the result, so the last term walked decides. That is the lowest exponent as
// long as term lists run from high powers to low. An empty list gives 0, and an unusable last
// exponent gives -1; CasSplitOffPower treats both as nothing to split.
int LowestExponent(const ExprNode* list) {
  int lowest = INT_MAX;
  CasTermWalk walk;
  for (ExprNode* term = CasPolyExprFirstTerm(list, &walk); term; term = CasPolyExprNextTerm(&walk))
    lowest = TermExponent(term);
  return lowest == INT_MAX ? 0 : lowest;
}

// The factor list back as a product in x (list consumed).
ExprNode* ListToProduct(ExprNode* list, const ExprNode* x) {
  // An empty factor list reads as 0, not as the empty product 1. CasSplitFactorInVar therefore
  // catches the empty result of mode 2 before it gets here.
  if (list->argc == 0) {
    CasFreeTree(list);
    return CasIntegerFromByte(0);
  }
  ExprNode* product = CasIntegerFromByte(1);
  while (list->argc > 0) product = CasMul(product, CasTermListToSum(CasPopFirstArg(list), CasCopyTree(x)));
  CasFreeTree(list);
  return CasEval(product);
}

// Argument k taken out of the list (which keeps the others in order).
ExprNode* TakeArgAt(ExprNode* list, int k) {
  // The list is drained into rest and filled again, which keeps the order of the other members. An
  // index outside the list leaves it as it was and returns null.
  ExprNode* rest = CasNewNode(kOpList, 0);
  ExprNode* taken = nullptr;
  for (int i = 0; list->argc > 0; ++i) {
    ExprNode* a = CasPopFirstArg(list);
    if (i == k) taken = a;
    else CasAppendArg(rest, a);
  }
  while (rest->argc > 0) CasAppendArg(list, CasPopFirstArg(rest));
  CasFreeTree(rest);
  return taken;
}

// The factors of e (consumed): a product's arguments, else e alone.
ExprNode* FactorsOf(ExprNode* e) {
  // A product node is handed back itself and serves as the list: callers pop its arguments until
  // none is left and then free the empty node.
  if (e->op == kOpProduct) return e;
  return ListOf(e);
}

}  // namespace

// --- Splitting term lists ---

ExprNode* CasSplitOffPower(ExprNode** f) {
  // For 5·x^5 + 3·x^2 the lowest exponent is 2, so f becomes 5·x^3 + 3 and the returned list holds
  // x^2 as the single term {2, 1}.
  const int m = LowestExponent(*f);
  if (m <= 0) return nullptr;
  *f = CasPolyShiftExponents(*f, m);
  return ListOf(CasMakeTermAt(m, CasMakeOne()));
}

ExprNode* CasBinomialSquareFactors(ExprNode* a, ExprNode* c, int mode) {
  ExprNode* list = CasNewNode(kOpList, 0);
  // The minus sign of a moves into the second factor, which keeps both radicands free of it:
  // −4·x^2 + 9 gives r = 2 and s = 3, hence (2·x + 3)(−2·x + 3).
  if (CasReadsAsNegative(a)) {
    // a·x^2 + c = (r·x + s)(−r·x + s) with r = √(−a), s = √c.
    ExprNode* r = SplitRoot(Negated(a), mode);
    ExprNode* s = SplitRoot(c, mode);
    CasAppendArg(list, LinearList(CasCopyTree(r), CasCopyTree(s)));
    CasAppendArg(list, LinearList(Negated(r), s));
    return list;
  }
  // With names present and c known to be positive, the real mode works on x^2 + c/a, which has the
  // same roots, so that one radicand holds both coefficients.
  if (mode == 2 && (HoldsName(a) || HoldsName(c)) && CasIsKnownPositive(c)) {
    c = CasEval(CasDiv(c, a));
    a = CasMakeOne();
  }
  // Here the factors are (r·x + s)(r·x − s) with r = √a and s = √(−c): 4·x^2 − 9 gives (2·x +
  // 3)(2·x − 3). The first list gets copies because the second one consumes r and s.
  ExprNode* r = SplitRoot(a, mode);
  ExprNode* s = SplitRoot(Negated(c), mode);
  CasAppendArg(list, LinearList(CasCopyTree(r), CasCopyTree(s)));
  CasAppendArg(list, LinearList(r, Negated(s)));
  return list;
}

ExprNode* CasQuadraticFactors(ExprNode* f, int mode) {
  ExprNode* a = CasPolyExprCoeffAt(f, 2);
  ExprNode* b = CasPolyExprCoeffAt(f, 1);
  ExprNode* c = CasPolyExprCoeffAt(f, 0);
  CasFreeTree(f);
  // Without a middle term no discriminant is needed. A lone x^2 also comes this way: c is 0,
  // LinearList drops the zero constant, and the factor x appears twice.
  if (CasIsZero(b)) {
    CasFreeTree(b);
    if (mode == 2) {
      // Real mode: a root of c/a is taken whole when the signs of a and c
      // are only known together.
      const bool names = HoldsName(a) && HoldsName(c);
      const bool negA = HoldsName(a) && CasReadsAsNegative(a) && CasIsKnownNegative(c);
      const bool negC = HoldsName(c) && c->op == kOpProduct && c->argc > 0 &&
                        IsMinusOneLeaf(CasGetArg(c, 0)) && CasIsKnownNegative(a);
      if (names || negA || negC) {
        c = CasCombineTree(CasEval(CasDiv(c, a)));
        a = CasMakeOne();
      }
    }
    return CasBinomialSquareFactors(a, c, mode);
  }
  // This must be asked before the discriminant is built, because that expression consumes c.
  const bool allNames = HoldsName(a) && HoldsName(b) && HoldsName(c);
  ExprNode* d = CasEvalAndExpand(CasSub(CasPow(CasCopyTree(b), CasIntegerFromInt(2)),
                                        CasMul(CasIntegerFromInt(4), CasMul(CasCopyTree(a), c))));
  ExprNode* root = mode == 0 ? CasEval(CasPow(d, CasMakeHalf())) : CasSqrtFactored(d);
  ExprNode* twoA = CasEval(CasMul(CasIntegerFromInt(2), CasCopyTree(a)));
  // The stored constants are the negated roots, (b − √d)/(2a) and (b + √d)/(2a). For 2·x^2 − 3·x +
  // 1, d is 1 and they are −1 and −1/2, which gives 2·(x − 1)·(x − 1/2).
  ExprNode* first = CasDiv(CasSub(CasCopyTree(b), CasCopyTree(root)), CasCopyTree(twoA));
  ExprNode* second = CasDiv(CasAdd(b, root), twoA);
  if (allNames) {
    first = CasCombineTree(CasEval(first));
    second = CasCombineTree(CasEval(second));
  }
  ExprNode* list = CasNewNode(kOpList, 0);
  // The leading coefficient is left out only when it is the integer 1; a one held in another kind
  // of node stays as a constant factor.
  if (!CasIsOne(a) || a->op != kOpInteger) CasAppendArg(list, ConstantList(a));
  else CasFreeTree(a);
  CasAppendArg(list, LinearList(CasMakeOne(), first));
  CasAppendArg(list, LinearList(CasMakeOne(), second));
  return list;
}

namespace {

// cos(m·π/12) for m a multiple of 2 or 3 (the angles of the exact table).
ExprNode* CosTwelfths(int m) {
  // The angle is folded into the first quadrant. Adding 24 before the second remainder makes
  // negative m work, since % keeps the sign in C++. For m = 16 the folds give 8, then 4 with the
  // sign noted, so the result is −1/2.
  m = ((m % 24) + 24) % 24;
  if (m > 12) m = 24 - m;
  const bool negative = m > 6;
  if (negative) m = 12 - m;
  ExprNode* v = nullptr;
  switch (m) {
    case 0:
      v = CasMakeOne();
      break;
    case 2:
      v = CasDiv(CasPow(CasIntegerFromInt(3), CasMakeHalf()), CasIntegerFromInt(2));
      break;
    case 3:
      v = CasDiv(CasPow(CasIntegerFromInt(2), CasMakeHalf()), CasIntegerFromInt(2));
      break;
    case 4:
      v = CasMakeHalf();
      break;
    default:
      v = CasIntegerFromByte(0);
      break;
  }
  return CasEval(negative ? CasMul(CasMakeMinusOne(), v) : v);
}

int64_t Gcd(int64_t a, int64_t b) {
  while (b != 0) {
    const int64_t t = a % b;
    a = b;
    b = t;
  }
  return a < 0 ? -a : a;
}

// cos(p·π/q) + i·sin(p·π/q): exact for multiples of π/4 and π/6, else with
// the cosine and sine nodes.
ExprNode* UnitRoot(int64_t p, int64_t q) {
  // Reducing first lets equal angles take the same path. For p = 0 the gcd is q itself, so the
  // fraction becomes 0/1 and the first root of unity comes out as exactly 1.
  const int64_t g = Gcd(p, q);
  p /= g;
  q /= g;
  if (12 % q == 0) {
    const int m = static_cast<int>((p % (2 * q)) * (12 / q));
    // The sine needs no table of its own because sin(m·π/12) = cos((6 − m)·π/12). For 2π/3, m is
    // 8: the cosine is −1/2, and the sine is read at −2, giving √3/2.
    return CasEval(CasAdd(CosTwelfths(m), CasMul(CasMakeI(), CosTwelfths(6 - m))));
  }
  // A lambda rather than one shared tree, because the cosine and the sine node each take over the
  // angle they are given.
  auto angle = [&] {
    return CasEval(CasMul(CasDiv(CasIntegerFromInt(static_cast<int32_t>(p)), CasIntegerFromInt(static_cast<int32_t>(q))),
                          CasMakePi()));
  };
  ExprNode* c = CasEval(CasMakeUnary(kOpCosine, angle()));
  ExprNode* s = CasEval(CasMakeUnary(kOpSine, angle()));
  return CasEval(CasAdd(c, CasMul(CasMakeI(), s)));
}

// The n-th roots of unity, 1 first.
ExprNode* RootsOfUnity(int n) {
  ExprNode* list = CasNewNode(kOpList, 0);
  for (int64_t k = 0; k < n; ++k) {
    CasCheckBreak();
    // Root k lies at the angle 2k·π/n, so the n steps go once round the circle.
    CasAppendArg(list, UnitRoot(2 * k, n));
  }
  return list;
}

}  // namespace

ExprNode* CasRootsOfMinusOne(int n, bool real) {
  ExprNode* list = CasNewNode(kOpList, 0);
  if (real) {
    if (n % 2 != 0) CasAppendArg(list, CasMakeMinusOne());
    return list;
  }
  // The odd multiples of π/n are the angles whose n-th multiple lands on −1: n = 4 takes k = 1, 3,
  // 5, 7 and gives four roots.
  for (int64_t k = 1; k <= 2 * static_cast<int64_t>(n) - 1; k += 2) {
    CasCheckBreak();
    CasAppendArg(list, UnitRoot(k, n));
  }
  return list;
}

ExprNode* CasBinomialRootFactors(ExprNode* f, bool real) {
  const int n = CasPolyExprDegree(f);
  ExprNode* a = CasPolyExprLeadCoeff(f);
  ExprNode* b = CasPolyExprCoeffAt(f, 0);
  CasFreeTree(f);
  // Dividing by a turns the problem into x^n = c with c = −b/a. Each root is then one n-th root of
  // |c| or c times a root of 1 or of −1, which the branches below choose.
  ExprNode* c = CasEval(CasDiv(Negated(b), CasCopyTree(a)));
  const bool complexC = IsComplexConstant(c);
  ExprNode* omegas = nullptr;
  ExprNode* root = nullptr;
  if (!CasReadsAsNegative(c)) {
    omegas = real ? CasRootsOfUnity(n, true) : RootsOfUnity(n);
    root = NthRoot(c, n);
  } else if (!real) {
    // The sign of c goes into the roots of −1, so the radicand loses it: for 2·x^3 + 16, c is −8,
    // root becomes 2, and each root is 2 times a cube root of −1.
    omegas = CasRootsOfMinusOne(n, false);
    root = NthRoot(Negated(c), n);
  } else if (HoldsName(c)) {
    // In real mode a named c that reads as negative keeps its sign under the root and yields a
    // single factor.
    omegas = ListOf(CasMakeOne());
    root = NthRoot(c, n);
  } else {
    omegas = CasRootsOfMinusOne(n, true);
    root = NthRoot(Negated(c), n);
  }
  ExprNode* list = CasNewNode(kOpList, 0);
  while (omegas->argc > 0) {
    CasCheckBreak();
    // A factor x − ρ is stored as 1·x + (−ρ), so the negated root is what LinearList needs. The
    // root is copied because each ω uses it once more.
    ExprNode* minusRho = Negated(CasMul(CasPopFirstArg(omegas), CasCopyTree(root)));
    if (complexC && n <= 5) minusRho = CasRectangularForm(minusRho);
    CasAppendArg(list, LinearList(CasMakeOne(), minusRho));
  }
  CasFreeTree(omegas);
  CasFreeTree(root);
  if (!CasIsOne(a) || a->op != kOpInteger) CasAppendArg(list, ConstantList(a));
  else CasFreeTree(a);
  return list;
}

ExprNode* CasTrinomialStep(ExprNode* f, int mode) {
  const int k = CasPolyExponentGcd(f);
  // Three different exponents that are multiples of k, the largest being 2k, can only be 2k, k and
  // 0, so these tests are enough to recognise the shape. f is freed here too, which is why the
  // caller passes a copy.
  if (CasPolyTermCount(f) != 3 || k <= 1 || CasPolyExprDegree(f) != 2 * k) {
    CasFreeTree(f);
    return nullptr;
  }
  ExprNode* quadratic = CasQuadraticFactors(CasPolyDivideExponents(f, k), mode);
  ExprNode* list = CasNewNode(kOpList, 0);
  while (quadratic->argc > 0) {
    // Each factor in y gets x^k back for y and is split again: x^4 − 5·x^2 + 4 becomes y^2 − 5·y +
    // 4, then x^2 − 4 and x^2 − 1, then four linear factors. Degrees halve on the way, so the
    // recursion ends.
    ExprNode* factor = CasPolyScaleExponents(CasPopFirstArg(quadratic), k);
    AppendAll(list, CasSplitTermList(factor, mode));
  }
  CasFreeTree(quadratic);
  return list;
}

ExprNode* CasSplitTermList(ExprNode* f, int mode) {
  CasDepthGuard guard;
  if (!f || f->op != kOpList || !CasIsPolynomialList(f)) return ListOf(f);
  const int degree = CasPolyExprDegree(f);
  const int terms = CasPolyTermCount(f);
  // Degree 2 is taken before the term counts, so x^2 + x and x^2 − 1 both use the quadratic rules
  // and not the n-th roots below.
  if (degree == 2) return CasQuadraticFactors(f, mode);
  if (terms == 2 && degree > 0) {
    // CasBinomialRootFactors reads its second coefficient at exponent 0, so a binomial such as x^5
    // − x must first become x^4 − 1. The power x^m rejoins the list as one unsplit factor.
    ExprNode* power = CasSplitOffPower(&f);
    ExprNode* list = CasBinomialRootFactors(f, mode == 2);
    if (power) CasAppendArg(list, power);
    return list;
  }
  if (terms == 3) {
    ExprNode* copy = CasCopyTree(f);
    ExprNode* list = CasTrinomialStep(copy, mode);
    if (list) {
      CasFreeTree(f);
      return list;
    }
  }
  return ListOf(f);
}

ExprNode* CasSplitFactorInVar(ExprNode* factor, const ExprNode* x, int mode) {
  CasDepthGuard guard;
  if (factor->op == kOpPower && factor->argc == 2) {
    ExprNode* base = nullptr;
    ExprNode* exponent = nullptr;
    CasSplitBinary(factor, &base, &exponent);
    // The exponent may be anything, since it is put back untouched: (x^2 − 1)^n becomes the split
    // base raised to n.
    return CasEval(CasPow(CasSplitFactorInVar(base, x, mode), exponent));
  }
  if (!CasContainsTree(x, factor) || IsError(factor)) return factor;
  // The factor is collected from a copy, so that the original can be returned when it is not a
  // polynomial of degree 2 or more in x.
  ExprNode* list = CasCollectInVariable(CasCopyTree(factor), x);
  if (!list || list->op != kOpList || !CasIsPolynomialList(list) || CasPolyExprDegree(list) < 2) {
    CasFreeTree(list);
    return factor;
  }
  CasFreeTree(factor);
  ExprNode* split = CasSplitTermList(list, mode);
  if (split->argc == 0 && mode == 2) {
    // x^4 + 1 has no real linear factor: for the solver it contributes no
    // root, where the empty product read as 0 would make every factor beside
    // it vanish and lose their roots.
    CasFreeTree(split);
    return CasMakeOne();
  }
  return ListToProduct(split, x);
}

ExprNode* CasLinearFactors(ExprNode* e, const ExprNode* x, int mode) {
  ExprNode* factors = FactorsOf(e);
  ExprNode* product = CasIntegerFromByte(1);
  while (factors->argc > 0) product = CasMul(product, CasSplitFactorInVar(CasPopFirstArg(factors), x, mode));
  CasFreeTree(factors);
  product = CasEval(product);
  // A split factor is itself a product, so the result may nest products; flattening puts the
  // linear factors side by side.
  if (product->op == kOpProduct) CasFlattenSameOp(product);
  return product;
}

ExprNode* CasLinearFactorLists(ExprNode* e, const ExprNode* x, int mode) {
  ExprNode* factors = FactorsOf(e);
  ExprNode* result = CasNewNode(kOpList, 0);
  while (factors->argc > 0) {
    ExprNode* factor = CasPopFirstArg(factors);
    int times = 1;
    // Exponents from 1 to kCasMaxPolyDegree are unrolled into repeated factors. Any other power
    // stays whole and must pass the polynomial test below by itself.
    if (factor->op == kOpPower && factor->argc == 2 && CasGetArg(factor, 1)->op == kOpInteger &&
        BigIntCompareInt(CasLeafBigInt(CasGetArg(factor, 1)), 1) != 2 &&
        BigIntCompareInt(CasLeafBigInt(CasGetArg(factor, 1)), kCasMaxPolyDegree) != 1) {
      times = BigIntToInt(CasLeafBigInt(CasGetArg(factor, 1)));
      ExprNode* base = nullptr;
      ExprNode* exponent = nullptr;
      CasSplitBinary(factor, &base, &exponent);
      CasFreeTree(exponent);
      factor = base;
    }
    ExprNode* list = CasCollectInVariable(factor, x);
    // One factor that is no polynomial in x makes the whole call return null; factors already
    // split are discarded, so the caller gets no partial list of roots.
    if (!list || list->op != kOpList || !CasIsPolynomialList(list)) {
      CasFreeTree(list);
      CasFreeTree(factors);
      CasFreeTree(result);
      return nullptr;
    }
    ExprNode* split = CasSplitTermList(list, mode);
    // Copies are made for all repetitions but the last, which hands over split itself: (x^2 − 1)^3
    // copies its two factors twice and then moves them, six in all.
    for (int t = 1; t < times; ++t)
      for (int k = 0; k < split->argc; ++k) CasAppendArg(result, CasCopyTree(CasGetArg(split, k)));
    AppendAll(result, split);
  }
  CasFreeTree(factors);
  return result;
}

// --- Square roots ---

ExprNode* CasSqrtPower(ExprNode* p) {
  if (p->op == kOpPower && p->argc == 2 && CasGetArg(p, 1)->op == kOpInteger) {
    const BigInt* k = CasLeafBigInt(CasGetArg(p, 1));
    // Exponents beyond 32 bits stay under the root whole.
    const bool small = BigIntCompareInt(k, INT_MAX / 2) == 2 && BigIntCompareInt(k, -(INT_MAX / 2)) == 1;
    // An exponent out of range is replaced by 1, an odd number, which sends the power to the plain
    // ^(1/2) at the end.
    const int32_t value = small ? BigIntToInt(k) : 1;
    if (value % 2 == 0) {
      ExprNode* base = nullptr;
      ExprNode* exponent = nullptr;
      CasSplitBinary(p, &base, &exponent);
      CasFreeTree(exponent);
      return CasEval(CasPow(base, CasIntegerFromInt(value / 2)));
    }
  }
  return CasEval(CasPow(p, CasMakeHalf()));
}

namespace {

// The product's factors walked for the root: a numeric sum that reads as
// negative takes its sign over to the next factor, even powers are halved.
// With gather set, factors holding a name of unknown sign go into *gathered.
ExprNode* SqrtOfFactors(ExprNode* e, ExprNode** gathered) {
  if (e->op == kOpPower) {
    if (gathered && HoldsName(e) && !CasIsKnownPositive(e)) {
      *gathered = CasMul(*gathered, e);
      return CasMakeOne();
    }
    return CasSqrtPower(e);
  }
  if (e->op != kOpProduct) {
    if (gathered && HoldsName(e) && !CasIsKnownPositive(e)) {
      *gathered = CasMul(*gathered, e);
      return CasMakeOne();
    }
    return CasEval(CasPow(e, CasMakeHalf()));
  }
  ExprNode* root = CasMakeOne();
  while (e->argc > 0) {
    ExprNode* f = CasPopFirstArg(e);
    // Two signs change at once, so the product keeps its value: (1 − √2)·(3 − √10) is read as (√2
    // − 1)·(√10 − 3). The last factor has no neighbour to pass a sign to and keeps its own.
    if (f->op == kOpSum && (f->flags & kNodeNumeric) && CasReadsAsNegative(f) && e->argc > 0) {
      f = Negated(f);
      CasPrependArg(e, Negated(CasPopFirstArg(e)));
    }
    if (gathered && HoldsName(f) && !CasIsKnownPositive(f)) {
      *gathered = CasMul(*gathered, f);
      continue;
    }
    root = CasMul(root, f->op == kOpPower ? CasSqrtPower(f) : CasEval(CasPow(f, CasMakeHalf())));
  }
  CasFreeTree(e);
  return CasEval(root);
}

}  // namespace

ExprNode* CasSqrtFactored(ExprNode* e) { return SqrtOfFactors(CasSquareFreeQuotient(e), nullptr); }

ExprNode* CasSqrtFactoredReal(ExprNode* e) {
  if (CasGetComplexAllowed()) return CasSqrtFactored(e);
  // √(a·b) = √a·√b fails when both are negative: for a = b = −1 the left side is 1 and the right
  // side is −1. Factors of unknown sign are therefore multiplied together and rooted once.
  ExprNode* gathered = CasMakeOne();
  ExprNode* root = SqrtOfFactors(CasSquareFreeQuotient(e), &gathered);
  gathered = CasEval(gathered);
  if (CasIsOne(gathered)) {
    CasFreeTree(gathered);
    return root;
  }
  return CasEval(CasMul(root, CasPow(gathered, CasMakeHalf())));
}

// --- Numeric roots ---

ExprNode* CasConjugateDistance(const ExprNode* z1, const ExprNode* z2) {
  if (!z1 || !z2 || z1->op != kOpComplex || z2->op != kOpComplex) return nullptr;
  ExprNode* product = CasEval(CasMul(CasCopyTree(z1), CasCopyTree(z2)));
  const bool real = CasIsRealNumber(product);
  CasFreeTree(product);
  if (real) return CasIntegerFromByte(0);
  // Conjugating z2 flips its imaginary part, so the difference of the imaginary parts turns into a
  // sum. For 1 + 2i and 1.3 − 2.4i the differences are −0.3 and −0.4, and the distance is 0.5.
  ExprNode* dr = CasSub(CasRealPart(CasCopyTree(z1)), CasRealPart(CasCopyTree(z2)));
  ExprNode* di = CasAdd(CasImagPart(CasCopyTree(z1)), CasImagPart(CasCopyTree(z2)));
  ExprNode* d = CasEval(CasPow(CasAdd(CasPow(dr, CasIntegerFromInt(2)), CasPow(di, CasIntegerFromInt(2))),
                               CasMakeHalf()));
  if (d->op == kOpDecimal) return d;
  CasFreeTree(d);
  return nullptr;
}

ExprNode* CasRepairConjugates(ExprNode* roots) {
  int complexCount = 0;
  for (int k = 0; k < roots->argc; ++k) complexCount += CasGetArg(roots, k)->op == kOpComplex;
  // Non-real roots of a real polynomial come in conjugate pairs, so an even count is accepted as
  // it is, while an odd one means that some root should have been real.
  if (complexCount % 2 == 0) return roots;
  int worst = -1;
  ExprNode* worstDistance = nullptr;
  for (int k = 0; k < roots->argc; ++k) {
    const ExprNode* z = CasGetArg(roots, k);
    if (z->op != kOpComplex) continue;
    ExprNode* least = nullptr;
    for (int j = 0; j < roots->argc; ++j) {
      if (j == k) continue;
      ExprNode* d = CasConjugateDistance(z, CasGetArg(roots, j));
      if (!d) continue;
      if (!least || CasCompareNumeric(d, least) == 2) {
        CasFreeTree(least);
        least = d;
      } else {
        CasFreeTree(d);
      }
    }
    // A root with no measurable partner gets the distance 100, which ranks it behind roots that
    // have a near conjugate. A lone complex root is thus the one made real.
    if (!least) least = CasIntegerFromInt(100);
    // The last one wins ties.
    if (!worstDistance || CasCompareNumeric(least, worstDistance) != 2) {
      CasFreeTree(worstDistance);
      worstDistance = least;
      worst = k;
    } else {
      CasFreeTree(least);
    }
  }
  CasFreeTree(worstDistance);
  if (worst >= 0) {
    // The old root is held across the replacement, because its real part is computed from it and
    // it still has to be freed afterwards.
    ExprNode* old = CasGetArg(roots, worst);
    CasSetArgAt(roots, worst, CasRealPart(CasCopyTree(old)));
    CasFreeTree(old);
  }
  return roots;
}

ExprNode* CasRootsFromSolutions(ExprNode* solutions, bool repair) {
  ExprNode* roots = CasNewNode(kOpList, 0);
  if (solutions && solutions->op == kOpList) {
    for (int k = 0; k < solutions->argc; ++k) {
      const ExprNode* s = CasGetArg(solutions, k);
      // Members that are no equation are passed over, so the list may come back shorter than the
      // solution list; CasRootsByNumeric counts what is missing.
      if (s->op == kOpEqual && s->argc == 2) CasAppendArg(roots, CasCopyTree(CasGetArg(s, 1)));
    }
  }
  CasFreeTree(solutions);
  return repair ? CasRepairConjugates(roots) : roots;
}

ExprNode* CasRootsByNumeric(const ExprNode* f, const ExprNode* x, int degree, bool* found) {
  CasDepthGuard guard;
  *found = false;
  // Pairing holds for real coefficients only, so a polynomial with complex ones keeps its roots
  // unrepaired.
  const bool repair = !CasContainsOp2(f, kOpComplex, kOpImaginary);
  ExprNode* solutions = CasNumericRoots(CasCopyTree(f), x, degree, !CasGetComplexAllowed());
  if (IsError(solutions) || solutions->op != kOpList) {
    CasFreeTree(solutions);
    return CasNewNode(kOpList, 0);
  }
  ExprNode* roots = CasRootsFromSolutions(solutions, repair);
  const int missing = degree - roots->argc;
  if (missing <= 0) {
    *found = true;
    return roots;
  }
  // With no root at all there is nothing to divide out, and the recursion would repeat the same
  // search. The roots found so far are still returned, with *found false.
  if (missing >= kMaxMissingRoots || roots->argc == 0) return roots;
  // The roots found divided out; the quotient's roots are searched the same way.
  ExprNode* divisor = CasMakeOne();
  for (int k = 0; k < roots->argc; ++k)
    divisor = CasMul(divisor, CasSub(CasCopyTree(x), CasCopyTree(CasGetArg(roots, k))));
  ExprNode* remainder = nullptr;
  ExprNode* multiplier = nullptr;
  // Pseudo-division may scale f by a constant multiplier, which leaves the roots alone, so
  // multiplier and remainder are dropped.
  ExprNode* quotient =
      CasPseudoDivideExpr(CasEvalAndExpand(CasCopyTree(f)), CasEvalAndExpand(divisor), x, &remainder, &multiplier);
  CasFreeTree(remainder);
  CasFreeTree(multiplier);
  if (IsError(quotient)) {
    CasFreeTree(quotient);
    return roots;
  }
  bool more = false;
  // Each level asks for fewer roots than the one above: degree 5 with three roots found leaves a
  // search for 2. Success then depends on that inner call.
  ExprNode* rest = CasRootsByNumeric(quotient, x, missing, &more);
  CasFreeTree(quotient);
  AppendAll(roots, rest);
  *found = more;
  return roots;
}

ExprNode* CasFactorByRoots(ExprNode* f, const ExprNode* x, bool* done) {
  *done = false;
  if (!CasGetNumericResult()) return f;
  // A factor without x has nothing to split, so it counts as done although it comes back
  // unchanged.
  if (!CasContainsTree(x, f)) {
    *done = true;
    return f;
  }
  if (!CasContainsOpInTerms(f, kOpDecimal)) return f;
  ExprNode* others = CasKernelsContaining(f, x);
  // The kernel holding x must be x itself, and the only one; x + sin(x) gives two and is left
  // alone.
  const bool polynomial = others->argc == 1 && CasTreesEqual(CasGetArg(others, 0), x);
  CasFreeTree(others);
  if (!polynomial) return f;
  ExprNode* list = CasCollectInVariable(CasCopyTree(f), x);
  if (!list || list->op != kOpList || !CasIsPolynomialList(list)) {
    CasFreeTree(list);
    return f;
  }
  const int m = LowestExponent(list);
  if (m > 0) list = CasPolyShiftExponents(list, m);
  const int d = CasPolyExprDegree(list);
  if (d <= 1 || d > kMaxNumericDegree) {
    CasFreeTree(list);
    return f;
  }
  // The leading coefficient must be read now, since the next line consumes the list. The numeric
  // roots fix the polynomial only up to this factor.
  ExprNode* lc = CasPolyExprLeadCoeff(list);
  ExprNode* rest = CasTermListToSum(list, CasCopyTree(x));
  bool found = false;
  ExprNode* roots = CasRootsByNumeric(rest, x, d, &found);
  CasFreeTree(rest);
  if (!found) {
    CasFreeTree(roots);
    CasFreeTree(lc);
    return f;
  }
  const bool complexOff = !CasGetComplexAllowed();
  ExprNode* product = CasMul(lc, CasPow(CasCopyTree(x), CasIntegerFromInt(m)));
  while (roots->argc > 0) {
    ExprNode* r = CasPopFirstArg(roots);
    ExprNode* linear = CasSub(CasCopyTree(x), CasCopyTree(r));
    // With complex results off, a non-real root is multiplied with its closest conjugate into a
    // real quadratic: 1 + 2i and 1 − 2i give x^2 − 2·x + 5.
    if (complexOff && r->op == kOpComplex) {
      int best = -1;
      ExprNode* bestDistance = nullptr;
      for (int k = 0; k < roots->argc; ++k) {
        ExprNode* dist = CasConjugateDistance(r, CasGetArg(roots, k));
        if (dist && (!bestDistance || CasCompareNumeric(dist, bestDistance) == 2)) {
          CasFreeTree(bestDistance);
          bestDistance = dist;
          best = k;
        } else {
          CasFreeTree(dist);
        }
      }
      CasFreeTree(bestDistance);
      if (best >= 0) {
        // Taking the partner out of the list keeps it from being used again as a root of its own.
        ExprNode* partner = TakeArgAt(roots, best);
        ExprNode* q = CasEvalAndExpand(CasMul(linear, CasSub(CasCopyTree(x), partner)));
        // Numeric conjugates seldom match to the last digit, so the product can keep small
        // imaginary parts; its real part is used instead.
        if (CasContainsOp(q, kOpComplex)) q = CasRealPart(q);
        product = CasMul(product, q);
      } else {
        CasFreeTree(linear);
        // A root left without a partner contributes x minus its real part.
        product = CasMul(product, CasSub(CasCopyTree(x), CasRealPart(CasCopyTree(r))));
      }
    } else {
      product = CasMul(product, linear);
    }
    CasFreeTree(r);
  }
  CasFreeTree(roots);
  product = CasEval(product);
  if (product->op == kOpProduct) product = CasSimplifyProduct(product);
  // A product that still holds complex numbers while they are switched off is thrown away. f has
  // only been copied up to here, so it can be returned untouched.
  if (!complexOff || !CasContainsOp(product, kOpComplex)) {
    CasFreeTree(f);
    *done = true;
    return product;
  }
  CasFreeTree(product);
  return f;
}
