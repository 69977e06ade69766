// The Variable Manager's rows and dialogs: taps on the check box and the
// name, selection moving between rows, the type and rename dialogs run as a
// person would, and the folder chooser's offered folders.
#include "apps/main/varmgr/var_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/main/picture.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/widgets/folder_choice_dialog.h"
#include "ui/screen_test_util.h"
#include "storage/mcs_folder.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/ui_dialog_keys.h"
#include "ui/ui_item_list.h"
#include "ui/ui_message.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

// What the pump does next while a dialog runs.
struct Act {
  // kTapId taps the centre of the object whose id is value, kKey sends value as a command, and
  // kCheck ignores value and notes whether the dialog is still there.
  enum Kind { kTapId, kKey, kCheck } kind;
  uint16_t value = 0;
};
// Pump takes one step from the front at each idle call. An empty script makes it ask for a quit,
// so the last step of a script must be the one that closes the dialog.
std::deque<Act> g_acts;
// Counts over the whole test, not per dialog. Beyond 200 Pump asks for a quit, so a dialog that
// never closes cannot hang the test.
int g_pumps = 0;
std::vector<std::string> g_notes;
// Only its address is compared, so it may go on pointing to a dialog that has closed. A test that
// uses kCheck sets it before running the dialog.
Dialog* g_running = nullptr;

// Keeps the last child of type 151 it meets and answers null when there is none, which Pump takes
// as a reason to quit.
UiObject* TopDialog() {
  UiObject* last = nullptr;
  for (UiObject* o = UiGetObjectManager()->firstChild; o; o = o->next)
    if (o->type == 151) last = o;
  return last;
}

// Runs as the idle hook and mostly only queues messages. Their effect shows after the call
// returns, so a step that looks at the result has to come in a later call.
void Pump() {
  UiObject* d = TopDialog();
  if (g_acts.empty() || ++g_pumps > 200 || !d) {
    UiSystemRequestQuit();
    return;
  }
  // The step is copied because pop_front destroys the element that front refers to.
  const Act act = g_acts.front();
  g_acts.pop_front();
  UiMessage m;
  switch (act.kind) {
    case Act::kTapId: {
      UiObject* b = d->Find(act.value, false);
      // An id the dialog does not hold uses up its step without a message, and the next idle call
      // goes on with the script.
      if (!b) return;
      m.SetPoint(UiPoint::FromPacked(b->realRect.Center()));
      // Pen down and pen up go to the same point, so together they make one tap.
      m.type = kUiMsgPenDown;
      UiGetMessageQueue()->Push(m);
      m.type = kUiMsgPenUp;
      UiGetMessageQueue()->Push(m);
      return;
    }
    case Act::kKey:
      m.type = kUiMsgCommand;
      m.SetCommand(act.value);
      UiGetMessageQueue()->Push(m);
      return;
    case Act::kCheck:
      // "gone" means that another dialog is in front. With no dialog left at all, Pump has already
      // quit above and no note is added.
      g_notes.push_back(d == g_running ? "open" : "gone");
      return;
  }
}

void NoPause() {}

class VarRowsTest : public WindowSystemFixture {
 public:
  // The script, notes and boxes live outside the fixture object and outlast each test, so they are
  // emptied here.
  void SetUp() override {
    InstallHandheldSoftware();
    WindowSystemFixture::SetUp();
    g_acts.clear();
    g_notes.clear();
    g_pumps = 0;
    UiSetIdlePumpHook(Pump);
    UiSetPressPauseHook(NoPause);
    SysSetMessageBoxHook(Box);
    boxes.clear();
  }
  // The hooks come out before the window system goes down, so nothing calls into this test's
  // functions during or after that.
  void TearDown() override {
    UiSetIdlePumpHook(nullptr);
    UiSetPressPauseHook(nullptr);
    SysSetMessageBoxHook(nullptr);
    WindowSystemFixture::TearDown();
  }
  // Answers OK at once, so a message box never waits for a tap that the script does not hold.
  static int Box(const SysMessageBox& box) {
    boxes.push_back(box.text);
    return kSysBoxOk;
  }
  // Static because Box has no fixture object to write to.
  static inline std::vector<std::string> boxes;

  // The record starts as zeros and the name is copied without its terminator, so the bytes behind
  // a short name stay zero. The name must fit the field.
  static VarMgrFolderRecord Record(const char* name) {
    VarMgrFolderRecord r{};
    std::memcpy(r.name, name, std::strlen(name));
    std::strcpy(r.count, "0Vars");
    return r;
  }
};

