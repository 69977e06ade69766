// The median-median line.
#include <algorithm>
#include <cstring>
#include <utility>

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_reg_common.h"
#include "apps/stat/engine/sta_regression.h"
#include "apps/stat/engine/sta_sort.h"
#include "apps/stat/engine/sta_work.h"
#include "numtext/decimal_arith.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"

using namespace sta_ops;

namespace {

// Fits a line y = a·x + b by sorting the points by x, cutting them into three groups and taking
// the median x and median y of each. Fit checks the lists, drops points of frequency zero, and
// works on copies; CutsByPosition or, with frequencies, CutsByCount finds the cuts. The slope
// joins the outer medians and the intercept averages all three. With frequencies, StaFreqToCounts
// must run before anything that calls CountOf. Slots 0 and 1 get a and b, slots 2 to 7 the
// medians.
constexpr char kCalX[] = "sta_calx";
constexpr char kCalY[] = "sta_caly";
constexpr char kCalF[] = "sta_calf";
constexpr char kCasY[] = "sta_casy";
constexpr char kCasF[] = "sta_casf";

// Ties between x values: the kind, the first fifteen digits and the exponent word; the two
// guard digit bytes (where the counts live) do not count.
bool SameX(const DecimalNumber& a, const DecimalNumber& b) {
  // Bytes 8 and 9 are left out, so values that differ only there are one tie and stay in one
  // group.
  return std::memcmp(a.bytes, b.bytes, 8) == 0 && a.bytes[10] == b.bytes[10] && a.bytes[11] == b.bytes[11];
}

// The whole count StaFreqToCounts left in a frequency's guard bytes.
uint32_t CountOf(const DecimalNumber& f) { return static_cast<uint32_t>(f.bytes[7]) << 8 | f.bytes[8]; }

DecimalNumber Half(const DecimalNumber& a, const DecimalNumber& b) { return (a + b) * StaConstant("0.5"); }

// The median of n sorted values (counts null) or the weighted median with their counts.
DecimalNumber Median(const DecimalNumber* v, const DecimalNumber* counts, uint32_t n) {
  // The middle of 5 values is v[2]; of 4 values it is the mean of v[1] and v[2]. n must not be 0.
  if (counts == nullptr) return n % 2 == 1 ? v[n / 2] : Half(v[n / 2 - 1], v[n / 2]);
  uint64_t total = 0;
  for (uint32_t i = 0; i < n; ++i) total += CountOf(counts[i]);
  // h is what remains of half the total count. Counts 1, 3, 2 give h = 3, then 2, then -1, so the
  // median is v[1]. Counts 2, 2 reach exactly 0 with an even total, so v[0] and v[1] are averaged;
  // counts 1, 2 reach 0 with an odd total, and the middle one is the next value.
  int64_t h = static_cast<int64_t>(total / 2);
  for (uint32_t i = 0; i < n; ++i) {
    h -= CountOf(counts[i]);
    if (h < 0) return v[i];
    if (h == 0) {
      if (i + 1 >= n) return v[i];
      return total % 2 == 0 ? Half(v[i], v[i + 1]) : v[i + 1];
    }
  }
  return v[n - 1];
}

// Heap sort of x ascending in place, carrying y and f along.
void SortTriple(DecimalNumber* x, DecimalNumber* y, DecimalNumber* f, uint32_t n) {
  auto swap = [&](uint32_t a, uint32_t b) {
    std::swap(x[a], x[b]);
    std::swap(y[a], y[b]);
    std::swap(f[a], f[b]);
  };
  auto sift = [&](uint32_t root, uint32_t end) {
    for (uint32_t child; (child = 2 * root + 1) < end; root = child) {
      if (child + 1 < end && Less(x[child], x[child + 1])) ++child;
      if (!Less(x[root], x[child])) return;
      swap(root, child);
    }
  };
  // Builds a heap with the largest x on top, then moves the top behind the shrinking heap again
  // and again. All swaps go through the one lambda, which keeps each x with its y and frequency.
  for (uint32_t k = n / 2; k-- > 0;) sift(k, n);
  for (uint32_t end = n; end-- > 1;) {
    swap(0, end);
    sift(0, end);
  }
}

// The run [s, e] of positions whose x equals x at position p.
std::pair<uint32_t, uint32_t> RunAround(const DecimalNumber* x, uint32_t m, uint32_t p) {
  uint32_t s = p, e = p;
  while (s > 0 && SameX(x[s - 1], x[p])) --s;
  while (e + 1 < m && SameX(x[e + 1], x[p])) ++e;
  return {s, e};
}

// The cuts of the unweighted division; 53 when ties leave no proper groups.
uint16_t CutsByPosition(const DecimalNumber* x, uint32_t m, uint32_t* c1, uint32_t* c2) {
  // g is the size wanted for each outer group: 9 points split 3, 3, 3, ten split 3, 4, 3 and
  // eleven split 4, 3, 4.
  const uint32_t q = m / 3, rem = m % 3, g = rem == 2 ? q + 1 : q;
  auto [s, e] = RunAround(x, m, g);
  // The run of ties reaches the last point, so nothing would be left for the upper group.
  if (e == m - 1) return kStaCalculation;
  if (s == g) {
    *c1 = g;
  } else {
    // The cut falls inside a run of ties, which goes whole to the side holding more of it. For x =
    // 1, 2, 3, 3, 3, 6, 7, 8, 9 the run is 2 to 4 and g = 3: one tie below, two above, so the cut
    // moves down to 2. On a draw the run goes to the middle group when rem is 2, otherwise to the
    // outer one.
    const uint32_t below = g - s, above = e + 1 - g;
    *c1 = below < above ? s : below > above ? e + 1 : rem == 2 ? s : e + 1;
  }
  // The second cut mirrors the first: t is the first position of the upper group, and a draw is
  // settled by the same rule.
  const uint32_t t = m - g;
  auto [s2, e2] = RunAround(x, m, t);
  if (s2 == 0) return kStaCalculation;
  if (s2 == t) {
    *c2 = t;
  } else {
    const uint32_t below = t - s2, above = e2 + 1 - t;
    *c2 = below > above ? e2 + 1 : below < above ? s2 : rem == 2 ? e2 + 1 : s2;
  }
  return 0;
}

// The cuts of the weighted division, in units of count.
uint16_t CutsByCount(const DecimalNumber* x, const DecimalNumber* f, uint32_t m, uint64_t total, uint32_t* c1,
                     uint32_t* c2) {
  // The rule of CutsByPosition, with each point weighing as much as its count.
  const uint64_t q = total / 3, rem = total % 3, g = rem == 2 ? q + 1 : q;
  auto counts = [&](uint32_t from, uint32_t to) {  // counts of [from, to)
    uint64_t sum = 0;
    for (uint32_t i = from; i < to; ++i) sum += CountOf(f[i]);
    return sum;
  };
  // First cut: from the bottom.
  uint64_t c = 0;
  uint32_t j = 0;
  for (;; ++j) {
    c += CountOf(f[j]);
    if (c >= g || j + 1 == m) break;
  }
  if (j + 1 >= m) return kStaCalculation;
  if (c == g && !SameX(x[j + 1], x[j])) {
    *c1 = j + 1;
  } else {
    auto [s, e] = RunAround(x, m, j);
    if (e == m - 1) return kStaCalculation;
    uint64_t below, above;
    if (c == g) {
      below = counts(s, j + 1);
      above = counts(j + 1, e + 1);
    } else {
      // Point j straddles the cut, with c - g of its count beyond it. Counts 2, 3, 4 have g = 3:
      // at j = 1, c = 5, so 1 lies below and 2 above, and the point goes to the middle group.
      below = CountOf(f[j]) - (c - g) + counts(s, j);
      above = (c - g) + counts(j + 1, e + 1);
    }
    *c1 = below > above ? e + 1 : below < above ? s : rem == 2 ? s : e + 1;
  }
  // Second cut: from the top.
  c = 0;
  j = m - 1;
  for (;; --j) {
    c += CountOf(f[j]);
    if (c >= g || j == 0) break;
  }
  if (j == 0) return kStaCalculation;
  if (c == g && !SameX(x[j - 1], x[j])) {
    *c2 = j;
  } else {
    auto [s, e] = RunAround(x, m, j);
    if (s == 0) return kStaCalculation;
    uint64_t below, above;
    if (c == g) {
      below = counts(s, j);
      above = counts(j, e + 1);
    } else {
      // Counting came from the top, so here the surplus c - g is the part below the cut.
      below = (c - g) + counts(s, j);
      above = CountOf(f[j]) - (c - g) + counts(j + 1, e + 1);
    }
    *c2 = below > above ? e + 1 : below < above ? s : rem == 2 ? e + 1 : s;
  }
  return 0;
}

uint16_t Fit(const StatListRef& x, const StatListRef& y, const StatListRef& freq, bool weighted,
             StaRegResult* result) {
  uint32_t n = 0;
  {
    const StatListRef lists[] = {x, y, freq};
    // A dimension complaint is passed over here, because the length tests that follow decide it.
    if (uint16_t code = StaCheckLists(lists, weighted ? 3 : 2, false, true);
        code && code != kStaInvalidDimension) {
      return code;
    }
    if (McsGetListLength(x.folder, x.name, &n) != kMcsOk) return kStaInsufficientMemory;
    if (n == 0 || n > kStaListLimit) return kStaInvalidDimension;
    for (int k = 1; k < (weighted ? 3 : 2); ++k) {
      uint32_t length = 0;
      if (McsGetListLength(lists[k].folder, lists[k].name, &length) != kMcsOk) return kStaInsufficientMemory;
      if (length != n) return kStaInvalidDimension;
    }
  }
  if (n < 3) return kStaCalculation;

  uint32_t m = n;
  if (weighted) {
    StaRealReader fs(freq, n);
    for (uint32_t i = 0; i < n; ++i) {
      DecimalNumber f;
      if (fs.Get(i, &f)) return kStaInsufficientMemory;
      if (StaIsError(f)) return kStaCalculation;
      // A zero frequency removes the point, and a finite frequency must be whole. If no point
      // remains the code is 9, with one or two left it is 53.
      if (IsZero(f)) {
        --m;
      } else if (BcdClassify(&f) == kDecimalFinite && !Equal(Floor(f), f)) {
        return kStaDomain;
      }
    }
    if (m == 0) return kStaInvalidDimension;
    if (m < 3) return kStaCalculation;
    if (StaCreateWorkList(kCalF, m)) return kStaInsufficientMemory;
  }
  if (StaCreateWorkList(kCalX, m) || StaCreateWorkList(kCalY, m)) return kStaInsufficientMemory;
  if (!weighted) {
    if (McsCopyVariable(x.folder, x.name, kStaWorkFolder, kCalX) != kMcsOk ||
        McsCopyVariable(y.folder, y.name, kStaWorkFolder, kCalY) != kMcsOk) {
      return kStaInsufficientMemory;
    }
  } else {
    StaRealReader xs(x, n), ys(y, n), fs(freq, n);
    DecimalNumber* cx = StaRealArray(kStaWorkFolder, kCalX);
    DecimalNumber* cy = StaRealArray(kStaWorkFolder, kCalY);
    DecimalNumber* cf = StaRealArray(kStaWorkFolder, kCalF);
    if (cx == nullptr || cy == nullptr || cf == nullptr) return kStaInsufficientMemory;
    // Closes the gaps left by zero frequencies: frequencies 1, 0, 2, 1 put points 0, 2 and 3 into
    // places 0, 1 and 2. k ends at m, the length of the work lists.
    for (uint32_t i = 0, k = 0; i < n; ++i) {
      DecimalNumber f;
      if (fs.Get(i, &f)) return kStaInsufficientMemory;
      if (!IsZero(f)) {
        if (xs.Get(i, &cx[k]) || ys.Get(i, &cy[k])) return kStaInsufficientMemory;
        cf[k++] = f;
      }
      if (uint16_t code = StaPollInterrupt()) return code;
    }
  }

  uint32_t c1 = 0, c2 = 0;
  if (!weighted) {
    if (uint16_t code = StaSortPair(m, {kStaWorkFolder, kCalX}, {kStaWorkFolder, kCalY}, 0)) return code;
    const DecimalNumber* cx = StaRealArray(kStaWorkFolder, kCalX);
    if (cx == nullptr) return kStaInsufficientMemory;
    if (uint16_t code = CutsByPosition(cx, m, &c1, &c2)) return code;
  } else {
    DecimalNumber* cx = StaRealArray(kStaWorkFolder, kCalX);
    DecimalNumber* cy = StaRealArray(kStaWorkFolder, kCalY);
    DecimalNumber* cf = StaRealArray(kStaWorkFolder, kCalF);
    if (cx == nullptr || cy == nullptr || cf == nullptr) return kStaInsufficientMemory;
    uint32_t total = 0;
    // The counts are written into the frequencies themselves, so the sort after it carries them
    // along with the points.
    if (uint16_t code = StaFreqToCounts(cf, cf, m, &total)) return code;
    SortTriple(cx, cy, cf, m);
    if (uint16_t code = StaPollInterrupt()) return code;
    if (uint16_t code = CutsByCount(cx, cf, m, total, &c1, &c2)) return code;
  }
  // A group left empty, or cuts that crossed, leave no line.
  if (c1 >= c2 || c1 == 0 || c2 >= m) return kStaCalculation;

  const uint32_t bounds[4] = {0, c1, c2, m};
  // One pair of work lists serves all three groups in turn, so it is made for the largest.
  const uint32_t largest = std::max({c1, c2 - c1, m - c2});
  if (StaCreateWorkList(kCasY, largest) || (weighted && StaCreateWorkList(kCasF, largest))) {
    return kStaInsufficientMemory;
  }
  DecimalNumber summary[6];
  for (int k = 0; k < 3; ++k) {
    const uint32_t from = bounds[k], length = bounds[k + 1] - from;
    const DecimalNumber* cx = StaRealArray(kStaWorkFolder, kCalX);
    const DecimalNumber* cy = StaRealArray(kStaWorkFolder, kCalY);
    const DecimalNumber* cf = weighted ? StaRealArray(kStaWorkFolder, kCalF) : nullptr;
    DecimalNumber* sy = StaRealArray(kStaWorkFolder, kCasY);
    DecimalNumber* sf = weighted ? StaRealArray(kStaWorkFolder, kCasF) : nullptr;
    if (cx == nullptr || cy == nullptr || sy == nullptr || (weighted && (cf == nullptr || sf == nullptr))) {
      return kStaInsufficientMemory;
    }
    // x is sorted already, so its median is read in place. The y values of the group are not, and
    // they are copied to the front of a work list for sorting, with their counts carried along
    // when weighted.
    summary[2 * k] = Median(cx + from, weighted ? cf + from : nullptr, length);
    std::copy(cy + from, cy + from + length, sy);
    if (weighted) {
      std::copy(cf + from, cf + from + length, sf);
      if (uint16_t code = StaSortPair(length, {kStaWorkFolder, kCasY}, {kStaWorkFolder, kCasF}, 0)) return code;
    } else if (uint16_t code = StaSortList(length, {kStaWorkFolder, kCasY})) {
      return code;
    }
    // Blocks are located again after the sort, before the median reads them.
    sy = StaRealArray(kStaWorkFolder, kCasY);
    sf = weighted ? StaRealArray(kStaWorkFolder, kCasF) : nullptr;
    if (sy == nullptr || (weighted && sf == nullptr)) return kStaInsufficientMemory;
    summary[2 * k + 1] = Median(sy, sf, length);
    for (int i : {2 * k, 2 * k + 1}) {
      if (uint16_t code = StaErrorCode(summary[i])) return code;
    }
  }
  McsDeleteVariable(kStaWorkFolder, kCasY);
  McsDeleteVariable(kStaWorkFolder, kCasF);

  const DecimalNumber &x1 = summary[0], &y1 = summary[1], &x2 = summary[2], &y2 = summary[3], &x3 = summary[4],
                      &y3 = summary[5];
  const DecimalNumber a = (y3 - y1) / (x3 - x1);
  result->slot[0] = a;
  BcdNormalize(&result->slot[0]);
  if (uint16_t code = StaErrorCode(result->slot[0])) return code;
  // The slope line has the same intercept at both outer medians, so the mean of the three is (2(y1
  // - a·x1) + (y2 - a·x2)) / 3, worked out with p added and taken off at the end. For (1, 2), (4,
  // 9), (7, 14): a = 2, p = 8, s = 8, 16, 25, 25/3, and b = 1/3.
  const DecimalNumber p = a * x2;
  DecimalNumber s = p + (y1 - a * x1);
  s = s + s;
  s = s + y2;
  s = s / StaDigit(3);
  result->slot[1] = s - p;
  BcdNormalize(&result->slot[1]);
  if (uint16_t code = StaErrorCode(result->slot[1])) return code;
  for (int k = 0; k < 6; ++k) result->slot[2 + k] = summary[k];
  return StaFinishSlots(result, 0, 7);
}

}  // namespace

// With freqSwitch zero the frequency list is not looked at. result is not cleared here, so a fit
// that fails before the slope leaves the slots as they were.
uint16_t StaMedMedReg(const StatListRef& x, const StatListRef& y, const StatListRef& freq, uint16_t freqSwitch,
                      StaRegResult* result) {
  SysBeginBusy();
  StaWorkScope work{kCalX, kCalY, kCalF, kCasY, kCasF};
  return Fit(x, y, freq, freqSwitch != 0, result);
}
