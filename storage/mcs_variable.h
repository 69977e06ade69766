// Variables of the store: find, write, delete, copy, move, rename, byte operations, flags,
// marks, records and name normalisation.
//
// Folder and variable names are zero-terminated handheld texts; at most 8 bytes of each are
// used. An empty name gives kMcsErrInvalidName. Data addresses handed out are valid only until
// the next operation that writes to the store. Every operation returns 0 or an McsError code
// and leaves the image unchanged when it fails.
#pragma once

#include <cstdint>
#include <span>

#include "storage/mcs_image.h"

// Finds a variable. Outputs are optional. 0xF0 when the name, then the folder, is empty;
// 0x40 folder missing; 0x30 variable missing. Flags are not tested.
McsError McsFindVariable(const char* folder, const char* name, uint8_t* type = nullptr,
                         McsVarEntry** entry = nullptr, uint8_t** data = nullptr, uint32_t* size = nullptr);

// Creates the variable, or replaces an existing one in place (keeping its position, flags and
// marks). size: a non-zero multiple of 4; data: size bytes, or null for zeros; it may point
// into the image. 0x10 bad size; 0x32 locked; 0x34 protected; 0x35 existing type >= 0x40;
// 0x11 no room to grow; for a new variable 0x50 (no room for size + 20, checked before the
// names), 0xF0, 0x40, 0x53 (65535 variables).
McsError McsWriteVariable(const char* folder, const char* name, uint8_t type, uint32_t size, const void* data);

// One new variable of McsCreateVariables: a name (zero-terminated text), a type, size bytes of
// data (null for zeros; never inside the image).
struct McsNewVariable {
  const char* name;
  uint8_t type;
  uint32_t size;
  const void* data;
};

// Creates the variables in folder as McsWriteVariable would create them one by one, in one pass
// over the folder's region: the time grows with the bytes moved and the variables created, not
// with their product. The variables come in the order of their names (McsCompareNames), and
// every name is new to the folder. 0 or, with nothing changed: 0x10 a bad size; 0xF0 an empty
// name or folder; 0x40; 0x31 a name the folder has, or out of order or twice in the batch;
// 0x50 when the free area cannot hold every size + 20; 0x53 when the folder would pass 65535
// variables; 0xFF a directory whose data do not follow each other.
McsError McsCreateVariables(const char* folder, std::span<const McsNewVariable> variables);

// Deletes the named variables of folder as McsDeleteVariable would one by one, in one pass
// over the folder's region: a name it would refuse (empty, missing or named before, a locked or
// protected variable) is passed over and the others go. 0, or the code of the first name
// passed over. Refused with nothing changed: 0xF0 an empty folder name; 0x40; 0xFF a
// directory whose data do not follow each other.
McsError McsDeleteVariables(const char* folder, std::span<const char* const> names);

// Deletes a variable: 0x32 locked, 0x34 protected, 0xFF damaged directory.
McsError McsDeleteVariable(const char* folder, const char* name);

// Writes a plain copy of the source under the target name (a locked source may be copied;
// 0x34 for a protected one). The copy's flags are 0 when new, kept when it replaced one.
McsError McsCopyVariable(const char* sourceFolder, const char* sourceName, const char* targetFolder,
                         const char* targetName);

// Moves a variable: 0x32 locked, 0x34 protected, the target folder's find error, 0x5F when the
// free area is smaller than size + 20, the copy's error. The source is deleted only after the
// copy succeeded; a move onto itself returns 0 and changes nothing.
McsError McsMoveVariable(const char* sourceFolder, const char* sourceName, const char* targetFolder,
                         const char* targetName);

// Renames a variable by moving it through the work variable "val_ren" of "@APLWORK" (so it
// needs size + 20 free bytes and leaves its flags at 0). 0x30 old name missing, 0x32, 0x34,
// 0x31 new name exists. A failure of the second move puts the variable back.
McsError McsRenameVariable(const char* folder, const char* oldName, const char* newName);

