// The printer: expression trees as linear command text in the handheld
// character set, the language the parser reads back. Every byte goes through
// the counted text output, so no printed text passes 15359 characters.
#pragma once

#include "numtext/decimal.h"

struct ExprNode;

// Prints a finished result for an application: a non-real result while the
// engine takes no complex input becomes the text of error 17; otherwise the
// tree (consumed) is brought into display form (full: the sorting and sign
// steps too) and printed with the output count reset before and after.
// Returns the end of the text.
char* CasFormatResult(ExprNode* t, char* buffer, bool full);
// Prints any tree with the output count reset before and after.
char* CasPrintTreeFresh(const ExprNode* t, char* buffer);
// Prints t at pos through the shared output count; returns the new end (the
// text is always terminated). Raises 4 when the text reaches 15359 characters.
char* CasPrintTree(const ExprNode* t, char* pos);
// The number of bytes CasPrintTree would write for t (not capped, nothing written).
long CasTextLength(const ExprNode* t);

// Printing precedence (1 to 9, higher binds tighter).
int CasPrintPrecedence(const ExprNode* n);
// The operator text of an infix node; "," for every other op.
const char* CasOpSymbolText(int op);
// Writes CasOpSymbolText of the node's op at pos; returns the new end.
char* CasOpSymbol(const ExprNode* n, char* pos);

// A finite decimal as text by the display settings (the 15-digit standard form
// under the display switch, else set-up items 0 and 1) appended at pos; a value
// that is not finite raises its code.
char* CasBcdToText(const DecimalNumber& x, char* pos);
// The same text into out (kCasTextBufferSize bytes), not counted.
void CasDecimalDisplayText(const DecimalNumber& x, char* out);

// Output preparations (each consumes its tree and returns the result).
ExprNode* CasFinalForm(ExprNode* t);
ExprNode* CasTwoDimPrepare(ExprNode* t);
ExprNode* CasArrangeTerms(ExprNode* t);
