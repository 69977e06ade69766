// Byte-order conversion of variable data: one walker per rule, run once to check and once to swap.
#include "storage/byte_order.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "storage/stored_expr_hook.h"

namespace {

// A view of size bytes. A rule runs twice over it: first with apply false, which only reads and
// checks bounds, then, when every access fitted, with apply true, which swaps. Way-finding
// words are read as they are before any swap, interpreted in the order the data are in, which
// is the value in our order in both passes.
class Walker {
 public:
  Walker(uint8_t* data, uint32_t size, bool toHost, bool apply)
      : data_(data), size_(size), toHost_(toHost), apply_(apply) {}

  bool Fits(uint64_t off, uint64_t len) const { return off <= size_ && len <= size_ - off; }
  bool apply() const { return apply_; }
  bool toHost() const { return toHost_; }
  uint32_t size() const { return size_; }
  uint8_t* at(uint32_t off) const { return data_ + off; }

  // Swaps the word at off (callers have checked that it fits).
  void Swap16(uint32_t off) const {
    if (apply_) std::swap(data_[off], data_[off + 1]);
  }
  void Swap32(uint32_t off) const {
    if (apply_) {
      std::swap(data_[off], data_[off + 3]);
      std::swap(data_[off + 1], data_[off + 2]);
    }
  }
  // The word's value in our order, then swaps it.
  uint16_t Take16(uint32_t off) const {
    const uint8_t* p = data_ + off;
    const uint16_t v = toHost_ ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[0] | p[1] << 8);
    Swap16(off);
    return v;
  }
  uint32_t Take32(uint32_t off) const {
    const uint8_t* p = data_ + off;
    const uint32_t big = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    const uint32_t little = uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    Swap32(off);
    return toHost_ ? big : little;
  }
  Walker Sub(uint32_t off, uint32_t len) const { return Walker(data_ + off, len, toHost_, apply_); }

 private:
  uint8_t* data_;
  uint32_t size_;
  bool toHost_;
  bool apply_;
};

// Runs rule over data: checks first, swaps only when the check passed.
template <class Rule>
bool Run(uint8_t* data, uint32_t size, int toHost, Rule rule) {
  if (!rule(Walker(data, size, toHost != 0, false))) return false;
  rule(Walker(data, size, toHost != 0, true));
  return true;
}

// An 8-byte name field equals text (at most 8 bytes).
bool NameIs(const char* name8, const char* text) {
  if (!name8) return false;
  for (int i = 0; i < kMcsNameSize; ++i) {
    if (name8[i] != text[i]) return false;
    if (text[i] == 0) return true;
  }
  return true;
}

bool Number(const Walker& w, uint32_t off) {
  if (!w.Fits(off, 12)) return false;
  w.Swap16(off + 10);
  return true;
}

bool Complex(const Walker& w, uint32_t off) {
  if (!w.Fits(off, 24)) return false;
  w.Swap16(off + 10);
  w.Swap16(off + 22);
  return true;
}

// A stored expression of at most the bytes left after off; its own size word bounds it.
bool Expression(const Walker& w, uint32_t off) {
  if (!w.Fits(off, 2)) return false;
  const uint8_t* p = w.at(off);
  const uint16_t s = w.toHost() ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[0] | p[1] << 8);
  if (!w.Fits(off, s)) return false;
  McsStoredExprConverter convert = McsGetStoredExprConverter();
  if (!convert) return true;
  if (!w.apply()) {
    // Only the engine can judge the expression's inside. It converts a copy first: one it
    // refuses is damaged, and must not pass as converted while it stays in the other order
    // (an image loaded with it could never be saved again). The engine rewrites the records
    // it converts, so bytes its layouts hold no room for (a reserved field that is not zero,
    // flag bits the other order cannot carry) would not come back: the copy is converted back
    // too, and an expression that does not return byte for byte is damaged as well, kept as
    // it stands rather than changed by a save.
    const std::vector<uint8_t> original(w.at(off), w.at(off) + std::max<uint32_t>(s, 2));
    std::vector<uint8_t> copy = original;
    if (convert(copy.data(), w.toHost() ? 1 : 0) != 0) return false;
    return convert(copy.data(), w.toHost() ? 0 : 1) == 0 && copy == original;
  }
  convert(w.at(off), w.toHost() ? 1 : 0);
  return true;
}

