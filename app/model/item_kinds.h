// The kinds of items of the tree of places: the roots, the computer folders and files, the
// handheld places (connected and virtual), their areas, folders and entries.
#pragma once

#include <memory>
#include <string>

#include "app/model/exchange_item.h"

class AddInFileSource;
class ComputerFolderSource;
class ExportedDataSource;
class HandheldDataSource;
class VirtualImageSource;

// Context menu resource ids.
namespace ItemMenu {
inline constexpr int kTallyboxesRoot = 217;
inline constexpr int kTallyboxesFolder = 218;
inline constexpr int kConnected = 202;
inline constexpr int kVirtualReadOnly = 203;
inline constexpr int kVirtualInAssistant = 270;
inline constexpr int kVirtual = 197;
inline constexpr int kImage = 227;
inline constexpr int kAreaFolder = 198;
inline constexpr int kAreaFolderReadOnly = 204;
inline constexpr int kAreaEntry = 199;
inline constexpr int kAreaEntryReadOnly = 220;
inline constexpr int kArea = 242;
inline constexpr int kComputerRoot = 261;
inline constexpr int kAssistant = 247;
inline constexpr int kAssistantFile = 271;
inline constexpr int kExportedData = 265;
inline constexpr int kAddInFile = 264;
inline constexpr int kComputerFolder = 255;
inline constexpr int kComputerPathFolder = 256;
}  // namespace ItemMenu

// "Tallyboxes": the Handheld Assistant folder and one item per connected handheld.
class TallyboxesRootItem : public HubItem {
 public:
  // home: the home folder, in which the Handheld Assistant folder lies.
  TallyboxesRootItem(TLExchangeDocument* document, HhFontLibrary* glyphs, std::string home);
  int GetKind() override { return static_cast<int>(ExchangeItemKind::TallyboxesRoot); }
  std::string GetPath() override { return {}; }
  int GetImage() override { return 2; }
  bool Disconnect() override;
  bool IsConnected() override;
  int LoadContextMenu() override { return ItemMenu::kTallyboxesRoot; }
  bool CanAccept(const ItemHandle&) override { return false; }
  bool CanMoveChildren() override { return false; }
  bool CanMove() override { return false; }
  bool CanDelete() override { return false; }
  bool CanRename() override { return false; }
  void SaveChanges() override {}
  void Populate() override;
  ListViewClass GetListViewClass() override { return ListViewClass::Folder; }
  const ItemMenuProvider* GetMenuProvider() override;

 private:
  std::string home_;
};

// "Computer": the home folder.
class ComputerRootItem : public HubItem {
 public:
  ComputerRootItem(TLExchangeDocument* document, HhFontLibrary* glyphs, std::string name, std::string home);
  int GetKind() override { return static_cast<int>(ExchangeItemKind::ComputerRoot); }
  std::string GetPath() override { return {}; }
  bool ShowsOverlays() override { return true; }
  int GetImage() override { return 3; }
  int LoadContextMenu() override { return ItemMenu::kComputerRoot; }
  bool CanAccept(const ItemHandle&) override { return false; }
  bool CanMoveChildren() override { return false; }
  bool CanMove() override { return false; }
  bool CanDelete() override { return false; }
  bool CanRename() override { return false; }
  void SaveChanges() override {}
  void Populate() override;
  ListViewClass GetListViewClass() override { return ListViewClass::Variable; }

 private:
  std::string home_;
};

// The root that turns full host paths into items: one folder per directory asked for, holding
// only the items asked for.
class PathRootItem : public HubItem {
 public:
  explicit PathRootItem(TLExchangeDocument* document) : HubItem(document, nullptr, {}, nullptr) {}
  int GetKind() override { return static_cast<int>(ExchangeItemKind::Plain); }
  std::string GetPath() override { return {}; }
  int GetImage() override { return -1; }
  int LoadContextMenu() override { return 0; }
  bool CanAccept(const ItemHandle&) override { return false; }
  bool CanMoveChildren() override { return false; }
  bool CanMove() override { return false; }
  bool CanDelete() override { return false; }
  bool CanRename() override { return false; }
  void SaveChanges() override {}
  void Populate() override {}
  // The item of a file or directory given by its full path; none when it makes none.
  ItemHandle CreateChild(const std::string& path) override;
};

