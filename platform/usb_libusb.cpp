// The real USB bus through libusb-1.0: enumeration, opening, bulk transfers and hot-plug.
#include "platform/usb_libusb.h"

#include <libusb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

// Puts libusb-1.0 behind the UsbDeviceBackend and UsbDeviceIo interfaces. The libusb context is
// made at first need and shared by reference count between the backend and the devices it opened,
// so libusb_exit runs when the last of them goes. Devices travel as path strings: Enumerate writes
// them, and Open parses one and looks it up on the bus afresh. StartWatching starts one thread
// that runs either libusb's event loop or a polling loop, and both report through Deliver. The
// receiver must not call StopWatching, which joins that thread.
struct LibusbContextHolder {
  libusb_context* ctx = nullptr;
  ~LibusbContextHolder() {
    if (ctx) libusb_exit(ctx);
  }
};

namespace {

// A read waits this long for bytes, so that the reader thread checks for a close this often.
constexpr unsigned kReadWaitMs = 50;
// A write gives the handheld this long to take a piece before the writer thread asks again;
// well under the port's close wait, so a stalled write never outlasts a close.
constexpr unsigned kWriteWaitMs = 250;

// Zero padding gives the fixed 11 characters that UsbParseBusPath insists on and makes text order
// equal number order: bus 1, address 12 becomes "usb:001:012".
std::string BusPath(libusb_device* device) {
  char text[32];
  std::snprintf(text, sizeof text, "usb:%03u:%03u", unsigned(libusb_get_bus_number(device)),
                unsigned(libusb_get_device_address(device)));
  return text;
}

// The descriptor is read without opening the device, so a handheld the user may not open is still
// listed and Open can explain the refusal. An unreadable descriptor counts as no match.
bool Matches(libusb_device* device, const UsbDeviceIds& ids) {
  libusb_device_descriptor desc{};
  if (libusb_get_device_descriptor(device, &desc) != 0) return false;
  return desc.idVendor == ids.vendorId && desc.idProduct == ids.productId;
}

class LibusbDevice : public UsbDeviceIo {
 public:
  // Takes over an open handle whose interface is already claimed; reattach is true when Open
  // detached the kernel's driver by hand.
  LibusbDevice(std::shared_ptr<LibusbContextHolder> context, libusb_device_handle* handle,
               int interfaceNumber, bool reattach, uint8_t in, uint8_t out)
      : context_(std::move(context)),
        handle_(handle),
        interface_(interfaceNumber),
        reattach_(reattach),
        in_(in),
        out_(out) {}

  // The order matters: the kernel's driver cannot bind while the interface is claimed, and both
  // calls need the open handle. context_ is destroyed after this body, so the context outlasts the
  // close.
  ~LibusbDevice() override {
    libusb_release_interface(handle_, interface_);
    if (reattach_) libusb_attach_kernel_driver(handle_, interface_);
    libusb_close(handle_);
  }

  // kOk with *count 0 means that the wait passed quietly, not that the stream ended.
  UsbIoStatus Read(uint8_t* buffer, size_t n, size_t* count) override {
    int transferred = 0;
    int rc = libusb_bulk_transfer(handle_, in_, buffer, int(std::min(n, kUsbReadBlock)),
                                  &transferred, kReadWaitMs);
    *count = size_t(std::max(transferred, 0));
    // Bytes that came before a timeout are already in *count, so a timeout is a success here.
    if (rc == 0 || rc == LIBUSB_ERROR_TIMEOUT) return UsbIoStatus::kOk;
    if (rc == LIBUSB_ERROR_INTERRUPTED) return UsbIoStatus::kPending;
    return UsbIoStatus::kGone;
  }

  // Sends at most kUsbWritePiece bytes; the caller goes on from *count.
  UsbIoStatus Write(const uint8_t* data, size_t n, size_t* count) override {
    int transferred = 0;
    // libusb has one function for both directions, hence the cast; an OUT transfer just reads the
    // buffer.
    int rc = libusb_bulk_transfer(handle_, out_, const_cast<uint8_t*>(data),
                                  int(std::min(n, kUsbWritePiece)), &transferred, kWriteWaitMs);
    *count = size_t(std::max(transferred, 0));
    if (rc == 0) return UsbIoStatus::kOk;
    // A timeout after part of the piece is progress: with 64 of 512 bytes taken it gives kOk and
    // 64, with none taken kPending.
    if (rc == LIBUSB_ERROR_TIMEOUT || rc == LIBUSB_ERROR_INTERRUPTED)
      return *count ? UsbIoStatus::kOk : UsbIoStatus::kPending;
    return UsbIoStatus::kGone;
  }

