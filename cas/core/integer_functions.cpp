// Prime table, factorisation, greatest common divisors and fractions of big integers.
#include "cas/core/integer_functions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>

#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"
#include "numtext/decimal_arith.h"

namespace {

constexpr std::array<uint16_t, kCasPrimeCount> SievePrimes() {
  constexpr int kLimit = 32768;
  std::array<bool, kLimit> composite{};
  std::array<uint16_t, kCasPrimeCount> primes{};
  int count = 0;
  for (int i = 2; i < kLimit; ++i) {
    if (composite[i]) continue;
    primes[count++] = static_cast<uint16_t>(i);
    for (int j = i * i; j < kLimit; j += i) composite[j] = true;
  }
  // Not a constant expression unless the count is right.
  if (count != kCasPrimeCount) throw "the prime table must hold 3512 primes";
  return primes;
}

constexpr uint32_t kLastTablePrime = 32749;

bool IsZero(const BigInt* a) { return a->length == 1 && a->Mag()[0] == 0; }
bool IsOne(const BigInt* a) { return !BigIntIsNegative(a) && a->length == 1 && a->Mag()[0] == 1; }

// a mod p of the magnitude, p below 2^24.
uint32_t ModSmall(const BigInt* a, uint32_t p) {
  uint64_t r = 0;
  for (int i = a->length - 1; i >= 0; --i) r = (r * 256 + a->Mag()[i]) % p;
  return static_cast<uint32_t>(r);
}

// The magnitude divided by p (below 2^24) in place.
void DivSmall(BigInt* a, uint32_t p) {
  uint64_t r = 0;
  for (int i = a->length - 1; i >= 0; --i) {
    r = r * 256 + a->Mag()[i];
    a->Mag()[i] = static_cast<uint8_t>(r / p);
    r %= p;
  }
  BigIntNormalize(a);
}

// cofactor < p * p, so that a cofactor above 1 is itself prime.
bool BelowSquare(const BigInt* cofactor, uint32_t p) {
  const uint64_t square = uint64_t{p} * p;
  if (cofactor->length > 8) return false;
  uint64_t v = 0;
  for (int i = cofactor->length - 1; i >= 0; --i) v = v << 8 | cofactor->Mag()[i];
  return v < square;
}

ExprNode* Pair(ExprNode* factor, uint32_t exponent) {
  ExprNode* pair = CasMakeBinary(kOpList, factor, CasIntegerFromInt(static_cast<int32_t>(exponent)));
  return pair;
}

struct Factoring {
  BigInt* cofactor;
  ExprNode* list;

  void Add(ExprNode* factor, uint32_t exponent) {
    ExprNode* pair = Pair(factor, exponent);
    if (!list) {
      list = CasMakeUnary(kOpList, pair);
    } else {
      CasAppendArg(list, pair);
    }
  }

  // Divides p out as often as it goes; false when it does not divide.
  bool DivideOut(uint32_t p) {
    uint32_t count = 0;
    while (ModSmall(cofactor, p) == 0 && !IsZero(cofactor)) {
      DivSmall(cofactor, p);
      ++count;
    }
    if (count) Add(CasIntegerFromInt(static_cast<int32_t>(p)), count);
    return count != 0;
  }

  // Takes what is left above 1 as one factor.
  void TakeRest() {
    if (!IsOne(cofactor) && !IsZero(cofactor)) Add(CasIntegerFromBigIntCopy(cofactor), 1);
    BigIntFree(cofactor);
    cofactor = BigIntFromByte(1);
  }

  // Trial division by the primes of indexes [0, end); true when the cofactor
  // was finished (it is then 1).
  bool ByTable(int end) {
    for (int i = 0; i < end; ++i) {
      const uint32_t p = CasPrimeTable[i];
      if (IsOne(cofactor)) return true;
      if (BelowSquare(cofactor, p)) {
        TakeRest();
        return true;
      }
      DivideOut(p);
    }
    return IsOne(cofactor);
  }

