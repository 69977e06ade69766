// Folders, local levels and the resolution of variables named without a folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "storage/mcs_folder.h"
#include "mcs_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using McsFolderTest = McsTest;

// Indexes 3 to 89 are open to new folders, which makes 87: folders 1 and 2 exist already and the
// local levels start at 90. After the table is full, deleting "u10" frees index 13, and the next
// folder gets it.
TEST_F(McsFolderTest, CreateUntilTheTableIsFull) {
  for (int i = 0; i < 87; ++i) {
    int index = 0;
    std::string name = "u";
    name += std::to_string(i);
    ASSERT_EQ(McsCreateFolder(name.c_str(), &index), kMcsOk);
    EXPECT_EQ(index, 3 + i);
  }
  // The refused create must not leave a half-written entry, so the whole image is compared.
  const auto before = Snapshot();
  EXPECT_EQ(McsCreateFolder("extra"), kMcsErrFolderTableFull);
  EXPECT_EQ(Snapshot(), before);
  ASSERT_EQ(McsDeleteFolder("u10"), kMcsOk);
  int index = 0;
  ASSERT_EQ(McsCreateFolder("again", &index), kMcsOk);
  EXPECT_EQ(index, 13);  // the lowest free index
  EXPECT_EQ(McsCreateFolder("again"), kMcsErrFolderExists);
  EXPECT_EQ(McsCreateFolder(""), kMcsErrInvalidName);
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
}

// The order of the checks matters when several reasons apply, because just one code comes back.
// The current folder is refused though it is empty, and a locked folder that also holds a variable
// is reported as locked.
TEST_F(McsFolderTest, DeleteErrors) {
  for (const char* reserved : {"main", "@APLWORK", "system", "@LOCAL5", "library", "@REV1"}) {
    EXPECT_EQ(McsDeleteFolder(reserved), kMcsErrFolderReserved) << reserved;
  }
  EXPECT_EQ(McsDeleteFolder("nothere"), kMcsErrFolderNotFound);
  EXPECT_EQ(McsDeleteFolder(""), kMcsErrInvalidName);
  ASSERT_EQ(McsCreateFolder("f"), kMcsOk);
  ASSERT_EQ(McsSetCurrentFolder("f"), kMcsOk);
  EXPECT_EQ(McsDeleteFolder("f"), kMcsErrFolderCurrent);  // even empty
  ASSERT_EQ(McsSetCurrentFolder("main"), kMcsOk);
  ASSERT_EQ(Write("f", "x"), kMcsOk);
  EXPECT_EQ(McsDeleteFolder("f"), kMcsErrFolderNotEmpty);
  ASSERT_EQ(McsLockFolder("f"), kMcsOk);
  EXPECT_EQ(McsDeleteFolder("f"), kMcsErrFolderLocked);
  EXPECT_EQ(McsRenameFolder("f", "g"), kMcsErrFolderLocked);
  // Deleting with contents gets past both the lock and the variable that stopped the plain delete.
  ASSERT_EQ(McsDeleteFolderAndContents("f"), kMcsOk);
  EXPECT_EQ(McsFindFolder("f"), kMcsErrFolderNotFound);
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
}

