// The main frame, the exchange view and the client panes, offscreen.
#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include "app/exchange/main_frame.h"

namespace {

// A child of a root that announces connections, and names a list class of its choice.
class TestItem : public PlainItem {
 public:
  TestItem(TLExchangeDocument* document, ExchangeItem* parent, const std::string& name, ListViewClass list)
      : PlainItem(document, parent, name, nullptr), list_(list) {
    SetDisplayName(name);
  }
  ListViewClass GetListViewClass() override { return list_; }
  bool CanExpand() override { return false; }

 private:
  ListViewClass list_;
};

ItemHandle AddTestChild(const ItemHandle& parent, const std::string& name,
                        ListViewClass list = ListViewClass::Folder) {
  ItemHandle child(new TestItem(parent->Document(), parent.get(), name, list));
  parent->AddExistingChild(child, true, false);
  return child;
}

class ExchangeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame_));
  }
  int HandheldWidth() { return frame_.View()->Splitter()->sizes().at(0); }
  CMainFrame frame_;
};

}  // namespace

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
  const int width = frame_.View()->width();

  frame_.Action(251)->trigger();
  EXPECT_NEAR(HandheldWidth(), width / 2, frame_.View()->Splitter()->handleWidth());
  EXPECT_TRUE(frame_.Action(251)->isChecked());
  frame_.Action(251)->trigger();
  EXPECT_EQ(HandheldWidth(), 0);

  ItemHandle first = AddTestChild(frame_.View()->TallyboxesRoot(), "Tallybox1");
  ItemHandle second = AddTestChild(frame_.View()->TallyboxesRoot(), "Tallybox2");
  first->Notify(ItemEvent::kConnected);
  EXPECT_NEAR(HandheldWidth(), width / 2, frame_.View()->Splitter()->handleWidth());
  // Shown while a handheld is: checked and disabled.
  EXPECT_TRUE(frame_.Action(251)->isChecked());
  EXPECT_FALSE(frame_.Action(251)->isEnabled());
  second->Notify(ItemEvent::kConnected);
  first->Notify(ItemEvent::kDisconnected);
  EXPECT_NEAR(HandheldWidth(), width / 2, frame_.View()->Splitter()->handleWidth());
  second->Notify(ItemEvent::kDisconnected);
  EXPECT_EQ(HandheldWidth(), 0);
  // A count of 0 stays 0.
  second->Notify(ItemEvent::kDisconnected);
  EXPECT_EQ(frame_.View()->ConnectedCount(), 0);
  EXPECT_TRUE(frame_.Action(251)->isEnabled());

  // A request to show the handhelds keeps the side until the toggle hides it.
  frame_.View()->TallyboxesRoot()->Notify(ItemEvent::kShowHandheldSide);
  EXPECT_NEAR(HandheldWidth(), width / 2, frame_.View()->Splitter()->handleWidth());
}

TEST(HandheldNumbersTest, LowestFreeNumberIsGivenAgain) {
  HandheldNumbers numbers;
  EXPECT_EQ(numbers.NextName(), "Tallybox1");
  EXPECT_EQ(numbers.NextName(), "Tallybox2");
  numbers.Release("Tallybox1");
  numbers.Release("Tallybox9");   // never given
  numbers.Release("Tallybox2x");  // not one of ours
  EXPECT_EQ(numbers.NextName(), "Tallybox1");
  EXPECT_EQ(numbers.NextName(), "Tallybox3");
}

TEST(ClientPaneTest, TreeTakesFortyPerCentAndTheListAtLeastTwentyPixels) {
  TLExchangeDocument document;
  ItemHandle root(new PlaceRootItem(&document, ExchangeItemKind::ComputerRoot, "Computer", nullptr));
  ClientPane pane(root, ListViewClass::Folder);
  pane.resize(500, 300);
  pane.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
  EXPECT_NEAR(pane.Tree()->width(), 200, pane.handleWidth());
  const QList<int> before = pane.sizes();
  pane.resize(0, 300);
  QCoreApplication::processEvents();
  pane.resize(500, 300);
  QCoreApplication::processEvents();
  EXPECT_EQ(pane.sizes(), before);
  pane.resize(40, 300);
  QCoreApplication::processEvents();
  EXPECT_GE(pane.List()->width(), 20);
}

