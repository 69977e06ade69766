// The window's views as drag sources and drop targets, and its watch of the home folder,
// offscreen: drags are sent to the views as Qt's drag events (the drag loop itself needs a
// window system, so the loop is replaced by one that drops by hand).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QScrollBar>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <fstream>

#include "app/exchange/home_backup_dialogs.h"
#include "app/exchange/main_frame.h"
#include "app/exchange/place_drag.h"
#include "app/model/drag_packages.h"
#include "app/model/home_watch.h"
#include "app/model/item_kinds.h"
#include "app/model/settings.h"
#include "app/model/test_places.h"
#include "app/startup/startup.h"
#include "link/link_hooks.h"
#include "link/link_timeouts.h"
#include "platform/usb_inprocess.h"
#include "when_modal.h"
#include "window_test_support.h"

namespace { inline namespace TLX_UNITY_ID {

// The actions a drag offers unless a test narrows them; the views' own drags are expected to offer
// exactly this set for a folder.
constexpr Qt::DropActions kAll = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// Display names in row order, so a comparison checks sorting as well as content. They differ from
// the names Find() takes: the file Target.vtb is listed as "Target". A null list gives an empty
// vector.
std::vector<std::string> RowNames(PlaceList* list) {
  std::vector<std::string> names;
  for (int i = 0; list && i < list->topLevelItemCount(); ++i) names.push_back(ItemOfRow(list->topLevelItem(i))->GetDisplayName());
  return names;
}

// Uses lstat, so a symbolic link counts as existing even when its target is gone. Every failure of
// the call reads as absent.
bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// The point of a node or row in its view's viewport, its parents opened to show it.
QPoint At(QTreeWidget* view, QTreeWidgetItem* row) {
  // Scrolling comes first because the row's rectangle is in viewport coordinates and is empty
  // while a parent is collapsed. The point goes stale as soon as the view scrolls or nodes above
  // it open.
  view->scrollToItem(row);
  return view->visualItemRect(row).center();
}

// A drag entering a view and moving to a point: the effect the view shows there.
Qt::DropAction DragOver(QWidget* view, const QMimeData* data, QPoint at, Qt::KeyboardModifiers keys = {},
                        Qt::DropActions allowed = kAll, Qt::MouseButtons buttons = Qt::LeftButton) {
  // The cast needs view to be a scroll area. Drag events go to its viewport, where Qt delivers
  // them, and the points passed in are relative to it.
  QWidget* port = static_cast<QAbstractScrollArea*>(view)->viewport();
  QDragEnterEvent enter(at, allowed, data, buttons, keys);
  QCoreApplication::sendEvent(port, &enter);
  // Qt sends no moves to a widget that refused the enter, so the helper stops here as well.
  if (!enter.isAccepted()) return Qt::IgnoreAction;
  QDragMoveEvent move(at, allowed, data, buttons, keys);
  QCoreApplication::sendEvent(port, &move);
  // No leave follows: the view stays in its hovering state, with its drop target and timers, until
  // Leave() or DropAt() ends it.
  return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
}

// The drop that ends it: the effect the view answers.
Qt::DropAction DropAt(QWidget* view, const QMimeData* data, QPoint at, Qt::KeyboardModifiers keys = {},
                      Qt::DropActions allowed = kAll, Qt::MouseButtons buttons = Qt::LeftButton) {
  QWidget* port = static_cast<QAbstractScrollArea*>(view)->viewport();
  // Sent whether or not the enter before it was accepted, which lets tests check that the drop
  // handler refuses by itself.
  QDropEvent drop(QPointF(at), allowed, data, buttons, keys);
  QCoreApplication::sendEvent(port, &drop);
  return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// Ends a hover without a drop. Call it between two DragOver() calls that should not influence each
// other.
void Leave(QWidget* view) {
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(static_cast<QAbstractScrollArea*>(view)->viewport(), &leave);
}

// Answers the next popup menu that opens while it lives: its entries are recorded and the
// entry with text is chosen (none closes it).
class MenuAnswer {
 public:
  // Create it before the action that opens the menu, because that action does not return until the
  // menu is closed. The timer fires inside the menu's own event loop and answers from there.
  explicit MenuAnswer(const QString& choose) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this, choose] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      // No menu is open yet, so the timer keeps polling every 10 ms.
      if (!menu) return;
      // Stopped before answering, so each object answers a single menu. An older one still in
      // scope leaves later menus to the next.
      timer_.stop();
      shown = true;
      QAction* chosen = nullptr;
      for (QAction* action : menu->actions()) {
        // Separators are left out, so the expected lists hold just the entries with text, in menu
        // order.
        if (action->isSeparator()) continue;
        texts.push_back(action->text().toStdString());
        if (action->text() == choose) chosen = action;
      }
      if (menu->defaultAction()) defaultText = menu->defaultAction()->text().toStdString();
      if (chosen) {
        // Return triggers the active entry, so the choice goes through the menu's own handling as
        // it would from the keyboard.
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
      } else {
        menu->close();
      }
    });
    timer_.start();
  }
  // The results stay readable after the menu has closed. With no menu, texts stays empty and shown
  // false; with no default entry, defaultText stays empty.
  std::vector<std::string> texts;
  std::string defaultText;
  bool shown = false;

 private:
  QTimer timer_;
};

