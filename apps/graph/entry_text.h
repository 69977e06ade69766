// Entry text of the graph-family dialogs and editors: the one routine that turns a typed
// entry into a real number through the algebra engine, and the entry text to and from its
// token form.
#pragma once

#include <cstdint>
#include <string>

#include "numtext/decimal.h"

class MbString;

// Result codes of EvalTextToNumber (the codes of the error box).
inline constexpr int kEntrySyntax = 2;         // "Invalid Syntax": the text does not tokenise
inline constexpr int kEntryErrorValue = 3;     // the error value out holds after a failure
inline constexpr int kEntryNonReal = 17;       // "Non-Real in Calc"
inline constexpr int kEntryWrongType = 32;     // "Invalid Data Type"

// Evaluates text (handheld characters as typed, not yet tokenised; null reads as empty)
// through the engine, approximated, into out. 0 with out set; 2 when the text does not
// tokenise; 17 for a number with an imaginary part; 32 for a result that is no number
// (an expression, a list, a matrix, a string), for a result kind the engine refuses, for
// the engine's errors 18 and 106, and with requireReal for a value that is not finite
// (TRUE, FALSE, an infinity, undefined); any other engine error as its code. After any
// failure out holds the error value with code 3, never a stale number. Shows no box.
int EvalTextToNumber(const char* text, DecimalNumber* out, int requireReal);

// The token form of source's text into out (an empty text gives an empty text). When it
// does not tokenise out is empty and the tokeniser's code goes to *error; on success 0
// does. error may be null.
void TokenTextString(MbString* out, const MbString& source, int* error);
// The readable text of a token-form text into out; a null or empty text, or one that does
// not expand within the 15360-byte work buffer, gives an empty text.
void DetokenTextString(MbString* out, const char* tokens);
// A function's formula as readable text: its token form expanded, or the text itself when it
// does not expand (a text that is readable already); empty for null.
std::string GraphReadableFormula(const char* text);

// The engine's text evaluation that EvalTextToNumber calls (CasApiEvalText's form: 0 a number
// in *z, 1 another result as an engine image at *tree, 3 an error with *code, any other
// answer a result kind the engine refuses). Only tests replace it; null puts the engine's
// back. Returns the previous one.
using EntryTextEvaluator = int (*)(const char* tokens, ComplexDecimal* z, uint8_t** tree, int16_t* code,
                                   bool approximate);
EntryTextEvaluator EntrySetTextEvaluator(EntryTextEvaluator evaluator);
