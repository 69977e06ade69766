// The virtual handheld file: layout, round trips, relocation, refusals and safe saves.
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

#include "image_fixture.h"
#include "storage/byte_order.h"
#include "storage/image_file_stream.h"
#include "storage/image_relocate.h"
#include "storage/mcs_check.h"
#include "storage/mcs_variable.h"
#include "storage/store_error_messages.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace image_test;

// Checks loading and saving of the virtual handheld file against files built by hand. A FileSpec
// describes a file, WriteVtb writes it record by record, and VirtualImage loads it; the result is
// then compared by its document list and by the bytes of its memory. Numbers stand in the file as
// hex digits of fixed width, while names, member data and the compressed memory are raw bytes. The
// Mcs calls work on the current image, which is the one just reset or loaded, so the order in
// which a test resets its images matters.
uint32_t Swap32(uint32_t x) { return (x >> 24) | (x >> 8 & 0xFF00) | (x << 8 & 0xFF0000) | (x << 24); }

// Reads a number of the file from its hex digits. Eight digits are the most that fit the result,
// and the caller must have checked that the file reaches that far.
uint32_t Hex(const Blob& file, size_t at, size_t digits) {
  return static_cast<uint32_t>(std::stoul(std::string(file.begin() + at, file.begin() + at + digits), nullptr, 16));
}

// The file's checksum counts the bytes of a value, not the characters of its hex digits:
// 0x8C040000 adds 0x8C + 0x04 = 144. The result is cut to eight bits, which does no harm in a sum
// taken modulo 256.
uint8_t ValueSum(uint32_t v) { return static_cast<uint8_t>(v + (v >> 8) + (v >> 16) + (v >> 24)); }

// What a writer would produce: documents as (name, members as (name, data)), the memory of an
// image in our order as a writer at base would store it, the checksum when asked.
struct FileSpec {
  uint16_t version = 2;
  // A list and not a map, so that a test can give the documents in a chosen order and repeat a
  // name.
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> documents;
  // Null leaves out the whole memory record. The image is not owned and must outlive the call of
  // WriteVtb, which works on a copy.
  const uint8_t* memory = nullptr;
  uint32_t base = kMcsVirtualBase;
  bool bigEndianPointers = true;
  // Just the number written in the record: the data compressed is kMcsImageSize bytes long
  // whatever stands here.
  uint32_t statedSize = kMcsImageSize;
  bool checksum = true;
  // A tag written on its own after the documents; a negative value writes none.
  int extraTag = -1;
  // Changes the compressed image before it is written (its length follows).
  std::function<void(Blob*)> alterStream;
};

