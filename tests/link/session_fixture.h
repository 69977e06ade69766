// Shared by the session tests: a session on an in-process device with a simulated handheld,
// fast time-outs, a recording prompt, fake window timers and a reader of the computer's bytes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/link_hooks.h"
#include "link/link_operation.h"
#include "link/link_session.h"
#include "link/link_timeouts.h"
#include "link/sim_handheld.h"
#include "link/usb_port.h"
#include "platform/usb_inprocess.h"

namespace session_test {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

inline Bytes B(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline bool WaitUntil(const std::function<bool()>& done, int ms = 10000) {
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The error dialogs a test would have seen.
struct RecordingPrompt : LinkPrompt {
  void ShowError(std::string_view title, std::string_view text) override {
    shown.push_back(std::string(title) + ": " + std::string(text));
  }
  std::vector<std::string> shown;
};

// Window timers of a message loop that the test runs by hand.
struct FakeTimers {
  struct Timer {
    void* id = nullptr;
    int periodMs = 0;
    LinkTimerProc proc = nullptr;
    Clock::time_point due;
  };
  static inline std::vector<Timer> timers;
  static inline int started = 0;

  static void Start(void* id, int periodMs, LinkTimerProc proc) {
    Kill(id);
    timers.push_back({id, periodMs, proc, Clock::now() + std::chrono::milliseconds(periodMs)});
    ++started;
  }
  static void Kill(void* id) {
    std::erase_if(timers, [id](const Timer& t) { return t.id == id; });
  }
  // Runs the loop for up to ms: fires the first timer that falls due and returns true.
  static bool RunUntilFired(int ms) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      for (Timer& t : timers) {
        if (Clock::now() >= t.due) {
          t.due += std::chrono::milliseconds(t.periodMs);
          Timer copy = t;
          copy.proc(copy.id);
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

// The computer's byte stream taken apart packet by packet, as the handheld reads it.
inline std::vector<Bytes> SplitPackets(const Bytes& wire) {
  std::vector<Bytes> packets;
  size_t at = 0;
  while (at < wire.size()) {
    size_t size = 1;
    uint8_t type = wire[at];
    if (type == kLinkAck || type == kLinkNak) size = 3;
    else if (type == kLinkAbort) size = 7;
    else if (type == kLinkCommandPacket || type == kLinkDataPacket) {
      LinkFramedPacket p = LinkFramedPacket::DataReceiver();
      size_t consumed = 0;
      if (p.ParseWire(std::span<const uint8_t>(wire).subspan(at), &consumed)) size = consumed;
    }
    size = std::min(size, wire.size() - at);
    packets.emplace_back(wire.begin() + std::ptrdiff_t(at), wire.begin() + std::ptrdiff_t(at + size));
    at += size;
  }
  return packets;
}

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LinkResetGlobals();
    // Waits for an answer stay long enough for a busy machine: a handshake reply or a first
    // byte that comes late there failed a session's start (CI runs the suite side by side).
    // The other waits that run out on purpose are short.
    LinkTimeouts t = LinkTimeouts{}.Scaled(10);
    t.sendAndWaitFirstByte = 1000;
    t.handshakeReply = 800;
    t.handheldBusyPause = 100;
    t.portOpenPause = 1;
    t.disconnectPause = 1;
    t.keepAlive = 60;
    t.portCloseWait = 1000;
    LinkCurrentTimeouts() = t;
    LinkSetPrompt(&prompt_);
    FakeTimers::timers.clear();
    FakeTimers::started = 0;
    LinkSetTimerHooks(&FakeTimers::Start, &FakeTimers::Kill);
    device_ = std::make_shared<InProcessUsbDevice>();
    device_->SetReadWaitMs(2);
    backend_.Plug("sim:1", device_);
  }
  void TearDown() override {
    session_.reset();
    sim_.reset();
    LinkResetGlobals();
  }

  // A handheld with these assumptions, and a session for it (not connected).
  void MakeHandheld(SimHandheldAssumptions assumptions = {}) {
    assumptions.replyWaitMs = 500;
    sim_ = std::make_unique<SimulatedHandheld>(device_, std::move(assumptions));
    session_ = std::make_unique<LinkSession>(device_->OpenHost(), &backend_, "sim:1");
  }
  // A handheld and a started session, with the handshake's bytes taken.
  void Connected(SimHandheldAssumptions assumptions = {}) {
    MakeHandheld(std::move(assumptions));
    ASSERT_TRUE(session_->Start());
    // The last ACK of the handshake reaches the handheld after Start returned.
    ASSERT_TRUE(WaitUntil([&] { return sim_->Snapshot().inSession; }));
    device_->TakeWrittenBytes();
  }
  // A handheld that answers each piece the computer writes with the next of answers (an
  // empty answer sends nothing); for sequences the simulated handheld would not produce.
  void Script(std::vector<Bytes> answers) {
    session_ = std::make_unique<LinkSession>(device_->OpenHost(), &backend_, "sim:1");
    auto next = std::make_shared<size_t>(0);
    device_->SetOnHostWrite([this, next, answers = std::move(answers)](std::span<const uint8_t>) {
      if (*next < answers.size()) device_->SendToHost(answers[(*next)++]);
    });
  }
  // A command packet as the handheld builds it.
  static Bytes Command(uint8_t sequence, uint16_t code, const Bytes& payload = {}) {
    LinkFramedPacket p = LinkFramedPacket::CommandPacket(sequence, code);
    p.AppendEscapedArray(payload);
    p.Finalize();
    return Bytes(p.Data(), p.Data() + p.Size());
  }

  // The computer's packets since the last call: all it has written has reached the device
  // (at least atLeast bytes, for a port that may have closed since).
  std::vector<Bytes> Written(size_t atLeast = 0) {
    session_->Port().Flush(2000);
    device_->WaitForWritten(atLeast, 2000);
    return SplitPackets(device_->TakeWrittenBytes());
  }

  InProcessUsbBackend backend_;
  std::shared_ptr<InProcessUsbDevice> device_;
  std::unique_ptr<SimulatedHandheld> sim_;
  std::unique_ptr<LinkSession> session_;
  RecordingPrompt prompt_;
};

}  // namespace session_test
