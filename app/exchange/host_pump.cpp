// The host's pumps over the Qt event loop.
#include "app/exchange/host_pump.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <memory>
#include <vector>

#include "ui/ui_message.h"

namespace {

// Holds back mouse-button releases for the duration of one pump.
class ReleaseHolder : public QObject {
 public:
  struct Held {
    QPointer<QObject> receiver;
    std::unique_ptr<QMouseEvent> event;
  };

  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    held_.push_back({receiver, std::unique_ptr<QMouseEvent>(static_cast<QMouseEvent*>(event)->clone())});
    return true;
  }
  void Deliver() {
    for (auto& held : held_) {
      if (held.receiver) QCoreApplication::postEvent(held.receiver, held.event.release());
    }
    held_.clear();
  }

 private:
  std::vector<Held> held_;
};

unsigned char trackingFlag = 0;

}  // namespace

unsigned char& HostTrackingFlag() { return trackingFlag; }

void HostIdlePumpMessage() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void HostPumpPendingMessages() {
  auto* app = QCoreApplication::instance();
  if (!app) return;
  if (!trackingFlag) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  ReleaseHolder holder;
  app->installEventFilter(&holder);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  app->removeEventFilter(&holder);
  holder.Deliver();
}

void HostInstallPumps() {
  UiSetIdlePumpHook(&HostIdlePumpMessage);
  UiSetPendingPumpHook(&HostPumpPendingMessages);
}
