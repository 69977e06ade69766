// Questions about trees (does it hold a subtree, an op, a name; is it known
// to be positive; can it be non-real) and rewrites of trees (flattening,
// replacement, substitution that respects bound variables).
#pragma once

#include <cstdint>

struct ExprNode;

using CasNodePredicate = bool (*)(const ExprNode* n);

// --- Search (leaves and nodes without arguments are not entered) ---

bool CasContainsTree(const ExprNode* s, const ExprNode* t);
bool CasContainsTreeRef(const ExprNode* s, const ExprNode* t);
// Only through sums, products and powers.
bool CasContainsInTerms(const ExprNode* s, const ExprNode* t);
// t or a node below has the op (pi and e are not entered).
bool CasContainsOp(const ExprNode* t, int op);
bool CasContainsOp2(const ExprNode* t, int op1, int op2);
bool CasContainsOp3(const ExprNode* t, int op1, int op2, int op3);
// At t or through sums, products and the bases of powers.
bool CasContainsOpInTerms(const ExprNode* t, int op);
// An integral, lim, product, sum, solve, seq, fMin or fMax below t (pi, e and piecewise not entered).
bool CasContainsHeavyCommand(const ExprNode* t);
// pred holds for t or a node below (ops 206, 235, 239 and 255 are not entered).
bool CasAnyNode(const ExprNode* t, CasNodePredicate pred);
bool CasAnyArg(const ExprNode* t, CasNodePredicate pred);
bool CasAllArgs(const ExprNode* t, CasNodePredicate pred);
bool CasHasArgEqual(const ExprNode* s, const ExprNode* t);
bool CasHasArgWithOp(const ExprNode* t, int op);
bool CasAllArgsHaveOp(const ExprNode* t, int op);
bool CasSomeArgOccursIn(const ExprNode* t, const ExprNode* s);
bool CasEveryArgOccursIn(const ExprNode* t, const ExprNode* s);
// vars is a list of variables or one tree.
bool CasIsPolynomialIn(const ExprNode* t, const ExprNode* vars);
int CasCountNodes(const ExprNode* t);
bool CasHasInverseTrigArg(const ExprNode* t);
bool CasIsSmallPowerOfSum(const ExprNode* t);
bool CasHasSmallPowerOfSum(const ExprNode* t);
bool CasHasListOrMatrixMix(const ExprNode* t);
bool CasMatrixHasListElement(const ExprNode* t);
bool CasHasInvalidElement(const ExprNode* t);
bool CasHasNestedElement(const ExprNode* t);

// --- Rewrites ---

// One level: an argument with the node's own op is replaced by its arguments.
void CasFlattenSameOp(ExprNode* n);
void CasFlattenSums(ExprNode* n);
void CasFlattenProducts(ExprNode* n);
// Clears every evaluated flag and recomputes the numeric flags bottom-up.
void CasClearEvaluated(ExprNode* t);
// Name flags of every name leaf of t equal to name.
void CasMarkNameReal(ExprNode* t, const ExprNode* name, bool on);
void CasMarkNamePositive(ExprNode* t, const ExprNode* name, bool on);
void CasMarkNameNegative(ExprNode* t, const ExprNode* name, bool on);
// Every subtree equal to s becomes a copy of r marked changed; true when any did.
bool CasReplaceTree(ExprNode** t, const ExprNode* s, const ExprNode* r);
bool CasReplaceInTerms(ExprNode** t, const ExprNode* s, const ExprNode* r);
bool CasReplaceUnmarked(ExprNode** t, const ExprNode* s, const ExprNode* r);
// Substitution of r for s that respects the variables commands bind.
bool CasSubstitute(ExprNode** t, const ExprNode* s, const ExprNode* r, bool full);
// CasSubstitute (full off, or on for the Full form) and, when anything
// changed, re-evaluation of the changed paths; an engine error on the way
// stands in the result as an error node (t consumed).
ExprNode* CasSubstituteAndReeval(ExprNode* t, const ExprNode* s, const ExprNode* r);
ExprNode* CasSubstituteFull(ExprNode* t, const ExprNode* s, const ExprNode* r);
// CasReplaceTree and the same re-evaluation; true when anything was replaced.
bool CasSubstituteReeval2(ExprNode** t, const ExprNode* s, const ExprNode* r);
// The terms of a sum that are products or powers holding a sum expanded and
// the sum simplified again; lists element by element, equations side by side (t consumed).
ExprNode* CasExpandSmallPowers(ExprNode* t);
// No fraction, sum, negative integer power or integer power of a sum or
// product stands as a factor of a term.
bool CasIsExpandedForm(const ExprNode* t);
// The list of the kernels of t that hold a name.
ExprNode* CasNamedKernels(const ExprNode* t);

// --- Sign and value tests ---

bool CasIsBetweenZeroAndOne(const ExprNode* t);
bool CasIsGreaterThanOne(const ExprNode* t);
bool CasIsKnownPositive(ExprNode* t);
bool CasIsKnownNegative(ExprNode* t);
bool CasIsKnownPositiveStrict(ExprNode* t);
// Known not to be negative by its form (known positive parts, square roots
// of what is not known positive when negated, ...); the NonPositive form of -t.
bool CasIsKnownNonNegativeForm(ExprNode* t);
bool CasIsKnownNonPositiveForm(const ExprNode* t);
bool CasIsNonRealForm(const ExprNode* t);
bool CasHasNonRealPart(ExprNode* t);
// The same with the trigonometric arguments of a copy taken to radians first
// when the angle unit is not radians.
bool CasHasNonRealPartInUnit(ExprNode* t);
