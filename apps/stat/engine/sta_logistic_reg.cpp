// The logistic regression: starting values from the integrated logistic equation, then damped
// Newton steps on the residual sum of squares with a steepest-descent fallback.
#include <functional>
#include <initializer_list>

#include "apps/main/numeric/sim_solve.h"
#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_reg_common.h"
#include "apps/stat/engine/sta_reg_iterative.h"
#include "apps/stat/engine/sta_regression.h"
#include "apps/stat/engine/sta_sort.h"
#include "apps/stat/engine/sta_work.h"
#include "apps/stat/engine/sta_worklist.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_func.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"

using namespace sta_ops;

namespace {

// Fits y = c / (1 + a·e^(-b·x)) to two lists, leaving a, b, c, half the last x step and the
// residual sum of squares (RSS) in slots 0 to 4. StaLogisticReg hands over to Fit, which checks
// the lists, copies and sorts them by x, then calls StaLogisticStart and StaLogisticRefine; the
// second needs the slots the first has filled. The steps pass data through named work variables.
// The three-element work vectors hold the parameters as (c, a, b), the slots as (a, b, c).
constexpr char kCal1[] = "sta_cal1";
constexpr char kCal2[] = "sta_cal2";
constexpr char kCli3[] = "sta_cli3";
constexpr char kCli4[] = "sta_cli4";
constexpr char kCli5[] = "sta_cli5";
constexpr char kCliW[] = "sta_cliw";
constexpr char kMatA[] = "sim_mata";
constexpr char kMatB[] = "sim_matb";
constexpr char kSolution[] = "sim_rslt";
constexpr char kTheta[] = "sta_clmv";
constexpr char kGradientT[] = "sta_clyt";
constexpr char kGtG[] = "sta_clmw";
constexpr char kGtH[] = "sta_cmmw";
constexpr char kFitted[] = "sta_cll3";
constexpr char kExp[] = "sta_cll4";
constexpr char kInverse[] = "sta_cll5";
constexpr char kResidual[] = "sta_cll9";
constexpr char kTerms[] = "sta_cllw";
constexpr char kTrialTheta[] = "sta_csmv";
constexpr char kTrialFitted[] = "sta_csl3";
constexpr char kTrialExp[] = "sta_csl4";

// Solver calls since StaLogisticReg last reset it: one for the start and one per Newton step, so
// at most 11 for a whole fit.
uint32_t solveCount = 0;

StatListRef Work(const char* name) { return {kStaWorkFolder, name}; }

// e^(-b·x) with the exponential's code.
uint16_t NegExp(const DecimalNumber& b, const DecimalNumber& x, DecimalNumber* out) {
  *out = -(b * x);
  if (uint16_t code = BcdExp(out)) return code;
  return StaErrorCode(*out);
}

// Σ term(i) over the points, the terms written into the work list sums and added by StaListSum.
uint16_t SumOf(const char* list, uint32_t n, const std::function<DecimalNumber(uint32_t)>& term,
               DecimalNumber* out) {
  // The list must already exist with n elements, since StaWorkListSum gets only its name and no
  // count. A term must not read entries of this list that the loop has overwritten.
  DecimalNumber* block = StaRealArray(kStaWorkFolder, list);
  if (block == nullptr) return kStaInsufficientMemory;
  for (uint32_t i = 0; i < n; ++i) block[i] = term(i);
  return StaWorkListSum(list, out);
}

// The n reals of a work list as a block; null when it is not one.
const DecimalNumber* Block(const char* name, uint32_t n) {
  uint32_t count = 0;
  const DecimalNumber* block = StaRealArray(kStaWorkFolder, name, &count);
  return block != nullptr && count >= n ? block : nullptr;
}

uint16_t WriteColumn(const char* name, const DecimalNumber* values, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) {
    if (StaWriteMatrixReal(kStaWorkFolder, name, k, 0, values[k])) return kStaInsufficientMemory;
  }
  return 0;
}

