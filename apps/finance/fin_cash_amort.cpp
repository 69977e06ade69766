// Cash flow (NPV, IRR, payback, NFV) and amortization, on the compound-interest context.
#include "apps/finance/fin_routines.h"

#include "apps/stat/engine/sta_discrete.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"

namespace {

// Evaluates a series of cash flows and an amortized loan. FinCashFlowSolve takes present value,
// payback and future value from one RunPass at the given rate; for the internal rate of return it
// starts at rate 0 and alternates RunPass with FinNewtonStep through a shared context.
// FinAmortSolve walks the payments one by one from the first, carrying the balance along, and
// reports balance, interest or principal.
const DecimalNumber kZero(0);
const DecimalNumber kOne(1);

bool Failed(const DecimalNumber& x) { return BcdGetError(&x) != 0 || BcdClassify(&x) != kDecimalFinite; }

// A value can be non-finite without carrying an error code; kFinNoResult is then returned, so that
// such a failure does not look like success.
uint16_t Finish(DecimalNumber* result, const DecimalNumber& value) {
  *result = value;
  if (!Failed(value)) return 0;
  const uint16_t code = BcdGetError(result);
  return code ? code : kFinNoResult;
}

uint16_t CheckCount(const DecimalNumber& x) {
  if (StaCheckInteger(x)) return kFinNotInteger;
  if (x < kOne || x > DecimalNumber(9999)) return kFinDomain;
  return 0;
}

// RunPass resets sum and slope but only ever sets the two flags, so these describe all passes made
// with the same object.
struct CashPass {
  DecimalNumber sum;
  DecimalNumber slope;
  bool signChange = false;
  bool paidBack = false;
  DecimalNumber payback;
};

// One pass over the flows at ctx->rate; stops at the payback when asked for it.
void RunPass(const FinTvmContext& ctx, uint16_t count, const DecimalNumber* flows, bool stopAtPayback,
             CashPass* pass) {
  DecimalNumber discount = kOne;
  // 1 is FinSign's value for zero and here means that no other sign has been seen; zero flows
  // never count as a change.
  uint16_t firstSign = 1;
  pass->sum = kZero;
  pass->slope = kZero;
  for (uint16_t t = 0; t < count; ++t) {
    const uint16_t sign = FinSign(flows[t]);
    if (sign == 2 || sign == 4) {
      if (firstSign == 1) firstSign = sign;
      else if (sign != firstSign) pass->signChange = true;
    }
    const DecimalNumber previous = pass->sum;
    pass->sum = pass->sum + discount * flows[t];
    // Set to (1 + rate)^-(t + 1), which serves twice: in the slope of this flow and as the factor
    // of the next one.
    discount = ctx.rate;
    FinPowOnePlus(&discount, DecimalNumber(-(t + 1)));
    if (stopAtPayback && pass->sum >= kZero) {
      pass->paidBack = true;
      if (pass->sum == kZero) {
        pass->payback = DecimalNumber(t);
      } else {
        DecimalNumber absPrevious = previous;
        BcdAbs(&absPrevious);
        // Interpolates within the period: flows -100, 60, 60 at rate 0 give sums -100, -40, 20, so
        // the payback is 2 - 20 / 60, about 1.67.
        pass->payback = DecimalNumber(t) - pass->sum / (absPrevious + pass->sum);
        // A positive first flow would give 0 - 1, hence the floor at 0.
        if (pass->payback < kZero) pass->payback = kZero;
      }
      return;
    }
    pass->slope = pass->slope - DecimalNumber(t) * flows[t] * discount;
  }
}

}  // namespace

