// The images of points, lines, circles and rectangles under a GeoTransform,
// and the transformations built around a point or a pair of lines.
#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_intersect.h"
#include "apps/geometry/math/geo_measure.h"
#include "apps/geometry/math/geo_transform.h"

using namespace geo;

// Maps figures through a GeoTransform and builds maps from a centre or a pair of lines. Points use
// the linear part of M and then its translation, and circles and rectangles rest on the images of
// their centre or corners. Lines are carried by Inv instead, so their images depend on Inv
// matching M. The free functions at the end compose simpler transformations, the rightmost acting
// first.
GeoPoint GeoTransform::ApplyToPoint(const GeoPoint& p) const {
  GeoPoint image = ApplyToVector(p);
  GeoPoint shift;
  shift.SetXY(M.m[0][2], M.m[1][2]);
  image += shift;
  return image;
}

GeoLine GeoTransform::ApplyToLine(const GeoLine& l) const {
  const DecimalNumber &a = l.n.x, &b = l.n.y;
  GeoPoint normal;
  // The row (a, b, c) times Inv. Under a dilation by 2 the line x - 3 = 0 becomes 0.5x - 3 = 0,
  // normalised to x - 6 = 0.
  normal.SetXY(Mul(a, Inv.m[0][0]) + Mul(b, Inv.m[1][0]), Mul(a, Inv.m[0][1]) + Mul(b, Inv.m[1][1]));
  DecimalNumber c = Mul(a, Inv.m[0][2]) + Mul(b, Inv.m[1][2]) + l.c;
  // Taken before MakeUnit, because c must be divided by the same length as the normal.
  const DecimalNumber length = normal.Length();
  normal.MakeUnit();
  if (length > Tol()) c = Div(c, length);
  GeoLine image;
  image.Set(normal, c);
  return image;
}

GeoCircle GeoTransform::ApplyToCircle(const GeoPoint& centre, const DecimalNumber& r) const {
  GeoCircle image;
  image.Set(ApplyToPoint(centre), Abs(Mul(scale, r)));
  return image;
}

GeoRect GeoTransform::ApplyToRect(const GeoRect& r) const {
  GeoPoint corner;
  corner.SetXY(r.xmin, r.ymax);
  const GeoPoint first = ApplyToPoint(corner);
  GeoRect image;
  // Starting from one image rather than an empty rectangle keeps other points out of the bounds.
  image.SetFromCorners(first, first);
  corner.SetXY(r.xmin, r.ymin);
  image.AddPoint(ApplyToPoint(corner));
  corner.SetXY(r.xmax, r.ymax);
  image.AddPoint(ApplyToPoint(corner));
  corner.SetXY(r.xmax, r.ymin);
  image.AddPoint(ApplyToPoint(corner));
  return image;
}

GeoTransform GeoTransformRotationAbout(const DecimalNumber& theta, const GeoPoint& p) {
  return GeoTransformCompose(GeoTransformTranslation(p),
                             GeoTransformCompose(GeoTransformRotation(theta), GeoTransformTranslation(p.Negated())));
}

GeoTransform GeoTransformDilationAbout(const DecimalNumber& k, const GeoPoint& p) {
  return GeoTransformCompose(GeoTransformTranslation(p),
                             GeoTransformCompose(GeoTransformScale(k, k), GeoTransformTranslation(p.Negated())));
}

GeoTransform GeoTransformLineToLine(const GeoLine& l1, const GeoLine& l2) {
  int32_t parallel = 0;
  const GeoPoint crossing = GeoIntersectLines(l1, l2, &parallel, GeoPoint());
  if (parallel == 0) return GeoTransformRotationAbout(GeoLineAngle(l1, l2), crossing);
  const GeoPoint& u1 = l1.n;
  if (GeoPointDot(u1, l2.n) > Zero()) {
    // For x = 1 and x = 4 with equal normals, c is -1 and -4, and the shift is (3, 0).
    return GeoTransformTranslation(GeoPointScale(u1, l2.c - l1.c).Negated());
  }
  GeoLine middle;
  // With opposite normals, l2 written with l1's normal has the constant -l2.c, so this is the mean
  // of the two constants.
  middle.Set(u1, Mul(l1.c - l2.c, Half()));
  return GeoTransformReflectInLine(middle);
}
