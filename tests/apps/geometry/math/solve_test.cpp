// Tests of the two solvers: the linear system solver with its mode byte, the
// linear and quadric solver with its builders and the quadratic, and their
// refusal of bad sizes without touching the caller's arrays.
#include <gtest/gtest.h>

#include <memory>

#include "apps/geometry/math/geo_solve.h"
#include "apps/geometry/math/geo_solve_quadric.h"
#include "apps/geometry/math/geo_state.h"
#include "geo_cases.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace geotest;

// Tests here change GeoSolveCoarseTolerance, which outlives a solver call, so the state is reset
// on both sides of each test to keep one from influencing the next.
class GeoSolvers : public ::testing::Test {
 protected:
  void SetUp() override { GeoResetState(); }
  void TearDown() override { GeoResetState(); }
};

// result, flag, then x (n numbers).
std::vector<DecimalNumber> Linear(int n, std::vector<std::string> rows, int stride = 0) {
  // A stride of 0 stands for tightly packed rows, where the stride equals n.
  if (stride == 0) stride = n;
  std::vector<DecimalNumber> A(static_cast<size_t>(n * stride)), b(static_cast<size_t>(n)), x(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j <= n; ++j) {
      // The texts are rows of n + 1 entries with the right-hand side last. For n = 3, row 1 has
      // its right-hand side at index 1 * 4 + 3 = 7.
      const DecimalNumber v = N(rows[static_cast<size_t>(i * (n + 1) + j)]);
      if (j < n) A[static_cast<size_t>(i * stride + j)] = v;
      else b[static_cast<size_t>(i)] = v;
    }
  }
  // Neither success (0) nor failure (1), so a solver that forgets to set the flag is noticed.
  int32_t flag = 7;
  const int result = GeoSolveLinear(n, A.data(), b.data(), x.data(), &flag, stride);
  std::vector<DecimalNumber> out = Out(result, flag);
  out.insert(out.end(), x.begin(), x.end());
  return out;
}

TEST_F(GeoSolvers, LinearSystems) {
  // The first system has 0 in its second row's first column and its largest leading entry, 2, in
  // the last row. Its solution checks as 5 + 3 - 2 = 6, 6 - 10 = -4 and 10 + 15 + 2 = 27. In the
  // 2x2 system 3 outweighs 1 as the first pivot, so the rows trade places; x must still come out
  // in the order of the unknowns.
  RunCases({
      {"(1, 1, 1 | 6), (0, 2, 5 | -4), (2, 5, -1 | 27)", [] {
         return Linear(3, {"1", "1", "1", "6", "0", "2", "5", "-4", "2", "5", "-1", "27"});
       }, {"0", "0", "5", "3", "-2"}, "1e-12"},
      {"one unknown solved: result 0 like any solved system", [] { return Linear(1, {"4", "2"}); },
       {"0", "0", "0.5"}},
      {"one unknown below 1e-30: singular", [] { return Linear(1, {"1e-31", "2"}); }, {"1", "1", "0"}},
      {"a 2x2 with a pivot swap", [] { return Linear(2, {"1", "2", "5", "3", "4", "11"}); }, {"0", "0", "1", "2"},
       "1e-12"},
  });
}

TEST_F(GeoSolvers, SingularColumnStopsBeforeAnyRowChanges) {
  // The first column holds 0, 0 and 1e-31. The largest lies below the 1e-30 limit, so there is no
  // pivot, and the last row must not be swapped up before that is found out.
  DecimalNumber A[9] = {N("0"), N("1"), N("2"), N("0"), N("3"), N("4"), N("1e-31"), N("5"), N("6")};
  DecimalNumber b[3] = {N("1"), N("2"), N("3")};
  DecimalNumber x[3] = {N("7"), N("7"), N("7")};
  DecimalNumber A0[9], b0[3];
  std::copy(A, A + 9, A0);
  std::copy(b, b + 3, b0);
  int32_t flag = 7;
  EXPECT_EQ(GeoSolveLinear(3, A, b, x, &flag, 3), 1);
  EXPECT_EQ(flag, 1);
  // Compares bytes, so even a rewrite to an equal value in another form would count as a change.
  EXPECT_EQ(std::memcmp(A, A0, sizeof A), 0);
  EXPECT_EQ(std::memcmp(b, b0, sizeof b), 0);
  for (const DecimalNumber& v : x) EXPECT_TRUE(Same(v, N("7")));
}

