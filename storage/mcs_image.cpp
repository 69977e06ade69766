// Formatting, directory search, free space, change bits and pointer-keeping moves of the image.
#include "storage/mcs_image.h"

#include <cstring>
#include <new>

#include "numtext/mbtext.h"
#include "storage/mcs_internal.h"
#include "storage/mcs_text.h"

using namespace mcs_internal;

// The single instance is built on the first call, so every function here shares one current image
// pointer, owned image and write counter.
McsGlobals& McsState() {
  static McsGlobals globals;
  return globals;
}

// An image owned by the caller is only forgotten here; the memory the store owns is freed.
void McsResetStore() {
  McsGlobals& g = McsState();
  g.image = nullptr;
  g.ownedImage.reset();
}

uint8_t* McsCurrentImage() { return McsState().image; }

void McsSetCurrentImage(uint8_t* image) {
  McsState().image = image;
  ++McsState().writes;  // other contents than before
}

McsError McsFormat(std::unique_ptr<uint8_t[]>* owner) {
  std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[kMcsImageSize]);
  if (!image) return kMcsErrMemoryFull;
  const McsError result = McsFormatImage(image.get());
  if (owner) {
    *owner = std::move(image);
  } else {
    // Taking over the new block frees the one the store owned before, which by now is no longer
    // current.
    McsState().ownedImage = std::move(image);
  }
  return result;
}

McsError McsFormatImage(uint8_t* image) {
  // Must come first: Folder() and Hdr() take no image argument and work on the current one.
  McsSetCurrentImage(image);
  std::memset(image, 0, kMcsImageSize);

  static const char* const kTopFolders[] = {"system", "library", "@REV3", "@REV2", "@REV1"};
  // Counts down from index 134: "system" 134, "library" 133, then 132, 131 and 130 for the "@REV"
  // folders.
  for (int i = 0; i < 5; ++i) McsMakeName(Folder(kMcsFolderSystem - i)->name, kTopFolders[i]);
  for (int level = 1; level <= kMcsLocalLevels; ++level) {
    char name[16] = "@LOCAL";
    // Level 40 gives "@LOCAL40", which fills all 8 name bytes and leaves no room for a terminator
    // in the entry.
    IntToText(level, name + 6);
    McsMakeName(Folder(kMcsFirstLocalFolder - 1 + level)->name, name);
  }
  McsMakeName(Folder(kMcsFolderMain)->name, "main");
  McsMakeName(Folder(kMcsFolderAplWork)->name, "@APLWORK");

  // Unused entries get a directory address too, because OpenGap and CloseGap shift entries by
  // index without looking at whether they are used.
  for (int i = 1; i <= kMcsFolderCount; ++i) Folder(i)->directory = ToAddr(kMcsDataStart);
  McsHeader* h = Hdr();
  h->top = ToAddr(kMcsDataStart);
  h->currentFolder = McsPtrToAddr(Folder(kMcsFolderMain));
  h->freeEnd = ToAddr(kMcsImageSize);
  h->memoryEnd = ToAddr(kMcsImageSize);
  h->trackedPointer = 0;
  h->localLevel = 0;
  McsClearChangeBits();
  return kMcsOk;
}

uint8_t* McsAddrToPtr(uint32_t address) { return At(ToOff(address)); }

uint32_t McsPtrToAddr(const void* pointer) { return ToAddr(OffOf(pointer)); }

McsHeader* McsGetHeader() { return Hdr(); }

McsFolderEntry* McsGetFirstFolderEntry() { return Folder(1); }

McsError McsGetFolderEntryByIndex(int index, McsFolderEntry** entry) {
  if (index < 1 || index > kMcsFolderCount) return kMcsErrFolderIndex;
  *entry = Folder(index);
  return kMcsOk;
}

// The first directory entry's offset counts from the directory itself, hence the sum. In an empty
// folder there is no such entry to read.
uint8_t* McsGetFolderDataStart(int index) {
  const McsFolderEntry* f = Folder(index);
  return At(DirOff(f) + Dir(f)->offset);
}

int McsSearchVariable(const char* name8, const McsFolderEntry* folder, int* slot) {
  const int count = folder->count;
  // The loop below compares before it tests its bounds, so an empty directory has to leave here.
  if (count == 0) {
    *slot = 0;
    return 1;
  }
  // Searching E in B, D, F: middle 1 is too small, so low = 2; middle 2 is too large, so high = 1.
  // The loop ends with low = 2, the slot between D and F.
  const McsVarEntry* dir = Dir(folder);
  int low = 0, high = count - 1, middle = 0, cmp = 0;
  do {
    middle = (low + high) / 2;
    cmp = McsCompareNames(name8, dir[middle].name);
    if (cmp < 0) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  } while (cmp != 0 && low <= high);
  *slot = cmp == 0 ? middle : low;
  return cmp;
}

uint32_t McsGetFreeSpace(uint8_t** start) {
  if (start) *start = At(TopOff());
  return FreeSpace();
}

