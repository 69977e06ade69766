// The item of the tree of places: handles, children, events, display texts and the base
// behaviour of every operation.
#include "app/model/exchange_item.h"

#include <algorithm>

#include "app/model/exchange_document.h"
#include "app/model/item_set.h"
#include "numtext/hh_font.h"
#include "numtext/mbtext.h"

// ---- handles

ItemHandle::ItemHandle(ExchangeItem* item) : item_(item) {
  if (item_) ++item_->references_;
}

ItemHandle& ItemHandle::operator=(ItemHandle&& other) noexcept {
  if (this != &other) {
    // The hold moves from one handle to the other without touching the count. item_ already has
    // its new value when the old item is deleted, so code reached from that destructor does not
    // meet a pointer to a dying item here.
    ExchangeItem* old = std::exchange(item_, std::exchange(other.item_, nullptr));
    if (old && --old->references_ == 0) delete old;
  }
  return *this;
}

ItemHandle& ItemHandle::operator=(ExchangeItem* item) {
  if (item == item_) return *this;
  // The new item is counted before the old one is released, because the old one may be all that
  // keeps it alive: when a handle steps from a parent to its child, deleting the parent first
  // could delete the child too.
  if (item) ++item->references_;
  ExchangeItem* old = std::exchange(item_, item);
  if (old && --old->references_ == 0) delete old;
  return *this;
}

void ItemHandle::Reset() {
  ExchangeItem* old = std::exchange(item_, nullptr);
  if (old && --old->references_ == 0) delete old;
}

// ---- construction and destruction

ExchangeItem::ExchangeItem(TLExchangeDocument* document, ExchangeItem* parent, std::string name,
                           HhFontLibrary* glyphs)
    : document_(document), name_(std::move(name)), glyphs_(glyphs), parent_(parent) {}

ExchangeItem::~ExchangeItem() {
  // Children can outlive this item when other handles hold them, and parent_ is a plain pointer.
  // Clearing it makes them answer like items without a parent instead of reaching into freed
  // memory.
  DetachChildren();
  if (glyphs_) {
    HhFontRef hold(glyphs_);
    // The library is told which text to give up, so both calls must come before the strings are
    // cleared.
    glyphs_->RemoveUser(display_);
    glyphs_->RemoveUser(label_);
  }
  display_.clear();
  placeholder_.Reset();
  label_.clear();
  children_.clear();
}

// ---- the base behaviour of the interface

void ExchangeItem::OnItemEvent(int, const ItemHandle&) {}

ItemHandle ExchangeItem::CreateChild(const std::string&) { return {}; }

std::string ExchangeItem::GetColumnText(int column) { return column == 0 ? GetDisplayName() : std::string(); }

void ExchangeItem::RereadChildren() {
  HhFontRef regular(document_ ? &document_->RegularFont() : nullptr);
  HhFontRef bold(document_ ? &document_->BoldFont() : nullptr);
  // The placeholder goes first, while it still has its parent, so that its removal reaches the
  // views before the real children are announced. Populate asks the store only when the children
  // are not marked as read; otherwise this just announces the present ones again.
  if (placeholder_) {
    RemoveFromParent(placeholder_);
    placeholder_.Reset();
  }
  Populate();
  Notify(ItemEvent::kChildrenChanged);
}

void ExchangeItem::Select() {
  ItemHandle keep(this);  // a listener may drop the item from its tree
  Notify(ItemEvent::kAboutToRead);
  RereadChildren();
}

void ExchangeItem::Refresh() {
  ItemHandle keep(this);
  RereadChildren();
}

// The question climbs the parents until a kind overrides the answer; a chain that ends without one
// answers false. CanMove puts the same question to the parent, since moving an item out is a
// change to the place that holds it.
bool ExchangeItem::CanMoveChildren() { return parent_ && parent_->CanMoveChildren(); }
bool ExchangeItem::CanMove() { return parent_ && parent_->CanMoveChildren(); }
bool ExchangeItem::AcceptsMove(const ItemHandle&) { return true; }

bool ExchangeItem::DescribeEntry(LinkOperationDialog* dialog, ByteVector* description, bool decline) {
  // Describing and reading treat this item as an entry of its parent, hence the parent's store.
  // Offering and writing treat it as the destination and use GetStore. In the base both lead to
  // the parent's GetStore, so the difference shows only in kinds that override one of them.
  DataStore* store = GetParentStore();
  return store && store->Describe({dialog, this}, description, decline);
}

