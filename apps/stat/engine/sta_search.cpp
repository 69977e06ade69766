// The search shared by the inverses of the continuous distributions.
#include "apps/stat/engine/sta_search.h"

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_number.h"

using namespace sta_ops;

namespace {

constexpr int kHalvingLimit = 100;  // the counter may pass it once: 101 halvings

uint16_t Bisect(const StaUpperTail& tail, const DecimalNumber& area, DecimalNumber lo, DecimalNumber hi,
                DecimalNumber* out) {
  const DecimalNumber two = StaDigit(2);
  for (int counter = 0;; ++counter) {
    if (uint16_t code = StaPollInterrupt()) return code;
    const DecimalNumber mid = (lo + hi) / two;
    DecimalNumber p;
    if (uint16_t code = tail(mid, &p)) return code;
    DecimalNumber& replaced = Greater(p, area) ? lo : hi;
    const bool settled = Equal(replaced, mid);
    replaced = mid;
    if (counter > kHalvingLimit) return kStaCalculation;
    if (settled) {
      *out = mid;
      return 0;
    }
  }
}

}  // namespace

uint16_t StaSearchUpperTail(const StaUpperTail& tail, const DecimalNumber& area, bool halveWhenZero,
                            DecimalNumber* out, bool* ranOut) {
  *ranOut = false;
  static const DecimalNumber kEnd = StaConstant("1E30");
  const DecimalNumber ten = StaDigit(10);
  DecimalNumber lo = {};
  DecimalNumber x = ten;
  while (Less(x, kEnd)) {
    DecimalNumber p;
    if (uint16_t code = tail(x, &p)) return code;
    if (halveWhenZero && IsZero(p)) {
      x = x / StaDigit(2);
      if (uint16_t code = tail(x, &p)) return code;
    }
    if (Equal(p, area)) {
      *out = x;
      return 0;
    }
    if (Less(p, area)) return Bisect(tail, area, lo, x, out);
    lo = x;
    x = x * ten;
  }
  *ranOut = true;
  return 0;
}

uint16_t StaSolveTail(const StaTailAndDensity& tail, bool increasing, const DecimalNumber& target,
                      const DecimalNumber& start, const DecimalNumber& cap, DecimalNumber* out, bool* beyondCap) {
  *beyondCap = false;
  static const DecimalNumber kSettled = StaConstant("1E-6");
  static const DecimalNumber kLargestStep = StaConstant("4.6");  // a factor of 100 in x
  const DecimalNumber zero = {};
  const DecimalNumber two = StaDigit(2);
  const DecimalNumber lnTarget = Ln(target);
  DecimalNumber lo = zero;  // the answer lies above lo ...
  DecimalNumber hi = cap;   // ... and at or below hi
  bool hiKnown = false;     // hi is cap until a tail has been seen on the far side of target
  bool capSeen = false;
  DecimalNumber x = start;
  if (BcdClassify(&x) != kDecimalFinite || !Greater(x, zero)) x = StaDigit(1);
  if (GreaterEqual(x, cap)) x = cap;
  for (int step = 0; step < 100; ++step) {
    if (uint16_t code = StaPollInterrupt()) return code;
    DecimalNumber p, density;
    if (uint16_t code = tail(x, &p, &density)) return code;
    if (Equal(x, cap)) capSeen = true;
    if (Equal(p, target)) {
      *out = x;
      return 0;
    }
    // Below the answer the upper tail is above target and the lower tail below it.
    const bool below = increasing ? Less(p, target) : Greater(p, target);
    if (below) {
      lo = x;
      if (Equal(x, cap)) {
        *beyondCap = true;
        return 0;
      }
    } else {
      hi = x;
      hiKnown = true;
    }
    // The Newton step on ln(tail) against ln(x): d ln(tail)/d ln(x) = +-x density / tail.
    DecimalNumber next;
    bool stepped = false;
    if (Greater(p, zero) && Greater(density, zero)) {
      DecimalNumber delta = (lnTarget - Ln(p)) * p / (x * density);
      if (!increasing) delta = -delta;
      if (BcdClassify(&delta) == kDecimalFinite && Less(Abs(delta), kSettled)) {
        if (uint16_t code = StaPollInterrupt()) return code;
        *out = x * Exp(delta);
        return 0;
      }
      if (BcdClassify(&delta) == kDecimalFinite && LessEqual(Abs(delta), kLargestStep)) {
        next = x * Exp(delta);
        stepped = Greater(next, lo) && (hiKnown ? LessEqual(next, hi) : Less(next, cap));
      }
    }
    if (!stepped) {
      // Outside the bracket or no usable step: halve the bracket, or, with no far side seen
      // yet, go a hundred times further (to cap at most, which is then looked at once).
      if (hiKnown) {
        next = (lo + hi) / two;
      } else {
        next = x * StaConstant("100");
        if (GreaterEqual(next, cap)) {
          if (capSeen) return kStaCalculation;
          next = cap;
        }
      }
      // The bracket no longer shrinks in the digits kept: its end is the answer.
      if (Equal(next, x) || Equal(next, lo) || (hiKnown && Equal(next, hi))) {
        if (uint16_t code = StaPollInterrupt()) return code;
        *out = next;
        return 0;
      }
    }
    x = next;
  }
  return kStaCalculation;
}
