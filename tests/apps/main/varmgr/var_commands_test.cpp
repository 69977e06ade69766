// The variable and folder commands run as a program runs them, the mapping of
// store results, and the writable system-variable check against the token
// table.
#include "apps/main/varmgr/var_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/main/varmgr/var_listing.h"
#include "cas/core/app_store.h"
#include "cas/core/cas_globals.h"
#include "numtext/prgtext.h"
#include "numtext/tokens.h"
#include "program/prg_run.h"
#include "program/prg_run_state.h"
#include "storage/mcs_check.h"
#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"

namespace { inline namespace TLX_UNITY_ID {

// Runs variable and folder commands as small programs against a freshly formatted store, then
// checks the run's code and what the store holds. A source text is packed into a program variable,
// converted and run by Run, while Call goes straight to a handler with argument text the converter
// might not let through. The last tests need no store: they check the table from store results to
// interpreter codes and the set of system-variable tokens that may be written. A run that reaches
// its end gives 106, whereas a handler called directly gives 0.
constexpr int kFinished = 106;

class VarCommandsTest : public ::testing::Test {
 protected:
  // Each test starts with an empty formatted store, a reset engine and run state, and no pending
  // break request, so nothing from an earlier program can affect its codes.
  void SetUp() override {
    InstallHandheldSoftware();
    McsResetStore();
    ASSERT_EQ(McsFormat(), kMcsOk);
    CasResetEngineForTest();
    PrgResetRunState();
    SysSetBreakRequest(0);
  }
  void TearDown() override {
    // The memory check has to come before the reset, since it judges the store as the test's
    // commands left it.
    EXPECT_EQ(McsCheckMemory(), kMcsOk);
    PrgResetRunState();
    McsResetStore();
  }

  // Writes the lines (joined by line ends) as a program of "main", converts
  // and runs it: the run's code (106 when it ran to its end).
  static int Run(const std::string& source) {
    // The zero bytes are added as characters because a plain literal would end at the first one.
    // "NewFolder user" has 14 characters, so the text is 16 bytes here and p becomes 17, which
    // counts the 0xFF added next. Padding then brings it to 20, and with the 12-byte header the
    // variable takes 32.
    std::string text = std::string(1, '\0') + source + '\0';
    const uint32_t p = static_cast<uint32_t>(text.size()) + 1;
    text += '\xFF';
    while (text.size() % 4) text += '\x11';
    std::vector<uint8_t> data(12 + text.size());
    const uint32_t zero = 0, field = 1;
    std::memcpy(&data[0], &p, 4);
    std::memcpy(&data[4], &zero, 4);
    std::memcpy(&data[8], &field, 4);
    std::memcpy(&data[12], text.data(), text.size());
    // A run that fails in conversion returns early and leaves its program behind, so any old one
    // is removed first. The result is ignored because there is usually nothing to delete.
    McsDeleteVariable("main", "prog");
    if (McsWriteVariable("main", "prog", 71, static_cast<uint32_t>(data.size()), data.data()) != kMcsOk) return -1;
    int unchanged = 0;
    // Adding 1000 keeps a conversion failure apart from the codes of the run itself, just as -1
    // marks a failed write.
    if (int c = PrgTokenizeVariable("main", "prog", &unchanged)) return 1000 + c;
    std::vector<uint8_t> result(kPrgResultBufferSize);
    int line = 0;
    const int code = PrgRunProgram("main", "prog", result.data(), &line);
    McsDeleteVariable("main", "prog");
    return code;
  }

