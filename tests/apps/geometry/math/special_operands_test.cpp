// Every kernel fed random finite, infinite, undefined, error, TRUE and FALSE
// operands (fixed seed): nothing crashes or throws, flags and codes stay in
// their documented sets, and the special-value rules carry through.
#include <gtest/gtest.h>

#include <random>

#include "apps/geometry/math/geo_angle.h"
#include "apps/geometry/math/geo_conic.h"
#include "apps/geometry/math/geo_conic_intersect.h"
#include "apps/geometry/math/geo_conic_tangent.h"
#include "apps/geometry/math/geo_construct.h"
#include "apps/geometry/math/geo_intersect.h"
#include "apps/geometry/math/geo_measure.h"
#include "apps/geometry/math/geo_range.h"
#include "apps/geometry/math/geo_solve.h"
#include "apps/geometry/math/geo_solve_quadric.h"
#include "apps/geometry/math/geo_state.h"
#include "apps/geometry/math/geo_tangent.h"
#include "apps/geometry/math/geo_transform.h"
#include "apps/geometry/math/geo_visibility.h"
#include "geo_cases.h"
#include "storage/setup_flags.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace geotest;

// All six check groups run once in a round and share one generator, so this number sets how many
// operand mixes each kernel meets.
constexpr int kRounds = 400;

bool IsFiniteNumber(const DecimalNumber& x) { return BcdClassify(&x) == kDecimalFinite; }

// Operands: ordinary and extreme finite numbers, zero, both infinities,
// undefined, error values, TRUE and FALSE; finite ones most often.
class Operands {
 public:
  // The same seed repeats the same draws within one toolchain. The standard leaves the algorithm
  // of uniform_int_distribution and the evaluation order of function arguments open, so another
  // compiler or library may meet different operands in the same round.
  explicit Operands(uint32_t seed) : rng_(seed) {}

  // Kinds 0 to 9 come up once in 20 draws each, and 10 to 19 share the default branch. So half the
  // draws are ordinary numbers, 6 in 20 have no finite value, and the rest are zero or finite
  // numbers of extreme or tiny size.
  DecimalNumber Num() {
    const int kind = Pick(20);
    DecimalNumber x;
    switch (kind) {
      case 0: return N("inf");
      case 1: return N("-inf");
      case 2: return Undefined();
      // Pick(254) gives 0 to 253, so the error codes run from 1 to 254 and code 0 is never drawn.
      case 3: BcdSetError(static_cast<uint16_t>(1 + Pick(254)), &x); return x;
      case 4: BcdSetTrue(&x); return x;
      case 5: BcdSetFalse(&x); return x;
      case 6: return x;  // zero
      case 7: return N(Pick(2) ? "9.99999999999999e999" : "-9.99999999999999e999");
      case 8: return N(Pick(2) ? "1e-999" : "-3e-999");
      case 9: return N(Pick(2) ? "1e-10" : "-1e-10");
      default: {
        // A random finite number of up to 15 digits between 1e-20 and 1e20.
        std::string text = Pick(2) ? "-" : "";
        // The leading digit is 1 to 9, never 0, so together with the 14 digits after the point the
        // number has 15 significant digits.
        text += std::to_string(1 + Pick(9)) + ".";
        for (int i = 0; i < 14; ++i) text += static_cast<char>('0' + Pick(10));
        // The exponent runs from -20 (Pick gives 0) to 20 (Pick gives 40). The cast has to come
        // before the subtraction, because 0 - 20 in uint32_t would wrap to 4294967276.
        text += "e" + std::to_string(static_cast<int>(Pick(41)) - 20);
        return N(text);
      }
    }
  }
  // The coordinates are drawn independently, so a point can pair a number with an infinity or an
  // error. With 14 of the 20 kinds finite, about half the points have two finite coordinates.
  GeoPoint Pt() {
    GeoPoint p;
    p.SetXY(Num(), Num());
    return p;
  }
  // The normal is a raw random point: it is not scaled to unit length and can be zero, infinite or
  // undefined, so kernels meet lines that break the usual unit normal.
  GeoLine Line() {
    GeoLine l;
    l.Set(Pt(), Num());
    return l;
  }
  // The four numbers are passed as drawn, without sorting, so the bounds can come in the wrong
  // order or have no value.
  GeoRect Rect() {
    GeoRect r;
    r.Set(Num(), Num(), Num(), Num());
    return r;
  }
  // Six unrelated points fill the rows, so nothing makes the matrix invertible, affine or finite.
  GeoTransform Transform() {
    GeoTransform t;
    t.FromRows(Pt(), Pt(), Pt(), Pt(), Pt(), Pt());
    return t;
  }
  // Gives -2 to 2, which reaches past the usual -1, 0 and 1, so the kernels also meet choice and
  // side arguments outside that range. The cast keeps 0 - 2 from wrapping.
  int Sign() { return static_cast<int>(Pick(5)) - 2; }
  // Returns 0 to n - 1. n must be at least 1, since n = 0 would wrap the upper bound to the
  // largest uint32_t.
  uint32_t Pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }

 private:
  // Each draw advances this state, so adding, removing or reordering a draw changes the operands
  // of everything that runs after it.
  std::mt19937 rng_;
};

