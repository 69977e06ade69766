// Direct conversions of the built-in backend between packed digits and
// doubles: a fast path of one exact operation (digits to double) or one
// 128-bit product and shift (double to 13 digits), and an exact big-integer
// path for the rest of the range.
#include "numtext/decimal_builtin_convert.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "numtext/decimal_builtin.h"
#include "numtext/decimal_bytes.h"
#include "numtext/decimal_pow10_data.h"

namespace bcd_convert {
namespace {

using u128 = unsigned __int128;

constexpr uint64_t kPow10U[] = {1ull,
                                10ull,
                                100ull,
                                1000ull,
                                10000ull,
                                100000ull,
                                1000000ull,
                                10000000ull,
                                100000000ull,
                                1000000000ull,
                                10000000000ull,
                                100000000000ull,
                                1000000000000ull,
                                10000000000000ull,
                                100000000000000ull,
                                1000000000000000ull,
                                10000000000000000ull,
                                100000000000000000ull,
                                1000000000000000000ull,
                                10000000000000000000ull};
constexpr double kPow10D[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint64_t k1e12 = 1000000000000ull;
constexpr uint64_t k1e13 = 10000000000000ull;

// Four BCD digits of 0 to 9999.
constexpr std::array<uint16_t, 10000> MakeBcdTable() {
  std::array<uint16_t, 10000> t{};
  for (int v = 0; v < 10000; ++v)
    t[v] = static_cast<uint16_t>((v / 1000) << 12 | (v / 100 % 10) << 8 | (v / 10 % 10) << 4 | v % 10);
  return t;
}
constexpr std::array<uint16_t, 10000> kBcd4 = MakeBcdTable();

inline uint64_t Load8(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);  // the first byte most significant
}
inline uint64_t Load4(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return __builtin_bswap32(v);
}

// True when a nibble is above 9 (bit 3 with bit 2 or bit 1).
bool HasBadNibble(uint64_t v) { return (v & ((v << 1) | (v << 2)) & 0x8888888888888888ull) != 0; }

// Sixteen BCD digits (the most significant in the top nibble) as binary.
uint64_t Bcd16ToBinary(uint64_t v) {
  v = ((v >> 4) & 0x0F0F0F0F0F0F0F0Full) * 10 + (v & 0x0F0F0F0F0F0F0F0Full);
  v = ((v >> 8) & 0x00FF00FF00FF00FFull) * 100 + (v & 0x00FF00FF00FF00FFull);
  v = ((v >> 16) & 0x0000FFFF0000FFFFull) * 10000 + (v & 0x0000FFFF0000FFFFull);
  return (v >> 32) * 100000000 + (v & 0xFFFFFFFFull);
}

int BitLength(u128 v) {
  const uint64_t hi = static_cast<uint64_t>(v >> 64);
  return hi ? 128 - std::countl_zero(hi) : 64 - std::countl_zero(static_cast<uint64_t>(v));
}

// --- an unsigned integer of up to kLimbs 32-bit limbs, enough for every
// operand of the exact paths (their values stay within the double range) ---

constexpr int kLimbs = 64;

struct Big {
  uint32_t limb[kLimbs];
  int n = 0;  // limbs in use; the top one is non-zero

