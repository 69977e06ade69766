// GeoTransform: the identity, determinant and scale, inversion, composition and
// the constructors of rotations, dilations, translations, reflections,
// similarities and box maps.
#include "apps/geometry/math/geo_transform.h"

#include <utility>

#include "apps/geometry/math/geo_arith.h"

using namespace geo;

namespace {

// [[u.x, u.y, t.x], [v.x, v.y, t.y], [0, 0, 1]].
void SetAffine(GeoMatrix3* m, const GeoPoint& u, const GeoPoint& v, const GeoPoint& t) {
  m->m[0][0] = u.x;
  m->m[0][1] = u.y;
  m->m[0][2] = t.x;
  m->m[1][0] = v.x;
  m->m[1][1] = v.y;
  m->m[1][2] = t.y;
  m->m[2][0] = Zero();
  m->m[2][1] = Zero();
  m->m[2][2] = One();
}

GeoPoint Pt(const DecimalNumber& x, const DecimalNumber& y) {
  GeoPoint p;
  p.SetXY(x, y);
  return p;
}

// M and Inv from their linear parts (rows) and translations.
GeoTransform Make(const GeoPoint& u, const GeoPoint& v, const GeoPoint& t, const GeoPoint& ui, const GeoPoint& vi,
                  const GeoPoint& ti) {
  GeoTransform result;
  result.FromRows(u, v, t, ui, vi, ti);
  return result;
}

}  // namespace

// The identity is its own inverse, so Inv is a copy of M, and det and scale can be set directly
// without Recompute.
GeoTransform::GeoTransform() {
  const GeoPoint o = Pt(Zero(), Zero());
  SetAffine(&M, Pt(One(), Zero()), Pt(Zero(), One()), o);
  Inv = M;
  det = One();
  scale = One();
}

void GeoTransform::Recompute() {
  det = Mul(M.m[0][0], M.m[1][1]) - Mul(M.m[1][0], M.m[0][1]);
  const DecimalNumber magnitude = Abs(det);
  // det keeps its sign, which is negative for maps that reverse orientation, while scale drops it:
  // a diagonal of 2 and -8 gives det -16 and scale 4.
  scale = magnitude > Tol() ? DecSqrtSafe(magnitude) : DecimalNumber();
}

// The swap does no arithmetic on the matrices, so inverting twice restores M exactly. det and
// scale describe M and must be recomputed after it.
void GeoTransform::Invert() {
  std::swap(M, Inv);
  Recompute();
}

GeoTransform GeoTransform::Inverted() const {
  GeoTransform result = *this;
  result.Invert();
  return result;
}

// Both matrices are stored as given: the caller must pass rows that really invert each other,
// since Invert, GeoTransformCompose and ApplyToLine rely on Inv.
void GeoTransform::FromRows(const GeoPoint& u, const GeoPoint& v, const GeoPoint& t, const GeoPoint& ui,
                            const GeoPoint& vi, const GeoPoint& ti) {
  SetAffine(&M, u, v, t);
  SetAffine(&Inv, ui, vi, ti);
  Recompute();
}

GeoPoint GeoTransform::ApplyToVector(const GeoPoint& v) const {
  return Pt(Mul(M.m[0][0], v.x) + Mul(M.m[0][1], v.y), Mul(M.m[1][0], v.x) + Mul(M.m[1][1], v.y));
}

bool GeoTransform::IsSimilarity() const {
  GeoMatrix3 circle;
  circle.TransformConic(*this);
  const DecimalNumber &a = circle.m[0][0], &b = circle.m[1][1], &h = circle.m[0][1];
  const DecimalNumber sum = a + b;
  // The expression equals (a - b)^2 + 4h^2, which is 0 just when a = b and h = 0, the form of a
  // circle. With a = 1, b = 4 and h = 0 it is 25 - 16 = 9, an ellipse.
  return NearZero(Mul(sum, sum) - Mul(DecimalNumber(4), Mul(a, b) - Mul(h, h)));
}

GeoTransform GeoTransformCompose(const GeoTransform& a, const GeoTransform& b) {
  GeoTransform result;
  result.M = GeoMatrix3Multiply(a.M, b.M);
  // b acts first, so undoing the product means undoing a first. Multiplying the stored inverses
  // needs no division.
  result.Inv = GeoMatrix3Multiply(b.Inv, a.Inv);
  result.Recompute();
  return result;
}

GeoTransform GeoTransformFromMatrix(const GeoPoint& u, const GeoPoint& v, const GeoPoint& t, int32_t* singular) {
  // These three hold the inverse times the determinant. For u = (2, 0), v = (0, 4) and t = (6, 8)
  // they are (4, 0), (0, 2) and (-24, -16); dividing by d = 8 gives (0.5, 0), (0, 0.25) and (-3,
  // -2).
  GeoPoint ui = Pt(v.y, Neg(u.y));
  GeoPoint vi = Pt(Neg(v.x), u.x);
  GeoPoint ti = Pt(Mul(u.y, t.y) - Mul(v.y, t.x), Mul(v.x, t.x) - Mul(u.x, t.y));
  const DecimalNumber d = Mul(u.x, v.y) - Mul(u.y, v.x);
  if (NearZero(d)) {
    *singular = 1;
  } else {
    *singular = 0;
    const DecimalNumber r = Div(One(), d);
    ui *= r;
    vi *= r;
    ti *= r;
  }
  return Make(u, v, t, ui, vi, ti);
}

