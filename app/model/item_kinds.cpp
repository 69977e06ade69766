// The kinds of items of the tree of places.
#include "app/model/item_kinds.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/model/computer_copies.h"
#include "app/model/conflicts.h"
#include "app/model/exchange_document.h"
#include "app/model/exchange_prompts.h"
#include "app/model/home_folder.h"
#include "app/model/item_names.h"
#include "app/model/transfers.h"
#include "app/model/settings.h"
#include "link/computer_sources.h"
#include "link/store_records.h"
#include "link/virtual_image_source.h"
#include "numtext/mbtext.h"
#include "numtext/prgtext.h"
#include "numtext/tokreader.h"
#include "platform/wildcard.h"

namespace {

// The Size and Attributes columns of a file of the computer: its size as the handheld side
// writes sizes, and "Read-only" when the user may not write it.
std::string ComputerFileColumnText(const std::string& path, int column) {
  struct stat info {};
  // stat follows symbolic links, so the size is that of the file a link names. An empty path or a
  // file that has gone gives an empty column instead of an error.
  if (path.empty() || stat(path.c_str(), &info) != 0) return {};
  if (column == 2) return FormatSize(static_cast<uint64_t>(info.st_size));
  if (column == 3 && access(path.c_str(), W_OK) != 0) return "Read-only";
  return {};
}

}  // namespace

namespace {

// A factory from a function.
template <class Make>
class MakeFactory : public ChildFactory {
 public:
  // The callable is kept by value under its own type, so a lambda passes without a std::function.
  // Create is const and calls it through a const member, so a lambda declared mutable would not
  // compile here.
  explicit MakeFactory(Make make) : make_(std::move(make)) {}
  ItemHandle Create(TLExchangeDocument* document, ExchangeItem* parent, const std::string& name,
                    HhFontLibrary* glyphs) const override {
    return make_(document, parent, name, glyphs);
  }

