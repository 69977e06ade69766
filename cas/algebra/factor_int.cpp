// Univariate factorisation over the integers by the modular method: prime
// choice, Berlekamp's factors, subset recombination and linear Hensel lifting.
#include "cas/algebra/factor_int.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <iterator>
#include <numeric>
#include <utility>
#include <vector>

#include "cas/algebra/modular.h"
#include "cas/algebra/poly_gcd.h"
#include "cas/algebra/poly_mod.h"
#include "cas/algebra/poly_rows.h"
#include "cas/algebra/term_list.h"
#include "cas/calculus/limits/berlekamp.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/integer_functions.h"
#include "cas/core/number_leaves.h"

namespace {

// The budget of the outermost factorisation under way: scopes open, units spent.
struct FactorWork {
  int depth = 0;
  uint32_t spent = 0;
};
FactorWork work;

// A coefficient of f as a machine integer when its magnitude is below 2^24.
bool SmallCoefficient(const ExprNode* f, int e, int64_t* value) {
  BigInt* c = CasPolyCoeffAt(f, e);
  const bool small = c && !BigIntIsSpecial(c) && c->length <= 3;
  if (small) *value = BigIntToInt(c);
  BigIntFree(c);
  return small;
}

// The positive divisors of n (0 < n < 2^24), by trial division.
std::vector<int64_t> Divisors(int64_t n) {
  std::vector<int64_t> low, high;
  for (int64_t d = 1; d * d <= n; ++d) {
    if (n % d != 0) continue;
    low.push_back(d);
    if (d * d != n) high.push_back(n / d);
  }
  low.insert(low.end(), high.rbegin(), high.rend());
  return low;
}

// f of degree 2 or 3 with coefficients below 2^24: -1 for any other f; else 1
// with its first rational root p/q (q > 0, in lowest terms; the smallest q, then
// the smallest |p|, the positive first), or 0 when it has none: such a polynomial
// has no factor of lower degree, so the search for one can be spared. A rational
// root p/q has p dividing the constant and q the leading coefficient.
int SmallRationalRoot(const ExprNode* f, int64_t* root, int64_t* denominator) {
  const int n = CasPolyDegree(f);
  if (n != 2 && n != 3) return -1;
  int64_t a[4] = {0, 0, 0, 0};
  for (int e = 0; e <= n; ++e)
    if (!SmallCoefficient(f, e, &a[e])) return -1;
  if (a[0] == 0 || a[n] == 0) return -1;
  const std::vector<int64_t> ps = Divisors(a[0] < 0 ? -a[0] : a[0]);
  const std::vector<int64_t> qs = Divisors(a[n] < 0 ? -a[n] : a[n]);
  for (const int64_t q : qs) {
    for (const int64_t p0 : ps) {
      if (std::gcd(p0, q) != 1) continue;
      for (const int64_t p : {p0, -p0}) {
        // q^n·f(p/q), exactly: each term is below 2^24·2^72.
        __int128 value = 0;
        __int128 qPower = 1;
        __int128 pPower = 1;
        for (int e = 0; e < n; ++e) qPower *= q;
        for (int e = 0; e <= n; ++e) {
          value += static_cast<__int128>(a[e]) * pPower * qPower;
          pPower *= p;
          if (e < n) qPower /= q;
        }
        if (value == 0) {
          *root = p;
          *denominator = q;
          return 1;
        }
      }
    }
  }
  return 0;
}

using Row = CasPolyRow;

// Good primes tried at most, and the factor count that ends the search at once.
constexpr int kMaxGoodPrimes = 6;
constexpr int kFewFactors = 3;
// A square-free f has few bad primes: those dividing its lead coefficient or
// its discriminant, which the engine's integer length keeps to a few hundred.
// Rejecting this many in a row means f is not square-free (a step before
// could not take its repeated factors out): no prime suits it.
constexpr int kMaxBadPrimes = 256;
// The substitution steps divide by the primes 2 to 47.
constexpr int kStepPrimes = 15;

// 3^(3/4) / (2·sqrt(pi)) cut to ten digits: 0.6430370685.
DecimalNumber BoundConstant() {
  DecimalNumber d;
  const uint8_t digits[8] = {0x06, 0x43, 0x03, 0x70, 0x68, 0x50, 0x00, 0x00};
  for (int i = 0; i < 8; ++i) d.bytes[i] = digits[i];
  // Exponent −1: the packed-decimal word 999, low byte first.
  d.bytes[10] = 0x99;
  d.bytes[11] = 0x09;
  return d;
}

std::vector<ExprNode*> Members(const ExprNode* list) {
  std::vector<ExprNode*> out;
  if (list->argc <= 0) return out;
  out.push_back(CasFirst(list));
  for (ExprCell* cell = CasRest(list); cell; cell = CasCellNext(cell)) out.push_back(CasCellArg(cell));
  return out;
}

std::vector<int> DegreesOf(const ExprNode* factors) {
  std::vector<int> degrees;
  for (const ExprNode* g : Members(factors)) degrees.push_back(CasPolyDegree(g));
  return degrees;
}

bool RowHasSpecial(const Row& row) {
  return std::any_of(row.begin(), row.end(), [](const BigInt* c) { return BigIntIsSpecial(c); });
}

// Every entry times c (c not consumed).
void ScaleRow(Row& row, const BigInt* c) {
  for (BigInt*& x : row) x = BigIntMul(x, BigIntCopy(c));
  CasRowTrim(row);
}

// Every entry divided by c, which divides each exactly.
void DivideRowExact(Row& row, const BigInt* c) {
  for (BigInt*& x : row) x = BigIntDivMod(x, BigIntCopy(c), nullptr);
}

Row MulRows(const Row& a, const Row& b) {
  Row out;
  if (a.empty() || b.empty()) return out;
  out.resize(a.size() + b.size() - 1, nullptr);
  for (BigInt*& c : out) c = BigIntFromByte(0);
  for (size_t i = 0; i < a.size(); ++i) {
    if (CasBigIsZero(a[i])) continue;
    for (size_t j = 0; j < b.size(); ++j)
      if (!CasBigIsZero(b[j])) out[i + j] = BigIntAdd(out[i + j], BigIntMul(BigIntCopy(a[i]), BigIntCopy(b[j])));
  }
  CasRowTrim(out);
  return out;
}

// a := a + l·b (b consumed).
void AddScaled(Row& a, Row& b, const BigInt* l) {
  if (a.size() < b.size()) a.resize(b.size(), nullptr);
  for (BigInt*& c : a)
    if (!c) c = BigIntFromByte(0);
  for (size_t i = 0; i < b.size(); ++i) a[i] = BigIntAdd(a[i], BigIntMul(b[i], BigIntCopy(l)));
  b.clear();
  CasRowTrim(a);
}

// a := a − b (b consumed).
void SubtractInto(Row& a, Row&& b) {
  if (a.size() < b.size()) a.resize(b.size(), nullptr);
  for (BigInt*& c : a)
    if (!c) c = BigIntFromByte(0);
  for (size_t i = 0; i < b.size(); ++i) a[i] = BigIntSub(a[i], b[i]);
  b.clear();
  CasRowTrim(a);
}

// F − G·H (nothing consumed).
Row Residual(const Row& f, const Row& g, const Row& h) {
  Row e = CasRowCopy(f);
  SubtractInto(e, MulRows(g, h));
  return e;
}

// The gcd of the entries, positive (1 for the empty row).
BigInt* RowContent(const Row& row) {
  BigInt* g = BigIntFromByte(0);
  for (const BigInt* c : row) g = BigIntGcd(g, BigIntCopy(c));
  if (CasBigIsZero(g)) {
    BigIntFree(g);
    return BigIntFromByte(1);
  }
  return g;
}

// The product of the members selected (or not) modulo p in symmetric residues.
template <class Selected>
ExprNode* ProductOf(const std::vector<ExprNode*>& members, Selected selected, bool want, int p) {
  ExprNode* product = CasPolyOne();
  for (size_t i = 0; i < members.size(); ++i)
    if (selected(static_cast<int>(i)) == want)
      product = CasPolyMulMod(product, CasCopyTree(members[i]), BigIntFromInt(p));
  return CasPolyReduceSymmetric(product, BigIntFromInt(p));
}

// -1 when the budget ran out before the subset could be tried.
template <class Selected>
int TrySubset(const ExprNode* f, const std::vector<ExprNode*>& members, Selected selected, const BigInt* bound,
              int p, ExprNode** factor, ExprNode** cofactor) {
  CasCheckBreak();
  const int n = CasPolyDegree(f);
  // The two products of the members modulo p and the extended gcd of the lift's start.
  if (!CasChargeFactorWork(3 * CasFactorWorkOfProduct(n, n))) return -1;
  ExprNode* g = ProductOf(members, selected, true, p);
  ExprNode* h = ProductOf(members, selected, false, p);
  return CasHenselLift(CasCopyTree(f), g, h, bound, p, factor, cofactor);
}

// The step after c in the substitution x^c: c over its least prime factor
// among 2 to 47, 1 when c ≤ 3 or none divides.
int NextSmallerStep(int c) {
  if (c <= 3) return 1;
  for (int i = 0; i < kStepPrimes; ++i) {
    const int prime = CasPrimeByIndex(i);
    if (c % prime == 0) return c / prime;
  }
  return 1;
}

void CutDegrees(CasDegreeSet& degrees, int degree) {
  const int limit = (degree + 1) / 2;
  degrees.erase(std::upper_bound(degrees.begin(), degrees.end(), limit), degrees.end());
}

bool Divides(int p, const BigInt* q) {
  if (!q) return false;
  BigInt* r = CasModReduce(BigIntCopy(q), BigIntFromInt(p));
  const bool zero = CasBigIsZero(r);
  BigIntFree(r);
  return zero;
}

ExprNode* ConstantList(int c) {
  ExprNode* list = CasNewNode(kOpList, 0);
  CasAppendArg(list, CasMakeTermAt(0, CasIntegerFromInt(c)));
  return list;
}

// The k-th root of a (non-negative, not consumed) when a is the k-th power of
// an integer, else null. The root has at most ceil(bits / k) bits: a bisection
// below that bound.
BigInt* IntegerRoot(const BigInt* a, int k) {
  const int bits = 8 * (a->length - 1) + [top = a->Mag()[a->length - 1]] {
    int n = 0;
    for (uint8_t t = top; t != 0; t >>= 1) ++n;
    return n;
  }();
  if (bits <= 1) return BigIntCopy(a);  // 0 and 1
  if (k > bits) return nullptr;        // the root would lie strictly between 1 and 2
  BigInt* lo = BigIntFromByte(1);
  BigInt* hi = BigIntPow(BigIntFromByte(2), BigIntFromInt((bits + k - 1) / k));
  bool found = false;
  // Invariant: lo^k <= a < hi^k.
  while (!found) {
    BigInt* gap = BigIntSub(BigIntCopy(hi), BigIntCopy(lo));
    const bool done = BigIntCompareSmall(gap, 1) != 1;  // 0 equal, 1 greater, 2 less
    BigIntFree(gap);
    if (done) break;
    BigInt* mid = BigIntHalve(BigIntAdd(BigIntCopy(lo), BigIntCopy(hi)));
    BigInt* power = BigIntPow(BigIntCopy(mid), BigIntFromInt(k));
    const int order = BigIntIsSpecial(power) ? 1 : BigIntCompare(power, a);
    BigIntFree(power);
    if (order != 1) {
      found = order == 0;
      BigIntFree(lo);
      lo = mid;
    } else {
      BigIntFree(hi);
      hi = mid;
    }
  }
  if (!found) {
    BigInt* power = BigIntPow(BigIntCopy(lo), BigIntFromInt(k));
    found = !BigIntIsSpecial(power) && BigIntCompare(power, a) == 0;
    BigIntFree(power);
  }
  BigIntFree(hi);
  if (found) return lo;
  BigIntFree(lo);
  return nullptr;
}

bool IsIntegerPower(const BigInt* a, int k) {
  BigInt* root = IntegerRoot(a, k);
  const bool power = root != nullptr;
  BigIntFree(root);
  return power;
}

// Whether num / den (coprime, den > 0, num given by magnitude and sign) is
// the k-th power of a rational number.
bool IsRationalPower(const BigInt* num, bool negative, const BigInt* den, int k) {
  if (negative && k % 2 == 0) return false;
  return IsIntegerPower(num, k) && IsIntegerPower(den, k);
}

// a·x^n + b with a, b not 0 and n >= 2, irreducible over the rationals by
// the binomial criterion: x^n - c with c = -b/a is irreducible exactly when
// c is no p-th power for any prime p dividing n, and, when 4 divides n, c is
// not -4·t^4. The modular search would say the same only after trying every
// subset of a great many modular factors.
bool IsIrreducibleBinomial(const ExprNode* f) {
  if (CasPolyTermCount(f) != 2) return false;
  const int n = CasPolyDegree(f);
  if (n < 2) return false;
  BigInt* a = CasPolyLeadCoeff(f);
  BigInt* b = CasPolyCoeffAt(f, 0);
  if (BigIntIsSpecial(a) || BigIntIsSpecial(b) || CasBigIsZero(a) || CasBigIsZero(b)) {
    BigIntFree(a);
    BigIntFree(b);
    return false;
  }
  // c = -b/a, reduced, as |num| / den with its sign.
  const bool negative = BigIntIsNegative(a) == BigIntIsNegative(b);
  a = BigIntClearSign(a);
  b = BigIntClearSign(b);
  BigInt* g = BigIntGcd(BigIntCopy(a), BigIntCopy(b));
  BigInt* num = BigIntDivMod(b, BigIntCopy(g), nullptr);
  BigInt* den = BigIntDivMod(a, g, nullptr);
  bool irreducible = !BigIntIsSpecial(num) && !BigIntIsSpecial(den);
  int rest = n;
  for (int p = 2; irreducible && rest > 1; ++p) {
    if (rest % p != 0) continue;
    while (rest % p == 0) rest /= p;
    if (IsRationalPower(num, negative, den, p)) irreducible = false;
  }
  if (irreducible && n % 4 == 0 && negative) {
    // -c / 4 = |num| / (4·den) must not be a fourth power; num and den are
    // coprime, so only the factor 4 can cancel against num.
    BigInt* quarterNum = BigIntCopy(num);
    BigInt* quarterDen = BigIntCopy(den);
    BigInt* probe = BigIntCopy(num);
    const uint8_t mod4 = BigIntDivByte(probe, 4);
    BigIntFree(probe);
    if (mod4 == 0) {
      BigIntDivByte(quarterNum, 4);
    } else if (mod4 == 2) {
      BigIntDivByte(quarterNum, 2);
      quarterDen = BigIntMulByte(quarterDen, 2);
    } else {
      quarterDen = BigIntMulByte(quarterDen, 4);
    }
    if (IsRationalPower(quarterNum, false, quarterDen, 4)) irreducible = false;
    BigIntFree(quarterNum);
    BigIntFree(quarterDen);
  }
  BigIntFree(num);
  BigIntFree(den);
  return irreducible;
}

// --- Binomials through their cyclotomic factors ---

// The distinct primes of n ≥ 1, increasing.
std::vector<int> DistinctPrimes(int n) {
  std::vector<int> primes;
  for (int p = 2; p * p <= n; ++p) {
    if (n % p != 0) continue;
    primes.push_back(p);
    while (n % p == 0) n /= p;
  }
  if (n > 1) primes.push_back(n);
  return primes;
}

// The coefficients of Φ_d(z), lowest first; empty when one leaves 31 bits.
// Φ_d(z) = Φ_r(z^(d/r)) for the product r of d's primes, and for r > 1
// Φ_r(z) = Π (1 − z^e)^μ(r/e) over the divisors e of r, a power series whose
// terms past φ(r) vanish: multiplying and dividing by 1 − z^e are one pass
// each. The products go first, so that every intermediate is Φ_r times the
// binomials still to divide: at most 2^32 times its coefficients for the
// six primes a degree below 32768 can hold.
std::vector<int32_t> CyclotomicCoefficients(int d) {
  if (d == 1) return {-1, 1};
  const std::vector<int> primes = DistinctPrimes(d);
  const int k = static_cast<int>(primes.size());
  int r = 1;
  int phi = 1;
  for (int p : primes) {
    r *= p;
    phi *= p - 1;
  }
  std::vector<int64_t> series(static_cast<size_t>(phi) + 1, 0);
  series[0] = 1;
  bool overflow = false;
  for (int pass = 0; pass < 2; ++pass) {
    for (uint32_t mask = 0; mask < (uint32_t{1} << k); ++mask) {
      int e = 1;
      int size = 0;
      for (int i = 0; i < k; ++i)
        if ((mask >> i) & 1) e *= primes[static_cast<size_t>(i)], ++size;
      const bool multiply = (k - size) % 2 == 0;  // μ(r/e) = +1
      if (multiply != (pass == 0) || e > phi) continue;
      const size_t step = static_cast<size_t>(e);
      if (multiply) {
        for (size_t i = series.size() - 1; i >= step; --i)
          overflow |= __builtin_sub_overflow(series[i], series[i - step], &series[i]);
      } else {
        for (size_t i = step; i < series.size(); ++i)
          overflow |= __builtin_add_overflow(series[i], series[i - step], &series[i]);
      }
    }
  }
  const int h = d / r;
  std::vector<int32_t> out(static_cast<size_t>(phi) * static_cast<size_t>(h) + 1, 0);
  for (size_t i = 0; i < series.size() && !overflow; ++i) {
    overflow = series[i] < INT32_MIN || series[i] > INT32_MAX;
    out[i * static_cast<size_t>(h)] = static_cast<int32_t>(series[i]);
  }
  if (overflow) out.clear();
  return out;
}

// Φ_d(V, W) = W^φ(d)·Φ_d(V/W) with V = v·x^j, as a term list in x; null when
// a coefficient passes the engine's integer range. The powers of v and w are
// borrowed from tables long enough.
ExprNode* HomogeneousCyclotomic(int d, int j, const std::vector<BigInt*>& vPowers,
                                const std::vector<BigInt*>& wPowers) {
  const std::vector<int32_t> c = CyclotomicCoefficients(d);
  if (c.empty()) return nullptr;
  const int phi = static_cast<int>(c.size()) - 1;
  ExprNode* list = CasNewNode(kOpList, 0);
  for (int i = phi; i >= 0; --i) {
    if (c[static_cast<size_t>(i)] == 0) continue;
    BigInt* coefficient = BigIntMul(BigIntFromInt(c[static_cast<size_t>(i)]),
                                    BigIntMul(BigIntCopy(vPowers[static_cast<size_t>(i)]),
                                              BigIntCopy(wPowers[static_cast<size_t>(phi - i)])));
    if (BigIntIsSpecial(coefficient)) {
      BigIntFree(coefficient);
      CasFreeTree(list);
      return nullptr;
    }
    CasAppendArg(list, CasMakeTermAt(i * j, CasIntegerFromBigInt(coefficient)));
  }
  return list;
}

// b^0 .. b^count (b not consumed); false when one passes the integer range.
bool PowerTable(const BigInt* b, int count, std::vector<BigInt*>* powers) {
  powers->push_back(BigIntFromByte(1));
  for (int i = 1; i <= count; ++i) {
    BigInt* next = BigIntMul(BigIntCopy(powers->back()), BigIntCopy(b));
    powers->push_back(next);
    if (BigIntIsSpecial(next)) return false;
  }
  return true;
}

// The pieces of a binomial f = a·x^n + b (a > 0, b ≠ 0, n ≥ 2; not consumed)
// that its exact roots give, as a list of term lists whose product is f. With
// a = v^M and |b| = u^M for the largest such M dividing n, and V = v·x^(n/M):
//   V^M − u^M = Π Φ_d(V, u) over d | M,
//   V^M + u^M = Π Φ_d(V, −u) over d | M for an odd M,
//               Π Φ_d(V, u) over d | 2M but not M for an even M.
// When M = n every piece is a cyclotomic polynomial scaled, irreducible: the
// binomial is factored without a search (x^40 + 1 modulo every prime has 8 or
// more factors whose subsets recombine in thousands of ways, none a factor).
// Otherwise (*irreducible false) the pieces may split further. Null when the
// roots give fewer than two pieces, and for any f but such a binomial.
ExprNode* BinomialPieces(const ExprNode* f, bool* irreducible) {
  *irreducible = false;
  const int n = CasPolyDegree(f);
  if (CasPolyTermCount(f) != 2 || n < 2) return nullptr;
  BigInt* a = CasPolyLeadCoeff(f);
  BigInt* b = CasPolyCoeffAt(f, 0);
  const bool plus = !BigIntIsNegative(b);
  b = BigIntClearSign(b);
  BigInt* v = nullptr;
  BigInt* u = nullptr;
  int M = 0;
  if (!BigIntIsSpecial(a) && !BigIntIsSpecial(b) && !BigIntIsNegative(a) && !CasBigIsZero(b)) {
    for (int m = n; m >= 2 && !u; --m) {
      if (n % m != 0) continue;
      v = IntegerRoot(a, m);
      u = v ? IntegerRoot(b, m) : nullptr;
      if (!u) BigIntFree(v), v = nullptr;
      else M = m;
    }
  }
  BigIntFree(a);
  BigIntFree(b);
  if (!u) return nullptr;
  const int j = n / M;
  // The divisors d and the sign of W.
  const bool sumOfEvenPowers = plus && M % 2 == 0;
  const int N = sumOfEvenPowers ? 2 * M : M;
  std::vector<int> divisors;
  for (int d = 1; d <= N; ++d)
    if (N % d == 0 && !(sumOfEvenPowers && M % d == 0)) divisors.push_back(d);
  if (plus && !sumOfEvenPowers) u = BigIntNegate(u);
  ExprNode* pieces = nullptr;
  std::vector<BigInt*> vPowers;
  std::vector<BigInt*> wPowers;
  // φ(d) ≤ M for every d taken: v^M = a and u^M = |b| bound the tables.
  if ((divisors.size() >= 2 || j == 1) && PowerTable(v, M, &vPowers) && PowerTable(u, M, &wPowers)) {
    pieces = CasNewNode(kOpList, 0);
    for (int d : divisors) {
      ExprNode* piece = HomogeneousCyclotomic(d, j, vPowers, wPowers);
      if (!piece) {
        CasFreeTree(pieces);
        pieces = nullptr;
        break;
      }
      CasAppendArg(pieces, piece);
    }
  }
  for (BigInt* x : vPowers) BigIntFree(x);
  for (BigInt* x : wPowers) BigIntFree(x);
  BigIntFree(v);
  BigIntFree(u);
  *irreducible = pieces && j == 1;
  return pieces;
}

}  // namespace

