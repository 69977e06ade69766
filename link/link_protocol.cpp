// The session's conversation: replies, sending with acknowledgement, aborts, receivers, status
// words, data transfers and the connect handshake.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "link/link_hooks.h"
#include "link/link_session.h"
#include "link/link_timeouts.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each packet goes out at most this often before the operation is abandoned.
constexpr int kMaxSendings = 5;

void Pause(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? int(left) : 0;
}

const LinkTimeouts& T() { return LinkCurrentTimeouts(); }

constexpr std::array<uint8_t, 8> Model(const char (&name)[6]) {
  return {uint8_t(name[0]), uint8_t(name[1]), uint8_t(name[2]), uint8_t(name[3]),
          uint8_t(name[4]), 0xFF, 0xFF, 0xFF};
}

// The models this program knows, compared in this order.
constexpr std::array<std::array<uint8_t, 8>, 3> kKnownModels = {Model("TB613"), Model("TB612"),
                                                                Model("TB611")};

// The field of payload at offset as NUL-terminated text (empty past the payload).
std::string Field(std::span<const uint8_t> payload, size_t offset, size_t size) {
  if (offset >= payload.size()) return {};
  size_t n = std::min(size, payload.size() - offset);
  std::string text(reinterpret_cast<const char*>(payload.data() + offset), n);
  return text.substr(0, text.find('\0'));
}

}  // namespace

LinkDeviceInformation LinkParseDeviceInformation(std::span<const uint8_t> payload) {
  LinkDeviceInformation info;
  std::copy_n(payload.begin(), std::min(payload.size(), info.model.size()), info.model.begin());
  info.knownModel = payload.size() >= info.model.size() &&
                    std::find(kKnownModels.begin(), kKnownModels.end(), info.model) != kKnownModels.end();
  info.systemVersion = Field(payload, 16, 8);
  std::sscanf(info.systemVersion.c_str(), "%2d%2d%4d", &info.reportedMajor, &info.reportedMinor,
              &info.reportedBuild);
  std::string second = Field(payload, 24, 8);
  std::sscanf(second.c_str(), "%d.%d.%d", &info.second[0], &info.second[1], &info.second[2]);

  bool newerSystem = info.reportedMajor > 3 || (info.reportedMajor == 3 && info.reportedMinor > 4);
  bool newerSecond = info.second[0] > 1 || (info.second[0] == 1 && info.second[1] > 1);
  // A payload without a system version keeps 3.4.0, as an unknown model does.
  if (info.knownModel && !newerSystem && !newerSecond && payload.size() >= 24) {
    info.major = info.reportedMajor;
    info.minor = info.reportedMinor;
    info.build = info.reportedBuild;
  }
  return info;
}

bool LinkSession::SendControlByte(uint8_t type) {
  LinkPacket packet(type, 1);
  packet.Finalize();
  return port_->Write(packet.Data(), packet.Size());
}

bool LinkSession::SendReply(uint8_t type) {
  LinkPacket packet = LinkPacket::ShortReply(type, sequence_.receive);
  if (type == kLinkAck) ++sequence_.receive;
  packet.Finalize();
  return port_->Write(packet.Data(), packet.Size());
}

bool LinkSession::CheckAndAcknowledge(const LinkFramedPacket* packet) {
  if (packet && packet->ChecksumValid() && packet->Sequence() == sequence_.receive) {
    SendReply(kLinkAck);
    return true;
  }
  SendReply(kLinkNak);
  return false;
}

