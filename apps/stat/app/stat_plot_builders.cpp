// The builders of the statistics graphs' drawing data.
#include "apps/stat/app/stat_plot_builders.h"

#include <algorithm>
#include <array>
#include <vector>

#include "apps/stat/app/stat_calc.h"
#include "apps/stat/app/stat_formula_text.h"
#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/stat_norm_arith.h"
#include "apps/stat/app/stat_plot_data.h"
#include "apps/stat/app/stat_result_codes.h"
#include "apps/stat/app/stat_system_vars.h"
#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_normal_plot.h"
#include "apps/stat/engine/sta_summary.h"
#include "apps/stat/engine/sta_work.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_round.h"
#include "numtext/mbtext.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"

namespace {

// Answered by StaHistogramData for an unusable start or step and when the bins run out before the
// largest value is reached.
constexpr uint16_t kStatGraphSettingError = 51;

StatListRef XOf(const StatGraphSetting& s) { return {s.xFolder, s.xList}; }
StatListRef YOf(const StatGraphSetting& s) { return {s.yFolder, s.yList}; }
StatListRef FreqOf(const StatGraphSetting& s) { return {s.freqFolder, s.freqList}; }
StatListRef PlotX(const StatPlotData& p) { return {p.xFolder, p.xName}; }
StatListRef PlotY(const StatPlotData& p) { return {p.yFolder, p.yName}; }

// An empty name or "1" means that every value counts once, so no list is looked up.
bool NamesFrequencies(const StatGraphSetting& s) {
  return s.freqList[0] != 0 && MbStrCompareNoCase(s.freqList, "1") != 0;
}

bool IsFinite(const DecimalNumber& x) { return BcdClassify(&x) == kDecimalFinite; }

// a < b and a <= b by the comparison's answer; false when they do not compare.
bool Below(const DecimalNumber& a, const DecimalNumber& b) { return BcdCompare(&a, &b) == 2; }
// False also for values that cannot be ordered, so this is not the opposite of "a above b".
// Together with Below it forms ranges that include one end and exclude the other.
bool NotAbove(const DecimalNumber& a, const DecimalNumber& b) {
  const BcdCompareResult r = BcdCompare(&a, &b);
  return r == 1 || r == 2;
}

}  // namespace

uint16_t StaScatterData(const StatGraphSetting& setting, StatPlotData* plot) {
  const StatListRef x = XOf(setting), y = YOf(setting);
  const int nx = StaListLength(x.folder, x.name), ny = StaListLength(y.folder, y.name);
  if (nx < 0 || ny < 0) return kStaInsufficientMemory;
  // Lists of equal length are handed to the store whole. No element is looked at, so one that is
  // no real goes unnoticed here, while the path for unequal lengths refuses it.
  if (nx == ny) {
    if (McsMoveVariable(x.folder, x.name, plot->xFolder, plot->xName) != kMcsOk ||
        McsMoveVariable(y.folder, y.name, plot->yFolder, plot->yName) != kMcsOk) {
      return kStaInsufficientMemory;
    }
    return 0;
  }
  // The surplus of the longer list is dropped: 5 x values and 3 y values give the first 3 pairs.
  // If one list is empty, n is 0 and both plot lists are created empty.
  const int n = std::min(nx, ny);
  const StatListRef px = PlotX(*plot), py = PlotY(*plot);
  if (McsCreateList(px.folder, px.name, sizeof(DecimalNumber), static_cast<uint32_t>(n), kMcsTypeNumber) != kMcsOk ||
      McsCreateList(py.folder, py.name, sizeof(DecimalNumber), static_cast<uint32_t>(n), kMcsTypeNumber) != kMcsOk) {
    return kStaInsufficientMemory;
  }
  std::vector<DecimalNumber> xs, ys;
  // Both lists are read to their full length, so an element that is no real fails the plot even
  // when it lies beyond the first n.
  if (StaListReadReals(x.folder, x.name, &xs) != 0 || StaListReadReals(y.folder, y.name, &ys) != 0) {
    return kStaInsufficientMemory;
  }
  for (int i = 0; i < n; ++i) {
    const uint32_t k = static_cast<uint32_t>(i);
    if (McsSetListElement(px.folder, px.name, sizeof(DecimalNumber), k, kMcsTypeNumber, &xs[k]) != kMcsOk ||
        McsSetListElement(py.folder, py.name, sizeof(DecimalNumber), k, kMcsTypeNumber, &ys[k]) != kMcsOk) {
      return kStaInsufficientMemory;
    }
  }
  return 0;
}

uint16_t StaNPPlotData(const StatGraphSetting& setting, StatPlotData* plot) {
  return StaNormalPlotData(XOf(setting), PlotX(*plot), PlotY(*plot));
}

