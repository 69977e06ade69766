/*
 * Searches for a point where two expressions take equal values, run as a state machine.
 * NumSolveBounded rejects bad bounds, replaces infinite ones, sets the modes and hands over to
 * Run, which moves between Newton steps, bisection, end checks and new starts. Evaluations share
 * one work area: both sides are computed at w_.x and overwrite w_.left and w_.right, so a
 * difference must be taken before the next probe. Iterates may leave the range on the way; the
 * point to be returned is what gets tested against the bounds.
 */
#include "apps/main/numeric/num_solve_bounded.h"

#include "apps/main/numeric/numeric_complex.h"
#include "apps/main/numeric/numeric_eval.h"
#include "numtext/decimal_round.h"
#include "storage/sys_services.h"

using namespace numeric;

namespace {

// Index 0 stands for the caller's guess, so NextStartValue has 1 to 14 to offer.
constexpr int kStartCount = 15;
constexpr int kMaxRecoveries = 9;
// The count is raised before it is compared, so a recovery gets eight midpoints at most.
constexpr int kMaxBisections = 9;
constexpr int kMaxDampingTrials = 29;
constexpr int kMaxDamped = 50;

// Good for one Run only: startIndex_ and damped_ are not reset when a search begins.
class BoundedSearch {
 public:
  BoundedSearch(int16_t mode, const uint8_t* left, const uint8_t* right, const uint8_t* variable,
                const DecimalNumber* tolerance)
      : mode_(mode), left_(left), right_(right), variable_(variable), tolerance_(*tolerance),
        limit_(mode == 0 ? 100 : 40) {}

  int Run(const DecimalNumber& lo, const DecimalNumber& hi, const DecimalNumber& guess, DecimalNumber* solution,
          DecimalNumber* leftOut, DecimalNumber* rightOut);

 private:
  // kLoopHead expects w_.left and w_.right to belong to xcur, kNewton expects w_.diff to. kBisect
  // expects xcur to be the failed point and xprev_ the one to go back to.
  enum class Step { kStart, kLoopHead, kNewton, kRecovery, kBisect, kFinish, kEndChecks, kNextStart };

  // Side 0 must come first because it clears w_.right. Two separate calls also make sure the right
  // side is computed when the left one fails, which a direct && would skip.
  bool EvalBoth() {
    const int a = NumSolveEvalSide(0, &w_, left_, variable_);
    const int b = NumSolveEvalSide(1, &w_, right_, variable_);
    return a && b;
  }
  bool EvalBothAt(const DecimalNumber& x) {
    w_.x = x;
    return EvalBoth();
  }
  DecimalNumber Diff() const { return Sub(w_.left, w_.right); }
  bool Inside(const DecimalNumber& x) const { return !Less(x, lo_) && !Greater(x, hi_); }
  bool Slope();
  int TryZero();
  int TrySnap();
  bool NextStartValue(DecimalNumber* s);

