// Fuzz target of the evaluator and the tree walkers: an image in the
// computer's order (the stored-expression corpus and random bytes) is read
// into a tree, evaluated, compared with a copy of itself (which must answer
// 0), substituted (x by 1) and re-evaluated, rebuilt through the sum,
// product and power simplifiers node by node, and given to the argument
// preparation, under a guarded entry. Every failure is an engine code; the
// heap stays consistent.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/stored_expr.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "storage/mcs_image.h"

#include "engine_fuzz_options.h"

namespace {

// Every sum, product and power simplified again from its leaves up.
ExprNode* Rebuild(ExprNode* t) {
  if (!t || t->op <= kOpString) return t;
  CasDepthGuard guard;
  CasForEachArgSlot(t, [](CasRef& slot) {
    ExprNode* a = CasPtr<ExprNode>(slot);
    slot = 0;
    slot = CasRefOf(Rebuild(a));
  });
  switch (t->op) {
    case kOpSum: return CasSimplifySum(t);
    case kOpProduct: return CasSimplifyProduct(t);
    case kOpPower: return CasSimplifyPower(t);
    default: return t;
  }
}

// The engine keeps its set-up items in main memory (switching the angle unit for a degree sign
// writes through to it), so the store is formatted once, as the program does at start-up.
bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 3 || size > 0xFFFF) return 0;
  // The size word is the input's own length, so the reader stays inside it.
  std::vector<uint8_t> image(data, data + size);
  image[0] = static_cast<uint8_t>(size & 0xFF);
  image[1] = static_cast<uint8_t>(size >> 8);
  CasGuarded([&] {
    ExprNode* tree = CasLoadStoredExpr(image.data());
    if (!tree) return;
    ExprNode* copy = CasCopyTree(tree);
    if (CasCompareTrees(tree, copy) != 0) std::abort();
    ExprNode* value = CasEval(tree);
    ExprNode* x = CasNameNode("x");
    ExprNode* one = CasIntegerFromShort(1);
    if (CasSubstitute(&copy, x, one, true)) copy = CasReevalMarkedChecked(copy);
    CasSortArgs(copy, 1, CasCompareForSort);
    CasContainsOp(value, kOpName);
    CasHasNonRealPart(copy);
    CasHasNegativeSign(copy);
    ExprNode* rebuilt = Rebuild(copy);
    constexpr int kLn = 19;
    ExprNode* command = CasMakeUnary(kLn, rebuilt);
    if (!CasCheckUnaryArgRel(&command)) CasFreeTree(command);
  });
  if (CasTryDepth() != 0 || g_cas.treeDepth != 0) std::abort();
  if (CasHeapCheck() != nullptr) std::abort();
  CasMemoryReset();
  return 0;
}
