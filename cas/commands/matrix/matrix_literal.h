// Matrix literals and element access for the front end and the element
// command, and the test of an expression built only of numbers.
#pragma once

struct ExprNode;

// Checks a parsed tree and returns the tree to use in its place (takes t):
// leaves and nodes without arguments stay; a matrix literal's rows must all be
// matrix literals (else error node 43) as long as the first (else 9); each
// argument is checked in turn and the first whose result carries an error code
// makes the result a copy of it; then the angle operators are checked
// (CasCheckAngleOperators).
ExprNode* CasCheckLiteral(ExprNode* t);

// Copy of the entry at row and column (1-based, not checked) of a matrix.
ExprNode* CasMatrixElement(const ExprNode* matrix, int row, int column);
// Frees the entry at row and column, stores value there (taken) and returns
// the matrix. Positions are not checked: the callers check them.
ExprNode* CasSetMatrixElement(ExprNode* matrix, ExprNode* value, int row, int column);

// True when x is built only from numbers (and pi and e unless strict), as
// operations on them.
bool CasIsConstantExpr(const ExprNode* x);
// The engine-wide strict word of CasIsConstantExpr (normally 0).
void CasSetConstantStrict(int strict);
int CasGetConstantStrict();
