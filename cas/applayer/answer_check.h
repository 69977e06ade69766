// Checking answers: whether a given answer text means the same solutions as
// an expected one, and the evaluation of a text with its names assumed real
// and positive (or replaced by their absolute values).
#pragma once

#include <cstddef>

#include "cas/applayer/heap_tree.h"

struct ExprNode;

// 1 when the given answer is equivalent to the expected one, else 0. *code:
// 0, an engine code, 27 for a solution relating two sides that are no names,
// 32 for an answer holding LU, QR or piecewise, and -1 (superset set) or -2
// when the given answer holds every expected solution and more (the result
// is then 1). mode 2 assumes the names positive. *withFlag is set to 1 when
// an answer holds "with".
int CasAnswersEquivalent(const char* expected, const char* given, int* code, int mode, int superset, int* withFlag);

// The text evaluated with its names assumed positive (b 2), or replaced by
// their absolute values (b 2 and c 2); the result copied with allocate, or
// null with *code.
CasHeapTree* CasEvaluateUnderAssumptions(const char* text, CasAllocFn allocate, int* code, int b, int c,
                                         int* withFlag);

// Each name made its absolute value; a scope node becomes "with" of itself
// and its second argument > 0; calls and trees without names unchanged (consumed).
ExprNode* CasWrapNamesAbs(ExprNode* tree);
// Every name leaf flagged real and positive, in place.
ExprNode* CasFlagNamesPositive(ExprNode* tree);
// The parts of an "and" or "or" chain as a flat list (tree consumed); TRUE
// becomes 0=0 and FALSE 1=0. *connective: 0 none yet, 1 or, 2 and, 255 mixed.
ExprNode* CasLogicToList(ExprNode* tree, int* connective);
// Decimals rounded to 5 significant digits (near zero: 0), constn arguments 1,
// complex numbers evaluated again (consumed).
ExprNode* CasRoundForCompare(ExprNode* tree);
// > and >= turned into < and <= with the sides exchanged, "and" chains
// flattened and sorted, then CasRoundForCompare (consumed).
ExprNode* CasNormalizeRelation(ExprNode* relation);
// Each plus-minus sign of the token text expanded into two alternatives
// joined by " or ", in place within capacity bytes; unchanged when a string
// opens before a sign or the result would not fit. 1 when it changed.
int CasExpandPlusMinus(char* text, size_t capacity);
// 1 for No Solution, TRUE, FALSE and error nodes carrying 18, 246 or 247.
int CasIsTruthResult(const ExprNode* tree);
// 1 when the set holds a general solution one of whose instances for the
// integers -100 … 100 equals the solution.
int CasMatchesConstnInstance(const ExprNode* solution, const ExprNode* set);
// 1 when the set holds an equation of the same name whose value differs from
// this one by zero or has the ratio 1.
int CasEquationMatchesByRatio(const ExprNode* equation, const ExprNode* set);
// CasEval; a tree holding "with" evaluated as an application with its decimals made fractions (consumed).
ExprNode* CasEvalExact(ExprNode* tree);
