// Command text to a math tree: a line handed to the engine's parse path and
// the tree that comes back shown in two-dimensional form, or a text node of
// the line when it cannot be shown as mathematics.
#pragma once

#include <cstdint>

#include "cas/applayer/heap_tree.h"
#include "math2d/nodes/math_node.h"
#include "ui/mb_string.h"

// The math tree of a line (the caller releases the reference it gets):
// - an empty line: an empty text, code 1, the engine is not called;
// - a line whose first five characters are those of the error prefix
//   (message 341): a text of the line, code 1, not evaluated;
// - a line beginning with "define " in any mix of capitals and small
//   letters: the rest is parsed and shown after "Define ";
// - a failure with showErrors 0: a text of the line and the engine's code;
//   with showErrors set the error box is shown (code 0 once it was closed
//   with its OK button, and always for code 134), then a text of the error
//   for codes 4, 15 and 17, the shared empty node for any other; a result
//   that cannot be shown (too deep for the depth budget: 4) fails the same;
// - inside a caller's catch level a failure is raised to it, with the
//   engine's answer released and the standard-number switch off.
// standardNumbers prints decimals in the standard form for the call and
// leaves that switch off afterwards; restart is the parse's restart.
// errorInfo (may be null) gets the parse's error position; code (may be null) the result code, 0 when converted.
NodeRef CasEvaluateToMathNode(const MbString& text, bool standardNumbers, bool showErrors, bool restart,
                              int32_t* errorInfo, int32_t* code);
NodeRef CasEvaluateToMathNodeNoCodes(const MbString& text, bool standardNumbers, bool showErrors, bool restart);
// The same with the main-memory change bits kept, and the line shown in
// Standard (exact) form: with the Decimal setting on it is off for the call
// and on again afterwards, also when a raise passes through.
NodeRef CasEvaluateToMathNodeStandard(const MbString& text, bool standardNumbers, bool showErrors, bool restart,
                                      int32_t* errorInfo, int32_t* code);
NodeRef CasEvaluateToMathNodeStandardNoCodes(const MbString& text, bool standardNumbers, bool showErrors,
                                             bool restart);

// The engine entry the conversion hands its line to (CasEvaluateText);
// tests put a counting stand-in in its place. Returns the previous one;
// null puts the engine's own back.
using CasTextEvaluator = int (*)(char* text, CasHeapTree** result, CasAllocFn allocate, int mode, int* errorInfo,
                                 int restart);
CasTextEvaluator CasSetMathTextEvaluator(CasTextEvaluator evaluator);
