// The document without its window: the selection the commands act on, the pending set, the
// transfers and their announcement, the handheld prompts and the Handheld Assistant's start.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <unistd.h>

#include <fstream>

#include "app/model/exchange_document.h"
#include "app/model/home_folder.h"
#include "app/model/item_actions.h"
#include "app/model/item_kinds.h"
#include "link/exported_data.h"
#include "link/link_hooks.h"
#include "storage/image_builders.h"
#include "test_places.h"

namespace { inline namespace TLX_UNITY_ID {

// A selection as a view would give it.
class TestSelection : public SelectionSource {
 public:
  std::vector<ItemHandle> selected;
  ItemHandle container;
  int Enumerate(ItemVisitor& visitor) override {
    for (const ItemHandle& item : selected) visitor.Visit(item);
    return visitor.result;
  }
  // Walks a copy, so a visitor may change the selection, for example by removing the item it is
  // given, without breaking the loop. Enumerate walks the vector itself and so needs a visitor
  // that leaves it alone.
  int Apply(ItemVisitor& visitor) override {
    const std::vector<ItemHandle> copy = selected;
    for (const ItemHandle& item : copy) visitor.Visit(item);
    return visitor.result;
  }
  ItemHandle Container() override { return container; }
  // With nothing selected the answer is the container, which may itself be an empty handle, so
  // front() is not called on an empty vector.
  ItemHandle Item() override { return selected.empty() ? container : selected.front(); }
};

// Prompts that record the dialogs of the handheld prompts and the assistant's offer.
class DocumentPrompts : public ScriptedPrompts {
 public:
  std::vector<std::string> names;  // texts the Rename dialog opened with
  std::vector<std::string> messages;
  std::optional<std::string> newName;
  int assistantAnswer = kAssistantAddMore;
  int offers = 0;
  int operations = 0;
  // Records the text, then runs onAsk before any answer is given, so a test can change the model
  // while the dialog counts as open. An unset newName, or one that the check turns down, ends as a
  // cancelled dialog.
  std::optional<std::string> AskName(const std::string& text, int, const std::function<bool(const std::string&)>& check)
      override {
    names.push_back(text);
    if (onAsk) onAsk();
    if (newName && !check(*newName)) return std::nullopt;
    return newName;
  }
  void CancelNameQuestion() override { ++cancels; }
  void ShowInformation(std::string_view text) override { messages.emplace_back(text); }
  int OfferAssistant() override {
    ++offers;
    return assistantAnswer;
  }
  // Counts the call, then runs the work through ExchangePrompts by its qualified name, so an
  // override in ScriptedPrompts would be passed over.
  int RunOperation(const std::function<void(LinkOperationDialog*)>& work) override {
    ++operations;
    return ExchangePrompts::RunOperation(work);
  }
  std::function<void()> onAsk;
  int cancels = 0;
};

// A handheld source that reports a version of its own.
class VersionedSource : public FakeSource {
 public:
  VersionedSource(int major, int minor) : major_(major), minor_(minor) {}
  // Capped at 3, while the reported major number is not: a source made with 4, 0 answers 3 here
  // and 4 from ReportedVersionMajor, so a test can tell which of the two the code reads.
  int VersionMajor() override { return std::min(major_, 3); }
  int ReportedVersionMajor() override { return major_; }
  int ReportedVersionMinor() override { return minor_; }

