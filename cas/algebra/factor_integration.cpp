#include "cas/algebra/factor_integration.h"

#include <cstring>

#include "cas/algebra/arith.h"
#include "cas/algebra/calc_memo.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/factor.h"
#include "cas/algebra/kernels.h"
#include "cas/algebra/linear_factors.h"
#include "cas/algebra/rfactor.h"
#include "cas/algebra/wrap.h"
#include "cas/algebra/rational.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "cas/core/walk_stack.h"

namespace {

constexpr int kOpLn = 19;
constexpr int kOpLog = 20;

// Every log(u) below t (consumed) as ln(u)/ln(10), re-evaluated.
ExprNode* LogToLn(ExprNode* t) {
  CasDepthGuard guard;
  if (!t || t->op <= kOpString || t->argc <= 0) return t;
  CasForEachArgSlot(t, [](CasRef& slot) {
    ExprNode* arg = CasPtr<ExprNode>(slot);
    slot = 0;
    slot = CasRefOf(LogToLn(arg));
  });
  if (t->op != kOpLog || t->argc != 1) return t;
  ExprNode* u = CasTakeFirstArg(t);
  return CasEval(CasDiv(CasMakeUnary(kOpLn, u), CasMakeUnary(kOpLn, CasIntegerFromByte(10))));
}

// a and b alike node for node: ops, flags, argument counts and leaf values.
bool Identical(const ExprNode* a, const ExprNode* b) {
  struct Pair {
    const ExprNode* a;
    const ExprNode* b;
  };
  CasWalkStack<Pair> pending(Pair{a, b});
  while (!pending.empty()) {
    const Pair p = pending.back();
    pending.pop_back();
    if (!p.a || !p.b) {
      if (p.a != p.b) return false;
      continue;
    }
    if (p.a->op != p.b->op || p.a->flags != p.b->flags || p.a->argc != p.b->argc) return false;
    if (p.a->op <= kOpString) {
      if (CasCompareTrees(p.a, p.b) != 0 || !CasTreesEqual(p.a, p.b)) return false;
      if (p.a->op != kOpInteger && p.a->op != kOpString && std::memcmp(p.a->payload, p.b->payload, sizeof p.a->payload) != 0)
        return false;
      continue;
    }
    if (p.a->argc <= 0) continue;
    pending.push_back(Pair{CasFirst(p.a), CasFirst(p.b)});
    for (const ExprCell *x = CasRest(p.a), *y = CasRest(p.b); x || y; x = CasCellNext(x), y = CasCellNext(y)) {
      if (!x || !y) return false;
      pending.push_back(Pair{CasCellArg(x), CasCellArg(y)});
    }
  }
  return true;
}

// While a product holds a factor that holds a fraction without being one,
// that factor's numerator, factored, takes its place and the product is
// divided by its denominator. A round that leaves the product as it was
// ends the rounds: each later one would repeat it (a root such as 2^(1/3)
// holds a fraction however often it is factored).
ExprNode* ClearFractionFactors(ExprNode* r) {
  for (int round = 0; round < 64 && r->op == kOpProduct && CasContainsOp(r, kOpFraction); ++round) {
    int found = -1;
    for (int k = 0; k < r->argc && found < 0; ++k) {
      const ExprNode* f = CasGetArg(r, k);
      if (f->op != kOpFraction && CasContainsOp(f, kOpFraction)) found = k;
    }
    if (found < 0) break;
    ExprNode* num = nullptr;
    ExprNode* den = nullptr;
    CasCombineSplit(CasCopyTree(CasGetArg(r, found)), &num, &den);
    ExprNode* before = CasCopyTree(r);
    CasSetArgAt(r, found, CasFactorCore(num));
    r = CasEval(CasDiv(CasFinishProduct(r), den));
    const bool unchanged = Identical(before, r);
    CasFreeTree(before);
    if (unchanged) break;
  }
  return r;
}

// The coefficient of the highest power of x in f (borrowed), or null.
ExprNode* LeadingCoefficient(const ExprNode* f, const ExprNode* x) {
  const int degree = CasDegreeIn(f, x);
  ExprNode* pairs = CasCollectInVariable(CasCopyTree(f), x);
  ExprNode* lead = nullptr;
  ExprNode* want = CasMakeFraction(static_cast<int16_t>(degree), 1);
  for (int i = 0; degree >= 1 && pairs && pairs->op == kOpList && i < pairs->argc && !lead; ++i) {
    const ExprNode* pair = CasGetArg(pairs, i);
    if (pair->op == kOpList && pair->argc == 2 && CasTreesEqual(CasFirst(pair), want))
      lead = CasCopyTree(CasGetArg(pair, 1));
  }
  CasFreeTree(want);
  CasFreeTree(pairs);
  if (lead && (CasContainsTree(x, lead) || (lead->op == kOpInteger && CasIsZero(lead)))) {
    CasFreeTree(lead);
    lead = nullptr;
  }
  return lead;
}

// The factors of r (consumed) that hold x made monic, and the leading
// coefficient lead of the polynomial (borrowed) in front: roots of a
// polynomial that is not monic come with factors such as
// (2^(1/3)·x + 1)/2^(1/3), whose constant is no number, and a caller that
// moves only numeric constants out of the way would lose it. r comes back
// unchanged when a factor's leading coefficient cannot be read.
ExprNode* MonicFactors(ExprNode* r, const ExprNode* lead, const ExprNode* x) {
  if (!lead || r->op != kOpProduct) return r;
  ExprNode* out = CasCopyTree(lead);
  for (int i = 0; i < r->argc && out; ++i) {
    const ExprNode* f = CasGetArg(r, i);
    if (!CasContainsTree(x, f)) continue;  // the constants are the leading coefficient's
    const bool power = f->op == kOpPower && f->argc == 2 && CasGetArg(f, 1)->op == kOpInteger;
    const ExprNode* base = power ? CasFirst(f) : f;
    ExprNode* c = LeadingCoefficient(base, x);
    if (!c) {
      CasFreeTree(out);
      out = nullptr;
      break;
    }
    ExprNode* monic = CasEvalAndExpand(CasDiv(CasCopyTree(base), c));
    if (power) monic = CasPow(monic, CasCopyTree(CasGetArg(f, 1)));
    out = CasMul(out, monic);
  }
  if (!out) return r;
  CasFreeTree(r);
  return CasEval(out);
}

// e (consumed) over the one name x of degree below 4, split into linear
// factors through its roots with non-real results allowed; the conjugate
// pairs multiplied back when the word is 2 or non-real results were off, and
// the rational factorisation kept when something non-real remains.
ExprNode* SplitThroughRoots(ExprNode* e, const ExprNode* x, int word) {
  const bool complexWasOff = CasGetComplexAllowed() == 0;
  CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> complex(1);
  ExprNode* plain = CasStripAndReeval(e);
  ExprNode* split = CasStripAndReeval(CasLinearFactors(CasFactorCore(CasCopyTree(plain)), x, 0));
  if (word == 2 || complexWasOff) {
    split = CasPairConjugateFactors(split);
    if (CasContainsOp2(split, kOpComplex, kOpImaginary)) {
      CasFreeTree(split);
      return CasFactorCore(plain);
    }
  }
  ExprNode* lead = LeadingCoefficient(plain, x);
  CasFreeTree(plain);
  split = MonicFactors(ClearFractionFactors(split), lead, x);
  CasFreeTree(lead);
  return split;
}

// The one name e (borrowed) is a polynomial of degree 1 to 3 in, x itself.
bool CubicAtMostIn(const ExprNode* e, const ExprNode* x) {
  ExprNode* kernels = CasKernels(e);
  const bool one = kernels->argc == 1 && CasTreesEqual(CasFirst(kernels), x);
  CasFreeTree(kernels);
  if (!one) return false;
  const int degree = CasDegreeIn(e, x);
  return degree >= 1 && degree < 4;
}

}  // namespace

ExprNode* CasFactorForIntegration(ExprNode* e, const ExprNode* x) {
  if (e->op == kOpSum) e = CasEvalAndExpand(e);
  const bool ln = CasContainsOp(e, kOpLn);
  const bool log = CasContainsOp(e, kOpLog);
  const int word = CasGetRootFactorMode();
  // The rational integrator factors the same denominators again and again (each try of
  // parts, each Hermite rest): each is factored once per calculation.
  CasMemoQuery memo;
  ExprNode* r = nullptr;
  if (CasMemoFindTree(CasMemoStep::kFactorForIntegration, e, &memo, &r, x)) {
    CasFreeTree(e);
  } else {
    if (ln && log)
      r = CasSquareFreeQuotient(LogToLn(e));
    else if (!ln && !log && word != 0 && CubicAtMostIn(e, x))
      r = SplitThroughRoots(e, x, word);
    else
      r = CasFactorCore(e);
    CasMemoKeepTree(memo, r);
  }
  // The word holds for one factoring: the factors found are not split again.
  CasSetRootFactorMode(0);
  return CasNormalizeFactorSigns(r);
}
