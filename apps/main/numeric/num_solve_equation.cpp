#include "apps/main/numeric/num_solve_equation.h"

#include <algorithm>
#include <cstdlib>

#include "apps/main/numeric/num_solve_bounded.h"
#include "apps/main/numeric/numeric_eval.h"
#include "cas/core/numeric_services.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"
#include "storage/sys_services.h"

using namespace numeric;

namespace {

constexpr uint16_t kBreak = 1;
constexpr uint16_t kStepsExceeded = 3;
constexpr int kMaxGapWalks = 6;
constexpr int kMaxGapSteps = 60;

// Ends a sweep early with the code that ends the whole call.
struct Stop {
  uint16_t code;
};

bool Fatal(uint16_t code) { return code == kBreak || code == kMemory; }

// The handheld's routines for one evaluation: the exactness tests judge there.
uint16_t EvalHandheld(const uint8_t* f, const uint8_t* v, const DecimalNumber& x, DecimalNumber* out) {
  BcdBackendScope handheld;
  return NumSolveEvalDiffExact(f, v, x, out);
}

class BusyFlagScope {
 public:
  BusyFlagScope() { NumSolveSetBusyFlag(1); }
  ~BusyFlagScope() { NumSolveSetBusyFlag(0); }
};

class Driver {
 public:
  Driver(const uint8_t* f, const uint8_t* g, const uint8_t* v, const DecimalNumber& lower, const DecimalNumber& upper,
         int angle, int complexMode, const DecimalNumber& tolerance, int kind, DecimalNumber* roots)
      : f_(f), g_(g), v_(v), lower_(lower), upper_(upper), angle_(angle), complex_(complexMode),
        tolerance_(tolerance), kind_(kind), roots_(roots) {}

  uint16_t Run(DecimalNumber* guess, int32_t* count);

 private:
  // kRestart (from a sweep only): search the whole range again from restartGuess_.
  enum RecordResult { kNotAdded = 0, kAdded = 1, kSwitch = 2, kFull = 3, kRestart = 5 };

  DecimalNumber Eval(const DecimalNumber& x, bool exact = true) {
    DecimalNumber out;
    const uint16_t code = exact ? NumSolveEvalDiffExact(f_, v_, x, &out) : NumSolveEvalDiff(f_, v_, x, &out);
    if (Fatal(code)) throw Stop{code};
    return out;
  }
  bool ExactZeroAt(const DecimalNumber& x, bool* failed = nullptr) {
    DecimalNumber out;
    const uint16_t code = EvalHandheld(f_, v_, x, &out);
    if (Fatal(code)) throw Stop{code};
    if (failed) *failed = code != 0 || !IsFinite(out);
    return code == 0 && IsFinite(out) && IsZero(out);
  }
  DecimalNumber Derivative(const DecimalNumber& x, const DecimalNumber& fx, int direction) {
    DecimalNumber d;
    const uint16_t code = NumSolveDerivative(f_, v_, x, fx, &d, direction);
    if (Fatal(code)) throw Stop{code};
    return d;
  }
  void Tick() {
    if (++steps_ > kNumSolveMaxSteps) throw Stop{kStepsExceeded};
    if (const uint16_t brk = SysPendingInterrupt()) throw Stop{brk};
  }
  bool Inside(const DecimalNumber& x) const { return !Less(x, lower_) && !Greater(x, upper_); }
  int Record(DecimalNumber x, int direction);
  bool SnapTo(const DecimalNumber& candidate, DecimalNumber* x, bool* reject);
  int Refine(const DecimalNumber& a, const DecimalNumber& fa, const DecimalNumber& b, const DecimalNumber& fb,
             int direction);
  int Bounded(DecimalNumber a, DecimalNumber b, const DecimalNumber& guess, int direction, DecimalNumber* found,
              int16_t mode = 1);
  int FarJump(const DecimalNumber& x, const DecimalNumber& fx, int direction);
  int AfterReversals(const DecimalNumber& x, int direction);
  // A gap met at x0; before (when haveBefore) the last finite point of the
  // sweep before it; backward: steps were made since the sweep started or
  // the sentinel was set.
  struct Gap {
    DecimalNumber x0, before, fbefore;
    bool haveBefore = false;
    bool backward = false;
  };
  struct Walk {
    DecimalNumber resume, edgeValue;
    int steps = 0;
  };
  // The gap sentinel: none yet; the point of the gap met, then the point the
  // last walk restarted from; TRUE once the sweep came back near that point
  // or passed it (the next gap met takes its place; a point where f has no
  // slope is stepped over).
  enum Sentinel { kSentinelFalse, kSentinelTrue, kSentinelPoint };

  int Sweep(int direction, DecimalNumber start);
  int GapWalk(int direction, const Gap& gap, Walk* walk);
  int WalkEdge(int direction, const Gap& gap, const DecimalNumber& a, const DecimalNumber& b, Walk* walk);
  void EndOfSweep(int direction);

