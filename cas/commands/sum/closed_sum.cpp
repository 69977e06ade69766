// Sums in closed form: short ranges term by term, the known infinite
// series, binomial sums, the pole test, polynomial partial sums and the
// antidifference (Gosper, telescoping) applied at the bounds.
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/complex_forms.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/poly_gcd.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/simplify.h"
#include "cas/algebra/solve_variable.h"
#include "cas/algebra/wrap.h"
#include "cas/calculus/limits/limits.h"
#include "cas/commands/sequence/sequence.h"
#include "cas/commands/sum/sum.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

namespace {

constexpr int kOpLn = 19;
constexpr int kOpNCr = 104;
constexpr int kOpAbs = 16;
// Exponents of the even-power series: n! and B(n) are computed exactly.
constexpr int kMaxSeriesExponent = 255;

// The sign is not tested, so -255 passes too; EvenPowerOfLinear excludes negative values itself.
bool IsByteInteger(const ExprNode* t) {
  return t && t->op == kOpInteger && BigIntCompareMagnitudeInt(CasLeafBigInt(t), 255) != 1;
}

bool FreeOf(const ExprNode* t, const ExprNode* k) { return !CasContainsTree(k, t); }

// Whether a and b (borrowed) are the same expression after expansion.
bool SameExpanded(const ExprNode* a, const ExprNode* b) {
  // Expanding the difference makes k·(k + 1) equal to k² + k. An identity that the expansion does
  // not reduce to 0 counts as different.
  ExprNode* d = CasEvalAndExpand(CasSub(CasCopyTree(a), CasCopyTree(b)));
  const bool zero = CasIsZero(d);
  CasFreeTree(d);
  return zero;
}

// m·k + c as a tree.
ExprNode* Linear(const ExprNode* k, int m, int c) {
  return CasAdd(CasMul(CasIntegerFromInt(m), CasCopyTree(k)), CasIntegerFromInt(c));
}

bool IsLinear(const ExprNode* t, const ExprNode* k, int m, int c) {
  ExprNode* l = Linear(k, m, c);
  const bool same = SameExpanded(t, l);
  CasFreeTree(l);
  return same;
}

bool IsFactorialOfK(const ExprNode* t, const ExprNode* k) {
  return t->op == kOpFactorial && CasTreesEqual(CasFirst(t), k);
}

// The even exponent n (2..255) of a power of a linear m·k + c, else 0.
int EvenPowerOfLinear(const ExprNode* t, const ExprNode* k, int m, int c) {
  if (t->op != kOpPower) return 0;
  const ExprNode* e = CasGetArg(t, 1);
  // The size test must come before the conversion to int. For m = 2 and c = -1, (2·k - 1)^4
  // answers 4, while (2·k - 1)^3 and a bare 2·k - 1 answer 0.
  if (!IsByteInteger(e) || BigIntIsNegative(CasLeafBigInt(e))) return 0;
  const int n = BigIntToInt(CasLeafBigInt(e));
  if (n < 2 || n > kMaxSeriesExponent || n % 2 != 0) return 0;
  return IsLinear(CasFirst(t), k, m, c) ? n : 0;
}

// (-1)^(1-k) as a factor of a denominator.
bool IsAlternatingSign(const ExprNode* t, const ExprNode* k) {
  // Since (-1)^(1-k) = (-1)^(k-1), dividing by it gives signs that start with plus at k = 1.
  if (t->op != kOpPower || !CasIsMinusOne(CasFirst(t))) return false;
  return IsLinear(CasGetArg(t, 1), k, -1, 1);
}

bool IsAtLeastOne(const ExprNode* a) {
  ExprNode* one = CasMakeOne();
  // CasCompareNumeric is read throughout this file as 0 for equal, 1 for first greater, 2 for
  // first less and 3 for undecided. Infinity is excluded because it cannot serve as a finite shift
  // of the index.
  const int order = CasCompareNumeric(a, one);
  CasFreeTree(one);
  return a->op != kOpInfinity && (order == 0 || order == 1);
}

ExprNode* Factorial(int n) {
  return CasIntegerFromBigIntTake(BigIntFactorial(BigIntFromInt(n)));
}

// The known value of the series of code with exponent n.
ExprNode* SeriesValue(int code, int n) {
  auto ln2 = [] { return CasMakeUnaryEval(kOpLn, CasMakeTwo()); };
  switch (code) {
    // The sum of 1/k^n from k = 1 for even n, (2π)^n·|B(n)|/(2·n!); n = 2 gives 4π²/4 · 1/6 =
    // π²/6.
    case 1:
      return CasMul(CasDiv(CasPow(CasMakeTwoPi(), CasIntegerFromInt(n)), CasMul(CasMakeTwo(), Factorial(n))),
                    CasBernoulliAbs(n));
    case 2:
    // Code 2 is the sum of 1/(2k-1)^n from k = 1, which is π²/8 for n = 2. Code 12 has 2k+1 in its
    // place and also starts at 1, so the leading term 1 is missing and is taken off.
    case 12: {
      ExprNode* v = CasMul(CasDiv(CasMul(CasSub(CasPow(CasMakeTwo(), CasIntegerFromInt(n)), CasMakeOne()),
                                         CasPow(CasMakePi(), CasIntegerFromInt(n))),
                                  CasMul(CasMakeTwo(), Factorial(n))),
                           CasBernoulliAbs(n));
      return code == 12 ? CasSub(v, CasMakeOne()) : v;
    }
    // The sum of (-1)^(k-1)/k^n from k = 1; n = 2 gives (2 - 1)·π²/2 · 1/6 = π²/12.
    case 3:
      return CasMul(CasDiv(CasMul(CasSub(CasPow(CasMakeTwo(), CasIntegerFromInt(n - 1)), CasMakeOne()),
                                  CasPow(CasMakePi(), CasIntegerFromInt(n))),
                           Factorial(n)),
                    CasBernoulliAbs(n));
    // Codes 4 to 8 start at k = 0 and have the terms 1/k!, (-1)^k/k!, (-1)^k/(k+1), (-1)^k/(2k+1)
    // and (-1)^k/(3k+1).
    case 4: return CasMakeE();
    case 5: return CasPow(CasMakeE(), CasMakeMinusOne());
    case 6: return ln2();
    case 7: return CasDiv(CasMakePi(), CasIntegerFromInt(4));
    case 8:
      return CasDiv(CasAdd(CasDiv(CasMakePi(), CasPow(CasMakeThree(), CasMakeHalf())), ln2()), CasMakeThree());
    // The sum of (-1)^(k-1)/(k·(k+1)) from k = 1.
    case 9: return CasSub(CasMul(CasMakeTwo(), ln2()), CasMakeOne());
    // Codes 10 and 11 are the sums of k³/k! and (k+1)³/k! from k = 0.
    case 10: return CasMul(CasMakeFive(), CasMakeE());
    case 11: return CasMul(CasIntegerFromInt(15), CasMakeE());
    default: return CasMakeZero();
  }
}

// Where each series of the table starts.
int NaturalStart(int code) {
  // These starts must agree with the values in SeriesValue, because CasSumKnownSeries subtracts
  // the terms between this index and the requested start.
  switch (code) {
    case 1: case 2: case 12: case 3: case 9: return 1;
    default: return 0;
  }
}

// Result of one table lookup. A code of 0 means no match, and coefficient is set exactly when code
// is not 0; whoever receives the match then owns it. diverges is set with code 0, so it has to be
// tested separately.
struct Match {
  int code = 0;
  int n = 0;               // exponent of the even-power series
  ExprNode* coefficient = nullptr;
  bool shifted = false;    // denominator k: the summand moved one down
  bool diverges = false;   // a series like 1/k: the value N·∞
};

// The match of one term N/D (borrowed) against the table.
Match MatchTerm(const ExprNode* num, const ExprNode* den, const ExprNode* k) {
  Match m;
  // A numerator with k can match in two ways: divided by (-1)^k it becomes constant, or it is a
  // cube over k!. For 3·(-1)^k the quotient t is 3 and becomes the coefficient.
  if (!FreeOf(num, k)) {
    ExprNode* sign = CasPow(CasMakeMinusOne(), CasCopyTree(k));
    ExprNode* t = CasEvalAndExpand(CasDiv(CasCopyTree(num), sign));
    if (FreeOf(t, k)) {
      // Alternating: (-1)^k times t over D.
      int n = 0;
      if (IsFactorialOfK(den, k)) {
        m.code = 5;
      } else if (IsLinear(den, k, 2, 1)) {
        m.code = 7;
      } else if (IsLinear(den, k, 3, 1)) {
        m.code = 8;
      } else if (IsLinear(den, k, 1, 1)) {
        m.code = 6;
      } else if (CasTreesEqual(den, k)) {
        // Replacing k by k + 1 turns (-1)^k/k into -(-1)^k/(k+1), which is code 6 with the sign
        // turned. The caller has to lower the start by one to match, as shifted tells it.
        m.code = 6;
        m.shifted = true;
        t = CasMul(CasMakeMinusOne(), t);
      } else if ((n = EvenPowerOfLinear(den, k, 1, 0)) != 0) {
        // (-1)^k/k^n is minus the series (-1)^(k-1)/k^n.
        m.code = 3;
        m.n = n;
        t = CasMul(CasMakeMinusOne(), t);
      } else {
        // The denominator is compared in expanded form, so k² + k matches as well. The table's
        // sign is (-1)^(k-1), hence the minus.
        ExprNode* kk1 = CasMul(CasCopyTree(k), Linear(k, 1, 1));
        const bool nine = SameExpanded(den, kk1);
        CasFreeTree(kk1);
        if (nine) {
          m.code = 9;
          t = CasMul(CasMakeMinusOne(), t);
        }
      }
      if (m.code) {
        m.coefficient = t;
        return m;
      }
      CasFreeTree(t);
      return m;
    }
    CasFreeTree(t);
    if (IsFactorialOfK(den, k)) {
      // The quotient is free of k exactly when the numerator is a constant times k³, and it is
      // then the coefficient; the same test with (k+1)³ follows.
      ExprNode* c = CasEvalAndExpand(CasDiv(CasCopyTree(num), CasPow(CasCopyTree(k), CasMakeThree())));
      if (FreeOf(c, k)) {
        m.code = 10;
        m.coefficient = c;
        return m;
      }
      CasFreeTree(c);
      c = CasEvalAndExpand(CasDiv(CasCopyTree(num), CasPow(Linear(k, 1, 1), CasMakeThree())));
      if (FreeOf(c, k)) {
        m.code = 11;
        m.coefficient = c;
        return m;
      }
      CasFreeTree(c);
    }
    return m;
  }
  // N free of k: D = C·R with C free of k.
  ExprNode* c = CasMakeOne();
  ExprNode* r = CasMakeOne();
  // Constant factors of the denominator go to c and the rest to r, so 3·k² gives c = 3, r = k² and
  // in the end the coefficient N/3.
  if (den->op == kOpProduct) {
    for (int i = 0; i < den->argc; ++i) {
      const ExprNode* f = CasGetArg(den, i);
      if (FreeOf(f, k)) c = CasMul(c, CasCopyTree(f));
      else r = CasMul(r, CasCopyTree(f));
    }
  } else if (FreeOf(den, k)) {
    c = CasMul(c, CasCopyTree(den));
  } else {
    r = CasMul(r, CasCopyTree(den));
  }
  int n = 0;
  if ((n = EvenPowerOfLinear(r, k, 1, 0)) != 0) {
    m.code = 1;
  } else if ((n = EvenPowerOfLinear(r, k, 2, -1)) != 0) {
    m.code = 2;
  } else if ((n = EvenPowerOfLinear(r, k, 2, 1)) != 0) {
    m.code = 12;
  } else if (IsFactorialOfK(r, k)) {
    m.code = 4;
  } else if (r->op == kOpProduct && r->argc == 2 && IsAlternatingSign(CasGetArg(r, 0), k)) {
    // The sign is looked for as the first factor of the product; in another position the term
    // stays unmatched.
    n = EvenPowerOfLinear(CasGetArg(r, 1), k, 1, 0);
    if (n) m.code = 3;
  } else if (r->op == kOpProduct && r->argc == 3 && IsAlternatingSign(CasGetArg(r, 0), k)) {
    ExprNode* rest = CasMul(CasCopyTree(CasGetArg(r, 1)), CasCopyTree(CasGetArg(r, 2)));
    ExprNode* kk1 = CasMul(CasCopyTree(k), Linear(k, 1, 1));
    if (SameExpanded(rest, kk1)) m.code = 9;
    CasFreeTree(rest);
    CasFreeTree(kk1);
  }
  if (m.code) {
    m.n = n;
    // c is consumed by this division, which is why the path without a match frees it separately.
    m.coefficient = CasDiv(CasCopyTree(num), c);
    CasFreeTree(r);
    return m;
  }
  CasFreeTree(c);
  // 1/(m·k + c) and 1/(m·k + c)^e with e < 1 diverge.
  const ExprNode* base = r->op == kOpPower ? CasFirst(r) : r;
  // A denominator without a power counts as exponent 1 and diverges. In a power the exponent must
  // be known to be less than 1, as in k^(1/2); an undecided comparison does not count as
  // divergence.
  bool belowOne = true;
  if (r->op == kOpPower) {
    ExprNode* one = CasMakeOne();
    belowOne = CasCompareNumeric(CasGetArg(r, 1), one) == 2;
    CasFreeTree(one);
  }
  if (belowOne && !FreeOf(base, k) && CasIsPolynomialInVar(base, k) && CasDegreeIn(base, k) == 1) m.diverges = true;
  CasFreeTree(r);
  return m;
}

}  // namespace

