// The commands' file choosers and Reset All, answered through QTest.
#include "app/exchange/file_choosers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <functional>

#include "app/model/exchange_document.h"
#include "app/model/exchange_item.h"
#include "app/model/home_folder.h"
#include "app/model/settings.h"
#include "app/model/test_places.h"
#include "when_modal.h"

namespace { inline namespace TLX_UNITY_ID {

// Answers the next file dialog with name in folder, and records its filters.
void ChooseInFileDialog(const std::string& folder, const QString& name, QStringList* filters) {
  // The capture is by value because this function returns before the dialog comes up: folder is a
  // reference and has to be copied to outlive the call. The list behind filters is only pointed
  // to, so the caller keeps it alive until the chooser has returned.
  WhenModal<QFileDialog>([=](QFileDialog* files) {
    if (filters) *filters = files->nameFilters();
    AnswerFileDialog(files, QString::fromStdString(folder), name);
  });
}

class ErasingSource : public FakeSource {
 public:
  // Counts the calls and reports success, so a test can tell from erased which of several
  // handhelds was wiped.
  bool EraseAllData() override {
    ++erased;
    return true;
  }
  int erased = 0;
};

class FileChoosersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString();
    ExchangeSetPrompts(&prompts_);
  }
  // The prompts were registered by address and prompts_ is a member of the fixture, so the pointer
  // is taken back before the fixture is destroyed.
  void TearDown() override { ExchangeSetPrompts(nullptr); }

  QTemporaryDir dir_;
  std::string folder_;
  ScriptedPrompts prompts_;
};

TEST_F(FileChoosersTest, EachChooserOffersItsKindsAndATypedFileOfAnotherKindGivesNothing) {
  // Both files exist on disk, so an empty answer below comes from the kind of file and not from a
  // missing one.
  std::ofstream(folder_ + "/notes.txt") << "x";
  std::ofstream(folder_ + "/data.xtb") << "x";
  struct Case {
    ImportChooser chooser;
    QStringList filters;
  };
  const Case cases[] = {
      {ImportChooser::ExportedData, {QStringLiteral("Exported Tallybox Data (*.xtb)")}},
      {ImportChooser::ImportData,
       {QStringLiteral("All Import Data (*.xtb *.fls *.mcs)"), QStringLiteral("Exported Tallybox Data (*.xtb)"),
        QStringLiteral("Flash Files (*.fls)"), QStringLiteral("MCS Files (*.mcs)")}},
      {ImportChooser::ImageFile,
       {QStringLiteral("Virtual Tallybox Files (*.vtb)"), QStringLiteral("Old Data Files (*.fls *.mcs)"),
        QStringLiteral("Flash Files (*.fls)"), QStringLiteral("MCS Files (*.mcs)")}},
  };
  for (const Case& c : cases) {
    QStringList shown;
    // The answer is set up before the chooser is called, because the chooser does not return until
    // its modal dialog has closed.
    ChooseInFileDialog(folder_, QStringLiteral("notes.txt"), &shown);
    EXPECT_EQ(ExchangeChooseImportFile(nullptr, c.chooser), "");
    EXPECT_EQ(shown, c.filters);
  }
  // The same folder and chooser with a file of an offered kind gives the full path, which shows
  // that the empty answers above were refusals.
  ChooseInFileDialog(folder_, QStringLiteral("data.xtb"), nullptr);
  EXPECT_EQ(ExchangeChooseImportFile(nullptr, ImportChooser::ImportData), folder_ + "/data.xtb");
  EXPECT_TRUE(prompts_.shown.empty());  // Import says nothing about a wrong file
}

