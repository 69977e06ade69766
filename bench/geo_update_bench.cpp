// The geometry document's update pass on a free line and a chain of n
// points, each on the line at distance 1 from the one before (an
// intersection per point, 3n objects): the first point moved and Update run
// with the store dirty (the rebuild, Solve, then RecomputeAll), for n = 1,000
// and 2,000; and, on the same construction, Solve alone and RecomputeAll
// alone, to give the rebuild's share.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/figures/geo_valued_relations.h"
#include "storage/mcs_image.h"
#include "storage/setup_flags.h"

namespace {

struct Chain {
  explicit Chain(int n) {
    McsFormat();
    StupResetFlags();
    doc = std::make_unique<GeoDocument>();
    auto* line = new GeoLineFigure(DecimalNumber(), DecimalNumber(1), DecimalNumber());
    line->SetFlagBits(kGeoFlagMeasured, true);
    doc->Store().AddFigure(line);
    GeoPoint at;
    first = new GeoPointFigure(at);
    doc->Store().AddFigure(first);
    GeoPointFigure* previous = first;
    for (int i = 1; i < n; ++i) {
      at.SetXY(DecimalNumber(i), DecimalNumber());
      auto* p = new GeoPointFigure(at);
      doc->Store().AddFigure(p);
      doc->Store().AddObject(new GeoRelation27(p, line));
      doc->Store().AddObject(new GeoRelation29(p, previous, DecimalNumber(1)));
      previous = p;
    }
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
BENCHMARK(BM_UpdateAfterMove)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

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

}  // namespace

BENCHMARK_MAIN();