TEST_F(VarRowsTest, TheCheckBoxTicksTheNameSelectsAndASecondTapOpens) {
  // The rows report to their parent, so what they send collects in host->signals, and the test
  // clears it between steps.
  auto* host = new SignalRecorder(UiRect::Of(0, 20, 159, 100), 0);
  host->status |= kUiTopLevel;
  UiGetObjectManager()->Add(host, true);
  VarMgrFolderRecord first = Record("main"), second = Record("user");
  auto* a = new VarMgrRow(UiRect::Of(0, 30, 159, 41), &first, 3001);
  auto* b = new VarMgrRow(UiRect::Of(0, 42, 159, 53), &second, 3002);
  host->Add(a, true);
  host->Add(b, true);
  // Each id owns sixteen message numbers in a row: 3001 starts 48016 above the base and 3002
  // starts 48032 above it, and n picks one of the sixteen.
  const auto signal = [](uint16_t id, int n) { return static_cast<uint16_t>(kUiMsgSignalBase + 16 * id + n); };

  Tap(a, 4, 35);  // the check box
  EXPECT_TRUE(a->IsTicked());
  EXPECT_FALSE(a->IsSelected());
  EXPECT_EQ(host->signals, std::vector<uint16_t>{signal(3001, VarMgrRow::kSignalTicked)});
  host->signals.clear();
  Tap(a, 60, 35);  // the name
  EXPECT_TRUE(a->IsSelected());
  EXPECT_TRUE(a->IsTicked());
  Tap(a, 60, 35);  // again: open
  EXPECT_EQ(host->signals,
            (std::vector<uint16_t>{signal(3001, VarMgrRow::kSignalSelected), signal(3001, VarMgrRow::kSignalOpen)}));
  host->signals.clear();
  Tap(b, 60, 47);
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  // The order is part of the check: the old row reports its loss before the new row reports its
  // gain.
  EXPECT_EQ(host->signals, (std::vector<uint16_t>{signal(3001, VarMgrRow::kSignalDeselected),
                                                  signal(3002, VarMgrRow::kSignalSelected)}));
  host->signals.clear();
  Tap(a, 4, 35);  // untick
  EXPECT_FALSE(a->IsTicked());
  EXPECT_EQ(host->signals, std::vector<uint16_t>{signal(3001, VarMgrRow::kSignalCleared)});
  // A row bound to no name takes no tap.
  VarMgrFolderRecord empty{};
  b->Bind(&empty);
  host->signals.clear();
  // x 4 lies in the check box, where the same tap ticked a bound row above.
  Tap(b, 4, 47);
  EXPECT_FALSE(b->IsTicked());
  EXPECT_TRUE(host->signals.empty());
}

TEST_F(VarRowsTest, ARowDrawsItsBoxNameAndCount) {
  auto* host = new UiWindow(UiRect::Of(0, 0, 159, 239), 0);
  host->status |= kUiTopLevel;
  UiGetObjectManager()->Add(host, true);
  VarMgrFolderRecord record = Record("main");
  auto* row = new VarMgrRow(UiRect::Of(0, 30, 159, 41), &record, 3001);
  host->Add(row, true);
  row->SetTicked(true);
  UiGetObjectManager()->RepaintNow();
  UiScreen* s = UiGetScreen();
  // The row is 12 pixels high and the box 7, so (12 - 7) / 2 = 2 puts the top of the box at y 32.
  const int top = 30 + (12 - 7) / 2;
  // The highest bit of a bitmap byte is the leftmost pixel: x 0 tests bit 7 and x 7 tests bit 0.
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(s->GetPixel(2 + x, top + y) != 0, ((kVarMgrTickedBox[y] >> (7 - x)) & 1) != 0) << x << "," << y;
  // For the name and the count it is enough that some pixel is set in their areas, so the shapes
  // of the letters do not matter.
  bool inkAtName = false, inkAtCount = false;
  for (int y = 30; y <= 41; ++y) {
    for (int x = 24; x < 40; ++x) inkAtName = inkAtName || s->GetPixel(x, y);
    for (int x = 130; x < 160; ++x) inkAtCount = inkAtCount || s->GetPixel(x, y);
  }
  EXPECT_TRUE(inkAtName);
  EXPECT_TRUE(inkAtCount);
}

TEST_F(VarRowsTest, TheTypeDialogAnswersAllUntouchedAndTheChosenFilterOtherwise) {
  // The dialog writes its answer through this pointer, so the variable has to live as long as the
  // dialog does.
  uint8_t filter = 0;
  auto* dialog = new VarMgrTypeDialog(&filter);
  EXPECT_EQ(filter, kVarFilterAll);
  EXPECT_EQ(dialog->List()->ItemCount(), kVarTypeFilterCount);
  g_acts = {{Act::kTapId, 1002}};
  EXPECT_EQ(VarMgrRunDialog(dialog), 1002);
  EXPECT_EQ(filter, kVarFilterAll);

  dialog = new VarMgrTypeDialog(&filter);
  dialog->List()->SelectIndex(5);  // "PRGM"
  UiMessage chosen;
  // The test hands the dialog the list's signal 13 itself, because the filter is checked before
  // the dialog runs.
  chosen.type = static_cast<uint16_t>(kUiMsgSignalBase + 16 * VarMgrTypeDialog::kListId + 13);
  dialog->Message(chosen);
  EXPECT_EQ(filter, kVarFilterPrgm);
  g_acts = {{Act::kTapId, 1003}};
  EXPECT_EQ(VarMgrRunDialog(dialog), 1003);
}

