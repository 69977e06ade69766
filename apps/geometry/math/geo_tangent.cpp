// The common tangent of two circles, the equations of tangency to lines and
// circles, their solution through the two solvers, the choice between two
// solutions and the side tests it uses.
#include "apps/geometry/math/geo_tangent.h"

#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_construct.h"
#include "apps/geometry/math/geo_intersect.h"
#include "apps/geometry/math/geo_solve_quadric.h"

using namespace geo;

namespace {

// Builds circles tangent to three given lines or circles. Conditions become rows linear in the
// centre and radius (x, y, R). Three lines give three such rows, which GeoSolve3 solves directly;
// with a circle among the data, two rows and one quadratic go through SolveWithCircleRecord to the
// sphere or cone solver. Choose then picks between two candidates with a side test, and a solver
// failure reaches it as a count of 0. The common tangent of two circles is worked out on its own
// in closed form, without the solvers.
GeoPoint Pt(const DecimalNumber& x, const DecimalNumber& y) {
  GeoPoint p;
  p.SetXY(x, y);
  return p;
}

// The row a*x + b*y + c*z = d. The third unknown z is the radius R in the tangency systems and W
// in GeoSideOfCircle3.
GeoEquation3 Equation(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& c, const DecimalNumber& d) {
  GeoEquation3 e;
  e.coefficients = GeoVector3(a, b, c);
  e.d = d;
  return e;
}

// n.C - s*R = s*w - c with the tangency flag, n.C = s*w - c without.
GeoEquation3 LineRow(const GeoTangencyLine& l) {
  const DecimalNumber s(l.side);
  // For the line x = 5 with n = (1, 0), c = -5, side -1 and w = 0 the row is x + R = 5, so a
  // circle of radius 2 has its centre at x = 3.
  return Equation(l.line.n.x, l.line.n.y, l.tangent ? Neg(s) : Zero(), Mul(s, l.w) - l.line.c);
}

// The difference of the conditions |C - Ci|^2 = (R + gi*ri)^2 of circles i
// and j, linear in (x, y, R). The constant carries (gi*ri)^2 - (gj*rj)^2, the
// same as ri^2 - rj^2 for sides +1 and -1, so that a side 0 reads as
// |C - Ci| = |R| here.
GeoEquation3 DifferenceRow(const GeoTangencyCircle& ki, const GeoTangencyCircle& kj) {
  const GeoPoint d = GeoPointSubtract(kj.centre, ki.centre);
  const DecimalNumber gi = Mul(DecimalNumber(ki.side), ki.radius), gj = Mul(DecimalNumber(kj.side), kj.radius);
  // Subtracting the two conditions cancels x^2, y^2 and R^2, and d.(Ci + Cj) is |Cj|^2 - |Ci|^2.
  // Centres (0, 0) and (10, 0) with radii 2 and 3, both of side +1, give 20x + 2R = 100 + 4 - 9 =
  // 95; the circle of radius 2.5 about (4.5, 0) between them satisfies it.
  return Equation(Mul(Two(), d.x), Mul(Two(), d.y), Mul(Two(), gj - gi),
                  GeoPointDot(d, GeoPointAdd(ki.centre, kj.centre)) + Mul(gi, gi) - Mul(gj, gj));
}

GeoCircle CircleOf(const GeoVector3& s) {
  GeoCircle circle;
  circle.Set(s.x, s.y, s.z);
  return circle;
}

// The choice between the solver's solutions; side(centre) is the solver's
// side test of a candidate centre.
template <typename SideTest>
GeoCircle Choose(int count, const GeoVector3& s1, const GeoVector3& s2, int32_t c, int32_t* flag, SideTest side) {
  *flag = 0;
  const GeoCircle unit;
  if (count == 1) {
    // A single solution of radius 0 is accepted here, while of two solutions a radius must be
    // above 0 to count.
    if (s1.z < Zero()) {
      *flag = 1;
      return unit;
    }
    return CircleOf(s1);
  }
  if (count == 2) {
    const bool first = s1.z > Zero(), second = s2.z > Zero();
    // The side test is asked of s1 alone: a product below 0 means s1 lies on the unwanted side,
    // and s2 is taken without a test of its own. With c = 0 the product is 0 and s1 stays.
    if (first && second) return side(Pt(s1.x, s1.y)) * c < 0 ? CircleOf(s2) : CircleOf(s1);
    if (first) return CircleOf(s1);
    if (second) return CircleOf(s2);
  }
  *flag = 1;
  return unit;
}

// The solutions of e1, e2 and the tangency to circle k.
int SolveWithCircleRecord(const GeoEquation3& e1, const GeoEquation3& e2, const GeoTangencyCircle& k, GeoVector3* s1,
                          GeoVector3* s2, int32_t* flag) {
  // The radius goes in negated because the cone is written with R - g*r: radius 3 and side +1 put
  // the apex at R = -3, which gives |C - Ci|^2 = (R + 3)^2.
  return GeoSolveTangency(e1, e2, k.centre, Neg(k.radius), DecimalNumber(), k.side, s1, s2, flag);
}

// Copies the two rows and the centre into the solver's arrays and the solutions back out. d is the
// number of coordinates in the quadric: 2 for the circle, which leaves R free, and 3 for the cone.
int SolveWithQuadric(const GeoEquation3& e1, const GeoEquation3& e2, int d, const DecimalNumber* centre,
                     const DecimalNumber& rho, bool cone, GeoVector3* out1, GeoVector3* out2, int32_t* flag) {
  GeoLqRow L[3];
  // These arrays are filled and read from index 1, so they have one slot more than the values they
  // hold; L likewise uses rows 1 and 2.
  DecimalNumber r[3], s1[4], s2[4], c[4];
  const GeoEquation3* rows[2] = {&e1, &e2};
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 3; ++j) L[i + 1][j + 1] = rows[i]->coefficients.Component(j);
    r[i + 1] = rows[i]->d;
  }
  for (int i = 1; i <= d; ++i) c[i] = centre[i - 1];
  const int count =
      cone ? GeoLqCone(3, L, r, s1, s2, flag, 0, d, c, rho) : GeoLqSphere(3, L, r, s1, s2, flag, 0, d, c, rho);
  *out1 = GeoVector3(s1[1], s1[2], s1[3]);
  *out2 = GeoVector3(s2[1], s2[2], s2[3]);
  return count;
}

}  // namespace

