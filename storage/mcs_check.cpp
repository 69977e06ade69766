// Consistency checks of the main-memory image; they read every pointer as untrusted.
#include "storage/mcs_check.h"

#include "storage/mcs_internal.h"

using namespace mcs_internal;

namespace {

// An address as an image offset, widened so that no stored value wraps around.
int64_t Off64(uint32_t address) { return int64_t{address} - kMcsVirtualBase; }

bool InDataArea(int64_t off) { return off >= kMcsDataStart && off <= kMcsImageSize; }

struct FolderFigures {
  uint32_t count = 0;
  uint64_t length = 0;
  int64_t lastDataEnd = 0;  // offset of the end of the last variable's data
};

McsError CheckFolder(int index, FolderFigures* out) {
  if (index < 1 || index > kMcsFolderCount) return kMcsErrFolderIndex;
  const McsFolderEntry* f = Folder(index);
  const int64_t end = index == 1 ? Off64(Hdr()->top) : Off64(Folder(index - 1)->directory);
  const int64_t dir = Off64(f->directory);
  if (OffOf(f) % 4 != 0) return kMcsErrCheckEntryAlign;
  if (end % 4 != 0) return kMcsErrCheckRegionEndAlign;
  const uint32_t count = f->count;
  out->count = count;
  if (count == 0) return dir == end ? kMcsOk : kMcsErrCheckEmptyFolder;
  // The entries are read only when they lie inside the region, itself inside the data area.
  if (!InDataArea(dir) || !InDataArea(end) || dir > end) return kMcsErrCheckRegionLength;
  if (dir + 20 * int64_t{count} > end) return kMcsErrCheckDirectorySize;

  const McsVarEntry* e = reinterpret_cast<const McsVarEntry*>(At(static_cast<uint32_t>(dir)));
  uint64_t length = 0;
  uint64_t expected = e[0].offset;
  for (uint32_t i = 0; i < count; ++i) {
    length += 20 + uint64_t{e[i].size};
    if (e[i].offset != expected) return kMcsErrCheckOffsetChain;
    if (e[i].size == 0) return kMcsErrCheckSizeZero;
    if (e[i].size % 4 != 0) return kMcsErrCheckSizeAlign;
    if (i > 0 && e[i].offset < e[i - 1].offset) return kMcsErrCheckOffsetOrder;
    if (e[i].offset % 4 != 0) return kMcsErrCheckOffsetAlign;
    expected = uint64_t{e[i].offset} + e[i].size;
  }
  out->length = length;
  out->lastDataEnd = dir + int64_t(expected);
  if (uint64_t(end - dir) != length) return kMcsErrCheckRegionLength;
  if (e[0].offset != 20 * count) return kMcsErrCheckDirectorySize;
  if (out->lastDataEnd != end) return kMcsErrCheckRegionEnd;
  return kMcsOk;
}

}  // namespace

McsError McsCheckFolder(int index, uint32_t* count, uint32_t* length) {
  FolderFigures figures;
  const McsError e = CheckFolder(index, &figures);
  if (count) *count = figures.count;
  if (length) *length = static_cast<uint32_t>(figures.length);
  return e;
}

McsError McsCheckMemory(int* failedFolder) {
  if (failedFolder) *failedFolder = 0;
  uint64_t regions = 0;
  int64_t usedEnd = kMcsDataStart;
  bool found = false;
  for (int i = 1; i <= kMcsFolderCount; ++i) {
    FolderFigures figures;
    if (const McsError e = CheckFolder(i, &figures)) {
      if (failedFolder) *failedFolder = i;
      return e;
    }
    regions += figures.length;
    if (!found && figures.count > 0) {
      usedEnd = figures.lastDataEnd;
      found = true;
    }
  }
  const McsHeader* h = Hdr();
  if (Off64(h->top) != usedEnd) return kMcsErrCheckTop;

  for (int i = kMcsFolderCount; i > 1; --i) {
    const int64_t here = Off64(Folder(i)->directory), next = Off64(Folder(i - 1)->directory);
    if (next < here) return kMcsErrCheckPointerOrder;
    if ((next - here) % 4 != 0) return kMcsErrCheckPointerDistance;
  }

  // The top blocks: records of 8 bytes from the end of the image down to memoryEnd, the blocks
  // they describe packed downwards from memoryEnd to freeEnd. A free area or a block area of
  // negative length fails the step of the blocks' sum; past it, every record read lies
  // between top and the image's end.
  const int64_t top = Off64(h->top), freeEnd = Off64(h->freeEnd), memoryEnd = Off64(h->memoryEnd);
  if (freeEnd < top || memoryEnd < freeEnd) return kMcsErrCheckBlockSum;
  auto record = [](int64_t at) {
    const McsLe32* r = reinterpret_cast<const McsLe32*>(At(static_cast<uint32_t>(at)));
    return std::pair<uint32_t, uint32_t>(r[0], r[1]);
  };
  uint64_t blockBytes = 0, slots = 0;
  for (int64_t at = kMcsImageSize - 8; at >= memoryEnd; at -= 8, ++slots) {
    const auto [address, size] = record(at);
    if (address == 0) continue;
    if (size == 0) return kMcsErrCheckBlockSizeZero;
    if (size % 4 != 0) return kMcsErrCheckBlockSizeAlign;
    blockBytes += size;
  }
  if (blockBytes != uint64_t(memoryEnd - freeEnd)) return kMcsErrCheckBlockSum;
  int64_t below = memoryEnd;
  for (int64_t at = kMcsImageSize - 8; at >= memoryEnd; at -= 8) {
    const auto [address, size] = record(at);
    if (address == 0) continue;
    if (Off64(address) != below - int64_t{size}) return kMcsErrCheckBlockPacking;
    below -= size;
  }
  if (kMcsDataStart + regions + blockBytes + 8 * slots != uint64_t(kMcsImageSize - (freeEnd - top))) {
    return kMcsErrCheckAccounting;
  }
  return kMcsOk;
}
