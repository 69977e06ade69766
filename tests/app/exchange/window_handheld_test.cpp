// The whole window against simulated handhelds: discovery, names, the commands through the
// main menu and the context menus, the operation dialog's Cancel during a copy, and close.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QStyle>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "app/exchange/exchange_dialogs.h"
#include "app/exchange/home_backup_dialogs.h"
#include "app/exchange/main_frame.h"
#include "app/exchange/place_drag.h"
#include "app/exchange/wait_dialogs.h"
#include "app/model/drag_packages.h"
#include "app/model/item_set.h"
#include "app/model/item_commands.h"
#include "app/model/item_kinds.h"
#include "app/startup/startup.h"
#include "link/image_entries.h"
#include "link/link_hooks.h"
#include "link/link_timeouts.h"
#include "link/sim_handheld.h"
#include "platform/usb_inprocess.h"
#include "platform/usb_libusb.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "storage/store_lock.h"
#include "storage/virtual_image.h"
#include "when_modal.h"
#include "window_test_support.h"

namespace { inline namespace TLX_UNITY_ID {

// What the window would have shown; conflicts are answered as told. Operations run in the
// window's operation dialog, so that its Cancel can be clicked.
class RecordingPrompts : public ExchangePrompts {
 public:
  int RunOperation(const std::function<void(LinkOperationDialog*)>& work) override {
    // Each operation gets a dialog of its own, which lives just as long as RunModal() and hands
    // back the result of the work.
    OperationDialog dialog(nullptr, glyphs, "", "");
    return dialog.RunModal(work);
  }
  // Borrowed from the window's document and set in SetUp() once the window exists. It is valid
  // only as long as the window, so no operation may run after frame_ is reset.
  HhFontLibrary* glyphs = nullptr;
  void ShowErrorText(std::string_view title, std::string_view text, bool) override {
    // Title and text are joined, so "Copy" and "failed" would be kept as "Copy: failed". Tests
    // search this one string for a file or handheld name, and use the number of entries to check
    // that a problem was told once.
    errors.push_back(std::string(title) + ": " + std::string(text));
  }
  int AskConflict(int, std::string_view, std::string_view) override { return answer; }
  std::vector<std::string> errors;
  int answer = 3;
};

class WindowHandheldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpLinkForWindow();
    // The prompts are in place before the window is built, so that an error during its
    // construction is recorded instead of opening a dialog nobody answers. The fonts can follow
    // only afterwards, as they come from the window's document.
    ExchangeSetPrompts(&prompts_);
    home_ = std::make_unique<QTemporaryDir>();
    frame_ = std::make_unique<CMainFrame>(Home());
    prompts_.glyphs = &frame_->Document().RegularFont();
    ASSERT_TRUE(ShowActive(*frame_));
  }
  void TearDown() override {
    // The window goes first, while the simulated handhelds it talks to and the prompts it reports
    // to still exist. The global pointer to prompts_ is cleared only when the window can no longer
    // use it.
    frame_.reset();
    handhelds_.clear();
    ExchangeSetPrompts(nullptr);
    LinkResetGlobals();
  }
  std::string Home() const { return home_->path().toStdString(); }
  TLExchangeView* View() const { return frame_->View(); }
  // One simulated handheld at "sim:1" of a backend of the test's own.
  SimulatedHandheld& Plug(SimHandheldAssumptions assumptions = {}) {
    auto device = std::make_shared<InProcessUsbDevice>();
    // The handhelds are held by pointer, so the reference returned here stays valid when a later
    // Plug() makes the vector grow. Tests rely on this when they keep two of them.
    handhelds_.push_back(std::make_unique<SimulatedHandheld>(device, assumptions));
    // The size is read after the new handheld was added, so the numbers start at 1: the first call
    // gives "sim:1", the second "sim:2". HandheldOf() is asked with the same names.
    backend_.Plug("sim:" + std::to_string(handhelds_.size()), device);
    return *handhelds_.back();
  }
  // The devices get a plain pointer to backend_, which belongs to the fixture and so outlives the
  // window that TearDown() closes.
  void Discover() { View()->StartDiscovery(std::make_unique<HandheldDevices>(&backend_)); }
  // Selects an item's node in its tree as a click does, then gives the focus to the tree.
  void SelectInTree(PlaceTree* tree, const ItemHandle& item) {
    QTreeWidgetItem* node = tree->NodeOf(item.get());
    // A failed ASSERT leaves this helper and not the test that called it; the item's name in the
    // message tells which step of a longer path went wrong.
    ASSERT_NE(node, nullptr) << item->GetName();
    tree->setCurrentItem(node);
    Focus(tree);
  }
  // A modal dialog of an earlier command may have taken the activation away.
  void Focus(QWidget* widget) { ASSERT_TRUE(FocusIn(*frame_, widget)); }
  // Opens folder "main" of the handheld's main memory on the handheld side and selects the
  // list's only row, as a user would: the list, or null (with the failure said) when a step failed.
  PlaceList* SelectOnlyVariableOfMain(const ItemHandle& handheld) {
    PlaceTree* tree = View()->HandheldSide()->Tree();
    ItemHandle memory = static_cast<HandheldPlaceItem*>(handheld.get())->MainMemoryItem();
    if (!memory) {
      ADD_FAILURE() << "the handheld has no main memory item";
      return nullptr;
    }
    // The path is walked from the top as a user would: the memory is selected before its child
    // main is looked up, and main before its row.
    SelectInTree(tree, memory);
    ItemHandle main = ChildNamed(memory, "main");
    if (!main) {
      ADD_FAILURE() << "no folder main";
      return nullptr;
    }
    SelectInTree(tree, main);
    // The list is asked for only now, because opening another folder can put a new list in place
    // of the one shown before.
    PlaceList* list = View()->HandheldSide()->List();
    if (!list || list->topLevelItemCount() != 1) {
      ADD_FAILURE() << "main does not show one row on the handheld side";
      return nullptr;
    }
    Focus(list);
    // The row is made both selected and current, so that commands working on the selection and
    // those asking for the focused item find the same variable.
    list->topLevelItem(0)->setSelected(true);
    list->setCurrentItem(list->topLevelItem(0));
    return list;
  }
  void Trigger(int command) {
    // The enabled state is brought up to date and checked first, since trigger() on a disabled
    // action does nothing. Without the check a test could pass although its command had not run.
    frame_->UpdateCommands();
    ASSERT_TRUE(frame_->Action(command)->isEnabled()) << command;
    frame_->Action(command)->trigger();
  }
  std::vector<std::string> HomeFiles() const {
    std::vector<std::string> out;
    // Hidden files are listed too, so a leftover whose name begins with a dot would be noticed.
    // Folders are left out, which is why the window may make its own folders without upsetting the
    // tests that expect no files.
    for (const QString& name : QDir(home_->path()).entryList(QDir::Files | QDir::Hidden)) out.push_back(name.toStdString());
    return out;
  }

  RecordingPrompts prompts_;
  std::unique_ptr<QTemporaryDir> home_;
  InProcessUsbBackend backend_;
  std::vector<std::unique_ptr<SimulatedHandheld>> handhelds_;
  std::unique_ptr<CMainFrame> frame_;
};

}}  // namespace

