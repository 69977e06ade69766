// Where the exchange window's handhelds come from: the USB bus (the ids of section "Usb" of
// "Settings.ini") or, for tests and demonstrations, the simulated handhelds that the variable
// TLX_SIMULATED_HANDHELDS asks for, empty or as copies of the file TLX_SIMULATED_IMAGE names.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/usb_device_io.h"

struct SimulatedHandhelds;

// The number of simulated handhelds a value of TLX_SIMULATED_HANDHELDS asks for: 1 to 8; none
// for anything else, with *error saying why (an unset variable is no error).
std::optional<int> ParseSimulatedHandhelds(const char* value, std::string* error);

// The devices of one run of the window.
class HandheldDevices {
 public:
  // Reads TLX_SIMULATED_HANDHELDS (and TLX_SIMULATED_IMAGE, the virtual handheld file each
  // simulated handheld starts from), else the "Usb" section of settingsFile. A malformed
  // section leaves no backend and a message in Problem(); a malformed variable is told on
  // standard error and leaves no backend; an image file that cannot be loaded is told there
  // too, and the handhelds start empty.
  static std::unique_ptr<HandheldDevices> FromEnvironment(const std::string& settingsFile);
  // Devices of a backend the caller keeps (tests).
  explicit HandheldDevices(UsbDeviceBackend* backend);
  ~HandheldDevices();
  HandheldDevices(const HandheldDevices&) = delete;
  HandheldDevices& operator=(const HandheldDevices&) = delete;

  // None: no handheld is watched (the window works with the computer side).
  UsbDeviceBackend* Backend() const { return backend_; }
  const std::string& Problem() const { return problem_; }
  SimulatedHandhelds* Simulated() const { return simulated_.get(); }

 private:
  HandheldDevices();
  std::unique_ptr<SimulatedHandhelds> simulated_;
  std::unique_ptr<UsbDeviceBackend> usb_;
  UsbDeviceBackend* backend_ = nullptr;
  std::string problem_;
};