// The root of one drag or clipboard transfer of files: only directories become its children.
class PackageRootItem : public HubItem {
 public:
  explicit PackageRootItem(TLExchangeDocument* document) : HubItem(document, nullptr, {}, nullptr) {}
  int GetKind() override { return static_cast<int>(ExchangeItemKind::Plain); }
  std::string GetPath() override { return {}; }
  int GetImage() override { return -1; }
  int LoadContextMenu() override { return 0; }
  bool CanAccept(const ItemHandle&) override { return false; }
  bool CanMove() override { return false; }
  bool CanDelete() override { return false; }
  bool CanRename() override { return false; }
  void Populate() override {}
  // A kind-17 folder for a directory's full path; none for anything else.
  ItemHandle CreateChild(const std::string& path) override;
};

// Finds, below an item, the entry a request of the handheld software names by folder, entry
// and area tag (names compared without regard to case); virtual handhelds are opened on the
// way, other areas are not entered.
class ItemSearch {
 public:
  ItemSearch(std::string folder, std::string entry, uint32_t areaTag)
      : folder_(std::move(folder)), entry_(std::move(entry)), tag_(areaTag) {}
  void Run(const ItemHandle& item);
  bool Visit(ExchangeItem& item);
  const ItemHandle& Found() const { return found_; }

 private:
  std::string folder_;
  std::string entry_;
  uint32_t tag_;
  ItemHandle found_;
};

// ---- handheld areas, folders and entries

// "eNotebooks" (the storage area) or "Other Data" (main memory) of a handheld place.
class HandheldAreaItem : public ExchangeItem {
 public:
  HandheldAreaItem(TLExchangeDocument* document, ExchangeItem* parent, std::string name, HhFontLibrary* glyphs,
                   std::unique_ptr<DataStore> area);
  ~HandheldAreaItem() override;
  int GetKind() override { return static_cast<int>(ExchangeItemKind::AreaRoot); }
  std::string GetPath() override { return {}; }
  std::string GetColumnText(int column) override;
  int GetImage() override { return 0; }
  int GetSelectedImage() override { return 1; }
  ItemHandle CreateChild(const std::string& name) override;
  bool AcceptsMove(const ItemHandle& item) override;
  bool PasteCopy(LinkOperationDialog* dialog, const ItemHandle& source) override;
  // Its folders into destination, without a folder for the area itself.
  bool CopyTo(LinkOperationDialog* dialog, const ItemHandle& destination) override;
  int LoadContextMenu() override;
  bool CanAccept(const ItemHandle& item) override;
  bool CanDelete() override { return false; }
  bool CanRename() override { return false; }
  bool CanCreateFolder() override { return !IsReadOnly(); }
  int GetMaxFolderNameLength() override { return area_->MaxNameLength(); }
  DataStore* GetFolderNamingStore() override { return area_.get(); }
  DataStore* GetStore() override { return area_.get(); }
  DataStore* GetNamingStore() override { return area_.get(); }
  void Open() override { Notify(ItemEvent::kReveal); }
  ListViewClass GetListViewClass() override { return ListViewClass::Folder; }
  const ItemMenuProvider* GetMenuProvider() override;

 private:
  std::unique_ptr<DataStore> area_;
};

// A folder of a handheld area (also an exported data file's one folder).
class HandheldFolderItem : public ExchangeItem {
 public:
  using ExchangeItem::ExchangeItem;
  int GetKind() override { return static_cast<int>(ExchangeItemKind::HandheldFolder); }
  ItemHandle CreateChild(const std::string& name) override;
  std::string GetPath() override { return GetName(); }
  std::string GetColumnText(int column) override;
  int GetImage() override { return 0; }
  int GetSelectedImage() override { return 1; }
  bool CopyTo(LinkOperationDialog* dialog, const ItemHandle& destination) override;
  // No store moves a folder: folders are copied.
  bool MoveTo(LinkOperationDialog* dialog, const ItemHandle& destination) override;
  int LoadContextMenu() override;
  bool CanAccept(const ItemHandle& item) override;
  bool CheckRename(const std::string& name) override;
  int GetMaxNameLength() override;
  bool Delete() override;
  void Open() override { Notify(ItemEvent::kReveal); }
  ListViewClass GetListViewClass() override { return ListViewClass::Variable; }
};

