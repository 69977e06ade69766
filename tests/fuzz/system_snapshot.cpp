// Fuzz target: arbitrary bytes as a snapshot of "system"; a refused one leaves "system" as it was, an accepted one a consistent image.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/system_region.h"
#include "storage/system_vars.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384 || McsFormat() != kMcsOk) {
    return 0;
  }
  const uint8_t bytes[12] = {1, 2, 3};
  McsWriteVariable("system", "StupFLG1", 5, 40, nullptr);
  McsWriteVariable("system", "_osver", 1, 12, bytes);
  // The input is the snapshot's data, padded to whole words (at least the count and zero word).
  std::vector<uint8_t> snapshot(data, data + size);
  snapshot.resize(size < 8 ? 8 : (size + 3) / 4 * 4, 0);
  if (McsWriteVariable("main", "snap", kMcsTypeSystemSnapshot, static_cast<uint32_t>(snapshot.size()),
                       snapshot.data()) != kMcsOk) {
    return 0;
  }
  const std::vector<uint8_t> before = SystemRegionBytes();
  const McsError result = McsRestoreSystemFolder("main", "snap");
  if (result != kMcsOk && SystemRegionBytes() != before) {
    __builtin_trap();
  }
  if (McsCheckMemory() != kMcsOk) {
    __builtin_trap();
  }
  return 0;
}
