// The process's default USB backend, which ports use to find a handheld again.
#include "platform/usb_device_io.h"

#include <atomic>

#include "platform/usb_libusb.h"

namespace {

std::atomic<UsbDeviceBackend*> gInstalled{nullptr};

}  // namespace

UsbDeviceBackend& UsbDefaultBackend() {
  if (UsbDeviceBackend* installed = gInstalled.load()) return *installed;
  // Without configured ids the libusb backend finds nothing, which is the honest answer.
  static LibusbBackend fallback{UsbDeviceIds{}};
  return fallback;
}

void UsbSetDefaultBackend(UsbDeviceBackend* backend) { gInstalled.store(backend); }