  const uint8_t* f_;
  const uint8_t* g_;
  const uint8_t* v_;
  DecimalNumber lower_, upper_;
  int angle_;
  int complex_;
  DecimalNumber tolerance_;
  int kind_;
  DecimalNumber* roots_;
  int count_ = 0;
  int steps_ = 0;
  DecimalNumber guess_;
  bool downNeeded_ = false;
  bool sweepingUp_ = false;
  bool haveSwitch_ = false;
  DecimalNumber switchPoint_;
  int reversals_ = 0;    // slope reversals since the last root collected
  int refExponent_ = 0;  // the sweep's start, later its last root
  DecimalNumber restartGuess_;
  int gapWalks_ = 0;             // walks in a row, at most six
  bool turnedAtBefore_ = false;  // a walk back reached the point before its gap
  Sentinel sentinel_ = kSentinelFalse;
  DecimalNumber sentinelPoint_;
};

bool Driver::SnapTo(const DecimalNumber& candidate, DecimalNumber* x, bool* reject) {
  if (!IsFinite(candidate) || Equal(candidate, *x)) return false;
  bool failed = false;
  if (ExactZeroAt(candidate, &failed)) {
    *x = candidate;
    return true;
  }
  if (failed && reject) *reject = true;
  return false;
}

// Snaps x to an exact root near it where one fits, then collects it.
int Driver::Record(DecimalNumber x, int direction) {
  if (!IsZero(x)) {
    bool done = false;
    // A pole close to x is no root; a short form of x may be the exact root.
    const DecimalNumber c = Exponent(x) < -7 ? Num(0) : RoundSig(x, 3);
    if (IsZero(c) || NumSolveRelClose(c, x, -7)) {
      bool failed = false;
      if (ExactZeroAt(c, &failed)) {
        x = c;
        done = true;
      } else {
        DecimalNumber fc;
        const uint16_t code = EvalHandheld(f_, v_, c, &fc);
        if (code == 0 && !IsFinite(fc)) return kNotAdded;
      }
    } else if (NumSolveRelClose(c, x, -3) && ExactZeroAt(c)) {
      x = c;
      done = true;
    }
    if (!done && kind_ == 1 && angle_ != kAngleRadians && !Less(Abs(x), Num(100))) {
      for (const DecimalNumber& shift : {Num(0), Num(1), Num(-2)}) {
        DecimalNumber r = Add(x, shift);
        BcdRound(&r);
        if (SnapTo(r, &x, nullptr)) {
          done = true;
          break;
        }
      }
    }
    if (!done) {
      DecimalNumber e, pi;
      BcdSetE(&e);
      BcdSetPi(&pi);
      const DecimalNumber n120 = Num(120);
      bool reject = false;
      for (auto [constant, digits] : {std::pair{e, 5}, std::pair{pi, 8}}) {
        const DecimalNumber k = RoundSig(Mul(Div(x, constant), n120), digits);
        if (IsFinite(k) && BcdHasFraction(&k) == 0 && !IsZero(k) &&
            SnapTo(Div(Mul(k, constant), n120), &x, &reject)) {
          done = true;
          break;
        }
        if (reject) return kNotAdded;
      }
      if (!done) {
        const DecimalNumber k = RoundSig(Mul(Mul(x, x), n120), 5);
        if (IsFinite(k) && BcdHasFraction(&k) == 0 && !IsZero(k)) {
          DecimalNumber r = Div(k, n120);
          BcdSqrt(&r);
          if (SignOf(x) < 0) BcdNegate(&r);
          if (SnapTo(r, &x, &reject)) done = true;
          if (reject) return kNotAdded;
        }
      }
    }
    if (!done) {
      for (auto [digits, close] : {std::pair{6, -7}, std::pair{11, -12}}) {
        const DecimalNumber r = RoundSig(x, digits);
        if (NumSolveRelClose(r, x, close) && SnapTo(r, &x, nullptr)) break;
      }
    }
  }
  for (int i = 0; i < count_; ++i) {
    if (Equal(roots_[i], x) || NumSolveRelClose(x, roots_[i], -12)) return kNotAdded;
  }
  if (count_ >= kNumSolveMaxRoots) return kAdded;
  roots_[count_++] = x;
  refExponent_ = Exponent(x);
  reversals_ = 0;
  if (sweepingUp_ && downNeeded_ && !haveSwitch_) {
    const int limit = Equal(roots_[0], guess_) ? 6 : 5;
    if (count_ == limit) {
      haveSwitch_ = true;
      switchPoint_ = x;
      return kSwitch;
    }
  }
  (void)direction;
  return count_ >= kNumSolveMaxRoots ? kFull : kAdded;
}

// The bounded root finder between a and b from guess; its root is recorded.
int Driver::Bounded(DecimalNumber a, DecimalNumber b, const DecimalNumber& guess, int direction,
                    DecimalNumber* found, int16_t mode) {
  if (Greater(a, b)) std::swap(a, b);
  if (!Less(a, b)) return kNotAdded;
  DecimalNumber solution, left, right;
  const int16_t code = NumSolveBounded(mode, f_, g_, v_, &a, &b, static_cast<int16_t>(angle_),
                                       static_cast<int16_t>(complex_), &guess, &solution, &left, &right, &tolerance_);
  if (Fatal(static_cast<uint16_t>(code))) throw Stop{static_cast<uint16_t>(code)};
  if (found) *found = solution;
  if (code != 0) return -1 - code;  // not recorded; the code for the caller
  return Record(solution, direction);
}

// A sign change between a and b: bisection, then the bounded finder.
int Driver::Refine(const DecimalNumber& a, const DecimalNumber& fa, const DecimalNumber& b, const DecimalNumber& fb,
                   int direction) {
  DecimalNumber m;
  const uint16_t code = NumSolveBisect(f_, v_, a, fa, b, fb, &m);
  if (Fatal(code)) throw Stop{code};
  if (code == 0) return Record(m, direction);
  if (code == kCantSolve) {
    const int r = Bounded(a, b, m, direction, nullptr);
    return r < 0 ? kNotAdded : r;
  }
  return kNotAdded;
}

// Far out and changing steadily: one look at x * 1e10 (on the handheld's
// routines) for a sign change, whose root is refined; the sweep ends either
// way (kNotAdded or a record result that ends more).
int Driver::FarJump(const DecimalNumber& x, const DecimalNumber& fx, int direction) {
  DecimalNumber far = Mul(x, Pow10(10));
  if (direction == 0 ? Greater(far, upper_) : Less(far, lower_)) far = direction == 0 ? upper_ : lower_;
  if (!IsFinite(far) || Equal(far, x)) return kNotAdded;
  DecimalNumber ff;
  const uint16_t code = EvalHandheld(f_, v_, far, &ff);
  if (Fatal(code)) throw Stop{code};
  if (code != 0 || !IsFinite(ff) || IsZero(ff) || SignOf(ff) == SignOf(fx)) return kNotAdded;
  const int r = Refine(x, fx, far, ff, direction);
  return r >= kSwitch ? r : kNotAdded;
}

// Too many slope reversals with nothing found: the bounded finder looks at
// the rest of the range from x; its root starts the whole search again.
int Driver::AfterReversals(const DecimalNumber& x, int direction) {
  if (count_ > 0) return kNotAdded;  // the sweep ends
  DecimalNumber found;
  const int r = Bounded(direction == 0 ? x : lower_, direction == 0 ? upper_ : x, x, direction, &found, 0);
  if (r < 0) return kAdded;  // nothing found: the walk goes on
  if (Exponent(found) >= 20) return kNotAdded;
  if (r >= kSwitch) return r;
  if (r != kAdded) return kNotAdded;
  restartGuess_ = roots_[count_ - 1];
  return kRestart;
}

// The walk from a point x0 where f is not finite (or has no slope) to the
// nearest point where it is. Backwards (against the sweep) it looks for the
// near edge of the gap, which may hold a root the step jumped over; forwards
// it crosses the gap. *walk holds where the sweep restarts (the last finite
// point of the edge), f there and the walk's steps. 0: restart there; 1: the
// sweep is over; kSwitch or kFull: a recorded root ends more.
int Driver::GapWalk(int direction, const Gap& gap, Walk* walk) {
  const int sweepSign = direction == 0 ? 1 : -1;
  const DecimalNumber bound = direction == 0 ? upper_ : lower_;
  const int exponentLimit = kind_ == 1 ? 7 : 10;
  bool backward = gap.backward && gap.haveBefore;
  walk->steps = 0;
  for (int leg = 0; leg < 2; ++leg) {
    const int sign = backward ? -sweepSign : sweepSign;
    DecimalNumber previous = gap.x0;
    DecimalNumber step = IsZero(gap.x0) ? Pow10(-2) : Mul(Abs(gap.x0), Pow10(-2));
    bool turn = false;
    for (int i = 0; i < kMaxGapSteps && !turn; ++i) {
      Tick();
      DecimalNumber next = Add(previous, Mul(Num(sign), step));
      bool atBound = false;
      if (backward) {
        // The walk back turns at the point before the gap: the first time it
        // looks there, the second time it crosses the gap from x0 instead.
        if (sign > 0 ? !Less(next, gap.before) : !Greater(next, gap.before)) {
          if (turnedAtBefore_) {
            turn = true;
            break;
          }
          turnedAtBefore_ = true;
          next = gap.before;
        }
      } else if (sign > 0 ? !Less(next, bound) : !Greater(next, bound)) {
        next = bound;
        atBound = true;
      }
      const DecimalNumber fn = Eval(next);
      ++walk->steps;
      if (IsFinite(fn)) return WalkEdge(direction, gap, next, previous, walk);
      if (atBound || Exponent(next) > exponentLimit) return 1;
      if (Exponent(step) != 0 || Exponent(next) != 0) step = Mul(step, Num(10));
      previous = next;
    }
    if (!turn) return 1;
    backward = false;  // a new walk of the count, forwards from x0
    if (++gapWalks_ > kMaxGapWalks) return 1;
  }
  return 1;
}

// A walk found f finite at a after b, where it is not: the edge between them,
// a root at it or between it and the point before the gap.
int Driver::WalkEdge(int direction, const Gap& gap, const DecimalNumber& a, const DecimalNumber& b, Walk* walk) {
  const DecimalNumber edge = NumSolveDomainEdge(f_, v_, a, b);
  DecimalNumber fe = Eval(edge);
  if (!IsFinite(fe)) fe = Eval(a);
  walk->resume = edge;
  walk->edgeValue = fe;
  if (!IsFinite(fe)) return 0;
  if (IsZero(fe) || Less(Abs(fe), Pow10(-2))) {
    bool recorded = false;
    if (kind_ == 1) {
      // A trigonometric gap's edge sits at a multiple of pi, 180 or 200.
      DecimalNumber unit;
      int digits = 7;
      if (angle_ == kAngleRadians) {
        BcdSetPi(&unit);
      } else {
        unit = Num(angle_ == kAngleDegrees ? 180 : 200);
        digits = angle_ == kAngleDegrees ? 3 : 2;
      }
      const DecimalNumber k = RoundSig(Div(edge, unit), digits);
      if (IsFinite(k) && BcdHasFraction(&k) == 0) {
        const DecimalNumber candidate = Mul(k, unit);
        if (ExactZeroAt(candidate)) {
          const int r = Record(candidate, direction);
          if (r >= kSwitch) return r;
          recorded = true;
        }
      }
    }
    if (!recorded && IsZero(fe)) {
      const int r = Record(edge, direction);
      if (r >= kSwitch) return r;
      recorded = true;
    }
    if (!IsZero(fe) && Less(Abs(fe), Pow10(-100))) return 1;
    if (!recorded && !Equal(edge, a)) {
      const int r = Bounded(edge, a, edge, direction, nullptr);
      if (r >= kSwitch) return r;
    }
    return 0;
  }
  if (gap.haveBefore && IsFinite(gap.fbefore) && !IsZero(gap.fbefore) && SignOf(fe) != SignOf(gap.fbefore)) {
    // f changed sign between the point before the gap and the edge: across
    // the gap too, where the bisection meets no finite midpoint and gives up.
    DecimalNumber m;
    const uint16_t code = NumSolveBisect(f_, v_, gap.before, gap.fbefore, edge, fe, &m);
    if (Fatal(code)) throw Stop{code};
    int r = kNotAdded;
    if (code == 0) {
      r = Record(m, direction);
    } else if (code == kCantSolve) {
      DecimalNumber found;
      DecimalNumber lo = gap.before, hi = edge;
      if (Greater(lo, hi)) std::swap(lo, hi);
      r = Bounded(lo, hi, m, direction, &found);
      if (r < 0) r = kNotAdded;
    }
    if (r >= kSwitch) return r;
  }
  return 0;
}

// One sweep from start towards the bound of its direction: 0 done, or a
// record result that ends it (kSwitch, kFull, kRestart).
int Driver::Sweep(int direction, DecimalNumber start) {
  sweepingUp_ = direction == 0;
  const int sign = direction == 0 ? 1 : -1;
  const DecimalNumber bound = direction == 0 ? upper_ : lower_;
  gapWalks_ = 0;
  turnedAtBefore_ = false;
  sentinel_ = kSentinelFalse;
  int stepsSinceMark = 0;  // steps since the sweep started or the sentinel was set
  int rootsSeen = count_;
  DecimalNumber x = start;
  Gap gap;
  // A gap at x: walk it and restart past it (true), or end the sweep (false,
  // with *result the record result that ends more, else 0).
  auto walkGap = [&](const DecimalNumber& x0, bool haveBefore, const DecimalNumber& before,
                     const DecimalNumber& fbefore, int* result) {
    *result = 0;
    if (count_ != rootsSeen) {
      rootsSeen = count_;
      gapWalks_ = 0;
    }
    if (++gapWalks_ > kMaxGapWalks) return false;
    gap.x0 = x0;
    gap.haveBefore = haveBefore;
    gap.before = before;
    gap.fbefore = fbefore;
    gap.backward = stepsSinceMark > 0;
    Walk walk;
    const int r = GapWalk(direction, gap, &walk);
    if (r >= kSwitch) *result = r;
    if (r != 0) return false;
    if (walk.steps > 2 && IsZero(walk.edgeValue)) return false;
    DecimalNumber restart = walk.resume;
    // An edge at a short number is left a little into the sweep's direction.
    const DecimalNumber rounded = RoundSig(restart, 3);
    if (IsFinite(rounded) && (Equal(rounded, restart) || NumSolveRelClose(rounded, restart, -8)))
      restart = Add(rounded, Mul(Num(sign), Pow10(-1)));
    if (Less(restart, lower_)) restart = lower_;
    if (Greater(restart, upper_)) restart = upper_;
    // Back at (or past) the point the last walk restarted from: the next gap
    // is stepped over once before it is walked.
    if (sentinel_ == kSentinelPoint &&
        (NumSolveRelClose(restart, sentinelPoint_, -3) || Equal(restart, sentinelPoint_) ||
         (sign > 0 ? Greater(restart, sentinelPoint_) : Less(restart, sentinelPoint_)))) {
      sentinel_ = kSentinelTrue;
      turnedAtBefore_ = false;
    } else {
      sentinel_ = kSentinelPoint;
      sentinelPoint_ = restart;
    }
    stepsSinceMark = 0;
    x = restart;
    return true;
  };
  for (;;) {  // (re)start at x
    Tick();
    DecimalNumber fx = Eval(x);
    DecimalNumber dx;
    if (IsFinite(fx)) {
      if (IsZero(fx)) {
        const int r = Record(x, direction);
        if (r >= kSwitch) return r;
      }
      dx = Derivative(x, fx, direction);
    }
    if (!IsFinite(fx) || !IsFinite(dx)) {
      int result = 0;
      if (walkGap(x, false, x, fx, &result)) continue;
      return result;
    }
    DecimalNumber step = Pow10(-1);
    DecimalNumber xp = x, fxp = fx, dxp = dx, relp = Num(0);
    int onBound = 0, receding = 0, recedingExp = 0;
    int growth = 0;             // far-field steps in a row that changed steadily
    bool steppedBack = false;   // one step back to xp per advance
    bool fresh = false;         // xp lies past a gap stepped over: nothing to compare with
    refExponent_ = Exponent(x);
    bool retry = false;  // xn is a point to evaluate again, not the next step
    DecimalNumber xn;
    for (;;) {
      Tick();
      if (!retry) {
        xn = Add(xp, Mul(Num(sign), step));
        if (direction == 0 ? !Less(xn, bound) : !Greater(xn, bound)) {
          if (onBound++ > 0 || Equal(xp, bound)) return 0;
          xn = bound;
        }
      }
      retry = false;
      ++stepsSinceMark;
      if (kind_ == 1 && Exponent(xn) > 7) return 0;
      const DecimalNumber fn = Eval(xn);
      DecimalNumber dn;
      if (IsFinite(fn)) {
        if (IsZero(fn)) {
          const int r = Record(xn, direction);
          if (r >= kSwitch) return r;
          step = Pow10(-1);
        }
        dn = Derivative(xn, fn, direction);
      }
      if (!IsFinite(fn) || !IsFinite(dn)) {
        if (IsFinite(fn) && sentinel_ == kSentinelTrue && !fresh) {
          // f is there but has no slope, past a gap already walked: step over.
          xp = xn;
          fresh = true;
          continue;
        }
        // A new gap: the sentinel marks it.
        if (sentinel_ == kSentinelTrue) {
          sentinel_ = kSentinelPoint;
          sentinelPoint_ = xn;
        }
        int result = 0;
        if (!walkGap(xn, !fresh, xp, fxp, &result)) return result;
        break;  // restart at x
      }
      if (fresh) {
        // The first finite point past a gap stepped over starts the walk anew.
        fresh = false;
        xp = xn, fxp = fn, dxp = dn, relp = Num(0);
        step = Pow10(-1);
        continue;
      }
      DecimalNumber rel = IsZero(dxp) ? Num(0) : Div(Sub(dn, dxp), dxp);
      if (!OnHandheldRoutines() && Exponent(rel) < -7) rel = Num(0);
      // Signs of f and of the slope in the sweep's direction.
      const bool fpPos = SignOf(fxp) > 0, fPos = SignOf(fn) > 0;
      const bool dpPos = SignOf(dxp) * sign > 0, dPos = SignOf(dn) * sign > 0;
      const int pattern = (fpPos << 3) | (fPos << 2) | (dpPos << 1) | static_cast<int>(dPos);
      const int stepExp = Exponent(step);
      // Back once to xp with a short step (the step-back allowance of this advance).
      auto stepBack = [&](const DecimalNumber& shortStep) {
        steppedBack = true;
        if (Equal(xn, bound) && onBound > 0) --onBound;
        step = shortStep;
      };
      if (SignOf(rel) == SignOf(relp) || IsZero(relp) || IsZero(rel)) {
        const DecimalNumber a = Abs(rel);
        if ((IsZero(a) || Less(a, Pow10(-1))) && stepExp < 100) step = Mul(step, Num(2));
        else if (Less(a, Num(1)) && stepExp < 100) step = Mul(step, Num(kind_ == 1 ? 2 : 4));
        else if (Less(a, Num(1000)) && stepExp > -2) step = Div(step, Num(2));
        else if (stepExp > -2) step = Div(step, Num(4));
      } else {
        // The curvature turned. Off the handheld's routines a change of f
        // lost in its last digits is noise, not a reversal.
        const bool counts = OnHandheldRoutines() || IsZero(fxp) || Exponent(Div(Sub(fn, fxp), fxp)) > -11;
        if (growth == 0 && !steppedBack) {
          stepBack(Pow10(-1));
          continue;
        }
        if (counts) ++reversals_;
        growth = 0;
      }
      // |f| grew (relatively, beyond its last digits) where the slopes say it falls, or
      // fell where they say it grows.
      const bool grewAgainstSlopes =
          !IsZero(fxp) && Greater(Abs(fn), Abs(fxp)) && Exponent(Div(Sub(Abs(fn), Abs(fxp)), fxp)) > -9;
      const bool fellAgainstSlopes =
          !IsZero(fxp) && Less(Abs(fn), Abs(fxp)) && Exponent(Div(Sub(Abs(fxp), Abs(fn)), fxp)) > -9;
      if ((pattern == 3 || pattern == 12) && growth == 0) {
        if (!IsZero(dn) && Exponent(step) > -2) {
          const DecimalNumber newton = Abs(Div(fn, dn));
          if (IsFinite(newton) && Less(newton, step)) step = Greater(newton, Pow10(-2)) ? newton : Pow10(-2);
        }
        if (grewAgainstSlopes && !steppedBack) {
          stepBack(Pow10(-2));
          continue;
        }
      }
      if ((pattern == 0 || pattern == 15) && Exponent(xn) < 5 && fellAgainstSlopes && !steppedBack &&
          !Less(Abs(fn), Pow10(-100))) {
        stepBack(Pow10(-2));
        continue;
      }
      // A sign change the slopes at both ends do not explain may hide several
      // roots in one long step: look at the middle before refining.
      const bool againstSlope = pattern >= 4 && pattern <= 11 && pattern != 7 && pattern != 8;
      if (againstSlope && !IsZero(fn) && !IsZero(fxp) && std::abs(Exponent(fxp) - Exponent(fn)) <= 2) {
        const DecimalNumber mid = Div(Add(xp, xn), Num(2));
        const DecimalNumber half = Abs(Sub(mid, xp));
        if (!Less(half, Pow10(-1)) && !Equal(Mul(Num(2), half), step)) {
          if (Exponent(step) > -2) step = Div(step, Num(2));
          xn = mid;
          retry = true;
          continue;
        }
      }
      if (fpPos != fPos && !IsZero(fn) && !IsZero(fxp)) {
        const int r = Refine(xp, fxp, xn, fn, direction);
        if (r >= kSwitch) return r;
        if (!Less(step, Num(1))) step = Num(1);
      } else if ((pattern == 2 || pattern == 13) && !IsZero(fn)) {
        DecimalNumber xm, fm;
        const int slopeSign = pattern == 2 ? 1 : 0;
        bool walkBack = false;
        if (NumSolveExtremum(1, f_, v_, xp, xn, &xm, &fm, slopeSign) == 0) {
          int r = kNotAdded;
          const bool crosses = !IsZero(fm) && SignOf(fm) != SignOf(fn);
          const DecimalNumber half = Div(Abs(Sub(xm, xp)), Num(2));
          step = Pow10(-1);
          if (IsZero(fm)) {
            r = Record(xm, direction);
          } else if (crosses && !Less(half, Pow10(-4))) {
            // The extremum crosses zero: walk again from xp with steps short
            // enough to meet the sign change before it.
            step = half;
            walkBack = true;
          } else if (Exponent(fm) < (Exponent(dn) >= 11 ? 3 : -2)) {
            DecimalNumber found;
            r = Bounded(xp, xn, xm, direction, &found);
            if (r == -1 - kTimedOut) {
              DecimalNumber xe, fe;
              r = NumSolveExtremum(0, f_, v_, found, found, &xe, &fe, slopeSign) == 0 && IsZero(fe)
                      ? Record(xe, direction)
                      : kNotAdded;
            }
            if (r < 0) r = kNotAdded;
          } else if (crosses) {
            xn = Div(Add(xp, xn), Num(2));
            retry = true;
          }
          if (r >= kSwitch) return r;
        } else {
          step = Pow10(-1);
        }
        if (walkBack || retry) {
          if (Equal(xn, bound) && onBound > 0 && walkBack) --onBound;
          continue;
        }
      }
      // Far field: beyond the last root's scale with a steady curvature, the
      // step grows quickly towards a root, and a sweep only moving away from
      // zero takes one far look and ends.
      const DecimalNumber relChange = Abs(Sub(relp, rel));
      if (Exponent(xn) > refExponent_ && Less(relChange, Pow10(-1))) {
        const DecimalNumber newton = IsZero(dn) ? DecimalNumber() : Abs(Div(fn, dn));
        if ((pattern == 3 || pattern == 12) && !IsZero(dn) && IsFinite(newton) && Less(newton, Pow10(10))) {
          if (reversals_ < 5 || Less(Abs(fn), Pow10(-100))) step = Mul(step, Num(4));
          growth = 1;
        } else {
          // The slope collapsing by five decades in one step: f levels off
          // towards an asymptote and holds no root further out.
          if (!IsZero(dxp) && !IsZero(dn) && Exponent(dn) - Exponent(dxp) < -5) return 0;
          if (growth > 2 && (reversals_ < 6 || growth > 8)) {
            const int r = FarJump(xn, fn, direction);
            return r >= kSwitch ? r : 0;
          }
          ++growth;
        }
      } else if (!Less(relChange, Pow10(-1))) {
        growth = 0;
      }
      // Far from every root and moving away: widen the step.
      if ((pattern == 0 || pattern == 15) && !Less(Abs(fn), Pow10(-100))) {
        if (receding++ == 0) recedingExp = Exponent(dn);
        if (receding > 10 && Exponent(dn) > recedingExp + 10) return 0;
        if (receding > 20 || Exponent(dn) > recedingExp + 5) step = Mul(step, Num(4));
      } else {
        receding = 0;
      }
      if (Greater(Abs(fxp), Pow10(300)) && Greater(Abs(fn), Pow10(300))) return 0;
      if (!IsZero(fn) && Less(Abs(fn), Pow10(-100))) {
        if (kind_ == 1 && angle_ != kAngleRadians) {
          // Degrees or grads: the nearest multiple of 180 (200) may be exact.
          const DecimalNumber unit = Num(angle_ == kAngleDegrees ? 180 : 200);
          const DecimalNumber k = RoundSig(Div(xn, unit), angle_ == kAngleDegrees ? 3 : 2);
          if (IsFinite(k) && BcdHasFraction(&k) == 0) {
            const DecimalNumber candidate = Mul(k, unit);
            if (ExactZeroAt(candidate)) {
              const int r = Record(candidate, direction);
              if (r >= kSwitch) return r;
            }
          }
        }
        return 0;
      }
      if (reversals_ > 20) {
        const int r = AfterReversals(xn, direction);
        if (r != kAdded) return r == kNotAdded ? 0 : r;
        reversals_ = 0;  // the bounded finder found nothing: walk on
      }
      if (SignOf(dn) != SignOf(dxp)) {
        ++reversals_;
        step = Pow10(-1);
        growth = 0;
      }
      steppedBack = false;
      xp = xn;
      fxp = fn;
      dxp = dn;
      relp = rel;
    }
  }
}

void Driver::EndOfSweep(int direction) {
  for (int i = 0; i < count_;) {
    if (Inside(roots_[i])) {
      ++i;
      continue;
    }
    const DecimalNumber removed = roots_[i];
    std::copy(roots_ + i + 1, roots_ + count_, roots_ + i);
    --count_;
    const DecimalNumber& near = Less(removed, lower_) ? lower_ : upper_;
    const bool close = IsZero(near) ? Exponent(removed) < -12 : NumSolveRelClose(removed, near, -12);
    if (close && ExactZeroAt(near)) Record(near, direction);
  }
  const DecimalNumber& bound = direction == 0 ? upper_ : lower_;
  if (IsFinite(bound) && count_ < kNumSolveMaxRoots && ExactZeroAt(bound)) Record(bound, direction);
}

uint16_t Driver::Run(DecimalNumber* guess, int32_t* count) {
  uint16_t code = 0;
  try {
    if (!IsFinite(*guess)) BcdSetZero(guess);
    if (Less(*guess, lower_)) *guess = lower_;
    if (Greater(*guess, upper_)) *guess = upper_;
    guess_ = *guess;
    if (Equal(lower_, upper_)) {
      if (ExactZeroAt(guess_)) Record(guess_, 0);
    } else {
      // A restart (at most one: it needs an empty list and adds a root)
      // searches the whole range again from the root the bounded finder found.
      for (;;) {
        const bool upNeeded = !Less(upper_, Num(0));
        downNeeded_ = Less(lower_, Num(0));
        haveSwitch_ = false;
        int up = kNotAdded;
        if (upNeeded) {
          up = Sweep(0, guess_);
          if (up == kRestart) {
            guess_ = *guess = restartGuess_;
            continue;
          }
          if (up != kFull && up != kSwitch) EndOfSweep(0);
        }
        int down = kNotAdded;
        if (up != kFull && downNeeded_) {
          down = Sweep(1, guess_);
          if (down == kRestart) {
            guess_ = *guess = restartGuess_;
            continue;
          }
          if (down != kFull) EndOfSweep(1);
        }
        if (up == kSwitch && down != kFull) {
          const int resumed = Sweep(0, switchPoint_);
          if (resumed != kFull && resumed != kRestart) EndOfSweep(0);
        }
        break;
      }
    }
  } catch (const Stop& stop) {
    code = stop.code;
  }
  *count = count_;
  if (code != 0) return code;
  if (count_ > 0) return 0;
  if (kind_ == 2) {
    for (int i = 0; i <= 300 && !Greater(Num(i), upper_); ++i) {
      if (Less(Num(i), lower_)) continue;
      DecimalNumber fi;
      if (NumSolveEvalDiff(f_, v_, Num(i), &fi) == 0 && IsFinite(fi) &&
          (IsZero(fi) || Less(Abs(fi), Pow10(-9)))) {
        roots_[0] = Num(i);
        *count = 1;
        return 0;
      }
    }
  }
  return Equal(lower_, upper_) ? 0 : kCantSolve;
}

}  // namespace