// Builds B(0) to B(n) in exact arithmetic, since the recurrence needs the earlier ones, and
// returns the absolute value of the last. A negative n gives 0.
ExprNode* CasBernoulliAbs(int n) {
  if (n < 0) return CasMakeZero();
  std::vector<ExprNode*> b;
  b.push_back(CasMakeOne());
  // B(1) = -1/2 is the one odd member that is not 0, so it is entered before the loop, whose
  // shortcut sets odd indices to 0.
  b.push_back(CasMakeMinusHalf());
  for (int i = 2; i <= n; ++i) {
    CasCheckBreak();
    // B(i) = -1/(i+1) · sum over j < i of nCr(i+1, j)·B(j); odd ones vanish.
    if (i % 2 == 1) {
      b.push_back(CasMakeZero());
      continue;
    }
    // For i = 2 the total is 1·1 + 3·(-1/2) = -1/2, and -1/3 of that gives B(2) = 1/6.
    ExprNode* total = CasMakeZero();
    BigInt* binomial = BigIntFromByte(1);  // nCr(i+1, 0)
    for (int j = 0; j < i; ++j) {
      if (!CasIsZero(b[static_cast<size_t>(j)]))
        total = CasAdd(total, CasMul(CasIntegerFromBigIntCopy(binomial), CasCopyTree(b[static_cast<size_t>(j)])));
      // nCr(i+1, j+1) = nCr(i+1, j)·(i+1-j)/(j+1)
      BigInt* scaled = BigIntMul(binomial, BigIntFromInt(i + 1 - j));
      BigInt* rest = nullptr;
      // The division is exact because the quotient is again a binomial coefficient, so the
      // remainder can be dropped.
      binomial = BigIntDivMod(scaled, BigIntFromInt(j + 1), &rest);
      BigIntFree(rest);
    }
    BigIntFree(binomial);
    b.push_back(CasDiv(CasMul(CasMakeMinusOne(), total), CasIntegerFromInt(i + 1)));
  }
  ExprNode* result = b[static_cast<size_t>(n)];
  // The slot is cleared so that the loop freeing the table does not free the result.
  b[static_cast<size_t>(n)] = nullptr;
  for (ExprNode* t : b) CasFreeTree(t);
  if (result->op == kOpInteger || result->op == kOpFraction) {
    // The sign of a fraction sits in its numerator: B(4) = -1/30 is returned as 1/30.
    const ExprNode* num = result->op == kOpFraction ? CasFirst(result) : result;
    if (BigIntIsNegative(CasLeafBigInt(num))) result = CasMul(CasMakeMinusOne(), result);
  }
  return result;
}

