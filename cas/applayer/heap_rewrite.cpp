/*
 * Rewrites expression trees and texts for the applications: names exchanged, a function mapped
 * over arguments, decimals spelled as mantissa times a power of ten, quotes escaped. The heap
 * versions copy the caller's tree into the engine, run the rewrite under a guard and copy the
 * result out, leaving the original alone. The text helpers instead take over the text they are
 * given.
 */
#include "cas/applayer/heap_rewrite.h"

#include <cstring>

#include "cas/applayer/heap_services.h"
#include "cas/applayer/heap_text.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/engine_services.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "numtext/decimal_func.h"

ExprNode* CasReplaceNameInTree(ExprNode* tree, const char* oldName, const char* newName, bool reevaluate) {
  if (!oldName || !newName) return tree;
  ExprNode* from = CasNameNode(oldName);
  ExprNode* to = CasNameNode(newName);
  // If either text does not become a plain name leaf, nothing is replaced and the tree goes back
  // unchanged.
  if (from->op == kOpName && to->op == kOpName)
    reevaluate ? CasSubstituteReeval2(&tree, from, to) : CasReplaceTree(&tree, from, to);
  CasFreeTree(from);
  CasFreeTree(to);
  return tree;
}

CasHeapTree* CasReplaceNameHeap(const CasHeapTree* tree, const char* oldName, const char* newName, bool reevaluate) {
  if (!tree) return nullptr;
  return CasGuardedHeapFrame(
      [&] { return CasReplaceNameInTree(CasTreeFromHeap(tree), oldName, newName, reevaluate); }, CasHeapAllocate,
      nullptr);
}

CasHeapTree* CasMapHeapTreeArgs(const CasHeapTree* tree, ExprNode* (*function)(ExprNode*)) {
  if (CasPollPendingBreak()) {
    // The engine is reset only when no outer guard is active, since an outer caller still needs
    // its state.
    if (CasTryDepth() == 0) CasResetAfterError();
    return CasMakeErrorTree(kCasBreak);
  }
  if (!tree) return nullptr;
  int code = 0;
  CasHeapTree* out = CasGuardedHeapFrame(
      [&] {
        ExprNode* c = CasTreeFromHeap(tree);
        if (c->op <= kOpString) return function(c);
        CasMapArgs(&c, function);
        return c;
      },
      CasHeapAllocate, &code);
  return code ? CasMakeErrorTree(code) : out;
}

ExprNode* CasDecimalToScientificTree(const DecimalNumber& d) {
  DecimalNumber m = d;
  // The exponent moves the point behind the first digit: 1234.5 has exponent 3 and becomes
  // 1.2345*10^3, and 0.05 becomes 5*10^-2. Scaling works on a copy, so d is intact for the
  // fallback.
  const int e = BcdGetExponent(&d);
  if (BcdScale10(&m, -e) != 0) return CasDecimalNode(d);
  return CasMakeBinary(kOpProduct, CasDecimalLeaf(m),
                       CasMakeBinary(kOpPower, CasIntegerFromInt(10), CasIntegerFromInt(e)));
}

ExprNode* CasDecimalLeafToScientific(ExprNode* leaf) {
  const DecimalNumber d = CasLeafDecimal(leaf);
  CasFreeTree(leaf);
  return CasBcdIsZero(d) ? CasIntegerFromInt(0) : CasDecimalToScientificTree(d);
}

// Must run once per tree: the mantissas are decimal leaves themselves, so a second pass would turn
// 1.2345 into 1.2345*10^0.
ExprNode* CasScientificDecimals(ExprNode* tree) {
  if (!tree) return tree;
  if (tree->op == kOpDecimal) return CasDecimalLeafToScientific(tree);
  if (tree->op <= kOpString || tree->argc <= 0) return tree;
  CasDepthGuard guard;
  CasMapArgSlots(tree, CasScientificDecimals);
  return tree;
}

char* MbStrReplaceAllHeap(char* text, const char* pattern, const char* replacement) {
  return MbStrReplaceAllAlloc(text, pattern, replacement, CasHeapAllocate, CasHeapRelease);
}

char* MbStrEscapeQuotes(char* text) {
  if (!text) return nullptr;
  size_t extra = 0;
  for (const char* p = text; *p; ++p) extra += (*p == '\\' || *p == '"');
  const size_t n = std::strlen(text);
  char* out = static_cast<char*>(CasHeapAllocate(n + extra + 1));
  if (!out) return nullptr;
  char* q = out;
  for (const char* p = text; *p; ++p) {
    if (*p == '\\' || *p == '"') *q++ = '\\';
    *q++ = *p;
  }
  *q = 0;
  CasHeapRelease(text);
  return out;
}
