// Statistics input lists: the list reference, the list check shared by every list routine of
// the engine, the total of a frequency list and the integer counts of frequencies.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

// A list variable named by folder and name (zero-terminated texts); looked up on every use.
struct StatListRef {
  const char* folder;
  const char* name;
};

// Element tags of a list, as the store ORs them.
inline constexpr uint8_t kStaTagReal = 0x01;
inline constexpr uint8_t kStaTagComplex = 0x02;
inline constexpr uint8_t kStaTagText = 0x04;
inline constexpr uint8_t kStaTagText6 = 0x08;
inline constexpr uint8_t kStaTagExpression = 0x10;

inline constexpr uint32_t kStaListLimit = 9999;

// The list check over count lists, stopping at the first failure: tags of every list first
// (65 list or folder missing, 4 another store failure or no list, 16 a complex element, 8 a
// text element or no element at all; with inPlace, which routines that step 12 bytes through
// the element area ask for, also 8 for a stored expression), then the lengths (4 unreadable, 9
// zero or above 9999; with paired, 9 when the lengths differ). lengths (optional) receives them.
uint16_t StaCheckLists(const StatListRef* lists, int count, bool paired, bool inPlace, uint32_t* lengths = nullptr);

// The total of a frequency list, added with the exact addition of the handheld's routines.
// 0 and the total; 1 with the error value in total: a failed list check (its code), no
// nonzero element (9), an error among the elements, or a pending interrupt (its code).
// The elements are read in place, so stored expressions are refused (8).
uint16_t StaSumList(const StatListRef& freq, DecimalNumber* total);

// Copies n frequencies from src to dst, each an integer 0 to 65535 whose count is written
// into bytes 7 and 8 of its copy (high byte first), and totals the counts. 0; the number's
// own code for an error value, 8 another non-finite number, 16 a negative or fractional one,
// 53 one of 100000 or more or a count above 65535; a pending interrupt's code.
uint16_t StaFreqToCounts(const DecimalNumber* src, DecimalNumber* dst, uint32_t n, uint32_t* total);
