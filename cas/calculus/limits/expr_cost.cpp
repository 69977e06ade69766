// Expression cost and factorial products.
#include "cas/calculus/limits/expr_cost.h"

#include <cstdint>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/factor.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/rfactor.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

// Factors multiplied out one at a time: past this many the product is too
// large to hold anyway, so the calculation ends with Insufficient Memory.
constexpr int64_t kMaxFactorSteps = 100000;

// A range test on op codes, so it holds only while the leaf ops stay numbered in one run from
// kOpInteger to kOpString. t must not be null.
bool IsLeaf(const ExprNode* t) { return t->op >= kOpInteger && t->op <= kOpString; }

bool IsIntegerLeaf(const ExprNode* t) { return t && t->op == kOpInteger; }

// The value of an integer leaf when it fits in 32 bits.
bool SmallValue(const ExprNode* t, int64_t* value) {
  if (!IsIntegerLeaf(t)) return false;
  const BigInt* b = CasLeafBigInt(t);
  // The bound is on the magnitude, so the accepted range is symmetric, -2147483647 to 2147483647.
  // On refusal *value keeps what it held.
  if (BigIntIsSpecial(b) || BigIntCompareMagnitudeInt(b, 0x7FFFFFFF) == 1) return false;
  *value = BigIntToInt(b);
  return true;
}

// A factor or the base of a factor raised to an integer not above 32767.
const ExprNode* FactorialOfFactor(const ExprNode* f, int* exponent) {
  *exponent = 1;
  // The node returned lies inside f and stays owned by it. ((x + 2)!)^3 gives the factorial node
  // with *exponent 3; a bare (x + 2)! leaves *exponent at 1.
  if (f && f->op == kOpPower) {
    const ExprNode* e = CasGetArg(f, 1);
    int64_t k = 0;
    if (!SmallValue(e, &k) || k > 32767 || k < -32768) return nullptr;
    *exponent = static_cast<int>(k);
    f = CasFirst(f);
  }
  return f && f->op == kOpFactorial && f->argc == 1 ? f : nullptr;
}

// The layout CasFactorialProductRewrite reads back: the offset first, the exponent second.
ExprNode* Pair(ExprNode* offset, int exponent) {
  return CasMakeBinary(kOpList, offset, CasIntegerFromInt(exponent));
}

// The quotient (x + k + 1)^e·...·(x + K)^e, one product node when both
// offsets are small, else multiplied out term by term with big integers.
ExprNode* OffsetProduct(const ExprNode* x, const ExprNode* k, const ExprNode* K, const ExprNode* e) {
  int64_t lo = 0, hi = 0;
  if (SmallValue(k, &lo) && SmallValue(K, &hi) && lo < 32767 && hi < 32767 && lo > -32768 && hi > -32768) {
    // An empty range is the neutral factor: two pairs with the same offset only add their
    // exponents. With k = 1, K = 3, e = 2 the loop below builds (x + 2)^2·(x + 3)^2.
    if (hi <= lo) return CasMakeOne();
    ExprNode* q = CasNewNode(kOpProduct, 0);
    for (int64_t i = lo + 1; i <= hi; ++i)
      CasAppendArg(q, CasPow(CasAdd(CasCopyTree(x), CasIntegerFromInt(static_cast<int32_t>(i))), CasCopyTree(e)));
    return q->argc == 1 ? CasTakeFirstArg(q) : CasEvalDispatch(q);
  }
  ExprNode* q = CasMakeOne();
  ExprNode* i = CasAdd(CasCopyTree(k), CasMakeOne());
  for (int64_t steps = 0;; ++steps) {
    // Leaves before multiplying when the range is empty; the usual exit is the equality test
    // further down, after the factor for i = K has gone in.
    if (CasCompareTrees(i, K) != 0 && CasCompareNumeric(i, K) == 1) break;
    // Both trees are freed first, because CasThrow does not come back while a catch level is open.
    if (steps >= kMaxFactorSteps) {
      CasFreeTree(i);
      CasFreeTree(q);
      CasThrow(kCasMemory);
      return CasMakeError(kCasMemory);  // only with no catch level open
    }
    q = CasMul(q, CasPow(CasAdd(CasCopyTree(x), CasCopyTree(i)), CasCopyTree(e)));
    if (CasIsZero(q)) break;
    if (CasCompareNumeric(i, K) == 0) break;
    i = CasAdd(i, CasMakeOne());
  }
  CasFreeTree(i);
  return q;
}

