#include "cas/algebra/solve_special.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/solve_variable.h"
#include "cas/algebra/term_list.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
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
