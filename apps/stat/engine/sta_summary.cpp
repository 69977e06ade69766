// One- and two-variable statistics of lists.
#include "apps/stat/engine/sta_summary.h"

#include <cstring>
#include <vector>

#include "apps/main/numeric/sta_list_routines.h"
#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_sort.h"
#include "apps/stat/engine/sta_work.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_backend.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"

namespace {

// Computes summaries, extremes, quartiles, modes and cross sums of lists held in the variable
// store. A routine checks its lists first, then reads reals in place through pointers that hold
// only until main memory changes, so they are fetched again after work lists are created or
// sorted. The quartiles and modes sort copies in the work folder, while the sums run over the
// lists directly and poll for an interrupt as they go. Failures travel either as a returned code
// or as a flag of 1 with an error value in the result; Fail turns the first form into the second.
constexpr int kQuartileRuleFlag = 34;
constexpr char kSortedCopy[] = "sta_cllt";
constexpr char kQuartileValues[] = "sta_clq1";
constexpr char kQuartileCounts[] = "sta_clq2";
constexpr char kMedianValues[] = "sta_cll1";
constexpr char kMedianCounts[] = "sta_cll2";
constexpr char kModeValues[] = "sta_clmx";
constexpr char kModeFrequencies[] = "sta_clmf";

using namespace sta_ops;

bool IsError(const DecimalNumber& x) { return BcdClassify(&x) == kDecimalError; }
// Answers 0 for a number that is no error. Callers that already know x is an error also allow for
// a code of 0 and replace it with kStaCalculation, so that a failure is not reported as success.
uint16_t ErrorOf(const DecimalNumber& x) { return IsError(x) ? BcdGetError(&x) : 0; }

// The list check with every store query before any kind test, the order the paired routines
// report failures in: 65 or (tagFailure) 4 for a failed query, 16 complex, 8 text, stored
// expression or no element, then lengths (4 unreadable, 9 out of 1 … 9999 or unequal).
uint16_t CheckLists(std::initializer_list<StatListRef> lists, uint32_t* length, uint16_t otherFailure = 4) {
  // One tag byte per list, so at most four lists may be passed.
  uint8_t tags[4] = {};
  int k = 0;
  for (const StatListRef& list : lists) {
    const McsError error = McsGetListElementTypes(list.folder, list.name, &tags[k++]);
    if (error == kMcsErrVarNotFound || error == kMcsErrFolderNotFound) return kStaUndefinedVariable;
    if (error != kMcsOk) return otherFailure;
  }
  // Within one list a complex element outranks text or an expression, but the lists are judged in
  // order: text in the first is reported before a complex element in the second.
  for (int i = 0; i < k; ++i) {
    if (tags[i] & kStaTagComplex) return kStaDomain;
    if ((tags[i] & (kStaTagText | kStaTagText6 | kStaTagExpression)) || tags[i] == 0) return kStaIncorrectArgument;
  }
  uint32_t first = 0;
  k = 0;
  for (const StatListRef& list : lists) {
    uint32_t n = 0;
    if (McsGetListLength(list.folder, list.name, &n) != kMcsOk) return kStaInsufficientMemory;
    // The first list has nothing to be compared with, hence the test of k; later lists must match
    // it. Lengths 5 and 4 give kStaInvalidDimension.
    if (n == 0 || n > kStaListLimit || (k++ > 0 && n != first)) return kStaInvalidDimension;
    first = n;
  }
  *length = first;
  return 0;
}

// The list's n reals in place (valid until main memory next changes), or null.
const DecimalNumber* Reals(const StatListRef& list, uint32_t n) {
  uint32_t count = 0;
  const DecimalNumber* data = StaRealArray(list.folder, list.name, &count);
  // A block of another length counts as no block, so after the null test a caller may index 0 to n
  // - 1.
  return data != nullptr && count == n ? data : nullptr;
}

DecimalNumber Count(uint32_t n) { return StaFromInt(static_cast<int32_t>(n)); }

// The code from StaCheckFinite is not passed on; callers learn of a failure by testing the
// returned value with IsError.
DecimalNumber Finished(DecimalNumber x) {
  BcdNormalize(&x);
  StaCheckFinite(&x);
  return x;
}

DecimalNumber Average(const DecimalNumber& a, const DecimalNumber& b) { return Finished((a + b) / StaDigit(2)); }

DecimalNumber ErrorValue(uint16_t code) {
  DecimalNumber x;
  BcdSetError(code, &x);
  return x;
}

// For routines with a flag answer: the code goes into the result and the caller returns the 1.
uint16_t Fail(uint16_t code, DecimalNumber* out) {
  BcdSetError(code, out);
  return 1;
}

// The deviation √(u / d) with u below 0 counting as 0.
DecimalNumber Deviation(DecimalNumber u, const DecimalNumber& d) {
  // Negative frequencies can pull the weighted sum of squares below 0, where the root would not be
  // real.
  if (Less(u, StaDigit(0))) u = StaDigit(0);
  return Finished(Sqrt(u / d));
}

bool QuartilesOnData() { return StupGetFlag(kQuartileRuleFlag) != 0; }

enum class Which { kFirst, kMedian, kThird };

// Quartile or median of ascending values x[0 … n-1].
DecimalNumber FromSorted(const std::vector<DecimalNumber>& x, Which which) {
  const uint32_t n = static_cast<uint32_t>(x.size());
  // Positions count from 1, so at(1) is x[0]; position 0 must not be asked for, as the index would
  // wrap.
  auto at = [&x](uint32_t position) { return x[position - 1]; };
  // Median of the h values after the first offset ones. With offset 4, h = 3 gives position 6 and
  // h = 4 the average of positions 6 and 7.
  auto medianOf = [&](uint32_t offset, uint32_t h) {
    return h % 2 == 1 ? at(offset + (h + 1) / 2) : Average(at(offset + h / 2), at(offset + h / 2 + 1));
  };
  if (which == Which::kMedian) return medianOf(0, n);
  // A single value is both quartiles. Under the rule of halves h would be 0 here and medianOf
  // would ask for position 0.
  if (n == 1) return at(1);
  // Adding 3 before the integer division rounds up: n = 9 gives positions 3 and 7, n = 8 gives 2
  // and 6.
  if (QuartilesOnData()) return which == Which::kFirst ? at((n + 3) / 4) : at((3 * n + 3) / 4);
  // For odd n the middle value belongs to neither half. n = 7 gives h = 3, halves at positions 1
  // to 3 and 5 to 7, and quartiles at 2 and 6; n = 8 averages positions 2 and 3, and 6 and 7.
  const uint32_t h = n / 2;
  return which == Which::kFirst ? medianOf(0, h) : medianOf(n - h, h);
}

// Copies the list to the work folder, sorts the copy and picks the position there, so the caller's
// list keeps its order.
uint16_t Quartile(const StatListRef& list, Which which, DecimalNumber* out) {
  SysBeginBusy();
  uint32_t n = 0;
  if (uint16_t code = CheckLists({list}, &n)) return Fail(code, out);
  StaWorkScope work{kSortedCopy};
  McsDeleteVariable(kStaWorkFolder, kSortedCopy);
  if (McsCopyVariable(list.folder, list.name, kStaWorkFolder, kSortedCopy) != kMcsOk) {
    return Fail(kStaInsufficientMemory, out);
  }
  const StatListRef copy{kStaWorkFolder, kSortedCopy};
  if (uint16_t code = StaSortList(n, copy)) return Fail(code, out);
  // Fetched only after the sort, because a pointer taken earlier might no longer be valid.
  const DecimalNumber* x = Reals(copy, n);
  if (x == nullptr) return Fail(kStaInsufficientMemory, out);
  *out = FromSorted(std::vector<DecimalNumber>(x, x + n), which);
  return IsError(*out) ? 1 : 0;
}

// Reads a count in the packed form that StaFreqToCounts leaves, high byte first: bytes 1 and 44
// give 300. It is not a conversion for ordinary decimal numbers.
uint32_t CountOf(const DecimalNumber& counted) { return static_cast<uint32_t>(counted.bytes[7] << 8 | counted.bytes[8]); }

// The weighted data of the quartile routines: values and counts of the nonzero frequencies
// in two work lists, sorted by value. Returns the code; N receives the total count.
uint16_t WeightedPairs(const StatListRef& list, const StatListRef& freq, Which which, const char* valuesName,
                       const char* countsName, uint32_t* total, std::vector<DecimalNumber>* values,
                       std::vector<uint32_t>* counts) {
  uint32_t n = 0;
  if (uint16_t code = CheckLists({list, freq}, &n)) return code;
  const DecimalNumber* x = Reals(list, n);
  const DecimalNumber* f = Reals(freq, n);
  if (x == nullptr || f == nullptr) return kStaInsufficientMemory;
  std::vector<DecimalNumber> keptValues, keptCounts;
  if (which == Which::kMedian) {
    // The median keeps the nonzero pairs first and validates what it kept.
    for (uint32_t k = 0; k < n; ++k) {
      // Tested before IsZero so that an error among the frequencies is reported and not kept as a
      // pair.
      if (IsError(f[k])) return ErrorOf(f[k]) != 0 ? ErrorOf(f[k]) : kStaCalculation;
      if (IsZero(f[k])) continue;
      keptValues.push_back(x[k]);
      keptCounts.push_back(f[k]);
    }
    if (keptValues.empty()) return kStaInvalidDimension;
    // Source and target are the same array; afterwards keptCounts holds the packed form that
    // CountOf reads.
    if (uint16_t code = StaFreqToCounts(keptCounts.data(), keptCounts.data(),
                                        static_cast<uint32_t>(keptCounts.size()), total)) {
      return code;
    }
  } else {
    // The quartiles validate every frequency first.
    std::vector<DecimalNumber> counted(n);
    if (uint16_t code = StaFreqToCounts(f, counted.data(), n, total)) return code;
    // Zeros are dropped only after the whole frequency list has passed, so a bad frequency is
    // reported before an empty selection.
    for (uint32_t k = 0; k < n; ++k) {
      if (IsZero(counted[k])) continue;
      keptValues.push_back(x[k]);
      keptCounts.push_back(counted[k]);
    }
    if (keptValues.empty()) return kStaInvalidDimension;
  }
  const uint32_t m = static_cast<uint32_t>(keptValues.size());
  // The pairs were gathered in vectors beforehand because creating these lists can invalidate x
  // and f.
  if (StaCreateWorkList(valuesName, m) || StaCreateWorkList(countsName, m)) return kStaInsufficientMemory;
  DecimalNumber* wv = StaRealArray(kStaWorkFolder, valuesName);
  std::memcpy(wv, keptValues.data(), m * sizeof(DecimalNumber));
  DecimalNumber* wc = StaRealArray(kStaWorkFolder, countsName);
  std::memcpy(wc, keptCounts.data(), m * sizeof(DecimalNumber));
  // The counts move along with their values. For the third quartile the order is descending, which
  // lets WeightedQuartile count from the largest value exactly as it counts from the smallest for
  // the first.
  if (uint16_t code = StaSortPair(m, {kStaWorkFolder, valuesName}, {kStaWorkFolder, countsName},
                                  which == Which::kThird ? 1 : 0)) {
    return code;
  }
  // The sort may have changed main memory, so both arrays are located again before they are copied
  // out.
  wv = StaRealArray(kStaWorkFolder, valuesName);
  wc = StaRealArray(kStaWorkFolder, countsName);
  if (wv == nullptr || wc == nullptr) return kStaInsufficientMemory;
  values->assign(wv, wv + m);
  counts->clear();
  for (uint32_t k = 0; k < m; ++k) counts->push_back(CountOf(wc[k]));
  return 0;
}

// Finds a position in the data as if each value were written out as often as its count says, by
// running through cumulative counts instead of expanding the list.
uint16_t WeightedQuartile(const StatListRef& list, const StatListRef& freq, Which which, DecimalNumber* out) {
  SysBeginBusy();
  const bool median = which == Which::kMedian;
  StaWorkScope work{median ? kMedianValues : kQuartileValues, median ? kMedianCounts : kQuartileCounts};
  uint32_t total = 0;
  std::vector<DecimalNumber> x;
  std::vector<uint32_t> c;
  if (uint16_t code = WeightedPairs(list, freq, which, median ? kMedianValues : kQuartileValues,
                                    median ? kMedianCounts : kQuartileCounts, &total, &x, &c)) {
    return Fail(code, out);
  }
  const size_t m = x.size();
  // The value after x[j] in the sorted order; the last one stands for itself, which keeps the
  // index in range.
  auto next = [&](size_t j) { return x[j + 1 < m ? j + 1 : j]; };
  if (median) {
    // g is what remains of the lower half. Below 0, the middle lies inside the run of x[j]; at
    // exactly 0, the half ends with that run and the next value is involved. Counts 2, 1, 2 give
    // total 5 and g = 2, which reaches 0 at the first value, so the median is the second. Counts
    // 2, 2 also reach 0 there, but the even total averages both values.
    int64_t g = total / 2;
    size_t j = 0;
    for (; j < m; ++j) {
      g -= c[j];
      if (g <= 0) break;
    }
    if (g < 0) {
      *out = x[j];
    } else {
      *out = total % 2 == 1 ? next(j) : Average(x[j], next(j));
    }
    return IsError(*out) ? 1 : 0;
  }
  if (total == 1) {
    *out = x[0];
    return IsError(*out) ? 1 : 0;
  }
  // h is the size of a half without the middle datum, and v the position of the half's median, or
  // the lower of its two middle positions when h is even. Total 7 gives h = 3 and v = 2; total 8
  // gives h = 4 and v = 2.
  const uint32_t h = total / 2;
  uint32_t v = h % 2 == 1 ? (h + 1) / 2 : h / 2;
  uint64_t t = 0;
  for (size_t j = 0; j < m; ++j) {
    t += c[j];
    // For even h both v and v + 1 matter, so the run of x[j] settles the result only when it
    // reaches past v; for odd h reaching v is enough.
    if (h % 2 == 1 ? v <= t : v < t) {
      *out = x[j];
      break;
    }
    // The run ends exactly at v, so positions v and v + 1 hold different entries. Counts 2 and 6
    // of the values 1 and 2 give v = 2 and t = 2: the first quartile is 1.5 by halves and 1 by the
    // data rule.
    if (h % 2 == 0 && t == v) {
      // The data rule needs position v or v + 1, counted from the end the sort began at. Total 8
      // takes position 2 for the first quartile but the third from the top, position 6, for the
      // third quartile; total 5 takes the second from either end.
      if (!QuartilesOnData()) {
        *out = Average(x[j], next(j));
      } else {
        *out = which == Which::kFirst && total % 2 == 0 ? x[j] : next(j);
      }
      break;
    }
  }
  return IsError(*out) ? 1 : 0;
}

}  // namespace

