// The Home Folder, Recent Backups and Assistant options dialogs, answered through QTest.
#include "app/exchange/home_backup_dialogs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>

#include "app/exchange/about_dialog.h"
#include "app/model/exchange_document.h"
#include "app/model/exchange_item.h"
#include "app/model/exchange_prompts.h"
#include "app/model/home_watch.h"
#include "app/model/item_commands.h"
#include "app/model/settings.h"
#include "when_modal.h"

namespace { inline namespace TLX_UNITY_ID {

// Runs answer on the first modal widget of type W that comes up.
std::vector<QUrl> g_opened;
// Takes the place of the real opener and reports success. A plain function cannot capture
// anything, so the addresses go to the global g_opened, which a test clears before use.
bool Record(const QUrl& url) {
  g_opened.push_back(url);
  return true;
}

// Keeps the settings and the home folder inside one temporary folder, so that tests which change
// the home folder setting start afresh and leave the user's own settings alone.
class HomeBackupDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Set before the settings are reset and their folders built, so that both steps already see
    // the temporary place.
    qputenv("XDG_DATA_HOME", (dir_.path() + "/data").toUtf8());
    ResetSettingsForTest();
    BuildSettingsFolders("RX-TL4");
    home_ = Make("home");
  }
  void TearDown() override {
    ResetSettingsForTest();
    qunsetenv("XDG_DATA_HOME");
  }
  // Makes one level only, so the parent has to be there: Make("home/Backups") relies on SetUp
  // having made "home". The result of mkdir is not checked, and a folder that already exists
  // simply has its path returned.
  std::string Make(const std::string& name) {
    const std::string path = dir_.path().toStdString() + "/" + name;
    mkdir(path.c_str(), 0777);
    return path;
  }
  static void Touch(const std::string& path) { std::ofstream(path) << "x"; }
  static std::vector<QString> Entries(QComboBox* combo) {
    std::vector<QString> out;
    for (int i = 0; i < combo->count(); ++i) out.push_back(combo->itemText(i));
    return out;
  }

  QTemporaryDir dir_;
  std::string home_;
};

TEST_F(HomeBackupDialogsTest, ChangeHomeFolderTakesTheTypedOrBrowsedFolderAndCancelKeepsTheOld) {
  TLExchangeDocument document(home_);
  HomeFolderWatch watch(document);
  ASSERT_TRUE(watch.WatchFolder(home_));
  const std::string other = Make("other");
  Touch(other + "/inside.vtb");

  // A cancelled dialog makes the command return false, before anything else about the home folder
  // is tried.
  WhenModal<HomeFolderDialog>([](HomeFolderDialog* dialog) { dialog->reject(); });
  EXPECT_FALSE(RunChangeHomeFolder(nullptr, document, &watch));

  // Browse: the folder chosen in the file dialog becomes the path.
  WhenModal<HomeFolderDialog>([other](HomeFolderDialog* dialog) {
    EXPECT_EQ(dialog->Path(), dialog->PathField()->text().toStdString());
    // This second answer is set up inside the first one and before the click, because the click
    // does not return until the file dialog has closed. The path can therefore be checked on the
    // line after it.
    WhenModal<QFileDialog>([other](QFileDialog* files) {
      EXPECT_EQ(files->windowTitle(), QStringLiteral("Browse for home folder"));
      // The empty name means that the folder itself is the choice, not a file in it.
      AnswerFileDialog(files, QString::fromStdString(other), QString());
    });
    dialog->BrowseButton()->click();
    EXPECT_EQ(dialog->Path(), other);
    dialog->accept();
  });
  EXPECT_TRUE(RunChangeHomeFolder(nullptr, document, &watch));
  const ItemHandle home = document.ComputerRoot()->FindChildOfKind(ExchangeItemKind::ComputerPathFolder);
  ASSERT_TRUE(home);
  EXPECT_EQ(home->GetPath(), other);
  // Finding the file without a refresh from the test shows that the command has already read the
  // new folder into the tree. The watch has to follow as well, or it would go on reporting changes
  // in the old folder.
  EXPECT_TRUE(home->FindChild("inside.vtb"));
  EXPECT_EQ(watch.Folder(), other);

  // The dialog opens on the home folder the tree shows; OK without a change changes nothing.
  WhenModal<HomeFolderDialog>([other](HomeFolderDialog* dialog) {
    EXPECT_EQ(dialog->Path(), other);
    dialog->accept();
  });
  // False here means that nothing changed, although the dialog was accepted; the command does not
  // treat the same path as a new choice.
  EXPECT_FALSE(RunChangeHomeFolder(nullptr, document, &watch));
}