  ExprNode* Finish() {
    TakeRest();
    BigIntFree(cofactor);
    if (!list) {
      ExprNode* empty = CasNewNode(kOpList, 0);
      empty->flags = kNodeEvaluated;
      return empty;
    }
    return list;
  }
};

Factoring Start(const BigInt* n) {
  BigInt* c = BigIntClearSign(BigIntCopy(n));
  return Factoring{c, nullptr};
}

// Candidates beyond the table: odd numbers above 32749 not divisible by 3 to
// 19, up to the square root of the cofactor, within the search budget.
void SearchBeyondTable(Factoring& f, bool firstOnly) {
  static constexpr uint32_t kWheel[] = {3, 5, 7, 11, 13, 17, 19};
  BigInt* root = BigIntIsqrt(f.cofactor);
  if (!root) return;
  uint32_t candidate = kLastTablePrime;
  for (uint32_t tried = 0; tried < kCasFactorSearchBudget; ++tried) {
    CasCheckBreak();
    candidate += 2;
    bool skip = false;
    for (uint32_t w : kWheel) skip |= candidate % w == 0;
    if (skip) continue;
    if (BigIntCompareInt(root, static_cast<int32_t>(candidate)) == 2) break;
    if (!f.DivideOut(candidate)) continue;
    if (firstOnly || IsOne(f.cofactor)) break;
    BigIntFree(root);
    root = BigIntIsqrt(f.cofactor);
    if (!root) return;
  }
  BigIntFree(root);
}

}  // namespace

const std::array<uint16_t, kCasPrimeCount> CasPrimeTable = SievePrimes();

int CasPrimeByIndex(int index) { return index < 0 || index >= kCasPrimeCount ? 0 : CasPrimeTable[index]; }

void CasSetFirstFactorOnly() { g_cas.settings.firstFactorOnly = true; }

ExprNode* CasFactorFull(const BigInt* n) {
  const bool firstOnly = g_cas.settings.firstFactorOnly;
  g_cas.settings.firstFactorOnly = false;
  Factoring f = Start(n);
  if (!f.ByTable(kCasPrimeCount)) SearchBeyondTable(f, firstOnly);
  return f.Finish();
}

ExprNode* CasFactorSmallPrimes(const BigInt* n) {
  Factoring f = Start(n);
  f.ByTable(kCasPrimeCount);
  return f.Finish();
}

ExprNode* CasFactorBytePrimesFull(const BigInt* n) {
  Factoring f = Start(n);
  f.ByTable(kCasBytePrimeEnd);
  return f.Finish();
}

BigInt* BigIntIsqrt(const BigInt* n) {
  int code = 0;
  DecimalNumber d = BigIntToDecimal(BigIntClearSign(BigIntCopy(n)), &code);
  if (code != 0 || BcdSqrt(&d) != 0 || BcdIntPart(&d) != 0 || BcdClassify(&d) != kDecimalFinite) return nullptr;
  return BigIntFromDecimal(d);
}

namespace {

// A magnitude in 64-bit words, least significant first, without leading zero
// words (none at all for zero). The gcd's loop shifts and subtracts whole
// words here: on engine-memory blocks it halved a byte at a time and made a
// new block for every difference, and the gcds of a sum of fractions with
// numbers of a few hundred digits took most of a second.
struct Words {
  std::array<uint64_t, (kBigIntMaxLength + 7) / 8> w{};
  int n = 0;

