// Folders, local-folder levels and the resolution of variables named without a folder.
#include "storage/mcs_folder.h"

#include <cstring>

#include "numtext/mbtext.h"
#include "numtext/tokens.h"
#include "storage/mcs_internal.h"
#include "storage/mcs_text.h"
#include "storage/mcs_variable.h"

using namespace mcs_internal;

namespace mcs_internal {

// Turns the name into its stored form and scans the table from index 1; the first match wins. The
// index is written only on success.
McsError FindFolder(const char* name, int* index) {
  char name8[kMcsNameSize];
  if (!McsMakeName(name8, name)) return kMcsErrInvalidName;
  // Every read and write of a variable starts here: the first byte settles most entries (and
  // every unused one) before the full comparison; the name is never empty.
  const uint8_t* table = Img() + kMcsDataStart;
  for (int i = 1; i <= kMcsFolderCount; ++i) {
    // Entries of 16 bytes run downwards from kMcsDataStart, so index 1 lies right below it and
    // higher indexes lie at lower addresses.
    const char* entry = reinterpret_cast<const McsFolderEntry*>(table - 16 * i)->name;
    if (entry[0] != name8[0]) continue;
    if (McsCompareNames(name8, entry) == 0) {
      *index = i;
      return kMcsOk;
    }
  }
  return kMcsErrFolderNotFound;
}

}  // namespace mcs_internal

namespace {

bool IsEmpty(const char* text) { return !text || text[0] == 0; }
// Only folders in this range may be renamed or deleted.
bool IsUserFolder(int index) { return index >= kMcsFirstUserFolder && index <= kMcsLastUserFolder; }

// Finds the folder and hands its entry and index to fn, whose result is returned.
template <typename Fn>
McsError WithFolder(const char* name, Fn fn) {
  int index = 0;
  if (const McsError e = FindFolder(name, &index)) return e;
  return fn(Folder(index), index);
}

// Bits are set first and cleared second, so a bit given in both ends up cleared. The folder's own
// flags are left to the caller.
void SetVarFlags(McsFolderEntry* f, uint8_t set, uint8_t clear, bool skipProtected) {
  McsVarEntry* dir = Dir(f);
  for (int i = 0; i < f->count; ++i) {
    if (skipProtected && (dir[i].flags & kMcsProtected)) continue;
    dir[i].flags = static_cast<uint8_t>((dir[i].flags | set) & ~clear);
  }
}

McsError ChangeFolderFlags(const char* name, uint8_t set, uint8_t clear) {
  return WithFolder(name, [&](McsFolderEntry* f, int) {
    f->flags = static_cast<uint8_t>((f->flags | set) & ~clear);
    return kMcsOk;
  });
}

// Locks or unlocks the folder, then each variable until a protected one.
McsError LockFolderAndVars(const char* name, bool lock) {
  return WithFolder(name, [&](McsFolderEntry* f, int) {
    f->flags = static_cast<uint8_t>(lock ? f->flags | kMcsLocked : f->flags & ~kMcsLocked);
    McsVarEntry* dir = Dir(f);
    for (int i = 0; i < f->count; ++i) {
      // The stop undoes nothing: the folder and the variables before the protected one keep their
      // new state. McsLockFolder and McsUnlockFolder skip such variables and go on instead.
      if (dir[i].flags & kMcsProtected) return kMcsErrVarProtected;
      dir[i].flags = static_cast<uint8_t>(lock ? dir[i].flags | kMcsLocked : dir[i].flags & ~kMcsLocked);
    }
    return kMcsOk;
  });
}

// The used folders that the Variable Manager lists: "main" and the user folders.
template <typename Fn>
void ForEachListedFolder(Fn fn) {
  for (int i = kMcsFolderMain; i <= kMcsLastUserFolder; ++i) {
    if (IsUsed(Folder(i))) fn(Folder(i));
  }
}

// Innermost open level, or 0 (none, or a header that counts more levels than exist).
int InnermostLevel() {
  const int level = Hdr()->localLevel;
  return level <= kMcsLocalLevels ? level : 0;
}

// Empties a folder but keeps its name and table entry. Locks and protection are dropped, not
// obeyed, and an empty folder is unlocked as well.
McsError ClearFolderAt(int index) {
  McsFolderEntry* f = Folder(index);
  f->flags &= static_cast<uint8_t>(~kMcsLocked);
  SetVarFlags(f, 0, kMcsLocked | kMcsProtected, false);
  if (f->count == 0) return kMcsOk;
  McsVarEntry* dir = Dir(f);
  uint32_t length = 0;
  // Each variable takes 20 bytes of directory plus its data, so sizes 12 and 52 make 32 + 72 =
  // 104. The sum must be complete before CloseGap, which removes the directory it is read from.
  for (int i = 0; i < f->count; ++i) length += 20 + dir[i].size;
  McsMarkAllChanged();
  CloseGap(DirOff(f), length, index);
  // Set only after the gap is closed; the count and the region length must agree for
  // McsCheckFolder.
  f->count = 0;
  return kMcsOk;
}

void CopyName(char* buffer, const char* text) { MbStrCopyBounded(buffer, kMcsNameBufferSize, text); }

}  // namespace

