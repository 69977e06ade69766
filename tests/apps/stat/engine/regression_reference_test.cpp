// The regression kernels, their error statistics and the normal probability plot against exact
// fractions, NumPy and SciPy for random cases (tools/stat_reference.py), on the built-in backend
// and on the handheld's own routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "apps/stat/engine/sta_normal_plot.h"
#include "apps/stat/engine/sta_regression.h"
#include "case_table.h"
#include "stat_work_fixture.h"
#include "storage/setup_flags.h"

namespace { inline namespace TLX_UNITY_ID {

using stat_cases::Field;
using stat_cases::ReadCases;
using stat_cases::V;

// Just the names of the lists; each case rewrites the data behind them before it calls a kernel.
const StatListRef kX{"main", "x"}, kY{"main", "y"}, kF{"main", "f"};

// Data of integers with three-decimal y: the power sums are exact and the normal equations solve
// in exact fractions. Random reals: degree 4 spends digits on its conditioning.
constexpr double kExactRelative = 5e-10;
// Used together: for an expected coefficient of 1e-4 the relative part is 1e-11 and the absolute
// 1e-9 decides, while for 100 the relative 1e-5 does.
constexpr double kRealRelative = 1e-7, kRealAbsolute = 1e-9;

// True if no word has a decimal point or an exponent, so "1E5" counts as real although its value
// is whole.
bool Integers(const Field& words) {
  return std::all_of(words.begin(), words.end(),
                     [](const std::string& w) { return w.find_first_of(".E") == std::string::npos; });
}

// Each test takes one kind of case from regressions.txt, stores its lists, fits them and compares
// the result slots. Where error statistics are tested, the fitted result is passed on to
// StaRegErrorStats with the same lists.
class RegressionReferenceTest : public StatWorkTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    StatWorkTest::SetUp();
    if (GetParam() == kBcdBackendHandheld) BcdSelectBackend(kBcdBackendHandheld);
    // The sinusoidal test puts the fitted b and c into std::sin, which works in radians, so the
    // kernel has to fit in that unit too.
    StupSetFlag(kStupFlagAngleUnit, kAngleRadians);
  }

  // The handheld routines run in the processor interpreter: they take every stride-th case.
  template <class Check>
  void Run(const std::string& kind, int handheldStride, Check check) {
    // index advances just on the handheld backend, where every stride-th case of the kind is run,
    // beginning with the first.
    int index = 0, checked = 0;
    for (const stat_cases::Case& c : ReadCases("regressions.txt")) {
      if (c.kind != kind) continue;
      if (GetParam() == kBcdBackendHandheld && index++ % handheldStride != 0) continue;
      SCOPED_TRACE("regressions.txt:" + std::to_string(c.line));
      check(c.fields);
      ++checked;
    }
    // At least three cases must run; at stride 8 that takes 17 of the kind in the table.
    EXPECT_GT(checked, 2);
  }

  // A lone "-" stands for no frequencies. The list f is then deleted, because an earlier case of
  // the same test may have left one.
  void Lists(const Field& x, const Field& y, const Field& f) {
    MakeList("x", x);
    MakeList("y", y);
    if (f.size() == 1 && f[0] == "-") {
      McsDeleteVariable("main", "f");
    } else {
      MakeList("f", f);
    }
  }

  // Both parts of the bound add up; with absolute 0 an expected 0 must be met exactly.
  static void ExpectClose(const DecimalNumber& got, const std::string& expected, double relative, double absolute,
                          const char* what) {
    const double e = V(expected);
    EXPECT_NEAR(D(got), e, relative * std::fabs(e) + absolute) << what;
  }
};

