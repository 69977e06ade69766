// The whole program offscreen: the main window with the dialogs the program installs, against
// a simulated handheld and a temporary home folder. A variable goes from a virtual handheld
// file onto the handheld and back into another file with Copy and Paste; the handheld is
// backed up, reset and restored through the menus, every modal dialog answered as a user would.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <map>

#include "app/exchange/exchange_dialogs.h"
#include "app/exchange/home_backup_dialogs.h"
#include "app/exchange/main_frame.h"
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

using Variables = std::map<std::string, ByteVector>;

// What a handheld or a file holds: every variable ("folder\name" and its bytes) and every
// document member but the handheld's own folders.
struct Contents {
  Variables variables;
  std::vector<std::string> documents;
  bool operator==(const Contents&) const = default;
};

Contents ContentsOf(VirtualImage& image) {
  Contents out;
  std::vector<ImageEntryRow> folders;
  if (ImageListMainMemory(image, "", &folders)) {
    for (const ImageEntryRow& folder : folders) {
      std::vector<ImageEntryRow> rows;
      if (!ImageListMainMemory(image, folder.name, &rows)) continue;
      for (const ImageEntryRow& row : rows) {
        ByteVector data;
        EXPECT_TRUE(ImageReadVariable(image, folder.name, row.name, &data)) << folder.name << "\\" << row.name;
        out.variables[folder.name + "\\" + row.name] = data;
      }
    }
  }
  for (const auto& document : image.Documents()) {
    if (document->Name() == "resources" || document->Name() == "user_bin") continue;
    out.documents.push_back(document->Name());
    for (const auto& member : document->members) {
      out.documents.push_back(document->Name() + "\\" + member->Name() + ":" +
                              std::string(member->data.begin(), member->data.begin() + member->size));
    }
  }
  return out;
}

Contents FileContents(const std::string& path) {
  VirtualImage image;
  McsImageSelection keep;
  EXPECT_TRUE(image.LoadFromFile(path.c_str())) << path;
  Contents contents = ContentsOf(image);
  image.Discard();
  return contents;
}

void AddMember(VirtualImage& image, const std::string& document, const std::string& name, const std::string& bytes) {
  if (!image.FindDocument(document.c_str())) {
    ASSERT_EQ(image.CreateDocument(document.c_str()), 0);
  }
  auto member = std::make_unique<NbkMember>(name.c_str());
  member->data.assign(bytes.begin(), bytes.end());
  member->size = static_cast<uint32_t>(bytes.size());
  image.FindDocument(document.c_str())->members.push_back(std::move(member));
}

ByteVector Pattern(size_t n, unsigned step) {
  ByteVector data(n);
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(i * step + 3);
  return data;
}

// Writes a variable into the selected image's main memory, its folder made when missing.
void WriteVariable(const char* folder, const char* name, const ByteVector& data) {
  McsCreateFolder(folder);
  ASSERT_EQ(McsWriteVariable(folder, name, 4, static_cast<uint32_t>(data.size()), data.data()), kMcsOk);
}

// A virtual handheld file, filled by fill with its memory selected.
void WriteImageFile(const std::string& path, const std::function<void()>& fill) {
  VirtualImage image;
  McsImageSelection keep;
  ASSERT_TRUE(image.ResetMemory());
  {
    McsImageSelection select(image.Memory());
    fill();
  }
  ASSERT_EQ(image.SaveToFile(path.c_str()), 1);
  image.Discard();
}

// Chooses the entry of text in the next popup menu, with the keyboard as a user would.
void ChooseInPopup(const QString& text) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, text] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    timer->stop();
    timer->deleteLater();
    for (QAction* action : menu->actions()) {
      if (action->text() != text) continue;
      EXPECT_TRUE(action->isEnabled()) << text.toStdString();
      menu->setActiveAction(action);
      QTest::keyClick(menu, Qt::Key_Return);
      return;
    }
    ADD_FAILURE() << "no entry " << text.toStdString();
    menu->close();
  });
  timer->start();
}

