// The counted handle through which exchange items are held.
#pragma once

#include <utility>

class ExchangeItem;

// One pointer to an item, or none. Each handle adds one to the item's count; dropping the last
// handle deletes the item at once. Items are used on the user-interface thread only.
class ItemHandle {
 public:
  ItemHandle() = default;
  ItemHandle(ExchangeItem* item);  // NOLINT: an item converts to its handle
  ItemHandle(const ItemHandle& other) : ItemHandle(other.item_) {}
  ItemHandle(ItemHandle&& other) noexcept : item_(std::exchange(other.item_, nullptr)) {}
  ~ItemHandle() { Reset(); }
  ItemHandle& operator=(const ItemHandle& other) { return *this = other.item_; }
  ItemHandle& operator=(ItemHandle&& other) noexcept;
  // Adds the new reference first, then drops the old one; nothing when both are the same.
  ItemHandle& operator=(ExchangeItem* item);

  ExchangeItem* get() const { return item_; }
  ExchangeItem* operator->() const { return item_; }
  ExchangeItem& operator*() const { return *item_; }
  explicit operator bool() const { return item_ != nullptr; }
  bool operator==(const ItemHandle& other) const { return item_ == other.item_; }
  bool operator==(const ExchangeItem* other) const { return item_ == other; }
  void Reset();

 private:
  ExchangeItem* item_ = nullptr;
};
