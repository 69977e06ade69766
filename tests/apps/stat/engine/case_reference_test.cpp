// The chi-square tests, the analyses of variance, the least squares and the matrix product
// against SciPy's and NumPy's values for random cases (tables written by
// tools/stat_reference.py), on the built-in backend and on the handheld's own routines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "apps/stat/engine/sta_anova.h"
#include "apps/stat/engine/sta_chi_tests.h"
#include "apps/stat/engine/sta_lsq.h"
#include "apps/stat/engine/sta_worklist.h"
#include "case_table.h"
#include "stat_work_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using stat_cases::Case;
using stat_cases::Field;
using stat_cases::ReadCases;
using stat_cases::V;

// p-values as the kernels give them: the chi-square tail and the F tail (through the incomplete
// beta function's continued fraction). Both are a difference of cumulative values near 1, which
// the built-in backend's 13 digits keep to 1e-12 absolute, the handheld's routines to 1e-14.
constexpr double kChiP = 5e-11;
// Relative part of the bound on an F test's p-value; pAbsolute is added to it, so a p near 0 is
// judged by the absolute part.
constexpr double kFP = 5e-11;
// Bound for statistics and mean squares as a share of the expected value, and for sums of squares
// as a share of the total.
constexpr double kRelative = 5e-11;

// Runs one kind of table case per test. The parameter picks the backend, Run filters and thins the
// cases, and each test's lambda builds the variables, calls the kernel and compares its record
// with the remaining fields.
class CaseReferenceTest : public StatWorkTest, public ::testing::WithParamInterface<int> {
 protected:
  // The base set-up goes first and the handheld backend is selected on top of it; the built-in run
  // keeps what the base leaves.
  void SetUp() override {
    StatWorkTest::SetUp();
    if (GetParam() == kBcdBackendHandheld) BcdSelectBackend(kBcdBackendHandheld);
    pAbsolute = GetParam() == kBcdBackendHandheld ? 1e-14 : 1e-12;
  }

  // Absolute part of the p-value bounds, set for the backend in SetUp before the test body runs.
  double pAbsolute = 0;

  // The handheld routines run in the processor interpreter: they take every stride-th case.
  template <class Check>
  void Run(const std::string& table, const std::string& kind, int handheldStride, Check check) {
    // index counts the cases of this kind, and just on the handheld backend, because its increment
    // stands behind the &&. With stride 4 the cases 0, 4, 8 and so on are run.
    int index = 0, checked = 0;
    for (const Case& c : ReadCases(table)) {
      if (c.kind != kind) continue;
      if (GetParam() == kBcdBackendHandheld && index++ % handheldStride != 0) continue;
      // The trace lasts for this iteration, so a failure inside check is reported with its table
      // and line.
      SCOPED_TRACE(table + ":" + std::to_string(c.line));
      // A failing ASSERT inside check leaves that lambda, not this loop: the next case still runs.
      check(c.fields);
      // Checks that create work variables of their own must delete them before they return, or
      // this fails.
      EXPECT_TRUE(WorkLeft().empty());
      ++checked;
    }
    // Keeps a misspelt kind or an empty table from passing unnoticed. At least four cases must
    // run; at stride 5 that takes 16 in the table.
    EXPECT_GT(checked, 3);
  }

  // The bound is a share of the expected value plus a fixed part: 200 at 5e-11 allows 1e-8. With
  // an expected 0 and no absolute part, the result must be exactly 0.
  static void ExpectRelative(const DecimalNumber& got, const std::string& expected, double relative,
                             double absolute = 0) {
    const double e = V(expected);
    EXPECT_NEAR(D(got), e, relative * std::fabs(e) + absolute) << expected;
  }
};

// Fields: observed counts, expected counts, degrees of freedom, then chi-square and p. The degrees
// of freedom are an input here and must come back unchanged in dfOut.
TEST_P(CaseReferenceTest, GoodnessOfFit) {
  Run("chi_square_tests.txt", "chigof", 4, [&](const std::vector<Field>& f) {
    MakeList("obs", f[0]);
    MakeList("exp", f[1]);
    StatChiGOFParams r = {};
    r.observed = {"main", "obs"};
    r.expected = {"main", "exp"};
    r.contributions = {"main", "contrib"};
    r.df = N(f[2][0]);
    ASSERT_EQ(StaChiGOFTest(0, &r), 0);
    ExpectRelative(r.chiSquare, f[3][0], kRelative);
    ExpectRelative(r.p, f[3][1], kChiP, pAbsolute);
    EXPECT_EQ(D(r.dfOut), V(f[2][0]));
  });
}

