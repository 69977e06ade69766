// The file tree: the check box a folder shows for its children's ticks, taps
// and keys on items, and the walkers that delete, move, lock and find
// through a document object that can be told to fail.
#include "apps/main/varmgr/file_tree.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "storage/stream_file.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

// Drives a two-folder item tree through screen taps, key commands and direct calls, then checks
// ticks, selection, layout and the requests that reach a file object. The fixture builds the same
// tree for each test: "main" with a, b and c, and "user" with xa. Its helpers send input to an
// item and read the result from the screen's pixels or from the signals the host collects. The
// walker tests replace storage with recording objects, so an expected result is a list of call
// strings in order. The tests share one static list of message box texts, emptied in SetUp.
const uint8_t kTicked[7] = {0xFD, 0x83, 0xA6, 0xBC, 0x9A, 0x82, 0xFE};
// Like the other two patterns, this holds one byte per pixel row from top to bottom, and BoxOf
// reads the highest bit as the leftmost pixel.
const uint8_t kEmpty[7] = {0xFE, 0x82, 0x82, 0x82, 0x82, 0x82, 0xFE};
const uint8_t kPartly[7] = {0xFE, 0xAA, 0xD6, 0xAA, 0xD6, 0xAA, 0xFE};

// A document object that records what it is asked and fails for the names
// it is told.
class RecordingFile : public StreamFile {
 public:
  // The call is logged before the failure is decided, so a refused removal still appears in the
  // list. The 0x30 is what the delete walker must later report as its error.
  int32_t Remove() override {
    calls.push_back("remove " + folder_ + "/" + name_);
    return failing.count(name_) ? 0x30 : 0;
  }
  // The log shows the name passed in, but the failure is looked up by the object's own name_.
  int32_t MoveTo(const char* name, const char* folder) override {
    calls.push_back("move " + folder_ + "/" + std::string(name) + " to " + folder);
    return failing.count(name_) ? 0x32 : 0;
  }
  int32_t SetLocked(bool locked) override {
    calls.push_back(std::string(locked ? "lock " : "unlock ") + folder_ + "/" + name_);
    return 0;
  }
  std::vector<std::string> calls;
  std::set<std::string> failing;
};

// The folder chooser's move walk, seen from the file object.
class RecordingMover : public VarMgrFileObject {
 public:
  // The walk hands over name and folder separately and then asks for the move, so MoveTo logs
  // whatever was set last. For document a the entry reads "\main|a>3".
  void SetName(const std::string& n) override { name = n; }
  void SetFolderPath(const std::string& p) override { path = p; }
  bool MoveTo(int destination) override {
    moves.push_back(path + "|" + name + ">" + std::to_string(destination));
    return true;
  }
  int32_t Result() const override { return 7; }
  std::string name, path;
  std::vector<std::string> moves;
};

