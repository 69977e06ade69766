// Shared routines of the list commands: argument editing by position, the
// list of decimal approximations, the two-value extrema, the stable sorts by
// approximation, the paired sort of a value list with a companion list, the
// merging and cleaning of value/count pairs, and the checks every list
// command makes with the same error codes.
#pragma once

#include <cstdint>
#include <vector>

// CasArgVector, the arguments of a node first to last, is the tree walker's.
#include "cas/core/tree_walk.h"

struct ExprNode;

// --- Argument editing (positions 0-based; a position past the arguments
// changes nothing, and a tree given to such a call is freed) ---

// Frees argument n of node and puts tree in its place; returns node.
ExprNode* CasSetArg(ExprNode* node, ExprNode* tree, int16_t n);
// Detaches argument n, frees it and its cell; returns node.
ExprNode* CasRemoveArgAt(ExprNode* node, int16_t n);
// Inserts tree so that it becomes argument n (n = argc appends); returns node.
ExprNode* CasInsertArgAt(ExprNode* node, ExprNode* tree, int16_t n);
// Removes and frees the last argument; returns node.
ExprNode* CasDropLastArg(ExprNode* node);

// --- Whole argument chains, for the commands that walk long lists ---

// Detaches every argument (their cells freed); node keeps its op and flags.
std::vector<ExprNode*> CasTakeArgs(ExprNode* node);
// Attaches args in order to node, which holds no argument, in one pass.
// More than 32767 arguments raise 4: no node can count them.
void CasSetArgs(ExprNode* node, const std::vector<ExprNode*>& args);
// A new node of op holding args (their ownership passes to it).
ExprNode* CasNodeOfArgs(int op, const std::vector<ExprNode*>& args);
// The sum (product) of terms when every one is an integer or a fraction,
// folded in order (terms consumed); null, with the terms untouched, otherwise.
// Exact numbers give the value the sum simplifier would, without its sort.
ExprNode* CasFoldRationals(const std::vector<ExprNode*>& terms, bool product);
// The Undefined constant (op 85).
ExprNode* CasMakeUndefined();

// --- Approximations ---

// A new list of the elements' approximations, the input untouched; on failure
// the input is freed and Undefined comes back (an element approximating to an
// unsigned infinity, an error or Undefined) or error 16 (an element without a
// decimal or signed infinity approximation). The handheld's decimal routines
// run the approximations; the backend selected before is selected again on
// every way out.
ExprNode* CasApproxList(ExprNode* list);

// --- Two-value extrema ---

// 1 when a >= b, -1 when a < b, 0 when it cannot tell (both consumed).
int CasCompareForExtremum(ExprNode* a, ExprNode* b);
// Each operand that is an unsigned infinity, an error or Undefined becomes a
// new unsigned infinity.
void CasNormalizeExtremumArgs(ExprNode** a, ExprNode** b);
// The larger (smaller) operand, or max(a, b) (min(a, b)) left unevaluated;
// on equal values max keeps a and min keeps b (both consumed).
ExprNode* CasMax2(ExprNode* a, ExprNode* b);
ExprNode* CasMin2(ExprNode* a, ExprNode* b);

// --- Sorts ---

// list reordered by approx, the list of its approximations (decimals and
// signed infinities; both consumed, the list returned). In front comes the
// chain of successively smaller (larger) elements that a left-to-right scan
// from the first element finds, the last found first, the first element
// after them; the rest is sorted stably by the approximations, minus
// infinity lowest and plus infinity highest.
ExprNode* CasSortAscendingCore(ExprNode* list, ExprNode* approx);
ExprNode* CasSortDescendingCore(ExprNode* list, ExprNode* approx);
// Both lists reordered in place by the approximations of the keys; when the
// keys cannot be approximated *keys receives the failure (Undefined or error
// 16) and *companion is left alone. Only two decimal keys compare: an element
// whose key approximates to an infinity is never moved for its own key.
void CasSortByKey(ExprNode** keys, ExprNode** companion);

// --- Value and count lists ---

// Equal values (their difference is zero) merged into the first occurrence,
// counts added in the order of occurrence.
void CasMergeEqualValues(ExprNode** values, ExprNode** counts);
// Pairs whose count is zero removed.
void CasDropZeroFrequencies(ExprNode** values, ExprNode** counts);

// --- Checks shared by the list commands ---

// A list with at least one element and no string among them.
bool CasIsListArg(const ExprNode* t);
// Not a relation result and not a list.
bool CasIsPlainElement(const ExprNode* t);
// Every element of list is plain.
bool CasAllPlain(const ExprNode* list);
// A relation result, string, list or matrix, or a tree holding TRUE, FALSE,
// an error carrying a truth code, or a logic operator.
bool CasIsNonArithmetic(const ExprNode* t);
// The complex guard: error 17 (node consumed) when the complex-allowed
// switch is off and node holds a non-real value; null otherwise.
ExprNode* CasComplexGuard(ExprNode* node);