TEST_F(WindowHandheldTest, SimulatedHandheldsComeNamedFromTheirNameFilesAndGetAbortFourAtClose) {
  ASSERT_EQ(::setenv("TLX_SIMULATED_HANDHELDS", "2", 1), 0);
  View()->StartDiscovery(HandheldDevices::FromEnvironment(Home() + "/Settings.ini"));
  ::unsetenv("TLX_SIMULATED_HANDHELDS");
  ASSERT_NE(View()->Devices()->Simulated(), nullptr);
  std::vector<std::string> names;
  for (const ItemHandle& child : Shown(View()->TallyboxesRoot())) {
    // The root also shows entries that are not handhelds, such as the Assistant folder, so the
    // kind is checked before a name is taken.
    if (child->GetKind() == static_cast<int>(ExchangeItemKind::ConnectedTallybox)) names.push_back(child->GetDisplayName());
  }
  EXPECT_EQ(names, std::vector<std::string>({"Simulated 1", "Simulated 2"}));
  EXPECT_EQ(View()->ConnectedCount(), 2);
  EXPECT_GT(View()->Splitter()->sizes().at(0), 300);

  // The screenshot a new user would see: the handheld, its areas and the home folder.
  PlaceTree* tree = View()->HandheldSide()->Tree();
  ItemHandle first = View()->HandheldOf("sim:1");
  ASSERT_NE(tree->NodeOf(first.get()), nullptr);
  tree->NodeOf(first.get())->setExpanded(true);
  for (const ItemHandle& area : Shown(first)) EXPECT_NE(tree->NodeOf(area.get()), nullptr) << area->GetName();
  // Its two areas and, on a handheld of system 3 or later, its two add-in lists.
  EXPECT_EQ(Shown(first).size(), 4u);
  ItemHandle homeFolder = Shown(View()->ComputerRoot()).at(0);
  EXPECT_NE(View()->ComputerSide()->Tree()->NodeOf(homeFolder.get()), nullptr);
  const QString shot = home_->filePath(QStringLiteral("window.png"));
  ASSERT_TRUE(frame_->grab().save(shot));
  // The saved picture is measured in device pixels and the window in logical ones. At a ratio of
  // 2, a window of 800 by 600 gives a picture of 1600 by 1200.
  EXPECT_EQ(QImage(shot).size(), frame_->size() * frame_->devicePixelRatio());

  // A rename writes the handheld's name file: the name and a zero byte.
  SimulatedHandhelds* simulated = View()->Devices()->Simulated();
  // RenameItem() below blocks in its dialog, so the answer is queued beforehand. With a delay of 0
  // it runs from the event loop that the dialog starts, when the dialog is the active modal
  // widget.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>()->setText(QStringLiteral("Hello"));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  frame_->Commands().RenameItem(first);
  EXPECT_EQ(first->GetDisplayName(), "Hello");
  // The new name may still be on its way to the simulated handheld, so its memory is read only
  // once it is idle.
  ASSERT_TRUE(simulated->handhelds[0]->WaitIdle(5000));
  {
    // The lock is held for the whole look, because folder and file are plain pointers into the
    // handheld's image. The block ends it before the window is closed and talks to the handhelds
    // again.
    McsStoreLock lock;
    NbkDocument* folder = simulated->handhelds[0]->OwnMemory().Image().FindDocument("resources");
    ASSERT_NE(folder, nullptr);
    NbkMember* file = folder->FindMember("tbname");
    ASSERT_NE(file, nullptr);
    // The length 6 takes the five letters and the zero that ends the literal. A plain
    // std::string("Hello") would have five bytes and not match the file.
    EXPECT_EQ(std::string(file->data.begin(), file->data.end()), std::string("Hello", 6));
  }

  frame_->close();
  for (auto& handheld : simulated->handhelds) {
    const auto aborts = handheld->Snapshot().aborts;
    // Other aborts may have been recorded as well, so the code is searched for rather than
    // compared with the whole list.
    EXPECT_NE(std::find(aborts.begin(), aborts.end(), 4), aborts.end());
  }
  EXPECT_TRUE(prompts_.errors.empty());
}

TEST_F(WindowHandheldTest, ASimulatedHandheldStartedFromTheExampleFileShowsItsVariablesInMain) {
  ASSERT_EQ(::setenv("TLX_SIMULATED_HANDHELDS", "1", 1), 0);
  ASSERT_EQ(::setenv("TLX_SIMULATED_IMAGE", ExampleImageFile().c_str(), 1), 0);
  View()->StartDiscovery(HandheldDevices::FromEnvironment(Home() + "/Settings.ini"));
  ::unsetenv("TLX_SIMULATED_HANDHELDS");
  ::unsetenv("TLX_SIMULATED_IMAGE");
  EXPECT_TRUE(prompts_.errors.empty()) << prompts_.errors.front();
  ItemHandle handheld = View()->HandheldOf("sim:1");
  ASSERT_TRUE(handheld && handheld->IsConnected());

  // Open "main" under Other Data, as a user would, and read the list's rows.
  PlaceTree* tree = View()->HandheldSide()->Tree();
  ItemHandle memory = static_cast<HandheldPlaceItem*>(handheld.get())->MainMemoryItem();
  ASSERT_TRUE(memory);
  SelectInTree(tree, memory);
  ItemHandle main = ChildNamed(memory, "main");
  ASSERT_TRUE(main);
  SelectInTree(tree, main);
  PlaceList* list = View()->HandheldSide()->List();
  ASSERT_NE(list, nullptr);
  // A map makes the comparison independent of the order in which the list sorts its rows.
  std::map<std::string, std::string> rows;  // name to the Type column
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    ExchangeItem* item = ItemOfRow(list->topLevelItem(i));
    ASSERT_NE(item, nullptr);
    rows[item->GetDisplayName()] = item->GetColumnText(1);
  }
  EXPECT_EQ(rows, (std::map<std::string, std::string>{{"num", "Expression"},
                                                       {"fib", "List"},
                                                       {"mat", "Matrix"},
                                                       {"poly", "Expression"},
                                                       {"hello", "Program"}}));
}

TEST(SimulatedHandheldsVariableTest, OnlyOneToEightIsTaken) {
  struct Case {
    const char* value;
    std::optional<int> count;
  };
  // The refused values cover the edges: 0 and 9 lie just outside the range, "2x" and " 2" hold a
  // good digit with something beside it, and "12" begins with one but is too large as a whole.
  for (const Case& c : {Case{"1", 1}, Case{"8", 8}, Case{"0", {}}, Case{"9", {}}, Case{"", {}}, Case{"2x", {}},
                        Case{" 2", {}}, Case{"-1", {}}, Case{"12", {}}}) {
    std::string error;
    EXPECT_EQ(ParseSimulatedHandhelds(c.value, &error), c.count) << c.value;
    // A count and an error exclude each other: whoever calls this gets a number and no text, or a
    // text and no number.
    EXPECT_EQ(error.empty(), c.count.has_value()) << c.value;
  }
  std::string error;
  // A variable that is not set is the ordinary case and gives no error, unlike one that is set but
  // empty, which the table above expects to be refused.
  EXPECT_EQ(ParseSimulatedHandhelds(nullptr, &error), std::nullopt);
  EXPECT_TRUE(error.empty());
}