GeoLine GeoCommonTangent(const GeoPoint& A, const DecimalNumber& r1, const GeoPoint& B, const DecimalNumber& r2,
                         int32_t kind, int32_t* flag, const GeoLine& f) {
  *flag = 0;
  if (NearZero(r1) && NearZero(r2)) return GeoLineThroughPointsOriented(A, B, kind, f.n);
  // Swapping the direction of D together with the sign of delta lets one formula serve both kinds:
  // the normal built below leans to the left of D, which is the right of A->B when D runs from B
  // to A.
  const GeoPoint D = kind == 1 ? GeoPointSubtract(B, A) : GeoPointSubtract(A, B);
  const DecimalNumber delta = kind == 1 ? r1 - r2 : r2 - r1;
  const DecimalNumber q = GeoPointDot(D, D);
  if (NearZero(q)) {
    // With equal radii about one centre the direction is free, so f supplies the normal.
    if (NearZero(delta)) return GeoLineFromNormal(A, r1, f.n);
    *flag = 1;
    return f;
  }
  const DecimalNumber k = Div(delta, q);
  // A unit normal with n.D = -delta exists when |delta| is at most |D|, so e must not be negative.
  // Centres 3 apart with radii 5 and 1 give e = 9 - 16 = -7 and no tangent. Dividing by q makes
  // the test below independent of the figure's size.
  const DecimalNumber e = q - Mul(delta, delta);
  if (Div(e, q) < NegTol()) {
    *flag = 1;
    return f;
  }
  // Rounding can leave e slightly below 0 when one circle touches the other from inside; m = 0
  // then puts the normal along the line of centres. For A = (0, 0), B = (10, 0), both radii 2 and
  // kind 1, m is 10/100, n is (0, 1) and the line is y + 2 = 0.
  const DecimalNumber m = e < Tol() ? DecimalNumber() : Div(DecSqrtSafe(e), q);
  // -k*D + m*(-D.y, D.x): a unit vector with n.D = -delta.
  const GeoPoint n = Pt(Neg(Mul(k, D.x)) - Mul(m, D.y), Mul(m, D.x) - Mul(k, D.y));
  GeoLine line;
  // When the second circle is a point, c is taken from B so that the line passes through B;
  // otherwise it follows from n.A + c = r1.
  line.Set(n, NearZero(r2) ? Neg(GeoPointDot(n, B)) : r1 - GeoPointDot(n, A));
  return line;
}