// Runs a real main window on temporary folders: data_ stands in for the user's data folder, home_
// is the home folder shown on the computer side, and outside_ holds files that come from
// elsewhere. Handhelds are simulated in process and plugged into backend_.
class DragDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpLinkForWindow();
    ASSERT_TRUE(data_.isValid() && home_.isValid() && outside_.isValid());
    // The data folder and settings are in place before the window is built, so its constructor
    // already finds the test's own.
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
    ResetSettingsForTest();
    BuildSettingsFolders("RX-TL4");
    ExchangeSetPrompts(&prompts_);
    frame_ = std::make_unique<CMainFrame>(Home());
    frame_->show();
    // Rows have usable rectangles and the viewport its size only once the window is laid out, and
    // the drag points are computed from both.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
    homeItem_ = Shown(View()->ComputerRoot()).at(0);
  }
  void TearDown() override {
    // The replacement loop captures locals of the finished test by reference, so it is dropped
    // before anything else. The item handle goes before the window, and the window before the
    // simulated handhelds it may still be using.
    SetDragLoop(nullptr);
    homeItem_.Reset();
    frame_.reset();
    handhelds_.clear();
    ExchangeSetPrompts(nullptr);
    ResetSettingsForTest();
    qunsetenv("XDG_DATA_HOME");
    LinkResetGlobals();
  }
  std::string Home() const { return home_.path().toStdString(); }
  std::string InHome(const std::string& name) const { return Home() + "/" + name; }
  TLExchangeView* View() const { return frame_->View(); }
  PlaceTree* ComputerTree() const { return View()->ComputerSide()->Tree(); }
  PlaceList* ComputerList() const { return View()->ComputerSide()->List(); }
  // Making a node current brings its contents into the list beside the tree, so tests call
  // ComputerList() after this. A failed assertion here returns from the helper, not from the test.
  void Select(PlaceTree* tree, const ItemHandle& item) {
    QTreeWidgetItem* node = tree->NodeOf(item.get());
    ASSERT_NE(node, nullptr) << item->GetName();
    tree->setCurrentItem(node);
  }
  // Folders made behind the program's back, then read as the watch would show them.
  void MakeFolders(const QString& paths) {
    // Paths are separated by single spaces, so names can't contain one. Parents are made too:
    // "from/moving/inner to" gives from, from/moving, from/moving/inner and to.
    for (const QString& path : paths.split(QLatin1Char(' '))) ASSERT_TRUE(QDir(home_.path()).mkpath(path));
    // Runs the event loop until each path can be found as an item, for at most 3 seconds. Tests
    // can then use Find() on these paths without a null check.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      for (const QString& path : paths.split(QLatin1Char(' ')))
        if (!Find(path.toStdString())) return false;
      return true;
    }, 3000));
  }
  // The item of a path below the home folder, its folders' children read on the way.
  ItemHandle Find(const std::string& relative) {
    // Walks one name at a time. For "from/moving", the slash at 4 gives "from", the next search
    // starts at 5, finds no slash, takes "moving" and ends. A name that is not there gives a null
    // handle.
    ItemHandle item = homeItem_;
    size_t from = 0;
    while (item && from <= relative.size()) {
      const size_t slash = relative.find('/', from);
      const std::string name = relative.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
      // A folder's children are read on demand, so they are loaded before the lookup. The last
      // item found is not populated itself.
      if (item->NeedsPopulate()) item->Populate();
      item = ChildNamed(item, name);
      if (slash == std::string::npos) break;
      from = slash + 1;
    }
    return item;
  }
  // The first handheld gets the path "sim:1", the next "sim:2", since the count is taken after the
  // push. The returned reference stays valid when more are plugged, because the vector holds
  // pointers.
  SimulatedHandheld& Plug() {
    auto device = std::make_shared<InProcessUsbDevice>();
    handhelds_.push_back(std::make_unique<SimulatedHandheld>(device, SimHandheldAssumptions{}));
    backend_.Plug("sim:" + std::to_string(handhelds_.size()), device);
    return *handhelds_.back();
  }
  // The device list keeps a pointer to backend_, which the fixture owns and which outlives the
  // window. Tests plug their handhelds before calling this.
  void Discover() { View()->StartDiscovery(std::make_unique<HandheldDevices>(&backend_)); }

  QTemporaryDir data_;
  QTemporaryDir home_;
  QTemporaryDir outside_;
  ScriptedPrompts prompts_;
  InProcessUsbBackend backend_;
  std::vector<std::unique_ptr<SimulatedHandheld>> handhelds_;
  std::unique_ptr<CMainFrame> frame_;
  ItemHandle homeItem_;
};

}}  // namespace

