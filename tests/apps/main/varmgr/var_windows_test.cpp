// The Variable Manager's windows: rows and scrolling over the folder list,
// the hand-over of a name through "Deliver" from either window, the marks
// left behind, the variable list's count, filters and folder switch, and
// the text shown for a variable.
#include "apps/main/varmgr/var_windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/main/varmgr/var_rows.h"
#include "numtext/decimal.h"
#include "storage/mcs_check.h"
#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"
#include "ui/app_view.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"
#include "ui/ui_dialog_keys.h"
#include "ui/ui_message.h"
#include "ui/ui_scroll_bar.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

// Taps on objects of the top dialog by id, one per idle pump.
std::deque<uint16_t> g_taps;
// Counts the idle calls made while taps are left. Past 200 Pump asks for a quit, so a window that
// never closes ends the run instead of hanging it.
int g_idle = 0;

// The dialog in front: the manager's children run from the front one.
UiObject* Top() {
  // The first match wins, so a dialog opened over another one gets the taps.
  for (UiObject* o = UiGetObjectManager()->firstChild; o; o = o->next)
    if (o->type == 151) return o;
  return nullptr;
}

// The front dialog is looked up again for each tap, so one script can start in the folder window
// and go on in the variable window opened from it. When the script is used up, the next idle call
// asks for a quit.
void Pump() {
  UiObject* d = Top();
  if (g_taps.empty() || ++g_idle > 200 || !d) {
    UiSystemRequestQuit();
    return;
  }
  UiObject* target = d->Find(g_taps.front(), false);
  g_taps.pop_front();
  // The tap is already off the script here, so an id the dialog does not hold is passed over.
  if (!target) return;
  UiMessage m;
  // Right of the check box, on the name.
  m.SetPoint(UiPoint{static_cast<int16_t>(target->realRect.left + 40),
                     static_cast<int16_t>((target->realRect.top + target->realRect.bottom) / 2)});
  // The point set above is meant for rows only. Any other object, such as a button narrower than
  // 40 pixels, is tapped in its centre.
  if (target->type != VarMgrRow::kType) m.SetPoint(UiPoint::FromPacked(target->realRect.Center()));
  m.type = kUiMsgPenDown;
  UiGetMessageQueue()->Push(m);
  m.type = kUiMsgPenUp;
  UiGetMessageQueue()->Push(m);
}

void NoPause() {}

class VarWindowsTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    InstallHandheldSoftware();
    WindowSystemFixture::SetUp();
    g_taps.clear();
    g_idle = 0;
    UiSetIdlePumpHook(Pump);
    UiSetPressPauseHook(NoPause);
  }
  void TearDown() override {
    UiSetIdlePumpHook(nullptr);
    UiSetPressPauseHook(nullptr);
    // Runs after each test of this fixture and while the store still exists, so a test that leaves
    // the store inconsistent fails here even when its own checks passed.
    EXPECT_EQ(McsCheckMemory(), kMcsOk);
    WindowSystemFixture::TearDown();
  }
  // Writes a variable of type 1 with twelve zero bytes. A failed ASSERT leaves only this helper:
  // the failure is recorded, but the calling test goes on.
  static void Put(const char* folder, const char* name) {
    const uint8_t zero[12] = {};
    ASSERT_EQ(McsWriteVariable(folder, name, 1, sizeof zero, zero), kMcsOk);
  }
  static std::string Deliver() {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (McsFindVariable("@APLWORK", "Deliver", nullptr, nullptr, &data, &size) != kMcsOk) return "<none>";
    return std::string(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
  }
  static std::string RowName(const VarMgrRow* row) { return row->Name(); }
  // Each id has sixteen signals of its own: id 2 with n 8 gives the base plus 40.
  static uint16_t Signal(uint16_t id, int n) { return static_cast<uint16_t>(kUiMsgSignalBase + 16 * id + n); }
  // No folder or variable carries a tick or the cursor.
  static bool NoMarks() {
    // There is room for 89 records, which the listing fills through a byte pointer. Only the first
    // n of them are looked at.
    std::vector<VarMgrFolderRecord> records(89);
    const int n = VarMgrListStoreFolders(reinterpret_cast<uint8_t*>(records.data()), 1);
    for (int i = 0; i < n; ++i) {
      McsFolderEntry* e = nullptr;
      // A name of eight bytes fills the field and has no terminator, so the length is capped at 8.
      const std::string name(records[i].name, strnlen(records[i].name, 8));
      if (McsFindFolder(name.c_str(), &e) != kMcsOk) continue;
      // 0xC0 joins 0x80, the tick, and 0x40, the cursor, so one test catches either.
      if (e->flags & 0xC0) return false;
      VarMgrVarList list;
      VarMgrListVariables(&list, name.c_str(), kVarFilterAll);
      for (int k = 0; k < list.count; ++k)
        if (list.records[static_cast<size_t>(k)].flags & 0xC0) return false;
    }
    return true;
  }
};

