// The item of the tree of places: its fields, children, events, the one interface of virtual
// operations every kind answers, and the hub that delivers events to listeners.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "app/model/item_handle.h"
#include "link/data_source.h"
#include "link/store_item.h"

class HhFontLibrary;
class ItemListener;
class ItemSet;
class TLExchangeDocument;

// Event codes: what an item announces about itself to the listeners at its root.
namespace ItemEvent {
inline constexpr int kAdded = 0;
inline constexpr int kRemoved = 1;          // removed from its parent, or made hidden
inline constexpr int kChildrenListed = 2;   // views insert a node for the item when it has none
inline constexpr int kChanged = 3;          // name or display text
inline constexpr int kReveal = 4;           // expand and select its node
inline constexpr int kRevealed = 5;
inline constexpr int kCollapse = 6;
inline constexpr int kChildrenChanged = 7;  // re-sort the children
inline constexpr int kAboutToRead = 8;      // the item is about to re-read its children
inline constexpr int kActivated = 9;        // a virtual handheld became the active image
inline constexpr int kMetActiveImage = 10;
inline constexpr int kTransferEnded = 11;
inline constexpr int kConnected = 13;
inline constexpr int kDisconnected = 14;
inline constexpr int kCheckVersion = 15;
inline constexpr int kNameReadFailed = 16;
inline constexpr int kSelectNode = 17;
inline constexpr int kShowRow = 18;
inline constexpr int kSelectRow = 19;
inline constexpr int kCutMark = 22;
inline constexpr int kCutMarkRemoved = 23;
inline constexpr int kDiscarded = 24;
inline constexpr int kShowHandheldSide = 27;
inline constexpr int kCount = 28;
}  // namespace ItemEvent

// The list view that shows an item's children.
enum class ListViewClass { None, Folder, Variable, Image };

// The context menus of a place's area, of a folder in it and of an entry in it (resource ids;
// 0 for none).
class ItemMenuProvider {
 public:
  virtual ~ItemMenuProvider() = default;
  virtual int AreaMenu(bool readOnly) const = 0;
  virtual int FolderMenu(bool readOnly) const = 0;
  virtual int EntryMenu(bool readOnly) const = 0;
};

// Makes the children of one kind.
class ChildFactory {
 public:
  virtual ~ChildFactory() = default;
  virtual ItemHandle Create(TLExchangeDocument* document, ExchangeItem* parent, const std::string& name,
                            HhFontLibrary* glyphs) const = 0;
};

class ExchangeItem : public StoreItem {
 public:
  ExchangeItem(TLExchangeDocument* document, ExchangeItem* parent, std::string name, HhFontLibrary* glyphs);
  virtual ~ExchangeItem();
  ExchangeItem(const ExchangeItem&) = delete;
  ExchangeItem& operator=(const ExchangeItem&) = delete;