uint16_t ReadColumn(const char* name, DecimalNumber* values, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) {
    if (StaReadMatrixReal(kStaWorkFolder, name, k, 0, &values[k])) return kStaInsufficientMemory;
  }
  return 0;
}

// The kinds and lengths of the x and y lists: 65, 4, 16, 8, then 9, and 53 below three points.
uint16_t CheckLists(const StatListRef& x, const StatListRef& y, uint32_t* n) {
  const StatListRef lists[] = {x, y};
  // A dimension complaint is held back so that the length tests below decide in their own order: x
  // with 2 elements and y with 5 gives 53, not 9.
  if (uint16_t code = StaCheckLists(lists, 2, false, true); code && code != kStaInvalidDimension) return code;
  uint32_t length = 0;
  if (McsGetListLength(x.folder, x.name, n) != kMcsOk) return kStaInsufficientMemory;
  if (*n == 0 || *n > kStaListLimit) return kStaInvalidDimension;
  if (*n < 3) return kStaCalculation;
  if (McsGetListLength(y.folder, y.name, &length) != kMcsOk) return kStaInsufficientMemory;
  return length == *n ? 0 : kStaInvalidDimension;
}

// Up to six trials from t = first, each a tenth of the one before; the first whose RSS is not
// above r is taken (t = 0 when none is). rss gets the last trial's RSS.
uint16_t Trials(const char* x, const char* y, uint32_t n, StaRegResult* result, const DecimalNumber& first,
                const DecimalNumber& r, DecimalNumber* t, DecimalNumber* rss) {
  const DecimalNumber tenth = StaConstant("0.1");
  *t = first;
  // With first = 10 the factors are 10, 1, 0.1, 0.01, 0.001 and 0.0001, so the full step is the
  // second trial. Each trial starts again from the stored θ and leaves its parameters in slots 0
  // to 2 even when it is turned down.
  for (int k = 0; k < 6; ++k) {
    if (k > 0) *t = *t * tenth;
    if (uint16_t code = StaLogisticTrial(x, y, n, result, *t, rss)) return code;
    DecimalNumber copy = *rss;
    const BcdCompareResult c = BcdCompare(&copy, &r);
    // The comparison gives 1 for equal and 4 for above; a result other than 1, 2 or 4 means the
    // two cannot be ordered. An equal RSS is accepted.
    if (c != 1 && c != 2 && c != 4) return kStaCalculation;
    if (c != 4) return 0;
  }
  // Zero tells StaLogisticRefine that no trial was accepted; the slots and rss still belong to the
  // sixth one.
  BcdSetZero(t);
  return 0;
}

// α = gᵀg / gᵀHg through the products of the work matrices.
uint16_t SteepestFactor(DecimalNumber* alpha) {
  // α is the step length that minimises the quadratic model along -g. With g = (2, 0, 0) and H =
  // 4·I, gᵀg = 4 and gᵀHg = 16, so α = 0.25. H and g must still be in the work matrices that
  // StaLogisticNewtonSystem filled.
  DecimalNumber g[3];
  if (ReadColumn(kMatB, g, 3)) return kStaInsufficientMemory;
  if (StaCreateWorkMatrix(kGradientT, 1, 3)) return kStaInsufficientMemory;
  for (uint32_t k = 0; k < 3; ++k) {
    if (StaWriteMatrixReal(kStaWorkFolder, kGradientT, 0, k, g[k])) return kStaInsufficientMemory;
  }
  StaWorkScope work{kGtH};
  DecimalNumber gtg, gthg;
  if (uint16_t code = StaMatrixProduct(Work(kGradientT), Work(kMatB), Work(kGtG), kStaProductComplex)) return code;
  // gᵀg must be read out now, because the last product below puts gᵀHg into the same 1 x 1 matrix.
  if (StaReadMatrixReal(kStaWorkFolder, kGtG, 0, 0, &gtg)) return kStaInsufficientMemory;
  if (uint16_t code = StaMatrixProduct(Work(kGradientT), Work(kMatA), Work(kGtH), kStaProductComplex)) return code;
  if (uint16_t code = StaMatrixProduct(Work(kGtH), Work(kMatB), Work(kGtG), kStaProductComplex)) return code;
  if (StaReadMatrixReal(kStaWorkFolder, kGtG, 0, 0, &gthg)) return kStaInsufficientMemory;
  *alpha = gtg / gthg;
  // Δ = -g.
  for (DecimalNumber& v : g) v = -v;
  return WriteColumn(kSolution, g, 3);
}

