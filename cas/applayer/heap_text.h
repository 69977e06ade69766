// Command text to heap trees: the text evaluation the expression handle
// calls, parsing without evaluation (names in use bound), the constant nodes
// of result codes, and the text replacements applied to string leaves.
#pragma once

#include <cstdint>

#include "cas/applayer/heap_tree.h"

struct ExprNode;

// Texts handed in are shorter than this (terminator included).
constexpr int kCasEvalTextLimit = 15360;
// The parse into a heap tree copies the text twice over: at most 7679 bytes.
constexpr int kCasParseHeapLimit = 7680;

// The constant node of a result code that describes a result: 18 No Solution
// (op 83), 106 done (220), 201 Undefined (85), 246 TRUE (212), 247 FALSE (211);
// *code then becomes 0. Null for any other code (unchanged).
ExprNode* CasResultCodeToNode(int* code);

// String leaves of t rewritten in place: mode 0 turns quotes and 0x05 into
// quotes and removes escaping backslashes; 1 escapes quotes, 0x05 and
// backslashes; 2 escapes quotes and 0x05. Texts of op 213 are left alone.
void CasRequoteStrings(ExprNode** t, int mode);

// Command text into a heap tree from allocate. Mode bit 0 set: the text runs
// as program statements through the interpreter and the last statement's
// value is the result (a baseConvert line gives its digits as a string; a
// program command at the end gives done); the next parse-path call is then
// its follow-up. Bit 0 clear: the text is parsed, not evaluated, except that
// the follow-up of an evaluation is approximated as the evaluation's switches
// ask; a text that does not parse fails as it does without the follow-up
// (a caller checking a text's syntax would otherwise take an error tree for
// a parsed expression). Bit 1: the result keeps its entered form; mode 4 leaves the
// parse mode as it is. restart: the parse starts afresh.
// 0 with *result written, or the code: the text's first byte then becomes 0,
// and a failure inside the caller's own catch levels is raised there.
// *errorInfo gets the tokeniser's or parser's error position. Texts of 15360
// bytes or more give 4.
int CasEvaluateText(char* text, CasHeapTree** result, CasAllocFn allocate, int mode, int* errorInfo, int restart);

// Complex nodes with a decimal coefficient on their imaginary unit, for the
// Fix and Sci formats: 1*(a+bi), or -1*(a+1i) when b is -1. Consumes t.
ExprNode* CasWrapComplexForDisplay(ExprNode* t);

class MbString;
// The parse tree of a string's text (display preparation, restart), from the
// heap; null for an empty text, a text that begins as an error message, or a
// failure. standardNumbers: decimals print in the standard format meanwhile.
CasHeapTree* CasParseString(const MbString& string, bool standardNumbers);
// Replaces the string's text by the printed form of its parse tree: 1, or 0
// when it does not parse (the string is unchanged).
int CasReformatStringInPlace(MbString* string);

// Parses text into a heap tree without evaluating it; the names in use are
// bound (op 116). 0 with *tree written, 2 for an empty text, 4 for 7680 bytes
// or more, or the parser's code with *position.
int CasParseTextToHeapTree(char* text, CasHeapTree** tree, int* position);
// t itself, or op 116 (t, the list of its names in use).
ExprNode* CasBindNamesInUse(ExprNode* t);
// Appends to list a copy of every name leaf of t that is in use.
ExprNode* CasCollectNamesInUse(ExprNode* list, const ExprNode* t);

// Text replacement over handheld text (two-byte characters kept whole).
const char* MbStrFindText(const char* text, const char* pattern);
int MbStrCountText(const char* text, const char* pattern);
// destination may be source when the replacement is not longer than the pattern.
void MbStrReplaceInto(char* destination, const char* source, const char* pattern, const char* replacement);
// Every occurrence replaced: in place when the replacement is not longer
// (the same pointer back), else a new text from allocate and the old given to
// release. Null when allocate fails (the old text is kept).
char* MbStrReplaceAllAlloc(char* text, const char* pattern, const char* replacement, CasAllocFn allocate,
                           CasReleaseFn release);
// MbStrReplaceAllAlloc on the text of every string leaf of t, in engine memory.
void CasReplaceInStrings(ExprNode** t, const char* pattern, const char* replacement);
