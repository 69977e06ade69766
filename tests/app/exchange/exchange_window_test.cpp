// The main frame, the exchange view and the client panes, offscreen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/exchange/exchange_dialogs.h"
#include "app/exchange/main_frame.h"

namespace { inline namespace TLX_UNITY_ID {

// A root of a tree for the views alone.
class TestRoot : public HubItem {
 public:
  // The root has no parent, and its display name is set to its plain name, so tests may compare
  // either one.
  TestRoot(TLExchangeDocument* document, const std::string& name) : HubItem(document, nullptr, name, nullptr) {
    SetDisplayName(name);
  }
  int GetKind() override { return static_cast<int>(ExchangeItemKind::ComputerRoot); }
  std::string GetPath() override { return {}; }
  int GetImage() override { return 0; }
  int LoadContextMenu() override { return 0; }
  bool CanAccept(const ItemHandle&) override { return false; }
  ListViewClass GetListViewClass() override { return ListViewClass::Folder; }
};

// A child of a root that announces connections, and names a list class of its choice.
class TestItem : public PlainItem {
 public:
  // The list class is fixed here and decides what a pane shows beside its tree once the item is
  // selected; ListViewClass::None leaves the pane without a list.
  TestItem(TLExchangeDocument* document, ExchangeItem* parent, const std::string& name, ListViewClass list)
      : PlainItem(document, parent, name, nullptr), list_(list) {
    SetDisplayName(name);
  }
  ListViewClass GetListViewClass() override { return list_; }
  bool CanExpand() override { return false; }

 private:
  ListViewClass list_;
};

// The returned handle keeps the child alive after it is taken out of its parent, so a test can
// still ask a tree or list about its pointer.
ItemHandle AddTestChild(const ItemHandle& parent, const std::string& name,
                        ListViewClass list = ListViewClass::Folder) {
  ItemHandle child(new TestItem(parent->Document(), parent.get(), name, list));
  // Trees and lists already attached to the parent get their new node or row from this call alone;
  // the tests do no refresh of their own.
  parent->AddExistingChild(child, true, false);
  return child;
}

class ExchangeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_.show();
    // The splitter's sizes are read right after this, and they mean something only once the window
    // has been laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame_));
  }
  // The handheld side is the splitter's first pane; a width of 0 means it is hidden.
  int HandheldWidth() { return frame_.View()->Splitter()->sizes().at(0); }
  QTemporaryDir home_;
  // Declared after home_, so the folder exists before the frame is given its path and is removed
  // only after the frame is gone.
  CMainFrame frame_{home_.path().toStdString()};
};

}}  // namespace

TEST_F(ExchangeWindowTest, OpensAt800By600WithItsTitleMenusAndToolbar) {
  EXPECT_EQ(frame_.size(), QSize(800, 600));
  EXPECT_EQ(frame_.windowTitle(), QStringLiteral("RELAY-BRIDGE RX-TL4  (Linux Edition)"));
  ASSERT_NE(frame_.Action(251), nullptr);
  EXPECT_TRUE(frame_.Action(251)->isCheckable());
  EXPECT_EQ(frame_.Action(57634)->shortcuts().size(), 2);
  // Commands without their work yet show disabled.
  EXPECT_FALSE(frame_.Action(33060)->isEnabled());
}

