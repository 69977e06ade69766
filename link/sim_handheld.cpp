// A simulated handheld: the handheld's half of the session protocol at the device end of an
// in-process USB device, with fault scripts.
//
// Assumptions. The computer's side of the protocol is fixed; what the handheld does is only
// seen through it, so everything below is chosen here and can be changed in one place
// (SimHandheldAssumptions, or this list):
// - Bytes are read as the packets their first byte announces: 0x16 a lone connect request,
//   0x06/0x15 three bytes, 0x18 seven, 0x01/0x02 a framed packet of its length. Any other byte
//   is dropped. A framed packet whose rest does not come within replyWaitMs, or that does not
//   parse, is dropped unanswered.
// - A connect request is answered with the scripted lone bytes, then 0x13; a handheld that is
//   in a session already does not answer it at all (so the computer resynchronises).
// - The handheld checks the checksum of each framed packet (NAK on a mismatch) and answers ACK
//   or NAK with the packet's own sequence. It does not insist on the next number (the computer
//   sends a packet again with its old sequence after a probe has advanced its number), but a
//   packet that carries the number of the last one it took is that one sent again: it is
//   acknowledged and not acted on twice. Connect and resynchronise are always taken.
// - Its own packets carry its own number, which starts at 0 on the connect command and goes up
//   with each ACK of the computer, also of its aborts; a NAK makes it send the packet again, at
//   most maxSendings times; an abort or another packet instead of the ACK makes it give up.
// - The device information is: model (8 bytes), 8 bytes 0xFF (not read by the computer), the
//   system version as 8 characters and the second version, padded with zeros to 8 bytes.
// - Connect (0x11) is acknowledged before the device information goes; confirmation (0x03)
//   puts the handheld in the session. Resynchronise (0x07) is answered by command 0x08 with 16
//   bytes and also puts it in the session. Aborts 0 and 4 end the session unanswered; aborts 1
//   and 2 are acknowledged, 1 abandoning a transfer in progress.
// - Begin hold and end hold are answered by a command (holdReplyCode) with two zero bytes.
// - Status words arrive low byte first and are kept as numbers; the handheld's own status goes
//   as its two bytes in order. Data transfers are kept and sent as opaque bytes: the byte order
//   of variable data is the business of the operations that carry variables.
// - Its memory (SimImageMemory) is a virtual handheld image: the main memory, and the document
//   store for the storage memory, each document one storage folder. The add-ins are what the
//   storage folders "user_bin" (applications) and "resources" (languages) hold, the folders
//   the computer lists as the handheld's add-ins. Both are always there: an entry written
//   into one that the image does not hold yet makes it.
// - Erase all data leaves the handheld as a reset one that kept its add-ins: the main memory
//   formatted afresh (every folder and variable gone, the application data at its defaults),
//   every storage folder but the two add-in folders gone, and the one empty document
//   "main.NBK" that a reset handheld has. A document with a member open stays (the handheld's
//   own operations have none open between packets).
// - The application menu lists the built-in applications, then the add-in applications in
//   the order of their folder; "add-ins first" is a setting of the menu, not a one-time move:
//   add-ins installed afterwards come first too, and erasing all data keeps it, as it keeps
//   the add-ins it is about. Add-in languages are not in the menu.
// - Requests for entries (sim_memory_ops.cpp) are answered from the image through the same
//   functions as the virtual-image source (image_entries.h), so both give the same records
//   and statuses. A request for a variable or an entry gets the status pair (0, 0) when it
//   exists, (1, 0) when not; an offer gets (status, 0) when accepted and (0, code) when
//   refused, with the codes of the offer table. The listing commands 0x0B and 0x0F carry 4
//   zero bytes before nothing else. A status word 0xFFFF while the handheld holds a
//   description or is about to send data is answered with abort 1, which does not end the
//   session. A refused folder name gets (0, 1). Variable data go out in the handheld's byte
//   order and come in converted back; data that cannot be converted, or whose length differs
//   from the description, are not written. Nothing follows the end of a written variable's
//   transfer.
// - Storage folders are the image's documents: the root lists the documents (kind "D"), a
//   document "doc.NBK" lists its members as "doc.NBK\member" (kind "b"); entries are reached
//   by those paths, and a folder header (kind "D") creates a document. An entry announced
//   with size 0 is written empty at once (no data transfer follows it); a check-only offer's
//   status word 0xFFFF takes such an entry back.
// - An add-in application (an entry of "user_bin") is kept only when its data begin with
//   addInSignature, as the handheld runs nothing else: the end of the transfer of any other
//   data is answered with abort 1 in place of the ACK and nothing of it is kept, so the
//   computer's write fails. Language add-ins are kept as they come.
#include "link/sim_handheld.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "link/link_session.h"
#include "platform/wake_event.h"

