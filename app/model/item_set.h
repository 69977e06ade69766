// The items of a cut, copy or drag, and their transfer into a target item.
#pragma once

#include <string>
#include <vector>

#include "app/model/item_handle.h"

class DataSource;
class LinkOperationDialog;

enum class TransferMode { Move = 0, Copy = 1, Link = 2, None = 3 };

class ItemSet {
 public:
  ItemSet() = default;
  // In move mode the items still held lose their cut mark (event 23).
  ~ItemSet();
  ItemSet(const ItemSet&) = delete;
  ItemSet& operator=(const ItemSet&) = delete;

  void SetMode(TransferMode mode) { mode_ = mode; }
  TransferMode Mode() const { return mode_; }
  bool IsEmpty() const { return items_.empty(); }
  const std::vector<ItemHandle>& Items() const { return items_; }
  void Add(const ItemHandle& item) { items_.push_back(item); }  // an item may be added twice
  // Removes every occurrence; in move mode the item loses its cut mark.
  void Remove(const ItemHandle& item);
  // Removes every held item that lies below item.
  void RemoveBelow(const ItemHandle& item);
  bool Contains(const ItemHandle& item) const;
  bool AnyBelow(const ItemHandle& item) const;
  bool AllAcceptedBy(const ItemHandle& target) const;
  bool AllHoldableBy(const ItemHandle& target) const;
  bool CanMoveAll() const;
  bool CanMoveInto(const ItemHandle& target) const;
  // The data source behind the first item's parent; none for an empty set.
  DataSource* SourcePlace() const;
  // Pastes every item into target, by copy or by move as the mode says, under one conflict
  // scope and one operation scope on dialog; stops at the first paste that fails. A moved
  // item is deleted at its source only when it was copied whole (nothing of it skipped).
  bool TransferTo(LinkOperationDialog* dialog, const ItemHandle& target);
  void DeleteAll();

 private:
  TransferMode mode_ = TransferMode::None;
  std::vector<ItemHandle> items_;
};

// Deletes an item whose transfer moved it: Delete when it may be deleted, and only when that
// succeeded it leaves its parent, which saves its changes.
void DeleteTransferredItem(const ItemHandle& item);

// Dispatches the window messages waiting for the user-interface thread (the link's pump);
// false when the application is quitting.
bool PumpPendingMessages();

// The drop and paste test: a package with at least one item, every item accepted by and
// holdable by the target.
bool ExchangeCanDropOrPaste(const ItemSet& package, const ItemHandle& target);
// Why package cannot be pasted into target, in words for the user; empty when it can.
std::string ExchangePasteRefusal(const ItemSet& package, const ItemHandle& target);