TEST_F(GeoSolvers, ModeByteChoosesZeroTestAndDivision) {
  // Elimination leaves 1e-12 on the last diagonal and 1e-12 on the right.
  const std::vector<std::string> rows = {"1", "1", "2", "1", "1.000000000001", "2.000000000001"};
  // Subtracting the first row from the second leaves 1e-12 * y = 1e-12. With the byte set, both
  // sides count as zero and y becomes 0, hence x = 2. With it clear, y = 1 and x = 1. The system
  // counts as solved either way, so the result code does not reveal the difference.
  GeoSolveCoarseTolerance = 1;
  RunCasesOnce({{"set: the negligible pivot gives 0", [&] { return Linear(2, rows); }, {"0", "0", "2", "0"}}});
  GeoSolveCoarseTolerance = 0;
  RunCasesOnce({{"clear: the exact quotient", [&] { return Linear(2, rows); }, {"0", "0", "1", "1"}}});
  EXPECT_TRUE(Same(GeoDivideChecked(N("1"), N("1e-20")), N("1e20")));
  // With the byte clear, the limit lies between 9e-31 and 1e-29, in line with the 1e-30 used for
  // singular pivots.
  EXPECT_FALSE(GeoIsNearZeroTol(N("1e-29")));
  EXPECT_TRUE(GeoIsNearZeroTol(N("9e-31")));
  GeoSolveCoarseTolerance = 1;
  EXPECT_TRUE(GeoIsNearZeroTol(N("1e-11")));
  // The divisor 1e-20 now counts as zero, so the same division that gave 1e20 above gives
  // infinity.
  EXPECT_TRUE(Same(GeoDivideChecked(N("1"), N("1e-20")), N("inf")));
  // A value of no number takes the safe quotient, never the exact division.
  GeoSolveCoarseTolerance = 0;
  // The byte is clear here, so it is the undefined or infinite operand, not the mode, that leads
  // to DecDivideSafe.
  EXPECT_TRUE(Same(GeoDivideChecked(Undefined(), N("2")), DecDivideSafe(Undefined(), N("2"))));
  EXPECT_TRUE(Same(GeoDivideChecked(N("2"), N("-inf")), DecDivideSafe(N("2"), N("-inf"))));
}

TEST_F(GeoSolvers, StrideBeyondTheColumnsIsNeitherReadNorWritten) {
  // Row stride 4 for a 3x3 system: column 3 of every row holds a sentinel.
  const std::vector<std::string> system = {"2", "5", "-1", "27", "0", "2", "5", "-4", "1", "1", "1", "6"};
  DecimalNumber A[12];
  DecimalNumber b[3], x[3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) A[i * 4 + j] = N(system[static_cast<size_t>(i * 4 + j)]);
    // An undefined sentinel works both ways: read into the elimination it would spoil the
    // solution, and overwritten it would fail the comparison below.
    A[i * 4 + 3] = Undefined();
    b[i] = N(system[static_cast<size_t>(i * 4 + 3)]);
  }
  int32_t flag = 7;
  EXPECT_EQ(GeoSolveLinear(3, A, b, x, &flag, 4), 0);
  EXPECT_EQ(flag, 0);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Same(A[i * 4 + 3], Undefined())) << i;
  // These are the three equations of the first table in reverse order, so x is again 5.
  EXPECT_LE(DecAbs(x[0] - N("5")), N("1e-12"));
  // Equal candidate pivots: the upper (diagonal) row stays and nothing moves.
  DecimalNumber B[4] = {N("2"), N("1"), N("-2"), N("3")};
  DecimalNumber c[2] = {N("3"), N("1")}, y[2];
  EXPECT_EQ(GeoSolveLinear(2, B, c, y, &flag, 2), 0);
  EXPECT_TRUE(Same(B[0], N("2")) && Same(B[1], N("1")));
}

