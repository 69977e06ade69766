// A USB device inside this process, driven by a test script or the simulated handheld.
#include "platform/usb_inprocess.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

// One host handle; the device is closed for the host when the last one is released.
class InProcessHostEnd : public UsbDeviceIo {
 public:
  // Takes no part in the counting: OpenHost has already raised hostHandles_ when this runs.
  explicit InProcessHostEnd(std::shared_ptr<InProcessUsbDevice> device) : device_(std::move(device)) {}
  // Balances the increment in OpenHost. Copies of one UsbDeviceHandle share this object, so they
  // count as a single handle.
  ~InProcessHostEnd() override { device_->HostClosed(); }
  UsbIoStatus Read(uint8_t* buffer, size_t n, size_t* count) override {
    return device_->HostRead(buffer, n, count);
  }
  UsbIoStatus Write(const uint8_t* data, size_t n, size_t* count) override {
    return device_->HostWrite(data, n, count);
  }

 private:
  std::shared_ptr<InProcessUsbDevice> device_;
};

UsbDeviceHandle InProcessUsbDevice::OpenHost() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    ++hostHandles_;
  }
  // shared_from_this needs a device already owned by a shared_ptr. The handle then keeps the
  // device alive even after the backend has dropped it.
  return std::make_shared<InProcessHostEnd>(shared_from_this());
}

int InProcessUsbDevice::HostHandles() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return hostHandles_;
}

void InProcessUsbDevice::HostClosed() {
  std::lock_guard<std::mutex> guard(mutex_);
  --hostHandles_;
  changed_.notify_all();
}

void InProcessUsbDevice::SendToHost(std::span<const uint8_t> bytes) {
  // An empty piece would reach the host as a read of 0 bytes, just like a wait that ran out.
  if (bytes.empty()) return;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (unplugged_) return;
    toHost_.emplace_back(bytes.begin(), bytes.end());
  }
  // Woken after the unlock, the reader does not block again at once on the mutex.
  toHostArrived_.Set();
}

std::vector<std::vector<uint8_t>> InProcessUsbDevice::TakeWrites() {
  std::lock_guard<std::mutex> guard(mutex_);
  // writtenBytes_ is the sum of the sizes in written_, so both are reset under one lock;
  // WaitForWritten counts from the last take.
  writtenBytes_ = 0;
  return std::exchange(written_, {});
}

std::vector<uint8_t> InProcessUsbDevice::TakeWrittenBytes() {
  std::vector<uint8_t> all;
  for (const auto& piece : TakeWrites()) all.insert(all.end(), piece.begin(), piece.end());
  return all;
}

bool InProcessUsbDevice::WaitForWritten(size_t n, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Returns at once when enough bytes are already recorded. An unplug wakes the wait but does not
  // end it: only the byte count or the timeout does.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return writtenBytes_ >= n; });
}

void InProcessUsbDevice::SetOnHostWrite(std::function<void(std::span<const uint8_t>)> onWrite) {
  std::lock_guard<std::mutex> guard(mutex_);
  // A write that has already copied the old callback may still call it after this returns.
  onWrite_ = std::move(onWrite);
}

void InProcessUsbDevice::SetWriteLimit(size_t limit) {
  std::lock_guard<std::mutex> guard(mutex_);
  writeLimit_ = limit;
}

void InProcessUsbDevice::SetPending(int reads, int writes) {
  std::lock_guard<std::mutex> guard(mutex_);
  pendingReads_ = reads;
  pendingWrites_ = writes;
}

void InProcessUsbDevice::StallWrites(bool stalled) {
  std::lock_guard<std::mutex> guard(mutex_);
  stalled_ = stalled;
  // Wakes a write held in HostWrite; it still answers kPending, and the caller's next call
  // delivers the bytes.
  changed_.notify_all();
}

void InProcessUsbDevice::Unplug() {
  std::lock_guard<std::mutex> guard(mutex_);
  // Never reset, so the device stays gone. The written_ record is kept and can still be taken.
  unplugged_ = true;
  toHost_.clear();
  changed_.notify_all();
  toHostArrived_.Set();
}

bool InProcessUsbDevice::Unplugged() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return unplugged_;
}

void InProcessUsbDevice::SetReadWaitMs(int ms) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Also bounds how long a stalled write is held. A read already waiting keeps its old deadline.
  readWaitMs_ = ms;
}

