// Gosper's algorithm: an antidifference T(k) = f(k)·Q(k+1)·x(k)/P(k) of a
// summand whose term ratio f(k)/f(k-1) is a rational function of k, with the
// polynomial x found from a linear system in its unknown coefficients.
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/poly_gcd.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/solve_variable.h"
#include "cas/algebra/systems.h"
#include "cas/algebra/wrap.h"
#include "cas/calculus/limits/resultant.h"
#include "cas/commands/sequence/sequence.h"
#include "cas/commands/sum/sum.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/variables.h"

namespace {

// Shifts of a factorial argument that are multiplied out.
constexpr int kMaxFactorialShift = 15;
// Dispersion roots j tried in the normal form, and the largest one used:
// each adds j factors to P.
constexpr int kMaxDispersion = 64;
// Degree of the unknown polynomial x: one unknown per coefficient.
constexpr int kMaxGosperDegree = 40;

bool FreeOf(const ExprNode* t, const ExprNode* k) { return !CasContainsTree(k, t); }

// t with k replaced by k + c, evaluated and expanded (t borrowed).
ExprNode* ShiftBy(const ExprNode* t, const ExprNode* k, int c) {
  ExprNode* s = CasAdd(CasCopyTree(k), CasIntegerFromInt(c));
  ExprNode* r = CasEvalAndExpand(CasSubstituteAndReeval(CasCopyTree(t), k, s));
  CasFreeTree(s);
  return r;
}

ExprNode* ShiftByTree(const ExprNode* t, const ExprNode* k, const ExprNode* h) {
  ExprNode* s = CasAdd(CasCopyTree(k), CasCopyTree(h));
  ExprNode* r = CasEvalAndExpand(CasSubstituteAndReeval(CasCopyTree(t), k, s));
  CasFreeTree(s);
  return r;
}

// Degree of a polynomial in k; the zero polynomial has degree -1.
int Degree(const ExprNode* p, const ExprNode* k) {
  if (CasIsZero(p)) return -1;
  const int d = CasDegreeIn(p, k);
  return d < 0 ? -1 : d;
}

// Unlocks the temporary names of a Gosper run however it ends.
class LockedNames {
 public:
  ~LockedNames() {
    for (ExprNode* n : names_) {
      CasUnlockVarName(n);
      CasFreeTree(n);
    }
  }
  const ExprNode* Add(int i) {
    ExprNode* n = CasTempName(i);
    CasFreeTree(CasLockVarName(n));
    names_.push_back(n);
    return n;
  }

 private:
  std::vector<ExprNode*> names_;
};

ExprNode* Failed(bool* failed, ExprNode* r = nullptr) {
  *failed = true;
  return r ? r : CasMakeZero();
}

}  // namespace

ExprNode* CasExpandFactorialShift(ExprNode* t) {
  if (t->op <= kOpString || t->argc == 0) return t;
  for (int i = 0; i < t->argc; ++i) CasSetArgAt(t, i, CasExpandFactorialShift(CasGetArg(t, i)));
  if (t->op != kOpFactorial) return t;
  const ExprNode* arg = CasFirst(t);
  if (arg->op != kOpSum) return t;
  const ExprNode* shift = nullptr;
  for (int i = 0; i < arg->argc; ++i)
    if (CasGetArg(arg, i)->op == kOpInteger) shift = CasGetArg(arg, i);
  if (!shift || BigIntCompareMagnitudeInt(CasLeafBigInt(shift), kMaxFactorialShift) == 1) return t;
  const int c = BigIntToInt(CasLeafBigInt(shift));
  ExprNode* m = CasSub(CasCopyTree(arg), CasIntegerFromInt(c));
  ExprNode* between = CasMakeOne();
  if (c > 0) {
    for (int i = 1; i <= c; ++i) between = CasMul(between, CasAdd(CasCopyTree(m), CasIntegerFromInt(i)));
  } else {
    for (int i = 0; i > c; --i) between = CasMul(between, CasAdd(CasCopyTree(m), CasIntegerFromInt(i)));
  }
  ExprNode* base = CasMakeUnaryEval(kOpFactorial, m);
  CasFreeTree(t);
  return c > 0 ? CasMul(base, between) : CasDiv(base, between);
}

