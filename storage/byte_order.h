// Conversion of variable data between the handheld's byte order (big-endian) and ours.
//
// Every routine converts in place and in both directions. toHost 1 means the data are in the
// handheld's order and become ours; 0 the reverse. Counts, sizes, offsets and kind words that
// show the way are always used in our order, so converting twice with opposite flags gives
// back the bytes as they were.
//
// Unlike the handheld, which trusts every count it finds, each routine here bounds every
// access by the bytes it was given: data whose counts or offsets point outside them are
// "damaged", are left exactly as they were, and make the routine fail. Expression data are
// converted by the converter that the algebra engine installs in storage/stored_expr_hook.h
// (an expression it refuses, or one that would not convert back to the same bytes, is damaged
// too); without one they are left as they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/mcs_image.h"

// Result of converting one variable.
enum class McsSwapResult : uint8_t {
  kConverted,    // converted, or of a type that needs no conversion
  kUnknownType,  // type not in the table: left unchanged
  kDamaged,      // its counts or offsets lead outside its size: left unchanged
};

// A variable whose data cannot be converted, kept exactly as its image held them: its folder
// and name (texts of at most 8 bytes), its type and its data bytes. Such a variable is known by
// its type and bytes: a copy of it, wherever it lies, is just as damaged, and one that has been
// overwritten or deleted is no longer there.
struct McsDamagedVariable {
  std::string folder;
  std::string name;
  uint8_t type = 0;
  std::vector<uint8_t> data;

  // Whether a variable of this type and these bytes is this damaged variable.
  bool Matches(uint8_t otherType, const uint8_t* otherData, uint32_t size) const;
};
using McsDamagedList = std::vector<McsDamagedVariable>;

// Converts every variable of every folder of the image (kMcsImageSize bytes; its directory
// pointers must be addresses in our order relative to kMcsVirtualBase). Every folder and
// variable that can be converted is converted. Variables of unknown types do not count as
// failures.
// Without damaged, the result is false when a folder's directory or a variable leads outside
// the image or a variable is damaged. With damaged, a variable that matches one of its
// entries is left as it is, a damaged variable is left as it is and added to it, and only a
// directory or variable that leads outside the image makes the result false.
bool McsSwapImageByteOrder(uint8_t* image, int toHost, McsDamagedList* damaged = nullptr);

// Converts one folder of image: its variable count, then each entry's offset and size, then
// each variable's data. False when the directory leads outside the image (nothing is changed
// then), a variable does, or (without damaged, as above) a variable is damaged.
bool McsSwapFolder(uint8_t* image, McsFolderEntry* folder, int toHost, McsDamagedList* damaged = nullptr);

// Converts one variable's data (size bytes). folderName and varName are 8-byte name fields (or
// shorter zero-terminated texts). 1 when converted or needing nothing (the variable "summary"
// of the folder "system" is never converted), 0 when the type is unknown or the data damaged.
int McsSwapVariableData(const char* folderName, const char* varName, uint8_t* data, uint8_t type, uint32_t size,
                        int toHost);

// The same with the reason of a failure.
McsSwapResult McsSwapVariable(const char* folderName, const char* varName, uint8_t* data, uint8_t type,
                              uint32_t size, int toHost);

// Converts data of a type by the type table: 1 when the type is in the table (even where its
// conversion does nothing) and the data fit, else 0.
int McsSwapByType(uint8_t* data, uint8_t type, uint32_t size, int toHost);

// The named records of type 78 ("LISTSYS", "STATCALC", "STATSYS"); others need nothing.
// 1, or 0 when damaged.
int McsSwapNamedRecord(const char* varName, uint8_t* data, uint32_t size, int toHost);

// Type 83 (a folder snapshot), 10 (list), 12 (matrix) and 80 (graph memory): 1, or 0 when damaged.
int McsSwapContainer(uint8_t* data, uint32_t size, int toHost);
int McsSwapList(uint8_t* data, uint32_t size, int toHost);
int McsSwapMatrix(uint8_t* data, uint32_t size, int toHost);
int McsSwapGraphMemory(uint8_t* data, uint32_t size, int toHost);