uint16_t NumSolveEvalDiff(const uint8_t* f, const uint8_t* variable, const DecimalNumber& x, DecimalNumber* out) {
  ComplexDecimal z{x, DecimalNumber()};
  const int code = NumEvalAtComplex(f, variable, &z);
  if (code == 15) {
    BcdSetPlusInfinity(out);
    return 0;
  }
  if (code != 0) {
    BcdSetError(static_cast<uint16_t>(code), out);
    return static_cast<uint16_t>(code);
  }
  *out = z.re;
  if (BcdClassify(&z.re) != kDecimalError && !IsZero(z.im)) BcdSetUndefined(out);
  if (IsBool(*out)) BcdSetUndefined(out);
  return 0;
}

uint16_t NumSolveEvalDiffExact(const uint8_t* f, const uint8_t* variable, const DecimalNumber& x,
                               DecimalNumber* out) {
  const uint16_t code = NumSolveEvalDiff(f, variable, x, out);
  if (code != 0 || !IsFinite(*out) || IsZero(*out) || Exponent(*out) >= -12) return code;
  ComplexDecimal z{x, DecimalNumber()};
  const int exact = NumEvalAtComplexSimplified(f, variable, &z);
  if (exact == kMemory) return kMemory;
  if (exact == 0 && IsZero(z.re) && IsZero(z.im)) BcdSetZero(out);
  return 0;
}

