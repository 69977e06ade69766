// Exchanges of a connected session: retries, aborts both ways, sequence numbers, status words,
// data transfers, the keep-alive, time-outs, noise, cancelling and unplugging.
#include "session_fixture.h"

namespace session_test {
namespace { inline namespace TLX_UNITY_ID {

// The status command 0x10 with word 0 and the given sequence, as the handheld reads it.
Bytes StatusPacket(uint8_t sequence) {
  LinkFramedPacket p = LinkFramedPacket::CommandPacket(sequence, 0x10);
  p.AppendEscapedWord(0);
  p.Finalize();
  return Bytes(p.Data(), p.Data() + p.Size());
}

struct CountingDialog : LinkOperationDialog {
  bool PumpPendingMessages() override {
    ++pumps;
    return !quitting;
  }
  void ProgressStep() override { ++steps; }
  int pumps = 0;
  int steps = 0;
  bool quitting = false;
};

TEST_F(SessionTest, FourNaksThenAnAckSucceedsOnTheFifthSending) {
  Connected();
  sim_->AddFault(SimFault::Nak(4));
  ASSERT_TRUE(session_->SendStatus(0));
  std::vector<Bytes> sent = Written();
  ASSERT_EQ(sent.size(), 5u);
  // The same bytes each time, with the same sequence number.
  EXPECT_EQ(sent[0], B("\x01" "020008" "0010" "\x5C\x20\x5C\x20" "7F"));
  for (const Bytes& p : sent) EXPECT_EQ(p, sent[0]);
  EXPECT_EQ(session_->Sequence().send, 3);
  EXPECT_TRUE(prompt_.shown.empty());
}

TEST_F(SessionTest, ANakOnTheFifthSendingAbortsWithCodeOne) {
  Connected();
  sim_->AddFault(SimFault::Nak(5));
  EXPECT_FALSE(session_->SendStatus(0));
  std::vector<Bytes> sent = Written();
  ASSERT_EQ(sent.size(), 6u);
  EXPECT_EQ(sent[4], StatusPacket(2));
  EXPECT_EQ(sent[5], B("\x18" "02" "0001"));
  EXPECT_EQ(session_->Sequence().send, 3);  // the abort was acknowledged
  EXPECT_TRUE(session_->Connected());
  EXPECT_TRUE(prompt_.shown.empty());
}

TEST_F(SessionTest, TheSendNumberWrapsFromFFTo00) {
  Connected();
  while (session_->Sequence().send != 0xFF) ASSERT_TRUE(session_->SendStatus(0));
  device_->TakeWrittenBytes();
  ASSERT_TRUE(session_->SendStatus(0));
  ASSERT_TRUE(session_->SendStatus(0));
  std::vector<Bytes> sent = Written();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], StatusPacket(0xFF));
  EXPECT_EQ(Bytes(sent[0].begin() + 1, sent[0].begin() + 3), B("FF"));
  EXPECT_EQ(Bytes(sent[1].begin() + 1, sent[1].begin() + 3), B("00"));
}

TEST_F(SessionTest, HandheldAbortsWhileWaitingForTheAck) {
  Connected();
  // Code 2: acknowledged, and the packet goes again.
  sim_->AddFault(SimFault::Abort(2));
  ASSERT_TRUE(session_->SendStatus(0));
  std::vector<Bytes> sent = Written();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0], StatusPacket(2));
  EXPECT_EQ(sent[1], B("\x06" "01"));
  EXPECT_EQ(sent[2], StatusPacket(2));

  // Code 1: acknowledged, and the operation fails; the session stays.
  sim_->AddFault(SimFault::Abort(1));
  EXPECT_FALSE(session_->SendStatus(0x1234));
  EXPECT_EQ(Written().back(), B("\x06" "02"));
  EXPECT_TRUE(session_->IsConnected());
}