TEST_F(McsFolderTest, RenameAndCurrent) {
  ASSERT_EQ(McsCreateFolder("f"), kMcsOk);
  ASSERT_EQ(McsCreateFolder("g"), kMcsOk);
  // The new name is looked up among the existing folders, the renamed one included, so renaming a
  // folder to its own name counts as a clash.
  EXPECT_EQ(McsRenameFolder("f", "f"), kMcsErrFolderExists);
  EXPECT_EQ(McsRenameFolder("f", "g"), kMcsErrFolderExists);
  EXPECT_EQ(McsRenameFolder("main", "x"), kMcsErrFolderReserved);
  EXPECT_EQ(McsRenameFolder("f", ""), kMcsErrInvalidName);
  EXPECT_EQ(McsRenameFolder("nothere", "x"), kMcsErrFolderNotFound);
  ASSERT_EQ(Write("f", "p"), kMcsOk);
  // One variable marked this way blocks the rename of its folder until the flag is cleared.
  McsSetVariableFlags("f", "p", kMcsNoAccess);
  EXPECT_EQ(McsRenameFolder("f", "h"), kMcsErrFolderHasProtected);
  McsSetVariableFlags("f", "p", 0);
  // Clears what the earlier writes may have set, so the 1 read below comes from the rename.
  McsClearChangeBits();
  ASSERT_EQ(McsRenameFolder("f", "h"), kMcsOk);
  EXPECT_EQ(McsTestAndClearChangeBit(0), 1);
  // The variables stay with the folder and are reached under its new name.
  EXPECT_EQ(McsFindVariable("h", "p"), kMcsOk);

  EXPECT_EQ(McsSetCurrentFolder("@APLWORK"), kMcsErrFolderReserved);
  EXPECT_EQ(McsSetCurrentFolder("@LOCAL1"), kMcsErrFolderReserved);
  EXPECT_EQ(McsSetCurrentFolder("system"), kMcsErrFolderReserved);
  EXPECT_EQ(McsSetCurrentFolder("nothere"), kMcsErrFolderNotFound);
  int index = 0;
  ASSERT_EQ(McsSetCurrentFolder("h", nullptr, &index), kMcsOk);
  char name[kMcsNameBufferSize];
  McsGetCurrentFolder(name);
  EXPECT_STREQ(name, "h");
  ASSERT_EQ(McsSetCurrentFolder("main"), kMcsOk);
  McsGetCurrentFolder(name, nullptr, &index);
  EXPECT_STREQ(name, "main");
  EXPECT_EQ(index, 2);
}

// Folder names keep 8 characters, so the 10-character name is found by its first 8. The buffer is
// filled with x beforehand so that a missing terminator would show up in the comparison.
TEST_F(McsFolderTest, EightByteFolderNameComesBackTerminated) {
  ASSERT_EQ(McsCreateFolder("abcdefghij"), kMcsOk);
  ASSERT_EQ(McsSetCurrentFolder("abcdefgh"), kMcsOk);
  char name[kMcsNameBufferSize];
  std::memset(name, 'x', sizeof name);
  McsGetCurrentFolder(name);
  EXPECT_STREQ(name, "abcdefgh");
}

