// The one- and two-way analyses of variance.
#include "apps/stat/engine/sta_anova.h"

#include <algorithm>
#include <array>
#include <vector>

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_f.h"
#include "apps/stat/engine/sta_lsq.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_work.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_round.h"
#include "storage/mcs_element.h"
#include "storage/sys_services.h"

using namespace sta_ops;

namespace {

constexpr char kLevels[] = "sta_cam1";
constexpr char kSums[] = "sta_cam2";
constexpr char kCounts[] = "sta_cam3";

constexpr char kAValues[] = "sta_cal1";
constexpr char kBValues[] = "sta_cal2";
constexpr char kALevels[] = "sta_cal3";  // first the B level of each observation by list position
constexpr char kBLevels[] = "sta_cal4";
constexpr char kResponse[] = "sta_cal5";
constexpr char kDesign[] = "sta_cam1";

constexpr uint16_t kDivisionByZero = 44;
constexpr uint32_t kSortLimit = 10000;

const DecimalNumber kZero = {};

// a + b and a - b formed by the exact operations: the sums of squares of data with few digits
// then come out exact, where the built-in arithmetic would round each step to 13 digits.
DecimalNumber ExactSum(DecimalNumber a, const DecimalNumber& b) {
  BcdAddExact(&a, &b);
  return a;
}
DecimalNumber ExactDifference(DecimalNumber a, const DecimalNumber& b) {
  BcdSubtractExact(&a, &b);
  return a;
}

// The elements are read in place as 12-byte reals: only lists of real numbers pass. An empty
// list is a dimension fault rather than an argument without elements.
uint16_t CheckRealList(const StatListRef& list) {
  uint32_t length = 0;
  if (McsGetListLength(list.folder, list.name, &length) == kMcsOk && length == 0) return kStaInvalidDimension;
  return StaCheckLists(&list, 1, false, true);
}

// A list of n reals in place; valid until the kernel next makes or deletes a variable.
DecimalNumber* Array(const char* folder, const char* name, uint32_t n) {
  uint32_t count = 0;
  DecimalNumber* data = StaRealArray(folder, name, &count);
  return data != nullptr && count >= n ? data : nullptr;
}

// The grouping of the one-way analysis: the observations, and the work lists of the levels in
// order of first appearance, their sums (then means) and counts.
struct Groups {
  const DecimalNumber* x;
  const DecimalNumber* y;
  DecimalNumber* levels;
  DecimalNumber* sums;
  DecimalNumber* counts;
  uint32_t k = 0;

