// The time-value-of-money equation: closed forms for N, PV, PMT and FV, Newton's method for
// the rate, shared with the cash-flow and amortization routines.
#include "apps/finance/fin_routines.h"

#include "apps/stat/engine/sta_discrete.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"

namespace {

// Solves A * PV + PMT * annuity + FV * discount = 0 for one unknown. FinTvmSolve checks the input,
// lets FinTvmSetup turn the annual percentage into a rate per payment period, and picks the
// discounted or accumulated form. N, PV, PMT and FV then come from rearranged formulas, while
// SolveRate alternates Evaluate and FinNewtonStep until the rate settles. The context carries
// rate, residual, slope and best rate between those two, so each step needs a fresh evaluation
// before it.
const DecimalNumber kZero(0);
const DecimalNumber kOne(1);

DecimalNumber IntPart(DecimalNumber x) {
  BcdIntPart(&x);
  return x;
}
DecimalNumber FracPart(DecimalNumber x) {
  BcdFracPart(&x);
  return x;
}
// (1 + i)^y.
DecimalNumber Growth(const DecimalNumber& i, const DecimalNumber& y) {
  DecimalNumber x = i;
  FinPowOnePlus(&x, y);
  return x;
}
// FinSign answers 1 for zero, 2 for negative and 4 for positive.
bool IsZero(const DecimalNumber& x) { return FinSign(x) == 1; }
bool IsNeg(const DecimalNumber& x) { return FinSign(x) == 2; }
bool IsPos(const DecimalNumber& x) { return FinSign(x) == 4; }
bool Failed(const DecimalNumber& x) { return BcdGetError(&x) != 0 || BcdClassify(&x) != kDecimalFinite; }

// P/Y and C/Y: integers (43) from 1 to 9999 (16).
uint16_t CheckPeriods(const DecimalNumber& x) {
  // The integer test comes first, so 1.5 reports kFinNotInteger while 0 and 10000 report
  // kFinDomain.
  if (StaCheckInteger(x)) return kFinNotInteger;
  if (x < kOne || x > DecimalNumber(9999)) return kFinDomain;
  return 0;
}

// The equation's shape at one rate: regular periods k, the odd-period growth A and its
// derivative, and the powers of 1 + i computed once per evaluation.
struct TvmTerms {
  DecimalNumber k;      // regular periods
  DecimalNumber frac;   // the odd period
  DecimalNumber u;      // 1 + i
  DecimalNumber pk;     // (1 + i)^k
  DecimalNumber a;      // odd-period growth A
  DecimalNumber da;     // dA/di
};

TvmTerms MakeTerms(const DecimalNumber& n, const DecimalNumber& i, int odd) {
  TvmTerms t;
  t.u = kOne + i;
  if (odd == kFinOddOff) {
    t.k = n;
    t.frac = kZero;
    t.a = kOne;
    t.da = kZero;
  } else {
    // With n = 12.5, k is 12 and frac 0.5. At i = 0.01 simple interest gives A = 1.005 with slope
    // 0.5, while compound interest gives A = 1.01^0.5. With the odd period off, the whole 12.5
    // stays in the exponent instead.
    t.k = IntPart(n);
    t.frac = FracPart(n);
    if (odd == kFinOddSimple) {
      t.a = kOne + i * t.frac;
      t.da = t.frac;
    } else {
      t.a = Growth(i, t.frac);
      t.da = t.frac * t.a / t.u;
    }
  }
  t.pk = Growth(i, t.k);
  return t;
}

// Residual and slope of the equation at ctx->rate in the form ctx->form.
void Evaluate(FinTvmContext* ctx, int timing, int odd, bool slope) {
  const DecimalNumber& i = ctx->rate;
  const DecimalNumber s(timing == kFinPayBegin ? 1 : 0);
  const TvmTerms t = MakeTerms(ctx->n, i, odd);
  // Both forms below divide by i, so a zero rate uses their limit, the plain sum of the amounts.
  // The slope is then 0, which is why SolveRate supplies its own slope at rate 0.
  if (ctx->form == 0 || IsZero(i)) {
    ctx->residual = ctx->pv * t.a + ctx->pmt * t.k + ctx->fv;
    ctx->slope = kZero;
    return;
  }
  const DecimalNumber uS = timing == kFinPayBegin ? t.u : kOne;
  if (ctx->form == kFinFormDiscounted) {
    // A PV + PMT (S + a) + FV v^k, a = (1 - v^(k - S)) / i.
    const DecimalNumber vk = kOne / t.pk;
    const DecimalNumber vm = uS * vk;  // v^(k - S)
    // For k = 2, i = 0.1 and payments at the end, vm is 1 / 1.21 and a is about 1.7355, the
    // present value of two payments of 1.
    const DecimalNumber a = (kOne - vm) / i;
    ctx->residual = t.a * ctx->pv + ctx->pmt * (s + a) + ctx->fv * vk;
    if (slope) {
      const DecimalNumber m = t.k - s;
      // Quotient rule on (1 - v^m) / i with m = k - S: the numerator's derivative is m * v^m / (1
      // + i), and dividing by i brings in the -a term.
      const DecimalNumber da = (m * vm / t.u - a) / i;
      ctx->slope = t.da * ctx->pv + ctx->pmt * da - ctx->fv * t.k * vk / t.u;
    }
  } else {
    // PV A (1 + i)^k + PMT (s - S) + FV, s = ((1 + i)^(k + S) - 1) / i.
    const DecimalNumber pkS = t.pk * uS;
    // For k = 2 and i = 0.1 at the period's start this is 0.331 / 0.1 = 3.31; taking off s = 1
    // leaves 2.31, which is 1.1 + 1.21.
    const DecimalNumber sa = (pkS - kOne) / i;
    ctx->residual = ctx->pv * t.a * t.pk + ctx->pmt * (sa - s) + ctx->fv;
    if (slope) {
      const DecimalNumber dsa = ((t.k + s) * pkS / t.u - sa) / i;
      ctx->slope = ctx->pv * (t.da * t.pk + t.a * t.k * t.pk / t.u) + ctx->pmt * dsa;
    }
  }
}

// Stores the value even when it failed, so that result carries the number's own error; a value
// that is not finite but has no error code returns kFinNoResult.
uint16_t Finish(DecimalNumber* result, const DecimalNumber& value) {
  if (Failed(value)) {
    *result = value;
    uint16_t code = BcdGetError(result);
    return code ? code : kFinNoResult;
  }
  *result = value;
  return 0;
}

uint16_t SolveRate(FinTvmContext* ctx, DecimalNumber* result, const DecimalNumber& py, const DecimalNumber& cy,
                   int timing, int odd) {
  const DecimalNumber& n = ctx->n;
  const DecimalNumber& pv = ctx->pv;
  const DecimalNumber& pmt = ctx->pmt;
  const DecimalNumber& fv = ctx->fv;
  if (IsNeg(n)) return FinSetError(result, kFinNoResult);
  // Money must flow both ways: if no amount is negative, or none is positive, discounting cannot
  // bring the total to zero.
  const bool anyNeg = IsNeg(pv) || IsNeg(pmt) || IsNeg(fv);
  const bool anyPos = IsPos(pv) || IsPos(pmt) || IsPos(fv);
  if (!anyNeg || !anyPos) return FinSetError(result, kFinNoResult);

  const DecimalNumber sum = n * pmt + pv + fv;
  // With one period, payment at the end and no PV, PMT and FV fall at the same moment and the rate
  // has no influence. This has to precede the zero-sum test, which would otherwise answer 0.
  if (IsZero(pv) && timing == kFinPayEnd && n == kOne) return FinSetError(result, kFinNoResult);
  if (IsZero(sum)) {
    *result = kZero;
    return 0;
  }

  // Which side of zero the rate lies on, and the sign patterns no rate can satisfy.
  const bool begin = timing == kFinPayBegin;
  const DecimalNumber& near = begin ? fv : pv;  // the amount at the payments' side
  const DecimalNumber& far = begin ? pv : fv;
  bool flipped = false;
  // The sign of the sum at rate 0 tells the side. For n = 12, PV = 1000, PMT = -100, FV = 0 at
  // period end, the sum is -200, opposite to PV, so the rate is positive. With PMT = -80 the sum
  // is 40 and the rate negative. Using the far amount instead reverses the test.
  DecimalNumber r = near;
  if (IsZero(near)) {
    r = far;
    flipped = true;
  }
  bool negative = FinSign(r) == FinSign(sum);
  if (begin) negative = !negative;
  if (flipped) negative = !negative;
  if (!(begin && IsZero(pv))) {
    // The far amount falls together with one payment, so their net counts. With PV = 0, PMT = -100
    // and FV = 50 at period end, the net is -50, the same sign as the payments, and nothing is
    // left to balance them.
    const DecimalNumber t = far + pmt;
    const uint16_t nearSign = FinSign(near);
    if (IsZero(near) && (IsZero(t) || FinSign(t) == FinSign(pmt))) return FinSetError(result, kFinNoResult);
    if (!IsZero(near) && (IsZero(far) || FinSign(far) != nearSign) && (IsZero(t) || FinSign(t) == nearSign)) {
      return FinSetError(result, kFinNoResult);
    }
    if (!IsZero(near) && FinSign(far) == nearSign && FinSign(t) == nearSign) return FinSetError(result, kFinNoResult);
  }
  // The form is chosen so that its powers stay at or below 1 on this side of zero: v^k for
  // positive rates, (1 + i)^k for negative ones.
  ctx->form = negative ? kFinFormAccumulated : kFinFormDiscounted;

  // Start at rate 0 with the derivative there, then try a first estimate.
  const DecimalNumber half(DecimalNumber(1) / DecimalNumber(2));
  ctx->rate = kZero;
  ctx->residual = sum;
  if (!negative) {
    // The slope's limit at rate 0, since the general formula divides by i. For n = 12, PMT = -100
    // and FV = 0 at period end it is -(12 * -100 * 13 / 2) = 7800.
    ctx->slope = (n * (pmt * (begin ? n - kOne : n + kOne) * half + fv)).UnaryMinus();
  } else {
    ctx->slope = n * (pmt * (begin ? n + kOne : n - kOne) * half + pv);
  }
  DecimalNumber guess;
  if (IsZero(pmt)) {
    // Without payments the rate has a closed form: PV = -100, FV = 121 and n = 2 give 1.21^(1/2) -
    // 1 = 0.1. It still goes through the Newton loop.
    guess = (fv / pv).UnaryMinus();
    const DecimalNumber e = kOne / n;
    BcdPower(&guess, &e);
    guess = guess - kOne;
  } else {
    const DecimalNumber c(IsZero(fv) ? 1 : 2);
    const DecimalNumber d = begin ? DecimalNumber(2) * pmt : kZero;
    // For n = 12, PV = 1000, PMT = -100 and FV = 0 this is 200 / 12000, about 0.0167.
    guess = (sum * c).UnaryMinus() / (n * (pv - fv + d));
  }
  // The estimate is used only if it is finite, above -1 and on the side found earlier. Otherwise
  // the loop starts from rate 0 with the residual and slope set above.
  if (!Failed(guess) && !IsZero(guess) && IsNeg(guess) == negative && guess > DecimalNumber(-1)) {
    ctx->rate = guess;
    Evaluate(ctx, timing, odd, true);
  }

  ctx->steps = 0;
  ctx->haveBest = false;
  uint16_t step;
  // A step of 1 asks for another evaluation at the new rate, 0 means settled, and anything else is
  // an error already stored in result.
  while ((step = FinNewtonStep(ctx, result)) == 1) {
    Evaluate(ctx, timing, odd, true);
  }
  if (step != 0) return step;
  if (ctx->rate <= DecimalNumber(-1)) return FinSetError(result, kFinNoResult);
  // Back from the periodic rate to the nominal annual rate.
  const DecimalNumber annual = Growth(ctx->rate, py / cy) - kOne;
  return Finish(result, FinHundred(cy * annual));
}

}  // namespace