// The finite test is needed beside the zero test, so that a vector with a special coordinate does
// not count as a zero vector.
bool IsZeroVector(const GeoPoint& p) { return DecIsZero(p.x) && DecIsZero(p.y) && IsFiniteNumber(p.x) && IsFiniteNumber(p.y); }

// Calls whose result is dropped are there to show that they return without throwing; the EXPECT
// lines hold the rules. The later ones work on records that earlier calls have changed, such as p
// after DivideByLength and r after Unite.
void RecordsAndLines(Operands& o) {
  GeoPoint p = o.Pt();
  const GeoPoint q = o.Pt();
  p.IsIntegral();
  p.NormalizeNumbers();
  p.LengthOrZero();
  p.AbsXAboveAbsY();
  p.DivideByLength();
  GeoPoint u = o.Pt();
  // The rule covers a zero input too: with each coordinate zero in about 1 draw of 20, roughly one
  // point in 400 starts as the zero vector and must still come out with a direction.
  u.MakeUnit();
  EXPECT_FALSE(IsZeroVector(u)) << "MakeUnit left a zero vector";
  EXPECT_FALSE(IsZeroVector(q.Unit())) << Show(q);
  EXPECT_FALSE(IsZeroVector(q.UnitNormal())) << Show(q);
  EXPECT_GT(q.ToText().ByteLength(), 4);
  GeoPointDistance(p, q);
  GeoPointMidpoint(p, q);
  // A coordinate of no value never turns into a number.
  GeoPoint lost = o.Pt();
  // Just y is made undefined while x stays random, so the four checks below show that one lost
  // coordinate is enough to keep a result from being finite.
  lost.y = Undefined();
  EXPECT_FALSE(IsFiniteNumber(GeoPointDistance(lost, q)));
  EXPECT_FALSE(GeoLineProject(lost, o.Line()).IsFinite());
  EXPECT_FALSE(o.Transform().ApplyToPoint(lost).IsFinite());
  EXPECT_FALSE(IsFiniteNumber(GeoLineValueAt(lost, o.Line())));

  GeoRect r = o.Rect();
  r.Contains(q);
  r.Intersects(o.Rect());
  r.AddPoint(q);
  r.Unite(o.Rect());
  r.WidenDegenerate();
  r.NormalizeNumbers();
  GeoPoint undefined;
  undefined.SetXY(Undefined(), o.Num());
  // r has been grown, united and widened by now; however large it is, a point with an undefined x
  // must stay outside.
  EXPECT_FALSE(r.Contains(undefined));

  GeoPointPair segment, out;
  segment.FromPoints(o.Pt(), o.Pt());
  // Starts outside the accepted 0 and 1, so a call that forgot to write it would fail the check.
  int32_t visible = -1;
  segment.ClipToRect(&out, o.Rect(), &visible);
  EXPECT_TRUE(visible == 0 || visible == 1);
  // An endpoint that is not finite makes the segment invisible, and the output must then be a
  // byte-for-byte copy of the input, which also keeps special values and their codes unchanged.
  if (!segment.first.IsFinite() || !segment.second.IsFinite()) {
    EXPECT_EQ(visible, 0);
    EXPECT_EQ(std::memcmp(&out, &segment, sizeof out), 0);
  }
  // An outcode has four bits, one for each side of the rectangle, so 15 is its ceiling even when
  // the comparisons involve undefined operands.
  EXPECT_LE(GeoPointPair::Outcode(o.Num(), o.Num(), r), 15);

  GeoLine l = o.Line();
  l.Normalize();
  EXPECT_GE(l.ToGeneralText().ByteLength(), 2);  // "=0" when every term rounds to "0"
  EXPECT_GT(l.ToExplicitText().ByteLength(), 2);
  // Marker points: when ClipLine returns 0 it must leave both outputs alone, and (7, 7) and (8, 8)
  // show whether it did.
  GeoPoint a = P("7", "7"), b = P("8", "8");
  const GeoLine m = o.Line();
  const int clipped = r.ClipLine(m.n.x, m.n.y, m.c, &a, &b);
  EXPECT_TRUE(clipped == 0 || clipped == 1);
  if (!clipped) {
    EXPECT_TRUE(GeoPointEqual(a, P("7", "7")) && GeoPointEqual(b, P("8", "8")));
  }
  // A coefficient of no value gives no line (an infinite one is the limit line).
  if (m.n.x.IsSpecial() || m.n.y.IsSpecial() || m.c.IsSpecial()) {
    EXPECT_EQ(clipped, 0);
  }
  GeoLineValueAt(p, m);
  m.PointNearestOrigin();
}

