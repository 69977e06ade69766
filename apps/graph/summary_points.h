// The summary table's computation through the algebra engine: the derivatives of f, its
// characteristic points (zeros of f′ and f″, zeros of its denominator, or the values of a
// list), the x range around them, and the tests of where f is real. The undefined view
// window takes its x range from here too.
#pragma once

#include <string>
#include <vector>

#include "numtext/decimal.h"
#include "ui/mb_string.h"

inline constexpr int kSummaryMaxPoints = 30;
inline constexpr int kSummaryBisectionSteps = 7;
inline constexpr int kSummaryCantSolve = 27;

struct SummaryPointsResult {
  MbString firstDerivative;   // simplified f′
  MbString secondDerivative;  // simplified f″ (when asked)
  std::vector<std::string> points;  // the points' exact texts, in order
  std::vector<DecimalNumber> values;  // their decimal values
  DecimalNumber start{}, end{};  // the x range (range flag 1)
  int rangeFlag = 0;             // 1: the range comes from the points
};

// f (readable text; replaced when it holds arcLen) with its derivatives and points. 0; 1 on
// a break; 27, 4, 9 or an engine code.
int SummaryPoints(MbString* f, bool wantSecond, SummaryPointsResult* out);
// 1 when f is real at x (a text): "approx(im(f|x=x))" prints as "0"; an error is not real,
// a break is.
int SummaryIsRealAt(const MbString& f, const std::string& x);
int SummaryIsRealAtValue(const MbString& f, const DecimalNumber& x);
// Seven bisection steps between a (f real there when realAtA) and b: the real end moves to
// the last real midpoint; 1 when some midpoint was real.
int SummaryBisectReal(const MbString& f, DecimalNumber* a, DecimalNumber* b, bool realAtA);
// A point of [lo, hi] where f is real, tried at 4/8, 2/8, 6/8, 1/8, 3/8, 5/8, 7/8, then the odd
// sixteenths: 1 with *x.
int SummaryFindRealPoint(const MbString& f, const DecimalNumber& lo, const DecimalNumber& hi, DecimalNumber* x);
// The engine's evaluation of a readable command text (as an application's call unless appCall
// is false): 0 with the result text, or the code.
int SummaryEvaluate(const std::string& text, std::string* result, bool appCall = true);
// The elements of a list text at its top level: "{a,b(c,d),e}" gives a, b(c,d), e; none for a
// text that is no list.
std::vector<std::string> SummaryListElements(const std::string& list);
// A number in the engine's standard text form.
std::string SummaryNumberText(const DecimalNumber& value);

class UiObject;

// The view window over [xmin, xmax] of f (readable text): xdot and xscl from the range, the
// y range fitted to f (re-centred for a full-height graph window), written back. 0, 84 for
// ends that are not finite, or the fit's code.
int ViewWindowFitToRange(const DecimalNumber& xmin, const DecimalNumber& xmax, const MbString& f);
// The undefined view window ("ViewWindow" element 0 set) computed from the first checked
// function's summary points: 0, or 1 after a failure (shown, with code 27 as 85; the messages
// of purgeTarget dropped).
int ViewWindowFitUndefined(UiObject* purgeTarget);
