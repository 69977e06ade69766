#include "cas/algebra/solve_special.h"

#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/rfactor.h"
#include "cas/algebra/solve_inequality.h"
#include "cas/algebra/solve_state.h"
#include "cas/algebra/invert.h"
#include "cas/calculus/functions/trig_forms.h"
#include "cas/algebra/solve_variable.h"
#include "cas/algebra/term_list.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

// The name standing for the isolated root while the factor is collected; no
// user name starts with two underscores.
constexpr char kRootName[] = "__100";

bool Holds(const ExprNode* t, const ExprNode* s) {
  return CasFindNode(t, [&](const ExprNode* n) { return CasTreesEqual(n, s); });
}

// The first u^(1/2) with u holding x.
const ExprNode* FirstSquareRoot(const ExprNode* e, const ExprNode* x) {
  ExprNode* half = CasMakeFraction(1, 2);
  const ExprNode* found = nullptr;
  CasFindNode(e, [&](const ExprNode* n) {
    if (n->op == kOpPower && n->argc == 2 && CasTreesEqual(CasGetArg(n, 1), half) && Holds(CasFirst(n), x))
      found = n;
    return found != nullptr;
  });
  CasFreeTree(half);
  return found;
}

}  // namespace

bool CasIsolateSquareRoot(const ExprNode* factor, const ExprNode* x, ExprNode** a, ExprNode** b, ExprNode** u) {
  const ExprNode* root = FirstSquareRoot(factor, x);
  if (!root) return false;
  ExprNode* t = CasNameNode(kRootName);
  ExprNode* replaced = CasSubstituteAndReeval(CasCopyTree(factor), root, t);
  bool ok = false;
  if (!CasIsErrorNode(replaced) && CasIsPolynomialIn(replaced, t)) {
    ExprNode* terms = CasCollectInVariable(replaced, t);
    replaced = nullptr;
    if (!CasIsErrorNode(terms) && CasPolyExprDegree(terms) == 1) {
      *a = CasPolyExprCoeffAt(terms, 1);
      *b = CasPolyExprCoeffAt(terms, 0);
      ok = !Holds(*a, t) && !Holds(*b, t);
      if (ok) {
        *u = CasCopyTree(CasFirst(root));
      } else {
        CasFreeTree(*a);
        CasFreeTree(*b);
      }
    }
    CasFreeTree(terms);
  }
  CasFreeTree(replaced);
  CasFreeTree(t);
  return ok;
}

bool CasSolveRadicals(const ExprNode* factor, const ExprNode* x, CasSolveWork* work) {
  ExprNode *a = nullptr, *b = nullptr, *u = nullptr;
  if (!CasIsolateSquareRoot(factor, x, &a, &b, &u)) return false;
  ExprNode* squared = CasEvalAndExpand(CasSub(CasMul(CasMul(CasCopyTree(a), a), u), CasMul(CasCopyTree(b), b)));
  CasAppendArg(work->pending, squared);
  work->needsCheck = 1;
  return true;
}

namespace {

constexpr int kOpAbs = 16;
// Each absolute value doubles the cases: a bound keeps 2^n small.
constexpr size_t kMaxAbsKernels = 6;

// The distinct abs(w) with w holding x, in the order met.
std::vector<const ExprNode*> AbsKernels(const ExprNode* e, const ExprNode* x) {
  std::vector<const ExprNode*> found;
  CasFindNode(e, [&](const ExprNode* n) {
    if (n->op == kOpAbs && n->argc == 1 && Holds(CasFirst(n), x)) {
      bool seen = false;
      for (const ExprNode* k : found) seen = seen || CasTreesEqual(k, n);
      if (!seen) found.push_back(n);
    }
    return false;
  });
  return found;
}

// A name or a complex number in w at x = 0: the argument may not be real.
bool MayBeNonReal(const ExprNode* w, const ExprNode* x) {
  ExprNode* at0 = CasCopyTree(w);
  CasSubstitute(&at0, x, CasMakeZero(), false);
  const bool found = CasFindNode(at0, [](const ExprNode* n) { return n->op == kOpName || n->op == kOpComplex; });
  CasFreeTree(at0);
  return found;
}

ExprNode* CaseOf(const ExprNode* base, const ExprNode* kernel, bool negative) {
  ExprNode* t = CasCopyTree(base);
  ExprNode* w = CasCopyTree(CasFirst(kernel));
  ExprNode* r = negative ? CasMul(CasMakeMinusOne(), w) : w;
  CasSubstitute(&t, kernel, r, false);
  CasFreeTree(r);
  return CasEvalAndExpand(t);
}

}  // namespace