uint16_t NumSolveDerivative(const uint8_t* f, const uint8_t* variable, const DecimalNumber& x,
                            const DecimalNumber& fx, DecimalNumber* out, int direction) {
  const bool handheld = OnHandheldRoutines();
  const int k = handheld ? -6 : -7;
  DecimalNumber h = IsZero(x) ? Pow10(k) : Mul(Abs(x), Pow10(k));
  if (IsZero(h)) h = Pow10(handheld ? -999 : -299);
  DecimalNumber fp, fm;
  uint16_t code = NumSolveEvalDiff(f, variable, Add(x, h), &fp);
  if (Fatal(code)) return code;
  code = NumSolveEvalDiff(f, variable, Sub(x, h), &fm);
  if (Fatal(code)) return code;
  const bool plus = IsFinite(fp), minus = IsFinite(fm);
  if (!plus && !minus) {
    BcdSetUndefined(out);
    return 0;
  }
  if (handheld || !plus || !minus) {
    const bool forward = plus && (!minus || direction == 1);
    *out = forward ? Div(Sub(fp, fx), h) : Div(Sub(fx, fm), h);
  } else {
    *out = Div(Sub(fp, fm), Mul(Num(2), h));
  }
  return 0;
}

uint16_t NumSolveBisect(const uint8_t* f, const uint8_t* variable, DecimalNumber a, DecimalNumber fa,
                        DecimalNumber b, DecimalNumber fb, DecimalNumber* out) {
  const int halvings = OnHandheldRoutines() ? 10 : 50;
  DecimalNumber m = a;
  for (int i = 0; i < halvings; ++i) {
    m = Div(Add(a, b), Num(2));
    DecimalNumber fm;
    const uint16_t code = NumSolveEvalDiffExact(f, variable, m, &fm);
    if (Fatal(code)) return code;
    if (code == 0 && IsFinite(fm) && IsZero(fm)) {
      *out = m;
      return 0;
    }
    if (!IsFinite(fm)) {
      *out = m;
      return kNonReal;
    }
    if (SignOf(fm) == SignOf(fa)) a = m, fa = fm;
    else b = m, fb = fm;
  }
  m = Div(Add(a, b), Num(2));
  *out = m;
  DecimalNumber candidate;
  if (Exponent(m) < -7) candidate = Num(0);
  else candidate = RoundSig(m, 3);
  if (IsZero(candidate) || NumSolveRelClose(candidate, m, -7)) {
    DecimalNumber fc;
    if (EvalHandheld(f, variable, candidate, &fc) == 0 && IsFinite(fc) && IsZero(fc)) {
      *out = candidate;
      return 0;
    }
  }
  return kCantSolve;
}