TEST_F(GeoSolvers, BadSizesAreRefusedWithoutTouchingTheArrays) {
  // Zero-length arrays: the sanitizer reports any access at all.
  std::unique_ptr<DecimalNumber[]> A(new DecimalNumber[0]), b(new DecimalNumber[0]), x(new DecimalNumber[0]);
  const struct {
    int n, stride;
  } bad[] = {{0, 0}, {-1, 3}, {3, 2}, {2, 1}, {-5, -5}};
  for (const auto& c : bad) {
    SCOPED_TRACE(c.n);
    int32_t flag = 7;
    // Refused like a singular system: 1 is the failure callers read.
    EXPECT_EQ(GeoSolveLinear(c.n, A.get(), b.get(), x.get(), &flag, c.stride), 1);
    EXPECT_EQ(flag, 1);
  }
  int32_t flag = 7;
  // The sizes are valid from here on, so a null pointer alone must cause the refusal, and before
  // the zero-length arrays are read.
  EXPECT_EQ(GeoSolveLinear(2, nullptr, b.get(), x.get(), &flag, 2), 1);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(GeoSolveLinear(2, A.get(), b.get(), x.get(), nullptr, 2), 1);
  // Arrays of exactly n * stride, n and n numbers are enough.
  std::unique_ptr<DecimalNumber[]> M(new DecimalNumber[6]), r(new DecimalNumber[2]), s(new DecimalNumber[2]);
  // With stride 3 the second diagonal entry is at 1 * 3 + 1 = 4. The system is 2x = 2 and 4y = 8,
  // so s[1] is 2.
  M[0] = N("2");
  M[4] = N("4");
  r[0] = N("2");
  r[1] = N("8");
  EXPECT_EQ(GeoSolveLinear(2, M.get(), r.get(), s.get(), &flag, 3), 0);
  EXPECT_TRUE(Same(s[1], N("2")));
}

// Working arrays of the linear and quadric solver sized exactly as its
// description says: L rows 0..m, r 0..m, Q rows 0..n+1, p, s1, s2 0..n.
struct LqArrays {
  // These two must stay declared before the arrays: members are initialised in declaration order,
  // and the array sizes are computed from n and m.
  int n, m;
  std::unique_ptr<GeoLqRow[]> L;
  std::unique_ptr<DecimalNumber[]> r, p, s1, s2;
  std::unique_ptr<GeoLqQuadricRow[]> Q;

  // The linear rows number m = unknowns - fixed - 1, because the quadric supplies the last
  // equation: three unknowns with none fixed need two rows. The arrays are one longer than their
  // count because indices start at 1, and Q has a further row for the constant terms.
  LqArrays(int unknowns, int fixed)
      : n(unknowns),
        m(unknowns - fixed - 1),
        L(new GeoLqRow[static_cast<size_t>(m + 1)]),
        r(new DecimalNumber[static_cast<size_t>(m + 1)]),
        p(new DecimalNumber[static_cast<size_t>(n + 1)]),
        s1(new DecimalNumber[static_cast<size_t>(n + 1)]),
        s2(new DecimalNumber[static_cast<size_t>(n + 1)]),
        Q(new GeoLqQuadricRow[static_cast<size_t>(n + 2)]) {}
  // Row i (1-based): coefficients then the right-hand side.
  void Row(int i, std::vector<std::string> values) {
    for (int j = 1; j <= n; ++j) L[i][j] = N(values[static_cast<size_t>(j - 1)]);
    r[i] = N(values[static_cast<size_t>(n)]);
  }
  // A count of 0 gives an empty list, 1 gives s1 alone, and 2 gives s1 followed by s2.
  std::vector<DecimalNumber> Solutions(int count) const {
    std::vector<DecimalNumber> out;
    for (int j = 1; j <= n && count >= 1; ++j) out.push_back(s1[j]);
    for (int j = 1; j <= n && count == 2; ++j) out.push_back(s2[j]);
    return out;
  }
};

