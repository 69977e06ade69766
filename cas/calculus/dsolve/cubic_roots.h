// The roots of a cubic completed from its coefficients: the characteristic
// cubic of third-order equations and the eigenvalues of 3×3 matrices.
#pragma once

struct ExprNode;

// The solution list of the cubic poly in var (list consumed, poly and var
// borrowed), completed: three roots unchanged; two roots ordered with the
// double root last; one root x = r unchanged (a triple root); one element
// the solver left unsolved replaced by three decimal roots by Cardano's
// formula, imaginary parts below 1E-10 dropped where the cubic still
// vanishes at the cleaned root. Null for no list or an empty list.
ExprNode* CasCubicRoots(ExprNode* solutions, const ExprNode* poly, const ExprNode* var);
// The three roots as equations var = r from 8·x³ − (−b/3)³ − p = 0 solved in
// "x"; the solver's empty list or error as it is.
ExprNode* CasCubicRootsDegenerate(const ExprNode* b, const ExprNode* p, const ExprNode* var);
// Parts of decimal roots below 1E-10 set to zero where the cubic still
// vanishes (list consumed).
ExprNode* CasCleanNearZeroRoots(ExprNode* roots, const ExprNode* poly, const ExprNode* var);