uint16_t Fit(const StatListRef& x, const StatListRef& y, StaRegResult* result) {
  uint32_t n = 0;
  if (uint16_t code = CheckLists(x, y, &n)) return code;
  if (StaCreateWorkList(kCal1, n) || StaCreateWorkList(kCal2, n) ||
      McsCopyVariable(x.folder, x.name, kStaWorkFolder, kCal1) != kMcsOk ||
      McsCopyVariable(y.folder, y.name, kStaWorkFolder, kCal2) != kMcsOk) {
    return kStaInsufficientMemory;
  }
  {
    const StaRealReader xs(Work(kCal1), n);
    // Counts the places where x differs from its predecessor, in the order given. Fewer than two
    // end the fit: x = 1, 1, 2 has one change, x = 1, 2, 2, 3 has two.
    uint32_t changes = 0;
    DecimalNumber previous, current;
    if (xs.Get(0, &previous)) return kStaInsufficientMemory;
    for (uint32_t i = 1; i < n; ++i) {
      if (uint16_t code = StaPollInterrupt()) return code;
      if (xs.Get(i, &current)) return kStaInsufficientMemory;
      DecimalNumber copy = current;
      const BcdCompareResult r = BcdCompare(&copy, &previous);
      if (r != 1 && r != 2 && r != 4) return kStaCalculation;
      if (r != 1) ++changes;
      previous = current;
    }
    if (changes < 2) return kStaCalculation;
  }
  // StaLogisticStart integrates from each point to the next, so x must be in order with each y
  // kept beside its x.
  if (uint16_t code = StaSortPair(n, Work(kCal1), Work(kCal2), 0)) return code;
  if (uint16_t code = StaPollInterrupt()) return code;
  if (uint16_t code = StaLogisticStart(kCal1, kCal2, n, result)) return code;
  DecimalNumber rss;
  return StaLogisticRefine(kCal1, kCal2, n, result, &rss);
}

}  // namespace

