// The Setup menu's dialogs driven by their signals: what each shows from the
// stored flags, what Set writes (and Default and Cancel do not), the folder
// listing with and without its provider, the "Screen Copy To" list of
// presentation files, and the two-step reset.
#include "program/prg_setup_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cas/commands/finance/fin_services.h"
#include "cas/core/cas_settings.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/edit/math_entry_box.h"
#include "math2d/widgets/folder_list.h"
#include "program/prg_graph_services.h"
#include "program_store_fixture.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_element.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/app_view.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_item_list.h"
#include "ui/ui_message_window.h"
#include "ui/ui_notebook.h"
#include "ui/ui_system.h"

namespace {
inline namespace TLX_UNITY_ID {

// The folders a test listing may report, when they exist in the store.
const char* const kCandidateFolders[] = {"library", "main", "work", "zeta", "Presystm", "talk", "deck"};

// A listing that reports the store's folders among the candidates, sorted by name.
uint16_t ListStoreFolders(uint8_t* buffer, int mode) {
  // The listing is rebuilt from the store on each call, so a folder a test creates shows up in the
  // next dialog it opens.
  std::vector<std::string> names;
  for (const char* name : kCandidateFolders) {
    if (McsFindFolder(name) != kMcsOk) continue;
    // Mode 0 leaves "library" out even when the store holds it; any other mode reports it.
    if (std::string(name) == "library" && mode == 0) continue;
    names.emplace_back(name);
  }
  // The order is by byte value, so the capital P puts "Presystm" ahead of "main". Tests that pick
  // a folder by index rely on this order.
  std::sort(names.begin(), names.end());
  // Records lie kFolderRecordBytes apart, and at most 8 bytes of a name are copied. No terminator
  // is written, so a reader must stop after 8 bytes by itself for a name such as "Presystm".
  for (size_t i = 0; i < names.size(); ++i)
    std::memcpy(buffer + i * kFolderRecordBytes, names[i].c_str(), std::min<size_t>(names[i].size(), 8));
  return static_cast<uint16_t>(names.size());
}

// Reads the copy kept in memory. To see what really reached the variables, go through StoredFlags,
// which reloads first.
std::vector<uint8_t> AllFlags() {
  std::vector<uint8_t> flags(kStupFlagCount);
  StupGetAllFlags(flags.data());
  return flags;
}

std::string CurrentFolder() {
  // Eight letters and a terminator; the zero fill keeps the string ended even if all eight are
  // used.
  char name[9] = {};
  McsGetCurrentFolder(name);
  return name;
}

// Raised by the stand-alone callbacks further down and zeroed before each round of the reset test,
// so a count of 1 means one call in that round.
int g_viewResets = 0;
int g_view3dResets = 0;

class SetupDialogTest : public ProgramStoreTest {
 public:
  // The store must be up before the flag variables can be written, and both variables must exist
  // before the flags are loaded. Every test then starts from the default flags and the listing
  // above.
  void SetUp() override {
    ProgramStoreTest::SetUp();
    ASSERT_TRUE(UiSystemStart(nullptr));
    // Zeros only give the two variables their full size. The defaults come from StupResetFlags
    // afterwards, which is why the first test finds flag 1 at 1 and not 0.
    const std::vector<uint8_t> first(kStupFlag1Count, 0), second(kStupFlag2Count, 0);
    ASSERT_EQ(McsWriteVariable("system", "StupFLG1", 5, kStupFlag1Count, first.data()), kMcsOk);
    ASSERT_EQ(McsWriteVariable("@REV3", "StupFLG2", 5, kStupFlag2Count, second.data()), kMcsOk);
    StupLoadFlags();
    StupResetFlags();
    previousListing = VarMgrSetListFoldersHook(ListStoreFolders);
  }
  // Undoes the hooks whether or not the test reached its own clean-up, since a failed ASSERT
  // leaves the test body early. The base class goes last because its SetUp ran first.
  void TearDown() override {
    VarMgrSetListFoldersHook(previousListing);
    CasSetSymbolicBlock(nullptr);
    UiSetIdlePumpHook(nullptr);
    UiResetSystem();
    StupResetState();
    ProgramStoreTest::TearDown();
  }
  // Shows the dialog as the modal run would, without running the loop.
  template <typename D>
  D* Open(D* dialog) {
    // Adding the dialog posts work to the queue, and draining it here lets that work finish before
    // a test looks at the controls. The tests do not delete a dialog opened this way.
    UiGetObjectManager()->AddTopLevel(dialog, true);
    UiGetMessageQueue()->ProcessPending();
    return dialog;
  }
  // The flags as stored in their variables (not the kept copy).
  static std::vector<uint8_t> StoredFlags() {
    // The reload also replaces the kept copy, so a value that was changed only in memory is lost
    // here and a comparison cannot pass because of it.
    StupLoadFlags();
    return AllFlags();
  }
  // The message goes straight to the dialog, and then whatever it posted is handled. After Set or
  // Cancel that can include the dialog's own destruction, so the tests do not use the pointer
  // again after those signals.
  static void Send(UiObject* dialog, uint16_t type) {
    UiMessage m;
    m.type = type;
    m.target = dialog;
    dialog->Message(m);
    UiGetMessageQueue()->ProcessPending();
  }
  // Each control id owns a block of 16 signal numbers, so n must stay within 0 to 15. For id 3 and
  // signal 8 the type is the base plus 3 * 16 + 8 = 56.
  static uint16_t Signal(uint16_t id, uint16_t n) { return static_cast<uint16_t>(kUiMsgSignalBase + 16 * id + n); }
  // The list is used without a null check, so the id must be one this dialog really has. Tests
  // that check a preview or formula afterwards also send the list's signal 13, which makes the
  // dialog redraw it.
  static void Choose(SetupFormatDialog* d, uint16_t listId, int index) {
    d->List(listId)->SelectIndex(index);
    d->List(listId)->Fold();
  }
  // The hook is global to the process; the one found by SetUp is held here until TearDown puts it
  // back.
  VarMgrListFoldersFn previousListing = nullptr;
};

TEST_F(SetupDialogTest, BasicFormatShowsNormal1AndSetKeepsIt) {
  ASSERT_EQ(StupGetFlag(0), 0);
  ASSERT_EQ(StupGetFlag(1), 1);
  auto* d = Open(new BasicFormatDialog());
  EXPECT_EQ(d->SelectedIndex(BasicFormatDialog::kNumberList), 0);
  EXPECT_EQ(d->SelectedIndex(BasicFormatDialog::kAngleList), 0) << "Radian is flag 1";
  // Taken after the dialog is open, so the comparison covers Set alone. All flags are compared,
  // which also catches a write to a flag this dialog does not show.
  const std::vector<uint8_t> before = StoredFlags();
  Send(d, SetupFormatDialog::kSetSignal);
  EXPECT_EQ(StoredFlags(), before);
}

// The starting values differ from what is chosen later, so an unwritten row would be noticed.
// Stored values and list positions differ by row: complex mode is 1 for clear and 2 for checked,
// and flag 32 is 1 when its box is clear.
TEST_F(SetupDialogTest, BasicFormatReadsAndWritesEachRowByItsRule) {
  StupSetFlag(0, 1), StupSetFlag(1, 3);  // Fix 3
  StupSetFlag(2, 2);                     // Grad
  StupSetFlag(3, 1);
  StupSetFlag(32, 1);
  auto* d = Open(new BasicFormatDialog());
  // A Fix entry sits at its digits plus 2, so Fix 3 is entry 5. A Sci entry sits at its digits
  // plus 12, so Sci 3, chosen below, is entry 15.
  EXPECT_EQ(d->SelectedIndex(BasicFormatDialog::kNumberList), 5);
  EXPECT_EQ(d->SelectedIndex(BasicFormatDialog::kAngleList), 2);
  EXPECT_FALSE(d->Check(BasicFormatDialog::kComplexBox)->IsChecked());
  EXPECT_FALSE(d->Check(BasicFormatDialog::kDescendingBox)->IsChecked()) << "flag 32 = 1 is clear";
  d->Check(BasicFormatDialog::kComplexBox)->SetChecked(true);
  Choose(d, BasicFormatDialog::kNumberList, 15);  // Sci 3
  Choose(d, BasicFormatDialog::kAngleList, 1);    // Degree
  Send(d, SetupFormatDialog::kSetSignal);
  const std::vector<uint8_t> after = StoredFlags();
  EXPECT_EQ(after[3], 2);
  EXPECT_EQ(after[0], 2);
  EXPECT_EQ(after[1], 3);
  // The angle list runs Radian, Degree, Grad while the stored values are 1, 0 and 2, so entry 1 is
  // written as 0.
  EXPECT_EQ(after[2], 0);
  EXPECT_EQ(after[32], 1);
}

TEST_F(SetupDialogTest, DefaultThenCancelWritesNothing) {
  ASSERT_EQ(McsCreateFolder("work"), kMcsOk);
  ASSERT_EQ(McsSetCurrentFolder("work"), kMcsOk);
  // Values away from the defaults, and a current folder other than "main"; otherwise a Default
  // that wrote at once would go unnoticed.
  StupSetFlag(0, 2), StupSetFlag(1, 4), StupSetFlag(3, 2), StupSetFlag(32, 1);
  const std::vector<uint8_t> before = StoredFlags();
  auto* d = Open(new BasicFormatDialog());
  Send(d, SetupFormatDialog::kDefaultSignal);
  EXPECT_EQ(d->SelectedIndex(BasicFormatDialog::kNumberList), 0) << "Default moves the controls";
  // The folder list and Folders() share one order, so the selected index can be used directly on
  // the names.
  EXPECT_EQ(d->Folders()[d->SelectedIndex(BasicFormatDialog::kFolderList)], "main");
  EXPECT_TRUE(d->Check(BasicFormatDialog::kDescendingBox)->IsChecked());
  EXPECT_EQ(StoredFlags(), before) << "Default writes nothing";
  Send(d, Signal(SetupFormatDialog::kCancelId, 8));
  EXPECT_EQ(StoredFlags(), before);
  EXPECT_EQ(CurrentFolder(), "work");
}

// "main" is already in the store and is the current folder, so it starts selected at 0; the two
// new folders sort after it, which puts "zeta" at 2.
TEST_F(SetupDialogTest, SetMakesTheChosenFolderCurrent) {
  ASSERT_EQ(McsCreateFolder("work"), kMcsOk);
  ASSERT_EQ(McsCreateFolder("zeta"), kMcsOk);
  auto* d = Open(new BasicFormatDialog());
  const std::vector<std::string> want = {"main", "work", "zeta"};
  ASSERT_EQ(d->Folders(), want);
  EXPECT_EQ(d->SelectedIndex(BasicFormatDialog::kFolderList), 0);
  Choose(d, BasicFormatDialog::kFolderList, 2);
  Send(d, SetupFormatDialog::kSetSignal);
  EXPECT_EQ(CurrentFolder(), "zeta");
}

TEST_F(SetupDialogTest, WithoutAFolderListingTheListIsEmptyAndSetKeepsTheFolder) {
  ASSERT_EQ(McsCreateFolder("work"), kMcsOk);
  ASSERT_EQ(McsSetCurrentFolder("work"), kMcsOk);
  VarMgrSetListFoldersHook(nullptr);
  auto* d = Open(new BasicFormatDialog());
  EXPECT_TRUE(d->Folders().empty());
  EXPECT_EQ(d->List(BasicFormatDialog::kFolderList)->ItemCount(), 0);
  // Default has no "main" entry to select here. Set then has no folder name to apply and must
  // leave "work" current instead of falling back to another folder.
  Send(d, SetupFormatDialog::kDefaultSignal);
  Send(d, SetupFormatDialog::kSetSignal);
  EXPECT_EQ(CurrentFolder(), "work");
}

TEST_F(SetupDialogTest, TheSymbolicBlockLeavesOutTheAssistantRow) {
  // Only the address is handed over, and a non-null pointer is what switches the restriction on.
  // It is static so that it stays valid for as long as the setting points to it.
  static const int restriction = 1;
  StupSetFlag(5, 1);
  // Must come before the dialog is built, because the row is left out at that point. The second
  // dialog, made after the block is cleared, has its box again.
  CasSetSymbolicBlock(&restriction);
  auto* d = Open(new BasicFormatDialog());
  EXPECT_EQ(d->Check(BasicFormatDialog::kAssistantBox), nullptr);
  Send(d, SetupFormatDialog::kDefaultSignal);
  Send(d, SetupFormatDialog::kSetSignal);
  // With no box to read, neither Default nor Set may touch flag 5, so the stored 1 survives.
  EXPECT_EQ(StoredFlags()[5], 1);

  CasSetSymbolicBlock(nullptr);
  auto* open = Open(new BasicFormatDialog());
  // ASSERT, because the next line uses the pointer.
  ASSERT_NE(open->Check(BasicFormatDialog::kAssistantBox), nullptr);
  EXPECT_TRUE(open->Check(BasicFormatDialog::kAssistantBox)->IsChecked());
  Send(open, Signal(SetupFormatDialog::kCancelId, 8));
}

TEST_F(SetupDialogTest, StoredValuesOutsideTheListsShowNoSelectionAndSetWritesAListValue) {
  struct Case {
    // The pairs miss the list in different ways: 3 and 255 are no known kind, Normal has no digits
    // 0 or 7, and Fix and Sci stop at 9, so 10 and 200 fall outside.
    uint8_t kind, digits;
  } formats[] = {{3, 1}, {0, 0}, {0, 7}, {1, 10}, {2, 200}, {255, 255}};
  for (const Case& c : formats) {
    // Set stored valid values in the round before, so all three flags are damaged again for each
    // case.
    StupSetFlag(0, c.kind), StupSetFlag(1, c.digits), StupSetFlag(2, 9);
    auto* d = Open(new BasicFormatDialog());
    EXPECT_EQ(d->SelectedIndex(BasicFormatDialog::kNumberList), SetupFormatDialog::kNone) << int(c.kind);
    EXPECT_EQ(d->SelectedIndex(BasicFormatDialog::kAngleList), SetupFormatDialog::kNone);
    Send(d, SetupFormatDialog::kSetSignal);
    const std::vector<uint8_t> after = StoredFlags();
    // With nothing selected, Set falls back to a list value instead of writing kNone or keeping
    // the bad one: kind 0 with digits 1, and angle 1.
    EXPECT_EQ(after[0], 0) << "Normal 1";
    EXPECT_EQ(after[1], 1);
    EXPECT_EQ(after[2], 1) << "Radian";
  }
  StupSetFlag(47, 7), StupSetFlag(48, 9), StupSetFlag(49, 5);
  auto* c = Open(new CommunicationDialog(0));
  EXPECT_EQ(c->SelectedIndex(CommunicationDialog::kCableList), SetupFormatDialog::kNone);
  EXPECT_EQ(c->SelectedIndex(CommunicationDialog::kSpeedList), SetupFormatDialog::kNone);
  EXPECT_EQ(c->SelectedIndex(CommunicationDialog::kWakeupList), SetupFormatDialog::kNone);
  Send(c, SetupFormatDialog::kSetSignal);
  const std::vector<uint8_t> after = StoredFlags();
  EXPECT_EQ(after[47], 2);
  EXPECT_EQ(after[48], 2);
  EXPECT_EQ(after[49], 1);
}

// Stored cable values 1 and 2 both show as entry 1, but only 2 is written back. Opening the dialog
// and pressing Set therefore turns a stored 1 into 2.
TEST_F(SetupDialogTest, CommunicationShowsCableOneAsUsbAndWritesTwo) {
  StupSetFlag(47, 1);
  auto* d = Open(new CommunicationDialog(0));
  EXPECT_EQ(d->SelectedIndex(CommunicationDialog::kCableList), 1);
  Send(d, SetupFormatDialog::kSetSignal);
  EXPECT_EQ(StoredFlags()[47], 2);

  // Built with 1, the dialog has no wake-up list, so List returns null for it and Default has to
  // work on the remaining rows.
  auto* noWakeup = Open(new CommunicationDialog(1));
  EXPECT_EQ(noWakeup->List(CommunicationDialog::kWakeupList), nullptr);
  Send(noWakeup, SetupFormatDialog::kDefaultSignal);
  EXPECT_EQ(noWakeup->SelectedIndex(CommunicationDialog::kSpeedList), 2);
  Send(noWakeup, Signal(SetupFormatDialog::kCancelId, 8));
}

// A presentation folder: "FilKanri" (list) and "FilNumbr" (type 5).
void MakePresentationFolder(const char* name) {
  // A failed ASSERT in a helper like this returns from the helper only; the calling test goes on
  // and fails at its later checks.
  ASSERT_EQ(McsCreateFolder(name), kMcsOk);
  // The last three arguments are the bytes per element, the number of elements and the element
  // type. The damaged tables further down vary exactly these.
  ASSERT_EQ(McsCreateList(name, "FilKanri", 12, 1, 5), kMcsOk);
  const uint8_t four[4] = {};
  ASSERT_EQ(McsWriteVariable(name, "FilNumbr", 5, 4, four), kMcsOk);
}

// The table of presentation files naming the folders in order (null: an empty slot).
void MakeFileTable(const std::vector<const char*>& folders, uint8_t current) {
  // A test may call this twice to change the table, so the folder is made only the first time; the
  // variables are written anew on each call.
  if (McsFindFolder("Presystm") != kMcsOk) {
    ASSERT_EQ(McsCreateFolder("Presystm"), kMcsOk);
  }
  // The current file number is the first of four bytes, a position in the table counted from 0.
  const uint8_t number[4] = {current, 0, 0, 0};
  ASSERT_EQ(McsWriteVariable("Presystm", "PreFilNo", 5, 4, number), kMcsOk);
  ASSERT_EQ(McsCreateList("Presystm", "PreFiles", 12, static_cast<uint32_t>(folders.size()), 5), kMcsOk);
  for (size_t i = 0; i < folders.size(); ++i) {
    // Twelve zero bytes with at most 8 letters copied in, so a full-length name still has a zero
    // after it. A null name leaves the entry all zero, which marks an empty slot.
    char entry[12] = {};
    if (folders[i]) std::strncpy(entry, folders[i], 8);
    ASSERT_EQ(McsSetListElement("Presystm", "PreFiles", 12, static_cast<uint32_t>(i), 5, entry), kMcsOk);
  }
}

// The cast is unchecked, so this may be used only on lists whose items are text buttons.
std::vector<std::string> EntryTexts(UiDropDownList* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->ItemCount(); ++i) out.emplace_back(static_cast<UiTextButton*>(list->ItemAt(i))->Text());
  return out;
}

// Opening the dialog already corrects flag 46 in the store when there is no file to copy to. The
// check comes before Cancel, so the change cannot come from a button.
TEST_F(SetupDialogTest, WithNoPresentationFileScreenCopyShowsOuterDeviceAndClearsFlag46) {
  StupSetFlag(46, 1);
  auto* d = Open(new PresentationDialog());
  EXPECT_EQ(d->SelectedIndex(PresentationDialog::kScreenCopyList), 0);
  EXPECT_EQ(EntryTexts(d->List(PresentationDialog::kScreenCopyList)), std::vector<std::string>{MsgGetText(290)});
  EXPECT_EQ(StoredFlags()[46], 0) << "set when the dialog opens";
  EXPECT_EQ(d->SelectedIndex(PresentationDialog::kSpeedList), 3) << "speed 4 by default";
  Send(d, Signal(SetupFormatDialog::kCancelId, 8));
}

TEST_F(SetupDialogTest, LockedOrMissingPresentationFoldersAreLeftOutAndTheRightFileIsStored) {
  MakePresentationFolder("talk");
  MakePresentationFolder("deck");
  MakePresentationFolder("zeta");
  // The lock on this one variable is enough to drop the whole folder from the list.
  ASSERT_EQ(McsLockVariable("talk", "FilKanri"), kMcsOk);
  // Entries: 0 talk (locked), 1 empty, 2 gone (no such folder), 3 deck, 4 zeta.
  MakeFileTable({"talk", nullptr, "gone", "deck", "zeta"}, 4);
  auto* d = Open(new CommunicationDialog(0));
  UiDropDownList* list = d->List(CommunicationDialog::kScreenCopyList);
  // Labels count table positions from 1 and skipped entries keep their number: deck at position 3
  // is "P4". The list closes the gaps, so deck is row 1 and zeta row 2, after the "Outer Device"
  // row at 0.
  const std::vector<std::string> want = {MsgGetText(290), "P4: deck", "P5: zeta"};
  EXPECT_EQ(EntryTexts(list), want);
  EXPECT_EQ(d->SelectedIndex(CommunicationDialog::kScreenCopyList), 2) << "file 4 is zeta";
  EXPECT_EQ(StoredFlags()[46], 1);
  // Choosing deck stores its own table position, not the list position less one.
  Choose(d, CommunicationDialog::kScreenCopyList, 1);
  Send(d, SetupFormatDialog::kSetSignal);
  uint8_t number = 0;
  ASSERT_EQ(PresGetFileNumber(&number), 1);
  // Row 1 less one would be 0, the locked talk. The stored 3 shows that the dialog remembers which
  // table position each row came from.
  EXPECT_EQ(number, 3);
  EXPECT_EQ(StoredFlags()[46], 1);

  // A current file whose folder is locked shows as "Outer Device".
  MakeFileTable({"talk", nullptr, "gone", "deck", "zeta"}, 0);
  auto* again = Open(new PresentationDialog());
  EXPECT_EQ(again->SelectedIndex(PresentationDialog::kScreenCopyList), 0);
  Send(again, SetupFormatDialog::kSetSignal);
  ASSERT_EQ(PresGetFileNumber(&number), 1);
  // "Outer Device" is stored as file number 255 together with flag 46 at 0.
  EXPECT_EQ(number, 255);
  EXPECT_EQ(StoredFlags()[46], 0);
}

TEST_F(SetupDialogTest, PresentationWritesSpeedAndBoxes) {
  auto* d = Open(new PresentationDialog());
  Choose(d, PresentationDialog::kSpeedList, 9);
  d->Check(PresentationDialog::kHalfScreenBox)->SetChecked(true);
  d->Check(PresentationDialog::kPageNumberBox)->SetChecked(false);
  Send(d, SetupFormatDialog::kSetSignal);
  const std::vector<uint8_t> after = StoredFlags();
  // The speed is stored one above its list index, so entry 9 gives 10.
  EXPECT_EQ(after[44], 10);
  EXPECT_EQ(after[41], 1);
  EXPECT_EQ(after[43], 0);
  EXPECT_EQ(after[45], 0);
}

TEST_F(SetupDialogTest, GeometryShowsThePackedOptionsAndPreviewsARightAngle) {
  // Packed options here hold the list index plus 1: a stored 5 selects entry 4, and a stored 2
  // selects entry 1.
  StupSetPackedOption(0, 5);  // Fix 2
  StupSetPackedOption(1, 2);  // Degree
  auto* d = Open(new GeometryFormatDialog());
  EXPECT_EQ(d->SelectedIndex(GeometryFormatDialog::kNumberList), 4) << "Fix 2";
  EXPECT_EQ(d->PreviewText(), "90.00");
  // A right angle in each unit, formatted as chosen: 100 grads with no decimals is "100.", 90
  // degrees with two is "90.00", and pi/2 = 1.5708 with three is "1.571". The last row, Degree and
  // Normal 1, is also what Set stores after the loop.
  struct Case {
    int unit, format;
    const char* preview;
  } cases[] = {{2, 2, "100."}, {1, 4, "90.00"}, {0, 5, "1.571"}, {1, 0, "90"}};
  for (const Case& c : cases) {
    Choose(d, GeometryFormatDialog::kMeasureAngleList, c.unit);
    Send(d, Signal(GeometryFormatDialog::kMeasureAngleList, 13));
    Choose(d, GeometryFormatDialog::kNumberList, c.format);
    Send(d, Signal(GeometryFormatDialog::kNumberList, 13));
    EXPECT_EQ(d->PreviewText(), c.preview) << c.unit << " " << c.format;
  }
  Choose(d, GeometryFormatDialog::kAxesList, 1);
  d->Check(GeometryFormatDialog::kGridBox)->SetChecked(true);
  Send(d, SetupFormatDialog::kSetSignal);
  // Reloading makes the checks read the variables and not the copy in memory.
  StupLoadFlags();
  EXPECT_EQ(StupGetPackedOption(0), 1) << "Normal 1, the id of the first entry";
  EXPECT_EQ(StupGetPackedOption(1), 2) << "Degree";
  EXPECT_EQ(StupGetPackedOption(3), 2);
  EXPECT_EQ(StupGetPackedOption(4), 1);

  auto* defaults = Open(new GeometryFormatDialog());
  Send(defaults, SetupFormatDialog::kDefaultSignal);
  EXPECT_EQ(defaults->SelectedIndex(GeometryFormatDialog::kNumberList), 4);
  EXPECT_EQ(defaults->SelectedIndex(GeometryFormatDialog::kMeasureAngleList), 1);
  EXPECT_EQ(defaults->SelectedIndex(GeometryFormatDialog::kAxesList), 2);
  EXPECT_EQ(defaults->PreviewText(), "90.00");
  Send(defaults, Signal(SetupFormatDialog::kCancelId, 8));
  // Default had moved the number list to entry 4, which would be stored as 5; the 1 from the
  // earlier Set must still be there.
  StupLoadFlags();
  EXPECT_EQ(StupGetPackedOption(0), 1) << "Default then Cancel writes nothing";
}

// Some lists run opposite to their stored values: "Beginning of period" and "360 days" are entry 0
// but stored as 1, and "Date" is entry 1 but stored as 0. "Sales" is entry 1 and stored as 1.
TEST_F(SetupDialogTest, FinancialShowsAndWritesTheStoredFormOfEachSetting) {
  const CasFinServices& fin = CasGetFinServices();
  // The services are function pointers, so the test stops here if this one is not set, before it
  // is called.
  ASSERT_NE(fin.FinSetFormatSetting, nullptr);
  fin.FinSetFormatSetting(7, 3);  // a date format outside the three
  fin.FinSetFormatSetting(0, 1);  // payment at the beginning
  fin.FinSetFormatSetting(2, 9);  // odd period outside the list
  auto* d = Open(new FinancialFormatDialog());
  EXPECT_EQ(d->SelectedIndex(FinancialFormatDialog::kFirstList + 7), 0) << "MM/DD/YYYY";
  EXPECT_EQ(d->SelectedIndex(FinancialFormatDialog::kFirstList + 0), 0) << "Beginning of period";
  EXPECT_EQ(d->SelectedIndex(FinancialFormatDialog::kFirstList + 2), SetupFormatDialog::kNone);
  Choose(d, FinancialFormatDialog::kFirstList + 1, 0);  // 360 days
  Choose(d, FinancialFormatDialog::kFirstList + 4, 1);  // Date
  Choose(d, FinancialFormatDialog::kFirstList + 6, 1);  // Sales
  Send(d, SetupFormatDialog::kSetSignal);
  EXPECT_EQ(fin.FinGetFormatSetting(0), 1) << "Beginning stays stored as 1";
  EXPECT_EQ(fin.FinGetFormatSetting(1), 1) << "360 days is stored as 1";
  EXPECT_EQ(fin.FinGetFormatSetting(4), 0) << "Date is stored as 0";
  EXPECT_EQ(fin.FinGetFormatSetting(6), 1);
  // The bad 3 was shown as entry 0, so Set replaces it with 0.
  EXPECT_EQ(fin.FinGetFormatSetting(7), 0);
  EXPECT_EQ(fin.FinGetFormatSetting(2), 2) << "an unset list writes its default, Off";
}

TEST_F(SetupDialogTest, FinancialPagesShowTheirOwnSettingsAndSetWritesBoth) {
  const CasFinServices& fin = CasGetFinServices();
  ASSERT_NE(fin.FinSetFormatSetting, nullptr);
  for (int i = 0; i < 9; ++i) fin.FinSetFormatSetting(i, 0);
  auto* d = Open(new FinancialFormatDialog());
  UiNotebook* book = d->Notebook();
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(book->PageCount(), 2);
  ASSERT_EQ(book->SelectedPage(), 0);
  // Basic: payment date, days in year, date format and the copy box; Special: settings 2 to 6.
  const std::vector<uint16_t> basic = {FinancialFormatDialog::kFirstList + 0, FinancialFormatDialog::kFirstList + 1,
                                       FinancialFormatDialog::kFirstList + 7, FinancialFormatDialog::kAutoCopyBox};
  std::vector<uint16_t> special;
  for (int i = 2; i <= 6; ++i) special.push_back(static_cast<uint16_t>(FinancialFormatDialog::kFirstList + i));
  // A control that cannot be found counts as not shown, so a false result alone does not prove it
  // exists. Each id is expected to be visible on its own page, and that check covers this.
  auto shownInDialog = [d](uint16_t id) {
    UiObject* o = d->Find(id, true);
    return o && (o->status & kUiVisible) != 0;
  };
  for (uint16_t id : basic) EXPECT_TRUE(shownInDialog(id)) << id;
  for (uint16_t id : special) EXPECT_FALSE(shownInDialog(id)) << id;
  // Changed before the page is turned, so that Set has to pick up values from a page no longer on
  // screen.
  Choose(d, FinancialFormatDialog::kFirstList + 0, 0);  // Beginning of period
  d->Check(FinancialFormatDialog::kAutoCopyBox)->SetChecked(true);

  // A tap on the second tab turns to "Special".
  ASSERT_GT(book->TabWidth(), 0);
  UiMessage tap;
  tap.type = kUiMsgPenDown;
  tap.target = book;
  // One and a half tab widths from the left is the middle of the second tab. With left 10 and
  // width 60 the tab covers 70 to 130 and the tap lands at 100.
  tap.SetPoint(UiPoint{static_cast<int16_t>(book->realRect.left + book->TabWidth() + book->TabWidth() / 2),
                       static_cast<int16_t>(book->realRect.top + 2)});
  book->Message(tap);
  UiGetMessageQueue()->ProcessPending();
  ASSERT_EQ(book->SelectedPage(), 1);
  for (uint16_t id : basic) EXPECT_FALSE(shownInDialog(id)) << id;
  for (uint16_t id : special) EXPECT_TRUE(shownInDialog(id)) << id;
  Choose(d, FinancialFormatDialog::kFirstList + 2, 1);  // Simple (SI)
  Choose(d, FinancialFormatDialog::kFirstList + 3, 1);  // Semi-annual

  Send(d, SetupFormatDialog::kSetSignal);
  EXPECT_EQ(fin.FinGetFormatSetting(0), 1) << "Beginning of period, on the hidden page";
  EXPECT_EQ(fin.FinGetFormatSetting(8), 1) << "the copy box, on the hidden page";
  EXPECT_EQ(fin.FinGetFormatSetting(2), 1);
  EXPECT_EQ(fin.FinGetFormatSetting(3), 1);
}

TEST_F(SetupDialogTest, AdvancedShowsTheDefiningFormulaOfTheChosenConvention) {
  StupSetFlag35Field(0, 3);  // Pure Math
  StupSetFlag(36, 2);
  StupSetFlag(3, 1);
  auto* d = Open(new AdvancedFormatDialog());
  EXPECT_EQ(StoredFlags()[3], 1) << "the complex mode of the formulas' reading is put back";
  EXPECT_EQ(d->SelectedIndex(AdvancedFormatDialog::kTransformList), 3);
  EXPECT_EQ(d->SelectedIndex(AdvancedFormatDialog::kFftList), 2);
  auto shown = [](MathResultBox* box) {
    MbString text;
    MathEditControlGetText(box ? box->GetControl() : nullptr, &text);
    return std::string(text.Text());
  };
  const std::string pureMath = shown(d->TransformDisplay());
  EXPECT_NE(pureMath.find("\xEE\x53"), std::string::npos) << "an integral: " << pureMath;
  // Every convention shows a formula of its own, as mathematics.
  std::vector<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    Choose(d, AdvancedFormatDialog::kTransformList, i);
    Send(d, Signal(AdvancedFormatDialog::kTransformList, 13));
    seen.push_back(shown(d->TransformDisplay()));
    EXPECT_NE(d->TransformDisplay()->GetControl()->root->Kind(), 2) << "not a plain text: " << i << " " << seen.back();
  }
  std::vector<std::string> distinct = seen;
  // std::unique removes only neighbouring duplicates, so the texts are sorted first. Getting end()
  // back means that all five differ.
  std::sort(distinct.begin(), distinct.end());
  EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end());
  const std::string before = shown(d->FftDisplay());
  Choose(d, AdvancedFormatDialog::kFftList, 0);
  Send(d, Signal(AdvancedFormatDialog::kFftList, 13));
  EXPECT_NE(shown(d->FftDisplay()), before);
  // Every pair of formulas, as tall as they come, leaves each row whole above the buttons.
  const int buttons = d->Find(SetupFormatDialog::kSetId, false)->realRect.top;
  // Five transforms by three FFT conventions give 15 layouts. In each, the transform box must end
  // above the FFT box, and the last check box must end clear of the buttons.
  for (int t = 0; t < 5; ++t) {
    Choose(d, AdvancedFormatDialog::kTransformList, t);
    Send(d, Signal(AdvancedFormatDialog::kTransformList, 13));
    for (int i = 0; i < 3; ++i) {
      Choose(d, AdvancedFormatDialog::kFftList, i);
      Send(d, Signal(AdvancedFormatDialog::kFftList, 13));
      EXPECT_NE(d->FftDisplay()->GetControl()->root->Kind(), 2) << "not a plain text: " << i << " " << shown(d->FftDisplay());
      const UiRect& fft = d->FftDisplay()->realRect;
      EXPECT_LT(d->TransformDisplay()->realRect.bottom, fft.top) << t << " " << i;
      EXPECT_LE(fft.right, d->clientRect.right) << t << " " << i;
      EXPECT_LT(d->Check(AdvancedFormatDialog::kPositiveBox)->realRect.bottom, buttons - 1) << t << " " << i;
    }
  }

  Send(d, SetupFormatDialog::kDefaultSignal);
  EXPECT_EQ(d->SelectedIndex(AdvancedFormatDialog::kTransformList), 1);
  // Set is sent while the Default values are showing, so transform entry 1 and FFT entry 0 are
  // what reach the store.
  Send(d, SetupFormatDialog::kSetSignal);
  StupLoadFlags();
  EXPECT_EQ(StupGetFlag35Field(0), 1);
  EXPECT_EQ(StupGetFlag35Field(1), 1);
  EXPECT_EQ(StupGetFlag(36), 0);
}