// Consumes t and hands out num and den as owned trees. A tree in which no denominator is found
// comes back whole as num over 1.
void CasSumSplitNumDen(ExprNode* t, ExprNode** num, ExprNode** den) {
  switch (t->op) {
    case kOpFraction: {
      ExprNode* n = nullptr;
      ExprNode* d = nullptr;
      CasSplitBinary(t, &n, &d);
      *num = n;
      *den = d;
      return;
    }
    case kOpPower: {
      const ExprNode* e = CasGetArg(t, 1);
      // In an exponent that is a product the first factor decides the sign: 2^(-3·k) becomes 1
      // over 2^(3·k). The terms of an exponent that is a sum are not examined.
      const ExprNode* lead = e->op == kOpProduct ? CasFirst(e) : e;
      const bool negative = (lead->op == kOpInteger && BigIntIsNegative(CasLeafBigInt(lead))) ||
                            (lead->op == kOpFraction && BigIntIsNegative(CasLeafBigInt(CasFirst(lead)))) ||
                            (lead->op == kOpDecimal && CasSignOf(lead) == 2);
      if (!negative) break;
      ExprNode* base = nullptr;
      ExprNode* exponent = nullptr;
      CasSplitBinary(t, &base, &exponent);
      exponent = CasMul(CasMakeMinusOne(), exponent);
      // An odd power of abs keeps one abs outside: abs(x)^m = abs(x)^(m-1)·abs(x).
      if (base->op == kOpAbs && exponent->op == kOpInteger && BigIntTestBit(CasLeafBigInt(exponent), 0) &&
          !CasIsOne(exponent)) {
        ExprNode* copy = CasCopyTree(base);
        *den = CasMul(CasPow(base, CasSub(exponent, CasMakeOne())), copy);
      } else {
        *den = CasIsOne(exponent) ? (CasFreeTree(exponent), base) : CasPow(base, exponent);
      }
      *num = CasMakeOne();
      return;
    }
    case kOpProduct: {
      ExprNode* n = CasMakeOne();
      ExprNode* d = CasMakeOne();
      // Each factor is split by itself and the parts are multiplied up, so 3·k^(-2)·(k+1)^(-1)
      // gives 3 over k²·(k+1).
      while (t->argc > 0) {
        ExprNode* fn = nullptr;
        ExprNode* fd = nullptr;
        CasSumSplitNumDen(CasPopFirstArg(t), &fn, &fd);
        n = CasMul(n, fn);
        d = CasMul(d, fd);
      }
      CasFreeTree(t);
      *num = n;
      *den = d;
      return;
    }
    case kOpComplex: {
      // Fractional parts: the lcm of their denominators becomes the denominator.
      ExprNode* c = CasMakeOne();
      for (int i = 0; i < 2; ++i) {
        const ExprNode* part = CasGetArg(t, i);
        if (part && part->op == kOpFraction) {
          ExprNode* d = CasCopyTree(CasGetArg(part, 1));
          // The gcd is taken of copies because the next line consumes c and d. For 1/2 + i/3, c
          // goes from 1 to 2 to 6, and the result is 3 + 2i over 6.
          ExprNode* g = CasExprGcd(CasCopyTree(c), CasCopyTree(d));
          c = CasDiv(CasMul(c, d), g);
        }
      }
      if (!CasIsOne(c)) {
        *num = CasMul(t, CasCopyTree(c));
        *den = c;
        return;
      }
      CasFreeTree(c);
      break;
    }
    default:
      break;
  }
  *num = t;
  *den = CasMakeOne();
}

