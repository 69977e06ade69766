// Expansion of "SZDD" compressed files.
#include "platform/szdd.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

constexpr uint8_t kMagic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
constexpr size_t kHeaderSize = 14;
constexpr size_t kWindow = 4096;
constexpr size_t kWindowStart = kWindow - 16;
// One control byte and eight references of two bytes give at most 8 * 18 bytes.
constexpr uint64_t kMaxOutPerIn = 9;

bool Fail(std::vector<uint8_t>* out, std::string* error, const char* text) {
  out->clear();
  if (error) *error = text;
  return false;
}

}  // namespace

bool SzddIsCompressed(std::span<const uint8_t> bytes) {
  return bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

bool SzddExpand(std::span<const uint8_t> bytes, std::vector<uint8_t>* out, std::string* error, uint64_t maxSize) {
  out->clear();
  if (!SzddIsCompressed(bytes)) {
    if (bytes.size() > maxSize) return Fail(out, error, "file too large");
    out->assign(bytes.begin(), bytes.end());
    return true;
  }
  if (bytes.size() < kHeaderSize) return Fail(out, error, "compressed header cut short");
  if (bytes[8] != 'A') return Fail(out, error, "unknown compression mode");
  const uint64_t length = static_cast<uint64_t>(bytes[10]) | static_cast<uint64_t>(bytes[11]) << 8 |
                          static_cast<uint64_t>(bytes[12]) << 16 | static_cast<uint64_t>(bytes[13]) << 24;
  const std::span<const uint8_t> data = bytes.subspan(kHeaderSize);
  if (length > maxSize) return Fail(out, error, "file too large");
  if (length > data.size() * kMaxOutPerIn) return Fail(out, error, "stated length larger than the data can give");
  out->reserve(length);

  // The window starts filled with spaces: the compressor may refer to them before the first
  // byte is written, so such references are part of the format and read spaces.
  uint8_t window[kWindow];
  std::memset(window, ' ', sizeof window);
  size_t position = kWindowStart;
  size_t at = 0;
  auto put = [&](uint8_t b) {
    out->push_back(b);
    window[position] = b;
    position = (position + 1) % kWindow;
  };
  while (out->size() < length) {
    if (at >= data.size()) return Fail(out, error, "compressed data cut short");
    const uint8_t control = data[at++];
    for (int bit = 0; bit < 8 && out->size() < length; ++bit) {
      if (control & (1 << bit)) {
        if (at >= data.size()) return Fail(out, error, "compressed data cut short");
        put(data[at++]);
        continue;
      }
      if (data.size() - at < 2) return Fail(out, error, "compressed data cut short");
      size_t offset = data[at] | (data[at + 1] & 0xF0) << 4;
      const size_t count = std::min<uint64_t>((data[at + 1] & 0x0F) + 3, length - out->size());
      at += 2;
      for (size_t i = 0; i < count; ++i) {
        put(window[offset]);
        offset = (offset + 1) % kWindow;
      }
    }
  }
  return true;
}

bool SzddReadFile(const std::string& path, std::vector<uint8_t>* out, std::string* error, uint64_t maxSize) {
  out->clear();
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return Fail(out, error, "cannot be opened");
  const std::streamoff size = file.tellg();
  if (size < 0) return Fail(out, error, "cannot be read");
  // A compressed file is smaller than what it gives; one larger than the limit is never
  // wanted whole either way.
  if (static_cast<uint64_t>(size) > maxSize) return Fail(out, error, "file too large");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  file.seekg(0);
  if (size > 0 && !file.read(reinterpret_cast<char*>(bytes.data()), size)) return Fail(out, error, "cannot be read");
  return SzddExpand(bytes, out, error, maxSize);
}