TEST_F(DragDropTest, WhatOtherProgramsDoInTheHomeFolderShowsInTheViews) {
  EXPECT_EQ(frame_->Watch().Folder(), Home());
  Select(ComputerTree(), homeItem_);
  ASSERT_NE(ComputerList(), nullptr);
  // The Handheld Assistant's folder is there from the start.
  EXPECT_EQ(RowNames(ComputerList()), std::vector<std::string>({"Handheld Assistant"}));

  SaveHandheld(InHome("Fresh.vtb"));
  std::ofstream(InHome("notes.txt")) << "not ours";
  ASSERT_TRUE(QDir(home_.path()).mkdir(QStringLiteral("Sub")));
  // Three rows, not four: notes.txt is no kind of item the list shows. The folders come before the
  // handheld file.
  ASSERT_TRUE(QTest::qWaitFor([&] { return RowNames(ComputerList()).size() == 3; }, 3000));
  EXPECT_EQ(RowNames(ComputerList()), std::vector<std::string>({"Handheld Assistant", "Sub", "Fresh"}));
  // Held past the folder's removal, so its pointer can still be looked up in the tree at the end.
  ItemHandle sub = ChildNamed(homeItem_, "Sub");
  ASSERT_TRUE(sub);
  EXPECT_NE(ComputerTree()->NodeOf(sub.get()), nullptr);

  ASSERT_EQ(std::rename(InHome("Fresh.vtb").c_str(), InHome("Renamed.vtb").c_str()), 0);
  // A rename leaves the number of rows the same, so the wait looks at the name. The handheld sorts
  // after the folders and is the last row.
  ASSERT_TRUE(QTest::qWaitFor([&] { return RowNames(ComputerList()).back() == "Renamed"; }, 3000));
  ASSERT_EQ(unlink(InHome("Renamed.vtb").c_str()), 0);
  ASSERT_TRUE(QDir(home_.path()).rmdir(QStringLiteral("Sub")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return RowNames(ComputerList()).size() == 1; }, 3000));
  EXPECT_EQ(ComputerTree()->NodeOf(sub.get()), nullptr);
}