ExprNode* CasSumKnownSeries(ExprNode* f, const ExprNode* k, ExprNode* a, int* code, ExprNode** remainder,
                            bool split) {
  *code = 0;
  if (remainder) *remainder = nullptr;
  // A sum is looked up term by term: matched terms add to value and the others gather in rest. The
  // inner calls pass split = false, so a term is not split again.
  if (split && f->op == kOpSum) {
    ExprNode* value = CasMakeZero();
    ExprNode* rest = CasMakeZero();
    while (f->argc > 0) {
      ExprNode* term = CasPopFirstArg(f);
      int c = 0;
      // The lookup gets copies, because an unmatched term is still needed for rest and a for the
      // terms after it.
      ExprNode* v = CasSumKnownSeries(CasCopyTree(term), k, CasCopyTree(a), &c, nullptr, false);
      if (c && v) {
        value = CasAdd(value, v);
        CasFreeTree(term);
      } else {
        CasFreeTree(v);
        rest = CasAdd(rest, term);
      }
    }
    CasFreeTree(f);
    CasFreeTree(a);
    // A total of 0 counts as no match even if matched terms cancelled out. Nothing is lost, as
    // CasSumClosedForm passed a copy and goes on with the full summand.
    if (!CasIsZero(value) && value->op != kOpError) {
      *code = 1;
      if (remainder && !CasIsZero(rest)) *remainder = rest;
      else CasFreeTree(rest);
      return value;
    }
    CasFreeTree(value);
    CasFreeTree(rest);
    return nullptr;
  }
  ExprNode* term = CasCombineTree(CasDecimalsToFractions(f));
  // The first round tries the term as it stands, the second with k replaced by k + a and the start
  // moved to 0. 1/(k-2)! from 2 fails at first, then becomes 1/k! from 0 and matches e.
  for (int attempt = 0; attempt < 2; ++attempt) {
    ExprNode* num = nullptr;
    ExprNode* den = nullptr;
    CasSumSplitNumDen(CasCopyTree(term), &num, &den);
    Match m = MatchTerm(num, den, k);
    if (m.diverges) {
      CasFreeTree(den);
      CasFreeTree(term);
      CasFreeTree(a);
      *code = 1;
      return CasMul(num, CasMakePlusInfinity());
    }
    CasFreeTree(num);
    CasFreeTree(den);
    if (m.code) {
      // The first terms before the given start are taken off the table's
      // value; the denominator-k form counts from one index lower, with its
      // own (shifted) summand.
      ExprNode* start = m.shifted ? CasSub(CasCopyTree(a), CasMakeOne()) : CasCopyTree(a);
      ExprNode* summand = CasCopyTree(term);
      if (m.shifted) {
        // The summand must follow the lowered start: its value at k + 1 now stands at k, so the
        // terms subtracted below are the right ones.
        ExprNode* next = Linear(k, 1, 1);
        CasSubstituteReeval2(&summand, k, next);
        CasFreeTree(next);
      }
      ExprNode* natural = CasIntegerFromInt(NaturalStart(m.code));
      ExprNode* value = CasMul(m.coefficient, SeriesValue(m.code, m.n));
      const int order = CasCompareNumeric(start, natural);
      bool ok = true;
      // For 1/k² from 3 the terms at 1 and 2, together 5/4, are taken off, which gives π²/6 - 5/4.
      if (order == 1) {
        bool failed = false;
        ExprNode* head = CasSumExplicit(summand, k, CasCopyTree(natural), CasSub(CasCopyTree(start), CasMakeOne()),
                                        &failed);
        // CasSumExplicit has consumed summand; the null keeps the common clean-up below from
        // freeing it a second time.
        summand = nullptr;
        if (failed) ok = false;
        value = CasSub(value, head);
      } else if (order != 0) {
        ok = false;  // the range reaches below the series' start, or is not a number
      }
      CasFreeTree(summand);
      CasFreeTree(natural);
      CasFreeTree(start);
      if (ok) {
        CasFreeTree(term);
        CasFreeTree(a);
        *code = m.code;
        return value;
      }
      CasFreeTree(value);
      // The series was recognised but its start does not fit, so the shifted round is not tried.
      break;
    }
    // Unmatched: the summand moved to start at 0 is tried once more.
    if (attempt > 0 || !IsAtLeastOne(a)) break;
    ExprNode* shift = CasAdd(CasCopyTree(k), CasCopyTree(a));
    CasSubstituteReeval2(&term, k, shift);
    CasFreeTree(shift);
    term = CasCombineTree(term);
    CasFreeTree(a);
    // The shift has absorbed the old start, so the new range begins at 0 and the comparison with
    // the series' start must use that.
    a = CasMakeZero();
  }
  CasFreeTree(term);
  CasFreeTree(a);
  return nullptr;
}