TEST_F(ExchangeWindowTest, HandheldSideFollowsConnectionsAndTheToggle) {
  EXPECT_EQ(HandheldWidth(), 0);
  // Read once and used throughout, as nothing in this test resizes the window.
  const int width = frame_.View()->width();

  frame_.Action(251)->trigger();
  // The tolerance is the splitter's handle, which takes its width from both sides: in a view 800
  // wide with a handle of 6 the sides share 794, and 397 passes against 400.
  EXPECT_NEAR(HandheldWidth(), width / 2, frame_.View()->Splitter()->handleWidth());
  EXPECT_TRUE(frame_.Action(251)->isChecked());
  frame_.Action(251)->trigger();
  EXPECT_EQ(HandheldWidth(), 0);

  ItemHandle first = AddTestChild(frame_.View()->TallyboxesRoot(), "Tallybox1");
  ItemHandle second = AddTestChild(frame_.View()->TallyboxesRoot(), "Tallybox2");
  // The event is sent on the child, yet the view reacts: it hears of connections below its
  // handheld root and counts them.
  first->Notify(ItemEvent::kConnected);
  EXPECT_NEAR(HandheldWidth(), width / 2, frame_.View()->Splitter()->handleWidth());
  // Shown while a handheld is: checked and disabled.
  EXPECT_TRUE(frame_.Action(251)->isChecked());
  EXPECT_FALSE(frame_.Action(251)->isEnabled());
  second->Notify(ItemEvent::kConnected);
  first->Notify(ItemEvent::kDisconnected);
  // Two were connected and one has left, so the count is 1 and the side must stay; only the step
  // from 1 to 0, next, hides it.
  EXPECT_NEAR(HandheldWidth(), width / 2, frame_.View()->Splitter()->handleWidth());
  second->Notify(ItemEvent::kDisconnected);
  EXPECT_EQ(HandheldWidth(), 0);
  // A count of 0 stays 0.
  second->Notify(ItemEvent::kDisconnected);
  // A count that fell to -1 here would bring the next connection only to 0, and the side would
  // stay hidden with a handheld connected.
  EXPECT_EQ(frame_.View()->ConnectedCount(), 0);
  EXPECT_TRUE(frame_.Action(251)->isEnabled());

  // A request to show the handhelds keeps the side until the toggle hides it.
  frame_.View()->TallyboxesRoot()->Notify(ItemEvent::kShowHandheldSide);
  // No handheld is connected at this point, so the side is open by the request alone and not by
  // the count.
  EXPECT_NEAR(HandheldWidth(), width / 2, frame_.View()->Splitter()->handleWidth());
}

TEST(HandheldNumbersTest, LowestFreeNumberIsGivenAgain) {
  HandheldNumbers numbers;
  EXPECT_EQ(numbers.NextName(), "Tallybox1");
  EXPECT_EQ(numbers.NextName(), "Tallybox2");
  numbers.Release("Tallybox1");
  numbers.Release("Tallybox9");   // never given
  numbers.Release("Tallybox2x");  // not one of ours
  // Number 2 is still taken, and the two odd releases changed nothing, so 1 is the lowest free
  // number and 3 follows it. Had "Tallybox2x" been read as 2, the next name after this one would
  // be Tallybox2 again.
  EXPECT_EQ(numbers.NextName(), "Tallybox1");
  EXPECT_EQ(numbers.NextName(), "Tallybox3");
}

TEST(ClientPaneTest, TreeTakesFortyPerCentAndTheListAtLeastTwentyPixels) {
  // Declared first so that it outlives the items and the pane, which are built on it.
  TLExchangeDocument document;
  ItemHandle root(new TestRoot(&document, "Computer"));
  ClientPane pane(root, ListViewClass::Folder);
  pane.resize(500, 300);
  pane.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
  // Forty per cent of 500 is 200, give or take the handle.
  EXPECT_NEAR(pane.Tree()->width(), 200, pane.handleWidth());
  const QList<int> before = pane.sizes();
  // At width 0 both parts have no size to take a proportion from; the pane must still come back to
  // exactly the sizes it had. The events are run after each resize so that the layout really
  // passes through both widths.
  pane.resize(0, 300);
  QCoreApplication::processEvents();
  pane.resize(500, 300);
  QCoreApplication::processEvents();
  EXPECT_EQ(pane.sizes(), before);
  // Forty per cent of 40 is 16, which leaves the list 24 less the handle. A handle wider than 4
  // would push the list under 20 if the minimum did not hold.
  pane.resize(40, 300);
  QCoreApplication::processEvents();
  EXPECT_GE(pane.List()->width(), 20);
}

TEST(ClientPaneTest, TheTreeWidensForTheNamesItShowsUpToSixtyPerCent) {
  TLExchangeDocument document;
  ItemHandle root(new TestRoot(&document, "Computer"));
  ClientPane pane(root, ListViewClass::Folder);
  pane.resize(400, 300);
  pane.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
  PlaceTree* tree = pane.Tree();
  EXPECT_NEAR(tree->width(), 160, pane.handleWidth());  // short names: forty per cent
  // A name too long even for sixty per cent: the tree takes sixty, the list keeps its forty.
  AddTestChild(root, std::string(80, 'W'));
  // Closing and opening the root makes the tree show the long name afresh, and its width is
  // checked only after the pending events have run.
  tree->NodeOf(root.get())->setExpanded(false);
  tree->NodeOf(root.get())->setExpanded(true);
  QCoreApplication::processEvents();
  // Makes sure the case is the intended one: the names need more than 240, sixty per cent of 400,
  // so the next check really meets the upper limit.
  EXPECT_GT(tree->NamesWidth(), 240);
  EXPECT_NEAR(tree->width(), 240, pane.handleWidth());
  EXPECT_GE(pane.List()->width(), 160 - pane.handleWidth());
}

