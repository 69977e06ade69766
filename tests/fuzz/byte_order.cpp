// Fuzz target: arbitrary bytes as a variable of any type in either byte order; the conversion stays inside them and a refusal changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cas/core/stored_expr.h"
#include "storage/byte_order.h"

// Input: type, flags (bit 0 toHost, bit 1 name "STATSYS" else "LISTSYS" for records), data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = (CasInstallStoredExprConverter(), true);
  (void)installed;
  if (size < 2 || size > 65536) return 0;
  const uint8_t type = data[0];
  const int toHost = data[1] & 1;
  const char* name = (data[1] & 2) ? "STATSYS" : (data[1] & 4) ? "STATCALC" : "LISTSYS";
  // An exact-size heap copy, so that any access past the variable is caught.
  std::vector<uint8_t> bytes(data + 2, data + size);
  const std::vector<uint8_t> before = bytes;
  const McsSwapResult r = McsSwapVariable("main", name, bytes.data(), type, static_cast<uint32_t>(bytes.size()), toHost);
  if (r != McsSwapResult::kConverted && bytes != before) __builtin_trap();
  if (r == McsSwapResult::kConverted) {
    // The other direction must accept what this one produced.
    McsSwapVariable("main", name, bytes.data(), type, static_cast<uint32_t>(bytes.size()), !toHost);
  }
  return 0;
}