TEST_F(HomeBackupDialogsTest, RecentBackupsShowsSevenNewestAndThenAllOnRequest) {
  const std::string backups = Make("home/Backups");
  // Nine backups are two more than the short list holds. For i = 9 the file is "Box 09-01-2026
  // 1200.vtb", which is expected first and without its extension.
  for (int i = 1; i <= 9; ++i) Touch(backups + "/Box 0" + std::to_string(i) + "-01-2026 1200.vtb");
  Touch(backups + "/notes.txt");
  RecentBackupsDialog dialog(nullptr, backups);
  auto entries = Entries(dialog.Backups());
  // Seven backups and the entry that asks for all of them make 8. The text file is not a backup
  // and is not counted.
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_EQ(entries.front(), QStringLiteral("Box 09-01-2026 1200"));
  EXPECT_EQ(entries.back(), QStringLiteral("Show all backups..."));
  EXPECT_EQ(dialog.Backups()->currentIndex(), 0);
  EXPECT_TRUE(dialog.OkButton()->isEnabled());

  // Index 7 is the last of the 8 entries, the one that asks for all. Selecting it refills the list
  // with the 9 backups, drops the entry itself and puts the selection back on the first backup, so
  // the indexes used below are those of the new list.
  dialog.Backups()->setCurrentIndex(7);
  entries = Entries(dialog.Backups());
  ASSERT_EQ(entries.size(), 9u);
  EXPECT_EQ(entries.back(), QStringLiteral("Box 01-01-2026 1200"));
  EXPECT_EQ(dialog.Backups()->currentIndex(), 0);
  dialog.Backups()->hidePopup();
  dialog.Backups()->setCurrentIndex(8);
  dialog.accept();
  EXPECT_EQ(dialog.Chosen(), "Box 01-01-2026 1200");
}

TEST_F(HomeBackupDialogsTest, AnEmptyFolderAllowsOnlyCancelAndABackupNamedLikeTheEntryIsABackup) {
  const std::string backups = Make("home/Backups");
  {
    RecentBackupsDialog empty(nullptr, backups);
    // The text stands in the list only as a notice, so OK is disabled to keep it from being chosen
    // as a backup. A folder that does not exist is handled in the same way.
    EXPECT_EQ(Entries(empty.Backups()), std::vector<QString>{QStringLiteral("no backups found")});
    EXPECT_FALSE(empty.OkButton()->isEnabled());
    RecentBackupsDialog missing(nullptr, backups + "/nothing");
    EXPECT_FALSE(missing.OkButton()->isEnabled());
  }
  // Without its extension this file is called exactly like the entry that asks for all backups.
  // Two files are fewer than seven, so that entry is absent, and index 0 has to be taken as a
  // backup: the count stays 2 and the name comes back as chosen.
  Touch(backups + "/Show all backups....vtb");
  Touch(backups + "/A.vtb");
  RecentBackupsDialog dialog(nullptr, backups);
  dialog.Backups()->setCurrentIndex(0);
  EXPECT_EQ(dialog.Backups()->count(), 2);
  dialog.accept();
  EXPECT_EQ(dialog.Chosen(), "Show all backups...");
}