TEST(ClientPaneTest, SelectionReplacesTheListByTheItemsClass) {
  TLExchangeDocument document;
  ItemHandle root(new TestRoot(&document, "Computer"));
  ItemHandle none = AddTestChild(root, "Plain", ListViewClass::None);
  ItemHandle folder = AddTestChild(root, "Folder", ListViewClass::Variable);
  AddTestChild(folder, "A");
  AddTestChild(folder, "B");
  ClientPane pane(root, ListViewClass::Folder);
  pane.resize(500, 300);
  pane.show();

  // With class None the tree is the splitter's only part and List() is null, so callers must check
  // it after a change of selection.
  pane.Tree()->setCurrentItem(pane.Tree()->NodeOf(none.get()));
  EXPECT_EQ(pane.List(), nullptr);
  EXPECT_EQ(pane.count(), 1);
  pane.Tree()->setCurrentItem(pane.Tree()->NodeOf(folder.get()));
  ASSERT_NE(pane.List(), nullptr);
  // The new list takes the selected item's class, not the Folder class the pane was made with. It
  // is filled at once: no events are run between the selection and the count of rows.
  EXPECT_EQ(pane.List()->Kind(), ListViewClass::Variable);
  ASSERT_EQ(pane.List()->topLevelItemCount(), 2);
  EXPECT_EQ(ItemOfRow(pane.List()->topLevelItem(0))->GetName(), "A");
}

TEST(PlaceTreeTest, KeyboardSelectionOpensTheNodeAfterItsRest) {
  TLExchangeDocument document;
  ItemHandle root(new TestRoot(&document, "Computer"));
  ItemHandle a = AddTestChild(root, "A");
  ItemHandle b = AddTestChild(root, "B");
  ItemHandle c = AddTestChild(root, "C");
  PlaceTree tree;
  tree.SetRoot(root);
  tree.resize(200, 200);
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  std::vector<std::string> opened;
  // Listening at the root is enough to hear of its children, as their events reach it too; each
  // opened item leaves its name in order.
  FunctionListener listener(root.get(), ItemEvent::kAboutToRead,
                            [&](const ItemHandle& item) { opened.push_back(item->GetName()); });
  tree.setCurrentItem(tree.NodeOf(a.get()));  // as a click: at once
  ASSERT_EQ(opened, std::vector<std::string>({"A"}));
  opened.clear();

  // From A the two keys pass over B to C. Neither opens anything yet, and B must never be opened,
  // since the second key comes before B has had its rest.
  QTest::keyClick(&tree, Qt::Key_Down);
  QTest::keyClick(&tree, Qt::Key_Down);
  EXPECT_TRUE(opened.empty());
  QTest::qWait(PlaceTree::kKeyRestMs / 2);
  EXPECT_TRUE(opened.empty());
  // With the half waited above this makes one and a half rest times since the last key, enough for
  // a single opening, that of C.
  QTest::qWait(PlaceTree::kKeyRestMs);
  EXPECT_EQ(opened, std::vector<std::string>({"C"}));
  EXPECT_EQ(tree.currentItem(), tree.NodeOf(c.get()));

  opened.clear();
  // Home goes to the top node, the root; even after the full rest no reading of it is announced.
  QTest::keyClick(&tree, Qt::Key_Home);
  QTest::qWait(PlaceTree::kKeyRestMs * 3 / 2);
  EXPECT_TRUE(opened.empty());
  (void)b;
}

TEST(PlaceTreeTest, NodesFollowAddedAndRemovedItems) {
  TLExchangeDocument document;
  ItemHandle root(new TestRoot(&document, "Computer"));
  PlaceTree tree;
  // The root is set while it has no children, so the nodes checked below come from the notices of
  // added items and not from the first filling.
  tree.SetRoot(root);
  ItemHandle b = AddTestChild(root, "b");
  ItemHandle a = AddTestChild(root, "A");
  QTreeWidgetItem* top = tree.NodeOf(root.get());
  ASSERT_EQ(top->childCount(), 2);
  // Siblings in the items' order, without regard to case.
  EXPECT_EQ(ItemOfRow(top->child(0)), a.get());
  ExchangeItem::RemoveFromParent(a);
  EXPECT_EQ(top->childCount(), 1);
  // The handle a still holds the removed item, so its pointer is valid to look up; the tree has
  // merely forgotten it.
  EXPECT_EQ(tree.NodeOf(a.get()), nullptr);
  // A re-sort keeps the items' order, not the texts' order with case.
  ItemHandle upper = AddTestChild(root, "Other");
  // Puts "Other" first by hand, where a sort with case would also leave it, as 'O' comes before
  // 'b' in character order. Only the items' own order, without case, moves it behind "b" again.
  top->insertChild(0, top->takeChild(top->indexOfChild(tree.NodeOf(upper.get()))));
  root->Notify(ItemEvent::kChildrenChanged);
  EXPECT_EQ(ItemOfRow(top->child(0)), b.get());
  EXPECT_EQ(ItemOfRow(top->child(1)), upper.get());
}

