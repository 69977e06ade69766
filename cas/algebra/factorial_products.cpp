// Factorials in products: a factor u + 1 taken into u! beside it, and the
// factorials of one base written through the largest so that their
// quotients cancel to polynomials.
#include <algorithm>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rewrite_passes.h"
#include "cas/calculus/limits/expr_cost.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

// Exponents beyond this stay as they are (the offset pairs hold 16 bits).
constexpr int kMaxFactorialExponent = 32767;

bool IsLeaf(const ExprNode* t) { return !t || t->op <= kOpString || t->argc <= 0; }

bool IsOpaque(const ExprNode* t) {
  return IsLeaf(t) || t->op == kOpError || t->op == kOpHeldValue || t->op == kOpHold || t->op == kOpCall;
}

bool IsInt(const ExprNode* t) { return t && t->op == kOpInteger; }

bool HasInfinityOrError(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpInfinity || n->op == kOpError; });
}

ExprNode* Redispatch(ExprNode* n) {
  n->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  CasUpdateNumericFlag(n);
  return CasEvalDispatch(n);
}

// f as g^m with a small integer m (m = 1 for anything but such a power).
const ExprNode* BaseAndExponent(const ExprNode* f, int* m) {
  *m = 1;
  if (f->op != kOpPower || !IsInt(CasGetArg(f, 1))) return f;
  const BigInt* e = CasLeafBigInt(CasGetArg(f, 1));
  if (BigIntCompareMagnitudeInt(e, kMaxFactorialExponent) == 1) return f;
  *m = BigIntToInt(e);
  return CasFirst(f);
}

// In a product, (u + 1)^m·(u!)^m becomes ((u + 1)!)^m, once; the new
// product (consumed t) or null.
ExprNode* TakeFactorIntoFactorial(ExprNode* t) {
  std::vector<ExprNode*> factors = CasArgVector(t);
  for (size_t i = 0; i < factors.size(); ++i) {
    int m = 1;
    const ExprNode* fact = BaseAndExponent(factors[i], &m);
    if (fact->op != kOpFactorial || fact->argc != 1) continue;
    ExprNode* next = CasAdd(CasCopyTree(CasFirst(fact)), CasMakeOne());
    for (size_t j = 0; j < factors.size(); ++j) {
      if (j == i) continue;
      int mj = 1;
      const ExprNode* g = BaseAndExponent(factors[j], &mj);
      if (mj != m) continue;
      ExprNode* d = CasSub(CasCopyTree(g), CasCopyTree(next));
      const bool match = CasIsZero(d);
      CasFreeTree(d);
      if (!match) continue;
      ExprNode* merged = CasPow(CasEvalDispatch(CasMakeUnary(kOpFactorial, next)), CasIntegerFromInt(m));
      ExprNode* out = CasNewNode(kOpProduct, 0);
      for (size_t k = 0; k < factors.size(); ++k)
        if (k != i && k != j) CasAppendArg(out, CasCopyTree(factors[k]));
      CasAppendArg(out, merged);
      CasFreeTree(t);
      return Redispatch(out);
    }
    CasFreeTree(next);
  }
  return nullptr;
}

ExprNode* EvalFactorials(ExprNode* t, bool* changed) {
  if (IsOpaque(t)) return t;
  CasDepthGuard guard;
  bool argsChanged = false;
  CasMapArgSlots(t, [&](ExprNode* a) {
    ExprNode* r = EvalFactorials(a, changed);
    argsChanged = argsChanged || r != a;
    return r;
  });
  if (argsChanged || !(t->flags & kNodeEvaluated)) t = Redispatch(t);
  // Each merge removes one factor, so the product's length bounds the loop.
  for (int rounds = t->op == kOpProduct ? t->argc : 0; rounds > 0 && t->op == kOpProduct; --rounds) {
    ExprNode* merged = TakeFactorIntoFactorial(t);
    if (!merged) break;
    t = merged;
    *changed = true;
  }
  if (argsChanged) *changed = true;
  return t;
}

// The first factorial base of a product whose factorials differ from it by
// integers, and the product rewritten through CasFactorialProductRewrite.
ExprNode* FactorialQuotientNode(ExprNode* t) {
  if (t->op != kOpProduct || t->argc < 2) return t;
  ExprNode* p = CasDecimalsToFractions(CasCopyTree(t));
  if (p->op != kOpProduct) {
    CasFreeTree(p);
    return t;
  }
  std::vector<ExprNode*> factors = CasArgVector(p);
  for (const ExprNode* f : factors) {
    const ExprNode* fact = f->op == kOpPower ? CasFirst(f) : f;
    if (fact->op != kOpFactorial || fact->argc != 1 || !CasIsFactorialOffset(f, CasFirst(fact))) continue;
    const ExprNode* arg = CasFirst(fact);
    ExprNode* base = arg->op == kOpSum && arg->argc >= 2 && IsInt(CasFirst(arg)) ? CasDropFirstArg(CasCopyTree(arg))
                                                                                 : CasCopyTree(arg);
    int matches = 0;
    CasForEachArg(p, [&](const ExprNode* g) { matches += CasIsFactorialOffset(g, base); });
    if (matches < 2) {
      CasFreeTree(base);
      continue;
    }
    // Pairs in order of their offsets, the largest last.
    std::vector<ExprNode*> pairs;
    {
      ExprNode* g = CasFirst(p);
      if (CasIsFactorialOffset(g, base)) {
        // The first factor sits in the node itself: move it into a cell view.
        ExprCell cell{p->first, 0};
        pairs.push_back(CasFactorialOffsetPair2(&cell, base));
        p->first = cell.arg;
      }
      for (ExprCell* c = p->argc >= 2 ? CasRest(p) : nullptr; c; c = CasCellNext(c))
        if (CasIsFactorialOffset(CasCellArg(c), base)) pairs.push_back(CasFactorialOffsetPair2(c, base));
    }
    std::sort(pairs.begin(), pairs.end(), [](const ExprNode* a, const ExprNode* b) {
      return CasCompareNumeric(CasFirst(a), CasFirst(b)) == 2;
    });
    ExprNode* list = CasNewNode(kOpList, 0);
    for (ExprNode* pr : pairs) CasAppendArg(list, pr);
    ExprNode* replacement = CasFactorialProductRewrite(base, list);
    ExprNode* rebuilt = CasMul(Redispatch(p), replacement);
    if (HasInfinityOrError(rebuilt)) {
      CasFreeTree(rebuilt);
      return t;
    }
    CasFreeTree(t);
    return rebuilt;
  }
  CasFreeTree(p);
  return t;
}

ExprNode* FactorialQuotients(ExprNode* t) {
  if (IsOpaque(t)) return t;
  CasDepthGuard guard;
  bool changed = false;
  CasMapArgSlots(t, [&](ExprNode* a) {
    ExprNode* r = FactorialQuotients(a);
    changed = changed || r != a;
    return r;
  });
  if (changed) t = Redispatch(t);
  return FactorialQuotientNode(t);
}

}  // namespace

bool CasEvalFactorialProducts(ExprNode** t) {
  bool changed = false;
  *t = EvalFactorials(*t, &changed);
  return changed;
}

ExprNode* CasSimplifyFactorialProducts(ExprNode* t) { return FactorialQuotients(t); }
