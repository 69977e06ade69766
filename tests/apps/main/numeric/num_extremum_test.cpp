// The numeric extremum search through the engine and native functions.
#include "apps/main/numeric/num_extremum.h"

#include "numeric_test_util.h"
#include "numtext/decimal_func.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace numeric_test;

// Searches an interval for the smallest or largest value of a function and checks the place, the
// value and the code returned. Selector 0 asks for the minimum and 1 for the maximum. The function
// is either an expression image with its variable, evaluated by the engine, or a native function
// with a null variable, which needs a NativeSeamScope alive in the test. Every call goes through
// Search, which also checks that set-up flags 2 and 3 are unchanged afterwards, whether or not the
// search succeeded.
class NumExtremumTest : public NumericTest {
 protected:
  // Bounds and precision are taken by value so that tests can pass temporaries, while NumExtremum
  // wants addresses. Only the real part of the value is handed on.
  uint16_t Search(int selector, const uint8_t* f, const uint8_t* var, DecimalNumber lo, DecimalNumber hi,
                  DecimalNumber precision, DecimalNumber* x, DecimalNumber* value, int16_t angle = 1) {
    const uint8_t savedAngle = StupGetFlag(2), savedMode = StupGetFlag(3);
    ComplexDecimal v;
    const uint16_t code = NumExtremum(selector, f, var, &lo, &hi, &precision, angle, 1, x, &v);
    *value = v.re;
    EXPECT_EQ(StupGetFlag(2), savedAngle);
    EXPECT_EQ(StupGetFlag(3), savedMode);
    return code;
  }
};

TEST_F(NumExtremumTest, MinimumOfAParabolaThroughTheEngine) {
  for (int32_t backend : kBackends) {
    BcdSelectBackend(backend);
    // The same as (x - 1)^2 - 1, so the minimum is -1 at x = 1.
    const auto f = Image("x^2-2*x"), var = Image("x");
    DecimalNumber x, v;
    ASSERT_EQ(Search(0, f.data(), var.data(), D("-5"), D("5"), D("6"), &x, &v), 0) << backend;
    EXPECT_EQ(Text(x), "1");
    EXPECT_EQ(Text(v), "-1");
  }
}

// The result has to equal half of pi in every printed digit, which refinement to a few decimals
// would not reach by itself.
TEST_F(NumExtremumTest, MaximumOfSineSnapsToHalfPi) {
  NativeSeamScope seam;
  const NativeFn sine = Real([](DecimalNumber* x) { return BcdSin(x, kAngleRadians); });
  for (int32_t backend : kBackends) {
    BcdSelectBackend(backend);
    DecimalNumber x, v, halfPi;
    ASSERT_EQ(Search(1, Stored(sine), nullptr, D("0"), D("4"), D("4"), &x, &v), 0);
    BcdSetPi(&halfPi);
    const DecimalNumber two(2);
    BcdDivide(&halfPi, &two);
    EXPECT_EQ(Text(x), Text(halfPi)) << backend;
    EXPECT_EQ(Text(v), "1");
  }
}

TEST_F(NumExtremumTest, SearchesOnlyWhereTheFunctionIsFinite) {
  NativeSeamScope seam;
  // sqrt(x + 2) - x: undefined below -2, its maximum 2.25 at x = -1.75.
  const NativeFn f = Real([](DecimalNumber* x) {
    DecimalNumber s = *x;
    const DecimalNumber two(2);
    BcdAdd(&s, &two);
    const DecimalNumber zero;
    // A comparison result of 2 means less. Code 17 marks a point outside the domain, which the
    // search passes over; compare code 39 further down, which ends it.
    if (BcdCompare(&s, &zero) == 2) return BcdSetError(17, x);
    BcdSqrt(&s);
    BcdSubtract(&s, x);
    *x = s;
    return uint16_t{0};
  });
  DecimalNumber x, v;
  ASSERT_EQ(Search(1, Stored(f), nullptr, D("-5"), D("5"), D("6"), &x, &v), 0);
  // At a maximum the curve is flat, so an error of 2E-6 in x changes the value by only about
  // 4E-12. The value can therefore be held to a much tighter limit than x.
  EXPECT_NEAR(ToDouble(x), -1.75, 2e-6);
  EXPECT_NEAR(ToDouble(v), 2.25, 1e-9);
}

