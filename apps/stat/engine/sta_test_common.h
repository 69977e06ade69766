// What the kernels of the z, t and F tests and of the z and t intervals share: the alternative
// hypothesis, the reduction of data lists to n, mean and sample deviation, the cross
// deviations of two lists, the confidence check and the finishing of their outputs.
#pragma once

#include <cstdint>

#include "apps/stat/engine/sta_lists.h"
#include "apps/stat/engine/sta_summary.h"
#include "numtext/decimal.h"

// The alternative hypothesis of a test: 1 μ < μ0 (left tail), 0 μ ≠ μ0, -1 μ > μ0 (right
// tail). Any value other than 0 and 1 acts as -1.
using StatAlternative = int32_t;
inline constexpr StatAlternative kStaAltLess = 1;
inline constexpr StatAlternative kStaAltNotEqual = 0;
inline constexpr StatAlternative kStaAltGreater = -1;
inline StatAlternative StaAlternativeOf(StatAlternative a) { return a == 0 || a == 1 ? a : kStaAltGreater; }

// The range limit L that stands for the infinite ends of a distribution (9.99E999 on the
// handheld's own routines, 9.99E299 otherwise) and its negative.
DecimalNumber StaRangeLimit();
DecimalNumber StaRangeLimitNegative();

// The summary of a data list, unweighted or weighted by integer frequencies. The slots that
// were not computed hold error values with the failure's code; the answer is 1 when the summary
// was abandoned early, else 0. Stored-expression elements are refused with 8.
uint16_t StaSummarizeList(const StatListRef& list, StatListSummary* summary);
uint16_t StaSummarizeWeightedList(const StatListRef& list, const StatListRef& freq, StatListSummary* summary);

// n, mean and sample deviation of a data list (weighted when freqSwitch is nonzero). The data
// list's count is read first (4 when it cannot be, so a missing list gives 4; 9 for 0), then
// 9 for a frequency list of another length; the code of an error value in n, of n that is not
// a positive integer, or 4 carried in the mean or deviation. Other errors of the mean or
// deviation (53 for one datum) stay in the values with the answer 0.
// sum, when given, receives the (weighted) sum of which the mean is the quotient.
uint16_t StaSampleMeanSd(DecimalNumber* n, const StatListRef& list, const StatListRef& freq, uint16_t freqSwitch,
                         DecimalNumber* mean, DecimalNumber* sd, DecimalNumber* sum = nullptr);

// Σ (x - x̄)(y - ȳ), times f under a nonzero freqSwitch (each f a non-negative integer).
uint16_t StaSumCrossDeviations(const StatListRef& x, const StatListRef& y, const StatListRef& freq,
                               uint16_t freqSwitch, const DecimalNumber& meanX, const DecimalNumber& meanY,
                               DecimalNumber* sum);

// Σ ((y - ȳ) - b (x - x̄))², the residual sum of squares of the line of slope b through the
// means, times f as above: each residual formed before it is squared, so that points near a
// line keep their digits, which Syy - b Sxy cancels.
uint16_t StaSumSquaredResiduals(const StatListRef& x, const StatListRef& y, const StatListRef& freq,
                                uint16_t freqSwitch, const DecimalNumber& meanX, const DecimalNumber& meanY,
                                const DecimalNumber& b, DecimalNumber* sum);

// 0 when 0 <= c < 1; an error value's own code; 53 otherwise.
uint16_t StaCheckConfidence(const DecimalNumber& c);

// The finishing of an output. Strict: normalised and checked, the code answered. Lenient: the
// same, answering 0 (a non-finite output stays an error value). P-value: checked to lie in
// [0, 1] (its code answered) and flushed to 0 below 1E-99.
uint16_t StaFinishStrict(DecimalNumber* x);
uint16_t StaFinishLenient(DecimalNumber* x);
uint16_t StaFinishPValue(DecimalNumber* x);
