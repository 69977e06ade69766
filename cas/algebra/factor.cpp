// Factoring over the rationals: the expression driver down to the univariate
// factoriser over the integers.
#include "cas/algebra/factor.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/calc_memo.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/factor_int.h"
#include "cas/algebra/factor_multi.h"
#include "cas/algebra/kernels.h"
#include "cas/algebra/poly_gcd.h"
#include "cas/algebra/poly_mod.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/rfactor.h"
#include "cas/algebra/term_list.h"
#include "cas/algebra/wrap.h"
#include "cas/calculus/derivatives/poly_derivative.h"
#include "cas/calculus/limits/cyclotomic.h"
#include "cas/calculus/functions/arg_kinds.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/integer_functions.h"
#include "cas/core/cas_settings.h"
#include "cas/core/printer.h"
#include "cas/core/result_finish.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_walk.h"

namespace {

bool IsIntegerLeaf(const ExprNode* t, int value) {
  return t && t->op == kOpInteger && BigIntCompareInt(CasLeafBigInt(t), value) == 0;
}

bool IsOne(const ExprNode* t) { return IsIntegerLeaf(t, 1); }

bool IsIntLeaf(const ExprNode* t) { return t && t->op == kOpInteger; }

bool IsError(const ExprNode* t) { return t && t->op == kOpError; }

// The absolute value (op 16); the op table has no name for it.
constexpr int kOpAbsValue = 16;

ExprNode* Held(ExprNode* t, int op) {
  ExprNode* n = CasNewNode(op, 0);
  CasAppendArg(n, t);
  n->flags |= kNodeEvaluated;
  return n;
}

// A fraction inside a sum, a product or the base of a power: such an
// expression is not a polynomial the driver can take apart.
bool HoldsFractionInTerms(const ExprNode* t) { return CasContainsOpInTerms(t, kOpFraction); }

// A sum with a term c·v, c an integer (or none) and v one of its kernels that no other
// term holds: of degree one in v with a constant coefficient, the sum has no factor but
// its integer content (a factor free of v must divide c). Simplify asks this of every
// sum of fractions, the reciprocals of the denominators among its kernels. Only short
// sums are searched (each candidate is looked for in every other term).
bool LinearInALoneKernel(const ExprNode* sum, const ExprNode* kernels) {
  constexpr int kMostTerms = 32;
  if (sum->op != kOpSum || sum->argc > kMostTerms) return false;
  std::vector<const ExprNode*> terms;
  CasForEachArg(sum, [&](const ExprNode* t) { terms.push_back(t); });
  std::vector<const ExprNode*> kernelList;
  CasForEachArg(kernels, [&](const ExprNode* k) { kernelList.push_back(k); });
  bool lone = false;
  for (size_t i = 0; i < terms.size() && kernelList.size() >= 2 && !lone; ++i) {
    const ExprNode* v = terms[i];
    if (v->op == kOpProduct && v->argc == 2 && CasFirst(v)->op == kOpInteger) v = CasGetArg(v, 1);
    if (std::none_of(kernelList.begin(), kernelList.end(), [&](const ExprNode* k) { return CasTreesEqual(v, k); }))
      continue;
    lone = true;
    for (size_t j = 0; j < terms.size() && lone; ++j)
      if (j != i && CasContainsTree(v, terms[j])) lone = false;
  }
  return lone;
}

// Every term list coefficient an integer leaf and every exponent a
// non-negative integer leaf.
bool IsIntegerTermList(const ExprNode* list) {
  if (!list || list->op != kOpList) return false;
  CasTermWalk walk;
  for (ExprNode* term = CasPolyExprFirstTerm(list, &walk); term; term = CasPolyExprNextTerm(&walk)) {
    if (term->op != kOpList || term->argc != 2) return false;
    const ExprNode* e = CasTermExponent(term);
    if (e->op != kOpInteger || BigIntCompareInt(CasLeafBigInt(e), 0) == 2) return false;
    if (CasTermCoeff(term)->op != kOpInteger) return false;
  }
  return true;
}

// Primes tried on a one-name integer polynomial before its gcd with the
// derivative is computed: a square-free f is square-free modulo all but the
// few primes dividing its lead coefficient or discriminant.
constexpr int kSquareFreeImagePrimes = 8;
// Above this degree the images (quadratic in it) are left to the gcd.
constexpr int kSquareFreeImageMaxDegree = 1000;

// 1 when f, an integer polynomial in x, is square-free modulo one of the first
// primes keeping its degree (then it is square-free); 0 when it has a repeated
// factor modulo each of them; -1 when f is not such a polynomial.
int SquareFreeByPrimeImage(const ExprNode* f, const ExprNode* x) {
  if (CasDegreeIn(f, x) > kSquareFreeImageMaxDegree) return -1;
  ExprNode* list = CasCollectInVariable(CasCopyTree(f), x);
  int free = -1;
  if (IsIntegerTermList(list) && list->argc > 0) {
    free = 0;
    for (int index = 1; index <= kSquareFreeImagePrimes && !free; ++index)
      if (!CasIsBadPrime(list, CasPrimeByIndex(index))) free = 1;
  }
  CasFreeTree(list);
  return free;
}

}  // namespace

