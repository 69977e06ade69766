// Integration by parts: ∫A·B = V·B − ∫V·B' with V an antiderivative of A,
// tried with either factor integrated. When the new integral leaves a
// constant multiple c of A·B itself, the integral recurs and is solved for
// ((V·B − W)/(c + 1)). The product method splits a product into one factor
// and the rest; the integral command's fallback splits a polynomial over a
// power of a polynomial into two terms whose parts step lowers the power.
// Sub-integrals run through the integrator's pair entry at level '0'; parts
// never nest through the product method (the parts depth refuses it).
#include "cas/calculus/integration/by_parts.h"

#include <utility>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/simplify.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/calculus/integration/integral_command.h"
#include "cas/calculus/integration/integrate_core.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"

using integ::Holds;

namespace {

// One more parts step for the scope's life.
class PartsDepthRaise {
 public:
  PartsDepthRaise() { CasSetByPartsDepth(CasByPartsDepth() + 1); }
  ~PartsDepthRaise() { CasSetByPartsDepth(CasByPartsDepth() - 1); }
  PartsDepthRaise(const PartsDepthRaise&) = delete;
  PartsDepthRaise& operator=(const PartsDepthRaise&) = delete;
};

ExprNode* Copy(const ExprNode* t) { return CasCopyTree(t); }

bool IsPowerOfE(const ExprNode* t) { return t->op == kOpPower && t->argc == 2 && CasFirst(t)->op == kOpE; }

// t (consumed) split into the product of its factors free of x and the rest.
void SplitConstant(ExprNode* t, const ExprNode* x, ExprNode** constant, ExprNode** rest) {
  if (t->op != kOpProduct) {
    *constant = CasMakeOne();
    *rest = t;
    return;
  }
  ExprNode* constants = CasSplitArgsByVar(&t, x);
  *constant = CasArgListToExpr(constants);
  *rest = CasArgListToExpr(t);
}

// ∫(r, x) wrapped in the held node, both flagged evaluated, times k when k
// is not 1 (a product built without simplification); r and k consumed.
ExprNode* Held(ExprNode* k, ExprNode* r, const ExprNode* x) {
  ExprNode* integral = CasMakeBinary(kOpIntegral, r, Copy(x));
  integral->flags |= kNodeEvaluated;
  ExprNode* held = CasMakeUnary(kOpHeldValue, integral);
  held->flags |= kNodeEvaluated;
  if (!k || CasIsOne(k)) {
    CasFreeTree(k);
    return held;
  }
  return CasMakeBinary(kOpProduct, k, held);
}

// The pair entry's parts (pair consumed).
void TakePair(ExprNode* pair, ExprNode** part, ExprNode** rest) {
  *part = Copy(CasFirst(pair));
  *rest = Copy(CasGetArg(pair, 1));
  CasFreeTree(pair);
}

// ∫a·b with a integrated, or null when this choice fails (a, b borrowed).
ExprNode* Choice(const ExprNode* a, const ExprNode* b, const ExprNode* x, int keep) {
  CasChargeIntegrationStep();
  ExprNode* v = nullptr;
  ExprNode* rest = nullptr;
  TakePair(CasIntegrateToPair(Copy(a), Copy(x)), &v, &rest);
  const bool complete = CasIntegrationLeftoverEmpty(rest);
  CasFreeTree(rest);
  if (!complete || CasIsErrorNode(v)) {
    CasFreeTree(v);
    return nullptr;
  }
  ExprNode* db = CasDifferentiate(Copy(b), x);
  if (CasContainsOp(db, kOpDiff) || CasIsErrorNode(db)) {
    CasFreeTree(db);
    CasFreeTree(v);
    return nullptr;
  }
  ExprNode* vb = CasMul(Copy(v), Copy(b));
  ExprNode* w1 = nullptr;
  ExprNode* w2 = nullptr;
  ExprNode* product = CasMul(v, db);
  TakePair(CasIntegrateToPair(product, Copy(x)), &w1, &w2);
  if (CasIntegrationLeftoverEmpty(w2)) {
    CasFreeTree(w2);
    return CasSub(vb, w1);
  }
  ExprNode* c = nullptr;
  ExprNode* r = nullptr;
  if (keep) {
    SplitConstant(CasSimplifyCore(w2), x, &c, &r);
    return CasSub(vb, CasAdd(Held(c, r, x), w1));
  }
  // The new integral a constant multiple c of the old: ∫a·b = (V·b − W1)/(c + 1).
  SplitConstant(w2, x, &c, &r);
  ExprNode* difference = CasEvalAndExpand(CasSub(r, CasMul(Copy(a), Copy(b))));
  const bool recurs = CasIsZero(difference) && !CasIsMinusOne(c) && !CasIsErrorNode(c);
  CasFreeTree(difference);
  if (!recurs) {
    CasFreeTree(c);
    CasFreeTree(vb);
    CasFreeTree(w1);
    return nullptr;
  }
  return CasDiv(CasSub(vb, w1), CasAdd(c, CasMakeOne()));
}

// p a polynomial in x and q = w^m with w a polynomial and m a number below −1.
bool PolynomialOverPower(const ExprNode* p, const ExprNode* q, const ExprNode* x) {
  if (!CasIsPolynomialInVar(p, x) || q->op != kOpPower || q->argc != 2) return false;
  const ExprNode* m = CasGetArg(q, 1);
  if (!CasIsNegativeNumber(m) || Holds(m, x) || !CasIsPolynomialInVar(CasFirst(q), x)) return false;
  ExprNode* next = CasAdd(Copy(m), CasMakeOne());
  const bool below = CasIsNegativeNumber(next);
  CasFreeTree(next);
  return below;
}

}  // namespace

