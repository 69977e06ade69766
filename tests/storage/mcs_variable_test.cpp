// Variables: placement in the directory, replacement, the byte operations, copy, move, rename,
// flags, records and name checks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "storage/mcs_folder.h"
#include "image_builders.h"
#include "mcs_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using McsVariableTest = McsTest;

const McsVarEntry* Directory(const char* folder, int* count = nullptr) {
  McsFolderEntry* f = nullptr;
  EXPECT_EQ(McsFindFolder(folder, &f), kMcsOk);
  if (count) *count = f->count;
  return reinterpret_cast<const McsVarEntry*>(McsAddrToPtr(f->directory));
}

TEST_F(McsVariableTest, NewVariablesKeepTheDirectorySorted) {
  ASSERT_EQ(Write("main", "b", 12, 1, 0xB), kMcsOk);
  ASSERT_EQ(Write("main", "a", 12, 1, 0xA), kMcsOk);
  ASSERT_EQ(Write("main", "c", 12, 1, 0xC), kMcsOk);
  int count = 0;
  const McsVarEntry* dir = Directory("main", &count);
  ASSERT_EQ(count, 3);
  const char* names[] = {"a", "b", "c"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(dir[i].name, names[i]);
    EXPECT_EQ(uint32_t{dir[i].offset}, 60u + 12 * i);
    EXPECT_EQ(uint32_t{dir[i].size}, 12u);
    EXPECT_EQ(dir[i].type, 1);
    EXPECT_EQ(dir[i].folder, 2);
    EXPECT_EQ(Bytes("main", names[i]), std::vector<uint8_t>(12, 0xA + i));
  }
  EXPECT_EQ(Top(), 2496u);
  EXPECT_EQ(McsCheckMemory(), kMcsOk);

  // First, middle and last positions of a folder of three keep the earlier data.
  ASSERT_EQ(Write("@APLWORK", "w", 8, 3, 0x77), kMcsOk);
  for (const char* n : {"0", "bb", "z"}) {
    const uint32_t top = Top();
    ASSERT_EQ(Write("main", n, 16, 4, 0x33), kMcsOk);
    EXPECT_EQ(Top(), top + 36);
    EXPECT_EQ(McsCheckMemory(), kMcsOk);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Bytes("main", names[i]), std::vector<uint8_t>(12, 0xA + i));
    EXPECT_EQ(Bytes("@APLWORK", "w"), std::vector<uint8_t>(8, 0x77));
  }
}

TEST_F(McsVariableTest, FreeSpaceBoundary) {
  // Free bytes 31 and 32 around a 12-byte variable (size + 20).
  McsGetHeader()->freeEnd = McsGetHeader()->top + 31;
  EXPECT_EQ(Write("main", "x"), kMcsErrMemoryFull);
  EXPECT_EQ(Write("nofolder", "x"), kMcsErrMemoryFull);  // before the folder check
  EXPECT_EQ(Write("main", ""), kMcsErrMemoryFull);       // and before the name check
  McsGetHeader()->freeEnd = McsGetHeader()->top + 32;
  EXPECT_EQ(Write("main", "x"), kMcsOk);
  EXPECT_EQ(McsGetFreeSpace(), 0u);
}

TEST_F(McsVariableTest, WriteErrors) {
  EXPECT_EQ(Write("main", "x", 0), kMcsErrSize);
  EXPECT_EQ(Write("main", "x", 6), kMcsErrSize);
  EXPECT_EQ(Write("nofolder", "x"), kMcsErrFolderNotFound);
  EXPECT_EQ(Write("main", ""), kMcsErrInvalidName);
  EXPECT_EQ(Write("", "x"), kMcsErrInvalidName);
  EXPECT_EQ(McsWriteVariable("main", nullptr, 1, 12, nullptr), kMcsErrInvalidName);
  EXPECT_EQ(McsFindVariable("main", "x"), kMcsErrVarNotFound);
  EXPECT_EQ(McsFindVariable("", ""), kMcsErrInvalidName);

  ASSERT_EQ(Write("main", "app", 16, 85), kMcsOk);
  EXPECT_EQ(Write("main", "app", 16, 85), kMcsErrVarNotReplaceable);
  ASSERT_EQ(McsDeleteVariable("main", "app"), kMcsOk);
  EXPECT_EQ(Write("main", "app", 16, 85), kMcsOk);

  ASSERT_EQ(Write("main", "l"), kMcsOk);
  ASSERT_EQ(McsLockVariable("main", "l"), kMcsOk);
  EXPECT_EQ(Write("main", "l"), kMcsErrVarLocked);
  EXPECT_EQ(McsDeleteVariable("main", "l"), kMcsErrVarLocked);
  ASSERT_EQ(Write("main", "p"), kMcsOk);
  ASSERT_EQ(McsSetNoWriteFlag("main", "p"), kMcsOk);
  EXPECT_EQ(Write("main", "p"), kMcsErrVarProtected);
  EXPECT_EQ(McsDeleteVariable("main", "p"), kMcsErrVarProtected);
  EXPECT_EQ(McsLockVariable("main", "p"), kMcsErrVarProtected);
}