// Returns nothing because the ASSERT macros need a void function. A failed one leaves this
// function but not the test that called it.
void WriteVtb(const std::string& path, const FileSpec& spec) {
  ImageFileStream s;
  ASSERT_TRUE(s.Open(path.c_str(), 1));
  s.WriteHex16(spec.version);
  s.WriteHex16(static_cast<uint32_t>(spec.documents.size()));
  for (const auto& [name, members] : spec.documents) {
    s.WriteHex8(1);
    s.WriteHex16(static_cast<uint32_t>(name.size()));
    if (!name.empty()) s.WriteBlock(name.data(), name.size());
    s.WriteHex16(static_cast<uint32_t>(members.size()));
    for (const auto& [member, data] : members) {
      s.WriteHex8(2);
      s.WriteHex16(static_cast<uint32_t>(member.size()));
      s.WriteBlock(member.data(), member.size());
      s.WriteHex8(1);
      s.WriteHex8(0);
      s.WriteHex32(static_cast<uint32_t>(data.size()));
      if (!data.empty()) s.WriteBlock(data.data(), data.size());
    }
  }
  if (spec.extraTag >= 0) s.WriteHex8(static_cast<uint32_t>(spec.extraTag));
  if (spec.memory) {
    // The byte order and the pointers are changed in a copy, so the image that the test later
    // compares with stays as it was.
    Blob image(spec.memory, spec.memory + kMcsImageSize);
    McsSwapImageByteOrder(image.data(), 0);
    auto* h = reinterpret_cast<McsHeader*>(image.data());
    // Unsigned on purpose: for a base below kMcsVirtualBase the difference wraps, and adding it
    // wraps back. A base 16 lower gives 0xFFFFFFF0, which takes 16 off each pointer.
    const uint32_t d = spec.base - kMcsVirtualBase;
    std::vector<McsLe32*> words = {&h->top, &h->currentFolder, &h->freeEnd, &h->memoryEnd};
    // A null tracked pointer stays 0. Moved by the difference of the bases it would look like a
    // real address.
    if (h->trackedPointer != 0) words.push_back(&h->trackedPointer);
    for (int i = 1; i <= kMcsFolderCount; ++i) {
      // The folder entries lie below kMcsDataStart, 16 bytes each and counted downwards: entry 1
      // starts 16 bytes below it, entry 2 starts 32 below.
      words.push_back(&reinterpret_cast<McsFolderEntry*>(image.data() + kMcsDataStart - 16 * i)->directory);
    }
    for (McsLe32* w : words) {
      *w += d;
      // The swap comes after the move, since adding to a swapped word would add to the wrong bytes
      // and carry the wrong way.
      if (spec.bigEndianPointers) *w = Swap32(*w);
    }
    // compress takes the room in the buffer through length and gives back the bytes used, so the
    // buffer starts at the upper bound and is cut afterwards.
    uLongf length = compressBound(kMcsImageSize);
    Blob out(length);
    ASSERT_EQ(compress(out.data(), &length, image.data(), kMcsImageSize), Z_OK);
    out.resize(length);
    if (spec.alterStream) spec.alterStream(&out);
    // Taken again after the change, so that the record states the true length of the altered
    // stream. What the loader meets is then a bad stream inside a well-formed record.
    length = out.size();
    s.WriteHex8(3);
    s.WriteHex32(spec.base);
    s.WriteHex32(spec.statedSize);
    s.WriteHex32(static_cast<uint32_t>(length));
    s.WriteBlock(out.data(), length);
  }
  if (spec.checksum) {
    s.WriteHex8(4);
    // The tag 4 is part of the sum, so the checksum may be asked for only after the tag was
    // written. It is worked out before its own two digits go out.
    s.WriteHex8(s.ChecksumByte());
  }
  ASSERT_TRUE(s.Ok());
}

TEST_F(VirtualImageTest, FreshImageFileLayoutAndChecksum) {
  VirtualImage image;
  ASSERT_TRUE(image.ResetMemory());
  const std::string path = dir_.File("fresh.vtb");
  ASSERT_EQ(image.SaveToFile(path.c_str()), 1);
  EXPECT_FALSE(image.IsModified());
  const Blob file = ReadFile(path);
  // Version 0002, document count 0001, tag 01, name length 0008, the name itself, member count
  // 0000, then tag 03, which opens the memory record.
  const std::string head = "00020001010008main.NBK000003";
  ASSERT_GT(file.size(), head.size() + 24 + 4);
  EXPECT_EQ(std::string(file.begin(), file.begin() + head.size()), head);

  // The sum of every value and raw byte, and the checksum, is 0 modulo 256.
  size_t at = head.size();
  // Three numbers of eight digits follow the head, 24 characters in all, and the compressed bytes
  // start right after them.
  const uint32_t base = Hex(file, at, 8), size = Hex(file, at + 8, 8), compressed = Hex(file, at + 16, 8);
  EXPECT_EQ(base, kMcsVirtualBase);
  EXPECT_EQ(size, kMcsImageSize);
  at += 24;
  ASSERT_EQ(file.size(), at + compressed + 4);
  // Version 2, one document, its tag 1, the name length 8 and the memory tag 3, then the three
  // numbers and the checksum's tag 4. The member count 0 adds nothing.
  uint32_t sum = 2 + 1 + 1 + 8 + 3 + ValueSum(base) + ValueSum(size) + ValueSum(compressed) + 4;
  for (char c : std::string("main.NBK")) sum += static_cast<uint8_t>(c);
  for (size_t i = 0; i < compressed; ++i) sum += file[at + i];
  EXPECT_EQ(std::string(file.begin() + at + compressed, file.begin() + at + compressed + 2), "04");
  sum += Hex(file, at + compressed + 2, 2);
  EXPECT_EQ(sum % 256, 0u);

  VirtualImage loaded;
  ASSERT_TRUE(loaded.ResetMemory());
  ASSERT_EQ(loaded.LoadFromFile(path.c_str()), 1);
  EXPECT_EQ(Describe(loaded), std::vector<std::string>{"main.NBK"});
  EXPECT_EQ(FirstDifference(loaded.Memory(), image.Memory(), kMcsImageSize), "identical");
  EXPECT_FALSE(loaded.IsModified());
}

