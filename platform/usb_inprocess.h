// A USB device inside this process: the port talks to its host end; a test script or the
// simulated handheld drives its device end.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/usb_device_io.h"
#include "platform/wake_event.h"

// Create with std::make_shared. Every member may be called from any thread.
class InProcessUsbDevice : public std::enable_shared_from_this<InProcessUsbDevice> {
 public:
  // Host end. A new handle for the port; the device counts the handles still held.
  UsbDeviceHandle OpenHost();
  int HostHandles() const;

  // Device end: queues bytes for the host. Each call is one piece that one host read returns
  // whole when it fits the read (a longer one comes in reads of the host's size).
  void SendToHost(std::span<const uint8_t> bytes);

  // Device end: the pieces the host wrote, one per accepted write call, oldest first; taking
  // them empties the record.
  std::vector<std::vector<uint8_t>> TakeWrites();
  // The same joined into one byte string.
  std::vector<uint8_t> TakeWrittenBytes();
  // Waits up to timeoutMs until at least n bytes lie in the record; returns whether they do.
  bool WaitForWritten(size_t n, int timeoutMs);

  // Called with each accepted piece on the host's writer thread, after it has been recorded and
  // outside the device's lock, so that it may answer with SendToHost at once.
  void SetOnHostWrite(std::function<void(std::span<const uint8_t>)> onWrite);

  // Fault script. Accept at most limit bytes per write (0: all that is offered).
  void SetWriteLimit(size_t limit);
  // The next reads and writes report that nothing has happened yet.
  void SetPending(int reads, int writes);
  // While stalled, writes take nothing and report that nothing has happened yet.
  void StallWrites(bool stalled);
  // From now on every host call reports the device gone; queued bytes are lost.
  void Unplug();
  bool Unplugged() const;

  // How long a host read waits for a piece before it answers with 0 bytes.
  void SetReadWaitMs(int ms);

 private:
  friend class InProcessHostEnd;
  UsbIoStatus HostRead(uint8_t* buffer, size_t n, size_t* count);
  UsbIoStatus HostWrite(const uint8_t* data, size_t n, size_t* count);
  void HostClosed();

  mutable std::mutex mutex_;
  std::condition_variable changed_;  // writes, stalls, host handles: the script's waits
  // Host reads wait on their own: a write toward the device must not wake the host's reader.
  WakeEvent toHostArrived_;
  std::deque<std::vector<uint8_t>> toHost_;
  std::vector<std::vector<uint8_t>> written_;
  size_t writtenBytes_ = 0;
  std::function<void(std::span<const uint8_t>)> onWrite_;
  size_t writeLimit_ = 0;
  int pendingReads_ = 0;
  int pendingWrites_ = 0;
  bool stalled_ = false;
  bool unplugged_ = false;
  int hostHandles_ = 0;
  int readWaitMs_ = 10;
};

// Devices of this process under paths of the caller's choosing ("sim:1"); for tests and the
// simulated handhelds. Watch events are delivered on the thread that plugs or unplugs.
class InProcessUsbBackend : public UsbDeviceBackend {
 public:
  // Adds device under path (replacing one of that path) and tells the watcher of its arrival.
  void Plug(const std::string& path, std::shared_ptr<InProcessUsbDevice> device);
  // Unplugs the device at path, removes it and tells the watcher; nothing when absent.
  void Unplug(const std::string& path);

  std::vector<std::string> Enumerate() override;
  UsbDeviceHandle Open(const std::string& path, std::string* error) override;
  void StartWatching(std::function<void(const UsbDeviceEvent&)> onEvent) override;
  void StopWatching() override;

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<InProcessUsbDevice>> devices_;
  std::function<void(const UsbDeviceEvent&)> onEvent_;
};