// g = ∇RSS into "sim_matb" and H = ∇²RSS into "sim_mata" at the parameters of result.
uint16_t StaLogisticNewtonSystem(const char* x, const char* y, uint32_t n, const StaRegResult& result) {
  // The caller must have made "sim_mata" as 3 x 3 and "sim_matb" as 3 x 1; only the lists are made
  // here.
  StaWorkScope work{kFitted, kExp, kInverse, kResidual, kTerms};
  for (const char* name : {kFitted, kExp, kInverse, kResidual, kTerms}) {
    if (StaCreateWorkList(name, n)) return kStaInsufficientMemory;
  }
  const DecimalNumber &a = result.slot[0], &b = result.slot[1], &c = result.slot[2];
  // Blocks are looked up after the lists exist, since an address holds only until another variable
  // is made.
  const DecimalNumber *xs = Block(x, n), *ys = Block(y, n);
  DecimalNumber *fitted = StaRealArray(kStaWorkFolder, kFitted), *e = StaRealArray(kStaWorkFolder, kExp),
                *d = StaRealArray(kStaWorkFolder, kInverse), *r = StaRealArray(kStaWorkFolder, kResidual);
  if (!xs || !ys || !fitted || !e || !d || !r) return kStaInsufficientMemory;
  const DecimalNumber one = StaDigit(1), two = StaDigit(2);
  // With a = 4, c = 10, e = 0.25 and y = 6: d = 1 / (1 + 1) = 0.5, the fitted value is 5 and the
  // residual is 1.
  for (uint32_t i = 0; i < n; ++i) {
    if (uint16_t code = NegExp(b, xs[i], &e[i])) return code;
    d[i] = one / (one + a * e[i]);
    fitted[i] = c * d[i];
    r[i] = ys[i] - fitted[i];
  }
  auto sum = [&](const std::function<DecimalNumber(uint32_t)>& term, DecimalNumber* out) {
    return SumOf(kTerms, n, term, out);
  };
  DecimalNumber s[9];
  // The common factor in the derivatives of d: ∂d/∂a = -e·d² and ∂d/∂b = a·x·e·d².
  const auto ed2 = [&](uint32_t i) { return e[i] * (d[i] * d[i]); };
  // x·e·d²·inner is the derivative of r·e·d² with respect to b, which the (a, b) and (b, b)
  // entries of H share.
  const auto inner = [&](uint32_t i) { return r[i] * (two * a * e[i] * d[i] - one) - a * c * ed2(i); };
  // Terms 0 to 2 feed the gradient for c, a and b; terms 3 to 8 feed the second derivatives cc,
  // ca, cb, aa, ab and bb. The formulas below pick the sums by these indices.
  const std::function<DecimalNumber(uint32_t)> terms[9] = {
      [&](uint32_t i) { return r[i] * d[i]; },
      [&](uint32_t i) { return r[i] * ed2(i); },
      [&](uint32_t i) { return r[i] * xs[i] * ed2(i); },
      [&](uint32_t i) { return d[i] * d[i]; },
      [&](uint32_t i) { return (ys[i] - two * fitted[i]) * ed2(i); },
      [&](uint32_t i) { return (ys[i] - two * fitted[i]) * xs[i] * ed2(i); },
      [&](uint32_t i) { return e[i] * e[i] * (d[i] * d[i] * d[i]) * (c * d[i] - two * r[i]); },
      [&](uint32_t i) { return xs[i] * ed2(i) * inner(i); },
      [&](uint32_t i) { return xs[i] * xs[i] * ed2(i) * inner(i); },
  };
  for (int k = 0; k < 9; ++k) {
    if (uint16_t code = sum(terms[k], &s[k])) return code;
  }
  const DecimalNumber twoC = two * c, twoAC = two * a * c;
  // The constant factors left out of the sums come back here. For a: ∂fitted/∂a = -c·e·d², so
  // ∂RSS/∂a = -2·Σ r·(-c·e·d²) = 2c·s[1].
  const DecimalNumber gradient[3] = {-(two * s[0]), twoC * s[1], -(twoAC * s[2])};
  const DecimalNumber h00 = two * s[3], h01 = two * s[4], h02 = -(two * a) * s[5], h11 = twoC * s[6],
                      h12 = twoC * s[7], h22 = -twoAC * s[8];
  const DecimalNumber hessian[9] = {h00, h01, h02, h01, h11, h12, h02, h12, h22};
  if (uint16_t code = WriteColumn(kMatB, gradient, 3)) return code;
  for (uint32_t k = 0; k < 9; ++k) {
    if (StaWriteMatrixReal(kStaWorkFolder, kMatA, k / 3, k % 3, hessian[k])) return kStaInsufficientMemory;
  }
  return 0;
}