TEST_F(HomeBackupDialogsTest, TheRestorePromptsAnswerTheDialogsChoices) {
  const std::string backups = Make("home/Backups");
  Touch(backups + "/Box.vtb");
  QtBackupPrompts prompts(nullptr);
  WhenModal<RecentBackupsDialog>([](RecentBackupsDialog* dialog) { dialog->accept(); });
  EXPECT_EQ(prompts.ChooseBackup(backups), std::optional<std::string>("Box"));
  WhenModal<RecentBackupsDialog>([](RecentBackupsDialog* dialog) { dialog->reject(); });
  EXPECT_EQ(prompts.ChooseBackup(backups), std::nullopt);
  WhenModal<RecentBackupsDialog>([](RecentBackupsDialog* dialog) { dialog->accept(); });
  // The folder was never made, so there is no backup to choose. accept() is called directly and
  // gets past the disabled OK button, yet the prompt still answers with no value and not with the
  // notice text.
  EXPECT_EQ(prompts.ChooseBackup(backups + "/empty"), std::nullopt);

  WhenModal<AssistantOptionsDialog>([](AssistantOptionsDialog* dialog) {
    // The prompt makes the dialog without the add-ins box, so AddInsCheck() is null here and has
    // to be tested before use. Only the dialog built with true further down has one.
    EXPECT_EQ(dialog->AddInsCheck(), nullptr);
    EXPECT_EQ(dialog->EraseChoice(), 0);
    dialog->EraseButton()->click();
    dialog->accept();
  });
  // The choice starts at 0 and clicking the erase button makes it 1. A cancelled dialog gives no
  // value at all, which keeps it apart from an accepted 0.
  EXPECT_EQ(prompts.AskEraseChoice(), std::optional<int>(1));
  WhenModal<AssistantOptionsDialog>([](AssistantOptionsDialog* dialog) { dialog->reject(); });
  EXPECT_EQ(prompts.AskEraseChoice(), std::nullopt);

  AssistantOptionsDialog withAddIns(nullptr, true);
  ASSERT_NE(withAddIns.AddInsCheck(), nullptr);
  EXPECT_FALSE(withAddIns.AddInsFirst());
  withAddIns.AddInsCheck()->click();
  EXPECT_TRUE(withAddIns.AddInsFirst());
}

TEST_F(HomeBackupDialogsTest, BrowseBackupsMakesTheFolderAndOpensIt) {
  TLExchangeDocument document(home_);
  // BackupCommands needs prompts to be built, but browsing asks no question that matters here, so
  // both answers are empty.
  struct NoPrompts : BackupPrompts {
    std::optional<std::string> ChooseBackup(const std::string&) override { return std::nullopt; }
    std::optional<int> AskEraseChoice() override { return std::nullopt; }
  } none;
  BackupCommands commands(document, none);
  g_opened.clear();
  // The opener is replaced so that no file manager starts during the test, and the previous one is
  // put back right after the call, before any check can end the test early.
  const UrlOpener previous = SetUrlOpener(Record);
  BrowseBackups(commands);
  SetUrlOpener(previous);
  struct stat st {};
  // SetUp made only the home folder, so Backups being there shows that the command created it.
  EXPECT_EQ(stat((home_ + "/Backups").c_str(), &st), 0);
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_EQ(g_opened[0], QUrl::fromLocalFile(QString::fromStdString(home_ + "/Backups")));
}


// Errors the window would have shown.
class ErrorRecord : public ExchangePrompts {
 public:
  // Joins title and text into one string, so a test can search both at once for a path or a
  // reason.
  void ShowErrorText(std::string_view title, std::string_view text, bool) override {
    errors.push_back(std::string(title) + ": " + std::string(text));
  }
  int AskConflict(int, std::string_view, std::string_view) override { return 0; }
  std::vector<std::string> errors;
};

// Plays a desktop on which the address cannot be opened; false is the opener's report of failure.
bool NoFileManager(const QUrl&) { return false; }

