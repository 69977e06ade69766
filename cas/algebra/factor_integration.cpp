#include "cas/algebra/factor_integration.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/factor.h"
#include "cas/algebra/rational.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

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

// A sum whose leading coefficient in x is a negative number.
bool SumReadsNegative(const ExprNode* t, const ExprNode* x) {
  if (t->op != kOpSum) return false;
  ExprNode* lead = CasLeadCoeffInVariable(t, x);
  const bool negative = CasIsRealNumber(lead) && CasNumberSign(lead) < 0;
  CasFreeTree(lead);
  return negative;
}

// Sum factors of a product (consumed) that read as negative negated, the
// sign carried once per negated factor.
ExprNode* NormalizeFactorSigns(ExprNode* e, const ExprNode* x) {
  if (e->op != kOpProduct) return e;
  int flips = 0;
  ExprNode* product = CasNewNode(kOpProduct, 0);
  while (e->argc > 0) {
    ExprNode* f = CasPopFirstArg(e);
    if (SumReadsNegative(f, x)) {
      f = CasEvalAndExpand(CasMul(CasIntegerFromInt(-1), f));
      ++flips;
    }
    CasAppendArg(product, f);
  }
  CasFreeTree(e);
  if (flips == 0) return CasFinishProduct(product);
  product = CasEval(CasFinishProduct(product));
  return flips % 2 ? CasEval(CasMul(CasIntegerFromInt(-1), product)) : product;
}

// The split of e into linear factors through its roots, null where it is not
// available or does not stay real. The root-based split arrives with the
// linear-factor code; until then the rational factorisation stands.
ExprNode* SplitThroughRoots(const ExprNode* /*e*/, const ExprNode* /*x*/) { return nullptr; }

// While a product holds a factor that holds a fraction without being one,
// that factor's numerator, factored, takes its place and the product is
// divided by its denominator.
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
    CasSetArgAt(r, found, CasFactorCore(num));
    r = CasEval(CasDiv(CasFinishProduct(r), den));
  }
  return r;
}

}  // namespace

ExprNode* CasFactorForIntegration(ExprNode* e, const ExprNode* x) {
  if (e->op == kOpSum) e = CasEvalAndExpand(e);
  const bool ln = CasContainsOp(e, kOpLn);
  const bool log = CasContainsOp(e, kOpLog);
  ExprNode* r = nullptr;
  if (ln && log) {
    r = CasSquareFreeQuotient(LogToLn(e));
  } else if (!ln && !log && CasGetRootFactorMode() != 0) {
    ExprNode* split = SplitThroughRoots(e, x);
    if (split) {
      CasFreeTree(e);
      r = ClearFractionFactors(split);
    } else {
      r = CasFactorCore(e);
    }
  } else {
    r = CasFactorCore(e);
  }
  // The word holds for one factoring: the factors found are not split again.
  CasSetRootFactorMode(0);
  return NormalizeFactorSigns(r, x);
}