// θ' = θ + t·Δ (Δ in "sim_rslt", θ in "sta_clmv", both (c, a, b)) into slots 0 to 2 and the
// residual sum of squares at θ' into rss.
uint16_t StaLogisticTrial(const char* x, const char* y, uint32_t n, StaRegResult* result, const DecimalNumber& t,
               DecimalNumber* rss) {
  StaWorkScope work{kTrialTheta, kTrialFitted, kTrialExp};
  DecimalNumber theta[3], step[3], next[3];
  // θ comes from the work matrix, not from the slots, which an earlier trial may have overwritten.
  if (ReadColumn(kTheta, theta, 3) || ReadColumn(kSolution, step, 3)) return kStaInsufficientMemory;
  for (int k = 0; k < 3; ++k) next[k] = step[k] * t + theta[k];
  if (StaCreateWorkMatrix(kTrialTheta, 3, 1) || WriteColumn(kTrialTheta, next, 3)) return kStaInsufficientMemory;
  // θ = (10, 4, 0.5), Δ = (-1, 2, 0.1) and t = 0.1 give next = (9.9, 4.2, 0.51), so a = 4.2, b =
  // 0.51 and c = 9.9.
  result->slot[0] = next[1];
  result->slot[1] = next[2];
  result->slot[2] = next[0];
  if (StaCreateWorkList(kTrialFitted, n) || StaCreateWorkList(kTrialExp, n)) return kStaInsufficientMemory;
  const DecimalNumber *xs = Block(x, n), *ys = Block(y, n);
  DecimalNumber *fitted = StaRealArray(kStaWorkFolder, kTrialFitted), *e = StaRealArray(kStaWorkFolder, kTrialExp);
  if (!xs || !ys || !fitted || !e) return kStaInsufficientMemory;
  const DecimalNumber one = StaDigit(1);
  for (uint32_t i = 0; i < n; ++i) {
    if (uint16_t code = NegExp(next[2], xs[i], &e[i])) return code;
    fitted[i] = next[0] / (one + next[1] * e[i]);
  }
  // The exponentials are no longer needed, so their list can take the squared terms; fitted must
  // stay intact because the terms read it.
  return SumOf(kTrialExp, n, [&](uint32_t i) { return (fitted[i] - ys[i]) * (fitted[i] - ys[i]); }, rss);
}

