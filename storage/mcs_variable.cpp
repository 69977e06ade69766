// Variables: creating, replacing, deleting, copying, moving, renaming and their byte operations.
#include "storage/mcs_variable.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "numtext/mbtext.h"
#include "storage/mcs_internal.h"
#include "storage/mcs_text.h"

using namespace mcs_internal;

namespace mcs_internal {

// Builds the reference from the directory without checking slot against the folder's count. An
// entry's offset counts from the start of its folder's directory, not from the image, hence the
// sum for data. The size is a copy, which InsertIntoVar and RemoveFromVar keep in step with the
// entry.
VarRef RefAt(int folderIndex, int slot) {
  VarRef ref;
  ref.folderIndex = folderIndex;
  ref.folder = Folder(folderIndex);
  ref.slot = slot;
  ref.entry = Dir(ref.folder) + slot;
  ref.data = At(DirOff(ref.folder) + ref.entry->offset);
  ref.size = ref.entry->size;
  return ref;
}

// Leaves ref untouched when the name is not found.
McsError FindVarIn(int folderIndex, const char* name8, VarRef* ref) {
  int slot = 0;
  if (McsSearchVariable(name8, Folder(folderIndex), &slot) != 0) return kMcsErrVarNotFound;
  *ref = RefAt(folderIndex, slot);
  return kMcsOk;
}

// The name is checked before the folder, so an empty name gives kMcsErrInvalidName even when the
// folder does not exist either.
McsError FindVar(const char* folder, const char* name, VarRef* ref) {
  char name8[kMcsNameSize];
  if (!McsMakeName(name8, name)) return kMcsErrInvalidName;
  int index = 0;
  if (const McsError e = FindFolder(folder, &index)) return e;
  return FindVarIn(index, name8, ref);
}

// Opens the gap, fills it, then corrects the directory. The gap starts at or after ref->data, so
// that address stays valid; with offset 0 the new bytes become the head of the data and the old
// ones follow them.
void InsertIntoVar(VarRef* ref, uint32_t offset, uint32_t count, const uint8_t* src, uint8_t fill,
                   uint32_t* relocate) {
  const uint32_t at = OffOf(ref->data) + offset;
  // A source inside the used data may straddle the gap: its part from the gap on moves.
  const uint32_t srcOff = OffsetInImage(src, count);
  OpenGap(at, count, ref->folderIndex);
  // A position equal to the gap's start moves too, since the byte it pointed at was shifted.
  if (relocate && *relocate >= at) *relocate += count;
  if (!src) {
    std::memset(At(at), fill, count);
  } else if (srcOff == 0) {
    std::memmove(At(at), src, count);
  } else {
    // With at = 1000, count = 20 and a source at 992, before is 8: those bytes are still at 992,
    // while the other 12 are read at 1000 + 20 = 1020. A source wholly below the gap gives before
    // = count, one wholly above it gives 0.
    const uint32_t before = srcOff < at ? std::min(count, at - srcOff) : 0;
    std::memmove(At(at), At(srcOff), before);
    std::memmove(At(at + before), At(std::max(srcOff, at) + count), count - before);
  }
  McsVarEntry* dir = Dir(ref->folder);
  ref->entry->size += count;
  // Offsets are relative to this folder's directory, so just its later slots change here; the
  // directories of other folders are OpenGap's work.
  for (int i = ref->slot + 1; i < ref->folder->count; ++i) dir[i].offset += count;
  ref->size += count;
}

// The bytes behind the removed ones come down, so ref->data stays valid. Removing 4 bytes at
// offset 0 of a 12-byte variable leaves size 8, with the former byte 4 at the same address.
void RemoveFromVar(VarRef* ref, uint32_t offset, uint32_t count, uint32_t* relocate) {
  const uint32_t at = OffOf(ref->data) + offset;
  CloseGap(at, count, ref->folderIndex);
  // A position inside the removed bytes is left alone; one at or behind their end follows its byte
  // down.
  if (relocate && *relocate >= at + count) *relocate -= count;
  McsVarEntry* dir = Dir(ref->folder);
  ref->entry->size -= count;
  for (int i = ref->slot + 1; i < ref->folder->count; ++i) dir[i].offset -= count;
  ref->size -= count;
}

// Returning 0 for "outside" is unambiguous because the data area starts above the folder table.
// std::less is used because a plain < between pointers into different arrays has no defined order.
uint32_t OffsetInImage(const void* data, uint32_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (!p || std::less<const uint8_t*>()(p, Img() + kMcsDataStart) ||
      !std::less<const uint8_t*>()(p, Img() + TopOff())) {
    return 0;
  }
  // A buffer that begins inside the used area but runs past top counts as outside too.
  return OffOf(p) + size <= TopOff() ? OffOf(p) : 0;
}

// Takes out the entry and the data with two moves and makes no flag check: callers run
// CheckWritable first. Three variables of 8 bytes have data at 60, 68 and 76. Deleting slot 1
// moves the 28 bytes from 40 (entry 2 and data 0) down to 20, then closes 28 bytes at 48, which
// leaves data at 40 and 48.
McsError DeleteVar(const VarRef& ref) {
  McsFolderEntry* f = ref.folder;
  McsVarEntry* dir = Dir(f);
  const int n = f->count, k = ref.slot;
  const uint32_t expected = k == 0 ? 20u * n : dir[k - 1].offset + dir[k - 1].size;
  if (dir[k].offset != expected) return kMcsErrInternal;
  const uint32_t dirOff = DirOff(f);
  const uint32_t dataOff = dirOff + dir[k].offset;
  const uint32_t size = dir[k].size;
  // The later entries and the data before the deleted data close over the entry...
  MoveDown(dirOff + 20 * (k + 1), dataOff - (dirOff + 20 * (k + 1)), 20);
  // ...and everything after the deleted data over the rest.
  CloseGap(dataOff - 20, size + 20, ref.folderIndex);
  // The entries have already moved, so dir[k] is now the former k + 1. Data before the deleted
  // variable dropped by one entry, data after it by the entry and the deleted size.
  for (int i = 0; i < k; ++i) dir[i].offset -= 20;
  for (int i = k; i < n - 1; ++i) dir[i].offset -= size + 20;
  f->count = static_cast<uint16_t>(n - 1);
  McsMarkAllChanged();
  return kMcsOk;
}

}  // namespace mcs_internal