McsError McsFindFolder(const char* name, McsFolderEntry** entry, int* index) {
  int found = 0;
  if (const McsError e = FindFolder(name, &found)) return e;
  if (entry) *entry = Folder(found);
  if (index) *index = found;
  return kMcsOk;
}

// Gives out the lowest unused index. The duplicate check comes first, since FindFolder would only
// ever reach the first of two equal names.
McsError McsCreateFolder(const char* name, int* index) {
  char name8[kMcsNameSize];
  if (!McsMakeName(name8, name)) return kMcsErrInvalidName;
  int existing = 0;
  if (FindFolder(name, &existing) == kMcsOk) return kMcsErrFolderExists;
  // The bound is exclusive, so the last table entry is not handed out.
  for (int i = 1; i < kMcsFolderCount; ++i) {
    McsFolderEntry* f = Folder(i);
    if (!IsUsed(f)) {
      // Only the name is written: an unused entry keeps its directory pointer, and McsDeleteFolder
      // leaves it with no variables and cleared flags.
      std::memcpy(f->name, name8, kMcsNameSize);
      if (index) *index = i;
      return kMcsOk;
    }
  }
  return kMcsErrFolderTableFull;
}

McsError McsDeleteFolder(const char* name) {
  return WithFolder(name, [](McsFolderEntry* f, int index) {
    if (!IsUserFolder(index)) return kMcsErrFolderReserved;
    if (f->flags & kMcsLocked) return kMcsErrFolderLocked;
    if (f->count != 0) return kMcsErrFolderNotEmpty;
    if (index == CurrentFolderIndex()) return kMcsErrFolderCurrent;
    // A folder's region ends where that of the index below begins, so an empty folder must have
    // the same directory pointer as its neighbour. If not, the table is inconsistent and nothing
    // is changed.
    if (f->directory != Folder(index - 1)->directory) return kMcsErrInternal;
    // Clearing the name frees the entry for McsCreateFolder. The directory pointer stays, because
    // the pointers of all entries must remain in order.
    std::memset(f->name, 0, kMcsNameSize);
    f->flags = 0;
    f->spare = 0;
    return kMcsOk;
  });
}

McsError McsRenameFolder(const char* oldName, const char* newName) {
  char new8[kMcsNameSize];
  // The new name is checked before the old folder is looked up, so a bad one is reported even when
  // the old folder does not exist.
  if (IsEmpty(oldName) || !McsMakeName(new8, newName)) return kMcsErrInvalidName;
  return WithFolder(oldName, [&](McsFolderEntry* f, int index) {
    if (!IsUserFolder(index)) return kMcsErrFolderReserved;
    if (f->flags & kMcsLocked) return kMcsErrFolderLocked;
    int other = 0;
    // The search includes the folder itself, so renaming it to its present name also answers that
    // the folder exists.
    if (FindFolder(newName, &other) == kMcsOk) return kMcsErrFolderExists;
    const McsVarEntry* dir = Dir(f);
    for (int i = 0; i < f->count; ++i) {
      if (dir[i].flags & kMcsProtected) return kMcsErrFolderHasProtected;
    }
    McsMarkAllChanged();
    std::memcpy(f->name, new8, kMcsNameSize);
    return kMcsOk;
  });
}

