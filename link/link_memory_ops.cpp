// The operations of a connected handheld on its main memory: listing folders and variables,
// describing, reading, offering and writing a variable, creating a folder.
#include <cstring>

#include "link/link_session.h"
#include "link/store_records.h"
#include "link/variable_rows.h"
#include "numtext/mbtext.h"
#include "storage/byte_order.h"

namespace {

// Runs the main-memory requests of a handheld as command exchanges: names or a description are
// packed into a framed command, and the answer comes back as a reply command, a data transfer or a
// status. Reading builds on describing and writing on offering; the first step leaves the exchange
// open so that the data can follow. A LinkAbortGuard watches over each exchange, and a return
// before its done flag is set makes it abort. Variable data are swapped on a buffer of their own
// after receiving and before sending.
constexpr size_t kNameField = 16;
// One listing record: the name in bytes 0 to 15, the size in 16 to 19, the type in 20 and a
// further byte in 21; the rest is not read.
constexpr size_t kListingRecord = 32;

// A name as the link sends it: its bytes (at most 8 used), the rest of 16 bytes 0xFF.
void AppendNameField(LinkFramedPacket& packet, const std::string& name) {
  uint8_t field[kNameField];
  std::memset(field, 0xFF, sizeof field);
  // The name "main" gives four letters and twelve 0xFF bytes; a longer name is cut to 8 bytes, so
  // the field keeps its padding.
  std::memcpy(field, name.data(), std::min<size_t>(name.size(), 8));
  packet.AppendEscapedBytes(field, sizeof field);
}

// A 16-byte field as text: up to its first 0xFF or 0, never past the field.
std::string FieldText(const uint8_t* field, size_t size = kNameField) {
  size_t n = 0;
  while (n < size && field[n] != 0xFF && field[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(field), n);
}

bool IsSummary(const std::string& folder, const std::string& name) {
  return MbStrCompare(folder.c_str(), "system") == 0 && MbStrCompare(name.c_str(), "summary") == 0;
}

// Names compare as handheld text over at most 8 characters.
bool SameName(const std::string& a, const std::string& b) { return MbStrCompareChars(a.c_str(), b.c_str(), 8) == 0; }

void SetProgress(LinkOperationDialog* dialog, uint32_t size) {
  if (!dialog) return;
  // One step for each full piece and one for the remainder, so even a size of 0 gives a range of 1
  // and not an empty one.
  dialog->ProgressSetRange(0, static_cast<int>(size / kLinkDataPiece + 1));
  dialog->ProgressSetStep(1);
}

}  // namespace

// Finishes a decline: after the 0xFFFF status the handheld's abort is awaited, and null is handed
// on when none came.
void LinkSession::AwaitDeclineAbort() {
  std::optional<LinkPacket> abort = ReceiveAbort();
  HandleDeviceAbort(abort ? &*abort : nullptr);
}

void LinkSession::RefuseFolderName() {
  // The abort goes out before the error dialog, which is modal and would otherwise keep the
  // handheld waiting, and before the session ends.
  SendAbort(kLinkAbortSessionQuiet);
  LinkShowError("Error", "Invalid folder name or folder limit reached");
  EndSession();
}

bool LinkSession::ListMainMemory(const StoreCallContext& c) {
  if (!IsConnected() || !c.item) return false;
  LinkAbortGuard guard(*this);
  // The root lists its folders (an empty name), a folder its variables.
  const std::string folder = c.item->GetPath();
  LinkFramedPacket command = LinkFramedPacket::CommandPacket(sequence_.send, kLinkCmdListFolder);
  AppendNameField(command, folder);
  if (!SendAndWait(command)) return false;
  std::optional<LinkFramedPacket> reply = ReceiveCommandAndAcknowledge();
  if (!reply || reply->CommandCode() != kLinkCmdFolderListing) return false;
  std::vector<uint8_t> data;
  if (!ReceiveData(nullptr, &data)) return false;
  // Whole records only; a tail shorter than a record is ignored.
  for (size_t at = 0; at + kListingRecord <= data.size(); at += kListingRecord) {
    const uint8_t* record = &data[at];
    // The size is stored high byte first: 00 00 01 2C gives 256 + 44 = 300. The casts keep a high
    // byte of 0x80 or more from being shifted into the sign of an int.
    const uint32_t size = static_cast<uint32_t>(record[16]) << 24 | static_cast<uint32_t>(record[17]) << 16 |
                          static_cast<uint32_t>(record[18]) << 8 | record[19];
    c.item->FindOrCreateChild(
        {FieldText(record), static_cast<int32_t>(size), ExchangeVariableTypeName(record[20]), record[21]});
  }
  // The work folder is not in the handheld's listing of its folders.
  if (folder.empty()) c.item->FindOrCreateChild({"@APLWORK", 0, "Folder", 0});
  guard.done = true;
  return true;
}

// With decline false the exchange stays open after success, and the caller has to answer the
// description, as ReadVariable does with status 0. With decline true the data are refused and the
// exchange is finished here.
bool LinkSession::DescribeVariable(const StoreCallContext& c, ByteVector* description, bool decline) {
  if (!IsConnected() || !c.item) return false;
  LinkAbortGuard guard(*this);
  const std::string folder = c.item->GetParentPath(), name = c.item->GetStoredName();
  // Nothing is sent for the pseudo-variable, so the guard is released and the description stays as
  // the caller passed it.
  if (IsSummary(folder, name)) {
    guard.done = true;
    return true;
  }
  LinkFramedPacket command = LinkFramedPacket::CommandPacket(sequence_.send, kLinkCmdRequestVariable);
  AppendNameField(command, folder);
  AppendNameField(command, name);
  command.AppendHexByte(0x46);
  std::vector<uint8_t> payload;
  if (!RequestDescription(command, kLinkCmdVariableDescription, &payload)) return false;
  // A longer payload is cut to the record's size; the minimum keeps first() from reaching past a
  // shorter one.
  auto record = VariableDescription::FromBytes(
      std::span<const uint8_t>(payload).first(std::min(payload.size(), VariableDescription::kSize)));
  // The answer must be about the variable that was asked for; any other is declined, and the guard
  // aborts.
  if (!record || !SameName(record->folder, folder) || !SameName(record->name, name)) {
    SendStatus(0xFFFF);
    return false;
  }
  description->assign(payload.begin(), payload.begin() + VariableDescription::kSize);
  if (decline) {
    SendStatus(0xFFFF);
    AwaitDeclineAbort();
  }
  guard.done = true;
  return true;
}

// The caller's data are assigned only after the length check and the swap, so a failed read leaves
// them unchanged.
bool LinkSession::ReadVariable(const StoreCallContext& c, ByteVector* data) {
  if (!c.item) return false;
  const std::string folder = c.item->GetParentPath(), name = c.item->GetStoredName();
  // No exchange would reveal a lost connection here, so the connection state itself is the result.
  if (IsSummary(folder, name)) return IsConnected();
  ByteVector description;
  if (!DescribeVariable(c, &description, false)) return false;
  // DescribeVariable's own guard is finished by now; this one covers accepting the variable and
  // receiving its data.
  LinkAbortGuard guard(*this);
  const auto record = VariableDescription::FromBytes(description);
  if (!record || !SendStatus(0)) return false;
  SetProgress(c.dialog, record->size);
  ByteVector received;
  if (!ReceiveData(c.dialog, &received)) return false;
  // Data of another length than described are never taken as that variable.
  if (received.size() != record->size) return false;
  if (!McsSwapVariableData(folder.c_str(), name.c_str(), received.data(), record->type, record->size, 1)) {
    LinkShowError("Error", "Unable to convert variable");
    return false;
  }
  *data = std::move(received);
  guard.done = true;
  return true;
}

// The handheld's status has two parts: a second part other than 0 is a refusal and is returned in
// status with false, otherwise the first part is returned with true. Unless checkOnly is set,
// success leaves the exchange open for WriteVariable's data.
bool LinkSession::OfferVariable(const StoreCallContext& c, ByteSpan description, const std::string& name,
                                uint8_t* status, bool checkOnly) {
  *status = 0;
  if (!IsConnected() || !c.item) return false;
  LinkAbortGuard guard(*this);
  const std::string folder = c.item->GetPath();
  if (IsSummary(folder, name)) return true;  // the guard sends abort 1
  auto record = VariableDescription::FromBytes(description);
  if (!record) {
    *status = kOfferRefused;
    guard.done = true;  // nothing was sent
    return false;
  }
  // A copy, because the folder field at its start may have to be replaced and the caller's
  // description is read-only.
  ByteVector bytes(description.begin(), description.end());
  if (!SameName(record->folder, folder)) {
    // The handheld writes into the folder the description names: the target's.
    std::memset(bytes.data(), 0xFF, kNameField);
    std::memcpy(bytes.data(), folder.data(), std::min(folder.size(), kNameField));
  }
  LinkFramedPacket command = LinkFramedPacket::CommandPacket(sequence_.send, kLinkCmdVariableDescription);
  command.AppendEscapedArray(bytes);
  if (!SendAndWait(command)) return false;
  uint8_t first = 0, second = 0;
  bool aborted = false;
  if (!ReceiveStatus(&first, &second, &aborted)) {
    *status = kOfferRefused;
    return false;
  }
  if (second != 0) {
    *status = second;
    return false;
  }
  *status = first;
  // The caller wanted only the answer, so the offer is withdrawn before any data are due.
  if (checkOnly) {
    SendStatus(0xFFFF);
    AwaitDeclineAbort();
  }
  guard.done = true;
  return true;
}

bool LinkSession::WriteVariable(const StoreCallContext& c, ByteSpan description, ByteSpan data,
                                const std::string& name) {
  uint8_t status = 0;
  // The status value is not examined: an offer accepted for an existing variable goes straight on
  // to the data. A caller that wants to ask first has to offer with checkOnly beforehand.
  if (!OfferVariable(c, description, name, &status, false)) return false;
  LinkAbortGuard guard(*this);
  const std::string folder = c.item->GetPath();
  if (IsSummary(folder, name)) return true;  // the guard sends abort 1
  const auto record = VariableDescription::FromBytes(description);
  // The offer is already accepted here, so returning lets the guard abort the open exchange.
  if (!record || data.size() < record->size) return false;
  // Bytes beyond the described size are dropped: 12 bytes for a size of 10 send the first 10. The
  // swap works in place, so it needs this copy to spare the caller's data.
  ByteVector bytes(data.begin(), data.begin() + record->size);
  if (!McsSwapVariableData(folder.c_str(), name.c_str(), bytes.data(), record->type, record->size, 0)) {
    LinkShowError("Error", "Unable to convert variable");
    return false;
  }
  SetProgress(c.dialog, record->size);
  if (!SendData(c.dialog, bytes)) return false;
  guard.done = true;
  return true;
}

bool LinkSession::CreateFolder(const StoreCallContext& c, const std::string& name) {
  if (!IsConnected()) return false;
  // Declared before the guard and therefore destroyed after it: an abort goes out before the
  // dialog is ended.
  OperationScope scope(c.dialog);
  LinkAbortGuard guard(*this);
  if (c.dialog) {
    c.dialog->ProgressSetRange(0, 1);
    c.dialog->ProgressSetStep(1);
  }
  LinkFramedPacket command = LinkFramedPacket::CommandPacket(sequence_.send, kLinkCmdCreateFolder);
  uint8_t field[kNameField];
  std::memset(field, 0xFF, sizeof field);
  // Unlike AppendNameField, this keeps up to 16 bytes of the name.
  std::memcpy(field, name.data(), std::min(name.size(), kNameField));
  command.AppendEscapedBytes(field, sizeof field);
  if (!SendAndWait(command)) return false;
  if (c.dialog) c.dialog->ProgressStep();
  uint8_t first = 0, second = 0;
  bool aborted = false;
  if (!ReceiveStatus(&first, &second, &aborted)) {
    guard.done = aborted;  // the handheld's abort ended the exchange already
    return false;
  }
  if (second != 0) {
    // RefuseFolderName sends an abort of its own, so the guard must not send a second one.
    guard.done = true;
    RefuseFolderName();
    return false;
  }
  // Without this the scope would count as failed and, as the outermost, end the dialog with
  // cancel.
  scope.Succeed();
  guard.done = true;
  return true;
}
