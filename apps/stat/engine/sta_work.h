// Work variables of the statistics engine: the folder they live in, the scope that deletes them
// on every return path, and the location of 12-byte real elements of lists and matrices.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "numtext/decimal.h"

inline constexpr char kStaWorkFolder[] = "@APLWORK";

// Deletes the named variables of "@APLWORK" when it ends, whether or not they were made: a
// kernel declares its work variables once and leaves none behind on any path.
class StaWorkScope {
 public:
  StaWorkScope(std::initializer_list<const char*> names);
  ~StaWorkScope();
  StaWorkScope(const StaWorkScope&) = delete;
  StaWorkScope& operator=(const StaWorkScope&) = delete;
  // Forgets the variables: they stay for the caller.
  void Keep() { count_ = 0; }

 private:
  static constexpr int kMax = 8;
  const char* names_[kMax];
  int count_ = 0;
};

// The 12-byte real element of a list (index from 0) or matrix (row and column from 0) in place
// in main memory; null when it cannot be located or is no 12-byte real. The pointer holds
// until main memory next changes: a real element is updated through it without a store call.
DecimalNumber* StaLocateListReal(const char* folder, const char* name, uint32_t index);
DecimalNumber* StaLocateMatrixReal(const char* folder, const char* name, uint32_t row, uint32_t column);

// All elements of a list or matrix (row by row) as one array in place, when every element is
// a 12-byte real stored one after another (as the lists of reals the engine makes are); null
// otherwise. count (optional) receives the element count. Valid until main memory next changes.
DecimalNumber* StaRealArray(const char* folder, const char* name, uint32_t* count = nullptr);

// Reads and writes through the location; 4 when the element cannot be located.
uint16_t StaReadListReal(const char* folder, const char* name, uint32_t index, DecimalNumber* out);
uint16_t StaWriteListReal(const char* folder, const char* name, uint32_t index, const DecimalNumber& value);
uint16_t StaReadMatrixReal(const char* folder, const char* name, uint32_t row, uint32_t column, DecimalNumber* out);
uint16_t StaWriteMatrixReal(const char* folder, const char* name, uint32_t row, uint32_t column,
                            const DecimalNumber& value);

// A list or matrix of count real elements in "@APLWORK", replacing one of that name; 4 when it
// cannot be made.
uint16_t StaCreateWorkList(const char* name, uint32_t count);
uint16_t StaCreateWorkMatrix(const char* name, uint32_t rows, uint32_t columns);

// The real value of an element located at address: a real as it stands, a stored expression
// evaluated to a real number; 43 for anything else (another kind, a failed evaluation, a
// complex value, a size word that claims more than the element holds). The expression is
// copied out first, as its evaluation may move main memory.
uint16_t StaElementRealValue(const uint8_t* address, uint32_t size, uint8_t type, DecimalNumber* out);
