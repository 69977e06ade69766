// Fuzz target: arbitrary bytes as the financial format record "FinaForm"; every setting reads
// back a byte (or -1 outside the nine), and main memory stays consistent.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "apps/finance/fin_format.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "ui/data_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096 || McsFormat() != kMcsOk) {
    return 0;
  }
  StreamResetByteOrder();
  std::vector<uint8_t> record(data, data + size);
  record.resize(size == 0 ? 4 : (size + 3) / 4 * 4, 0);
  if (McsWriteVariable("system", "FinaForm", kMcsTypeRecord, static_cast<uint32_t>(record.size()), record.data()) !=
      kMcsOk) {
    return 0;
  }
  for (int32_t i = -1; i <= kFinSettingCount; ++i) {
    const int32_t value = FinGetFormatSetting(i);
    if ((i < 0 || i >= kFinSettingCount) ? value != -1 : (value < 0 || value > 255)) {
      __builtin_trap();
    }
  }
  if (McsCheckMemory() != kMcsOk) {
    __builtin_trap();
  }
  return 0;
}
