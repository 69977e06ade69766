// VariableStreamFile: a stream file over one variable of the main-memory
// store.
#pragma once

#include <cstdint>
#include <string>

#include "storage/stream_file.h"

// Reads and writes a variable (folder and name; an empty folder means the
// current one) of one type through the store's byte operations, so no
// address into the image is kept between calls. Opening for writing creates
// or replaces the variable with the size rounded up to a multiple of 4, its
// bytes zero until written. Errors are the store's codes: 0x33 a variable of
// that name has another type, 0x32 it is locked, 0x19 / 0x13 a read or
// write beyond its end, and the codes of the store's operations.
class VariableStreamFile : public StreamFile {
 public:
  static constexpr int32_t kErrWrongType = 0x33;
  static constexpr int32_t kErrLocked = 0x32;
  static constexpr int32_t kErrReadRange = 0x19;
  static constexpr int32_t kErrWriteRange = 0x13;

  // type 0 means 9 ("File").
  explicit VariableStreamFile(uint8_t type);

  uint8_t Type() const { return type_; }

  const char* FolderText() override;
  void Open(int mode, int32_t size) override;
  void Close() override;
  bool Exists() override;
  int32_t Size() override;
  bool Read(void* buffer, int32_t n) override;
  bool Write(const void* buffer, int32_t n) override;
  // Moves or renames the variable (an empty name: renames the folder). A
  // failure keeps the old names and the error.
  int32_t MoveTo(const char* name, const char* folder) override;
  // Deletes the variable (an empty name: the folder); returns the store's
  // code without keeping it.
  int32_t Remove() override;
  int32_t CheckName(const char* text) override;
  // Empty without an error; else the stored text, the message of a message
  // number, or the message of the store's code.
  void ErrorText(std::string* out) override;
  int32_t SetLocked(bool locked) override;
  int32_t IsLocked(bool* locked) override;

 private:
  uint32_t offset_ = 0;
  uint32_t size_ = 0;
  uint8_t type_;
};
