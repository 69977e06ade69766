// The document file dialog over a real store: which buttons each mode
// shows, the tree of folders and documents, the checks of Open and Save, and
// the refusals of Delete and Create Folder.
#include "apps/main/varmgr/file_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/main/varmgr/file_tree.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_var_query.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"
#include "ui/tool_icons.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_screen.h"
#include "ui/ui_dialog_window.h"
#include "ui/ui_title_bar.h"
#include "ui/ui_menu.h"
#include "ui/ui_status_line.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

// A document variable: the stream header naming the application and data
// type, then a little content.
void PutDocument(const char* folder, const char* name, const char* application, const char* dataType) {
  // The application name starts at byte 4 and has 12 bytes, the data type starts at 16 and has 8.
  // Both are padded with zeros, and the content starts at byte 24, so longer names would run into
  // the next part.
  uint8_t bytes[32] = {12, 8, 1, 0};
  std::memcpy(bytes + 4, application, std::strlen(application));
  std::memcpy(bytes + 16, dataType, std::strlen(dataType));
  bytes[24] = 1;
  ASSERT_EQ(McsWriteVariable(folder, name, 78, sizeof bytes, bytes), kMcsOk);
}

// What the pump does next while a dialog of the file dialog runs: a tap on a
// button id, or a key.
struct Step {
  // True for a tap, where value is the button's id; false for a key, where value is the key code.
  bool tap;
  uint16_t value;
};
// The script of the current run, with g_next as the index of the next step. Both have to be set
// before each run, or the new script would start in the middle.
std::vector<Step> g_steps;
size_t g_next = 0;

// Runs when the modal loop is idle and makes one step per turn, so the dialog has handled the last
// step before the next one comes. When the last dialog in the object list is gone or the script is
// used up, it asks the system to quit, so that a run nobody ends cannot hang.
void StepPump() {
  UiObject* dialog = nullptr;
  for (UiObject* o = UiGetObjectManager()->firstChild; o; o = o->next)
    if (o->type == 151) dialog = o;
  if (!dialog || g_next >= g_steps.size()) {
    UiSystemRequestQuit();
    return;
  }
  // The index moves on before the step is tried. A button that is not there costs its turn, and
  // the script goes on with the next step.
  const Step step = g_steps[g_next++];
  UiMessage m;
  if (step.tap) {
    UiObject* button = dialog->Find(step.value, false);
    if (!button) return;
    m.SetPoint(UiPoint::FromPacked(button->realRect.Center()));
    // Pen down is queued here and pen up by the common push at the end, which makes a tap at the
    // button's centre.
    m.type = kUiMsgPenDown;
    UiGetMessageQueue()->Push(m);
    m.type = kUiMsgPenUp;
  } else {
    m.type = kUiMsgCommand;
    m.SetCommand(step.value);
  }
  UiGetMessageQueue()->Push(m);
}
// Replaces the pause of a pressed button, so taps from the pump take no real time.
void NoPause() {}

class FileDialogTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    InstallHandheldSoftware();
    WindowSystemFixture::SetUp();
    // From here on message boxes are not shown but recorded, so no box can stop a test that has no
    // pump.
    SysSetMessageBoxHook(Box);
    // Text and answer are static and survive from test to test, so each test starts with an empty
    // list and OK as the answer.
    boxes.clear();
    answer = kSysBoxOk;
  }
  void TearDown() override {
    SysSetMessageBoxHook(nullptr);
    WindowSystemFixture::TearDown();
  }
  // Static because the hook is a plain function without an object. It gives every box the same
  // answer until a test changes it.
  static int Box(const SysMessageBox& box) {
    boxes.push_back(box.text);
    return answer;
  }
  static inline std::vector<std::string> boxes;
  static inline int answer = kSysBoxOk;

  // Lists one level only: the folders for the tree itself, or a folder's documents for its child
  // list. A null list gives no names, so a folder without a child list compares as empty.
  static std::vector<std::string> Names(FileTree* list) {
    std::vector<std::string> out;
    for (FileTreeItem* item = list ? list->FirstItem() : nullptr; item;
         item = static_cast<FileTreeItem*>(item->NextSibling()))
      out.push_back(item->Name());
    return out;
  }
};