TEST_F(VarWindowsTest, OneFolderShowsOneRowAndTheBarCannotMove) {
  VarMgrWindow window;
  EXPECT_EQ(window.Count(), 1);
  EXPECT_EQ(RowName(window.Row(0)), "main");
  for (int i = 1; i < kVarMgrRows; ++i) EXPECT_EQ(RowName(window.Row(i)), "") << i;
  // One folder needs no second page, so the wished position 5 is cut back to 0.
  window.ScrollTo(5);
  EXPECT_EQ(window.Position(), 0);
  EXPECT_EQ(window.ScrollBar()->Info().position, 0);
}

TEST_F(VarWindowsTest, ScrollingToTheEndShowsTheLastSixteenAndDeletingKeepsTheLastRowFilled) {
  // With "main" this makes 20 folders. The two digits keep the names in number order, f02 before
  // f10, and "main" sorts behind them all.
  for (int i = 1; i <= 19; ++i) {
    char name[9];
    std::snprintf(name, sizeof name, "f%02d", i);
    ASSERT_EQ(McsCreateFolder(name), kMcsOk);
  }
  VarMgrWindow window;
  ASSERT_EQ(window.Count(), 20);
  window.ScrollTo(100);
  // 20 folders less 16 rows make 4 the furthest position, so 100 is cut to 4.
  EXPECT_EQ(window.Position(), 4);
  EXPECT_EQ(RowName(window.Row(0)), "f05");  // the fifth folder: f01 to f04 come first
  EXPECT_EQ(RowName(window.Row(15)), "main");
  ASSERT_EQ(McsDeleteFolder("f10"), kMcsOk);
  ASSERT_EQ(McsDeleteFolder("f11"), kMcsOk);
  // The folders were deleted behind the window's back, so it has to read the list again. 18
  // folders less 16 rows leave 2, and the old position 4 is pulled back to that instead of showing
  // two empty rows.
  window.Refresh();
  EXPECT_EQ(window.Position(), 2);
  EXPECT_EQ(RowName(window.Row(15)), "main");
  // The bar's maximum is the number of folders, not the furthest position, which is 2.
  EXPECT_EQ(window.ScrollBar()->Info().maximum, 18);
}

TEST_F(VarWindowsTest, InputHandsTheCursorFolderOver) {
  ASSERT_EQ(McsCreateFolder("user"), kMcsOk);
  VarMgrWindow window;
  UiMessage input;
  // Signal 8 under the INPUT id is sent by hand, so no tap and no running dialog are needed.
  input.type = Signal(kVarMgrFolderInputId, 8);
  EXPECT_EQ(window.Message(input), 0);  // no cursor folder: nothing
  EXPECT_EQ(Deliver(), "<none>");
  // The mark goes straight into the store, and the window made next finds its cursor folder there.
  ASSERT_EQ(McsSetFolderMark40("user"), kMcsOk);
  // The window that hands the name over asks to be destroyed.
  auto* window2 = new VarMgrWindow;
  EXPECT_EQ(window2->Message(input), kVarMgrFolderInputId);
  EXPECT_EQ(Deliver(), "user");
  // The queued destroy request is carried out here, so window2 must not be used afterwards.
  UiGetMessageQueue()->ProcessPending();
}

TEST_F(VarWindowsTest, OpeningAFolderAndInputOnItsVariableClosesBothWithTheNameAlone) {
  Put("main", "abc");
  ASSERT_TRUE(UiGetObjectManager());
  // Select "main", open it with a second tap, select the variable, INPUT.
  g_taps = {1, 1, 1, kVarMgrVarInputId};
  // The INPUT that was tapped belongs to the variable window, yet the run answers the folder
  // window's INPUT id, because the inner window's result closes the outer one as well.
  EXPECT_EQ(VarMgrRun(), kVarMgrFolderInputId);
  UiGetMessageQueue()->ProcessPending();
  EXPECT_EQ(Deliver(), "abc");
  EXPECT_EQ(Top(), nullptr);
  EXPECT_TRUE(NoMarks());
}

