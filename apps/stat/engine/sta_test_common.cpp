// The common machinery of the tests and intervals.
#include "apps/stat/engine/sta_test_common.h"

#include "apps/main/numeric/sta_list_routines.h"
#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_work.h"
#include "numtext/decimal_arith.h"
#include "storage/mcs_element.h"
#include "storage/sys_services.h"

using namespace sta_ops;

namespace {

// Reduces data lists to size, sums, mean and deviations, and supplies the paired sums, confidence
// check and output finishing that go with them. A summary checks element kinds and lengths, adds
// up the values in one pass, and adds the squared deviations from the mean in a second. Failures
// are kept as error values in the summary's slots, and StaSampleMeanSd reads them there instead of
// using the summary's own answer. The loops poll for an interrupt at each element, and an
// interrupt ends the work with its code.
bool IsError(const DecimalNumber& x) { return BcdClassify(&x) == kDecimalError; }
// An error value that carries code 0 answers kStaCalculation, so an error is not mistaken for
// success.
uint16_t CodeOf(const DecimalNumber& x) {
  const uint16_t code = IsError(x) ? BcdGetError(&x) : 0;
  return IsError(x) && code == 0 ? kStaCalculation : code;
}

DecimalNumber Err(uint16_t code) {
  DecimalNumber x;
  BcdSetError(code, &x);
  return x;
}

DecimalNumber Normalised(DecimalNumber x) {
  BcdNormalize(&x);
  return x;
}

// The list's n reals in place, or null.
const DecimalNumber* Reals(const StatListRef& list, uint32_t n) {
  // The count must match exactly, since callers index the array up to n without further checks.
  uint32_t count = 0;
  const DecimalNumber* data = StaRealArray(list.folder, list.name, &count);
  return data != nullptr && count == n ? data : nullptr;
}

// The kind test of one list: 65, 4, 16, 8 (stored expressions too: the elements are read in
// place as 12-byte reals).
uint16_t Kinds(uint8_t tags) {
  // The complex test comes first, so a list holding both complex and text elements answers
  // kStaDomain.
  if (tags & kStaTagComplex) return kStaDomain;
  if ((tags & (kStaTagText | kStaTagText6 | kStaTagExpression)) || tags == 0) return kStaIncorrectArgument;
  return 0;
}
uint16_t Tags(const StatListRef& list, uint8_t* tags) {
  // Only a missing variable or folder counts as undefined; other store errors answer
  // kStaInsufficientMemory.
  const McsError error = McsGetListElementTypes(list.folder, list.name, tags);
  if (error == kMcsErrVarNotFound || error == kMcsErrFolderNotFound) return kStaUndefinedVariable;
  return error == kMcsOk ? 0 : kStaInsufficientMemory;
}

// Slots 4 and 5 from D = Σ (deviation)² and n; the answer as the summaries give it.
uint16_t Deviations(const DecimalNumber& d, StatListSummary* s, bool weighted) {
  const DecimalNumber& n = s->n;
  // Without a usable divisor or D both deviations become errors, yet the answer is 0 because the
  // other slots still stand.
  if (IsError(n) || IsZero(n) || IsError(d)) {
    s->sigmaN = s->sampleSd = Err(kStaCalculation);
    return 0;
  }
  const DecimalNumber zero = StaDigit(0), one = StaDigit(1);
  // Holds D at 0 or above, so the root below does not get a negative numerator.
  const DecimalNumber u = Greater(d, zero) ? d : zero;
  s->sigmaN = Less(n, zero) && Greater(d, zero) ? Err(kStaNonReal) : Normalised(Sqrt(u / n));
  // One datum keeps its sigmaN, but n - 1 = 0 leaves no sample deviation.
  if (Equal(n, one)) {
    s->sampleSd = Err(kStaCalculation);
    return 0;
  }
  if (Less(n, one) && Greater(d, zero)) {
    s->sampleSd = Err(kStaNonReal);
    return 0;
  }
  // For the data 1, 2, 3, 4: D = 5, sigmaN = √(5/4), about 1.118, and sampleSd = √(5/3), about
  // 1.291.
  const DecimalNumber ratio = u / (n - one);
  if (weighted) {
    if (uint16_t code = StaPollInterrupt()) {
      StaSetErrorResults(code, &s->n);
      return 1;
    }
  }
  s->sampleSd = Normalised(Sqrt(ratio));
  return 0;
}

}  // namespace