// Locking a folder also locks its variables, and two calls differ in how they treat a protected
// one. McsLockFolder skips it and succeeds. McsLockFolderAndVars stops there with an error and
// keeps what it has locked so far.
TEST_F(McsFolderTest, LocksAndMarks) {
  ASSERT_EQ(McsCreateFolder("f"), kMcsOk);
  for (const char* n : {"a", "b", "c"}) ASSERT_EQ(Write("f", n), kMcsOk);
  McsSetVariableFlags("f", "b", kMcsNoWrite);
  ASSERT_EQ(McsLockFolder("f"), kMcsOk);
  EXPECT_EQ(McsIsVariableLocked("f", "a"), 1);
  EXPECT_EQ(McsIsVariableLocked("f", "b"), 0);  // protected ones are left alone
  EXPECT_EQ(McsIsVariableLocked("f", "c"), 1);
  ASSERT_EQ(McsUnlockFolder("f"), kMcsOk);
  EXPECT_EQ(McsIsVariableLocked("f", "a"), 0);

  // The variables are visited in the order a, b, c. The folder itself and a are locked by the time
  // b stops the call, and c is never reached.
  EXPECT_EQ(McsLockFolderAndVars("f"), kMcsErrVarProtected);
  uint8_t flags = 0;
  McsGetFolderFlags("f", &flags);
  EXPECT_EQ(flags & kMcsLocked, kMcsLocked);
  EXPECT_EQ(McsIsVariableLocked("f", "a"), 1);  // before the protected one
  EXPECT_EQ(McsIsVariableLocked("f", "c"), 0);  // after it
  McsSetVariableFlags("f", "b", 0);
  ASSERT_EQ(McsUnlockFolderAndVars("f"), kMcsOk);
  EXPECT_EQ(McsIsVariableLocked("f", "a"), 0);

  ASSERT_EQ(McsSetFolderMark80("f"), kMcsOk);
  McsGetFolderFlags("f", &flags);
  // Compared as a whole value, so this also shows that the folder's lock is gone.
  EXPECT_EQ(flags, kMcsMark80);
  McsGetVariableFlags("f", "c", &flags);
  EXPECT_EQ(flags, kMcsMark80);
  // This works on the variables' marks; the folder's own mark has a separate call, used further
  // down.
  ASSERT_EQ(McsClearFolderVarsMark80("f"), kMcsOk);
  McsGetVariableFlags("f", "c", &flags);
  EXPECT_EQ(flags, 0);
  McsSetMark80AllFolders();
  McsGetVariableFlags("f", "a", &flags);
  EXPECT_EQ(flags, kMcsMark80);
  McsGetFolderFlags("main", &flags);  // the folders' own ticks too
  EXPECT_EQ(flags & kMcsMark80, kMcsMark80);
  McsClearMark80AllFolders();
  McsGetVariableFlags("f", "a", &flags);
  EXPECT_EQ(flags, 0);
  McsGetFolderFlags("main", &flags);
  EXPECT_EQ(flags & kMcsMark80, 0);
  ASSERT_EQ(McsClearFolderMark80("f"), kMcsOk);
  ASSERT_EQ(McsSetFolderMark40("f"), kMcsOk);
  ASSERT_EQ(McsSetFolderMark40("main"), kMcsOk);
  McsClearAllFolderMarks40();
  McsGetFolderFlags("f", &flags);
  EXPECT_EQ(flags, 0);
  // Bits can also be stored directly, here two at once.
  EXPECT_EQ(McsSetFolderFlags("f", 0x81), kMcsOk);
  EXPECT_EQ(McsGetFolderFlags("nothere", &flags), kMcsErrFolderNotFound);

  // The comparison is case-sensitive: "main" is reserved, "MAIN" is free for use.
  EXPECT_EQ(McsIsReservedFolderName("main"), 1);
  EXPECT_EQ(McsIsReservedFolderName("eNbk"), 1);
  EXPECT_EQ(McsIsReservedFolderName("MAIN"), 0);
  EXPECT_EQ(McsIsReservedFolderName("f"), 0);
}

// Clearing ignores the locks and the write protection of the variables and of the folder. Folders
// 1 and 134 hold data with different fill bytes, so damage done while memory is closed up would
// show in either.
TEST_F(McsFolderTest, ClearFolderRemovesLockedAndProtected) {
  ASSERT_EQ(McsCreateFolder("f"), kMcsOk);
  ASSERT_EQ(Write("@APLWORK", "w", 8, 1, 0x44), kMcsOk);
  ASSERT_EQ(Write("system", "s", 8, 1, 0x55), kMcsOk);
  for (const char* n : {"a", "b", "c"}) ASSERT_EQ(Write("f", n), kMcsOk);
  McsLockVariable("f", "a");
  McsSetNoWriteFlag("f", "b");
  McsLockFolder("f");
  const uint32_t top = Top();
  ASSERT_EQ(McsClearFolder("f"), kMcsOk);
  // Each variable gives back its 20-byte entry and 12 data bytes, so top falls by 96.
  EXPECT_EQ(Top(), top - 3 * 32);
  EXPECT_EQ(McsFindVariable("f", "a"), kMcsErrVarNotFound);
  EXPECT_EQ(Bytes("@APLWORK", "w"), std::vector<uint8_t>(8, 0x44));
  EXPECT_EQ(Bytes("system", "s"), std::vector<uint8_t>(8, 0x55));
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
  // Clearing a folder that is already empty succeeds.
  EXPECT_EQ(McsClearFolder("f"), kMcsOk);
  EXPECT_EQ(McsClearFolder("nothere"), kMcsErrFolderNotFound);
}

