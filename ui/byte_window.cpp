// The circular byte window of the stream codec.
#include "ui/byte_window.h"

#include <algorithm>
#include <cstring>
#include <new>

void ByteWindow::Init(int32_t capacity) {
  base_.reset();
  capacity_ = 0;
  if (capacity > 0) {
    base_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(capacity)]);
    // capacity_ stays 0 when the allocation fails, and with 0 both Append and Read return at once.
    if (base_) capacity_ = capacity;
  }
  oldest_ = read_ = write_ = 0;
  wrapped_ = false;
}

void ByteWindow::Clear() { read_ = write_ = 0; }

void ByteWindow::Append(const uint8_t* bytes, int32_t n) {
  if (n <= 0 || capacity_ == 0) return;
  if (n > capacity_) {  // only the newest capacity bytes can be kept
    bytes += n - capacity_;
    n = capacity_;
  }
  const int32_t room = capacity_ - write_;
  int32_t moved;
  // An n equal to room takes the second branch, where the second copy is empty and write_ returns
  // to 0. With capacity 8 and write_ 6, 5 bytes go to 6-7 and 0-2, leaving write_ at 3.
  if (n < room) {
    std::memcpy(base_.get() + write_, bytes, static_cast<size_t>(n));
    write_ += n;
    moved = n;
  } else {
    std::memcpy(base_.get() + write_, bytes, static_cast<size_t>(room));
    std::memcpy(base_.get(), bytes + room, static_cast<size_t>(n - room));
    write_ = n - room;
    moved = n - room;
    wrapped_ = true;
  }
  if (wrapped_) oldest_ = Step(oldest_, moved);
}

void ByteWindow::Read(uint8_t* destination, int32_t n) {
  if (n <= 0 || capacity_ == 0) return;
  // The unread bytes that lie in one piece. With capacity 8, read_ 6 and write_ 3, a read of 4
  // takes 2 bytes from the end, then 2 from the start, and read_ becomes 2.
  const int32_t direct = (write_ >= read_) ? write_ - read_ : capacity_ - read_;
  if (direct >= n) {
    std::memcpy(destination, base_.get() + read_, static_cast<size_t>(n));
    read_ = Step(read_, n);
  } else {
    std::memcpy(destination, base_.get() + read_, static_cast<size_t>(direct));
    const int32_t rest = n - direct;
    std::memcpy(destination + direct, base_.get(), static_cast<size_t>(rest));
    read_ = rest;
  }
}

void ByteWindow::CopyBack(int32_t distance, int32_t n) {
  // The source lies wholly behind the write position (n < distance), so a
  // staged copy of it is what the bytes were before the call.
  uint8_t staged[64];
  // Fixed before the first Append, because that moves write_, from which the distance counts.
  int32_t source = BehindWrite(distance);
  while (n > 0) {
    const int32_t piece = std::min<int32_t>(n, sizeof staged);
    for (int32_t i = 0; i < piece; ++i) {
      staged[i] = base_[static_cast<size_t>(source)];
      source = Step(source, 1);
    }
    Append(staged, piece);
    n -= piece;
  }
}

int32_t ByteWindow::Step(int32_t position, int32_t n) const {
  if (capacity_ == 0) return 0;
  int32_t p = (position + n) % capacity_;
  // The remainder keeps the sign of a negative sum: with capacity 8, position 2 and n -5 it is -3,
  // which becomes 5.
  if (p < 0) p += capacity_;
  return p;
}

int32_t ByteWindow::Available() const {
  if (!wrapped_) return write_ - read_;
  // Equal positions count as empty, so the unread bytes must stay below a full capacity.
  return write_ < read_ ? capacity_ + write_ - read_ : write_ - read_;
}

int32_t ByteWindow::UsedSince(int32_t position) const {
  return wrapped_ ? capacity_ + read_ - oldest_ : position - oldest_;
}