TEST_F(FileDialogTest, EachModeShowsItsButtons) {
  MbString file, folder;
  const struct {
    // Mode 0 opens, 1 saves and 2 offers both. Cancel is there in each of them.
    int mode;
    bool open, save;
  } cases[] = {{0, true, false}, {1, false, true}, {2, true, true}};
  for (const auto& c : cases) {
    auto* dialog = new FileDialog(&file, &folder, c.mode, 78);
    EXPECT_EQ(dialog->Find(FileDialog::kOpenId, false) != nullptr, c.open) << c.mode;
    EXPECT_EQ(dialog->Find(FileDialog::kSaveId, false) != nullptr, c.save) << c.mode;
    EXPECT_NE(dialog->Find(FileDialog::kCancelId, false), nullptr);
    // The folder passed in is empty, and the dialog then starts in "main".
    EXPECT_EQ(dialog->FolderName(), "main");
    EXPECT_EQ(dialog->DirectoryLine(), "Dir:main");
    delete dialog;
  }
}

TEST_F(FileDialogTest, TheTreeShowsFoldersWithTheirDocumentsButNeverTheNotebookFolder) {
  ASSERT_EQ(McsCreateFolder("empty"), kMcsOk);
  ASSERT_EQ(McsCreateFolder("work"), kMcsOk);
  McsCreateFolder("eNbk");
  PutDocument("work", "doc1", "Verify", "Data");
  PutDocument("work", "doc2", "Geometry", "Data");
  const uint8_t zero[8] = {};
  // A variable of another type in the same folder. It must not be listed beside the documents of
  // type 78.
  ASSERT_EQ(McsWriteVariable("work", "num", 1, sizeof zero, zero), kMcsOk);
  // With a file and folder given, the dialog opens that folder and selects the document, which the
  // checks on "work" and on the selection rely on.
  MbString file("doc2"), folder("work");
  auto* dialog = new FileDialog(&file, &folder, 2, 78);
  const std::vector<std::string> folders = Names(dialog->Tree());
  EXPECT_EQ(std::count(folders.begin(), folders.end(), "eNbk"), 0);
  EXPECT_EQ(std::count(folders.begin(), folders.end(), "empty"), 1);
  FileTreeItem* empty = FileTreeFindByName(dialog->Tree(), "empty", false, false);
  ASSERT_NE(empty, nullptr);
  // An empty folder still has a child list, just with no items in it.
  ASSERT_NE(empty->ChildList(), nullptr);
  EXPECT_EQ(empty->ChildList()->ItemCount(), 0);
  FileTreeItem* work = FileTreeFindByName(dialog->Tree(), "work", false, false);
  ASSERT_NE(work, nullptr);
  EXPECT_TRUE(work->IsExpanded());
  EXPECT_EQ(Names(work->ChildList()), (std::vector<std::string>{"doc1", "doc2"}));
  EXPECT_EQ(dialog->Tree()->Selected()->Name(), "doc2");
  delete dialog;

  // A kind filter keeps the documents of one application.
  dialog = new FileDialog(&file, &folder, 0, 78);
  dialog->SetFilter(new DocKindFilter("Verify", "Data"));
  // Looked up again because the earlier item went away with the first dialog.
  work = FileTreeFindByName(dialog->Tree(), "work", false, false);
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(Names(work->ChildList()), std::vector<std::string>{"doc1"});
  delete dialog;

  // One byte more than the 12 and 8 bytes of the stored fields, for the closing zero. A name that
  // fills its field has none in the variable.
  char application[13], kind[9];
  EXPECT_EQ(McsReadMemoInfo("work", "doc2", application, kind), 0);
  EXPECT_STREQ(application, "Geometry");
  EXPECT_STREQ(kind, "Data");
  EXPECT_EQ(McsReadMemoInfo("work", "none", application, kind), kMcsMemoMissing);
  // The error codes tell the causes apart: no such variable, a variable of another type, and a
  // document too short for its header.
  EXPECT_EQ(McsReadMemoInfo("work", "num", application, kind), kMcsMemoOtherType);
  const uint8_t shortDoc[4] = {12, 8, 1, 0};  // a header cut short
  ASSERT_EQ(McsWriteVariable("work", "cut", 78, sizeof shortDoc, shortDoc), kMcsOk);
  EXPECT_EQ(McsReadMemoInfo("work", "cut", application, kind), kMcsMemoNoHeader);
  EXPECT_FALSE(DocKindMatches("work", "cut", "", ""));
}