// Local levels use the fixed folders "@LOCAL1" to "@LOCAL40", at indexes 90 to 129. The header's
// localLevel counts the open ones, and opening or closing a level changes that count without
// creating or deleting a folder.
TEST_F(McsFolderTest, LocalLevels) {
  char name[kMcsNameBufferSize];
  int level = 0;
  EXPECT_EQ(McsGetLocalFolderName(&level, name), kMcsErrNoLocalLevel);
  EXPECT_EQ(McsPopLocalFolder(0), kMcsErrNoLocalLevel);
  EXPECT_EQ(McsDeclareLocalVariable("x"), kMcsErrNoLocalLevel);
  for (int i = 1; i <= 40; ++i) {
    int previous = -1, index = 0;
    ASSERT_EQ(McsPushLocalFolder(name, &previous, &index), kMcsOk);
    EXPECT_EQ(previous, i - 1);
    EXPECT_EQ(index, 89 + i);
    EXPECT_EQ(std::string(name), "@LOCAL" + std::to_string(i));
  }
  const auto before = Snapshot();
  EXPECT_EQ(McsPushLocalFolder(name), kMcsErrLocalLevelsFull);
  EXPECT_EQ(Snapshot(), before);

  // On input 0 asks for the innermost open level, and the call writes back its number. Other
  // values choose a level directly, and 41 is out of range.
  level = 0;
  ASSERT_EQ(McsGetLocalFolderName(&level, name), kMcsOk);
  EXPECT_EQ(level, 40);
  EXPECT_STREQ(name, "@LOCAL40");
  level = 41;
  EXPECT_EQ(McsGetLocalFolderName(&level, name), kMcsErrFolderIndex);
  EXPECT_EQ(McsPopLocalFolder(41), kMcsErrFolderIndex);
  // A number above 40 is turned into 0 in the name and is not reported as an error.
  McsMakeLocalFolderName(name, 41);
  EXPECT_STREQ(name, "@LOCAL0");

  // A declared local holds the "unset" error value; declaring again keeps its value.
  int index = 0;
  ASSERT_EQ(McsDeclareLocalVariable("x", &level, &index), kMcsOk);
  EXPECT_EQ(level, 40);
  EXPECT_EQ(index, 129);
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(McsFindVariable("@LOCAL40", "x", &type, nullptr, &data, &size), kMcsOk);
  DecimalNumber unset{};
  BcdSetError(31, &unset);
  EXPECT_EQ(type, 1);
  ASSERT_EQ(size, 12u);
  EXPECT_EQ(std::memcmp(data, unset.bytes, 12), 0);
  // Changes the first bytes of x, so a second declaration that set the value again would be
  // noticed by the read below.
  ASSERT_EQ(McsWriteBytes("@LOCAL40", "x", 0, 4, "abcd"), kMcsOk);
  ASSERT_EQ(McsDeclareLocalVariable("x"), kMcsOk);
  EXPECT_EQ(Bytes("@LOCAL40", "x")[0], 'a');

  // An explicit level is cleared but stays open; level 0 closes the innermost.
  ASSERT_EQ(Write("@LOCAL3", "y"), kMcsOk);
  ASSERT_EQ(McsPopLocalFolder(3), kMcsOk);
  EXPECT_EQ(McsFindVariable("@LOCAL3", "y"), kMcsErrVarNotFound);
  EXPECT_EQ(McsGetHeader()->localLevel, 40);
  // Closing a level also removes its variables, so x cannot turn up again when level 40 is next
  // opened.
  ASSERT_EQ(McsPopLocalFolder(0), kMcsOk);
  EXPECT_EQ(McsGetHeader()->localLevel, 39);
  EXPECT_EQ(McsFindVariable("@LOCAL40", "x"), kMcsErrVarNotFound);
  // Level 1 is an outer one here, so this shows that clearing reaches beyond the innermost level.
  ASSERT_EQ(Write("@LOCAL1", "z"), kMcsOk);
  McsClearLocalFolders();
  EXPECT_EQ(McsGetHeader()->localLevel, 0);
  EXPECT_EQ(McsFindVariable("@LOCAL1", "z"), kMcsErrVarNotFound);
  EXPECT_EQ(McsCheckMemory(), kMcsOk);
}

