// Arc sine, arc cosine and arc tangent: the handlers of ops 24 to 26, their
// exact tables, the principal values of compositions with the circular
// functions, the pinning of an integer constant, and the angle reductions and
// quotient rewriting that the inverse hyperbolic functions share. Results are
// in radians; the evaluation entry converts for the other angle units.
#pragma once

struct ExprNode;

// --- Handlers (each consumes its command node) ---

ExprNode* CasArcSin(ExprNode* node);
ExprNode* CasArcCos(ExprNode* node);
ExprNode* CasArcTan(ExprNode* node);

// --- Shared pieces ---

// On *node = f(x) with x free of names holding equal integer constants of
// degree 1: 0 when no integer value keeps x in [-1, 1], 1 when *node holds the
// result (the constant pinned and the node evaluated again, or a solver error),
// 2 when nothing was done. The temporary name "0" is in use only meanwhile.
int CasPinIntegerConstant(ExprNode** node);
// A decimal leaf (consumed): the result or an error node; |x| > 1 for the arc
// sine and cosine goes to the rectangular complex function.
ExprNode* CasArcSinDecimal(ExprNode* x);
ExprNode* CasArcCosDecimal(ExprNode* x);
ExprNode* CasArcTanDecimal(ExprNode* x);
// A real angle (consumed) reduced into (-pi/2, pi/2], [0, pi] and
// (-pi/2, pi/2]; *reflected is 1 when the angle was mirrored. An angle whose
// approximation fails comes back unchanged.
ExprNode* CasReduceForArcSin(ExprNode* t, int* reflected);
ExprNode* CasReduceForArcCos(ExprNode* t, int* reflected);
ExprNode* CasReduceForArcTan(ExprNode* t);
// sin(u)·cos(u)^-1 → tan(u) and its relatives, circular and hyperbolic, on a
// product of two factors (consumed); *changed is 1 when a row applied.
ExprNode* CasTrigQuotientSimplify(ExprNode* t, int* changed);
// 1 and *node replaced by k·pi when the argument is in the arc sine table.
int CasArcSinExactValue(ExprNode** node);
// The arc tangent's table value, pi/2 - arctan(1/u) for an argument above 1,
// or the node (marked evaluated).
ExprNode* CasArcTanExactValue(ExprNode* node);
// q·(a + c·b^(1/2)) multiplied out (consumed).
ExprNode* CasDistributeRationalOverSurd(ExprNode* t);
// Tree equality of a with a built table form b; b is freed.
bool CasTreesEqualFree(const ExprNode* a, ExprNode* b);
