// One- and two-variable statistics of lists: the six-number summary with and without
// frequencies, the quartiles and median under both rules, the modes and the cross sums.
#pragma once

#include <cstdint>

#include "apps/stat/engine/sta_lists.h"
#include "numtext/decimal.h"

// n (count or frequency total), mean, Σx, Σx², population and sample deviations, one after
// another so that the record can be handed to StaSetErrorResults.
struct StatListSummary {
  DecimalNumber n, mean, sum, sumSquares, sigmaN, sampleSd;
  DecimalNumber* Record() { return &n; }
};
static_assert(sizeof(StatListSummary) == 6 * sizeof(DecimalNumber));

// The least and greatest element of a list (ties keep the earlier element); stored expressions
// take part by their real value. 0; or the code, also set into both outputs: the list check's
// (65, 4, 16, 8, 9), 4 an element that gives no real number, or the code of an element that
// does not compare (both outputs then hold that element).
uint16_t StaListMinMax(const StatListRef& list, DecimalNumber* min, DecimalNumber* max);

// Every routine here refuses lists holding stored expressions (8): it reads the elements in
// place as 12-byte reals, and callers hand it numeric copies of such lists.

// Flag answers: 0, or 1 with the failure's code in the results. A deviation that cannot be
// formed (the sample deviation of one datum: 53) leaves the answer 0 and its error in its slot.
uint16_t StaOneVarStats(const StatListRef& list, StatListSummary* result);
// Frequencies may be negative or fractional; their total must not be 0 (53).
uint16_t StaOneVarStatsFreq(const StatListRef& list, const StatListRef& freq, StatListSummary* result);

// Quartiles and median: flag answers, 1 when the result is an error value. Set-up flag 34
// chooses the quartile rule: clear the median of each half, set the datum at position
// ⌈n/4⌉ and ⌈3n/4⌉. With frequencies, these must be integers 0 to 65535 (16 negative or
// fractional, 53 too large); data of frequency 0 are left out (9 when none is left).
uint16_t StaFirstQuartile(const StatListRef& list, DecimalNumber* out);
uint16_t StaMedian(const StatListRef& list, DecimalNumber* out);
uint16_t StaThirdQuartile(const StatListRef& list, DecimalNumber* out);
uint16_t StaFirstQuartileFreq(const StatListRef& list, const StatListRef& freq, DecimalNumber* out);
uint16_t StaMedianFreq(const StatListRef& list, const StatListRef& freq, DecimalNumber* out);
uint16_t StaThirdQuartileFreq(const StatListRef& list, const StatListRef& freq, DecimalNumber* out);

// The modes of a list, ascending, written to the list output (replacing it), with their
// number and frequency. weighted takes the frequencies of freq (negative ones accepted; 9
// when none is nonzero, 53 when they total 0). Answers a code.
uint16_t StaMode(const StatListRef& list, const StatListRef& freq, bool weighted, const StatListRef& output,
                 uint32_t* count, DecimalNumber* modalFrequency);

// Σ x·y and Σ f·x·y: flag answers, 1 with the error value in sum.
uint16_t StaSumXY(const StatListRef& x, const StatListRef& y, DecimalNumber* sum);
uint16_t StaSumXYFreq(const StatListRef& x, const StatListRef& y, const StatListRef& freq, DecimalNumber* sum);