bool ExchangeItem::ReadEntry(LinkOperationDialog* dialog, ByteVector* data) {
  DataStore* store = GetParentStore();
  return store && store->Read({dialog, this}, data);
}

bool ExchangeItem::OfferEntry(LinkOperationDialog* dialog, ByteSpan description, const std::string& name,
                              uint8_t* status, bool checkOnly) {
  DataStore* store = GetStore();
  return store && store->Offer({dialog, this}, description, name, status, checkOnly);
}

bool ExchangeItem::WriteEntry(LinkOperationDialog* dialog, ByteSpan description, ByteSpan data,
                              const std::string& name) {
  DataStore* store = GetStore();
  return store && store->Write({dialog, this}, description, data, name);
}

bool ExchangeItem::PasteCopy(LinkOperationDialog* dialog, const ItemHandle& source) {
  // The paste is turned round: the source's kind decides how it is copied, with this item as the
  // target. The base CopyTo and MoveTo answer false, so a kind that overrides neither cannot be
  // pasted. This item must already be held by a handle, or the temporary one would be its last.
  return source && source->CopyTo(dialog, ItemHandle(this));
}

bool ExchangeItem::PasteMove(LinkOperationDialog* dialog, const ItemHandle& source) {
  return source && source->MoveTo(dialog, ItemHandle(this));
}

bool ExchangeItem::ReceivePackage(LinkOperationDialog* dialog, ItemSet& package) {
  ItemHandle keep(this);
  // After a failed transfer the children are neither read nor announced. The handle above keeps
  // this item alive through the transfer and the events that follow.
  if (!package.TransferTo(dialog, keep)) return false;
  Populate();
  Notify(ItemEvent::kChildrenChanged);
  return true;
}

std::string ExchangeItem::GetNewFolderName() {
  DataStore* store = GetFolderNamingStore();
  return store ? store->DefaultFolderName() : std::string();
}

bool ExchangeItem::CheckNewFolderName(const std::string& name) {
  DataStore* store = GetFolderNamingStore();
  return store && store->IsValidName(name);
}

std::string ExchangeItem::GetFolderNameSuffix() {
  DataStore* store = GetFolderNamingStore();
  return store ? store->PrimaryExtension() : std::string();
}

bool ExchangeItem::IsReadOnly() { return parent_ && parent_->IsReadOnly(); }
bool ExchangeItem::CanDelete() { return parent_ && parent_->CanDeleteChildren(); }
bool ExchangeItem::CanDeleteChildren() { return parent_ && parent_->CanDeleteChildren(); }
bool ExchangeItem::CanRename() { return parent_ && parent_->CanRenameChildren(); }
bool ExchangeItem::CanRenameChildren() { return parent_ && parent_->CanRenameChildren(); }

// The climb ends at a HubItem, which answers with itself. A tree without a hub gives an empty
// handle, and selection, observers and events then do nothing.
ItemHandle ExchangeItem::GetRoot() { return parent_ ? parent_->GetRoot() : ItemHandle(); }

ItemHandle ExchangeItem::GetSelectedItem() {
  ItemHandle root = GetRoot();
  // The comparison with this stops endless recursion for a kind that is its own root but keeps
  // this base version. The three methods below guard themselves in the same way.
  return root && root.get() != this ? root->GetSelectedItem() : ItemHandle();
}

void ExchangeItem::SetSelectedItem(const ItemHandle& item) {
  ItemHandle root = GetRoot();
  if (root && root.get() != this) root->SetSelectedItem(item);
}

void ExchangeItem::AddObserver(int code, ItemListener* listener) {
  ItemHandle root = GetRoot();
  if (root && root.get() != this) root->AddObserver(code, listener);
}

void ExchangeItem::RemoveObserver(int code, ItemListener* listener) {
  ItemHandle root = GetRoot();
  if (root && root.get() != this) root->RemoveObserver(code, listener);
}

void ExchangeItem::Populate() {
  if (!childrenRead_) {
    if (DataStore* store = GetStore()) store->List({nullptr, this});
    // A failing store is not asked again until ResetChildrenRead.
    childrenRead_ = true;
  }
  // Sent even when the children had been read before, so that a view opened later can still insert
  // nodes for them.
  NotifyChildren(ItemEvent::kChildrenListed);
}

