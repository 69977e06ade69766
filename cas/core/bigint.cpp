// Big integers: base-256 magnitudes with a sign, schoolbook arithmetic,
// Knuth's long division, powers, factorials and binomials, decimal text.
#include "cas/core/bigint.h"

#include <cstring>

#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/text_out.h"

namespace {

// The flags byte holds the sign in bit 0 and the kind in bits 1 to 3, so a kind is stored shifted
// left by one. A plain number has kind 0, and a plain zero carries no sign.
constexpr uint8_t kSignBit = 0x01;
constexpr uint8_t kKindBits = 0x0E;

// Room for n magnitude bytes plus the flags and length bytes. The block may move, so the caller
// must go on with the returned pointer, and length is left for the caller to raise.
BigInt* Grow(BigInt* a, int n) {
  auto* grown = static_cast<BigInt*>(CasRealloc(a, static_cast<size_t>(n) + 2));
  return grown;
}

// Relies on the normalized form, since a zero with leading zero bytes would not be recognised.
bool IsZero(const BigInt* a) { return a->length == 1 && a->Mag()[0] == 0; }

// Maps a difference to the comparison code used throughout: 0 equal, 1 greater, 2 less. With this
// code 3 - m swaps greater and less.
int Compare3(int d) { return d == 0 ? 0 : d > 0 ? 1 : 2; }

// The one special operand (first tested first) becomes the result.
bool TakeSpecial(BigInt*& a, BigInt*& b) {
  // When both operands are special the first one wins. The operand not kept is freed here, so
  // afterwards the caller owns just a.
  if (BigIntIsSpecial(a)) {
    BigIntFree(b);
    return true;
  }
  if (BigIntIsSpecial(b)) {
    BigIntFree(a);
    a = b;
    return true;
  }
  return false;
}

// Adds the magnitude of b into a (a at least as long as b); carries grow a.
BigInt* AddMagnitudes(BigInt* a, const BigInt* b) {
  unsigned carry = 0;
  int i = 0;
  for (; i < b->length; ++i) {
    // The largest sum is 255 + 255 + 1 = 511, so the carry is 0 or 1. That is why a new top byte
    // is always 1: FF + 01 leaves 00 with carry 1 and becomes 00 01, low byte first, which is 256.
    const unsigned s = a->Mag()[i] + b->Mag()[i] + carry;
    a->Mag()[i] = static_cast<uint8_t>(s);
    carry = s >> 8;
  }
  for (; carry && i < a->length; ++i) {
    const unsigned s = a->Mag()[i] + carry;
    a->Mag()[i] = static_cast<uint8_t>(s);
    carry = s >> 8;
  }
  if (carry) {
    if (a->length >= kBigIntMaxLength) {
      BigIntSetOverflow(a);
    } else {
      a = Grow(a, a->length + 1);
      a->Mag()[a->length++] = 1;
    }
  }
  return a;
}

// a = a - b for magnitudes with |a| >= |b|.
void SubMagnitudes(BigInt* a, const BigInt* b) {
  // The cast stores a negative difference modulo 256 and the borrow takes the missing 256 from the
  // next byte. Leading zero bytes may remain, so the caller has to normalize.
  int borrow = 0;
  int i = 0;
  for (; i < b->length; ++i) {
    const int d = a->Mag()[i] - b->Mag()[i] - borrow;
    a->Mag()[i] = static_cast<uint8_t>(d);
    borrow = d < 0;
  }
  for (; borrow && i < a->length; ++i) {
    const int d = a->Mag()[i] - borrow;
    a->Mag()[i] = static_cast<uint8_t>(d);
    borrow = d < 0;
  }
}

// Long division of magnitudes u (m bytes) by v (n >= 2 bytes), m >= n: Knuth's
// algorithm D in base 256. q receives m - n + 1 bytes, r n bytes.
void DivLong(const uint8_t* u0, int m, const uint8_t* v0, int n, uint8_t* q, uint8_t* r) {
  uint8_t u[258] = {};
  uint8_t v[256] = {};
  // Scaling both numbers by d leaves the quotient unchanged and lifts the divisor's top byte to at
  // least 128, which keeps the digit estimates close. A top byte of 48 gives d = 256 / 49 = 5 and
  // a scaled byte of at least 240. The divisor's top byte must not be zero.
  const unsigned d = 256u / (v0[n - 1] + 1u);
  unsigned carry = 0;
  for (int i = 0; i < m; ++i) {
    const unsigned p = u0[i] * d + carry;
    u[i] = static_cast<uint8_t>(p);
    carry = p >> 8;
  }
  u[m] = static_cast<uint8_t>(carry);  // the extra top byte
  carry = 0;
  for (int i = 0; i < n; ++i) {
    const unsigned p = v0[i] * d + carry;
    v[i] = static_cast<uint8_t>(p);
    carry = p >> 8;
  }
  for (int j = m - n; j >= 0; --j) {
    const unsigned top = u[j + n] * 256u + u[j + n - 1];
    // Estimates the digit from the top two bytes of the current remainder and the divisor's top
    // byte. When the leading bytes are equal the plain quotient would be 256 or more, so the
    // estimate is capped at 255.
    unsigned qhat = u[j + n] == v[n - 1] ? 255u : top / v[n - 1];
    unsigned rhat = top - qhat * v[n - 1];
    // The second divisor byte corrects the estimate, which is why n must be at least 2. Once rhat
    // reaches 256 the test can no longer succeed. After the loop qhat is at most one too large.
    while (rhat < 256 && qhat * v[n - 2] > rhat * 256u + u[j + n - 2]) {
      --qhat;
      rhat += v[n - 1];
    }
    int borrow = 0;
    unsigned mulCarry = 0;
    // Multiplies and subtracts in one pass, with separate carries for the product and the
    // difference.
    for (int i = 0; i < n; ++i) {
      const unsigned p = qhat * v[i] + mulCarry;
      mulCarry = p >> 8;
      const int t = u[i + j] - static_cast<int>(p & 0xFF) - borrow;
      u[i + j] = static_cast<uint8_t>(t);
      borrow = t < 0;
    }
    const int t = u[j + n] - static_cast<int>(mulCarry) - borrow;
    u[j + n] = static_cast<uint8_t>(t);
    // A negative top means qhat was still one too large. The divisor is added back once, and the
    // carry out of the top byte is dropped because it cancels the earlier borrow.
    if (t < 0) {
      --qhat;
      unsigned c = 0;
      for (int i = 0; i < n; ++i) {
        const unsigned s = u[i + j] + v[i] + c;
        u[i + j] = static_cast<uint8_t>(s);
        c = s >> 8;
      }
      u[j + n] = static_cast<uint8_t>(u[j + n] + c);
    }
    q[j] = static_cast<uint8_t>(qhat);
  }
  // Undo the scaling of the remainder.
  unsigned rest = 0;
  // The scaled remainder is an exact multiple of d, so this short division from the top ends with
  // nothing left over.
  for (int i = n - 1; i >= 0; --i) {
    const unsigned cur = rest * 256u + u[i];
    r[i] = static_cast<uint8_t>(cur / d);
    rest = cur % d;
  }
}

// Copies the bytes, least significant first, and normalizes, so leading zero bytes go and a zero
// loses its sign. At least one byte is read even when n is 0.
BigInt* FromBytes(const uint8_t* bytes, int n, bool negative) {
  if (n < 1) n = 1;
  BigInt* a = BigIntAlloc(n);
  std::memcpy(a->Mag(), bytes, static_cast<size_t>(n));
  a->flags = negative ? kSignBit : 0;
  BigIntNormalize(a);
  return a;
}

}  // namespace