// count, flag, then the solutions written. The circle of centre (cx, cy) and
// radius rho in the first two unknowns.
std::vector<DecimalNumber> LineAndCircle(std::vector<std::string> row, const char* cx = "0", const char* cy = "0",
                                         const char* rho = "1") {
  // Two unknowns with none fixed leave room for exactly one linear row, the line.
  LqArrays w(2, 0);
  w.Row(1, row);
  // Element 0 is a filler, as the centre is read from index 1.
  DecimalNumber c[3] = {N("0"), N(cx), N(cy)};
  int32_t fail = 7;
  const int count = GeoLqSphere(2, w.L.get(), w.r.get(), w.s1.get(), w.s2.get(), &fail, 0, 2, c, N(rho));
  std::vector<DecimalNumber> out = Out(count, fail);
  const std::vector<DecimalNumber> s = w.Solutions(count);
  out.insert(out.end(), s.begin(), s.end());
  return out;
}

TEST_F(GeoSolvers, LinesAgainstCirclesAndCones) {
  // The line x + y = 2 passes the origin at a distance of about 1.414, more than the radius 1. For
  // the circle about (3, 4), y = 0 leaves (x - 3)^2 = 25 - 16 = 9, so x is 6 or 0. The order of
  // the two solutions is part of the expected result.
  RunCases({
      {"x + y = 2 misses the unit circle", [] { return LineAndCircle({"1", "1", "2"}); }, {"0", "0"}},
      {"x + y = 1 meets it in (0, 1) and (1, 0)", [] { return LineAndCircle({"1", "1", "1"}); },
       {"2", "0", "0", "1", "1", "0"}, "1e-14"},
      {"the tangent x = 1 touches it once in (1, 0)", [] { return LineAndCircle({"1", "0", "1"}); },
       {"1", "0", "1", "0"}},
      {"y = 0 on a circle about (3, 4) of radius 5", [] { return LineAndCircle({"0", "1", "0"}, "3", "4", "5"); },
       {"2", "0", "6", "0", "0", "0"}, "1e-13"},
      {"a line parallel to a generator of a cone: one root, in both solutions", [] {
         LqArrays w(2, 0);
         // The line is y = x + 1. Put into x^2 = y^2, the squares cancel and 2x + 1 = 0 remains,
         // so x = -0.5 and y = 0.5.
         w.Row(1, {"1", "-1", "-1"});
         DecimalNumber c[3];
         int32_t fail = 7;
         const int count = GeoLqCone(2, w.L.get(), w.r.get(), w.s1.get(), w.s2.get(), &fail, 0, 2, c, N("0"));
         // Reads s1 and s2 directly instead of through Solutions, which would leave out s2 for a
         // count of 1, although the linear case fills both.
         return Out(count, fail, w.s1[1], w.s1[2], w.s2[1], w.s2[2]);
       }, {"1", "0", "-0.5", "0.5", "-0.5", "0.5"}},
      {"two proportional linear equations in three unknowns: the failure flag", [] {
         LqArrays w(3, 0);
         w.Row(1, {"1", "2", "3", "1"});
         // Twice the first row is (2, 4, 6 | 2), so elimination leaves 0 = 3 and there is no
         // solution.
         w.Row(2, {"2", "4", "6", "5"});
         DecimalNumber c[4];
         int32_t fail = 7;
         // A marker that must still be there after the failure, since no solution may be written
         // then.
         w.s1[1] = N("9");
         const int count = GeoLqSphere(3, w.L.get(), w.r.get(), w.s1.get(), w.s2.get(), &fail, 0, 2, c, N("1"));
         return Out(count, fail, w.s1[1]);
       }, {"0", "1", "9"}},
      {"unknowns beyond the builder's dimension take the reference 0", [] {
         LqArrays w(3, 1);
         w.Row(1, {"1", "1", "0", "1"});
         // The 5 in c[3] lies beyond the dimension 2 passed below. The builder overwrites it in
         // the caller's array with 0, so the third unknown is 0 in both solutions.
         DecimalNumber c[4] = {N("0"), N("0"), N("0"), N("5")};
         int32_t fail = 7;
         const int count = GeoLqSphere(3, w.L.get(), w.r.get(), w.s1.get(), w.s2.get(), &fail, 1, 2, c, N("1"));
         std::vector<DecimalNumber> out = Out(count, fail, c[3]);
         const std::vector<DecimalNumber> s = w.Solutions(count);
         out.insert(out.end(), s.begin(), s.end());
         return out;
       }, {"2", "0", "0", "0", "1", "0", "1", "0", "0"}, "1e-14"},
      {"a sphere and two planes in three unknowns", [] {
         LqArrays w(3, 0);
         // The planes are z = 0 and y = 0.6, which leaves x^2 = 1 - 0.36 and x = 0.8 or -0.8.
         w.Row(1, {"0", "0", "1", "0"});
         w.Row(2, {"0", "1", "0", "0.6"});
         DecimalNumber c[4];
         int32_t fail = 7;
         const int count = GeoLqSphere(3, w.L.get(), w.r.get(), w.s1.get(), w.s2.get(), &fail, 0, 3, c, N("1"));
         std::vector<DecimalNumber> out = Out(count, fail);
         const std::vector<DecimalNumber> s = w.Solutions(count);
         out.insert(out.end(), s.begin(), s.end());
         return out;
       }, {"2", "0", "0.8", "0.6", "0", "-0.8", "0.6", "0"}, "1e-14"},
  });
}