  int16_t mode_;
  const uint8_t* left_;
  const uint8_t* right_;
  const uint8_t* variable_;
  DecimalNumber tolerance_;
  int limit_;
  NumSolveWork w_{};
  DecimalNumber lo_, hi_, xprev_;
  int startIndex_ = 0;
  int iterations_ = 0;
  int recoveries_ = 0;
  // Counts over the whole search, while iterations_ and recoveries_ begin again at each start.
  int damped_ = 0;
  // Shared by the damping loop and the bisection.
  int trials_ = 0;
  bool haveIterate_ = false;
};

// The numerical derivative at xcur: central where both sides evaluate,
// one-sided against xcur otherwise; a zero slope retries with a wider step.
bool BoundedSearch::Slope() {
  const DecimalNumber xcur = w_.xcur;
  const DecimalNumber t = Abs(xcur);
  // Two passes at most: the step is 1e-7 of |xcur|, then 1e-3 if the slope came out zero. A slope
  // still zero after the second can be returned with true, so callers must test for it.
  for (int k = -7;; k += 4) {
    if (IsZero(t)) w_.h = Pow10(k);
    else if (Less(t, Pow10(-93))) w_.h = Pow10(-93);
    else w_.h = Mul(t, Pow10(k));
    const bool plus = EvalBothAt(Add(xcur, w_.h));
    DecimalNumber dplus = Diff();
    const bool minus = EvalBothAt(Sub(xcur, w_.h));
    DecimalNumber dminus = Diff();
    if (!plus && !minus) return false;
    // The failed side is replaced by the difference at xcur itself, so the numerator spans one h
    // and the divisor is h instead of 2h.
    if (!plus || !minus) {
      EvalBothAt(xcur);
      (plus ? dminus : dplus) = Diff();
    }
    w_.slopeNumerator = Sub(dplus, dminus);
    DecimalNumber divisor = plus && minus ? Mul(Num(2), w_.h) : w_.h;
    w_.slope = w_.slopeNumerator;
    const uint16_t code = BcdDivide(&w_.slope, &divisor);
    if (IsZero(w_.slope) && k + 4 < 0) continue;
    return code == 0 && IsFinite(w_.slope);
  }
}

// Answers 0 only if the sides are exactly equal at 0; the tolerance plays no part.
int BoundedSearch::TryZero() {
  if (Greater(Abs(w_.xcur), Pow10(-12))) return 1;
  BcdSetZero(&w_.candidate);
  if (!EvalBothAt(w_.candidate)) return 1;
  return Equal(w_.left, w_.right) ? 0 : 1;
}

// Answers 0 for an exact hit, 1 for none and 2 when the rounded value cannot be evaluated. With
// xcur 2.0000000003, six digits give 2, about 1.5e-10 away relatively, and 2 is taken if both
// sides agree there.
int BoundedSearch::TrySnap() {
  for (int digits : {6, 11}) {
    uint16_t code = 0;
    w_.candidate = RoundSig(w_.xcur, digits, &code);
    if (code != 0 || !IsFinite(w_.candidate) || !NumSolveRelClose(w_.candidate, w_.xcur, -digits)) return 1;
    if (!EvalBothAt(w_.candidate)) return 2;
    if (Equal(w_.left, w_.right)) return 0;
  }
  return 1;
}

bool BoundedSearch::NextStartValue(DecimalNumber* s) {
  const DecimalNumber big = LargestBound();
  while (++startIndex_ < kStartCount) {
    switch (startIndex_) {
      case 1: *s = Num(0); return true;
      case 2: *s = Pow10(-5); return true;
      case 3: *s = Neg(Pow10(-5)); return true;
      case 4: *s = Pow10(-50); return true;
      case 5: *s = Neg(Pow10(-50)); return true;
      case 6: *s = Num(1); return true;
      case 7: *s = Num(-1); return true;
      case 8: *s = Num(1000); return true;
      case 9: *s = Num(-1000); return true;
      case 10: *s = Pow10(7); return true;
      case 11: *s = Neg(Pow10(7)); return true;
      case 12:
        // An infinite bound was replaced by this largest value, so it fails the test and is no
        // starting point.
        if (Less(Abs(hi_), big)) return *s = hi_, true;
        break;
      case 13:
        if (Less(Abs(lo_), big)) return *s = lo_, true;
        break;
      case 14: {
        // The divisor is 2. Halving each bound before adding keeps two huge bounds from
        // overflowing: 2 and 10 give 1 + 5 = 6.
        const DecimalNumber half = Num(2);
        const DecimalNumber mid = Add(Div(lo_, half), Div(hi_, half));
        if (Less(Abs(mid), big)) return *s = mid, true;
        break;
      }
    }
  }
  return false;
}

int BoundedSearch::Run(const DecimalNumber& lo, const DecimalNumber& hi, const DecimalNumber& guess,
                       DecimalNumber* solution, DecimalNumber* leftOut, DecimalNumber* rightOut) {
  lo_ = lo;
  hi_ = hi;
  DecimalNumber start = guess;
  // Without a finite guess the search goes to the fixed starts, or fails at once in mode 1.
  Step step = IsFinite(guess) ? Step::kStart : Step::kNextStart;
  DecimalNumber dprev, xold;
  int code = 0;
  for (;;) {
    switch (step) {
      case Step::kStart:
        w_.x = w_.xcur = start;
        haveIterate_ = true;
        // No good point exists yet, so a start that cannot be evaluated is bisected towards 0: 8,
        // then 4, then 2.
        BcdSetZero(&xprev_);
        recoveries_ = 0;
        step = EvalBoth() ? Step::kLoopHead : Step::kRecovery;
        break;

      case Step::kLoopHead:
        w_.diff = Diff();
        step = IsZero(w_.diff) ? Step::kFinish : Step::kNewton;
        break;

      case Step::kNewton: {
        if (const uint16_t brk = SysPendingInterrupt()) {
          NumSolveFail(&w_, solution, leftOut, rightOut);
          // Must follow NumSolveFail, which has just put its own error into the solution.
          BcdSetError(brk, solution);
          return brk;
        }
        dprev = w_.diff;
        xold = w_.xcur;
        const DecimalNumber scale = IsZero(w_.xcur) ? Pow10(-15) : w_.xcur;
        if (!Slope() || IsZero(w_.slope)) {
          step = Step::kRecovery;
          break;
        }
        w_.slope0 = w_.slope;
        xprev_ = w_.xcur;
        // Slope has overwritten both sides, but w_.diff still belongs to the old iterate. For x^2
        // against 4 at 3, the difference 5 and slope 6 lead to 2.1667, where the difference is
        // about 0.694, so the step counts as an improvement.
        w_.xcur = Sub(w_.xcur, Div(w_.diff, w_.slope));
        if (!EvalBothAt(w_.xcur)) {
          step = Step::kRecovery;
          break;
        }
        w_.diff = Diff();
        if (IsZero(w_.diff) || Less(Abs(Div(Sub(w_.xcur, xold), scale)), tolerance_)) {
          step = Step::kFinish;
          break;
        }
        if (Less(Abs(w_.diff), Abs(dprev))) {
          // The step stays kNewton, since w_.diff already holds the new point's difference.
          if (++iterations_ < limit_) break;  // another Newton step
          step = recoveries_ != 0 ? Step::kNextStart : Step::kEndChecks;
          break;
        }
        if (!Slope()) {
          step = Step::kRecovery;
          break;
        }
        // The difference grew and the slope changed sign, so the step passed a turning point and
        // shortening it is not tried.
        if (SignOf(w_.slope0) * SignOf(w_.slope) < 0) {
          step = Step::kNextStart;
          break;
        }
        if (damped_ >= kMaxDamped) {
          step = Step::kEndChecks;
          break;
        }
        // Set beforehand so that running out of trials leads to the next start.
        step = Step::kNextStart;
        const DecimalNumber twoThirds = Div(Num(2), Num(3));
        for (trials_ = 1; trials_ <= kMaxDampingTrials; ++trials_) {
          // Each trial leaves a third of the distance to the last good point: with xprev_ at 3, 12
          // becomes 6, then 4.
          w_.xcur = Add(w_.xcur, Mul(Sub(xprev_, w_.xcur), twoThirds));
          if (!EvalBothAt(w_.xcur)) {
            // Enters the bisection without resetting trials_, so damping trials already made
            // reduce the midpoints left.
            step = Step::kBisect;
            break;
          }
          if (Less(Abs(Diff()), Abs(dprev))) {
            ++damped_;
            step = Step::kLoopHead;
            break;
          }
        }
        break;
      }

      case Step::kRecovery:
        if (recoveries_ >= kMaxRecoveries) {
          step = Step::kNextStart;
          break;
        }
        trials_ = 0;
        step = Step::kBisect;
        break;

      case Step::kBisect: {
        // A non-real side means the point lies outside the real domain, and halving back may cure
        // it. Another error code ends the whole search with that side's error.
        for (const DecimalNumber* side : {&w_.left, &w_.right}) {
          const uint16_t e = BcdGetError(side);
          if (e != 0 && e != kNonReal) {
            *solution = *side;
            return e;
          }
        }
        if (++trials_ >= kMaxBisections) {
          step = Step::kNextStart;
          break;
        }
        const DecimalNumber low = Less(w_.xcur, xprev_) ? w_.xcur : xprev_;
        const DecimalNumber m = Add(low, Div(Abs(Sub(w_.xcur, xprev_)), Num(2)));
        const DecimalNumber r = RoundSig(m, 4);
        // A short midpoint is preferred when it is near enough: 2.50001 becomes 2.5, but 2.1234567
        // stays, as 2.123 is about 2e-4 off.
        w_.xcur = NumSolveRelClose(r, m, -4) ? r : m;
        // On failure xprev_ stays put, so the next round halves the remaining distance again.
        if (EvalBothAt(w_.xcur)) {
          ++recoveries_;
          step = Step::kLoopHead;
        }
        break;
      }

      case Step::kFinish:
      case Step::kEndChecks: {
        bool snapped = false;
        if (TryZero() == 0) {
          BcdSetZero(&w_.xcur);
          snapped = true;
        } else {
          const int s = TrySnap();
          if (s == 2) return NumSolveFail(&w_, solution, leftOut, rightOut);
          if (s == 0) {
            w_.xcur = w_.candidate;
            snapped = true;
          }
        }
        if (!Inside(w_.xcur)) {
          step = Step::kNextStart;
          break;
        }
        // An exact hit on 0 or a rounded value counts as solved even when the iteration had run
        // into a limit.
        code = step == Step::kFinish || snapped ? 0 : kTimedOut;
        goto result;
      }

      case Step::kNextStart:
        if (mode_ == 1) {
          // haveIterate_ keeps a search that never had a start from returning the initial xcur as
          // a result.
          if (haveIterate_ && Inside(w_.xcur)) {
            code = kTimedOut;
            goto result;
          }
          return NumSolveFail(&w_, solution, leftOut, rightOut);
        }
        if (!NextStartValue(&start)) return NumSolveFail(&w_, solution, leftOut, rightOut);
        iterations_ = 0;
        step = Step::kStart;
        break;
    }
  }
result:
  *solution = w_.xcur;
  // The end checks and slope probes left the sides of other points behind, so both are computed
  // again for the values returned.
  if (!EvalBothAt(w_.xcur)) return NumSolveFail(&w_, solution, leftOut, rightOut);
  w_.leftAtSolution = *leftOut = w_.left;
  w_.rightAtSolution = *rightOut = w_.right;
  return code;
}

}  // namespace