TEST(ClientPaneTest, SelectionReplacesTheListByTheItemsClass) {
  TLExchangeDocument document;
  ItemHandle root(new PlaceRootItem(&document, ExchangeItemKind::ComputerRoot, "Computer", nullptr));
  ItemHandle none = AddTestChild(root, "Plain", ListViewClass::None);
  ItemHandle folder = AddTestChild(root, "Folder", ListViewClass::Variable);
  AddTestChild(folder, "A");
  AddTestChild(folder, "B");
  ClientPane pane(root, ListViewClass::Folder);
  pane.resize(500, 300);
  pane.show();

  pane.Tree()->setCurrentItem(pane.Tree()->NodeOf(none.get()));
  EXPECT_EQ(pane.List(), nullptr);
  EXPECT_EQ(pane.count(), 1);
  pane.Tree()->setCurrentItem(pane.Tree()->NodeOf(folder.get()));
  ASSERT_NE(pane.List(), nullptr);
  EXPECT_EQ(pane.List()->Kind(), ListViewClass::Variable);
  ASSERT_EQ(pane.List()->topLevelItemCount(), 2);
  EXPECT_EQ(ItemOfRow(pane.List()->topLevelItem(0))->GetName(), "A");
}

TEST(PlaceTreeTest, KeyboardSelectionOpensTheNodeAfterItsRest) {
  TLExchangeDocument document;
  ItemHandle root(new PlaceRootItem(&document, ExchangeItemKind::ComputerRoot, "Computer", nullptr));
  ItemHandle a = AddTestChild(root, "A");
  ItemHandle b = AddTestChild(root, "B");
  ItemHandle c = AddTestChild(root, "C");
  PlaceTree tree;
  tree.SetRoot(root);
  tree.resize(200, 200);
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  std::vector<std::string> opened;
  FunctionListener listener(root.get(), ItemEvent::kAboutToRead,
                            [&](const ItemHandle& item) { opened.push_back(item->GetName()); });
  tree.setCurrentItem(tree.NodeOf(a.get()));  // as a click: at once
  ASSERT_EQ(opened, std::vector<std::string>({"A"}));
  opened.clear();

  QTest::keyClick(&tree, Qt::Key_Down);
  QTest::keyClick(&tree, Qt::Key_Down);
  EXPECT_TRUE(opened.empty());
  QTest::qWait(PlaceTree::kKeyRestMs / 2);
  EXPECT_TRUE(opened.empty());
  QTest::qWait(PlaceTree::kKeyRestMs);
  EXPECT_EQ(opened, std::vector<std::string>({"C"}));
  EXPECT_EQ(tree.currentItem(), tree.NodeOf(c.get()));

  opened.clear();
  QTest::keyClick(&tree, Qt::Key_Home);
  QTest::qWait(PlaceTree::kKeyRestMs * 3 / 2);
  EXPECT_TRUE(opened.empty());
  (void)b;
}

TEST(PlaceTreeTest, NodesFollowAddedAndRemovedItems) {
  TLExchangeDocument document;
  ItemHandle root(new PlaceRootItem(&document, ExchangeItemKind::ComputerRoot, "Computer", nullptr));
  PlaceTree tree;
  tree.SetRoot(root);
  ItemHandle b = AddTestChild(root, "b");
  ItemHandle a = AddTestChild(root, "A");
  QTreeWidgetItem* top = tree.NodeOf(root.get());
  ASSERT_EQ(top->childCount(), 2);
  // Siblings in the items' order, without regard to case.
  EXPECT_EQ(ItemOfRow(top->child(0)), a.get());
  ExchangeItem::RemoveFromParent(a);
  EXPECT_EQ(top->childCount(), 1);
  EXPECT_EQ(tree.NodeOf(a.get()), nullptr);
}