TEST_F(FileDialogTest, OpenAndSaveCheckTheNameAgainstTheStore) {
  PutDocument("main", "doc", "Verify", "Data");
  const uint8_t zero[8] = {};
  ASSERT_EQ(McsWriteVariable("main", "num", 1, sizeof zero, zero), kMcsOk);
  MbString file, folder;
  auto* dialog = new FileDialog(&file, &folder, 2, 78);
  EXPECT_FALSE(dialog->Validate(false));  // empty field
  EXPECT_TRUE(boxes.empty());
  dialog->NameField()->SetText("zz");
  EXPECT_FALSE(dialog->Validate(false));
  EXPECT_EQ(boxes, std::vector<std::string>{"Not Found"});
  boxes.clear();
  // The same name is judged differently by purpose: "zz" cannot be opened because it does not
  // exist, and for that very reason can be saved without asking.
  EXPECT_TRUE(dialog->Validate(true));  // a new name saves without a question
  EXPECT_TRUE(boxes.empty());

  dialog->NameField()->SetText("doc");
  EXPECT_TRUE(dialog->Validate(false));
  // An existing document may be overwritten only after a yes. Cancel makes the check fail, and OK
  // lets it pass with the same name.
  answer = kSysBoxCancel;
  EXPECT_FALSE(dialog->Validate(true));
  EXPECT_EQ(boxes, std::vector<std::string>{"Overwrite?"});
  answer = kSysBoxOk;
  EXPECT_TRUE(dialog->Validate(true));
  boxes.clear();
  dialog->NameField()->SetText("num");
  // A variable of another type is refused outright; there is no question that would allow
  // replacing it.
  EXPECT_FALSE(dialog->Validate(true));
  EXPECT_EQ(boxes, std::vector<std::string>{"This file name already exists as a different data type."});
  boxes.clear();
  ASSERT_EQ(McsLockVariable("main", "doc"), kMcsOk);
  // The lock was set directly in the store, so the tree is rebuilt first and the name entered
  // after that.
  dialog->RebuildTree();
  dialog->NameField()->SetText("doc");
  EXPECT_FALSE(dialog->Validate(true));
  EXPECT_EQ(boxes, std::vector<std::string>{"Locked or Protected"});
  delete dialog;
}