namespace { inline namespace TLX_UNITY_ID {

// A connected handheld as the window sees it: connects as told, announces 13 and 14, and
// records whether the "Disconnecting Tallyboxes" dialog showed while it disconnected.
class FakeHandheld : public PlainItem {
 public:
  FakeHandheld(TLExchangeDocument* document, ExchangeItem* parent, const std::string& name, bool connects)
      : PlainItem(document, parent, name, nullptr), connects_(connects) {
    SetDisplayName(name);
  }
  bool Connect() override {
    // The view's count follows this event, not the return value; a handheld told to fail sends
    // nothing and so is never counted.
    if (connects_) Notify(ItemEvent::kConnected);
    return connects_;
  }
  bool Disconnect() override {
    // Looked for at this very moment, because the dialog is up only while the handhelds disconnect
    // and would be gone by the time the test could look.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = dynamic_cast<OperationDialog*>(widget);
      if (dialog && dialog->isVisible() && dialog->TextLine()->Text() == "Disconnecting Tallyboxes") sawDialog = true;
    }
    disconnected = true;
    Notify(ItemEvent::kDisconnected);
    return true;
  }
  bool sawDialog = false;
  bool disconnected = false;

 private:
  bool connects_;
};

}}  // namespace

TEST_F(ExchangeWindowTest, ConnectedHandheldsAreNamedMappedAndDisconnectedAtClose) {
  TLExchangeView* view = frame_.View();
  std::vector<FakeHandheld*> made;
  bool connects = true;
  // Stands in for the making of real handhelds, so no USB device is needed. It captures connects
  // by reference: setting that to false later makes the next handheld fail.
  view->SetHandheldFactory([&](TLExchangeDocument* document, ExchangeItem* root, const std::string& name,
                               const std::string&, UsbDeviceHandle) {
    auto* item = new FakeHandheld(document, root, name, connects);
    made.push_back(item);
    return ItemHandle(item);
  });
  const ItemHandle& root = view->TallyboxesRoot();
  // The root also holds a placeholder and may hold an assistant folder; neither is a handheld, so
  // both are left out.
  auto names = [&] {
    std::vector<std::string> out;
    for (const ItemHandle& child : root->Children())
      if (child != root->Placeholder() && child->GetKind() != static_cast<int>(ExchangeItemKind::AssistantFolder))
        out.push_back(child->GetName());
    return out;
  };

  view->AddConnectedHandheld("/dev/bus/usb/001/004");
  view->AddConnectedHandheld("/dev/bus/usb/001/005");
  EXPECT_EQ(names(), std::vector<std::string>({"Tallybox1", "Tallybox2"}));
  EXPECT_EQ(view->ConnectedCount(), 2);
  // The device path is the key for removal. The number 1 becomes free with it and goes to the next
  // device, whose item is nevertheless placed last: the children stand in order of arrival, not of
  // name.
  view->RemoveConnectedHandheld("/dev/bus/usb/001/004");
  view->RemoveConnectedHandheld("/dev/bus/usb/009/009");  // never seen: nothing
  EXPECT_EQ(names(), std::vector<std::string>({"Tallybox2"}));
  view->AddConnectedHandheld("/dev/bus/usb/001/006");
  EXPECT_EQ(names(), std::vector<std::string>({"Tallybox2", "Tallybox1"}));

  // A handheld whose connection fails leaves no item.
  connects = false;
  view->AddConnectedHandheld("/dev/bus/usb/001/007");
  EXPECT_EQ(names().size(), 2u);
  // Four were made though two remain: made[0] was removed and made[3] failed to connect. Nothing
  // here keeps those two alive, so their pointers must not be used any more.
  ASSERT_EQ(made.size(), 4u);

  // File > Close goes the window's way: both connected handhelds are disconnected under the dialog.
  ItemHandle keepSecond(made[1]);
  ItemHandle keepThird(made[2]);
  // The flags are read through the raw pointers after the close, when the view may have let go of
  // its items; the two handles above keep them alive. The whole close runs within this call.
  frame_.Action(57602)->trigger();
  EXPECT_FALSE(frame_.isVisible());
  EXPECT_TRUE(made[1]->disconnected && made[1]->sawDialog);
  EXPECT_TRUE(made[2]->disconnected && made[2]->sawDialog);
}

