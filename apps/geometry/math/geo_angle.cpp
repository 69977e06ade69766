// Angle conversions between radians and the set-up's angle units.
#include "apps/geometry/math/geo_angle.h"

#include "apps/geometry/math/geo_arith.h"
#include "storage/setup_flags.h"

using namespace geo;

namespace {

// Both directions run through one pair of helpers that take the unit as an argument; the four
// public functions differ only in direction and in which effective unit they ask for, on each
// call.
constexpr int kDegrees = 0;
constexpr int kGrads = 2;

// Units per half turn in the given set-up unit; 0 for radians.
int HalfTurn(int unit) { return unit == kDegrees ? 180 : unit == kGrads ? 200 : 0; }

DecimalNumber FromRadians(const DecimalNumber& radians, int unit) {
  const int half = HalfTurn(unit);
  // In degrees, 1.570796326794895 gives 1.570796326794895 * 180 / 3.14159265358979 = 90.
  return half ? Div(Mul(radians, DecimalNumber(half)), Pi()) : radians;
}

DecimalNumber ToRadians(const DecimalNumber& angle, int unit) {
  const int half = HalfTurn(unit);
  // A half of 0 must skip the formula, since half is the divisor here; 200 grads give pi.
  return half ? Div(Mul(angle, Pi()), DecimalNumber(half)) : angle;
}

}  // namespace

DecimalNumber GeoAngleToDisplayUnit(const DecimalNumber& radians) {
  return FromRadians(radians, StupGetEffectiveAngleUnitA());
}

DecimalNumber GeoAngleFromDisplayUnit(const DecimalNumber& angle) {
  return ToRadians(angle, StupGetEffectiveAngleUnitA());
}

DecimalNumber GeoRadiansToAngleUnit(const DecimalNumber& radians) {
  return FromRadians(radians, StupGetEffectiveAngleUnitB());
}

DecimalNumber GeoAngleUnitToRadians(const DecimalNumber& angle) {
  return ToRadians(angle, StupGetEffectiveAngleUnitB());
}