 private:
  Make make_;
};

template <class Kind>
ItemHandle MakeNamed(TLExchangeDocument* d, ExchangeItem* p, const std::string& name, HhFontLibrary* g,
                     const std::string& display) {
  // The handle takes the first reference at once. Without it, a temporary handle made from the raw
  // pointer while the name is set could drop the count to nothing and delete the item.
  ItemHandle item(new Kind(d, p, name, g));
  item->SetDisplayName(display);
  return item;
}

std::string WithoutExtension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  // A leading dot does not start an extension: "a.b.vtb" gives "a.b", while ".vtb" stays whole
  // instead of becoming an empty name.
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string LastComponent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A stored handheld name as shown: without its extension, its command tokens spelled out.
std::string HandheldDisplayText(const std::string& stored) {
  // A stored name may carry zero bytes after its text, so it is cut at the first one. With no zero
  // byte, find gives npos and substr keeps the whole name.
  const std::string base = WithoutExtension(stored.substr(0, stored.find('\0')));
  if (base.size() >= static_cast<size_t>(kTokBufferSize)) return base;
  std::vector<char> out(kTokBufferSize, '\0');
  int length = 0;
  // A name that cannot be translated, or that translates to nothing, is shown as stored, without
  // its extension, so the tree does not get a blank row for it.
  if (PrgDetokenize(base.c_str(), out.data(), &length) != 0 || length <= 0) return base;
  return std::string(out.data(), static_cast<size_t>(length));
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a directory counts as a directory here.
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool EnsureDirectory(const std::string& path) {
  // The second look covers a directory that something else made between the first look and mkdir:
  // mkdir then fails although the directory is there. mkdir makes the last component alone, so a
  // missing parent gives false.
  return IsDirectory(path) || mkdir(path.c_str(), 0777) == 0 || IsDirectory(path);
}

// A name that stays inside the folder it is joined to.
bool IsPlainName(const std::string& name) {
  // The zero byte is refused because c_str() calls end at it: a name of "a", a zero byte and "b"
  // would reach the system as "a", another file than the one the item is named after.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Looks at the direct parent alone. An item without a parent is not in the folder.
bool InAssistantFolder(ExchangeItem& item) {
  return item.Parent() && item.Parent()->GetKind() == static_cast<int>(ExchangeItemKind::AssistantFolder);
}

// The provider answers which menu belongs to an area, its folders and its entries, so one folder
// or entry class can serve under several kinds of places. A result of 0 is also what those items
// return when they have no provider.
class AreaMenus : public ItemMenuProvider {
 public:
  int AreaMenu(bool) const override { return ItemMenu::kArea; }
  int FolderMenu(bool readOnly) const override {
    return readOnly ? ItemMenu::kAreaFolderReadOnly : ItemMenu::kAreaFolder;
  }
  int EntryMenu(bool readOnly) const override { return readOnly ? ItemMenu::kAreaEntryReadOnly : ItemMenu::kAreaEntry; }
};

class TallyboxesMenus : public ItemMenuProvider {
 public:
  int AreaMenu(bool) const override { return 0; }
  int FolderMenu(bool) const override { return ItemMenu::kTallyboxesFolder; }
  int EntryMenu(bool) const override { return 0; }
};

class AssistantMenus : public ItemMenuProvider {
 public:
  int AreaMenu(bool) const override { return ItemMenu::kAssistant; }
  int FolderMenu(bool) const override { return 0; }
  int EntryMenu(bool readOnly) const override { return readOnly ? 0 : ItemMenu::kAssistantFile; }
};

// Replaces the area's own menu and inherits the other two, so folders and entries below an image
// get the same menus as those below a handheld area.
class ImageMenus : public AreaMenus {
 public:
  int AreaMenu(bool) const override { return ItemMenu::kImage; }
};

// The providers hold no state and live as long as the program, so items hand out their addresses
// and nobody owns or frees them.
const AreaMenus kAreaMenus;
const ImageMenus kImageMenus;
const TallyboxesMenus kTallyboxesMenus;
const AssistantMenus kAssistantMenus;

ItemHandle MakeHandheldFolder(TLExchangeDocument* d, ExchangeItem* p, const std::string& name, HhFontLibrary* g) {
  return MakeNamed<HandheldFolderItem>(d, p, name, g, HandheldDisplayText(name));
}

ItemHandle MakeHandheldEntry(TLExchangeDocument* d, ExchangeItem* p, const std::string& name, HhFontLibrary* g) {
  return MakeNamed<HandheldEntryItem>(d, p, name, g, HandheldDisplayText(name));
}

ItemHandle MakeComputerFolder(TLExchangeDocument* d, ExchangeItem* p, const std::string& name, HhFontLibrary* g) {
  return MakeNamed<ComputerFolderItem>(d, p, name, g, ExchangeHostDisplayText(name));
}

// The item keeps the full path as its name and shows the last component: "/home/u/Data" is found
// again under "/home/u/Data" and displayed as "Data". Lookups with FindChild must therefore use
// the full path.
template <class Kind>
ItemHandle MakePathFolder(TLExchangeDocument* d, ExchangeItem* p, const std::string& path, HhFontLibrary* g) {
  ItemHandle item(new Kind(d, p, path, g));
  item->SetDisplayName(ExchangeHostDisplayText(LastComponent(path)));
  return item;
}

}  // namespace

// ---- the roots

TallyboxesRootItem::TallyboxesRootItem(TLExchangeDocument* document, HhFontLibrary* glyphs, std::string home)
    : HubItem(document, nullptr, "Tallyboxes", glyphs), home_(std::move(home)) {
  SetDisplayName("Tallyboxes");
}

// Goes through a copy of the list, whose handles keep the children alive if disconnecting changes
// the list. The result is true whatever the children answer.
bool TallyboxesRootItem::Disconnect() {
  const std::vector<ItemHandle> children = Children();
  for (const ItemHandle& child : children) child->Disconnect();
  return true;
}

// With fewer than two children the answer is false without asking them, so the Handheld Assistant
// folder alone does not make the root connected. From two on, a single child that is not connected
// makes it false.
bool TallyboxesRootItem::IsConnected() {
  if (Children().size() < 2) return false;
  for (const ItemHandle& child : Children()) {
    if (!child->IsConnected()) return false;
  }
  return true;
}

void TallyboxesRootItem::Populate() {
  if (!NeedsPopulate()) {
    NotifyChildren(ItemEvent::kChildrenListed);
    return;
  }
  // Leaving here, or below when the directory cannot be made, skips MarkChildrenRead, so a later
  // Populate tries again.
  if (home_.empty()) return;
  const std::string path = home_ + "/Handheld Assistant";
  if (!EnsureDirectory(path)) return;
  if (!FindChild(path)) {
    // The folder is added without a placeholder and is therefore filled right away. One with a
    // placeholder could wait until it is opened.
    ItemHandle folder = AddChild(path, Glyphs(), MakeFactory(MakePathFolder<AssistantFolderItem>), false, true, false);
    if (folder) folder->Populate();
  }
  MarkChildrenRead();
}

const ItemMenuProvider* TallyboxesRootItem::GetMenuProvider() { return &kTallyboxesMenus; }

ComputerRootItem::ComputerRootItem(TLExchangeDocument* document, HhFontLibrary* glyphs, std::string name,
                                   std::string home)
    : HubItem(document, nullptr, std::move(name), glyphs), home_(std::move(home)) {
  SetDisplayName(GetName());
}

void ComputerRootItem::Populate() {
  if (!NeedsPopulate()) {
    NotifyChildren(ItemEvent::kChildrenListed);
    return;
  }
  // The home folder gets a placeholder and is not read here. Unlike the Tallyboxes root, an empty
  // home still ends with the children marked as read: the root then simply has none.
  if (!home_.empty()) AddChild(home_, Glyphs(), MakeFactory(MakePathFolder<ComputerPathFolderItem>), true, true, false);
  MarkChildrenRead();
}

// Finds or makes the item for a full path, with one folder item per directory. "/home/u/a.vtb"
// splits into "/home/u" and "a.vtb", and "/a.vtb" into "/" and "a.vtb". "/home/u/", or a path
// without a slash, leaves no file part, and the folder item itself is the result.
ItemHandle PathRootItem::CreateChild(const std::string& path) {
  if (path.empty()) return {};
  const size_t slash = path.find_last_of('/');
  const std::string directory = slash == std::string::npos ? path : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string file = slash == std::string::npos ? std::string() : path.substr(slash + 1);
  ItemHandle folder = FindChild(directory);
  HhFontLibrary* glyphs = Document() ? &Document()->RegularFont() : nullptr;
  if (!folder) folder = AddChild(directory, glyphs, MakeFactory(MakePathFolder<ComputerPathFolderItem>), false, false, false);
  if (!folder) return {};
  if (file.empty()) return folder;
  // An image item is named by its full path, so this lookup by short name misses it; the folder's
  // CreateChild then finds it under the full path.
  ItemHandle item = folder->FindChild(file);
  return item ? item : folder->CreateChild(file);
}

// Takes the path of an existing directory, not of a file in it; anything else gives no item.
ItemHandle PackageRootItem::CreateChild(const std::string& path) {
  if (!IsDirectory(path)) return {};
  HhFontLibrary* glyphs = Document() ? &Document()->RegularFont() : nullptr;
  return AddChild(path, glyphs, MakeFactory(MakePathFolder<ComputerPathFolderItem>), false, true, false);
}

void ItemSearch::Run(const ItemHandle& item) {
  // Depth first without recursion; a copy of each child list, as a visit may fill it.
  std::vector<ItemHandle> pending{item};
  while (!pending.empty() && !found_) {
    // The stack holds handles, so an item waiting for its turn stays alive even if a visit to
    // another one takes it out of the tree.
    ItemHandle next = std::move(pending.back());
    pending.pop_back();
    if (!next || !Visit(*next)) continue;
    const std::vector<ItemHandle> children = next->Children();
    // Pushed in reverse so that the first child is popped first: children A, B, C go on as C, B,
    // A, and A is searched with everything below it before B. Of several matches the first in tree
    // order is therefore found.
    for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back(*child);
  }
}

// Returns whether the search goes on into the item's children. Places, areas and the matching
// folder are filled first, since their children may not have been read yet.
bool ItemSearch::Visit(ExchangeItem& item) {
  if (found_) return false;
  const auto kind = static_cast<ExchangeItemKind>(item.GetKind());
  if (kind == ExchangeItemKind::VirtualTallybox) {
    item.Populate();
    return true;
  }
  // Items outside any area (roots, computer folders) have no tag and are gone through.
  const uint32_t tag = item.GetStoreTag();
  // An item of another area is dropped with everything below it, before anything of it is read.
  if (tag != 0 && tag != tag_) return false;
  switch (kind) {
    case ExchangeItemKind::HandheldFolder:
      // Folder and entry names are compared without regard to case. A folder of another name is
      // not filled, which spares reading its entries.
      if (MbStrCompareNoCase(item.GetName().c_str(), folder_.c_str()) != 0) return false;
      item.Populate();
      return true;
    case ExchangeItemKind::HandheldEntry:
      // A match sets found_, which ends the loop in Run. An entry returns false either way, as
      // there is nothing to search below it.
      if (MbStrCompareNoCase(item.GetName().c_str(), entry_.c_str()) == 0) found_ = ItemHandle(&item);
      return false;
    case ExchangeItemKind::AreaRoot:
      item.Populate();
      return true;
    default:
      // These kinds are not filled here, so a computer folder is searched in the children it
      // already has, and files below a folder not yet opened are not reached.
      return true;
  }
}

// ---- handheld areas, folders and entries

HandheldAreaItem::HandheldAreaItem(TLExchangeDocument* document, ExchangeItem* parent, std::string name,
                                   HhFontLibrary* glyphs, std::unique_ptr<DataStore> area)
    : ExchangeItem(document, parent, std::move(name), glyphs), area_(std::move(area)) {
  SetDisplayName(GetName());
}

HandheldAreaItem::~HandheldAreaItem() = default;

std::string HandheldAreaItem::GetColumnText(int column) {
  return column == 0 || column == 1 ? GetDisplayName() : std::string();
}

ItemHandle HandheldAreaItem::CreateChild(const std::string& name) {
  // A reserved name gets no item, so a caller must expect an empty handle. The last argument of
  // AddChild tells whether the area counts the folder as one of the system's.
  if (area_->IsReservedName(name)) return {};
  return AddChild(name, Glyphs(), MakeFactory(MakeHandheldFolder), false, true, area_->IsSystemFolder(name));
}

bool HandheldAreaItem::AcceptsMove(const ItemHandle& item) {
  return item && ExchangeAcceptsMove(Receiver::HandheldArea, *item);
}

bool HandheldAreaItem::PasteCopy(LinkOperationDialog* dialog, const ItemHandle& source) {
  return ExchangePasteOntoArea(dialog, *this, source);
}

int HandheldAreaItem::LoadContextMenu() { return kAreaMenus.AreaMenu(IsReadOnly()); }

bool HandheldAreaItem::CanAccept(const ItemHandle& item) {
  return item && ExchangeCanAccept(Receiver::HandheldArea, *this, *item);
}

const ItemMenuProvider* HandheldAreaItem::GetMenuProvider() { return &kAreaMenus; }

ItemHandle HandheldFolderItem::CreateChild(const std::string& name) {
  return AddChild(name, Glyphs(), MakeFactory(MakeHandheldEntry), false, true, false);
}

// The type text depends on the area the folder lies in, known by the store's tag. A folder whose
// store has neither tag gets an empty column.
std::string HandheldFolderItem::GetColumnText(int column) {
  if (column != 1) return ExchangeItem::GetColumnText(column);
  const uint32_t tag = GetStoreTag();
  if (tag == kTagStorage) return "eNotebook Folder";
  if (tag == kTagMainMemory) return "Other Data Folder";
  return {};
}

bool HandheldFolderItem::CopyTo(LinkOperationDialog* dialog, const ItemHandle& destination) {
  if (!destination) return false;
  // Dropping the last handle deletes an item at once. This one keeps the folder alive until the
  // method returns, even if the copy makes the tree let go of it.
  ItemHandle keep(this);
  // Onto a computer folder or a folder of another area the entries go one by one; an area or
  // an image gets a folder of this one's name.
  const int kind = destination->GetKind();
  if (kind != static_cast<int>(ExchangeItemKind::AreaRoot) && kind != static_cast<int>(ExchangeItemKind::Image)) {
    // The entries exist as items only after the folder has been listed, so it is filled before its
    // children are copied.
    Populate();
    return ExchangeCopyChildren(dialog, *this, destination);
  }
  return ExchangeFolderCopy(*this, dialog, destination);
}

bool HandheldFolderItem::MoveTo(LinkOperationDialog* dialog, const ItemHandle& destination) {
  DataStore* store = GetStore();
  return store && destination && store->MoveFolder({dialog, this}, destination.get());
}

bool HandheldAreaItem::CopyTo(LinkOperationDialog* dialog, const ItemHandle& destination) {
  ItemHandle keep(this);
  // HandheldPlaceItem::Populate adds an area with a placeholder child. It is taken out before the
  // area is listed and its children are handed to the copy.
  if (Placeholder()) RemoveFromParent(Placeholder());
  Populate();
  return ExchangeCopyChildren(dialog, *this, destination);
}

int HandheldFolderItem::LoadContextMenu() {
  const ItemMenuProvider* menus = GetMenuProvider();
  return menus ? menus->FolderMenu(IsReadOnly()) : 0;
}

bool HandheldFolderItem::CanAccept(const ItemHandle& item) {
  return item && ExchangeCanAccept(Receiver::HandheldFolder, *this, *item);
}

bool HandheldFolderItem::CheckRename(const std::string& name) {
  DataStore* store = GetNamingStore();
  return store && store->IsValidName(name);
}

// The limit for a folder's name comes from the parent, while an entry asks its parent's store.
// Without a parent the limit is 0.
int HandheldFolderItem::GetMaxNameLength() { return Parent() ? Parent()->GetMaxFolderNameLength() : 0; }

bool HandheldFolderItem::Delete() { return ExchangeDeleteFolder(*this); }

std::string HandheldEntryItem::GetColumnText(int column) {
  DataStore* store = GetParentStore();
  // Type, size and attributes are worded by the store the entry lies in, from the record kept in
  // the item. Without such a store, and for the other columns, the base class answers.
  if (!store || column < 1 || column > 3) return ExchangeItem::GetColumnText(column);
  if (column == 1) return store->KindText(record_.typeText);
  if (column == 2) return store->SizeText(static_cast<uint32_t>(record_.size));
  return store->AttributeText(record_.attributes);
}

bool HandheldEntryItem::CopyTo(LinkOperationDialog* dialog, const ItemHandle& destination) {
  return ExchangeCopyEntry(dialog, *this, destination);
}

bool HandheldEntryItem::MoveTo(LinkOperationDialog* dialog, const ItemHandle& destination) {
  return ExchangeEntryMove(*this, dialog, destination);
}

int HandheldEntryItem::LoadContextMenu() {
  const ItemMenuProvider* menus = GetMenuProvider();
  return menus ? menus->EntryMenu(IsReadOnly()) : 0;
}

int HandheldEntryItem::GetMaxNameLength() {
  DataStore* store = GetParentStore();
  return store ? store->MaxNameLength() : 0;
}

bool HandheldEntryItem::Delete() { return ExchangeDeleteEntry(*this); }

// ---- handheld places

HandheldPlaceItem::HandheldPlaceItem(TLExchangeDocument* document, ExchangeItem* parent, std::string name,
                                     HhFontLibrary* glyphs, std::shared_ptr<HandheldDataSource> source)
    : ExchangeItem(document, parent, std::move(name), glyphs), source_(std::move(source)) {}

HandheldPlaceItem::~HandheldPlaceItem() = default;

DataSource* HandheldPlaceItem::GetSource() { return source_.get(); }
bool HandheldPlaceItem::CanRenameChildren() { return source_ && source_->CanRename(); }
bool HandheldPlaceItem::IsReadOnly() { return source_ && source_->IsReadOnly(); }
// Together with the next method this splits at version 3: a major version of 2 gives false here
// and true there, 3 gives the reverse. A place without a source counts as version 3 or later in
// both.
bool HandheldPlaceItem::IsSystemVersion3OrLater() { return !source_ || source_->VersionMajor() > 2; }
bool HandheldPlaceItem::IsSystemBeforeVersion3() { return source_ && source_->VersionMajor() < 3; }

void HandheldPlaceItem::SaveChanges() {
  if (source_) source_->Commit();
}

void HandheldPlaceItem::BeginHold() {
  if (source_) source_->BeginHold();
}

void HandheldPlaceItem::EndHold() {
  if (source_) source_->EndHold();
}

void HandheldPlaceItem::Populate() {
  // A place that is not connected is neither read nor marked as read, so the areas are added by a
  // later call once it is connected. The listed event below goes out in either case.
  if (NeedsPopulate() && source_ && IsConnected()) {
    auto area = [this](const std::string& name, std::unique_ptr<DataStore> store) {
      // The lambda takes the store by reference and moves it into the new area item, which owns it
      // from then on. One such factory can therefore make one area: a second call would hand over
      // an empty pointer.
      auto make = [&store](TLExchangeDocument* d, ExchangeItem* p, const std::string& n, HhFontLibrary* g) {
        return ItemHandle(new HandheldAreaItem(d, p, n, g, std::move(store)));
      };
      return AddChild(name, Glyphs(), MakeFactory(make), true, true, false);
    };
    // Both areas are kept as handles besides being children, because pasting and copying below
    // address them by role and not by their place in the list. They stay empty until this has run.
    storage_ = area(GetStorageAreaName(), source_->CreateStorageArea());
    mainMemory_ = area(GetMainMemoryName(), source_->CreateMainMemoryArea());
    MarkChildrenRead();
  }
  NotifyChildren(ItemEvent::kChildrenListed);
}

// The areas must exist before something is pasted, so the place is filled first. Whole places, the
// assistant folder and exported data then distribute their own contents through CopyTo; anything
// else goes to the area that matches it.
bool HandheldPlaceItem::PasteCopy(LinkOperationDialog* dialog, const ItemHandle& source) {
  if (!source) return false;
  ItemHandle keep(this);
  Populate();
  const int kind = source->GetKind();
  if (kind == static_cast<int>(ExchangeItemKind::ConnectedTallybox) ||
      kind == static_cast<int>(ExchangeItemKind::VirtualTallybox) ||
      kind == static_cast<int>(ExchangeItemKind::AssistantFolder) ||
      kind == static_cast<int>(ExchangeItemKind::ExportedData)) {
    return source->CopyTo(dialog, keep);
  }
  if (!storage_ || !mainMemory_) return false;
  ItemHandle area = ExchangeMatchingArea(*storage_, *mainMemory_, *source);
  return area && area->PasteCopy(dialog, source);
}

// Copies folder by folder. Onto another handheld both areas go to their counterparts; onto a
// single area the folders of the matching area go. Other destinations are refused.
bool HandheldPlaceItem::CopyTo(LinkOperationDialog* dialog, const ItemHandle& destination) {
  if (!destination) return false;
  ItemHandle keep(this);
  Populate();
  if (!storage_ || !mainMemory_) return false;
  const int kind = destination->GetKind();
  const bool toPlace = kind == static_cast<int>(ExchangeItemKind::ConnectedTallybox) ||
                       kind == static_cast<int>(ExchangeItemKind::VirtualTallybox);
  if (toPlace) {
    destination->Populate();
    auto* place = dynamic_cast<HandheldPlaceItem*>(destination.get());
    // The destination was filled just above because its two areas are needed as targets. If it
    // could not be listed, for instance because it is not connected, they are empty and nothing is
    // copied.
    if (!place || !place->storage_ || !place->mainMemory_) return false;
    // The hold spans the folders of both areas. The loops leave by break and not by return, so
    // that EndHold and SaveChanges run after a failure too; folders copied before the failure are
    // then saved with the rest.
    destination->BeginHold();
    bool ok = true;
    for (const ItemHandle& from : {storage_, mainMemory_}) {
      // The areas are paired by role: main memory goes to main memory and storage to storage.
      ItemHandle to = from == mainMemory_ ? place->mainMemory_ : place->storage_;
      from->Populate();
      const std::vector<ItemHandle> folders = from->Children();
      for (const ItemHandle& folder : folders) {
        // The placeholder stands for contents not yet listed and is no folder that could be
        // copied.
        if (folder == from->Placeholder()) continue;
        // The assignment is intended: ok keeps the result of the last folder, ends both loops at
        // the first failure and becomes the method's result.
        if (!(ok = folder->CopyTo(dialog, to))) break;
      }
      if (!ok) break;
    }
    destination->EndHold();
    destination->SaveChanges();
    return ok;
  }
  if (kind == static_cast<int>(ExchangeItemKind::AreaRoot)) {
    ItemHandle from = ExchangeMatchingArea(*storage_, *mainMemory_, *destination);
    if (!from) return false;
    from->Populate();
    const std::vector<ItemHandle> folders = from->Children();
    for (const ItemHandle& folder : folders) {
      if (folder != from->Placeholder() && !folder->CopyTo(dialog, destination)) return false;
    }
    return true;
  }
  // Anything else would be asked to write an entry without data: a computer folder's own
  // paste copies the file itself.
  return false;
}

// The item is named after the folder, "resources" or "user_bin", while the user sees a descriptive
// title. The flag languages_ later selects the file pattern and the receiver rules.
AddinListItem::AddinListItem(TLExchangeDocument* document, ExchangeItem* parent, HhFontLibrary* glyphs, bool languages,
                             ItemHandle storageArea)
    : HandheldFolderItem(document, parent, languages ? "resources" : "user_bin", glyphs),
      languages_(languages),
      storageArea_(std::move(storageArea)) {
  SetDisplayName(languages ? "Add-in Languages" : "Add-in Applications");
}

ItemHandle AddinListItem::CreateChild(const std::string& name) {
  // Files of another type in the same folder get no item, so the list shows "*.lng" or "*.tba"
  // files and nothing else.
  if (!WildcardMatch(name, languages_ ? "*.lng" : "*.tba")) return {};
  const bool languages = languages_;
  return AddChild(name, Glyphs(),
                  MakeFactory([languages](TLExchangeDocument* d, ExchangeItem* p, const std::string& n, HhFontLibrary* g) {
                    ItemHandle item(new HandheldAddinItem(d, p, n, g, languages));
                    item->SetDisplayName(HandheldDisplayText(n));
                    return item;
                  }),
                  false, true, false);
}

bool AddinListItem::CanAccept(const ItemHandle& item) {
  return item &&
         ExchangeCanAccept(languages_ ? Receiver::AddinLanguageList : Receiver::AddinApplicationList, *this, *item);
}

int HandheldAddinItem::GetKind() {
  return static_cast<int>(language_ ? ExchangeItemKind::HandheldAddinLanguage
                                    : ExchangeItemKind::HandheldAddinApplication);
}

// The item is named by the last component, without the directory but with the extension:
// "/home/u/My.vtb" is named "My.vtb" and shown as "My". The source is opened by the full path,
// since the item's own name would not lead to the file.
VirtualTallyboxItem::VirtualTallyboxItem(TLExchangeDocument* document, ExchangeItem* parent, const std::string& path,
                                         HhFontLibrary* glyphs)
    : HandheldPlaceItem(document, parent, LastComponent(path), glyphs, VirtualImageSource::ForFile(path)) {
  SetDisplayName(ExchangeHostDisplayText(WithoutExtension(GetName())));
}

// The path is put together from the parent on each call, so it follows a change of the parent's
// path. Without a parent it comes from the source; that cast is unchecked and needs a
// VirtualImageSource.
std::string VirtualTallyboxItem::GetPath() {
  if (Parent()) return Parent()->GetPath() + "/" + GetName();
  return static_cast<VirtualImageSource*>(source_.get())->Path();
}

std::string VirtualTallyboxItem::GetDisplayName() {
  return IsReadOnly() ? GetLabel() : ExchangeItem::GetDisplayName();
}

std::string VirtualTallyboxItem::GetColumnText(int column) {
  if (column == 1) return "Virtual Tallybox";
  if (column == 2) return Parent() ? ComputerFileColumnText(GetPath(), 2) : std::string();
  // Damaged is reported before read-only, so a file that is both shows the more serious state.
  if (column == 3) return damaged_ ? "Damaged" : IsReadOnly() ? "Read-only" : std::string();
  return ExchangeItem::GetColumnText(column);
}

// Gives null when the place has another kind of source. The callers then skip the file checks and
// go on as for a sound file.
VirtualImageSource* VirtualTallyboxItem::File() { return dynamic_cast<VirtualImageSource*>(source_.get()); }

// Two checks are combined: a file that is not whole gives false, but it is marked damaged only if
// Probe fails as well. The change is announced once, on the first such failure.
bool VirtualTallyboxItem::CheckReadable() {
  VirtualImageSource* file = File();
  if (!file || file->CheckWhole()) return true;
  if (!file->Probe() && !damaged_) {
    damaged_ = true;
    Notify(ItemEvent::kChanged);
  }
  return false;
}

void VirtualTallyboxItem::Select() {
  ItemHandle keep(this);
  VirtualImageSource* file = File();
  // The file is checked again on each selection, so the mark follows it both ways. The views are
  // told only when the state has really changed.
  const bool damaged = file && !file->Loads();
  if (damaged != damaged_) {
    damaged_ = damaged;
    // Mended since: its areas are read afresh.
    if (!damaged) ResetChildrenRead();
    Notify(ItemEvent::kChanged);
  }
  ExchangeItem::Select();
}

void VirtualTallyboxItem::Populate() {
  VirtualImageSource* file = File();
  // Quietly: the user hears why when opening it, pasting into it or copying from it.
  if (NeedsPopulate() && file && !file->Probe()) {
    // A damaged file is marked as read without areas, so it is not tried again on each opening.
    // Select clears that mark once the file loads again.
    damaged_ = true;
    MarkChildrenRead();
    NotifyChildren(ItemEvent::kChildrenListed);
    return;
  }
  HandheldPlaceItem::Populate();
}

bool VirtualTallyboxItem::PasteCopy(LinkOperationDialog* dialog, const ItemHandle& source) {
  VirtualImageSource* file = File();
  // Loads is used here and in CopyTo, where Populate uses Probe: the user asked for this transfer
  // and is to hear why it fails. Nothing is transferred from or into a file that does not load.
  if (file && !file->Loads()) {
    damaged_ = true;
    return false;
  }
  return HandheldPlaceItem::PasteCopy(dialog, source);
}

bool VirtualTallyboxItem::CopyTo(LinkOperationDialog* dialog, const ItemHandle& destination) {
  VirtualImageSource* file = File();
  if (file && !file->Loads()) {
    damaged_ = true;
    return false;
  }
  return HandheldPlaceItem::CopyTo(dialog, destination);
}

int VirtualTallyboxItem::LoadContextMenu() {
  if (IsReadOnly()) return ItemMenu::kVirtualReadOnly;
  return InAssistantFolder(*this) ? ItemMenu::kVirtualInAssistant : ItemMenu::kVirtual;
}

bool VirtualTallyboxItem::CanAccept(const ItemHandle& item) {
  return item && !damaged_ && ExchangeCanAccept(Receiver::VirtualHandheld, *this, *item);
}

// The active image is not deletable. Delete asks this again itself, so a caller that skipped the
// question cannot remove it either.
bool VirtualTallyboxItem::CanDelete() { return !ExchangeIsLastDocument(GetPath()) && ExchangeItem::CanDelete(); }

bool VirtualTallyboxItem::CheckRename(const std::string& name) {
  return ExchangeCheckItemName(name) && ExchangeCheckNameLength(*this, name);
}

bool VirtualTallyboxItem::Rename(const std::string& name) { return ExchangeRenameVirtualHandheld(*this, name); }

bool VirtualTallyboxItem::Delete() { return CanDelete() && ExchangeDeleteEntry(*this); }

// For an item that stands outside the tree of folders: it has no parent, and the caller supplies
// the source instead of having it opened from the path.
VirtualTallyboxItem::VirtualTallyboxItem(TLExchangeDocument* document, const std::string& path, HhFontLibrary* glyphs,
                                         std::shared_ptr<HandheldDataSource> source)
    : HandheldPlaceItem(document, nullptr, LastComponent(path), glyphs, std::move(source)) {
  SetDisplayName(ExchangeHostDisplayText(WithoutExtension(GetName())));
}

namespace {
// The listener registry of a hub that is also another kind of item.
class ListenerHub : public HubItem {
 public:
  ListenerHub() : HubItem(nullptr, nullptr, {}, nullptr) {}
  int GetKind() override { return static_cast<int>(ExchangeItemKind::Plain); }
  std::string GetPath() override { return {}; }
  int GetImage() override { return -1; }
  int LoadContextMenu() override { return 0; }
  bool CanAccept(const ItemHandle&) override { return false; }
};
}  // namespace

VirtualTallyboxHubItem::VirtualTallyboxHubItem(TLExchangeDocument* document, const std::string& path,
                                               HhFontLibrary* glyphs, std::shared_ptr<HandheldDataSource> source)
    : VirtualTallyboxItem(document, path, glyphs, std::move(source)), hub_(new ListenerHub) {}

VirtualTallyboxHubItem::~VirtualTallyboxHubItem() = default;

void VirtualTallyboxHubItem::OnItemEvent(int code, const ItemHandle& item) {
  // A local handle keeps the registry alive until the event has gone round, even if a listener
  // lets go of the item that owns it.
  ItemHandle hub = hub_;
  hub->OnItemEvent(code, item);
}

void VirtualTallyboxHubItem::AddObserver(int code, ItemListener* listener) { hub_->AddObserver(code, listener); }
void VirtualTallyboxHubItem::RemoveObserver(int code, ItemListener* listener) { hub_->RemoveObserver(code, listener); }

ActiveImageItem::ActiveImageItem(TLExchangeDocument* document, HhFontLibrary* glyphs)
    : VirtualTallyboxHubItem(document, ReadLastDocumentPath(), glyphs,
                             VirtualImageSource::ForActiveImage(ReadLastDocumentPath())) {}

// Read from the settings on each call instead of being remembered, so the item's path follows a
// change of the active image.
std::string ActiveImageItem::GetPath() { return ReadLastDocumentPath(); }

// The item keeps the full path as its name and shows the bare one: "/home/u/a.fls" is displayed as
// "a". A "*.fls" file is opened as a storage area, any other as main memory, and the folders
// become direct children without an area item between.
ImageItem::ImageItem(TLExchangeDocument* document, ExchangeItem* parent, const std::string& path,
                     HhFontLibrary* glyphs)
    : ExchangeItem(document, parent, path, glyphs), source_(VirtualImageSource::ForFile(path)) {
  store_ = WildcardMatch(path, "*.fls") ? source_->CreateStorageArea() : source_->CreateMainMemoryArea();
  SetDisplayName(ExchangeHostDisplayText(WithoutExtension(LastComponent(path))));
}

ImageItem::~ImageItem() = default;

ItemHandle ImageItem::CreateChild(const std::string& name) {
  if (store_->IsReservedName(name)) return {};
  return AddChild(name, Glyphs(), MakeFactory(MakeHandheldFolder), false, true, store_->IsSystemFolder(name));
}

std::string ImageItem::GetDisplayName() { return IsReadOnly() ? GetLabel() : ExchangeItem::GetDisplayName(); }

std::string ImageItem::GetColumnText(int column) {
  switch (column) {
    case 0: return GetDisplayName();
    case 1: return GetName();
    case 2: return "Image";
    default: return {};
  }
}

int ImageItem::GetImage() { return store_->ChildKind(); }
bool ImageItem::IsReadOnly() { return source_->IsReadOnly(); }

bool ImageItem::CanAccept(const ItemHandle& item) {
  return item && ExchangeCanAccept(Receiver::Image, *this, *item);
}

bool ImageItem::PasteCopy(LinkOperationDialog* dialog, const ItemHandle& source) {
  return ExchangePasteOntoArea(dialog, *this, source);
}

bool ImageItem::CheckRename(const std::string& name) {
  return ExchangeCheckItemName(name) && ExchangeCheckNameLength(*this, name);
}

bool ImageItem::Rename(const std::string& name) { return ExchangeRenameImageFile(*this, name); }
// The name is already the full path, so it goes to unlink as it is. FileItem, which is named by
// the last component, has to use GetPath for this.
bool ImageItem::Delete() { return unlink(GetName().c_str()) == 0; }
DataSource* ImageItem::GetSource() { return source_.get(); }

void ImageItem::Populate() {
  if (NeedsPopulate()) {
    // Listed without a dialog, with this item as the one to fill. The children are marked as read
    // whatever the listing brought, so it is done once.
    store_->List({nullptr, this});
    MarkChildrenRead();
  }
  NotifyChildren(ItemEvent::kChildrenListed);
}

const ItemMenuProvider* ImageItem::GetMenuProvider() { return &kImageMenus; }

// ---- the computer side

namespace {

// What a directory holds for the tree: sub-directories or virtual handheld files (it gets an
// expand button), or only other data files (its files are listed at once).
struct DirectoryScan {
  bool expandable = false;
  bool hasData = false;
};

DirectoryScan ScanDirectory(const std::string& path) {
  DirectoryScan scan;
  std::error_code error;
  // A directory that cannot be listed counts as empty.
  for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // One sub-directory or virtual handheld settles the matter, so the scan stops and hasData may
    // stay false although data files follow. The caller looks at hasData only when expandable is
    // false.
    if (it->is_directory(error) || WildcardMatch(name, "*.vtb")) {
      scan.expandable = true;
      break;
    }
    for (const char* pattern : {"*.xtb", "*.fls", "*.mcs", "*.tba", "*.lng"}) {
      // The scan goes on after a data file, because a later sub-directory can still make the
      // folder expandable.
      if (WildcardMatch(name, pattern)) scan.hasData = true;
    }
  }
  return scan;
}

}  // namespace

// Chooses the item by the file's extension, without opening anything in this method, and falls
// back to a directory check. Names that fit nothing give no item, so a listing may offer whatever
// the directory contains.
ItemHandle ComputerFolderItem::CreateChild(const std::string& name) {
  if (!IsPlainName(name)) return {};
  const std::string path = GetPath() + "/" + name;
  HhFontLibrary* glyphs = Glyphs();
  // The lambdas passed to this helper capture the path by reference. That holds because the
  // factory is a temporary that ends with the AddChild call, before the path goes out of scope.
  auto file = [&](bool placeholder, auto make) { return AddChild(name, glyphs, MakeFactory(make), placeholder, true, false); };
  if (WildcardMatch(name, "*.vtb")) {
    // The active image has its own item, which is not made twice.
    if (ExchangeIsLastDocument(path)) {
      Notify(ItemEvent::kMetActiveImage);
      // Gives the item if the active image is already among the children, else none; the event
      // lets listeners bring in its own item. Callers must not take an empty handle here as a
      // missing file.
      return FindChild(name);
    }
    return file(true, [&path](TLExchangeDocument* d, ExchangeItem* p, const std::string&, HhFontLibrary* g) {
      return ItemHandle(new VirtualTallyboxItem(d, p, path, g));
    });
  }
  if (WildcardMatch(name, "*.xtb")) {
    return file(false, [&path](TLExchangeDocument* d, ExchangeItem* p, const std::string&, HhFontLibrary* g) {
      return ItemHandle(new ExportedDataItem(d, p, path, g));
    });
  }
  if (WildcardMatch(name, "*.fls") || WildcardMatch(name, "*.mcs")) {
    // An image is named by its full path: found again under that name.
    if (ItemHandle image = FindChild(path)) return image;
    return AddChild(path, glyphs, MakeFactory([](TLExchangeDocument* d, ExchangeItem* p, const std::string& full,
                                                 HhFontLibrary* g) { return ItemHandle(new ImageItem(d, p, full, g)); }),
                    true, true, false);
  }
  const bool application = WildcardMatch(name, "*.tba");
  if (application || WildcardMatch(name, "*.lng")) {
    return file(false, [&path, application](TLExchangeDocument* d, ExchangeItem* p, const std::string&, HhFontLibrary* g) {
      return ItemHandle(new AddinFileItem(d, p, path, g, !application));
    });
  }
  if (IsDirectory(path)) {
    const DirectoryScan scan = ScanDirectory(path);
    // A folder with sub-directories or virtual handhelds gets a placeholder and is read when
    // opened. One with data files alone is filled at once, which goes no deeper since it has no
    // sub-directories. A folder with neither stays a plain row.
    ItemHandle folder = AddChild(name, glyphs, MakeFactory(MakeComputerFolder), scan.expandable, true, false);
    if (folder && scan.hasData && !scan.expandable) folder->Populate();
    return folder;
  }
  return {};
}

std::string ComputerFolderItem::GetPath() { return (Parent() ? Parent()->GetPath() : std::string()) + "/" + GetName(); }

std::string ComputerFolderItem::GetColumnText(int column) {
  return column == 1 ? "Computer Folder" : ExchangeItem::GetColumnText(column);
}

bool ComputerFolderItem::CanAccept(const ItemHandle& item) {
  return item && ExchangeCanAccept(Receiver::ComputerFolder, *this, *item);
}

bool ComputerFolderItem::Delete() { return ExchangeDeleteFolder(*this); }

// The source's kind decides what arrives on disk: a connected handheld or an image becomes a new
// virtual handheld file, things that are files already are copied as files, and a single entry is
// exported. Anything else, such as a folder, brings its own contents through CopyTo.
bool ComputerFolderItem::PasteCopy(LinkOperationDialog* dialog, const ItemHandle& source) {
  if (!source) return false;
  switch (static_cast<ExchangeItemKind>(source->GetKind())) {
    case ExchangeItemKind::ConnectedTallybox:
    case ExchangeItemKind::Image:
      return ExchangeCreateVirtualImage(*this, dialog, source) != 0;
    case ExchangeItemKind::VirtualTallybox:
    case ExchangeItemKind::ExportedData:
    case ExchangeItemKind::AddinApplicationFile:
    case ExchangeItemKind::AddinLanguageFile:
      return ExchangeCopyFileInto(*this, dialog, source);
    case ExchangeItemKind::HandheldEntry:
      return ExchangeExportData(*this, dialog, source);
    default:
      return source->CopyTo(dialog, ItemHandle(this));
  }
}

// Moving is for items that are a file or directory of the computer. Handheld contents and images
// are refused, so for them a copy is the way into a computer folder.
bool ComputerFolderItem::PasteMove(LinkOperationDialog* dialog, const ItemHandle& source) {
  if (!source) return false;
  switch (static_cast<ExchangeItemKind>(source->GetKind())) {
    case ExchangeItemKind::VirtualTallybox:
    case ExchangeItemKind::ExportedData:
    case ExchangeItemKind::AddinApplicationFile:
    case ExchangeItemKind::AddinLanguageFile:
    case ExchangeItemKind::ComputerFolder:
      return ExchangeMoveFileInto(*this, dialog, source);
    default:
      return false;
  }
}

bool ComputerFolderItem::CopyTo(LinkOperationDialog* dialog, const ItemHandle& destination) {
  return ExchangeFolderCopy(*this, dialog, destination);
}

// The path is copied into the base class and not moved, because the source is built from it
// afterwards.
ComputerPathFolderItem::ComputerPathFolderItem(TLExchangeDocument* document, ExchangeItem* parent, std::string path,
                                               HhFontLibrary* glyphs)
    : ComputerFolderItem(document, parent, path, glyphs), source_(std::make_unique<ComputerFolderSource>(path)) {}

ComputerPathFolderItem::~ComputerPathFolderItem() = default;

DataSource* ComputerPathFolderItem::GetSource() { return source_.get(); }
DataStore* ComputerPathFolderItem::GetStore() { return &source_->Store(); }

int ComputerFolderItem::GetMaxFolderNameLength() {
  DataStore* store = GetFolderNamingStore();
  return store ? store->MaxNameLength() : 0;
}

ItemHandle AssistantFolderItem::CreateChild(const std::string& name) {
  // The folder is kept flat: a directory gets no item, even when its name ends like one of the
  // accepted files.
  if (!IsPlainName(name) || IsDirectory(GetPath() + "/" + name)) return {};
  return ComputerFolderItem::CreateChild(name);
}

std::string AssistantFolderItem::GetColumnText(int column) {
  return column == 1 ? "Handheld Assistant Folder" : ExchangeItem::GetColumnText(column);
}

bool AssistantFolderItem::CanAccept(const ItemHandle& item) {
  return item && ExchangeCanAccept(Receiver::AssistantFolder, *this, *item);
}

bool AssistantFolderItem::CopyTo(LinkOperationDialog* dialog, const ItemHandle& destination) {
  if (!destination) return false;
  ItemHandle keep(this);
  // Filled only when still unread, as the copy works on the child items. The destination is listed
  // and told of the change after the whole copy has succeeded, not after a partial one.
  if (NeedsPopulate()) Populate();
  if (!ExchangeCopyChildren(dialog, *this, destination)) return false;
  destination->Populate();
  destination->Notify(ItemEvent::kChildrenChanged);
  return true;
}

bool AssistantFolderItem::CheckReadable() {
  ItemHandle keep(this);
  if (NeedsPopulate()) Populate();
  const std::vector<ItemHandle> children = Children();
  // Stops at the first child that does not read, so at most one file's reason is given. A folder
  // without files counts as readable.
  return std::all_of(children.begin(), children.end(),
                     [this](const ItemHandle& child) { return child == Placeholder() || child->CheckReadable(); });
}

// Empties the folder but leaves the directory and its item. A child that cannot be deleted stays,
// the rest are still tried, and the result is then false. The copied list is needed because
// RemoveChild changes the original during the loop.
bool AssistantFolderItem::Delete() {
  bool all = true;
  const std::vector<ItemHandle> children = Children();
  for (const ItemHandle& child : children) {
    if (child == Placeholder()) continue;
    if (child->Delete()) {
      RemoveChild(child);
    } else {
      all = false;
    }
  }
  return all;
}

namespace {

bool gOfferWhenEmpty = true;
bool gOfferAlways = false;

// Runs the Handheld Assistant once, when the transfer into the folder is announced ended well.
class AssistantStart : public ItemListener {
 public:
  AssistantStart(ExchangeItem* folder, std::unique_ptr<ItemListener>* owner)
      : ItemListener(folder, ItemEvent::kTransferEnded), folder_(folder), owner_(owner) {}
  void OnEvent(int, const ItemHandle& item) override {
    // The event arrives for other items' transfers too; the listener waits for the one into its
    // own folder.
    if (item.get() != folder_) return;
    // Read before the listener gives itself up, since folder_ is a member and is gone after the
    // reset.
    TLExchangeDocument* document = folder_->Document();
    // Taking the pointer out of the owner empties startListener_ first. If running the assistant
    // leads to another transfer, a new listener can be stored there without meeting this one.
    std::unique_ptr<ItemListener> self = std::move(*owner_);
    self.reset();  // unsubscribed and gone: only locals from here
    if (document) document->RunAssistant();
  }