namespace {

constexpr uint8_t kReady = 0x13;  // the lone byte of a handheld ready for a session
constexpr uint16_t kTransferBegin = 0x00;
constexpr uint16_t kTransferEnd = 0x01;
constexpr uint16_t kDeviceInformation = 0x02;
constexpr uint16_t kConfirm = 0x03;
constexpr uint16_t kResynchronize = 0x07;
constexpr uint16_t kResynchronizeReply = 0x08;
constexpr uint16_t kStatus = 0x10;
constexpr uint16_t kConnect = 0x11;
constexpr uint16_t kEraseAll = 0x12;
constexpr uint16_t kAddInsFirst = 0x16;
constexpr uint16_t kBeginHold = 0x26;
constexpr uint16_t kEndHold = 0x27;

// How long the idle thread waits for bytes before it looks at its queued exchanges again.
constexpr int kIdleSliceMs = 5;

int HexValue(const std::vector<uint8_t>& bytes, size_t offset, int digits) {
  if (offset + size_t(digits) > bytes.size()) return -1;
  int value = 0;
  for (int i = 0; i < digits; ++i) {
    uint8_t c = bytes[offset + size_t(i)];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  return value;
}

void AppendPadded(LinkFramedPacket& packet, const std::string& text, size_t size) {
  std::vector<uint8_t> field(size, 0);
  std::copy_n(text.begin(), std::min(text.size(), size), field.begin());
  packet.AppendEscapedArray(field);
}

}  // namespace

SimImageMemory::SimImageMemory(VirtualImage* image) : image_(image) {
  if (image_) return;
  own_ = std::make_unique<VirtualImage>();
  image_ = own_.get();
  McsImageSelection keep;
  image_->ResetMemory();
}

SimImageMemory::~SimImageMemory() {
  // Freeing the image looks at the current image, which another thread may be changing.
  McsStoreLock lock;
  own_.reset();
}

void SimImageMemory::EraseAllData() {
  // The image's memory is read under the lock too: the program's thread may be reloading it.
  McsStoreLock lock;
  McsImageSelection selection(image_->Memory());
  image_->FormatMemory();
  std::vector<std::string> names;
  for (const auto& document : image_->Documents()) {
    if (document->Name() != kApplicationsFolder && document->Name() != kLanguagesFolder) {
      names.push_back(document->Name());
    }
  }
  for (const std::string& name : names) image_->DeleteMember(name);
  image_->CreateDocument("main.NBK");
}

void SimImageMemory::PutAddInsFirst() {
  McsStoreLock lock;
  addInsFirst_ = true;
}

void SimImageMemory::SetBuiltInApplications(std::vector<std::string> names) {
  McsStoreLock lock;
  builtIns_ = std::move(names);
}

std::vector<std::string> SimImageMemory::ApplicationMenu() const {
  McsStoreLock lock;
  std::vector<std::string> addIns;
  if (const NbkDocument* folder = image_->FindDocument(kApplicationsFolder)) {
    for (const auto& member : folder->members) addIns.push_back(member->Name());
  }
  std::vector<std::string> menu = addInsFirst_ ? addIns : builtIns_;
  const std::vector<std::string>& rest = addInsFirst_ ? builtIns_ : addIns;
  menu.insert(menu.end(), rest.begin(), rest.end());
  return menu;
}

struct SimulatedHandheld::Inbox {
  void Push(std::span<const uint8_t> bytes) {
    {
      std::lock_guard<std::mutex> guard(mutex);
      queue.insert(queue.end(), bytes.begin(), bytes.end());
    }
    arrived.Set();
  }
  // Waits up to ms until n bytes are queued or the handheld stops; whether n bytes are there.
  bool WaitFor(size_t n, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock<std::mutex> lock(mutex);
    while (!stop && queue.size() < n) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      lock.unlock();
      arrived.Wait(int(left.count()));
      lock.lock();
    }
    return !stop && queue.size() >= n;
  }
  std::vector<uint8_t> Take(size_t n) {
    std::lock_guard<std::mutex> guard(mutex);
    n = std::min(n, queue.size());
    std::vector<uint8_t> bytes(queue.begin(), queue.begin() + std::ptrdiff_t(n));
    queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(n));
    return bytes;
  }
  std::vector<uint8_t> Peek(size_t n) {
    std::lock_guard<std::mutex> guard(mutex);
    n = std::min(n, queue.size());
    return std::vector<uint8_t>(queue.begin(), queue.begin() + std::ptrdiff_t(n));
  }
  void Stop() {
    {
      std::lock_guard<std::mutex> guard(mutex);
      stop = true;
    }
    arrived.Set();
  }
  // Sleeps ms unless the handheld stops meanwhile; whether it is still running.
  bool SleepUnlessStopped(int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (Stopped()) return false;
      if (left.count() <= 0) return true;
      arrived.Wait(int(left.count()));
    }
  }
  bool Stopped() {
    std::lock_guard<std::mutex> guard(mutex);
    return stop;
  }

  std::mutex mutex;
  WakeEvent arrived;  // only the handheld's own thread waits
  std::deque<uint8_t> queue;
  bool stop = false;
};