TEST_F(VarRowsTest, TheRenameDialogStaysOpenUntilItHoldsANameThatFits) {
  char result[9] = "old";
  auto* dialog = new VarMgrRenameDialog("Rename", "abc", result, sizeof result);
  g_running = dialog;
  // The first tap on 1002 finds an empty field and must leave the dialog open, which kCheck notes.
  // After "x" and "y" the same tap closes it.
  g_acts = {{Act::kTapId, 1002}, {Act::kCheck}, {Act::kKey, 'x'}, {Act::kKey, 'y'}, {Act::kTapId, 1002}};
  EXPECT_EQ(VarMgrRunDialog(dialog), 1002);
  EXPECT_EQ(g_notes, std::vector<std::string>{"open"});
  EXPECT_STREQ(result, "xy");

  // Eight two-byte characters: 16 bytes for a 9-byte buffer; refused with a box.
  struct {
    char name[9] = "keep";
    // Lies directly behind the nine bytes of name, so a write past the end of that buffer would
    // change "xyz".
    char after[4] = "xyz";
  } guarded;
  dialog = new VarMgrRenameDialog("Rename", "abc", guarded.name, sizeof guarded.name);
  g_running = dialog;
  g_acts.clear();
  for (int i = 0; i < 8; ++i) g_acts.push_back({Act::kKey, static_cast<uint16_t>(0xEC41 + i)});
  g_acts.push_back({Act::kTapId, 1002});
  g_acts.push_back({Act::kCheck});
  // After the refusal the dialog is still open, and 1003 leaves it without touching the caller's
  // buffer.
  g_acts.push_back({Act::kTapId, 1003});
  boxes.clear();
  EXPECT_EQ(VarMgrRunDialog(dialog), 1003);
  // The note of the first run is still in the list, so only the last one belongs to this dialog.
  EXPECT_EQ(g_notes.back(), "open");
  EXPECT_STREQ(guarded.name, "keep");
  EXPECT_STREQ(guarded.after, "xyz");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Name is up to 8 bytes.");
}

TEST_F(VarRowsTest, TheFolderChooserOffersLibraryAndENbkOnlyWhenAskedTo) {
  ASSERT_EQ(McsCreateFolder("user"), kMcsOk);
  // The chooser is never run: its list is filled on construction, and each child's id leads to the
  // folder name through EntryName.
  const auto offered = [](bool showAll) {
    char result[9] = {};
    FolderChoiceDialog dialog(result, "Move", "", showAll);
    std::vector<std::string> names;
    for (UiObject* o = dialog.FolderList()->firstChild; o; o = o->next) names.push_back(dialog.EntryName(o->id));
    return names;
  };
  const std::vector<std::string> chooser = offered(false), all = offered(true);
  for (const std::string& reserved : {std::string("library"), std::string("eNbk")}) {
    EXPECT_EQ(std::count(chooser.begin(), chooser.end(), reserved), 0) << reserved;
  }
  EXPECT_EQ(std::count(all.begin(), all.end(), "library"), 1);
  EXPECT_EQ(std::count(chooser.begin(), chooser.end(), "user"), 1);
  EXPECT_EQ(std::count(chooser.begin(), chooser.end(), "main"), 1);
}

TEST_F(VarRowsTest, TheViewersHoldTheirContent) {
  // The word class makes the name mean the type even where a function or variable called Picture
  // is in scope.
  class Picture picture(20, 10);
  picture.Invert();
  auto* pictures = new VarMgrPictureViewer("PICT", picture);
  bool hasIcon = false;
  for (UiObject* o = pictures->firstChild; o; o = o->next) hasIcon = hasIcon || o->id == 1000;
  EXPECT_TRUE(hasIcon);
  g_acts = {{Act::kTapId, 1002}};
  EXPECT_EQ(VarMgrRunDialog(pictures), 1002);
  // The two lines are parted by a carriage return, not by a line feed.
  auto* text = new VarMgrTextViewer("TEXT", "line one\rline two");
  g_acts = {{Act::kTapId, 1002}};
  EXPECT_EQ(VarMgrRunDialog(text), 1002);
}

TEST_F(VarRowsTest, TheMathViewerShowsTheTextAsTwoDimensionalMathematics) {
  auto* viewer = new VarMgrMathViewer("MAT", "[[1,2][3,4]]");
  MathEditControl* display = nullptr;
  // The cast is not checked at run time, so the child with id 1000 has to be a MathEditControl.
  for (UiObject* o = viewer->firstChild; o; o = o->next)
    if (o->id == 1000) display = static_cast<MathEditControl*>(o);
  ASSERT_NE(display, nullptr);
  EXPECT_TRUE(display->HasContent());
  MbString text;
  display->GetText(&text, false);
  // Only asks for some text, not for the source spelling, since the control may write the matrix
  // in its own form.
  EXPECT_GT(text.ByteLength(), 0);
  g_acts = {{Act::kTapId, 1002}};
  EXPECT_EQ(VarMgrRunDialog(viewer), 1002);
}

}}  // namespace
