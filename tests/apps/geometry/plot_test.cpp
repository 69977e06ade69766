// Tests of the viewport, the polyline cache, the plot sampler, the viewport's
// drawing and the plot classes, on a memory screen with a null host.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "apps/geometry/math/geo_search.h"
#include "apps/geometry/plots/geo_plot_sampler.h"
#include "apps/geometry/plots/geo_plots.h"
#include "apps/geometry/plots/geo_polyline_cache.h"
#include "apps/geometry/plots/geo_viewport.h"
#include "geo_test_util.h"
#include "numtext/decimal_value.h"
#include "storage/setup_flags.h"

namespace { inline namespace TLX_UNITY_ID {

// A function object from a lambda, counting its evaluations.
class PlotFn : public GeoRealFunction {
 public:
  explicit PlotFn(std::function<DecimalNumber(const DecimalNumber&)> f) : f_(std::move(f)) {}
  DecimalNumber EvalY(const DecimalNumber& t) const override {
    ++calls;
    return f_(t);
  }
  GeoRealFunction* Clone() const override { return new PlotFn(f_); }
  mutable int64_t calls = 0;

 private:
  std::function<DecimalNumber(const DecimalNumber&)> f_;
};

DecimalNumber Undef() { return DecimalNumber().SetKind(5); }
bool Close(const DecimalNumber& got, const std::string& want, const std::string& tolerance) {
  return DecAbs(got - GeoNum(want)) <= GeoNum(tolerance);
}

GeoFunctionPlot* FunctionPlot(std::function<DecimalNumber(const DecimalNumber&)> f) {
  return new GeoFunctionPlot(new PlotFn(std::move(f)));
}

// A plot that records the tick labels it is asked to draw.
class LabelPlot : public GeoFunctionPlot {
 public:
  LabelPlot() : GeoFunctionPlot(new PlotFn([](const DecimalNumber& t) { return t; })) {}
  void DrawYTickLabel(GeoViewTransform& canvas, const DecimalNumber& x, const DecimalNumber& y) override {
    yLabels.push_back(GeoText(y));
    GeoFunctionPlot::DrawYTickLabel(canvas, x, y);
  }
  void DrawXTickLabel(GeoViewTransform& canvas, const DecimalNumber& x, const DecimalNumber& y) override {
    xLabels.push_back(GeoText(x));
    GeoFunctionPlot::DrawXTickLabel(canvas, x, y);
  }
  std::vector<std::string> yLabels;
  std::vector<std::string> xLabels;
};

class PlotTest : public GeoScreenTest {
 protected:
  // The target over x -10..10, y -10..10: 8 pixels a unit across, 5 down.
  std::unique_ptr<GeoViewTransform> Canvas10() {
    return std::make_unique<GeoViewTransform>(&target, GeoBox(-10, -10, 10, 10), false);
  }
  // The cached segments of a curve drawn through the cache.
  std::vector<GeoScreenSegment> Segments(GeoPolylineCache& cache) {
    std::vector<GeoScreenSegment> out;
    GeoScreenSegment s;
    for (int32_t more = cache.FirstSegment(&s); more; more = cache.NextSegment(&s)) out.push_back(s);
    return out;
  }
};

}}  // namespace

// ---------------------------------------------------------------- viewport

TEST_F(PlotTest, ViewportRangesAndSteps) {
  std::unique_ptr<GeoFunctionPlot> v(FunctionPlot([](const DecimalNumber& t) { return t; }));
  EXPECT_TRUE(v->xRange.min == DecimalNumber(-10) && v->xRange.max == DecimalNumber(10));
  EXPECT_TRUE(v->yRange.min == DecimalNumber(-10) && v->yRange.max == DecimalNumber(10));
  EXPECT_TRUE(v->xScale == DecimalNumber(5) && v->yScale == DecimalNumber(5));
  EXPECT_TRUE(v->paramStep == GeoNum("0.5")) << GeoText(v->paramStep);
  EXPECT_EQ(v->flags, kGeoViewAxes);
  EXPECT_TRUE(v->pixelWidth == DecimalNumber());
  v->SetXRange(DecimalNumber(0), DecimalNumber(1));
  EXPECT_TRUE(v->xScale == GeoNum("0.2") && v->paramStep == GeoNum("0.02")) << GeoText(v->paramStep);
  v->SetXRange(DecimalNumber(0), DecimalNumber(5));
  EXPECT_TRUE(v->xScale == DecimalNumber(1));
  v->SetXRange(DecimalNumber(0), GeoNum("5.5"));
  EXPECT_TRUE(v->xScale == DecimalNumber(2));
  v->SetXRange(DecimalNumber(0), GeoNum("1e-12"));
  EXPECT_TRUE(v->paramStep == GeoNum("0.1")) << GeoText(v->paramStep);
  // A range whose max is not above its min has no tick step.
  GeoRange flat;
  for (int max : {3, 2}) {
    flat.Set(DecimalNumber(3), DecimalNumber(max));
    const DecimalNumber step = GeoTickStep(flat);
    EXPECT_FALSE(GeoIsFiniteValue(step)) << GeoText(step);
  }
  GeoRange r;
  r.Set(DecimalNumber(0), DecimalNumber(10));
  v->ExpandYRange(&r);
  EXPECT_TRUE(r.min == GeoNum("-1.5") && r.max == GeoNum("11.5"));
  // The function plot leaves its x range alone.
  r.Set(DecimalNumber(0), DecimalNumber(10));
  v->ExpandXRange(&r);
  EXPECT_TRUE(r.min == DecimalNumber(0) && r.max == DecimalNumber(10));
  std::unique_ptr<GeoFunctionPlot> other(FunctionPlot([](const DecimalNumber& t) { return t; }));
  other->pixelWidth = GeoNum("0.25");
  other->Assign(*v);
  EXPECT_TRUE(other->pixelWidth == GeoNum("0.25"));
  EXPECT_TRUE(other->xRange.max == v->xRange.max && other->paramStep == v->paramStep);
}