TEST_F(VirtualImageTest, FullImageAndDocumentsComeBackByteIdentical) {
  VirtualImage image;
  ASSERT_TRUE(image.ResetMemory());
  FillImage();
  ASSERT_EQ(image.CreateDocument("notes.NBK"), 0);
  // One member is empty, and one is 70000 bytes long, more than the 65535 that four hex digits
  // could state.
  const std::pair<const char*, std::string> members[] = {
      {"main.NBK\\a.txt", "first"}, {"main.NBK\\empty", ""}, {"notes.NBK\\b", std::string(70000, 'q')}};
  for (const auto& [path, data] : members) {
    ASSERT_EQ(image.CreateMember(path), 0);
    NbkHandle* h = nullptr;
    ASSERT_EQ(image.OpenMember(path, kNbkModeRewrite, &h), 0);
    if (!data.empty()) {
      ASSERT_EQ(image.WriteMember(h, data.data(), static_cast<uint32_t>(data.size())), static_cast<int>(data.size()));
    }
    image.CloseMember(h);
  }
  ASSERT_EQ(image.SetMemberAttributes("main.NBK\\a.txt", 1), 0);
  const std::string path = dir_.File("full.vtb");
  ASSERT_EQ(image.SaveToFile(path.c_str()), 1);

  VirtualImage loaded;
  ASSERT_TRUE(loaded.ResetMemory());
  ASSERT_EQ(loaded.LoadFromFile(path.c_str()), 1);
  EXPECT_EQ(Describe(loaded), Describe(image));
  EXPECT_EQ(FirstDifference(loaded.Memory(), image.Memory(), kMcsImageSize), "identical");
  EXPECT_FALSE(loaded.IsModified());

  // The same memory written by a writer at another base, with pointers in either order.
  for (const bool big : {true, false}) {
    // The record states the base but not the byte order of the pointers, so the loader has to find
    // the order out from the words themselves. Both files must end up as the same memory.
    FileSpec spec;
    spec.documents = {{"main.NBK", {}}};
    spec.memory = image.Memory();
    spec.base = 0x8C040000;
    spec.bigEndianPointers = big;
    const std::string moved = dir_.File("moved.vtb");
    WriteVtb(moved, spec);
    VirtualImage relocated;
    ASSERT_TRUE(relocated.ResetMemory());
    ASSERT_EQ(relocated.LoadFromFile(moved.c_str()), 1) << big;
    EXPECT_EQ(FirstDifference(relocated.Memory(), image.Memory(), kMcsImageSize), "identical") << big;
  }
}

