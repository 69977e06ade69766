// Discovery of handhelds: arrivals at start and later, removals, waits, refused openings.
#include <gtest/gtest.h>

#include <libusb-1.0/libusb.h>

#include <functional>
#include <string>
#include <vector>

#include "link/device_notifier.h"
#include "link/link_hooks.h"
#include "platform/usb_inprocess.h"
#include "platform/usb_libusb.h"

namespace { inline namespace TLX_UNITY_ID {

// Writes arrivals as "+path" and removals as "-path" into one list, so their order relative to
// each other can be compared. The device handles are kept, so opened devices stay held until the
// test ends.
struct RecordingReceiver : DeviceReceiver {
  void OnDeviceArrival(UsbDeviceHandle device, const std::string& path) override {
    events.push_back("+" + path);
    devices.push_back(std::move(device));
  }
  void OnDeviceRemoval(const std::string& path) override { events.push_back("-" + path); }
  std::vector<std::string> events;
  std::vector<UsbDeviceHandle> devices;
};

// A backend whose device at "sim:locked" refuses to open, as for missing permission.
class LockedBackend : public InProcessUsbBackend {
 public:
  // Fails the way a backend does when access is denied: a null handle, and a text in *error if the
  // caller passed a place for it. Other paths open normally.
  UsbDeviceHandle Open(const std::string& path, std::string* error) override {
    if (path == "sim:locked") {
      if (error) *error = UsbOpenErrorText(LIBUSB_ERROR_ACCESS, path, UsbDeviceIds{0x1234, 0x5678});
      return nullptr;
    }
    return InProcessUsbBackend::Open(path, error);
  }
};

class DeviceNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override { LinkResetGlobals(); }
  void TearDown() override {
    // The notifier goes first, while the backend, the receiver and the global link state it works
    // with are still in place.
    notifier_.reset();
    LinkResetGlobals();
  }
  // Not part of SetUp, so that a test can plug devices in before the notifier exists.
  void Make() {
    notifier_ = std::make_unique<DeviceNotifier>(
        backend_, receiver_, [this](std::function<void()> f) { posted_.push_back(std::move(f)); },
        [this](const std::string& text) { errors_.push_back(text); });
  }
  // Runs what was posted to the user-interface thread.
  void RunPosted() {
    // The queue is emptied before anything runs. A function that posts another one then adds to
    // the new queue for the next call, and does not change the list being walked.
    std::vector<std::function<void()>> run = std::move(posted_);
    posted_.clear();
    for (auto& f : run) f();
  }
  std::shared_ptr<InProcessUsbDevice> Device() { return std::make_shared<InProcessUsbDevice>(); }

  LockedBackend backend_;
  RecordingReceiver receiver_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::string> errors_;
  std::unique_ptr<DeviceNotifier> notifier_;
};

TEST_F(DeviceNotifierTest, PresentHandheldsArriveBeforeEnumerationReturns) {
  backend_.Plug("sim:1", Device());
  backend_.Plug("sim:2", Device());
  Make();
  ExchangeEnumerateDevices(*notifier_);
  EXPECT_EQ(receiver_.events, (std::vector<std::string>{"+sim:1", "+sim:2"}));
  ASSERT_EQ(receiver_.devices.size(), 2u);
  EXPECT_TRUE(receiver_.devices[0] && receiver_.devices[1]);
  // Devices found at the start are delivered directly by the enumeration, not through the posting
  // function.
  EXPECT_TRUE(posted_.empty());
}

TEST_F(DeviceNotifierTest, LaterArrivalsAndRemovalsComeOnTheProgramsThreadAndWaitForPumpingWaits) {
  Make();
  // Nothing is plugged in yet, so this call just starts the watch that reports the later changes.
  notifier_->EnumerateDevices();
  backend_.Plug("sim:3", Device());
  EXPECT_TRUE(receiver_.events.empty());  // not on the backend's thread
  RunPosted();
  EXPECT_EQ(receiver_.events, std::vector<std::string>{"+sim:3"});
  backend_.Unplug("sim:9");  // no such device: nothing comes
  backend_.Plug("sim:9", Device());
  {
    LinkPumpingWaitScope wait;
    RunPosted();
    EXPECT_EQ(receiver_.events.size(), 1u);  // held back during the wait
  }
  // No second RunPosted is needed: the end of the wait scope itself delivers the arrival that was
  // held back.
  EXPECT_EQ(receiver_.events, (std::vector<std::string>{"+sim:3", "+sim:9"}));
  EXPECT_TRUE(errors_.empty());
  // A removal the program holds nothing for still reaches it.
  backend_.Unplug("sim:3");
  RunPosted();
  EXPECT_EQ(receiver_.events.back(), "-sim:3");
}

TEST_F(DeviceNotifierTest, ARefusedOpeningIsReportedOncePerPluggingIn) {
  backend_.Plug("sim:locked", Device());
  Make();
  notifier_->EnumerateDevices();
  EXPECT_TRUE(receiver_.events.empty());
  ASSERT_EQ(errors_.size(), 1u);
  // The text comes from UsbOpenErrorText for a permission error and has to point the user to the
  // udev rules.
  EXPECT_NE(errors_[0].find("udev"), std::string::npos) << errors_[0];
  backend_.Plug("sim:locked", Device());  // told again by the watch: not shown again
  RunPosted();
  EXPECT_EQ(errors_.size(), 1u);
  // The removal ends the silence for this path, so the refusal after the next plugging in is
  // reported again.
  backend_.Unplug("sim:locked");
  backend_.Plug("sim:locked", Device());
  RunPosted();
  EXPECT_EQ(errors_.size(), 2u);
  // The removal is passed on although no arrival was ever announced for this path, so a receiver
  // has to accept removals of devices it does not know.
  EXPECT_EQ(receiver_.events, std::vector<std::string>{"-sim:locked"});
}

}}  // namespace
