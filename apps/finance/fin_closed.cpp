// The calculations that need no iteration: one routine per variable, each evaluating its
// formula left to right. Inputs are not validated: a zero divisor or an error input shows
// as the decimal library's special or error value in the result, and as the return code.
#include "apps/finance/fin_routines.h"

#include "numtext/decimal_arith.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_func.h"

namespace {

// Solves the closed-form business formulas, with a separate routine for each unknown. A routine
// evaluates its rearranged formula on decimal copies of the inputs and passes the value to Store,
// which writes the result and returns the error code read back from it. Where a BcdBackendScope is
// declared, it covers the arithmetic up to the end of its enclosing block, so moving an operation
// across that brace changes the conditions it is computed under. Apart from this constant the
// routines share no data.
const DecimalNumber kOne(1);

// x / 100 (percent to fraction) exactly.

uint16_t Store(DecimalNumber* result, const DecimalNumber& value) {
  *result = value;
  // The code is read from the stored value, so the return value and the content of result agree.
  return BcdGetError(result);
}

}  // namespace

uint16_t FinSimpleInterest(DecimalNumber* result, DecimalNumber days, DecimalNumber rate, DecimalNumber pv,
                           int basis) {
  // The sign is turned so that interest runs opposite to pv: 73 days of a 365-day year at 10
  // percent on -1000 give 0.2 x 0.1 x -1000 = -20, stored as 20.
  return Store(result, ((days / FinYearDays(basis)) * FinPercent(rate) * pv).UnaryMinus());
}

uint16_t FinSimpleFutureValue(DecimalNumber* result, DecimalNumber days, DecimalNumber rate, DecimalNumber pv,
                              int basis) {
  DecimalNumber si;
  // The return code is not needed here; the one returned comes from the final subtraction. With pv
  // = -1000 and interest 20 the result is 1020.
  FinSimpleInterest(&si, days, rate, pv, basis);
  return Store(result, si - pv);
}

uint16_t FinEffFromApr(DecimalNumber* result, DecimalNumber n, DecimalNumber apr) {
  BcdBackendScope handheld;
  // Computes (1 + apr/100n)^n - 1 through logarithms. The one-plus and minus-one functions avoid
  // forming 1 + x, which would cost digits for small rates. With n = 12 and apr = 12, x is 0.01
  // and the result is about 12.6825.
  DecimalNumber x = FinPercent(apr / n);
  BcdLog10OnePlus(&x);
  x = n * x;
  BcdPow10MinusOne(&x);
  return Store(result, FinHundred(x));
}

uint16_t FinAprFromEff(DecimalNumber* result, DecimalNumber n, DecimalNumber eff) {
  BcdBackendScope handheld;
  // The steps of FinEffFromApr reversed: dividing the logarithm by n takes the n-th root, so
  // 12.6825 with n = 12 returns to about 12.
  DecimalNumber x = FinPercent(eff);
  BcdLog10OnePlus(&x);
  x = x / n;
  BcdPow10MinusOne(&x);
  return Store(result, FinHundred(x) * n);
}

uint16_t FinCostFromMargin(DecimalNumber* result, DecimalNumber margin, DecimalNumber sell) {
  DecimalNumber factor;
  {
    // The scope ends before the multiplication by sell, which is why factor is declared outside.
    // Margin 20 and sell 50 give 0.8 x 50 = 40.
    BcdBackendScope handheld;
    factor = kOne - FinPercent(margin);
  }
  return Store(result, factor * sell);
}

uint16_t FinSellFromMargin(DecimalNumber* result, DecimalNumber cost, DecimalNumber margin) {
  BcdBackendScope handheld;
  return Store(result, cost / (kOne - FinPercent(margin)));
}

uint16_t FinMarginFromCost(DecimalNumber* result, DecimalNumber cost, DecimalNumber sell) {
  DecimalNumber fraction;
  {
    BcdBackendScope handheld;
    // Cost 40 and sell 50 give 0.2, scaled to 20 after the scope has ended. The margin is relative
    // to the selling price, not the cost.
    fraction = kOne - cost / sell;
  }
  return Store(result, FinHundred(fraction));
}