TEST_F(WindowHandheldTest, AMalformedUsbSectionIsToldOnceAndWatchesNothing) {
  const std::string settings = Home() + "/Settings.ini";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before it is read. VendorId is well formed, which leaves ProductId as the one value to
  // complain about, and the section is found although its name is in lower case.
  std::ofstream(settings) << "[Options]\nA=1\n[usb]\nVendorId=0x1234\nProductId=banana\n";
  ::unsetenv("TLX_SIMULATED_HANDHELDS");
  View()->StartDiscovery(HandheldDevices::FromEnvironment(settings));
  ASSERT_EQ(prompts_.errors.size(), 1u);
  EXPECT_NE(prompts_.errors[0].find(settings), std::string::npos);
  EXPECT_NE(prompts_.errors[0].find("ProductId"), std::string::npos);
  EXPECT_EQ(View()->Devices()->Backend(), nullptr);
  // The computer side works.
  EXPECT_FALSE(Shown(View()->ComputerRoot()).empty());

  // Without a "Usb" section nothing is said and nothing is watched.
  prompts_.errors.clear();
  std::ofstream(settings) << "[Options]\nA=1\n";
  // Discovery is started a second time on the same window. With the list of errors cleared before,
  // an empty one now shows that this second start was silent.
  View()->StartDiscovery(HandheldDevices::FromEnvironment(settings));
  EXPECT_TRUE(prompts_.errors.empty());
  EXPECT_EQ(View()->Devices()->Backend(), nullptr);
}

namespace { inline namespace TLX_UNITY_ID {

// A bus whose one handheld refuses to open, as the system refuses a device without the rule.
class RefusingBackend : public UsbDeviceBackend {
 public:
  // One path is enough to make discovery try to open a device, and since StartWatching() reports
  // nothing, this is the only way a device can turn up on this bus.
  std::vector<std::string> Enumerate() override { return {"usb:001:007"}; }
  UsbDeviceHandle Open(const std::string& path, std::string* error) override {
    *error = UsbOpenErrorText(-3, path, UsbDeviceIds{0x1234, 0x5678});
    return nullptr;
  }
  void StartWatching(std::function<void(const UsbDeviceEvent&)>) override {}
  void StopWatching() override {}
};

}}  // namespace

TEST_F(WindowHandheldTest, ADeviceRefusedForPermissionNamesTheUdevRule) {
  RefusingBackend refusing;
  View()->StartDiscovery(std::make_unique<HandheldDevices>(&refusing));
  ASSERT_EQ(prompts_.errors.size(), 1u);
  EXPECT_NE(prompts_.errors[0].find("60-tlx-handheld.rules"), std::string::npos);
  EXPECT_EQ(View()->ConnectedCount(), 0);
  // The backend is a local object that ends with this test, before TearDown() closes the window.
  // Starting discovery with nothing makes the view give up the devices that point to it.
  View()->StartDiscovery(nullptr);
}

TEST_F(WindowHandheldTest, MainMenuNamesTheHandheldOfTheSelectedVariable) {
  SimHandheldAssumptions old;
  // Stands for a system below 3. The version decides whether the handheld takes add-ins, so
  // command 146 has to be refused further down while the backup command stays available.
  old.systemVersion = "02090000";
  PutVariable(Plug(old), "A", 40);
  Discover();
  ItemHandle handheld = View()->HandheldOf("sim:1");
  ASSERT_TRUE(handheld);
  EXPECT_EQ(handheld->GetDisplayName(), "Tallybox1");  // no name file
  ASSERT_NE(SelectOnlyVariableOfMain(handheld), nullptr);
  ASSERT_EQ(frame_->Commands().FocusedItem()->GetName(), "A");

  frame_->UpdateCommands();
  // The selected item is the variable A, yet the texts carry the name of the handheld that holds
  // it.
  EXPECT_EQ(frame_->Action(33060)->text(), QStringLiteral("Backup \"Tallybox1\""));
  EXPECT_EQ(frame_->Action(33061)->text(), QStringLiteral("Restore to \"Tallybox1\"..."));
  // A handheld below system 3 takes no add-in.
  EXPECT_FALSE(frame_->Commands().Update(146));
  EXPECT_TRUE(frame_->Commands().Update(33060));
  EXPECT_TRUE(frame_->Action(57634)->isEnabled());
}

TEST_F(WindowHandheldTest, CopyPasteTwiceMakesTwoVirtualHandheldsAndCutPasteMovesAndEndsThePaste) {
  PutVariable(Plug(), "A", 40);
  Discover();
  ItemHandle handheld = View()->HandheldOf("sim:1");
  ASSERT_TRUE(handheld);
  ItemHandle homeFolder = Shown(View()->ComputerRoot()).at(0);
  PlaceTree* handhelds = View()->HandheldSide()->Tree();
  PlaceTree* computer = View()->ComputerSide()->Tree();

  SelectInTree(handhelds, handheld);
  Trigger(57634);  // Copy
  SelectInTree(computer, homeFolder);
  Trigger(57637);
  Trigger(57637);  // the copied set stays pending
  std::vector<std::string> files = HomeFiles();
  // Sorted by bytes, to be independent of the order QDir uses. The name with "-1" comes first,
  // since '-' has a lower code than '.'.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, std::vector<std::string>({"Tallybox1-1.vtb", "Tallybox1.vtb"}));

  // Cut a folder, then Copy: the cut mark goes at once.
  ASSERT_TRUE(QDir(home_->path()).mkpath(QStringLiteral("from/moving")));
  ASSERT_TRUE(QDir(home_->path()).mkpath(QStringLiteral("to")));
  // Read at once rather than waiting for the home folder's watch to show them.
  homeFolder->ResetChildrenRead();
  homeFolder->Refresh();
  ItemHandle from = ChildNamed(homeFolder, "from");
  ItemHandle to = ChildNamed(homeFolder, "to");
  ASSERT_TRUE(from && to);
  SelectInTree(computer, from);
  PlaceList* list = View()->ComputerSide()->List();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->topLevelItemCount(), 1);
  Focus(list);
  list->topLevelItem(0)->setSelected(true);
  Trigger(57635);  // Cut
  EXPECT_TRUE(RowIsCut(list->topLevelItem(0)));
  Trigger(57634);
  EXPECT_FALSE(RowIsCut(list->topLevelItem(0)));
  // Cut again, because the Copy before it replaced the pending set with one that copies. The paste
  // below has to find a set that moves.
  Trigger(57635);
  EXPECT_TRUE(RowIsCut(list->topLevelItem(0)));

  SelectInTree(computer, to);
  Trigger(57637);
  EXPECT_TRUE(QDir(home_->filePath(QStringLiteral("to/moving"))).exists());
  EXPECT_FALSE(QDir(home_->filePath(QStringLiteral("from/moving"))).exists());
  // A moved item is no longer where it was cut, so the set is dropped after one paste. The copied
  // set above stayed and could be pasted twice.
  EXPECT_EQ(frame_->Commands().Pending(), nullptr);
  frame_->UpdateCommands();
  EXPECT_FALSE(frame_->Action(57637)->isEnabled());
}

