// GeoVector3 and GeoMatrix3: lengths, cross products, quadratic forms, the
// inverse of a symmetric matrix and the transformation of a conic.
#include "apps/geometry/math/geo_matrix.h"

#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_transform.h"

using namespace geo;

// Does decimal arithmetic on number triples and 3x3 matrices, which stand for homogeneous points,
// lines and conics. Length feeds MakeUnit, and IndexOfLargestAbs feeds MaxAbs. SetSymmetric fills
// both triangles of a conic matrix, while the quadratic forms and the inverse read back just the
// diagonal and the upper triangle. Entries below the diagonal therefore matter only to
// NearlyEqual, the matrix product and TransformConic, which builds on that product.
GeoVector3::GeoVector3(const DecimalNumber& vx, const DecimalNumber& vy, const DecimalNumber& vz)
    : x(vx), y(vy), z(vz) {}

void GeoVector3::Assign(const GeoVector3& other) { *this = other; }

DecimalNumber GeoVector3::Component(int index) const {
  if (index == 0) return x;
  if (index == 1) return y;
  if (index == 2) return z;
  return DecimalNumber();
}

DecimalNumber GeoVector3::Length() const {
  const DecimalNumber sum = Mul(x, x) + Mul(y, y) + Mul(z, z);
  // The threshold is applied to the sum of squares, not to the length: (1e-6, 0, 0) has the sum
  // 1e-12 and so gets length 0.
  return sum > Tol() ? DecSqrtSafe(sum) : DecimalNumber();
}

void GeoVector3::MakeUnit() {
  const DecimalNumber length = Length();
  // Length already answers 0 for a vector shorter than about 1e-5, so such a vector is left as it
  // is and never reaches the division.
  if (!(length > Tol())) return;
  const DecimalNumber r = Div(One(), length);
  x = Mul(x, r);
  y = Mul(y, r);
  z = Mul(z, r);
}

int GeoVector3::IndexOfSmallestAbs() const {
  const DecimalNumber magnitudes[3] = {Abs(x), Abs(y), Abs(z)};
  int index = 0;
  for (int i = 1; i < 3; ++i) {
    if (magnitudes[i] < magnitudes[index]) index = i;
  }
  return index;
}

int GeoVector3::IndexOfLargestAbs() const {
  const DecimalNumber magnitudes[3] = {Abs(x), Abs(y), Abs(z)};
  int index = 0;
  for (int i = 1; i < 3; ++i) {
    if (magnitudes[i] > magnitudes[index]) index = i;
  }
  return index;
}

// Component answers the signed value, so the magnitude has to be taken again here.
DecimalNumber GeoVector3::MaxAbs() const { return Abs(Component(IndexOfLargestAbs())); }

int GeoVector3::operator+=(const GeoVector3& other) {
  x += other.x;
  y += other.y;
  z += other.z;
  return 1;
}

int GeoVector3::operator-=(const GeoVector3& other) {
  x -= other.x;
  y -= other.y;
  z -= other.z;
  return 1;
}

int GeoVector3::operator*=(const DecimalNumber& s) {
  x = Mul(x, s);
  y = Mul(y, s);
  z = Mul(z, s);
  return 1;
}

GeoVector3 GeoVector3Add(const GeoVector3& a, const GeoVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

GeoVector3 GeoVector3Subtract(const GeoVector3& a, const GeoVector3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// For the points (0, 0, 1) and (1, 0, 1) this gives (0, 1, 0), the line y = 0. Swapping the
// arguments flips every sign, which is still the same line or point.
GeoVector3 GeoVector3Cross(const GeoVector3& a, const GeoVector3& b) {
  return {Mul(a.y, b.z) - Mul(a.z, b.y), Mul(a.z, b.x) - Mul(a.x, b.z), Mul(a.x, b.y) - Mul(a.y, b.x)};
}

DecimalNumber GeoVector3Dot(const GeoVector3& a, const GeoVector3& b) {
  return Mul(a.x, b.x) + Mul(a.y, b.y) + Mul(a.z, b.z);
}

GeoVector3 GeoScaleVector3(const DecimalNumber& s, const GeoVector3& v) {
  return {Mul(s, v.x), Mul(s, v.y), Mul(s, v.z)};
}

GeoVector3 GeoVector3Scale(const GeoVector3& v, const DecimalNumber& s) { return GeoScaleVector3(s, v); }

GeoMatrix3::GeoMatrix3() { SetSymmetric(One(), One(), Zero(), Zero(), Zero(), Neg(One())); }

GeoMatrix3::GeoMatrix3(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& h,
                       const DecimalNumber& g, const DecimalNumber& f, const DecimalNumber& c) {
  SetSymmetric(a, b, h, g, f, c);
}

// Mind the order: both squares first, then the mixed entry h, then g, f and c. The off-diagonal
// entries are half the equation's coefficients, so x^2 + y^2 - 2x is passed as a = 1, b = 1, h =
// 0, g = -1, f = 0, c = 0.
void GeoMatrix3::SetSymmetric(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& h,
                              const DecimalNumber& g, const DecimalNumber& f, const DecimalNumber& c) {
  m[0][0] = a;
  m[1][1] = b;
  m[0][1] = m[1][0] = h;
  m[0][2] = m[2][0] = g;
  m[1][2] = m[2][1] = f;
  m[2][2] = c;
}

void GeoMatrix3::Assign(const GeoMatrix3& other) { *this = other; }

bool GeoMatrix3::NearlyEqual(const GeoMatrix3& other, const DecimalNumber& t) const {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      if (!(Abs(m[r][c] - other.m[r][c]) <= t)) return false;
    }
  }
  return true;
}