int NumSolveEvalAt(const uint8_t* expression, const uint8_t* variable, ComplexDecimal* value) {
  const int code = NumEvalAtComplex(expression, variable, value);
  // Overflow is reported as success, but the infinity is not finite, so NumSolveEvalSide still
  // answers 0 for that side.
  if (code == 15) {
    BcdSetPlusInfinity(&value->re);
    BcdSetZero(&value->im);
    return 0;
  }
  if (code != 0) {
    BcdSetError(static_cast<uint16_t>(code), &value->re);
    BcdSetZero(&value->im);
  }
  return code;
}

int NumSolveEvalSide(int side, NumSolveWork* work, const uint8_t* expression, const uint8_t* variable) {
  DecimalNumber value;
  if (BcdClassify(&work->x) == kDecimalError) {
    BcdSetError(kBadArgument, &value);
  } else if (!IsFinite(work->x)) {
    value = work->x;
  } else {
    BcdNormalize(&work->x);
    ComplexDecimal z{work->x, DecimalNumber()};
    if (NumSolveEvalAt(expression, variable, &z) == 0) {
      // The two codes matter to the bisection: kNonReal lets it go on, while kDataType for a TRUE
      // or FALSE result ends the search.
      if (!IsZero(z.im) && BcdClassify(&z.re) != kDecimalError) BcdSetError(kNonReal, &z.re);
      else if (IsBool(z.re)) BcdSetError(kDataType, &z.re);
    }
    value = z.re;
  }
  if (side == 0) {
    work->left = value;
    BcdSetZero(&work->right);
  } else {
    work->right = value;
  }
  return IsFinite(value) ? 1 : 0;
}

