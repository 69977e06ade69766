/*
 * Finds where a function of one variable is largest or smallest by sampling alone, with no
 * derivatives. The entry point checks its arguments and hands over to a search object, whose Run
 * replaces infinite bounds, narrows the interval when the function is not finite at an end, scans
 * a grid and refines around the best point. The stages share the best sample so far, which must be
 * seeded before the first scan and carries over from one scan to the next. A stage that ends the
 * search early records its point and code, and Run returns those instead.
 */
#include "apps/main/numeric/num_extremum.h"

#include "apps/main/numeric/numeric_eval.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"
#include "storage/sys_services.h"

using namespace numeric;

namespace {

// Caps the loops whose length depends on the function and the bounds; running into it ends the
// search with kCantSolve.
constexpr int kMaxRounds = 2000;
// Ten probes at a tenth of the former step reach exactly one former step to either side, so no gap
// is left between grid points.
constexpr int kRefineProbes = 10;
constexpr int kEdgeProbes = 9;
constexpr int kEdgeRounds = 16;

// kStop means that stop_ and stopCode_ already hold the outcome, which may be a success. kUse does
// not promise a finite f: an error value or an infinity of the unwanted sign can come with it, so
// finiteness is tested separately.
enum class Probe { kUse, kStop, kSkip };

struct Point {
  DecimalNumber x;
  DecimalNumber f;
};

class ExtremumSearch {
 public:
  ExtremumSearch(int selector, const uint8_t* function, const uint8_t* variable, int complexMode, int precision)
      : max_(selector == 1), function_(function), variable_(variable), complex_(complexMode == 2),
        precision_(precision) {}

  uint16_t Run(DecimalNumber lower, DecimalNumber upper, DecimalNumber* abscissa, ComplexDecimal* value);

 private:
  DecimalNumber Eval(const DecimalNumber& x, uint16_t* code) const;
  Probe At(const DecimalNumber& x, DecimalNumber* f, bool strict);
  // Cmp gives 1 for equal, 2 for less and 4 for greater. With strict false a tie goes to the
  // newcomer, so on a flat function the grid scan ends up at its rightmost point; with strict true
  // a tie keeps the point already held. A non-finite f never wins, and a finite one always
  // replaces a non-finite best.
  bool Better(const DecimalNumber& f, const DecimalNumber& best, bool strict) const {
    if (!IsFinite(f)) return false;
    if (!IsFinite(best)) return true;
    const uint16_t c = Cmp(f, best);
    if (c == 1) return !strict;
    return max_ ? c == 4 : c == 2;
  }
  // Meaningful only after a stage has reported a stop, because nothing else fills stop_.
  uint16_t Stop(DecimalNumber* abscissa, ComplexDecimal* value) const {
    *abscissa = stop_.x;
    *value = ComplexDecimal{stop_.f, DecimalNumber()};
    return stopCode_;
  }
  // 0 to go on, 1 stopped (stop_ and stopCode_ set).
  int Scan(const DecimalNumber& lo, const DecimalNumber& hi, DecimalNumber step, int32_t count);
  int Narrow(DecimalNumber* lower, DecimalNumber* upper, bool lowerFinite, bool upperFinite);
  int Walk(Point* edge, const DecimalNumber& step, int direction, const DecimalNumber& limit);