// Waits for the handheld's answer to a packet just sent, within one time-out. Bytes that start
// none of the expected packets are dropped one by one inside that time-out, so that noise
// can neither make the packet go out again nor keep the wait alive.
LinkSession::Reply LinkSession::AwaitReply(int sequence) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(T().sendAndWaitFirstByte);
  for (;;) {
    uint8_t head = 0;
    if (!port_->PeekByte(&head, std::max(MsLeft(deadline), 1), true))
      return port_->IsOpen() ? Reply::kSilent : Reply::kFailed;
    if (head == kLinkAck || head == kLinkNak) {
      if (std::optional<LinkPacket> reply = ReceiveAckNak()) {
        if (reply->Type() == kLinkNak) return Reply::kNak;
        // An ACK of another number answers an earlier packet: never take it for this one.
        if (sequence < 0 || reply->Sequence() == sequence) return Reply::kAck;
      }
      continue;  // a torn or old reply: its bytes are gone, wait on
    }
    if (head == kLinkAbort) {
      std::optional<LinkPacket> abort = ReceiveAbort();
      if (!abort) continue;
      return HandleDeviceAbort(&*abort) ? Reply::kAgain : Reply::kFailed;
    }
    if (head == kLinkCommandPacket) {
      ReceiveCommandAndAcknowledge();
      return Reply::kAgain;
    }
    uint8_t dropped;
    port_->Read(&dropped, 1, 0);
    if (MsLeft(deadline) == 0) return Reply::kSilent;
  }
}

bool LinkSession::WriteAbortNow(uint16_t code) {
  LinkPacket abort = LinkPacket::Abort(sequence_.send, code);
  abort.Finalize();
  return port_->Write(abort.Data(), abort.Size());
}

bool LinkSession::SendAndWait(LinkPacket& packet) {
  if (LinkCancelRequested()) return false;
  for (int sendings = 1;; ++sendings) {
    packet.Finalize();
    if (!port_->Write(packet.Data(), packet.Size())) return false;
    switch (AwaitReply(packet.Sequence())) {
      case Reply::kAck:
        ++sequence_.send;
        return !LinkCancelRequested();
      case Reply::kFailed:
        return false;
      case Reply::kSilent:
        if (!SendAbort(kLinkAbortProbe)) {
          WriteAbortNow(kLinkAbortSession);
          LinkShowError("Error", "Communication timed out");
          CloseAfterSending();
          return false;
        }
        break;
      case Reply::kNak:
      case Reply::kAgain:
        break;
    }
    // Whatever made the packet go out again, it goes out at most five times.
    if (sendings >= kMaxSendings) {
      SendAbort(kLinkAbortOperation);
      return false;
    }
    if (LinkCancelRequested()) return false;
  }
}

bool LinkSession::SendAbort(uint16_t code) {
  const uint8_t sequence = sequence_.send;
  for (int naks = 0;;) {
    if (!WriteAbortNow(code)) return false;
    if (code != kLinkAbortOperation && code != kLinkAbortProbe) return true;
    switch (AwaitAbortReply(sequence)) {
      case Reply::kAck:
        ++sequence_.send;
        return true;
      case Reply::kNak:
        if (++naks == kMaxSendings) return false;
        break;
      default:
        return false;
    }
  }
}

// The ACK of an abort. What the handheld sent before it saw the abort (its next packet, a
// stray byte) is read and dropped; an ACK of another number is an old one and is dropped too,
// so no later packet takes it for its own.
LinkSession::Reply LinkSession::AwaitAbortReply(uint8_t sequence) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(T().ackNakFirstByte);
  for (;;) {
    uint8_t head = 0;
    if (!port_->PeekByte(&head, std::max(MsLeft(deadline), 1), true))
      return port_->IsOpen() ? Reply::kSilent : Reply::kFailed;
    if (head == kLinkAck || head == kLinkNak) {
      std::optional<LinkPacket> reply = ReceiveAckNak();
      if (reply && reply->Type() == kLinkNak) return Reply::kNak;
      if (reply && reply->Sequence() == sequence) return Reply::kAck;
    } else if (head == kLinkCommandPacket || head == kLinkDataPacket) {
      LinkFramedPacket dropped = head == kLinkCommandPacket ? LinkFramedPacket::CommandReceiver()
                                                            : LinkFramedPacket::DataReceiver();
      dropped.Receive(*port_, T().packetRest);
    } else if (head == kLinkAbort) {
      ReceiveAbort();
    } else {
      uint8_t dropped;
      port_->Read(&dropped, 1, 0);
    }
    if (MsLeft(deadline) == 0) return Reply::kSilent;
  }
}

