// Coupon bonds: the coupon schedule from the settlement and redemption dates (or a term),
// the price from the yield, and the yield from the price by Newton's method.
#include "apps/finance/fin_routines.h"

#include "apps/stat/engine/sta_discrete.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_func.h"

namespace {

// Prices a coupon bond from its yield and finds the yield from its price. Both solvers first get a
// schedule, either from a term in whole coupon periods or from FinBondPeriods, and then work with
// DirtyPrice less accrued interest. Prices are negative, as money paid out, while coupon and
// redemption must not be negative. The yield has a closed form for one remaining coupon; otherwise
// Newton steps start from FinBondYieldGuess and use FinBondPriceSlope for the coupon part of the
// derivative.
const DecimalNumber kZero(0);
const DecimalNumber kOne(1);

bool Failed(const DecimalNumber& x) { return BcdGetError(&x) != 0 || BcdClassify(&x) != kDecimalFinite; }

// Every fourth year counts as a leap year, which is right from 1901 to 2099; FinBondPeriods admits
// only 1902 to 2097.
int MonthLength(int year, int month) { return FinDaysInMonth(month) + (month == 2 && year % 4 == 0 ? 1 : 0); }
int DateKey(int y, int m, int d) { return y * 10000 + m * 100 + d; }

// (1 + y)^-x.
DecimalNumber Discount(const DecimalNumber& y, const DecimalNumber& x) {
  DecimalNumber p = y;
  FinPowOnePlus(&p, x.UnaryMinus());
  return p;
}

// a is the days from the last coupon to settlement, dsc those from settlement to the next coupon,
// e the length of that period and nc the number of coupons still to come.
struct Schedule {
  DecimalNumber a, dsc, e, days;
  int32_t nc = 0;
};

// The schedule of either form; 0, or the code with which the caller fails.
uint16_t MakeSchedule(const DecimalNumber& term, const FinBondDates& dates, int basis, int interval, int byTerm,
                      Schedule* s) {
  const int perYear = interval ? 2 : 1;
  if (byTerm) {
    if (StaCheckInteger(term)) return kFinNotInteger;
    if (term < kOne || term > DecimalNumber(9999)) return kFinDomain;
    s->nc = term.ToIntSaturated();
    // A term starts on a coupon date: nothing has accrued and dsc equals e, so t is 1 in
    // DirtyPrice.
    s->a = kZero;
    s->e = DecimalNumber(360 / perYear);
    s->dsc = s->e;
    return 0;
  }
  return FinBondPeriods(&s->a, &s->dsc, &s->e, &s->nc, &s->days, dates, basis, interval);
}

// The dirty price per 100 at yield y per coupon period.
DecimalNumber DirtyPrice(const Schedule& s, const DecimalNumber& rdv, const DecimalNumber& coupon,
                         const DecimalNumber& y) {
  const DecimalNumber t = s.dsc / s.e;
  // With one coupon left, simple interest applies: redemption 100, coupon 3, t 0.5 and y 0.04 give
  // 103 / 1.02, about 100.98.
  if (s.nc == 1) return (rdv + coupon) / (kOne + t * y);
  const DecimalNumber nc(s.nc);
  const DecimalNumber redemption = rdv * Discount(y, nc - kOne + t);
  // The sum 1 + v + ... + v^(nc - 1) with v = 1 / (1 + y), in closed form. FinSign gives 1 for
  // zero, where the formula would divide by zero and the sum is simply nc.
  const DecimalNumber annuity = FinSign(y) == 1 ? nc : (kOne - Discount(y, nc)) * (kOne + y) / y;
  return redemption + coupon * Discount(y, t) * annuity;
}

}  // namespace

DecimalNumber FinBondPriceSlope(int32_t nc, const DecimalNumber& onePlusY, const DecimalNumber& t) {
  // d/dy of the sum of (1 + y)^-(k - 1 + t), k = 1 .. Nc, summed term by term.
  const DecimalNumber y = onePlusY - kOne;
  const DecimalNumber v = kOne / onePlusY;
  DecimalNumber power = Discount(y, kOne + t);  // (1 + y)^-(k + t) for k = 1
  DecimalNumber slope = kZero;
  for (int32_t k = 1; k <= nc; ++k) {
    // For nc 2, t 1 and y 0 the terms are -1 and -2, a slope of -3.
    slope = slope - (DecimalNumber(k - 1) + t) * power;
    power = power * v;
  }
  return slope;
}

