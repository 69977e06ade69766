// Fuzz target: old memory image files made of a fuzzed header, byte patches over a real image and a cut; a refused file
// changes nothing, a loaded one saves as a virtual handheld file that reloads byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cas/core/stored_expr.h"
#include "image_round_trip.h"
#include "storage/byte_order.h"
#include "storage/image_file_stream.h"
#include "storage/mcs_check.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/virtual_image.h"

namespace {

// A consistent image with lists, a matrix, an expression, a snapshot and records, in our order.
std::vector<uint8_t> BaseImage() {
  VirtualImage source;
  source.ResetMemory();
  const uint8_t sum[28] = {0x1C, 0, 0x0D, 0x02, 0, 0x03, 0, 0, 'x', 0, 0, 0, 0, 0,
                           0,    0, 0x01, 0x01, 0, 0,    1, 1, 0,   0, 0, 0, 0, 0};
  McsWriteVariable("main", "expr", 18, sizeof sum, sum);
  McsCreateList("main", "list", 12, 3, 1);
  McsSetListElement("main", "list", sizeof sum, 1, 18, sum);
  McsCreateMatrix("main", "mat", 24, 2, 2, 2);
  uint8_t record[64] = {2};
  McsWriteVariable("main", "STATSYS", 78, sizeof record, record);
  return std::vector<uint8_t>(source.Memory(), source.Memory() + kMcsImageSize);
}

}  // namespace

// Input: 24 header bytes (text, version word, base); a byte whose bit 0 stores the variables
// in the handheld's order and bit 1 cuts the file; two bytes of cut length in 256-byte units;
// then patches of 3 offset bytes and 1 value byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = (CasInstallStoredExprConverter(), true);
  (void)installed;
  static const std::vector<uint8_t> host = BaseImage();
  static const std::vector<uint8_t> device = [] {
    std::vector<uint8_t> d = host;
    McsSwapImageByteOrder(d.data(), 0);
    return d;
  }();
  if (size < 27 || size > 4096) return 0;
  std::vector<uint8_t> file(data, data + 24);
  const std::vector<uint8_t>& image = (data[24] & 1) ? device : host;
  file.insert(file.end(), image.begin(), image.end());
  for (size_t at = 27; at + 4 <= size; at += 4) {
    const size_t offset = (size_t{data[at]} << 16 | size_t{data[at + 1]} << 8 | data[at + 2]) % kMcsImageSize;
    file[24 + offset] = data[at + 3];
  }
  if (data[24] & 2) file.resize(std::min(file.size(), (size_t{data[25]} << 8 | data[26]) * 256));

  static VirtualImage target;
  if (!target.HasMemory() && !target.ResetMemory()) return 0;
  const std::vector<uint8_t> before(target.Memory(), target.Memory() + kMcsImageSize);
  ImageFileStream stream;
  stream.OpenMemory(file.data(), file.size());
  const int loaded = target.LoadMcsImageStream(stream);
  if (!loaded && std::memcmp(before.data(), target.Memory(), kMcsImageSize) != 0) __builtin_trap();
  target.Select();
  if (McsCheckMemory() != kMcsOk) __builtin_trap();
  if (loaded) {
    uint32_t version = uint32_t{data[16]} | uint32_t{data[17]} << 8 | uint32_t{data[18]} << 16 | uint32_t{data[19]} << 24;
    if (version > 1) version = version >> 24 | (version >> 8 & 0xFF00) | (version << 8 & 0xFF0000) | version << 24;
    fuzz::CheckSaveAndReload(target, version == 2);
  }
  return 0;
}