bool LinkSession::HandleDeviceAbort(const LinkPacket* abort) {
  if (!abort) return true;
  switch (abort->AbortCode()) {
    case kLinkAbortSessionQuiet:
    case kLinkAbortSession:
      SendReply(kLinkAck);
      EndSession();
      return false;
    case kLinkAbortOperation:
      SendReply(kLinkAck);
      return false;
    case kLinkAbortProbe:
      SendReply(kLinkAck);
      return true;
    default:
      return true;
  }
}

bool LinkSession::SendCommand(uint16_t code) {
  LinkFramedPacket packet = LinkFramedPacket::CommandPacket(sequence_.send, code);
  return SendAndWait(packet);
}

bool LinkSession::SendStatus(uint16_t word) {
  LinkFramedPacket packet = LinkFramedPacket::CommandPacket(sequence_.send, kLinkCmdStatus);
  packet.AppendEscapedWord(word);
  return SendAndWait(packet) || LinkCancelRequested();
}

// A refused packet is not taken: the handheld sends it again after the NAK.
std::optional<LinkFramedPacket> LinkSession::ReceiveAcceptedCommand() {
  for (int refusals = 0;;) {
    bool accepted = false;
    std::optional<LinkFramedPacket> packet = ReceiveCommandAndAcknowledge(&accepted);
    if (!packet || accepted) return packet;
    if (++refusals == kMaxSendings) return std::nullopt;
  }
}

bool LinkSession::ReceiveStatus(uint8_t* first, uint8_t* second, bool* aborted) {
  if (std::optional<LinkFramedPacket> packet = ReceiveAcceptedCommand()) {
    if (LinkCancelRequested()) return false;
    uint8_t bytes[2];
    if (packet->CommandCode() != kLinkCmdStatus || !packet->CopyPayload(4, bytes, 2)) return false;
    *first = bytes[0];
    *second = bytes[1];
    return true;
  }
  if (std::optional<LinkPacket> abort = ReceiveAbort()) {
    HandleDeviceAbort(&*abort);
    *aborted = true;
  }
  return false;
}

std::optional<LinkPacket> LinkSession::ReceiveAckNak() {
  uint8_t head = 0;
  if (!port_->PeekByte(&head, T().ackNakFirstByte, true) || (head != kLinkAck && head != kLinkNak))
    return std::nullopt;
  LinkPacket packet = LinkPacket::ShortReplyReceiver();
  if (!packet.Receive(*port_, T().ackNakRest)) return std::nullopt;
  return packet;
}

std::optional<LinkPacket> LinkSession::ReceiveAbort() {
  uint8_t head = 0;
  if (!port_->PeekByte(&head, T().abortFirstByte, true) || head != kLinkAbort) return std::nullopt;
  LinkPacket packet = LinkPacket::AbortReceiver();
  if (!packet.Receive(*port_, T().abortRest)) return std::nullopt;
  return packet;
}

std::optional<LinkFramedPacket> LinkSession::ReceiveCommand() {
  uint8_t head = 0;
  if (!port_->PeekByte(&head, T().commandFirstByte, true) || head != kLinkCommandPacket)
    return std::nullopt;
  LinkFramedPacket packet = LinkFramedPacket::CommandReceiver();
  if (!packet.Receive(*port_, T().packetRest)) return std::nullopt;
  return packet;
}

bool LinkSession::RequestDescription(LinkPacket& request, int replyCode, std::vector<uint8_t>* payload) {
  if (!SendAndWait(request)) return false;
  uint8_t first = 0, second = 0;
  bool aborted = false;
  if (!ReceiveStatus(&first, &second, &aborted) || first == 1) return false;
  if (!SendStatus(0)) return false;
  std::optional<LinkFramedPacket> reply = ReceiveCommandAndAcknowledge();
  if (!reply || reply->CommandCode() != replyCode || LinkCancelRequested()) return false;
  reply->CopyData(payload);
  return true;
}