bool CasAbsSolvable(const ExprNode* factor, const ExprNode* x) {
  const std::vector<const ExprNode*> kernels = AbsKernels(factor, x);
  if (kernels.empty() || kernels.size() > kMaxAbsKernels) return false;
  if (!CasGetComplexAllowed()) return true;
  for (const ExprNode* k : kernels)
    if (MayBeNonReal(CasFirst(k), x)) return false;
  return true;
}

bool CasSolveAbsCases(const ExprNode* factor, const ExprNode* x, CasSolveWork* work) {
  if (!CasAbsSolvable(factor, x)) return false;
  const std::vector<const ExprNode*> kernels = AbsKernels(factor, x);
  std::vector<ExprNode*> cases{CasCopyTree(factor)};
  for (const ExprNode* k : kernels) {
    std::vector<ExprNode*> next;
    for (ExprNode* c : cases) {
      ExprNode* neg = CaseOf(c, k, true);
      ExprNode* pos = CaseOf(c, k, false);
      if ((CasIsZero(neg) || CasIsZero(pos)) && kernels.size() == 1) {
        // The equation holds throughout one case: the solutions are the
        // values where the other case's expression does not fall below
        // this one's, read with a positive leading coefficient.
        const bool negZero = CasIsZero(neg);
        ExprNode*& other = negZero ? pos : neg;
        other = CasCollectExpand(other, x);
        ExprNode* lead = CasLeadCoeffInVariable(other, x);
        if (CasReadsAsNegative(lead)) other = CasEvalAndExpand(CasMul(CasMakeMinusOne(), other));
        CasFreeTree(lead);
        ExprNode* r;
        {
          CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> real(0);
          r = CasSolveInequality(CasMakeBinary(kOpGreaterEqual, neg, pos), x);
        }
        if (r && r->op == kOpList) {
          for (ExprNode* s : CasTakeArgVector(r)) CasAppendArg(work->results, s);
          CasFreeTree(r);
        } else {
          CasAppendArg(work->results, r);
        }
        CasFreeTree(c);
        work->needsCheck = 1;
        for (ExprNode* n : next) CasFreeTree(n);
        return true;
      }
      CasFreeTree(c);
      next.push_back(neg);
      next.push_back(pos);
    }
    cases.swap(next);
  }
  for (ExprNode* c : cases) CasAppendArg(work->pending, c);
  work->needsCheck = 1;
  return true;
}

namespace {

constexpr int kOpSin = 21, kOpCos = 22, kOpTan = 23;

bool IsTrigOf(const ExprNode* n, const ExprNode* x, int lo, int hi) {
  return n->op >= lo && n->op <= hi && n->argc == 1 && Holds(CasFirst(n), x);
}

// The distinct sin(u), cos(u) (and tan(u) when asked) holding x, in the order
// met; false when x also occurs outside them.
bool TrigKernels(const ExprNode* e, const ExprNode* x, bool withTan, std::vector<const ExprNode*>* out) {
  const int hi = withTan ? kOpTan : kOpCos;
  CasFindNode(e, [&](const ExprNode* n) {
    if (!IsTrigOf(n, x, kOpSin, hi)) return false;
    bool seen = false;
    for (const ExprNode* k : *out) seen = seen || CasTreesEqual(k, n);
    if (!seen) out->push_back(n);
    return false;
  });
  // x outside the kernels: replace them all and look again.
  ExprNode* rest = CasCopyTree(e);
  for (const ExprNode* k : *out) {
    ExprNode* zero = CasMakeZero();
    CasSubstitute(&rest, k, zero, false);
    CasFreeTree(zero);
  }
  const bool outside = Holds(rest, x);
  CasFreeTree(rest);
  return !out->empty() && !outside;
}

bool HoldsTrigOp(const ExprNode* e, const ExprNode* x, int op) {
  return CasFindNode(e, [&](const ExprNode* n) { return IsTrigOf(n, x, op, op); });
}

// π + 2·n·π with a fresh integer constant n.
ExprNode* OddMultipleOfPi() {
  return CasAdd(CasMakePi(), CasMul(CasMul(CasMakeTwo(), CasNewIntegerConstant(true)), CasMakePi()));
}

}  // namespace

