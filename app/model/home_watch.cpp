// The home folder's watch and the change records the Computer root's items answer.
#include "app/model/home_watch.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <filesystem>
#include <vector>

#include "app/model/conflicts.h"
#include "app/model/exchange_document.h"
#include "app/model/exchange_item.h"
#include "app/model/home_folder.h"
#include "app/model/item_kinds.h"
#include "app/model/item_names.h"
#include "app/model/settings.h"

namespace {

std::string FolderPart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NamePart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Extension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

bool IsFolderOnDisk(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

bool IsKind(ExchangeItem& item, ExchangeItemKind kind) { return item.GetKind() == static_cast<int>(kind); }

// The kinds of files the home folder shows: their names are shown without the extension.
bool IsManagedFileKind(ExchangeItem& item) {
  return IsKind(item, ExchangeItemKind::VirtualTallybox) || IsKind(item, ExchangeItemKind::ExportedData) ||
         IsKind(item, ExchangeItemKind::AddinApplicationFile) || IsKind(item, ExchangeItemKind::AddinLanguageFile);
}

bool IsComputerFolder(ExchangeItem& item) {
  return IsKind(item, ExchangeItemKind::ComputerFolder) || IsKind(item, ExchangeItemKind::ComputerPathFolder);
}

}  // namespace

HomeFolderWatch::HomeFolderWatch(TLExchangeDocument& document) : document_(document) {
  if (QCoreApplication::instance() && watch_.Descriptor() >= 0) {
    notifier_ = std::make_unique<QSocketNotifier>(watch_.Descriptor(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { ReadPending(); });
  }
}

HomeFolderWatch::~HomeFolderWatch() = default;

bool HomeFolderWatch::WatchFolder(const std::string& path) { return watch_.Watch(path); }

void HomeFolderWatch::ReadPending() {
  for (const FolderEvent& event : watch_.ReadEvents()) OnHomeFolderChange(event);
}

bool HomeFolderWatch::IsInside(const std::string& path) const {
  const std::string& home = watch_.Root();
  if (home.empty() || path.size() <= home.size() || path.compare(0, home.size(), home) != 0) return false;
  return home == "/" || path[home.size()] == '/';
}

void HomeFolderWatch::OnHomeFolderChange(const FolderEvent& event) {
  if (event.change == FolderChange::Rescan) {
    Rescan();
    return;
  }
  if (event.change == FolderChange::Renamed) {
    // A rename from outside into the folder is a creation; one whose old path lay inside it
    // is a rename, wherever it went.
    if (IsInside(event.path)) {
      OnHomeItemRenamed(event.path, event.newPath);
    } else if (IsInside(event.newPath)) {
      OnHomeItemCreated(event.newPath);
    }
    return;
  }
  if (!IsInside(event.path)) return;
  switch (event.change) {
    case FolderChange::Created:
      OnHomeItemCreated(event.path);
      break;
    case FolderChange::FolderCreated:
      OnHomeFolderCreated(event.path);
      break;
    case FolderChange::Updated:
      OnHomeItemUpdated(event.path);
      break;
    case FolderChange::Deleted:
    case FolderChange::FolderRemoved:
      OnHomeItemDeleted(event.path);
      break;
    default:
      break;
  }
}

ItemHandle HomeFolderWatch::FindItem(const std::string& path) {
  const ItemHandle& root = document_.ComputerRoot();
  if (!root || path.empty()) return {};
  if (root->NeedsPopulate()) root->Populate();
  ItemPathFinder finder(path);
  finder.Run(*root);
  return finder.Item();
}

void HomeFolderWatch::Create(const std::string& path, bool folder) {
  const ItemHandle parent = FindItem(FolderPart(path));
  const std::string name = NamePart(path);
  if (!parent || parent->FindChild(name)) return;
  if (!parent->CreateChild(name)) return;
  if (folder) parent->Notify(ItemEvent::kChildrenChanged);
}

void HomeFolderWatch::OnHomeItemCreated(const std::string& path) {
  // Other new files are none of the program's business.
  const bool folder = IsFolderOnDisk(path);
  if (folder || ExchangeIsManagedFile(NamePart(path))) Create(path, folder);
}

void HomeFolderWatch::OnHomeFolderCreated(const std::string& path) { Create(path, true); }

void HomeFolderWatch::OnHomeItemUpdated(const std::string& path) {
  const ItemHandle item = FindItem(path);
  if (!item) return;
  item->SaveChanges();
  item->Notify(ItemEvent::kChanged);
}

void HomeFolderWatch::OnHomeItemDeleted(const std::string& path) {
  ExchangeItem::RemoveFromParent(FindItem(path));
}

void HomeFolderWatch::OnHomeItemRenamed(const std::string& oldPath, const std::string& newPath) {
  const ItemHandle item = FindItem(oldPath);
  if (!item) {
    // A file the tree does not show took a name it would show (a save's temporary file put
    // in place, "notes.txt" renamed "notes.vtb"): a creation, which finds an item already
    // there when the name had one.
    if (IsInside(newPath)) OnHomeItemCreated(newPath);
    return;
  }
  const bool fileKind = IsManagedFileKind(*item);
  const std::string name = NamePart(newPath);
  if (IsKind(*item, ExchangeItemKind::VirtualTallybox) && ExchangeIsLastDocument(oldPath)) {
    WriteLastDocumentPath(newPath);
  }
  if (fileKind) {
    if (DataSource* source = item->GetSource()) source->Rename(newPath);
  }
  if (!IsKind(*item, ExchangeItemKind::ComputerPathFolder)) {
    if (!IsInside(newPath)) {
      ExchangeItem::RemoveFromParent(item);
      return;
    }
    // An item is named under its parent: one that went to another folder, or whose file is of
    // another kind now, is made again where it is.
    if (FolderPart(newPath) != FolderPart(oldPath) ||
        (fileKind && Extension(NamePart(oldPath)) != Extension(name))) {
      ExchangeItem::RemoveFromParent(item);
      OnHomeItemCreated(newPath);
      return;
    }
  }
  const size_t dot = name.find_last_of('.');
  const std::string display = fileKind && dot != std::string::npos && dot != 0 ? name.substr(0, dot) : name;
  item->SetName(IsKind(*item, ExchangeItemKind::ComputerPathFolder) ? newPath : name);
  item->SetDisplayName(ExchangeHostDisplayText(display));
  item->Notify(ItemEvent::kChanged);
}

void HomeFolderWatch::Rescan() {
  const ItemHandle& root = document_.ComputerRoot();
  if (!root) return;
  if (root->NeedsPopulate()) root->Populate();
  const ItemHandle home = root->FindChildOfKind(ExchangeItemKind::ComputerPathFolder);
  if (!home) return;
  // Folder by folder without recursion; only folders that had read their children, so that
  // nothing the user never opened is read now.
  std::vector<ItemHandle> folders{home};
  home->ResetChildrenRead();
  while (!folders.empty()) {
    const ItemHandle folder = std::move(folders.back());
    folders.pop_back();
    const std::vector<ItemHandle> children = folder->Children();
    for (const ItemHandle& child : children) {
      const std::string path = child->GetPath();
      if (!path.empty() && !Exists(path)) ExchangeItem::RemoveFromParent(child);
    }
    if (folder->NeedsPopulate()) {
      folder->Populate();
      folder->Notify(ItemEvent::kChildrenChanged);
    }
    for (const ItemHandle& child : folder->Children()) {
      if (IsComputerFolder(*child) && !child->NeedsPopulate()) {
        child->ResetChildrenRead();
        folders.push_back(child);
      }
    }
  }
}

std::string ExchangeMakeHomeFolder(const std::string& path) {
  if (path.empty() || path.front() != '/') return "not a full path";
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return {};
  if (std::filesystem::exists(path, error)) return "not a folder";
  std::filesystem::create_directories(path, error);
  if (error) return error.message();
  return std::filesystem::is_directory(path, error) ? std::string() : std::string("not a folder");
}

bool ExchangeChangeHomeFolder(TLExchangeDocument& document, HomeFolderWatch* watch, const std::string& chosen) {
  std::string path = chosen;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) return false;
  {
    ProfileString setting("Settings", "App", kSettingHomeFolder, false);
    if (setting.Value() == path) return false;
    // A folder that is not there yet is made; what cannot be made, or is no folder, is refused
    // before it is stored.
    const std::string problem = ExchangeMakeHomeFolder(path);
    if (!problem.empty()) {
      ExchangeShowError("Error", "Unable to use " + path + " as the home folder: " + problem, false);
      return false;
    }
    setting = path;
  }
  const ItemHandle& root = document.ComputerRoot();
  if (root) {
    if (root->NeedsPopulate()) root->Populate();
    if (const ItemHandle old = root->FindChildOfKind(ExchangeItemKind::ComputerPathFolder)) {
      old->Notify(ItemEvent::kDiscarded);
      ExchangeItem::RemoveFromParent(old);
      // Items of the old tree held elsewhere (a pending set) must not point at it.
      old->DetachChildren();
    }
    // A new item rather than the old one renamed: the folder's source names new sub-folders
    // in the folder it was made for.
    ItemHandle home(new ComputerPathFolderItem(&document, root.get(), path, root->Glyphs()));
    home->SetDisplayName(ExchangeHostDisplayText(path == "/" ? path : NamePart(path)));
    root->AddExistingChild(home, true, false);
    home->ResetChildrenRead();
    home->Populate();
    home->Notify(ItemEvent::kChildrenChanged);
    home->Notify(ItemEvent::kReveal);
  }
  if (watch) watch->WatchFolder(path);
  return true;
}
