// Short questions about one variable that the applications and the interpreter ask: exists,
// overwritable, its type, its data.
#pragma once

#include <cstdint>

// 1 when McsFindVariable finds the variable, else 0.
int McsVarExists(const char* folder, const char* name);

// 0 when the variable is missing, or exists unlocked with a type below 0x40 (so a store
// dialog may overwrite it). Otherwise shows the error box of 47 ("Locked or Protected") and
// answers 1: pictures (77) and graph memories (80) are never overwritten that way.
int McsVarRefuseLocked(const char* folder, const char* name);

// The variable's type byte, 0 when it does not exist.
uint8_t McsGetVarType(const char* folder, const char* name);

// The address of the variable's data, null when it does not exist; valid until the store
// next changes.
uint8_t* McsGetVarData(const char* folder, const char* name);

// The application name (at most 12 bytes) and data type (at most 8 bytes)
// that the stream header at the start of a document variable (type 78)
// names, each zero-terminated into 13 and 9 bytes: 0; 1 when the variable
// is missing, 51 when it has another type, 161 when its data does not begin
// with a stream header. Nothing past the variable's data is read.
inline constexpr int kMcsMemoMissing = 1;
inline constexpr int kMcsMemoOtherType = 51;
inline constexpr int kMcsMemoNoHeader = 161;
int McsReadMemoInfo(const char* folder, const char* name, char* application, char* dataType);
