// Discovery of handhelds and delivery of their arrivals and removals.
#include "link/device_notifier.h"

#include "link/link_hooks.h"

// Turns the backend's arrival and removal events into calls on the receiver. Watched events go
// from the backend's callback into a queue under a mutex, and a posted call to DeliverPending
// empties it; devices already present go straight to AddDevice. Callbacks that can outlive the
// object hold a weak pointer to its alive flag and do nothing once it is cleared.
DeviceNotifier::DeviceNotifier(UsbDeviceBackend& backend, DeviceReceiver& receiver, DevicePostHook post,
                               DeviceErrorHook error)
    : backend_(backend), receiver_(receiver), post_(std::move(post)), error_(std::move(error)) {}

DeviceNotifier::~DeviceNotifier() {
  backend_.StopWatching();
  *alive_ = false;
}

void DeviceNotifier::EnumerateDevices() {
  std::weak_ptr<std::atomic<bool>> alive = alive_;
  // Watching starts before the scan, so a device plugged in between the two is not missed; it may
  // be seen by both.
  backend_.StartWatching([this, alive](const UsbDeviceEvent& event) {
    if (auto a = alive.lock(); a && *a) Queue(event);
  });
  for (const std::string& path : backend_.Enumerate()) AddDevice(path);
}

void DeviceNotifier::Queue(const UsbDeviceEvent& event) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    pending_.push_back(event);
  }
  std::weak_ptr<std::atomic<bool>> alive = alive_;
  if (post_) {
    post_([this, alive] {
      if (auto a = alive.lock(); a && *a) DeliverPending();
    });
  }
}

void DeviceNotifier::DeliverPending() {
  if (LinkPumpingWaitActive()) {
    // No handheld comes or goes in the middle of a transfer: after the wait.
    std::weak_ptr<std::atomic<bool>> alive = alive_;
    LinkSetWaitEndedHook([this, alive] {
      if (auto a = alive.lock(); a && *a) DeliverPending();
    });
    return;
  }
  for (;;) {
    UsbDeviceEvent event;
    {
      // Held only while one event is taken off, so Queue can append while the receiver runs.
      std::lock_guard<std::mutex> guard(mutex_);
      if (pending_.empty()) return;
      event = std::move(pending_.front());
      pending_.pop_front();
    }
    if (event.arrived) {
      AddDevice(event.path);
    } else {
      reported_.erase(event.path);  // plugged in again, it is reported again
      receiver_.OnDeviceRemoval(event.path);
    }
  }
}

void DeviceNotifier::AddDevice(const std::string& path) {
  std::string error;
  UsbDeviceHandle device = backend_.Open(path, &error);
  if (!device) {
    // Told once per path until the device is removed.
    if (reported_.insert(path).second && error_ && !error.empty()) error_(error);
    return;
  }
  // A successful open forgets the path, so a later failure is told again.
  reported_.erase(path);
  receiver_.OnDeviceArrival(std::move(device), path);
}

void ExchangeEnumerateDevices(DeviceNotifier& notifier) { notifier.EnumerateDevices(); }
