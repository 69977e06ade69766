// Vector commands (vectors are 1 by n or n by 1 matrices) and the complex
// conjugate of any expression.
#pragma once

struct ExprNode;

ExprNode* CasCrossP(ExprNode* node);  // op 139
ExprNode* CasDotP(ExprNode* node);    // op 140
ExprNode* CasUnitV(ExprNode* node);   // op 159
ExprNode* CasAngle(ExprNode* node);   // op 165
ExprNode* CasConjg(ExprNode* node);   // op 106

// The cross product of two vectors of 2 or 3 entries (both consumed; the
// callers have checked that they are matrices): a 1 by 3 matrix, 3 by 1 when
// the result is a column; error node 9 for other shapes.
ExprNode* CasCrossProductCore(ExprNode* a, ExprNode* b);
// a0·conjg(b0) + a1·conjg(b1) + ... (both consumed); error node 9 for shapes that do not match.
ExprNode* CasDotProductCore(ExprNode* a, ExprNode* b);
// The complex conjugate of t (consumed).
ExprNode* CasConjugate(ExprNode* t);