TEST_F(WindowHandheldTest, CancelDuringACopyStopsItWithAbortOneAndWritesNothing) {
  SimHandheldAssumptions slow;
  // Each data packet is held back by 40 ms, which keeps the copy of 20000 bytes running long
  // enough for the timer of 100 ms to find the dialog.
  slow.dataPacketPauseMs = 40;
  SimulatedHandheld& sim = Plug(slow);
  PutVariable(sim, "BIG", 20000);
  Discover();
  ItemHandle handheld = View()->HandheldOf("sim:1");
  ASSERT_TRUE(handheld);
  PlaceTree* tree = View()->HandheldSide()->Tree();
  ItemHandle memory = static_cast<HandheldPlaceItem*>(handheld.get())->MainMemoryItem();
  SelectInTree(tree, memory);
  ItemHandle main = ChildNamed(memory, "main");
  ASSERT_TRUE(main);
  SelectInTree(tree, main);
  PlaceList* list = View()->HandheldSide()->List();
  ASSERT_EQ(list->topLevelItemCount(), 1);
  Focus(list);
  list->topLevelItem(0)->setSelected(true);
  Trigger(57634);

  ItemHandle homeFolder = Shown(View()->ComputerRoot()).at(0);
  SelectInTree(View()->ComputerSide()->Tree(), homeFolder);
  bool sawCancelling = false;
  bool clicked = false;
  QTimer clicker;
  clicker.setInterval(100);
  // RunTransfer() does not return until the operation is over, so Cancel has to be clicked from
  // the dialog's own event loop. The flag clicked keeps it to a single click, however often the
  // timer fires.
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = dynamic_cast<OperationDialog*>(widget);
      if (!dialog || !dialog->isVisible() || clicked) continue;
      QTest::mouseClick(dialog->Cancel(), Qt::LeftButton);
      clicked = true;
      // Read directly after the click, with no turn of the event loop between: the dialog says at
      // once that it is cancelling, while the transfer itself is still ending.
      sawCancelling = dialog->TextLine()->Text() == "Cancelling operation";
    }
  });
  clicker.start();
  frame_->UpdateCommands();
  ASSERT_TRUE(frame_->Commands().Update(57637));
  ItemSet* pending = frame_->Commands().Pending();
  ASSERT_NE(pending, nullptr);
  EXPECT_FALSE(frame_->Commands().RunTransfer(*pending, homeFolder));
  clicker.stop();
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(sawCancelling);
  // The abort may reach the simulated handheld after RunTransfer() has returned, so its record is
  // read only when it is idle.
  sim.WaitIdle(5000);
  const auto aborts = sim.Snapshot().aborts;
  EXPECT_NE(std::find(aborts.begin(), aborts.end(), 1), aborts.end());
  EXPECT_TRUE(HomeFiles().empty());
  // The request is global. It must be back at 0 after the operation, so that it does not carry
  // over into the next one.
  EXPECT_EQ(OperationCancelRequested, 0);
}