DecimalNumber StaRangeLimit() { return StaLargestBound(); }

DecimalNumber StaRangeLimitNegative() { return -StaLargestBound(); }

// Checks run in the order kinds, length, range, and the first code found is kept because each
// later step requires code to be 0.
uint16_t StaSummarizeList(const StatListRef& list, StatListSummary* s) {
  SysBeginBusy();
  DecimalNumber* slots = &s->n;
  uint8_t tags = 0;
  uint16_t code = Tags(list, &tags);
  if (code == 0) code = Kinds(tags);
  uint32_t n = 0;
  if (code == 0 && McsGetListLength(list.folder, list.name, &n) != kMcsOk) code = kStaInsufficientMemory;
  if (code == 0 && (n < 1 || n > kStaListLimit)) code = kStaInvalidDimension;
  if (code != 0) {
    StaSetErrorResults(code, slots);
    return 1;
  }
  s->n = StaFromInt(static_cast<int32_t>(n));
  const DecimalNumber* x = Reals(list, n);
  // Here n stays valid and the other slots carry the code with the answer 0, which is why
  // StaSampleMeanSd looks for this code in the mean and deviation too.
  if (x == nullptr) {
    for (int k = 1; k < 6; ++k) slots[k] = Err(kStaInsufficientMemory);
    return 0;
  }
  DecimalNumber sum = StaDigit(0), squares = StaDigit(0);
  for (uint32_t i = 0; i < n; ++i) {
    sum = sum + x[i];
    squares = squares + Square(x[i]);
    if ((code = StaPollInterrupt())) {
      StaSetErrorResults(code, slots);
      return 1;
    }
  }
  s->sum = Normalised(sum);
  s->sumSquares = squares;
  // Everything after the sum depends on it or is given up with it, so its error fills the five
  // slots behind n.
  if (IsError(s->sum)) {
    for (int k = 1; k < 6; ++k) slots[k] = s->sum;
    return 0;
  }
  s->mean = Normalised(s->sum / s->n);
  // Squares can leave the number range where the sum does not; the mean then survives and only the
  // squares and deviations become errors.
  if (IsError(s->mean) || IsError(s->sumSquares)) {
    const DecimalNumber bad = IsError(s->mean) ? s->mean : s->sumSquares;
    s->sumSquares = s->sigmaN = s->sampleSd = bad;
    return 0;
  }
  // Deviations are summed directly, because sumSquares less n times the squared mean cancels
  // digits: for 1000001, 1000002, 1000003 D is 2, while the squares add to about 3E12.
  DecimalNumber d = StaDigit(0);
  for (uint32_t i = 0; i < n; ++i) {
    d = d + Square(x[i] - s->mean);
    if ((code = StaPollInterrupt())) {
      StaSetErrorResults(code, slots);
      return 1;
    }
  }
  return Deviations(d, s, false);
}