// Bin k covers the values from start + (k - 1) * step up to, but not including, start + k * step.
// Its lower edge becomes element k of the plot's x list and its count element k of the y list.
// *binsOut stays 0 on every return but the successful one, even when some bins have already been
// written.
uint16_t StaHistogramData(const StatGraphSetting& setting, StatPlotData* plot, int32_t* binsOut,
                          const DecimalNumber* maxOverride) {
  *binsOut = 0;
  DecimalNumber start, step;
  if (!StaReadResultVar(stat_result::kHStart, &start) || !StaReadResultVar(stat_result::kHStep, &step)) {
    return kStaInsufficientMemory;
  }
  // The variables are the store's: one written elsewhere than in the Set Interval dialog (a
  // received or damaged variable) may hold an error value or an infinity, whose own code the bins'
  // arithmetic would answer and the error box knows nothing of. The histogram's setting is unusable.
  if (!IsFinite(start) || !IsFinite(step)) return kStatGraphSettingError;
  plot->halfStep = step;
  DecimalNumber two;
  BcdFromDigit(&two, 2);
  StaDivNorm(&plot->halfStep, two);

  const StatListRef x = XOf(setting), freq = FreqOf(setting);
  DecimalNumber low, high;
  if (uint16_t code = StaListMinMax(x, &low, &high)) return code;
  // The override only moves the point where the bins stop; values beyond the last bin are then
  // counted nowhere.
  if (maxOverride != nullptr) high = *maxOverride;
  const int n = StaListLength(x.folder, x.name);
  const bool weighted = NamesFrequencies(setting);
  // A missing frequency list has length -1 and fails here too. The check comes before the old plot
  // lists are deleted, so a mismatch leaves them as they were.
  if (weighted && StaListLength(freq.folder, freq.name) != n) return kStaInvalidDimension;
  if (n <= 0) return kStaIncorrectArgument;

  SysBeginBusy();
  // The data are read once: every bin counts over all of them.
  std::vector<DecimalNumber> data, weights;
  if (const int code = StaListReadReals(x.folder, x.name, &data)) return static_cast<uint16_t>(code);
  if (weighted) {
    if (const int code = StaListReadReals(freq.folder, freq.name, &weights)) return static_cast<uint16_t>(code);
  }
  DecimalNumber one;
  BcdFromDigit(&one, 1);
  const StatListRef px = PlotX(*plot), py = PlotY(*plot);
  // Bins are inserted, not overwritten, so old elements would otherwise remain behind the new
  // ones. With the lists gone, the first StaListInsertReal creates them. The answers are ignored
  // because the lists need not exist.
  McsDeleteVariable(px.folder, px.name);
  McsDeleteVariable(py.folder, py.name);
  DecimalNumber s = start;
  for (int32_t k = 1; k <= kStatHistogramMaxBins; ++k) {
    DecimalNumber e;
    // The upper edge is worked out afresh as k * step + start. Adding step to the previous edge
    // would let rounding errors build up over many bins.
    BcdFromInt(k, &e);
    if (uint16_t code = StaMulNorm(&e, step)) return code;
    if (uint16_t code = StaAddNorm(&e, start)) return code;
    DecimalNumber count;
    for (int i = 0; i < n; ++i) {
      // Polled for every value, as the work is bins times values. A nonzero answer ends the build
      // at once.
      if (uint16_t poll = SysPendingInterrupt()) return poll;
      const DecimalNumber& v = data[static_cast<size_t>(i)];
      // The lower edge belongs to the bin and the upper one does not: with edges 10 and 20, the
      // value 10 counts here and 20 in the next bin. A weighted value adds its frequency instead
      // of 1.
      if (NotAbove(s, v) && Below(v, e)) StaAddNorm(&count, weighted ? weights[static_cast<size_t>(i)] : one);
    }
    if (!StaListInsertReal(px.folder, px.name, k, s) || !StaListInsertReal(py.folder, py.name, k, count)) {
      return kStaInsufficientMemory;
    }
    // The test uses the lower edge because a value equal to an upper edge belongs to the next bin.
    // With start 0, step 10 and a largest value of 20, the bins at 0, 10 and 20 are built and
    // *binsOut is 3. With 25 a fourth, at 30, is added before the loop stops.
    if (!Below(s, high)) {
      *binsOut = k;
      return 0;
    }
    // Neighbouring bins share exactly the same edge value, so no value can fall between them or
    // into both.
    s = e;
  }
  // The bin limit was reached with the lower edge still below the largest value. A zero or
  // negative step ends here too when start lies below that value, since the edge never rises.
  return kStatGraphSettingError;
}

