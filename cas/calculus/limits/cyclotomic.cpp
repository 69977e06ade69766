// Cyclotomic factors of binomials. The cyclotomic polynomials are built on
// term lists with integer coefficients in a formal variable and only at the
// end made homogeneous in (X, Y) and turned into expressions.
#include "cas/calculus/limits/cyclotomic.h"

#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/poly_gcd.h"
#include "cas/algebra/term_list.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/integer_functions.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"

namespace {

// The error node of a root that is not exact.
constexpr int kNoExactRoot = 155;

bool IsError(const ExprNode* t) { return t && t->op == kOpError; }

bool IsIntegerLeaf(const ExprNode* t) { return t && t->op == kOpInteger; }

// The value of an integer leaf of at most 15 bits' magnitude; false when t
// is none or larger.
bool SmallInt(const ExprNode* t, int* value) {
  if (!IsIntegerLeaf(t)) return false;
  BigInt* limit = BigIntFromInt(0x7FFF);
  const bool fits = BigIntCompareMagnitude(CasLeafBigInt(t), limit) != 1;
  BigIntFree(limit);
  if (fits) *value = BigIntToInt(CasLeafBigInt(t));
  return fits;
}

// The distinct primes of n ≥ 2 in increasing order.
std::vector<int> DistinctPrimes(int n) {
  std::vector<int> primes;
  ExprNode* leaf = CasIntegerFromInt(n);
  ExprNode* pairs = CasFactorFull(CasLeafBigInt(leaf));
  CasFreeTree(leaf);
  for (int k = 0; k < pairs->argc; ++k) primes.push_back(BigIntToInt(CasLeafBigInt(CasGetArg(CasGetArg(pairs, k), 0))));
  CasFreeTree(pairs);
  for (size_t i = 1; i < primes.size(); ++i)
    for (size_t j = i; j > 0 && primes[j - 1] > primes[j]; --j) std::swap(primes[j - 1], primes[j]);
  return primes;
}

// The term list X^k − 1.
ExprNode* PowerMinusOne(int k) {
  ExprNode* list = CasNewNode(kOpList, 0);
  CasAppendArg(list, CasMakeTermAt(k, CasIntegerFromByte(1)));
  CasAppendArg(list, CasMakeTermAt(0, CasIntegerFromInt(-1)));
  return list;
}

ExprNode* ConstantList(int c) {
  ExprNode* list = CasNewNode(kOpList, 0);
  CasAppendArg(list, CasMakeTermAt(0, CasIntegerFromInt(c)));
  return list;
}

// The collected Φ_f(X) of a squarefree f with the given primes (two or more).
ExprNode* SquareFreeCyclotomic(int f, const std::vector<int>& primes) {
  const int m = static_cast<int>(primes.size());
  if (m == 2) {
    // Φ_pq = (X^pq − 1)(X − 1) / ((X^p − 1)(X^q − 1)).
    ExprNode* num = CasPolyExprMul(PowerMinusOne(f), PowerMinusOne(1));
    ExprNode* den = CasPolyExprMul(PowerMinusOne(primes[0]), PowerMinusOne(primes[1]));
    return CasPolyExactDivide(num, den);
  }
  // The Moebius product: the factors of sign +1 first, so that every
  // division after them is exact.
  ExprNode* p = ConstantList(1);
  for (int pass = 0; pass < 2; ++pass) {
    for (unsigned mask = 0; mask < (1u << m); ++mask) {
      int size = 0;
      int product = 1;
      for (int i = 0; i < m; ++i) {
        if (mask & (1u << i)) {
          ++size;
          product *= primes[i];
        }
      }
      const bool positive = ((m - size) % 2) == 0;
      if (pass == 0 && positive) p = CasAddToExponents(p, product);
      if (pass == 1 && !positive) p = CasPolyExactDivide(p, PowerMinusOne(product));
      if (IsError(p)) return p;
    }
  }
  return p;
}

// x replaced by −x in e (consumed), re-evaluated.
ExprNode* NegateVariable(ExprNode* e, const ExprNode* x) {
  ExprNode* minusX = CasEval(CasMul(CasIntegerFromInt(-1), CasCopyTree(x)));
  ExprNode* r = CasSubstituteAndReeval(e, x, minusX);
  CasFreeTree(minusX);
  return r;
}

ExprNode* Negate(ExprNode* e) { return CasEval(CasMul(CasIntegerFromInt(-1), e)); }

// X^n − C^n with X = A'·x for the n-th root A' (consumed) of A and C (the
// root or base CasExactRoot gave with flag, consumed), n ≥ 2.
ExprNode* BinomialProduct(int n, ExprNode* rootA, const ExprNode* x, ExprNode* c, int flag) {
  ExprNode* X = CasEval(CasMul(rootA, CasCopyTree(x)));
  if (flag > 1) {
    // Only a root of order flag is exact: C^n = b^flag with X^(n/flag) in place of X.
    X = CasEval(CasPow(X, CasIntegerFromInt(n / flag)));
    n = flag;
  }
  return CasCyclotomicFactors(n, X, c);
}

}  // namespace

