// Graph Format and 3D Format: the picks of a list or picture through "Select
// Data" (run modally and answered by a scripted pump), the snap-back of the
// remembered entry, the display texts of damaged "StupList"/"StupPict", the
// flags each list writes, and the Graph Format dialog's two pages.
#include "program/prg_graph_format_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "math2d/widgets/folder_list.h"
#include "program_store_fixture.h"
#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_item_list.h"
#include "ui/ui_notebook.h"
#include "ui/ui_system.h"

namespace {
inline namespace TLX_UNITY_ID {

// The order here fixes the indexes the tests use: when both folders exist, "main" is 0 and "work"
// is 1.
const char* const kPickFolders[] = {"main", "work"};

// Stands in for the real folder listing. Each name goes into its own record of kFolderRecordBytes,
// and the return value is the number of records filled. The names are copied without their
// terminating zero, so the rest of each record keeps whatever the caller put there.
uint16_t ListPickFolders(uint8_t* buffer, int) {
  uint16_t n = 0;
  for (const char* name : kPickFolders) {
    // A folder that is not in the store is skipped without advancing n, so the records stay packed
    // without gaps.
    if (McsFindFolder(name) != kMcsOk) continue;
    std::memcpy(buffer + n * kFolderRecordBytes, name, std::strlen(name));
    ++n;
  }
  return n;
}

// What the pump does with the "Select Data" dialog: cancel, or choose a folder
// and a name and press OK.
struct Pick {
  // Cancelling is the default, so a test that leaves g_pick alone gets a cancelled dialog.
  bool cancel = true;
  std::string folder, name;
};
Pick g_pick;
// Counts the pump calls that answered a dialog. Zero after a choice therefore proves that "Select
// Data" did not run.
int g_runs = 0;
int g_steps = 0;

// Searches the object manager's direct children and returns the first match, or null when no such
// dialog is up.
SelectDataDialog* FrontSelectData() {
  for (UiObject* o = UiGetObjectManager()->firstChild; o; o = o->next)
    if (auto* d = dynamic_cast<SelectDataDialog*>(o)) return d;
  return nullptr;
}

// Packs the control id and the event number into one message type: the low four bits hold n, and
// the id sits above them, so n must stay below 16. The message is queued, not delivered, so the
// dialog handles it after the pump has returned.
void PostSignal(UiObject* target, uint16_t id, uint16_t n) {
  UiMessage m;
  m.type = static_cast<uint16_t>(kUiMsgSignalBase + 16 * id + n);
  m.target = target;
  UiGetMessageQueue()->Push(m);
}

// Runs as the idle hook while a modal dialog waits, and plays the user according to g_pick. One
// call makes the whole answer: folder, name, then OK.
void PickPump() {
  SelectDataDialog* d = FrontSelectData();
  // Without a dialog, or after 50 answers, the pump asks the window system to quit, so a modal
  // loop that does not end fails the test instead of hanging it.
  if (!d || ++g_steps > 50) {
    UiSystemRequestQuit();
    return;
  }
  ++g_runs;
  if (g_pick.cancel) {
    PostSignal(d, SelectDataDialog::kCancelId, 8);
    return;
  }
  const auto& folders = d->Folders();
  const auto f = std::find(folders.begin(), folders.end(), g_pick.folder);
  // An unknown folder leaves the dialog's current folder selected.
  if (f != folders.end()) {
    d->FolderList()->SelectIndex(static_cast<int>(f - folders.begin()));
    UiMessage changed;
    changed.type = static_cast<uint16_t>(kUiMsgSignalBase + 16 * SelectDataDialog::kFolderList + 13);
    changed.target = d;
    // The change is delivered at once instead of being queued, because the names searched next
    // must already be those of the new folder.
    d->Message(changed);
  }
  const auto& names = d->Names();
  const auto n = std::find(names.begin(), names.end(), g_pick.name);
  if (n != names.end()) d->NameList()->SelectIndex(static_cast<int>(n - names.begin()));
  PostSignal(d, SelectDataDialog::kOkId, 8);
}

std::string Element(const char* variable, uint32_t index) {
  char bytes[12] = {};
  uint8_t type = 0;
  if (McsReadListElement("system", variable, 12, index, &type, bytes) != kMcsOk) return "<none>";
  return std::string(bytes, strnlen(bytes, 12));
}

// The cast is unchecked: item i must exist and be a text button.
std::string EntryText(UiDropDownList* list, int i) {
  return static_cast<UiTextButton*>(list->ItemAt(i))->Text();
}

class GraphFormatTest : public ProgramStoreTest {
 public:
  void SetUp() override {
    ProgramStoreTest::SetUp();
    ASSERT_TRUE(UiSystemStart(nullptr));
    // Both flag variables are written at full length and zeroed before StupLoadFlags reads them,
    // so no test depends on flags left by another.
    const std::vector<uint8_t> first(kStupFlag1Count, 0), second(kStupFlag2Count, 0);
    ASSERT_EQ(McsWriteVariable("system", "StupFLG1", 5, kStupFlag1Count, first.data()), kMcsOk);
    ASSERT_EQ(McsWriteVariable("@REV3", "StupFLG2", 5, kStupFlag2Count, second.data()), kMcsOk);
    StupLoadFlags();
    StupResetFlags();
    // A pick takes two elements, the folder and then the name, so this list has room for two picks
    // and "StupPict" for one.
    ASSERT_EQ(McsCreateList("system", "StupList", 12, 4, 5), kMcsOk);
    ASSERT_EQ(McsCreateList("system", "StupPict", 12, 2, 5), kMcsOk);
    previous = VarMgrSetListFoldersHook(ListPickFolders);
    UiSetIdlePumpHook(PickPump);
    g_pick = Pick{};
    g_runs = g_steps = 0;
  }
  // The hooks go first, so that neither the pump nor the folder list can be called while the
  // window system is being taken down.
  void TearDown() override {
    UiSetIdlePumpHook(nullptr);
    VarMgrSetListFoldersHook(previous);
    UiResetSystem();
    StupResetState();
    ProgramStoreTest::TearDown();
  }
  // Hands the dialog to the object manager and drains the queue, so that its opening messages are
  // handled before the test looks at it. The tests use the returned pointer without deleting it.
  template <typename D>
  D* Open(D* dialog) {
    UiGetObjectManager()->AddTopLevel(dialog, true);
    UiGetMessageQueue()->ProcessPending();
    return dialog;
  }
  // Acts as a user choosing an entry: the selection is set first, then event 13 tells the dialog
  // about it. A "Select Data" run caused by the choice has ended by the time this returns.
  static void Choose(SetupFormatDialog* d, uint16_t id, int index) {
    d->List(id)->SelectIndex(index);
    UiMessage m;
    m.type = static_cast<uint16_t>(kUiMsgSignalBase + 16 * id + 13);
    m.target = d;
    d->Message(m);
    UiGetMessageQueue()->ProcessPending();
  }
  static void Send(UiObject* d, uint16_t type) {
    UiMessage m;
    m.type = type;
    m.target = d;
    d->Message(m);
    UiGetMessageQueue()->ProcessPending();
  }
  VarMgrListFoldersFn previous = nullptr;
};

TEST_F(GraphFormatTest, CancellingSelectDataChangesNothingAndRestoresTheSelection) {
  // Flag 8 holds the selected entry of the table list and flag 9 whether a list has been picked.
  // Of the nine entries, 7 shows the pick and 8 opens "Select Data".
  StupSetFlag(8, 2);
  auto* d = Open(new GraphFormatDialog());
  ASSERT_EQ(d->SelectedIndex(GraphFormatDialog::kTableList), 2);
  ASSERT_EQ(d->List(GraphFormatDialog::kTableList)->ItemCount(), 9);
  EXPECT_EQ(EntryText(d->List(GraphFormatDialog::kTableList), 7), MsgGetText(224));
  // The entry that opens Select Data is its message as it stands: the message ends in the
  // ellipsis, once.
  EXPECT_EQ(EntryText(d->List(GraphFormatDialog::kTableList), 8), MsgGetText(267));
  EXPECT_EQ(EntryText(d->List(GraphFormatDialog::kBackgroundList), 2), MsgGetText(280));
  Choose(d, GraphFormatDialog::kTableList, 8);
  EXPECT_EQ(g_runs, 1) << "Select Data ran";
  EXPECT_EQ(StupGetFlag(9), 0);
  EXPECT_EQ(Element("StupList", 0), "");
  EXPECT_EQ(Element("StupList", 1), "");
  // The selection goes back to the entry that was remembered before the dialog ran, not to the one
  // that opened it.
  EXPECT_EQ(d->SelectedIndex(GraphFormatDialog::kTableList), 2);
}

TEST_F(GraphFormatTest, PickingL1OfMainWritesTheListAtOnceAndShowsIt) {
  ASSERT_EQ(McsCreateList("main", "L1", 12, 1, 1), kMcsOk);
  ASSERT_EQ(McsCreateFolder("work"), kMcsOk);
  g_pick = {false, "main", "L1"};
  auto* d = Open(new GraphFormatDialog());
  Choose(d, GraphFormatDialog::kTableList, 8);
  EXPECT_EQ(Element("StupList", 0), "main");
  EXPECT_EQ(Element("StupList", 1), "L1");
  // Reloading discards the flags in memory, so the checks below see what was really stored.
  StupLoadFlags();
  EXPECT_EQ(StupGetFlag(9), 1) << "before Set";
  EXPECT_EQ(d->SelectedIndex(GraphFormatDialog::kTableList), 7);
  EXPECT_EQ(EntryText(d->List(GraphFormatDialog::kTableList), 7), "main\\L1");
  // The pick is already stored here. What Set adds is the selected entry, 7, in flag 8.
  Send(d, SetupFormatDialog::kSetSignal);
  StupLoadFlags();
  EXPECT_EQ(StupGetFlag(8), 7);
}

TEST_F(GraphFormatTest, TheUndefinedEntrySnapsBackWhileNothingIsPicked) {
  StupSetFlag(11, 3);
  auto* d = Open(new GraphFormatDialog());
  // Entry 7 stands for a list that has not been picked, so the selection returns to 3, the value
  // taken from flag 11, without opening "Select Data".
  Choose(d, GraphFormatDialog::kSummaryList, 7);
  EXPECT_EQ(d->SelectedIndex(GraphFormatDialog::kSummaryList), 3);
  EXPECT_EQ(g_runs, 0);
  Choose(d, GraphFormatDialog::kBackgroundList, 1);
  EXPECT_EQ(d->SelectedIndex(GraphFormatDialog::kBackgroundList), 0);
}

TEST_F(GraphFormatTest, SelectDataListsOnlyTheModesTypeAndKeepsOpenOnAnEmptyOk) {
  ASSERT_EQ(McsCreateList("main", "L1", 12, 1, 1), kMcsOk);
  const uint8_t picture[8] = {};
  ASSERT_EQ(McsWriteVariable("main", "pic", 77, 8, picture), kMcsOk);
  char folder[12] = {}, name[12] = {};
  // Mode 0 offers lists and mode 1 pictures. "main" holds one of each, so a missing filter would
  // show two names.
  auto* lists = Open(new SelectDataDialog(0, folder, name));
  EXPECT_EQ(lists->Names(), std::vector<std::string>{"L1"});
  auto* pictures = Open(new SelectDataDialog(1, folder, name));
  EXPECT_EQ(pictures->Names(), std::vector<std::string>{"pic"});
  ASSERT_EQ(McsCreateFolder("work"), kMcsOk);
  auto* empty = Open(new SelectDataDialog(1, folder, name));
  // Index 1 is "work", which was created just before this dialog and holds no picture.
  empty->FolderList()->SelectIndex(1);
  Send(empty, static_cast<uint16_t>(kUiMsgSignalBase + 16 * SelectDataDialog::kFolderList + 13));
  EXPECT_TRUE(empty->Names().empty());
  Send(empty, static_cast<uint16_t>(kUiMsgSignalBase + 16 * SelectDataDialog::kOkId + 8));
  bool open = false;
  // Only addresses are compared, so the test does not touch the dialog if OK has closed it.
  for (UiObject* o = UiGetObjectManager()->firstChild; o; o = o->next) open |= o == empty;
  EXPECT_TRUE(open) << "still open";
  EXPECT_EQ(folder[0], 0);
}

TEST_F(GraphFormatTest, DamagedPickVariablesShowUndefinedAndAreNeverReadPastTheirElements) {
  const std::string undefined = MsgGetText(224);
  // Twelve letters fill the element completely and leave no room for a zero.
  const char unterminated[12] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l'};
  // This one is terminated inside the element, so what makes it invalid is its nine-letter length
  // alone.
  const char nineLong[12] = "abcdefghi";
  const char ok[12] = "main";
  // Replaces the list with one of another shape. The delete result is ignored, and the count comes
  // before the size here, the reverse of McsCreateList.
  auto remake = [](uint32_t count, uint32_t size, uint8_t type) {
    McsDeleteVariable("system", "StupList");
    return McsCreateList("system", "StupList", size, count, type);
  };
  ASSERT_EQ(McsDeleteVariable("system", "StupList"), kMcsOk);
  EXPECT_EQ(SetupPickText("StupList", 0), undefined) << "missing";
  ASSERT_EQ(remake(1, 12, 5), kMcsOk);
  EXPECT_EQ(SetupPickText("StupList", 0), undefined) << "too few elements";
  ASSERT_EQ(remake(4, 12, 1), kMcsOk);
  EXPECT_EQ(SetupPickText("StupList", 0), undefined) << "another element type";
  ASSERT_EQ(remake(4, 8, 5), kMcsOk);
  EXPECT_EQ(SetupPickText("StupList", 0), undefined) << "another element size";
  ASSERT_EQ(remake(4, 12, 5), kMcsOk);
  ASSERT_EQ(McsSetListElement("system", "StupList", 12, 0, 5, unterminated), kMcsOk);
  // The name is valid, so the folder in element 0 is the sole cause of the undefined text. The
  // later steps swap the roles.
  ASSERT_EQ(McsSetListElement("system", "StupList", 12, 1, 5, ok), kMcsOk);
  EXPECT_EQ(SetupPickText("StupList", 0), undefined) << "no terminator";
  ASSERT_EQ(McsSetListElement("system", "StupList", 12, 0, 5, nineLong), kMcsOk);
  EXPECT_EQ(SetupPickText("StupList", 0), undefined) << "a name longer than 8 bytes";
  ASSERT_EQ(McsSetListElement("system", "StupList", 12, 0, 5, ok), kMcsOk);
  ASSERT_EQ(McsSetListElement("system", "StupList", 12, 1, 5, unterminated), kMcsOk);
  EXPECT_EQ(SetupPickText("StupList", 0), undefined);
  ASSERT_EQ(McsSetListElement("system", "StupList", 12, 1, 5, ok), kMcsOk);
  EXPECT_EQ(SetupPickText("StupList", 0), "main\\main");
  // The dialogs open over the damaged variables; flags outside the lists show no selection.
  ASSERT_EQ(McsDeleteVariable("system", "StupPict"), kMcsOk);
  ASSERT_EQ(remake(1, 12, 1), kMcsOk);
  // Flags 9 and 8 claim a picked and selected list although the variable is damaged, and 9 is
  // outside the entries of both axes lists.
  StupSetFlag(9, 1), StupSetFlag(8, 7), StupSetFlag(16, 9), StupSetFlag(28, 9);
  auto* d = Open(new GraphFormatDialog());
  EXPECT_EQ(EntryText(d->List(GraphFormatDialog::kTableList), 7), undefined);
  EXPECT_EQ(EntryText(d->List(GraphFormatDialog::kBackgroundList), 1), undefined);
  EXPECT_EQ(d->SelectedIndex(GraphFormatDialog::kAxesList), SetupFormatDialog::kNone);
  // Set with no selection in the axes list does not keep the bad 9 but writes the default: 2 here,
  // 0 in the 3D dialog.
  Send(d, SetupFormatDialog::kSetSignal);
  StupLoadFlags();
  EXPECT_EQ(StupGetFlag(16), 2) << "Number, the default";
  auto* d3 = Open(new Graph3DFormatDialog());
  EXPECT_EQ(d3->SelectedIndex(Graph3DFormatDialog::kAxesList), SetupFormatDialog::kNone);
  Send(d3, SetupFormatDialog::kSetSignal);
  StupLoadFlags();
  EXPECT_EQ(StupGetFlag(28), 0);
}

TEST_F(GraphFormatTest, ThreeDShowsBoxAndBothDialogsWriteTheirFlags) {
  StupSetFlag(28, 2);
  auto* d = Open(new Graph3DFormatDialog());
  // The flag value is not the list index: the value 2 is shown as entry 1.
  EXPECT_EQ(d->SelectedIndex(Graph3DFormatDialog::kAxesList), 1) << "Box";
  Choose(d, Graph3DFormatDialog::kCoordinatesList, 1);
  d->Check(Graph3DFormatDialog::kControllerBox)->SetChecked(true);
  Send(d, SetupFormatDialog::kSetSignal);
  StupLoadFlags();
  EXPECT_EQ(StupGetFlag(27), 1);
  EXPECT_EQ(StupGetFlag(28), 2);
  EXPECT_EQ(StupGetFlag(23), 1);

  auto* g = Open(new GraphFormatDialog());
  Send(g, SetupFormatDialog::kDefaultSignal);
  EXPECT_EQ(g->SelectedIndex(GraphFormatDialog::kAxesList), 1);
  EXPECT_TRUE(g->Check(1067)->IsChecked());
  EXPECT_FALSE(g->Check(1074)->IsChecked());
  Send(g, SetupFormatDialog::kSetSignal);
  StupLoadFlags();
  EXPECT_EQ(StupGetFlag(16), 2);
  EXPECT_EQ(StupGetFlag(13), 1);
  // Both dialogs write flag 23: the 3D dialog set it to 1 above, and the defaults of this one
  // bring it back to 0.
  EXPECT_EQ(StupGetFlag(23), 0);
  EXPECT_EQ(StupGetFlag(6), 1);
  EXPECT_EQ(StupGetFlag(24), 0);
}

TEST_F(GraphFormatTest, EachPageShowsItsOwnControlsAndSetWritesBothPages) {
  ASSERT_EQ(McsCreateList("main", "L1", 12, 1, 1), kMcsOk);
  g_pick = {false, "main", "L1"};
  auto* d = Open(new GraphFormatDialog());
  UiNotebook* book = d->Notebook();
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(book->PageCount(), 2);
  ASSERT_EQ(book->SelectedPage(), 0);
  const uint16_t basic[] = {GraphFormatDialog::kAxesList, 1069, 1073};
  const uint16_t special[] = {GraphFormatDialog::kBackgroundList, GraphFormatDialog::kTableList,
                              GraphFormatDialog::kStatAutoBox};
  // Looks through nested controls too, since the controls sit on pages. An id that is not found
  // counts as not shown.
  auto shownInDialog = [d](uint16_t id) {
    UiObject* o = d->Find(id, true);
    return o && (o->status & kUiVisible) != 0;
  };
  for (uint16_t id : basic) EXPECT_TRUE(shownInDialog(id)) << id;
  for (uint16_t id : special) EXPECT_FALSE(shownInDialog(id)) << id;

  // The next-page key turns to "Special".
  UiMessage next;
  next.type = kUiMsgCommand;
  next.target = book;
  next.SetCommand(609);
  book->Message(next);
  UiGetMessageQueue()->ProcessPending();
  ASSERT_EQ(book->SelectedPage(), 1);
  for (uint16_t id : basic) EXPECT_FALSE(shownInDialog(id)) << id;
  for (uint16_t id : special) EXPECT_TRUE(shownInDialog(id)) << id;

  // A list on the page signals as it would when the user picks its last entry:
  // the page hands the change on to the dialog, which runs "Select Data".
  UiDropDownList* table = d->List(GraphFormatDialog::kTableList);
  table->SelectIndex(8);
  // Unlike Choose, which calls the dialog directly, this sends the signal from the list itself, so
  // it tests the way from the page to the dialog.
  ASSERT_TRUE(table->CheckSendSignal(13));
  UiGetMessageQueue()->ProcessPending();
  EXPECT_EQ(g_runs, 1);
  EXPECT_EQ(Element("StupList", 1), "L1");
  EXPECT_EQ(d->SelectedIndex(GraphFormatDialog::kTableList), 7);

  // A value changed on each page: Set writes both, whichever page shows.
  d->Check(GraphFormatDialog::kStatAutoBox)->SetChecked(false);
  d->Check(1069)->SetChecked(true);
  // Entry 2 is stored as 0, while entry 1 is stored as 2, so the entries do not follow the flag's
  // values.
  Choose(d, GraphFormatDialog::kAxesList, 2);
  Send(d, SetupFormatDialog::kSetSignal);
  StupLoadFlags();
  EXPECT_EQ(StupGetFlag(16), 0) << "Axes Off, on the hidden page";
  EXPECT_EQ(StupGetFlag(15), 1) << "Grid Points, on the hidden page";
  EXPECT_EQ(StupGetFlag(8), 7) << "the picked list";
  EXPECT_EQ(StupGetFlag(24), 1) << "Stat Window Auto clear";
}

}  // namespace TLX_UNITY_ID
}  // namespace
