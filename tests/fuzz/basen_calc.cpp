// Fuzz target of base-N calculation: the first byte picks the mode base,
// the rest is the line (cut at its first zero). Every line ends with a
// value, "Undefined" or a code; no catch level stays open and engine memory
// stays consistent. A second pass reads the same bytes as the arguments of
// baseConvert.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cas/applayer/basen.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/variables.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A main memory whose answer holds a line that uses ans itself.
  static const bool stored = [] {
    McsResetStore();
    McsFormat();
    CasStoreAnswerText("2+ans*3");
    return true;
  }();
  (void)stored;
  if (size == 0) return 0;
  static const int kBases[] = {2, 8, 10, 16};
  const int base = kBases[data[0] % 4];
  const std::string line(reinterpret_cast<const char*>(data + 1), strnlen(reinterpret_cast<const char*>(data + 1), size - 1));
  char out[kCasBaseNResultSize];
  const int code = CasBaseNCalculate(line.c_str(), base, out);
  if (code == 0 && std::strlen(out) >= sizeof out) std::abort();
  if (CasTryDepth() != 0) std::abort();
  if (CasHeapCheck() != nullptr) std::abort();
  CasGuarded([&] {
    int c = 0, target = 0;
    if (BigInt* v = CasBaseNConvertArgs(line.c_str(), &c, &target)) {
      if (CasBaseNFormat(v, out, target) == 0 && std::strlen(out) > 32) std::abort();
      BigIntFree(v);
    }
  });
  CasMemoryReset();
  if (CasHeapCheck() != nullptr) std::abort();
  return 0;
}
