// The host's pumps over the Qt event loop.
#include "app/exchange/host_pump.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <map>
#include <memory>
#include <vector>

#include "apps/geometry/window/geo_animation_step.h"
#include "link/link_operation.h"
#include "ui/ui_message.h"

namespace {

// Holds back mouse-button releases for the duration of one pump.
class ReleaseHolder : public QObject {
 public:
  // Connects the window system's pump hooks and the link's timer hooks to Qt. During an animation
  // step the pending pump filters events through a ReleaseHolder, which keeps copies of
  // mouse-button releases and posts them back in order once the pump is over. The link's timers
  // live in one map shared by starting, killing and removing them, without a lock, so these
  // functions belong on the user-interface thread.
  struct Held {
    QPointer<QObject> receiver;
    std::unique_ptr<QMouseEvent> event;
  };

  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    // Qt disposes of the original event after dispatch, so a clone is kept.
    held_.push_back({receiver, std::unique_ptr<QMouseEvent>(static_cast<QMouseEvent*>(event)->clone())});
    return true;
  }
  void Deliver() {
    for (auto& held : held_) {
      // postEvent takes over the event, hence release. If the receiver has been destroyed
      // meanwhile, its QPointer is null and clear() frees the event.
      if (held.receiver) QCoreApplication::postEvent(held.receiver, held.event.release());
    }
    held_.clear();
  }

 private:
  std::vector<Held> held_;
};

}  // namespace

void HostIdlePumpMessage() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void HostPumpPendingMessages() {
  auto* app = QCoreApplication::instance();
  if (!app) return;
  if (!GeoGetAnimationStepFlag()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  ReleaseHolder holder;
  app->installEventFilter(&holder);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // The filter goes first, so the releases posted by Deliver are not caught again.
  app->removeEventFilter(&holder);
  holder.Deliver();
}

void HostInstallPumps() {
  UiSetIdlePumpHook(&HostIdlePumpMessage);
  UiSetPendingPumpHook(&HostPumpPendingMessages);
}

namespace {

std::map<void*, QTimer*>& LinkTimers() {
  static std::map<void*, QTimer*> timers;
  return timers;
}

void KillLinkTimer(void* id) {
  auto found = LinkTimers().find(id);
  if (found == LinkTimers().end()) return;
  // The timer may be the one whose tick is running: it goes once the tick is over.
  found->second->stop();
  found->second->deleteLater();
  LinkTimers().erase(found);
}

void StartLinkTimer(void* id, int periodMs, LinkTimerProc proc) {
  // An id has one timer: starting it again replaces the old one, which would otherwise tick on
  // outside the map.
  KillLinkTimer(id);
  auto* timer = new QTimer();
  timer->setInterval(periodMs);
  QObject::connect(timer, &QTimer::timeout, timer, [id, proc] { proc(id); });
  LinkTimers()[id] = timer;
  timer->start();
}

}  // namespace

void HostInstallLinkTimers() { LinkSetTimerHooks(&StartLinkTimer, &KillLinkTimer); }

void HostRemoveLinkTimers() {
  // The hooks go first, so the link cannot start another timer through them.
  LinkSetTimerHooks(nullptr, nullptr);
  // Deleted at once, not through deleteLater, so this must not be called from a timer's own tick.
  for (auto& [id, timer] : LinkTimers()) delete timer;
  LinkTimers().clear();
}