// --- The search budget ---

CasFactorWorkScope::CasFactorWorkScope() {
  if (work.depth++ == 0) work.spent = 0;
}

CasFactorWorkScope::~CasFactorWorkScope() { --work.depth; }

bool CasChargeFactorWork(uint32_t units) {
  if (work.depth == 0) return true;
  if (work.spent <= kCasFactorWorkBudget) work.spent += std::min(units, kCasFactorWorkBudget);
  if (work.spent <= kCasFactorWorkBudget) return true;
  if (CasGetFactorMode() != 0) CasThrow(kCasMemory);
  return false;
}

uint32_t CasFactorWorkOfProduct(int n, int m, int bytesA, int bytesB) {
  const int64_t wordsA = (std::max(bytesA, 1) + 7) / 8;
  const int64_t wordsB = (std::max(bytesB, 1) + 7) / 8;
  const int64_t terms = int64_t{std::max(n, 0) + 1} * (std::max(m, 0) + 1);
  return static_cast<uint32_t>(std::min<int64_t>(1 + terms * wordsA * wordsB / 64, kCasFactorWorkBudget));
}

uint32_t CasFactorWorkSpent() { return work.depth > 0 ? work.spent : 0; }

// --- Subsets ---

CasDegreeSet CasDegreeSums(const ExprNode* factors) {
  CasDegreeSet sums;
  const std::vector<int> degrees = DegreesOf(factors);
  if (degrees.size() > static_cast<size_t>(kCasMaxModularFactors)) return sums;
  int total = 0;
  for (int d : degrees) total += d;
  // Sums reachable by some subset; those strictly between 0 and the total
  // are exactly the sums of proper non-empty subsets (no degree is 0).
  std::vector<char> reach(static_cast<size_t>(total) + 1, 0);
  reach[0] = 1;
  for (int d : degrees)
    for (int s = total; s >= d; --s)
      if (reach[static_cast<size_t>(s - d)]) reach[static_cast<size_t>(s)] = 1;
  for (int s = 1; s < total; ++s)
    if (reach[static_cast<size_t>(s)]) sums.push_back(s);
  return sums;
}

