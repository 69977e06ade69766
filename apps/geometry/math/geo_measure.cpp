// Segment distances and meetings, direction angles, GeoSign, equation terms,
// and the circle's equation text and power vector.
#include "apps/geometry/math/geo_measure.h"

#include "apps/geometry/math/geo_arith.h"

using namespace geo;

namespace {

// Answers distance and meeting questions about segments, measures directions as angles and writes
// equation text. A point on a segment is its start plus t times its direction with t from 0 to 1,
// and parallel segments fall back from solving for t to the point-to-segment distance. The angle
// functions all rest on GeoDirectionAngle and share its range. For GeoAppendTerm the caller sets
// the first flag before the first term and hands the same flag to each later one.
const char kDot[] = "\xEE\x92";

DecimalNumber SumOfSquares(const DecimalNumber& a, const DecimalNumber& b) { return Mul(a, a) + Mul(b, b); }

}  // namespace

DecimalNumber GeoSegmentDistance(GeoPoint p, GeoPoint a, GeoPoint b) { return GeoSegmentDistanceRef(p, a, b); }

DecimalNumber GeoSegmentDistanceRef(const GeoPoint& p, const GeoPoint& a, const GeoPoint& b) {
  const GeoPoint d = GeoPointSubtract(b, a);
  const DecimalNumber length2 = SumOfSquares(d.x, d.y);
  // A segment this short has no usable direction, and dividing by its squared length further down
  // would be meaningless.
  if (length2 < PointSegmentTol()) return DecSqrtSafe(SumOfSquares(a.x - p.x, a.y - p.y));
  const GeoPoint e = GeoPointSubtract(a, p);
  // e runs from p to a, so e + t*d runs from p to a point of the segment, and this t makes it
  // shortest. For p = (1, 1), a = (0, 0), b = (4, 0): e.d = -4, t = 4/16 = 0.25, and the remaining
  // vector (0, -1) has length 1.
  DecimalNumber t = Neg(Div(GeoPointDot(e, d), length2));
  // When the foot of the perpendicular falls beyond an end, that end is the nearest point.
  if (t < Zero()) t = Zero();
  if (t > One()) t = One();
  return GeoPointAdd(e, GeoPointScale(d, t)).Length();
}

int GeoSegmentsMeet(const GeoPoint& a1, const GeoPoint& a2, const GeoPoint& b1, const GeoPoint& b2) {
  const GeoPoint d = GeoPointSubtract(a2, a1), e = GeoPointSubtract(b2, b1);
  const DecimalNumber den = Mul(e.x, d.y) - Mul(e.y, d.x);
  if (Abs(den) < Tol()) {
    // The second segment's ends are tested first, so an overlap containing one of them counts as a
    // touch. Cross is left for a first segment lying wholly inside the second.
    if (GeoSegmentDistanceRef(b1, a1, a2) < Tol()) return kGeoSegmentsTouchAtSecondEnd;
    if (GeoSegmentDistanceRef(b2, a1, a2) < Tol()) return kGeoSegmentsTouchAtSecondEnd;
    if (GeoSegmentDistanceRef(a1, b1, b2) < Tol()) return kGeoSegmentsCross;
    if (GeoSegmentDistanceRef(a2, b1, b2) < Tol()) return kGeoSegmentsCross;
    return kGeoSegmentsApart;
  }
  const DecimalNumber r = den.SafeReciprocal();
  const GeoPoint w = GeoPointSubtract(b1, a1);
  // Solves a1 + t*d = b1 + u*e. For (0, 0)-(2, 0) and (1, -1)-(1, 1), den = -4 and t = u = 0.5, so
  // they cross at (1, 0).
  const DecimalNumber t = Mul(Mul(e.x, w.y) - Mul(e.y, w.x), r);
  if (t < Zero() || t > One()) return kGeoSegmentsApart;
  const DecimalNumber u = Mul(Mul(d.x, w.y) - Mul(d.y, w.x), r);
  if (u < Zero() || u > One()) return kGeoSegmentsApart;
  const GeoPoint crossing = GeoPointAdd(a1, GeoPointScale(d, t));
  // Only ends of the second segment are looked at: an end of the first one lying inside the second
  // is reported as a crossing.
  if (GeoPointDistance(crossing, b1) < Tol()) return kGeoSegmentsTouchAtSecondEnd;
  if (GeoPointDistance(crossing, b2) < Tol()) return kGeoSegmentsTouchAtSecondEnd;
  return kGeoSegmentsCross;
}

