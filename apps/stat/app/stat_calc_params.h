// StatCalcParams: the kind, options and results of the last statistical calculation, loaded from
// "STATCALC", "STATANS" and the result variables of "system" into one record whose value block
// the result pages show in a fixed order per kind.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

inline constexpr int kStatParamsValues = 18;
inline constexpr int kStatParamsFlagBytes = 4;
inline constexpr int kStatParamsAlternativeBytes = 4;
inline constexpr int kStatParamsBlockSize =
    kStatParamsFlagBytes + kStatParamsAlternativeBytes + kStatParamsValues * static_cast<int>(sizeof(DecimalNumber));

// The value block, a byte layout that the calculation wizard's result page reads with the
// statistical command table's value offsets:
//   - kinds with the List/Variable choice or one boundary (100, 101, 104, 105, 108, 112, 113,
//     116, 117, 120): four flag bytes first, byte 0 byVariables (1 for data given as summary
//     values, for kind 120 one boundary only), byte 1 pooled (kinds 105 and 117), bytes 2 and 3
//     zero;
//   - tests with an alternative hypothesis (100 to 106, 108): the alternative as a 32-bit integer
//     in host byte order (1 two-sided, 2 ">", 3 "<") after the flag bytes (at offset 4), or at
//     offset 0 for kinds 102, 103 and 106, which have no flag bytes;
//   - then the values as consecutive 12-byte numbers, value k at ValueOffset(kind) + 12 * k, at
//     most 18, in the order and positions of the calculation's table (positions a kind does not
//     read, such as regression coefficients beyond the model's and the interaction rows of kind
//     111, keep their bytes).
class StatCalcParams {
 public:
  // Everything cleared, resultsValid included: an empty record that Load fills.
  StatCalcParams();

  // Reads "STATCALC" into options (its low 16 bits) and kind, then the kind's values. 0 when the
  // record was filled: always for kinds 1 to 14; for the tests, intervals and distributions when
  // at least one value could be read. 33 ("Invalid Variable Reference") when "STATANS" cannot be
  // read for kinds 100, 102 and 104 (nothing else read), when no value of a kind from 100 could be
  // read, and for every kind outside the table, whose block is left as it was. A value whose
  // variable is missing holds the error value 14, one of another type the error value 32.
  uint16_t Load();

  // The alternative of the options: 0x100 (bits 8 to 10) gives 2, 0x200 gives 3, anything else 1.
  static int AlternativeFromOptions(int options);
  // Bytes before the alternative (4 or 0) and before value 0 (0, 4 or 8) for a kind.
  static int FlagBytes(int kind);
  static int ValueOffset(int kind);

  uint8_t ByVariables() const { return block[0]; }
  uint8_t Pooled() const { return block[1]; }
  // The alternative of a test kind; 0 for a kind without one.
  int32_t Alternative() const;
  // Value k of the block at the current kind's offset.
  DecimalNumber Value(int k) const;

  // The callers' own working fields: Load never touches them.
  uint32_t callerFields[2];
  int16_t kind;
  int16_t options;
  uint8_t block[kStatParamsBlockSize];
  // The caller's flag, the last byte: 1 when a calculation ended without error. Load never
  // touches it.
  uint8_t resultsValid;
};