  explicit Big(u128 v = 0) {
    while (v != 0) {
      limb[n++] = static_cast<uint32_t>(v);
      v >>= 32;
    }
  }
  void Trim() {
    while (n > 0 && limb[n - 1] == 0) --n;
  }
  void MulSmall(uint32_t m) {
    uint64_t carry = 0;
    for (int i = 0; i < n; ++i) {
      const uint64_t p = uint64_t{limb[i]} * m + carry;
      limb[i] = static_cast<uint32_t>(p);
      carry = p >> 32;
    }
    if (carry && n < kLimbs) limb[n++] = static_cast<uint32_t>(carry);
  }
  void MulPow5(int k) {
    for (; k >= 13; k -= 13) MulSmall(1220703125u);  // 5^13
    static constexpr uint32_t kSmall[] = {1, 5, 25, 125, 625, 3125, 15625, 78125, 390625, 1953125, 9765625,
                                          48828125, 244140625};
    if (k > 0) MulSmall(kSmall[k]);
  }
  void Shl(int bits) {
    if (n == 0 || bits <= 0) return;
    const int words = bits / 32, rest = bits % 32;
    int top = n + words + 1;
    if (top > kLimbs) top = kLimbs;
    for (int i = top - 1; i >= 0; --i) {
      const int from = i - words;
      uint32_t v = 0;
      if (from >= 0 && from < n) v = limb[from] << rest;
      if (rest && from - 1 >= 0 && from - 1 < n) v |= limb[from - 1] >> (32 - rest);
      limb[i] = v;
    }
    n = top;
    Trim();
  }
  void Shr1() {
    for (int i = 0; i < n; ++i) limb[i] = (limb[i] >> 1) | (i + 1 < n ? limb[i + 1] << 31 : 0);
    Trim();
  }
  int Bits() const { return n == 0 ? 0 : 32 * (n - 1) + 32 - std::countl_zero(limb[n - 1]); }
  bool IsZero() const { return n == 0; }
  // The top 64 bits (the value shifted right by Bits() - 64), and whether
  // any bit below them is set.
  uint64_t Top64(bool* sticky) const {
    const int bits = Bits();
    uint64_t top = 0;
    *sticky = false;
    for (int b = bits - 1, k = 0; k < 64; --b, ++k) {
      top <<= 1;
      if (b >= 0) top |= (limb[b / 32] >> (b % 32)) & 1;
    }
    for (int b = bits - 65; b >= 0 && !*sticky; --b) *sticky = (limb[b / 32] >> (b % 32)) & 1;
    return top;
  }
};

int Compare(const Big& a, const Big& b) {
  if (a.n != b.n) return a.n < b.n ? -1 : 1;
  for (int i = a.n - 1; i >= 0; --i)
    if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
  return 0;
}

void Subtract(Big& a, const Big& b) {  // a >= b
  int64_t borrow = 0;
  for (int i = 0; i < a.n; ++i) {
    int64_t v = int64_t{a.limb[i]} - (i < b.n ? b.limb[i] : 0) - borrow;
    borrow = v < 0;
    if (v < 0) v += int64_t{1} << 32;
    a.limb[i] = static_cast<uint32_t>(v);
  }
  a.Trim();
}

// floor(num / den) for a quotient below 2^(topBit + 1); num keeps the remainder.
u128 Divide(Big& num, Big den, int topBit) {
  den.Shl(topBit);
  u128 q = 0;
  for (int bit = topBit; bit >= 0; --bit) {
    if (Compare(num, den) >= 0) {
      Subtract(num, den);
      q |= u128{1} << bit;
    }
    den.Shr1();
  }
  return q;
}

// The double nearest r * 2^e2 (+ a little more when sticky), r > 0, half to
// even; r must carry more than 53 bits whenever sticky is set.
double RoundToDouble(u128 r, int e2, bool sticky) {
  const int top = BitLength(r) - 1 + e2;
  const int ulp = std::max(top - 52, -1074);
  const int shift = ulp - e2;
  if (shift <= 0) return std::ldexp(static_cast<double>(static_cast<uint64_t>(r << -shift)), ulp);
  if (shift > 128) return 0.0;
  const u128 mask = shift == 128 ? ~u128{0} : (u128{1} << shift) - 1;
  uint64_t mant = shift == 128 ? 0 : static_cast<uint64_t>(r >> shift);
  const u128 rem = r & mask, half = u128{1} << (shift - 1);
  if (rem > half || (rem == half && (sticky || (mant & 1)))) ++mant;
  return std::ldexp(static_cast<double>(mant), ulp);
}

// A 192-bit product: hi * 2^64 + lo.
struct U192 {
  u128 hi;
  uint64_t lo;
};

U192 Multiply(uint64_t a, const Pow10Entry& p) {
  const u128 low = u128{a} * p.lo;
  return {u128{a} * p.hi + (low >> 64), static_cast<uint64_t>(low)};
}

void Add(U192* x, u128 hi, uint64_t lo) {
  const uint64_t sum = x->lo + lo;
  x->hi += hi + (sum < lo ? 1 : 0);
  x->lo = sum;
}

// m * 10^k through the table: the product of m's top 64 bits and 10^k's
// mantissa bounds the value from below and above; when both bounds round to
// one double, that is the answer. False when they do not (rare).
bool TableToDouble(u128 m, int k, double* out) {
  if (k < kPow10TableLow || k > kPow10TableHigh) return false;
  const Pow10Entry& p = Pow10(k);
  const int bits = BitLength(m);
  const int drop = bits > 64 ? bits - 64 : 0;
  const uint64_t w = static_cast<uint64_t>(m >> drop) << (64 - (bits - drop));
  const int scale = drop - (64 - (bits - drop)) + p.exponent + 64;
  const bool mExact = drop == 0 || (m & ((u128{1} << drop) - 1)) == 0;
  U192 lower = Multiply(w, p);
  const double low = RoundToDouble(lower.hi, scale, lower.lo != 0);
  if (p.exact && mExact) {
    *out = low;
    return true;
  }
  U192 upper = lower;
  if (!p.exact) Add(&upper, 0, w);                                        // the mantissa's lost fraction
  if (!mExact) Add(&upper, u128{p.hi} + (p.lo == ~uint64_t{0} ? 1 : 0), p.lo + 1);  // m's lost bits
  const double high = RoundToDouble(upper.hi, scale, upper.lo != 0);
  if (std::bit_cast<uint64_t>(low) != std::bit_cast<uint64_t>(high)) return false;
  *out = low;
  return true;
}

int DecimalDigits(u128 m) {
  int n = 0;
  if (m >> 64) {
    m /= kPow10U[19];
    n = 19;
  }
  const uint64_t v = static_cast<uint64_t>(m);
  int d = 1;
  while (d < 20 && v >= kPow10U[d]) ++d;
  return n + d;
}

// The correctly rounded double of m * 10^k, m > 0.
[[gnu::noinline]] double ExactToDouble(u128 m, int k) {
  const int e10 = k + DecimalDigits(m) - 1;  // the value lies in [10^e10, 10^(e10+1))
  if (e10 > 308) return std::numeric_limits<double>::infinity();
  if (e10 < -324) return 0.0;  // below half the smallest subnormal
  if (k >= 0) {
    Big n(m);
    n.MulPow5(k);
    bool sticky = false;
    const uint64_t top = n.Top64(&sticky);
    return RoundToDouble(top, k + n.Bits() - 64, sticky);
  }
  // m / 10^n: the quotient by 5^n to 64 bits or more, then the remaining 2^-n.
  const int n = -k;
  Big den(1);
  den.MulPow5(n);
  Big num(m);
  const int s = den.Bits() - BitLength(m) + 64;
  if (s >= 0) {
    num.Shl(s);
  } else {
    den.Shl(-s);
  }
  const u128 q = Divide(num, den, 66);
  return RoundToDouble(q, -s - n, !num.IsZero());
}

// m * 10^k, m > 0, through the table where it decides, else exactly.
double ScaledToDouble(u128 m, int k, bool exactOnly = false) {
  const int e10 = k + DecimalDigits(m) - 1;
  if (e10 > 308) return std::numeric_limits<double>::infinity();
  if (e10 < -324) return 0.0;
  double v;
  return !exactOnly && TableToDouble(m, k, &v) ? v : ExactToDouble(m, k);
}

// Rounding relation of a remainder to half the divisor: -1 below, 0 equal, 1 above.
int HalfRelation(u128 rem, u128 divisor) {
  const u128 twice = rem << 1;
  return twice < divisor ? -1 : twice == divisor ? 0 : 1;
}

// floor(f * 2^e2 * 10^t) and its remainder's relation to half, on 128 bits
// where the operands allow; false when they do not.
bool ScaleFast(uint64_t f, int e2, int t, uint64_t* q, int* half) {
  if (t >= 0 && t <= 19 && e2 < 0 && e2 > -128) {
    const u128 p = u128{f} * kPow10U[t];
    const int r = -e2;
    if (BitLength(p) - r > 63 || r >= 128) return false;
    *q = static_cast<uint64_t>(p >> r);
    const u128 rem = p & ((u128{1} << r) - 1);
    const u128 h = u128{1} << (r - 1);
    *half = rem < h ? -1 : rem == h ? 0 : 1;
    return true;
  }
  if (t < 0 && t >= -19) {
    const uint64_t p10 = kPow10U[-t];
    if (e2 >= 0 && e2 <= 74) {
      const u128 n = u128{f} << e2;
      const u128 quotient = n / p10;
      if (quotient >> 63) return false;
      *q = static_cast<uint64_t>(quotient);
      *half = HalfRelation(n - quotient * p10, p10);
      return true;
    }
    if (e2 < 0 && e2 > -20) {
      const u128 den = u128{p10} << -e2;
      const u128 quotient = f / den;
      *q = static_cast<uint64_t>(quotient);
      *half = HalfRelation(f - quotient * den, den);
      return true;
    }
  }
  return false;
}

// floor and half relation of p * 2^-shift (shift > 64).
bool Split(const U192& p, int shift, uint64_t* q, int* half) {
  const int s1 = shift - 64;
  if (s1 < 1 || s1 > 127) return false;
  const u128 quotient = p.hi >> s1;
  if (quotient >> 63) return false;
  *q = static_cast<uint64_t>(quotient);
  const u128 rem = p.hi & ((u128{1} << s1) - 1), h = u128{1} << (s1 - 1);
  *half = rem < h ? -1 : rem > h ? 1 : (p.lo != 0 ? 1 : 0);
  return true;
}

// floor(f * 2^e2 * 10^t) and its half relation through the table: exact when
// 10^t's mantissa is, else when the bounds from below and above agree and
// neither is a tie.
bool ScaleTable(uint64_t f, int e2, int t, uint64_t* q, int* half) {
  if (t < kPow10TableLow || t > kPow10TableHigh) return false;
  const Pow10Entry& p = Pow10(t);
  const int shift = -(e2 + p.exponent);
  U192 lower = Multiply(f, p);
  if (!Split(lower, shift, q, half)) return false;
  if (p.exact) return true;
  U192 upper = lower;
  Add(&upper, 0, f);
  uint64_t qUpper;
  int halfUpper;
  if (!Split(upper, shift, &qUpper, &halfUpper)) return false;
  return qUpper == *q && halfUpper == *half && *half != 0;
}

// The same for any operands, with big integers.
[[gnu::noinline]] void ScaleExact(uint64_t f, int e2, int t, uint64_t* q, int* half) {
  Big num(f), den(1);
  if (t >= 0) num.MulPow5(t);
  else den.MulPow5(-t);
  const int twos = e2 + t;
  if (twos >= 0) num.Shl(twos);
  else den.Shl(-twos);
  *q = static_cast<uint64_t>(Divide(num, den, 50));
  num.Shl(1);
  const int c = Compare(num, den);
  *half = c < 0 ? -1 : c == 0 ? 0 : 1;
}

#define TLX_ALWAYS_INLINE [[gnu::always_inline]] inline

// The exponent of a word (negative: at or above the sign's 5000): its four BCD digits, a
// nibble above 9 counting by its value, as ExponentOfWord reads them.
TLX_ALWAYS_INLINE int WordExponent(uint16_t word, bool negative) {
  const uint32_t magnitude = negative ? word - bcd_bytes::kNegativeBit : word;
  const uint32_t pairs = ((magnitude >> 4) & 0x0F0F) * 10 + (magnitude & 0x0F0F);
  const int value = static_cast<int>((pairs >> 8) * 100 + (pairs & 0xFF));
  return value <= 5000 ? value - 1000 : value - 6000;
}

TLX_ALWAYS_INLINE double ToDouble(const uint8_t* bytes, bool wide, uint16_t word, bool exactOnly = false) {
  using namespace bcd_bytes;
  if (word == 0) return 0.0;
  const uint64_t packed = Load8(bytes) & 0x0FFFFFFFFFFFFFFFull;
  if (HasBadNibble(packed)) return std::nan("");
  const uint64_t tail = wide ? Load4(bytes + 8) : 0;
  if (tail != 0 && HasBadNibble(tail)) return std::nan("");
  const bool negative = word >= kNegativeBit;
  const int exponent = WordExponent(word, negative);
  const uint64_t m = Bcd16ToBinary(packed);
  double v;
  if (tail == 0) {
    const int scale = exponent - 14;
    if (scale >= -22 && scale <= 22 && !exactOnly) {
      const double d = static_cast<double>(m);  // below 10^15: exact
      v = scale >= 0 ? d * kPow10D[scale] : d / kPow10D[-scale];
    } else {
      v = m == 0 ? 0.0 : ScaledToDouble(m, scale, exactOnly);
    }
  } else {
    const u128 wideM = u128{m} * 100000000u + Bcd16ToBinary(tail);
    v = ScaledToDouble(wideM, exponent - 22, exactOnly);
  }
  return negative ? -v : v;
}

TLX_ALWAYS_INLINE Digits13 ToDigits(double d, bool exactOnly = false) {
  Digits13 r{0, 0, std::signbit(d)};
  const uint64_t bits = std::bit_cast<uint64_t>(d);
  const int biased = static_cast<int>(bits >> 52 & 0x7FF);
  uint64_t f = bits & ((uint64_t{1} << 52) - 1);
  int e2;
  if (biased == 0) {
    e2 = -1074;
  } else {
    f |= uint64_t{1} << 52;
    e2 = biased - 1075;
  }
  const int lead = e2 + 63 - std::countl_zero(f);  // the leading bit's exponent
  int e = (lead * 78913) >> 18;  // floor(lead * log10(2)): the decimal exponent or one below
  uint64_t q = 0;
  int half = 0;
  if (biased != 0 && lead >= -3 && lead <= 43 && !exactOnly) {
    // Between 2^-3 and 2^44 the power of ten that decides is exact.
    if (std::fabs(d) >= kPow10D[e + 1]) ++e;
    if (e >= -1 && e <= 12) {
      // d in [0.1, 10^13): f * 10^(12 - e) on 128 bits, shifted right by fewer than 64.
      const u128 p = u128{f} * kPow10U[12 - e];
      const int shift = -e2;
      q = static_cast<uint64_t>(p >> shift);
      const uint64_t rem = static_cast<uint64_t>(p) & ((uint64_t{1} << shift) - 1);
      const uint64_t h = uint64_t{1} << (shift - 1);
      half = rem < h ? -1 : rem == h ? 0 : 1;
      goto round;
    }
  }
  // Elsewhere the exponent is found by the quotient's size.
  for (int tries = 0; tries < 4; ++tries) {
    const int t = 12 - e;
    if (exactOnly || (!ScaleFast(f, e2, t, &q, &half) && !ScaleTable(f, e2, t, &q, &half)))
      ScaleExact(f, e2, t, &q, &half);
    if (q >= k1e13) {
      ++e;
    } else if (q < k1e12) {
      --e;
    } else {
      break;
    }
  }
round:
  if (half > 0 || (half == 0 && (q & 1))) ++q;
  if (q == k1e13) {
    q = k1e12;
    ++e;
  }
  r.digits = q;
  r.exponent = e;
  return r;
}

// Thirteen BCD digits (nibbles 12 to 0; for PutNibblesWord nibbles 14 to 2, the others 0) into
// bytes 0-6, the tag nibble and the rest up to the exponent word cleared, then the word.
TLX_ALWAYS_INLINE void PutNibblesWord(uint64_t nibbles, uint16_t word, uint8_t* bytes, int size) {
  const uint64_t stored = __builtin_bswap64(nibbles);  // the first byte most significant
  std::memcpy(bytes, &stored, 8);
  // The rest of a 12-byte number in one store: a reader of bytes 8-11 then takes them from that
  // store, rather than waiting for several to reach memory.
  if (std::endian::native == std::endian::little && size == 12) {
    const uint32_t tail = uint32_t{word} << 16;
    std::memcpy(bytes + 8, &tail, 4);
    return;
  }
  for (int i = 8; i < size - 2; ++i) bytes[i] = 0;
  bytes[size - 2] = static_cast<uint8_t>(word);
  bytes[size - 1] = static_cast<uint8_t>(word >> 8);
}
TLX_ALWAYS_INLINE void PutBcd13Word(uint64_t bcd, uint16_t word, uint8_t* bytes, int size) {
  PutNibblesWord(bcd << 8, word, bytes, size);
}
TLX_ALWAYS_INLINE void PutBcd13(uint64_t bcd, int exponent, bool negative, uint8_t* bytes, int size) {
  PutBcd13Word(bcd, static_cast<uint16_t>(kBcd4[exponent + 1000] + (negative ? bcd_bytes::kNegativeBit : 0)), bytes,
               size);
}

TLX_ALWAYS_INLINE void Put(const Digits13& r, uint8_t* bytes, int size) {
  // The first digit, then twelve in BCD; the groups of four digits are independent of each other.
  const uint64_t v = r.digits;
  const uint64_t bcd = (v / k1e12) << 48 | uint64_t{kBcd4[v / 100000000 % 10000]} << 32 |
                       uint64_t{kBcd4[v / 10000 % 10000]} << 16 | uint64_t{kBcd4[v % 10000]};
  PutBcd13(bcd, r.exponent, r.negative, bytes, size);
}

}  // namespace

// --- exact addition ---

namespace {

// A finite operand as an integer coefficient times a power of ten.
struct Coefficient {
  u128 m;
  int scale;
  bool negative;
};

// Exponents within which every exact sum and its 13-digit rounding stay normal doubles, so
// the exact result is what the double range allows; beyond them the double path decides.
constexpr int kExactExponentLimit = 280;

constexpr u128 Pow10U128(int n) {
  u128 p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}
constexpr std::array<u128, 39> MakePow10U128() {
  std::array<u128, 39> t{};
  for (int i = 0; i < 39; ++i) t[i] = Pow10U128(i);
  return t;
}
constexpr std::array<u128, 39> kPow10W = MakePow10U128();

TLX_ALWAYS_INLINE bool ReadCoefficient(const uint8_t* bytes, bool wide, uint16_t word, Coefficient* c) {
  using namespace bcd_bytes;
  c->negative = word >= kNegativeBit;
  if (word == 0) {
    c->m = 0;
    c->scale = 0;
    return true;
  }
  const uint64_t packed = Load8(bytes) & 0x0FFFFFFFFFFFFFFFull;
  if (HasBadNibble(packed)) return false;
  const int exponent = WordExponent(word, c->negative);
  if (exponent > kExactExponentLimit || exponent < -kExactExponentLimit) return false;
  c->m = Bcd16ToBinary(packed);
  c->scale = exponent - 14;
  if (wide) {
    const uint64_t tail = Load4(bytes + 8);
    if (tail != 0) {
      if (HasBadNibble(tail)) return false;
      c->m = c->m * 100000000u + Bcd16ToBinary(tail);
      c->scale -= 8;
    }
  }
  return true;
}

int Digits64(uint64_t v) {
  // floor(log10) estimated from the bit length, then corrected by one comparison.
  const int bits = 64 - std::countl_zero(v | 1);
  const int guess = (bits * 1233) >> 12;
  return guess + (v >= kPow10U[guess] ? 1 : 0);
}

int Digits128(u128 v) {
  if ((v >> 64) == 0) return Digits64(static_cast<uint64_t>(v));
  int d = 19;
  while (d < 39 && v >= kPow10W[d]) ++d;
  return d;
}

// v / 10^k and the relation of the remainder to half of 10^k, for 1 <= k <= 19: constant
// divisors, which the compiler turns into multiplications.
template <int K>
TLX_ALWAYS_INLINE uint64_t DivideHalf(uint64_t v, int* half) {
  constexpr uint64_t p = kPow10U[K];
  const uint64_t q = v / p, r = v - q * p;
  *half = r < p / 2 ? -1 : r == p / 2 ? 0 : 1;
  return q;
}
uint64_t DividePow10(uint64_t v, int k, int* half) {
  switch (k) {
    case 1: return DivideHalf<1>(v, half);
    case 2: return DivideHalf<2>(v, half);
    case 3: return DivideHalf<3>(v, half);
    case 4: return DivideHalf<4>(v, half);
    case 5: return DivideHalf<5>(v, half);
    case 6: return DivideHalf<6>(v, half);
    case 7: return DivideHalf<7>(v, half);
    default: {
      const uint64_t p = kPow10U[k], q = v / p, r = v - q * p;
      *half = r < p / 2 ? -1 : r == p / 2 ? 0 : 1;
      return q;
    }
  }
}

// v (not 0) times 10^scale to 13 digits, half to even.
TLX_ALWAYS_INLINE Digits13 RoundSum(u128 v, int scale, bool negative) {
  Digits13 r{0, 0, negative};
  const int n = Digits128(v);
  r.exponent = scale + n - 1;
  if (n <= 13) {
    r.digits = static_cast<uint64_t>(v) * kPow10U[13 - n];
    return r;
  }
  const int k = n - 13;
  int half;
  uint64_t q;
  if ((v >> 64) == 0) {
    q = DividePow10(static_cast<uint64_t>(v), k, &half);
  } else {
    const u128 p = kPow10W[k], qq = v / p, rem = v - qq * p;
    q = static_cast<uint64_t>(qq);
    half = HalfRelation(rem, p);
  }
  if (half > 0 || (half == 0 && (q & 1))) ++q;
  if (q == k1e13) {
    q = k1e12;
    ++r.exponent;
  }
  r.digits = q;
  return r;
}

// a + b (b's sign flipped when subtracting) exactly, then rounded to 13 digits.
TLX_ALWAYS_INLINE void ExactSum(Coefficient a, Coefficient b, bool subtract, Digits13* out) {
  b.negative = b.negative != subtract;
  if (b.m == 0) {
    *out = RoundSum(a.m, a.scale, a.negative);
    return;
  }
  if (a.m == 0) {
    *out = RoundSum(b.m, b.scale, b.negative);
    return;
  }
  if (a.scale < b.scale) std::swap(a, b);
  // The sum on the scale of the smaller operand, when a's coefficient moved there keeps to
  // 37 digits; else on a scale 36 digits below a's top, with b cut to it and the part cut off
  // kept as a half unit: the 13 digits kept lie 20 digits above, so no rounding
  // boundary falls between the sums of the two.
  u128 x, y;
  int scale;
  const int shift = a.scale - b.scale;
  const int top = Digits128(a.m);
  if (top + shift <= 37) {
    x = a.m * kPow10W[shift];
    y = b.m;
    scale = b.scale;
  } else {
    scale = a.scale + top - 36;
    x = a.m * kPow10W[36 - top] * 10;
    const int cut = scale - b.scale;
    const u128 q = cut <= 38 ? b.m / kPow10W[cut] : 0;
    y = q * 10 + (cut > 38 || q * kPow10W[cut] != b.m ? 5 : 0);
    --scale;
  }
  u128 sum;
  bool negative = a.negative;
  if (a.negative == b.negative) {
    sum = x + y;
  } else if (x >= y) {
    sum = x - y;
  } else {
    sum = y - x;
    negative = b.negative;
  }
  if (sum == 0) {
    out->digits = 0;
    return;
  }
  *out = RoundSum(sum, scale, negative);
}

}  // namespace

// --- the 12-byte sum and product straight from the packed digits ---
//
// The sum never leaves BCD: the two coefficients are aligned as nibbles, added or subtracted
// a word at a time and rounded on the nibbles, with the same digits as the exact sum above.
// The product is the double product's 13 digits wherever the exact product's rounding settles
// them, and is left to the doubles where it does not.

namespace {

// The carry (or borrow) into nibbles 1 to 15: each tells that the nibble below overflowed.
constexpr uint64_t kNibbleCarries = 0x1111111111111110ull;

// a + b on 16 BCD nibbles, nibble 15 of both 0 (it takes the carry): each nibble is added with
// 6 more, so that a decimal carry is a binary one; the nibbles that did not carry give their 6
// back.
TLX_ALWAYS_INLINE uint64_t BcdSum(uint64_t a, uint64_t b) {
  const uint64_t t1 = a + 0x0666666666666666ull, t2 = t1 + b;
  // The carries' complement by one exclusive-or of t2 with what is known before it.
  const uint64_t noCarry = (t2 ^ (t1 ^ b ^ kNibbleCarries)) & kNibbleCarries;
  return t2 - ((noCarry >> 2) | (noCarry >> 3));
}

// a - b - borrow on 16 BCD nibbles, a >= b + borrow: a nibble that borrowed holds its digit
// plus 16, 6 too many.
TLX_ALWAYS_INLINE uint64_t BcdDifference(uint64_t a, uint64_t b, bool borrow) {
  const uint64_t d = a - b - borrow;
  const uint64_t borrowed = (a ^ b ^ d) & kNibbleCarries;
  return d - ((borrowed >> 2) | (borrowed >> 3));
}

// a where pick, else b, without a branch: the compiler makes a branch of many a plain choice
// between two values, which over varied operands is mispredicted half the time. A conditional
// move on x86-64, masks elsewhere.
TLX_ALWAYS_INLINE uint64_t Select(bool pick, uint64_t a, uint64_t b) {
#if defined(__x86_64__)
  asm("test %[pick], %[pick]\n\tcmovne %[a], %[b]" : [b] "+r"(b) : [pick] "r"(pick), [a] "r"(a) : "cc");
  return b;
#else
  const uint64_t mask = uint64_t{0} - pick;
  return (a & mask) | (b & ~mask);
#endif
}

// v, computed where it is written: a value made of several others that the compiler would make
// only at its late use keeps all of them in registers meanwhile.
TLX_ALWAYS_INLINE uint64_t Here(uint64_t v) {
  asm("" : "+r"(v));
  return v;
}

// A finite 12-byte operand with its leading zero digits moved out: fifteen digits in nibbles
// 14 to 0, the top one not 0, and the exponent of the top digit plus kExponentBias, times 4 (a
// difference of two is the shift between them in bits); a zero has digits 0 and an exponent
// below every other, so that it orders as the smallest magnitude.
struct Packed {
  uint64_t digits;
  int64_t exponent4;
  uint64_t sign;  // kNegativeBit when negative, else 0: what the sign adds to the exponent word
};
// The plain exponents, -256 to 255, are those whose exponent4 lies from 0 to 2047: one test of
// both.
constexpr int kExponentBias = 256;
constexpr int kZeroExponent4 = -4000;

inline uint16_t WordOf12(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[10] | bytes[11] << 8); }

// The digits of the larger of x and y (by exponent, then digits) into big, the other's into
// small, and the larger one's sign into sign. On x86-64 the flags of the one 128-bit comparison
// choose all three, without a truth value made of them and tested again for each.
TLX_ALWAYS_INLINE void Order(const Packed& x, const Packed& y, uint64_t* big, uint64_t* small, uint64_t* sign) {
#if defined(__x86_64__)
  uint64_t b = x.digits, s = y.digits, g = x.sign;
  int64_t e = x.exponent4;
  asm("cmp %[yd], %[xd]\n\t"  // x - y on 128 bits, the exponent above the digits
      "sbb %[ye], %[e]\n\t"
      "cmovl %[yd], %[b]\n\t"
      "cmovl %[xd], %[s]\n\t"
      "cmovl %[yg], %[g]"
      // Written before the inputs are all read: never in an input's register, though one starts
      // with an input's value.
      : [b] "+&r"(b), [s] "+&r"(s), [g] "+&r"(g), [e] "+&r"(e)
      : [xd] "r"(x.digits), [yd] "r"(y.digits), [ye] "r"(y.exponent4), [yg] "r"(y.sign)
      : "cc");
  *big = b;
  *small = s;
  *sign = g;
#else
  using i128 = __int128;
  const bool yBig = (i128{y.exponent4} << 64 | y.digits) > (i128{x.exponent4} << 64 | x.digits);
  *big = Select(yBig, y.digits, x.digits);
  *small = Select(yBig, x.digits, y.digits);
  *sign = Select(yBig, y.sign, x.sign);
#endif
}

// Refuses what ReadCoefficient refuses.
TLX_ALWAYS_INLINE bool ReadPacked(const uint8_t* bytes, Packed* p) {
  using namespace bcd_bytes;
  const uint16_t word = WordOf12(bytes);
  const bool negative = word >= kNegativeBit;
  p->sign = negative ? kNegativeBit : 0;
  p->digits = 0;
  p->exponent4 = kZeroExponent4;
  if (word == 0) return true;
  const uint64_t packed = Load8(bytes) & 0x0FFFFFFFFFFFFFFFull;
  if (HasBadNibble(packed)) return false;
  const int exponent = WordExponent(word, negative);
  if (exponent > kExactExponentLimit || exponent < -kExactExponentLimit) return false;
  if (packed != 0) {
    const int lead = (std::countl_zero(packed) - 4) >> 2;
    p->digits = packed << (4 * lead);
    p->exponent4 = 4 * (exponent - lead + kExponentBias);
  }
  return true;
}

// Four times the biased exponent of a word as the high byte's part plus the low byte's, each
// from a table: WordExponent plus the bias, times 4. Beside them, the sign of a high byte (as
// Packed holds it), and whether a first byte is anything but a tag 0 with a first digit 1 to 9:
// tests that loads take off the arithmetic units, which the sum keeps busy.
struct PlainTables {
  int16_t high[256], low[256];
  uint16_t sign[256];
  uint8_t notFirst[256];
  constexpr PlainTables() : high(), low(), sign(), notFirst() {
    for (int byte = 0; byte < 256; ++byte) {
      low[byte] = static_cast<int16_t>(4 * ((byte >> 4) * 10 + (byte & 15)));
      const int magnitude = byte >= 0x50 ? byte - 0x50 : byte;
      const int hundreds = ((magnitude >> 4) * 10 + (magnitude & 15)) * 100;
      high[byte] = static_cast<int16_t>(4 * (hundreds - (hundreds >= 5000 ? 6000 : 1000) + kExponentBias));
      sign[byte] = byte >= bcd_bytes::kNegativeBit >> 8 ? bcd_bytes::kNegativeBit : 0;
      notFirst[byte] = byte < 1 || byte > 9;
    }
  }
};
constexpr PlainTables kPlainTables;

// Both operands when they are what nearly every operand is: tag 0 (finite), a top digit not 0,
// BCD digits, plain exponents. One branch for both, and no normalising.
TLX_ALWAYS_INLINE bool ReadPlainPair(const uint8_t* a, const uint8_t* b, Packed* x, Packed* y) {
  const PlainTables& t = kPlainTables;
  const uint64_t ra = Load8(a), rb = Load8(b);
  x->digits = ra;
  y->digits = rb;
  x->exponent4 = t.high[a[11]] + t.low[a[10]];
  y->exponent4 = t.high[b[11]] + t.low[b[10]];
  x->sign = t.sign[a[11]];
  y->sign = t.sign[b[11]];
  const uint64_t bad = (ra & ((ra << 1) | (ra << 2))) | (rb & ((rb << 1) | (rb << 2)));
  // The digits below the tag nibble, which the first byte's test covers; a zero word reads as
  // exponent -1000, not plain.
  return ((bad & 0x0888888888888888ull) == 0) & ((t.notFirst[a[0]] | t.notFirst[b[0]]) == 0) &
         ((static_cast<unsigned>(x->exponent4) | static_cast<unsigned>(y->exponent4)) < 4 * 2 * kExponentBias);
}

// a + b (b's sign flipped when subtracting) of two 12-byte numbers into out, exactly and then
// rounded half to even to 13 digits, as ExactAdd gives it; false where ExactAdd is, and for any
// operands that are not plain when kPlainOnly. The steps that depend on the operands' values
// are selections, not branches: over varied operands a mispredicted branch costs more than the
// work of both sides.
template <bool kPlainOnly>
TLX_ALWAYS_INLINE bool PackedSum(const uint8_t* a, const uint8_t* b, bool subtract, uint8_t* out) {
  Packed x, y;
  if constexpr (kPlainOnly) {
    if (!ReadPlainPair(a, b, &x, &y)) return false;
  } else {
    if (!ReadPacked(a, &x) || !ReadPacked(b, &y)) return false;
  }
  y.sign ^= subtract ? bcd_bytes::kNegativeBit : 0;
  // The larger magnitude (exponent first, then the normalised digits) is the big operand; the
  // sum has its sign.
  uint64_t big, small, signWord;
  Order(x, y, &big, &small, &signWord);
  const bool differ = x.sign != y.sign;
  // By the exponents alone (equal ones give the same either way), so that the shift below need
  // not wait for the digits' comparison.
  const int bigExponent4 = static_cast<int>(std::max(x.exponent4, y.exponent4));
  const int gap4 = static_cast<int>(std::abs(x.exponent4 - y.exponent4));  // in bits
  // The big operand's digits in nibbles 14 to 0, nibble 15 for the carry; the small one shifted
  // by the gap, the digits shifted out kept aside. A sum keeps its top 13 digits and the next in
  // the word, and so does a difference with a gap of 2 or more (it loses one digit at most): the
  // digits aside only make the rest beyond the next digit non-zero, and a difference borrow one
  // unit of nibble 0 for them. A difference with a gap of 1 (near) may lose every digit: the big
  // one moves up into nibble 15, the small one stays, and no digit is set aside; that choice is
  // made beside the shift, which need not wait for it.
  const bool near = differ & (gap4 == 4);
  const int shift = std::min(gap4, 60);  // 15 nibbles: all of the small operand aside
  const uint64_t low = small >> shift;
  const bool aside = ((low << shift) != small) & !near;  // a digit set aside is not 0
  // The exponent of nibble 15, plus 1000.
  const unsigned topExponent = Here((bigExponent4 >> 2) - kExponentBias + 1000 + 1 - near);
  const uint64_t difference = BcdDifference(Select(near, big << 4, big), Select(near, small, low), aside);
  const uint64_t r = Select(differ, difference, BcdSum(big, low));
  if (r == 0) {
    std::memset(out, 0, 12);
    return true;
  }
  // The top digit moved up into nibble 15: 13 digits down to nibble 3, the next one in nibble 2
  // decides, with the rest as a sticky part: up above 5, and at 5 when the rest is not 0 or the
  // last digit is odd. That is rounding half up (5 added to the next digit, in BCD) but for a
  // tie under an even last digit, told beside the addition. It is done one nibble down, where
  // the digits lie as they are stored; thirteen 9s rounded up carry into nibble 15 and are
  // 10^12 with an exponent one higher.
  const int zeros = std::countl_zero(r);
  const uint64_t aligned = r << (zeros & ~3);
  const unsigned exponent = topExponent - (zeros >> 2);  // plus 1000
  const uint64_t down = aligned >> 4;
  const bool evenTie = ((aligned & 0x1FFF) == 0x0500) & !aside;  // the last digit's low bit is bit 12
  const uint64_t rounded = Select(evenTie, down, BcdSum(down, 0x50)) & ~uint64_t{0xFF};
  const unsigned over = static_cast<unsigned>(rounded >> 60);  // 1 or 0
  const uint64_t word = kBcd4[exponent + over] + signWord;
  PutNibblesWord(rounded >> (4 * over), static_cast<uint16_t>(word), out, 12);
  return true;
}

// floor(2^100 / 10^k): the reciprocals of the two units a product of two 15-digit
// coefficients is cut at.
constexpr uint64_t kReciprocal16 = static_cast<uint64_t>((u128{1} << 100) / 10000000000000000ull);
constexpr uint64_t kReciprocal17 = static_cast<uint64_t>((u128{1} << 100) / 100000000000000000ull);

// a * b into out as the double product's 13 digits: the exact product of the coefficients is
// cut to 13 digits, and where it lies farther from the midpoint between two 13-digit numbers
// than the three roundings of the doubles can move it (each 2^-53 of the value), the double
// product rounds to the same 13 digits. False near a midpoint, for zeros, and where an operand
// or the product comes near the edges of the double range: the doubles decide there.
TLX_ALWAYS_INLINE bool PackedProduct(const uint8_t* a, const uint8_t* b, uint8_t* out, int size) {
  Packed x, y;
  if (!ReadPlainPair(a, b, &x, &y) &&
      (!ReadPacked(a, &x) || !ReadPacked(b, &y) || x.digits == 0 || y.digits == 0))
    return false;
  const u128 p = u128{Bcd16ToBinary(x.digits)} * Bcd16ToBinary(y.digits);  // 29 or 30 digits
  const bool thirty = p >= kPow10W[29];
  int exponent = static_cast<int>((x.exponent4 + y.exponent4) >> 2) - 2 * kExponentBias + (thirty ? 1 : 0);
  if (exponent > 300 || exponent < -300) return false;
  const uint64_t unit = thirty ? kPow10U[17] : kPow10U[16];
  // p < 2^100: its top 64 bits times the reciprocal give the quotient or up to two below it.
  uint64_t q = static_cast<uint64_t>((u128{static_cast<uint64_t>(p >> 36)} * (thirty ? kReciprocal17 : kReciprocal16)) >> 64);
  u128 rest = p - u128{q} * unit;
  while (rest >= unit) {
    rest -= unit;
    ++q;
  }
  const uint64_t twice = static_cast<uint64_t>(rest) * 2;
  const uint64_t fromMidpoint = twice > unit ? twice - unit : unit - twice;
  // Twice the distance to the midpoint against 2^-50 of p, more than six times 2^-53.
  if (fromMidpoint <= static_cast<uint64_t>(p >> 50) + 1) return false;
  if (twice > unit) ++q;
  if (q == k1e13) {
    q = k1e12;
    ++exponent;
  }
  Put(Digits13{q, exponent, x.sign != y.sign}, out, size);
  return true;
}

}  // namespace