// Writes summary positions 1 to 7 to the plot's x list without gaps, leaving out 2 and 6 when
// their flags are off. With only highFlag set, positions 1, 3, 4, 5, 6, 7 become elements 1 to 6.
// A reader therefore needs the flags to tell which element is which.
uint16_t StaBoxData(StatPlotData* plot) {
  const StatListRef px = PlotX(*plot);
  if (StaListCreateEmpty(px.folder, px.name) != 0) return kStaInsufficientMemory;
  int m = 0;
  // The element number advances only when a position is really written, and the && chains stop
  // further writes after the first failure.
  auto write = [&](int position) { return StaListWriteReal(px.folder, px.name, ++m, plot->summary[position]); };
  bool ok = write(1);
  if (plot->lowFlag) {
    ok = ok && write(2);
  } else {
    // Resets the skipped position, so the summary agrees with the list and keeps no unused value.
    plot->summary[2] = DecimalNumber();
  }
  ok = ok && write(3) && write(4) && write(5);
  if (plot->highFlag) {
    ok = ok && write(6);
  } else {
    plot->summary[6] = DecimalNumber();
  }
  ok = ok && write(7);
  return ok ? 0 : kStaInsufficientMemory;
}

// Collects the values at or beyond the fences, but not the minimum and maximum themselves. With
// minimum 1 and lower fence 4, the values 2 and 4 are kept while 1 and 5 are not. Low and high
// outliers share one ascending list, and the two counts tell them apart. The counts are only ever
// raised, so the caller has to supply a cleared list and zeroed counts.
uint16_t StaModBoxOutliers(const StatGraphSetting& setting, StatPlotData* plot) {
  const StatListRef x = XOf(setting), py = PlotY(*plot);
  const DecimalNumber &minimum = plot->summary[1], &maximum = plot->summary[7];
  const DecimalNumber &lowerFence = plot->summary[8], &upperFence = plot->summary[9];
  // Read once: inserting an outlier moves main memory.
  std::vector<DecimalNumber> data;
  if (StaListLength(x.folder, x.name) <= 0) return 0;
  if (const int code = StaListReadReals(x.folder, x.name, &data)) return static_cast<uint16_t>(code);
  for (const DecimalNumber& v : data) {
    if (uint16_t poll = SysPendingInterrupt()) return poll;
    if (Below(minimum, v) && NotAbove(v, lowerFence)) {
      if (uint16_t code = StaInsertSortedUnique(py, v, &plot->lowOutliers)) return code;
    }
    if (NotAbove(upperFence, v) && Below(v, maximum)) {
      if (uint16_t code = StaInsertSortedUnique(py, v, &plot->highOutliers)) return code;
    }
  }
  return 0;
}

// Keeps the list ascending and free of repeats. A value already present answers 0 without raising
// *count, so the count follows the elements added and not the calls made.
uint16_t StaInsertSortedUnique(const StatListRef& list, const DecimalNumber& x, int32_t* count) {
  SysBeginBusy();
  const int n = StaListLength(list.folder, list.name);
  if (n > 0) {
    // The place used when no element is above x: one past the end, which appends.
    int place = n + 1;
    uint32_t inPlace = 0;
    const DecimalNumber* block = StaRealArray(list.folder, list.name, &inPlace);
    if (block != nullptr && inPlace == static_cast<uint32_t>(n)) {
      // The list is this routine's own, ascending and without repeats: the first element not
      // below x is found by halving, each probe polled.
      int low = 0, high = n;
      // Elements before low are below x and those from high on are not. For 2, 5, 9 and x = 7, the
      // probe of 5 sets low to 2 and the probe of 9 sets high to 2, so x goes in as element 3,
      // before the 9.
      while (low < high) {
        if (uint16_t poll = SysPendingInterrupt()) return poll;
        const int middle = low + (high - low) / 2;
        if (Below(block[middle], x)) {
          low = middle + 1;
        } else {
          high = middle;
        }
      }
      // When x is above every element, low equals n and there is no element to compare; the bound
      // is tested first for that reason.
      if (low < n && BcdCompare(&block[low], &x) == 1) return 0;
      place = low + 1;
    } else {
      for (int i = 1; i <= n; ++i) {
        if (uint16_t poll = SysPendingInterrupt()) return poll;
        DecimalNumber element;
        if (uint16_t code = StaListReadReal(list.folder, list.name, i, &element)) return code;
        const BcdCompareResult order = BcdCompare(&element, &x);
        if (order == 1) return 0;
        // The answer 4 means that the element is above x, so x takes its place and pushes it up.
        if (order == 4) {
          place = i;
          break;
        }
      }
    }
    // The insertion may move the list, so block must not be used from here on.
    if (!StaListInsertReal(list.folder, list.name, place, x)) return kStaInsufficientMemory;
  } else if (!StaListWriteReal(list.folder, list.name, 1, x)) {
    return kStaInsufficientMemory;
  }
  ++*count;
  return 0;
}

