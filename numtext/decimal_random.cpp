// Bit arrays of integral numbers and the random-number generator.
#include "numtext/decimal_random.h"

#include <chrono>
#include <cstring>
#include <ctime>

#include "numtext/decimal_bytes.h"
#include "numtext/decimal_round.h"
#include "numtext/store_services.h"

using namespace bcd_bytes;

namespace {

// Converts integral decimals to and from 32-entry bit arrays, and draws pseudo-random decimals
// whose seed and state live in two stored number variables. The bit arrays serve the exclusive-or,
// with which the generator step scrambles a fresh seed or an integral state. A draw fetches seed
// and state, brings in the clock when the seed is zero, runs the step and stores the new state; a
// draw between bounds scales that result. Errors travel as error values inside the numbers, and
// the returned code repeats them.
constexpr uint16_t kErrRange = 28;
constexpr uint16_t kErrArgument = 8;
constexpr uint16_t kErrMemory = 4;
const char kSeedName[] = "\xE4\xCD";
const char kStateName[] = "\xE4\xCE";

DecimalNumber Int(int32_t v) {
  DecimalNumber x;
  BcdFromInt(v, &x);
  return x;
}
// 4294967296 does not fit int32_t, so it is built as 65536 * 65536.
DecimalNumber TwoTo32() {
  DecimalNumber x = Int(65536);
  const DecimalNumber y = Int(65536);
  BcdMultiply(&x, &y);
  return x;
}

bool IsError(const DecimalNumber* x) { return BcdClassify(x) == kDecimalError; }
bool IsFinite(const DecimalNumber* x) { return BcdClassify(x) == kDecimalFinite; }

bool Equals(const DecimalNumber& a, int32_t v) {
  DecimalNumber copy = a;
  const DecimalNumber b = Int(v);
  return BcdEqual(&copy, &b) == 1;
}
bool IsIntegral(const DecimalNumber* x) { return IsFinite(x) && BcdHasFraction(x) == 0; }

BcdClockTime SystemClock() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  return {utc.tm_sec, utc.tm_min, utc.tm_hour, utc.tm_mday};
}
BcdClock g_clock = SystemClock;

uint8_t Bcd2(int v) { return static_cast<uint8_t>((v / 10 % 10) << 4 | v % 10); }

// The clock as a number of valid packed digits (the fields as decimal digit
// pairs; a units digit of 0 written as 9 so that the first digit is never 0).
DecimalNumber ClockValue(const BcdClockTime& t) {
  DecimalNumber x{};
  const int units = t.seconds % 10;
  uint8_t seconds = Bcd2(t.seconds);
  // At 30 seconds the units digit is 0, so byte 0 becomes 9 and the pair 0x30 becomes 0x39.
  if (units == 0) seconds = static_cast<uint8_t>(seconds | 9);
  x.bytes[0] = static_cast<uint8_t>(units == 0 ? 9 : units);
  x.bytes[1] = Bcd2(t.minutes);
  x.bytes[2] = Bcd2(t.hours);
  x.bytes[3] = Bcd2(t.day);
  x.bytes[4] = seconds;
  x.bytes[5] = Bcd2(t.minutes);
  x.bytes[6] = Bcd2(t.hours);
  x.bytes[7] = Bcd2(t.day);
  // Exponent word 0x0999 stands for -1, which puts the value below 1: 12:34:56 on day 7 gives
  // 0.634120756341207.
  SetWord(&x, 0x0999);
  return x;
}

// Copies an error met into q and returns its code.
uint16_t Fail(const DecimalNumber& error, DecimalNumber* q) {
  *q = error;
  return BcdGetError(q);
}

// The number variable folder/name into *value; when it does not exist, it is
// created holding initial first. False when it can be neither read nor made.
bool FetchOrCreate(char* folder, char* name, int32_t initial, DecimalNumber* value) {
  const int code = NumStore().fetchNumber(folder, name, value);
  if (code == 0) return true;
  // Only a variable that the lookup does not find is created. One that exists but cannot be read
  // as a number is left alone and reported as a failure.
  if (code != kNumStoreUnavailable || NumStore().findVariable(folder, name, nullptr, nullptr, nullptr) == 0)
    return false;
  *value = Int(initial);
  return NumStore().storeNumber(folder, name, value) == 0;
}

}  // namespace