uint16_t NumSolveExtremum(int mode, const uint8_t* f, const uint8_t* variable, DecimalNumber a, DecimalNumber b,
                          DecimalNumber* out, DecimalNumber* fout, int slopeSign) {
  DecimalNumber m;
  int passes = 0;
  if (mode == 1) {
    m = Div(Add(a, b), Num(2));
    passes = OnHandheldRoutines() ? 10 : 20;
  } else {
    m = a;
    const DecimalNumber spread = Abs(Mul(a, Pow10(-5)));
    a = Sub(m, spread);
    b = Add(m, spread);
    passes = 100;
  }
  if (Greater(a, b)) std::swap(a, b);
  // Minimum: small values count by magnitude; maximum: small positive ones as negative.
  auto key = [slopeSign](const DecimalNumber& v) {
    if (Exponent(v) < -4) {
      if (slopeSign == 0) return Abs(v);
      if (SignOf(v) > 0) return Neg(v);
    }
    return v;
  };
  auto better = [&](const DecimalNumber& u, const DecimalNumber& v) {
    return slopeSign == 0 ? Less(key(u), key(v)) : Greater(key(u), key(v));
  };
  auto eval = [&](const DecimalNumber& x, DecimalNumber* v) {
    const uint16_t code = NumSolveEvalDiffExact(f, variable, x, v);
    return code == 0 && IsFinite(*v);
  };
  DecimalNumber fm;
  if (!eval(m, &fm)) return kCompareError;
  for (int pass = 0; pass < passes && !IsZero(fm); ++pass) {
    const DecimalNumber q1 = Div(Add(a, m), Num(2)), q3 = Div(Add(m, b), Num(2));
    DecimalNumber f1, f3;
    if (!eval(q1, &f1) || !eval(q3, &f3)) return kCompareError;
    if (Less(Abs(f1), Pow10(-12)) && Less(Abs(f3), Pow10(-12))) {
      if (!OnHandheldRoutines() && Exponent(fm) > -20) {
        const DecimalNumber step = Div(Sub(q3, q1), Num(2000));
        for (int i = 0; i <= 2000; ++i) {
          const DecimalNumber x = Add(q1, Mul(Num(i), step));
          DecimalNumber v;
          if (eval(x, &v) && IsZero(v)) {
            *out = x;
            *fout = v;
            return 0;
          }
        }
      }
      break;
    }
    const bool tie1 = Equal(key(f1), key(fm)), tie3 = Equal(key(f3), key(fm));
    if (tie1 && tie3) break;
    if (better(f1, fm) && !better(f3, f1)) {
      b = m;
      m = q1;
      fm = f1;
    } else if (better(f3, fm)) {
      a = m;
      m = q3;
      fm = f3;
    } else {
      a = q1;
      b = q3;
    }
  }
  *out = m;
  *fout = fm;
  if (!IsZero(fm)) {
    DecimalNumber candidates[3];
    int n = 0;
    const DecimalNumber short3 = Exponent(m) < -7 ? Num(0) : RoundSig(m, 3);
    if (IsZero(short3) || NumSolveRelClose(short3, m, -2)) candidates[n++] = short3;
    candidates[n++] = RoundSig(m, 6);
    candidates[n++] = RoundSig(m, 9);
    for (int i = 0; i < n; ++i) {
      DecimalNumber v;
      if (EvalHandheld(f, variable, candidates[i], &v) == 0 && IsFinite(v) && IsZero(v)) {
        *out = candidates[i];
        *fout = v;
        break;
      }
    }
  }
  return 0;
}

