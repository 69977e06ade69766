// Simplification services that the function handlers (abs, signum, arg, the
// logarithms and the circular functions) call: the logarithm laws, the
// common denominator, the numeric comparison of two values, the simple real
// form test, the removal of internal wrappers and the clean-up after a
// rectangular rewrite.
#pragma once

struct ExprNode;

// The logarithm laws on an ln (op 19) or log (op 20) node (consumed): an
// argument 0 is Undefined (201), 1 gives 0; while full expansion runs the
// logarithm is split into prime powers, fractions, products of decided sign
// and powers; otherwise the node stays as written (so ln(2)+ln(3) combined
// into ln(6) is not split again on the next evaluation).
ExprNode* CasLogRewrite(ExprNode* node, int op);
// t (consumed) over one denominator, numerator and denominator simplified apart.
ExprNode* CasNormaliseQuotient(ExprNode* t);
// a and b (consumed) compared after approximation: 0 equal, 1 a greater,
// 2 a smaller, 3 not comparable; with byMagnitude the absolute values.
int CasCompareValues(ExprNode* a, ExprNode* b, bool byMagnitude);
// Built with +, ·, ^ and ln, log, the circular, inverse tangent and hyperbolic
// functions from numbers, pi, e, infinities and names flagged real.
bool CasIsSimpleRealForm(const ExprNode* t);
// Held products (op 91) become products and holds (op 90) their argument,
// recursively (t consumed).
ExprNode* CasUnwrapInternalOps(ExprNode* t);
// After a rectangular rewrite: the pair nodes left turned back into
// expressions and evaluated again (t consumed).
ExprNode* CasRectangularCleanup(ExprNode* t);
