// The 12-byte decimal number of the handheld software and the operations on it.
#pragma once

#include <cstdint>

// 12-byte packed-decimal real: byte 0 kind tag (high nibble) and first digit,
// bytes 1-7 further digits, bytes 8-9 zero, bytes 10-11 the BCD exponent word
// in host byte order. Zero is twelve zero bytes.
struct DecimalNumber {
  uint8_t bytes[12];

  // Numeric order of two finite numbers (BcdCompare answers "less").
  bool operator<(const DecimalNumber& other) const;
};
static_assert(sizeof(DecimalNumber) == 12, "stored in main memory as 12 bytes");

// Comparison answers: 4 greater, 2 less, 1 equal, 240 error.
using BcdCompareResult = uint16_t;

// Makes x an error value carrying code (tag 0xF0, code in the exponent word); returns code.
uint16_t BcdSetError(uint16_t code, DecimalNumber* x);

// Sets x to the integer digit 0 to 10; 16 "Domain" (and x an error value) above 10.
uint16_t BcdFromDigit(DecimalNumber* x, int digit);

// x = -x in place; returns 0 or the error code x carries.
uint16_t BcdNegate(DecimalNumber* x);

// Compares a with b: 4 greater, 2 less, 1 equal, 240 error.
BcdCompareResult BcdCompare(const DecimalNumber* a, const DecimalNumber* b);