// Byte operations on a variable's data (offset and count in bytes).
// Inserts count (a multiple of 4) bytes of fill / of source before offset (offset = size
// appends): 0x10, 0x32, 0x34, 0x11 no room, 0x12 offset above the size; count 0 does nothing.
McsError McsInsertFill(const char* folder, const char* name, uint32_t offset, uint32_t count, uint8_t fill);
McsError McsInsertBytes(const char* folder, const char* name, uint32_t offset, uint32_t count, const void* source);
// Overwrites count bytes at offset: 0x32, 0x34, 0x13 count above size, 0x15 offset at or past
// the end, 0x14 range past the end.
McsError McsWriteBytes(const char* folder, const char* name, uint32_t offset, uint32_t count, const void* source);
// Removes count (a multiple of 4) bytes at offset; all of them at offset 0 deletes the
// variable: 0x16, 0x32, 0x34, 0x18 offset above the size, 0x17 range past the end.
McsError McsRemoveBytes(const char* folder, const char* name, uint32_t offset, uint32_t count);
// Copies count bytes at offset out: 0x34 (no access), 0x19, 0x1B, 0x1A as for writes.
McsError McsReadBytes(const char* folder, const char* name, uint32_t offset, uint32_t count, void* destination);

// Flags and marks (no change bits). Lock and unlock refuse protected variables (0x34).
McsError McsGetVariableFlags(const char* folder, const char* name, uint8_t* flags);
McsError McsSetVariableFlags(const char* folder, const char* name, uint8_t flags);
McsError McsLockVariable(const char* folder, const char* name);
McsError McsUnlockVariable(const char* folder, const char* name);
int McsIsVariableLocked(const char* folder, const char* name);  // 1 when it exists and is locked
McsError McsClearNoAccessFlag(const char* folder, const char* name);
McsError McsSetNoWriteFlag(const char* folder, const char* name);
McsError McsClearNoWriteFlag(const char* folder, const char* name);
void McsClearAllNoWriteFlags();
McsError McsClearProtectFlags(const char* folder);
McsError McsSetVarMark80(const char* folder, const char* name);
McsError McsClearVarMark80(const char* folder, const char* name);
McsError McsSetVarMark40(const char* folder, const char* name);
McsError McsClearFolderVarsMark40(const char* folder);
// name (9 bytes, zero-filled first) = the first variable in directory order with mark 0x40;
// 0x30 when none.
McsError McsFindVarWithMark40(const char* folder, char* name);

// McsWriteVariable with zeroed data; *data (optional) receives their address.
McsError McsCreateZeroedVariable(const char* folder, const char* name, uint8_t type, uint32_t size,
                                 uint8_t** data = nullptr);

// Variables of a type in a folder (0 when the folder is missing).
int McsCountVariablesOfType(const char* folder, uint8_t type);
inline constexpr int kMcsListLimit = 300;
// Writes the names of at most 300 matching variables, in directory order, into 9-byte slots of
// buffer (the caller zero-fills it); returns how many.
int McsListVariablesOfType(const char* folder, uint8_t type, char* buffer);

// Checks a name a user typed, with the handheld's general error codes: 35 a command or system
// variable name, 38 empty or badly formed, 39 longer than 8 bytes, 0 usable. A single two-byte
// letter is rewritten in place as its one-byte form (the buffer holds at least 3 bytes).
int McsNormaliseName(char* name);

// Writes a record of size bytes, padded with zeros to a multiple of 4: overwritten in place
// (flags not checked) when it exists with that size and type, else deleted and written anew;
// 0x50, with the old record kept, when the new one would not fit even in the old one's place.
McsError McsWriteRecord(const char* folder, const char* name, uint8_t type, uint32_t size, const void* data);

// Deletes the folder's variables one by one from the first, unlocking each first when unlock
// is set. A failure is kept as the result and the same first variable is tried again, so
// nothing after an undeletable first variable goes. 0x40 for an empty or missing folder.
McsError McsDeleteAllVariables(const char* folder, bool unlock);

// Reads the header of a type-78 record. Returns 1 when the variable is not found, 0x33 when it
// is not type 78. mode 0: compares its first length bytes with buffer (0x5F shorter, 0xA1
// different); mode 1: copies its first length bytes into buffer (0x5F shorter); mode 2:
// checks the header (0xA1 malformed) and copies its two strings into buffer and second (each
// at least 20 bytes).
int McsReadRecordHeader(uint8_t* buffer, uint32_t length, const char* folder, const char* name, char* second,
                        int mode);
int McsReadRecordNames(const char* folder, const char* name, char* buffer, char* second);
