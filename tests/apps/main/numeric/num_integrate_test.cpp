// Numeric integration through the engine and through native integrands.
#include "apps/main/numeric/num_integrate.h"

#include "numeric_test_util.h"
#include "numtext/decimal_func.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace numeric_test;

// Integrates functions over finite and infinite ranges and checks value, code and, in one test,
// the number of evaluations. Integrands are expression images with a variable, or native functions
// with a null variable, which need a NativeSeamScope alive in the test. Integrate wraps the
// adaptive routine and checks that set-up flags 2 and 3 are unchanged afterwards, also when it
// ends with an error. One test calls the 15-point rule under it directly to see its error
// estimate.
class NumIntegrateTest : public NumericTest {
 protected:
  // The bounds and the tolerance are copies, so tests can pass temporaries although NumIntegrate
  // wants addresses.
  uint16_t Integrate(const uint8_t* f, const uint8_t* var, DecimalNumber lo, DecimalNumber hi, DecimalNumber tol,
                     ComplexDecimal* value) {
    const uint8_t angle = StupGetFlag(2), mode = StupGetFlag(3);
    const uint16_t code = NumIntegrate(f, var, &lo, &hi, &tol, 1, 1, value);
    EXPECT_EQ(StupGetFlag(2), angle);
    EXPECT_EQ(StupGetFlag(3), mode);
    return code;
  }
};

TEST_F(NumIntegrateTest, PolynomialsThroughTheEngine) {
  for (int32_t backend : kBackends) {
    BcdSelectBackend(backend);
    const auto square = Image("x^2"), identity = Image("x"), var = Image("x");
    ComplexDecimal v;
    // A tolerance of 0 is allowed and still comes to an end.
    ASSERT_EQ(Integrate(square.data(), var.data(), D("0"), D("3"), D("0"), &v), 0);
    EXPECT_EQ(Text(v.re), "9");
    // Bounds in falling order turn the sign: x from 1 to 0 gives -0.5.
    ASSERT_EQ(Integrate(identity.data(), var.data(), D("1"), D("0"), D("1E-10"), &v), 0);
    EXPECT_EQ(Text(v.re), "-0.5");
  }
}

TEST_F(NumIntegrateTest, OnePanelWithAZeroErrorEstimateForWhatTheRuleIntegratesExactly) {
  NativeSeamScope seam;
  BcdSelectBackend(kBcdBackendHandheld);  // 15 digits: the rule's weights are exact to its last one
  int evaluations = 0;
  const NativeFn square = Real([&](DecimalNumber* x) {
    ++evaluations;
    return BcdSquare(x);
  });
  ComplexDecimal result;
  DecimalNumber half, error;
  // Called directly for its error estimate. A parabola is integrated exactly by such a rule, so
  // the estimate is 0; half is half the width of [0, 3].
  ASSERT_EQ(NumIntegrateKronrod15(Stored(square), nullptr, false, D("0"), D("3"), &result, &half, &error), 0);
  EXPECT_EQ(Text(error), "0");
  EXPECT_EQ(Text(half), "1.5");
  // The direct call has counted its evaluations too, so the counter starts again.
  evaluations = 0;
  ComplexDecimal v;
  ASSERT_EQ(Integrate(Stored(square), nullptr, D("0"), D("3"), D("1E-10"), &v), 0);
  EXPECT_EQ(Text(v.re), "9");
  EXPECT_EQ(evaluations, 2 + 15) << "the two bounds, then one panel";
}

// With x = tan t the infinite range becomes a finite one, and 1 / (x^2 + 1) times the derivative
// of tan t is the constant 1. The integrals are differences of arctangents: pi over the whole line
// and pi / 2 from 0 up.
TEST_F(NumIntegrateTest, InfiniteRangesThroughTheTangent) {
  NativeSeamScope seam;
  const NativeFn lorentz = Real([](DecimalNumber* x) {
    const DecimalNumber one(1);
    BcdSquare(x);
    BcdAdd(x, &one);
    return BcdReciprocal(x);
  });
  DecimalNumber lo, hi;
  BcdSetMinusInfinity(&lo);
  BcdSetPlusInfinity(&hi);
  ComplexDecimal v;
  for (int32_t backend : kBackends) {
    BcdSelectBackend(backend);
    // Eleven significant digits, as the routine promises.
    ASSERT_EQ(Integrate(Stored(lorentz), nullptr, lo, hi, D("1E-12"), &v), 0);
    EXPECT_EQ(Text(v.re), "3.1415926536") << backend;
    ASSERT_EQ(Integrate(Stored(lorentz), nullptr, D("0"), hi, D("1E-12"), &v), 0);
    EXPECT_EQ(Text(v.re), "1.5707963268") << backend;
    // Runs from plus infinity down to 1: pi / 4 - pi / 2 = -pi / 4.
    ASSERT_EQ(Integrate(Stored(lorentz), nullptr, hi, D("1"), D("1E-12"), &v), 0);
    EXPECT_NEAR(ToDouble(v.re), -M_PI / 4, 1e-10) << "an infinite lower bound of plus infinity";
  }
}

