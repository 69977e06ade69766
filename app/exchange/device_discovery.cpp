// The handhelds' devices of the exchange window.
#include "app/exchange/device_discovery.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "link/sim_handheld.h"
#include "platform/usb_libusb.h"
#include "platform/usb_settings.h"

namespace {

constexpr int kMaxSimulated = 8;

// Whether the settings text has a "Usb" section at all: without one no handheld is watched and
// nothing is said, as no ids are built in. A section line is "[usb]" in any case, with blanks
// allowed around the name and the brackets.
bool HasUsbSection(const std::string& text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t i = start, j = end;
    if (j > i && text[j - 1] == '\r') --j;
    while (i < j && blank(text[i])) ++i;
    while (j > i && blank(text[j - 1])) --j;
    if (j - i >= 5 && text[i] == '[' && text[j - 1] == ']') {
      ++i, --j;
      while (i < j && blank(text[i])) ++i;
      while (j > i && blank(text[j - 1])) --j;
      if (j - i == 3 && std::tolower(static_cast<unsigned char>(text[i])) == 'u' &&
          std::tolower(static_cast<unsigned char>(text[i + 1])) == 's' &&
          std::tolower(static_cast<unsigned char>(text[i + 2])) == 'b') {
        return true;
      }
    }
    start = end + 1;
  }
  return false;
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