// Answers 0 for no pole found, 1 for a pole in the range and 2 when the solver returned an error,
// which the callers pass on as a break. Bounds that are neither real numbers nor infinite answer 0
// without a test. All arguments are borrowed.
int CasHasPoleInRange(const ExprNode* f, const ExprNode* k, const ExprNode* a, const ExprNode* b) {
  auto usable = [](const ExprNode* t) { return CasIsRealNumber(t) || t->op == kOpInfinity; };
  if (!usable(a) || !usable(b)) return 0;
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  CasSumSplitNumDen(CasCopyTree(f), &num, &den);
  CasFreeTree(num);
  if (FreeOf(den, k)) {
    CasFreeTree(den);
    return 0;
  }
  ExprNode* solutions = CasSolveForVariable(den, k);
  if (solutions->op == kOpError) {
    CasFreeTree(solutions);
    return 2;
  }
  int answer = 0;
  for (int i = 0; solutions->op == kOpList && i < solutions->argc && !answer; ++i) {
    const ExprNode* eq = CasGetArg(solutions, i);
    if (eq->op != kOpEqual || !CasTreesEqual(CasFirst(eq), k)) continue;
    const ExprNode* s = CasGetArg(eq, 1);
    ExprNode* d = CasSub(CasCopyTree(s), CasCopyTree(a));
    // The root must lie a whole number of steps from a and be known to lie between the bounds,
    // ends included. From 1 to 20, 1/(k-5) has s = 5 and d = 4, a pole; 1/(2k-1) has s = 1/2,
    // which no index reaches.
    if (d->op == kOpInteger && CasCompareNumeric(a, s) != 1 && CasCompareNumeric(s, b) != 1 &&
        CasCompareNumeric(a, s) != 3 && CasCompareNumeric(s, b) != 3)
      answer = 1;
    CasFreeTree(d);
  }
  CasFreeTree(solutions);
  return answer;
}

