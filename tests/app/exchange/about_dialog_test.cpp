// The Help commands: the About box, the hyperlink's colours and clicks, the licence and the
// manual beside the program.
#include "app/exchange/about_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <vector>

namespace { inline namespace TLX_UNITY_ID {

// The URLs handed to the recorder, in call order. SetUp empties the list, so a test counts only
// its own openings.
std::vector<QUrl> g_opened;
// What the recorder answers. A test sets it to false to drive the failure path, and SetUp puts
// true back for the next one.
bool g_openSucceeds = true;

// Notes the URL before it answers, so a refused opening is in g_opened too; an empty list means
// that the opener was not called at all.
bool RecordingOpener(const QUrl& url) {
  g_opened.push_back(url);
  return g_openSucceeds;
}

// Answers every message box that comes up with OK and keeps its texts, in order.
class MessageBoxAnswerer {
 public:
  // A message box runs its own event loop, so the call that raises it does not return until the
  // box closes. The timer still fires inside that loop and closes it from there, which is why an
  // answerer has to exist before the click or command that may raise a box. accept() ends the
  // box's modal state, so the next tick does not note it a second time.
  MessageBoxAnswerer() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        texts.push_back(box->text());
        captions.push_back(box->windowTitle());
        box->accept();
      }
    });
    timer_.start();
  }
  std::vector<QString> texts;
  std::vector<QString> captions;

 private:
  // Declared last and so destroyed first: no tick can reach the vectors after they are gone.
  QTimer timer_;
};

class HelpCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_opened.clear();
    g_openSucceeds = true;
    // The earlier opener is kept and put back by TearDown, so the recorder does not stay installed
    // for tests of other fixtures.
    previous_ = SetUrlOpener(RecordingOpener);
  }
  void TearDown() override { SetUrlOpener(previous_); }

  // Whether the widget as painted now holds a pixel of the colour (the underline is drawn solid).
  static bool Shows(QWidget& widget, const QColor& colour) {
    // grab() renders the widget at this moment, so a repaint still waiting in the event queue does
    // not matter.
    const QImage image = widget.grab().toImage();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == colour) return true;
    return false;
  }
  // Sends the event directly instead of moving the pointer; sendEvent returns after delivery, so
  // the hover state can be checked on the next line.
  static void Enter(QWidget& widget) {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), widget.mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(&widget, &enter);
  }
  static void Leave(QWidget& widget) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
  }

  UrlOpener previous_ = nullptr;
};

TEST_F(HelpCommandsTest, ALinkTakesTheVisitedColourOnceOpenedAndTheHoverColourWhileHovered) {
  HyperlinkCtrl link;
  link.setText(QStringLiteral("https://example.org/page"));
  link.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&link));
  const QColor hover = link.palette().color(QPalette::Highlight);
  Leave(link);  // the pointer may have started over the window
  EXPECT_FALSE(link.Hovering());
  EXPECT_TRUE(Shows(link, HyperlinkCtrl::LinkColor()));
  EXPECT_TRUE(link.font().underline());
  EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(link.toolTip(), QStringLiteral("https://example.org/page"));
  EXPECT_EQ(link.size(), link.fontMetrics().size(Qt::TextSingleLine, link.text()));

  Enter(link);
  EXPECT_TRUE(link.Hovering());
  EXPECT_TRUE(Shows(link, hover));
  QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(2, 2));
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_EQ(g_opened[0], QUrl(QStringLiteral("https://example.org/page")));
  EXPECT_TRUE(link.Visited());
  EXPECT_EQ(link.TextColor(), hover);  // hovering still wins
  // The hover colour covers the visited one, so the hover has to end before the visited colour can
  // be looked for.
  Leave(link);
  EXPECT_TRUE(Shows(link, HyperlinkCtrl::VisitedColor()));

  // Visited stays, even after a later failure.
  g_openSucceeds = false;
  // The refused opening raises a message box inside the click, so the answerer is made first;
  // without it the click would not return.
  MessageBoxAnswerer answers;
  QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(answers.texts.size(), 1u);
  EXPECT_TRUE(link.Visited());
  Leave(link);
  EXPECT_TRUE(Shows(link, HyperlinkCtrl::VisitedColor()));
}

TEST_F(HelpCommandsTest, ALinkThatCannotBeOpenedStaysUnvisitedAndSaysWhy) {
  g_openSucceeds = false;
  HyperlinkCtrl link;
  // The recorder refuses whatever it is given while g_openSucceeds is false, so the outcome does
  // not hang on which schemes the machine knows.
  link.SetURL("tlx-nothing:opens-this");
  link.show();
  MessageBoxAnswerer answers;
  QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_FALSE(link.Visited());
  ASSERT_EQ(answers.texts.size(), 1u);
  EXPECT_EQ(answers.texts[0],
            QStringLiteral("Unable to open hyperlink:\n\nThere is no application associated\nwith the given filename "
                           "extension."));
  EXPECT_EQ(answers.captions[0], QString::fromLatin1(kApplicationTitle));
  // A click released outside the control opens nothing.
  g_opened.clear();
  // The release lands 5 pixels beyond the right edge. The list was cleared first because the
  // refused click above had been recorded as well.
  QTest::mousePress(&link, Qt::LeftButton, {}, QPoint(2, 2));
  QTest::mouseRelease(&link, Qt::LeftButton, {}, QPoint(link.width() + 5, 2));
  EXPECT_TRUE(g_opened.empty());
  EXPECT_EQ(HyperlinkErrorText(2), "The specified file was not found.");
  // A code without a text of its own is reported by its number.
  EXPECT_EQ(HyperlinkErrorText(99), "Unknown Error (99) occurred.");
}