DecimalNumber NumSolveDomainEdge(const uint8_t* f, const uint8_t* variable, DecimalNumber a, DecimalNumber b) {
  for (int i = 0; i < 20; ++i) {
    const DecimalNumber m = Div(Add(a, b), Num(2));
    DecimalNumber v;
    if (NumSolveEvalDiff(f, variable, m, &v) == 0 && IsFinite(v)) a = m;
    else b = m;
  }
  return a;
}

uint16_t NumSolveEquation(const uint8_t* f, const uint8_t* g, const uint8_t* variable, const DecimalNumber* lower,
                          const DecimalNumber* upper, int16_t angleUnit, int16_t complexMode, DecimalNumber* guess,
                          DecimalNumber* solutions, int32_t* count, const DecimalNumber* tolerance, int kind) {
  BusyFlagScope busy;
  *count = 0;
  if (Less(*upper, *lower)) return kDomain;
  NumModesScope modes(angleUnit, complexMode);
  DecimalNumber lo = *lower, hi = *upper;
  const DecimalNumber big = LargestBound();
  for (DecimalNumber* b : {&lo, &hi}) {
    const DecimalKind k = BcdClassify(b);
    if (k == kDecimalPlusInfinity) *b = big;
    if (k == kDecimalMinusInfinity) *b = Neg(big);
  }
  Driver driver(f, g, variable, lo, hi, angleUnit, complexMode, *tolerance, kind, solutions);
  return driver.Run(guess, count);
}
