// Tests of affine transformations: determinant and scale, composition,
// inversion and the constructors.
#include <gtest/gtest.h>

#include "apps/geometry/math/geo_transform.h"
#include "geo_cases.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace geotest;

// Flattens whole transforms, or the images of chosen points, into decimals and compares them with
// expected text through RunCases. Numbers exposes the matrix and its stored inverse side by side,
// so a constructor that fills the two inconsistently shows up at once. Constructors that can fail
// report through an int32_t that the cases put first in their output. IsSimilarity is checked
// apart, with plain expectations.
const char kHalfPi[] = "1.570796326794897";

// The rows of M and of Inv, then det and scale.
std::vector<DecimalNumber> Numbers(const GeoTransform& t) {
  // Yields 14 numbers: two rows of three for each matrix, then the two scalars. The third row of
  // either matrix is not read.
  std::vector<DecimalNumber> out;
  for (const GeoMatrix3* m : {&t.M, &t.Inv}) {
    for (int r = 0; r < 2; ++r) out.insert(out.end(), m->m[r], m->m[r] + 3);
  }
  out.push_back(t.Determinant());
  out.push_back(t.Scale());
  return out;
}

// The scale is the square root of the determinant's size, so mirrors have determinant -1 and scale
// 1, and a dilation by 2 has 4 and 2. MirrorX negates x and MirrorY negates y. For RotationBetween
// the second argument is the one that moves: (1, 0) goes to (0, 1).
TEST(GeoTransforms, DeterminantAndScale) {
  RunCases({
      {"identity", [] { return Numbers(GeoTransform()); }, {"1", "0", "0", "0", "1", "0", "1", "0", "0", "0", "1", "0", "1", "1"}},
      {"ScaleUniform 2", [] { return Numbers(GeoTransformScaleUniform(N("2"))); },
       {"2", "0", "0", "0", "2", "0", "0.5", "0", "0", "0", "0.5", "0", "4", "2"}},
      {"MirrorX", [] { return Numbers(GeoTransformMirrorX()); },
       {"-1", "0", "0", "0", "1", "0", "-1", "0", "0", "0", "1", "0", "-1", "1"}},
      {"MirrorY", [] { return Numbers(GeoTransformMirrorY()); },
       {"1", "0", "0", "0", "-1", "0", "1", "0", "0", "0", "-1", "0", "-1", "1"}},
      {"SwapXY", [] { return Numbers(GeoTransformSwapXY()); },
       {"0", "1", "0", "1", "0", "0", "0", "1", "0", "1", "0", "0", "-1", "1"}},
      {"Translation (3, -4)", [] { return Numbers(GeoTransformTranslation(P("3", "-4"))); },
       {"1", "0", "3", "0", "1", "-4", "1", "0", "-3", "0", "1", "4", "1", "1"}},
      {"RotationCS (0.6, 0.8)", [] { return Numbers(GeoTransformRotationCS(N("0.6"), N("0.8"))); },
       {"0.6", "-0.8", "0", "0.8", "0.6", "0", "0.6", "0.8", "0", "-0.8", "0.6", "0", "1", "1"}},
      {"RotationBetween turns b onto a", [] { return Numbers(GeoTransformRotationBetween(P("0", "1"), P("1", "0"))); },
       {"0", "-1", "0", "1", "0", "0", "0", "1", "0", "-1", "0", "0", "1", "1"}},
      {"Scale by zero: infinite inverse entry, det and scale 0", [] { return Numbers(GeoTransformScale(N("0"), N("2"))); },
       {"0", "0", "0", "0", "2", "0", "inf", "0", "0", "0", "0.5", "0", "0", "0"}},
      {"inverted dilation by 2 has det 0.25", [] { return Out(GeoTransformScaleUniform(N("2")).Inverted().Determinant()); },
       {"0.25"}},
      {"Invert twice gives the same", [] {
         // The scaling acts first: x' = 2x + 1 and y' = 4y + 2. The inverse is therefore x = 0.5x'
         // - 0.5 and y = 0.25y' - 0.5, the determinant 8 and the scale the root of 8.
         GeoTransform t = GeoTransformCompose(GeoTransformTranslation(P("1", "2")), GeoTransformScale(N("2"), N("4")));
         // Taken before the calls because Invert changes t in place; the expected list holds the
         // same 14 numbers twice.
         const std::vector<DecimalNumber> before = Numbers(t);
         t.Invert();
         t.Invert();
         std::vector<DecimalNumber> out = Numbers(t);
         out.insert(out.end(), before.begin(), before.end());
         return out;
       }, {"2", "0", "1", "0", "4", "2", "0.5", "0", "-0.5", "0", "0.25", "-0.5", "8", "2.82842712474619",
           "2", "0", "1", "0", "4", "2", "0.5", "0", "-0.5", "0", "0.25", "-0.5", "8", "2.82842712474619"}, "1e-11"},
  });
}

