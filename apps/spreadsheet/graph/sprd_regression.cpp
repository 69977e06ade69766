/*
 * Fits trend models to the rows of a graph's table and turns each fit into a curve that can be
 * drawn and named. SprdMakeRegressionModel picks the model class, and a curve's Update checks for
 * enough points and then calls Fit. Most kinds go through shared lists in "system" and the
 * statistics engine, while the quintic solves its own least squares. Either way a fit yields two
 * formulas: one in display units, which is drawn, and one in the cells' units, which becomes the
 * curve's name. The virtual IsExcluded decides which rows count, so the point counts and the lists
 * copied for the engine follow the rule of the model's kind.
 */
#include "apps/spreadsheet/graph/sprd_regression.h"

#include <new>
#include <vector>

#include "apps/geometry/figures/geo_expr_function.h"
#include "apps/geometry/math/geo_solve.h"
#include "apps/spreadsheet/graph/sprd_graph_views.h"
#include "apps/spreadsheet/ui/sprd_window.h"
#include "apps/stat/app/stat_calc.h"
#include "apps/stat/app/stat_calc_params.h"
#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/stat_result_codes.h"
#include "cas/applayer/heap_services.h"
#include "cas/core/cas_ops.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_backend.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "storage/sys_busy_scope.h"

namespace {

constexpr char kSystem[] = "system";
constexpr char kXList[] = "SprdXLST";
constexpr char kYList[] = "SprdYLST";
constexpr char kFreqList[] = "SprdFREQ";
constexpr uint8_t kRealElement = 1;
constexpr int kErrBreak = 1;
constexpr int kErrMemory = 4;
constexpr int kErrBrokenSeries = 34;
constexpr int kErrReference = 33;
constexpr int kStatOpenResults = 3210;
constexpr int kOpExp = 18;
constexpr int kOpLn = 19;
// The coefficients are read from five consecutive variable codes starting at 0xE486, so a is
// 0xE486 and e is 0xE48A.
constexpr int kOpSin = 21;
// The engine's result variables of the coefficients a to e.
constexpr uint16_t kCoefficientVar = 0xE486;
constexpr int kCoefficients = 5;

// What a regression number asks of the engine: its calculation, the least count of valid
// points it needs (more than this), and the coefficients (bit 0 a .. bit 4 e) that carry the
// table's display exponent back into the cells' units.
struct StatKindRow {
  // The bits mark the coefficients that grow in proportion to y. For a·sin(bx+c)+d these are a and
  // d, hence 0x09; for the logistic only c, hence 0x04. Marking a coefficient inside an exponent
  // or a sine would change the curve's shape instead of its units.
  int engineKind;
  int minimum;
  uint8_t scaled;
};

// The rows are indexed by regression number minus one, so their order must match
// SprdRegressionKind. The quintic row keeps later kinds in place although that fit bypasses the
// engine. A number outside 1 to 12 gives null, which callers must test.
const StatKindRow* RowOf(int kind) {
  static const StatKindRow rows[] = {
      {3, 1, 0x03},   // 1 Linear
      {5, 2, 0x07},   // 2 Quadratic
      {6, 3, 0x0F},   // 3 Cubic
      {7, 4, 0x1F},   // 4 Quartic
      {0, 5, 0x00},   // 5 Quintic: own fit
      {9, 1, 0x01},   // 6 Exponential
      {8, 1, 0x03},   // 7 Logarithmic
      {11, 1, 0x01},  // 8 Power
      {4, 2, 0x03},   // 9 MedMed
      {10, 1, 0x01},  // 10 abExponential
      {12, 3, 0x09},  // 11 Sinusoidal
      {13, 2, 0x04},  // 12 Logistic
  };
  return kind >= 1 && kind <= 12 ? &rows[kind - 1] : nullptr;
}

DecimalNumber Tiny() {
  DecimalNumber d(1);
  SprdScale10(&d, -10);
  return d;
}

// The comparison is signed against 1e-10, so zero and every negative value count as too small
// along with tiny positive ones.
bool BelowTiny(const DecimalNumber& v) { return v < Tiny(); }

ExprHandle Num(const DecimalNumber& v) { return ExprHandle(v); }

ExprHandle NameX() {
  ExprHandle x;
  x.SetTree(CasHeapName("x"));
  return x;
}

ExprHandle Mul(const ExprHandle& a, const ExprHandle& b) { return a.Apply2(kOpProduct, b); }
ExprHandle Add(const ExprHandle& a, const ExprHandle& b) { return a.Apply2(kOpSum, b); }
ExprHandle Pow(const ExprHandle& a, const ExprHandle& b) { return a.Apply2(kOpPower, b); }

// c[0] + c[1] x + ... + c[n-1] x^(n-1).
ExprHandle Polynomial(const DecimalNumber* c, int n) {
  const ExprHandle x = NameX();
  ExprHandle sum = Num(c[0]);
  for (int k = 1; k < n; ++k) {
    const ExprHandle term = k == 1 ? Mul(Num(c[k]), x) : Mul(Num(c[k]), Pow(x, ExprHandle(k)));
    sum = Add(sum, term);
  }
  return sum;
}

// The formula of a regression number over the coefficients a to e.
ExprHandle Formula(int kind, const DecimalNumber* k) {
  const ExprHandle x = NameX();
  const ExprHandle a = Num(k[0]), b = Num(k[1]), c = Num(k[2]), d = Num(k[3]);
  switch (kind) {
    case kSprdRegLinear:
      // Set-up flag 51 swaps the roles of a and b: with a = 2 and b = 3 the line is 2 + 3x when
      // the flag is 1, otherwise 2x + 3. Both coefficients are scaled in the kind table, so the
      // unit conversion holds for either form.
      if (StupGetFlag(51) == 1) return Add(a, Mul(b, x));
      return Add(Mul(a, x), b);
    case kSprdRegMedMed: return Add(Mul(a, x), b);
    case kSprdRegQuadratic:
    case kSprdRegCubic:
    case kSprdRegQuartic: {
      // The engine gives the highest power first.
      DecimalNumber ascending[kCoefficients];
      // This relies on the regression number being the degree. For the quadratic, k = {a, b, c}
      // becomes {c, b, a}; the quartic fills all five places.
      for (int i = 0; i <= kind; ++i) ascending[i] = k[kind - i];
      return Polynomial(ascending, kind + 1);
    }
    case kSprdRegExponential: return Mul(a, Mul(b, x).Apply1(kOpExp));
    case kSprdRegLogarithmic: return Add(a, Mul(b, x.Apply1(kOpLn)));
    case kSprdRegPower: return Mul(a, Pow(x, b));
    case kSprdRegAbExponential: return Mul(a, Pow(b, x));
    case kSprdRegSinusoidal: return Add(Mul(a, Add(Mul(b, x), c).Apply1(kOpSin)), d);
    case kSprdRegLogistic: {
      // The logistic c / (1 + a·e^(-bx)) is built as a product with a power of -1, so b is negated
      // before it enters the exponent.
      const ExprHandle minusB = Num(k[1].UnaryMinus());
      const ExprHandle denominator = Add(ExprHandle(1), Mul(a, Mul(minusB, x).Apply1(kOpExp)));
      return Mul(c, Pow(denominator, ExprHandle(-1)));
    }
    default: return ExprHandle();
  }
}

}  // namespace