TEST_F(PlotTest, ExtentsAndFitting) {
  GeoParametricPlot constant(new PlotFn([](const DecimalNumber& t) { return t; }),
                             new PlotFn([](const DecimalNumber&) { return DecimalNumber(3); }));
  GeoRange x, y;
  constant.GeoViewport::GetExtent(&x, &y);
  EXPECT_TRUE(y.min == GeoNum("2.9999") && y.max == GeoNum("3.0001")) << GeoText(y.min) << " " << GeoText(y.max);
  GeoParametricPlot big(new PlotFn([](const DecimalNumber& t) { return t; }),
                        new PlotFn([](const DecimalNumber& t) { return t * GeoNum("2e6"); }));
  big.GeoViewport::GetExtent(&x, &y);
  EXPECT_TRUE(y.max == DecimalNumber(100000)) << GeoText(y.max);
  std::unique_ptr<GeoFunctionPlot> f(FunctionPlot([](const DecimalNumber& t) { return t * t; }));
  f->SetXRange(DecimalNumber(-2), DecimalNumber(2));
  f->FitToExtent();
  EXPECT_TRUE(f->xRange.min == DecimalNumber(-2) && f->xRange.max == DecimalNumber(2));
  EXPECT_TRUE(f->yRange.min == GeoNum("-0.6") && f->yRange.max == GeoNum("4.6"))
      << GeoText(f->yRange.min) << " " << GeoText(f->yRange.max);
  // ApplyToCanvas takes the canvas's view back without recomputing.
  const auto canvas = Canvas();
  f->ApplyToCanvas(*canvas);
  EXPECT_TRUE(canvas->View().xmin == DecimalNumber(-2) && canvas->View().ymax == GeoNum("4.6"));
}

// ---------------------------------------------------------------- polyline cache

TEST_F(PlotTest, PolylineCacheRunsAndPenUps) {
  const UiPoint p{1, 1}, q{5, 1}, r{5, 9}, s{9, 9};
  GeoPolylineCache cache;
  EXPECT_TRUE(cache.IsEmpty());
  cache.AddSegment(p, q);
  cache.AddSegment(q, r);
  EXPECT_EQ(cache.PointCount(), 3);
  EXPECT_EQ(Segments(cache).size(), 2u);
  cache.Reset();
  cache.AddSegment(p, q);
  cache.AddSegment(r, s);
  EXPECT_EQ(cache.PointCount(), 4);
  EXPECT_EQ(cache.IsPenUp(0, 0), 1);
  EXPECT_EQ(cache.IsPenUp(0, 2), 1);
  const auto segments = Segments(cache);
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_TRUE(segments[0].first == p && segments[0].second == q);
  EXPECT_TRUE(segments[1].first == r && segments[1].second == s);  // never q-r
  EXPECT_EQ(cache.HitTest(UiRect::Of(4, 4, 6, 6)), 0);  // the gap q-r is not a segment
  EXPECT_EQ(cache.HitTest(UiRect::Of(7, 8, 8, 10)), 1);
  // Coordinates wrap at 15 bits.
  EXPECT_TRUE(GeoPolylineCache::Unpack(GeoPolylineCache::Pack(UiPoint{-16384, 16383}, false)) ==
              (UiPoint{-16384, 16383}));
  EXPECT_TRUE(GeoPolylineCache::Unpack(GeoPolylineCache::Pack(UiPoint{16384, -16385}, false)) ==
              (UiPoint{-16384, 16383}));
}

