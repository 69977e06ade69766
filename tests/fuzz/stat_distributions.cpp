// Fuzz target: arbitrary 12-byte values (finite numbers over the exponent range, infinities,
// undefined, TRUE, FALSE, error values and bytes that are no valid number) go into every kernel
// of the statistics engine's distributions. Each call must return with 0, 1, 8, 15, 16, 44, 53
// or an input's own error code, and leave a finite number or an error value in its result (an
// inverse may also give an infinity). 44 "Division by 0" is the error value of a division by
// zero on the handheld's routines, which the kernels' result check leaves as it is (the
// built-in backend's undefined quotient becomes 53): a sigma below the exponent range, as
// damaged bytes may hold it, is above 0 but its product with sqrt(2) is 0.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "apps/stat/engine/sta_chi_t.h"
#include "apps/stat/engine/sta_discrete.h"
#include "apps/stat/engine/sta_f.h"
#include "apps/stat/engine/sta_normal.h"
#include "apps/stat/engine/sta_number.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_round.h"

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t position = 0;

  uint8_t Byte() { return position < size ? data[position++] : 0; }

  // One value: the mode byte picks raw bytes, a small integer, a probability, a number over
  // the exponent range or one of the special values.
  DecimalNumber Value() {
    DecimalNumber x = {};
    const uint8_t mode = Byte() % 6;
    switch (mode) {
      case 0:
        for (uint8_t& b : x.bytes) b = Byte();
        break;
      case 1:
        BcdFromInt(static_cast<int8_t>(Byte()), &x);
        break;
      case 2: {
        DecimalNumber denominator;
        BcdFromInt(255, &denominator);
        BcdFromInt(Byte(), &x);
        BcdDivide(&x, &denominator);
        break;
      }
      case 3: {
        BcdFromInt(Byte() + 1, &x);
        const int exponent = static_cast<int8_t>(Byte()) * 4;  // -512 to 508
        const uint16_t word = static_cast<uint16_t>(((exponent + 1000) / 1000) << 12 | ((exponent + 1000) / 100 % 10) << 8 |
                                                    ((exponent + 1000) / 10 % 10) << 4 | (exponent + 1000) % 10);
        if (exponent > -1000 && exponent < 1000 && BcdClassify(&x) == kDecimalFinite) {
          x.bytes[10] = static_cast<uint8_t>(word & 0xFF);
          x.bytes[11] = static_cast<uint8_t>(word >> 8);
        }
        break;
      }
      case 4:
        switch (Byte() % 6) {
          case 0: BcdSetPlusInfinity(&x); break;
          case 1: BcdSetMinusInfinity(&x); break;
          case 2: BcdSetUndefined(&x); break;
          case 3: BcdSetTrue(&x); break;
          case 4: BcdSetFalse(&x); break;
          default: BcdSetError(static_cast<uint16_t>(Byte() | 1), &x); break;
        }
        break;
      default:
        BcdFromInt(Byte() * 4, &x);  // a degree of freedom or a count
        break;
    }
    return x;
  }
};


void Expect(uint16_t code, const DecimalNumber* result, bool mayBeInfinite,
            std::initializer_list<const DecimalNumber*> inputs) {
  std::set<uint16_t> allowed = {0, 1, 8, 15, 16, 44, 53};
  for (const DecimalNumber* input : inputs) {
    if (BcdClassify(input) == kDecimalError) allowed.insert(BcdGetError(input));
  }
  if (allowed.count(code) == 0) std::abort();
  if (code != 0 || result == nullptr) return;
  const DecimalKind kind = BcdClassify(result);
  if (kind == kDecimalFinite || kind == kDecimalError) return;
  if (mayBeInfinite && (kind == kDecimalPlusInfinity || kind == kDecimalMinusInfinity)) return;
  std::abort();
}

// The hypergeometric sums and the inverse compute every term afresh from three coefficients
// of up to min(n, N - n) pairs of logarithms each, so their cost grows with the square of the
// population: the inverse of 0.5 over 500 of 1000 draws takes 4 s on the handheld's routines
// in a release build, and 668 of 4000 draws took 16 s in the fuzz build. Populations and
// bounds are kept to 100 here (an inverse over 50 of 100 takes 80 ms in a release build).
DecimalNumber Bounded(const DecimalNumber& x) {
  DecimalNumber limit;
  BcdFromInt(100, &limit);
  DecimalNumber copy = x;
  return BcdCompare(&copy, &limit) == 4 ? limit : x;
}