TEST_F(ExchangeWindowTest, ClosingWithoutHandheldsShowsNoDialog) {
  bool sawDialog = false;
  // The flag goes up on a disconnection event below the root, so it shows that nothing was
  // disconnected; the dialog itself is looked for in the loop after the close.
  FunctionListener listener(frame_.View()->TallyboxesRoot().get(), ItemEvent::kDisconnected,
                            [&](const ItemHandle&) { sawDialog = true; });
  frame_.close();
  EXPECT_FALSE(frame_.isVisible());
  for (QWidget* widget : QApplication::topLevelWidgets())
    EXPECT_FALSE(dynamic_cast<OperationDialog*>(widget) != nullptr && widget->isVisible());
  EXPECT_FALSE(sawDialog);
}

TEST(PlaceListTest, RowsFollowTheirItemsInOrder) {
  TLExchangeDocument document;
  ItemHandle root(new TestRoot(&document, "Computer"));
  ItemHandle b = AddTestChild(root, "b");
  PlaceList list(ListViewClass::Folder);
  list.SetContainer(root);
  // "b" was there when the container was set, while "A" and "c" come later, so both ways of
  // getting a row are covered, and "A" has to be put before an existing row.
  ItemHandle a = AddTestChild(root, "A");
  ItemHandle c = AddTestChild(root, "c");
  auto rows = [&list] {
    std::vector<std::string> out;
    for (int i = 0; i < list.topLevelItemCount(); ++i) out.push_back(ItemOfRow(list.topLevelItem(i))->GetDisplayName());
    return out;
  };
  EXPECT_EQ(rows(), std::vector<std::string>({"A", "b", "c"}));
  list.topLevelItem(1)->setSelected(true);
  EXPECT_EQ(list.Items(), std::vector<ItemHandle>({b}));
  ExchangeItem::RemoveFromParent(b);
  EXPECT_EQ(rows(), std::vector<std::string>({"A", "c"}));
  EXPECT_TRUE(list.Items().empty());
  EXPECT_EQ(list.Item(), root);  // nothing selected: the container
  // A renamed item moves to its place once its parent re-sorts.
  c->SetDisplayName("0");
  // This notice concerns the item itself; the order is restored by the parent's notice on the next
  // line, which brings "0" before "A".
  c->Notify(ItemEvent::kChanged);
  root->Notify(ItemEvent::kChildrenChanged);
  EXPECT_EQ(rows(), std::vector<std::string>({"0", "A"}));
  // Listing the children again adds no second row.
  root->NotifyChildren(ItemEvent::kChildrenListed);
  EXPECT_EQ(list.topLevelItemCount(), 2);
}

