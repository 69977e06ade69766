// GeoConic from and back into its equation: the analysis of the six
// coefficients, the standard transformation, the matrix, transformation,
// coefficients, equation text and semi-axes; the conic of a circle.
#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_conic.h"
#include "apps/geometry/math/geo_construct.h"
#include "apps/geometry/math/geo_measure.h"
#include "apps/geometry/math/geo_transform.h"

using namespace geo;

namespace {

GeoPoint Pt(const DecimalNumber& x, const DecimalNumber& y) {
  GeoPoint p;
  p.SetXY(x, y);
  return p;
}

GeoConic Analysed(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& h, const DecimalNumber& g,
                  const DecimalNumber& f, const DecimalNumber& c) {
  GeoConic conic;
  conic.P0.Clear();
  conic.P1.Clear();
  conic.P2.Clear();
  if (!conic.Analyse(a, b, h, g, f, c)) conic.kind = kGeoConicNone;
  return conic;
}

}  // namespace

GeoConic GeoConic::FromCoefficients(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& h,
                                    const DecimalNumber& g, const DecimalNumber& f, const DecimalNumber& c) {
  return Analysed(a, b, h, g, f, c);
}

GeoConic GeoConic::FromMatrix(const GeoMatrix3& m) {
  return Analysed(m.m[0][0], m.m[1][1], m.m[0][1], m.m[0][2], m.m[1][2], m.m[2][2]);
}

bool GeoConic::Analyse(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& h, const DecimalNumber& g,
                       const DecimalNumber& f, DecimalNumber c) {
  const DecimalNumber delta = Mul(a, b) - Mul(h, h);
  if (NearZero(delta)) {
    kind = kGeoConicParabola;
    return AnalyseParabola(a, b, h, g, f, c);
  }
  kind = delta < Zero() ? kGeoConicHyperbola : kGeoConicEllipse;
  P0.SetXY(Div(Mul(h, f) - Mul(b, g), delta), Div(Mul(h, g) - Mul(a, f), delta));

  DecimalNumber R = Mul(a, a) + Mul(b, b) + Mul(Mul(DecimalNumber(4), h), h) - Mul(Mul(Two(), a), b);
  R = NearZero(R) ? DecimalNumber() : DecSqrtSafe(R);
  GeoPoint v;
  DecimalNumber lambda1, lambda2;
  if (NearZero(h)) {
    v.SetXY(One(), Zero());
    lambda1 = a;
    lambda2 = b;
  } else {
    v.SetXY(Div(Mul(a - b + R, Half()), h), One());
    v.MakeUnit();
    lambda1 = Mul(a + b + R, Half());
    lambda2 = Mul(a + b - R, Half());
  }
  if (NearZero(lambda1) || NearZero(lambda2)) return false;

  // The value of the equation at the centre.
  c = c + Mul(g, P0.x) + Mul(f, P0.y);
  if (NearZero(c)) {
    kind = kGeoConicLinePair;
    if (DecIsZero(b)) {
      if (DecIsZero(h)) return false;
      // x = x0 and a*X + 2h*Y = 0 through the centre.
      P1 = GeoPointAdd(P0, Pt(Zero(), One()));
      P2 = GeoPointAdd(P0, Pt(One(), Div(Neg(a), Mul(Two(), h))));
      return true;
    }
    // With b not zero the lines through the centre are Y = m*X for the roots
    // of b*m^2 + 2h*m + a = 0, real exactly when h^2 - a*b > 0 (the
    // discriminant is -delta, which is not near zero on this path); each line
    // is marked by P0 + (1, m).
    const DecimalNumber discriminant = Mul(h, h) - Mul(a, b);
    if (!(discriminant > Zero())) return false;
    const DecimalNumber root = DecSqrtSafe(discriminant);
    P1 = GeoPointAdd(P0, Pt(One(), Div(Neg(h) + root, b)));
    P2 = GeoPointAdd(P0, Pt(One(), Div(Neg(h) - root, b)));
    return true;
  }

  const DecimalNumber q1 = Div(Neg(c), lambda1), q2 = Div(Neg(c), lambda2);
  // An ellipse whose equation has no real points (x^2 + y^2 + 1 = 0) is no
  // curve: both quotients are negative, and their magnitudes would describe a
  // real ellipse that the equation does not have.
  if (kind == kGeoConicEllipse && q1 < Zero()) return false;
  const DecimalNumber A = DecSqrtSafe(Abs(q1)), B = DecSqrtSafe(Abs(q2));
  const GeoPoint w = Pt(Neg(v.y), v.x);
  const GeoPoint alongV = GeoPointAdd(P0, GeoPointScale(v, A)), alongW = GeoPointAdd(P0, GeoPointScale(w, B));
  // P1 is always the end of the axis along which the curve has real points.
  if (q1 < Zero()) {
    P1 = alongW;
    P2 = alongV;
  } else {
    P1 = alongV;
    P2 = alongW;
  }
  return true;
}

