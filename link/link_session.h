// The conversation with one connected handheld: handshake, acknowledged packets, aborts, status
// words, data transfers and the keep-alive, over the session's port.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/data_source.h"
#include "link/link_operation.h"
#include "link/link_packet.h"
#include "link/link_port.h"

// Command codes of command packets.
enum LinkCommand : uint16_t {
  kLinkCmdTransferBegin = 0x00,
  kLinkCmdTransferEnd = 0x01,
  kLinkCmdDeviceInformation = 0x02,
  kLinkCmdConnectionConfirmed = 0x03,
  kLinkCmdVariableDescription = 0x05,
  kLinkCmdRequestVariable = 0x06,
  kLinkCmdResynchronize = 0x07,
  kLinkCmdResynchronizeReply = 0x08,
  kLinkCmdCreateFolder = 0x09,
  kLinkCmdListFolder = 0x0A,
  kLinkCmdFolderListing = 0x0B,
  kLinkCmdStorageEntryHeader = 0x0C,
  kLinkCmdRequestStorageEntry = 0x0D,
  kLinkCmdListStorageFolder = 0x0E,
  kLinkCmdStorageListing = 0x0F,
  kLinkCmdStatus = 0x10,
  kLinkCmdConnect = 0x11,
  kLinkCmdEraseAllData = 0x12,
  kLinkCmdAddInsFirst = 0x16,
  kLinkCmdBeginHold = 0x26,
  kLinkCmdEndHold = 0x27,
};

// Abort codes, either way.
inline constexpr uint16_t kLinkAbortSessionQuiet = 0;  // ends the session; no answer awaited
inline constexpr uint16_t kLinkAbortOperation = 1;     // abandons the operation; ACK awaited
inline constexpr uint16_t kLinkAbortProbe = 2;         // probe and keep-alive; ACK awaited
inline constexpr uint16_t kLinkAbortSession = 4;       // ends the session; no answer awaited

// Lone bytes of the handshake, and its confirmation byte.
inline constexpr uint8_t kLinkHandheldNotReady = 0x05;
inline constexpr uint8_t kLinkHandheldBusy = 0x09;
inline constexpr uint8_t kLinkHandheldReady = 0x13;
inline constexpr uint8_t kLinkConfirmByte = 0x87;

// Largest piece of a data transfer in one data packet.
inline constexpr size_t kLinkDataPiece = 512;

// The session's pair of sequence numbers, fresh (both 0) at each handshake.
struct LinkSequence {
  uint8_t send = 0;     // written into the computer's command, data and abort packets
  uint8_t receive = 0;  // the sequence the handheld's next framed packet must carry
};

// What the device-information packet told, and the version the session works with.
struct LinkDeviceInformation {
  std::array<uint8_t, 8> model{};    // as sent (0 where the payload ended)
  std::string systemVersion;         // the 8 characters of the system version as sent
  int reportedMajor = 0, reportedMinor = 0, reportedBuild = 0;  // read from systemVersion
  int second[3] = {0, 0, 0};         // the second version, 0 where absent
  bool knownModel = false;
  int major = 3, minor = 4, build = 0;  // the version in force: never above 3.4.0
};

// Takes apart the payload of a device-information command (the bytes after the command
// code). A payload too short for a field leaves that field empty or 0; an unknown model, or a
// version newer than the session knows, gives 3.4.0.
LinkDeviceInformation LinkParseDeviceInformation(std::span<const uint8_t> payload);

// One session with a handheld, on the user-interface thread, and the data source of its place.
// Not copyable; its address is the id of its keep-alive timer.
class LinkSession : public HandheldDataSource {
 public:
  // Makes the session's port for device (see CreatePortByName) without opening it.
  explicit LinkSession(UsbDeviceHandle device, UsbDeviceBackend* backend = nullptr,
                       std::string path = {});
  // Kills the keep-alive timer and lets go of the port; sends nothing.
  ~LinkSession() override;
  LinkSession(const LinkSession&) = delete;
  LinkSession& operator=(const LinkSession&) = delete;

  // ---- The connected handheld as a place of the exchange window.

