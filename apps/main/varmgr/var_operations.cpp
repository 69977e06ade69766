// The Variable Manager's commands on main memory.
#include "apps/main/varmgr/var_operations.h"

#include <cstring>
#include <string>

#include "apps/main/varmgr/var_rows.h"
#include "math2d/widgets/folder_choice_dialog.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/sys_services.h"

namespace {

// Messages.
constexpr int kMsgDelete = 123;
constexpr int kMsgCreateFolder = 174;
constexpr int kMsgFolderPrompt = 129;
constexpr int kMsgDeleteFolders = 184;
constexpr int kMsgCantDelete = 185;
constexpr int kMsgRenameFolder = 186;
constexpr int kMsgCantRename = 187;
constexpr int kMsgCantLock = 188;
constexpr int kMsgCantUnlock = 189;
constexpr int kMsgCantCreate = 190;
constexpr int kMsgCopyPrompt = 192;
constexpr int kMsgCantCopy = 193;
constexpr int kMsgMovePrompt = 194;
constexpr int kMsgCantMove = 195;
constexpr int kMsgDeleteVariables = 196;
constexpr int kMsgRenameVariable = 197;
constexpr int kMsgMove = 136;
constexpr int kMsgCopy = 45;
// Reasons.
constexpr int kReasonMemory = 353;
constexpr int kReasonLocked = 357;
constexpr int kReasonExists = 358;
constexpr int kReasonReserved = 361;
constexpr int kReasonNotEmpty = 381;
constexpr int kReasonInUse = 386;
constexpr int kReasonTooManyFolders = 420;
constexpr int kReasonCurrentFolder = 121;

// Used for boxes whose answer decides whether the work goes on; kStyleSingle is for boxes that
// merely report, whose answer is dropped.
constexpr int kStyleLoop = 0x422;
constexpr int kStyleSingle = 0x22;
// The tick bit of a flag byte. The store's entries carry it and the listings copy the whole byte
// into their records, so the same mask tests both.
constexpr uint8_t kTick = 0x80;
constexpr uint8_t kLock = 0x01;
constexpr int kNameBytes = 8;
// Folder deletion looks at records 0 to 87; locking adds one to this limit and so reaches 89, the
// full capacity of a folder list (1958 / 22).
constexpr int kFolderLoopLimit = 88;

// A stored name of 8 bytes has no terminator inside its field, so the length is capped before the
// string is built. Null gives an empty string.
std::string Name8(const char* name) { return name ? std::string(name, strnlen(name, kNameBytes)) : std::string(); }

int Box(int title, const std::string& firstLine, int reason, int style) {
  SysMessageBox box;
  box.title = MsgGetText(title);
  box.firstLine = firstLine;
  box.text = MsgGetText(reason);
  box.style = style;
  return SysShowMessageBox(box);
}

// An item box of a loop: true when the user goes on.
bool ItemBox(int title, const std::string& name, int reason) {
  // Every answer other than kSysBoxOk counts as stopping.
  return Box(title, name, reason, kStyleLoop) == kSysBoxOk;
}

bool Confirm(int question) {
  SysMessageBox box;
  box.title = MsgGetText(kMsgDelete);
  box.text = MsgGetText(question);
  box.style = kStyleLoop;
  return SysShowMessageBox(box) == kSysBoxOk;
}

// With showFolder, folder "main" and name "x" give "main\x". Callers that work on several folders
// ask for this form, as the bare name would not tell which folder is meant.
std::string Shown(const char* folder, const std::string& name, bool showFolder) {
  return showFolder ? Name8(folder) + "\\" + name : name;
}

// The folder's directory entry i, or null (the pointers move with every change).
McsVarEntry* EntryAt(const char* folder, int i) {
  // The folder is looked up anew on each call, so a loop can change the store between calls. The
  // result holds only until the next change; i must not be negative, as only the upper end is
  // checked.
  McsFolderEntry* entry = nullptr;
  if (McsFindFolder(folder, &entry) != kMcsOk || !entry || i >= entry->count) return nullptr;
  return reinterpret_cast<McsVarEntry*>(McsAddrToPtr(entry->directory)) + i;
}

bool IsReservedFolder(const char* name) { return McsIsReservedFolderName(name) != 0; }

}  // namespace