// Answers the front message box with OK or Cancel, one answer per box.
std::vector<uint16_t> g_answers;
int g_boxes = 0;
// Runs as the idle hook inside the modal loop, where the test itself cannot act. The loop over the
// top-level objects keeps the last message window it meets, taken as the one in front.
void AnswerBoxes() {
  UiMessageWindow* box = nullptr;
  for (UiObject* o = UiGetObjectManager()->firstChild; o; o = o->next)
    if (o->type == UiMessageWindow::kType) box = static_cast<UiMessageWindow*>(o);
  // Without a box to answer, without answers left, or after 20 boxes the loop is told to quit, so
  // a wrong sequence fails the test instead of hanging it.
  if (!box || g_answers.empty() || ++g_boxes > 20) {
    UiSystemRequestQuit();
    return;
  }
  UiObject* button = box->Find(g_answers.front(), false);
  // Taken off before the button is pressed, so if that opens the second box the next answer is
  // already first in line.
  g_answers.erase(g_answers.begin());
  if (button) button->SendSignal(8);
}

void CountViewReset() { ++g_viewResets; }
void Count3dReset() { ++g_view3dResets; }

TEST_F(SetupDialogTest, ResetOnlyAfterTwoOks) {
  PrgGraphServices services = PrgGetGraphServices();
  services.viewWindowInitialize = CountViewReset;
  services.graph3DViewWindowDefaults = Count3dReset;
  // The setter returns the services in use before, and the end of the test puts them back.
  // TearDown does not do this, so the restore must stay in the test.
  const PrgGraphServices saved = PrgSetGraphServices(services);
  UiSetIdlePumpHook(AnswerBoxes);
  struct Case {
    std::vector<uint16_t> answers;
    // 1002 is OK and 1003 is Cancel. The rows cancel at the first box, cancel at the second, and
    // confirm both; only the last may reset anything.
    int result;
  } cases[] = {{{1003}, 1003}, {{1002, 1003}, 1003}, {{1002, 1002}, 1002}};
  for (const Case& c : cases) {
    // Set again in each round and away from the defaults; otherwise a reset would change nothing
    // and could not be told from no reset.
    StupSetFlag(0, 2), StupSetFlag(2, 0), StupSetFlag(47, 0);
    const std::vector<uint8_t> changed = StoredFlags();
    g_answers = c.answers;
    g_boxes = 0;
    g_viewResets = g_view3dResets = 0;
    EXPECT_EQ(SetupResetConfirm(), c.result);
    if (c.result == 1003) {
      EXPECT_EQ(StoredFlags(), changed);
      EXPECT_EQ(g_viewResets + g_view3dResets, 0);
    } else {
      const std::vector<uint8_t> after = StoredFlags();
      // The expected state is made by resetting once more and reading the flags again. The result
      // under test was copied before this, so the extra reset cannot hide a difference.
      StupResetFlags();
      EXPECT_EQ(after, StoredFlags());
      EXPECT_NE(after, changed);
      EXPECT_EQ(g_viewResets, 1);
      EXPECT_EQ(g_view3dResets, 1);
    }
  }
  PrgSetGraphServices(saved);
}

