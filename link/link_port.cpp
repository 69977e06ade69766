// Makes ports by name.
#include "link/link_port.h"

#include <utility>

#include "link/usb_port.h"

// Maps an exact, case-sensitive name to a new shared port; device and path are moved only into the
// USB one.
LinkPortRef CreatePortByName(std::string_view name, UsbDeviceHandle device,
                             UsbDeviceBackend* backend, std::string path) {
  if (name == "USB") return std::make_shared<UsbPort>(std::move(device), backend, std::move(path));
  if (name == "SERIAL") return std::make_shared<NullSerialPort>();
  return nullptr;
}
