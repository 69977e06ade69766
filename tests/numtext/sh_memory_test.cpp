// The interpreter's memory map: operand and argument windows, the RAM window
// through literals, the BCD unit's registers, the stack, and the direct path.
#include <cstring>

#include "numtext/decimal.h"
#include "numtext/sh_test_support.h"

namespace { inline namespace TLX_UNITY_ID {

using sh_test::kNop;
using sh_test::kRts;
using sh_test::ShTest;

// A number with digit bytes 0x12 0x34 0x56 0x78 ... and exponent word 0x5123.
DecimalNumber Sample() {
  DecimalNumber x{};
  const uint8_t bytes[12] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0, 0, 0x23, 0x51};
  std::memcpy(x.bytes, bytes, 12);
  return x;
}

class ShWindowTest : public ShTest {
 protected:
  void SetUp() override {
    ShTest::SetUp();
    x_ = Sample();
    ShSetWindow(kShDecimalWindow0, &x_);
    R(4) = ShWindowAddress(kShDecimalWindow0);
  }
  DecimalNumber x_;
};

TEST_F(ShWindowTest, LoadsPresentTheHandheldLayout) {
  // MOV.W @(5,R4),R0: offset 10, the exponent word as the host holds it
  RunWords({0x8545, kRts, kNop});
  EXPECT_EQ(R(0), 0x5123u);
  // MOV #10,R0; MOV.B @(R0,R4),R1: the byte after the addressed one, the
  // exponent word's high-order byte
  // MOV R4,R2; ADD #10,R2; MOV.B @R2,R3: the direct form reads the addressed byte
  RunWords({0xE00A, 0x014C, 0x6243, 0x720A, 0x6320, kRts, kNop});
  EXPECT_EQ(R(1), 0x51u);
  EXPECT_EQ(R(3), 0x23u);
  // MOV.L @R4,R1: bytes 0 to 3, byte 0 most significant
  RunWords({0x6142, kRts, kNop});
  EXPECT_EQ(R(1), 0x12345678u);
  // MOV #1,R0; MOV.L @(R0,R4),R1: unaligned words read the same way
  RunWords({0xE001, 0x014E, kRts, kNop});
  EXPECT_EQ(R(1), 0x3456789Au);
  EXPECT_EQ(Fault(), ShFault::kNone);
}

TEST_F(ShWindowTest, StoresMirrorTheLoads) {
  // MOV.L R5,@R4: big-endian
  R(5) = 0xA1B2C3D4;
  RunWords({0x2452, kRts, kNop});
  EXPECT_EQ(x_.bytes[0], 0xA1);
  EXPECT_EQ(x_.bytes[3], 0xD4);
  // MOV.W R0,@(5,R4): host order
  R(0) = 0x4001;
  RunWords({0x8145, kRts, kNop});
  EXPECT_EQ(x_.bytes[10], 0x01);
  EXPECT_EQ(x_.bytes[11], 0x40);
  // MOV #10,R0; MOV.B R5,@(R0,R4): the byte after the addressed one
  RunWords({0xE00A, 0x0454, kRts, kNop});
  EXPECT_EQ(x_.bytes[10], 0x01);
  EXPECT_EQ(x_.bytes[11], 0xD4);
  // MOV R4,R2; ADD #8,R2; MOV.B R5,@R2: the direct form writes the addressed byte
  RunWords({0x6243, 0x7208, 0x2250, kRts, kNop});
  EXPECT_EQ(x_.bytes[8], 0xD4);
  EXPECT_EQ(Fault(), ShFault::kNone);
}

TEST_F(ShWindowTest, AccessesStayInsideTheirWindow) {
  struct Case {
    const char* name;
    std::vector<uint8_t> code;
  };
  const Case cases[] = {
      {"word past the end", sh_test::Bytes({0x5143, kRts, kNop})},          // MOV.L @(3,R4),R1: offset 12
      {"word over the end", sh_test::Bytes({0xE009, 0x014E, kRts, kNop})},  // offset 9, 4 bytes
      {"before the start", sh_test::Bytes({0x74FF, 0x6140, kRts, kNop})},   // offset -1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    R(4) = ShWindowAddress(kShDecimalWindow0);
    Run(c.code);
    EXPECT_EQ(Fault(), ShFault::kUnmappedAccess);
  }
  // A closed window faults where an open one read.
  ShSetWindow(kShDecimalWindow0, nullptr);
  R(4) = ShWindowAddress(kShDecimalWindow0);
  RunWords({0x6142, kRts, kNop});
  EXPECT_EQ(Fault(), ShFault::kUnmappedAccess);
}

TEST_F(ShTest, WideWindowsAndTheArgumentWindowHaveTheirOwnAddresses) {
  uint8_t wide0[14] = {}, wide1[14] = {};
  wide1[12] = 0x34;
  wide1[13] = 0x12;
  uint32_t result = 0;
  ShSetWindow(kShWideWindow0, wide0);
  ShSetWindow(kShWideWindow1, wide1);
  ShSetWindow(kShArgumentWindow, &result, sizeof result);
  R(4) = ShWindowAddress(kShWideWindow0);
  R(5) = ShWindowAddress(kShWideWindow1);
  R(6) = ShWindowAddress(kShArgumentWindow);
  // MOV.W @(6,R5),R0 (offset 12); MOV.W R0,@(6,R4); MOV.L R5,@R6 (host order)
  RunWords({0x8556, 0x8146, 0x2652, kRts, kNop});
  EXPECT_EQ(Fault(), ShFault::kNone);
  EXPECT_EQ(wide0[12], 0x34);
  EXPECT_EQ(wide0[13], 0x12);
  EXPECT_EQ(result, ShWindowAddress(kShWideWindow1));
}

TEST_F(ShTest, RamLiteralTakesBigEndianStores) {
  R(4) = 0xABCD;
  RunSnippet("ram_literal");
  EXPECT_EQ(Fault(), ShFault::kNone);
  EXPECT_EQ(R(1), 0x80302024u);
  EXPECT_EQ(St().ram[0x24], 0xAB);
  EXPECT_EQ(St().ram[0x25], 0xCD);
  EXPECT_EQ(R(0), 0xABCD0000u);
}

TEST_F(ShTest, RamWindowKeepsItsBoundsAndContents) {
  // MOV.L @(0,PC),R1 -> 0x8030206E (last word of the window); MOV.L R4,@R1;
  // ADD #1,R1; MOV.L @R1,R2 (crosses the end)
  R(4) = 0x01020304;
  RunWords({0xD101, 0x2142, 0x7101, 0x6212, 0x8030, 0x206E, kRts, kNop});
  EXPECT_EQ(Fault(), ShFault::kUnmappedAccess);
  EXPECT_EQ(St().ram[0x6E], 0x01);
  EXPECT_EQ(St().ram[0x71], 0x04);
  RunWords({kRts, kNop});
  EXPECT_EQ(St().ram[0x71], 0x04);  // a run keeps the RAM window
}

TEST_F(ShTest, LiteralsAndWordsReadFromTheImage) {
  // The image holds a RAM-window address and an image address; both read as
  // themselves through the literal path and through a register.
  const std::vector<uint8_t> code = sh_test::Bytes({0xD101, 0x6212, kRts, kNop, 0x8030, 0x2004});
  ASSERT_TRUE(ShSetCodeImage(code));
  ShRunRoutine(kShImageBase);
  EXPECT_EQ(R(1), 0x80302004u);
  uint32_t value = 0;
  EXPECT_TRUE(ShTranslateLiteral(kShImageBase + 8, &value));
  EXPECT_EQ(value, 0x80302004u);
  EXPECT_FALSE(ShTranslateLiteral(kShImageBase + 10, &value));  // runs past the image
  EXPECT_FALSE(ShTranslateLiteral(kShBcdBase, &value));
  EXPECT_EQ(ShLoadLiteral(kShImageBase + 8), 0x80302004u);
  EXPECT_EQ(Fault(), ShFault::kNone);
}

TEST_F(ShTest, BcdUnitThroughItsLiterals) {
  struct Case {
    uint32_t a, b, control, result, control_after, carry;
  };
  const Case cases[] = {
      {0x99999999, 0x00000001, 1, 0x00000000, 0x1001, 1},
      {0x00000000, 0x00000000, 3, 0x00000001, 0x0003, 0},  // takes the carry of the case above
      {0x00000000, 0x00000001, 0, 0x99999999, 0x1000, 1},
      {0x00000005, 0x00000001, 2, 0x00000003, 0x0002, 0},  // subtracts the borrow above
  };
  for (const Case& c : cases) {
    R(4) = c.a;
    R(5) = c.b;
    R(6) = c.control;
    RunSnippet("bcd_add");
    ASSERT_EQ(Fault(), ShFault::kNone);
    EXPECT_EQ(R(0), c.result);
    EXPECT_EQ(R(7), c.control_after);
    EXPECT_EQ(St().bcd.carry, c.carry);
  }
}

TEST_F(ShTest, BcdRegisterStoresFollowTheDeviceRules) {
  St().bcd = {};
  St().bcd.carry = 1;
  St().bcd.control = kShBcdCarryOut | kShBcdAdd;
  ShWriteLong(kShBcdBase + 4, 0x00000042, 1);  // operand A: control cleared, carry kept
  EXPECT_EQ(St().bcd.control, 0u);
  EXPECT_EQ(St().bcd.carry, 1u);
  EXPECT_EQ(ShReadLong(kShBcdBase + 4, 1), 0x42u);  // host order: digits unchanged
  ShWriteLong(kShBcdBase + 8, 0x00000001, 1);
  ShWriteByte(kShBcdBase, kShBcdAdd, 1);  // a byte: no computation
  EXPECT_EQ(St().bcd.result, 0u);
  ShWriteWord(kShBcdBase, kShBcdAdd | kShBcdCarryIn, 1);  // a halfword computes
  EXPECT_EQ(St().bcd.result, 0x44u);
  EXPECT_EQ(ShReadWord(kShBcdBase + 12, 1), 0x44u);
  EXPECT_EQ(ShReadByte(kShBcdBase + 12, 1), 0x44u);
  EXPECT_EQ(Fault(), ShFault::kNone);
  ShReadLong(kShBcdBase + 2, 1);  // straddles two registers
  EXPECT_EQ(Fault(), ShFault::kUnmappedAccess);
}

TEST_F(ShTest, StackSlotsHoldHostOrderValues) {
  St().stack[511] = 0x11223344;
  EXPECT_EQ(ShReadLong(0x7FC, 15), 0x11223344u);
  EXPECT_EQ(ShReadWord(0x7FC, 15), 0x3344u);
  EXPECT_EQ(ShReadByte(0x7FE, 15), 0x44u);  // any offset inside the slot: its low bits
  ShWriteWord(0x7FC, 0xAAAA5555, 15);
  EXPECT_EQ(St().stack[511], 0x11225555u);
  ShWriteByte(0x7FC, 0x66, 15);
  EXPECT_EQ(St().stack[511], 0x11225566u);
  // MOV.B @R15,R1 (direct, base R15): the low byte of the slot, sign-extended
  RunWords({0x61F0, kRts, kNop});
  EXPECT_EQ(R(1), 0x66u);
  // The same offset through another register is no stack address.
  ShReadLong(0x7FC, 1);
  EXPECT_EQ(Fault(), ShFault::kUnmappedAccess);
}

TEST_F(ShTest, GbrFormsTakeTheDirectPath) {
  R(1) = kShRamBase;
  R(0) = 0x11223344;
  // LDC R1,GBR; MOV.L R0,@(1,GBR); MOV #0,R0; MOV.L @(1,GBR),R0; RTS; NOP
  RunWords({0x411E, 0xC201, 0xE000, 0xC601, kRts, kNop});
  EXPECT_EQ(Fault(), ShFault::kNone);
  EXPECT_EQ(R(0), 0x11223344u);
  EXPECT_EQ(St().ram[4], 0x44);  // the host's own byte order
  // MOV #4,R0; OR.B #0x80,@(R0,GBR); TST.B #0x80,@(R0,GBR)
  RunWords({0xE004, 0xCF80, 0xCC80, kRts, kNop});
  EXPECT_EQ(St().ram[4], 0xC4);
  EXPECT_FALSE(T());
}

}}  // namespace
