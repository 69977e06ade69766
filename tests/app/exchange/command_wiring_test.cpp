// The document's commands as the window runs them: the main menu's and the context menus'
// actions over the document's selection, pending set and transfers, their update rules, and
// the dialogs they open, against simulated handhelds and a temporary home folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "app/exchange/about_dialog.h"
#include "app/exchange/exchange_dialogs.h"
#include "app/exchange/home_backup_dialogs.h"
#include "app/exchange/item_command_dialogs.h"
#include "app/exchange/main_frame.h"
#include "app/exchange/wait_dialogs.h"
#include "app/model/conflicts.h"
#include "app/model/item_kinds.h"
#include "app/startup/startup.h"
#include "link/image_entries.h"
#include "link/link_hooks.h"
#include "link/link_timeouts.h"
#include "link/sim_handheld.h"
#include "platform/usb_inprocess.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "storage/store_lock.h"
#include "storage/virtual_image.h"
#include "when_modal.h"
#include "window_test_support.h"

namespace { inline namespace TLX_UNITY_ID {

// Errors and information are noted; the Assistant's offer is counted and answered as told.
class NotingPrompts : public ExchangePrompts {
 public:
  // Keeps the text alone; the other two arguments are dropped.
  void ShowErrorText(std::string_view, std::string_view text, bool) override { errors.emplace_back(text); }
  // Gives the same answer to any conflict and notes nothing, so a test cannot tell from this
  // object that one was asked about.
  int AskConflict(int, std::string_view, std::string_view) override { return 3; }
  // Answering "add more" keeps the Assistant from starting out of an offer, so a test can count
  // offers without a further dialog to close.
  int OfferAssistant() override {
    ++offers;
    return kAssistantAddMore;
  }
  // Shares one list with LocateFile, the prefix telling the two apart, so a test can check the
  // order across both kinds of call.
  void ShowProperties(const std::string& path) override { shown.push_back("properties " + path); }
  void LocateFile(const std::string& path) override { shown.push_back("locate " + path); }
  std::vector<std::string> errors;
  std::vector<std::string> shown;
  int offers = 0;
};

// Sorted by character code, which the expected lists rely on: "New Virtual Tallybox-1.vtb" comes
// before "New Virtual Tallybox.vtb" because '-' (0x2D) is below '.' (0x2E). A folder that does not
// exist yet gives an empty list, which the backup test meets while it polls.
QStringList FilesIn(const QString& folder) {
  QStringList files = QDir(folder).entryList(QDir::Files);
  files.sort();
  return files;
}

// A virtual handheld file with variables a, b, c and d in "main".
void WriteFileWithVariables(const std::string& path) {
  VirtualImage image;
  // ResetMemory leaves its image current, so keep remembers the caller's and puts it back at the
  // end. Declared after image, it is destroyed before it.
  McsImageSelection keep;
  // A failed ASSERT in this helper returns from the helper only; the calling test is marked as
  // failed but runs on, possibly without the file.
  ASSERT_TRUE(image.ResetMemory());
  {
    // The folder and variable calls below take no image: they work on whichever one is current.
    McsImageSelection select(image.Memory());
    McsCreateFolder("main");
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // All four variables get the same type and the same 8 bytes; the Assistant test reads these
    // bytes back from the handheld.
    for (const char* name : {"a", "b", "c", "d"}) ASSERT_EQ(McsWriteVariable("main", name, 4, 8, bytes), kMcsOk);
  }
  ASSERT_EQ(image.SaveToFile(path.c_str()), 1);
  image.Discard();
}

// An item whose every folder name is refused.
class RefusingFolder : public PlainItem {
 public:
  // Offers to create a folder and suggests a name, then refuses that very name, so an error can
  // come up without anything being typed.
  explicit RefusingFolder(TLExchangeDocument* document) : PlainItem(document, nullptr, "refusing", nullptr) {}
  bool CanCreateFolder() override { return true; }
  std::string GetNewFolderName() override { return "New Folder"; }
  bool CheckNewFolderName(const std::string&) override { return false; }
};

// Runs the real main window over a fresh temporary home folder, with simulated handhelds plugged
// into an in-process USB backend. Prompts go to a noting object instead of the screen, while modal
// dialogs do open and have to be answered by a handler set beforehand. googletest builds a new
// fixture for each test, so files, handhelds and noted prompts do not carry over.
class CommandWiringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpLinkForWindow();
    ExchangeResetConflicts();
    // Installed before the window is made, so what it reports while opening is noted too.
    ExchangeSetPrompts(&prompts_);
    frame_ = std::make_unique<CMainFrame>(Home());
    ASSERT_TRUE(ShowActive(*frame_));
  }
  void TearDown() override {
    // The window goes first, while the handhelds, the backend and the prompts it works with still
    // exist. The prompts pointer is cleared after that, because it points to a member of this
    // fixture.
    frame_.reset();
    sims_.clear();
    ExchangeSetPrompts(nullptr);
    ExchangeResetConflicts();
    LinkResetGlobals();
  }
  std::string Home() const { return home_.path().toStdString(); }
  TLExchangeView* View() const { return frame_->View(); }
  TLExchangeDocument& Document() { return frame_->Document(); }
  // Takes the first item shown under the computer root as the home folder; at() throws when there
  // is none.
  ItemHandle HomeFolder() const { return Shown(View()->ComputerRoot()).at(0); }
  // The home folder read again after files were made behind its back.
  ItemHandle RereadHome() {
    ItemHandle home = HomeFolder();
    home->ResetChildrenRead();
    home->Refresh();
    return home;
  }
  // The new handheld is named by its count: the first is "sim:1", the second "sim:2". It may be
  // plugged in before discovery starts or later, while a dialog is open. The returned reference
  // stays valid when more are added, since the vector holds pointers and only those move.
  SimulatedHandheld& Plug() {
    auto device = std::make_shared<InProcessUsbDevice>();
    sims_.push_back(std::make_unique<SimulatedHandheld>(device, SimHandheldAssumptions{}));
    backend_.Plug("sim:" + std::to_string(sims_.size()), device);
    return *sims_.back();
  }
  void Discover() { View()->StartDiscovery(std::make_unique<HandheldDevices>(&backend_)); }
  void Focus(QWidget* widget) { ASSERT_TRUE(FocusIn(*frame_, widget)); }
  void SelectInTree(PlaceTree* tree, const ItemHandle& item) {
    // The item needs a node by now, so tests that go deeper expand the parent before they select a
    // child.
    QTreeWidgetItem* node = tree->NodeOf(item.get());
    ASSERT_NE(node, nullptr) << item->GetName();
    tree->setCurrentItem(node);
    Focus(tree);
  }
  // Selects the rows of the named children of folder in the computer side's list.
  void SelectRows(const ItemHandle& folder, const std::vector<std::string>& names) {
    // The tree's selection decides which folder the list shows, so it comes first and the list is
    // fetched after it. The focus then moves from the tree to the list and is there when the
    // command runs.
    SelectInTree(View()->ComputerSide()->Tree(), folder);
    PlaceList* list = View()->ComputerSide()->List();
    ASSERT_NE(list, nullptr);
    Focus(list);
    for (const std::string& name : names) {
      const ItemHandle child = ChildNamed(folder, name);
      ASSERT_TRUE(child) << name;
      QTreeWidgetItem* row = list->RowOf(child.get());
      ASSERT_NE(row, nullptr) << name;
      // Only the first name becomes the current item, because setting the current item can replace
      // the selection. The other rows are then added with setSelected: for a, b and d, a is made
      // current and b and d join it. With no names the loop does not run, so front() is not
      // reached.
      if (name == names.front()) list->setCurrentItem(row);
      row->setSelected(true);
    }
  }
  // Runs the update rules first, so the answer fits the present selection and not the last time
  // the menus were updated.
  bool Enabled(int command) {
    frame_->UpdateCommands();
    return frame_->Action(command)->isEnabled();
  }
  // A disabled QAction ignores trigger(), so without the check a command that was wrongly disabled
  // would go by unnoticed. A command that opens a modal dialog returns only when the dialog has
  // closed, so its handler has to be set before this call. Tests that use Commands().Execute
  // instead pass by the action and its enabled state.
  void Trigger(int command) {
    ASSERT_TRUE(Enabled(command)) << command;
    frame_->Action(command)->trigger();
  }

