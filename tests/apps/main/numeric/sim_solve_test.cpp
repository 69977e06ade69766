// The linear-system solver on matrices of main memory.
#include "apps/main/numeric/sim_solve.h"

#include "apps/main/numeric/numeric_elements.h"
#include "numeric_test_util.h"
#include "storage/mcs_check.h"
#include "storage/mcs_element.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace numeric_test;

// Solves small linear systems whose matrix, right side and result are matrices in main memory,
// then reads the solution back element by element. Prepare builds the three matrices, Solve names
// them to the solver, and X fetches a component together with its stored size. After success the
// coefficient matrix is still there; after a failure all three of the caller's matrices are gone.
// The four work matrices must have disappeared either way.
constexpr char kWork[] = "@APLWORK";

class SimSolveTest : public NumericTest {
 protected:
  // A (n x n) and b as the regressions build them, and X of real zeros.
  void Prepare(const std::vector<std::vector<ComplexDecimal>>& a, const std::vector<ComplexDecimal>& b) {
    // The size comes from b alone, so a needs at least that many rows and columns.
    const uint32_t n = static_cast<uint32_t>(b.size());
    ASSERT_EQ(McsCreateMatrix(kWork, "sim_mata", 12, n, n, 1), kMcsOk);
    ASSERT_EQ(McsCreateMatrix(kWork, "sim_matb", 12, n, 1, 1), kMcsOk);
    ASSERT_EQ(McsCreateMatrix(kWork, "sim_rslt", 12, n, 1, 1), kMcsOk);
    for (uint32_t r = 0; r < n; ++r) {
      for (uint32_t c = 0; c < n; ++c) Set("sim_mata", r, c, a[r][c]);
      Set("sim_matb", r, 0, b[r]);
    }
  }
  void Set(const char* name, uint32_t r, uint32_t c, const ComplexDecimal& z) {
    // The element's type follows its value: a zero imaginary part gives a 12-byte real, anything
    // else a 24-byte complex. For a real, only the first 12 bytes of z are stored, which are its
    // real part. One matrix can therefore end up holding both kinds.
    const bool complex = !(z.im == DecimalNumber());
    ASSERT_EQ(McsSetMatrixElement(kWork, name, complex ? 24 : 12, r, c, complex ? 2 : 1, &z), kMcsOk);
  }
  void PrepareReal(const std::vector<std::vector<int>>& a, const std::vector<int>& b) {
    std::vector<std::vector<ComplexDecimal>> ca;
    for (const auto& row : a) {
      ca.emplace_back();
      for (int v : row) ca.back().push_back({DecimalNumber(v), {}});
    }
    std::vector<ComplexDecimal> cb;
    for (int v : b) cb.push_back({DecimalNumber(v), {}});
    Prepare(ca, cb);
  }
  // n is independent of the matrices, so a test can pass 0 or a size they do not have.
  uint16_t Solve(int n) { return SimSolveNormalEquations(n, kWork, "sim_mata", "sim_matb", "sim_rslt"); }
  // The optional size shows in which form the component was stored: 12 bytes for a real, 24 for a
  // complex number.
  ComplexDecimal X(uint32_t i, uint32_t* size = nullptr) {
    ComplexDecimal z;
    uint32_t s;
    uint8_t* address;
    uint8_t type;
    EXPECT_EQ(NumMatrixGetElement(kWork, "sim_rslt", i, 0, &s, &address, &type, &z), 0);
    if (size) *size = s;
    return z;
  }
  bool Exists(const char* name) {
    uint32_t rows, columns;
    return McsGetMatrixDims(kWork, name, &rows, &columns) == kMcsOk;
  }
  void ExpectNoWork() {
    for (const char* name : {kSimWorkA, kSimWorkB, kSimWorkY, kSimWorkX}) EXPECT_FALSE(Exists(name)) << name;
    EXPECT_EQ(McsCheckMemory(), kMcsOk);
  }
  void ExpectCallersGone() {
    for (const char* name : {"sim_mata", "sim_matb", "sim_rslt"}) EXPECT_FALSE(Exists(name)) << name;
  }
};