 private:
  ExchangeItem* folder_;
  // Points at the folder's own startListener_. The folder owns the listener through it, so the
  // folder and this pointer are valid as long as the listener is.
  std::unique_ptr<ItemListener>* owner_;
};

}  // namespace

void ExchangeSetAssistantOffers(bool whenEmpty, bool always) {
  gOfferWhenEmpty = whenEmpty;
  gOfferAlways = always;
}

bool ExchangeAssistantOffersWhenEmpty() { return gOfferWhenEmpty; }
bool ExchangeAssistantOffersAlways() { return gOfferAlways; }

bool AssistantFolderItem::ReceivePackage(LinkOperationDialog* dialog, ItemSet& package) {
  ItemHandle keep(this);
  // Must be found out before the package arrives, since the received files would make the folder
  // look filled. A lone placeholder counts as empty.
  const bool wasEmpty = std::all_of(Children().begin(), Children().end(),
                                    [this](const ItemHandle& child) { return child == Placeholder(); });
  OperationScope scope(dialog);
  if (!ExchangeItem::ReceivePackage(dialog, package)) return false;
  ExchangePrompts* prompts = ExchangeCurrentPrompts();
  // The user is asked only when an offer is due: with the initial settings, when the folder was
  // empty before. With gOfferAlways set, its earlier contents do not matter.
  if (prompts && (gOfferAlways || (wasEmpty && gOfferWhenEmpty)) && prompts->OfferAssistant() == kAssistantStart) {
    // Stored before the scope is marked as succeeded, so the listener is in place when the end of
    // the transfer is announced. Starting the assistant here would run it inside the transfer. A
    // listener still waiting from before is replaced.
    startListener_ = std::make_unique<AssistantStart>(this, &startListener_);
  }
  scope.Succeed();
  return true;
}

const ItemMenuProvider* AssistantFolderItem::GetMenuProvider() { return &kAssistantMenus; }

// The store is a plain pointer to something the source owns, so the source must stay with the item
// for as long as the store is used.
FileItem::FileItem(TLExchangeDocument* document, ExchangeItem* parent, const std::string& path, HhFontLibrary* glyphs,
                   std::unique_ptr<DataSource> source, DataStore* store)
    : ExchangeItem(document, parent, LastComponent(path), glyphs), source_(std::move(source)), store_(store) {
  SetDisplayName(ExchangeHostDisplayText(WithoutExtension(GetName())));
}

FileItem::~FileItem() = default;

std::string FileItem::GetPath() { return (Parent() ? Parent()->GetPath() : std::string()) + "/" + GetName(); }

std::string FileItem::GetColumnText(int column) {
  // Size and attributes are read from the disk on each call, so they show the file's present state
  // and are empty once it has gone.
  if (column == 2 || column == 3) return ComputerFileColumnText(GetPath(), column);
  return ExchangeItem::GetColumnText(column);
}

bool FileItem::Delete() { return unlink(GetPath().c_str()) == 0; }

int FileItem::LoadContextMenu() { return InAssistantFolder(*this) ? ItemMenu::kAssistantFile : OwnMenu(); }

namespace {
std::unique_ptr<ExportedDataSource> OpenExported(const std::string& path) {
  return std::make_unique<ExportedDataSource>(path);
}
std::unique_ptr<AddInFileSource> OpenAddIn(const std::string& path, bool language) {
  if (language) return std::make_unique<LanguageFileSource>(path);
  return std::make_unique<AddInFileSource>(path);
}
}  // namespace

ExportedDataItem::ExportedDataItem(TLExchangeDocument* document, ExchangeItem* parent, const std::string& path,
                                   HhFontLibrary* glyphs)
    : ExportedDataItem(document, parent, path, glyphs, OpenExported(path)) {}

// The base is given no source at first, and the store's address is taken while the parameter still
// holds it. Moving the source in the same call would be unsafe, because the order in which
// arguments are evaluated is not fixed and the pointer could be empty already. AddinFileItem does
// the same.
ExportedDataItem::ExportedDataItem(TLExchangeDocument* document, ExchangeItem* parent, const std::string& path,
                                   HhFontLibrary* glyphs, std::unique_ptr<ExportedDataSource> source)
    : FileItem(document, parent, path, glyphs, nullptr, &source->Store()) {
  AdoptSource(std::move(source));
}

std::string ExportedDataItem::GetColumnText(int column) {
  if (column == 1) return "Exported Data";
  return FileItem::GetColumnText(column);
}

void ExportedDataItem::Populate() {
  if (NeedsPopulate()) {
    auto* source = static_cast<ExportedDataSource*>(GetSource());
    // The file has one folder, named in its record. A file that does not read gets no child but is
    // still marked as read, and the lookup keeps an existing folder from being added twice.
    if (source->Readable() && !FindChild(source->Record().folderName)) {
      AddChild(source->Record().folderName, Glyphs(), MakeFactory(MakeHandheldFolder), false, false, false);
    }
    MarkChildrenRead();
  }
  NotifyChildren(ItemEvent::kChildrenListed);
}

bool ExportedDataItem::CheckReadable() { return static_cast<ExportedDataSource*>(GetSource())->CheckWhole(); }

bool ExportedDataItem::CopyTo(LinkOperationDialog* dialog, const ItemHandle& destination) {
  ItemHandle keep(this);
  // A file that cannot be imported says why, once, instead of failing without a word.
  if (!static_cast<ExportedDataSource*>(GetSource())->Usable()) return false;
  // The folder in the file is not copied itself: its entries go to the destination one by one. It
  // has to be filled as well, since Populate here adds the folder without its entries.
  Populate();
  const std::vector<ItemHandle> folders = Children();
  // Without a folder there was nothing to copy, which counts as a failure and not as an empty
  // success.
  if (folders.empty()) return false;
  for (const ItemHandle& folder : folders) {
    folder->Populate();
    if (!ExchangeCopyChildren(dialog, *folder, destination)) return false;
  }
  return true;
}

AddinFileItem::AddinFileItem(TLExchangeDocument* document, ExchangeItem* parent, const std::string& path,
                             HhFontLibrary* glyphs, bool language)
    : AddinFileItem(document, parent, path, glyphs, OpenAddIn(path, language), language) {}

AddinFileItem::AddinFileItem(TLExchangeDocument* document, ExchangeItem* parent, const std::string& path,
                             HhFontLibrary* glyphs, std::unique_ptr<AddInFileSource> source, bool language)
    : FileItem(document, parent, path, glyphs, nullptr, &source->Store()), language_(language) {
  AdoptSource(std::move(source));
}

int AddinFileItem::GetKind() {
  return static_cast<int>(language_ ? ExchangeItemKind::AddinLanguageFile : ExchangeItemKind::AddinApplicationFile);
}

std::string AddinFileItem::GetColumnText(int column) {
  if (column == 1) return language_ ? "Add-in Language" : "Add-in Application";
  return FileItem::GetColumnText(column);
}

bool AddinFileItem::CheckReadable() { return static_cast<AddInFileSource*>(GetSource())->CheckWhole(); }

const EntryRecord* AddinFileItem::GetEntryRecord() {
  const auto* source = static_cast<AddInFileSource*>(GetSource());
  // The record is made afresh from the current name and content: 2048 bytes of content give a size
  // of 2048. It lives in the item, so the returned pointer is good while the item exists, and the
  // next call overwrites what it points to.
  record_ = {GetName(), static_cast<int32_t>(source->Content().size()), "p", 0};
  return &record_;
}

bool AddinFileItem::CopyTo(LinkOperationDialog* dialog, const ItemHandle& destination) {
  // A language file is copied like a handheld entry, an application file through a routine of its
  // own.
  return language_ ? ExchangeCopyEntry(dialog, *this, destination) : ExchangeCopyAddInFile(dialog, *this, destination);
}