// Owns the shared scene: a top-level host that records signals, the outer tree, and a child list
// for each folder. Folders are level 0 and documents level 1, and the tap helpers and BoxOf turn
// the level into an x offset. Both folders start collapsed, so a test that needs the documents on
// screen expands their folder first.
class FileTreeTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    InstallHandheldSoftware();
    WindowSystemFixture::SetUp();
    // From here a message box is answered by Box at once and its text kept, so a test can check
    // what the user would have been told.
    SysSetMessageBoxHook(Box);
    boxes.clear();
    host = new SignalRecorder(UiRect::Of(0, 0, 159, 239), 0);
    host->status |= kUiTopLevel;
    UiGetObjectManager()->Add(host, true);
    tree = new FileTree(UiRect::Of(0, 20, 159, 200), host, 0);
    folder = new FileTreeItem("main", 1, 0);
    auto* children = new FileTree(UiRect::Of(0, 0, 159, 10), host, 0);
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
      docs[i] = new FileTreeItem(names[i], static_cast<uint16_t>(11 + i), 1);
      children->AddToEnd(docs[i], false);
    }
    // The child list is filled first and then attached; the folders go into the outer tree only
    // after that, and a single Relayout at the end places everything.
    folder->AttachChildList(children);
    other = new FileTreeItem("user", 2, 0);
    auto* otherChildren = new FileTree(UiRect::Of(0, 0, 159, 10), host, 0);
    otherDoc = new FileTreeItem("xa", 21, 1);
    otherChildren->AddToEnd(otherDoc, false);
    other->AttachChildList(otherChildren);
    tree->AddToEnd(folder, false);
    tree->AddToEnd(other, false);
    host->Add(tree, true);
    tree->Relayout();
  }
  void TearDown() override {
    // The hook is taken out before the base class tears the window system down, so it does not
    // outlive the test.
    SysSetMessageBoxHook(nullptr);
    WindowSystemFixture::TearDown();
  }
  static int Box(const SysMessageBox& box) {
    boxes.push_back(box.text);
    return kSysBoxOk;
  }
  static inline std::vector<std::string> boxes;

  // Which box the item shows: 't' ticked, 'e' empty, 'p' partly, '?' other.
  static char BoxOf(FileTreeItem* item) {
    // A folder works out its box, and may drop its own tick, while it is being drawn. Without this
    // repaint the pixels would be those of an earlier state.
    UiGetObjectManager()->RepaintNow();
    UiScreen* s = UiGetScreen();
    // Each level indents by 8 pixels and the box begins 2 further in, so a document's box starts
    // at 10. Vertically the 7 rows are centred in the first line: a line height of 11 would leave
    // 2 pixels above.
    const int left = item->realRect.left + item->Level() * 8 + 2;
    const int top = item->realRect.top + (item->LineHeight() - 7) / 2;
    // All 56 pixels must agree, the clear ones as well as the set ones, so a box drawn over
    // leftovers counts as none of the three.
    const auto matches = [&](const uint8_t* rows) {
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 8; ++x)
          if ((s->GetPixel(left + x, top + y) != 0) != (((rows[y] >> (7 - x)) & 1) != 0)) return false;
      return true;
    };
    return matches(kTicked) ? 't' : matches(kEmpty) ? 'e' : matches(kPartly) ? 'p' : '?';
  }
  // The command goes straight to the item, whether or not it is selected. Messages it queues in
  // answer are then processed, so the caller can check the outcome at once.
  static void Key(FileTreeItem* item, uint16_t key) {
    UiMessage m;
    m.type = kUiMsgCommand;
    m.SetCommand(key);
    item->Message(m);
    UiGetMessageQueue()->ProcessPending();
  }
  // A tap on the item's name.
  static void TapName(FileTreeItem* item) {
    // For a folder this is x offset 23, for a document 31, to the right of box and marker. The tap
    // stays 2 pixels below the top because an expanded folder's rectangle also covers its
    // documents, and its middle would hit one of them.
    Tap(item, item->realRect.left + (item->Level() + 1) * 8 + 7 + 8, item->realRect.top + 2);
  }
  static void TapBox(FileTreeItem* item) { Tap(item, item->realRect.left + item->Level() * 8 + 4, item->realRect.top + 2); }
  static void TapMarker(FileTreeItem* item) {
    Tap(item, item->realRect.left + (item->Level() + 1) * 8 + 6, item->realRect.top + 2);
  }
  // Signals pile up from SetUp on and are not cleared between steps, so this tells that a signal
  // came at some time in the test, not which action sent it.
  bool Saw(uint16_t type) const {
    for (uint16_t t : host->signals)
      if (t == type) return true;
    return false;
  }

  SignalRecorder* host = nullptr;
  FileTree* tree = nullptr;
  FileTreeItem* folder = nullptr;
  FileTreeItem* docs[3] = {};
  FileTreeItem* other = nullptr;
  FileTreeItem* otherDoc = nullptr;
};

