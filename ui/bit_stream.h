// Bit writer and bit reader: packed bit fields over a byte sink or source.
#pragma once

#include <cstdint>

// One byte at a time out of (ByteSink) or into (ByteSource) a bit stream;
// the object streams implement both.
class ByteSink {
 public:
  virtual void PutByte(uint8_t byte) = 0;

 protected:
  ~ByteSink() = default;
};

class ByteSource {
 public:
  virtual uint8_t GetByte() = 0;

 protected:
  ~ByteSource() = default;
};

// The core shared by writer and reader: the byte being filled or read and
// the mask of its next bit.
struct BitState {
  uint32_t accumulator = 0;
  uint32_t mask = 0;  // 0 in a reader: no byte loaded
  uint32_t initialMask = 128;
  int32_t bitsLeft = 0;
  bool msbFirst = true;

  // An empty state; bits run from 128 down (msbFirst) or from 1 up.
  void Init(bool mostSignificantFirst);
  // Reader: no byte loaded.
  void Reset() { mask = 0, bitsLeft = 0, accumulator = 0; }
  // Writer: the next bit. Returns true when the byte is now full (the caller
  // passes it on and restarts with Restart()).
  bool WriteBit(bool bit);
  void Restart() { accumulator = 0, mask = initialMask, bitsLeft = 8; }
  // Reader: the bit under the mask, moving on; needs a loaded byte.
  bool ReadBit();
  bool SkipBit() { return ReadBit(), true; }
  // True when no bit remains or all remaining bits of the byte are 0.
  bool RestIsZero() const;
  // Bits still free or unread in the byte; 8 when none.
  int32_t BitsInByte() const { return bitsLeft == 0 ? 8 : bitsLeft; }
};

// Writes bit fields, most significant bit first, to a byte sink; a field
// never straddles a boundary of `alignment` bytes.
class BitWriter {
 public:
  explicit BitWriter(ByteSink* sink);

  // alignment = n (a power of two, 1 to 256; other values act as 1), then
  // Align.
  void SetAlignment(int32_t n);
  // The `count` low bits of value (count 0 to 32).
  void WriteBits(uint32_t value, int32_t count);
  // Writes a partly filled byte (rest 0), then zero bytes up to the next
  // boundary.
  void Align();
  // Bits that fit before the next boundary.
  int32_t BitsToBoundary() const;

  // Passes a finished byte to the sink and advances the position.
  virtual void PutByte(uint8_t byte);
  virtual ~BitWriter() = default;

 private:
  uint32_t PositionMask() const;
  void FlushByte();

  BitState bits_;
  ByteSink* sink_;
  int32_t alignment_ = 0;
  int32_t position_ = 0;
};

// Reads what a BitWriter wrote, given the same SetAlignment and ReadBits
// calls.
class BitReader {
 public:
  explicit BitReader(ByteSource* source);

  void SetAlignment(int32_t n);
  uint32_t ReadBits(int32_t count);
  // Drops the current byte and skips bytes up to the next boundary.
  void Align();
  int32_t BitsToBoundary() const;

  virtual uint8_t GetByte();
  virtual ~BitReader() = default;

 private:
  uint32_t PositionMask() const;

  BitState bits_;
  ByteSource* source_;
  int32_t alignment_ = 0;
  int32_t position_ = 0;
};
