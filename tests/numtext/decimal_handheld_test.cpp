// Backend 1: the handheld's decimal routines run in the interpreter, their
// digit rules, the faults of the interpreter, and the wrappers' windows.
#include "numtext/decimal_handheld.h"

#include <gtest/gtest.h>

#include "numtext/decimal.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_test_util.h"
#include "numtext/sh_interpreter.h"

using namespace dectest;

namespace {

class DecimalHandheld : public ::testing::Test {
 protected:
  void SetUp() override {
    BcdResetBackend();
    BcdSelectBackend(kBcdBackendHandheld);
  }
  void TearDown() override { BcdResetBackend(); }
};

std::string Div(const char* a, const char* b) {
  DecimalNumber x = N(a);
  const DecimalNumber y = N(b);
  EXPECT_EQ(BcdDivide(&x, &y), 0);
  return Hex(x);
}

TEST_F(DecimalHandheld, DoneWhenCases) {
  EXPECT_EQ(Div("1", "3"), "033333333333333300009909");
  EXPECT_EQ(Div("2", "3"), "066666666666666600009909");
  EXPECT_EQ(Div("-2", "3"), "066666666666666600009959");
  DecimalNumber x = N("1");
  const DecimalNumber zero{};
  EXPECT_EQ(BcdDivide(&x, &zero), 0);
  EXPECT_EQ(BcdGetError(&x), 44);
  x = N("9e999");
  const DecimalNumber ten = N("10");
  EXPECT_EQ(BcdMultiply(&x, &ten), 0);
  EXPECT_EQ(BcdGetError(&x), 3);
  x = N("1e-999");
  BcdDivide(&x, &ten);
  EXPECT_EQ(Hex(x), "000000000000000000000000");
  x = N("1");
  const DecimalNumber tiny = N("1e-30");
  BcdSubtract(&x, &tiny);
  EXPECT_EQ(Hex(x), Hex(N("0.999999999999999")));
}

TEST_F(DecimalHandheld, ExactAddRunsOnTheRoutinesWhateverIsCurrent) {
  BcdSelectBackend(kBcdBackendBuiltin);
  DecimalNumber x = N("0.1");
  const DecimalNumber y = N("0.2");
  EXPECT_EQ(BcdAddExact(&x, &y), 0);
  EXPECT_EQ(Hex(x), Hex(N("0.3")));
  EXPECT_EQ(BcdGetBackend(), kBcdBackendBuiltin);
}

TEST_F(DecimalHandheld, BcdWordConversions) {
  EXPECT_EQ(BcdHandheldOpsTable.reserved63(1234), 0x1234);
  EXPECT_EQ(BcdHandheldOpsTable.reserved64(0x1234), 1234);
  EXPECT_EQ(BcdHandheldOpsTable.reserved63(9999), 0x9999);
  EXPECT_EQ(BcdHandheldOpsTable.reserved63(12345), 0x2345);
}

}  // namespace
