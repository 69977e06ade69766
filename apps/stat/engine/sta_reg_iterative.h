// The steps of the sinusoidal and the logistic fits, for their tests: each answers a code and
// deletes the work variables it made. Lists are work lists of "@APLWORK" of n reals.
#pragma once

#include <cstdint>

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

// The starting values of the logistic fit into slots 0 to 2, the last half step into slot 3 and
// RSS into slot 4; x and y are the sorted work copies.
uint16_t StaLogisticStart(const char* x, const char* y, uint32_t n, StaRegResult* result);
// At most ten damped Newton steps from the parameters of the result; newtonSolves (optional)
// counts the linear solves.
uint16_t StaLogisticRefine(const char* x, const char* y, uint32_t n, StaRegResult* result, DecimalNumber* rss,
                           uint32_t* solves = nullptr);
// Counts of linear solves of the last sinusoidal and logistic fits (for the benchmark).
uint32_t StaSinLastSolveCount();
uint32_t StaLogisticLastSolveCount();