TEST_F(GeoSolvers, Quadratics) {
  const auto solve = [](const char* a, const char* b, const char* c) {
    // The outputs start at 7 so that the table can tell a written root from an untouched one.
    DecimalNumber x1 = N("7"), x2 = N("7");
    int32_t degenerate = 7;
    const int count = GeoSolveQuadratic(N(a), N(b), N(c), &x1, &x2, &degenerate);
    return Out(count, degenerate, x1, x2);
  };
  // For c = 1.0000001 the discriminant is 4 - 4.0000004 = -4e-7, within 1e-6 * 2, so it counts as
  // zero: the root is -1 and x2 stays untouched. For c = 1.001 it is -0.004, too far below.
  // Callers should go by the count, as the outputs differ: a linear equation fills both with its
  // one root, no root leaves both alone, and the degenerate case writes zeros.
  RunCases({
      {"t^2 - 1: two roots, the larger first for a > 0", [&] { return solve("1", "0", "-1"); }, {"2", "0", "1", "-1"}},
      {"a discriminant just below zero within 1e-6*|b|: a double root", [&] { return solve("1", "2", "1.0000001"); },
       {"1", "0", "-1", "7"}},
      {"beyond the tolerance: no root, nothing written", [&] { return solve("1", "2", "1.001"); },
       {"0", "0", "7", "7"}},
      {"linear: both receive the root", [&] { return solve("0", "2", "-4"); }, {"1", "0", "2", "2"}},
      {"degenerate", [&] { return solve("1e-11", "1e-11", "5"); }, {"0", "1", "0", "0"}},
  });
}