int CasSubsetDegree(const ExprNode* factors, const BigInt* subset) {
  const std::vector<int> degrees = DegreesOf(factors);
  int sum = 0;
  for (size_t i = 0; i < degrees.size(); ++i)
    if (BigIntTestBit(subset, static_cast<int>(i))) sum += degrees[i];
  return sum;
}

ExprNode* CasSplitBySubset(ExprNode* factors, const BigInt* subset) {
  ExprNode* others = CasNewNode(kOpList, 0);
  int i = 0;
  while (factors->argc > 0) {
    ExprNode* g = CasPopFirstArg(factors);
    if (BigIntTestBit(subset, i++)) CasFreeTree(g);
    else CasAppendArg(others, g);
  }
  CasFreeTree(factors);
  return others;
}

int CasMinDegree(const ExprNode* factors) {
  const std::vector<int> degrees = DegreesOf(factors);
  return degrees.empty() ? 0 : *std::min_element(degrees.begin(), degrees.end());
}

// --- Bounds ---

DecimalNumber CasBombieriNorm(const ExprNode* f, int* error) {
  *error = 0;
  const int n = CasPolyDegree(f);
  DecimalNumber sum;
  CasTermWalk walk;
  for (ExprNode* t = CasPolyFirstTerm(f, &walk); t; t = CasPolyNextTerm(&walk)) {
    const BigInt* a = CasLeafBigInt(CasTermCoeff(t));
    BigInt* c = BigIntBinomial(BigIntFromInt(n), BigIntCopy(CasLeafBigInt(CasTermExponent(t))));
    DecimalNumber term;
    if (!BigIntIsSpecial(c) && 2 * a->length < c->length) {
      // a^2 < 256^(2·len a) ≤ 256^(len C − 1) ≤ C: the quotient is below 1.
      BigIntFree(c);
      term = CasDecimalOne();
    } else {
      const DecimalNumber ad = BigIntToDecimal(BigIntCopy(a), error);
      if (*error) {
        BigIntFree(c);
        return sum;
      }
      const DecimalNumber cd = BigIntToDecimal(c, error);
      if (*error) return sum;
      term = CasBcdDivChecked(ad, cd, error);
      if (!*error) term = CasBcdMulChecked(term, ad, error);
      if (*error) return sum;
    }
    sum = CasBcdAddChecked(sum, term, error);
    if (*error) return sum;
  }
  return CasBcdSqrtChecked(sum, error);
}

