// The chi-square tests.
#include "apps/stat/engine/sta_chi_tests.h"

#include <vector>

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_chi_t.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_work.h"
#include "cas/core/app_entry.h"
#include "cas/core/stored_expr.h"
#include "numtext/decimal_arith.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"

using namespace sta_ops;

namespace {

// Names the scratch matrix that StaChiTest creates in kStaWorkFolder, TwoWay fills through Cells
// and CopyBack reads. It exists because the expected counts cannot overwrite the table while
// TwoWay still needs the observed ones.
constexpr char kExpectedWork[] = "sta_camt";
constexpr uint8_t kRealType = 1;

const DecimalNumber kZero = {};

// Turns a failed lookup into the memory code before address is touched. On success the element
// goes through StaElementRealValue, so the stored type decides how it is read.
uint16_t ValueOf(McsError located, uint32_t size, const uint8_t* address, uint8_t type, DecimalNumber* out) {
  if (located != kMcsOk) return kStaInsufficientMemory;
  return StaElementRealValue(address, size, type, out);
}

uint16_t ListValue(const StatListRef& list, uint32_t index, DecimalNumber* out) {
  uint32_t size = 0;
  uint8_t* address = nullptr;
  uint8_t type = 0;
  // The lookup is a statement of its own because it fills size, address and type. Nested in the
  // ValueOf call, those arguments could be read before they were set, since C++ leaves argument
  // evaluation order open.
  const McsError located = McsGetListElement(list.folder, list.name, index, &size, &address, &type);
  return ValueOf(located, size, address, type, out);
}

uint16_t MatrixValue(const StatListRef& matrix, uint32_t row, uint32_t column, DecimalNumber* out) {
  uint32_t size = 0;
  uint8_t* address = nullptr;
  uint8_t type = 0;
  const McsError located = McsGetMatrixElement(matrix.folder, matrix.name, row, column, &size, &address, &type);
  return ValueOf(located, size, address, type, out);
}

// Stores the value as a real element of fixed size; a store failure of any kind comes back as
// kStaInsufficientMemory.
uint16_t WriteMatrixElement(const StatListRef& matrix, uint32_t row, uint32_t column, const DecimalNumber& value) {
  return McsSetMatrixElement(matrix.folder, matrix.name, sizeof value, row, column, kRealType, &value) == kMcsOk
             ? 0
             : kStaInsufficientMemory;
}

// The p-value of a table: the upper tail from chi2 on, bounded by 1E11. A statistic beyond the
// bound leaves a tail below any representable probability for every table main memory can hold.
uint16_t TableProbability(const DecimalNumber& chiSquare, const DecimalNumber& df, DecimalNumber* p) {
  static const DecimalNumber kUpper = StaConstant("1E11");
  // The early return also keeps the bounds in order: StaChiCD answers 16 when lower is above
  // upper. A statistic of exactly 1E11 still goes through it.
  if (Greater(chiSquare, kUpper)) {
    *p = kZero;
    return 0;
  }
  StatChiParams chi = {};
  chi.angleUnit = 1;
  chi.lower = chiSquare;
  chi.upper = kUpper;
  chi.df = df;
  if (uint16_t code = StaChiCD(0, &chi)) return code;
  *p = chi.probability;
  BcdNormalize(p);
  StaCheckFinite(p);
  if (uint16_t code = StaCheckProbability(*p)) return code;
  return StaFlushTiny(p);
}

// Stores chi2 and df, normalised; the first code of StaCheckFinite on them.
uint16_t FinishStatistic(const DecimalNumber& chiSquare, const DecimalNumber& df, DecimalNumber* chiOut,
                         DecimalNumber* dfOut) {
  *chiOut = chiSquare;
  *dfOut = df;
  BcdNormalize(chiOut);
  BcdNormalize(dfOut);
  if (uint16_t code = StaCheckFinite(chiOut)) return code;
  return StaCheckFinite(dfOut);
}

// Adds (o - e)^2 / e over the pairs and stores each term in the contributions list as it goes; o =
// 12 and e = 10 give 4 / 10 = 0.4. The caller has already matched the lengths and created that
// list, and it deletes the list if a code comes back. The record's chiSquare is set only after the
// probability has passed its checks.
uint16_t GoodnessOfFit(StatChiGOFParams* r, uint32_t n) {
  DecimalNumber chiSquare = kZero;
  for (uint32_t i = 0; i < n; ++i) {
    DecimalNumber o, e;
    if (uint16_t code = ListValue(r->observed, i, &o)) return code;
    if (uint16_t code = ListValue(r->expected, i, &e)) return code;
    if (uint16_t code = StaCheckNonNegInteger(o)) return code;
    // Must come before the division below, because e is the divisor.
    if (uint16_t code = StaCheckPositive(e)) return code;
    DecimalNumber d = o;
    if (uint16_t code = BcdSubtractExact(&d, &e)) return code;
    if (uint16_t code = StaPollInterrupt()) return code;
    d = d * d / e;
    if (uint16_t code = StaResultCode(&d)) return code;
    if (StaWriteListReal(r->contributions.folder, r->contributions.name, i, d)) return kStaInsufficientMemory;
    if (uint16_t code = BcdAddExact(&chiSquare, &d)) return code;
  }
  StatChiParams chi = {};
  chi.angleUnit = 1;
  chi.lower = chiSquare;
  // The upper tail is taken up to the largest bound here, where TableProbability stops at 1E11.
  chi.upper = StaLargestBound();
  chi.df = r->df;
  if (uint16_t code = StaChiCD(0, &chi)) return code;
  r->p = chi.probability;
  BcdNormalize(&r->p);
  StaCheckFinite(&r->p);
  if (uint16_t code = StaCheckProbability(r->p)) return code;
  if (uint16_t code = StaFlushTiny(&r->p)) return code;
  r->chiSquare = chiSquare;
  return 0;
}

// The cells of the table and of the work matrix. When every count is a real stored one after
// another both are read in place; otherwise element by element through the store, since the
// evaluation of a stored expression may move main memory.
struct Cells {
  const StatListRef& table;
  uint32_t columns;
  DecimalNumber* counts = nullptr;
  DecimalNumber* work = nullptr;