namespace {

using stat_formula::Number;
using stat_formula::Fragment;
using stat_formula::Text;

// (1/(√(2π)σ))·e^(-((x-μ)²/(2σ²))) in the handheld's characters: √ 0xEE50, π 0xEE04, e 0xEE02.
constexpr Fragment kSigma = Number(0), kMu = Number(1);
// Number(0) and Number(1) are positions in the array that StaNormalCurve passes to Assemble: σ
// first, then μ. Changing one order without the other would swap the two in the formula.
constexpr Fragment kNormalDensity[] = {Text("(1/("), Text("\xEE\x50"), Text("(2*"),  Text("\xEE\x04"),
                                    Text(")*"),   kSigma,           Text("))*("), Text("\xEE\x02"),
                                    Text("^(-(((x-"), kMu,          Text(")^2)/(2*"), kSigma,
                                    Text("^2))))")};
// Worked out from the fragments at compile time, so the text buffer follows when the formula above
// is changed.
constexpr size_t kNormalDensitySize = stat_formula::Capacity(kNormalDensity);

}  // namespace

// The height of the curve at x = μ is 1 / (√(2π) * σ), about 0.3989 for σ = 1. It goes into the
// plot's x list as element 1, and the curve itself into the plot as formula text.
uint16_t StaNormalCurve(const StatCalc& calc, StatPlotData* plot) {
  DecimalNumber values[14];
  calc.CopyValues(values);
  const DecimalNumber& mu = values[1];
  const DecimalNumber& sigma = values[4];
  DecimalNumber root;
  BcdSetTwoPi(&root);
  StaSqrtNorm(&root);
  StaMulNorm(&root, sigma);
  DecimalNumber peak;
  BcdFromDigit(&peak, 1);
  StaDivNorm(&peak, root);
  // Checked before anything is stored, so a σ that gives no finite height leaves the list and the
  // formula untouched.
  if (!IsFinite(peak) || StaCheckBytes(peak) != 0) return kStaCalculation;
  if (!StaListWriteReal(plot->xFolder, plot->xName, 1, peak)) return kStaInsufficientMemory;
  const DecimalNumber numbers[2] = {sigma, mu};
  std::array<char, kNormalDensitySize> text{};
  if (!stat_formula::Assemble(kNormalDensity, numbers, &text)) {
    // Clears the formula so that the one from an earlier plot is not drawn; the height written
    // above stays in the list.
    plot->SetFormula("");
    return kStaInsufficientMemory;
  }
  plot->SetFormula(text.data());
  return 0;
}

// The stored coefficients are used only when they come from the wanted kind of regression, except
// that the two linear forms accept each other's. values needs room for 5 numbers, the most that
// are read (kStatCalcQuartR).
bool StaLoadStoredCoefficients(DecimalNumber* values, int kind) {
  auto linear = [](uint32_t k) { return k == kStatCalcLinearAxB || k == kStatCalcLinearApBx; };
  const uint32_t stored = StatCalcReadKind();
  // A negative kind becomes a number outside the regression range, so the range test below refuses
  // it whatever is stored.
  const uint32_t wanted = kind < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(kind);
  if (stored != wanted && !(linear(stored) && linear(wanted))) return false;
  bool ok = StaReadResultVar(stat_result::kCoefA, &values[0]);
  // The read stands before && ok so that it runs even after an earlier failure. Each value asked
  // for is then filled, with an error value if its variable is missing.
  ok = StaReadResultVar(stat_result::kCoefB, &values[1]) && ok;
  // By now values[0] and values[1] have been written, so a false answer does not mean that values
  // is unchanged.
  if (wanted < kStatCalcLinearAxB || wanted > kStatCalcLinearApBx) return false;
  int extra = 0;
  switch (wanted) {
    case kStatCalcQuadR:
    case kStatCalcLogisticR: extra = 1; break;
    case kStatCalcCubicR:
    case kStatCalcSinR: extra = 2; break;
    case kStatCalcQuartR: extra = 3; break;
    default: break;
  }
  for (int k = 0; k < extra; ++k) {
    // Relies on the codes from kCoefC on being consecutive. For kStatCalcQuartR, extra is 3, and
    // kCoefC to kCoefC + 2 go into values[2] to values[4].
    ok = StaReadResultVar(static_cast<uint16_t>(stat_result::kCoefC + k), &values[2 + k]) && ok;
  }
  return ok;
}
