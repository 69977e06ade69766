// Tests of the value records: points and their operations, rectangles, point
// pairs and circles, and the stream form of a point.
#include <gtest/gtest.h>

#include "apps/geometry/math/geo_rect.h"
#include "geo_cases.h"
#include "storage/stream_file.h"
#include "ui/var_stream.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace geotest;

// The order is xmin, xmax, ymax, ymin, valid, with the top before the bottom. It differs from the
// argument order of Set: Rect("1", "2", "3", "4") reads as 1, 3, 4, 2, 1.
std::vector<DecimalNumber> RectNumbers(const GeoRect& r) { return Out(r.xmin, r.xmax, r.ymax, r.ymin, r.valid); }

// Takes the lower left corner, then the upper right one, and passes them on unsorted, so a
// reversed rectangle can be built too.
GeoRect Rect(const char* xmin, const char* ymin, const char* xmax, const char* ymax) {
  GeoRect r;
  r.Set(N(xmin), N(ymin), N(xmax), N(ymax));
  return r;
}

TEST(GeoRecords, PointOperations) {
  // MakeUnit and UnitNormal have a fallback: a vector whose length is not above 1e-10 becomes (1,
  // 0), so callers get a direction even from (0, 0). DivideByLength has none, and a zero vector
  // leaves both coordinates undefined. UnitNormal turns the direction a quarter turn
  // counterclockwise, from (2, 0) to (0, 1). A component index past the two coordinates reads as
  // 0.
  RunCases({
      {"MakeUnit (0, 0)", [] { GeoPoint p = P("0", "0"); p.MakeUnit(); return Out(p); }, {"1", "0"}},
      {"MakeUnit (3, 4)", [] { GeoPoint p = P("3", "4"); p.MakeUnit(); return Out(p); }, {"0.6", "0.8"}},
      {"MakeUnit of a vector not above 1e-10", [] { GeoPoint p = P("0", "1e-11"); p.MakeUnit(); return Out(p); },
       {"1", "0"}},
      {"Unit leaves the original", [] { const GeoPoint p = P("0", "-2"); return Out(p.Unit(), p); },
       {"0", "-1", "0", "-2"}},
      {"UnitNormal (2, 0)", [] { return Out(P("2", "0").UnitNormal()); }, {"0", "1"}},
      {"UnitNormal of a zero vector is (1, 0)", [] { return Out(P("0", "0").UnitNormal()); },
       {"1", "0"}},
      {"Cross (1, 0) (0, 1)", [] { return Out(GeoPointCross(P("1", "0"), P("0", "1"))); }, {"1"}},
      {"Dot of perpendicular vectors", [] { return Out(GeoPointDot(P("2", "3"), P("-3", "2"))); }, {"0"}},
      {"Component 0, 1, 2", [] { const GeoPoint p = P("7", "8"); return Out(p.Component(0), p.Component(1), p.Component(2)); },
       {"7", "8", "0"}},
      {"Distance (0, 0) (3, 4)", [] { return Out(GeoPointDistance(P("0", "0"), P("3", "4"))); }, {"5"}},
      {"Midpoint", [] { return Out(GeoPointMidpoint(P("1", "-3"), P("2", "4"))); }, {"1.5", "0.5"}},
      {"Scale, both orders", [] { return Out(GeoPointScale(P("1", "-2"), N("3")), GeoScalePoint(N("-1"), P("4", "5"))); },
       {"3", "-6", "-4", "-5"}},
      {"0 times an infinity is undefined", [] { return Out(GeoPointScale(P("inf", "2"), N("0"))); }, {"undef", "0"}},
      {"operators in place", [] {
         // The point goes from (1, 2) to (4, 6), then (3, 5), then (6, 10). The operators return
         // an int instead of the point, so they can't be chained in the usual way; the three
         // results add up to 3.
         GeoPoint p = P("1", "2");
         const int a = (p += P("3", "4"));
         const int b = (p -= P("1", "1"));
         const int c = (p *= N("2"));
         return Out(p, a + b + c);
       }, {"6", "10", "3"}},
      {"Negated, MaxAbs", [] { return Out(P("3", "-5").Negated(), P("3", "-5").MaxAbs()); }, {"-3", "5", "5"}},
      {"LengthOrZero of an infinite vector is 0", [] { return Out(P("inf", "1").LengthOrZero(), P("6", "8").LengthOrZero()); },
       {"0", "10"}},
      {"DivideByLength", [] { GeoPoint p = P("6", "8"); p.DivideByLength(); return Out(p); }, {"0.6", "0.8"}},
      {"DivideByLength of a zero vector is undefined", [] { GeoPoint p = P("0", "0"); p.DivideByLength(); return Out(p); },
       {"undef", "undef"}},
  });
}

