// The USB port: a reader and a writer thread move bytes between the device and two queues.
#include "link/usb_port.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "link/link_byte_queue.h"
#include "link/link_hooks.h"
#include "link/link_timeouts.h"
#include "platform/usb_libusb.h"

namespace {

// How often a pumping wait hands control to the pump hook.
constexpr int kPumpSliceMs = 10;

void Pause(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

struct UsbPort::Line {
  explicit Line(const LinkTimeouts& t) : timeouts(t) {}

  bool IsOpen() {
    std::lock_guard<std::mutex> guard(lock);
    return isOpen;
  }
  void MarkClosed(bool deviceGone) {
    std::lock_guard<std::mutex> guard(lock);
    isOpen = false;
    if (deviceGone) failed = true;
  }
  bool DeviceFailed() {
    std::lock_guard<std::mutex> guard(lock);
    return failed;
  }
  // The last steps of the reader or writer thread: close the line (failed when the device
  // went), let go of the device before counting out, so that a Close that waited for the
  // threads knows the device released, and wake a waiting read, which then finds the port
  // closed, and the other thread, so that neither outlives a device that has gone.
  void ThreadFinished(UsbDeviceHandle& device, bool deviceGone) {
    MarkClosed(deviceGone);
    device.reset();
    receiveEvent.Set();
    sendEvent.Set();
    ThreadEnded();
  }
  void ThreadEnded() {
    std::lock_guard<std::mutex> guard(lock);
    --running;
    ended.notify_all();
  }
  int Running() {
    std::lock_guard<std::mutex> guard(lock);
    return running;
  }
  void WaitForThreads(int timeoutMs) {
    std::unique_lock<std::mutex> guard(lock);
    ended.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return running == 0; });
  }

  const LinkTimeouts timeouts;
  std::mutex lock;  // guards isOpen, failed and running
  std::condition_variable ended;
  bool isOpen = false;
  bool failed = false;  // a thread found the device gone
  int running = 0;
  LinkByteQueue receiveQueue;  // reader thread -> user-interface thread
  LinkEvent receiveEvent;      // bytes queued, or the reader stopped
  LinkByteQueue sendQueue;     // user-interface thread -> writer thread
  std::atomic<size_t> unsent{0};  // strings queued and not yet handed to the device whole
  LinkEvent sendEvent;         // bytes queued, or the port closed
};

namespace {

void ReaderThread(std::shared_ptr<UsbPort::Line> line, UsbDeviceHandle device) {
  std::vector<uint8_t> buffer(kUsbReadBlock);
  bool gone = false;
  while (!gone && line->IsOpen()) {
    size_t count = 0;
    switch (device->Read(buffer.data(), buffer.size(), &count)) {
      case UsbIoStatus::kOk:
        if (count > 0) {
          line->receiveQueue.Push(std::span<const uint8_t>(buffer.data(), std::min(count, buffer.size())));
          line->receiveEvent.Set();
        }
        break;
      case UsbIoStatus::kPending:
        Pause(line->timeouts.readerIdlePause);
        break;
      case UsbIoStatus::kGone:
        gone = true;
        break;
    }
  }
  line->ThreadFinished(device, gone);
}

void WriterThread(std::shared_ptr<UsbPort::Line> line, UsbDeviceHandle device) {
  std::vector<uint8_t> bytes;
  bool gone = false;
  while (!gone && line->IsOpen()) {
    if (!line->sendQueue.Pop(&bytes)) {
      line->sendEvent.Wait(-1);
      continue;
    }
    size_t done = 0;
    // A close also ends a string the device will not take, so that Close need not give up.
    while (done < bytes.size() && !gone && line->IsOpen()) {
      size_t remaining = bytes.size() - done;
      size_t count = 0;
      switch (device->Write(bytes.data() + done, std::min(remaining, kUsbWritePiece), &count)) {
        case UsbIoStatus::kOk:
          done += std::min(count, remaining);
          if (count == 0) std::this_thread::yield();
          break;
        case UsbIoStatus::kPending:
          break;
        case UsbIoStatus::kGone:
          gone = true;
          break;
      }
    }
    if (done == bytes.size()) line->unsent.fetch_sub(1);
  }
  line->ThreadFinished(device, gone);
}

}  // namespace

UsbPort::UsbPort(UsbDeviceHandle device, UsbDeviceBackend* backend, std::string path)
    : backend_(backend), path_(std::move(path)), device_(std::move(device)) {}

UsbPort::~UsbPort() { Close(); }

