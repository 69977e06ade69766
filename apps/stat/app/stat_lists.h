// List variables as the statistics application reads and writes them (elements counted from
// 1), and the statistics result variables of "system", named by one handheld character.
#pragma once

#include <cstdint>
#include <vector>

#include "numtext/decimal.h"

class StatCellValue;

// The stored name of the system list list1 to list6 (n = 1 to 6), the tokens 0xE4 0x5D to
// 0xE4 0x62; the empty text for other n.
const char* StatSystemListName(int n);

// Result codes.
inline constexpr int kStatErrorInsufficientMemory = 4;
inline constexpr int kStatErrorNonReal = 17;
inline constexpr int kStatErrorInvalidDataType = 32;
inline constexpr int kStatErrorInvalidReference = 33;
inline constexpr int kStatErrorLockedOrProtected = 47;

// ---------------------------------------------------------------------------
// List variables (type 10) of any folder

bool StaIsListVariable(const char* folder, const char* name);
// In "system" every list but list1 to list6 is protected; elsewhere a list is protected when
// it exists and is locked.
bool StaListIsProtected(const char* folder, const char* name);
int StaListCheckProtected(const char* folder, const char* name);
// Element count, -1 when missing or no list.
int StaListLength(const char* folder, const char* name);
// 0 and element m as a number; 17 a complex element, 32 another type, 33 no such element.
int StaListReadReal(const char* folder, const char* name, int m, DecimalNumber* value);
// Every element as a real into values: read at once when the list holds 12-byte reals one
// after another (each element read through the store is a search of the whole list), else element
// by element. 0 (an empty list gives no values), or StaListReadReal's code for the first element
// that is no real (33 for a missing list).
int StaListReadReals(const char* folder, const char* name, std::vector<DecimalNumber>* values);
// Element m into the cell (reals, complex numbers, texts and stored expressions that lie
// whole inside their element); false for other elements and a missing one.
bool StaListReadCell(const char* folder, const char* name, int m, StatCellValue* cell);
// Writes the cell as element m of an existing list, padding it with undefined reals up to m
// elements first; false for a cell of another kind, a missing list or a failed write.
bool StaListWriteCell(const char* folder, const char* name, int m, const StatCellValue& cell);
// The same for a real; a missing list is created with one element first (so only m = 1
// succeeds then).
bool StaListWriteReal(const char* folder, const char* name, int m, const DecimalNumber& value);
// Inserts the real as element m; when that fails for m = 1, creates the list with it.
bool StaListInsertReal(const char* folder, const char* name, int m, const DecimalNumber& value);
bool StaListDeleteElement(const char* folder, const char* name, int m);
// An empty list of reals: 0; 47 when the store reports the variable locked; 4 otherwise.
int StaListCreateEmpty(const char* folder, const char* name);
// False for "system"; else whether StaListCreateEmpty succeeded.
bool StaListCreateUnlessSystem(const char* folder, const char* name);
// 47 for "system" (nothing deleted); else 0, 47 when locked, 4 for another failure.
int StaListDelete(const char* folder, const char* name);

// ---------------------------------------------------------------------------
// Result variables: a code above 0xFF names the two-byte variable (high byte first), a smaller
// one the one-byte variable.

// name (at least 3 bytes) = the stored name of the code.
char* StaResultVarName(uint16_t code, char* name);
bool StaFindResultVar(uint16_t code, uint8_t* type);
// True and the number; false with the error value 14 when it is missing or unreadable, with
// the error value 32 when it has another type.
bool StaReadResultVar(uint16_t code, DecimalNumber* value);
// Overwrites an existing number (writing it anew when that fails) or creates one; false, and
// nothing changed, when the variable exists with another type.
bool StaWriteResultVar(uint16_t code, const DecimalNumber& value);
int StaDeleteResultVar(uint16_t code);
// Element count when the variable is a list, else 0.
int StaResultListLength(uint16_t code);
bool StaResultListReadReal(uint16_t code, int m, DecimalNumber* value);
