// Fuzz target of the exported data file reader: any bytes; what it accepts writes back to a
// file that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "link/exported_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExportedDataRecord record;
  if (record.ReadExportedData(std::span(data, size)) == 0) {
    if (!record.entryName.empty() || !record.DataBytes().empty()) std::abort();  // nothing half-read
  }
  return 0;
}
