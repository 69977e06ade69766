// Object streams over variables of the main-memory store.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/mcs_variable.h"
#include "storage/nbk_member_file.h"
#include "storage/notebook_store.h"
#include "storage/virtual_image.h"
#include "stream_test_util.h"
#include "ui/var_stream.h"

namespace { inline namespace TLX_UNITY_ID {

using Bytes = std::vector<uint8_t>;

// Each test starts on a freshly formatted store and the default byte order, and both are reset
// afterwards, so a variable, folder or lock left by one test cannot reach the next.
class VarStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(McsFormat(), kMcsOk);
    StreamResetByteOrder();
  }
  void TearDown() override {
    McsResetStore();
    StreamResetByteOrder();
  }

  // Copies the bytes out, so a result taken before an operation can still be compared after the
  // store has changed. A failed find gives an empty vector, which the tests use to check that a
  // variable is gone.
  static Bytes Variable(const char* folder, const char* name, uint8_t* type = nullptr) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (McsFindVariable(folder, name, type, nullptr, &data, &size) != kMcsOk) return {};
    return Bytes(data, data + size);
  }

  // The calling pattern of every saver.
  template <typename Save>
  static int32_t SaveVariable(const char* name, const char* folder, uint8_t type, Save save) {
    // The save callable runs twice on one writer: the first run measures, and the run after
    // StartWritingPass writes. It must therefore put out the same content both times.
    McsVarWriter out(name, folder, type);
    save(out);
    out.StartWritingPass();
    save(out);
    // Read after both passes, so an error met while measuring is still reported here.
    return out.ErrorCode();
  }
};

// The header takes 26 bytes; the 2, 1 and 4 bytes after it bring the content to 33.
const auto kOptions = [](DataStream& s) {
  StreamHeader("Spreadsheet", "Options", 1, 0).Save(s);
  s.WriteInt16(1);
  s.WriteByte(7);
  s.WriteInt32(0x01020304);
};

TEST_F(VarStreamTest, ContentOf33BytesInAVariableOf36) {
  ASSERT_EQ(SaveVariable("SSOpts", "system", 78, kOptions), 0);
  uint8_t type = 0;
  const Bytes stored = Variable("system", "SSOpts", &type);
  EXPECT_EQ(type, 78);
  // 36 is the next multiple of four above 33. The last three bytes are not content, so the
  // comparisons below stop at offset 33.
  ASSERT_EQ(stored.size(), 36u);
  EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 4), (Bytes{0x0C, 0x08, 0x01, 0x00}));
  // Numbers are stored with the high byte first: the 16-bit 1 becomes 0, 1 and 0x01020304 becomes
  // 1, 2, 3, 4.
  EXPECT_EQ(Bytes(stored.begin() + 26, stored.begin() + 33), (Bytes{0, 1, 7, 1, 2, 3, 4}));

  McsVarReader in("SSOpts", "system", 78);
  // The saver passed 1, 0 as the last two arguments; Load must accept a header built with 0, 0 as
  // long as the names agree.
  StreamHeader header("Spreadsheet", "Options", 0, 0);
  header.Load(in);
  EXPECT_EQ(in.ReadInt16(), 1);
  EXPECT_EQ(in.ReadByte(), 7);
  EXPECT_EQ(in.ReadInt32(), 0x01020304);
  EXPECT_TRUE(in.Ok());
  // Counts the content read, not the 36 bytes of the variable.
  EXPECT_EQ(in.BytesRead(), 33);
}

TEST_F(VarStreamTest, ObjectGraphRoundTripsThroughAVariable) {
  streamtest::Node shared, root, leaf;
  // 0xEC is the lead byte of a two-byte character, so the name also checks that bytes above 0x7F
  // survive.
  shared.name = "pic \xEC\x41";
  shared.value.bytes[0] = 0x07;
  shared.value.bytes[11] = 0x10;
  shared.picture = streamtest::MakeBitmap(100, 50);
  root.name = "root";
  leaf.name = "leaf";
  // The shared node hangs under both root and leaf, so it is met twice during the save.
  root.left = &shared;
  root.right = &leaf;
  leaf.left = &shared;
  ASSERT_EQ(SaveVariable("Doc", "main", 78,
                         [&root](DataStream& s) {
                           StreamHeader("Geometry", "Doc", 2, 1).Save(s);
                           s.WriteObject(&root);
                         }),
            0);

  streamtest::Arena arena;
  McsVarReader in("Doc", "", 78);  // the current folder is "main"
  arena.Register(in);
  StreamHeader("Geometry", "Doc", 0, 0).Load(in);
  auto* r = static_cast<streamtest::Node*>(in.ReadObject());
  ASSERT_TRUE(in.Ok());
  // Four references were followed (root, leaf and shared twice) but only three nodes may be made;
  // a second copy of shared would make it four.
  ASSERT_EQ(arena.nodes.size(), 3u);
  auto* s = static_cast<streamtest::Node*>(r->left);
  auto* l = static_cast<streamtest::Node*>(r->right);
  EXPECT_STREQ(r->name.Text(), "root");
  EXPECT_STREQ(l->name.Text(), "leaf");
  EXPECT_EQ(l->left, s);
  EXPECT_STREQ(s->name.Text(), "pic \xEC\x41");
  EXPECT_EQ(std::memcmp(s->value.bytes, shared.value.bytes, 12), 0);
  ASSERT_NE(s->picture, nullptr);
  // 100 pixels at one bit each need 13 bytes a row, and 50 rows make 650.
  EXPECT_EQ(std::memcmp(s->picture->data, shared.picture->data, 650), 0);
}