// One packet (or stray byte) from the computer.
struct SimulatedHandheld::Unit {
  std::vector<uint8_t> bytes;
  LinkFramedPacket framed = LinkFramedPacket::DataReceiver();
  bool parsed = false;  // framed holds a packet that parsed
  uint8_t Type() const { return bytes.empty() ? 0 : bytes[0]; }
};

SimulatedHandheld::SimulatedHandheld(std::shared_ptr<InProcessUsbDevice> device,
                                     SimHandheldAssumptions assumptions, SimHandheldMemory* memory)
    : device_(std::move(device)),
      assumptions_(std::move(assumptions)),
      memory_(memory ? memory : &ownMemory_),
      inbox_(std::make_shared<Inbox>()) {
  record_.inSession = assumptions_.inSession;
  // The callback holds the inbox, not the handheld: a call already under way when the
  // handheld goes still finds its inbox.
  device_->SetOnHostWrite([inbox = inbox_](std::span<const uint8_t> bytes) { inbox->Push(bytes); });
  thread_ = std::thread(&SimulatedHandheld::Run, this);
}

SimulatedHandheld::~SimulatedHandheld() {
  device_->SetOnHostWrite(nullptr);
  inbox_->Stop();
  thread_.join();
}

void SimulatedHandheld::AddFault(SimFault fault) {
  std::lock_guard<std::mutex> guard(mutex_);
  faults_.push_back(std::move(fault));
}

void SimulatedHandheld::QueueTransfer(std::vector<uint8_t> bytes) {
  std::lock_guard<std::mutex> guard(mutex_);
  actions_.push_back({Action::kTransfer, std::move(bytes), 0});
}