DataSource* ExchangeItem::GetStateSource() { return parent_ ? parent_->GetSource() : nullptr; }
DataSource* ExchangeItem::GetSource() { return parent_ ? parent_->GetSource() : nullptr; }
ItemHandle ExchangeItem::GetPlace() { return parent_ ? parent_->GetPlace() : ItemHandle(); }
DataStore* ExchangeItem::GetNamingStore() { return parent_ ? parent_->GetStore() : nullptr; }
DataStore* ExchangeItem::GetStore() { return parent_ ? parent_->GetStore() : nullptr; }
DataStore* ExchangeItem::GetParentStore() { return parent_ ? parent_->GetStore() : nullptr; }

uint32_t ExchangeItem::GetStoreTag() {
  DataStore* store = GetNamingStore();
  return store ? store->KindTag() : 0;
}

bool ExchangeItem::Rename(const std::string& name) {
  // Only the stored name changes here: the display text and label stay as they are, and no event
  // is sent.
  name_ = name;
  return true;
}

void ExchangeItem::SaveChanges() {
  if (parent_) parent_->SaveChanges();
}

void ExchangeItem::FindOrCreateChild(const EntryRecord& entry) {
  // Looking for the name first lets a repeated listing update the child it finds instead of adding
  // a second one. The base CreateChild returns an empty handle, so a kind that does not override
  // it ignores entries without a child.
  ItemHandle child = FindChild(entry.name);
  if (!child) child = CreateChild(entry.name);
  if (child) child->UpdateFromEntry(entry);
}

void ExchangeItem::BeginHold() {
  if (parent_) parent_->BeginHold();
}

void ExchangeItem::EndHold() {
  if (parent_) parent_->EndHold();
}

const ItemMenuProvider* ExchangeItem::GetMenuProvider() { return parent_ ? parent_->GetMenuProvider() : nullptr; }

std::string ExchangeItem::GetParentPath() { return parent_ ? parent_->GetPath() : std::string(); }

std::string ExchangeItem::GetListingPath() {
  std::string path = GetPath();
  // The path "/docs" gives "/docs\*", and an empty path gives "*" without a leading separator.
  return path.empty() ? "*" : path + "\\*";
}

// ---- shared operations

void ExchangeItem::SetDisplayName(const std::string& text) {
  if (text == display_) return;
  HhFontRef hold(glyphs_);
  // Each text is withdrawn from the library before its string is overwritten and registered once
  // the new value is in place. Changing display_ or label_ anywhere else would leave the library
  // counting glyphs of a text that is no longer there.
  if (glyphs_) glyphs_->RemoveUser(display_);
  display_ = text;
  if (glyphs_) {
    glyphs_->AddUser(display_);
    glyphs_->RemoveUser(label_);
  }
  label_ = "\xEE\x7B" + text;
  if (glyphs_) glyphs_->AddUser(label_);
}

void ExchangeItem::Notify(int code) {
  // An item that no handle holds is in no tree; a handle made here would delete it.
  if (references_ == 0) return;
  // Holds the item for the whole delivery, since a listener may remove it from its tree.
  ItemHandle self(this);
  ItemHandle root = GetRoot();
  if (root) root->OnItemEvent(code, self);
}

ItemHandle ExchangeItem::FindChild(const std::string& name) const {
  for (const ItemHandle& child : children_) {
    // No null check is needed: AddChild and AddExistingChild both refuse empty handles. Names are
    // compared byte for byte, and the first match wins.
    if (child->name_ == name) return child;
  }
  return {};
}

ItemHandle ExchangeItem::FindChildOfKind(ExchangeItemKind kind) const {
  for (const ItemHandle& child : children_) {
    if (child->GetKind() == static_cast<int>(kind)) return child;
  }
  return {};
}

ItemHandle ExchangeItem::AddChild(const std::string& name, HhFontLibrary* glyphs, const ChildFactory& factory,
                                  bool withPlaceholder, bool announce, bool hidden) {
  ItemHandle child = factory.Create(document_, this, name, glyphs);
  if (!child) return {};
  if (hidden) {
    child->hidden_ = true;
    // The event can reach the root before the child is in the list because the factory was given
    // the parent. A hidden child still joins children_ below, so lookups by name or kind find it.
    child->Notify(ItemEvent::kRemoved);
  }
  children_.push_back(child);
  if (announce) child->Notify(ItemEvent::kAdded);
  if (withPlaceholder) child->EnsurePlaceholder();
  return child;
}

