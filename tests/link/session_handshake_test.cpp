// The connect handshake, resynchronisation, device information and versions, disconnecting,
// and the connected handheld's commands that depend on its version.
#include "session_fixture.h"

#include <libusb-1.0/libusb.h>

#include <atomic>

#include "platform/usb_libusb.h"

namespace session_test {
namespace { inline namespace TLX_UNITY_ID {

// Lays out 32 bytes: the model, eight bytes of 0xFF, the system version and the second version,
// eight bytes each. Longer texts are cut and shorter ones filled with zeros, so a full version
// text has no terminator.
Bytes DeviceInformationPayload(std::array<uint8_t, 8> model, std::string_view version,
                               std::string_view second = "1.01.000") {
  Bytes payload(model.begin(), model.end());
  payload.insert(payload.end(), 8, 0xFF);
  Bytes v(8, 0), s(8, 0);
  std::copy_n(version.begin(), std::min<size_t>(version.size(), 8), v.begin());
  std::copy_n(second.begin(), std::min<size_t>(second.size(), 8), s.begin());
  payload.insert(payload.end(), v.begin(), v.end());
  payload.insert(payload.end(), s.begin(), s.end());
  return payload;
}

// The model is compared with its 0xFF filling, so the three last bytes belong to the name.
constexpr std::array<uint8_t, 8> kTB612 = {'T', 'B', '6', '1', '2', 0xFF, 0xFF, 0xFF};

TEST(DeviceInformation, VersionRuleKeepsKnownModelsAtOrBelow304) {
  struct Case {
    std::array<uint8_t, 8> model;
    const char* version;
    const char* second;
    int major, minor, build;
  };
  // The text holds two digits of major, two of minor and four of build: "02090001" is 2.9 build 1.
  // Models 611 to 613 keep their version up to 3.04 unless the second version is above 1.01; an
  // empty second version does not count as newer. In the other cases the result is 3.4 build 0, so
  // "03050000" reads as 3.4 and an unknown model at 2.00 does too.
  const Case cases[] = {
      {kTB612, "03020000", "1.01.000", 3, 2, 0},
      {kTB612, "03050000", "1.01.000", 3, 4, 0},   // newer system
      {kTB612, "03040012", "1.01.000", 3, 4, 12},  // 3.04 itself is kept
      {kTB612, "03030000", "1.02.000", 3, 4, 0},   // newer second version
      {kTB612, "03030000", "2.0", 3, 4, 0},
      {{'T', 'B', '6', '1', '3', 0xFF, 0xFF, 0xFF}, "02090001", "", 2, 9, 1},
      {{'T', 'B', '6', '1', '1', 0xFF, 0xFF, 0xFF}, "03030000", "", 3, 3, 0},
      {{'T', 'B', '6', '1', '4', 0xFF, 0xFF, 0xFF}, "02000000", "", 3, 4, 0},  // unknown model
      {{'T', 'B', '6', '1', '2', 0x00, 0xFF, 0xFF}, "02000000", "", 3, 4, 0},  // padding matters
  };
  for (const Case& c : cases) {
    LinkDeviceInformation info = LinkParseDeviceInformation(DeviceInformationPayload(c.model, c.version, c.second));
    EXPECT_EQ(info.major, c.major) << c.version;
    EXPECT_EQ(info.minor, c.minor) << c.version;
    EXPECT_EQ(info.build, c.build) << c.version;
    // The text stays as the handheld sent it, even where the numbers were replaced.
    EXPECT_EQ(info.systemVersion, c.version);
  }
  // The raw version stays for the version warning.
  LinkDeviceInformation newer = LinkParseDeviceInformation(DeviceInformationPayload(kTB612, "03050000"));
  EXPECT_EQ(newer.reportedMajor, 3);
  EXPECT_EQ(newer.reportedMinor, 5);
  EXPECT_TRUE(newer.knownModel);
}

TEST(DeviceInformation, ShortPayloadsGiveTheDefaultsWithoutReadingPastThem) {
  // Version 3.02 differs from the default 3.4, so a parser that wrongly used part of this payload
  // would show.
  Bytes full = DeviceInformationPayload(kTB612, "03020000");
  // The sizes stop inside the model, at its end, after the filling and inside the version text,
  // which ends at byte 24. Even 23 bytes, one short of the whole version, must give the defaults.
  for (size_t n : {size_t(0), size_t(5), size_t(8), size_t(16), size_t(20), size_t(23)}) {
    // A copy of exactly n bytes, so that the sanitizer sees any read past it.
    auto payload = std::make_unique<uint8_t[]>(n ? n : 1);
    std::copy_n(full.begin(), n, payload.get());
    LinkDeviceInformation info = LinkParseDeviceInformation(std::span<const uint8_t>(payload.get(), n));
    EXPECT_EQ(info.major, 3) << n;
    EXPECT_EQ(info.minor, 4) << n;
    EXPECT_EQ(info.build, 0) << n;
  }
  // Version text that is no number reads as 0 and so is kept for a known model.
  LinkDeviceInformation odd = LinkParseDeviceInformation(DeviceInformationPayload(kTB612, "xx"));
  // The major number is 0 rather than the default 3, which tells a full payload with unreadable
  // digits from one that is too short.
  EXPECT_EQ(odd.major, 0);
}

TEST_F(SessionTest, NotReadyThreeTimesThenReadyGivesFourRequestsAndTheConnectCommand) {
  SimHandheldAssumptions a;
  // Each 0x05 says not ready and makes the computer ask again; once the list is used up, the
  // fourth request is answered with ready.
  a.handshakeReplies = {0x05, 0x05, 0x05};
  MakeHandheld(a);
  ASSERT_TRUE(session_->Start());
  ASSERT_TRUE(WaitUntil([&] { return sim_->Snapshot().inSession; }));
  // Four connect requests, command 0x11 with sequence 0, the ACK of the device information,
  // and the confirmation with its byte 0x87, exactly as the handheld reads them.
  EXPECT_EQ(device_->TakeWrittenBytes(), B("\x16\x16\x16\x16"
                                           "\x01" "000004" "0011" "7A"
                                           "\x06" "00"
                                           "\x01" "010006" "0003" "87" "08"));
  EXPECT_TRUE(session_->Connected());
  EXPECT_EQ(session_->VersionMajor(), 3);
  EXPECT_EQ(session_->VersionMinor(), 4);
  // The connect command used number 0 and the confirmation 1, so 2 is next. The handheld has sent
  // one numbered packet, its device information, so 1 is expected from it.
  EXPECT_EQ(session_->Sequence().send, 2);
  EXPECT_EQ(session_->Sequence().receive, 1);
  // Start leaves one timer running, the keep-alive of the connected session.
  EXPECT_EQ(FakeTimers::timers.size(), 1u);
}

TEST_F(SessionTest, ABusyHandheldIsAskedAgainAfterItsPause) {
  SimHandheldAssumptions a;
  a.handshakeReplies = {0x09};
  a.systemVersion = "03020000";
  MakeHandheld(a);
  auto start = Clock::now();
  ASSERT_TRUE(session_->Start());
  // Only the lower bound is checked, as a slow machine may take longer. The fixture sets this
  // pause to 100 ms, and 0x09 must cause it before the second request.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(LinkCurrentTimeouts().handheldBusyPause));
  EXPECT_EQ(sim_->Snapshot().connectRequests, 2);
  EXPECT_EQ(session_->VersionMinor(), 2);
}

int gPumps = 0;
bool gQuit = false;
bool CountingPump() {
  // Pumps outside a pumping wait are not counted, so gPumps above zero proves that the handshake
  // itself let the window run. Returning false tells the waiting code that the application is
  // quitting.
  if (LinkPumpingWaitActive()) ++gPumps;
  return !gQuit;
}

TEST_F(SessionTest, AHandheldThatKeepsAnsweringNotReadyLeavesTheWindowAliveAndCanBeQuit) {
  gPumps = 0;
  gQuit = true;  // the user quits as soon as the window gets its turn
  LinkSetPumpHook(&CountingPump);
  SimHandheldAssumptions a;
  // With 500 refusals queued, the handshake cannot reach ready before the pump hook gets its turn,
  // so only the quit can end it this early.
  a.handshakeReplies.assign(500, 0x05);  // answered at once, each time
  MakeHandheld(a);
  EXPECT_FALSE(session_->Start());
  EXPECT_GT(gPumps, 0);
  // At most one more request may go out before the quit takes effect.
  EXPECT_LE(sim_->Snapshot().connectRequests, 2);
  EXPECT_FALSE(session_->Port().IsOpen());
  EXPECT_FALSE(session_->Connected());
}

TEST_F(SessionTest, TheWindowStaysAliveWhileTheUserConfirmsOnTheHandheld) {
  gPumps = 0;
  gQuit = false;
  LinkSetPumpHook(&CountingPump);
  SimHandheldAssumptions a;
  // The delay stands for the user's confirmation and opens a wait of 60 ms in which the pump hook
  // must be called.
  a.deviceInformationDelayMs = 60;
  MakeHandheld(a);
  ASSERT_TRUE(session_->Start());
  EXPECT_GT(gPumps, 0);

  // The application quitting meanwhile gives up the handshake.
  TearDown();
  SetUp();
  gQuit = true;
  // TearDown and SetUp both reset the link's globals, so the hook is set again before the second
  // handshake.
  LinkSetPumpHook(&CountingPump);
  MakeHandheld(a);
  EXPECT_FALSE(session_->Start());
  EXPECT_FALSE(session_->Port().IsOpen());
}

TEST_F(SessionTest, AnUnknownHandshakeByteFailsAndClosesThePort) {
  MakeHandheld();
  device_->SetOnHostWrite([this](std::span<const uint8_t> bytes) {
    // 0x42 is none of the replies the other tests use for a connect request: 0x05 not ready, 0x09
    // busy, 0x13 ready. Start must give up on it instead of asking again.
    if (bytes.size() == 1 && bytes[0] == 0x16) device_->SendToHost(B("\x42"));
  });
  EXPECT_FALSE(session_->Start());
  EXPECT_FALSE(session_->Port().IsOpen());
  EXPECT_FALSE(session_->Connected());
}

// A handheld already in a session gets the resynchronise command with fresh numbers; its ACK
// makes send 1 and acknowledging its reply leaves send alone, so the next packet carries 1, and
// the handheld takes it. Nothing else (no connect command) goes out in between.
TEST_F(SessionTest, AHandheldInASessionIsResynchronisedAndTheNextPacketCarriesOne) {
  SimHandheldAssumptions a;
  a.inSession = true;
  a.resynchronizeReply[0] = 0x7A;
  MakeHandheld(a);
  ASSERT_TRUE(session_->Start());
  // The request and the 13-byte command make 14 bytes, so waiting for 15 cannot end before the ACK
  // has begun to arrive.
  std::vector<Bytes> sent = Written(15);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0], B("\x16"));
  EXPECT_EQ(sent[1], B("\x01" "000004" "0007" "75"));
  EXPECT_EQ(sent[2], B("\x06" "00"));  // the reply 0x08 taken with the handheld's number
  EXPECT_TRUE(session_->Connected());
  EXPECT_EQ(session_->Sequence().send, 1);
  EXPECT_EQ(session_->VersionMajor(), 0);  // no handshake told it