// The inverse is written as the transpose, which holds when c^2 + s^2 = 1; the caller must provide
// such a pair.
GeoTransform GeoTransformRotationCS(const DecimalNumber& c, const DecimalNumber& s) {
  const GeoPoint o = Pt(Zero(), Zero());
  return Make(Pt(c, Neg(s)), Pt(s, c), o, Pt(c, s), Pt(Neg(s), c), o);
}

GeoTransform GeoTransformRotation(const DecimalNumber& theta) {
  return GeoTransformRotationCS(DecCosFinite(theta), DecSinFinite(theta));
}

GeoTransform GeoTransformRotationBetween(const GeoPoint& a, const GeoPoint& b) {
  // The arguments are the cosine and sine of the angle from b to a for unit vectors: b = (1, 0)
  // and a = (0, 1) give 0 and 1, a quarter turn counter-clockwise.
  return GeoTransformRotationCS(GeoPointDot(a, b), Mul(a.y, b.x) - Mul(a.x, b.y));
}

GeoTransform GeoTransformScale(const DecimalNumber& sx, const DecimalNumber& sy) {
  const GeoPoint o = Pt(Zero(), Zero());
  return Make(Pt(sx, Zero()), Pt(Zero(), sy), o, Pt(Div(One(), sx), Zero()), Pt(Zero(), Div(One(), sy)), o);
}

GeoTransform GeoTransformScaleUniform(const DecimalNumber& s) { return GeoTransformScale(s, s); }

GeoTransform GeoTransformTranslation(const GeoPoint& t) {
  const GeoPoint u = Pt(One(), Zero()), v = Pt(Zero(), One());
  return Make(u, v, t, u, v, t.Negated());
}

// A reflection undoes itself, so the same rows serve as M and Inv; the same holds for the next
// two.
GeoTransform GeoTransformMirrorX() {
  const GeoPoint u = Pt(Neg(One()), Zero()), v = Pt(Zero(), One()), o = Pt(Zero(), Zero());
  return Make(u, v, o, u, v, o);
}

GeoTransform GeoTransformMirrorY() {
  const GeoPoint u = Pt(One(), Zero()), v = Pt(Zero(), Neg(One())), o = Pt(Zero(), Zero());
  return Make(u, v, o, u, v, o);
}

GeoTransform GeoTransformSwapXY() {
  const GeoPoint u = Pt(Zero(), One()), v = Pt(One(), Zero()), o = Pt(Zero(), Zero());
  return Make(u, v, o, u, v, o);
}

GeoTransform GeoTransformLineToAxis(const GeoLine& l) {
  // The point of the line nearest the origin. Moving it to the origin before turning the normal
  // onto (1, 0) makes the new x the signed distance from the line: for y = 3 with n = (0, 1), the
  // point (0, 5) goes to (0, 2) and then to (2, 0).
  const GeoPoint foot = GeoPointScale(l.n, Neg(l.c));
  return GeoTransformCompose(GeoTransformRotationCS(l.n.x, Neg(l.n.y)), GeoTransformTranslation(foot.Negated()));
}

GeoTransform GeoTransformReflectInLine(const GeoLine& l) {
  const GeoTransform toAxis = GeoTransformLineToAxis(l);
  // Read from the right: carry the line onto the y axis, flip x, carry it back.
  return GeoTransformCompose(GeoTransformCompose(toAxis.Inverted(), GeoTransformMirrorX()), toAxis);
}

GeoTransform GeoTransformSimilarity(const GeoPoint& p1, const GeoPoint& p2, const GeoPoint& q1, const GeoPoint& q2,
                                    int32_t* fail) {
  GeoPoint d1 = GeoPointSubtract(p2, p1), d2 = GeoPointSubtract(q2, q1);
  const DecimalNumber l1 = d1.Length(), l2 = d2.Length();
  // Checked before the vectors are made unit and before the division by l1.
  if (NearZero(l1) || NearZero(l2)) {
    *fail = 1;
    return GeoTransform();
  }
  d1.MakeUnit();
  d2.MakeUnit();
  *fail = 0;
  // p1 goes to the origin first so that the turn and the dilation leave it fixed until the last
  // translation puts it on q1. For p1 = (0, 0), p2 = (1, 0), q1 = (5, 5), q2 = (5, 7), p2 passes
  // through (0, 1) and (0, 2) to (5, 7).
  const GeoTransform turnAtOrigin = GeoTransformCompose(GeoTransformRotationBetween(d2, d1),
                                                        GeoTransformTranslation(p1.Negated()));
  const GeoTransform sized = GeoTransformCompose(GeoTransformScaleUniform(Div(l2, l1)), turnAtOrigin);
  return GeoTransformCompose(GeoTransformTranslation(q1), sized);
}

GeoTransform GeoTransformBoxMap(const GeoPoint& p1, const GeoPoint& p2, const GeoPoint& q1, const GeoPoint& q2,
                                int32_t* fail) {
  const DecimalNumber px = p2.x - p1.x, qx = q2.x - q1.x, py = p2.y - p1.y, qy = q2.y - q1.y;
  // px and py are divisors here, and a zero qx or qy would make a factor whose reciprocal Inv
  // needs. The differences keep their signs, so px = 2 with qx = -4 gives the factor -2 and
  // mirrors that axis.
  if (NearZero(px) || NearZero(qx) || NearZero(py) || NearZero(qy)) {
    *fail = 1;
    return GeoTransform();
  }
  const GeoTransform sized =
      GeoTransformCompose(GeoTransformScale(Div(qx, px), Div(qy, py)), GeoTransformTranslation(p1.Negated()));
  return GeoTransformCompose(GeoTransformTranslation(q1), sized);
}