// Deletes the ticked variables of the folder, going by the flags in the store and not by a
// listing, then the folder itself when deleteFolder is set. Answers 1 when a caller looping over
// folders may go on, also for a folder that is not found, and 0 when it must stop.
int VarMgrDeleteFolderVars(const char* folder, bool showFolder, bool deleteFolder) {
  McsFolderEntry* entry = nullptr;
  if (McsFindFolder(folder, &entry) != kMcsOk || !entry) return 1;
  // The starting count bounds the loop while the directory shrinks, so each original entry gets
  // one turn. With A ticked, B not and C ticked: step 0 deletes A and B slides to place 0, step 1
  // passes B and moves to place 1, step 2 deletes C there.
  const int steps = entry->count;
  int at = 0;
  for (int step = 0; step < steps; ++step) {
    McsVarEntry* v = EntryAt(folder, at);
    if (!v) break;
    if (!(v->flags & kTick)) {
      ++at;
      continue;
    }
    // Copied before the deletion, because v points into the directory that the deletion rearranges
    // and the name is still needed for the box.
    const std::string name(v->name, strnlen(v->name, kNameBytes));
    const McsError e = McsDeleteVariable(folder, name.c_str());
    if (e == kMcsOk) continue;  // the next entry moved into this place
    // The refused entry keeps its place, so it must be stepped over or the next turn would try it
    // again.
    ++at;
    if (e == kMcsErrVarLocked || e == kMcsErrVarProtected) {
      // Stopping here also skips the deletion of the folder; variables already deleted stay
      // deleted.
      if (!ItemBox(kMsgCantDelete, Shown(folder, name, showFolder), e == kMcsErrVarLocked ? kReasonLocked : kReasonInUse))
        return 0;
    } else {
      SysShowExceptionError(e);
    }
  }
  if (!deleteFolder) return 1;
  // Tried even when some variables were unticked or refused; the store's answer decides whether
  // the folder can go.
  const McsError e = McsDeleteFolder(folder);
  if (e == kMcsOk) return 1;
  int reason = 0;
  switch (e) {
    case kMcsErrFolderNotEmpty: reason = kReasonNotEmpty; break;
    case kMcsErrFolderReserved:
    case kMcsErrFolderLocked: reason = kReasonLocked; break;
    case kMcsErrFolderCurrent: reason = kReasonCurrentFolder; break;
    // An unexpected failure on the folder stops the caller's loop, whereas one on a variable above
    // is shown and the loop continues.
    default: SysShowExceptionError(e); return 0;
  }
  return ItemBox(kMsgCantDelete, Name8(folder), reason) ? 1 : 0;
}

// Locks or unlocks the ticked variables of the folder and, with setFolderFlag, the folder too. The
// answer has the same meaning as in VarMgrDeleteFolderVars: 0 means the user stopped.
int VarMgrLockFolderVars(const char* folder, bool lock, bool showFolder, bool setFolderFlag) {
  McsFolderEntry* entry = nullptr;
  if (McsFindFolder(folder, &entry) != kMcsOk || !entry) return 1;
  // Only bit 0 changes, so the tick survives: unlocking turns 0x81 into 0x80. It is written before
  // the variables are handled and stays so even if the user stops at one of them.
  if (setFolderFlag)
    entry->flags = static_cast<uint8_t>(lock ? (entry->flags | kLock) : (entry->flags & ~kLock));
  const int count = entry->count;
  for (int i = 0; i < count; ++i) {
    McsVarEntry* v = EntryAt(folder, i);
    if (!v) break;
    if (!(v->flags & kTick)) continue;
    const std::string name(v->name, strnlen(v->name, kNameBytes));
    const McsError e = lock ? McsLockVariable(folder, name.c_str()) : McsUnlockVariable(folder, name.c_str());
    if (e == kMcsOk) continue;
    if (e == kMcsErrVarProtected) {
      if (!ItemBox(lock ? kMsgCantLock : kMsgCantUnlock, Shown(folder, name, showFolder), kReasonInUse)) return 0;
    } else {
      SysShowExceptionError(e);
    }
  }
  return 1;
}