// Sums a two-term expression p(k) + q(k) in which neighbouring terms cancel. For 1/k - 1/(k+1), q
// = 1/k and p = -1/(k+1), so the partial sum is 1 - 1/(k+1). Consumes f, but on failure returns it
// unchanged with *failed set, so the caller has a tree to free either way.
ExprNode* CasTelescope(ExprNode* f, const ExprNode* k, bool* failed) {
  *failed = true;
  if (f->op != kOpSum || f->argc != 2) return f;
  const ExprNode* a = CasGetArg(f, 0);
  const ExprNode* b = CasGetArg(f, 1);
  ExprNode* next = Linear(k, 1, 1);
  ExprNode* one = CasMakeOne();
  ExprNode* result = nullptr;
  // Either term may play the part of q, so both orders are tried.
  for (int swap = 0; swap < 2 && !result; ++swap) {
    const ExprNode* p = swap ? b : a;
    const ExprNode* q = swap ? a : b;
    // -q(k+1) = p: the partial sums are q(1) + p(k).
    ExprNode* shifted = CasMul(CasMakeMinusOne(), CasSubstituteAndReeval(CasCopyTree(q), k, next));
    if (SameExpanded(shifted, p))
      result = CasAdd(CasSubstituteAndReeval(CasCopyTree(q), k, one), CasCopyTree(p));
    CasFreeTree(shifted);
  }
  CasFreeTree(next);
  CasFreeTree(one);
  if (!result) return f;
  // p and q point into f, so it can be freed only after the result has been built from copies.
  CasFreeTree(f);
  *failed = false;
  return result;
}

