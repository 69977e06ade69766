// The steps of the sinusoidal and the logistic fits, for their tests: each answers a code and
// deletes the work variables it made. Lists are work lists of "@APLWORK" of n reals.
#pragma once

#include <cstdint>
#include <functional>

#include "apps/stat/engine/sta_regression.h"
#include "numtext/decimal.h"

// A list sum through the numeric core's StaListSum, where a sum of zeros (code 9) counts as 0.
uint16_t StaWorkListSum(const char* name, DecimalNumber* out);

// h = x₁ - x₀ and flag 1 when the sorted x values (of list x) are equally spaced to 5E-13·h.
uint16_t StaSinEqualSpacing(const char* x, uint32_t n, DecimalNumber* h, int* flag);
// b₀ = k·π / R from the k sign changes of y - ȳ along x, and the search step s = π / (4R).
uint16_t StaSinFrequencyEstimate(const char* x, const char* y, uint32_t n, DecimalNumber* b0, uint32_t* crossings,
                                 DecimalNumber* step);
// cos(b·xᵢ) and sin(b·xᵢ) into the cosine and sine lists: by rotation when h is not 0.
uint16_t StaSinFillTrig(const char* x, const char* cosine, const char* sine, uint32_t n, const DecimalNumber& b,
                        const DecimalNumber& h);
// The linear fit at the frequency b: (d, B_c, B_s) into "sim_matb", g(b) = half the derivative
// of the residual sum of squares with respect to b.
uint16_t StaSinFitAtFrequency(const char* x, const char* y, const char* cosine, const char* sine, uint32_t n,
                              const DecimalNumber& b, const DecimalNumber& h, DecimalNumber* g);

// g at a frequency b: a code, and g in its output.
using StaSinG = std::function<uint16_t(const DecimalNumber& b, DecimalNumber* g)>;
// From b₀ with g₀ = g(b₀), steps of s down while g > 0 (and b >= s), or up while g < 0, to the
// bracket [lo, hi] of a sign change. 53 when g does not compare with zero, when five g running
// equal the last differing one, or after kStaSinSearchSteps steps up.
uint16_t StaSinSearchBracket(const StaSinG& g, const DecimalNumber& b0, const DecimalNumber& g0,
                             const DecimalNumber& s, DecimalNumber* lo, DecimalNumber* glo, DecimalNumber* hi,
                             DecimalNumber* ghi);
// Brent's method on g over [lo, hi] to 5E-7·max(|b|, step); 53 when a g does not compare with
// zero or after kStaSinRefineSteps steps.
uint16_t StaSinRefineFrequency(const StaSinG& g, const DecimalNumber& lo, const DecimalNumber& glo,
                               const DecimalNumber& hi, const DecimalNumber& ghi, const DecimalNumber& step,
                               DecimalNumber* root);

// The starting values of the logistic fit into slots 0 to 2, the last half step into slot 3 and
// RSS into slot 4; x and y are the sorted work copies.
uint16_t StaLogisticStart(const char* x, const char* y, uint32_t n, StaRegResult* result);
// At most ten damped Newton steps from the parameters of the result; newtonSolves (optional)
// counts the linear solves.
uint16_t StaLogisticRefine(const char* x, const char* y, uint32_t n, StaRegResult* result, DecimalNumber* rss,
                           uint32_t* solves = nullptr);
// g = ∇RSS into "sim_matb" and H = ∇²RSS into "sim_mata" (both existing) at the parameters
// (a, b, c) of the result, in the order (c, a, b).
uint16_t StaLogisticNewtonSystem(const char* x, const char* y, uint32_t n, const StaRegResult& result);
// θ' = θ + t·Δ (Δ in "sim_rslt", θ in "sta_clmv") into slots 0 to 2, and RSS at θ'.
uint16_t StaLogisticTrial(const char* x, const char* y, uint32_t n, StaRegResult* result, const DecimalNumber& t,
                          DecimalNumber* rss);
// Counts of linear solves of the last sinusoidal and logistic fits (for the benchmark).
uint32_t StaSinLastSolveCount();
uint32_t StaLogisticLastSolveCount();