BigInt* CasFactorBound(const ExprNode* f, int* error) {
  *error = 0;
  const int n = CasPolyDegree(f);
  if (n < 1) {
    *error = kCasDomain;
    return nullptr;
  }
  DecimalNumber t = CasBcdPowerChecked(DecimalNumber(3), DecimalNumber(n), error);
  if (!*error) t = CasBcdDivChecked(t, DecimalNumber(n), error);
  if (!*error) t = CasBcdSqrtChecked(t, error);
  if (!*error) t = CasBcdMulChecked(t, BoundConstant(), error);
  if (*error) return nullptr;
  const DecimalNumber norm = CasBombieriNorm(f, error);
  if (!*error) t = CasBcdMulChecked(t, norm, error);
  if (*error) return nullptr;
  BigInt* bound = BigIntAddSmall(BigIntFromDecimal(t), 1);
  if (BigIntIsSpecial(bound)) {
    BigIntFree(bound);
    *error = kCasOverflow;
    return nullptr;
  }
  return bound;
}

int CasLiftExponent(int p, const BigInt* bound) {
  constexpr int kMaxExponent = 32000;
  BigInt* prime = BigIntFromInt(p);
  BigInt* power = BigIntMul(BigIntCopy(prime), BigIntCopy(prime));
  int k = 2;
  while (k < kMaxExponent && !BigIntIsSpecial(power) && BigIntCompare(power, bound) == 2) {
    power = BigIntMul(power, BigIntCopy(prime));
    ++k;
  }
  BigIntFree(power);
  BigIntFree(prime);
  return k;
}

