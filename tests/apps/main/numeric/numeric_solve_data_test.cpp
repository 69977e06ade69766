// Tests of Numeric Solve's bounds: the widest values written byte for byte, and a refused write.
#include "apps/main/numeric/numeric_solve_data.h"

#include <gtest/gtest.h>

#include "apps/app_data_fixture.h"
#include "numtext/decimal_arith.h"

namespace { inline namespace TLX_UNITY_ID {

using NumSolveDataTest = AppDataTest;

// 9E999 and -9E999: digit 9, BCD exponent word 1999, plus 0x5000 for the negative number.
const std::vector<uint8_t> kUpper = {0x09, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x99, 0x19};
const std::vector<uint8_t> kLower = {0x09, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x99, 0x69};

int g_boxes = 0;
int CountBox(const SysMessageBox&) {
  ++g_boxes;
  return kSysBoxOk;
}

TEST_F(NumSolveDataTest, WritesTheWidestBoundsByteForByte) {
  ASSERT_FALSE(Exists("system", kNumSolveUpperName));  // the reset ran without Numeric Solve's hooks
  EXPECT_EQ(NumSolveResetData(), 0);
  uint8_t type = 0;
  EXPECT_EQ(Bytes("system", kNumSolveUpperName, &type), kUpper);
  EXPECT_EQ(type, kMcsTypeNumber);
  EXPECT_EQ(Bytes("system", kNumSolveLowerName), kLower);
  DecimalNumber upper, lower;
  std::memcpy(upper.bytes, kUpper.data(), 12);
  std::memcpy(lower.bytes, kLower.data(), 12);
  EXPECT_EQ(BcdClassify(&upper), kDecimalFinite);
  EXPECT_EQ(BcdGetExponent(&upper), 999);
  EXPECT_EQ(BcdSign(&lower), 2);  // negative
  EXPECT_EQ(BcdGetExponent(&lower), 999);
}

TEST_F(NumSolveDataTest, ARefusedWriteShowsInsufficientMemoryAndAnswersTheStoreCode) {
  ASSERT_EQ(NumSolveResetData(), 0);
  ASSERT_EQ(McsLockVariable("system", kNumSolveUpperName), kMcsOk);
  ASSERT_EQ(McsWriteVariable("system", kNumSolveLowerName, 1, 12, nullptr), kMcsOk);
  SysSetMessageBoxHook(&CountBox);
  g_boxes = 0;
  EXPECT_EQ(NumSolveResetData(), kMcsErrVarLocked);
  EXPECT_EQ(g_boxes, 1);
  EXPECT_EQ(Bytes("system", kNumSolveLowerName), std::vector<uint8_t>(12, 0));  // the upper bound comes first
  McsUnlockVariable("system", kNumSolveUpperName);
}

}}  // namespace
