// GeoTransform: the affine transformation of the plane, kept with its inverse,
// its constructors, composition, and its application to points, vectors,
// lines, circles and rectangles.
#pragma once

#include <cstdint>
#include <type_traits>

#include "apps/geometry/math/geo_line.h"
#include "apps/geometry/math/geo_matrix.h"
#include "apps/geometry/math/geo_rect.h"

// M carries (x, y) to (m00*x + m01*y + m02, m10*x + m11*y + m12) (its third
// row is (0, 0, 1)); Inv is the inverse in the same form, which the
// constructors fill themselves (nothing checks it). det (m00*m11 - m10*m01)
// and scale (sqrt |det|, or 0 when |det| is not above 1e-10) always belong to
// the current M: every operation that changes M ends with Recompute.
struct GeoTransform {
  GeoMatrix3 M;
  GeoMatrix3 Inv;
  DecimalNumber det;
  DecimalNumber scale;

  // The identity.
  GeoTransform();
  GeoTransform(const GeoTransform& other) = default;
  GeoTransform& operator=(const GeoTransform& other) = default;

  void Recompute();
  DecimalNumber Determinant() const { return det; }
  DecimalNumber Scale() const { return scale; }
  void GetMatrix(GeoMatrix3* out) const { *out = M; }
  void GetInverse(GeoMatrix3* out) const { *out = Inv; }
  // In place: M and Inv change places.
  void Invert();
  GeoTransform Inverted() const;
  // M from the rows u, v and the translation t, Inv likewise from u', v', t'.
  void FromRows(const GeoPoint& u, const GeoPoint& v, const GeoPoint& t, const GeoPoint& ui, const GeoPoint& vi,
                const GeoPoint& ti);
  // The linear part alone: directions and differences.
  GeoPoint ApplyToVector(const GeoPoint& v) const;
  // The image of the unit circle is a circle.
  bool IsSimilarity() const;

  GeoPoint ApplyToPoint(const GeoPoint& p) const;
  // The image line, normalised: x lies on it exactly when Inv*x lies on l.
  GeoLine ApplyToLine(const GeoLine& l) const;
  // The image centre, and the radius times |scale|.
  GeoCircle ApplyToCircle(const GeoPoint& centre, const DecimalNumber& r) const;
  // The rectangle around the images of the four corners; always valid.
  GeoRect ApplyToRect(const GeoRect& r) const;
};

static_assert(std::is_trivially_copyable_v<GeoTransform> && sizeof(GeoTransform) == 240);

// b first, then a: M = a.M*b.M, Inv = b.Inv*a.Inv.
GeoTransform GeoTransformCompose(const GeoTransform& a, const GeoTransform& b);
// M from the rows u, v and translation t; Inv computed. *singular is 1 when
// the determinant of u, v is below 1e-10 (Inv then lacks the factor 1/det),
// else 0.
GeoTransform GeoTransformFromMatrix(const GeoPoint& u, const GeoPoint& v, const GeoPoint& t, int32_t* singular);
GeoTransform GeoTransformRotationCS(const DecimalNumber& c, const DecimalNumber& s);
// Counter-clockwise about the origin by theta radians.
GeoTransform GeoTransformRotation(const DecimalNumber& theta);
// The rotation that turns the direction b onto a; Inv is the transpose, the
// inverse only for unit vectors.
GeoTransform GeoTransformRotationBetween(const GeoPoint& a, const GeoPoint& b);
// A factor near zero gives an infinite entry of Inv.
GeoTransform GeoTransformScale(const DecimalNumber& sx, const DecimalNumber& sy);
GeoTransform GeoTransformScaleUniform(const DecimalNumber& s);
GeoTransform GeoTransformTranslation(const GeoPoint& t);
// (x, y) to (-x, y), to (x, -y), and to (y, x).
GeoTransform GeoTransformMirrorX();
GeoTransform GeoTransformMirrorY();
GeoTransform GeoTransformSwapXY();
// Carries the normalised line l onto the y axis, the side its normal points
// to becoming x > 0.
GeoTransform GeoTransformLineToAxis(const GeoLine& l);
// The reflection in the normalised line l.
GeoTransform GeoTransformReflectInLine(const GeoLine& l);
// Rotation, uniform dilation and translation carrying p1 to q1 and p2 to q2;
// the identity and *fail 1 when either pair coincides (within 1e-10), else
// *fail 0.
GeoTransform GeoTransformSimilarity(const GeoPoint& p1, const GeoPoint& p2, const GeoPoint& q1, const GeoPoint& q2,
                                    int32_t* fail);
// The map of the rectangle with corners p1, p2 onto the one with corners q1,
// q2, each axis scaled on its own; the identity and *fail 1 when a side is
// near zero, *fail untouched otherwise (callers set it to 0 first).
GeoTransform GeoTransformBoxMap(const GeoPoint& p1, const GeoPoint& p2, const GeoPoint& q1, const GeoPoint& q2,
                                int32_t* fail);
// Counter-clockwise by theta radians about p.
GeoTransform GeoTransformRotationAbout(const DecimalNumber& theta, const GeoPoint& p);
// The dilation with factor k from p.
GeoTransform GeoTransformDilationAbout(const DecimalNumber& k, const GeoPoint& p);
// A transformation carrying the normalised line l1 onto l2: the rotation about
// their common point by the angle between their normals; for distinct
// parallels the translation (normals the same way) or the reflection in the
// middle line (normals opposite).
GeoTransform GeoTransformLineToLine(const GeoLine& l1, const GeoLine& l2);