// A variable of main memory or a file of the storage area.
class HandheldEntryItem : public ExchangeItem {
 public:
  using ExchangeItem::ExchangeItem;
  int GetKind() override { return static_cast<int>(ExchangeItemKind::HandheldEntry); }
  bool IsHiddenInTree() override { return true; }
  bool CanExpand() override { return false; }
  std::string GetPath() override { return {}; }
  std::string GetColumnText(int column) override;
  int GetImage() override { return 6; }
  bool CopyTo(LinkOperationDialog* dialog, const ItemHandle& destination) override;
  bool MoveTo(LinkOperationDialog* dialog, const ItemHandle& destination) override;
  int LoadContextMenu() override;
  bool CanAccept(const ItemHandle&) override { return false; }
  int GetMaxNameLength() override;
  bool Delete() override;
  void UpdateFromEntry(const EntryRecord& entry) override { record_ = entry; }
  const EntryRecord* GetEntryRecord() override { return &record_; }

 private:
  EntryRecord record_;
};

// ---- handheld places

// A handheld, connected or virtual: owns its data source and makes its two areas.
class HandheldPlaceItem : public ExchangeItem {
 public:
  HandheldPlaceItem(TLExchangeDocument* document, ExchangeItem* parent, std::string name, HhFontLibrary* glyphs,
                    std::shared_ptr<HandheldDataSource> source);
  ~HandheldPlaceItem() override;
  DataSource* GetSource() override;
  DataSource* GetStateSource() override { return GetSource(); }
  ItemHandle GetPlace() override { return ItemHandle(this); }
  DataStore* GetStore() override { return nullptr; }
  bool CanRenameChildren() override;
  bool CanDeleteChildren() override { return !IsReadOnly(); }
  bool CanMoveChildren() override { return !IsReadOnly(); }
  bool IsReadOnly() override;
  bool IsSystemVersion3OrLater() override;
  bool IsSystemBeforeVersion3() override;
  void SaveChanges() override;
  void BeginHold() override;
  void EndHold() override;
  bool PasteCopy(LinkOperationDialog* dialog, const ItemHandle& source) override;
  bool CopyTo(LinkOperationDialog* dialog, const ItemHandle& destination) override;
  void Populate() override;
  void Open() override { Notify(ItemEvent::kReveal); }
  ListViewClass GetListViewClass() override { return ListViewClass::Folder; }
  virtual std::string GetStorageAreaName() { return "eNotebooks"; }
  virtual std::string GetMainMemoryName() { return "Other Data"; }
  ItemHandle StorageAreaItem() const { return storage_; }
  ItemHandle MainMemoryItem() const { return mainMemory_; }
  HandheldDataSource* Source() const { return source_.get(); }

 protected:
  std::shared_ptr<HandheldDataSource> source_;
  ItemHandle mainMemory_;
  ItemHandle storage_;
};

