// UiPoint and UiRect: clamping, centre, overlap and segment clipping.
#include <gtest/gtest.h>

#include "ui/ui_rect.h"

TEST(UiRectTest, CentreOverlapAndDeflate) {
  EXPECT_EQ(UiPoint::FromPacked(UiRect::Of(0, 0, 9, 9).Center()), (UiPoint{5, 5}));
  EXPECT_EQ(UiPoint::FromPacked(UiRect::Of(0, 0, 0, 0).Center()), (UiPoint{0, 0}));
  EXPECT_TRUE(UiRect::Of(0, 0, 5, 5).Overlaps(UiRect::Of(5, 0, 9, 5)));  // touch at one edge pixel
  EXPECT_FALSE(UiRect::Of(0, 0, 5, 5).Overlaps(UiRect::Of(6, 0, 9, 5)));
  EXPECT_TRUE(UiRect::Intersection(UiRect::Of(0, 0, 2, 2), UiRect::Of(5, 5, 6, 6)).IsEmpty());
  UiRect r = UiRect::Of(0, 0, 7, 7);
  r.Deflate(5);
  EXPECT_EQ(r, UiRect::Of(5, 5, 5, 5));
  r.CenterOn(UiPoint{20, 30}.Packed(), 2);  // horizontally only
  EXPECT_EQ(r, UiRect::Of(20, 5, 20, 5));
}

TEST(UiRectTest, ClampedOperationsSaturateOnTheSideThatLeaves) {
  UiRect r = UiRect::Of(0, 0, 10, 10);
  r.OffsetClamped(-40000, 0);
  EXPECT_EQ(r.left, -32768);
  EXPECT_EQ(r.right, static_cast<int16_t>(10 - 40000 + 65536));  // the other bound has no limit
  r = UiRect::Of(0, 0, 10, 10);
  r.OffsetClamped(40000, 0);
  EXPECT_EQ(r.right, 32767);
  r = UiRect::Of(0, 0, 32760, 10);
  r.InflateSaturated(20);
  EXPECT_EQ(r, UiRect::Of(-20, -20, 32767, 30));
  // A tap rectangle at the low limit does not wrap around to the high one.
  UiRect low = UiRect::Of(-32765, -32768, -32765, -32768);
  low.InflateSaturated(6);
  EXPECT_EQ(low, UiRect::Of(-32768, -32768, -32759, -32762));
  r.AddBottomClamped(40000);
  EXPECT_EQ(r.bottom, 32767);
  UiRect n;
  n.SetNormalizedClamped(50000, 3, -50000, -4);
  EXPECT_EQ(n, UiRect::Of(-32768, -4, 32767, 3));
}

TEST(UiRectTest, PointArithmetic) {
  EXPECT_EQ(UiPoint::Midpoint({-3, 0}, {0, 0}), (UiPoint{-1, 0}));
  EXPECT_EQ(UiPoint::Sum({32000, 1}, {1000, 2}), (UiPoint{32767, 3}));
  EXPECT_EQ(UiPoint::SpanIntersection({2, 5}, {7, 9}), (UiPoint{7, 7}));  // last never below first
  EXPECT_EQ(UiPoint::SpanUnion({2, 5}, {7, 9}), (UiPoint{2, 9}));
  UiPoint p;
  p.SetPacked(UiPoint{-2, 7}.Packed());
  EXPECT_EQ(p, (UiPoint{-2, 7}));
}

TEST(UiRectTest, PointsAreEqualOnlyInBothCoordinates) {
  EXPECT_TRUE((UiPoint{3, -4}) == (UiPoint{3, -4}));
  EXPECT_FALSE((UiPoint{3, -4}) == (UiPoint{3, 4}));
  EXPECT_FALSE((UiPoint{3, -4}) == (UiPoint{-3, -4}));
  EXPECT_FALSE((UiPoint{-32768, 0}) == (UiPoint{0, -32768}));
}

TEST(UiRectTest, SegmentClipping) {
  const UiRect clip = UiRect::Of(10, 10, 20, 20);
  bool visible = true;
  UiClipSegment(UiRect::Of(0, 12, 5, 18), clip, &visible);
  EXPECT_FALSE(visible);  // wholly left
  const UiRect s = UiClipSegment(UiRect::Of(15, 0, 15, 15), clip, &visible);
  EXPECT_TRUE(visible);
  EXPECT_EQ(s, UiRect::Of(15, 10, 15, 15));  // keeps x, ends on the top edge
  const UiRect d = UiClipSegment(UiRect::Of(0, 0, 30, 30), clip, &visible);
  EXPECT_TRUE(visible);
  EXPECT_EQ(d, UiRect::Of(10, 10, 20, 20));
  // Far coordinates do not overflow the interpolation.
  UiClipSegment(UiRect::Of(-32768, -32768, 32767, 32767), clip, &visible);
  EXPECT_TRUE(visible);
  EXPECT_EQ(UiClipOutcode(5, 25, clip), 8 | 2);
}