TEST_F(DragDropTest, AfterAChangeOfHomeFolderTheViewsShowAndWatchTheNewOne) {
  // Written before the switch, so it has to appear by reading the new folder; New.vtb, written
  // later, has to appear through the watch.
  SaveHandheld(outside_.filePath(QStringLiteral("There.vtb")).toStdString());
  const std::string there = outside_.path().toStdString();
  // Change Home Folder, as the File menu runs it.
  WhenModal<HomeFolderDialog>([this](HomeFolderDialog* dialog) {
    dialog->PathField()->setText(outside_.path());
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  // Returns once the dialog is closed, so its answer had to be prepared first. The watch is
  // expected on the new folder at once, without waiting.
  frame_->Commands().Execute(33071);
  EXPECT_EQ(frame_->Watch().Folder(), there);
  // The handle from SetUp() belongs to the old home folder. It is replaced because Select() and
  // Find() start from it.
  homeItem_ = View()->ComputerRoot()->FindChildOfKind(ExchangeItemKind::ComputerPathFolder);
  ASSERT_TRUE(homeItem_);
  ASSERT_NE(ComputerTree()->NodeOf(homeItem_.get()), nullptr);
  Select(ComputerTree(), homeItem_);
  ASSERT_TRUE(QTest::qWaitFor([&] { return RowNames(ComputerList()) == std::vector<std::string>({"There"}); }, 3000));
  SaveHandheld(outside_.filePath(QStringLiteral("New.vtb")).toStdString());
  EXPECT_TRUE(QTest::qWaitFor([&] { return RowNames(ComputerList()).size() == 2; }, 3000));
  // The old home folder is no longer watched.
  SaveHandheld(InHome("Old.vtb"));
  // Nothing is expected to happen, so there is no condition to wait for. The fixed wait runs the
  // event loop, giving a stray notification time to add a row.
  QTest::qWait(100);
  EXPECT_EQ(RowNames(ComputerList()), std::vector<std::string>({"New", "There"}));
}

TEST_F(DragDropTest, TheEffectFollowsTheKeysAndRefusesTheItemItselfItsParentAndItsDescendants) {
  MakeFolders(QStringLiteral("from/moving/inner to"));
  Select(ComputerTree(), Find("from"));
  // Opened from the top down before the point of "to" is taken: opening these nodes later would
  // push "to" down and leave the point on another row.
  ComputerTree()->NodeOf(Find("from").get())->setExpanded(true);
  ComputerTree()->NodeOf(Find("from/moving").get())->setExpanded(true);
  ItemSet set;
  set.Add(Find("from/moving"));
  ExchangeDragSource data(frame_->Document(), set, ExchangeExportFolder());
  PlaceTree* tree = ComputerTree();
  const QPoint to = At(tree, tree->NodeOf(Find("to").get()));

  struct Case {
    Qt::KeyboardModifiers keys;
    Qt::DropAction effect;
  };
  // Within one place the effect without keys is a move. Control makes it a copy and Control with
  // Shift a link, while Shift or Alt alone leave the move.
  for (const Case& c : {Case{{}, Qt::MoveAction}, Case{Qt::ControlModifier, Qt::CopyAction},
                        Case{Qt::ShiftModifier | Qt::ControlModifier, Qt::LinkAction},
                        Case{Qt::ShiftModifier, Qt::MoveAction}, Case{Qt::AltModifier, Qt::MoveAction}}) {
    EXPECT_EQ(DragOver(tree, &data, to, c.keys), c.effect) << c.keys.toInt();
    EXPECT_EQ(tree->DropTarget(), Find("to").get());
    Leave(tree);
    EXPECT_EQ(tree->DropTarget(), nullptr);
  }
  // A source that allows no move gets a copy.
  EXPECT_EQ(DragOver(tree, &data, to, {}, Qt::CopyAction), Qt::CopyAction);
  Leave(tree);
  // The item is already in its parent, and dropping it on itself or on "inner" would put the
  // folder inside itself.
  for (const char* refused : {"from/moving", "from", "from/moving/inner"}) {
    EXPECT_EQ(DragOver(tree, &data, At(tree, tree->NodeOf(Find(refused).get()))), Qt::IgnoreAction) << refused;
    Leave(tree);
  }
  // Over a list, the background is the container's.
  PlaceList* list = ComputerList();
  // The list still shows "from", because hovering over the tree does not change its current node.
  ASSERT_EQ(RowNames(list), std::vector<std::string>({"moving"}));
  // A point near the bottom edge lies below the single row, on the background. The container there
  // is "from", the dragged folder's own parent, so the drop is refused.
  EXPECT_EQ(DragOver(list, &data, QPoint(5, list->viewport()->height() - 5)), Qt::IgnoreAction);
  Leave(list);
}

TEST_F(DragDropTest, DraggingRowsOntoANodeMovesThemAndARefusedDropChangesNothing) {
  MakeFolders(QStringLiteral("from/moving to"));
  Select(ComputerTree(), Find("from"));
  PlaceList* list = ComputerList();
  ASSERT_EQ(RowNames(list), std::vector<std::string>({"moving"}));
  list->topLevelItem(0)->setSelected(true);
  PlaceTree* tree = ComputerTree();

  // Dropped onto its own parent: refused, the drag ends without an effect.
  Qt::DropAction dropped = Qt::CopyAction;
  // Takes the place of the system's drag loop and runs inside DragSelection(). What it returns is
  // what the source takes as the outcome of the drag.
  SetDragLoop([&](QDrag& drag, Qt::DropActions allowed) {
    EXPECT_EQ(allowed, kAll);
    EXPECT_FALSE(drag.pixmap().isNull());  // the folder's image under the pointer
    const QPoint at = At(tree, tree->NodeOf(Find("from").get()));
    // The effect is not checked here: the drop is sent although the hover is refused, to show that
    // the drop refuses too.
    DragOver(tree, drag.mimeData(), at, {}, allowed);
    dropped = DropAt(tree, drag.mimeData(), at, {}, allowed);
    return dropped;
  });
  list->DragSelection(false);
  EXPECT_EQ(dropped, Qt::IgnoreAction);
  EXPECT_TRUE(QDir(home_.filePath(QStringLiteral("from/moving"))).exists());

  // Onto another folder of the same place: moved.
  SetDragLoop([&](QDrag& drag, Qt::DropActions allowed) {
    const QPoint at = At(tree, tree->NodeOf(Find("to").get()));
    EXPECT_EQ(DragOver(tree, drag.mimeData(), at, {}, allowed), Qt::MoveAction);
    dropped = DropAt(tree, drag.mimeData(), at, {}, allowed);
    return dropped;
  });
  // The refused drop left the row selected, so the same selection can be dragged again.
  list->DragSelection(false);
  EXPECT_EQ(dropped, Qt::MoveAction);
  EXPECT_TRUE(QDir(home_.filePath(QStringLiteral("to/moving"))).exists());
  EXPECT_FALSE(QDir(home_.filePath(QStringLiteral("from/moving"))).exists());
  // Checked without a wait: the list must drop the row as part of the move, not when the watch
  // reports it.
  EXPECT_TRUE(RowNames(list).empty());
  EXPECT_EQ(tree->DropTarget(), nullptr);
}

TEST_F(DragDropTest, ADragRestingTwoSecondsOnACollapsedNodeOpensItAndMovingRestartsTheWait) {
  MakeFolders(QStringLiteral("closed/inside other"));
  PlaceTree* tree = ComputerTree();
  QTreeWidgetItem* closed = tree->NodeOf(Find("closed").get());
  ASSERT_NE(closed, nullptr);
  ASSERT_GT(closed->childCount(), 0);
  ASSERT_FALSE(closed->isExpanded());
  // A different folder is dragged, so "closed" is a target that accepts it.
  ItemSet set;
  set.Add(Find("other"));
  ExchangeDragSource data(frame_->Document(), set, ExchangeExportFolder());
  tree->scrollToItem(closed);
  const QRect rect = tree->visualItemRect(closed);

  DragOver(tree, &data, rect.center());
  QTest::qWait(1500);
  // A bare move event, not DragOver(), whose new enter might restart the wait by itself. Three
  // pixels sideways stay within the same row, so it is the movement that counts, not a change of
  // node.
  QDragMoveEvent moved(rect.center() + QPoint(3, 0), kAll, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(tree->viewport(), &moved);
  QTest::qWait(1000);
  EXPECT_FALSE(closed->isExpanded());  // 2.5 s in all, but 1 s since the move
  // About one second of the two is left; the 2 second limit leaves room for a slow machine.
  EXPECT_TRUE(QTest::qWaitFor([&] { return closed->isExpanded(); }, 2000));
  Leave(tree);
  EXPECT_FALSE(tree->HoverTimerRunning());
  // Opened and found empty, a node loses its expander.
  QTreeWidgetItem* inside = tree->NodeOf(Find("closed/inside").get());
  // Find() reads the children of "closed" but not those of "inside". While those are unread the
  // node shows an expander in any case.
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(inside->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
  inside->setExpanded(true);
  EXPECT_EQ(inside->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

TEST_F(DragDropTest, ARightButtonDropAsksWhatToDoAndAnOnlyCopyableSetIsOfferedNoMove) {
  MakeFolders(QStringLiteral("from/moving to"));
  PlaceTree* tree = ComputerTree();
  ItemSet set;
  set.Add(Find("from/moving"));
  ExchangeDragSource data(frame_->Document(), set, ExchangeExportFolder());
  const QPoint to = At(tree, tree->NodeOf(Find("to").get()));

  // Cancel leaves everything where it was.
  MenuAnswer cancelled(QStringLiteral("Cancel"));
  DragOver(tree, &data, to, {}, kAll, Qt::RightButton);
  // The menu runs inside the drop, so the drop's effect is already the user's choice: cancelling
  // gives an ignored drop.
  EXPECT_EQ(DropAt(tree, &data, to, {}, kAll, Qt::RightButton), Qt::IgnoreAction);
  EXPECT_TRUE(cancelled.shown);
  EXPECT_EQ(cancelled.texts, std::vector<std::string>({"Move To Here", "Copy To Here", "Cancel"}));
  EXPECT_EQ(cancelled.defaultText, "Move To Here");
  EXPECT_TRUE(QDir(home_.filePath(QStringLiteral("from/moving"))).exists());

  // A source that may not move: only the copy, which is the default and is done.
  MenuAnswer copied(QStringLiteral("Copy To Here"));
  // The link stays allowed, yet the menu below lists no entry for it. The answered menu helper
  // above has stopped its timer and does not interfere.
  const Qt::DropActions noMove = Qt::CopyAction | Qt::LinkAction;
  DragOver(tree, &data, to, {}, noMove, Qt::RightButton);
  EXPECT_EQ(DropAt(tree, &data, to, {}, noMove, Qt::RightButton), Qt::CopyAction);
  EXPECT_EQ(copied.texts, std::vector<std::string>({"Copy To Here", "Cancel"}));
  EXPECT_EQ(copied.defaultText, "Copy To Here");
  EXPECT_TRUE(QDir(home_.filePath(QStringLiteral("to/moving"))).exists());
  EXPECT_TRUE(QDir(home_.filePath(QStringLiteral("from/moving"))).exists());
}

TEST_F(DragDropTest, TheRightButtonStartsADragWhenItMovesAndShowsTheMenuWhenItDoesNot) {
  MakeFolders(QStringLiteral("from/moving to"));
  Select(ComputerTree(), Find("from"));
  PlaceList* list = ComputerList();
  ASSERT_EQ(RowNames(list), std::vector<std::string>({"moving"}));
  const QPoint row = At(list, list->topLevelItem(0));

  // Pressed and moved: a drag of the row, ended by a drop whose buttons are already up.
  bool dragged = false;
  // Created inside the drag loop, right before the drop, so that it polls for the drop's menu
  // alone.
  std::unique_ptr<MenuAnswer> asked;
  SetDragLoop([&](QDrag& drag, Qt::DropActions allowed) {
    dragged = true;
    PlaceTree* tree = ComputerTree();
    const QPoint at = At(tree, tree->NodeOf(Find("to").get()));
    // Neither the hover nor the drop reports a pressed button, yet the menu must appear. The view
    // therefore can't rely on the event's buttons to know that this is a right button drag.
    DragOver(tree, drag.mimeData(), at, {}, allowed, Qt::NoButton);
    asked = std::make_unique<MenuAnswer>(QStringLiteral("Move To Here"));
    return DropAt(tree, drag.mimeData(), at, {}, allowed, Qt::NoButton);
  });
  QTest::mousePress(list->viewport(), Qt::RightButton, {}, row);
  // Five pixels past the platform's drag distance, so the movement counts as a drag and not as an
  // unsteady click.
  QTest::mouseMove(list->viewport(), row + QPoint(QApplication::startDragDistance() + 5, 0));
  QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, row);
  EXPECT_TRUE(dragged);
  ASSERT_TRUE(asked);
  EXPECT_TRUE(asked->shown);
  EXPECT_TRUE(QDir(home_.filePath(QStringLiteral("to/moving"))).exists());
  EXPECT_FALSE(QDir(home_.filePath(QStringLiteral("from/moving"))).exists());

  // In a tree the right button drags the node it pressed, not the selected one.
  PlaceTree* tree = ComputerTree();
  QTreeWidgetItem* selected = tree->currentItem();
  const QPoint node = At(tree, tree->NodeOf(Find("to").get()));
  ItemHandle draggedItem;
  SetDragLoop([&](QDrag& drag, Qt::DropActions) {
    // Reads the live set back from the dragged data. It can be null, and draggedItem stays empty
    // unless the set holds exactly one item.
    ItemSet* set = ExchangePackageSet(drag.mimeData());
    if (set && set->Items().size() == 1) draggedItem = set->Items()[0];
    // Ends the drag without a drop: what was picked up matters here, and both folders stay in
    // place.
    return Qt::IgnoreAction;
  });
  QTest::mousePress(tree->viewport(), Qt::RightButton, {}, node);
  QTest::mouseMove(tree->viewport(), node + QPoint(0, QApplication::startDragDistance() + 5));
  QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, node);
  EXPECT_EQ(draggedItem, Find("to"));
  // Pressing the right button must not move the selection, or the list would switch to another
  // folder.
  EXPECT_EQ(tree->currentItem(), selected);

  // Pressed and released in place: the context menu of the press, on the release.
  MenuAnswer context{QString()};
  // Sent between press and release, the way some platforms ask for the menu on the press. The view
  // has to hold it back until it knows whether the press becomes a drag.
  QContextMenuEvent asking(QContextMenuEvent::Mouse, QPoint(5, 5), list->viewport()->mapToGlobal(QPoint(5, 5)));
  QTest::mousePress(list->viewport(), Qt::RightButton, {}, QPoint(5, 5));
  QCoreApplication::sendEvent(list->viewport(), &asking);
  // A menu opened by the event would have been answered before sendEvent() returned, so shown is
  // already decisive here.
  EXPECT_FALSE(context.shown);
  QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_TRUE(context.shown);
}

TEST_F(DragDropTest, AHandheldFolderDraggedOutAsFilesIsDroppedIntoAVirtualHandheld) {
  SimulatedHandheld& sim = Plug();
  for (const char* name : {"A", "B", "C"}) PutVariable(sim, name, 12);
  Discover();
  ItemHandle handheld = View()->HandheldOf("sim:1");
  ASSERT_TRUE(handheld);
  SaveHandheld(InHome("Target.vtb"));
  // The watch has to report the new file before it has an item and a row to drop on.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Find("Target.vtb") != nullptr; }, 3000));
  Select(ComputerTree(), homeItem_);
  PlaceList* computer = ComputerList();
  ASSERT_NE(computer->RowOf(Find("Target.vtb").get()), nullptr);

  PlaceTree* tree = View()->HandheldSide()->Tree();
  ItemHandle memory = static_cast<HandheldPlaceItem*>(handheld.get())->MainMemoryItem();
  Select(tree, memory);
  PlaceList* list = View()->HandheldSide()->List();
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->RowOf(ChildNamed(memory, "main").get()), nullptr);
  list->RowOf(ChildNamed(memory, "main").get())->setSelected(true);

  // The file manager asks for the files, then gives them back with some of its own.
  std::vector<std::string> offered;
  SetDragLoop([&](QDrag& drag, Qt::DropActions) {
    for (const QUrl& url : drag.mimeData()->urls()) offered.push_back(url.toLocalFile().toStdString());
    std::ofstream(outside_.filePath(QStringLiteral("notes.txt")).toStdString()) << "text";
    // Fresh data with nothing but addresses, as another program would offer it. The item package
    // of the original drag is absent, so the drop has to read the files.
    QMimeData files;
    QList<QUrl> urls = drag.mimeData()->urls();
    // Three entries that can't be taken: a file of another kind, a web address and a file that
    // does not exist. They must be skipped without spoiling the drop of the rest.
    urls << QUrl::fromLocalFile(outside_.filePath(QStringLiteral("notes.txt")))
         << QUrl(QStringLiteral("https://example.org/x.xtb"))
         << QUrl::fromLocalFile(outside_.filePath(QStringLiteral("missing.xtb")));
    files.setUrls(urls);
    const QPoint at = At(computer, computer->RowOf(Find("Target.vtb").get()));
    EXPECT_EQ(DragOver(computer, &files, at, {}, Qt::CopyAction), Qt::CopyAction);
    EXPECT_EQ(computer->DropTarget(), Find("Target.vtb").get());
    // The exported files still exist at this point because the drag has not ended. The drop has to
    // read them before it returns.
    return DropAt(computer, &files, at, {}, Qt::CopyAction);
  });
  list->DragSelection(false);
  // The dragged folder was offered as one file for each of its three variables.
  ASSERT_EQ(offered.size(), 3u);
  for (const std::string& path : offered) {
    EXPECT_EQ(path.substr(path.size() - 4), ".xtb");
    EXPECT_FALSE(Exists(path)) << path;  // removed at the end of the drag
  }
  // Looked up again after the drop and read from there, so the check does not lean on an item
  // obtained earlier.
  ItemHandle target = Find("Target.vtb");
  ASSERT_TRUE(target);
  ItemHandle targetMemory = static_cast<HandheldPlaceItem*>(target.get())->MainMemoryItem();
  ASSERT_TRUE(targetMemory);
  targetMemory->Populate();
  ItemHandle main = ChildNamed(targetMemory, "main");
  ASSERT_TRUE(main);
  main->Populate();
  std::vector<std::string> names;
  for (const ItemHandle& variable : Shown(main)) names.push_back(variable->GetName());
  // Sorted because the test is about which variables arrived, not their order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, std::vector<std::string>({"A", "B", "C"}));
  // The saves the watch saw leave the file its one row.
  QTest::qWait(200);
  const std::vector<std::string> rows = RowNames(computer);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "Target"), 1);
}

TEST_F(DragDropTest, DataNamingNoLiveSetOrNoDroppableFileIsRefused) {
  MakeFolders(QStringLiteral("to"));
  PlaceTree* tree = ComputerTree();
  const QPoint to = At(tree, tree->NodeOf(Find("to").get()));
  std::ofstream(outside_.filePath(QStringLiteral("notes.txt")).toStdString()) << "text";
  ASSERT_TRUE(QDir(outside_.path()).mkdir(QStringLiteral("folder.vtb")));

  std::vector<std::unique_ptr<QMimeData>> refused;
  // The first number is the process, the second the set. In turn: another process, this process
  // with an unknown set, text that is not a package, and 5000 bytes of filler.
  for (const QByteArray& package : {QByteArray("tlx-item-package 1 1"),
                                    "tlx-item-package " + QByteArray::number(getpid()) + " 999999",
                                    QByteArray("garbage"), QByteArray(5000, 'x')}) {
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(kItemPackageMimeType), package);
    // A package that names nothing is not passed over for the files beside it.
    SaveHandheld(outside_.filePath(QStringLiteral("real.vtb")).toStdString());
    // A file that would be accepted if it came alone, so the refusal must come from the package
    // beside it.
    data->setUrls({QUrl::fromLocalFile(outside_.filePath(QStringLiteral("real.vtb")))});
    refused.push_back(std::move(data));
  }
  auto files = std::make_unique<QMimeData>();
  // A file of another kind, a folder whose name ends like a handheld file, and an address that is
  // not local. The 5000 missing files added below make the list long without making it droppable.
  QList<QUrl> urls{QUrl::fromLocalFile(outside_.filePath(QStringLiteral("notes.txt"))),
                   QUrl::fromLocalFile(outside_.filePath(QStringLiteral("folder.vtb"))),
                   QUrl(QStringLiteral("ftp://host/file.vtb"))};
  for (int i = 0; i < 5000; ++i) urls << QUrl::fromLocalFile(outside_.filePath(QStringLiteral("gone%1.vtb").arg(i)));
  files->setUrls(urls);
  refused.push_back(std::move(files));

  for (const auto& data : refused) {
    EXPECT_EQ(DragOver(tree, data.get(), to), Qt::IgnoreAction);
    // The drop is sent after the refused hover, so both handlers have to turn the data down.
    EXPECT_EQ(DropAt(tree, data.get(), to), Qt::IgnoreAction);
  }
  EXPECT_TRUE(QDir(home_.filePath(QStringLiteral("to"))).isEmpty());
  EXPECT_TRUE(Exists(outside_.filePath(QStringLiteral("real.vtb")).toStdString()));
}