TEST(GeoRecords, PointPredicatesAndText) {
  EXPECT_TRUE(P("2", "-3").IsIntegral());
  EXPECT_FALSE(P("2.5", "1").IsIntegral());
  EXPECT_TRUE(P("1", "2").IsFinite());
  EXPECT_FALSE(P("inf", "2").IsFinite());
  // Both predicates compare magnitudes: (1, -2) counts as having the smaller x although -2 is
  // below 1.
  EXPECT_FALSE(P("1", "2").AbsXAboveAbsY());
  EXPECT_TRUE(P("1", "-2").AbsXBelowAbsY());
  // Equality goes by value, not by how the number was written, and has no tolerance: a difference
  // of 1e-10 already separates two points.
  EXPECT_TRUE(GeoPointEqual(P("1.5", "2"), P("1.50", "2")));
  EXPECT_FALSE(GeoPointEqual(P("1.5", "2"), P("1.5", "2.0000000001")));
  GeoPoint undefined;
  undefined.SetXY(Undefined(), N("1"));
  // An undefined coordinate makes a point unequal even to itself, so GeoPointEqual can't be used
  // to recognise an undefined point.
  EXPECT_FALSE(GeoPointEqual(undefined, undefined));
  EXPECT_STREQ(P("1.5", "-2").ToText().Text(), "(1.5,-2)");
  // The text is shortened for display, 2.71828 to 2.718, so it can't be read back as the exact
  // point.
  EXPECT_STREQ(P("2.71828", "-10").ToText().Text(), "(2.718,-10)");
}