TEST_F(VirtualImageTest, RefusedFilesLeaveAFreshImage) {
  VirtualImage source;
  ASSERT_TRUE(source.ResetMemory());
  FileSpec good;
  good.documents = {{"main.NBK", {{"m", "data"}}}};
  good.memory = source.Memory();

  std::vector<std::pair<std::string, FileSpec>> cases;
  FileSpec s = good;
  s.version = 3;
  cases.emplace_back("version 3", s);
  s = good;
  s.extraTag = 7;
  cases.emplace_back("tag 7", s);
  s = good;
  // A memory record belongs to version 2; the same record in a file of version 1 makes the file
  // invalid.
  s.version = 1;
  cases.emplace_back("memory in version 1", s);
  s = good;
  s.statedSize = kMcsImageSize + 4;
  cases.emplace_back("stated size", s);
  s = good;
  s.memory = nullptr;
  cases.emplace_back("version 2 without memory", s);
  s = good;
  s.documents = {{"x.NBK", {}}, {"", {}}};
  cases.emplace_back("empty document name", s);

  for (const auto& [what, spec] : cases) {
    const std::string path = dir_.File("bad.vtb");
    WriteVtb(path, spec);
    VirtualImage image;
    ASSERT_TRUE(image.ResetMemory());
    // The image gets a document and a variable of its own before the load. Both must be gone after
    // the refusal: a failed load leaves a freshly reset image, not the state before the call.
    ASSERT_EQ(image.CreateDocument("mine.NBK"), 0);
    const Blob number = Ramp(12);
    ASSERT_EQ(McsWriteVariable("main", "mine", 1, 12, number.data()), kMcsOk);
    EXPECT_EQ(image.LoadFromFile(path.c_str()), 0) << what;
    EXPECT_EQ(Describe(image), std::vector<std::string>{"main.NBK"}) << what;
    EXPECT_EQ(McsFindVariable("main", "mine"), kMcsErrVarNotFound) << what;
    EXPECT_EQ(McsCheckMemory(), kMcsOk) << what;
  }

  // A changed checksum byte; a member before any document; a file that does not exist.
  const std::string path = dir_.File("sum.vtb");
  WriteVtb(path, good);
  Blob bytes = ReadFile(path);
  // Changes the last hex digit in every case: a 0 becomes 1, and anything else becomes 0.
  bytes.back() = bytes.back() == '0' ? '1' : '0';
  WriteFile(path, bytes);
  VirtualImage image;
  ASSERT_TRUE(image.ResetMemory());
  EXPECT_EQ(image.LoadFromFile(path.c_str()), 0);
  WriteFile(path, Text("000100000204abcd0100000000"));
  EXPECT_EQ(image.LoadFromFile(path.c_str()), 0);
  EXPECT_EQ(image.LoadFromFile(dir_.File("missing.vtb").c_str()), 0);
  EXPECT_EQ(Describe(image), std::vector<std::string>{"main.NBK"});
}

// The memory record's zlib stream, read and written by streams kept from one file to the
// next: a broken stream fails its file only, and a save writes what compress writes.
TEST_F(VirtualImageTest, EachFilesStreamStandsAlone) {
  VirtualImage source;
  ASSERT_TRUE(source.ResetMemory());
  FillImage();
  FileSpec good;
  good.documents = {{"main.NBK", {}}};
  good.memory = source.Memory();
  const struct {
    const char* what;
    std::function<void(Blob*)> alter;
    bool loads;
  } cases[] = {
      {"cut short", [](Blob* b) { b->resize(b->size() / 2); }, false},
      {"a byte changed", [](Blob* b) { (*b)[b->size() / 3] ^= 0x55; }, false},
      {"the end of the stream missing", [](Blob* b) { b->resize(b->size() - 4); }, false},
      {"a record longer than any stream of the image", [](Blob* b) { b->resize(2 * kMcsImageSize, 0xEE); }, true},
      {"a stream of half the image", [&](Blob* b) {
         // This stream is complete and ends properly but yields half the bytes, so a loader that
         // looked only at the end of the stream would take it. The altered buffer is sized by
         // compressBound first and cut to the used length after.
         uLongf length = compressBound(kMcsImageSize / 2);
         b->assign(length, 0);
         ASSERT_EQ(compress(b->data(), &length, source.Memory(), kMcsImageSize / 2), Z_OK);
         b->resize(length);
       }, false},
  };
  const std::string path = dir_.File("stream.vtb");
  for (const auto& c : cases) {
    FileSpec spec = good;
    spec.alterStream = c.alter;
    WriteVtb(path, spec);
    VirtualImage image;
    ASSERT_TRUE(image.ResetMemory());
    // Extra bytes after the end of the stream do no harm, so the overlong record loads. Without
    // its last four bytes, the Adler-32 sum of the zlib format, the stream never ends and is
    // refused, though the data itself is whole.
    EXPECT_EQ(image.LoadFromFile(path.c_str()), c.loads ? 1 : 0) << c.what;
    if (c.loads) {
      EXPECT_EQ(FirstDifference(image.Memory(), source.Memory(), kMcsImageSize), "identical") << c.what;
    }
    // The next file loads whole after it.
    WriteVtb(path, good);
    // The same image object takes the sound file, so neither it nor the kept stream may hold
    // anything over from the broken one.
    ASSERT_EQ(image.LoadFromFile(path.c_str()), 1) << c.what;
    EXPECT_EQ(FirstDifference(image.Memory(), source.Memory(), kMcsImageSize), "identical") << c.what;
  }
  // Two saves of the image write the bytes of compress at the default level, both times.
  WriteVtb(path, good);
  // The defaults of FileSpec describe what a save writes: the base kMcsVirtualBase, big-endian
  // pointers and a checksum. That is why the two files can be compared whole.
  const Blob expected = ReadFile(path);
  for (int save = 0; save < 2; ++save) {
    ASSERT_EQ(source.SaveToFile(path.c_str()), 1);
    EXPECT_EQ(ReadFile(path), expected) << save;
  }
}

