// The numeric searches of G-Solve: the next zero of a graph (Root, Intersect, x-Cal) by a scan
// of the view column by column with Newton's refinement, and the next local maximum or minimum
// by a scan in half columns with a bracket narrowed in quarter steps. Each search compiles its
// graphs once and evaluates the trees at every sample.
#include <memory>

#include "apps/graph/graph_function.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/plot_decimal.h"
#include "cas/core/cas_memory.h"
#include "storage/sys_services.h"

namespace {

constexpr int kBreak = 1;
constexpr int kNotFound = 21;
constexpr int kCantSolve = 27;
constexpr int kRangeError = 28;
constexpr int kStepLimit = 32766;
constexpr int kKeyRight = 609;
constexpr int kIntersect = 3064;
constexpr int kIntersectSecond = 3065;
constexpr int kXCal = 3067;
constexpr int kMax = 3061;
constexpr int kNewtonIterations = 100;
constexpr int kCutBacks = 9;
constexpr int kCutEpisodes = 10;
constexpr int kThirds = 30;
constexpr int kShrinkEpisodes = 51;
constexpr int kQuarterRounds = 32;

DecimalNumber Power10(int e) {
  DecimalNumber p = PlotInt(e);
  BcdPow10(&p);
  return PlotNormalized(p);
}

// v rounded to digits significant digits.
DecimalNumber Rounded(DecimalNumber v, int digits) {
  BcdRoundSignificant(&v, static_cast<uint16_t>(digits + 1));
  return PlotNormalized(v);
}

DecimalNumber Half(const DecimalNumber& a) { return PlotDiv(a, PlotInt(2)); }

// Two values that are both not negative count as the same sign, so zero goes with the positive
// numbers.
bool SameSign(const DecimalNumber& a, const DecimalNumber& b) {
  return (PlotNegative(a) && PlotNegative(b)) || (!PlotNegative(a) && !PlotNegative(b));
}

// 1 negative, 0 positive or zero, -1 not a finite number.
int SignState(const DecimalNumber& f) {
  if (!PlotFinite(f)) return -1;
  return PlotNegative(f) ? 1 : 0;
}

}  // namespace

// The graphs of a search compiled once: f, and g for Intersect.
struct GraphPlotter::SearchFunction {
  // g stays null except for the two Intersect commands, and SearchValue uses that to choose
  // between f and f - g.
  const GraphFunction* f = nullptr;
  const GraphFunction* g = nullptr;
  int fStrand = 1, gStrand = 1;
  std::unique_ptr<GraphCompiledText> fTree, gTree;
  bool subtractTarget = false;
  DecimalNumber h{};  // the column (or parameter) step, for the small steps near zero
};

namespace {

// Holds the plotter's search for one call and compiles the trace's graphs unless an outer
// search holds them already.
class SearchScope {
 public:
  SearchScope(GraphPlotter* p, GraphPlotter::SearchFunction** slot, int command, int* code) : slot_(slot) {
    *code = 0;
    // An outer search already holds its graphs, and this scope uses them and ignores its own
    // command. FindZero, RefineZeroNear and RefineZero thus share one compilation.
    if (*slot_) return;
    const GraphTraceState* t = p->trace;
    const GraphFunction* f = t ? p->Function(t->analysisFunction) : nullptr;
    if (!f) {
      *code = kNotFound;
      return;
    }
    own_ = std::make_unique<GraphPlotter::SearchFunction>();
    own_->f = f;
    own_->fStrand = t->analysisStrand > 0 ? t->analysisStrand : 1;
    // A compile error leaves the slot empty, so the caller must return on a nonzero code before it
    // reaches SearchValue, which dereferences the slot.
    own_->fTree = std::make_unique<GraphCompiledText>(f->text, code);
    if (*code) return;
    if (command == kIntersect || command == kIntersectSecond) {
      own_->g = p->Function(t->secondFunction);
      if (!own_->g) {
        *code = kNotFound;
        return;
      }
      own_->gStrand = t->secondStrand > 0 ? t->secondStrand : 1;
      own_->gTree = std::make_unique<GraphCompiledText>(own_->g->text, code);
      if (*code) return;
    }
    own_->subtractTarget = command == kXCal;
    const bool polar = (f->flags & kFnCurve) != 0;
    // A graph with kFnCurve is searched along its parameter in steps of kVwTStep, others along x
    // in steps of one column.
    own_->h = p->view.values[polar ? kVwTStep : kVwXDot];
    *slot_ = own_.get();
  }
  ~SearchScope() {
    // Only the scope that filled the slot empties it; an inner scope owns nothing and leaves the
    // outer search in place.
    if (own_ && *slot_ == own_.get()) *slot_ = nullptr;
  }
  SearchScope(const SearchScope&) = delete;
  SearchScope& operator=(const SearchScope&) = delete;