// The logistic curve satisfies y' = b·y - (b/c)·y². Integrated from the first point this is y - y₀
// = b·∫y - (b/c)·∫y², linear in b and b/c, so a two-column least-squares fit yields b and c. Two
// one-parameter fits then give a and a second c. x must be sorted; the slots are written only once
// all sums have succeeded.
uint16_t StaLogisticStart(const char* x, const char* y, uint32_t n, StaRegResult* result) {
  uint32_t checked = 0;
  if (uint16_t code = CheckLists(Work(x), Work(y), &checked)) return code;
  if (checked != n) return kStaInvalidDimension;
  StaWorkScope work{kCli3, kCli4, kCli5, kCliW, kMatA, kMatB, kSolution};
  const uint32_t m = n - 1;
  for (const char* name : {kCli3, kCli4, kCli5, kCliW}) {
    if (StaCreateWorkList(name, m)) return kStaInsufficientMemory;
  }
  const DecimalNumber half = StaConstant("0.5");
  DecimalNumber lastHalfStep;
  {
    const DecimalNumber *xs = Block(x, n), *ys = Block(y, n);
    DecimalNumber *i1 = StaRealArray(kStaWorkFolder, kCli3), *i2 = StaRealArray(kStaWorkFolder, kCli4),
                  *dy = StaRealArray(kStaWorkFolder, kCli5);
    if (!xs || !ys || !i1 || !i2 || !dy) return kStaInsufficientMemory;
    DecimalNumber s1, s2;
    // Trapezoid sums, with the minus sign of the second integral built into i2. For x = 0, 2, 4
    // and y = 1, 3, 5: h = 1 both times, i1 = 4, 12, i2 = -10, -44 and dy = 2, 4.
    for (uint32_t k = 0; k < m; ++k) {
      const DecimalNumber h = half * (xs[k + 1] - xs[k]);
      s1 = s1 + (ys[k + 1] + ys[k]) * h;
      s2 = s2 - (ys[k + 1] * ys[k + 1] + ys[k] * ys[k]) * h;
      i1[k] = s1;
      i2[k] = s2;
      dy[k] = ys[k + 1] - ys[0];
      lastHalfStep = h;
    }
  }
  // Y ≈ p·I1 + q·I2 by least squares: b = p, c = p / q.
  DecimalNumber s11, s12, s22, s1y, s2y;
  auto product = [&](const char* a, const char* b, DecimalNumber* out) -> uint16_t {
    if (uint16_t code = StaListMultiply(m, Work(a), Work(b), Work(kCliW))) return code;
    return StaWorkListSum(kCliW, out);
  };
  if (uint16_t code = product(kCli3, kCli3, &s11)) return code;
  if (uint16_t code = product(kCli3, kCli4, &s12)) return code;
  if (uint16_t code = product(kCli4, kCli4, &s22)) return code;
  if (uint16_t code = product(kCli3, kCli5, &s1y)) return code;
  if (uint16_t code = product(kCli4, kCli5, &s2y)) return code;
  if (StaCreateWorkMatrix(kMatA, 2, 2) || StaCreateWorkMatrix(kMatB, 2, 1) || StaCreateWorkMatrix(kSolution, 2, 1) ||
      StaWriteMatrixReal(kStaWorkFolder, kMatA, 0, 0, s11) || StaWriteMatrixReal(kStaWorkFolder, kMatA, 0, 1, s12) ||
      StaWriteMatrixReal(kStaWorkFolder, kMatA, 1, 0, s12) || StaWriteMatrixReal(kStaWorkFolder, kMatA, 1, 1, s22) ||
      StaWriteMatrixReal(kStaWorkFolder, kMatB, 0, 0, s1y) || StaWriteMatrixReal(kStaWorkFolder, kMatB, 1, 0, s2y)) {
    return kStaInsufficientMemory;
  }
  // Counted before the call, so a solve that fails is included.
  ++solveCount;
  if (uint16_t code = SimSolveNormalEquations(2, kStaWorkFolder, kMatA, kMatB, kSolution)) return StaSolverCode(code);
  DecimalNumber pq[2];
  if (ReadColumn(kSolution, pq, 2)) return kStaInsufficientMemory;
  const DecimalNumber b = pq[0];
  // q stands for b/c: p = 0.5 and q = 0.05 give c = 10.
  DecimalNumber c = pq[0] / pq[1];

  // a from c - y = a·y·E, then c again from y = c·D, over all n points.
  for (const char* name : {kCli3, kCli4, kCliW}) {
    // The lists held n - 1 entries, one per interval, and now need one per point. The integrals in
    // them are finished with.
    if (StaCreateWorkList(name, n)) return kStaInsufficientMemory;
  }
  const DecimalNumber *xs = Block(x, n), *ys = Block(y, n);
  DecimalNumber *e = StaRealArray(kStaWorkFolder, kCli3), *d = StaRealArray(kStaWorkFolder, kCli4);
  if (!xs || !ys || !e || !d || !Block(kCliW, n)) return kStaInsufficientMemory;
  for (uint32_t i = 0; i < n; ++i) {
    if (uint16_t code = NegExp(b, xs[i], &e[i])) return code;
  }
  DecimalNumber num, den;
  // Least squares with one unknown: for u = y·e, a = Σ (c - y)·u / Σ u². The second c comes the
  // same way below, from Σ y·d / Σ d².
  if (uint16_t code = SumOf(kCliW, n, [&](uint32_t i) { return (c - ys[i]) * ys[i] * e[i]; }, &num)) return code;
  if (uint16_t code = SumOf(kCliW, n, [&](uint32_t i) { return (ys[i] * e[i]) * (ys[i] * e[i]); }, &den)) {
    return code;
  }
  const DecimalNumber a = num / den, one = StaDigit(1);
  for (uint32_t i = 0; i < n; ++i) d[i] = one / (one + a * e[i]);
  if (uint16_t code = SumOf(kCliW, n, [&](uint32_t i) { return ys[i] * d[i]; }, &num)) return code;
  if (uint16_t code = SumOf(kCliW, n, [&](uint32_t i) { return d[i] * d[i]; }, &den)) return code;
  c = num / den;
  DecimalNumber rss;
  if (uint16_t code = SumOf(kCliW, n, [&](uint32_t i) { return (c * d[i] - ys[i]) * (c * d[i] - ys[i]); }, &rss)) {
    return code;
  }
  result->slot[0] = a;
  result->slot[1] = b;
  result->slot[2] = c;
  result->slot[3] = lastHalfStep;
  result->slot[4] = rss;
  for (int k : {0, 1, 2, 4}) {
    if (uint16_t code = StaErrorCode(result->slot[k])) return code;
  }
  return 0;
}

