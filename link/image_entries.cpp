// Variables and documents of a virtual image as a handheld hands them out and takes them in.
#include "link/image_entries.h"

#include <cstring>

#include "link/store_records.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "storage/notebook_store.h"
#include "storage/virtual_image.h"

namespace {

// Serves the variables in an image's main memory and the documents in its notebook store. The
// variable functions select the image's memory for their scope, because the Mcs calls they make
// name no image; the document functions go through the image's own member calls. An offer changes
// nothing and reports in a status how a transfer would fare, while the write functions repeat the
// parsing of the record and do the work. Functions that change the image mark it modified.
constexpr uint8_t kAccessFlags = kMcsNoAccess | kMcsNoWrite;

// Clears a variable's no-access and no-write flags for a scope and puts them back.
class OpenedFlags {
 public:
  OpenedFlags(const std::string& folder, const std::string& name) : folder_(folder), name_(name) {
    // The flags are kept as first read, so the destructor can restore them; when they cannot be
    // read, nothing is cleared or restored.
    found_ = McsGetVariableFlags(folder_.c_str(), name_.c_str(), &flags_) == kMcsOk;
    if (found_ && (flags_ & kAccessFlags)) McsSetVariableFlags(folder_.c_str(), name_.c_str(), flags_ & ~kAccessFlags);
  }
  ~OpenedFlags() {
    // A deleted variable has nothing to put back.
    uint8_t now = 0;
    if (found_ && (flags_ & kAccessFlags) && McsGetVariableFlags(folder_.c_str(), name_.c_str(), &now) == kMcsOk) {
      McsSetVariableFlags(folder_.c_str(), name_.c_str(), flags_);
    }
  }
  // A copy would put the flags back a second time, and possibly too early.
  OpenedFlags(const OpenedFlags&) = delete;
  OpenedFlags& operator=(const OpenedFlags&) = delete;
  bool Found() const { return found_; }
  // The flags as they were before the access bits were cleared.
  uint8_t Flags() const { return flags_; }

 private:
  std::string folder_, name_;
  uint8_t flags_ = 0;
  bool found_ = false;
};

// An empty folder path means the top level: "" and "a" give "a", while "f" and "a" give "f\a".
std::string MemberPath(const std::string& folderPath, const std::string& name) {
  return folderPath.empty() ? name : folderPath + "\\" + name;
}

}  // namespace

bool ImageIsSummary(const std::string& folder, const std::string& name) {
  return folder == "system" && name == "summary";
}

bool ImageListMainMemory(VirtualImage& image, const std::string& folder, std::vector<ImageEntryRow>* rows) {
  rows->clear();
  McsImageSelection selection(image.Memory());
  if (!image.HasMemory()) return false;
  // A name that fills its whole field may have no terminating zero, so the length is bounded by
  // the field.
  auto name8 = [](const char* name) { return std::string(name, strnlen(name, kMcsNameSize)); };
  if (folder.empty()) {
    // Runs from the highest index down and stops above kMcsFolderAplWork, so that index and those
    // below it are not listed.
    for (int index = kMcsFolderCount; index > kMcsFolderAplWork; --index) {
      McsFolderEntry* entry = nullptr;
      McsGetFolderEntryByIndex(index, &entry);
      // For a folder the second value is its count of variables; for a variable, further down, it
      // is the size.
      if (entry->name[0] != 0) rows->push_back({name8(entry->name), entry->count, 0, entry->flags});
    }
    return true;
  }
  McsFolderEntry* entry = nullptr;
  if (McsFindFolder(folder.c_str(), &entry) != kMcsOk) return false;
  const uint32_t start = static_cast<uint32_t>(entry->directory) - kMcsVirtualBase;
  const uint32_t count = entry->count;
  // The directory's place and count come from the image, so both are checked before the pointer is
  // used. The first test keeps the subtraction from wrapping, and dividing the room avoids an
  // overflow that multiplying the count could cause: with room for 10 entries, a count of 10
  // passes and 11 is refused.
  if (start > kMcsImageSize || (kMcsImageSize - start) / sizeof(McsVarEntry) < count) return false;
  const auto* variables = reinterpret_cast<const McsVarEntry*>(image.Memory() + start);
  for (uint32_t i = 0; i < count; ++i) {
    if (variables[i].name[0] != 0) {
      rows->push_back({name8(variables[i].name), variables[i].size, variables[i].type, variables[i].flags});
    }
  }
  return true;
}