// --- Lifting and recombination ---

int CasHenselLift(ExprNode* f, ExprNode* g, ExprNode* h, const BigInt* bound, int p, ExprNode** factor,
                  ExprNode** cofactor) {
  CasFactorWorkScope scope;
  const int degreeG = CasPolyDegree(g);
  const int degreeH = CasPolyDegree(h);
  BigInt* lc = CasPolyLeadCoeff(f);
  Row F = CasRowTake(f);
  ScaleRow(F, lc);
  g = CasPolyScaleLeadToMod(g, BigIntCopy(lc), BigIntFromInt(p));
  h = CasPolyScaleLeadToMod(h, BigIntCopy(lc), BigIntFromInt(p));
  ExprNode* s = nullptr;
  ExprNode* t = nullptr;
  ExprNode* one = CasPolyExtGcdModP(CasCopyTree(g), CasCopyTree(h), BigIntFromInt(p), &s, &t);
  const bool coprime = CasPolyTermCount(one) == 1 && CasPolyDegree(one) == 0;
  CasFreeTree(one);
  s = CasPolyReduceSymmetric(s, BigIntFromInt(p));
  t = CasPolyReduceSymmetric(t, BigIntFromInt(p));
  Row G = CasRowOf(g);
  Row H = CasRowOf(h);
  BigIntFree(G.back());
  G.back() = BigIntCopy(lc);
  BigIntFree(H.back());
  H.back() = BigIntCopy(lc);
  BigInt* modulus = BigIntFromInt(p);
  BigInt* prime = BigIntFromInt(p);
  BigInt* limit = BigIntMul(BigIntDouble(BigIntClearSign(BigIntCopy(lc))), BigIntCopy(bound));
  // e is (F − G·H)/l for the modulus l, kept up to date from the small
  // corrections rather than formed again from the full product: a step then
  // multiplies residues modulo p by coefficients of l's size instead of two
  // coefficients of that size, which for a small p and a large bound was
  // nearly all the time of a lift.
  Row e = Residual(F, G, H);
  bool failed = !coprime || RowHasSpecial(F) || BigIntIsSpecial(limit) || RowHasSpecial(e);
  if (!failed) DivideRowExact(e, prime);
  while (!failed && !e.empty() && BigIntCompare(modulus, limit) == 2) {
    CasCheckBreak();
    // The solution modulo p is four products and a division of f's degree on term lists;
    // the three corrections grow with l. Counted as one product each, a lift that cannot
    // divide took ten times the time the budget allowed it (a degree-32 factor of
    // x^40 − 32 with 174 subsets of its modular factors).
    if (!CasChargeFactorWork(5 * CasFactorWorkOfProduct(degreeG + degreeH, degreeG + degreeH) +
                             3 * CasFactorWorkOfProduct(degreeG, degreeH, modulus->length + lc->length, 8))) {
      failed = true;  // given up: no factor, never a wrong one
      break;
    }
    // e ≡ 0 modulo p: find b, r with b·h + r·g ≡ e modulo p, then
    // (G + l·b)(H + l·r) ≡ F modulo l·p.
    Row copy = CasRowCopy(e);
    ExprNode* v = CasRowToList(copy);
    ExprNode* a = CasPolyMulMod(CasCopyTree(s), CasCopyTree(v), BigIntFromInt(p));
    ExprNode* r = nullptr;
    ExprNode* q = CasPolyDivModP(a, CasCopyTree(h), BigIntFromInt(p), &r);
    ExprNode* b = CasPolyAddInto(CasPolyMulMod(q, CasCopyTree(g), BigIntFromInt(p)),
                                 CasPolyMulMod(CasCopyTree(t), v, BigIntFromInt(p)));
    Row rowB = CasRowTake(CasPolyReduceSymmetric(b, BigIntFromInt(p)));
    Row rowR = CasRowTake(CasPolyReduceSymmetric(r, BigIntFromInt(p)));
    // F − (G + l·b)(H + l·r) = l·(e − b·H − r·G − l·b·r), with the old G and H.
    SubtractInto(e, MulRows(rowB, H));
    SubtractInto(e, MulRows(rowR, G));
    Row br = MulRows(rowB, rowR);
    ScaleRow(br, modulus);
    SubtractInto(e, std::move(br));
    AddScaled(G, rowB, modulus);
    AddScaled(H, rowR, modulus);
    modulus = BigIntMul(modulus, BigIntFromInt(p));
    failed = BigIntIsSpecial(modulus) || RowHasSpecial(e) || RowHasSpecial(G) || RowHasSpecial(H);
    if (!failed) DivideRowExact(e, prime);
  }
  const bool exact = !failed && e.empty();
  if (exact) {
    BigInt* content = RowContent(G);
    DivideRowExact(G, content);
    ScaleRow(H, content);
    DivideRowExact(H, lc);
    BigIntFree(content);
    *factor = CasRowToList(G);
    *cofactor = CasRowToList(H);
  }
  CasRowFree(F);
  CasRowFree(G);
  CasRowFree(H);
  CasRowFree(e);
  CasFreeTree(g);
  CasFreeTree(h);
  CasFreeTree(s);
  CasFreeTree(t);
  BigIntFree(modulus);
  BigIntFree(prime);
  BigIntFree(limit);
  BigIntFree(lc);
  return exact ? 1 : 0;
}

