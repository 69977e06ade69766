// The USB device seam: the in-process device and backend, the settings ids, and libusb's
// answers where no handheld is present.
#include <gtest/gtest.h>
#include <libusb.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "platform/usb_inprocess.h"
#include "platform/usb_libusb.h"
#include "platform/usb_settings.h"

namespace { inline namespace TLX_UNITY_ID {

using Bytes = std::vector<uint8_t>;

// Exercises the USB layer without a handheld attached. The in-process device plays the handheld:
// the test queues pieces with SendToHost and reads or writes through the host handle, and the
// in-process backend adds plugging, opening and arrival events by path. The settings tests turn
// ini text into a vendor and product id, which the libusb backend needs to find a device. The
// libusb tests stay with what can be checked when no device matches: path parsing, error texts,
// and a watch that starts and stops.
TEST(InProcessUsbDeviceTest, PiecesCrossBothWaysAsTheScriptGivesThem) {
  auto device = std::make_shared<InProcessUsbDevice>();
  // Keeps the read of an empty queue below short.
  device->SetReadWaitMs(1);
  UsbDeviceHandle host = device->OpenHost();
  EXPECT_EQ(device->HostHandles(), 1);

  uint8_t buffer[8];
  // A value no read here can give, so the 0 checked below must have been stored by Read. An empty
  // queue is kOk with no bytes, not an error.
  size_t count = 99;
  EXPECT_EQ(host->Read(buffer, sizeof buffer, &count), UsbIoStatus::kOk);
  EXPECT_EQ(count, 0u);  // nothing yet

  device->SendToHost(Bytes{1, 2, 3});
  // Ten bytes against a buffer of eight: one read gives 4 to 11 and the next gives 12 and 13. The
  // three-byte piece before it is not filled up from this one.
  device->SendToHost(Bytes{4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
  ASSERT_EQ(host->Read(buffer, sizeof buffer, &count), UsbIoStatus::kOk);
  EXPECT_EQ(Bytes(buffer, buffer + count), (Bytes{1, 2, 3}));
  ASSERT_EQ(host->Read(buffer, sizeof buffer, &count), UsbIoStatus::kOk);
  EXPECT_EQ(count, 8u);  // a longer piece comes in reads of the host's size
  ASSERT_EQ(host->Read(buffer, sizeof buffer, &count), UsbIoStatus::kOk);
  EXPECT_EQ(Bytes(buffer, buffer + count), (Bytes{12, 13}));

  Bytes answer;
  device->SetOnHostWrite([&](std::span<const uint8_t> piece) {
    // The span only refers to the bytes, so they are copied for the check after the call.
    answer.assign(piece.begin(), piece.end());
  });
  // A write may be accepted in part. Of three bytes two are taken, count says so, and both the
  // callback and the write log see just those two.
  device->SetWriteLimit(2);
  const uint8_t out[] = {9, 8, 7};
  ASSERT_EQ(host->Write(out, 3, &count), UsbIoStatus::kOk);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(answer, (Bytes{9, 8}));
  EXPECT_EQ(device->TakeWrites(), (std::vector<Bytes>{{9, 8}}));

  device->SetPending(1, 1);
  EXPECT_EQ(host->Read(buffer, sizeof buffer, &count), UsbIoStatus::kPending);
  EXPECT_EQ(host->Write(out, 3, &count), UsbIoStatus::kPending);
  device->StallWrites(true);
  EXPECT_EQ(host->Write(out, 3, &count), UsbIoStatus::kPending);
  // A pending write has taken nothing, so the caller still has all its bytes to send.
  EXPECT_EQ(count, 0u);

  // Unplugging wins over queued data: this byte is never delivered and the read reports kGone.
  device->SendToHost(Bytes{1});
  device->Unplug();
  EXPECT_EQ(host->Read(buffer, sizeof buffer, &count), UsbIoStatus::kGone);
  EXPECT_EQ(host->Write(out, 1, &count), UsbIoStatus::kGone);
  // The host handle counts as open until it is released, even though its device is gone.
  host.reset();
  EXPECT_EQ(device->HostHandles(), 0);
}

TEST(InProcessUsbBackendTest, EnumeratesOpensAndTellsArrivals) {
  InProcessUsbBackend backend;
  std::vector<UsbDeviceEvent> events;
  // The callback refers to events, which is destroyed before backend, so watching has to stop
  // before the test ends.
  backend.StartWatching([&](const UsbDeviceEvent& e) { events.push_back(e); });
  auto a = std::make_shared<InProcessUsbDevice>();
  backend.Plug("sim:2", std::make_shared<InProcessUsbDevice>());
  backend.Plug("sim:1", a);
  // Plugged in the order 2, 1 but listed in order of path.
  EXPECT_EQ(backend.Enumerate(), (std::vector<std::string>{"sim:1", "sim:2"}));
  std::string error;
  UsbDeviceHandle host = backend.Open("sim:1", &error);
  ASSERT_TRUE(host);
  EXPECT_EQ(a->HostHandles(), 1);
  backend.Unplug("sim:1");
  EXPECT_TRUE(a->Unplugged());
  EXPECT_FALSE(backend.Open("sim:1", &error));
  EXPECT_NE(error.find("sim:1"), std::string::npos);
  backend.StopWatching();
  backend.Unplug("sim:2");
  // Two arrivals and the removal of sim:1. The removal of sim:2 came after StopWatching and is not
  // told.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_TRUE(events[0].arrived);
  EXPECT_EQ(events[1].path, "sim:1");
  EXPECT_FALSE(events[2].arrived);
  EXPECT_EQ(events[2].path, "sim:1");
}

TEST(UsbSettingsTest, IdsComeFromTheUsbSection) {
  struct Case {
    const char* text;
    bool ok;
    uint16_t vendor, product;
  };
  // Values may be decimal or 0x hex, quoted or surrounded by blanks, and section and key names
  // match in either case. 0xFFFF is the largest id, so 0x10000 is refused, as are a sign, a bare
  // 0x and trailing letters as in 12ab.
  const Case cases[] = {
      {"[Usb]\nVendorId=0x0AbC\nProductId=4660\n", true, 0x0ABC, 4660},
      {"\xEF\xBB\xBF[Usb]\nVendorId=1\nProductId=2\n", true, 1, 2},  // UTF-8 byte-order mark
      {"[App]\nVendorId=1\n\n[usb]\r\n vendorid = \"0x10\" \r\nPRODUCTID=0xFFFF\r\n", true, 0x10, 0xFFFF},
      {"; comment\n[Usb]\nVendorId=1\nProductId=2\n[Other]\nProductId=3\n", true, 1, 2},
      {"[App]\nVendorId=1\nProductId=2\n", false, 0, 0},   // not in the section
      {"[Usb]\nVendorId=1\n", false, 0, 0},                // product missing
      {"[Usb]\nVendorId=0x10000\nProductId=2\n", false, 0, 0},
      {"[Usb]\nVendorId=-1\nProductId=2\n", false, 0, 0},
      {"[Usb]\nVendorId=0x\nProductId=2\n", false, 0, 0},
      {"[Usb]\nVendorId=12ab\nProductId=2\n", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    // Starts from a marker value. In the case with a valid vendor and no product both ids must
    // still be 7, so nothing is stored until both have been read.
    UsbDeviceIds ids{7, 7};
    std::string error;
    EXPECT_EQ(UsbIdsFromIniText(c.text, &ids, &error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(ids.vendorId, c.vendor) << c.text;
      EXPECT_EQ(ids.productId, c.product) << c.text;
    } else {
      EXPECT_EQ(ids.vendorId, 7) << c.text;  // untouched
      EXPECT_FALSE(error.empty()) << c.text;
    }
  }
}

TEST(UsbSettingsTest, ReadsTheSettingsFile) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("tlx_usb_settings_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto path = (dir / "Settings.ini").string();
  std::ofstream(path) << "[App]\nHomeFolder=/home/x\n[Usb]\nVendorId=0x1234\nProductId=0x5678\n";
  UsbDeviceIds ids;
  std::string error;
  ASSERT_TRUE(UsbIdsFromSettingsFile(path, &ids, &error)) << error;
  EXPECT_EQ(ids.vendorId, 0x1234);
  EXPECT_EQ(ids.productId, 0x5678);
  // With the file gone the same call must fail, and its message must name the path it tried.
  std::filesystem::remove_all(dir);
  EXPECT_FALSE(UsbIdsFromSettingsFile(path, &ids, &error));
  EXPECT_NE(error.find(path), std::string::npos);
}

TEST(LibusbBackendTest, PathsAndMessages) {
  int bus = 0, address = 0;
  ASSERT_TRUE(UsbParseBusPath("usb:001:127", &bus, &address));
  EXPECT_EQ(bus, 1);
  EXPECT_EQ(address, 127);
  // Both numbers need exactly three digits. The others fail on an address out of range, a wrong
  // separator, a blank among the digits, another prefix and empty text.
  for (const char* bad : {"usb:1:2", "usb:001:256", "usb:001-002", "usb: 01:002", "sim:001:002", ""})
    EXPECT_FALSE(UsbParseBusPath(bad, &bus, &address)) << bad;

  // 0x00AB has leading zeros, so the message must pad each id to four hex digits to give
  // 1234:00ab.
  UsbDeviceIds ids{0x1234, 0x00AB};
  std::string denied = UsbOpenErrorText(LIBUSB_ERROR_ACCESS, "usb:001:005", ids);
  // On Linux, access to a USB device is usually granted by a udev rule, so the message has to
  // point there.
  EXPECT_NE(denied.find("udev"), std::string::npos) << denied;
  EXPECT_NE(denied.find("1234:00ab"), std::string::npos) << denied;
  EXPECT_NE(denied.find("usb:001:005"), std::string::npos) << denied;
  EXPECT_NE(UsbOpenErrorText(LIBUSB_ERROR_BUSY, "usb:001:005", ids).find("another program"),
            std::string::npos);
}

TEST(LibusbBackendTest, FindsNothingWithoutIdsAndRefusesStrangePaths) {
  LibusbBackend unconfigured{UsbDeviceIds{}};
  EXPECT_TRUE(unconfigured.Enumerate().empty());
  // Starting and stopping must also work when there are no ids to look for.
  unconfigured.StartWatching([](const UsbDeviceEvent&) {});
  unconfigured.StopWatching();

  // Ids no device has: nothing to enumerate or open, and the poll or hot-plug watch stops.
  LibusbBackend backend(UsbDeviceIds{0xFFFE, 0xFFFE}, 5);
  EXPECT_TRUE(backend.Enumerate().empty());
  std::string error;
  EXPECT_FALSE(backend.Open("not a path", &error));
  EXPECT_NE(error.find("not a path"), std::string::npos);
  // Clears the earlier message, so the check below can pass only on text from the next call.
  error.clear();
  // Well formed, unlike the path before, so this is about a device that cannot be opened rather
  // than about strange text.
  EXPECT_FALSE(backend.Open("usb:255:255", &error));
  EXPECT_FALSE(error.empty());
  backend.StartWatching([](const UsbDeviceEvent&) {});
  backend.StopWatching();
}

}}  // namespace
