// The decimal arithmetic of the plotter by value: each result normalised, error values carried
// on, and the tests the view-window checks ask (a value that is not a finite number is neither
// positive nor negative nor zero).
#pragma once

#include "numtext/decimal.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"
#include "numtext/number_text.h"

inline DecimalNumber PlotInt(int32_t n) {
  DecimalNumber d;
  BcdFromInt(n, &d);
  return d;
}
inline DecimalNumber PlotNormalized(DecimalNumber d) {
  BcdNormalize(&d);
  return d;
}
inline DecimalNumber PlotAdd(DecimalNumber a, const DecimalNumber& b) {
  BcdAdd(&a, &b);
  return PlotNormalized(a);
}
inline DecimalNumber PlotSub(DecimalNumber a, const DecimalNumber& b) {
  BcdSubtract(&a, &b);
  return PlotNormalized(a);
}
inline DecimalNumber PlotMul(DecimalNumber a, const DecimalNumber& b) {
  BcdMultiply(&a, &b);
  return PlotNormalized(a);
}
inline DecimalNumber PlotDiv(DecimalNumber a, const DecimalNumber& b) {
  BcdDivide(&a, &b);
  return PlotNormalized(a);
}
inline DecimalNumber PlotNeg(DecimalNumber a) {
  BcdNegate(&a);
  return PlotNormalized(a);
}
inline DecimalNumber PlotAbs(DecimalNumber a) {
  BcdAbs(&a);
  return PlotNormalized(a);
}
inline DecimalNumber PlotLog10(DecimalNumber a) {
  BcdLog10(&a);
  return PlotNormalized(a);
}
inline DecimalNumber PlotPow10(DecimalNumber a) {
  BcdPow10(&a);
  return PlotNormalized(a);
}
inline bool PlotFinite(const DecimalNumber& a) { return BcdClassify(&a) == kDecimalFinite; }
// The decimal exponent; 5000 for a value that is not finite.
inline int PlotExponent(const DecimalNumber& a) { return BcdGetExponent(&a); }
inline bool PlotPositive(DecimalNumber a) { return PlotFinite(a) && BcdSign(&a) == 4; }
inline bool PlotNegative(DecimalNumber a) { return PlotFinite(a) && BcdSign(&a) == 2; }
inline bool PlotIsZero(DecimalNumber a) { return PlotFinite(a) && BcdIsZero(&a) == 1; }
// a < b; false when either is an error value or the comparison fails.
inline bool PlotLess(const DecimalNumber& a, const DecimalNumber& b) { return BcdCompare(&a, &b) == 2; }
inline bool PlotEqual(const DecimalNumber& a, const DecimalNumber& b) { return BcdCompare(&a, &b) == 1; }
