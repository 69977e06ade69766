// Naming rules, renames, conflict questions and their remembered answers, store error texts.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/model/item_names.h"
#include "app/model/settings.h"
#include "test_places.h"

namespace { inline namespace TLX_UNITY_ID {

using NamesTest = PlacesTest;

// Some names break two rules at once, and the text they get shows which check speaks first: ".a:b"
// has a leading point and a colon, and must be reported for the point.
TEST_F(NamesTest, ComputerNameRulesInTheirOrder) {
  // The literal "a\x01" stands apart from "b" because a hex escape takes in every hex digit that
  // follows; written as one, "\x01b" would be the single character 0x1B.
  const std::pair<std::string, const char*> refused[] = {
      {".x", "Name may not start with '.'"},        {".a:b", "Name may not start with '.'"},
      {"..", "Name may not start with '.'"},        {"a:b", "Name may not contain \\/:*?\"<>|"},
      {"a/b", "Name may not contain \\/:*?\"<>|"},  {"a\"b", "Name may not contain \\/:*?\"<>|"},
      {"a\x01" "b", "Name may not contain \\/:*?\"<>|"}, {"   ", "Name may not be blank"},
      {"", "Name may not be blank"},
  };
  for (const auto& [name, message] : refused) {
    // Emptied for each name, so the count of one below belongs to this name alone.
    prompts_.shown.clear();
    EXPECT_FALSE(ExchangeCheckItemName(name)) << name;
    // ASSERT rather than EXPECT, because the next lines index shown[0], which does not exist when
    // nothing was reported.
    ASSERT_EQ(prompts_.shown.size(), 1u) << name;
    EXPECT_EQ(prompts_.shown[0].title, "Invalid Name");
    EXPECT_EQ(prompts_.shown[0].text, message) << name;
  }
  prompts_.shown.clear();
  // Spaces are refused only when the name holds nothing else. The last name ends in two UTF-8
  // bytes above 0x7F; where char is signed these are negative, so a plain "below 0x20" test for
  // control characters would wrongly refuse it.
  for (const char* passes : {" a", "a ", "a b", "caf\xC3\xA9"}) EXPECT_TRUE(ExchangeCheckItemName(passes)) << passes;
  EXPECT_TRUE(prompts_.shown.empty());
}

// ".\x80" offends both sets of rules and must get the handheld text, which proves the order. ".x"
// passes the handheld rule and is then stopped by the computer rule about the leading point.
TEST_F(NamesTest, TheHandheldRuleRunsBeforeTheComputerRules) {
  EXPECT_TRUE(ExchangeCheckHandheldName("Calc 42"));
  EXPECT_FALSE(ExchangeCheckHandheldName(".\x80"));
  ASSERT_EQ(prompts_.shown.size(), 1u);
  EXPECT_EQ(prompts_.shown[0].text, "Tallybox's name contains an illegal character.");
  EXPECT_FALSE(ExchangeCheckHandheldName(".x"));
  EXPECT_EQ(prompts_.shown.back().text, "Name may not start with '.'");
}

// Only the last part of the path counts: "/some.dir/game" passes although its folder has a point,
// while "game.1.tba" has two points in the file name itself.
TEST_F(NamesTest, AddInFileNamesMayHoldOnePointOnly) {
  EXPECT_TRUE(ExchangeCheckAddInFileName("game.tba"));
  EXPECT_TRUE(ExchangeCheckAddInFileName("/some.dir/game"));
  EXPECT_FALSE(ExchangeCheckAddInFileName("/x/game.1.tba"));
  ASSERT_EQ(prompts_.shown.size(), 1u);
  EXPECT_EQ(prompts_.shown[0].title, "Error");
  EXPECT_EQ(prompts_.shown[0].text, "Filenames with . are not allowed");
}

TEST_F(NamesTest, FolderAndEntryRenames) {
  // Indexing the map is enough to create an empty variable. The maps are filled before Folder() is
  // called, because that populates the items from them.
  a_->source->folders["main"]["x"];
  a_->source->folders["main"]["y"];
  a_->source->folders["work"];
  ItemHandle folder = Folder(a_, "main");
  ASSERT_TRUE(folder);
  // Taken after Folder() has done its own listing, so a change below could only come from the
  // rename.
  const int lists = a_->source->listCalls;
  EXPECT_TRUE(ExchangeRenameFolder(*folder, "main"));  // unchanged: the store is not asked
  EXPECT_EQ(a_->source->listCalls, lists);
  EXPECT_FALSE(ExchangeRenameFolder(*folder, "work"));
  EXPECT_EQ(prompts_.shown.back().text, "Folder already exists");

  ItemHandle x = folder->FindChild("x");
  EXPECT_FALSE(ExchangeRenameEntry(*x, "y"));
  EXPECT_EQ(prompts_.shown.back().text, "File already exists");
  // The limit is passed up the tree: the entry asks its folder, the folder asks the area, and the
  // area asks its store. The name here has 11 characters.
  EXPECT_FALSE(ExchangeRenameEntry(*x, "toolongname"));  // past the area's 8
  EXPECT_EQ(prompts_.shown.back().text, "Name is too long");
  // A name that differs only in case is the store's to judge: here it takes it.
  EXPECT_TRUE(ExchangeRenameEntry(*x, "Y"));
  EXPECT_EQ(x->GetName(), "Y");
  EXPECT_EQ(x->GetDisplayName(), "Y");
  // The rename must reach the source and not just the item: FakeSource moves the variable to the
  // key "Y". Its map compares names byte by byte, so the existing "y" is no obstacle.
  EXPECT_TRUE(a_->source->Find("main", "Y"));
  EXPECT_GE(a_->saves, 1);
}

// Adds a settings folder of its own to the two places, for renames that also have to change the
// stored path of the last document.
class NamesWithSettingsTest : public NamesTest {
 protected:
  // The variable has to be set before BuildSettingsFolders, which derives the folders from it. The
  // reset before that drops settings state left by an earlier test.
  void SetUp() override {
    NamesTest::SetUp();
    ASSERT_TRUE(home_.isValid());
    qputenv("XDG_DATA_HOME", home_.path().toUtf8());
    ResetSettingsForTest();
    BuildSettingsFolders("RX-TL4");
  }
  void TearDown() override {
    ResetSettingsForTest();
    NamesTest::TearDown();
  }
  // Deletes its folder when the fixture is destroyed, which is after TearDown. Each test gets a
  // new fixture and so starts without old settings files.
  QTemporaryDir home_;
};

// A computer folder's store: renames the file it is asked about.
class RenamingStore : public MainMemoryArea {
 public:
  using MainMemoryArea::MainMemoryArea;
  // Agrees without touching the disk, so a test sees only what the rename does to the item and to
  // the settings.
  bool Rename(StoreItem*, const std::string&) override { return true; }
};

// Renaming an image that is not the active one must leave the stored path alone, renaming the
// active one must carry the path along, and a refused rename must change nothing. The ending is
// kept: "d" becomes "d.vtb".
TEST_F(NamesWithSettingsTest, RenamingTheActiveImageKeepsLastDocumentPath) {
  // The place's parent store stands for the computer folder that holds the files.
  class Folder : public TestHub {
   public:
    using TestHub::TestHub;
    // The store is a member of the hub, so the pointer given out is good for as long as the hub
    // lives.
    DataStore* GetStore() override { return &store; }
    RenamingStore store{std::make_shared<FakeSource>()};
  };
  ItemHandle folder(new Folder(&document_, nullptr, "home", nullptr));
  ItemHandle active = folder->AddChild("a.vtb", nullptr, KindFactory<TestPlace>(), false, false, false);
  ItemHandle other = folder->AddChild("b.vtb", nullptr, KindFactory<TestPlace>(), false, false, false);
  // TestPlace builds its path as "/home/user/" plus its name, so this text is exactly the path of
  // the item "a.vtb" and makes it the active one.
  WriteLastDocumentPath("/home/user/a.vtb");
  ASSERT_TRUE(ExchangeIsLastDocument("/home/user/a.vtb"));
  EXPECT_TRUE(ExchangeRenameVirtualHandheld(*other, "c"));
  EXPECT_EQ(ReadLastDocumentPath(), "/home/user/a.vtb");
  EXPECT_TRUE(ExchangeRenameVirtualHandheld(*active, "d"));
  EXPECT_EQ(active->GetName(), "d.vtb");
  EXPECT_EQ(ReadLastDocumentPath(), "/home/user/d.vtb");
  // A name with a folder part would take the file out of its folder, so it is refused and the
  // earlier name stays.
  EXPECT_FALSE(ExchangeRenameVirtualHandheld(*active, "../x"));
  EXPECT_EQ(active->GetName(), "d.vtb");
}

using ConflictsTest = PlacesTest;

// Answers are remembered by condition. "Skip all" for locked files settles the second locked
// conflict without a question, but the conflict over an existing file still takes the next
// scripted answer.
TEST_F(ConflictsTest, SkipForAllLockedEntriesStillAsksAboutExistingOnes) {
  ConflictScope scope(false);
  prompts_.answers = {kAnswerSkipAll, kAnswerOverwrite};
  EXPECT_EQ(ExchangeConflictPrompt(*a_, nullptr, b_, kOfferLocked), kAnswerSkipAll);
  EXPECT_EQ(prompts_.shown.back().dialog, kDialogLocked);
  EXPECT_EQ(prompts_.shown.back().title, "Locked File");
  // The third argument is quoted as the file and the first as the place that holds it.
  EXPECT_EQ(prompts_.shown.back().text, "Can't overwrite locked file \"b.vtb\" in \"a.vtb\"");
  EXPECT_EQ(ExchangeConflictPrompt(*a_, nullptr, b_, kOfferLocked), kAnswerSkipAll);
  EXPECT_EQ(prompts_.shown.size(), 1u);
  EXPECT_EQ(ExchangeConflictPrompt(*a_, nullptr, b_, kOfferExists), kAnswerOverwrite);
  EXPECT_EQ(prompts_.shown.back().title, "Overwrite Existing File?");
  EXPECT_EQ(prompts_.shown.back().text, "Overwrite file \"b.vtb\" in \"a.vtb\"?");
}

TEST_F(ConflictsTest, OverwriteForAllIsRememberedPerConditionAndOnlyWithApplyToAll) {
  ConflictScope scope(false);
  // Four answers serve five calls. The plain Overwrite settles one conflict, OverwriteAll settles
  // the second and is reused for the third, and the two skips go to the other conditions, which
  // the remembered answer does not cover.
  prompts_.answers = {kAnswerOverwrite, kAnswerOverwriteAll, kAnswerSkip, kAnswerSkip};
  EXPECT_EQ(ExchangeConflictPrompt(*a_, nullptr, b_, kOfferExists), kAnswerOverwrite);
  EXPECT_EQ(ExchangeConflictPrompt(*a_, nullptr, b_, kOfferExists), kAnswerOverwriteAll);  // asked again
  EXPECT_EQ(ExchangeConflictPrompt(*a_, nullptr, b_, kOfferExists), kAnswerOverwriteAll);  // remembered
  EXPECT_EQ(ExchangeConflictPrompt(*a_, nullptr, b_, kOfferNoAccess), kAnswerSkip);
  EXPECT_EQ(prompts_.shown.back().title, "Overwrite File In Use?");
  EXPECT_EQ(ExchangeConflictPrompt(*a_, nullptr, b_, kOfferProtected), kAnswerSkip);
  EXPECT_EQ(prompts_.shown.back().title, "Overwrite Used File?");
  EXPECT_EQ(prompts_.shown.size(), 4u);
}

// No answers are scripted for the quiet part, so a question there would fail the test inside
// ScriptedPrompts as well as in the check on the shown list.
TEST_F(ConflictsTest, AQuietScopeAsksNothingAndASecondOperationAsksAgain) {
  {
    ConflictScope quiet(true);
    EXPECT_EQ(ExchangeConflictPrompt(*a_, nullptr, b_, kOfferExists), kAnswerOverwriteAll);
    // Locked and reserved names are skipped in a quiet scope, whereas the existing, in-use and
    // protected conditions are overwritten.
    EXPECT_EQ(ExchangeConflictPrompt(*a_, nullptr, b_, kOfferLocked), kAnswerSkipAll);
    EXPECT_EQ(ExchangeConflictPrompt(*a_, nullptr, b_, kOfferNoAccess), kAnswerOverwriteAll);
    EXPECT_EQ(ExchangeConflictPrompt(*a_, nullptr, b_, kOfferProtected), kAnswerOverwriteAll);
    EXPECT_EQ(ExchangeConflictPrompt(*a_, nullptr, b_, kEntryReserved), kAnswerSkipAll);
    {
      // The inner scope is not quiet, yet it gets the outer answer. Its end must not clear the
      // answers either, which the check after this block confirms.
      ConflictScope nested(false);  // shares the answers
      EXPECT_EQ(ExchangeConflictPrompt(*a_, nullptr, b_, kOfferExists), kAnswerOverwriteAll);
    }
    EXPECT_EQ(ExchangeRememberedAnswer(kConditionExists), kAnswerOverwriteAll);
    EXPECT_TRUE(prompts_.shown.empty());
  }
  // The answers last as long as the outermost scope. With the count back at zero, the next scope
  // starts with none and has to ask.
  EXPECT_EQ(ConflictNestingCount(), 0);
  ConflictScope next(false);
  prompts_.answers = {kAnswerCancel};
  EXPECT_EQ(ExchangeConflictPrompt(*a_, nullptr, b_, kOfferExists), kAnswerCancel);
  EXPECT_EQ(prompts_.shown.size(), 1u);
}

TEST_F(ConflictsTest, UnknownConditionsReservedNamesAndNoConflict) {
  ConflictScope scope(false);
  // Condition 0 means there is no conflict, and a missing item leaves nothing to ask about; both
  // go on without a question.
  EXPECT_EQ(ExchangeConflictPrompt(*a_, nullptr, b_, 0), kAnswerGoOn);
  EXPECT_EQ(ExchangeConflictPrompt(*a_, nullptr, nullptr, kOfferExists), kAnswerGoOn);
  EXPECT_TRUE(prompts_.shown.empty());
  prompts_.answers = {kAnswerOverwrite, kAnswerSkip};
  // A condition without a text of its own is still put to the user, in the overwrite dialog with
  // an empty title. The number is shown in hex: 0x20 appears as "20", not "32".
  EXPECT_EQ(ExchangeConflictPrompt(*a_, nullptr, b_, 0x20), kAnswerOverwrite);
  EXPECT_EQ(prompts_.shown.back().dialog, kDialogOverwrite);
  EXPECT_EQ(prompts_.shown.back().title, "");
  EXPECT_EQ(prompts_.shown.back().text, "Unknown variable condition 20");
  EXPECT_EQ(ExchangeConflictPrompt(*a_, nullptr, b_, kEntryReserved), kAnswerSkip);
  EXPECT_EQ(prompts_.shown.back().dialog, kDialogReserved);
  EXPECT_EQ(prompts_.shown.back().text, "\"b.vtb\" is a reserved name");
}

TEST_F(ConflictsTest, AQuestionClosedWithoutAButtonCancels) {
  ConflictScope scope(false);
  // 0 and 99 match no button. Overwrite is a real answer, but not one the locked question offers,
  // so all three end as Cancel.
  prompts_.answers = {0, 99, kAnswerOverwrite};
  EXPECT_EQ(ExchangeConflictPrompt(*a_, nullptr, b_, kOfferExists), kAnswerCancel);
  EXPECT_EQ(ExchangeConflictPrompt(*a_, nullptr, b_, kOfferExists), kAnswerCancel);
  // The locked question has no Overwrite button.
  EXPECT_EQ(ExchangeConflictPrompt(*a_, nullptr, b_, kOfferLocked), kAnswerCancel);
}

// An unknown code is printed as two lowercase hex digits, with a leading zero where needed: 3
// gives "03" and 0xFF gives "ff".
TEST_F(ConflictsTest, MemoryErrorTexts) {
  const std::pair<int, const char*> cases[] = {
      {1, "Insufficient space"},
      {2, "File limit reached"},
      {4, "Invalid folder name or folder limit reached"},
      {3, "Unknown memory error 03"},
      {0xFF, "Unknown memory error ff"},
  };
  for (const auto& [code, text] : cases) {
    ExchangeMemoryErrorText(nullptr, static_cast<EntryStatus>(code));
    EXPECT_EQ(prompts_.shown.back().title, "Error");
    EXPECT_EQ(prompts_.shown.back().text, text);
  }
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

// An image file item, named by its full path; its store may refuse the new name.
class TestImage : public TestEntry {
 public:
  using TestEntry::TestEntry;
  int GetKind() override { return static_cast<int>(ExchangeItemKind::Image); }
  // The item's name is already the full path, so it serves as the path too; TestEntry would answer
  // with an empty one.
  std::string GetPath() override { return GetName(); }
  // TestEntry takes its limit from the parent and gives 0 without one. This image has no parent,
  // so it needs a limit of its own.
  int GetMaxNameLength() override { return kMaxFileNameLength; }
  DataStore* GetStore() override { return &store; }
  class Store : public RenamingStore {
   public:
    using RenamingStore::RenamingStore;
    bool Rename(StoreItem*, const std::string&) override { return accept; }
    // Switched by the test between renames, to play a store that refuses and then one that agrees.
    bool accept = true;
  } store{std::make_shared<FakeSource>()};
};

// Works on real files, since the rename has to keep disk and item in step: a taken name, a name
// with a folder part and a refusing store must each leave the old file in place.
TEST_F(NamesTest, AnImageRenameNeverReplacesAFileAndIsUndoneWhenItsStoreRefuses) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string dir = folder.path().toStdString();
  // The file is closed when the QFile goes out of scope, so the text is on disk once the call
  // returns. A failed ASSERT leaves only the lambda, not the test.
  auto touch = [](const std::string& path, const char* text) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  };
  // The two files differ in content, so reading "taken.mcs" back shows whether the refused rename
  // replaced it.
  touch(dir + "/old.mcs", "image");
  touch(dir + "/taken.mcs", "other");
  ItemHandle image(new TestImage(&document_, nullptr, dir + "/old.mcs", nullptr));
  EXPECT_FALSE(ExchangeRenameImageFile(*image, "taken"));
  EXPECT_EQ(prompts_.shown.back().text, "File already exists");
  QFile taken(QString::fromStdString(dir + "/taken.mcs"));
  ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
  EXPECT_EQ(taken.readAll(), "other");
  EXPECT_FALSE(ExchangeRenameImageFile(*image, "../escape"));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(dir + "/old.mcs")));

  // The store is a member of TestImage, which the general item handle does not know, hence the
  // cast.
  static_cast<TestImage*>(image.get())->store.accept = false;
  EXPECT_FALSE(ExchangeRenameImageFile(*image, "new"));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(dir + "/old.mcs")));
  // After a refusal neither half of the rename may remain: the old file exists and no file is left
  // under the new name.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir + "/new.mcs")));

  static_cast<TestImage*>(image.get())->store.accept = true;
  EventLog log(image.get(), {ItemEvent::kChanged});  // no root: nothing is logged, nothing breaks
  EXPECT_TRUE(ExchangeRenameImageFile(*image, "new"));
  // Folder and ending survive the rename: "new" becomes dir + "/new.mcs" as the name, while the
  // display name is the bare "new".
  EXPECT_EQ(image->GetName(), dir + "/new.mcs");
  EXPECT_EQ(image->GetDisplayName(), "new");
  EXPECT_TRUE(QFile::exists(QString::fromStdString(dir + "/new.mcs")));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir + "/old.mcs")));
}

}}  // namespace