 private:
  GraphPlotter::SearchFunction** slot_;
  std::unique_ptr<GraphPlotter::SearchFunction> own_;
};

}  // namespace

// The function whose zeros are searched: f, f - g for Intersect, or f - target for x-Cal. It needs
// an open SearchScope. A nonzero return is an evaluation error, while an undefined value can come
// back with code 0.
int GraphPlotter::SearchValue(const DecimalNumber& v, const DecimalNumber& target, DecimalNumber* out) {
  const SearchFunction& s = *search_;
  // A search evaluates many times in one calculation: each evaluation's memory goes with it.
  const CasMemoryScope scope;
  if (int code = s.f->EvalAtVariable(out, v, s.fStrand, s.fTree->Get())) return code;
  if (s.g) {
    DecimalNumber second;
    if (int code = s.g->EvalAtVariable(&second, v, s.gStrand, s.gTree->Get())) return code;
    *out = PlotFinite(*out) && PlotFinite(second) ? PlotSub(*out, second) : second;
    if (!PlotFinite(*out)) BcdSetUndefined(out);
  }
  // For the other commands the target is ignored, whatever the caller passes.
  if (s.subtractTarget && PlotFinite(*out)) *out = PlotSub(*out, target);
  return 0;
}

int GraphPlotter::SearchSlope(const DecimalNumber& v, DecimalNumber* out) {
  // Set first because a missing step or an undefined neighbour returns 0 as well; callers have to
  // test the slope itself for being finite.
  BcdSetUndefined(out);
  DecimalNumber d;
  if (DerivativeStep(v, &d) != 0) return 0;
  const DecimalNumber zero = PlotInt(0);
  DecimalNumber above, below;
  // The target cancels in the difference.
  if (int code = SearchValue(PlotAdd(v, d), zero, &above)) return code;
  if (int code = SearchValue(PlotSub(v, d), zero, &below)) return code;
  if (!PlotFinite(above) || !PlotFinite(below)) return 0;
  *out = PlotDiv(PlotSub(above, below), PlotMul(PlotInt(2), d));
  return 0;
}

// Opening the scope as Intersect makes the slope that of f - g, unless a search is already open,
// whose functions are then used.
int GraphPlotter::DifferenceSlope(DecimalNumber* slope, const DecimalNumber& v) {
  int code = 0;
  const SearchScope scope(this, &search_, kIntersect, &code);
  if (code) return code;
  return SearchSlope(v, slope);
}