TEST_F(GeoSolvers, QuadricSolverRefusesBadSizesWithoutTouchingTheArrays) {
  std::unique_ptr<GeoLqRow[]> L(new GeoLqRow[0]);
  std::unique_ptr<GeoLqQuadricRow[]> Q(new GeoLqQuadricRow[0]);
  std::unique_ptr<DecimalNumber[]> r(new DecimalNumber[0]), s1(new DecimalNumber[0]), s2(new DecimalNumber[0]),
      p(new DecimalNumber[0]);
  // Usable sizes are n from 2 to 4 and nf from 0 to n - 1. The pairs break one limit or both: {1,
  // 0} and {5, 0} lie just outside for n, {3, 3} and {2, 2} just outside for nf.
  const struct {
    int n, nf;
  } bad[] = {{1, 0}, {5, 0}, {0, 0}, {-2, 0}, {3, -1}, {3, 3}, {2, 2}, {4, 7}};
  for (const auto& c : bad) {
    SCOPED_TRACE(testing::Message() << c.n << " " << c.nf);
    int32_t fail = 7;
    EXPECT_EQ(GeoSolveLinearQuadric(c.n, L.get(), r.get(), s1.get(), s2.get(), &fail, Q.get(), c.nf, p.get()), 0);
    EXPECT_EQ(fail, 1);
    fail = 7;
    // The builders must check the sizes before they fill in anything, because the centre array
    // passed here has no elements either.
    EXPECT_EQ(GeoLqSphere(c.n, L.get(), r.get(), s1.get(), s2.get(), &fail, c.nf, 2, p.get(), N("1")), 0);
    EXPECT_EQ(fail, 1);
    fail = 7;
    EXPECT_EQ(GeoLqCone(c.n, L.get(), r.get(), s1.get(), s2.get(), &fail, c.nf, 2, p.get(), N("1")), 0);
    EXPECT_EQ(fail, 1);
  }
  // A builder's dimension outside 1 to n.
  for (int d : {0, 4, -1}) {
    int32_t fail = 7;
    // The sizes 3 and 0 are valid here, so the dimension alone must cause the refusal.
    EXPECT_EQ(GeoLqSphere(3, L.get(), r.get(), s1.get(), s2.get(), &fail, 0, d, p.get(), N("1")), 0);
    EXPECT_EQ(fail, 1);
  }
  int32_t fail = 7;
  // A null matrix is refused in the same way as a bad size: count 0 and the flag set.
  EXPECT_EQ(GeoSolveLinearQuadric(2, nullptr, r.get(), s1.get(), s2.get(), &fail, Q.get(), 0, p.get()), 0);
  EXPECT_EQ(fail, 1);
}

TEST_F(GeoSolvers, QuadricSolverStaysInsideArraysSizedAsDescribed) {
  // Every usable (n, nf) with arrays of exactly the described size: the
  // sanitizer reports any access beyond them.
  for (int n = 2; n <= 4; ++n) {
    // At nf = n - 1 there are no linear rows left, m is 0, and the quadric alone determines the
    // last unknown.
    for (int nf = 0; nf <= n - 1; ++nf) {
      SCOPED_TRACE(testing::Message() << n << " " << nf);
      LqArrays w(n, nf);
      for (int i = 1; i <= w.m; ++i) {
        // Gives independent rows with 2 on the diagonal. For n = 3 and nf = 0 they are (2, 0, 1 |
        // 1) and (0, 2, 2 | 2).
        for (int j = 1; j <= n; ++j) w.L[i][j] = DecimalNumber(i == j ? 2 : (i + j) % 3);
        w.r[i] = DecimalNumber(i);
      }
      // The reference values stay small on purpose of the count below: even 1, 2, 3 and 4 together
      // have squares adding up to 30, well under 100.
      for (int j = 1; j <= n; ++j) w.p[j] = DecimalNumber(j);
      for (int i = 1; i <= n; ++i) w.Q[i][i] = DecimalNumber(1);
      // With ones on the diagonal this makes the quadric x1^2 + ... + xn^2 - 100 = 0. The constant
      // sits at index n + 1, the last row of Q.
      w.Q[n + 1][n + 1] = DecimalNumber(-100);
      int32_t fail = 7;
      const int count = GeoSolveLinearQuadric(n, w.L.get(), w.r.get(), w.s1.get(), w.s2.get(), &fail, w.Q.get(), nf,
                                              w.p.get());
      EXPECT_EQ(fail, 0);
      EXPECT_EQ(count, 2);
      // Every solution lies on the sphere of radius 10.
      for (const DecimalNumber* s : {w.s1.get(), w.s2.get()}) {
        // Relies on a new DecimalNumber being zero, and sums from index 1 because element 0 is not
        // part of the solution.
        DecimalNumber sum;
        for (int j = 1; j <= n; ++j) sum += s[j] * s[j];
        EXPECT_LE(DecAbs(sum - N("100")), N("1e-9")) << Show(sum);
      }
    }
  }
}

}}  // namespace
