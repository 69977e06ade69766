// The object stream: byte order, numbers, objects, bitmaps, headers and the
// two-pass writer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "stream_test_util.h"
#include "ui/data_stream.h"
#include "ui/mb_string.h"
#include "ui/var_stream.h"

namespace { inline namespace TLX_UNITY_ID {

using Bytes = std::vector<uint8_t>;
using streamtest::ReaderOf;
using streamtest::WriteTwoPass;
using streamtest::Arena;
using streamtest::MakeBitmap;
using streamtest::Node;

// The byte order flags are shared by all streams and outlive each of them. They are reset before
// and after every test, so a test that writes or reads native data cannot change the outcome of
// the next one.
class DataStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { StreamResetByteOrder(); }
  void TearDown() override { StreamResetByteOrder(); }
};

TEST_F(DataStreamTest, IntegersAreBigEndianUnlessNative) {
  // WriteTwoPass runs the routine twice, once to measure and once to write, so a routine must
  // produce the same output both times.
  EXPECT_EQ(WriteTwoPass([](DataStream& s) { s.WriteInt32(0x12345678); }).bytes, (Bytes{0x12, 0x34, 0x56, 0x78}));
  EXPECT_EQ(WriteTwoPass([](DataStream& s) { s.WriteInt16(0x1234); }).bytes, (Bytes{0x12, 0x34}));
  // The writing pass clears the flags when it opens the file; set write-native
  // in the routine itself, as a native writer would.
  const auto native = WriteTwoPass([](DataStream& s) {
    StreamSetWriteNative(true);
    s.WriteInt32(0x12345678);
  });
  // On a big-endian host native order equals the default, so the comparison would not tell the two
  // apart.
  if constexpr (std::endian::native == std::endian::little) {
    EXPECT_EQ(native.bytes, (Bytes{0x78, 0x56, 0x34, 0x12}));
  }
  // The routine above left write-native switched on; the big-endian reads below need a clean
  // state.
  StreamResetByteOrder();
  auto in = ReaderOf({0x12, 0x34, 0x56, 0x78, 0xFF, 0xFE});
  EXPECT_EQ(in->ReadInt32(), 0x12345678);
  // FF FE is sign-extended: 0xFFFE as a 16-bit value is -2.
  EXPECT_EQ(in->ReadInt16(), -2);
  EXPECT_TRUE(in->Ok());
  EXPECT_EQ(in->BytesRead(), 6);
}

TEST_F(DataStreamTest, NumbersKeepDigitsAndSwapTheExponentWord) {
  DecimalNumber x{};
  x.bytes[0] = 0x01;
  x.bytes[1] = 0x50;
  // The word is stored in host order. On a little-endian host bytes 10 and 11 hold 00 10 in
  // memory, yet the stream must carry 10 00. The first ten bytes are copied unchanged.
  const uint16_t word = 0x1000;
  std::memcpy(x.bytes + 10, &word, 2);
  const auto out = WriteTwoPass([&x](DataStream& s) { s.WriteNumber(x); });
  EXPECT_EQ(out.bytes, (Bytes{0x01, 0x50, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x00}));
  auto in = ReaderOf(out.bytes);
  DecimalNumber y{};
  in->ReadNumber(&y);
  EXPECT_EQ(std::memcmp(x.bytes, y.bytes, 12), 0);
}

TEST_F(DataStreamTest, ReadingPastTheEndFailsWithZeros) {
  auto in = ReaderOf({0xAA, 0xBB});
  // Two bytes cannot fill a 32-bit value. The result is 0 and not a partial 0xAABB, so callers see
  // zeros after a failure, never leftovers.
  EXPECT_EQ(in->ReadInt32(), 0);
  EXPECT_TRUE(in->Failed());
  EXPECT_EQ(in->ReadByte(), 0);  // sticky: nothing more is read
  // A memory file built without content counts as missing, and reading from it puts the stream in
  // the failed state.
  auto missing = std::make_unique<McsVarReader>(std::make_unique<MemoryStreamFile>());
  EXPECT_FALSE(missing->Exists());
  missing->ReadByte();
  EXPECT_TRUE(missing->Failed());
}

TEST_F(DataStreamTest, AnObjectIsWrittenOnceThenByIndex) {
  Node a;
  a.name = "a";
  const auto out = WriteTwoPass([&a](DataStream& s) {
    s.WriteObject(&a);
    s.WriteObject(&a);
    s.WriteObject(nullptr);
  });
  ASSERT_EQ(out.error, 0);
  // index 1, class, name (4 + 1), number, flag, two null references; index 1; 0.
  EXPECT_EQ(out.bytes.size(), 4u + 4 + 5 + 12 + 1 + 8 + 4 + 4);
  EXPECT_EQ(Bytes(out.bytes.end() - 8, out.bytes.end()), (Bytes{0, 0, 0, 1, 0, 0, 0, 0}));

  Arena arena;
  auto in = ReaderOf(out.bytes);
  // Registering the arena lets the reader create Node objects. It also keeps them in its list,
  // which is how the test can count them.
  arena.Register(*in);
  StreamObject* first = in->ReadObject();
  EXPECT_EQ(in->ReadObject(), first);
  EXPECT_EQ(in->ReadObject(), nullptr);
  EXPECT_TRUE(in->Ok());
  // Three references were read but only one object was made: the second read found index 1 already
  // known, and index 0 stands for null.
  EXPECT_EQ(arena.nodes.size(), 1u);
}

TEST_F(DataStreamTest, BadObjectReferences) {
  struct Case {
    Bytes bytes;
    int32_t error;
  };
  // Bad indexes and unknown classes all give 415. The last case has a valid index 1 but ends
  // before the class id, and then the file's own code 0x19 has to survive instead of being
  // replaced by 415.
  const Case cases[] = {
      {{0x00, 0x00, 0x9C, 0x40}, 415},                          // index 40000
      {{0xFF, 0xFF, 0xFF, 0xFF}, 415},                          // negative index
      {{0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x09}, 415},  // class nobody makes
      {{0xCF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, 415},  // negative, not a native index either
      {{0x00, 0x00, 0x00, 0x01}, 0x19},                         // class cut off: the file's code
  };
  for (const Case& c : cases) {
    Arena arena;
    auto in = ReaderOf(c.bytes);
    arena.Register(*in);
    EXPECT_EQ(in->ReadObject(), nullptr);
    EXPECT_EQ(in->ErrorCode(), c.error);
  }
  // Index 0 is a valid null reference: it also returns null, but without an error.
  auto zero = ReaderOf({0, 0, 0, 0});
  EXPECT_EQ(zero->ReadObject(), nullptr);
  EXPECT_TRUE(zero->Ok());
}

TEST_F(DataStreamTest, DeepNestingIsRefused) {
  // Each node's left reference is a new node: far deeper than any real graph.
  Bytes bytes;
  // Each node takes 25 bytes: index, class id 0x0102 and an empty name make 12, then 12 for the
  // number and 1 for the picture flag. The left reference comes next, so the following node's
  // index is read in its place and every node nests one level deeper.
  for (int32_t i = 1; i <= 400; ++i) {
    const Bytes node = {static_cast<uint8_t>(i >> 24), static_cast<uint8_t>(i >> 16), static_cast<uint8_t>(i >> 8),
                        static_cast<uint8_t>(i), 0, 0, 1, 2, 0, 0, 0, 0};
    bytes.insert(bytes.end(), node.begin(), node.end());
    bytes.insert(bytes.end(), 13, 0);  // number and picture flag
  }
  Arena arena;
  auto in = ReaderOf(bytes);
  arena.Register(*in);
  in->ReadObject();
  // The nesting limit must stop the reader before the bytes run out, since running out would give
  // the file's code and not 415.
  EXPECT_EQ(in->ErrorCode(), 415);
}

TEST_F(DataStreamTest, NativeStreamIsRecognisedByItsClassId) {
  // Index 1 and the class id in little-endian order, then a native string.
  const Bytes bytes = {1, 0, 0, 0, 0x02, 0x01, 0, 0, 2, 0, 0, 0, 'h', 'i'};
  Bytes full = bytes;
  // Completes the node: 12 bytes of number, then the picture flag and two null references, 1 + 4 +
  // 4 = 9 bytes.
  full.insert(full.end(), 12, 0);
  full.insert(full.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0});
  Arena arena;
  auto in = ReaderOf(full);
  arena.Register(*in);
  auto* node = static_cast<Node*>(in->ReadObject());
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(in->Ok());
  EXPECT_TRUE(StreamAnyNative());
  EXPECT_STREQ(node->name.Text(), "hi");
}

TEST_F(DataStreamTest, UnknownClassInASizedSectionIsSkipped) {
  // The 200 in the class position announces a sized section: length 3, the real class 0x7777, then
  // the payload "xyz". The length counts the payload only. The 0x5A behind it shows that the
  // reader skipped exactly those three bytes.
  const Bytes bytes = {0, 0, 0, 1, 0, 0, 0, 200, 0, 0, 0, 3, 0, 0, 0x77, 0x77, 'x', 'y', 'z', 0x5A};
  auto in = ReaderOf(bytes);
  auto* placeholder = dynamic_cast<StreamPlaceholder*>(in->ReadObject());
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder->ClassId(), 0x7777u);
  EXPECT_EQ(in->ReadByte(), 0x5A);
  EXPECT_TRUE(in->Ok());
}