  NotingPrompts prompts_;
  QTemporaryDir home_;
  InProcessUsbBackend backend_;
  std::vector<std::unique_ptr<SimulatedHandheld>> sims_;
  std::unique_ptr<CMainFrame> frame_;
};

}}  // namespace

TEST_F(CommandWiringTest, TheAssistantCommandsFollowTheFolderAndClearContentsEmptiesIt) {
  const ItemHandle assistant = Document().AssistantFolder();
  ASSERT_TRUE(assistant);
  // Command 33035 starts the Assistant and 33036 clears its folder; with nothing in the folder
  // both are disabled.
  EXPECT_FALSE(Enabled(33035));
  EXPECT_FALSE(Enabled(33036));
  WriteFileWithVariables(assistant->GetPath() + "/prepared.vtb");
  // The file was written straight to disk, so the folder item has to read its children again
  // before the update rules can count it.
  assistant->ResetChildrenRead();
  assistant->Refresh();
  EXPECT_TRUE(Enabled(33035));
  Trigger(33036);
  EXPECT_TRUE(FilesIn(QString::fromStdString(assistant->GetPath())).isEmpty());
  EXPECT_FALSE(Enabled(33035));
  EXPECT_FALSE(Enabled(33036));
}

TEST_F(CommandWiringTest, StartAssistantCopiesTheFolderOntoTheConnectedHandheldAndDisconnectsIt) {
  SimulatedHandheld& sim = Plug();
  Discover();
  const ItemHandle handheld = View()->HandheldOf("sim:1");
  ASSERT_TRUE(handheld && handheld->IsConnected());
  const ItemHandle assistant = Document().AssistantFolder();
  WriteFileWithVariables(assistant->GetPath() + "/prepared.vtb");
  assistant->ResetChildrenRead();
  assistant->Refresh();

  // Both handlers are set before the command is triggered, because the options dialog and the
  // waiting dialog open one after the other inside that one call.
  WhenModal<AssistantOptionsDialog>([](AssistantOptionsDialog* dialog) {
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  bool finished = false;
  WhenModal<HandheldWaitDialog>([&finished, handheld](HandheldWaitDialog* dialog) {
    auto* poll = new QTimer(dialog);
    QObject::connect(poll, &QTimer::timeout, [&finished, handheld, dialog, poll] {
      // Both conditions count: an idle queue alone does not show that the handheld was
      // disconnected, which is part of what this test checks.
      if (dialog->Queue().Busy() || handheld->IsConnected()) return;
      poll->stop();
      finished = true;
      QTest::mouseClick(dialog->FinishedButton(), Qt::LeftButton);
    });
    poll->start(20);
  });
  // The way out of a dialog that never finishes belongs to this test: a timer left to a
  // later test rejected that test's own waiting dialog.
  QObject deadline;
  // Rejecting the dialog lets Trigger return with finished still false, so a stuck transfer ends
  // as a failed ASSERT after 20 seconds and not as a hang. The timer is bound to deadline and is
  // dropped when that object goes out of scope.
  QTimer::singleShot(20000, &deadline, [] {
    if (auto* dialog = dynamic_cast<HandheldWaitDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  Trigger(33035);
  ASSERT_TRUE(finished);
  // The handheld has to be idle before its memory is read. The store lock is taken only after the
  // wait: a handheld that needed the store could not become idle while this thread held it.
  ASSERT_TRUE(sim.WaitIdle(5000));
  McsStoreLock lock;
  for (const char* name : {"a", "b", "c", "d"}) {
    ByteVector data;
    EXPECT_TRUE(ImageReadVariable(sim.OwnMemory().Image(), "main", name, &data)) << name;
    EXPECT_EQ(data, ByteVector({1, 2, 3, 4, 5, 6, 7, 8})) << name;
  }
  // googletest evaluates the streamed part only when the check fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(prompts_.errors.empty()) << prompts_.errors.front();
}

TEST_F(CommandWiringTest, PasteToTallyboxesStartsTheAssistantAndInstallToOffersItOnlyForAddIns) {
  WriteFileWithVariables(Home() + "/class.vtb");
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // when the home folder is read again. Its content is no real add-in; the name is enough for the
  // copy tested here.
  std::ofstream(Home() + "/game.tba") << "not much of an add-in";
  const ItemHandle home = RereadHome();
  const ItemHandle assistant = Document().AssistantFolder();
  const QString assistantPath = QString::fromStdString(assistant->GetPath());

  SelectRows(home, {"class.vtb"});
  // Makes class.vtb the pending set; the paste command 33094 has something to work on after this.
  Trigger(57634);
  EXPECT_TRUE(Enabled(33094));
  int options = 0;
  WhenModal<AssistantOptionsDialog>([&options](AssistantOptionsDialog* dialog) {
    ++options;
    dialog->reject();
  });
  Trigger(33094);
  EXPECT_EQ(options, 1);
  EXPECT_EQ(prompts_.offers, 0);
  // The file is in the Assistant's folder although the options dialog was rejected: cancelling
  // does not undo the copy.
  EXPECT_EQ(FilesIn(assistantPath), QStringList{QStringLiteral("class.vtb")});

  // Install To Tallyboxes on an add-in and a virtual handheld: only the add-in goes, and the
  // folder offers the Assistant though it held something.
  SelectRows(home, {"game.tba", "class.vtb"});
  frame_->Commands().Execute(33101);
  // class.vtb is here from the paste above; game.tba is what this command added.
  EXPECT_EQ(FilesIn(assistantPath), QStringList({QStringLiteral("class.vtb"), QStringLiteral("game.tba")}));
  EXPECT_EQ(prompts_.offers, 1);
  // Still the one from the paste: the offer was answered with "add more", so no second options
  // dialog opens.
  EXPECT_EQ(options, 1);
  EXPECT_TRUE(prompts_.errors.empty()) << prompts_.errors.front();
}

TEST_F(CommandWiringTest, DeleteAsksOnceAndDeletesTheSelectedRowsOfAVirtualHandheld) {
  WriteFileWithVariables(Home() + "/rows.vtb");
  const ItemHandle home = RereadHome();
  const ItemHandle file = ChildNamed(home, "rows.vtb");
  ASSERT_TRUE(file);
  PlaceTree* tree = View()->ComputerSide()->Tree();
  SelectInTree(tree, home);
  // The way down goes one level at a time, home folder, file, "Other Data", "main", with each
  // level expanded before a child is looked up in it.
  tree->NodeOf(home.get())->setExpanded(true);
  SelectInTree(tree, file);
  tree->NodeOf(file.get())->setExpanded(true);
  const ItemHandle memory = ChildNamed(file, "Other Data");
  ASSERT_TRUE(memory);
  SelectInTree(tree, memory);
  tree->NodeOf(memory.get())->setExpanded(true);
  const ItemHandle main = ChildNamed(memory, "main");
  ASSERT_TRUE(main);
  SelectRows(main, {"a", "b", "d"});

  int questions = 0;
  // Three rows are selected but one question is expected; the handler counts, so a question for
  // each row would show in the count.
  WhenModal<QMessageBox>([&questions](QMessageBox* box) {
    ++questions;
    EXPECT_EQ(box->text(), QStringLiteral("Delete selected item(s)?  Are you sure?"));
    box->button(QMessageBox::Yes)->click();
  });
  Trigger(32773);
  EXPECT_EQ(questions, 1);
  std::vector<std::string> left;
  for (const ItemHandle& child : Shown(main)) left.push_back(child->GetName());
  EXPECT_EQ(left, std::vector<std::string>{"c"});
  // The file holds what the list shows.
  VirtualImage image;
  // LoadFromFile leaves its image current, also when it fails, so keep restores the previous one
  // even if the ASSERT below returns early.
  McsImageSelection keep;
  ASSERT_TRUE(image.LoadFromFile((Home() + "/rows.vtb").c_str()));
  {
    McsImageSelection select(image.Memory());
    // The lookup has no image argument and reads the one selected just above, which came from the
    // file and not from the window's own copy.
    EXPECT_NE(McsFindVariable("main", "a"), kMcsOk);
    EXPECT_EQ(McsFindVariable("main", "c"), kMcsOk);
  }
  image.Discard();
}

TEST_F(CommandWiringTest, RenameOfTwoRowsShowsTwoDialogsOneAfterTheOther) {
  WriteFileWithVariables(Home() + "/one.vtb");
  WriteFileWithVariables(Home() + "/two.vtb");
  SelectRows(RereadHome(), {"one.vtb", "two.vtb"});
  std::vector<std::string> named;
  QTimer answer;
  // Rejects whichever name dialog is up, so the same timer serves both. Two names in the end also
  // show that cancelling the first dialog does not call off the second. No file is renamed.
  QObject::connect(&answer, &QTimer::timeout, [&named] {
    if (auto* dialog = dynamic_cast<NameDialog*>(QApplication::activeModalWidget())) {
      named.push_back(dialog->Name());
      dialog->reject();
    }
  });
  answer.start(10);
  Trigger(32897);
  answer.stop();
  ASSERT_EQ(named.size(), 2u);
  // Looks for a part of the name, so the check holds whether or not the dialog shows the
  // extension.
  EXPECT_NE(named[0].find("one"), std::string::npos) << named[0];
  EXPECT_NE(named[1].find("two"), std::string::npos) << named[1];
}

TEST_F(CommandWiringTest, PropertiesAndLocateHandEachSelectedFileToTheFileManager) {
  WriteFileWithVariables(Home() + "/one.vtb");
  WriteFileWithVariables(Home() + "/two.vtb");
  SelectRows(RereadHome(), {"one.vtb", "two.vtb"});
  frame_->Commands().Execute(32880);
  frame_->Commands().Execute(32881);
  // The order is part of the check: the first command handles both files, in the order of their
  // rows, before the second one begins.
  EXPECT_EQ(prompts_.shown, (std::vector<std::string>{"properties " + Home() + "/one.vtb",
                                                      "properties " + Home() + "/two.vtb",
                                                      "locate " + Home() + "/one.vtb", "locate " + Home() + "/two.vtb"}));
}

TEST_F(CommandWiringTest, DisconnectOnTheTallyboxesRootDisconnectsEveryHandheld) {
  Plug();
  Plug();
  Discover();
  ASSERT_EQ(View()->ConnectedCount(), 2);
  SelectInTree(View()->HandheldSide()->Tree(), View()->TallyboxesRoot());
  // The checks follow without any waiting, so the handhelds have to be disconnected by the time
  // Execute returns.
  frame_->Commands().Execute(32775);
  for (const char* path : {"sim:1", "sim:2"}) {
    const ItemHandle handheld = View()->HandheldOf(path);
    // A handheld may have lost its item or kept it in a disconnected state; both count as
    // disconnected.
    EXPECT_TRUE(!handheld || !handheld->IsConnected()) << path;
  }
  EXPECT_EQ(View()->ConnectedCount(), 0);
}

TEST_F(CommandWiringTest, AutoBackupBacksUpTheConnectedHandheldsAndThosePluggedInUntilFinished) {
  Plug();
  Plug();
  Discover();
  const QString backupsFolder = home_.filePath(QStringLiteral("Backups"));
  // The two connected ones first; then a third is plugged in while the dialog stays open.
  bool finished = false;
  WhenModal<HandheldWaitDialog>([&finished, backupsFolder, this](HandheldWaitDialog* dialog) {
    auto* poll = new QTimer(dialog);
    QObject::connect(poll, &QTimer::timeout, [&finished, backupsFolder, dialog, poll, this] {
      // Files are counted only while the queue is idle, so a backup still being written does not
      // move the test on.
      if (dialog->Queue().Busy()) return;
      const qsizetype made = FilesIn(backupsFolder).size();
      // Plugs in the third handheld just once: at the first idle tick with 2 files sims_ holds 2,
      // and at the next it holds 3, so the condition fails. Later ticks return until the third
      // file is there, and then the dialog is finished.
      if (made == 2 && sims_.size() == 2) Plug();
      if (made < 3) return;
      poll->stop();
      finished = true;
      QTest::mouseClick(dialog->FinishedButton(), Qt::LeftButton);
    });
    poll->start(20);
  });
  // The way out of a dialog that never finishes belongs to this test: a timer left to a
  // later test rejected that test's own waiting dialog.
  QObject deadline;
  QTimer::singleShot(20000, &deadline, [] {
    if (auto* dialog = dynamic_cast<HandheldWaitDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  Trigger(33063);
  ASSERT_TRUE(finished);
  QStringList backups = FilesIn(backupsFolder);
  // Stops the test before the loop below could index past the end of a shorter list.
  ASSERT_EQ(backups.size(), 3);
  for (int i = 0; i < 3; ++i) {
    // The names sort by handheld number, so entry 0 has to start with "Tallybox1 ". The space
    // after the number keeps "Tallybox10" from matching.
    EXPECT_TRUE(backups[i].startsWith(QStringLiteral("Tallybox%1 ").arg(i + 1))) << backups[i].toStdString();
  }
  // After "Finished" a handheld that connects is not backed up.
  Plug();
  // qWait keeps the event loop running, which gives discovery time to find the new handheld.
  QTest::qWait(300);
  // Shows that the fourth handheld was in fact found; without this an unchanged file count would
  // prove nothing.
  EXPECT_TRUE(View()->HandheldOf("sim:4"));
  EXPECT_EQ(FilesIn(backupsFolder).size(), 3);
}

TEST_F(CommandWiringTest, AddVirtualTallyboxAndChangeHomeFolderActOnTheHomeFolder) {
  const ItemHandle home = HomeFolder();
  PlaceTree* tree = View()->ComputerSide()->Tree();
  SelectInTree(tree, home);
  // Add Virtual Tallybox, twice: the second file takes the next free name.
  frame_->Commands().Execute(33028);
  frame_->Commands().Execute(33028);
  EXPECT_EQ(FilesIn(home_.path()),
            QStringList({QStringLiteral("New Virtual Tallybox-1.vtb"), QStringLiteral("New Virtual Tallybox.vtb")}));
  // The newest file alone is selected in the list beside the tree.
  PlaceList* list = View()->ComputerSide()->List();
  ASSERT_NE(list, nullptr);
  // Both new files are in the folder, yet only the second is among the list's chosen items, so
  // adding a file replaces the earlier selection.
  ASSERT_EQ(list->Items().size(), 1u);
  EXPECT_EQ(list->Items()[0]->GetName(), "New Virtual Tallybox-1.vtb");
  EXPECT_EQ(list->selectedItems().size(), 1);

  // Change Home Folder through the File menu.
  QTemporaryDir other;
  WhenModal<HomeFolderDialog>([&other](HomeFolderDialog* dialog) {
    dialog->PathField()->setText(other.path());
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  Trigger(33071);
  // Fetched again from the root, because the handle taken at the start still stands for the old
  // home folder.
  const ItemHandle newHome = HomeFolder();
  EXPECT_EQ(newHome->GetPath(), other.path().toStdString());
}

TEST_F(CommandWiringTest, TheNewFolderDialogChecksTheSuggestedNameWhenItOpens) {
  ItemHandle parent(new RefusingFolder(&Document()));
  bool toldBeforeOk = false;
  WhenModal<NewFolderDialog>([&toldBeforeOk, this](NewFolderDialog* dialog) {
    // Waits up to 200 times 10 ms, 2 seconds in all, for the error. OK is not pressed, so the
    // error can only come from the dialog checking its own suggestion.
    for (int i = 0; i < 200 && prompts_.errors.empty(); ++i) QTest::qWait(10);
    ASSERT_FALSE(prompts_.errors.empty());
    toldBeforeOk = prompts_.errors.front() == "Invalid folder name";
    dialog->reject();
  });
  // The handler rejects the dialog, so no folder is made and the result is false.
  EXPECT_FALSE(RunNewFolder(frame_.get(), parent));
  EXPECT_TRUE(toldBeforeOk);
}

TEST_F(CommandWiringTest, TheAboutBoxOpensFromTheHelpMenu) {
  bool shown = false;
  WhenModal<CAboutDlg>([&shown](CAboutDlg* dialog) {
    shown = true;
    // Closes the box so that Trigger can return; shown tells that it was this dialog that came up.
    dialog->accept();
  });
  Trigger(57664);
  EXPECT_TRUE(shown);
}

// Needs no main window or handheld, so it runs outside the fixture and calls the real prompts
// object with null arguments.
TEST(AssistantOfferDialogTest, EachButtonAnswersItsIdAndTheCloseBoxAddsMoreData) {
  struct Case {
    const char* button;
    int answer;
  };
  // The answer is compared for three ways out of the dialog; closing it without a button has to
  // give the same id as the "more" button.
  for (const Case& c : {Case{"start", kAssistantStart}, Case{"more", kAssistantAddMore}, Case{"close", kAssistantAddMore}}) {
    QtExchangePrompts prompts(nullptr, nullptr);
    // c is captured by reference, which holds because the dialog opens and closes inside
    // OfferAssistant, within the same turn of the loop.
    WhenModal<AssistantOfferDialog>([&c](AssistantOfferDialog* dialog) {
      const std::string which = c.button;
      if (which == "start") {
        QTest::mouseClick(dialog->StartButton(), Qt::LeftButton);
      } else if (which == "more") {
        QTest::mouseClick(dialog->AddMoreButton(), Qt::LeftButton);
      } else {
        dialog->reject();
      }
    });
    EXPECT_EQ(prompts.OfferAssistant(), c.answer) << c.button;
  }
}
