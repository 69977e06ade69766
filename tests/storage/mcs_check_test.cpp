// Consistency checks: per-folder figures and the code of each broken rule.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "storage/mcs_folder.h"
#include "mcs_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using McsCheckTest = McsTest;

// The pointer leads into the live image, so a write through it changes the directory that the
// checks read. A directory is an array of 20-byte entries with the variables' data behind it. The
// lookup's result is not tested, so index has to name a folder, 1 to 134.
McsVarEntry* Entries(int index) {
  McsFolderEntry* f = nullptr;
  McsGetFolderEntryByIndex(index, &f);
  return reinterpret_cast<McsVarEntry*>(McsAddrToPtr(f->directory));
}

McsFolderEntry* FolderAt(int index) {
  McsFolderEntry* f = nullptr;
  McsGetFolderEntryByIndex(index, &f);
  return f;
}

// The figures start at 9 so that a 0 must come from the call. Indexes 0 and 135 probe both sides
// of the valid range.
TEST_F(McsCheckTest, FolderFigures) {
  for (int i = 1; i <= kMcsFolderCount; ++i) {
    uint32_t count = 9, length = 9;
    ASSERT_EQ(McsCheckFolder(i, &count, &length), kMcsOk) << i;
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(length, 0u);
  }
  EXPECT_EQ(McsCheckFolder(0), kMcsErrFolderIndex);
  EXPECT_EQ(McsCheckFolder(135), kMcsErrFolderIndex);
  ASSERT_EQ(Write("main", "a", 12), kMcsOk);
  ASSERT_EQ(Write("main", "b", 24), kMcsOk);
  ASSERT_EQ(Write("system", "s", 8), kMcsOk);
  uint32_t count = 0, length = 0;
  ASSERT_EQ(McsCheckFolder(2, &count, &length), kMcsOk);
  EXPECT_EQ(count, 2u);
  // A variable costs a 20-byte directory entry plus its data: 32 + 44 = 76 bytes here, and 28 for
  // the 8-byte one in folder 134.
  EXPECT_EQ(length, 20u + 12 + 20 + 24);
  ASSERT_EQ(McsCheckFolder(134, &count, &length), kMcsOk);
  EXPECT_EQ(length, 28u);
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
}

// The table is built before the loop formats an image for each case, so an entry must leave the
// image alone until apply is called.
struct Damage {
  const char* what;
  std::function<void()> apply;
  McsError want;
  int folder;  // the failing folder, 0 for a whole-image rule
};

TEST_F(McsCheckTest, EachBrokenRuleHasItsCode) {
  const uint32_t base = kMcsVirtualBase;
  const Damage cases[] = {
      // top 4 bytes too high: folder 1 is examined first, against top.
      {"top +4, folder 1 empty", [] { McsGetHeader()->top += 4; }, kMcsErrCheckEmptyFolder, 1},
      {"top +4, folder 1 used",
       [] {
         // Without a variable in folder 1 the empty-folder rule would answer first, as in the case
         // above.
         Write("@APLWORK", "w", 8);
         McsGetHeader()->top += 4;
       },
       kMcsErrCheckRegionLength, 1},
      {"top moved with every pointer",
       [&] {
         // With main cleared, top is base + 2400. Moving top and the directory pointers together
         // by 4 keeps the folders consistent with each other, which leaves the mismatch to the
         // whole-image rule.
         McsClearFolder("main");
         for (int i = 1; i <= 134; ++i) FolderAt(i)->directory = base + 2404;
         McsGetHeader()->top = base + 2404;
       },
       kMcsErrCheckTop, 0},
      {"top not aligned", [] { McsGetHeader()->top += 2; }, kMcsErrCheckRegionEndAlign, 1},
      {"size 6", [] { Entries(2)[0].size = 6; }, kMcsErrCheckSizeAlign, 2},
      {"size 0", [] { Entries(2)[0].size = 0; }, kMcsErrCheckSizeZero, 2},
      {"offset chain", [] { Entries(2)[1].offset += 4; }, kMcsErrCheckOffsetChain, 2},
      {"offset not aligned", [] { Entries(2)[0].offset = 42; }, kMcsErrCheckOffsetAlign, 2},
      {"directory size",
       [] {
         // The data start at 40, behind two 20-byte entries. Moving offsets 40 and 52 to 44 and 56
         // keeps the chain whole (44 + 12 = 56), so what fails is the gap after the directory.
         Entries(2)[0].offset += 4;
         Entries(2)[1].offset += 4;
       },
       kMcsErrCheckDirectorySize, 2},
      {"count too high", [] { FolderAt(2)->count = 3; }, kMcsErrCheckOffsetChain, 2},
      {"directory outside the image", [] { FolderAt(2)->directory = 0x20; }, kMcsErrCheckRegionLength, 2},
      {"count far too high", [] { FolderAt(2)->count = 0xFFFF; }, kMcsErrCheckDirectorySize, 2},
      {"free end below top", [] { McsGetHeader()->freeEnd = McsGetHeader()->top - 4; }, kMcsErrCheckBlockSum, 0},
      {"memory end below free end", [] { McsGetHeader()->memoryEnd -= 4; }, kMcsErrCheckBlockSum, 0},
      {"memory end past the image", [] { McsGetHeader()->memoryEnd += 8; }, kMcsErrCheckBlockSum, 0},
      {"free and memory end past the image",
       [] {
         // Equal moves keep the space between the two ends at 0, so the block sum still holds and
         // the accounting rule has to catch it.
         McsGetHeader()->memoryEnd += 8;
         McsGetHeader()->freeEnd += 8;
       },
       kMcsErrCheckAccounting, 0},
      {"half a record",
       [] {
         // A top block record takes 8 bytes, so 4 bytes above memoryEnd cannot hold a whole one.
         McsGetHeader()->memoryEnd -= 4;
         McsGetHeader()->freeEnd -= 4;
       },
       kMcsErrCheckAccounting, 0},
  };
  for (const Damage& c : cases) {
    McsResetStore();
    ASSERT_EQ(McsFormat(), kMcsOk);
    ASSERT_EQ(Write("main", "a", 12), kMcsOk);
    ASSERT_EQ(Write("main", "b", 16), kMcsOk);
    // Shows that the image was consistent, so the code below is due to the damage.
    ASSERT_EQ(McsCheckMemory(), kMcsOk);
    c.apply();
    int folder = -1;
    EXPECT_EQ(McsCheckMemory(&folder), c.want) << c.what;
    EXPECT_EQ(folder, c.folder) << c.what;
  }
}