TEST_F(FileTreeTest, AnExpandedFolderShowsHowManyOfItsDocumentsAreTicked) {
  folder->SetExpanded(true);
  // One line for the folder itself and one for each of its three documents.
  EXPECT_EQ(folder->realRect.Height(), 4 * folder->LineHeight());
  EXPECT_EQ(docs[0]->realRect.top, folder->realRect.top + folder->LineHeight());
  EXPECT_EQ(other->realRect.top, folder->realRect.bottom + 1);
  EXPECT_EQ(BoxOf(folder), 'e');
  TapBox(docs[0]);
  EXPECT_TRUE(docs[0]->IsTicked());
  EXPECT_EQ(BoxOf(folder), 'p');
  EXPECT_EQ(BoxOf(docs[0]), 't');
  TapBox(docs[1]);
  TapBox(docs[2]);
  EXPECT_EQ(BoxOf(folder), 't');
  EXPECT_TRUE(Saw(FileTreeItem::kMsgTickSet));

  // Ticking the folder ticks below it; clearing one document clears the
  // folder's own tick at its next drawing.
  TapBox(folder);
  // The box already looked ticked because all three documents were, but the folder's own tick was
  // still off. That is why this tap sets it and the next one clears it, along with the documents.
  EXPECT_TRUE(folder->IsTicked());
  TapBox(folder);
  EXPECT_FALSE(folder->IsTicked());
  EXPECT_FALSE(docs[1]->IsTicked());
  TapBox(folder);
  EXPECT_TRUE(folder->IsTicked());
  EXPECT_TRUE(docs[2]->IsTicked());
  TapBox(docs[1]);
  // The order matters: BoxOf repaints, and that drawing is what clears the folder's own tick
  // checked on the next line.
  EXPECT_EQ(BoxOf(folder), 'p');
  EXPECT_FALSE(folder->IsTicked());

  // Collapsing hides the list and the folder shows its own tick again.
  TapMarker(folder);
  EXPECT_FALSE(folder->IsExpanded());
  EXPECT_EQ(folder->realRect.Height(), folder->LineHeight());
  EXPECT_EQ(other->realRect.top, folder->realRect.bottom + 1);
  // Documents a and c are still ticked, but a collapsed folder shows its own tick, which the
  // drawing above had cleared.
  EXPECT_EQ(BoxOf(folder), 'e');
  EXPECT_TRUE(Saw(FileTreeItem::kMsgCollapsed));
}

TEST_F(FileTreeTest, ATapOnTheSelectedNameTicksItAndOnAnotherOnlySelects) {
  TapName(other);
  EXPECT_TRUE(other->IsSelected());
  EXPECT_FALSE(other->IsTicked());
  EXPECT_EQ(tree->Selected(), other);
  EXPECT_TRUE(Saw(FileTreeItem::kMsgSelected));
  // The same tap as before, but the item is now the selected one, so it ticks instead of
  // selecting.
  TapName(other);
  EXPECT_TRUE(other->IsTicked());
  TapName(folder);
  EXPECT_TRUE(folder->IsSelected());
  EXPECT_FALSE(other->IsSelected());
  EXPECT_FALSE(folder->IsTicked());
  // Moving the selection leaves the earlier tick alone: the two states are independent.
  EXPECT_TRUE(other->IsTicked());
  // A press on the box that the pen leaves takes the tick back.
  UiMessage m;
  // The messages are sent one by one so that a leave can come between pen down and pen up. The
  // tick appears on the press already, and the leave has to undo it.
  m.type = kUiMsgPenDown;
  m.SetPoint(UiPoint{static_cast<int16_t>(folder->realRect.left + 4), static_cast<int16_t>(folder->realRect.top + 2)});
  folder->Message(m);
  EXPECT_TRUE(folder->IsTicked());
  m.type = kUiMsgPenLeave;
  folder->Message(m);
  m.type = kUiMsgPenUp;
  folder->Message(m);
  EXPECT_FALSE(folder->IsTicked());
}

