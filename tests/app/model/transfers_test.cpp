// Copies of entries between places, pastes onto areas, item sets and their transfers.
#include <gtest/gtest.h>

#include "test_places.h"

namespace { inline namespace TLX_UNITY_ID {

// Copies and moves run from the handheld a_ to b_, and each result is checked twice: in the
// source, which holds the stored bytes, and in the item tree, which is what a user sees. The two
// can differ, since an item can exist without stored data and the reverse. SetUp stores x, y and z
// in a_'s folder main and keeps that folder's item in from_, where Entry() looks names up. Tests
// steer the outcome through prompts_.answers and the source's failRead, and set these before the
// paste that should meet them.
class TransfersTest : public PlacesTest {
 protected:
  void SetUp() override {
    PlacesTest::SetUp();
    // Each entry has its own length and fill byte, so a comparison of bytes also tells whose data
    // arrived. Only x is locked.
    a_->source->folders["main"]["x"] = {ByteVector(12, 0xAA), 1, true};
    a_->source->folders["main"]["y"] = {ByteVector(8, 0xBB), 1, false};
    a_->source->folders["main"]["z"] = {ByteVector(4, 0xCC), 1, false};
    from_ = Folder(a_, "main");
    // A fatal failure in SetUp makes gtest skip the test body, so Entry() is not reached with a
    // null from_.
    ASSERT_TRUE(from_);
  }
  // Looks the item up afresh on each call, so it gives null once a move or delete has taken the
  // item out of from_.
  ItemHandle Entry(const std::string& name) { return from_->FindChild(name); }
  ItemHandle from_;
};

TEST_F(TransfersTest, ALockedVariableIsCopiedWithoutAQuestionAndWithoutItsLock) {
  // Indexing alone creates the empty folder in the store. Without it the paste would be refused,
  // as it is for the folder "gone" further down.
  b_->source->folders["dest"];
  ItemHandle dest = Folder(b_, "dest");
  RecordingDialog dialog;
  ASSERT_TRUE(dest->PasteCopy(&dialog, Entry("x")));
  EXPECT_TRUE(prompts_.shown.empty());
  EXPECT_EQ(b_->source->Find("dest", "x")->data, ByteVector(12, 0xAA));
  EXPECT_FALSE(b_->source->Find("dest", "x")->locked);
  // The cast comes before the null check, which is fine: a null pointer stays null through
  // static_cast and the next line catches it.
  auto* copy = static_cast<TestEntry*>(dest->FindChild("x").get());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->record.attributes, 0);
  EXPECT_EQ(copy->record.size, 12);
  EXPECT_EQ(dialog.title, "Copying To \"b.vtb\"");
  EXPECT_EQ(dialog.text, "Copying \"x\" to \"dest\"");
  // Comparing the whole vector demands exactly one end, so a second report of success would fail
  // too.
  EXPECT_EQ(dialog.ends, std::vector<int>{kOperationOk});
}

// Skip and Cancel both leave the old bytes, but the return value differs: Skip counts as success,
// so a larger transfer can go on, while Cancel gives false. The write count at the end covers both
// pastes.
TEST_F(TransfersTest, SkippingAnExistingVariableKeepsTheOldBytes) {
  b_->source->folders["dest"]["x"] = {ByteVector(4, 0x11), 1, false};
  ItemHandle dest = Folder(b_, "dest");
  prompts_.answers = {kAnswerSkip};
  EXPECT_TRUE(dest->PasteCopy(nullptr, Entry("x")));
  EXPECT_EQ(b_->source->Find("dest", "x")->data, ByteVector(4, 0x11));
  prompts_.answers = {kAnswerCancel};
  EXPECT_FALSE(dest->PasteCopy(nullptr, Entry("x")));
  EXPECT_EQ(b_->source->writes, 0);
}

// Populating the area lists its folders but not what is in them. A paste into such an unlisted
// folder reaches the store, yet adds no item to the tree.
TEST_F(TransfersTest, AFolderNeverListedGetsTheEntryButNoItem) {
  b_->source->folders["dest"];
  ItemHandle area = b_->Area();
  area->Populate();
  ItemHandle dest = area->FindChild("dest");
  // This is the precondition of the test, and the reason why dest is taken from the area and not
  // through Folder(), whose result does show pasted items.
  ASSERT_TRUE(dest->NeedsPopulate());
  EXPECT_TRUE(dest->PasteCopy(nullptr, Entry("y")));
  EXPECT_TRUE(b_->source->Find("dest", "y"));
  EXPECT_FALSE(dest->FindChild("y"));
}

// An area has no entries of its own, so the name of the source's folder decides the target: y from
// main goes into main on the other side, and that folder is created on the first paste.
TEST_F(TransfersTest, AVariablePastedOntoAnAreaGoesIntoItsSourceFolderName) {
  ItemHandle area = b_->Area();
  area->Populate();
  EXPECT_TRUE(area->PasteCopy(nullptr, Entry("y")));
  EXPECT_TRUE(b_->source->Find("main", "y"));
  ItemHandle folder = area->FindChild("main");
  ASSERT_TRUE(folder);
  EXPECT_TRUE(area->PasteCopy(nullptr, Entry("z")));  // finds the folder made before
  // Compares the items and not their names, so a second folder item called main in place of the
  // first would be noticed.
  EXPECT_EQ(area->FindChild("main"), folder);
  EXPECT_TRUE(b_->source->Find("main", "z"));
}

TEST_F(TransfersTest, ARefusedOfferShowsItsStoreErrorOnce) {
  // AddChild touches only the tree. The store knows no folder "gone", so it refuses the entry when
  // the paste offers it.
  ItemHandle stray = b_->Area()->AddChild("gone", nullptr, KindFactory<TestFolder>(), false, false, false);
  EXPECT_FALSE(stray->PasteCopy(nullptr, Entry("y")));
  ASSERT_EQ(prompts_.shown.size(), 1u);
  EXPECT_EQ(prompts_.shown[0].text, "Invalid folder name or folder limit reached");
}

TEST_F(TransfersTest, AnAddInFileNamedWithTwoPointsIsRefusedBeforeAnythingIsRead) {
  b_->source->folders["dest"];
  ItemHandle dest = Folder(b_, "dest");
  ItemHandle file = from_->AddChild("game.1.tba", nullptr, KindFactory<TestEntry>(), false, false, false);
  // A read of this file would fail as well, but with another message. Getting the message about
  // the name therefore proves that the name is checked before the read.
  a_->source->failRead = "game.1.tba";
  EXPECT_FALSE(ExchangeCopyAddInFile(nullptr, *file, dest));
  EXPECT_EQ(prompts_.shown.back().text, "Filenames with . are not allowed");
  EXPECT_EQ(b_->source->writes, 0);
}

// The children are taken in the order x, y, z. x is already copied when y fails to be read and it
// stays copied; z is not tried.
TEST_F(TransfersTest, AChildrenCopyStopsAtTheFirstFailure) {
  b_->source->folders["dest"];
  ItemHandle dest = Folder(b_, "dest");
  a_->source->failRead = "y";
  EXPECT_FALSE(ExchangeCopyChildren(nullptr, *from_, dest));
  EXPECT_TRUE(b_->source->Find("dest", "x"));
  EXPECT_FALSE(b_->source->Find("dest", "z"));
}

// A transfer ends its dialog exactly once whatever happens. An empty set counts as success, and a
// failed paste is reported as kOperationCancel although nobody cancelled.
TEST_F(TransfersTest, TransfersEndTheirDialogAndStopAtTheFirstFailedPaste) {
  b_->source->folders["dest"];
  ItemHandle dest = Folder(b_, "dest");
  RecordingDialog empty;
  ItemSet none;
  none.SetMode(TransferMode::Copy);
  EXPECT_TRUE(none.TransferTo(&empty, dest));
  EXPECT_EQ(empty.ends, std::vector<int>{kOperationOk});

  a_->source->failRead = "y";
  RecordingDialog dialog;
  ItemSet three;
  three.SetMode(TransferMode::Copy);
  for (const char* name : {"x", "y", "z"}) three.Add(Entry(name));
  EXPECT_FALSE(dest->ReceivePackage(&dialog, three));
  EXPECT_TRUE(b_->source->Find("dest", "x"));
  EXPECT_FALSE(b_->source->Find("dest", "z"));
  EXPECT_EQ(dialog.ends, std::vector<int>{kOperationCancel});
}

// Counts the moves pasted into it.
class MoveCountingFolder : public TestFolder {
 public:
  using TestFolder::TestFolder;
  // Only counts and reports success. Neither store nor tree changes, so y is still in main for the
  // second half of the test.
  bool PasteMove(LinkOperationDialog*, const ItemHandle&) override {
    ++moves;
    return true;
  }
  int moves = 0;
};

TEST_F(TransfersTest, AMoveInsideOneSourceUsesPasteMoveAndAcrossSourcesCopiesThenDeletes) {
  a_->source->folders["other"];
  ItemHandle other = a_->Area()->AddChild("other", nullptr, KindFactory<MoveCountingFolder>(), false, false, false);
  {
    // The block ends this set before y is cut again below, because a set in Move mode removes its
    // cut marks when it is destroyed.
    ItemSet cut;
    cut.SetMode(TransferMode::Move);
    cut.Add(Entry("y"));
    EXPECT_TRUE(cut.TransferTo(nullptr, other));
    EXPECT_EQ(static_cast<MoveCountingFolder*>(other.get())->moves, 1);
  }
  b_->source->folders["dest"];
  ItemHandle dest = Folder(b_, "dest");
  ItemSet cut;
  cut.SetMode(TransferMode::Move);
  cut.Add(Entry("y"));
  // Holds the item across the transfer, so that its parent can still be asked for after it has
  // left the tree.
  ItemHandle y = Entry("y");
  EXPECT_TRUE(cut.TransferTo(nullptr, dest));
  EXPECT_TRUE(b_->source->Find("dest", "y"));
  EXPECT_FALSE(a_->source->Find("main", "y"));
  EXPECT_FALSE(from_->FindChild("y"));
  EXPECT_FALSE(y->GetParent());
}

// A skipped paste returns true, so success alone must not lead to the delete: y would be lost, as
// its 8 bytes were not written anywhere. Both sides keep their own version.
TEST_F(TransfersTest, AMoveAnsweredWithSkipKeepsTheSource) {
  b_->source->folders["main"]["y"] = {ByteVector(4, 0x22), 1, false};
  ItemHandle dest = Folder(b_, "main");
  prompts_.answers = {kAnswerSkip};
  ItemSet cut;
  cut.SetMode(TransferMode::Move);
  cut.Add(Entry("y"));
  EXPECT_TRUE(cut.TransferTo(nullptr, dest));
  EXPECT_EQ(a_->source->Find("main", "y")->data, ByteVector(8, 0xBB));
  EXPECT_EQ(b_->source->Find("main", "y")->data, ByteVector(4, 0x22));
  EXPECT_TRUE(from_->FindChild("y"));
}

// The item leaves its parent only after the store has deleted the variable. ghost exists in the
// tree alone and stays; z exists in both and goes.
TEST_F(TransfersTest, AFailedDeleteLeavesTheItemInItsParent) {
  ItemHandle ghost = from_->AddChild("ghost", nullptr, KindFactory<TestEntry>(), false, false, false);
  DeleteTransferredItem(ghost);  // the store has no such variable: Delete fails
  EXPECT_EQ(ghost->GetParent(), from_);
  DeleteTransferredItem(Entry("z"));
  EXPECT_FALSE(from_->FindChild("z"));
}

TEST_F(TransfersTest, CancelDuringANestedOperationIsClearedByTheInnerScope) {
  RecordingDialog dialog;
  {
    OperationScope outer(&dialog);
    {
      OperationScope inner(&dialog);
      // Stands for a cancel that arrives while the inner operation runs. It must be gone when the
      // inner scope has closed, or the outer operation would see a cancel not meant for it.
      OperationCancelRequested = 1;
      inner.Succeed();
    }
    EXPECT_EQ(OperationCancelRequested, 0);
    EXPECT_TRUE(dialog.ends.empty());  // only the outermost scope ends the dialog
    outer.Succeed();
  }
  EXPECT_EQ(dialog.ends, std::vector<int>{kOperationOk});
  EXPECT_TRUE(LinkCancelRequested() == false);
}

TEST_F(TransfersTest, ItemSetOperationsAndTheCutMark) {
  EventLog log(hub_.get(), {ItemEvent::kCutMarkRemoved});
  {
    ItemSet set;
    set.SetMode(TransferMode::Move);
    set.Add(Entry("x"));
    set.Add(Entry("y"));
    // The second x must not count. After a single Remove one item is left, y, and only one removal
    // of x is logged.
    set.Add(Entry("x"));
    EXPECT_TRUE(set.Contains(Entry("x")));
    EXPECT_TRUE(set.AnyBelow(ItemHandle(a_)));
    EXPECT_FALSE(set.AnyBelow(ItemHandle(b_)));
    EXPECT_EQ(set.SourcePlace(), a_->source.get());
    EXPECT_TRUE(set.CanMoveAll());
    set.Remove(Entry("x"));
    EXPECT_EQ(log.events, std::vector<std::string>{"23 x"});
    EXPECT_EQ(set.Items().size(), 1u);
  }
  // Nothing removed y explicitly: closing the block destroyed the set, and that took the mark off
  // y.
  EXPECT_EQ(log.events, (std::vector<std::string>{"23 x", "23 y"}));
  ItemSet below;
  below.Add(Entry("x"));
  // This set mixes two handhelds, so RemoveBelow has one item to drop, x under a_, and one to
  // keep.
  below.Add(ItemHandle(b_));
  below.RemoveBelow(ItemHandle(a_));
  EXPECT_EQ(below.Items(), std::vector<ItemHandle>{ItemHandle(b_)});
}

TEST_F(TransfersTest, AcceptanceByKindTagAndWritability) {
  b_->source->folders["dest"];
  ItemHandle dest = Folder(b_, "dest");
  ItemHandle area = b_->Area();
  EXPECT_TRUE(dest->CanAccept(Entry("x")));
  EXPECT_FALSE(dest->CanAccept(from_));            // a folder into a folder: no
  EXPECT_TRUE(area->CanAccept(from_));             // a folder of the same tag onto an area
  EXPECT_TRUE(area->CanAccept(ItemHandle(a_)));    // a whole virtual handheld
  EXPECT_TRUE(area->AcceptsMove(from_));
  // An area takes an entry as a copy but not as a move; a folder is accepted both ways.
  EXPECT_FALSE(area->AcceptsMove(Entry("x")));
  EXPECT_TRUE(b_->CanAccept(area));
  // An entry goes onto a handheld or an area of its kind, into its folder's name there.
  EXPECT_TRUE(b_->CanAccept(Entry("x")));
  EXPECT_TRUE(area->CanAccept(Entry("x")));
  ItemSet package;
  EXPECT_FALSE(ExchangeCanDropOrPaste(package, dest));  // empty
  package.Add(Entry("x"));
  EXPECT_TRUE(ExchangeCanDropOrPaste(package, dest));
  // CanAccept judges what kind of item may go where. This check also looks at where the package
  // comes from, and refuses a paste into the folder that already holds x.
  EXPECT_FALSE(ExchangeCanDropOrPaste(package, from_));  // already there
  const AcceptanceRule& computer = ExchangeAcceptanceRule(Receiver::ComputerFolder);
  EXPECT_TRUE(computer.anyTagKinds & (1u << 16));
  EXPECT_FALSE(computer.anyTagKinds & (1u << 5));
}

}}  // namespace
