// The bounded root finder through the engine and through native functions.
#include "apps/main/numeric/num_solve_bounded.h"

#include "apps/main/numeric/numeric_complex.h"
#include "numeric_test_util.h"
#include "numtext/decimal_func.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace numeric_test;

// Looks for an x between two bounds at which a left and a right side are equal, starting from a
// guess. The sides are expression images with a variable, or native functions with a null
// variable, which need a NativeSeamScope alive in the test. Most native tests use a constant zero
// as the right side, so the solution is a root of the left. Mode 0 may try further starts when the
// guess leads nowhere; mode 1 may not. Solve wraps each call and checks that set-up flags 2 and 3
// are put back, also after an error.
class NumSolveBoundedTest : public NumericTest {
 protected:
  // The return code with the three outputs: the solution and what each side gives there. After an
  // error x holds the code instead of a solution.
  struct Outcome {
    int code;
    DecimalNumber x, left, right;
  };

  // Takes the numbers by value so that tests can pass temporaries, while NumSolveBounded wants
  // addresses. Angle unit and complex mode are passed as 1 and 1, whatever the flags say outside.
  Outcome Solve(int16_t mode, const uint8_t* left, const uint8_t* right, const uint8_t* var, DecimalNumber lo,
                DecimalNumber hi, DecimalNumber guess, DecimalNumber tol = D("1E-10")) {
    Outcome o{};
    const uint8_t angle = StupGetFlag(2), complexMode = StupGetFlag(3);
    o.code = NumSolveBounded(mode, left, right, var, &lo, &hi, 1, 1, &guess, &o.x, &o.left, &o.right, &tol);
    EXPECT_EQ(StupGetFlag(2), angle) << "angle unit restored";
    EXPECT_EQ(StupGetFlag(3), complexMode) << "complex mode restored";
    return o;
  }
};

TEST_F(NumSolveBoundedTest, SquareRootOfTwoThroughTheEngine) {
  for (int32_t backend : kBackends) {
    BcdSelectBackend(backend);
    const auto left = Image("x^2"), right = Image("2"), var = Image("x");
    // The bounds leave out the other root, -sqrt(2), so only one answer is right.
    const Outcome o = Solve(0, left.data(), right.data(), var.data(), D("0"), D("10"), D("1"));
    ASSERT_EQ(o.code, 0) << backend;
    EXPECT_NEAR(ToDouble(o.x), std::sqrt(2.0), 1e-12) << backend;
    // The sides are evaluated at the solution found, so the left one is only close to 2, while the
    // constant right side is exactly 2.
    EXPECT_NEAR(ToDouble(o.left), 2.0, 1e-12);
    EXPECT_EQ(Text(o.right), "2");
  }
}

TEST_F(NumSolveBoundedTest, RootsAtZeroAndShortDecimalsAreExact) {
  NativeSeamScope seam;
  const NativeFn zero = Real([](DecimalNumber* x) { BcdSetZero(x); return uint16_t{0}; });
  // x^3 + x: the iterate comes within 1e-12 of 0.
  const NativeFn cubic = Real([](DecimalNumber* x) {
    // Works on a copy: c becomes x^2, then x^3, while x is still needed for the product and the
    // final sum.
    DecimalNumber c = *x;
    BcdSquare(&c);
    BcdMultiply(&c, x);
    return BcdAdd(x, &c);
  });
  // 8x - 1: the root 0.125 is snapped.
  const NativeFn linear = Real([](DecimalNumber* x) {
    const DecimalNumber eight(8), one(1);
    BcdMultiply(x, &eight);
    return BcdSubtract(x, &one);
  });
  for (int32_t backend : kBackends) {
    BcdSelectBackend(backend);
    Outcome o = Solve(0, Stored(cubic), Stored(zero), nullptr, D("-5"), D("5"), D("0.7"));
    ASSERT_EQ(o.code, 0);
    // Compared as text, so a leftover such as 1E-13 would fail: the result has to be exactly 0.
    EXPECT_EQ(Text(o.x), "0");
    o = Solve(0, Stored(linear), Stored(zero), nullptr, D("-5"), D("5"), D("3"));
    ASSERT_EQ(o.code, 0);
    // 1 / 8 is a short decimal, and it has to come out without stray digits in the last places.
    EXPECT_EQ(Text(o.x), "0.125");
  }
}