void BcdSetRandomClock(BcdClock clock) { g_clock = clock ? clock : SystemClock; }

uint16_t BcdToBitArray(DecimalNumber* x, int16_t bits[kBcdBits]) {
  if (IsError(x)) return BcdGetError(x);
  DecimalNumber high = Int(2147483647), low = Int(INT32_MIN);
  DecimalNumber a = *x, b = *x;
  const BcdCompareResult above = BcdCompare(&a, &high), below = BcdCompare(&b, &low);
  if (above == 240 || below == 240) {
    *x = above == 240 ? a : b;
    return BcdGetError(x);
  }
  if (above == 4 || below == 2 || !IsIntegral(x)) return BcdSetError(kErrRange, x);
  DecimalNumber value = *x;
  // Adding 2^32 to a negative number gives its two's-complement pattern as a positive one: -1
  // becomes 4294967295, whose 32 bits are all 1.
  if (BcdSign(&value) == 2) {
    const DecimalNumber offset = TwoTo32();
    BcdAdd(&value, &offset);
  }
  const DecimalNumber two = Int(2);
  // Each pass takes the lowest bit as value - 2 * int(value / 2) and goes on with the half. For 6
  // the halves are 3, 1 and 0 and the bits 0, 1, 1; once the value is zero, the remaining entries
  // are filled with 0.
  for (int i = 0; i < kBcdBits; ++i) {
    DecimalNumber sign = value;
    const BcdCompareResult s = BcdSign(&sign);
    if (s == 240) {
      *x = sign;
      return BcdGetError(x);
    }
    if (s != 4) {
      bits[i] = 0;
      continue;
    }
    DecimalNumber q = value;
    BcdDivide(&q, &two);
    BcdIntPart(&q);
    DecimalNumber twice = q;
    BcdMultiply(&twice, &two);
    DecimalNumber bit = value;
    BcdSubtract(&bit, &twice);
    int16_t b16 = 0;
    if (const uint16_t code = BcdToShort(&bit, &b16)) {
      *x = bit;
      return code;
    }
    bits[i] = b16;
    value = q;
  }
  return 0;
}

uint16_t BcdFromBitArray(const int16_t bits[kBcdBits], DecimalNumber* x) {
  DecimalNumber value{};
  const DecimalNumber two = Int(2), one = Int(1);
  // Builds the number from the top bit down by doubling and adding; an entry other than 0 counts
  // as 1.
  for (int i = kBcdBits - 1; i >= 0; --i) {
    BcdMultiply(&value, &two);
    if (bits[i] != 0) BcdAdd(&value, &one);
  }
  const DecimalNumber high = Int(2147483647);
  DecimalNumber probe = value;
  // A sum above 2147483647 means entry 31 was set, so 2^32 is taken off: 32 ones sum to 4294967295
  // and become -1.
  if (BcdCompare(&probe, &high) == 4) {
    const DecimalNumber offset = TwoTo32();
    BcdSubtract(&value, &offset);
  }
  *x = value;
  return IsError(x) ? BcdGetError(x) : 0;
}

uint16_t BcdBitwiseXor(DecimalNumber* a, const DecimalNumber* b) {
  int16_t ba[kBcdBits], bb[kBcdBits];
  if (const uint16_t code = BcdToBitArray(a, ba)) return code;
  // b is const, and a failed conversion writes its error value into its operand, so a copy is
  // converted and handed to a on failure.
  DecimalNumber copy = *b;
  if (const uint16_t code = BcdToBitArray(&copy, bb)) {
    *a = copy;
    return code;
  }
  int16_t r[kBcdBits];
  for (int i = 0; i < kBcdBits; ++i) r[i] = static_cast<int16_t>((ba[i] != 0) != (bb[i] != 0));
  return BcdFromBitArray(r, a);
}