TEST_F(McsVariableTest, ReplaceKeepsPositionFlagsAndMarks) {
  ASSERT_EQ(Write("main", "a", 12, 1, 1), kMcsOk);
  ASSERT_EQ(Write("main", "b", 12, 1, 2), kMcsOk);
  ASSERT_EQ(Write("main", "c", 12, 1, 3), kMcsOk);
  ASSERT_EQ(McsSetVarMark80("main", "b"), kMcsOk);
  ASSERT_EQ(McsSetVarMark40("main", "b"), kMcsOk);
  ASSERT_EQ(Write("main", "b", 24, 2, 9), kMcsOk);
  int count = 0;
  const McsVarEntry* dir = Directory("main", &count);
  EXPECT_STREQ(dir[1].name, "b");
  EXPECT_EQ(dir[1].type, 2);
  EXPECT_EQ(dir[1].flags, kMcsMark80 | kMcsMark40);
  EXPECT_EQ(Bytes("main", "b"), std::vector<uint8_t>(24, 9));
  EXPECT_EQ(Bytes("main", "c"), std::vector<uint8_t>(12, 3));
  ASSERT_EQ(Write("main", "b", 4, 7, 8), kMcsOk);
  EXPECT_EQ(Bytes("main", "b"), std::vector<uint8_t>(4, 8));
  EXPECT_EQ(Bytes("main", "c"), std::vector<uint8_t>(12, 3));
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
  // Room to grow is the free area.
  LeaveFree(8);
  EXPECT_EQ(Write("main", "b", 16), kMcsErrNoRoomToInsert);
  EXPECT_EQ(Write("main", "b", 12), kMcsOk);
}

