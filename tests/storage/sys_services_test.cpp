// System services: busy state, error messages, boxes, clearing all variables, lists, presentation files.
#include "storage/sys_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "store_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// The boxes asked for, and the answer the next ones get.
std::vector<SysMessageBox> g_boxes;
// These globals outlive a test, so the fixture puts them back to "OK" and no typed text before
// each one.
int g_answer = kSysBoxOk;
std::string g_typed;

// The typed text is delivered even when the answer is a cancel, so the tests can show that the
// calling service discards it.
int RecordingBox(const SysMessageBox& box) {
  g_boxes.push_back(box);
  if (box.input) *box.input = g_typed;
  return g_answer;
}

class SysServicesTest : public StoreServicesTest {
 protected:
  // Resetting the system state drops any installed box hook. A test that does not call Record
  // therefore runs as if there were no window system.
  void SetUp() override {
    StoreServicesTest::SetUp();
    SysResetState();
    g_boxes.clear();
    g_answer = kSysBoxOk;
    g_typed.clear();
  }
  void TearDown() override {
    SysResetState();
    StoreServicesTest::TearDown();
  }
  static void Record() { SysSetMessageBoxHook(RecordingBox); }
  static void Put(const char* folder, const char* name, uint8_t type, uint32_t size = 12) {
    const std::vector<uint8_t> data(size, 0x11);
    ASSERT_EQ(McsWriteVariable(folder, name, type, size, data.data()), kMcsOk) << folder << "/" << name;
  }
};

TEST_F(SysServicesTest, ErrorCodesMapToTheirMessages) {
  // Codes 3, 71, 134 and 143 have no message of their own and fall back to 415, as do -1 and 1000
  // from outside the range.
  const int rows[][2] = {{0, 0},     {1, 376},    {3, 415},    {29, 457},   {47, 357},   {67, 121},
                         {71, 415},  {120, 430},  {134, 415},  {135, 1002}, {142, 1408}, {143, 415},
                         {-1, 415},  {1000, 415}};
  for (const auto& row : rows) EXPECT_EQ(SysErrorMessageId(row[0]), row[1]) << row[0];
  // Every listed code has a text of its own; the unlisted ones share 415.
  int listed = 0;
  for (int code = 1; code <= 142; ++code) {
    if (SysErrorMessageId(code) == 415) continue;
    ++listed;
    EXPECT_STRNE(MsgGetText(SysErrorMessageId(code)), "") << code;
  }
  // Of the codes 1 to 142, 117 are listed and 25 fall back. The total has to be updated whenever a
  // code gains or loses its own message.
  EXPECT_EQ(listed, 117);
  EXPECT_STREQ(MsgGetText(SysErrorMessageId(29)), "Timed out.\x0dThe end condition was not satisfied.");
}

TEST_F(SysServicesTest, BusyPairCountsOnceAndClearsTheBreakRequest) {
  // The first call returns the starting minute and also keeps it in the state; a call while
  // already busy returns the flag 1 instead. Callers cannot treat every result as a time.
  const uint8_t minute = SysBeginBusy();
  EXPECT_LT(minute, 60);
  EXPECT_EQ(SysState().startMinute, minute);
  EXPECT_LT(SysState().startSecond, 60);
  EXPECT_EQ(SysGetBusyCount(), 1u);
  EXPECT_EQ(SysBeginBusy(), 1);  // already busy: the flag
  EXPECT_EQ(SysGetBusyCount(), 1u);

  SysSetBreakRequest(1);
  // The result tells whether anything was busy. The break request is cleared either way, so an old
  // request cannot stop the next operation.
  EXPECT_EQ(SysEndBusy(), 1);
  EXPECT_EQ(SysGetBreakRequest(), 0);
  SysSetBreakRequest(1);
  EXPECT_EQ(SysEndBusy(), 0);  // nothing running
  EXPECT_EQ(SysGetBreakRequest(), 0);

  // An exchange returns the value it replaces: 0 before the 5 is stored, then the 5 itself.
  EXPECT_EQ(SysExchangeBreakRequest(5), 0);
  EXPECT_EQ(SysExchangeBreakRequest(0), 5);
  EXPECT_EQ(SysGetDiagnosticMode(), 0);
  EXPECT_EQ(StubReturnZero(), 0);
}

