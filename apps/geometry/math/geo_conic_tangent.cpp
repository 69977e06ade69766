// Tangents of a conic matrix: the check, the tangents through a point by the
// polar line, the tangents with a given normal by the dual conic.
#include "apps/geometry/math/geo_conic_tangent.h"

#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_conic_intersect.h"
#include "apps/geometry/math/geo_solve_quadric.h"

using namespace geo;

namespace {

// The line with coefficients m*(q, 1), normalised; false when its normal
// vanishes.
bool TangentAt(const GeoMatrix3& m, const GeoPoint& q, GeoLine* out) {
  GeoPoint n;
  n.SetXY(Mul(m.m[0][0], q.x) + Mul(m.m[0][1], q.y) + m.m[0][2], Mul(m.m[1][0], q.x) + Mul(m.m[1][1], q.y) + m.m[1][2]);
  if (!(n.MaxAbs() >= Tol())) return false;
  out->Set(n, Mul(m.m[2][0], q.x) + Mul(m.m[2][1], q.y) + m.m[2][2]);
  out->Normalize();
  return true;
}

}  // namespace

bool GeoConicCheck(const GeoMatrix3& m) {
  GeoMatrix3 inverse;
  return m.InvertSymmetric(&inverse) == 1;
}

int GeoConicTangentsFromPoint(const GeoMatrix3& m, const GeoPoint& p, GeoLine* out1, GeoLine* out2) {
  GeoLine lines[2];
  int count = 0;
  if (NearZero(m.QuadraticForm(p.x, p.y))) {
    if (TangentAt(m, p, &lines[0])) count = 1;
  } else {
    GeoLine polar;
    polar.n.SetXY(Mul(m.m[0][0], p.x) + Mul(m.m[0][1], p.y) + m.m[0][2],
                  Mul(m.m[1][0], p.x) + Mul(m.m[1][1], p.y) + m.m[1][2]);
    polar.c = Mul(m.m[2][0], p.x) + Mul(m.m[2][1], p.y) + m.m[2][2];
    GeoPoint contact[2];
    int32_t fail = 0;
    const int points = GeoConicIntersectLine(m, polar.n.x, polar.n.y, polar.c, &contact[0], &contact[1], &fail);
    for (int i = 0; i < points && !fail; ++i) {
      if (TangentAt(m, contact[i], &lines[count])) ++count;
    }
  }
  if (count >= 1) *out1 = lines[0];
  if (count == 2) *out2 = lines[1];
  return count;
}

int GeoConicTangentsWithNormal(const GeoMatrix3& m, const GeoPoint& n, DecimalNumber* c1, DecimalNumber* c2) {
  GeoMatrix3 dual;
  if (!m.InvertSymmetric(&dual)) return 0;
  // dual's form at (n.x, n.y, c): A*c^2 + B*c + C.
  const DecimalNumber A = dual.m[2][2];
  const DecimalNumber B = Mul(Two(), Mul(dual.m[0][2], n.x) + Mul(dual.m[1][2], n.y));
  const DecimalNumber C = Mul(Mul(dual.m[0][0], n.x), n.x) + Mul(Mul(dual.m[1][1], n.y), n.y) +
                          Mul(Mul(Mul(Two(), dual.m[0][1]), n.x), n.y);
  DecimalNumber x1, x2;
  int32_t degenerate = 0;
  const int count = GeoSolveQuadratic(A, B, C, &x1, &x2, &degenerate);
  if (count >= 1) *c1 = x1;
  if (count == 2) *c2 = x2;
  return count;
}
