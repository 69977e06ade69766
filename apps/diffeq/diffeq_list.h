// The stored items of the differential-equation graph and the owned list that
// holds them (equations, initial conditions), with the list's stored form.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class DataStream;

// Every stored item: the list makes it empty, then lets it read itself.
class DiffEqItem {
 public:
  DiffEqItem() = default;
  DiffEqItem(const DiffEqItem&) = default;
  DiffEqItem& operator=(const DiffEqItem&) = default;
  virtual ~DiffEqItem() = default;

  virtual void Load(DataStream& stream) = 0;
  virtual void Save(DataStream& stream) const = 0;
};

// An owned list without holes: items are appended, and the list deletes an
// item when it is replaced, removed or when the list goes.
class DiffEqList {
 public:
  DiffEqList() = default;
  DiffEqList(const DiffEqList&) = delete;
  DiffEqList& operator=(const DiffEqList&) = delete;
  virtual ~DiffEqList() = default;

  // A new empty item of the list's item type.
  virtual std::unique_ptr<DiffEqItem> CreateItem() const = 0;
  // 16-bit count, then a presence byte an entry, each present one followed by
  // its item's record. The count is trusted no further than the bytes the
  // stream has left (one presence byte an entry); a stream that fails keeps
  // the items read so far.
  virtual void Load(DataStream& stream);
  virtual void Save(DataStream& stream);

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // Null outside 0 .. count - 1.
  DiffEqItem* GetItem(int32_t i) const;
  // Deletes what was at i, grows the list to i + 1 when needed; a negative
  // index takes nothing (the item is deleted).
  void SetItem(int32_t i, std::unique_ptr<DiffEqItem> item);
  // Deletes the items from i on.
  void Truncate(int32_t i);
  // Truncates or grows (with empty slots) to n.
  void Resize(int32_t n);
  // False when i is outside the list or its slot is empty.
  bool RemoveAt(int32_t i);

 protected:
  // Copies of every item through copy, for the sets' copies.
  template <typename T>
  void CopyItemsFrom(const DiffEqList& other) {
    items_.clear();
    for (const auto& item : other.items_)
      items_.push_back(item ? std::make_unique<T>(static_cast<const T&>(*item)) : nullptr);
  }

 private:
  std::vector<std::unique_ptr<DiffEqItem>> items_;
};