TEST_F(McsVariableTest, ByteOperationCodes) {
  ASSERT_EQ(Write("main", "v", 16, 1, 0), kMcsOk);
  const uint8_t four[4] = {1, 2, 3, 4};
  uint8_t out[32];
  struct Case {
    const char* what;
    McsError got;
    McsError want;
  };
  const Case cases[] = {
      {"insert count 2", McsInsertFill("main", "v", 0, 2, 0), kMcsErrSize},
      {"insert count 0", McsInsertFill("main", "v", 0, 0, 0), kMcsOk},
      {"insert offset", McsInsertFill("main", "v", 20, 4, 0), kMcsErrInsertOffset},
      {"write count", McsWriteBytes("main", "v", 0, 20, out), kMcsErrWriteCount},
      {"write at size", McsWriteBytes("main", "v", 16, 4, four), kMcsErrWriteOffset},
      {"write past end", McsWriteBytes("main", "v", 14, 4, four), kMcsErrWriteRange},
      {"remove count 6", McsRemoveBytes("main", "v", 0, 6), kMcsErrRemoveCount},
      {"remove count 0", McsRemoveBytes("main", "v", 0, 0), kMcsOk},
      {"remove offset", McsRemoveBytes("main", "v", 20, 4), kMcsErrRemoveOffset},
      {"remove past end", McsRemoveBytes("main", "v", 12, 8), kMcsErrRemoveRange},
      {"read count", McsReadBytes("main", "v", 0, 20, out), kMcsErrReadCount},
      {"read at size", McsReadBytes("main", "v", 16, 4, out), kMcsErrReadOffset},
      {"read past end", McsReadBytes("main", "v", 14, 4, out), kMcsErrReadRange},
      {"missing", McsReadBytes("main", "w", 0, 4, out), kMcsErrVarNotFound},
      {"missing folder", McsInsertFill("nof", "v", 0, 4, 0), kMcsErrFolderNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_EQ(Bytes("main", "v"), std::vector<uint8_t>(16, 0));

  LeaveFree(4);
  EXPECT_EQ(McsInsertFill("main", "v", 0, 8, 0), kMcsErrNoRoomToInsert);
  ASSERT_EQ(McsInsertBytes("main", "v", 8, 4, four), kMcsOk);
  ASSERT_EQ(McsWriteBytes("main", "v", 0, 4, four), kMcsOk);
  ASSERT_EQ(McsReadBytes("main", "v", 0, 20, out), kMcsOk);
  const uint8_t want[20] = {1, 2, 3, 4, 0, 0, 0, 0, 1, 2, 3, 4};
  EXPECT_EQ(std::memcmp(out, want, 20), 0);
  ASSERT_EQ(McsRemoveBytes("main", "v", 4, 4), kMcsOk);
  ASSERT_EQ(McsReadBytes("main", "v", 0, 16, out), kMcsOk);
  const uint8_t want2[16] = {1, 2, 3, 4, 1, 2, 3, 4};
  EXPECT_EQ(std::memcmp(out, want2, 16), 0);
  EXPECT_EQ(McsCheckMemory(), kMcsOk);

  // Removing everything from offset 0 deletes the variable.
  ASSERT_EQ(McsRemoveBytes("main", "v", 0, 16), kMcsOk);
  EXPECT_EQ(McsFindVariable("main", "v"), kMcsErrVarNotFound);
}

TEST_F(McsVariableTest, ByteOperationsRespectFlags) {
  ASSERT_EQ(Write("main", "l", 8), kMcsOk);
  ASSERT_EQ(Write("main", "n", 8), kMcsOk);
  ASSERT_EQ(Write("main", "w", 8), kMcsOk);
  McsLockVariable("main", "l");
  McsSetVariableFlags("main", "n", kMcsNoAccess);
  McsSetNoWriteFlag("main", "w");
  uint8_t buf[8] = {};
  for (const char* name : {"l", "n", "w"}) {
    const McsError want = name[0] == 'l' ? kMcsErrVarLocked : kMcsErrVarProtected;
    EXPECT_EQ(McsInsertFill("main", name, 0, 4, 0), want) << name;
    EXPECT_EQ(McsInsertBytes("main", name, 0, 4, buf), want) << name;
    EXPECT_EQ(McsWriteBytes("main", name, 0, 4, buf), want) << name;
    EXPECT_EQ(McsRemoveBytes("main", name, 0, 4), want) << name;
  }
  EXPECT_EQ(McsReadBytes("main", "l", 0, 4, buf), kMcsOk);
  EXPECT_EQ(McsReadBytes("main", "w", 0, 4, buf), kMcsOk);
  EXPECT_EQ(McsReadBytes("main", "n", 0, 4, buf), kMcsErrVarProtected);
  EXPECT_EQ(McsFindVariable("main", "n"), kMcsOk);  // the find itself ignores flags
  EXPECT_EQ(McsIsVariableLocked("main", "l"), 1);
  EXPECT_EQ(McsIsVariableLocked("main", "w"), 0);
  EXPECT_EQ(McsClearNoAccessFlag("main", "n"), kMcsOk);
  EXPECT_EQ(McsReadBytes("main", "n", 0, 4, buf), kMcsOk);
  McsClearAllNoWriteFlags();
  EXPECT_EQ(McsWriteBytes("main", "w", 0, 4, buf), kMcsOk);
}

TEST_F(McsVariableTest, InsertBytesFromInsideTheVariableItself) {
  const uint8_t init[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(McsWriteVariable("main", "v", 1, 8, init), kMcsOk);
  uint8_t* data = nullptr;
  McsFindVariable("main", "v", nullptr, nullptr, &data);
  // The source straddles the insertion point: bytes 2..9 of the old data.
  ASSERT_EQ(McsInsertBytes("main", "v", 4, 4, data + 2), kMcsOk);
  const std::vector<uint8_t> want = {1, 2, 3, 4, 3, 4, 5, 6, 5, 6, 7, 8};
  EXPECT_EQ(Bytes("main", "v"), want);
}

TEST_F(McsVariableTest, ReplaceFromTheVariablesOwnBytes) {
  const uint8_t init[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  struct Case {
    uint32_t from, size;
  };
  // Shrinking to a prefix, to a middle part, to the tail; growing over what follows.
  for (const Case c : {Case{0, 8}, Case{4, 4}, Case{4, 8}, Case{0, 12}}) {
    ASSERT_EQ(McsWriteVariable("main", "v", 1, 12, init), kMcsOk);
    ASSERT_EQ(Write("main", "w", 8, 1, 0x77), kMcsOk);
    uint8_t* data = nullptr;
    McsFindVariable("main", "v", nullptr, nullptr, &data);
    ASSERT_EQ(McsWriteVariable("main", "v", 1, c.size, data + c.from), kMcsOk);
    EXPECT_EQ(Bytes("main", "v"), std::vector<uint8_t>(init + c.from, init + c.from + c.size)) << c.from << c.size;
    EXPECT_EQ(Bytes("main", "w"), std::vector<uint8_t>(8, 0x77));
  }
  uint8_t* data = nullptr;
  McsFindVariable("main", "v", nullptr, nullptr, &data);
  ASSERT_EQ(McsWriteVariable("main", "v", 1, 16, data + 4), kMcsOk);  // v's last 8 bytes, then w's first 8
  std::vector<uint8_t> want(init + 4, init + 12);
  want.insert(want.end(), 8, 0x77);
  EXPECT_EQ(Bytes("main", "v"), want);
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
}

TEST_F(McsVariableTest, CopyMoveAndRename) {
  ASSERT_EQ(Write("main", "a", 12, 1, 1), kMcsOk);
  ASSERT_EQ(McsLockVariable("main", "a"), kMcsOk);
  ASSERT_EQ(McsCreateFolder("f"), kMcsOk);
  // A locked source copies to an unlocked copy but does not move.
  ASSERT_EQ(McsCopyVariable("main", "a", "f", "a2"), kMcsOk);
  uint8_t flags = 0xFF;
  McsGetVariableFlags("f", "a2", &flags);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(Bytes("f", "a2"), std::vector<uint8_t>(12, 1));
  EXPECT_EQ(McsMoveVariable("main", "a", "f", "a3"), kMcsErrVarLocked);
  EXPECT_EQ(McsRenameVariable("main", "a", "b"), kMcsErrVarLocked);
  McsUnlockVariable("main", "a");

  // A copy whose write moves the source (target in a folder below it) copies the right bytes.
  ASSERT_EQ(Write("system", "s", 8, 1, 5), kMcsOk);
  ASSERT_EQ(McsCopyVariable("main", "a", "system", "t"), kMcsOk);
  EXPECT_EQ(Bytes("system", "t"), std::vector<uint8_t>(12, 1));
  EXPECT_EQ(McsCopyVariable("", "a", "f", "x"), kMcsErrInvalidName);
  McsSetVariableFlags("main", "a", kMcsNoAccess);
  EXPECT_EQ(McsCopyVariable("main", "a", "f", "x"), kMcsErrVarProtected);
  McsSetVariableFlags("main", "a", 0);

  ASSERT_EQ(McsMoveVariable("main", "a", "f", "moved"), kMcsOk);
  EXPECT_EQ(McsFindVariable("main", "a"), kMcsErrVarNotFound);
  EXPECT_EQ(Bytes("f", "moved"), std::vector<uint8_t>(12, 1));
  EXPECT_EQ(McsMoveVariable("f", "moved", "nofolder", "x"), kMcsErrFolderNotFound);
  EXPECT_EQ(McsCheckMemory(), kMcsOk);

  ASSERT_EQ(Write("f", "other"), kMcsOk);
  EXPECT_EQ(McsRenameVariable("f", "moved", "other"), kMcsErrVarExists);
  EXPECT_EQ(McsRenameVariable("f", "nothere", "x"), kMcsErrVarNotFound);
  EXPECT_EQ(McsRenameVariable("nof", "moved", "x"), kMcsErrFolderNotFound);
  EXPECT_EQ(McsRenameVariable("f", "moved", ""), kMcsErrInvalidName);
  ASSERT_EQ(McsRenameVariable("f", "moved", "zz"), kMcsOk);
  EXPECT_EQ(Bytes("f", "zz"), std::vector<uint8_t>(12, 1));
  EXPECT_EQ(McsFindVariable("f", "moved"), kMcsErrVarNotFound);
  EXPECT_EQ(McsFindVariable("@APLWORK", "val_ren"), kMcsErrVarNotFound);
  EXPECT_EQ(McsCheckMemory(), kMcsOk);

  // A locked work variable blocks renames.
  ASSERT_EQ(Write("@APLWORK", "val_ren"), kMcsOk);
  McsLockVariable("@APLWORK", "val_ren");
  const auto before = Snapshot();
  EXPECT_EQ(McsRenameVariable("f", "zz", "yy"), kMcsErrVarLocked);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(McsVariableTest, MoveNeedsRoomForACopy) {
  ASSERT_EQ(Write("main", "a", 12), kMcsOk);
  LeaveFree(28);
  const auto before = Snapshot();
  EXPECT_EQ(McsMoveVariable("main", "a", "main", "b"), kMcsErrNoRoomToCopy);
  EXPECT_EQ(McsRenameVariable("main", "a", "b"), kMcsErrNoRoomToCopy);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(McsVariableTest, MoveOntoItselfChangesNothing) {
  ASSERT_EQ(Write("main", "a", 12, 1, 4), kMcsOk);
  McsSetVarMark80("main", "a");
  McsClearChangeBits();
  const auto before = Snapshot();
  EXPECT_EQ(McsMoveVariable("main", "a", "main", "a"), kMcsOk);
  EXPECT_EQ(McsMoveVariable("main", "a", "main", "a\0x"), kMcsOk);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(McsVariableTest, RenameOfTheWorkVariableItself) {
  ASSERT_EQ(Write("@APLWORK", "val_ren", 12, 1, 6), kMcsOk);
  ASSERT_EQ(McsRenameVariable("@APLWORK", "val_ren", "kept"), kMcsOk);
  EXPECT_EQ(Bytes("@APLWORK", "kept"), std::vector<uint8_t>(12, 6));
  EXPECT_EQ(McsFindVariable("@APLWORK", "val_ren"), kMcsErrVarNotFound);
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
}

TEST_F(McsVariableTest, FlagsAndMarks) {
  ASSERT_EQ(McsCreateFolder("f"), kMcsOk);
  for (const char* n : {"a", "b", "c"}) ASSERT_EQ(Write("f", n), kMcsOk);
  char name[kMcsNameBufferSize];
  EXPECT_EQ(McsFindVarWithMark40("f", name), kMcsErrVarNotFound);
  McsSetVarMark40("f", "c");
  McsSetVarMark40("f", "b");
  EXPECT_EQ(McsFindVarWithMark40("f", name), kMcsOk);
  EXPECT_STREQ(name, "b");
  McsClearFolderVarsMark40("f");
  EXPECT_EQ(McsFindVarWithMark40("f", name), kMcsErrVarNotFound);
  EXPECT_EQ(McsFindVarWithMark40("nof", name), kMcsErrFolderNotFound);

  McsSetVariableFlags("f", "a", kMcsNoAccess | kMcsNoWrite | kMcsMark80);
  McsClearProtectFlags("f");
  uint8_t flags = 0;
  McsGetVariableFlags("f", "a", &flags);
  EXPECT_EQ(flags, kMcsMark80);
  McsClearVarMark80("f", "a");
  McsGetVariableFlags("f", "a", &flags);
  EXPECT_EQ(flags, 0);
}

TEST_F(McsVariableTest, CountListAndZeroed) {
  uint8_t* data = nullptr;
  ASSERT_EQ(Write("main", "z", 8, 7, 0xEE), kMcsOk);
  ASSERT_EQ(McsCreateZeroedVariable("main", "z", 7, 8, &data), kMcsOk);
  EXPECT_EQ(Bytes("main", "z"), std::vector<uint8_t>(8, 0));
  EXPECT_EQ(data, McsGetFolderDataStart(2));
  EXPECT_EQ(McsCountVariablesOfType("nof", 7), 0);

  for (int i = 0; i < 310; ++i) {
    std::string name = "v";
    name += std::to_string(1000 + i);
    ASSERT_EQ(Write("main", name.c_str(), 4, 9), kMcsOk);
  }
  EXPECT_EQ(McsCountVariablesOfType("main", 9), 310);
  EXPECT_EQ(McsCountVariablesOfType("main", 7), 1);
  std::vector<char> buffer(kMcsNameBufferSize * 300 + 1, 0);
  EXPECT_EQ(McsListVariablesOfType("main", 9, buffer.data()), 300);
  EXPECT_STREQ(buffer.data(), "v1000");
  EXPECT_STREQ(buffer.data() + 9 * 299, "v1299");
  EXPECT_EQ(buffer[9 * 300], 0);
}

TEST_F(McsVariableTest, WriteRecordAndDeleteAll) {
  const char text[] = "abcdef";  // 7 bytes, padded to 8
  ASSERT_EQ(McsWriteRecord("main", "r", 78, 7, text), kMcsOk);
  std::vector<uint8_t> want(text, text + 7);
  want.push_back(0);
  EXPECT_EQ(Bytes("main", "r"), want);
  McsLockVariable("main", "r");
  const char other[] = "ABCDEFG";
  ASSERT_EQ(McsWriteRecord("main", "r", 78, 7, other), kMcsOk);  // in place, flags not checked
  EXPECT_EQ(Bytes("main", "r")[0], 'A');
  EXPECT_EQ(McsWriteRecord("main", "r", 78, 12, other), kMcsErrVarLocked);
  McsUnlockVariable("main", "r");
  EXPECT_EQ(McsWriteRecord("main", "r", 79, 3, other), kMcsOk);
  EXPECT_EQ(Bytes("main", "r").size(), 4u);
  EXPECT_EQ(McsWriteRecord("main", "r", 79, 0, other), kMcsErrSize);

  ASSERT_EQ(McsCreateFolder("f"), kMcsOk);
  for (const char* n : {"a", "b", "c"}) ASSERT_EQ(Write("f", n), kMcsOk);
  McsLockVariable("f", "a");
  EXPECT_EQ(McsDeleteAllVariables("f", false), kMcsErrVarLocked);
  int count = 0;
  Directory("f", &count);
  EXPECT_EQ(count, 3);  // nothing after an undeletable first variable goes
  EXPECT_EQ(McsDeleteAllVariables("f", true), kMcsOk);
  Directory("f", &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(McsDeleteAllVariables("", true), kMcsErrFolderNotFound);
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
}

TEST_F(McsVariableTest, WriteRecordWithoutRoomKeepsTheOldRecord) {
  const char old[] = "abcdefg";
  ASSERT_EQ(McsWriteRecord("main", "r", 78, 8, old), kMcsOk);
  LeaveFree(20);
  // Deleting the old record would free 28 bytes: still short of the 60 the new one needs.
  const std::vector<uint8_t> before = Snapshot();
  const char bigger[40] = "a record that no longer fits";
  EXPECT_EQ(McsWriteRecord("main", "r", 78, 40, bigger), kMcsErrMemoryFull);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(Bytes("main", "r"), std::vector<uint8_t>(old, old + 8));
  // A new size that fits once the old record is gone is still written.
  const char fits[16] = "just fits";
  EXPECT_EQ(McsWriteRecord("main", "r", 78, 16, fits), kMcsOk);
  EXPECT_EQ(Bytes("main", "r"), std::vector<uint8_t>(fits, fits + 16));
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
}

TEST_F(McsVariableTest, RecordHeader) {
  uint8_t record[16] = {4, 8, 1, 0, 'a', 'b', 'c', 0, 'T', 'i', 't', 'l', 'e', 0, 0, 0};
  ASSERT_EQ(McsWriteVariable("main", "rec", 78, 16, record), kMcsOk);
  char first[20] = {}, second[20] = {};
  EXPECT_EQ(McsReadRecordNames("main", "rec", first, second), kMcsOk);
  EXPECT_STREQ(first, "abc");
  EXPECT_STREQ(second, "Title");
  EXPECT_EQ(McsReadRecordHeader(record, 16, "main", "rec", nullptr, 0), kMcsOk);
  uint8_t other[16] = {};
  EXPECT_EQ(McsReadRecordHeader(other, 16, "main", "rec", nullptr, 0), kMcsErrRecordMismatch);
  EXPECT_EQ(McsReadRecordHeader(other, 20, "main", "rec", nullptr, 0), kMcsErrNoRoomToCopy);
  EXPECT_EQ(McsReadRecordHeader(other, 8, "main", "rec", nullptr, 1), kMcsOk);
  EXPECT_EQ(std::memcmp(other, record, 8), 0);
  EXPECT_EQ(McsReadRecordHeader(other, 8, "main", "none", nullptr, 1), 1);
  ASSERT_EQ(Write("main", "num"), kMcsOk);
  EXPECT_EQ(McsReadRecordHeader(other, 8, "main", "num", nullptr, 1), kMcsErrNotRecord);

  struct Bad {
    int at;
    uint8_t value;
  };
  for (const Bad& bad : {Bad{0, 3}, Bad{0, 24}, Bad{1, 12}, Bad{2, 0}, Bad{3, 1}, Bad{7, 'x'}, Bad{4, ' '}}) {
    uint8_t copy[16];
    std::memcpy(copy, record, 16);
    copy[bad.at] = bad.value;
    if (bad.at == 4) copy[8] = 0;  // both strings blank
    ASSERT_EQ(McsWriteRecord("main", "bad", 78, 16, copy), kMcsOk);
    EXPECT_EQ(McsReadRecordNames("main", "bad", first, second), kMcsErrRecordMismatch) << bad.at;
  }
}

TEST_F(McsVariableTest, NormaliseName) {
  struct Case {
    std::string in;
    int code;
    std::string out;
  };
  const Case cases[] = {
      {"abc", 0, "abc"},
      {"xmin", 35, "xmin"},  // a system variable's name
      {"", 38, ""},
      {"1abc", 38, "1abc"},
      {"abcdefghi", 39, "abcdefghi"},
      {"a b", 38, "a b"},
      {"\xEC\xA1", 0, "A"},  // a two-byte capital A becomes the one-byte letter
      {"\xED\xA2", 0, "b"},
  };
  for (const Case& c : cases) {
    char buffer[16] = {};
    std::memcpy(buffer, c.in.data(), c.in.size());
    EXPECT_EQ(McsNormaliseName(buffer), c.code) << c.in;
    EXPECT_EQ(std::string(buffer), c.out) << c.in;
  }
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// The image after writing the variables one by one, from the same start.
std::vector<uint8_t> WrittenOneByOne(const std::vector<uint8_t>& start, const std::vector<McsNewVariable>& vars) {
  std::vector<uint8_t> image = start;
  McsSetCurrentImage(image.data());
  for (const McsNewVariable& v : vars) EXPECT_EQ(McsWriteVariable("main", v.name, v.type, v.size, v.data), kMcsOk);
  McsSetCurrentImage(nullptr);
  return image;
}

TEST_F(McsVariableTest, CreatingManyAtOnceGivesTheImageOfWritingThemOneByOne) {
  // Old variables of several sizes around the new names, in main and in the folders above it.
  ASSERT_EQ(Write("main", "b", 16, 1, 0xB0), kMcsOk);
  ASSERT_EQ(Write("main", "d", 12, 1, 0xD0), kMcsOk);
  ASSERT_EQ(Write("main", "f", 24, 1, 0xF0), kMcsOk);
  ASSERT_EQ(Write("@APLWORK", "w", 8, 3, 0x77), kMcsOk);
  ASSERT_EQ(McsCreateFolder("work"), kMcsOk);
  ASSERT_EQ(Write("work", "x", 20, 1, 0x55), kMcsOk);
  // The tracked pointer follows the old data it points at.
  uint8_t* d = nullptr;
  ASSERT_EQ(McsFindVariable("main", "d", nullptr, nullptr, &d), kMcsOk);
  McsGetHeader()->trackedPointer = McsPtrToAddr(d + 4);
  const std::vector<uint8_t> start(McsCurrentImage(), McsCurrentImage() + kMcsImageSize);

  const std::vector<uint8_t> one(12, 0x11), two(32, 0x22);
  const std::vector<McsNewVariable> vars = {{"a", 1, 12, one.data()},  {"c", 1, 12, one.data()},
                                            {"c2", 5, 32, two.data()}, {"e", 1, 12, nullptr},
                                            {"g", 1, 12, one.data()},  {"h", 5, 32, two.data()}};
  const std::vector<uint8_t> expected = WrittenOneByOne(start, vars);
  std::vector<uint8_t> image = start;
  McsSetCurrentImage(image.data());
  ASSERT_EQ(McsCreateVariables("main", vars), kMcsOk);
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
  EXPECT_EQ(Bytes("main", "d"), std::vector<uint8_t>(12, 0xD0));
  ASSERT_EQ(McsFindVariable("main", "d", nullptr, nullptr, &d), kMcsOk);
  EXPECT_EQ(McsAddrToPtr(McsGetHeader()->trackedPointer), d + 4);
  EXPECT_EQ(image_test::FirstDifference(image.data(), expected.data(), kMcsImageSize), "identical");
  McsSetCurrentImage(nullptr);
}

TEST_F(McsVariableTest, CreatingManyAtOnceRefusesWithNothingChanged) {
  ASSERT_EQ(Write("main", "b", 16, 1, 0xB0), kMcsOk);
  const std::vector<uint8_t> before = Snapshot();
  const std::vector<uint8_t> data(12, 1);
  const struct {
    const char* what;
    std::vector<McsNewVariable> vars;
    McsError want;
  } cases[] = {
      {"an existing name", {{"a", 1, 12, data.data()}, {"b", 1, 12, data.data()}}, kMcsErrVarExists},
      {"out of order", {{"c", 1, 12, data.data()}, {"a", 1, 12, data.data()}}, kMcsErrVarExists},
      {"twice", {{"c", 1, 12, data.data()}, {"c", 1, 12, data.data()}}, kMcsErrVarExists},
      {"a bad size", {{"c", 1, 6, data.data()}}, kMcsErrSize},
      {"an empty name", {{"", 1, 12, data.data()}}, kMcsErrInvalidName},
      {"no room", {{"c", 1, 12, data.data()}, {"d", 5, kMcsImageSize - 1024, nullptr}}, kMcsErrMemoryFull},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(McsCreateVariables("main", c.vars), c.want) << c.what;
    EXPECT_EQ(Snapshot(), before) << c.what;
  }
  EXPECT_EQ(McsCreateVariables("nofolder", {{{"c", 1, 12, data.data()}}}), kMcsErrFolderNotFound);
  EXPECT_EQ(McsCreateVariables("main", {}), kMcsOk);
}

TEST_F(McsVariableTest, DeletingManyAtOnceGivesTheImageOfDeletingThemOneByOne) {
  const char* names[] = {"a", "b", "c", "d", "e"};
  for (int i = 0; i < 5; ++i) ASSERT_EQ(Write("main", names[i], 12 + 4 * i, 1, 0xA0 + i), kMcsOk);
  ASSERT_EQ(Write("@APLWORK", "w", 8, 3, 0x77), kMcsOk);
  ASSERT_EQ(McsLockVariable("main", "e"), kMcsOk);
  uint8_t* c = nullptr;
  ASSERT_EQ(McsFindVariable("main", "c", nullptr, nullptr, &c), kMcsOk);
  McsGetHeader()->trackedPointer = McsPtrToAddr(c + 4);
  const std::vector<uint8_t> start = Snapshot();

  // Each batch against the same names deleted one by one: names those refuse are passed over.
  const std::vector<std::vector<const char*>> batches = {
      {"d", "a"}, {"b", "x"}, {"b", "b"}, {"b", "e"}, {"", "b"}, {"x"}, {"d", "b", "a"}};
  for (const auto& names : batches) {
    std::vector<uint8_t> expected = start;
    McsSetCurrentImage(expected.data());
    McsError first = kMcsOk;
    for (const char* name : names) {
      const McsError e = McsDeleteVariable("main", name);
      if (first == kMcsOk) first = e;
    }
    const uint32_t used = McsGetHeader()->top - kMcsVirtualBase;
    std::vector<uint8_t> image = start;
    McsSetCurrentImage(image.data());
    EXPECT_EQ(McsDeleteVariables("main", names), first) << names.size() << names[0];
    EXPECT_EQ(McsCheckMemory(), kMcsOk);
    EXPECT_EQ(image_test::FirstDifference(image.data(), expected.data(), used), "identical") << names[0];
  }

  // The tracked pointer follows the data it points at.
  std::vector<uint8_t> image = start;
  McsSetCurrentImage(image.data());
  EXPECT_EQ(McsDeleteVariables("nofolder", std::vector<const char*>{"a"}), kMcsErrFolderNotFound);
  ASSERT_EQ(McsDeleteVariables("main", std::vector<const char*>{"d", "a"}), kMcsOk);
  ASSERT_EQ(McsFindVariable("main", "c", nullptr, nullptr, &c), kMcsOk);
  EXPECT_EQ(McsAddrToPtr(McsGetHeader()->trackedPointer), c + 4);
  McsSetCurrentImage(nullptr);
}

}}  // namespace