  ASSERT_TRUE(session_->SendStatus(0x1234));
  sent = Written(11);
  ASSERT_GE(sent.size(), 1u);
  ASSERT_GE(sent[0].size(), 3u);
  EXPECT_EQ(sent[0][0], 0x01);
  EXPECT_EQ(Bytes(sent[0].begin() + 1, sent[0].begin() + 3), B("01"));
  EXPECT_EQ(session_->Sequence().send, 2);
  ASSERT_TRUE(WaitUntil([&] { return !sim_->Snapshot().statusWords.empty(); }));
  EXPECT_EQ(sim_->Snapshot().statusWords, std::vector<uint16_t>{0x1234});
  // Exactly these two commands reached the handheld, which shows that no connect command came
  // between them.
  EXPECT_EQ(sim_->Snapshot().commands, (std::vector<uint16_t>{0x07, kLinkCmdStatus}));
}

TEST_F(SessionTest, AResynchronisedHandheldKeepsItsNumbers) {
  LinkFramedPacket reply = LinkFramedPacket::CommandPacket(0x30, 0x08);
  reply.AppendEscapedArray(Bytes(16, 1));
  reply.Finalize();
  Bytes answer = B("\x06" "00");
  answer.insert(answer.end(), reply.Data(), reply.Data() + reply.Size());
  // One answer goes with each write. The connect request gets silence, which makes Start try to
  // resynchronise; that command gets its ACK and the reply numbered 0x30. The computer's ACK of
  // the reply needs no answer.
  Script({{}, answer, {}, {}});
  ASSERT_TRUE(session_->Start());
  EXPECT_TRUE(session_->Connected());
  EXPECT_EQ(session_->VersionMajor(), 0);
  EXPECT_EQ(session_->Sequence().send, 1);  // the resynchronised numbers
  // The next expected number follows the one the reply carried, 0x30, and does not start again
  // from 0.
  EXPECT_EQ(session_->Sequence().receive, 0x31);
}

TEST_F(SessionTest, TheInformationWaitDropsNoiseAndTakesOnlyAnAcceptedInformation) {
  Bytes info = Command(0, 0x02, Bytes{'T', 'B', '6'});  // too short: the defaults
  Bytes spoiled = info;
  // Flipping the lowest bit of the last checksum digit turns "AB" into "AC" and leaves the rest of
  // the packet intact.
  spoiled[spoiled.size() - 1] ^= 1;
  Bytes answer = B("\x06" "00");
  for (uint8_t stray : {0x00, 0x41, 0x13, 0xFF}) answer.push_back(stray);
  // This command carries the expected number 0, so it is acknowledged although the wait is for
  // 0x02, and the expected number moves on to 1.
  Bytes other = Command(0, 0x05);
  answer.insert(answer.end(), other.begin(), other.end());  // acknowledged and dropped
  Bytes wrongNumber = Command(7, 0x02, Bytes{'T', 'B', '6'});
  answer.insert(answer.end(), wrongNumber.begin(), wrongNumber.end());
  answer.insert(answer.end(), spoiled.begin(), spoiled.end());
  // The answers follow the seven writes in order: ready for the request, the mixed bytes for the
  // connect command, nothing for the ACK of the other command and for the first NAK, the good
  // information for the second NAK, nothing for its ACK, and an ACK for the confirmation. One
  // write more or less would shift all later answers.
  Script({B("\x13"), answer, {}, {}, Command(1, 0x02, Bytes{'T', 'B', '6'}), {}, B("\x06" "01")});
  ASSERT_TRUE(session_->Start());
  std::vector<Bytes> sent = Written();
  ASSERT_EQ(sent.size(), 7u);
  EXPECT_EQ(sent[2], B("\x06" "00"));  // the other command
  // A NAK names the number the computer expects, here 1, and not the 7 that the packet carried.
  EXPECT_EQ(sent[3], B("\x15" "01"));  // wrong number
  EXPECT_EQ(sent[4], B("\x15" "01"));  // spoiled checksum
  EXPECT_EQ(sent[5], B("\x06" "01"));  // the good one
  EXPECT_EQ(sent[6][0], 0x01);          // the confirmation
  EXPECT_EQ(session_->VersionMajor(), 3);
  EXPECT_EQ(session_->VersionMinor(), 4);
  // Three bytes are too few for a model, so the information is accepted but the model stays
  // unknown and the version is the default.
  EXPECT_FALSE(session_->DeviceInformation().knownModel);
}

TEST_F(SessionTest, EndlessNoiseInTheInformationWaitEndsWithinItsTime) {
  LinkCurrentTimeouts().deviceInformation = 200;
  Script({B("\x13"), B("\x06" "00")});
  std::atomic<bool> stop{false};
  std::thread babble([&] {
    // The request alone is a single byte, so twelve bytes are reached only when the connect
    // command has gone out as well.
    device_->WaitForWritten(12, 2000);  // the connect request and command: now it waits
    while (!stop) {
      device_->SendToHost(Bytes(16, 0x7E));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  auto start = Clock::now();
  EXPECT_FALSE(session_->Start());
  auto waited = Clock::now() - start;
  stop = true;
  // The thread uses locals of this test and must be joined before they go. Only EXPECT checks
  // stand between its start and this line, since a failing ASSERT would return with the thread
  // still joinable and end the program.
  babble.join();
  // The two bounds belong together: noise must neither cut the 200 ms wait short nor extend it
  // with each byte that arrives.
  EXPECT_GE(waited, std::chrono::milliseconds(200));
  EXPECT_LT(waited, std::chrono::milliseconds(1000));
  // The noise got no reply at all; a NAK would appear here as a third packet.
  EXPECT_EQ(Written(), (std::vector<Bytes>{B("\x16"), Command(0, 0x11)}));
  EXPECT_FALSE(session_->Port().IsOpen());
}

TEST_F(SessionTest, ResynchroniseTakesTheNumberANakNames) {
  MakeHandheld();
  int requests = 0;
  device_->SetOnHostWrite([&](std::span<const uint8_t> bytes) {
    // Index 10 is the last digit of the command code, after the head, two sequence digits, four
    // length digits and the first three code digits. This picks out command 0007 and ignores the
    // computer's ACK.
    if (bytes.size() > 8 && bytes[0] == 0x01 && bytes[10] == '7') {
      if (requests++ == 0) device_->SendToHost(B("\x15" "2C"));
      else {
        device_->SendToHost(B("\x06" "2C"));
        LinkFramedPacket reply = LinkFramedPacket::CommandPacket(0x41, 0x08);
        reply.AppendEscapedArray(Bytes(16, 1));
        reply.Finalize();
        device_->SendToHost(std::span<const uint8_t>(reply.Data(), reply.Size()));
      }
    }
  });
  // Resynchronize is called directly here, without Start, so the test opens the port itself.
  ASSERT_TRUE(session_->Port().Open());
  ASSERT_TRUE(session_->Resynchronize());
  std::vector<Bytes> sent = Written();
  // The three packets are the refused command, the same command sent again with number 2C, and the
  // ACK of the reply.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].size(), 13u);
  EXPECT_EQ(sent[1][1], '2');
  EXPECT_EQ(sent[1][2], 'C');
  EXPECT_EQ(sent[2], B("\x06" "41"));
  // The ACK of 2C moves the send number to 2D, and the reply numbered 41 makes 42 the next one
  // expected.
  EXPECT_EQ(session_->Sequence().send, 0x2D);
  EXPECT_EQ(session_->Sequence().receive, 0x42);
}

TEST_F(SessionTest, DisconnectSendsAbortFourAndTheSessionCanStartAgain) {
  MakeHandheld();
  EXPECT_TRUE(session_->Disconnect());  // never connected: nothing sent
  EXPECT_TRUE(device_->TakeWrittenBytes().empty());

  ASSERT_TRUE(session_->Start());
  ASSERT_TRUE(WaitUntil([&] { return sim_->Snapshot().inSession; }));
  device_->TakeWrittenBytes();
  EXPECT_TRUE(session_->Disconnect());
  // The abort carries number 2, as the handshake used 0 and 1. Seven bytes are its full size: the
  // head, two digits and a four-digit code.
  EXPECT_EQ(Written(7), std::vector<Bytes>{B("\x18" "02" "0004")});
  EXPECT_FALSE(session_->Port().IsOpen());
  EXPECT_TRUE(FakeTimers::timers.empty());
  EXPECT_TRUE(WaitUntil([&] { return !sim_->Snapshot().inSession; }));

  // A new handshake with fresh numbers and the keep-alive running again.
  ASSERT_TRUE(session_->Start());
  // The number is 2 again and not 3 or more, so the second handshake began from 0.
  EXPECT_EQ(session_->Sequence().send, 2);
  EXPECT_EQ(FakeTimers::timers.size(), 1u);
  EXPECT_TRUE(session_->Start());  // connected already: nothing more happens
}

TEST_F(SessionTest, OldHandheldsAreNotAskedWhatTheyCannotDo) {
  SimHandheldAssumptions a;
  // Version 2.09 is below what each of the three calls needs, so they must fail on the computer's
  // side without asking the handheld.
  a.systemVersion = "02090000";
  Connected(a);
  EXPECT_EQ(session_->VersionMajor(), 2);
  EXPECT_FALSE(session_->EraseAllData());
  EXPECT_FALSE(session_->PutAddInsFirst());
  EXPECT_FALSE(session_->SendBeginHold());
  // A missing packet cannot be waited for, so the pause gives bytes sent by mistake time to reach
  // the device before the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(device_->TakeWrittenBytes().empty());
}

TEST_F(SessionTest, AddInsFirstNeeds304) {
  SimHandheldAssumptions a;
  // 3.03 is just below the limit, so this catches a check that looks only at the major number.
  a.systemVersion = "03030000";
  Connected(a);
  EXPECT_FALSE(session_->PutAddInsFirst());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(device_->TakeWrittenBytes().empty());
}

TEST_F(SessionTest, HoldIsSentOncePerChangeOfState) {
  Connected();
  EXPECT_TRUE(session_->SendBeginHold());
  // The second call finds the hold already begun, returns false and sends nothing; the counts
  // below show one 0x26 and one 0x27.
  EXPECT_FALSE(session_->SendBeginHold());
  EXPECT_TRUE(session_->Holding());
  EXPECT_TRUE(session_->SendEndHold());
  EXPECT_FALSE(session_->SendEndHold());
  std::vector<uint16_t> commands = sim_->Snapshot().commands;
  EXPECT_EQ(std::count(commands.begin(), commands.end(), 0x26), 1);
  EXPECT_EQ(std::count(commands.begin(), commands.end(), 0x27), 1);
  EXPECT_FALSE(sim_->Snapshot().holding);
}

}}  // namespace
}  // namespace session_test

namespace session_test {
namespace { inline namespace TLX_UNITY_ID {

// A backend whose device at "sim:locked" refuses to open for missing permission.
class RefusingBackend : public InProcessUsbBackend {
 public:
  UsbDeviceHandle Open(const std::string& path, std::string* error) override {
    // The caller may pass no place for the error text, so the pointer is checked. The null handle
    // returned next is what reports the failure.
    if (error) *error = UsbOpenErrorText(LIBUSB_ERROR_ACCESS, path, UsbDeviceIds{0x1234, 0x5678});
    return nullptr;
  }
};

TEST_F(SessionTest, AFailedStartSaysWhatToDo) {
  InProcessUsbBackend empty;
  // With no open handle and an empty path, the session has to look for a device itself, and this
  // backend has none to offer.
  LinkSession none(nullptr, &empty, "");
  EXPECT_FALSE(none.Start());
  EXPECT_EQ(none.StartError(), "No handheld is connected. Plug the handheld in and put it in its communication mode.");

  // Ids left at their defaults mean that no handheld is configured, so the message must point to
  // the settings rather than to the cable.
  LibusbBackend unconfigured(UsbDeviceIds{});
  LinkSession noIds(nullptr, &unconfigured, "");
  EXPECT_FALSE(noIds.Start());
  EXPECT_NE(noIds.StartError().find("\"Usb\" section"), std::string::npos) << noIds.StartError();
  EXPECT_NE(noIds.StartError().find("Settings.ini"), std::string::npos);

  RefusingBackend refusing;
  // The device is plugged in, so the failure comes from opening it and the message has to speak of
  // permissions.
  refusing.Plug("sim:locked", std::make_shared<InProcessUsbDevice>());
  LinkSession locked(nullptr, &refusing, "sim:locked");
  EXPECT_FALSE(locked.Start());
  EXPECT_NE(locked.StartError().find("udev"), std::string::npos) << locked.StartError();

  // A handheld that says nothing.
  MakeHandheld();
  sim_.reset();
  // The port can be opened here but nothing answers, which must give a different message from a
  // missing device.
  EXPECT_FALSE(session_->Start());
  EXPECT_EQ(session_->StartError(), "The handheld did not answer. Put it in its communication mode and connect again.");
}

}}  // namespace
}  // namespace session_test