// Fields: rows and columns, the table's elements, then chi-square, p and degrees of freedom, and
// last the values the matrix must hold afterwards.
TEST_P(CaseReferenceTest, TwoWayTable) {
  Run("chi_square_tests.txt", "chitest", 5, [&](const std::vector<Field>& f) {
    MakeMatrix("m", static_cast<uint32_t>(V(f[0][0])), static_cast<uint32_t>(V(f[0][1])), f[1]);
    StatChiTestParams r = {};
    r.matrix = {"main", "m"};
    ASSERT_EQ(StaChiTest(0, &r), 0);
    ExpectRelative(r.chiSquare, f[2][0], kRelative);
    ExpectRelative(r.p, f[2][1], kChiP, pAbsolute);
    EXPECT_EQ(D(r.df), V(f[2][2]));
    // Read back under the input's own name: the call is expected to have replaced the contents of
    // m.
    const std::vector<double> expected = MatrixValues("main", "m");
    ASSERT_EQ(expected.size(), f[3].size());
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(expected[k], V(f[3][k]), kRelative * V(f[3][k])) << k;
  });
}

TEST_P(CaseReferenceTest, OneWayAnalysis) {
  Run("anova.txt", "oneway", 5, [&](const std::vector<Field>& f) {
    MakeList("fa", f[0]);
    MakeList("y", f[1]);
    StatOneWayAnovaParams r = {};
    r.factor = {"main", "fa"};
    r.dependent = {"main", "y"};
    ASSERT_EQ(StaOneWayANOVA(0, &r), 0);
    // Order of the reference words: df, sum of squares, mean square, F and p of the factor, then
    // df, sum and mean square of the error, then the total.
    const Field& e = f[2];
    const double total = V(e[8]);
    EXPECT_EQ(D(r.dfA), V(e[0]));
    // Judged against the total, not against itself: with a total of 200 a factor sum of 0.001 may
    // still be off by 1e-8.
    EXPECT_NEAR(D(r.ssA), V(e[1]), kRelative * total);
    ExpectRelative(r.msA, e[2], kRelative);
    ExpectRelative(r.f, e[3], kRelative);
    ExpectRelative(r.p, e[4], kFP, pAbsolute);
    EXPECT_EQ(D(r.dfErr), V(e[5]));
    EXPECT_NEAR(D(r.ssErr), V(e[6]), kRelative * total);
    ExpectRelative(r.msErr, e[7], kRelative);
  });
}