TEST_F(SysServicesTest, BoxesCarryTheirTextsAndStyles) {
  Record();
  // The code is shown as eight hexadecimal digits, so 4660 becomes 0x00001234.
  EXPECT_EQ(SysShowExceptionError(4660), kSysBoxOk);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].title, "ERROR!");
  EXPECT_EQ(g_boxes[0].firstLine, "ErrorCode = 0x00001234");
  EXPECT_EQ(g_boxes[0].text, "Exception Error Occurred.");
  EXPECT_EQ(g_boxes[0].style, kSysBoxStyleError);
  // Code 0 opens no box in either function, but the results differ: 0 here and kSysBoxOk from
  // SysShowError below.
  EXPECT_EQ(SysShowExceptionError(0), 0);
  EXPECT_EQ(g_boxes.size(), 1u);

  // Code 47 maps to message 357, whose text is expected here. The second argument of 1 adds the
  // option flag to the box.
  SysShowError(47, 1);
  EXPECT_EQ(g_boxes.back().text, "Locked or Protected");
  EXPECT_EQ(g_boxes.back().flags, kSysBoxFlagOption);
  EXPECT_EQ(SysShowError(0, 0), kSysBoxOk);
  EXPECT_EQ(g_boxes.size(), 2u);

  SysConfirmClearAll();
  EXPECT_EQ(g_boxes.back().title, "Clear All");
  EXPECT_EQ(g_boxes.back().text, "Are you sure?");
  EXPECT_EQ(g_boxes.back().style, kSysBoxStyleConfirm);

  SysShowLowMemoryBox();
  EXPECT_EQ(g_boxes.back().text, "Insufficient System Memory to Run\xEE\x8F");
}

// While a box is open, the inner error must return kSysBoxOk without reaching the hook. If it did
// reach the hook, this function would call itself without end.
int NestingBox(const SysMessageBox& box) {
  g_boxes.push_back(box);
  // An error raised from inside the open box's message loop.
  EXPECT_EQ(SysShowError(2, 0), kSysBoxOk);
  // Cancel differs from the inner kSysBoxOk, so the test can tell that the outer call returns its
  // own box's answer.
  return kSysBoxCancel;
}

std::string g_stored;

// Appends each report, so one string shows how many arrived, in what order and with which
// arguments.
void RecordStored(const char* folder, const char* name, uint32_t tag) {
  g_stored += std::string(folder) + "/" + name + ":" + std::to_string(tag) + ";";
}

TEST_F(SysServicesTest, SavedVariablesReachTheInstalledHookOnly) {
  g_stored.clear();
  SysNotifyVariableStored("main", "nobody", 1);  // no hook: nothing happens
  // Installing a hook returns the one it replaces: nullptr the first time, RecordStored when it is
  // removed below. A caller can use this to put the earlier hook back.
  EXPECT_EQ(SysSetVariableStoredHook(RecordStored), nullptr);
  SysNotifyVariableStored("main", "sheet", 1598899027);
  EXPECT_EQ(g_stored, "main/sheet:1598899027;");
  EXPECT_EQ(SysSetVariableStoredHook(nullptr), &RecordStored);
  SysNotifyVariableStored("main", "later", 2);
  EXPECT_EQ(g_stored, "main/sheet:1598899027;");
}

TEST_F(SysServicesTest, ErrorBoxesDoNotNest) {
  SysSetMessageBoxHook(NestingBox);
  EXPECT_EQ(SysShowError(44, 0), kSysBoxCancel);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].text, "Division by 0");
  // The flag has to be cleared when the outer box closes; left set, it would suppress later error
  // boxes.
  EXPECT_FALSE(SysState().errorBoxOpen);
}

TEST_F(SysServicesTest, WithoutAWindowSystemNothingIsConfirmed) {
  Put("main", "a", 1);
  EXPECT_EQ(SysShowError(2, 0), kSysBoxClosed);
  // Without a hook the answer is kSysBoxClosed, which does not count as consent, so nothing is
  // deleted and "a" survives.
  EXPECT_EQ(SysConfirmClearAllVariables(), 0);
  EXPECT_TRUE(Exists("main", "a"));
  char buffer[16] = "old";
  EXPECT_EQ(SysInputText("Name:", buffer, 8, 0), kSysBoxClosed);
  EXPECT_STREQ(buffer, "old");
}

