// The bounded root finder: one value of a variable at which two expressions
// agree, between two bounds, by a damped Newton iteration on their
// difference with bisection back to the last good point and fixed further
// starting points; a found value is snapped to 0 or a short decimal when
// that satisfies the equation exactly.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// The twelve numbers of one search, in this order.
struct NumSolveWork {
  DecimalNumber x;          // where the sides are evaluated
  DecimalNumber candidate;  // value tried by the zero and snap tests
  DecimalNumber slopeNumerator;
  DecimalNumber slope0;     // derivative at the start of the Newton step
  DecimalNumber left;       // left side at x, or an error value
  DecimalNumber right;      // right side at x
  DecimalNumber leftAtSolution;
  DecimalNumber rightAtSolution;
  DecimalNumber diff;       // left - right at the current iterate
  DecimalNumber h;          // step of the numerical derivative
  DecimalNumber xcur;       // current iterate
  DecimalNumber slope;      // latest derivative estimate
};
static_assert(sizeof(NumSolveWork) == 144);

// Mode 0: up to 100 improving steps per start and further start points;
// 1: up to 40 steps and no further start point; other: 40 steps, further
// starts. Answers 0 (converged or exact), 29 (the last iterate, inside the
// bounds, did not meet the end condition), 27 (no solution: solution error
// 27, sides 0), 8 (a bound TRUE or FALSE), 16 (bounds not increasing), a
// bound's error code, a side's error code met while recovering, or a pending
// break's code. Set-up flags 2 and 3 hold angleUnit and complexMode for the
// call only.
int16_t NumSolveBounded(int16_t mode, const uint8_t* left, const uint8_t* right, const uint8_t* variable,
                        const DecimalNumber* lower, const DecimalNumber* upper, int16_t angleUnit,
                        int16_t complexMode, const DecimalNumber* guess, DecimalNumber* solution,
                        DecimalNumber* leftValue, DecimalNumber* rightValue, const DecimalNumber* tolerance);

// One side at work->x into work->left (side 0, work->right then 0) or
// work->right (side 1); 1 when the value is a finite number.
int NumSolveEvalSide(int side, NumSolveWork* work, const uint8_t* expression, const uint8_t* variable);
// The expression at *value through the evaluation seam: overflow gives plus
// infinity and 0; another engine code is written into the value and returned.
int NumSolveEvalAt(const uint8_t* expression, const uint8_t* variable, ComplexDecimal* value);
// True when the exponent of (a - b) / b (of a - b for b zero) is below n.
bool NumSolveRelClose(const DecimalNumber& a, const DecimalNumber& b, int n);
// Error value 27 and two zeros; answers 27.
int NumSolveFail(NumSolveWork* work, DecimalNumber* solution, DecimalNumber* left, DecimalNumber* right);
