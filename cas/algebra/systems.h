// Systems of polynomial equations: the linear solver by fraction-free
// elimination and the general solver by substitution, pairwise reduction, a
// triangular decomposition with resultants and back substitution.
#pragma once

struct ExprNode;

// Equations are a list of expressions, each read as expression = 0; variables
// a list of names.

// Pairs the triangular decomposition takes before it gives up and reports
// the system unsolved: every pair eliminates one variable from two
// polynomials, so real systems of a handful of equations need a few dozen.
constexpr int kCasMaxTriangulatePairs = 400;

// Whether every equation is linear in the variables (neither consumed).
bool CasIsLinearSystem(const ExprNode* equations, const ExprNode* variables);

// Fraction-free Gaussian elimination (both consumed). *status: 0 solved, 5
// solved with free variables (v = v), 4 inconsistent (empty list), 1 a
// surplus equation fails, 2 not linear (empty list), 3 fewer equations than
// variables (the equations come back). The result lists v = value in the
// order of the variables after the column exchanges.
ExprNode* CasSolveLinearSystem(ExprNode* equations, ExprNode* variables, int* status);

// Any polynomial system (both consumed): a list of solution tuples, or the
// equations with *status 3 (fewer equations than variables) or 4 (no
// solution, or the decomposition gave up). An unsolved system without a
// status comes back as the equations too.
ExprNode* CasSolvePolynomialSystem(ExprNode* equations, ExprNode* variables, int* status);

// The steps, exposed for their tests. Lists consumed unless noted.
ExprNode* CasReduceSystem(ExprNode* equations, const ExprNode* variables);
// The variables sorted by their degree score (neither consumed), a new list.
ExprNode* CasOrderVariables(const ExprNode* equations, const ExprNode* variables);

// --- The solve command's system branch ---

// solve(expression = 0, x) for the system solvers (expression consumed, x
// not): collected solutions, approximated when the expression held a
// decimal; an interval request solves in the systems' interval mode.
ExprNode* CasSolveForSystemCode(ExprNode* expression, const ExprNode* x, bool intervalRequest);
// The tuples (consumed) that pass every expression of q (borrowed) in the
// mode (1 equations, 0 denominators), each sorted; {No Solution} when only
// non-real tuples were dropped.
ExprNode* CasFilterTuples(ExprNode* tuples, const ExprNode* q, int mode);
// Whether the tuple (borrowed) fails e (borrowed): mode 1 the equation does
// not hold there, mode 0 the denominator is 0 or an error there.
bool CasTupleFailsEquation(const ExprNode* tuple, const ExprNode* e, int mode);
// Tuples with error nodes dropped, and those a tuple with free variables
// covers (consumed). Tuples with free variables come first.
ExprNode* CasDropSubsumedTuples(ExprNode* tuples);
// The equations of a tuple ordered by their left sides (in place).
void CasSortTuple(ExprNode* tuple);

// t (consumed) with the left side of every equation of the list (borrowed)
// replaced by its right side, in order; not evaluated.
ExprNode* CasSubstituteTuple(ExprNode* t, const ExprNode* equations);

// The system solver's nesting (branches on vanishing divisors, their count in this call,
// factor splits), for the state the calculation memo keys its answers by.
int CasSystemsBranchDepth();
int CasSystemsBranchCount();
int CasSystemsSplitDepth();