  explicit Words(const BigInt* a) {
    for (int i = 0; i < a->length; ++i) w[static_cast<size_t>(i / 8)] |= uint64_t{a->Mag()[i]} << (8 * (i % 8));
    n = (a->length + 7) / 8;
    Trim();
  }
  void Trim() {
    while (n > 0 && w[static_cast<size_t>(n - 1)] == 0) --n;
  }
  // Trailing zero bits of a value other than zero.
  int TrailingZeros() const {
    int i = 0;
    while (w[static_cast<size_t>(i)] == 0) ++i;
    return 64 * i + std::countr_zero(w[static_cast<size_t>(i)]);
  }
  void ShiftRight(int bits) {
    const int words = bits / 64, r = bits % 64;
    for (int i = 0; i < n; ++i) {
      const int from = i + words;
      const uint64_t lo = from < n ? w[static_cast<size_t>(from)] >> r : 0;
      const uint64_t hi = r != 0 && from + 1 < n ? w[static_cast<size_t>(from + 1)] << (64 - r) : 0;
      w[static_cast<size_t>(i)] = lo | hi;
    }
    Trim();
  }
  // Within the words' room: the callers shift a gcd back by bits the operands had.
  void ShiftLeft(int bits) {
    const int words = bits / 64, r = bits % 64;
    const int size = static_cast<int>(w.size());
    for (int i = size - 1; i >= 0; --i) {
      const int from = i - words;
      const uint64_t hi = from >= 0 ? w[static_cast<size_t>(from)] << r : 0;
      const uint64_t lo = r != 0 && from - 1 >= 0 ? w[static_cast<size_t>(from - 1)] >> (64 - r) : 0;
      w[static_cast<size_t>(i)] = hi | lo;
    }
    n = size;
    Trim();
  }
  bool Less(const Words& b) const {
    if (n != b.n) return n < b.n;
    for (int i = n - 1; i >= 0; --i)
      if (w[static_cast<size_t>(i)] != b.w[static_cast<size_t>(i)]) return w[static_cast<size_t>(i)] < b.w[static_cast<size_t>(i)];
    return false;
  }
  // this -= b, b not above this.
  void Subtract(const Words& b) {
    uint64_t borrow = 0;
    for (int i = 0; i < n; ++i) {
      const uint64_t bi = i < b.n ? b.w[static_cast<size_t>(i)] : 0;
      const uint64_t a = w[static_cast<size_t>(i)];
      w[static_cast<size_t>(i)] = a - bi - borrow;
      borrow = (a < bi || (a == bi && borrow)) ? 1 : 0;
    }
    Trim();
  }
};

}  // namespace

BigInt* BigIntGcd(BigInt* u, BigInt* v) {
  if (u == v) v = BigIntCopy(u);
  // A special operand (an overflow, perhaps read from a damaged image) never subtracts
  // down to zero: it is the answer, as in the other operations.
  if (BigIntIsSpecial(u)) return BigIntFree(v), u;
  if (BigIntIsSpecial(v)) return BigIntFree(u), v;
  u = BigIntClearSign(u);
  v = BigIntClearSign(v);
  if (IsZero(u) || IsOne(v)) return BigIntFree(u), v;
  if (IsZero(v) || IsOne(u)) return BigIntFree(v), u;
  // Binary gcd: both odd, the smaller taken from the larger leaves an even difference.
  Words a(u), b(v);
  BigIntFree(v);
  const int za = a.TrailingZeros(), zb = b.TrailingZeros();
  a.ShiftRight(za);
  b.ShiftRight(zb);
  for (;;) {
    if (b.Less(a)) std::swap(a, b);
    b.Subtract(a);
    if (b.n == 0) break;
    b.ShiftRight(b.TrailingZeros());
  }
  a.ShiftLeft(std::min(za, zb));
  // The gcd is no larger than u, so its bytes fit u's block.
  int length = 0;
  for (int i = 0; i < u->length; ++i) {
    u->Mag()[i] = static_cast<uint8_t>(a.w[static_cast<size_t>(i / 8)] >> (8 * (i % 8)));
    if (u->Mag()[i] != 0) length = i + 1;
  }
  u->length = static_cast<uint8_t>(std::max(length, 1));
  return u;
}

// Extended Euclid over the magnitudes: the coefficients stay below the
// operands, so no intermediate value needs more bytes than they do.
BigInt* BigIntExtGcd(BigInt* u, BigInt* v, BigInt** x, BigInt** y) {
  if (u == v) v = BigIntCopy(u);
  u = BigIntClearSign(u);
  v = BigIntClearSign(v);
  if (IsZero(u) || IsZero(v)) {
    BigIntFree(u);
    BigIntFree(v);
    *x = BigIntFromByte(0);
    *y = BigIntFromByte(0);
    return BigIntFromByte(0);
  }
  // Invariants: r0 = s0·u + t0·v and r1 = s1·u + t1·v.
  BigInt *r0 = u, *r1 = v;
  BigInt *s0 = BigIntFromByte(1), *s1 = BigIntFromByte(0);
  BigInt *t0 = BigIntFromByte(0), *t1 = BigIntFromByte(1);
  while (!IsZero(r1)) {
    BigInt* rem = nullptr;
    BigInt* q = BigIntDivMod(BigIntCopy(r0), BigIntCopy(r1), &rem);
    BigInt* s2 = BigIntSub(s0, BigIntMul(BigIntCopy(q), BigIntCopy(s1)));
    BigInt* t2 = BigIntSub(t0, BigIntMul(q, BigIntCopy(t1)));
    BigIntFree(r0);
    r0 = r1, r1 = rem;
    s0 = s1, s1 = s2;
    t0 = t1, t1 = t2;
  }
  BigIntFree(r1);
  BigIntFree(s1);
  BigIntFree(t1);
  *x = s0;
  *y = t0;
  return r0;
}

