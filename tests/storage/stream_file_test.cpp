// The stream file base and the in-memory stream file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/stream_file.h"

namespace { inline namespace TLX_UNITY_ID {

// Accepts names without a '*'; error 38 otherwise.
class CheckingFile : public StreamFile {
 public:
  // The '*' stands in for whatever a real subclass rejects, so a test can make either name fail on
  // demand.
  int32_t CheckName(const char* text) override { return std::string(text).find('*') == std::string::npos ? 0 : 38; }
  int32_t CheckFolder(const char* text) override { return CheckName(text); }
};

TEST(StreamFile, ErrorStateAndFlags) {
  StreamFile f;
  f.Fail(25);
  f.Fail(95);  // the first failure stays
  EXPECT_EQ(f.ErrorCode(), 25);
  EXPECT_TRUE(f.IsFailed());
  f.SetErrorFlagged(357, true);
  EXPECT_TRUE(f.Flags() & StreamFile::kFlagErrorIsMessage);
  // Setting 0 has to clear the message flag along with the code; otherwise a later plain code
  // would be read as a message number.
  f.SetError(0);
  EXPECT_FALSE(f.IsFailed());
  EXPECT_EQ(f.Flags() & StreamFile::kFlagErrorIsMessage, 0u);
  f.SetErrorFlagged(5);
  f.SetName("x");  // a new name clears the error
  EXPECT_EQ(f.ErrorCode(), 0);
  EXPECT_STREQ(f.NameText(), "x");
  EXPECT_STREQ(f.FolderText(), "");
  EXPECT_FALSE(f.Read(nullptr, 0));
}

TEST(StreamFile, MoveToValidatesBeforeChangingNames) {
  CheckingFile f;
  f.SetName("old");
  f.SetFolder("main");
  EXPECT_EQ(f.MoveTo("b*d", "main"), 38);
  EXPECT_EQ(f.ErrorCode(), 38);
  EXPECT_STREQ(f.NameText(), "old");
  // Returns 0 although error 38 from the refused move is still stored, so the result describes
  // this call and not the file's error state.
  EXPECT_EQ(f.MoveToFolder("main"), 0);  // the current folder: nothing to do
  f.SetError(0);
  EXPECT_EQ(f.MoveToFolder("other"), 0);
  EXPECT_STREQ(f.NameText(), "old");
  EXPECT_STREQ(f.FolderText(), "other");
  // SetName takes the text unchecked, which is why ValidateNames has a bad name to find.
  f.SetName("a*");
  EXPECT_EQ(f.ValidateNames(), 38);
}

TEST(MemoryStreamFile, ShortReadsAndWritesMoveWhatFits) {
  MemoryStreamFile f({1, 2, 3, 4, 5});
  f.Open(StreamFile::kModeRead, 0);
  uint8_t buffer[8] = {};
  // Eight bytes are asked for and five exist: all five are copied, yet the result is false and the
  // error is 0x19.
  EXPECT_FALSE(f.Read(buffer, 8));
  EXPECT_EQ(f.ErrorCode(), 0x19);
  EXPECT_EQ(buffer[4], 5);

  MemoryStreamFile w;
  EXPECT_FALSE(w.Exists());
  w.Open(StreamFile::kModeRead, 0);
  EXPECT_EQ(w.ErrorCode(), 0x30);
  w.SetError(0);
  // The size given to Open caps the content at 3 bytes, so a write of 4 stores three and fails
  // with 0x13.
  w.Open(StreamFile::kModeWrite, 3);
  EXPECT_FALSE(w.Write(buffer, 4));
  EXPECT_EQ(w.ErrorCode(), 0x13);
  EXPECT_EQ(w.Content(), (std::vector<uint8_t>{1, 2, 3}));
  w.SetError(0);
  EXPECT_FALSE(w.Read(buffer, -1));
}

}}  // namespace
