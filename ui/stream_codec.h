// StreamCodec: the plain or LZ77-compressed byte layer between a stream and
// its file.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/byte_window.h"

class StreamFile;

// Compressed data is a sequence of blocks, each led by a control byte c:
//   0x01-0x7F  a literal run: the next c bytes are data;
//   0x80-0xFF  a back-reference: length (c >> 1) & 0x3F, distance
//              (c & 1) * 256 + the next byte, copied from that far behind
//              the end of the output;
//   0x00       invalid.
// The encoder writes lengths 3-63 at distances 4-511, never overlapping the
// bytes produced (length < distance), and literal runs of 1-127 bytes.
//
// Errors go to the file's error code; the first one stays.
class StreamCodec {
 public:
  static constexpr uint8_t kModePlain = 0;
  static constexpr uint8_t kModeInvalid = 1;
  static constexpr uint8_t kModeCompressed = 3;

  static constexpr int32_t kReadWindow = 1024;
  static constexpr int32_t kWriteWindow = 512;

  static constexpr int32_t kErrBadBlock = 16;      // control byte 0
  static constexpr int32_t kErrNoMemory = 4;
  static constexpr int32_t kErrBadReference = 415;
  static constexpr int32_t kErrBadMode = 458;      // "Data ERROR!"

  // `file` is not owned and may be null (then nothing moves); `windowSize`
  // is kReadWindow for a reading codec and kWriteWindow for a writing one.
  StreamCodec(StreamFile* file, int32_t windowSize);

  void SetFile(StreamFile* file) { file_ = file; }
  uint8_t Mode() const { return mode_; }

  // Switches the mode and returns the old one. Entering the compressed mode
  // makes the window; switching between plain and invalid sets 458. A
  // reading codec that leaves the compressed mode drops undelivered bytes.
  uint8_t SetMode(uint8_t mode);

  // Delivers n bytes: plain mode raw bytes, compressed mode decoded bytes.
  // False when they could not all be had (the file keeps the error).
  bool Read(uint8_t* buffer, int32_t n);
  // Reads a mode byte in the current mode and switches to it: 0 and 3 are
  // modes, any other value sets 458. Returns the byte.
  uint8_t ReadMode();

  // Takes n bytes. `real` (writing pass): plain mode writes them, compressed
  // mode buffers and compresses them. Not real (measuring pass): only the
  // bytes that would be written are counted.
  void Write(const uint8_t* buffer, int32_t n, bool real);
  // Compresses what is pending and empties the window.
  void Flush(bool real);
  // Writes the mode byte in the current mode, then switches; leaving the
  // compressed mode first flushes.
  void WriteMode(uint8_t mode, bool real);

  // Ends the measuring pass: flushes (counting), returns to plain mode,
  // empties the window and answers the bytes the file will receive. The
  // counters restart for the writing pass, which flushes by itself once it
  // has received as many bytes as the measuring pass did.
  int32_t FinishMeasuring();
  // Bytes that would have reached the file in the measuring pass so far.
  int32_t CountedBytes() const { return counted_; }
  // Bytes handed to Write in the current pass (before any compression).
  int64_t InputWritten() const { return inputWritten_; }
  // Raw bytes taken from the file while reading.
  int64_t RawBytesRead() const { return rawRead_; }
  // Decoded bytes waiting in the window.
  int32_t Undelivered() const { return window_.Available(); }

  // Compresses data[0..n) into out as one block sequence (the encoder's
  // core; also used by tests).
  static void Compress(const uint8_t* data, int32_t n, std::vector<uint8_t>* out);

 private:
  void Fail(int32_t code);
  bool RawRead(uint8_t* buffer, int32_t n);
  void Emit(const uint8_t* bytes, int32_t n, bool real);
  // Decodes one block into the window; bytes delivered, 0 on failure.
  int32_t DecodeBlock();
  void EnsureWindow();

  StreamFile* file_;
  int32_t windowSize_;
  uint8_t mode_ = kModePlain;
  ByteWindow window_;             // reading: decoded history
  std::vector<uint8_t> pending_;  // writing: bytes not yet compressed
  int32_t counted_ = 0;           // output bytes of the measuring pass
  int64_t inputMeasured_ = -1;    // input bytes of the measuring pass, once finished
  int64_t inputWritten_ = 0;      // input bytes of the current pass
  int64_t rawRead_ = 0;
};
