// The differential-equation solver: SolveCurve of y' = x - y from (0, 0) and
// of the plane system {x' = y, y' = -x} from t = 0, (1, 0), on the default
// view (x -7.7 .. 7.7, y -3.8 .. 3.8) over a target of 155 x 177 pixels,
// against the floor measured in the same run: as many right-hand-side
// evaluations as the curve made (counted), each made directly with
// ExprHandle::EvalNumberAt on the curve's own values. The counters report
// the steps, points and evaluations of each curve.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/diffeq/diffeq_solver.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "cas/applayer/heap_services.h"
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

struct Problem {
  std::vector<const char*> names;
  std::vector<const char*> rhs;
  std::vector<const char*> start;
  int32_t horizontal, vertical;
};

const Problem kProblems[] = {
    {{"x", "y"}, {"x-y"}, {"0", "0"}, 0, 1},
    {{"t", "x", "y"}, {"y", "-x"}, {"0", "1", "0"}, 1, 2},
};

struct Scene {
  Scene() : screen(nullptr, UiRect::Of(0, 0, 159, 239)), target(UiRect::Of(0, 0, 155, 177)) {
    SetUpEngineOnce();
    UiSetScreen(&screen);
    target.status |= kUiVisible | kUiTopLevel;
    screen.RebuildViewports(&target);
    GeoRect view;
    view.Set(Num("-7.7"), Num("-3.8"), Num("7.7"), Num("3.8"));
    canvas = std::make_unique<GeoViewTransform>(&target, view, false);
  }
  ~Scene() {
    screen.FreeViewports(&target);
    UiSetScreen(nullptr);
  }

  // One curve; the solver keeps its counts.
  void Solve(const Problem& p, DiffEqSolver& s, DiffEqCurve* curve) {
    for (const char* name : p.names) s.variables.AppendExpression(ExprHandle(name, 0));
    for (const char* text : p.rhs) s.equations.AppendExpression(ExprHandle(text, 0));
    s.viewX.Set(Num("-7.7"), Num("7.7"));
    s.viewY.Set(Num("-3.8"), Num("3.8"));
    s.solveStart = Num("-7.7");
    s.solveEnd = Num("7.7");
    s.horizontalIndex = p.horizontal;
    s.verticalIndex = p.vertical;
    GeoNumberArray values;
    values.SetCapacity(static_cast<int32_t>(p.start.size()));
    for (size_t i = 0; i < p.start.size(); ++i) values.Set(static_cast<int32_t>(i), Num(p.start[i]));
    screen.BeginDraw(&target);
    s.SolveCurve(canvas.get(), values, curve);
    screen.EndDraw();
  }

  LcdScreen screen;
  UiObject target;
  std::unique_ptr<GeoViewTransform> canvas;
};

void SolveCurve(benchmark::State& state) {
  Scene scene;
  const Problem& p = kProblems[state.range(0)];
  int64_t steps = 0, points = 0, evaluations = 0;
  for (auto _ : state) {
    DiffEqSolver s;
    DiffEqCurve curve;
    scene.Solve(p, s, &curve);
    steps = s.acceptedSteps + s.reducedSteps;
    points = curve.horizontal.Count();
    evaluations = s.evaluationRounds * static_cast<int64_t>(p.rhs.size());
  }
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["points"] = static_cast<double>(points);
  state.counters["evaluations"] = static_cast<double>(evaluations);
}

void Floor(benchmark::State& state) {
  Scene scene;
  const Problem& p = kProblems[state.range(0)];
  DiffEqSolver s;
  DiffEqCurve curve;
  scene.Solve(p, s, &curve);
  const int64_t evaluations = s.evaluationRounds * static_cast<int64_t>(p.rhs.size());
  // The curve's own values, the two dependent variables (or y alone) set by name.
  std::vector<ExprHandle> rhs;
  for (const char* text : p.rhs) rhs.emplace_back(text, 0);
  const ExprHandle first(p.names[p.names.size() - 2], 0);
  const ExprHandle second(p.names[p.names.size() - 1], 0);
  const int32_t n = curve.horizontal.Count();
  for (auto _ : state) {
    for (int64_t k = 0; k < evaluations; ++k) {
      const int32_t i = static_cast<int32_t>(k % n);
      int status = 0;
      benchmark::DoNotOptimize(rhs[k % rhs.size()].EvalNumberAt(first, *curve.horizontal.ItemAt(i), second,
                                                                *curve.vertical.ItemAt(i), true, &status));
    }
  }
  state.counters["evaluations"] = static_cast<double>(evaluations);
}

}  // namespace

BENCHMARK(SolveCurve)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Floor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
