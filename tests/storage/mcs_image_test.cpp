// Formatting, directory search, change bits and the moves that keep the tracked pointer right.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "storage/mcs_folder.h"
#include "storage/mcs_text.h"
#include "mcs_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using McsImageTest = McsTest;

// Stops at 8 characters because a full-length name such as "@LOCAL40" fills the field and leaves
// no room for a terminator. The check is an EXPECT because gtest's fatal ASSERT macros cannot be
// used in a function that returns a value.
std::string FolderName(int index) {
  McsFolderEntry* entry = nullptr;
  EXPECT_EQ(McsGetFolderEntryByIndex(index, &entry), kMcsOk);
  return std::string(entry->name, strnlen(entry->name, 8));
}

TEST_F(McsImageTest, FreshFormat) {
  const McsHeader* h = McsGetHeader();
  EXPECT_EQ(uint32_t{h->top}, kMcsVirtualBase + 2400);
  for (int i = 1; i <= kMcsFolderCount; ++i) {
    McsFolderEntry* entry = nullptr;
    ASSERT_EQ(McsGetFolderEntryByIndex(i, &entry), kMcsOk);
    // No folder holds a variable yet, so every directory address is the same: the first byte after
    // the fixed 2400.
    EXPECT_EQ(uint32_t{entry->directory}, kMcsVirtualBase + 2400) << i;
    EXPECT_EQ(entry->count, 0) << i;
    // Entries are 16 bytes and run downwards from 2400 as the index grows: index 1 sits at 2384,
    // index 90 at 960 and index 134 at 256. The raw offsets checked further down follow from this
    // formula.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(entry) - McsCurrentImage(), 2400 - 16 * i);
  }
  char name[kMcsNameBufferSize];
  int index = 0;
  McsGetCurrentFolder(name, nullptr, &index);
  EXPECT_STREQ(name, "main");
  EXPECT_EQ(index, 2);
  EXPECT_EQ(h->localLevel, 0);
  for (int w = 0; w < 4; ++w) EXPECT_EQ(uint32_t{h->changeBits[w]}, 0u);
  EXPECT_EQ(uint32_t{h->freeEnd}, kMcsVirtualBase + kMcsImageSize);
  EXPECT_EQ(uint32_t{h->memoryEnd}, kMcsVirtualBase + kMcsImageSize);
  EXPECT_EQ(uint32_t{h->trackedPointer}, 0u);
  // 521888 is the whole image, 0x80000 = 524288 bytes, less the 2400 in use.
  EXPECT_EQ(McsGetFreeSpace(), 521888u);
  uint32_t total, used, free;
  EXPECT_EQ(McsGetMemoryUsage(&total, &used, &free), 0u);
  EXPECT_EQ(total, 0x80000u);
  EXPECT_EQ(used, 2400u);
  EXPECT_EQ(McsCheckMemory(), kMcsOk);

  // Reserved names by index and by image offset.
  EXPECT_EQ(McsGetFirstFolderEntry(), reinterpret_cast<McsFolderEntry*>(McsCurrentImage() + 2384));
  // "@APLWORK" takes up the full 8 bytes, so the length is given explicitly; "system" is shorter
  // and can be read up to its zero byte.
  EXPECT_EQ(std::string(McsGetFirstFolderEntry()->name, 8), "@APLWORK");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(McsCurrentImage() + 256)), "system");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(McsCurrentImage() + 960), 7), "@LOCAL1");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(McsCurrentImage() + 336), 8), "@LOCAL40");
  EXPECT_EQ(FolderName(2), "main");
  EXPECT_EQ(FolderName(90), "@LOCAL1");
  EXPECT_EQ(FolderName(129), "@LOCAL40");
  EXPECT_EQ(FolderName(130), "@REV1");
  EXPECT_EQ(FolderName(131), "@REV2");
  EXPECT_EQ(FolderName(132), "@REV3");
  EXPECT_EQ(FolderName(133), "library");
  EXPECT_EQ(FolderName(134), "system");
  for (int i = 3; i <= 89; ++i) EXPECT_EQ(FolderName(i), "") << i;

  McsFolderEntry* entry = nullptr;
  // Valid indexes are 1 to 134, so 0 and 135 are the nearest values on either side that must be
  // refused.
  EXPECT_EQ(McsGetFolderEntryByIndex(0, &entry), kMcsErrFolderIndex);
  EXPECT_EQ(McsGetFolderEntryByIndex(135, &entry), kMcsErrFolderIndex);
}