ExprNode* CasExactRoot(ExprNode* v, int k, int* flag) {
  *flag = 0;
  if (k == 1) {
    *flag = 1;
    return v;
  }
  if (IsIntegerLeaf(v)) {
    const bool negative = CasNumberSign(v) < 0;
    if (negative && k % 2 == 0) {
      CasFreeTree(v);
      return CasMakeError(kNoExactRoot);
    }
    if (negative) v = CasEval(CasMul(CasIntegerFromInt(-1), v));
    ExprNode* r = CasEval(CasPow(v, CasMakeFraction(1, static_cast<int16_t>(k))));
    ExprNode* out = nullptr;
    if (IsIntegerLeaf(r)) {
      *flag = 1;
      out = r;
    } else if (r->op == kOpPower && r->argc == 2 && IsIntegerLeaf(CasGetArg(r, 0)) &&
               CasGetArg(r, 1)->op == kOpFraction) {
      // b^(1/m) with m dividing k: the root of order k/m is exact.
      int num = 0;
      int den = 0;
      const ExprNode* e = CasGetArg(r, 1);
      if (SmallInt(CasGetArg(e, 0), &num) && SmallInt(CasGetArg(e, 1), &den) && num == 1 && den > 1 &&
          k % den == 0 && k / den > 1) {
        *flag = k / den;
        out = CasCopyTree(CasGetArg(r, 0));
      }
      CasFreeTree(r);
    } else {
      CasFreeTree(r);
    }
    if (!out) return CasMakeError(kNoExactRoot);
    return negative ? Negate(out) : out;
  }
  if (v->op == kOpProduct) {
    ExprNode* product = CasIntegerFromByte(1);
    while (v->argc > 0) {
      int f = 0;
      ExprNode* r = CasExactRoot(CasPopFirstArg(v), k, &f);
      if (f != 1) {
        // A factor whose root is exact only in part: the product's is not.
        CasFreeTree(r);
        CasFreeTree(v);
        CasFreeTree(product);
        return CasMakeError(kNoExactRoot);
      }
      product = CasMul(product, r);
    }
    CasFreeTree(v);
    *flag = 1;
    return CasEval(product);
  }
  if (v->op == kOpPower && v->argc == 2) {
    ExprNode* base = nullptr;
    ExprNode* e = nullptr;
    CasSplitBinary(v, &base, &e);
    e = CasEval(CasDiv(e, CasIntegerFromInt(k)));
    if (IsIntegerLeaf(e)) {
      *flag = 1;
      return CasEval(CasPow(base, e));
    }
    int num = 0;
    int den = 0;
    if (e->op == kOpFraction && SmallInt(CasGetArg(e, 0), &num) && SmallInt(CasGetArg(e, 1), &den) && num == 1 &&
        den > 1 && k % den == 0 && k / den > 1) {
      *flag = k / den;
      CasFreeTree(e);
      return base;
    }
    CasFreeTree(base);
    CasFreeTree(e);
    return CasMakeError(kNoExactRoot);
  }
  CasFreeTree(v);
  return CasMakeError(kNoExactRoot);
}

ExprNode* CasAddToExponents(ExprNode* collected, int k) {
  ExprNode* shifted = CasNewNode(kOpList, 0);
  CasTermWalk walk;
  for (ExprNode* t = CasPolyExprFirstTerm(collected, &walk); t; t = CasPolyExprNextTerm(&walk)) {
    int e = 0;
    SmallInt(CasTermExponent(t), &e);
    if (e + k > kCasMaxPolyDegree) {
      CasFreeTree(shifted);
      CasFreeTree(collected);
      CasThrow(kCasMemory);
      return CasMakeError(kCasMemory);  // only with no catch level open
    }
    CasAppendArg(shifted, CasMakeTermAt(e + k, CasCopyTree(CasTermCoeff(t))));
  }
  return CasPolyExprSub(shifted, collected);
}

ExprNode* CasScaleCyclotomic(ExprNode* collected, const ExprNode* Y, int h) {
  if (IsError(collected)) return collected;
  const int degree = CasPolyExprDegree(collected);
  ExprNode* out = CasNewNode(kOpList, 0);
  bool leading = true;
  while (collected->argc > 0) {
    ExprNode* t = CasPopFirstArg(collected);
    int e = 0;
    SmallInt(CasTermExponent(t), &e);
    ExprNode* c = CasCopyTree(CasTermCoeff(t));
    CasFreeTree(t);
    if (!leading) c = CasMul(c, CasPow(CasCopyTree(Y), CasIntegerFromInt(h * (degree - e))));
    leading = false;
    CasAppendArg(out, CasMakeTermAt(h * e, CasEval(c)));
  }
  CasFreeTree(collected);
  return out;
}