  bool max_;
  const uint8_t* function_;
  const uint8_t* variable_;
  bool complex_;
  int precision_;
  Point best_;
  Point stop_;
  uint16_t stopCode_ = 0;
};

// Reduces the complex result to a real one. An error in the real part is looked for before the
// imaginary part, so that it keeps its own code and is not reported as kNonReal. On failure the
// returned number carries the same error as code.
DecimalNumber ExtremumSearch::Eval(const DecimalNumber& x, uint16_t* code) const {
  ComplexDecimal z{x, DecimalNumber()};
  *code = static_cast<uint16_t>(NumEvalAtComplex(function_, variable_, &z));
  if (*code != 0) {
    BcdSetError(*code, &z.re);
  } else if (BcdClassify(&z.re) != kDecimalError && !IsZero(z.im)) {
    *code = kNonReal;
    BcdSetError(kNonReal, &z.re);
  } else if (IsBool(z.re)) {
    *code = kDataType;
    BcdSetError(kDataType, &z.re);
  } else {
    *code = BcdGetError(&z.re);
  }
  return z.re;
}

Probe ExtremumSearch::At(const DecimalNumber& x, DecimalNumber* f, bool strict) {
  uint16_t code = 0;
  *f = Eval(x, &code);
  // Strict probing is for the scan proper, where 15, kDomain and, in complex mode, kNonReal end
  // the search as kCantSolve. Run's tests of the bounds and the narrowing probe loosely, since
  // there such points only show where the function has no value.
  if (strict) {
    if (code == kNonReal && complex_) code = kCantSolve;
    if (code == 15 || code == kDomain) code = kCantSolve;
    if (code == kCantSolve) BcdSetError(code, f);
  }
  const DecimalKind k = BcdClassify(f);
  // An infinity in the wanted direction cannot be beaten, so it ends the search at this x with
  // code 0.
  if ((k == kDecimalMinusInfinity && !max_) || (k == kDecimalPlusInfinity && max_)) {
    stop_ = {x, *f};
    stopCode_ = 0;
    return Probe::kStop;
  }
  if (k == kDecimalUndefined) return Probe::kSkip;
  if (code == 0 || code == 15 || code == kDomain || code == kNonReal) return Probe::kUse;
  stop_ = {*f, *f};
  stopCode_ = code;
  return Probe::kStop;
}

// Needs best_ to be set beforehand: the grid starts at i = 1, so lo itself is not sampled here.
int ExtremumSearch::Scan(const DecimalNumber& lo, const DecimalNumber& hi, DecimalNumber step, int32_t count) {
  for (int32_t i = 1; i <= count; ++i) {
    if (const uint16_t brk = SysPendingInterrupt()) {
      BcdSetError(brk, &stop_.f);
      stop_.x = stop_.f;
      stopCode_ = brk;
      return 1;
    }
    DecimalNumber x = Add(lo, Mul(Num(i), step));
    // The last grid point normally lands past hi and is pulled back onto it, which is how the
    // upper end gets sampled. On [0, 2.55] with step 0.01 the count is 256, and 2.56 becomes 2.55.
    if (Greater(x, hi)) x = hi;
    DecimalNumber f;
    if (At(x, &f, true) == Probe::kStop) return 1;
    if (Better(f, best_.f, false)) best_ = {x, f};
  }
  const DecimalNumber resolution = Pow10(-16);
  for (int round = 0;; ++round) {
    if (round >= kMaxRounds) {
      BcdSetError(kCantSolve, &stop_.f);
      stop_.x = stop_.f;
      stopCode_ = kCantSolve;
      return 1;
    }
    step = Div(step, Num(10));
    // Stops once the step is finer than the precision asked for or too small to change the digits
    // of best_.x. With step 0.1 and precision 2, one pass runs at 0.01 and the next step, 0.001,
    // ends the loop.
    if (Exponent(step) < -precision_ || !Less(Mul(Abs(best_.x), resolution), step)) return 0;
    // The centre is frozen for the pass; an improvement found midway must not shift the remaining
    // probes.
    const Point centre = best_;
    const int from = Equal(centre.x, lo) ? 0 : -kRefineProbes;
    const int to = Equal(centre.x, hi) ? 0 : kRefineProbes;
    for (int j = from; j <= to; ++j) {
      if (j == 0) continue;
      DecimalNumber x = Add(centre.x, Mul(Num(j), step));
      if (Greater(x, hi)) x = hi;
      if (Less(x, lo)) x = lo;
      DecimalNumber f;
      if (At(x, &f, true) == Probe::kStop) return 1;
      if (Better(f, best_.f, true)) best_ = {x, f};
    }
  }
}

// Moves an edge outward by step while the function stays finite inside limit.
int ExtremumSearch::Walk(Point* edge, const DecimalNumber& step, int direction, const DecimalNumber& limit) {
  // A full set of moves earns another round from the new edge. A shorter one means that the limit,
  // a non-finite value or the last digit was met, and the edge stands for this step.
  for (int round = 0; round < kMaxRounds; ++round) {
    int moved = 0;
    for (int j = 1; j <= kEdgeProbes; ++j) {
      DecimalNumber x = Add(edge->x, Mul(Num(direction * j), step));
      // A step below the edge's last digit moves nothing: the edge is sharp.
      if (Equal(x, edge->x) || (direction < 0 ? Less(x, limit) : Greater(x, limit))) break;
      DecimalNumber f;
      const Probe p = At(x, &f, false);
      if (p == Probe::kStop) return 1;
      if (p == Probe::kSkip || !IsFinite(f)) break;
      *edge = {x, f};
      moved = j;
    }
    if (moved < kEdgeProbes) return 0;
  }
  BcdSetError(kCantSolve, &stop_.f);
  stop_.x = stop_.f;
  stopCode_ = kCantSolve;
  return 1;
}

// Shrinks the interval to finite ends, trying grid points inward from both sides and then pushing
// the two found points outward in ever smaller steps. lowerFinite and upperFinite tell whether the
// function was finite at the original bounds. Returns 1 when the search is over, with stop_ set.
int ExtremumSearch::Narrow(DecimalNumber* lower, DecimalNumber* upper, bool lowerFinite, bool upperFinite) {
  DecimalNumber step;
  int32_t count = 0;
  // Without a usable grid only the two bounds themselves are tried.
  if (NumExtremumGridStep(*lower, *upper, &step, &count) != 0) count = 0;
  Point left{}, right{};
  bool haveLeft = false, haveRight = false;
  for (int32_t i = 0; i <= count && !haveLeft; ++i) {
    DecimalNumber x = Add(*lower, Mul(Num(i), step));
    if (Greater(x, *upper)) x = *upper;
    DecimalNumber f;
    const Probe p = At(x, &f, false);
    if (p == Probe::kStop) return 1;
    if (p == Probe::kUse && IsFinite(f)) left = {x, f}, haveLeft = true;
  }
  for (int32_t i = 0; i <= count && !haveRight; ++i) {
    DecimalNumber x = Sub(*upper, Mul(Num(i), step));
    if (Less(x, *lower)) x = *lower;
    DecimalNumber f;
    const Probe p = At(x, &f, false);
    if (p == Probe::kStop) return 1;
    if (p == Probe::kUse && IsFinite(f)) right = {x, f}, haveRight = true;
  }
  if (!haveLeft || !haveRight) {
    BcdSetError(kCantSolve, &stop_.f);
    stop_.x = stop_.f;
    stopCode_ = kCantSolve;
    return 1;
  }
  const DecimalNumber resolution = Pow10(-16);
  // Both sides may have found the same single grid point, which leaves no interval to scan, so the
  // points are walked apart with finer steps until left lies below right.
  for (int round = 0; !Less(left.x, right.x); ++round) {
    if (round >= kMaxRounds) {
      BcdSetError(kCantSolve, &stop_.f);
      stop_.x = stop_.f;
      stopCode_ = kCantSolve;
      return 1;
    }
    step = Div(step, Num(10));
    // No finite neighbour exists at the resolution of the digits: the isolated point is itself the
    // extremum.
    if (!Less(Mul(Abs(left.x), resolution), step)) {
      stop_ = left;
      stopCode_ = 0;
      return 1;
    }
    if (Walk(&left, step, -1, *lower) || Walk(&right, step, 1, *upper)) return 1;
  }
  // Each round adds about one decimal digit to the position of an edge. A side already at a bound
  // where the function is finite has nothing to gain and is left out.
  for (int round = 0; round < kEdgeRounds; ++round) {
    step = Div(step, Num(10));
    if (!(lowerFinite && Equal(left.x, *lower)) && Walk(&left, step, -1, *lower)) return 1;
    if (!(upperFinite && Equal(right.x, *upper)) && Walk(&right, step, 1, *upper)) return 1;
  }
  *lower = left.x;
  *upper = right.x;
  // The seed taken from the old lower bound may be non-finite or outside the new interval, and the
  // scan does not sample its own start.
  best_ = left;
  return 0;
}

uint16_t ExtremumSearch::Run(DecimalNumber lower, DecimalNumber upper, DecimalNumber* abscissa,
                             ComplexDecimal* value) {
  // Infinite bounds: the extremum may lie at infinity itself.
  const DecimalNumber nine = Num(9);
  // The probe at infinity matters only if it stops the search; otherwise its value is dropped and
  // a huge finite bound, such as 9e299, takes the place of the infinity.
  for (DecimalNumber* bound : {&lower, &upper}) {
    const DecimalKind k = BcdClassify(bound);
    if (k != kDecimalPlusInfinity && k != kDecimalMinusInfinity) continue;
    DecimalNumber f;
    if (At(*bound, &f, false) == Probe::kStop) return Stop(abscissa, value);
    DecimalNumber substitute = nine;
    BcdScale10(&substitute, bound == &lower && OnHandheldRoutines() ? 999 : 299);
    if (k == kDecimalMinusInfinity) BcdNegate(&substitute);
    *bound = substitute;
  }
  DecimalNumber fl, fu;
  if (At(lower, &fl, false) == Probe::kStop) return Stop(abscissa, value);
  if (At(upper, &fu, false) == Probe::kStop) return Stop(abscissa, value);
  best_ = {lower, fl};
  if (!IsFinite(fl) || !IsFinite(fu)) {
    if (Narrow(&lower, &upper, IsFinite(fl), IsFinite(fu))) return Stop(abscissa, value);
  }
  DecimalNumber step;
  int32_t count = 0;
  if (NumExtremumGridStep(lower, upper, &step, &count) != 0) return kCantSolve;
  // A coarse grid would step over detail near 0, so the parts of the interval within 10 and within
  // 2 pi of 0 are scanned first. On [-1000, 1000] the main step is 10 but the first window uses
  // 0.1. An interval from 50 to 5000 meets neither window.
  if (!Less(step, Num(1))) {
    DecimalNumber twoPi;
    BcdSetTwoPi(&twoPi);
    for (const DecimalNumber& edge : {Num(10), twoPi}) {
      const DecimalNumber lo = Greater(Neg(edge), lower) ? Neg(edge) : lower;
      const DecimalNumber hi = Less(edge, upper) ? edge : upper;
      if (!Less(lo, hi)) continue;
      DecimalNumber windowStep;
      int32_t windowCount = 0;
      if (NumExtremumGridStep(lo, hi, &windowStep, &windowCount) != 0) continue;
      if (Scan(lo, hi, windowStep, windowCount)) return Stop(abscissa, value);
    }
  }
  if (Scan(lower, upper, step, count)) return Stop(abscissa, value);
  // Multiples of pi/120 are taken when they are at least as good.
  DecimalNumber pi;
  BcdSetPi(&pi);
  // A best point of 1.570796 gives k = 60 after rounding, so pi/2 is tried in its place. A probe
  // that stops or is skipped here merely leaves best_ as it was.
  const DecimalNumber k = RoundSig(Div(Mul(best_.x, Num(120)), pi), 6);
  if (IsFinite(k) && BcdHasFraction(&k) == 0) {
    const DecimalNumber snapped = Mul(Div(k, Num(120)), pi);
    DecimalNumber f;
    if (!Equal(snapped, best_.x) && At(snapped, &f, true) == Probe::kUse && Better(f, best_.f, false))
      best_ = {snapped, f};
  }
  *abscissa = best_.x;
  *value = ComplexDecimal{best_.f, DecimalNumber()};
  if (!IsFinite(best_.f)) return kCantSolve;
  return 0;
}

}  // namespace