TEST_F(NumSolveBoundedTest, BoundsAreCheckedFirst) {
  NativeSeamScope seam;
  // Both sides are zero, so any x would solve the equation. A code other than 0 can only come from
  // the check of the bounds.
  const NativeFn f = Real([](DecimalNumber* x) { BcdSetZero(x); return uint16_t{0}; });
  DecimalNumber truth;
  BcdSetTrue(&truth);
  // Equal and reversed bounds give 16, and a truth value as a bound gives 8.
  struct Case {
    DecimalNumber lo, hi;
    int code;
  } cases[] = {{D("1"), D("1"), 16}, {D("2"), D("1"), 16}, {truth, D("1"), 8}};
  for (const Case& c : cases) {
    const Outcome o = Solve(0, Stored(f), Stored(f), nullptr, c.lo, c.hi, D("0"));
    EXPECT_EQ(o.code, c.code);
    EXPECT_EQ(BcdGetError(&o.x), c.code);
  }
  DecimalNumber error;
  // A bound that is itself an error passes its own code on, in place of a code for bad bounds.
  BcdSetError(44, &error);
  EXPECT_EQ(Solve(0, Stored(f), Stored(f), nullptr, error, D("1"), D("0")).code, 44);
}

TEST_F(NumSolveBoundedTest, InfiniteBoundsAreAccepted) {
  NativeSeamScope seam;
  const NativeFn f = Real([](DecimalNumber* x) {
    const DecimalNumber three(3);
    return BcdSubtract(x, &three);
  });
  const NativeFn zero = Real([](DecimalNumber* x) { BcdSetZero(x); return uint16_t{0}; });
  DecimalNumber lo, hi;
  BcdSetMinusInfinity(&lo);
  BcdSetPlusInfinity(&hi);
  // With both bounds infinite there is no interval to divide, so the search has to go by the
  // guess, 100, and work its way down to 3.
  const Outcome o = Solve(0, Stored(f), Stored(zero), nullptr, lo, hi, D("100"));
  ASSERT_EQ(o.code, 0);
  EXPECT_EQ(Text(o.x), "3");
}

TEST_F(NumSolveBoundedTest, AnEngineErrorAtTheStartEndsTheSearchWithIt) {
  NativeSeamScope seam;
  // Fails at every point, so no start can succeed. The code is passed on and not replaced by one
  // for a root not found.
  const NativeFn failing = [](ComplexDecimal*) { return 39; };
  const NativeFn zero = Real([](DecimalNumber* x) { BcdSetZero(x); return uint16_t{0}; });
  const Outcome o = Solve(0, Stored(failing), Stored(zero), nullptr, D("0"), D("1"), D("0.5"));
  EXPECT_EQ(o.code, 39);
  EXPECT_EQ(BcdGetError(&o.x), 39);
}

TEST_F(NumSolveBoundedTest, ARootOutsideTheBoundsIsRejected) {
  NativeSeamScope seam;
  // (x - 5)(x + 2): a start at 4 finds 5, outside [-10, 0]; a later start finds -2.
  const NativeFn f = Real([](DecimalNumber* x) {
    DecimalNumber a = *x, b = *x;
    const DecimalNumber five(5), two(2);
    BcdSubtract(&a, &five);
    BcdAdd(&b, &two);
    BcdMultiply(&a, &b);
    *x = a;
    return 0;
  });
  const NativeFn zero = Real([](DecimalNumber* x) { BcdSetZero(x); return uint16_t{0}; });
  // The guess 4 lies outside the bounds itself, which is no error. The root 5 near it is refused,
  // and since mode 0 allows further starts, -2 is still found.
  const Outcome o = Solve(0, Stored(f), Stored(zero), nullptr, D("-10"), D("0"), D("4"));
  ASSERT_EQ(o.code, 0);
  EXPECT_EQ(Text(o.x), "-2");
}

