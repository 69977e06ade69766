// The road of a command text as the example runner runs a row: Main's command
// line, the printed result, the engine memory reset. Each text against the
// floor, the text "0", in the same run; counters: the engine memory in use at
// the end of the evaluation and the bytes of a node and of a cell.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "engine_setup.h"
#include "cas/core/app_store.h"
#include "cas/core/app_text.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_memory.h"
#include "cas/core/expr_node.h"
#include "cas/core/text_out.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/setup_flags.h"

namespace {

std::string Repeat(const std::string& unit, const std::string& sep, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += (k ? sep : "") + unit;
  return out;
}

std::string Names(int n) {
  std::string out;
  for (int k = 0; k < n; ++k) {
    std::string name = "v";
    for (int m = k; m; m /= 26) name += static_cast<char>('a' + m % 26);
    out += (k ? "+" : "") + name;
  }
  return out;
}

std::string HarmonicSum() {
  std::string out;
  for (int k = 1; k <= 20; ++k) out += (k > 1 ? "+1/" : "1/") + std::to_string(k);
  return out;
}

std::string FiftyPlusThree() {
  std::string out = "{";
  for (int k = 1; k <= 50; ++k) out += (k > 1 ? "," : "") + std::to_string(k);
  return out + "}+3";
}

const std::vector<std::pair<std::string, std::string>>& Texts() {
  static const std::vector<std::pair<std::string, std::string>> texts = {
      {"floor 0", "0"},
      {"1+2", "1+2"},
      {"6/4", "6/4"},
      {"x+2*x", "x+2*x"},
      {"(x+1)^2", "(x+1)^2"},
      {"sum 1/k, k=1..20", HarmonicSum()},
      {"100 distinct names", Names(100)},
      {"2^1000*3^500", "2^1000*3^500"},
      {"50-element list+3", FiftyPlusThree()},
      {"approx(pi^2/6)", "approx(\xEE\x04^2/6)"},
      {"5000 ones", Repeat("1", "+", 5000)},
      {"deep list at the cap", std::string(2000, '{') + "1" + std::string(2000, '}')},
  };
  return texts;
}

// Bytes of the node and cell pools in use: the blocks handed out minus those
// on the free list (a free block's first word links to the next).
double PoolBytesInUse(const NodePool& pool) {
  if (!pool.start) return 0;
  const CasRef touchedEnd = pool.nextUnused ? pool.nextUnused : pool.end;
  double free = 0;
  for (CasRef b = pool.freeList; b; b = *static_cast<const uint32_t*>(CasPtrOf(b))) ++free;
  return static_cast<double>(touchedEnd - pool.start) - free * pool.blockSize;
}

void Road(benchmark::State& state) {
  SetUpEngineOnce();
  const std::string& text = Texts()[static_cast<size_t>(state.range(0))].second;
  static uint8_t image[kCasTextBufferSize];
  double inUse = 0;
  for (auto _ : state) {
    const int code = CasApiEvalTextMain(text.c_str(), image);
    inUse = PoolBytesInUse(g_cas.pool16) + PoolBytesInUse(g_cas.pool8);
    if (code == 0) benchmark::DoNotOptimize(CasApiStoredToText(image));
    CasMemoryReset();
  }
  state.SetLabel(Texts()[static_cast<size_t>(state.range(0))].first);
  state.counters["node_cell_bytes"] = inUse;
  state.counters["node_bytes"] = sizeof(ExprNode);
  state.counters["cell_bytes"] = sizeof(ExprCell);
}

BENCHMARK(Road)->DenseRange(0, 11);

}  // namespace

BENCHMARK_MAIN();