TEST_F(HomeBackupDialogsTest, BrowseBackupsSaysSoWhenNoFileManagerCanBeStarted) {
  TLExchangeDocument document(home_);
  struct NoPrompts : BackupPrompts {
    std::optional<std::string> ChooseBackup(const std::string&) override { return std::nullopt; }
    std::optional<int> AskEraseChoice() override { return std::nullopt; }
  } none;
  BackupCommands commands(document, none);
  ErrorRecord record;
  ExchangeSetPrompts(&record);
  const UrlOpener previous = SetUrlOpener(NoFileManager);
  BrowseBackups(commands);
  SetUrlOpener(previous);
  // record is local to the test, so the pointer to it is withdrawn before it goes out of scope.
  ExchangeSetPrompts(nullptr);
  ASSERT_EQ(record.errors.size(), 1u);
  // The message has to carry the folder's path as well as the reason, so that the user can still
  // find the backups by hand.
  EXPECT_NE(record.errors[0].find(home_ + "/Backups"), std::string::npos) << record.errors[0];
  EXPECT_NE(record.errors[0].find("no file manager"), std::string::npos) << record.errors[0];
}

TEST_F(HomeBackupDialogsTest, ChangeHomeFolderMakesAMissingFolderAndRefusesOneThatCannotBe) {
  TLExchangeDocument document(home_);
  HomeFolderWatch watch(document);
  ASSERT_TRUE(watch.WatchFolder(home_));
  ErrorRecord record;
  ExchangeSetPrompts(&record);
  // Sets up the answer for the next dialog and returns at once. The path is captured by value
  // because the handler runs only later, inside RunChangeHomeFolder.
  auto typeIn = [](const std::string& path) {
    WhenModal<HomeFolderDialog>([path](HomeFolderDialog* dialog) {
      dialog->PathField()->setText(QString::fromStdString(path));
      dialog->accept();
    });
  };
  // Looks the home folder up afresh on each call, since a change may replace the item. If there is
  // none, the empty string makes the comparison fail instead of following a null handle.
  auto shownHome = [&document] {
    const ItemHandle home = document.ComputerRoot()->FindChildOfKind(ExchangeItemKind::ComputerPathFolder);
    return home ? home->GetPath() : std::string();
  };

  // Below a file no folder can be made: refused, said why, the old one kept.
  const std::string file = dir_.path().toStdString() + "/plain";
  Touch(file);
  typeIn(file + "/home");
  EXPECT_FALSE(RunChangeHomeFolder(nullptr, document, &watch));
  ASSERT_EQ(record.errors.size(), 1u);
  EXPECT_NE(record.errors[0].find(file + "/home"), std::string::npos) << record.errors[0];
  // A refused folder must leave no trace in any of the three places that hold the home folder: the
  // tree, the watch and the stored setting.
  EXPECT_EQ(shownHome(), home_);
  EXPECT_EQ(watch.Folder(), home_);
  EXPECT_NE(ProfileString("Settings", "App", kSettingHomeFolder, false).Value(), file + "/home");

  // A folder not there yet is made and becomes the home folder; New Folder works inside it.
  const std::string fresh = dir_.path().toStdString() + "/new/home";
  // Neither "new" nor "new/home" exists yet, so the command has to make the parent folder too.
  typeIn(fresh);
  EXPECT_TRUE(RunChangeHomeFolder(nullptr, document, &watch));
  struct stat st {};
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(shownHome(), fresh);
  EXPECT_EQ(ProfileString("Settings", "App", kSettingHomeFolder, false).Value(), fresh);
  const ItemHandle home = document.ComputerRoot()->FindChildOfKind(ExchangeItemKind::ComputerPathFolder);
  ASSERT_TRUE(home);
  EXPECT_TRUE(ExchangeNewFolder(home, "made"));
  EXPECT_EQ(stat((fresh + "/made").c_str(), &st), 0);
  // Still the one error from the refused path: making the folder and the new one inside it added
  // none.
  EXPECT_EQ(record.errors.size(), 1u);
  ExchangeSetPrompts(nullptr);
}

}}  // namespace