TEST_F(DragDropTest, FilesDroppedOnAListsBackgroundGoIntoItsContainer) {
  MakeFolders(QStringLiteral("to"));
  Select(ComputerTree(), Find("to"));
  PlaceList* list = ComputerList();
  ASSERT_TRUE(RowNames(list).empty());
  SaveHandheld(outside_.filePath(QStringLiteral("Dropped.vtb")).toStdString());
  std::ofstream(outside_.filePath(QStringLiteral("notes.txt")).toStdString()) << "text";
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(outside_.filePath(QStringLiteral("notes.txt"))),
                 QUrl::fromLocalFile(outside_.filePath(QStringLiteral("Dropped.vtb")))});
  const QPoint background(5, list->viewport()->height() - 5);
  EXPECT_EQ(DragOver(list, &files, background), Qt::CopyAction);
  // The drop is accepted but no row is marked: the target is the folder the list shows.
  EXPECT_EQ(list->DropTarget(), nullptr);
  // With every action allowed and no key held, files from outside are copied, not moved, so the
  // original must still exist below.
  EXPECT_EQ(DropAt(list, &files, background), Qt::CopyAction);
  EXPECT_TRUE(Exists(InHome("to/Dropped.vtb")));
  EXPECT_FALSE(Exists(InHome("to/notes.txt")));
  EXPECT_TRUE(Exists(outside_.filePath(QStringLiteral("Dropped.vtb")).toStdString()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return RowNames(list) == std::vector<std::string>({"Dropped"}); }, 3000));
}

