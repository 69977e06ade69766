// The stream file over a variable of the main-memory store.
#include "storage/mcs_variable_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mcs_fixture.h"
#include "storage/mcs_folder.h"

namespace { inline namespace TLX_UNITY_ID {

using ByteVec = std::vector<uint8_t>;

class McsVariableFileTest : public McsTest {
 protected:
  static std::unique_ptr<McsVariableFile> Over(const char* name, const char* folder, uint8_t type = 78) {
    auto file = std::make_unique<McsVariableFile>(type);
    file->SetName(name);
    file->SetFolder(folder);
    return file;
  }
  static uint8_t TypeOf(const char* folder, const char* name) {
    uint8_t type = 0;
    McsFindVariable(folder, name, &type);
    return type;
  }
};

TEST_F(McsVariableFileTest, WritingAMissingVariableCreatesItZeroFilledWithTheFilesType) {
  McsVariableFile file(0);
  file.SetName("new");  // the current folder, "main"
  file.Open(StreamFile::kModeWrite, 10);
  EXPECT_EQ(file.ErrorCode(), 0);
  EXPECT_TRUE(file.IsOpen());
  EXPECT_STREQ(file.FolderText(), "main");
  EXPECT_EQ(Bytes("main", "new"), ByteVec(12, 0));
  EXPECT_EQ(TypeOf("main", "new"), 9);
}

TEST_F(McsVariableFileTest, AVariableOfAnotherTypeIsRefusedAndNothingIsCreated) {
  ASSERT_EQ(Write("main", "num", 12, 1, 0x5A), kMcsOk);
  for (const int mode : {StreamFile::kModeRead, StreamFile::kModeWrite}) {
    auto fileOwner = Over("num", "main");
    McsVariableFile& file = *fileOwner;
    file.Open(mode, 40);
    EXPECT_EQ(file.ErrorCode(), 0x33);
    EXPECT_FALSE(file.IsOpen());
  }
  EXPECT_EQ(Bytes("main", "num"), ByteVec(12, 0x5A));
  EXPECT_EQ(TypeOf("main", "num"), 1);
}

TEST_F(McsVariableFileTest, ReopeningARecordForWritingResizesItAndClearsItsBytes) {
  // Growing must not copy the old bytes over themselves, and shrinking must
  // not leave old bytes in the padding; records (write-once types for the
  // plain write) can be rewritten.
  for (const uint32_t oldSize : {8u, 40u}) {
    ASSERT_EQ(Write("main", "rec", oldSize, 78, 0xA5), kMcsOk);
    auto fileOwner = Over("rec", "main");
    McsVariableFile& file = *fileOwner;
    file.Open(StreamFile::kModeWrite, 21);
    ASSERT_EQ(file.ErrorCode(), 0) << oldSize;
    EXPECT_EQ(Bytes("main", "rec"), ByteVec(24, 0)) << oldSize;
    const uint8_t data[21] = {1, 2, 3};
    EXPECT_TRUE(file.Write(data, 21));
    EXPECT_EQ(Bytes("main", "rec")[2], 3);
    EXPECT_EQ(Bytes("main", "rec")[23], 0);
    ASSERT_EQ(McsDeleteVariable("main", "rec"), kMcsOk);
  }
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
}

TEST_F(McsVariableFileTest, LockedAndProtectedVariablesAreNotOpenedForWriting) {
  ASSERT_EQ(Write("main", "rec", 8, 78, 0xA5), kMcsOk);
  ASSERT_EQ(McsLockVariable("main", "rec"), kMcsOk);
  auto lockedOwner = Over("rec", "main");
    McsVariableFile& locked = *lockedOwner;
  locked.Open(StreamFile::kModeWrite, 8);
  EXPECT_EQ(locked.ErrorCode(), 0x32);
  EXPECT_FALSE(locked.IsOpen());
  locked.SetError(0);
  locked.Open(StreamFile::kModeRead, 0);
  EXPECT_TRUE(locked.IsOpen());  // reading a locked variable is fine

  ASSERT_EQ(Write("main", "prot", 8, 78, 0xA5), kMcsOk);
  ASSERT_EQ(McsSetNoWriteFlag("main", "prot"), kMcsOk);
  auto protOwner = Over("prot", "main");
    McsVariableFile& prot = *protOwner;
  prot.Open(StreamFile::kModeWrite, 8);
  EXPECT_EQ(prot.ErrorCode(), kMcsErrVarProtected);
  EXPECT_EQ(Bytes("main", "prot"), ByteVec(8, 0xA5));
}

TEST_F(McsVariableFileTest, ReadsAndWritesMoveWhatFitsThenFail) {
  const ByteVec data = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(McsWriteVariable("main", "v", 78, 8, data.data()), kMcsOk);
  auto fileOwner = Over("v", "main");
    McsVariableFile& file = *fileOwner;
  file.Open(StreamFile::kModeRead, 0);
  uint8_t out[8] = {};
  EXPECT_TRUE(file.Read(out, 3));
  EXPECT_TRUE(file.Read(out, 0));
  EXPECT_FALSE(file.Read(out, 8));  // 5 remain
  EXPECT_EQ(file.ErrorCode(), 0x19);
  EXPECT_EQ(ByteVec(out, out + 5), (ByteVec{4, 5, 6, 7, 8}));
  EXPECT_EQ(out[5], 0);

  auto negativeOwner = Over("v", "main");
    McsVariableFile& negative = *negativeOwner;
  negative.Open(StreamFile::kModeRead, 0);
  EXPECT_FALSE(negative.Read(out, -1));
  EXPECT_EQ(negative.ErrorCode(), 0x19);

  auto writerOwner = Over("v", "main");
    McsVariableFile& writer = *writerOwner;
  writer.Open(StreamFile::kModeWrite, 0);  // no size: writes in place
  EXPECT_FALSE(writer.Write(data.data(), -4));
  EXPECT_EQ(writer.ErrorCode(), 0x13);
  auto longerOwner = Over("v", "main");
    McsVariableFile& longer = *longerOwner;
  longer.Open(StreamFile::kModeWrite, 0);
  const uint8_t ten[10] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_FALSE(longer.Write(ten, 10));
  EXPECT_EQ(longer.ErrorCode(), 0x13);
  EXPECT_EQ(Bytes("main", "v"), ByteVec(8, 9));

  auto closedOwner = Over("v", "main");
    McsVariableFile& closed = *closedOwner;
  EXPECT_FALSE(closed.Read(out, 1));
  EXPECT_EQ(closed.ErrorCode(), 0x19);
}

TEST_F(McsVariableFileTest, FlushFindsTheVariableAgainFromItsStart) {
  const ByteVec data = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(McsWriteVariable("main", "v", 78, 8, data.data()), kMcsOk);
  auto fileOwner = Over("v", "main");
    McsVariableFile& file = *fileOwner;
  file.Open(StreamFile::kModeRead, 0);
  uint8_t out[8] = {};
  ASSERT_TRUE(file.Read(out, 6));
  ASSERT_EQ(Write("main", "a", 64), kMcsOk);  // moves "v" in memory
  file.Flush();
  EXPECT_TRUE(file.Read(out, 8));
  EXPECT_EQ(ByteVec(out, out + 8), data);
}

TEST_F(McsVariableFileTest, MovesRenamesAndRestoresItsNamesOnFailure) {
  ASSERT_EQ(Write("main", "a", 8, 78), kMcsOk);
  ASSERT_EQ(McsCreateFolder("docs"), kMcsOk);
  auto fileOwner = Over("a", "main");
    McsVariableFile& file = *fileOwner;
  EXPECT_EQ(file.MoveTo("b", "main"), 0);
  EXPECT_EQ(Bytes("main", "b").size(), 8u);
  EXPECT_EQ(file.MoveToFolder("docs"), 0);
  EXPECT_EQ(Bytes("docs", "b").size(), 8u);
  EXPECT_STREQ(file.FolderText(), "docs");

  ASSERT_EQ(Write("docs", "c", 8, 78), kMcsOk);
  EXPECT_EQ(file.MoveTo("c", "docs"), kMcsErrVarExists);
  EXPECT_STREQ(file.NameText(), "b");
  EXPECT_STREQ(file.FolderText(), "docs");
  EXPECT_EQ(file.MoveTo("d", "nofolder"), kMcsErrFolderNotFound);
  EXPECT_STREQ(file.NameText(), "b");
  EXPECT_STREQ(file.FolderText(), "docs");
  EXPECT_EQ(file.MoveTo("toolongname", "docs"), 39);
  EXPECT_STREQ(file.NameText(), "b");
  std::string text;
  file.ErrorText(&text);
  EXPECT_EQ(text, "Name is up to 8 bytes.");

  // Without a name the file names its folder.
  auto folderOwner = Over("", "docs");
    McsVariableFile& folder = *folderOwner;
  EXPECT_EQ(folder.MoveTo("", "papers"), 0);
  EXPECT_EQ(McsFindFolder("papers"), kMcsOk);
  EXPECT_EQ(McsFindFolder("docs"), kMcsErrFolderNotFound);
}

TEST_F(McsVariableFileTest, LocksRemovesAndErrorTexts) {
  ASSERT_EQ(Write("main", "a", 8, 78), kMcsOk);
  auto fileOwner = Over("a", "main");
    McsVariableFile& file = *fileOwner;
  bool locked = false;
  EXPECT_EQ(file.SetLocked(true), kMcsOk);
  EXPECT_EQ(file.IsLocked(&locked), kMcsOk);
  EXPECT_TRUE(locked);
  EXPECT_EQ(file.Remove(), kMcsErrVarLocked);
  EXPECT_EQ(file.SetLocked(false), kMcsOk);
  EXPECT_EQ(file.Remove(), kMcsOk);
  EXPECT_FALSE(file.Exists());
  EXPECT_EQ(file.Size(), 0);

  std::string text = "x";
  file.ErrorText(&text);
  EXPECT_EQ(text, "");
  file.Open(StreamFile::kModeRead, 0);
  file.ErrorText(&text);
  EXPECT_EQ(text, "Undefined Variable");  // 0x30
  file.SetErrorFlagged(1572, true);
  file.ErrorText(&text);
  EXPECT_EQ(text, "Clear All Variables");
  file.SetErrorText("own words");
  file.ErrorText(&text);
  EXPECT_EQ(text, "own words");
}

}}  // namespace