// --- Integers ---

ExprNode* CasFactorInteger(const BigInt* n, int flag) {
  // The comparisons answer 0 for equal, 1 for greater and 2 for less.
  const int sign = BigIntCompareInt(n, 0);
  if (sign == 0) return CasIntegerFromByte(0);
  if (sign == 2) {
    BigInt* m = BigIntNegate(BigIntCopy(n));
    ExprNode* inner = CasFactorInteger(m, flag);
    BigIntFree(m);
    if (inner->op == kOpInteger) return CasEval(CasMul(CasIntegerFromInt(-1), inner));
    return CasMakeBinaryPlain(kOpProduct, CasIntegerFromInt(-1), inner);
  }
  if (BigIntCompareByte(n, 1) == 0) return CasIntegerFromByte(1);
  ExprNode* pairs = flag ? CasFactorFull(n) : CasFactorSmallPrimes(n);
  ExprNode* product = CasNewNode(kOpHeldProduct, 0);
  for (int k = 0; k < pairs->argc; ++k) {
    const ExprNode* pair = CasGetArg(pairs, k);
    ExprNode* p = CasCopyTree(CasGetArg(pair, 0));
    ExprNode* e = CasGetArg(pair, 1);
    if (IsOne(e)) {
      CasAppendArg(product, p);
    } else {
      CasAppendArg(product, Held(CasMakeBinaryPlain(kOpPower, p, CasCopyTree(e)), kOpHold));
    }
  }
  CasFreeTree(pairs);
  product->flags |= kNodeEvaluated;
  if (product->argc == 1) return CasTakeFirstArg(product);
  return product;
}

// --- Square-free decomposition ---

bool CasIsSquareFree(const ExprNode* f, const ExprNode* x) {
  if (CasDegreeIn(f, x) <= 1) return true;
  ExprNode* d = CasPolyDerivative(CasCopyTree(f), x);
  ExprNode* g = CasPolyGcd(CasCopyTree(f), d);
  const bool free = g->op == kOpInteger || IsError(g);
  CasFreeTree(g);
  return free;
}

ExprNode* CasSquareFree(ExprNode* f, const ExprNode* x) {
  if (CasDegreeIn(f, x) < 2) return f;
  // The gcd with the derivative is costly in several names; most inputs
  // are square-free, which one image shows.
  if (CasSquareFreeByImage(f, x)) return f;
  const int image = SquareFreeByPrimeImage(f, x);
  if (image == 1) return f;
  ExprNode* d = CasPolyDerivative(CasCopyTree(f), x);
  const int a = CasMultiplicity(d, x);
  ExprNode* g = CasPolyGcd(CasCopyTree(f), d);
  // A remainder sequence whose products pass the engine's integer length
  // answers 1 as for a square-free f; the images above said otherwise, so the
  // repeated factors are out of reach and f stays whole, as on a failed gcd.
  if (IsError(g) || (image == 0 && g->op == kOpInteger)) {
    CasFreeTree(g);
    return f;
  }
  const int b = CasMultiplicity(g, x);
  ExprNode* s = CasExactDivide(CasCopyTree(f), CasCopyTree(g));
  if (IsError(s)) {
    CasFreeTree(g);
    CasFreeTree(s);
    return f;
  }
  if (a == b) {
    // The derivative divides f: f is a constant times a power of s.
    CasFreeTree(g);
    ExprNode* power = CasEval(CasPow(s, CasIntegerFromInt(a + 1)));
    ExprNode* rest = CasExactDivide(f, CasEvalAndExpand(CasCopyTree(power)));
    return CasEval(CasMul(rest, power));
  }
  CasFreeTree(f);
  ExprNode* result = CasIntegerFromByte(1);
  int i = 1;
  // Once s is 1, what is left of g is free of x (a content the caller did
  // not take out): it divides no further s, so it goes into the result whole.
  while (!IsOne(g) && !IsOne(s) && !IsError(s) && !IsError(g)) {
    ExprNode* t = CasPolyGcd(CasCopyTree(s), CasCopyTree(g));
    ExprNode* y = CasExactDivide(s, CasCopyTree(t));
    if (!IsOne(y)) {
      result = CasEval(CasMul(result, i == 1 ? y : CasEval(CasPow(y, CasIntegerFromInt(i)))));
    } else {
      CasFreeTree(y);
    }
    s = t;
    g = CasExactDivide(g, CasCopyTree(t));
    ++i;
  }
  if (IsError(s)) {
    CasFreeTree(g);
    CasFreeTree(result);
    return s;
  }
  if (!IsOne(g) && !IsError(g)) result = CasEval(CasMul(result, g));
  else CasFreeTree(g);
  if (!IsOne(s)) result = CasEval(CasMul(result, i == 1 ? s : CasEval(CasPow(s, CasIntegerFromInt(i)))));
  else CasFreeTree(s);
  return result;
}