int CasRecombine(const ExprNode* f, const ExprNode* factors, int d, const BigInt* bound, int p,
                 ExprNode** factor, ExprNode** cofactor, BigInt** subset) {
  CasFactorWorkScope scope;
  const std::vector<ExprNode*> members = Members(factors);
  const std::vector<int> degrees = DegreesOf(factors);
  const int k = static_cast<int>(members.size());
  if (k < 2) return 0;
  if (k < 16) {
    // Every proper non-empty subset, counted in 32 bits.
    const uint32_t last = (uint32_t{1} << k) - 2;
    for (uint32_t s = 1; s <= last; ++s) {
      if ((s & 0x3FF) == 0) {
        CasCheckBreak();
        if (!CasChargeFactorWork(1)) return 0;
      }
      int sum = 0;
      for (int i = 0; i < k; ++i)
        if ((s >> i) & 1) sum += degrees[static_cast<size_t>(i)];
      if (sum != d) continue;
      auto selected = [s](int i) { return ((s >> i) & 1) != 0; };
      const int tried = TrySubset(f, members, selected, bound, p, factor, cofactor);
      if (tried < 0) return 0;
      if (tried) {
        *subset = BigIntFromInt(static_cast<int32_t>(s));
        return 1;
      }
    }
    return 0;
  }
  // From 16 factors on the counter is a big integer and every step polls the break request.
  BigInt* last = BigIntSubSmall(BigIntPow(BigIntFromByte(2), BigIntFromInt(k)), 2);
  BigInt* s = BigIntFromByte(1);
  int found = 0;
  while (!found && BigIntCompare(s, last) != 1) {
    CasCheckBreak();
    if (!CasChargeFactorWork(1)) break;
    int sum = 0;
    for (int i = 0; i < k; ++i)
      if (BigIntTestBit(s, i)) sum += degrees[static_cast<size_t>(i)];
    if (sum == d) {
      auto selected = [s](int i) { return BigIntTestBit(s, i); };
      found = TrySubset(f, members, selected, bound, p, factor, cofactor);
      if (found < 0) {
        found = 0;
        break;
      }
    }
    if (!found) s = BigIntAddSmall(s, 1);
  }
  BigIntFree(last);
  if (found) *subset = s;
  else BigIntFree(s);
  return found;
}

