// The stream file over a variable of the main-memory store.
#include "storage/mcs_variable_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "numtext/mbtext.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "storage/store_error_messages.h"

// Presents one store variable as a stream with a start, an end and a current position. Opening
// checks the names and type and, for writing with a size, first brings the variable to that size,
// zeroed. Reads and writes then advance a shared offset that never passes the size noted at
// opening, because neither can make the variable grow. Each access looks the variable up again by
// folder and name, so no address outlives a call. With an empty name, moving, removing and locking
// act on the folder instead.
McsVariableFile::McsVariableFile(uint8_t type) : type_(type == 0 ? 9 : type) {}

const char* McsVariableFile::FolderText() {
  if (folder_.empty()) {
    char current[kMcsNameBufferSize + 7] = {};
    McsGetCurrentFolder(current);
    folder_ = current;
  }
  return folder_.c_str();
}

// The type test comes before the mode is looked at, so a variable of another type is refused for
// reading as well and is never resized.
void McsVariableFile::Open(int mode, int32_t size) {
  if (const int32_t code = ValidateNames()) {
    SetErrorFlagged(code);
    return;
  }
  const char* folder = FolderText();
  const char* name = name_.c_str();
  uint8_t type = 0;
  uint8_t flags = 0;
  uint32_t found = 0;
  const McsError lookup = McsFindVariable(folder, name, &type, nullptr, nullptr, &found);
  if (lookup == kMcsOk && type != type_) {
    SetErrorFlagged(kErrWrongType);
    return;
  }
  if (mode == kModeWrite) {
    if (lookup == kMcsOk) {
      McsGetVariableFlags(folder, name, &flags);
      if (flags & kMcsLocked) {
        SetErrorFlagged(kErrLocked);
        return;
      }
    }
    if (size > 0) {
      // The store takes only multiples of 4: a size of 10 becomes 13 & ~3 = 12.
      const uint32_t rounded = (static_cast<uint32_t>(size) + 3u) & ~3u;
      McsError code = kMcsOk;
      if (lookup == kMcsErrVarNotFound) {
        code = McsCreateZeroedVariable(folder, name, type_, rounded);
      } else if (lookup != kMcsOk) {
        code = lookup;
      } else if (flags & kMcsProtected) {
        code = kMcsErrVarProtected;
      } else if (found > rounded) {
        // With 20 bytes found and 12 wanted, the 8 bytes from offset 12 go. The offset is at least
        // 4 here, so this never turns into the store's delete of the whole variable.
        code = McsRemoveBytes(folder, name, rounded, found - rounded);
      } else if (found < rounded) {
        // New bytes are zeros; the writer overwrites them anyway.
        code = McsInsertFill(folder, name, found, rounded - found, 0);
      }
      if (code != kMcsOk) {
        SetErrorFlagged(code);
        return;
      }
      // Old content must not survive in the bytes the writer leaves (the
      // padding up to the multiple of 4).
      uint8_t* data = nullptr;
      // The address is fetched after the resize because any store write may invalidate an earlier
      // one. A variable created just now is skipped, since it is already zeroed.
      if (lookup == kMcsOk && McsFindVariable(folder, name, nullptr, nullptr, &data, nullptr) == kMcsOk) {
        McsMemSet(data, 0, rounded);
        McsMarkAllChanged();
      }
    }
  }
  // Looks again because the resize changed the size. This is also where a missing variable is
  // reported when reading, or when writing without a size.
  if (const McsError code = McsFindVariable(folder, name, nullptr, nullptr, nullptr, &found)) {
    SetErrorFlagged(code);
    return;
  }
  size_ = found;
  offset_ = 0;
  SetFlag(kFlagOpen, true);
}

void McsVariableFile::Close() {
  SetFlag(kFlagOpen, false);
  offset_ = size_ = 0;
}

// If the variable is gone, the old size and position stay and no error is set; the next read or
// write reports it.
void McsVariableFile::Flush() {
  if (!IsOpen() || ErrorCode() != 0) return;
  uint32_t found = 0;
  if (McsFindVariable(FolderText(), name_.c_str(), nullptr, nullptr, nullptr, &found) != kMcsOk) return;
  size_ = found;
  offset_ = 0;
}

// The type is not compared, so a variable that Open would refuse for its type still counts as
// existing.
bool McsVariableFile::Exists() { return McsFindVariable(FolderText(), name_.c_str()) == kMcsOk; }

