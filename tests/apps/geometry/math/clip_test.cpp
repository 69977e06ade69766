// Tests of segment clipping with region codes.
#include <gtest/gtest.h>

#include "apps/geometry/math/geo_rect.h"
#include "geo_cases.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace geotest;

// Checks how a segment is cut to the square from 0 to 10 by the region codes of its ends. A code
// adds 1 for above, 2 for below, 4 for right and 8 for left, and 0 means inside. Ends that share a
// bit lie beyond the same edge, so the segment is rejected; otherwise an outside end is moved onto
// an edge and coded again. The table runs through Clip, which puts the visible flag before the
// four coordinates; the other tests call the class directly.
GeoRect Square10() {
  GeoRect r;
  r.Set(N("0"), N("0"), N("10"), N("10"));
  return r;
}

// visible, then the written ends.
std::vector<DecimalNumber> Clip(const GeoPoint& a, const GeoPoint& b) {
  GeoPointPair segment, out;
  segment.FromPoints(a, b);
  // Neither valid answer, so a call that failed to write the flag would show up.
  int32_t visible = -1;
  segment.ClipToRect(&out, Square10(), &visible);
  return Out(visible, out.first, out.second);
}

TEST(GeoClip, SegmentsOnTheSquareFrom0To10) {
  // A rejected segment can come back partly moved. From (-2, 9) to (1, 12) the codes are 8 and 1,
  // so the first end moves to (0, 11); its new code 1 is shared with the other end, and the flag
  // is 0.
  RunCases({
      {"across both vertical edges", [] { return Clip(P("-5", "5"), P("15", "5")); }, {"1", "0", "5", "10", "5"}},
      {"wholly left, both codes share bit 8: unchanged", [] { return Clip(P("-5", "-5"), P("-1", "20")); },
       {"0", "-5", "-5", "-1", "20"}},
      {"vertical at x = -5 lies left", [] { return Clip(P("-5", "-5"), P("-5", "20")); }, {"0", "-5", "-5", "-5", "20"}},
      {"cut by the upper edge", [] { return Clip(P("5", "5"), P("5", "20")); }, {"1", "5", "5", "5", "10"}},
      {"inside: untouched", [] { return Clip(P("1", "2"), P("3", "4")); }, {"1", "1", "2", "3", "4"}},
      {"across the left and the upper edge", [] { return Clip(P("-2", "5"), P("5", "12")); }, {"1", "0", "7", "3", "10"}, "1e-11"},
      {"second end moved onto the right and the lower edge", [] { return Clip(P("5", "5"), P("15", "-5")); },
       {"1", "5", "5", "10", "0"}},
      {"past the corner: moved onto the left edge, then rejected above", [] { return Clip(P("-2", "9"), P("1", "12")); },
       {"0", "0", "11", "1", "12"}, "1e-11"},
      {"both ends outside on opposite sides through the middle", [] { return Clip(P("-10", "-10"), P("20", "20")); },
       {"1", "0", "0", "10", "10"}, "1e-11"},
      // The ends differ by at most 1e-10 in x: the end takes the edge's x and keeps its y.
      {"a steep end keeps its y", [] { return Clip(P("-1.5e-10", "5"), P("-0.6e-10", "7")); },
       {"1", "0", "5", "-0.6e-10", "7"}},
  });
}

TEST(GeoClip, NonFiniteSegmentsAreWrittenUnchangedAndInvisible) {
  for (const DecimalNumber& bad : {Undefined(), N("inf"), N("-inf"), [] {
         DecimalNumber e;
         BcdSetError(44, &e);
         return e;
       }()}) {
    GeoPointPair segment, out;
    segment.first.SetXY(N("1"), bad);
    segment.second = P("15", "5");
    // Filled with other values first, so that the comparison below proves the segment was copied
    // out.
    out.first = P("9", "9");
    int32_t visible = -1;
    const GeoPointPair returned = segment.ClipToRect(&out, Square10(), &visible);
    EXPECT_EQ(visible, 0);
    // Bytes are compared because an undefined number need not equal itself, and the exact error
    // value must survive.
    EXPECT_EQ(std::memcmp(&out, &segment, sizeof out), 0);
    EXPECT_EQ(std::memcmp(&returned, &segment, sizeof out), 0);
  }
}

TEST(GeoClip, TheSegmentMayBeItsOwnOutput) {
  GeoPointPair segment;
  segment.FromPoints(P("-5", "5"), P("15", "5"));
  int32_t visible = 0;
  // Input and output are the same object, so writing one end must not spoil what the other still
  // needs.
  segment.ClipToRect(&segment, Square10(), &visible);
  EXPECT_EQ(visible, 1);
  EXPECT_TRUE(GeoPointEqual(segment.first, P("0", "5")) && GeoPointEqual(segment.second, P("10", "5")));
}

TEST(GeoClip, RegionCodesCountAPointUpTo1e10BeyondAnEdgeAsInside) {
  const GeoRect r = Square10();
  // This x is 5e-11 past the edge, within the tolerance of 1e-10; the next one is 2e-10 past it
  // and gets the code 4.
  EXPECT_EQ(GeoPointPair::Outcode(N("10.00000000005"), N("5"), r), 0);
  EXPECT_EQ(GeoPointPair::Outcode(N("10.0000000002"), N("5"), r), 4);
  EXPECT_EQ(GeoPointPair::Outcode(N("-0.0000000002"), N("5"), r), 8);
  EXPECT_EQ(GeoPointPair::Outcode(N("5"), N("-1"), r), 2);
  EXPECT_EQ(GeoPointPair::Outcode(N("5"), N("11"), r), 1);
  // At a corner the bits add up: left and above give 8 + 1 = 9, right and below give 4 + 2 = 6.
  EXPECT_EQ(GeoPointPair::Outcode(N("-1"), N("11"), r), 9);
  EXPECT_EQ(GeoPointPair::Outcode(N("11"), N("-1"), r), 6);
  EXPECT_EQ(GeoPointPair::Outcode(N("0"), N("10"), r), 0);
}

}}  // namespace