bool Words32(const Walker& w, std::initializer_list<uint32_t> offsets) {
  for (uint32_t off : offsets) {
    if (!w.Fits(off, 4)) return false;
  }
  for (uint32_t off : offsets) w.Swap32(off);
  return true;
}

// Three 32-bit words, and the 16-bit word at 12 when the third is 3 (programs, functions and
// graph-memory blocks).
bool HeaderWithKind(const Walker& w, uint32_t off) {
  if (!w.Fits(off, 12)) return false;
  w.Take32(off);
  w.Take32(off + 4);
  if (w.Take32(off + 8) == 3) {
    if (!w.Fits(off + 12, 2)) return false;
    w.Swap16(off + 12);
  }
  return true;
}

// The elements of a list or matrix: count offset words from offset 4.
bool Elements(const Walker& w, uint64_t count) {
  if (!w.Fits(4, 4 * count)) return false;
  const uint32_t area = static_cast<uint32_t>(4 + 4 * count);
  const Walker elements = w.Sub(area, w.size() - area);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t word = w.Take32(4 + 4 * i);
    const uint32_t off = word & 0x00FFFFFF;
    bool ok = true;
    switch (word >> 24) {
      case 0x01: ok = Number(elements, off); break;
      case 0x02: ok = Complex(elements, off); break;
      case 0x10: ok = Expression(elements, off); break;
      default: break;  // strings, type 6, none, and unknown tags stay as they are
    }
    if (!ok) return false;
  }
  return true;
}

bool ListRule(const Walker& w) {
  if (!w.Fits(0, 4)) return false;
  return Elements(w, w.Take16(0));
}

bool MatrixRule(const Walker& w) {
  if (!w.Fits(0, 4)) return false;
  const uint32_t rows = w.Take16(0);
  const uint32_t columns = w.Take16(2);
  return Elements(w, uint64_t{rows} * columns);
}

bool NamedRecordRule(const char* name, const Walker& w) {
  if (NameIs(name, "LISTSYS")) return Words32(w, {0});
  if (NameIs(name, "STATCALC")) return Words32(w, {0, 4});
  if (NameIs(name, "STATSYS")) {
    if (!w.Fits(0, 4)) return false;
    const uint32_t n = w.Take16(0);
    w.Take16(2);
    if (!w.Fits(4, uint64_t{60} * n)) return false;
    for (uint32_t i = 0; i < n; ++i) Words32(w, {4 + 60 * i, 8 + 60 * i, 60 + 60 * i});
    return true;
  }
  return true;
}

bool ByTypeRule(uint8_t type, const Walker& w, bool* known);

bool ContainerRule(const Walker& w) {
  if (w.size() < 8) return false;
  const uint32_t n = w.Take32(w.size() - 8);
  if (!w.Fits(0, uint64_t{20} * n) || 20 * uint64_t{n} > w.size() - 8) return false;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t e = 20 * i;
    const uint32_t offset = w.Take32(e + 8);
    const uint32_t size = w.Take32(e + 12);
    if (!w.Fits(offset, size)) return false;
    const Walker data = w.Sub(offset, size);
    const char* name = reinterpret_cast<const char*>(w.at(e));
    const uint8_t type = *w.at(e + 16);
    bool known = true;  // an unknown type inside a snapshot is left alone, as on its own
    if (type == kMcsTypeRecord) {
      if (!NamedRecordRule(name, data)) return false;
    } else if (!NameIs(name, "summary")) {
      // A snapshot inside a snapshot is not entered: type 83 converts nothing by the table.
      if (!ByTypeRule(type, data, &known)) return false;
    }
  }
  return true;
}

