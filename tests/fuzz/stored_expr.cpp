// Fuzz target of the stored-expression reader and converter: random images in
// both directions are converted or refused without touching bytes outside the
// image; a converted image converts back and forth to the same bytes (the first
// conversion may drop flag-byte bits that the target layout has no room for).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/stored_expr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int direction = data[0] & 1;
  // The image lives in an exact-size heap block so that ASan sees any overrun.
  const size_t length = size - 1;
  uint8_t* image = static_cast<uint8_t*>(std::malloc(length ? length : 1));
  if (length) std::memcpy(image, data + 1, length);
  const std::vector<uint8_t> original(image, image + length);

  const int code = CasConvertStoredExprSized(image, length, direction);
  if (code != 0) {
    // A refused image is left as it was.
    if (length != 0 && std::memcmp(image, original.data(), length) != 0) std::abort();
  } else {
    const std::vector<uint8_t> converted(image, image + length);
    if (CasConvertStoredExprSized(image, length, 1 - direction) != 0) std::abort();
    if (CasConvertStoredExprSized(image, length, direction) != 0) std::abort();
    if (std::memcmp(image, converted.data(), length) != 0) std::abort();
  }
  if (CasTryDepth() != 0) std::abort();
  std::free(image);
  CasMemoryReset();
  return 0;
}
