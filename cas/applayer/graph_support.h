// The questions the graph applications ask about the functions they draw:
// evaluation of a text, the values where a function is undefined, whether one
// lies between two plot points, the step functions and their jumps, and the
// function written for its dependent variable. Graph variables are held in
// the table of names in use so that they stay symbolic meanwhile.
#pragma once

#include <cstdint>

#include "cas/applayer/heap_tree.h"
#include "numtext/decimal.h"

struct ExprNode;

// Holds name2 (when given) and name1 in the table of names in use: 0, or 39
// when one is longer than 8 characters (nothing held); a null name1 gives 0.
int CasHoldNames(const char* name1, const char* name2);
int CasHoldXY();
// Empty the table of names in use; 0.
int CasReleaseNames();
int CasReleaseNames2();

// The text evaluated, the result copied with allocate; null with *code.
CasHeapTree* CasEvaluateTextToHeap(const char* text, CasAllocFn allocate, int* code);

// The values of the variable where the stored function is undefined: a heap
// list of equations variable = value, an error tree, or null.
CasHeapTree* CasUndefinedPoints(const uint8_t* stored, const char* variable);
// The engine's part of it (expression consumed, variable borrowed).
ExprNode* CasUndefinedPointsCore(ExprNode* expression, const ExprNode* variable);
// 1 when a solution of the list lies in the closed range between a and b.
int CasSolutionInRange(const CasHeapTree* solutions, DecimalNumber a, DecimalNumber b);
// A list of the exact value of the first solution in range, or null
// (solutions and both bounds consumed); an error node 1 of the enumeration
// of a general solution comes back as it is.
ExprNode* CasFirstSolutionInRange(ExprNode* solutions, ExprNode* lo, ExprNode* hi);
// A heap list of the int and intg nodes whose argument holds the variable,
// or null when the expression holds neither.
CasHeapTree* CasStepFunctionsOf(const uint8_t* stored, const char* variable);
// Appends copies of the matching step nodes of tree to *list.
void CasCollectStepNodes(const ExprNode* tree, const ExprNode* name, ExprNode** list);
// 1 when a step node of the heap list takes different values at a and b.
int CasStepChangesBetween(const CasHeapTree* steps, const char* variable, DecimalNumber a, DecimalNumber b);
// The text of the function written for its dependent variable (y, or z with
// threeD) in a work area valid until the next call, or null.
const char* CasSolveForDependentText(const char* text, bool threeD);

// Shared by the compilers: the text copied into the work area, normalised;
// the tokeniser's code (4 when it does not fit) or 0.
int CasGraphTextToWork(const char* text, char** work);
// Holds x, y, t, s and theta.
void CasHoldGraphNames();
