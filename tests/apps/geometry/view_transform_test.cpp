// The drawing surface of the geometry views: fitting, the mappings between
// world and screen, saturation, label boxes and clipped drawing.
#include <gtest/gtest.h>

#include "geo_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using ViewTransformTest = GeoScreenTest;

}}  // namespace

TEST_F(ViewTransformTest, StretchFitsTheViewOntoTheTarget) {
  const auto canvas = Canvas();
  EXPECT_TRUE(canvas->ScaleX() == DecimalNumber(10)) << GeoText(canvas->ScaleX());
  EXPECT_TRUE(canvas->ScaleY() == DecimalNumber(10)) << GeoText(canvas->ScaleY());
  EXPECT_EQ(canvas->PointToScreen(GeoPt(0, 0)), (UiPoint{80, 50}));
  EXPECT_EQ(canvas->PointToScreen(GeoPt(-8, 5)), (UiPoint{0, 0}));
  EXPECT_EQ(canvas->PointToScreen(GeoPt(8, -5)), (UiPoint{160, 100}));
  const GeoPoint topLeft = canvas->PointFromScreen(UiPoint{0, 0});
  EXPECT_TRUE(topLeft.x == canvas->View().xmin && topLeft.y == canvas->View().ymax)
      << GeoText(topLeft.x) << ", " << GeoText(topLeft.y);
  EXPECT_TRUE(canvas->View().xmin == DecimalNumber(-8) && canvas->View().ymax == DecimalNumber(5));
  // A fraction of a pixel rounds at 0.59 of it.
  EXPECT_EQ(canvas->PointToScreen(GeoPt("0.059", "0")).x, 80);
  EXPECT_EQ(canvas->PointToScreen(GeoPt("0.06", "0")).x, 81);
  EXPECT_EQ(canvas->PointToScreenTruncated(GeoPt("0.06", "0")).x, 80);
  EXPECT_EQ(canvas->RectToScreen(GeoBox(-8, -5, 8, 5)), GeoScreenBox(0, 0, 160, 100));
  const GeoRect back = canvas->RectFromScreen(GeoScreenBox(0, 0, 160, 100));
  EXPECT_TRUE(back.xmin == DecimalNumber(-8) && back.xmax == DecimalNumber(8) && back.ymin == DecimalNumber(-5) &&
              back.ymax == DecimalNumber(5));
}

TEST_F(ViewTransformTest, PointsBeyondSixteenBitsSaturate) {
  const auto canvas = Canvas();
  const struct {
    const char* x;
    const char* y;
    int16_t sx;
    int16_t sy;
  } cases[] = {
      {"1e6", "-1e6", 32767, 32767},
      {"-1e6", "1e6", -32768, -32768},
      {"1e99", "0", 32767, 50},
      {"3268", "0", 32760, 50},
      {"3268.7", "0", 32767, 50},
      {"3268.8", "0", 32767, 50},  // 32768: one past the limit
      {"-3284.9", "0", -32769 + 1, 50},
      {"-3285", "0", -32768, 50},
  };
  for (const auto& c : cases) {
    const UiPoint p = canvas->PointToScreen(GeoPt(c.x, c.y));
    EXPECT_EQ(p.x, c.sx) << c.x;
    EXPECT_EQ(p.y, c.sy) << c.y;
  }
  // A zero-width view gives an infinite scale, and never a failure.
  GeoViewTransform flat(&target, GeoBox(1, -5, 1, 5), false);
  EXPECT_TRUE(flat.ScaleX().IsInfinite());
  EXPECT_EQ(flat.PointToScreen(GeoPt(2, 0)).x, 32767);
}

TEST_F(ViewTransformTest, EqualFitKeepsTheCentreAndOneScale) {
  // 16 wide and 20 high on 160 x 100: the scale comes from the width, the
  // shown height from the target's shape.
  GeoViewTransform canvas(&target, GeoBox(-8, -10, 8, 10), true);
  EXPECT_TRUE(canvas.ScaleX() == DecimalNumber(10) && canvas.ScaleY() == DecimalNumber(10));
  EXPECT_TRUE(canvas.View().ymin == DecimalNumber(-5) && canvas.View().ymax == DecimalNumber(5))
      << GeoText(canvas.View().ymin) << " .. " << GeoText(canvas.View().ymax);
  // The same size moved: only the position changes.
  canvas.FitEqual(GeoBox(-6, -3, 10, 7));
  EXPECT_TRUE(canvas.View().xmin == DecimalNumber(-6) && canvas.View().ymax == DecimalNumber(7));
  EXPECT_TRUE(canvas.ScaleX() == DecimalNumber(10));
  // A view that would be zero wide is not taken.
  canvas.FitEqual(GeoBox(3, 0, 3, 1));
  EXPECT_TRUE(canvas.View().xmin == DecimalNumber(-6) && canvas.ScaleX() == DecimalNumber(10));
  // Resizing the target keeps scale and centre (sizes whose world lengths
  // have exact reciprocals, since quotients multiply by the reciprocal).
  canvas.FitStretch(GeoBox(-8, -5, 8, 5));
  canvas.ResizeKeepCentre(30, 25, 130, 75);
  EXPECT_TRUE(canvas.ScaleX() == DecimalNumber(10) && canvas.ScaleY() == DecimalNumber(10));
  EXPECT_EQ(canvas.PointToScreen(GeoPt(0, 0)), (UiPoint{80, 50}));
}

