// Exact encoding of plain decimal texts into the 12-byte number form for the store's fixed defaults.
#include "storage/system_number_text.h"

DecimalNumber SysNumberFromText(const char* text) {
  DecimalNumber x{};
  if (text == nullptr) {
    return x;
  }
  bool negative = false;
  if (*text == '-') {
    negative = true;
    ++text;
  }
  int digits[15] = {};
  int count = 0;
  int exponent = -1;      // decimal exponent of the first significant digit
  bool seenPoint = false;
  bool seenDigit = false;
  int position = 0;       // digits before the point, or minus the zeros after it
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '.') {
      if (seenPoint) {
        return DecimalNumber{};
      }
      seenPoint = true;
      continue;
    }
    if (*p < '0' || *p > '9') {
      return DecimalNumber{};
    }
    const int digit = *p - '0';
    if (!seenDigit && digit == 0) {
      if (seenPoint) {
        --position;
      }
      continue;
    }
    if (!seenDigit) {
      seenDigit = true;
      exponent = seenPoint ? position - 1 : 0;
    } else if (!seenPoint) {
      ++exponent;
    }
    if (count < 15) {
      digits[count++] = digit;
    }
  }
  if (!seenDigit) {
    return x;  // zero is twelve zero bytes, whatever its sign
  }
  x.bytes[0] = static_cast<uint8_t>(digits[0]);
  for (int byte = 1; byte <= 7; ++byte) {
    x.bytes[byte] = static_cast<uint8_t>(digits[2 * byte - 1] << 4 | digits[2 * byte]);
  }
  const int biased = exponent + (negative ? 6000 : 1000);
  const uint16_t word = static_cast<uint16_t>((biased / 1000) << 12 | (biased / 100 % 10) << 8 |
                                              (biased / 10 % 10) << 4 | biased % 10);
  x.bytes[10] = static_cast<uint8_t>(word & 0xFF);
  x.bytes[11] = static_cast<uint8_t>(word >> 8);
  return x;
}