TEST_F(SessionTest, HandheldAbortsZeroAndFourEndTheSession) {
  for (uint16_t code : {uint16_t(0), uint16_t(4)}) {
    Connected();
    sim_->AddFault(SimFault::Abort(code));
    EXPECT_FALSE(session_->SendCommand(0x12));
    EXPECT_FALSE(session_->Connected());
    EXPECT_FALSE(session_->Port().IsOpen());
    EXPECT_TRUE(FakeTimers::timers.empty());
    EXPECT_TRUE(prompt_.shown.empty());
    TearDown();
    SetUp();
  }
}

TEST_F(SessionTest, SilenceGetsOneProbeThenTimesOutWithThePortClosed) {
  Connected();
  sim_->AddFault(SimFault::Silence(2));
  EXPECT_FALSE(session_->SendStatus(0));
  std::vector<Bytes> sent = Written();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0], StatusPacket(2));
  EXPECT_EQ(sent[1], B("\x18" "02" "0002"));
  EXPECT_EQ(sent[2], B("\x18" "02" "0004"));
  EXPECT_EQ(prompt_.shown, std::vector<std::string>{"Error: Communication timed out"});
  EXPECT_FALSE(session_->Port().IsOpen());
  EXPECT_FALSE(session_->IsConnected());
}

TEST_F(SessionTest, AnAnsweredProbeSendsThePacketAgain) {
  Connected();
  sim_->AddFault(SimFault::Silence(1));
  ASSERT_TRUE(session_->SendStatus(0));
  std::vector<Bytes> sent = Written();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1], B("\x18" "02" "0002"));
  EXPECT_EQ(sent[2], StatusPacket(2));  // the same bytes, old number and all
  ASSERT_TRUE(sim_->WaitIdle(5000));
  EXPECT_EQ(sim_->Snapshot().statusWords.size(), 1u);
}

TEST_F(SessionTest, NoiseBeforeTheAckIsDroppedWithoutSendingAgain) {
  Connected();
  sim_->AddFault(SimFault::Garbage(B(std::string_view("\x00\x41\xFF\x13", 4))));
  ASSERT_TRUE(session_->SendStatus(0));
  EXPECT_EQ(Written().size(), 1u);
}

TEST_F(SessionTest, EndlessNoiseEndsWithinTheWait) {
  Connected();
  sim_.reset();  // a handheld that only babbles
  device_->SetOnHostWrite([this](std::span<const uint8_t>) {
    for (int i = 0; i < 50; ++i) device_->SendToHost(Bytes(64, 0x41));
  });
  auto start = Clock::now();
  EXPECT_FALSE(session_->SendStatus(0));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3 * LinkCurrentTimeouts().sendAndWaitFirstByte + 500));
  std::vector<Bytes> sent = SplitPackets(device_->TakeWrittenBytes());
  EXPECT_EQ(sent.front(), StatusPacket(2));
  EXPECT_EQ(std::count(sent.begin(), sent.end(), StatusPacket(2)), 1);
  EXPECT_EQ(prompt_.shown, std::vector<std::string>{"Error: Communication timed out"});
}

TEST_F(SessionTest, ABadChecksumOrAWrongNumberIsRefused) {
  Connected();
  // A status whose checksum is spoiled once: NAK, then the good one is ACKed.
  sim_->AddFault(SimFault::BadChecksum(1));
  sim_->QueueStatus(0x12, 0x34);
  uint8_t first = 0, second = 0;
  bool aborted = false;
  EXPECT_TRUE(session_->ReceiveStatus(&first, &second, &aborted));
  EXPECT_EQ(first, 0x12);
  EXPECT_EQ(second, 0x34);
  EXPECT_EQ(Written(6), (std::vector<Bytes>{B("\x15" "01"), B("\x06" "01")}));
  EXPECT_EQ(session_->Sequence().receive, 2);

  // A packet with another sequence number than expected: NAK and not taken.
  sim_.reset();
  LinkFramedPacket stray = LinkFramedPacket::CommandPacket(0x07, 0x10);
  stray.AppendEscapedWord(0);
  stray.Finalize();
  device_->SendToHost(std::span<const uint8_t>(stray.Data(), stray.Size()));
  bool accepted = true;
  EXPECT_TRUE(session_->ReceiveCommandAndAcknowledge(&accepted));
  EXPECT_FALSE(accepted);
  EXPECT_EQ(Written(3), std::vector<Bytes>{B("\x15" "02")});
  EXPECT_EQ(session_->Sequence().receive, 2);
}

