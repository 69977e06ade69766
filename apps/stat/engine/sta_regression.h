// The regression kernels: polynomial fits of degree 1 to 4, the four fits on logarithms, the
// median-median line, the sinusoidal and the logistic fit, and the error statistics of a fitted
// model. Each kernel checks its lists, keeps its growing data in work variables of "@APLWORK"
// that it deletes on every path, leaves its input lists as they were and answers a code.
#pragma once

#include <cstdint>

#include "apps/stat/engine/sta_lists.h"
#include "numtext/decimal.h"

// The result block of a regression kernel. Polynomial fits: the coefficients from the highest
// power down in slots 0 to d, r in slot 5 and r² in slot 6 (degree 1 only). Fits on logarithms:
// a, b, 0, 0, 0, r, r². Median-median line: a, b, then the summary points x₁, y₁, x₂, y₂, x₃, y₃.
// Sinusoidal fit: a, b, c, d. Logistic fit: a, b, c, slots 3 and 4 working storage.
struct StaRegResult {
  DecimalNumber slot[8];
};

// out = x^k for k = 1 to 8 with at most four operations each (x² squared, x³ = x²·x,
// x⁴ = (x²)², x⁵ = x⁴·x, x⁶ = ((x·x)·x)², x⁷ = x⁶·x, x⁸ = (x⁴)²); 53 for another k (out = x).
uint16_t StaIntPower(const DecimalNumber& x, int k, DecimalNumber* out);

// The least-squares line y = a·x + b on data shifted by their minima, r clamped to [-1, 1] on
// two points. Checks neither element kinds nor the y and frequency lengths: its callers did.
uint16_t StaLinReg(const StatListRef& x, const StatListRef& y, const StatListRef& freq, uint16_t freqSwitch,
                   StaRegResult* result);
// Degree 1 to 4. Degrees 2 to 4 solve their normal equations through the numeric core's solver
// (a singular or non-finite system: 53); the work variables "sta_cam4", "sta_cam5", "sim_mata",
// "sim_matb" and "sim_rslt" never outlive the call.
uint16_t StaPolyReg(const StatListRef& x, const StatListRef& y, const StatListRef& freq, uint16_t freqSwitch,
                    int degree, StaRegResult* result);

// y = a + b·ln x, y = a·e^(b·x), y = a·bˣ, y = a·xᵇ: the line through the logarithms held in
// "sta_cal1" and "sta_cal2". A logarithm or exponential that is not finite gives 53.
uint16_t StaLogReg(const StatListRef& x, const StatListRef& y, const StatListRef& freq, uint16_t freqSwitch,
                   StaRegResult* result);
uint16_t StaExpReg(const StatListRef& x, const StatListRef& y, const StatListRef& freq, uint16_t freqSwitch,
                   StaRegResult* result);
uint16_t StaAbExpReg(const StatListRef& x, const StatListRef& y, const StatListRef& freq, uint16_t freqSwitch,
                     StaRegResult* result);
uint16_t StaPowerReg(const StatListRef& x, const StatListRef& y, const StatListRef& freq, uint16_t freqSwitch,
                     StaRegResult* result);

// The models of the error statistics.
enum StaRegModel : int {
  kStaModelLinear = 1,
  kStaModelQuadratic,
  kStaModelCubic,
  kStaModelQuartic,
  kStaModelLog,
  kStaModelExp,
  kStaModelAbExp,
  kStaModelPower,
  kStaModelSin,
  kStaModelLogistic,
};

// The mean square error of model (and for degrees 2 to 4 the coefficient of determination,
// else 0) over the data with the coefficients of a kernel's result. Answers nonzero only for a
// failed list check, a store failure or a break, whose code both outputs then hold; a fit that
// cannot be measured shows as error values in the outputs (53, 16, 15, 9) with answer 0.
uint16_t StaRegErrorStats(int model, const StatListRef& x, const StatListRef& y, const StatListRef& freq,
                          const StaRegResult& coefficients, uint16_t weighted, DecimalNumber* mse,
                          DecimalNumber* r2);

// The resistant line through the medians of three groups of the points sorted by x; frequencies
// must be whole counts (16 fractional or negative, 53 from 65536 on).
uint16_t StaMedMedReg(const StatListRef& x, const StatListRef& y, const StatListRef& freq, uint16_t freqSwitch,
                      StaRegResult* result);

// y = a·sin(b·x + c) + d, b and c in the angle unit of the set-up. The frequency search and its
// refinement are bounded (kStaSinSearchSteps, kStaSinRefineSteps): reaching a bound gives 53.
inline constexpr uint32_t kStaSinSearchSteps = 10000;
inline constexpr uint32_t kStaSinRefineSteps = 200;
uint16_t StaSinReg(const StatListRef& x, const StatListRef& y, StaRegResult* result);

// y = c / (1 + a·e^(-b·x)) by damped Newton steps from the integrated equation's estimate.
uint16_t StaLogisticReg(const StatListRef& x, const StatListRef& y, StaRegResult* result);