  // The work matrix must exist before this runs, since its address is taken here. If either
  // address is unavailable both pointers end up null, so the two matrices are never accessed in
  // different ways.
  Cells(const StatListRef& m, uint32_t c) : table(m), columns(c) {
    counts = StaRealArray(m.folder, m.name);
    if (counts != nullptr) work = StaRealArray(kStaWorkFolder, kExpectedWork);
    if (work == nullptr) counts = nullptr;
  }
  uint16_t Count(uint32_t i, uint32_t j, DecimalNumber* out) const {
    if (counts == nullptr) return MatrixValue(table, i, j, out);
    *out = counts[i * columns + j];
    return 0;
  }
  uint16_t ReadWork(uint32_t i, uint32_t j, DecimalNumber* out) const {
    if (work == nullptr) return StaReadMatrixReal(kStaWorkFolder, kExpectedWork, i, j, out);
    *out = work[i * columns + j];
    return 0;
  }
  uint16_t WriteWork(uint32_t i, uint32_t j, const DecimalNumber& value) const {
    if (work == nullptr) return StaWriteMatrixReal(kStaWorkFolder, kExpectedWork, i, j, value);
    work[i * columns + j] = value;
    return 0;
  }
  // The expected counts over the table.
  uint16_t CopyBack(uint32_t rows) const {
    for (uint32_t i = 0; i < rows; ++i) {
      for (uint32_t j = 0; j < columns; ++j) {
        DecimalNumber expected;
        if (uint16_t code = ReadWork(i, j, &expected)) return code;
        if (counts != nullptr) {
          counts[i * columns + j] = expected;
        } else if (uint16_t code = WriteMatrixElement(table, i, j, expected)) {
          return code;
        }
        if (uint16_t code = StaPollInterrupt()) return code;
      }
    }
    return 0;
  }
};

// The expected counts of a table of r > 1 rows into the work matrix, with chi2; the row totals
// wait in the work matrix's last column until the last column's counts replace them.
uint16_t TwoWay(const Cells& cells, uint32_t rows, DecimalNumber* chiSquare) {
  const uint32_t columns = cells.columns;
  DecimalNumber total = kZero;
  for (uint32_t i = 0; i < rows; ++i) {
    DecimalNumber t = kZero;
    for (uint32_t j = 0; j < columns; ++j) {
      DecimalNumber v;
      if (uint16_t code = cells.Count(i, j, &v)) return code;
      // Later passes reread the counts without this test and rely on it having covered every cell.
      if (uint16_t code = StaCheckNonNegInteger(v)) return code;
      t = t + v;
      if (uint16_t code = StaResultCode(&t)) return code;
      if (uint16_t code = StaPollInterrupt()) return code;
    }
    // An empty row would make all its expected counts zero, and t is a divisor below. The same
    // holds for an empty column.
    if (IsZero(t)) return kStaCalculation;
    if (uint16_t code = cells.WriteWork(i, columns - 1, t)) return code;
    total = total + t;
  }
  static const DecimalNumber kScale = StaConstant("1E50");
  const DecimalNumber largest = StaLargestBound();
  *chiSquare = kZero;
  // Columns must be taken in ascending order, because the last one holds the row totals that every
  // earlier column needs.
  for (uint32_t j = 0; j < columns; ++j) {
    DecimalNumber u = kZero;
    for (uint32_t l = 0; l < rows; ++l) {
      DecimalNumber v;
      if (uint16_t code = cells.Count(l, j, &v)) return code;
      u = u + v;
      if (uint16_t code = StaPollInterrupt()) return code;
    }
    if (uint16_t code = StaResultCode(&u)) return code;
    if (IsZero(u)) return kStaCalculation;
    for (uint32_t l = 0; l < rows; ++l) {
      DecimalNumber t;
      // In the last column this read must precede the WriteWork below, which replaces the total of
      // this row in the same cell.
      if (uint16_t code = cells.ReadWork(l, columns - 1, &t)) return code;
      // Expected count is column total times row total over grand total: u = 4, t = 6 and total =
      // 20 give 1.2. Comparing u with largest / t finds out whether u * t would pass the largest
      // bound without forming it; if so, both factors are scaled down by 1E50 and the result is
      // scaled back in two steps.
      const DecimalNumber expected =
          Less(u, largest / t) ? u * t / total : t / kScale * (u / kScale) / total * kScale * kScale;
      if (uint16_t code = cells.WriteWork(l, j, expected)) return code;
      DecimalNumber o;
      if (uint16_t code = cells.Count(l, j, &o)) return code;
      // o / s - s with s = sqrt(E) is (o - E) / s without squaring a large count; a count equal
      // to its expectation adds exactly nothing, whatever the root's rounding.
      if (!Equal(o, expected)) {
        const DecimalNumber s = Sqrt(expected);
        // With o = 8 and E = 4, s is 2 and the term is 8 / 2 - 2 = 2; its square, 4, equals (8 -
        // 4)^2 / 4.
        const DecimalNumber term = o / s - s;
        *chiSquare = *chiSquare + term * term;
      }
      if (uint16_t code = StaResultCode(chiSquare)) return code;
      if (uint16_t code = StaPollInterrupt()) return code;
    }
  }
  return 0;
}

}  // namespace