// The magnitude is left uninitialised, so the caller must fill it. The length is stored in one
// byte, so n may not exceed 255.
BigInt* BigIntAlloc(int n) {
  auto* a = static_cast<BigInt*>(CasAlloc(static_cast<size_t>(n) + 2));
  a->flags = 0;
  a->length = static_cast<uint8_t>(n);
  return a;
}

BigInt* BigIntCopy(const BigInt* a) {
  auto* c = static_cast<BigInt*>(CasAlloc(static_cast<size_t>(a->length) + 2));
  std::memcpy(c, a, static_cast<size_t>(a->length) + 2);
  return c;
}

void BigIntFree(BigInt* a) { CasFree(a); }

BigInt* BigIntFromByte(uint8_t v) {
  BigInt* a = BigIntAlloc(1);
  a->Mag()[0] = v;
  return a;
}

BigInt* BigIntFromShort(int16_t v) { return BigIntFromInt(v); }

BigInt* BigIntFromInt(int32_t v) {
  // Negating in unsigned arithmetic also covers the smallest int32_t, whose magnitude 2^31 has no
  // positive int32_t.
  const uint32_t mag = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  const uint8_t bytes[4] = {static_cast<uint8_t>(mag), static_cast<uint8_t>(mag >> 8),
                            static_cast<uint8_t>(mag >> 16), static_cast<uint8_t>(mag >> 24)};
  return FromBytes(bytes, 4, v < 0);
}

