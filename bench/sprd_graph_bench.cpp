// Spreadsheet graph tables over a full 999 x 64 selection of numbers: Reload and ComputeScales
// of the cell table, then Recompute of a box-and-whisker and of a histogram table over it.
// The floor: copying the same DecimalNumbers out of the cells and a stable sort of each
// column.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apps/spreadsheet/cells/sprd_cell.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "apps/spreadsheet/graph/sprd_graph_cells.h"
#include "apps/spreadsheet/graph/sprd_stats_tables.h"
#include "engine_setup.h"

namespace {

// Times the reload and scaling of a full cell selection and the two statistics tables built on it,
// against plain copying and sorting of the same cells. Both benchmarks read one shared sheet,
// which is filled on first use and then kept for the whole process.
constexpr int kRows = 999;
constexpr int kColumns = 64;

SprdSheet* FullSheet() {
  // Holds the document for the life of the process, so the raw sheet pointer stays valid between
  // benchmarks.
  static DocumentRef hold;
  static SprdSheet* sheet = [] {
    SetUpEngineOnce();
    hold = DocumentRef(new SprdSheet(1, 1));
    auto* s = static_cast<SprdSheet*>(hold.Get());
    unsigned x = 12345;
    for (int c = 1; c <= kColumns; ++c)
      for (int r = 1; r <= kRows; ++r) {
        // Unsigned overflow wraps, which gives the same sequence on each run. The shift below
        // drops the low bits, which repeat quickly in such a generator.
        x = x * 1103515245u + 12345u;
        const int v = static_cast<int>((x >> 8) % 2000001) - 1000000;
        const std::string text = std::to_string(v / 100) + "." + std::to_string((v < 0 ? -v : v) % 100);
        s->SetCellText(r, c, text.c_str(), 2);
      }
    s->Recalculate();
    return s;
  }();
  return sheet;
}

SprdGraphSource FullSource() {
  SprdCellRange range;
  range.Set(1, 1, kRows, kColumns);
  return SprdGraphSource(FullSheet(), range, 0);
}

void Tables(benchmark::State& state) {
  auto* scaled = new SprdGraphScaledData(FullSource());
  SprdGraphDataRef cells(scaled);
  cells->Reload();
  auto* box = new SprdBoxWhiskerData(cells);
  SprdGraphDataRef boxRef(box);
  auto* hist = new SprdHistogramData(cells);
  SprdGraphDataRef histRef(hist);
  // Reload comes first because the scales and both tables are derived from the cells. The raw
  // pointers give access to the derived classes' own methods.
  for (auto _ : state) {
    benchmark::DoNotOptimize(cells->Reload());
    benchmark::DoNotOptimize(scaled->ComputeScales());
    box->Recompute();
    hist->Recompute();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Tables)->Unit(benchmark::kMillisecond);

void Floor(benchmark::State& state) {
  SprdSheet* sheet = FullSheet();
  std::vector<DecimalNumber> values(static_cast<size_t>(kRows) * kColumns);
  for (auto _ : state) {
    for (int c = 0; c < kColumns; ++c)
      for (int r = 0; r < kRows; ++r) {
        const SprdCell* cell = sheet->CellObjectAt(r + 1, c + 1);
        // Columns lie one after another, so column index 1 starts at element 999. The copy is
        // repeated in each pass because the sort below works in place; otherwise later passes
        // would sort data already in order.
        values[static_cast<size_t>(c) * kRows + static_cast<size_t>(r)] = cell->ValueAsNumber();
      }
    for (int c = 0; c < kColumns; ++c) {
      auto first = values.begin() + static_cast<std::ptrdiff_t>(c) * kRows;
      std::stable_sort(first, first + kRows, [](const DecimalNumber& a, const DecimalNumber& b) { return a < b; });
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Floor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