void VectorsAndTransforms(Operands& o) {
  GeoVector3 v(o.Num(), o.Num(), o.Num());
  v.Length();
  v.MakeUnit();
  // The index has to stay within the three components even when none of them can be ordered, as
  // with three undefined values.
  EXPECT_LE(v.IndexOfSmallestAbs(), 2);
  EXPECT_LE(v.IndexOfLargestAbs(), 2);
  GeoVector3Cross(v, GeoVector3(o.Num(), o.Num(), o.Num()));
  GeoMatrix3 c(o.Num(), o.Num(), o.Num(), o.Num(), o.Num(), o.Num());
  c.QuadraticForm(o.Num(), o.Num());
  c.QuadraticForm3(o.Num(), o.Num(), o.Num());
  // Filled with sevens as a marker. A matrix that cannot be inverted must leave the target's bytes
  // as they were, which the comparison with the saved copy tests.
  GeoMatrix3 target(DecimalNumber(7), DecimalNumber(7), DecimalNumber(7), DecimalNumber(7), DecimalNumber(7),
                    DecimalNumber(7));
  const GeoMatrix3 before = target;
  const int inverted = c.InvertSymmetric(&target);
  EXPECT_TRUE(inverted == 0 || inverted == 1);
  if (!inverted) {
    EXPECT_EQ(std::memcmp(&target, &before, sizeof target), 0);
  }
  c.NearlyEqual(target, o.Num());
  const GeoTransform t = o.Transform();
  c.TransformConic(t);
  t.IsSimilarity();

  // 7 lies outside the documented 0 and 1, so the check also shows that the call wrote the flag.
  // The same marker is set again before most calls that report through a flag.
  int32_t flag = 7;
  GeoTransformFromMatrix(o.Pt(), o.Pt(), o.Pt(), &flag);
  EXPECT_TRUE(flag == 0 || flag == 1);
  GeoTransformRotation(o.Num());
  GeoTransformRotationBetween(o.Pt(), o.Pt());
  GeoTransformScale(o.Num(), o.Num());
  GeoTransformTranslation(o.Pt());
  GeoTransformReflectInLine(o.Line());
  flag = 7;
  GeoTransformSimilarity(o.Pt(), o.Pt(), o.Pt(), o.Pt(), &flag);
  EXPECT_TRUE(flag == 0 || flag == 1);
  flag = 0;
  GeoTransformBoxMap(o.Pt(), o.Pt(), o.Pt(), o.Pt(), &flag);
  EXPECT_TRUE(flag == 0 || flag == 1);
  GeoTransformCompose(t, o.Transform()).Inverted();
  t.ApplyToPoint(o.Pt());
  // The transformed line must keep a nonzero normal although the matrix may be singular and the
  // drawn line's own normal may be zero.
  EXPECT_FALSE(IsZeroVector(t.ApplyToLine(o.Line()).n));
  t.ApplyToCircle(o.Pt(), o.Num());
  EXPECT_EQ(t.ApplyToRect(o.Rect()).valid, 1);
  GeoTransformRotationAbout(o.Num(), o.Pt());
  GeoTransformDilationAbout(o.Num(), o.Pt());
  GeoTransformLineToLine(o.Line(), o.Line());
}

