// The folder choice dialog over a listing of the store's folders (with and
// without "library" and "eNbk", without any listing), the result buffer, the
// move of the selected items through a tree of test items, and the resize of
// the Variable Manager window's children.
#include "math2d/widgets/folder_choice_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "storage/mcs_folder.h"
#include "storage/messages.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"
#include "ui/ui_controls.h"
#include "ui/ui_item_list.h"
#include "ui/ui_message_window.h"
#include "ui/ui_title_bar.h"

namespace {
// Opens the folder choice dialog on the object manager, runs its pending messages, and compares
// its list and result buffer with the folder store. The move tests build a tree of TestItem below
// the root of TestWindow; MoveSelectedTo walks it and drives RecordingFile, whose log shows which
// moves were tried and in what order. The listing and idle hooks are global, so the fixture puts
// the old listing back and clears the idle hook after each test.
inline namespace TLX_UNITY_ID {

// SetUp creates library, eNbk and work when they are missing, but not alpha; a name is listed only
// when the store finds it.
const char* const kStoreFolders[] = {"main", "library", "eNbk", "work", "alpha"};

// The store's folders among the candidates, 22-byte records sorted by name.
uint16_t ListFolders(uint8_t* buffer, int) {
  std::vector<std::string> names;
  for (const char* n : kStoreFolders)
    if (McsFindFolder(n) == kMcsOk) names.emplace_back(n);
  std::sort(names.begin(), names.end());
  // Record i starts at i * 22, so the third name lies at byte 44. Only the letters are copied,
  // without an end zero, so the name's end depends on what the buffer held before. The size
  // parameter is ignored; five names fill at most 110 bytes.
  for (size_t i = 0; i < names.size(); ++i) std::memcpy(buffer + i * kFolderRecordBytes, names[i].data(), names[i].size());
  return static_cast<uint16_t>(names.size());
}

// The cast is unchecked, so this works only while the dialog fills its list with text buttons.
std::vector<std::string> Listed(FolderChoiceDialog* d) {
  std::vector<std::string> out;
  UiItemList* list = d->FolderList();
  for (int i = 0; i < list->ItemCount(); ++i) out.emplace_back(static_cast<UiTextButton*>(list->ItemAt(i))->Text());
  return out;
}

class FolderChoiceTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    for (const char* n : {"library", "eNbk", "work"})
      if (McsFindFolder(n) != kMcsOk) McsCreateFolder(n);
    previous = VarMgrSetListFoldersHook(ListFolders);
    // A known byte other than zero, so that a zero written by the dialog can be told from a byte
    // it left alone.
    std::memset(result, 0x55, sizeof result);
  }
  void TearDown() override {
    VarMgrSetListFoldersHook(previous);
    // Cleared after every test, whether or not it set the hook, so that CloseBox cannot run in a
    // later one.
    UiSetIdlePumpHook(nullptr);
    WindowSystemFixture::TearDown();
  }
  FolderChoiceDialog* Open(bool showAll) {
    auto* d = new FolderChoiceDialog(result, "Move", "", showAll);
    UiGetObjectManager()->AddTopLevel(d, true);
    // The messages posted by adding the dialog are handled here, so callers get it in its settled
    // state.
    UiGetMessageQueue()->ProcessPending();
    return d;
  }
  VarMgrListFoldersFn previous = nullptr;
  // The dialog writes eight name bytes and a zero; bytes 9 to 11 are there to show a write that
  // goes too far.
  char result[12];
};

TEST_F(FolderChoiceTest, FromTheNotebookFolderWithoutShowAllMainIsPreselected) {
  // The folder must exist, or its absence from the list would say nothing about the dialog's own
  // filter.
  ASSERT_EQ(McsFindFolder("library"), kMcsOk);
  // The store keeps "library" from being made current; the notebook folder can be.
  ASSERT_EQ(McsSetCurrentFolder("eNbk"), kMcsOk);
  FolderChoiceDialog* d = Open(false);
  const std::vector<std::string> want = {"main", "work"};
  EXPECT_EQ(Listed(d), want);
  ASSERT_NE(d->FolderList()->CurrentItem(), nullptr);
  EXPECT_STREQ(static_cast<UiTextButton*>(d->FolderList()->CurrentItem())->Text(), "main");
  // The preselected name is in the buffer before anything has been chosen.
  EXPECT_STREQ(result, "main");
}

TEST_F(FolderChoiceTest, ShowAllListsLibraryAndENbkAndChoosingWritesEightBytesAndAZero) {
  FolderChoiceDialog* d = Open(true);
  const std::vector<std::string> listed = Listed(d);
  EXPECT_NE(std::find(listed.begin(), listed.end(), "library"), listed.end());
  EXPECT_NE(std::find(listed.begin(), listed.end(), "eNbk"), listed.end());
  const auto at = std::find(listed.begin(), listed.end(), "library") - listed.begin();
  d->FolderList()->SelectIndex(static_cast<int>(at));
  UiMessage m;
  // A signal's type is the base plus 16 times the sender's id plus a code below 16, here the
  // list's id with code 13. It is built by hand and given straight to the dialog, so no queue has
  // to run before the result is read.
  m.type = static_cast<uint16_t>(kUiMsgSignalBase + 16 * FolderChoiceDialog::kListId + 13);
  m.target = d;
  d->Message(m);
  // The explicit length makes the comparison include the zero after the seven letters; a plain C
  // string would stop before it.
  EXPECT_EQ(std::string(result, 8), std::string("library\0", 8));
  EXPECT_EQ(result[8], 0);
  EXPECT_EQ(result[9], 0x55) << "nothing past the 9 bytes";
  EXPECT_EQ(result[11], 0x55);
}