DecimalNumber GeoDirectionAngle(const GeoPoint& v) {
  DecimalNumber angle = DecAngleOfPointRadians(v.y, v.x);
  if (angle < Zero()) angle += TwoPi();
  return angle;
}

DecimalNumber GeoDirectionAngleOf(const GeoPoint& v) { return GeoDirectionAngle(v); }

DecimalNumber GeoAngleBetween(const GeoPoint& u, const GeoPoint& w) {
  DecimalNumber angle = GeoDirectionAngle(w) - GeoDirectionAngle(u);
  // Both angles lie in one turn, so one correction is enough: from 3/2 pi to 0 the difference -3/2
  // pi becomes 1/2 pi.
  if (angle < Zero()) angle += TwoPi();
  return angle;
}

DecimalNumber GeoLineAngle(const GeoLine& l1, const GeoLine& l2) { return GeoAngleBetween(l1.n, l2.n); }

int GeoSign(const DecimalNumber& x) {
  if (x > Tol()) return 1;
  if (x < NegTol()) return -1;
  return 0;
}

void GeoAppendTerm(MbString* out, uint8_t* first, const MbString& name, const DecimalNumber& coefficient) {
  int negative = 0;
  const MbString digits = coefficient.ToRoundedTextAbs(&negative, 4);
  // Returning before the flag is touched lets the next term that is written still count as the
  // first.
  if (MbEqualCStr(digits, "0")) return;
  if (*first) {
    if (negative) out->AppendCStr("-");
    *first = 0;
  } else {
    out->AppendCStr(negative ? "-" : "+");
  }
  // This must precede the magnitude test below, or a constant of 1 would leave just its sign.
  if (name.IsEmpty()) {
    out->Append(digits);
    return;
  }
  if (!NearZero(Abs(coefficient) - One())) {
    out->Append(digits);
    out->AppendCStr(kDot);
  }
  out->Append(name);
}

// Multiplies out (x - cx)^2 + (y - cy)^2 = r^2. Centre (1, 0) with radius 2 gives the terms -2, 0
// and -3; the zero term is skipped. Unlike GeoAppendTerm, a coefficient of 1 keeps its digit.
MbString GeoCircle::ToText() const {
  const DecimalNumber minusTwo(-2);
  const DecimalNumber terms[3] = {Mul(minusTwo, centre.x), Mul(minusTwo, centre.y),
                                  SumOfSquares(centre.x, centre.y) - Mul(radius, radius)};
  const char* const names[3] = {"x", "y", nullptr};
  MbString text("x^2+y^2");
  for (int i = 0; i < 3; ++i) {
    int negative = 0;
    const MbString digits = terms[i].ToRoundedTextAbs(&negative, 4);
    if (MbEqualCStr(digits, "0")) continue;
    text.AppendCStr(negative ? "-" : "+");
    text.Append(digits);
    if (names[i]) {
      text.AppendCStr(kDot);
      text.AppendCStr(names[i]);
    }
  }
  text.AppendCStr("=0");
  return text;
}

// The third number is the power of the origin: centre (3, 4) with radius 2 gives (3, 4, 21).
GeoVector3 GeoCircle::PowerVector() const {
  return {centre.x, centre.y, SumOfSquares(centre.x, centre.y) - Mul(radius, radius)};
}