TEST_F(FileDialogTest, DeleteAndCreateFolderRefuseWithTheirReasons) {
  PutDocument("main", "doc", "Verify", "Data");
  MbString file, folder;
  auto* dialog = new FileDialog(&file, &folder, 2, 78);
  ASSERT_NE(dialog->Tree()->Selected(), nullptr);
  // The dialog opens with an item selected, and Delete would act on it. Taking the selection away
  // leaves neither a selected nor a ticked item.
  dialog->Tree()->Selected()->SetSelected(false);
  dialog->RunCommand(FileDialog::kCmdDelete);
  EXPECT_EQ(boxes, std::vector<std::string>{"No Items Selected"});
  EXPECT_EQ(McsVarExists("main", "doc"), 1);

  // A ticked document goes after the question.
  boxes.clear();
  FileTreeItem* doc = FileTreeFindByName(dialog->Tree(), "doc", true, false);
  ASSERT_NE(doc, nullptr);
  doc->SetTicked(true);
  dialog->RunCommand(FileDialog::kCmdDelete);
  EXPECT_EQ(boxes, std::vector<std::string>{"Delete selected items?"});
  // The document has to be gone from the store and, in the next check, from the tree too, so that
  // the dialog does not offer a name that no longer exists.
  EXPECT_EQ(McsVarExists("main", "doc"), 0);
  EXPECT_EQ(FileTreeFindByName(dialog->Tree(), "doc", true, false), nullptr);

  // The notebook folder's name is reserved in any mix of capitals. The check after the loop makes
  // sure that no refused attempt created the folder anyway.
  for (const char* name : {"eNbk", "ENBK", "enbk"}) {
    boxes.clear();
    EXPECT_FALSE(dialog->CreateFolder(name)) << name;
    EXPECT_EQ(boxes, std::vector<std::string>{"Reserved Name or System Variable"}) << name;
  }
  EXPECT_NE(McsFindFolder("enbk"), kMcsOk);
  boxes.clear();
  EXPECT_FALSE(dialog->CreateFolder("a&b"));
  // Eleven characters are too many, and the name before fails for its "&". Each refusal shows one
  // box of its own, which makes two.
  EXPECT_FALSE(dialog->CreateFolder("toolongname"));
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(dialog->CreateFolder("newf"));
  EXPECT_EQ(McsFindFolder("newf"), kMcsOk);
  // Creating a folder also makes it the current one.
  EXPECT_EQ(dialog->FolderName(), "newf");
  FileTreeItem* made = FileTreeFindByName(dialog->Tree(), "newf", false, false);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsFolder());
  boxes.clear();
  // The second attempt finds the folder that the first one made and is refused with a message.
  EXPECT_FALSE(dialog->CreateFolder("newf"));
  EXPECT_EQ(boxes.size(), 1u);
  delete dialog;
}

TEST_F(FileDialogTest, SearchFindsInsideLongerNamesAndNextStartsOverAfterAMiss) {
  ASSERT_EQ(McsCreateFolder("work"), kMcsOk);
  PutDocument("work", "ABCdoc", "Verify", "Data");
  PutDocument("main", "xbcx", "Verify", "Data");
  MbString file, folder;
  auto* dialog = new FileDialog(&file, &folder, 0, 78);
  // The text is looked for anywhere in a name and without regard to capitals, so "bc" matches both
  // "xbcx" and "ABCdoc". "main" is searched before "work", so "xbcx" comes first.
  dialog->SetSearchText("bc");
  EXPECT_TRUE(dialog->Search(true));
  EXPECT_EQ(dialog->FileName(), "xbcx");
  dialog->RunCommand(FileDialog::kCmdSearchNext);
  EXPECT_EQ(dialog->FileName(), "ABCdoc");
  EXPECT_EQ(dialog->FolderName(), "work");
  boxes.clear();
  dialog->RunCommand(FileDialog::kCmdSearchNext);
  // A miss shows the message and puts the search back to the start, so the following Next finds
  // the first match again.
  EXPECT_EQ(boxes, std::vector<std::string>{"Not Found"});
  dialog->RunCommand(FileDialog::kCmdSearchNext);  // from the top again
  EXPECT_EQ(dialog->FileName(), "xbcx");

  // Through the search dialog: Next goes on after the selection, Search
  // starts at the top, an empty field is ignored and Cancel does nothing.
  UiSetIdlePumpHook(StepPump);
  UiSetPressPauseHook(NoPause);
  g_steps = {{true, FileSearchDialog::kNextId}};
  g_next = 0;
  dialog->RunCommand(FileDialog::kCmdSearch);
  // The selection was on "xbcx", so Next moves on to the match in "work".
  EXPECT_EQ(dialog->FileName(), "ABCdoc");
  g_steps = {{true, FileSearchDialog::kSearchId}};
  g_next = 0;
  dialog->RunCommand(FileDialog::kCmdSearch);
  // Search goes back to the first match although "ABCdoc", a later one, was selected.
  EXPECT_EQ(dialog->FileName(), "xbcx");
  // Rename of the selected document through the rename dialog.
  g_steps = {{false, 'n'}, {false, 'e'}, {false, 'w'}, {true, 1002}};
  g_next = 0;
  dialog->RunCommand(FileDialog::kCmdRename);
  // The typed letters replace the old name instead of being added to it; otherwise the document
  // would now have a longer name.
  EXPECT_EQ(McsVarExists("main", "new"), 1);
  EXPECT_EQ(McsVarExists("main", "xbcx"), 0);
  EXPECT_EQ(dialog->FileName(), "new");
  // The hooks are shared by the whole process. They are removed so that no later modal run follows
  // this test's script.
  UiSetIdlePumpHook(nullptr);
  UiSetPressPauseHook(nullptr);
  delete dialog;
}

