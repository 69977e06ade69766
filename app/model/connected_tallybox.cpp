// A connected handheld: its connection (its name read from the name file "resources\tbname"),
// disconnection, rename (the name file written), pastes of add-ins, its add-in lists and the
// erase of all its data.
#include <algorithm>
#include <string>
#include <vector>

#include "app/model/conflicts.h"
#include "app/model/item_kinds.h"
#include "app/model/item_names.h"
#include "app/model/transfers.h"
#include "link/link_session.h"
#include "link/store_records.h"

namespace {

// The handheld keeps its own name as the file "tbname" in its storage folder "resources".
constexpr const char* kNameFolder = "resources";
constexpr const char* kNameFile = "tbname";
constexpr size_t kMaxHandheldName = 90;

}  // namespace

bool ConnectedTallyboxItem::Connect() {
  if (!source_) return false;
  // A session starts its keep-alive with its handshake; any other source only connects.
  auto* session = dynamic_cast<LinkSession*>(source_.get());
  if (!(session ? session->Start() : source_->Connect())) return false;
  ItemHandle keep(this);
  connectedOnce_ = true;
  Populate();
  ByteVector data;
  bool named = false;
  if (storage_) {
    // Items of their own for the read, never shown: the name file is no entry of the lists.
    ItemHandle folder(new HandheldFolderItem(Document(), storage_.get(), kNameFolder, Glyphs()));
    ItemHandle file(new HandheldEntryItem(Document(), folder.get(), kNameFile, Glyphs()));
    named = file->ReadEntry(nullptr, &data);
  }
  if (named) {
    // Up to the first zero byte, and no longer than a name may be.
    std::string name(data.begin(), data.end());
    name = name.substr(0, std::min(name.find('\0'), kMaxHandheldName));
    if (!name.empty()) SetDisplayName(name);
  } else {
    Notify(ItemEvent::kNameReadFailed);
  }
  Notify(ItemEvent::kConnected);
  Notify(ItemEvent::kCheckVersion);
  Notify(ItemEvent::kChanged);
  return IsConnected();
}

bool ConnectedTallyboxItem::Disconnect() {
  if (connectedOnce_) {
    Notify(ItemEvent::kDisconnected);
    connectedOnce_ = false;
  }
  if (!source_ || !source_->IsConnected()) return false;
  const bool done = source_->Disconnect();
  DropContents();
  return done;
}

void ConnectedTallyboxItem::DropContents() {
  ItemHandle keep(this);
  ItemHandle selected = GetSelectedItem();
  if (selected && (selected.get() == this || IsAncestorOf(selected))) Notify(ItemEvent::kSelectNode);
  for (ItemHandle* item : {&storage_, &mainMemory_, &applications_, &languages_}) {
    if (!*item) continue;
    (*item)->Notify(ItemEvent::kDiscarded);
    RemoveChild(*item);
    item->Reset();
  }
  // Read again, areas and lists made anew, when it connects again.
  ResetChildrenRead();
  Notify(ItemEvent::kChanged);
}

std::string ConnectedTallyboxItem::GetColumnText(int column) {
  if (column == 3 && !IsConnected()) return "Disconnected";
  return HandheldPlaceItem::GetColumnText(column);
}

bool ConnectedTallyboxItem::IsConnected() { return source_ && source_->IsConnected(); }

bool ConnectedTallyboxItem::CanAccept(const ItemHandle& item) {
  return item && ExchangeCanAccept(Receiver::ConnectedHandheld, *this, *item);
}

bool ConnectedTallyboxItem::PasteCopy(LinkOperationDialog* dialog, const ItemHandle& source) {
  if (!source) return false;
  if (NeedsPopulate()) Populate();
  switch (static_cast<ExchangeItemKind>(source->GetKind())) {
    case ExchangeItemKind::HandheldAddinApplication:
    case ExchangeItemKind::AddinApplicationFile:
      if (applications_) return applications_->PasteCopy(dialog, source);
      break;
    case ExchangeItemKind::HandheldAddinLanguage:
    case ExchangeItemKind::AddinLanguageFile:
      if (languages_) return languages_->PasteCopy(dialog, source);
      break;
    default:
      break;
  }
  return HandheldPlaceItem::PasteCopy(dialog, source);
}

bool ConnectedTallyboxItem::CheckRename(const std::string& name) {
  return ExchangeCheckHandheldName(name) && ExchangeCheckNameLength(*this, name);
}

bool ConnectedTallyboxItem::Rename(const std::string& name) {
  if (NeedsPopulate()) Populate();
  if (!storage_ || name.size() > kMaxHandheldName) return false;
  ItemHandle keep(this);
  ItemHandle folder(new HandheldFolderItem(Document(), storage_.get(), kNameFolder, Glyphs()));
  StorageEntryHeader header;
  header.size = static_cast<uint32_t>(name.size() + 1);
  header.kind = kStorageKindDocument;
  header.name = std::string(kNameFolder) + "\\" + kNameFile;
  ByteVector data(name.begin(), name.end());
  data.push_back(0);
  ConflictScope quiet(true);
  if (!folder->WriteEntry(nullptr, header.ToBytes(), data, kNameFile)) return false;
  SetDisplayName(name);
  return true;
}

void ConnectedTallyboxItem::Populate() {
  if (!IsConnected()) {
    NotifyChildren(ItemEvent::kChildrenListed);
    return;
  }
  const bool first = NeedsPopulate();
  HandheldPlaceItem::Populate();
  if (!first || !IsSystemVersion3OrLater() || !storage_) return;
  ItemHandle storage = storage_;
  auto list = [this, &storage](bool languages) {
    ItemHandle item(new AddinListItem(Document(), this, Glyphs(), languages, storage));
    AddExistingChild(item, true, false);
    item->EnsurePlaceholder();
    return item;
  };
  applications_ = list(false);
  languages_ = list(true);
}

void ConnectedTallyboxItem::EraseAllData() {
  if (!source_ || !source_->EraseAllData()) return;
  ItemHandle keep(this);
  ItemHandle selected = GetSelectedItem();
  if (selected && (selected.get() == this || IsAncestorOf(selected))) Notify(ItemEvent::kSelectNode);
  // The handheld holds nothing of what the lists showed: they are read again when opened.
  for (const ItemHandle& item : {storage_, mainMemory_, applications_, languages_}) {
    if (!item) continue;
    item->Notify(ItemEvent::kDiscarded);
    RemoveChild(item);
    const std::vector<ItemHandle> children = item->Children();
    for (const ItemHandle& child : children) {
      if (child != item->Placeholder()) item->RemoveChild(child);
    }
    item->ResetChildrenRead();
    item->EnsurePlaceholder();
    AddExistingChild(item, true, false);
  }
}

void ConnectedTallyboxItem::PutAddInsFirst() {
  if (source_) source_->PutAddInsFirst();
}