TEST_P(CaseReferenceTest, TwoWayAnalysis) {
  Run("anova.txt", "twoway", 6, [&](const std::vector<Field>& f) {
    MakeList("fa", f[0]);
    MakeList("fb", f[1]);
    MakeList("y", f[2]);
    StatTwoWayAnovaParams r = {};
    r.factorA = {"main", "fa"};
    r.factorB = {"main", "fb"};
    r.dependent = {"main", "y"};
    ASSERT_EQ(StaTwoWayANOVA(0, &r), 0);
    // Word 0 is the replication, words 1 to 15 hold five for each of A, B and AB, 16 to 18 are the
    // error's df, sum and mean square, and 19 is the total.
    const Field& e = f[3];
    EXPECT_EQ(r.replication, static_cast<uint32_t>(V(e[0])));
    const double total = V(e[19]);
    const double mse = V(e[18]);
    ExpectRelative(r.msErr, e[18], kRelative);
    EXPECT_EQ(D(r.dfErr), V(e[16]));
    EXPECT_NEAR(D(r.ssErr), V(e[17]), kRelative * total);
    // Each pointer starts at an effect's df and is indexed on through its sum of squares, mean
    // square, F and p. The record must therefore keep these five numbers adjacent and in this
    // order.
    const DecimalNumber* rows[3] = {&r.dfA, &r.dfB, &r.dfAB};
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      const DecimalNumber* row = rows[k];
      // For B, k is 1 and its words start at e[6]; for AB they start at e[11].
      const std::string* want = &e[1 + 5 * k];
      const double df = V(want[0]);
      EXPECT_EQ(D(row[0]), df);
      // An effect without degrees of freedom must have exact zeros in its other four numbers.
      // Leaving here also keeps df out of the divisions below.
      if (df == 0) {
        for (int j = 1; j < 5; ++j) EXPECT_EQ(D(row[j]), 0);
        continue;
      }
      // A small effect is a difference of large residual sums: its sum of squares is good to
      // the total's digits, and its mean square and F ratio follow from it.
      const double ssError = kRelative * total;
      // The sum's error is carried on by the same divisions: with a total of 200, df 2 and an
      // error mean square of 4, the sum may be off by 1e-8, the mean square by 5e-9, and F gains
      // 1.25e-9 on top of its relative share.
      EXPECT_NEAR(D(row[1]), V(want[1]), ssError);
      EXPECT_NEAR(D(row[2]), V(want[2]), ssError / df);
      EXPECT_NEAR(D(row[3]), V(want[3]), kRelative * V(want[3]) + ssError / df / mse);
      EXPECT_NEAR(D(row[4]), V(want[4]), kFP * V(want[4]) + pAbsolute + 1e-9 * ssError / df / mse);
    }
  });
}

TEST_P(CaseReferenceTest, ColumnNorms) {
  Run("least_squares.txt", "colnorm", 2, [&](const std::vector<Field>& f) {
    const uint32_t n = static_cast<uint32_t>(f[0].size());
    ASSERT_EQ(StaCreateWorkMatrix("norm", n, 1), 0);
    // Rows and columns count from 0 in the writes, while the call below is given 1, 1 and n.
    for (uint32_t k = 0; k < n; ++k) ASSERT_EQ(StaWriteMatrixReal(kStaWorkFolder, "norm", k, 0, N(f[0][k])), 0);
    DecimalNumber out;
    ASSERT_EQ(StaColumnNorm(kStaWorkFolder, "norm", 1, 1, static_cast<int32_t>(n), &out), 0);
    ExpectRelative(out, f[1][0], kRelative);
    // Run demands an empty work folder after the check.
    McsDeleteVariable(kStaWorkFolder, "norm");
  });
}

// Fields: n and p, the n by p matrix, the response, then one expected residual for each number of
// columns from 1 to p.
TEST_P(CaseReferenceTest, LeastSquaresResiduals) {
  Run("least_squares.txt", "lsq", 3, [&](const std::vector<Field>& f) {
    const uint32_t n = static_cast<uint32_t>(V(f[0][0])), p = static_cast<uint32_t>(V(f[0][1]));
    ASSERT_EQ(StaCreateWorkMatrix("x", n, p), 0);
    // The table lists the matrix row by row: with p = 3, word 7 goes to row 2, column 1.
    for (uint32_t k = 0; k < n * p; ++k) ASSERT_EQ(StaWriteMatrixReal(kStaWorkFolder, "x", k / p, k % p, N(f[1][k])), 0);
    ASSERT_EQ(StaCreateWorkList("resp", n), 0);
    // The response's own sum of squares sets the scale of the bound, so a residual close to 0 is
    // not asked for digits relative to itself.
    double squares = 0;
    for (uint32_t k = 0; k < n; ++k) {
      ASSERT_EQ(StaWriteListReal(kStaWorkFolder, "resp", k, N(f[2][k])), 0);
      squares += V(f[2][k]) * V(f[2][k]);
    }
    // One call takes in columns 1 to p; the loop below then asks for the residual at each k from
    // that single preparation.
    ASSERT_EQ(StaLsqAddColumns("x", 1, static_cast<int32_t>(p)), 0);
    for (uint32_t k = 1; k <= p; ++k) {
      DecimalNumber out;
      ASSERT_EQ(StaLsqResidual("x", "resp", 1, static_cast<int32_t>(k), false, &out), 0);
      EXPECT_NEAR(D(out), V(f[3][k - 1]), kRelative * squares) << k;
    }
    McsDeleteVariable(kStaWorkFolder, "x");
    McsDeleteVariable(kStaWorkFolder, "resp");
  });
}