TEST_F(NumSolveBoundedTest, ModeOneHasNoFurtherStart) {
  NativeSeamScope seam;
  // x^2 + 1 has no real root: the start fails.
  const NativeFn f = Real([](DecimalNumber* x) {
    const DecimalNumber one(1);
    BcdSquare(x);
    return BcdAdd(x, &one);
  });
  const NativeFn zero = Real([](DecimalNumber* x) { BcdSetZero(x); return uint16_t{0}; });
  // With no root and no further start, the failure has to show in the code. Either 27 or 29 is
  // accepted, as which one comes depends on how the iteration ends.
  Outcome o = Solve(1, Stored(f), Stored(zero), nullptr, D("-1E20"), D("1E20"), D("3"));
  EXPECT_TRUE(o.code == 27 || o.code == 29) << o.code;
  DecimalNumber undefined;
  BcdSetUndefined(&undefined);
  // In mode 1 the guess is the only start, so an undefined one leaves nothing to iterate from.
  o = Solve(1, Stored(f), Stored(zero), nullptr, D("-1"), D("1"), undefined);
  EXPECT_EQ(o.code, 27) << "no iterate without a guess";
  // Outside the bounds a failing mode-1 start is 27.
  o = Solve(1, Stored(f), Stored(zero), nullptr, D("100"), D("101"), D("100.5"));
  EXPECT_TRUE(o.code == 27 || o.code == 29);
  // With code 29 x still holds a number, and that has to lie within the bounds. With 27 nothing is
  // asked of x here.
  if (o.code == 29) {
    EXPECT_GE(ToDouble(o.x), 100);
    EXPECT_LE(ToDouble(o.x), 101);
  }
}

TEST_F(NumSolveBoundedTest, SetUpFlagsAreRestoredAndTheRanFlagSet) {
  NativeSeamScope seam;
  // Chosen to differ from the 1 and 1 that Solve passes, so that both the switch for the call and
  // the return to the old values can be seen.
  StupSetFlag(2, 0);
  StupSetFlag(3, 2);
  // Cleared first, so that the 1 at the end can only come from this search.
  NumSolveClearRanFlag();
  const NativeFn f = Real([](DecimalNumber* x) {
    // Checked from inside the function, at every evaluation, since the flags are put back by the
    // time the call returns.
    EXPECT_EQ(StupGetFlag(2), 1) << "held for the call";
    EXPECT_EQ(StupGetFlag(3), 1);
    const DecimalNumber seven(7);
    return BcdSubtract(x, &seven);
  });
  const NativeFn zero = Real([](DecimalNumber* x) { BcdSetZero(x); return uint16_t{0}; });
  EXPECT_EQ(Solve(0, Stored(f), Stored(zero), nullptr, D("0"), D("10"), D("1")).code, 0);
  EXPECT_EQ(StupGetFlag(2), 0);
  EXPECT_EQ(StupGetFlag(3), 2);
  EXPECT_EQ(NumSolveGetRanFlag(), 1u);
}

TEST_F(NumSolveBoundedTest, APendingBreakEndsTheSearch) {
  NativeSeamScope seam;
  // Reports a break whenever it is asked. The equation is an easy one with root 7, so code 1 shows
  // that the break wins over a root within reach.
  SysSetInterruptSource([]() -> uint16_t { return 1; });
  const NativeFn f = Real([](DecimalNumber* x) {
    const DecimalNumber seven(7);
    return BcdSubtract(x, &seven);
  });
  const NativeFn zero = Real([](DecimalNumber* x) { BcdSetZero(x); return uint16_t{0}; });
  const Outcome o = Solve(0, Stored(f), Stored(zero), nullptr, D("0"), D("10"), D("1"));
  EXPECT_EQ(o.code, 1);
}

}}  // namespace
