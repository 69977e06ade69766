// Private helpers of the store: offsets into the current image and the shifts of its regions.
#pragma once

#include <cstdint>

#include "storage/mcs_image.h"
#include "storage/mcs_state.h"

namespace mcs_internal {

// Inside the store, positions are image offsets; stored addresses are base + offset.
inline uint8_t* Img() { return McsState().image; }
inline McsHeader* Hdr() { return reinterpret_cast<McsHeader*>(McsState().image); }
inline uint32_t ToAddr(uint32_t offset) { return kMcsVirtualBase + offset; }
inline uint32_t ToOff(uint32_t address) { return address - kMcsVirtualBase; }
inline uint8_t* At(uint32_t offset) { return McsState().image + offset; }
inline uint32_t OffOf(const void* p) { return static_cast<uint32_t>(static_cast<const uint8_t*>(p) - Img()); }

inline uint32_t TopOff() { return ToOff(Hdr()->top); }
inline uint32_t FreeSpace() { return Hdr()->freeEnd - Hdr()->top; }

// The entry of folder index 1 to 134.
inline McsFolderEntry* Folder(int index) {
  return reinterpret_cast<McsFolderEntry*>(Img() + kMcsDataStart - 16 * index);
}
inline int FolderIndexOf(const McsFolderEntry* f) {
  return static_cast<int>((Img() + kMcsDataStart - reinterpret_cast<const uint8_t*>(f)) / 16);
}
inline uint32_t DirOff(const McsFolderEntry* f) { return ToOff(f->directory); }
inline McsVarEntry* Dir(const McsFolderEntry* f) { return reinterpret_cast<McsVarEntry*>(At(DirOff(f))); }
// The region of folder n ends where folder n - 1's begins; folder 1's at top.
inline uint32_t RegionEndOff(int index) { return index == 1 ? TopOff() : DirOff(Folder(index - 1)); }
inline bool IsUsed(const McsFolderEntry* f) { return f->name[0] != 0; }

// Index of the current folder; a pointer that is no folder entry (a damaged image) reads as
// "main", so no lookup ever leaves the folder table.
int CurrentFolderIndex();

// Opens a gap of n bytes at offset at, inside the region of folder (or at its end): the bytes
// from at up to top move up by n, the folders of lower index follow, top grows. The gap's
// bytes are left as they were; directory offsets are the caller's business.
void OpenGap(uint32_t at, uint32_t n, int folder);
// Closes the n bytes at offset at: the bytes from at + n up to top move down by n.
void CloseGap(uint32_t at, uint32_t n, int folder);
// Moves count bytes at offset from up by d (d > 0) or down by -d, keeping trackedPointer right.
void MoveUp(uint32_t from, uint32_t count, uint32_t d);
void MoveDown(uint32_t from, uint32_t count, uint32_t d);

// A found variable. Pointers are valid until the next move.
struct VarRef {
  int folderIndex = 0;
  McsFolderEntry* folder = nullptr;
  int slot = 0;
  McsVarEntry* entry = nullptr;
  uint8_t* data = nullptr;
  uint32_t size = 0;
};

// Folder by name: kMcsErrInvalidName for an empty name, kMcsErrFolderNotFound.
McsError FindFolder(const char* name, int* index);
// Variable by folder and name: 0xF0 for an empty name or folder, 0x40, 0x30.
McsError FindVar(const char* folder, const char* name, VarRef* ref);
// The variable in slot of folder index.
VarRef RefAt(int folderIndex, int slot);
// Variable of a folder index by 8-byte name; kMcsErrVarNotFound.
McsError FindVarIn(int folderIndex, const char* name8, VarRef* ref);

// Inserts count bytes (a multiple of 4) before byte offset of the variable: copies of src or,
// when src is null, the fill byte. No checks: the caller has made them, including room.
// *relocate (optional) is an image offset that follows the bytes it points at.
void InsertIntoVar(VarRef* ref, uint32_t offset, uint32_t count, const uint8_t* src, uint8_t fill,
                   uint32_t* relocate = nullptr);
// Removes count bytes at offset of the variable (not the whole variable). No checks.
// *relocate (optional) is an image offset that follows the bytes it points at.
void RemoveFromVar(VarRef* ref, uint32_t offset, uint32_t count, uint32_t* relocate = nullptr);
// Deletes the variable. kMcsErrInternal (nothing moved) when its data do not follow the
// entries before it.
McsError DeleteVar(const VarRef& ref);

// Image offset of a caller's buffer of size bytes when it lies inside the used data area
// (where a write may move it), else 0.
uint32_t OffsetInImage(const void* data, uint32_t size);

// Checks that refuse a change of a variable's data: 0x32 locked, 0x34 protected.
inline McsError CheckWritable(const McsVarEntry* e) {
  if (e->flags & kMcsLocked) return kMcsErrVarLocked;
  if (e->flags & kMcsProtected) return kMcsErrVarProtected;
  return kMcsOk;
}

}  // namespace mcs_internal