int VarMgrCreateFolder() {
  char name[kNameBytes + 1] = {};
  // The buffer holds 8 name bytes and a terminator. Any answer but OK ends without touching the
  // store.
  if (SysNameDialog(MsgGetText(kMsgCreateFolder), MsgGetText(kMsgFolderPrompt), name, kNameBytes, 0, sizeof name) !=
      kSysBoxOk)
    return 0;
  return VarMgrCreateFolderNamed(name);
}

// Answers 1 only when the folder was created. Each refusal is shown to the user before 0 is
// returned, so callers need no message of their own.
int VarMgrCreateFolderNamed(char* name) {
  if (SysCheckNameWithMessage(name)) return 0;
  int reason = 0;
  // Tested first, so a reserved name gets its own reason and never reaches McsCreateFolder.
  if (IsReservedFolder(name)) {
    reason = kReasonReserved;
  } else {
    const McsError e = McsCreateFolder(name);
    if (e == kMcsOk) return 1;
    if (e == kMcsErrFolderExists) {
      reason = kReasonExists;
    } else if (e == kMcsErrFolderTableFull) {
      reason = kReasonTooManyFolders;
    } else {
      SysShowExceptionError(e);
      return 0;
    }
  }
  Box(kMsgCantCreate, Name8(name), reason, kStyleSingle);
  return 0;
}

int VarMgrRenameFolder(const char* cursor) {
  if (!cursor || !cursor[0]) return 0;
  char renamed[kNameBytes + 1] = {};
  if (VarMgrRunDialog(new VarMgrRenameDialog(MsgGetText(kMsgRenameFolder), cursor, renamed, sizeof renamed)) !=
      kSysBoxOk)
    return 0;
  return VarMgrRenameFolderTo(cursor, renamed);
}

int VarMgrRenameFolderTo(const char* oldName, char* newName) {
  if (SysCheckNameWithMessage(newName)) return 0;
  const McsError e = McsRenameFolder(oldName, newName);
  switch (e) {
    // The marks are cleared only after a successful rename; each failure leaves them as they were.
    case kMcsOk: McsClearAllFolderMarks40(); return 1;
    // The box names the new name here, since that is the one already taken; for a locked folder it
    // names the old one.
    case kMcsErrFolderExists: Box(kMsgCantRename, Name8(newName), kReasonExists, kStyleSingle); return 0;
    case kMcsErrFolderReserved:
    case kMcsErrFolderLocked: Box(kMsgCantRename, Name8(oldName), kReasonLocked, kStyleSingle); return 0;
    case kMcsErrFolderHasProtected: Box(kMsgCantRename, Name8(newName), kReasonInUse, kStyleSingle); return 0;
    default: SysShowExceptionError(e); return 0;
  }
}

void VarMgrDeleteFolders(const VarMgrFolderRecord* records, int count, const char* cursor) {
  if (!Confirm(kMsgDeleteFolders)) return;
  VarMgrDeleteFoldersConfirmed(records, count, cursor);
}