  // False once the port has closed under a connected session, which then ends.
  bool IsConnected() override;
  // Connects (the handshake) and starts the keep-alive; false when the handshake failed, with
  // StartError() telling why in words the user can act on (the window shows it).
  bool Start();
  const std::string& StartError() const { return startError_; }
  // Ends a connected session with abort 4 and closes the port; true.
  bool Disconnect() override;
  bool CanRename() override { return false; }
  bool Rename(const std::string&) override { return false; }
  bool IsReadOnly() override { return false; }
  void SetReadOnly(bool) override {}
  void Commit() override {}
  int VersionMajor() override { return versionMajor_; }
  int VersionMinor() override { return versionMinor_; }
  int VersionBuild() override { return versionBuild_; }
  int ReportedVersionMajor() override { return information_.reportedMajor; }
  int ReportedVersionMinor() override { return information_.reportedMinor; }
  // The device information of the last handshake, raw version included.
  const LinkDeviceInformation& DeviceInformation() const { return information_; }
  // Hold the handheld's screen for a series of operations (systems 3 and later); each sends
  // its command once per change of state. The result tells whether the handheld answered.
  bool SendBeginHold();
  bool SendEndHold();
  void BeginHold() override { SendBeginHold(); }
  void EndHold() override { SendEndHold(); }
  bool Holding() const { return holding_; }
  // Erases everything but the add-ins (systems 3 and later); false without sending on older.
  bool EraseAllData() override;
  // Puts the add-ins first in the application menu (3.04 and later); false otherwise.
  bool PutAddInsFirst() override;

  // ---- The handheld's memories (link_memory_ops.cpp, link_storage_ops.cpp). Each operation
  // fails at once unless connected, and abandons the handheld's side with abort 1 when it ends
  // unfinished or cancelled. Renames, moves and deletes are not possible over the link: they
  // answer false and send nothing.
  bool BracketsCalls() override { return true; }
  bool ListMainMemory(const StoreCallContext& context) override;
  bool DescribeVariable(const StoreCallContext& context, ByteVector* description, bool decline) override;
  bool ReadVariable(const StoreCallContext& context, ByteVector* data) override;
  bool OfferVariable(const StoreCallContext& context, ByteSpan description, const std::string& name, uint8_t* status,
                     bool checkOnly) override;
  bool WriteVariable(const StoreCallContext& context, ByteSpan description, ByteSpan data,
                     const std::string& name) override;
  bool RenameEntry(StoreItem*, const std::string&) override { return false; }
  bool MoveVariable(const StoreCallContext&, StoreItem*) override { return false; }
  bool CreateFolder(const StoreCallContext& context, const std::string& name) override;
  bool DeleteFolder(const StoreCallContext&) override { return false; }
  bool DeleteVariable(const StoreCallContext&) override { return false; }
  bool ListStorage(const StoreCallContext& context) override;
  bool DescribeDocument(const StoreCallContext& context, ByteVector* header, bool decline) override;
  bool ReadDocument(const StoreCallContext& context, ByteVector* data) override;
  bool OfferDocument(const StoreCallContext& context, ByteSpan header, const std::string& name, uint8_t* status,
                     bool checkOnly) override;
  bool WriteDocument(const StoreCallContext& context, ByteSpan header, ByteSpan data,
                     const std::string& name) override;
  bool RenameDocument(StoreItem*, const std::string&) override { return false; }
  bool MoveDocument(const StoreCallContext&, StoreItem*) override { return false; }
  bool CreateStorageFolder(const StoreCallContext& context, const std::string& name) override;
  bool DeleteStorageFolder(const StoreCallContext&) override { return false; }
  bool DeleteStorageEntry(const StoreCallContext&) override { return false; }

  // ---- The conversation.

  // Writes a lone byte; no wait.
  bool SendControlByte(uint8_t type);
  // Writes an ACK or NAK carrying the receive number; an ACK then advances it.
  bool SendReply(uint8_t type);
  // ACKs packet when it exists, its checksum holds and it carries the receive number, and
  // returns true; NAKs it and returns false otherwise.
  bool CheckAndAcknowledge(const LinkFramedPacket* packet);
  // Sends packet (finalising it) until the handheld acknowledges it, at most five times, then
  // abandons the operation with abort 1. A NAK, a handheld abort 2 or a command packet (which
  // is acknowledged and dropped) makes it go again; aborts 0, 1 and 4 fail it; stray bytes are
  // dropped within the wait. Silence for the wait gets one probe (abort 2); when that is not
  // answered either, abort 4, "Communication timed out" and the port closed. False on
  // failure or when the user cancelled; an ACK advances the send number.
  bool SendAndWait(LinkPacket& packet);
  // Sends an abort with the send number. Codes 0 and 4 are not answered; codes 1 and 2 wait
  // for the ACK and are sent again on a NAK, at most five times.
  bool SendAbort(uint16_t code);
  // Answers an abort of the handheld: true when the interrupted work may go on (code 2, an
  // unknown code, or no packet); codes 0 and 4 end the session.
  bool HandleDeviceAbort(const LinkPacket* abort);
  // A command without payload through SendAndWait.
  bool SendCommand(uint16_t code);
  // Status word to the handheld (0 go on, 0xFFFF stop); true also when it failed because the
  // user cancelled.
  bool SendStatus(uint16_t word);
  // The handheld's two status bytes. False when none came, when cancelled, or when an abort
  // came instead (then *aborted is set). A refused status packet is awaited again.
  bool ReceiveStatus(uint8_t* first, uint8_t* second, bool* aborted);

