// The numerical solver of the differential-equation graph: a Cash-Karp
// embedded Runge-Kutta pair of orders 4 and 5 with adaptive steps whose
// tolerance and sizes come from the pixels of the view, drawing each accepted
// step at once as a clipped segment. All arithmetic is on 12-byte decimal
// numbers; the right-hand sides are evaluated through the algebra engine.
#pragma once

#include <cstdint>

#include "apps/diffeq/diffeq_equations.h"
#include "apps/geometry/math/geo_number_array.h"
#include "apps/geometry/math/geo_point.h"
#include "apps/geometry/math/geo_range.h"
#include "numtext/decimal.h"

class GeoViewTransform;

// The solution curve: point k is (horizontal[k], vertical[k]).
struct DiffEqCurve {
  GeoNumberArray horizontal;
  GeoNumberArray vertical;
};

// The Cash-Karp tableau, each constant as the decimal number its text gives.
struct DiffEqCashKarpTable {
  DecimalNumber a2, a3, a4, a5, a6;
  DecimalNumber b21;
  DecimalNumber b31, b32;
  DecimalNumber b41, b42, b43;
  DecimalNumber b51, b52, b53, b54;
  DecimalNumber b61, b62, b63, b64, b65;
  DecimalNumber c1, c3, c4, c6;
  DecimalNumber d1, d3, d4, d5, d6;
};
// Parsed once from the texts of the published coefficients.
const DiffEqCashKarpTable& DiffEqCashKarp();

// Whether the stage slopes between min and max cross a steep tangent: the
// signs of min and max differ and not both lie within -1 .. 1. An undecidable
// comparison (undefined or error operands) does not fire the test.
bool DiffEqSlopeFlip(const DecimalNumber& min, const DecimalNumber& max);
// Whether the direction turns by more than 45 degrees from slope old to slope
// now: |old - now| > |1 + old * now|, fired only when definitely true.
bool DiffEqDirectionTurns(const DecimalNumber& old, const DecimalNumber& now);

class DiffEqSolver {
 public:
  // Error codes of the solver's own.
  static constexpr int32_t kBreak = 1;
  static constexpr int32_t kNotFinite = 14;
  static constexpr int32_t kOverflow = 15;

  DiffEqSolver();

  // Fills curve from the starting values (one per variable, index 0 the
  // independent variable) on view; answers the error code that remains
  // after the soft codes are cleared.
  int32_t SolveCurve(GeoViewTransform* view, const GeoNumberArray& values, DiffEqCurve* curve);
  // One pass from x1 towards x2: 0 reached, 1 a step failed, -1 a limit ended it.
  int32_t Integrate(const GeoNumberArray& start, const DecimalNumber& x1, const DecimalNumber& x2,
                    const DecimalNumber& h1, DiffEqCurve* curve, int32_t maxPoints, int32_t maxSteps);
  // 0 accepted, 1 failed, -1 step-size underflow.
  int32_t AdaptiveStep(DecimalNumber h, const GeoNumberArray& scale, DecimalNumber* hdid, DecimalNumber* hnext);
  // True when the step must be rejected.
  bool CashKarpStep(const DecimalNumber& h, GeoNumberArray* state, GeoNumberArray* slope, GeoNumberArray* error);
  void EvaluateDerivatives(const DecimalNumber& at, const GeoNumberArray& values, GeoNumberArray* out);

  int32_t VariableCount() const { return variables.Count(); }

  // Item i holds the right-hand side of dependent variable i + 1.
  DiffEqEquationSet equations;
  // Item 0 the independent variable, item i the i-th dependent variable,
  // each holding the variable's name.
  DiffEqEquationSet variables;
  GeoRange viewX;
  GeoRange viewY;
  DecimalNumber solveStart;
  DecimalNumber solveEnd;
  DecimalNumber x;
  GeoNumberArray y;
  GeoNumberArray dydx;
  GeoNumberArray previousSlope;
  int32_t independentIndex = 0;
  int32_t horizontalIndex = 0;
  int32_t verticalIndex = 1;
  int32_t direction = 0;
  int32_t errorCode = 0;
  int32_t acceptedSteps = 0;
  int32_t reducedSteps = 0;
  int32_t consecutiveReduced = 0;
  DecimalNumber tolerance;
  DecimalNumber maximumStep;
  GeoViewTransform* view = nullptr;
  // Rounds of right-hand-side evaluations made, for measurements.
  int64_t evaluationRounds = 0;

 private:
  // Draws prev -> (y[h], y[v]) and appends the point when visible.
  bool DrawAndRecord(GeoPoint* previous, DiffEqCurve* curve);

  // The stages and results of a step, kept between steps so that a step
  // allocates nothing.
  GeoNumberArray scratch_[11];
};