// "@LOCAL1" is folder 90. Folder entries are 16 bytes long and run downwards from offset 2400,
// which puts this one at 2400 - 16 * 90 = 960, and the digit of its name is byte 6. The push must
// find the folder before it raises the level, or the level would stay open without one.
TEST_F(McsFolderTest, ALocalLevelWhoseFolderIsMissingIsNotOpened) {
  // A damaged image whose "@LOCAL1" entry lost its name.
  McsCurrentImage()[960 + 6] = 'X';
  const auto before = Snapshot();
  EXPECT_EQ(McsPushLocalFolder(), kMcsErrFolderNotFound);
  EXPECT_EQ(McsGetHeader()->localLevel, 0);
  EXPECT_EQ(Snapshot(), before);
}

// Keeps the folder name together with the result code, because resolution answers through the
// buffer it is given. The name is of use when the result is kMcsOk.
struct Resolved {
  McsError result;
  std::string folder;
};

// An empty folder lets the resolver choose one and write its name into f, while a given folder
// limits the search to that one. The zeroed buffers matter: copying 8 characters of a long name
// adds no terminator, and the zero behind them serves as one.
Resolved Fetch(const char* name, const char* folder = "") {
  char f[kMcsNameBufferSize] = {}, n[kMcsNameBufferSize] = {};
  std::strncpy(f, folder, 8);
  std::strncpy(n, name, 8);
  const McsError e = McsResolveFetchFolder(f, n);
  return {e, f};
}

// The folder is left empty here, so the answer is always the resolver's own choice.
Resolved Store(const char* name) {
  char f[kMcsNameBufferSize] = {}, n[kMcsNameBufferSize] = {};
  std::strncpy(n, name, 8);
  const McsError e = McsResolveStoreFolder(f, n);
  return {e, f};
}

// A fetch without a folder looks in the innermost local level, then in the current folder and in
// "library". A store goes to the local level if the variable already exists there and otherwise to
// the current folder, so storing x creates a separate copy in "main" and leaves the library one
// alone.
TEST_F(McsFolderTest, FetchAndStoreResolution) {
  ASSERT_EQ(Write("library", "x"), kMcsOk);
  Resolved r = Fetch("x");
  EXPECT_EQ(r.result, kMcsOk);
  EXPECT_EQ(r.folder, "library");
  r = Store("x");
  EXPECT_EQ(r.result, kMcsOk);
  EXPECT_EQ(r.folder, "main");
  EXPECT_EQ(Fetch("none").result, kMcsErrVarNotFound);
  EXPECT_EQ(Fetch("x", "main").result, kMcsErrVarNotFound);
  EXPECT_EQ(Fetch("x", "nofolder").result, kMcsErrVarNotFound);  // a folder's failure too
  EXPECT_EQ(Fetch("x", "library").result, kMcsOk);

  // Two levels open, "a" only in level 1: only the innermost level is searched.
  ASSERT_EQ(McsPushLocalFolder(), kMcsOk);
  ASSERT_EQ(McsPushLocalFolder(), kMcsOk);
  ASSERT_EQ(Write("@LOCAL1", "a"), kMcsOk);
  EXPECT_EQ(Fetch("a").result, kMcsErrVarNotFound);
  ASSERT_EQ(Write("main", "a"), kMcsOk);
  EXPECT_EQ(Fetch("a").folder, "main");
  ASSERT_EQ(Write("@LOCAL2", "a"), kMcsOk);
  EXPECT_EQ(Fetch("a").folder, "@LOCAL2");
  EXPECT_EQ(Store("a").folder, "@LOCAL2");
  EXPECT_EQ(Store("b").folder, "main");
  // With this set a store must hit a variable that exists in the innermost level. b is not there
  // and is refused, where before it went to "main"; a is there and still resolves.
  McsGetHeader()->storeLocalOnly = 1;
  EXPECT_EQ(Store("b").result, kMcsErrStoreLocalOnly);
  EXPECT_EQ(Store("a").result, kMcsOk);
  McsGetHeader()->storeLocalOnly = 0;

  char f[kMcsNameBufferSize] = {}, n[kMcsNameBufferSize] = "a";
  EXPECT_EQ(McsFindResolvedVariable(f, n), -1);
  char f2[kMcsNameBufferSize] = {}, n2[kMcsNameBufferSize] = "x";
  EXPECT_EQ(McsFindResolvedVariable(f2, n2), 0);
}

