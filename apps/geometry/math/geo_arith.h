// Internal to the geometry kernels: the value-layer shorthands and the fixed
// constants and tolerances they share.
#pragma once

#include "numtext/decimal_value.h"
#include "numtext/number_text.h"

namespace geo {

// A constant from its plain decimal text (the exponent mark as the token
// 0xE404), built once.
inline DecimalNumber FromText(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return x;
}

// Products and quotients never fail: infinities keep their signs, 0 times an
// infinity is undefined, a divisor below 1e-10 gives a signed infinity.
inline DecimalNumber Mul(const DecimalNumber& a, const DecimalNumber& b) { return DecMultiplySpecial(a, b); }
inline DecimalNumber Div(const DecimalNumber& a, const DecimalNumber& b) { return DecDivideSafe(a, b); }
inline DecimalNumber Abs(const DecimalNumber& a) { return DecAbs(a); }
inline DecimalNumber Neg(const DecimalNumber& a) { return a.UnaryMinus(); }
inline bool NearZero(const DecimalNumber& a) { return DecIsNearZero(a); }

inline const DecimalNumber& Zero() {
  static const DecimalNumber value;
  return value;
}
inline const DecimalNumber& One() {
  static const DecimalNumber value(1);
  return value;
}
inline const DecimalNumber& Two() {
  static const DecimalNumber value(2);
  return value;
}
inline const DecimalNumber& Half() {
  static const DecimalNumber value = FromText("0.5");
  return value;
}
inline const DecimalNumber& Tenth() {
  static const DecimalNumber value = FromText("0.1");
  return value;
}
// The near-zero tolerance of every kernel, and its negation.
inline const DecimalNumber& Tol() {
  static const DecimalNumber value = FromText("1\xE4\x04-10");
  return value;
}
inline const DecimalNumber& NegTol() {
  static const DecimalNumber value = FromText("-1\xE4\x04-10");
  return value;
}
// Two lines are parallel when the determinant of their normals is below this.
inline const DecimalNumber& ParallelTol() {
  static const DecimalNumber value = FromText("1\xE4\x04-6");
  return value;
}
// A squared segment length below this makes the segment a point.
inline const DecimalNumber& PointSegmentTol() {
  static const DecimalNumber value = FromText("1\xE4\x04-20");
  return value;
}
// Pi and 2 pi cut after 15 digits (not rounded), as the angle texts expect.
inline const DecimalNumber& Pi() {
  static const DecimalNumber value = FromText("3.14159265358979");
  return value;
}
inline const DecimalNumber& TwoPi() {
  static const DecimalNumber value = FromText("6.28318530717958");
  return value;
}

}  // namespace geo