bool ImageVariableDamaged(VirtualImage& image, const std::string& folder, const std::string& name) {
  return image.IsVariableDamaged(folder.c_str(), name.c_str());
}

bool ImageDescribeVariable(VirtualImage& image, const std::string& folder, const std::string& name,
                           ByteVector* description) {
  McsImageSelection selection(image.Memory());
  // A damaged variable is refused before OpenedFlags could write to its flags.
  if (!image.HasMemory() || ImageVariableDamaged(image, folder, name)) return false;
  // Declared after the selection, so it is destroyed first and restores the flags while this image
  // is still selected.
  OpenedFlags opened(folder, name);
  uint8_t type = 0;
  uint32_t size = 0;
  if (!opened.Found() || McsFindVariable(folder.c_str(), name.c_str(), &type, nullptr, nullptr, &size) != kMcsOk) {
    return false;
  }
  *description = VariableDescription{folder, name, size, type, (opened.Flags() & kMcsLocked) != 0}.ToBytes();
  return true;
}

bool ImageReadVariable(VirtualImage& image, const std::string& folder, const std::string& name, ByteVector* data) {
  McsImageSelection selection(image.Memory());
  if (!image.HasMemory() || ImageVariableDamaged(image, folder, name)) return false;
  OpenedFlags opened(folder, name);
  uint32_t size = 0;
  if (!opened.Found() || McsFindVariable(folder.c_str(), name.c_str(), nullptr, nullptr, nullptr, &size) != kMcsOk) {
    return false;
  }
  data->resize(size);
  return McsReadBytes(folder.c_str(), name.c_str(), 0, size, data->data()) == kMcsOk;
}

// True goes with kOfferFree or with a status about the variable already under that name; false
// goes with a status that rules the transfer out. The name argument decides the target, not the
// name in the description.
bool ImageOfferVariable(VirtualImage& image, const std::string& folder, ByteSpan description, const std::string& name,
                        uint8_t* status) {
  *status = kOfferFree;
  const auto record = VariableDescription::FromBytes(description);
  McsImageSelection selection(image.Memory());
  if (!record || !image.HasMemory()) {
    *status = kOfferRefused;
    return false;
  }
  McsFolderEntry* entry = nullptr;
  const McsError found = McsFindFolder(folder.c_str(), &entry);
  if (found != kMcsOk) {
    *status = found == kMcsErrFolderNotFound ? kOfferNoFolder : kOfferRefused;
    return false;
  }
  // Added in 64 bits, so a size near 0xFFFFFFFF cannot wrap to a small sum and pass. The directory
  // entry needs room too.
  if (McsGetFreeSpace() < uint64_t{record->size} + sizeof(McsVarEntry)) {
    *status = kOfferNoMemory;
    return false;
  }
  uint8_t flags = 0;
  // Several flags can be set at once and the first match wins: a variable both locked and without
  // write access gives kOfferLocked.
  if (McsGetVariableFlags(folder.c_str(), name.c_str(), &flags) == kMcsOk) {
    *status = (flags & kMcsLocked) ? kOfferLocked : (flags & kMcsNoAccess) ? kOfferNoAccess
              : (flags & kMcsNoWrite)                                      ? kOfferProtected
                                                                           : kOfferExists;
    return true;
  }
  // Only a new name needs another entry, so this comes after the lookup; replacing a variable is
  // possible at a count of 65535.
  if (entry->count == 0xFFFF) {
    *status = kOfferFolderFull;
    return false;
  }
  return true;
}

McsError ImageWriteVariable(VirtualImage& image, const std::string& folder, ByteSpan description, ByteSpan data,
                            const std::string& name) {
  const auto record = VariableDescription::FromBytes(description);
  // Longer data is accepted and only the first record->size bytes count; with shorter data the
  // write would read past its end.
  if (!record || data.size() < record->size) return kMcsErrInvalidName;
  McsImageSelection selection(image.Memory());
  if (!image.HasMemory()) return kMcsErrInternal;
  // Marked before the delete, because the old variable may be gone even when the write then fails.
  image.MarkModified();
  McsDeleteVariable(folder.c_str(), name.c_str());
  const McsError written = McsWriteVariable(folder.c_str(), name.c_str(), record->type, record->size, data.data());
  if (written != kMcsOk) return written;
  // The lock comes last, since the variable must exist before it can be locked.
  if (record->locked) McsLockVariable(folder.c_str(), name.c_str());
  return kMcsOk;
}