// Counts the operation dialogs shown, however briefly.
class OperationDialogShows : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && dynamic_cast<OperationDialog*>(watched)) ++count;
    return false;
  }
  int count = 0;
};

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpLinkForWindow();
    ExchangeResetConflicts();

    // The home folder: a file with x of known bytes, and an empty one to copy it back into.
    x_ = Pattern(300, 7);
    WriteImageFile(Home() + "/source.vtb", [this] { WriteVariable("main", "x", x_); });
    WriteImageFile(Home() + "/second.vtb", [] {});

    // The handheld: a name of its own (no naming dialog), a document and a variable.
    auto device = std::make_shared<InProcessUsbDevice>();
    sim_ = std::make_unique<SimulatedHandheld>(device, SimHandheldAssumptions{});
    {
      McsStoreLock lock;
      VirtualImage& image = sim_->OwnMemory().Image();
      AddMember(image, "resources", "tbname", std::string("Lab\0", 4));
      AddMember(image, "doc.NBK", "m1", "first member");
      McsImageSelection select(image.Memory());
      WriteVariable("work", "y", Pattern(1000, 11));
    }
    backend_.Plug("sim:1", device);

    frame_ = std::make_unique<CMainFrame>(Home());
    prompts_ = std::make_unique<QtExchangePrompts>(frame_.get(), &frame_->Document().RegularFont());
    ExchangeSetPrompts(prompts_.get());
    ASSERT_TRUE(ShowActive(*frame_));
    // Any error dialog is a failure: it is noted and closed so that the test goes on.
    QObject::connect(&errorWatch_, &QTimer::timeout, [this] {
      if (auto* error = dynamic_cast<ErrorDialog*>(QApplication::activeModalWidget())) {
        errors_.push_back(error->TextLine()->Text());
        error->reject();
      }
    });
    errorWatch_.start(20);
  }
  void TearDown() override {
    errorWatch_.stop();
    frame_.reset();
    ExchangeSetPrompts(nullptr);
    prompts_.reset();
    sim_.reset();
    ExchangeResetConflicts();
    LinkResetGlobals();
  }

  std::string Home() const { return home_.path().toStdString(); }
  TLExchangeView* View() const { return frame_->View(); }
  Contents Held() {
    EXPECT_TRUE(sim_->WaitIdle(5000));
    McsStoreLock lock;
    return ContentsOf(sim_->OwnMemory().Image());
  }

  void Focus(QWidget* widget) { ASSERT_TRUE(FocusIn(*frame_, widget)); }
  // Selects an item's node as a click does and opens it; then waits for the child of name.
  ItemHandle Open(PlaceTree* tree, const ItemHandle& item, const std::string& name) {
    QTreeWidgetItem* node = tree->NodeOf(item.get());
    EXPECT_NE(node, nullptr) << item->GetName();
    if (!node) return {};
    tree->setCurrentItem(node);
    node->setExpanded(true);
    ItemHandle child;
    for (int i = 0; i < 200 && !(child && tree->NodeOf(child.get())); ++i) {
      QTest::qWait(10);
      child = ChildNamed(item, name);
    }
    EXPECT_TRUE(child) << item->GetName() << " has no " << name;
    return child;
  }
  void SelectInTree(PlaceTree* tree, const ItemHandle& item) {
    QTreeWidgetItem* node = tree->NodeOf(item.get());
    ASSERT_NE(node, nullptr) << item->GetName();
    tree->setCurrentItem(node);
    Focus(tree);
  }
  // Selects the row of the folder's child of name in the list beside the tree.
  void SelectRow(ClientPane* pane, const ItemHandle& folder, const std::string& name) {
    SelectInTree(pane->Tree(), folder);
    PlaceList* list = pane->List();
    ASSERT_NE(list, nullptr);
    const ItemHandle child = ChildNamed(folder, name);
    ASSERT_TRUE(child) << name;
    QTreeWidgetItem* row = list->RowOf(child.get());
    ASSERT_NE(row, nullptr) << name;
    Focus(list);
    list->setCurrentItem(row);
    row->setSelected(true);
    ASSERT_EQ(frame_->Commands().FocusedItem(), child);
  }
  void Trigger(int command) {
    frame_->UpdateCommands();
    ASSERT_TRUE(frame_->Action(command)->isEnabled()) << command;
    frame_->Action(command)->trigger();
  }
  // Runs a command of the menus; true when the operation dialog showed and is gone again.
  bool ThroughTheOperationDialog(int command) {
    OperationDialogShows shows;
    qApp->installEventFilter(&shows);
    Trigger(command);
    qApp->removeEventFilter(&shows);
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (dynamic_cast<OperationDialog*>(widget) && widget->isVisible()) return false;
    return shows.count > 0;
  }

  QTemporaryDir home_;
  ByteVector x_;
  InProcessUsbBackend backend_;
  std::unique_ptr<SimulatedHandheld> sim_;
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<QtExchangePrompts> prompts_;
  QTimer errorWatch_;
  std::vector<std::string> errors_;
};

}}  // namespace

