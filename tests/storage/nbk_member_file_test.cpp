// The stream file over a member of the eNotebook document store.
#include "storage/nbk_member_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/notebook_store.h"
#include "storage/virtual_image.h"

namespace { inline namespace TLX_UNITY_ID {

using ByteVec = std::vector<uint8_t>;

// Runs NbkMemberFile, a stream file named by a folder and a member name, against the document
// store in the global virtual image. Each test starts with an empty doc.NBK. PutMember and Member
// go straight to the store, so what the stream file wrote or left behind is checked without
// relying on its own reading code. A member can be open only once, so a stream file has to be
// closed before Member looks at the same path.
class NbkMemberFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VirtualImageResetGlobal();
    ASSERT_EQ(NbkCreateDocument("doc.NBK"), 0);
  }
  void TearDown() override { VirtualImageResetGlobal(); }

  // The i / 251 term keeps 1024-byte blocks from being equal: i * 7 alone repeats every 256 bytes,
  // while here byte 0 is 0 and byte 1024 is 7168 + 4, which truncates to 4. A block read twice or
  // out of order therefore shows up.
  static ByteVec Pattern(size_t n) {
    ByteVec v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return v;
  }
  // Writes a member through the store itself.
  static void PutMember(const char* path, const ByteVec& bytes) {
    ASSERT_EQ(NbkCreate(path), 0) << path;
    NbkHandle* h = nullptr;
    ASSERT_EQ(NbkOpen(path, kNbkModeRewrite, &h), 0);
    ASSERT_EQ(NbkWrite(h, bytes.data(), static_cast<uint32_t>(bytes.size())), static_cast<int>(bytes.size()));
    ASSERT_EQ(NbkClose(h), 0);
  }
  // Gives an empty vector for a missing member and for one that cannot be opened as well as for an
  // empty one. Tests that must tell these apart ask NbkGetInfo.
  static ByteVec Member(const char* path) {
    uint32_t size = 0;
    if (NbkGetInfo(path, &size, nullptr, nullptr) != 0) return {};
    ByteVec bytes(size);
    NbkHandle* h = nullptr;
    if (NbkOpen(path, kNbkModeRead, &h) != 0) return {};
    if (size > 0) NbkRead(h, bytes.data(), size);
    NbkClose(h);
    return bytes;
  }
  static void Name(NbkMemberFile& file, const char* name, const char* folder = "doc.NBK") {
    file.SetName(name);
    file.SetFolder(folder);
  }
};

TEST_F(NbkMemberFileTest, MemberNameRule) {
  NbkMemberFile file;
  // Length is counted in characters and includes the extension, so "x.NBK" alone would be 5. A
  // two-byte character counts once: 8 bytes make 4 characters and fail, 10 bytes make 5 and pass.
  const struct {
    const char* name;
    int32_t expected;
  } rows[] = {
      {"ab*.NBK", 0},                                      // decided by its first character
      {"*ab.NBK", -2},
      {"?abcd", -2},
      {"\\abcd", -2},
      {"abc", -2},                                         // fewer than 5 characters
      {"", -2},
      {"  .. .NBK", -2},                                    // spaces and dots only, then the extension
      {".abcde", 0},                                       // a dot before the extension is passed over
      {"   x.NBK", 0},
      {"abcdefghijabcdefghijabcdefghij", 0},               // 30 characters
      {"abcdefghijabcdefghijabcdefghijk", -2},             // 31
      {"\xEC\x41\xEC\x42\xEC\x43\xEC\x44", -2},            // 4 two-byte characters
      {"\xEC\x41\xEC\x42\xEC\x43\xEC\x44\xEC\x45", 0},     // 5
  };
  for (const auto& row : rows) EXPECT_EQ(file.CheckName(row.name), row.expected) << row.name;
  // A null name is refused like an empty one, and the folder name follows the same first-character
  // rule.
  EXPECT_EQ(file.CheckName(nullptr), -2);
  EXPECT_EQ(file.CheckFolder("*ab.NBK"), -2);
}