// Needs a, b, c in slots 0 to 2 and their RSS in slot 4. Makes at most ten steps. solves may be
// null; it is added to, not reset.
uint16_t StaLogisticRefine(const char* x, const char* y, uint32_t n, StaRegResult* result, DecimalNumber* rss,
                           uint32_t* solves) {
  StaWorkScope work{kTheta, kMatB, kMatA, kSolution, kGradientT, kGtG};
  if (StaCreateWorkMatrix(kTheta, 3, 1) || StaCreateWorkMatrix(kMatB, 3, 1) || StaCreateWorkMatrix(kMatA, 3, 3) ||
      StaCreateWorkMatrix(kSolution, 3, 1) || StaCreateWorkMatrix(kGradientT, 1, 3) ||
      StaCreateWorkMatrix(kGtG, 1, 1)) {
    return kStaInsufficientMemory;
  }
  DecimalNumber r = result->slot[4];
  // The root is about 7.07E-6, the largest relative change that still counts as converged.
  const DecimalNumber tol = Sqrt(StaConstant("5E-11")), ten = StaDigit(10);
  for (int iteration = 1; iteration <= 10; ++iteration) {
    const DecimalNumber theta[3] = {result->slot[2], result->slot[0], result->slot[1]};
    if (WriteColumn(kTheta, theta, 3)) return kStaInsufficientMemory;
    result->slot[4] = r;
    if (uint16_t code = StaLogisticNewtonSystem(x, y, n, *result)) return code;
    ++solveCount;
    if (solves != nullptr) ++*solves;
    if (uint16_t code = SimSolveNormalEquations(3, kStaWorkFolder, kMatA, kMatB, kSolution)) {
      return StaSolverCode(code);
    }
    DecimalNumber step[3];
    if (ReadColumn(kSolution, step, 3)) return kStaInsufficientMemory;
    // The solver gives s with H·s = g, while the Newton step towards the minimum is -s.
    for (DecimalNumber& v : step) v = -v;
    if (WriteColumn(kSolution, step, 3)) return kStaInsufficientMemory;
    DecimalNumber t, trialRss;
    if (uint16_t code = Trials(x, y, n, result, ten, r, &t, &trialRss)) return code;
    // No length of the Newton step was accepted. The second round runs from 10α down to 0.0001α,
    // and step is read again because SteepestFactor has put -g in its place. If that round fails
    // too, t stays 0.
    if (IsZero(t)) {
      DecimalNumber alpha;
      if (uint16_t code = SteepestFactor(&alpha)) return code;
      if (uint16_t code = Trials(x, y, n, result, ten * alpha, r, &t, &trialRss)) return code;
      if (ReadColumn(kSolution, step, 3)) return kStaInsufficientMemory;
    }
    r = trialRss;
    *rss = r;
    result->slot[4] = r;
    // Converged when the relative changes of a and b are small; a change that cannot be
    // compared counts as small.
    const DecimalNumber da = Abs(t * step[1] / theta[1]), db = Abs(t * step[2] / theta[2]);
    // Changes of 5E-6 in a and 8E-6 in b give m = 8E-6, above the tolerance, so another step
    // follows. The change of c is not tested.
    const DecimalNumber m = Greater(da, db) ? da : db;
    if (!Greater(m, tol)) return 0;
  }
  // Using up the ten steps is not an error: the last values stand.
  return StaPollInterrupt();
}

uint32_t StaLogisticLastSolveCount() { return solveCount; }

uint16_t StaLogisticReg(const StatListRef& x, const StatListRef& y, StaRegResult* result) {
  SysBeginBusy();
  *result = {};
  solveCount = 0;
  uint16_t code = 0;
  {
    StaWorkScope work{kCal1, kCal2};
    code = Fit(x, y, result);
  }
  // On an error the slots are not finished and may hold values from a step in between.
  if (code) return code;
  return StaFinishSlots(result, 0, 3);
}