 private:
  int major_, minor_;
};

class DocumentTest : public ::testing::Test {
 protected:
  // The prompts are in place before the document is made, and the home folder exists before its
  // path is handed over. If mkdir fails, the assertion leaves document_ null.
  void SetUp() override {
    LinkResetGlobals();
    ExchangeResetConflicts();
    ExchangeSetPrompts(&prompts_);
    home_ = dir_.File("home");
    ASSERT_EQ(mkdir(home_.c_str(), 0777), 0);
    document_ = std::make_unique<TLExchangeDocument>(home_);
  }
  // The document goes first, while the prompts and link globals it may use are still set up. The
  // prompts pointer is then cleared because prompts_ dies with the fixture.
  void TearDown() override {
    document_.reset();
    ExchangeSetPrompts(nullptr);
    ExchangeResetConflicts();
    LinkResetGlobals();
  }
  // Adds one variable of twelve bytes to the source before the pointer is moved away, then
  // connects. Connecting is what brings up the prompts, unless they are suspended.
  ItemHandle Handheld(std::shared_ptr<FakeSource> source, const std::string& name = "Tallybox1") {
    source->folders["main"]["x"] = FakeSource::Variable{ByteVector(12, 1)};
    ItemHandle item = document_->AddConnectedHandheld(std::move(source), name);
    item->Connect();
    return item;
  }
  // Refreshes the root to find the home by its full path, then the home itself to read its files.
  // Tests write their files before calling this, so that FindChild can see them.
  ItemHandle Home() {
    ItemHandle root = document_->ComputerRoot();
    root->Refresh();
    ItemHandle home = root->FindChild(home_);
    home->Refresh();
    return home;
  }
  // The temporary stream closes at the end of the statement, so the text is on disk when the call
  // returns.
  void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

