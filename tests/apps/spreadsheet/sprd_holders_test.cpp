// The text and tree holders of a cell and their stored forms.
#include "apps/spreadsheet/cells/sprd_holders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cas/applayer/heap_text.h"
#include "storage/stream_file.h"
#include "ui/var_stream.h"
#include "sprd_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

// Turns a cell's text and tree holders into bytes and loads them back, intact or damaged. Written
// runs the same save twice on one writer, before and after StartWritingPass, so a save must not
// change its holder. A text is stored as a four-byte length and its characters, a tree as the byte
// 1, a two-byte size and an image. A refused load leaves the holder empty and the error on the
// stream.
template <class Save>
std::vector<uint8_t> Written(Save save) {
  McsVarWriter out(std::make_unique<MemoryStreamFile>());
  save(out);
  out.StartWritingPass();
  save(out);
  EXPECT_FALSE(out.Failed());
  return static_cast<MemoryStreamFile*>(out.File())->Content();
}

// The reader owns the bytes it is given, so a test can go on using or altering its own vector.
std::unique_ptr<McsVarReader> Reader(std::vector<uint8_t> bytes) {
  return std::make_unique<McsVarReader>(std::make_unique<MemoryStreamFile>(std::move(bytes)));
}

// The parser gets a writable copy of the text. The caller owns the returned tree and has to hand
// it on, here to AssignTaking.
CasHeapTree* Parsed(const char* text) {
  std::string work = text;
  CasHeapTree* tree = nullptr;
  int position = 0;
  EXPECT_EQ(CasParseTextToHeapTree(work.data(), &tree, &position), 0) << text;
  return tree;
}

TEST(SprdTextHolders, EmptyTextsAndLengths) {
  SprdTextHolder empty;
  empty.Assign("");
  EXPECT_TRUE(empty.IsEmpty());
  const std::vector<uint8_t> none = Written([&](DataStream& s) { empty.Save(s); });
  EXPECT_EQ(none, (std::vector<uint8_t>{0, 0, 0, 0}));
  SprdTextHolder loaded;
  // Old text makes the next check count: loading a length of 0 must clear the holder, not leave it
  // alone.
  loaded.Assign("old");
  auto in = Reader(none);
  loaded.Load(*in);
  EXPECT_TRUE(loaded.IsEmpty());
  EXPECT_FALSE(in->Failed());

  SprdTextHolder text;
  text.Assign("abc");
  const std::vector<uint8_t> bytes = Written([&](DataStream& s) { text.Save(s); });
  // The length is 3 and no closing zero is stored, so Load has to end the text itself.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 3, 'a', 'b', 'c'}));
  auto back = Reader(bytes);
  loaded.Load(*back);
  EXPECT_STREQ(loaded.Text(), "abc");
  SprdTextHolder copy = loaded;
  loaded.Clear();
  EXPECT_STREQ(copy.Text(), "abc");
}

TEST(SprdTextHolders, RefusesLengthsBeyondTheLimitOrTheData) {
  struct Case {
    std::vector<uint8_t> bytes;
    int32_t error;
  };
  // 0x8000 is 32768, one above the limit. 0x1000 is 4096, which the limit allows, so only the
  // shortage of data can refuse it. The negative length is -1 and the only case without an error.
  const Case cases[] = {
      {{0x00, 0x00, 0x80, 0x00, 'x'}, kStreamErrBadLength},  // 0x8000: above 0x7FFF
      {{0x00, 0x00, 0x10, 0x00, 'x', 'y'}, kStreamErrBadLength},  // more than the stream holds
      {{0xFF, 0xFF, 0xFF, 0xFF}, 0},  // negative: no text
      {{0x00, 0x00}, MemoryStreamFile::kErrReadRange},  // the length itself cut short
  };
  for (const Case& c : cases) {
    SprdTextHolder holder;
    holder.Assign("old");
    auto in = Reader(c.bytes);
    holder.Load(*in);
    EXPECT_TRUE(holder.IsEmpty());
    EXPECT_EQ(in->ErrorCode(), c.error);
  }
}

TEST_F(SprdEngineTest, TreeHoldersRoundTripBigIntegersOfBothSigns) {
  const char* texts[] = {"123456789012345678901234567890*x-98765432109876543210", "\"a\"", "{1,-2,3.5}", "-7"};
  for (const char* text : texts) {
    SprdTreeHolder holder;
    holder.AssignTaking(Parsed(text));
    const std::string before = PrintedCopy(holder.Get());
    const std::vector<uint8_t> bytes = Written([&](DataStream& s) { holder.Save(s); });
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes[0], 1);
    // The size is high byte first and leaves out the three bytes in front of the image.
    EXPECT_EQ(static_cast<size_t>((bytes[1] << 8) | bytes[2]), bytes.size() - 3) << text;
    SprdTreeHolder loaded;
    auto in = Reader(bytes);
    loaded.Load(*in);
    EXPECT_FALSE(in->Failed()) << text;
    EXPECT_EQ(PrintedCopy(loaded.Get()), before) << text;
    SprdTreeHolder copy = loaded;
    // Take hands the tree to the caller and empties the holder; the copy made before must still
    // print the same.
    CasHeapTree* taken = loaded.Take();
    EXPECT_TRUE(loaded.IsEmpty());
    EXPECT_EQ(Printed(taken), before);
    EXPECT_EQ(PrintedCopy(copy.Get()), before);
  }
  // Each guarded section entered on the way must have been left again.
  EXPECT_EQ(CasTryDepth(), 0);
}

TEST_F(SprdEngineTest, TreeHoldersRefuseDamagedOrShortData) {
  SprdTreeHolder holder;
  holder.AssignTaking(Parsed("x+1"));
  std::vector<uint8_t> bytes = Written([&](DataStream& s) { holder.Save(s); });
  // A size beyond what the stream holds fails before anything is read into a buffer.
  std::vector<uint8_t> longer = bytes;
  // This is the high byte of the size, which becomes at least 0x7F00, or 32512 bytes.
  longer[1] = 0x7F;
  SprdTreeHolder loaded;
  auto in = Reader(longer);
  loaded.Load(*in);
  EXPECT_TRUE(loaded.IsEmpty());
  EXPECT_EQ(in->ErrorCode(), kStreamErrBadLength);
  // A damaged image (a root counting more arguments than the image holds) is refused by
  // the reader.
  std::vector<uint8_t> damaged = bytes;
  // The size in bytes 1 and 2 stays right, so the length check passes and the damage is met only
  // in the image, which starts at byte 3.
  damaged[6] = 0x7F;
  auto bad = Reader(damaged);
  loaded.Load(*bad);
  EXPECT_TRUE(loaded.IsEmpty());
  EXPECT_TRUE(bad->Failed());
  // No tree: the byte 0 and nothing after it.
  SprdTreeHolder none;
  EXPECT_EQ(Written([&](DataStream& s) { none.Save(s); }), std::vector<uint8_t>{0});
  // The depth must be back at 0 after refused loads too, not only after good ones.
  EXPECT_EQ(CasTryDepth(), 0);
}

}}  // namespace