GeoCircle GeoTangentCircleLLL(const GeoTangencyLine& l1, const GeoTangencyLine& l2, const GeoTangencyLine& l3,
                              int32_t* singular) {
  // The lines x = 0 and y = 0 with side +1 and x = 10 with side -1 give x - R = 0, y - R = 0 and x
  // + R = 10, hence the circle of radius 5 about (5, 5).
  const GeoVector3 s = GeoSolve3(LineRow(l1), LineRow(l2), LineRow(l3), singular);
  return CircleOf(s);
}

GeoCircle GeoTangentCircleLLC(const GeoTangencyCircle& k, const GeoTangencyLine& l1, const GeoTangencyLine& l2,
                              int32_t c, int32_t* flag) {
  GeoVector3 s1, s2;
  int32_t fail = 0;
  const int count = SolveWithCircleRecord(LineRow(l1), LineRow(l2), k, &s1, &s2, &fail);
  return Choose(fail ? 0 : count, s1, s2, c, flag,
                [&](const GeoPoint& centre) { return GeoSideOfLinePair(k.centre, l1.line, l2.line, centre); });
}

GeoCircle GeoTangentCircleLCC(const GeoTangencyCircle& k1, const GeoTangencyCircle& k2, const GeoTangencyLine& l,
                              int32_t c, int32_t* flag) {
  GeoVector3 s1, s2;
  int32_t fail = 0;
  // For sides +1 and -1 the difference row together with k2's quadratic implies k1's condition, so
  // one quadratic is enough.
  const int count = SolveWithCircleRecord(DifferenceRow(k1, k2), LineRow(l), k2, &s1, &s2, &fail);
  return Choose(fail ? 0 : count, s1, s2, c, flag,
                [&](const GeoPoint& centre) { return GeoSideOfLine(k1.centre, k2.centre, centre); });
}

GeoCircle GeoTangentCircleCCC(const GeoTangencyCircle& k1, const GeoTangencyCircle& k2, const GeoTangencyCircle& k3,
                              int32_t c, int32_t* flag) {
  GeoVector3 s1, s2;
  int32_t fail = 0;
  // k2 stands in both differences and supplies the quadratic, which ties k1 and k3 to it.
  const int count = SolveWithCircleRecord(DifferenceRow(k1, k2), DifferenceRow(k2, k3), k2, &s1, &s2, &fail);
  GeoCircle c1, c2, c3;
  c1.Set(k1.centre, k1.radius);
  c2.Set(k2.centre, k2.radius);
  c3.Set(k3.centre, k3.radius);
  return Choose(fail ? 0 : count, s1, s2, c, flag, [&](const GeoPoint& centre) {
    GeoCircle t;
    // The radius of s1 fits because Choose tests the first candidate alone; GeoSideOfCircle3 reads
    // just the centre of t.
    t.Set(centre, s1.z);
    return GeoSideOfCircle3(c1, c2, c3, t);
  });
}

