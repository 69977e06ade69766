// The entry descriptions that cross the stores and the link, field by field.
#include "link/store_records.h"

#include <algorithm>

namespace {

// Turns the two entry descriptions into bytes and back by fixed offsets. The writers cut a name to
// what its field can hold; the readers check the length before they touch a byte and return
// nothing when it does not fit. PutName relies on ToBytes having filled the buffer with 0xFF,
// which is both the padding and the mark at which GetName stops. A variable name of 20 bytes
// therefore comes back as its first 16.
void PutName(std::vector<uint8_t>& out, size_t at, const std::string& name) {
  const size_t n = std::min(name.size(), VariableDescription::kNameField);
  std::copy_n(name.begin(), n, out.begin() + static_cast<ptrdiff_t>(at));
}

// A name that fills its field has no end mark, so the field's length bounds the search as well.
std::string GetName(std::span<const uint8_t> field) {
  size_t n = 0;
  while (n < field.size() && field[n] != 0xFF && field[n] != 0) ++n;
  return std::string(field.begin(), field.begin() + static_cast<ptrdiff_t>(n));
}

void PutBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

uint32_t GetBe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace

std::vector<uint8_t> VariableDescription::ToBytes() const {
  std::vector<uint8_t> out(kSize, 0xFF);
  PutName(out, 0, folder);
  PutName(out, kNameField, name);
  PutBe32(&out[32], size);
  out[36] = type;
  out[37] = locked ? 'L' : 'U';
  out[38] = 'Q';
  return out;
}

std::optional<VariableDescription> VariableDescription::FromBytes(std::span<const uint8_t> bytes) {
  if (bytes.size() != kSize) return std::nullopt;
  VariableDescription d;
  d.folder = GetName(bytes.subspan(0, kNameField));
  d.name = GetName(bytes.subspan(kNameField, kNameField));
  d.size = GetBe32(&bytes[32]);
  d.type = bytes[36];
  d.locked = bytes[37] == 'L';
  return d;
}

std::vector<uint8_t> StorageEntryHeader::ToBytes() const {
  // The length must fit the single byte at 7, so a longer name is cut and the two agree.
  const size_t n = std::min(name.size(), kMaxName);
  std::vector<uint8_t> out(kFixedSize + n);
  PutBe32(&out[0], size);
  out[4] = static_cast<uint8_t>(kind);
  out[5] = readOnly ? 'R' : 'N';
  out[6] = isFile ? 'F' : 'N';
  out[7] = static_cast<uint8_t>(n);
  std::copy_n(name.begin(), n, out.begin() + kFixedSize);
  return out;
}

std::optional<StorageEntryHeader> StorageEntryHeader::FromBytes(std::span<const uint8_t> bytes) {
  if (bytes.size() < kFixedSize) return std::nullopt;
  const size_t n = bytes[7];
  // The check above keeps this unsigned subtraction from wrapping. A 10-byte header that claims 3
  // name bytes holds only 2 and is rejected.
  if (bytes.size() - kFixedSize < n) return std::nullopt;
  StorageEntryHeader h;
  h.size = GetBe32(&bytes[0]);
  h.kind = static_cast<char>(bytes[4]);
  h.readOnly = bytes[5] == 'R';
  h.isFile = bytes[6] == 'F';
  h.name.assign(bytes.begin() + kFixedSize, bytes.begin() + static_cast<ptrdiff_t>(kFixedSize + n));
  return h;
}