ExprNode* CasContentByVars(ExprNode* e, ExprNode** content, bool expanded) {
  *content = CasIntegerFromByte(1);
  ExprNode* vars = CasKernels(e);
  if (vars->argc == 0) {
    CasFreeTree(vars);
    return e;
  }
  ExprNode* v = CasPickLeastDegreeVar(e, vars);
  ExprNode* list = expanded ? CasCollectByPower(e, v) : CasCollectInVariable(e, v);
  if (!list || list->op != kOpList) {
    CasFreeTree(vars);
    CasFreeTree(v);
    return list;
  }
  ExprNode* c = CasEvalAndExpand(CasPolyContent(list));
  ExprNode* primitive = CasTermListToSum(list, CasCopyTree(v));
  if (!expanded) primitive = CasEvalAndExpand(primitive);
  if (!IsOne(c) && vars->argc > 0) {
    // The content may hold a further content in the remaining variables.
    CasAppendArg(vars, v);
    v = nullptr;
    ExprNode* more = nullptr;
    ExprNode* inner = CasContentByVars(c, &more, false);
    c = CasEval(CasMul(more, inner));
  }
  CasFreeTree(vars);
  CasFreeTree(v);
  CasFreeTree(*content);
  *content = c;
  return primitive;
}

ExprNode* CasSquareFreeExpr(ExprNode* e) {
  if (e->op == kOpInteger) return e;
  ExprNode* vars = CasKernels(e);
  if (vars->argc == 0) {
    CasFreeTree(vars);
    return e;
  }
  ExprNode* v = CasPickLeastDegreeVar(e, vars);
  CasFreeTree(vars);
  if (v->op == kOpAbsValue) {
    CasFreeTree(v);
    return e;
  }
  ExprNode* r = CasSquareFree(CasCollectExpand(e, v), v);
  CasFreeTree(v);
  return r;
}

// --- Irreducible factors ---

ExprNode* CasFactorUnivariate(ExprNode* f, const ExprNode* x) {
  ExprNode* list = CasCollectInVariable(CasDecimalsToFractions(CasCopyTree(f)), x);
  if (!IsIntegerTermList(list) || list->argc == 0) {
    CasFreeTree(list);
    return f;
  }
  // A degree beyond the term lists' 16-bit exponents raises Insufficient
  // Memory here, before the substitution x^k could hide it.
  (void)CasPolyDegree(list);
  int changed = 0;
  ExprNode* factors = CasFactorIntPoly(list, true, &changed);
  if (!changed || !factors || factors->op != kOpList) {
    CasFreeTree(factors);
    return f;
  }
  CasFreeTree(f);
  return CasFactorBinomialTerms(factors, CasCopyTree(x));
}

namespace {

ExprNode* FactorSquareFreePart(ExprNode* sum) {
  ExprNode* vars = CasKernels(sum);
  const int count = vars->argc;
  if (count >= 2) {
    ExprNode* r = CasFactorMultivariate(CasEvalAndExpand(sum), vars);
    CasFreeTree(vars);
    return r;
  }
  if (count != 1) {
    CasFreeTree(vars);
    return sum;
  }
  ExprNode* x = CasPopFirstArg(vars);
  CasFreeTree(vars);
  if (x->op != kOpName) sum = CasEvalAndExpand(sum);
  ExprNode* r = CasFactorOneKernel(sum, x);
  CasFreeTree(x);
  return r;
}

}  // namespace