TEST_F(PlotTest, PolylineCacheChunksAndItsLimit) {
  GeoPolylineCache cache;
  for (int i = 0; i < 257; ++i) ASSERT_EQ(cache.Append(UiPoint{static_cast<int16_t>(i), 0}, i == 0), 1);
  EXPECT_EQ(cache.ChunkCount(), 2);
  UiPoint last;
  EXPECT_EQ(cache.GetPoint(1, 0, &last), 1);
  EXPECT_EQ(last.x, 256);
  EXPECT_EQ(Segments(cache).size(), 256u);  // the chunks join
  for (int i = 257; i < 2560; ++i) ASSERT_EQ(cache.Append(UiPoint{1, 1}, 0), 1);
  EXPECT_EQ(cache.Append(UiPoint{2, 2}, 0), 0);
  EXPECT_EQ(cache.AddSegment(UiPoint{3, 3}, UiPoint{4, 4}), 0);
  EXPECT_EQ(cache.PointCount(), 2560);
  EXPECT_EQ(cache.ChunkCount(), 10);
  EXPECT_EQ(cache.GetPoint(9, 255, &last), 1);
  EXPECT_TRUE(last == (UiPoint{1, 1}));
  EXPECT_EQ(cache.GetPoint(9, 256, &last), 0);
  EXPECT_EQ(cache.GetPoint(10, 0, &last), 0);
  // Reset keeps the chunks; Trim frees the unused ones and cuts the last.
  cache.Reset();
  EXPECT_EQ(cache.ChunkCount(), 10);
  for (int i = 0; i < 300; ++i) cache.Append(UiPoint{0, static_cast<int16_t>(i)}, 0);
  cache.Trim();
  EXPECT_EQ(cache.ChunkCount(), 2);
  EXPECT_EQ(cache.ChunkCapacity(1), 44);
  EXPECT_EQ(cache.Append(UiPoint{7, 7}, 0), 1);
  EXPECT_EQ(cache.PointCount(), 301);
  cache.Clear();
  EXPECT_EQ(cache.ChunkCount(), 0);
  EXPECT_TRUE(cache.IsEmpty());
}

TEST_F(PlotTest, PolylineCacheDrawsItsSegmentsAndSquares) {
  const auto canvas = Canvas();
  GeoPolylineCache cache;
  cache.AddSegment(UiPoint{10, 10}, UiPoint{30, 10});
  cache.AddSegment(UiPoint{30, 10}, UiPoint{30, 40});
  Draw([&] { cache.Draw(*canvas); });
  EXPECT_EQ(CountSet(screen), 21 + 30);
  screen.Clear();
  // Fewer than four segments: a square on each, at the midpoints.
  Draw([&] { cache.DrawSelectionSquares(*canvas, 1); });
  EXPECT_TRUE(screen.GetPixel(20, 10) != 0 && screen.GetPixel(30, 25) != 0);
  EXPECT_EQ(screen.GetPixel(10, 10), 0);
}

// ---------------------------------------------------------------- sampler

// The first window used to begin at an unevaluated (0, 0), so that its bend
// was that of a point off the curve and the first piece could join the
// origin to the start of the curve.
TEST_F(PlotTest, CollinearSamplesAreSmooth) {
  std::unique_ptr<GeoFunctionPlot> line(FunctionPlot([](const DecimalNumber& t) { return t * DecimalNumber(3); }));
  GeoRange range;
  range.Set(DecimalNumber(-10), DecimalNumber(10));
  GeoPlotStepper stepper(line.get(), range, GeoNum("0.1"), GeoNum("0.01"), GeoBox(-10, -10, 10, 10), GeoNum("0.01"));
  int windows = 0;
  while (stepper.Next()) {
    ++windows;
    EXPECT_EQ(stepper.Classify(), 1);
  }
  EXPECT_GT(windows, 0);
}

TEST_F(PlotTest, DrawnCurveStaysOnItsGraph) {
  const auto canvas = Canvas10();
  std::unique_ptr<GeoFunctionPlot> flat(FunctionPlot([](const DecimalNumber&) { return DecimalNumber(5); }));
  Draw([&] { flat->DrawCurve(*canvas); });
  for (const auto& [x, y] : SetPixels(screen)) EXPECT_EQ(y, 25) << x;
  EXPECT_GT(CountSet(screen), 150);
}

TEST_F(PlotTest, PolesAreNotJoinedAndDomainsAreKept) {
  const auto canvas = Canvas10();
  std::unique_ptr<GeoFunctionPlot> pole(FunctionPlot([](const DecimalNumber& t) { return DecDivideSafe(DecimalNumber(1), t); }));
  pole->SetXRange(DecimalNumber(-1), DecimalNumber(1));
  GeoPolylineCache cache;
  Draw([&] { pole->DrawCurve(*canvas, &cache); });
  const DecimalNumber delta = GeoNum("0.05") * pole->pixelWidth;
  // No piece joins the branches: nothing crosses x = 0 (screen column 80).
  for (const GeoScreenSegment& s : Segments(cache)) {
    const bool crosses = (s.first.x < 80 && s.second.x > 80) || (s.first.x > 80 && s.second.x < 80);
    EXPECT_FALSE(crosses) << s.first.x << "," << s.first.y << " - " << s.second.x << "," << s.second.y;
  }
  // Both branches reach the top and bottom of the view near the pole.
  int top = 0, bottom = 0;
  for (const GeoScreenSegment& s : Segments(cache)) {
    for (UiPoint p : {s.first, s.second}) {
      if (p.y <= 1 && p.x >= 79 && p.x <= 82) ++top;
      if (p.y >= 99 && p.x >= 78 && p.x <= 81) ++bottom;
    }
  }
  EXPECT_GT(top, 0);
  EXPECT_GT(bottom, 0);
  EXPECT_TRUE(delta > DecimalNumber());
  // y = sqrt(x) over -1..1 draws nothing left of 0.
  screen.Clear();
  std::unique_ptr<GeoFunctionPlot> root(FunctionPlot([](const DecimalNumber& t) {
    return t < DecimalNumber() ? Undef() : DecSqrt(t);
  }));
  root->SetXRange(DecimalNumber(-1), DecimalNumber(1));
  GeoPolylineCache rootCache;
  Draw([&] { root->DrawCurve(*canvas, &rootCache); });
  ASSERT_FALSE(Segments(rootCache).empty());
  for (const auto& [x, y] : SetPixels(screen)) EXPECT_GE(x, 80) << x << "," << y;
  // The valid parameters of a graph are those of its values.
  const GeoRange valid = root->ValidParamRange();
  EXPECT_TRUE(Close(valid.min, "0", "1e-5") && valid.max == DecimalNumber(1))
      << GeoText(valid.min) << " " << GeoText(valid.max);
}

