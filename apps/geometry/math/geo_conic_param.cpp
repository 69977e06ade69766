// GeoConic's curve parameter, the point of a parameter, the point a tap snaps
// to, the foci, tangency and comparison, all through the standard curve of
// each kind.
#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_conic.h"
#include "apps/geometry/math/geo_measure.h"
#include "apps/geometry/math/geo_transform.h"

using namespace geo;

namespace {

// How far a hyperbola's parameter reaches along each half branch: sinh 3 is
// about ten semi-axis lengths.
const DecimalNumber& BranchReach() {
  static const DecimalNumber value(3);
  return value;
}

}  // namespace

DecimalNumber GeoConic::ParameterOf(const GeoPoint& p) const {
  GeoTransform t;
  StandardTransform(&t);
  t.Invert();
  const GeoPoint q = t.ApplyToPoint(p);
  switch (kind) {
    case kGeoConicEllipse: {
      DecimalNumber turn = Div(GeoDirectionAngle(q), TwoPi());
      if (turn < Zero()) turn += One();
      if (turn > One()) turn -= One();
      return turn;
    }
    case kGeoConicHyperbola: {
      DecimalNumber s = DecAsinhFinite(q.y);
      if (s < Neg(BranchReach())) s = Neg(BranchReach());
      if (s > BranchReach()) s = BranchReach();
      return q.x > Zero() ? s + BranchReach() : s - BranchReach();
    }
    case kGeoConicParabola:
      return q.x;
    default:
      return DecimalNumber();
  }
}

void GeoConic::PointAt(GeoPoint* out, const DecimalNumber& t, int32_t* flag) const {
  *flag = 0;
  GeoPoint q;
  switch (kind) {
    case kGeoConicEllipse: {
      const DecimalNumber theta = Mul(t, DecMultiplyInt(Pi(), 2));
      q.SetXY(DecCosFinite(theta), DecSinFinite(theta));
      break;
    }
    case kGeoConicHyperbola:
      if (t < Zero()) {
        const DecimalNumber s = t + BranchReach();
        q.SetXY(Neg(DecCoshFinite(s)), DecSinhFinite(s));
      } else {
        const DecimalNumber s = t - BranchReach();
        q.SetXY(DecCoshFinite(s), DecSinhFinite(s));
      }
      break;
    case kGeoConicParabola:
      q.SetXY(t, Mul(t, t));
      break;
    default:
      break;
  }
  GeoTransform standard;
  StandardTransform(&standard);
  *out = standard.ApplyToPoint(q);
}

GeoPoint GeoConic::NearestPoint(const GeoPoint& p) const {
  if (kind == kGeoConicParabola || kind == kGeoConicHyperbola) {
    GeoTransform t;
    StandardTransform(&t);
    const GeoPoint q = t.Inverted().ApplyToPoint(p);
    GeoPoint onCurve;
    if (kind == kGeoConicParabola) {
      onCurve.SetXY(q.x, Mul(q.x, q.x));
    } else {
      const DecimalNumber s = DecSqrtSafe(One() + Mul(q.y, q.y));
      onCurve.SetXY(q.x < Zero() ? Neg(s) : s, q.y);
    }
    return t.ApplyToPoint(onCurve);
  }
  if (kind != kGeoConicEllipse) return p;
  // Along the ray from the centre: the centre's value of the equation over
  // the quadratic part in the ray's direction.
  const GeoPoint u = GeoPointSubtract(p, P0).Unit();
  GeoMatrix3 q;
  ToMatrix(&q);
  const DecimalNumber &a = q.m[0][0], &b = q.m[1][1], &h = q.m[0][1], &g = q.m[0][2], &f = q.m[1][2],
                      &c = q.m[2][2];
  const DecimalNumber a2 = Mul(Mul(a, u.x), u.x) + Mul(Mul(b, u.y), u.y) + Mul(Mul(Mul(Two(), h), u.x), u.y);
  if (NearZero(a2)) return p;
  const DecimalNumber k = Neg(Div(c + Mul(g, P0.x) + Mul(f, P0.y), a2));
  if (!(k > Zero())) return p;
  return GeoPointAdd(P0, GeoPointScale(u, DecSqrtSafe(k)));
}

void GeoConic::Foci(GeoPoint* f1, GeoPoint* f2) const {
  const GeoPoint axis = GeoPointSubtract(P1, P0);
  DecimalNumber A = axis.Length(), B = GeoPointSubtract(P2, P0).Length();
  GeoPoint u = axis.Unit();
  DecimalNumber e;
  if (kind == kGeoConicHyperbola) {
    e = DecSqrtSafe(Mul(A, A) + Mul(B, B));
  } else if (kind == kGeoConicEllipse) {
    if (B > A) {
      const DecimalNumber longer = B;
      B = A;
      A = longer;
      u = axis.UnitNormal();
    }
    e = DecSqrtSafe(Mul(A, A) - Mul(B, B));
  }
  const GeoPoint offset = GeoPointScale(u, e);
  *f1 = GeoPointSubtract(P0, offset);
  *f2 = GeoPointAdd(P0, offset);
}

bool GeoConic::IsTangent(const GeoLine& l) const {
  GeoMatrix3 q;
  ToMatrix(&q);
  GeoMatrix3 dual;
  // A matrix that cannot be inverted (a line pair, a conic of no size) has no
  // dual conic to test against: the default matrix left in its place would
  // answer for the unit circle instead.
  if (!q.InvertSymmetric(&dual)) return false;
  return NearZero(dual.QuadraticForm3(l.n.x, l.n.y, l.c));
}

bool GeoConic::NearlyEqual(const GeoConic& other, const DecimalNumber& t) const {
  GeoMatrix3 mine, theirs;
  ToMatrix(&mine);
  other.ToMatrix(&theirs);
  return mine.NearlyEqual(theirs, t);
}