void SimulatedHandheld::QueueStatus(uint8_t first, uint8_t second) {
  std::lock_guard<std::mutex> guard(mutex_);
  actions_.push_back({Action::kStatus, {first, second}, 0});
}

void SimulatedHandheld::QueueAbort(uint16_t code) {
  std::lock_guard<std::mutex> guard(mutex_);
  actions_.push_back({Action::kAbort, {}, code});
}

SimulatedHandheld::Record SimulatedHandheld::Snapshot() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return record_;
}

bool SimulatedHandheld::WaitIdle(int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                        [&] { return actions_.empty() && !busy_; });
}

void SimulatedHandheld::Run() {
  while (!inbox_->Stopped() && !device_->Unplugged()) {
    std::optional<Action> action;
    if (inbox_->Peek(1).empty()) {
      std::lock_guard<std::mutex> guard(mutex_);
      if (!actions_.empty()) {
        action = std::move(actions_.front());
        actions_.pop_front();
        busy_ = true;
      }
    }
    if (action) {
      Perform(*action);
      std::lock_guard<std::mutex> guard(mutex_);
      busy_ = false;
      idle_.notify_all();
      continue;
    }
    Unit unit;
    if (!TakeUnit(&unit, kIdleSliceMs)) continue;
    // Busy from before its answer goes out until it has acted on the packet, so that a
    // computer that has its answer and waits for idleness sees the effect.
    {
      std::lock_guard<std::mutex> guard(mutex_);
      busy_ = true;
    }
    Dispatch(unit);
    std::lock_guard<std::mutex> guard(mutex_);
    busy_ = false;
    idle_.notify_all();
  }
  // A stopped or unplugged handheld does nothing more: let waiters see that.
  std::lock_guard<std::mutex> guard(mutex_);
  actions_.clear();
  busy_ = false;
  idle_.notify_all();
}

bool SimulatedHandheld::TakeUnit(Unit* unit, int timeoutMs) {
  if (!inbox_->WaitFor(1, timeoutMs)) return false;
  uint8_t head = inbox_->Peek(1)[0];
  size_t size = 1;
  switch (head) {
    case kLinkAck:
    case kLinkNak:
      size = 3;
      break;
    case kLinkAbort:
      size = 7;
      break;
    case kLinkCommandPacket:
    case kLinkDataPacket: {
      if (!inbox_->WaitFor(kLinkFramedHeader, assumptions_.replyWaitMs)) {
        unit->bytes = inbox_->Take(kLinkFramedHeader);
        return true;  // torn: dropped by Dispatch
      }
      int length = HexValue(inbox_->Peek(kLinkFramedHeader), 3, 4);
      size = length < 0 ? kLinkFramedHeader : kLinkFramedHeader + size_t(length) + 2;
      break;
    }
    default:
      break;
  }
  inbox_->WaitFor(size, assumptions_.replyWaitMs);
  unit->bytes = inbox_->Take(size);
  if ((head == kLinkCommandPacket || head == kLinkDataPacket) && unit->bytes.size() == size) {
    unit->framed = head == kLinkCommandPacket ? LinkFramedPacket::CommandReceiver()
                                              : LinkFramedPacket::DataReceiver();
    unit->parsed = unit->framed.ParseWire(unit->bytes);
  }
  return true;
}

void SimulatedHandheld::Dispatch(const Unit& unit) {
  switch (unit.Type()) {
    case kLinkConnectRequest:
      OnConnectRequest();
      break;
    case kLinkCommandPacket:
    case kLinkDataPacket:
      OnFramed(unit);
      break;
    case kLinkAbort:
      OnAbort(unit);
      break;
    default:
      break;  // stray bytes and late replies
  }
}

void SimulatedHandheld::OnConnectRequest() {
  uint8_t reply = kReady;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    int n = record_.connectRequests++;
    if (record_.inSession) return;
    if (size_t(n) < assumptions_.handshakeReplies.size()) reply = assumptions_.handshakeReplies[size_t(n)];
  }
  device_->SendToHost(std::span<const uint8_t>(&reply, 1));
}

