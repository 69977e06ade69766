// Solving one expression = 0 for one variable: the entry that the solve
// command, simplify's abs removal, the calculus commands and the command
// library call directly, and the steps of its pass machine.
#pragma once

struct ExprNode;

// Passes after which whatever is still pending is returned unsolved: every
// transformation consumes its factor, so a well-formed equation ends long
// before; the limit guards against a rewrite that keeps producing work.
constexpr int kCasMaxSolvePasses = 64;

// Solves expression = 0 for variable (a name, or an arbitrary-constant node
// whose constants are then left unnumbered). Consumes the expression, not the
// variable. Returns a list of solutions — equations variable = value,
// unsolved equations p = 0, relations from condition handling; {x = x} when
// every value solves it — or an error node (201 for an infinity).
ExprNode* CasSolveForVariable(ExprNode* expression, const ExprNode* variable);

// The work lists of one call (list nodes owned by the call).
struct CasSolveWork {
  ExprNode* pending;     // expressions still to solve, each read as = 0
  ExprNode* results;     // solutions and unsolved equations
  ExprNode* linear;      // items {term list in a kernel, kernel}
  ExprNode* special;     // factors with two or more kernels holding the variable
  ExprNode* conditions;  // conditions the solutions must satisfy
  int needsCheck;        // the solutions must be tested against the equation
  int stalls;            // passes in which results did not grow
};

// One pending expression (consumed) taken apart into the work lists.
void CasSolveAlgebraicStep(ExprNode* e, const ExprNode* x, CasSolveWork* work, int pass);
// One factor with several kernels holding x (consumed); stalls3 is stalls − 3.
void CasSolveByKernelKind(ExprNode* factor, const ExprNode* x, CasSolveWork* work, int stalls3, int pass);
// One linear item {P, K} (consumed): K's value inverted through its outer function.
void CasSolveLinearInKernel(ExprNode* item, const ExprNode* x, CasSolveWork* work);
// x = −c0/c1 of a term list of degree 1 (consumed), evaluated and expanded.
ExprNode* CasLinearRoot(ExprNode* terms, const ExprNode* x);
// CasLinearRoot for degree 1, else the polynomial in x = 0 (terms consumed).
ExprNode* CasEquationFromCoefficients(ExprNode* terms, const ExprNode* x);
// p (consumed) rewritten with fewer trigonometric kernels where that is not larger.
ExprNode* CasReduceTrigKernels(ExprNode* p, const ExprNode* x);
