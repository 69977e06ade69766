// The argument readers of the statistics commands: finite reals with
// optional infinite bounds, test conditions and tail settings, lists or
// numbers, frequencies, On/Off; and the list-name reader they share with the
// list commands. Each works on the statement position, which it advances,
// and stops at the first failing argument with its code.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"
#include "numtext/prg_services.h"

// One argument's value: a real in re, or a complex number.
using PrgArgSlot = ComplexDecimal;

// Size of a reader's work buffer for an argument that is a stored expression.
constexpr int kPrgStatWorkBuffer = 15360;

// Reads up to count finite reals (slots and kinds from 0). Returns 0 after the
// last argument of the statement, 8 when count were read and it goes on.
int PrgReadRealArgs(const char** position, int count, PrgArgSlot* values, int* kinds);

// As PrgReadRealArgs for at most 5 arguments; positions in bounds (ended by
// -1) may also be plus or minus infinity. 45 when count were read and the
// statement goes on, or when boundsGiven is set without a bound list.
int PrgReadBoundedArgs(const char** position, PrgArgSlot* values, int* kinds, int count, bool boundsGiven,
                       const int* bounds);
// As PrgReadBoundedArgs; *index is the position (from 0) of the argument
// being read, so after a success the last one read.
int PrgReadBoundedArgsCount(const char** position, PrgArgSlot* values, int* kinds, int count, int* index,
                            bool boundsGiven, const int* bounds);

// The raw text of a condition argument: "\">\"" -1, the quoted not-equal
// character 0, "\"<\"" 1; anything else 2.
int PrgParseTestCondition(const char* text, int length);
// The raw text of a tail argument: quoted L, C, R (or l, c, r): -1, 0, 1; anything else 2.
int PrgParseTailSetting(const char* text, int length);

// A list name record: folder (resolved for reading) and name.
struct PrgListName {
  char folder[9];
  char name[9];
};

// The next argument as the name of a list (or, in frequency mode, the
// frequency). An absent argument: 2 when required, else *given false and the
// name left as the caller set it. A name must be a plain or system variable
// (43 otherwise) that exists (65) outside a local level (38).
// Frequency mode: an absent argument or the number 1 is frequency 1 (name
// emptied, *given false); another number 16; a list value that is no list
// variable's name 43. The temporary frequency list is gone on return.
int PrgGetListArgumentName(const char** position, PrgListName* list, bool* given, uint8_t* flags, bool required,
                           bool frequency);

// Mode 2: the argument must name a list (43 otherwise; *kind the variable's
// kind). Mode 1: a list or a number variable by name, else the argument's
// value: a finite real (infinity only with allowInfinity), a complex 16, a
// list value 38 when its name is in a local level else 43, other kinds 43.
int PrgReadNumberOrList(const char** position, PrgArgSlot* value, uint8_t* buffer, int* kind, uint8_t* flags,
                        int mode, PrgListName* list, bool allowInfinity);

// A frequency. listForm: a list name or the number 1 (name emptied, *isList
// 0), as PrgGetListArgumentName's frequency mode; else a real number that
// must be there (2; complex 16, other kinds 32).
int PrgReadFreqOrCount(const char** position, PrgArgSlot* value, PrgListName* list, uint8_t* flags, bool* isList,
                       bool listForm);

// A variable as a number or a list: returns its kind (1 for a finite number
// or a stored expression that evaluates to one, else the store type) and sets
// *code (0, the error value's code, 14 unreadable, 43 not a finite real).
int PrgLookupNumberOrList(const char* folder, const char* name, DecimalNumber* value, int* code);

// On/Off by the raw text: absent Off, the On or Off token, anything else 2.
int PrgReadOnOff(const char** position, uint8_t* flags, bool* on);

// A frequency value: absent 1 (2 without allowList); with allowList a real
// must be 1 (undefined 43, an error value its code, another number 16) and a
// list value is stored under temporary (folder and name) with *isList set;
// complex 16, other kinds 32.
int PrgReadFreqValue(const char** position, PrgArgSlot* value, uint8_t* buffer, const PrgListName& temporary,
                     uint8_t* flags, bool* isList, bool allowList);

// A mark keyword by its raw text: absent 1 (Square), the Square, Cross, Ldot
// or Dot token 1 to 4, anything else 2 (the mark left as it was).
int PrgReadMarkType(const char** position, uint8_t* flags, int* mark);

// A list of the statistics engine given by name: with given, the list named
// must exist (65) and be a list (43), and list takes over its folder and
// name; without it nothing happens. 0 or the code.
struct PrgStatListRef;
int PrgReadStatList(PrgStatListRef* list, const PrgListName& name, bool given);