int16_t BigIntToShort(const BigInt* a) {
  // Accepts magnitudes up to 32767, so -32768 raises as well. The return of 0 matters only if
  // CasThrow comes back.
  if (a->length > 2 || (a->length == 2 && a->Mag()[1] > 0x7F)) {
    CasThrow(kCasMemory);
    return 0;
  }
  int value = a->Mag()[0] | (a->length == 2 ? a->Mag()[1] << 8 : 0);
  return static_cast<int16_t>(BigIntIsNegative(a) ? -value : value);
}

int32_t BigIntToInt(const BigInt* a) {
  uint32_t value = 0;
  // Bytes above the fourth are shifted out, so a larger number yields its low 32 bits without an
  // error.
  for (int i = a->length - 1; i >= 0; --i) value = (value << 8) | a->Mag()[i];
  return static_cast<int32_t>(BigIntIsNegative(a) ? 0u - value : value);
}

int BigIntCompareMagnitude(const BigInt* a, const BigInt* b) {
  // Comparing lengths first is valid only because normalized numbers have no leading zero bytes.
  if (a->length != b->length) return a->length > b->length ? 1 : 2;
  for (int i = a->length - 1; i >= 0; --i)
    if (a->Mag()[i] != b->Mag()[i]) return a->Mag()[i] > b->Mag()[i] ? 1 : 2;
  return 0;
}

int BigIntCompare(const BigInt* a, const BigInt* b) {
  const bool sa = BigIntIsSpecial(a), sb = BigIntIsSpecial(b);
  // A special value ranks above every ordinary number, and two special values are ordered by kind.
  if (sa || sb) {
    if (sa && sb) return Compare3(BigIntKind(a) - BigIntKind(b));
    return sa ? 1 : 2;
  }
  const bool na = BigIntIsNegative(a), nb = BigIntIsNegative(b);
  if (na != nb) return na ? 2 : 1;
  const int m = BigIntCompareMagnitude(a, b);
  // For two negatives the larger magnitude is the smaller number: -5 against -3 gives m = 1,
  // returned as 2. Equality stays 0.
  return na && m ? 3 - m : m;
}

// Compares the magnitude alone. BigIntCompareSmall settles special and negative values before
// calling it.
int BigIntCompareByte(const BigInt* a, uint8_t v) {
  if (a->length >= 2) return 1;
  return Compare3(a->Mag()[0] - v);
}

int BigIntCompareSmall(const BigInt* a, uint8_t v) {
  if (BigIntIsSpecial(a)) return 1;
  if (BigIntIsNegative(a)) return 2;
  return BigIntCompareByte(a, v);
}

int BigIntCompareUShort(const BigInt* a, uint16_t v) {
  // The number of bytes v needs is compared with the length first, as in a magnitude comparison.
  // For v = 300 that is two bytes, high 1 and low 44. The sign of a is ignored.
  const int bytes = v > 0xFF ? 2 : 1;
  if (a->length != bytes) return a->length > bytes ? 1 : 2;
  if (bytes == 2 && a->Mag()[1] != (v >> 8)) return a->Mag()[1] > (v >> 8) ? 1 : 2;
  return Compare3(a->Mag()[0] - (v & 0xFF));
}