int32_t McsVariableFile::Size() {
  uint32_t size = 0;
  if (McsFindVariable(FolderText(), name_.c_str(), nullptr, nullptr, nullptr, &size) != kMcsOk) return 0;
  return static_cast<int32_t>(size);
}

bool McsVariableFile::Read(void* buffer, int32_t n) {
  if (!IsOpen() || n < 0) {
    Fail(kErrReadRange);
    return false;
  }
  // The offset never exceeds the size, so the subtraction cannot wrap. With size 12, offset 8 and
  // n 10, 4 bytes are copied, the offset becomes 12, and the call still returns false with the
  // range error.
  const uint32_t take = std::min(static_cast<uint32_t>(n), size_ - offset_);
  if (take > 0) {
    if (const McsError code = McsReadBytes(FolderText(), name_.c_str(), offset_, take, buffer)) {
      Fail(code);
      return false;
    }
    offset_ += take;
  }
  if (take < static_cast<uint32_t>(n)) Fail(kErrReadRange);
  return ErrorCode() == 0;
}

bool McsVariableFile::Write(const void* buffer, int32_t n) {
  if (!IsOpen() || n < 0) {
    Fail(kErrWriteRange);
    return false;
  }
  // Writing stops at the size fixed by Open: with 4 bytes left and n 6, 4 are stored and the range
  // error is set.
  const uint32_t put = std::min(static_cast<uint32_t>(n), size_ - offset_);
  if (put > 0) {
    if (const McsError code = McsWriteBytes(FolderText(), name_.c_str(), offset_, put, buffer)) {
      Fail(code);
      return false;
    }
    offset_ += put;
  }
  if (put < static_cast<uint32_t>(n)) Fail(kErrWriteRange);
  return ErrorCode() == 0;
}

int32_t McsVariableFile::MoveTo(const char* name, const char* folder) {
  // Both old names are copied before the base class call, as the store operations below need them
  // and a failure puts them back.
  const std::string oldName = name_;
  const std::string oldFolder = FolderText();
  if (const int32_t code = StreamFile::MoveTo(name, folder)) return code;
  // An empty new name keeps the old one, so a variable can change folder alone.
  if (name_.empty()) name_ = oldName;
  const std::string newFolder = FolderText();
  McsError code = kMcsOk;
  if (oldName.empty()) {
    if (newFolder != oldFolder) code = McsRenameFolder(oldFolder.c_str(), newFolder.c_str());
  } else if (newFolder != oldFolder) {
    code = McsMoveVariable(oldFolder.c_str(), oldName.c_str(), newFolder.c_str(), name_.c_str());
  } else if (name_ != oldName) {
    code = McsRenameVariable(oldFolder.c_str(), oldName.c_str(), name_.c_str());
  }
  if (code != kMcsOk) {
    name_ = oldName;
    folder_ = oldFolder;
    SetErrorFlagged(code);
  }
  return code;
}

int32_t McsVariableFile::Remove() {
  Close();
  return name_.empty() ? McsDeleteFolder(FolderText()) : McsDeleteVariable(FolderText(), name_.c_str());
}

// Works on a copy because normalising may rewrite the name in place. The length test must come
// first, as it bounds the copy.
int32_t McsVariableFile::CheckName(const char* text) {
  if (text == nullptr || *text == '\0') return kMbErrInvalidName;
  if (std::strlen(text) > kMcsNameSize) return kMbErrNameTooLong;
  char copy[kMcsNameBufferSize] = {};
  std::memcpy(copy, text, std::strlen(text));
  return McsNormaliseName(copy);
}

int32_t McsVariableFile::SetLocked(bool locked) {
  const char* folder = FolderText();
  if (name_.empty()) return locked ? McsLockFolder(folder) : McsUnlockFolder(folder);
  return locked ? McsLockVariable(folder, name_.c_str()) : McsUnlockVariable(folder, name_.c_str());
}

int32_t McsVariableFile::IsLocked(bool* locked) {
  uint8_t flags = 0;
  const McsError code = name_.empty() ? McsGetFolderFlags(FolderText(), &flags)
                                      : McsGetVariableFlags(FolderText(), name_.c_str(), &flags);
  // A failed lookup reports unlocked, so callers must check the returned code to tell the two
  // apart.
  if (locked) *locked = code == kMcsOk && (flags & kMcsLocked) != 0;
  return code;
}

int McsVariableFile::MessageIdOf(int32_t code) const { return StoreErrorMessageId(code); }
