// The simulated handheld's answers to the computer's requests for entries of its main memory
// and storage memory, worked on its image with the virtual-image source's own functions.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "link/image_entries.h"
#include "link/link_session.h"
#include "link/sim_handheld.h"
#include "link/store_records.h"
#include "storage/byte_order.h"
#include "storage/store_lock.h"
#include "storage/virtual_image.h"

namespace {

// Answers the computer's packets from the image that memory_ hands out. A listing or a new folder
// is finished within its own handler. A request or an offer of an entry instead leaves its record
// and names in exchange_, replacing what was there. For a request, OnStatusWord then sends the
// description on the first zero word and the data on the second; for an offer, OnTransferReceived
// writes the bytes that arrive. MakeSimulatedHandhelds builds the devices that answer this way.
constexpr size_t kNameField = 16;

// Reads a name of up to 16 bytes that ends early at 0xFF, at 0 or at the end of the bytes. A start
// past the end, such as 16 in a 10-byte payload, gives an empty name without touching the bytes.
std::string FieldText(const std::vector<uint8_t>& bytes, size_t at) {
  size_t n = 0;
  while (at + n < bytes.size() && n < kNameField && bytes[at + n] != 0xFF && bytes[at + n] != 0) ++n;
  return at < bytes.size() ? std::string(reinterpret_cast<const char*>(&bytes[at]), n) : std::string();
}

std::vector<uint8_t> Payload(const LinkFramedPacket& packet) {
  std::vector<uint8_t> data;
  packet.CopyData(&data);
  return data;
}

// A path sent as its length byte and bytes; empty when it runs past the payload.
std::string PathOf(const std::vector<uint8_t>& payload) {
  if (payload.empty() || payload.size() - 1 < payload[0]) return {};
  return std::string(reinterpret_cast<const char*>(&payload[1]), payload[0]);
}

// Appends the high byte first, whatever the machine's own order: 0x00012345 goes out as 00 01 23
// 45.
void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The folder and the name of a storage path (split at its last "\").
void SplitPath(const std::string& path, std::string* folder, std::string* name) {
  const size_t slash = path.find_last_of('\\');
  *folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// A storage folder reached directly (a document whose name has no ".NBK", such as "user_bin"),
// and the member of such a folder that a path names. Under the store's lock.
NbkDocument* DirectFolder(VirtualImage& image, const std::string& folder) {
  // The search is case-sensitive and matches .NBK anywhere in the text, so a path inside a
  // notebook document is left to the Image functions the handlers call.
  if (folder.empty() || folder.find(".NBK") != std::string::npos) return nullptr;
  return image.FindDocument(folder);
}

NbkMember* DirectMember(VirtualImage& image, const std::string& path) {
  std::string folder, name;
  SplitPath(path, &folder, &name);
  NbkDocument* document = DirectFolder(image, folder);
  return document ? document->FindMember(name) : nullptr;
}

// Writes a member of a direct folder whole (made when missing).
bool WriteDirectMember(VirtualImage& image, const std::string& folder, const std::string& name,
                       std::span<const uint8_t> data, bool readOnly) {
  NbkDocument* document = DirectFolder(image, folder);
  if (!document || name.empty()) return false;
  NbkMember* member = document->FindMember(name);
  if (!member) {
    document->members.push_back(std::make_unique<NbkMember>(name));
    member = document->members.back().get();
  }
  // Contents, size and attributes are replaced together. A read-only mark on an existing member is
  // not checked here; OnEntryHeader reports it in the status of the offer.
  member->data.assign(data.begin(), data.end());
  member->size = static_cast<uint32_t>(data.size());
  member->attributes = readOnly ? kNbkReadOnlyAttribute : 0;
  image.MarkModified();
  return true;
}

}  // namespace

void SimulatedHandheld::OnListFolder(const LinkFramedPacket& packet) {
  VirtualImage* image = memory_->EntryImage();
  std::vector<ImageEntryRow> rows;
  if (image) ImageListMainMemory(*image, FieldText(Payload(packet), 0), &rows);
  std::vector<uint8_t> records;
  for (const ImageEntryRow& row : rows) {
    // Each row takes 32 bytes: 16 of name, 4 of size, 1 of type, 1 for L or U and 10 of padding.
    // Growing the vector with 0xFF first pads a short name, and a longer one is cut at 16 bytes.
    const size_t at = records.size();
    records.resize(at + kNameField, 0xFF);
    std::memcpy(&records[at], row.name.data(), std::min(row.name.size(), kNameField));
    PutBe32(records, row.size);
    records.push_back(row.type);
    records.push_back((row.flags & kMcsLocked) ? 'L' : 'U');
    records.resize(records.size() + 10, 0xFF);
  }
  if (assumptions_.listingBytes) records = *assumptions_.listingBytes;
  LinkFramedPacket listing = LinkFramedPacket::CommandPacket(send_, kLinkCmdFolderListing);
  listing.AppendEscapedWord(0);
  listing.AppendEscapedWord(0);
  if (SendAndAwaitAck(std::move(listing))) SendTransfer(records);
}

// Looks the variable up and answers with a pair whose first value is 0 when found and 1 when not.
// The description waits in exchange_.record until OnStatusWord sends it.
void SimulatedHandheld::OnRequestVariable(const LinkFramedPacket& packet) {
  const std::vector<uint8_t> payload = Payload(packet);
  exchange_ = {};
  exchange_.folder = FieldText(payload, 0);
  exchange_.name = FieldText(payload, kNameField);
  VirtualImage* image = memory_->EntryImage();
  const bool found = image && ImageDescribeVariable(*image, exchange_.folder, exchange_.name, &exchange_.record);
  if (found && !assumptions_.describedName.empty()) {
    // The whole field is cleared before the copy, so a shorter name leaves no tail of the real
    // one. Only the record changes: exchange_.name keeps the requested name, by which the data is
    // read later.
    std::fill(exchange_.record.begin() + kNameField, exchange_.record.begin() + 2 * kNameField, 0xFF);
    std::memcpy(&exchange_.record[kNameField], assumptions_.describedName.data(),
                std::min(assumptions_.describedName.size(), kNameField));
  }
  if (found) exchange_.kind = EntryExchange::kDescribed;
  SendStatusPair(found ? 0 : 1, 0);
}

void SimulatedHandheld::OnVariableOffered(const LinkFramedPacket& packet) {
  const std::vector<uint8_t> payload = Payload(packet);
  exchange_ = {};
  VirtualImage* image = memory_->EntryImage();
  // FromBytes accepts exactly 49 bytes, so a longer payload is cut to its description, while a
  // shorter one gives no record and is refused.
  const auto record = VariableDescription::FromBytes(
      std::span<const uint8_t>(payload).first(std::min(payload.size(), VariableDescription::kSize)));
  uint8_t status = kOfferRefused;
  const bool accepted = image && record && ImageOfferVariable(*image, record->folder, payload, record->name, &status);
  if (accepted) {
    exchange_.kind = EntryExchange::kVariableOffered;
    exchange_.folder = record->folder;
    exchange_.name = record->name;
    exchange_.record.assign(payload.begin(), payload.begin() + VariableDescription::kSize);
  }
  // The status goes into the first value for an accepted offer and into the second for a refused
  // one, because the same number means different things: (1, 0) says the variable exists, (0, 1)
  // says there is no memory for it.
  SendStatusPair(accepted ? status : 0, accepted ? 0 : status);
}

void SimulatedHandheld::OnCreateFolder(const LinkFramedPacket& packet) {
  VirtualImage* image = memory_->EntryImage();
  const bool created = image && !assumptions_.refuseFolderNames &&
                       ImageCreateFolder(*image, FieldText(Payload(packet), 0)) == kMcsOk;
  SendStatusPair(0, created ? 0 : 1);
}

void SimulatedHandheld::OnListStorage(const LinkFramedPacket& packet) {
  VirtualImage* image = memory_->EntryImage();
  const std::string path = PathOf(Payload(packet));
  std::vector<uint8_t> records;
  auto add = [&](const std::string& name, uint32_t size, char kind) {
    // The length has a single byte. A longer name is left out, since a wrapped length would make a
    // reader lose its place in the records that follow.
    if (name.size() > 255) return;
    records.push_back(static_cast<uint8_t>(name.size()));
    records.insert(records.end(), name.begin(), name.end());
    PutBe32(records, size);
    records.push_back(static_cast<uint8_t>(kind));
  };
  if (image) {
    McsStoreLock lock;
    if (path.empty()) {
      for (const auto& document : image->Documents()) add(document->Name(), 0, kStorageKindFolder);
    } else if (const NbkDocument* direct = DirectFolder(*image, path)) {
      // The add-in folders list their members by their bare names.
      const char kind = path == SimImageMemory::kApplicationsFolder ? kStorageKindAddIn : kStorageKindDocument;
      for (const auto& member : direct->members) add(member->Name(), member->size, kind);
    } else if (const NbkDocument* document = image->FindDocument(path)) {
      // Names carry the document's path here, unlike in a direct folder: member M of A.NBK is
      // listed as A.NBK\M. A path that matches nothing gives no rows rather than a refusal.
      for (const auto& member : document->members) add(path + "\\" + member->Name(), member->size, kStorageKindDocument);
    }
  }
  if (assumptions_.listingBytes) records = *assumptions_.listingBytes;
  LinkFramedPacket listing = LinkFramedPacket::CommandPacket(send_, kLinkCmdStorageListing);
  listing.AppendEscapedWord(0);
  listing.AppendEscapedWord(0);
  if (SendAndAwaitAck(std::move(listing))) SendTransfer(records);
}

void SimulatedHandheld::OnRequestEntry(const LinkFramedPacket& packet) {
  exchange_ = {};
  exchange_.path = PathOf(Payload(packet));
  VirtualImage* image = memory_->EntryImage();
  bool found = false;
  if (image) {
    McsStoreLock lock;
    found = ImageDescribeDocument(*image, exchange_.path, &exchange_.record);
    if (const NbkMember* member = found ? nullptr : DirectMember(*image, exchange_.path)) {
      exchange_.record = StorageEntryHeader{member->size, kStorageKindDocument,
                                            (member->attributes & kNbkReadOnlyAttribute) != 0, true, exchange_.path}
                             .ToBytes();
      found = true;
    }
  }
  if (found && !assumptions_.describedName.empty()) {
    // The header is rebuilt rather than patched because its length depends on the name.
    // exchange_.path keeps the requested path, so the data sent later is still that of the entry
    // asked for.
    StorageEntryHeader other = *StorageEntryHeader::FromBytes(exchange_.record);
    other.name = assumptions_.describedName;
    exchange_.record = other.ToBytes();
  }
  if (found) exchange_.kind = EntryExchange::kDescribed;
  SendStatusPair(found ? 0 : 1, 0);
}

// Treats three cases apart: a folder is created at once, an entry with data is noted until
// OnTransferReceived writes it, and a new empty entry is written here and marked so that
// OnStatusWord can take it back.
void SimulatedHandheld::OnEntryHeader(const LinkFramedPacket& packet) {
  const std::vector<uint8_t> payload = Payload(packet);
  exchange_ = {};
  VirtualImage* image = memory_->EntryImage();
  const auto header = StorageEntryHeader::FromBytes(payload);
  if (!image || !header) {
    SendStatusPair(0, kOfferRefused);
    return;
  }
  if (header->kind == kStorageKindFolder) {
    int created = -1;
    if (!assumptions_.refuseFolderNames) {
      McsStoreLock lock;
      created = ImageCreateDocument(*image, header->name);
    }
    SendStatusPair(0, created == 0 ? 0 : 1);
    return;
  }
  std::string folder, name;
  SplitPath(header->name, &folder, &name);
  uint8_t status = kOfferRefused;
  bool accepted = false;
  {
    McsStoreLock lock;
    // The handheld's own folders are always there, even before anything was put into them.
    if ((folder == SimImageMemory::kApplicationsFolder || folder == SimImageMemory::kLanguagesFolder) &&
        !image->FindDocument(folder.c_str())) {
      image->CreateDocument(folder.c_str());
    }
    if (DirectFolder(*image, folder)) {
      const NbkMember* member = DirectMember(*image, header->name);
      accepted = true;
      // A missing member gives 0, an existing one 1 and a read-only one 3, which is the exists and
      // locked flags together. All three accept the offer: the conflict is reported, not decided,
      // here.
      status = !member ? kOfferFree : (member->attributes & kNbkReadOnlyAttribute) ? kOfferLocked : kOfferExists;
      if (header->size == 0 && !member) exchange_.createdEmpty = WriteDirectMember(*image, folder, name, {}, header->readOnly);
    } else {
      accepted = ImageOfferDocument(*image, folder, payload, name, &status);
      if (accepted && header->size == 0 && status == kOfferFree) {
        // No transfer follows an empty entry: it is written at once.
        exchange_.createdEmpty = ImageWriteDocument(*image, folder, payload, {}, name);
      }
    }
  }
  if (accepted) {
    exchange_.kind = EntryExchange::kEntryOffered;
    exchange_.folder = folder;
    exchange_.name = name;
    exchange_.path = header->name;
    exchange_.record = header->ToBytes();
  }
  SendStatusPair(accepted ? status : 0, accepted ? 0 : status);
}

void SimulatedHandheld::OnStatusWord(uint16_t word) {
  VirtualImage* image = memory_->EntryImage();
  EntryExchange& x = exchange_;
  if (x.kind == EntryExchange::kNone || !image) return;
  if (word == 0xFFFF) {
    // An empty entry was already written when it was offered, so a cancel has to remove it again.
    // createdEmpty is set only where the offer found the name free, so an entry that was there
    // before is not deleted.
    if (x.kind == EntryExchange::kEntryOffered && x.createdEmpty) {
      McsStoreLock lock;
      if (NbkDocument* direct = DirectFolder(*image, x.folder)) {
        std::erase_if(direct->members, [&](const auto& m) { return m->Name() == x.name; });
      } else {
        image->DeleteMember(x.path);
      }
    }
    exchange_ = {};
    SendAbortPacket(kLinkAbortOperation);
    return;
  }
  if (word != 0) return;
  const bool variable = !x.folder.empty() || !x.name.empty();
  switch (x.kind) {
    case EntryExchange::kDescribed: {
      // Set before the packet goes out, so that the next zero word leads to the data. If the
      // packet is not acknowledged, the exchange is dropped.
      x.kind = EntryExchange::kSending;
      const uint16_t code = x.path.empty() ? kLinkCmdVariableDescription : kLinkCmdStorageEntryHeader;
      LinkFramedPacket description = LinkFramedPacket::CommandPacket(send_, code);
      description.AppendEscapedArray(x.record);
      if (!SendAndAwaitAck(std::move(description))) exchange_ = {};
      break;
    }
    case EntryExchange::kSending: {
      // The exchange ends before the transfer starts, so another zero word cannot send the data
      // twice. x refers to exchange_ and is emptied with it, so only done holds the entry from
      // here on.
      EntryExchange done = std::exchange(exchange_, {});
      std::vector<uint8_t> data;
      if (done.path.empty() && variable) {
        if (!ImageReadVariable(*image, done.folder, done.name, &data)) return;
        const auto record = VariableDescription::FromBytes(done.record);
        // A handheld holds its data in its own byte order.
        if (!record ||
            !McsSwapVariableData(done.folder.c_str(), done.name.c_str(), data.data(), record->type, record->size, 0)) {
          SendAbortPacket(kLinkAbortOperation);
          return;
        }
      } else {
        McsStoreLock lock;
        if (!ImageReadDocument(*image, done.path, &data)) {
          const NbkMember* member = DirectMember(*image, done.path);
          if (!member) return;
          // The recorded size can differ from the bytes held, and the smaller of the two keeps the
          // copy within the data: a size of 100 with 60 bytes held sends 60.
          data.assign(member->data.begin(), member->data.begin() + std::min<size_t>(member->size, member->data.size()));
        }
      }
      SendTransfer(data);
      break;
    }
    default:
      break;
  }
}

// Lets a transfer for the applications folder be turned down by its first bytes while it is being
// received. Variables and entries of other folders pass unchecked.
bool SimulatedHandheld::RefusesTransfer() {
  if (exchange_.kind != EntryExchange::kEntryOffered || exchange_.folder != SimImageMemory::kApplicationsFolder) {
    return false;
  }
  const std::string& signature = assumptions_.addInSignature;
  std::lock_guard<std::mutex> guard(mutex_);
  // The size test comes first because the comparison reads as many transfer bytes as the signature
  // has; too few bytes count as a refusal. The cast matters where char is signed: a signature byte
  // 0xE5 would be -27 there and never equal 229.
  return receivingTransfer_ &&
         (transfer_.size() < signature.size() ||
          !std::equal(signature.begin(), signature.end(), transfer_.begin(),
                      [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));
}

void SimulatedHandheld::OnTransferReceived(std::vector<uint8_t> bytes) {
  VirtualImage* image = memory_->EntryImage();
  EntryExchange done = std::exchange(exchange_, {});
  if (!image) return;
  if (done.kind == EntryExchange::kVariableOffered) {
    const auto record = VariableDescription::FromBytes(done.record);
    // The swap below is told the described size, so a buffer of another length is dropped before
    // the swap could run past its end.
    if (!record || bytes.size() != record->size) return;
    if (!McsSwapVariableData(done.folder.c_str(), done.name.c_str(), bytes.data(), record->type, record->size, 1)) {
      return;
    }
    ImageWriteVariable(*image, done.folder, done.record, bytes, done.name);
  } else if (done.kind == EntryExchange::kEntryOffered) {
    McsStoreLock lock;
    const auto header = StorageEntryHeader::FromBytes(done.record);
    if (DirectFolder(*image, done.folder)) {
      WriteDirectMember(*image, done.folder, done.name, bytes, header && header->readOnly);
    } else {
      ImageWriteDocument(*image, done.folder, done.record, bytes, done.name);
    }
  }
}

// Builds handhelds numbered from 1, each with its own image, and plugs each device into the
// backend as "sim:" and its number. The first failed load clears fromFile, so the file is not
// tried again and error is written at most once.
std::unique_ptr<SimulatedHandhelds> MakeSimulatedHandhelds(int n, const std::string& imageFile, std::string* error) {
  auto made = std::make_unique<SimulatedHandhelds>();
  bool fromFile = !imageFile.empty();
  for (int k = 1; k <= n; ++k) {
    auto device = std::make_shared<InProcessUsbDevice>();
    auto handheld = std::make_unique<SimulatedHandheld>(device);
    {
      VirtualImage& image = handheld->OwnMemory().Image();
      McsStoreLock lock;
      if (fromFile) {
        McsImageSelection keep;  // loading leaves the image current
        if (image.LoadFromFile(imageFile.c_str()) != 1) {
          // A failed load leaves the image reset: this and the later handhelds start empty.
          fromFile = false;
          if (error) {
            std::FILE* file = std::fopen(imageFile.c_str(), "rb");
            const bool opens = file != nullptr;
            if (file) std::fclose(file);
            *error = "The simulated handhelds start empty: \"" + imageFile + "\" " +
                     (opens ? "is not a virtual handheld file, or is damaged." : "cannot be opened.");
          }
        }
      }
      // WriteDirectMember does not make folders, so this one has to exist before tbname is written
      // into it.
      image.CreateDocument(SimImageMemory::kLanguagesFolder);
      const std::string name = "Simulated " + std::to_string(k);
      std::vector<uint8_t> file(name.begin(), name.end());
      // The stored name ends in a zero byte, so "Simulated 1" takes 12 bytes.
      file.push_back(0);
      WriteDirectMember(image, SimImageMemory::kLanguagesFolder, "tbname", file, false);
    }
    made->backend.Plug("sim:" + std::to_string(k), device);
    made->handhelds.push_back(std::move(handheld));
  }
  return made;
}