SprdWindow* SprdFindSheetWindow(AppFrame* frame) {
  // The cast gives null when the window found under that number is of another class.
  AppWindow* w = frame ? frame->FindWindowByNumber(SprdWindow::kNumber) : nullptr;
  return w ? dynamic_cast<SprdWindow*>(w) : nullptr;
}

// ---------------------------------------------------------------------------
// The model base

SprdRegressionModel::SprdRegressionModel(const SprdGraphDataRef& given) { data = given; }

SprdRegressionModel::~SprdRegressionModel() { data.Release(); }

int SprdRegressionModel::PointCount() { return data.IsSet() ? data->GetRowCount() : 0; }

// When there is no table or the cell is absent, the result is false and *out keeps its old value,
// so callers must test the result first.
bool SprdRegressionModel::X(int i, DecimalNumber* out) {
  if (!data.IsSet() || !data->IsPresent(i, 0)) return false;
  data->GetValue(out, i, 0);
  return true;
}

bool SprdRegressionModel::Y(int i, DecimalNumber* out) {
  if (!data.IsSet() || !data->IsPresent(i, 1)) return false;
  data->GetValue(out, i, 1);
  return true;
}

bool SprdRegressionModel::IsExcluded(int i) {
  DecimalNumber y;
  return !Y(i, &y);
}

// Both halves are tested besides IsExcluded, because a model may exclude nothing and still have
// rows with gaps.
int SprdRegressionModel::CountValid() {
  const int n = PointCount();
  int count = 0;
  DecimalNumber x, y;
  for (int i = 0; i < n; ++i)
    if (!IsExcluded(i) && X(i, &x) && Y(i, &y)) ++count;
  return count;
}

