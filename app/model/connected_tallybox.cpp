// A connected handheld's connection, disconnection and its own name.
#include <string>

#include "app/model/item_kinds.h"
#include "app/model/item_names.h"
#include "link/link_session.h"
#include "link/store_records.h"

namespace {

constexpr const char* kNameFolder = "resources";
constexpr const char* kNameFile = "tbname";

// The folder of the name file under the storage area, made for one read or write and never
// shown: it is not a child of the area.
ItemHandle NameFolder(const ItemHandle& storage) {
  if (!storage) return {};
  ItemHandle folder(new HandheldFolderItem(storage->Document(), storage.get(), kNameFolder, nullptr));
  return folder;
}

}  // namespace

bool ConnectedTallyboxItem::Connect() {
  if (!source_) return false;
  // A session starts its keep-alive with its handshake; any other source only connects.
  auto* session = dynamic_cast<LinkSession*>(source_.get());
  if (!(session ? session->Start() : source_->Connect())) return false;
  connectedOnce_ = true;
  ItemHandle keep(this);
  Populate();

  ItemHandle folder = NameFolder(storage_);
  bool named = false;
  if (folder) {
    ItemHandle file(new HandheldEntryItem(Document(), folder.get(), kNameFile, nullptr));
    ByteVector bytes;
    if (file->ReadEntry(nullptr, &bytes)) {
      // The text up to its zero byte; a file without one is the text whole.
      std::string name(bytes.begin(), bytes.end());
      name.resize(std::min(name.size(), name.find('\0')));
      if (!name.empty()) SetDisplayName(name);
      named = true;
    }
  }
  if (!named) Notify(ItemEvent::kNameReadFailed);
  Notify(ItemEvent::kConnected);
  Notify(ItemEvent::kCheckVersion);
  Notify(ItemEvent::kChanged);
  return IsConnected();
}

bool ConnectedTallyboxItem::Disconnect() {
  if (connectedOnce_) {
    connectedOnce_ = false;
    Notify(ItemEvent::kDisconnected);
  }
  if (!source_ || !source_->IsConnected()) return false;
  return source_->Disconnect();
}

bool ConnectedTallyboxItem::CheckRename(const std::string& name) {
  return ExchangeCheckHandheldName(name) && ExchangeCheckNameLength(*this, name);
}

bool ConnectedTallyboxItem::Rename(const std::string& name) {
  ItemHandle keep(this);
  Populate();
  ItemHandle folder = NameFolder(storage_);
  if (!folder) return false;
  StorageEntryHeader header;
  header.size = static_cast<uint32_t>(name.size() + 1);
  header.kind = kStorageKindDocument;
  header.readOnly = false;
  header.isFile = true;
  header.name = std::string(kNameFolder) + "\\" + kNameFile;
  ByteVector data(name.begin(), name.end());
  data.push_back(0);
  if (!folder->WriteEntry(nullptr, header.ToBytes(), data, kNameFile)) return false;
  SetDisplayName(name);
  return true;
}
