// Reads the handhelds' USB vendor and product ids from the "Usb" section of the settings file.
#pragma once

#include <string>
#include <string_view>

#include "platform/usb_libusb.h"

// Reads the keys "VendorId" and "ProductId" of section "Usb" from the INI text, each a number
// from 0 to 0xFFFF written in decimal or with a "0x" prefix in hexadecimal. Returns true with
// *ids set when both are present and valid; else false with *error naming the problem (ids is
// left unchanged). Section and key names compare without regard to case.
bool UsbIdsFromIniText(std::string_view text, UsbDeviceIds* ids, std::string* error);

// The same for the file at path; a missing or unreadable file is an error naming it.
bool UsbIdsFromSettingsFile(const std::string& path, UsbDeviceIds* ids, std::string* error);
