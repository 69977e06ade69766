// Tests of the function objects: the derivative and limit, the interpolant
// through tabulated points, the bisection and golden-section searches with
// their criteria, the adaptive stepper and the searches over an interval,
// and the ending of every one of them on functions that answer special values.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>

#include "apps/geometry/math/geo_curve_search.h"
#include "apps/geometry/math/geo_function.h"
#include "apps/geometry/math/geo_search.h"
#include "apps/geometry/math/geo_stepper.h"
#include "geo_cases.h"
#include "numtext/decimal_value.h"
#include "storage/sys_services.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace geotest;

// A function object from a lambda that counts its evaluations.
class Fn : public GeoRealFunction {
 public:
  explicit Fn(std::function<DecimalNumber(const DecimalNumber&)> f) : f_(std::move(f)) {}
  DecimalNumber EvalY(const DecimalNumber& t) const override {
    ++calls;
    return f_(t);
  }
  GeoRealFunction* Clone() const override { return new Fn(f_); }
  mutable int64_t calls = 0;

 private:
  std::function<DecimalNumber(const DecimalNumber&)> f_;
};

DecimalNumber Sq(const DecimalNumber& t) { return t * t; }
bool Near(const DecimalNumber& got, const std::string& want, const std::string& tolerance) {
  return DecAbs(got - N(want)) <= N(tolerance);
}
DecimalNumber Inf() { return DecimalNumber().SetKind(2); }

class NumericTest : public ::testing::Test {
 protected:
  void TearDown() override { SysResetState(); }
};

}}  // namespace

// ---------------------------------------------------------------- derivative and limit

TEST_F(NumericTest, DerivativesOfSquareAndAbsolute) {
  Fn square([](const DecimalNumber& t) { return Sq(t); });
  Fn absolute([](const DecimalNumber& t) { return DecAbs(t); });
  const DecimalNumber d1 = GeoDerivative(&square, 1).EvalY(N("3"));
  EXPECT_TRUE(Near(d1, "6", "1e-5")) << Show(d1);
  // Each level adds the error of its own limit.
  const DecimalNumber d2 = GeoDerivative(&square, 2).EvalY(N("3"));
  EXPECT_TRUE(Near(d2, "2", "1e-3")) << Show(d2);
  // Both sides settle (-1 and +1): the corner reads as their mean.
  const DecimalNumber corner = GeoDerivative(&absolute, 1).EvalY(N("0"));
  EXPECT_TRUE(Near(corner, "0", "1e-9")) << Show(corner);
  // A clone is of order 1 whatever it was made from.
  std::unique_ptr<GeoRealFunction> clone(GeoDerivative(&square, 2).Clone());
  EXPECT_TRUE(Near(clone->EvalY(N("3")), "6", "1e-5"));
}

TEST_F(NumericTest, DerivativeOrdersOutsideOneToFourAreUndefinedWithoutEvaluating) {
  Fn square([](const DecimalNumber& t) { return Sq(t); });
  for (int order : {0, -1, 5, 30}) {
    SCOPED_TRACE(order);
    EXPECT_EQ(BcdClassify(&static_cast<const DecimalNumber&>(GeoDerivative(&square, order).EvalY(N("3")))),
              kDecimalUndefined);
  }
  EXPECT_EQ(square.calls, 0);
  // Order 4 is still computed.
  GeoDerivative(&square, 4).EvalY(N("1"));
  EXPECT_GT(square.calls, 0);
}

TEST_F(NumericTest, LimitOfAFiniteValueTakesOneEvaluation) {
  Fn f([](const DecimalNumber& t) { return t + N("1"); });
  int32_t status = 0;
  const DecimalNumber v = GeoLimitProbe{&f, N("2"), 0}.Limit(&status);
  EXPECT_EQ(status, 2);
  EXPECT_TRUE(v == N("3"));
  EXPECT_EQ(f.calls, 1);
}

