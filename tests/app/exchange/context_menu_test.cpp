// The items' context menus in the tree and the lists, their trimming and states, the tree's
// Expand and Collapse, and the Rename and Create New Folder dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/exchange/exchange_dialogs.h"
#include "app/exchange/glyph_text.h"
#include "app/exchange/main_frame.h"

namespace { inline namespace TLX_UNITY_ID {

// Flattens a menu to plain strings so a whole menu can be compared in one check. An id of 0 marks
// a separator and comes out as "|", whatever its text is.
std::vector<std::string> Texts(const std::vector<MenuEntry>& entries) {
  std::vector<std::string> out;
  for (const MenuEntry& e : entries) out.push_back(e.id == 0 ? "|" : e.text);
  return out;
}

// Copies of what an action showed, so the result can still be read once the menu is gone. The
// defaulted comparison lets whole vectors be checked with EXPECT_EQ.
struct PopupEntry {
  QString text;
  bool enabled;
  bool operator==(const PopupEntry&) const = default;
};

// Separators carry their enabled state too. Qt leaves a separator action enabled unless told
// otherwise, so expected lists write it as {"|", true}.
std::vector<PopupEntry> Entries(const QMenu& menu) {
  std::vector<PopupEntry> out;
  for (QAction* action : menu.actions()) out.push_back({action->isSeparator() ? QStringLiteral("|") : action->text(), action->isEnabled()});
  return out;
}

// The entries of the first popup menu that show() opens; the menu is closed unchosen.
std::vector<PopupEntry> PopupOf(const std::function<void()>& show) {
  std::vector<PopupEntry> seen;
  // Queued before show(), because show() does not return while the menu is open; the timer then
  // fires inside the menu's own event loop. The lambda writes to the local seen, so show() has to
  // run that loop before it returns.
  QTimer::singleShot(0, [&seen] {
    // With no popup open, or one that is not a QMenu, seen stays empty and the caller's comparison
    // fails.
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      seen = Entries(*menu);
      // Closing ends the menu's loop with nothing chosen, which lets show() return.
      menu->close();
    }
  });
  show();
  return seen;
}

// An item of a chosen kind and menu.
class MenuItem : public PlainItem {
 public:
  // The document is taken from the parent, so parent must not be null. Kind, menu number and
  // expandability are set independently, letting a test combine them freely.
  MenuItem(ExchangeItem* parent, const std::string& name, ExchangeItemKind kind, int menu, bool expands)
      : PlainItem(parent->Document(), parent, name, nullptr), kind_(kind), menu_(menu), expands_(expands) {
    SetDisplayName(name);
  }
  int GetKind() override { return static_cast<int>(kind_); }
  int LoadContextMenu() override { return menu_; }
  bool CanExpand() override { return expands_; }
  ListViewClass GetListViewClass() override { return ListViewClass::Folder; }

