// System initialisation with preserved context, the "system" record, pack mode and the pane rectangles.
#include "storage/sys_init.h"

#include <gtest/gtest.h>

#include <vector>

#include "storage/mcs_check.h"
#include "storage/mcs_folder.h"
#include "storage/system_vars.h"
#include "store_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using ByteVec = std::vector<uint8_t>;

// The base class formats the store before the system state is reset, and teardown runs in the
// opposite order. Resetting on both sides keeps an installed answer hook from reaching another
// test.
class SysInitTest : public StoreServicesTest {
 protected:
  void SetUp() override {
    StoreServicesTest::SetUp();
    SysResetState();
  }
  void TearDown() override {
    SysResetState();
    StoreServicesTest::TearDown();
  }

  // Byte i holds first + i modulo 256, so a shifted or truncated copy differs from the original,
  // which a constant fill would not always show.
  static ByteVec Fill(size_t n, uint8_t first) {
    ByteVec v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
    return v;
  }
  // The assertion leaves only this helper on failure; the calling test is marked failed but runs
  // on.
  static void Put(const char* folder, const char* name, uint8_t type, const ByteVec& bytes) {
    ASSERT_EQ(McsWriteVariable(folder, name, type, static_cast<uint32_t>(bytes.size()), bytes.data()), kMcsOk)
        << folder << "/" << name;
  }
  // The bytes of the "system" region and its variable count.
  static ByteVec SystemRegion(uint16_t* count = nullptr) {
    // The region runs from the directory of "system" up to the directory of "library", so it holds
    // the directory entries as well as the data. Comparing two regions therefore catches a changed
    // offset, size, type or order, not just changed contents.
    McsFolderEntry* system = nullptr;
    McsFolderEntry* library = nullptr;
    McsGetFolderEntryByIndex(kMcsFolderSystem, &system);
    McsGetFolderEntryByIndex(kMcsFolderLibrary, &library);
    if (count) *count = system->count;
    const uint8_t* start = McsAddrToPtr(system->directory);
    return ByteVec(start, start + (library->directory - system->directory));
  }
  static std::string Current() {
    char name[kMcsNameBufferSize] = {};
    McsGetCurrentFolder(name);
    return name;
  }

  // A handheld with a history, a screen snapshot, its own flags and clutter in "system".
  void Populate() {
    // Both flag variables start as 0xEE and the second is then overwritten with a counting
    // pattern. After an initialisation the first must have lost its 0xEE bytes while the second
    // must still show 1, 2, 3 and so on.
    CreateFlagVariables(0xEE);
    Put("@REV3", "StupFLG2", 5, Fill(kStupFlag2Count, 1));
    Put("@APLWORK", "History", 78, Fill(40, 0x30));
    Put("system", "eScreen", 83, Fill(64, 0x80));
    Put("system", "junk", 1, Fill(12, 0));
  }
};

TEST_F(SysInitTest, PaneRectangles) {
  // The upper pane ends at 128 and the lower starts at 132, with the outer edges shared with the
  // full pane. For 320 by 480 the right edge is 320 - 2 = 318, the bottom 480 - 13 = 467 and the
  // lower pane's top 480 / 2 + 12 = 252. The default rectangles fit the same sums for 160 by 240.
  EXPECT_EQ(SysGetFullPaneRect(), (SysRect{1, 33, 158, 227}));
  EXPECT_EQ(SysGetUpperPaneRect(), (SysRect{1, 33, 158, 128}));
  EXPECT_EQ(SysGetLowerPaneRect(), (SysRect{1, 132, 158, 227}));
  EXPECT_EQ(SysPaneRect(kSysPaneLower, 320, 480), (SysRect{1, 252, 318, 467}));
}