TEST_F(ViewTransformTest, LabelBoxesFollowTheirCodes) {
  const auto canvas = Canvas();
  int w = 0, h = 0;
  target.TextExtent("AB", &w, &h);
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  const int x = 80, y = 50, d = 3;
  const UiRect expected[8] = {
      GeoScreenBox(x - w / 2, y - d - h, x - w / 2 + w, y - d), GeoScreenBox(x + d, y - h / 2, x + d + w, y - h / 2 + h),
      GeoScreenBox(x - w / 2, y + d, x - w / 2 + w, y + d + h), GeoScreenBox(x - d - w, y - h / 2, x - d, y - h / 2 + h),
      GeoScreenBox(x - d - w, y - d - h, x - d, y - d),         GeoScreenBox(x + d, y - d - h, x + d + w, y - d),
      GeoScreenBox(x - d - w, y + d, x - d, y + d + h),         GeoScreenBox(x + d, y + d, x + d + w, y + d + h),
  };
  for (int code = 0; code < 8; ++code) {
    EXPECT_EQ(canvas->LabelBox(GeoPt(0, 0), "AB", code, d), expected[code]) << "code " << code;
  }
  EXPECT_TRUE(canvas->LabelBox(GeoPt(0, 0), "AB", 9, d).IsEmpty());
  EXPECT_TRUE(canvas->LabelBox(GeoPt(0, 0), "AB", -1, d).IsEmpty());
  // Code 8 leans towards the middle: a point low on the left gets upper right.
  EXPECT_EQ(canvas->LabelBox(GeoPt(-7, -4), "AB", 8, d), canvas->LabelBox(GeoPt(-7, -4), "AB", 5, d));
  // A box far outside draws nothing; nor does an unknown code, whose box is
  // empty (a cleared rectangle would be the pixel at the screen's corner).
  Draw([&] {
    EXPECT_FALSE(canvas->DrawLabel(GeoPt(100, 100), "AB", 0, d));
    EXPECT_FALSE(canvas->DrawLabel(GeoPt(0, 0), "AB", 9, d));
  });
  EXPECT_EQ(CountSet(screen), 0);
  Draw([&] { EXPECT_TRUE(canvas->DrawLabel(GeoPt(0, 0), "AB", 1, d)); });
  EXPECT_GT(CountSet(screen), 0);
}

TEST_F(ViewTransformTest, LabelPositionsByPlaceAndAngle) {
  const auto canvas = Canvas();
  const struct {
    int x, y, inView, outward;
  } places[] = {
      {-7, -4, 5, 6}, {0, -4, 0, 7}, {7, -4, 4, 7}, {-7, 4, 7, 4}, {0, 4, 2, 5}, {7, 4, 6, 5},
  };
  for (const auto& p : places) {
    EXPECT_EQ(canvas->LabelPositionInView(GeoPt(p.x, p.y)), p.inView) << p.x << ", " << p.y;
    EXPECT_EQ(canvas->LabelPositionOutward(GeoPt(p.x, p.y)), p.outward) << p.x << ", " << p.y;
  }
  const struct {
    const char* theta;
    int code;
  } angles[] = {
      {"0", 1},       {"0.8", 5},  {"1.6707963267949", 0}, {"2.4", 4}, {"3.2", 3},
      {"4.0", 6},     {"4.8", 2},  {"5.6", 7},             {"6.3", 1},  // just past a turn wraps
  };
  for (const auto& a : angles) EXPECT_EQ(GeoViewTransform::LabelPositionForAngle(GeoNum(a.theta)), a.code) << a.theta;
}

