// The closed formulas of the conic analysis: the conic's coefficients, its rotation to its own
// axes, and each feature (focus, vertex, directrix, axis of symmetry, latus rectum length,
// centre, radius, eccentricity, asymptotes) built as expression handles in its written form and
// evaluated by the engine, so that exact coefficients give exact features.
#pragma once

#include <string>
#include <vector>

#include "cas/core/expr_handle.h"
#include "numtext/decimal.h"


// The coefficients of A*x^2 + B*x*y + C*y^2 + D*x + E*y + F = 0, the rotation angle theta and
// the rotated coefficients A', C', D', E' (F' = F).
struct ConicTerms {
  int kind = 0;
  ExprHandle a, b, c, d, e, f;
  ExprHandle theta, a1, c1, d1, e1;
};

// conicsForm(equation, 0) evaluated and its first six elements made handles, then the
// rotation: 0, or the engine's code (nothing shown). The caller holds x and y.
int ConicTermsOf(const char* equation, int kind, ConicTerms* terms);

// A line of a result: "y=" or "x=" (ofY) and its right-hand side as the engine prints it.
struct ConicLine {
  bool ofY = false;
  std::string right;
};
// A side of the hyperbola's central rectangle in a line style.
struct ConicSide {
  DecimalNumber x1{}, y1{}, x2{}, y2{};
  int style = 0;
};

struct ConicFeatureResult {
  // 0 for a value or lines, else the number of points (current result below it).
  int count = 0;
  // The point, or the value in x.
  ExprHandle x, y;
  // The lines to draw and the text to show ("y=..." and for two lines "y=...,y=...").
  std::vector<ConicLine> lines;
  std::string text;
  // The central rectangle: all four sides drawn only when no corner is off screen
  // (allOrNone), else each side whose ends both are on screen.
  std::vector<ConicSide> sides;
  bool allOrNone = false;
};

// The feature of command (3078 to 3086) for result number current: 0, or 2 when the command
// has no formula for the kind.
int ConicFeature(const ConicTerms& terms, int command, int current, ConicFeatureResult* out);