 private:
  std::shared_ptr<LibusbContextHolder> context_;  // outlives handle_
  libusb_device_handle* handle_;
  int interface_;
  bool reattach_;
  // Endpoint addresses as the descriptor gives them, direction bit included.
  uint8_t in_;
  uint8_t out_;
};

// Finds the first interface (alternate setting 0) with exactly one bulk IN and one bulk OUT
// endpoint; false when the device has none.
bool FindBulkInterface(libusb_device* device, int* number, uint8_t* in, uint8_t* out) {
  libusb_config_descriptor* config = nullptr;
  // A device that is not configured has no active configuration; its first one is used then.
  if (libusb_get_active_config_descriptor(device, &config) != 0 &&
      libusb_get_config_descriptor(device, 0, &config) != 0)
    return false;
  bool found = false;
  for (int i = 0; i < config->bNumInterfaces && !found; ++i) {
    const libusb_interface& iface = config->interface[i];
    // Without this, altsetting[0] would be read from an empty array.
    if (iface.num_altsetting < 1) continue;
    const libusb_interface_descriptor& alt = iface.altsetting[0];
    int ins = 0, outs = 0;
    uint8_t inAddr = 0, outAddr = 0;
    for (int e = 0; e < alt.bNumEndpoints; ++e) {
      const libusb_endpoint_descriptor& ep = alt.endpoint[e];
      // Other endpoint types are passed over, not counted, so an interface with an extra interrupt
      // endpoint still qualifies.
      if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK) continue;
      // The top bit of the address is the direction: 0x81 is IN endpoint 1, 0x02 is OUT endpoint
      // 2.
      if (ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) {
        ++ins;
        inAddr = ep.bEndpointAddress;
      } else {
        ++outs;
        outAddr = ep.bEndpointAddress;
      }
    }
    // inAddr and outAddr hold the last endpoint seen, which is unambiguous just when both counts
    // are 1.
    if (ins == 1 && outs == 1) {
      *number = alt.bInterfaceNumber;
      *in = inAddr;
      *out = outAddr;
      found = true;
    }
  }
  libusb_free_config_descriptor(config);
  return found;
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

// libusb wants a plain function with its own calling convention, so the backend travels as the
// user pointer. Being a friend struct lets it reach the private Deliver.
struct LibusbHotplugTrampoline {
  static int LIBUSB_CALL Callback(libusb_context*, libusb_device* device,
                                  libusb_hotplug_event event, void* user) {
    UsbDeviceEvent e;
    e.arrived = event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED;
    e.path = BusPath(device);
    static_cast<LibusbBackend*>(user)->Deliver(e);
    return 0;  // stay registered
  }
};

// On failure *bus and *address stay as they were.
bool UsbParseBusPath(const std::string& path, int* bus, int* address) {
  // Exactly "usb:" three digits ":" three digits.
  if (path.size() != 11 || path.compare(0, 4, "usb:") != 0 || path[7] != ':') return false;
  int values[2] = {0, 0};
  for (int part = 0; part < 2; ++part) {
    // Part 0 covers characters 4 to 6, part 1 characters 8 to 10; "usb:001:012" gives 1 and 12.
    for (size_t i = 4 + size_t(part) * 4; i < 7 + size_t(part) * 4; ++i) {
      if (path[i] < '0' || path[i] > '9') return false;
      values[part] = values[part] * 10 + (path[i] - '0');
    }
  }
  // Three digits reach 999, but libusb keeps both numbers in one byte.
  if (values[0] > 255 || values[1] > 255) return false;
  *bus = values[0];
  *address = values[1];
  return true;
}

std::string UsbOpenErrorText(int libusbError, const std::string& path, const UsbDeviceIds& ids) {
  char id[16];
  std::snprintf(id, sizeof id, "%04x:%04x", ids.vendorId, ids.productId);
  std::string where = "the handheld's USB device " + path + " (" + id + ")";
  switch (libusbError) {
    case LIBUSB_ERROR_ACCESS:
      return "Permission denied opening " + where +
             ". Install the udev rule 60-tlx-handheld.rules (shipped in resources/) with these ids "
             "in /etc/udev/rules.d, run \"udevadm control --reload\" and plug the handheld in again.";
    case LIBUSB_ERROR_BUSY:
      return "Cannot open " + where + ": another program is using it.";
    // Open passes this code too when the path's device is not found on the bus.
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND:
      return "Cannot open " + where + ": it is no longer connected.";
    default:
      return "Cannot open " + where + ": " + libusb_strerror(libusb_error(libusbError)) + ".";
  }
}

LibusbBackend::LibusbBackend(UsbDeviceIds ids, int pollMs) : ids_(ids), pollMs_(pollMs) {}

// The watcher thread uses this object, so it must have ended before the members go.
LibusbBackend::~LibusbBackend() { StopWatching(); }

// The lock is held through libusb_init, so two threads cannot make two contexts. A failure is not
// remembered: the next call tries again.
std::shared_ptr<LibusbContextHolder> LibusbBackend::Context(std::string* error) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!context_) {
    auto holder = std::make_shared<LibusbContextHolder>();
    int rc = libusb_init(&holder->ctx);
    if (rc != 0) {
      // Keeps the holder's destructor from calling libusb_exit on a context that was not set up.
      holder->ctx = nullptr;
      SetError(error, std::string("Cannot use USB devices: ") +
                          libusb_strerror(libusb_error(rc)) + ".");
      return nullptr;
    }
    context_ = std::move(holder);
  }
  return context_;
}

