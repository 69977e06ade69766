// The StreamFile base behaviour and the in-memory stream file.
#include "storage/stream_file.h"

#include <algorithm>
#include <cstring>

// Gives file objects a name, a folder and an error state, with base operations that do little or
// nothing until overridden, and implements one such file over a byte vector. There, Open sets the
// position that Read and Write advance together, and Close returns it to zero. The memory file
// reports failures through Fail, which keeps the first code until SetError, also called by SetName
// and SetFolder, resets it.
StreamFile::~StreamFile() = default;

void StreamFile::GetName(std::string* out) const { *out = name_; }
void StreamFile::GetFolder(std::string* out) const { *out = folder_; }
const char* StreamFile::NameText() { return name_.c_str(); }
const char* StreamFile::FolderText() { return folder_.c_str(); }

void StreamFile::SetName(const char* text) {
  name_ = text ? text : "";
  SetError(0);
}

void StreamFile::SetFolder(const char* text) {
  folder_ = text ? text : "";
  SetError(0);
}

void StreamFile::Open(int, int32_t) {}
void StreamFile::Close() {}
void StreamFile::Flush() {}
bool StreamFile::Exists() { return false; }
int32_t StreamFile::Size() { return 0; }
bool StreamFile::Read(void*, int32_t) { return false; }
bool StreamFile::Write(const void*, int32_t) { return false; }

// Both checks run before anything changes, so a refused name leaves the file open under its old
// names. An empty part is not checked but is still stored: moving to a name without a folder
// clears the folder.
int32_t StreamFile::MoveTo(const char* name, const char* folder) {
  const bool hasName = name && *name;
  const bool hasFolder = folder && *folder;
  int32_t code = 0;
  if (hasName) code = CheckName(name);
  if (code == 0 && hasFolder) code = CheckFolder(folder);
  if (code != 0) {
    SetErrorFlagged(code);
    return code;
  }
  if (IsOpen()) Close();
  name_ = hasName ? name : "";
  folder_ = hasFolder ? folder : "";
  return 0;
}

int32_t StreamFile::MoveToFolder(const char* folder) {
  if (folder_ == (folder ? folder : "")) return 0;
  // MoveTo overwrites name_, so it gets a copy and not a pointer into the string being replaced.
  const std::string name = name_;
  return MoveTo(name.c_str(), folder);
}

int32_t StreamFile::Remove() { return 0; }
int32_t StreamFile::CheckName(const char*) { return 0; }
int32_t StreamFile::CheckFolder(const char*) { return 0; }
void StreamFile::ErrorText(std::string* out) { *out = errorText_; }
int32_t StreamFile::SetLocked(bool) { return 0; }

int32_t StreamFile::IsLocked(bool* locked) {
  if (locked) *locked = false;
  return 0;
}

// A nonzero code leaves the failed state as it was; SetErrorFlagged is what raises it.
void StreamFile::SetError(int32_t code) {
  error_ = code;
  if (code == 0) {
    failed_ = false;
    SetFlag(kFlagErrorIsMessage, false);
  }
}

void StreamFile::SetErrorFlagged(int32_t code, bool isMessage) {
  error_ = code;
  failed_ = true;
  SetFlag(kFlagErrorIsMessage, isMessage);
}

void StreamFile::Fail(int32_t code) {
  if (error_ == 0) SetErrorFlagged(code);
}

int32_t StreamFile::ValidateNames() {
  int32_t code = CheckName(name_.c_str());
  if (code == 0) code = CheckFolder(folder_.c_str());
  return code;
}

// ---------------------------------------------------------------------------

MemoryStreamFile::MemoryStreamFile(std::vector<uint8_t> content) { SetContent(std::move(content)); }

void MemoryStreamFile::SetContent(std::vector<uint8_t> content) {
  content_ = std::move(content);
  exists_ = true;
  position_ = 0;
}

void MemoryStreamFile::Open(int mode, int32_t size) {
  if (mode == kModeWrite) {
    content_.assign(static_cast<size_t>(std::max<int32_t>(size, 0)), 0);
    exists_ = true;
  } else if (!exists_) {
    Fail(kErrNotFound);
    return;
  }
  position_ = 0;
  SetFlag(kFlagOpen, true);
}

void MemoryStreamFile::Close() {
  SetFlag(kFlagOpen, false);
  position_ = 0;
}

bool MemoryStreamFile::Read(void* buffer, int32_t n) {
  if (!IsOpen() || n < 0) {
    Fail(kErrReadRange);
    return false;
  }
  // The position never passes the end of the content, so the subtraction cannot wrap. With 10
  // bytes, position 8 and n 5, two bytes are copied, the position becomes 10 and 0x19 is recorded.
  const size_t take = std::min(static_cast<size_t>(n), content_.size() - position_);
  if (take > 0) std::memcpy(buffer, content_.data() + position_, take);
  position_ += take;
  if (take < static_cast<size_t>(n)) Fail(kErrReadRange);
  // An error recorded earlier also makes this false, even when all the bytes were copied.
  return ErrorCode() == 0;
}

bool MemoryStreamFile::Write(const void* buffer, int32_t n) {
  if (!IsOpen() || n < 0) {
    Fail(kErrWriteRange);
    return false;
  }
  // Writing never grows the content: its size comes from Open or SetContent, and bytes beyond it
  // are dropped.
  const size_t put = std::min(static_cast<size_t>(n), content_.size() - position_);
  if (put > 0) std::memcpy(content_.data() + position_, buffer, put);
  position_ += put;
  if (put < static_cast<size_t>(n)) Fail(kErrWriteRange);
  return ErrorCode() == 0;
}

int32_t MemoryStreamFile::Remove() {
  Close();
  content_.clear();
  exists_ = false;
  return 0;
}