std::optional<SimFault> SimulatedHandheld::NextAnswerFault() {
  std::lock_guard<std::mutex> guard(mutex_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->kind == SimFault::kBadChecksum) continue;
    if (it->after > 0) {
      --it->after;
      return std::nullopt;
    }
    SimFault fault = *it;
    if (--it->times <= 0) faults_.erase(it);
    return fault;
  }
  return std::nullopt;
}

bool SimulatedHandheld::TakeChecksumFault() {
  std::lock_guard<std::mutex> guard(mutex_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->kind != SimFault::kBadChecksum) continue;
    if (it->after > 0) {
      --it->after;
      return false;
    }
    if (--it->times <= 0) faults_.erase(it);
    return true;
  }
  return false;
}

// Applies the next answer fault; true when the normal ACK is still to follow.
bool SimulatedHandheld::AnswerWithFaults(int sequence) {
  std::optional<SimFault> fault = NextAnswerFault();
  if (!fault) return true;
  switch (fault->kind) {
    case SimFault::kNak:
      SendShort(kLinkNak, sequence);
      return false;
    case SimFault::kSilence:
      return false;
    case SimFault::kAbort:
      SendAbortPacket(fault->code);
      return false;
    case SimFault::kGarbage:
      device_->SendToHost(fault->bytes);
      return true;
    case SimFault::kUnplug:
      device_->Unplug();
      return false;
    case SimFault::kBadChecksum:
      break;
  }
  return true;
}

void SimulatedHandheld::SendShort(uint8_t type, int sequence) {
  LinkPacket reply = LinkPacket::ShortReply(type, uint8_t(sequence < 0 ? 0 : sequence));
  if (type == kLinkNak) {
    std::lock_guard<std::mutex> guard(mutex_);
    ++record_.naksSent;
  }
  device_->SendToHost(std::span<const uint8_t>(reply.Data(), reply.Size()));
}

void SimulatedHandheld::SendAbortPacket(uint16_t code) {
  if (code == 0 || code == 4) {
    std::lock_guard<std::mutex> guard(mutex_);
    record_.inSession = false;
    receivingTransfer_ = false;
  }
  LinkPacket abort = LinkPacket::Abort(send_, code);
  device_->SendToHost(std::span<const uint8_t>(abort.Data(), abort.Size()));
  // The computer acknowledges every abort it reads.
  AwaitAck();
}

// Waits for the computer's ACK of the handheld's last packet; the ACK advances its number.
// Anything else is handled as it comes and ends the wait.
bool SimulatedHandheld::AwaitAck() {
  for (;;) {
    Unit unit;
    if (!TakeUnit(&unit, assumptions_.replyWaitMs)) return false;
    if (unit.Type() == kLinkAck) {
      ++send_;
      return true;
    }
    if (unit.Type() == kLinkNak) return false;
    if (unit.bytes.size() == 1 && unit.Type() != kLinkConnectRequest) continue;  // stray byte
    Dispatch(unit);
    return false;
  }
}

bool SimulatedHandheld::SendAndAwaitAck(LinkFramedPacket packet) {
  packet.Finalize();
  for (int sendings = 0; sendings < assumptions_.maxSendings; ++sendings) {
    std::vector<uint8_t> wire(packet.Data(), packet.Data() + packet.Size());
    if (TakeChecksumFault()) wire.back() = wire.back() == '0' ? '1' : '0';
    device_->SendToHost(wire);
    Unit unit;
    if (!TakeUnit(&unit, assumptions_.replyWaitMs)) return false;
    if (unit.Type() == kLinkAck) {
      ++send_;
      return true;
    }
    if (unit.Type() == kLinkNak) continue;
    Dispatch(unit);
    return false;
  }
  return false;
}