uint16_t FinCashFlowSolve(uint8_t selector, DecimalNumber* result, DecimalNumber rate, uint16_t count,
                          const DecimalNumber* flows) {
  BcdBackendScope handheld;
  if (selector != kFinCashIrr && !(rate > DecimalNumber(-100))) return FinSetError(result, kFinDomain);
  if (count == 0 || flows == nullptr) return FinSetError(result, kFinEmptyList);
  FinTvmContext ctx;
  ctx.selector = selector;
  if (FinTvmSetup(&ctx, kOne, rate, kOne, kOne, kOne, kOne, kOne)) return FinSetError(result, kFinDomain);
  CashPass pass;
  if (selector != kFinCashIrr) {
    RunPass(ctx, count, flows, selector == kFinCashPbp, &pass);
    switch (selector) {
      case kFinCashNpv:
        return Finish(result, pass.sum);
      case kFinCashPbp:
        if (!pass.paidBack) return FinSetError(result, kFinNoResult);
        return Finish(result, pass.payback);
      case kFinCashNfv: {
        DecimalNumber growth = ctx.rate;
        // Carries the present value forward to the date of the last flow: three flows need two
        // periods.
        FinPowOnePlus(&growth, DecimalNumber(count - 1));
        return Finish(result, pass.sum * growth);
      }
      default:
        return FinSetError(result, kFinDomain);
    }
  }

  const uint16_t first = FinSign(flows[0]);
  bool oneSignum = true;
  for (uint16_t t = 1; t < count; ++t) oneSignum = oneSignum && FinSign(flows[t]) == first;
  if (oneSignum) return FinSetError(result, kFinDomain);
  ctx.rate = kZero;
  ctx.steps = 0;
  RunPass(ctx, count, flows, false, &pass);
  // Flows 0 and 5 differ in sign value and pass the test above, but they have no positive and
  // negative pair, so no rate is sought.
  if (!pass.signChange) return FinSetError(result, kFinNoResult);
  for (;;) {
    ctx.residual = pass.sum;
    ctx.slope = pass.slope;
    // 0 means that the result is ready and 1 that another pass is needed; other values are
    // failures.
    const uint16_t step = FinNewtonStep(&ctx, result);
    if (step == 0) break;
    if (step != 1) return FinSetError(result, kFinNoResult);
    RunPass(ctx, count, flows, false, &pass);
  }
  if (*result < DecimalNumber(-50)) return FinSetError(result, kFinRateTooLow);
  return 0;
}

uint16_t FinAmortSolve(uint8_t selector, DecimalNumber* result, DecimalNumber pm1, DecimalNumber pm2,
                       DecimalNumber py, DecimalNumber cy, int timing, DecimalNumber rate, DecimalNumber pv,
                       DecimalNumber pmt) {
  if (uint16_t code = CheckCount(py)) return FinSetError(result, code);
  if (uint16_t code = CheckCount(cy)) return FinSetError(result, code);
  const bool sums = selector == kFinAmortSumInt || selector == kFinAmortSumPrn;
  // The balance depends on pm2 alone, so pm1 is not checked for it.
  const DecimalNumber& examined = selector == kFinAmortBal ? pm2 : pm1;
  if (uint16_t code = CheckCount(examined)) return FinSetError(result, code);
  if (sums) {
    if (uint16_t code = CheckCount(pm2)) return FinSetError(result, code);
    if (!(pm1 < pm2)) return FinSetError(result, kFinDomain);
  }
  FinTvmContext ctx;
  ctx.selector = selector;
  if (FinTvmSetup(&ctx, kZero, rate, pv, pmt, kZero, py, cy)) return FinSetError(result, kFinDomain);
  int32_t first = 0;
  int32_t last = 0;
  BcdToInt(&pm1, &first);
  BcdToInt(&pm2, &last);
  ctx.firstPayment = first;
  // The single-payment selectors ignore pm2 and stop at pm1.
  ctx.lastPayment = (selector == kFinAmortInt || selector == kFinAmortPrn) ? first : last;
  ctx.pmtSign = FinSign(pmt) == 2 ? -1 : 1;
  const bool begin = timing == kFinPayBegin;
  DecimalNumber balance = pv;
  DecimalNumber interest = kZero;
  DecimalNumber principal = kZero;
  // Starts at payment 1 even when a later one is asked for, because each balance follows from the
  // one before.
  for (ctx.currentPayment = 1; ctx.currentPayment <= ctx.lastPayment; ++ctx.currentPayment) {
    if (FinBreakRequested()) return FinSetError(result, kFinBreak);
    const int32_t k = ctx.currentPayment;
    // A first payment made at the beginning of the period comes before interest accrues and goes
    // wholly to principal.
    const bool firstAtBegin = k == 1 && begin;
    if (selector != kFinAmortPrn && selector != kFinAmortSumPrn) {
      DecimalNumber ik = kZero;
      if (!firstAtBegin) {
        ik = balance * ctx.rate;
        BcdAbs(&ik);
        if (ctx.pmtSign < 0) BcdNegate(&ik);
      }
      if (selector == kFinAmortSumInt) {
        if (k >= ctx.firstPayment) interest = interest + ik;
      } else {
        interest = ik;
      }
    }
    // Balance 1000, rate 0.01 and payment -100 give principal -90 and interest -10, leaving a
    // balance of 910.
    const DecimalNumber pk = firstAtBegin ? pmt : balance * ctx.rate + pmt;
    if (selector == kFinAmortSumPrn) {
      if (k >= ctx.firstPayment) principal = principal + pk;
    } else {
      principal = pk;
    }
    balance = balance + pk;
  }
  switch (selector) {
    case kFinAmortBal:
      return Finish(result, balance);
    case kFinAmortInt:
    case kFinAmortSumInt:
      return Finish(result, interest);
    case kFinAmortPrn:
    case kFinAmortSumPrn:
      return Finish(result, principal);
    default:
      return FinSetError(result, kFinDomain);
  }
}
