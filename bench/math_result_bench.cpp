// Engine results shown as math trees: CasResultToMathNode of the result of
// expand((x+y+1)^12) (91 terms) and of a 10 x 10 matrix of fractions, with
// the tree measured and placed, against printing the same result trees to
// linear text (CasTreeToTextAlloc) in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cas/applayer/heap_services.h"
#include "cas/applayer/heap_text.h"
#include "cas/applayer/heap_tree.h"
#include "cas/applayer/result_math.h"
#include "engine_setup.h"
#include "ui/lcd_screen.h"
#include "ui/ui_object.h"

namespace {

// The memory-bitmap screen whose text widths the layout measures with.
struct Screen {
  Screen() : screen(nullptr, UiRect::Of(0, 0, 159, 239)) { UiSetScreen(&screen); }
  ~Screen() { UiSetScreen(nullptr); }
  LcdScreen screen;
};

// The evaluated result of a line, as an application gets it.
CasHeapTree* Result(const std::string& line) {
  SetUpEngineOnce();
  std::vector<char> text(line.begin(), line.end());
  text.push_back(0);
  CasHeapTree* tree = nullptr;
  if (CasEvaluateText(text.data(), &tree, CasHeapAllocate, 1, nullptr, 0) != 0 || !tree) std::abort();
  return tree;
}

std::string FractionMatrix() {
  std::string m = "[";
  for (int r = 0; r < 10; ++r) {
    m += r ? ",[" : "[";
    for (int c = 0; c < 10; ++c) m += (c ? "," : "") + std::to_string(r + 1) + "/" + std::to_string(r + c + 2);
    m += "]";
  }
  return m + "]";
}

CasHeapTree* Expanded() {
  static CasHeapTree* tree = Result("expand((x+y+1)^12)");
  return tree;
}

CasHeapTree* Matrix() {
  static CasHeapTree* tree = Result(FractionMatrix());
  return tree;
}

void ShowAsMath(benchmark::State& state, CasHeapTree* tree) {
  Screen screen;
  int nodes = 0;
  for (auto _ : state) {
    int code = 0;
    const NodeRef shown = CasResultToMathNode(tree, &code);
    if (code) std::abort();
    shown->Measure(nullptr);
    shown->MoveTo(UiPoint{0, 0});
    NodeCounts counts;
    shown->CountNodes(&counts);
    nodes = counts.nodeCount;
  }
  state.counters["nodes"] = nodes;
}

void Print(benchmark::State& state, CasHeapTree* tree) {
  size_t length = 0;
  for (auto _ : state) {
    int code = 0;
    char* text = CasTreeToTextAlloc(tree, CasHeapAllocate, false, &code);
    if (code || !text) std::abort();
    length = std::strlen(text);
    CasHeapRelease(text);
  }
  state.counters["bytes"] = static_cast<double>(length);
}

void BM_ExpandedPowerAsMath(benchmark::State& state) { ShowAsMath(state, Expanded()); }
void BM_ExpandedPowerPrinted(benchmark::State& state) { Print(state, Expanded()); }
void BM_FractionMatrixAsMath(benchmark::State& state) { ShowAsMath(state, Matrix()); }
void BM_FractionMatrixPrinted(benchmark::State& state) { Print(state, Matrix()); }

BENCHMARK(BM_ExpandedPowerAsMath)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExpandedPowerPrinted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FractionMatrixAsMath)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FractionMatrixPrinted)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