// Keeps both bounds in one pass, starting from element 0. Elements come from the block of reals
// when there is one, otherwise one by one through StaElementRealValue, which also evaluates the
// stored expressions allowed here.
uint16_t StaListMinMax(const StatListRef& list, DecimalNumber* min, DecimalNumber* max) {
  SysBeginBusy();
  auto fail = [min, max](uint16_t code) {
    BcdSetError(code, min);
    *max = *min;
    return code;
  };
  uint32_t n = 0;
  if (uint16_t code = StaCheckLists(&list, 1, false, false, &n)) return fail(code);
  // A list of reals is read as one block; finding each element afresh walks the list's layout.
  uint32_t count = 0;
  const DecimalNumber* reals = StaRealArray(list.folder, list.name, &count);
  // A block shorter than the checked length is not used, so that reals[k] stays within it.
  if (reals != nullptr && count < n) reals = nullptr;
  auto read = [&list, reals](uint32_t k, DecimalNumber* out) -> uint16_t {
    if (reals != nullptr) {
      *out = reals[k];
      return 0;
    }
    uint32_t size = 0;
    uint8_t* address = nullptr;
    uint8_t type = 0;
    if (McsGetListElement(list.folder, list.name, k, &size, &address, &type) != kMcsOk) return 1;
    return StaElementRealValue(address, size, type, out);
  };
  DecimalNumber value;
  if (read(0, &value)) return fail(kStaInsufficientMemory);
  *min = *max = value;
  for (uint32_t k = 1; k < n; ++k) {
    if (uint16_t code = StaPollInterrupt()) return fail(code);
    if (read(k, &value)) return fail(kStaInsufficientMemory);
    for (DecimalNumber* bound : {min, max}) {
      // The answer 2 means value lies below the bound and 4 above it. Equality changes neither
      // bound.
      const uint16_t c = BcdCompare(&value, bound);
      if (c == kDecimalError) {
        *min = *max = value;
        const uint16_t code = ErrorOf(value);
        return code != 0 ? code : kStaCalculation;
      }
      if (bound == min ? c == 2 : c == 4) *bound = value;
    }
  }
  return 0;
}