TEST_F(VarWindowsTest, ClosingLeavesNoTickOrCursor) {
  ASSERT_EQ(McsCreateFolder("user"), kMcsOk);
  Put("user", "v");
  {
    // The inner block ends the window's life before the last check, since the marks are cleared
    // when it is destroyed.
    VarMgrWindow window;
    UiMessage m;
    m.type = Signal(2, VarMgrRow::kSignalTicked);  // "user", after "main"
    window.Message(m);
    // Row ids count from 1, so this is "main", the first folder.
    m.type = Signal(1, VarMgrRow::kSignalSelected);
    window.Message(m);
    window.Command(2108);  // Select All
    // Shows that there were marks to clear. Without it the check after the block could pass on a
    // window that never set any.
    EXPECT_FALSE(NoMarks());
  }
  EXPECT_TRUE(NoMarks());
}

TEST_F(VarWindowsTest, TheVariableListCountsFiltersAndSwitchesToLibrary) {
  ASSERT_EQ(McsCreateFolder("empty"), kMcsOk);
  {
    VarMgrVarListWindow list(nullptr, "empty");
    EXPECT_EQ(list.CountText(), "0Vars");
    for (int i = 0; i < kVarMgrRows; ++i) EXPECT_EQ(RowName(list.Row(i)), "") << i;
  }
  ASSERT_EQ(McsCreateFolder("mixed"), kMcsOk);
  ASSERT_EQ(McsCreateList("mixed", "l1", 12, 1, 1), kMcsOk);
  ASSERT_EQ(McsCreateList("mixed", "l2", 12, 1, 1), kMcsOk);
  Put("mixed", "n");
  VarMgrVarListWindow list(nullptr, "mixed");
  // A list counts as one variable whatever its length: l1, l2 and n make 3.
  EXPECT_EQ(list.CountText(), "3Vars");
  // "Select All" and "Deselect All" under "ALL".
  list.Command(2119);
  uint8_t flags = 0;
  ASSERT_EQ(McsGetVariableFlags("mixed", "n", &flags), kMcsOk);
  EXPECT_EQ(flags & 0x80, 0x80);  // the filter is "ALL" here: every variable
  list.Command(2118);
  ASSERT_EQ(McsGetVariableFlags("mixed", "n", &flags), kMcsOk);
  EXPECT_EQ(flags & 0x80, 0);
  // Under "PRGM" only the programs of kind 0 are ticked.
  const auto program = [](const char* name, uint32_t field) {
    // The first twelve bytes are a header of zeros. Only the words at offsets 0 and 8 are filled
    // in below.
    std::vector<uint8_t> data(12, 0);
    // A zero byte, the three characters and a closing zero make 5 bytes. The zeros are added as
    // characters because a C string would end at the first one.
    const std::string text = std::string(1, '\0') + "1+2" + '\0';
    // Counts what follows the header up to and including the 0xFF byte: 5 + 1 = 6.
    const uint32_t after = static_cast<uint32_t>(text.size()) + 1;
    std::memcpy(&data[0], &after, 4);
    std::memcpy(&data[8], &field, 4);
    data.insert(data.end(), text.begin(), text.end());
    // This brings the data to 12 + 5 + 1 = 18 bytes, and the loop after it pads them to 20, a
    // multiple of four.
    data.push_back(0xFF);
    while (data.size() % 4) data.push_back(0);
    ASSERT_EQ(McsWriteVariable("mixed", name, 71, static_cast<uint32_t>(data.size()), data.data()), kMcsOk);
  };
  program("prog", 1);  // kind 0
  program("text", 0);  // kind 2, an editor text
  // From here on Select All works on what the filter shows, not on the whole folder.
  list.SetFilter(kVarFilterPrgm);
  list.Command(2119);
  ASSERT_EQ(McsGetVariableFlags("mixed", "prog", &flags), kMcsOk);
  EXPECT_EQ(flags & 0x80, 0x80);
  ASSERT_EQ(McsGetVariableFlags("mixed", "text", &flags), kMcsOk);
  EXPECT_EQ(flags & 0x80, 0);
  // Deselect All cleared this tick above, so a set bit could only come from the Select All under
  // "PRGM".
  ASSERT_EQ(McsGetVariableFlags("mixed", "n", &flags), kMcsOk);
  EXPECT_EQ(flags & 0x80, 0);
  list.Command(2116);  // "library" Folder
  EXPECT_EQ(list.FolderName(), "library");
  // The filter was "PRGM" until the switch, so changing the folder also puts it back to "ALL".
  EXPECT_EQ(list.Filter(), kVarFilterAll);
}