uint16_t BcdRandSeed(DecimalNumber* x) {
  DecimalNumber probe = *x;
  const DecimalNumber zero{}, nine = Int(9);
  DecimalNumber low = probe, high = probe;
  if (!IsIntegral(x) || BcdCompare(&low, &zero) == 2 || BcdCompare(&high, &nine) == 4)
    return BcdSetError(kErrArgument, x);
  char folder[9] = "system", seed[9] = {}, state[9] = {};
  std::memcpy(seed, kSeedName, 2);
  std::memcpy(state, kStateName, 2);
  // State -1 marks a fresh seed: the next step then starts from the seed instead of from the
  // state.
  const DecimalNumber minusOne = Int(-1);
  if (NumStore().storeNumber(folder, seed, x) != 0 || NumStore().storeNumber(folder, state, &minusOne) != 0)
    return BcdSetError(kErrMemory, x);
  return 0;
}

uint16_t BcdRandomStep(const DecimalNumber* s, DecimalNumber* p, DecimalNumber* q) {
  if (IsError(s)) return Fail(*s, q);
  DecimalNumber zeroProbe = *s;
  if (BcdIsZero(&zeroProbe) == 1) {
    BcdSetZero(q);
    BcdSetZero(p);
    return 0;
  }
  DecimalNumber w;
  const DecimalNumber mask = Int(123459876), modulus = Int(2147483647);
  // The state p selects the integer w to start from: -1 takes the seed, another integral state
  // takes itself, both scrambled with the mask, so a state of 0 still gives a non-zero start. A
  // fractional state is an earlier result, and multiplying by the modulus scales it back.
  if (Equals(*p, -1)) {
    w = *s;
    if (const uint16_t code = BcdBitwiseXor(&w, &mask)) return Fail(w, q);
  } else if (IsIntegral(p)) {
    w = *p;
    if (const uint16_t code = BcdBitwiseXor(&w, &mask)) return Fail(w, q);
  } else {
    w = *p;
    BcdMultiply(&w, &modulus);
    if (IsError(&w)) return Fail(w, q);
  }
  DecimalNumber sign = w;
  if (BcdSign(&sign) == 2) return BcdSetError(kErrArgument, q);
  // Computes 16807 * w modulo 2147483647 as 16807 * (w - k * 127773) - 2836 * k, with k = int(w /
  // 127773); this works because 127773 * 16807 + 2836 is the modulus. Seed 1 with state -1 gives w
  // = 123459877, k = 966 and a new w of 520949737, so q is about 0.24259.
  const DecimalNumber a = Int(127773), m = Int(16807), r = Int(2836);
  DecimalNumber k = w;
  BcdDivide(&k, &a);
  BcdIntPart(&k);
  DecimalNumber ka = k;
  BcdMultiply(&ka, &a);
  DecimalNumber low = w;
  BcdSubtract(&low, &ka);
  BcdMultiply(&low, &m);
  DecimalNumber kr = k;
  BcdMultiply(&kr, &r);
  w = low;
  BcdSubtract(&w, &kr);
  sign = w;
  // The difference can fall below zero; one modulus brings it back into range.
  if (BcdSign(&sign) == 2) BcdAdd(&w, &modulus);
  if (IsError(&w)) return Fail(w, q);
  DecimalNumber reciprocal = Int(1);
  BcdDivide(&reciprocal, &modulus);
  *q = w;
  BcdMultiply(q, &reciprocal);
  if (IsError(q)) return BcdGetError(q);
  *p = *q;
  return 0;
}

