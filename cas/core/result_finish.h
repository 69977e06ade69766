// Result finishing: the display form of a result (signs out of numbers and
// products, quotients, complex numbers as sums, chained inequalities) and the
// settling of a result's kind. Every rewrite consumes its tree.
#pragma once

#include <cstdint>

struct ExprNode;

// The whole display preparation; full adds the term order and sign steps.
ExprNode* CasPrepareOutput(ExprNode* t, bool full);
// The display preparation that keeps the form in which t was entered: the
// as-entered output switch set, no sorting or sign normalisation.
ExprNode* CasPrepareOutputAsEntered(ExprNode* t);
// Settles error, undefined, truth, done, no-solution and identity results;
// *code (set to 0 first) gets the code to report.
ExprNode* CasFinishResult(ExprNode* t, int16_t* code);

ExprNode* CasSnapDecimalsToUnit(ExprNode* t);
ExprNode* CasSortTerms(ExprNode* t);
// Display orders: -1 when a goes before b.
int CasCompareFactors(const ExprNode* a, const ExprNode* b);
int CasCompareTerms(const ExprNode* a, const ExprNode* b);
ExprNode* CasNormalizeSigns(ExprNode* t);
bool CasLooksNegative(const ExprNode* t);
ExprNode* CasNegateTerm(ExprNode* t);
ExprNode* CasComplexDisplay(ExprNode* t);
ExprNode* CasSignDisplay(ExprNode* t);
// Takes the sign out of t; *negative tells whether one was taken.
ExprNode* CasExtractSign(ExprNode* t, bool* negative);
ExprNode* CasNegPowerDisplay(ExprNode* t);
ExprNode* CasProductFractionDisplay(ExprNode* t);
ExprNode* CasProductQuotientDisplay(ExprNode* t);
ExprNode* CasExpDisplay(ExprNode* t);
ExprNode* CasStripWrappers(ExprNode* t);
// Only the bound-variable wrappers 116 and 117.
ExprNode* CasStripBoundWrappers(ExprNode* t);
ExprNode* CasImagUnitLast(ExprNode* t);
// One and-node of two inequalities as a chain when they share a side.
ExprNode* CasChainRelations(ExprNode* t);
// CasChainRelations on every and-node of t.
ExprNode* CasChainRelationsTree(ExprNode* t);
ExprNode* CasRootDisplay(ExprNode* t);
ExprNode* CasMinusToSum(ExprNode* t);
// A relation with its sides exchanged and its direction turned (< to >).
ExprNode* CasMirrorInequality(ExprNode* relation);
