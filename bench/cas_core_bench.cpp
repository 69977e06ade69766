// Engine core speed: evaluation of trees already evaluated (the flag test
// comes first, so 10 and 10000 nodes should cost alike), re-evaluation of a
// tree with one changed leaf, and comparison of a tree with its copy, each
// against CasCopyTree of the same tree in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "cas/algebra/arith.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_order.h"

namespace {

// A balanced tree of sums and products over names and integers, n nodes or a few more.
ExprNode* Build(int n, int& counter) {
  if (n <= 1) {
    ++counter;
    return counter % 2 ? CasNameNode("x") : CasIntegerFromShort(static_cast<int16_t>(counter % 100));
  }
  ExprNode* left = Build((n - 1) / 2, counter);
  ExprNode* right = Build(n - 1 - (n - 1) / 2, counter);
  return CasMakeBinary(counter % 3 ? kOpSum : kOpProduct, left, right);
}

void MarkEvaluated(ExprNode* t) {
  t->flags |= kNodeEvaluated;
  if (t->op > kOpString)
    for (int i = 0; i < t->argc; ++i) MarkEvaluated(CasGetArg(t, i));
}

struct Engine {
  Engine() {
    CasResetEngineForTest();
    CasSetHeapUnits(64);
    CasTryEnter();  // the benchmark runs inside one guarded level
  }
  ~Engine() {
    CasTryReset();
    CasResetEngineForTest();
  }
};

ExprNode* Tree(int n) {
  int counter = 0;
  ExprNode* t = Build(n, counter);
  MarkEvaluated(t);
  return t;
}

void BM_CopyTree(benchmark::State& state) {
  Engine engine;
  ExprNode* t = Tree(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ExprNode* copy = CasCopyTree(t);
    benchmark::DoNotOptimize(copy);
    CasFreeTree(copy);
  }
}
BENCHMARK(BM_CopyTree)->Arg(10)->Arg(10000);

void BM_EvalEvaluated(benchmark::State& state) {
  Engine engine;
  ExprNode* t = Tree(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(t = CasEval(t));
}
BENCHMARK(BM_EvalEvaluated)->Arg(10)->Arg(10000);

void BM_ReevalOneChangedLeaf(benchmark::State& state) {
  Engine engine;
  ExprNode* t = Tree(static_cast<int>(state.range(0)));
  // The leftmost leaf.
  ExprNode* leaf = t;
  while (leaf->op > kOpString && leaf->argc > 0) leaf = CasFirst(leaf);
  for (auto _ : state) {
    leaf->flags |= kNodeChanged;
    t = CasReevalMarkedChecked(t);
    // Only the path to the leaf was dispatched again: mark it evaluated anew.
    for (ExprNode* n = t; n; n = n->op > kOpString && n->argc > 0 ? CasFirst(n) : nullptr) n->flags |= kNodeEvaluated;
  }
}
BENCHMARK(BM_ReevalOneChangedLeaf)->Arg(10000);

void BM_CompareWithCopy(benchmark::State& state) {
  Engine engine;
  ExprNode* t = Tree(static_cast<int>(state.range(0)));
  ExprNode* copy = CasCopyTree(t);
  for (auto _ : state) benchmark::DoNotOptimize(CasCompareTrees(t, copy));
}
BENCHMARK(BM_CompareWithCopy)->Arg(10000);

// Simplification of sums and products of n arguments, against copying the same input.
ExprNode* Nary(int op, int n, ExprNode* (*arg)(int)) {
  ExprNode* node = CasNewNode(op, 0);
  for (int i = 0; i < n; ++i) CasAppendArg(node, arg(i));
  return node;
}

ExprNode* LikeTerm(int) { return CasNameNode("x"); }
ExprNode* DistinctName(int i) {
  char name[16];  // "v" and any int
  std::snprintf(name, sizeof name, "v%d", i);
  return CasNameNode(name);
}
ExprNode* DistinctPower(int i) { return CasMakeBinary(kOpPower, DistinctName(i), CasIntegerFromShort(2)); }

template <int Op, ExprNode* (*Arg)(int)>
void BM_CopyInput(benchmark::State& state) {
  Engine engine;
  ExprNode* input = Nary(Op, static_cast<int>(state.range(0)), Arg);
  for (auto _ : state) {
    ExprNode* copy = CasCopyTree(input);
    benchmark::DoNotOptimize(copy);
    CasFreeTree(copy);
  }
}

template <int Op, ExprNode* (*Arg)(int)>
void BM_Simplify(benchmark::State& state) {
  Engine engine;
  ExprNode* input = Nary(Op, static_cast<int>(state.range(0)), Arg);
  for (auto _ : state) {
    ExprNode* copy = CasCopyTree(input);
    ExprNode* r = Op == kOpSum ? CasSimplifySum(copy) : CasSimplifyProduct(copy);
    benchmark::DoNotOptimize(r);
    CasFreeTree(r);
  }
}

BENCHMARK_TEMPLATE(BM_CopyInput, kOpSum, LikeTerm)->Arg(100)->Arg(1000);
BENCHMARK_TEMPLATE(BM_Simplify, kOpSum, LikeTerm)->Arg(100)->Arg(1000);
BENCHMARK_TEMPLATE(BM_Simplify, kOpSum, DistinctName)->Arg(100)->Arg(1000);
BENCHMARK_TEMPLATE(BM_Simplify, kOpProduct, DistinctPower)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