// Newton's method from *v, with the answer confined to low..high. *v is written only on success.
// kNotFound lets RefineZeroNear try another start; other nonzero codes end its attempts.
int GraphPlotter::RefineZero(const DecimalNumber& low, const DecimalNumber& high, DecimalNumber* v,
                             const DecimalNumber& target, int command) {
  int code = 0;
  const SearchScope scope(this, &search_, command, &code);
  if (code) return code;
  const auto value = [&](const DecimalNumber& at, DecimalNumber* out) { return SearchValue(at, target, out); };
  const auto inside = [&](const DecimalNumber& at) { return !PlotLess(at, low) && !PlotLess(high, at); };
  DecimalNumber small;
  // With a limit of 0 no magnitude is below it, so the tests for a zero at the origin are switched
  // off.
  if (DerivativeStep(search_->h, &small) != 0) small = PlotInt(0);
  const DecimalNumber zero = PlotInt(0);
  const auto zeroAtOrigin = [&]() {
    DecimalNumber f0;
    return value(zero, &f0) == 0 && PlotIsZero(f0);
  };
  DecimalNumber x = *v, fx, slope;
  if ((code = value(x, &fx))) return code;
  bool exact = PlotIsZero(fx), converged = false, failed = false;
  int iterations = 0, cuts = 0, shrinks = 0;
  if (!exact && (code = SearchSlope(x, &slope))) return code;
  while (!exact && !failed && !converged && iterations < kNewtonIterations) {
    ++iterations;
    DecimalNumber next = PlotSub(x, PlotDiv(fx, slope)), fnext;
    if ((code = value(next, &fnext))) return code;
    if (!PlotFinite(fnext) && PlotFinite(next)) {
      // Cut the step back towards x until the function is defined again.
      bool defined = false;
      // At most nine steps in one call are cut back, each by up to nine halvings. From x = 1
      // towards 5, with f undefined above 1.8, the tries are 3, 2 and 1.5, and the iteration goes
      // on from 1.5.
      if (++cuts < kCutEpisodes) {
        for (int k = 0; k < kCutBacks && !defined; ++k) {
          next = Rounded(Half(PlotAdd(next, x)), 5);
          if ((code = value(next, &fnext))) return code;
          defined = PlotFinite(fnext);
        }
      }
      if (!defined) {
        failed = true;
        break;
      }
      x = next, fx = fnext;
      if ((code = SearchSlope(x, &slope))) return code;
      continue;
    }
    if (!inside(next)) {
      // A finite step out of the interval gives up this start at once. After a step that is not
      // finite, the rounded values below the loop are still tried.
      if (PlotFinite(next)) return kNotFound;
      failed = true;
      break;
    }
    if (PlotIsZero(fnext)) {
      x = next;
      exact = true;
      break;
    }
    const DecimalNumber scale = PlotIsZero(x) ? Power10(-15) : x;
    if (PlotLess(PlotAbs(PlotDiv(PlotSub(next, x), scale)), Power10(-10))) {
      x = next;
      converged = true;
      break;
    }
    DecimalNumber nextSlope;
    if ((code = SearchSlope(next, &nextSlope))) return code;
    // A step that does not bring f closer to zero is shortened to a third as often as needed: from
    // x = 0 and next = 9 the tries are 3, 1, 1/3. If the slope changed sign or is undefined, an
    // extremum or a gap may lie between, and the start is given up.
    if (!PlotLess(PlotAbs(fnext), PlotAbs(fx))) {
      if (!PlotFinite(nextSlope) || !SameSign(nextSlope, slope) || ++shrinks >= kShrinkEpisodes) {
        failed = true;
        break;
      }
      bool smaller = false;
      for (int k = 0; k < kThirds && !smaller; ++k) {
        next = PlotAdd(x, PlotDiv(PlotSub(next, x), PlotInt(3)));
        if ((code = value(next, &fnext))) return code;
        smaller = PlotFinite(fnext) && PlotLess(PlotAbs(fnext), PlotAbs(fx));
      }
      if (!smaller) {
        failed = true;
        break;
      }
      x = next, fx = fnext;
      if ((code = SearchSlope(x, &slope))) return code;
      continue;
    }
    // Newton can creep towards a zero at the origin without meeting the relative test, so 0 itself
    // is tried once the step is close enough.
    if (PlotLess(PlotAbs(next), small) && zeroAtOrigin()) {
      x = zero;
      exact = true;
      break;
    }
    x = next, fx = fnext, slope = nextSlope;
  }
  if (!exact) {
    // Simple values near the refined one are tried exactly.
    if (PlotLess(PlotAbs(x), small) && zeroAtOrigin()) {
      x = zero;
      exact = true;
    }
    // Rounding removes the last digits' noise: 1.99999999998 becomes 2, which is taken only if f
    // is exactly zero there. A converged x that fails both tries is kept as it is.
    for (int digits : {6, 11}) {
      if (exact) break;
      const DecimalNumber r = Rounded(x, digits);
      DecimalNumber fr;
      if ((code = value(r, &fr))) return code;
      if (PlotIsZero(fr)) x = r, exact = true;
    }
    if (!exact && !converged) {
      // Without convergence the nearest integer is the last candidate, floor(x + 0.5), so 2.6
      // tries 3. It has to be an exact zero.
      DecimalNumber r = PlotAdd(x, Half(PlotInt(1)));
      BcdFloor(&r);
      r = PlotNormalized(r);
      DecimalNumber fr;
      if ((code = value(r, &fr))) return code;
      if (!PlotIsZero(fr)) return iterations >= kNewtonIterations && !failed ? kCantSolve : kNotFound;
      x = r;
    }
  }
  // The steps cut back or replaced by rounded values were not checked against the interval, so the
  // check is made here for the final answer.
  if (!PlotFinite(x) || !inside(x)) return kNotFound;
  *v = x;
  return 0;
}