TEST_F(DataStreamTest, BitmapsRoundTripPlainAndCompressed) {
  const auto picture = MakeBitmap(30, 40);
  const auto out = WriteTwoPass([&picture](DataStream& s) {
    s.WriteBitmap(*picture, false);
    s.WriteBitmap(*picture, true);
    // The marker after the two records shows that each read stops exactly at the end of its own
    // record.
    s.WriteInt32(0x0BADF00D);
  });
  ASSERT_EQ(out.error, 0);
  EXPECT_EQ(out.measured, static_cast<int32_t>(out.bytes.size()));
  // The first record is plain: a 16-byte header and 160 bytes of pixels, 40 rows of 4 bytes. The
  // second therefore starts at offset 176, and 0x80 is its compression flag.
  EXPECT_EQ(out.bytes[16 + 160], 0x80);  // the second record's flags
  auto in = ReaderOf(out.bytes);
  for (int i = 0; i < 2; ++i) {
    const auto back = in->ReadBitmap();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 30);
    EXPECT_EQ(back->height, 40);
    EXPECT_EQ(std::memcmp(back->data, picture->data, 160), 0);
  }
  EXPECT_EQ(in->ReadInt32(), 0x0BADF00D);
  EXPECT_TRUE(in->Ok());
}

// Inside a compressed section a bitmap's pixels still read back, plain or
// compressed, and the section goes on after them.
TEST_F(DataStreamTest, BitmapsRoundTripInsideACompressedSection) {
  const auto picture = MakeBitmap(30, 40);
  for (const bool compress : {false, true}) {
    const auto out = WriteTwoPass([&picture, compress](DataStream& s) {
      // One integer goes before the bitmap and one after it inside the section, and a third
      // follows in plain mode. A bitmap that left the codec in the wrong state would spoil one of
      // the later two.
      s.WriteCodecMode(StreamCodec::kModeCompressed);
      s.WriteInt32(7);
      s.WriteBitmap(*picture, compress);
      s.WriteInt32(0x0BADF00D);
      s.WriteCodecMode(StreamCodec::kModePlain);
      s.WriteInt32(0x12345678);
    });
    ASSERT_EQ(out.error, 0);
    // The measuring pass has to count compressed bytes exactly, bitmap included, or the two sizes
    // would differ.
    EXPECT_EQ(out.measured, static_cast<int32_t>(out.bytes.size()));
    auto in = ReaderOf(out.bytes);
    // The mode is itself part of the stream, so the reader must read it at the same places where
    // the writer wrote it.
    in->ReadCodecMode();
    EXPECT_EQ(in->ReadInt32(), 7);
    const auto back = in->ReadBitmap();
    ASSERT_NE(back, nullptr) << compress;
    EXPECT_EQ(std::memcmp(back->data, picture->data, 160), 0);
    EXPECT_EQ(in->ReadInt32(), 0x0BADF00D);
    in->ReadCodecMode();
    EXPECT_EQ(in->ReadInt32(), 0x12345678);
    EXPECT_TRUE(in->Ok()) << in->ErrorCode();
  }
}