TEST_F(SysInitTest, InitialisationKeepsHistoryScreenAndSecondFlags) {
  Populate();
  // The snapshot is moved out of "system" and back during initialisation, so the lock must survive
  // the move along with the bytes.
  ASSERT_EQ(McsLockVariable("system", "eScreen"), kMcsOk);
  ASSERT_EQ(InitSys(), kMcsOk);

  EXPECT_EQ(Bytes("@APLWORK", "History"), Fill(40, 0x30));
  // "SaveHist", the parked "eScreen" and "StupCPY2" are working copies that exist only while
  // InitSys runs. One left behind would take up memory and could stand in the way of the next run.
  EXPECT_FALSE(Exists("@APLWORK", "SaveHist"));
  EXPECT_EQ(Bytes("system", "eScreen"), Fill(64, 0x80));
  EXPECT_EQ(McsIsVariableLocked("system", "eScreen"), 1);
  EXPECT_FALSE(Exists("@APLWORK", "eScreen"));
  EXPECT_EQ(Bytes("@REV3", "StupFLG2"), Fill(kStupFlag2Count, 1));
  EXPECT_FALSE(Exists("system", "junk"));
  EXPECT_FALSE(Exists("@REV2", "StupCPY2"));
  EXPECT_EQ(McsCheckMemory(), kMcsOk);

  // "StupFLG1" holds the defaults: resetting the flags again changes nothing.
  const ByteVec first = Bytes("system", "StupFLG1");
  ASSERT_EQ(first.size(), 40u);
  EXPECT_NE(first, ByteVec(40, 0xEE));
  StupResetFlags();
  EXPECT_EQ(Bytes("system", "StupFLG1"), first);
}

TEST_F(SysInitTest, WorksWithoutHistoryOrScreen) {
  // Only the freshly formatted store exists here, without even the flag variables. Missing context
  // is no error, and nothing empty is created in its place.
  ASSERT_EQ(InitSys(), kMcsOk);
  EXPECT_FALSE(Exists("@APLWORK", "History"));
  EXPECT_FALSE(Exists("system", "eScreen"));
  EXPECT_FALSE(Exists("@APLWORK", "eScreen"));
  EXPECT_TRUE(Exists("system", "_osver"));
}

TEST_F(SysInitTest, TheRecordHoldsSystemInTheHandheldsOrderAndPutsItBack) {
  Populate();
  ASSERT_EQ(InitSys(), kMcsOk);
  // Saved as the initialisation saves it: with the screen snapshot parked.
  ASSERT_EQ(SysParkSystemVariable("eScreen"), kMcsOk);
  // "num" is a marker for the record: it is deleted further down and can come back only from
  // there.
  Put("system", "num", 1, ByteVec{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x10});
  ASSERT_EQ(SysSaveSystemRecord("@REV2", "InitSys"), kMcsOk);
  uint16_t count = 0;
  // The region has to be read while the snapshot is still parked, because the record was saved in
  // that state and would not match a "system" that contains "eScreen".
  const ByteVec region = SystemRegion(&count);
  ASSERT_EQ(SysUnparkSystemVariable("eScreen"), kMcsOk);

  uint8_t type = 0;
  const ByteVec record = Bytes("@REV2", "InitSys", &type);
  EXPECT_EQ(type, 78);
  // The 12 extra bytes are a 4-byte length in front of the region and an 8-byte trailer behind it.
  // Length and variable count are big-endian, and the trailer's second word is zero.
  ASSERT_EQ(record.size(), region.size() + 12);
  EXPECT_EQ(ByteVec(record.begin(), record.begin() + 4),
            (ByteVec{0, static_cast<uint8_t>(region.size() >> 16), static_cast<uint8_t>(region.size() >> 8),
                     static_cast<uint8_t>(region.size())}));
  EXPECT_EQ(ByteVec(record.end() - 8, record.end()),
            (ByteVec{0, 0, static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count), 0, 0, 0, 0}));
  // The first directory entry's data offset is big-endian in the record.
  EXPECT_EQ(record[4 + 8], 0);
  // Directory entries take 20 bytes each and offsets count from the start of the directory, so the
  // first data follows the last entry: with 3 variables it would begin at 60. Only the lowest byte
  // is compared here.
  EXPECT_EQ(record[4 + 11], static_cast<uint8_t>(count * 20));

  // A later initialisation of the same version puts exactly that back,
  // keeping the screen snapshot.
  Put("system", "extra", 1, Fill(12, 0));
  ASSERT_EQ(McsDeleteVariable("system", "num"), kMcsOk);
  ASSERT_EQ(McsDeleteVariable("system", "eScreen"), kMcsOk);
  Put("system", "eScreen", 83, Fill(32, 0x40));
  // InitSys starts with the new snapshot already parked and must still bring these 32 bytes back,
  // not the 64 that were there before the record was saved.
  ASSERT_EQ(SysParkSystemVariable("eScreen"), kMcsOk);
  ASSERT_EQ(InitSys(), kMcsOk);
  ASSERT_EQ(SysParkSystemVariable("eScreen"), kMcsOk);
  EXPECT_EQ(SystemRegion(), region);
  ASSERT_EQ(SysUnparkSystemVariable("eScreen"), kMcsOk);
  EXPECT_EQ(Bytes("system", "eScreen"), Fill(32, 0x40));
  EXPECT_EQ(Bytes("system", "num"), (ByteVec{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x10}));
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
}