TEST_F(VarStreamTest, FailedMeasuringPassLeavesTheVariableUntouched) {
  ASSERT_EQ(SaveVariable("SSOpts", "system", 78, kOptions), 0);
  const Bytes before = Variable("system", "SSOpts");
  std::string wide;
  // Thirteen two-byte characters give a name of 26 bytes, which makes the save end with 1509.
  for (int i = 0; i < 13; ++i) wide += "\xEC\x41";
  EXPECT_EQ(SaveVariable("SSOpts", "system", 78,
                         [&wide](DataStream& s) {
                           // Goes out ahead of the failing header, so the error comes when some
                           // content has already passed through the stream.
                           s.WriteInt32(5);
                           StreamHeader(wide.c_str(), "Options", 1, 0).Save(s);
                         }),
            1509);
  EXPECT_EQ(Variable("system", "SSOpts"), before);
}

TEST_F(VarStreamTest, MissingWrongTypeAndLockedVariables) {
  // A reader may be built over a name that does not exist; Exists tells, and a read leaves the
  // error 0x30.
  McsVarReader missing("nothere", "main", 78);
  EXPECT_FALSE(missing.Exists());
  missing.ReadInt32();
  EXPECT_EQ(missing.ErrorCode(), 0x30);
  std::string text;
  missing.ErrorText(&text);
  EXPECT_EQ(text, "Undefined Variable");

  const Bytes twelve(12, 0x5A);
  // Stored as type 1, while the streams below ask for 78: both writer and reader must refuse it
  // with 0x33, and the twelve bytes must stay.
  ASSERT_EQ(McsWriteVariable("main", "num", 1, 12, twelve.data()), kMcsOk);
  EXPECT_EQ(SaveVariable("num", "main", 78, kOptions), 0x33);
  EXPECT_EQ(Variable("main", "num"), twelve);
  McsVarReader other("num", "main", 78);
  other.ReadByte();
  EXPECT_EQ(other.ErrorCode(), 0x33);

  ASSERT_EQ(SaveVariable("doc", "main", 78, kOptions), 0);
  ASSERT_EQ(McsLockVariable("main", "doc"), kMcsOk);
  EXPECT_EQ(SaveVariable("doc", "main", 78, [](DataStream& s) { s.WriteInt32(1); }), 0x32);
  // Still the size of the first save, so the refused write of a single integer did not replace it.
  EXPECT_EQ(Variable("main", "doc").size(), 36u);

  EXPECT_EQ(SaveVariable("", "main", 78, kOptions), 38);
  EXPECT_EQ(SaveVariable("ninechars", "main", 78, kOptions), 39);
}

TEST_F(VarStreamTest, ReaderMovesItsVariableAndKeepsTheLock) {
  ASSERT_EQ(SaveVariable("old", "main", 78, kOptions), 0);
  const Bytes content = Variable("main", "old");
  // The target already holds other content, which the move has to replace.
  ASSERT_EQ(SaveVariable("SSOpts", "system", 78, [](DataStream& s) { s.WriteInt32(9); }), 0);
  // A lock stops a save with 0x32 but not a move, and it has to arrive with the variable.
  ASSERT_EQ(McsLockVariable("main", "old"), kMcsOk);

  McsVarReader in("old", "main", 78);
  EXPECT_EQ(in.MoveTo("SSOpts", "system"), 0);
  EXPECT_TRUE(in.Ok());
  EXPECT_TRUE(Variable("main", "old").empty());
  EXPECT_EQ(Variable("system", "SSOpts"), content);
  EXPECT_EQ(McsIsVariableLocked("system", "SSOpts"), 1);
  // The reader follows its variable to the new name, so the load below reads from the new place.
  EXPECT_STREQ(in.File()->NameText(), "SSOpts");
  StreamHeader("Spreadsheet", "Options", 0, 0).Load(in);
  EXPECT_TRUE(in.Ok());
}

