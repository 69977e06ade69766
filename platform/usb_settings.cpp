// Reads the handhelds' USB vendor and product ids from the "Usb" section of the settings file.
#include "platform/usb_settings.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

// Looks up two numbers in INI text without building a table: each key is a fresh scan of the whole
// text through string views. UsbIdsFromSettingsFile loads the file and hands it to
// UsbIdsFromIniText, which runs IniValue and then ParseId for each key. The views point into the
// caller's text, which must outlive them. Lines are split at the line feed, and Trim removes the
// carriage return of Windows line ends.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Folds A-Z by hand, so the result does not depend on the locale; other bytes must be equal.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The value of key in section, the last one when it is given twice; nothing when absent.
std::optional<std::string_view> IniValue(std::string_view text, std::string_view section,
                                         std::string_view key) {
  std::optional<std::string_view> found;
  bool inSection = false;
  // Editors that save UTF-8 may put a byte-order mark before the first section.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty()) {
    // A last line without a line feed gives npos: the rest is taken as the line and text becomes
    // empty, which ends the loop.
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Comments count just at the start of a line; a ";" after a value stays part of the value.
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      // A header with another name or without "]" ends the section. A section given twice is read
      // both times.
      inSection = close != std::string_view::npos && EqualNoCase(Trim(line.substr(1, close - 1)), section);
      continue;
    }
    size_t eq = line.find('=');
    if (!inSection || eq == std::string_view::npos) continue;
    if (!EqualNoCase(Trim(line.substr(0, eq)), key)) continue;
    std::string_view value = Trim(line.substr(eq + 1));
    // The length check keeps a lone quote from being taken as both ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    // The scan goes on, so a later line replaces this value.
    found = value;
  }
  return found;
}

// A number from 0 to 0xFFFF in decimal or "0x" hexadecimal; nothing for anything else.
std::optional<uint16_t> ParseId(std::string_view s) {
  unsigned base = 10;
  // A bare "0x" is too short for this branch and fails below at the "x".
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  // Six digits give at most 0xFFFFFF, so value cannot overflow before the range check.
  if (s.empty() || s.size() > 6) return std::nullopt;
  unsigned value = 0;
  for (char c : s) {
    unsigned digit;
    if (c >= '0' && c <= '9') digit = unsigned(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') digit = unsigned(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') digit = unsigned(c - 'A' + 10);
    else return std::nullopt;
    // "0x1F" gives 1, then 1 * 16 + 15 = 31.
    value = value * base + digit;
  }
  if (value > 0xFFFF) return std::nullopt;
  return uint16_t(value);
}

}  // namespace

bool UsbIdsFromIniText(std::string_view text, UsbDeviceIds* ids, std::string* error) {
  // Both ids are gathered here first, so *ids stays unchanged when the second key fails.
  UsbDeviceIds read;
  const char* keys[2] = {"VendorId", "ProductId"};
  uint16_t* fields[2] = {&read.vendorId, &read.productId};
  for (int i = 0; i < 2; ++i) {
    auto value = IniValue(text, "Usb", keys[i]);
    if (!value) {
      if (error) *error = std::string("The settings have no \"") + keys[i] + "\" in section \"Usb\".";
      return false;
    }
    // Zero is accepted: with both ids 0 this function returns true, yet Configured() is false.
    auto id = ParseId(*value);
    if (!id) {
      if (error)
        *error = std::string("The setting \"") + keys[i] + "\" in section \"Usb\" is \"" +
                 std::string(*value) + "\", not a number from 0 to 0xFFFF.";
      return false;
    }
    *fields[i] = *id;
  }
  *ids = read;
  return true;
}

bool UsbIdsFromSettingsFile(const std::string& path, UsbDeviceIds* ids, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "Cannot read the settings file " + path + ": " + std::strerror(errno) + ".";
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!UsbIdsFromIniText(text, ids, error)) {
    // The inner message is already in *error; the path is put before it.
    if (error) *error = path + ": " + *error;
    return false;
  }
  return true;
}
