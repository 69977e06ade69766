// The numeric equation solver driver through the engine and native functions.
#include "apps/main/numeric/num_solve_equation.h"

#include <algorithm>
#include <cmath>

#include "cas/core/numeric_services.h"
#include "numeric_test_util.h"
#include "numtext/decimal_func.h"

namespace {

using namespace numeric_test;

class NumSolveEquationTest : public NumericTest {
 protected:
  struct Outcome {
    uint16_t code;
    std::vector<double> roots;
    std::vector<std::string> texts;
  };

  // f = 0 through the engine (an image of f, the variable's image) or the
  // native seam (f a native function, no variable).
  Outcome Solve(const uint8_t* f, const uint8_t* var, DecimalNumber lo, DecimalNumber hi, DecimalNumber guess,
                int kind = 0, int16_t angle = 1) {
    if (var) zeroImage_ = Image("0");
    const uint8_t* zero = var ? zeroImage_.data() : Stored(zeroFn_);
    const uint8_t savedAngle = StupGetFlag(2), savedMode = StupGetFlag(3);
    DecimalNumber roots[kNumSolveMaxRoots];
    int32_t count = -1;
    const DecimalNumber tol = D("1E-10");
    NumSolveSetBusyFlag(0);
    Outcome o;
    o.code = NumSolveEquation(f, zero, var, &lo, &hi, angle, 1, &guess, roots, &count, &tol, kind);
    EXPECT_EQ(NumSolveBusyFlag(), 0u);
    EXPECT_EQ(StupGetFlag(2), savedAngle);
    EXPECT_EQ(StupGetFlag(3), savedMode);
    EXPECT_GE(count, 0);
    EXPECT_LE(count, kNumSolveMaxRoots);
    for (int i = 0; i < count; ++i) {
      o.roots.push_back(ToDouble(roots[i]));
      o.texts.push_back(Text(roots[i]));
    }
    return o;
  }

