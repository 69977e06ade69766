// The numeric equation solver driver through the engine and native functions.
#include "apps/main/numeric/num_solve_equation.h"

#include <algorithm>
#include <cmath>

#include "cas/core/app_entry.h"
#include "cas/core/cas_memory.h"
#include "cas/core/numeric_services.h"
#include "numeric_test_util.h"
#include "numtext/decimal_func.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace numeric_test;

class NumSolveEquationTest : public NumericTest {
 protected:
  struct Outcome {
    uint16_t code;
    std::vector<double> roots;
    std::vector<std::string> texts;
    double guess;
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
    o.guess = ToDouble(guess);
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

TEST_F(NumSolveEquationTest, EvaluationsThroughTheEngineGiveTheirMemoryBack) {
  // Each evaluation's trees go back when its value is out: more of them
  // within one calculation than the default engine heap would hold the trees
  // of, and the heap is as it was after each.
  ASSERT_EQ(CasGetHeapUnits(), 4);
  const auto f = Image("x^4-3*x^3+x-7"), var = Image("x");
  ComplexDecimal z{D("1.5"), DecimalNumber()};
  ASSERT_EQ(CasApiEvalAtComplex(f.data(), var.data(), &z), 0);
  const uint32_t top = CasHeapTopSize();
  for (int i = 0; i < 400; ++i) {
    z = ComplexDecimal{D(0.01 * i - 1.5), DecimalNumber()};
    ASSERT_EQ(CasApiEvalAtComplex(f.data(), var.data(), &z), 0) << i;
    ASSERT_EQ(CasApiEvalAtComplexSimplified(f.data(), var.data(), &z), 0) << i;
    ASSERT_EQ(CasHeapTopSize(), top) << i;
  }
  EXPECT_EQ(CasHeapCheck(), nullptr);
  // A whole search on that heap: the driver evaluates far more often than
  // the heap would hold the trees of.
  const Outcome o = Solve(f.data(), var.data(), D("-10"), D("10"), D("0"));
  ASSERT_EQ(o.code, 0);
  EXPECT_EQ(o.roots.size(), 2u);
  EXPECT_EQ(CasHeapTopSize(), top);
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

// sqrt(sin(x)) in degrees has the gap (1260, 1440): its root 1260
// is the gap's edge, which a trigonometric search snaps onto the multiple of
// 180 where the sine is exactly 0.
TEST_F(NumSolveEquationTest, TrigonometricGapEdgesSnapOntoMultiplesOf180) {
  NativeSeamScope seam;
  const NativeFn f = Real([](DecimalNumber* x) {
    if (const uint16_t code = BcdSin(x, kAngleDegrees)) return code;
    if (x->IsNegative()) {
      BcdSetUndefined(x);
      return uint16_t{0};
    }
    return BcdSqrt(x);
  });
  const Outcome trig = Solve(Stored(f), nullptr, D("1100"), D("1300"), D("1150"), 1, 0);
  ASSERT_EQ(trig.code, 0);
  EXPECT_EQ(trig.texts, std::vector<std::string>{"1260"});
  // Without the snapping the edges, where f is about 1E-7 and never changes
  // sign, are no roots at all.
  const Outcome plain = Solve(Stored(f), nullptr, D("1100"), D("1300"), D("1150"), 0, 0);
  EXPECT_TRUE(plain.roots.empty()) << plain.code;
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

TEST_F(NumSolveEquationTest, ASignChangeAgainstTheSlopesIsLookedIntoInTheMiddle) {
  NativeSeamScope seam;
  BcdSelectBackend(kBcdBackendHandheld);
  // A slow sine with a fast ripple, whose clusters of roots are crossed by
  // steps whose end slopes do not explain the sign change. Looking into the
  // middle of such a step first gives exactly the cluster near 110 (refining
  // the long step instead also collects three roots near 124).
  const NativeFn f = TwoSines("0.2", "0.4", "2", "0.1");
  const Outcome o = Solve(Stored(f), nullptr, D("0"), D("200"), D("0"));
  ASSERT_EQ(o.code, 0);
  const double expected[] = {108.848038518997, 109.784662407897, 111.3103426428};
  ASSERT_EQ(o.roots.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(o.roots[i], expected[i], 1e-9 * expected[i]) << i;
}

TEST_F(NumSolveEquationTest, AWalkStuckInReversalsRestartsFromTheBoundedFindersRoot) {
  NativeSeamScope seam;
  // sin(x / 100) - 0.3 with a ripple whose slope outweighs the sine's: the
  // walk from 0 turns more than 20 times before any root, hands the rest of
  // the range to the bounded finder and searches again from its root, which
  // becomes the guess; 29.53 below it lies behind further reversals.
  const NativeFn f = TwoSines("0.01", "0.015", "3", "-0.3");
  const Outcome o = Solve(Stored(f), nullptr, D("0"), D("200"), D("0"));
  ASSERT_EQ(o.code, 0);
  ASSERT_EQ(o.roots.size(), 2u);
  EXPECT_NEAR(o.roots[0], 30.3416385907895, 1e-9);
  EXPECT_NEAR(o.roots[1], 31.2443447038552, 1e-9);
  EXPECT_EQ(o.guess, o.roots[0]);
}

TEST_F(NumSolveEquationTest, FarOutOneLookTenDecadesAheadFindsTheRoot) {
  NativeSeamScope seam;
  // x^2 (1 - x / r): growing steadily for many decades before it turns back
  // to its root r. The walk alone gives up on the growth; a look at x * 1e10
  // sees the sign change and refines it. With r = 1e8 the curvature turns
  // within one long step, the walk steps back and goes on with short steps,
  // whose tiny relative changes must not end the sweep.
  for (const char* root : {"1E8", "1E15"}) {
    DecimalNumber k = D(root);
    BcdReciprocal(&k);
    const NativeFn f = Real([k](DecimalNumber* x) {
      const DecimalNumber one(1);
      DecimalNumber square = *x, factor = one, scaled = *x;
      BcdSquare(&square);
      BcdMultiply(&scaled, &k);
      BcdSubtract(&factor, &scaled);
      BcdMultiply(&square, &factor);
      *x = square;
      return uint16_t{0};
    });
    const double r = ToDouble(D(root));
    for (int32_t backend : kBackends) {
      BcdSelectBackend(backend);
      const Outcome o = Solve(Stored(f), nullptr, D("1"), D("1E20"), D("1"));
      ASSERT_EQ(o.code, 0) << root << " " << backend;
      ASSERT_EQ(o.roots.size(), 1u) << root << " " << backend;
      EXPECT_NEAR(o.roots[0], r, r * 1e-9) << root << " " << backend;
    }
  }
}

// A function of double precision behind the seam; not-a-number and
// infinities are undefined values.
NativeFn Smooth(double (*g)(double)) {
  return Real([g](DecimalNumber* x) {
    const double v = g(ToDouble(*x));
    if (!std::isfinite(v)) {
      BcdSetUndefined(x);
      return uint16_t{0};
    }
    char text[40];
    std::snprintf(text, sizeof text, "%.14E", v);
    *x = D(text);
    return uint16_t{0};
  });
}

TEST_F(NumSolveEquationTest, GapsAreWalkedBackToTheirEdgeAndCrossed) {
  NativeSeamScope seam;
  struct Case {
    const char* name;
    double (*f)(double);
    const char* lo;
    const char* hi;
    const char* guess;
    std::vector<double> roots;  // in the order found
  };
  const double r5 = std::sqrt(5 - std::sqrt(17.0)), r5b = std::sqrt(5 + std::sqrt(17.0));
  const Case cases[] = {
      // The step lands in the gap past a root beside its edge: the walk back
      // finds the edge, whose sign differs from the point before the gap.
      {"sqrt(2-x)-0.05", [](double x) { return x > 2 ? NAN : std::sqrt(2 - x) - 0.05; }, "0", "10", "0", {1.9975}},
      // The downward sweep crosses the gap (-1, 1) and restarts at its far
      // edge, not where the walk's growing steps came out.
      {"ln(x^2-1)", [](double x) { return x * x <= 1 ? NAN : std::log(x * x - 1); }, "-10", "10", "5",
       {std::sqrt(2.0), -std::sqrt(2.0)}},
      {"sqrt(x^2-1)-0.5", [](double x) { return x * x <= 1 ? NAN : std::sqrt(x * x - 1) - 0.5; }, "-10", "10",
       "5", {std::sqrt(1.25), -std::sqrt(1.25)}},
      // Two gaps on the way down: after crossing the first, the second is
      // walked back to its edge too, where the root before it lies.
      {"ln((x^2-1)(x^2-9))",
       [](double x) {
         const double v = (x * x - 1) * (x * x - 9);
         return v <= 0 ? NAN : std::log(v);
       },
       "-10", "10", "5", {r5b, r5, -r5, -r5b}},
      // Starting inside a gap: the walk forward, and the edge at 0 is no root.
      {"sqrt(x)(x-4)", [](double x) { return x < 0 ? NAN : std::sqrt(x) * (x - 4); }, "-10", "10", "-5", {4}},
  };
  for (const Case& c : cases) {
    const NativeFn f = Smooth(c.f);
    for (int32_t backend : kBackends) {
      BcdSelectBackend(backend);
      const Outcome o = Solve(Stored(f), nullptr, D(c.lo), D(c.hi), D(c.guess));
      ASSERT_EQ(o.code, 0) << c.name << " " << backend;
      ASSERT_EQ(o.roots.size(), c.roots.size()) << c.name << " " << backend;
      for (size_t i = 0; i < c.roots.size(); ++i)
        EXPECT_NEAR(o.roots[i], c.roots[i], 1e-12 * std::abs(c.roots[i])) << c.name << " " << backend << " " << i;
    }
  }
}

TEST_F(NumSolveEquationTest, FMovingAgainstItsSlopesSendsTheWalkBack) {
  NativeSeamScope seam;
  struct Case {
    double (*f)(double);
    double roots[2];  // mpmath
  };
  const Case cases[] = {
      // Rising gently but for a narrow well that dips below zero: f falls
      // between two steps whose slopes both say it rises.
      {[](double x) { return 1 - 1.2 * std::exp(-100 * (x - 3) * (x - 3)) + 0.01 * x; },
       {2.9608665407555, 3.03903637181544}},
      // Falling gently towards zero, but a well and then a step up lie between
      // two steps: f ends higher although both slopes say it falls.
      {[](double x) {
         return 1 - 0.01 * x - 1.2 * std::exp(-100 * (x - 3) * (x - 3)) + 0.15 * (1 + std::tanh(20 * (x - 3.3)));
       },
       {2.95392337256740, 3.04617844605938}},
      // Flat, then a well whose floor lies below zero between two steps that
      // both stay above: the walk comes back towards the well's floor with
      // steps that stay short of it until the sign change.
      {[](double x) { return 1.05 - 1.2 * std::exp(-50 * (x - 3) * (x - 3)); }, {2.94832188226637, 3.05167811773362}},
  };
  for (const Case& c : cases) {
    const NativeFn f = Smooth(c.f);
    for (int32_t backend : kBackends) {
      BcdSelectBackend(backend);
      const Outcome o = Solve(Stored(f), nullptr, D("0"), D("10"), D("0"));
      ASSERT_EQ(o.code, 0) << backend;
      ASSERT_EQ(o.roots.size(), 2u) << backend;
      EXPECT_NEAR(o.roots[0], c.roots[0], 1e-11) << backend;
      EXPECT_NEAR(o.roots[1], c.roots[1], 1e-11) << backend;
    }
  }
}

}}  // namespace