// --- Prime choice ---

int CasChoosePrime(const ExprNode* f, ExprNode** factors, CasDegreeSet* degrees, const BigInt* q) {
  CasFactorWorkScope scope;
  const int n = CasPolyDegree(f);
  *factors = nullptr;
  degrees->clear();
  int best = 0;
  int bestCount = 0;
  int bestMin = 0;
  int good = 0;
  bool haveSet = false;
  for (int index = 1; index < kCasPrimeCount; ++index) {
    CasCheckBreak();
    const int p = CasPrimeByIndex(index);
    if (Divides(p, q) || CasIsBadPrime(f, p)) {
      if (!good && index >= kMaxBadPrimes) break;
      continue;
    }
    // Berlekamp's matrix has n^2 entries modulo p; past the budget the primes
    // already tried decide (none tried: f stays whole).
    if (!CasChargeFactorWork(CasFactorWorkOfProduct(n, n))) break;
    ++good;
    ExprNode* fp = CasPolyReduceMod(CasCopyTree(f), BigIntFromInt(p));
    BigInt* lead = CasPolyLeadCoeff(fp);
    fp = CasPolyMakeMonicMod(fp, BigIntFromInt(p));
    ExprNode* found = CasBerlekampFactor(fp, BigIntFromInt(p));
    // The lead coefficient goes into the first factor: the product is f modulo p.
    CasSetArgAt(found, 0, CasPolyScaleMod(CasFirst(found), lead, BigIntFromInt(p)));
    const int count = found->argc;
    bool stop = count <= kFewFactors || good == kMaxGoodPrimes;
    // A prime with more factors than the subset search takes says nothing of
    // the factor degrees; the others narrow the candidates down.
    if (count <= kCasMaxModularFactors) {
      CasDegreeSet sums = CasDegreeSums(found);
      if (!haveSet) {
        *degrees = std::move(sums);
        haveSet = true;
      } else {
        const size_t before = degrees->size();
        CasDegreeSet both;
        std::set_intersection(degrees->begin(), degrees->end(), sums.begin(), sums.end(), std::back_inserter(both));
        *degrees = std::move(both);
        if (degrees->size() == before || degrees->empty()) stop = true;
      }
    }
    const int least = CasMinDegree(found);
    if (!best || count < bestCount || (count == bestCount && least >= bestMin)) {
      CasFreeTree(*factors);
      *factors = found;
      best = p;
      bestCount = count;
      bestMin = least;
    } else {
      CasFreeTree(found);
    }
    if (stop) break;
  }
  if (!haveSet) degrees->clear();
  return best;
}

// --- Factor search ---

int CasFindOneFactor(const ExprNode* f, int leastDegree, ExprNode** factor, ExprNode** cofactor) {
  CasFactorWorkScope scope;
  ExprNode* modular = nullptr;
  CasDegreeSet degrees;
  const int p = CasChoosePrime(f, &modular, &degrees, nullptr);
  CutDegrees(degrees, CasPolyDegree(f));
  int found = 0;
  int error = 0;
  BigInt* bound = p && !degrees.empty() ? CasFactorBound(f, &error) : nullptr;
  if (bound) {
    for (int d : degrees) {
      if (d < leastDegree) continue;
      BigInt* subset = nullptr;
      if (CasRecombine(f, modular, d, bound, p, factor, cofactor, &subset)) {
        BigIntFree(subset);
        found = d;
        break;
      }
    }
    BigIntFree(bound);
  }
  CasFreeTree(modular);
  return found;
}

