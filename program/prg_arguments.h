// The interpreter's argument and name readers that program text conversion
// and the communication commands use, and the mapping of store results to the
// interpreter's result codes. These are the least versions: names with an
// optional folder and plain integer indexes, without indirection.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"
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
