// The operations of a connected handheld on its storage memory: listing a storage folder,
// describing, reading, offering and writing an entry, creating a folder. Storage data cross
// the link unchanged.
#include <cstring>

#include "link/link_session.h"
#include "link/store_records.h"

namespace {

// A path as the link sends it: its length byte and its bytes (at most 255 of them).
void AppendPath(LinkFramedPacket& packet, const std::string& path) {
  const size_t n = std::min<size_t>(path.size(), 255);
  packet.AppendEscapedByte(static_cast<uint8_t>(n));
  packet.AppendEscapedBytes(reinterpret_cast<const uint8_t*>(path.data()), n);
}

// The path of a storage entry: the item's own path, else its parent's joined with its name.
std::string EntryPath(StoreItem& item) {
  std::string path = item.GetPath();
  if (!path.empty()) return path;
  const std::string parent = item.GetParentPath();
  return parent.empty() ? item.GetStoredName() : parent + "\\" + item.GetStoredName();
}

// The name a listing shows: the part after ".NBK\" when the path has one.
std::string ShownName(const std::string& path) {
  const size_t at = path.find(".NBK\\");
  return at == std::string::npos ? path : path.substr(at + 5);
}

void SetProgress(LinkOperationDialog* dialog, uint32_t size) {
  if (!dialog) return;
  dialog->ProgressSetRange(0, static_cast<int>(size / kLinkDataPiece + 1));
  dialog->ProgressSetStep(1);
}

}  // namespace

bool LinkSession::ListStorage(const StoreCallContext& c) {
  if (!IsConnected() || !c.item) return false;
  LinkAbortGuard guard(*this);
  LinkFramedPacket command = LinkFramedPacket::CommandPacket(sequence_.send, kLinkCmdListStorageFolder);
  AppendPath(command, c.item->GetPath());
  if (!SendAndWait(command)) return false;
  std::optional<LinkFramedPacket> reply = ReceiveCommandAndAcknowledge();
  if (!reply || reply->CommandCode() != kLinkCmdStorageListing) return false;
  std::vector<uint8_t> data;
  if (!ReceiveData(nullptr, &data)) return false;
  // Each record: name length n, the name, the size (big-endian), the kind. A record that runs
  // past the data ends the listing as failed.
  for (size_t at = 0; at < data.size();) {
    const size_t n = data[at];
    if (data.size() - at < 1 + n + 5) return false;
    const std::string path(reinterpret_cast<const char*>(&data[at + 1]), n);
    const uint8_t* tail = &data[at + 1 + n];
    const uint32_t size = static_cast<uint32_t>(tail[0]) << 24 | static_cast<uint32_t>(tail[1]) << 16 |
                          static_cast<uint32_t>(tail[2]) << 8 | tail[3];
    c.item->FindOrCreateChild({ShownName(path), static_cast<int32_t>(size), std::string(1, static_cast<char>(tail[4])), 0});
    at += 1 + n + 5;
  }
  guard.done = true;
  return true;
}

bool LinkSession::DescribeDocument(const StoreCallContext& c, ByteVector* header, bool decline) {
  if (!IsConnected() || !c.item) return false;
  LinkAbortGuard guard(*this);
  const std::string path = EntryPath(*c.item);
  LinkFramedPacket command = LinkFramedPacket::CommandPacket(sequence_.send, kLinkCmdRequestStorageEntry);
  AppendPath(command, path);
  std::vector<uint8_t> payload;
  if (!RequestDescription(command, kLinkCmdStorageEntryHeader, &payload)) return false;
  // The name length in byte 7 is bounded by the bytes that came.
  auto record = StorageEntryHeader::FromBytes(payload);
  if (!record || record->name != path) {
    SendStatus(0xFFFF);
    return false;
  }
  header->assign(payload.begin(), payload.begin() + static_cast<ptrdiff_t>(StorageEntryHeader::kFixedSize + record->name.size()));
  if (VersionMajor() < 3) (*header)[5] = 'N';
  if (decline) {
    SendStatus(0xFFFF);
    AwaitDeclineAbort();
  }
  guard.done = true;
  return true;
}

