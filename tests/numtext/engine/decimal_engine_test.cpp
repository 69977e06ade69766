// Backend 2 with the test engine "libzav.so" on the loader's search path.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "numtext/decimal_arith.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_handheld.h"
#include "numtext/decimal_test_util.h"

using namespace dectest;

namespace {

int EntryCalls() {
  void* module = dlopen("libzav.so", RTLD_NOW | RTLD_NOLOAD);
  if (module == nullptr) return -1;
  const int calls = *static_cast<int*>(dlsym(module, "g_zav_entry_calls"));
  dlclose(module);
  return calls;
}

TEST(DecimalEngine, SelectingTheEngineLoadsItOnce) {
  BcdResetBackend();
  EXPECT_EQ(BcdSelectBackend(kBcdBackendEngine), kBcdBackendBuiltin);
  EXPECT_EQ(BcdGetBackend(), kBcdBackendEngine);
  EXPECT_EQ(BcdGetOpsTable(), &BcdEngineOpsTable);
  EXPECT_EQ(EntryCalls(), 1);
  DecimalNumber x = N("1");
  const DecimalNumber y = N("2");
  BcdAdd(&x, &y);
  EXPECT_EQ(Hex(x), Hex(N("42")));
  // A slot the engine left empty runs the built-in code.
  x = N("6");
  BcdMultiply(&x, &y);
  EXPECT_EQ(Hex(x), Hex(N("12")));
  // Back to 0 and to the engine again: no second load, no second call.
  EXPECT_EQ(BcdSelectBackend(kBcdBackendBuiltin), kBcdBackendEngine);
  EXPECT_EQ(BcdLoadEngineLibrary(), 1);
  EXPECT_EQ(EntryCalls(), 1);
  EXPECT_EQ(BcdGetOpsTable(), &BcdEngineOpsTable);
  BcdResetBackend();
}

}  // namespace
