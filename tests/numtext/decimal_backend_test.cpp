// Backend selection, scopes and the dispatch of primitives through the operation table.
#include "numtext/decimal_backend.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "numtext/decimal.h"
#include "numtext/decimal_test_util.h"

using namespace dectest;

namespace { inline namespace TLX_UNITY_ID {

class DecimalBackend : public ::testing::Test {
 protected:
  void SetUp() override { BcdResetBackend(); }
  void TearDown() override { BcdResetBackend(); }
};

TEST_F(DecimalBackend, SelectionAnswersThePreviousBackend) {
  EXPECT_EQ(BcdGetBackend(), 0);
  EXPECT_EQ(BcdGetOpsTable(), nullptr);
  EXPECT_EQ(BcdSelectBackend(1), 0);
  EXPECT_NE(BcdGetOpsTable(), nullptr);
  EXPECT_EQ(BcdSelectBackend(1), 1);
  EXPECT_EQ(BcdGetBackend(), 1);
  // Any other number runs the built-in code under that number.
  EXPECT_EQ(BcdSelectBackend(5), 1);
  EXPECT_EQ(BcdGetBackend(), 5);
  EXPECT_EQ(BcdGetOpsTable(), nullptr);
  DecimalNumber x = N("1");
  const DecimalNumber three = N("3");
  BcdDivide(&x, &three);
  EXPECT_EQ(Hex(x), "033333333333330000009909");
  // No outside engine here: selecting it keeps the current backend.
  EXPECT_EQ(BcdSelectBackend(2), 5);
  EXPECT_EQ(BcdGetBackend(), 5);
}

TEST_F(DecimalBackend, ScopesNestAndRestoreOnExceptions) {
  {
    BcdBackendScope outer;
    EXPECT_EQ(BcdGetBackend(), 1);
    {
      BcdBackendScope inner;
      EXPECT_EQ(BcdGetBackend(), 1);
    }
    EXPECT_EQ(BcdGetBackend(), 1);
  }
  EXPECT_EQ(BcdGetBackend(), 0);
  EXPECT_EQ(BcdGetOpsTable(), nullptr);
  try {
    BcdBackendScope scope;
    throw std::runtime_error("engine error");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(BcdGetBackend(), 0);
}

// A table that counts the calls of two slots and otherwise runs the built-in code.
int g_adds = 0;
int g_exact_adds = 0;
BcdOpsTable CountingTable() {
  BcdOpsTable t = kBcdBuiltinOpsTable;
  t.wide_add = [](WideDecimal* a, const WideDecimal* b) {
    ++g_adds;
    kBcdBuiltinOpsTable.wide_add(a, b);
  };
  t.wide_add_exact = [](WideDecimal* a, const WideDecimal* b) {
    ++g_exact_adds;
    kBcdBuiltinOpsTable.wide_add(a, b);
  };
  return t;
}

TEST_F(DecimalBackend, PrimitivesRunTheCurrentTableSlotBySlot) {
  static const BcdOpsTable table = CountingTable();
  g_adds = g_exact_adds = 0;
  BcdSetOpsTable(&table);
  DecimalNumber x = N("2");
  const DecimalNumber y = N("3");
  BcdAdd(&x, &y);
  EXPECT_EQ(g_adds, 1);
  EXPECT_EQ(Hex(x), Hex(N("5")));
  BcdMultiply(&x, &y);  // another slot: the table's built-in entry
  EXPECT_EQ(g_adds, 1);
  EXPECT_EQ(Hex(x), Hex(N("15")));
  BcdSetOpsTable(nullptr);
  BcdAdd(&x, &y);
  EXPECT_EQ(g_adds, 1);
}

TEST_F(DecimalBackend, AnEmptySlotRunsTheBuiltinCode) {
  static BcdOpsTable table{};  // a backend that filled nothing
  table.wide_multiply = kBcdBuiltinOpsTable.wide_multiply;
  BcdSetOpsTable(&table);
  DecimalNumber x = N("1");
  const DecimalNumber three = N("3");
  BcdDivide(&x, &three);
  EXPECT_EQ(Hex(x), "033333333333330000009909");
  BcdMultiply(&x, &three);
  EXPECT_EQ(Hex(x), Hex(N("0.9999999999999")));
}

TEST_F(DecimalBackend, ExactAdditionSwitchesToTheHandheldRoutinesAndBack) {
  DecimalNumber x = N("0.1");
  const DecimalNumber y = N("0.2");
  EXPECT_EQ(BcdAddExact(&x, &y), 0);
  EXPECT_EQ(Hex(x), Hex(N("0.3")));
  EXPECT_EQ(BcdGetBackend(), 0);
  EXPECT_EQ(BcdGetOpsTable(), nullptr);
  BcdSelectBackend(7);
  EXPECT_EQ(BcdSubtractExact(&x, &y), 0);
  EXPECT_EQ(Hex(x), Hex(N("0.1")));
  EXPECT_EQ(BcdGetBackend(), 7);
  EXPECT_EQ(BcdGetOpsTable(), nullptr);
}

TEST_F(DecimalBackend, HostServices) {
  EXPECT_EQ(SysGetTimeBase(), 720u);
  EXPECT_EQ(SysBusyWait(0), 1);
  EXPECT_EQ(SysBusyWait(2), 1);
}

uint32_t gVirtualMs = 0;
int gClockReads = 0;
uint32_t VirtualClock() {
  ++gClockReads;
  return gVirtualMs += 7;
}

TEST_F(DecimalBackend, BusyWaitRunsOnTheInstalledClockAcrossItsWrap) {
  gVirtualMs = 0xFFFFFFF0u;  // a wait that crosses the clock's wrap still ends on time
  gClockReads = 0;
  EXPECT_EQ(SysSetClockHook(VirtualClock), nullptr);
  EXPECT_EQ(SysBusyWait(100), 1);
  // The first reading is the start; 15 steps of 7 ms pass 100.
  EXPECT_EQ(gClockReads, 16);
  const uint32_t a = SysGetTickCount();
  EXPECT_EQ(SysGetTickCount() - a, 7u);
  EXPECT_EQ(SysSetClockHook(nullptr), VirtualClock);
  // The default clock moves forward.
  const uint32_t b = SysGetTickCount();
  SysBusyWait(2);
  EXPECT_GE(SysGetTickCount() - b, 2u);
}

}}  // namespace
