// A simulated handheld at the device end of an in-process USB device: the handheld's half of
// the session protocol, with fault scripts, for tests and demonstrations.
#pragma once

#include <array>
#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "link/link_packet.h"
#include "storage/virtual_image.h"
#include "platform/usb_inprocess.h"

// What the computer cannot see of the handheld, and so chooses here; each field is one of the
// simulator's assumptions, listed with the reasons in sim_handheld.cpp.
struct SimHandheldAssumptions {
  std::array<uint8_t, 8> model = {'T', 'B', '6', '1', '2', 0xFF, 0xFF, 0xFF};
  std::string systemVersion = "03040000";  // 8 characters, major minor build
  std::string secondVersion = "1.01.000";  // at most 8 characters
  // Lone bytes answering the connect requests before the handheld is ready (0x05 not ready,
  // 0x09 busy); after them it answers 0x13.
  std::vector<uint8_t> handshakeReplies;
  // True: the handheld believes it is in a session already and ignores connect requests.
  bool inSession = false;
  // The user confirming the connection on the handheld before the device information goes.
  int deviceInformationDelayMs = 0;
  // How long the handheld waits for the computer's ACK of each of its packets, and for the
  // rest of a packet that has begun.
  int replyWaitMs = 3000;
  // Sendings of one of its own packets before the handheld gives up.
  int maxSendings = 5;
  // The command that answers begin hold and end hold, with two status bytes 0.
  uint16_t holdReplyCode = 0x10;
  // Largest piece of the handheld's own data transfers.
  size_t dataPiece = 512;
  // The 16 bytes that answer a resynchronise request.
  std::array<uint8_t, 16> resynchronizeReply{};

  // Faults of the requests for entries:
  // these bytes go in place of the data of every listing (main memory and storage);
  std::optional<std::vector<uint8_t>> listingBytes;
  // non-empty: descriptions and headers name this variable or path instead of what was asked;
  std::string describedName;
  // every folder creation is refused, as for a name the handheld does not take;
  bool refuseFolderNames = false;
  // a pause before each of its data packets (the user cancelling meanwhile).
  int dataPacketPauseMs = 0;

  // The first bytes of every add-in application the handheld runs: one whose data begin
  // otherwise is refused when its transfer ends (empty: every add-in is taken).
  std::string addInSignature = std::string("TBA\x01", 4);
};

// A fault the handheld commits when it answers one of the computer's packets (framed
// packets and the aborts that await an ACK), after answering `after` of them normally.
struct SimFault {
  enum Kind {
    kNak,          // answers NAK
    kSilence,      // does not answer
    kAbort,        // answers with an abort of code
    kGarbage,      // sends bytes, then answers normally
    kBadChecksum,  // its own next framed packet goes out with a wrong checksum (once per time)
    kUnplug,       // is unplugged instead of answering
  };
  Kind kind = kNak;
  int times = 1;     // consecutive packets the fault applies to
  int after = 0;     // packets answered normally first
  uint16_t code = 1;  // for kAbort
  std::vector<uint8_t> bytes;  // for kGarbage

  static SimFault Nak(int times, int after = 0) { return Make(kNak, times, after); }
  static SimFault Silence(int times, int after = 0) { return Make(kSilence, times, after); }
  static SimFault Abort(uint16_t code, int after = 0) {
    SimFault f = Make(kAbort, 1, after);
    f.code = code;
    return f;
  }
  static SimFault Garbage(std::vector<uint8_t> bytes, int after = 0) {
    SimFault f = Make(kGarbage, 1, after);
    f.bytes = std::move(bytes);
    return f;
  }
  static SimFault BadChecksum(int times, int after = 0) { return Make(kBadChecksum, times, after); }
  static SimFault Unplug(int after = 0) { return Make(kUnplug, 1, after); }

 private:
  static SimFault Make(Kind kind, int times, int after) {
    SimFault f;
    f.kind = kind;
    f.times = times;
    f.after = after;
    return f;
  }
};