TEST_F(SysInitTest, MalformedRecordsAreRefusedWithSystemIntact) {
  Populate();
  const ByteVec region = SystemRegion();
  const struct {
    uint8_t type;
    ByteVec bytes;
    McsError expected;
  } cases[] = {
      {78, {0, 0, 0, 0}, kMcsErrInternal},                                 // length 0
      {78, {0x7F, 0xFF, 0xFF, 0xF0, 1, 2, 3, 4}, kMcsErrRecordMismatch},   // longer than the record
      {78, {0, 0, 0, 20, 0, 0, 0, 0}, kMcsErrRecordMismatch},              // no room for the trailer
      {78, {0, 0, 0, 6, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, kMcsErrRecordMismatch},  // not whole words
      // One entry whose data offset points far outside the region.
      {78, [] {
         // The record is 36 bytes: a 4-byte length, a 24-byte region and an 8-byte trailer. The
         // region is one 20-byte entry plus 4 data bytes, with the offset at 8, the size at 12,
         // the type at 16 and the folder at 19.
         ByteVec r(4 + 24 + 8, 0);
         r[3] = 24;
         r[4] = 'a';
         r[4 + 8] = 0x7F;  // offset, big-endian
         r[4 + 15] = 4;    // size 4
         r[4 + 16] = 1;
         r[4 + 19] = kMcsFolderSystem;
         r[4 + 24 + 3] = 1;  // count 1
         return r;
       }(),
       kMcsErrRecordMismatch},
      // Well framed, but the directory does not describe the bytes (count 2 of one entry).
      {78, [] {
         // Offset 20 and size 4 fill the 24-byte region exactly, so only the count is wrong: two
         // entries would need 40 bytes for the directory alone.
         ByteVec r(4 + 24 + 8, 0);
         r[3] = 24;
         r[4] = 'a';
         r[4 + 11] = 20;
         r[4 + 15] = 4;
         r[4 + 16] = 1;
         r[4 + 19] = kMcsFolderSystem;
         r[4 + 24 + 3] = 2;
         return r;
       }(),
       kMcsErrRecordMismatch},
      {5, {0, 0, 0, 8, 1, 2, 3, 4}, kMcsErrNotRecord},
  };
  for (const auto& c : cases) {
    // The delete finds nothing on the first round, so its result is ignored. The last case is also
    // too short for its length of 8 but expects the type error, which shows that the type is
    // judged before the framing.
    McsDeleteVariable("@REV2", "InitSys");
    Put("@REV2", "InitSys", c.type, c.bytes);
    EXPECT_EQ(SysRestoreSystemRecord("@REV2", "InitSys"), c.expected) << c.bytes.size();
    EXPECT_EQ(SystemRegion(), region);
  }
  EXPECT_EQ(SysRestoreSystemRecord("@REV2", "missing"), kMcsErrVarNotFound);

  // InitSys then ignores the bad record and initialises.
  ASSERT_EQ(McsDeleteVariable("@REV2", "InitSys"), kMcsOk);
  // Index 4 is the record whose data offset lies far outside its region. InitSys is expected to
  // initialise from scratch and replace it, hence a record longer than 36 bytes afterwards.
  Put("@REV2", "InitSys", 78, cases[4].bytes);
  EXPECT_EQ(InitSys(), kMcsOk);
  EXPECT_FALSE(Exists("system", "junk"));
  EXPECT_GT(Bytes("@REV2", "InitSys").size(), 36u);
}

TEST_F(SysInitTest, AFailedInitialisationPutsTheParkedVariablesBack) {
  Populate();
  // The copy of "StupFLG2" cannot replace a protected leftover.
  Put("@REV2", "StupCPY2", 5, Fill(12, 0));
  ASSERT_EQ(McsSetNoWriteFlag("@REV2", "StupCPY2"), kMcsOk);
  // The error reaches the caller unchanged. History and snapshot are back under their own names,
  // and "junk" shows that "system" had not been reset yet when the copy failed.
  EXPECT_EQ(InitSys(), kMcsErrVarProtected);
  EXPECT_EQ(Bytes("system", "eScreen"), Fill(64, 0x80));
  EXPECT_FALSE(Exists("@APLWORK", "eScreen"));
  EXPECT_EQ(Bytes("@APLWORK", "History"), Fill(40, 0x30));
  EXPECT_FALSE(Exists("@APLWORK", "SaveHist"));
  EXPECT_TRUE(Exists("system", "junk"));
}

TEST_F(SysInitTest, AHistoryThatCannotBeSetAsideStopsTheInitialisationWithNothingLost) {
  // Room to park the screen but none to rename the history through; with the larger history,
  // room enough for the resets, which would delete a history left in its place.
  const struct {
    size_t history;
    uint32_t free;
  } cases[] = {{400, 100}, {8000, 4000}};
  for (const auto& c : cases) {
    // The fixture formats only once per test, so each round needs its own fresh store to get rid
    // of the previous filler and history.
    McsResetStore();
    ASSERT_EQ(McsFormat(), kMcsOk);
    Populate();
    ASSERT_EQ(McsDeleteVariable("@APLWORK", "History"), kMcsOk);
    Put("@APLWORK", "History", 78, Fill(c.history, 0x30));
    const uint32_t free = McsGetFreeSpace();
    // The filler size below is unsigned, so a store with too little room would wrap to a huge
    // number instead of going negative.
    ASSERT_GT(free, c.free + 20);
    // A new variable costs its data plus 20 bytes of directory entry. With 50000 bytes free and
    // 100 wanted, the filler holds 49880 bytes and uses 49900; the next line confirms the
    // remainder.
    Put("main", "filler", 9, ByteVec(free - c.free - 20, 0));
    ASSERT_EQ(McsGetFreeSpace(), c.free);
    const ByteVec system = SystemRegion();

    // The exact error is left open. What counts is that the call fails before anything is lost:
    // history, "system" and the heap check must be as before in both rounds.
    EXPECT_NE(InitSys(), kMcsOk) << c.history;
    EXPECT_EQ(Bytes("@APLWORK", "History"), Fill(c.history, 0x30)) << c.history;
    EXPECT_FALSE(Exists("@APLWORK", "SaveHist")) << c.history;
    EXPECT_EQ(SystemRegion(), system) << c.history;
    EXPECT_FALSE(Exists("@APLWORK", "eScreen")) << c.history;
    EXPECT_EQ(McsCheckMemory(), kMcsOk) << c.history;
  }
}

TEST_F(SysInitTest, RestoringTheContextFallsBackToMain) {
  ASSERT_EQ(McsCreateFolder("work"), kMcsOk);
  ASSERT_EQ(McsCreateFolder("other"), kMcsOk);
  ASSERT_EQ(McsSetCurrentFolder("work"), kMcsOk);
  ASSERT_EQ(SysSaveContext(), kMcsOk);
  ASSERT_EQ(McsSetCurrentFolder("other"), kMcsOk);
  // Restoring consumes the saved context, so "SaveCtxt" must be gone afterwards and a second
  // restore has nothing to act on.
  EXPECT_EQ(SysRestoreContext(), kMcsOk);
  EXPECT_EQ(Current(), "work");
  EXPECT_FALSE(Exists("@REV3", "SaveCtxt"));

  ASSERT_EQ(SysSaveContext(), kMcsOk);
  ASSERT_EQ(McsSetCurrentFolder("other"), kMcsOk);
  // The saved folder disappears between save and restore. The restore still reports success,
  // chooses "main" and removes the saved context, so a stale folder name cannot fail again later.
  ASSERT_EQ(McsDeleteFolder("work"), kMcsOk);
  EXPECT_EQ(SysRestoreContext(), kMcsOk);
  EXPECT_EQ(Current(), "main");
  EXPECT_FALSE(Exists("@REV3", "SaveCtxt"));
  EXPECT_EQ(SysRestoreContext(), kMcsOk);  // nothing saved: nothing changes
  EXPECT_EQ(Current(), "main");
}

TEST_F(SysInitTest, PackModeRoundTrip) {
  Populate();
  ASSERT_EQ(McsCreateFolder("work"), kMcsOk);
  ASSERT_EQ(McsSetCurrentFolder("work"), kMcsOk);
  // Taken with the 64-byte snapshot still in "system"; the test has to rebuild that state before
  // the final comparison.
  const ByteVec region = SystemRegion();

  ASSERT_EQ(SysEnterPackMode(), kMcsOk);
  EXPECT_EQ(Current(), "eNbk");
  EXPECT_FALSE(Exists("system", "junk"));
  EXPECT_TRUE(Exists("@REV2", "PackData"));
  EXPECT_EQ(SysEnterPackMode(), kMcsErrVarNotReplaceable);  // never over a saved "system"
  Put("eNbk", "page", 5, Fill(8, 0));
  ASSERT_EQ(McsDeleteVariable("system", "eScreen"), kMcsOk);
  Put("system", "eScreen", 83, Fill(16, 0x20));  // the packed mode's own screen

  ASSERT_EQ(SysLeavePackMode(), kMcsOk);
  EXPECT_EQ(Current(), "work");
  EXPECT_EQ(McsFindFolder("eNbk"), kMcsErrFolderNotFound);
  // Type 78 covers the saved "PackData" record and type 83 a parked snapshot, so a count of 0
  // shows that leaving cleaned up both.
  EXPECT_EQ(McsCountVariablesOfType("@REV2", 78) + McsCountVariablesOfType("@REV2", 83), 0);
  EXPECT_EQ(Bytes("system", "eScreen"), Fill(16, 0x20));
  ASSERT_EQ(McsDeleteVariable("system", "eScreen"), kMcsOk);
  // The second delete must find nothing, which shows that only one "eScreen" was left in "system".
  ASSERT_EQ(McsDeleteVariable("system", "eScreen"), kMcsErrVarNotFound);
  // Same type, size and bytes as Populate wrote, so the region can match the one from before pack
  // mode byte for byte.
  Put("system", "eScreen", 83, Fill(64, 0x80));
  EXPECT_EQ(SystemRegion(), region);
}

TEST_F(SysInitTest, AFailedEntryIntoPackModeTakesItsStepsBack) {
  Populate();
  ASSERT_EQ(McsCreateFolder("work"), kMcsOk);
  ASSERT_EQ(McsSetCurrentFolder("work"), kMcsOk);
  Put("@REV2", "StupCPY2", 5, Fill(12, 0));
  ASSERT_EQ(McsSetNoWriteFlag("@REV2", "StupCPY2"), kMcsOk);
  const ByteVec region = SystemRegion();
  // The protected copy makes entry fail midway. Everything done up to then must be undone:
  // "system" restored, the folder still "work", and neither "PackData" nor "SaveCtxt" left.
  EXPECT_EQ(SysEnterPackMode(), kMcsErrVarProtected);
  EXPECT_EQ(SystemRegion(), region);
  EXPECT_EQ(Current(), "work");
  EXPECT_FALSE(Exists("@REV2", "PackData"));
  EXPECT_FALSE(Exists("@REV3", "SaveCtxt"));
  ASSERT_EQ(McsClearNoWriteFlag("@REV2", "StupCPY2"), kMcsOk);
  // Entry now succeeds. A "PackData" left by the failed attempt would have been refused here as
  // not replaceable.
  EXPECT_EQ(SysEnterPackMode(), kMcsOk);
}

TEST_F(SysInitTest, SetupFlagBackups) {
  CreateFlagVariables(0x11);
  // With true the first flag variable is backed up as well as the second.
  ASSERT_EQ(SysBackupSetupFlags(true), kMcsOk);
  EXPECT_EQ(Bytes("@REV2", "StupCPY1"), ByteVec(40, 0x11));
  ASSERT_EQ(McsWriteBytes("system", "StupFLG1", 0, 1, "\x22"), kMcsOk);
  ASSERT_EQ(McsWriteBytes("@REV3", "StupFLG2", 0, 1, "\x22"), kMcsOk);
  // With false only "StupFLG2" is written back, but both backups are deleted, so the first one
  // cannot be restored after this call.
  ASSERT_EQ(SysRestoreAndDeleteSetupBackups(false), kMcsOk);
  EXPECT_EQ(Bytes("@REV3", "StupFLG2"), ByteVec(12, 0x11));
  EXPECT_EQ(Bytes("system", "StupFLG1")[0], 0x22);  // the first was not asked for
  EXPECT_FALSE(Exists("@REV2", "StupCPY1"));
  // Flag 40 is the first byte of "StupFLG2", the byte overwritten with 0x22 above, so reading 0x11
  // shows the restore has reached the flag lookup too.
  EXPECT_EQ(StupGetFlag(40), 0x11);
}

int g_answerCalls = 0;
int StoreAnswer(const char* text) {
  ++g_answerCalls;
  EXPECT_STREQ(text, "0");
  // The literal is three characters plus its terminator, which makes the 4 bytes written. The
  // result follows the hook's convention: 0 for stored, 1 for failed.
  return McsWriteVariable("main", "ans", 5, 4, "0\0\0") == kMcsOk ? 0 : 1;
}

TEST_F(SysInitTest, ResettingTheAnswerCanGoUnnoticed) {
  EXPECT_EQ(SysResetAnswer(true), 1);  // no engine: nothing stored
  SysSetAnswerStoreHook(StoreAnswer);
  McsClearChangeBits();
  // The hook writes "ans" through the store as usual, yet change bit 5 stays clear because false
  // asks for the reset to go unnoticed. With true the same write leaves the bit set.
  EXPECT_EQ(SysResetAnswer(false), 0);
  EXPECT_EQ(McsTestAndClearChangeBit(5), 0);
  EXPECT_EQ(SysResetAnswer(true), 0);
  EXPECT_EQ(McsTestAndClearChangeBit(5), 1);
  // The first call ran without a hook and is not counted, which leaves the two made after it was
  // installed.
  EXPECT_EQ(g_answerCalls, 2);
}

}}  // namespace