TEST_F(SessionTest, StatusBothWays) {
  Connected();
  ASSERT_TRUE(session_->SendStatus(0xFFFF));
  ASSERT_TRUE(sim_->WaitIdle(5000));
  EXPECT_EQ(sim_->Snapshot().statusWords, std::vector<uint16_t>{0xFFFF});
  // An abort instead of the status: it is answered and reported.
  sim_->QueueAbort(1);
  uint8_t first = 0, second = 0;
  bool aborted = false;
  EXPECT_FALSE(session_->ReceiveStatus(&first, &second, &aborted));
  EXPECT_TRUE(aborted);
  EXPECT_TRUE(sim_->WaitIdle(5000));
  EXPECT_EQ(sim_->Snapshot().ownExchangesDone, 1);
}

TEST_F(SessionTest, ATransferGoesInPiecesOf512Bytes) {
  Connected();
  Bytes data(1300);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 37);  // escapes included
  CountingDialog dialog;
  ASSERT_TRUE(session_->SendData(&dialog, data));
  EXPECT_EQ(dialog.steps, 3);
  std::vector<Bytes> sent = Written();
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0], B("\x01" "020004" "0000" "7C"));
  std::vector<size_t> sizes;
  for (size_t i = 1; i <= 3; ++i) {
    LinkFramedPacket p = LinkFramedPacket::DataReceiver();
    ASSERT_TRUE(p.ParseWire(sent[i]));
    EXPECT_EQ(sent[i][0], 0x02);
    EXPECT_TRUE(p.ChecksumValid());
    Bytes piece;
    p.CopyData(&piece);
    sizes.push_back(piece.size());
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{512, 512, 276}));
  EXPECT_EQ(sent[4], B("\x01" "060004" "0001" "7B"));
  ASSERT_TRUE(sim_->WaitIdle(5000));
  EXPECT_EQ(sim_->Snapshot().transfers, std::vector<Bytes>{data});

  // An empty transfer is the begin command followed by the end command.
  ASSERT_TRUE(session_->SendData(&dialog, {}));
  EXPECT_EQ(dialog.steps, 4);
  sent = Written();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], B("\x01" "070004" "0000" "7C"));
  EXPECT_EQ(sent[1], B("\x01" "080004" "0001" "7B"));
}

TEST_F(SessionTest, ATransferFromTheHandheldIsGathered) {
  Connected();
  Bytes data(1300);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i ^ 0x5C);
  // A spoiled data packet is refused and comes again.
  sim_->AddFault(SimFault::BadChecksum(1, 2));
  sim_->QueueTransfer(data);
  CountingDialog dialog;
  Bytes got = {0xAA};
  ASSERT_TRUE(session_->ReceiveData(&dialog, &got));
  EXPECT_EQ(got.size(), 1301u);
  EXPECT_EQ(Bytes(got.begin() + 1, got.end()), data);
  EXPECT_EQ(dialog.steps, 3);
  EXPECT_EQ(sim_->Snapshot().naksSent, 0);
  ASSERT_TRUE(sim_->WaitIdle(5000));

  Bytes empty;
  sim_->QueueTransfer({});
  ASSERT_TRUE(session_->ReceiveData(&dialog, &empty));
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(dialog.steps, 4);
}

