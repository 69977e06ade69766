// The Variable Manager's commands on main memory: folders created, renamed,
// deleted, locked and unlocked; variables deleted, locked, unlocked, moved,
// copied and renamed. Each works on the ticked items when there are any,
// else on the item under the cursor, and reports through the store's boxes.
#pragma once

#include <cstdint>

#include "apps/main/varmgr/var_listing.h"

// The two walks over one folder's variables that the commands share; 1 to go
// on with the next folder, 0 when the user stopped.
// Deletes the ticked variables of folder (and then, when asked, the folder).
int VarMgrDeleteFolderVars(const char* folder, bool showFolder, bool deleteFolder);
// Locks or unlocks the ticked variables of folder (and, when asked, sets or
// clears the folder's own lock flag).
int VarMgrLockFolderVars(const char* folder, bool lock, bool showFolder, bool setFolderFlag);

// The folder window's commands. records: the window's folder list (count
// records); cursor: the folder under the cursor, null or empty for none.
// Create Folder: asks for the name; 1 when a folder was made.
int VarMgrCreateFolder();
// Creates the named folder, showing the reason of a refusal; 1 when made.
int VarMgrCreateFolderNamed(char* name);
// Rename Folder: the rename dialog, then VarMgrRenameFolderTo.
int VarMgrRenameFolder(const char* cursor);
int VarMgrRenameFolderTo(const char* oldName, char* newName);
// Delete (after the confirmation) and Lock / Unlock.
void VarMgrDeleteFolders(const VarMgrFolderRecord* records, int count, const char* cursor);
void VarMgrDeleteFoldersConfirmed(const VarMgrFolderRecord* records, int count, const char* cursor);
void VarMgrLockFolders(const VarMgrFolderRecord* records, int count, const char* cursor, bool lock);

// The variable list's commands on folder F. list: its rows as listed under
// the current filter; cursor: the variable under the cursor (may be empty).
// The number of ticked rows; the cursor row's name into cursorName (9 bytes)
// when there is one.
int VarMgrCountMarkedVars(const VarMgrVarList& list, char* cursorName);
void VarMgrDeleteVariables(const char* folder, const VarMgrVarList& list, const char* cursor);
void VarMgrDeleteVariablesConfirmed(const char* folder, const VarMgrVarList& list, const char* cursor);
void VarMgrLockVariables(const char* folder, const VarMgrVarList& list, const char* cursor, bool lock);
// Move and Copy: the folder chooser (every folder offered), then the
// transfer; choosing F itself does nothing.
void VarMgrMoveCopyVariables(const char* folder, const VarMgrVarList& list, const char* cursor, bool move);
void VarMgrTransferVariables(const char* folder, const VarMgrVarList& list, const char* cursor, const char* target,
                             bool move);
// Rename Variable: the variable with the cursor mark, the rename dialog, then
// VarMgrRenameVariableTo.
int VarMgrRenameVariable(const char* folder);
int VarMgrRenameVariableTo(const char* folder, const char* oldName, char* newName);