TEST_F(VarStreamTest, StreamMovesALockedVariable) {
  ASSERT_EQ(SaveVariable("a", "main", 78, kOptions), 0);
  ASSERT_EQ(McsLockVariable("main", "a"), kMcsOk);
  // The writer is moved without any pass having run; moving needs no save.
  McsVarWriter out("a", "main", 78);
  EXPECT_EQ(out.MoveTo("b", "system"), 0);
  EXPECT_EQ(McsIsVariableLocked("system", "b"), 1);
  EXPECT_TRUE(Variable("main", "a").empty());
  // A failed move leaves the variable, and its lock, where they were.
  McsVarWriter bad("b", "system", 78);
  EXPECT_EQ(bad.MoveTo("c", "nofolder"), 0x40);
  EXPECT_EQ(McsIsVariableLocked("system", "b"), 1);
}

TEST_F(VarStreamTest, MovingWithoutANameKeepsTheNameAndTheTargetFolder) {
  ASSERT_EQ(SaveVariable("a", "main", 78, kOptions), 0);
  ASSERT_EQ(McsCreateFolder("empty"), kMcsOk);
  McsVarReader in("a", "main", 78);
  // An empty name stands for the variable's present name, so it arrives as "a" in the given
  // folder.
  EXPECT_EQ(in.MoveTo("", "empty"), 0);
  EXPECT_EQ(Variable("empty", "a").size(), 36u);
  EXPECT_TRUE(Variable("main", "a").empty());
}

// Clearing the target must not clear the variable itself when the target is
// where it already stands, however the place is spelt.
TEST_F(VarStreamTest, MovingOntoItsOwnPlaceKeepsTheVariable) {
  ASSERT_EQ(SaveVariable("a", "main", 78, kOptions), 0);
  ASSERT_EQ(McsLockVariable("main", "a"), kMcsOk);
  const Bytes content = Variable("main", "a");
  ASSERT_FALSE(content.empty());
  // Four spellings of one place: an empty or null name means the variable's own, and an empty or
  // null folder comes out as main here.
  struct Case {
    const char* name;
    const char* folder;
  } const cases[] = {{"a", "main"}, {"", "main"}, {"a", ""}, {nullptr, nullptr}};
  for (const Case& c : cases) {
    McsVarReader in("a", "main", 78);
    EXPECT_EQ(in.MoveTo(c.name, c.folder), 0) << (c.name ? c.name : "null");
    EXPECT_EQ(Variable("main", "a"), content) << (c.name ? c.name : "null");
    EXPECT_EQ(McsIsVariableLocked("main", "a"), 1);
  }
}

TEST_F(VarStreamTest, StreamsOverADocumentMember) {
  // The document lives in the global image, not in the store the fixture formats, so the test
  // resets it at both ends.
  VirtualImageResetGlobal();
  ASSERT_EQ(NbkCreateDocument("doc.NBK"), 0);
  // Writer and reader each take over the file object they are given, so each needs a new one for
  // the same member.
  auto member = [] {
    auto file = std::make_unique<NbkMemberFile>();
    file->SetName("sheet.dat");
    file->SetFolder("doc.NBK");
    return file;
  };
  Bytes payload(2500);
  // The pattern repeats every 253 bytes, which does not line up with power-of-two block sizes, so
  // a swapped or repeated block would show.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i % 253);
  const auto save = [&payload](DataStream& s) {
    StreamHeader("Spreadsheet", "Doc", 1, 0).Save(s);
    // Only the payload is compressed. The mode change is itself part of the stream, so the reader
    // has to call ReadCodecMode at the same two points.
    s.WriteCodecMode(StreamCodec::kModeCompressed);
    s.WriteBytes(payload.data(), static_cast<int32_t>(payload.size()));
    s.WriteCodecMode(StreamCodec::kModePlain);
  };
  McsVarWriter out(member());
  save(out);
  out.StartWritingPass();
  save(out);
  ASSERT_EQ(out.ErrorCode(), 0);
  // The writer is closed before a reader opens the same member.
  out.Close();

  McsVarReader in(member());
  StreamHeader("Spreadsheet", "Doc", 0, 0).Load(in);
  in.ReadCodecMode();
  Bytes back(payload.size());
  in.ReadBytes(back.data(), static_cast<int32_t>(back.size()));
  in.ReadCodecMode();
  EXPECT_TRUE(in.Ok());
  EXPECT_EQ(back, payload);
  VirtualImageResetGlobal();
}

}}  // namespace
