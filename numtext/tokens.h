// The command token table: names of the two-byte command, function and
// system-variable tokens, and the lookups the rest of the software makes in it.
#pragma once

#include <cstdint>

// 16-bit token of the name of the given byte length, 0 when not found, 1 for a
// graph-function name; index receives the entry's position when found.
uint16_t TokenFromName(const char* name, int length, int* index);

// Stored form of a variable name: true (and the zero-terminated two-byte token
// in out) for a system variable or graph-function name; false for an ordinary
// name, of which at most 8 bytes are copied to out.
bool NameToTokenText(const char* name, char* out);
