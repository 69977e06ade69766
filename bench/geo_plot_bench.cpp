// The plot sampler on a 160 x 100 view of x -10..10, y -2..2: DrawCurve of
// y = sin x against its floor, DrawFixedStep with paramStep one pixel width;
// replaying the curve from its polyline cache against DrawCurve; and the
// hit test of a 13 x 13 pixel box on the sampled curve against the cache's.
// Each reports the function evaluations per iteration. Then a function
// figure of sin x drawn with the view unchanged (a replay of its cache)
// against drawn after a view change (a resample), and GeoExprFunction::EvalY
// of x^3 - 2x against the engine's direct evaluation of the same handle.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/startup/startup.h"
#include "apps/geometry/figures/geo_expr_function.h"
#include "apps/geometry/figures/geo_graph_figures.h"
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

DecimalNumber GeoNumFromText(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return x;
}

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

// A function figure of sin x on the scene's screen, the engine installed.
struct FigureScene {
  FigureScene() : figure(new GeoFunctionFigure(MbString("sin(x)"))), keep(figure) {
    InstallHandheldSoftware();
    figure->SetExpressionText(MbString("sin(x)"));
  }
  void Draw(GeoViewTransform& canvas) {
    Scene& s = TheScene();
    s.screen.BeginDraw(&s.target);
    figure->Draw(canvas);
    s.screen.EndDraw();
  }
  GeoFunctionFigure* figure;
  ShortRef keep;
};

FigureScene& TheFigureScene() {
  TheScene();
  static FigureScene scene;
  return scene;
}

void BM_FunctionFigureReplay(benchmark::State& state) {
  FigureScene& f = TheFigureScene();
  Scene& s = TheScene();
  f.Draw(*s.canvas);
  for (auto _ : state) f.Draw(*s.canvas);
  state.counters["points"] = f.figure->Cache().PointCount();
}
BENCHMARK(BM_FunctionFigureReplay);

// Each drawing after the view moved by a pixel and back: every one samples.
void BM_FunctionFigureResample(benchmark::State& state) {
  FigureScene& f = TheFigureScene();
  Scene& s = TheScene();
  GeoRect views[2];
  views[0].Set(DecimalNumber(-10), DecimalNumber(-2), DecimalNumber(10), DecimalNumber(2));
  views[1].Set(GeoNumFromText("-9.875"), DecimalNumber(-2), GeoNumFromText("10.125"), DecimalNumber(2));
  int k = 0;
  for (auto _ : state) {
    s.canvas->Fit(views[k ^= 1], false);
    f.Draw(*s.canvas);
  }
  s.canvas->Fit(views[0], false);
  state.counters["points"] = f.figure->Cache().PointCount();
}
BENCHMARK(BM_FunctionFigureResample);

struct CubicScene {
  CubicScene() {
    TheFigureScene();
    int code = 0;
    ExprHandle e(MbString("x^3-2*x"), &code, 1, 0, 0);
    GeoHideVarNames(&e);
    function = std::make_unique<GeoExprFunction>(e, GeoVarHandleX(), true, false);
  }
  std::unique_ptr<GeoExprFunction> function;
};

CubicScene& TheCubic() {
  static CubicScene scene;
  return scene;
}

void BM_ExprFunctionEvalY(benchmark::State& state) {
  CubicScene& c = TheCubic();
  DecimalNumber x = GeoNumFromText("0.5");
  const DecimalNumber step = GeoNumFromText("0.001");
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.function->EvalY(x));
    x = x + step;
  }
}
BENCHMARK(BM_ExprFunctionEvalY);

void BM_HandleEvalNumberAt1(benchmark::State& state) {
  CubicScene& c = TheCubic();
  const ExprPair& working = c.function->Working();
  const ExprHandle& variable = c.function->Variable();
  DecimalNumber x = GeoNumFromText("0.5");
  const DecimalNumber step = GeoNumFromText("0.001");
  for (auto _ : state) {
    benchmark::DoNotOptimize(working.EvalNumberAt1(variable, x));
    x = x + step;
  }
}
BENCHMARK(BM_HandleEvalNumberAt1);

}  // namespace

BENCHMARK_MAIN();