ExprNode* CasFactorSquareFreePart(ExprNode* sum) {
  // The integrator factors the same denominator again in many forms (each rule, each
  // parts step, each Hermite rest): each square-free part is split once per calculation.
  return CasMemoTree(CasMemoStep::kSquareFreeFactors, sum, FactorSquareFreePart);
}

// A product with each factor, or a power with its base, passed through factor (both consumed).
static ExprNode* FactorProductOrPower(ExprNode* e, ExprNode* (*factor)(ExprNode*)) {
  if (e->op == kOpPower) {
    ExprNode* base = nullptr;
    ExprNode* exponent = nullptr;
    CasSplitBinary(e, &base, &exponent);
    return CasEval(CasPow(factor(base), exponent));
  }
  ExprNode* product = CasIntegerFromByte(1);
  while (e->argc > 0) product = CasMul(product, factor(CasPopFirstArg(e)));
  CasFreeTree(e);
  return CasEval(product);
}

ExprNode* CasFactorEachFactor(ExprNode* e) {
  CasDepthGuard guard;
  switch (e->op) {
    case kOpProduct:
    case kOpPower:
      return FactorProductOrPower(e, CasFactorEachFactor);
    case kOpSum:
      return CasFactorSquareFreePart(e);
    default:
      return e;
  }
}

// --- Homogeneous polynomials ---

namespace {

// Every term of a sum factor raised to the factor's degree in q by powers of p.
ExprNode* Homogenize(ExprNode* t, const ExprNode* q, const ExprNode* p) {
  CasDepthGuard guard;
  switch (t->op) {
    case kOpSum: {
      const int dq = CasDegreeIn(t, q);
      ExprNode* sum = CasIntegerFromByte(0);
      while (t->argc > 0) {
        ExprNode* term = CasPopFirstArg(t);
        const int missing = dq - CasDegreeIn(term, q);
        if (missing > 0) term = CasMul(term, CasPow(CasCopyTree(p), CasIntegerFromInt(missing)));
        sum = CasAdd(sum, term);
      }
      CasFreeTree(t);
      return CasEval(sum);
    }
    case kOpProduct: {
      ExprNode* product = CasIntegerFromByte(1);
      while (t->argc > 0) product = CasMul(product, Homogenize(CasPopFirstArg(t), q, p));
      CasFreeTree(t);
      return CasEval(product);
    }
    case kOpPower: {
      ExprNode* base = nullptr;
      ExprNode* exponent = nullptr;
      CasSplitBinary(t, &base, &exponent);
      return CasEval(CasPow(Homogenize(base, q, p), exponent));
    }
    default:
      return t;
  }
}

// The common total degree in the pair of every term of the sum, −1 when the
// terms differ.
int HomogeneousDegree(const ExprNode* sum, const ExprNode* pair) {
  int degree = -1;
  for (int k = 0; k < sum->argc; ++k) {
    const int d = CasDegreeIn(CasGetArg(sum, k), pair);
    if (degree >= 0 && d != degree) return -1;
    degree = d;
  }
  return degree;
}

// Whether name stands inside a kernel other than itself (y inside sin(y/x)):
// setting it to 1 would change that kernel too, which no factor made
// homogeneous again puts back, so x·sin(y/x) + y is no homogeneous sum in
// x and y for this purpose.
bool InsideAnotherKernel(const ExprNode* kernels, const ExprNode* name) {
  for (int k = 0; k < kernels->argc; ++k) {
    const ExprNode* other = CasGetArg(kernels, k);
    if (!CasTreesEqual(other, name) && CasContainsTree(name, other)) return true;
  }
  return false;
}

}  // namespace

