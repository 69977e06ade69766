// The financial routines as the engine reaches them: they live in the financial application's
// library above the engine, which installs them here (FinInstallEngineServices). Each slot
// has the routine's own name and parameter order; an empty slot means the routine is not
// installed and the command answers error 16.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// Settlement (d1) and redemption (d2) dates of a bond, as year, month, day.
struct FinBondDates {
  int y1, m1, d1;
  int y2, m2, d2;
};

using FinD = DecimalNumber;

struct CasFinServices {
  // Format settings: the value of setting i, -1 outside 0 to 8; set answers 1.
  int32_t (*FinGetFormatSetting)(int32_t i) = nullptr;
  int32_t (*FinSetFormatSetting)(int32_t i, int32_t v) = nullptr;

  uint16_t (*FinSimpleInterest)(FinD* r, FinD days, FinD rate, FinD pv, int basis) = nullptr;
  uint16_t (*FinSimpleFutureValue)(FinD* r, FinD days, FinD rate, FinD pv, int basis) = nullptr;
  uint16_t (*FinTvmSolve)(uint8_t sel, FinD* r, FinD n, FinD rate, FinD pv, FinD pmt, FinD fv, FinD py, FinD cy,
                          int timing, int odd) = nullptr;
  uint16_t (*FinCashFlowSolve)(uint8_t sel, FinD* r, FinD rate, uint16_t count, const FinD* flows) = nullptr;
  uint16_t (*FinAmortSolve)(uint8_t sel, FinD* r, FinD pm1, FinD pm2, FinD py, FinD cy, int timing, FinD rate,
                            FinD pv, FinD pmt) = nullptr;
  uint16_t (*FinEffFromApr)(FinD* r, FinD n, FinD apr) = nullptr;
  uint16_t (*FinAprFromEff)(FinD* r, FinD n, FinD eff) = nullptr;
  uint16_t (*FinCostFromMargin)(FinD* r, FinD margin, FinD sell) = nullptr;
  uint16_t (*FinSellFromMargin)(FinD* r, FinD cost, FinD margin) = nullptr;
  uint16_t (*FinMarginFromCost)(FinD* r, FinD cost, FinD sell) = nullptr;
  uint16_t (*FinDaysBetween)(FinD* r, int y1, int m1, int d1, int y2, int m2, int d2, int basis) = nullptr;
  uint16_t (*FinDateShift)(uint8_t sel, int basis, int* y1, int* m1, int* d1, int* y2, int* m2, int* d2,
                           FinD days) = nullptr;
  uint16_t (*FinDepreciation)(uint8_t sel, FinD* r, FinD* rdv, FinD* third, FinD n, FinD rate, FinD pv, FinD fv,
                              FinD j, FinD yr1) = nullptr;
  uint16_t (*FinBondPrice)(FinD* prc, FinD* interest, FinD* cost, FinD rdv, FinD cpn, FinD yld, FinD term,
                           const FinBondDates& dates, int basis, int interval, int byTerm) = nullptr;
  uint16_t (*FinBondYield)(FinD* r, FinD rdv, FinD cpn, FinD prc, FinD term, const FinBondDates& dates, int basis,
                           int interval, int byTerm) = nullptr;
  uint16_t (*FinBevPrice)(FinD* r, FinD fc, FinD prf, FinD qbe, FinD rp, FinD sbe, FinD vcu, int sales,
                          int ratio) = nullptr;
  uint16_t (*FinBevUnitCost)(FinD* r, FinD fc, FinD prc, FinD prf, FinD qbe, FinD rp, FinD sbe, int sales,
                             int ratio) = nullptr;
  uint16_t (*FinBevFixedCost)(FinD* r, FinD prc, FinD prf, FinD qbe, FinD rp, FinD sbe, FinD vcu, int sales,
                              int ratio) = nullptr;
  uint16_t (*FinBevProfit)(FinD* r, FinD fc, FinD prc, FinD qbe, FinD sbe, FinD vcu, int sales) = nullptr;
  uint16_t (*FinBevQuantity)(FinD* r, FinD fc, FinD prc, FinD prf, FinD rp, FinD vcu, int ratio) = nullptr;
  uint16_t (*FinBevSales)(FinD* r, FinD fc, FinD prc, FinD prf, FinD rp, FinD vcu, int ratio) = nullptr;
  uint16_t (*FinBevRatio)(FinD* r, FinD fc, FinD prc, FinD qbe, FinD sbe, FinD vcu, int sales) = nullptr;
  uint16_t (*FinMosSales)(FinD* r, FinD mos, FinD sbe) = nullptr;
  uint16_t (*FinMosBreakEven)(FinD* r, FinD sal, FinD mos) = nullptr;
  uint16_t (*FinMosMargin)(FinD* r, FinD sal, FinD sbe) = nullptr;
  uint16_t (*FinDolSales)(FinD* r, FinD dol, FinD fc, FinD vc) = nullptr;
  uint16_t (*FinDolVarCost)(FinD* r, FinD dol, FinD fc, FinD sal) = nullptr;
  uint16_t (*FinDolFixedCost)(FinD* r, FinD dol, FinD vc, FinD sal) = nullptr;
  uint16_t (*FinDolDegree)(FinD* r, FinD fc, FinD vc, FinD sal) = nullptr;
  uint16_t (*FinDflEbit)(FinD* r, FinD dfl, FinD interest) = nullptr;
  uint16_t (*FinDflInterest)(FinD* r, FinD dfl, FinD ebit) = nullptr;
  uint16_t (*FinDflDegree)(FinD* r, FinD interest, FinD ebit) = nullptr;
  uint16_t (*FinDclSales)(FinD* r, FinD dcl, FinD fc, FinD interest, FinD vc) = nullptr;
  uint16_t (*FinDclVarCost)(FinD* r, FinD dcl, FinD fc, FinD interest, FinD sal) = nullptr;
  uint16_t (*FinDclFixedCost)(FinD* r, FinD dcl, FinD interest, FinD sal, FinD vc) = nullptr;
  uint16_t (*FinDclInterest)(FinD* r, FinD dcl, FinD fc, FinD vc, FinD sal) = nullptr;
  uint16_t (*FinDclDegree)(FinD* r, FinD sal, FinD fc, FinD interest, FinD vc) = nullptr;
};

// Replaces the whole table; CasClearFinServices empties it.
void CasSetFinServices(const CasFinServices& services);
void CasClearFinServices();
const CasFinServices& CasGetFinServices();
// The number of empty slots (0 once the financial library is installed).
int CasCountEmptyFinServices();
