// The numeric equation solver driver: scans a range from a starting point up
// to the upper bound and down to the lower bound with an adaptive step,
// watching the signs of the expression and of its derivative, and hands each
// sign change, each extremum that touches zero and each edge of a gap in the
// domain to a refinement; each root is snapped to an exact value where one
// fits and collected, at most ten.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

inline constexpr int kNumSolveMaxRoots = 10;
inline constexpr int kNumSolveMaxSteps = 10000;

// Zeros of f in [lower, upper] into solutions (ten numbers) and *count;
// g is the right side handed to NumSolveBounded (the engine passes zero).
// guess: the start (not finite means 0; clamped into the bounds). kind 0
// general, 1 trigonometric, 2 financial (an integer scan when nothing else
// was found). 0 with the roots (also with none when lower equals upper); 27
// no solution; 16 upper below lower; 3 more than 10000 steps (the roots so
// far kept); 1 and 4 from the engine, or a pending break's code, at once.
// NumSolveBusyFlag is 1 for the call; set-up flags 2 and 3 hold angleUnit
// and complexMode.
uint16_t NumSolveEquation(const uint8_t* f, const uint8_t* g, const uint8_t* variable, const DecimalNumber* lower,
                          const DecimalNumber* upper, int16_t angleUnit, int16_t complexMode, DecimalNumber* guess,
                          DecimalNumber* solutions, int32_t* count, const DecimalNumber* tolerance, int kind);

// f(x) through the evaluation seam: a non-real value becomes undefined,
// overflow plus infinity; another engine code becomes an error value and is
// returned.
uint16_t NumSolveEvalDiff(const uint8_t* f, const uint8_t* variable, const DecimalNumber& x, DecimalNumber* out);
// As NumSolveEvalDiff; a value below 1e-12 is checked by the simplified,
// exact evaluation and becomes exactly 0 when that gives 0.
uint16_t NumSolveEvalDiffExact(const uint8_t* f, const uint8_t* variable, const DecimalNumber& x,
                               DecimalNumber* out);
// The difference quotient at x (direction 0 upward, 1 downward); undefined
// when no side is finite; engine codes 1 and 4 are returned.
uint16_t NumSolveDerivative(const uint8_t* f, const uint8_t* variable, const DecimalNumber& x,
                            const DecimalNumber& fx, DecimalNumber* out, int direction);
// Halves a sign-change bracket; 0 with an exact root, 17 at a non-finite
// midpoint, else 27 with the midpoint.
uint16_t NumSolveBisect(const uint8_t* f, const uint8_t* variable, DecimalNumber a, DecimalNumber fa,
                        DecimalNumber b, DecimalNumber fb, DecimalNumber* out);
// Quarter-point search for the extremum of f (slopeSign 0 a minimum, 1 a
// maximum): mode 1 between a and b, mode 0 around a. 0 with the point and
// its value, 240 on a failed or non-finite evaluation.
uint16_t NumSolveExtremum(int mode, const uint8_t* f, const uint8_t* variable, DecimalNumber a, DecimalNumber b,
                          DecimalNumber* out, DecimalNumber* fout, int slopeSign);
// 20 halvings between a point where f is finite (a) and one where it is not
// (b): the last finite point.
DecimalNumber NumSolveDomainEdge(const uint8_t* f, const uint8_t* variable, DecimalNumber a, DecimalNumber b);
