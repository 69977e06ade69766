// The plot sampler on a 160 x 100 view of x -10..10, y -2..2: DrawCurve of
// y = sin x against its floor, DrawFixedStep with paramStep one pixel width;
// replaying the curve from its polyline cache against DrawCurve; and the
// hit test of a 13 x 13 pixel box on the sampled curve against the cache's.
// Each reports the function evaluations per iteration.
#include <benchmark/benchmark.h>

#include <memory>

#include "apps/geometry/plots/geo_plots.h"
#include "apps/geometry/plots/geo_polyline_cache.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "ui/lcd_screen.h"
#include "ui/ui_screen.h"
#include "ui/ui_object.h"
#include "ui/ui_system.h"

namespace {

class CountingSine : public GeoRealFunction {
 public:
  DecimalNumber EvalY(const DecimalNumber& t) const override {
    ++calls;
    return DecSin(t);
  }
  GeoRealFunction* Clone() const override { return new CountingSine; }
  mutable int64_t calls = 0;
};

struct Scene {
  Scene() : screen(nullptr, UiRect::Of(0, 0, 159, 239)), target(UiRect::Of(0, 0, 160, 100)) {
    McsFormat();
    UiSetScreen(&screen);
    target.status |= kUiVisible | kUiTopLevel;
    screen.RebuildViewports(&target);
    GeoRect view;
    view.Set(DecimalNumber(-10), DecimalNumber(-2), DecimalNumber(10), DecimalNumber(2));
    canvas = std::make_unique<GeoViewTransform>(&target, view, false);
    sine = new CountingSine;
    plot = std::make_unique<GeoFunctionPlot>(sine);
    plot->SetXRange(DecimalNumber(-10), DecimalNumber(10));
    plot->SetYRange(DecimalNumber(-2), DecimalNumber(2));
    screen.BeginDraw(&target);
    plot->DrawCurve(*canvas, &cache);
    screen.EndDraw();
  }
  ~Scene() {
    screen.FreeViewports(&target);
    UiSetScreen(nullptr);
    UiResetSystem();
    McsResetStore();
  }
  // The box of 13 x 13 pixels centred on the curve's pixel at x = 1.
  UiRect ScreenBox() const {
    GeoPoint p;
    p.SetXY(DecimalNumber(1), DecSin(DecimalNumber(1)));
    const UiPoint c = canvas->PointToScreen(p);
    return UiRect::Of(c.x - 6, c.y - 6, c.x + 6, c.y + 6);
  }

  LcdScreen screen;
  UiObject target;
  std::unique_ptr<GeoViewTransform> canvas;
  CountingSine* sine = nullptr;
  std::unique_ptr<GeoFunctionPlot> plot;
  GeoPolylineCache cache;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void Report(benchmark::State& state, int64_t calls) {
  state.counters["evaluations"] =
      benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
}

void BM_DrawCurve(benchmark::State& state) {
  Scene& s = TheScene();
  s.sine->calls = 0;
  for (auto _ : state) {
    s.screen.BeginDraw(&s.target);
    s.plot->DrawCurve(*s.canvas);
    s.screen.EndDraw();
  }
  Report(state, s.sine->calls);
}
BENCHMARK(BM_DrawCurve);

// The floor: one evaluation per pixel column.
void BM_DrawFixedStepFloor(benchmark::State& state) {
  Scene& s = TheScene();
  s.sine->calls = 0;
  for (auto _ : state) {
    s.plot->paramStep = s.canvas->PixelWidth();
    s.screen.BeginDraw(&s.target);
    s.plot->DrawFixedStep(*s.canvas);
    s.screen.EndDraw();
  }
  Report(state, s.sine->calls);
}
BENCHMARK(BM_DrawFixedStepFloor);

void BM_CacheDraw(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    s.screen.BeginDraw(&s.target);
    s.cache.Draw(*s.canvas);
    s.screen.EndDraw();
  }
  state.counters["points"] = s.cache.PointCount();
}
BENCHMARK(BM_CacheDraw);

void BM_HitTestSampled(benchmark::State& state) {
  Scene& s = TheScene();
  const GeoRect box = s.canvas->RectFromScreen(s.ScreenBox());
  s.sine->calls = 0;
  int32_t hits = 0;
  for (auto _ : state) hits += s.plot->HitTest(box);
  if (hits != static_cast<int32_t>(state.iterations())) state.SkipWithError("the box must hit the curve");
  Report(state, s.sine->calls);
}
BENCHMARK(BM_HitTestSampled);

void BM_HitTestCache(benchmark::State& state) {
  Scene& s = TheScene();
  const UiRect box = s.ScreenBox();
  int32_t hits = 0;
  for (auto _ : state) hits += s.cache.HitTest(box);
  if (hits != static_cast<int32_t>(state.iterations())) state.SkipWithError("the box must hit the cache");
}
BENCHMARK(BM_HitTestCache);

}  // namespace

BENCHMARK_MAIN();
