// New virtual handheld files, the active image and Import.
#include "app/model/item_commands.h"

#include <algorithm>
#include <filesystem>

#include "app/model/computer_copies.h"
#include "app/model/exchange_document.h"
#include "app/model/exchange_item.h"
#include "app/model/home_folder.h"
#include "app/model/item_names.h"
#include "app/model/exchange_prompts.h"
#include "app/model/settings.h"
#include "app/model/transfers.h"
#include "platform/wildcard.h"

ItemHandle ExchangeNewVirtualTallybox(const ItemHandle& folder) {
  if (!folder) return {};
  const std::string path = ExchangeUniquePath(folder->GetPath() + "/New Virtual Tallybox.vtb", ".vtb");
  // The file source writes only a file it could load: the new handheld starts as a file.
  if (!ExchangeWriteEmptyImage(path)) return {};
  ItemHandle item = folder->CreateChild(path.substr(path.find_last_of('/') + 1));
  if (!item) return {};
  folder->Notify(ItemEvent::kChildrenChanged);
  item->SaveChanges();
  item->Notify(ItemEvent::kShowRow);
  item->Notify(ItemEvent::kSelectRow);
  return item;
}

bool ExchangeCanSetActiveImage(const ItemHandle& item) { return item && !ExchangeIsLastDocument(item->GetPath()); }

bool ExchangeActivateDocument(TLExchangeDocument& document, const std::string& path) {
  if (path.empty() || ExchangeIsLastDocument(path)) return false;
  const ItemHandle item = document.FindItemForPath(path);
  if (!item) return false;
  document.SetActiveImage(item);
  return true;
}

ImportChooser ExchangeImportChooserFor(int kind) {
  switch (static_cast<ExchangeItemKind>(kind)) {
    case ExchangeItemKind::ConnectedTallybox:
    case ExchangeItemKind::VirtualTallybox:
      return ImportChooser::ExportedData;
    case ExchangeItemKind::AssistantFolder:
      return ImportChooser::ImportData;
    case ExchangeItemKind::ComputerFolder:
    case ExchangeItemKind::ComputerPathFolder:
      return ImportChooser::ImageFile;
    default:
      return ImportChooser::None;
  }
}

std::string ExchangeAcceptImportPath(ImportChooser chooser, const std::string& path) {
  const std::string name = path.substr(path.find_last_of('/') + 1);
  const char* patterns = nullptr;
  switch (chooser) {
    case ImportChooser::ExportedData: patterns = "*.xtb"; break;
    case ImportChooser::ImportData: patterns = "*.xtb;*.mcs;*.fls"; break;
    case ImportChooser::ImageFile: patterns = "*.mcs;*.fls;*.vtb"; break;
    case ImportChooser::None: return {};
  }
  return WildcardMatchList(name, patterns) ? path : std::string();
}

bool ExchangeImportInto(TLExchangeDocument& document, const ItemHandle& target, const std::string& path) {
  if (!target || path.empty()) return false;
  const ItemHandle item = document.FindItemForPath(path);
  // A file that does not read says why before anything is copied: no copy of it is left
  // behind to be chosen later (a damaged backup among the backups).
  return item && item->CheckReadable() && document.CopyItemTo(item, target, false);
}

namespace {

bool IsComputerFolder(const ItemHandle& item) {
  return item && item->GetKind() == static_cast<int>(ExchangeItemKind::ComputerFolder);
}

// Removes everything inside a folder of the computer; symbolic links go, not what they name.
void EmptyHostFolder(const std::string& path) {
  std::error_code error;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(path, error)) {
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

}  // namespace

bool ExchangeSomeFolderHasContents(const std::vector<ItemHandle>& items) {
  return std::any_of(items.begin(), items.end(), [](const ItemHandle& item) {
    std::error_code error;
    return IsComputerFolder(item) && !std::filesystem::is_empty(item->GetPath(), error) && !error;
  });
}

int ExchangeDeleteItems(const std::vector<ItemHandle>& items, const ItemHandle& container, bool contentsToo) {
  int deleted = 0;
  for (const ItemHandle& item : items) {
    if (!item || !item->CanDelete()) continue;
    if (contentsToo && IsComputerFolder(item)) EmptyHostFolder(item->GetPath());
    if (!item->Delete()) continue;
    ExchangeItem::RemoveFromParent(item);
    ++deleted;
  }
  if (container) container->SaveChanges();
  return deleted;
}

ItemHandle ExchangeNewFolder(const ItemHandle& parent, const std::string& enteredName) {
  if (!parent) return {};
  const std::string stored = enteredName + parent->GetFolderNameSuffix();
  if (parent->FindChild(stored)) {
    if (ExchangePrompts* prompts = ExchangeCurrentPrompts()) {
      prompts->ShowErrorText("Error", "Folder " + enteredName + " already exists\n", true);
    }
    return {};
  }
  ItemHandle folder = ExchangeCreateFolderItem(nullptr, *parent, stored);
  if (folder) {
    parent->Notify(ItemEvent::kChildrenChanged);
    parent->SaveChanges();
  }
  return folder;
}

void ExchangeDisconnectItems(const std::vector<ItemHandle>& items) {
  for (const ItemHandle& item : items) {
    if (item) item->Disconnect();
  }
}

int ExchangeDeleteImageFiles(const std::vector<ItemHandle>& items) {
  int deleted = 0;
  for (const ItemHandle& item : items) {
    if (!item || item->GetKind() != static_cast<int>(ExchangeItemKind::Image)) continue;
    // An image is named by its full path and has no path of its own, so the folder's store
    // cannot find its file: the image deletes it itself.
    if (!item->Delete()) continue;
    ExchangeItem::RemoveFromParent(item);
    ++deleted;
  }
  return deleted;
}