bool LinkSession::ReadDocument(const StoreCallContext& c, ByteVector* data) {
  ByteVector header;
  if (!DescribeDocument(c, &header, false)) return false;
  LinkAbortGuard guard(*this);
  const auto record = StorageEntryHeader::FromBytes(header);
  if (!record || !SendStatus(0)) return false;
  SetProgress(c.dialog, record->size);
  ByteVector received;
  if (!ReceiveData(c.dialog, &received) || received.size() != record->size) return false;
  *data = std::move(received);
  guard.done = true;
  return true;
}

bool LinkSession::OfferDocument(const StoreCallContext& c, ByteSpan header, const std::string& name, uint8_t* status,
                                bool checkOnly) {
  *status = 0;
  if (!IsConnected() || !c.item) return false;
  auto record = StorageEntryHeader::FromBytes(header);
  if (!record) {
    *status = kOfferRefused;
    return false;
  }
  LinkAbortGuard guard(*this);
  const std::string folder = c.item->GetPath();
  record->name = folder.empty() ? name : folder + "\\" + name;
  if (record->name.size() > StorageEntryHeader::kMaxName) {
    *status = kOfferRefused;
    guard.done = true;  // nothing was sent
    return false;
  }
  LinkFramedPacket command = LinkFramedPacket::CommandPacket(sequence_.send, kLinkCmdStorageEntryHeader);
  command.AppendEscapedArray(record->ToBytes());
  if (!SendAndWait(command)) return false;
  uint8_t first = 0, second = 0;
  bool aborted = false;
  if (!ReceiveStatus(&first, &second, &aborted)) {
    guard.done = aborted && !LinkCancelRequested();
    return false;
  }
  if (second != 0) {
    *status = second == 0xFF ? kOfferNoMemory : second;
    guard.done = aborted && !LinkCancelRequested();
    return false;
  }
  *status = first;
  if (checkOnly) {
    SendStatus(0xFFFF);
    AwaitDeclineAbort();
  }
  guard.done = true;
  return true;
}

bool LinkSession::WriteDocument(const StoreCallContext& c, ByteSpan header, ByteSpan data, const std::string& name) {
  uint8_t status = 0;
  if (!OfferDocument(c, header, name, &status, false)) return false;
  LinkAbortGuard guard(*this);
  const auto record = StorageEntryHeader::FromBytes(header);
  SetProgress(c.dialog, record ? record->size : 0);
  if (data.empty()) {
    // An empty entry has no data transfer.
    if (c.dialog) c.dialog->ProgressStep();
  } else if (!SendData(c.dialog, data)) {
    return false;
  }
  guard.done = true;
  return true;
}

bool LinkSession::CreateStorageFolder(const StoreCallContext& c, const std::string& name) {
  if (!IsConnected()) return false;
  OperationScope scope(c.dialog);
  LinkAbortGuard guard(*this);
  if (name.size() > StorageEntryHeader::kMaxName) return false;
  LinkFramedPacket command = LinkFramedPacket::CommandPacket(sequence_.send, kLinkCmdStorageEntryHeader);
  command.AppendEscapedArray(StorageEntryHeader{0, kStorageKindFolder, false, false, name}.ToBytes());
  if (!SendAndWait(command)) return false;
  uint8_t first = 0, second = 0;
  bool aborted = false;
  if (!ReceiveStatus(&first, &second, &aborted)) {
    guard.done = aborted && !LinkCancelRequested();
    return false;
  }
  if (first == 0xFF && second == 0xFF) {
    LinkShowError("Error", "Transfer aborted by Tallybox");
    return false;
  }
  scope.Succeed();
  guard.done = true;
  if (second != 0) {
    RefuseFolderName();
    return false;
  }
  return true;
}