// Works in two passes: the sums give the mean, then the squared distances from it are summed for
// the deviations. For 1, 2, 3 the mean is 2 and u is 2, so sigmaN is √(2/3) and sampleSd is √(2/2)
// = 1.
uint16_t StaOneVarStats(const StatListRef& list, StatListSummary* result) {
  SysBeginBusy();
  uint32_t n = 0;
  uint16_t code = CheckLists({list}, &n);
  const DecimalNumber* x = code == 0 ? Reals(list, n) : nullptr;
  if (code == 0 && x == nullptr) code = kStaInsufficientMemory;
  if (code != 0) {
    StaSetErrorResults(code, result->Record());
    return 1;
  }
  DecimalNumber sum = StaDigit(0), squares = StaDigit(0);
  for (uint32_t k = 0; k < n; ++k) {
    sum = sum + x[k];
    squares = squares + x[k] * x[k];
    if ((code = StaPollInterrupt())) {
      StaSetErrorResults(code, result->Record());
      return 1;
    }
  }
  const DecimalNumber count = Count(n);
  result->n = count;
  result->sum = Finished(sum);
  result->sumSquares = Finished(squares);
  // Elements are not tested singly; an error among them reaches the sum and is caught here. It
  // fills each slot but n, and the answer stays 0.
  if (IsError(result->sum)) {
    result->mean = result->sumSquares = result->sigmaN = result->sampleSd = result->sum;
    return 0;
  }
  result->mean = Finished(result->sum / count);
  if (IsError(result->mean) || IsError(result->sumSquares)) {
    // A sound mean is kept when only the squares failed; the bad value fills the squares and both
    // deviations.
    const DecimalNumber& bad = IsError(result->mean) ? result->mean : result->sumSquares;
    result->sumSquares = result->sigmaN = result->sampleSd = bad;
    return 0;
  }
  // The pointer is taken afresh for the second pass, as it holds only until main memory changes.
  x = Reals(list, n);
  DecimalNumber u = StaDigit(0);
  for (uint32_t k = 0; k < n; ++k) {
    u = u + Square(x[k] - result->mean);
    if ((code = StaPollInterrupt())) {
      // An interrupt in this pass leaves the count, mean and sums standing and marks only the
      // deviations.
      result->sigmaN = result->sampleSd = ErrorValue(code);
      return 1;
    }
  }
  result->sigmaN = Deviation(u, count);
  // One datum would divide by n - 1 = 0.
  result->sampleSd = n == 1 ? ErrorValue(kStaCalculation) : Deviation(u, Count(n - 1));
  return 0;
}