namespace {

// McsRenameVariable parks a variable in this folder, under the name below, between its two moves.
constexpr const char* kWorkFolder = "@APLWORK";
constexpr const char* kRenameWorkName = "val_ren";

bool IsEmpty(const char* text) { return !text || text[0] == 0; }

// Creates a new entry in slot of folderIndex and fills its data: the first dataLen bytes from
// data (which may lie in the image), zeros after. Room was checked by the caller.
void CreateVar(int folderIndex, int slot, const char* name8, uint8_t type, uint32_t size, const void* data,
               uint32_t dataLen) {
  McsFolderEntry* f = Folder(folderIndex);
  const int n = f->count;
  const uint32_t dirOff = DirOff(f);
  McsVarEntry* dir = Dir(f);
  // The new data go where the data of the entry now in slot begin, or at the region's end when the
  // new name comes last.
  const uint32_t gapAt = slot < n ? dirOff + dir[slot].offset : RegionEndOff(folderIndex);
  uint32_t srcOff = OffsetInImage(data, dataLen);

  // One gap serves data and entry: MoveUp then shifts 20 bytes of it down to the entry's slot.
  // With two 8-byte variables (data at 40 and 48) and a 12-byte one for slot 1, the gap of 32
  // opens at 48 and the 28 bytes from 20 move to 40. The new entry is then at 20, the first data
  // at 60, the new data at 68 and the last at 80.
  OpenGap(gapAt, size + 20, folderIndex);
  // srcOff follows a source inside the image through both moves. The value 0, a source outside,
  // lies below both thresholds and so stays 0.
  if (srcOff >= gapAt) srcOff += size + 20;
  const uint32_t entryAt = dirOff + 20 * slot;
  MoveUp(entryAt, gapAt - entryAt, 20);
  if (srcOff >= entryAt && srcOff < gapAt) srcOff += 20;

  for (int i = 0; i < slot; ++i) dir[i].offset += 20;
  for (int i = slot + 1; i <= n; ++i) dir[i].offset += size + 20;
  McsVarEntry* e = dir + slot;
  std::memcpy(e->name, name8, kMcsNameSize);
  // Needs the loops above to have run, since it builds on the corrected offset of the slot before.
  // In slot 0 the data start right behind the directory of n + 1 entries.
  e->offset = slot > 0 ? dir[slot - 1].offset + dir[slot - 1].size : 20u * (n + 1);
  e->size = size;
  e->type = type;
  e->flags = 0;
  e->reserved = 0;
  e->folder = static_cast<uint8_t>(folderIndex);
  uint8_t* dst = At(dirOff + e->offset);
  if (dataLen > 0) std::memmove(dst, srcOff ? At(srcOff) : static_cast<const uint8_t*>(data), dataLen);
  std::memset(dst + dataLen, 0, size - dataLen);
  f->count = static_cast<uint16_t>(n + 1);
}

// McsWriteVariable with only dataLen bytes of data given (zeros after them).
McsError WriteVar(const char* folder, const char* name, uint8_t type, uint32_t size, const void* data,
                  uint32_t dataLen) {
  // Stored data are non-empty and a multiple of 4 bytes long; McsWriteRecord pads its size before
  // it calls here.
  if (size == 0 || size % 4 != 0) return kMcsErrSize;
  VarRef ref;
  if (FindVar(folder, name, &ref) == kMcsOk) {
    if (const McsError e = CheckWritable(ref.entry)) return e;
    // The type tested is that of the stored variable, not the new one. Such a variable has to be
    // deleted before its name can be written again.
    if (ref.entry->type >= kMcsFirstWriteOnceType) return kMcsErrVarNotReplaceable;
    // A replacement keeps its entry, so just the growth needs room. The first condition also keeps
    // the subtraction from wrapping.
    if (size > ref.size && FreeSpace() < size - ref.size) return kMcsErrNoRoomToInsert;
    uint32_t srcOff = OffsetInImage(data, dataLen);
    // Growing and shrinking at the start of the data keeps the data address valid.
    if (size < ref.size) {
      // The new bytes go into the part that stays before the head is removed, so that a
      // source among the removed bytes (the variable's own) is read while it is whole.
      const uint32_t removed = ref.size - size;
      // Shrinking from 12 to 8 bytes writes the new data at offsets 4 to 11 and then removes the
      // first 4, which brings them to ref.data.
      if (dataLen > 0) std::memmove(ref.data + removed, data, dataLen);
      RemoveFromVar(&ref, 0, removed);
    } else {
      // The old bytes move up behind the gap undamaged, and srcOff moves with them, so a source
      // inside this very variable can still be read.
      if (size > ref.size) InsertIntoVar(&ref, 0, size - ref.size, nullptr, 0, srcOff ? &srcOff : nullptr);
      if (dataLen > 0) std::memmove(ref.data, srcOff ? At(srcOff) : static_cast<const uint8_t*>(data), dataLen);
    }
    // dataLen is below size for a null source, which clears the whole variable, and for the
    // padding of a record.
    std::memset(ref.data + dataLen, 0, size - dataLen);
    ref.entry->type = type;
    McsMarkAllChanged();
    return kMcsOk;
  }
  // Summed in 64 bits: a size of 0xFFFFFFFC plus 20 would wrap to 16 in 32 bits and pass. This
  // check precedes those of name and folder, so a full store answers kMcsErrMemoryFull for a bad
  // name as well.
  if (FreeSpace() < uint64_t{size} + 20) return kMcsErrMemoryFull;
  char name8[kMcsNameSize];
  if (!McsMakeName(name8, name) || IsEmpty(folder)) return kMcsErrInvalidName;
  int index = 0;
  if (const McsError e = FindFolder(folder, &index)) return e;
  // The count is stored in 16 bits; one more would wrap it to 0.
  if (Folder(index)->count == 0xFFFF) return kMcsErrFolderFull;
  int slot = 0;
  // The name is known to be missing, so the result is ignored; what matters is slot, the place
  // that keeps the directory in name order.
  McsSearchVariable(name8, Folder(index), &slot);
  CreateVar(index, slot, name8, type, size, data, dataLen);
  McsMarkAllChanged();
  return kMcsOk;
}

// The shared start of the flag operations: finds the variable and hands its entry over.
McsError WithEntry(const char* folder, const char* name, McsVarEntry** entry) {
  VarRef ref;
  if (const McsError e = FindVar(folder, name, &ref)) return e;
  *entry = ref.entry;
  return kMcsOk;
}

// Bits are set before they are cleared, so a bit given in both ends up clear. There is no
// CheckWritable here: the flags of a locked or protected variable change too.
McsError ChangeFlags(const char* folder, const char* name, uint8_t set, uint8_t clear) {
  McsVarEntry* e = nullptr;
  if (const McsError r = WithEntry(folder, name, &e)) return r;
  e->flags = static_cast<uint8_t>((e->flags | set) & ~clear);
  return kMcsOk;
}

// Applies fn to every entry of the folder.
template <typename Fn>
McsError ForEachVar(const char* folder, Fn fn) {
  int index = 0;
  if (const McsError e = FindFolder(folder, &index)) return e;
  McsFolderEntry* f = Folder(index);
  McsVarEntry* dir = Dir(f);
  // Entries come in slot order and are handed over by reference, so fn can change them. It must
  // not create or delete variables, as that would shift the directory under the walk.
  for (int i = 0; i < f->count; ++i) fn(dir[i]);
  return kMcsOk;
}

McsError Insert(const char* folder, const char* name, uint32_t offset, uint32_t count, const uint8_t* source,
                uint8_t fill) {
  VarRef ref;
  if (const McsError e = FindVar(folder, name, &ref)) return e;
  if (count % 4 != 0) return kMcsErrSize;
  // An empty insertion succeeds before the lock is looked at.
  if (count == 0) return kMcsOk;
  if (const McsError e = CheckWritable(ref.entry)) return e;
  if (FreeSpace() < count) return kMcsErrNoRoomToInsert;
  // An offset equal to the size is allowed and appends: 4 bytes at offset 8 of an 8-byte variable
  // become its bytes 8 to 11.
  if (offset > ref.size) return kMcsErrInsertOffset;
  InsertIntoVar(&ref, offset, count, source, fill);
  McsMarkAllChanged();
  return kMcsOk;
}

}  // namespace

