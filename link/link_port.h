// The byte pipe between the user-interface thread and one connected handheld, made by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/usb_device_io.h"

// A port, shared by its holders (the session that talks through it); the last holder to let go
// deletes it. All members are for the user-interface thread.
class LinkPort {
 public:
  virtual ~LinkPort() = default;

  // Opens the port; true when it is open afterwards.
  virtual bool Open() = 0;
  // Why the last Open failed, as a sentence the user can act on; empty when it did not.
  virtual std::string LastError() const { return {}; }
  // Closes the port; true.
  virtual bool Close() = 0;
  virtual bool IsOpen() = 0;
  // Shows what can be set for the device; true.
  virtual bool ShowSettings() = 0;
  // Waits up to timeoutMs until a byte has arrived and copies it to *buffer, leaving it to be
  // read next. Dispatches window messages through the pump hook meanwhile unless noPump.
  // False on time-out, on a closed port, or when the application is quitting.
  virtual bool PeekByte(uint8_t* buffer, int timeoutMs, bool noPump) = 0;
  // Takes exactly n bytes into buffer, waiting up to timeoutMs afresh for each arrival, without
  // pumping. True when all n came (at once when n is 0 on an open port); false otherwise, with
  // the bytes that did come taken.
  virtual bool Read(uint8_t* buffer, size_t n, int timeoutMs) = 0;
  // The rest of a packet that has begun: n bytes within timeoutMs in all, pumping the window
  // meanwhile; false also when the application quits. A port without pumping reads plainly.
  virtual bool ReadRest(uint8_t* buffer, size_t n, int timeoutMs) { return Read(buffer, n, timeoutMs); }
  // Queues a copy of n bytes for sending and returns without waiting for them to leave; false
  // when the port is not open.
  virtual bool Write(const uint8_t* data, size_t n) = 0;
  // Waits up to timeoutMs until everything written has been handed to the device, so that a
  // last packet is not lost to a close right behind it. True when nothing is left to send.
  virtual bool Flush(int timeoutMs) {
    (void)timeoutMs;
    return true;
  }
};

using LinkPortRef = std::shared_ptr<LinkPort>;

// A port that does nothing: every operation succeeds without touching its arguments, and it is
// never open.
class NullSerialPort : public LinkPort {
 public:
  bool Open() override { return true; }
  bool Close() override { return true; }
  bool IsOpen() override { return false; }
  bool ShowSettings() override { return true; }
  bool PeekByte(uint8_t*, int, bool) override { return true; }
  bool Read(uint8_t*, size_t, int) override { return true; }
  bool Write(const uint8_t*, size_t) override { return true; }
};

// Makes a port by its exact name: "USB" a closed UsbPort that takes over device (null: none;
// it then finds a handheld through backend when opened: the one at path when path is given,
// else the first one), "SERIAL" a NullSerialPort; any other name gives null. A null backend
// stands for UsbDefaultBackend(), looked up when needed.
LinkPortRef CreatePortByName(std::string_view name, UsbDeviceHandle device,
                             UsbDeviceBackend* backend = nullptr, std::string path = {});