TEST_F(FileChoosersTest, ActivateDocumentNamesAFileOfTheWrongKind) {
  // The chooser opens on the last image folder, which falls back to the home folder: both
  // inside the temporary folder.
  const QByteArray home = qgetenv("HOME");
  // Both variables are changed before the settings are reset and their folders built, so that the
  // test works inside the temporary folder and not in the user's own.
  qputenv("HOME", QByteArray::fromStdString(folder_));
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(folder_ + "/data"));
  ResetSettingsForTest();
  BuildSettingsFolders("RX-TL4");
  ExchangeResetHomeFolderForTest();
  TLExchangeDocument document(folder_);
  std::ofstream(folder_ + "/notes.txt") << "x";
  ChooseInFileDialog(folder_, QStringLiteral("notes.txt"), nullptr);
  EXPECT_FALSE(RunActivateDocument(nullptr, document));
  // Unlike Import, which stays silent, this command shows exactly one message, and it names the
  // file without its folder.
  ASSERT_EQ(prompts_.shown.size(), 1u);
  EXPECT_EQ(prompts_.shown[0].text, "notes.txt is not a valid Virtual Tallybox file");
  ExchangeResetHomeFolderForTest();
  ResetSettingsForTest();
  qunsetenv("XDG_DATA_HOME");
  qputenv("HOME", home);
}

TEST_F(FileChoosersTest, ImportOpensInTheFolderOfTheSelectedPlaceElseInTheHomeFolder) {
  ASSERT_EQ(mkdir((folder_ + "/sub").c_str(), 0777), 0);
  std::ofstream(folder_ + "/sub/hand.vtb") << "x";
  TLExchangeDocument document(folder_);
  // Each level is refreshed before a child is looked up in it, since the folder and file were
  // written straight to disk. The home folder is found under the root by its full path, the levels
  // below it by their plain names.
  document.ComputerRoot()->Refresh();
  ItemHandle home = document.ComputerRoot()->FindChild(folder_);
  ASSERT_TRUE(home);
  home->Refresh();
  ItemHandle sub = home->FindChild("sub");
  ASSERT_TRUE(sub);
  sub->Refresh();
  ItemHandle file = sub->FindChild("hand.vtb");
  ASSERT_TRUE(file);
  const ItemHandle handheld = document.AddConnectedHandheld(std::make_shared<ErasingSource>(), "Connected");
  struct Case {
    ItemHandle focused;
    std::string folder;
  };
  // A folder gives itself and a file gives the folder that holds it, so sub and hand.vtb both lead
  // to "/sub". A handheld has no folder on the computer and leads to the home folder.
  for (const Case& c : {Case{sub, folder_ + "/sub"}, Case{file, folder_ + "/sub"}, Case{handheld, folder_}}) {
    EXPECT_EQ(ExchangeImportStartFolder(document, c.focused), c.folder) << c.focused->GetName();
    QString opened;
    // Capturing opened by reference works because RunImport returns only after the dialog has
    // closed, within the same pass of the loop. The rejected dialog is also why RunImport gives
    // false.
    WhenModal<QFileDialog>([&opened](QFileDialog* files) {
      opened = files->directory().absolutePath();
      files->reject();
    });
    EXPECT_FALSE(RunImport(nullptr, document, c.focused));
    EXPECT_EQ(opened.toStdString(), c.folder) << c.focused->GetName();
  }
}

TEST_F(FileChoosersTest, ResetAllAsksOnceAndErasesTheFocusedHandheldOnly) {
  TLExchangeDocument document(folder_);
  auto focused = std::make_shared<ErasingSource>();
  auto other = std::make_shared<ErasingSource>();
  const ItemHandle item = document.AddConnectedHandheld(focused, "Focused");
  // The second handheld is there only to show that it is left alone; its count has to stay 0 to
  // the end.
  document.AddConnectedHandheld(other, "Other");
  int asked = 0;
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    ++asked;
    EXPECT_EQ(box->text(), QStringLiteral("Are you sure?  All your data will be destroyed."));
    box->button(QMessageBox::No)->click();
  });
  // Answering No comes first, so the count of 0 proves that nothing is erased before the question
  // is answered. After the Yes below, asked is 2, one question for each run.
  EXPECT_FALSE(RunResetAll(nullptr, item));
  EXPECT_EQ(focused->erased, 0);
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    ++asked;
    box->button(QMessageBox::Yes)->click();
  });
  EXPECT_TRUE(RunResetAll(nullptr, item));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(focused->erased, 1);
  EXPECT_EQ(other->erased, 0);
}

}}  // namespace