  // Receivers: each peeks at the first byte within its wait and reads a packet only when that
  // byte is its type; nothing when the byte does not come, is another type or the rest fails.
  std::optional<LinkPacket> ReceiveAckNak();
  std::optional<LinkPacket> ReceiveAbort();
  std::optional<LinkFramedPacket> ReceiveCommand();
  // ReceiveCommand, then CheckAndAcknowledge; the packet is returned either way, and
  // *accepted (when given) tells whether it was acknowledged.
  std::optional<LinkFramedPacket> ReceiveCommandAndAcknowledge(bool* accepted = nullptr);
  // A data packet, only when it was acknowledged.
  std::optional<LinkFramedPacket> ReceiveDataPacket();
  // Sends a request, answers the handheld's status with "go on" and receives its reply command
  // of the given code into *payload; false when any step fails, another command comes or the
  // user cancelled.
  bool RequestDescription(LinkPacket& request, int replyCode, std::vector<uint8_t>* payload);

  // Receives one data transfer and appends its data to out; dialog may be null.
  bool ReceiveData(LinkOperationDialog* dialog, std::vector<uint8_t>* out);
  // Sends bytes as one data transfer in pieces of at most 512 bytes; dialog may be null.
  bool SendData(LinkOperationDialog* dialog, std::span<const uint8_t> bytes);

  // The handshake; true when connected (at once when connected already).
  bool Connect() override;
  // The handshake with a handheld that is in a session already.
  bool Resynchronize();

  // The keep-alive timer is off while suspended; suspensions nest.
  void SuspendKeepAlive() override;
  void ResumeKeepAlive() override;
  // Probes the handheld; ends the session when it does not answer.
  void KeepAlive();
  bool KeepAliveRunning() const { return keepAliveTimer_; }

  bool Connected() const { return connected_; }
  const LinkSequence& Sequence() const { return sequence_; }
  LinkPort& Port() { return *port_; }

 private:
  enum class Reply { kAck, kNak, kAgain, kSilent, kFailed };
  // The reply to the packet of that number (-1: any).
  Reply AwaitReply(int sequence);
  Reply AwaitAbortReply(uint8_t sequence);
  void EndSession();
  // Lets the last packets leave before the port closes.
  void CloseAfterSending();
  std::optional<LinkFramedPacket> ReceiveAcceptedCommand();
  void StartKeepAliveTimer();
  void KillKeepAliveTimer();
  bool WriteAbortNow(uint16_t code);
  bool SendHoldCommand(uint16_t code, bool holding);
  bool AwaitDeviceInformation();
  // The refused-folder-name ending: abort 0, the message, the port closed.
  void RefuseFolderName();
  // The handheld's answer to a declined description: its abort, handled.
  void AwaitDeclineAbort();

  LinkPortRef port_;
  bool connected_ = false;
  LinkSequence sequence_;
  int keepAliveSuspend_ = 1;
  bool keepAliveTimer_ = false;
  int versionMajor_ = 0, versionMinor_ = 0, versionBuild_ = 0;
  bool holding_ = false;
  LinkDeviceInformation information_;
  std::array<uint8_t, 16> resynchronizeReply_{};
  std::string startError_;
};

// The keep-alive timer's procedure: id is the session.
void LinkKeepAliveTimerProc(void* id);

// Sends abort 1 when an operation ends unfinished or cancelled. Set done when it succeeded.
class LinkAbortGuard {
 public:
  explicit LinkAbortGuard(LinkSession& session) : session_(session) {}
  ~LinkAbortGuard();
  LinkAbortGuard(const LinkAbortGuard&) = delete;
  LinkAbortGuard& operator=(const LinkAbortGuard&) = delete;
  bool done = false;

 private:
  LinkSession& session_;
};