TEST_F(FolderChoiceTest, WithoutAListingTheListIsEmpty) {
  VarMgrSetListFoldersHook(nullptr);
  FolderChoiceDialog* d = Open(false);
  EXPECT_EQ(d->FolderList()->ItemCount(), 0);
  // The default name does not depend on the listing.
  EXPECT_STREQ(result, "main");
}

// A tree item of the test: a name, flags, children.
class TestItem : public VarMgrItem {
 public:
  TestItem(std::string name, bool folder, bool selected, bool locked = false)
      : name_(std::move(name)), folder_(folder), selected_(selected), locked_(locked) {}
  uint8_t TypeByte() const override { return kTreeItemType; }
  bool IsSelected() const override { return selected_; }
  bool IsLocked() const override { return locked_; }
  // The opposite of IsFolder, so each test item is exactly one of the two.
  bool IsVariable() const override { return !folder_; }
  bool IsFolder() const override { return folder_; }
  VarMgrItem* FirstChild() const override { return children_.empty() ? nullptr : children_.front().get(); }
  VarMgrItem* NextSibling() const override { return next_; }
  std::string Name() const override { return name_; }
  uint8_t Flags() const override { return flags_; }
  void SetFlags(uint8_t f) override { flags_ = f; }
  TestItem* Add(std::unique_ptr<TestItem> child) {
    // The former last child is linked before the new one is stored. Moving the unique_ptr does not
    // move the item, so this raw pointer and the returned one stay valid while the parent lives,
    // even when the vector grows.
    if (!children_.empty()) children_.back()->next_ = child.get();
    children_.push_back(std::move(child));
    return children_.back().get();
  }

 private:
  std::string name_;
  bool folder_, selected_, locked_;
  uint8_t flags_ = 0;
  // Not owned: the parent's vector owns both siblings. It stays null in the last child, which ends
  // a walk.
  TestItem* next_ = nullptr;
  std::vector<std::unique_ptr<TestItem>> children_;
};

class RecordingFile : public VarMgrFileObject {
 public:
  void SetName(const std::string& n) override { name_ = n; }
  void SetFolderPath(const std::string& p) override { path_ = p; }
  bool MoveTo(int destination) override {
    // Logged before the outcome is decided, so a refused move appears too. Item x in folder work
    // with destination 7 gives "\work|x|7".
    moves.push_back(path_ + "|" + name_ + "|" + std::to_string(destination));
    return name_ != "stuck";
  }
  // The number of attempts so far, which lets a test tell from the value which move was reported
  // last.
  int32_t Result() const override { return static_cast<int32_t>(moves.size()); }
  std::vector<std::string> moves;

 private:
  std::string name_, path_;
};

class TestWindow : public VarMgrWindowOps {
 public:
  bool AnySelected() const override { return anySelected; }
  // The walk begins below root, so root only holds the items and is not offered for moving.
  VarMgrItem* FirstItem() const override { return root.FirstChild(); }
  VarMgrFileObject* FileObject() override { return &file; }
  void SetCurrentVariable(int32_t moved) override { current = moved; }
  void RefreshLabels() override { ++refreshed; }
  void PostRedraw() override { ++redraws; }
  TestItem root{"", true, false};
  RecordingFile file;
  bool anySelected = true;
  // Result never gives -1, so this value means that no move was reported.
  int32_t current = -1;
  int refreshed = 0, redraws = 0;
};

std::string g_title, g_text;
void CloseBox() {
  for (UiObject* o = UiGetObjectManager()->firstChild; o; o = o->next) {
    if (o->type != UiMessageWindow::kType) continue;
    auto* w = static_cast<UiMessageWindow*>(o);
    // Title and text are copied before the button is signalled, since the box may be gone once it
    // has been answered.
    g_title = w->Title() ? w->Title()->Text() : "";
    g_text = w->MessageText() ? w->MessageText() : "";
    if (UiObject* ok = w->Find(1002, false)) ok->SendSignal(8);
    return;
  }
  // Reached only when no message box is open; asking for quit keeps a waiting loop from idling on.
  UiSystemRequestQuit();
}

TEST_F(FolderChoiceTest, NothingSelectedShowsTheErrorBoxAndMovesNothing) {
  TestWindow w;
  w.anySelected = false;
  // The tree is not empty, so the empty log comes from the missing selection and not from a lack
  // of items.
  w.root.Add(std::make_unique<TestItem>("a", false, false));
  // Must be set before the call below, because the box it opens is answered from this hook.
  UiSetIdlePumpHook(CloseBox);
  EXPECT_FALSE(MoveSelectedTo(&w, 3));
  EXPECT_EQ(g_title, MsgGetText(340));
  EXPECT_EQ(g_text, MsgGetText(1364));
  EXPECT_TRUE(w.file.moves.empty());
  EXPECT_EQ(w.refreshed, 0);
}