ExprNode* CasCyclotomic(int n, const ExprNode* X, const ExprNode* Y) {
  if (n <= 1) return CasEval(CasSub(CasCopyTree(X), CasCopyTree(Y)));
  const std::vector<int> primes = DistinctPrimes(n);
  int f = 1;
  for (int p : primes) f *= p;
  const int h = n / f;
  if (primes.size() == 1) {
    // Φ_(p^k)(X, Y) = Σ X^(h·i)·Y^(h·(p−1−i)), i from p − 1 down to 0.
    const int p = primes[0];
    ExprNode* sum = CasNewNode(kOpSum, 0);
    for (int i = p - 1; i >= 0; --i) {
      ExprNode* term = CasMul(CasPow(CasCopyTree(X), CasIntegerFromInt(h * i)),
                              CasPow(CasCopyTree(Y), CasIntegerFromInt(h * (p - 1 - i))));
      CasAppendArg(sum, CasEval(term));
    }
    return CasEval(CasSimplifySum(sum));
  }
  ExprNode* collected = CasScaleCyclotomic(SquareFreeCyclotomic(f, primes), Y, h);
  if (IsError(collected)) return collected;
  return CasTermListToSum(collected, CasCopyTree(X));
}

ExprNode* CasCyclotomicFactors(int n, ExprNode* X, ExprNode* Y) {
  if (n <= 1) return CasEval(CasSub(X, Y));
  ExprNode* product = CasNewNode(kOpProduct, 0);
  CasAppendArg(product, CasCyclotomic(n, X, Y));
  for (int i = 1; i <= (n + 1) / 2; ++i) {
    if (n % i == 0) CasAppendArg(product, CasCyclotomic(i, X, Y));
  }
  CasFreeTree(X);
  CasFreeTree(Y);
  return CasEval(CasSimplifyProduct(product));
}

ExprNode* CasFactorBinomial(ExprNode* e, const ExprNode* x, int* done) {
  *done = 0;
  ExprNode* list = CasCollectInVariable(CasCopyTree(e), x);
  int n = 0;
  if (!list || list->op != kOpList || CasPolyTermCount(list) != 2 || !CasIsPolynomialList(list) ||
      (n = CasPolyExprDegree(list)) < 2) {
    CasFreeTree(list);
    return e;
  }
  ExprNode* a = CasPolyExprCoeffAt(list, n);
  ExprNode* b = CasPolyExprCoeffAt(list, 0);
  CasFreeTree(list);
  const bool negative = CasIsRealNumber(a) && CasNumberSign(a) < 0;
  if (negative) {
    a = Negate(a);
    b = Negate(b);
  }
  if (IsIntegerLeaf(b) && CasNumberSign(b) == 0) {
    CasFreeTree(a);
    CasFreeTree(b);
    return e;
  }
  int flagA = 0;
  ExprNode* rootA = CasExactRoot(a, n, &flagA);
  if (flagA != 1) {
    CasFreeTree(rootA);
    CasFreeTree(b);
    return e;
  }
  // A·x^n + B = A·x^n − C^n with C the n-th root of −B.
  int flag = 0;
  ExprNode* c = CasExactRoot(Negate(CasCopyTree(b)), n, &flag);
  ExprNode* r = nullptr;
  if (flag >= 1) {
    r = BinomialProduct(n, rootA, x, c, flag);
    if (negative) r = Negate(r);
  } else if (n % 2 == 1) {
    // Odd n: A·x^n + C^n = −(A·(−x)^n − C^n).
    CasFreeTree(c);
    c = CasExactRoot(CasCopyTree(b), n, &flag);
    if (flag >= 1) {
      r = NegateVariable(BinomialProduct(n, rootA, x, c, flag), x);
      if (!negative) r = Negate(r);
    }
  }
  if (!r) {
    CasFreeTree(c);
    CasFreeTree(rootA);
  }
  CasFreeTree(b);
  if (!r || IsError(r)) {
    CasFreeTree(r);
    return e;
  }
  CasFreeTree(e);
  *done = 1;
  return r;
}

ExprNode* CasFactorBinomialTerms(ExprNode* factors, ExprNode* x) {
  if (!factors || factors->op != kOpList || factors->argc == 0) {
    CasFreeTree(factors);
    CasFreeTree(x);
    return CasIntegerFromByte(0);
  }
  ExprNode* product = CasIntegerFromByte(1);
  bool first = true;
  while (factors->argc > 0) {
    ExprNode* factor = CasTermListToSum(CasPopFirstArg(factors), CasCopyTree(x));
    if (!first && !IsError(factor)) {
      int done = 0;
      factor = CasFactorBinomial(factor, x, &done);
    }
    first = false;
    product = CasMul(product, factor);
  }
  CasFreeTree(factors);
  CasFreeTree(x);
  return CasEval(product);
}