ExprNode* CasWrapOpaque(ExprNode* t, const ExprNode* k) {
  if (t->op == kOpPower) {
    const ExprNode* base = CasFirst(t);
    const ExprNode* e = CasGetArg(t, 1);
    // b^(k + c) becomes b^k·b^c, so that quotients of shifted powers cancel.
    if (FreeOf(base, k) && !FreeOf(e, k) && e->op == kOpSum) {
      ExprNode* product = CasMakeOne();
      for (int i = 0; i < e->argc; ++i)
        product = CasMul(product, CasPow(CasCopyTree(base), CasCopyTree(CasGetArg(e, i))));
      CasFreeTree(t);
      return CasEval(product);
    }
  }
  if ((t->op == kOpSum || t->op == kOpProduct || t->op == kOpPower) && t->argc > 0) {
    for (int i = 0; i < t->argc; ++i) CasSetArgAt(t, i, CasWrapOpaque(CasGetArg(t, i), k));
    CasClearEvaluated(t);
    return CasEval(t);
  }
  return t;
}

ExprNode* CasGosperNormalForm(ExprNode* a, ExprNode* b, const ExprNode* k, ExprNode** p, ExprNode** q,
                              ExprNode** r) {
  *p = CasMakeOne();
  *q = a;
  *r = b;
  ExprNode* h = CasTempName(100);
  CasFreeTree(CasLockVarName(h));
  ExprNode* result = nullptr;
  ExprNode* rShift = ShiftByTree(*r, k, h);
  ExprNode* res = CasEvalAndExpand(CasResultant(CasCopyTree(*q), rShift, k));
  ExprNode* roots = FreeOf(res, h) ? (CasFreeTree(res), nullptr) : CasSolveForVariable(res, h);
  if (roots && CasIsErrorCode(roots, kCasBreak)) {
    result = roots;
    roots = nullptr;
  }
  for (int i = 0; roots && roots->op == kOpList && i < roots->argc && i < kMaxDispersion; ++i) {
    CasCheckBreak();
    const ExprNode* eq = CasGetArg(roots, i);
    if (eq->op != kOpEqual || !CasTreesEqual(CasFirst(eq), h)) continue;
    const ExprNode* j = CasGetArg(eq, 1);
    if (j->op != kOpInteger || BigIntIsNegative(CasLeafBigInt(j)) ||
        BigIntCompareMagnitudeInt(CasLeafBigInt(j), kMaxDispersion) == 1)
      continue;
    const int jv = BigIntToInt(CasLeafBigInt(j));
    ExprNode* g = CasPolyGcd(CasCopyTree(*q), ShiftBy(*r, k, jv));
    if (Degree(g, k) < 1) {
      CasFreeTree(g);
      continue;
    }
    *q = CasEvalAndExpand(CasExactDivide(*q, CasCopyTree(g)));
    *r = CasEvalAndExpand(CasExactDivide(*r, ShiftBy(g, k, -jv)));
    for (int s = 0; s < jv; ++s) *p = CasMul(*p, ShiftBy(g, k, -s));
    *p = CasEvalAndExpand(*p);
    CasFreeTree(g);
  }
  CasFreeTree(roots);
  CasUnlockVarName(h);
  CasFreeTree(h);
  return result;
}

