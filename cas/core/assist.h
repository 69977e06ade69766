// Assist-mode builders: sums, products and powers rebuilt as written, with
// the engine's arithmetic on relations side by side, threading over lists
// and equations, and the matrix dimension check.
#pragma once

struct ExprNode;

// Evaluates with the Alg/Assist setting at Alg, put back also when the
// evaluation raises. t is consumed.
ExprNode* CasEvalAssistOff(ExprNode* t);

// Rows and columns of a matrix expression (true), or false with both 0 for
// one that is no matrix. Raises 9 for sizes that do not fit, 43 for a
// matrix where none may stand. t is not consumed.
bool CasCheckDimensions(const ExprNode* t, int* rows, int* columns);
// Raises 43 for a relation anywhere in t, else runs the dimension check.
void CasCheckMatrixExpr(const ExprNode* t);

// f(a, b) threaded over the arguments of the operand(s) of op kind (a list 7
// or an equation 70): equal counts (else 9 raised), at least one (else 43
// raised). Every new node is re-evaluated. node consumed.
ExprNode* CasThreadBinary(ExprNode* node, int kind);
// A sum or product with list operands: the operands combined from the left
// by CasThreadBinary; no operands give error node 16. node consumed.
ExprNode* CasThreadOverLists(ExprNode* node, int kind);
// f(x) of a list or relation x: f applied to each argument of x, x is the
// result (43 raised when x has none). node consumed.
ExprNode* CasThreadUnary(ExprNode* node);

// A sum or product holding equations: left sides with left sides, right
// with right, every other operand applied to both; an equation whose
// evaluation with Assist off fails gives error node 16.
ExprNode* CasSumEquation(ExprNode* node);

// Relation arithmetic on a sum or product node of op f (consumed), sides
// built with f. At most one not-equal, and no inequality beside it (else
// error node 43); a sum of inequalities takes the first one's direction, an
// opposite one adding its right side to the left; a non-real side or a
// failing evaluation gives error node 16. Products need the sign of every
// factor: an undetermined one gives 43 unless the result is an equation, a
// zero factor makes it one, a negative one reverses the direction.
ExprNode* CasSumNotEqual(ExprNode* node);
ExprNode* CasSumInequality(ExprNode* node);
ExprNode* CasProductNotEqual(ExprNode* node);
ExprNode* CasProductInequality(ExprNode* node);
// base^exponent (node consumed) with an inequality or (notEqual) a
// not-equal base: both sides raised when the power rules let the relation
// survive (else error node 16); a list, matrix or other relation exponent
// gives 43.
ExprNode* CasPowerOfInequality(ExprNode* node, bool notEqual);

// The builders (each consumes its node).
ExprNode* CasAssistSum(ExprNode* node);
ExprNode* CasAssistProduct(ExprNode* node);

// base^exponent as written: lists threaded, matrices checked, an equation
// base or exponent threaded side by side, a relation exponent 43; with
// exponentOne an exponent 1 gives the base. node consumed.
ExprNode* CasAssistPower(ExprNode* node, bool exponentOne);
ExprNode* CasAssistPowerOf(ExprNode* base, ExprNode* exponent);
// sqrt(x) as x^(1/2), exp(x) as e^x, a/b as a·b^(-1), -x as (-1)·x with a
// relation negated side by side (an inequality reversed).
ExprNode* CasAssistSqrt(ExprNode* node);
ExprNode* CasAssistExp(ExprNode* node);
ExprNode* CasAssistDivide(ExprNode* node);
ExprNode* CasAssistNegate(ExprNode* node);
// An equation base with an equation exponent: the powers of the matching
// sides; with another exponent the power threaded over both sides.
ExprNode* CasPowerOfEquation(ExprNode* node);

// and, or, xor, not: 43 raised for a string or matrix anywhere; not of a
// list, and list operands, threaded.
ExprNode* CasAssistLogic(ExprNode* node);
// A one-argument node: an error, list or relation argument answered by the
// common one-argument preparation, else the numeric flag recomputed.
ExprNode* CasAssistUnaryPrepare(ExprNode* node);

// Argument preparations (node consumed and returned).
ExprNode* CasEvalFirstArg(ExprNode* node);
ExprNode* CasEvalSecondArg(ExprNode* node);
ExprNode* CasEvalArgsAfterFirst(ExprNode* node);
ExprNode* CasAssistEvalUnlessNames(ExprNode* t);

// The numeric comparison code of the evaluated copies of a and b, and the
// sign class of the evaluated copy of x; nothing consumed.
int CasEvalCompare(const ExprNode* a, const ExprNode* b);
int CasEvalSign(const ExprNode* x);
// Every name replaced by its stored value, again until none is left, and in
// Assist mode user-function calls carried out. tree consumed.
ExprNode* CasRecallAllVariables(ExprNode* tree);
// abs, or a power with exponent 1/2 whose base is not numeric.
bool CasIsAbsOrSqrt(const ExprNode* x);
