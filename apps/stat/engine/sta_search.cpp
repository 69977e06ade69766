// The search of the inverses of the continuous distributions.
#include "apps/stat/engine/sta_search.h"

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_number.h"
#include "numtext/decimal_round.h"

using namespace sta_ops;

namespace {

// The search ends a Halley step or a bisection short of the answer's last digits, and the
// step's own rounding can carry it a hair past: the area of an exact point such as 10 came back
// as 10.0000000000024. A shorter decimal within 1E-11 of the answer whose tail meets the target
// as well, or within what the tails themselves are good for (5E-12 of the area, where the
// cumulative function that gave the area and the tail the search uses part ways), is the
// answer instead.
uint16_t PreferShortDecimal(const StaLogTailAt& tail, const DecimalNumber& lnTarget, DecimalNumber* x) {
  static const DecimalNumber kNear = StaConstant("1E-11");
  static const DecimalNumber kTailAccuracy = StaConstant("5E-12");
  // The nearest decimal of ten digits: any shorter decimal within 1E-11 of the answer is that
  // one too. A longer one would lie that near a tenth of the answers by chance alone, each of
  // which would cost the search two more evaluations for nothing.
  DecimalNumber shorter = *x;
  // BcdRoundSignificant keeps one digit fewer than it is given.
  if (BcdRoundSignificant(&shorter, 11) != 0 || Equal(shorter, *x)) return 0;
  if (!LessEqual(Abs(shorter - *x), kNear * *x) || !Greater(shorter, DecimalNumber{})) return 0;
  StaLogTail atShorter;
  if (uint16_t code = tail(shorter, &atShorter)) return code;
  const DecimalNumber miss = Abs(atShorter.lnTail - lnTarget);
  if (LessEqual(miss, kTailAccuracy)) {
    *x = shorter;
    return 0;
  }
  StaLogTail atX;
  if (uint16_t code = tail(*x, &atX)) return code;
  if (LessEqual(miss, Abs(atX.lnTail - lnTarget))) *x = shorter;
  return 0;
}

}  // namespace

uint16_t StaSolveLogTail(const StaLogTailAt& tail, bool increasing, const DecimalNumber& lnTarget,
                         const DecimalNumber& start, const DecimalNumber& cap, DecimalNumber* out, bool* beyondCap) {
  *beyondCap = false;
  static const DecimalNumber kSettled = StaConstant("1E-13");
  static const DecimalNumber kWildest = StaConstant("4.6");  // a step of a factor of 100
  static const DecimalNumber kFar = StaConstant("100");
  const DecimalNumber zero = {};
  const DecimalNumber one = StaDigit(1);
  const DecimalNumber two = StaDigit(2);
  static const DecimalNumber half = StaConstant("0.5");
  DecimalNumber lo = zero;  // the answer lies above lo ...
  DecimalNumber hi = cap;   // ... and at or below hi, once a tail beyond the target was seen
  bool hiSeen = false;
  DecimalNumber x = start;
  if (BcdClassify(&x) != kDecimalFinite || !Greater(x, zero)) x = one;
  if (Greater(x, cap)) x = cap;
  for (int step = 0; step < kStaSolveSteps; ++step) {
    if (uint16_t code = StaPollInterrupt()) return code;
    StaLogTail at;
    if (uint16_t code = tail(x, &at)) return code;
    const DecimalNumber g = at.lnTail - lnTarget;
    if (IsZero(g)) {
      *out = x;
      return 0;
    }
    if (increasing ? Less(g, zero) : Greater(g, zero)) {
      if (Equal(x, cap)) {
        *beyondCap = true;
        return 0;
      }
      lo = x;
    } else {
      hi = x;
      hiSeen = true;
    }
    // Halley's step in u = ln x: g' = slope, g''/g' = 1 + curve - slope; Newton's where the
    // correction is large (far from the answer it helps no more than it harms).
    DecimalNumber next;
    bool stepped = false;
    if (!IsZero(at.slope)) {
      const DecimalNumber r = g / at.slope;
      const DecimalNumber bend = one + at.curve - at.slope;
      const DecimalNumber denominator = one - r * bend * half;
      DecimalNumber delta, error;
      if (Greater(denominator, half) && Less(denominator, two)) {
        delta = -r / denominator;
        error = Abs(delta * delta * delta) * (one + bend * bend);
      } else {
        delta = -r;
        error = delta * delta * Abs(bend);
      }
      if (BcdClassify(&delta) == kDecimalFinite && LessEqual(Abs(delta), kWildest)) {
        next = x * Exp(delta);
        if (BcdClassify(&error) == kDecimalFinite && Less(error, kSettled)) {
          // The step's own rounding may carry it a hair past an end of the bracket.
          if (LessEqual(next, lo)) next = lo;
          if (hiSeen && GreaterEqual(next, hi)) next = hi;
          if (uint16_t code = StaPollInterrupt()) return code;
          *out = next;
          return PreferShortDecimal(tail, lnTarget, out);
        }
        stepped = Greater(next, lo) && (hiSeen ? Less(next, hi) : LessEqual(next, cap));
      }
    }
    if (!stepped) {
      if (hiSeen) {
        next = Greater(lo, zero) && Greater(hi, StaDigit(4) * lo) ? Sqrt(lo) * Sqrt(hi) : (lo + hi) / two;
      } else {
        next = x * kFar;
        if (Greater(next, cap)) next = cap;
      }
    }
    // The bracket has no digits left: its end is the answer.
    if (Equal(next, x) || LessEqual(next, lo) || (hiSeen && GreaterEqual(next, hi))) {
      if (uint16_t code = StaPollInterrupt()) return code;
      *out = hiSeen ? hi : x;
      return PreferShortDecimal(tail, lnTarget, out);
    }
    x = next;
  }
  return kStaCalculation;
}
