// The listing of the store's folders that the folder choice dialog and the
// set-up dialogs show. The Variable Manager implements it and installs it at
// start-up; with none installed every listing is empty.
#pragma once

#include <cstdint>

// One record: the folder's 8-byte name first, then its flag byte, a spare
// byte and the count text; a record whose first byte is 0 ends the list.
constexpr int kFolderRecordBytes = 22;
// Room for 89 records (88 folders and "library").
constexpr int kFolderListBytes = 1958;
constexpr int kFolderListMaxRecords = kFolderListBytes / kFolderRecordBytes;

// Fills buffer (kFolderListBytes) and answers the number of records.
using VarMgrListFoldersFn = uint16_t (*)(uint8_t* buffer, int mode);
// Installs the listing; the previous one back.
VarMgrListFoldersFn VarMgrSetListFoldersHook(VarMgrListFoldersFn hook);
// Mode 0: "main" and the user folders; mode 1 adds "library". The buffer is
// zeroed first; without a listing installed, or with a count it does not
// hold, the answer is 0 records.
uint16_t VarMgrListFolders(uint8_t* buffer, int mode);