UsbIoStatus InProcessUsbDevice::HostRead(uint8_t* buffer, size_t n, size_t* count) {
  *count = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  if (unplugged_) return UsbIoStatus::kGone;
  if (pendingReads_ > 0) {
    --pendingReads_;
    return UsbIoStatus::kPending;
  }
  // One deadline for the whole call, so a wake that brings no piece does not lengthen the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(readWaitMs_);
  while (!unplugged_ && toHost_.empty()) {
    // Rounded up, so that 0.4 ms left waits 1 ms instead of counting as 0 and ending the read
    // early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // SendToHost and Unplug need the mutex to change what the loop tests, so it is not held while
    // sleeping.
    lock.unlock();
    toHostArrived_.Wait(int(left.count()));
    lock.lock();
  }
  if (unplugged_) {
    toHostArrived_.Set();  // passed on, so that every host read sleeping here learns it
    return UsbIoStatus::kGone;
  }
  if (toHost_.empty() || n == 0) return UsbIoStatus::kOk;
  std::vector<uint8_t>& piece = toHost_.front();
  // Pieces are never joined: two of 3 bytes take two reads even with n = 10. A 5000-byte piece
  // read with n = 4096 gives 4096 bytes, then the 904 left at the front of the queue.
  size_t take = std::min({n, piece.size(), kUsbReadBlock});
  std::memcpy(buffer, piece.data(), take);
  if (take == piece.size()) toHost_.pop_front();
  else piece.erase(piece.begin(), piece.begin() + std::ptrdiff_t(take));
  *count = take;
  return UsbIoStatus::kOk;
}

UsbIoStatus InProcessUsbDevice::HostWrite(const uint8_t* data, size_t n, size_t* count) {
  *count = 0;
  std::function<void(std::span<const uint8_t>)> onWrite;
  std::vector<uint8_t> piece;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (unplugged_) return UsbIoStatus::kGone;
    // Tested before the stall, so a scripted pending write answers at once even while stalled.
    if (pendingWrites_ > 0) {
      --pendingWrites_;
      return UsbIoStatus::kPending;
    }
    if (stalled_) {
      // Like a device that does not take the piece within the transfer's wait.
      changed_.wait_for(lock, std::chrono::milliseconds(readWaitMs_),
                        [&] { return unplugged_ || !stalled_; });
      // Nothing was recorded and the count is still 0, even if the stall has just ended: the
      // caller offers the same bytes again.
      return unplugged_ ? UsbIoStatus::kGone : UsbIoStatus::kPending;
    }
    size_t take = std::min(n, kUsbWritePiece);
    // With n = 3000 and no limit 1024 bytes are taken, with a limit of 100 only 100; the caller
    // sends the rest in further calls.
    if (writeLimit_ != 0) take = std::min(take, writeLimit_);
    piece.assign(data, data + take);
    written_.push_back(piece);
    writtenBytes_ += take;
    *count = take;
    onWrite = onWrite_;
    changed_.notify_all();
  }
  // Runs on copies, without the mutex: SendToHost locks the same non-recursive mutex, and
  // TakeWrites may empty the record meanwhile.
  if (onWrite) onWrite(piece);
  return UsbIoStatus::kOk;
}

void InProcessUsbBackend::Plug(const std::string& path, std::shared_ptr<InProcessUsbDevice> device) {
  std::function<void(const UsbDeviceEvent&)> onEvent;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Replacing drops only the backend's reference; handles open on the earlier device keep using
    // it.
    devices_[path] = std::move(device);
    onEvent = onEvent_;
  }
  // Called after the unlock, so the receiver may call Enumerate or Open at once.
  if (onEvent) onEvent({true, path});
}

void InProcessUsbBackend::Unplug(const std::string& path) {
  std::function<void(const UsbDeviceEvent&)> onEvent;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = devices_.find(path);
    if (it == devices_.end()) return;
    // Marked gone before the watcher hears of it; handles still open get kGone from then on.
    it->second->Unplug();
    devices_.erase(it);
    onEvent = onEvent_;
  }
  if (onEvent) onEvent({false, path});
}

std::vector<std::string> InProcessUsbBackend::Enumerate() {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<std::string> paths;
  // The map is sorted by path, which gives the stable order.
  for (const auto& [path, device] : devices_) paths.push_back(path);
  return paths;
}

UsbDeviceHandle InProcessUsbBackend::Open(const std::string& path, std::string* error) {
  std::shared_ptr<InProcessUsbDevice> device;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = devices_.find(path);
    // This copy keeps the device alive if Unplug erases the entry after the unlock; the handle
    // then reports kGone.
    if (it != devices_.end()) device = it->second;
  }
  if (!device) {
    if (error) *error = "Cannot open the device " + path + ": it is not connected.";
    return nullptr;
  }
  return device->OpenHost();
}

void InProcessUsbBackend::StartWatching(std::function<void(const UsbDeviceEvent&)> onEvent) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Devices already plugged in are not announced; Enumerate gives those.
  onEvent_ = std::move(onEvent);
}

void InProcessUsbBackend::StopWatching() {
  std::lock_guard<std::mutex> guard(mutex_);
  // An event whose receiver was copied before this lock may still be delivered afterwards.
  onEvent_ = nullptr;
}
