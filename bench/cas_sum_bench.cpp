// The sum engine: the exact term-by-term sum of 1/k for k = 1 to 250
// (CasSumExplicit, and the whole sum command, which first tries the closed
// forms), a closed form by Gosper's algorithm and one by the partial sums of
// a polynomial. Peer in the same run: the same 250 additions of mpq_class.
#include <benchmark/benchmark.h>
#include <gmpxx.h>

#include "cas/commands/sum/sum.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "engine_setup.h"

namespace {

constexpr int kTerms = 250;

ExprNode* Reciprocal(const ExprNode* k) { return CasMakeBinary(kOpPower, CasCopyTree(k), CasMakeMinusOne()); }

void BM_ExplicitHarmonic(benchmark::State& state) {
  SetUpEngineOnce();
  int code = 0;
  for (auto _ : state) {
    CasMemoryReset();
    code = CasGuarded([&] {
      CasResetSession();
      ExprNode* k = CasNameNode("k");
      bool failed = false;
      ExprNode* r = CasSumExplicit(Reciprocal(k), k, CasMakeOne(), CasIntegerFromInt(kTerms), &failed);
      benchmark::DoNotOptimize(r);
      CasFreeTree(r);
      CasFreeTree(k);
    });
  }
  if (code) state.SkipWithError("the engine raised an error");
  CasMemoryReset();
}
BENCHMARK(BM_ExplicitHarmonic)->Unit(benchmark::kMicrosecond);

// The command node sum(f, k, 1, b) with its arguments evaluated.
void RunSumCommand(benchmark::State& state, ExprNode* (*summand)(const ExprNode*), bool symbolic) {
  SetUpEngineOnce();
  int code = 0;
  for (auto _ : state) {
    CasMemoryReset();
    code = CasGuarded([&] {
      CasResetSession();
      ExprNode* k = CasNameNode("k");
      ExprNode* node = CasNewNode(kOpSummationSign, 0);
      CasAppendArg(node, CasEval(summand(k)));
      CasAppendArg(node, k);
      CasAppendArg(node, CasMakeOne());
      CasAppendArg(node, symbolic ? CasNameNode("n") : CasIntegerFromInt(kTerms));
      ExprNode* r = CasSigmaSum(node);
      benchmark::DoNotOptimize(r);
      CasFreeTree(r);
    });
  }
  if (code) state.SkipWithError("the engine raised an error");
  CasMemoryReset();
}

void BM_SumCommandHarmonic(benchmark::State& state) { RunSumCommand(state, Reciprocal, false); }
BENCHMARK(BM_SumCommandHarmonic)->Unit(benchmark::kMicrosecond);

// k·2^k to n: Gosper's algorithm with its normal form and linear system.
void BM_GosperClosedForm(benchmark::State& state) {
  RunSumCommand(
      state,
      [](const ExprNode* k) {
        return CasMakeBinary(kOpProduct, CasCopyTree(k), CasMakeBinary(kOpPower, CasMakeTwo(), CasCopyTree(k)));
      },
      true);
}
BENCHMARK(BM_GosperClosedForm)->Unit(benchmark::kMicrosecond);

// k^5 to n: the partial sums of a polynomial by interpolation.
void BM_PolynomialClosedForm(benchmark::State& state) {
  RunSumCommand(
      state, [](const ExprNode* k) { return CasMakeBinary(kOpPower, CasCopyTree(k), CasMakeFive()); }, true);
}
BENCHMARK(BM_PolynomialClosedForm)->Unit(benchmark::kMicrosecond);

void BM_GmpHarmonic(benchmark::State& state) {
  for (auto _ : state) {
    mpq_class total = 0;
    for (int k = 1; k <= kTerms; ++k) total += mpq_class(1, k);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_GmpHarmonic)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