uint8_t CasGcdByte(uint8_t a, uint8_t b) {
  while (b) {
    const uint8_t r = static_cast<uint8_t>(a % b);
    a = b;
    b = r;
  }
  return a;
}

void CasReduceRational(BigInt* n, BigInt* d, BigInt** rn, BigInt** rd) {
  if (IsZero(n) && !BigIntIsSpecial(d) && !IsZero(d)) {
    BigIntFree(d);
    *rn = n;
    *rd = BigIntFromByte(1);
    return;
  }
  if (BigIntIsSpecial(n) || BigIntIsSpecial(d) || (IsZero(n) && IsZero(d))) {
    *rn = n;
    *rd = d;
    return;
  }
  BigInt* g = BigIntGcd(BigIntCopy(n), BigIntCopy(d));
  if (!IsOne(g)) {
    n = BigIntDivMod(n, BigIntCopy(g), nullptr);
    d = BigIntDivMod(d, BigIntCopy(g), nullptr);
  }
  BigIntFree(g);
  if (BigIntIsNegative(d)) {
    n = BigIntNegate(n);
    d = BigIntNegate(d);
  }
  *rn = n;
  *rd = d;
}

// Sums and products keep their intermediate values no larger than the
// reduced result needs wherever they can: the sum divides the denominators by
// their common factor first, the product cancels across before multiplying.
void CasRationalAdd(BigInt* a, BigInt* b, BigInt* c, BigInt* d, BigInt** rn, BigInt** rd) {
  if (IsOne(b) || IsOne(d)) {
    // An integer beside a fraction: n·b + a over b, already in lowest terms
    // when the fraction is.
    if (IsOne(b)) std::swap(a, c), std::swap(b, d);
    BigIntFree(d);
    BigInt* n = BigIntAdd(a, BigIntMul(c, BigIntCopy(b)));
    if (IsOne(b)) {
      *rn = n;
      *rd = b;
      return;
    }
    CasReduceRational(n, b, rn, rd);
    return;
  }
  if (BigIntCompare(b, d) == 0) {
    BigIntFree(d);
    CasReduceRational(BigIntAdd(a, c), b, rn, rd);
    return;
  }
  BigInt* g = BigIntGcd(BigIntCopy(b), BigIntCopy(d));
  BigInt* bg = BigIntDivMod(b, BigIntCopy(g), nullptr);
  BigInt* dg = BigIntDivMod(BigIntCopy(d), BigIntCopy(g), nullptr);
  BigInt* t = BigIntAdd(BigIntMul(a, dg), BigIntMul(c, BigIntCopy(bg)));
  if (BigIntIsSpecial(t)) {
    BigIntFree(g);
    *rn = t;
    *rd = BigIntMul(bg, d);
    return;
  }
  // gcd(t, b·d/g) = gcd(t, g).
  BigInt* g2 = BigIntGcd(BigIntCopy(t), g);
  if (IsZero(t)) {
    BigIntFree(g2);
    BigIntFree(bg);
    BigIntFree(d);
    *rn = t;
    *rd = BigIntFromByte(1);
    return;
  }
  *rn = BigIntDivMod(t, BigIntCopy(g2), nullptr);
  *rd = BigIntMul(bg, BigIntDivMod(d, g2, nullptr));
  if (BigIntIsNegative(*rd)) {
    *rn = BigIntNegate(*rn);
    *rd = BigIntNegate(*rd);
  }
}

