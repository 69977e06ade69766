// Discovery of handhelds: the ones present when the exchange window opens, then arrivals and
// removals, each handed to the program's receiver on the user-interface thread.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/usb_device_io.h"

// What the program does with devices (the exchange view). Called on the user-interface thread.
class DeviceReceiver {
 public:
  virtual ~DeviceReceiver() = default;
  // A handheld's device, opened; the path is the key under which the program knows it.
  virtual void OnDeviceArrival(UsbDeviceHandle device, const std::string& path) = 0;
  // The device at path left (also for a path the program holds nothing for).
  virtual void OnDeviceRemoval(const std::string& path) = 0;
};

// Runs a function later on the user-interface thread (the program posts it to its loop).
using DevicePostHook = std::function<void(std::function<void()>)>;
// Shows the sentence of a device that cannot be opened (the program's error dialog).
using DeviceErrorHook = std::function<void(const std::string& text)>;

class DeviceNotifier {
 public:
  DeviceNotifier(UsbDeviceBackend& backend, DeviceReceiver& receiver, DevicePostHook post, DeviceErrorHook error);
  // Stops watching; what is still queued is dropped.
  ~DeviceNotifier();
  DeviceNotifier(const DeviceNotifier&) = delete;
  DeviceNotifier& operator=(const DeviceNotifier&) = delete;

  // Starts watching, then opens every present handheld and delivers its arrival before it
  // returns.
  void EnumerateDevices();
  // Delivers the queued arrivals and removals, in order; while a pumping wait of the link runs
  // they stay queued and are delivered when it has ended.
  void DeliverPending();

 private:
  void AddDevice(const std::string& path);
  void Queue(const UsbDeviceEvent& event);  // the backend's thread

  UsbDeviceBackend& backend_;
  DeviceReceiver& receiver_;
  DevicePostHook post_;
  DeviceErrorHook error_;
  std::mutex mutex_;
  std::deque<UsbDeviceEvent> pending_;  // guarded by mutex_
  std::set<std::string> reported_;      // paths whose opening failure was shown (UI thread)
  // Cleared at destruction, for deliveries posted or watched after it.
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

// Discovery when the exchange window opens: the notifier's EnumerateDevices.
void ExchangeEnumerateDevices(DeviceNotifier& notifier);