// Works on the ticked records, or on the cursor's folder when none is ticked. Ticks on folders
// come from the listing as it was taken, while the variables inside are chosen by their current
// flags in the store.
void VarMgrDeleteFoldersConfirmed(const VarMgrFolderRecord* records, int count, const char* cursor) {
  bool anyTicked = false;
  // The list ends at count, at the limit or at the first record with an empty name, whichever
  // comes first.
  for (int i = 0; i < count && i < kFolderLoopLimit && records[i].name[0]; ++i) {
    if (!(records[i].flags & kTick)) continue;
    anyTicked = true;
    if (!VarMgrDeleteFolderVars(Name8(records[i].name).c_str(), true, true)) break;
  }
  if (!anyTicked && cursor && cursor[0]) VarMgrDeleteFolderVars(cursor, true, true);
  // Reached also after the user stopped the loop, so the marks are cleared in either case.
  McsClearAllFolderMarks40();
}

// Chooses its folders as the deletion does, but asks no question first and leaves the marks in
// place.
void VarMgrLockFolders(const VarMgrFolderRecord* records, int count, const char* cursor, bool lock) {
  bool anyTicked = false;
  for (int i = 0; i < count && i < kFolderLoopLimit + 1 && records[i].name[0]; ++i) {
    if (!(records[i].flags & kTick)) continue;
    anyTicked = true;
    if (!VarMgrLockFolderVars(Name8(records[i].name).c_str(), lock, true, true)) break;
  }
  if (!anyTicked && cursor && cursor[0]) VarMgrLockFolderVars(cursor, lock, true, true);
}

// Answers the number of ticked rows. If a row carries mark 0x40, its name goes to cursorName,
// which needs 9 bytes; with several such rows the last wins, with none the buffer is left
// untouched.
int VarMgrCountMarkedVars(const VarMgrVarList& list, char* cursorName) {
  int ticked = 0;
  for (int i = 0; i < list.count && i < static_cast<int>(list.records.size()); ++i) {
    const VarMgrVarRecord& r = list.records[static_cast<size_t>(i)];
    if (r.flags & kTick) ++ticked;
    if ((r.flags & 0x40) && cursorName) {
      std::memset(cursorName, 0, kNameBytes + 1);
      std::memcpy(cursorName, r.name, strnlen(r.name, kNameBytes));
    }
  }
  return ticked;
}

void VarMgrDeleteVariables(const char* folder, const VarMgrVarList& list, const char* cursor) {
  if (!Confirm(kMsgDeleteVariables)) return;
  VarMgrDeleteVariablesConfirmed(folder, list, cursor);
}

void VarMgrDeleteVariablesConfirmed(const char* folder, const VarMgrVarList& list, const char* cursor) {
  // The listing only tells whether anything is ticked; the deletion itself then walks the store's
  // directory. The cursor's variable is used only when no row is ticked.
  if (VarMgrCountMarkedVars(list, nullptr) > 0) {
    VarMgrDeleteFolderVars(folder, false, false);
  } else if (cursor && cursor[0]) {
    const McsError e = McsDeleteVariable(folder, cursor);
    if (e == kMcsErrVarLocked || e == kMcsErrVarProtected)
      ItemBox(kMsgCantDelete, Name8(cursor), e == kMcsErrVarLocked ? kReasonLocked : kReasonInUse);
    else if (e != kMcsOk)
      SysShowExceptionError(e);
  }
  McsClearFolderVarsMark40(folder);
}

void VarMgrLockVariables(const char* folder, const VarMgrVarList& list, const char* cursor, bool lock) {
  if (VarMgrCountMarkedVars(list, nullptr) > 0) {
    // The folder's own flag is left alone, and names are shown without the folder, since just one
    // folder is involved.
    VarMgrLockFolderVars(folder, lock, false, false);
    return;
  }
  if (!cursor || !cursor[0]) return;
  const McsError e = lock ? McsLockVariable(folder, cursor) : McsUnlockVariable(folder, cursor);
  if (e == kMcsErrVarProtected)
    ItemBox(lock ? kMsgCantLock : kMsgCantUnlock, Name8(cursor), kReasonInUse);
  else if (e != kMcsOk)
    SysShowExceptionError(e);
}