TEST_F(ViewTransformTest, SegmentsAreClippedToTheView) {
  const auto canvas = Canvas();
  // From (0, 0) to (16, 0): only x 0..8 is inside, pixels 80..160 of row 50.
  GeoPointPair half;
  half.FromPoints(GeoPt(0, 0), GeoPt(16, 0));
  Draw([&] { canvas->DrawSegment(half); });
  EXPECT_EQ(CountSet(screen), 80);  // the screen ends at column 159
  EXPECT_EQ(screen.GetPixel(79, 50), 0);
  EXPECT_EQ(screen.GetPixel(80, 50), 1);
  EXPECT_EQ(screen.GetPixel(159, 50), 1);
  // Wholly outside: nothing.
  screen.Clear();
  GeoPointPair outside;
  outside.FromPoints(GeoPt(9, 6), GeoPt(20, 9));
  Draw([&] { canvas->DrawSegment(outside); });
  EXPECT_EQ(CountSet(screen), 0);
  // A line across the view, a ray to the border.
  screen.Clear();
  Draw([&] { canvas->DrawLineInView(DecimalNumber(1), DecimalNumber(), DecimalNumber(-2)); });  // x = 2
  EXPECT_EQ(CountSet(screen), 101);
  EXPECT_EQ(screen.GetPixel(100, 0), 1);
  EXPECT_EQ(screen.GetPixel(100, 100), 1);
  screen.Clear();
  // The line y = 0 as 0*x + 1*y + 0: (b, -a) = (1, 0) points right.
  Draw([&] { canvas->DrawRayToBorder(GeoPt(2, 0), DecimalNumber(), DecimalNumber(1), DecimalNumber()); });
  EXPECT_EQ(screen.GetPixel(99, 50), 0);
  EXPECT_EQ(screen.GetPixel(100, 50), 1);
  EXPECT_EQ(screen.GetPixel(159, 50), 1);
}

TEST_F(ViewTransformTest, PointSymbolsAndMarksOnlyInsideTheView) {
  const auto canvas = Canvas();
  Draw([&] {
    canvas->DrawPointSymbol(GeoPt(9, 0), 2);
    canvas->DrawPointSymbol(GeoPt(0, 6), 0);
    canvas->DrawIconAt(GeoPt(-9, 0), 1, 3);
  });
  EXPECT_EQ(CountSet(screen), 0);
  Draw([&] {
    canvas->DrawPointSymbol(GeoPt(0, 0), 0);
    canvas->DrawPointSymbol(GeoPt(-4, 0), 1);
    canvas->DrawPointSymbol(GeoPt(-8, 5), 1);  // on the border: drawn, cut by the screen
  });
  EXPECT_EQ(Picture(screen, GeoScreenBox(38, 48, 42, 52)),
            ".....\n"
            ".XXX.\n"
            ".XXX.\n"
            ".XXX.\n"
            ".....\n");
  EXPECT_EQ(screen.GetPixel(80, 50), 1);
  EXPECT_EQ(CountSet(screen), 1 + 9 + 4);
  // The mark is drawn inverted: twice takes it away.
  screen.Clear();
  Draw([&] { canvas->DrawIconAt(GeoPt(2, 2), 1, 3); });
  EXPECT_EQ(CountSet(screen), 49);
  canvas->DrawIconAt(GeoPt(2, 2), 0, 3);
  EXPECT_EQ(CountSet(screen), 0);
}

TEST_F(ViewTransformTest, HugeRadiiAndCountsSaturate) {
  const auto canvas = Canvas();
  // A radius of 1e60 world units is far past 16 bits of pixels: it is cut to
  // the largest radius the screen takes, and drawing ends.
  Draw([&] {
    canvas->DrawDisc(GeoPt(0, 0), GeoNum("1e60"), false);
    canvas->DrawArc(GeoPt(0, 0), GeoNum("1e60"), DecimalNumber(), GeoNum("1.5"));
    canvas->DrawDisc(GeoPt(0, 0), GeoNum("-3"), false);
  });
  // A small disc is drawn whole, 2 units = 20 pixels.
  screen.Clear();
  Draw([&] { canvas->DrawDisc(GeoPt(0, 0), DecimalNumber(2), true); });
  EXPECT_EQ(screen.GetPixel(80, 50), 1);
  EXPECT_EQ(screen.GetPixel(80, 30), 1);
  EXPECT_EQ(screen.GetPixel(80, 29), 0);
  EXPECT_EQ(target.penPosition, (UiPoint{80, 50}));
  // The polygon of three points.
  screen.Clear();
  const GeoPoint triangle[3] = {GeoPt(0, 0), GeoPt(2, 0), GeoPt(0, 2)};
  Draw([&] { canvas->DrawPolygon(triangle, 3); });
  EXPECT_EQ(screen.GetPixel(80, 50), 1);
  EXPECT_EQ(screen.GetPixel(100, 50), 1);
  EXPECT_EQ(screen.GetPixel(80, 30), 1);
  EXPECT_EQ(screen.GetPixel(85, 45), 0);
}