  // The level of value, k when no level is equal.
  uint32_t Find(const DecimalNumber& value) const {
    uint32_t level = 0;
    while (level < k && !Equal(levels[level], value)) ++level;
    return level;
  }
};

// Steps of the one-way analysis that use the work lists: K, SSA and SSE.
uint16_t GroupAndSum(const StatOneWayAnovaParams* r, uint32_t n, uint32_t* levels, DecimalNumber* ssA,
                     DecimalNumber* ssE) {
  Groups g{Array(r->factor.folder, r->factor.name, n), Array(r->dependent.folder, r->dependent.name, n),
           Array(kStaWorkFolder, kLevels, n), Array(kStaWorkFolder, kSums, n), Array(kStaWorkFolder, kCounts, n)};
  if (!g.x || !g.y || !g.levels || !g.sums || !g.counts) return kStaInsufficientMemory;
  const DecimalNumber one = StaDigit(1);
  g.levels[0] = g.x[0];
  g.sums[0] = g.y[0];
  g.counts[0] = one;
  g.k = 1;
  DecimalNumber total = g.y[0];
  // Each observation's level, kept for the second pass: a value that does not equal itself
  // (an error value) would not be found again and would index past the levels.
  std::vector<uint32_t> levelOf(n, 0);
  for (uint32_t m = 1; m < n; ++m) {
    const uint32_t level = g.Find(g.x[m]);
    levelOf[m] = level;
    if (level == g.k) {
      g.levels[level] = g.x[m];
      g.sums[level] = kZero;
      g.counts[level] = kZero;
      ++g.k;
    }
    g.sums[level] = g.sums[level] + g.y[m];
    if (uint16_t code = StaResultCode(&g.sums[level])) return code;
    g.counts[level] = g.counts[level] + one;
    total = total + g.y[m];
    if (uint16_t code = StaResultCode(&total)) return code;
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  *levels = g.k;
  // From the totals with one division at the end of each sum: sum of (n_l y - S_l)^2 / n_l^2
  // within and of (N S_l - n_l G)^2 / n_l, over N^2, between. Deviations from rounded means
  // left an exact 7.04 as 7.0399999999986. Per observation the built-in arithmetic, exact while
  // the values have 13 digits; per level the handheld's routines' 15.
  std::vector<DecimalNumber> within(g.k, kZero);
  for (uint32_t m = 0; m < n; ++m) {
    const uint32_t level = levelOf[m];
    const DecimalNumber d = g.counts[level] * g.y[m] - g.sums[level];
    within[level] = within[level] + d * d;
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  const BcdBackendScope fifteenDigits;
  *ssE = kZero;
  for (uint32_t level = 0; level < g.k; ++level) {
    *ssE = ExactSum(*ssE, within[level] / (g.counts[level] * g.counts[level]));
  }
  if (n <= g.k) return kStaCalculation;
  const DecimalNumber count = StaFromInt(static_cast<int32_t>(n));
  DecimalNumber between = kZero;
  for (uint32_t level = 0; level < g.k; ++level) {
    const DecimalNumber d = ExactDifference(count * g.sums[level], g.counts[level] * total);
    between = ExactSum(between, d * d / g.counts[level]);
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  *ssA = between / (count * count);
  return 0;
}

// Normalises each result and answers the first code of StaCheckFinite among them.
uint16_t FinishAll(std::initializer_list<DecimalNumber*> results) {
  uint16_t first = 0;
  for (DecimalNumber* x : results) BcdNormalize(x);
  for (DecimalNumber* x : results) {
    const uint16_t code = StaCheckFinite(x);
    if (first == 0) first = code;
  }
  return first;
}

}  // namespace

uint16_t StaOneWayANOVA(uint32_t, StatOneWayAnovaParams* r) {
  SysBeginBusy();
  if (uint16_t code = CheckRealList(r->factor)) return code;
  if (uint16_t code = CheckRealList(r->dependent)) return code;
  uint32_t n = 0, dependentLength = 0;
  if (McsGetListLength(r->factor.folder, r->factor.name, &n) != kMcsOk ||
      McsGetListLength(r->dependent.folder, r->dependent.name, &dependentLength) != kMcsOk) {
    return kStaInsufficientMemory;
  }
  if (n != dependentLength) return kStaInvalidDimension;
  if (n == 1) return kStaCalculation;

  uint32_t k = 0;
  DecimalNumber ssA, ssE;
  {
    StaWorkScope work{kLevels, kSums, kCounts};
    for (const char* name : {kLevels, kSums, kCounts}) {
      if (uint16_t code = StaCreateWorkList(name, n)) return code;
    }
    if (uint16_t code = GroupAndSum(r, n, &k, &ssA, &ssE)) return code;
  }
  // One level leaves factor A without degrees of freedom: its mean square divides by zero.
  if (k == 1) return kDivisionByZero;
  const DecimalNumber dfA = StaFromInt(static_cast<int32_t>(k - 1));
  const DecimalNumber dfErr = StaFromInt(static_cast<int32_t>(n - k));
  const DecimalNumber msA = ssA / dfA;
  const DecimalNumber msE = ssE / dfErr;
  const DecimalNumber bound = StaLargestBound();
  DecimalNumber f, p;
  if (IsZero(msA)) {
    if (IsZero(msE)) return kStaCalculation;
    f = kZero;
    p = StaDigit(1);
  } else if (Less(msE, StaDigit(1)) && Greater(msA, msE * bound)) {
    f = bound;
    p = kZero;
  } else {
    f = msA / msE;
    if (uint16_t code = StaResultCode(&f)) return code;
    StatFParams fcd = {};
    fcd.angleUnit = 1;
    fcd.lower = f;
    fcd.upper = bound;
    fcd.n = dfA;
    fcd.d = dfErr;
    if (uint16_t code = StaFCD(0, &fcd)) return code;
    p = fcd.probability;
    if (uint16_t code = StaResultCode(&p)) return code;
  }
  r->dfA = dfA;
  r->ssA = ssA;
  r->msA = msA;
  r->f = f;
  r->p = p;
  r->dfErr = dfErr;
  r->ssErr = ssE;
  r->msErr = msE;
  if (uint16_t code = FinishAll({&r->dfA, &r->ssA, &r->msA, &r->f, &r->p, &r->dfErr, &r->ssErr, &r->msErr})) {
    return code;
  }
  if (uint16_t code = StaFlushTiny(&r->p)) return code;
  if (Less(r->p, kZero) || Greater(r->p, StaDigit(1))) return kStaCalculation;
  for (const DecimalNumber* x : {&r->ssA, &r->msA, &r->ssErr, &r->msErr}) {
    if (Less(*x, kZero)) return kStaCalculation;
  }
  return 0;
}

uint16_t StaSortIndexByList(const StatListRef& list, uint16_t* index) {
  uint32_t n = 0;
  if (McsGetListLength(list.folder, list.name, &n) != kMcsOk) return kStaInsufficientMemory;
  if (n < 2) return 0;
  if (n > kSortLimit) return kStaInvalidDimension;
  const DecimalNumber* values = Array(list.folder, list.name, n);
  if (values == nullptr) return kStaInsufficientMemory;
  for (uint32_t k = 0; k < n; ++k) {
    if (index[k] >= n) return kStaInsufficientMemory;
  }
  std::array<uint16_t, kSortLimit> merged;
  for (uint32_t width = 1; width < n; width *= 2) {
    for (uint32_t low = 0; low < n; low += 2 * width) {
      const uint32_t middle = std::min(low + width, n);
      const uint32_t high = std::min(low + 2 * width, n);
      uint32_t left = low, right = middle, out = low;
      while (left < middle && right < high) {
        merged[out++] = LessEqual(values[index[left]], values[index[right]]) ? index[left++] : index[right++];
      }
      while (left < middle) merged[out++] = index[left++];
      while (right < high) merged[out++] = index[right++];
      if (uint16_t code = StaPollInterrupt()) return code;
    }
    std::copy(merged.begin(), merged.begin() + n, index);
  }
  return 0;
}

uint16_t StaAnovaDesignRow(int i, int j, int a, int b, int16_t* row) {
  const int q = (a - 1) * (b - 1);
  std::fill(row, row + a * b, int16_t{0});
  row[0] = 1;
  int16_t* aCodes = row + q + 1;
  int16_t* bCodes = row + q + a;
  for (int t = 0; t < a - 1; ++t) aCodes[t] = i == a ? -1 : (i == t + 1 ? 1 : 0);
  for (int s = 0; s < b - 1; ++s) bCodes[s] = j == b ? -1 : (j == s + 1 ? 1 : 0);
  for (int s = 0; s < b - 1; ++s) {
    for (int t = 0; t < a - 1; ++t) row[1 + s * (a - 1) + t] = static_cast<int16_t>(bCodes[s] * aCodes[t]);
  }
  return 0;
}

namespace {

// Numbers the levels of the sorted positions: each value greater than the one before opens
// the next level. levelOf receives the level of each rank; values the distinct values.
uint16_t NumberLevels(const StatListRef& list, const uint16_t* index, uint32_t n, std::vector<uint16_t>* levelOf,
                      std::vector<DecimalNumber>* values) {
  const DecimalNumber* x = Array(list.folder, list.name, n);
  if (x == nullptr) return kStaInsufficientMemory;
  levelOf->assign(n, 0);
  values->clear();
  for (uint32_t r = 0; r < n; ++r) {
    if (r == 0 || Greater(x[index[r]], x[index[r - 1]])) values->push_back(x[index[r]]);
    (*levelOf)[r] = static_cast<uint16_t>(values->size());
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  return 0;
}

uint16_t FillValues(const char* name, const std::vector<DecimalNumber>& values) {
  const uint32_t n = static_cast<uint32_t>(values.size());
  if (uint16_t code = StaCreateWorkList(name, n)) return code;
  DecimalNumber* out = Array(kStaWorkFolder, name, n);
  if (out == nullptr) return kStaInsufficientMemory;
  std::copy(values.begin(), values.end(), out);
  return 0;
}

uint16_t NumberBothFactors(const StatTwoWayAnovaParams* r, const char* const names[5]) {
  const StatListRef& aList = r->factorA;
  const StatListRef& bList = r->factorB;
  uint32_t n = 0, aLength = 0, bLength = 0;
  if (McsGetListLength(r->dependent.folder, r->dependent.name, &n) != kMcsOk ||
      McsGetListLength(aList.folder, aList.name, &aLength) != kMcsOk ||
      McsGetListLength(bList.folder, bList.name, &bLength) != kMcsOk) {
    return kStaInsufficientMemory;
  }
  if (n == 0 || aLength != n || bLength != n) return kStaInvalidDimension;
  if (n > kSortLimit) return kStaInvalidDimension;
  for (int k = 2; k < 5; ++k) {
    if (uint16_t code = StaCreateWorkList(names[k], n)) return code;
  }
  std::vector<uint16_t> index(n);
  for (uint32_t k = 0; k < n; ++k) index[k] = static_cast<uint16_t>(k);
  if (uint16_t code = StaSortIndexByList(bList, index.data())) return code;
  std::vector<uint16_t> levelOf;
  std::vector<DecimalNumber> values;
  if (uint16_t code = NumberLevels(bList, index.data(), n, &levelOf, &values)) return code;
  const uint32_t b = static_cast<uint32_t>(values.size());
  {
    DecimalNumber* byPosition = Array(kStaWorkFolder, names[2], n);
    if (byPosition == nullptr) return kStaInsufficientMemory;
    for (uint32_t k = 0; k < n; ++k) {
      byPosition[index[k]] = StaFromInt(levelOf[k]);
      if (uint16_t code = StaPollInterrupt()) return code;
    }
  }
  if (uint16_t code = FillValues(names[1], values)) return code;

  if (uint16_t code = StaSortIndexByList(aList, index.data())) return code;
  DecimalNumber* levels = Array(kStaWorkFolder, names[2], n);
  DecimalNumber* bLevels = Array(kStaWorkFolder, names[3], n);
  DecimalNumber* response = Array(kStaWorkFolder, names[4], n);
  const DecimalNumber* y = Array(r->dependent.folder, r->dependent.name, n);
  if (!levels || !bLevels || !response || !y) return kStaInsufficientMemory;
  for (uint32_t k = 0; k < n; ++k) {
    bLevels[k] = levels[index[k]];
    response[k] = y[index[k]];
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  if (uint16_t code = NumberLevels(aList, index.data(), n, &levelOf, &values)) return code;
  const uint32_t a = static_cast<uint32_t>(values.size());
  uint32_t cells = 0;
  int16_t previousA = 0, previousB = 0;
  for (uint32_t k = 0; k < n; ++k) {
    levels[k] = StaFromInt(levelOf[k]);
    int16_t level = 0;
    if (uint16_t code = BcdToShort(&bLevels[k], &level)) return code;
    if (static_cast<int16_t>(levelOf[k]) != previousA || level != previousB) ++cells;
    previousA = static_cast<int16_t>(levelOf[k]);
    previousB = level;
  }
  if (uint16_t code = FillValues(names[0], values)) return code;
  if (cells != a * b || a < 2 || b < 2 || n < a * b) return kStaCalculation;
  return 0;
}

struct Design {
  uint32_t n, a, b, q;
};

// Writes, for every observation, the design-row entries first to first + count - 1 into the
// matrix columns from column on (from 1).
uint16_t Fill(const Design& d, std::vector<int16_t>& row, uint32_t column, uint32_t first, uint32_t count) {
  const DecimalNumber* aLevels = Array(kStaWorkFolder, kALevels, d.n);
  const DecimalNumber* bLevels = Array(kStaWorkFolder, kBLevels, d.n);
  DecimalNumber* design = Array(kStaWorkFolder, kDesign, d.n * d.a * d.b);
  if (!aLevels || !bLevels || !design) return kStaInsufficientMemory;
  for (uint32_t r = 0; r < d.n; ++r) {
    int16_t i = 0, j = 0;
    if (uint16_t code = BcdToShort(&aLevels[r], &i)) return code;
    if (uint16_t code = BcdToShort(&bLevels[r], &j)) return code;
    StaAnovaDesignRow(i, j, static_cast<int>(d.a), static_cast<int>(d.b), row.data());
    DecimalNumber* out = design + r * d.a * d.b + (column - 1);
    for (uint32_t k = 0; k < count; ++k) BcdFromShort(row[first + k], &out[k]);
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  return 0;
}

// One effect row: df, SS, MS, F and p against the error row.
uint16_t EffectRow(const DecimalNumber& df, const DecimalNumber& ss, const DecimalNumber& msE,
                   const DecimalNumber& dfErr, DecimalNumber* out) {
  out[0] = df;
  out[1] = ss;
  out[2] = ss / df;
  StaFRatioPValue(out[2], df, msE, dfErr, &out[3], &out[4]);
  if (uint16_t code = FinishAll({&out[0], &out[1], &out[2], &out[3], &out[4]})) return code;
  return StaResultCode(&out[4]);
}

// The sums of squares of a design with the same count m in every cell, from the cell, level
// and grand means: error, A, B and the interaction (with m = 1 the interaction is the error).
// The least-squares residuals of the nested fits give the same values on paper, but through
// Householder reflections whose square roots leave the last digits wrong even where the
// answer is exact (an interaction of exactly 2 came out as 2.0000000000041). False when the
// design is not balanced.
struct BalancedSums {
  DecimalNumber error, a, b, interaction;
};

bool BalancedSquares(uint32_t n, uint32_t a, uint32_t b, BalancedSums* out) {
  const DecimalNumber* aLevels = Array(kStaWorkFolder, kALevels, n);
  const DecimalNumber* bLevels = Array(kStaWorkFolder, kBLevels, n);
  const DecimalNumber* y = Array(kStaWorkFolder, kResponse, n);
  if (!aLevels || !bLevels || !y || n % (a * b) != 0) return false;
  // Per observation the built-in arithmetic, exact while the values have 13 digits; per cell
  // and level the handheld's routines' 15.
  std::vector<uint32_t> cellOf(n);
  std::vector<uint32_t> counts(a * b, 0);
  std::vector<DecimalNumber> cell(a * b, kZero), row(a, kZero), column(b, kZero);
  DecimalNumber total = kZero;
  for (uint32_t k = 0; k < n; ++k) {
    int16_t i = 0, j = 0;
    if (BcdToShort(&aLevels[k], &i) != 0 || BcdToShort(&bLevels[k], &j) != 0) return false;
    if (i < 1 || j < 1 || static_cast<uint32_t>(i) > a || static_cast<uint32_t>(j) > b) return false;
    cellOf[k] = (static_cast<uint32_t>(i) - 1) * b + static_cast<uint32_t>(j) - 1;
    ++counts[cellOf[k]];
    cell[cellOf[k]] = cell[cellOf[k]] + y[k];
  }
  const uint32_t m = n / (a * b);
  for (uint32_t c : counts) {
    if (c != m) return false;
  }
  // With cell totals T, row totals R, column totals C and the total G, each deviation times
  // the product of the counts that clears its divisions:
  //   error        (m y - T)^2 / m^2
  //   A            (a R - G)^2 / (a^2 b m)
  //   B            (b C - G)^2 / (a b^2 m)
  //   interaction  (a b T - a R - b C + G)^2 / (a^2 b^2 m)
  const DecimalNumber mm = StaFromInt(static_cast<int32_t>(m));
  const DecimalNumber aa = StaFromInt(static_cast<int32_t>(a));
  const DecimalNumber bb = StaFromInt(static_cast<int32_t>(b));
  auto square = [](const DecimalNumber& d) { return d * d; };
  DecimalNumber se = kZero, sa = kZero, sb = kZero, sab = kZero;
  for (uint32_t k = 0; k < n; ++k) se = se + square(mm * y[k] - cell[cellOf[k]]);
  const BcdBackendScope fifteenDigits;
  for (uint32_t i = 0; i < a; ++i) {
    for (uint32_t j = 0; j < b; ++j) {
      row[i] = ExactSum(row[i], cell[i * b + j]);
      column[j] = ExactSum(column[j], cell[i * b + j]);
      total = ExactSum(total, cell[i * b + j]);
    }
  }
  for (uint32_t i = 0; i < a; ++i) sa = ExactSum(sa, square(ExactDifference(aa * row[i], total)));
  for (uint32_t j = 0; j < b; ++j) sb = ExactSum(sb, square(ExactDifference(bb * column[j], total)));
  for (uint32_t i = 0; i < a; ++i) {
    for (uint32_t j = 0; j < b; ++j) {
      DecimalNumber d = ExactDifference(aa * bb * cell[i * b + j], aa * row[i]);
      d = ExactSum(ExactDifference(d, bb * column[j]), total);
      sab = ExactSum(sab, square(d));
    }
  }
  out->error = se / (mm * mm);
  out->a = sa / (aa * aa * bb * mm);
  out->b = sb / (aa * bb * bb * mm);
  out->interaction = sab / (aa * aa * bb * bb * mm);
  for (const DecimalNumber* v : {&out->error, &out->a, &out->b, &out->interaction}) {
    if (BcdClassify(v) != kDecimalFinite) return false;
  }
  return true;
}

uint16_t TwoWay(StatTwoWayAnovaParams* r) {
  static const char* const kNames[5] = {kAValues, kBValues, kALevels, kBLevels, kResponse};
  if (uint16_t code = StaAnovaLevels(r, kNames)) return code;
  uint32_t n = 0, a = 0, b = 0;
  if (McsGetListLength(kStaWorkFolder, kALevels, &n) != kMcsOk || McsGetListLength(kStaWorkFolder, kAValues, &a) != kMcsOk ||
      McsGetListLength(kStaWorkFolder, kBValues, &b) != kMcsOk) {
    return kStaInsufficientMemory;
  }
  r->replication = n == a * b ? 1 : 0;
  // Before the fits: they reflect the response in place.
  BalancedSums balanced;
  const bool isBalanced = BalancedSquares(n, a, b, &balanced);
  const Design d{n, a, b, (a - 1) * (b - 1)};
  const int32_t q = static_cast<int32_t>(d.q);
  const int32_t ia = static_cast<int32_t>(a), ib = static_cast<int32_t>(b);
  if (uint16_t code = StaCreateWorkMatrix(kDesign, n, a * b)) return code;
  std::vector<int16_t> row(a * b);

  // The additive model: the mean, then the A and B codes.
  if (uint16_t code = Fill(d, row, 1, 0, 1)) return code;
  if (uint16_t code = Fill(d, row, 2, d.q + 1, a + b - 2)) return code;
  DecimalNumber rssAdd, rssNoA, rssNoB, rssFull;
  if (uint16_t code = StaLsqAddColumns(kDesign, 1, 1)) return code;
  if (uint16_t code = StaLsqAddColumns(kDesign, 2, ia + ib - 1)) return code;
  if (uint16_t code = StaLsqResidual(kDesign, kResponse, 1, ia + ib - 1, false, &rssAdd)) return code;
  // Without A: the interaction and B codes behind the mean's reflection.
  if (uint16_t code = Fill(d, row, 2, 1, d.q)) return code;
  if (uint16_t code = Fill(d, row, d.q + 2, d.q + a, b - 1)) return code;
  if (uint16_t code = StaLsqAddColumns(kDesign, 2, q + ib)) return code;
  if (uint16_t code = StaLsqResidual(kDesign, kResponse, 1, q + ib, false, &rssNoA)) return code;
  // Without B: the A codes behind the interaction's reflections; the response keeps its transform.
  if (uint16_t code = Fill(d, row, d.q + 2, d.q + 1, a * b - d.q - 1)) return code;
  if (uint16_t code = StaLsqAddColumns(kDesign, q + 2, q + ia)) return code;
  if (uint16_t code = StaLsqResidual(kDesign, kResponse, 1, q + ia, true, &rssNoB)) return code;
  // The full model: the B codes last.
  if (uint16_t code = StaLsqAddColumns(kDesign, q + ia + 1, ia * ib)) return code;
  if (uint16_t code = StaLsqResidual(kDesign, kResponse, q + ia + 1, ia * ib, false, &rssFull)) return code;

  const bool replicated = r->replication == 0;
  r->dfErr = StaFromInt(replicated ? static_cast<int32_t>(n - a * b) : q);
  r->ssErr = replicated ? rssFull : Abs(rssAdd);
  DecimalNumber ssA = replicated ? Abs(rssNoA - r->ssErr) : Abs(rssNoA);
  DecimalNumber ssB = replicated ? Abs(rssNoB - r->ssErr) : Abs(rssNoB);
  DecimalNumber ssAB = Abs(rssAdd - rssFull);
  if (isBalanced) {
    r->ssErr = replicated ? balanced.error : balanced.interaction;
    ssA = balanced.a;
    ssB = balanced.b;
    ssAB = balanced.interaction;
  }
  r->msErr = r->ssErr / r->dfErr;
  if (uint16_t code = FinishAll({&r->dfErr, &r->ssErr, &r->msErr})) return code;
  DecimalNumber rowA[5], rowB[5], rowAB[5] = {};
  if (uint16_t code = EffectRow(StaFromInt(ia - 1), ssA, r->msErr, r->dfErr, rowA)) return code;
  std::copy(rowA, rowA + 5, &r->dfA);
  if (uint16_t code = EffectRow(StaFromInt(ib - 1), ssB, r->msErr, r->dfErr, rowB)) return code;
  std::copy(rowB, rowB + 5, &r->dfB);
  if (replicated) {
    if (uint16_t code = EffectRow(StaFromInt(q), ssAB, r->msErr, r->dfErr, rowAB)) return code;
  }
  std::copy(rowAB, rowAB + 5, &r->dfAB);
  for (DecimalNumber* p : {&r->pA, &r->pB, &r->pAB}) {
    if (uint16_t code = StaFlushTiny(p)) return code;
  }
  for (const DecimalNumber* p : {&r->pA, &r->pB, &r->pAB}) {
    if (Less(*p, kZero) || Greater(*p, StaDigit(1))) return kStaCalculation;
  }
  return 0;
}

}  // namespace

uint16_t StaAnovaLevels(const StatTwoWayAnovaParams* record, const char* const names[5]) {
  SysBeginBusy();
  StaWorkScope work{names[0], names[1], names[2], names[3], names[4]};
  const uint16_t code = NumberBothFactors(record, names);
  if (code == 0) work.Keep();
  return code;
}

uint16_t StaTwoWayANOVA(uint32_t, StatTwoWayAnovaParams* r) {
  SysBeginBusy();
  for (const StatListRef* list : {&r->factorA, &r->factorB, &r->dependent}) {
    if (uint16_t code = CheckRealList(*list)) return code;
  }
  StaWorkScope work{kAValues, kBValues, kALevels, kBLevels, kResponse, kDesign};
  return TwoWay(r);
}