  // ---- the interface of every kind, in its order. Where the base asks the parent, an item
  // without a parent answers false, 0, the empty text or none.
  virtual void OnItemEvent(int code, const ItemHandle& item);
  int GetKind() override = 0;
  virtual bool ShowsOverlays() { return false; }
  virtual bool HasOverlay() { return false; }
  virtual bool IsHiddenInTree() { return false; }
  virtual ItemHandle CreateChild(const std::string& name);
  std::string GetPath() override = 0;
  virtual std::string GetDisplayName() { return display_; }
  virtual std::string GetColumnText(int column);
  virtual int GetImage() = 0;
  virtual int GetSelectedImage() { return GetImage(); }
  virtual bool Connect() { return true; }
  virtual bool Disconnect() { return true; }
  virtual bool IsConnected() { return true; }
  // The item became a tree's selection: re-reads its children.
  virtual void Select();
  virtual bool CanExpand() { return true; }
  // The item's node was expanded: re-reads its children.
  virtual void Refresh();
  virtual bool CanDrag() { return true; }
  virtual bool CanCopy() { return true; }
  // Reads what the item stands for whole, as a copy out of it would; false, with the reason
  // shown, when it cannot (a damaged file). Asked before anything is erased for its sake.
  virtual bool CheckReadable() { return true; }
  virtual bool CanMoveChildren();
  virtual bool CanMove();
  virtual bool AcceptsMove(const ItemHandle& item);
  virtual bool DescribeEntry(LinkOperationDialog* dialog, ByteVector* description, bool decline);
  virtual bool ReadEntry(LinkOperationDialog* dialog, ByteVector* data);
  virtual bool OfferEntry(LinkOperationDialog* dialog, ByteSpan description, const std::string& name,
                          uint8_t* status, bool checkOnly);
  virtual bool WriteEntry(LinkOperationDialog* dialog, ByteSpan description, ByteSpan data, const std::string& name);
  virtual bool PasteCopy(LinkOperationDialog* dialog, const ItemHandle& source);
  virtual bool PasteMove(LinkOperationDialog* dialog, const ItemHandle& source);
  virtual bool CopyTo(LinkOperationDialog*, const ItemHandle&) { return false; }
  virtual bool MoveTo(LinkOperationDialog*, const ItemHandle&) { return false; }
  // The resource id of the item's context menu, 0 for none.
  virtual int LoadContextMenu() = 0;
  virtual bool CanAccept(const ItemHandle& item) = 0;
  virtual bool ReceivePackage(LinkOperationDialog* dialog, ItemSet& package);
  virtual bool IsReadOnly();
  virtual bool CanDelete();
  virtual bool CanDeleteChildren();
  virtual bool CanRename();
  virtual bool CanRenameChildren();
  virtual bool CanCreateFolder() { return false; }
  // The new folder's default name, the check of a folder name in this item and the suffix of
  // stored folder names: from the store that names its folders (none: empty, false, empty).
  virtual std::string GetNewFolderName();
  virtual int GetMaxFolderNameLength() { return 0; }
  virtual bool CheckNewFolderName(const std::string& name);
  virtual std::string GetFolderNameSuffix();
  // The store that names the folders made in this item: areas, computer folders and images.
  virtual DataStore* GetFolderNamingStore() { return nullptr; }
  virtual bool CheckRename(const std::string&) { return true; }
  virtual int GetMaxNameLength() { return 2147483647; }
  virtual ItemHandle GetRoot();
  virtual ItemHandle GetSelectedItem();
  virtual void SetSelectedItem(const ItemHandle& item);
  virtual void AddObserver(int code, ItemListener* listener);
  virtual void RemoveObserver(int code, ItemListener* listener);
  virtual void Populate();
  virtual DataSource* GetStateSource();
  virtual DataSource* GetSource();
  virtual ItemHandle GetPlace();
  virtual DataStore* GetNamingStore();
  virtual DataStore* GetStore();
  virtual DataStore* GetParentStore();
  virtual uint32_t GetStoreTag();
  virtual bool Rename(const std::string& name);
  virtual bool Delete() { return false; }
  virtual void Open() {}
  virtual ListViewClass GetListViewClass() { return ListViewClass::None; }
  virtual void UpdateFromEntry(const EntryRecord&) {}
  // The entry kinds' last record (what UpdateFromEntry gave them); none for other kinds.
  virtual const EntryRecord* GetEntryRecord() { return nullptr; }
  virtual void SaveChanges();
  virtual void EraseAllData() {}
  virtual void PutAddInsFirst() {}
  void FindOrCreateChild(const EntryRecord& entry) override;
  virtual bool IsSystemVersion3OrLater() { return true; }
  virtual bool IsSystemBeforeVersion3() { return false; }
  virtual void BeginHold();
  virtual void EndHold();
  virtual const ItemMenuProvider* GetMenuProvider();

  // ---- what the stores ask of the item (StoreItem)
  std::string GetStoredName() override { return name_; }
  std::string GetParentPath() override;
  std::string GetListingPath() override;

  // ---- shared by every kind
  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  ItemHandle GetParent() const { return ItemHandle(parent_); }
  ExchangeItem* Parent() const { return parent_; }
  TLExchangeDocument* Document() const { return document_; }
  HhFontLibrary* Glyphs() const { return glyphs_; }
  const std::string& GetLabel() const { return label_; }
  // Sets the display text and the label (the sign 0xEE 0x7B and the display text), moving
  // their glyph use in the item's library.
  void SetDisplayName(const std::string& text);
  // Sends the code about this item to the listeners at its root; nothing without a root.
  void Notify(int code);
  ItemHandle FindChild(const std::string& name) const;
  ItemHandle FindChildOfKind(ExchangeItemKind kind) const;
  ItemHandle AddChild(const std::string& name, HhFontLibrary* glyphs, const ChildFactory& factory,
                      bool withPlaceholder, bool announce, bool hidden);
  // Takes an item in as the last child; with uniqueName, not when a child has its name.
  void AddExistingChild(const ItemHandle& item, bool announce, bool uniqueName);
  ItemHandle RemoveChild(const ItemHandle& item);
  static void RemoveFromParent(const ItemHandle& item);
  void EnsurePlaceholder();
  bool CanHold(const ItemHandle& item) const;
  bool IsAncestorOf(const ItemHandle& item) const;
  void DetachChildren();
  void NotifyChildren(int code);
  bool NeedsPopulate() const { return !childrenRead_; }
  void ResetChildrenRead() { childrenRead_ = false; }
  void MarkChildrenRead() { childrenRead_ = true; }
  bool IsHidden() const { return hidden_; }
  bool HasNoChildren() const { return children_.empty(); }
  const std::vector<ItemHandle>& Children() const { return children_; }
  const ItemHandle& Placeholder() const { return placeholder_; }