TEST(GeoRecords, RectangleOperations) {
  // Unset rectangles act as empty ones: uniting with one changes nothing, and uniting one with a
  // set rectangle copies it. SetFromCorners sorts the coordinates, so (3, 1) and (1, 5) give x
  // from 1 to 3 and y from 1 to 5, unlike Set, which keeps its arguments as they are.
  RunCases({
      {"Set (1, 2, 3, 4)", [] { return RectNumbers(Rect("1", "2", "3", "4")); }, {"1", "3", "4", "2", "1"}},
      {"SetFromCorners (3, 1) (1, 5)", [] { GeoRect r; r.SetFromCorners(P("3", "1"), P("1", "5")); return RectNumbers(r); },
       {"1", "3", "5", "1", "1"}},
      {"SetFromRanges", [] {
         GeoRange x, y;
         x.Set(N("-1"), N("2"));
         y.Set(N("3"), N("5"));
         GeoRect r;
         r.SetFromRanges(x, y);
         return RectNumbers(r);
       }, {"-1", "2", "5", "3", "1"}},
      {"SetAroundPoint", [] { GeoRect r; r.SetAroundPoint(P("1", "2"), N("0.5")); return RectNumbers(r); },
       {"0.5", "1.5", "2.5", "1.5", "1"}},
      {"AddPoint on an unset rectangle, then WidenDegenerate", [] {
         // The first point does not stretch the rectangle from the origin but collapses it to (2,
         // 3) and marks it valid. WidenDegenerate then adds 0.1 to xmax and ymax and leaves the
         // minima alone.
         GeoRect r;
         r.AddPoint(P("2", "3"));
         // Taken before widening, because WidenDegenerate changes r in place.
         const std::vector<DecimalNumber> first = RectNumbers(r);
         r.WidenDegenerate();
         std::vector<DecimalNumber> out = RectNumbers(r);
         // Puts the earlier numbers in front, so the expected list reads as five numbers before
         // widening and five after.
         out.insert(out.begin(), first.begin(), first.end());
         return out;
       }, {"2", "2", "3", "3", "1", "2", "2.1", "3.1", "3", "1"}},
      {"AddPoint grows a set rectangle", [] {
         // The first point moves just xmin, to -2, as its y is already inside; the second moves
         // just ymax, to 3.
         GeoRect r = Rect("0", "0", "1", "1");
         r.AddPoint(P("-2", "0.5"));
         r.AddPoint(P("0.5", "3"));
         return RectNumbers(r);
       }, {"-2", "1", "3", "0", "1"}},
      {"Unite of an unset rectangle copies the set one", [] { GeoRect r; r.Unite(Rect("1", "2", "3", "4")); return RectNumbers(r); },
       {"1", "3", "4", "2", "1"}},
      {"Unite with an unset one changes nothing", [] { GeoRect r = Rect("1", "2", "3", "4"); r.Unite(GeoRect()); return RectNumbers(r); },
       {"1", "3", "4", "2", "1"}},
      {"Unite of two", [] { GeoRect r = Rect("1", "2", "3", "4"); r.Unite(Rect("0", "3", "2", "6")); return RectNumbers(r); },
       {"0", "3", "6", "2", "1"}},
      {"Corners and height", [] {
         // Height is ymax minus ymin, here 1 - (-1) = 2.
         GeoRect r = Rect("0", "-1", "2", "1");
         return Out(r.CornerTopRight(), r.CornerBottomRight(), r.CornerBottomLeft(), r.Height());
       }, {"2", "1", "2", "-1", "0", "-1", "2"}},
      {"Ranges", [] {
         GeoRect r = Rect("0", "-1", "2", "1");
         return Out(r.GetXRange().min, r.GetXRange().max, r.GetYRange().min, r.GetYRange().max);
       }, {"0", "2", "-1", "1"}},
  });
}

TEST(GeoRecords, ContainmentAndIntersection) {
  const GeoRect r = Rect("0", "0", "2", "1");
  // Edges and corners belong to the rectangle.
  for (const GeoPoint& p : {P("0", "0"), P("2", "1"), P("0", "1"), P("2", "0"), P("1", "0"), P("2", "0.5"), P("1", "1")}) {
    // Contains and ContainsPoint are separate entry points and must give the same answer on the
    // border.
    EXPECT_TRUE(r.Contains(p)) << Show(p);
    EXPECT_TRUE(r.ContainsPoint(p)) << Show(p);
  }
  // Containment is exact: 1e-12 beyond an edge is already outside. The 1e-10 slack of Intersects
  // further down does not apply here.
  for (const GeoPoint& p : {P("-1e-12", "0.5"), P("2.000000000001", "0.5"), P("1", "1.0000001"), P("1", "-0.5")}) {
    EXPECT_FALSE(r.Contains(p)) << Show(p);
  }
  // A reversed pair is kept as given, and then nothing is inside.
  const GeoRect reversed = Rect("3", "2", "1", "4");
  // Set leaves xmin = 3 above xmax = 1. A point inside would need x >= 3 and x <= 1 at once, so
  // even the corners given are outside.
  EXPECT_TRUE(Same(reversed.xmin, N("3")) && Same(reversed.xmax, N("1")));
  for (const GeoPoint& p : {P("2", "3"), P("3", "2"), P("1", "4"), P("1", "3"), P("0", "0")}) {
    EXPECT_FALSE(reversed.Contains(p)) << Show(p);
  }
  // A point of no value is in no rectangle, whatever the comparisons answer.
  GeoPoint undefined;
  // The y of 0.5 lies well within the rectangle, so x alone has to keep the point out.
  undefined.SetXY(Undefined(), N("0.5"));
  EXPECT_FALSE(r.Contains(undefined));
  GeoPoint error;
  // An error value is another kind of non-number besides the undefined one, and it too must not
  // pass the edge comparisons.
  BcdSetError(3, &error.x);
  error.y = N("0.5");
  EXPECT_FALSE(r.ContainsPoint(error));
  // Rectangles that share only an edge, or are 1e-10 apart, meet; 2e-10 apart they do not.
  const GeoRect unit = Rect("0", "0", "1", "1");
  EXPECT_TRUE(unit.Intersects(Rect("1", "0", "2", "1")));
  EXPECT_TRUE(unit.Intersects(Rect("0", "1", "1", "2")));
  EXPECT_TRUE(unit.Intersects(Rect("1.0000000001", "0", "2", "1")));
  EXPECT_FALSE(unit.Intersects(Rect("1.0000000002", "0", "2", "1")));
  // The same limit holds in y: the top of the other rectangle lies 2e-10 below the bottom edge at
  // 0.
  EXPECT_FALSE(unit.Intersects(Rect("0", "-2", "1", "-0.0000000002")));
  // A rectangle wholly inside the other meets it although no edges cross.
  EXPECT_TRUE(unit.Intersects(Rect("0.5", "0.5", "0.6", "0.6")));
  // Nor does a rectangle of no value meet one, either way round.
  GeoRect undefinedRect = Rect("0", "0", "1", "1");
  // One edge is enough: the other three still match the unit rectangle and would make the two
  // meet.
  undefinedRect.xmin = Undefined();
  // Asked in both directions, since the undefined edge stands on a different side of the
  // comparisons when the rectangles change places.
  EXPECT_FALSE(unit.Intersects(undefinedRect));
  EXPECT_FALSE(undefinedRect.Intersects(unit));
}