 private:
  ExchangeItemKind kind_;
  int menu_;
  bool expands_;
};

// Builds the item and hangs it under parent at once. The returned handle is what tests pass to
// NodeOf to find the matching tree node.
ItemHandle AddMenuItem(const ItemHandle& parent, const std::string& name, ExchangeItemKind kind, int menu,
                       bool expands = true) {
  ItemHandle item(new MenuItem(parent.get(), name, kind, menu, expands));
  parent->AddExistingChild(item, true, false);
  return item;
}

class ContextMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installed ahead of the frame, so an error raised while the frame is being built is already
    // recorded in prompts_.
    ExchangeSetPrompts(&prompts_);
    frame_ = std::make_unique<CMainFrame>(home_.path().toStdString());
    frame_->show();
    // A fatal failure here skips the test body, but TearDown still runs, so the prompts are
    // uninstalled either way.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
  }
  void TearDown() override {
    // The frame goes first, while the prompts are still installed; the pointer to prompts_ is
    // withdrawn before the fixture that holds it is destroyed.
    frame_.reset();
    ExchangeSetPrompts(nullptr);
  }
  // Takes the first child of the computer root that is not its placeholder. The handle is empty
  // when there is no such child, so callers should check it before use.
  ItemHandle HomeFolder() {
    for (const ItemHandle& child : frame_->View()->ComputerRoot()->Children())
      if (child != frame_->View()->ComputerRoot()->Placeholder()) return child;
    return {};
  }
  PlaceTree* ComputerTree() { return frame_->View()->ComputerSide()->Tree(); }
  // A null node means the blank area: the point lies 5 pixels from the left and 5 above the
  // viewport's bottom, which is free only while the rows end higher up.
  void RightClick(QTreeWidget* view, QTreeWidgetItem* node) {
    const QPoint at = node ? view->visualItemRect(node).center() : QPoint(5, view->viewport()->height() - 5);
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
    // QTest::mouseClick delivers just the press and release, so the context menu request is sent
    // by hand. sendEvent is synchronous, so this call returns after the menu has closed.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
  }

  // Stands in for the modal prompts, which would otherwise wait for a user. Error texts are
  // collected and conflicts are answered with 3 straight away.
  struct Prompts : ExchangePrompts {
    void ShowErrorText(std::string_view, std::string_view text, bool) override { errors.emplace_back(text); }
    int AskConflict(int, std::string_view, std::string_view) override { return 3; }
    std::vector<std::string> errors;
  } prompts_;
  // Declared before frame_ and therefore destroyed after it, so the directory outlasts the frame
  // that works in it.
  QTemporaryDir home_;
  std::unique_ptr<CMainFrame> frame_;
};

}}  // namespace

TEST(ContextMenuTrimTest, BackgroundMenusLoseTheItemEntriesAndLooseSeparators) {
  struct Case {
    int menu;
    std::vector<std::string> left;
  };
  // Trimming changes the vector in place, so each case fetches a fresh one by menu number. The
  // last two menus consist of nothing but entries that go, and an empty result is valid.
  for (const Case& c : std::vector<Case>{
           {255, {"&New Folder...", "Add &Virtual Tallybox", "&Import...", "|", "&Paste"}},
           {197, {"&Paste", "&Import...", "|", "&Locate on My Computer", "Proper&ties"}},
           {227, {"C&onvert...", "|", "&Show on My Computer", "&Properties"}},
           {247, {"&Paste", "I&nstall Add-in...", "&Import...", "Restore...", "|", "&Start Assistant", "&Clear Contents"}},
           {242, {"New &Folder...", "&Paste"}},
           {264, {}},
           {199, {}},
       }) {
    std::vector<MenuEntry> entries = ContextMenuEntries(c.menu);
    TrimBackgroundMenu(entries);
    EXPECT_EQ(Texts(entries), c.left) << c.menu;
  }
  // A separator after a separator goes; one that became the first entry stays.
  std::vector<MenuEntry> entries = {{32882, "&Open"}, {1, "X"}, {0, ""}, {57634, "&Copy"}, {0, ""}, {2, "Y"}};
  // Open, X and Copy go while Y, just as unknown an id, stays: X is lost for its place right after
  // Open. That leaves two separators in a row before Y, of which one is dropped, giving "|", "Y".
  TrimBackgroundMenu(entries);
  EXPECT_EQ(Texts(entries), (std::vector<std::string>{"|", "Y"}));
}

// Kind and menu number both matter here: the same trimming call leaves "&Open" at the head of a
// computer folder's menu 255 but not at the head of menu 198 or 247.
TEST(ContextMenuTrimTest, TreesDropOpenOfHandheldAndAssistantFoldersOnly) {
  for (auto [kind, menu, first] : {std::tuple{ExchangeItemKind::HandheldFolder, 198, "&Copy"},
                                   std::tuple{ExchangeItemKind::AssistantFolder, 247, "&Paste"},
                                   std::tuple{ExchangeItemKind::ComputerFolder, 255, "&Open"},
                                   std::tuple{ExchangeItemKind::HandheldFolder, 199, "&Copy"}}) {
    std::vector<MenuEntry> entries = ContextMenuEntries(menu);
    TrimTreeMenu(static_cast<int>(kind), entries);
    // Fatal, since front() on an empty vector is undefined.
    ASSERT_FALSE(entries.empty());
    EXPECT_STREQ(entries.front().text, first) << menu;
  }
}