TEST_F(SysServicesTest, NamesAreCheckedWithABox) {
  Record();
  char good[16] = "abc";
  EXPECT_EQ(SysCheckNameWithMessage(good), 0);
  EXPECT_TRUE(g_boxes.empty());
  const struct {
    const char* name;
    const char* message;
  } bad[] = {{"", "Invalid Name"}, {"ninechars", "Name is up to 8 bytes."}, {"sin", "Reserved Name or System Variable"}};
  for (const auto& row : bad) {
    char name[16] = {};
    std::strcpy(name, row.name);
    EXPECT_EQ(SysCheckNameWithMessage(name), 1) << row.name;
    EXPECT_EQ(g_boxes.back().title, "Invalid Name");
    // The rejected name is shown on the first line and the reason below it. The three rows cover
    // an empty name, nine bytes against a limit of eight, and a reserved name.
    EXPECT_EQ(g_boxes.back().firstLine, row.name);
    EXPECT_EQ(g_boxes.back().text, row.message);
  }
}

TEST_F(SysServicesTest, InputTextTakesATypedTextCutOnACharacter) {
  Record();
  char buffer[8] = "old";
  g_typed = "abcd\xEC\x41z";  // 7 bytes, a two-byte character at 4
  // A plain cut at 5 bytes would keep \xEC without its second byte, so the text is shortened to
  // the 4 bytes in front of that character.
  EXPECT_EQ(SysInputText("Name:", buffer, 5, 0), kSysBoxOk);
  EXPECT_EQ(g_boxes.back().text, "Name:");
  EXPECT_EQ(g_boxes.back().inputLimit, 5);
  EXPECT_STREQ(buffer, "abcd");
  g_typed.clear();
  // Confirming an empty entry is reported as kSysBoxClosed and keeps the old text, so kSysBoxOk
  // means the buffer was filled.
  EXPECT_EQ(SysInputText("Name:", buffer, 5, 0), kSysBoxClosed);
  EXPECT_STREQ(buffer, "abcd");
  g_typed = "x";
  g_answer = kSysBoxCancel;
  EXPECT_EQ(SysInputText("Name:", buffer, 5, 0), kSysBoxCancel);
  EXPECT_STREQ(buffer, "abcd");
}

TEST_F(SysServicesTest, TheNameEntryIsTitledAndNeverOverrunsItsCallersBuffer) {
  Record();
  char name[9] = "old";
  g_typed = "abc";
  // The limit of 8 counts characters, while the last argument gives the buffer in bytes including
  // the terminator. Both are needed because a character can take two bytes.
  EXPECT_EQ(SysNameDialog("Rename", "Name:", name, 8, 1, sizeof name), kSysBoxOk);
  ASSERT_FALSE(g_boxes.empty());
  EXPECT_EQ(g_boxes.back().title, "Rename");
  EXPECT_EQ(g_boxes.back().text, "Name:");
  EXPECT_EQ(g_boxes.back().inputLimit, 8);
  EXPECT_TRUE(g_boxes.back().inputLimitInCharacters);
  EXPECT_EQ(g_boxes.back().inputMode, 1);
  EXPECT_STREQ(name, "abc");
  // Eight two-byte characters fill a field of 8 characters with 16 bytes:
  // refused with the name box, the buffer and its neighbours untouched.
  struct {
    // The two arrays lie next to each other, so a write past the 9 bytes of the name would show up
    // in "xyz".
    char name[9] = "keep";
    char after[4] = "xyz";
  } guarded;
  g_typed.clear();
  for (int i = 0; i < 8; ++i) g_typed += "\xEC\x41";
  g_boxes.clear();
  // The 16 bytes and a terminator need 17 where 9 are available. The name is refused whole, not
  // cut.
  EXPECT_EQ(SysNameDialog("Rename", "Name:", guarded.name, 8, 0, sizeof guarded.name), kSysBoxClosed);
  EXPECT_STREQ(guarded.name, "keep");
  EXPECT_STREQ(guarded.after, "xyz");
  // The list was emptied before the call, so the two boxes are the entry itself and then the
  // refusal.
  ASSERT_EQ(g_boxes.size(), 2u);
  EXPECT_EQ(g_boxes[1].title, "Invalid Name");
  EXPECT_EQ(g_boxes[1].text, "Name is up to 8 bytes.");
  // Exactly what fits is taken whole; empty and cancelled leave the buffer.
  g_typed = "abcdefgh";
  // Eight bytes plus the terminator use all 9, the largest name that fits.
  EXPECT_EQ(SysNameDialog("", "Name:", guarded.name, 8, 0, sizeof guarded.name), kSysBoxOk);
  EXPECT_STREQ(guarded.name, "abcdefgh");
  g_typed.clear();
  EXPECT_EQ(SysNameDialog("", "Name:", guarded.name, 8, 0, sizeof guarded.name), kSysBoxClosed);
  g_typed = "q";
  g_answer = kSysBoxCancel;
  EXPECT_EQ(SysNameDialog("", "Name:", guarded.name, 8, 0, sizeof guarded.name), kSysBoxCancel);
  EXPECT_STREQ(guarded.name, "abcdefgh");
}