uint16_t BcdRandom(DecimalNumber* x) {
  char folder[9] = "system", seed[9] = {}, state[9] = {};
  std::memcpy(seed, kSeedName, 2);
  std::memcpy(state, kStateName, 2);
  DecimalNumber s, p;
  // A freshly formatted memory has neither variable: each is created as the
  // "Random Value" reset leaves it (Seed -1, randResult 0). Any other failure
  // to read them is a failure of the memory.
  if (!FetchOrCreate(folder, seed, -1, &s) || !FetchOrCreate(folder, state, 0, &p)) return BcdSetError(kErrMemory, x);
  if (IsError(&s)) {
    *x = s;
    return BcdGetError(x);
  }
  DecimalNumber zeroProbe = s;
  if (BcdIsZero(&zeroProbe) != 1) {
    // A fresh seed takes one extra step whose result is overwritten by the step below. Otherwise
    // the seed serves only as a non-zero value, which is why a stored -1 works beside state 0.
    if (Equals(p, -1)) {
      if (const uint16_t code = BcdRandomStep(&s, &p, x)) return code;
    }
  } else {
    const BcdClockTime t = g_clock();
    // This seed is local and not stored, so Seed stays 0 and the next draw reads the clock again.
    s = Int((t.seconds | t.minutes) & 0xFF);
    DecimalNumber clock = ClockValue(t);
    if (Equals(p, -1)) {
      p = clock;
      if (const uint16_t code = BcdRandomStep(&s, &p, x)) return code;
    } else {
      // Mix the clock into the state under the state's exponent.
      const uint32_t busy = NumStore().getBusyCount();
      DecimalNumber mix = Int(1);
      const DecimalNumber count = Int(static_cast<int32_t>(busy == 0 ? 7 : busy & 0x7FFFFFFF));
      BcdDivide(&mix, &count);
      const uint16_t word = Word(&p);
      // Moves the last digit pair of the reciprocal up to the second and third digits, where it
      // survives the clearing of the low bytes below.
      mix.bytes[1] = mix.bytes[7];
      SetWord(&mix, word);
      BcdAdd(&clock, &mix);
      // Keeps the first five digits of the clock, then gives them the state's exponent so that
      // both are added at the same scale.
      std::memset(clock.bytes + 3, 0, 5);
      SetWord(&clock, word);
      BcdAdd(&p, &clock);
      // Restores the exponent after a carry, so the state stays below 1: 0.7 + 0.6 = 1.3 becomes
      // 0.13.
      SetWord(&p, word);
    }
  }
  if (const uint16_t code = BcdRandomStep(&s, &p, x)) return code;
  // At most ten significant digits.
  x->bytes[5] &= 0xF0;
  x->bytes[6] = x->bytes[7] = 0;
  if (NumStore().storeNumber(folder, state, &p) != 0) return BcdSetError(kErrMemory, x);
  return 0;
}

uint16_t BcdRandomBetween(int mode, const DecimalNumber* low, const DecimalNumber* high, DecimalNumber* x) {
  if (mode != 1) return BcdRandom(x);
  if (IsError(low)) return Fail(*low, x);
  if (IsError(high)) return Fail(*high, x);
  DecimalNumber l = *low, h = *high;
  if (!IsIntegral(&l) || !IsIntegral(&h) || BcdGetExponent(&l) >= 10 || BcdGetExponent(&h) >= 10)
    return BcdSetError(kErrArgument, x);
  DecimalNumber probe = l;
  const BcdCompareResult order = BcdCompare(&probe, &h);
  if (order == 240) return Fail(probe, x);
  // Equal bounds are refused too, since only an answer of 2 (below) passes.
  if (order != 2) return BcdSetError(kErrArgument, x);
  if (const uint16_t code = BcdRandom(x)) return code;
  DecimalNumber n = h;
  // The count of integers from low to high is high - low + 1. For 1 to 6, a draw of 0.5 gives 0.5
  // * 6 + 1 = 4.
  BcdSubtract(&n, &l);
  const DecimalNumber one = Int(1);
  BcdAdd(&n, &one);
  BcdMultiply(x, &n);
  BcdAdd(x, &l);
  // Floor, not truncation, keeps negative ranges even: with low -3, a sum of -2.4 must give -3,
  // not -2.
  BcdFloor(x);
  return 0;
}
