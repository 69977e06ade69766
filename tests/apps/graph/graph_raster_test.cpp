// The plotter's raster primitives on the canvas layers: pixels and the plot area, lines and
// their ten styles, the style counter, joins, inequality shading in both phases, marks,
// rectangles, the leading cursor, batch drawing and the automatic range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/graph/graph_function.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/plot_decimal.h"
#include "graph_window_fixture.h"
#include "storage/setup_flags.h"

namespace { inline namespace TLX_UNITY_ID {

// The fixture opens a full-height window and keeps borrowed pointers to its plotter and to the
// bitmaps of its two canvas layers. Tests draw through the plotter and read the result from the
// bitmaps, so they see what was stored, whatever the screen shows. The pointers are taken once and
// stay in use across ClearLayers and later drawing.
class GraphRasterTest : public GraphWindowTest {
 protected:
  void SetUp() override {
    GraphWindowTest::SetUp();
    window = Open(kFullHeight);
    p = window->Plotter();
    curve = window->Canvas()->CurveLayer();
    shade = window->Canvas()->ShadeLayer();
  }
  // Both corners are inclusive and every pixel row ends in a newline, with X for a set pixel: (9,
  // 9, 14, 12) gives four rows of six characters.
  std::string Curve(int l, int t, int r, int b) const { return LayerPicture(curve, l, t, r, b); }
  std::string Shade(int l, int t, int r, int b) const { return LayerPicture(shade, l, t, r, b); }
  // An inequality of x pushed as function 0.
  void PushInequality(uint32_t flags) {
    // A failed ASSERT here leaves only this helper, not the calling test, which would go on
    // without its function 0.
    ASSERT_TRUE(p->PushFunction(new GraphFunction(flags, "x", 0, 0)));
  }