uint16_t FinTvmSetup(FinTvmContext* ctx, const DecimalNumber& n, const DecimalNumber& rate, const DecimalNumber& pv,
                     const DecimalNumber& pmt, const DecimalNumber& fv, const DecimalNumber& py,
                     const DecimalNumber& cy) {
  ctx->n = n;
  ctx->pv = pv;
  ctx->pmt = pmt;
  ctx->fv = fv;
  ctx->rate = FinPercent(rate);
  // Selectors outside these two ranges take the rate as already being per period, whatever P/Y and
  // C/Y say.
  const bool converts = (ctx->selector >= 32 && ctx->selector <= 47) || (ctx->selector >= 64 && ctx->selector <= 79);
  if ((py == kOne && cy == kOne) || !converts) return BcdGetError(&ctx->rate);
  const DecimalNumber ratio = cy / py;
  if (ratio == kOne) {
    ctx->rate = FinPercent(rate / cy);
  } else {
    // A nominal 12 percent with C/Y = 12 and P/Y = 4 gives 1.01^3 - 1 = 0.030301 per payment
    // period. The equal case above skips the power, which would only add rounding.
    DecimalNumber base = kOne + FinPercent(rate / cy);
    BcdPower(&base, &ratio);
    ctx->rate = base - kOne;
  }
  return BcdGetError(&ctx->rate);
}