bool GeoConic::AnalyseParabola(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& h,
                               const DecimalNumber& g, const DecimalNumber& f, const DecimalNumber& c) {
  GeoMatrix3 q(a, b, h, g, f, c);
  GeoTransform t;
  if (NearZero(h)) {
    // No x*y term: when x^2 is missing too, the quarter turn (x, y) -> (y, -x)
    // makes the squared variable x.
    if (NearZero(a)) t.FromRows(Pt(Zero(), One()), Pt(Neg(One()), Zero()), Pt(Zero(), Zero()), Pt(Zero(), Neg(One())),
                                Pt(One(), Zero()), Pt(Zero(), Zero()));
  } else {
    const DecimalNumber theta = Neg(DecAtanFinite(Div(b, h)));
    t = GeoTransformRotationCS(DecCosFinite(theta), DecSinFinite(theta));
  }
  q.TransformConic(t);
  const DecimalNumber& a1 = q.m[0][0];
  if (NearZero(a1)) return false;
  const DecimalNumber G = Div(q.m[0][2], a1), F = Div(q.m[1][2], a1), C = Div(q.m[2][2], a1);
  if (NearZero(F)) return false;
  // In the turned frame the curve is (x + G)^2 = -2F*(y - V.y).
  const GeoPoint vertex = Pt(Neg(G), Div(Mul(G, G) - C, Mul(Two(), F)));
  const GeoPoint focus = Pt(Neg(G), vertex.y - Mul(F, Half()));
  t.Invert();
  P0 = t.ApplyToPoint(vertex);
  P1 = t.ApplyToPoint(focus);
  return true;
}

void GeoConic::StandardTransform(GeoTransform* out) const {
  const GeoPoint u = GeoPointSubtract(P1, P0);
  const GeoPoint direction = u.Unit();
  const DecimalNumber p = u.Length();
  if (kind == kGeoConicParabola) {
    const DecimalNumber size = Mul(DecimalNumber(4), p);
    *out = GeoTransformCompose(GeoTransformTranslation(P0),
                               GeoTransformCompose(GeoTransformRotationBetween(direction, Pt(Zero(), One())),
                                                   GeoTransformScale(size, size)));
    return;
  }
  const DecimalNumber B = GeoPointSubtract(P2, P0).Length();
  *out = GeoTransformCompose(GeoTransformTranslation(P0),
                             GeoTransformCompose(GeoTransformRotationBetween(direction, Pt(One(), Zero())),
                                                 GeoTransformScale(p, B)));
}