TEST_F(SessionTest, ATransferStopsWhenTheApplicationQuitsOrTheUserCancels) {
  Connected();
  CountingDialog dialog;
  dialog.quitting = true;
  EXPECT_FALSE(session_->SendData(&dialog, Bytes(10, 1)));
  EXPECT_EQ(dialog.steps, 0);

  OperationCancelRequested = 1;
  device_->TakeWrittenBytes();
  {
    LinkAbortGuard guard(*session_);
    EXPECT_FALSE(session_->SendCommand(0x12));  // nothing is sent once cancelled
    guard.done = true;
  }
  OperationCancelRequested = 0;
  // The guard of a cancelled operation still abandons it.
  EXPECT_EQ(Written(7), std::vector<Bytes>{B("\x18" "03" "0001")});
  {
    LinkAbortGuard unfinished(*session_);
  }
  EXPECT_EQ(Written(7), std::vector<Bytes>{B("\x18" "04" "0001")});
  {
    LinkAbortGuard finished(*session_);
    finished.done = true;
  }
  EXPECT_TRUE(Written().empty());
}

TEST_F(SessionTest, UnpluggingMidTransferEndsTheOperationAndThePortThreads) {
  Connected();
  sim_->AddFault(SimFault::Unplug(2));  // after the begin and the first piece
  auto start = Clock::now();
  EXPECT_FALSE(session_->SendData(nullptr, Bytes(1300, 7)));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(LinkCurrentTimeouts().sendAndWaitFirstByte));
  EXPECT_FALSE(session_->IsConnected());
  auto* port = dynamic_cast<UsbPort*>(&session_->Port());
  ASSERT_NE(port, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return port->RunningThreads() == 0; }));
}

TEST_F(SessionTest, TheKeepAliveProbesAnIdleHandheld) {
  Connected();
  ASSERT_EQ(FakeTimers::timers.size(), 1u);
  EXPECT_EQ(FakeTimers::timers[0].periodMs, LinkCurrentTimeouts().keepAlive);
  // Idle for the period: abort 2, acknowledged, and the session goes on.
  ASSERT_TRUE(FakeTimers::RunUntilFired(1000));
  EXPECT_EQ(Written(7), std::vector<Bytes>{B("\x18" "02" "0002")});
  EXPECT_TRUE(session_->IsConnected());
  EXPECT_EQ(FakeTimers::timers.size(), 1u);

  // No keep-alive during an operation; the timer starts afresh after it.
  session_->SuspendKeepAlive();
  session_->SuspendKeepAlive();
  EXPECT_TRUE(FakeTimers::timers.empty());
  session_->ResumeKeepAlive();
  EXPECT_TRUE(FakeTimers::timers.empty());
  session_->ResumeKeepAlive();
  EXPECT_EQ(FakeTimers::timers.size(), 1u);

  // A handheld that no longer answers is let go with abort 4.
  sim_->AddFault(SimFault::Silence(1));
  ASSERT_TRUE(FakeTimers::RunUntilFired(1000));
  EXPECT_EQ(Written(14), (std::vector<Bytes>{B("\x18" "03" "0002"), B("\x18" "03" "0004")}));
  EXPECT_FALSE(session_->Connected());
  EXPECT_FALSE(session_->Port().IsOpen());
  EXPECT_TRUE(FakeTimers::timers.empty());
  EXPECT_TRUE(prompt_.shown.empty());
}

TEST_F(SessionTest, ADeadPortEndsTheSessionWhenAsked) {
  Connected();
  device_->Unplug();
  EXPECT_TRUE(WaitUntil([&] { return !session_->IsConnected(); }));
  EXPECT_TRUE(FakeTimers::timers.empty());
  LinkKeepAliveTimerProc(session_.get());  // a late tick sends nothing
  EXPECT_TRUE(device_->TakeWrittenBytes().empty());
}

}}  // namespace
}  // namespace session_test