void ConstructionsAndIntersections(Operands& o) {
  GeoLineThroughPoints(o.Pt(), o.Pt(), o.Pt());
  GeoLineThroughPointsOriented(o.Pt(), o.Pt(), o.Sign(), o.Pt());
  GeoLinePerpendicularBisector(o.Pt(), o.Pt(), o.Pt());
  GeoLineRotateAbout(o.Line(), o.Num(), o.Pt(), o.Num());
  GeoLineFromDirection(o.Pt(), o.Pt(), o.Num());
  GeoLineFromNormal(o.Pt(), o.Num(), o.Pt());
  GeoLineProjectOnOffset(o.Line(), o.Num(), o.Pt());
  GeoLineReflect(o.Pt(), o.Line());
  GeoPointToward(o.Pt(), o.Num(), o.Pt());
  // The side is a choice between two values with no 0 for points on the line, so collinear or
  // undefined input must still land on -1 or 1.
  const int side = GeoSideOfLine(o.Pt(), o.Pt(), o.Pt());
  EXPECT_TRUE(side == -1 || side == 1);
  uint8_t bisectorFlag = 7;
  GeoBisectorDirection(o.Pt(), o.Pt(), &bisectorFlag);
  EXPECT_LE(bisectorFlag, 1);
  GeoAngleBisector(o.Line(), o.Sign(), o.Line(), o.Sign());

  int32_t flag = 7;
  GeoIntersectOffsetLines(o.Line(), o.Num(), o.Line(), o.Num(), &flag, o.Pt());
  EXPECT_TRUE(flag == 0 || flag == 1);
  flag = 7;
  // Both circle intersections report failure as -1, unlike the offset lines above, which use 1.
  // Callers must not mix up the two conventions.
  GeoIntersectCircleOffsetLine(o.Pt(), o.Num(), o.Line(), o.Num(), o.Sign(), &flag);
  EXPECT_TRUE(flag == 0 || flag == -1);
  flag = 7;
  GeoIntersectCircles(o.Pt(), o.Num(), o.Pt(), o.Num(), o.Sign(), &flag, o.Pt());
  EXPECT_TRUE(flag == 0 || flag == -1);
}

void MeasuresAndRest(Operands& o) {
  GeoSegmentDistance(o.Pt(), o.Pt(), o.Pt());
  const int meet = GeoSegmentsMeet(o.Pt(), o.Pt(), o.Pt(), o.Pt());
  EXPECT_TRUE(meet >= 0 && meet <= 2);
  GeoAngleBetween(o.Pt(), o.Pt());
  GeoLineAngle(o.Line(), o.Line());
  const int sign = GeoSign(o.Num());
  EXPECT_TRUE(sign >= -1 && sign <= 1);
  MbString text;
  uint8_t first = static_cast<uint8_t>(o.Pick(2));
  GeoAppendTerm(&text, &first, MbString(o.Pick(2) ? "x" : ""), o.Num());
  GeoCircle circle;
  circle.Set(o.Pt(), o.Num());
  EXPECT_GT(circle.ToText().ByteLength(), 8);
  circle.PowerVector();

  GeoPointCircleDistance(o.Pt(), o.Pt(), o.Num());
  GeoCircleLineGap(o.Line(), o.Pt(), o.Num());
  GeoLineLineDistance(o.Line(), o.Line());
  GeoCircleCircleGap(o.Pt(), o.Num(), o.Pt(), o.Num());
  const GeoRect r = o.Rect();
  r.MeetsSegment(o.Pt(), o.Pt());
  r.MeetsCircle(circle);
  r.MeetsLine(o.Line());

  GeoConic conic;
  conic.SetParabola(o.Pt(), o.Line());
  GeoPoint focus;
  GeoLine directrix;
  conic.FocusAndDirectrix(&focus, &directrix);
  conic.Translate(o.Pt());

  GeoRange range;
  range.Set(o.Num(), o.Num());
  range.IsUsable();
  range.ScaleAboutCenter(o.Num());
  // The second argument runs from -2 to 17, so negative and large settings are tried as well.
  range.RoundBoth(static_cast<int>(o.Pick(20)) - 2);
  GeoRangeUnion(range, range);
  GeoRangeIntersection(range, range);
  GeoPickRoundValue(range);
  DecimalNumber multiple;
  GeoMiddleMultiple(range, o.Num(), &multiple);

  GeoAngleToDisplayUnit(o.Num());
  GeoAngleFromDisplayUnit(o.Num());
  GeoRadiansToAngleUnit(o.Num());
  GeoAngleUnitToRadians(o.Num());
}

bool IsCount(int count) { return count >= 0 && count <= 2; }
bool IsFlag(int32_t flag) { return flag == 0 || flag == 1; }
// A range check, so it depends on kGeoConicEllipse being the lowest and kGeoConicNone the highest
// of the kind constants.
bool IsKind(int32_t kind) { return kind >= kGeoConicEllipse && kind <= kGeoConicNone; }

