// The stream file over a member of the eNotebook document store.
#include "storage/nbk_member_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "numtext/mbtext.h"
#include "storage/notebook_store.h"
#include "storage/store_error_messages.h"

namespace {

// Presents one member of a document in the notebook store as a stream, and copies, moves, renames
// and deletes members. While open it owns a store handle, which also holds the position; most
// other work goes by a path built from folder and name. Opening for writing starts from an empty
// member, replacing an existing one unless it is read-only. A move to another document is a copy
// followed by a delete of the source, undone if that delete fails.
constexpr int kMinNameChars = 5;
constexpr int kMaxNameChars = 30;
constexpr uint32_t kAttributeWrite = 0x8000;  // the store keeps the low byte

}  // namespace

NbkMemberFile::~NbkMemberFile() { Close(); }

// An empty part drops the separator too: folder "A" with name "b" gives A\b, while "A" alone names
// the document itself.
std::string NbkMemberFile::PathOf(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (name.empty()) return folder;
  return folder + "\\" + name;
}

std::string NbkMemberFile::Path() const { return PathOf(folder_, name_); }

void NbkMemberFile::Open(int mode, int32_t) {
  // The handle is about to be overwritten, so one still open has to be closed first.
  if (IsOpen()) Close();
  if (const int32_t code = ValidateNames()) {
    SetErrorFlagged(code);
    return;
  }
  const std::string path = Path();
  int result = 0;
  if (mode == kModeWrite) {
    // Emptying goes through delete and create: a read-only member must not
    // be emptied that way behind its protection.
    uint8_t attributes = 0;
    // A failed query, as for a member that does not exist yet, falls through to the create.
    if (NbkGetInfo(path.c_str(), nullptr, nullptr, &attributes) == 0 && (attributes & kNbkReadOnlyAttribute)) {
      result = kNbkReadOnly;
    } else {
      result = NbkCreate(path.c_str());
      if (result == kNbkExists) {
        const int deleted = NbkDelete(path.c_str());
        // A delete that fails stops the opening with its code, except for kNbkBadPath, where the
        // second create decides the result.
        result = deleted < 0 && deleted != kNbkBadPath ? deleted : NbkCreate(path.c_str());
      }
    }
    if (result >= 0) result = NbkOpen(path.c_str(), kNbkModeRewrite, &handle_);
  } else {
    result = NbkOpen(path.c_str(), kNbkModeRead, &handle_);
  }
  if (result < 0) {
    // A null handle keeps a later Close from passing on one that was never opened.
    handle_ = nullptr;
    SetErrorFlagged(result);
    return;
  }
  SetFlag(kFlagOpen, true);
}

void NbkMemberFile::Close() {
  if (handle_) NbkClose(handle_);
  handle_ = nullptr;
  SetFlag(kFlagOpen, false);
}

bool NbkMemberFile::Exists() {
  // While open, the handle answers instead of the path: a null member means that it is gone.
  if (IsOpen() && handle_) return handle_->Member() != nullptr;
  return NbkGetInfo(Path().c_str(), nullptr, nullptr, nullptr) == 0;
}

int32_t NbkMemberFile::Size() {
  if (IsOpen() && handle_) return static_cast<int32_t>(NbkGetSize(handle_));
  uint32_t size = 0;
  if (NbkGetInfo(Path().c_str(), &size, nullptr, nullptr) != 0) return 0;
  return static_cast<int32_t>(size);
}

bool NbkMemberFile::Read(void* buffer, int32_t n) {
  if (!IsOpen() || handle_ == nullptr || n < 0) {
    Fail(kErrReadRange);
    return false;
  }
  // The store reads all or nothing; a stream reads in windows that the end
  // of a member rarely fills, so the file hands out what remains.
  const uint32_t size = NbkGetSize(handle_);
  const uint32_t position = handle_->Position();
  // Guards the unsigned subtraction when the position lies past the end. With size 100, position
  // 90 and n 32, 10 bytes are read, then the range error is set and the result is false.
  const uint32_t remaining = size > position ? size - position : 0;
  const uint32_t take = std::min(static_cast<uint32_t>(n), remaining);
  if (take > 0) {
    const int read = NbkRead(handle_, buffer, take);
    if (read < 0) {
      Fail(read);
      return false;
    }
  }
  if (take < static_cast<uint32_t>(n)) Fail(kErrReadRange);
  return ErrorCode() == 0;
}

bool NbkMemberFile::Write(const void* buffer, int32_t n) {
  if (!IsOpen() || handle_ == nullptr || n < 0) {
    Fail(kErrWriteRange);
    return false;
  }
  if (n == 0) return ErrorCode() == 0;
  // Unlike Read, the length is not cut beforehand; a count below n coming back from the store
  // becomes the range error.
  const int written = NbkWrite(handle_, buffer, static_cast<uint32_t>(n));
  if (written < 0) {
    Fail(written);
  } else if (written < n) {
    Fail(kErrWriteRange);
  }
  return ErrorCode() == 0;
}