void ExchangeItem::AddExistingChild(const ItemHandle& item, bool announce, bool uniqueName) {
  if (!item) return;
  if (uniqueName && FindChild(item->name_)) return;
  // The former parent is not told and keeps its own entry, so an item that moves must first leave
  // it through RemoveChild.
  item->parent_ = this;
  children_.push_back(item);
  if (announce) item->Notify(ItemEvent::kAdded);
}

ItemHandle ExchangeItem::RemoveChild(const ItemHandle& item) {
  auto found = std::find(children_.begin(), children_.end(), item);
  if (found == children_.end()) return item;
  // The argument may be a reference to the very element being erased, which would then name the
  // next sibling or nothing. The copy also keeps the item alive for the event and the return
  // value.
  ItemHandle keep = item;
  children_.erase(found);
  // Sent while the item still knows its parent, so that it reaches the root.
  keep->Notify(ItemEvent::kRemoved);
  keep->parent_ = nullptr;
  return keep;
}

void ExchangeItem::RemoveFromParent(const ItemHandle& item) {
  if (item && item->parent_) item->parent_->RemoveChild(item);
}

void ExchangeItem::EnsurePlaceholder() {
  if (placeholder_) {
    placeholder_->Notify(ItemEvent::kChildrenListed);
    return;
  }
  // The placeholder is made without a placeholder of its own; asking for one would make AddChild
  // and this method call each other without end.
  placeholder_ = AddChild("_placeholder", glyphs_, PlainItemFactory(), false, true, false);
}

bool ExchangeItem::IsAncestorOf(const ItemHandle& item) const {
  if (!item) return false;
  // The walk starts at the parent, so an item is not its own ancestor.
  for (const ExchangeItem* p = item->parent_; p; p = p->parent_) {
    if (p == this) return true;
  }
  return false;
}

bool ExchangeItem::CanHold(const ItemHandle& item) const {
  if (!item || item.get() == this) return false;
  if (item->parent_ == this) return false;
  // Refuses a target below the item, which would close a loop of parents. With A holding B and B
  // holding C, C cannot hold A, because A is found above C; A can hold C, which moves it up one
  // level.
  return !item->IsAncestorOf(ItemHandle(const_cast<ExchangeItem*>(this)));
}

void ExchangeItem::DetachChildren() {
  // Only the back pointers are cleared: the children stay in the list, and no event is sent.
  for (ItemHandle& child : children_) child->parent_ = nullptr;
}

void ExchangeItem::NotifyChildren(int code) {
  // A listener may add or remove children while they are told.
  const std::vector<ItemHandle> children = children_;
  for (const ItemHandle& child : children) child->Notify(code);
}

// ---- plain items

ItemHandle PlainItemFactory::Create(TLExchangeDocument* document, ExchangeItem* parent, const std::string& name,
                                    HhFontLibrary* glyphs) const {
  ItemHandle item(new PlainItem(document, parent, name, glyphs));
  item->SetDisplayName(name);
  return item;
}

// ---- listeners and the hub

ItemListener::ItemListener(ExchangeItem* item, int code) : code_(code) {
  // The listener's handle on the root keeps the hub alive until the destructor has unregistered.
  // With no item or no root it registers nowhere and is not called.
  if (item) root_ = item->GetRoot();
  if (root_) root_->AddObserver(code_, this);
}

ItemListener::~ItemListener() {
  if (root_) root_->RemoveObserver(code_, this);
}

void HubItem::OnItemEvent(int code, const ItemHandle& item) {
  if (code < 0 || code >= ItemEvent::kCount) return;
  ItemHandle keep(this);  // a listener may drop the last other hold of the hub
  ListenerList& list = lists_[code];
  using Cursor = std::list<ItemListener*>::iterator;
  Cursor cursor = list.nodes.begin();
  list.cursors.push_back(&cursor);
  struct Unregister {
    ListenerList& list;
    Cursor* position;
    // The registered address is that of a local variable, so it must leave the list on every way
    // out, exceptions included. Being declared after keep, this runs before the hub can be
    // released, while the list still exists.
    ~Unregister() { std::erase(list.cursors, position); }
  } unregister{list, &cursor};
  while (cursor != list.nodes.end()) {
    ItemListener* listener = *cursor;
    // Stepping on before the call lets the listener unregister or destroy itself, as the cursor no
    // longer stands on its node. Nested deliveries of one code each have their own cursor.
    ++cursor;
    listener->OnEvent(code, item);
  }
}

