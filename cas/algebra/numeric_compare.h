// Numeric comparison and relation tests: the four-valued comparison code
// (0 equal, 1 first greater, 2 first smaller, 3 not comparable), sign
// classes, small integers out of leaves, equations as expressions, and the
// tests on chains of relations that are solved for a variable.
#pragma once

#include <cstdint>

struct ExprNode;

// Comparison codes; nothing is consumed. An expression that is not numeric
// never raises here: it answers 3.
int CasCompareNumeric(const ExprNode* a, const ExprNode* b);
int CasCompareNumbersOrInfinity(const ExprNode* a, const ExprNode* b);
// The magnitudes of a and b compared (real numbers by their absolute value).
int CasCompareNumericExact(const ExprNode* a, const ExprNode* b);
// 1 known positive, 2 known negative, otherwise the code of t against 0.
int CasSignOf(const ExprNode* t);
// 1 when t is known positive or compares equal to or greater than 0.
int CasIsNonNegative(const ExprNode* t);
// |t| against 1, and t itself against 1.
int CasCompareWithOne(const ExprNode* t);
int CasCompareWithOneNumeric(const ExprNode* t);
// Both approximated; with *magnitude non-zero their absolute values. Equal
// only when the difference is exactly 0; within 1E-6 of 0 otherwise: 3.
int CasCompareApprox(const ExprNode* a, const ExprNode* b, const int* magnitude);
int CasIntSign(int32_t v);

// The signed 16-bit value of an integer or decimal leaf; otherwise raises 15
// (SmallInt), 16 (ShortDomain) or 4 (ShortMemory).
int16_t CasNodeToSmallInt(const ExprNode* t);
int16_t CasNodeToShortDomain(const ExprNode* t);
int16_t CasNodeToShortMemory(const ExprNode* t);

// Error node 43 when a side of a relation is a list or matrix, or a finance
// node whose third argument holds a list; else null.
ExprNode* CasCheckFinanceListArgs(const ExprNode* left, const ExprNode* right);
// Every equation and not-equal a rel b replaced by a - b, through lists and
// matrices (consumed).
ExprNode* CasEquationToExpr(ExprNode* t);
// The sides swapped and the kind mirrored (consumed); 43 for a non-relation.
ExprNode* CasMirrorRelation(ExprNode* relation);
// The mirrored and negated kinds of a relation op (others unchanged).
int CasMirrorOp(int op);
int CasNegateOp(int op);

// Periodic families in the arbitrary integer constant of the current counter.
int CasSameFamily(const ExprNode* a, const ExprNode* b);
int CasSameIntervalFamily(const ExprNode* a, const ExprNode* b);
int CasSameNotEqualFamily(const ExprNode* a, const ExprNode* b);

// The left side of the first relation reached through first operands of
// and/or nodes; null when something else is met.
const ExprNode* CasRelationOperand(const ExprNode* chain);
// The solved-for side of a chain of relations, or null.
const ExprNode* CasSolvedVariableOf(const ExprNode* chain);
bool CasChainSolvedFor(const ExprNode* chain, const ExprNode* v);
bool CasIsSolvedChain(const ExprNode* chain);
// Every argument of source moved to the end of target.
void CasMoveArgs(ExprNode* source, ExprNode* target);