ExprNode* CasMoveExpFactorsLast(ExprNode* product) {
  if (!product || product->op != kOpProduct) return product;
  ExprNode* others = CasNewNode(kOpProduct, 0);
  ExprNode* exps = CasNewNode(kOpProduct, 0);
  while (product->argc > 0) {
    ExprNode* factor = CasPopFirstArg(product);
    CasAppendArg(IsPowerOfE(factor) ? exps : others, factor);
  }
  CasFreeTree(product);
  if (exps->argc == 0) {
    CasFreeTree(exps);
    return CasArgListToExpr(others);
  }
  return CasMakeBinary(kOpProduct, CasArgListToExpr(others), CasArgListToExpr(exps));
}

int CasSplitProductAt(const ExprNode* product, const ExprNode* x, ExprNode** first, ExprNode** rest, int k, int n) {
  *first = nullptr;
  *rest = nullptr;
  if (!product || product->op != kOpProduct || k < 1 || k > product->argc) return 0;
  if (n == 2 || product->argc == 2) {
    *first = Copy(CasGetArg(product, 0));
    *rest = Copy(CasGetArg(product, 1));
  } else {
    *first = Copy(CasGetArg(product, k - 1));
    ExprNode* others = CasNewNode(kOpProduct, 0);
    for (int i = 0; i < product->argc; ++i)
      if (i != k - 1) CasAppendArg(others, Copy(CasGetArg(product, i)));
    *rest = CasArgListToExpr(others);
  }
  if (Holds(*first, x) && Holds(*rest, x)) return 1;
  CasFreeTree(*first);
  CasFreeTree(*rest);
  *first = nullptr;
  *rest = nullptr;
  return 0;
}

ExprNode* CasIntegrateByParts(ExprNode* a, ExprNode* b, const ExprNode* x, int keep) {
  ExprNode* result = Choice(a, b, x, keep);
  if (!result) {
    // ∫a·b with b integrated: S·a − ∫S·a'.
    result = Choice(b, a, x, keep);
  }
  CasFreeTree(a);
  CasFreeTree(b);
  return result;
}

ExprNode* CasIntegrateProductParts(const ExprNode* f, const ExprNode* x, int* refused) {
  if (refused) *refused = 0;
  CasSetByPartsTried(1);
  if (CasByPartsDepth() != 0) {
    if (refused) *refused = 1;
    return nullptr;
  }
  ExprNode* q = nullptr;
  ExprNode* r = nullptr;
  SplitConstant(Copy(f), x, &q, &r);
  r = CasMoveExpFactorsLast(r);
  ExprNode* result = nullptr;
  if (r->op == kOpProduct && r->argc != 1) {
    const int n = r->argc;
    for (int k = 1; k <= (n == 2 ? 1 : n) && !result; ++k) {
      ExprNode* a = nullptr;
      ExprNode* b = nullptr;
      if (!CasSplitProductAt(r, x, &a, &b, k, n)) continue;
      PartsDepthRaise raise;
      result = CasIntegrateByParts(a, b, x, 0);
    }
  }
  CasFreeTree(r);
  if (!result) {
    CasFreeTree(q);
    return nullptr;
  }
  return CasMul(q, result);
}