void HubItem::SetSelectedItem(const ItemHandle& item) {
  selectedSelf_ = item == this;
  selected_ = selectedSelf_ ? ItemHandle() : item;
}

void HubItem::AddObserver(int code, ItemListener* listener) {
  if (code < 0 || code >= ItemEvent::kCount) return;
  ListenerList& list = lists_[code];
  auto added = list.nodes.insert(list.nodes.end(), listener);
  // A delivery that has run off the end goes on with the new listener.
  for (auto* cursor : list.cursors) {
    // The end iterator of a std::list survives an insertion, so this comparison still recognises
    // cursors that stood at the end before the listener was added.
    if (*cursor == list.nodes.end()) *cursor = added;
  }
}

void HubItem::RemoveObserver(int code, ItemListener* listener) {
  if (code < 0 || code >= ItemEvent::kCount) return;
  ListenerList& list = lists_[code];
  auto found = std::find(list.nodes.begin(), list.nodes.end(), listener);
  if (found == list.nodes.end()) return;
  for (auto* cursor : list.cursors) {
    // Erasing a node invalidates iterators to it, so waiting cursors move on first. If the first
    // of three listeners removes the second, the cursor goes to the third and the delivery
    // continues there.
    if (*cursor == found) ++*cursor;
  }
  list.nodes.erase(found);
}

// ---- order and lookup

int ExchangeCompareLabels(const std::string& a, const std::string& b) {
  auto unsigned_ = [](const std::string& text) {
    return text.size() > 2 && text.compare(0, 2, "\xEE\x7B") == 0 ? text.substr(2) : text;
  };
  return MbStrCompareNoCase(unsigned_(a).c_str(), unsigned_(b).c_str());
}

int ExchangeCompareItems(ExchangeItem& a, ExchangeItem& b) {
  const int assistant = static_cast<int>(ExchangeItemKind::AssistantFolder);
  const int folder = static_cast<int>(ExchangeItemKind::ComputerFolder);
  if (a.GetKind() == assistant) return -1;
  if (b.GetKind() == assistant) return 1;
  const bool aFolder = a.GetKind() == folder;
  const bool bFolder = b.GetKind() == folder;
  // Kind outranks the label: a computer folder "b" comes before a file "a". Labels decide only
  // when both or neither are computer folders.
  if (aFolder != bFolder) return aFolder ? -1 : 1;
  return ExchangeCompareLabels(a.GetDisplayName(), b.GetDisplayName());
}

bool ItemPathFinder::Visit(ExchangeItem& item) {
  if (found_) return false;
  // The computer root is entered without comparing its path.
  if (item.GetKind() == static_cast<int>(ExchangeItemKind::ComputerRoot)) return true;
  const std::string path = item.GetPath();
  if (path == path_) {
    found_ = true;
    item_ = &item;
    return false;
  }
  // This comes after the comparison of paths, so a virtual handheld file can itself be found
  // although its contents are not searched.
  if (item.GetKind() == static_cast<int>(ExchangeItemKind::VirtualTallybox)) return false;
  // A folder's path must end at a separator of the path sought ("/a" is not above "/ab").
  const bool below = path.empty() || (path_.size() > path.size() && path_.compare(0, path.size(), path) == 0 &&
                                      (path.back() == '/' || path_[path.size()] == '/' || path_[path.size()] == '\\'));
  // An empty path counts as above everything. A path that ends in its own separator needs no
  // further one: "/" is above "/a", although the next character is "a".
  if (!below) return false;
  // Run takes the children right after this returns, so they must have been read by now. Only
  // items on the way to the path get this far, which spares the other folders a listing.
  if (item.NeedsPopulate()) item.Populate();
  return true;
}

void ItemPathFinder::Run(ExchangeItem& root) {
  // Depth first without recursion: folder trees on the computer may be deep.
  std::vector<ItemHandle> pending{ItemHandle(&root)};
  while (!pending.empty() && !found_) {
    // The handle is moved out before the pop, so the item stays held while Visit reads its
    // children.
    ItemHandle item = std::move(pending.back());
    pending.pop_back();
    if (!Visit(*item)) continue;
    const auto& children = item->Children();
    // Pushed in reverse because the stack is taken from the back: children A, B, C go in as C, B,
    // A, and A is visited first, with everything below it, before B.
    for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back(*child);
  }
}