// A listing that fills the whole buffer with unterminated names and claims more records than fit.
uint16_t ListGarbage(uint8_t* buffer, int) {
  std::memset(buffer, 'x', kFolderListBytes);
  return 500;
}

// Each dialog is opened on data of a wrong size, type or range. It must show only entries that
// exist, and Set must still leave usable values behind.
TEST_F(SetupDialogTest, DamagedTablesOpenTheDialogsWithoutReadingPastThem) {
  // The folder listing: every name is 8 bytes without a terminator.
  VarMgrSetListFoldersHook(ListGarbage);
  auto* basic = Open(new BasicFormatDialog());
  // The listing claims 500 records, but the dialog may keep only as many as the buffer can hold,
  // each cut to 8 letters.
  EXPECT_LE(basic->Folders().size(), static_cast<size_t>(kFolderListMaxRecords));
  for (const std::string& name : basic->Folders()) EXPECT_EQ(name, "xxxxxxxx");
  Send(basic, SetupFormatDialog::kSetSignal);
  EXPECT_EQ(CurrentFolder(), "main") << "a listed folder the store does not hold is not made current";
  VarMgrSetListFoldersHook(ListStoreFolders);

  // The presentation table: elements too short, of another type, a missing
  // file number, then a table of one element naming a folder of 8 letters.
  MakePresentationFolder("deck");
  ASSERT_EQ(McsCreateFolder("Presystm"), kMcsOk);
  ASSERT_EQ(McsCreateList("Presystm", "PreFiles", 4, 3, 5), kMcsOk);
  auto* comm = Open(new CommunicationDialog(0));
  // Elements of 4 bytes cannot hold a name, so only "Outer Device" remains. The same holds for the
  // list of type 1 below.
  EXPECT_EQ(comm->List(CommunicationDialog::kScreenCopyList)->ItemCount(), 1);
  EXPECT_EQ(comm->SelectedIndex(CommunicationDialog::kScreenCopyList), 0);
  Send(comm, SetupFormatDialog::kSetSignal);
  // The table is removed before one of another shape is made under the same name.
  ASSERT_EQ(McsDeleteVariable("Presystm", "PreFiles"), kMcsOk);
  ASSERT_EQ(McsCreateList("Presystm", "PreFiles", 12, 2, 1), kMcsOk);
  auto* pres = Open(new PresentationDialog());
  EXPECT_EQ(pres->List(PresentationDialog::kScreenCopyList)->ItemCount(), 1);
  Send(pres, Signal(SetupFormatDialog::kCancelId, 8));
  MakeFileTable({"deck"}, 200);  // a file number past the table
  auto* far = Open(new PresentationDialog());
  EXPECT_EQ(far->List(PresentationDialog::kScreenCopyList)->ItemCount(), 2);
  // deck itself is valid and listed, but file number 200 has no entry in a table of one, so the
  // selection falls back to row 0.
  EXPECT_EQ(far->SelectedIndex(PresentationDialog::kScreenCopyList), 0);
  Send(far, Signal(SetupFormatDialog::kCancelId, 8));

  // "FinaForm" of another type and of too few bytes.
  const uint8_t junk[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  // The result is ignored because the variable need not exist yet.
  McsDeleteVariable("system", "FinaForm");
  ASSERT_EQ(McsWriteVariable("system", "FinaForm", 5, 4, junk), kMcsOk);
  auto* fin = Open(new FinancialFormatDialog());
  for (int i = 0; i < 8; ++i) {
    const uint16_t index = fin->SelectedIndex(static_cast<uint16_t>(FinancialFormatDialog::kFirstList + i));
    // Garbage may leave a list without a selection, but an index it does report must lie within
    // the list.
    EXPECT_TRUE(index == SetupFormatDialog::kNone || index < fin->List(FinancialFormatDialog::kFirstList + i)->ItemCount()) << i;
  }
  Send(fin, SetupFormatDialog::kSetSignal);
  const CasFinServices& services = CasGetFinServices();
  for (int i = 0; i < 9; ++i) EXPECT_GE(services.FinGetFormatSetting(i), 0) << i;
}

// Presses one button of the front set-up dialog.
uint16_t g_button = 0;
int g_presses = 0;
// Idle hook for a modal set-up dialog. dynamic_cast accepts every class derived from
// SetupFormatDialog, so one hook serves all the menu commands.
void PressSetupButton() {
  SetupFormatDialog* d = nullptr;
  for (UiObject* o = UiGetObjectManager()->firstChild; o; o = o->next)
    if (auto* s = dynamic_cast<SetupFormatDialog*>(o)) d = s;
  if (!d || ++g_presses > 20) {
    UiSystemRequestQuit();
    return;
  }
  UiMessage m;
  m.type = static_cast<uint16_t>(kUiMsgSignalBase + 16 * g_button + 8);
  m.target = d;
  // Queued and not delivered directly, so the modal loop handles the press after the hook has
  // returned and not from within it.
  UiGetMessageQueue()->Push(m);
}

TEST_F(SetupDialogTest, SetPostsTheMenuCommandAndCancelPostsNothing) {
  UiSetIdlePumpHook(PressSetupButton);
  const uint16_t commands[] = {kAppCmdBasicFormat, kAppCmdAdvancedFormat, kAppCmdGeometryFormat,
                               kAppCmdFinancialFormat, kAppCmdCommunication, kAppCmdPresentation,
                               kAppCmdGraphFormat, kAppCmd3dFormat};
  for (uint16_t command : commands) {
    for (uint16_t button : {SetupFormatDialog::kSetId, SetupFormatDialog::kCancelId}) {
      g_button = button;
      g_presses = 0;
      // Blocks until the hook above has pressed the chosen button, which is why the button and the
      // press count are set first.
      RunCommandDialog(PrgSetupDialogFor(command), command);
      int notices = 0;
      UiMessage m;
      // The modal loop has ended, so the rest of the queue is emptied by hand. Messages of type
      // 3841 are counted when they carry this command; the others are passed on to their targets
      // so that nothing is left for the next run.
      while (UiGetMessageQueue()->TryPop(&m)) {
        if (m.type == 3841) {
          notices += m.data == command;
        } else if (m.target) {
          m.target->Message(m);  // the ended dialog's destruction among them
        }
      }
      EXPECT_EQ(notices, button == SetupFormatDialog::kSetId ? 1 : 0) << command << " " << button;
    }
  }
}

TEST_F(SetupDialogTest, TheFactoryMakesTheBuiltDialogsAndTheInstallerHooksThem) {
  struct Case {
    uint16_t command;
    int titleMessage;
  } cases[] = {{kAppCmdBasicFormat, 220},   {kAppCmdCommunication, 11},     {kAppCmdPresentation, 10},
               {kAppCmdGeometryFormat, 1679}, {kAppCmdFinancialFormat, 1568}, {kAppCmdAdvancedFormat, 1631},
               {kAppCmdGraphFormat, 221},     {kAppCmd3dFormat, 222}};
  for (const Case& c : cases) {
    UiWindow* w = PrgSetupDialogFor(c.command);
    ASSERT_NE(w, nullptr) << c.command;
    EXPECT_NE(w->Find(SetupFormatDialog::kSetId, false), nullptr);
    EXPECT_NE(w->Find(SetupFormatDialog::kCancelId, false), nullptr);
    EXPECT_NE(w->Find(SetupFormatDialog::kDefaultId, false), nullptr);
    // This window was never added to the object manager, so the test deletes it itself.
    delete w;
  }
  EXPECT_EQ(PrgSetupDialogFor(1234), nullptr);
  // The hook can only be read by replacing it: the setter returns the old one. Null is put in for
  // a moment and the old value goes back right after the check, as for the reset hook below.
  AppDialogFactoryHook installed = AppSetSetupFormatDialogHook(nullptr);
  EXPECT_EQ(installed, PrgSetupDialogFor) << "InstallHandheldSoftware installs the factory";
  AppSetSetupFormatDialogHook(installed);
  AppCommandHook reset = AppSetDefaultSetupHook(nullptr);
  EXPECT_EQ(reset, SetupResetConfirm);
  AppSetDefaultSetupHook(reset);
}

}  // namespace TLX_UNITY_ID
}  // namespace