// The weighted form of the two passes, with the frequency total N in place of the count. Values 1,
// 2, 4 with frequencies 1, 2, 1 give N = 4, sum 9, mean 2.25 and u = 4.75, so the deviations are
// √(4.75/4) and √(4.75/3).
uint16_t StaOneVarStatsFreq(const StatListRef& list, const StatListRef& freq, StatListSummary* result) {
  SysBeginBusy();
  auto fail = [result](uint16_t code) {
    StaSetErrorResults(code, result->Record());
    return uint16_t{1};
  };
  uint32_t n = 0;
  if (uint16_t code = CheckLists({list, freq}, &n)) return fail(code);
  if (uint16_t code = StaPollInterrupt()) return fail(code);
  DecimalNumber total;
  // The total is tested before the data are summed, because the mean divides by it.
  if (StaSumList(freq, &total)) return fail(ErrorOf(total));
  if (IsZero(total)) return fail(kStaCalculation);
  const DecimalNumber* x = Reals(list, n);
  const DecimalNumber* f = Reals(freq, n);
  if (x == nullptr || f == nullptr) return fail(kStaInsufficientMemory);
  DecimalNumber weight = StaDigit(0), sum = StaDigit(0), squares = StaDigit(0);
  for (uint32_t k = 0; k < n; ++k) {
    weight = weight + f[k];
    sum = sum + f[k] * x[k];
    squares = squares + f[k] * (x[k] * x[k]);
    if (uint16_t code = StaPollInterrupt()) return fail(code);
  }
  result->n = Finished(weight);
  result->sum = Finished(sum);
  result->sumSquares = Finished(squares);
  if (IsError(result->n)) return fail(ErrorOf(result->n));
  if (IsError(result->sum)) {
    result->mean = result->sumSquares = result->sigmaN = result->sampleSd = result->sum;
    return 0;
  }
  // The total summed alongside the data is tested once more after normalizing, since it is the
  // actual divisor.
  if (IsZero(result->n)) {
    result->mean = result->sigmaN = result->sampleSd = ErrorValue(kStaCalculation);
    return 1;
  }
  result->mean = Finished(result->sum / result->n);
  if (IsError(result->mean) || IsError(result->sumSquares)) {
    const DecimalNumber& bad = IsError(result->mean) ? result->mean : result->sumSquares;
    result->sumSquares = result->sigmaN = result->sampleSd = bad;
    return 0;
  }
  DecimalNumber u = StaDigit(0);
  for (uint32_t k = 0; k < n; ++k) {
    u = u + f[k] * Square(x[k] - result->mean);
    if (uint16_t code = StaPollInterrupt()) {
      result->sigmaN = result->sampleSd = ErrorValue(code);
      return 1;
    }
  }
  const DecimalNumber& N = result->n;
  // With fractional or negative frequencies the divisors N and N - 1 can be negative. A positive u
  // then has no real root: N = 0.5 and u = 2 give 2/(-0.5) = -4. When u is not above 0, Deviation
  // answers 0 instead.
  const bool spread = Greater(u, StaDigit(0));
  result->sigmaN = Less(N, StaDigit(0)) && spread ? ErrorValue(kStaNonReal) : Deviation(u, N);
  // N = 1 is taken out first because N - 1 would be 0.
  if (Equal(N, StaDigit(1))) {
    result->sampleSd = ErrorValue(kStaCalculation);
  } else if (Less(N, StaDigit(1)) && spread) {
    result->sampleSd = ErrorValue(kStaNonReal);
  } else {
    result->sampleSd = Deviation(u, N - StaDigit(1));
  }
  return 0;
}