// Null outputs are skipped, and on failure none is written. The entry and data pointers aim into
// the image, so a later change that moves bytes makes them stale.
McsError McsFindVariable(const char* folder, const char* name, uint8_t* type, McsVarEntry** entry, uint8_t** data,
                         uint32_t* size) {
  VarRef ref;
  if (const McsError e = FindVar(folder, name, &ref)) return e;
  if (type) *type = ref.entry->type;
  if (entry) *entry = ref.entry;
  if (data) *data = ref.data;
  if (size) *size = ref.size;
  return kMcsOk;
}

// Null data means a variable full of zeros: with dataLen 0, WriteVar clears the whole size.
McsError McsWriteVariable(const char* folder, const char* name, uint8_t type, uint32_t size, const void* data) {
  return WriteVar(folder, name, type, size, data, data ? size : 0);
}

// Adds a batch with one gap and one merge instead of a CreateVar for each variable; a failed check
// leaves the folder unchanged. Names must be strictly ascending. Sources are not tracked through
// the moves as WriteVar does, so v.data must not point at image bytes that shift.
McsError McsCreateVariables(const char* folder, std::span<const McsNewVariable> variables) {
  if (variables.empty()) return kMcsOk;
  if (IsEmpty(folder)) return kMcsErrInvalidName;
  int index = 0;
  if (const McsError e = FindFolder(folder, &index)) return e;
  McsFolderEntry* f = Folder(index);
  const uint32_t n = f->count, k = static_cast<uint32_t>(variables.size());
  if (uint64_t{n} + k > 0xFFFF) return kMcsErrFolderFull;
  // Every check comes before the first change: sizes, names, their order, and no name the
  // folder has (one merge of the two ordered lists). The merge keeps, for each new variable,
  // how many old ones come before it, so the walks below compare no names.
  uint64_t growth = 0;
  char previous[kMcsNameSize] = {};
  for (uint32_t j = 0; j < k; ++j) {
    const McsNewVariable& v = variables[j];
    char name[kMcsNameSize];
    if (v.size == 0 || v.size % 4 != 0) return kMcsErrSize;
    if (!McsMakeName(name, v.name)) return kMcsErrInvalidName;
    // A repeated name and one out of order both give kMcsErrVarExists.
    if (j > 0 && McsCompareNames(previous, name) >= 0) return kMcsErrVarExists;
    std::memcpy(previous, name, kMcsNameSize);
    // Kept in 64 bits so that many large sizes cannot wrap; once FreeSpace covers it, the cast to
    // 32 bits below loses nothing.
    growth += uint64_t{v.size} + 20;
  }
  if (FreeSpace() < growth) return kMcsErrMemoryFull;
  const McsVarEntry* old = Dir(f);
  for (uint32_t i = 0; i < n; ++i) {
    // The moves below trust the old data to follow each other as the directory says.
    if (old[i].offset != (i == 0 ? 20u * n : old[i - 1].offset + old[i - 1].size)) return kMcsErrInternal;
  }
  // For old names B, D and new names A, C, E this becomes 0, 1, 2. Both lists ascend, so i need
  // not go back between new names.
  std::vector<uint16_t> before(k);  // old variables ordered before new variable j (n < 0xFFFF)
  {
    uint32_t i = 0;
    for (uint32_t j = 0; j < k; ++j) {
      char name[kMcsNameSize];
      McsMakeName(name, variables[j].name);
      for (; i < n; ++i) {
        const int cmp = McsCompareNames(name, old[i].name);
        if (cmp == 0) return kMcsErrVarExists;
        if (cmp < 0) break;
      }
      before[j] = static_cast<uint16_t>(i);
    }
  }

  // Room at the region's end; then two walks from the last of the merged order down. The
  // first moves each old variable's data up to their place (the tracked pointer following
  // them) and writes each new variable's data: every place is at or above the old one and
  // above the new directory, so nothing still to be read is written over. The second writes
  // the entries, each into a slot at or above its old one.
  OpenGap(RegionEndOff(index), static_cast<uint32_t>(growth), index);
  McsVarEntry* const dir = Dir(f);
  const uint32_t dirOff = DirOff(f);
  uint32_t total = 20 * (n + k);
  for (uint32_t i = 0; i < n; ++i) total += dir[i].size;
  for (const McsNewVariable& v : variables) total += v.size;
  // The data pass has to come first: the larger directory reaches 20 * k bytes into the place of
  // the old data. The entries keep their old offsets during it, and the second pass works out the
  // same ends again from the unchanged sizes.
  for (const bool entries : {false, true}) {
    uint32_t i = n, j = k, end = total;
    // With old B, D and new A, C, E the slots fill from 4 down as E, D, C, B, A. Once i is 0, the
    // remaining before values are 0 too, so the branch for old variables is not entered without
    // one left.
    while (i + j > 0) {
      const uint32_t slot = i + j - 1;
      // New variable j - 1 comes next (from the top) once every old one after it is placed.
      if (j > 0 && before[j - 1] == i) {
        const McsNewVariable& v = variables[--j];
        end -= v.size;
        if (!entries) {
          uint8_t* data = At(dirOff + end);
          if (v.data) {
            std::memcpy(data, v.data, v.size);
          } else {
            std::memset(data, 0, v.size);
          }
          continue;
        }
        McsVarEntry& e = dir[slot];
        McsMakeName(e.name, v.name);
        e.offset = end;
        e.size = v.size;
        e.type = v.type;
        e.flags = 0;
        e.reserved = 0;
        e.folder = static_cast<uint8_t>(index);
      } else {
        // Copied out before dir[slot] is written; slot is never below i, so the old entries not
        // yet visited remain intact.
        McsVarEntry e = dir[--i];
        end -= e.size;
        if (!entries) {
          MoveUp(dirOff + e.offset, e.size, end - e.offset);
          continue;
        }
        e.offset = end;
        dir[slot] = e;
      }
    }
  }
  f->count = static_cast<uint16_t>(n + k);
  McsMarkAllChanged();
  return kMcsOk;
}