TEST_F(SysServicesTest, FittedTextEndsWithTheEllipsis) {
  // Every byte counts as 6 wide, so the two-byte ellipsis takes 12.
  const SysTextWidth sixEach = [](std::string_view t) { return static_cast<int>(t.size()) * 6; };
  EXPECT_EQ(SysFitText("abc", 18, sixEach), "abc");
  // The text needs 36 of the 30 available. After 12 for the ellipsis 18 remain, enough for three
  // letters. In the next case those 18 would end inside the two-byte character, so only "ab"
  // stays.
  EXPECT_EQ(SysFitText("abcdef", 30, sixEach), "abc\xEE\x8F");
  // A two-byte character is never split.
  EXPECT_EQ(SysFitText("ab\xEC\x41xyz", 30, sixEach), "ab\xEE\x8F");
  // The ellipsis is returned even where it does not fit, so the result can be wider than the width
  // asked for.
  EXPECT_EQ(SysFitText("abcdef", 0, sixEach), "\xEE\x8F");
}

TEST_F(SysServicesTest, ClearAllVariablesKeepsWhatItMustAndGoesPastALockedOne) {
  ASSERT_EQ(McsCreateFolder("Presystm"), kMcsOk);
  ASSERT_EQ(McsCreateFolder("work"), kMcsOk);
  Put("main", "aa", 1);       // a locked number first in the directory
  Put("main", "bb", 1);
  Put("main", "cc", 5, 8);
  Put("main", "prog", 71);    // programs, records, pictures stay
  Put("main", "rec", 78);
  // "FilNumbr" has type 5 like "cc", which is cleared, so its name and not its type must protect
  // it.
  Put("main", "FilKanri", 10, 8);
  Put("main", "FilNumbr", 5, 4);
  Put("work", "m", 12, 8);
  Put("library", "lib", 18, 8);
  Put("Presystm", "x", 1);
  ASSERT_EQ(McsLockVariable("main", "aa"), kMcsOk);

  // The error from the locked "aa" is returned only after the rest has been cleared. A failure
  // here therefore does not mean that nothing was deleted.
  EXPECT_EQ(SysClearAllVariables(), kMcsErrVarLocked);
  for (const char* kept : {"aa", "prog", "rec", "FilKanri", "FilNumbr"}) EXPECT_TRUE(Exists("main", kept)) << kept;
  for (const char* gone : {"bb", "cc"}) EXPECT_FALSE(Exists("main", gone)) << gone;
  EXPECT_FALSE(Exists("work", "m"));
  EXPECT_FALSE(Exists("library", "lib"));
  // The number "x" has the same type as the deleted "bb" and survives because of its folder.
  EXPECT_TRUE(Exists("Presystm", "x"));

  Record();
  // The box is answered with OK, so the 0 comes from the clearing itself. Once "aa" is unlocked
  // the same call returns 1.
  EXPECT_EQ(SysConfirmClearAllVariables(), 0);  // "aa" is still there
  EXPECT_EQ(g_boxes.back().title, "Clear All Variables");
  ASSERT_EQ(McsUnlockVariable("main", "aa"), kMcsOk);
  EXPECT_EQ(SysConfirmClearAllVariables(), 1);
  EXPECT_FALSE(Exists("main", "aa"));
}