McsError ImageDeleteVariable(VirtualImage& image, const std::string& folder, const std::string& name) {
  McsImageSelection selection(image.Memory());
  if (!image.HasMemory()) return kMcsErrInternal;
  // If the delete fails, the destructor restores the flags on the variable that is still there.
  OpenedFlags opened(folder, name);
  const McsError deleted = McsDeleteVariable(folder.c_str(), name.c_str());
  if (deleted == kMcsOk) image.MarkModified();
  return deleted;
}

McsError ImageCreateFolder(VirtualImage& image, const std::string& name) {
  McsImageSelection selection(image.Memory());
  if (!image.HasMemory()) return kMcsErrInternal;
  const McsError created = McsCreateFolder(name.c_str());
  if (created == kMcsOk) image.MarkModified();
  // A folder that already exists counts as success, but the image is not marked, since nothing
  // changed.
  return created == kMcsErrFolderExists ? kMcsOk : created;
}

bool ImageDescribeDocument(VirtualImage& image, const std::string& path, ByteVector* header) {
  uint32_t size = 0;
  uint8_t type = 0, attributes = 0;
  if (image.GetMemberInfo(path, &size, &type, &attributes) != 0) return false;
  *header = StorageEntryHeader{size, kStorageKindDocument, (attributes & kNbkReadOnlyAttribute) != 0, true, path}
                .ToBytes();
  return true;
}

bool ImageReadDocument(VirtualImage& image, const std::string& path, ByteVector* data) {
  uint32_t size = 0;
  uint8_t type = 0, attributes = 0;
  if (image.GetMemberInfo(path, &size, &type, &attributes) != 0) return false;
  NbkHandle* handle = nullptr;
  if (image.OpenMember(path, kNbkModeRead, &handle) != 0 || !handle) return false;
  data->resize(size);
  // An empty document needs no read; otherwise anything short of the full size is a failure.
  const bool read = size == 0 || handle->Read(data->data(), size) == static_cast<int>(size);
  image.CloseMember(handle);
  // A partial read is not left with the caller.
  if (!read) data->clear();
  return read;
}

bool ImageOfferDocument(VirtualImage& image, const std::string& folderPath, ByteSpan header, const std::string& name,
                        uint8_t* status) {
  *status = kOfferFree;
  const auto record = StorageEntryHeader::FromBytes(header);
  if (!record) {
    *status = kOfferRefused;
    return false;
  }
  if (image.GetStoreFreeSpace() < record->size) {
    *status = kOfferNoMemory;
    return false;
  }
  uint32_t size = 0;
  uint8_t type = 0, attributes = 0;
  if (image.GetMemberInfo(MemberPath(folderPath, name), &size, &type, &attributes) == 0) {
    *status = (attributes & kNbkReadOnlyAttribute) ? kOfferLocked : kOfferExists;
    return true;
  }
  // The limit is on the entries of the whole image, not of this folder, and is tested only for a
  // new name.
  if (image.EntryCount() >= kNbkMaxEntries) {
    *status = kOfferFolderFull;
    return false;
  }
  return true;
}

bool ImageWriteDocument(VirtualImage& image, const std::string& folderPath, ByteSpan header, ByteSpan data,
                        const std::string& name) {
  const auto record = StorageEntryHeader::FromBytes(header);
  if (!record) return false;
  const std::string path = MemberPath(folderPath, name);
  const int created = image.CreateMember(path);
  // A document that already exists is not an error here: it is opened below and rewritten.
  if (created != 0 && created != kNbkExists) return false;
  // Marked before the open and the write, because a new member is already in the store if either
  // fails.
  image.MarkModified();
  NbkHandle* handle = nullptr;
  if (image.OpenMember(path, kNbkModeRewrite, &handle) != 0 || !handle) return false;
  const bool written =
      data.empty() || image.WriteMember(handle, data.data(), static_cast<uint32_t>(data.size())) == static_cast<int>(data.size());
  image.CloseMember(handle);
  // Set after the contents are written and the handle is closed, and only when every byte went in.
  if (written && record->readOnly) image.SetMemberAttributes(path, kNbkReadOnlyAttribute);
  return written;
}

int ImageCreateDocument(VirtualImage& image, const std::string& name) {
  const int created = image.CreateDocument(name);
  if (created == 0) image.MarkModified();
  // An existing document is reported as 0 like a new one, though only a new one marks the image.
  return created == kNbkExists ? 0 : created;
}
