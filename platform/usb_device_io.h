// The seam between the link's USB port and a USB device: enumerate, open, read, write, close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Largest read and write the port asks of a device.
inline constexpr size_t kUsbReadBlock = 4096;
inline constexpr size_t kUsbWritePiece = 1024;

// How one device call went.
enum class UsbIoStatus {
  kOk,       // done; the count may be 0 (nothing arrived, or nothing accepted this time)
  kPending,  // nothing has happened yet: the caller waits a little (reads) or calls again (writes)
  kGone,     // the device has gone or failed for good
};

// One opened device. The device closes when its last holder releases it: the port holds one
// reference and each of its threads another, as each thread closes its own copy of a handle.
// Read and Write may be called from different threads at the same time, never each from two.
class UsbDeviceIo {
 public:
  virtual ~UsbDeviceIo() = default;

  // Reads at most n (up to kUsbReadBlock) bytes into buffer and sets *count. Waits only a short
  // while of its own (well under 100 ms) for bytes, so that a reader thread can notice a close.
  virtual UsbIoStatus Read(uint8_t* buffer, size_t n, size_t* count) = 0;

  // Writes at most n (up to kUsbWritePiece) bytes from data and sets *count to the bytes the
  // device accepted, which may be fewer than n. Returns within about a second.
  virtual UsbIoStatus Write(const uint8_t* data, size_t n, size_t* count) = 0;
};

using UsbDeviceHandle = std::shared_ptr<UsbDeviceIo>;

// A device arriving or leaving, told by a backend's watch.
struct UsbDeviceEvent {
  bool arrived = false;  // false: the device left
  std::string path;      // as Enumerate gives it
};

// Where devices come from: the real USB bus or devices inside this process.
class UsbDeviceBackend {
 public:
  virtual ~UsbDeviceBackend() = default;

  // The paths of the handhelds present now, in a stable order; empty when there are none.
  virtual std::vector<std::string> Enumerate() = 0;

  // Opens the device at path for reading and writing. Returns null and sets *error (when given)
  // to a sentence the user can act on when it cannot be opened.
  virtual UsbDeviceHandle Open(const std::string& path, std::string* error) = 0;

  // Calls onEvent for every later arrival and removal until StopWatching. The calls come on a
  // thread of the backend; the receiver hands them to its own thread. Watching again replaces
  // the previous receiver.
  virtual void StartWatching(std::function<void(const UsbDeviceEvent&)> onEvent) = 0;
  virtual void StopWatching() = 0;
};

// The backend that ports use to find a handheld again when they have no device: the one last
// installed with UsbSetDefaultBackend, else a libusb backend with no device ids, which finds
// nothing. The backend is not owned; it must outlive the ports that use it.
UsbDeviceBackend& UsbDefaultBackend();
void UsbSetDefaultBackend(UsbDeviceBackend* backend);  // null goes back to the libusb one