TEST(PlaceListTest, EachListKindHasItsColumnsSizedFromTheirSampleTexts) {
  TLExchangeDocument document;
  ItemHandle root(new TestRoot(&document, "Computer"));
  AddTestChild(root, "A");
  struct Column {
    const char* heading;
    Qt::Alignment alignment;
    // A factor on the width of the sample text in the list's own font, or the width itself when
    // there is no sample.
    double times;
    const char* sample;  // none: times is the width in pixels
  };
  const std::vector<Column> items = {{"Name", Qt::AlignLeft, 3, "@APLWORK"},
                                     {"Type", Qt::AlignLeft, 1.25, "Virtual Tallybox"},
                                     {"Size", Qt::AlignRight, 1, "XXXXXXX bytes"},
                                     {"Attributes", Qt::AlignHCenter, 1.5, "Read-only"}};
  const std::vector<Column> images = {{"Name", Qt::AlignLeft, 3, "@APLWORK"}, {"Path", Qt::AlignLeft, 400, nullptr}};
  for (const auto& [kind, columns] : {std::pair{ListViewClass::Folder, items}, std::pair{ListViewClass::Variable, items},
                                      std::pair{ListViewClass::Image, images}}) {
    PlaceList list(kind);
    list.SetContainer(root);
    ASSERT_EQ(list.columnCount(), static_cast<int>(columns.size())) << static_cast<int>(kind);
    // One row is needed, since the alignment is read from a row's cells and not from the heading.
    ASSERT_EQ(list.topLevelItemCount(), 1);
    for (size_t i = 0; i < columns.size(); ++i) {
      const int column = static_cast<int>(i);
      const Column& want = columns[i];
      EXPECT_EQ(list.headerItem()->text(column), QString::fromLatin1(want.heading));
      // The product is cut to whole pixels, as the column's width is: a sample 61 wide at a factor
      // of 1.25 gives 76.25, so 76.
      const int width = want.sample ? static_cast<int>(want.times * list.fontMetrics().horizontalAdvance(
                                                                         QString::fromLatin1(want.sample)))
                                    : static_cast<int>(want.times);
      EXPECT_EQ(list.columnWidth(column), width) << want.heading;
      if (column == 0) continue;  // the name is painted with the handheld glyphs
      // Only the horizontal part is compared, as a cell's alignment may carry a vertical flag as
      // well.
      const auto alignment = list.topLevelItem(0)->data(column, Qt::TextAlignmentRole).value<Qt::Alignment>();
      EXPECT_EQ(alignment & Qt::AlignHorizontal_Mask, want.alignment) << want.heading;
    }
  }
}

TEST_F(ExchangeWindowTest, TheComputerSideStartsWithTheImageListAndTheHandheldSideWithTheFolderList) {
  PlaceList* computer = frame_.View()->ComputerSide()->List();
  ASSERT_NE(computer, nullptr);
  EXPECT_EQ(computer->Kind(), ListViewClass::Image);
  ASSERT_EQ(computer->columnCount(), 2);
  EXPECT_EQ(computer->headerItem()->text(1), QStringLiteral("Path"));
  EXPECT_EQ(computer->columnWidth(1), 400);
  // The handheld side starts with width 0, yet its pane and list exist from the beginning and can
  // be asked for their columns.
  PlaceList* handheld = frame_.View()->HandheldSide()->List();
  ASSERT_NE(handheld, nullptr);
  EXPECT_EQ(handheld->Kind(), ListViewClass::Folder);
  EXPECT_EQ(handheld->columnCount(), 4);
  EXPECT_EQ(handheld->headerItem()->text(3), QStringLiteral("Attributes"));
}

TEST(MainFrameIconsTest, TheToolbarTakesTheDesktopThemesPicturesAndTheStylesWithoutThem) {
  // A theme of four pictures.
  QTemporaryDir themes;
  ASSERT_TRUE(QDir(themes.path()).mkpath(QStringLiteral("ours/16x16")));
  {
    // The inner block closes the file, so its text is on disk before the theme is looked up.
    QFile index(themes.filePath(QStringLiteral("ours/index.theme")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=ours\nDirectories=16x16\n\n[16x16]\nSize=16\nType=Fixed\n");
  }
  const std::pair<int, const char*> pictures[] = {{57634, "edit-copy"}, {57637, "edit-paste"}, {32773, "edit-delete"},
                                                  {32772, "folder-new"}};
  for (const auto& [command, name] : pictures) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(themes.filePath(QStringLiteral("ours/16x16/%1.png").arg(QLatin1String(name)))));
  }
  // The search paths and the theme name belong to the whole process; they are kept here and put
  // back at the end so that later tests find their usual icons.
  const QStringList paths = QIcon::themeSearchPaths();
  const QString theme = QIcon::themeName();
  QTemporaryDir home;
  {
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(QStringLiteral("ours"));
    CMainFrame frame(home.path().toStdString());
    for (const auto& [command, name] : pictures) {
      // The name is what proves the picture came from the theme; an icon that is merely not null
      // could be the style's.
      EXPECT_EQ(frame.Action(command)->icon().name(), QLatin1String(name)) << name;
      EXPECT_FALSE(frame.Action(command)->icon().isNull()) << name;
    }
  }
  {
    // No such theme lies in the search path, so the pictures must come from elsewhere. Their names
    // are not checked, only that each button still has one. A new frame is made because the first
    // took its icons under the other theme.
    QIcon::setThemeName(QStringLiteral("none-such"));
    CMainFrame frame(home.path().toStdString());
    for (const auto& [command, name] : pictures) EXPECT_FALSE(frame.Action(command)->icon().isNull()) << name;
  }
  QIcon::setThemeSearchPaths(paths);
  QIcon::setThemeName(theme);
}