ExprNode* CasFactorHomogeneous(const ExprNode* f) {
  ExprNode* kernels = CasKernels(f);
  ExprNode* expanded = nullptr;
  ExprNode* result = nullptr;
  if (kernels->argc >= 2) expanded = CasEvalAndExpand(CasCopyTree(f));
  for (int i = 0; expanded && expanded->op == kOpSum && !result && i < kernels->argc; ++i) {
    const ExprNode* q = CasGetArg(kernels, i);
    for (int j = 0; !result && j < kernels->argc; ++j) {
      const ExprNode* p = CasGetArg(kernels, j);
      if (i == j || q->op != kOpName || p->op != kOpName || InsideAnotherKernel(kernels, p)) continue;
      ExprNode* pair = CasNewNode(kOpList, 0);
      CasAppendArg(pair, CasCopyTree(q));
      CasAppendArg(pair, CasCopyTree(p));
      const int degree = HomogeneousDegree(expanded, pair);
      if (degree > 0) {
        ExprNode* one = CasIntegerFromByte(1);
        ExprNode* g = CasSubstituteAndReeval(CasCopyTree(expanded), p, one);
        CasFreeTree(one);
        if (IsError(g) || CasContainsTree(p, g)) {
          CasFreeTree(g);
        } else {
          ExprNode* r = Homogenize(CasFactorCore(g), q, p);
          const int missing = degree - CasDegreeIn(r, pair);
          if (missing > 0) r = CasEval(CasMul(r, CasPow(CasCopyTree(p), CasIntegerFromInt(missing))));
          result = r;
        }
      }
      CasFreeTree(pair);
    }
  }
  CasFreeTree(expanded);
  CasFreeTree(kernels);
  return result;
}

// --- The driver ---

ExprNode* CasMergeShiftedPowers(ExprNode* e) {
  ExprNode* wrapped = CasWrapForFactor(e);
  if (IsError(wrapped)) return wrapped;
  ExprNode* kernels = CasKernels(wrapped);
  std::vector<const ExprNode*> powers;
  CasForEachArg(kernels, [&](const ExprNode* k) {
    if (k->op == kOpHeldValue && k->argc == 1 && CasFirst(k)->op == kOpPower && CasFirst(k)->argc == 2)
      powers.push_back(k);
  });
  // The exponent of s minus that of r when it is a positive integer, else null.
  auto shiftOf = [](const ExprNode* r, const ExprNode* s) -> ExprNode* {
    if (!CasTreesEqual(CasFirst(r), CasFirst(s))) return nullptr;
    ExprNode* shift = CasEval(CasSub(CasCopyTree(CasGetArg(s, 1)), CasCopyTree(CasGetArg(r, 1))));
    if (shift->op == kOpInteger && BigIntCompareInt(CasLeafBigInt(shift), 0) == 1) return shift;
    CasFreeTree(shift);
    return nullptr;
  };
  // r: the first power that no other power of its base undercuts by an integer.
  size_t first = 0;
  for (; first < powers.size(); ++first) {
    bool least = true;
    for (size_t j = 0; j < powers.size() && least; ++j) {
      ExprNode* shift = j == first ? nullptr : shiftOf(CasFirst(powers[j]), CasFirst(powers[first]));
      if (shift) least = false;
      CasFreeTree(shift);
    }
    if (least) break;
  }
  if (first < powers.size()) std::swap(powers[0], powers[first]);
  for (size_t i = 1; i < powers.size(); ++i) {
    const ExprNode* r = CasFirst(powers[0]);
    ExprNode* shift = shiftOf(r, CasFirst(powers[i]));
    if (shift) {
      // Built plain, so that the product is not merged back into one power
      // before the sum is factored.
      ExprNode* power = CasMakeBinaryPlain(kOpPower, CasCopyTree(CasFirst(r)), shift);
      power->flags |= kNodeEvaluated;
      ExprNode* product = CasMakeBinaryPlain(kOpProduct, CasCopyTree(powers[0]), power);
      product->flags |= kNodeEvaluated;
      CasReplaceTree(&wrapped, powers[i], product);
      CasFreeTree(product);
    }
  }
  CasFreeTree(kernels);
  return CasStripWrapperNodes(wrapped);
}

ExprNode* CasFactorCore(ExprNode* e) {
  CasDepthGuard guard;
  if (HoldsFractionInTerms(e)) return e;
  switch (e->op) {
    case kOpProduct:
    case kOpPower:
      return FactorProductOrPower(e, CasFactorCore);
    case kOpAbsValue:
      if (e->argc == 1) CasSetArgAt(e, 0, CasFactorCore(CasFirst(e)));
      return CasEval(e);
    case kOpSum: {
      if (CasGetComplexAllowed() && CasGetFactorMode() != 0 && CasContainsOp2(e, kOpComplex, kOpImaginary))
        return CasStripAndReeval(CasFactorComplex(e));
      ExprNode* wrapped = CasMergeShiftedPowers(e);
      if (IsError(wrapped)) return wrapped;
      wrapped = CasWrapForFactor(wrapped);
      if (IsError(wrapped)) return wrapped;
      ExprNode* kernelList = CasKernels(wrapped);
      const int kernels = kernelList->argc;
      const bool linear = LinearInALoneKernel(wrapped, kernelList);
      CasFreeTree(kernelList);
      if (kernels >= 2 && !linear) {
        ExprNode* h = CasFactorHomogeneous(wrapped);
        if (h) {
          CasFreeTree(wrapped);
          return CasStripAndReeval(h);
        }
      }
      if (kernels == 1) wrapped = CasEval(wrapped);
      ExprNode* content = nullptr;
      ExprNode* primitive = CasContentByVars(wrapped, &content, false);
      if (IsError(primitive)) {
        CasFreeTree(content);
        return primitive;
      }
      ExprNode* r = linear ? primitive : CasFactorEachFactor(CasSquareFreeExpr(primitive));
      if (!IsOne(content)) r = CasMul(r, CasFactorCore(content));
      else CasFreeTree(content);
      return CasStripAndReeval(r);
    }
    default:
      return e;
  }
}

