// The USB port over an in-process device: pieces, reads in parts, peeking, closing, unplugging.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "link/link_hooks.h"
#include "link/link_timeouts.h"
#include "link/usb_port.h"
#include "platform/usb_inprocess.h"

namespace { inline namespace TLX_UNITY_ID {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// Polls, because the watched state changes on the port's own threads and nothing here signals it.
// The condition is tested before the clock, so one that already holds succeeds even with ms at 0.
// The steady clock keeps the limit right when the system time is set.
bool WaitUntil(const std::function<bool()>& done, int ms = 10000) {
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class UsbPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LinkResetGlobals();
    // Scaled divides, so at 100 a default of 30000 becomes 300. The close wait of 1000 would
    // shrink to 10, too short to tell a stuck thread from a slow one, hence the assignment below.
    LinkCurrentTimeouts() = LinkTimeouts{}.Scaled(100);
    // Close returns as soon as the threads end; the full wait only shows a thread stuck.
    LinkCurrentTimeouts().portCloseWait = 1000;
    device_ = std::make_shared<InProcessUsbDevice>();
    device_->SetReadWaitMs(2);
    // The port gets a host handle that is already open and an empty path. It can open once without
    // the backend; a test that reopens it must first plug the device into backend_.
    port_ = std::make_shared<UsbPort>(device_->OpenHost(), &backend_, "");
  }
  void TearDown() override {
    // The port goes first, while the short time-outs from SetUp are still in place.
    port_.reset();
    LinkResetGlobals();
  }

  InProcessUsbBackend backend_;
  std::shared_ptr<InProcessUsbDevice> device_;
  std::shared_ptr<UsbPort> port_;
};

// 3000 bytes split into 1024 + 1024 + 952, so the last piece carries the remainder and is not
// padded.
TEST_F(UsbPortTest, WriteReachesTheDeviceInPiecesOfAtMost1024Bytes) {
  ASSERT_TRUE(port_->Open());
  Bytes data(3000);
  // The values step by 7 modulo 256, so neighbours differ and a lost or doubled byte shifts what
  // follows it.
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
  ASSERT_TRUE(port_->Write(data.data(), data.size()));
  // Write can answer before the device has the bytes, so the count is awaited before the pieces
  // are taken.
  ASSERT_TRUE(device_->WaitForWritten(3000, 3000));
  std::vector<Bytes> pieces = device_->TakeWrites();
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].size(), 1024u);
  EXPECT_EQ(pieces[1].size(), 1024u);
  EXPECT_EQ(pieces[2].size(), 952u);
  Bytes joined;
  for (const auto& p : pieces) joined.insert(joined.end(), p.begin(), p.end());
  EXPECT_EQ(joined, data);

  // A device that takes less each time still gets every byte, in order.
  device_->SetWriteLimit(300);
  device_->SetPending(0, 3);
  ASSERT_TRUE(port_->Write(data.data(), 1000));
  ASSERT_TRUE(device_->WaitForWritten(1000, 3000));
  pieces = device_->TakeWrites();
  // At most 300 bytes a time makes 300 + 300 + 300 + 100, four writes for one piece of 1000.
  EXPECT_EQ(pieces.size(), 4u);
  joined.clear();
  for (const auto& p : pieces) joined.insert(joined.end(), p.begin(), p.end());
  EXPECT_EQ(joined, Bytes(data.begin(), data.begin() + 1000));
}

