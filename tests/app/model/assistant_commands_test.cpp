// The Assistant folder's contents put aside around Restore to Tallyboxes, the offer flags and
// the installation of add-in files.
#include "app/model/assistant_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "app/model/backups.h"
#include "app/model/exchange_document.h"
#include "app/model/item_kinds.h"
#include "app/model/settings.h"
#include "link/link_hooks.h"
#include "storage/image_fixture.h"
#include "test_places.h"

namespace { inline namespace TLX_UNITY_ID {

namespace fs = std::filesystem;

// Runs the Assistant folder's commands against real files in a temporary home folder and checks
// the disk, the items and the prompts they leave behind. The fixture starts from one backup, Box,
// and an Assistant folder that holds prepared.vtb. The backup list is answered by a scripted
// choice, and starting the assistant calls back into the fixture, which counts the run and lets a
// test look into the folder or disturb it in mid-command. Prompts are registered by pointer, so a
// test that registers its own puts the fixture's back before it ends.
class ChosenBackup : public BackupPrompts {
 public:
  std::optional<std::string> chosen;
  int asked = 0;
  std::optional<std::string> ChooseBackup(const std::string&) override {
    ++asked;
    return chosen;
  }
  std::optional<int> AskEraseChoice() override {
    ADD_FAILURE() << "the Assistant folder is never asked about erasing";
    return std::nullopt;
  }
};

class AssistantCommandsTest : public VirtualImageTest {
 protected:
  void SetUp() override {
    VirtualImageTest::SetUp();
    LinkResetGlobals();
    ExchangeResetConflicts();
    ExchangeSetPrompts(&prompts_);
    ASSERT_TRUE(data_.isValid());
    // The variable is set before the settings are reset and their folders are built, so that a
    // data path taken from it lies in this test's own temporary folder.
    qputenv("XDG_DATA_HOME", data_.path().toUtf8());
    ResetSettingsForTest();
    BuildSettingsFolders("RX-TL4");
    home_ = dir_.File("home");
    ASSERT_EQ(mkdir(home_.c_str(), 0777), 0);
    ASSERT_EQ(mkdir((home_ + "/Backups").c_str(), 0777), 0);
    SaveHandheld(home_ + "/Backups/Box.vtb");
    document_ = std::make_unique<TLExchangeDocument>(home_);
    // The count goes up before the hook runs. An empty std::function throws when it is called, so
    // the hook is tested first; a test that sets none just counts the run.
    document_->SetAssistantRunner([this] {
      ++assistantRuns_;
      if (duringAssistant_) duringAssistant_();
    });
    backups_ = std::make_unique<BackupCommands>(*document_, chooser_);
    folder_ = document_->AssistantFolder();
    ASSERT_TRUE(folder_);
    SaveHandheld(folder_->GetPath() + "/prepared.vtb");
    folder_->Refresh();
    saved_ = ExchangeSavedAssistantFolder();
    ASSERT_FALSE(saved_.empty());
  }
  // Takes things down against the order of SetUp: the folder's handle and the backup commands go
  // before the document they came from or were built on, and the registered prompts are cleared
  // because prompts_ dies with the fixture.
  void TearDown() override {
    folder_.Reset();
    backups_.reset();
    document_.reset();
    ResetSettingsForTest();
    qunsetenv("XDG_DATA_HOME");
    ExchangeSetPrompts(nullptr);
    ExchangeResetConflicts();
    LinkResetGlobals();
    VirtualImageTest::TearDown();
  }
  // Names of what is on disk. With the error code a missing folder gives an empty set instead of
  // an exception, so where absence matters the tests ask fs::exists.
  static std::set<std::string> Files(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.insert(entry.path().filename());
    return names;
  }
  std::set<std::string> Items() const {
    std::set<std::string> names;
    for (const ItemHandle& child : folder_->Children()) {
      if (child != folder_->Placeholder()) names.insert(child->GetName());
    }
    return names;
  }