uint16_t NumExtremumGridStep(const DecimalNumber& lower, const DecimalNumber& upper, DecimalNumber* step,
                             int32_t* count) {
  // On [0, 10] the difference is 0.1, so the step is 0.1 and the count 100 - 0 + 1 = 101. For
  // bounds of -9e299 and 9e299 the step is 1e298 and the count 181.
  const DecimalNumber hundred = Num(100);
  *step = Pow10(Exponent(Sub(Div(upper, hundred), Div(lower, hundred))));
  DecimalNumber n = Add(Sub(Div(upper, *step), Div(lower, *step)), Num(1));
  BcdIntPart(&n);
  int16_t c = 0;
  if (BcdToShort(&n, &c) != 0 || c < 0) return kCantSolve;
  *count = c;
  return 0;
}

uint16_t NumExtremum(int selector, const uint8_t* function, const uint8_t* variable, const DecimalNumber* lower,
                     const DecimalNumber* upper, const DecimalNumber* precision, int16_t angleUnit,
                     int16_t complexMode, DecimalNumber* abscissa, ComplexDecimal* value) {
  SysBeginBusy();
  for (const DecimalNumber* bound : {lower, upper}) {
    if (IsBool(*bound)) return kBadArgument;
    if (const uint16_t e = BcdGetError(bound)) return e;
  }
  // Equal bounds are refused along with reversed ones.
  if (Cmp(*lower, *upper) != 2) return kDomain;
  int16_t n = 0;
  if (!IsFinite(*precision) || BcdHasFraction(precision) != 0 || BcdToShort(precision, &n) != 0 || n < 1 || n > 9)
    return kBadArgument;
  // Has to stay alive until Run returns, as the evaluations depend on these modes.
  NumModesScope modes(angleUnit, complexMode);
  ExtremumSearch search(selector, function, variable, complexMode, n);
  return search.Run(*lower, *upper, abscissa, value);
}