namespace {

// b lies strictly beyond a in the direction, or a is no result yet.
bool Beyond(const DecimalNumber& a, const DecimalNumber& b, bool forward) {
  if (!PlotFinite(a)) return true;
  return forward ? PlotLess(a, b) : PlotLess(b, a);
}

}  // namespace

int GraphPlotter::RefineZeroNear(int key, const DecimalNumber& previous, const DecimalNumber& target,
                                 DecimalNumber* result, int command) {
  int code = 0;
  const SearchScope scope(this, &search_, command, &code);
  if (code) return code;
  // The step can be negative with either key, because the parameter step may be; low and high are
  // therefore ordered by comparison.
  const DecimalNumber step = key == kKeyRight ? search_->h : PlotNeg(search_->h);
  const DecimalNumber next = PlotAdd(previous, step);
  const DecimalNumber& low = PlotLess(next, previous) ? next : previous;
  const DecimalNumber& high = PlotLess(next, previous) ? previous : next;
  const bool forward = PlotPositive(step);
  // Newton may leave the interval from one start and stay inside from another, so both ends and
  // the middle are tried in scan order.
  for (const DecimalNumber& from : {previous, PlotAdd(previous, Half(step)), next}) {
    DecimalNumber v = from;
    code = RefineZero(low, high, &v, target, command);
    if (code == kNotFound) continue;
    if (code != 0) return code;
    // A zero that is not beyond the last result, or is as good as equal to it, was reported
    // before; the next start may still find a new one.
    if (Beyond(*result, v, forward) && !(PlotFinite(*result) && IsRelativelyClose(*result, v))) {
      *result = v;
      return 0;
    }
  }
  return kNotFound;
}

