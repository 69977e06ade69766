// What the two files of fMin and fMax share.
#pragma once

#include <memory>

#include "cas/core/expr_node.h"

struct ExprNode;

struct CasTreeFree {
  void operator()(ExprNode* t) const { CasFreeTree(t); }
};
using Owned = std::unique_ptr<ExprNode, CasTreeFree>;

// The exact search of f in x between lower and upper (all consumed).
ExprNode* CasFMinSymbolic(ExprNode* f, ExprNode* x, ExprNode* lower, ExprNode* upper, int isMin);
// e = 0 solved for x (e consumed, x borrowed): a list of solutions (empty
// for none), or error node 1 when the solver fails.
ExprNode* CasFMinSolveFor(ExprNode* e, const ExprNode* x);
// The expressions whose zeros bound the domain of f in x appended to out:
// 1, or 0 when a power cannot be judged (then the numeric search decides).
int CasFMinDomainEdges(const ExprNode* f, const ExprNode* x, const ExprNode* lower, ExprNode* out);
// The one-sided limit (direction -1 or 1, 0 both) of f at x = point (all
// borrowed): its value, or error node 201 when the limit is not found.
ExprNode* CasLimitAtForFMin(const ExprNode* f, const ExprNode* x, const ExprNode* point, int direction);
