// The connected handheld as a place: the session's life, its versions, hold, erase, add-ins
// first, and the keep-alive timer.
#include "link/link_session.h"

#include <chrono>
#include <thread>
#include <utility>

#include "link/link_timeouts.h"

namespace {

// Opens, keeps alive and ends a session with the handheld over a USB port, and sends commands that
// depend on its version. Start connects and arms a timer whose callback probes the handheld.
// Disconnect, EndSession and KeepAlive clear connected_ and stop the timer before closing the
// port, so no probe follows.
void Pause(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

LinkSession::LinkSession(UsbDeviceHandle device, UsbDeviceBackend* backend, std::string path)
    : port_(CreatePortByName("USB", std::move(device), backend, std::move(path))) {}

LinkSession::~LinkSession() { KillKeepAliveTimer(); }

bool LinkSession::IsConnected() {
  // A send that times out closes the port but leaves connected_ set; this query notices and tidies
  // up.
  if (connected_ && !port_->IsOpen()) {
    connected_ = false;
    KillKeepAliveTimer();
    port_->Close();
  }
  return connected_;
}

bool LinkSession::Start() {
  startError_.clear();
  if (!Connect()) {
    startError_ = port_->LastError();
    if (startError_.empty()) {
      startError_ = "The handheld did not answer. Put it in its communication mode and connect again.";
    }
    return false;
  }
  // The first start lifts the suspension the session was made with; a session connected
  // again after it ended is not suspended any more and only needs its timer back.
  if (keepAliveSuspend_ > 0) ResumeKeepAlive();
  else StartKeepAliveTimer();
  return true;
}

bool LinkSession::Disconnect() {
  if (!connected_) return true;
  KillKeepAliveTimer();
  connected_ = false;
  SendAbort(kLinkAbortSession);
  Pause(LinkCurrentTimeouts().disconnectPause);
  CloseAfterSending();
  return true;
}

// holding_ changes only after the handheld's answering command is accepted; asking for the state
// already held returns false and sends nothing.
bool LinkSession::SendHoldCommand(uint16_t code, bool holding) {
  if (versionMajor_ <= 2 || holding_ == holding) return false;
  if (!SendCommand(code) || !ReceiveAcceptedCommand()) return false;
  holding_ = holding;
  return true;
}

bool LinkSession::SendBeginHold() { return SendHoldCommand(kLinkCmdBeginHold, true); }
bool LinkSession::SendEndHold() { return SendHoldCommand(kLinkCmdEndHold, false); }

bool LinkSession::EraseAllData() {
  return versionMajor_ >= 3 && SendCommand(kLinkCmdEraseAllData);
}

bool LinkSession::PutAddInsFirst() {
  return versionMajor_ > 2 && versionMinor_ > 3 && SendCommand(kLinkCmdAddInsFirst);
}

void LinkSession::EndSession() {
  connected_ = false;
  KillKeepAliveTimer();
  CloseAfterSending();
}

void LinkSession::CloseAfterSending() {
  // Write only queues, so closing without this wait could lose the last packet.
  port_->Flush(LinkCurrentTimeouts().portCloseWait);
  port_->Close();
}

void LinkSession::StartKeepAliveTimer() {
  if (!connected_) return;
  LinkStartTimer(this, LinkCurrentTimeouts().keepAlive, &LinkKeepAliveTimerProc);
  keepAliveTimer_ = true;
}

void LinkSession::KillKeepAliveTimer() {
  if (!keepAliveTimer_) return;
  LinkKillTimer(this);
  keepAliveTimer_ = false;
}

// Suspensions nest: after two calls, the timer returns only with the second ResumeKeepAlive.
void LinkSession::SuspendKeepAlive() {
  if (keepAliveSuspend_++ == 0) KillKeepAliveTimer();
}

void LinkSession::ResumeKeepAlive() {
  if (keepAliveSuspend_ > 0 && --keepAliveSuspend_ == 0) StartKeepAliveTimer();
}

void LinkSession::KeepAlive() {
  // True means the probe was acknowledged; silence or a fifth NAK ends the session.
  if (SendAbort(kLinkAbortProbe)) return;
  connected_ = false;
  KillKeepAliveTimer();
  if (SendAbort(kLinkAbortSession)) Pause(LinkCurrentTimeouts().disconnectPause);
  CloseAfterSending();
}

void LinkKeepAliveTimerProc(void* id) {
  // The id is the session pointer StartKeepAliveTimer registered; the destructor kills the timer
  // first.
  auto* session = static_cast<LinkSession*>(id);
  if (session->IsConnected()) session->KeepAlive();
}

// Leaving the scope early, before done is set, aborts the operation on the handheld.
LinkAbortGuard::~LinkAbortGuard() {
  if (!done || LinkCancelRequested()) session_.SendAbort(kLinkAbortOperation);
}