TEST_F(FileTreeTest, KeysMoveThroughTheTreeAndTickBelow) {
  folder->SetExpanded(true);
  // The outer tree selects and reports documents of its child lists too, so the checks below can
  // ask it alone.
  tree->Select(docs[1]);
  Key(docs[1], 608);  // a document: its folder
  EXPECT_EQ(tree->Selected(), folder);
  Key(folder, 607);  // into the expanded folder
  EXPECT_EQ(tree->Selected(), docs[0]);
  // Command 603 goes from the first document to the last and 602 goes back, both staying inside
  // the folder's list.
  Key(docs[0], 603);
  EXPECT_EQ(tree->Selected(), docs[2]);
  Key(docs[2], 607);  // out to the parent's next item
  EXPECT_EQ(tree->Selected(), other);
  Key(other, 606);  // the last item of the expanded folder
  EXPECT_EQ(tree->Selected(), docs[2]);
  Key(docs[2], 602);
  EXPECT_EQ(tree->Selected(), docs[0]);
  // At the first document 606 has nothing above it in the list, so it steps out to the folder.
  Key(docs[0], 606);
  EXPECT_EQ(tree->Selected(), folder);
  Key(folder, '+');
  EXPECT_TRUE(docs[0]->IsTicked() && docs[1]->IsTicked() && docs[2]->IsTicked());
  Key(folder, '*');
  EXPECT_FALSE(docs[0]->IsTicked() || folder->IsTicked());
  Key(docs[0], '+');  // a document: only itself
  EXPECT_TRUE(docs[0]->IsTicked());
  EXPECT_FALSE(docs[1]->IsTicked());
  // On a folder 608 collapses it, while on a document the same key selected the folder.
  Key(folder, 608);
  EXPECT_FALSE(folder->IsExpanded());
  Key(folder, 609);
  EXPECT_TRUE(folder->IsExpanded());
  // Collapsing while a document inside has the focus hands it to the folder.
  tree->Select(docs[2]);
  folder->SetExpanded(false);
  EXPECT_EQ(tree->Selected(), folder);
}

TEST_F(FileTreeTest, TheDeleteWalkerRemovesWhatItCouldAndKeepsTheFailure) {
  folder->SetExpanded(true);
  RecordingFile file;
  file.failing = {"c"};
  // Only c will be refused, so the run must count two deletions, keep the 0x30 and leave c in the
  // list.
  for (FileTreeItem* d : docs) d->SetTicked(true);
  FileDeleteWalker walker(tree, &file);
  walker.Run();
  EXPECT_FALSE(walker.ActsOnSelection());
  EXPECT_EQ(walker.Deleted(), 2);
  EXPECT_EQ(walker.Error(), 0x30);
  EXPECT_EQ(file.calls, (std::vector<std::string>{"remove main/a", "remove main/b", "remove main/c"}));
  ASSERT_EQ(folder->ChildList()->ItemCount(), 1);
  EXPECT_EQ(folder->ChildList()->FirstItem()->Name(), "c");
  // The layout follows the deletion: the folder's line and the one for c remain, and "user" moves
  // up beneath them.
  EXPECT_EQ(folder->realRect.Height(), 2 * folder->LineHeight());
  EXPECT_EQ(other->realRect.top, folder->realRect.bottom + 1);

  // Nothing ticked: only the selected item goes, even inside a collapsed folder.
  docs[2]->SetTicked(false);
  // Document c kept its tick when its removal failed. It had to be cleared above, or the walker
  // would act on ticks rather than on this selection.
  tree->Select(other);
  file.calls.clear();
  FileDeleteWalker single(tree, &file);
  single.Run();
  EXPECT_TRUE(single.ActsOnSelection());
  // A folder is removed by one call with an empty document name; its document xa gets no call of
  // its own.
  EXPECT_EQ(file.calls, (std::vector<std::string>{"remove user/"}));
  EXPECT_EQ(tree->ItemCount(), 1);
  EXPECT_EQ(tree->Selected(), nullptr);
}

TEST_F(FileTreeTest, MoveAndLockWalkersActOnDocumentsOnly) {
  RecordingFile file;
  folder->SetExpanded(true);
  docs[1]->SetTicked(true);
  folder->SetTicked(true);
  otherDoc->SetTicked(true);  // inside a collapsed folder: not moved
  FileMoveWalker move(tree, &file, "dest");
  move.Run();
  // The ticked folder brings no call for itself, nor for a and c: SetTicked marks just the one
  // item, unlike a tap on a folder's box.
  EXPECT_EQ(file.calls, (std::vector<std::string>{"move main/b to dest"}));
  EXPECT_EQ(move.Moved(), 1);

  file.calls.clear();
  FileLockWalker lock(tree, &file, true);
  EXPECT_EQ(lock.RunWithBoxes(), 0);
  // Unlike the move, locking reaches xa inside the collapsed folder. Document b is still ticked
  // after its move and so is locked too.
  EXPECT_EQ(file.calls, (std::vector<std::string>{"lock main/b", "lock user/xa"}));
  EXPECT_TRUE(docs[1]->IsLocked());

  for (FileTreeItem* d : {docs[1], folder, otherDoc}) d->SetTicked(false);
  file.calls.clear();
  FileLockWalker none(tree, &file, false);
  // With nothing ticked the walker returns nonzero, asks nothing of the file object and shows a
  // message.
  EXPECT_NE(none.RunWithBoxes(), 0);
  EXPECT_TRUE(file.calls.empty());
  EXPECT_EQ(boxes, std::vector<std::string>{"No Items Selected"});
}

