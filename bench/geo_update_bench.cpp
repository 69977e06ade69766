// The geometry document's update pass on a free line and a chain of n
// points, each on the line at distance 1 from the one before (an
// intersection per point, 3n objects): the first point moved and Update run
// with the store dirty (the rebuild, Solve, then RecomputeAll), for n = 1,000
// and 2,000; and, on the same construction, Solve alone and RecomputeAll
// alone, to give the rebuild's share. Beside them: a regular 20-gon (106
// objects with its segments' relations) whose first vertex is dragged,
// against the chain of the same object count (n = 35); and a chain of n
// midpoint trios, each new point the midpoint of the two before, its first
// point dragged, for n = 500 and 1,000. Last, one animation frame (Step,
// then the update) on the chain of 1,000 points whose first point an
// animation drives along a segment of the line, against RecomputeAll of the
// same construction: a frame must not rebuild the relation list.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "apps/geometry/document/geo_animation.h"
#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_constraint_figures.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/figures/geo_valued_relations.h"
#include "apps/geometry/math/geo_rect.h"
#include "apps/geometry/tools/geo_shape_generators.h"
#include "storage/mcs_image.h"
#include "storage/setup_flags.h"

namespace {

// The measured line y = 0 that every point of a chain lies on.
GeoLineFigure* AddMeasuredLine(GeoDocument* doc) {
  auto* line = new GeoLineFigure(DecimalNumber(), DecimalNumber(1), DecimalNumber());
  line->SetFlagBits(kGeoFlagMeasured, true);
  doc->Store().AddFigure(line);
  return line;
}

// Points 1 to n - 1 after first, each on the line and at distance 1 from the one before.
void AddChain(GeoDocument* doc, GeoLineFigure* line, GeoPointFigure* first, int n) {
  GeoPoint at;
  GeoPointFigure* previous = first;
  for (int i = 1; i < n; ++i) {
    at.SetXY(DecimalNumber(i), DecimalNumber());
    auto* p = new GeoPointFigure(at);
    doc->Store().AddFigure(p);
    doc->Store().AddObject(new GeoRelation27(p, line));
    doc->Store().AddObject(new GeoRelation29(p, previous, DecimalNumber(1)));
    previous = p;
  }
}

struct Chain {
  explicit Chain(int n) {
    McsFormat();
    StupResetFlags();
    doc = std::make_unique<GeoDocument>();
    GeoLineFigure* line = AddMeasuredLine(doc.get());
    GeoPoint at;
    first = new GeoPointFigure(at);
    doc->Store().AddFigure(first);
    AddChain(doc.get(), line, first, n);
    doc->Store().AddObject(new GeoRelation27(first, line));
    if (doc->EndEdit() != 0) abort();
  }
  // The first point moved to and fro by a hundredth.
  void Move() {
    step = !step;
    first->SetPointValue(step ? DecimalNumber(1) / DecimalNumber(100) : DecimalNumber(), DecimalNumber());
  }
  std::unique_ptr<GeoDocument> doc;
  GeoPointFigure* first = nullptr;
  bool step = false;
};

void BM_UpdateAfterMove(benchmark::State& state) {
  Chain chain(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    chain.Move();
    chain.doc->Store().MarkDirty();
    benchmark::DoNotOptimize(chain.doc->EndEdit());
  }
  state.counters["objects"] = chain.doc->Store().Count();
}
BENCHMARK(BM_UpdateAfterMove)->Arg(35)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_SolveAlone(benchmark::State& state) {
  Chain chain(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    chain.Move();
    benchmark::DoNotOptimize(chain.doc->Store().Solve());
  }
}
BENCHMARK(BM_SolveAlone)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_RecomputeAllAlone(benchmark::State& state) {
  Chain chain(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    chain.Move();
    chain.doc->Store().RelationLog()->RecomputeAll();
  }
}
BENCHMARK(BM_RecomputeAllAlone)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// The first vertex of a regular 20-gon dragged to and fro, Update per move.
void BM_RegularPolygonDrag(benchmark::State& state) {
  McsFormat();
  StupResetFlags();
  auto doc = std::make_unique<GeoDocument>();
  GeoRegularPolygonGenerator polygon(20);
  GeoRect r;
  r.Set(DecimalNumber(-5), DecimalNumber(-5), DecimalNumber(5), DecimalNumber(5));
  polygon.Create(doc.get(), r);
  if (doc->EndEdit() != 0) abort();
  GeoFigure* first = polygon.Vertex(0);
  const GeoPoint at = first->GetPosition();
  bool step = false;
  for (auto _ : state) {
    step = !step;
    first->AsCurve()->SetPointValue(step ? at.x + DecimalNumber(1) / DecimalNumber(100) : at.x, at.y);
    doc->Store().Reanchor(first);
    benchmark::DoNotOptimize(doc->EndEdit());
  }
  state.counters["objects"] = doc->Store().Count();
}
BENCHMARK(BM_RegularPolygonDrag)->Unit(benchmark::kMillisecond);

// n midpoint trios in a chain: point k + 2 is the midpoint of points k and
// k + 1; the first point dragged, Update per move.
void BM_MidpointTrioChain(benchmark::State& state) {
  McsFormat();
  StupResetFlags();
  auto doc = std::make_unique<GeoDocument>();
  std::vector<GeoPointFigure*> points;
  GeoPoint at;
  for (int i = 0; i < 2; ++i) {
    at.SetXY(DecimalNumber(i), DecimalNumber(i));
    points.push_back(new GeoPointFigure(at));
    doc->Store().AddFigure(points.back());
  }
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    GeoPointFigure* a = points[points.size() - 2];
    GeoPointFigure* b = points.back();
    auto* m = new GeoPointFigure(GeoPointMidpoint(a->GetPosition(), b->GetPosition()));
    doc->Store().AddFigure(m);
    doc->Store().AddFigure(new GeoTripleConstraint(a, b, m));
    points.push_back(m);
  }
  if (doc->EndEdit() != 0) abort();
  bool step = false;
  for (auto _ : state) {
    step = !step;
    points[0]->SetPointValue(step ? DecimalNumber(1) / DecimalNumber(100) : DecimalNumber(), DecimalNumber());
    doc->Store().Reanchor(points[0]);
    benchmark::DoNotOptimize(doc->EndEdit());
  }
  state.counters["objects"] = doc->Store().Count();
}
BENCHMARK(BM_MidpointTrioChain)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// The chain with its first point driven along the segment from (-1, 0) to
// (1, 0) between t0 0 and t1 1, in a to-and-fro run that never ends.
struct AnimatedChain {
  explicit AnimatedChain(int n) {
    McsFormat();
    StupResetFlags();
    doc = std::make_unique<GeoDocument>();
    GeoLineFigure* line = AddMeasuredLine(doc.get());
    GeoPoint at;
    at.SetXY(DecimalNumber(-1), DecimalNumber());
    auto* a = new GeoPointFigure(at);
    at.SetXY(DecimalNumber(1), DecimalNumber());
    auto* b = new GeoPointFigure(at);
    doc->Store().AddFigure(a);
    doc->Store().AddFigure(b);
    auto* track = new GeoSegmentFigure(a, b);
    doc->Store().AddFigure(track);
    at.SetXY(DecimalNumber(), DecimalNumber());
    auto* first = new GeoPointFigure(at);
    doc->Store().AddFigure(first);
    AddChain(doc.get(), line, first, n);
    auto* item = new GeoRelation53(first, track, DecimalNumber(), DecimalNumber(), DecimalNumber(1));
    doc->Store().AddFigure(item);
    if (doc->EndEdit() != 0) abort();
    GeoAnimation& animation = doc->Animation();
    animation.AddItem(item);
    animation.PrepareRun(doc.get());
    animation.SetMode(GeoAnimation::kToAndFro);
    if (doc->EndEdit() != 0) abort();
  }
  std::unique_ptr<GeoDocument> doc;
};

void BM_AnimationFrame(benchmark::State& state) {
  AnimatedChain chain(static_cast<int>(state.range(0)));
  GeoAnimation& animation = chain.doc->Animation();
  for (auto _ : state) {
    if (!animation.Step()) animation.PrepareRun(chain.doc.get());
    benchmark::DoNotOptimize(chain.doc->EndEdit());
  }
  state.counters["objects"] = chain.doc->Store().Count();
}
BENCHMARK(BM_AnimationFrame)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_AnimationRecomputeAll(benchmark::State& state) {
  AnimatedChain chain(static_cast<int>(state.range(0)));
  GeoAnimation& animation = chain.doc->Animation();
  for (auto _ : state) {
    if (!animation.Step()) animation.PrepareRun(chain.doc.get());
    chain.doc->Store().RelationLog()->RecomputeAll();
  }
}
BENCHMARK(BM_AnimationRecomputeAll)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