TEST_F(DragDropTest, ADragNearAViewsEdgeScrollsIt) {
  MakeFolders(QStringLiteral("to"));
  Select(ComputerTree(), homeItem_);
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(QDir(home_.path()).mkdir(QStringLiteral("many%1").arg(i)));
  PlaceList* list = ComputerList();
  // 60 new folders, "to" and the Handheld Assistant's folder make 62 rows.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->topLevelItemCount() >= 62; }, 3000));
  // Without anything to scroll, the check in the middle of the view would pass for no reason.
  ASSERT_GT(list->verticalScrollBar()->maximum(), 0);
  ItemSet set;
  set.Add(Find("to"));
  ExchangeDragSource data(frame_->Document(), set, ExchangeExportFolder());
  DragOver(list, &data, list->viewport()->rect().center());
  QTest::qWait(150);
  EXPECT_EQ(list->verticalScrollBar()->value(), 0);
  // Three pixels above the lower edge, close enough to start scrolling. The drag moves here
  // without a leave, as one continuous hover.
  const QPoint bottom(20, list->viewport()->height() - 3);
  DragOver(list, &data, bottom);
  EXPECT_TRUE(QTest::qWaitFor([&] { return list->verticalScrollBar()->value() > 0; }, 2000));
  Leave(list);
  // Read after the leave, since the scrolling runs on a timer. A timer left running would change
  // the value during the wait.
  const int stopped = list->verticalScrollBar()->value();
  QTest::qWait(150);
  EXPECT_EQ(list->verticalScrollBar()->value(), stopped);
}