bool CasSolveSinCos(const ExprNode* factor, const ExprNode* x, CasSolveWork* work, int pass) {
  std::vector<const ExprNode*> kernels;
  if (!TrigKernels(factor, x, true, &kernels)) return false;
  if (HoldsTrigOp(factor, x, kOpTan)) {
    // tan(u) as sin(u)/cos(u): the sine-cosine rule takes it from there.
    ExprNode* t = CasCopyTree(factor);
    for (const ExprNode* k : kernels) {
      if (k->op != kOpTan) continue;
      ExprNode* r = CasDiv(CasMakeUnary(kOpSin, CasCopyTree(CasFirst(k))), CasMakeUnary(kOpCos, CasCopyTree(CasFirst(k))));
      CasSubstitute(&t, k, r, false);
      CasFreeTree(r);
    }
    CasAppendArg(work->pending, CasEval(t));
    return true;
  }
  if (pass > 1) return false;
  ExprNode* expanded = CasEval(CasTExpandCore(CasCopyTree(factor)));
  std::vector<const ExprNode*> ek;
  if (CasIsErrorNode(expanded) || !TrigKernels(expanded, x, false, &ek)) {
    CasFreeTree(expanded);
    return false;
  }
  if (!HoldsTrigOp(expanded, x, kOpSin) || !HoldsTrigOp(expanded, x, kOpCos)) {
    // One function of the two: nothing to substitute.
    CasFreeTree(expanded);
    CasAppendArg(work->results, CasMakeBinary(kOpEqual, CasCopyTree(factor), CasMakeZero()));
    return true;
  }
  // t = tan(u/2): sin(u) = 2t/(1+t²), cos(u) = (1-t²)/(1+t²). The form cannot
  // show u = π (t has no value there), so a copy at u = π tests it apart.
  ExprNode* sub = CasCopyTree(expanded);
  ExprNode* atPi = CasCopyTree(expanded);
  bool sameArgument = true;
  for (const ExprNode* k : ek) {
    const ExprNode* u = CasFirst(k);
    sameArgument = sameArgument && CasTreesEqual(u, CasFirst(ek[0]));
    ExprNode* t = CasMakeUnary(kOpTan, CasDiv(CasCopyTree(u), CasMakeTwo()));
    ExprNode* t2 = CasPow(CasCopyTree(t), CasMakeTwo());
    ExprNode* den = CasAdd(CasMakeOne(), CasCopyTree(t2));
    ExprNode* r = k->op == kOpSin ? CasDiv(CasMul(CasMakeTwo(), t), den) : CasDiv(CasSub(CasMakeOne(), t2), den);
    if (k->op == kOpSin) CasFreeTree(t2);
    else CasFreeTree(t);
    CasSubstitute(&sub, k, r, false);
    CasFreeTree(r);
    ExprNode* value = k->op == kOpSin ? CasMakeZero() : CasMakeMinusOne();
    CasSubstitute(&atPi, k, value, false);
    CasFreeTree(value);
  }
  CasSetWeierstrassFlag(true);
  if (sameArgument) {
    ExprNode* v = CasEvalAndExpand(atPi);
    atPi = nullptr;
    if (CasIsZero(v)) {
      const ExprNode* u = CasFirst(ek[0]);
      if (CasTreesEqual(u, x))
        CasAppendArg(work->results, CasMakeBinary(kOpEqual, CasCopyTree(x), CasEval(OddMultipleOfPi())));
      else
        CasAppendArg(work->pending, CasEval(CasSub(CasCopyTree(u), OddMultipleOfPi())));
    }
    CasFreeTree(v);
  }
  CasFreeTree(atPi);
  CasFreeTree(expanded);
  CasAppendArg(work->pending, CasEval(sub));
  return true;
}