// Takes one Newton step from the residual and slope at ctx->rate. The caller clears steps and
// haveBest before the first call, and evaluates again after each return of 1.
uint16_t FinNewtonStep(FinTvmContext* ctx, DecimalNumber* result) {
  if (Failed(ctx->residual) || Failed(ctx->slope)) {
    if (ctx->haveBest) ctx->rate = ctx->bestRate;
    return FinSetError(result, kFinNoResult);
  }
  const DecimalNumber absResidual = FinAbs(ctx->residual);
  // Remembers the rate with the smallest residual so far, so that a later failure leaves that rate
  // in the context rather than a stray one.
  if (!ctx->haveBest || absResidual < ctx->bestAbsResidual) {
    ctx->haveBest = true;
    ctx->bestAbsResidual = absResidual;
    ctx->bestRate = ctx->rate;
  }
  if (IsZero(ctx->residual)) {
    *result = FinHundred(ctx->rate);
    return 0;
  }
  ctx->result = ctx->rate - ctx->residual / ctx->slope;
  if (Failed(ctx->result)) {
    ctx->rate = ctx->bestRate;
    return FinSetError(result, kFinNoResult);
  }
  const DecimalNumber tolerance = [] {
    DecimalNumber t(1);
    BcdScale10(&t, -9);
    return t;
  }();
  const DecimalNumber change = ctx->rate - ctx->result;
  // A new rate of exactly 0 has no relative change; its absolute change decides.
  const DecimalNumber relative = IsZero(ctx->result) ? FinAbs(change) : FinAbs(change / ctx->result);
  ctx->rate = ctx->result;
  // The change is measured against the new rate: going from 0.05 to 0.05000000001 is about 2e-10,
  // below 1e-9, so the newer value is accepted.
  if (relative <= tolerance) {
    *result = FinHundred(ctx->rate);
    return 0;
  }
  if (++ctx->steps >= kFinNewtonMaxSteps || FinBreakRequested()) {
    ctx->rate = ctx->bestRate;
    return FinSetError(result, kFinNoResult);
  }
  return 1;
}