TEST_F(NbkMemberFileTest, AMemberReadsBackWholeThroughTheStreamWindow) {
  const ByteVec data = Pattern(2500);  // more than 1024 and not a multiple of it
  NbkMemberFile writer;
  Name(writer, "memo1.dat");
  writer.Open(StreamFile::kModeWrite, 2500);
  ASSERT_EQ(writer.ErrorCode(), 0);
  EXPECT_TRUE(writer.Write(data.data(), 1000));
  // A write of zero bytes succeeds and must not move the position, or the comparison with data
  // below would fail.
  EXPECT_TRUE(writer.Write(data.data() + 1000, 0));
  EXPECT_TRUE(writer.Write(data.data() + 1000, 1500));
  writer.Close();
  EXPECT_EQ(Member("doc.NBK\\memo1.dat"), data);

  NbkMemberFile reader;
  Name(reader, "memo1.dat");
  EXPECT_TRUE(reader.Exists());
  EXPECT_EQ(reader.Size(), 2500);
  reader.Open(StreamFile::kModeRead, 0);
  ASSERT_EQ(reader.ErrorCode(), 0);
  // Room for three full reads, 3072 bytes, although the member has 2500. The last read starts at
  // 2048 and finds 2500 - 2048 = 452 bytes; the resize below cuts off the unused rest before
  // comparing.
  ByteVec back(3 * 1024, 0);
  EXPECT_TRUE(reader.Read(back.data(), 1024));
  EXPECT_TRUE(reader.Read(back.data() + 1024, 1024));
  EXPECT_FALSE(reader.Read(back.data() + 2048, 1024));  // 452 remain: copied, then 0x19
  EXPECT_EQ(reader.ErrorCode(), 0x19);
  back.resize(2500);
  EXPECT_EQ(back, data);
}

TEST_F(NbkMemberFileTest, OpeningForWritingEmptiesTheMemberUnlessItIsReadOnly) {
  // The member starts with 100 bytes, so a size of 0 after opening can only come from the opening
  // itself.
  PutMember("doc.NBK\\memo1.dat", Pattern(100));
  NbkMemberFile file;
  Name(file, "memo1.dat");
  file.Open(StreamFile::kModeWrite, 0);
  ASSERT_EQ(file.ErrorCode(), 0);
  EXPECT_EQ(file.Size(), 0);
  file.Close();
  EXPECT_TRUE(Member("doc.NBK\\memo1.dat").empty());

  PutMember("doc.NBK\\memo2.dat", Pattern(100));
  ASSERT_EQ(NbkSetAttributes("doc.NBK\\memo2.dat", 0x8001), 0);
  NbkMemberFile locked;
  Name(locked, "memo2.dat");
  locked.Open(StreamFile::kModeWrite, 0);
  EXPECT_EQ(locked.ErrorCode(), kNbkReadOnly);
  EXPECT_FALSE(locked.IsOpen());
  // The refusal has to come before the member is emptied, so all 100 bytes are still there.
  EXPECT_EQ(Member("doc.NBK\\memo2.dat"), Pattern(100));
}

TEST_F(NbkMemberFileTest, ErrorsOfOpeningReadingAndWriting) {
  NbkMemberFile missing;
  Name(missing, "gone1.dat");
  EXPECT_FALSE(missing.Exists());
  EXPECT_EQ(missing.Size(), 0);
  missing.Open(StreamFile::kModeRead, 0);
  EXPECT_EQ(missing.ErrorCode(), kNbkNotFound);
  std::string text;
  missing.ErrorText(&text);
  EXPECT_EQ(text, "Not Found");

  NbkMemberFile badName;
  // Two characters are below the minimum of 5, so opening reports the name rule's own -2 instead
  // of a store code.
  Name(badName, "ab");
  badName.Open(StreamFile::kModeWrite, 0);
  EXPECT_EQ(badName.ErrorCode(), -2);
  badName.ErrorText(&text);
  EXPECT_EQ(text, "Invalid Name");

  PutMember("doc.NBK\\memo1.dat", Pattern(8));
  NbkMemberFile file;
  Name(file, "memo1.dat");
  uint8_t out[8] = {};
  EXPECT_FALSE(file.Read(out, 1));  // not open
  EXPECT_EQ(file.ErrorCode(), 0x19);
  // Clears the code left by the failed read, so that the next 0x19 is known to come from the
  // negative count.
  file.SetError(0);
  file.Open(StreamFile::kModeRead, 0);
  EXPECT_FALSE(file.Read(out, -1));
  EXPECT_EQ(file.ErrorCode(), 0x19);

  NbkMemberFile writer;
  Name(writer, "memo3.dat");
  writer.Open(StreamFile::kModeWrite, 0);
  // A negative count is refused in both directions, but with different codes: 0x19 for reading and
  // 0x13 for writing.
  EXPECT_FALSE(writer.Write(out, -8));
  EXPECT_EQ(writer.ErrorCode(), 0x13);
}