TEST_F(NumExtremumTest, InfiniteBounds) {
  NativeSeamScope seam;
  const NativeFn identity = Real([](DecimalNumber*) { return uint16_t{0}; });
  const NativeFn negSquare = Real([](DecimalNumber* x) {
    BcdSquare(x);
    return BcdNegate(x);
  });
  DecimalNumber lo, hi, x, v;
  BcdSetMinusInfinity(&lo);
  BcdSetPlusInfinity(&hi);
  // The identity falls without end towards the lower bound, so both place and value are minus
  // infinity, reported as a result and not as an error.
  ASSERT_EQ(Search(0, Stored(identity), nullptr, lo, D("0"), D("4"), &x, &v), 0);
  EXPECT_EQ(BcdClassify(&x), kDecimalMinusInfinity);
  EXPECT_EQ(BcdClassify(&v), kDecimalMinusInfinity);
  // Here only the range is infinite: -x^2 is largest at the lower bound itself, so bounds have to
  // be candidates too.
  ASSERT_EQ(Search(1, Stored(negSquare), nullptr, D("0"), hi, D("4"), &x, &v), 0);
  EXPECT_EQ(Text(x), "0");
  EXPECT_EQ(Text(v), "0");
}

TEST_F(NumExtremumTest, ArgumentsAreChecked) {
  NativeSeamScope seam;
  const NativeFn identity = Real([](DecimalNumber*) { return uint16_t{0}; });
  DecimalNumber x, v, truth;
  BcdSetTrue(&truth);
  // An empty range gives 16. A precision has to be a whole number, with 0 and 10 already out of
  // range, and a truth value is no bound; these give 8.
  EXPECT_EQ(Search(0, Stored(identity), nullptr, D("1"), D("1"), D("4"), &x, &v), 16);
  EXPECT_EQ(Search(0, Stored(identity), nullptr, D("0"), D("1"), D("10"), &x, &v), 8);
  EXPECT_EQ(Search(0, Stored(identity), nullptr, D("0"), D("1"), D("2.5"), &x, &v), 8);
  EXPECT_EQ(Search(0, Stored(identity), nullptr, D("0"), D("1"), D("0"), &x, &v), 8);
  EXPECT_EQ(Search(0, Stored(identity), nullptr, truth, D("1"), D("4"), &x, &v), 8);
  // Fails at every point; its code comes back unchanged and is left in x as well.
  const NativeFn failing = [](ComplexDecimal*) { return 39; };
  EXPECT_EQ(Search(0, Stored(failing), nullptr, D("0"), D("1"), D("4"), &x, &v), 39);
  EXPECT_EQ(BcdGetError(&x), 39);
}

TEST_F(NumExtremumTest, ABreakEndsTheSearch) {
  NativeSeamScope seam;
  // Reports a break whenever it is asked, so the search has to stop with code 1 instead of a
  // result.
  SysSetInterruptSource([]() -> uint16_t { return 1; });
  const NativeFn square = Real([](DecimalNumber* x) { return BcdSquare(x); });
  DecimalNumber x, v;
  EXPECT_EQ(Search(0, Stored(square), nullptr, D("-1"), D("1"), D("4"), &x, &v), 1);
}

TEST_F(NumExtremumTest, PrecisionSetsTheLastRefinementStep) {
  NativeSeamScope seam;
  DecimalNumber smallest;
  BcdSetPlusInfinity(&smallest);
  const NativeFn f = Real([&](DecimalNumber* x) {
    // (x - 0.3)^2 + 1 on [0, 100]: grid step 1, the minimum between grid points.
    const DecimalNumber shift = D("0.3"), one(1);
    BcdSubtract(x, &shift);
    BcdSquare(x);
    BcdAdd(x, &one);
    return uint16_t{0};
  });
  DecimalNumber x, v;
  // Precision 1 refines down to steps of 0.1. From 0 these hit 0.3 exactly.
  ASSERT_EQ(Search(0, Stored(f), nullptr, D("0"), D("100"), D("1"), &x, &v), 0);
  EXPECT_EQ(Text(x), "0.3") << "found at step 0.1, no finer";
  // From 0.01 the steps reach 0.21 and 0.31 but not 0.3, and 0.31 is the closer of the two.
  ASSERT_EQ(Search(0, Stored(f), nullptr, D("0.01"), D("100"), D("1"), &x, &v), 0);
  EXPECT_EQ(Text(x), "0.31") << "the grid from 0.01 and steps of 0.1 stop at 0.31";
}

}}  // namespace