void VarMgrMoveCopyVariables(const char* folder, const VarMgrVarList& list, const char* cursor, bool move) {
  char target[FolderChoiceDialog::kResultBytes] = {};
  auto* chooser = new FolderChoiceDialog(target, MsgGetText(move ? kMsgMove : kMsgCopy),
                                         MsgGetText(move ? kMsgMovePrompt : kMsgCopyPrompt), true);
  if (VarMgrRunDialog(chooser) != kSysBoxOk) return;
  VarMgrTransferVariables(folder, list, cursor, target, move);
}

// Moves or copies the ticked rows, or else the cursor's variable, to target under the same names.
// The names come from the listing, so entries that a move takes out of the source folder do not
// shift the loop.
void VarMgrTransferVariables(const char* folder, const VarMgrVarList& list, const char* cursor, const char* target,
                             bool move) {
  // A transfer into the same folder does nothing, and this early return leaves the marks set.
  // folder must not be null, as it is compared without a check.
  if (!target || !target[0] || std::strncmp(folder, target, kNameBytes) == 0) return;
  const int title = move ? kMsgCantMove : kMsgCantCopy;
  // Answers whether to go on with the next variable: true after success or an unexpected error
  // already shown, otherwise the user's answer to the box.
  const auto transfer = [&](const std::string& name) {
    const McsError e = move ? McsMoveVariable(folder, name.c_str(), target, name.c_str())
                            : McsCopyVariable(folder, name.c_str(), target, name.c_str());
    switch (e) {
      case kMcsOk: return true;
      case kMcsErrVarLocked:
      case kMcsErrVarNotReplaceable: return ItemBox(title, name, kReasonLocked);
      case kMcsErrVarProtected: return ItemBox(title, name, kReasonInUse);
      case kMcsErrMemoryFull:
      case kMcsErrNoRoomToCopy: return ItemBox(title, name, kReasonMemory);
      default: SysShowExceptionError(e); return true;
    }
  };
  if (VarMgrCountMarkedVars(list, nullptr) > 0) {
    for (int i = 0; i < list.count && i < static_cast<int>(list.records.size()); ++i) {
      const VarMgrVarRecord& r = list.records[static_cast<size_t>(i)];
      if ((r.flags & kTick) && !transfer(Name8(r.name))) break;
    }
  } else if (cursor && cursor[0]) {
    transfer(Name8(cursor));
  }
  McsClearFolderVarsMark40(folder);
}

int VarMgrRenameVariable(const char* folder) {
  char old[kNameBytes + 1] = {};
  // The variable to rename is the one marked 0x40 in the store, not a name handed in; if none is
  // found, no dialog opens.
  if (McsFindVarWithMark40(folder, old) != kMcsOk) return 0;
  char renamed[kNameBytes + 1] = {};
  if (VarMgrRunDialog(new VarMgrRenameDialog(MsgGetText(kMsgRenameVariable), old, renamed, sizeof renamed)) !=
      kSysBoxOk)
    return 0;
  return VarMgrRenameVariableTo(folder, old, renamed);
}

// newName must be writable for the name check. Answers 1 only when the store accepted the rename,
// and only then is the folder's 0x40 mark cleared.
int VarMgrRenameVariableTo(const char* folder, const char* oldName, char* newName) {
  if (SysCheckNameWithMessage(newName)) return 0;
  const McsError e = McsRenameVariable(folder, oldName, newName);
  switch (e) {
    case kMcsOk: McsClearFolderVarsMark40(folder); return 1;
    case kMcsErrVarExists: Box(kMsgCantRename, Name8(newName), kReasonExists, kStyleSingle); return 0;
    case kMcsErrVarLocked: Box(kMsgCantRename, Name8(oldName), kReasonLocked, kStyleSingle); return 0;
    case kMcsErrVarProtected: Box(kMsgCantRename, Name8(oldName), kReasonInUse, kStyleSingle); return 0;
    case kMcsErrNoRoomToCopy: Box(kMsgCantRename, Name8(oldName), kReasonMemory, kStyleSingle); return 0;
    default: SysShowExceptionError(e); return 0;
  }
}