TEST(GeoTransforms, Constructions) {
  RunCases({
      {"Compose (Translation (1, 0), Rotation pi/2) carries (1, 0) to (1, 1)", [] {
         // The rotation acts first, taking (1, 0) to (0, 1), and the translation then gives (1,
         // 1). In the opposite order the result would be (0, 2).
         const GeoTransform t = GeoTransformCompose(GeoTransformTranslation(P("1", "0")), GeoTransformRotation(N(kHalfPi)));
         return Out(GeoTransformRotation(N(kHalfPi)).ApplyToPoint(P("1", "0")), t.ApplyToPoint(P("1", "0")));
       }, {"0", "1", "1", "1"}, "1e-11"},
      {"ReflectInLine x = 1 carries (3, 5) to (-1, 5)", [] {
         return Out(GeoTransformReflectInLine(L("1", "0", "-1")).ApplyToPoint(P("3", "5")));
       }, {"-1", "5"}, "1e-11"},
      {"LineToAxis of x = 1 puts it on the y axis, its normal side right", [] {
         // The new x is the signed distance from the line: x = 3 lies 2 along the normal (1, 0)
         // and lands at 2, and the place along the line is kept.
         const GeoTransform t = GeoTransformLineToAxis(L("1", "0", "-1"));
         return Out(t.ApplyToPoint(P("1", "5")), t.ApplyToPoint(P("3", "0")));
       }, {"0", "5", "2", "0"}, "1e-11"},
      {"Similarity (0,0) (1,0) -> (1,1) (1,3)", [] {
         // Starts at 7, which is neither outcome, so the 0 expected below must have been written
         // by the call.
         int32_t fail = 7;
         // The segment of length 1 along x becomes one of length 2 along y, hence the scale 2 and
         // a quarter turn.
         const GeoTransform t = GeoTransformSimilarity(P("0", "0"), P("1", "0"), P("1", "1"), P("1", "3"), &fail);
         return Out(fail, t.ApplyToPoint(P("0", "0")), t.ApplyToPoint(P("1", "0")), t.Scale());
       }, {"0", "1", "1", "1", "3", "2"}, "1e-11"},
      {"Similarity with p1 = p2 is the identity and fails", [] {
         int32_t fail = 7;
         // Two equal source points give neither a length nor a direction. The call sets fail to 1
         // and returns a full identity, inverse included, which is why all 14 numbers are
         // compared.
         const GeoTransform t = GeoTransformSimilarity(P("2", "2"), P("2", "2"), P("1", "1"), P("1", "3"), &fail);
         std::vector<DecimalNumber> out = Numbers(t);
         out.insert(out.begin(), DecimalNumber(fail));
         return out;
       }, {"1", "1", "0", "0", "0", "1", "0", "1", "0", "0", "0", "1", "0", "1", "1"}},
      {"BoxMap maps both corners", [] {
         int32_t fail = 0;
         // Each axis has its own factor: 10/10 = 1 for x and 4/10 = 0.4 for y, so y' = -2 + 0.4y
         // takes 10 to 2.
         const GeoTransform t = GeoTransformBoxMap(P("0", "0"), P("10", "10"), P("-5", "-2"), P("5", "2"), &fail);
         return Out(fail, t.ApplyToPoint(P("0", "0")), t.ApplyToPoint(P("10", "10")));
       }, {"0", "-5", "-2", "5", "2"}},
      {"BoxMap with p1 = (2, 3)", [] {
         int32_t fail = 0;
         // A source corner away from the origin has to be subtracted before scaling: x' = -5 +
         // 1.25(x - 2). The y factor 4/7 has no finite decimal form, hence the 1e-11.
         const GeoTransform t = GeoTransformBoxMap(P("2", "3"), P("10", "10"), P("-5", "-2"), P("5", "2"), &fail);
         return Out(fail, t.ApplyToPoint(P("2", "3")), t.ApplyToPoint(P("10", "10")));
       }, {"0", "-5", "-2", "5", "2"}, "1e-11"},
      {"BoxMap of a flat box fails to the identity", [] {
         int32_t fail = 0;
         // Both y values are 0, so the height to divide by is zero.
         const GeoTransform t = GeoTransformBoxMap(P("0", "0"), P("10", "0"), P("-5", "-2"), P("5", "2"), &fail);
         return Out(fail, t.ApplyToPoint(P("3", "4")));
       }, {"1", "3", "4"}},
      {"FromMatrix u = (1, 2), v = (2, 4) is singular", [] {
         int32_t singular = 7;
         // The determinant is 1 * 4 - 2 * 2 = 0. Unlike the failed Similarity and BoxMap, the
         // result keeps that zero determinant and is not replaced by the identity.
         const GeoTransform t = GeoTransformFromMatrix(P("1", "2"), P("2", "4"), P("1", "1"), &singular);
         return Out(singular, t.Determinant());
       }, {"1", "0"}},
      {"FromMatrix of an invertible matrix", [] {
         int32_t singular = 7;
         const GeoTransform t = GeoTransformFromMatrix(P("2", "1"), P("1", "1"), P("3", "-1"), &singular);
         // (1, 1) goes to u + v plus the offset: (2 + 1 + 3, 1 + 1 - 1) = (6, 1). The second point
         // checks that the inverse undoes the offset as well.
         return Out(singular, t.ApplyToPoint(P("1", "1")), t.Inverted().ApplyToPoint(t.ApplyToPoint(P("5", "-7"))));
       }, {"0", "6", "1", "5", "-7"}, "1e-11"},
      {"FromRows", [] {
         GeoTransform t;
         // The last three points are the inverse, worked out by the caller: x' = 2x + 1 gives x =
         // 0.5x' - 0.5, and y' = 3y + 1 gives a third of y' less a third.
         t.FromRows(P("2", "0"), P("0", "3"), P("1", "1"), P("0.5", "0"), P("0", "0.333333333333333"), P("-0.5", "-0.333333333333333"));
         return Out(t.Determinant(), t.ApplyToPoint(P("1", "1")));
       }, {"6", "3", "4"}},
      {"ApplyToVector of a translation changes no vector", [] {
         // Vectors skip the offset; the same numbers taken as a point would go to (7, 4).
         return Out(GeoTransformTranslation(P("5", "-3")).ApplyToVector(P("2", "7")));
       }, {"2", "7"}},
  });
}

TEST(GeoTransforms, Similarities) {
  EXPECT_TRUE(GeoTransform().IsSimilarity());
  EXPECT_TRUE(GeoTransformRotation(N("0.7")).IsSimilarity());
  // A mirror inside does not matter: the determinant is -9, yet all lengths grow by the same
  // factor 3.
  EXPECT_TRUE(GeoTransformCompose(GeoTransformScaleUniform(N("3")), GeoTransformMirrorX()).IsSimilarity());
  EXPECT_TRUE(GeoTransformSwapXY().IsSimilarity());
  EXPECT_FALSE(GeoTransformScale(N("1"), N("2")).IsSimilarity());
  int32_t singular = 0;
  // This shear has determinant 1 and so keeps areas, but it changes angles; the determinant alone
  // cannot decide the question.
  EXPECT_FALSE(GeoTransformFromMatrix(P("1", "1"), P("0", "1"), P("0", "0"), &singular).IsSimilarity());
}

}}  // namespace