uint16_t FinTvmSolve(uint8_t selector, DecimalNumber* result, DecimalNumber n, DecimalNumber rate,
                     DecimalNumber pv, DecimalNumber pmt, DecimalNumber fv, DecimalNumber py, DecimalNumber cy,
                     int timing, int oddPeriod) {
  BcdBackendScope handheld;
  // Solving for the rate or the residual needs a positive n and amounts that are not all positive
  // or all negative. The other selectors need a rate above -100 percent, because at -100 with one
  // period a year 1 + i is already 0.
  if (selector == kFinTvmRate || selector == kFinTvmResidual) {
    const uint16_t s = FinSign(pv);
    const bool allSame = s != 1 && s == FinSign(pmt) && s == FinSign(fv);
    if (!IsPos(n) || allSame) return FinSetError(result, kFinDomain);
  } else if (!(rate > DecimalNumber(-100))) {
    return FinSetError(result, kFinDomain);
  }
  if (uint16_t code = CheckPeriods(py)) return FinSetError(result, code);
  if (uint16_t code = CheckPeriods(cy)) return FinSetError(result, code);
  FinSetError(result, kFinNoResult);

  FinTvmContext ctx;
  ctx.selector = selector;
  if (FinTvmSetup(&ctx, n, rate, pv, pmt, fv, py, cy)) return FinSetError(result, kFinNoResult);
  const DecimalNumber& i = ctx.rate;
  const bool zeroRate = IsZero(i);
  // When n and i have the same sign, v^n stays below 1 and the discounted form is used; otherwise,
  // n = 0 included, (1 + i)^n does not exceed 1 and the accumulated form fits. SolveRate sets its
  // own form later.
  ctx.form = zeroRate ? 0 : (FinSign(n) == FinSign(i) ? kFinFormDiscounted : kFinFormAccumulated);

  switch (selector) {
    case kFinTvmN: {
      // Tests 1 + i rather than i, so a rate too small to change 1 also takes the straight-line
      // formula instead of dividing by a vanishing logarithm.
      if (IsZero((kOne + i) - kOne)) return Finish(result, ((pv + fv) / pmt).UnaryMinus());
      const DecimalNumber pmt2 = timing == kFinPayBegin ? pmt * (kOne + i) : pmt;
      // N is log(x) / log(1 + i). With i = 0.01, PV = 1000, PMT = -100 and FV = 0 at period end, x
      // is 100 / 90 and N about 10.59. Without payments x reduces to -FV / PV.
      DecimalNumber x = IsZero(pmt) ? (fv / pv).UnaryMinus() : (pmt2 - fv * i) / (pmt2 + pv * i);
      DecimalNumber base = i;
      BcdLog10(&x);
      BcdLog10OnePlus(&base);
      return Finish(result, x / base);
    }
    case kFinTvmRate:
      return SolveRate(&ctx, result, py, cy, timing, oddPeriod);
    case kFinTvmResidual:
      Evaluate(&ctx, timing, oddPeriod, false);
      return Finish(result, ctx.residual);
    default:
      break;
  }
  // The annuity factors below divide by i, so a zero rate is solved from PV + n * PMT + FV = 0: n
  // = 12, PMT = -100 and FV = 0 give PV = 1200.
  if (zeroRate) {
    switch (selector) {
      case kFinTvmPv:
        return Finish(result, (pmt * n + fv).UnaryMinus());
      case kFinTvmPmt:
        return Finish(result, ((pv + fv) / n).UnaryMinus());
      case kFinTvmFv:
        return Finish(result, (pmt * n + pv).UnaryMinus());
      default:
        return FinSetError(result, kFinDomain);
    }
  }
  const TvmTerms t = MakeTerms(n, i, oddPeriod);
  const DecimalNumber s(timing == kFinPayBegin ? 1 : 0);
  const DecimalNumber uS = timing == kFinPayBegin ? t.u : kOne;
  if (ctx.form == kFinFormDiscounted) {
    const DecimalNumber vk = kOne / t.pk;
    // S is 1 for payments at the start, adding the undiscounted first payment. The three cases
    // rearrange A * PV + PMT * annuity + FV * vk = 0.
    const DecimalNumber annuity = s + (kOne - uS * vk) / i;  // S + a
    switch (selector) {
      case kFinTvmPv:
        return Finish(result, (pmt * annuity + fv * vk).UnaryMinus() / t.a);
      case kFinTvmPmt:
        return Finish(result, (t.a * pv + fv * vk).UnaryMinus() / annuity);
      case kFinTvmFv:
        return Finish(result, (t.a * pv + pmt * annuity).UnaryMinus() / vk);
      default:
        return FinSetError(result, kFinDomain);
    }
  }
  // The same equation multiplied by (1 + i)^k, which leaves FV without a factor.
  const DecimalNumber growth = t.a * t.pk;                   // A'
  const DecimalNumber annuity = (t.pk * uS - kOne) / i - s;  // s - S
  switch (selector) {
    case kFinTvmPv:
      return Finish(result, (pmt * annuity + fv).UnaryMinus() / growth);
    case kFinTvmPmt:
      return Finish(result, (growth * pv + fv).UnaryMinus() / annuity);
    case kFinTvmFv:
      return Finish(result, (growth * pv + pmt * annuity).UnaryMinus());
    default:
      return FinSetError(result, kFinDomain);
  }
}