// One handheld connected by USB; its source is its link session. It reads its name from the
// handheld's name file when it connects and writes it there when renamed; on systems 3 and
// later it shows the two add-in lists beside its areas.
class ConnectedTallyboxItem : public HandheldPlaceItem {
 public:
  using HandheldPlaceItem::HandheldPlaceItem;
  int GetKind() override { return static_cast<int>(ExchangeItemKind::ConnectedTallybox); }
  std::string GetPath() override { return {}; }
  int GetImage() override { return 2; }
  // Connects, populates and reads the handheld's name: its display text on success, else
  // code 16 (the program asks for a name). Then codes 13, 15 and 3.
  bool Connect() override;
  // Ends the session and drops the areas and lists: nothing of a handheld no longer connected
  // is shown or acted on; "Disconnected" stands in its Attributes column.
  bool Disconnect() override;
  bool IsConnected() override;
  std::string GetColumnText(int column) override;
  bool CanDrag() override { return IsConnected(); }
  bool CanCopy() override { return IsConnected(); }
  bool CanRename() override { return true; }
  bool CanDelete() override { return false; }
  // The link neither deletes nor moves anything on the handheld (variables, files, folders):
  // Delete is not offered for what it holds, and neither are Cut and a drag that moves, which
  // would copy it and then leave the original where it was. It is copied instead.
  bool CanDeleteChildren() override { return false; }
  bool CanMoveChildren() override { return false; }
  bool IsReadOnly() override { return false; }
  int LoadContextMenu() override { return ItemMenu::kConnected; }
  bool CanAccept(const ItemHandle& item) override;
  // Add-ins go to their list; anything else to the place's paste.
  bool PasteCopy(LinkOperationDialog* dialog, const ItemHandle& source) override;
  bool CheckRename(const std::string& name) override;
  int GetMaxNameLength() override { return 90; }
  // Writes the name record; the display text changes only when the handheld took it.
  bool Rename(const std::string& name) override;
  void Populate() override;
  void EraseAllData() override;
  void PutAddInsFirst() override;
  ItemHandle ApplicationsList() const { return applications_; }
  ItemHandle LanguagesList() const { return languages_; }

 private:
  void DropContents();
  ItemHandle applications_;
  ItemHandle languages_;
  bool connectedOnce_ = false;
};

// "Add-in Applications" ("user_bin") or "Add-in Languages" ("resources"): a folder of the
// handheld's storage area that lists only its add-ins.
class AddinListItem : public HandheldFolderItem {
 public:
  AddinListItem(TLExchangeDocument* document, ExchangeItem* parent, HhFontLibrary* glyphs, bool languages,
                ItemHandle storageArea);
  ItemHandle CreateChild(const std::string& name) override;
  bool CanDrag() override { return false; }
  bool CanCopy() override { return false; }
  bool CanMove() override { return false; }
  bool CanAccept(const ItemHandle& item) override;
  int LoadContextMenu() override { return ItemMenu::kTallyboxesFolder; }
  DataStore* GetStore() override { return storageArea_ ? storageArea_->GetStore() : nullptr; }
  DataStore* GetNamingStore() override { return GetStore(); }

 private:
  bool languages_;
  ItemHandle storageArea_;
};

// An add-in installed on a handheld: a file of "user_bin" or "resources".
class HandheldAddinItem : public HandheldEntryItem {
 public:
  HandheldAddinItem(TLExchangeDocument* document, ExchangeItem* parent, std::string name, HhFontLibrary* glyphs,
                    bool language)
      : HandheldEntryItem(document, parent, std::move(name), glyphs), language_(language) {}
  int GetKind() override;
  int GetImage() override { return 8; }

 private:
  bool language_;
};

// A virtual handheld file (".vtb") in a computer folder.
class VirtualTallyboxItem : public HandheldPlaceItem {
 public:
  // path: the file's full path.
  VirtualTallyboxItem(TLExchangeDocument* document, ExchangeItem* parent, const std::string& path,
                      HhFontLibrary* glyphs);
  int GetKind() override { return static_cast<int>(ExchangeItemKind::VirtualTallybox); }
  std::string GetPath() override;
  std::string GetDisplayName() override;
  std::string GetColumnText(int column) override;
  int GetImage() override { return 5; }
  // Opened by the user: a file that does not load says why each time and shows as damaged,
  // without areas.
  void Select() override;
  void Populate() override;
  bool PasteCopy(LinkOperationDialog* dialog, const ItemHandle& source) override;
  bool CheckReadable() override;
  bool CopyTo(LinkOperationDialog* dialog, const ItemHandle& destination) override;
  bool MoveTo(LinkOperationDialog*, const ItemHandle&) override { return false; }
  int LoadContextMenu() override;
  bool CanAccept(const ItemHandle& item) override;
  bool CanDelete() override;
  bool CanDeleteChildren() override { return !IsReadOnly(); }
  int GetMaxNameLength() override { return 255; }
  bool CheckRename(const std::string& name) override;
  // The file takes the name with ".vtb" appended, in the same folder.
  bool Rename(const std::string& name) override;
  bool Delete() override;

