// Lookups over the op table and the constant and command name rows.
#include "cas/core/cas_ops.h"

#include <cstring>

namespace {

struct ConstantRow {
  const char* name;
  uint8_t op;
};

// Matching is byte for byte through strcmp, so TRUE is found here but true is not.
constexpr ConstantRow kConstants[] = {
    {"ans", kOpAns},       {"\xEE\x01", kOpImaginary}, {"\xEE\x05", kOpInfinity},
    {"\xEE\x04", kOpPi},   {"\xEE\x02", kOpE},         {"Undefined", kOpUndefinedName},
    {"Identity", kOpIdentityName}, {"FALSE", kOpFalse}, {"TRUE", kOpTrue},
    {"done", kOpDone},
};

// Changes only A to Z, whatever the locale, so bytes from 0x80 up keep their value.
unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

bool EqualIgnoringAsciiCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const unsigned char x = Lower(static_cast<unsigned char>(*a));
    const unsigned char y = Lower(static_cast<unsigned char>(*b));
    if (x != y) return false;
    // x equals y here, so a zero ends both texts at once; a shorter text has already failed where
    // its terminator met a letter.
    if (!x) return true;
  }
}

}  // namespace

const char* CasOpName(int op) {
  // The table has 256 rows, so this check must come before the index.
  if (op < 0 || op > 255) return "unknown";
  const char* name = kCasOpTable[op].name;
  return name ? name : "unknown";
}

int CasFixedPartCount(int op) {
  switch (op) {
    case kOpFraction:
    case kOpComplex:
    case kOpPower:
    case kOpMarkedFactor: return 2;
    case kOpInfinity: return 1;
    default: return -1;
  }
}

int CasLookupConstantName(const char* text) {
  if (!text) return 0;
  for (const ConstantRow& row : kConstants)
    if (std::strcmp(row.name, text) == 0) return row.op;
  return 0;
}

int CasLookupCommandName(const char* text) {
  if (!text || !*text) return 0;
  const unsigned char key = Lower(static_cast<unsigned char>(text[0]));
  int group = kCasCommandGroupCount - 1;  // the last group takes every other first byte
  for (int g = 0; g < kCasCommandGroupCount - 1; ++g)
    if (static_cast<unsigned char>(kCasCommandGroups[g].letter) == key) group = g;
  // A group stores no end: it stops where the next one starts, and the last at the row count. The
  // groups must therefore stand in the order of their rows, and a command placed in another
  // letter's group is not found.
  const int end = group + 1 < kCasCommandGroupCount ? kCasCommandGroups[group + 1].firstRow : kCasCommandRowCount;
  for (int row = kCasCommandGroups[group].firstRow; row < end; ++row)
    if (EqualIgnoringAsciiCase(kCasCommandRows[row].name, text)) return kCasCommandRows[row].op;
  return 0;
}
