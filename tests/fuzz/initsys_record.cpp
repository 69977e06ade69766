// Fuzz target: arbitrary bytes as the "InitSys" record; a refused one leaves "system" as it was, an accepted one a consistent image.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/system_region.h"
#include "storage/sys_init.h"

// Each input starts from a freshly formatted memory, so no run depends on the one before. An
// oversized input returns before the format.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384 || McsFormat() != kMcsOk) {
    return 0;
  }
  const uint8_t bytes[12] = {1, 2, 3};
  // Gives "system" known contents for the restore to keep or replace.
  McsWriteVariable("system", "StupFLG1", 5, 40, nullptr);
  McsWriteVariable("system", "_osver", 1, 12, bytes);
  McsWriteVariable("system", "eScreen", kMcsTypeSystemSnapshot, 16, nullptr);
  std::vector<uint8_t> record(data, data + size);
  // Pads with zeros to whole words: 5 bytes become 8, and an empty input becomes 4.
  record.resize(size == 0 ? 4 : (size + 3) / 4 * 4, 0);
  if (McsWriteVariable("@REV2", "InitSys", kMcsTypeRecord, static_cast<uint32_t>(record.size()), record.data()) !=
      kMcsOk) {
    return 0;
  }
  // Taken after the record is stored, so a difference can only come from the restore.
  const std::vector<uint8_t> before = SystemRegionBytes();
  const McsError result = SysRestoreSystemRecord("@REV2", "InitSys");
  if (result != kMcsOk && SystemRegionBytes() != before) {
    __builtin_trap();
  }
  // Checked whether the record was accepted or refused: "eScreen" must exist either way.
  if (McsCheckMemory() != kMcsOk || McsFindVariable("system", "eScreen") != kMcsOk) {
    __builtin_trap();
  }
  return 0;
}