ExprNode* CasFactorList(ExprNode* f, int* prime, int* liftExponent, const BigInt* q) {
  CasFactorWorkScope scope;
  // The images of a multivariate polynomial are often binomials: one that is
  // irreducible needs no prime, while its modular factors could recombine in
  // thousands of ways with none of them a factor.
  *prime = 0;
  *liftExponent = 0;
  if (IsIrreducibleBinomial(f)) {
    ExprNode* result = CasNewNode(kOpList, 0);
    CasAppendArg(result, f);
    return result;
  }
  bool irreducible = false;
  ExprNode* pieces = BinomialPieces(f, &irreducible);
  if (irreducible) {
    CasFreeTree(f);
    return pieces;
  }
  CasFreeTree(pieces);
  ExprNode* modular = nullptr;
  CasDegreeSet degrees;
  const int p = CasChoosePrime(f, &modular, &degrees, q);
  *prime = p;
  int error = 0;
  BigInt* bound = CasFactorBound(f, &error);
  if (!bound) {
    CasFreeTree(modular);
    CasFreeTree(f);
    return CasMakeError(kCasOverflow);
  }
  ExprNode* result = CasNewNode(kOpList, 0);
  CutDegrees(degrees, CasPolyDegree(f));
  size_t next = 0;
  while (p && next < degrees.size()) {
    ExprNode* factor = nullptr;
    ExprNode* cofactor = nullptr;
    BigInt* subset = nullptr;
    if (!CasRecombine(f, modular, degrees[next], bound, p, &factor, &cofactor, &subset)) {
      ++next;  // a success tries the same degree again
      continue;
    }
    CasAppendArg(result, factor);
    CasFreeTree(f);
    f = cofactor;
    modular = CasSplitBySubset(modular, subset);
    BigIntFree(subset);
    CutDegrees(degrees, CasPolyDegree(f));
  }
  CasAppendArg(result, f);
  CasFreeTree(modular);
  if (p) {
    BigInt* target = BigIntDouble(BigIntCopy(bound));
    if (q) target = BigIntMul(target, BigIntClearSign(BigIntCopy(q)));
    *liftExponent = CasLiftExponent(p, target);
    BigIntFree(target);
  }
  BigIntFree(bound);
  return result;
}

ExprNode* CasFactorIntPoly(ExprNode* f, bool substitute, int* changed) {
  CasFactorWorkScope scope;
  ExprNode* result = CasNewNode(kOpList, 0);
  if (CasPolyLeadNegative(f)) {
    CasPolyNegateAll(f);
    CasAppendArg(result, ConstantList(-1));
  }
  std::deque<ExprNode*> work{f};
  while (!work.empty()) {
    CasCheckBreak();
    ExprNode* r = work.front();
    work.pop_front();
    if (CasPolyTermCount(r) == 0 || CasPolyDegree(r) < 2) {
      CasAppendArg(result, r);
      continue;
    }
    BigInt* constant = CasPolyCoeffAt(r, 0);
    const bool divisibleByX = CasBigIsZero(constant);
    BigIntFree(constant);
    if (divisibleByX) {
      ExprNode* x = CasNewNode(kOpList, 0);
      CasAppendArg(x, CasMakeTermAt(1, CasIntegerFromByte(1)));
      CasAppendArg(result, x);
      work.push_back(CasPolyShiftExponents(r, 1));
      continue;
    }
    if (IsIrreducibleBinomial(r)) {
      CasAppendArg(result, r);
      continue;
    }
    bool irreducible = false;
    if (ExprNode* pieces = BinomialPieces(r, &irreducible)) {
      CasFreeTree(r);
      while (pieces->argc > 0) {
        ExprNode* piece = CasPopFirstArg(pieces);
        if (irreducible) CasAppendArg(result, piece);
        else work.push_back(piece);
      }
      CasFreeTree(pieces);
      continue;
    }
    bool split = false;
    for (int c = substitute ? CasPolyExponentGcd(r) : 1; c > 1 && !split; c = NextSmallerStep(c)) {
      ExprNode* inner = CasFactorIntPoly(CasPolyDivideExponents(CasCopyTree(r), c), false, nullptr);
      if (inner->argc >= 2) {
        inner = CasPolyScaleExponents(inner, c);
        while (inner->argc > 0) work.push_back(CasPopFirstArg(inner));
        split = true;
      }
      CasFreeTree(inner);
    }
    if (split) {
      CasFreeTree(r);
      continue;
    }
    ExprNode* factor = nullptr;
    ExprNode* cofactor = nullptr;
    // A quadratic or cubic without a rational root has no factor: the search (a prime,
    // a bound, lifting) is spared for the small ones.
    int64_t p = 0;
    int64_t q = 0;
    const int rational = SmallRationalRoot(r, &p, &q);
    int d = 0;
    if (rational == 1) {
      factor = CasNewNode(kOpList, 0);
      CasAppendArg(factor, CasMakeTermAt(1, CasIntegerFromInt(static_cast<int32_t>(q))));
      CasAppendArg(factor, CasMakeTermAt(0, CasIntegerFromInt(static_cast<int32_t>(-p))));
      cofactor = CasPolyExactDivide(CasCopyTree(r), CasCopyTree(factor));
      d = 1;
    } else if (rational == -1) {
      d = CasFindOneFactor(r, 1, &factor, &cofactor);
    }
    if (!d) {
      CasAppendArg(result, r);
      continue;
    }
    CasFreeTree(r);
    CasAppendArg(result, factor);
    const int rest = CasPolyDegree(cofactor);
    // Every factor below degree d was excluded, so a cofactor below d (or
    // linear) cannot split further.
    if (rest < d || rest < 2) CasAppendArg(result, cofactor);
    else work.push_back(cofactor);
  }
  if (changed && result->argc > 1) *changed = 1;
  return result;
}