  GraphWindow* window = nullptr;
  GraphPlotter* p = nullptr;
  UiBitmap* curve = nullptr;
  UiBitmap* shade = nullptr;
};

TEST_F(GraphRasterTest, PixelsGoIntoTheSelectedLayerInsideTheAreaOnly) {
  p->PlotPixel(10, 10);
  EXPECT_TRUE(GraphLayerPixel(curve, 10, 10));
  p->layer = 1;
  p->PlotPixel(11, 10);
  EXPECT_TRUE(GraphLayerPixel(shade, 11, 10));
  EXPECT_FALSE(GraphLayerPixel(curve, 11, 10));
  // Draw mode 0 clears and 1 sets. Clearing the only pixel put into the shade layer is what makes
  // its count zero at the end.
  p->drawMode = 0;
  p->PlotPixel(11, 10);
  EXPECT_FALSE(GraphLayerPixel(shade, 11, 10));
  p->drawMode = 1;
  for (int layer : {0, 1}) {
    p->layer = layer;
    // The first four points lie one step outside the plot area, columns 1 to 155 and rows 0 to
    // 176. Column 0 is therefore already outside, while row 0 is inside. The last point is outside
    // in both directions.
    for (auto xy : {std::pair{0, 10}, std::pair{156, 10}, std::pair{10, -1}, std::pair{10, 177}, std::pair{-5, 300}})
      p->PlotPixel(xy.first, xy.second);
  }
  EXPECT_EQ(CountLayer(curve), 1);
  EXPECT_EQ(CountLayer(shade), 0);
}

TEST_F(GraphRasterTest, APixelIsShownOnTheCanvasUnlessBatchDrawing) {
  UiScreen* s = UiGetScreen();
  const UiPoint o = window->Canvas()->Origin();
  p->PlotPixel(30, 30);
  EXPECT_EQ(s->GetPixel(o.x + 30, o.y + 30), 1);
  // The flag holds back only the copy to the screen. The pixel must still reach the layer, or a
  // later repaint would lose it.
  p->plotFlags = kPlotNoShow;
  p->PlotPixel(32, 30);
  EXPECT_TRUE(GraphLayerPixel(curve, 32, 30));
  EXPECT_EQ(s->GetPixel(o.x + 32, o.y + 30), 0);
  // A half-height window shows canvas row y at row y minus the shift.
  p->plotFlags = 0;
  // The shift is 50 rows here: canvas row 60 is looked for at screen row 10 below the origin. That
  // origin was read before the resize and is used again.
  Size(window, kHalfHeight);
  p->PlotPixel(40, 60);
  EXPECT_EQ(s->GetPixel(o.x + 40, o.y + 10), 1);
}

TEST_F(GraphRasterTest, ALineLeavesOutItsStartAndThePlotAndDrawVariantTakesIt) {
  // Three steps in x give three pixels. The exact rows at columns 11, 12 and 13 are 10.33, 10.67
  // and 11, rounded to 10, 11 and 11. With the start left out, segments drawn end to end do not
  // draw their shared point twice.
  p->DrawLine(10, 10, 13, 11, 0);
  EXPECT_EQ(Curve(9, 9, 14, 12),
            "......\n"
            "..X...\n"
            "...XX.\n"
            "......\n");
  window->Canvas()->ClearLayers();
  p->PlotAndDrawLine(10, 10, 13, 11, 0);
  EXPECT_EQ(Curve(9, 9, 14, 12),
            "......\n"
            ".XX...\n"
            "...XX.\n"
            "......\n");
  // Steep lines step in y; ties go to x.
  window->Canvas()->ClearLayers();
  // Here y has the longer way, so there is one pixel for each of rows 21 to 23. The exact columns
  // 20.33, 20.67 and 21 round to 20, 21 and 21.
  p->DrawLine(20, 20, 21, 23, 0);
  EXPECT_EQ(Curve(20, 20, 21, 23), "..\nX.\n.X\n.X\n");
  window->Canvas()->ClearLayers();
  // Equal distances and falling coordinates: (29, 29), (28, 28) and (27, 27) are set, and the
  // start at the lower right stays clear.
  p->DrawLine(30, 30, 27, 27, 0);
  EXPECT_EQ(Curve(27, 27, 30, 30), "X...\n.X..\n..X.\n....\n");
}

TEST_F(GraphRasterTest, TheTenLineStyles) {
  struct Case {
    int style;
    const char* horizontal;  // the line (20, 20) to (27, 20), rows 18 to 22, columns 19 to 28
    const char* diagonal;    // the line (40, 40) to (44, 44), rows and columns 38 to 46
  };
  // Each point after the start is stamped with the style's pattern. Style 1 sets a 2 by 2 block
  // that ends at the point, style 8 a 3 by 3 block around it, and style 4 those pixels of the same
  // 3 by 3 block whose column plus row is odd. The pictures of style 6 have pixels only where row
  // and column are both odd, so the line on row 20 is empty; those of style 7 need only an odd
  // column. Moving the test lines by one pixel would change these pictures.
  const Case cases[] = {
      {0,
       ".........."
       ".........."
       "..XXXXXXX."
       ".........."
       "..........",
       "........."
       "........."
       "........."
       "...X....."
       "....X...."
       ".....X..."
       "......X.."
       "........."
       "........."},
      {1,
       ".........."
       ".XXXXXXXX."
       ".XXXXXXXX."
       ".........."
       "..........",
       "........."
       "........."
       "..XX....."
       "..XXX...."
       "...XXX..."
       "....XXX.."
       ".....XX.."
       "........."
       "........."},
      {4,
       ".........."
       ".X.X.X.X.X"
       "..X.X.X.X."
       ".X.X.X.X.X"
       "..........",
       "........."
       "........."
       "...X....."
       "..X.X...."
       "...X.X..."
       "....X.X.."
       ".....X.X."
       "......X.."
       "........."},
      {6,
       ".........."
       ".........."
       ".........."
       ".........."
       "..........",
       "........."
       "........."
       "........."
       "...X....."
       "........."
       ".....X..."
       "........."
       "........."
       "........."},
      {7,
       ".........."
       ".........."
       "..X.X.X.X."
       ".........."
       "..........",
       "........."
       "........."
       "........."
       "...X....."
       "........."
       ".....X..."
       "........."
       "........."
       "........."},
      {8,
       ".........."
       ".XXXXXXXXX"
       ".XXXXXXXXX"
       ".XXXXXXXXX"
       "..........",
       "........."
       "........."
       "..XXX...."
       "..XXXX..."
       "..XXXXX.."
       "...XXXXX."
       "....XXXX."
       ".....XXX."
       "........."},
      {9,
       ".........."
       ".........."
       ".........."
       ".........."
       "..........",
       "........."
       "........."
       "........."
       "........."
       "........."
       "........."
       "........."
       "........."
       "........."},
  };
  // Cuts a flat picture into rows of the given width to match the form of Curve(). The text length
  // must be an exact multiple of the width, or the pointer steps over the terminator: 50
  // characters at width 10 give five rows, 81 at width 9 give nine.
  const auto rows = [](const char* flat, int width) {
    std::string out;
    for (const char* q = flat; *q; q += width) out += std::string(q, static_cast<size_t>(width)) + "\n";
    return out;
  };
  for (const Case& c : cases) {
    // One clearing is enough for both lines of a case, because the two picture areas do not
    // overlap. Without it the previous style would show through.
    window->Canvas()->ClearLayers();
    p->DrawLine(20, 20, 27, 20, c.style);
    EXPECT_EQ(Curve(19, 18, 28, 22), rows(c.horizontal, 10)) << "style " << c.style;
    p->DrawLine(40, 40, 44, 44, c.style);
    EXPECT_EQ(Curve(38, 38, 46, 46), rows(c.diagonal, 9)) << "style " << c.style;
  }
}

TEST_F(GraphRasterTest, TheStyleCounterRunsOnWithEveryStyledPoint) {
  p->styleCounter = 0;
  p->DrawLine(20, 20, 30, 20, 0);
  EXPECT_EQ(p->styleCounter, 0);
  p->DrawLine(20, 30, 30, 30, 9);
  EXPECT_EQ(p->styleCounter, 0) << "style 9 draws nothing and counts nothing";
  // Ten points follow the left-out start, columns 21 to 30, and they are reached with counters 0
  // to 9, so the counter ends at 10.
  p->DrawLine(20, 40, 30, 40, 5);
  EXPECT_EQ(p->styleCounter, 10);
  // Style 5 sets the points reached with an odd counter: 22, 24, ... 30.
  EXPECT_EQ(Curve(20, 40, 30, 40), "..X.X.X.X.X\n");
  // The counter would otherwise go on from 10 and move the pattern. From zero, column 21 + n is
  // reached with counter n.
  p->styleCounter = 0;
  window->Canvas()->ClearLayers();
  p->DrawLine(20, 50, 29, 50, 2);
  EXPECT_TRUE(GraphLayerPixel(curve, 21, 50));   // counter 0
  EXPECT_FALSE(GraphLayerPixel(curve, 22, 50));  // counter 1
  EXPECT_TRUE(GraphLayerPixel(curve, 24, 50));   // counter 3
}

TEST_F(GraphRasterTest, MarksAreFiveByFive) {
  p->DrawMark(50, 50, 2);
  std::vector<std::pair<int, int>> set;
  // The scan covers 11 by 11 pixels, more than the mark's own 5 by 5, so a stray pixel nearby is
  // found too. It goes row by row, and the expected list must keep that order because vectors
  // compare element by element.
  for (int y = 45; y <= 55; ++y)
    for (int x = 45; x <= 55; ++x)
      if (GraphLayerPixel(curve, x, y)) set.emplace_back(x, y);
  const std::vector<std::pair<int, int>> cross = {{48, 48}, {52, 48}, {49, 49}, {51, 49}, {50, 50},
                                                   {49, 51}, {51, 51}, {48, 52}, {52, 52}};
  EXPECT_EQ(set, cross);
  const struct {
    int mark;
    const char* picture;
  } cases[] = {
      {1, "XXXXX\nX...X\nX...X\nX...X\nXXXXX\n"},
      {3, ".....\n.XXX.\n.XXX.\n.XXX.\n.....\n"},
      {5, ".....\n.XXX.\n.X.X.\n.XXX.\n.....\n"},
      {4, ".....\n.....\n..X..\n.....\n.....\n"},
  };
  for (const auto& c : cases) {
    window->Canvas()->ClearLayers();
    p->DrawMark(70, 70, c.mark);
    EXPECT_EQ(Curve(68, 68, 72, 72), c.picture) << c.mark;
  }
}

TEST_F(GraphRasterTest, RectanglesFilledAndOutlined) {
  // Both corners belong to the rectangle: columns 10 to 13 and rows 10 to 12 make 12 pixels.
  p->DrawRectangle(10, 10, 13, 12, 1);
  EXPECT_EQ(Curve(9, 9, 14, 13), "......\n.XXXX.\n.XXXX.\n.XXXX.\n......\n");
  window->Canvas()->ClearLayers();
  // The corners are given in reverse to show that their order does not matter. The outline leaves
  // only (11, 11) and (12, 11) clear.
  p->DrawRectangle(13, 12, 10, 10, 0);
  EXPECT_EQ(Curve(9, 9, 14, 13), "......\n.XXXX.\n.X..X.\n.XXXX.\n......\n");
}

TEST_F(GraphRasterTest, JoinsToTheEdgeOfTheArea) {
  // These are references into the plotter's own array, so assigning to them sets up the state that
  // the joins read: index 0 is the newest point, index 1 the one before it.
  PlotPoint& now = p->points[0];
  PlotPoint& before = p->points[1];
  // The curve left the area upwards: the remembered point is joined up to the top row.
  before = {20, 3, 0, 0};
  now = {21, 0, kPixelAbove, 0};
  // The join runs straight up column 20 of the point inside the area. Row 3 stays clear because a
  // line leaves out its start; rows 2 to 0 are set.
  p->JoinAcross(1, 0);
  EXPECT_EQ(Curve(20, 0, 20, 3), "X\nX\nX\n.\n");
  // It comes back from below: the edge is joined to the new point.
  window->Canvas()->ClearLayers();
  before = {30, 0, kPixelBelow, 0};
  now = {31, 174, 0, 0};
  // Coming back in, the join uses the new point's column, 31, and includes the edge row: 176, 175
  // and 174 are set.
  p->JoinAcross(1, 0);
  EXPECT_EQ(Curve(31, 173, 31, 176), ".\nX\nX\nX\n");
  // An undefined point before: the new point alone.
  window->Canvas()->ClearLayers();
  before = {40, 0, kPixelYNotFinite, 0};
  now = {41, 50, 0, 0};
  p->JoinAcross(1, 0);
  EXPECT_EQ(CountLayer(curve), 1);
  // A row-stepped curve leaving to the right.
  window->Canvas()->ClearLayers();
  before = {152, 60, 0, 0};
  now = {0, 61, kPixelRight, 0};
  // The row-stepped counterpart stays on the old point's row 60 and runs to the right edge,
  // setting columns 153 to 155. The new point's column of 0 is not used, since its status says it
  // lies outside.
  p->JoinAlong(1, 0);
  EXPECT_EQ(Curve(151, 60, 155, 60), "..XXX\n");
  // Shading is off while joining and comes back after.
  p->shadePhase = 2;
  p->JoinAlong(1, 0);
  EXPECT_EQ(p->shadePhase, 2);
}

TEST_F(GraphRasterTest, ShadingPaintsInThePaintPhaseAndClearsInTheClearPhase) {
  PushInequality(GraphSheetTypeToFlags(3127));  // y >
  p->NextShadePhase(0);
  ASSERT_EQ(p->shadePhase, 1);
  // The curve below the area: the whole column is painted, in the shade layer only.
  p->ShadeColumn(60, 0, kPixelBelow, 0);
  for (int y = 0; y <= 176; ++y) ASSERT_TRUE(GraphLayerPixel(shade, 60, y)) << y;
  EXPECT_EQ(CountLayer(curve), 0);
  // Inside: from the top to the curve.
  p->ShadeColumn(61, 100, 0, 0);
  EXPECT_TRUE(GraphLayerPixel(shade, 61, 0));
  EXPECT_TRUE(GraphLayerPixel(shade, 61, 100));
  EXPECT_FALSE(GraphLayerPixel(shade, 61, 101));
  // Another status paints nothing.
  p->ShadeColumn(62, 0, kPixelYNotFinite, 0);
  EXPECT_FALSE(GraphLayerPixel(shade, 62, 5));
  // "and": the second inequality clears what is not shared; above the area the whole column.
  StupSetFlag(33, 0);
  p->NextShadePhase(0);
  ASSERT_EQ(p->shadePhase, 2);
  p->ShadeColumn(60, 0, kPixelAbove, 0);
  for (int y = 0; y <= 176; ++y) ASSERT_FALSE(GraphLayerPixel(shade, 60, y)) << y;
  // Column 61 was painted from row 0 to 100. With the curve now at row 50, the part above it stays
  // and the rows below are cleared, which leaves the overlap of both regions.
  p->ShadeColumn(61, 50, 0, 0);
  EXPECT_TRUE(GraphLayerPixel(shade, 61, 49));
  EXPECT_FALSE(GraphLayerPixel(shade, 61, 51));
  EXPECT_EQ(p->drawMode, 1) << "the mode and the layer come back";
  EXPECT_EQ(p->layer, 0);
  // "or" keeps painting.
  StupSetFlag(33, 1);
  // The phase is put back by hand because the "and" step left it at 2; the "or" case has to start
  // from painting.
  p->shadePhase = 1;
  p->NextShadePhase(0);
  EXPECT_EQ(p->shadePhase, 1);
}

TEST_F(GraphRasterTest, RowShadingOfInequalitiesOfY) {
  PushInequality(GraphSheetTypeToFlags(3130));  // x <
  // Set directly, without NextShadePhase, so the row shading is tested apart from the choice of
  // phase.
  p->shadePhase = 1;
  p->ShadeRow(30, 0, kPixelRight, 0);
  for (int x = 1; x <= 155; ++x) ASSERT_TRUE(GraphLayerPixel(shade, x, 30)) << x;
  p->ShadeRow(31, 40, 0, 0);
  EXPECT_TRUE(GraphLayerPixel(shade, 1, 31));
  EXPECT_TRUE(GraphLayerPixel(shade, 40, 31));
  EXPECT_FALSE(GraphLayerPixel(shade, 41, 31));
  p->shadePhase = 2;
  // In the clear phase an undefined x satisfies nothing, so the whole row is cleared. In the paint
  // phase an undefined status leaves the layer as it is, as the column test shows.
  p->ShadeRow(30, 0, kPixelXNotFinite, 0);
  for (int x = 1; x <= 155; ++x) ASSERT_FALSE(GraphLayerPixel(shade, x, 30)) << x;
}

TEST_F(GraphRasterTest, TheLeadingCursorIsDrawnOnTheCanvasNotInTheLayers) {
  UiScreen* s = UiGetScreen();
  const UiPoint o = window->Canvas()->Origin();
  // A witness pixel away from both cursor positions: it must survive the repaint that removes the
  // first cursor.
  p->PlotPixel(80, 80);
  p->DrawLeadingCursor(50, 50);
  EXPECT_EQ(CountLayer(curve), 1);
  EXPECT_EQ(CountLayer(shade), 0);
  // Nine by nine screen pixels centred on canvas point (50, 50), one pixel wider on each side than
  // the cursor, so the blank border is checked as well.
  const UiRect box = UiRect::Of(o.x + 46, o.y + 46, o.x + 54, o.y + 54);
  EXPECT_EQ(Picture(*s, box),
            ".........\n"
            "...XXX...\n"
            "...X.X...\n"
            ".XXX.XXX.\n"
            ".X.....X.\n"
            ".XXX.XXX.\n"
            "...X.X...\n"
            "...XXX...\n"
            ".........\n");
  // (The screen's wide lines grow right and down from the line given, so the cross is
  // centred on the point.) Drawn again elsewhere, the old one is gone.
  p->DrawLeadingCursor(100, 100);
  std::string clear;
  for (int row = 0; row < 9; ++row) clear += ".........\n";
  EXPECT_EQ(Picture(*s, box), clear);
  EXPECT_EQ(s->GetPixel(o.x + 80, o.y + 80), 1) << "the layers are painted again";
}

TEST_F(GraphRasterTest, TheAutomaticRangeWidensWithEachFinitePoint) {
  p->trace = new GraphTraceState;
  // The range is kept in four trace fields: the smallest and largest x in dydx and drdtheta, the
  // smallest and largest y in dydt and r. The two largest values start undefined, before any point
  // has been seen.
  BcdSetUndefined(&p->trace->drdtheta);
  BcdSetUndefined(&p->trace->r);
  p->TrackRange(Num("2"), Num("-1"), 0);
  p->TrackRange(Num("-3"), Num("5"), 0);
  // Only y is marked as not finite, so x = 9 still widens the range while y = 7 is ignored. That
  // is why the largest x is 9 but the largest y stays 5.
  p->TrackRange(Num("9"), Num("7"), kPixelYNotFinite);
  DecimalNumber undefined;
  BcdSetUndefined(&undefined);
  // The status claims a good point, so the undefined values themselves have to be noticed and
  // skipped.
  p->TrackRange(undefined, undefined, 0);
  EXPECT_EQ(Text(p->trace->dydx), "-3");
  EXPECT_EQ(Text(p->trace->drdtheta), "9");
  EXPECT_EQ(Text(p->trace->dydt), "-1");
  EXPECT_EQ(Text(p->trace->r), "5");
}

}}  // namespace