int BigIntCompareMagnitudeInt(const BigInt* a, uint32_t v) {
  // A normalized number of more than four bytes exceeds any uint32_t, and stopping here keeps the
  // loop below from losing high bytes.
  if (a->length > 4) return 1;
  uint32_t value = 0;
  for (int i = a->length - 1; i >= 0; --i) value = (value << 8) | a->Mag()[i];
  return value == v ? 0 : value > v ? 1 : 2;
}

int BigIntCompareInt(const BigInt* a, int32_t v) {
  if (BigIntIsSpecial(a)) return 1;
  const bool na = BigIntIsNegative(a), nv = v < 0;
  if (na != nv) return na ? 2 : 1;
  const uint32_t mag = nv ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  const int m = BigIntCompareMagnitudeInt(a, mag);
  return na && m ? 3 - m : m;
}

int BigIntCompareShort(const BigInt* a, int16_t v) { return BigIntCompareInt(a, v); }

bool BigIntTestBit(const BigInt* a, int k) {
  // Positions outside the stored bytes read as 0. Bit 10, for example, is bit 2 of byte 1.
  if (k < 0 || k / 8 >= a->length) return false;
  return (a->Mag()[k / 8] >> (k % 8)) & 1;
}

// Restores the form that the comparisons and IsZero depend on: no leading zero bytes, at least one
// byte, no negative zero. Special values are left untouched.
void BigIntNormalize(BigInt* a) {
  if (BigIntIsSpecial(a)) return;
  while (a->length > 1 && a->Mag()[a->length - 1] == 0) --a->length;
  if (IsZero(a)) a->flags &= static_cast<uint8_t>(~kSignBit);
}

void BigIntSetOverflow(BigInt* a) {
  // Replaces the kind only; the sign and the magnitude bytes stay as they were.
  a->flags = static_cast<uint8_t>((a->flags & ~kKindBits) | (kBigIntOverflow << 1));
}

BigInt* BigIntAdd(BigInt* a, BigInt* b) {
  // Both operands are consumed, so one object passed twice needs a second copy, or it would be
  // changed while being read and then freed twice.
  if (a == b) b = BigIntCopy(a);
  if (TakeSpecial(a, b)) return a;
  if (BigIntIsNegative(a) == BigIntIsNegative(b)) {
    // AddMagnitudes needs the longer number as its target. The signs are equal, so either block
    // already carries the sign of the sum.
    BigInt* acc = b->length > a->length ? b : a;
    BigInt* other = acc == a ? b : a;
    acc = AddMagnitudes(acc, other);
    BigIntFree(other);
    return acc;
  }
  const int m = BigIntCompareMagnitude(a, b);
  // With different signs the smaller magnitude is subtracted from the larger, whose sign survives:
  // 5 + (-8) computes 8 - 5 and gives -3. Equal magnitudes leave a zero that BigIntNormalize
  // strips of its sign.
  BigInt* larger = m == 2 ? b : a;
  BigInt* smaller = larger == a ? b : a;
  SubMagnitudes(larger, smaller);
  BigIntFree(smaller);
  BigIntNormalize(larger);
  return larger;
}

BigInt* BigIntSub(BigInt* a, BigInt* b) {
  // The copy must come before the sign flip, which would otherwise change both operands.
  if (a == b) b = BigIntCopy(a);
  b->flags ^= kSignBit;
  if (!BigIntIsSpecial(b) && IsZero(b)) b->flags &= static_cast<uint8_t>(~kSignBit);
  return BigIntAdd(a, b);
}

BigInt* BigIntAddSmall(BigInt* a, uint8_t v) {
  if (BigIntIsSpecial(a)) return a;
  return BigIntAdd(a, BigIntFromByte(v));
}

BigInt* BigIntSubSmall(BigInt* a, uint8_t v) {
  if (BigIntIsSpecial(a)) return a;
  return BigIntSub(a, BigIntFromByte(v));
}

