// Numeric Solve's data in main memory: the search bounds and the application-data reset.
#include "apps/main/numeric/numeric_solve_data.h"

#include "numtext/decimal.h"
#include "storage/app_registry.h"
#include "storage/sys_services.h"
#include "storage/system_vars.h"

namespace {

constexpr int kErrorInsufficientMemory = 4;

// 9E999 or -9E999, the widest bounds a user can type, from the number's byte layout: first
// digit 9, exponent word 999 + 1000 in BCD (plus 0x5000 for a negative number). The decimal
// layer's scaling cannot be used: its built-in code overflows far below 1E999.
DecimalNumber WidestBound(bool negative) {
  DecimalNumber x = {};
  x.bytes[0] = 0x09;
  x.bytes[10] = 0x99;
  x.bytes[11] = negative ? 0x69 : 0x19;
  return x;
}

class NumericHooks : public AppDataHooks {
 public:
  void NumericSolveResetBounds() override { NumSolveResetData(); }
};

}  // namespace

int NumSolveResetData() {
  const DecimalNumber upper = WidestBound(false);
  const DecimalNumber lower = WidestBound(true);
  McsError error = McsStoreSystemNumber(kNumSolveUpperName, &upper);
  if (error == kMcsOk) error = McsStoreSystemNumber(kNumSolveLowerName, &lower);
  if (error != kMcsOk) SysShowError(kErrorInsufficientMemory, 0);
  return error;
}

void NumericInstallAppDataHooks() {
  static NumericHooks hooks;
  AppDataAddHooks(&hooks);
}