bool GraphMemoryRule(const Walker& w) {
  constexpr uint32_t kRecords = 288, kRecordCount = 100, kBlocks = 1188;
  if (!w.Fits(0, kBlocks)) return false;
  for (uint32_t off = 90; off <= 270; off += 12) w.Swap16(off);
  Words32(w, {272, 276, 280, 284});
  uint64_t block = kBlocks;
  for (uint32_t r = 0; r < kRecordCount; ++r) {
    const uint32_t record = kRecords + 9 * r;
    const uint32_t sizes[2] = {w.Take32(record + 1), w.Take32(record + 5)};
    for (uint32_t s : sizes) {
      if (s == 0) continue;
      if (!w.Fits(block, s) || !HeaderWithKind(w.Sub(static_cast<uint32_t>(block), s), 0)) return false;
      block += s;
    }
  }
  return true;
}

// The type table. *known is false for a type that is not in it (nothing is changed then).
bool ByTypeRule(uint8_t type, const Walker& w, bool* known) {
  *known = true;
  switch (type) {
    case 1: return Number(w, 0);
    case 2: return Complex(w, 0);
    case 3: case 4: case 5: case 6: case 9: case 11:
    case 81: case 83: case 84: case 85:
      return true;
    case 10: return ListRule(w);
    case 12: return MatrixRule(w);
    case 18: return Expression(w, 0);
    case 71: case 79: return Words32(w, {0, 4, 8});
    case 72: return HeaderWithKind(w, 0);
    case 77:
      if (!w.Fits(0, 10)) return false;
      w.Swap16(2);
      w.Swap16(4);
      w.Swap32(6);
      return true;
    case 78: return true;  // by its name, which only McsSwapVariableData knows
    case 80: return GraphMemoryRule(w);
    default:
      *known = false;
      return true;
  }
}

McsSwapResult ToResult(bool known, bool ok) {
  if (!known) return McsSwapResult::kUnknownType;
  return ok ? McsSwapResult::kConverted : McsSwapResult::kDamaged;
}

}  // namespace

int McsSwapByType(uint8_t* data, uint8_t type, uint32_t size, int toHost) {
  bool known = true;
  const bool ok = Run(data, size, toHost, [&](const Walker& w) { return ByTypeRule(type, w, &known); });
  return known && ok ? 1 : 0;
}

int McsSwapNamedRecord(const char* varName, uint8_t* data, uint32_t size, int toHost) {
  return Run(data, size, toHost, [&](const Walker& w) { return NamedRecordRule(varName, w); }) ? 1 : 0;
}

int McsSwapContainer(uint8_t* data, uint32_t size, int toHost) { return Run(data, size, toHost, ContainerRule); }
int McsSwapList(uint8_t* data, uint32_t size, int toHost) { return Run(data, size, toHost, ListRule); }
int McsSwapMatrix(uint8_t* data, uint32_t size, int toHost) { return Run(data, size, toHost, MatrixRule); }
int McsSwapGraphMemory(uint8_t* data, uint32_t size, int toHost) { return Run(data, size, toHost, GraphMemoryRule); }

McsSwapResult McsSwapVariable(const char* folderName, const char* varName, uint8_t* data, uint8_t type,
                              uint32_t size, int toHost) {
  if (NameIs(folderName, "system") && NameIs(varName, "summary")) return McsSwapResult::kConverted;
  if (type == kMcsTypeRecord) return ToResult(true, McsSwapNamedRecord(varName, data, size, toHost) != 0);
  if (type == kMcsTypeSystemSnapshot) return ToResult(true, McsSwapContainer(data, size, toHost) != 0);
  bool known = true;
  const bool ok = Run(data, size, toHost, [&](const Walker& w) { return ByTypeRule(type, w, &known); });
  return ToResult(known, ok);
}

