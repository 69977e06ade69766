// The handhelds' devices of the exchange window.
#include "app/exchange/device_discovery.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "link/sim_handheld.h"
#include "platform/usb_libusb.h"
#include "platform/usb_settings.h"

namespace {

constexpr int kMaxSimulated = 8;

// Whether the settings text has a "Usb" section at all: without one no handheld is watched and
// nothing is said, as no ids are built in.
bool HasUsbSection(const std::string& text) {
  static const std::regex header(R"(^[ \t]*\[[ \t]*usb[ \t]*\][ \t]*\r?$)",
                                 std::regex::icase | std::regex::multiline);
  return std::regex_search(text, header);
}

}  // namespace

std::optional<int> ParseSimulatedHandhelds(const char* value, std::string* error) {
  if (!value) return std::nullopt;
  const std::string text(value);
  if (text.size() == 1 && text[0] >= '1' && text[0] - '0' <= kMaxSimulated) return text[0] - '0';
  if (error) {
    *error = "TLX_SIMULATED_HANDHELDS is \"" + text + "\": it must be a number from 1 to " +
             std::to_string(kMaxSimulated) + "; no simulated handheld is started.";
  }
  return std::nullopt;
}

HandheldDevices::HandheldDevices() = default;
HandheldDevices::HandheldDevices(UsbDeviceBackend* backend) : backend_(backend) {}
HandheldDevices::~HandheldDevices() = default;

std::unique_ptr<HandheldDevices> HandheldDevices::FromEnvironment(const std::string& settingsFile) {
  std::unique_ptr<HandheldDevices> devices(new HandheldDevices());
  const char* variable = std::getenv("TLX_SIMULATED_HANDHELDS");
  if (variable) {
    std::string error;
    if (std::optional<int> count = ParseSimulatedHandhelds(variable, &error)) {
      const char* image = std::getenv("TLX_SIMULATED_IMAGE");
      devices->simulated_ = MakeSimulatedHandhelds(*count, image ? image : "", &error);
      devices->backend_ = &devices->simulated_->backend;
      if (!error.empty()) std::fprintf(stderr, "TLX_SIMULATED_IMAGE: %s\n", error.c_str());
    } else {
      // Told where the variable was set, not in the window.
      std::fprintf(stderr, "%s\n", error.c_str());
    }
    return devices;
  }
  std::ifstream file(settingsFile, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  if (!file || !HasUsbSection(text.str())) return devices;
  UsbDeviceIds ids;
  std::string error;
  if (!UsbIdsFromSettingsFile(settingsFile, &ids, &error)) {
    devices->problem_ = error + " No handheld is watched.";
    return devices;
  }
  devices->usb_ = std::make_unique<LibusbBackend>(ids);
  devices->backend_ = devices->usb_.get();
  return devices;
}