// Deletes what it can and returns the first refusal in the order of names, so an error does not
// mean that nothing was deleted. Slots are resolved first, then the deletable ones marked, and the
// region is compacted once at the end.
McsError McsDeleteVariables(const char* folder, std::span<const char* const> names) {
  if (names.empty()) return kMcsOk;
  if (IsEmpty(folder)) return kMcsErrInvalidName;
  int index = 0;
  if (const McsError e = FindFolder(folder, &index)) return e;
  McsFolderEntry* f = Folder(index);
  const uint32_t n = f->count;
  const McsVarEntry* dir = Dir(f);
  for (uint32_t i = 0; i < n; ++i) {
    // The moves below trust the old data to follow each other as the directory says.
    if (dir[i].offset != (i == 0 ? 20u * n : dir[i - 1].offset + dir[i - 1].size)) return kMcsErrInternal;
  }
  std::vector<bool> gone(n);
  uint32_t going = 0;
  McsError result = kMcsOk;
  const auto refuse = [&result](McsError e) {
    if (result == kMcsOk) result = e;
  };
  // Each name's slot (-1 missing, -2 no name). Names in order are found in one walk of the
  // directory, others by a search each.
  std::vector<int> slots(names.size(), -1);
  std::vector<char> made(names.size() * kMcsNameSize);
  // Stays true just for valid, strictly ascending names. A repeated name thus leads to separate
  // searches, which give the same slot twice.
  bool ordered = true;
  for (size_t j = 0; j < names.size(); ++j) {
    char* name8 = made.data() + j * kMcsNameSize;
    if (!McsMakeName(name8, names[j])) {
      slots[j] = -2;
      ordered = false;
    } else if (j > 0 && McsCompareNames(name8 - kMcsNameSize, name8) >= 0) {
      ordered = false;
    }
  }
  for (size_t j = 0, i = 0; j < names.size(); ++j) {
    const char* name8 = made.data() + j * kMcsNameSize;
    int slot = 0;
    if (slots[j] == -2) continue;
    if (!ordered) {
      if (McsSearchVariable(name8, f, &slot) == 0) slots[j] = slot;
      continue;
    }
    while (i < n && McsCompareNames(dir[i].name, name8) < 0) ++i;
    if (i < n && McsCompareNames(dir[i].name, name8) == 0) slots[j] = static_cast<int>(i);
  }
  for (size_t j = 0; j < names.size(); ++j) {
    const int slot = slots[j];
    if (slot == -2) {
      refuse(kMcsErrInvalidName);
    } else if (slot < 0 || gone[slot]) {
      // The second mention of a name is refused as not found, as it would be with single deletes.
      refuse(kMcsErrVarNotFound);
    } else if (const McsError e = CheckWritable(dir + slot)) {
      refuse(e);
    } else {
      gone[slot] = true;
      ++going;
    }
  }
  if (going == 0) return result;
  // From the first up, each kept variable's data move down to their place and its entry to
  // its slot; both lie below anything still to be read. Then the rest of the region closes.
  const std::vector<McsVarEntry> old(dir, dir + n);
  McsVarEntry* const entries = Dir(f);
  const uint32_t dirOff = DirOff(f);
  const uint32_t kept = n - going;
  // Three 8-byte variables without the middle one: at starts at 40, the data at 60 move to 40 and
  // those at 76 to 48. The region then ends at 56 instead of 84, and the 28 bytes closed below are
  // one entry and its data.
  uint32_t at = 20 * kept, slot = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (gone[i]) continue;
    McsVarEntry e = old[i];
    MoveDown(dirOff + e.offset, e.size, e.offset - at);
    e.offset = at;
    entries[slot++] = e;
    at += e.size;
  }
  CloseGap(dirOff + at, RegionEndOff(index) - (dirOff + at), index);
  f->count = static_cast<uint16_t>(kept);
  McsMarkAllChanged();
  return result;
}