TEST_F(VirtualImageTest, DamagedMemoryIsRefused) {
  VirtualImage source;
  ASSERT_TRUE(source.ResetMemory());
  FillEveryType("main");
  Blob memory = Memory(source);
  McsFolderEntry* main = nullptr;
  ASSERT_EQ(McsGetFolderEntryByIndex(kMcsFolderMain, &main), kMcsOk);
  // Kept as an offset and not as a pointer, because the damage is done to copies of the memory.
  const size_t entry = static_cast<size_t>(reinterpret_cast<uint8_t*>(main) - source.Memory());
  struct Damage {
    const char* what;
    size_t at;
    uint32_t value;
  };
  // Read while the source is sound; two of the damages below are worked out from it.
  const uint32_t dir = main->directory;
  {
    FileSpec control;
    control.documents = {{"main.NBK", {}}};
    control.memory = memory.data();
    const std::string path = dir_.File("control.vtb");
    WriteVtb(path, control);
    VirtualImage image;
    ASSERT_TRUE(image.ResetMemory());
    // The undamaged memory has to load, or the refusals below would say nothing about the single
    // word changed in each.
    ASSERT_EQ(image.LoadFromFile(path.c_str()), 1);
  }
  const Damage damages[] = {
      {"directory outside", entry + 8, kMcsVirtualBase + kMcsImageSize + 64},
      {"directories out of order", entry + 8, dir + 40},
      {"top outside", 0, kMcsVirtualBase + 16},
      {"current folder not an entry", 4, kMcsVirtualBase + 7},
      {"tracked pointer outside", 16, kMcsVirtualBase + kMcsImageSize + 8},
      {"variable size", dir - kMcsVirtualBase + 12, 0x7FFFFFF0},
  };
  for (const Damage& d : damages) {
    Blob bad = memory;
    // The value is put in our byte order, and WriteVtb turns it into the file's order like a sound
    // one. The base is the default one here, so the pointers are not moved and the loader meets
    // exactly the values of the table.
    Put32(bad, d.at, d.value);
    FileSpec spec;
    spec.documents = {{"main.NBK", {}}};
    spec.memory = bad.data();
    const std::string path = dir_.File("damaged.vtb");
    WriteVtb(path, spec);
    VirtualImage image;
    ASSERT_TRUE(image.ResetMemory());
    EXPECT_EQ(image.LoadFromFile(path.c_str()), 0) << d.what;
    EXPECT_EQ(McsCheckMemory(), kMcsOk) << d.what;
    EXPECT_EQ(Describe(image), std::vector<std::string>{"main.NBK"}) << d.what;
    // Nothing of the refused memory may stay behind: the source held variables of every type, the
    // fresh image has no number in "main".
    EXPECT_EQ(McsCountVariablesOfType("main", 1), 0) << d.what;
    EXPECT_TRUE(image.LoadDamagedVariables().empty()) << d.what;
  }
}