TEST_F(DataStreamTest, BadBitmapRecords) {
  struct Case {
    uint8_t flags;
    uint8_t depth;
    uint16_t width;
    uint16_t height;
    int32_t error;
  };
  const Case cases[] = {
      {0x00, 8, 4, 4, 458},        // depth other than 1
      {0x40, 1, 4, 4, 458},        // flag 6 without compression
      {0x00, 1, 0xFFFF, 0xFFFF, 95},  // more pixels than the stream holds
  };
  for (const Case& c : cases) {
    // Width and height are stored low byte first, even though the stream's own integers are
    // big-endian by default.
    Bytes bytes = {c.flags, c.depth, static_cast<uint8_t>(c.width), static_cast<uint8_t>(c.width >> 8),
                   static_cast<uint8_t>(c.height), static_cast<uint8_t>(c.height >> 8)};
    // A 16-byte header and 64 bytes of pixels are plenty for 4 by 4. A bitmap of 65535 by 65535
    // needs 8192 bytes a row, over 536 million in all, so it has to be refused by comparing with
    // the bytes available.
    bytes.resize(16 + 64, 0);
    auto in = ReaderOf(bytes);
    EXPECT_EQ(in->ReadBitmap(), nullptr);
    EXPECT_EQ(in->ErrorCode(), c.error);
  }
}

