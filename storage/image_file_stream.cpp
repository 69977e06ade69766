// The image files' stream over the C library's buffered files.
#include "storage/image_file_stream.h"

#include <sys/stat.h>

namespace {

// Wraps a C FILE in a stream that either writes or reads, set up by one of three opening methods,
// each of which first closes the previous file and zeroes the sum. Writers add to the sum before
// their bytes go out, readers only after a successful read. A failed step clears ok_, which the
// later reads and writes test before they touch the file; only opening again can set it. What was
// written after OpenReplacing reaches its path through Commit alone, since Close discards it.
int HexDigit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The sum wraps at 256: 0x01FF gives 0x01 + 0xFF = 0x100, so 0.
uint8_t ByteSum(uint32_t v) {
  return static_cast<uint8_t>((v & 0xFF) + (v >> 8 & 0xFF) + (v >> 16 & 0xFF) + (v >> 24 & 0xFF));
}

}  // namespace

bool ImageFileStream::Open(const char* path, int write) {
  Close();
  mode_ = write ? 1 : 0;
  sum_ = 0;
  file_ = path ? std::fopen(path, write ? "wb" : "rb") : nullptr;
  ok_ = file_ != nullptr;
  size_ = 0;
  if (ok_ && !write) {
    struct stat st {};
    // Remaining measures against this size, so reading needs a regular file, whose length is known
    // beforehand.
    if (fstat(fileno(file_), &st) == 0 && S_ISREG(st.st_mode)) {
      size_ = static_cast<uint64_t>(st.st_size);
    } else {
      Fail();  // a folder or a device is no image file
    }
  }
  return ok_;
}

bool ImageFileStream::OpenReplacing(const char* path) {
  Close();
  mode_ = 1;
  sum_ = 0;
  ok_ = path && replacement_.Begin(path);
  file_ = ok_ ? replacement_.Stream() : nullptr;
  return ok_;
}

bool ImageFileStream::OpenMemory(const void* data, size_t size) {
  Close();
  mode_ = 0;
  sum_ = 0;
  // fmemopen refuses a buffer of 0 bytes; an empty input reads as an empty file all the same.
  static const char kNothing = 0;
  file_ = fmemopen(const_cast<void*>(size ? data : &kNothing), size ? size : 1, "rb");
  size_ = size;
  ok_ = file_ != nullptr;
  // Takes the one placeholder byte, so the next read meets the end. The position 1 then exceeds
  // size_ 0, which Remaining answers with 0.
  if (ok_ && size == 0) std::fgetc(file_);  // at the end at once
  return ok_;
}

bool ImageFileStream::Commit() {
  // A stream from Open or OpenMemory is refused here and stays open.
  if (!file_ || file_ != replacement_.Stream()) return false;
  file_ = nullptr;  // the replacement closes it
  if (!ok_) {
    replacement_.Abandon();
    return false;
  }
  ok_ = replacement_.Commit();
  return ok_;
}

void ImageFileStream::Close() {
  if (file_ && file_ == replacement_.Stream()) {
    replacement_.Abandon();  // not committed: the temporary file goes
  } else if (file_) {
    std::fclose(file_);
  }
  file_ = nullptr;
}

// Fills text from the last digit back, so leading zeros come by themselves: 0x2F with 4 digits
// becomes 002f. digits may be at most 8, the length of text.
bool ImageFileStream::WriteHex(uint32_t value, int digits) {
  if (!ok_) return false;
  char text[8];
  for (int i = digits - 1; i >= 0; --i, value >>= 4) text[i] = "0123456789abcdef"[value & 0xF];
  if (std::fwrite(text, 1, static_cast<size_t>(digits), file_) != static_cast<size_t>(digits)) Fail();
  return ok_;
}

bool ImageFileStream::WriteHex8(uint32_t value) {
  if (!ok_) return false;
  sum_ = static_cast<uint8_t>(sum_ + (value & 0xFF));
  return WriteHex(value & 0xFF, 2);
}

bool ImageFileStream::WriteHex16(uint32_t value) {
  if (!ok_) return false;
  sum_ = static_cast<uint8_t>(sum_ + ByteSum(value & 0xFFFF));
  return WriteHex(value & 0xFFFF, 4);
}

bool ImageFileStream::WriteHex32(uint32_t value) {
  if (!ok_) return false;
  sum_ = static_cast<uint8_t>(sum_ + ByteSum(value));
  return WriteHex(value, 8);
}

bool ImageFileStream::WriteBlock(const void* data, size_t length) {
  if (!ok_) return false;
  if (length == 0 || !data) {
    Fail();
    return false;
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint32_t sum = sum_;
  // The 32-bit total may wrap on a long block without harm: 256 divides 2^32, and only the low
  // byte is kept.
  for (size_t i = 0; i < length; ++i) sum += bytes[i];
  sum_ = static_cast<uint8_t>(sum);
  if (std::fwrite(data, 1, length, file_) != length) Fail();
  return ok_;
}

bool ImageFileStream::ReadHex(int digits, uint32_t* out) {
  if (!ok_) return false;
  int c = std::fgetc(file_);
  while (c == ' ' || (c >= '\t' && c <= '\r')) c = std::fgetc(file_);
  uint32_t value = 0;
  int read = 0;
  while (read < digits && HexDigit(c) >= 0) {
    value = value << 4 | static_cast<uint32_t>(HexDigit(c));
    ++read;
    // Reads on only while digits are missing, so a full field leaves the byte after it unread and
    // a raw block can follow directly.
    if (read < digits) c = std::fgetc(file_);
  }
  // Give back the byte that ended a short field, as formatted input does.
  if (read < digits && c != EOF) std::ungetc(c, file_);
  if (read == 0) {
    Fail();
    return false;
  }
  *out = value;
  sum_ = static_cast<uint8_t>(sum_ + ByteSum(value));
  return true;
}

bool ImageFileStream::ReadHex8(uint8_t* out) {
  uint32_t v = 0;
  if (!ReadHex(2, &v)) return false;
  *out = static_cast<uint8_t>(v);
  return true;
}

bool ImageFileStream::ReadHex16(uint16_t* out) {
  uint32_t v = 0;
  if (!ReadHex(4, &v)) return false;
  *out = static_cast<uint16_t>(v);
  return true;
}

bool ImageFileStream::ReadHex32(uint32_t* out) { return ReadHex(8, out); }

uint64_t ImageFileStream::Remaining() {
  if (!file_ || mode_ != 0) return 0;
  const long at = std::ftell(file_);
  if (at < 0 || static_cast<uint64_t>(at) > size_) return 0;
  return size_ - static_cast<uint64_t>(at);
}

bool ImageFileStream::ReadBlock(void* data, size_t length) {
  if (!ok_) return false;
  if (length == 0 || !data || length > Remaining()) {
    Fail();
    return false;
  }
  if (std::fread(data, 1, length, file_) != length) {
    Fail();
    return false;
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint32_t sum = sum_;
  for (size_t i = 0; i < length; ++i) sum += bytes[i];
  sum_ = static_cast<uint8_t>(sum);
  return true;
}

// With a sum of 0x30 this gives 0xD0; a reader that has summed the same bytes to 0x30 and then
// reads 0xD0 arrives at 0.
uint8_t ImageFileStream::ChecksumByte() {
  sum_ = static_cast<uint8_t>(0 - sum_);
  return sum_;
}
