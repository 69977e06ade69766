// System initialisation that keeps the user's context (screen snapshot, Main's
// history, "StupFLG2"), the saved "system" record, the packed eNotebook mode,
// the saved current folder, and the application panes of the screen.
#pragma once

#include <cstdint>

#include "storage/mcs_image.h"
#include "storage/sys_services.h"

// Puts the system data back to the initial state. When "@REV2"/"InitSys" holds
// the "system" folder of an earlier initialisation of the same version, that
// is restored; otherwise "system" is cleared and every application's data is
// reset, keeping "eScreen" (parked in "@APLWORK"), "@APLWORK"/"History" and
// the bytes of "@REV3"/"StupFLG2", and the new "system" is saved as
// "InitSys". Returns 0 or the McsError of the step that failed; a failure
// puts the parked variables back where they were. A history that cannot be
// set aside (no free memory for its rename) is such a failure: "system" and
// the history stay as they were.
McsError InitSys();

// Saves "system" as "@REV2"/"PackData" and the current folder, initialises,
// then creates the folder "eNbk" (or takes the one there) and makes it
// current. Stops at the first failure and returns it; a failure before the
// initialisation is done puts "system" and the current folder back and
// leaves no "PackData".
McsError SysEnterPackMode();
// Puts "system" back from "PackData" (keeping "eScreen"), restores the current
// folder, clears "@REV2" and deletes "eNbk" with its contents. Every step runs
// and the first failure is returned, except that nothing happens when
// "eScreen" cannot be parked. A "PackData" that could not be restored is kept,
// and so is the rest of "@REV2".
McsError SysLeavePackMode();

// Writes the current folder's name as "@REV3"/"SaveCtxt" (type 5, 8 bytes).
McsError SysSaveContext();
// When "SaveCtxt" holds a name: makes that folder current, or "main" when it
// is gone; then deletes "SaveCtxt". Returns the setting of the folder's result.
McsError SysRestoreContext();

// Moves "system"/name to "@APLWORK" (replacing one there) and back, keeping
// its flags (a locked variable is moved as well). 0 when there was nothing to
// move.
McsError SysParkSystemVariable(const char* name);
McsError SysUnparkSystemVariable(const char* name);
// When folder/oldName exists: deletes newName and renames oldName to it.
McsError SysRenameIfPresent(const char* folder, const char* oldName, const char* newName);
// When the source exists: deletes the target and copies the source to it.
McsError SysCopyIfPresent(const char* sourceFolder, const char* sourceName, const char* targetFolder,
                          const char* targetName);

// Copies "StupFLG2" to "@REV2"/"StupCPY2" and, with withFirst, "StupFLG1" to
// "StupCPY1"; the first failure.
McsError SysBackupSetupFlags(bool withFirst);
// The copies back ("StupCPY1" only with withFirst), then StupLoadFlags.
McsError SysRestoreSetupFlags(bool withFirst);
// Deletes "StupCPY2" and "StupCPY1".
void SysDeleteSetupBackups();
McsError SysRestoreAndDeleteSetupBackups(bool withFirst);

// Stores the text as "Answer" through the algebra engine, which installs the
// hook at start-up (SysAnswerStoreHook, sys_services.h); null removes it.
void SysSetAnswerStoreHook(SysAnswerStoreHook hook);
// Stores "0" as "Answer"; without markChanged the change bits are put back
// afterwards, so no client sees the change. Without a hook nothing is stored
// and the result is 1.
int SysResetAnswer(bool markChanged);

// The "system" folder as a type-78 record: a 32-bit big-endian region length,
// the region in the handheld's byte order, the variable count as a 32-bit
// big-endian word and a zero word. The record is exactly that long. 0, the
// store's error, or kMcsErrInternal when "system" cannot be converted.
McsError SysSaveSystemRecord(const char* folder, const char* name);
// Replaces "system" by such a record, keeping "eScreen", and reloads the
// set-up flags: 0xFF for a length of 0, 0x5F when memory cannot hold it,
// kMcsErrRecordMismatch for a record that is too short or whose region does
// not describe its bytes (then "system" is untouched), 0x33 for another type.
McsError SysRestoreSystemRecord(const char* folder, const char* name);

// Rectangles on the screen, both corners inclusive.
struct SysRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const SysRect&) const = default;
};
inline constexpr int kSysScreenWidth = 160;
inline constexpr int kSysScreenHeight = 240;
// The application area, its upper and its lower half on a screen of width x
// height: full (1, 33, w - 2, h - 13); with k = (h - 50) / 2, upper
// (1, 33, w - 2, 33 + k) and lower (1, 37 + k, w - 2, 37 + 2k).
SysRect SysPaneRect(int which, int width, int height);
inline constexpr int kSysPaneFull = 0;
inline constexpr int kSysPaneUpper = 1;
inline constexpr int kSysPaneLower = 2;
// The three on the handheld's 160 x 240 screen.
SysRect SysGetFullPaneRect();
SysRect SysGetUpperPaneRect();
// The pane of a dialog that takes a typed name: the upper pane, so that the
// soft keyboard below stays usable.
SysRect SysGetDialogPaneRect();
SysRect SysGetLowerPaneRect();