ExprNode* CasFactorExpr(ExprNode* e) {
  e = CasIntegralDecimalsToInts(e);
  if (CasContainsOpInTerms(e, kOpDecimal)) return CasFactorDecimalExpr(e);
  e = CasDecimalsToFractions(e);
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  CasCombineSplit(e, &num, &den);
  num = CasFactorCore(num);
  if (IsOne(den)) {
    CasFreeTree(den);
    return num;
  }
  return CasDiv(num, CasFactorCore(den));
}

ExprNode* CasFactorQuotient(ExprNode* e, int flag) {
  if (e->op == kOpInteger) {
    ExprNode* f = CasFactorInteger(CasLeafBigInt(e), flag);
    CasFreeTree(e);
    return f;
  }
  const bool hasName = CasContainsOp(e, kOpName);
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  CasCombineSplit(e, &num, &den);
  if (IsError(num)) {
    CasFreeTree(den);
    return num;
  }
  if (num->op == kOpInteger) {
    ExprNode* f = CasFactorInteger(CasLeafBigInt(num), flag);
    CasFreeTree(num);
    num = f;
  } else {
    num = CasStripAndReeval(CasFactorExpr(num));
  }
  if (IsOne(den)) {
    CasFreeTree(den);
    return num;
  }
  if (den->op == kOpInteger && !hasName) {
    ExprNode* f = CasFactorInteger(CasLeafBigInt(den), flag);
    CasFreeTree(den);
    den = f;
  } else if (den->op != kOpInteger) {
    den = CasStripAndReeval(CasFactorExpr(den));
  }
  return CasDiv(num, den);
}

ExprNode* CasFactor(ExprNode* node, int flag) {
  if (node->argc != 1) return CasFailWithError(node, kCasArgCount);
  if (CasCheckUnaryArgAnyRel(&node)) return node;
  ExprNode* arg = CasTakeFirstArg(node);
  // An engine error leaving through the factoring must not leave the mode set.
  CasSwitchScope<CasGetFactorMode, CasSetFactorMode> mode(1);
  return CasFactorQuotient(arg, flag);
}

// --- Square-free forms ---

bool CasSmallIntPolynomial(const ExprNode* t, std::vector<int64_t>* coefficients, const ExprNode** name) {
  const ExprNode* x = nullptr;
  coefficients->clear();
  auto term = [&](const ExprNode* n) {
    int64_t c = 1;
    if (n->op == kOpProduct && n->argc == 2 && IsIntLeaf(CasFirst(n))) {
      const BigInt* b = CasLeafBigInt(CasFirst(n));
      if (BigIntCompareMagnitudeInt(b, 0x7FFFFFFF) == 1) return false;
      c = BigIntToInt(b);
      n = CasGetArg(n, 1);
    } else if (IsIntLeaf(n)) {
      const BigInt* b = CasLeafBigInt(n);
      if (BigIntCompareMagnitudeInt(b, 0x7FFFFFFF) == 1) return false;
      if (coefficients->empty()) coefficients->resize(1, 0);
      (*coefficients)[0] += BigIntToInt(b);
      return true;
    }
    int degree = 1;
    const ExprNode* name = n;
    if (n->op == kOpPower && n->argc == 2 && IsIntLeaf(CasGetArg(n, 1))) {
      const BigInt* e = CasLeafBigInt(CasGetArg(n, 1));
      if (BigIntIsNegative(e) || BigIntCompareMagnitudeInt(e, 2) == 2 || BigIntCompareMagnitudeInt(e, 63) == 1)
        return false;
      degree = BigIntToInt(e);
      name = CasFirst(n);
    }
    if (name->op != kOpName || (x && !CasTreesEqual(x, name))) return false;
    x = name;
    if (coefficients->size() <= static_cast<size_t>(degree)) coefficients->resize(degree + 1, 0);
    (*coefficients)[degree] += c;
    return true;
  };
  if (t->op != kOpSum) return false;
  bool ok = true;
  CasForEachArg(t, [&](const ExprNode* n) { ok = ok && term(n); });
  if (name) *name = x;
  return ok && x != nullptr;
}

