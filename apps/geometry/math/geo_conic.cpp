// GeoConic: setting, the parabola from focus and directrix and back, axis
// vectors, translation and comparison.
#include "apps/geometry/math/geo_conic.h"

#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_construct.h"

using namespace geo;

// Holds a conic as three points whose roles depend on the kind, so it is moved and compared point
// by point, without its equation.
GeoConic::GeoConic() : kind(kGeoConicEllipse) {
  P0.Clear();
  P1.SetXY(One(), Zero());
  P2.SetXY(Zero(), One());
}

void GeoConic::Set(const GeoPoint& p0, const GeoPoint& p1, const GeoPoint& p2, int32_t k) {
  P0 = p0;
  P1 = p1;
  P2 = p2;
  kind = k;
}

void GeoConic::SetParabola(const GeoPoint& f, const GeoLine& l) {
  P0.Clear();
  P1.Clear();
  // A parabola does not use P2, but operator== still compares it, so it needs a fixed value.
  P2.Clear();
  const GeoPoint foot = GeoLineProject(f, l);
  P0 = GeoPointMidpoint(f, foot);
  P1 = f;
  kind = kGeoConicParabola;
}

void GeoConic::FocusAndDirectrix(GeoPoint* focus, GeoLine* directrix) const {
  *focus = P1;
  const GeoPoint d = GeoPointSubtract(P0, P1).Unit();
  // Mirrors the focus through the vertex: P0 (0, 0) and P1 (0, 1) give the point (0, -1) and
  // normal (0, -1).
  directrix->SetNormalPoint(d, GeoPointSubtract(GeoPointScale(P0, Two()), P1));
}

void GeoConic::AxisVectors(GeoPoint* u, GeoPoint* v) const {
  *u = GeoPointSubtract(P1, P0);
  *v = GeoPointSubtract(P2, P0);
}

void GeoConic::Translate(const GeoPoint& t) {
  P0 += t;
  P1 += t;
  P2 += t;
}

bool GeoConic::operator==(const GeoConic& other) const {
  // Compares descriptions, not curves: an ellipse with P1 and P2 exchanged is unequal.
  return GeoPointEqual(P0, other.P0) && GeoPointEqual(P1, other.P1) && GeoPointEqual(P2, other.P2) &&
         kind == other.kind;
}