int32_t NbkMemberFile::CopyTo(const std::string& folder, const std::string& name) {
  if (int32_t code = CheckFolder(folder.c_str())) return code;
  if (int32_t code = CheckName(name.c_str())) return code;
  const std::string from = Path();
  const std::string to = PathOf(folder, name);
  // A copy onto itself is refused before anything is created.
  if (from == to) return kNbkBadPath;
  NbkCreateDocument(folder.c_str());  // it may exist already

  NbkHandle* source = nullptr;
  if (const int r = NbkOpen(from.c_str(), kNbkModeRead, &source); r < 0) return r;
  const uint32_t size = NbkGetSize(source);
  // A member exactly as large as the free space is refused too.
  if (size >= NbkGetFreeSpace()) {
    NbkClose(source);
    return kErrNoRoomToCopy;
  }
  NbkHandle* target = nullptr;
  int result = NbkCreate(to.c_str());
  // Remembers that this call made the target, so a failed open deletes only a member created here.
  const bool created = result >= 0;
  if (created) result = NbkOpen(to.c_str(), kNbkModeRewrite, &target);
  if (result < 0) {
    NbkClose(source);
    if (created) NbkDelete(to.c_str());
    return result;
  }
  // The buffer is never larger than the member. For an empty member it has no bytes, the loop is
  // skipped and the copy succeeds.
  std::vector<uint8_t> chunk(std::min<uint32_t>(size, kCopyChunk));
  for (uint32_t done = 0; done < size && result == 0;) {
    const uint32_t n = std::min<uint32_t>(size - done, kCopyChunk);
    // A short read or write counts as failure as much as an error code does, and ends the loop.
    if (NbkRead(source, chunk.data(), n) != static_cast<int>(n) ||
        NbkWrite(target, chunk.data(), n) != static_cast<int>(n)) {
      result = kErrCopyFailed;
    }
    done += n;
  }
  NbkClose(source);
  NbkClose(target);
  if (result != 0) NbkDelete(to.c_str());  // no half copy stays behind
  return result;
}

int32_t NbkMemberFile::MoveTo(const char* name, const char* folder) {
  // Clears an earlier error and closes the file, so the store operations below do not run with
  // this object's handle open. The file stays closed afterwards, even when the names turn out
  // unchanged.
  SetError(0);
  Close();
  const std::string newName = name ? name : "";
  const std::string newFolder = folder ? folder : "";
  const std::string oldName = name_;
  const std::string oldFolder = folder_;
  const std::string oldPath = Path();
  int32_t code = CheckFolder(newFolder.c_str());
  if (code == 0 && newFolder != oldFolder && !newName.empty()) {
    uint8_t attributes = 0;
    // Read before the copy because the source is deleted later; if the query fails, the attributes
    // stay 0.
    NbkGetInfo(oldPath.c_str(), nullptr, nullptr, &attributes);
    code = CopyTo(newFolder, newName);
    if (code == 0) {
      const std::string newPath = PathOf(newFolder, newName);
      code = NbkDelete(oldPath.c_str());
      if (code == 0) {
        // The read-only bit is carried over only now, once the new member has been written and the
        // old one is gone.
        NbkSetAttributes(newPath.c_str(), kAttributeWrite + (attributes & kNbkReadOnlyAttribute));
        name_ = newName;
        folder_ = newFolder;
      } else {
        NbkDelete(newPath.c_str());  // the old member stays: so must nothing else
      }
    }
  } else if (code == 0 && !newName.empty()) {
    if (newName == oldName && newFolder == oldFolder) return 0;
    // Only this branch checks the name itself; in the move above, CopyTo does it.
    code = CheckName(newName.c_str());
    if (code == 0) code = NbkRename(oldPath.c_str(), PathOf(newFolder, newName).c_str());
    if (code == 0) {
      name_ = newName;
      folder_ = newFolder;
    }
  } else if (code == 0 && newFolder != oldFolder) {
    // Without a new name the whole document is renamed and the member's own name is kept.
    code = NbkRename(oldFolder.c_str(), newFolder.c_str());
    if (code == 0) folder_ = newFolder;
  }
  if (code != 0) {
    name_ = oldName;
    folder_ = oldFolder;
    SetErrorFlagged(code);
  }
  return code;
}

int32_t NbkMemberFile::Remove() {
  Close();
  const int32_t code = NbkDelete(Path().c_str());
  if (code != 0) SetErrorFlagged(code);
  return code;
}

int32_t NbkMemberFile::CheckName(const char* text) {
  if (text == nullptr || *text == '\0') return kNbkBadPath;
  const size_t length = std::strlen(text);
  int chars = 0;
  for (size_t i = 0; i < length; ++chars) {
    // A two-byte character counts as one, so the limits of 5 and 30 are in characters, not bytes.
    // A lead byte at the very end advances by 1, which keeps the index within the text.
    i += MbIsSpecialLead(static_cast<uint8_t>(text[i])) && i + 1 < length ? 2 : 1;
  }
  if (chars < kMinNameChars || chars > kMaxNameChars) return kNbkBadPath;
  // Only spaces and dots are passed over, so the walk meets nothing but
  // one-byte characters until it decides.
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    // A dot among the last four bytes starts the extension. In "   .txt" the dot is at 3 and 3 + 4
    // >= 7, so only spaces came before it and the name is refused; "a.txt" passes at its first
    // letter.
    if (c == '.' && i + 4 >= length) return kNbkBadPath;  // the extension: nothing else came
    if (c == '*' || c == '?' || c == '\\') return kNbkBadPath;
    if (c != ' ' && c != '.') return 0;
  }
  return kNbkBadPath;
}

int32_t NbkMemberFile::SetLocked(bool locked) {
  // The whole low byte is replaced, by 1 or by 0, rather than one bit being changed.
  return NbkSetAttributes(Path().c_str(), kAttributeWrite + (locked ? 1u : 0u));
}

int32_t NbkMemberFile::IsLocked(bool* locked) {
  uint8_t attributes = 0;
  const int code = NbkGetInfo(Path().c_str(), nullptr, nullptr, &attributes);
  // False also when the query failed; the returned code tells the difference.
  if (locked) *locked = code == 0 && (attributes & kNbkReadOnlyAttribute) != 0;
  return code;
}

int NbkMemberFile::MessageIdOf(int32_t code) const { return ImageErrorMessageId(code); }
