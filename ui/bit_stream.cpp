// Packed bit fields aligned to a byte grid.
#include "ui/bit_stream.h"

namespace {

// alignment - 1 for a usable alignment; 0 (every byte a boundary) otherwise,
// so that a caller's mistake can neither loop forever nor pad without limit.
uint32_t AlignmentMask(int32_t alignment) {
  if (alignment < 1 || alignment > 256 || (alignment & (alignment - 1)) != 0) return 0;
  return static_cast<uint32_t>(alignment - 1);
}

}  // namespace

void BitState::Init(bool mostSignificantFirst) {
  msbFirst = mostSignificantFirst;
  initialMask = msbFirst ? 128 : 1;
  Restart();
}

bool BitState::WriteBit(bool bit) {
  if (bit) accumulator |= mask;
  // The eighth bit shifts the mask to 0, which is the signal for a full byte; with the least
  // significant bit first, the & 0xFF drops the bit that would otherwise move on to 256.
  mask = msbFirst ? (mask >> 1) : ((mask << 1) & 0xFF);
  --bitsLeft;
  return mask == 0;
}

bool BitState::ReadBit() {
  const bool bit = (accumulator & mask) != 0;
  mask = msbFirst ? (mask >> 1) : ((mask << 1) & 0xFF);
  --bitsLeft;
  return bit;
}

bool BitState::RestIsZero() const {
  if (mask == 0 || bitsLeft == 0) return true;
  uint32_t rest = 0;
  for (uint32_t m = mask; m != 0; m = msbFirst ? (m >> 1) : ((m << 1) & 0xFF)) rest |= m;
  return (accumulator & rest) == 0;
}

// ---------------------------------------------------------------------------

BitWriter::BitWriter(ByteSink* sink) : sink_(sink) { bits_.Init(true); }

uint32_t BitWriter::PositionMask() const { return AlignmentMask(alignment_); }

void BitWriter::PutByte(uint8_t byte) {
  if (sink_) sink_->PutByte(byte);
  // Align loops until position_ comes back to 0, so an override of PutByte has to call this one or
  // that loop never ends.
  position_ = static_cast<int32_t>((static_cast<uint32_t>(position_) + 1) & PositionMask());
}

void BitWriter::FlushByte() {
  PutByte(static_cast<uint8_t>(bits_.accumulator));
  bits_.Restart();
}

void BitWriter::SetAlignment(int32_t n) {
  alignment_ = n;
  Align();
}

int32_t BitWriter::BitsToBoundary() const {
  const int32_t blockBytes = static_cast<int32_t>(PositionMask()) + 1;
  // The free bits of the open byte plus the whole bytes after it; the - 8 takes the open byte out
  // of the byte count. With alignment 4, one byte out and 3 bits written this is 5 + (4 - 1) * 8 -
  // 8 = 21.
  return bits_.bitsLeft + (blockBytes - position_) * 8 - 8;
}

void BitWriter::WriteBits(uint32_t value, int32_t count) {
  if (count <= 0) return;
  if (count > 32) count = 32;
  // A field that does not fit starts on the next boundary; one wider than a whole block starts
  // there too and runs on over the following one. ReadBits makes the same test, which keeps both
  // sides in step.
  if (BitsToBoundary() < count) Align();
  for (int32_t i = 0; i < count; ++i) {
    const int32_t bit = bits_.msbFirst ? count - 1 - i : i;
    if (bits_.WriteBit(((value >> bit) & 1) != 0)) FlushByte();
  }
}

void BitWriter::Align() {
  // Waiting bits reach the sink only here or once their byte is full, so the last field needs an
  // Align after it.
  if (bits_.bitsLeft < 8) FlushByte();
  while (position_ != 0) PutByte(0);
}

// ---------------------------------------------------------------------------

BitReader::BitReader(ByteSource* source) : source_(source) {
  bits_.Init(true);
  // Init leaves a mask as if a byte were loaded; clearing it makes the first read fetch one.
  bits_.Reset();
}

uint32_t BitReader::PositionMask() const { return AlignmentMask(alignment_); }

uint8_t BitReader::GetByte() {
  position_ = static_cast<int32_t>((static_cast<uint32_t>(position_) + 1) & PositionMask());
  return source_ ? source_->GetByte() : 0;
}

void BitReader::SetAlignment(int32_t n) {
  alignment_ = n;
  Align();
}

void BitReader::Align() {
  // GetByte counted the current byte when it was fetched, so the loop skips just the bytes after
  // it.
  bits_.Reset();
  while (position_ != 0) GetByte();
}

int32_t BitReader::BitsToBoundary() const {
  const uint32_t positionMask = PositionMask();
  const int32_t blockBytes = static_cast<int32_t>(positionMask) + 1;
  const int32_t inByte = bits_.BitsInByte();
  const int32_t pending = bits_.bitsLeft == 0 ? 1 : 0;  // the next byte is not fetched yet
  // Unlike in the writer, position_ already includes a loaded byte. With alignment 4, two bytes
  // fetched and 5 bits unread the result is 5 + 2 * 8 = 21, the writer's count at the same point;
  // the mask turns 4 into 0 when the block's last byte is loaded.
  const uint32_t whole = static_cast<uint32_t>(blockBytes - pending - position_) & positionMask;
  return inByte + static_cast<int32_t>(whole) * 8;
}

uint32_t BitReader::ReadBits(int32_t count) {
  if (count <= 0) return 0;
  if (count > 32) count = 32;
  if (BitsToBoundary() < count) Align();
  uint32_t value = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (bits_.mask == 0) {
      bits_.accumulator = GetByte();
      bits_.mask = bits_.initialMask;
      bits_.bitsLeft = 8;
    }
    if (bits_.ReadBit()) value |= 1u << (bits_.msbFirst ? count - 1 - i : i);
  }
  return value;
}
