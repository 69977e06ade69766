// Tests of homogeneous vectors and 3x3 matrices: lengths, index searches,
// quadratic forms, the inverse of a symmetric matrix and conic transformation.
#include <gtest/gtest.h>

#include "apps/geometry/math/geo_transform.h"
#include "geo_cases.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace geotest;

// Turns vectors and matrices into flat lists of decimals, so that RunCases can compare a whole
// result with one row of expected strings. V and Conic build the inputs from texts, and the
// Numbers overloads unpack the outputs, a matrix row by row. Where the inverse also answers a
// status, the case puts that number in front of the nine elements.
GeoVector3 V(const char* x, const char* y, const char* z) { return GeoVector3(N(x), N(y), N(z)); }

std::vector<DecimalNumber> Numbers(const GeoVector3& v) { return Out(v.x, v.y, v.z); }

std::vector<DecimalNumber> Numbers(const GeoMatrix3& m) {
  std::vector<DecimalNumber> out;
  // Here row is a reference to an array of three, so row and row + 3 are its begin and end.
  for (const auto& row : m.m) out.insert(out.end(), row, row + 3);
  return out;
}

// The six numbers fill a symmetric matrix with rows (a, h, g), (h, b, f), (g, f, c), which stands
// for ax^2 + 2hxy + by^2 + 2gx + 2fy + c. The order matters, since b comes before h: 9, 8, 7, 6,
// 5, 4 is listed as 9 7 6, 7 8 5, 6 5 4.
GeoMatrix3 Conic(const char* a, const char* b, const char* h, const char* g, const char* f, const char* c) {
  return GeoMatrix3(N(a), N(b), N(h), N(g), N(f), N(c));
}

TEST(GeoMatrices, Vectors) {
  RunCases({
      {"Cross (1, 0, 0) (0, 1, 0)", [] { return Numbers(GeoVector3Cross(V("1", "0", "0"), V("0", "1", "0"))); }, {"0", "0", "1"}},
      {"Cross of two points is the line through them", [] {
         return Numbers(GeoVector3Cross(V("1", "2", "1"), V("3", "5", "1")));
       }, {"-3", "2", "-1"}},
      {"Length of (1e-6, 0, 0) is 0", [] { return Out(V("1e-6", "0", "0").Length()); }, {"0"}},
      {"MakeUnit leaves it", [] { GeoVector3 v = V("1e-6", "0", "0"); v.MakeUnit(); return Numbers(v); }, {"1e-6", "0", "0"}},
      {"MakeUnit (2, 3, 6)", [] { GeoVector3 v = V("2", "3", "6"); v.MakeUnit(); return Numbers(v); },
       {"0.285714285714286", "0.428571428571429", "0.857142857142857"}, "1e-11"},
      {"Component 3 is 0", [] { return Out(V("1", "2", "3").Component(3), V("1", "2", "3").Component(2)); }, {"0", "3"}},
      {"largest and smallest with ties", [] {
         // Ties go to the lower index: in (3, -3, 1) the largest is index 0, and in (3, 1, -1) the
         // smallest is index 1. Signs are ignored, so MaxAbs of (1, -7, 3) is 7.
         return Out(V("3", "-3", "1").IndexOfLargestAbs(), V("1", "-3", "3").IndexOfLargestAbs(),
                    V("3", "1", "-1").IndexOfSmallestAbs(), V("-2", "5", "1").IndexOfSmallestAbs(), V("1", "-7", "3").MaxAbs());
       }, {"0", "1", "1", "2", "7"}},
      {"Dot, sums and scaling", [] {
         GeoVector3 v = V("1", "2", "3");
         v += V("1", "1", "1");
         v -= V("0", "0", "2");
         v *= N("2");
         return Out(GeoVector3Dot(V("1", "2", "3"), V("4", "-5", "6")), v.x, v.y, v.z,
                    GeoScaleVector3(N("-1"), V("1", "2", "3")).z, GeoVector3Scale(V("1", "2", "3"), N("3")).y,
                    GeoVector3Add(V("1", "2", "3"), V("1", "1", "1")).x, GeoVector3Subtract(V("1", "2", "3"), V("1", "1", "1")).z);
       }, {"12", "4", "6", "4", "-3", "6", "2", "2"}},
  });
}