// Fields: degree and weighting flag, x, y, frequencies, the coefficients, then r, r², the mean
// square error and its r².
TEST_P(RegressionReferenceTest, Polynomials) {
  Run("poly", 5, [&](const std::vector<Field>& f) {
    const int degree = std::stoi(f[0][0]);
    const uint16_t weighted = static_cast<uint16_t>(std::stoi(f[0][1]));
    Lists(f[1], f[2], f[3]);
    // The solver's fractions stay exact below 1E14 only: the quartic's sums of u⁸ leave them,
    // and its Hankel matrix of power sums then costs it digits as on random reals.
    const bool exact = Integers(f[1]) && degree < 4;
    const double relative = exact ? kExactRelative : kRealRelative, absolute = exact ? 0 : kRealAbsolute;
    StaRegResult r;
    ASSERT_EQ(StaPolyReg(kX, kY, kF, weighted, degree, &r), 0);
    // Back to x from the shifted data: a coefficient is a sum of terms up to the largest.
    double scale = 0;
    // The largest coefficient sets an extra allowance: if it is 5000, each coefficient may be off
    // by a further 5e-10, which matters for the small ones.
    for (const std::string& c : f[4]) scale = std::max(scale, std::fabs(V(c)));
    for (int k = 0; k <= degree; ++k) ExpectClose(r.slot[k], f[4][k], relative, absolute + 1e-13 * scale, "coef");
    // Slots 5 and 6 are compared as r and r² for the straight line alone.
    if (degree == 1) {
      ExpectClose(r.slot[5], f[5][0], relative, absolute, "r");
      ExpectClose(r.slot[6], f[5][1], relative, absolute, "r2");
    }
    DecimalNumber mse, r2;
    // The degree serves as the model number here; the fits on logarithms pass named constants
    // instead.
    ASSERT_EQ(StaRegErrorStats(degree, kX, kY, kF, r, weighted, &mse, &r2), 0);
    ExpectClose(mse, f[5][2], relative, absolute, "mse");
    ExpectClose(r2, f[5][3], relative, absolute, "r2 of the error statistics");
  });
}

TEST_P(RegressionReferenceTest, FitsOnLogarithms) {
  Run("trans", 5, [&](const std::vector<Field>& f) {
    const std::string& kind = f[0][0];
    const uint16_t weighted = static_cast<uint16_t>(std::stoi(f[0][1]));
    Lists(f[1], f[2], f[3]);
    StaRegResult r;
    int model = 0;
    if (kind == "log") {
      ASSERT_EQ(StaLogReg(kX, kY, kF, weighted, &r), 0);
      // Must match the fit just made, since the error statistics evaluate the slots by this model.
      model = kStaModelLog;
    } else if (kind == "exp") {
      ASSERT_EQ(StaExpReg(kX, kY, kF, weighted, &r), 0);
      model = kStaModelExp;
    } else if (kind == "abexp") {
      ASSERT_EQ(StaAbExpReg(kX, kY, kF, weighted, &r), 0);
      model = kStaModelAbExp;
    } else {
      ASSERT_EQ(StaPowerReg(kX, kY, kF, weighted, &r), 0);
      model = kStaModelPower;
    }
    const Field& e = f[4];
    ExpectClose(r.slot[0], e[0], kRealRelative, kRealAbsolute, "a");
    ExpectClose(r.slot[1], e[1], kRealRelative, kRealAbsolute, "b");
    ExpectClose(r.slot[5], e[2], kRealRelative, kRealAbsolute, "r");
    ExpectClose(r.slot[6], e[3], kRealRelative, kRealAbsolute, "r2");
    DecimalNumber mse, r2;
    ASSERT_EQ(StaRegErrorStats(model, kX, kY, kF, r, weighted, &mse, &r2), 0);
    ExpectClose(mse, e[4], kRealRelative, kRealAbsolute, "mse");
  });
}

TEST_P(RegressionReferenceTest, MedianMedianLines) {
  Run("medmed", 4, [&](const std::vector<Field>& f) {
    const uint16_t weighted = static_cast<uint16_t>(std::stoi(f[0][0]));
    Lists(f[1], f[2], f[3]);
    StaRegResult r;
    ASSERT_EQ(StaMedMedReg(kX, kY, kF, weighted, &r), 0);
    const Field& e = f[4];
    ExpectClose(r.slot[0], e[0], kExactRelative, 1e-12, "a");
    ExpectClose(r.slot[1], e[1], kExactRelative, 1e-12, "b");
    // Slots 2 to 7 are compared as decimal numbers with no tolerance, unlike the two coefficients
    // above.
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(sta_ops::Equal(r.slot[2 + k], N(e[2 + k]))) << k << " " << e[2 + k];
  });
}