GeoEquation3 Equation(Operands& o) {
  GeoEquation3 e;
  e.coefficients = GeoVector3(o.Num(), o.Num(), o.Num());
  e.d = o.Num();
  return e;
}

// The kind, 0 to 5, is drawn apart from the three points, so it can contradict the shape they
// describe.
GeoConic Conic(Operands& o) {
  GeoConic c;
  c.Set(o.Pt(), o.Pt(), o.Pt(), static_cast<int32_t>(o.Pick(6)));
  return c;
}

void SolversAndConics(Operands& o) {
  // This is a global switch read across calls. It takes either value for the linear solve and goes
  // back to 1 right after, and the check further down requires the solvers in between to leave it
  // at 1.
  GeoSolveCoarseTolerance = static_cast<uint8_t>(o.Pick(2));
  DecimalNumber A[9], b[3], x[3];
  for (DecimalNumber& v : A) v = o.Num();
  for (DecimalNumber& v : b) v = o.Num();
  int32_t flag = 7;
  const int n = 1 + static_cast<int>(o.Pick(3));
  const int solved = GeoSolveLinear(n, A, b, x, &flag, 3);
  // The return value and the flag report the same outcome and must agree.
  EXPECT_TRUE(IsFlag(flag) && solved == flag);
  GeoSolveCoarseTolerance = 1;

  GeoLqRow L[3];
  DecimalNumber r[3], s1[4], s2[4], c[4];
  // Rows and columns count from 1 here: index 0 of L and r is left unfilled, and the arrays are
  // one element larger to allow for it.
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 3; ++j) L[i][j] = o.Num();
    r[i] = o.Num();
  }
  for (DecimalNumber& v : c) v = o.Num();
  flag = 7;
  const int nf = static_cast<int>(o.Pick(2));
  // A coin toss picks the sphere or the cone, so a single round exercises one of the two and both
  // are covered over many rounds.
  const int count = o.Pick(2) ? GeoLqSphere(3, L, r, s1, s2, &flag, nf, 2, c, o.Num())
                              : GeoLqCone(3, L, r, s1, s2, &flag, nf, 3, c, o.Num());
  EXPECT_TRUE(IsCount(count) && IsFlag(flag)) << count << " " << flag;
  DecimalNumber q1, q2;
  EXPECT_TRUE(IsCount(GeoSolveQuadratic(o.Num(), o.Num(), o.Num(), &q1, &q2, &flag)) && IsFlag(flag));

  const GeoMatrix3 m(o.Num(), o.Num(), o.Num(), o.Num(), o.Num(), o.Num());
  GeoPoint p1, p2;
  flag = 7;
  // The && matters: it makes the flag be read after the call has written it. Two separate function
  // arguments would have no such order.
  EXPECT_TRUE(IsCount(m.IntersectLine(o.Num(), o.Num(), o.Num(), &p1, &p2, &flag)) && IsFlag(flag));
  GeoVector3 v1, v2;
  flag = 7;
  EXPECT_TRUE(IsCount(m.IntersectLineProjective(o.Num(), o.Num(), o.Num(), &v1, &v2, &flag)) && IsFlag(flag));
  flag = 7;
  EXPECT_TRUE(IsCount(m.IntersectPlanes(Equation(o), Equation(o), &v1, &v2, &flag)) && IsFlag(flag));
  flag = 7;
  GeoSolve3(Equation(o), Equation(o), Equation(o), &flag);
  EXPECT_TRUE(IsFlag(flag));
  EXPECT_EQ(GeoSolveCoarseTolerance, 1);

  const GeoConic analysed = GeoConic::FromMatrix(m);
  EXPECT_TRUE(IsKind(analysed.kind));
  GeoConic conic = Conic(o);
  GeoMatrix3 matrix;
  conic.ToMatrix(&matrix);
  EXPECT_TRUE(IsKind(conic.Transformed(o.Transform()).kind));
  conic.Transform(o.Transform());
  EXPECT_TRUE(IsKind(conic.kind));
  // Drawn anew, because the in-place transform above may have changed the kind and the numbers;
  // the calls below should see raw operands.
  conic = Conic(o);
  MbString text;
  conic.EquationText(&text);
  EXPECT_GE(text.ByteLength(), 2);
  conic.MinorSemiAxis();
  conic.ParameterOf(o.Pt());
  flag = 7;
  conic.PointAt(&p1, o.Num(), &flag);
  // PointAt must report 0 whatever the conic and the parameter are, so no operand counts as a
  // failure here.
  EXPECT_EQ(flag, 0);
  conic.NearestPoint(o.Pt());
  conic.Foci(&p1, &p2);
  conic.IsTangent(o.Line());
  conic.NearlyEqual(Conic(o), o.Num());
  GeoCircle circle;
  circle.Set(o.Pt(), o.Num());
  EXPECT_TRUE(IsKind(circle.ToConic().kind));
  // Here a sign serves as the kind, -2 to 2, and the constructor must hand it back unchanged even
  // when the foci or the length have no value.
  const int32_t kind = o.Sign();
  EXPECT_EQ(GeoConicFromFoci(o.Pt(), o.Pt(), o.Num(), kind).kind, kind);
  GeoConicFromFociThroughPoint(o.Pt(), o.Pt(), o.Pt(), o.Sign());
  GeoParabolaFromFocusDirectrix(o.Pt(), o.Line());

  GeoConicCheck(m);
  GeoLine t1, t2;
  EXPECT_TRUE(IsCount(GeoConicTangentsFromPoint(m, o.Pt(), &t1, &t2)));
  EXPECT_TRUE(IsCount(GeoConicTangentsWithNormal(m, o.Pt(), &q1, &q2)));
}

