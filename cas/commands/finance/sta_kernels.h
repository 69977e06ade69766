// The statistics engine's distribution kernels as finCalc (kinds 98 and 99) reaches them.
// The kernels live above the engine; the statistics engine fills this table at start-up
// (StaInstallEngineServices). Each slot has the kernel's own name and parameter order (the
// numbers of the value list in order, then the results); an empty slot answers error 16.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

using StaD = const DecimalNumber&;

struct CasStaKernels {
  uint16_t (*StaChiCDValue)(StaD lower, StaD upper, StaD df, DecimalNumber* r) = nullptr;
  uint16_t (*StaTCDValue)(StaD lower, StaD upper, StaD df, DecimalNumber* r, DecimalNumber* tLower,
                          DecimalNumber* tUpper) = nullptr;
  uint16_t (*StaFCDValue)(StaD lower, StaD upper, StaD n, StaD d, DecimalNumber* r) = nullptr;
  uint16_t (*StaBinomialCD)(const DecimalNumber* lower, StaD x, StaD n, StaD p, DecimalNumber* r) = nullptr;
  uint16_t (*StaBinomialCDList)(StaD n, StaD p, DecimalNumber* table) = nullptr;
  uint16_t (*StaPoissonCD)(const DecimalNumber* lower, StaD x, StaD lambda, DecimalNumber* r) = nullptr;
  uint16_t (*StaGeoCD)(const DecimalNumber* lower, StaD x, StaD p, DecimalNumber* r) = nullptr;
  uint16_t (*StaNormCDValue)(StaD lower, StaD upper, StaD sigma, StaD mu, DecimalNumber* r, DecimalNumber* zLower,
                             DecimalNumber* zUpper) = nullptr;
  uint16_t (*StaBinomialPDList)(StaD n, StaD p, DecimalNumber* table) = nullptr;
  uint16_t (*StaBinomialPDValue)(StaD x, StaD n, StaD p, DecimalNumber* r) = nullptr;
  uint16_t (*StaNormPDValue)(StaD x, StaD sigma, StaD mu, DecimalNumber* r) = nullptr;
  uint16_t (*StaChiPDValue)(StaD x, StaD df, DecimalNumber* r) = nullptr;
  uint16_t (*StaTPDValue)(StaD x, StaD df, DecimalNumber* r) = nullptr;
  uint16_t (*StaFPDValue)(StaD x, StaD n, StaD d, DecimalNumber* r) = nullptr;
  uint16_t (*StaPoissonPDValue)(StaD x, StaD lambda, DecimalNumber* r) = nullptr;
  uint16_t (*StaGeoPDValue)(StaD x, StaD p, DecimalNumber* r) = nullptr;
  uint16_t (*StaHypergeoPD)(StaD x, StaD n, StaD M, StaD N, DecimalNumber* r) = nullptr;
  uint16_t (*StaHypergeoCD)(const DecimalNumber* lower, StaD x, StaD n, StaD M, StaD N, DecimalNumber* r) = nullptr;
  uint16_t (*StaInvChiCD)(StaD area, StaD df, DecimalNumber* r) = nullptr;
  uint16_t (*StaInvTCD)(StaD area, StaD df, DecimalNumber* r) = nullptr;
  uint16_t (*StaInvFCD)(StaD area, StaD n, StaD d, DecimalNumber* r) = nullptr;
  uint16_t (*StaInvBinomialCD)(StaD prob, StaD n, StaD p, DecimalNumber* r) = nullptr;
  uint16_t (*StaInvPoissonCD)(StaD prob, StaD lambda, DecimalNumber* r) = nullptr;
  uint16_t (*StaInvGeoCD)(StaD prob, StaD p, DecimalNumber* r) = nullptr;
  // Tail -1 left, 0 central, 1 right; with x2 and the central tail, the two bounds.
  uint16_t (*StaInvNormValue)(int32_t tail, StaD area, StaD sigma, StaD mu, DecimalNumber* x1,
                              DecimalNumber* x2) = nullptr;
  uint16_t (*StaInvHypergeoCD)(StaD prob, StaD n, StaD M, StaD N, DecimalNumber* r) = nullptr;
};

void CasSetStaKernels(const CasStaKernels& kernels);
void CasClearStaKernels();
const CasStaKernels& CasGetStaKernels();
// Slots still empty (26 before any installation, 0 once the statistics engine filled them).
int CasCountEmptyStaKernels();

// Lowers the last non-zero mantissa digit of a finite number by one without borrowing (1
// becomes 0.9, a lone digit dropping to zero gives zero) and writes old minus new to
// *difference; false, changing nothing, for zero and for a number that is not finite.
constexpr int kFinInverseReportSize = 256;
bool FinLowerLastDigit(DecimalNumber* number, DecimalNumber* difference);
// The five-line report of how an inverse discrete result depends on the probability's last
// digit, equals signs in one column; written into text (kFinInverseReportSize bytes).
void FinInverseReport(const DecimalNumber& prob, const DecimalNumber& result, const DecimalNumber& lowered,
                      const DecimalNumber& loweredResult, const DecimalNumber& difference, char* text);