std::optional<LinkFramedPacket> LinkSession::ReceiveCommandAndAcknowledge(bool* accepted) {
  std::optional<LinkFramedPacket> packet = ReceiveCommand();
  bool ok = CheckAndAcknowledge(packet ? &*packet : nullptr);
  if (accepted) *accepted = ok;
  return packet;
}

std::optional<LinkFramedPacket> LinkSession::ReceiveDataPacket() {
  uint8_t head = 0;
  if (!port_->PeekByte(&head, T().dataFirstByte, true) || head != kLinkDataPacket) return std::nullopt;
  LinkFramedPacket packet = LinkFramedPacket::DataReceiver();
  bool read = packet.Receive(*port_, T().packetRest);
  if (!CheckAndAcknowledge(read ? &packet : nullptr)) return std::nullopt;
  return packet;
}

bool LinkSession::ReceiveData(LinkOperationDialog* dialog, std::vector<uint8_t>* out) {
  std::optional<LinkFramedPacket> begin = ReceiveAcceptedCommand();
  if (!begin || begin->CommandCode() != kLinkCmdTransferBegin) return false;
  uint8_t head = 0;
  if (!port_->PeekByte(&head, T().transferFirstByte, true)) return false;
  std::vector<uint8_t> data;
  while (head == kLinkDataPacket) {
    if (dialog && !dialog->PumpPendingMessages()) return false;
    if (LinkCancelRequested()) {
      LinkFramedPacket unanswered = LinkFramedPacket::DataReceiver();
      unanswered.Receive(*port_, T().packetRest);
      return false;
    }
    if (std::optional<LinkFramedPacket> packet = ReceiveDataPacket()) {
      if (dialog) dialog->ProgressStep();
      packet->CopyData(&data);
      out->insert(out->end(), data.begin(), data.end());
    }
    if (!port_->PeekByte(&head, T().dataFirstByte, true)) return false;
  }
  std::optional<LinkFramedPacket> end = ReceiveAcceptedCommand();
  if (!end || end->CommandCode() != kLinkCmdTransferEnd) return false;
  if (dialog && out->empty()) dialog->ProgressStep();
  return true;
}

bool LinkSession::SendData(LinkOperationDialog* dialog, std::span<const uint8_t> bytes) {
  if (!SendCommand(kLinkCmdTransferBegin)) return false;
  for (size_t at = 0; at < bytes.size(); at += kLinkDataPiece) {
    if (dialog && !dialog->PumpPendingMessages()) return false;
    if (LinkCancelRequested()) return false;
    LinkFramedPacket packet = LinkFramedPacket::DataPacket(sequence_.send);
    packet.AppendEscapedArray(bytes.subspan(at, std::min(kLinkDataPiece, bytes.size() - at)));
    if (!SendAndWait(packet)) return false;
    if (dialog) dialog->ProgressStep();
  }
  if (!SendCommand(kLinkCmdTransferEnd)) return false;
  if (dialog && bytes.empty()) dialog->ProgressStep();
  return true;
}