TEST_F(FileDialogTest, TheDirectoryLineStandsInForTheFramesStatusLineAndTheToolBarGoesHome) {
  ASSERT_EQ(McsCreateFolder("work"), kMcsOk);
  PutDocument("work", "doc", "Verify", "Data");
  auto* frame = new UiDecoratedWindow(UiRect::Of(0, 0, 159, 239), 0);
  // Marks the frame as the top-level window before the dialog is built, since the dialog puts its
  // directory line into that frame.
  frame->status |= kUiTopLevel;
  UiGetObjectManager()->Add(frame, true);
  auto* status = new UiStatusLine();
  frame->Add(status, true);
  MbString file("doc"), folder("work");
  auto* dialog = new FileDialog(&file, &folder, 0, 78);
  // The frame's own line is taken out but not deleted. The dialog has to keep it, because the end
  // of the test expects the same object back.
  EXPECT_EQ(status->parent, nullptr);
  UiObject* shown = frame->FindChildByType(UiStatusLine::kType);
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(shown, status);
  EXPECT_STREQ(static_cast<UiStatusLine*>(shown)->FindItem(1)->Text(), "Dir:work");
  EXPECT_NE(dialog->Menu(), nullptr);
  EXPECT_EQ(dialog->FileName(), "doc");

  ASSERT_NE(dialog->ToolButton(0), nullptr);
  EXPECT_EQ(dialog->ToolButton(0)->id, FileDialog::kCmdMain);
  UiMessage click;  // what the button's click sends
  // A signal's number is made from the sender's id times 16 plus the kind of signal, 8 for a
  // click. That sends the command without the pen.
  click.type = static_cast<uint16_t>(kUiMsgSignalBase + 16 * FileDialog::kCmdMain + 8);
  dialog->Message(click);
  EXPECT_EQ(dialog->FolderName(), "main");
  // Going home also clears the name, since "doc" belongs to the folder just left.
  EXPECT_EQ(dialog->FileName(), "");
  EXPECT_STREQ(static_cast<UiStatusLine*>(shown)->FindItem(1)->Text(), "Dir:main");
  delete dialog;
  // Deleting the dialog must put the original line back into the frame, or the frame would be left
  // without one.
  EXPECT_EQ(frame->FindChildByType(UiStatusLine::kType), status);
}

// The dialog's four tool buttons show their commands' pictures from the one table
// (ui/tool_icons): the picture's inside found drawn whole within each button of the
// running dialog. The pump looks on its first turn, then taps Cancel.
std::vector<std::string> g_toolFaults;
// Limits the check to one turn of the pump. It also proves that the check ran: without it, an
// empty list of faults could mean that no dialog was found.
bool g_toolsSeen = false;

// Tries each position at which the picture without its outermost pixels fits into r. That border
// may lie outside, so the start is one pixel before the edge. An inside 14 wide in a rectangle 20
// wide has 7 positions across.
bool ShowsInside(const UiBitmap* picture, const UiRect& r) {
  UiScreen* s = UiGetScreen();
  for (int oy = r.top - 1; oy + picture->height - 2 <= r.bottom; ++oy)
    for (int ox = r.left - 1; ox + picture->width - 2 <= r.right; ++ox) {
      bool same = true;
      for (int y = 1; same && y + 1 < picture->height; ++y)
        for (int x = 1; same && x + 1 < picture->width; ++x) {
          // The leftmost pixel is in the top bit, so x = 0 shifts by 7 and x = 7 by 0. Clear
          // pixels are compared too, so a solid black area does not pass as a picture.
          const bool ink = (picture->data[y * picture->RowBytes() + x / 8] >> (7 - x % 8)) & 1;
          same = ink == (s->GetPixel(ox + x, oy + y) != 0);
        }
      if (same) return true;
    }
  return false;
}