// Too few points takes precedence. The excluded answer means that a complete point is being left
// out, such as one with y = 0 in a power regression; a row with a missing half does not trigger
// it.
int SprdRegressionModel::Check() {
  if (!IsValid()) return kSprdFitTooFew;
  const int n = PointCount();
  DecimalNumber x, y;
  for (int i = 0; i < n; ++i)
    if (IsExcluded(i) && X(i, &x) && Y(i, &y)) return kSprdFitExcluded;
  return kSprdFitUsable;
}

// Only a joined table whose right part is a column range has an exponent here. Any other table
// gives 0, which makes the conversion between the two units a no-op.
int SprdRegressionModel::ScaleExponent() {
  if (!data.IsSet() || data->GetKind() != kSprdDataJoined) return 0;
  const SprdGraphDataRef& right = static_cast<SprdJoinedData*>(data.Get())->Right();
  if (!right.IsSet() || right->GetKind() != kSprdDataColumnRange) return 0;
  return right->GetScale();
}

int SprdRegressionModel::SprdCopyStatLists(int engineKind, bool show) {
  SysBusyScope busy;
  const int rows = PointCount();
  const int columns = data.IsSet() ? data->GetColumnCount() : 0;
  // The lists are created at their final length, so this count must use the same IsExcluded test
  // as the copying loop below, where index advances once per row in use.
  uint32_t used = 0;
  for (int i = 0; i < rows; ++i)
    if (!IsExcluded(i)) ++used;
  for (const char* name : {kXList, kYList, kFreqList})
    if (McsCreateList(kSystem, name, sizeof(DecimalNumber), used, kRealElement) != kMcsOk) return kErrMemory;
  const char* targets[3] = {kXList, kYList, kFreqList};
  uint32_t index = 0;
  for (int i = 0; i < rows; ++i) {
    if (SysPendingInterrupt() != 0) return kErrBreak;
    if (IsExcluded(i)) {
      // Gaps before the first point in use are passed over without the check for half points, and
      // a single column has no pair to break.
      if (columns == 1 || index == 0) continue;
      DecimalNumber x, y;
      // A point with one half only would shift one list against the other.
      if (X(i, &x) != Y(i, &y)) return kErrBrokenSeries;
      continue;
    }
    if (columns == 1) {
      // A single column gets its row number as x, and skipped rows leave gaps: with rows 0 and 2
      // in use, x is 1 and 3 while the list positions are 0 and 1.
      const DecimalNumber position(i + 1);
      DecimalNumber y;
      data->GetShownValue(&y, i, 0);
      McsSetListElement(kSystem, kXList, sizeof position, index, kRealElement, &position);
      McsSetListElement(kSystem, kYList, sizeof y, index, kRealElement, &y);
    } else {
      for (int c = 0; c < columns && c < 3; ++c) {
        DecimalNumber v;
        data->GetShownValue(&v, i, c);
        McsSetListElement(kSystem, targets[c], sizeof v, index, kRealElement, &v);
      }
    }
    ++index;
  }
  StatCalc calc;
  calc.SetXList(kSystem, kXList, false);
  calc.SetYList(kSystem, kYList, false);
  // The frequency list is created in every case but handed to the engine only for a table of
  // exactly three columns.
  if (columns == 3) calc.SetFreq(kSystem, kFreqList, false, false);
  else calc.SetFreq(nullptr, nullptr, true, false);
  calc.SetKind(engineKind, false);
  // Each step runs only when the one before gave 0, so the first error code is the one returned.
  // The work lists are deleted on success and on failure alike.
  uint16_t code = calc.Run(true);
  if (code == 0) code = calc.StoreResults();
  if (code == 0) {
    const char residual[3] = {static_cast<char>(stat_result::kResidual >> 8),
                              static_cast<char>(stat_result::kResidual & 0xFF), 0};
    code = calc.MakeResidualList(kSystem, residual);
  }
  calc.DeleteWorkLists();
  if (code != 0) return code;
  if (show) {
    StatCalcParams params;
    // A failure here concerns only the results display: the error is shown at once and 0 is
    // returned, so the fit itself still counts.
    if (params.Load() != 0) {
      SysShowError(kErrReference, 0);
      return 0;
    }
    // Kind 14 only selects how the linear results are shown, under the same flag that Formula
    // reads. The calculation ran as kind 3, and the sheet window is told 3.
    const int shown = engineKind == 3 && StupGetFlag(51) == 1 ? 14 : engineKind;
    SprdShowStatResults(kStatOpenResults, params, shown, 0);
    if (SprdWindow* sheet = SprdFindSheetWindow(CurrentAppFrame())) sheet->SetStatKind(engineKind);
  }
  return 0;
}