TEST_F(UsbPortTest, ReadGathersBytesArrivingInPieces) {
  ASSERT_TRUE(port_->Open());
  device_->SetPending(2, 0);  // the reader waits a little, then goes on
  // Sends 3, 3 and 4 bytes with pauses while a single Read asks for 10. The read has to keep what
  // has come and go on waiting for the rest within its one time-out.
  std::thread handheld([this] {
    const Bytes pieces[] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9, 10}};
    for (const Bytes& piece : pieces) {
      device_->SendToHost(piece);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  uint8_t got[10] = {};
  bool ok = port_->Read(got, 10, 2000);
  // Joined before the ASSERT: a failed ASSERT returns from the test, and destroying a thread that
  // is still joinable ends the whole program.
  handheld.join();
  ASSERT_TRUE(ok);
  EXPECT_EQ(Bytes(got, got + 10), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  uint8_t more;
  EXPECT_FALSE(port_->Read(&more, 1, 20));  // nothing left, time-out
  EXPECT_TRUE(port_->IsOpen());
  // Reading zero bytes succeeds at once on an open port, even with no time to wait. On a closed
  // port the same call fails, as the test of closing twice checks.
  EXPECT_TRUE(port_->Read(&more, 0, 0));
}

TEST_F(UsbPortTest, PeekedByteIsTheByteReadNext) {
  ASSERT_TRUE(port_->Open());
  device_->SendToHost(Bytes{0x42, 0x43});
  uint8_t b = 0;
  ASSERT_TRUE(port_->PeekByte(&b, 2000, true));
  EXPECT_EQ(b, 0x42);
  // The last argument picks the kind of wait: with false the pump hook runs meanwhile. Neither
  // kind takes the byte out, so both peeks and the read after them see 0x42.
  ASSERT_TRUE(port_->PeekByte(&b, 2000, false));
  EXPECT_EQ(b, 0x42);
  ASSERT_TRUE(port_->Read(&b, 1, 100));
  EXPECT_EQ(b, 0x42);
  ASSERT_TRUE(port_->Read(&b, 1, 100));
  EXPECT_EQ(b, 0x43);
}

TEST_F(UsbPortTest, OpenTwiceStartsNoNewThreadsAndClosingTwiceIsHarmless) {
  ASSERT_TRUE(port_->Open());
  EXPECT_EQ(port_->RunningThreads(), 2);
  EXPECT_TRUE(port_->Open());
  EXPECT_EQ(port_->RunningThreads(), 2);
  EXPECT_EQ(device_->HostHandles(), 1);

  EXPECT_TRUE(port_->Close());
  EXPECT_FALSE(port_->IsOpen());
  EXPECT_EQ(port_->RunningThreads(), 0);
  EXPECT_EQ(device_->HostHandles(), 0);
  EXPECT_TRUE(port_->Close());
  uint8_t b = 0;
  EXPECT_FALSE(port_->Write(&b, 1));
  EXPECT_FALSE(port_->Read(&b, 0, 0));
}

TEST_F(UsbPortTest, DeviceGoneDuringAReadEndsThePortCleanly) {
  ASSERT_TRUE(port_->Open());
  // The 20 ms give the main thread time to get into Read, so the device goes away under a wait
  // that is already running.
  std::thread unplug([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    device_->Unplug();
  });
  uint8_t b;
  auto start = Clock::now();
  bool ok = port_->Read(&b, 1, 10000);
  auto waited = Clock::now() - start;
  unplug.join();
  EXPECT_FALSE(ok);
  EXPECT_LT(waited, std::chrono::seconds(5));  // woken by the reader, not by the time-out
  EXPECT_FALSE(port_->IsOpen());
  // Both threads end by themselves; the device closes when the port lets go of it too.
  EXPECT_TRUE(WaitUntil([&] { return port_->RunningThreads() == 0; }));
  EXPECT_EQ(device_->HostHandles(), 1);
  EXPECT_TRUE(port_->Close());
  EXPECT_EQ(device_->HostHandles(), 0);
  EXPECT_TRUE(port_->Close());
}

TEST_F(UsbPortTest, DeviceGoneDuringAWriteEndsThePortCleanly) {
  ASSERT_TRUE(port_->Open());
  device_->StallWrites(true);
  Bytes data(2000, 0x55);
  // Succeeds although the device takes nothing: the bytes are queued for the port's thread. The
  // loss of the device therefore shows up later, in IsOpen and in the calls that follow.
  ASSERT_TRUE(port_->Write(data.data(), data.size()));
  device_->Unplug();
  EXPECT_TRUE(WaitUntil([&] { return !port_->IsOpen() && port_->RunningThreads() == 0; }));
  EXPECT_FALSE(port_->Write(data.data(), 1));
  uint8_t b;
  EXPECT_FALSE(port_->PeekByte(&b, 1000, true));
  port_->Close();
  EXPECT_EQ(device_->HostHandles(), 0);
}

// The queued 100 bytes can't be delivered. Close must break off the pending device write instead
// of waiting for it, or a thread and the host handle would stay behind.
TEST_F(UsbPortTest, CloseEndsAWriteThatTheDeviceDoesNotTake) {
  ASSERT_TRUE(port_->Open());
  device_->StallWrites(true);
  Bytes data(100, 1);
  ASSERT_TRUE(port_->Write(data.data(), data.size()));
  port_->Close();
  EXPECT_EQ(port_->RunningThreads(), 0);
  EXPECT_EQ(device_->HostHandles(), 0);
}

TEST_F(UsbPortTest, FlushWaitsUntilTheDeviceHasTakenEverything) {
  ASSERT_TRUE(port_->Open());
  device_->SetWriteLimit(100);
  Bytes data(2500, 3);
  // Two writes queue 2500 + 10 bytes. At no more than 100 bytes a time the device needs at least
  // 26 writes, so Flush has real waiting to do before the count of 2510 is right.
  ASSERT_TRUE(port_->Write(data.data(), data.size()));
  ASSERT_TRUE(port_->Write(data.data(), 10));
  EXPECT_TRUE(port_->Flush(3000));
  EXPECT_EQ(device_->TakeWrittenBytes().size(), 2510u);
  EXPECT_TRUE(port_->Flush(0));  // nothing left

  // A device that takes nothing: the flush gives up at its time.
  device_->StallWrites(true);
  ASSERT_TRUE(port_->Write(data.data(), 10));
  auto start = Clock::now();
  EXPECT_FALSE(port_->Flush(30));
  // The lower bound shows that the flush used up its 30 ms and did not fail at once.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
  port_->Close();
  EXPECT_FALSE(port_->Flush(30));  // closed with bytes unsent
}

TEST_F(UsbPortTest, BytesOfAnEarlierOpeningAreDropped) {
  InProcessUsbBackend backend;
  backend.Plug("sim:1", device_);
  auto port = std::make_shared<UsbPort>(nullptr, &backend, "sim:1");
  ASSERT_TRUE(port->Open());
  device_->SendToHost(Bytes{9});
  uint8_t b;
  // The peek proves that byte 9 has reached the port before it closes. Without it the byte might
  // still be in the device and turn up rightly after the reopening, and the test would prove
  // nothing.
  ASSERT_TRUE(port->PeekByte(&b, 2000, true));
  port->Close();
  ASSERT_TRUE(port->Open());  // found again under its path
  EXPECT_FALSE(port->Read(&b, 1, 20));
  device_->SendToHost(Bytes{10});
  ASSERT_TRUE(port->Read(&b, 1, 2000));
  EXPECT_EQ(b, 10);
}

TEST_F(UsbPortTest, OpenWithoutDeviceFindsTheFirstHandheld) {
  InProcessUsbBackend backend;
  auto port = CreatePortByName("USB", nullptr, &backend);
  ASSERT_TRUE(port);
  EXPECT_FALSE(port->Open());
  EXPECT_EQ(static_cast<UsbPort&>(*port).LastError(),
            "No handheld is connected. Plug the handheld in and put it in its communication mode.");
  auto second = std::make_shared<InProcessUsbDevice>();
  // Plugged in the order sim:2, sim:1, yet the byte sent through device_ at sim:1 must be the one
  // read. So the first handheld is the first by path, not by time of plugging.
  backend.Plug("sim:2", second);
  backend.Plug("sim:1", device_);
  ASSERT_TRUE(port->Open());
  device_->SendToHost(Bytes{1});
  uint8_t b;
  EXPECT_TRUE(port->Read(&b, 1, 2000));
  port->Close();

  // A port tied to a path does not take another handheld in its place.
  auto tied = CreatePortByName("USB", nullptr, &backend, "sim:3");
  EXPECT_FALSE(tied->Open());
  EXPECT_NE(static_cast<UsbPort&>(*tied).LastError().find("sim:3"), std::string::npos);
}

TEST_F(UsbPortTest, PortsAreMadeByTheirExactName) {
  EXPECT_TRUE(std::dynamic_pointer_cast<UsbPort>(CreatePortByName("USB", nullptr)));
  auto serial = CreatePortByName("SERIAL", nullptr);
  // The serial port is a stand-still port: Open, Read and Write answer true, but it doesn't count
  // as open, and Read leaves the buffer as it was, here 0x77.
  ASSERT_TRUE(std::dynamic_pointer_cast<NullSerialPort>(serial));
  uint8_t b = 0x77;
  EXPECT_TRUE(serial->Open());
  EXPECT_FALSE(serial->IsOpen());
  EXPECT_TRUE(serial->Read(&b, 1, 0));
  EXPECT_EQ(b, 0x77);
  EXPECT_TRUE(serial->Write(&b, 1));
  // Names are compared exactly: another case, a trailing space or an unknown name gives a null
  // pointer, which callers have to check.
  for (const char* name : {"serial", "usb", "", "USB ", "COM1"})
    EXPECT_EQ(CreatePortByName(name, nullptr), nullptr) << name;
}

std::atomic<int> gPumps{0};
bool gSawWaitActive = false;
bool CountingPump() {
  ++gPumps;
  // Taken inside the pump, since the flag is true just while the wait runs; the test checks that
  // it is false again afterwards.
  gSawWaitActive = LinkPumpingWaitActive();
  return true;
}
// Answering false tells the wait that the application is quitting.
bool QuittingPump() {
  ++gPumps;
  return false;
}

TEST_F(UsbPortTest, PumpingWaitKeepsPumpingUntilDataOrTimeOut) {
  ASSERT_TRUE(port_->Open());
  uint8_t b;
  gPumps = 0;
  LinkSetPumpHook(&CountingPump);
  // Long enough for several pump slices even when a loaded machine delays this thread.
  EXPECT_FALSE(port_->PeekByte(&b, 300, false));
  EXPECT_GT(gPumps.load(), 0);
  EXPECT_TRUE(gSawWaitActive);
  EXPECT_FALSE(LinkPumpingWaitActive());

  // A read never pumps.
  gPumps = 0;
  EXPECT_FALSE(port_->Read(&b, 1, 30));
  EXPECT_EQ(gPumps.load(), 0);

  std::thread handheld([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    device_->SendToHost(Bytes{0x13});
  });
  EXPECT_TRUE(port_->PeekByte(&b, 5000, false));
  handheld.join();
  EXPECT_EQ(b, 0x13);

  // The application quitting ends the wait like a time-out.
  LinkSetPumpHook(&QuittingPump);
  gPumps = 0;
  // Takes the 0x13 that the peek left in the port. Otherwise the next peek would find it and
  // succeed without waiting.
  ASSERT_TRUE(port_->Read(&b, 1, 100));
  auto start = Clock::now();
  EXPECT_FALSE(port_->PeekByte(&b, 10000, false));
  // One pump call that answers false is enough to end the wait, long before its 10 seconds are
  // over.
  EXPECT_EQ(gPumps.load(), 1);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

// A pump that handles a "disconnect" and a "connect" of the same port while a wait runs.
UsbPort* gReopened = nullptr;
bool ReopeningPump() {
  // The exchange clears the pointer before the port is touched, so the reopening happens once.
  // Later pump calls find null and just let the wait go on.
  if (UsbPort* port = std::exchange(gReopened, nullptr)) {
    port->Close();
    // The old opening's threads let go of it before the port opens anew.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    port->Open();
  }
  return true;
}

TEST_F(UsbPortTest, AWaitOutlivesThePumpClosingAndReopeningThePort) {
  backend_.Plug("sim:1", device_);  // where the port finds its handheld again
  ASSERT_TRUE(port_->Open());
  gReopened = port_.get();
  LinkSetPumpHook(&ReopeningPump);
  uint8_t b = 0;
  // The wait belonged to the opening that closed: it fails, and the new one works.
  EXPECT_FALSE(port_->PeekByte(&b, 200, false));
  EXPECT_EQ(gReopened, nullptr);
  EXPECT_TRUE(port_->IsOpen());
  device_->SendToHost(Bytes{7});
  ASSERT_TRUE(port_->Read(&b, 1, 2000));
  EXPECT_EQ(b, 7);
}

const char* gShown = nullptr;
bool gInformation = false;
void RecordMessage(const char* text, bool information) {
  // Keeps the pointer and not a copy, so the text has to outlive the call.
  gShown = text;
  gInformation = information;
}

TEST_F(UsbPortTest, ShowSettingsSaysThereAreNone) {
  LinkSetMessageHook(&RecordMessage);
  EXPECT_TRUE(port_->ShowSettings());
  ASSERT_NE(gShown, nullptr);
  EXPECT_STREQ(gShown, "No settings for this device");
  EXPECT_TRUE(gInformation);
}

TEST(LinkTimeoutsTest, DefaultsAndScaling) {
  LinkTimeouts t;
  EXPECT_EQ(t.sendAndWaitFirstByte, 30000);
  EXPECT_EQ(t.deviceInformation, 420000);
  EXPECT_EQ(t.keepAlive, 150000);
  EXPECT_EQ(t.portCloseWait, 1000);
  EXPECT_EQ(t.readerIdlePause, 50);
  // Scaling divides but stops at 1: 30000 / 1000 gives 30, while 50 / 1000 would give 0 and is
  // raised to 1.
  LinkTimeouts s = t.Scaled(1000);
  EXPECT_EQ(s.sendAndWaitFirstByte, 30);
  EXPECT_EQ(s.deviceInformation, 420);
  EXPECT_EQ(s.connectedPause, 1);  // never 0
  EXPECT_EQ(s.readerIdlePause, 1);
}

}}  // namespace