uint32_t McsGetMemoryUsage(uint32_t* total, uint32_t* used, uint32_t* free) {
  *total = kMcsImageSize;
  *free = FreeSpace();
  *used = kMcsImageSize - *free;
  return *total - *used - *free;
}

void McsResetFreeArea() {
  Hdr()->freeEnd = ToAddr(kMcsImageSize);
  Hdr()->memoryEnd = ToAddr(kMcsImageSize);
}

void McsMarkAllChanged() {
  ++McsState().writes;
  for (McsLe32& word : Hdr()->changeBits) word = 0xFFFFFFFFu;
}

uint32_t McsWriteCount() { return McsState().writes; }

void McsClearChangeBits() {
  for (McsLe32& word : Hdr()->changeBits) word = 0;
}

int McsTestAndClearChangeBit(uint8_t bit) {
  if (bit >= 128) return -1;
  McsLe32& word = Hdr()->changeBits[bit / 32];
  const uint32_t mask = 1u << (bit % 32);
  const bool set = (word & mask) != 0;
  word = word & ~mask;
  return set ? 1 : 0;
}

int McsTestAndClearAppChangeBit(int window) {
  // Window 10 uses bit 65, which is bit 1 of word 2; window 200 wraps to no valid bit (255) and
  // yields -1.
  return McsTestAndClearChangeBit(static_cast<uint8_t>((window + 55) & 0xFF));
}

void McsSaveChangeBits(uint8_t out[16]) { std::memcpy(out, Hdr()->changeBits, 16); }

void McsRestoreChangeBits(const uint8_t in[16]) { std::memcpy(Hdr()->changeBits, in, 16); }

void McsChangeBitsCopy::Clear() { std::memset(bits_, 0, sizeof bits_); }

bool McsChangeBitsCopy::operator==(const McsChangeBitsCopy& other) const {
  return std::memcmp(bits_, other.bits_, sizeof bits_) == 0;
}

void McsMemMove(uint8_t* source, uint8_t* destination, uint32_t count) {
  const uint32_t src = McsPtrToAddr(source);
  const uint32_t dst = McsPtrToAddr(destination);
  const uint32_t tracked = Hdr()->trackedPointer;
  bool follow;
  if (destination < source) {
    std::memmove(destination, source, count);
    follow = tracked >= src && tracked - src <= count;
  } else {
    // Both pointers name last bytes, so memmove needs them turned back into starts; with count 0,
    // count - 1 would wrap.
    if (count > 0) std::memmove(destination - (count - 1), source - (count - 1), count);
    follow = tracked <= src && src - tracked <= count;
  }
  // The unsigned difference wraps for downward moves and still adds up correctly. A tracked value
  // of 0 never follows, since image addresses start at 0x10000000.
  if (follow) Hdr()->trackedPointer = tracked + (dst - src);
}

void McsMemSet(uint8_t* address, uint8_t value, uint32_t count) { std::memset(address, value, count); }

void McsFillRange(uint8_t value, uint8_t* first, uint8_t* last) {
  if (last >= first) std::memset(first, value, static_cast<size_t>(last - first) + 1);
}

void McsMemCopy(uint8_t* destination, const uint8_t* source, uint32_t count) {
  std::memmove(destination, source, count);
}

namespace mcs_internal {

int CurrentFolderIndex() {
  const uint32_t off = ToOff(Hdr()->currentFolder);
  // Accepts only addresses that fall exactly on a table entry; anything else counts as "main".
  // Offset 2368 gives (2400 - 2368) / 16 = 2.
  if (off < kMcsFolderTableOffset || off >= kMcsDataStart || (kMcsDataStart - off) % 16 != 0) {
    return kMcsFolderMain;
  }
  return static_cast<int>((kMcsDataStart - off) / 16);
}

void MoveUp(uint32_t from, uint32_t count, uint32_t d) {
  if (count == 0 || d == 0) return;
  McsMemMove(At(from + count - 1), At(from + count - 1 + d), count);
}

void MoveDown(uint32_t from, uint32_t count, uint32_t d) {
  if (count == 0 || d == 0) return;
  McsMemMove(At(from), At(from - d), count);
}

// Regions of lower indexes lie higher in memory, so only their directory addresses grow; variable
// offsets are relative and stay valid. Offsets inside the given folder are left to the caller, as
// is making sure n bytes are free.
void OpenGap(uint32_t at, uint32_t n, int folder) {
  // Needs the old top, so it runs before top changes. With top 3000, at 2600 and n 40, 400 bytes
  // move to 2640 and top becomes 3040.
  MoveUp(at, TopOff() - at, n);
  for (int i = 1; i < folder; ++i) Folder(i)->directory += n;
  Hdr()->top += n;
}

// Reverse of OpenGap: the n bytes at the given offset are overwritten by what follows them, and
// the same lower-index folders move back down.
void CloseGap(uint32_t at, uint32_t n, int folder) {
  MoveDown(at + n, TopOff() - (at + n), n);
  for (int i = 1; i < folder; ++i) Folder(i)->directory -= n;
  Hdr()->top -= n;
}

}  // namespace mcs_internal