bool CasDistinctDegrees(const ExprNode* t, const std::vector<int64_t>& coefficients) {
  return std::count_if(coefficients.begin(), coefficients.end(), [](int64_t c) { return c != 0; }) == t->argc;
}


namespace {

// Whether the integer polynomial with these coefficients (by degree, the lead not 0) is
// prime to its derivative modulo one of a few primes not dividing the lead: then no
// square of a polynomial of positive degree divides it (its image would be such a square).
bool SquareFreeModPrime(const std::vector<int64_t>& k) {
  static constexpr int64_t kPrimes[] = {32749, 32719, 32717};
  const size_t degree = k.size() - 1;
  for (const int64_t p : kPrimes) {
    if (k[degree] % p == 0) continue;
    auto reduce = [p](std::vector<int64_t>& a) {
      for (int64_t& c : a) c = ((c % p) + p) % p;
      while (!a.empty() && a.back() == 0) a.pop_back();
    };
    std::vector<int64_t> f(k), d;
    for (size_t i = 1; i < k.size(); ++i) d.push_back(k[i] * static_cast<int64_t>(i) % p);
    reduce(f);
    reduce(d);
    // Euclid over the integers modulo p: a remainder of degree 0 (not 0) is a unit.
    auto inverse = [p](int64_t a) {
      int64_t r = 1, e = p - 2;
      for (a %= p; e; e >>= 1, a = a * a % p)
        if (e & 1) r = r * a % p;
      return r;
    };
    while (!d.empty()) {
      const int64_t lead = inverse(d.back());
      while (f.size() >= d.size()) {
        const int64_t q = f.back() * lead % p;
        const size_t shift = f.size() - d.size();
        for (size_t i = 0; i < d.size(); ++i) f[shift + i] = ((f[shift + i] - q * d[i]) % p + p) % p;
        while (!f.empty() && f.back() == 0) f.pop_back();
      }
      std::swap(f, d);
    }
    if (f.size() == 1) return true;
  }
  return false;
}

// A sum in one name with small integer coefficients, a positive lead, no common divisor
// and no repeated factor (x^2 + 3·x + 2, 2·x^2 - 3·x - 1, the numerators of sums of
// fractions): its content is 1 and its square-free form the sum itself.
bool OwnSquareFreeForm(const ExprNode* e) {
  std::vector<int64_t> k;
  return CasSmallIntPolynomial(e, &k) && CasDistinctDegrees(e, k) && CasPrimitiveSquareFree(k);
}

// x·(x + 1)·(x - 1): a product of two or more distinct factors x + c in one name, c an
// integer: monic and without a repeated factor, its square-free form is the product
// multiplied out.
bool DistinctMonicLinearProduct(const ExprNode* e) {
  if (e->op != kOpProduct || e->argc < 2) return false;
  const ExprNode* x = nullptr;
  std::vector<const ExprNode*> seen;
  bool ok = true;
  CasForEachArg(e, [&](const ExprNode* f) {
    if (!ok) return;
    const ExprNode* name = f;
    if (f->op == kOpSum) {
      if (f->argc != 2 || CasFirst(f)->op != kOpInteger) {
        ok = false;
        return;
      }
      name = CasGetArg(f, 1);
    }
    ok = ok && name->op == kOpName && (!x || CasTreesEqual(x, name));
    x = name;
    for (const ExprNode* s : seen) ok = ok && !CasTreesEqual(s, f);
    seen.push_back(f);
  });
  return ok;
}

// x^2 + 2·r·x + r^2 (r ≠ 0 an integer): its square-free form is (x + r)^2.
bool MonicSquare(const ExprNode* e, const ExprNode** x, int64_t* root) {
  std::vector<int64_t> k;
  if (!CasSmallIntPolynomial(e, &k, x) || !CasDistinctDegrees(e, k) || k.size() != 3 || k[2] != 1 || k[1] % 2 != 0 ||
      k[1] == 0)
    return false;
  *root = k[1] / 2;
  return *root * *root == k[0] && *root >= -0x7FFF && *root <= 0x7FFF;
}

ExprNode* SquareFreeFormWhole(ExprNode* e) {
  if (HoldsFractionInTerms(e) || IsError(e)) return e;
  ExprNode* wrapped = CasWrapForFactor(e);
  if (IsError(wrapped)) return wrapped;
  ExprNode* content = nullptr;
  ExprNode* primitive = CasContentByVars(wrapped, &content, false);
  if (IsError(primitive)) {
    CasFreeTree(content);
    return primitive;
  }
  return CasStripAndReeval(CasMul(content, CasSquareFreeExpr(primitive)));
}

}  // namespace