 protected:
  // The active image's item: no parent, named after path.
  VirtualTallyboxItem(TLExchangeDocument* document, const std::string& path, HhFontLibrary* glyphs,
                      std::shared_ptr<HandheldDataSource> source);
 private:
  VirtualImageSource* File();
  // The file failed to load when it was last read: no areas, "Damaged" in the list, nothing
  // accepted.
  bool damaged_ = false;
};

// A virtual handheld that is the top of a tree of its own: it keeps its listeners and its
// selection. Never deleted, renamed, dragged or copied, and it accepts nothing.
class VirtualTallyboxHubItem : public VirtualTallyboxItem {
 public:
  VirtualTallyboxHubItem(TLExchangeDocument* document, const std::string& path, HhFontLibrary* glyphs,
                         std::shared_ptr<HandheldDataSource> source);
  ~VirtualTallyboxHubItem() override;
  void OnItemEvent(int code, const ItemHandle& item) override;
  ItemHandle GetRoot() override { return ItemHandle(this); }
  ItemHandle GetSelectedItem() override { return selectedSelf_ ? ItemHandle(this) : selected_; }
  // Itself as its selection is kept uncounted: a counted hold of itself would keep it alive
  // for good.
  void SetSelectedItem(const ItemHandle& item) override {
    selectedSelf_ = item == this;
    selected_ = selectedSelf_ ? ItemHandle() : item;
  }
  void AddObserver(int code, ItemListener* listener) override;
  void RemoveObserver(int code, ItemListener* listener) override;
  bool CanDelete() override { return false; }
  bool CanRename() override { return false; }
  bool CanDrag() override { return false; }
  bool CanCopy() override { return false; }
  bool CanAccept(const ItemHandle&) override { return false; }

 private:
  ItemHandle hub_;  // the listener registry
  ItemHandle selected_;
  bool selectedSelf_ = false;
};

// The image the handheld software works on, named by "LastDocumentPath".
class ActiveImageItem : public VirtualTallyboxHubItem {
 public:
  ActiveImageItem(TLExchangeDocument* document, HhFontLibrary* glyphs);
  std::string GetPath() override;
};

// An old data file: a flash image (".fls", its storage area's folders) or a memory image
// (".mcs", its main memory's folders), opened like one area of a handheld. Nothing changed in
// it is ever written to its file.
class ImageItem : public ExchangeItem {
 public:
  // path: the file's full path, which is also the item's name.
  ImageItem(TLExchangeDocument* document, ExchangeItem* parent, const std::string& path, HhFontLibrary* glyphs);
  ~ImageItem() override;
  int GetKind() override { return static_cast<int>(ExchangeItemKind::Image); }
  bool HasOverlay() override { return true; }
  ItemHandle CreateChild(const std::string& name) override;
  std::string GetPath() override { return {}; }
  std::string GetDisplayName() override;
  std::string GetColumnText(int column) override;
  int GetImage() override;
  bool CanExpand() override { return true; }
  bool CanMove() override { return false; }
  bool CanRename() override { return true; }
  bool CanDelete() override { return !IsReadOnly(); }
  bool CanDeleteChildren() override { return !IsReadOnly(); }
  bool CanRenameChildren() override { return !IsReadOnly(); }
  bool IsReadOnly() override;
  bool CanAccept(const ItemHandle& item) override;
  // As onto an area: an entry into the folder of its source folder's name.
  bool PasteCopy(LinkOperationDialog* dialog, const ItemHandle& source) override;
  bool CheckRename(const std::string& name) override;
  bool Rename(const std::string& name) override;
  int GetMaxNameLength() override { return 255; }
  bool Delete() override;
  int LoadContextMenu() override { return ItemMenu::kImage; }
  DataSource* GetSource() override;
  DataSource* GetStateSource() override { return GetSource(); }
  ItemHandle GetPlace() override { return ItemHandle(this); }
  DataStore* GetStore() override { return store_.get(); }
  DataStore* GetNamingStore() override { return store_.get(); }
  DataStore* GetFolderNamingStore() override { return store_.get(); }
  bool IsSystemVersion3OrLater() override { return false; }
  bool IsSystemBeforeVersion3() override { return true; }
  void Populate() override;
  ListViewClass GetListViewClass() override { return ListViewClass::Folder; }
  const ItemMenuProvider* GetMenuProvider() override;

