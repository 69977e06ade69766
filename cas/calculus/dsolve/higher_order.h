// Linear equations of order two and three: Euler equations, constant
// coefficients (with a right-hand side by variation of parameters),
// reduction of order and the normal-form substitution. Methods borrow e
// (y'' - f or y''' - f) and return the solution list, or null.
#pragma once

struct ExprNode;

// Euler, constant coefficients, reduction of order: the first solution in
// equation form, or null.
ExprNode* CasDSolveSecondOrder(const ExprNode* e, const ExprNode* x, const ExprNode* v);
// The substitution v = u·e^(-∫P/2) that removes the v' term, then the chain.
ExprNode* CasDSolveNormalForm2(const ExprNode* e, const ExprNode* x, const ExprNode* v);
ExprNode* CasDSolveEuler2(const ExprNode* e, const ExprNode* x, const ExprNode* v);
ExprNode* CasDSolveConstCoeff2(const ExprNode* e, const ExprNode* x, const ExprNode* v);
ExprNode* CasDSolveReduceOrder(const ExprNode* e, const ExprNode* x, const ExprNode* v);
// Euler, then constant coefficients; solved in equation form, else the
// unsolved form. Always a list.
ExprNode* CasDSolveThirdOrder(const ExprNode* e, const ExprNode* x, const ExprNode* v);
ExprNode* CasDSolveEuler3(const ExprNode* e, const ExprNode* x, const ExprNode* v);
ExprNode* CasDSolveConstCoeff3(const ExprNode* e, const ExprNode* x, const ExprNode* v);

// Roots r1 and r2 (borrowed) a conjugate pair α ± βi: true with *alpha, *beta (β ≥ 0 when known).
bool CasComplexPairParts(const ExprNode* r1, const ExprNode* r2, ExprNode** alpha, ExprNode** beta);
// t holds a complex number (op 6).
bool CasContainsComplexNumber(const ExprNode* t);
// t is free of x and v: both derivatives the integer 0.
bool CasIsConstantInXY(const ExprNode* t, const ExprNode* x, const ExprNode* v);