// Looks for T(k) with T(k) - T(k-1) = f(k), trying f combined into one quotient first and then
// expanded, since a method may fail on one form and succeed on the other. Consumes f. On failure
// the returned tree still belongs to the caller.
ExprNode* CasAntidifference(ExprNode* f, const ExprNode* k, bool* failed) {
  // The copy must be taken first, because combining consumes f.
  ExprNode* e = CasEvalAndExpand(CasCopyTree(f));
  ExprNode* n = CasCombineTree(f);
  ExprNode* t = n->op == kOpSum ? CasGosperTerms(CasCopyTree(n), k, failed) : CasGosper(CasCopyTree(n), k, failed);
  // A break ends the search at once and is returned; other failures go on to the expanded form.
  if (*failed && !CasIsErrorCode(t, kCasBreak)) {
    CasFreeTree(t);
    t = nullptr;
    // When both forms are the same tree, a second Gosper run would repeat the first, so just
    // telescoping remains for a sum of two terms.
    const bool differ = !CasTreesEqual(n, e);
    if (differ) {
      if (e->op != kOpSum) {
        t = CasGosper(CasCopyTree(e), k, failed);
      } else {
        t = CasGosperTerms(CasCopyTree(e), k, failed);
        if (*failed && e->argc == 2 && !CasIsErrorCode(t, kCasBreak)) {
          CasFreeTree(t);
          t = CasTelescope(CasCopyTree(e), k, failed);
        }
      }
    } else if (e->op == kOpSum && e->argc == 2) {
      t = CasTelescope(CasCopyTree(e), k, failed);
    } else {
      // t is null at this point; the zero gives the caller a tree to free, while *failed says that
      // it is no answer.
      t = CasMakeZero();
      *failed = true;
    }
  }
  CasFreeTree(e);
  CasFreeTree(n);
  return t;
}