BigInt* BigIntMul(BigInt* a, BigInt* b) {
  if (a == b) b = BigIntCopy(a);
  // Taken before TakeSpecial, which frees one of the operands.
  const uint8_t sign = (a->flags ^ b->flags) & kSignBit;
  if (TakeSpecial(a, b)) {
    a->flags = static_cast<uint8_t>((a->flags & ~kSignBit) | sign);
    return a;
  }
  const int total = a->length + b->length;
  // The length byte cannot describe such a product, so it is not computed and a is returned marked
  // as overflow.
  if (total > 255) {
    BigIntFree(b);
    BigIntSetOverflow(a);
    return a;
  }
  BigInt* r = BigIntAlloc(total);
  // The rows below add into r, and BigIntAlloc does not clear the bytes.
  std::memset(r->Mag(), 0, static_cast<size_t>(total));
  for (int j = 0; j < b->length; ++j) {
    unsigned carry = 0;
    const unsigned bj = b->Mag()[j];
    for (int i = 0; i < a->length; ++i) {
      // At most 255 * 255 + 255 + 255 = 65535, so the carry always fits in a byte.
      const unsigned p = a->Mag()[i] * bj + r->Mag()[i + j] + carry;
      r->Mag()[i + j] = static_cast<uint8_t>(p);
      carry = p >> 8;
    }
    // A plain store is enough, because no earlier row has reached this position.
    r->Mag()[j + a->length] = static_cast<uint8_t>(carry);
  }
  BigIntFree(a);
  BigIntFree(b);
  BigIntNormalize(r);
  if (r->length > kBigIntMaxLength) BigIntSetOverflow(r);
  if (BigIntIsSpecial(r) || !IsZero(r)) r->flags = static_cast<uint8_t>((r->flags & ~kSignBit) | sign);
  return r;
}

// Divides the magnitude in place and returns the remainder; v must not be 0. The rest stays below
// v, so each quotient digit fits in a byte. For 1000 / 7 the bytes 3 and 232 give 0 rest 3, then
// 1000 / 7 = 142 rest 6.
uint8_t BigIntDivByte(BigInt* a, uint8_t v) {
  unsigned rest = 0;
  for (int i = a->length - 1; i >= 0; --i) {
    const unsigned cur = rest * 256u + a->Mag()[i];
    a->Mag()[i] = static_cast<uint8_t>(cur / v);
    rest = cur % v;
  }
  BigIntNormalize(a);
  return static_cast<uint8_t>(rest);
}

BigInt* BigIntDivMod(BigInt* a, BigInt* b, BigInt** remainder) {
  if (a == b) b = BigIntCopy(a);
  BigInt* q = nullptr;
  BigInt* r = nullptr;
  // The quotient is truncated toward zero and the remainder takes the dividend's sign: -7 by 2
  // gives -3 and -1. Both signs are read now because the operands are reused or freed below.
  const bool negQ = BigIntIsNegative(a) != BigIntIsNegative(b);
  const bool negR = BigIntIsNegative(a);
  if (BigIntIsSpecial(a) || BigIntIsSpecial(b)) {
    // A special operand becomes the quotient, with the sign from both operands, and the remainder
    // is 0.
    q = a;
    TakeSpecial(q, b);
    q->flags = static_cast<uint8_t>((q->flags & ~kSignBit) | (negQ ? kSignBit : 0));
    r = BigIntFromByte(0);
  } else if (IsZero(b)) {
    const int code = IsZero(a) ? kCasUndefined : kCasInfinity;
    BigIntFree(b);
    CasThrow(code);
    q = a;  // only with no catch level open
    r = BigIntFromByte(0);
  } else if (b->length == 1) {
    q = a;
    const uint8_t rest = BigIntDivByte(q, b->Mag()[0]);
    // The divisor's one-byte block is reused for the remainder, which is possible only after its
    // digit has been passed to BigIntDivByte.
    r = b;
    r->flags = 0;
    r->Mag()[0] = rest;
  } else if (a->length < b->length) {
    // A shorter dividend is itself the remainder. This also guarantees DivLong its m >= n.
    r = a;
    BigIntFree(b);
    q = BigIntFromByte(0);
  } else {
    uint8_t qb[256] = {};
    uint8_t rb[256] = {};
    DivLong(a->Mag(), a->length, b->Mag(), b->length, qb, rb);
    const int qn = a->length - b->length + 1;
    const int rn = b->length;
    BigIntFree(b);
    // The quotient fits the dividend's block, which it replaces.
    q = a;
    std::memcpy(q->Mag(), qb, static_cast<size_t>(qn));
    q->length = static_cast<uint8_t>(qn);
    r = FromBytes(rb, rn, false);
  }
  // The branches above worked on magnitudes, so the signs are set here, after normalizing, with
  // zeros kept unsigned. A special quotient already has its sign.
  if (!BigIntIsSpecial(q)) {
    BigIntNormalize(q);
    q->flags = static_cast<uint8_t>(IsZero(q) || !negQ ? 0 : kSignBit);
    BigIntNormalize(r);
    r->flags = static_cast<uint8_t>(IsZero(r) || !negR ? 0 : kSignBit);
  }
  if (remainder)
    *remainder = r;
  else
    BigIntFree(r);
  return q;
}