void FinBondPrevCoupon(const FinBondDates& dates, int interval, int* year, int* month, int* day) {
  // The latest coupon date on or before d1, on the 30/360 calendar (d2's day kept as it is).
  const int months[2] = {dates.m2, (dates.m2 + 5) % 12 + 1};
  int best = 0;
  // Dates in the year before d1's lie before settlement, so two years are enough and the outputs
  // are always set.
  for (int y = dates.y1; y >= dates.y1 - 1; --y) {
    for (int i = 0; i < (interval ? 2 : 1); ++i) {
      const int key = DateKey(y, months[i], dates.d2);
      if (key <= DateKey(dates.y1, dates.m1, dates.d1) && key > best) {
        best = key;
        *year = y;
        *month = months[i];
        *day = dates.d2;
      }
    }
  }
}

uint16_t FinBondPeriods(DecimalNumber* a, DecimalNumber* dsc, DecimalNumber* e, int32_t* nc, DecimalNumber* days,
                        const FinBondDates& d, int basis, int interval) {
  if (d.y1 < 1902 || d.y1 > 2097 || d.y2 < 1902 || d.y2 > 2097) return kFinNoResult;
  *a = *dsc = *e = *days = kZero;
  *nc = 0;
  // Settlement on or after redemption is no error here: nc stays 0, which both solvers turn into
  // kFinDomain.
  if (DateKey(d.y1, d.m1, d.d1) >= DateKey(d.y2, d.m2, d.d2)) return 0;
  FinDaysBetween(days, d.y1, d.m1, d.d1, d.y2, d.m2, d.d2, basis);
  const int step = interval ? 6 : 12;
  if (basis == kFinYear360) {
    int py = 0, pm = 0, pd = 0;
    FinBondPrevCoupon(d, interval, &py, &pm, &pd);
    FinDaysBetween(a, py, pm, pd, d.y1, d.m1, d.d1, kFinYear360);
    *e = DecimalNumber(interval ? 180 : 360);
    *dsc = *e - *a;
    // Half-yearly redemption in September 2030 with the last coupon in March 2028 gives 2 * (2030
    // + 1 - 2028) - 1 = 5 coupons.
    if (!interval) {
      *nc = d.y2 - py;
    } else if (pm == d.m2) {
      *nc = 2 * (d.y2 - py);
    } else {
      *nc = 2 * (d.y2 + (pm < d.m2 ? 1 : 0) - py) - 1;
    }
    return 0;
  }
  // Actual days: walk back from d2 a coupon at a time.
  const bool monthEnd = d.d2 == MonthLength(d.y2, d.m2);
  int cy = d.y2, cm = d.m2, cd = d.d2;
  int ny = cy, nm = cm, nd = cd;
  const int settle = DateKey(d.y1, d.m1, d.d1);
  // Stops at the first date on or before settlement, so a settlement on a coupon date gives a = 0.
  // The variables ny, nm and nd keep the date before the last step, which is the next coupon.
  while (DateKey(cy, cm, cd) > settle) {
    ny = cy, nm = cm, nd = cd;
    cm -= step;
    if (cm < 1) {
      cm += 12;
      --cy;
    }
    const int length = MonthLength(cy, cm);
    // Starts from d2's day each time, not from cd, so a day cut to 28 in February returns to 30 in
    // August.
    cd = monthEnd ? length : (d.d2 > length ? length : d.d2);
    ++*nc;
  }
  const int32_t previous = FinDateSerial(cy, cm, cd);
  const int32_t next = FinDateSerial(ny, nm, nd);
  const int32_t settlement = FinDateSerial(d.y1, d.m1, d.d1);
  *a = DecimalNumber(settlement - previous);
  *dsc = DecimalNumber(next - settlement);
  *e = DecimalNumber(next - previous);
  return 0;
}