McsError McsSetCurrentFolder(const char* name, McsFolderEntry** entry, int* index) {
  return WithFolder(name, [&](McsFolderEntry* f, int found) {
    // The work folder and everything above the user folders, the local ones included, cannot
    // become current.
    if (found == kMcsFolderAplWork || found > kMcsLastUserFolder) return kMcsErrFolderReserved;
    McsMarkAllChanged();
    // The header holds the address of the table entry, not its index.
    Hdr()->currentFolder = McsPtrToAddr(f);
    if (entry) *entry = f;
    if (index) *index = found;
    return kMcsOk;
  });
}

McsError McsGetCurrentFolder(char* name, McsFolderEntry** entry, int* index) {
  const int current = CurrentFolderIndex();
  if (name) McsNameToText(name, Folder(current)->name);
  if (entry) *entry = Folder(current);
  if (index) *index = current;
  return kMcsOk;
}

McsError McsGetFolderFlags(const char* name, uint8_t* flags) {
  return WithFolder(name, [&](McsFolderEntry* f, int) {
    *flags = f->flags;
    return kMcsOk;
  });
}

// Replaces the whole flag byte, unlike ChangeFolderFlags, and leaves the variables' flags alone.
McsError McsSetFolderFlags(const char* name, uint8_t flags) {
  return WithFolder(name, [&](McsFolderEntry* f, int) {
    f->flags = flags;
    return kMcsOk;
  });
}

McsError McsLockFolder(const char* name) {
  return WithFolder(name, [](McsFolderEntry* f, int) {
    f->flags |= kMcsLocked;
    // Protected variables are passed over and keep their lock state, so this cannot fail once the
    // folder is found.
    SetVarFlags(f, kMcsLocked, 0, true);
    return kMcsOk;
  });
}

McsError McsUnlockFolder(const char* name) {
  return WithFolder(name, [](McsFolderEntry* f, int) {
    f->flags &= static_cast<uint8_t>(~kMcsLocked);
    SetVarFlags(f, 0, kMcsLocked, true);
    return kMcsOk;
  });
}

McsError McsLockFolderAndVars(const char* name) { return LockFolderAndVars(name, true); }
McsError McsUnlockFolderAndVars(const char* name) { return LockFolderAndVars(name, false); }

McsError McsSetFolderMark80(const char* name) {
  return WithFolder(name, [](McsFolderEntry* f, int) {
    f->flags |= kMcsMark80;
    // Protected variables are marked too; protection matters only for the lock functions and for
    // renaming.
    SetVarFlags(f, kMcsMark80, 0, false);
    return kMcsOk;
  });
}

McsError McsClearFolderMark80(const char* name) {
  return WithFolder(name, [](McsFolderEntry* f, int) {
    f->flags &= static_cast<uint8_t>(~kMcsMark80);
    SetVarFlags(f, 0, kMcsMark80, false);
    return kMcsOk;
  });
}

// Marks the variables and leaves the folder's own mark as it is, which is the difference from
// McsSetFolderMark80.
McsError McsSetFolderVarsMark80(const char* name) {
  return WithFolder(name, [](McsFolderEntry* f, int) {
    SetVarFlags(f, kMcsMark80, 0, false);
    return kMcsOk;
  });
}

McsError McsClearFolderVarsMark80(const char* name) {
  return WithFolder(name, [](McsFolderEntry* f, int) {
    SetVarFlags(f, 0, kMcsMark80, false);
    return kMcsOk;
  });
}

// The folders' own ticks with their variables', as McsSetFolderMark80 does for one.
void McsSetMark80AllFolders() {
  ForEachListedFolder([](McsFolderEntry* f) {
    f->flags |= kMcsMark80;
    SetVarFlags(f, kMcsMark80, 0, false);
  });
}

void McsClearMark80AllFolders() {
  ForEachListedFolder([](McsFolderEntry* f) {
    f->flags &= static_cast<uint8_t>(~kMcsMark80);
    SetVarFlags(f, 0, kMcsMark80, false);
  });
}

// This mark is changed on the folder alone; its variables are not touched.
McsError McsSetFolderMark40(const char* name) { return ChangeFolderFlags(name, kMcsMark40, 0); }

void McsClearAllFolderMarks40() {
  ForEachListedFolder([](McsFolderEntry* f) { f->flags &= static_cast<uint8_t>(~kMcsMark40); });
}

// Both sides pass through McsMakeName, so stored forms of equal length are compared byte for byte.
int McsIsReservedFolderName(const char* name) {
  char name8[kMcsNameSize];
  McsMakeName(name8, name);
  for (const char* reserved : {"main", "system", "library", "eNbk"}) {
    char reserved8[kMcsNameSize];
    McsMakeName(reserved8, reserved);
    if (std::memcmp(name8, reserved8, kMcsNameSize) == 0) return 1;
  }
  return 0;
}