  std::vector<uint8_t> zeroImage_;
  const NativeFn zeroFn_ = Real([](DecimalNumber* x) {
    BcdSetZero(x);
    return uint16_t{0};
  });
};

TEST_F(NumSolveEquationTest, BothRootsOfAQuadraticThroughTheEngine) {
  for (int32_t backend : kBackends) {
    BcdSelectBackend(backend);
    const auto f = Image("x^2-2"), var = Image("x");
    const Outcome o = Solve(f.data(), var.data(), D("-10"), D("10"), D("0"));
    ASSERT_EQ(o.code, 0) << backend;
    ASSERT_EQ(o.roots.size(), 2u) << backend;
    EXPECT_NEAR(o.roots[0], std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(o.roots[1], -std::sqrt(2.0), 1e-12) << "found by the downward sweep";
  }
}

TEST_F(NumSolveEquationTest, BoundsAndRootsOnThem) {
  NativeSeamScope seam;
  const NativeFn f = Real([](DecimalNumber* x) {
    const DecimalNumber three(3);
    return BcdSubtract(x, &three);
  });
  Outcome o = Solve(Stored(f), nullptr, D("5"), D("1"), D("0"));
  EXPECT_EQ(o.code, 16);
  EXPECT_TRUE(o.roots.empty());
  o = Solve(Stored(f), nullptr, D("0"), D("3"), D("1"));
  ASSERT_EQ(o.code, 0);
  ASSERT_EQ(o.texts.size(), 1u);
  EXPECT_EQ(o.texts[0], "3") << "a root on the upper bound";
  o = Solve(Stored(f), nullptr, D("3"), D("3"), D("3"));
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.texts, std::vector<std::string>{"3"});
}

TEST_F(NumSolveEquationTest, SineRootsAreMultiplesOfPiUpToTheCap) {
  NativeSeamScope seam;
  const NativeFn sine = Real([](DecimalNumber* x) { return BcdSin(x, kAngleRadians); });
  for (int32_t backend : kBackends) {
    BcdSelectBackend(backend);
    const Outcome o = Solve(Stored(sine), nullptr, D("0"), D("100"), D("0"), 1);
    ASSERT_EQ(o.code, 0);
    ASSERT_FALSE(o.roots.empty());
    EXPECT_LE(o.roots.size(), 10u);
    EXPECT_NE(std::find(o.roots.begin(), o.roots.end(), 0.0), o.roots.end());
    // To the backend's last digit: 13 significant digits on the built-in one.
    for (double r : o.roots) EXPECT_NEAR(r, std::round(r / M_PI) * M_PI, 1e-12 * std::max(1.0, r)) << r;
  }
}

TEST_F(NumSolveEquationTest, SineInDegreesGivesExactMultiplesOf180) {
  NativeSeamScope seam;
  const NativeFn sine = Real([](DecimalNumber* x) { return BcdSin(x, kAngleDegrees); });
  const Outcome o = Solve(Stored(sine), nullptr, D("-400"), D("1000"), D("10"), 1, 0);
  ASSERT_EQ(o.code, 0);
  EXPECT_EQ(o.roots.size(), 8u);
  for (const std::string& t : o.texts) {
    const double r = std::stod(t);
    EXPECT_EQ(r, std::round(r / 180) * 180) << t;
  }
}

TEST_F(NumSolveEquationTest, APoleIsNoRoot) {
  NativeSeamScope seam;
  const NativeFn reciprocal = Real([](DecimalNumber* x) { return BcdReciprocal(x); });
  const Outcome o = Solve(Stored(reciprocal), nullptr, D("-10"), D("10"), D("0"));
  EXPECT_EQ(o.code, 27);
  EXPECT_TRUE(o.roots.empty());
}

TEST_F(NumSolveEquationTest, TheStepBudgetEndsWithThree) {
  NativeSeamScope seam;
  // 2 + sin(100 x): never zero, wiggling too fast for the step to grow.
  const NativeFn f = Real([](DecimalNumber* x) {
    const DecimalNumber hundred(100), two(2);
    BcdMultiply(x, &hundred);
    BcdSin(x, kAngleRadians);
    return BcdAdd(x, &two);
  });
  const Outcome o = Solve(Stored(f), nullptr, D("-1E6"), D("1E6"), D("0"));
  EXPECT_EQ(o.code, 3);
}

TEST_F(NumSolveEquationTest, ABreakEndsTheSearch) {
  NativeSeamScope seam;
  SysSetInterruptSource([]() -> uint16_t { return 1; });
  const NativeFn f = Real([](DecimalNumber* x) { return BcdSquare(x); });
  EXPECT_EQ(Solve(Stored(f), nullptr, D("-1"), D("1"), D("0.5")).code, 1);
}

TEST_F(NumSolveEquationTest, AGapInTheDomainIsSteppedOver) {
  NativeSeamScope seam;
  // sqrt(x) - 2 on [-10, 10]: undefined below 0, the root 4.
  const NativeFn f = Real([](DecimalNumber* x) {
    const DecimalNumber zero, two(2);
    if (BcdCompare(x, &zero) == 2) {
      BcdSetUndefined(x);
      return uint16_t{0};
    }
    BcdSqrt(x);
    return BcdSubtract(x, &two);
  });
  const Outcome o = Solve(Stored(f), nullptr, D("-10"), D("10"), D("-5"));
  ASSERT_EQ(o.code, 0);
  EXPECT_EQ(o.texts, std::vector<std::string>{"4"});
}

TEST_F(NumSolveEquationTest, AStartInsideAGapWalksOutOfIt) {
  NativeSeamScope seam;
  // ln(x): not real below 0, its root 1; the search starts at -5.
  const NativeFn ln = Real([](DecimalNumber* x) {
    const DecimalNumber zero;
    if (BcdCompare(x, &zero) != 4) {
      BcdSetUndefined(x);
      return uint16_t{0};
    }
    return BcdLn(x);
  });
  const Outcome o = Solve(Stored(ln), nullptr, D("-10"), D("10"), D("-5"));
  ASSERT_EQ(o.code, 0);
  EXPECT_EQ(o.texts, std::vector<std::string>{"1"});
}

// sin(k x) + a sin(m x) + c, evaluated on the decimals.
NativeFn TwoSines(const char* k, const char* a, const char* m, const char* c) {
  return Real([=](DecimalNumber* x) {
    DecimalNumber s1 = *x, s2 = *x;
    const DecimalNumber dk = D(k), da = D(a), dm = D(m), dc = D(c);
    BcdMultiply(&s1, &dk);
    BcdSin(&s1, kAngleRadians);
    BcdMultiply(&s2, &dm);
    BcdSin(&s2, kAngleRadians);
    BcdMultiply(&s2, &da);
    BcdAdd(&s1, &s2);
    BcdAdd(&s1, &dc);
    *x = s1;
    return uint16_t{0};
  });
}

TEST_F(NumSolveEquationTest, ALongStepAcrossSeveralRootsIsLookedIntoFirst) {
  NativeSeamScope seam;
  // A slow sine with a fast ripple: clusters of three roots that a grown
  // step crosses in one go, the slopes at both ends not explaining the sign
  // change. Every root of the first four clusters is found, in order.
  const NativeFn f = TwoSines("0.2", "0.3", "3", "0.1");
  const double expected[] = {15.7998209266352, 16.9161001140598, 17.4799055275897, 29.6439842762572,
                             30.2077896897871, 31.3240688772117, 47.2157474625331, 48.3320266499577,
                             48.8958320634876, 61.0599108121551};
  for (int32_t backend : kBackends) {
    BcdSelectBackend(backend);
    const Outcome o = Solve(Stored(f), nullptr, D("0"), D("200"), D("0"));
    ASSERT_EQ(o.code, 0) << backend;
    ASSERT_EQ(o.roots.size(), 10u) << backend;
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(o.roots[i], expected[i], 1e-9 * expected[i]) << backend << " " << i;
  }
}

}  // namespace
