// Exported data files: round trips, every refusal of the reader, the kind text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "link/exported_data.h"
#include "link/store_records.h"
#include "storage/image_file_stream.h"

namespace { inline namespace TLX_UNITY_ID {

class ExportedDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/xtbtestXXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    dir_ = pattern;
    path_ = dir_ + "/entry.xtb";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  ByteVector FileBytes() {
    std::ifstream file(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  // Parses the bytes into a new record and checks the rules that hold for each outcome: a refusal
  // leaves no entry name or data behind, and a success leaves no problem text.
  bool Reads(const ByteVector& bytes) {
    ExportedDataRecord record;
    const int ok = record.ReadExportedData(bytes);
    if (!ok) {
      EXPECT_TRUE(record.entryName.empty() && record.DataBytes().empty());
    }
    // A refusal always says why, in the same words for every damage.
    EXPECT_EQ(record.Problem(), ok ? "" : kExportedDataDamaged);
    return ok == 1;
  }
  std::string dir_, path_;
};

// Type 71 is what makes the kind text "Program" when these bytes are stored under the main-memory
// tag.
const ByteVector kDescription = VariableDescription{"main", "abc", 4, 71, false}.ToBytes();
const ByteVector kData = {1, 2, 3, 4};

TEST_F(ExportedDataTest, RecordsOfBothTagsReadBackWhole) {
  for (uint32_t tag : {kTagMainMemory, kTagStorage}) {
    ASSERT_TRUE(WriteExportedDataFile(path_, tag, "main", "abc", kDescription, kData));
    ExportedDataRecord record;
    ASSERT_EQ(record.ReadExportedDataFile(path_), 1);
    EXPECT_EQ(record.tag, tag);
    EXPECT_EQ(record.folderName, "main");
    EXPECT_EQ(record.entryName, "abc");
    ByteVector description, data;
    record.Description(&description);
    record.Data(&data);
    EXPECT_EQ(description, kDescription);
    EXPECT_EQ(data, kData);
    EXPECT_EQ(ExportedDataKindText(record), tag == kTagStorage ? "eNotebook" : "Program");
  }
  // The loop ended with the storage tag, so the file on disk now carries that one.
  const ByteVector bytes = FileBytes();
  // The magic takes 10 bytes with its zero, and the tag follows as 8 hexadecimal digits, 18 bytes
  // in all. The literal is split after \0 because the digit 5 would otherwise be read as part of
  // the octal escape.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 18), std::string("VTB.XDATA\0" "5f464c53", 18));
  ExportedDataRecord other;
  other.tag = 0x12345678;
  EXPECT_EQ(ExportedDataKindText(other), "");
}

TEST_F(ExportedDataTest, AFileThatCannotBeReadSaysWhy) {
  // One record serves all the reads below, so each read must replace the problem text of the one
  // before, and the last, successful one must clear it.
  ExportedDataRecord record;
  EXPECT_EQ(record.ReadExportedDataFile(dir_ + "/missing.xtb"), 0);
  EXPECT_EQ(record.Problem(), "No such file or directory");
  std::filesystem::create_directory(dir_ + "/folder.xtb");
  EXPECT_EQ(record.ReadExportedDataFile(dir_ + "/folder.xtb"), 0);
  EXPECT_EQ(record.Problem(), "a folder, not a file");
  // Nine bytes, so even the zero that ends the magic is missing. The temporary stream closes the
  // file at the end of this statement, before it is read.
  std::ofstream(path_) << "VTB.XDATA";
  EXPECT_EQ(record.ReadExportedDataFile(path_), 0);
  EXPECT_EQ(record.Problem(), kExportedDataDamaged);
  ASSERT_TRUE(WriteExportedDataFile(path_, kTagStorage, "main", "abc", kDescription, kData));
  EXPECT_EQ(record.ReadExportedDataFile(path_), 1);
  EXPECT_EQ(record.Problem(), "");
}

TEST_F(ExportedDataTest, LongAndEmptyNames) {
  // The length byte counts the name's closing zero: 254 + 1 is 255, "ff", the most that two digits
  // can hold.
  const std::string longest(254, 'n');
  ASSERT_TRUE(WriteExportedDataFile(path_, kTagStorage, "", longest, kDescription, kData));
  const ByteVector bytes = FileBytes();
  // An empty name still has its zero, so its length is 1 and never 0.
  EXPECT_EQ(std::string(bytes.begin() + 18, bytes.begin() + 21), std::string("01\0", 3));
  EXPECT_EQ(std::string(bytes.begin() + 21, bytes.begin() + 23), "ff");
  ExportedDataRecord record;
  ASSERT_EQ(record.ReadExportedDataFile(path_), 1);
  EXPECT_EQ(record.folderName, "");
  EXPECT_EQ(record.entryName, longest);
  // Names that would wrap the length byte, and empty blocks, are not written.
  EXPECT_FALSE(WriteExportedDataFile(path_, kTagStorage, "", std::string(255, 'n'), kDescription, kData));
  // 301 bytes with the zero would be stored as 45 in one byte, and a reader would then take the
  // rest of the name for the next fields.
  EXPECT_FALSE(WriteExportedDataFile(path_, kTagStorage, std::string(300, 'f'), "x", kDescription, kData));
  EXPECT_FALSE(WriteExportedDataFile(path_, kTagStorage, "f", "x", {}, kData));
  EXPECT_FALSE(WriteExportedDataFile(path_, kTagStorage, "f", "x", kDescription, {}));
  EXPECT_EQ(FileBytes(), bytes);  // the old file stays
  EXPECT_FALSE(WriteExportedDataFile(dir_ + "/missing/x.xtb", kTagStorage, "f", "x", kDescription, kData));
}

TEST_F(ExportedDataTest, AnyChangedByteOfTheMagicNamesDescriptionOrDataIsRefused) {
  ASSERT_TRUE(WriteExportedDataFile(path_, kTagMainMemory, "main", "abc", kDescription, kData));
  const ByteVector good = FileBytes();
  ASSERT_TRUE(Reads(good));
  const std::string text(good.begin(), good.end());
  // Holds the offsets of the magic, the names with their zeros, the description and the data. The
  // hexadecimal digits of the tag, lengths and checksum are not among them.
  std::vector<size_t> positions;
  for (size_t i = 0; i < 10; ++i) positions.push_back(i);
  for (const std::string& raw : {std::string("main\0", 5), std::string("abc\0", 4),
                                 std::string(kDescription.begin(), kDescription.end()),
                                 std::string(kData.begin(), kData.end())}) {
    // The search starts behind the magic and the tag. The zero in "main" and "abc" keeps it from
    // matching inside the description, where 0xFF follows those names.
    const size_t at = text.find(raw, 18);
    ASSERT_NE(at, std::string::npos);
    for (size_t i = 0; i < raw.size(); ++i) positions.push_back(at + i);
  }
  for (size_t i : positions) {
    ByteVector bad = good;
    bad[i] ^= 0x01;
    EXPECT_FALSE(Reads(bad)) << "byte " << i;
  }
  // Tries each shorter length from the empty file to one byte short of the whole.
  for (size_t size = 0; size < good.size(); ++size) {
    EXPECT_FALSE(Reads(ByteVector(good.begin(), good.begin() + size))) << size;
  }
}

// A file built field by field, with sizes the writer never produces.
ByteVector Handmade(const char* folderLength, uint32_t descriptionSize, bool withBlock) {
  char path[] = "/tmp/xtbhandXXXXXX";
  const int fd = mkstemp(path);
  // mkstemp is used just to create a file with a unique name; the stream opens that file again by
  // its path.
  close(fd);
  {
    // The inner block ends the stream's life before the file is read back below.
    ImageFileStream s;
    s.Open(path, 1);
    s.WriteBlock("VTB.XDATA", 10);
    s.WriteHex32(kTagStorage);
    if (std::string(folderLength) == "00") {
      s.WriteHex8(0);
    } else {
      s.WriteHex8(2);
      // Two bytes, so the literal's closing zero is written as well and matches the length of 2.
      s.WriteBlock("f", 2);
    }
    s.WriteHex8(2);
    s.WriteBlock("x", 2);
    // Written as given, whether or not a block follows, so a size can disagree with the bytes that
    // are really there.
    s.WriteHex32(descriptionSize);
    if (withBlock) s.WriteBlock("d", 1);
    s.WriteHex32(1);
    s.WriteBlock("z", 1);
    // Taken after the other fields are written, so that a refusal comes from the lengths and not
    // from a wrong checksum.
    s.WriteHex8(s.ChecksumByte());
  }
  std::ifstream file(path, std::ios::binary);
  ByteVector bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  unlink(path);
  return bytes;
}

TEST_F(ExportedDataTest, ImpossibleLengthsAreRefusedBeforeAnythingIsRead) {
  // The well-formed file must be accepted first; otherwise the refusals below would prove nothing
  // about the field each one changes.
  EXPECT_TRUE(Reads(Handmade("02", 1, true)));
  EXPECT_FALSE(Reads(Handmade("00", 1, true)));            // a length byte of 0
  EXPECT_FALSE(Reads(Handmade("02", 0, false)));           // a block of 0 bytes
  // The block would begin at byte 34, and 0xFFFFFFF0 + 34 wraps to 18 in 32 bits, so a check on
  // such a sum would let this size through.
  EXPECT_FALSE(Reads(Handmade("02", 0xFFFFFFF0, false)));  // more than the file holds
  ByteVector noZero = Handmade("02", 1, true);
  noZero[20] = 'g';  // the folder name's zero replaced: not inside its length
  EXPECT_FALSE(Reads(noZero));
}

}}  // namespace
