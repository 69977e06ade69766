// Numeric solving: a polynomial of degree 1 to 30 in the variable alone goes
// to the polynomial root finder; anything else is not solved numerically yet.
#include "cas/algebra/solve_numeric.h"

#include "cas/algebra/numeric_roots.h"
#include "cas/algebra/solve_state.h"
#include "cas/algebra/term_list.h"
#include "cas/algebra/collect.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_search.h"
#include "cas/core/cas_settings.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_walk.h"

namespace {

constexpr int kCantSolve = 27;

// The degree of e in x when e is a polynomial in x whose coefficients hold
// no other name, else 0.
int PolynomialDegree(const ExprNode* e, const ExprNode* x) {
  if (!CasIsPolynomialIn(e, x)) return 0;
  bool other = false;
  CasFindNode(e, [&](const ExprNode* n) {
    other = other || (n->op == kOpName && !CasTreesEqual(n, x));
    return other;
  });
  if (other) return 0;
  ExprNode* terms = CasCollectInVariable(CasCopyTree(e), x);
  const int degree = CasIsErrorNode(terms) ? 0 : CasPolyExprDegree(terms);
  CasFreeTree(terms);
  return degree;
}

}  // namespace

ExprNode* CasSolveNumericFallback(ExprNode* node) {
  if (!node || node->argc < 2) return CasErrorFree1(node, kCantSolve);
  const ExprNode* e = CasFirst(node);
  const ExprNode* x = CasGetArg(node, 1);
  if (x->op != kOpName) return CasErrorFree1(node, kCantSolve);
  const int degree = PolynomialDegree(e, x);
  if (degree >= 1 && degree <= kCasMaxNumericDegree) {
    ExprNode* roots = CasNumericRoots(CasCopyTree(e), x, degree, !CasGetComplexAllowed());
    CasFreeTree(node);
    CasSetNumericNotice(0);
    return roots;
  }
  return CasErrorFree1(node, kCantSolve);
}

// The iterative form (start value and bounds) is not reached from here yet.
ExprNode* CasSolveNumeric(ExprNode* node) { return CasErrorFree1(node, kCantSolve); }