uint16_t StaSummarizeWeightedList(const StatListRef& list, const StatListRef& freq, StatListSummary* s) {
  SysBeginBusy();
  DecimalNumber* slots = &s->n;
  // Puts the code into the slots and answers 1, so each early exit leaves the summary in a defined
  // state.
  auto fail = [slots](uint16_t code) {
    StaSetErrorResults(code, slots);
    return uint16_t{1};
  };
  uint8_t tx = 0, tf = 0;
  if (uint16_t code = Tags(list, &tx)) return fail(code);
  if (uint16_t code = Tags(freq, &tf)) return fail(code);
  if (uint16_t code = Kinds(tx)) return fail(code);
  if (uint16_t code = Kinds(tf)) return fail(code);
  uint32_t n = 0, m = 0;
  if (McsGetListLength(list.folder, list.name, &n) != kMcsOk || McsGetListLength(freq.folder, freq.name, &m) != kMcsOk) {
    return fail(kStaInsufficientMemory);
  }
  if (n != m || n < 1 || n > kStaListLimit) return fail(kStaInvalidDimension);
  if (uint16_t code = StaPollInterrupt()) return fail(code);
  DecimalNumber total;
  if (StaSumList(freq, &total)) return fail(CodeOf(total));
  // All frequencies adding to 0 is reported with n = 0 and errors elsewhere; n has to be set after
  // fail, which overwrites it.
  if (IsZero(total)) {
    fail(kStaCalculation);
    s->n = StaDigit(0);
    return 1;
  }
  const DecimalNumber* x = Reals(list, n);
  const DecimalNumber* f = Reals(freq, n);
  if (x == nullptr || f == nullptr) return fail(kStaInsufficientMemory);
  DecimalNumber weight = StaDigit(0), sum = StaDigit(0), squares = StaDigit(0);
  for (uint32_t i = 0; i < n; ++i) {
    // Each frequency is checked before it is used, so 1.5 or -1 ends the summary at that element.
    if (uint16_t code = StaCheckNonNegInteger(f[i])) return fail(code);
    weight = weight + f[i];
    // For x = 2, 5 with frequencies 3, 1: weight 4, sum 11, mean 2.75, D = 6.75 and sampleSd =
    // √(6.75/3) = 1.5.
    sum = sum + x[i] * f[i];
    squares = squares + Square(x[i]) * f[i];
    if (uint16_t code = StaPollInterrupt()) return fail(code);
  }
  s->n = Normalised(weight);
  s->sum = Normalised(sum);
  s->sumSquares = Normalised(squares);
  if (IsError(s->n)) return fail(CodeOf(s->n));
  if (IsError(s->sum)) {
    for (int k = 1; k < 6; ++k) slots[k] = s->sum;
    return 0;
  }
  if (uint16_t code = StaPollInterrupt()) return fail(code);
  // No mean can be formed without weight; n and the two sums stay as computed.
  if (IsZero(s->n)) {
    s->mean = s->sigmaN = s->sampleSd = Err(kStaCalculation);
    return 1;
  }
  s->mean = Normalised(s->sum / s->n);
  if (IsError(s->mean) || IsError(s->sumSquares)) {
    const DecimalNumber bad = IsError(s->mean) ? s->mean : s->sumSquares;
    s->sumSquares = s->sigmaN = s->sampleSd = bad;
    return 0;
  }
  DecimalNumber d = StaDigit(0);
  for (uint32_t i = 0; i < n; ++i) {
    d = d + Square(x[i] - s->mean) * f[i];
    if (uint16_t code = StaPollInterrupt()) return fail(code);
  }
  return Deviations(d, s, true);
}

// Outputs are written before the codes are judged, so the caller's n, mean and deviation may hold
// error values when a code is answered. The length checks at the top return earlier and leave them
// untouched.
uint16_t StaSampleMeanSd(DecimalNumber* n, const StatListRef& list, const StatListRef& freq, uint16_t freqSwitch,
                         DecimalNumber* mean, DecimalNumber* sd, DecimalNumber* sum) {
  uint32_t count = 0;
  if (McsGetListLength(list.folder, list.name, &count) != kMcsOk) return kStaInsufficientMemory;
  if (count == 0) return kStaInvalidDimension;
  StatListSummary s;
  if (freqSwitch == 0) {
    StaSummarizeList(list, &s);
  } else {
    uint32_t m = 0;
    if (McsGetListLength(freq.folder, freq.name, &m) != kMcsOk) return kStaInsufficientMemory;
    if (m != count) return kStaInvalidDimension;
    StaSummarizeWeightedList(list, freq, &s);
  }
  *n = s.n;
  *mean = s.mean;
  *sd = s.sampleSd;
  // Handed on so that a caller can form the mean again with more digits, as the t tests do.
  if (sum != nullptr) *sum = s.sum;
  if (IsError(s.n)) return CodeOf(s.n);
  if (freqSwitch != 0) {
    // Needed only with frequencies; an unweighted n is the element count, already at least 1.
    if (uint16_t code = StaCheckPositiveInteger(s.n)) return code;
  }
  if (CodeOf(*mean) == kStaInsufficientMemory || CodeOf(*sd) == kStaInsufficientMemory) {
    return kStaInsufficientMemory;
  }
  return 0;
}