int GeoSolveTangency(const GeoEquation3& e1, const GeoEquation3& e2, const GeoPoint& p, const DecimalNumber& r,
                     const DecimalNumber& w, int32_t g, GeoVector3* out1, GeoVector3* out2, int32_t* flag) {
  if (g != 0) {
    const GeoVector3 apex(p.x, p.y, Mul(DecimalNumber(g), r));
    return GeoSolveWithCone(e1, e2, apex, DecimalNumber(), out1, out2, flag);
  }
  const DecimalNumber rho2 = Mul(r, r) + Mul(w, w);
  // The root is taken above the tolerance; below it rho2 itself, already close to 0, serves as the
  // radius. For r = 3 and w = 4 rho is 5.
  const DecimalNumber rho = rho2 > Tol() ? DecSqrtSafe(rho2) : rho2;
  return GeoSolveWithCircle(e1, e2, p, rho, out1, out2, flag);
}

int GeoSolveWithCircle(const GeoEquation3& e1, const GeoEquation3& e2, const GeoPoint& centre,
                       const DecimalNumber& rho, GeoVector3* out1, GeoVector3* out2, int32_t* flag) {
  const DecimalNumber c[2] = {centre.x, centre.y};
  return SolveWithQuadric(e1, e2, 2, c, rho, false, out1, out2, flag);
}

int GeoSolveWithCone(const GeoEquation3& e1, const GeoEquation3& e2, const GeoVector3& apex,
                     const DecimalNumber& rho, GeoVector3* out1, GeoVector3* out2, int32_t* flag) {
  const DecimalNumber c[3] = {apex.x, apex.y, apex.z};
  return SolveWithQuadric(e1, e2, 3, c, rho, true, out1, out2, flag);
}

int GeoSideOfLinePair(const GeoPoint& q, const GeoLine& l1, const GeoLine& l2, const GeoPoint& t) {
  int32_t parallel = 0;
  const GeoPoint x = GeoIntersectLines(l1, l2, &parallel, Pt(Zero(), Zero()));
  const GeoPoint toT = GeoPointSubtract(t, q);
  // With q = (0, 0), the crossing at (5, 0) and t = (2, 3) the dot product is 10, so the answer is
  // +1.
  const DecimalNumber v = parallel == 1 ? GeoPointCross(l1.n, toT) : GeoPointDot(GeoPointSubtract(x, q), toT);
  return v < Zero() ? -1 : 1;
}

int GeoSideOfCircle3(const GeoCircle& k1, const GeoCircle& k2, const GeoCircle& k3, const GeoCircle& t) {
  const GeoPoint &p1 = k1.centre, &p2 = k2.centre, &p3 = k3.centre;
  GeoPoint d1 = GeoPointSubtract(p2, p1);
  const GeoPoint d2 = GeoPointSubtract(p3, p1);
  if (NearZero(GeoPointCross(d1, d2))) {
    // If the first two centres coincide, d1 has no direction and the third centre supplies it.
    if (NearZero(d1.MaxAbs())) d1 = d2;
    return GeoPointCross(d1, GeoPointSubtract(t.centre, p1)) > Zero() ? 1 : -1;
  }
  // The circle orthogonal to all three: 2*px*x + 2*py*y - W = pw for each
  // power vector (px, py, pw), with W = |X|^2 - rho^2.
  GeoEquation3 rows[3];
  const GeoCircle* circles[3] = {&k1, &k2, &k3};
  for (int i = 0; i < 3; ++i) {
    // Taking W as the third unknown hides the squares, so orthogonality to each circle is linear.
    // Unit circles about (0, 0), (4, 0) and (0, 4) give W = 1 and X = (2, 2), hence rho^2 = 8 - 1
    // = 7.
    const GeoVector3 power = circles[i]->PowerVector();
    rows[i] = Equation(Mul(Two(), power.x), Mul(Two(), power.y), Neg(One()), power.z);
  }
  int32_t singular = 0;
  const GeoVector3 s = GeoSolve3(rows[0], rows[1], rows[2], &singular);
  if (singular) return 1;
  const GeoPoint x = Pt(s.x, s.y);
  const DecimalNumber rho2 = GeoPointDot(x, x) - s.z;
  const GeoPoint away = GeoPointSubtract(t.centre, x);
  // rho2 is negative when no real circle is orthogonal to all three; its absolute value then sets
  // the boundary. Comparing squares avoids a root.
  return GeoPointDot(away, away) > Abs(rho2) ? 1 : -1;
}
