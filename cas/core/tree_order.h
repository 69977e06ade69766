// Orders of trees: the structural total order and equality, the numeric
// comparison, the order that sorts sums and products, the likeness of
// factors, and sorting and merging of argument chains and sorted lists.
// Comparisons answer -1 (first before second), 0 (equal) or 1 (after).
#pragma once

#include <cstdint>

struct ExprCell;
struct ExprNode;

// The structural total order.
int CasCompareTrees(const ExprNode* a, const ExprNode* b);
// With application-call word 2 CasCompareTrees answers 0; otherwise ops,
// argument counts and CasCompareTrees agree (flags are ignored).
bool CasTreesEqual(const ExprNode* a, const ExprNode* b);

// Names of up to 8 bytes: a letter before a non-letter, else signed bytes.
int CasCompareNames(const uint8_t* a, const uint8_t* b);
// A one-letter name x, y or z (either case; a zero byte or seven blanks after it).
bool CasIsXYZName(const uint8_t* name);
// x, y and z after every other name; within each group CasCompareNames with the arguments exchanged.
int CasCompareNamesXYZLast(const uint8_t* a, const uint8_t* b);
// By op value with re (171) and im (172) exchanged.
int CasCompareOps(int a, int b);
// Element by element with CasCompareTrees; a longer chain is after.
int CasCompareCellLists(const ExprCell* a, const ExprCell* b);

// Larger values first, judged on evaluated copies: 1 when a is smaller, -1 when
// larger, 0 when equal, not comparable or when evaluating either side fails.
int CasCompareNumericValues(const ExprNode* a, const ExprNode* b);
// CasCompareNumericValues when the comparison mode is not 0, else 0.
int CasCompareIfNumericMode(const ExprNode* a, const ExprNode* b);

// A real number leaf strictly between 0 and 1.
bool CasIsBetweenZeroAndOneNumber(const ExprNode* e);
// The order in which sums and products sort their arguments.
int CasCompareForSort(const ExprNode* a, const ExprNode* b);

// The display order of terms; the reversible form negates it while the term-order switch is set.
int CasCompareTermOrder(const ExprNode* a, const ExprNode* b);
int CasCompareTermOrderReversible(const ExprNode* a, const ExprNode* b);
// Element by element with the term order (term) or the simplification order; a longer list is after.
int CasCompareListsForSort(const ExprNode* list1, const ExprNode* list2, bool term);
// The degree comparison of the term order: degree sums first, then the sorted factor lists.
int CasCompareByDegree(const ExprNode* a, const ExprNode* b);
int CasCompareDegreeSums(const ExprNode* list1, const ExprNode* list2);
// Degree of a term in its names; NaN when it has none (a name in an exponent).
double CasTermDegree(const ExprNode* t);
// A list of copies of the product's factors, sorted in the term order with the
// sorting flag set; it stops after 20000 steps with the order reached.
ExprNode* CasSortFactorList(const ExprNode* product);

// CasCompareTrees after a numeric leading factor of a product is left out on both sides.
int CasCompareIgnoringCoefficients(const ExprNode* a, const ExprNode* b);
// 0 when the two factors are to be merged; may mark a factor by setting its op to 92.
int CasCompareLikeFactors(ExprNode* a, ExprNode* b);

using CasTreeOrder = int (*)(const ExprNode* a, const ExprNode* b);
// Inserts cell into chain before the first element e with cmp(cell's argument, e) != dir; returns the new head.
ExprCell* CasInsertSorted(ExprCell* cell, ExprCell* chain, int dir, CasTreeOrder cmp);
// Sorts the arguments of node in place (dir 1 ascending, -1 descending);
// equal arguments come out in reverse order. Ops below 5 and fewer than two
// arguments are left alone.
void CasSortArgs(ExprNode* node, int dir, CasTreeOrder cmp);

// Inserts t (consumed) into list kept in CasCompareTrees order without duplicates.
void CasMergeTerm(ExprNode* list, ExprNode* t);
// Sorted lists in CasCompareTrees order.
bool CasSortedContains(const ExprNode* list, const ExprNode* t);
ExprNode* CasFirstCommonElement(const ExprNode* list1, const ExprNode* list2);
ExprNode* CasIntersectSorted(ExprNode* list1, ExprNode* list2);
ExprNode* CasTruncateAfter(ExprNode* list, ExprNode* t);