namespace {

// Σ term(x - x̄, y - ȳ) f over paired lists, f = 1 without frequencies.
template <class Term>
uint16_t SumOverPairs(const StatListRef& x, const StatListRef& y, const StatListRef& freq, uint16_t freqSwitch,
                      const DecimalNumber& meanX, const DecimalNumber& meanY, Term term, DecimalNumber* sum) {
  uint32_t n = 0, m = 0;
  if (McsGetListLength(x.folder, x.name, &n) != kMcsOk || McsGetListLength(y.folder, y.name, &m) != kMcsOk) {
    return kStaInsufficientMemory;
  }
  if (n != m) return kStaInvalidDimension;
  const DecimalNumber* a = Reals(x, n);
  const DecimalNumber* b = Reals(y, n);
  uint32_t fCount = 0;
  const DecimalNumber* f = freqSwitch != 0 ? StaRealArray(freq.folder, freq.name, &fCount) : nullptr;
  // The frequency list may be longer than the data, and the surplus is ignored; a shorter one is
  // refused because the loop reads n entries.
  if (a == nullptr || b == nullptr || (freqSwitch != 0 && (f == nullptr || fCount < n))) {
    return kStaInsufficientMemory;
  }
  DecimalNumber s = StaDigit(0);
  for (uint32_t i = 0; i < n; ++i) {
    // The term sees deviations from the means, not raw values, and the frequency multiplies its
    // result, so a squared residual is weighted once.
    DecimalNumber value = term(a[i] - meanX, b[i] - meanY);
    if (f != nullptr) {
      if (uint16_t code = StaCheckNonNegInteger(f[i])) return code;
      value = value * f[i];
    }
    s = s + value;
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  *sum = s;
  // The sum is stored even when it is an error value; the earlier returns leave the output
  // untouched.
  return CodeOf(s);
}

}  // namespace

// For x = 1, 2, 3 and y = 2, 4, 6 the means are 2 and 4, and the sum is 2 + 0 + 2 = 4.
uint16_t StaSumCrossDeviations(const StatListRef& x, const StatListRef& y, const StatListRef& freq,
                               uint16_t freqSwitch, const DecimalNumber& meanX, const DecimalNumber& meanY,
                               DecimalNumber* sum) {
  return SumOverPairs(x, y, freq, freqSwitch, meanX, meanY,
                      [](const DecimalNumber& dx, const DecimalNumber& dy) { return dx * dy; }, sum);
}

uint16_t StaSumSquaredResiduals(const StatListRef& x, const StatListRef& y, const StatListRef& freq,
                                uint16_t freqSwitch, const DecimalNumber& meanX, const DecimalNumber& meanY,
                                const DecimalNumber& b, DecimalNumber* sum) {
  // With the same lists and b = 2 each residual is 0. Capturing b by reference holds because the
  // lambda is used only during this call.
  return SumOverPairs(x, y, freq, freqSwitch, meanX, meanY,
                      [&b](const DecimalNumber& dx, const DecimalNumber& dy) { return Square(dy - b * dx); }, sum);
}

uint16_t StaCheckConfidence(const DecimalNumber& c) {
  if (IsError(c)) return CodeOf(c);
  // 0 is accepted and 1 is not, as a level of 1 would need an interval without ends.
  if (Less(c, StaDigit(0)) || GreaterEqual(c, StaDigit(1))) return kStaCalculation;
  // A value that does not compare (undefined, TRUE, FALSE) is no confidence level either.
  return BcdClassify(&c) == kDecimalFinite ? 0 : kStaCalculation;
}

uint16_t StaFinishStrict(DecimalNumber* x) {
  BcdNormalize(x);
  return StaCheckFinite(x);
}

uint16_t StaFinishLenient(DecimalNumber* x) {
  BcdNormalize(x);
  StaCheckFinite(x);
  return 0;
}

// The flush comes last, so only a value already accepted as a probability is turned into 0; 1E-120
// becomes 0.
uint16_t StaFinishPValue(DecimalNumber* x) {
  BcdNormalize(x);
  StaCheckFinite(x);
  if (uint16_t code = StaCheckProbability(*x)) return code;
  return StaFlushTiny(x);
}