McsError McsClearFolder(const char* name) {
  return WithFolder(name, [](McsFolderEntry*, int index) { return ClearFolderAt(index); });
}

// Clearing first meets two conditions of McsDeleteFolder, which accepts only an unlocked folder
// without variables.
McsError McsDeleteFolderAndContents(const char* name) {
  if (const McsError e = McsClearFolder(name)) return e;
  return McsDeleteFolder(name);
}

// Opens the next level; levels count from 1 and level n uses the folder "@LOCAL" followed by n.
// The folder is not emptied here: McsPopLocalFolder does that when the level closes. A name buffer
// must hold kMcsNameBufferSize bytes.
McsError McsPushLocalFolder(char* name, int* previousLevel, int* index) {
  const int level = Hdr()->localLevel;
  if (level >= kMcsLocalLevels) return kMcsErrLocalLevelsFull;
  char local[kMcsNameBufferSize];
  McsMakeLocalFolderName(local, level + 1);
  // The level rises only with its folder found, so a damaged image is left as it was.
  const McsError e = McsFindFolder(local, nullptr, index);
  if (e != kMcsOk) return e;
  Hdr()->localLevel = static_cast<uint8_t>(level + 1);
  if (name) CopyName(name, local);
  if (previousLevel) *previousLevel = level;
  return kMcsOk;
}

// Level 0 closes the innermost level: with 3 open it clears the folder of level 3 and leaves 2
// open. A level from 1 up only has its folder cleared, and the number of open levels stays.
McsError McsPopLocalFolder(int level) {
  if (level < 0 || level > kMcsLocalLevels) return kMcsErrFolderIndex;
  int target = level;
  if (level == 0) {
    if (Hdr()->localLevel == 0) return kMcsErrNoLocalLevel;
    target = Hdr()->localLevel;
    // The level comes from the image and is used to compute a folder index, so a value beyond the
    // table's local folders is stopped here.
    if (target > kMcsLocalLevels) return kMcsErrFolderIndex;
  }
  const McsError e = ClearFolderAt(kMcsFirstLocalFolder - 1 + target);
  if (level == 0 && e == kMcsOk) Hdr()->localLevel = static_cast<uint8_t>(target - 1);
  return e;
}

// Clears the folders of all levels whatever the header says, so it also brings a header with an
// impossible level back to 0.
void McsClearLocalFolders() {
  for (int level = kMcsLocalLevels; level >= 1; --level) ClearFolderAt(kMcsFirstLocalFolder - 1 + level);
  Hdr()->localLevel = 0;
}

// On entry 0 asks for the innermost level, whose number is then written back; another value is
// used as it is, open or not.
McsError McsGetLocalFolderName(int* level, char* name) {
  if (*level < 0 || *level > kMcsLocalLevels) return kMcsErrFolderIndex;
  if (*level == 0) {
    if (Hdr()->localLevel == 0) return kMcsErrNoLocalLevel;
    if (Hdr()->localLevel > kMcsLocalLevels) return kMcsErrFolderIndex;
    *level = Hdr()->localLevel;
  }
  McsMakeLocalFolderName(name, *level);
  return kMcsOk;
}

void McsMakeLocalFolderName(char* buffer, int level) {
  // Seven bytes include the terminator, which the number then overwrites at position 6: level 12
  // gives "@LOCAL12". A level out of range gives "@LOCAL0".
  std::memcpy(buffer, "@LOCAL", 7);
  IntToText(level >= 0 && level <= kMcsLocalLevels ? level : 0, buffer + 6);
}

McsError McsDeclareLocalVariable(const char* name, int* level, int* index) {
  const int innermost = InnermostLevel();
  if (innermost == 0) return kMcsErrNoLocalLevel;
  if (IsEmpty(name)) return kMcsErrInvalidName;
  char local[kMcsNameBufferSize];
  McsMakeLocalFolderName(local, innermost);
  if (level) *level = innermost;
  if (index) *index = kMcsFirstLocalFolder - 1 + innermost;
  // Declaring a name again at the same level succeeds and keeps its present value.
  if (McsFindVariable(local, name) == kMcsOk) return kMcsOk;
  DecimalNumber unset{};
  BcdSetError(31, &unset);  // the value of a declared but unset local
  return McsWriteVariable(local, name, kMcsTypeNumber, sizeof unset, &unset);
}