BigInt* BigIntPowByte(BigInt* a, uint8_t k) {
  // Any base to the power 0 gives 1, and the search for the top bit below would not end for k = 0.
  if (k == 0) {
    BigIntFree(a);
    return BigIntFromByte(1);
  }
  int bit = 7;
  while (!((k >> bit) & 1)) --bit;
  // Square and multiply from the highest set bit, which the starting copy accounts for. For k =
  // 13, binary 1101, the result runs a, a^3, a^6, a^13.
  BigInt* result = BigIntCopy(a);
  for (--bit; bit >= 0; --bit) {
    result = BigIntMul(result, result);
    if ((k >> bit) & 1) result = BigIntMul(result, BigIntCopy(a));
  }
  BigIntFree(a);
  return result;
}

BigInt* BigIntPow(BigInt* a, BigInt* e) {
  if (e->length == 1) {
    const uint8_t k = e->Mag()[0];
    BigIntFree(e);
    return BigIntPowByte(a, k);
  }
  // The same scheme for exponents of several bytes, using only the magnitude of e. For 300 the
  // scan starts at bit 15 and stops at bit 8.
  int bit = e->length * 8 - 1;
  while (bit > 0 && !BigIntTestBit(e, bit)) --bit;
  BigInt* result = BigIntCopy(a);
  for (--bit; bit >= 0; --bit) {
    result = BigIntMul(result, result);
    if (BigIntTestBit(e, bit)) result = BigIntMul(result, BigIntCopy(a));
  }
  BigIntFree(a);
  BigIntFree(e);
  return result;
}

BigInt* BigIntFactorial(BigInt* n) {
  if (n->length >= 3) {
    BigIntSetOverflow(n);
    return n;
  }
  if (n->length == 1) {
    const int count = n->Mag()[0];
    BigIntFree(n);
    BigInt* r = BigIntFromByte(1);
    // The loop has to stop at an overflow, because BigIntMulByte does not test for special values.
    for (int i = 2; i <= count && !BigIntIsSpecial(r); ++i) r = BigIntMulByte(r, static_cast<uint8_t>(i));
    return r;
  }
  BigInt* magnitude = BigIntClearSign(n);
  // Raises for counts above 32767, the limit of BigIntToShort. An overflow in the loop below is
  // simply passed on by BigIntMul.
  const int count = BigIntToShort(magnitude);
  BigIntFree(magnitude);
  BigInt* r = BigIntFromByte(1);
  for (int i = 2; i <= count; ++i) r = BigIntMul(r, BigIntFromShort(static_cast<int16_t>(i)));
  return r;
}