 private:
  friend class ItemHandle;
  void RereadChildren();

  TLExchangeDocument* document_;
  std::string name_;
  HhFontLibrary* glyphs_;
  ExchangeItem* parent_;
  std::vector<ItemHandle> children_;
  std::string label_;
  bool childrenRead_ = false;
  bool hidden_ = false;
  ItemHandle placeholder_;
  int32_t references_ = 0;
  std::string display_;
};

// An item that is no place of its own: the placeholder child, the path and package roots.
// Deleting it succeeds and does nothing.
class PlainItem : public ExchangeItem {
 public:
  using ExchangeItem::ExchangeItem;
  int GetKind() override { return static_cast<int>(ExchangeItemKind::Plain); }
  std::string GetPath() override { return {}; }
  int GetImage() override { return -1; }
  int LoadContextMenu() override { return 0; }
  bool CanAccept(const ItemHandle&) override { return false; }
  bool Delete() override { return true; }
};

class PlainItemFactory : public ChildFactory {
 public:
  ItemHandle Create(TLExchangeDocument* document, ExchangeItem* parent, const std::string& name,
                    HhFontLibrary* glyphs) const override;
};

// A listener of one event code at the root of an item's tree: made from the item, it keeps the
// root and registers there; its destruction unregisters it.
class ItemListener {
 public:
  ItemListener(ExchangeItem* item, int code);
  virtual ~ItemListener();
  ItemListener(const ItemListener&) = delete;
  ItemListener& operator=(const ItemListener&) = delete;
  virtual void OnEvent(int code, const ItemHandle& item) = 0;

 private:
  ItemHandle root_;
  int code_;
};

// The top of a tree: keeps the event registry (one listener list per code) and the selection.
// Listeners may subscribe and unsubscribe while a delivery runs: one that subscribes is
// reached by that delivery, one that unsubscribes before its turn is not called.
class HubItem : public ExchangeItem {
 public:
  using ExchangeItem::ExchangeItem;
  void OnItemEvent(int code, const ItemHandle& item) override;
  ItemHandle GetRoot() override { return ItemHandle(this); }
  ItemHandle GetSelectedItem() override { return selectedSelf_ ? ItemHandle(this) : selected_; }
  // The hub itself as its selection is kept uncounted: a counted hold of itself would keep the
  // whole tree alive once everything else has let go of it.
  void SetSelectedItem(const ItemHandle& item) override;
  void AddObserver(int code, ItemListener* listener) override;
  void RemoveObserver(int code, ItemListener* listener) override;

 private:
  struct ListenerList {
    std::list<ItemListener*> nodes;
    std::vector<std::list<ItemListener*>::iterator*> cursors;  // live deliveries
  };
  ListenerList lists_[ItemEvent::kCount];
  ItemHandle selected_;
  bool selectedSelf_ = false;
};

// The order of siblings: the Handheld Assistant folder first, then computer folders, then by
// label (ExchangeCompareLabels of the display names).
int ExchangeCompareItems(ExchangeItem& a, ExchangeItem& b);
// Handheld texts without regard to case; a text longer than two bytes loses a leading sign
// 0xEE 0x7B first.
int ExchangeCompareLabels(const std::string& a, const std::string& b);

// Finds the item of a host path in a tree. Run Visit over the tree from a root: it answers
// whether to go into the item's children. Paths compare exactly (host paths are
// case-sensitive); virtual handheld files are not searched inside.
class ItemPathFinder {
 public:
  explicit ItemPathFinder(std::string path) : path_(std::move(path)) {}
  bool Visit(ExchangeItem& item);
  // Visits the tree below root depth first (the document's walk).
  void Run(ExchangeItem& root);
  bool Found() const { return found_; }
  const ItemHandle& Item() const { return item_; }

 private:
  std::string path_;
  bool found_ = false;
  ItemHandle item_;
};
