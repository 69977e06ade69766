// Resultants of two polynomial expressions in one variable: the expression in
// the remaining names that vanishes exactly where both share a root.
#pragma once

struct ExprNode;

// res_x(a, b) (a, b consumed, x not): each operand is combined into one
// fraction; the resultant of the numerators is divided by the product of the
// denominators when that is not 1.
ExprNode* CasResultant(ExprNode* a, ExprNode* b, const ExprNode* x);
// The same; *flag becomes 1 when the binomial shortcut was taken (a two-term
// lead·x^d + rest against a constant equal to rest or −rest).
ExprNode* CasResultantWithFlag(ExprNode* a, ExprNode* b, const ExprNode* x, int* flag);
// The common body of both (flag may be null).
ExprNode* CasResultantRational(ExprNode* a, ExprNode* b, const ExprNode* x, int* flag);
// The resultant of two polynomials in x (consumed) as an expression.
ExprNode* CasResultantInVar(ExprNode* a, ExprNode* b, const ExprNode* x, int* flag);
// The resultant of two term lists (consumed) by the subresultant remainder
// sequence: the term list {{0, r}} (the empty list for 0), or the plain value
// r when one operand has degree 0.
ExprNode* CasResultantCollected(ExprNode* a, ExprNode* b, int* flag);