void SimulatedHandheld::OnFramed(const Unit& unit) {
  if (!unit.parsed) return;
  const LinkFramedPacket& packet = unit.framed;
  int sequence = packet.Sequence();
  if (!packet.ChecksumValid()) {
    SendShort(kLinkNak, sequence);
    return;
  }
  // A packet sent again (its ACK lost in noise) carries the number of the last one taken: it
  // is acknowledged again and not acted on twice. The connect and resynchronise commands
  // start a numbering afresh and are always taken.
  const bool fresh = packet.Type() == kLinkCommandPacket &&
                     (packet.CommandCode() == kConnect || packet.CommandCode() == kResynchronize);
  if (!fresh && sequence == lastAccepted_) {
    SendShort(kLinkAck, sequence);
    return;
  }
  if (!AnswerWithFaults(sequence)) return;
  if (packet.Type() == kLinkCommandPacket && packet.CommandCode() == kTransferEnd && RefusesTransfer()) {
    // Nothing of it is kept: the end of its transfer is answered with abort 1.
    {
      std::lock_guard<std::mutex> guard(mutex_);
      receivingTransfer_ = false;
      transfer_.clear();
    }
    exchange_ = {};
    lastAccepted_ = sequence;
    SendAbortPacket(kLinkAbortOperation);
    return;
  }
  SendShort(kLinkAck, sequence);
  lastAccepted_ = sequence;
  if (packet.Type() == kLinkCommandPacket) {
    uint16_t code = uint16_t(packet.CommandCode());
    {
      std::lock_guard<std::mutex> guard(mutex_);
      record_.commands.push_back(code);
    }
    Act(code, packet);
  } else {
    std::vector<uint8_t> data;
    packet.CopyData(&data);
    std::lock_guard<std::mutex> guard(mutex_);
    if (receivingTransfer_) transfer_.insert(transfer_.end(), data.begin(), data.end());
  }
}

void SimulatedHandheld::OnAbort(const Unit& unit) {
  if (unit.bytes.size() < 7) return;
  int sequence = HexValue(unit.bytes, 1, 2);
  int code = HexValue(unit.bytes, 3, 4);
  {
    std::lock_guard<std::mutex> guard(mutex_);
    record_.aborts.push_back(uint16_t(code < 0 ? 0xFFFF : code));
    if (code == 0 || code == 4) {
      record_.inSession = false;
      record_.holding = false;
      receivingTransfer_ = false;
      return;
    }
    if (code == 1) receivingTransfer_ = false;
  }
  if (AnswerWithFaults(sequence)) SendShort(kLinkAck, sequence);
}

