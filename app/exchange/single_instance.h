// One copy of the program per user: a lock file in the settings folder and a local socket
// beside it on which a second copy asks the first to come forward.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <functional>
#include <memory>

class SingleInstance : public QObject {
 public:
  // folder: the settings folder; the lock is "TLXInstanceLock" in it.
  explicit SingleInstance(const QString& folder);
  ~SingleInstance() override;
  // Takes the lock (a stale one left by a crashed copy is taken over) and listens for raise
  // requests: true. When another copy holds it, sends it "raise": false. A lock that cannot
  // be made at all (a folder that refuses the file) is said on the error output: true.
  bool Acquire();
  // Called for each raise request.
  std::function<void()> onRaise;
  QString ServerName() const { return socketPath_; }

 private:
  void OnConnection();
  QLockFile lock_;
  QString socketPath_;
  std::unique_ptr<QLocalServer> server_;
};