void GeoConic::ToMatrix(GeoMatrix3* m) const {
  switch (kind) {
    case kGeoConicEllipse:
      m->SetSymmetric(One(), One(), Zero(), Zero(), Zero(), Neg(One()));
      break;
    case kGeoConicHyperbola:
      m->SetSymmetric(One(), Neg(One()), Zero(), Zero(), Zero(), Neg(One()));
      break;
    case kGeoConicParabola:
      m->SetSymmetric(One(), Zero(), Zero(), Zero(), Neg(Half()), Zero());
      break;
    case kGeoConicLinePair: {
      const GeoPoint fallback = Pt(One(), Zero());
      const GeoLine l1 = GeoLineThroughPoints(P0, P1, fallback), l2 = GeoLineThroughPoints(P0, P2, fallback);
      const DecimalNumber &a1 = l1.n.x, &b1 = l1.n.y, &c1 = l1.c, &a2 = l2.n.x, &b2 = l2.n.y, &c2 = l2.c;
      m->SetSymmetric(Mul(a1, a2), Mul(b1, b2), Mul(Mul(a1, b2) + Mul(b1, a2), Half()),
                      Mul(Mul(a1, c2) + Mul(c1, a2), Half()), Mul(Mul(b1, c2) + Mul(c1, b2), Half()), Mul(c1, c2));
      return;
    }
    default:
      break;
  }
  GeoTransform t;
  StandardTransform(&t);
  m->TransformConic(t);
}

void GeoConic::Transform(const GeoTransform& t) {
  GeoMatrix3 q;
  ToMatrix(&q);
  q.TransformConic(t);
  if (!Analyse(q.m[0][0], q.m[1][1], q.m[0][1], q.m[0][2], q.m[1][2], q.m[2][2])) kind = kGeoConicNone;
}

GeoConic GeoConic::Transformed(const GeoTransform& t) const {
  GeoMatrix3 q;
  ToMatrix(&q);
  q.TransformConic(t);
  return FromMatrix(q);
}

void GeoConic::Coefficients(DecimalNumber* a, DecimalNumber* b, DecimalNumber* h, DecimalNumber* g, DecimalNumber* f,
                            DecimalNumber* c) const {
  GeoMatrix3 q;
  ToMatrix(&q);
  *a = q.m[0][0];
  *b = q.m[1][1];
  *h = q.m[0][1];
  *g = q.m[0][2];
  *f = q.m[1][2];
  *c = q.m[2][2];
}

void GeoConic::EquationText(MbString* out) const {
  DecimalNumber k[6];
  Coefficients(&k[0], &k[1], &k[2], &k[3], &k[4], &k[5]);
  for (int i = 2; i <= 4; ++i) k[i] = Mul(k[i], Two());
  DecimalNumber p, q;
  SemiAxes(&p, &q);
  const DecimalNumber pq = Mul(p, q);
  const DecimalNumber s = Mul(pq, pq);
  if (!NearZero(s)) {
    for (DecimalNumber& x : k) x = Mul(x, s);
  }
  static const char* const kNames[6] = {"x^2", "y^2", "x\xEE\x92y", "x", "y", ""};
  MbString text;
  uint8_t first = 1;
  for (int i = 0; i < 6; ++i) GeoAppendTerm(&text, &first, MbString(kNames[i]), k[i]);
  text.AppendCStr("=0");
  *out = text;
}

void GeoConic::SemiAxes(DecimalNumber* first, DecimalNumber* second) const {
  *first = GeoPointSubtract(P1, P0).Length();
  *second = GeoPointSubtract(P2, P0).Length();
  if (kind == kGeoConicHyperbola) *second = Neg(*second);
}

DecimalNumber GeoConic::MinorSemiAxis() const {
  DecimalNumber first, second;
  SemiAxes(&first, &second);
  if (kind == kGeoConicHyperbola) return second;
  return first < second ? first : second;
}

GeoConic GeoCircle::ToConic() const {
  const DecimalNumber &x0 = centre.x, &y0 = centre.y;
  return GeoConic::FromCoefficients(One(), One(), Zero(), Neg(x0), Neg(y0),
                                    Mul(x0, x0) + Mul(y0, y0) - Mul(radius, radius));
}
