// The Variable Manager's commands on main memory: the loops over ticked
// folders and variables with their boxes, creating and renaming with the
// reasons of a refusal, and copies under a type filter.
#include "apps/main/varmgr/var_operations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "storage/mcs_check.h"
#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/sys_services.h"

namespace { inline namespace TLX_UNITY_ID {

// Holds its own copies of the texts, so boxes can still be compared after the command that showed
// them has returned. The equality operator lets whole sequences be compared, order included.
struct ShownBox {
  std::string title, firstLine, text;
  int style;
  bool operator==(const ShownBox& o) const {
    return title == o.title && firstLine == o.firstLine && text == o.text && style == o.style;
  }
};
std::vector<ShownBox> g_shown;
// Answers for the coming boxes, taken from the front, one for each box shown. When none are left,
// Record answers OK.
std::vector<int> g_answers;
// The text put into any box that has an input field. It stays set, so two entries in a row receive
// the same name.
std::string g_typed;

// Stands in for the message box: it notes what would be shown, fills in the typed text and answers
// at once. Input is filled before the answer is chosen, so a box answered with Cancel has received
// the text too.
int Record(const SysMessageBox& box) {
  g_shown.push_back({box.title, box.firstLine, box.text, box.style});
  if (box.input) *box.input = g_typed;
  if (g_answers.empty()) return kSysBoxOk;
  const int answer = g_answers.front();
  g_answers.erase(g_answers.begin());
  return answer;
}

class VarOperationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallHandheldSoftware();
    McsResetStore();
    ASSERT_EQ(McsFormat(), kMcsOk);
    MsgResetState();
    // These globals outlive a test, so boxes or answers left by an earlier one would otherwise
    // spoil the next.
    g_shown.clear();
    g_answers.clear();
    g_typed.clear();
    SysSetMessageBoxHook(Record);
  }
  void TearDown() override {
    SysSetMessageBoxHook(nullptr);
    EXPECT_EQ(McsCheckMemory(), kMcsOk);
    McsResetStore();
  }
  static void Put(const char* folder, const char* name) {
    const uint8_t zero[12] = {};
    ASSERT_EQ(McsWriteVariable(folder, name, 1, sizeof zero, zero), kMcsOk);
  }
  static bool Exists(const char* folder, const char* name) { return McsFindVariable(folder, name) == kMcsOk; }
  static std::vector<VarMgrFolderRecord> Folders() {
    // The listing writes into a buffer of full size, which is then cut to the number of records
    // returned, so size() can serve as the count argument.
    std::vector<VarMgrFolderRecord> records(kVarMgrFolderListBytes / sizeof(VarMgrFolderRecord));
    const int n = VarMgrListStoreFolders(reinterpret_cast<uint8_t*>(records.data()), 0);
    records.resize(static_cast<size_t>(n));
    return records;
  }
};