McsError McsResolveFetchFolder(char* folder, char* name, uint8_t* type, McsVarEntry** entry, uint8_t** data,
                               uint32_t* size) {
  // Reads folder and name at the time of each call, so every step below writes its candidate into
  // the caller's buffer and then tries it. After success the buffer names the folder that held the
  // variable.
  auto find = [&] { return McsFindVariable(folder, name, type, entry, data, size); };
  // With a folder given no other is searched, and every failure is reported as variable not found.
  if (!IsEmpty(folder)) return find() == kMcsOk ? kMcsOk : kMcsErrVarNotFound;
  char stored[16] = {};
  // A name with a stored token form belongs to "system" and is looked for nowhere else; the
  // caller's name is replaced by that form.
  if (!IsEmpty(name) && NameToTokenText(name, stored)) {
    CopyName(folder, "system");
    CopyName(name, stored);
    return find();
  }
  // Only the innermost level is searched; variables of outer levels are not seen. The current
  // folder follows, then "library".
  if (const int level = InnermostLevel()) {
    McsMakeLocalFolderName(folder, level);
    if (find() == kMcsOk) return kMcsOk;
  }
  McsGetCurrentFolder(folder);
  if (find() == kMcsOk) return kMcsOk;
  CopyName(folder, "library");
  return find();
}

// Chooses where a write goes, with other rules than a fetch: "library" is not consulted, so
// storing to a name that was fetched from there goes to the current folder. A given folder is
// accepted without a check.
McsError McsResolveStoreFolder(char* folder, char* name) {
  if (!IsEmpty(folder)) return kMcsOk;
  char stored[16] = {};
  if (!IsEmpty(name) && NameToTokenText(name, stored)) {
    CopyName(folder, "system");
    CopyName(name, stored);
    return kMcsOk;
  }
  if (const int level = InnermostLevel()) {
    char local[kMcsNameBufferSize];
    McsMakeLocalFolderName(local, level);
    // A local folder is chosen only for a variable it already holds, for example one made by
    // McsDeclareLocalVariable; an undeclared name falls through to the current folder.
    if (McsFindVariable(local, name) == kMcsOk) {
      CopyName(folder, local);
      return kMcsOk;
    }
    // Has effect only while a level is open; outside one the current folder is used regardless.
    if (Hdr()->storeLocalOnly) return kMcsErrStoreLocalOnly;
  }
  McsGetCurrentFolder(folder);
  return kMcsOk;
}

int McsFindResolvedVariable(char* folder, char* name, uint8_t* type, uint8_t** data, uint32_t* size) {
  const McsError e = McsResolveFetchFolder(folder, name, type, nullptr, data, size);
  if (e != kMcsOk) return e;
  // Tells where the variable was found: -1 for a local folder, 0 for another one. Six characters
  // are compared so that every level matches.
  return std::strncmp(folder, "@LOCAL", 6) == 0 ? -1 : 0;
}

McsError McsFetchNumber(char* folder, char* name, DecimalNumber* value) {
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (const McsError e = McsResolveFetchFolder(folder, name, &type, nullptr, &data, &size)) return e;
  if (type != kMcsTypeNumber) return kMcsErrNotNumber;
  // The exact size is required before the copy, which reads a full DecimalNumber. On any error the
  // caller's value is left as it was.
  if (size != sizeof(DecimalNumber)) return kMcsErrNumberSize;
  std::memcpy(value->bytes, data, sizeof(DecimalNumber));
  return kMcsOk;
}

// The buffers are resolved in place, so afterwards the caller can read from folder and name where
// the number went.
McsError McsStoreNumber(char* folder, char* name, const DecimalNumber* value) {
  if (const McsError e = McsResolveStoreFolder(folder, name)) return e;
  return McsWriteVariable(folder, name, kMcsTypeNumber, sizeof(DecimalNumber), value);
}

// value must point to two DecimalNumbers in a row, since both are written as one block of data.
McsError McsStoreComplex(char* folder, char* name, const DecimalNumber* value) {
  if (const McsError e = McsResolveStoreFolder(folder, name)) return e;
  return McsWriteVariable(folder, name, kMcsTypeComplex, 2 * sizeof(DecimalNumber), value);
}