 private:
  std::shared_ptr<HandheldDataSource> source_;
  std::unique_ptr<DataStore> store_;
};

// ---- the computer side

// A directory under its parent folder (kind 16).
class ComputerFolderItem : public ExchangeItem {
 public:
  using ExchangeItem::ExchangeItem;
  int GetKind() override { return static_cast<int>(ExchangeItemKind::ComputerFolder); }
  // The item of a file or sub-directory by its name: directories become folders, files by
  // their extension; anything else no item.
  ItemHandle CreateChild(const std::string& name) override;
  std::string GetPath() override;
  void Open() override { Notify(ItemEvent::kReveal); }
  std::string GetColumnText(int column) override;
  int GetImage() override { return 0; }
  int GetSelectedImage() override { return 1; }
  bool CanMoveChildren() override { return true; }
  // Handhelds and images become new virtual handheld files, files are copied, handheld
  // entries exported; anything else copies itself here.
  bool PasteCopy(LinkOperationDialog* dialog, const ItemHandle& source) override;
  // Files and computer folders are moved here; nothing else.
  bool PasteMove(LinkOperationDialog* dialog, const ItemHandle& source) override;
  // A folder of its name in destination, holding copies of its children.
  bool CopyTo(LinkOperationDialog* dialog, const ItemHandle& destination) override;
  int LoadContextMenu() override { return ItemMenu::kComputerFolder; }
  bool CanAccept(const ItemHandle& item) override;
  bool IsReadOnly() override { return false; }
  bool CanCreateFolder() override { return true; }
  // Its store's number, so that the New Folder dialog and the store never disagree.
  int GetMaxFolderNameLength() override;
  DataStore* GetFolderNamingStore() override { return GetStore(); }
  bool Delete() override;
  ListViewClass GetListViewClass() override { return ListViewClass::Variable; }
  int GetMaxNameLength() override { return 255; }
};

// A directory given by its full path (kind 17): the home folder, the path root's folders.
class ComputerPathFolderItem : public ComputerFolderItem {
 public:
  ComputerPathFolderItem(TLExchangeDocument* document, ExchangeItem* parent, std::string path, HhFontLibrary* glyphs);
  ~ComputerPathFolderItem() override;
  int GetKind() override { return static_cast<int>(ExchangeItemKind::ComputerPathFolder); }
  std::string GetPath() override { return GetName(); }
  bool CanDrag() override { return false; }
  bool CanCopy() override { return false; }
  bool CanMove() override { return false; }
  bool CanDelete() override { return false; }
  bool CanRename() override { return false; }
  bool CanDeleteChildren() override { return true; }
  bool CanRenameChildren() override { return true; }
  int LoadContextMenu() override { return ItemMenu::kComputerPathFolder; }
  DataSource* GetSource() override;
  DataSource* GetStateSource() override { return GetSource(); }
  DataStore* GetStore() override;

 private:
  std::unique_ptr<ComputerFolderSource> source_;
};

// The Handheld Assistant folder: files only, no sub-folders.
class AssistantFolderItem : public ComputerPathFolderItem {
 public:
  using ComputerPathFolderItem::ComputerPathFolderItem;
  int GetKind() override { return static_cast<int>(ExchangeItemKind::AssistantFolder); }
  ItemHandle CreateChild(const std::string& name) override;
  std::string GetColumnText(int column) override;
  bool AcceptsMove(const ItemHandle&) override { return false; }
  // Each of its files pasted into destination in turn (so every prepared file goes onto a
  // handheld), stopping at the first failure.
  bool CheckReadable() override;
  bool CopyTo(LinkOperationDialog* dialog, const ItemHandle& destination) override;
  int LoadContextMenu() override { return ItemMenu::kAssistant; }
  bool CanAccept(const ItemHandle& item) override;
  bool CanDelete() override { return !HasNoChildren(); }
  // Deletes every child's file; drops only the children whose files went, false when any stays.
  bool Delete() override;
  // Receives like any item, then offers to start the Handheld Assistant (when every transfer
  // is to offer it, or when the folder was empty and an empty folder's first one is); on
  // "Start" the assistant runs once the document announces the transfer's success (code 11).
  bool ReceivePackage(LinkOperationDialog* dialog, ItemSet& package) override;
  const ItemMenuProvider* GetMenuProvider() override;

