// Depreciation schedules: straight line, fixed percentage, sum of the years' digits and
// declining balance, with a partial first year of YR1 months.
#include "apps/finance/fin_routines.h"

#include "apps/stat/engine/sta_discrete.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"

namespace {

// Computes one year's depreciation and the amount still to be written off, by replaying the
// schedule from year 1 up to year j. The inputs are checked first, and a failure puts the same
// code in all three outputs through FailAll. The loop carries the remaining amount from year to
// year, so its result depends on every earlier year. The last year takes whatever is left, which
// makes the schedule add up to pv - fv.
const DecimalNumber kZero(0);
const DecimalNumber kOne(1);


uint16_t FailAll(DecimalNumber* result, DecimalNumber* rdv, DecimalNumber* third, uint16_t code) {
  FinSetError(result, code);
  FinSetError(rdv, code);
  FinSetError(third, code);
  return code;
}

}  // namespace

// An integer in [lower, upper] as int, else 15.
uint16_t FinCheckIntRange(const DecimalNumber& x, int32_t lower, int32_t upper, int32_t* out) {
  if (StaCheckInteger(x)) return kFinNoResult;
  return FinCheckIntBounds(x, lower, upper, out);
}

uint16_t FinCheckDepreciationYears(const DecimalNumber& n, const DecimalNumber& yr1, int32_t* years, int32_t* months) {
  if (FinCheckIntRange(yr1, 1, 12, months)) return kFinNoResult;
  int32_t life = 0;
  // A partial first year pushes the rest into one extra year, hence the lower limit: a life of 5
  // with 6 months gives 6 schedule years, and 254 gives 255.
  if (FinCheckIntRange(n, 1, *months == 12 ? 255 : 254, &life)) return kFinNoResult;
  *years = *months == 12 ? life : life + 1;
  return 0;
}

uint16_t FinDepreciation(uint8_t selector, DecimalNumber* result, DecimalNumber* rdv, DecimalNumber* third,
                         DecimalNumber n, DecimalNumber rate, DecimalNumber pv, DecimalNumber fv, DecimalNumber j,
                         DecimalNumber yr1) {
  BcdBackendScope handheld;
  int32_t years = 0;
  int32_t months = 0;
  int32_t target = 0;
  if (FinCheckDepreciationYears(n, yr1, &years, &months)) return FailAll(result, rdv, third, kFinNoResult);
  // The negated half rejects values for which neither comparison is true.
  if (rate < kZero || pv < kZero || fv < kZero || !(rate >= kZero && pv >= kZero && fv >= kZero)) {
    return FailAll(result, rdv, third, kFinNoResult);
  }
  if (FinCheckIntRange(j, 1, years, &target)) return FailAll(result, rdv, third, kFinNoResult);
  if (!(pv >= fv)) return FailAll(result, rdv, third, kFinNoResult);
  if (selector < kFinDeprSL || selector > kFinDeprDB) return FailAll(result, rdv, third, kFinDomain);

  *third = j;
  const DecimalNumber amount = pv - fv;
  if (years == 1) {
    *result = amount;
    *rdv = kZero;
    return 0;
  }
  const DecimalNumber firstPart = DecimalNumber(months) / DecimalNumber(12);
  DecimalNumber remaining = amount;
  DecimalNumber first;  // D1, which SYD's later years need
  bool done = false;
  for (int32_t k = 1; k <= target; ++k) {
    if (FinBreakRequested()) return FailAll(result, rdv, third, kFinBreak);
    DecimalNumber dk;
    if (k == years) {
      // Once an earlier year has used up the amount, nothing is left to take here.
      dk = done ? kZero : remaining;
      remaining = kZero;
    } else {
      switch (selector) {
        case kFinDeprSL:
          // With pv 1000, fv 100, n 5 and yr1 6: 90 in year 1, 180 in years 2 to 5, and 90 left
          // for year 6.
          dk = k == 1 ? amount / n * firstPart : amount / n;
          break;
        case kFinDeprFP:
          // Later years apply the rate to the book value, which is remaining + fv: at 25 percent
          // 125 comes first, then (775 + 100) x 0.25 = 218.75.
          dk = k == 1 ? pv * FinPercent(rate) * firstPart : (remaining + fv) * FinPercent(rate);
          if (k == 1 && dk > amount) dk = amount;
          break;
        case kFinDeprSYD:
          if (k == 1) {
            const DecimalNumber sum = n * (n + kOne) / DecimalNumber(2);
            dk = n / sum * firstPart * amount;
          } else {
            // Spreads what year 1 left over the remaining life. In the same example the first year
            // is 5/15 x 0.5 x 900 = 150; then x = 4.5, c = 5 x 5 / 2 = 12.5, and year 2 gets 4.5 /
            // 12.5 x 750 = 270.
            const DecimalNumber x = n - firstPart;
            DecimalNumber whole = x;
            BcdIntPart(&whole);
            const DecimalNumber frac = x - whole;
            const DecimalNumber c = (whole + kOne) * (whole + DecimalNumber(2) * frac) / DecimalNumber(2);
            dk = (x - DecimalNumber(k) + DecimalNumber(2)) / c * (amount - first);
          }
          break;
        default:  // declining balance
          dk = k == 1 ? pv * FinPercent(rate) / n * firstPart : (remaining + fv) * FinPercent(rate) / n;
          if (k == 1 && dk > amount) dk = amount;
          break;
      }
      if (k == 1) first = dk;
      // Kept so that a charge larger than the rest can be cut to exactly what was left.
      const DecimalNumber before = remaining;
      remaining = remaining - dk;
      if (done) {
        remaining = kZero;
        dk = kZero;
      } else if (remaining < kZero) {
        remaining = kZero;
        dk = before;
        done = true;
      }
    }
    if (k == target) {
      *result = dk;
      *rdv = remaining;
    }
  }
  return 0;
}