// In the break-even routines sales chooses between the amount sbe and the quantity qbe, and ratio
// between the profit percentage r and the amount prf; the input not chosen is ignored. With fc
// 1000, prf 200, qbe 100 and vcu 8 the price is 12 + 8 = 20. The other forms agree for sbe 2000
// and r 10, for instance 8 / (1 - 0.1 - 0.5) = 20.
uint16_t FinBevPrice(DecimalNumber* result, DecimalNumber fc, DecimalNumber prf, DecimalNumber qbe, DecimalNumber r,
                     DecimalNumber sbe, DecimalNumber vcu, int sales, int ratio) {
  BcdBackendScope handheld;
  FinSetError(result, kFinNoResult);
  if (sales) {
    return Store(result, ratio ? vcu / (kOne - FinPercent(r) - fc / sbe) : vcu / (kOne - (fc + prf) / sbe));
  }
  return Store(result, ratio ? (fc / qbe + vcu) / (kOne - FinPercent(r)) : (fc + prf) / qbe + vcu);
}

uint16_t FinBevUnitCost(DecimalNumber* result, DecimalNumber fc, DecimalNumber prc, DecimalNumber prf,
                        DecimalNumber qbe, DecimalNumber r, DecimalNumber sbe, int sales, int ratio) {
  FinSetError(result, kFinNoResult);
  if (sales) {
    if (ratio) return Store(result, prc * (kOne - FinPercent(r) - fc / sbe));
    // The share of the price that covers fixed cost and profit: 1200 x 20 / 2000 = 12, leaving a
    // unit cost of 8.
    const DecimalNumber term = (fc + prf) * prc / sbe;
    // A vanishing term has lost its digits to the division; the regrouped form keeps them.
    if (term == DecimalNumber(0)) return Store(result, (sbe - fc - prf) * prc / sbe);
    return Store(result, prc - term);
  }
  return Store(result, ratio ? prc * (kOne - FinPercent(r)) - fc / qbe : prc - (fc + prf) / qbe);
}

uint16_t FinBevFixedCost(DecimalNumber* result, DecimalNumber prc, DecimalNumber prf, DecimalNumber qbe,
                         DecimalNumber r, DecimalNumber sbe, DecimalNumber vcu, int sales, int ratio) {
  FinSetError(result, kFinNoResult);
  if (sales) {
    // With a ratio, profit is already contained in r, so prf does not enter. By amount: 2000 - 200
    // - 8 x 2000 / 20 = 1000.
    return Store(result, ratio ? (kOne - FinPercent(r) - vcu / prc) * sbe : sbe - prf - vcu * sbe / prc);
  }
  return Store(result, ratio ? (prc * (kOne - FinPercent(r)) - vcu) * qbe : (prc - vcu) * qbe - prf);
}

uint16_t FinBevProfit(DecimalNumber* result, DecimalNumber fc, DecimalNumber prc, DecimalNumber qbe,
                      DecimalNumber sbe, DecimalNumber vcu, int sales) {
  FinSetError(result, kFinNoResult);
  // The term vcu x sbe / prc turns the sales amount into a quantity and then into variable cost:
  // 2000 - 1000 - 800 = 200.
  return Store(result, sales ? sbe - fc - vcu * sbe / prc : (prc - vcu) * qbe - fc);
}

uint16_t FinBevQuantity(DecimalNumber* result, DecimalNumber fc, DecimalNumber prc, DecimalNumber prf,
                        DecimalNumber r, DecimalNumber vcu, int ratio) {
  // Divides by what one unit contributes: 1200 / (20 - 8) = 100. A price equal to vcu makes the
  // divisor zero.
  return Store(result, ratio ? fc / (prc * (kOne - FinPercent(r)) - vcu) : (fc + prf) / (prc - vcu));
}

uint16_t FinBevSales(DecimalNumber* result, DecimalNumber fc, DecimalNumber prc, DecimalNumber prf, DecimalNumber r,
                     DecimalNumber vcu, int ratio) {
  BcdBackendScope handheld;
  return Store(result, ratio ? fc / (kOne - FinPercent(r) - vcu / prc) : (fc + prf) / (kOne - vcu / prc));
}

uint16_t FinBevRatio(DecimalNumber* result, DecimalNumber fc, DecimalNumber prc, DecimalNumber qbe,
                     DecimalNumber sbe, DecimalNumber vcu, int sales) {
  // Both forms give the profit as a fraction of sales before scaling: 1 - 0.4 - 0.5 = 0.1, so 10.
  return Store(result, FinHundred(sales ? kOne - vcu / prc - fc / sbe : kOne - (fc / qbe + vcu) / prc));
}

uint16_t FinMosSales(DecimalNumber* result, DecimalNumber mos, DecimalNumber sbe) {
  BcdBackendScope handheld;
  // The margin is a plain fraction here, not a percentage: sbe 400 with mos 0.2 gives sales of
  // 500.
  return Store(result, sbe / (kOne - mos));
}
uint16_t FinMosBreakEven(DecimalNumber* result, DecimalNumber sal, DecimalNumber mos) {
  BcdBackendScope handheld;
  return Store(result, sal * (kOne - mos));
}
uint16_t FinMosMargin(DecimalNumber* result, DecimalNumber sal, DecimalNumber sbe) {
  BcdBackendScope handheld;
  return Store(result, (sal - sbe) / sal);
}

