// The discrete distributions and the schemes they share.
#include "apps/stat/engine/sta_discrete.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_special.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"
#include "storage/setup_flags.h"

using namespace sta_ops;

namespace {

const DecimalNumber kZero = {};

DecimalNumber C(const char* text) { return StaConstant(text); }
DecimalNumber One() { return StaDigit(1); }

bool IsNonNegInteger(const DecimalNumber& x) { return StaCheckNonNegInteger(x) == 0; }

// Normalise, StaCheckFinite, StaCheckProbability (its code answered), StaFlushTiny.
uint16_t FinishProbability(DecimalNumber* r) {
  BcdNormalize(r);
  StaCheckFinite(r);
  if (uint16_t code = StaCheckProbability(*r)) return code;
  return StaFlushTiny(r);
}

// Normalise, StaCheckFinite (its code answered), StaFlushTiny.
uint16_t FinishFinite(DecimalNumber* r) {
  BcdNormalize(r);
  if (uint16_t code = StaCheckFinite(r)) return code;
  return StaFlushTiny(r);
}

uint16_t Give(DecimalNumber* out, const DecimalNumber& value) {
  *out = value;
  return 0;
}

// The inputs in order: 8, or an error value's own code.
uint16_t CheckInputs(std::initializer_list<const DecimalNumber*> inputs) {
  for (const DecimalNumber* input : inputs) {
    if (uint16_t code = StaCheckInput(*input)) return code;
  }
  return 0;
}

// Where the summation scheme's last sum of one kind of member ended: the member's first
// record, the backend's table it computed on, the next k and the record, sum and code reached.
template <typename Record>
struct SumRun {
  bool valid = false;
  const BcdOpsTable* table = nullptr;
  uint16_t (*kernel)(uint32_t, Record*) = nullptr;
  Record first{};
  int32_t next = 0;
  bool ended = false;  // the falling rule ended it after the term at next - 1
  Record record{};
  DecimalNumber out;
  uint16_t code = 0;
};

// The summation scheme: out = the sum of the member's probabilities from lower to upper.
// set(record, x) puts the value into the member's record; the counter is 32-bit, so an upper
// bound of 32767 ends like any other. falling(record), when given, tells whether the terms from
// the one just summed (at record.x - 1) on never grow: once such a term leaves the sum as it
// was, every later one does too, and the sum ends there with the same digits. A span of
// thousands of terms past a mode then costs a few dozen.
// A cumulative graph asks the sums from one lower bound to each of a thousand upper bounds in
// turn, each the one before plus a term: a sum of the same member from the same lower bound,
// on the same backend, continues where the last one stopped when its upper bound is no
// smaller, adding the same terms in the same order, so its digits are those of a sum afresh.
template <typename Record>
uint16_t SumScheme(const DecimalNumber& lower, const DecimalNumber& upper, Record record,
                   uint16_t (*kernel)(uint32_t, Record*), bool poll, DecimalNumber* out,
                   bool (*falling)(const Record&) = nullptr) {
  *out = kZero;
  if (uint16_t code = StaCheckInteger(lower)) return code;
  if (uint16_t code = StaCheckInteger(upper)) return code;
  int16_t low = 0;
  int16_t high = 0;
  if (uint16_t code = BcdToShort(&lower, &low)) return code;
  if (uint16_t code = BcdToShort(&upper, &high)) return code;
  // A negative upper bound has nothing to sum, whatever the lower one (lower 0 and upper -1
  // give 0, not a domain error).
  if (high < 0) return 0;
  if (low > high) return kStaDomain;
  DecimalNumber x = lower;
  if (low < 0) {
    low = 0;
    x = kZero;
  }
  record.angleUnit = StupGetFlag(kStupFlagAngleUnit);
  record.x = x;
  static SumRun<Record> run;
  const bool same = run.valid && run.table == BcdGetOpsTable() && run.kernel == kernel &&
                    std::memcmp(&run.first, &record, sizeof record) == 0;
  if (same && run.ended && run.next - 1 <= high) {
    *out = run.out;
    return run.code;
  }
  int32_t k = low;
  uint16_t code = 0;
  if (same && !run.ended && run.next <= int32_t{high} + 1) {
    k = run.next;
    record = run.record;
    *out = run.out;
    code = run.code;
  } else {
    run.valid = true;
    run.table = BcdGetOpsTable();
    run.kernel = kernel;
    run.first = record;
  }
  // Where the sum stands, for a later sum of the same kind to carry on from.
  auto remember = [&](bool ended) {
    run.next = k;
    run.ended = ended;
    run.record = record;
    run.out = *out;
    run.code = code;
  };
  const DecimalNumber one = One();
  bool ended = false;
  for (; k <= high; ++k) {
    if (poll) {
      if (uint16_t interrupt = StaPollInterrupt()) {
        remember(false);
        return interrupt;
      }
    }
    code = kernel(0, &record);
    BcdAddExact(&record.x, &one);
    const DecimalNumber before = *out;
    BcdAddExact(out, &record.probability);
    if (falling != nullptr && code == 0 && BcdClassify(out) == kDecimalFinite && Equal(*out, before) &&
        falling(record)) {
      ended = true;
      ++k;
      break;
    }
  }
  remember(ended);
  return code;
}

// One member of the bisection scheme over the integers.
struct InverseMember {
  std::function<uint16_t(const DecimalNumber& v, DecimalNumber* c)> cumulative;  // closed form
  DecimalNumber start;                                                            // v0
  DecimalNumber upperEnd;
  bool testUpperEnd;
  DecimalNumber firstProbe;
};

// The smallest integer v with CD(v) >= prob, for 0 < prob < 1.
uint16_t InverseScheme(const InverseMember& m, const DecimalNumber& prob, DecimalNumber* out) {
  DecimalNumber c;
  if (uint16_t code = m.cumulative(m.start, &c)) return code;
  if (LessEqual(prob, c)) return Give(out, m.start);
  DecimalNumber lo = m.start;
  DecimalNumber hi = m.upperEnd;
  if (m.testUpperEnd) {
    if (uint16_t code = m.cumulative(hi, &c)) return code;
    if (Greater(prob, c)) return kStaCalculation;
  }
  DecimalNumber x = m.firstProbe;
  if (uint16_t code = StaPollInterrupt()) return code;
  static const DecimalNumber kHalf = C("0.5");
  // Halving a bracket of up to 1E999 down to one integer takes about 3320 steps.
  constexpr int kHalvingBudget = 4000;
  for (int step = 0; step < kHalvingBudget; ++step) {
    if (uint16_t code = m.cumulative(x, &c)) return code;
    if (Less(c, prob)) {
      lo = x;
    } else if (Greater(c, prob)) {
      hi = x;
    } else {
      return Give(out, x);
    }
    // lo + (hi - lo)/2 is the midpoint without its sum: lo + hi overflows the handheld's
    // routines from a binomial n of 6.67E999 on.
    DecimalNumber mid = lo + (hi - lo) * kHalf;
    BcdIntPart(&mid);
    // Beyond fifteen digits the halving can round onto hi as well as onto lo: either way no
    // number lies between them, and probing hi again would go on for ever.
    if (Equal(mid, lo) || Equal(mid, hi)) return Give(out, hi);
    x = mid;
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  return kStaCalculation;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared routines

uint16_t StaCheckInteger(const DecimalNumber& x) {
  if (uint16_t code = StaCheckBytes(x)) return code;
  if (uint16_t code = BcdGetError(&x)) return code;
  const DecimalNumber magnitude = Abs(x);
  return Equal(Floor(magnitude), magnitude) ? 0 : kStaDomain;
}

DecimalNumber StaFactorial(const DecimalNumber& n, uint16_t* code) {
  int32_t count = 0;
  if (uint16_t failed = BcdToInt(&n, &count)) {
    *code = failed;
    return n;
  }
  DecimalNumber product = One();
  for (int32_t i = 2; i <= count; ++i) {
    const DecimalNumber factor = StaFromInt(i);
    if (uint16_t failed = BcdMultiply(&product, &factor)) {
      *code = failed;
      break;
    }
  }
  return product;
}

DecimalNumber StaBinomialCoef(const DecimalNumber& n, const DecimalNumber& k, uint16_t* code) {
  DecimalNumber rest = n;
  if (uint16_t failed = BcdSubtract(&rest, &k)) return *code = failed, rest;
  uint16_t failed = 0;
  DecimalNumber restFactorial = StaFactorial(rest, &failed);
  if (failed) return *code = failed, restFactorial;
  const DecimalNumber nFactorial = StaFactorial(n, &failed);
  if (failed) return *code = failed, nFactorial;
  const DecimalNumber kFactorial = StaFactorial(k, &failed);
  if (failed) return *code = failed, kFactorial;
  if ((failed = BcdMultiply(&restFactorial, &kFactorial))) return *code = failed, restFactorial;
  DecimalNumber quotient = nFactorial;
  if ((failed = BcdDivide(&quotient, &restFactorial))) *code = failed;
  return quotient;
}

DecimalNumber StaLnBinomialCoef(const DecimalNumber& n, const DecimalNumber& k, uint16_t* code) {
  *code = 0;
  int32_t ki = 0;
  int32_t ni = 0;
  if (uint16_t failed = BcdToInt(&k, &ki)) return *code = failed, k;
  if (uint16_t failed = BcdToInt(&n, &ni)) return *code = failed, n;
  DecimalNumber sum = kZero;
  const int64_t m = std::min<int64_t>(ki, int64_t{ni} - ki);
  const DecimalNumber one = One();
  for (int64_t i = 1; i <= m; ++i) {
    if (uint16_t interrupt = StaPollInterrupt()) {
      *code = interrupt;
      break;
    }
    const DecimalNumber iNumber = StaFromInt(static_cast<int32_t>(i));
    const DecimalNumber a = Ln(n + one - iNumber);
    const DecimalNumber b = Ln(iNumber);
    BcdBackendScope handheld;  // the running sum is added by the handheld's own routines
    uint16_t failed = BcdAddExact(&sum, &a);
    if (failed == 0) failed = BcdSubtractExact(&sum, &b);
    if (failed != 0) {
      *code = failed;
      break;
    }
  }
  return sum;
}

// ---------------------------------------------------------------------------
// Hypergeometric

uint16_t StaHypergeoPDCore(const DecimalNumber& x, const DecimalNumber& n, const DecimalNumber& M,
                           const DecimalNumber& N, DecimalNumber* out) {
  *out = kZero;
  if (!IsNonNegInteger(x) || Greater(x, M)) return 0;
  static const DecimalNumber kDirectBelow = C("20");
  if (Less(N, kDirectBelow)) return StaHypergeoPDDirect(x, n, M, N, out);
  // Outside the support the answer is 0 before any logarithm: a sum of logarithms costs
  // time in proportion to x, and an inverse walks every x below the support.
  DecimalNumber d = N;
  if (uint16_t failed = BcdSubtract(&d, &M)) return failed;
  DecimalNumber e = n;
  if (uint16_t failed = BcdSubtract(&e, &x)) return failed;
  if (!IsNonNegInteger(e) || Greater(e, d)) return 0;
  // C(M, x) C(N - M, n - x) / C(N, n) as binomial densities at p = n/N: b(x; M) b(n - x; N - M)
  // / b(n; N), whose powers of p and q cancel. Each density comes from Stirling's errors and
  // deviances and keeps its digits; the sums of some hundred logarithms of the three
  // coefficients, of the size of N, kept 1E-10 of the result.
  const DecimalNumber p = n / N;
  DecimalNumber q = N;
  if (uint16_t failed = BcdSubtract(&q, &n)) return failed;
  q = q / N;
  auto density = [&p, &q](const DecimalNumber& k, const DecimalNumber& count, DecimalNumber* value) {
    if (IsZero(count)) return Give(value, One());  // nothing drawn from nothing: certain
    return StaBinomialDensity(k, count, p, q, value);
  };
  DecimalNumber a, b, c;
  if (uint16_t failed = density(x, M, &a)) return failed;
  if (uint16_t failed = density(e, d, &b)) return failed;
  if (uint16_t failed = density(n, N, &c)) return failed;
  return Give(out, a * b / c);
}

uint16_t StaHypergeoPDDirect(const DecimalNumber& x, const DecimalNumber& n, const DecimalNumber& M,
                             const DecimalNumber& N, DecimalNumber* out) {
  uint16_t code = 0;
  const DecimalNumber a = StaBinomialCoef(M, x, &code);
  if (code) return code;
  DecimalNumber d = N;
  if (uint16_t failed = BcdSubtract(&d, &M)) return failed;
  DecimalNumber e = n;
  if (uint16_t failed = BcdSubtract(&e, &x)) return failed;
  if (!IsNonNegInteger(e) || Greater(e, d)) return Give(out, kZero);
  const DecimalNumber b = StaBinomialCoef(d, e, &code);
  if (code) return code;
  const DecimalNumber c = StaBinomialCoef(N, n, &code);
  if (code) return code;
  DecimalNumber result = a;
  if (uint16_t failed = BcdMultiply(&result, &b)) return failed;
  if (uint16_t failed = BcdDivide(&result, &c)) return failed;
  return Give(out, result);
}

namespace {

// The checks the three hypergeometric functions share on n, M and N.
uint16_t CheckPopulation(const DecimalNumber& n, const DecimalNumber& M, const DecimalNumber& N) {
  for (const DecimalNumber* value : {&n, &M, &N}) {
    if (uint16_t code = StaCheckInput(*value)) return code;
    if (uint16_t code = StaCheckNonNegInteger(*value)) return code;
  }
  if (Greater(n, N) || Greater(M, N)) return kStaDomain;
  return 0;
}

}  // namespace

uint16_t StaHypergeoPD(const DecimalNumber& x, const DecimalNumber& n, const DecimalNumber& M, const DecimalNumber& N,
                       DecimalNumber* out) {
  if (uint16_t code = StaCheckInput(x)) return code;
  if (uint16_t code = StaCheckInteger(x)) return code;
  if (uint16_t code = CheckPopulation(n, M, N)) return code;
  return StaHypergeoPDCore(x, n, M, N, out);
}

uint16_t StaHypergeoCD(const DecimalNumber* lower, const DecimalNumber& x, const DecimalNumber& n,
                       const DecimalNumber& M, const DecimalNumber& N, DecimalNumber* out) {
  int32_t low = 0;
  if (lower != nullptr) {
    if (uint16_t code = StaCheckInteger(*lower)) return code;
    if (uint16_t code = BcdToInt(lower, &low)) return code;
  }
  if (uint16_t code = StaCheckInput(x)) return code;
  if (uint16_t code = StaCheckInteger(x)) return code;
  if (uint16_t code = CheckPopulation(n, M, N)) return code;
  int32_t high = 0;
  if (uint16_t code = BcdToInt(&x, &high)) return code;
  *out = kZero;
  if (high < 0) return 0;  // nothing to sum, as in the summation scheme
  if (high < low) return kStaDomain;
  low = std::max(low, 0);
  // Beyond min(n, M) every term is 0: the sum stops there, so a huge upper bound costs nothing.
  int32_t last = high;
  int32_t support = 0;
  if (BcdToInt(&n, &support) == 0) last = std::min(last, support);
  if (BcdToInt(&M, &support) == 0) last = std::min(last, support);
  DecimalNumber i = StaFromInt(low);
  const DecimalNumber one = One();
  for (int32_t k = low; k <= last; ++k) {
    if (uint16_t code = StaPollInterrupt()) return code;
    DecimalNumber p;
    if (uint16_t code = StaHypergeoPDCore(i, n, M, N, &p)) return code;
    BcdAddExact(out, &p);
    i = i + one;
  }
  return 0;
}

uint16_t StaInvHypergeoCD(const DecimalNumber& prob, const DecimalNumber& n, const DecimalNumber& M,
                          const DecimalNumber& N, DecimalNumber* out) {
  if (uint16_t code = StaCheckInput(prob)) return code;
  if (uint16_t code = StaCheckProbability(prob)) return code;
  if (uint16_t code = CheckPopulation(n, M, N)) return code;
  if (Equal(prob, One())) return Give(out, n);
  // The cumulative probability is 1 at min(n, M); rounding may keep the running sum just
  // below a prob close to 1, so the search ends there.
  const DecimalNumber last = Less(n, M) ? n : M;
  DecimalNumber x = kZero;
  DecimalNumber sum = kZero;
  for (;;) {
    if (uint16_t code = StaPollInterrupt()) return code;
    DecimalNumber p;
    if (uint16_t code = StaHypergeoPDCore(x, n, M, N, &p)) return code;
    sum = sum + p;
    if (!Less(sum, prob) || GreaterEqual(x, last)) return Give(out, x);
    x = x + One();
  }
}

// ---------------------------------------------------------------------------
// Geometric

namespace {

// Steps 1 of both geometric kernels: p and x finite, p a probability, x whole.
uint16_t CheckGeo(const StatGeoParams& r) {
  if (uint16_t code = CheckInputs({&r.p, &r.x})) return code;
  if (uint16_t code = StaCheckProbability(r.p)) return code;
  return StaCheckInteger(r.x) ? kStaCalculation : 0;
}

const DecimalNumber& PowerGuard() {
  static const DecimalNumber value = C("0.63");
  return value;
}

const DecimalNumber& LogFloor() {
  static const DecimalNumber value = C("-230");
  return value;
}

}  // namespace

uint16_t StaGeoPD(uint32_t, StatGeoParams* r) {
  if (uint16_t code = CheckGeo(*r)) return code;
  if (LessEqual(r->x, kZero) || IsZero(r->p)) return Give(&r->probability, kZero);
  const DecimalNumber one = One();
  if (Equal(r->x, one)) {
    if (Equal(r->p, one)) return Give(&r->probability, one);
    r->probability = r->p;
    return FinishFinite(&r->probability);
  }
  if (Equal(r->p, one)) return Give(&r->probability, kZero);
  const DecimalNumber t = r->x - one;
  const DecimalNumber u = Ln(one - r->p);
  if (Greater(r->p, PowerGuard()) && Greater(t, LogFloor() / u)) return Give(&r->probability, kZero);
  r->probability = r->p * Exp(t * u);
  return FinishProbability(&r->probability);
}

uint16_t StaGeoCDClosed(uint32_t, StatGeoParams* r) {
  if (uint16_t code = CheckGeo(*r)) return code;
  const DecimalNumber one = One();
  if (LessEqual(r->x, kZero) || IsZero(r->p)) return Give(&r->probability, kZero);
  if (Equal(r->p, one)) return Give(&r->probability, one);
  if (Equal(r->x, one)) {
    r->probability = r->p;
    return FinishFinite(&r->probability);
  }
  const DecimalNumber u = Ln(one - r->p);
  if (Greater(r->p, PowerGuard()) && Greater(r->x, LogFloor() / u)) return Give(&r->probability, one);
  r->probability = one - Exp(r->x * u);
  return FinishProbability(&r->probability);
}

uint16_t StaGeoCDSum(const DecimalNumber& lower, const DecimalNumber& x, const DecimalNumber& p, DecimalNumber* out) {
  StatGeoParams record = {};
  record.p = p;
  // p (1 - p)^(x - 1) falls from x = 1 on.
  return SumScheme(lower, x, record, &StaGeoPD, false, out,
                   +[](const StatGeoParams& r) { return GreaterEqual(r.x, StaDigit(2)); });
}

uint16_t StaGeoCD(const DecimalNumber* lower, const DecimalNumber& x, const DecimalNumber& p, DecimalNumber* out) {
  if (lower != nullptr) return StaGeoCDSum(*lower, x, p, out);
  if (uint16_t code = StaCheckNonNegInteger(x)) return code;
  StatGeoParams record = {};
  record.p = p;
  record.x = x;
  const uint16_t code = StaGeoCDClosed(0, &record);
  *out = record.probability;
  return code;
}

uint16_t StaInvGeoCD(const DecimalNumber& prob, const DecimalNumber& p, DecimalNumber* out) {
  if (uint16_t code = StaCheckProbability(p)) return code;
  if (uint16_t code = StaCheckProbability(prob)) return code;
  if (uint16_t code = CheckInputs({&p, &prob})) return code;
  const DecimalNumber one = One();
  if (Equal(prob, one)) return Give(out, Equal(p, one) ? one : StaInfinity(true));
  if (IsZero(prob)) return Give(out, kZero);
  const InverseMember member = {
      [&p](const DecimalNumber& v, DecimalNumber* c) {
        StatGeoParams record = {};
        record.p = p;
        record.x = v;
        const uint16_t code = StaGeoCDClosed(0, &record);
        *c = record.probability;
        return code;
      },
      one, C("1E10"), true, C("500000")};
  return InverseScheme(member, prob, out);
}

uint16_t StaGeoPDValue(const DecimalNumber& x, const DecimalNumber& p, DecimalNumber* out) {
  StatGeoParams record = {};
  record.p = p;
  record.x = x;
  const uint16_t code = StaGeoPD(0, &record);
  *out = record.probability;
  return code;
}

// ---------------------------------------------------------------------------
// Poisson

namespace {

uint16_t CheckPoisson(const StatPoissonParams& r) {
  if (uint16_t code = CheckInputs({&r.lambda, &r.x})) return code;
  if (LessEqual(r.lambda, kZero)) return kStaCalculation;
  return StaCheckInteger(r.x) ? kStaCalculation : 0;
}

}  // namespace

uint16_t StaPoissonPD(uint32_t, StatPoissonParams* r) {
  if (uint16_t code = CheckPoisson(*r)) return code;
  if (Less(r->x, kZero)) return Give(&r->probability, kZero);
  if (IsZero(r->x)) {
    r->probability = Exp(-r->lambda);
    return FinishProbability(&r->probability);
  }
  const DecimalNumber lnLambda = Ln(r->lambda);
  static const DecimalNumber kFar = C("90");
  if (LessEqual(lnLambda, One()) && GreaterEqual(r->x, kFar)) return Give(&r->probability, kZero);
  // From Stirling's error and the deviance of x from lambda: x ln lambda - lambda - ln x!,
  // terms of the size of x, kept ten digits of a probability near x = 500.
  StaPoissonDensity(r->x, r->lambda, &r->probability);
  return FinishProbability(&r->probability);
}

uint16_t StaPoissonCDClosed(uint32_t, StatPoissonParams* r) {
  if (uint16_t code = CheckPoisson(*r)) return code;
  if (Less(r->x, kZero)) return Give(&r->probability, kZero);
  StaGammaQ(r->x + One(), r->lambda, &r->probability);
  return FinishProbability(&r->probability);
}

uint16_t StaPoissonCDSum(const DecimalNumber& lower, const DecimalNumber& x, const DecimalNumber& lambda,
                         DecimalNumber* out) {
  StatPoissonParams record = {};
  record.lambda = lambda;
  // The term at x + 1 is the one at x times lambda / (x + 1): no larger from x + 1 >= lambda on.
  return SumScheme(lower, x, record, &StaPoissonPD, false, out,
                   +[](const StatPoissonParams& r) { return GreaterEqual(r.x, r.lambda); });
}

uint16_t StaPoissonCD(const DecimalNumber* lower, const DecimalNumber& x, const DecimalNumber& lambda,
                      DecimalNumber* out) {
  if (lower != nullptr) return StaPoissonCDSum(*lower, x, lambda, out);
  if (uint16_t code = StaCheckNonNegInteger(x)) return code;
  StatPoissonParams record = {};
  record.lambda = lambda;
  record.x = x;
  const uint16_t code = StaPoissonCDClosed(0, &record);
  *out = record.probability;
  return code;
}

uint16_t StaInvPoissonCD(const DecimalNumber& prob, const DecimalNumber& lambda, DecimalNumber* out) {
  if (uint16_t code = BcdGetError(&lambda)) return code;
  if (LessEqual(lambda, kZero)) return kStaCalculation;
  if (uint16_t code = StaCheckProbability(prob)) return code;
  if (uint16_t code = CheckInputs({&lambda, &prob})) return code;
  if (IsZero(prob)) return Give(out, kZero);
  if (Equal(prob, One())) return Give(out, StaInfinity(true));
  const InverseMember member = {
      [&lambda](const DecimalNumber& v, DecimalNumber* c) {
        StatPoissonParams record = {};
        record.lambda = lambda;
        record.x = v;
        const uint16_t code = StaPoissonCDClosed(0, &record);
        *c = record.probability;
        return code;
      },
      kZero, C("1E10"), true, C("500000")};
  return InverseScheme(member, prob, out);
}

uint16_t StaPoissonPDValue(const DecimalNumber& x, const DecimalNumber& lambda, DecimalNumber* out) {
  StatPoissonParams record = {};
  record.lambda = lambda;
  record.x = x;
  const uint16_t code = StaPoissonPD(0, &record);
  *out = record.probability;
  return code;
}

// ---------------------------------------------------------------------------
// Binomial

namespace {

// The binomial probabilities of x = low to high summed as one fraction, for a p of k decimals
// (p = P/10^k) and k n <= 38: with q = Q/10^k, Q = 10^k - P, the sum is
// S/10^(k n) with S = sum of C(n, x) P^x Q^(n-x), an integer below 10^(k n) that 128 bits
// hold. The answer is S/10^(k n) rounded once to 15 digits, so that a sum that is exact on
// paper (BinomialCD 5,10,0.5 = 0.623046875) is exact to the last digit, where probabilities
// from logarithms added one by one were off in the eleventh. False where it does not apply.
bool ExactBinomialSum(const DecimalNumber& n, const DecimalNumber& p, int32_t low, int32_t high, DecimalNumber* out) {
  using Wide = unsigned __int128;
  int32_t count = 0;
  if (BcdToInt(&n, &count) != 0 || count < 1 || count > 38) return false;
  DecimalDigits d = {};
  if (!Greater(p, kZero) || !Less(p, One()) || BcdUnpackDigits(&p, &d) != 0 || d.negative) return false;
  int last = 14;
  while (last > 0 && d.digits[last] == 0) --last;
  // p = D 10^(exponent - last) with D the digits up to the last that is not 0.
  const int k = last - d.exponent;
  if (k < 1 || k * count > 38) return false;
  Wide scale = 1;
  for (int i = 0; i < k; ++i) scale *= 10;
  Wide P = 0;
  for (int i = 0; i <= last; ++i) P = P * 10 + d.digits[i];
  if (P == 0 || P >= scale) return false;
  const Wide Q = scale - P;
  low = std::max(low, 0);
  high = std::min(high, count);
  Wide sum = 0;
  Wide coefficient = 1;  // C(n, x)
  for (int32_t x = 0; x <= high; ++x) {
    if (x > 0) coefficient = coefficient * static_cast<Wide>(count - x + 1) / static_cast<Wide>(x);
    if (x < low) continue;
    Wide term = coefficient;
    for (int32_t i = 0; i < x; ++i) term *= P;
    for (int32_t i = x; i < count; ++i) term *= Q;
    sum += term;
  }
  // sum / 10^(k n): its digits, rounded half up to 15.
  char digits[48];
  int length = 0;
  for (Wide v = sum; v != 0; v /= 10) digits[length++] = static_cast<char>('0' + static_cast<int>(v % 10));
  if (length == 0) {
    *out = kZero;
    return true;
  }
  std::reverse(digits, digits + length);
  int exponent = length - 1 - k * count;  // of the first digit
  if (length > 15) {
    const bool up = digits[15] >= '5';
    length = 15;
    for (int i = 14; up && i >= 0; --i) {
      if (digits[i] != '9') {
        ++digits[i];
        break;
      }
      digits[i] = '0';
      if (i == 0) {
        digits[0] = '1';
        ++exponent;
      }
    }
  }
  std::string text(digits, digits + length);
  text += "E" + std::to_string(exponent - (length - 1));
  *out = StaConstant(text.c_str());
  return true;
}

uint16_t CheckBinomial(const StatBinomialParams& r) {
  if (uint16_t code = CheckInputs({&r.n, &r.x, &r.p})) return code;
  if (uint16_t code = StaCheckProbability(r.p)) return code;
  static const DecimalNumber kSmallest = C("1E-15");
  if (Greater(r.p, kZero) && Less(r.p, kSmallest)) return kStaCalculation;
  if (StaCheckInteger(r.x)) return kStaCalculation;
  return StaCheckPositiveInteger(r.n);
}

// P(X <= x) of the binomial distribution for 0 <= x < n, where n p q is at most 40000, as a sum
// of its terms from the one at x outwards: below the mode the lower sum, from it on 1 less the
// upper sum. The terms fall off from the first, each from the one before by its ratio, and are
// added with their roundings carried (compensated), so that the sum keeps the first term's
// digits. The incomplete beta function's continued fraction, with its x near 1, cancelled in
// each step and kept 1E-10 of the result there. False where it does not apply.
bool BinomialCDBySum(const DecimalNumber& x, const DecimalNumber& n, const DecimalNumber& p, const DecimalNumber& q,
                     DecimalNumber* out, uint16_t* code) {
  static const DecimalNumber kMostVariance = C("40000");
  static const DecimalNumber kNegligible = C("1E-16");
  const DecimalNumber one = One();
  *code = 0;
  if (Less(x, kZero) || GreaterEqual(x, n) || !Greater(p, kZero) || !Greater(q, kZero) ||
      Greater(n * p * q, kMostVariance)) {
    return false;
  }
  const DecimalNumber mode = Floor((n + one) * p);
  const bool lower = Less(x, mode);
  DecimalNumber k = lower ? x : x + one;
  DecimalNumber term;
  if ((*code = StaBinomialDensity(k, n, p, q, &term)) != 0) return false;
  const DecimalNumber ratio = lower ? q / p : p / q;
  DecimalNumber sum = term, carry = kZero;
  // At most n terms; n p q <= 40000 leaves fewer than some thousands that count.
  for (int steps = 0; steps < 100000; ++steps) {
    if (lower ? IsZero(k) : GreaterEqual(k, n)) break;
    // b(k - 1) = b(k) k / (n - k + 1) q/p; b(k + 1) = b(k) (n - k) / (k + 1) p/q.
    term = lower ? term * k / (n - k + one) * ratio : term * (n - k) / (k + one) * ratio;
    k = lower ? k - one : k + one;
    const DecimalNumber y = term - carry;
    const DecimalNumber next = sum + y;
    carry = (next - sum) - y;
    sum = next;
    // A term that underflowed to 0 leaves only zeros after it.
    if (IsZero(term) || Less(term, kNegligible * sum)) break;
    if ((*code = StaPollInterrupt()) != 0) return false;
  }
  if (lower) {
    *out = sum;
  } else {
    *out = one;
    BcdSubtractExact(out, &sum);
  }
  return true;
}

}  // namespace

uint16_t StaBinomialPD(uint32_t, StatBinomialParams* r) {
  if (uint16_t code = CheckBinomial(*r)) return code;
  static const DecimalNumber kLargestN = C("1E297");
  if (Greater(r->n, kLargestN)) return kStaCalculation;
  const DecimalNumber one = One();
  if (IsZero(r->p)) return Give(&r->probability, IsZero(r->x) ? one : kZero);
  if (Equal(r->p, one)) return Give(&r->probability, Equal(r->x, r->n) ? one : kZero);
  if (Less(r->x, kZero) || Greater(r->x, r->n)) return Give(&r->probability, kZero);
  // From Stirling's errors and the deviances from n p and n q: a sum of logarithms each of the
  // size of n keeps only ten digits of a probability near n = 1000.
  DecimalNumber q = one;
  BcdSubtractExact(&q, &r->p);
  StaBinomialDensity(r->x, r->n, r->p, q, &r->probability);
  int32_t x = 0;
  if (BcdToInt(&r->x, &x) == 0) ExactBinomialSum(r->n, r->p, x, x, &r->probability);
  return FinishProbability(&r->probability);
}

uint16_t StaBinomialCDClosed(uint32_t, StatBinomialParams* r) {
  if (uint16_t code = CheckBinomial(*r)) return code;
  const DecimalNumber one = One();
  if (Less(r->x, kZero)) return Give(&r->probability, kZero);
  if (GreaterEqual(r->x, r->n)) return Give(&r->probability, one);
  if (IsZero(r->x)) {
    if (IsZero(r->p)) return Give(&r->probability, one);
    if (Equal(r->p, one)) return Give(&r->probability, kZero);
  }
  const DecimalNumber t = one - r->p;
  uint16_t code = 0;
  if (!BinomialCDBySum(r->x, r->n, r->p, t, &r->probability, &code)) {
    if (code != 0) return code;
    DecimalNumber complement;
    if ((code = StaBetaI(r->n - r->x, r->x + one, t, one - t, &r->probability, &complement))) return code;
  }
  int32_t x = 0;
  if (BcdToInt(&r->x, &x) == 0) ExactBinomialSum(r->n, r->p, 0, x, &r->probability);
  return FinishProbability(&r->probability);
}

uint16_t StaBinomialCDSum(const DecimalNumber& lower, const DecimalNumber& x, const DecimalNumber& n,
                          const DecimalNumber& p, DecimalNumber* out) {
  StatBinomialParams record = {};
  record.n = n;
  record.p = p;
  // The term at x + 1 is the one at x times (n - x) p / ((x + 1) q): no larger from
  // x + 1 >= (n + 1) p on.
  const uint16_t code = SumScheme(lower, x, record, &StaBinomialPD, true, out,
                                  +[](const StatBinomialParams& r) { return GreaterEqual(r.x, (r.n + One()) * r.p); });
  // The terms rounded one by one leave their rounding in the sum; where the sum can be formed
  // as one fraction it is.
  int32_t low = 0, high = 0;
  if (code == 0 && BcdToInt(&lower, &low) == 0 && BcdToInt(&x, &high) == 0 && low <= high) {
    ExactBinomialSum(n, p, low, high, out);
  }
  return code;
}

uint16_t StaBinomialCD(const DecimalNumber* lower, const DecimalNumber& x, const DecimalNumber& n,
                       const DecimalNumber& p, DecimalNumber* out) {
  if (lower != nullptr) return StaBinomialCDSum(*lower, x, n, p, out);
  if (uint16_t code = StaCheckNonNegInteger(x)) return code;
  StatBinomialParams record = {};
  record.angleUnit = StupGetFlag(kStupFlagAngleUnit);
  record.n = n;
  record.p = p;
  record.x = x;
  const uint16_t code = StaBinomialCDClosed(0, &record);
  *out = record.probability;
  return code;
}

uint16_t StaInvBinomialCD(const DecimalNumber& prob, const DecimalNumber& n, const DecimalNumber& p,
                          DecimalNumber* out) {
  if (uint16_t code = StaCheckProbability(prob)) return code;
  if (uint16_t code = StaCheckProbability(p)) return code;
  if (uint16_t code = StaCheckPositiveInteger(n)) return code;
  if (uint16_t code = CheckInputs({&prob, &p, &n})) return code;
  const DecimalNumber one = One();
  if (Equal(prob, one)) return Give(out, n);
  if (IsZero(prob)) return Equal(p, one) ? kStaCalculation : Give(out, kZero);
  DecimalNumber probe = n / StaDigit(2);
  BcdIntPart(&probe);
  const InverseMember member = {
      [&n, &p](const DecimalNumber& v, DecimalNumber* c) {
        StatBinomialParams record = {};
        record.n = n;
        record.p = p;
        record.x = v;
        const uint16_t code = StaBinomialCDClosed(0, &record);
        *c = record.probability;
        return code;
      },
      kZero, n, false, probe};
  return InverseScheme(member, prob, out);
}

uint16_t StaBinomialPDValue(const DecimalNumber& x, const DecimalNumber& n, const DecimalNumber& p,
                            DecimalNumber* out) {
  StatBinomialParams record = {};
  record.n = n;
  record.p = p;
  record.x = x;
  const uint16_t code = StaBinomialPD(0, &record);
  *out = record.probability;
  return code;
}

namespace {

uint16_t BinomialList(const DecimalNumber& n, const DecimalNumber& p, DecimalNumber* table, bool cumulative) {
  if (uint16_t code = StaCheckNonNegInteger(n)) return code;
  int16_t count = 0;
  if (uint16_t code = BcdToShort(&n, &count)) return code;
  if (count > 999) return kStaDomain;
  StatBinomialParams record = {};
  record.n = n;
  record.p = p;
  const DecimalNumber one = One();
  for (int i = 0; i <= count; ++i) {
    if (uint16_t code = StaBinomialPD(0, &record)) return code;
    table[i] = record.probability;
    if (cumulative && i > 0) BcdAddExact(&table[i], &table[i - 1]);
    record.x = record.x + one;
  }
  return 0;
}

}  // namespace

uint16_t StaBinomialPDList(const DecimalNumber& n, const DecimalNumber& p, DecimalNumber* table) {
  return BinomialList(n, p, table, false);
}

uint16_t StaBinomialCDList(const DecimalNumber& n, const DecimalNumber& p, DecimalNumber* table) {
  return BinomialList(n, p, table, true);
}
