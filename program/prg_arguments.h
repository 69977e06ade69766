// The interpreter's argument and name readers that program text conversion
// and the communication commands use, and the mapping of store results to the
// interpreter's result codes: names with an optional folder, an element index
// or an indirection ("#" and a string variable's name).
#pragma once

#include <cstdint>

#include "numtext/decimal.h"
#include "numtext/decimal_complex.h"
#include "numtext/prg_services.h"
#include "program/prg_engine_services.h"

// Checks a name of length bytes and writes its normal form, terminated, into
// out (at least length + 1 bytes): 35 for a command, function or system
// variable name, 38 empty or malformed, 39 longer than 8 bytes. A name of one
// two-byte capital or small letter becomes the plain ASCII letter.
int PrgConvertName(const char* text, int length, char* out);

// A comma-separated list of names (blanks around each allowed), each through
// PrgConvertName, joined by commas into out (at least length + 1 bytes). An
// empty text is an empty list; more than 99 names give 45.
int PrgConvertParamList(const char* text, int length, char* out);

// Reads the next argument at *position as a variable reference in name mode
// mode: blanks skipped; "," gives flags 0x00 and an end of statement 0x10,
// nothing read; otherwise flags 0x01 (0x11 when the statement ends after it)
// and *position moves to the "," or the end. Refuses indirection ("#") with 38.
int PrgGetArgumentName(const char** position, PrgVarName* name, uint8_t* flags, int mode);

// A variable reference of length bytes: an optional folder and "\", a name
// (a plain variable, a system variable or a command name by the token
// table), one or two indexes in square brackets (digits or expressions,
// from 1), a literal list or matrix, or with indirection allowed "#s" (s a
// string variable naming the target; one level only). Modes as
// PrgGetArgumentName's; the folder "system" gives 109.
int PrgParseVarName(const char* text, int length, PrgVarName* name, int mode, bool indirection);

// An index from a number: finite, real, an integer from 1 (16 otherwise; an
// error value gives its code).
int PrgIndexFromNumber(const DecimalNumber& number, uint32_t* index);

// 0 when only blanks stand before the statement's end at *position, else 45.
int PrgParseNoArgument(const char** position);

// --- Argument readers of the command handlers ---
// Each skips blanks; a "," at once gives flags 0x00, a statement end 0x10,
// and nothing is read; otherwise flags 0x01 (0x11 when the statement ends
// after the argument) and *position moves to the "," or the end (the caller
// steps over the "," with PrgNextArgument).

// Evaluates the next argument. mode 0: numbers become stored expressions
// (kind 18); 1: stored expressions become numbers (kind 1 or 2); 2: as 1
// while the set-up's item 4 is Decimal (an expression that is no number
// stays one), else as 0; other modes: as evaluated. 106 from the engine is 2.
int PrgEvalArgument(const char** position, ComplexDecimal* z, uint8_t* buffer, int* kind, uint8_t* flags, int mode);
// A real argument: missing gives 2, any other kind 32.
int PrgEvalRealArgument(const char** position, DecimalNumber* value, uint8_t* buffer, uint8_t* flags);
// The raw text of the next argument without its outer blanks.
int PrgGetArgumentText(const char** position, const char** text, int* length, uint8_t* flags);
void PrgNextArgument(const char** position);
void PrgAdvance(const char** position, int n);

// The store target at text (after a store marker) up to the statement's
// end, parsed in name mode; *length its bytes. 2 when another store marker follows.
int PrgParseStoreTarget(const char* text, PrgVarName* name, int* length, int mode);
// The store type of folder\name; store errors mapped.
int PrgVarType(const char* folder, const char* name, uint8_t* type);
// The element count of a named list.
int PrgListCount(const PrgVarName& name, uint32_t* count);

// A heap copy of a stored value (null for kinds 1 and 2, which travel as numbers).
uint8_t* PrgDupValue(const uint8_t* buffer, int kind);
void PrgFreeValue(uint8_t* copy, int kind);
// A heap text (delete[]) of a value: a string's characters when contents is
// set, else its printed form; null on failure.
char* PrgValueToText(const uint8_t* buffer, int kind, bool contents);

// --- Text helpers ---
// folder, "\" and name into out (at least 19 bytes); the name alone without a folder.
void PrgJoinPath(const char* folder, const char* name, char* out);
// 1 when text ends before count - 2 bytes; else 0 after cutting it there (a
// two-byte character is never split).
int PrgTruncateText(char* text, int count);
// The first match of pattern in text, with its line (from 1, counted at each
// 0x0D) and column (from 1, in bytes); null with 0 and 0 when none.
const char* PrgFindInText(const char* text, const char* pattern, int* line, int* column);
// 2 when text holds a line end (0x0D) or ":", else 3.
int PrgTextHasSeparator(const char* text);
// What DelVar must do with a name: 1 for the sequence equations, ConicsEq and
// the graph function names, 2 for list1 to list6, 0 otherwise.
int PrgClassifyDelName(const char* name);
