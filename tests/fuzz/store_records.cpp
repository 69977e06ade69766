// Fuzz target of the readers of entry descriptions from outside: the variable description and
// the storage entry header; whatever they accept must write back to the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "link/store_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  if (auto d = VariableDescription::FromBytes(bytes)) {
    auto again = VariableDescription::FromBytes(d->ToBytes());
    if (!again || again->folder != d->folder || again->name != d->name || again->size != d->size ||
        again->type != d->type || again->locked != d->locked) {
      std::abort();
    }
  }
  if (auto h = StorageEntryHeader::FromBytes(bytes)) {
    auto again = StorageEntryHeader::FromBytes(h->ToBytes());
    if (!again || again->name != h->name || again->size != h->size || again->kind != h->kind) std::abort();
  }
  return 0;
}