  // Writes 12 zero bytes, as type 1 unless told otherwise. A failed ASSERT here leaves only this
  // function, not the calling test, so the message names the variable concerned.
  static void Put(const char* folder, const char* name, uint8_t type = 1) {
    const uint8_t zero[12] = {};
    ASSERT_EQ(McsWriteVariable(folder, name, type, sizeof zero, zero), kMcsOk) << folder << "\\" << name;
  }
  static bool Exists(const char* folder, const char* name) { return McsFindVariable(folder, name) == kMcsOk; }
  // The two placeholder texts keep a missing variable apart from one that gives no text, and keep
  // a null pointer out of the string. A stored string comes back with its quotes, hence the
  // escaped quotes in the checks.
  static std::string Text(const char* folder, const char* name) {
    if (!Exists(folder, name)) return "<none>";
    const char* text = CasApiVarToText(folder, name);
    return text ? text : "<no text>";
  }
  static std::string Current() {
    char name[9] = {};
    McsGetCurrentFolder(name);
    return name;
  }
};

TEST_F(VarCommandsTest, FolderCommands) {
  // Deleting a folder that does not exist is no error, and neither is creating one that does, as
  // with "user" below.
  EXPECT_EQ(Run("DelFolder nothere"), kFinished);
  EXPECT_EQ(Run("DelFolder system"), 47);
  ASSERT_EQ(McsCreateFolder("user"), kMcsOk);
  EXPECT_EQ(Run("NewFolder user"), kFinished);
  EXPECT_EQ(Run("NewFolder main"), 35);
  EXPECT_EQ(Run("NewFolder library"), 35);
  EXPECT_EQ(Run("NewFolder system"), 35);
  // The folder did not exist before: SetFolder creates it and then makes it current.
  EXPECT_EQ(Run("SetFolder fresh"), kFinished);
  EXPECT_EQ(McsFindFolder("fresh"), kMcsOk);
  EXPECT_EQ(Current(), "fresh");
  EXPECT_EQ(Run("SetFolder library"), 111);
  EXPECT_EQ(Run("SetFolder system"), 111);
  EXPECT_EQ(Current(), "fresh");
  EXPECT_EQ(Run("SetFolder main,old"), kFinished);
  EXPECT_EQ(Current(), "main");
  // The previous folder's name is stored after the switch, so the variable lands in "main" and not
  // in "fresh".
  EXPECT_EQ(Text("main", "old"), "\"fresh\"");
  EXPECT_EQ(Run("GetFolder where"), kFinished);
  EXPECT_EQ(Text("main", "where"), "\"main\"");
  // A folder that holds variables stays; the current folder cannot go.
  Put("user", "v");
  EXPECT_EQ(Run("DelFolder user"), 59);
  EXPECT_EQ(Run("DelFolder main"), 47);
  // Both commands run in one program, so "fresh" is the current folder when its deletion is
  // refused with 67. Deleting "main" gives 47 instead.
  EXPECT_EQ(Run("SetFolder fresh\rDelFolder fresh"), 67);
  EXPECT_EQ(Run("SetFolder main\rLockFolder user"), kFinished);
  // Locking a folder shows on the variables inside it, and unlocking clears them again.
  EXPECT_EQ(McsIsVariableLocked("user", "v"), 1);
  EXPECT_EQ(Run("UnlockFolder user"), kFinished);
  EXPECT_EQ(McsIsVariableLocked("user", "v"), 0);
  EXPECT_EQ(Run("LockFolder nothere"), 111);
  EXPECT_EQ(Run("LockFolder system"), 111);
}

// Run forms that did not come from the converter (files, the link) may hold
// any argument count: the handlers refuse what they cannot take.
int Call(int (*handler)(const char**), const std::string& arguments) {
  // The extra zero is part of the string, so two zero bytes follow the arguments. The handler
  // moves the pointer along as it reads; only its return code is of interest here.
  const std::string text = arguments + std::string(1, '\0');
  const char* position = text.c_str();
  return handler(&position);
}

TEST_F(VarCommandsTest, ArgumentsMissingOrTooMany) {
  Put("main", "a");
  const struct {
    int (*handler)(const char**);
    const char* arguments;
    int code;
  } rows[] = {
      {PrgDelFolder, "", 2},         {PrgDelFolder, " a,b", 2},      {PrgNewFolder, " x,y", 2},
      {PrgGetType, " a", 2},         {PrgCopyVar, " a", 2},          {PrgMoveVar, " a,main", 2},
      {PrgRename, " a", 2},          {PrgDelVar, " a,,b", 2},        {PrgSetFolder, " x,y,z", 2},
      {PrgClearAZ, " ,main", 2},     {PrgGetFolder, "", 2},          {PrgLock, "", 2},
      {PrgRename, " a,b,c", 2},      {PrgDelVar, " sin", 47},        {PrgRename, " a,sin", 35},
      {PrgClearAZ, " nothere", 111}, {PrgCopyVar, " a,b,c", 2},      {PrgNewFolder, " sin", 35},
      {PrgDelVar, " a[1]", 38},      {PrgMoveVar, " a,main,system", 109},
  };
  // The argument text is printed on a mismatch, since the code alone would not tell which row
  // failed.
  for (const auto& row : rows) EXPECT_EQ(Call(row.handler, row.arguments), row.code) << row.arguments;
  // None of the refused calls may have had an effect: a is still there, b was not made by the
  // renames, and folder x does not exist.
  EXPECT_TRUE(Exists("main", "a"));
  EXPECT_FALSE(Exists("main", "b"));
  EXPECT_EQ(McsFindFolder("x"), kMcsErrFolderNotFound);
  // 100 names: refused before the first is deleted.
  std::string names = " a";
  // The list starts with a and adds n2 to n100, which makes 100 names. As a comes first, its
  // survival shows that the count is checked before any deletion.
  for (int i = 2; i <= 100; ++i) names += ",n" + std::to_string(i);
  EXPECT_EQ(Call(PrgDelVar, names), 2);
  EXPECT_TRUE(Exists("main", "a"));
  // Cutting at the last comma drops n100 and leaves 99 names, the largest count accepted. Only a
  // exists; the missing ones are passed over without error.
  names.resize(names.rfind(','));
  EXPECT_EQ(Call(PrgDelVar, names), 0);
  EXPECT_FALSE(Exists("main", "a"));
}

TEST_F(VarCommandsTest, DelVarRuns99NamesAndStopsAtAFailure) {
  Put("main", "keep");
  Put("main", "n1");
  std::string names;
  // Builds n1 to n99 with a comma before all but the first. Just n1 exists in the store, so the
  // run also has to get past 98 missing names.
  for (int i = 1; i <= 99; ++i) names += (i > 1 ? "," : "") + std::string("n") + std::to_string(i);
  EXPECT_EQ(Run("DelVar " + names), kFinished);
  EXPECT_FALSE(Exists("main", "n1"));
  // The names before a locked one are done, the ones after it are not.
  Put("main", "a");
  Put("main", "b");
  Put("main", "c");
  ASSERT_EQ(McsLockVariable("main", "b"), kMcsOk);
  // The lock on b stops the command with 47: a is already gone and is not restored, and c is never
  // reached.
  EXPECT_EQ(Run("DelVar a,b,c"), 47);
  EXPECT_FALSE(Exists("main", "a"));
  EXPECT_TRUE(Exists("main", "b"));
  EXPECT_TRUE(Exists("main", "c"));
  EXPECT_EQ(Run("DelVar missing"), kFinished);
  EXPECT_EQ(Run("Unlock b\rDelVar b,c"), kFinished);
  EXPECT_FALSE(Exists("main", "c"));
}

TEST_F(VarCommandsTest, DelVarOfSystemNamesEmptiesTheListsAndNotes) {
  // A system variable is stored under its two token bytes, here 0xE45D, which the token table
  // further down names list1.
  ASSERT_EQ(McsCreateList("system", "\xE4\x5D", 12, 2, 1), kMcsOk);  // list1
  Put("system", "\xE4\x5C");                                          // ConicsEq
  EXPECT_EQ(Run("DelVar list1,ConicsEq"), kFinished);
  uint32_t count = 99;
  // The list itself must survive with no elements, so finding it still succeeds. Starting count at
  // 99 makes sure the 0 was written by the call.
  EXPECT_EQ(McsGetListLength("system", "\xE4\x5D", &count), kMcsOk);
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(Exists("system", "\xE4\x5C"));
  EXPECT_EQ(PrgSysVarsChanged(), 1);
  // Being writable does not make a name deletable: the token check below admits xmin, yet DelVar
  // refuses it.
  EXPECT_EQ(Run("DelVar xmin"), 47);
}

TEST_F(VarCommandsTest, CopyMoveRenameLockAndTypes) {
  Put("main", "src");
  // The literal holds a, b, the written zero and its own terminator, which gives the 4 bytes
  // stored.
  ASSERT_EQ(McsWriteVariable("main", "dst", 5, 4, "ab\0"), kMcsOk);  // a string
  EXPECT_EQ(Run("CopyVar src,dst"), kFinished);
  uint8_t type = 0;
  ASSERT_EQ(McsFindVariable("main", "dst", &type), kMcsOk);
  // The copy replaced the type along with the contents: dst was of type 5 before.
  EXPECT_EQ(type, 1);
  ASSERT_EQ(McsLockVariable("main", "dst"), kMcsOk);
  EXPECT_EQ(Run("CopyVar src,dst"), 47);
  // Copying a variable onto itself ends normally, and the move to its own folder below must not
  // lose the variable either.
  EXPECT_EQ(Run("CopyVar src,src"), kFinished);
  EXPECT_EQ(Run("CopyVar nothing,x"), 65);
  EXPECT_FALSE(Exists("main", "x"));

  EXPECT_EQ(Run("MoveVar src,main,main"), kFinished);
  EXPECT_TRUE(Exists("main", "src"));
  ASSERT_EQ(McsCreateFolder("other"), kMcsOk);
  EXPECT_EQ(Run("MoveVar src,main,other"), kFinished);
  EXPECT_FALSE(Exists("main", "src"));
  EXPECT_TRUE(Exists("other", "src"));
  // The variable src has already left "main" and the target folder is missing too; the code is the
  // one CopyVar gave for a missing source.
  EXPECT_EQ(Run("MoveVar src,main,nothere"), 65);

  EXPECT_EQ(Run("Rename other\\src,moved"), kFinished);
  // The new name has no folder of its own, so the variable stays in the folder it was renamed
  // from.
  EXPECT_TRUE(Exists("other", "moved"));
  Put("main", "one");
  EXPECT_EQ(Run("Rename one,dst"), 24);

  // One program locks, asks and unlocks, which shows that GetType can read a locked variable. A
  // missing name is answered with "NONE" rather than an error.
  EXPECT_EQ(Run("Lock one\rGetType one,t\rGetType nothing,u\rUnlock one"), kFinished);
  EXPECT_EQ(McsIsVariableLocked("main", "one"), 0);
  EXPECT_EQ(Text("main", "t"), "\"NUM\"");
  EXPECT_EQ(Text("main", "u"), "\"NONE\"");
}

TEST_F(VarCommandsTest, ClearAZDeletesTheOneLetterNamesOnly) {
  Put("main", "a");
  Put("main", "Z");
  Put("main", "ab");
  // Both cases of a letter count as one-letter names, so a and Z go while ab stays.
  EXPECT_EQ(Run("Clear_a_z"), kFinished);
  EXPECT_FALSE(Exists("main", "a"));
  EXPECT_FALSE(Exists("main", "Z"));
  EXPECT_TRUE(Exists("main", "ab"));
  ASSERT_EQ(McsCreateFolder("f"), kMcsOk);
  Put("f", "q");
  EXPECT_EQ(Run("Clear_a_z f"), kFinished);
  EXPECT_FALSE(Exists("f", "q"));
  // The folder is empty by now, and finding nothing to delete still counts as a normal end.
  EXPECT_EQ(Run("Clear_a_z f"), kFinished);
}

TEST(VarCommandErrors, StoreResultsMapToTheInterpreterCodes) {
  const struct {
    int store, code;
  } rows[] = {{0, 0},     {0x30, 65}, {0x31, 24}, {0x32, 47}, {0x35, 47}, {0x46, 47}, {0x47, 47},
              {0x33, 32}, {0x34, 64}, {0x49, 64}, {0x3F, 35}, {0x4F, 35}, {0x40, 111}, {0x41, 38},
              {0x42, 66}, {0x43, 91}, {0x45, 59}, {0x48, 67}, {0x50, 4},  {0x53, 4},  {0x5F, 4},
              {0x44, 104}, {0x54, 104}, {0xF0, 104}};
  // Several store results share a code, such as 0x32, 0x35, 0x46 and 0x47, which all give 47. On a
  // mismatch the store result is printed in decimal, so 0x30 appears as 48.
  for (const auto& row : rows) EXPECT_EQ(PrgMapVarCommandError(row.store), row.code) << row.store;
}

// The Part's names of the admitted tokens, as the token table should give them.
struct Admitted {
  uint16_t token;
  // A hex escape takes in all hex digits that follow it, so a name with a capital E right after
  // such a byte has to be written as two joined literals.
  const char* name;
};

TEST(SystemVariableCheck, AdmitsExactlyTheSettableTokens) {
  EXPECT_EQ(PrgCheckSystemVariableToken(0xE41A), 0);   // xmin
  EXPECT_EQ(PrgCheckSystemVariableToken(0xE4CF), 47);  // ans
  EXPECT_EQ(PrgCheckSystemVariableToken(0xE40F), 47);
  EXPECT_EQ(PrgCheckSystemVariableToken(0xE4DB), 47);
  EXPECT_EQ(PrgCheckSystemVariableToken(0x0000), 47);
  EXPECT_EQ(PrgCheckSystemVariableToken(0xFFFF), 47);
  int admitted = 0;
  // The counter is an int because a 16-bit one would wrap from 0xFFFF to 0 and the loop would
  // never end. Each admitted token adds one, so the total of 62 also catches an admission outside
  // the rows above.
  for (int t = 0; t <= 0xFFFF; ++t) admitted += PrgCheckSystemVariableToken(static_cast<uint16_t>(t)) == 0;
  EXPECT_EQ(admitted, 62);
}

TEST(SystemVariableCheck, EveryAdmittedTokenIsASystemVariableOfTheTokenTable) {
  // The token table names each admitted token; it holds no writability of
  // its own, so the set is compared with its system variables and names.
  const Admitted named[] = {
      {0xE410, "xmin3D"},  {0xE41A, "xmin"},    {0xE425, "yfact"},   {0xE42C, "FStart"},  {0xE42E, "FStep"},
      {0xE445, "SqStart"}, {0xE446, "SqEnd"},   {0xE45C, "ConicsEq"}, {0xE45D, "list1"}, {0xE462, "list6"},
      {0xE494, "HStart"},  {0xE495, "HStep"},   {0xE4D0, "ydot"},    {0xE4D7, "smin3D"},  {0xE4DA, "tmax3D"},
      {0xE437, "a\xEC\xFE\xEC\xFA\xEC\xF1"},    {0xE452, "a\xEC\xFEStart"}, {0xE455, "a\xEC\xFE" "E"},
  };
  for (const Admitted& row : named) {
    // The buffer is cleared for each token, so a shorter name cannot keep the tail of a longer
    // one.
    char name[kTokenNameMax + 1] = {};
    ASSERT_TRUE(TokenToName(row.token, name)) << std::hex << row.token;
    EXPECT_STREQ(name, row.name) << std::hex << row.token;
  }
  std::vector<int> outsideTable;
  for (int t = 0xE400; t <= 0xE4FF; ++t) {
    // Only admitted tokens go on to the table check. They must have a name and belong to the
    // system-variable class, and those that do not are collected for the check at the end.
    if (PrgCheckSystemVariableToken(static_cast<uint16_t>(t)) != 0) continue;
    char name[kTokenNameMax + 1] = {};
    if (!TokenToName(static_cast<uint16_t>(t), name) || TokenClass(static_cast<uint16_t>(t)) != kTokClassSystemVar)
      outsideTable.push_back(t);
  }
  EXPECT_TRUE(outsideTable.empty());
}

}}  // namespace