bool UsbPort::Open() {
  if (IsOpen()) return true;
  lastError_.clear();
  const LinkTimeouts timeouts = LinkCurrentTimeouts();
  // A device that failed under the last opening is not worth trying again: find it anew.
  if (line_ && line_->DeviceFailed()) device_.reset();
  if (!device_) {
    UsbDeviceBackend& backend = backend_ ? *backend_ : UsbDefaultBackend();
    std::string path = path_;
    if (path.empty()) {
      std::vector<std::string> paths = backend.Enumerate();
      if (!paths.empty()) path = paths.front();
    }
    if (path.empty()) {
      // Say what to do: without ids in the settings no handheld can ever be found.
      auto* bus = dynamic_cast<LibusbBackend*>(&backend);
      lastError_ = bus && !bus->Ids().Configured()
                       ? "No handheld can be found: no USB ids are set. Add the handheld's vendor and product ids "
                         "to the \"Usb\" section of the settings file Settings.ini (VendorId, ProductId)."
                       : "No handheld is connected. Plug the handheld in and put it in its communication mode.";
      Pause(timeouts.portOpenPause);
      return false;
    }
    device_ = backend.Open(path, &lastError_);
    if (!device_) return false;
  }
  Pause(timeouts.portOpenPause);

  auto line = std::make_shared<Line>(timeouts);
  line->isOpen = true;
  line_ = line;
  for (auto* body : {&ReaderThread, &WriterThread}) {
    try {
      {
        std::lock_guard<std::mutex> guard(line->lock);
        ++line->running;
      }
      std::thread(body, line, device_).detach();
    } catch (const std::system_error& e) {
      line->ThreadEnded();
      lastError_ = std::string("Cannot start a thread of the USB port: ") + e.what();
      Close();
      return false;
    }
  }
  return true;
}

bool UsbPort::Close() {
  device_.reset();
  if (line_) {
    line_->MarkClosed(false);
    line_->sendEvent.Set();
    line_->WaitForThreads(line_->timeouts.portCloseWait);
    line_->receiveEvent.Reset();
  }
  return true;
}

bool UsbPort::IsOpen() { return line_ && line_->IsOpen(); }

bool UsbPort::ShowSettings() {
  LinkShowMessage("No settings for this device", true);
  return true;
}

bool UsbPort::PeekByte(uint8_t* buffer, int timeoutMs, bool noPump) {
  return ReadFromQueue(buffer, 1, timeoutMs, false, noPump);
}

bool UsbPort::Read(uint8_t* buffer, size_t n, int timeoutMs) {
  return ReadFromQueue(buffer, n, timeoutMs, true, true);
}

bool UsbPort::ReadRest(uint8_t* buffer, size_t n, int timeoutMs) {
  // A stray byte that looked like the head of a packet must not freeze the window: the rest
  // is awaited pumping, and no longer than the session's time-out in all.
  return ReadFromQueue(buffer, n, timeoutMs, true, false, true);
}

bool UsbPort::Write(const uint8_t* data, size_t n) {
  if (!IsOpen()) return false;
  if (n == 0) return true;
  // An idle writer has nothing queued and is not at the device: the bytes go to the device
  // from here, which spares a hand-off to the writer per packet. Whatever the device does not
  // take at once goes to the writer as usual, behind nothing.
  if (line_->unsent.load() == 0 && device_) {
    size_t done = 0;
    while (done < n) {
      size_t count = 0;
      const UsbIoStatus status = device_->Write(data + done, std::min(n - done, kUsbWritePiece), &count);
      if (status == UsbIoStatus::kGone) {
        line_->MarkClosed(true);
        line_->receiveEvent.Set();
        line_->sendEvent.Set();
        return false;
      }
      if (status != UsbIoStatus::kOk || count == 0) break;
      done += std::min(count, n - done);
    }
    if (done == n) return true;
    data += done;
    n -= done;
  }
  line_->unsent.fetch_add(1);
  line_->sendQueue.Push(std::span<const uint8_t>(data, n));
  line_->sendEvent.Set();
  return true;
}

bool UsbPort::Flush(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (IsOpen() && line_->unsent.load() != 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return !line_ || line_->unsent.load() == 0;
}

int UsbPort::RunningThreads() const { return line_ ? line_->Running() : 0; }

// Copies n bytes from the receive queue, waiting for each arrival. Without consume only n = 1
// is meaningful: the byte stays at the head of the queue.
bool UsbPort::ReadFromQueue(uint8_t* buffer, size_t n, int timeoutMs, bool consume, bool noPump, bool within) {
  if (!IsOpen()) return false;
  if (n == 0) return true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  // A pumping wait may run a handler that closes and reopens this port: the read keeps the
  // opening it waits on alive and fails with it, rather than touching a freed one.
  const std::shared_ptr<Line> opening = line_;
  Line& line = *opening;
  size_t copied = 0;
  while (copied < n) {
    if (!line.IsOpen()) return false;
    if (line.receiveQueue.IsEmpty()) {
      int wait = timeoutMs;
      if (within) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        wait = int(left.count());
      }
      if (!LinkWaitForData(line.receiveEvent, wait, noPump) || !line.IsOpen()) return false;
      continue;
    }
    std::span<const uint8_t> front = line.receiveQueue.Front();
    if (front.empty()) {
      line.receiveQueue.DropFront();
      continue;
    }
    size_t take = std::min(n - copied, front.size());
    std::memcpy(buffer + copied, front.data(), take);
    copied += take;
    if (consume) line.receiveQueue.Consume(take);
    else break;
  }
  return true;
}

bool LinkWaitForData(LinkEvent& event, int timeoutMs, bool noPump) {
  if (noPump) return event.Wait(timeoutMs);
  LinkPumpingWaitScope scope;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    int slice = int(std::clamp<long long>(left.count(), 0, kPumpSliceMs));
    if (event.Wait(slice)) return true;
    if (Clock::now() >= deadline) return false;
    if (!LinkPump()) return false;
  }
}
