// The real USB bus through libusb-1.0: handhelds found by vendor and product id.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/usb_device_io.h"

struct LibusbContextHolder;

// The vendor and product id of the handhelds; both 0 means none configured.
struct UsbDeviceIds {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  bool Configured() const { return vendorId != 0 || productId != 0; }
};

// Handhelds on the USB bus. A device opens through the first interface that has exactly one
// bulk IN and one bulk OUT endpoint, with the kernel's driver detached from it. Paths read
// "usb:BBB:DDD" (bus and device number). Arrivals are followed by libusb's hot-plug callbacks
// where the platform has them, else by enumerating every pollMs.
class LibusbBackend : public UsbDeviceBackend {
 public:
  explicit LibusbBackend(UsbDeviceIds ids, int pollMs = 1000);
  ~LibusbBackend() override;
  LibusbBackend(const LibusbBackend&) = delete;
  LibusbBackend& operator=(const LibusbBackend&) = delete;

  std::vector<std::string> Enumerate() override;
  UsbDeviceHandle Open(const std::string& path, std::string* error) override;
  void StartWatching(std::function<void(const UsbDeviceEvent&)> onEvent) override;
  void StopWatching() override;

  const UsbDeviceIds& Ids() const { return ids_; }

 private:
  std::shared_ptr<LibusbContextHolder> Context(std::string* error);
  void Deliver(const UsbDeviceEvent& event);
  void PollLoop();
  void EventLoop();

  UsbDeviceIds ids_;
  int pollMs_;
  std::mutex mutex_;  // guards context_ and onEvent_
  std::shared_ptr<LibusbContextHolder> context_;  // devices keep it alive after the backend
  std::function<void(const UsbDeviceEvent&)> onEvent_;
  std::thread watcher_;
  std::atomic<bool> stopWatching_{false};
  int hotplugHandle_ = 0;
  bool hotplugRegistered_ = false;

  friend struct LibusbHotplugTrampoline;
};

// The sentence shown when libusb_open fails with libusbError for the device at path; a refused
// permission names the udev rule that grants it.
std::string UsbOpenErrorText(int libusbError, const std::string& path, const UsbDeviceIds& ids);

// Parses "usb:BBB:DDD" into bus and device number; false for anything else.
bool UsbParseBusPath(const std::string& path, int* bus, int* address);