namespace { inline namespace TLX_UNITY_ID {

// The bytes of a file; empty when it cannot be read.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  // A file that cannot be read and an empty one look alike here. That suits the callers, which
  // compare the bytes before and after and would notice if a filled file had gone.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}}  // namespace

TEST_F(WindowHandheldTest, ALinkLostInTheMiddleOfACopyIsToldOnceAndChangesNothing) {
  SimulatedHandheld& sim = Plug();
  PutVariable(sim, "BIG", 5000);
  SimulatedHandheld& second = Plug();
  // A virtual handheld file with a variable as long, to go the other way.
  const std::string file = Home() + "/source.vtb";
  {
    std::vector<uint8_t> data(5000, 0x5A);
    VirtualImage image;
    McsImageSelection keep;
    ASSERT_TRUE(image.ResetMemory());
    {
      // The Mcs calls take no image, so the selection decides which memory they write to. The
      // inner block ends the selection before the image is saved and discarded.
      McsImageSelection select(image.Memory());
      McsCreateFolder("main");
      ASSERT_EQ(McsWriteVariable("main", "SRC", 4, static_cast<uint32_t>(data.size()), data.data()), kMcsOk);
    }
    ASSERT_EQ(image.SaveToFile(file.c_str()), 1);
    image.Discard();
  }
  const QByteArray fileBefore = FileBytes(QString::fromStdString(file));
  Discover();
  ItemHandle handheld = View()->HandheldOf("sim:1");
  ASSERT_TRUE(handheld && handheld->IsConnected());
  ItemHandle memory = static_cast<HandheldPlaceItem*>(handheld.get())->MainMemoryItem();
  ASSERT_TRUE(memory);
  // This test does not walk the trees, so each level is refreshed by hand before a child of it is
  // looked up: memory, then main, then the variable.
  memory->Refresh();
  ItemHandle main = ChildNamed(memory, "main");
  ASSERT_TRUE(main);
  main->Refresh();
  ItemHandle big = ChildNamed(main, "BIG");
  ASSERT_TRUE(big);
  ItemHandle homeFolder = Shown(View()->ComputerRoot()).at(0);
  homeFolder->ResetChildrenRead();
  homeFolder->Refresh();
  ItemHandle source = ChildNamed(homeFolder, "source.vtb");
  ASSERT_TRUE(source);
  source->Refresh();
  ItemHandle sourceMemory = ChildNamed(source, "Other Data");
  ASSERT_TRUE(sourceMemory);
  sourceMemory->Refresh();
  ItemHandle sourceMain = ChildNamed(sourceMemory, "main");
  ASSERT_TRUE(sourceMain);
  sourceMain->Refresh();
  ItemHandle src = ChildNamed(sourceMain, "SRC");
  ASSERT_TRUE(src);

  // From the handheld into the home folder, the handheld gone after a few of its answers.
  sim.AddFault(SimFault::Unplug(2));
  EXPECT_FALSE(frame_->Document().CopyItemTo(big, homeFolder, true));
  ASSERT_EQ(prompts_.errors.size(), 1u);
  EXPECT_NE(prompts_.errors[0].find("\"Tallybox1\" was lost"), std::string::npos) << prompts_.errors[0];
  // The file the test made itself is the only one left: the part of BIG that had arrived was not
  // kept under any name.
  EXPECT_EQ(HomeFiles(), std::vector<std::string>({"source.vtb"}));
  EXPECT_FALSE(handheld->IsConnected());

  // From the file onto another handheld, gone after three pieces of the variable's data.
  prompts_.errors.clear();
  ItemHandle other = View()->HandheldOf("sim:2");
  ASSERT_TRUE(other && other->IsConnected());
  ItemHandle otherMemory = static_cast<HandheldPlaceItem*>(other.get())->MainMemoryItem();
  second.AddFault(SimFault::Unplug(5));
  EXPECT_FALSE(frame_->Document().CopyItemTo(src, otherMemory, true));
  ASSERT_EQ(prompts_.errors.size(), 1u);
  EXPECT_NE(prompts_.errors[0].find("was lost"), std::string::npos) << prompts_.errors[0];
  EXPECT_NE(prompts_.errors[0].find(other->GetDisplayName()), std::string::npos) << prompts_.errors[0];
  {
    ASSERT_TRUE(second.WaitIdle(2000));
    McsStoreLock lock;
    ByteVector data;
    // The link is gone, so the test looks straight into the simulated memory. SRC must not be
    // there at all, not even as a shorter variable.
    EXPECT_FALSE(ImageReadVariable(second.OwnMemory().Image(), "main", "SRC", &data));
  }
  EXPECT_EQ(FileBytes(QString::fromStdString(file)), fileBefore);

  // A copy that works, with the lost handhelds still listed, says nothing.
  prompts_.errors.clear();
  // The source lies in a file, so this copy needs neither of the lost handhelds, and an error here
  // would come from one of them being asked all the same.
  EXPECT_TRUE(frame_->Document().CopyItemTo(src, homeFolder, true));
  EXPECT_TRUE(prompts_.errors.empty()) << prompts_.errors.front();
}

TEST_F(WindowHandheldTest, DeleteIsNotOfferedForWhatAConnectedHandheldHolds) {
  PutVariable(Plug(), "A", 40);
  Discover();
  ItemHandle handheld = View()->HandheldOf("sim:1");
  ASSERT_TRUE(handheld);
  ASSERT_TRUE(handheld->IsConnected());
  PlaceList* list = SelectOnlyVariableOfMain(handheld);
  ASSERT_NE(list, nullptr);
  frame_->UpdateCommands();
  EXPECT_TRUE(frame_->Action(57634)->isEnabled());  // Copy
  EXPECT_FALSE(frame_->Action(32773)->isEnabled());  // Delete
  // The menu is built without being shown. It may leave Delete out or show it disabled, so the
  // loop checks the entry only where there is one.
  std::unique_ptr<QMenu> menu = list->ContextMenuFor(list->topLevelItem(0));
  ASSERT_TRUE(menu);
  for (QAction* action : menu->actions()) {
    if (action->data().toInt() == 32773) {
      EXPECT_FALSE(action->isEnabled());
    }
  }
  // The folder in the tree: no Delete either.
  ItemHandle main = ChildNamed(static_cast<HandheldPlaceItem*>(handheld.get())->MainMemoryItem(), "main");
  SelectInTree(View()->HandheldSide()->Tree(), main);
  frame_->UpdateCommands();
  EXPECT_FALSE(frame_->Action(32773)->isEnabled());
  // The variable is still there.
  main->ResetChildrenRead();
  main->Refresh();
  EXPECT_TRUE(ChildNamed(main, "A"));
}

TEST_F(WindowHandheldTest, CutAndMovingDragsAreNotOfferedForWhatAConnectedHandheldHolds) {
  SimulatedHandheld& sim = Plug();
  PutVariable(sim, "A", 40);
  {
    McsStoreLock lock;
    // The new folder goes into whichever memory is selected, here that of the simulated handheld.
    // It gives the drag below a second folder on the same handheld as its target.
    McsImageSelection selection(sim.OwnMemory().Image().Memory());
    ASSERT_EQ(McsCreateFolder("other"), kMcsOk);
  }
  Discover();
  ItemHandle handheld = View()->HandheldOf("sim:1");
  ASSERT_TRUE(handheld && handheld->IsConnected());
  PlaceList* list = SelectOnlyVariableOfMain(handheld);
  ASSERT_NE(list, nullptr);
  ItemHandle a(ItemOfRow(list->topLevelItem(0)));
  frame_->UpdateCommands();
  EXPECT_TRUE(frame_->Action(57634)->isEnabled());   // Copy
  EXPECT_FALSE(frame_->Action(57635)->isEnabled());  // Cut
  // Its keys make no cut: nothing marked, nothing pending to move.
  for (const QKeyCombination keys : {QKeyCombination(Qt::ControlModifier, Qt::Key_X),
                                     QKeyCombination(Qt::ShiftModifier, Qt::Key_Delete)}) {
    // The keys go to the list itself and not through the menu action, whose disabled state was
    // checked above and would not cover a list that handles them on its own.
    QTest::keyClick(list, keys.key(), keys.keyboardModifiers());
    EXPECT_FALSE(RowIsCut(list->topLevelItem(0)));
    ItemSet* pending = frame_->Commands().Pending();
    // Having no set, an empty one or one that copies is all fine; what must not exist is a set
    // that would move the variable.
    EXPECT_TRUE(!pending || pending->IsEmpty() || pending->Mode() != TransferMode::Move);
  }

  // A drag of the row offers copies only, and onto another folder of the same handheld it
  // copies rather than moves.
  Qt::DropActions offered;
  // A real drag waits for the mouse. This replacement notes the offered actions and returns at
  // once without a drop, and it is taken out again below because it refers to a local variable.
  SetDragLoop([&](QDrag&, Qt::DropActions allowed) {
    offered = allowed;
    return Qt::IgnoreAction;
  });
  list->DragSelection(false);
  SetDragLoop(nullptr);
  EXPECT_TRUE(offered & Qt::CopyAction);
  EXPECT_FALSE(offered & Qt::MoveAction);
  ItemHandle memory = static_cast<HandheldPlaceItem*>(handheld.get())->MainMemoryItem();
  ItemHandle other = ChildNamed(memory, "other");
  ASSERT_TRUE(other);
  ItemSet dragged;
  dragged.Add(a);
  EXPECT_EQ(ExchangeDropEffect(dragged, other, {}), Qt::CopyAction);
  // The effect is asked for without a key and with Alt held, and neither may turn the copy into a
  // move.
  EXPECT_EQ(ExchangeDropEffect(dragged, other, Qt::AltModifier), Qt::CopyAction);

  // The folder in the tree cannot be cut either.
  ItemHandle main = ChildNamed(memory, "main");
  SelectInTree(View()->HandheldSide()->Tree(), main);
  frame_->UpdateCommands();
  EXPECT_FALSE(frame_->Action(57635)->isEnabled());
  EXPECT_TRUE(frame_->Action(57634)->isEnabled());
  EXPECT_TRUE(prompts_.errors.empty()) << prompts_.errors.front();
}

namespace { inline namespace TLX_UNITY_ID {

// What a simulated handheld's main memory holds for its user: "folder\name" of every variable.
std::set<std::string> HeldVariables(SimulatedHandheld& sim) {
  EXPECT_TRUE(sim.WaitIdle(5000));
  McsStoreLock lock;
  std::set<std::string> out;
  std::vector<ImageEntryRow> folders;
  // An empty folder name lists the folders themselves; each of their names is then used to list
  // the variables inside.
  if (!ImageListMainMemory(sim.OwnMemory().Image(), "", &folders)) return out;
  for (const ImageEntryRow& folder : folders) {
    std::vector<ImageEntryRow> rows;
    if (!ImageListMainMemory(sim.OwnMemory().Image(), folder.name, &rows)) continue;
    // The handheld's own folders are no data of the user's.
    if (folder.name == "system" || folder.name.front() == '@') continue;
    // Variable A in folder main becomes main\A. The set leaves the order in memory out of the
    // comparison.
    for (const ImageEntryRow& row : rows) out.insert(folder.name + "\\" + row.name);
  }
  return out;
}

// A variable of n bytes in a folder of its own on a simulated handheld.
void PutVariableIn(SimulatedHandheld& handheld, const char* folder, const char* name, size_t n) {
  std::vector<uint8_t> data(n, 0x11);
  McsStoreLock lock;
  McsImageSelection selection(handheld.OwnMemory().Image().Memory());
  // The result is not checked here, as the folder may be there already. It is added to the message
  // if writing the variable fails, where it helps to tell why.
  const int made = McsCreateFolder(folder);
  ASSERT_EQ(static_cast<int>(McsWriteVariable(folder, name, 4, static_cast<uint32_t>(n), data.data())), 0) << made;
}

// Writes n bytes of noise into path.
void WriteNoise(const std::string& path, size_t n) {
  std::ofstream out(path, std::ios::binary);
  // The bytes look random but are the same in each run: 7, 138, 18 and so on. Since 131 and 251
  // have no common factor, the pattern repeats only after 251 bytes.
  for (size_t i = 0; i < n; ++i) out.put(static_cast<char>((i * 131 + 7) % 251));
}

}}  // namespace

TEST_F(WindowHandheldTest, TheAssistantErasesOnlyAHandheldItCopiesToAndDeliversToEveryConnectedOne) {
  SimulatedHandheld& first = Plug();
  SimulatedHandheld& second = Plug();
  PutVariable(first, "A", 40);
  PutVariableIn(first, "work", "L", 32);
  PutVariableIn(second, "work", "M", 32);
  Discover();
  ItemHandle one = View()->HandheldOf("sim:1");
  ItemHandle two = View()->HandheldOf("sim:2");
  ASSERT_TRUE(one && one->IsConnected() && two && two->IsConnected());

  // A copied from the first handheld, pasted into the Assistant folder.
  ASSERT_NE(SelectOnlyVariableOfMain(one), nullptr);
  Trigger(57634);
  ItemHandle assistant = frame_->Document().AssistantFolder();
  ASSERT_TRUE(assistant);
  SelectInTree(View()->HandheldSide()->Tree(), assistant);
  Trigger(57637);
  ASSERT_TRUE(prompts_.errors.empty()) << prompts_.errors.front();
  // The paste must have made exactly one file, as the Assistant delivers what lies in this folder.
  ASSERT_EQ(QDir(QString::fromStdString(assistant->GetPath())).entryList(QDir::Files).size(), 1);

  // Runs the Assistant with the erase chosen until both handhelds were served.
  auto runAssistant = [&] {
    // Both answers are registered before the command is triggered, because Trigger() returns only
    // when the options and then the waiting dialog have been closed.
    WhenModal<AssistantOptionsDialog>([](AssistantOptionsDialog* options) {
      options->EraseButton()->setChecked(true);
      options->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    WhenModal<HandheldWaitDialog>([&](HandheldWaitDialog* waiting) {
      // The Assistant disconnects a handheld when it is done with it, whether it copied or
      // refused. Both being disconnected is therefore the sign that Finished may be clicked.
      EXPECT_TRUE(QTest::qWaitFor([&] { return !one->IsConnected() && !two->IsConnected(); }, 20000));
      QTest::mouseClick(waiting->FinishedButton(), Qt::LeftButton);
    });
    Trigger(33035);
  };

  // A damaged file beside it: the folder cannot be delivered whole, so neither handheld is
  // erased, and the user hears why.
  const std::string bad = assistant->GetPath() + "/bad.xtb";
  WriteNoise(bad, 3000);
  assistant->ResetChildrenRead();
  assistant->Refresh();
  ASSERT_TRUE(ChildNamed(assistant, "bad"));
  runAssistant();
  EXPECT_FALSE(prompts_.errors.empty());
  // Both handhelds still hold what they began with, although the erase was chosen: the folder is
  // checked as a whole before anything is removed.
  EXPECT_EQ(HeldVariables(first), (std::set<std::string>{"main\\A", "work\\L"}));
  EXPECT_EQ(HeldVariables(second), std::set<std::string>{"work\\M"});

  // Both come back (as when plugged in again), the damaged file goes: both are erased and
  // get A.
  ASSERT_EQ(ExchangeDeleteItems({ChildNamed(assistant, "bad")}, assistant), 1);
  prompts_.errors.clear();
  // The first run left both disconnected. Without connecting them again the wait in runAssistant
  // would be over at once, before anything was delivered.
  ASSERT_TRUE(one->Connect() && two->Connect());
  runAssistant();
  EXPECT_TRUE(prompts_.errors.empty()) << prompts_.errors.front();
  EXPECT_EQ(HeldVariables(first), std::set<std::string>{"main\\A"});
  // The second handheld has lost work\M and gained main\A. The first lost work\L, and its A is
  // there because it was delivered again after the erase.
  EXPECT_EQ(HeldVariables(second), std::set<std::string>{"main\\A"});

  // The Assistant leaves them disconnected, and so they show: nothing of theirs is left to
  // open or act on.
  for (const ItemHandle& handheld : {one, two}) {
    EXPECT_FALSE(handheld->IsConnected());
    EXPECT_TRUE(Shown(handheld).empty());
    EXPECT_EQ(handheld->GetColumnText(3), "Disconnected");
    SelectInTree(View()->HandheldSide()->Tree(), handheld);
    frame_->UpdateCommands();
    EXPECT_FALSE(frame_->Action(32772)->isEnabled());  // New Folder
    EXPECT_FALSE(frame_->Action(57634)->isEnabled());  // Copy
  }
}

TEST_F(WindowHandheldTest, AutoBackupBacksUpTheHandheldsConnectedWhenItOpens) {
  PutVariable(Plug(), "A", 40);
  PutVariable(Plug(), "B", 40);
  Discover();
  ASSERT_EQ(View()->ConnectedCount(), 2);
  // Just one of the two is selected, to show that the automatic backup does not go by the
  // selection.
  SelectInTree(View()->HandheldSide()->Tree(), View()->HandheldOf("sim:1"));
  const QDir backups(home_->filePath(QStringLiteral("Backups")));
  WhenModal<HandheldWaitDialog>([&](HandheldWaitDialog* waiting) {
    // The dialog is kept open until both files are there, as Finished would end the serving of
    // handhelds that are still in the queue.
    EXPECT_TRUE(QTest::qWaitFor([&] { return backups.entryList({QStringLiteral("*.vtb")}).size() == 2; }, 20000));
    QTest::mouseClick(waiting->FinishedButton(), Qt::LeftButton);
  });
  Trigger(33063);
  EXPECT_EQ(backups.entryList({QStringLiteral("*.vtb")}).size(), 2);
  EXPECT_TRUE(prompts_.errors.empty()) << prompts_.errors.front();
}

TEST_F(WindowHandheldTest, PasteOntoAHandheldOrItsAreaDeliversAVariableAndElsewhereSaysWhyNot) {
  PutVariable(Plug(), "A", 40);
  SimulatedHandheld& second = Plug();
  Discover();
  ItemHandle one = View()->HandheldOf("sim:1");
  ItemHandle two = View()->HandheldOf("sim:2");
  ASSERT_TRUE(one && two);
  ASSERT_NE(SelectOnlyVariableOfMain(one), nullptr);
  Trigger(57634);
  PlaceTree* tree = View()->HandheldSide()->Tree();

  // Onto the handheld's own node: into its folder of the same name.
  SelectInTree(tree, two);
  Trigger(57637);
  EXPECT_TRUE(prompts_.errors.empty()) << prompts_.errors.front();
  // The handheld's node is no folder, so the variable goes to the folder it came from: main\A on
  // the first handheld becomes main\A on the second.
  EXPECT_EQ(HeldVariables(second), std::set<std::string>{"main\\A"});

  // Onto its "Other Data" under another folder name is the same paste: A is there already,
  // and the conflict is asked, not refused.
  ItemHandle memory = static_cast<HandheldPlaceItem*>(two.get())->MainMemoryItem();
  SelectInTree(tree, memory);
  frame_->UpdateCommands();
  EXPECT_TRUE(frame_->Action(57637)->isEnabled());
  EXPECT_TRUE(ExchangeCanDropOrPaste(*frame_->Commands().Pending(), memory));

  // Where it cannot go, Paste says why.
  SelectInTree(tree, View()->TallyboxesRoot());
  // Trigger() insists on an enabled action, so this line also checks that Paste stays available on
  // the root, where it cannot succeed. Only that way can the user be told the reason.
  Trigger(57637);
  ASSERT_EQ(prompts_.errors.size(), 1u);
  EXPECT_NE(prompts_.errors[0].find("Cannot paste into \"Tallyboxes\""), std::string::npos) << prompts_.errors[0];
}

TEST_F(WindowHandheldTest, ComputerFoldersOpenFromTheListAndFilesShowTheirSizes) {
  ASSERT_TRUE(QDir(home_->path()).mkpath(QStringLiteral("inner/deeper")));
  WriteNoise(Home() + "/data.xtb", 2500);
  ItemHandle homeFolder = Shown(View()->ComputerRoot()).at(0);
  homeFolder->ResetChildrenRead();
  homeFolder->Refresh();
  PlaceTree* tree = View()->ComputerSide()->Tree();
  SelectInTree(tree, homeFolder);
  PlaceList* list = View()->ComputerSide()->List();
  ASSERT_NE(list, nullptr);
  ItemHandle data = ChildNamed(homeFolder, "data");
  ASSERT_TRUE(data);
  QTreeWidgetItem* dataRow = list->RowOf(data.get());
  ASSERT_NE(dataRow, nullptr);
  // 2500 bytes are more than two K, and the started third one is counted instead of being cut off.
  // The name in the list comes without its ending, which is why the item was looked up as "data".
  EXPECT_EQ(dataRow->text(2), QStringLiteral("3 K"));

  // Enter on the folder's row opens it, and a double-click on the next one.
  ItemHandle inner = ChildNamed(homeFolder, "inner");
  ASSERT_TRUE(inner);
  QTreeWidgetItem* row = list->RowOf(inner.get());
  ASSERT_NE(row, nullptr);
  Focus(list);
  list->setCurrentItem(row);
  row->setSelected(true);
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return View()->ComputerSide()->List()->Container() == inner; }, 5000));
  // The list that was open before may be waiting for its deferred deletion. It is deleted here,
  // and the pointer is fetched again before it is used.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  list = View()->ComputerSide()->List();
  ItemHandle deeper = ChildNamed(inner, "deeper");
  ASSERT_TRUE(deeper);
  row = list->RowOf(deeper.get());
  ASSERT_NE(row, nullptr);
  // The rectangle of a row is given in coordinates of the viewport, so the mouse events are sent
  // there and not to the list. The point lies 8 pixels inside the row's left edge, at half its
  // height.
  const QPoint at(list->visualItemRect(row).left() + 8, list->visualItemRect(row).center().y());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  ASSERT_TRUE(QTest::qWaitFor([&] { return View()->ComputerSide()->List()->Container() == deeper; }, 5000));
  EXPECT_TRUE(prompts_.errors.empty()) << prompts_.errors.front();
}

TEST_F(WindowHandheldTest, ADamagedVirtualHandheldShowsAsDamagedSaysWhyWhenOpenedAndTakesNothing) {
  PutVariable(Plug(), "A", 40);
  Discover();
  ItemHandle one = View()->HandheldOf("sim:1");
  ASSERT_NE(SelectOnlyVariableOfMain(one), nullptr);
  // The variable is copied while the window is in order, so that a pending set is ready for the
  // paste into the damaged file at the end.
  Trigger(57634);

  const std::string bad = Home() + "/bad.vtb";
  WriteNoise(bad, 4000);
  const QByteArray before = FileBytes(QString::fromStdString(bad));
  ItemHandle homeFolder = Shown(View()->ComputerRoot()).at(0);
  homeFolder->ResetChildrenRead();
  homeFolder->Refresh();
  ItemHandle damaged = ChildNamed(homeFolder, "bad");
  ASSERT_TRUE(damaged);
  PlaceTree* tree = View()->ComputerSide()->Tree();
  for (int opened = 1; opened <= 2; ++opened) {
    // Going back to the home folder first makes the next selection a new opening. The message has
    // to come once for each opening, so the count is 1 after the first round and 2 after the
    // second.
    SelectInTree(tree, homeFolder);
    SelectInTree(tree, damaged);
    ASSERT_EQ(prompts_.errors.size(), static_cast<size_t>(opened)) << "opened " << opened << prompts_.errors.front();
    EXPECT_NE(prompts_.errors.back().find("bad.vtb"), std::string::npos) << prompts_.errors.back();
    EXPECT_NE(prompts_.errors.back().find("damaged"), std::string::npos) << prompts_.errors.back();
  }
  EXPECT_TRUE(Shown(damaged).empty());
  EXPECT_EQ(damaged->GetColumnText(3), "Damaged");

  // A paste into it is refused with the reason, and the file stays as it was.
  prompts_.errors.clear();
  // The loop left the damaged handheld selected, so it is the target of this paste.
  Trigger(57637);
  ASSERT_EQ(prompts_.errors.size(), 1u);
  EXPECT_NE(prompts_.errors[0].find("Cannot paste into"), std::string::npos) << prompts_.errors[0];
  EXPECT_EQ(FileBytes(QString::fromStdString(bad)), before);
}

TEST_F(WindowHandheldTest, ImportOfADamagedFileSaysWhyAndCopiesNothing) {
  QTemporaryDir elsewhere;
  const std::string bad = elsewhere.path().toStdString() + "/bad.vtb";
  WriteNoise(bad, 4000);
  ItemHandle homeFolder = Shown(View()->ComputerRoot()).at(0);
  SelectInTree(View()->ComputerSide()->Tree(), homeFolder);
  // The file lies outside the home folder, so any file found in the home afterwards would have
  // been put there by the import.
  WhenModal<QFileDialog>([&elsewhere](QFileDialog* files) {
    AnswerFileDialog(files, elsewhere.path(), QStringLiteral("bad.vtb"));
  });
  Trigger(33089);
  ASSERT_EQ(prompts_.errors.size(), 1u);
  EXPECT_NE(prompts_.errors[0].find("bad.vtb"), std::string::npos) << prompts_.errors[0];
  EXPECT_TRUE(HomeFiles().empty());
}

TEST_F(WindowHandheldTest, DeletingAFolderWithContentsSaysSoAndDeletesItWhole) {
  ASSERT_TRUE(QDir(home_->path()).mkpath(QStringLiteral("full/sub")));
  WriteNoise(Home() + "/full/shown.xtb", 100);
  // A text file is not listed among the folder's contents, so the user could not know of it. The
  // question has to mention such files before they are deleted with the rest.
  WriteNoise(Home() + "/full/notes.txt", 100);
  ItemHandle homeFolder = Shown(View()->ComputerRoot()).at(0);
  homeFolder->ResetChildrenRead();
  homeFolder->Refresh();
  SelectInTree(View()->ComputerSide()->Tree(), homeFolder);
  PlaceList* list = View()->ComputerSide()->List();
  ItemHandle full = ChildNamed(homeFolder, "full");
  ASSERT_TRUE(full);
  QTreeWidgetItem* row = list->RowOf(full.get());
  ASSERT_NE(row, nullptr);
  Focus(list);
  list->setCurrentItem(row);
  row->setSelected(true);
  QString asked;
  WhenModal<QMessageBox>([&asked](QMessageBox* box) {
    asked = box->text();
    box->button(QMessageBox::Yes)->click();
  });
  Trigger(32773);
  EXPECT_TRUE(asked.contains(QStringLiteral("not shown"))) << asked.toStdString();
  EXPECT_FALSE(QDir(home_->filePath(QStringLiteral("full"))).exists());
  EXPECT_TRUE(prompts_.errors.empty()) << prompts_.errors.front();
  // The item is gone from the tree as well, without a refresh by the test.
  EXPECT_FALSE(ChildNamed(homeFolder, "full"));
}

TEST_F(WindowHandheldTest, TheToolbarsCopyButtonShowsAPictureOfItsOwn) {
  const QIcon copy = frame_->Action(57634)->icon();
  ASSERT_FALSE(copy.isNull());
  const QImage shown = copy.pixmap(16, 16).toImage();
  const QImage blankPage = frame_->style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16).toImage();
  // A picture that is there could still be the style's blank page, so the two are compared pixel
  // by pixel at the same size.
  EXPECT_NE(shown, blankPage);
}

