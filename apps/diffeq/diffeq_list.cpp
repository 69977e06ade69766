/*
 * Owns a growable row of items and moves it to and from a stream. Slots may be empty in memory,
 * after growing for instance, but saving squeezes them out and loading skips absent entries, so
 * indices can change across either. Subclasses supply the item type through CreateItem, and each
 * item reads its own record.
 */
#include "apps/diffeq/diffeq_list.h"

#include "ui/data_stream.h"

DiffEqItem* DiffEqList::GetItem(int32_t i) const {
  if (i < 0 || i >= Count()) return nullptr;
  return items_[static_cast<size_t>(i)].get();
}

void DiffEqList::SetItem(int32_t i, std::unique_ptr<DiffEqItem> item) {
  if (i < 0) return;
  // Growing past the end leaves empty slots between: setting index 4 in a list of 2 makes slots 2
  // and 3 null.
  if (i >= Count()) items_.resize(static_cast<size_t>(i) + 1);
  items_[static_cast<size_t>(i)] = std::move(item);
}

void DiffEqList::Truncate(int32_t i) {
  if (i < 0) i = 0;
  if (i >= Count()) return;
  items_.resize(static_cast<size_t>(i));
  items_.shrink_to_fit();
}

void DiffEqList::Resize(int32_t n) {
  if (n < 0) n = 0;
  if (n <= Count()) {
    Truncate(n);
  } else {
    items_.resize(static_cast<size_t>(n));
  }
}

bool DiffEqList::RemoveAt(int32_t i) {
  if (i < 0 || i >= Count() || !items_[static_cast<size_t>(i)]) return false;
  items_.erase(items_.begin() + i);
  return true;
}

void DiffEqList::Load(DataStream& stream) {
  Truncate(0);
  if (stream.Failed()) return;
  // The cast undoes the sign of the 16-bit read: a count of 40000 arrives as -25536 and becomes
  // 40000 again.
  const int32_t n = static_cast<uint16_t>(stream.ReadInt16());
  if (stream.Failed()) return;
  // Sizing the list to a count the stream cannot hold would allocate for
  // entries that are not there: every entry takes at least its presence byte.
  if (n > stream.MaxReadable()) {
    stream.SetErrorGeneral();
    return;
  }
  items_.reserve(static_cast<size_t>(n));
  for (int32_t k = 0; k < n && stream.Ok(); ++k) {
    const uint8_t present = stream.ReadByte();
    if (stream.Failed()) break;
    if (!present) continue;
    std::unique_ptr<DiffEqItem> item = CreateItem();
    if (!item) continue;
    item->Load(stream);
    items_.push_back(std::move(item));
  }
}

void DiffEqList::Save(DataStream& stream) {
  std::vector<std::unique_ptr<DiffEqItem>> present;
  // Holes are dropped from the list itself, so the count written matches the records that follow.
  present.reserve(items_.size());
  for (auto& item : items_)
    if (item) present.push_back(std::move(item));
  items_ = std::move(present);
  stream.WriteInt16(static_cast<int16_t>(Count()));
  for (const auto& item : items_) {
    stream.WriteByte(1);
    item->Save(stream);
  }
}