std::vector<std::string> LibusbBackend::Enumerate() {
  std::vector<std::string> paths;
  if (!ids_.Configured()) return paths;
  auto context = Context(nullptr);
  if (!context) return paths;
  libusb_device** list = nullptr;
  // On failure n is negative and list stays null, so the loop does not run and nothing is freed.
  ssize_t n = libusb_get_device_list(context->ctx, &list);
  for (ssize_t i = 0; i < n; ++i)
    if (Matches(list[i], ids_)) paths.push_back(BusPath(list[i]));
  if (list) libusb_free_device_list(list, 1);
  // PollLoop searches these lists with binary_search, which needs them sorted.
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Returns null with *error set on failure; each failing branch undoes the steps taken before it.
UsbDeviceHandle LibusbBackend::Open(const std::string& path, std::string* error) {
  int bus = 0, address = 0;
  if (!UsbParseBusPath(path, &bus, &address)) {
    SetError(error, "\"" + path + "\" is not a USB device path.");
    return nullptr;
  }
  auto context = Context(error);
  if (!context) return nullptr;
  libusb_device** list = nullptr;
  ssize_t n = libusb_get_device_list(context->ctx, &list);
  libusb_device* device = nullptr;
  // The ids are compared again because the address may by now belong to another device. The extra
  // reference keeps the device when the list is freed.
  for (ssize_t i = 0; i < n && !device; ++i)
    if (libusb_get_bus_number(list[i]) == bus && libusb_get_device_address(list[i]) == address &&
        Matches(list[i], ids_))
      device = libusb_ref_device(list[i]);
  if (list) libusb_free_device_list(list, 1);
  if (!device) {
    SetError(error, UsbOpenErrorText(LIBUSB_ERROR_NO_DEVICE, path, ids_));
    return nullptr;
  }

  UsbDeviceHandle result;
  libusb_device_handle* handle = nullptr;
  int number = 0;
  uint8_t in = 0, out = 0;
  int rc = libusb_open(device, &handle);
  if (rc != 0) {
    SetError(error, UsbOpenErrorText(rc, path, ids_));
  } else if (!FindBulkInterface(device, &number, &in, &out)) {
    SetError(error, "The USB device " + path +
                        " has no interface with one bulk IN and one bulk OUT endpoint.");
    libusb_close(handle);
  } else {
    // Where the platform detaches and re-attaches by itself, let it; else do it by hand.
    bool reattach = false;
    if (libusb_set_auto_detach_kernel_driver(handle, 1) != LIBUSB_SUCCESS &&
        libusb_kernel_driver_active(handle, number) == 1) {
      // If the detach fails, reattach stays false and the claim below reports the trouble.
      reattach = libusb_detach_kernel_driver(handle, number) == 0;
    }
    rc = libusb_claim_interface(handle, number);
    if (rc != 0) {
      SetError(error, UsbOpenErrorText(rc, path, ids_));
      if (reattach) libusb_attach_kernel_driver(handle, number);
      libusb_close(handle);
    } else {
      // From here the LibusbDevice owns the handle and closes it.
      result = std::make_shared<LibusbDevice>(context, handle, number, reattach, in, out);
    }
  }
  // The open handle holds its own reference to the device.
  libusb_unref_device(device);
  return result;
}

// The receiver is copied under the lock but called outside it, so it may call Enumerate or Open,
// which take the same mutex.
void LibusbBackend::Deliver(const UsbDeviceEvent& event) {
  std::function<void(const UsbDeviceEvent&)> receiver;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    receiver = onEvent_;
  }
  if (receiver) receiver(event);
}

