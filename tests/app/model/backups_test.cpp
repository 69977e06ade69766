// Backups into the home folder's "Backups" folder and restores from them, through the items,
// with a handheld answering through an image file's source, and the recent-backups list.
#include "app/model/backups.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/model/exchange_document.h"
#include "app/model/item_kinds.h"
#include "link/link_hooks.h"
#include "link/virtual_image_source.h"
#include "storage/image_fixture.h"
#include "test_places.h"

namespace { inline namespace TLX_UNITY_ID {

namespace fs = std::filesystem;

// Backs up and restores handhelds through the items and compares what comes back with what went
// in, variable by variable and document by document. A handheld is an image file behind a
// VirtualImageSource or, where its version, its erasing or bad data matter, a source held in
// memory. The user's answers wait in two queues; an empty queue answers as Cancel does, so a test
// fills in just the questions it wants answered. Backup names come from the handheld's name and
// the minute of the time passed in, which is why the time zone is fixed.
class ScriptedBackupPrompts : public BackupPrompts {
 public:
  std::deque<std::optional<std::string>> backups;
  std::deque<std::optional<int>> choices;
  std::vector<std::string> folders;
  int eraseQuestions = 0;
  std::optional<std::string> ChooseBackup(const std::string& folder) override {
    folders.push_back(folder);
    if (backups.empty()) return std::nullopt;
    auto answer = backups.front();
    backups.pop_front();
    return answer;
  }
  std::optional<int> AskEraseChoice() override {
    ++eraseQuestions;
    if (choices.empty()) return std::nullopt;
    auto answer = choices.front();
    choices.pop_front();
    return answer;
  }
};

// A handheld of a chosen system version that records being erased.
class VersionedSource : public FakeSource {
 public:
  explicit VersionedSource(int version) : version_(version) {}
  int VersionMajor() override { return version_; }
  // Empties the folders and counts the call, so a test can also prove that nothing was erased.
  bool EraseAllData() override {
    ++erased;
    folders.clear();
    return true;
  }
  int erased = 0;

 private:
  int version_;
};

class BackupsTest : public VirtualImageTest {
 protected:
  void SetUp() override {
    VirtualImageTest::SetUp();
    LinkResetGlobals();
    ExchangeResetConflicts();
    ExchangeSetPrompts(&prompts_);
    // Names are built from local time. In UTC the time 1773480420 is 09:27:00 on 03-14-2026 on any
    // machine; tzset makes the C library read the changed variable.
    setenv("TZ", "UTC", 1);
    tzset();
    home_ = dir_.File("home");
    ASSERT_EQ(mkdir(home_.c_str(), 0777), 0);
    document_ = std::make_unique<TLExchangeDocument>(home_);
    commands_ = std::make_unique<BackupCommands>(*document_, backupPrompts_);
  }
  void TearDown() override {
    commands_.reset();
    document_.reset();
    ExchangeSetPrompts(nullptr);
    ExchangeResetConflicts();
    LinkResetGlobals();
    VirtualImageTest::TearDown();
  }
  // A virtual handheld file with every type of variable and a document.
  void SaveHandheld(const std::string& path, bool filled) {
    VirtualImage image;
    ASSERT_TRUE(image.ResetMemory());
    if (filled) {
      // FillImage is given no image, so it has to stand between ResetMemory and SaveToFile, while
      // this one is in place.
      image_test::FillImage();
      ASSERT_EQ(image.CreateDocument("doc.NBK"), 0);
      ASSERT_EQ(image.CreateMember("doc.NBK\\m1"), 0);
    }
    // Success is 1 here but 0 for the two creating calls above.
    ASSERT_EQ(image.SaveToFile(path.c_str()), 1);
    image.Discard();
  }
  ItemHandle Connect(const std::string& file, const std::string& name) {
    return document_->AddConnectedHandheld(VirtualImageSource::ForFile(file), name);
  }
  // Every variable of a place's main memory ("folder\name" and bytes).
  static std::map<std::string, ByteVector> Variables(const ItemHandle& place) {
    std::map<std::string, ByteVector> out;
    // Refreshes at each level, so the map shows the place as it is now and can be taken again
    // after a restore.
    place->Refresh();
    ItemHandle memory = place->FindChild("Other Data");
    if (!memory) return out;
    memory->Refresh();
    for (const ItemHandle& folder : memory->Children()) {
      folder->Refresh();
      for (const ItemHandle& entry : folder->Children()) {
        ByteVector bytes;
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed read is noted
        // here and the entry still gets into the map.
        EXPECT_TRUE(entry->ReadEntry(nullptr, &bytes)) << entry->GetName();
        out[folder->GetName() + "\\" + entry->GetName()] = bytes;
      }
    }
    return out;
  }
  static std::vector<std::string> Documents(const std::string& path) {
    VirtualImage image;
    McsImageSelection keep;
    EXPECT_TRUE(image.LoadFromFile(path.c_str())) << path;
    std::vector<std::string> out = Describe(image);
    image.Discard();
    return out;
  }
  std::vector<std::string> BackupFiles() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(home_ + "/Backups", ec)) names.push_back(entry.path().filename());
    // Directory order is not defined. Sorted by bytes, a hyphen comes before a dot, so 0927-1.vtb
    // stands ahead of 0927.vtb.
    std::sort(names.begin(), names.end());
    return names;
  }

