// What the regression kernels share: reading a list of reals, the code an error value carries,
// and the finishing of result slots.
#pragma once

#include <cstdint>

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_lists.h"
#include "apps/stat/engine/sta_regression.h"
#include "apps/stat/engine/sta_work.h"
#include "numtext/decimal.h"

// The first n reals of a list: in place as one block when the list holds 12-byte reals one
// after another (as checked lists of reals do), otherwise element by element through the store.
// The block moves with main memory: Refresh after anything that creates or deletes a variable.
class StaRealReader {
 public:
  StaRealReader(const StatListRef& list, uint32_t n) : list_(list), n_(n) { Refresh(); }
  void Refresh() {
    uint32_t count = 0;
    data_ = StaRealArray(list_.folder, list_.name, &count);
    if (data_ != nullptr && count < n_) data_ = nullptr;
  }
  // 4 when element i is no real.
  uint16_t Get(uint32_t i, DecimalNumber* out) const {
    if (data_ != nullptr) {
      *out = data_[i];
      return 0;
    }
    return StaReadListReal(list_.folder, list_.name, i, out);
  }
  // The block itself, or null when the list is read element by element.
  DecimalNumber* Block() const { return data_; }

 private:
  StatListRef list_;
  uint32_t n_;
  DecimalNumber* data_ = nullptr;
};

inline bool StaIsError(const DecimalNumber& x) { return BcdClassify(&x) == kDecimalError; }

// The code of an error value (53 for one that carries none), 0 for anything else.
inline uint16_t StaErrorCode(const DecimalNumber& x) {
  if (!StaIsError(x)) return 0;
  const uint16_t code = BcdGetError(&x);
  return code == 0 ? kStaCalculation : code;
}

// A result check's code as the kernels report it: 15, 44 and 53 as they come, 53 otherwise.
inline uint16_t StaResultCode(uint16_t code) {
  return code == kStaOverflow || code == 44 || code == kStaCalculation ? code : kStaCalculation;
}

// The linear solver's codes as the regressions report them: a singular or non-finite system (8,
// 18, 27) is 53; other codes pass.
inline uint16_t StaSolverCode(uint16_t code) { return code == 8 || code == 18 || code == 27 ? kStaCalculation : code; }

// Normalises slots first to last and passes each to StaCheckFinite; the first failure's code as
// StaResultCode gives it.
inline uint16_t StaFinishSlots(StaRegResult* result, int first, int last) {
  for (int k = first; k <= last; ++k) {
    BcdNormalize(&result->slot[k]);
    if (uint16_t code = StaCheckFinite(&result->slot[k])) return StaResultCode(code);
  }
  return 0;
}
