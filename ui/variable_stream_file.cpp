// The stream file over a variable of the main-memory store.
#include "ui/variable_stream_file.h"

#include <algorithm>
#include <cstring>

#include "numtext/mbtext.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "ui/error_messages.h"

// McsVarReader::MoveTo asks whether a file is lockable before it reads, lifts or restores the
// lock.
VariableStreamFile::VariableStreamFile(uint8_t type) : type_(type == 0 ? 9 : type) { SetFlag(kFlagLockable, true); }

const char* VariableStreamFile::FolderText() {
  // The current folder is looked up once and kept in folder_, so a later change of the current
  // folder does not redirect this file. The returned pointer belongs to folder_ and does not
  // outlive a change to it.
  if (folder_.empty()) {
    char current[16] = {};
    McsGetCurrentFolder(current);
    folder_ = current;
  }
  return folder_.c_str();
}

void VariableStreamFile::Open(int mode, int32_t size) {
  if (const int32_t code = ValidateNames()) {
    SetErrorFlagged(code);
    return;
  }
  const char* folder = FolderText();
  uint8_t type = 0;
  uint32_t found = 0;
  // A missing variable is no error yet: writing can create it, and reading fails at the second
  // lookup. The type is checked before any write, so a variable of another type is not replaced.
  const McsError lookup = McsFindVariable(folder, name_.c_str(), &type, nullptr, nullptr, &found);
  if (lookup == kMcsOk && type != type_) {
    SetErrorFlagged(kErrWrongType);
    return;
  }
  if (mode == kModeWrite) {
    if (lookup == kMcsOk && McsIsVariableLocked(folder, name_.c_str())) {
      SetErrorFlagged(kErrLocked);
      return;
    }
    // With size 0 nothing is created, so the variable must already exist. Otherwise the size is
    // rounded up: 10 gives (10 + 3) & ~3 = 12, and 12 stays 12.
    if (size > 0) {
      const uint32_t rounded = (static_cast<uint32_t>(size) + 3u) & ~3u;
      if (const McsError code = McsWriteVariable(folder, name_.c_str(), type_, rounded, nullptr)) {
        SetErrorFlagged(code);
        return;
      }
    }
  }
  // Asks again because the write may have changed the size; size_ is thus the stored, rounded
  // length, which bounds Read and Write.
  if (const McsError code = McsFindVariable(folder, name_.c_str(), nullptr, nullptr, nullptr, &found)) {
    SetErrorFlagged(code);
    return;
  }
  size_ = found;
  offset_ = 0;
  SetFlag(kFlagOpen, true);
}

void VariableStreamFile::Close() {
  SetFlag(kFlagOpen, false);
  offset_ = size_ = 0;
}

bool VariableStreamFile::Exists() { return McsFindVariable(FolderText(), name_.c_str()) == kMcsOk; }

int32_t VariableStreamFile::Size() {
  uint32_t size = 0;
  if (McsFindVariable(FolderText(), name_.c_str(), nullptr, nullptr, nullptr, &size) != kMcsOk) return 0;
  return static_cast<int32_t>(size);
}

bool VariableStreamFile::Read(void* buffer, int32_t n) {
  if (!IsOpen() || n < 0) {
    Fail(kErrReadRange);
    return false;
  }
  // offset_ never passes size_, so the subtraction can't wrap. A request beyond the end still
  // delivers what is there: with size 12 and offset 8, reading 6 copies 4 bytes, moves to 12 and
  // then fails.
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

bool VariableStreamFile::Write(const void* buffer, int32_t n) {
  if (!IsOpen() || n < 0) {
    Fail(kErrWriteRange);
    return false;
  }
  // Writing does not grow the variable; the part that fits is stored before the range error is
  // set.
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

int32_t VariableStreamFile::MoveTo(const char* name, const char* folder) {
  const std::string oldName = name_;
  // Resolved before the base call, since the names compared below must be the old place and the
  // new one.
  const std::string oldFolder = FolderText();
  if (const int32_t code = StreamFile::MoveTo(name, folder)) return code;
  // An empty new name keeps the old one, so only the folder changes.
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
  // The object must go on naming the place where the variable still is.
  if (code != kMcsOk) {
    name_ = oldName;
    folder_ = oldFolder;
    SetErrorFlagged(code);
  }
  return code;
}

int32_t VariableStreamFile::Remove() {
  // Nothing is recorded as an error, so McsVarReader::MoveTo can clear a target that may not
  // exist.
  Close();
  return name_.empty() ? McsDeleteFolder(FolderText()) : McsDeleteVariable(FolderText(), name_.c_str());
}

int32_t VariableStreamFile::CheckName(const char* text) {
  if (text == nullptr || *text == '\0') return kMbErrInvalidName;
  // The limit counts bytes, not characters, and is tested before the copy so that the text fits
  // the buffer.
  if (std::strlen(text) > 8) return kMbErrNameTooLong;
  char copy[16] = {};
  std::strcpy(copy, text);
  return McsNormaliseName(copy);
}

void VariableStreamFile::ErrorText(std::string* out) {
  out->clear();
  if (ErrorCode() == 0) return;
  StreamFile::ErrorText(out);
  if (!out->empty()) return;
  // Message numbers and store codes share ErrorCode(), and this flag tells which table to ask.
  if (Flags() & kFlagErrorIsMessage) {
    const char* text = MsgGetText(ErrorCode());
    *out = text ? text : "";
  } else {
    *out = StoreErrorText(ErrorCode());
  }
}

int32_t VariableStreamFile::SetLocked(bool locked) {
  const char* folder = FolderText();
  if (name_.empty()) return locked ? McsLockFolder(folder) : McsUnlockFolder(folder);
  return locked ? McsLockVariable(folder, name_.c_str()) : McsUnlockVariable(folder, name_.c_str());
}

int32_t VariableStreamFile::IsLocked(bool* locked) {
  uint8_t flags = 0;
  const McsError code = name_.empty() ? McsGetFolderFlags(FolderText(), &flags)
                                      : McsGetVariableFlags(FolderText(), name_.c_str(), &flags);
  // A failed query reports unlocked, so the returned code must be checked too.
  if (locked) *locked = code == kMcsOk && (flags & kMcsLocked) != 0;
  return code;
}