// Replaces an earlier watch. Devices already present are not announced on either route; Enumerate
// lists them.
void LibusbBackend::StartWatching(std::function<void(const UsbDeviceEvent&)> onEvent) {
  StopWatching();
  {
    std::lock_guard<std::mutex> guard(mutex_);
    onEvent_ = std::move(onEvent);
  }
  if (!ids_.Configured()) return;
  auto context = Context(nullptr);
  if (!context) return;
  // StopWatching left this true, and a new thread would end at once. It is cleared before the
  // thread starts.
  stopWatching_ = false;
  if (libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
    int rc = libusb_hotplug_register_callback(
        context->ctx,
        libusb_hotplug_event(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
        libusb_hotplug_flag(0), ids_.vendorId, ids_.productId, LIBUSB_HOTPLUG_MATCH_ANY,
        &LibusbHotplugTrampoline::Callback, this, &hotplugHandle_);
    if (rc == LIBUSB_SUCCESS) {
      hotplugRegistered_ = true;
      watcher_ = std::thread([this] { EventLoop(); });
      return;
    }
  }
  watcher_ = std::thread([this] { PollLoop(); });
}

// May be called repeatedly or without a watch. The join is done outside the lock, since the thread
// may need mutex_ to finish its last round.
void LibusbBackend::StopWatching() {
  stopWatching_ = true;
  std::shared_ptr<LibusbContextHolder> context;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    context = context_;
    onEvent_ = nullptr;
  }
  if (hotplugRegistered_ && context) {
    // Deregistering also wakes the event loop out of its wait.
    libusb_hotplug_deregister_callback(context->ctx, hotplugHandle_);
    hotplugRegistered_ = false;
  }
  if (watcher_.joinable()) watcher_.join();
}

// libusb runs the hot-plug callback from inside its event handling, so this loop has to keep
// calling it.
void LibusbBackend::EventLoop() {
  auto context = Context(nullptr);
  while (!stopWatching_) {
    // 100 ms, which bounds how long a stop waits if nothing else wakes the call.
    timeval wait{0, 100000};
    libusb_handle_events_timeout_completed(context->ctx, &wait, nullptr);
  }
}

void LibusbBackend::PollLoop() {
  // The starting list is the baseline for the first comparison.
  std::vector<std::string> known = Enumerate();
  using Clock = std::chrono::steady_clock;
  while (!stopWatching_) {
    // The wait is slept in pieces of at most 50 ms, so that a stop need not wait out pollMs.
    auto next = Clock::now() + std::chrono::milliseconds(pollMs_);
    while (!stopWatching_ && Clock::now() < next)
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(pollMs_, 50)));
    if (stopWatching_) break;
    std::vector<std::string> now = Enumerate();
    // Departures go out before arrivals: a handheld that moves from usb:001:004 to usb:001:005 is
    // reported as gone, then as new.
    for (const auto& path : known)
      if (!std::binary_search(now.begin(), now.end(), path)) Deliver({false, path});
    for (const auto& path : now)
      if (!std::binary_search(known.begin(), known.end(), path)) Deliver({true, path});
    known = std::move(now);
  }
}