// Sums the first k elements of one row. The total is checked once at the end, and k = 0 yields
// zero.
uint16_t StaMatrixRowSum(const char* folder, const char* name, uint32_t row, uint32_t k, DecimalNumber* out) {
  *out = kZero;
  for (uint32_t j = 0; j < k; ++j) {
    DecimalNumber v;
    if (uint16_t code = MatrixValue({folder, name}, row, j, &v)) return code;
    *out = *out + v;
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  return StaResultCode(out);
}

uint16_t StaChiGOFTest(uint32_t, StatChiGOFParams* r) {
  SysBeginBusy();
  uint32_t n = 0, expectedLength = 0;
  if (McsGetListLength(r->observed.folder, r->observed.name, &n) != kMcsOk ||
      McsGetListLength(r->expected.folder, r->expected.name, &expectedLength) != kMcsOk) {
    return kStaInsufficientMemory;
  }
  if (n == 0 || n != expectedLength) return kStaInvalidDimension;
  // The degrees of freedom come from the caller and are not derived from n. They are checked
  // before the contributions list is created, so a bad value leaves no list to remove.
  if (uint16_t code = StaCheckPositiveInteger(r->df)) return code;
  const StatListRef& contributions = r->contributions;
  if (McsCreateList(contributions.folder, contributions.name, sizeof(DecimalNumber), n, kRealType) != kMcsOk) {
    McsDeleteVariable(contributions.folder, contributions.name);
    return kStaInsufficientMemory;
  }
  if (uint16_t code = GoodnessOfFit(r, n)) {
    McsDeleteVariable(contributions.folder, contributions.name);
    return code;
  }
  return FinishStatistic(r->chiSquare, r->df, &r->chiSquare, &r->dfOut);
}

// Replaces the counts in the caller's matrix with the expected counts and returns chi2, df and p.
// A single row takes its own path, since (rows - 1) * (columns - 1) would give it no degrees of
// freedom.
uint16_t StaChiTest(uint32_t, StatChiTestParams* r) {
  SysBeginBusy();
  const StatListRef& m = r->matrix;
  uint8_t tags = 0;
  const McsError typesError = McsGetMatrixElementTypes(m.folder, m.name, &tags);
  if (typesError == kMcsErrVarNotFound || typesError == kMcsErrFolderNotFound) return kStaUndefinedVariable;
  if (typesError != kMcsOk) return kStaInsufficientMemory;
  if (tags & kStaTagComplex) return kStaDomain;
  if ((tags & (kStaTagText | kStaTagText6)) || tags == 0) return kStaIncorrectArgument;
  uint32_t rows = 0, columns = 0;
  if (McsGetMatrixDims(m.folder, m.name, &rows, &columns) != kMcsOk) return kStaInsufficientMemory;
  if (rows == 0 || columns == 0) return kStaInvalidDimension;
  // One column would give zero degrees of freedom.
  if (columns == 1) return kStaDomain;
  StaWorkScope work{kExpectedWork};
  if (uint16_t code = StaCreateWorkMatrix(kExpectedWork, rows, columns)) return code;
  if (rows == 1) return StaChiTestOneRow(r, columns);

  const Cells cells(m, columns);
  DecimalNumber chiSquare;
  if (uint16_t code = TwoWay(cells, rows, &chiSquare)) return code;
  // A table of 3 rows and 4 columns has 2 * 3 = 6 degrees of freedom.
  const DecimalNumber df = StaFromInt(static_cast<int32_t>((rows - 1) * (columns - 1)));
  if (uint16_t code = TableProbability(chiSquare, df, &r->p)) return code;
  // Comes after the probability, so that a failure there leaves the observed counts in place.
  if (uint16_t code = cells.CopyBack(rows)) return code;
  // cells may still hold the address of this matrix and must not be used from here on.
  McsDeleteVariable(kStaWorkFolder, kExpectedWork);
  if (uint16_t code = FinishStatistic(chiSquare, df, &r->chiSquare, &r->df)) return code;
  // When every count equals its expectation chi2 is zero and the whole distribution lies above it,
  // so p is set to exactly 1.
  if (LessEqual(r->chiSquare, kZero)) r->p = StaDigit(1);
  return 0;
}

// Tests one row against equal shares: counts 10, 20 and 30 have an expected count of 20 each, chi2
// = 5 + 0 + 5 = 10 and df = 2.
uint16_t StaChiTestOneRow(StatChiTestParams* r, uint32_t columns) {
  const StatListRef& m = r->matrix;
  DecimalNumber total;
  if (uint16_t code = StaMatrixRowSum(m.folder, m.name, 0, columns, &total)) return code;
  // A row of zeros has no expected counts: the same answer as an empty row of a larger table.
  if (IsZero(total)) return kStaCalculation;
  const DecimalNumber expected = total / StaFromInt(static_cast<int32_t>(columns));
  DecimalNumber chiSquare = kZero;
  for (uint32_t i = 0; i < columns; ++i) {
    DecimalNumber o;
    if (uint16_t code = MatrixValue(m, 0, i, &o)) return code;
    // Only negative counts are refused here; unlike TwoWay, this path accepts fractions.
    if (Less(o, kZero)) return kStaDomain;
    const DecimalNumber d = o - expected;
    chiSquare = chiSquare + d * d / expected;
    if (uint16_t code = StaResultCode(&chiSquare)) return code;
    // Overwriting the count at once is possible because the total was taken before the loop and
    // each count is read only once within it.
    if (uint16_t code = WriteMatrixElement(m, 0, i, expected)) return code;
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  const DecimalNumber df = StaFromInt(static_cast<int32_t>(columns - 1));
  if (uint16_t code = TableProbability(chiSquare, df, &r->p)) return code;
  if (uint16_t code = FinishStatistic(chiSquare, df, &r->chiSquare, &r->df)) return code;
  if (LessEqual(r->chiSquare, kZero)) r->p = StaDigit(1);
  return 0;
}