TEST_F(McsImageTest, FormatHandsTheImageToItsOwner) {
  std::unique_ptr<uint8_t[]> owned;
  ASSERT_EQ(McsFormat(&owned), kMcsOk);
  EXPECT_EQ(McsCurrentImage(), owned.get());
  ASSERT_EQ(Write("main", "x"), kMcsOk);
  // Another image can be made current and back again.
  std::unique_ptr<uint8_t[]> other(new uint8_t[kMcsImageSize]);
  // Formatting makes the other image current, so "x" is out of sight until the first image is
  // selected again. Selecting does not format, which is why the variable is still there
  // afterwards.
  McsFormatImage(other.get());
  EXPECT_EQ(McsFindVariable("main", "x"), kMcsErrVarNotFound);
  McsSetCurrentImage(owned.get());
  EXPECT_EQ(McsFindVariable("main", "x"), kMcsOk);
}

// A search returns 0 for a match and sets the slot either way: to the match, or to the place where
// the name would have to be inserted to keep the order. With b, d and f stored, "c" is not found
// and gets slot 1, between b and d.
TEST_F(McsImageTest, SearchGivesSlotsInNameOrder) {
  const McsFolderEntry* main = nullptr;
  McsFindFolder("main", const_cast<McsFolderEntry**>(&main));
  // Starts at -1 so that the 0 expected for an empty folder shows that the search really set it.
  int slot = -1;
  char name8[8] = {'m'};
  EXPECT_NE(McsSearchVariable(name8, main, &slot), 0);
  EXPECT_EQ(slot, 0);

  for (const char* n : {"b", "d", "f"}) ASSERT_EQ(Write("main", n), kMcsOk);
  struct Case {
    const char* name;
    bool found;
    int slot;
  };
  for (const Case& c : {Case{"a", false, 0}, Case{"b", true, 0}, Case{"c", false, 1}, Case{"d", true, 1},
                        Case{"e", false, 2}, Case{"f", true, 2}, Case{"g", false, 3}}) {
    char n8[8];
    McsMakeName(n8, c.name);
    EXPECT_EQ(McsSearchVariable(n8, main, &slot) == 0, c.found) << c.name;
    EXPECT_EQ(slot, c.slot) << c.name;
  }
}

TEST_F(McsImageTest, NamesAreEightBytesAndCaseSensitive) {
  ASSERT_EQ(Write("main", "abcdefgh", 12, 1, 1), kMcsOk);
  ASSERT_EQ(Write("main", "abcdefghi", 12, 1, 2), kMcsOk);  // cut to its first 8 bytes: a replace
  McsVarEntry* entry = nullptr;
  ASSERT_EQ(McsFindVariable("main", "abcdefgh", nullptr, &entry), kMcsOk);
  // All 8 bytes are used and no terminator follows, so a string comparison would run on into the
  // next field.
  EXPECT_EQ(std::memcmp(entry->name, "abcdefgh", 8), 0);
  EXPECT_EQ(Bytes("main", "abcdefgh")[0], 2);

  ASSERT_EQ(Write("main", "abc"), kMcsOk);
  ASSERT_EQ(Write("main", "ABC"), kMcsOk);
  McsFolderEntry* main = nullptr;
  McsFindFolder("main", &main);
  // Three variables, not four: the two long names share one entry, while "abc" and "ABC" are
  // separate.
  EXPECT_EQ(main->count, 3);
  const McsVarEntry* dir = reinterpret_cast<McsVarEntry*>(McsAddrToPtr(main->directory));
  // Order goes by byte value: 'A' (0x41) comes before 'a' (0x61), and "abc" before "abcdefgh"
  // because its zero padding is lower than 'd'.
  EXPECT_STREQ(dir[0].name, "ABC");
  EXPECT_STREQ(dir[1].name, "abc");
}

TEST_F(McsImageTest, ChangeBits) {
  EXPECT_EQ(McsTestAndClearChangeBit(5), 0);
  ASSERT_EQ(Write("main", "x"), kMcsOk);
  // One write sets many bits at once, and testing a bit clears that bit alone: 5 reads 0 the
  // second time while 6 is still set.
  EXPECT_EQ(McsTestAndClearChangeBit(5), 1);
  EXPECT_EQ(McsTestAndClearChangeBit(5), 0);
  EXPECT_EQ(McsTestAndClearChangeBit(6), 1);
  EXPECT_EQ(McsTestAndClearChangeBit(200), -1);
  EXPECT_EQ(McsTestAndClearAppChangeBit(203), 1);  // bit 2
  // The application call above already cleared bit 2, which shows that both calls work on the same
  // bits.
  EXPECT_EQ(McsTestAndClearChangeBit(2), 0);
  EXPECT_EQ(McsTestAndClearAppChangeBit(100), -1);  // bit 155

  // Creating folders, flags and reads set none.
  McsClearChangeBits();
  ASSERT_EQ(McsCreateFolder("f"), kMcsOk);
  ASSERT_EQ(McsLockVariable("main", "x"), kMcsOk);
  ASSERT_EQ(McsFindVariable("main", "x"), kMcsOk);
  EXPECT_EQ(McsTestAndClearChangeBit(0), 0);

  McsChangeBitsCopy before;
  before.TakeFromHeader();
  {
    // The guard puts the bits back when it goes out of scope, so the inner block must close before
    // the second copy is taken.
    McsChangeBitsGuard guard;
    ASSERT_EQ(Write("main", "y"), kMcsOk);
  }
  McsChangeBitsCopy after;
  after.TakeFromHeader();
  EXPECT_TRUE(before == after);
  McsMarkAllChanged();
  after.TakeFromHeader();
  EXPECT_FALSE(before == after);
  // Bit 127 was set by marking everything changed; reading 0 here shows that the saved copy was
  // written back.
  before.PutIntoHeader();
  EXPECT_EQ(McsTestAndClearChangeBit(127), 0);
}

