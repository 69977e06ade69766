// Fuzz target: number text both ways. Random bytes are read as a number, which
// must be valid; that number and random 12-byte values (bad tags, non-BCD
// nibbles) go through every formatter with random widths and modes, which
// must stay within their sizes and never split a two-byte character.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "numtext/decimal_backend.h"
#include "numtext/decimal_bytes.h"
#include "numtext/number_text.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Within size bytes (terminator included) and no lead byte cut by the end.
void CheckText(const char* out, size_t size) {
  const size_t n = strnlen(out, size);
  Check(n < size);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = static_cast<uint8_t>(out[i]);
    if (b >= 0x80 && b != 0xFF) {
      Check(i + 1 < n);
      ++i;
    }
  }
}

void FormatAll(const DecimalNumber& x, int width, int mode, int n) {
  char out[kNumTextDigitsSize + kComplexTextSize];
  BcdToTextNormal(&x, out, n);
  CheckText(out, kNumTextNormalSize);
  BcdToTextFix(&x, out, n);
  CheckText(out, kNumTextFixSize);
  BcdToTextSci(&x, out, n);
  CheckText(out, kNumTextSciSize);
  BcdToTextStandard(&x, out);
  CheckText(out, kNumTextStandardSize);
  BcdToTextDigits(&x, out, width, mode, n);
  CheckText(out, kNumTextDigitsSize);
  ComplexDecimal z{x, x};
  ComplexToTextNormal(&z, out, n);
  CheckText(out, kComplexTextSize);
  ComplexToTextStandard(&z, out);
  CheckText(out, kComplexTextSize);
  ComplexToTextDigits(&z, out, width, mode, n);
  CheckText(out, kComplexTextDigitsSize);
  ComplexToTextPolar(&z, out, width, mode, n, static_cast<int>(n % 3));
  CheckText(out, kComplexTextDigitsSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BcdResetBackend();
  const std::string text(reinterpret_cast<const char*>(data), size);
  DecimalNumber x;
  BcdFromText(text.c_str(), &x);
  if (bcd_bytes::Tag(&x) == bcd_bytes::kTagFinite) {
    for (int i = 0; i < 15; ++i) Check(bcd_bytes::DigitAt(x.bytes, i) <= 9);
    const uint16_t w = bcd_bytes::Word(&x);
    for (int s = 0; s < 16; s += 4) Check(((w >> s) & 15) <= 9);
  }
  const int width = size > 0 ? 1 + data[0] % 30 : 10;
  const int mode = size > 1 ? data[1] % 5 : 2;
  const int n = size > 2 ? data[2] % 12 : 2;
  FormatAll(x, width, mode, n);
  if (size >= 15) {
    DecimalNumber raw;
    std::memcpy(raw.bytes, data + 3, 12);
    FormatAll(raw, width, mode, n);
  }
  return 0;
}