  ScriptedPrompts prompts_;
  ScriptedBackupPrompts backupPrompts_;
  std::string home_;
  std::unique_ptr<TLExchangeDocument> document_;
  std::unique_ptr<BackupCommands> commands_;
};

TEST(ExchangeFormatTimeTest, FormatsLocalTimeAndRefusesWhatDoesNotFit) {
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(ExchangeFormatTime(0, "%m-%d-%Y %H%M"), "01-01-1970 0000");
  EXPECT_EQ(ExchangeFormatTime(1773480420, "%m-%d-%Y %H%M"), "03-14-2026 0927");
  EXPECT_EQ(ExchangeFormatTime(0, nullptr), "");
  // An x is no conversion, so the text is as long as the format: 127 characters still fit and 130
  // are refused with an empty string, as a null format is.
  EXPECT_EQ(ExchangeFormatTime(0, std::string(130, 'x').c_str()), "");
  EXPECT_EQ(ExchangeFormatTime(0, std::string(127, 'x').c_str()), std::string(127, 'x'));
}

TEST_F(BackupsTest, ABackupHoldsTheHandheldAndTwoInOneMinuteAreNamedApart) {
  SaveHandheld(dir_.File("handheld.vtb"), true);
  // The slash cannot stand in a file name and is dropped, so the backups are called ab.
  const ItemHandle handheld = Connect(dir_.File("handheld.vtb"), "a/b");
  ASSERT_TRUE(handheld);
  ASSERT_FALSE(fs::exists(home_ + "/Backups"));
  ASSERT_TRUE(commands_->BackupItem(handheld, 1773480420));
  // 30 seconds after 09:27:00 is still 0927, so the name is taken and the second backup gets -1
  // instead of replacing the first.
  ASSERT_TRUE(commands_->BackupItem(handheld, 1773480420 + 30));
  EXPECT_EQ(BackupFiles(), (std::vector<std::string>{"ab 03-14-2026 0927-1.vtb", "ab 03-14-2026 0927.vtb"}));
  EXPECT_TRUE(prompts_.shown.empty());

  // Byte for byte: the variables and the documents.
  const std::string backup = home_ + "/Backups/ab 03-14-2026 0927.vtb";
  EXPECT_EQ(Documents(backup), Documents(dir_.File("handheld.vtb")));
  const auto original = Variables(handheld);
  // Two empty maps would be equal too, so the original has to hold something first.
  EXPECT_GT(original.size(), 10u);
  EXPECT_EQ(Variables(document_->PathRoot()->CreateChild(backup)), original);
  // The backups folder's item holds both.
  const ItemHandle folder = commands_->BackupsFolderItem();
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->GetPath(), home_ + "/Backups");
  EXPECT_TRUE(folder->FindChild("ab 03-14-2026 0927.vtb"));
  EXPECT_TRUE(folder->FindChild("ab 03-14-2026 0927-1.vtb"));
}

TEST_F(BackupsTest, ABackupWhoseCopyFailsLeavesNoFileThatCouldPassForOne) {
  // Variables whose bytes no store takes: the copy fails after the backup file was made.
  auto source = std::make_shared<VersionedSource>(3);
  source->folders["main"]["x"] = {{1, 2, 3}, 1, false};
  const ItemHandle handheld = document_->AddConnectedHandheld(source, "Box");
  EXPECT_FALSE(commands_->BackupItem(handheld, 0));
  EXPECT_TRUE(BackupFiles().empty());
  const ItemHandle folder = commands_->BackupsFolderItem();
  ASSERT_TRUE(folder);
  folder->Refresh();
  for (const ItemHandle& child : folder->Children()) EXPECT_EQ(child, folder->Placeholder());
}

TEST_F(BackupsTest, RestoringCopiesTheChosenBackupAndAnswersTheCopysResult) {
  SaveHandheld(dir_.File("handheld.vtb"), true);
  SaveHandheld(dir_.File("target.vtb"), false);
  const ItemHandle handheld = Connect(dir_.File("handheld.vtb"), "Box");
  ASSERT_TRUE(commands_->BackupItem(handheld, 0));
  const ItemHandle target = Connect(dir_.File("target.vtb"), "Target");
  const auto wanted = Variables(handheld);

  // Cancel in the list, then Cancel in the erase question: nothing is copied.
  EXPECT_FALSE(commands_->RestoreInto(target, true));
  // The queue of backups was empty, which is Cancel, and the erase question comes after the list,
  // so it was not reached.
  EXPECT_EQ(backupPrompts_.eraseQuestions, 0);
  backupPrompts_.backups = {"Box 01-01-1970 0000"};
  EXPECT_FALSE(commands_->RestoreInto(target, true));
  EXPECT_EQ(backupPrompts_.eraseQuestions, 1);
  EXPECT_TRUE(Variables(target).empty() || Variables(target) != wanted);

  // A name that went after the list was filled restores nothing and says so by its answer.
  backupPrompts_.backups = {"Box 01-01-1970 0000"};
  backupPrompts_.choices = {0};
  // The scripted answer does not look at the folder, so the restore meets a name whose file is
  // gone. The file is put back afterwards for the restore that must work.
  fs::rename(home_ + "/Backups/Box 01-01-1970 0000.vtb", dir_.File("elsewhere.vtb"));
  EXPECT_FALSE(commands_->RestoreInto(target, true));
  fs::rename(dir_.File("elsewhere.vtb"), home_ + "/Backups/Box 01-01-1970 0000.vtb");

  // Answers are used up as they are given, so both queues are filled again. Choice 0 goes on
  // without erasing.
  backupPrompts_.backups = {"Box 01-01-1970 0000"};
  backupPrompts_.choices = {0};
  EXPECT_TRUE(commands_->RestoreInto(target, true));
  EXPECT_EQ(backupPrompts_.folders.back(), home_ + "/Backups");
  // target was saved without variables, so equality can come from the restore alone.
  EXPECT_EQ(Variables(target), wanted);
  EXPECT_TRUE(prompts_.shown.empty());
}