// The rational factoring that normalises a candidate: numerator and
// denominator factored over the reals apart.
ExprNode* RationalFactor(ExprNode* e, int below) { return CasRFactorQuotient(e, 0, below); }

}  // namespace

int CasExprCost(const ExprNode* t) {
  if (!t) return 0;
  if (IsLeaf(t)) return 1;
  // pi and e carry their decimal value as an argument; they cost nothing.
  if (t->op == kOpPi || t->op == kOpE) return 0;
  CasDepthGuard guard;
  int cost = 1;
  CasForEachArg(t, [&](const ExprNode* a) { cost += CasExprCost(a); });
  switch (t->op) {
    case kOpProduct:
      // -x is a product of -1 and x: 1 + 2 for the node and its leaves, less 2, so it costs 1 like
      // x itself. With more factors only the -1 is free, and -x·y costs 3 like x·y.
      if (t->argc > 0 && CasIsMinusOne(CasFirst(t)) && CasFirst(t)->op == kOpInteger) {
        cost -= 1;
        if (t->argc == 2) cost -= 1;
      }
      break;
    case kOpSum:
      // Each plus sign is charged as well: x + y + z costs 1 + 3 + 2 = 6, where x·y·z costs 4.
      cost += t->argc - 1;
      break;
    case kOpPower:
      if (t->argc > 0 && CasFirst(t)->op == kOpInteger && CasIsMinusOne(CasFirst(t))) cost -= 1;
      break;
    case kOpComplex:
      if (t->argc == 2 && CasIsZero(CasFirst(t))) {
        cost -= 1;
        if (CasIsOne(CasGetArg(t, 1))) cost -= 1;
      }
      break;
    case kOpHold:
      cost -= 1;
      break;
    default:
      break;
  }
  return cost;
}

ExprNode* CasPickSimpler(ExprNode* t, ExprNode* (*rewrite)(ExprNode*), int* best) {
  ExprNode* r = rewrite(CasCopyTree(t));
  // A tie keeps t, so *best can only fall, and successive calls sharing one *best end with the
  // cheapest form seen.
  if (!r || r->op == kOpError || CasExprCost(r) >= *best) {
    CasFreeTree(r);
    return t;
  }
  *best = CasExprCost(r);
  CasFreeTree(t);
  return r;
}

ExprNode* CasPickSimplerRational(ExprNode* t, int* best) {
  ExprNode* p = CasCopyTree(t);
  if (CasExprCost(p) < 100) {
    ExprNode *num = nullptr, *den = nullptr;
    CasSplitFraction(p, &num, &den);
    // Expansion runs only on a part that holds a name; a purely numeric numerator or denominator
    // stays as split.
    if (CasFindNode(num, [](const ExprNode* n) { return n->op == kOpName; })) num = CasEvalAndExpand(num);
    if (CasFindNode(den, [](const ExprNode* n) { return n->op == kOpName; })) den = CasEvalAndExpand(den);
    p = CasDiv(num, den);
    // Expanding can blow the tree up; past cost 100 the expanded form is dropped and the factoring
    // starts from a fresh copy of t.
    if (CasExprCost(p) > 100) {
      CasFreeTree(p);
      p = CasCopyTree(t);
    }
  }
  ExprNode* r;
  {
    // Factoring runs with the approximation switch at 0; the scope ends before the costs are
    // compared.
    CasSwitchScope<CasGetApproxTreeSwitch, CasSetApproxTreeSwitch> exact(0);
    r = RationalFactor(p, *best);
  }
  if (!r || r->op == kOpError || CasExprCost(r) >= *best) {
    CasFreeTree(r);
    return t;
  }
  *best = CasExprCost(r);
  CasFreeTree(t);
  return r;
}

