/*
 * Fills a table of function pointers with the financial routines and the two format setting
 * functions, then hands it to the engine in one call.
 */
#include "apps/finance/fin_install.h"

#include "apps/finance/fin_format.h"
#include "apps/finance/fin_routines.h"
#include "cas/commands/finance/fin_services.h"

void FinInstallEngineServices() {
  CasFinServices s;
  // These two work with stored values, not with the options the user sees: for setting 0, the
  // payment date, a stored 1 is option 0. Each call opens FinaForm for itself, so no page or
  // history has to exist.
  s.FinGetFormatSetting = &FinGetFormatSetting;
  s.FinSetFormatSetting = &FinSetFormatSetting;
  s.FinSimpleInterest = &FinSimpleInterest;
  s.FinSimpleFutureValue = &FinSimpleFutureValue;
  s.FinTvmSolve = &FinTvmSolve;
  s.FinCashFlowSolve = &FinCashFlowSolve;
  s.FinAmortSolve = &FinAmortSolve;
  s.FinEffFromApr = &FinEffFromApr;
  s.FinAprFromEff = &FinAprFromEff;
  s.FinCostFromMargin = &FinCostFromMargin;
  s.FinSellFromMargin = &FinSellFromMargin;
  s.FinMarginFromCost = &FinMarginFromCost;
  s.FinDaysBetween = &FinDaysBetween;
  s.FinDateShift = &FinDateShift;
  s.FinDepreciation = &FinDepreciation;
  s.FinBondPrice = &FinBondPrice;
  s.FinBondYield = &FinBondYield;
  s.FinBevPrice = &FinBevPrice;
  s.FinBevUnitCost = &FinBevUnitCost;
  s.FinBevFixedCost = &FinBevFixedCost;
  s.FinBevProfit = &FinBevProfit;
  s.FinBevQuantity = &FinBevQuantity;
  s.FinBevSales = &FinBevSales;
  s.FinBevRatio = &FinBevRatio;
  s.FinMosSales = &FinMosSales;
  s.FinMosBreakEven = &FinMosBreakEven;
  s.FinMosMargin = &FinMosMargin;
  s.FinDolSales = &FinDolSales;
  s.FinDolVarCost = &FinDolVarCost;
  s.FinDolFixedCost = &FinDolFixedCost;
  s.FinDolDegree = &FinDolDegree;
  s.FinDflEbit = &FinDflEbit;
  s.FinDflInterest = &FinDflInterest;
  s.FinDflDegree = &FinDflDegree;
  s.FinDclSales = &FinDclSales;
  s.FinDclVarCost = &FinDclVarCost;
  s.FinDclFixedCost = &FinDclFixedCost;
  s.FinDclInterest = &FinDclInterest;
  s.FinDclDegree = &FinDclDegree;
  // The table is passed on after the last assignment, so this call never hands over a half-filled
  // one. A new service needs its line above this point.
  CasSetFinServices(s);
}