TEST(GeoMatrices, QuadraticFormsAndInverses) {
  RunCases({
      {"default matrix is the unit circle", [] {
         const GeoMatrix3 m;
         return Out(m.QuadraticForm(N("1"), N("0")), m.QuadraticForm(N("0.6"), N("0.8")), m.QuadraticForm(N("0"), N("0")));
       }, {"0", "0", "-1"}},
      {"QuadraticForm of 2x^2 + 3y^2 + 2*4xy + 2*5x + 2*6y + 7 at (1, -2)", [] {
         return Out(Conic("2", "3", "4", "5", "6", "7").QuadraticForm(N("1"), N("-2")));
       }, {"-9"}},
      {"QuadraticForm3 at (2, -4, 2) is 4 times the value at (1, -2)", [] {
         // (2, -4, 2) is the point (1, -2, 1) times 2, and a quadratic form grows by the square of
         // the factor: 4 * -9 = -36.
         return Out(Conic("2", "3", "4", "5", "6", "7").QuadraticForm3(N("2"), N("-4"), N("2")));
       }, {"-36"}},
      {"InvertSymmetric of the default matrix", [] {
         GeoMatrix3 target = Conic("9", "9", "9", "9", "9", "9");
         const int ok = GeoMatrix3().InvertSymmetric(&target);
         std::vector<DecimalNumber> out = Numbers(target);
         out.insert(out.begin(), DecimalNumber(ok));
         return out;
       }, {"1", "1", "0", "0", "0", "1", "0", "0", "0", "-1"}},
      {"InvertSymmetric of a general matrix", [] {
         GeoMatrix3 target;
         // The determinant is 2*2 - 1*1 = 3, hence the thirds in the expected rows.
         const int ok = Conic("2", "2", "1", "0", "0", "1").InvertSymmetric(&target);
         std::vector<DecimalNumber> out = Numbers(target);
         out.insert(out.begin(), DecimalNumber(ok));
         return out;
       }, {"1", "0.666666666666667", "-0.333333333333333", "0", "-0.333333333333333", "0.666666666666667", "0", "0", "0",
           "1"}, "1e-11"},
      {"a determinant of 1e-11 answers 0 and writes nothing", [] {
         // Six different numbers fill the target, so an element written before the determinant is
         // rejected would show.
         GeoMatrix3 target = Conic("9", "8", "7", "6", "5", "4");
         const int ok = Conic("1e-11", "1", "0", "0", "0", "1").InvertSymmetric(&target);
         std::vector<DecimalNumber> out = Numbers(target);
         out.insert(out.begin(), DecimalNumber(ok));
         return out;
       }, {"0", "9", "7", "6", "7", "8", "5", "6", "5", "4"}},
  });
}

TEST(GeoMatrices, NearlyEqualAndConicTransformation) {
  const GeoMatrix3 a = Conic("1", "2", "3", "4", "5", "6");
  GeoMatrix3 b = a;
  EXPECT_TRUE(a.NearlyEqual(b, N("0")));
  // Only the element below the diagonal changes, from 5 to 5.5, so a comparison of the upper
  // triangle alone would miss it.
  b.m[2][1] = N("5.5");
  EXPECT_FALSE(a.NearlyEqual(b, N("0")));
  EXPECT_TRUE(a.NearlyEqual(b, N("0.5")));   // a difference of exactly the tolerance is equal
  EXPECT_FALSE(a.NearlyEqual(b, N("0.4")));
  // An undefined difference must not pass as small, even against a tolerance of 100.
  b.m[2][1] = Undefined();
  EXPECT_FALSE(a.NearlyEqual(b, N("100")));

  RunCases({
      {"unit circle moved by (2, 0)", [] {
         GeoMatrix3 circle;
         // The curve moves, not the axes: (x - 2)^2 + y^2 - 1 expands to x^2 + y^2 - 4x + 3, so g
         // is -2 and c is 3.
         circle.TransformConic(GeoTransformTranslation(P("2", "0")));
         return Numbers(circle);
       }, {"1", "0", "-2", "0", "1", "0", "-2", "0", "3"}},
      {"unit circle scaled by (2, 1) becomes x^2/4 + y^2 = 1", [] {
         GeoMatrix3 circle;
         circle.TransformConic(GeoTransformScale(N("2"), N("1")));
         return Numbers(circle);
       }, {"0.25", "0", "0", "0", "1", "0", "0", "0", "-1"}},
  });
}

}}  // namespace
