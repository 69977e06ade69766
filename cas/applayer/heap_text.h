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

// Evaluates (mode bit 0) or parses command text into a heap tree from
// allocate. 0 with *result written, or the code (the text's first byte then
// becomes 0); *errorInfo gets the error position. A failure inside the
// caller's own catch levels is raised there.
int CasEvaluateText(char* text, CasHeapTree** result, CasAllocFn allocate, int mode, int* errorInfo, int restart);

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