TEST_F(VarWindowsTest, VariablesShowAsTheirStandardText) {
  DecimalNumber two(2);
  ASSERT_EQ(McsWriteVariable("main", "x", 1, 12, two.bytes), kMcsOk);
  std::string text;
  // 1 means that text was made. Further down, 0 means that there is none to show and a negative
  // value is an error.
  EXPECT_EQ(VarMgrVariableText("main", "x", &text), 1);
  EXPECT_EQ(text, "2");
  // The mode is global and stays on for the dump below, which needs it.
  SysState().diagnosticMode = 1;
  EXPECT_EQ(VarMgrVariableText("main", "x", &text), 1);
  EXPECT_EQ(text, "2(OBCD)");
  // Any other type is a hexadecimal dump of at most 7680 bytes, in debug mode only.
  std::vector<uint8_t> big(8000, 0xAB);
  ASSERT_EQ(McsWriteVariable("main", "raw", 200, static_cast<uint32_t>(big.size()), big.data()), kMcsOk);
  EXPECT_EQ(VarMgrVariableText("main", "raw", &text), 1);
  // Each byte gives two digits, so the limit of 7680 bytes makes 15360 characters, and the last
  // 320 of the 8000 bytes are left out.
  EXPECT_EQ(text.size(), 15360u);
  EXPECT_EQ(text.substr(0, 4), "ABAB");
  SysState().diagnosticMode = 0;
  EXPECT_EQ(VarMgrVariableText("main", "raw", &text), 0);
  // A type-78 variable without its stored information.
  const uint8_t none[4] = {};
  ASSERT_EQ(McsWriteVariable("main", "memo", 78, 4, none), kMcsOk);
  EXPECT_EQ(VarMgrVariableText("main", "memo", &text), -138);
  // Each string is led by its length: 3 before "App" and 2 before "DT". A closing zero brings the
  // data to 8 bytes.
  const uint8_t info[8] = {3, 'A', 'p', 'p', 2, 'D', 'T', 0};
  ASSERT_EQ(McsDeleteVariable("main", "memo"), kMcsOk);
  ASSERT_EQ(McsWriteVariable("main", "memo", 78, 8, info), kMcsOk);
  EXPECT_EQ(VarMgrVariableText("main", "memo", &text), 1);
  EXPECT_NE(text.find("App"), std::string::npos);
}


TEST_F(VarWindowsTest, DebugCommandsShowTheFreeSizeAndMakeTheLongestList) {
  std::vector<SysMessageBox> boxes;
  // The hook is a lambda without captures and cannot reach the local vector, but it can use a
  // static pointer to it. The hook is therefore taken out at the end, while boxes still lives.
  static std::vector<SysMessageBox>* shown = nullptr;
  shown = &boxes;
  SysSetMessageBoxHook([](const SysMessageBox& box) {
    shown->push_back(box);
    return kSysBoxOk;
  });
  SysState().diagnosticMode = 1;
  VarMgrWindow window;
  // Read after the window exists and just before the command, so the test and the window measure
  // the same store.
  const uint32_t free = McsGetFreeSpace();
  UiMessage freeSize;
  freeSize.type = VarMgrCommandMessage(2129);
  window.Message(freeSize);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "MCS Free Size");
  EXPECT_EQ(boxes[0].text, std::to_string(free) + " Bytes");
  window.Command(2130);
  VarMgrVarList list;
  VarMgrListVariables(&list, "main", kVarFilterAll);
  ASSERT_EQ(list.count, 1);
  // Compares the six letters only, as a name in a record need not end with a terminator.
  EXPECT_EQ(std::string(list.records[0].name, 6), "BigVal");
  uint32_t count = 0;
  ASSERT_EQ(McsGetListLength("main", "BigVal", &count), kMcsOk);
  EXPECT_GT(count, 0u);
  // The list is deleted so that its space can be tried again. One element more must fail and the
  // same count must succeed, which proves that the command found the greatest length.
  ASSERT_EQ(McsDeleteVariable("main", "BigVal"), kMcsOk);
  EXPECT_NE(McsCreateList("main", "BigVal", 60, count + 1, 5), kMcsOk);
  EXPECT_EQ(McsCreateList("main", "BigVal", 60, count, 5), kMcsOk);
  // Makes room again, since the longest list would leave little for the variables that the next
  // command writes.
  ASSERT_EQ(McsDeleteVariable("main", "BigVal"), kMcsOk);
  window.Command(2128);  // MemoryFullSet
  EXPECT_EQ(McsFindVariable("main", "Full0000"), kMcsOk);
  SysState().diagnosticMode = 0;
  SysSetMessageBoxHook(nullptr);
}