int McsSwapVariableData(const char* folderName, const char* varName, uint8_t* data, uint8_t type, uint32_t size,
                        int toHost) {
  return McsSwapVariable(folderName, varName, data, type, size, toHost) == McsSwapResult::kConverted ? 1 : 0;
}

bool McsDamagedVariable::Matches(uint8_t otherType, const uint8_t* otherData, uint32_t size) const {
  return otherType == type && size == data.size() && (size == 0 || std::memcmp(otherData, data.data(), size) == 0);
}

namespace {

// A name field of 8 bytes as a text: up to its first zero byte.
std::string NameText(const char* name8) { return std::string(name8, strnlen(name8, kMcsNameSize)); }

// McsSwapFolder, where the first known entries of damaged are those to leave as they are.
bool SwapFolder(uint8_t* image, McsFolderEntry* folder, int toHost, McsDamagedList* damaged, size_t known) {
  const int64_t dir = int64_t{folder->directory} - kMcsVirtualBase;
  const uint16_t stored = folder->count;
  const uint16_t count = toHost ? static_cast<uint16_t>(stored >> 8 | stored << 8) : stored;
  if (count == 0) {
    folder->count = 0;
    return true;
  }
  if (dir < kMcsDataStart || dir > kMcsImageSize || uint64_t{count} * 20 > uint64_t(kMcsImageSize - dir)) {
    return false;
  }
  folder->count = static_cast<uint16_t>(stored >> 8 | stored << 8);
  bool ok = true;
  auto swap32 = [](McsLe32& v) {
    const uint32_t x = v;
    v = (x >> 24) | (x >> 8 & 0xFF00) | (x << 8 & 0xFF0000) | (x << 24);
  };
  auto* entries = reinterpret_cast<McsVarEntry*>(image + dir);
  for (uint16_t i = 0; i < count; ++i) {
    McsVarEntry& e = entries[i];
    if (toHost) {
      swap32(e.offset);
      swap32(e.size);
    }
    const uint64_t offset = e.offset, size = e.size;
    if (!toHost) {
      swap32(e.offset);
      swap32(e.size);
    }
    if (offset > uint64_t(kMcsImageSize - dir) || size > uint64_t(kMcsImageSize - dir) - offset) {
      ok = false;
      continue;
    }
    uint8_t* data = image + dir + offset;
    const auto bytes = static_cast<uint32_t>(size);
    if (damaged && std::any_of(damaged->begin(), damaged->begin() + static_cast<std::ptrdiff_t>(known),
                               [&](const McsDamagedVariable& d) { return d.Matches(e.type, data, bytes); })) {
      continue;  // kept in the order the image holds it
    }
    if (McsSwapVariable(folder->name, e.name, data, e.type, bytes, toHost) != McsSwapResult::kDamaged) continue;
    if (!damaged) {
      ok = false;
      continue;
    }
    damaged->push_back({NameText(folder->name), NameText(e.name), e.type, std::vector<uint8_t>(data, data + bytes)});
  }
  return ok;
}

}  // namespace

bool McsSwapFolder(uint8_t* image, McsFolderEntry* folder, int toHost, McsDamagedList* damaged) {
  return SwapFolder(image, folder, toHost, damaged, damaged ? damaged->size() : 0);
}

bool McsSwapImageByteOrder(uint8_t* image, int toHost, McsDamagedList* damaged) {
  // Only the variables named on entry are left alone: two equal damaged variables found here
  // are both reported.
  const size_t known = damaged ? damaged->size() : 0;
  bool ok = true;
  for (int index = kMcsFolderCount; index >= 1; --index) {
    auto* folder = reinterpret_cast<McsFolderEntry*>(image + kMcsDataStart - 16 * index);
    if (!SwapFolder(image, folder, toHost, damaged, known)) ok = false;
  }
  return ok;
}