  QTemporaryDir data_;
  ScriptedPrompts prompts_;
  ChosenBackup chooser_;
  std::string home_;
  // SetUp only learns this path and creates nothing there, so a test can create the folder itself
  // to get in the way.
  std::string saved_;
  std::unique_ptr<TLExchangeDocument> document_;
  std::unique_ptr<BackupCommands> backups_;
  ItemHandle folder_;
  int assistantRuns_ = 0;
  std::function<void()> duringAssistant_;
};

TEST_F(AssistantCommandsTest, RestoreToTallyboxesLeavesTheFolderAsItWasWhetherTheAssistantRanOrNot) {
  const std::set<std::string> before{"prepared.vtb"};
  chooser_.chosen = "Box";
  std::set<std::string> during;
  // Looks at the folder while the assistant runs: prepared.vtb is out of the way and the restored
  // Box.vtb is alone. Afterwards Box.vtb is gone, prepared.vtb is back and the saved folder no
  // longer exists.
  duringAssistant_ = [&] { during = Files(folder_->GetPath()); };
  EXPECT_TRUE(ExchangeRestoreToTallyboxes(*document_, *backups_, saved_));
  EXPECT_EQ(assistantRuns_, 1);
  EXPECT_EQ(during, std::set<std::string>{"Box.vtb"});
  EXPECT_EQ(Files(folder_->GetPath()), before);
  EXPECT_EQ(Items(), before);
  EXPECT_FALSE(fs::exists(saved_));
  EXPECT_TRUE(ExchangeAssistantOffersWhenEmpty());

  chooser_.chosen.reset();  // Cancel in the list of backups
  EXPECT_FALSE(ExchangeRestoreToTallyboxes(*document_, *backups_, saved_));
  // Still 1 from the first restore: Cancel starts no assistant, and it is no error either, so
  // nothing is shown.
  EXPECT_EQ(assistantRuns_, 1);
  EXPECT_EQ(Files(folder_->GetPath()), before);
  EXPECT_TRUE(prompts_.shown.empty());
}

TEST_F(AssistantCommandsTest, AFailedRestoreStartsNoAssistant) {
  // SetUp wrote only Box, so this name has no file. The restore fails after the contents were put
  // aside, and they must be back even so.
  chooser_.chosen = "Vanished";
  EXPECT_FALSE(ExchangeRestoreToTallyboxes(*document_, *backups_, saved_));
  EXPECT_EQ(assistantRuns_, 0);
  EXPECT_EQ(Files(folder_->GetPath()), std::set<std::string>{"prepared.vtb"});
}

TEST_F(AssistantCommandsTest, ContentsThatCannotBePutAsideAreNeitherDeletedNorRestoredOver) {
  // A saved folder left by an earlier run may hold contents of its own.
  ASSERT_EQ(mkdir(saved_.c_str(), 0777), 0);
  std::ofstream(saved_ + "/earlier.vtb") << "earlier";
  chooser_.chosen = "Box";
  EXPECT_FALSE(ExchangeRestoreToTallyboxes(*document_, *backups_, saved_));
  EXPECT_EQ(assistantRuns_, 0);
  // Putting aside comes before the list of backups, so the user is not asked to choose for a
  // restore that cannot go on.
  EXPECT_EQ(chooser_.asked, 0);
  ASSERT_EQ(prompts_.shown.size(), 1u);
  EXPECT_EQ(prompts_.shown[0].text, "The contents of the Handheld Assistant could not be put aside; nothing was restored.");
  EXPECT_EQ(Files(folder_->GetPath()), std::set<std::string>{"prepared.vtb"});
  EXPECT_EQ(Files(saved_), std::set<std::string>{"earlier.vtb"});
}

TEST_F(AssistantCommandsTest, ContentsThatCannotBeBroughtBackStaySavedAndTheUserIsToldWhere) {
  chooser_.chosen = "Box";
  // Something the folder does not show as an item keeps it from making way.
  duringAssistant_ = [&] { std::ofstream(folder_->GetPath() + "/notes.txt") << "x"; };
  // The answer tells of the restore, which worked; the trouble with the earlier contents is told
  // by the message alone.
  EXPECT_TRUE(ExchangeRestoreToTallyboxes(*document_, *backups_, saved_));
  ASSERT_EQ(prompts_.shown.size(), 1u);
  EXPECT_EQ(prompts_.shown[0].text, "The earlier contents of the Handheld Assistant could not be put back; they are "
                                    "kept in \"" + saved_ + "\".");
  EXPECT_EQ(Files(saved_), std::set<std::string>{"prepared.vtb"});
  EXPECT_EQ(Files(folder_->GetPath()), std::set<std::string>{"notes.txt"});
}

TEST_F(AssistantCommandsTest, AnEmptyFolderNeedsNothingPutAside) {
  ASSERT_TRUE(fs::remove(folder_->GetPath() + "/prepared.vtb"));
  // Begin has nothing to move and creates no saved folder, and End must accept that there is none
  // to bring back.
  AssistantFolderSaver saver(folder_, saved_);
  EXPECT_TRUE(saver.Begin());
  EXPECT_FALSE(fs::exists(saved_));
  EXPECT_TRUE(saver.End());
}

TEST_F(AssistantCommandsTest, OnlyAddInFilesAreInstalled) {
  std::ofstream(home_ + "/notes.txt") << "x";
  EXPECT_FALSE(ExchangeInstallAddinFile(*document_, folder_, home_ + "/notes.txt"));
  ASSERT_EQ(prompts_.shown.size(), 1u);
  EXPECT_EQ(prompts_.shown[0].title, "Error");
  EXPECT_EQ(prompts_.shown[0].text, "notes.txt is not a valid Tallybox Add-in file");
  EXPECT_EQ(Files(folder_->GetPath()), std::set<std::string>{"prepared.vtb"});
  // The ending is compared without regard to case, and it needs its dot: the bare name tba is no
  // add-in.
  EXPECT_TRUE(ExchangeIsAddinFile("Tool.TBA"));
  EXPECT_TRUE(ExchangeIsAddinFile("fr.lng"));
  EXPECT_FALSE(ExchangeIsAddinFile("tba"));
}

// Prompts that count the Assistant folder's offers.
class OfferCounting : public ScriptedPrompts {
 public:
  int OfferAssistant() override {
    ++offers;
    return kAssistantAddMore;
  }
  int offers = 0;
};

TEST_F(AssistantCommandsTest, InstallToTallyboxesCopiesOnlyAddInsAndOffersTheAssistantEvenIntoAFullFolder) {
  OfferCounting prompts;
  ExchangeSetPrompts(&prompts);
  std::ofstream(home_ + "/tool.tba") << "add-in";
  std::ofstream(home_ + "/fr.lng") << "language";
  SaveHandheld(home_ + "/other.vtb");
  // other.vtb stands between the two add-ins, so the command has to pass over it and go on; the
  // pending set below then holds 2 items of the 3.
  const std::vector<ItemHandle> designated{document_->FindItemForPath(home_ + "/tool.tba"),
                                           document_->FindItemForPath(home_ + "/other.vtb"),
                                           document_->FindItemForPath(home_ + "/fr.lng")};
  EventLog log(folder_.get(), {ItemEvent::kShowHandheldSide});
  EXPECT_TRUE(ExchangeSendToTallyboxes(*document_, designated, true));
  EXPECT_EQ(Files(folder_->GetPath()), (std::set<std::string>{"fr.lng", "prepared.vtb", "tool.tba"}));
  EXPECT_EQ(prompts.offers, 1);
  EXPECT_EQ(log.events, std::vector<std::string>{"27 " + folder_->GetName()});
  ASSERT_TRUE(document_->PendingSet());
  EXPECT_EQ(document_->PendingSet()->Items().size(), 2u);
  EXPECT_FALSE(ExchangeAssistantOffersAlways());
  // Import To Tallyboxes takes exported data only: nothing here.
  EXPECT_FALSE(ExchangeSendToTallyboxes(*document_, designated, false));
  // prompts is a local, so the registered pointer must leave it before the test returns.
  ExchangeSetPrompts(&prompts_);
}

TEST_F(AssistantCommandsTest, PasteToTallyboxesStartsTheAssistantWithoutTheOffer) {
  OfferCounting prompts;
  ExchangeSetPrompts(&prompts);
  ASSERT_TRUE(fs::remove(folder_->GetPath() + "/prepared.vtb"));
  // Forgets the children already read and reads them again, so that the tree does not go on
  // holding the deleted prepared.vtb.
  folder_->ResetChildrenRead();
  folder_->Populate();
  std::ofstream(home_ + "/tool.tba") << "add-in";
  ItemSet* pending = document_->NewTransferSet();
  pending->SetMode(TransferMode::Copy);
  pending->Add(document_->FindItemForPath(home_ + "/tool.tba"));
  EXPECT_TRUE(ExchangePasteToTallyboxes(*document_));
  EXPECT_EQ(Files(folder_->GetPath()), std::set<std::string>{"tool.tba"});
  EXPECT_EQ(prompts.offers, 0);
  EXPECT_EQ(assistantRuns_, 1);
  EXPECT_TRUE(ExchangeAssistantOffersWhenEmpty());
  ExchangeSetPrompts(&prompts_);
}

TEST(OfferScopesTest, TheOffersComeBackAfterTheCommandEvenByAnException) {
  // The flags are global and no fixture resets them here, so a value left over by another test
  // stops this one at once.
  ASSERT_TRUE(ExchangeAssistantOffersWhenEmpty());
  ASSERT_FALSE(ExchangeAssistantOffersAlways());
  try {
    NoOfferScope noOffer;
    EXPECT_FALSE(ExchangeAssistantOffersWhenEmpty());
    // Unwinding destroys noOffer before the handler is entered, which is what puts the flag back.
    throw std::runtime_error("command failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(ExchangeAssistantOffersWhenEmpty());
  {
    AlwaysOfferScope always;
    EXPECT_TRUE(ExchangeAssistantOffersAlways());
    EXPECT_TRUE(ExchangeAssistantOffersWhenEmpty());
  }
  EXPECT_FALSE(ExchangeAssistantOffersAlways());
}

}}  // namespace
