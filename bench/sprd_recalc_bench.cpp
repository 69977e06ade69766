// Spreadsheet recalculation: full passes over sheets of 10,000, 20,000 and 40,000 formula
// cells of three shapes (a chain in walk order, the same chain against it, and a fan-in where
// each cell adds three cells of the previous column), a pass after an edit of the chain's
// last cell, and the floor: the same formulas evaluated one after another in a precomputed
// dependency order through SprdEvalFormula and the cell's value store alone.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <string>
#include <vector>

#include "apps/spreadsheet/cells/sprd_functions.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "engine_setup.h"

namespace {

enum Shape { kForward = 0, kBackward = 1, kFanIn = 2 };

SprdCellRef Place(int i) { return SprdCellRef(i % kSprdRows + 1, i / kSprdRows + 1); }

std::string Name(const SprdCellRef& r) {
  std::string s;
  if (r.column > 26) s += static_cast<char>('A' + (r.column - 1) / 26 - 1);
  s += static_cast<char>('A' + (r.column - 1) % 26);
  return s + std::to_string(r.row);
}

struct Built {
  DocumentRef hold;
  SprdSheet* sheet = nullptr;
  std::vector<SprdCell*> order;  // the formulas in an order where inputs come first
  SprdCellRef last;              // the cell an edit changes
  size_t bytes = 0;
};

Built Build(Shape shape, int n) {
  SetUpEngineOnce();
  Built b;
  const size_t before = mallinfo2().uordblks;
  b.hold = DocumentRef(new SprdSheet(1, 1));
  b.sheet = static_cast<SprdSheet*>(b.hold.Get());
  SprdSheet* s = b.sheet;
  if (shape == kFanIn) {
    // A column of numbers, then n formulas from column B on.
    for (int r = 1; r <= kSprdRows; ++r) s->SetCellText(r, 1, std::to_string(r % 7).c_str(), 2);
    for (int i = 0; i < n; ++i) {
      const SprdCellRef at = Place(i + kSprdRows);
      std::string text = "=";
      for (int k = 0; k < 3; ++k) {
        const SprdCellRef from((at.row - 1 + k) % kSprdRows + 1, at.column - 1);
        text += (k ? "+" : "") + Name(from);
      }
      s->SetCellText(at.row, at.column, text.c_str(), 2);
      b.order.push_back(s->CellObjectAt(at.row, at.column));
    }
    b.last = SprdCellRef(1, 1);
  } else {
    for (int i = 0; i < n; ++i) {
      const SprdCellRef at = Place(i);
      const int source = shape == kForward ? i - 1 : i + 1;
      const bool first = shape == kForward ? i == 0 : i == n - 1;
      const std::string text = first ? "1" : "=" + Name(Place(source)) + "+1";
      s->SetCellText(at.row, at.column, text.c_str(), 2);
    }
    for (int k = 0; k < n; ++k) {
      const int i = shape == kForward ? k : n - 1 - k;
      const SprdCellRef at = Place(i);
      b.order.push_back(s->CellObjectAt(at.row, at.column));
    }
    // The end of the chain: the cell that no other cell reads.
    b.last = Place(shape == kForward ? n - 1 : 0);
  }
  s->Recalculate();
  b.bytes = mallinfo2().uordblks - before;
  return b;
}

void FullPass(benchmark::State& state) {
  Built b = Build(static_cast<Shape>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    b.sheet->recalcIncomplete = 1;  // every cell dirty at the start of the pass
    state.ResumeTiming();
    b.sheet->Recalculate();
  }
  state.counters["cells"] = static_cast<double>(state.range(1));
  state.counters["bytes_per_cell"] = static_cast<double>(b.bytes) / static_cast<double>(state.range(1));
}

void Floor(benchmark::State& state) {
  Built b = Build(static_cast<Shape>(state.range(0)), static_cast<int>(state.range(1)));
  SprdSheetView* previous = SprdSetCurrentSheet(b.sheet);
  for (auto _ : state) {
    for (SprdCell* cell : b.order) {
      if (cell->Kind() != kSprdCellFormula) {
        cell->SetValue(cell->EntryTree());
        continue;
      }
      cell->SetValue(SprdEvalFormula(cell->Entry()));
    }
  }
  SprdSetCurrentSheet(previous);
  state.counters["cells"] = static_cast<double>(state.range(1));
}

void EditLastPass(benchmark::State& state) {
  Built b = Build(static_cast<Shape>(state.range(0)), static_cast<int>(state.range(1)));
  MbString text;
  b.sheet->CellObjectAt(b.last.row, b.last.column)->EditText(&text);
  const std::string typed = text.Text();
  for (auto _ : state) {
    state.PauseTiming();
    b.sheet->SetCellText(b.last.row, b.last.column, typed.c_str(), 2);
    state.ResumeTiming();
    b.sheet->Recalculate();
  }
}

// The floor's loop: each formula evaluated and its value stored, inputs first.
void EvaluateInOrder(const Built& b) {
  for (SprdCell* cell : b.order) {
    if (cell->Kind() != kSprdCellFormula) {
      cell->SetValue(cell->EntryTree());
      continue;
    }
    cell->SetValue(SprdEvalFormula(cell->Entry()));
  }
}

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The ratios measured in one loop, the three runs of each step side by side, so that the
// load of a shared machine falls on both: full pass over the floor, and the pass after an
// edit of the chain's end over the full pass.
void Ratios(benchmark::State& state) {
  Built b = Build(static_cast<Shape>(state.range(0)), static_cast<int>(state.range(1)));
  MbString text;
  b.sheet->CellObjectAt(b.last.row, b.last.column)->EditText(&text);
  const std::string typed = text.Text();
  double full = 0;
  double floor = 0;
  double edit = 0;
  for (auto _ : state) {
    b.sheet->recalcIncomplete = 1;
    auto t = std::chrono::steady_clock::now();
    b.sheet->Recalculate();
    full += Seconds(t);
    SprdSheetView* previous = SprdSetCurrentSheet(b.sheet);
    t = std::chrono::steady_clock::now();
    EvaluateInOrder(b);
    floor += Seconds(t);
    SprdSetCurrentSheet(previous);
    b.sheet->Recalculate();
    SprdCell* old = b.sheet->CellObjectAt(b.last.row, b.last.column);
    b.sheet->SetCellText(b.last.row, b.last.column, typed.c_str(), 2);
    // The edit stores a new cell object: the floor's list follows it.
    for (SprdCell*& cell : b.order)
      if (cell == old) cell = b.sheet->CellObjectAt(b.last.row, b.last.column);
    t = std::chrono::steady_clock::now();
    b.sheet->Recalculate();
    edit += Seconds(t);
  }
  state.counters["full_over_floor"] = full / floor;
  state.counters["edit_over_full"] = edit / full;
}

void Shapes(benchmark::internal::Benchmark* bench) {
  for (int shape : {kForward, kBackward, kFanIn})
    for (int n : {10000, 20000, 40000}) bench->Args({shape, n});
  bench->Unit(benchmark::kMillisecond);
}

BENCHMARK(FullPass)->Apply(Shapes);
BENCHMARK(Floor)->Apply(Shapes);
BENCHMARK(Ratios)->Apply(Shapes)->Iterations(6);
BENCHMARK(EditLastPass)->Args({kForward, 10000})->Args({kBackward, 10000})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