TEST_F(VirtualImageTest, OptionalRecordsVersionOneAndMergedDocuments) {
  VirtualImage source;
  ASSERT_TRUE(source.ResetMemory());
  const Blob number = Ramp(12);
  ASSERT_EQ(McsWriteVariable("main", "kept", 1, 12, number.data()), kMcsOk);

  FileSpec noSum;
  noSum.documents = {{"main.NBK", {}}};
  noSum.memory = source.Memory();
  noSum.checksum = false;
  const std::string path = dir_.File("f.vtb");
  WriteVtb(path, noSum);
  VirtualImage image;
  ASSERT_TRUE(image.ResetMemory());
  // The checksum record is optional: a file that simply ends after the memory record loads.
  ASSERT_EQ(image.LoadFromFile(path.c_str()), 1);
  EXPECT_EQ(McsFindVariable("main", "kept"), kMcsOk);

  // Version 1: documents only; the memory stays. Two records of one document merge, and of two
  // members of one name the first stays.
  FileSpec v1;
  v1.version = 1;
  v1.checksum = false;
  v1.documents = {{"b.NBK", {{"m1", "one"}, {"dup", "first"}}}, {"a.NBK", {}}, {"b.NBK", {{"m2", ""}, {"dup", "2nd"}}}};
  WriteVtb(path, v1);
  ASSERT_EQ(image.LoadFromFile(path.c_str()), 1);
  EXPECT_EQ(McsFindVariable("main", "kept"), kMcsOk);
  // Documents stand in the order of their first record, so "b.NBK" comes before "a.NBK", and the
  // members of its second record follow those of the first. The number after the name is the size:
  // 3 for "one", 0 for the empty member.
  const std::vector<std::string> expected = {"b.NBK", "b.NBK\\m1:3:1:0:one", "b.NBK\\dup:5:1:0:first",
                                             "b.NBK\\m2:0:1:0:", "a.NBK"};
  EXPECT_EQ(Describe(image), expected);
  EXPECT_FALSE(image.IsModified());

  // A name ends at its first zero byte: these two documents are the one "ab", and of the two
  // members that become "m" the first stays. A name that is nothing but a zero is refused.
  FileSpec zeros;
  zeros.version = 1;
  zeros.checksum = false;
  // The lengths 9 and 5 are given because a string built from the bare literal would end at the
  // zero byte, and the file would then never hold it.
  zeros.documents = {{std::string("ab\0cd.NBK", 9), {{std::string("m\0one", 5), "1"}}},
                     {std::string("ab\0xy.NBK", 9), {{std::string("m\0two", 5), "2"}, {"n", "3"}}}};
  WriteVtb(path, zeros);
  ASSERT_EQ(image.LoadFromFile(path.c_str()), 1);
  EXPECT_EQ(Describe(image), (std::vector<std::string>{"ab", "ab\\m:1:1:0:1", "ab\\n:1:1:0:3"}));
  zeros.documents = {{std::string("\0x", 2), {}}};
  WriteVtb(path, zeros);
  EXPECT_EQ(image.LoadFromFile(path.c_str()), 0);
}