void ToolPump() {
  for (UiObject* o = UiGetObjectManager()->firstChild; o && !g_toolsSeen; o = o->next) {
    // The cast picks the file dialog out of all objects in the list; anything else gives null and
    // is skipped.
    auto* dialog = dynamic_cast<FileDialog*>(o);
    if (!dialog) continue;
    g_toolsSeen = true;
    const uint16_t kCommands[4] = {FileDialog::kCmdMain, FileDialog::kCmdCreateFolder, FileDialog::kCmdSearch,
                                   FileDialog::kCmdSearchNext};
    for (int i = 0; i < 4; ++i) {
      UiObject* button = dialog->ToolButton(i);
      // A missing button counts as id 0 and is reported as a fault like a wrong one, rather than
      // stopping the pump inside the modal run.
      const uint16_t id = button ? button->id : 0;
      const UiBitmap* picture = UiToolIcon(id);
      if (id != kCommands[i]) g_toolFaults.push_back("button " + std::to_string(i) + " sends " + std::to_string(id));
      if (!picture) g_toolFaults.push_back("no picture for command " + std::to_string(id));
      else if (!ShowsInside(picture, button->realRect))
        g_toolFaults.push_back("button " + std::to_string(id) + " does not show its picture");
    }
  }
  // The script goes on after the look, so the buttons are compared before Cancel closes the
  // dialog.
  StepPump();
}

TEST_F(FileDialogTest, TheToolButtonsDrawTheirCommandsPicturesFromTheTable) {
  g_toolFaults.clear();
  g_toolsSeen = false;
  g_steps = {{true, FileDialog::kCancelId}};
  g_next = 0;
  UiSetIdlePumpHook(ToolPump);
  UiSetPressPauseHook(NoPause);
  MbString file, folder;
  FileDialogRun(&file, &folder, 2, 78, "Geometry");
  UiSetIdlePumpHook(nullptr);
  UiSetPressPauseHook(nullptr);
  EXPECT_TRUE(g_toolsSeen);
  // The faults were collected as text during the modal run and are put together here, so that one
  // failure lists all of them.
  std::string all;
  for (const std::string& f : g_toolFaults) all += "\n  " + f;
  EXPECT_TRUE(g_toolFaults.empty()) << all;
}

// The title the running file dialog shows, caught by the step pump's first turn.
std::string g_runTitle;
void TitlePump() {
  for (UiObject* o = UiGetObjectManager()->firstChild; o; o = o->next) {
    // Only the first title is kept. A message box opened later by the same run has type 151 as
    // well and would otherwise overwrite it.
    if (o->type != 151 || !g_runTitle.empty()) continue;
    UiObject* title = static_cast<UiDialogWindow*>(o)->Title();
    // The type is checked before the unchecked cast, since a dialog may have no title or one of
    // another class.
    if (title && title->type == 2) g_runTitle = static_cast<UiTitleBar*>(title)->Text();
  }
  StepPump();
}

TEST_F(FileDialogTest, FileDialogRunShowsTheTitleAndAnswersWithTheButton) {
  ASSERT_EQ(McsCreateFolder("work"), kMcsOk);
  PutDocument("work", "doc", "Geometry", "Data");
  UiSetIdlePumpHook(TitlePump);
  UiSetPressPauseHook(NoPause);
  const struct {
    int mode;
    uint16_t button;
    int answer;
  } cases[] = {{1, FileDialog::kSaveId, 1006}, {0, FileDialog::kOpenId, 1002}, {1, FileDialog::kCancelId, 1003}};
  for (const auto& c : cases) {
    MbString file("doc"), folder("work");
    g_steps = {{true, c.button}};
    g_next = 0;
    // Has to be cleared for each case: the pump catches a title only while this is empty, and an
    // old one would pass for the new.
    g_runTitle.clear();
    // Saving over the existing "doc" raises the overwrite question, which Box answers with OK. The
    // result then tells Save, Open and Cancel apart as 1006, 1002 and 1003.
    EXPECT_EQ(FileDialogRun(&file, &folder, c.mode, 78, "Geometry"), c.answer) << c.mode;
    EXPECT_EQ(g_runTitle, "Geometry");
    // The names come back as they were given, also after Cancel.
    EXPECT_EQ(file, MbString("doc"));
    EXPECT_EQ(folder, MbString("work"));
  }
  UiSetIdlePumpHook(nullptr);
  UiSetPressPauseHook(nullptr);
}

}}  // namespace

