// The differential-equation graph's field: DrawField computing a 40 x 40 field
// of y' = x y and of the system {x' = y, y' = -x} on the default view
// (x -7.7 .. 7.7, y -3.8 .. 3.8) over a target of 155 x 177 pixels, against
// the floor measured in the same run: the 1600 (3200) evaluations of the same
// right-hand sides at the same cell centres through ExprHandle::EvalNumberAt;
// and the redraw of the cached field against the computing draw.
#include <benchmark/benchmark.h>

#include <memory>

#include "apps/diffeq/diffeq_graph_object.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "cas/core/expr_handle.h"
#include "engine_setup.h"
#include "numtext/number_text.h"
#include "ui/lcd_screen.h"
#include "ui/ui_object.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"

namespace {

DecimalNumber Num(const char* text) {
  DecimalNumber d;
  BcdFromText(text, &d);
  return d;
}

struct Scene {
  // kind 1: y' = x y; kind 2: x' = y, y' = -x.
  explicit Scene(int kind) : screen(nullptr, UiRect::Of(0, 0, 159, 239)), target(UiRect::Of(0, 0, 155, 177)) {
    SetUpEngineOnce();
    UiSetScreen(&screen);
    target.status |= kUiVisible | kUiTopLevel;
    screen.RebuildViewports(&target);
    GeoRect view;
    view.Set(Num("-7.7"), Num("-3.8"), Num("7.7"), Num("3.8"));
    canvas = std::make_unique<GeoViewTransform>(&target, view, false);
    object = std::make_unique<DiffEqGraphObject>();
    object->SetView(canvas.get());
    object->SetKind(kind);
    if (kind == 1) {
      object->SetEquationExpression(0, ExprHandle("x*y", 0));
    } else {
      object->SetEquationExpression(0, ExprHandle("y", 0));
      object->SetEquationExpression(1, ExprHandle("-x", 0));
    }
    object->SetFieldColumns(40);
    object->SetFieldRows(40);
  }
  ~Scene() {
    object.reset();
    screen.FreeViewports(&target);
    UiSetScreen(nullptr);
  }

  void Draw() {
    screen.BeginDraw(&target);
    screen.Invalidate(screen.ScreenRect());
    object->DrawField(*canvas);
    screen.EndDraw();
  }

  LcdScreen screen;
  UiObject target;
  std::unique_ptr<GeoViewTransform> canvas;
  std::unique_ptr<DiffEqGraphObject> object;
};

void ComputeField(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    scene.object->FreeField();
    state.ResumeTiming();
    scene.Draw();
  }
  state.counters["cells"] = scene.object->FieldCellCount();
}

void RedrawField(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  scene.Draw();
  for (auto _ : state) scene.Draw();
}

void Floor(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  DiffEqEquationSet& set = *scene.object->CurrentSet();
  const DiffEqEquation* first = set.NthValid(0);
  const DiffEqEquation* second = set.NthValid(1);
  ExprHandle x, y;
  const MbString xs = set.EffectiveHorizontalName(), ys = set.EffectiveVerticalName();
  x.AssignName(&xs);
  y.AssignName(&ys);
  const DecimalNumber dx = scene.object->FieldStepX(), dy = scene.object->FieldStepY();
  const DecimalNumber x0 = Num("-7.7") + dx / DecimalNumber(2), y0 = Num("-3.8") + dy / DecimalNumber(2);
  for (auto _ : state) {
    DecimalNumber cx = x0;
    for (int c = 0; c < 40; ++c, cx = cx + dx) {
      DecimalNumber cy = y0;
      for (int r = 0; r < 40; ++r, cy = cy + dy) {
        int status = 0;
        benchmark::DoNotOptimize(first->Expression().EvalNumberAt(x, cx, y, cy, true, &status));
        if (second) benchmark::DoNotOptimize(second->Expression().EvalNumberAt(x, cx, y, cy, true, &status));
      }
    }
  }
}

}  // namespace

BENCHMARK(ComputeField)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Floor)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(RedrawField)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