bool CasPrimitiveSquareFree(const std::vector<int64_t>& k) {
  if (k.size() < 2 || k.back() <= 0) return false;
  int64_t g = 0;
  for (const int64_t c : k) g = std::gcd(g, c);
  return g == 1 && (k.size() == 2 || SquareFreeModPrime(k));
}

ExprNode* CasSquareFreeForm(ExprNode* e) {
  ExprNode* fast = nullptr;
  const ExprNode* x = nullptr;
  int64_t root = 0;
  if (OwnSquareFreeForm(e)) fast = CasCopyTree(e);
  else if (DistinctMonicLinearProduct(e)) fast = CasEvalAndExpand(CasCopyTree(e));
  else if (MonicSquare(e, &x, &root))
    fast = CasEval(CasPow(CasEval(CasAdd(CasIntegerFromInt(static_cast<int32_t>(root)), CasCopyTree(x))),
                          CasIntegerFromInt(2)));
  if (fast) {
    CasFreeTree(e);
    return fast;
  }
  return SquareFreeFormWhole(e);
}

ExprNode* CasSquareFreeQuotient(ExprNode* e) {
  if (IsError(e)) return e;
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  CasCombineSplitOnce(e, &num, &den);
  num = CasSquareFreeForm(num);
  if (IsOne(den)) {
    CasFreeTree(den);
    return num;
  }
  return CasDiv(num, CasSquareFreeForm(den));
}

// --- factorOut ---

namespace {

bool IsRelationOp(int op) { return (op >= kOpEqual && op <= kOpGreaterEqual) || op == kOpNotEqual; }

bool IsLogicalOp(int op) { return op >= kOpAnd && op <= kOpXor; }

// d·(s/d), the quotient expanded (in assist mode the division node evaluated
// as it stands), unsimplified so that d is not multiplied back in.
ExprNode* TimesQuotient(ExprNode* s, const ExprNode* d) {
  ExprNode* q = CasGetAssistMode() ? CasEval(CasMakeBinary(kOpDivide, s, CasCopyTree(d)))
                                   : CasEvalAndExpand(CasDiv(s, CasCopyTree(d)));
  if (IsError(q)) return q;
  return CasMakeBinaryPlain(kOpProduct, CasCopyTree(d), q);
}

}  // namespace

ExprNode* CasFactorOut(ExprNode* node) {
  if (node->argc != 2) return CasFailWithError(node, kCasArgCount);
  const int dop = CasGetArg(node, 1)->op;
  if (dop == kOpString || dop == kOpList || dop == kOpMatrix || (IsRelationOp(dop) && dop != kOpEqual) ||
      IsLogicalOp(dop))
    return CasFailWithError(node, kCasWrongType);
  if (CasCheckBinaryArgsEq(&node)) return node;
  ExprNode* e = nullptr;
  ExprNode* d = nullptr;
  CasSplitBinary(node, &e, &d);
  if (CasIsNonAlgebraicArg(d)) {
    CasFreeTree(e);
    CasFreeTree(d);
    return CasMakeError(kCasWrongType);
  }
  if (IsIntegerLeaf(d, 0)) {
    CasFreeTree(e);
    CasFreeTree(d);
    return CasMakeError(kCasUndefined);
  }
  ExprNode* r = nullptr;
  if (IsRelationOp(e->op)) {
    ExprNode* a = nullptr;
    ExprNode* b = nullptr;
    const int op = e->op;
    CasSplitBinary(e, &a, &b);
    r = CasMakeBinaryPlain(op, TimesQuotient(a, d), TimesQuotient(b, d));
  } else {
    r = TimesQuotient(e, d);
  }
  CasFreeTree(d);
  if (IsError(r)) return r;
  r = CasFinalForm(CasSortTerms(r));
  r->flags |= kNodeKeep;
  return r;
}