TEST_F(VarWindowsTest, TheFramesVariableManagerCommandMakesTheFolderWindow) {
  // The setter answers the hook it replaces, so setting null is the way to read it. The next line
  // puts it back.
  const AppWindowFactoryHook hook = AppSetVarManagerHook(nullptr);
  AppSetVarManagerHook(hook);
  ASSERT_NE(hook, nullptr);
  UiWindow* window = hook();
  EXPECT_NE(dynamic_cast<VarMgrWindow*>(window), nullptr);
  // The test called the hook itself and gave the window to nobody, so it has to delete it.
  delete window;
}

TEST_F(VarWindowsTest, SearchMarksTheFoldersHoldingTheNameAndSaysWhenNoneDoes) {
  ASSERT_EQ(McsCreateFolder("f1"), kMcsOk);
  ASSERT_EQ(McsCreateFolder("f2"), kMcsOk);
  Put("f2", "target");
  // Both are static so that the lambda can use them without a capture. They outlast the test,
  // hence the clear below.
  static std::vector<SysMessageBox> boxes;
  static std::string typed;
  boxes.clear();
  SysSetMessageBoxHook([](const SysMessageBox& box) {
    boxes.push_back(box);
    // Only a box that asks for text has an input. For a plain notice the pointer is null and
    // nothing is typed.
    if (box.input) *box.input = typed;
    return kSysBoxOk;
  });
  VarMgrWindow window;
  typed = "target";
  window.Command(2109);
  ASSERT_EQ(boxes.size(), 1u);  // the name entry only
  EXPECT_EQ(boxes[0].title, "Search");
  EXPECT_FALSE(window.Row(0)->Found());  // f1
  EXPECT_TRUE(window.Row(1)->Found());   // f2
  typed = "nowhere";
  window.Command(2109);
  // The second search adds two boxes to the first one: its name entry and the notice at index 2.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2].firstLine, "nowhere");
  EXPECT_EQ(boxes[2].text, "Not Found");
  EXPECT_FALSE(window.Row(1)->Found());  // every mark cleared
  SysSetMessageBoxHook(nullptr);
}

TEST_F(VarWindowsTest, TheDownKeyOnTheLastRowScrollsByOneAndKeepsTheCursorThere) {
  for (int i = 1; i <= 19; ++i) {
    char name[9];
    std::snprintf(name, sizeof name, "f%02d", i);
    ASSERT_EQ(McsCreateFolder(name), kMcsOk);
  }
  VarMgrWindow window;
  UiMessage select;
  // Row ids count from 1 and Row() from 0, so id 16 is Row(15), the last row, which shows f16.
  select.type = Signal(16, VarMgrRow::kSignalSelected);
  // The row's own state is set first and the window is then told by the signal, the two things a
  // tap would bring about together.
  window.Row(15)->SetSelected(true, false);
  window.Message(select);
  UiMessage down;
  down.type = kUiMsgCommand;
  down.SetCommand(607);
  window.Message(down);
  // Whatever the key left in the queue is handled before the rows are checked.
  UiGetMessageQueue()->ProcessPending();
  EXPECT_EQ(window.Position(), 1);
  EXPECT_TRUE(window.Row(15)->IsSelected());
  char cursor[9] = {};
  VarMgrCountMarkedFolders(cursor);
  // At position 1 the last row shows entry 1 + 15 = 16 counted from 0, which is f17.
  EXPECT_STREQ(cursor, "f17");
  UiMessage up;
  up.type = kUiMsgCommand;
  up.SetCommand(606);
  window.Message(up);
  UiGetMessageQueue()->ProcessPending();
  // The cursor goes up inside the window without scrolling: entry 1 + 14 = 15 is f16.
  EXPECT_TRUE(window.Row(14)->IsSelected());
  VarMgrCountMarkedFolders(cursor);
  EXPECT_STREQ(cursor, "f16");
}

}}  // namespace
