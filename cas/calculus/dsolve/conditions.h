// What dSolve does to a general solution after a method found it: the check
// of the condition pairs, the constants fixed from initial or boundary
// conditions, the check of explicit branches, exponentials of constants
// renamed, solutions that differ by the sign of a constant merged, and the
// equation forms of solved and unsolved equations.
#pragma once

struct ExprNode;

// Three condition pairs in six slots: (slots[0], slots[1]), (slots[2],
// slots[3]), (slots[4], slots[5]); a pair is present when both are set. The
// slots own their trees.
struct CasDSolveConditions {
  ExprNode* slots[6] = {};
  CasDSolveConditions() = default;
  ~CasDSolveConditions() { Clear(); }
  CasDSolveConditions(const CasDSolveConditions&) = delete;
  CasDSolveConditions& operator=(const CasDSolveConditions&) = delete;
  bool Has(int pair) const { return slots[2 * pair] && slots[2 * pair + 1]; }
  void Clear();
};

// Each present pair holds two equations whose left sides are x, y, y' or y''
// and differ, the first right side free of x and the second free of y; when
// one fails every slot is cleared (the general solution is then returned).
void CasDSolveCheckConditions(CasDSolveConditions* c, const ExprNode* x, const ExprNode* y);

// The solution (consumed) with the pairs applied in order, each by the y, y'
// or y'' rule: the constants fixed, or an error node (18 when no constant can
// be fixed). A solution with an undefined, error or integral node stays.
ExprNode* CasDSolveApplyConditions(ExprNode* solution, const CasDSolveConditions& c, const ExprNode* x,
                                   const ExprNode* y);
// The y rule: in a copy of source the left sides of a and b are replaced by
// their right sides; the first of const(counter), const(counter + 1),
// const(counter + 2) that the result can be solved for is replaced in the
// solution (consumed) by its value. source, a and b are borrowed.
ExprNode* CasDSolveFixConstant(const ExprNode* source, ExprNode* solution, const ExprNode* a, const ExprNode* b);
// The y' and y'' rules: the y rule on H' - y' (H'' - y'') with H the explicit
// right side of the solution (consumed).
ExprNode* CasDSolveFixConstantD1(ExprNode* solution, const ExprNode* a, const ExprNode* b, const ExprNode* x,
                                 const ExprNode* y);
ExprNode* CasDSolveFixConstantD2(ExprNode* solution, const ExprNode* a, const ExprNode* b, const ExprNode* x,
                                 const ExprNode* y);
// Whether an explicit branch (borrowed) stands at the condition pair: false
// when the substituted, approximated branch is an error or an equation with
// exactly one side the unsigned infinity.
bool CasDSolveCheckBranch(const ExprNode* branch, const ExprNode* a, const ExprNode* b);

// The list (consumed) with e^c renamed for the constants of an equation of
// order k + 1 (k from 0 to 2; another k gives error node 16).
ExprNode* CasDSolvePostProcess(ExprNode* list, int k);
// In each equation of the list (consumed), a side that is a sum of
// coefficient·e^(m·c) terms, c = const(counter + j), becomes the sum of
// coefficient·c^m; a side holding c any other way stays as it was.
ExprNode* CasDSolveRenameExpConst(ExprNode* list, int j);
// Equations of the list (consumed) that equal an earlier one with
// const(counter) negated are merged into the one with fewer nodes.
ExprNode* CasDSolveDropSignTwins(ExprNode* list);

// An expression (consumed) meaning expression = 0 as the equation L = R with
// the y terms on the left (through e^ when they hold ln).
ExprNode* CasDSolveEquationForm(ExprNode* e, const ExprNode* y);
ExprNode* CasDSolveEquationFormList(ExprNode* result, const ExprNode* y);
// An unsolved expression (consumed) as the equation whose left side holds
// the terms with y' (k = 0), y'' (1) or y''' (2).
ExprNode* CasDSolveUnsolvedForm(ExprNode* e, const ExprNode* y, int k);
ExprNode* CasDSolveUnsolvedFormList(ExprNode* result, const ExprNode* y, int k);