BigInt* BigIntBinomial(BigInt* n, BigInt* k) {
  if (BigIntCompare(k, n) == 1 || BigIntIsNegative(k) || BigIntIsNegative(n)) {
    BigIntFree(n);
    BigIntFree(k);
    return BigIntFromByte(0);
  }
  if (n->length >= 3) {
    BigIntFree(k);
    BigIntSetOverflow(n);
    return n;
  }
  const int nv = BigIntToShort(n);
  int kv = BigIntToShort(k);
  BigIntFree(n);
  BigIntFree(k);
  if (nv < 256) {
    BigInt* r = BigIntFromByte(1);
    for (int i = 0; i < kv; ++i) {
      // Multiplying before dividing keeps each division exact, since r is a binomial coefficient
      // after every round. C(5, 2) runs 1 * 5 / 1 = 5, then 5 * 4 / 2 = 10.
      r = BigIntMulByte(r, static_cast<uint8_t>(nv - i));
      BigIntDivByte(r, static_cast<uint8_t>(i + 1));
    }
    return r;
  }
  // C(n, k) equals C(n, n - k), so the shorter product is taken: C(300, 298) needs two rounds, 300
  // and then 300 * 299 / 2 = 44850.
  if (kv > nv / 2) kv = nv - kv;
  BigInt* r = BigIntFromByte(1);
  for (int i = 1; i <= kv; ++i) {
    r = BigIntMul(r, BigIntFromShort(static_cast<int16_t>(nv - i + 1)));
    r = BigIntDivMod(r, BigIntFromShort(static_cast<int16_t>(i)), nullptr);
  }
  return r;
}

BigInt* BigIntNegate(BigInt* a) {
  // A plain zero is returned unchanged so that no negative zero arises; a special value does have
  // its sign flipped.
  if ((a->flags & 0x0F) == 0 && IsZero(a)) return a;
  a->flags ^= kSignBit;
  return a;
}

BigInt* BigIntClearSign(BigInt* a) {
  a->flags &= static_cast<uint8_t>(~kSignBit);
  return a;
}

BigInt* BigIntDouble(BigInt* a) {
  unsigned carry = 0;
  for (int i = 0; i < a->length; ++i) {
    // The bit shifted out is the only carry, so a new top byte is always 1: 200 becomes 0x90 with
    // carry 1, which is 400.
    const unsigned s = (a->Mag()[i] << 1) | carry;
    a->Mag()[i] = static_cast<uint8_t>(s);
    carry = s >> 8;
  }
  if (carry) {
    if (a->length >= kBigIntMaxLength) {
      BigIntSetOverflow(a);
    } else {
      a = Grow(a, a->length + 1);
      a->Mag()[a->length++] = 1;
    }
  }
  return a;
}

BigInt* BigIntHalve(BigInt* a) {
  unsigned carry = 0;
  for (int i = a->length - 1; i >= 0; --i) {
    const unsigned cur = a->Mag()[i];
    // The low bit of each byte becomes the top bit of the next lower one: 300, bytes 44 and 1,
    // gives 22 + 128 = 150. An odd magnitude is rounded down, so -7 gives -3.
    a->Mag()[i] = static_cast<uint8_t>((cur >> 1) | (carry << 7));
    carry = cur & 1;
  }
  BigIntNormalize(a);
  return a;
}

BigInt* BigIntMulByte(BigInt* a, uint8_t v) {
  unsigned carry = 0;
  for (int i = 0; i < a->length; ++i) {
    const unsigned p = a->Mag()[i] * static_cast<unsigned>(v) + carry;
    a->Mag()[i] = static_cast<uint8_t>(p);
    carry = p >> 8;
  }
  if (carry) {
    if (a->length >= kBigIntMaxLength) {
      BigIntSetOverflow(a);
    } else {
      a = Grow(a, a->length + 1);
      a->Mag()[a->length++] = static_cast<uint8_t>(carry);
    }
  }
  // Needed for v = 0, which leaves a row of zero bytes.
  BigIntNormalize(a);
  return a;
}

BigInt* BigIntScale(BigInt* a, uint8_t v) {
  if (BigIntIsSpecial(a)) return a;
  return BigIntMulByte(a, v);
}