TEST_P(CaseReferenceTest, RealMatrixProducts) {
  Run("least_squares.txt", "matmul", 3, [&](const std::vector<Field>& f) {
    const uint32_t r = static_cast<uint32_t>(V(f[0][0])), k = static_cast<uint32_t>(V(f[0][1])),
                   m = static_cast<uint32_t>(V(f[0][2]));
    MakeMatrix("a", r, k, f[1]);
    MakeMatrix("b", k, m, f[2]);
    ASSERT_EQ(StaMatrixProduct({"main", "a"}, {"main", "b"}, {"main", "c"}, kStaProductReal), 0);
    const std::vector<double> c = MatrixValues("main", "c");
    ASSERT_EQ(c.size(), f[3].size());
    // The 1e4 gives a floor of 1e-8, needed where large products cancel to an element near 0.
    for (size_t j = 0; j < c.size(); ++j) EXPECT_NEAR(c[j], V(f[3][j]), 1e-12 * (std::fabs(V(f[3][j])) + 1e4)) << j;
  });
}

TEST_P(CaseReferenceTest, ComplexMatrixProducts) {
  Run("least_squares.txt", "cmatmul", 3, [&](const std::vector<Field>& f) {
    const uint32_t r = static_cast<uint32_t>(V(f[0][0])), k = static_cast<uint32_t>(V(f[0][1])),
                   m = static_cast<uint32_t>(V(f[0][2]));
    // Elements with imaginary part 0 are stored as reals, the others as complex numbers.
    auto make = [&](const char* name, uint32_t rows, uint32_t columns, const Field& pairs) {
      // Created for 12-byte reals of type 1; elements with an imaginary part are then written as
      // 24 bytes of type 2.
      ASSERT_EQ(McsCreateMatrix("main", name, 12, rows, columns, 1), kMcsOk);
      for (uint32_t j = 0; j < rows * columns; ++j) {
        // Real and imaginary parts alternate in the table: element 3 is words 6 and 7.
        const ComplexDecimal z = {N(pairs[2 * j]), N(pairs[2 * j + 1])};
        const bool real = V(pairs[2 * j + 1]) == 0;
        ASSERT_EQ(McsSetMatrixElement("main", name, real ? 12 : 24, j / columns, j % columns, real ? 1 : 2, &z), kMcsOk);
      }
    };
    make("a", r, k, f[1]);
    make("b", k, m, f[2]);
    ASSERT_EQ(StaMatrixProduct({"main", "a"}, {"main", "b"}, {"main", "c"}, kStaProductComplex), 0);
    for (uint32_t j = 0; j < r * m; ++j) {
      uint32_t size = 0;
      uint8_t* address = nullptr;
      uint8_t type = 0;
      ASSERT_EQ(McsGetMatrixElement("main", "c", j / m, j % m, &size, &address, &type), kMcsOk);
      // Initialized first, because a real element fills just the leading 12 bytes and leaves z.im
      // as it was.
      ComplexDecimal z = {};
      std::memcpy(&z, address, size);
      const double re = V(f[3][2 * j]), im = V(f[3][2 * j + 1]);
      // A product element whose imaginary part is 0 must be stored as a real, even when its
      // factors were complex.
      EXPECT_EQ(type, im == 0 ? 1 : 2) << j;
      EXPECT_EQ(size, im == 0 ? 12u : 24u) << j;
      EXPECT_NEAR(D(z.re), re, 1e-12 * (std::fabs(re) + 1e4)) << j;
      EXPECT_NEAR(D(z.im), im, 1e-12 * (std::fabs(im) + 1e4)) << j;
    }
  });
}

// The generator puts the backend's name into the test name in place of an index.
INSTANTIATE_TEST_SUITE_P(Backends, CaseReferenceTest, ::testing::Values(kBcdBackendBuiltin, kBcdBackendHandheld),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == kBcdBackendBuiltin ? std::string("Builtin") : std::string("Handheld");
                         });

}}  // namespace