namespace session_test {
namespace { inline namespace TLX_UNITY_ID {

TEST_F(SessionTest, APacketSentAgainAfterNoiseIsTakenOnce) {
  Connected();
  // A lone NAK head just before the handheld's ACK of the first data packet: the computer
  // rightly sends that packet again, and the handheld must not take it twice.
  sim_->AddFault(SimFault::Garbage(B("\x15"), 1));
  Bytes data(1024);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
  ASSERT_TRUE(session_->SendData(nullptr, data));
  ASSERT_TRUE(sim_->WaitIdle(5000));
  EXPECT_EQ(sim_->Snapshot().transfers, std::vector<Bytes>{data});
  // The session and the handheld agree on what comes next.
  ASSERT_TRUE(session_->SendStatus(0));
  ASSERT_TRUE(sim_->WaitIdle(5000));
  EXPECT_EQ(sim_->Snapshot().statusWords, std::vector<uint16_t>{0});
}

}}  // namespace
}  // namespace session_test

namespace session_test {
namespace { inline namespace TLX_UNITY_ID {

// The two hexadecimal digits of a written packet's number.
uint8_t SequenceOf(std::span<const uint8_t> wire) {
  return uint8_t(std::stoi(std::string(wire.begin() + 1, wire.begin() + 3), nullptr, 16));
}

Bytes Ack(uint8_t sequence) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", sequence);
  return Bytes{0x06, uint8_t(text[0]), uint8_t(text[1])};
}

TEST_F(SessionTest, AnAbortMeetingTheHandheldsNextPacketStillTakesOnlyItsOwnAck) {
  Connected();
  sim_.reset();  // from here the handheld's answers are scripted
  device_->SetOnHostWrite([this](std::span<const uint8_t> wire) {
    if (wire.size() < 3) return;
    if (wire[0] == kLinkAbort) {
      // Its next data packet was on the way when the abort came; the ACK of the abort follows.
      LinkFramedPacket data = LinkFramedPacket::DataPacket(7);
      data.AppendEscapedArray(Bytes(20, 0x41));
      data.Finalize();
      Bytes answer(data.Data(), data.Data() + data.Size());
      Bytes ack = Ack(SequenceOf(wire));
      answer.insert(answer.end(), ack.begin(), ack.end());
      device_->SendToHost(answer);
    } else if (wire[0] == kLinkCommandPacket) {
      device_->SendToHost(Ack(SequenceOf(wire)));
    }
  });
  const uint8_t before = session_->Sequence().send;
  EXPECT_TRUE(session_->SendAbort(kLinkAbortOperation));
  EXPECT_EQ(session_->Sequence().send, uint8_t(before + 1));
  // The next packet is acknowledged by its own ACK, and nothing is left over.
  EXPECT_TRUE(session_->SendStatus(0));
  EXPECT_EQ(session_->Sequence().send, uint8_t(before + 2));
  uint8_t left = 0;
  EXPECT_FALSE(session_->Port().PeekByte(&left, 50, false));
}

}}  // namespace
}  // namespace session_test

namespace session_test {
namespace { inline namespace TLX_UNITY_ID {

int gPumps = 0;

TEST_F(SessionTest, AStrayAbortHeadIsAwaitedPumpingAndWithinTheSessionsTimeOut) {
  Connected();
  sim_.reset();  // the handheld says nothing more
  gPumps = 0;
  // The window stays alive however often a slow machine pumps: a hook that ran out of
  // pumps would read as an application quitting, here and in the handshake below.
  LinkSetPumpHook([] { ++gPumps; return true; });
  device_->SendToHost(B("\x18"));  // one noise byte that looks like the head of an abort
  const auto start = Clock::now();
  EXPECT_FALSE(session_->SendStatus(0));
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_GT(gPumps, 0);  // the window stayed alive
  // Bounded by the scaled session time-out (3000 ms), not by the old three minutes (18000 ms).
  EXPECT_LT(waited, 8000);

  // An application that quits ends the wait at once.
  LinkSetPumpHook(nullptr);
  Connected();
  sim_.reset();
  LinkSetPumpHook([] { return false; });
  device_->SendToHost(B("\x01" "05"));  // a torn header
  const auto again = Clock::now();
  session_->SendStatus(0);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - again).count(), 2500);
}

}}  // namespace
}  // namespace session_test