bool ExactAdd(const uint8_t* a, uint16_t wordA, const uint8_t* b, uint16_t wordB, bool wide, bool subtract,
              Digits13* out) {
  Coefficient ca, cb;
  if (!ReadCoefficient(a, wide, wordA, &ca) || !ReadCoefficient(b, wide, wordB, &cb)) return false;
  if (ca.m == 0 && cb.m == 0) {
    out->digits = 0;
  } else {
    ExactSum(ca, cb, subtract, out);
  }
  return true;
}

double DigitsToDouble(const uint8_t* bytes, bool wide, uint16_t word) { return ToDouble(bytes, wide, word); }
Digits13 DoubleToDigits(double d) { return ToDigits(d); }
double ExactDigitsToDouble(const uint8_t* bytes, bool wide, uint16_t word) { return ToDouble(bytes, wide, word, true); }
Digits13 ExactDoubleToDigits(double d) { return ToDigits(d, true); }
void PutDigits(const Digits13& r, uint8_t* bytes, int size) { Put(r, bytes, size); }

}  // namespace bcd_convert

namespace {

// Each operation on its own, so that each saves only the registers it uses.
template <char kOp>
[[gnu::noinline]] bool FiniteArithmetic(DecimalNumber* a, const DecimalNumber* b) {
  using namespace bcd_convert;
  if constexpr (kOp == '+' || kOp == '-') {
    if (PackedSum<false>(a->bytes, b->bytes, kOp == '-', a->bytes)) return true;
  }
  if constexpr (kOp == '*') {
    if (PackedProduct(a->bytes, b->bytes, a->bytes, sizeof a->bytes)) return true;
  }
  const double x = ToDouble(a->bytes, false, bcd_bytes::Word(a));
  const double y = ToDouble(b->bytes, false, bcd_bytes::Word(b));
  double r;
  if constexpr (kOp == '+') r = x + y;
  if constexpr (kOp == '-') r = x - y;
  if constexpr (kOp == '*') r = x * y;
  if constexpr (kOp == '/') {
    if (y == 0) return false;
    r = x / y;
  }
  // Also false for a NaN operand or result.
  if (!(std::fabs(r) < HUGE_VAL)) return false;
  if (r == 0) {
    std::memset(a->bytes, 0, sizeof a->bytes);
  } else {
    Put(ToDigits(r), a->bytes, sizeof a->bytes);
  }
  return true;
}

// Two plain operands in one step, in a function that calls nothing else on the way.
template <bool kSubtract>
TLX_ALWAYS_INLINE uint16_t PlainSum(DecimalNumber* a, const DecimalNumber* b, BcdSumFallback otherwise) {
  if (bcd_convert::PackedSum<true>(a->bytes, b->bytes, kSubtract, a->bytes)) return 0;
  return otherwise(a, b);
}

}  // namespace

bool BcdBuiltinFiniteArithmetic(char op, DecimalNumber* a, const DecimalNumber* b) {
  switch (op) {
    case '+': return FiniteArithmetic<'+'>(a, b);
    case '-': return FiniteArithmetic<'-'>(a, b);
    case '*': return FiniteArithmetic<'*'>(a, b);
    case '/': return FiniteArithmetic<'/'>(a, b);
    default: return false;
  }
}

uint16_t BcdBuiltinAdd(DecimalNumber* a, const DecimalNumber* b, BcdSumFallback otherwise) {
  return PlainSum<false>(a, b, otherwise);
}
uint16_t BcdBuiltinSubtract(DecimalNumber* a, const DecimalNumber* b, BcdSumFallback otherwise) {
  return PlainSum<true>(a, b, otherwise);
}