TEST_F(PlotTest, UndefinedPlotsDrawAndBoundNothing) {
  const auto canvas = Canvas();
  std::unique_ptr<GeoFunctionPlot> none(FunctionPlot([](const DecimalNumber&) { return Undef(); }));
  Draw([&] { none->DrawCurve(*canvas); });
  EXPECT_EQ(CountSet(screen), 0);
  GeoRect bounds;
  EXPECT_EQ(none->GetBounds(&bounds), 0);
  int32_t valid = 0;
  none->PlotBounds(&bounds, &valid);
  EXPECT_EQ(valid, 0);
  EXPECT_EQ(none->HitTest(GeoBox(-1, -1, 1, 1)), 0);
}

TEST_F(PlotTest, BoundsHitsAndSearches) {
  std::unique_ptr<GeoFunctionPlot> parabola(FunctionPlot([](const DecimalNumber& t) {
    const DecimalNumber u = t - DecimalNumber(1);
    return u * u;
  }));
  DecimalNumber t;
  EXPECT_EQ(parabola->FindExtremeY(-1, &t), 2);
  EXPECT_TRUE(Close(t, "1", "1e-4")) << GeoText(t);
  std::unique_ptr<GeoFunctionPlot> line(FunctionPlot([](const DecimalNumber& x) { return x - DecimalNumber(2); }));
  EXPECT_EQ(line->FindZeroY(&t), 2);
  EXPECT_TRUE(Close(t, "2", "1e-8")) << GeoText(t);
  // Bounds: the parabola over -2..4 is taller than the view of -10..10 in y?
  // No: 0..9 fits; its rectangle is the sampled one.
  parabola->SetXRange(DecimalNumber(-2), DecimalNumber(4));
  GeoRect bounds;
  ASSERT_EQ(parabola->GetBounds(&bounds), 1);
  EXPECT_TRUE(bounds.xmin == DecimalNumber(-2) && Close(bounds.ymax, "9", "0.5") && Close(bounds.ymin, "0", "0.1"))
      << GeoText(bounds.ymin) << " " << GeoText(bounds.ymax);
  // Taller than the view: cut to its height from the bottom.
  parabola->SetYRange(DecimalNumber(0), DecimalNumber(4));
  ASSERT_EQ(parabola->GetBounds(&bounds), 1);
  EXPECT_TRUE(Close(bounds.ymax - bounds.ymin, "4", "1e-9")) << GeoText(bounds.ymax);
  GeoRect sized;
  int32_t valid = 0;
  parabola->PlotBounds(&sized, &valid);
  EXPECT_EQ(valid, 1);
  EXPECT_TRUE(sized.xmin == DecimalNumber(-2));
  // Hit tests before any drawing use 1% of the rectangle.
  EXPECT_EQ(parabola->HitTest(GeoBox("0.9", "-0.1", "1.1", "0.1")), 1);
  EXPECT_EQ(parabola->HitTest(GeoBox("0.9", "1", "1.1", "2")), 0);
  EXPECT_EQ(parabola->GeoViewport::HitTest(GeoBox("2.9", "3.9", "3.1", "4.1")), 1);
  EXPECT_EQ(parabola->GeoViewport::HitTest(GeoBox("2.9", "5", "3.1", "6")), 0);
}

// A hole at the start jumps past its window; the walk after it still finds
// a steep parabola that crosses a small box within one piece.
TEST_F(PlotTest, HitTestFindsThePiecesAfterAHole) {
  GeoParametricPlot curve(new PlotFn([](const DecimalNumber& t) { return t; }),
                          new PlotFn([](const DecimalNumber& t) {
                            return t < GeoNum("-0.99") ? Undef() : t * t * DecimalNumber(1500);
                          }),
                          DecimalNumber(-1), DecimalNumber(1));
  int misses = 0;
  for (int i = -90; i <= 90; i += 7) {
    const DecimalNumber x = DecimalNumber(i) / DecimalNumber(100);
    const DecimalNumber y = x * x * DecimalNumber(1500);
    GeoRect box;
    box.Set(x - GeoNum("0.02"), y - GeoNum("0.02"), x + GeoNum("0.02"), y + GeoNum("0.02"));
    misses += curve.HitTest(box) ? 0 : 1;
  }
  EXPECT_EQ(misses, 0);
}