TEST_F(FileTreeTest, TheFolderChoosersMoveWalkSeesTheItemsThroughItsInterface) {
  folder->SetExpanded(true);
  folder->SetSelected(true);
  docs[2]->SetSelected(true);
  // The lock mark is what keeps xa out of the moves expected below, although both it and its
  // folder are selected.
  otherDoc->SetLockMark(true);
  other->SetSelected(true);
  otherDoc->SetSelected(true);
  RecordingMover mover;
  ItemMoveOperation move(&mover, 3, false, true);
  move.ApplyToSelected(folder);
  // A selected folder's documents go with it; the locked one stays.
  EXPECT_EQ(mover.moves, (std::vector<std::string>{"\\main|a>3", "\\main|b>3", "\\main|c>3"}));
  EXPECT_TRUE(docs[2]->Flags() & VarMgrItem::kMovedFlag);
  // Moving marks an item but does not unlink it, so children and siblings can still be followed
  // afterwards.
  EXPECT_EQ(folder->FirstChild(), docs[0]);
  EXPECT_EQ(folder->NextSibling(), other);
  EXPECT_EQ(docs[2]->NextSibling(), nullptr);
}

TEST_F(FileTreeTest, FindingByNameLooksOnlyIntoExpandedFolders) {
  EXPECT_EQ(FileTreeFindByName(tree, "user", true, false), other);
  EXPECT_EQ(FileTreeFindByName(tree, "USER", true, false), nullptr);
  EXPECT_EQ(FileTreeFindByName(tree, "USER", false, true), other);
  // The whole name must match; the start of "user" is not enough.
  EXPECT_EQ(FileTreeFindByName(tree, "us", false, true), nullptr);
  EXPECT_EQ(FileTreeFindByName(tree, "b", true, false), nullptr);  // collapsed
  folder->SetExpanded(true);
  EXPECT_EQ(FileTreeFindByName(tree, "b", true, false), docs[1]);
  // With both flags off even a name that is present and visible is not found.
  EXPECT_EQ(FileTreeFindByName(tree, "b", false, false), nullptr);

  // The find walker goes through every list in tree order, after the start.
  EXPECT_EQ(FileFindWalker(tree, "A", nullptr).Run(), folder);  // "mAin"
  // The start item itself is skipped: "main" contains the letter too, but the search goes on to
  // its first document.
  EXPECT_EQ(FileFindWalker(tree, "A", folder).Run(), docs[0]);
  // After a come b, c and "user", none of which match, and then xa, found although its folder is
  // collapsed.
  EXPECT_EQ(FileFindWalker(tree, "a", docs[0]).Run(), otherDoc);
  EXPECT_EQ(FileFindWalker(tree, "zz", nullptr).Run(), nullptr);

  // The last argument ignores case: "ca" begins at index 2 of "abcabc". With the flag off nothing
  // matches and the result is -1.
  EXPECT_EQ(FileNameFind("abcabc", "CA", true), 2);
  EXPECT_EQ(FileNameFind("abcabc", "CA", false), -1);
  EXPECT_TRUE(FileNameEqualsNoCase("\xEC\x41x", "\xEC\x41X"));
  EXPECT_FALSE(FileNameEquals("ab", "aB"));

  FileTreeDestroyItems(tree);
  EXPECT_EQ(tree->ItemCount(), 0);
  EXPECT_EQ(tree->FirstItem(), nullptr);
}

}}  // namespace