void CasRationalMul(BigInt* a, BigInt* b, BigInt* c, BigInt* d, BigInt** rn, BigInt** rd) {
  if (IsZero(a) || IsZero(c) || IsZero(b) || IsZero(d)) {
    CasReduceRational(BigIntMul(a, c), BigIntMul(b, d), rn, rd);
    return;
  }
  BigInt* g1 = BigIntGcd(BigIntCopy(a), BigIntCopy(d));
  BigInt* g2 = BigIntGcd(BigIntCopy(c), BigIntCopy(b));
  a = BigIntDivMod(a, BigIntCopy(g1), nullptr);
  d = BigIntDivMod(d, g1, nullptr);
  c = BigIntDivMod(c, BigIntCopy(g2), nullptr);
  b = BigIntDivMod(b, g2, nullptr);
  BigInt* n = BigIntMul(a, c);
  BigInt* den = BigIntMul(b, d);
  if (!BigIntIsSpecial(n) && !BigIntIsSpecial(den) && BigIntIsNegative(den)) {
    n = BigIntNegate(n);
    den = BigIntNegate(den);
  }
  *rn = n;
  *rd = den;
}

namespace {

// floor(n/d) and the remainder n - floor(n/d)·d (0 <= r < d) for d > 0; n and d kept.
BigInt* FloorDivide(const BigInt* n, const BigInt* d, BigInt** r) {
  BigInt* q = BigIntDivMod(BigIntCopy(n), BigIntCopy(d), r);
  if (BigIntIsNegative(*r)) {
    q = BigIntSubSmall(q, 1);
    *r = BigIntAdd(*r, BigIntCopy(d));
  }
  return q;
}

// a/b against c/d (b, d > 0) by their continued fractions: no value grows
// beyond the operands, so products too large to hold never arise.
int CompareByQuotients(BigInt* a, BigInt* b, BigInt* c, BigInt* d) {
  int flip = 0;
  for (;;) {
    BigInt *ra, *rc;
    BigInt* qa = FloorDivide(a, b, &ra);
    BigInt* qc = FloorDivide(c, d, &rc);
    int r = BigIntCompare(qa, qc);
    BigIntFree(qa);
    BigIntFree(qc);
    if (r == 0) {
      const bool za = IsZero(ra), zc = IsZero(rc);
      if (za || zc) r = za && zc ? 0 : za ? 2 : 1;
    }
    BigIntFree(a);
    BigIntFree(c);
    if (r != 0 || (IsZero(ra) && IsZero(rc))) {
      BigIntFree(b), BigIntFree(d), BigIntFree(ra), BigIntFree(rc);
      if (r == 0) return 0;
      return flip ? 3 - r : r;
    }
    // Equal integer parts: compare b/ra against d/rc, which reverses the order.
    a = b, b = ra, c = d, d = rc;
    flip ^= 1;
  }
}

}  // namespace

int CasRationalCompare(const BigInt* a, const BigInt* b, const BigInt* c, const BigInt* d) {
  BigInt* left = BigIntMul(BigIntCopy(a), BigIntCopy(d));
  BigInt* right = BigIntMul(BigIntCopy(c), BigIntCopy(b));
  const bool exact = !BigIntIsSpecial(left) && !BigIntIsSpecial(right);
  const int r = exact ? BigIntCompare(left, right) : 0;
  BigIntFree(left);
  BigIntFree(right);
  if (exact || IsZero(b) || IsZero(d) || BigIntIsNegative(b) || BigIntIsNegative(d)) return r;
  return CompareByQuotients(BigIntCopy(a), BigIntCopy(b), BigIntCopy(c), BigIntCopy(d));
}

DecimalNumber CasRationalToDecimal(const BigInt* n, const BigInt* d, int* code) {
  DecimalNumber num = BigIntToDecimal(BigIntCopy(n), code);
  if (*code != 0) return num;
  DecimalNumber den = BigIntToDecimal(BigIntCopy(d), code);
  if (*code != 0) {
    // A denominator too large for decimals under a small numerator is a zero quotient.
    if (BigIntCompareMagnitudeInt(n, 10) == 2) {
      *code = 0;
      BcdSetZero(&num);
    }
    return num;
  }
  return CasBcdDivChecked(num, den, code);
}