// A record whose flags claim borrowed pixels still owns the block the reader
// allocated for them: a read that fails halfway must free it (the leak
// checker of the sanitized build sees it otherwise).
TEST_F(DataStreamTest, BitmapFailingInItsPixelsFreesThem) {
  // 0xA0 is 0x80 for compression plus 0x20 for the borrowed flag; the size follows with the low
  // byte first.
  Bytes bytes = {0xA0, 1, 8, 0, 4, 0};  // compressed, "borrowed", 8 x 4
  bytes.resize(16, 0);
  bytes.push_back(3);                              // compressed mode
  bytes.insert(bytes.end(), {0x7F, 0xAA, 0xBB});  // a literal run of 127 bytes, two present
  auto in = ReaderOf(bytes);
  EXPECT_EQ(in->ReadBitmap(), nullptr);
  EXPECT_TRUE(in->Failed());
}

TEST_F(DataStreamTest, CodecModeOneIsInvalid) {
  // The modes used elsewhere in these tests are 0 for plain and 3 for compressed; 1 lies between
  // them and is refused with 458.
  auto in = ReaderOf({1});
  in->ReadCodecMode();
  EXPECT_EQ(in->ErrorCode(), 458);
}

TEST_F(DataStreamTest, ObjectGraphRoundTrips) {
  Node shared;
  // The name ends in a two-byte character whose second byte, 0x41, is also the letter A. Both
  // bytes must come back unchanged.
  shared.name = "shared \xEC\x41";
  shared.value.bytes[0] = 0x03;
  shared.value.bytes[10] = 0x01;
  shared.value.bytes[11] = 0x10;
  shared.picture = MakeBitmap(17, 9);
  Node root;
  root.name = "root";
  Node leaf;
  leaf.name = "leaf";
  // The shared node is reached from the root and from the leaf, so the second path must be written
  // as an index and not as a copy.
  root.left = &shared;
  root.right = &leaf;
  leaf.left = &shared;
  leaf.right = &root;  // a cycle back to the root
  const auto out = WriteTwoPass([&root](DataStream& s) {
    s.WriteCodecMode(StreamCodec::kModeCompressed);
    s.WriteObject(&root);
    s.WriteCodecMode(StreamCodec::kModePlain);
  });
  ASSERT_EQ(out.error, 0);

  Arena arena;
  auto in = ReaderOf(out.bytes);
  arena.Register(*in);
  EXPECT_EQ(in->ReadCodecMode(), 3);
  auto* r = static_cast<Node*>(in->ReadObject());
  EXPECT_EQ(in->ReadCodecMode(), 0);
  ASSERT_TRUE(in->Ok());
  // Five non-null references lead to three nodes: the root, shared, the leaf, then shared and the
  // root again by index.
  ASSERT_EQ(arena.nodes.size(), 3u);
  auto* s = static_cast<Node*>(r->left);
  auto* l = static_cast<Node*>(r->right);
  EXPECT_STREQ(r->name.Text(), "root");
  EXPECT_STREQ(s->name.Text(), "shared \xEC\x41");
  EXPECT_EQ(std::memcmp(s->value.bytes, shared.value.bytes, 12), 0);
  ASSERT_NE(s->picture, nullptr);
  EXPECT_EQ(std::memcmp(s->picture->data, shared.picture->data, 18), 0);
  EXPECT_EQ(l->left, s);
  // The root is still being read when the leaf refers back to it, so the reader has to know an
  // object by its index before its contents are complete.
  EXPECT_EQ(l->right, r);
}