bool LinkSession::Connect() {
  if (connected_) return true;
  if (!port_->Open()) {
    port_->Close();
    return false;
  }
  // Request state: the handheld answers when it is ready for a new session.
  for (;;) {
    SendControlByte(kLinkConnectRequest);
    uint8_t reply = 0;
    if (!port_->PeekByte(&reply, T().handshakeReply, false)) {
      // No answer: the handheld is taken to be in a session already. It goes on with the
      // resynchronised numbers: the next packet carries send 1. Nothing more is sent, so the
      // version stays what an earlier handshake of this session found (unknown when none).
      if (port_->IsOpen() && Resynchronize()) return true;
      port_->Close();
      return false;
    }
    if (!port_->Read(&reply, 1, T().handshakeByte)) {
      port_->Close();
      return false;
    }
    if (reply == kLinkHandheldReady) break;
    if (reply == kLinkHandheldBusy) Pause(T().handheldBusyPause);
    else if (reply != kLinkHandheldNotReady) {
      port_->Close();
      return false;
    }
    // A reply already there ends the pumping wait before it pumps, so a handheld that keeps
    // answering at once would freeze the window for good: it gets its turn every round, and
    // an application that quits ends the handshake.
    LinkPumpingWaitScope pumping;
    if (!LinkPump()) {
      port_->Close();
      return false;
    }
  }
  sequence_ = LinkSequence{};
  if (!SendCommand(kLinkCmdConnect) || !AwaitDeviceInformation()) {
    port_->Close();
    return false;
  }
  LinkFramedPacket confirm = LinkFramedPacket::CommandPacket(sequence_.send, kLinkCmdConnectionConfirmed);
  confirm.AppendHexByte(kLinkConfirmByte);
  if (!SendAndWait(confirm)) {
    port_->Close();
    return false;
  }
  connected_ = true;
  Pause(T().connectedPause);
  return true;
}

// Waits, pumping, for the device information: the user may take long to confirm on the
// handheld. Other packets are acknowledged and dropped, stray bytes dropped one by one, all
// within the one time-out. True when the information came and was acknowledged.
bool LinkSession::AwaitDeviceInformation() {
  const auto deadline = Clock::now() + std::chrono::milliseconds(T().deviceInformation);
  for (;;) {
    uint8_t head = 0;
    if (!port_->PeekByte(&head, std::max(MsLeft(deadline), 1), false)) return false;
    if (head != kLinkCommandPacket) {
      port_->Read(&head, 1, 0);
    } else {
      bool accepted = false;
      std::optional<LinkFramedPacket> packet = ReceiveCommandAndAcknowledge(&accepted);
      // A refused packet comes again; taking it now would confirm before the handheld is.
      if (packet && accepted && packet->CommandCode() == kLinkCmdDeviceInformation) {
        std::vector<uint8_t> data;
        packet->CopyData(&data);
        information_ = LinkParseDeviceInformation(data);
        versionMajor_ = information_.major;
        versionMinor_ = information_.minor;
        versionBuild_ = information_.build;
        return true;
      }
    }
    if (MsLeft(deadline) == 0) return false;
  }
}

bool LinkSession::Resynchronize() {
  sequence_ = LinkSequence{};
  for (int sendings = 1;; ++sendings) {
    LinkFramedPacket request = LinkFramedPacket::CommandPacket(sequence_.send, kLinkCmdResynchronize);
    request.Finalize();
    uint8_t head = 0;
    if (!port_->Write(request.Data(), request.Size()) ||
        !port_->PeekByte(&head, T().resynchronizeReply, false))
      return false;
    std::optional<LinkPacket> reply = ReceiveAckNak();
    if (!reply) return false;
    if (reply->Type() == kLinkAck) {
      ++sequence_.send;
      break;
    }
    // The NAK names the sequence the handheld expects; a handheld that keeps refusing is
    // given up like any other packet.
    if (reply->Sequence() < 0 || sendings >= kMaxSendings) return false;
    sequence_.send = uint8_t(reply->Sequence());
  }
  std::optional<LinkFramedPacket> answer = ReceiveCommand();
  if (answer && answer->CommandCode() == kLinkCmdResynchronizeReply && answer->Sequence() >= 0) {
    sequence_.receive = uint8_t(answer->Sequence());
    CheckAndAcknowledge(&*answer);
    connected_ = true;
    resynchronizeReply_.fill(0);
    std::vector<uint8_t> data;
    answer->CopyData(&data);
    std::copy_n(data.begin(), std::min(data.size(), resynchronizeReply_.size()), resynchronizeReply_.begin());
  }
  return connected_;
}