TEST_F(EndToEndTest, AVariableTravelsBothWaysAndABackupRestoresTheHandheldAfterReset) {
  View()->StartDiscovery(std::make_unique<HandheldDevices>(&backend_));
  const ItemHandle handheld = View()->HandheldOf("sim:1");
  ASSERT_TRUE(handheld);
  ASSERT_TRUE(handheld->IsConnected());
  EXPECT_EQ(handheld->GetDisplayName(), "Lab");
  ClientPane* handheldSide = View()->HandheldSide();
  ClientPane* computerSide = View()->ComputerSide();
  const ItemHandle otherData = Open(handheldSide->Tree(), handheld, "Other Data");
  const ItemHandle handheldMain = Open(handheldSide->Tree(), otherData, "main");
  ASSERT_TRUE(handheldMain);

  // The folder opened from its row in the list, by its context menu's Open and by a
  // double-click: the list that showed the row gives way to the folder's own.
  for (const bool byMenu : {true, false}) {
    SelectInTree(handheldSide->Tree(), otherData);
    PlaceList* list = handheldSide->List();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Container(), otherData);
    QTreeWidgetItem* row = list->RowOf(handheldMain.get());
    ASSERT_NE(row, nullptr);
    // On the name: the row's middle may lie right of the list's visible part.
    const QPoint at(list->visualItemRect(row).left() + 8, list->visualItemRect(row).center().y());
    if (byMenu) {
      ChooseInPopup(QStringLiteral("&Open"));
      QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
      QApplication::sendEvent(list->viewport(), &event);
    } else {
      // As the window system sends a double-click: press, release, press, double-click; the
      // last release would reach the list that replaced this one, not this one.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
      QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
      QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at), list->viewport()->mapToGlobal(QPointF(at)),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(list->viewport(), &twice);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return handheldSide->List() && handheldSide->List()->Container() == handheldMain; }, 10000))
        << (byMenu ? "Open" : "double-click");
    EXPECT_EQ(ItemOfRow(handheldSide->Tree()->currentItem()), handheldMain.get());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // x from the file's "main" to the handheld's with Copy and Paste.
  const ItemHandle homeFolder = Shown(View()->ComputerRoot()).at(0);
  const ItemHandle source = Open(computerSide->Tree(), homeFolder, "source.vtb");
  const ItemHandle sourceMain = Open(computerSide->Tree(), Open(computerSide->Tree(), source, "Other Data"), "main");
  ASSERT_TRUE(sourceMain);
  SelectRow(computerSide, sourceMain, "x");
  Trigger(57634);
  SelectInTree(handheldSide->Tree(), handheldMain);
  EXPECT_TRUE(ThroughTheOperationDialog(57637));
  {
    ASSERT_TRUE(sim_->WaitIdle(5000));
    McsStoreLock lock;
    ByteVector onHandheld;
    ASSERT_TRUE(ImageReadVariable(sim_->OwnMemory().Image(), "main", "x", &onHandheld));
    EXPECT_EQ(onHandheld, x_);
  }

  // And back from the handheld into the second file, which is saved.
  SelectRow(handheldSide, handheldMain, "x");
  Trigger(57634);
  const ItemHandle second = Open(computerSide->Tree(), homeFolder, "second.vtb");
  const ItemHandle secondMain = Open(computerSide->Tree(), Open(computerSide->Tree(), second, "Other Data"), "main");
  ASSERT_TRUE(secondMain);
  SelectInTree(computerSide->Tree(), secondMain);
  EXPECT_TRUE(ThroughTheOperationDialog(57637));
  EXPECT_EQ(FileContents(Home() + "/second.vtb").variables.at("main\\x"), x_);

  // Backup through the main menu, named after the handheld.
  const Contents before = Held();
  ASSERT_EQ(before.variables.count("work\\y"), 1u);
  SelectInTree(handheldSide->Tree(), handheld);
  frame_->UpdateCommands();
  EXPECT_EQ(frame_->Action(33060)->text(), QStringLiteral("Backup \"Lab\""));
  EXPECT_TRUE(ThroughTheOperationDialog(33060));
  const QStringList backups = QDir(home_.filePath(QStringLiteral("Backups"))).entryList({QStringLiteral("*.vtb")});
  ASSERT_EQ(backups.size(), 1);
  EXPECT_TRUE(backups[0].startsWith(QStringLiteral("Lab "))) << backups[0].toStdString();
  const std::string backupPath = home_.filePath(QStringLiteral("Backups/") + backups[0]).toStdString();
  const Contents backup = FileContents(backupPath);
  EXPECT_EQ(backup, before);

  // Reset All from the handheld's context menu, confirmed.
  PlaceTree* tree = handheldSide->Tree();
  bool asked = false;
  WhenModal<QMessageBox>([&asked](QMessageBox* box) {
    asked = box->text() == QStringLiteral("Are you sure?  All your data will be destroyed.");
    box->button(QMessageBox::Yes)->click();
  });
  ChooseInPopup(QStringLiteral("Re&set All"));
  {
    QTreeWidgetItem* node = tree->NodeOf(handheld.get());
    ASSERT_NE(node, nullptr);
    QContextMenuEvent event(QContextMenuEvent::Mouse, tree->visualItemRect(node).center(),
                            tree->viewport()->mapToGlobal(tree->visualItemRect(node).center()));
    QApplication::sendEvent(tree->viewport(), &event);
  }
  EXPECT_TRUE(asked);
  EXPECT_EQ(Held().variables.count("work\\y"), 0u);
  EXPECT_EQ(Held().variables.count("main\\x"), 0u);

  // Restore: the backup chosen in Recent Backups, "Overwrite where necessary" kept.
  std::string offered;
  WhenModal<RecentBackupsDialog>([&offered](RecentBackupsDialog* dialog) {
    offered = dialog->Backups()->currentText().toStdString();
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
  });
  bool optionsShown = false;
  WhenModal<AssistantOptionsDialog>([&optionsShown](AssistantOptionsDialog* dialog) {
    optionsShown = true;
    EXPECT_FALSE(dialog->EraseButton()->isChecked());
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  SelectInTree(tree, handheld);
  frame_->UpdateCommands();
  EXPECT_EQ(frame_->Action(33061)->text(), QStringLiteral("Restore to \"Lab\"..."));
  EXPECT_TRUE(ThroughTheOperationDialog(33061));
  EXPECT_EQ(offered + ".vtb", backups[0].toStdString());
  EXPECT_TRUE(optionsShown);
  EXPECT_EQ(Held(), backup);

  EXPECT_TRUE(errors_.empty()) << errors_.front();
  frame_->close();
}

namespace { inline namespace TLX_UNITY_ID {

// Answers every options question of a restore as told, whether or not one comes: a refused
// backup asks none.
class EraseAnswer : public QObject {
 public:
  explicit EraseAnswer(bool erase) : erase_(erase) {
    connect(&timer_, &QTimer::timeout, this, [this] {
      auto* dialog = dynamic_cast<AssistantOptionsDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      ++asked;
      if (erase_) dialog->EraseButton()->setChecked(true);
      dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    timer_.start(10);
  }
  int asked = 0;

 private:
  bool erase_;
  QTimer timer_;
};

}}  // namespace

TEST_F(EndToEndTest, ADamagedBackupIsRefusedWithItsReasonAndTheHandheldKeepsEverything) {
  // A file of random bytes where the backups lie, named as a backup.
  ASSERT_TRUE(QDir(home_.path()).mkpath(QStringLiteral("Backups")));
  const std::string bad = home_.filePath(QStringLiteral("Backups/bad.vtb")).toStdString();
  {
    std::ofstream out(bad, std::ios::binary);
    const ByteVector noise = Pattern(5000, 37);
    out.write(reinterpret_cast<const char*>(noise.data()), static_cast<std::streamsize>(noise.size()));
  }
  View()->StartDiscovery(std::make_unique<HandheldDevices>(&backend_));
  const ItemHandle handheld = View()->HandheldOf("sim:1");
  ASSERT_TRUE(handheld && handheld->IsConnected());
  const Contents before = Held();
  ASSERT_EQ(before.variables.count("work\\y"), 1u);

  for (const bool erase : {true, false}) {
    errors_.clear();
    EraseAnswer answer(erase);
    std::string offered;
    WhenModal<RecentBackupsDialog>([&offered](RecentBackupsDialog* dialog) {
      offered = dialog->Backups()->currentText().toStdString();
      QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    SelectInTree(View()->HandheldSide()->Tree(), handheld);
    Trigger(33061);
    EXPECT_EQ(offered, "bad");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !errors_.empty(); }, 5000)) << (erase ? "erase" : "overwrite");
    EXPECT_NE(errors_.front().find("bad.vtb"), std::string::npos) << errors_.front();
    EXPECT_NE(errors_.front().find("damaged"), std::string::npos) << errors_.front();
    EXPECT_EQ(Held(), before) << (erase ? "erase" : "overwrite");
    EXPECT_EQ(answer.asked, 0);  // refused before the question
    EXPECT_TRUE(handheld->IsConnected());
  }
  frame_->close();
}