ExprNode* CasGosper(ExprNode* f, const ExprNode* k, bool* failed) {
  *failed = false;
  if (CasIsPolynomialInVar(f, k)) {
    ExprNode* t = CasSeqPartialSums(f, CasCopyTree(k), CasCopyTree(k));
    if (t->op == kOpLimitMarker) return Failed(failed, t);
    return t;
  }
  // The term ratio f(k)/f(k-1) as A/B.
  // f(k-1) is divided before it is expanded, so that powers of k-shifted
  // exponents and factorials cancel factor by factor first.
  ExprNode* minusOne = CasAdd(CasCopyTree(k), CasMakeMinusOne());
  ExprNode* previous = CasSubstituteAndReeval(CasCopyTree(f), k, minusOne);
  CasFreeTree(minusOne);
  ExprNode* ratio = CasDiv(CasWrapOpaque(CasCopyTree(f), k), CasWrapOpaque(previous, k));
  ratio = CasDecimalsToFractions(ratio);
  ratio = CasEval(CasExpandFactorialShift(ratio));
  ratio = CasWrapOpaque(ratio, k);
  ratio = CasCombineTree(CasEvalAndExpand(ratio));
  ExprNode* a = nullptr;
  ExprNode* b = nullptr;
  CasSumSplitNumDen(ratio, &a, &b);
  a = CasEvalAndExpand(CasStripWrapperNodes(a));
  b = CasEvalAndExpand(CasStripWrapperNodes(b));
  if (a->op == kOpError || b->op == kOpError || !CasIsPolynomialInVar(a, k) || !CasIsPolynomialInVar(b, k) ||
      CasIsZero(a) || CasIsZero(b)) {
    CasFreeTree(a);
    CasFreeTree(b);
    CasFreeTree(f);
    return Failed(failed);
  }
  ExprNode *p, *q, *r;
  if (ExprNode* stop = CasGosperNormalForm(a, b, k, &p, &q, &r)) {
    CasFreeTree(p);
    CasFreeTree(q);
    CasFreeTree(r);
    CasFreeTree(f);
    return Failed(failed, stop);
  }
  ExprNode* q1 = ShiftBy(q, k, 1);
  CasFreeTree(q);
  const bool ones = CasIsOne(q1) && CasIsOne(r);
  int d;
  if (ones) {
    d = Degree(p, k) + 1;
  } else {
    ExprNode* plus = CasEvalAndExpand(CasAdd(CasCopyTree(q1), CasCopyTree(r)));
    ExprNode* minus = CasEvalAndExpand(CasSub(CasCopyTree(q1), CasCopyTree(r)));
    const int s = Degree(plus, k);
    const int t = Degree(minus, k);
    CasFreeTree(plus);
    CasFreeTree(minus);
    d = s > t ? Degree(p, k) - t + 1 : Degree(p, k) - t;
  }
  if (d < 0 || d > kMaxGosperDegree) {
    CasFreeTree(p);
    CasFreeTree(q1);
    CasFreeTree(r);
    CasFreeTree(f);
    return Failed(failed);
  }
  LockedNames names;
  std::vector<const ExprNode*> unknowns;
  ExprNode* x = CasMakeZero();
  for (int i = 0; i <= d; ++i) {
    const ExprNode* u = names.Add(i);
    unknowns.push_back(u);
    x = CasAdd(x, CasMul(CasCopyTree(u), CasPow(CasCopyTree(k), CasIntegerFromInt(i))));
  }
  // P - Q(k+1)·x(k) + R(k)·x(k-1) = 0, coefficient by coefficient.
  ExprNode* xPrev = ShiftBy(x, k, -1);
  ExprNode* equation = CasSub(CasSub(CasCopyTree(p), CasMul(CasCopyTree(q1), CasCopyTree(x))),
                              CasMul(CasMul(CasMakeMinusOne(), CasCopyTree(r)), xPrev));
  ExprNode* terms = CasCollectInVariable(CasEvalAndExpand(equation), k);
  // Coefficients of k^0 .. k^m, the missing ones 0: m is d - 1 when
  // Q(k+1) = R = 1, else the number of collected powers (or the highest
  // power present, when that is larger).
  std::vector<ExprNode*> byPower;
  bool exponentsUsable = terms->op == kOpList;
  for (int i = 0; exponentsUsable && i < terms->argc; ++i) {
    const ExprNode* pair = CasGetArg(terms, i);
    const ExprNode* e = pair->op == kOpList && pair->argc == 2 ? CasFirst(pair) : nullptr;
    if (!e || e->op != kOpInteger || BigIntIsNegative(CasLeafBigInt(e)) ||
        BigIntCompareMagnitudeInt(CasLeafBigInt(e), 2 * kMaxGosperDegree + 8) == 1) {
      exponentsUsable = false;
      break;
    }
    const size_t power = static_cast<size_t>(BigIntToInt(CasLeafBigInt(e)));
    if (byPower.size() <= power) byPower.resize(power + 1, nullptr);
    byPower[power] = CasGetArg(pair, 1);
  }
  int m = ones ? d - 1 : (terms->op == kOpList ? terms->argc : 0);
  if (static_cast<int>(byPower.size()) - 1 > m) m = static_cast<int>(byPower.size()) - 1;
  ExprNode* equations = CasNewNode(kOpList, 0);
  for (int i = 0; exponentsUsable && i <= m; ++i) {
    const ExprNode* c = static_cast<size_t>(i) < byPower.size() ? byPower[static_cast<size_t>(i)] : nullptr;
    CasAppendArg(equations, c ? CasCopyTree(c) : CasMakeZero());
  }
  const bool collected = exponentsUsable;
  CasFreeTree(terms);
  ExprNode* vars = CasNewNode(kOpList, 0);
  // With Q(k+1) = R = 1 the constant coefficient stays free.
  for (size_t i = ones ? 1 : 0; i < unknowns.size(); ++i) CasAppendArg(vars, CasCopyTree(unknowns[i]));
  const int equationCount = equations->argc;
  const int unknownCount = vars->argc;
  int status = 0;
  ExprNode* solution = nullptr;
  if (!collected) {
    CasFreeTree(equations);
    CasFreeTree(vars);
    status = 2;
  } else if (equationCount == 0) {
    CasFreeTree(equations);
    CasFreeTree(vars);
    solution = CasNewNode(kOpList, 0);
  } else {
    solution = CasSolveLinearSystem(equations, vars, &status);
  }
  const bool freeOk = status == 5 && (equationCount == unknownCount || equationCount == unknownCount + 1);
  if ((status != 0 && !freeOk) || !solution || solution->op != kOpList) {
    CasFreeTree(solution);
    CasFreeTree(x);
    CasFreeTree(p);
    CasFreeTree(q1);
    CasFreeTree(r);
    CasFreeTree(f);
    return Failed(failed);
  }
  for (int i = 0; i < solution->argc; ++i) {
    const ExprNode* eq = CasGetArg(solution, i);
    if (eq->op != kOpEqual) continue;
    const ExprNode* u = CasFirst(eq);
    const ExprNode* v = CasGetArg(eq, 1);
    if (CasTreesEqual(u, v)) continue;
    x = CasSubstituteAndReeval(x, u, v);
  }
  ExprNode* zero = CasMakeZero();
  for (const ExprNode* u : unknowns) x = CasSubstituteAndReeval(x, u, zero);
  CasFreeTree(zero);
  CasFreeTree(solution);
  CasFreeTree(r);
  ExprNode* t = CasDiv(CasMul(CasMul(f, q1), x), p);
  return CasEval(CasStripWrapperNodes(t));
}

ExprNode* CasGosperTerms(ExprNode* f, const ExprNode* k, bool* failed) {
  *failed = false;
  if (f->op != kOpSum) return CasGosper(f, k, failed);
  ExprNode* total = CasMakeZero();
  while (f->argc > 0) {
    ExprNode* t = CasGosper(CasPopFirstArg(f), k, failed);
    if (*failed) {
      CasFreeTree(total);
      CasFreeTree(f);
      return t;
    }
    total = CasAdd(total, t);
  }
  CasFreeTree(f);
  return CasEval(total);
}