TEST_F(McsCheckTest, DeleteFromADamagedDirectoryMovesNothing) {
  ASSERT_EQ(Write("main", "a", 12), kMcsOk);
  ASSERT_EQ(Write("main", "b", 16), kMcsOk);
  Entries(2)[1].offset += 4;  // b's data no longer follow a's
  // Taken after the damage, so the comparison covers just what the refused delete did.
  const auto before = Snapshot();
  EXPECT_EQ(McsDeleteVariable("main", "b"), kMcsErrInternal);
  EXPECT_EQ(Snapshot(), before);
}

// One top block of 16 bytes below one record.
void AddTopBlock(uint32_t recordAddress, uint32_t recordSize) {
  // The record lies from memoryEnd to the image's end, the 16-byte block just below it, from
  // freeEnd to memoryEnd.
  McsHeader* h = McsGetHeader();
  const uint32_t end = kMcsVirtualBase + kMcsImageSize;
  h->memoryEnd = end - 8;
  h->freeEnd = end - 8 - 16;
  McsLe32* record = reinterpret_cast<McsLe32*>(McsAddrToPtr(end - 8));
  record[0] = recordAddress;
  record[1] = recordSize;
}

TEST_F(McsCheckTest, TopBlocks) {
  const uint32_t block = kMcsVirtualBase + kMcsImageSize - 8 - 16;
  struct Case {
    const char* what;
    uint32_t address, size;
    McsError want;
  };
  const Case cases[] = {
      {"packed", block, 16, kMcsOk},
      {"size 0", block, 0, kMcsErrCheckBlockSizeZero},
      {"size 6", block, 6, kMcsErrCheckBlockSizeAlign},
      {"sizes short", block, 12, kMcsErrCheckBlockSum},
      {"not packed", block - 4, 16, kMcsErrCheckBlockPacking},
  };
  // No reset is needed between cases, because AddTopBlock rewrites both ends and both record
  // words.
  for (const Case& c : cases) {
    AddTopBlock(c.address, c.size);
    EXPECT_EQ(McsCheckMemory(), c.want) << c.what;
  }
  // An unused record takes its 8 bytes but no block.
  AddTopBlock(0, 0);
  McsGetHeader()->freeEnd = McsGetHeader()->memoryEnd;
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
  // Now 4 bytes lie between the two ends with no block to account for them.
  McsGetHeader()->freeEnd -= 4;
  EXPECT_EQ(McsCheckMemory(), kMcsErrCheckBlockSum);
}

}}  // namespace
