// The image file stream: hexadecimal fields, the running sum, sticky failure, replacing saves.
#include "storage/image_file_stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "image_builders.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace image_test;

TEST(ImageFileStream, WritesFixedWidthLowerCaseHexAndSumsValueBytes) {
  TempDir dir;
  const std::string path = dir.File("s");
  {
    ImageFileStream s;
    ASSERT_TRUE(s.Open(path.c_str(), 1));
    EXPECT_TRUE(s.WriteHex16(2));
    EXPECT_EQ(s.Sum(), 2);
    // The sum takes the four value bytes, not the eight digits: 00 08 00 00 adds 8 to the 2
    // already there.
    EXPECT_TRUE(s.WriteHex32(0x80000));
    EXPECT_EQ(s.Sum(), 10);
    EXPECT_TRUE(s.WriteHex8(0x1AB));  // the low byte only
    // A block goes out as raw characters right behind the digits, with no separator.
    EXPECT_TRUE(s.WriteBlock("Zz", 2));
  }
  // Read back only after the inner scope has ended, because the stream's destructor is what closes
  // the file here.
  EXPECT_EQ(ReadFile(path), Text("000200080000abZz"));

  {
    ImageFileStream s;
    ASSERT_TRUE(s.Open(path.c_str(), 1));
    s.WriteHex8(3);
    // The argument is evaluated before the write, so the check byte covers only the 3: 256 - 3 =
    // 253 = fd, which brings the sum of both bytes to 0 modulo 256.
    s.WriteHex8(s.ChecksumByte());
  }
  EXPECT_EQ(ReadFile(path), Text("03fd"));
}

TEST(ImageFileStream, ReadsEitherCaseAfterWhiteSpaceAndFailsForGood) {
  const std::string text = "FD \n00aB1";
  ImageFileStream s;
  ASSERT_TRUE(s.OpenMemory(text.data(), text.size()));
  uint8_t b = 0;
  uint16_t w = 0;
  ASSERT_TRUE(s.ReadHex8(&b));
  EXPECT_EQ(b, 0xFD);
  ASSERT_TRUE(s.ReadHex16(&w));
  EXPECT_EQ(w, 0x00AB);
  // 0xFD + 0xAB is 0x1A8, and the sum keeps only its low eight bits, A8.
  EXPECT_EQ(s.Sum(), static_cast<uint8_t>(0xFD + 0xAB));
  EXPECT_EQ(s.Remaining(), 1u);
  // It is left open whether a lone digit counts as a number; by the second read nothing is left,
  // so the pair must fail.
  EXPECT_FALSE(s.ReadHex16(&w) && s.ReadHex16(&w));  // "1", then nothing
  char block[1];
  EXPECT_FALSE(s.ReadBlock(block, 1));
  EXPECT_FALSE(s.Ok());

  const std::string bad = "zz12";
  ImageFileStream t;
  ASSERT_TRUE(t.OpenMemory(bad.data(), bad.size()));
  EXPECT_FALSE(t.ReadHex16(&w));
  EXPECT_FALSE(t.ReadBlock(block, 1));  // a failed read makes the next one fail
}

TEST(ImageFileStream, EmptyBlocksFailAndLongReadsStopBeforeReading) {
  TempDir dir;
  ImageFileStream s;
  ASSERT_TRUE(s.Open(dir.File("e").c_str(), 1));
  EXPECT_FALSE(s.WriteBlock("", 0));
  // The refused empty block has already failed the stream, so this otherwise valid write fails
  // too.
  EXPECT_FALSE(s.WriteHex8(1));

  const std::string text = "abc";
  ImageFileStream r;
  ASSERT_TRUE(r.OpenMemory(text.data(), text.size()));
  char buffer[8];
  EXPECT_FALSE(r.ReadBlock(buffer, 4));
  EXPECT_FALSE(r.Ok());

  ImageFileStream missing;
  EXPECT_FALSE(missing.Open(dir.File("none").c_str(), 0));
  EXPECT_FALSE(missing.Open(dir.Path().c_str(), 0));  // a folder is no file
}

TEST(ImageFileStream, ReplacingSaveTouchesTheOldFileOnlyWhenCommitted) {
  TempDir dir;
  const std::string path = dir.File("image.vtb");
  WriteFile(path, Text("old"));
  {
    ImageFileStream s;
    ASSERT_TRUE(s.OpenReplacing(path.c_str()));
    s.WriteBlock("new", 3);
    // The new bytes are in a second file in the same folder, which disappears with the stream
    // unless it is committed.
    EXPECT_EQ(dir.Entries(), 2u);
  }  // closed without a commit
  EXPECT_EQ(ReadFile(path), Text("old"));
  EXPECT_EQ(dir.Entries(), 1u);
  {
    ImageFileStream s;
    ASSERT_TRUE(s.OpenReplacing(path.c_str()));
    s.WriteBlock("new", 3);
    s.WriteBlock("", 0);  // fails
    // Commit reports the earlier failure, so a caller may ignore the results of the single writes.
    EXPECT_FALSE(s.Commit());
  }
  EXPECT_EQ(ReadFile(path), Text("old"));
  EXPECT_EQ(dir.Entries(), 1u);
  // The save puts a new file in the old one's place, so the mode has to be carried over to
  // survive.
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  {
    ImageFileStream s;
    ASSERT_TRUE(s.OpenReplacing(path.c_str()));
    s.WriteBlock("new", 3);
    EXPECT_TRUE(s.Commit());
  }
  EXPECT_EQ(ReadFile(path), Text("new"));
  EXPECT_EQ(dir.Entries(), 1u);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);  // what the user set stays
  ImageFileStream nowhere;
  EXPECT_FALSE(nowhere.OpenReplacing(dir.File("no/such/folder.vtb").c_str()));
}

}}  // namespace