TEST_F(HelpCommandsTest, AnEmptyUrlTakesTheTextAndAnEmptyTextShowsTheUrl) {
  HyperlinkCtrl fromText;
  fromText.setText(QStringLiteral("https://a.example/"));
  // This link is not shown, so the test attaches it by hand; the second one has its text and
  // tooltip after show() with no such call here.
  fromText.Attach();
  EXPECT_EQ(fromText.URL(), "https://a.example/");

  HyperlinkCtrl fromUrl;
  fromUrl.SetURL("https://b.example/");
  fromUrl.show();
  EXPECT_EQ(fromUrl.text(), QStringLiteral("https://b.example/"));
  EXPECT_EQ(fromUrl.toolTip(), QStringLiteral("https://b.example/"));
  // A new URL after attaching is the tooltip at once.
  fromUrl.SetURL("https://c.example/");
  EXPECT_EQ(fromUrl.toolTip(), QStringLiteral("https://c.example/"));
}

TEST_F(HelpCommandsTest, TheAboutBoxShowsTheProductAndItsWebAddressAsALink) {
  CAboutDlg dialog;
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About NORVA Relay-Bridge RX-TL4 (Linux Edition)"));
  EXPECT_EQ(dialog.Link()->URL(), kEducationWebAddress);
  EXPECT_EQ(dialog.Link()->text(), QString::fromLatin1(kEducationWebAddress));
  std::vector<QString> texts;
  for (QLabel* label : dialog.findChildren<QLabel*>()) texts.push_back(label->text());
  EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("Version 1.03")), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("NORVA Relay-Bridge RX-TL4 for Linux")), texts.end());
  // The link in the dialog goes through the same installed opener, so the click is recorded and no
  // browser starts.
  QTest::mouseClick(dialog.Link(), Qt::LeftButton, {}, QPoint(2, 2));
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_EQ(g_opened[0].toString(), QString::fromLatin1(kEducationWebAddress));
}

TEST_F(HelpCommandsTest, TheManualShowsTheHintFirstAndSaysWhenItIsMissing) {
  // The test needs the manual to be absent from the program's folder; with it there, the second
  // message would not be due.
  ASSERT_FALSE(QFile::exists(QString::fromStdString(GetPathBesideProgram("RX-TL4_Manual.pdf"))));
  MessageBoxAnswerer answers;
  // True although no file was opened: the result tells that the command was one of the Help
  // commands, as the false for 12345 below shows.
  EXPECT_TRUE(RunHelpCommand(nullptr, kCommandManual));
  ASSERT_EQ(answers.texts.size(), 2u);
  EXPECT_EQ(answers.texts[0], QStringLiteral("You can press the Search button in Acrobat to bring up the Search Interface."));
  EXPECT_EQ(answers.texts[1], QStringLiteral("Please make sure the RX-TL4 Manual from the original installation is in "
                                             "the same directory as this program."));
  EXPECT_TRUE(g_opened.empty());
  EXPECT_FALSE(RunHelpCommand(nullptr, 12345));
}

TEST_F(HelpCommandsTest, TheLicenceBesideTheProgramIsOpenedWithoutAWord) {
  const QString path = QString::fromStdString(GetPathBesideProgram("License.rtf"));
  EXPECT_EQ(path, QCoreApplication::applicationDirPath() + QStringLiteral("/License.rtf"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{\\rtf1 }");
  file.close();
  MessageBoxAnswerer answers;
  EXPECT_TRUE(RunHelpCommand(nullptr, kCommandLicense));
  // Removed before the checks, so a failing ASSERT cannot leave the file beside the program for a
  // later run.
  QFile::remove(path);
  EXPECT_TRUE(answers.texts.empty());
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_EQ(g_opened[0], QUrl::fromLocalFile(path));

  // Named as the message names it, or in capitals: found all the same.
  for (const char* other : {"license.rtf", "LICENSE.RTF"}) {
    // One spelling exists at a time, since the file of the turn before is already removed. The
    // opened URL must carry the name as it is on disk.
    const QString otherPath = QCoreApplication::applicationDirPath() + QStringLiteral("/") + QString::fromLatin1(other);
    QFile named(otherPath);
    ASSERT_TRUE(named.open(QIODevice::WriteOnly));
    named.close();
    g_opened.clear();
    EXPECT_TRUE(RunHelpCommand(nullptr, kCommandLicense));
    QFile::remove(otherPath);
    EXPECT_TRUE(answers.texts.empty()) << other;
    ASSERT_EQ(g_opened.size(), 1u) << other;
    EXPECT_EQ(g_opened[0], QUrl::fromLocalFile(otherPath)) << other;
  }

  // Gone: message 148.
  EXPECT_TRUE(RunHelpCommand(nullptr, kCommandLicense));
  // The same answerer has watched the whole test, so a count of one also shows that the three
  // successful openings raised no box.
  ASSERT_EQ(answers.texts.size(), 1u);
  EXPECT_EQ(answers.texts[0], QStringLiteral("Please make sure the license.rtf file from the original installation is "
                                             "in the same directory as this program."));
}

}}  // namespace