TEST_F(SimSolveTest, SmallIntegerSystems) {
  for (int32_t backend : kBackends) {
    BcdSelectBackend(backend);
    // 2x + y = 3 and x - y = 0, so both unknowns are 1.
    PrepareReal({{2, 1}, {1, -1}}, {3, 0});
    ASSERT_EQ(Solve(2), 0);
    uint32_t size = 0;
    EXPECT_EQ(Text(X(0, &size).re), "1");
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(Text(X(1).re), "1");
    ExpectNoWork();
    // The input survives a successful solve, unlike the failures below.
    EXPECT_TRUE(Exists("sim_mata"));

    // Solution (1/3, 2/3, 1).
    PrepareReal({{3, 0, 1}, {0, 3, 1}, {3, 3, 0}}, {2, 3, 3});
    ASSERT_EQ(Solve(3), 0);
    // The thirds are divided out on the decimal layer of the selected backend, so the expected
    // text carries the same digits as that backend's own quotient.
    DecimalNumber third(1), twoThirds(2);
    const DecimalNumber three(3);
    BcdDivide(&third, &three);
    BcdDivide(&twoThirds, &three);
    EXPECT_EQ(Text(X(0).re), Text(third)) << backend;
    EXPECT_EQ(Text(X(1).re), Text(twoThirds));
    EXPECT_EQ(Text(X(2).re), "1");
    ExpectNoWork();

    // a00 = 0: the first pivot search exchanges rows.
    PrepareReal({{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}, {5, 4, 3});
    ASSERT_EQ(Solve(3), 0);
    // Check by hand: 2 + 3 = 5, 1 + 3 = 4 and 1 + 2 = 3.
    EXPECT_EQ(Text(X(0).re), "1");
    EXPECT_EQ(Text(X(1).re), "2");
    EXPECT_EQ(Text(X(2).re), "3");
    ExpectNoWork();

    // The smallest system, 4x = 2, has a single pivot and nothing to eliminate.
    PrepareReal({{4}}, {2});
    ASSERT_EQ(Solve(1), 0);
    EXPECT_EQ(Text(X(0).re), "0.5");
  }
}

TEST_F(SimSolveTest, FailuresDeleteEverything) {
  // The first two cases are singular and give 18 whether or not a solution exists. Equal rows with
  // right sides 1 and 2 contradict each other, while {1, 2} and {2, 4} with 1 and 2 agree and
  // leave infinitely many solutions. The other two have a sound matrix but a wrong n.
  struct Case {
    std::vector<std::vector<int>> a;
    std::vector<int> b;
    int n;
    uint16_t code;
  } cases[] = {
      {{{1, 2, 3}, {1, 2, 3}, {4, 5, 6}}, {1, 2, 3}, 3, 18},
      {{{1, 2}, {2, 4}}, {1, 2}, 2, 18},
      {{{1, 2}, {3, 4}}, {1, 2}, 0, 8},
      {{{1, 2}, {3, 4}}, {1, 2}, 3, 4},  // the matrices are smaller than n
  };
  for (const Case& c : cases) {
    PrepareReal(c.a, c.b);
    EXPECT_EQ(Solve(c.n), c.code) << c.n;
    ExpectNoWork();
    ExpectCallersGone();
  }
  DecimalNumber inf;
  BcdSetPlusInfinity(&inf);
  // One infinite coefficient is enough for the whole system to be refused with 8.
  Prepare({{{D("1"), {}}, {inf, {}}}, {{D("1"), {}}, {D("2"), {}}}}, {{D("1"), {}}, {D("2"), {}}});
  EXPECT_EQ(Solve(2), 8);
  ExpectCallersGone();
  // Only the first element has an imaginary part, so Set stores it in 24 bytes and leaves the
  // other three as 12-byte reals, which is the mixture the solver answers with 27.
  Prepare({{{D("1"), D("1")}, {D("1"), {}}}, {{D("1"), {}}, {D("2"), {}}}}, {{D("1"), {}}, {D("2"), {}}});
  EXPECT_EQ(Solve(2), 27) << "real and complex elements mixed";
  ExpectNoWork();
  ExpectCallersGone();
}

TEST_F(SimSolveTest, ComplexSystems) {
  // (1 + i) x = 2i, real y = 3, x + z = 1 + i... : x = 1 + i, y = 3, z = 0.
  const ComplexDecimal one{D("1"), D("0.0")}, i{D("0"), D("1")};
  auto c = [](const char* re, const char* im) { return ComplexDecimal{D(re), D(im)}; };
  // The matrices are filled directly and not through Prepare, whose Set would turn elements
  // without an imaginary part into reals and so produce the mixture that fails with 27. Here zeros
  // and ones are stored as 24-byte complex numbers too.
  ASSERT_EQ(McsCreateMatrix(kWork, "sim_mata", 24, 3, 3, 2), kMcsOk);
  ASSERT_EQ(McsCreateMatrix(kWork, "sim_matb", 24, 3, 1, 2), kMcsOk);
  // The result matrix starts out as 12-byte reals, yet its first component has to come back as a
  // 24-byte complex number.
  ASSERT_EQ(McsCreateMatrix(kWork, "sim_rslt", 12, 3, 1, 1), kMcsOk);
  const ComplexDecimal a[3][3] = {{c("1", "1"), c("0", "0"), c("0", "0")},
                                  {c("0", "0"), c("1", "0"), c("0", "0")},
                                  {c("1", "0"), c("0", "0"), c("1", "0")}};
  const ComplexDecimal b[3] = {c("0", "2"), c("3", "0"), c("1", "1")};
  for (uint32_t r = 0; r < 3; ++r) {
    for (uint32_t k = 0; k < 3; ++k) ASSERT_EQ(McsSetMatrixElement(kWork, "sim_mata", 24, r, k, 2, &a[r][k]), kMcsOk);
    ASSERT_EQ(McsSetMatrixElement(kWork, "sim_matb", 24, r, 0, 2, &b[r]), kMcsOk);
  }
  (void)one;
  (void)i;
  ASSERT_EQ(Solve(3), 0);
  uint32_t size = 0;
  // x = 2i / (1 + i) = 2i(1 - i) / 2 = 1 + i. The third row then leaves z = (1 + i) - x = 0.
  const ComplexDecimal x0 = X(0, &size);
  EXPECT_EQ(Text(x0.re), "1");
  EXPECT_EQ(Text(x0.im), "1");
  EXPECT_EQ(size, 24u);
  EXPECT_EQ(Text(X(1, &size).re), "3");
  EXPECT_EQ(size, 12u) << "a real component stays a 12-byte real";
  EXPECT_EQ(Text(X(2).re), "0");
  ExpectNoWork();
}

TEST_F(SimSolveTest, ABreakEndsTheSolve) {
  // The determinant is 1 * 4 - 2 * 3 = -2, so the system is solvable and the code 1 is due to the
  // break alone.
  PrepareReal({{1, 2, 0}, {3, 4, 0}, {0, 0, 1}}, {1, 2, 3});
  SysSetInterruptSource([]() -> uint16_t { return 1; });
  EXPECT_EQ(Solve(3), 1);
  ExpectNoWork();
  ExpectCallersGone();
}

}}  // namespace
