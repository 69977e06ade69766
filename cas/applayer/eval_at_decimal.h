// Numeric evaluation of heap trees at a value of one variable, through the
// engine (the road the direct evaluator falls back on).
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

struct CasHeapTree;

// The expression's value at variable = value. *status (when given) gets 0 or
// the code of a result that is no number (201 reported as 14) or of an engine
// failure (the value is then the error value 4). A decimal-leaf expression
// gives its value without the engine; a null expression or variable the
// error value 4. A failure inside the caller's own catch levels is raised there.
DecimalNumber CasEvalAtDecimal(const CasHeapTree* expression, const CasHeapTree* variable, const DecimalNumber& value,
                               int* status);
// The same leaving main memory's change bits, the Real setting (realOnly)
// and the approximation switch as it found them.
DecimalNumber CasEvalAtDecimalGuarded(const CasHeapTree* expression, const CasHeapTree* variable,
                                      const DecimalNumber& value, bool realOnly, int* status);
// The two above without the status.
DecimalNumber CasEvalAtDecimalNoCode(const CasHeapTree* expression, const CasHeapTree* variable,
                                     const DecimalNumber& value);
DecimalNumber CasEvalAtDecimalGuardedNoCode(const CasHeapTree* expression, const CasHeapTree* variable,
                                            const DecimalNumber& value, bool realOnly);

// What an evaluation at a value holds for its duration and puts back: main
// memory's change bits, with realOnly the Real setting (set-up item 3 and the
// complex-allowed flag), and the approximation switch, set when it was off.
class CasAtValueSettings {
 public:
  explicit CasAtValueSettings(bool realOnly);
  ~CasAtValueSettings();
  CasAtValueSettings(const CasAtValueSettings&) = delete;
  CasAtValueSettings& operator=(const CasAtValueSettings&) = delete;

 private:
  uint8_t changeBits_[16];
  bool realOnly_;
  bool complexWasAllowed_;
  uint8_t format_;
  bool setApprox_;
};
