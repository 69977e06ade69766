// Fuzz target: arbitrary bytes as the spreadsheet's options record; loading gives the defaults or what the record holds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "ui/data_stream.h"
#include "ui/spreadsheet_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096 || McsFormat() != kMcsOk) {
    return 0;
  }
  StreamResetByteOrder();
  std::vector<uint8_t> record(data, data + size);
  record.resize(size == 0 ? 4 : (size + 3) / 4 * 4, 0);
  if (McsWriteVariable("system", "SSOpts", kMcsTypeRecord, static_cast<uint32_t>(record.size()), record.data()) !=
      kMcsOk) {
    return 0;
  }
  SpreadsheetOptions options;
  options.Load();
  if (options.scrollBars != 0 && options.scrollBars != 1) {
    __builtin_trap();
  }
  // What was read is written back and reads back the same.
  const SpreadsheetOptions loaded = options;
  if (options.Save() != 0) {
    __builtin_trap();
  }
  options.Load();
  if (options.scrollBars != loaded.scrollBars || options.cursorMovement != loaded.cursorMovement) {
    __builtin_trap();
  }
  return 0;
}