TEST_F(VirtualImageTest, FailedSaveKeepsTheOldFileAndTheFlag) {
  VirtualImage image;
  ASSERT_TRUE(image.ResetMemory());
  const Blob number = Ramp(12);
  ASSERT_EQ(McsWriteVariable("main", "n", 1, 12, number.data()), kMcsOk);
  // A folder in the file's place: the rename over it fails after the whole file was written.
  const std::string path = dir_.File("keep.vtb");
  // The folder is given a file inside, so that it cannot simply be replaced by the rename.
  std::filesystem::create_directory(path);
  WriteFile(path + "/inside", Text("kept"));
  const Blob before = Memory(image);
  EXPECT_EQ(image.SaveToFile(path.c_str()), 0);
  EXPECT_EQ(ReadFile(path + "/inside"), Text("kept"));
  // One entry, the folder itself: the file written before the rename was removed again.
  EXPECT_EQ(dir_.Entries(), 1u);
  EXPECT_TRUE(image.IsModified());
  // A failed save must leave the memory in our byte order, exactly as it was, since the image
  // stays in use.
  EXPECT_EQ(Memory(image), before);

  // Here the save fails earlier, as there is no folder in which to create the file.
  EXPECT_EQ(image.SaveToFile(dir_.File("no/folder.vtb").c_str()), 0);
}

// Paths "folder\name" of a list of damaged variables.
std::vector<std::string> Paths(const McsDamagedList& list) {
  std::vector<std::string> out;
  for (const McsDamagedVariable& d : list) out.push_back(d.folder + "\\" + d.name);
  return out;
}

TEST_F(VirtualImageTest, DamagedVariablesLoadAsTheFileHoldsThemAndSaveBackByteForByte) {
  VirtualImage image;
  ASSERT_TRUE(image.ResetMemory());
  // Ten sound numbers with different bytes stand beside the damaged variables, to show that damage
  // in some does not keep the others from being converted.
  for (int i = 0; i < 10; ++i) {
    const Blob number = Ramp(12, static_cast<uint8_t>(16 * i));
    ASSERT_EQ(McsWriteVariable("main", ("n" + std::to_string(i)).c_str(), 1, 12, number.data()), kMcsOk);
  }
  // An expression whose size word says 2 (the engine refuses it; read the other way round it
  // runs past the variable), and a list of nine elements in eight bytes, in either order.
  const Blob expression = {0x02, 0x00, 1, 2, 3, 4, 5, 6};
  Blob list = Ramp(8);
  // Nine elements do not fit into eight bytes, and read the other way round the count is 0x0900 =
  // 2304, which fits even less.
  Put16(list, 0, 9);
  // Writing checks the place and the size but not the content, so damaged data can be put in the
  // memory this way.
  ASSERT_EQ(McsWriteVariable("main", "expr", 18, 8, expression.data()), kMcsOk);
  ASSERT_EQ(McsWriteVariable("main", "list", 10, 8, list.data()), kMcsOk);
  const std::string original = dir_.File("original.vtb");
  ASSERT_EQ(image.SaveToFile(original.c_str()), 1);

  VirtualImage loaded;
  ASSERT_TRUE(loaded.ResetMemory());
  ASSERT_EQ(loaded.LoadFromFile(original.c_str()), 1);
  EXPECT_EQ(Paths(loaded.LoadDamagedVariables()), (std::vector<std::string>{"main\\expr", "main\\list"}));
  for (int i = 0; i < 10; ++i) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(McsFindVariable("main", ("n" + std::to_string(i)).c_str(), nullptr, nullptr, &data, &size), kMcsOk);
    EXPECT_EQ(Blob(data, data + size), Ramp(12, static_cast<uint8_t>(16 * i))) << i;
    EXPECT_FALSE(loaded.IsVariableDamaged("main", ("n" + std::to_string(i)).c_str()));
  }
  EXPECT_TRUE(loaded.IsVariableDamaged("main", "expr"));
  EXPECT_TRUE(loaded.IsVariableDamaged("main", "list"));
  EXPECT_FALSE(loaded.IsVariableDamaged("main", "none"));
  EXPECT_EQ(McsDamagedVariableText("main", "list"), "Unable to convert variable main\\list");
  EXPECT_EQ(McsDamagedListText(loaded.LoadDamagedVariables()),
            "These variables are damaged. They are kept as the file holds them and cannot be used:\n"
            "main\\expr\nmain\\list");

  const std::string again = dir_.File("again.vtb");
  ASSERT_EQ(loaded.SaveToFile(again.c_str()), 1);
  // Equal files mean that the damaged bytes went through load and save unchanged, while the sound
  // ones were turned to our order and back.
  EXPECT_EQ(ReadFile(again), ReadFile(original));

  // A copy is as damaged as its source; a deleted or overwritten one is damaged no more.
  ASSERT_EQ(McsCopyVariable("main", "list", "main", "copy"), kMcsOk);
  EXPECT_TRUE(loaded.IsVariableDamaged("main", "copy"));
  ASSERT_EQ(McsDeleteVariable("main", "expr"), kMcsOk);
  EXPECT_FALSE(loaded.IsVariableDamaged("main", "expr"));
  const Blob sound = Ramp(12);
  ASSERT_EQ(McsWriteVariable("main", "copy", 1, 12, sound.data()), kMcsOk);
  EXPECT_FALSE(loaded.IsVariableDamaged("main", "copy"));
  // This list follows the memory as it is now: "expr" was deleted and "copy" overwritten, so
  // "list" is left.
  EXPECT_EQ(Paths(loaded.DamagedVariables()), std::vector<std::string>{"main\\list"});
  EXPECT_EQ(loaded.LoadDamagedVariables().size(), 2u);  // the load's list stays as it was

  const std::string fewer = dir_.File("fewer.vtb");
  ASSERT_EQ(loaded.SaveToFile(fewer.c_str()), 1);
  VirtualImage reloaded;
  ASSERT_TRUE(reloaded.ResetMemory());
  ASSERT_EQ(reloaded.LoadFromFile(fewer.c_str()), 1);
  EXPECT_EQ(Paths(reloaded.LoadDamagedVariables()), std::vector<std::string>{"main\\list"});
  uint8_t* data = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(McsFindVariable("main", "copy", nullptr, nullptr, &data, &size), kMcsOk);
  // The new "copy" was saved like any sound variable. Had its old damage still counted, its bytes
  // would have gone out unconverted and come back changed.
  EXPECT_EQ(Blob(data, data + size), sound);

  // A reset forgets the list.
  ASSERT_TRUE(reloaded.ResetMemory());
  EXPECT_TRUE(reloaded.LoadDamagedVariables().empty());
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

