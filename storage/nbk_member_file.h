// NbkMemberFile: the stream file over one member of the eNotebook document store.
#pragma once

#include <cstdint>
#include <string>

#include "storage/store_stream_file.h"

class NbkHandle;

// Reads and writes one member of the global image's document store through
// the store's plain functions (notebook_store.h). The folder is the document
// ("name.NBK"), the name the member; the path is "folder\name" (the folder
// alone without a name, the name alone without a folder).
//
// Errors are the document store's negative codes and those of
// StoreStreamFile: 0x19 and 0x13 a read or write beyond the member's end or of
// a negative length, 0xE1 a copy that failed on the way, -4 no room for a copy.
class NbkMemberFile : public StoreStreamFile {
 public:
  static constexpr int32_t kErrNoRoomToCopy = -4;
  static constexpr int32_t kCopyChunk = 1024;

  NbkMemberFile() = default;
  ~NbkMemberFile() override;

  // The member's path.
  std::string Path() const;

  // Validates the names. For writing the member is emptied: created, or
  // deleted and created again when it exists (a read-only member gives -14
  // and stays); size is not needed. For reading it must exist.
  void Open(int mode, int32_t size) override;
  void Close() override;
  bool Exists() override;
  int32_t Size() override;
  // Copies what remains, up to n bytes, and advances; fewer than n bytes
  // left, a negative n or a closed file sets 0x19. True when the file is
  // open without error.
  bool Read(void* buffer, int32_t n) override;
  // The store's error, or 0x13 for a negative n or a closed file.
  bool Write(const void* buffer, int32_t n) override;
  // Closes first. Another document with a name: copies the member there
  // (with its read-only bit) and deletes the old one; the same document: renames
  // the member; no name: renames the document. A failure keeps the old names
  // and the error, and leaves no partial copy.
  int32_t MoveTo(const char* name, const char* folder) override;
  // Closes, then deletes the member (the document without a name); the
  // store's result, kept as the error.
  int32_t Remove() override;
  // The member name rule: 5 to 30 characters; spaces, and dots before the
  // extension (the last four bytes), are passed over until another character
  // decides: "*", "?" or "\" refuse (-2), anything else accepts (0); a name
  // of nothing else is refused. Documents follow the same rule.
  int32_t CheckName(const char* text) override;
  int32_t CheckFolder(const char* text) override { return CheckName(text); }
  // The read-only bit of the member.
  int32_t SetLocked(bool locked) override;
  int32_t IsLocked(bool* locked) override;

 protected:
  int MessageIdOf(int32_t code) const override;

 private:
  static std::string PathOf(const std::string& folder, const std::string& name);
  // Copies this member to folder\name: 0 or a code (see the class comment).
  int32_t CopyTo(const std::string& folder, const std::string& name);

  NbkHandle* handle_ = nullptr;
};
