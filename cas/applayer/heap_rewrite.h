// Rewrites of heap trees and their texts: renaming a variable, mapping a
// function over the top-level arguments, decimals written as mantissa times a
// power of ten, and the text helpers over heap texts.
#pragma once

#include "cas/applayer/heap_tree.h"
#include "numtext/decimal.h"

struct ExprNode;

// Every occurrence of the name oldName replaced by newName (the changed parts
// evaluated again when reevaluate is set): a new heap tree, null on failure.
// A null text leaves the tree as it is.
CasHeapTree* CasReplaceNameHeap(const CasHeapTree* tree, const char* oldName, const char* newName, bool reevaluate);
// The same on an engine tree (consumed).
ExprNode* CasReplaceNameInTree(ExprNode* tree, const char* oldName, const char* newName, bool reevaluate);
// function applied to each top-level argument of a copy (a leaf is handed
// over whole); an argument that comes back as an error replaces the node.
// The caller's tree is kept; the error tree of the code on failure.
CasHeapTree* CasMapHeapTreeArgs(const CasHeapTree* tree, ExprNode* (*function)(ExprNode*));

// Every decimal leaf written as the unsimplified product of its mantissa and
// 10 to its exponent (consumed).
ExprNode* CasScientificDecimals(ExprNode* tree);
// A decimal leaf (consumed) so written; zero gives the integer 0.
ExprNode* CasDecimalLeafToScientific(ExprNode* leaf);
// m*10^e, m in [1, 10), unsimplified; the plain decimal leaf when it cannot be scaled.
ExprNode* CasDecimalToScientificTree(const DecimalNumber& d);

// MbStrReplaceAllAlloc with the heap's allocation and release.
char* MbStrReplaceAllHeap(char* text, const char* pattern, const char* replacement);
// A new heap text: every backslash doubled, then a backslash before every
// double quote; text is released. Null when no memory (text kept).
char* MbStrEscapeQuotes(char* text);
