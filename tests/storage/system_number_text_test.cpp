// Tests of the exact encoding of the store's fixed default number texts.
#include "storage/system_number_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs SysNumberFromText over a table of texts and compares the twelve bytes of each result,
// written out as spaced hex so that a failure shows them in readable form.
std::string Hex(const DecimalNumber& x) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : x.bytes) {
    if (!out.empty()) out.push_back(' ');
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

TEST(SystemNumberText, FixedTextsGiveTheirBytes) {
  struct Case {
    const char* text;
    const char* bytes;
  };
  // Digits fill the bytes in pairs after a leading 0. The last two bytes, low byte first, hold
  // 1000 plus the power of ten, and 5000 more for a negative: 200 ends in 1002, -200 in 6002, 0.1
  // in 0999. Digits past the fifteenth are dropped, not rounded. Zero and malformed text give
  // twelve zeros.
  const Case cases[] = {
      {"3.0005", "03 00 05 00 00 00 00 00 00 00 00 10"},
      {"2", "02 00 00 00 00 00 00 00 00 00 00 10"},
      {"-200", "02 00 00 00 00 00 00 00 00 00 02 60"},
      {"200", "02 00 00 00 00 00 00 00 00 00 02 10"},
      {"-3.14159265358979", "03 14 15 92 65 35 89 79 00 00 00 60"},
      {"0.05235987755983", "05 23 59 87 75 59 83 00 00 00 98 09"},
      {"0.1", "01 00 00 00 00 00 00 00 00 00 99 09"},
      {"-7.7", "07 70 00 00 00 00 00 00 00 00 00 60"},
      {"360", "03 60 00 00 00 00 00 00 00 00 02 10"},
      {"0", "00 00 00 00 00 00 00 00 00 00 00 00"},
      {"-0.0", "00 00 00 00 00 00 00 00 00 00 00 00"},
      {"1234567890123456789", "01 23 45 67 89 01 23 45 00 00 18 10"},
      {"1.2.3", "00 00 00 00 00 00 00 00 00 00 00 00"},
      {"12a", "00 00 00 00 00 00 00 00 00 00 00 00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(SysNumberFromText(c.text)), c.bytes) << c.text;
  }
}

}  // namespace
