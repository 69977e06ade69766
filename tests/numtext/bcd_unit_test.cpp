// The BCD adder device: digit conversions, carries and borrows, and the
// store rules that start a computation or clear the carry-out bit.
#include <gtest/gtest.h>

#include <random>

#include "numtext/bcd_unit.h"

namespace { inline namespace TLX_UNITY_ID {

TEST(BcdUnit, DigitConversionsRoundTrip) {
  EXPECT_EQ(ShBcd8ToBinary(0x12345678), 12345678u);
  EXPECT_EQ(ShBcd8ToBinary(0x99999999), 99999999u);
  EXPECT_EQ(ShBcd8ToBinary(0x0000000F), 15u);  // a nibble above 9 counts with its value
  EXPECT_EQ(ShBinaryToBcd8(12345678), 0x12345678u);
  EXPECT_EQ(ShBinaryToBcd8(0), 0u);
  EXPECT_EQ(ShBinaryToBcd8(100000007), 0x00000007u);
}

struct ComputeCase {
  uint32_t control, a, b, carry_before;
  uint32_t result, carry_after;
};

TEST(BcdUnit, ComputesSumsAndDifferencesWithCarries) {
  const ComputeCase cases[] = {
      {1, 0x99999999, 0x00000001, 0, 0x00000000, 1},  // carries out
      {3, 0x00000000, 0x00000000, 1, 0x00000001, 0},  // add with the previous carry
      {1, 0x00000000, 0x00000000, 1, 0x00000000, 0},  // plain add ignores it
      {0, 0x00000000, 0x00000001, 0, 0x99999999, 1},  // borrows
      {2, 0x00000005, 0x00000001, 1, 0x00000003, 0},  // subtract the previous borrow
      {5, 0x00000010, 0x00000020, 0, 0x00000031, 0},  // bit 2: carry of 1, whatever the carry holds
      {7, 0x00000010, 0x00000020, 0, 0x00000031, 0},  // bit 2 wins over bit 1
      {4, 0x00000010, 0x00000001, 1, 0x00000008, 0},  // subtract with a borrow of 1
      {1, 0x12345678, 0x87654321, 0, 0x99999999, 0},
      {1, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0x33333330, 1},  // invalid digits stay eight digits
  };
  for (const ComputeCase& c : cases) {
    ShBcdUnit unit;
    unit.carry = c.carry_before;
    unit.operand_a = c.a;
    unit.operand_b = c.b;
    unit.control = c.control;
    ShBcdUnitCompute(&unit);
    SCOPED_TRACE(testing::Message() << std::hex << "control " << c.control << " a " << c.a << " b " << c.b);
    EXPECT_EQ(unit.result, c.result);
    EXPECT_EQ(unit.carry, c.carry_after);
    EXPECT_EQ((unit.control & kShBcdCarryOut) != 0, c.carry_after != 0);
  }
}

TEST(BcdUnit, ChainedAdditionCarriesIntoTheNextGroup) {
  ShBcdUnit unit;
  ShBcdUnitStoreLong(&unit, kShBcdOperandA, 0x99999999);
  ShBcdUnitStoreLong(&unit, kShBcdOperandB, 0x00000001);
  ShBcdUnitStoreLong(&unit, kShBcdControl, kShBcdAdd);
  EXPECT_EQ(unit.result, 0u);
  EXPECT_EQ(unit.control, kShBcdAdd | kShBcdCarryOut);
  EXPECT_EQ(unit.carry, 1u);
  // Storing the next group's operands clears bit 12 but keeps the carry.
  ShBcdUnitStoreLong(&unit, kShBcdOperandA, 0x00000012);
  EXPECT_EQ(unit.control, 0u);
  EXPECT_EQ(unit.carry, 1u);
  ShBcdUnitStoreLong(&unit, kShBcdOperandB, 0x00000030);
  ShBcdUnitStoreLong(&unit, kShBcdControl, kShBcdAdd | kShBcdCarryIn);
  EXPECT_EQ(unit.result, 0x00000043u);
  EXPECT_EQ(unit.carry, 0u);
}

TEST(BcdUnit, NarrowStoresFollowTheirOwnRules) {
  ShBcdUnit unit;
  unit.operand_a = 0x00000002;
  unit.operand_b = 0x00000003;
  unit.control = 0xABCD0000;
  ShBcdUnitStoreWord(&unit, kShBcdControl, kShBcdAdd);  // zero-extended, then computes
  EXPECT_EQ(unit.control, kShBcdAdd);
  EXPECT_EQ(unit.result, 0x00000005u);

  unit.control = kShBcdCarryOut;
  ShBcdUnitStoreWord(&unit, kShBcdOperandA, 0x0007);  // the low halfword only, no clearing
  EXPECT_EQ(unit.operand_a, 0x00000007u);
  EXPECT_EQ(unit.control, kShBcdCarryOut);

  ShBcdUnitStoreByte(&unit, 2, 0x01);  // a byte of the control word: no computation
  EXPECT_EQ(unit.control, kShBcdCarryOut | 0x10000u);
  EXPECT_EQ(unit.result, 0x00000005u);
  EXPECT_EQ(ShBcdUnitLoadByte(unit, 4), 0x07);
  EXPECT_EQ(ShBcdUnitLoadWord(unit, kShBcdResult), 0x0005);
}

// The computation against its definition on the digits' values, for valid
// digits, nibbles above 9, and every control and carry combination.
TEST(BcdUnit, ComputeMatchesTheDigitValuesForAnyOperands) {
  std::mt19937 rng(8);
  auto draw = [&]() -> uint32_t {
    switch (rng() % 4) {
      case 0: return rng();  // nibbles above 9 likely
      case 1: return 0x99999999u - ShBinaryToBcd8(rng() % 100);
      case 2: return ShBinaryToBcd8(rng() % 100);
      default: return ShBinaryToBcd8(rng() % 100000000);
    }
  };
  for (int i = 0; i < 200000; ++i) {
    ShBcdUnit unit;
    unit.operand_a = draw();
    unit.operand_b = draw();
    unit.control = rng() & 0x1007;
    unit.carry = rng() & 1;
    int64_t carry_in = (unit.control & kShBcdForceCarry) ? 1 : (unit.control & kShBcdCarryIn) ? unit.carry : 0;
    const int64_t a = ShBcd8ToBinary(unit.operand_a), b = ShBcd8ToBinary(unit.operand_b);
    int64_t s = (unit.control & kShBcdAdd) ? a + b + carry_in : a - b - carry_in;
    const bool carried = s < 0 || s >= 100000000;
    s = ((s % 100000000) + 100000000) % 100000000;
    const uint32_t control_before = unit.control;
    ShBcdUnitCompute(&unit);
    ASSERT_EQ(unit.result, ShBinaryToBcd8(static_cast<uint32_t>(s))) << std::hex << unit.operand_a << " " << unit.operand_b << " " << control_before;
    ASSERT_EQ(unit.carry, carried ? 1u : 0u);
    ASSERT_EQ(unit.control, carried ? (control_before | kShBcdCarryOut) : (control_before & ~kShBcdCarryOut));
  }
}

}}  // namespace