TEST_F(BackupsTest, OldHandheldsAreNotAskedAndTheEraseChoiceErasesFirst) {
  auto old = std::make_shared<VersionedSource>(2);
  auto current = std::make_shared<VersionedSource>(3);
  const ItemHandle oldItem = document_->AddConnectedHandheld(old, "Old");
  const ItemHandle currentItem = document_->AddConnectedHandheld(current, "Current");
  EXPECT_TRUE(commands_->AskEraseBeforeRestore(oldItem));
  EXPECT_EQ(backupPrompts_.eraseQuestions, 0);

  // Three calls use these up in turn: no answer refuses the restore, 0 lets it go on and leaves
  // erased at 0, and 1 erases once and lets it go on.
  backupPrompts_.choices = {std::nullopt, 0, 1};
  EXPECT_FALSE(commands_->AskEraseBeforeRestore(currentItem));
  EXPECT_TRUE(commands_->AskEraseBeforeRestore(currentItem));
  EXPECT_EQ(current->erased, 0);
  EXPECT_TRUE(commands_->AskEraseBeforeRestore(currentItem));
  EXPECT_EQ(current->erased, 1);
  EXPECT_EQ(old->erased, 0);
}

TEST_F(BackupsTest, TheBackupListHoldsOnlyVirtualHandheldFilesNewestNamesFirst) {
  const std::string folder = home_ + "/Backups";
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  // Traps for the filter: an ending in capitals counts, while a name without a dot, a bare ending,
  // bytes that are not UTF-8 and, below, a folder do not.
  for (const char* name : {"Box 01-02-2026 1000.vtb", "Box 03-01-2025 0900.VTB", "Alpha 12-31-2025 2359.vtb",
                           "notes.txt", "vtb", "no extension", "\xff\xfe odd.vtb", ".vtb"}) {
    std::ofstream(folder + "/" + name) << "x";
  }
  ASSERT_EQ(mkdir((folder + "/folder.vtb").c_str(), 0777), 0);
  // The order is that of the names from the last to the first, not of the dates in them:
  // 03-01-2025 stands before 01-02-2026 because 03 is greater than 01.
  EXPECT_EQ(ExchangeListBackupNames(folder),
            (std::vector<std::string>{"Box 03-01-2025 0900", "Box 01-02-2026 1000", "Alpha 12-31-2025 2359"}));
  EXPECT_TRUE(ExchangeListBackupNames(home_ + "/missing").empty());
}

TEST(RecentBackupEntriesTest, SevenNamesAndShowAllOnceThereAreMoreThanSix) {
  auto names = [](int count) {
    std::vector<std::string> out;
    for (int i = count; i > 0; --i) out.push_back("b" + std::to_string(100 + i));
    return out;
  };
  const RecentBackupEntries none = ExchangeRecentBackupEntries({}, false);
  EXPECT_EQ(none.entries, std::vector<std::string>{kNoBackupsFound});
  EXPECT_FALSE(none.okEnabled);
  struct Case {
    int count;
    bool showAll;
    size_t names;
    bool showAllEntry;
  };
  // Seven is the edge: without showAll 6 names give 6 entries, 7 give 7 and the show-all entry, so
  // 8, and 20 also give 8. With showAll the names all come and the extra entry goes.
  for (const Case& c : {Case{6, false, 6, false}, Case{7, false, 7, true}, Case{20, false, 7, true},
                        Case{7, true, 7, false}, Case{20, true, 20, false}}) {
    const RecentBackupEntries got = ExchangeRecentBackupEntries(names(c.count), c.showAll);
    EXPECT_TRUE(got.okEnabled);
    ASSERT_EQ(got.entries.size(), c.names + (c.showAllEntry ? 1 : 0)) << c.count;
    EXPECT_EQ(got.entries.front(), names(c.count).front());
    EXPECT_EQ(got.entries.back() == kShowAllBackups, c.showAllEntry) << c.count;
  }
}

}}  // namespace
