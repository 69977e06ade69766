// ByteWindow: the circular buffer of recent bytes behind the stream codec.
#pragma once

#include <cstdint>
#include <memory>

// Bytes are appended at a write position that wraps at the end of the
// buffer, copied from a distance behind it, and read out from a separate
// read position. Positions are offsets from the start of the buffer.
class ByteWindow {
 public:
  ByteWindow() = default;

  // Frees the old buffer and allocates `capacity` bytes (none for 0); all
  // positions go to the start, not wrapped.
  void Init(int32_t capacity);
  // Read = write = start; the history (oldest, wrapped) stays.
  void Clear();
  // Appends n bytes (0 <= n <= capacity). Once wrapped, the oldest byte moves
  // on with every byte written.
  void Append(const uint8_t* bytes, int32_t n);
  // Copies n bytes out from the read position; n <= Available().
  void Read(uint8_t* destination, int32_t n);
  // Appends the n bytes that start `distance` bytes behind the write
  // position, as they were before the call. Assumes 0 <= n < distance
  // <= Filled().
  void CopyBack(int32_t distance, int32_t n);
  // `position` moved by n (either sign) with wrap-around.
  int32_t Step(int32_t position, int32_t n) const;
  // The write position minus `distance`, wrapped.
  int32_t BehindWrite(int32_t distance) const { return Step(write_, -distance); }
  // Bytes appended but not yet read.
  int32_t Available() const;
  // Bytes of history between the oldest byte and `position` (the whole
  // window plus the read offset once wrapped).
  int32_t UsedSince(int32_t position) const;

  // Bytes of history that a back-reference may reach.
  int32_t Filled() const { return wrapped_ ? capacity_ : write_; }
  int32_t Capacity() const { return capacity_; }
  bool Allocated() const { return base_ != nullptr; }
  bool Wrapped() const { return wrapped_; }
  int32_t WritePosition() const { return write_; }
  int32_t ReadPosition() const { return read_; }
  int32_t OldestPosition() const { return oldest_; }
  const uint8_t* Data() const { return base_.get(); }

 private:
  std::unique_ptr<uint8_t[]> base_;
  int32_t oldest_ = 0;
  int32_t read_ = 0;
  int32_t capacity_ = 0;
  int32_t write_ = 0;
  bool wrapped_ = false;
};