// The residual sum of squares of y = a·sin(b·x + c) + d or y = c / (1 + a·e^(-b·x)) in doubles.
double Rss(const Field& xs, const Field& ys, const std::function<double(double)>& model) {
  double sum = 0;
  for (size_t i = 0; i < xs.size(); ++i) sum += std::pow(V(ys[i]) - model(V(xs[i])), 2);
  return sum;
}

TEST_P(RegressionReferenceTest, SinusoidalFits) {
  Run("sin", 8, [&](const std::vector<Field>& f) {
    Lists(f[0], f[1], {"-"});
    StaRegResult r;
    ASSERT_EQ(StaSinReg(kX, kY, &r), 0);
    const double a = D(r.slot[0]), b = D(r.slot[1]), c = D(r.slot[2]), d = D(r.slot[3]);
    const Field& e = f[2];
    // The fit is judged first by what it minimizes, recomputed in doubles from the kernel's
    // coefficients. Near a minimum this sum barely changes with the coefficients, so they get a
    // check of their own below.
    const double rss = Rss(f[0], f[1], [&](double x) { return a * std::sin(b * x + c) + d; });
    EXPECT_NEAR(rss, V(e[4]), 1e-6 * V(e[4]));
    // The floor of 1 keeps a coefficient near 0, such as a small phase, at an allowance of 1e-5.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(D(r.slot[k]), V(e[k]), 1e-5 * std::max(1.0, std::fabs(V(e[k])))) << k;
  });
}

TEST_P(RegressionReferenceTest, LogisticFits) {
  Run("logistic", 8, [&](const std::vector<Field>& f) {
    Lists(f[0], f[1], {"-"});
    StaRegResult r;
    ASSERT_EQ(StaLogisticReg(kX, kY, &r), 0);
    const double a = D(r.slot[0]), b = D(r.slot[1]), c = D(r.slot[2]);
    const Field& e = f[2];
    const double rss = Rss(f[0], f[1], [&](double x) { return c / (1 + a * std::exp(-b * x)); });
    EXPECT_NEAR(rss, V(e[3]), 1e-6 * V(e[3]));
    // Purely relative, with no floor: an expected 0.5 allows 5e-6.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(D(r.slot[k]), V(e[k]), 1e-5 * std::fabs(V(e[k]))) << k;
  });
}

TEST_P(RegressionReferenceTest, NormalScores) {
  Run("npplot", 4, [&](const std::vector<Field>& f) {
    MakeList("x", f[0]);
    ASSERT_EQ(StaNormalPlotData(kX, {"main", "s"}, {"main", "z"}), 0);
    const std::vector<double> sorted = ListValues("main", "s"), scores = ListValues("main", "z");
    ASSERT_EQ(sorted.size(), f[1].size());
    for (size_t k = 0; k < sorted.size(); ++k) {
      // Sorting must not alter the values, so both sides pass through the same decimal conversion
      // and are compared exactly.
      EXPECT_EQ(sorted[k], D(N(f[1][k]))) << k;
      // The 1e-12 is for scores of 0, where the relative part vanishes.
      EXPECT_NEAR(scores[k], V(f[2][k]), 1e-7 * std::fabs(V(f[2][k])) + 1e-12) << k;
    }
  });
}

// Without a name generator the runs are told apart by index: 0 is the built-in backend, 1 the
// handheld.
INSTANTIATE_TEST_SUITE_P(Backends, RegressionReferenceTest,
                         ::testing::Values(kBcdBackendBuiltin, kBcdBackendHandheld));

}}  // namespace