TEST_F(ContextMenuTest, RightClickShowsTheNodesMenuAndLeavesTheSelection) {
  PlaceTree* tree = ComputerTree();
  QTreeWidgetItem* root = tree->NodeOf(frame_->View()->ComputerRoot().get());
  // Makes a node other than the clicked one current, so a right click that moved the selection
  // would show up below.
  tree->setCurrentItem(root);
  ItemHandle home = HomeFolder();
  ASSERT_TRUE(home);
  QTreeWidgetItem* node = tree->NodeOf(home.get());
  ASSERT_NE(node, nullptr);
  // The first entry depends on the node's state; collapsed, it has to read Expand.
  node->setExpanded(false);
  const std::vector<PopupEntry> seen = PopupOf([&] { RightClick(tree, node); });
  const std::vector<PopupEntry> expected = {{"&Expand", true},
                                       {"|", true},
                                       {"&Change Home Folder...", true},
                                       {"&New Folder...", true},
                                       {"Add &Virtual Tallybox", true},
                                       {"&Import...", true},
                                       {"|", true},
                                       {"&Paste", false}};  // nothing pending
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(tree->currentItem(), root);
  // The menu's selection is withdrawn with the menu.
  EXPECT_NE(frame_->Commands().FocusedItem(), home);

  node->setExpanded(true);
  // ContextMenuFor builds the menu without opening it, so no timer is needed, and the caller owns
  // the result.
  std::unique_ptr<QMenu> menu = tree->ContextMenuFor(node);
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("C&ollapse"));
}

TEST_F(ContextMenuTest, AnItemThatCannotExpandIsNeverExpandedNorCollapsed) {
  PlaceTree* tree = ComputerTree();
  ItemHandle fixed = AddMenuItem(frame_->View()->ComputerRoot(), "fixed", ExchangeItemKind::ComputerFolder, 255, false);
  // Gives the node a child, so that it stays closed because CanExpand() is false and not because
  // there is nothing to show.
  AddMenuItem(fixed, "inner", ExchangeItemKind::ComputerFolder, 255);
  QTreeWidgetItem* node = tree->NodeOf(fixed.get());
  ASSERT_NE(node, nullptr);
  // Goes straight through Qt's own item call, so the refusal must hold there as well as in
  // OpenOrClose below.
  node->setExpanded(true);
  EXPECT_FALSE(node->isExpanded());
  tree->OpenOrClose(node);
  EXPECT_FALSE(node->isExpanded());
  std::unique_ptr<QMenu> menu = tree->ContextMenuFor(node);
  ASSERT_TRUE(menu);
  // The entry still reads Expand because the node is closed, but it is disabled.
  EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("&Expand"));
  EXPECT_FALSE(menu->actions().at(0)->isEnabled());

  // A handheld folder's menu starts without Open and its separator in the tree.
  ItemHandle folder = AddMenuItem(frame_->View()->ComputerRoot(), "folder", ExchangeItemKind::HandheldFolder, 198);
  menu = tree->ContextMenuFor(tree->NodeOf(folder.get()));
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("&Copy"));
  EXPECT_FALSE(menu->actions().at(0)->isSeparator());
}