BigInt* BigIntFromText(const char* text) {
  while (text && *text == '0') ++text;
  // Counting stops at the first character that is no digit, and a sign is not accepted. A null or
  // empty text has no digits and yields 0.
  int digits = 0;
  while (text && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // Base-100 digits, most significant first (an odd leading digit alone),
  // accumulated as value * 100 + digit in a local magnitude.
  uint8_t mag[kBigIntMaxLength + 1] = {};
  int length = 1;
  bool overflow = false;
  for (int i = 0; i < digits && !overflow;) {
    unsigned chunk = static_cast<unsigned>(text[i++] - '0');
    // With an odd count the first digit stands alone, so the rest pair up evenly: 12345 is read as
    // 1, 23, 45 and accumulates 1, 123, 12345.
    if (i > 1 || digits % 2 == 0) chunk = chunk * 10 + static_cast<unsigned>(text[i++] - '0');
    unsigned carry = chunk;
    for (int j = 0; j < length; ++j) {
      const unsigned p = mag[j] * 100u + carry;
      mag[j] = static_cast<uint8_t>(p);
      carry = p >> 8;
    }
    if (carry) {
      if (length >= kBigIntMaxLength)
        overflow = true;
      else
        mag[length++] = static_cast<uint8_t>(carry);
    }
  }
  BigInt* r = FromBytes(mag, length, false);
  if (overflow) BigIntSetOverflow(r);
  return r;
}

DigitString* DigitStringAlloc(int count) {
  auto* s = static_cast<DigitString*>(CasAlloc(static_cast<size_t>(count) + 2));
  s->count = static_cast<uint16_t>(count);
  return s;
}

void DigitStringFree(DigitString* s) { CasFree(s); }

DigitString* BigIntToBase100(BigInt* a) {
  // 256^n < 100^(n * 241 / 200 + 1), so the reserve always holds every digit.
  DigitString* digits = DigitStringAlloc(a->length * 241 / 200 + 1);
  // Clearing the kind as well lets BigIntDivByte trim leading zeros, which it does not do for a
  // special value; the loop's zero test needs that trimming.
  a->flags = 0;
  int count = 0;
  do {
    // Digits come out least significant first: 12345 gives 45, 23, 1. Running the body before the
    // test gives zero one digit.
    digits->Bytes()[count++] = BigIntDivByte(a, 100);
  } while (!IsZero(a) && count < digits->count);
  BigIntFree(a);
  digits->count = static_cast<uint16_t>(count);
  return digits;
}

int BigIntTextWidth(const BigInt* a) {
  const bool negative = BigIntIsNegative(a) && !IsZero(a);
  // Works on a copy because the conversion consumes its argument. For -12345 there are three
  // digits, so the width is 6 - 1 + 1 = 6.
  DigitString* digits = BigIntToBase100(BigIntCopy(a));
  const int top = digits->Bytes()[digits->count - 1];
  const int width = 2 * digits->count - (top < 10 ? 1 : 0) + (negative ? 1 : 0);
  DigitStringFree(digits);
  return width;
}

char* BigIntToText(BigInt* a, char* out) {
  // The sign must be read first, since BigIntToBase100 clears it and frees a.
  const bool negative = BigIntIsNegative(a) && !IsZero(a);
  DigitString* digits = BigIntToBase100(a);
  // Sign, characters most significant first, terminator.
  DigitString* text = DigitStringAlloc(2 * digits->count + 2);
  char* chars = reinterpret_cast<char*>(text->Bytes());
  int n = 2 * digits->count;
  if (digits->Bytes()[digits->count - 1] < 10) --n;  // a single top digit (also zero itself)
  char* p = chars;
  if (negative) *p++ = '-';
  // i counts decimal places from the lowest, so i / 2 picks the base-100 digit and an even i its
  // units. For 12345, i = 4 gives 1 from the top digit, then i = 3 gives 2 from 23.
  for (int i = n - 1; i >= 0; --i) {
    const uint8_t pair = digits->Bytes()[i / 2];
    *p++ = static_cast<char>('0' + (i % 2 == 0 ? pair % 10 : pair / 10));
  }
  *p = 0;
  DigitStringFree(digits);
  char* end = CasOutAppend(out, chars);
  DigitStringFree(text);
  return end;
}

char* BigIntToTextFresh(BigInt* a, char* out) {
  // The text is appended with the output count starting at 0, and the caller's count is put back
  // afterwards, so this call leaves it unchanged.
  const int saved = CasOutCount();
  CasSetOutCount(0);
  char* end = BigIntToText(a, out);
  CasSetOutCount(saved);
  return end;
}
