// Folders of the store, the 40 local-folder levels, and where a variable named without a
// folder is read from and written to.
//
// Names are zero-terminated handheld texts of which at most 8 bytes count; an empty name gives
// kMcsErrInvalidName. Name and folder buffers that receive a name hold at least 9 bytes.
// Outputs passed as pointers are optional unless said otherwise.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"
#include "storage/mcs_image.h"

// Finds a folder by name, scanning indexes 1 to 134: 0xF0 empty name, 0x40 not found.
McsError McsFindFolder(const char* name, McsFolderEntry** entry = nullptr, int* index = nullptr);
// Takes the first unused entry from index 1 and writes only its name (no memory moves):
// 0x42 the name exists, 0x43 table full.
McsError McsCreateFolder(const char* name, int* index = nullptr);
// 0x40; 0x46 reserved (index below 3 or above 89); 0x47 locked; 0x45 not empty; 0x48 current
// folder; 0xFF damaged table.
McsError McsDeleteFolder(const char* name);
// 0x40, 0x46, 0x47, 0x42 new name exists, 0x49 the folder holds a protected variable.
McsError McsRenameFolder(const char* oldName, const char* newName);
// 0x40; 0x46 for "@APLWORK", the local levels and the reserved folders above them.
McsError McsSetCurrentFolder(const char* name, McsFolderEntry** entry = nullptr, int* index = nullptr);
// name (optional, 9 bytes) receives the current folder's name, terminated. Always 0.
McsError McsGetCurrentFolder(char* name, McsFolderEntry** entry = nullptr, int* index = nullptr);

McsError McsGetFolderFlags(const char* name, uint8_t* flags);
McsError McsSetFolderFlags(const char* name, uint8_t flags);
// Folder flag 0x01 and flag 0x01 of every variable that is not protected.
McsError McsLockFolder(const char* name);
McsError McsUnlockFolder(const char* name);
// Folder flag 0x01, then McsLockVariable / McsUnlockVariable on each variable in directory
// order, stopping at the first failure (0x34), which is returned.
McsError McsLockFolderAndVars(const char* name);
McsError McsUnlockFolderAndVars(const char* name);
// Marks of the Variable Manager; the store only keeps them.
McsError McsSetFolderMark80(const char* name);        // folder and its variables
McsError McsClearFolderMark80(const char* name);
McsError McsSetFolderVarsMark80(const char* name);    // variables only
McsError McsClearFolderVarsMark80(const char* name);
void McsSetMark80AllFolders();                         // every used folder of indexes 2 to 89
void McsClearMark80AllFolders();
McsError McsSetFolderMark40(const char* name);
void McsClearAllFolderMarks40();
// 1 for "main", "system", "library" and "eNbk", else 0.
int McsIsReservedFolderName(const char* name);

// Deletes every variable of the folder at once, locked and protected ones alike.
McsError McsClearFolder(const char* name);
McsError McsDeleteFolderAndContents(const char* name);

// Local levels. Level 0 as an argument means the innermost open level.
// Opens one more level: name (9 bytes) gets its folder's name; 0x70 when 40 are open.
McsError McsPushLocalFolder(char* name = nullptr, int* previousLevel = nullptr, int* index = nullptr);
// Clears the level's folder; with level 0 also closes it. 0x44 above 40, 0x71 none open.
McsError McsPopLocalFolder(int level);
void McsClearLocalFolders();  // clears all 40 levels and closes them
// *level (0 = innermost, replaced by it) -> its folder's name: 0x44 above 40, 0x71 none open.
McsError McsGetLocalFolderName(int* level, char* name);
// buffer (at least 9 bytes) = "@LOCAL" + level; a level above 40 is written as 0.
void McsMakeLocalFolderName(char* buffer, int level);
// Makes the variable exist in the innermost level, as a number holding the "declared but
// unset" error value when it is new. 0x71 when no level is open.
McsError McsDeclareLocalVariable(const char* name, int* level = nullptr, int* index = nullptr);

// Read resolution: an explicit folder (any failure 0x30); a system variable's name goes to
// "system" under its stored form; else the innermost local level, the current folder, then
// "library". folder and name (9-byte buffers) receive what was used.
McsError McsResolveFetchFolder(char* folder, char* name, uint8_t* type = nullptr, McsVarEntry** entry = nullptr,
                               uint8_t** data = nullptr, uint32_t* size = nullptr);
// Write resolution: an explicit folder; "system" for a system variable; the innermost local
// level when the variable exists there (0x73 when it does not and storeLocalOnly is set);
// else the current folder.
McsError McsResolveStoreFolder(char* folder, char* name);
// McsResolveFetchFolder and McsFindVariable; -1 in place of 0 when found in a local level.
int McsFindResolvedVariable(char* folder, char* name, uint8_t* type = nullptr, uint8_t** data = nullptr,
                            uint32_t* size = nullptr);
// Reads a number: 0x80 not type 1, 0x81 not 12 bytes.
McsError McsFetchNumber(char* folder, char* name, DecimalNumber* value);
// Writes a number (type 1, 12 bytes) / a complex number (type 2, value[0] real, value[1]
// imaginary) where store resolution says.
McsError McsStoreNumber(char* folder, char* name, const DecimalNumber* value);
McsError McsStoreComplex(char* folder, char* name, const DecimalNumber* value);