TEST_F(FolderChoiceTest, ASelectedFoldersItemsMoveWithTheFolderInThePath) {
  TestWindow w;
  TestItem* folder = w.root.Add(std::make_unique<TestItem>("work", true, true));
  // The folder's children are not selected themselves; they move because their folder is.
  folder->Add(std::make_unique<TestItem>("x", false, false));
  folder->Add(std::make_unique<TestItem>("locked", false, false, true));
  folder->Add(std::make_unique<TestItem>("stuck", false, false));
  w.root.Add(std::make_unique<TestItem>("y", false, true));
  EXPECT_FALSE(MoveSelectedTo(&w, 7)) << "the locked item fails; the walk goes on";
  // The locked item never reaches MoveTo and so is missing here, while stuck is tried and refused.
  // Item y lies at the top level, so its path is empty.
  const std::vector<std::string> want = {"\\work|x|7", "\\work|stuck|7", "|y|7"};
  EXPECT_EQ(w.file.moves, want);
  // The attempts are x = 1, stuck = 2 and y = 3; the refused second one is not reported.
  EXPECT_EQ(w.current, 3) << "the last successful move";
  EXPECT_EQ(w.refreshed, 1);
  EXPECT_EQ(w.redraws, 1);
}

TEST_F(FolderChoiceTest, ApplyToItemSetsTheMovedFlagAndRefusesFoldersUnlessAsked) {
  RecordingFile file;
  TestItem variable("v", false, true), folder("f", true, true);
  // The third argument admits folders and the fourth says whether a moved item gets the flag, as
  // the results below show.
  ItemMoveOperation flagging(&file, 1, false, true);
  EXPECT_TRUE(flagging.ApplyToItem(&variable));
  EXPECT_EQ(variable.Flags() & VarMgrItem::kMovedFlag, VarMgrItem::kMovedFlag);
  EXPECT_FALSE(flagging.ApplyToItem(&folder));
  ItemMoveOperation withFolders(&file, 1, true, false);
  EXPECT_TRUE(withFolders.ApplyToItem(&folder));
  EXPECT_TRUE(withFolders.ApplyToItem(&variable));
  // The first operation had set the flag on this same item, so the second one cleared it.
  EXPECT_EQ(variable.Flags() & VarMgrItem::kMovedFlag, 0);
}

TEST_F(FolderChoiceTest, ResizeGrowsTheListFitsItsItemsAndMovesTheBottomRow) {
  auto* window = new UiWindow(UiRect::Of(0, 0, 99, 99), 0);
  UiGetObjectManager()->Add(window, true);
  auto* list = new UiWindow(UiRect::Of(2, 2, 80, 60), 2);
  window->Add(list, false);
  auto* item = new UiObject(UiRect::Of(3, 3, 20, 10), 1, 0);
  item->type = VarMgrItem::kTreeItemType;
  list->Add(item, false);
  auto* inner = new UiObject(UiRect::Of(4, 4, 10, 8), 2, 0);
  inner->type = VarMgrItem::kTreeItemType;
  // A child of item, not of the list, so the resize has to go down through the levels to reach it.
  item->Add(inner, false);
  auto* below = new UiObject(UiRect::Of(2, 62, 80, 70), 3, 0);
  window->Add(below, false);
  auto* b1 = new UiObject(UiRect::Of(10, 80, 30, 90), 4, 0);
  auto* b2 = new UiObject(UiRect::Of(40, 80, 60, 90), 5, 0);
  window->Add(b1, false);
  window->Add(b2, false);
  UiObject* const row[] = {b1, b2};
  // The window grows by 20 across and 10 down. The list's right edge goes from 80 to 100 and its
  // bottom from 60 to 70, and the object below moves from top 62 to 72. The bottom row moves down
  // by the full 10 but right by only half the extra width, so 10 becomes 20 and 40 becomes 50.
  ResizeVarMgrWindow(window, UiRect::Of(0, 0, 119, 109), list, below, row, 2);
  EXPECT_EQ(window->realRect.right, 119);
  EXPECT_EQ(window->realRect.bottom, 109);
  EXPECT_EQ(list->realRect.right, 100);
  EXPECT_EQ(list->realRect.bottom, 70);
  // An item keeps its left edge and takes the width of the list's client area, whatever its own
  // width or depth was.
  EXPECT_EQ(item->realRect.right, item->realRect.left + list->clientRect.Width());
  EXPECT_EQ(inner->realRect.right, inner->realRect.left + list->clientRect.Width());
  EXPECT_EQ(below->realRect.right, 100);
  EXPECT_EQ(below->realRect.top, 72);
  EXPECT_EQ(b1->realRect.left, 20);
  EXPECT_EQ(b1->realRect.top, 90);
  EXPECT_EQ(b2->realRect.left, 50);
}

}  // namespace TLX_UNITY_ID
}  // namespace
