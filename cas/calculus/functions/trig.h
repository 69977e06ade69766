// Sine, cosine and tangent: the handlers of ops 21 to 23, the reduction of
// rational multiples of pi, the exact-value tables, the removal of a quarter
// turn from a sum, the period reduction by an integer constant, the odd and
// even symmetry rules and the decimal evaluators. The handlers compute in
// radians: the evaluation entry converts the angle unit before and after.
#pragma once

struct ExprNode;

// --- Handlers (each consumes its command node) ---

ExprNode* CasSin(ExprNode* node);
ExprNode* CasCos(ExprNode* node);
ExprNode* CasTan(ExprNode* node);

// --- Shared pieces ---

// 1 when *t is 0, pi or k·pi with k an integer or a fraction; k·pi is then
// rewritten in place to 0, pi or k'·pi with -1 < k' < 1. 0 otherwise.
int CasReduceMultipleOfPi(ExprNode** t);
// CasReduceMultipleOfPi on the argument of a function node.
int CasReduceArgMultipleOfPi(ExprNode* node);
// The exact sine (tangent) of a node whose argument is reduced: the value tree
// (the node freed), or the node unchanged when the angle is not in the table.
ExprNode* CasSinExactValue(ExprNode* node);
ExprNode* CasTanExactValue(ExprNode* node);
// The code of one term (reduced in place): 2 pi, 1 zero, 3 -pi, 4 pi/2,
// 5 -pi/2, 0 anything else.
int CasPiTermCode(ExprNode** term);
// Removes the first term of the sum with a non-zero code and answers it.
int CasRemovePiTerm(ExprNode** sum);
// The node with a whole period of an integer constant removed from its argument.
ExprNode* CasTrigPeriodReduce(ExprNode* node);
// f(-x) = -f(x) and f(-x) = f(x) on a function node; 1 when applied.
int CasOddFunctionRule(ExprNode** node);
int CasEvenFunctionRule(ExprNode** node);
// A decimal leaf (consumed): its sine, cosine or tangent, or an error node
// with the decimal layer's code (the tangent's 201 is the unsigned infinity).
ExprNode* CasSinDecimal(ExprNode* x);
ExprNode* CasCosDecimal(ExprNode* x);
ExprNode* CasTanDecimal(ExprNode* x);