 private:
  std::unique_ptr<ItemListener> startListener_;
};

// When a transfer into the Handheld Assistant folder offers to start the assistant: after the
// first transfer into an empty folder (on at start), after every one (off at start). The
// commands that fill the folder themselves change them for their duration.
void ExchangeSetAssistantOffers(bool whenEmpty, bool always);
bool ExchangeAssistantOffersWhenEmpty();
bool ExchangeAssistantOffersAlways();

// A file of the computer read through its own source (exported data, add-ins).
class FileItem : public ExchangeItem {
 public:
  FileItem(TLExchangeDocument* document, ExchangeItem* parent, const std::string& path, HhFontLibrary* glyphs,
           std::unique_ptr<DataSource> source, DataStore* store);
  ~FileItem() override;
  std::string GetPath() override;
  // Size and Attributes as the file system tells them.
  std::string GetColumnText(int column) override;
  bool CanExpand() override { return false; }
  bool IsHiddenInTree() override { return true; }
  DataSource* GetSource() override { return source_.get(); }
  DataSource* GetStateSource() override { return source_.get(); }
  DataStore* GetStore() override { return store_; }
  DataStore* GetParentStore() override { return store_; }
  int GetMaxNameLength() override { return 255; }
  bool CanAccept(const ItemHandle&) override { return false; }
  bool Delete() override;
  int LoadContextMenu() override;
  // The menu of the file outside the Handheld Assistant folder.
  virtual int OwnMenu() = 0;

 protected:
  void AdoptSource(std::unique_ptr<DataSource> source) { source_ = std::move(source); }

 private:
  std::unique_ptr<DataSource> source_;
  DataStore* store_;
};

// An exported data file (".xtb").
class ExportedDataItem : public FileItem {
 public:
  ExportedDataItem(TLExchangeDocument* document, ExchangeItem* parent, const std::string& path, HhFontLibrary* glyphs);
  int GetKind() override { return static_cast<int>(ExchangeItemKind::ExportedData); }
  std::string GetColumnText(int column) override;
  int GetImage() override { return 9; }
  int OwnMenu() override { return ItemMenu::kExportedData; }
  bool CanExpand() override { return true; }
  // Its one folder, named as the record's folder.
  void Populate() override;
  // The record's variable into destination (into the folder of its name on an area).
  bool CheckReadable() override;
  bool CopyTo(LinkOperationDialog* dialog, const ItemHandle& destination) override;

 private:
  ExportedDataItem(TLExchangeDocument* document, ExchangeItem* parent, const std::string& path, HhFontLibrary* glyphs,
                   std::unique_ptr<ExportedDataSource> source);
};

// An add-in application file (".tba") or a language add-in file (".lng").
class AddinFileItem : public FileItem {
 public:
  AddinFileItem(TLExchangeDocument* document, ExchangeItem* parent, const std::string& path, HhFontLibrary* glyphs,
                bool language);
  int GetKind() override;
  std::string GetColumnText(int column) override;
  int GetImage() override { return 8; }
  int OwnMenu() override { return ItemMenu::kAddInFile; }
  bool CheckReadable() override;
  bool CopyTo(LinkOperationDialog* dialog, const ItemHandle& destination) override;
  // The entry the file offers, as its store lists it: the entry a copy makes shows its type
  // and size whether or not the file was listed before.
  const EntryRecord* GetEntryRecord() override;

 private:
  AddinFileItem(TLExchangeDocument* document, ExchangeItem* parent, const std::string& path, HhFontLibrary* glyphs,
                std::unique_ptr<AddInFileSource> source, bool language);
  bool language_;
  EntryRecord record_;
};
