// The search shared by the inverses of the continuous distributions: bracketing by powers of
// ten from 10, then bisection.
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