McsError McsDeleteVariable(const char* folder, const char* name) {
  VarRef ref;
  if (const McsError e = FindVar(folder, name, &ref)) return e;
  if (const McsError e = CheckWritable(ref.entry)) return e;
  return DeleteVar(ref);
}

// Carries over data and type but not flags: a new target starts with flags 0, an existing one
// keeps its own.
McsError McsCopyVariable(const char* sourceFolder, const char* sourceName, const char* targetFolder,
                         const char* targetName) {
  if (IsEmpty(sourceFolder) || IsEmpty(sourceName) || IsEmpty(targetFolder) || IsEmpty(targetName)) {
    return kMcsErrInvalidName;
  }
  VarRef src;
  if (const McsError e = FindVar(sourceFolder, sourceName, &src)) return e;
  // A source that is locked but not protected may still be copied.
  if (src.entry->flags & kMcsProtected) return kMcsErrVarProtected;
  if (const McsError e = McsWriteVariable(targetFolder, targetName, src.entry->type, src.size, src.data)) return e;
  // The write moved memory: find both again and copy from the source's present place.
  VarRef dst;
  if (FindVar(sourceFolder, sourceName, &src) != kMcsOk) return kMcsErrInternal;
  if (FindVar(targetFolder, targetName, &dst) != kMcsOk || dst.size != src.size) return kMcsErrInternal;
  std::memmove(dst.data, src.data, src.size);
  return kMcsOk;
}