// The system variable xmin is kept in "system" under a two-byte name. The resolver rewrites both
// buffers, so n must be writable. A variable spelled xmin in "main" does not hide it: the fill
// bytes 1 and 2 tell which of the two was found.
TEST_F(McsFolderTest, SystemVariablesResolveToTheSystemFolder) {
  ASSERT_EQ(Write("main", "xmin", 12, 1, 1), kMcsOk);
  ASSERT_EQ(Write("system", "\xE4\x1A", 12, 1, 2), kMcsOk);
  char f[kMcsNameBufferSize] = {}, n[kMcsNameBufferSize] = "xmin";
  uint8_t* data = nullptr;
  ASSERT_EQ(McsResolveFetchFolder(f, n, nullptr, nullptr, &data), kMcsOk);
  EXPECT_STREQ(f, "system");
  EXPECT_STREQ(n, "\xE4\x1A");
  EXPECT_EQ(data[0], 2);
  Resolved r = Store("xmin");
  EXPECT_EQ(r.folder, "system");
}

TEST_F(McsFolderTest, NumbersThroughResolution) {
  DecimalNumber seven, back;
  BcdFromDigit(&seven, 7);
  char f[kMcsNameBufferSize] = {}, n[kMcsNameBufferSize] = "n";
  ASSERT_EQ(McsStoreNumber(f, n, &seven), kMcsOk);
  EXPECT_STREQ(f, "main");
  // f now holds "main", so a fresh empty buffer is used to make the fetch resolve the name by
  // itself.
  char f2[kMcsNameBufferSize] = {};
  ASSERT_EQ(McsFetchNumber(f2, n, &back), kMcsOk);
  EXPECT_EQ(std::memcmp(back.bytes, seven.bytes, 12), 0);

  DecimalNumber z[2];
  BcdFromDigit(&z[0], 1);
  BcdFromDigit(&z[1], 2);
  char f3[kMcsNameBufferSize] = {}, n3[kMcsNameBufferSize] = "z";
  ASSERT_EQ(McsStoreComplex(f3, n3, z), kMcsOk);
  char f4[kMcsNameBufferSize] = {};
  // A complex value is a pair of numbers and is not cut down to its first part; the fetch refuses
  // it by type.
  EXPECT_EQ(McsFetchNumber(f4, n3, &back), kMcsErrNotNumber);
  // The type is right but a number is 12 bytes long, so the size is checked separately and has its
  // own code.
  ASSERT_EQ(Write("main", "odd", 16, 1), kMcsOk);
  char f5[kMcsNameBufferSize] = {}, n5[kMcsNameBufferSize] = "odd";
  EXPECT_EQ(McsFetchNumber(f5, n5, &back), kMcsErrNumberSize);
}

}}  // namespace