// Samples at whole steps from *start and refines where a zero may lie between two samples. On
// entry *result is the last zero found, or not finite for none, and zeros up to it are passed
// over.
int GraphPlotter::FindZero(int key, const DecimalNumber& target, DecimalNumber* start, DecimalNumber* result,
                           int command) {
  int code = 0;
  const SearchScope scope(this, &search_, command, &code);
  if (code) return code;
  const bool polar = (search_->f->flags & kFnCurve) != 0;
  const bool right = key == kKeyRight;
  const DecimalNumber h = search_->h;
  // A zero step would sample the same place for ever without passing the bound.
  if (!PlotFinite(h) || PlotIsZero(h)) return kRangeError;
  if (polar) {
    // As many steps as drawing the curve takes, and no more.
    DecimalNumber n = PlotAbs(PlotDiv(PlotSub(view.values[kVwTMax], view.values[kVwTMin]), h));
    if (!PlotFinite(n) || PlotLess(PlotInt(kStepLimit), n)) return kRangeError;
  }
  DecimalNumber bound;
  SearchRangeEnd(command == kIntersectSecond ? kIntersect : command, key, &bound);
  // Samples move against the bound when the parameter step is negative.
  const bool increasing = right == PlotPositive(h);
  const auto past = [&](const DecimalNumber& v) { return increasing ? PlotLess(bound, v) : PlotLess(v, bound); };
  if ((command == kIntersect || command == kIntersectSecond) && past(*start)) return kNotFound;
  // Values smaller than half a pixel's height (half a step for a curve) count as near zero. This
  // catches graphs that touch the axis without crossing it, such as x squared sampled at -0.05 and
  // 0.05.
  const DecimalNumber band = polar ? Half(PlotAbs(h)) : Half(view.values[kVwYDot]);
  DecimalNumber previousV{}, previousF{};
  int previousState = -2;
  // Leftwards the scan begins one step on the other side of *start, so the interval next to *start
  // is covered as well.
  for (int32_t k = right ? 0 : 1;; k += right ? 1 : -1) {
    if (SysPendingInterrupt() != 0) return kBreak;
    // Each sample is computed from *start, not from the one before it, so rounding errors do not
    // add up over a long scan.
    DecimalNumber v = PlotAdd(*start, PlotMul(PlotInt(k), h));
    SnapToZero(&v, h);
    if (past(v)) return kNotFound;
    DecimalNumber f;
    if ((code = SearchValue(v, target, &f))) return code;
    if (PlotIsZero(f) && Beyond(*result, v, increasing) && !(PlotFinite(*result) && IsRelativelyClose(*result, v))) {
      *result = v;
      // The next search to the right resumes one sample before this zero, so a second zero close
      // by is not skipped; the Beyond test keeps the same one from being returned again.
      if (right) *start = previousState == -2 ? v : previousV;
      return 0;
    }
    const int state = SignState(f);
    const auto inBand = [&](const DecimalNumber& value) { return PlotFinite(value) && PlotLess(PlotAbs(value), band); };
    if (previousState != -2 && (state != previousState || inBand(f) || inBand(previousF))) {
      const int refined = RefineZeroNear(right ? kKeyRight : 608, previousV, target, result, command);
      if (refined == 0) {
        if (right) *start = previousV;
        return 0;
      }
      // An interval that yields no zero does not end the scan; only other codes, such as
      // evaluation errors, do.
      if (refined != kNotFound && refined != kCantSolve) return refined;
    }
    previousV = v, previousF = f, previousState = state;
  }
}