McsError McsMoveVariable(const char* sourceFolder, const char* sourceName, const char* targetFolder,
                         const char* targetName) {
  // A move is a copy followed by a delete, so the source must be writable, and the moved variable
  // does not bring its flags along.
  VarRef src;
  if (const McsError e = FindVar(sourceFolder, sourceName, &src)) return e;
  if (const McsError e = CheckWritable(src.entry)) return e;
  int targetIndex = 0;
  if (const McsError e = FindFolder(targetFolder, &targetIndex)) return e;
  char target8[kMcsNameSize];
  if (targetIndex == src.folderIndex && McsMakeName(target8, targetName) &&
      McsCompareNames(target8, src.entry->name) == 0) {
    return kMcsOk;  // onto itself: a copy would replace the source and the delete lose it
  }
  // Source and target exist side by side for a while. Room for a full second copy and its entry is
  // asked for even when an existing target would be replaced.
  if (FreeSpace() < uint64_t{src.size} + 20) return kMcsErrNoRoomToCopy;
  if (const McsError e = McsCopyVariable(sourceFolder, sourceName, targetFolder, targetName)) return e;
  // The copy may have shifted entries and data, so the old reference cannot be used for the
  // delete.
  if (FindVar(sourceFolder, sourceName, &src) != kMcsOk) return kMcsErrInternal;
  return DeleteVar(src);
}

// The directory is ordered by name, so a new name means a new slot. The variable goes to the work
// folder and back, and the second move finds its place. Both moves need room for a second copy of
// the data.
McsError McsRenameVariable(const char* folder, const char* oldName, const char* newName) {
  if (IsEmpty(folder) || IsEmpty(oldName) || IsEmpty(newName)) return kMcsErrInvalidName;
  int index = 0;
  if (const McsError e = FindFolder(folder, &index)) return e;
  VarRef ref;
  if (FindVar(folder, oldName, &ref) != kMcsOk) return kMcsErrVarNotFound;
  if (const McsError e = CheckWritable(ref.entry)) return e;
  VarRef existing;
  // Renaming a variable to its present name ends here as well.
  if (FindVar(folder, newName, &existing) == kMcsOk) return kMcsErrVarExists;

  char work8[kMcsNameSize];
  McsMakeName(work8, kRenameWorkName);
  if (index == kMcsFolderAplWork && McsCompareNames(ref.entry->name, work8) == 0) {
    return McsMoveVariable(folder, oldName, folder, newName);  // it is the work variable itself
  }
  if (const McsError e = McsMoveVariable(folder, oldName, kWorkFolder, kRenameWorkName)) return e;
  const McsError e = McsMoveVariable(kWorkFolder, kRenameWorkName, folder, newName);
  // The variable is put back under its old name when the second move fails. The caller gets the
  // error of that move; the outcome of putting it back is not reported.
  if (e != kMcsOk) McsMoveVariable(kWorkFolder, kRenameWorkName, folder, oldName);
  return e;
}

McsError McsInsertFill(const char* folder, const char* name, uint32_t offset, uint32_t count, uint8_t fill) {
  return Insert(folder, name, offset, count, nullptr, fill);
}

McsError McsInsertBytes(const char* folder, const char* name, uint32_t offset, uint32_t count, const void* source) {
  return Insert(folder, name, offset, count, static_cast<const uint8_t*>(source), 0);
}

McsError McsWriteBytes(const char* folder, const char* name, uint32_t offset, uint32_t count, const void* source) {
  VarRef ref;
  if (const McsError e = FindVar(folder, name, &ref)) return e;
  if (const McsError e = CheckWritable(ref.entry)) return e;
  // Size, offset and range have separate error codes, tested in this order. An offset equal to the
  // size is refused even for a count of 0. The count need not be a multiple of 4, because nothing
  // moves.
  if (count > ref.size) return kMcsErrWriteCount;
  if (offset >= ref.size) return kMcsErrWriteOffset;
  if (uint64_t{offset} + count > ref.size) return kMcsErrWriteRange;
  McsMarkAllChanged();
  if (count > 0) std::memmove(ref.data + offset, source, count);
  return kMcsOk;
}

McsError McsRemoveBytes(const char* folder, const char* name, uint32_t offset, uint32_t count) {
  VarRef ref;
  if (const McsError e = FindVar(folder, name, &ref)) return e;
  if (count % 4 != 0) return kMcsErrRemoveCount;
  if (count == 0) return kMcsOk;
  if (const McsError e = CheckWritable(ref.entry)) return e;
  if (offset > ref.size) return kMcsErrRemoveOffset;
  // Removing the whole content deletes the variable, since one of size 0 is not stored.
  if (offset == 0 && count == ref.size) return DeleteVar(ref);
  // An offset equal to the size passes the offset check above but fails here, as count is at least
  // 4. The 64-bit sum cannot wrap.
  if (uint64_t{offset} + count > ref.size) return kMcsErrRemoveRange;
  RemoveFromVar(&ref, offset, count);
  McsMarkAllChanged();
  return kMcsOk;
}

McsError McsReadBytes(const char* folder, const char* name, uint32_t offset, uint32_t count, void* destination) {
  VarRef ref;
  if (const McsError e = FindVar(folder, name, &ref)) return e;
  // Reading is refused by kMcsNoAccess alone; a locked variable can be read.
  if (ref.entry->flags & kMcsNoAccess) return kMcsErrVarProtected;
  if (count > ref.size) return kMcsErrReadCount;
  if (offset >= ref.size) return kMcsErrReadOffset;
  if (uint64_t{offset} + count > ref.size) return kMcsErrReadRange;
  if (count > 0) std::memmove(destination, ref.data + offset, count);
  return kMcsOk;
}