TEST_F(VarOperationsTest, DeletingTickedFoldersGoesOnPastALockedVariable) {
  ASSERT_EQ(McsCreateFolder("f1"), kMcsOk);
  ASSERT_EQ(McsCreateFolder("f2"), kMcsOk);
  Put("f1", "v");
  Put("f1", "u");
  Put("f2", "w");
  ASSERT_EQ(McsLockVariable("f1", "v"), kMcsOk);
  ASSERT_EQ(McsSetFolderMark80("f1"), kMcsOk);
  ASSERT_EQ(McsSetFolderMark80("f2"), kMcsOk);
  // The records are a snapshot that carries the tick flags, so they must be listed after the
  // folders are marked.
  const std::vector<VarMgrFolderRecord> records = Folders();
  VarMgrDeleteFolders(records.data(), static_cast<int>(records.size()), "");
  // The confirmation comes first. In f1 the locked v is refused and u is deleted, so the folder
  // cannot go and gets a box of its own. Deleting f2 needs no box.
  const std::vector<ShownBox> expected = {
      {"Delete", "", "Delete folders?", 0x422},
      {"Can't Delete", "f1\\v", "Locked or Protected", 0x422},
      {"Can't Delete", "f1", "Not an Empty Folder", 0x422},
  };
  EXPECT_EQ(g_shown, expected);
  EXPECT_TRUE(Exists("f1", "v"));
  EXPECT_FALSE(Exists("f1", "u"));
  EXPECT_EQ(McsFindFolder("f2"), kMcsErrFolderNotFound);

  // Cancel in the item box ends the command before the next folder.
  ASSERT_EQ(McsCreateFolder("f3"), kMcsOk);
  ASSERT_EQ(McsSetFolderMark80("f1"), kMcsOk);
  ASSERT_EQ(McsSetFolderMark80("f3"), kMcsOk);
  g_shown.clear();
  // OK answers the confirmation and Cancel the box for the locked f1\v. That makes two boxes, with
  // no "Not an Empty Folder" box, and f3, which sorts after f1, is not reached.
  g_answers = {kSysBoxOk, kSysBoxCancel};
  const std::vector<VarMgrFolderRecord> again = Folders();
  VarMgrDeleteFolders(again.data(), static_cast<int>(again.size()), "");
  EXPECT_EQ(g_shown.size(), 2u);
  EXPECT_EQ(McsFindFolder("f3"), kMcsOk);
  // A cancelled confirmation does nothing.
  g_answers = {kSysBoxCancel};
  VarMgrDeleteFolders(again.data(), static_cast<int>(again.size()), "f3");
  EXPECT_EQ(McsFindFolder("f3"), kMcsOk);
}

TEST_F(VarOperationsTest, TheCurrentFolderLosesItsVariablesButStays) {
  ASSERT_EQ(McsCreateFolder("cur"), kMcsOk);
  Put("cur", "x");
  ASSERT_EQ(McsSetCurrentFolder("cur"), kMcsOk);
  ASSERT_EQ(McsSetFolderMark80("cur"), kMcsOk);
  const std::vector<VarMgrFolderRecord> records = Folders();
  VarMgrDeleteFoldersConfirmed(records.data(), static_cast<int>(records.size()), "");
  // The confirmed variant asks no question first, so the refusal is the only box. The variable is
  // gone all the same: contents are deleted before the folder itself is refused.
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].firstLine, "cur");
  EXPECT_EQ(g_shown[0].text, "Current Folder");
  EXPECT_FALSE(Exists("cur", "x"));
  EXPECT_EQ(McsFindFolder("cur"), kMcsOk);
}

TEST_F(VarOperationsTest, CreatingAndRenamingShowTheReasons) {
  // Nine bytes hold a name of eight characters and its terminator.
  char library[9] = "library";
  EXPECT_EQ(VarMgrCreateFolderNamed(library), 0);
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0], (ShownBox{"Can't Create", "library", "Reserved Name or System Variable", 0x22}));
  // Through the name entry.
  g_shown.clear();
  // Record copies this into the entry box, so both calls below type "made": the first creates the
  // folder and the second meets it.
  g_typed = "made";
  EXPECT_EQ(VarMgrCreateFolder(), 1);
  EXPECT_EQ(McsFindFolder("made"), kMcsOk);
  EXPECT_EQ(g_shown[0].title, "Create Folder");
  EXPECT_EQ(VarMgrCreateFolder(), 0);  // exists now
  // The entry box is recorded too, so the refusal is the last box, not the first.
  EXPECT_EQ(g_shown.back().text, "This name already exists.");

  Put("main", "a");
  Put("main", "b");
  g_shown.clear();
  char taken[9] = "b";
  EXPECT_EQ(VarMgrRenameVariableTo("main", "a", taken), 0);
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0], (ShownBox{"Can't Rename", "b", "This name already exists.", 0x22}));
  char fresh[9] = "c";
  EXPECT_EQ(VarMgrRenameVariableTo("main", "a", fresh), 1);
  EXPECT_TRUE(Exists("main", "c"));
  // "sin" is a function name and is refused as reserved. The variable must keep its old name after
  // a refusal.
  char bad[9] = "sin";
  g_shown.clear();
  EXPECT_EQ(VarMgrRenameVariableTo("main", "c", bad), 0);
  EXPECT_EQ(g_shown.at(0).text, "Reserved Name or System Variable");
  EXPECT_TRUE(Exists("main", "c"));
}