// A saved polar graph may turn through a million radians: a pick over it
// still takes a bounded number of evaluations (each one runs the algebra
// engine) and still answers, where it used to walk the stepper's whole
// budget in steps made from the picked rectangle's width.
TEST_F(PlotTest, APickOverAWideParameterRangeStaysShort) {
  struct Case {
    const char* name;
    std::function<DecimalNumber(const DecimalNumber&)> r;
  };
  const Case cases[] = {
      {"circle", [](const DecimalNumber&) { return DecimalNumber(1); }},
      {"cardioid", [](const DecimalNumber& t) { return DecimalNumber(1) + DecCos(t); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* r = new PlotFn(c.r);
    GeoPolarPlot polar(r, DecimalNumber(0), GeoNum("1000000"));
    EXPECT_EQ(polar.HitTest(GeoBox(-8, -6, 8, 6)), 1);
    EXPECT_LT(r->calls, 40000);
    r->calls = 0;
    polar.HitTest(GeoBox("0.99", "-0.01", "1.01", "0.01"));
    EXPECT_LT(r->calls, 40000);
  }
}

TEST_F(PlotTest, SamplerEndsOnFunctionsWithSpecialValues) {
  const auto canvas = Canvas10();
  std::mt19937 random(1111);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const uint32_t salt = random();
    auto special = [salt](const DecimalNumber& t) {
      uint32_t h = salt;
      for (uint8_t b : t.bytes) h = (h ^ b) * 16777619u;
      switch (h % 9) {
        case 0: return DecimalNumber().SetKind(2);
        case 1: return DecimalNumber().SetKind(3);
        case 2: return Undef();
        case 3: { DecimalNumber e; BcdSetError(16, &e); return e; }
        default: return DecSin(t) * DecimalNumber(4);
      }
    };
    std::unique_ptr<GeoViewport> plot;
    if (round % 3 == 0) plot.reset(FunctionPlot(special));
    else if (round % 3 == 1) plot.reset(new GeoParametricPlot(new PlotFn(special), new PlotFn(special), DecimalNumber(-3), DecimalNumber(3)));
    else plot.reset(new GeoPolarPlot(new PlotFn(special)));
    GeoPolylineCache cache;
    Draw([&] { plot->DrawCurve(*canvas, &cache); });
    GeoRect r;
    plot->GetBounds(&r);
    int32_t valid = 0;
    plot->PlotBounds(&r, &valid);
    plot->HitTest(GeoBox(-1, -1, 1, 1));
    DecimalNumber t;
    plot->FindExtremeY(1, &t);
    plot->FindZeroY(&t);
    plot->tracePoint = GeoPt(1, 1);
    plot->SnapTrace();
    plot->ValidParamRange();
    plot->DrawFixedStep(*canvas);
  }
}

// ---------------------------------------------------------------- drawing

TEST_F(PlotTest, TicksAndTheirLabels) {
  const auto canvas = Canvas10();
  LabelPlot plot;
  Draw([&] { plot.Draw(*canvas); });
  EXPECT_TRUE(plot.yLabels.empty() && plot.xLabels.empty());
  // The y axis at column 80, its ticks 3 pixels to the left at rows 25 and
  // 75 (y = 5 and -5); none at 10 and -10 (rows 0 and 100).
  EXPECT_EQ(Picture(screen, GeoScreenBox(76, 24, 80, 26)),
            "....X\n"
            ".XXXX\n"
            "....X\n");
  EXPECT_EQ(Picture(screen, GeoScreenBox(76, 74, 80, 76)),
            "....X\n"
            ".XXXX\n"
            "....X\n");
  EXPECT_EQ(Picture(screen, GeoScreenBox(76, 0, 79, 0)), "....\n");
  screen.Clear();
  plot.flags |= kGeoViewTickLabels;
  Draw([&] { plot.Draw(*canvas); });
  EXPECT_EQ(plot.yLabels, (std::vector<std::string>{"5", "-5"}));
  EXPECT_EQ(plot.xLabels, (std::vector<std::string>{"5", "-5"}));
  // A view of 2..10 in y with yScale 2: ticks at 2, 4, 6, 8, labels 2 and 8.
  plot.yLabels.clear();
  plot.xLabels.clear();
  plot.SetYRange(DecimalNumber(2), DecimalNumber(10));
  EXPECT_TRUE(plot.yScale == DecimalNumber(2));
  const auto high = std::make_unique<GeoViewTransform>(&target, GeoBox(-10, 2, 10, 10), false);
  Draw([&] { plot.DrawAxes(*high); });
  EXPECT_EQ(plot.yLabels, (std::vector<std::string>{"2", "8"}));
}

TEST_F(PlotTest, AxesGridAndLatticeOfASmallView) {
  // x -4..4, y -2.5..2.5: 20 pixels a unit, the origin at (80, 50); the x
  // step is 2, the y step 1.
  const auto canvas = std::make_unique<GeoViewTransform>(&target, GeoBox("-4", "-2.5", "4", "2.5"), false);
  LabelPlot plot;
  plot.SetXRange(DecimalNumber(-4), DecimalNumber(4));
  plot.SetYRange(GeoNum("-2.5"), GeoNum("2.5"));
  EXPECT_TRUE(plot.xScale == DecimalNumber(2) && plot.yScale == DecimalNumber(1));
  plot.flags = kGeoViewAxes;
  Draw([&] { plot.Draw(*canvas); });
  // The axes with 3-pixel ticks: left of the y axis at y = +-1, +-2, below
  // the x axis at x = +-2.
  EXPECT_EQ(Picture(screen, GeoScreenBox(74, 28, 82, 32)),
            "......X..\n"
            "......X..\n"
            "...XXXX..\n"
            "......X..\n"
            "......X..\n");
  EXPECT_EQ(Picture(screen, GeoScreenBox(118, 48, 122, 54)),
            ".....\n"
            ".....\n"
            "XXXXX\n"
            "..X..\n"
            "..X..\n"
            "..X..\n"
            ".....\n");
  EXPECT_EQ(CountSet(screen), 160 + 101 - 1 + 4 * 3 + 2 * 3);  // the y axis reaches row 100
  // The grid: full lines at x = +-2 and y = +-1, +-2, none through 0.
  screen.Clear();
  plot.flags = kGeoViewGrid;
  Draw([&] { plot.Draw(*canvas); });
  std::string rows, columns;
  for (int y = 0; y < 100; ++y) rows += screen.GetPixel(5, y) ? 'X' : '.';
  for (int x = 0; x < 160; ++x) columns += screen.GetPixel(x, 5) ? 'X' : '.';
  EXPECT_EQ(rows, std::string(10, '.') + "X" + std::string(19, '.') + "X" + std::string(39, '.') + "X" +
                      std::string(19, '.') + "X" + std::string(9, '.'));
  EXPECT_EQ(columns, std::string(40, '.') + "X" + std::string(79, '.') + "X" + std::string(39, '.'));
  // The lattice of a view narrower than 8: 3 x 3 symbols on the integers.
  screen.Clear();
  const auto narrow = std::make_unique<GeoViewTransform>(&target, GeoBox("-3.5", "-2.5", "3.5", "2.5"), false);
  plot.flags = kGeoViewLattice;
  Draw([&] { plot.Draw(*narrow); });
  EXPECT_EQ(CountSet(screen), 7 * 5 * 9);
  EXPECT_EQ(Picture(screen, GeoScreenBox(78, 8, 82, 12)),
            ".....\n"
            ".XXX.\n"
            ".XXX.\n"
            ".XXX.\n"
            ".....\n");
  // As wide as 25: no lattice.
  screen.Clear();
  const auto wide = std::make_unique<GeoViewTransform>(&target, GeoBox(-10, -2, 15, 2), false);
  Draw([&] { plot.Draw(*wide); });
  EXPECT_EQ(CountSet(screen), 0);
}

TEST_F(PlotTest, TraceTextsAndTheCursor) {
  EXPECT_EQ(std::string(GeoViewport::TangentText(DecimalNumber(1), DecimalNumber(0), DecimalNumber(-3)).Text()),
            std::string("1x0y") + MbString::FromNumber(DecimalNumber(-3)).Text());
  EXPECT_EQ(std::string(GeoViewport::TangentText(GeoNum("0.00005"), DecimalNumber(1), DecimalNumber(2)).Text()),
            "0x+1y+2");
  const auto canvas = Canvas();
  std::unique_ptr<GeoFunctionPlot> line(FunctionPlot([](const DecimalNumber& t) { return t * DecimalNumber(2); }));
  line->flags |= kGeoViewTraceShown;
  line->MoveTrace(DecimalNumber(1));
  EXPECT_TRUE(line->flags & kGeoViewTraceValid);
  EXPECT_TRUE(line->tracePoint.y == DecimalNumber(2));
  DecimalNumber a, b, c;
  line->TangentLine(DecimalNumber(1), &a, &b, &c);
  // y = 2x: the unit normal (-2, 1)/sqrt(5) and c = 0.
  EXPECT_TRUE(Close(a * DecSqrt(DecimalNumber(5)), "-2", "1e-6") && Close(c, "0", "1e-6")) << GeoText(a);
  Draw([&] { line->DrawTrace(*canvas, 1); });
  EXPECT_EQ(CountSet(screen), 25);  // the 5 x 5 cursor symbol alone
  EXPECT_FALSE(line->TraceLabelBox(*canvas).IsEmpty());
  // The tangent's mode: the line across the view with the cursor on it.
  screen.Clear();
  line->flags |= 1 << kGeoViewTraceLabelShift;
  Draw([&] { line->DrawTrace(*canvas, 1); });
  EXPECT_GT(CountSet(screen), 100);
  EXPECT_NE(screen.GetPixel(80, 50), 0);  // y = 2x passes the origin
  EXPECT_NE(screen.GetPixel(100, 10), 0);
  EXPECT_FALSE(line->TraceLabelBox(*canvas).IsEmpty());
  // Modes 2 and 3 show nothing.
  screen.Clear();
  line->flags |= 2 << kGeoViewTraceLabelShift;
  Draw([&] { line->DrawTrace(*canvas, 3); });
  EXPECT_EQ(CountSet(screen), 0);
  EXPECT_TRUE(line->TraceLabelBox(*canvas).IsEmpty());
  line->flags &= static_cast<uint16_t>(~kGeoViewTraceLabelMode);
  // Outside the view: neither drawn nor boxed.
  screen.Clear();
  line->MoveTrace(DecimalNumber(7));
  Draw([&] { line->DrawTrace(*canvas, 3); });
  EXPECT_EQ(CountSet(screen), 0);
  EXPECT_TRUE(line->TraceLabelBox(*canvas).IsEmpty());
  // Snapping: straight down onto the graph.
  line->tracePoint = GeoPt(1, 5);
  line->SnapTrace();
  EXPECT_TRUE(line->tracePoint.y == DecimalNumber(2) && line->traceParam == DecimalNumber(1));
}

TEST_F(PlotTest, FixedStepAndRedraw) {
  const auto canvas = Canvas10();
  std::unique_ptr<GeoFunctionPlot> flat(FunctionPlot([](const DecimalNumber&) { return DecimalNumber(5); }));
  Draw([&] { flat->DrawFixedStep(*canvas); });
  EXPECT_EQ(CountSet(screen), 160);  // x = 10 is column 160, off the screen
  screen.Clear();
  Draw([&] { flat->Redraw(*canvas); });
  EXPECT_GT(CountSet(screen), 150);
}

// ---------------------------------------------------------------- plot classes

TEST_F(PlotTest, PolarPlotsTurnOnceInEveryUnit) {
  for (int unit : {0, 1, 2}) {
    SCOPED_TRACE(unit);
    StupPokeFlag(kStupFlagAngleUnit, static_cast<uint8_t>(unit));
    auto* r = new PlotFn([](const DecimalNumber& t) { return t; });
    GeoPolarPlot polar(r);
    EXPECT_TRUE(polar.GetParamRange().min == DecimalNumber(0));
    EXPECT_TRUE(polar.GetParamRange().max == GeoNum("6.28318530717958"));
    EXPECT_TRUE(polar.flags & kGeoViewEqualScales);
    EXPECT_EQ(polar.IsGraphOfX(), 0);
    // r(theta) = theta in the evaluation unit: at pi/2 radians, x 0 and y the angle.
    const DecimalNumber y = polar.EvalY(DecPi() / DecimalNumber(2));
    const char* want = unit == 0 ? "90" : unit == 2 ? "100" : "1.5707963267949";
    EXPECT_TRUE(Close(y, want, "1e-9")) << GeoText(y);
  }
  GeoParametricPlot unit(new PlotFn([](const DecimalNumber& t) { return t; }),
                         new PlotFn([](const DecimalNumber& t) { return t; }));
  EXPECT_TRUE(unit.GetParamRange().min == DecimalNumber(0) && unit.GetParamRange().max == DecimalNumber(1));
}

TEST_F(PlotTest, ListPlots) {
  auto make = [](std::vector<std::pair<const char*, const char*>> points) {
    auto* map = new GeoRangeValueList(0, DecimalNumber(0), DecimalNumber(1));
    auto* xs = new GeoArrayValueList;
    auto* ys = new GeoArrayValueList;
    xs->values.SetCapacity(8);
    ys->values.SetCapacity(8);
    auto plot = std::make_unique<GeoListPlot>(map, xs, ys);
    for (auto [x, y] : points) plot->AddEntry(x ? GeoNum(x) : Undef(), GeoNum(y));
    return plot;
  };
  const auto canvas = Canvas();
  auto one = make({{"1", "1"}});
  Draw([&] { one->DrawCurve(*canvas); });
  EXPECT_EQ(CountSet(screen), 0);
  EXPECT_EQ(one->HitTest(GeoBox(-8, -5, 8, 5)), 0);
  // (0,0) (2,0) (undefined, 1) (4,0) (6,0): the pieces on both sides of the
  // hole are drawn, the two into the hole are not.
  auto holed = make({{"0", "0"}, {"2", "0"}, {nullptr, "1"}, {"4", "0"}, {"6", "0"}});
  Draw([&] { holed->DrawCurve(*canvas); });
  EXPECT_EQ(CountSet(screen), 21 + 21);
  EXPECT_EQ(holed->HitTest(GeoBox("2.5", "-0.5", "3.5", "0.5")), 0);
  EXPECT_EQ(holed->HitTest(GeoBox("4.5", "-0.5", "5.5", "0.5")), 1);
  EXPECT_TRUE(holed->EvalX(GeoNum("0.5")) == DecimalNumber(1));
  EXPECT_EQ(BcdClassify(&static_cast<const DecimalNumber&>(holed->EvalX(GeoNum("9")))), kDecimalUndefined);
  GeoRect bounds;
  ASSERT_EQ(holed->GetBounds(&bounds), 1);
  EXPECT_TRUE(bounds.xmin == DecimalNumber(0) && bounds.xmax == DecimalNumber(6));
  std::unique_ptr<GeoListPlot> copy(holed->Clone());
  EXPECT_EQ(copy->EntryCount(), 5);
  holed->ClearEntries();
  EXPECT_EQ(holed->EntryCount(), 0);
  EXPECT_EQ(copy->EntryCount(), 5);
  // Full data sequences ignore further values while the map still counts
  // them: only entries with data are drawn, no phantom point at (0, 0).
  screen.Clear();
  auto full = make({{"1", "1"}, {"2", "1"}, {"3", "1"}, {"4", "1"}, {"5", "1"}, {"6", "1"}, {"7", "1"}, {"7", "1"}});
  full->AddEntry(DecimalNumber(7), DecimalNumber(-4));
  EXPECT_EQ(full->EntryCount(), 8);
  Draw([&] { full->DrawCurve(*canvas); });
  for (const auto& [x, y] : SetPixels(screen)) EXPECT_EQ(y, 40) << x;
  EXPECT_EQ(full->HitTest(GeoBox("6.5", "-4.5", "7.5", "-3")), 0);
}

TEST_F(PlotTest, ClonesAndSeveralPlots) {
  std::unique_ptr<GeoFunctionPlot> f(FunctionPlot([](const DecimalNumber& t) { return t + DecimalNumber(1); }));
  f->SetXRange(DecimalNumber(-3), DecimalNumber(7));
  f->MoveTrace(DecimalNumber(2));
  std::unique_ptr<GeoFunctionPlot> copy(f->Clone());
  EXPECT_TRUE(copy->xRange.min == DecimalNumber(-3) && copy->xRange.max == DecimalNumber(7));
  EXPECT_TRUE(copy->tracePoint.y == DecimalNumber(3) && copy->traceParam == DecimalNumber(2));
  EXPECT_TRUE(copy->EvalY(DecimalNumber(4)) == DecimalNumber(5));
  GeoPolarPlot polar(new PlotFn([](const DecimalNumber&) { return DecimalNumber(1); }), DecimalNumber(0), DecimalNumber(3));
  polar.SetXRange(DecimalNumber(0), DecimalNumber(1));
  std::unique_ptr<GeoPolarPlot> polarCopy(polar.Clone());
  EXPECT_TRUE(polarCopy->thetaRange.max == DecimalNumber(3));
  EXPECT_TRUE(polarCopy->xRange.min == DecimalNumber(-10));  // a new view
  // Two members at equal distance from the trace: the first is kept.
  std::vector<std::unique_ptr<GeoViewport>> members;
  members.emplace_back(FunctionPlot([](const DecimalNumber&) { return DecimalNumber(1); }));
  members.emplace_back(FunctionPlot([](const DecimalNumber&) { return DecimalNumber(-1); }));
  members.emplace_back(FunctionPlot([](const DecimalNumber&) { return DecimalNumber(3); }));
  GeoMultiPlot multi(std::move(members));
  multi.tracePoint = GeoPt(2, 0);
  multi.SnapTrace();
  EXPECT_EQ(multi.Current(), 0);
  EXPECT_TRUE(multi.tracePoint.y == DecimalNumber(1));
  multi.tracePoint = GeoPt(2, 2);
  multi.SnapTrace();
  EXPECT_EQ(multi.Current(), 0);
  multi.tracePoint = GeoPt(2, 3);
  multi.SnapTrace();
  EXPECT_EQ(multi.Current(), 2);
  GeoRange x, y;
  multi.GetExtent(&x, &y);
  EXPECT_TRUE(y.min == DecimalNumber(-1) && y.max == DecimalNumber(3)) << GeoText(y.min) << " " << GeoText(y.max);
  std::unique_ptr<GeoMultiPlot> multiCopy(multi.Clone());
  EXPECT_EQ(multiCopy->Count(), 3);
  EXPECT_EQ(multiCopy->Current(), 0);
  const auto canvas = Canvas();
  Draw([&] { multi.DrawCurve(*canvas); });
  EXPECT_EQ(CountSet(screen), 160 * 3);  // y = 1, -1 and 3 across the view
}

TEST_F(PlotTest, FigureViewportDrawsItsFigures) {
  GeoFigureList list;
  GeoHeld<GeoPointFigure> a(GeoPt(-4, 2)), b(GeoPt(3, -1));
  a->SetAttributeBits(kGeoAttrLabelShown, false);
  b->SetAttributeBits(kGeoAttrLabelShown, false);
  list.Add(a);
  list.Add(b);
  GeoFigureViewport view(&list);
  GeoRange x, y, fx, fy;
  view.GetExtent(&x, &y);
  list.FigureExtent(&fx, &fy);
  EXPECT_TRUE(x.min == fx.min && x.max == fx.max && y.min == fy.min && y.max == fy.max);
  const auto canvas = Canvas();
  Draw([&] { view.DrawCurve(*canvas); });
  EXPECT_EQ(CountSet(screen), 18);  // two 3 x 3 points
  std::unique_ptr<GeoFigureViewport> copy(view.Clone());
  EXPECT_EQ(copy->Figures(), &list);
}