void SimulatedHandheld::Act(uint16_t command, const LinkFramedPacket& packet) {
  switch (command) {
    case kConnect: {
      send_ = 0;
      if (!Pause(assumptions_.deviceInformationDelayMs)) return;
      LinkFramedPacket info = LinkFramedPacket::CommandPacket(send_, kDeviceInformation);
      info.AppendEscapedArray(assumptions_.model);
      info.AppendEscapedArray(std::vector<uint8_t>(8, 0xFF));
      AppendPadded(info, assumptions_.systemVersion, 8);
      AppendPadded(info, assumptions_.secondVersion, 8);
      SendAndAwaitAck(std::move(info));
      break;
    }
    case kConfirm: {
      std::lock_guard<std::mutex> guard(mutex_);
      record_.inSession = true;
      break;
    }
    case kResynchronize: {
      LinkFramedPacket reply = LinkFramedPacket::CommandPacket(send_, kResynchronizeReply);
      reply.AppendEscapedArray(assumptions_.resynchronizeReply);
      if (SendAndAwaitAck(std::move(reply))) {
        std::lock_guard<std::mutex> guard(mutex_);
        record_.inSession = true;
      }
      break;
    }
    case kStatus: {
      uint8_t word[2] = {0, 0};
      packet.CopyPayload(4, word, 2);
      {
        std::lock_guard<std::mutex> guard(mutex_);
        record_.statusWords.push_back(uint16_t(word[0] | word[1] << 8));
      }
      OnStatusWord(uint16_t(word[0] | word[1] << 8));
      break;
    }
    case kTransferBegin: {
      std::lock_guard<std::mutex> guard(mutex_);
      receivingTransfer_ = true;
      transfer_.clear();
      break;
    }
    case kTransferEnd: {
      std::vector<uint8_t> received;
      bool complete = false;
      {
        std::lock_guard<std::mutex> guard(mutex_);
        if (receivingTransfer_) {
          received = std::exchange(transfer_, {});
          record_.transfers.push_back(received);
          complete = true;
        }
        receivingTransfer_ = false;
      }
      if (complete) OnTransferReceived(std::move(received));
      break;
    }
    case kEraseAll:
      memory_->EraseAllData();
      break;
    case kAddInsFirst:
      memory_->PutAddInsFirst();
      break;
    case kBeginHold:
    case kEndHold: {
      {
        std::lock_guard<std::mutex> guard(mutex_);
        record_.holding = command == kBeginHold;
      }
      LinkFramedPacket reply = LinkFramedPacket::CommandPacket(send_, assumptions_.holdReplyCode);
      reply.AppendEscapedWord(0);
      SendAndAwaitAck(std::move(reply));
      break;
    }
    case kLinkCmdListFolder:
      OnListFolder(packet);
      break;
    case kLinkCmdRequestVariable:
      OnRequestVariable(packet);
      break;
    case kLinkCmdVariableDescription:
      OnVariableOffered(packet);
      break;
    case kLinkCmdCreateFolder:
      OnCreateFolder(packet);
      break;
    case kLinkCmdListStorageFolder:
      OnListStorage(packet);
      break;
    case kLinkCmdRequestStorageEntry:
      OnRequestEntry(packet);
      break;
    case kLinkCmdStorageEntryHeader:
      OnEntryHeader(packet);
      break;
    default:
      break;
  }
}

bool SimulatedHandheld::Pause(int ms) {
  if (ms <= 0) return true;
  return inbox_->SleepUnlessStopped(ms);
}

void SimulatedHandheld::Perform(const Action& action) {
  bool done = false;
  switch (action.kind) {
    case Action::kTransfer:
      done = SendTransfer(action.bytes);
      break;
    case Action::kStatus:
      done = SendStatusPair(action.bytes.size() > 0 ? action.bytes[0] : 0, action.bytes.size() > 1 ? action.bytes[1] : 0);
      break;
    case Action::kAbort:
      SendAbortPacket(action.code);
      done = true;
      break;
  }
  if (done) {
    std::lock_guard<std::mutex> guard(mutex_);
    ++record_.ownExchangesDone;
  }
}

bool SimulatedHandheld::SendTransfer(std::span<const uint8_t> bytes) {
  bool done = SendAndAwaitAck(LinkFramedPacket::CommandPacket(send_, kTransferBegin));
  for (size_t at = 0; done && at < bytes.size(); at += assumptions_.dataPiece) {
    if (!Pause(assumptions_.dataPacketPauseMs)) return false;
    LinkFramedPacket data = LinkFramedPacket::DataPacket(send_);
    data.AppendEscapedArray(bytes.subspan(at, std::min(assumptions_.dataPiece, bytes.size() - at)));
    done = SendAndAwaitAck(std::move(data));
  }
  return done && SendAndAwaitAck(LinkFramedPacket::CommandPacket(send_, kTransferEnd));
}

bool SimulatedHandheld::SendStatusPair(uint8_t first, uint8_t second) {
  LinkFramedPacket status = LinkFramedPacket::CommandPacket(send_, kStatus);
  const uint8_t bytes[2] = {first, second};
  status.AppendEscapedBytes(bytes, 2);
  return SendAndAwaitAck(std::move(status));
}