uint16_t StaFirstQuartile(const StatListRef& list, DecimalNumber* out) { return Quartile(list, Which::kFirst, out); }
uint16_t StaMedian(const StatListRef& list, DecimalNumber* out) { return Quartile(list, Which::kMedian, out); }
uint16_t StaThirdQuartile(const StatListRef& list, DecimalNumber* out) { return Quartile(list, Which::kThird, out); }

uint16_t StaFirstQuartileFreq(const StatListRef& list, const StatListRef& freq, DecimalNumber* out) {
  return WeightedQuartile(list, freq, Which::kFirst, out);
}
uint16_t StaMedianFreq(const StatListRef& list, const StatListRef& freq, DecimalNumber* out) {
  return WeightedQuartile(list, freq, Which::kMedian, out);
}
uint16_t StaThirdQuartileFreq(const StatListRef& list, const StatListRef& freq, DecimalNumber* out) {
  return WeightedQuartile(list, freq, Which::kThird, out);
}

// Sorts by value, gathers the frequencies of equal values into one entry, then sorts by frequency
// so that the modes stand at the front.
uint16_t StaMode(const StatListRef& list, const StatListRef& freq, bool weighted, const StatListRef& output,
                 uint32_t* count, DecimalNumber* modalFrequency) {
  SysBeginBusy();
  *count = 0;
  BcdSetZero(modalFrequency);
  uint32_t n = 0;
  // Alone among the routines here, this check answers kStaUndefinedVariable for a failed query of
  // the data list, whatever the cause.
  if (uint16_t code = CheckLists({list}, &n, kStaUndefinedVariable)) return code;
  StaWorkScope work{kModeValues, kModeFrequencies};
  if (weighted) {
    uint32_t m = 0;
    if (uint16_t code = CheckLists({list, freq}, &m)) return code;
  }
  if (StaCreateWorkList(kModeFrequencies, n)) return kStaInsufficientMemory;
  {
    DecimalNumber* wf = StaRealArray(kStaWorkFolder, kModeFrequencies);
    const DecimalNumber* f = weighted ? Reals(freq, n) : nullptr;
    if (wf == nullptr || (weighted && f == nullptr)) return kStaInsufficientMemory;
    DecimalNumber total = StaDigit(0);
    bool anyNonZero = false;
    for (uint32_t k = 0; k < n; ++k) {
      wf[k] = weighted ? f[k] : StaDigit(1);
      total = total + wf[k];
      if (!IsZero(wf[k])) anyNonZero = true;
    }
    // Must come before the test of the total: frequencies that are all 0 also total 0, yet get a
    // different code from 1 and -1.
    if (!anyNonZero) return kStaInvalidDimension;
    if (IsError(total)) return ErrorOf(total);
    if (IsZero(total)) return kStaCalculation;
  }
  McsDeleteVariable(kStaWorkFolder, kModeValues);
  if (McsCopyVariable(list.folder, list.name, kStaWorkFolder, kModeValues) != kMcsOk) return kStaInsufficientMemory;
  const StatListRef values{kStaWorkFolder, kModeValues}, frequencies{kStaWorkFolder, kModeFrequencies};
  // Brings equal values next to each other, which the merging loop relies on.
  if (uint16_t code = StaSortPair(n, values, frequencies, 0)) return code;
  DecimalNumber* x = StaRealArray(kStaWorkFolder, kModeValues);
  DecimalNumber* f = StaRealArray(kStaWorkFolder, kModeFrequencies);
  if (x == nullptr || f == nullptr) return kStaInsufficientMemory;
  // Marks entries merged into their neighbour so that they sink to the end of the descending sort.
  // 0 would not do, since negative frequencies are accepted and a 0 would rank above them.
  const DecimalNumber sentinel =
      StaConstant(BcdGetBackend() == 1 ? "-9.99999999999999E999" : "-9.99999999999999E299");
  // Running downwards carries a run's total to its first entry: values 3, 3, 3 with frequencies 1,
  // 1, 1 become 3 and two sentinels. Stopping at 1 keeps i - 1 in range, and a list of one element
  // skips the loop.
  for (uint32_t i = n - 1; i >= 1; --i) {
    if (!Equal(x[i], x[i - 1])) continue;
    f[i - 1] = f[i - 1] + f[i];
    if (IsError(f[i - 1])) return 1;
    f[i] = sentinel;
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  if (uint16_t code = StaSortPair(n, frequencies, values, 1)) return code;
  x = StaRealArray(kStaWorkFolder, kModeValues);
  f = StaRealArray(kStaWorkFolder, kModeFrequencies);
  if (x == nullptr || f == nullptr) return kStaInsufficientMemory;
  *modalFrequency = f[0];
  StaCheckFinite(modalFrequency);
  // At least one mode exists. Without frequencies, a list of distinct values has each of them as a
  // mode: 1, 2, 5 gives c = 3.
  uint32_t c = 1;
  while (c < n && Equal(f[c], f[0])) ++c;
  // Taken out of the store before the output list is deleted and created, either of which can
  // invalidate x.
  std::vector<DecimalNumber> modes(x, x + c);
  // A failed deletion matters only if the output still exists; a list that was never there is no
  // failure.
  if (McsDeleteVariable(output.folder, output.name) != kMcsOk && McsFindVariable(output.folder, output.name) == kMcsOk) {
    return kStaInsufficientMemory;
  }
  if (McsCreateList(output.folder, output.name, sizeof(DecimalNumber), c, 1) != kMcsOk) return kStaInsufficientMemory;
  DecimalNumber* out = StaRealArray(output.folder, output.name);
  if (out == nullptr) return kStaInsufficientMemory;
  std::memcpy(out, modes.data(), c * sizeof(DecimalNumber));
  // The sort by frequency does not order modes of equal frequency by value. The count is stored
  // only after this succeeds, so a failure leaves it at 0.
  if (uint16_t code = StaSortList(c, output)) return code;
  *count = c;
  return 0;
}

uint16_t StaSumXY(const StatListRef& x, const StatListRef& y, DecimalNumber* sum) {
  SysBeginBusy();
  uint32_t n = 0;
  if (uint16_t code = CheckLists({x, y}, &n)) return Fail(code, sum);
  const DecimalNumber* a = Reals(x, n);
  const DecimalNumber* b = Reals(y, n);
  if (a == nullptr || b == nullptr) return Fail(kStaInsufficientMemory, sum);
  DecimalNumber s = StaDigit(0);
  for (uint32_t k = 0; k < n; ++k) {
    s = s + a[k] * b[k];
    // Stops at the first error instead of carrying it through the rest of the list.
    if (IsError(s)) return Fail(ErrorOf(s) != 0 ? ErrorOf(s) : kStaCalculation, sum);
    if (uint16_t code = StaPollInterrupt()) return Fail(code, sum);
  }
  if (uint16_t code = StaCheckFinite(&s)) return Fail(code, sum);
  *sum = s;
  return 0;
}

uint16_t StaSumXYFreq(const StatListRef& x, const StatListRef& y, const StatListRef& freq, DecimalNumber* sum) {
  SysBeginBusy();
  uint32_t n = 0;
  if (uint16_t code = CheckLists({x, y, freq}, &n)) return Fail(code, sum);
  DecimalNumber total;
  if (StaSumList(freq, &total)) return Fail(ErrorOf(total), sum);
  // The total does not enter the sum, but a total of 0 is refused as in StaOneVarStatsFreq.
  if (IsZero(total)) return Fail(kStaCalculation, sum);
  const DecimalNumber* a = Reals(x, n);
  const DecimalNumber* b = Reals(y, n);
  const DecimalNumber* f = Reals(freq, n);
  if (a == nullptr || b == nullptr || f == nullptr) return Fail(kStaInsufficientMemory, sum);
  DecimalNumber s = StaDigit(0);
  for (uint32_t k = 0; k < n; ++k) {
    s = s + f[k] * (a[k] * b[k]);
    if (IsError(s)) return Fail(ErrorOf(s) != 0 ? ErrorOf(s) : kStaCalculation, sum);
    if (uint16_t code = StaPollInterrupt()) return Fail(code, sum);
  }
  if (uint16_t code = StaCheckFinite(&s)) return Fail(code, sum);
  *sum = s;
  return 0;
}