// A tap on a document's line, inside its folder, selects it and puts its name into the name
// field. The pump taps each line where it is drawn, as the pen does, then ends the dialog with
// Escape.
namespace { inline namespace TLX_UNITY_ID {
// All members are static because the pump is a plain function without an object. A test has to
// fill names and clear the rest before it starts a run.
struct LineTaps {
  static inline std::vector<std::string> names;  // the lines to tap, in order
  static inline std::vector<std::string> fields;  // the name field after each tap
  static inline std::vector<std::string> selected;  // the tree's selected item after each tap
  // Index of the next line to tap, and so also the number of lines already tried.
  static inline size_t next = 0;
  static void Pump() {
    FileDialog* dialog = nullptr;
    for (UiObject* o = UiGetObjectManager()->firstChild; o; o = o->next)
      if (o->type == 151) dialog = static_cast<FileDialog*>(o);
    if (!dialog) {
      UiSystemRequestQuit();
      return;
    }
    // The result of a tap can be read only one turn later, after the dialog has handled it. With
    // two names, turn 1 taps the first, turn 2 records it and taps the second, and turn 3 records
    // that and sends the key that ends the dialog.
    if (next > 0 && fields.size() < next) {
      fields.push_back(dialog->NameField() && dialog->NameField()->Text() ? dialog->NameField()->Text() : "");
      FileTreeItem* item = dialog->Tree()->Selected();
      selected.push_back(item ? item->Name() : "");
    }
    UiMessage m;
    if (next >= names.size()) {
      m.type = kUiMsgCommand;
      m.SetCommand(27);
      UiGetMessageQueue()->Push(m);
      ++next;
      return;
    }
    FileTreeItem* item = FileTreeFindByName(dialog->Tree(), names[next].c_str(), true, false);
    // Moves on even if the line is not found. The next turn then records the unchanged field, so
    // the lists keep one entry for each name.
    ++next;
    if (!item) return;
    // On the name's text, in the item's own line.
    m.SetPoint(UiPoint{static_cast<int16_t>(item->realRect.right - 3), static_cast<int16_t>(item->realRect.top + 3)});
    m.type = kUiMsgPenDown;
    UiGetMessageQueue()->Push(m);
    m.type = kUiMsgPenUp;
    UiGetMessageQueue()->Push(m);
  }
};
}}  // namespace

TEST_F(FileDialogTest, ATapOnADocumentsLineSelectsIt) {
  PutDocument("main", "doc1", "Geometry", "Data");
  PutDocument("main", "doc2", "Geometry", "Data");
  // Two lines in the same folder, the lower one first, so the second tap has to move the selection
  // back up. A dialog that ignores taps cannot give both names.
  LineTaps::names = {"doc2", "doc1"};
  LineTaps::fields.clear();
  LineTaps::selected.clear();
  LineTaps::next = 0;
  UiSetIdlePumpHook(LineTaps::Pump);
  MbString file, folder;
  FileDialogRun(&file, &folder, 0, 78, "Geometry");
  UiSetIdlePumpHook(nullptr);
  // The name field and the tree's selection are compared separately, because a tap has to change
  // both.
  EXPECT_EQ(LineTaps::fields, (std::vector<std::string>{"doc2", "doc1"}));
  EXPECT_EQ(LineTaps::selected, (std::vector<std::string>{"doc2", "doc1"}));
}
