// The searches of the inverses of the continuous distributions: bracketing by powers of ten
// from 10, then bisection (the F inverse); Newton steps on a tail's logarithm kept inside the
// bracket seen so far (the chi-square and t inverses).
#pragma once

#include <cstdint>
#include <functional>

#include "numtext/decimal.h"

// The upper tail P(X > x) of a distribution into *tail; 0 or an error code.
using StaUpperTail = std::function<uint16_t(const DecimalNumber& x, DecimalNumber* tail)>;

// The x >= 0 whose upper tail equals area (0 < area < 1). Bracketing: lo = 0, x = 10, and
// while x < 1E30 the tail at x is taken (with halveWhenZero, a tail of 0 halves x and is taken
// once more): equal to the area answers x, below it starts the bisection on (lo, x), else lo
// = x and x = 10 x. Bisection: at most 101 halvings (53 beyond), polling the interrupt (its
// code) before each; it ends when the bound it replaces no longer moves. A tail's error code
// is answered as it is. When the bracketing runs out, *ranOut is set and 0 answered with out
// untouched, for the caller's own approximation.
uint16_t StaSearchUpperTail(const StaUpperTail& tail, const DecimalNumber& area, bool halveWhenZero,
                            DecimalNumber* out, bool* ranOut);

// A tail of a continuous distribution at x > 0 into *tail, with the density at x into
// *density; 0 or an error code.
using StaTailAndDensity =
    std::function<uint16_t(const DecimalNumber& x, DecimalNumber* tail, DecimalNumber* density)>;

// The x > 0 where a tail equals target (0 < target <= 1/2): the upper tail P(X > x) when
// increasing is false, the lower tail P(X <= x) when it is true. From the start, Newton steps
// on ln(tail) against ln(x), which both tails of the chi-square and t distributions keep
// nearly straight, so that two or three evaluations settle it; a step that leaves the bracket
// known so far (from 0 up to cap) halves the bracket instead. Ends when a step moves x by less
// than 1E-6 of itself (the quadratic convergence has then left an error near 1E-12 that the
// step removes) or at an exact hit. The interrupt is polled before each evaluation and before
// the answer; its code is answered. When the answer lies beyond cap (the tail at cap is still
// on the near side of target), *beyondCap is set and 0 answered with out untouched. 53 after
// 100 steps that do not settle; a tail's code as it is.
uint16_t StaSolveTail(const StaTailAndDensity& tail, bool increasing, const DecimalNumber& target,
                      const DecimalNumber& start, const DecimalNumber& cap, DecimalNumber* out, bool* beyondCap);