McsError McsGetVariableFlags(const char* folder, const char* name, uint8_t* flags) {
  McsVarEntry* e = nullptr;
  if (const McsError r = WithEntry(folder, name, &e)) return r;
  *flags = e->flags;
  return kMcsOk;
}

McsError McsSetVariableFlags(const char* folder, const char* name, uint8_t flags) {
  McsVarEntry* e = nullptr;
  if (const McsError r = WithEntry(folder, name, &e)) return r;
  // Replaces the whole flag byte, so a lock or protection missing from flags is lifted.
  e->flags = flags;
  return kMcsOk;
}

McsError McsLockVariable(const char* folder, const char* name) {
  McsVarEntry* e = nullptr;
  if (const McsError r = WithEntry(folder, name, &e)) return r;
  // Protection takes precedence: the lock bit of a protected variable cannot be changed through
  // this call or McsUnlockVariable.
  if (e->flags & kMcsProtected) return kMcsErrVarProtected;
  e->flags |= kMcsLocked;
  return kMcsOk;
}

McsError McsUnlockVariable(const char* folder, const char* name) {
  McsVarEntry* e = nullptr;
  if (const McsError r = WithEntry(folder, name, &e)) return r;
  if (e->flags & kMcsProtected) return kMcsErrVarProtected;
  e->flags &= static_cast<uint8_t>(~kMcsLocked);
  return kMcsOk;
}

int McsIsVariableLocked(const char* folder, const char* name) {
  McsVarEntry* e = nullptr;
  return WithEntry(folder, name, &e) == kMcsOk && (e->flags & kMcsLocked) ? 1 : 0;
}

McsError McsClearNoAccessFlag(const char* folder, const char* name) {
  return ChangeFlags(folder, name, 0, kMcsNoAccess);
}
McsError McsSetNoWriteFlag(const char* folder, const char* name) { return ChangeFlags(folder, name, kMcsNoWrite, 0); }
McsError McsClearNoWriteFlag(const char* folder, const char* name) {
  return ChangeFlags(folder, name, 0, kMcsNoWrite);
}
McsError McsSetVarMark80(const char* folder, const char* name) { return ChangeFlags(folder, name, kMcsMark80, 0); }
McsError McsClearVarMark80(const char* folder, const char* name) { return ChangeFlags(folder, name, 0, kMcsMark80); }
McsError McsSetVarMark40(const char* folder, const char* name) { return ChangeFlags(folder, name, kMcsMark40, 0); }

void McsClearAllNoWriteFlags() {
  for (int i = 1; i <= kMcsFolderCount; ++i) {
    McsFolderEntry* f = Folder(i);
    McsVarEntry* dir = Dir(f);
    for (int k = 0; k < f->count; ++k) dir[k].flags &= static_cast<uint8_t>(~kMcsNoWrite);
  }
}

McsError McsClearProtectFlags(const char* folder) {
  return ForEachVar(folder, [](McsVarEntry& e) { e.flags &= static_cast<uint8_t>(~kMcsProtected); });
}

McsError McsClearFolderVarsMark40(const char* folder) {
  return ForEachVar(folder, [](McsVarEntry& e) { e.flags &= static_cast<uint8_t>(~kMcsMark40); });
}

McsError McsFindVarWithMark40(const char* folder, char* name) {
  std::memset(name, 0, kMcsNameBufferSize);
  bool found = false;
  if (const McsError e = ForEachVar(folder, [&](McsVarEntry& v) {
        // ForEachVar cannot stop early, so found makes the first marked entry in slot order win.
        if (!found && (v.flags & kMcsMark40)) {
          McsNameToText(name, v.name);
          found = true;
        }
      })) {
    return e;
  }
  return found ? kMcsOk : kMcsErrVarNotFound;
}

McsError McsCreateZeroedVariable(const char* folder, const char* name, uint8_t type, uint32_t size, uint8_t** data) {
  if (const McsError e = McsWriteVariable(folder, name, type, size, nullptr)) return e;
  // Looked up again because WriteVar does not hand back where it placed the data.
  return McsFindVariable(folder, name, nullptr, nullptr, data, nullptr);
}

int McsCountVariablesOfType(const char* folder, uint8_t type) {
  int count = 0;
  ForEachVar(folder, [&](McsVarEntry& e) { count += e.type == type; });
  return count;
}

int McsListVariablesOfType(const char* folder, uint8_t type, char* buffer) {
  int count = 0;
  ForEachVar(folder, [&](McsVarEntry& e) {
    // Just the 8 name bytes of each cell are written; a caller who wants terminated texts clears
    // the buffer beforehand.
    if (e.type == type && count < kMcsListLimit) std::memcpy(buffer + kMcsNameBufferSize * count++, e.name, 8);
  });
  return count;
}

int McsNormaliseName(char* name) {
  int single = 0;
  if (const int code = MbCheckNewName(name, &single)) return code;
  if (single) {
    char letter[kMcsNameBufferSize] = {};
    MbVarLetterToName(name, letter);
    // The converted name replaces the text in place, terminator included, so name must be a
    // writable buffer with room for it.
    std::memcpy(name, letter, std::strlen(letter) + 1);
    return 0;
  }
  return MbCheckText(name, kMcsNameSize);
}