// A purely structural match that expects the integer as the first argument of the sum. (x + 3)!
// matches base x, but (x + 5)! does not match base x + 2, which CasIsFactorialOffset accepts with
// difference 3.
bool CasIsFactorialOf(const ExprNode* f, const ExprNode* base) {
  int m = 1;
  const ExprNode* fact = FactorialOfFactor(f, &m);
  if (!fact) return false;
  const ExprNode* arg = CasFirst(fact);
  if (CasTreesEqual(arg, base)) return true;
  if (arg->op != kOpSum || arg->argc < 2 || CasFirst(arg)->op != kOpInteger) return false;
  if (arg->argc == 2) return CasTreesEqual(CasGetArg(arg, 1), base);
  if (base->op != kOpSum || base->argc != arg->argc - 1) return false;
  // Counting starts at 1 to skip the leading integer; the remaining terms must equal those of base
  // in the same order.
  int k = 1;
  bool same = true;
  CasForEachArg(base, [&](const ExprNode* b) { same = same && CasTreesEqual(b, CasGetArg(arg, k++)); });
  return same;
}

bool CasIsFactorialOffset(const ExprNode* f, const ExprNode* base) {
  int m = 1;
  const ExprNode* fact = FactorialOfFactor(f, &m);
  if (!fact) return false;
  ExprNode* d = CasSub(CasCopyTree(CasFirst(fact)), CasCopyTree(base));
  const bool integer = d->op == kOpInteger;
  CasFreeTree(d);
  return integer;
}

ExprNode* CasFactorialOffsetPair(ExprCell* cell) {
  ExprNode* f = CasCellArg(cell);
  int m = 1;
  const ExprNode* fact = FactorialOfFactor(f, &m);
  if (!fact) return nullptr;
  const ExprNode* arg = CasFirst(fact);
  ExprNode* offset =
      arg->op == kOpSum && arg->argc >= 2 && CasFirst(arg)->op == kOpInteger ? CasCopyTree(CasFirst(arg)) : CasMakeZero();
  // The offset was copied out above because arg points into f. The cell then gets a 1, so the
  // product keeps its shape while the factorial moves into the pair.
  CasFreeTree(f);
  cell->arg = CasRefOf(CasMakeOne());
  return Pair(offset, m);
}

ExprNode* CasFactorialOffsetPair2(ExprCell* cell, const ExprNode* base) {
  ExprNode* f = CasCellArg(cell);
  int m = 1;
  const ExprNode* fact = FactorialOfFactor(f, &m);
  if (!fact) return nullptr;
  // The difference is evaluated here, before f is freed, since fact lies inside f. A cell without
  // a factorial was left untouched above.
  ExprNode* offset = CasSub(CasCopyTree(CasFirst(fact)), CasCopyTree(base));
  CasFreeTree(f);
  cell->arg = CasRefOf(CasMakeOne());
  return Pair(offset, m);
}

ExprNode* CasFactorialProductRewrite(ExprNode* base, ExprNode* pairs) {
  if (!pairs || pairs->argc == 0) {
    CasFreeTree(base);
    CasFreeTree(pairs);
    return CasMakeOne();
  }
  std::vector<ExprNode*> list = CasArgVector(pairs);
  const ExprNode* last = list.back();
  const ExprNode* K = CasFirst(last);
  ExprNode* E = CasCopyTree(CasGetArg(last, 1));
  ExprNode* result = CasMakeOne();
  // Every factorial is raised to the top offset K: (x + k)!^e = (x + K)!^e divided by ((x + k +
  // 1)·…·(x + K))^e. For (x + 2)!/x! the pairs are [0, -1] and [2, 1]; E becomes 0 and the
  // division leaves (x + 1)·(x + 2). A larger offset before the last would give an empty range and
  // lose factors.
  for (size_t j = 0; j + 1 < list.size(); ++j) {
    const ExprNode* k = CasFirst(list[j]);
    const ExprNode* e = CasGetArg(list[j], 1);
    E = CasAdd(E, CasCopyTree(e));
    result = CasDiv(result, OffsetProduct(base, k, K, e));
  }
  // K is borrowed from pairs, so pairs may be freed only after this line.
  ExprNode* top = CasPow(CasEvalDispatch(CasMakeUnary(kOpFactorial, CasAdd(CasCopyTree(base), CasCopyTree(K)))), E);
  CasFreeTree(pairs);
  CasFreeTree(base);
  return CasMul(result, top);
}
