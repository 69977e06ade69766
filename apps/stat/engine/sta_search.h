// The search of the inverses of the continuous distributions: safeguarded Halley steps on a
// tail's logarithm against the logarithm of x inside the bracket seen so far.
#pragma once

#include <cstdint>
#include <functional>

#include "numtext/decimal.h"

// What a tail reports at x > 0, in logarithmic form so that far tails neither underflow nor
// lose their digits: ln P, the slope d ln P / d ln x (negative for an upper tail, positive for
// a lower one) and the density's own d ln f / d ln x = x f'(x) / f(x), which gives the second
// derivative of ln P for Halley's step.
struct StaLogTail {
  DecimalNumber lnTail;
  DecimalNumber slope;
  DecimalNumber curve;
};
using StaLogTailAt = std::function<uint16_t(const DecimalNumber& x, StaLogTail* tail)>;

// The evaluations a solve may take before it gives up with 53.
constexpr int kStaSolveSteps = 100;

// The x in (0, cap] where ln P(x) = lnTarget, for a tail P that grows with x (increasing: a
// lower tail) or falls (an upper tail). From the start (taken as 1 when it is no positive
// number, as cap beyond cap), Halley steps on ln P against ln x, which the distributions' tails
// keep nearly straight, so that one to three evaluations settle a good start. Every evaluation
// narrows the bracket (0, cap]; a step that leaves it, or is wilder than a factor of 100,
// bisects it instead (geometrically while its ends lie far apart), and before a far side is
// seen the step goes at most a hundred times out, to cap at last. Ends when the error a step
// leaves (its cube, or a Newton step's square, scaled by the curvature) is below 1E-13, at an
// exact hit, or when the bracket has no digits left. The interrupt is polled before every
// evaluation (its code answered); a tail's error code is answered as it is; 53 after
// kStaSolveSteps evaluations. When the tail at cap still lies on the near side of the target,
// *beyondCap is set and 0 answered with out untouched. An answer within 1E-11 of a decimal of
// ten digits or fewer gives way to that decimal where its tail meets the target as well (or
// within 5E-12), so that the area of an exact point gives the point back.
uint16_t StaSolveLogTail(const StaLogTailAt& tail, bool increasing, const DecimalNumber& lnTarget,
                         const DecimalNumber& start, const DecimalNumber& cap, DecimalNumber* out, bool* beyondCap);