TEST_F(NumericTest, LimitsAtPolesAndOneSidedLimits) {
  Fn reciprocal([](const DecimalNumber& t) { return DecDivideSafe(N("1"), t); });
  int32_t status = 0;
  DecimalNumber v = GeoLimitProbe{&reciprocal, N("0"), 0}.Limit(&status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(BcdClassify(&v), kDecimalUndefined);
  // sin(t)/t at 0, undefined there, from either side alone and from both.
  Fn sinc([](const DecimalNumber& t) { return DecDivideSafe(DecSin(t), t) * (DecIsNearZero(t) ? Inf() : N("1")); });
  for (int side : {-1, 0, 1}) {
    SCOPED_TRACE(side);
    v = GeoLimitProbe{&sinc, N("0"), side}.Limit(&status);
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(Near(v, "1", "1e-6")) << Show(v);
  }
  // A side whose samples are not finite ends at once with that sample.
  Fn rootOf([](const DecimalNumber& t) { return t < N("0") ? Undefined() : DecSqrt(t); });
  v = GeoLimitProbe{&rootOf, N("-1"), 0}.OneSidedLimit(1, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(BcdClassify(&v), kDecimalUndefined);
}

// ---------------------------------------------------------------- interpolation

TEST_F(NumericTest, InterpolationThroughOneTwoAndThreePoints) {
  const DecimalNumber xs[] = {N("1"), N("3"), N("4")};
  const DecimalNumber ys[] = {N("2"), N("8"), N("17")};
  GeoPolyInterpFunction one(xs, ys, 1);
  for (const char* t : {"-5", "1", "7.25"}) EXPECT_TRUE(one.EvalY(N(t)) == N("2")) << t;
  EXPECT_TRUE(one.ErrorEstimate() == N("0"));
  // The line through (1, 2) and (3, 8): 3t - 1.
  GeoPolyInterpFunction two(xs, ys, 2);
  EXPECT_TRUE(two.EvalY(N("0")) == N("-1")) << Show(two.EvalY(N("0")));
  EXPECT_TRUE(two.EvalY(N("2.5")) == N("6.5"));
  // The parabola through (0, 5), (1, 2), (2, 3): 2t^2 - 5t + 5, exactly as
  // fractions give it (every quotient of the tableau is exact in decimals).
  const DecimalNumber px[] = {N("0"), N("1"), N("2")};
  const DecimalNumber py[] = {N("5"), N("2"), N("3")};
  GeoPolyInterpFunction three(px, py, 3);
  RunCases({
      {"parabola at 0.5", [&] { return Out(three.EvalY(N("0.5"))); }, {"3"}},
      {"parabola at -1", [&] { return Out(three.EvalY(N("-1"))); }, {"12"}},
      {"parabola at 10", [&] { return Out(three.EvalY(N("10"))); }, {"155"}},
      {"parabola at 3.5", [&] { return Out(three.EvalY(N("3.5"))); }, {"12"}},
  });
  std::unique_ptr<GeoRealFunction> copy(three.Clone());
  EXPECT_TRUE(copy->EvalY(N("10")) == N("155"));
  EXPECT_TRUE(copy->EvalX(N("10")) == N("10"));
}

TEST_F(NumericTest, InterpolationWithEqualAbscissasAndTies) {
  const DecimalNumber xs[] = {N("1"), N("1")};
  const DecimalNumber ys[] = {N("2"), N("5")};
  GeoPolyInterpFunction same(xs, ys, 2);
  const DecimalNumber v = same.EvalY(N("3"));
  EXPECT_FALSE(GeoIsFiniteValue(v)) << Show(v);
  // Equally near to 0 and 2: the tableau starts from the earlier point, and
  // the value is the line's all the same.
  const DecimalNumber xt[] = {N("0"), N("2")};
  const DecimalNumber yt[] = {N("0"), N("4")};
  GeoPolyInterpFunction tie(xt, yt, 2);
  EXPECT_TRUE(tie.EvalY(N("1")) == N("2"));
  EXPECT_TRUE(tie.ErrorEstimate() == N("2"));  // the correction from y[0] = 0
  GeoPolyInterpFunction none(xt, yt, 0);
  EXPECT_EQ(BcdClassify(&static_cast<const DecimalNumber&>(none.EvalY(N("1")))), kDecimalUndefined);
}

// ---------------------------------------------------------------- searches

TEST_F(NumericTest, RootBisectorFindsTheSquareRootOfTwo) {
  Fn f([](const DecimalNumber& t) { return Sq(t) - N("2"); });
  GeoRange range;
  range.Set(N("0"), N("2"));
  GeoRootBisector bisector(&f, N("1e-10"), N("1e-10"), range);
  DecimalNumber root;
  EXPECT_EQ(bisector.Find(N("0"), N("2"), &root), 2);
  EXPECT_TRUE(Near(root, "1.41421356237", "1e-10")) << Show(root);
  // A value tolerance that the first midpoint meets ends after one step.
  Fn line([](const DecimalNumber& t) { return t - N("1"); });
  GeoRootCriterion criterion(N("1e-10"), N("0.5"));
  GeoBisection search;
  search.Init(N("0"), N("2"), &line, &criterion);
  EXPECT_EQ(search.Step(), 2);
  EXPECT_TRUE(search.m == N("1"));
  // A midpoint where the function is undefined gives up.
  Fn hole([](const DecimalNumber& t) { return t == N("1") ? Undefined() : t - N("1.5"); });
  search.Init(N("0"), N("2"), &hole, &criterion);
  EXPECT_EQ(search.Run(), 1);
}

TEST_F(NumericTest, GoldenSectionRefinesAnExtremum) {
  Fn f([](const DecimalNumber& t) { return Sq(t - N("1")).UnaryMinus(); });
  GeoRange range;
  range.Set(N("0"), N("3"));
  GeoExtremumRefiner refiner(&f, N("1e-8"), range, 1);
  DecimalNumber t, value;
  EXPECT_EQ(refiner.Find(N("0"), N("0.5"), N("3"), &t, &value), 2);
  EXPECT_TRUE(Near(t, "1", "1e-7")) << Show(t);
  EXPECT_TRUE(Near(value, "0", "1e-13")) << Show(value);
  // The inner points come from the five-digit constants.
  GeoExtremumCriterion criterion(N("1e-8"), 1);
  GeoGoldenSearch search;
  search.Init(N("0"), N("1"), &f, &criterion);
  EXPECT_TRUE(search.x[1] == N("0.38197")) << Show(search.x[1]);
  EXPECT_TRUE(search.x[2] == N("0.38197") + N("0.61803") * N("0.38197")) << Show(search.x[2]);
}

TEST_F(NumericTest, BoundaryCriterionClosesOnTheEdgeOfTheDomain) {
  Fn f([](const DecimalNumber& t) { return t < N("1") ? Undefined() : DecSqrt(t - N("1")); });
  GeoBoundaryCriterion criterion(N("1e-9"));
  GeoBisection search;
  search.Init(N("0"), N("4"), &f, &criterion);
  for (int32_t r = 0; r == 0;) {
    r = search.Step();
    // Every step keeps an invalid left end and a valid right end.
    EXPECT_TRUE(GeoIsInvalidValue(search.fa));
    EXPECT_FALSE(GeoIsInvalidValue(search.fb));
  }
  EXPECT_TRUE(Near(search.a, "1", "1e-8")) << Show(search.a);
  EXPECT_TRUE(Near(search.b, "1", "1e-8")) << Show(search.b);
}

// Tolerances that no bracket meets, and brackets whose midpoints no longer
// change at 15 digits, used to loop for ever.
TEST_F(NumericTest, SearchesEndWithinTheirStepBudget) {
  Fn f([](const DecimalNumber& t) { return t - N("1e20"); });
  for (const char* tolerance : {"0", "-1"}) {
    SCOPED_TRACE(tolerance);
    f.calls = 0;
    GeoRootCriterion root(N(tolerance), N(tolerance));
    GeoBisection bisection;
    bisection.Init(N("1e20"), N("1.00000000000001e20"), &f, &root);
    EXPECT_EQ(bisection.Run(), 1);
    GeoBoundaryCriterion boundary(N(tolerance));
    bisection.Init(N("0"), N("1"), &f, &boundary);
    EXPECT_EQ(bisection.Run(), 1);
    GeoExtremumCriterion extremum(N(tolerance), 1);
    GeoGoldenSearch golden;
    golden.Init(N("0"), N("1"), &f, &extremum);
    EXPECT_EQ(golden.Run(), 1);
    EXPECT_LE(f.calls, 3 * (kGeoSearchStepBudget + 4));
  }
}

// ---------------------------------------------------------------- stepper

TEST_F(NumericTest, SlideStepperStartsWithADoubledStart) {
  Fn f([](const DecimalNumber& t) { return t + N("10"); });
  GeoFunctionStepper stepper(N("2"), N("3"), N("0.25"), false, &f);
  EXPECT_EQ(SysBusyFlag(), 1);  // a computation was started
  ASSERT_TRUE(stepper.Next());
  EXPECT_TRUE(stepper.GetT(0) == N("2") && stepper.GetT(1) == N("2") && stepper.GetT(2) == N("2.25"));
  EXPECT_TRUE(stepper.GetY(0) == N("0"));
  EXPECT_TRUE(stepper.GetY(1) == N("12") && stepper.GetY(2) == N("12.25"));
  ASSERT_TRUE(stepper.Next());
  EXPECT_TRUE(stepper.GetT(0) == N("2") && stepper.GetT(1) == N("2.25") && stepper.GetT(2) == N("2.5"));
  EXPECT_TRUE(stepper.GetY(0) == N("12"));
  int windows = 2;
  while (stepper.Next()) ++windows;
  EXPECT_EQ(windows, 5);  // t0 = 2, 2, 2.25, 2.5, 2.75; then 3 is the end
  // Jump mode: each window starts at the last point of the one before.
  GeoFunctionStepper jump(N("0"), N("1"), N("0.25"), true, &f);
  ASSERT_TRUE(jump.Next());
  EXPECT_TRUE(jump.GetT(0) == N("0") && jump.GetT(1) == N("0.25") && jump.GetT(2) == N("0.5"));
  EXPECT_TRUE(jump.GetY(0) == N("10"));
  ASSERT_TRUE(jump.Next());
  EXPECT_TRUE(jump.GetT(0) == N("0.5") && jump.GetT(2) == N("1"));
  EXPECT_FALSE(jump.Next());
}

TEST_F(NumericTest, SmoothStepperShrinksOnBendsAndGrowsOnFlats) {
  Fn line([](const DecimalNumber& t) { return N("3") * t + N("100"); });
  GeoSmoothStepper flat(N("0"), N("100"), N("1"), false, &line, N("1e-3"), N("1e-2"), N("1e-6"), 1);
  ASSERT_TRUE(flat.Next());
  ASSERT_TRUE(flat.Next());
  EXPECT_TRUE(flat.StepSize() > N("1")) << Show(flat.StepSize());
  EXPECT_TRUE(flat.StepSize() < N("2") * flat.MaxStep());  // grown while below the largest step
  Fn kink([](const DecimalNumber& t) { return DecAbs(t - N("0.5")) + N("0.01"); });
  GeoSmoothStepper rough(N("0"), N("1"), N("0.5"), true, &kink, N("1e-3"), N("1e-2"), N("1e-6"), 1);
  ASSERT_TRUE(rough.Next());
  EXPECT_TRUE(rough.StepSize() < N("0.5"));
  EXPECT_TRUE(rough.StepSize() >= rough.MinStep() * N("0.5"));
  // The values always belong to the window's parameters.
  do {
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(rough.GetY(i) == kink.EvalY(rough.GetT(i))) << Show(rough.GetT(i));
  } while (rough.Next());
}

// Far from 0 a step below the resolution of t left t where it was, and a
// walk towards an end it never passes went on for ever.
TEST_F(NumericTest, StepperWalksEndWhenTheyStopMovingOrSpendTheirBudget) {
  Fn f([](const DecimalNumber& t) { return t; });
  GeoFunctionStepper far(N("1e20"), N("2e20"), N("1"), false, &f);
  int windows = 0;
  while (far.Next()) ++windows;
  EXPECT_EQ(windows, 0);
  for (const char* h : {"0", "-1"}) {
    GeoFunctionStepper still(N("0"), N("1"), N(h), true, &f);
    EXPECT_FALSE(still.Next()) << h;
  }
  GeoFunctionStepper endless(N("0"), Inf(), N("1e-3"), false, &f);
  f.calls = 0;
  while (endless.Next()) {}
  EXPECT_LE(endless.Moves(), kGeoStepperBudget);
  EXPECT_LE(f.calls, 2 * kGeoStepperBudget + 2);
}

TEST_F(NumericTest, APendingBreakEndsTheWalk) {
  Fn f([](const DecimalNumber& t) { return t; });
  SysSetInterruptSource([]() -> uint16_t { return 1; });
  GeoFunctionStepper stepper(N("0"), N("1"), N("0.1"), false, &f);
  EXPECT_FALSE(stepper.Next());
}

// ---------------------------------------------------------------- searches over an interval

TEST_F(NumericTest, ValueRangeSamplesFortyOneTimes) {
  Fn f([](const DecimalNumber& t) { return DecSin(t); });
  const GeoRange r = GeoValueRange(f, N("0"), N("6.28318530717958"), N("0"));
  EXPECT_EQ(f.calls, 41);
  EXPECT_TRUE(Near(r.min, "-1", "2e-2") && Near(r.max, "1", "2e-2")) << Show(r.min) << " " << Show(r.max);
  Fn nothing([](const DecimalNumber&) { return Undefined(); });
  const GeoRange empty = GeoValueRange(nothing, N("0"), N("1"), N("0.1"));
  EXPECT_TRUE(empty.min == N("0") && empty.max == N("0"));
  // A step that does not move t ends the sampling.
  f.calls = 0;
  GeoValueRange(f, N("1e20"), N("2e20"), N("1"));
  EXPECT_EQ(f.calls, 1);
}

TEST_F(NumericTest, ValidIntervalsOfRoots) {
  Fn root([](const DecimalNumber& t) { return t < N("0") ? Undefined() : DecSqrt(t); });
  GeoRange r = GeoValidInterval(root, N("-4"), N("4"), N("1e-6"));
  EXPECT_TRUE(Near(r.min, "0", "1e-6") && r.min >= N("0")) << Show(r.min);
  EXPECT_TRUE(r.max == N("4"));
  Fn circle([](const DecimalNumber& t) {
    const DecimalNumber u = N("1") - Sq(t);
    return u < N("0") ? Undefined() : DecSqrt(u);
  });
  circle.calls = 0;
  r = GeoValidInterval(circle, N("-3"), N("3"), N("1e-6"));
  EXPECT_TRUE(Near(r.min, "-1", "1e-5") && Near(r.max, "1", "1e-5")) << Show(r.min) << " " << Show(r.max);
  Fn never([](const DecimalNumber&) { return Undefined(); });
  r = GeoValidInterval(never, N("-3"), N("3"), N("1e-6"));
  EXPECT_TRUE(r.min == N("-3") && r.max == N("-3"));
}

// The root searches: a bracket by a sign change, or a dip touching zero.
class TestRootSearch : public GeoRootBisector {
 public:
  using GeoRootBisector::GeoRootBisector;
  int32_t Refine(const GeoRange& bracket, DecimalNumber* root) override {
    first = bracket;
    return GeoRootBisector::Refine(bracket, root);
  }
  GeoRange first;
};

TEST_F(NumericTest, RootSearchesBracketTheFirstRoot) {
  Fn f([](const DecimalNumber& t) { return Sq(t) - N("1"); });
  GeoRange range;
  range.Set(N("-3"), N("3"));
  TestRootSearch search(&f, N("1e-10"), N("1e-10"), range);
  DecimalNumber root;
  EXPECT_EQ(search.Find(&root), 2);
  EXPECT_TRUE(search.first.min <= N("-1") && search.first.max >= N("-1"));
  EXPECT_TRUE(Near(root, "-1", "1e-9")) << Show(root);
  Fn touch([](const DecimalNumber& t) { return Sq(t); });
  range.Set(N("-1"), N("1.3"));
  TestRootSearch dip(&touch, N("1e-10"), N("1e-10"), range);
  GeoRange bracket;
  EXPECT_EQ(dip.FindBracket(&bracket), 2);
  // The bracket ends at the golden search's point where the dip touches zero.
  EXPECT_TRUE(Near(bracket.max, "0", "1e-4") && bracket.min < bracket.max)
      << Show(bracket.min) << " " << Show(bracket.max);
  Fn above([](const DecimalNumber& t) { return Sq(t) + N("1"); });
  TestRootSearch none(&above, N("1e-10"), N("1e-10"), range);
  EXPECT_EQ(none.Find(&root), 1);
  // FindIn keeps its second number for Refine.
  EXPECT_EQ(search.FindIn(N("0"), N("3"), N("1e-10"), N("7"), &root), 2);
  EXPECT_TRUE(Near(root, "1", "1e-9")) << Show(root);
  EXPECT_TRUE(search.Second() == N("7"));
}

TEST_F(NumericTest, ExtremumSearchesAndTheirFallBack) {
  Fn f([](const DecimalNumber& t) { return Sq(t - N("1")).UnaryMinus(); });
  GeoRange range;
  range.Set(N("0"), N("3"));
  GeoExtremumRefiner max(&f, N("1e-6"), range, 1);
  DecimalNumber t, value;
  EXPECT_EQ(max.Find(&t, &value), 2);
  EXPECT_TRUE(Near(t, "1", "1e-5")) << Show(t);
  EXPECT_TRUE(Near(value, "0", "1e-9")) << Show(value);
  // No interior extremum of a line: the better end by the sign.
  Fn line([](const DecimalNumber& t) { return N("2") * t + N("1"); });
  GeoExtremumRefiner high(&line, N("1e-6"), range, 1);
  EXPECT_EQ(high.Find(&t, &value), 1);
  EXPECT_TRUE(t == N("3") && value == N("7"));
  GeoExtremumRefiner low(&line, N("1e-6"), range, -1);
  EXPECT_EQ(low.Find(&t, &value), 1);
  EXPECT_TRUE(t == N("0") && value == N("1"));
}

class TestRetry : public GeoScaledRetry {
 public:
  using GeoScaledRetry::GeoScaledRetry;
  int32_t Attempt(const GeoRange& range, const DecimalNumber& a, const DecimalNumber&, DecimalNumber* out) override {
    ++tries;
    *out = a;
    return range.max - range.min >= N("8") ? 2 : 1;
  }
  int tries = 0;
};

TEST_F(NumericTest, ScaledRetryWidensUntilFound) {
  GeoRange range;
  range.Set(N("0"), N("1"));
  TestRetry retry(range, N("1"), N("5"), N("2"), 10);
  DecimalNumber out;
  EXPECT_EQ(retry.Run(&out), 2);
  EXPECT_EQ(retry.tries, 4);  // widths 1, 2, 4, 8
  EXPECT_TRUE(out == N("8"));
  TestRetry never(range, N("1"), N("5"), N("2"), 0);
  EXPECT_EQ(never.Run(&out), 1);
  EXPECT_EQ(never.tries, 0);
}

// Functions answer anything; every search and walk must end on them.
TEST_F(NumericTest, SearchesEndOnFunctionsWithSpecialValues) {
  std::mt19937 random(111);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const uint32_t salt = random();
    Fn f([salt](const DecimalNumber& t) {
      uint32_t h = salt;
      for (uint8_t b : t.bytes) h = (h ^ b) * 16777619u;
      switch (h % 7) {
        case 0: return DecimalNumber().SetKind(2);
        case 1: return DecimalNumber().SetKind(3);
        case 2: return Undefined();
        case 3: { DecimalNumber e; BcdSetError(16, &e); return e; }
        default: return DecSin(t * N("3")) - N("0.2");
      }
    });
    GeoRange range;
    range.Set(N("-2"), N("2"));
    DecimalNumber t, value;
    GeoExtremumRefiner extremum(&f, N("1e-8"), range, round % 2 ? 1 : -1);
    extremum.Find(&t, &value);
    GeoRootBisector root(&f, N("1e-10"), N("1e-10"), range);
    root.Find(&t);
    GeoValidInterval(f, N("-2"), N("2"), N("1e-8"));
    GeoValueRange(f, N("-2"), N("2"), N("0"));
    GeoSmoothStepper stepper(N("-2"), N("2"), N("0.01"), round % 3 == 0, &f, N("1e-3"), N("1e-2"), N("1e-8"), 1);
    while (stepper.Next()) {}
    EXPECT_LE(stepper.Moves(), kGeoStepperBudget);
    int32_t status = 0;
    GeoLimitProbe{&f, N("0.5"), 0}.Limit(&status);
    GeoDerivative(&f, 2).EvalY(N("0.3"));
  }
}