TEST_F(VirtualImageTest, RelocationMovesEveryPointerButANullTrackedOne) {
  VirtualImage image;
  ASSERT_TRUE(image.ResetMemory());
  auto* h = reinterpret_cast<McsHeader*>(image.Memory());
  const Blob before = Memory(image);
  // The difference wraps when oldBase is the lower one, and the additions below wrap with it.
  const uint32_t oldBase = 0x8C000000, d = oldBase - kMcsVirtualBase;
  // As a little-endian writer at oldBase would have stored them.
  for (McsLe32* w : {&h->top, &h->currentFolder, &h->freeEnd, &h->memoryEnd}) *w += d;
  McsFolderEntry* f = nullptr;
  // The directory pointer of each folder is moved along with those of the header; one left out
  // would end up wrong after the relocation and show in the comparison.
  for (int i = 1; i <= kMcsFolderCount; ++i) {
    ASSERT_EQ(McsGetFolderEntryByIndex(i, &f), kMcsOk);
    f->directory += d;
  }
  McsRelocateImage(oldBase);
  // The tracked pointer is null in a fresh image and must stay so, not become the difference of
  // the two bases.
  EXPECT_EQ(h->trackedPointer, 0u);
  EXPECT_EQ(FirstDifference(image.Memory(), before.data(), kMcsImageSize), "identical");
  EXPECT_TRUE(McsImagePointersValid());

  h->trackedPointer = kMcsVirtualBase + 4000;
  McsRelocateImageHost(kMcsVirtualBase - 16);
  // The old base is 16 below the real one, so each pointer gains 16: 4000 becomes 4016. A tracked
  // pointer that is not null moves like the rest.
  EXPECT_EQ(h->trackedPointer, kMcsVirtualBase + 4016);
}

}}  // namespace
