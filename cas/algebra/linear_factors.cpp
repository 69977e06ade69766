// Linear factors with radicals, roots of unity and numeric roots.
#include "cas/algebra/linear_factors.h"

#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"

namespace {

ExprNode* ListOf(ExprNode* t) {
  ExprNode* list = CasNewNode(kOpList, 0);
  CasAppendArg(list, t);
  return list;
}

}  // namespace

ExprNode* CasLinearFactors(ExprNode* e, const ExprNode* x, int mode) {
  (void)x;
  (void)mode;
  return e;
}

ExprNode* CasLinearFactorLists(ExprNode* e, const ExprNode* x, int mode) {
  (void)x;
  (void)mode;
  return ListOf(e);
}

ExprNode* CasSplitFactorInVar(ExprNode* factor, const ExprNode* x, int mode) {
  (void)x;
  (void)mode;
  return factor;
}

ExprNode* CasSplitTermList(ExprNode* f, int mode) {
  (void)mode;
  return ListOf(f);
}

ExprNode* CasQuadraticFactors(ExprNode* f, int mode) {
  (void)mode;
  return ListOf(f);
}

ExprNode* CasBinomialSquareFactors(ExprNode* a, ExprNode* c, int mode) {
  (void)mode;
  ExprNode* list = ListOf(a);
  CasAppendArg(list, c);
  return list;
}

ExprNode* CasBinomialRootFactors(ExprNode* f, bool real) {
  (void)real;
  return ListOf(f);
}

ExprNode* CasTrinomialStep(ExprNode* f, int mode) {
  (void)mode;
  CasFreeTree(f);
  return nullptr;
}

ExprNode* CasSplitOffPower(ExprNode** f) {
  (void)f;
  return nullptr;
}

ExprNode* CasRootsOfMinusOne(int n, bool real) {
  (void)n;
  (void)real;
  return CasNewNode(kOpList, 0);
}

ExprNode* CasSqrtFactored(ExprNode* e) { return e; }
ExprNode* CasSqrtFactoredReal(ExprNode* e) { return e; }
ExprNode* CasSqrtPower(ExprNode* p) { return p; }

ExprNode* CasFactorByRoots(ExprNode* f, const ExprNode* x, bool* done) {
  (void)x;
  *done = false;
  return f;
}

ExprNode* CasRootsByNumeric(const ExprNode* f, const ExprNode* x, int degree, bool* found) {
  (void)f;
  (void)x;
  (void)degree;
  *found = false;
  return CasNewNode(kOpList, 0);
}

ExprNode* CasRootsFromSolutions(ExprNode* solutions, bool repair) {
  (void)repair;
  return solutions;
}

ExprNode* CasRepairConjugates(ExprNode* roots) { return roots; }

ExprNode* CasConjugateDistance(const ExprNode* z1, const ExprNode* z2) {
  (void)z1;
  (void)z2;
  return nullptr;
}
