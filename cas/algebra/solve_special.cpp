#include "cas/algebra/solve_special.h"

#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/rfactor.h"
#include "cas/algebra/solve_inequality.h"
#include "cas/algebra/solve_variable.h"
#include "cas/algebra/term_list.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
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