// The handheld's memory as the session's commands reach it. Called on the handheld's thread.
class SimHandheldMemory {
 public:
  virtual ~SimHandheldMemory() = default;
  // Erases all data but the add-ins.
  virtual void EraseAllData() = 0;
  // Puts the add-ins first in the application menu.
  virtual void PutAddInsFirst() = 0;
  // The image whose main memory and document store answer the computer's requests for
  // entries; none: the handheld refuses them.
  virtual VirtualImage* EntryImage() { return nullptr; }
};

// The handheld's memory as a virtual handheld image: its main memory and, for its storage
// memory, the image's document store, whose documents stand for the storage folders. The
// add-ins are the members of the folders "user_bin" (applications) and "resources"
// (languages). Each operation works under the store's lock (storage/store_lock.h), so the
// handheld's thread and the program's thread may both use the store.
class SimImageMemory : public SimHandheldMemory {
 public:
  static constexpr const char* kApplicationsFolder = "user_bin";
  static constexpr const char* kLanguagesFolder = "resources";

  // Works on image, which it does not own and which must outlive it; null: an image of its
  // own, reset (empty main memory, the one empty document "main.NBK"). The image that was
  // current before stays current.
  explicit SimImageMemory(VirtualImage* image = nullptr);
  ~SimImageMemory() override;
  SimImageMemory(const SimImageMemory&) = delete;
  SimImageMemory& operator=(const SimImageMemory&) = delete;

  // The main memory formatted afresh with the application data reset, and every document but
  // the add-in folders gone, leaving the empty "main.NBK" of a reset handheld. The add-in
  // folders and the application menu's order stay.
  void EraseAllData() override;
  // From now on the add-in applications come before the built-in ones in the menu.
  void PutAddInsFirst() override;

  // The image; take McsStoreLock around its use while the handheld may act on it.
  VirtualImage& Image() { return *image_; }
  VirtualImage* EntryImage() override { return image_; }
  // The built-in applications in menu order (not stored in the image).
  void SetBuiltInApplications(std::vector<std::string> names);
  // The application menu: the built-in applications and the add-in applications (the
  // members of "user_bin", in the store's order), add-ins first once PutAddInsFirst came.
  std::vector<std::string> ApplicationMenu() const;

 private:
  std::unique_ptr<VirtualImage> own_;
  VirtualImage* image_;
  std::vector<std::string> builtIns_;  // guarded by the store's lock, as the image
  bool addInsFirst_ = false;           // likewise
};

// One simulated handheld. Its thread answers what the host writes to device and starts its
// own exchanges when the queued ones are due. Records of what it received are for tests.
class SimulatedHandheld {
 public:
  // Attaches to device (replacing the device's write callback) and starts the thread. memory
  // is not owned (null: a SimImageMemory with an image of its own).
  SimulatedHandheld(std::shared_ptr<InProcessUsbDevice> device, SimHandheldAssumptions assumptions = {},
                    SimHandheldMemory* memory = nullptr);
  // Stops the thread and detaches from the device.
  ~SimulatedHandheld();
  SimulatedHandheld(const SimulatedHandheld&) = delete;
  SimulatedHandheld& operator=(const SimulatedHandheld&) = delete;

  // Fault script: faults apply in the order added.
  void AddFault(SimFault fault);

  // Exchanges the handheld starts: one data transfer of bytes, a status packet, an abort.
  void QueueTransfer(std::vector<uint8_t> bytes);
  void QueueStatus(uint8_t first, uint8_t second);
  void QueueAbort(uint16_t code);

  // What the handheld received and did so far (copies; any thread).
  struct Record {
    bool inSession = false;
    bool holding = false;
    std::vector<uint16_t> commands;                  // codes of accepted commands, in order
    std::vector<uint16_t> aborts;                    // codes of the computer's aborts
    std::vector<uint16_t> statusWords;               // status words from the computer
    std::vector<std::vector<uint8_t>> transfers;     // completed data transfers
    int connectRequests = 0;
    int naksSent = 0;
    int ownExchangesDone = 0;                        // queued exchanges completed
  };
  Record Snapshot() const;
  // Waits up to timeoutMs until the queued exchanges are all done and the packet in hand has
  // been acted on; returns whether they are.
  bool WaitIdle(int timeoutMs);

