// The stream of the image files: fixed-width hexadecimal numbers, raw blocks, a running byte sum, sticky failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/replace_file.h"

// One file operation's stream. Numbers are written as lower-case hexadecimal text of fixed
// width, blocks raw; every number's bytes (not its text) and every block byte add into a
// one-byte sum. After the first failed step every step does nothing and Ok() is false; callers
// look at Ok() (or a reader's result) before they use a value read.
class ImageFileStream {
 public:
  ImageFileStream() = default;
  ~ImageFileStream() { Close(); }
  ImageFileStream(const ImageFileStream&) = delete;
  ImageFileStream& operator=(const ImageFileStream&) = delete;

  // Opens path for reading (write 0) or writing (write nonzero, truncating). Clears the sum.
  bool Open(const char* path, int write);
  // Opens a new temporary file beside path for writing (platform/replace_file.h); Commit()
  // puts it in path's place. Until then path is left untouched, and closing without a commit
  // removes the temporary file.
  bool OpenReplacing(const char* path);
  // Reads size bytes of memory (not copied: they must outlive the stream).
  bool OpenMemory(const void* data, size_t size);
  // Puts the temporary file in the place of the path of OpenReplacing, keeping that file's
  // permission bits. False (with the temporary removed and the path untouched) when the
  // stream failed or any step of flushing or renaming did.
  bool Commit();
  // Closes the file; a replacing stream that was not committed removes its temporary file.
  void Close();
  bool Ok() const { return ok_; }

  bool WriteHex8(uint32_t value);
  bool WriteHex16(uint32_t value);
  bool WriteHex32(uint32_t value);
  // Adds the bytes to the sum and writes them; a block of length 0 fails.
  bool WriteBlock(const void* data, size_t length);

  // Read a field of at most 2, 4 or 8 hexadecimal digits (either case) after optional white
  // space, and add the value's bytes to the sum. A field without digits fails.
  bool ReadHex8(uint8_t* out);
  bool ReadHex16(uint16_t* out);
  bool ReadHex32(uint32_t* out);
  // Reads length raw bytes; fails (reading nothing) when fewer remain or length is 0.
  bool ReadBlock(void* data, size_t length);
  // Bytes left to read (for bounding lengths before allocating); 0 when not reading.
  uint64_t Remaining();

  // Replaces the sum by 0 - sum (mod 256) and returns it.
  uint8_t ChecksumByte();
  uint8_t Sum() const { return sum_; }

 private:
  bool WriteHex(uint32_t value, int digits);
  bool ReadHex(int digits, uint32_t* out);
  void Fail() { ok_ = false; }

  std::FILE* file_ = nullptr;
  int mode_ = 0;  // 1 writing, 0 reading
  bool ok_ = false;
  uint8_t sum_ = 0;
  uint64_t size_ = 0;  // length of a file opened for reading
  FileReplacement replacement_;  // the file of OpenReplacing
};