TEST_F(NbkMemberFileTest, RenamesInTheDocumentAndMovesToAnotherByCopy) {
  const ByteVec data = Pattern(3000);
  PutMember("doc.NBK\\memo1.dat", data);
  PutMember("doc.NBK\\memo2.dat", Pattern(4));
  NbkMemberFile file;
  Name(file, "memo1.dat");

  EXPECT_EQ(file.MoveTo("memo2.dat", "doc.NBK"), kNbkExists);
  // The object takes the new name only when the move succeeds. After a refusal it still refers to
  // the old member.
  EXPECT_STREQ(file.NameText(), "memo1.dat");
  EXPECT_EQ(file.MoveTo("ab", "doc.NBK"), -2);
  EXPECT_STREQ(file.NameText(), "memo1.dat");
  EXPECT_EQ(file.MoveTo("memo1.dat", "doc.NBK"), 0);  // nothing to do

  EXPECT_EQ(file.MoveTo("renam.dat", "doc.NBK"), 0);
  EXPECT_EQ(Member("doc.NBK\\renam.dat"), data);
  EXPECT_TRUE(Member("doc.NBK\\memo1.dat").empty());

  ASSERT_EQ(file.SetLocked(true), 0);
  // SetUp made only doc.NBK, so moving to another document also creates that document. The member
  // is locked first to show that the lock neither stops the move nor keeps the source from being
  // removed.
  EXPECT_EQ(file.MoveTo("moved.dat", "other.NBK"), 0);
  EXPECT_EQ(file.Path(), "other.NBK\\moved.dat");
  EXPECT_EQ(Member("other.NBK\\moved.dat"), data);
  EXPECT_EQ(NbkGetInfo("doc.NBK\\renam.dat", nullptr, nullptr, nullptr), kNbkNotFound);
  // Starts as the opposite of the expected answer, so the check fails if IsLocked does not write
  // it.
  bool locked = false;
  EXPECT_EQ(file.IsLocked(&locked), 0);
  EXPECT_TRUE(locked);  // the read-only bit went with the copy

  // Without a name the document itself is renamed.
  NbkMemberFile document;
  Name(document, "", "other.NBK");
  EXPECT_EQ(document.MoveTo("", "third.NBK"), 0);
  EXPECT_EQ(Member("third.NBK\\moved.dat"), data);
}

TEST_F(NbkMemberFileTest, ACopyNeedsMoreFreeSpaceThanTheMemberTakes) {
  // One member of half the store: its size equals the free space left.
  const uint32_t half = kNbkCapacity / 2;
  PutMember("doc.NBK\\big01.dat", ByteVec(half, 0x5A));
  // The refusal below depends on this equality: a copy needs strictly more free space than the
  // member's size, so exactly enough is still too little.
  ASSERT_EQ(NbkGetFreeSpace(), half);
  NbkMemberFile file;
  Name(file, "big01.dat");
  EXPECT_EQ(file.MoveTo("big01.dat", "other.NBK"), NbkMemberFile::kErrNoRoomToCopy);
  // A refused copy changes nothing: the object keeps its path and no partial member is left in the
  // other document.
  EXPECT_EQ(file.Path(), "doc.NBK\\big01.dat");
  EXPECT_EQ(NbkGetInfo("other.NBK\\big01.dat", nullptr, nullptr, nullptr), kNbkNotFound);
  std::string text;
  file.ErrorText(&text);
  EXPECT_EQ(text, "Insufficient Memory");
}

TEST_F(NbkMemberFileTest, RemoveAndLocks) {
  PutMember("doc.NBK\\memo1.dat", Pattern(8));
  NbkMemberFile file;
  Name(file, "memo1.dat");
  file.Open(StreamFile::kModeRead, 0);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Remove(), 0);  // closes first: an open member could not go
  EXPECT_FALSE(file.Exists());
  // Removing a member that is gone gives kNbkBadPath, whereas the lock calls below report the same
  // absence as kNbkNotFound.
  EXPECT_EQ(file.Remove(), kNbkBadPath);
  EXPECT_EQ(file.SetLocked(true), kNbkNotFound);
  // Starts true to show that IsLocked sets its output to false even when it fails.
  bool locked = true;
  EXPECT_EQ(file.IsLocked(&locked), kNbkNotFound);
  EXPECT_FALSE(locked);
}

}}  // namespace
