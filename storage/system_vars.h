// System numbers and the layout version in "system", the upgrade of older images, snapshots of "system".
#pragma once

#include <cstdint>
#include <string>

#include "numtext/decimal.h"
#include "storage/mcs_image.h"

// Stored names of the system numbers the upgrade writes (two-byte tokens).
inline constexpr char kSysNameSmin3D[] = "\xE4\xD7";
inline constexpr char kSysNameSmax3D[] = "\xE4\xD8";
inline constexpr char kSysNameTmin3D[] = "\xE4\xD9";
inline constexpr char kSysNameTmax3D[] = "\xE4\xDA";
inline constexpr char kSysNameAngleUnit[] = "\xE4\xDB";
inline constexpr char kSysNameOsVersion[] = "_osver";

// The 12 bytes of the system number name (a stored name) into *value: McsReadBytes' result.
McsError McsGetSystemNumber(const char* name, DecimalNumber* value);

// Overwrites an existing system number only: McsWriteBytes' result (0x30 when
// missing, nothing created).
McsError McsSetSystemNumber(const char* name, const DecimalNumber* value);

// Creates or replaces the system number (type 1, 12 bytes): McsWriteVariable's result.
McsError McsStoreSystemNumber(const char* name, const DecimalNumber* value);

// The current layout version, 3.0005.
DecimalNumber SysCurrentOsVersion();

// Writes "_osver": overwrites it when it exists (replacing it when it is too
// short for a number), else creates it (trying an overwrite when the creation
// fails). 1 on success, 0 on failure (a locked "_osver", full memory).
int McsWriteOsVersion(const DecimalNumber* version);

// McsWriteOsVersion of the current version.
void McsSetDefaultOsVersion();

// "_osver", or 2 when it is missing or unreadable.
DecimalNumber McsReadOsVersion();

// Brings the current image's system data from its stored version up to the
// current one: set-up flags, the "Runcas" registry list, the 3-D view-window
// bounds by angle unit, then the version. The individual writes' failures are
// ignored; an image already current only reloads its flags and rewrites the version.
void SysUpgradeSystemData();

// Sets *name to the current folder's name: 0, or 1 (and an empty name) when
// there is no image or its header names no current folder.
int McsGetCurrentFolderString(std::string* name);

// Writes the snapshot of "system" (its region, its variable count, a zero word)
// as a type-83 variable name in folder. The store's error; 0x46 when folder
// is "system" itself, which the snapshot could not describe.
McsError McsSaveSystemFolder(const char* folder, const char* name);

// Replaces "system" by the snapshot in folder/name and reloads the set-up
// flags. A snapshot that is missing, of another type, too large for the free
// memory (0x5F) or whose directory does not describe its bytes exactly
// (kMcsErrRecordMismatch) is refused before "system" is touched; a snapshot
// kept in "system" itself is refused with 0x46. After "system" has been
// cleared a failure leaves it empty.
McsError McsRestoreSystemFolder(const char* folder, const char* name);

// The same from snapshot bytes held outside the image (size bytes: the
// region, its count as a 32-bit little-endian word, a zero word), checked the
// same way before "system" is touched.
McsError McsRestoreSystemSnapshot(const uint8_t* data, uint32_t size);
