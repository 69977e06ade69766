// The single-instance lock and its raise requests.
#include "app/exchange/single_instance.h"

#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <cstdio>

namespace {

constexpr char kRaise[] = "raise\n";
// A client that says nothing within this time is dropped.
constexpr int kClientTimeoutMs = 2000;

}  // namespace

SingleInstance::SingleInstance(const QString& folder)
    : lock_(folder + QStringLiteral("/TLXInstanceLock")), socketPath_(folder + QStringLiteral("/TLXInstanceLock.socket")) {
  lock_.setStaleLockTime(0);  // only a dead holder makes the lock stale, never its age
}

SingleInstance::~SingleInstance() {
  server_.reset();
  lock_.unlock();
}

bool SingleInstance::Acquire() {
  if (!lock_.tryLock(0)) {
    if (lock_.error() != QLockFile::LockFailedError) {
      // No copy holds it: the folder refuses the file. Ending here would look like a second
      // copy that found the first, so this one runs without the lock and says so.
      std::fprintf(stderr, "tlexchange: cannot make the lock %s; other copies will not be noticed.\n",
                   qPrintable(lock_.fileName()));
      return true;
    }
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (socket.waitForConnected(1000)) {
      socket.write(kRaise);
      socket.waitForBytesWritten(1000);
      socket.disconnectFromServer();
    }
    return false;
  }
  // A socket left by a crashed copy would make listening fail.
  QLocalServer::removeServer(socketPath_);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (server_->listen(socketPath_)) {
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
  }
  return true;
}

void SingleInstance::OnConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // Only a whole raise request counts; anything else (or too much) is dropped.
      if (socket->bytesAvailable() > 64) {
        socket->abort();
        return;
      }
      if (!socket->canReadLine()) return;
      const QByteArray line = socket->readLine();
      socket->disconnectFromServer();
      if (line == kRaise && onRaise) onRaise();
    });
    QPointer<QLocalSocket> guard(socket);
    QTimer::singleShot(kClientTimeoutMs, this, [guard] {
      if (guard) guard->abort();
    });
  }
}
