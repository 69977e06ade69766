// Angles between radians and the set-up's angle units: the display unit of
// the shown angles and the evaluation unit of the figures and graphs.
#pragma once

#include "numtext/decimal.h"

// Radians into the display angle unit (degrees t*180/pi, grads t*200/pi,
// otherwise unchanged) and back, pi being 3.14159265358979. The unit is the
// set-up's effective unit A: 0 degrees, 2 grads, anything else radians.
DecimalNumber GeoAngleToDisplayUnit(const DecimalNumber& radians);
DecimalNumber GeoAngleFromDisplayUnit(const DecimalNumber& angle);
// The same pair for the evaluation angle unit (the effective unit B).
DecimalNumber GeoRadiansToAngleUnit(const DecimalNumber& radians);
DecimalNumber GeoAngleUnitToRadians(const DecimalNumber& angle);