bool SprdRegressionModel::PolyFit(int degree, ExprHandle* cells, ExprHandle* display) {
  const int n = degree + 1;
  // The sums of the normal equations: s[k] adds up x^k and t[k] adds up y·x^k. Degree 5 needs s[0]
  // to s[10] and t[0] to t[5].
  std::vector<DecimalNumber> s(static_cast<size_t>(2 * degree + 1)), t(static_cast<size_t>(n));
  bool complete = true;
  const int rows = PointCount();
  for (int i = 0; i < rows && complete; ++i) {
    DecimalNumber x, y;
    if (!X(i, &x) || !Y(i, &y)) {
      // One row lacking x or y fails the whole fit, unlike the engine's route, which can skip
      // rows. Seven rows with one gap still pass IsValid for a quintic (6 > 5) but end here.
      complete = false;
      break;
    }
    DecimalNumber power(1);
    for (int k = 0; k <= 2 * degree; ++k) {
      s[static_cast<size_t>(k)] += power;
      if (k <= degree) t[static_cast<size_t>(k)] += y * power;
      power = power * x;
    }
  }
  std::vector<DecimalNumber> a(static_cast<size_t>(n * n)), c(static_cast<size_t>(n));
  // Entry (i, j) is the sum of x^(i+j), so the matrix is symmetric and is filled from s alone.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a[static_cast<size_t>(i * n + j)] = s[static_cast<size_t>(i + j)];
  int32_t singular = 0;
  const int status = GeoSolveLinear(n, a.data(), t.data(), c.data(), &singular, n);
  if (!complete || status != 0 || singular != 0) return false;
  // A coefficient below 1e-30 in magnitude becomes an exact zero, while an error or special value
  // fails the fit.
  DecimalNumber limit(1);
  SprdScale10(&limit, -30);
  for (DecimalNumber& v : c) {
    if (v.ErrorCode() != 0 || v.IsSpecial()) return false;
    DecimalNumber magnitude = v;
    BcdAbs(&magnitude);
    if (magnitude < limit) v = DecimalNumber();
  }
  coefficients = c;
  *cells = Polynomial(c.data(), n);
  // This fit ran on raw values, so the conversion goes from cells to display, opposite to the
  // engine's route. Coefficient k is multiplied by 10^(k·first - scale): with scale 3 and first 2,
  // c1 is divided by 10 and c2 multiplied by 10.
  const int scale = ScaleExponent();
  const int first = data->GetFirstColumnScale();
  for (int k = 0; k < n; ++k) {
    SprdScale10(&c[static_cast<size_t>(k)], -scale);
    SprdScale10(&c[static_cast<size_t>(k)], k * first);
  }
  *display = Polynomial(c.data(), n);
  return cells->IsValid() && display->IsValid();
}

// ---------------------------------------------------------------------------
// The engine's models

SprdStatRegressionModel::SprdStatRegressionModel(const SprdGraphDataRef& given, int kind)
    : SprdRegressionModel(given), kind_(kind) {}

bool SprdStatRegressionModel::IsExcluded(int i) {
  DecimalNumber x, y;
  const bool hasY = Y(i, &y);
  // Exponentials need y of at least 1e-10, and the power model needs that of x as well. The other
  // kinds, the logarithm included, ask only for a y here.
  switch (kind_) {
    case kSprdRegExponential:
    case kSprdRegAbExponential: return !hasY || BelowTiny(y);
    case kSprdRegPower: return !hasY || !X(i, &x) || BelowTiny(x) || BelowTiny(y);
    default: return !hasY;
  }
}

bool SprdStatRegressionModel::IsValid() {
  const StatKindRow* row = RowOf(kind_);
  return row && CountValid() > row->minimum;
}

namespace {

// The engine's fit of a regression number: the display-units formula from the coefficients
// as read (the lists held shown values), the cells'-units one from the scaled coefficients.
bool FitThroughEngine(SprdRegressionModel* model, int kind, ExprHandle* cells, ExprHandle* display, bool show) {
  const StatKindRow* row = RowOf(kind);
  if (!row) return false;
  model->lastError = model->SprdCopyStatLists(row->engineKind, show);
  if (model->lastError != 0) return false;
  // The engine worked on shown values, so these coefficients give the display formula, and they
  // are stored before k is scaled in place. With scale 3, a display fit of 2·e^(0.5x) becomes
  // 2000·e^(0.5x) for the cells.
  DecimalNumber k[kCoefficients];
  for (int i = 0; i < kCoefficients; ++i) StaReadResultVar(static_cast<uint16_t>(kCoefficientVar + i), &k[i]);
  model->coefficients.assign(k, k + kCoefficients);
  *display = Formula(kind, k);
  const int scale = model->ScaleExponent();
  if (scale != 0) {
    BcdBackendScope handheld;
    for (int i = 0; i < kCoefficients; ++i)
      if (row->scaled & (1u << i)) SprdScale10(&k[i], scale);
  }
  *cells = Formula(kind, k);
  return display->IsValid() && cells->IsValid();
}

}  // namespace