uint16_t FinBondPrice(DecimalNumber* prc, DecimalNumber* interest, DecimalNumber* cost, DecimalNumber rdv,
                      DecimalNumber cpn, DecimalNumber yld, DecimalNumber term, const FinBondDates& dates, int basis,
                      int interval, int byTerm) {
  FinSetError(prc, kFinNoResult);
  FinSetError(interest, kFinNoResult);
  FinSetError(cost, kFinNoResult);
  if (rdv < kZero || cpn < kZero) return kFinDomain;
  Schedule s;
  if (uint16_t code = MakeSchedule(term, dates, basis, interval, byTerm, &s)) {
    if (code == kFinNoResult) return code;
    FinSetError(prc, code);
    FinSetError(interest, code);
    FinSetError(cost, code);
    return code;
  }
  if (s.nc == 0) {
    FinSetError(prc, kFinDomain);
    FinSetError(interest, kFinDomain);
    FinSetError(cost, kFinDomain);
    return kFinDomain;
  }
  const DecimalNumber m(interval ? 2 : 1);
  DecimalNumber y = FinPercent(yld) / m;
  if (Failed(y)) y = kZero;
  const DecimalNumber coupon = cpn / m;
  const DecimalNumber dirty = DirtyPrice(s, rdv, coupon, y);
  const DecimalNumber accrued = s.a / s.e * coupon;
  *prc = (dirty - accrued).UnaryMinus();
  *interest = accrued.UnaryMinus();
  *cost = *prc + *interest;
  return BcdGetError(cost);
}

DecimalNumber FinBondYieldGuess(const DecimalNumber& coupon, const DecimalNumber& rdv, const DecimalNumber& prc,
                                int32_t nc, const DecimalNumber& t, int interval) {
  // prc is negative, so this is coupon plus gain per period over a mean of price and redemption,
  // the price weighted double. With coupon 3 and both amounts at 100, g is 0.03; half-yearly that
  // makes 0.03 * 2.03 = 0.0609, or 6.09 percent.
  DecimalNumber g = (coupon + (rdv + prc) / (DecimalNumber(nc) + t)) / ((rdv - DecimalNumber(2) * prc) / DecimalNumber(3));
  if (interval) g = g * (DecimalNumber(2) + g);
  BcdScale10(&g, 2);
  return g;
}

uint16_t FinBondYield(DecimalNumber* result, DecimalNumber rdv, DecimalNumber cpn, DecimalNumber prc,
                      DecimalNumber term, const FinBondDates& dates, int basis, int interval, int byTerm) {
  BcdBackendScope handheld;
  FinSetError(result, kFinNoResult);
  if (cpn < kZero || rdv < kZero || !(prc < kZero) || (FinSign(cpn) == 1 && FinSign(rdv) == 1)) {
    return FinSetError(result, kFinDomain);
  }
  Schedule s;
  if (uint16_t code = MakeSchedule(term, dates, basis, interval, byTerm, &s)) return FinSetError(result, code);
  if (s.nc == 0) return FinSetError(result, kFinDomain);
  const DecimalNumber m(interval ? 2 : 1);
  const DecimalNumber coupon = cpn / m;
  const DecimalNumber accrued = s.a / s.e * coupon;
  const DecimalNumber t = s.dsc / s.e;
  if (s.nc == 1) {
    const DecimalNumber p = prc.UnaryMinus() + accrued;
    // DirtyPrice's one-coupon formula solved for y, then brought to percent a year.
    DecimalNumber yield = (rdv + coupon - p) / p * m * s.e / s.dsc;
    BcdScale10(&yield, 2);
    *result = yield;
    return BcdGetError(result);
  }
  const DecimalNumber target = prc.UnaryMinus();
  const DecimalNumber hundredM = DecimalNumber(100) * m;
  const DecimalNumber tolerance = [] {
    DecimalNumber x(1);
    BcdScale10(&x, -4);
    return x;
  }();
  DecimalNumber yield = FinBondYieldGuess(coupon, rdv, prc, s.nc, t, interval);
  const DecimalNumber nc(s.nc);
  for (int step = 1; step < 1024; ++step) {
    if (FinBreakRequested()) return FinSetError(result, kFinBreak);
    const DecimalNumber y = yield / hundredM;
    const DecimalNumber clean = DirtyPrice(s, rdv, coupon, y) - accrued;
    DecimalNumber redemption = (nc - kOne + t).UnaryMinus() * rdv * Discount(y, nc + t);
    if (Failed(redemption)) redemption = kZero;
    // The iteration runs on percent a year, so the derivative by y is divided by hundredM, 200 for
    // half-yearly coupons.
    const DecimalNumber slope = (coupon * FinBondPriceSlope(s.nc, kOne + y, t) + redemption) / hundredM;
    const DecimalNumber change = (clean - target) / slope;
    if (Failed(change)) return FinSetError(result, kFinNoResult);
    yield = yield - change;
    // The last change is already in yield when it is tested; the tolerance is 0.0001 percentage
    // points.
    if (FinAbs(change) <= tolerance) {
      *result = yield;
      return BcdGetError(result);
    }
  }
  return FinSetError(result, kFinNoResult);
}
