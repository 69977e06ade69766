// Fuzz target of the "SZDD" expansion: any bytes, with a small size limit so that stated
// lengths are tested against it too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/szdd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  std::string error;
  const bool ok = SzddExpand(std::span(data, size), &out, &error, 1 << 20);
  if (ok && SzddIsCompressed(std::span(data, size)) && size >= 14 &&
      out.size() != (static_cast<size_t>(data[10]) | data[11] << 8 | data[12] << 16 | static_cast<size_t>(data[13]) << 24)) {
    std::abort();  // an expansion gives exactly the stated length
  }
  if (!ok && !out.empty()) std::abort();
  return 0;
}
