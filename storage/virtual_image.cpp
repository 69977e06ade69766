// The virtual handheld image: selection, reset, snapshot and the modified test, and the global image.
#include "storage/virtual_image.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "storage/app_registry.h"
#include "storage/mcs_check.h"
#include "storage/mcs_internal.h"
#include "storage/mcs_variable.h"

namespace {

// The change bits (header bytes 24 to 39) are cleared by every reader that tests them, so
// they are left out of the memory's checksum.
constexpr uint32_t kChangeBitsStart = 24, kChangeBitsEnd = 40;

// Chains two runs, bytes 0 to 23 and 40 to the end: the second call continues from the first one's
// value, so the result is that of the image with those 16 bytes cut out.
uint32_t MemoryCrc(const uint8_t* memory) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, memory, kChangeBitsStart);
  crc = crc32(crc, memory + kChangeBitsEnd, kMcsImageSize - kChangeBitsEnd);
  return static_cast<uint32_t>(crc);
}

}  // namespace

McsImageSelection::McsImageSelection() : previous_(McsCurrentImage()) {}
McsImageSelection::McsImageSelection(uint8_t* image) : previous_(McsCurrentImage()) { McsSetCurrentImage(image); }
// Puts back the pointer found at construction, so nested selections unwind in reverse order. That
// earlier image must still exist by then.
McsImageSelection::~McsImageSelection() { McsSetCurrentImage(previous_); }

VirtualImage::~VirtualImage() {
  DetachHandles();
  FreeMemory();
}

void VirtualImage::Select() { McsSetCurrentImage(memory_.get()); }

// Selects this image for the duration because the store's functions work on the current image; the
// caller's selection returns on every exit. Without memory the result is all zeros.
void VirtualImage::Measure(Snapshot* out) {
  *out = Snapshot{};
  if (!memory_) return;
  McsImageSelection selection(memory_.get());
  uint32_t total = 0, used = 0, free = 0;
  McsGetMemoryUsage(&total, &used, &free);
  out->usedBytes = used;
  // Folder indexes start at 1, array slots at 0: folder 1 goes to folders[0].
  for (int index = 1; index <= kMcsFolderCount; ++index) {
    uint32_t count = 0, bytes = 0;
    McsCheckFolder(index, &count, &bytes);
    out->folders[index - 1] = {static_cast<uint16_t>(count), bytes};
    McsFolderEntry* entry = nullptr;
    if (McsGetFolderEntryByIndex(index, &entry) == kMcsOk && entry->name[0] != 0) ++out->folderCount;
  }
  out->crc = MemoryCrc(memory_.get());
}

void VirtualImage::TakeSnapshot() { Measure(&snapshot_); }

// A set modified_ settles the answer without measuring. Otherwise the image is measured afresh and
// compared with the last snapshot, so a change that is undone byte for byte counts as none.
bool VirtualImage::IsModified() {
  if (modified_) return true;
  if (!memory_) return false;
  Snapshot now;
  Measure(&now);
  if (now.usedBytes != snapshot_.usedBytes || now.folderCount != snapshot_.folderCount || now.crc != snapshot_.crc) {
    return true;
  }
  for (int i = 0; i < kMcsFolderCount; ++i) {
    if (now.folders[i].count != snapshot_.folders[i].count || now.folders[i].bytes != snapshot_.folders[i].bytes) {
      return true;
    }
  }
  return false;
}

bool VirtualImage::ResetMemory() {
  ClearDocuments();
  FreeMemory();
  // FreeMemory has emptied memory_, so this takes the allocating branch. If that fails, the
  // documents and the old memory are already gone.
  if (!FormatMemory()) {
    McsSetCurrentImage(nullptr);
    return false;
  }
  CreateDocument("main.NBK");
  return true;
}

bool VirtualImage::FormatMemory() {
  if (memory_) {
    McsFormatImage(memory_.get());
  } else {
    std::unique_ptr<uint8_t[]> fresh;
    if (McsFormat(&fresh) != kMcsOk || !fresh) return false;
    // memory_ is assigned only after the format succeeded; a failure leaves it null.
    memory_ = std::move(fresh);
  }
  damaged_.clear();
  // Must precede the AppData calls, which take no image argument. The image stays selected
  // afterwards.
  Select();
  AppDataRegisterAll();
  AppDataResetAll();
  // Taken after the defaults are written, so they belong to the baseline; IsModified still answers
  // true through the flag set next.
  TakeSnapshot();
  modified_ = true;
  return true;
}

bool VirtualImage::IsVariableDamaged(const char* folder, const char* name) {
  if (!memory_ || damaged_.empty()) return false;
  McsImageSelection selection(memory_.get());
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (McsFindVariable(folder, name, &type, nullptr, &data, &size) != kMcsOk) return false;
  // Matching uses type and contents, not the name.
  return std::any_of(damaged_.begin(), damaged_.end(),
                     [&](const McsDamagedVariable& d) { return d.Matches(type, data, size); });
}

McsDamagedList VirtualImage::DamagedVariables() {
  McsDamagedList now;
  if (!memory_ || damaged_.empty()) return now;
  McsImageSelection selection(memory_.get());
  using namespace mcs_internal;
  for (int index = kMcsFolderCount; index >= 1; --index) {
    const McsFolderEntry* folder = Folder(index);
    if (!IsUsed(folder)) continue;
    for (int slot = 0; slot < folder->count; ++slot) {
      const VarRef v = RefAt(index, slot);
      for (const McsDamagedVariable& d : damaged_) {
        if (!d.Matches(v.entry->type, v.data, v.size)) continue;
        // strnlen bounds the read because a stored name may fill its whole field without a
        // terminator.
        now.push_back({std::string(folder->name, strnlen(folder->name, kMcsNameSize)),
                       std::string(v.entry->name, strnlen(v.entry->name, kMcsNameSize)), d.type, d.data});
        // One match is enough: a variable is listed once even if several records fit it.
        break;
      }
    }
  }
  return now;
}

void VirtualImage::DiscardDocuments() {
  modified_ = false;
  ClearDocuments();
}

void VirtualImage::ClearDocuments() {
  DetachHandles();
  documents_.clear();
}

void VirtualImage::FreeMemory() {
  // Deselects first, or the current-image pointer would dangle; another image's selection is left
  // alone.
  if (memory_ && McsCurrentImage() == memory_.get()) McsSetCurrentImage(nullptr);
  memory_.reset();
  damaged_.clear();
  snapshot_.folderCount = 0;
}

void VirtualImage::DetachHandles() {
  // Handles can outlive the documents, so they are cut loose before those are destroyed.
  for (NbkHandle* handle : handles_) handle->member_ = nullptr;
}

VirtualImage& GetCurrentVirtualImage() {
  static VirtualImage image;
  return image;
}

void VirtualImageResetGlobal() {
  VirtualImage& image = GetCurrentVirtualImage();
  image.Discard();
  image.SetObserver(nullptr);
  image.SetListener(nullptr);
}