TEST_F(McsImageTest, InsertMovesTrackedPointerOnlyAboveThePoint) {
  ASSERT_EQ(Write("@APLWORK", "w", 16), kMcsOk);
  ASSERT_EQ(Write("system", "s", 16), kMcsOk);
  uint8_t* work = nullptr;
  ASSERT_EQ(McsFindVariable("@APLWORK", "w", nullptr, nullptr, &work), kMcsOk);
  // Points 4 bytes into the data rather than at its start, so the pointer has to keep its distance
  // within the variable too.
  McsGetHeader()->trackedPointer = McsPtrToAddr(work + 4);
  ASSERT_EQ(Write("main", "m", 12), kMcsOk);  // folder 2 grows by 32
  // The write may have shifted the data, so the address is looked up again before the comparison.
  // The 32 bytes of growth are 12 of data plus 20 for the new variable's entry.
  ASSERT_EQ(McsFindVariable("@APLWORK", "w", nullptr, nullptr, &work), kMcsOk);
  EXPECT_EQ(uint32_t{McsGetHeader()->trackedPointer}, McsPtrToAddr(work + 4));

  uint8_t* sys = nullptr;
  ASSERT_EQ(McsFindVariable("system", "s", nullptr, nullptr, &sys), kMcsOk);
  McsGetHeader()->trackedPointer = McsPtrToAddr(sys + 4);
  ASSERT_EQ(Write("main", "n", 12), kMcsOk);
  EXPECT_EQ(uint32_t{McsGetHeader()->trackedPointer}, McsPtrToAddr(sys + 4));
}

TEST_F(McsImageTest, MemoryHelpers) {
  // Offset 3000 lies above the 2400 bytes in use, so the test overwrites no folder entry or
  // variable.
  uint8_t* p = McsCurrentImage() + 3000;
  McsMemSet(p, 7, 10);
  // Both ends are included: p + 2 to p + 4 is three bytes. The closing 0 in the expected array
  // shows that the set before it stopped after 10 bytes.
  McsFillRange(9, p + 2, p + 4);
  const uint8_t want[] = {7, 7, 9, 9, 9, 7, 7, 7, 7, 7, 0};
  EXPECT_EQ(std::memcmp(p, want, sizeof want), 0);
  McsMemCopy(p + 20, p, 4);
  EXPECT_EQ(std::memcmp(p + 20, want, 4), 0);
  // A backward move names the last bytes.
  McsGetHeader()->trackedPointer = McsPtrToAddr(p + 1);
  // The source comes first here, unlike in McsMemCopy. Towards a higher address both pointers name
  // the last byte, so p..p+9 lands on p+100..p+109 and the tracked p+1 becomes p+101. The next
  // move goes to a lower address and names the first bytes.
  McsMemMove(p + 9, p + 109, 10);
  EXPECT_EQ(std::memcmp(p + 100, want, 10), 0);
  EXPECT_EQ(uint32_t{McsGetHeader()->trackedPointer}, McsPtrToAddr(p + 101));
  McsMemMove(p + 100, p + 50, 10);
  EXPECT_EQ(std::memcmp(p + 50, want, 10), 0);
  EXPECT_EQ(uint32_t{McsGetHeader()->trackedPointer}, McsPtrToAddr(p + 51));
  std::memset(p, 0, 200);
  McsGetHeader()->trackedPointer = 0;
}

TEST_F(McsImageTest, ResetFreeArea) {
  // Lowers the end of the free area by 65536 bytes, so the full 521888 can return only if the
  // reset restores it.
  McsGetHeader()->freeEnd = kMcsVirtualBase + 0x70000;
  McsResetFreeArea();
  EXPECT_EQ(McsGetFreeSpace(), 521888u);
}

}}  // namespace