TEST_F(DataStreamTest, HeaderIs26Bytes) {
  const auto out = WriteTwoPass([](DataStream& s) { StreamHeader("Spreadsheet", "Options", 1, 0).Save(s); });
  // The first two bytes are the field widths, 12 and 8, each including the terminating zero. With
  // four leading bytes, both fields and the two closing bytes this makes 4 + 12 + 8 + 2 = 26.
  Bytes want = {0x0C, 0x08, 0x01, 0x00};
  for (const char c : std::string("Spreadsheet")) want.push_back(static_cast<uint8_t>(c));
  want.push_back(0);
  for (const char c : std::string("Options")) want.push_back(static_cast<uint8_t>(c));
  want.push_back(0);
  want.push_back(1);
  want.push_back(0);
  EXPECT_EQ(out.bytes, want);

  auto in = ReaderOf(out.bytes);
  StreamHeader same("Spreadsheet", "Options", 0, 0);
  same.Load(*in);
  EXPECT_TRUE(in->Ok());
  // Loading takes the version from the stream: the header was built with 0 and now holds 1. A
  // different version is no error, whereas a different name gives 51.
  EXPECT_EQ(same.VersionOne(), 1);

  auto other = ReaderOf(out.bytes);
  StreamHeader("Geometry", "Options", 1, 0).Load(*other);
  EXPECT_EQ(other->ErrorCode(), 51);

  auto any = ReaderOf(out.bytes);
  // A header built without a name accepts any stream and takes over the names it finds there.
  StreamHeader loose;
  loose.Load(*any);
  EXPECT_STREQ(loose.Section().Text(), "Options");
}

TEST_F(DataStreamTest, HeaderFieldsAreCheckedAndCut) {
  // The constructor cuts the name to 11 characters and the section to 7, which leaves room for the
  // zero in fields of 12 and 8.
  EXPECT_STREQ(StreamHeader("ABCDEFGHIJKLM", "s", 1, 0).Name().Text(), "ABCDEFGHIJK");
  EXPECT_STREQ(StreamHeader("n", "123456789", 1, 0).Section().Text(), "1234567");
  // Eleven two-byte characters are still too long for the field.
  std::string wide;
  for (int i = 0; i < 13; ++i) wide += "\xEC\x41";
  // The cut counts characters, so 11 of them remain, but they take 22 bytes. The field holds 12,
  // and this is found out only when saving.
  EXPECT_EQ(WriteTwoPass([&wide](DataStream& s) { StreamHeader(wide.c_str(), "s", 1, 0).Save(s); }).error, 1509);

  // Each pair has one width that is one too large, so both fields are checked on loading.
  for (const Bytes& widths : {Bytes{13, 8}, Bytes{12, 9}}) {
    Bytes bytes = widths;
    bytes.resize(26, 0);
    auto in = ReaderOf(bytes);
    StreamHeader().Load(*in);
    EXPECT_EQ(in->ErrorCode(), 1509);
  }
}

TEST_F(DataStreamTest, WriterMeasuresTheExactSize) {
  const auto save = [](DataStream& s) {
    StreamHeader("Spreadsheet", "Options", 1, 0).Save(s);
    s.WriteInt16(1);
    s.WriteByte(7);
    s.WriteInt32(-5);
  };
  const auto out = WriteTwoPass(save);
  // 26 bytes of header, then 2 + 1 + 4 for the three integers.
  EXPECT_EQ(out.measured, 33);
  ASSERT_EQ(out.bytes.size(), 33u);

  auto in = ReaderOf(out.bytes);
  StreamHeader header("Spreadsheet", "Options", 0, 0);
  header.Load(*in);
  EXPECT_EQ(in->ReadInt16(), 1);
  EXPECT_EQ(in->ReadByte(), 7);
  EXPECT_EQ(in->ReadInt32(), -5);
  EXPECT_TRUE(in->Ok());
}

TEST_F(DataStreamTest, FailedMeasuringPassLeavesTheTargetAlone) {
  auto file = std::make_unique<MemoryStreamFile>(Bytes{9, 9, 9, 9});
  // The writer takes ownership of the file. This pointer only observes it and stays valid as long
  // as the writer lives.
  MemoryStreamFile* raw = file.get();
  McsVarWriter writer(std::move(file));
  std::string wide;
  for (int i = 0; i < 13; ++i) wide += "\xEC\x41";
  const auto save = [&wide](DataStream& s) {
    s.WriteInt32(1);
    StreamHeader(wide.c_str(), "s", 1, 0).Save(s);
  };
  save(writer);
  // The measuring pass has already failed, so the switch is refused. The second save runs anyway,
  // as it would in a caller that does not check in between, and must not reach the file: the old
  // bytes stay, without even the leading integer.
  writer.StartWritingPass();
  save(writer);
  EXPECT_FALSE(writer.IsWritingPass());
  EXPECT_EQ(writer.ErrorCode(), 1509);
  EXPECT_EQ(raw->Content(), (Bytes{9, 9, 9, 9}));
}

}}  // namespace