// Walks in half columns until the values stop improving, narrows the last three samples around the
// extremum and then confirms it by its slope. On success *start becomes the sample at which the
// improvement ended, so the next search continues from there.
int GraphPlotter::FindMaxMin(int command, int key, DecimalNumber* start, DecimalNumber* result) {
  int code = 0;
  const SearchScope scope(this, &search_, command, &code);
  if (code) return code;
  const bool right = key == kKeyRight;
  const bool max = command == kMax;
  const DecimalNumber xdot = view.values[kVwXDot];
  const DecimalNumber s = Half(xdot);
  if (!PlotFinite(s) || !PlotPositive(s)) return kRangeError;
  const DecimalNumber bound = view.values[right ? kVwXMax : kVwXMin];
  const DecimalNumber zero = PlotInt(0);
  const auto value = [&](const DecimalNumber& at, DecimalNumber* out) { return SearchValue(at, zero, out); };
  // a is better than b: higher for Max, lower for Min; false when either is not a number.
  const auto better = [&](const DecimalNumber& a, const DecimalNumber& b) {
    if (!PlotFinite(a) || !PlotFinite(b)) return false;
    return max ? PlotLess(b, a) : PlotLess(a, b);
  };
  // The finish: a point whose slope vanishes (or is moderate, for the refined middle itself).
  const auto accept = [&](const DecimalNumber& at, bool exactSlope) -> int {
    DecimalNumber f, slope;
    if (int c = value(at, &f)) return c;
    if (!PlotFinite(f)) return -1;
    if (int c = SearchSlope(at, &slope)) return c;
    if (exactSlope) return PlotIsZero(slope) ? 0 : -1;
    return PlotFinite(slope) && PlotExponent(slope) <= 5 ? 0 : -1;
  };
  DecimalNumber x[3], f[3];
  int held = 0;
  bool rising = false;
  for (int32_t k = 0;; k += right ? 1 : -1) {
    if (SysPendingInterrupt() != 0) return kBreak;
    DecimalNumber v = PlotAdd(*start, PlotMul(PlotInt(k), s));
    SnapToZero(&v, xdot);
    if (right ? PlotLess(bound, v) : PlotLess(v, bound)) return kNotFound;
    DecimalNumber fv;
    if ((code = value(v, &fv))) return code;
    // Only the latest three samples are kept; the oldest drops out as a new one arrives.
    if (held == 3) {
      x[0] = x[1], f[0] = f[1], x[1] = x[2], f[1] = f[2];
      --held;
    }
    x[held] = v, f[held] = fv, ++held;
    if (held < 2) continue;
    const DecimalNumber& last = f[held - 1];
    const DecimalNumber& before = f[held - 2];
    if (!PlotFinite(last) || !PlotFinite(before)) {
      // A gap ends the climb, so samples on its two sides are not taken for the flanks of one
      // extremum.
      rising = false;
      continue;
    }
    // "Rising" means improving, which for Min is falling. With Max and the values 1, 3, 2, the
    // step to 3 sets the flag and the 2 ends it, leaving the 3 in the middle of the bracket.
    if (!rising) {
      rising = better(last, before);
      continue;
    }
    if (better(last, before)) continue;
    // The values stopped rising: the bracket is the last three samples.
    rising = false;
    if (held < 3 || !Beyond(*result, x[1], right) || (PlotFinite(*result) && IsRelativelyClose(*result, x[1])))
      continue;
    DecimalNumber l = x[0], m = x[1], r = x[2], fm = f[1];
    bool refined = true;
    // Each round halves the bracket and keeps the best point in its middle. With 0, 1, 2 the
    // quarter points are 0.5 and 1.5: if 1.5 is better the bracket becomes 1, 1.5, 2, and if
    // neither is, 0.5, 1, 1.5.
    for (int round = 0; round < kQuarterRounds; ++round) {
      const DecimalNumber ql = Half(PlotAdd(l, m)), qr = Half(PlotAdd(m, r));
      DecimalNumber fl, fr;
      if ((code = value(ql, &fl)) || (code = value(qr, &fr))) return code;
      if (!PlotFinite(fl) || !PlotFinite(fr)) {
        refined = false;
        break;
      }
      if (better(fr, fm)) l = m, m = qr, fm = fr;
      else if (better(fl, fm)) r = m, m = ql, fm = fl;
      else l = ql, r = qr;
    }
    if (!refined) continue;
    int found = -1;
    DecimalNumber answer = m;
    // Neat values are preferred to the narrowed one: 0 when m is tiny, then m rounded to 6 and 11
    // digits, each only if the slope there is exactly zero.
    if (PlotLess(PlotAbs(m), Power10(-13))) {
      if ((found = accept(zero, true)) > 0) return found;
      if (found == 0) answer = zero;
    }
    for (int digits : {6, 11}) {
      if (found == 0) break;
      const DecimalNumber r6 = Rounded(m, digits);
      if ((found = accept(r6, true)) > 0) return found;
      if (found == 0) answer = r6;
    }
    // With no neat value accepted, m itself will do if its slope is moderate; otherwise the
    // bracket is dropped and the scan moves on.
    if (found != 0 && (found = accept(m, false)) > 0) return found;
    if (found != 0) continue;
    *result = answer;
    *start = v;
    return 0;
  }
}
