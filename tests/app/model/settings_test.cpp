// Settings folders and text settings, with the XDG data folder in a temporary folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "app/model/settings.h"

namespace { inline namespace TLX_UNITY_ID {

// Gives each test a data folder of its own and plays several program runs within one process by
// resetting the settings state and building the folders again.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    // Must come before BuildSettingsFolders, which takes the data folder from this variable.
    qputenv("XDG_DATA_HOME", home_.path().toUtf8());
    ResetSettingsForTest();
    BuildSettingsFolders("RX-TL4");
  }
  void TearDown() override { ResetSettingsForTest(); }
  // Ends this run and starts the next one.
  void NextRun() {
    // The run is finished before its state is dropped, so whatever it still has to store reaches
    // the files that the next run reads.
    FinishSettings();
    ResetSettingsForTest();
    BuildSettingsFolders("RX-TL4");
  }
  void WriteFile(const char* name, const QByteArray& text) {
    // Writes into the current settings folder, so the folders must have been built. WriteOnly
    // empties an existing file first, which lets a test replace one it wrote earlier.
    QFile file(QString::fromStdString(GetSettingsFolder()) + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  // Makes a new ProfileString for each read, so no object from before a change to the files is
  // used again.
  static std::string Read(const char* key) { return ProfileString("Settings", "App", key, true).Value(); }
  QTemporaryDir home_;
};

// The second build finds the folders on disk and must give the same paths as the first. An empty
// name gives no settings folder.
TEST_F(SettingsTest, TheFoldersAreBuiltAndExistingOnesAccepted) {
  const std::string base = home_.path().toStdString() + "/NORVA/RX-TL4";
  EXPECT_EQ(GetBaseFolder(), base);
  EXPECT_EQ(GetSettingsFolder(), base + "/Settings");
  EXPECT_TRUE(QDir(QString::fromStdString(GetSettingsFolder())).exists());
  ResetSettingsForTest();
  BuildSettingsFolders("RX-TL4");
  EXPECT_EQ(GetSettingsFolder(), base + "/Settings");
  ResetSettingsForTest();
  BuildSettingsFolders("");
  EXPECT_EQ(GetSettingsFolder(), "");
}

TEST_F(SettingsTest, AFolderThatCannotBeMadeKeepsThePathSoFar) {
  ResetSettingsForTest();
  QFile blocker(home_.path() + "/NORVA");  // a file where the folder should be
  // SetUp has already made this folder. It has to go first, since a file cannot be opened for
  // writing where a folder stands.
  ASSERT_TRUE(QDir(home_.path() + "/NORVA").removeRecursively());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  BuildSettingsFolders("RX-TL4");
  EXPECT_EQ(GetBaseFolder(), "");
  // The path stops at the step that failed: "/NORVA" could not be made, so neither "RX-TL4" nor
  // "Settings" is added.
  EXPECT_EQ(GetSettingsFolder(), home_.path().toStdString() + "/NORVA");
  EXPECT_EQ(Read("HomeFolder"), "");  // reads as empty, nothing breaks
}

TEST_F(SettingsTest, TheFirstRunImportsOldValuesAndLaterRunsDoNot) {
  // The two files keep the same keys under different sections, [Settings] here and [App] in
  // Settings.ini.
  WriteFile("Registry.ini", "[Settings]\nHomeFolder=/old/home\nLastDocumentPath=/old/doc.vtb\n");
  WriteFile("Settings.ini", "[App]\nHomeFolder=/new/home\n");
  EXPECT_EQ(ShouldImportFromRegistry(), 1);
  EXPECT_EQ(Read("HomeFolder"), "/new/home");           // the settings file wins
  EXPECT_EQ(Read("LastDocumentPath"), "/old/doc.vtb");  // missing there: imported
  NextRun();
  QSettings registry(QString::fromStdString(GetSettingsFolder()) + "/Registry.ini", QSettings::IniFormat);
  EXPECT_EQ(registry.value("Settings/ShouldImport").toInt(), 0);
  EXPECT_EQ(ShouldImportFromRegistry(), 0);
  // An imported value is not copied into Settings.ini by reading it, so once the import is off the
  // old path is no longer seen.
  EXPECT_EQ(Read("LastDocumentPath"), "");
}

TEST_F(SettingsTest, AStoredPathReadsBackInALaterRun) {
  // The path holds a space, brackets and UTF-8 bytes, which a text file of sections and keys could
  // easily mangle; it must come back byte for byte.
  WriteLastDocumentPath("/home/user/Tallyboxes/caf\xC3\xA9 [1].vtb");
  NextRun();
  EXPECT_EQ(ReadLastDocumentPath(), "/home/user/Tallyboxes/caf\xC3\xA9 [1].vtb");
  EXPECT_EQ(RegistryString("LastImagePath"), "");
}

TEST_F(SettingsTest, EmptyOrMalformedFilesReadAsEmptyValues) {
  WriteFile("Settings.ini", "");
  EXPECT_EQ(Read("HomeFolder"), "");
  // The length is given because the null in the middle would otherwise end the text after nine
  // bytes. The 18 counts 17 written bytes and the literal's closing null.
  WriteFile("Settings.ini", QByteArray("\xFF\xFE[App\n=\n\0garbage", 18));
  EXPECT_EQ(Read("HomeFolder"), "");
  WriteFile("Registry.ini", "[Settings]\nShouldImport=not a number\n");
  // A value that is no number does not switch the import off.
  EXPECT_EQ(ShouldImportFromRegistry(), 1);
}

// Sets an environment variable (or removes it, for null) until the end of the scope.
class ScopedEnv {
 public:
  // had_ tells an unset variable from an empty one, as qgetenv returns an empty array for both.
  // The old value is read in the initializers, before the body changes it.
  ScopedEnv(const char* name, const QByteArray* value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    if (value) {
      qputenv(name, *value);
    } else {
      qunsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  bool had_;
  QByteArray old_;
};

// Runs without the SettingsTest fixture, which would set XDG_DATA_HOME. Two homes in turn show
// that the second run does not keep the folder of the first.
TEST(SettingsFolderTest, AFreshAccountGetsItsDataFolderMadeAndEachHomeItsOwnFolder) {
  // Without this variable the data folder falls back to .local/share under HOME. Declared first,
  // it is restored last.
  ScopedEnv noDataHome("XDG_DATA_HOME", nullptr);
  for (int run = 0; run < 2; ++run) {
    QTemporaryDir home;  // an account without ~/.local/share
    ASSERT_TRUE(home.isValid());
    const QByteArray path = home.path().toUtf8();
    // Declared after the temporary folder, so HOME is put back before that folder is deleted.
    ScopedEnv account("HOME", &path);
    ResetSettingsForTest();
    BuildSettingsFolders("RX-TL4");
    const std::string base = home.path().toStdString() + "/.local/share/NORVA/RX-TL4";
    EXPECT_EQ(GetBaseFolder(), base);
    EXPECT_EQ(GetSettingsFolder(), base + "/Settings");
    EXPECT_TRUE(QDir(QString::fromStdString(GetSettingsFolder())).exists());
    ResetSettingsForTest();
  }

  // A data folder that cannot be made leaves the settings there, never beside the program.
  QTemporaryDir home;
  // With a plain file at .local, the folder .local/share below it cannot be made. The settings
  // path still names it, while the base folder stays empty.
  QFile blocker(home.path() + "/.local");  // a file where the folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QByteArray path = home.path().toUtf8();
  ScopedEnv account("HOME", &path);
  ResetSettingsForTest();
  BuildSettingsFolders("RX-TL4");
  EXPECT_EQ(GetBaseFolder(), "");
  EXPECT_EQ(GetSettingsFolder(), home.path().toStdString() + "/.local/share");
  ResetSettingsForTest();
}

}}  // namespace