  image_test::TempDir dir_;
  std::string home_;
  DocumentPrompts prompts_;
  std::unique_ptr<TLExchangeDocument> document_;
};

TEST_F(DocumentTest, CommandsActOnTheContextItemThenTheListsContainerAndTargetTheHandheld) {
  ItemHandle handheld = Handheld(std::make_shared<FakeSource>());
  ItemHandle memory = handheld->FindChild("Other Data");
  ItemHandle home = Home();
  // No source is set yet, so there is neither a focused item nor a target.
  EXPECT_FALSE(document_->FocusedItem());
  EXPECT_FALSE(document_->TargetPlace());

  TestSelection list, context;
  list.container = home;
  document_->SetActiveSource(&list);
  EXPECT_EQ(document_->FocusedItem(), home);  // nothing selected: the container
  EXPECT_EQ(document_->TargetPlace(), home);

  list.container = memory;  // the list shows a folder inside the handheld
  EXPECT_EQ(document_->TargetPlace(), handheld);

  // The list stays active with its container inside the handheld, so getting home as the focused
  // item shows that the context source takes precedence.
  context.selected = {home};
  document_->SetContextSource(&context);
  EXPECT_EQ(document_->CurrentSource(), &context);
  EXPECT_EQ(document_->FocusedItem(), home);
  document_->ClearContextSource(&list);  // another's clear changes nothing
  EXPECT_EQ(document_->CurrentSource(), &context);
  document_->ClearContextSource(&context);
  // The context source was cleared by its own pointer just before, which leaves the list as the
  // remaining source; clearing that too leaves none.
  document_->ClearActiveSource(&list);
  EXPECT_EQ(document_->CurrentSource(), nullptr);
}

TEST_F(DocumentTest, RemovedItemsLeaveThePendingSetAndAnEmptySetGoes) {
  WriteFile(home_ + "/a.xtb", "x");
  WriteFile(home_ + "/b.xtb", "x");
  ItemHandle home = Home();
  ItemHandle a = home->FindChild("a.xtb"), b = home->FindChild("b.xtb");
  ASSERT_TRUE(a && b);
  // Each log entry is the event's number and the item's name. This log listens for one event, so
  // the 23 below stands for kCutMarkRemoved.
  EventLog log(home.get(), {ItemEvent::kCutMarkRemoved});
  ItemSet* set = document_->NewTransferSet();
  set->SetMode(TransferMode::Move);
  set->Add(a);
  set->Add(b);
  // Taking out the first of two members leaves the same set pending with b in it; taking out b
  // empties the set, and the document then answers with null.
  home->RemoveChild(a);
  ASSERT_EQ(document_->PendingSet(), set);
  EXPECT_FALSE(set->Contains(a));
  EXPECT_EQ(log.events, std::vector<std::string>{"23 a.xtb"});
  home->RemoveChild(b);
  EXPECT_EQ(document_->PendingSet(), nullptr);  // Paste has nothing left

  // A copied set loses members below a discarded item, without cut marks.
  set = document_->NewTransferSet();
  set->SetMode(TransferMode::Copy);
  // The earlier item for this name has been removed from the home, so a new one is made by hand.
  ItemHandle c = home->CreateChild("b.xtb");
  set->Add(c);
  // The event is sent for the home, not for c, so c must leave the set because it lies below the
  // discarded item.
  home->Notify(ItemEvent::kDiscarded);
  EXPECT_EQ(document_->PendingSet(), nullptr);
}

TEST_F(DocumentTest, SuspendedPromptsLetAHandheldConnectSilentlyAndReturnAfterwards) {
  document_->SuspendHandheldPrompts();
  Handheld(std::make_shared<VersionedSource>(4, 0), "Tallybox1");
  EXPECT_TRUE(prompts_.names.empty());
  EXPECT_TRUE(prompts_.messages.empty());
  document_->ResumeHandheldPrompts();
  document_->ResumeHandheldPrompts();  // twice: still one subscription each
  // No new name is scripted, so the Rename dialog ends as cancelled and the warning still names
  // Tallybox2. A doubled subscription would show as a second entry in names or messages.
  ItemHandle second = Handheld(std::make_shared<VersionedSource>(4, 0), "Tallybox2");
  // The name file cannot be read: the Rename dialog for it, and the warning for a newer system.
  EXPECT_EQ(prompts_.names, std::vector<std::string>{"Tallybox2"});
  ASSERT_EQ(prompts_.messages.size(), 1u);
  EXPECT_EQ(prompts_.messages[0],
            "Tallybox Manager and Tallybox \"Tallybox2\" are different versions.  For full compatibility please "
            "upgrade each to the latest version.");
}

TEST_F(DocumentTest, TheVersionWarningFollowsTheReportedVersion) {
  struct Case {
    int major, minor;
    bool warns;
  };
  // Major 3 is quiet at minor 0 and 4 and warns at 5; an older 2.9 warns like a newer 4.0. For 4.0
  // the capped VersionMajor gives 3, so a check built on it would see 3.0 and stay quiet.
  for (const Case c : {Case{3, 4, false}, Case{3, 0, false}, Case{3, 5, true}, Case{4, 0, true}, Case{2, 9, true}}) {
    ItemHandle item = document_->AddConnectedHandheld(std::make_shared<VersionedSource>(c.major, c.minor), "T");
    EXPECT_EQ(ExchangeVersionWarning(*item), c.warns) << c.major << "." << c.minor;
    // Each round adds a handheld named T, so the previous one is taken out first.
    ExchangeItem::RemoveFromParent(item);
  }
}

TEST_F(DocumentTest, RenameFollowsTheDialogAndEndsWhenTheItemGoes) {
  WriteFile(home_ + "/work.xtb", "x");
  ItemHandle home = Home();
  ItemHandle file = home->FindChild("work.xtb");
  ASSERT_TRUE(file);
  // A name is ready, so the refusal below does not come from a dialog left without an answer.
  prompts_.newName = "other";
  // The item goes while the dialog is open: it ends as cancelled and nothing is renamed.
  prompts_.onAsk = [&] { home->RemoveChild(file); };
  EXPECT_FALSE(ExchangeRenameItem(file));
  EXPECT_EQ(prompts_.cancels, 1);
  // The handle keeps the removed item alive, so its name can still be read.
  EXPECT_EQ(file->GetName(), "work.xtb");

  // Which names keep still.
  struct RenamableSource : FakeSource {
    // The source permits renaming, so the refusals below come from the names MAIN and Library: the
    // same item may be renamed once it is called work.
    bool CanRename() override { return true; }
  };
  ItemHandle handheld = Handheld(std::make_shared<RenamableSource>());
  ItemHandle memory = handheld->FindChild("Other Data");
  memory->Refresh();
  ItemHandle main = memory->FindChild("main");
  ASSERT_TRUE(main);
  main->SetName("MAIN");
  EXPECT_FALSE(ExchangeCanRenameItem(*main));
  main->SetName("Library");
  EXPECT_FALSE(ExchangeCanRenameItem(*main));
  main->SetName("work");
  EXPECT_TRUE(ExchangeCanRenameItem(*main));
}

TEST_F(DocumentTest, ATransferEndedWellIsAnnouncedAndStartsTheAssistantOnce) {
  int runs = 0;
  document_->SetAssistantRunner([&] { ++runs; });
  WriteFile(home_ + "/one.xtb", "x");
  WriteFile(home_ + "/two.xtb", "x");
  ItemHandle home = Home();
  ItemHandle assistant = document_->AssistantFolder();
  ASSERT_TRUE(assistant);
  // Listens on the folder that receives the files, since the end of a transfer is announced for
  // the target; the 11 below is the number of that event.
  EventLog log(assistant.get(), {ItemEvent::kTransferEnded});
  prompts_.assistantAnswer = kAssistantStart;

  // The first transfer into the empty folder offers to start; the assistant runs after the
  // announcement, once.
  ASSERT_TRUE(document_->CopyItemTo(home->FindChild("one.xtb"), assistant, false));
  EXPECT_EQ(prompts_.offers, 1);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(log.events, std::vector<std::string>{"11 " + assistant->GetName()});
  EXPECT_TRUE(assistant->FindChild("one.xtb"));
  // Sends the announcement again by hand. The start asked for by the first transfer has been used
  // up, so the runner is not called a second time.
  assistant->Notify(ItemEvent::kTransferEnded);
  EXPECT_EQ(runs, 1);

  // The folder is no longer empty: no offer.
  ASSERT_TRUE(document_->CopyItemTo(home->FindChild("two.xtb"), assistant, false));
  EXPECT_EQ(prompts_.offers, 1);
  EXPECT_EQ(runs, 1);

  // A transfer that fails is not announced.
  WriteFile(home_ + "/gone.xtb", "x");
  // The home was read before this file was written, so its item is made by hand. Deleting the file
  // afterwards leaves an item whose copy must fail.
  ItemHandle gone = home->CreateChild("gone.xtb");
  ASSERT_EQ(unlink((home_ + "/gone.xtb").c_str()), 0);
  log.events.clear();
  EXPECT_FALSE(document_->CopyItemTo(gone, assistant, false));
  EXPECT_TRUE(log.events.empty());
  // The failed copy went through RunOperation as well, which makes three with the two that
  // succeeded.
  EXPECT_EQ(prompts_.operations, 3);
}

TEST_F(DocumentTest, PathsAreFoundBelowTheComputerRootElseMadeByThePathRoot) {
  WriteFile(home_ + "/a.xtb", "x");
  ItemHandle home = Home();
  // The handle equals the child already in the tree, so no second item is made for the same file.
  EXPECT_EQ(document_->FindItemForPath(home_ + "/a.xtb"), home->FindChild("a.xtb"));
  WriteFile(dir_.File("elsewhere.xtb"), "x");
  ItemHandle other = document_->FindItemForPath(dir_.File("elsewhere.xtb"));
  ASSERT_TRUE(other);
  // The new item hangs two levels below the path root, with one folder item between them.
  EXPECT_EQ(other->GetParent()->GetParent(), document_->PathRoot());
  EXPECT_FALSE(document_->FindItemForPath(""));
  EXPECT_FALSE(document_->FindItemForPath(dir_.File("notes.txt")));

  EventLog log(document_->ComputerRoot().get(), {ItemEvent::kActivated});
  document_->SetActiveImage(other);
  EXPECT_EQ(log.events, std::vector<std::string>{"9 elsewhere.xtb"});
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

TEST_F(DocumentTest, TheAssistantsFilesGoOntoAHandheldAndTimesAreFormatted) {
  // The test keeps its own pointer to the source, so it can look at the stored data after the
  // transfer.
  auto source = std::make_shared<FakeSource>();
  ItemHandle handheld = Handheld(source);
  ItemHandle assistant = document_->AssistantFolder();
  ASSERT_TRUE(assistant);
  ASSERT_TRUE(WriteExportedDataFile(assistant->GetPath() + "/v.xtb", kTagMainMemory, "main", "y",
                                    VariableDescription{"main", "y", 4, 1, false}.ToBytes(), ByteVector{1, 2, 3, 4}));
  // The file was written without the folder item knowing, so the children must count as unread
  // before Populate reads them again.
  assistant->ResetChildrenRead();
  assistant->Populate();
  ASSERT_TRUE(document_->CopyItemTo(assistant, handheld, true));
  ASSERT_TRUE(source->Find("main", "y"));
  EXPECT_EQ(source->Find("main", "y")->data, (ByteVector{1, 2, 3, 4}));

  const char* zone = getenv("TZ");
  // Copied into a string because a later setenv may invalidate the pointer that getenv returned.
  const std::string oldZone = zone ? zone : "";
  setenv("TZ", "UTC", 1);
  tzset();
  // 86400 seconds are one full day and 3661 are one hour, one minute and one second, hence
  // 01:01:01 on the second day.
  EXPECT_EQ(ExchangeFormatTime(86400 + 3661, "%Y-%m-%d %H:%M:%S"), "1970-01-02 01:01:01");
  EXPECT_EQ(ExchangeFormatTime(0, nullptr), "");
  // A missing format and one whose result runs to 200 characters both give an empty string.
  EXPECT_EQ(ExchangeFormatTime(0, std::string(200, 'x').c_str()), "");
  // Whether TZ was set at all is told by the pointer, not by the text: an empty TZ is not the same
  // as an unset one. The closing tzset makes the restored zone take effect.
  if (zone) {
    setenv("TZ", oldZone.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

TEST_F(DocumentTest, ClearingTheAssistantFolderKeepsTheItemsOfFilesThatStay) {
  ItemHandle assistant = document_->AssistantFolder();
  ASSERT_TRUE(assistant);
  EXPECT_FALSE(assistant->CanDelete());  // nothing to clear
  WriteFile(assistant->GetPath() + "/a.xtb", "x");
  WriteFile(assistant->GetPath() + "/b.xtb", "x");
  assistant->ResetChildrenRead();
  assistant->Populate();
  ASSERT_TRUE(assistant->FindChild("b.xtb"));
  EXPECT_TRUE(assistant->CanDelete());
  // b.xtb cannot be deleted (gone from under its item): its item stays, and the answer says so.
  ASSERT_EQ(unlink((assistant->GetPath() + "/b.xtb").c_str()), 0);
  EXPECT_FALSE(assistant->Delete());
  // The failure for b.xtb does not bring a.xtb back: both its item and its file are gone.
  EXPECT_FALSE(assistant->FindChild("a.xtb"));
  EXPECT_TRUE(assistant->FindChild("b.xtb"));
  EXPECT_NE(access((assistant->GetPath() + "/a.xtb").c_str(), F_OK), 0);
}

TEST_F(DocumentTest, ARevealedItemIsPutBackAndSelected) {
  WriteFile(home_ + "/a.xtb", "x");
  ItemHandle home = Home();
  ItemHandle file = home->FindChild("a.xtb");
  EventLog log(home.get(), {ItemEvent::kDiscarded, ItemEvent::kRemoved, ItemEvent::kAdded,
                            ItemEvent::kChildrenChanged, ItemEvent::kSelectNode});
  ExchangeRevealItem(file);
  // The order matters: the file is taken out and put back, the changed children are reported, and
  // the selection comes last, when the item is in the tree again.
  EXPECT_EQ(log.events, (std::vector<std::string>{"24 a.xtb", "1 a.xtb", "0 a.xtb", "7 Computer", "17 a.xtb"}));
  EXPECT_EQ(file->GetParent(), home);
}

}}  // namespace
