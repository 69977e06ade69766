// Circular byte window, bit writer and bit reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ui/bit_stream.h"
#include "ui/byte_window.h"

namespace { inline namespace TLX_UNITY_ID {

TEST(ByteWindow, WrapsAndMovesTheOldestByte) {
  ByteWindow w;
  w.Init(8);
  const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  w.Append(bytes, 6);
  EXPECT_FALSE(w.Wrapped());
  // Six plus four bytes run past the end of an eight-byte window, so writing stops at 10 - 8 = 2.
  // From then on the next byte to be overwritten is also the oldest, which is why both positions
  // are 2 and the window counts as full.
  w.Append(bytes, 4);
  EXPECT_TRUE(w.Wrapped());
  EXPECT_EQ(w.WritePosition(), 2);
  EXPECT_EQ(w.OldestPosition(), 2);
  EXPECT_EQ(w.Filled(), 8);
}

TEST(ByteWindow, CopiesBackAndReadsAcrossTheEnd) {
  ByteWindow w;
  w.Init(8);
  w.Append(reinterpret_cast<const uint8_t*>("abc"), 3);
  // Repeats the last three bytes at the write position, so three appended bytes become six
  // readable ones.
  w.CopyBack(3, 3);
  uint8_t out[8] = {};
  ASSERT_EQ(w.Available(), 6);
  w.Read(out, 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 6), "abcabc");

  // Readable bytes running over the end: the tail, then the head.
  w.Append(reinterpret_cast<const uint8_t*>("VWXYZ"), 5);
  // The five bytes went to places 6, 7, 0, 1 and 2, so the read ends at 3. Positions wrap below
  // zero too: 1 - 3 gives 6, and four behind write position 3 gives 7.
  ASSERT_EQ(w.Available(), 5);
  w.Read(out, 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), "VWXYZ");
  EXPECT_EQ(w.ReadPosition(), 3);
  EXPECT_EQ(w.Step(1, -3), 6);
  EXPECT_EQ(w.BehindWrite(4), 7);
}

// Serves as both ends of the stream. Reading past the last byte gives 0 and leaves next where it
// is, so next counts the bytes really taken.
struct ByteVector : ByteSink, ByteSource {
  std::vector<uint8_t> bytes;
  size_t next = 0;
  void PutByte(uint8_t b) override { bytes.push_back(b); }
  uint8_t GetByte() override { return next < bytes.size() ? bytes[next++] : 0; }
};

TEST(BitWriter, PacksFieldsMostSignificantFirst) {
  ByteVector out;
  BitWriter w(&out);
  w.SetAlignment(2);
  // The first four fields make 1 0 1010 11, which is 0xAB, and the other six make 1 0 1 0 1 101,
  // which is 0xAD. The 16 bits fill the two-byte unit exactly, so Align adds nothing.
  const int widths[] = {1, 1, 4, 2, 1, 1, 1, 1, 1, 3};
  const uint32_t values[] = {1, 0, 0xA, 3, 1, 0, 1, 0, 1, 5};
  for (int i = 0; i < 10; ++i) w.WriteBits(values[i], widths[i]);
  w.Align();
  EXPECT_EQ(out.bytes, (std::vector<uint8_t>{0xAB, 0xAD}));
}

TEST(BitWriter, AlignsPartialBytesAndFieldsToTheBoundary) {
  ByteVector out;
  BitWriter w(&out);
  w.SetAlignment(2);
  w.WriteBits(0x7, 3);
  w.Align();
  EXPECT_EQ(out.bytes, (std::vector<uint8_t>{0xE0, 0x00}));

  out.bytes.clear();
  w.WriteBits(0x3FF, 10);  // 6 bits left before the boundary
  w.WriteBits(0xABC, 12);  // starts at the next boundary
  w.Align();
  EXPECT_EQ(out.bytes, (std::vector<uint8_t>{0xFF, 0xC0, 0xAB, 0xC0}));
}

TEST(BitReader, ReadsBackWhatTheWriterWrote) {
  ByteVector data;
  BitWriter w(&data);
  const int widths[] = {3, 10, 12, 1, 7, 16, 5, 32};
  const uint32_t values[] = {5, 0x2F1, 0xABC, 1, 0x55, 0xBEEF, 0x11, 0xDEADBEEF};
  w.SetAlignment(2);
  for (int i = 0; i < 8; ++i) w.WriteBits(values[i], widths[i]);
  w.SetAlignment(4);
  w.WriteBits(0x3, 2);
  w.Align();

  // Padding is not marked in the data, so the reader has to use the same widths and change its
  // alignment at the same place as the writer.
  BitReader r(&data);
  r.SetAlignment(2);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(r.ReadBits(widths[i]), values[i]) << i;
  r.SetAlignment(4);
  EXPECT_EQ(r.ReadBits(2), 3u);
  r.Align();
  EXPECT_EQ(data.next, data.bytes.size());
}

TEST(BitWriter, UnusableAlignmentActsAsOneByte) {
  // Zero, a value that is no power of two, a negative one and a very large one. A single bit then
  // pads to one byte, where an alignment of 2 would give two.
  for (const int alignment : {0, 3, -4, 1 << 20}) {
    ByteVector out;
    BitWriter w(&out);
    w.SetAlignment(alignment);
    w.WriteBits(1, 1);
    w.Align();
    EXPECT_EQ(out.bytes, (std::vector<uint8_t>{0x80})) << alignment;
    BitReader r(&out);
    r.SetAlignment(alignment);
    EXPECT_EQ(r.ReadBits(1), 1u);
  }
}

}}  // namespace