namespace { inline namespace TLX_UNITY_ID {

// The add-in applications a simulated handheld keeps, by name.
std::set<std::string> HeldAddIns(SimulatedHandheld& sim) {
  EXPECT_TRUE(sim.WaitIdle(5000));
  McsStoreLock lock;
  std::set<std::string> out;
  if (const NbkDocument* folder = sim.OwnMemory().Image().FindDocument(SimImageMemory::kApplicationsFolder)) {
    for (const auto& member : folder->members) out.insert(member->Name());
  }
  return out;
}

}}  // namespace

TEST_F(WindowHandheldTest, InstallAddInSaysWhenTheHandheldRefusesItAndLikeHandheldsEndAlike) {
  // The elements of a braced list are evaluated from left to right, so sims[0] is "sim:1" and
  // sims[1] is "sim:2", in step with the handhelds array below.
  SimulatedHandheld* sims[2] = {&Plug(), &Plug()};
  Discover();
  QTemporaryDir files;
  auto write = [&files](const char* name, const std::string& bytes) {
    std::ofstream(files.path().toStdString() + "/" + name, std::ios::binary) << bytes;
  };
  const std::string signature("TBA\x01", 4);
  write("small.tba", signature + std::string(60, 's'));
  write("good.tba", signature + std::string(3000, 'g'));
  std::string noise(4096, '\0');
  // The first bytes are 7, 138 and 18, so this file does not begin with the signature that the
  // other two carry. It is the one each handheld has to refuse.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 131 + 7) % 251);
  write("random.tba", noise);

  const ItemHandle handhelds[2] = {View()->HandheldOf("sim:1"), View()->HandheldOf("sim:2")};
  ASSERT_TRUE(handhelds[0] && handhelds[1]);
  ItemHandle lists[2];
  for (int k = 0; k < 2; ++k) lists[k] = static_cast<ConnectedTallyboxItem*>(handhelds[k].get())->ApplicationsList();
  ASSERT_TRUE(lists[0] && lists[1]);
  PlaceTree* tree = View()->HandheldSide()->Tree();
  std::vector<std::vector<std::string>> shown[2];
  auto rows = [this](std::vector<std::vector<std::string>>* out) {
    PlaceList* list = View()->HandheldSide()->List();
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem* row = list->topLevelItem(i);
      out->push_back({row->text(0).toStdString(), row->text(1).toStdString(), row->text(2).toStdString()});
    }
  };
  // On the first handheld the add-ins go in from its open list, which shows them as they
  // arrive; the second's list is read only afterwards: both must show the same.
  for (int k = 0; k < 2; ++k) {
    for (const char* name : {"small.tba", "random.tba", "good.tba"}) {
      // The second handheld's own node is selected instead of its list, so the command is tried
      // from both places and that list stays unread until the end.
      SelectInTree(tree, k == 0 ? lists[0] : handhelds[1]);
      WhenModal<QFileDialog>([&files, name](QFileDialog* dialog) {
        AnswerFileDialog(dialog, files.path(), QString::fromLatin1(name));
      });
      Trigger(146);
    }
    // Read while the first list is still the one on show, so the rows are those that were added as
    // the add-ins arrived, not the result of opening it again.
    if (k == 0) rows(&shown[0]);
  }
  SelectInTree(tree, lists[1]);
  rows(&shown[1]);
  ASSERT_EQ(prompts_.errors.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    // The errors come in the order of the handhelds, so entry k must name both the refused file
    // and the handheld k that refused it.
    EXPECT_NE(prompts_.errors[k].find("random.tba"), std::string::npos) << prompts_.errors[k];
    EXPECT_NE(prompts_.errors[k].find(handhelds[k]->GetDisplayName()), std::string::npos) << prompts_.errors[k];
    EXPECT_EQ(HeldAddIns(*sims[k]), (std::set<std::string>{"small.tba", "good.tba"}));
  }
  EXPECT_EQ(shown[0], shown[1]);
  ASSERT_EQ(shown[0].size(), 2u);
  for (const auto& row : shown[0]) EXPECT_EQ(row[1], "Add-in Application") << row[0];
}