TEST_F(DragDropTest, AHandheldDraggedOntoTheHomeListBecomesAVirtualHandheldByCopy) {
  PutVariable(Plug(), "A", 12);
  Discover();
  ItemHandle handheld = View()->HandheldOf("sim:1");
  ASSERT_TRUE(handheld);
  Select(ComputerTree(), homeItem_);
  PlaceList* list = ComputerList();
  PlaceTree* tree = View()->HandheldSide()->Tree();
  Qt::DropAction dropped = Qt::IgnoreAction;
  SetDragLoop([&](QDrag& drag, Qt::DropActions allowed) {
    // Below the rows of the home list, so the home folder itself receives the handheld.
    const QPoint background(5, list->viewport()->height() - 5);
    // Another place: a copy, even though a handheld may be moved.
    EXPECT_EQ(DragOver(list, drag.mimeData(), background, {}, allowed), Qt::CopyAction);
    dropped = DropAt(list, drag.mimeData(), background, {}, allowed);
    return dropped;
  });
  tree->DragNode(tree->NodeOf(handheld.get()), false);
  EXPECT_EQ(dropped, Qt::CopyAction);
  EXPECT_TRUE(Exists(InHome("Tallybox1.vtb")));
  // The source is still attached after the drop, as a copy requires.
  EXPECT_TRUE(View()->HandheldOf("sim:1"));
  EXPECT_TRUE(QTest::qWaitFor([&] {
    const std::vector<std::string> rows = RowNames(ComputerList());
    // Both the drop and the watch learn of the new file; together they must leave exactly one row
    // for it.
    return std::count(rows.begin(), rows.end(), "Tallybox1") == 1;
  }, 3000));
}