TEST_F(VarOperationsTest, CopyingUnderAFilterCopiesOnlyTheTickedRowsItShows) {
  ASSERT_EQ(McsCreateFolder("src"), kMcsOk);
  ASSERT_EQ(McsCreateFolder("dst"), kMcsOk);
  ASSERT_EQ(McsCreateList("src", "l1", 12, 1, 1), kMcsOk);
  ASSERT_EQ(McsCreateList("src", "l2", 12, 1, 1), kMcsOk);
  ASSERT_EQ(McsCreateList("src", "l3", 12, 1, 1), kMcsOk);
  Put("src", "n");
  for (const char* name : {"l1", "l2", "n"}) ASSERT_EQ(McsSetVarMark80("src", name), kMcsOk);
  VarMgrVarList list;
  // The list filter leaves rows l1, l2 and l3. The variable n is ticked but has no row, and l3 has
  // a row but no tick, so the count is 2 and neither of them may be copied.
  VarMgrListVariables(&list, "src", kVarFilterList);
  EXPECT_EQ(VarMgrCountMarkedVars(list, nullptr), 2);
  VarMgrTransferVariables("src", list, "", "dst", false);
  EXPECT_TRUE(Exists("dst", "l1"));
  EXPECT_TRUE(Exists("dst", "l2"));
  EXPECT_FALSE(Exists("dst", "l3"));
  EXPECT_FALSE(Exists("dst", "n"));
  EXPECT_TRUE(Exists("src", "l1"));
  EXPECT_TRUE(g_shown.empty());
  // A locked variable of that name in the target refuses the move.
  ASSERT_EQ(McsLockVariable("dst", "l1"), kMcsOk);
  // The last argument turns the copy into a move. The locked dst\l1 keeps l1 in the source, but
  // the loop goes on: l2 replaces the unlocked copy in the target without a box and leaves the
  // source.
  VarMgrTransferVariables("src", list, "", "dst", true);
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0], (ShownBox{"Can't Move", "l1", "Locked or Protected", 0x422}));
  EXPECT_TRUE(Exists("src", "l1"));
  EXPECT_FALSE(Exists("src", "l2"));
  // Choosing the folder itself does nothing.
  VarMgrTransferVariables("src", list, "", "src", true);
  EXPECT_TRUE(Exists("src", "l1"));
}

TEST_F(VarOperationsTest, LockingTheCursorFolderSetsOnlyItsOwnFlag) {
  ASSERT_EQ(McsCreateFolder("f"), kMcsOk);
  Put("f", "v");
  // With no records and a count of 0 there are no ticks, so the command falls back on the cursor
  // folder named here.
  VarMgrLockFolders(nullptr, 0, "f", true);
  McsFolderEntry* entry = nullptr;
  ASSERT_EQ(McsFindFolder("f", &entry), kMcsOk);
  EXPECT_EQ(entry->flags & 0x01, 1);
  EXPECT_EQ(McsIsVariableLocked("f", "v"), 0);
  ASSERT_EQ(McsSetFolderMark80("f"), kMcsOk);
  const std::vector<VarMgrFolderRecord> records = Folders();
  VarMgrLockFolders(records.data(), static_cast<int>(records.size()), "", false);
  ASSERT_EQ(McsFindFolder("f", &entry), kMcsOk);
  EXPECT_EQ(entry->flags & 0x01, 0);
  // Locking and unlocking are not mirror images. Locking the folder left v unlocked, but unlocking
  // the folder also clears the lock that v was given by itself.
  ASSERT_EQ(McsLockVariable("f", "v"), kMcsOk);
  VarMgrLockFolders(records.data(), static_cast<int>(records.size()), "", false);
  EXPECT_EQ(McsIsVariableLocked("f", "v"), 0);
}

}}  // namespace