McsError McsWriteRecord(const char* folder, const char* name, uint8_t type, uint32_t size, const void* data) {
  // Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8. In 64 bits 0xFFFFFFFF becomes
  // 0x100000000 and fails the limit below instead of wrapping to 0.
  const uint64_t padded = (uint64_t{size} + 3) & ~uint64_t{3};
  if (padded == 0 || padded > kMcsImageSize) return kMcsErrSize;
  VarRef ref;
  const bool exists = FindVar(folder, name, &ref) == kMcsOk;
  // With equal padded size and type the record is rewritten where it is; no bytes move, so
  // addresses into the store stay valid.
  if (exists && ref.size == padded && ref.entry->type == type) {
    std::memmove(ref.data, data, size);
    std::memset(ref.data + size, 0, padded - size);
    McsMarkAllChanged();
    return kMcsOk;
  }
  // The old record goes only when the new one will fit in its place: a write that fails
  // after the delete would lose it.
  if (exists && CheckWritable(ref.entry) == kMcsOk && FreeSpace() + uint64_t{ref.size} < padded) {
    // The entry's 20 bytes cancel out, freed by the delete and taken again by the new variable.
    // With 8 bytes free, an old record of 12 can be replaced by one of 20 but not of 24.
    return kMcsErrMemoryFull;
  }
  const McsError e = McsDeleteVariable(folder, name);
  // A missing record is the normal case of a first write.
  if (e != kMcsOk && e != kMcsErrVarNotFound) return e;
  return WriteVar(folder, name, type, static_cast<uint32_t>(padded), data, data ? size : 0);
}

McsError McsDeleteAllVariables(const char* folder, bool unlock) {
  int index = 0;
  if (IsEmpty(folder) || FindFolder(folder, &index) != kMcsOk) return kMcsErrFolderNotFound;
  McsError result = kMcsOk;
  // Slot 0 is taken on each round because DeleteVar brings the next entry into it. Counting n down
  // ends the loop even when a refused variable stays there.
  for (int n = Folder(index)->count; n > 0; --n) {
    VarRef first = RefAt(index, 0);
    if (unlock) {
      if (first.entry->flags & kMcsProtected) {
        result = kMcsErrVarProtected;
        continue;
      }
      first.entry->flags &= static_cast<uint8_t>(~kMcsLocked);
    }
    McsError e = CheckWritable(first.entry);
    if (e == kMcsOk) e = DeleteVar(first);
    if (e != kMcsOk) result = e;
  }
  return result;
}

// Mode 0 compares the first length bytes of a record with buffer, mode 1 copies them into it, and
// mode 2 checks a header of two texts and hands them out through buffer and second. A missing
// variable answers 1.
int McsReadRecordHeader(uint8_t* buffer, uint32_t length, const char* folder, const char* name, char* second,
                        int mode) {
  VarRef ref;
  if (FindVar(folder, name, &ref) != kMcsOk) return 1;
  if (ref.entry->type != kMcsTypeRecord) return kMcsErrNotRecord;
  const uint8_t* d = ref.data;
  switch (mode) {
    case 0:
      if (ref.size < length) return kMcsErrNoRoomToCopy;
      return std::memcmp(d, buffer, length) == 0 ? kMcsOk : kMcsErrRecordMismatch;
    case 1:
      if (ref.size < length) return kMcsErrNoRoomToCopy;
      std::memcpy(buffer, d, length);
      return kMcsOk;
    case 2: {
      auto goodLength = [](uint8_t n) { return n >= 4 && n <= 20 && n % 4 == 0; };
      // The size test comes first so that the four header bytes exist: two text lengths, each 4 to
      // 20 in steps of 4, then 1 and 0.
      if (ref.size < 4 || !goodLength(d[0]) || !goodLength(d[1]) || d[2] != 1 || d[3] != 0) {
        return kMcsErrRecordMismatch;
      }
      const uint32_t l1 = d[0], l2 = d[1];
      // Lengths 12 and 8 need a record of at least 4 + 12 + 8 = 24 bytes.
      if (4 + l1 + l2 > ref.size) return kMcsErrRecordMismatch;
      const char* s1 = reinterpret_cast<const char*>(d + 4);
      const char* s2 = s1 + l1;
      // A zero as the last byte of each text ensures that it is terminated before MbIsDisplayable
      // gets it.
      if (s1[l1 - 1] != 0 || s2[l2 - 1] != 0) return kMcsErrRecordMismatch;
      auto blank = [](char c) { return c == 0 || c == ' '; };
      // One displayable text is enough, and below one that does not start blank; a record is
      // refused when both fail.
      if (!MbIsDisplayable(s1) && !MbIsDisplayable(s2)) return kMcsErrRecordMismatch;
      if (blank(s1[0]) && blank(s2[0])) return kMcsErrRecordMismatch;
      // length plays no part in this mode: up to 20 bytes go to each output, so both buffers must
      // hold that many.
      std::memcpy(buffer, s1, l1);
      std::memcpy(second, s2, l2);
      return kMcsOk;
    }
    default:
      return kMcsErrRecordMismatch;
  }
}

int McsReadRecordNames(const char* folder, const char* name, char* buffer, char* second) {
  // The length is 0 because mode 2 takes the lengths from the record itself.
  return McsReadRecordHeader(reinterpret_cast<uint8_t*>(buffer), 0, folder, name, second, 2);
}