int CasSplitPolyOverPower(const ExprNode* f, const ExprNode* x, ExprNode** t1, ExprNode** t2) {
  *t1 = nullptr;
  *t2 = nullptr;
  if (!f || f->op != kOpProduct || f->argc != 2) return 0;
  const ExprNode* p = CasGetArg(f, 0);
  const ExprNode* power = CasGetArg(f, 1);
  const bool firstPolynomial = CasIsPolynomialInVar(p, x);
  if (firstPolynomial == CasIsPolynomialInVar(power, x)) return 0;
  if (!firstPolynomial) std::swap(p, power);
  if (power->op != kOpPower || power->argc != 2 || !CasIsNegativeNumber(CasGetArg(power, 1)) ||
      !CasIsPolynomialInVar(CasFirst(power), x))
    return 0;
  const ExprNode* w = CasFirst(power);
  ExprNode* zero = CasMakeZero();
  ExprNode* c0 = CasSubstituteAndReeval(Copy(p), x, zero);
  CasFreeTree(zero);
  if (CasIsZero(c0) || Holds(c0, x) || CasIsErrorNode(c0)) {
    CasFreeTree(c0);
    return 0;
  }
  // T1 = c0·w·w^m (as built: its parts step lowers the power), T2 = (P − c0·w)·w^m.
  ExprNode* lowered = CasEvalAndExpand(CasSub(Copy(p), CasMul(Copy(c0), Copy(w))));
  ExprNode* first = CasNewNode(kOpProduct, 0);
  CasAppendArg(first, c0);
  CasAppendArg(first, Copy(w));
  CasAppendArg(first, Copy(power));
  *t1 = first;
  *t2 = CasMul(lowered, Copy(power));
  return 1;
}

int CasBalancePartsFactors(ExprNode** p, ExprNode** q, const ExprNode* x) {
  const bool pq = PolynomialOverPower(*p, *q, x);
  const bool qp = !pq && PolynomialOverPower(*q, *p, x);
  if (!pq && !qp) return 0;
  ExprNode** polynomial = pq ? p : q;
  ExprNode** power = pq ? q : p;
  ExprNode* dw = CasDifferentiate(Copy(CasFirst(*power)), x);
  if (CasContainsOp(dw, kOpDiff) || CasIsErrorNode(dw) || CasIsZero(dw)) {
    CasFreeTree(dw);
    return 0;
  }
  *polynomial = CasDiv(*polynomial, Copy(dw));
  *power = CasMul(*power, dw);
  return 1;
}

ExprNode* CasIntegrateTermByParts(ExprNode* term, const ExprNode* x, ExprNode** out) {
  if (out) *out = CasMakeZero();
  CasSetByPartsTried(1);
  ExprNode* q = nullptr;
  ExprNode* r = nullptr;
  SplitConstant(term, x, &q, &r);
  r = CasMoveExpFactorsLast(r);
  if (r->argc > 2) return Held(q, r, x);
  ExprNode* p = nullptr;
  ExprNode* other = nullptr;
  if (r->op == kOpProduct && r->argc == 2) {
    p = CasPopFirstArg(r);
    other = CasPopFirstArg(r);
    CasFreeTree(r);
    CasBalancePartsFactors(&p, &other, x);
  } else {
    p = r;
    other = CasMakeOne();
    if (!CasBalancePartsFactors(&p, &other, x)) {
      CasFreeTree(other);
      return Held(q, p, x);
    }
  }
  ExprNode* whole = CasMul(Copy(p), Copy(other));
  ExprNode* s = nullptr;
  {
    PartsDepthRaise raise;
    s = CasIntegrateByParts(p, other, x, 1);
  }
  // Neither choice: the term stays a held integral, so that the caller
  // knows the sum of the terms is not an antiderivative.
  if (!s) return Held(q, whole, x);
  CasFreeTree(whole);
  if (CasIsOne(q)) {
    CasFreeTree(q);
    return s;
  }
  return CasEvalAndExpand(CasMul(q, s));
}