bool NumSolveRelClose(const DecimalNumber& a, const DecimalNumber& b, int n) {
  // Strictly by decimal exponent: with n = -4, a quotient of 9e-5 passes and 1e-4 does not.
  DecimalNumber d = Sub(a, b);
  if (!IsZero(b)) d = Div(d, b);
  return IsFinite(d) && Exponent(d) < n;
}

int NumSolveFail(NumSolveWork* work, DecimalNumber* solution, DecimalNumber* left, DecimalNumber* right) {
  BcdSetError(kCantSolve, solution);
  BcdSetZero(left);
  BcdSetZero(right);
  BcdSetZero(&work->leftAtSolution);
  BcdSetZero(&work->rightAtSolution);
  return kCantSolve;
}

int16_t NumSolveBounded(int16_t mode, const uint8_t* left, const uint8_t* right, const uint8_t* variable,
                        const DecimalNumber* lower, const DecimalNumber* upper, int16_t angleUnit,
                        int16_t complexMode, const DecimalNumber* guess, DecimalNumber* solution,
                        DecimalNumber* leftValue, DecimalNumber* rightValue, const DecimalNumber* tolerance) {
  SysBeginBusy();
  NumSolveSetRanFlag();
  for (const DecimalNumber* bound : {lower, upper}) {
    if (const uint16_t e = BcdGetError(bound)) return static_cast<int16_t>(e);
    if (IsBool(*bound)) {
      BcdSetError(kBadArgument, solution);
      return kBadArgument;
    }
  }
  DecimalNumber lo = *lower;
  const uint16_t order = BcdCompare(&lo, upper);
  if (order == kCompareError) {
    *solution = lo;
    const uint16_t e = BcdGetError(&lo);
    return static_cast<int16_t>(e ? e : kDomain);
  }
  // Equal bounds are refused as well as reversed ones.
  if (order != 2) {
    BcdSetError(kDomain, solution);
    return kDomain;
  }
  const DecimalNumber big = LargestBound();
  // The comparison worked on lo and may have left an error value there, so it is loaded afresh.
  lo = *lower;
  DecimalNumber hi = *upper;
  for (DecimalNumber* b : {&lo, &hi}) {
    const DecimalKind k = BcdClassify(b);
    if (k == kDecimalPlusInfinity) *b = big;
    if (k == kDecimalMinusInfinity) *b = Neg(big);
  }
  // Has to exist before Run and outlive it, since the evaluations depend on these modes.
  NumModesScope modes(angleUnit, complexMode);
  BoundedSearch search(mode, left, right, variable, tolerance);
  return static_cast<int16_t>(search.Run(lo, hi, *guess, solution, leftValue, rightValue));
}