DecimalNumber GeoMatrix3::QuadraticForm(const DecimalNumber& x, const DecimalNumber& y) const {
  const DecimalNumber &a = m[0][0], &b = m[1][1], &h = m[0][1], &g = m[0][2], &f = m[1][2], &c = m[2][2];
  // The factor 2 stands in for the mirrored entries that are not read. The default matrix at (3,
  // 4) gives 9 + 16 - 1 = 24.
  return Mul(Mul(a, x), x) + Mul(Mul(b, y), y) + Mul(Mul(Mul(Two(), h), x), y) + Mul(Mul(Two(), g), x) +
         Mul(Mul(Two(), f), y) + c;
}

// With w = 1 this equals QuadraticForm; with w = 0 only the a, b and h terms are left, the value
// at a point at infinity.
DecimalNumber GeoMatrix3::QuadraticForm3(const DecimalNumber& x, const DecimalNumber& y,
                                         const DecimalNumber& w) const {
  const DecimalNumber &a = m[0][0], &b = m[1][1], &h = m[0][1], &g = m[0][2], &f = m[1][2], &c = m[2][2];
  return Mul(Mul(a, x), x) + Mul(Mul(b, y), y) + Mul(Mul(Mul(Two(), h), x), y) + Mul(Mul(Mul(Two(), g), x), w) +
         Mul(Mul(Mul(Two(), f), y), w) + Mul(Mul(c, w), w);
}

int GeoMatrix3::InvertSymmetric(GeoMatrix3* target) const {
  const DecimalNumber &a = m[0][0], &h = m[0][1], &g = m[0][2], &b = m[1][1], &f = m[1][2], &c = m[2][2];
  const DecimalNumber det = Mul(Mul(a, b), c) - Mul(Mul(a, f), f) - Mul(Mul(b, g), g) - Mul(Mul(h, h), c) +
                            Mul(Mul(Mul(Two(), h), g), f);
  // The bound is absolute and not scaled to the entries: a diagonal matrix of three 0.0001 has the
  // determinant 1e-12 and is refused.
  if (NearZero(det)) return 0;
  const DecimalNumber r = Div(One(), det);
  // The cofactors of a symmetric matrix are symmetric too, so they need no transposing. All six
  // are computed before SetSymmetric stores the first one, so target may be this very matrix.
  target->SetSymmetric(Mul(Mul(b, c) - Mul(f, f), r), Mul(Mul(a, c) - Mul(g, g), r), Mul(Mul(g, f) - Mul(h, c), r),
                       Mul(Mul(h, f) - Mul(b, g), r), Mul(Mul(h, g) - Mul(a, f), r), Mul(Mul(a, b) - Mul(h, h), r));
  return 1;
}

GeoMatrix3 GeoMatrix3Multiply(const GeoMatrix3& a, const GeoMatrix3& b) {
  // The product is built in a separate matrix, so a and b may be the same object.
  GeoMatrix3 p;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      DecimalNumber sum;
      for (int k = 0; k < 3; ++k) sum += Mul(a.m[i][k], b.m[k][j]);
      p.m[i][j] = sum;
    }
  }
  return p;
}

void GeoMatrix3::TransformConic(const GeoTransform& t) {
  const GeoMatrix3& q = t.Inv;
  // The old conic is fully consumed into p here; only then may the loop below overwrite m. Moving
  // the unit circle by (2, 0) uses the inverse with rows (1, 0, -2), (0, 1, 0), (0, 0, 1) and ends
  // as x^2 + y^2 - 4x + 3 = 0.
  const GeoMatrix3 p = GeoMatrix3Multiply(*this, q);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      DecimalNumber sum;
      // Indexing q as [k][i] reads it transposed, which supplies the left factor without a second
      // matrix.
      for (int k = 0; k < 3; ++k) sum += Mul(q.m[k][i], p.m[k][j]);
      m[i][j] = sum;
    }
  }
}
