// The front ends of the linear solver and of the linear and quadric solver:
// each lays its data into the solver's working arrays (indexed from 1),
// calls it and copies the solutions out.
#include "apps/geometry/math/geo_conic_intersect.h"

#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_solve.h"
#include "apps/geometry/math/geo_solve_quadric.h"
#include "apps/geometry/math/geo_state.h"

using namespace geo;

namespace {

// The working arrays of one call, cleared.
struct Work {
  GeoLqRow L[3];
  DecimalNumber r[3];
  GeoLqQuadricRow Q[5];
  DecimalNumber p[5];
  DecimalNumber s1[5];
  DecimalNumber s2[5];

  void CopyConic(const GeoMatrix3& M) {
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) Q[i + 1][j + 1] = M.m[i][j];
    }
  }
};

GeoVector3 Triple(const DecimalNumber* s) { return GeoVector3(s[1], s[2], s[3]); }

// The solutions of a three-variable call, written as the count says.
int CopyTriples(const Work& w, int count, int32_t* fail, GeoVector3* out1, GeoVector3* out2) {
  if (*fail) return count;
  if (count == 2) *out2 = Triple(w.s2);
  if (count >= 1) *out1 = Triple(w.s1);
  return count;
}

}  // namespace

GeoVector3 GeoSolve3(const GeoEquation3& e1, const GeoEquation3& e2, const GeoEquation3& e3, int32_t* singular) {
  const GeoEquation3* rows[3] = {&e1, &e2, &e3};
  DecimalNumber A[9], b[3], x[3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) A[3 * i + j] = rows[i]->coefficients.Component(j);
    b[i] = rows[i]->d;
  }
  GeoSolveCoarseTolerance = 1;
  GeoSolveLinear(3, A, b, x, singular, 3);
  // The solver takes any pivot of 1e-30 or more and never tests its last
  // one: a rounding leftover such as 1e-15 becomes a divisor (infinite and
  // undefined unknowns), a vanishing last pivot leaves the last unknown 0,
  // and either passes for a solved system. Two parallel lines among three
  // make the last pivot vanish, three make a leftover pivot; no circle
  // touches them as asked. Below 1e-10, the mode byte's own zero, a pivot
  // means a singular system.
  if (!*singular && (NearZero(A[0]) || NearZero(A[4]) || NearZero(A[8]))) {
    *singular = 1;
    return GeoVector3();
  }
  return GeoVector3(x[0], x[1], x[2]);
}

int GeoConicIntersectLine(const GeoMatrix3& M, const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& c,
                          GeoPoint* out1, GeoPoint* out2, int32_t* fail) {
  Work w;
  w.L[1][1] = a;
  w.L[1][2] = b;
  w.r[1] = Neg(c);
  w.CopyConic(M);
  const int count = GeoSolveLinearQuadric(2, w.L, w.r, w.s1, w.s2, fail, w.Q, 0, w.p);
  if (*fail) return count;
  if (count == 2) out2->SetXY(w.s2[1], w.s2[2]);
  if (count >= 1) out1->SetXY(w.s1[1], w.s1[2]);
  return count;
}

int GeoConicIntersectLineProjective(const GeoMatrix3& M, const DecimalNumber& a, const DecimalNumber& b,
                                    const DecimalNumber& c, GeoVector3* out1, GeoVector3* out2, int32_t* fail) {
  Work w;
  w.L[1][1] = a;
  w.L[1][2] = b;
  w.L[1][3] = c;
  w.CopyConic(M);
  w.p[1] = w.p[2] = w.p[3] = One();
  const int count = GeoSolveLinearQuadric(3, w.L, w.r, w.s1, w.s2, fail, w.Q, 1, w.p);
  return CopyTriples(w, count, fail, out1, out2);
}

int GeoQuadricIntersectPlanes(const GeoMatrix3& M, const GeoEquation3& e1, const GeoEquation3& e2, GeoVector3* out1,
                              GeoVector3* out2, int32_t* fail) {
  Work w;
  const GeoEquation3* rows[2] = {&e1, &e2};
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 3; ++j) w.L[i + 1][j + 1] = rows[i]->coefficients.Component(j);
    w.r[i + 1] = rows[i]->d;
  }
  w.CopyConic(M);
  w.p[1] = w.p[2] = w.p[3] = One();
  const int count = GeoSolveLinearQuadric(3, w.L, w.r, w.s1, w.s2, fail, w.Q, 0, w.p);
  return CopyTriples(w, count, fail, out1, out2);
}

int GeoMatrix3::IntersectLine(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& c, GeoPoint* out1,
                              GeoPoint* out2, int32_t* fail) const {
  return GeoConicIntersectLine(*this, a, b, c, out1, out2, fail);
}

int GeoMatrix3::IntersectLineProjective(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& c,
                                        GeoVector3* out1, GeoVector3* out2, int32_t* fail) const {
  return GeoConicIntersectLineProjective(*this, a, b, c, out1, out2, fail);
}

int GeoMatrix3::IntersectPlanes(const GeoEquation3& e1, const GeoEquation3& e2, GeoVector3* out1, GeoVector3* out2,
                                int32_t* fail) const {
  return GeoQuadricIntersectPlanes(*this, e1, e2, out1, out2, fail);
}