  // The memory the handheld made itself (used when none was given).
  SimImageMemory& OwnMemory() { return ownMemory_; }

  struct Inbox;  // the bytes the host wrote, shared with the device's write callback

 private:
  struct Unit;
  struct Action {
    enum Kind { kTransfer, kStatus, kAbort } kind;
    std::vector<uint8_t> bytes;
    uint16_t code = 0;
  };
  void Run();
  bool TakeUnit(Unit* unit, int timeoutMs);
  void Dispatch(const Unit& unit);
  void OnConnectRequest();
  void OnFramed(const Unit& unit);
  void OnAbort(const Unit& unit);
  void Act(uint16_t command, const LinkFramedPacket& packet);
  bool SendAndAwaitAck(LinkFramedPacket packet);
  bool AwaitAck();
  bool AnswerWithFaults(int sequence);
  void SendShort(uint8_t type, int sequence);
  void SendAbortPacket(uint16_t code);
  bool Pause(int ms);
  void Perform(const Action& action);
  bool SendTransfer(std::span<const uint8_t> bytes);
  bool SendStatusPair(uint8_t first, uint8_t second);
  // The requests for entries (sim_memory_ops.cpp): each answers a command of the computer,
  // and the status word or data transfer that follows.
  void OnListFolder(const LinkFramedPacket& packet);
  void OnRequestVariable(const LinkFramedPacket& packet);
  void OnVariableOffered(const LinkFramedPacket& packet);
  void OnCreateFolder(const LinkFramedPacket& packet);
  void OnListStorage(const LinkFramedPacket& packet);
  void OnRequestEntry(const LinkFramedPacket& packet);
  void OnEntryHeader(const LinkFramedPacket& packet);
  void OnStatusWord(uint16_t word);
  void OnTransferReceived(std::vector<uint8_t> bytes);
  // Whether the transfer just received is an add-in application the handheld does not run.
  bool RefusesTransfer();
  std::optional<SimFault> NextAnswerFault();
  bool TakeChecksumFault();

  std::shared_ptr<InProcessUsbDevice> device_;
  const SimHandheldAssumptions assumptions_;
  SimImageMemory ownMemory_;
  SimHandheldMemory* memory_;
  std::shared_ptr<Inbox> inbox_;

  mutable std::mutex mutex_;  // guards the members below
  std::condition_variable idle_;
  std::deque<SimFault> faults_;
  std::deque<Action> actions_;
  bool busy_ = false;
  Record record_;
  uint8_t send_ = 0;  // the sequence of the handheld's own packets
  int lastAccepted_ = -1;  // the sequence of the computer's last framed packet it acted on
  bool receivingTransfer_ = false;
  std::vector<uint8_t> transfer_;
  // The exchange about an entry in progress (handheld's thread only).
  struct EntryExchange {
    enum Kind {
      kNone,
      kDescribed,         // status sent for a request; the description follows on status 0
      kSending,           // description sent; the data follow on status 0
      kVariableOffered,   // status sent for an offered variable; its data follow
      kEntryOffered,      // status sent for an offered storage entry; its data follow
    } kind = kNone;
    std::string folder, name, path;
    std::vector<uint8_t> record;  // the description or header
    uint8_t type = 0;
    bool createdEmpty = false;  // an empty entry written at its offer
  };
  EntryExchange exchange_;
  std::thread thread_;
};

// The simulated handhelds the exchange program starts when TLX_SIMULATED_HANDHELDS holds their
// number (a test and demonstration aid): n reset handhelds of the default model and version at
// the paths "sim:1" to "sim:n" of an in-process backend; handheld k keeps the name
// "Simulated k" in its name file "resources\tbname" (the name and a zero byte). With an image
// file (a virtual handheld file), each starts as a copy of it instead of reset; a file that
// cannot be loaded leaves them reset, with *error saying so.
struct SimulatedHandhelds {
  InProcessUsbBackend backend;
  std::vector<std::unique_ptr<SimulatedHandheld>> handhelds;
};
std::unique_ptr<SimulatedHandhelds> MakeSimulatedHandhelds(int n, const std::string& imageFile = {},
                                                           std::string* error = nullptr);
