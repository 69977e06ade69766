// Conics from their foci: an ellipse or hyperbola from two foci and the
// semi-axis across the focal axis or a point of the curve, a parabola from
// its focus and directrix.
#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_conic.h"

using namespace geo;

GeoConic GeoConicFromFoci(const GeoPoint& f1, const GeoPoint& f2, const DecimalNumber& b, int32_t kind) {
  const GeoPoint m = GeoPointMidpoint(f1, f2);
  const GeoPoint u = GeoPointSubtract(f2, f1).Unit();
  const GeoPoint w = u.UnitNormal();
  const DecimalNumber c = GeoPointDistance(f1, m);
  const DecimalNumber s =
      kind == kGeoConicEllipse ? DecSqrtSafe(Mul(b, b) + Mul(c, c)) : DecSqrtSafe(Mul(c, c) - Mul(b, b));
  GeoConic conic;
  conic.Set(m, GeoPointAdd(m, GeoPointScale(u, s)), GeoPointAdd(m, GeoPointScale(w, b)), kind);
  return conic;
}

GeoConic GeoConicFromFociThroughPoint(const GeoPoint& f1, const GeoPoint& f2, const GeoPoint& p, int32_t kind) {
  const DecimalNumber d1 = GeoPointDistance(p, f1), d2 = GeoPointDistance(p, f2);
  const DecimalNumber c = Mul(Half(), GeoPointDistance(f1, f2));
  DecimalNumber b;
  if (kind == kGeoConicEllipse) {
    const DecimalNumber a = Mul(Half(), d1 + d2);
    b = DecSqrtSafe(Mul(a, a) - Mul(c, c));
  } else {
    const DecimalNumber a = Mul(Half(), Abs(d1 - d2));
    b = DecSqrtSafe(Mul(c, c) - Mul(a, a));
  }
  return GeoConicFromFoci(f1, f2, b, kind);
}

GeoConic GeoParabolaFromFocusDirectrix(const GeoPoint& focus, const GeoLine& directrix) {
  GeoConic conic;
  conic.SetParabola(focus, directrix);
  return conic;
}