bool SprdStatRegressionModel::Fit(ExprHandle* cells, ExprHandle* display, bool show) {
  lastError = 0;
  return FitThroughEngine(this, kind_, cells, display, show);
}

SprdPolyRegressionModel::SprdPolyRegressionModel(const SprdGraphDataRef& given, int d)
    : SprdRegressionModel(given), degree(d) {}

bool SprdPolyRegressionModel::IsExcluded(int i) {
  // Nothing is excluded for the quintic because PolyFit walks all rows itself and refuses gaps.
  if (Kind() == kSprdRegQuintic) return false;
  return SprdRegressionModel::IsExcluded(i);
}

bool SprdPolyRegressionModel::Fit(ExprHandle* cells, ExprHandle* display, bool show) {
  lastError = 0;
  // A failed quintic leaves lastError at 0, so the return value is what tells failure.
  if (Kind() == kSprdRegQuintic) return PolyFit(degree, cells, display);
  return FitThroughEngine(this, Kind(), cells, display, show);
}

SprdRegressionModel* SprdMakeRegressionModel(int kind, const SprdGraphDataRef& series) {
  // The regression numbers 2 to 5 double as the degree. They must be caught before the table
  // lookup, which would accept them too. The caller owns the new model.
  if (kind >= kSprdRegQuadratic && kind <= kSprdRegQuintic) return new SprdPolyRegressionModel(series, kind);
  if (!RowOf(kind)) return nullptr;
  return new SprdStatRegressionModel(series, kind);
}

// ---------------------------------------------------------------------------
// The curve

MbString SprdCurveText(const ExprHandle& expression) {
  if (expression.IsEmpty()) return MbString();
  // The work is done on a copy so that the curve's own expression stays unsimplified. The names
  // are hidden before evaluation and restored before the text is made.
  ExprHandle copy(expression);
  GeoHideVarNames(&copy);
  if (copy.IsValid()) copy.Evaluate();
  GeoShowVarNames(&copy);
  return copy.ToText();
}

SprdRegressionCurve::SprdRegressionCurve(SprdRegressionModel* model, bool show) : model_(model) {
  Update(show);
  // This clears the state bits 0x5000, sets 0x2000 and keeps the rest: 0x5001 becomes 0x2001.
  SetState(static_cast<uint16_t>((State() & 0xAFFF) | 0x2000));
}

SprdRegressionCurve::~SprdRegressionCurve() {
  if (model_) model_->data.Release();
  delete model_;
  expression_ = ExprHandle();
}

// Only a successful fit replaces the expression and the equation, so after a failure or with too
// few points both keep their previous values and only the attributes change.
void SprdRegressionCurve::Update(bool show) {
  if (!model_ || !model_->IsValid()) {
    SetAttributeBits(kGeoAttrVisible | kGeoAttrDefined, false);
    return;
  }
  ExprHandle cells, display;
  if (model_->Fit(&cells, &display, show)) {
    expression_ = display;
    SetExpression(display);
    equation_ = SprdCurveText(cells);
    SetAttributeBits(kGeoAttrVisible | kGeoAttrDefined, true);
  } else {
    SetAttributeBits(kGeoAttrVisible, false);
    SetAttributeBits(kGeoAttrDefined, true);
  }
}

// ---------------------------------------------------------------------------
// The pasted curve's map

SprdPastedCurveMap::SprdPastedCurveMap(int32_t n, const SprdGraphDataRef& t) : number(n), table(t) {}

SprdPastedCurveMap::~SprdPastedCurveMap() { table.Release(); }

DecimalNumber SprdPastedCurveMap::EvalY(const DecimalNumber& t) const {
  DecimalNumber v = t;
  // Without a table there are no exponents to apply, and the value passes through unchanged.
  if (!table.IsSet()) return v;
  SprdScale10(&v, -table->GetFirstColumnScale());
  SprdScale10(&v, table->GetScale());
  return v;
}

SprdPastedCurveMap* SprdPastedCurveMap::Clone() const { return new SprdPastedCurveMap(number, table); }
