// The builders of the statistics graphs' drawing data: scatter and line data, the normal
// probability plot, histogram bins and counts, the box plots' five numbers with whisker ends, the
// modified box plot's outliers, the normal curve and the stored coefficients of the regression
// graph. Each fills a StatPlotData from a working graph setting (whose lists are real work
// copies) or from a StatCalc run on them, and answers an error code.
#pragma once

#include <cstdint>

#include "apps/stat/engine/sta_lists.h"
#include "numtext/decimal.h"

class StatCalc;
class StatGraphSetting;
class StatPlotData;

// At most this many histogram bins (51 beyond).
inline constexpr int kStatHistogramMaxBins = 155;

// Equal lengths: the working x and y lists are moved onto the plot's drawing lists (renamed,
// replacing them). Otherwise both drawing lists are made as real lists of the shorter length and
// filled pairwise. 0, or 4 when a list cannot be made, read, moved or written.
uint16_t StaScatterData(const StatGraphSetting& setting, StatPlotData* plot);
// The sorted working x data into the plot's x list and their normal scores into its y list
// (StaNormalPlotData's code); no frequency list takes part.
uint16_t StaNPPlotData(const StatGraphSetting& setting, StatPlotData* plot);
// Bins from HStart in steps of HStep (result variables 0xE494 and 0xE495; 4 when either cannot be
// read): bin k starts at s = HStart + (k - 1) HStep and counts (by frequency when the setting names
// a frequency list of the x list's length, else 9) the data with s <= x < s + HStep. The starts go
// into the plot's x list, the counts into its y list (both made anew), until a bin starts at or
// above the data's maximum (or *maxOverride when given): *binsOut is then the number of bins. 0;
// 1 a break; 4 a list that cannot be written; 8 an empty x list; 9; 51 more than 155 bins; the
// code of a failed range, read or step. *binsOut is 0 on every failure. halfStep = HStep / 2.
uint16_t StaHistogramData(const StatGraphSetting& setting, StatPlotData* plot, int32_t* binsOut,
                          const DecimalNumber* maxOverride);
// The plot's x list made anew from its summary: minimum, the lower whisker end when lowFlag,
// Q1, median, Q3, the upper whisker end when highFlag, maximum (a whisker end left out is set to
// 0 in the summary). 0 or 4.
uint16_t StaBoxData(StatPlotData* plot);
// The distinct outliers of the working x list into the plot's y list, ascending: those with
// minimum < x <= lower fence counted in lowOutliers, those with upper fence <= x < maximum in
// highOutliers (the extremes themselves are never listed). 0, a break's 1, the code of a failed
// read or insertion.
uint16_t StaModBoxOutliers(const StatGraphSetting& setting, StatPlotData* plot);
// Inserts x into the ascending list at its place unless an equal element is there, and then
// counts it in *count. 0; 1 a break; 4 a failed insertion; the code of a failed read.
uint16_t StaInsertSortedUnique(const StatListRef& list, const DecimalNumber& x, int32_t* count);
// From a one-variable calculation (mean, population deviation): the density's peak
// 1 / (sqrt(2 pi) sigma) as element 1 of the plot's x list and the density as the plot's formula
// in x. 53 when the peak is no finite number (nothing written); 4 when it cannot be written, or
// when mean or deviation cannot be printed (the formula is then empty). 0 otherwise.
uint16_t StaNormalCurve(const StatCalc& calc, StatPlotData* plot);
// The coefficients of the recorded regression (kind 3 and 14 count as one) into values[0..4]:
// aCoef and bCoef, and cCoef to eCoef as the kind has them. False when "STATCALC" records another
// kind, the kind is no regression or a coefficient is missing.
bool StaLoadStoredCoefficients(DecimalNumber* values, int kind);