void Tangents(Operands& o) {
  int32_t flag = 7;
  GeoCommonTangent(o.Pt(), o.Num(), o.Pt(), o.Num(), o.Sign(), &flag, o.Line());
  EXPECT_TRUE(IsFlag(flag));
  // Each call draws a fresh line through the captured generator, so line(), line(), line() gives
  // three different operands. The circle lambda works the same way.
  const auto line = [&] {
    GeoTangencyLine l;
    l.line = o.Line();
    l.w = o.Num();
    l.tangent = static_cast<int32_t>(o.Pick(2));
    l.side = o.Sign();
    return l;
  };
  const auto circle = [&] {
    GeoTangencyCircle k;
    k.centre = o.Pt();
    k.radius = o.Num();
    k.side = o.Sign();
    return k;
  };
  flag = 7;
  GeoTangentCircleLLL(line(), line(), line(), &flag);
  EXPECT_TRUE(IsFlag(flag));
  flag = 7;
  GeoTangentCircleLLC(circle(), line(), line(), o.Sign(), &flag);
  EXPECT_TRUE(IsFlag(flag));
  flag = 7;
  GeoTangentCircleLCC(circle(), circle(), line(), o.Sign(), &flag);
  EXPECT_TRUE(IsFlag(flag));
  flag = 7;
  GeoTangentCircleCCC(circle(), circle(), circle(), o.Sign(), &flag);
  EXPECT_TRUE(IsFlag(flag));
  const int side = GeoSideOfLinePair(o.Pt(), o.Line(), o.Line(), o.Pt());
  EXPECT_TRUE(side == 1 || side == -1);
  GeoCircle k1, k2, k3, t;
  k1.Set(o.Pt(), o.Num());
  k2.Set(o.Pt(), o.Num());
  k3.Set(o.Pt(), o.Num());
  t.Set(o.Pt(), o.Num());
  const int around = GeoSideOfCircle3(k1, k2, k3, t);
  EXPECT_TRUE(around == 1 || around == -1);
}

TEST(GeoSpecialOperands, NoKernelCrashesThrowsOrLosesItsRules) {
  // Both resets come before the first draw, so the run does not depend on settings left behind by
  // other tests in the same process.
  StupResetState();
  GeoResetState();
  Operands operands(20240108);
  // The generator runs on from round to round, so a failing round cannot be replayed alone: round
  // 37 needs rounds 0 to 36 before it. The trace adds the round number to each failure message.
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    EXPECT_NO_THROW(RecordsAndLines(operands));
    EXPECT_NO_THROW(VectorsAndTransforms(operands));
    EXPECT_NO_THROW(ConstructionsAndIntersections(operands));
    EXPECT_NO_THROW(MeasuresAndRest(operands));
    EXPECT_NO_THROW(SolversAndConics(operands));
    EXPECT_NO_THROW(Tangents(operands));
    // Stops after the first bad round. An exception skips the rest of its group along with the
    // draws it would have made, so later rounds would no longer match a run without the failure.
    if (HasFailure()) break;
  }
}

}}  // namespace