TEST(GeoRecords, PairsAndCircles) {
  RunCases({
      {"PointPair Set, First, Second", [] {
         // The four numbers are x and y of the first point, then x and y of the second. The next
         // case reads the fields directly, so fields and accessors must agree.
         GeoPointPair pair;
         pair.Set(N("1"), N("2"), N("3"), N("4"));
         return Out(pair.First(), pair.Second());
       }, {"1", "2", "3", "4"}},
      {"PointPair FromPoints", [] { GeoPointPair pair; pair.FromPoints(P("5", "6"), P("7", "8")); return Out(pair.first, pair.second); },
       {"5", "6", "7", "8"}},
      {"default circle", [] { GeoCircle c; return Out(c.centre, c.radius); }, {"0", "0", "1"}},
      {"circle Set, both forms", [] {
         // The centre can be given as two numbers or as a point. A circle that was never set is
         // the unit circle about the origin.
         GeoCircle a, b;
         a.Set(N("1"), N("2"), N("3"));
         b.Set(P("-1", "0.5"), N("2"));
         return Out(a.centre, a.radius, b.centre, b.radius);
       }, {"1", "2", "3", "-1", "0.5", "2"}},
  });
}

TEST(GeoRecords, PointStreamForm) {
  McsVarWriter writer(std::make_unique<MemoryStreamFile>());
  const GeoPoint p = P("-1.25", "3e-7");
  // The point is saved once per pass, and both calls must write the same content; the file ends up
  // with one copy of 24 bytes.
  p.Save(writer);
  writer.StartWritingPass();
  p.Save(writer);
  ASSERT_FALSE(writer.Failed());
  const std::vector<uint8_t> bytes = static_cast<MemoryStreamFile*>(writer.File())->Content();
  ASSERT_EQ(bytes.size(), 24u);
  McsVarReader reader(std::make_unique<MemoryStreamFile>(bytes));
  GeoPoint q;
  q.Load(reader);
  EXPECT_FALSE(reader.Failed());
  EXPECT_TRUE(GeoPointEqual(p, q));
  // A stream that ends inside the second number fails and leaves the origin.
  McsVarReader shortReader(std::make_unique<MemoryStreamFile>(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20)));
  // The first 20 bytes hold x completely and 8 of the 12 bytes of y. Load must still clear x as
  // well, so that no half-loaded point is left; starting from (9, 9) shows that the zeros were
  // written.
  GeoPoint r = P("9", "9");
  r.Load(shortReader);
  EXPECT_TRUE(shortReader.Failed());
  EXPECT_TRUE(Same(r.x, N("0")) && Same(r.y, N("0")));
}

}}  // namespace
