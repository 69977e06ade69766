// The waiting dialogs, offscreen: the queue is served once the dialog shows, "Finished" ends it.
#include "app/exchange/wait_dialogs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <fstream>
#include <QPushButton>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/exchange/home_backup_dialogs.h"
#include "app/model/exchange_document.h"
#include "app/model/exchange_item.h"
#include "app/model/test_places.h"
#include "when_modal.h"

namespace { inline namespace TLX_UNITY_ID {

// A handheld that counts its disconnections.
class CountingSource : public FakeSource {
 public:
  bool Disconnect() override {
    ++disconnected;
    return true;
  }
  int disconnected = 0;
};

class WaitDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The home is a folder below the temporary one, so the document starts with an empty folder of
    // its own.
    home_ = dir_.path().toStdString() + "/home";
    mkdir(home_.c_str(), 0777);
    document_ = std::make_unique<TLExchangeDocument>(home_);
    document_->TallyboxesRoot()->Populate();
  }
  // Answers the next file dialog with name in the home folder.
  void ChooseInHome(const char* name) {
    WhenModal<QFileDialog>([this, name](QFileDialog* files) {
      AnswerFileDialog(files, QString::fromStdString(home_), QString::fromLatin1(name));
    });
  }
  ItemHandle Connect(const std::string& name) {
    // The test keeps its own share of the source, so that the count of disconnections can still be
    // read after the document is done with the handheld.
    sources_.push_back(std::make_shared<CountingSource>());
    return document_->AddConnectedHandheld(sources_.back(), name);
  }

  QTemporaryDir dir_;
  std::string home_;
  std::unique_ptr<TLExchangeDocument> document_;
  std::vector<std::shared_ptr<CountingSource>> sources_;
};

TEST_F(WaitDialogsTest, HandheldsConnectedBeforeAreServedOnceTheDialogShowsAndNoneAfterFinished) {
  Connect("One");
  Connect("Two");
  std::vector<std::string> served;
  HandheldWaitDialog dialog(nullptr, *document_, [&](const ItemHandle& item) { served.push_back(item->GetName()); },
                            QStringLiteral("Auto-backup"), QStringLiteral("Waiting for a Tallybox"),
                            QStringLiteral("Please connect a Tallybox and its data will automatically be backed up."),
                            QString());
  // Queued before exec(), so One and Two are waiting when the dialog appears.
  dialog.Queue().QueueConnectedHandhelds();
  std::vector<std::string> atShow;
  std::vector<std::string> beforeFinished;
  WhenModal<HandheldWaitDialog>([&](HandheldWaitDialog* shown) {
    // How many were served by now depends on when the watch first sees the dialog: none, one or
    // both. The later check therefore sets only an upper limit of two.
    atShow = served;
    QTRY_COMPARE(served.size(), size_t(2));
    Connect("Three")->Notify(ItemEvent::kConnected);
    // Taken right after the notification, with no wait between: a handheld that connects while the
    // dialog is open and idle is served within Notify() itself.
    beforeFinished = served;
    shown->FinishedButton()->click();
  });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(beforeFinished, (std::vector<std::string>{"One", "Two", "Three"}));
  EXPECT_LE(atShow.size(), 2u);
  // The dialog object still exists here, so the count staying at three shows that a finished
  // dialog ignores new handhelds, not merely that a destroyed one does.
  Connect("Four")->Notify(ItemEvent::kConnected);
  EXPECT_EQ(served.size(), 3u);
}

TEST_F(WaitDialogsTest, TheAssistantStartsOnlyAfterItsOptions) {
  Connect("One");
  // The answer has to be registered first, because RunAssistant() does not return until its
  // dialogs are closed.
  WhenModal<AssistantOptionsDialog>([](AssistantOptionsDialog* options) {
    EXPECT_EQ(options->AddInsCheck(), nullptr);  // no add-in application in the folder
    options->reject();
  });
  EXPECT_FALSE(RunAssistant(nullptr, *document_));
  EXPECT_EQ(sources_[0]->disconnected, 0);

  WhenModal<AssistantOptionsDialog>([](AssistantOptionsDialog* options) {
    // Set up before accept(), so that the watch is ready when the same RunAssistant() call goes on
    // to open its second dialog.
    WhenModal<HandheldWaitDialog>([](HandheldWaitDialog* wait) {
      EXPECT_EQ(wait->windowTitle(), QStringLiteral("Handheld Assistant"));
      // Gives the event loop time to serve the queued handheld; an immediate click on Finished
      // could end the dialog before that.
      QTest::qWait(20);
      wait->FinishedButton()->click();
    });
    options->accept();
  });
  EXPECT_TRUE(RunAssistant(nullptr, *document_));
  // The handheld was served: the Assistant disconnects each one it copied onto.
  EXPECT_EQ(sources_[0]->disconnected, 1);
}

TEST_F(WaitDialogsTest, InstallAddinRefusesAFileOfAnotherKindTypedByHand) {
  ScriptedPrompts prompts;
  ExchangeSetPrompts(&prompts);
  std::ofstream(home_ + "/notes.txt") << "x";
  const ItemHandle folder = document_->AssistantFolder();
  ASSERT_TRUE(folder);
  ChooseInHome("notes.txt");
  EXPECT_FALSE(RunInstallAddin(nullptr, *document_, folder));
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text, "notes.txt is not a valid Tallybox Add-in file");
  EXPECT_TRUE(QDir(QString::fromStdString(folder->GetPath())).isEmpty());
  // The second run cancels the file dialog. That also returns false, but without a message, so the
  // number of prompts stays at one.
  WhenModal<QFileDialog>([](QFileDialog* files) { QMetaObject::invokeMethod(files, "reject", Qt::DirectConnection); });
  EXPECT_FALSE(RunInstallAddin(nullptr, *document_, folder));
  EXPECT_EQ(prompts.shown.size(), 1u);
  // The prompts are a local object, so the global pointer to it must be cleared before the test
  // returns.
  ExchangeSetPrompts(nullptr);
}

TEST_F(WaitDialogsTest, TheToTallyboxesCommandsStartTheAssistantOnlyAfterAFileWasTaken) {
  ScriptedPrompts prompts;
  ExchangeSetPrompts(&prompts);
  int runs = 0;
  // A counter stands in for the Assistant, so its dialogs do not open here. It goes 0 after the
  // refused notes.txt, 1 after tool.tba, and stays 1 after the cancelled import.
  document_->SetAssistantRunner([&] { ++runs; });
  std::ofstream(home_ + "/notes.txt") << "x";
  std::ofstream(home_ + "/tool.tba") << "add-in";
  const ItemHandle folder = document_->AssistantFolder();
  ChooseInHome("notes.txt");
  EXPECT_FALSE(RunInstallAddinToTallyboxes(nullptr, *document_));
  EXPECT_EQ(runs, 0);
  ChooseInHome("tool.tba");
  EXPECT_TRUE(RunInstallAddinToTallyboxes(nullptr, *document_));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(folder->GetPath() + "/tool.tba")));
  WhenModal<QFileDialog>([](QFileDialog* files) { QMetaObject::invokeMethod(files, "reject", Qt::DirectConnection); });
  EXPECT_FALSE(RunImportToTallyboxes(nullptr, *document_));
  EXPECT_EQ(runs, 1);
  ExchangeSetPrompts(nullptr);
}

}}  // namespace
