// Operations the Laplace and Fourier transforms share: the argument check of
// laplace and invLaplace, equations as differences, factors free of a
// variable, the temporary transform variable, the assumptions on the other
// names and the return to the user's variable.
#pragma once

#include "cas/core/expr_node.h"

// The node unchanged when its arguments are acceptable, else an error node
// (laplace op 219, invLaplace op 222; node consumed).
ExprNode* CasCheckLaplaceArgs(ExprNode* node);
// A tree holding an equation anywhere becomes lhs − rhs (consumed).
ExprNode* CasEquationToDifference(ExprNode* tree);
// The product of the factors of *x free of v (a derivative value at a numeric
// point counts as free); *x keeps the rest (1 when nothing is left).
ExprNode* CasSplitFreeFactors(ExprNode** x, const ExprNode* v);
// A numeric variable comes back as it is; otherwise the variable is freed and
// the first of stem+"0", stem+"1", ... that the expression does not hold is
// returned (stem of seven characters).
ExprNode* CasTransformTempName(const char* stem, const ExprNode* expression, ExprNode* variable);
// A name leaf of t reads text (its flags aside).
bool CasHoldsNameText(const ExprNode* t, const char* text);
// Every name of the expression other than name1 and name2 marked real, or
// real and positive when the set-up asks for it (expression returned).
ExprNode* CasTransformAssume(ExprNode* expression, const ExprNode* name1, const ExprNode* name2);
// The temporary replaced by the user's variable and the result evaluated; a
// result with a derivative node for a variable that is no name gives back the
// command node unevaluated (result, userVar and command consumed).
ExprNode* CasTransformFinish(ExprNode* result, const ExprNode* temporary, ExprNode* userVar, ExprNode* command);
// 1 with copies of the coefficients of v and of v^0 when u is linear in v,
// else 0 and nulls.
int CasLinearCoeffs(const ExprNode* u, const ExprNode* v, ExprNode** a, ExprNode** b);

// The temporary transform variable entered in the table of names in use while
// it lives (only when it is a name the table does not hold yet).
class CasTransformNameHold {
 public:
  explicit CasTransformNameHold(const ExprNode* variable);
  ~CasTransformNameHold();
  CasTransformNameHold(const CasTransformNameHold&) = delete;
  CasTransformNameHold& operator=(const CasTransformNameHold&) = delete;

 private:
  ExprNode* name_ = nullptr;
};

// A tree the transform owns until it returns, a raised error included.
struct CasTransformOwned {
  ExprNode* p;
  ~CasTransformOwned() {
    if (p) CasFreeTree(p);
  }
};
// Every name leaf of t (borrowed), once each by its text, as copies appended
// to list (a list node).
void CasCollectNameLeaves(const ExprNode* t, ExprNode* list);
// The shortest by node count of R as it is, R through exponentials (and
// cExpand when it holds no special function) and that form back through
// trigonometric functions, combined; R wins only when strictly shorter, a tie
// between the other two goes to the trigonometric form when tieToTrig is set
// (consumed).
ExprNode* CasShortestOfThreeForms(ExprNode* R, bool tieToTrig);
// 1 or -1 when t (borrowed) is known positive or negative, by its form or,
// for a real constant such as -π^2, by its approximate value; 0 otherwise.
int CasTransformSign(const ExprNode* t);
