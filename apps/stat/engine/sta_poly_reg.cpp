// Polynomial regressions of degree 1 to 4 and the fits on logarithms that run the linear one.
#include <cstring>

#include "apps/main/numeric/sim_solve.h"
#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_reg_common.h"
#include "apps/stat/engine/sta_regression.h"
#include "apps/stat/engine/sta_summary.h"
#include "apps/stat/engine/sta_work.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_func.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"

using namespace sta_ops;

namespace {

// Fits curves by least squares on decimal numbers. Degrees 2 to 4 build and solve normal equations
// in FitPolynomial, while degree 1 and the fits on logarithms end in StaLinReg, the latter after
// Transformed has put logarithms or plain copies into work lists. Both routes shift x and y by
// their minima, sum over the points in one pass and undo the shift in the coefficients. The work
// variables named here belong to a scope object that the calling kernel sets up before the first
// is created. Creating or deleting a variable can move list blocks, so block pointers are fetched
// again after such a step.
constexpr char kShiftedX[] = "sta_cam4";
constexpr char kShiftedY[] = "sta_cam5";
constexpr char kMatA[] = "sim_mata";
constexpr char kMatB[] = "sim_matb";
constexpr char kSolution[] = "sim_rslt";
constexpr char kCal1[] = "sta_cal1";
constexpr char kCal2[] = "sta_cal2";

DecimalNumber Sq(DecimalNumber x) {
  BcdSquare(&x);
  return x;
}

// x^1 ... x^8 in the operation order of StaIntPower; p[k] = x^k.
void Powers(const DecimalNumber& x, int highest, DecimalNumber* p) {
  p[1] = x;
  // Powers are filled in groups, so more than the highest one asked for may be written: 3 fills up
  // to p[5] and 7 up to p[8]. The array therefore needs nine entries whatever the request; p[0] is
  // left untouched.
  if (highest < 2) return;
  p[2] = Sq(x);
  p[3] = p[2] * x;
  p[4] = Sq(p[2]);
  p[5] = p[4] * x;
  if (highest < 6) return;
  p[6] = Sq((x * x) * x);
  p[7] = p[6] * x;
  p[8] = Sq(p[4]);
}

// The element kinds of the x and y lists and, when asked, of the frequency list, in this order.
uint16_t CheckKinds(const StatListRef& x, const StatListRef& y, const StatListRef& freq, bool freqKinds) {
  const StatListRef lists[] = {x, y, freq};
  // The array holds three lists, but the count passed decides whether the frequency list is looked
  // at.
  const uint16_t code = StaCheckLists(lists, freqKinds ? 3 : 2, false, true);
  // The lengths are checked apart, in the kernels' own order.
  return code == kStaInvalidDimension ? 0 : code;
}

// n = the x list's length (0 or above 9999: 9); the frequency list's, when asked, and the y
// list's must equal it.
uint16_t CheckLengths(const StatListRef& x, const StatListRef& y, const StatListRef& freq, bool freqLength,
                      uint32_t* n) {
  if (McsGetListLength(x.folder, x.name, n) != kMcsOk) return kStaInsufficientMemory;
  // The upper limit also keeps n well inside int32_t for the later casts.
  if (*n == 0 || *n > kStaListLimit) return kStaInvalidDimension;
  uint32_t length = 0;
  if (freqLength) {
    if (McsGetListLength(freq.folder, freq.name, &length) != kMcsOk) return kStaInsufficientMemory;
    if (length != *n) return kStaInvalidDimension;
  }
  if (McsGetListLength(y.folder, y.name, &length) != kMcsOk) return kStaInsufficientMemory;
  return length == *n ? 0 : kStaInvalidDimension;
}

// Steps 6 to 16 of the polynomial fit of degree 2 to 4 on n checked points.
uint16_t FitPolynomial(const StatListRef& x, const StatListRef& y, const StatListRef& freq, bool weighted, int d,
                       uint32_t n, StaRegResult* result) {
  if (StaCreateWorkList(kShiftedX, n) || StaCreateWorkList(kShiftedY, n)) return kStaInsufficientMemory;
  DecimalNumber h, k, max;
  // The minima h and k become the origin of the fit; max is only a place for the second output.
  // Small shifted values keep the high power sums from losing digits: x = 1000001, 1000002,
  // 1000003 becomes u = 0, 1, 2.
  if (uint16_t code = StaListMinMax(x, &h, &max)) return code;
  if (uint16_t code = StaListMinMax(y, &k, &max)) return code;
  {
    // These readers live in their own block because the matrices created after it may move the
    // lists in memory. The inputs may be read element by element, but the two work lists are
    // written through their blocks, so those must exist.
    StaRealReader xs(x, n), ys(y, n), us({kStaWorkFolder, kShiftedX}, n), vs({kStaWorkFolder, kShiftedY}, n);
    if (us.Block() == nullptr || vs.Block() == nullptr) return kStaInsufficientMemory;
    for (uint32_t i = 0; i < n; ++i) {
      DecimalNumber xi, yi;
      if (xs.Get(i, &xi) || ys.Get(i, &yi)) return kStaInsufficientMemory;
      us.Block()[i] = xi - h;
      vs.Block()[i] = yi - k;
      if (uint16_t code = StaPollInterrupt()) return code;
    }
  }
  if (StaCreateWorkMatrix(kMatA, d + 1, d + 1) || StaCreateWorkMatrix(kMatB, d + 1, 1)) {
    return kStaInsufficientMemory;
  }
  if (uint16_t code = StaPollInterrupt()) return code;

  // One pass forms every sum: each still adds its terms point by point from zero.
  StaRealReader us({kStaWorkFolder, kShiftedX}, n), vs({kStaWorkFolder, kShiftedY}, n);
  // Unweighted, the frequency reader is given a length of 0 and Get is not called on it.
  StaRealReader fs(freq, weighted ? n : 0);
  DecimalNumber w, row[5], column[5], rhs[5];  // row[k] = Σu^k f; column[i] = Σu^(i+d) f; rhs[k] = Σu^k v f
  bool anyNonZero = false;
  for (uint32_t i = 0; i < n; ++i) {
    DecimalNumber u, v, f, p[9];
    if (us.Get(i, &u) || vs.Get(i, &v)) return kStaInsufficientMemory;
    if (weighted) {
      if (fs.Get(i, &f)) return kStaInsufficientMemory;
      // Remembers whether some frequency counts at all; testing the total instead would confuse
      // all zeros with values that cancel, such as 1 and -1.
      if (!IsZero(f)) anyNonZero = true;
      w += f;
    }
    Powers(u, 2 * d, p);
    // Leaves out the multiplication by f when unweighted, since f then holds no frequency.
    auto add = [&](DecimalNumber* sum, const DecimalNumber& term) { *sum += weighted ? term * f : term; };
    for (int j = 1; j <= d; ++j) add(&row[j], p[j]);
    for (int j = 1; j <= d; ++j) add(&column[j], p[j + d]);
    add(&rhs[0], v);
    for (int j = 1; j <= d; ++j) add(&rhs[j], p[j] * v);
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  if (weighted) {
    // With zero frequencies throughout, the matrix would be all zeros; this is reported as a
    // dimension fault before the solver sees it.
    if (!anyNonZero) return kStaInvalidDimension;
    if (StaIsError(w)) return kStaCalculation;
  } else {
    w = StaFromInt(static_cast<int32_t>(n));
  }
  // The sums are checked in a fixed order, row, column, then right-hand side, so when several hold
  // errors the first in that order decides the code.
  for (int j = 1; j <= d; ++j) {
    if (uint16_t code = StaErrorCode(row[j])) return code;
  }
  for (int j = 1; j <= d; ++j) {
    if (uint16_t code = StaErrorCode(column[j])) return code;
  }
  for (int j = 0; j <= d; ++j) {
    if (uint16_t code = StaErrorCode(rhs[j])) return code;
  }
  // The power sums are constant along the anti-diagonals: A[i][j] = Σu^(i+j).
  DecimalNumber* a = StaRealArray(kStaWorkFolder, kMatA);
  DecimalNumber* b = StaRealArray(kStaWorkFolder, kMatB);
  if (a == nullptr || b == nullptr) return kStaInsufficientMemory;
  for (int i = 0; i <= d; ++i) {
    for (int j = 0; j <= d; ++j) {
      const int power = i + j;
      // For d = 2 the rows are (w, Σu, Σu²), (Σu, Σu², Σu³) and (Σu², Σu³, Σu⁴). The entry at i =
      // 1, j = 2 has power 3, which is above d, so it comes from column[1].
      a[i * (d + 1) + j] = power == 0 ? w : power <= d ? row[power] : column[power - d];
    }
    b[i] = rhs[i];
  }

  // This creation may move main memory, so a and b must not be used from here on.
  if (StaCreateWorkMatrix(kSolution, d + 1, 1)) return kStaInsufficientMemory;
  uint16_t code = SimSolveNormalEquations(d + 1, kStaWorkFolder, kMatA, kMatB, kSolution);
  // Both matrices are dropped as soon as the solver is done, before its code is looked at. The
  // caller's scope names them too, which covers the earlier returns.
  McsDeleteVariable(kStaWorkFolder, kMatA);
  McsDeleteVariable(kStaWorkFolder, kMatB);
  if (code) return StaSolverCode(code);
  DecimalNumber c[5];
  for (int j = 0; j <= d; ++j) {
    // The solution is ordered from the constant up, c[j] belonging to u^j, while the result slots
    // run from the highest power down.
    if (StaReadMatrixReal(kStaWorkFolder, kSolution, j, 0, &c[j])) return kStaInsufficientMemory;
    if (StaIsError(c[j])) return kStaCalculation;
  }

  // Back to x and y: the coefficient of x^m is Σ_j c_j·C(j, m)·(-h)^(j-m), plus k in the constant.
  const DecimalNumber h2 = Sq(h), h3 = h * h2, h4 = h * h3;
  const DecimalNumber two = StaDigit(2), three = StaDigit(3), four = StaDigit(4), six = StaDigit(6);
  DecimalNumber* s = result->slot;
  switch (d) {
    // Example: h = 2, k = 1 and c = (0, 0, 1) mean y - 1 = (x - 2)². The slots become 1, 0 - 2·1·2
    // = -4 and 0 + (4 - 0) + 1 = 5, which is x² - 4x + 5.
    case 2:
      s[0] = c[2];
      s[1] = c[1] - (two * c[2]) * h;
      s[2] = c[0] + (c[2] * h2 - c[1] * h) + k;
      break;
    case 3:
      s[0] = c[3];
      s[1] = c[2] - (three * c[3]) * h;
      s[2] = c[1] + ((three * c[3]) * h2 - (two * c[2]) * h);
      s[3] = c[0] + ((c[2] * h2 - c[3] * h3) - c[1] * h) + k;
      break;
    default:
      s[0] = c[4];
      s[1] = c[3] - (four * c[4]) * h;
      s[2] = c[2] + ((six * c[4]) * h2 - (three * c[3]) * h);
      s[3] = c[1] + (((three * c[3]) * h2 - (four * c[4]) * h3) - (two * c[2]) * h);
      s[4] = c[0] + (((c[4] * h4 - c[3] * h3) + c[2] * h2) - c[1] * h) + k;
      break;
  }
  return StaFinishSlots(result, 0, d);
}

// The fits on logarithms.
enum class Transform { kLog, kExp, kAbExp, kPower };

// Fills a created work list with the logarithms of the n elements of a list; 53 for one that
// has no finite logarithm.
uint16_t FillLogarithms(const StatListRef& list, const char* work, uint32_t n) {
  StaRealReader in(list, n), out({kStaWorkFolder, work}, n);
  // The logarithms are stored straight into the work list's block. The pointer holds through the
  // loop because nothing there creates or deletes a variable.
  if (out.Block() == nullptr) return kStaInsufficientMemory;
  for (uint32_t i = 0; i < n; ++i) {
    DecimalNumber v;
    if (in.Get(i, &v)) return kStaInsufficientMemory;
    BcdLn(&v);
    if (BcdClassify(&v) != kDecimalFinite) return kStaCalculation;
    out.Block()[i] = v;
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  return 0;
}

// Turns the model into a straight line, lets StaLinReg fit it and converts slope and intercept
// back to a and b. The element kinds and lengths must be checked here, because StaLinReg does not
// do so.
uint16_t Transformed(Transform kind, const StatListRef& x, const StatListRef& y, const StatListRef& freq,
                     uint16_t freqSwitch, StaRegResult* result) {
  SysBeginBusy();
  *result = {};
  uint32_t n = 0;
  if (uint16_t code = CheckKinds(x, y, freq, freqSwitch != 0)) return code;
  if (uint16_t code = CheckLengths(x, y, freq, freqSwitch != 0, &n)) return code;
  // A single point does not determine a line.
  if (n == 1) return kStaCalculation;
  // Set up before the first work list is created, so that the returns below also release what
  // exists by then.
  StaWorkScope work{kCal1, kCal2};
  const bool logX = kind == Transform::kLog || kind == Transform::kPower;
  if (logX) {
    if (uint16_t code = StaPollInterrupt()) return code;
    if (StaCreateWorkList(kCal1, n)) return kStaInsufficientMemory;
    if (uint16_t code = FillLogarithms(x, kCal1, n)) return code;
  } else {
    if (StaCreateWorkList(kCal1, n) || StaCreateWorkList(kCal2, n)) return kStaInsufficientMemory;
    if (McsCopyVariable(x.folder, x.name, kStaWorkFolder, kCal1) != kMcsOk) return kStaInsufficientMemory;
  }
  if (kind == Transform::kLog) {
    if (McsCopyVariable(y.folder, y.name, kStaWorkFolder, kCal2) != kMcsOk) return kStaInsufficientMemory;
  } else {
    // Only the power fit needs this creation: the two exponential fits made the list above, and
    // the logarithmic fit gets it by copying y.
    if (logX && StaCreateWorkList(kCal2, n)) return kStaInsufficientMemory;
    if (uint16_t code = FillLogarithms(y, kCal2, n)) return code;
  }
  if (uint16_t code = StaLinReg({kStaWorkFolder, kCal1}, {kStaWorkFolder, kCal2}, freq, freqSwitch, result)) {
    return code;
  }
  DecimalNumber* s = result->slot;
  // Both values are copied out first because the slots are about to be overwritten in the other
  // order.
  const DecimalNumber slope = s[0], intercept = s[1];
  if (kind == Transform::kLog) {
    s[0] = intercept;
    s[1] = slope;
  } else {
    // The line was ln y = ln a + slope·x, or slope·ln x for the power fit, so a = e^intercept.
    // Only y = a·bˣ also needs e^slope: for y = 3·2ˣ the line has slope ln 2 and intercept ln 3,
    // giving b = 2 and a = 3.
    s[0] = Exp(intercept);
    if (BcdClassify(&s[0]) != kDecimalFinite) return kStaCalculation;
    s[1] = kind == Transform::kAbExp ? Exp(slope) : slope;
    if (BcdClassify(&s[1]) != kDecimalFinite) return kStaCalculation;
  }
  // Slots 5 and 6 keep r and r² of the transformed line; they do not describe the curve in the
  // original y.
  return StaFinishSlots(result, 0, 6);
}

}  // namespace

uint16_t StaIntPower(const DecimalNumber& x, int k, DecimalNumber* out) {
  if (k < 1 || k > 8) {
    *out = x;
    return kStaCalculation;
  }
  DecimalNumber p[9];
  // The output is written only after the last read of x, so out may be the same object as x.
  Powers(x, k, p);
  *out = p[k];
  return 0;
}

// Sums the shifted data, then solves the two normal equations in closed form. Example: x = 10, 11,
// 12 and y = 1, 3, 5 shift to u = 0, 1, 2 and v = 0, 2, 4. Then nuv = 3·10 - 3·6 = 12 and nuu =
// 3·5 - 3·3 = 6, so a = 2 and b = (6 - 2·3)/3 - 2·10 + 1 = -19.
uint16_t StaLinReg(const StatListRef& x, const StatListRef& y, const StatListRef& freq, uint16_t freqSwitch,
                   StaRegResult* result) {
  uint32_t n = 0;
  if (McsGetListLength(x.folder, x.name, &n) != kMcsOk) return kStaInsufficientMemory;
  if (n == 0 || n > kStaListLimit) return kStaInvalidDimension;
  DecimalNumber h, k, max;
  if (uint16_t code = StaListMinMax(x, &h, &max)) return code;
  if (uint16_t code = StaListMinMax(y, &k, &max)) return code;
  const bool weighted = freqSwitch != 0;
  StaRealReader xs(x, n), ys(y, n), fs(freq, weighted ? n : 0);
  DecimalNumber w, su, sv, suv, suu, svv;
  bool anyNonZero = false;
  for (uint32_t i = 0; i < n; ++i) {
    DecimalNumber xi, yi;
    if (xs.Get(i, &xi) || ys.Get(i, &yi)) return kStaInsufficientMemory;
    const DecimalNumber u = xi - h, v = yi - k;
    if (weighted) {
      DecimalNumber f;
      if (fs.Get(i, &f)) return kStaInsufficientMemory;
      if (!IsZero(f)) anyNonZero = true;
      w += f;
      su += u * f;
      sv += v * f;
      suv += (u * v) * f;
      suu += Sq(u) * f;
      svv += Sq(v) * f;
    } else {
      su += u;
      sv += v;
      suv += u * v;
      suu += Sq(u);
      svv += Sq(v);
    }
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  if (weighted && !anyNonZero) return kStaInvalidDimension;
  if (!weighted) w = StaFromInt(static_cast<int32_t>(n));
  const DecimalNumber nuv = w * suv - su * sv, nuu = w * suu - su * su, nvv = w * svv - sv * sv;
  // Equal x values make each u zero and with it nuu, the divisor. An error value here is answered
  // with the code it carries.
  const DecimalNumber a = nuv / nuu;
  if (uint16_t code = StaErrorCode(a)) return code;
  // The first quotient is the intercept of the shifted line; subtracting a·h and adding k moves it
  // back to the original axes.
  const DecimalNumber b = (sv - a * su) / w - a * h + k;
  if (uint16_t code = StaErrorCode(b)) return code;
  DecimalNumber r = nuv / Sqrt(nuu * nvv);
  if (StaIsError(r)) return kStaCalculation;
  // Rounding may carry r slightly past 1, and this limit says how far is accepted.
  const DecimalNumber one = StaDigit(1), limit = StaConstant("1.0000000004");
  // Two points lie exactly on a line, so an excess can only be rounding and is cut off before the
  // limit is tested.
  if (n == 2) {
    if (Less(r, -one)) r = -one;
    if (Greater(r, one)) r = one;
  }
  if (Greater(Abs(r), limit)) return kStaCalculation;
  DecimalNumber r2 = Sq(r);
  if (StaIsError(r2)) return kStaCalculation;
  if (n == 2 && Greater(r2, one)) r2 = one;
  // Squaring doubles the excess, so this test is the tighter one: r = 1.0000000003 passes above,
  // but its square 1.0000000006 fails. With more than two points, an accepted r slightly over 1 is
  // stored as it is.
  if (Greater(r2, limit)) return kStaCalculation;
  *result = {};
  // The result is written only after the last check, so a failing call leaves it as the caller had
  // it.
  result->slot[0] = a;
  result->slot[1] = b;
  result->slot[5] = r;
  result->slot[6] = r2;
  return 0;
}

uint16_t StaPolyReg(const StatListRef& x, const StatListRef& y, const StatListRef& freq, uint16_t freqSwitch,
                    int degree, StaRegResult* result) {
  if (uint16_t code = CheckKinds(x, y, freq, false)) return code;
  SysBeginBusy();
  uint32_t n = 0;
  if (uint16_t code = CheckLengths(x, y, freq, freqSwitch != 0, &n)) return code;
  if (degree < 1 || degree > 4) return kStaIncorrectArgument;
  // A polynomial of degree d has d + 1 coefficients and needs at least as many points: a cubic fit
  // of 3 points stops here, one of 4 goes on.
  if (n <= static_cast<uint32_t>(degree)) return kStaCalculation;
  *result = {};
  if (degree == 1) {
    if (uint16_t code = StaLinReg(x, y, freq, freqSwitch, result)) return code;
    const uint16_t code = StaFinishSlots(result, 0, 3);
    // Checked one by one, though only the coefficients decide: an r that is 0/0 (constant y)
    // must not leave r² after it unchecked.
    for (int k = 4; k <= 6; ++k) StaFinishSlots(result, k, k);
    return code;
  }
  // The scope must outlive FitPolynomial, which returns from many places without deleting the
  // shifted lists or the solution.
  StaWorkScope work{kShiftedX, kShiftedY, kMatA, kMatB, kSolution};
  return FitPolynomial(x, y, freq, freqSwitch != 0, degree, n, result);
}

// Only x goes through logarithms, so a zero in x stops the fit while y may hold zeros.
uint16_t StaLogReg(const StatListRef& x, const StatListRef& y, const StatListRef& freq, uint16_t freqSwitch,
                   StaRegResult* result) {
  return Transformed(Transform::kLog, x, y, freq, freqSwitch, result);
}

// Only y goes through logarithms; the slope is b itself.
uint16_t StaExpReg(const StatListRef& x, const StatListRef& y, const StatListRef& freq, uint16_t freqSwitch,
                   StaRegResult* result) {
  return Transformed(Transform::kExp, x, y, freq, freqSwitch, result);
}

// Shares the line of StaExpReg and differs only in answering e^slope as b.
uint16_t StaAbExpReg(const StatListRef& x, const StatListRef& y, const StatListRef& freq, uint16_t freqSwitch,
                     StaRegResult* result) {
  return Transformed(Transform::kAbExp, x, y, freq, freqSwitch, result);
}

// Both lists go through logarithms, so a zero in either stops the fit.
uint16_t StaPowerReg(const StatListRef& x, const StatListRef& y, const StatListRef& freq, uint16_t freqSwitch,
                     StaRegResult* result) {
  return Transformed(Transform::kPower, x, y, freq, freqSwitch, result);
}