TEST_F(ContextMenuTest, ListBackgroundShowsTheContainersTrimmedMenu) {
  ItemHandle home = HomeFolder();
  ASSERT_TRUE(QDir(home_.path()).mkpath(QStringLiteral("inner")));
  // The directory was made behind the item's back; forgetting the children already read makes the
  // next listing find "inner".
  home->ResetChildrenRead();
  // Making the folder current in the tree is what fills the list beside it.
  ComputerTree()->setCurrentItem(ComputerTree()->NodeOf(home.get()));
  PlaceList* list = frame_->View()->ComputerSide()->List();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->topLevelItemCount(), 2);  // the Handheld Assistant folder and "inner"
  list->setFocus();
  // The null node aims at the blank area under the two rows, so the menu is the container's and
  // not a row's.
  const std::vector<PopupEntry> seen = PopupOf([&] { RightClick(list, nullptr); });
  std::vector<std::string> texts;
  for (const PopupEntry& s : seen) texts.push_back(s.text.toStdString());
  // The home folder's menu, without Open and its first entry (the separator after Open).
  EXPECT_EQ(texts, (std::vector<std::string>{"&Change Home Folder...", "&New Folder...", "Add &Virtual Tallybox",
                                             "&Import...", "|", "&Paste"}));
  // A row's menu is the row's own.
  std::unique_ptr<QMenu> menu = list->ContextMenuFor(list->topLevelItem(0));
  ASSERT_TRUE(menu);
  EXPECT_EQ(Entries(*menu).front().text, QStringLiteral("&Open"));
  // Equal size shows that nothing was trimmed from the row's menu, unlike the background menu
  // above.
  EXPECT_EQ(Entries(*menu).size(), ContextMenuEntries(255).size());
}

namespace { inline namespace TLX_UNITY_ID {

// Answers the next name dialog with text, pressing OK; then, if it is still open, Cancel.
void AnswerNameDialog(const QString& text, bool* stayedOpen = nullptr) {
  // Must be called before the dialog is opened, as the timer fires inside the dialog's modal loop.
  // The text is copied, but stayedOpen is a bare pointer and has to outlive that loop.
  QTimer::singleShot(0, [text, stayedOpen] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    auto* edit = dialog->findChild<QLineEdit*>();
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    edit->setText(text);
    buttons->button(QDialogButtonBox::Ok)->click();
    // A refused name leaves the dialog open after OK. Without Cancel its loop would go on and the
    // test would hang.
    if (dialog->isVisible()) {
      // Set to true but not reset to false, so the caller initialises the flag.
      if (stayedOpen) *stayedOpen = true;
      buttons->button(QDialogButtonBox::Cancel)->click();
    }
  });
}

}}  // namespace

TEST_F(ContextMenuTest, RenameAndNewFolderDialogsChangeTheFolderOnDisk) {
  ASSERT_TRUE(QDir(home_.path()).mkpath(QStringLiteral("old")));
  ItemHandle home = HomeFolder();
  // The children were possibly read before "old" existed; the reset has to come first so that
  // Refresh reads the directory anew.
  home->ResetChildrenRead();
  home->Refresh();
  ItemHandle old;
  for (const ItemHandle& child : home->Children())
    if (child->GetName() == "old") old = child;
  ASSERT_TRUE(old);

  bool stayedOpen = false;
  // A slash separates directories and cannot be part of one name. The dialog must stay open, an
  // error must be recorded and the folder must keep its name.
  AnswerNameDialog(QStringLiteral("a/b"), &stayedOpen);
  frame_->Commands().RenameItem(old);
  EXPECT_TRUE(stayedOpen);
  EXPECT_FALSE(prompts_.errors.empty());
  EXPECT_TRUE(QDir(home_.filePath(QStringLiteral("old"))).exists());

  AnswerNameDialog(QStringLiteral("renamed"));
  frame_->Commands().RenameItem(old);
  // Both sides are checked: the directory on disk, and the name shown by the same handle, which
  // stays valid across the rename.
  EXPECT_TRUE(QDir(home_.filePath(QStringLiteral("renamed"))).exists());
  EXPECT_EQ(old->GetDisplayName(), "renamed");

  AnswerNameDialog(QStringLiteral("made"));
  frame_->Commands().NewFolder(home);
  EXPECT_TRUE(QDir(home_.filePath(QStringLiteral("made"))).exists());
}

TEST(NameTextTest, EditTextGoesBackToHandheldText) {
  // Converting to the edit field's text and back must return the same bytes, or confirming a
  // rename without typing would alter the name.
  for (const std::string& text : {std::string("Tallybox 1"), std::string("x^2+1")}) {
    EXPECT_EQ(QStringToHandheld(HandheldToQString(text)), text);
  }
  // A character no handheld character shows as becomes '?'.
  EXPECT_EQ(QStringToHandheld(QStringLiteral("a\u4e2d")), "a?");
}
