// GeoVector3 and GeoMatrix3: homogeneous points and lines, triples of
// coefficients, and 3x3 matrices (conic matrices and the two matrices of an
// affine transformation).
#pragma once

#include <cstdint>
#include <type_traits>

#include "numtext/decimal.h"

struct GeoEquation3;
struct GeoPoint;
struct GeoTransform;

// x, y, z. The default is (0, 0, 0).
struct GeoVector3 {
  DecimalNumber x;
  DecimalNumber y;
  DecimalNumber z;

  GeoVector3() = default;
  GeoVector3(const DecimalNumber& vx, const DecimalNumber& vy, const DecimalNumber& vz);
  void Assign(const GeoVector3& other);
  // x, y or z for 0, 1, 2; zero for any other index.
  DecimalNumber Component(int index) const;
  // sqrt(x^2 + y^2 + z^2) when the sum of squares is above 1e-10, else 0.
  DecimalNumber Length() const;
  // In place: scaled to length 1 when Length is above 1e-10, else unchanged.
  void MakeUnit();
  // Index of the component of smallest (largest) magnitude; a tie keeps the
  // lower index.
  int IndexOfSmallestAbs() const;
  int IndexOfLargestAbs() const;
  DecimalNumber MaxAbs() const;
  // Component-wise in place; each answers 1.
  int operator+=(const GeoVector3& other);
  int operator-=(const GeoVector3& other);
  int operator*=(const DecimalNumber& s);
};

GeoVector3 GeoVector3Add(const GeoVector3& a, const GeoVector3& b);
GeoVector3 GeoVector3Subtract(const GeoVector3& a, const GeoVector3& b);
// The line through two homogeneous points, or the common point of two lines.
GeoVector3 GeoVector3Cross(const GeoVector3& a, const GeoVector3& b);
DecimalNumber GeoVector3Dot(const GeoVector3& a, const GeoVector3& b);
GeoVector3 GeoScaleVector3(const DecimalNumber& s, const GeoVector3& v);
GeoVector3 GeoVector3Scale(const GeoVector3& v, const DecimalNumber& s);

// Nine numbers m[row][column], row by row. As a conic matrix it is symmetric:
// [[a, h, g], [h, b, f], [g, f, c]] for a*x^2 + b*y^2 + 2h*x*y + 2g*x + 2f*y + c.
// The default is the unit circle x^2 + y^2 - 1 = 0.
struct GeoMatrix3 {
  DecimalNumber m[3][3];

  GeoMatrix3();
  GeoMatrix3(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& h, const DecimalNumber& g,
             const DecimalNumber& f, const DecimalNumber& c);
  void SetSymmetric(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& h,
                    const DecimalNumber& g, const DecimalNumber& f, const DecimalNumber& c);
  void Assign(const GeoMatrix3& other);
  // Every entry within t of the other's (an entry that differs by exactly t
  // still counts as equal).
  bool NearlyEqual(const GeoMatrix3& other, const DecimalNumber& t) const;
  // The conic's left side at (x, y), and at the homogeneous point (x, y, w).
  DecimalNumber QuadraticForm(const DecimalNumber& x, const DecimalNumber& y) const;
  DecimalNumber QuadraticForm3(const DecimalNumber& x, const DecimalNumber& y, const DecimalNumber& w) const;
  // Writes the inverse of this symmetric matrix (read from its upper
  // triangle) into *target and answers 1; answers 0 and writes nothing when
  // the determinant is below 1e-10 in magnitude.
  int InvertSymmetric(GeoMatrix3* target) const;
  // In place: the conic carried by the point transformation t, C := Q^T C Q
  // with Q the inverse t keeps. Not re-symmetrised.
  void TransformConic(const GeoTransform& t);
  // GeoConicIntersectLine, GeoConicIntersectLineProjective and
  // GeoQuadricIntersectPlanes (geo_conic_intersect.h) with this matrix.
  int IntersectLine(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& c, GeoPoint* out1,
                    GeoPoint* out2, int32_t* fail) const;
  int IntersectLineProjective(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& c,
                              GeoVector3* out1, GeoVector3* out2, int32_t* fail) const;
  int IntersectPlanes(const GeoEquation3& e1, const GeoEquation3& e2, GeoVector3* out1, GeoVector3* out2,
                      int32_t* fail) const;
};

static_assert(std::is_trivially_copyable_v<GeoVector3> && sizeof(GeoVector3) == 36);
static_assert(std::is_trivially_copyable_v<GeoMatrix3> && sizeof(GeoMatrix3) == 108);

// The product a*b, each entry summed from k = 0 upwards.
GeoMatrix3 GeoMatrix3Multiply(const GeoMatrix3& a, const GeoMatrix3& b);