// Tries the methods from cheapest to most general: explicit terms, known series or binomial sums,
// then T(b) - T(a-1), and explicit summation again as the last resort. f, a and b are consumed on
// each path.
ExprNode* CasSumClosedForm(ExprNode* f, const ExprNode* k, ExprNode* a, ExprNode* b, bool* failed, int retry) {
  *failed = false;
  // Up to ten terms are added directly; a reversed range has a negative difference and goes there
  // too.
  if (IsByteInteger(a) && IsByteInteger(b) &&
      BigIntToInt(CasLeafBigInt(b)) - BigIntToInt(CasLeafBigInt(a)) < 10)
    return CasSumExplicit(f, k, a, b, failed);
  ExprNode* partial = nullptr;
  // Adds the value of the series already recognised and clears partial, so it cannot be added or
  // freed twice.
  auto withPartial = [&](ExprNode* r) {
    if (!partial) return r;
    ExprNode* p = partial;
    partial = nullptr;
    return CasAdd(r, p);
  };
  // Ends the attempt: the operands and a pending partial value are freed, so nothing captured here
  // may be used after the call.
  auto giveUp = [&](ExprNode* r) {
    CasFreeTree(f);
    CasFreeTree(a);
    CasFreeTree(b);
    CasFreeTree(partial);
    *failed = true;
    return r;
  };
  if (CasIsPlusInfinity(b)) {
    int code = 0;
    ExprNode* rest = nullptr;
    ExprNode* v = CasSumKnownSeries(CasCopyTree(f), k, CasCopyTree(a), &code, &rest, true);
    if (code) {
      // With no terms left over, the table's value is the whole answer.
      if (!rest || f->op != kOpSum) {
        CasFreeTree(rest);
        CasFreeTree(f);
        CasFreeTree(a);
        CasFreeTree(b);
        return v;
      }
      partial = v;
      CasFreeTree(f);
      // From here on f holds the unmatched terms alone, and a later success has to add partial to
      // its result.
      f = rest;
    } else {
      CasFreeTree(v);
    }
  } else if (CasIsZero(a) || CasIsKnownPositive(a)) {
    // Binomial sums: f = c·nCr(b, k) with c free of k.
    ExprNode* binomial = CasEval(CasMakeBinary(kOpNCr, CasCopyTree(b), CasCopyTree(k)));
    // The quotient is free of k when f is a constant times nCr(b, k). The full row from 0 to b
    // sums to 2^b, so a start of 2 gives 2^b less the terms at 0 and 1, that is 2^b - 1 - b.
    ExprNode* c = CasEvalAndExpand(CasDiv(CasCopyTree(f), binomial));
    if (FreeOf(c, k)) {
      ExprNode* r = CasMul(c, CasPow(CasMakeTwo(), CasCopyTree(b)));
      if (!CasIsZero(a)) {
        const int16_t lo = CasNodeToSmallInt(a);
        bool explicitFailed = false;
        ExprNode* head = CasSumExplicit(CasCopyTree(f), k, CasMakeZero(), CasIntegerFromInt(lo - 1), &explicitFailed);
        if (lo < 6) head = CasSimplifyCore(head);
        r = CasSub(r, head);
      }
      CasFreeTree(f);
      CasFreeTree(a);
      CasFreeTree(b);
      return withPartial(r);
    }
    CasFreeTree(c);
  }
  // This test must come before the antidifference: the difference of its values at the two ends
  // can be finite although a term between them is undefined.
  const int pole = CasHasPoleInRange(f, k, a, b);
  if (pole == 1) return giveUp(CasNewNode(kOpLimitMarker, 0));
  if (pole == 2) return giveUp(CasMakeError(kCasBreak));
  bool noAntidifference = false;
  ExprNode* t;
  if (CasIsPolynomialInVar(f, k)) {
    t = CasSeqPartialSums(CasCopyTree(f), CasCopyTree(k), CasCopyTree(k));
    // The marker stands for a degree above the limit of CasSeqPartialSums; the terms are then
    // added one by one.
    noAntidifference = t->op == kOpLimitMarker;
  } else {
    t = CasAntidifference(CasCopyTree(f), k, &noAntidifference);
  }
  if (!noAntidifference) {
    ExprNode* x;
    ExprNode* lower;
    // The sum from a to b is T(b) - T(a-1), so k from 3 gives b²/2 + b/2 - 3. From 0 the term at 0
    // goes into x and T(0) is subtracted, which avoids T(-1): for k + 1, x = 1 and T = k²/2 +
    // 3k/2.
    if (CasIsZero(a)) {
      ExprNode* zero = CasMakeZero();
      x = CasSubstituteAndReeval(CasCopyTree(f), k, zero);
      CasFreeTree(zero);
      lower = CasMakeZero();
    } else {
      x = CasMakeZero();
      lower = CasSub(CasCopyTree(a), CasMakeOne());
    }
    if (partial) {
      x = CasAdd(x, partial);
      // x owns the value now; without the null, giveUp would free it again.
      partial = nullptr;
    }
    if (CasIsSignedInfinity(t)) {
      CasFreeTree(x);
      CasFreeTree(lower);
      CasFreeTree(f);
      CasFreeTree(a);
      CasFreeTree(b);
      return t;
    }
    if (CasContainsOp(t, kOpImaginary) || retry) t = CasRectangularForm(CasEval(CasStripWrapperNodes(t)));
    // Limits also serve an infinite upper bound or a T undefined at the end point. The copy for
    // low has to be made before the next call consumes t.
    ExprNode* low = CasLimitAt(CasCopyTree(t), CasCopyTree(k), lower, CasMakeOne(), 0);
    ExprNode* up = CasLimitAt(t, CasCopyTree(k), CasCopyTree(b), CasMakeMinusOne(), 0);
    if (!low || !up || low->op == kOpLimitMarker || up->op == kOpLimitMarker) {
      CasFreeTree(low);
      CasFreeTree(x);
      // up, when there is one, becomes the answer and is not freed; low and x are unknown to
      // giveUp and are freed here.
      return giveUp(up ? up : CasNewNode(kOpLimitMarker, 0));
    }
    ExprNode* r = CasEvalAndExpand(CasAdd(CasSub(CasEval(up), CasEval(low)), x));
    CasFreeTree(f);
    CasFreeTree(a);
    CasFreeTree(b);
    return CasCombineTree(r);
  }
  // A break is passed on, since adding the terms one by one would carry on with work that was
  // stopped.
  if (CasIsErrorCode(t, kCasBreak)) return giveUp(t);
  CasFreeTree(t);
  ExprNode* r = CasSumExplicit(f, k, a, b, failed);
  // f may be just the part the table did not match, so the recognised value is added to the
  // explicit result.
  return withPartial(r);
}