// The summed cumulative distributions add one density per integer from lower to x, up to 65536
// of them as their scheme allows; each costs a logarithm of the gamma function, which the
// handheld's routines run in their interpreter, so a wide span alone outlasts the fuzzer's time
// limit. Below a mode no term may be left out, and a density there runs a deviance series of up
// to 25 divisions: a binomial and a Poisson sum of some 800 such terms took 0.2 s in a release
// build. The span is kept to 250 terms here; an x that is no number or lies beyond the 16-bit
// range is left as it is, for the kernels to refuse.
DecimalNumber SummedUpper(const DecimalNumber& lower, const DecimalNumber& x) {
  DecimalNumber zero = {}, top, start = lower, span, end;
  BcdFromInt(32767, &top);
  BcdFromInt(250, &span);
  if (BcdClassify(&x) != kDecimalFinite || BcdClassify(&lower) != kDecimalFinite) return x;
  if (BcdCompare(&x, &top) == 4) return x;
  if (BcdCompare(&start, &zero) == 2) start = zero;
  end = start;
  BcdAdd(&end, &span);
  return BcdCompare(&x, &end) == 4 ? end : x;
}

// The binomial lists hold one density per count from 0 to n (n up to 999, more refused), each
// as costly as a term of the sums above: two lists of 905 took 10 s. n is kept to 200 here;
// an n that is no number or lies beyond 999 is left as it is, for the kernels to refuse.
DecimalNumber ListTrials(const DecimalNumber& n) {
  DecimalNumber most, kept;
  BcdFromInt(999, &most);
  BcdFromInt(200, &kept);
  if (BcdClassify(&n) != kDecimalFinite || BcdCompare(&n, &most) == 4) return n;
  return BcdCompare(&n, &kept) == 4 ? kept : n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  Input in{data, size};
  BcdResetBackend();
  if (in.Byte() & 1) BcdSelectBackend(kBcdBackendHandheld);
  const DecimalNumber a = in.Value(), b = in.Value(), c = in.Value(), d = in.Value();
  DecimalNumber out, second;

  Expect(StaNormPDValue(a, b, c, &out), &out, false, {&a, &b, &c});
  Expect(StaNormCDValue(a, b, c, d, &out, &second, &second), &out, false, {&a, &b, &c, &d});
  Expect(StaInvNormValue(static_cast<int8_t>(in.Byte()) % 2, a, b, c, &out, &second), &out, true, {&a, &b, &c});
  Expect(StaChiPDValue(a, b, &out), &out, false, {&a, &b});
  Expect(StaChiCDValue(a, b, c, &out), &out, false, {&a, &b, &c});
  Expect(StaInvChiCD(a, b, &out), &out, true, {&a, &b});
  Expect(StaTPDValue(a, b, &out), &out, false, {&a, &b});
  Expect(StaTCDValue(a, b, c, &out), &out, false, {&a, &b, &c});
  Expect(StaInvTCD(a, b, &out), &out, true, {&a, &b});
  StatTParams t = {};
  t.level = a;
  t.df = b;
  Expect(StaTCriticalValues(0, &t), &t.tUpper, false, {&a, &b});
  Expect(StaFPDValue(a, b, c, &out), &out, false, {&a, &b, &c});
  Expect(StaFCDValue(a, b, c, d, &out), &out, false, {&a, &b, &c, &d});
  Expect(StaInvFCD(a, b, c, &out), &out, true, {&a, &b, &c});
  DecimalNumber ratio;
  StaFRatioPValue(a, b, c, d, &ratio, &out);

  Expect(StaGeoPDValue(a, b, &out), &out, false, {&a, &b});
  Expect(StaGeoCD(&a, SummedUpper(a, b), c, &out), &out, false, {&a, &b, &c});
  Expect(StaGeoCD(nullptr, b, c, &out), &out, false, {&b, &c});
  Expect(StaInvGeoCD(a, b, &out), &out, true, {&a, &b});
  Expect(StaPoissonPDValue(a, b, &out), &out, false, {&a, &b});
  Expect(StaPoissonCD(&a, SummedUpper(a, b), c, &out), &out, false, {&a, &b, &c});
  Expect(StaPoissonCD(nullptr, b, c, &out), &out, false, {&b, &c});
  Expect(StaInvPoissonCD(a, b, &out), &out, true, {&a, &b});
  Expect(StaBinomialPDValue(a, b, c, &out), &out, false, {&a, &b, &c});
  Expect(StaBinomialCD(&a, SummedUpper(a, b), c, d, &out), &out, false, {&a, &b, &c, &d});
  Expect(StaBinomialCD(nullptr, b, c, d, &out), &out, false, {&b, &c, &d});
  Expect(StaInvBinomialCD(a, b, c, &out), &out, true, {&a, &b, &c});
  std::vector<DecimalNumber> table(1000);
  Expect(StaBinomialPDList(ListTrials(b), c, table.data()), nullptr, false, {&b, &c});
  Expect(StaBinomialCDList(ListTrials(b), c, table.data()), nullptr, false, {&b, &c});

  const DecimalNumber n = Bounded(b), m = Bounded(c), population = Bounded(d);
  Expect(StaHypergeoPD(a, n, m, population, &out), &out, false, {&a, &n, &m, &population});
  Expect(StaHypergeoCD(&a, Bounded(a), n, m, population, &out), &out, false, {&a, &n, &m, &population});
  Expect(StaInvHypergeoCD(a, n, m, population, &out), &out, true, {&a, &n, &m, &population});
  BcdResetBackend();
  return 0;
}