TEST_F(NumIntegrateTest, TolerancesAndBounds) {
  NativeSeamScope seam;
  const NativeFn one = Real([](DecimalNumber* x) { *x = DecimalNumber(1); return uint16_t{0}; });
  ComplexDecimal v;
  // Tolerances that are negative or infinite give 8, as does a truth value for a bound.
  EXPECT_EQ(Integrate(Stored(one), nullptr, D("0"), D("1"), D("-1"), &v), 8);
  DecimalNumber inf, truth, undefined;
  BcdSetPlusInfinity(&inf);
  BcdSetTrue(&truth);
  BcdSetUndefined(&undefined);
  EXPECT_EQ(Integrate(Stored(one), nullptr, D("0"), D("1"), inf, &v), 8);
  EXPECT_EQ(Integrate(Stored(one), nullptr, truth, D("1"), D("0"), &v), 8);
  // An undefined bound is not an error: the code is 0 and the undefined shows in the value, so a
  // caller has to check both.
  EXPECT_EQ(Integrate(Stored(one), nullptr, undefined, D("1"), D("0"), &v), 0);
  EXPECT_EQ(BcdClassify(&v.re), kDecimalUndefined);
  // Equal bounds give 0 without an error, unlike in the extremum search, where they are refused.
  ASSERT_EQ(Integrate(Stored(one), nullptr, D("2"), D("2"), D("0"), &v), 0);
  EXPECT_EQ(Text(v.re), "0");
}

TEST_F(NumIntegrateTest, AnUndefinedNodeGives27AndAnErrorItsCode) {
  NativeSeamScope seam;
  // Undefined at the centre node 0.5 of [0, 1].
  const NativeFn hole = Real([](DecimalNumber* x) {
    const DecimalNumber half = D("0.5");
    // A comparison result of 1 means equal. The function reports success and only its value is
    // undefined, which the integration turns into code 27; an error code such as 39 below is
    // passed on as it is.
    if (BcdCompare(x, &half) == 1) BcdSetUndefined(x);
    return uint16_t{0};
  });
  ComplexDecimal v;
  EXPECT_EQ(Integrate(Stored(hole), nullptr, D("0"), D("1"), D("0"), &v), 27);
  const NativeFn failing = [](ComplexDecimal* z) { return z->re == D("0.5") ? 39 : 0; };
  EXPECT_EQ(Integrate(Stored(failing), nullptr, D("0"), D("1"), D("0"), &v), 39);
}

TEST_F(NumIntegrateTest, ABreakEndsTheIntegration) {
  NativeSeamScope seam;
  // Reports a break whenever it is asked, so the integration ends with code 1 before it has a
  // value.
  SysSetInterruptSource([]() -> uint16_t { return 1; });
  const NativeFn f = Real([](DecimalNumber* x) { return BcdSin(x, kAngleRadians); });
  ComplexDecimal v;
  EXPECT_EQ(Integrate(Stored(f), nullptr, D("0"), D("10"), D("1E-10"), &v), 1);
}

TEST_F(NumIntegrateTest, AnOscillatingIntegrandRunsIntoTheEvaluationLimit) {
  NativeSeamScope seam;
  // sin(1 / x) from 1E-5 to 1: the argument runs from 100000 down to 1, nearly 16000 periods
  // crowded towards the lower bound. Splitting cannot resolve them all, and the limit ends it with
  // code 29.
  const NativeFn f = Real([](DecimalNumber* x) {
    BcdReciprocal(x);
    return BcdSin(x, kAngleRadians);
  });
  ComplexDecimal v;
  EXPECT_EQ(Integrate(Stored(f), nullptr, D("1E-5"), D("1"), D("1E-10"), &v), 29);
}

}}  // namespace
