// Relocation of loaded main-memory images and the pointer checks that come before their conversion.
#include "storage/image_relocate.h"

#include "storage/mcs_image.h"
#include "storage/mcs_internal.h"

using namespace mcs_internal;

namespace {

// Shifts the address words of the current image in place, by one distance for all of them. Both
// public relocators share Relocate and differ only in how they decide whether the words are
// byte-swapped first. McsImagePointersValid judges the shifted words, so it has to run after
// either of them.
uint32_t Swap32(uint32_t x) { return (x >> 24) | (x >> 8 & 0xFF00) | (x << 8 & 0xFF0000) | (x << 24); }

void Relocate(uint32_t oldBase, bool bigEndian) {
  // Unsigned arithmetic wraps, so an oldBase above kMcsVirtualBase is moved down by the same
  // addition.
  const uint32_t d = kMcsVirtualBase - oldBase;
  McsHeader* h = Hdr();
  McsLe32* words[] = {&h->top, &h->currentFolder, &h->freeEnd, &h->memoryEnd, &h->trackedPointer};
  for (McsLe32* w : words) {
    if (bigEndian) *w = Swap32(*w);
  }
  // Runs after the swap, because the carries must pass between bytes in our order.
  for (McsLe32* w : words) {
    if (w != &h->trackedPointer || *w != 0) *w += d;
  }
  for (int index = 1; index <= kMcsFolderCount; ++index) {
    McsFolderEntry* f = Folder(index);
    if (bigEndian) f->directory = Swap32(f->directory);
    f->directory += d;
  }
  McsResetFreeArea();
}

}  // namespace

void McsRelocateImage(uint32_t oldBase) {
  Relocate(oldBase, oldBase != static_cast<uint32_t>(Hdr()->memoryEnd - kMcsImageSize));
}

void McsRelocateImageHost(uint32_t oldBase) { Relocate(oldBase, false); }

bool McsImagePointersValid() {
  const McsHeader* h = Hdr();
  // Widened so that an address below the base gives a negative offset, not a huge one.
  auto offset = [](uint32_t address) { return int64_t{address} - kMcsVirtualBase; };
  int64_t above = kMcsImageSize;  // folder n's directory may not lie above folder n - 1's
  const int64_t top = offset(h->top);
  if (top < kMcsDataStart || top > kMcsImageSize) return false;
  for (int index = 1; index <= kMcsFolderCount; ++index) {
    const int64_t dir = offset(Folder(index)->directory);
    // Equal offsets pass, since an empty folder takes no room.
    if (dir < kMcsDataStart || dir > (index == 1 ? top : above)) return false;
    above = dir;
  }
  const int64_t current = offset(h->currentFolder);
  const int64_t first = kMcsDataStart - 16 * kMcsFolderCount, last = kMcsDataStart - 16;
  if (current < first || current > last || (current - first) % 16 != 0) return false;
  if (h->trackedPointer != 0 && (offset(h->trackedPointer) < 0 || offset(h->trackedPointer) > kMcsImageSize)) {
    return false;
  }
  return h->localLevel <= kMcsLocalLevels;
}
