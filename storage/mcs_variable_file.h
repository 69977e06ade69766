// McsVariableFile: the stream file over one variable of the main-memory store.
#pragma once

#include <cstdint>

#include "storage/store_stream_file.h"

// Reads and writes one variable (folder and name; an empty folder means the
// current one) of one type in the current image. It keeps a position, not an
// address, and goes through the store's byte operations on every read and
// write, so memory moves between calls cannot leave it pointing at the wrong
// bytes.
//
// Errors are the store's codes (McsError) and those of StoreStreamFile:
// 0x33 a variable of that name has another type, 0x32 it is locked, 0x19 and
// 0x13 a read or write beyond its end or of a negative length.
class McsVariableFile : public StoreStreamFile {
 public:
  // type 0 means 9 ("File").
  explicit McsVariableFile(uint8_t type);

  uint8_t Type() const { return type_; }

  // Fills an empty folder with the current folder's name first.
  const char* FolderText() override;
  // Validates the names and finds the variable (0x33 when it has another
  // type). For writing: a locked variable gives 0x32 and the file stays
  // closed; with size > 0 the variable is resized to size rounded up to a
  // multiple of 4 (created when missing) and all its bytes become zero.
  // The file is open when no error was set.
  void Open(int mode, int32_t size) override;
  void Close() override;
  // Open without error: finds the variable again and goes back to its start.
  void Flush() override;
  bool Exists() override;
  int32_t Size() override;
  // Copies what remains, up to n bytes, and advances; fewer than n bytes
  // left, a negative n or a closed file sets 0x19 (0x13 for Write). True
  // when the file is open without error. n = 0 moves nothing.
  bool Read(void* buffer, int32_t n) override;
  bool Write(const void* buffer, int32_t n) override;
  // With a name (new or old): moves the variable to the new folder and name,
  // or renames it in its folder. Without one (the file names a folder):
  // renames the folder. A failure keeps the old names and the error.
  int32_t MoveTo(const char* name, const char* folder) override;
  // Closes, then deletes the variable (an empty name: the folder); returns
  // the store's code without keeping it.
  int32_t Remove() override;
  // The rule of new variable names (McsNormaliseName); folders pass.
  int32_t CheckName(const char* text) override;
  int32_t SetLocked(bool locked) override;
  int32_t IsLocked(bool* locked) override;

 protected:
  int MessageIdOf(int32_t code) const override;

 private:
  // Bytes read or written from the start of the data, and the data's size
  // when the file opened.
  uint32_t offset_ = 0;
  uint32_t size_ = 0;
  uint8_t type_;
};
