// One copy per user: the lock, raise requests, stale locks and bad clients; and the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/exchange/single_instance.h"

// The clients and both copies live in this one test process, so qWait and qWaitFor are what let
// the event loop run between the steps. The raises are counted rather than flagged, which tells a
// repeated raise from a single one.
TEST(SingleInstanceTest, SecondCopyAsksTheFirstToComeForward) {
  QTemporaryDir folder;
  SingleInstance first(folder.path());
  int raises = 0;
  first.onRaise = [&] { ++raises; };
  ASSERT_TRUE(first.Acquire());

  // Clients that send garbage or nothing are dropped without a raise.
  QLocalSocket garbage;
  garbage.connectToServer(first.ServerName());
  ASSERT_TRUE(garbage.waitForConnected(1000));
  // A complete line with a word other than a raise request, while the silent client below sends
  // nothing at all. Both sockets stay in scope to the end, so the real request is made beside
  // them.
  garbage.write("lower\n");
  QLocalSocket silent;
  silent.connectToServer(first.ServerName());
  ASSERT_TRUE(silent.waitForConnected(1000));
  QTest::qWait(50);
  EXPECT_EQ(raises, 0);

  SingleInstance second(folder.path());
  EXPECT_FALSE(second.Acquire());
  // The refused Acquire() is itself what asks for the raise; the test makes no other call for it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return raises == 1; }, 2000));
}

TEST(SingleInstanceTest, LockOfADeadCopyIsTakenOver) {
  QTemporaryDir folder;
  // A lock written by a process that no longer runs.
  QProcess gone;
  gone.start(QStringLiteral("true"));
  ASSERT_TRUE(gone.waitForStarted(5000));
  // Read between start and finish, because QProcess reports 0 once the program has ended. Waiting
  // for the end afterwards makes sure the number is that of a finished process when it goes into
  // the lock.
  const qint64 pid = gone.processId();
  ASSERT_TRUE(gone.waitForFinished(5000));
  QFile lock(folder.filePath(QStringLiteral("TLXInstanceLock")));
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  lock.write(QByteArray::number(pid) + "\ntlexchange\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  // Closing writes out what QFile still buffers; otherwise Acquire() could find the lock file
  // empty.
  lock.close();
  // So is a socket left behind.
  QFile socket(folder.filePath(QStringLiteral("TLXInstanceLock.socket")));
  ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
  socket.close();

  SingleInstance next(folder.path());
  EXPECT_TRUE(next.Acquire());
}

namespace { inline namespace TLX_UNITY_ID {

// Starts the program with the data folder at dataHome, or for an empty one, with only HOME
// given: home.
QProcess* StartProgram(const QString& dataHome, QObject* parent, const QString& home = {}) {
  // The parent owns the process, and the destructor of a QProcess kills a program that is still
  // running. A test that stops at a failed ASSERT therefore leaves no copy behind.
  auto* process = new QProcess(parent);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (dataHome.isEmpty()) {
    // An inherited XDG_DATA_HOME would take precedence over HOME, and the program would then use
    // the data folder of whoever runs the tests.
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    environment.insert(QStringLiteral("HOME"), home);
  } else {
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
  }
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process->setProcessEnvironment(environment);
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process->start(QStringLiteral(TLX_EXCHANGE_PROGRAM), {QStringLiteral("ignored-file.vtb")});
  return process;
}

// The running copy holding the lock: the lock file names its process.
bool Holds(const QString& settings, QProcess* process) {
  QFile lock(settings + QStringLiteral("/TLXInstanceLock"));
  if (!lock.open(QIODevice::ReadOnly)) return false;
  // The line still has its line break, so "4711\n" is trimmed before it is compared with "4711". A
  // lock left by another process does not match.
  return lock.readLine().trimmed() == QByteArray::number(process->processId());
}

}}  // namespace

TEST(ExchangeProgramTest, OneCopyPerUserAndAKilledCopyDoesNotBlockTheNext) {
  QTemporaryDir data;
  QObject owner;
  const QString settings = data.path() + QStringLiteral("/NORVA/RX-TL4/Settings");
  QProcess* first = StartProgram(data.path(), &owner);
  // The second copy may start only once the first holds the lock; started together, either of them
  // could win it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Holds(settings, first); }, 30000));
  EXPECT_TRUE(QDir(settings).exists());

  QProcess* second = StartProgram(data.path(), &owner);
  ASSERT_TRUE(second->waitForFinished(30000));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_EQ(first->state(), QProcess::Running);

  first->kill();
  // The killed copy had no chance to remove its lock. Waiting for its end matters, since the third
  // copy must find a lock whose process is gone.
  ASSERT_TRUE(first->waitForFinished(10000));
  QProcess* third = StartProgram(data.path(), &owner);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Holds(settings, third); }, 30000));
  EXPECT_EQ(third->state(), QProcess::Running);
  third->kill();
  third->waitForFinished(10000);
}

TEST(ExchangeProgramTest, AFreshAccountGetsItsSettingsInItsHomeAndAnotherHomeRunsItsOwnCopy) {
  // Accounts without ~/.local/share: the folder is made there, never beside the program.
  QTemporaryDir homes[2];
  QObject owner;
  QProcess* copies[2] = {};
  for (int i = 0; i < 2; ++i) {
    const QString settings = homes[i].path() + QStringLiteral("/.local/share/NORVA/RX-TL4/Settings");
    copies[i] = StartProgram({}, &owner, homes[i].path());
    // The first copy still runs when the second gets its lock, which shows that the lock belongs
    // to the home and not to the machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Holds(settings, copies[i]); }, 30000)) << i;
  }
  const QString beside = QFileInfo(QStringLiteral(TLX_EXCHANGE_PROGRAM)).absolutePath() + QStringLiteral("/Settings");
  for (QProcess* copy : copies) {
    EXPECT_EQ(copy->state(), QProcess::Running);
    EXPECT_FALSE(Holds(beside, copy));
    copy->kill();
    copy->waitForFinished(10000);
  }
}

TEST(ExchangeProgramTest, WithoutADisplayItSaysInOneLineWhatItNeeds) {
  QTemporaryDir home;
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(QString::fromLatin1(name));
  environment.insert(QStringLiteral("HOME"), home.path());
  environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(TLX_EXCHANGE_PROGRAM), {});
  ASSERT_TRUE(program.waitForFinished(30000));
  // A normal exit with code 1 is a deliberate end; an abort for want of a display would be
  // reported as a crash.
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 1);
  const QString said = QString::fromLocal8Bit(program.readAllStandardError());
  EXPECT_EQ(said.count(QLatin1Char('\n')), 1) << said.toStdString();
  EXPECT_TRUE(said.startsWith(QStringLiteral("tlexchange needs a graphical session"))) << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("xvfb-run"))) << said.toStdString();
  // Nothing was made: the program ended before its settings.
  EXPECT_TRUE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}