TEST_F(SysServicesTest, FunctionNamesCarryTheirFolderOutsideTheCurrentOne) {
  ASSERT_EQ(McsCreateFolder("work"), kMcsOk);
  Put("main", "f", 72);
  Put("main", "n", 1);
  Put("work", "g", 72);
  Put("work", "h", 72);
  const std::vector<char> names = SysListFunctionNames();
  // Three functions plus one empty slot that ends the list. "n" is left out because its type is 1
  // and not 72.
  ASSERT_EQ(names.size(), 4u * kSysListSlot);
  EXPECT_STREQ(names.data(), "f");
  EXPECT_STREQ(names.data() + kSysListSlot, "work\\g");
  EXPECT_STREQ(names.data() + 2 * kSysListSlot, "work\\h");
  EXPECT_EQ(names[3 * kSysListSlot], 0);

  std::vector<char> slots(3 * kSysListSlot, 0);
  ASSERT_EQ(McsSetCurrentFolder("work"), kMcsOk);
  // The result counts the names written to the slots. With "work" as the current folder "g" comes
  // back without a prefix, and a missing folder gives 0 instead of an error.
  EXPECT_EQ(SysListVariablesOfType("work", 72, slots.data()), 2);
  EXPECT_STREQ(slots.data(), "g");
  EXPECT_EQ(SysListVariablesOfType("nofolder", 72, slots.data()), 0);
}

TEST_F(SysServicesTest, PresentationFileTable) {
  CreateFlagVariables(0);
  StupLoadFlags();
  ASSERT_EQ(McsCreateFolder("Presystm"), kMcsOk);
  Put("Presystm", "PreFilNo", 5, 4);
  ASSERT_EQ(McsCreateList("Presystm", "PreFiles", 12, 2, 5), kMcsOk);
  // Eleven characters and the terminator fill the 12-byte element. Only the first 8 bytes are the
  // name, so "xyz" must not appear in what is read back.
  const char entry[12] = "slides01xyz";
  ASSERT_EQ(McsSetListElement("Presystm", "PreFiles", 12, 1, 5, entry), kMcsOk);

  StupSetFlag(46, 1);
  McsClearChangeBits();
  // The number 255 is stored like any other but turns flag 46 off, while 3 turns it on again
  // below. Change bit 0 must stay clear after the write.
  EXPECT_EQ(PresSetFileNumber(255), 1);
  EXPECT_EQ(StupGetFlag(46), 0);
  EXPECT_EQ(McsTestAndClearChangeBit(0), 0);
  uint8_t number = 0;
  EXPECT_EQ(PresGetFileNumber(&number), 1);
  EXPECT_EQ(number, 255);
  EXPECT_EQ(PresSetFileNumber(3), 1);
  EXPECT_EQ(StupGetFlag(46), 1);

  char out[9];
  EXPECT_EQ(PresReadFileEntry(1, out), 1);
  EXPECT_STREQ(out, "slides01");
  // Entry 2 exists in the list but was not filled, and -1 lies outside it; both give 0.
  EXPECT_EQ(PresReadFileEntry(2, out), 0);
  EXPECT_EQ(PresReadFileEntry(-1, out), 0);

  ASSERT_EQ(McsCreateFolder("talk"), kMcsOk);
  // The empty folder does not qualify; it does once it holds both "FilKanri" and "FilNumbr".
  EXPECT_EQ(PresIsPresentationFolder("talk"), 0);
  ASSERT_EQ(McsCreateList("talk", "FilKanri", 12, 1, 5), kMcsOk);
  Put("talk", "FilNumbr", 5, 4);
  EXPECT_EQ(PresIsPresentationFolder("talk"), 1);
  EXPECT_EQ(PresIsPresentationFolder("nofolder"), 0);
  EXPECT_EQ(PresFolderIsLocked("talk"), 0);
  ASSERT_EQ(McsLockVariable("talk", "FilNumbr"), kMcsOk);
  // Locking "FilNumbr" alone is enough for the whole folder to count as locked.
  EXPECT_EQ(PresFolderIsLocked("talk"), 1);
}

}}  // namespace