uint16_t FinDolSales(DecimalNumber* result, DecimalNumber dol, DecimalNumber fc, DecimalNumber vc) {
  BcdBackendScope handheld;
  // Rearranged from the formula in FinDolDegree. Sales 1000, vc 400 and fc 300 have degree 600 /
  // 300 = 2, and back: 300 / (1 - 1/2) + 400 = 1000. A degree of 1 makes the divisor zero.
  return Store(result, fc / (kOne - kOne / dol) + vc);
}
uint16_t FinDolVarCost(DecimalNumber* result, DecimalNumber dol, DecimalNumber fc, DecimalNumber sal) {
  BcdBackendScope handheld;
  return Store(result, sal - fc / (kOne - kOne / dol));
}
uint16_t FinDolFixedCost(DecimalNumber* result, DecimalNumber dol, DecimalNumber vc, DecimalNumber sal) {
  BcdBackendScope handheld;
  return Store(result, (sal - vc) - (sal - vc) / dol);
}
uint16_t FinDolDegree(DecimalNumber* result, DecimalNumber fc, DecimalNumber vc, DecimalNumber sal) {
  BcdBackendScope handheld;
  return Store(result, (sal - vc) / (sal - vc - fc));
}

uint16_t FinDflEbit(DecimalNumber* result, DecimalNumber dfl, DecimalNumber interest) {
  BcdBackendScope handheld;
  // With ebit 300 and interest 100 the degree is 1.5, and 1.5 x 100 / 0.5 returns 300.
  return Store(result, dfl * interest / (dfl - kOne));
}
uint16_t FinDflInterest(DecimalNumber* result, DecimalNumber dfl, DecimalNumber ebit) {
  BcdBackendScope handheld;
  return Store(result, (dfl - kOne) * ebit / dfl);
}
uint16_t FinDflDegree(DecimalNumber* result, DecimalNumber interest, DecimalNumber ebit) {
  BcdBackendScope handheld;
  return Store(result, ebit / (ebit - interest));
}

uint16_t FinDclSales(DecimalNumber* result, DecimalNumber dcl, DecimalNumber fc, DecimalNumber interest,
                     DecimalNumber vc) {
  // Sales 1000, vc 400, fc 300 and interest 100 have degree 600 / 200 = 3; here (3 x 800 - 400) /
  // 2 = 1000.
  return Store(result, (dcl * (interest + vc + fc) - vc) / (dcl - kOne));
}
uint16_t FinDclVarCost(DecimalNumber* result, DecimalNumber dcl, DecimalNumber fc, DecimalNumber interest,
                       DecimalNumber sal) {
  return Store(result, (dcl * (sal - fc - interest) - sal) / (dcl - kOne));
}
uint16_t FinDclFixedCost(DecimalNumber* result, DecimalNumber dcl, DecimalNumber interest, DecimalNumber sal,
                         DecimalNumber vc) {
  return Store(result, (sal - vc) - interest - (sal - vc) / dcl);
}
// The parameter order differs among these routines (vc before sal here, after it in
// FinDclFixedCost). All are DecimalNumber, so the compiler does not notice swapped arguments.
uint16_t FinDclInterest(DecimalNumber* result, DecimalNumber dcl, DecimalNumber fc, DecimalNumber vc,
                        DecimalNumber sal) {
  return Store(result, (sal - vc) - fc - (sal - vc) / dcl);
}
uint16_t FinDclDegree(DecimalNumber* result, DecimalNumber sal, DecimalNumber fc, DecimalNumber interest,
                      DecimalNumber vc) {
  BcdBackendScope handheld;
  return Store(result, (sal - vc) / (sal - vc - fc - interest));
}

uint16_t FinQuantityConvert(uint8_t selector, DecimalNumber* result, DecimalNumber prc, DecimalNumber qty,
                            DecimalNumber sal, DecimalNumber vc, DecimalNumber vcu) {
  FinSetError(result, kFinNoResult);
  switch (selector) {
    case 241:
      return Store(result, prc * qty);
    case 242:
      return Store(result, sal / qty);
    case 243:
      return Store(result, vcu * qty);
    case 244:
      return Store(result, vc / qty);
    case 245:
      return Store(result, sal / prc);
    // Any selector outside 241 to 245 lands here, not just 246. Each case reads only two of the
    // five inputs.
    default:
      return Store(result, vc / vcu);
  }
}
