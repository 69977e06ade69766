// Statistics input lists: the list check, frequency totals and integer counts.
#include "apps/stat/engine/sta_lists.h"

#include <cstring>

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_work.h"
#include "numtext/decimal_arith.h"
#include "storage/mcs_element.h"
#include "storage/sys_services.h"

namespace {

// The exponent word, stored low byte first: 0x1000 stands for a units-digit exponent of 0, so 250
// has 0x1002.
uint16_t WordOf(const DecimalNumber& x) { return static_cast<uint16_t>(x.bytes[10] | x.bytes[11] << 8); }

// Digit i of the mantissa, 0 being the leading one. Digit 0 is the low half of byte 0; after it
// come two digits a byte, high half first, so digits 1 and 2 share byte 1 and digit 14 is the low
// half of byte 7.
int DigitAt(const DecimalNumber& x, int i) {
  if (i == 0) return x.bytes[0] & 0x0F;
  const uint8_t b = x.bytes[(i + 1) / 2];
  return i % 2 == 1 ? b >> 4 : b & 0x0F;
}

}  // namespace

uint16_t StaCheckLists(const StatListRef* lists, int count, bool paired, bool inPlace, uint32_t* lengths) {
  for (int k = 0; k < count; ++k) {
    uint8_t tags = 0;
    const McsError error = McsGetListElementTypes(lists[k].folder, lists[k].name, &tags);
    if (error == kMcsErrVarNotFound || error == kMcsErrFolderNotFound) return kStaUndefinedVariable;
    if (error != kMcsOk) return kStaInsufficientMemory;
    if (tags & kStaTagComplex) return kStaDomain;
    if ((tags & (kStaTagText | kStaTagText6)) || tags == 0) return kStaIncorrectArgument;
    if (inPlace && (tags & kStaTagExpression)) return kStaIncorrectArgument;
  }
  // Lengths wait for a second pass, so a wrong element type in a later list is reported ahead of a
  // bad length in an earlier one. On a failure here, lengths may already hold the entries of the
  // lists before it.
  uint32_t first = 0;
  for (int k = 0; k < count; ++k) {
    uint32_t length = 0;
    if (McsGetListLength(lists[k].folder, lists[k].name, &length) != kMcsOk) return kStaInsufficientMemory;
    if (length == 0 || length > kStaListLimit) return kStaInvalidDimension;
    if (paired && k > 0 && length != first) return kStaInvalidDimension;
    if (k == 0) first = length;
    if (lengths != nullptr) lengths[k] = length;
  }
  return 0;
}

uint16_t StaSumList(const StatListRef& freq, DecimalNumber* total) {
  SysBeginBusy();
  uint32_t length = 0;
  // One list, so nothing to pair; inPlace is set because the elements are read below as plain
  // 12-byte numbers.
  if (uint16_t code = StaCheckLists(&freq, 1, false, true, &length)) {
    BcdSetError(code, total);
    return 1;
  }
  BcdSetZero(total);
  bool anyNonZero = false;
  // A list of reals is read as one block; finding each element afresh would walk the list's
  // layout every time.
  uint32_t count = 0;
  const DecimalNumber* reals = StaRealArray(freq.folder, freq.name, &count);
  // A block whose count disagrees with the checked length is not used; the loop then reads element
  // by element.
  if (reals != nullptr && count != length) reals = nullptr;
  for (uint32_t k = 0; k < length; ++k) {
    DecimalNumber element;
    uint8_t type = 0;
    if (reals != nullptr) {
      element = reals[k];
    } else if (McsReadListElement(freq.folder, freq.name, sizeof element, k, &type, &element) != kMcsOk) {
      BcdSetError(kStaInsufficientMemory, total);
      return 1;
    }
    BcdAddExact(total, &element);
    DecimalNumber copy = element;
    // Tested on each element and not on the total: 1 and -1 add up to 0 but still count as a list
    // with nonzero entries.
    if (BcdIsZero(&copy) != 1) anyNonZero = true;
    if (uint16_t code = StaPollInterrupt()) {
      BcdSetError(code, total);
      return 1;
    }
  }
  if (!anyNonZero) {
    BcdSetError(kStaInvalidDimension, total);
    return 1;
  }
  // An error value that reached the sum stays in total as the result, and only the return value is
  // set here.
  return BcdClassify(total) == kDecimalError ? 1 : 0;
}

// Stops at the first bad element, leaving dst filled up to there and total holding the partial
// sum, so both are usable only when 0 is returned.
uint16_t StaFreqToCounts(const DecimalNumber* src, DecimalNumber* dst, uint32_t n, uint32_t* total) {
  *total = 0;
  for (uint32_t k = 0; k < n; ++k) {
    if (uint16_t code = StaPollInterrupt()) return code;
    const DecimalNumber& x = src[k];
    const uint16_t word = WordOf(x);
    if (word == 0) {  // zero
      dst[k] = x;
      continue;
    }
    const DecimalKind kind = BcdClassify(&x);
    if (kind != kDecimalFinite) return kind == kDecimalError ? BcdGetError(&x) : kStaIncorrectArgument;
    // The sign shows in the word as well, so negatives must be caught before the size test, which
    // would otherwise report them as too large.
    if (word > 0x5000) return kStaDomain;       // negative
    if (word > 0x1004) return kStaCalculation;  // 100000 or more
    if (word < 0x1000) return kStaDomain;       // below 1
    const int exponent = word - 0x1000;         // 0 to 4
    // Digits after the units place must be zero: 2.5 has exponent 0 and digit 1 equal to 5, so it
    // is refused, while 250 has exponent 2 and is checked from digit 3 on.
    for (int i = exponent + 1; i < 15; ++i) {
      if (DigitAt(x, i) != 0) return kStaDomain;
    }
    uint32_t count = 0;
    for (int i = 0; i <= exponent; ++i) count = count * 10 + DigitAt(x, i);
    if (count > 65535) return kStaCalculation;
    dst[k] = x;
    // Bytes 7 and 8 are overwritten only in the copy. Byte 7 held digits 13 and 14, already known
    // to be zero, so the leading digits and exponent still read as the number. A frequency of 300
    // stores 0x01 and 0x2C.
    dst[k].bytes[7] = static_cast<uint8_t>(count >> 8);
    dst[k].bytes[8] = static_cast<uint8_t>(count & 0xFF);
    *total += count;
  }
  return 0;
}
