// Tests of the set-up flags: defaults and reset order, write-through, packed options and the guard.
#include "storage/setup_flags.h"

#include <gtest/gtest.h>

#include <cstring>

#include "store_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using SetupFlagsTest = StoreServicesTest;

TEST_F(SetupFlagsTest, ResetWritesTheDefaultsThroughToBothVariables) {
  CreateFlagVariables(0xAA);
  StupPokeFlag(40, 7);
  StupResetFlags();

  const uint8_t* flags = StupGetFlagArray();
  uint8_t expected[kStupFlagCount] = {};
  for (int i : {1, 2, 3, 6, 10, 13, 14, 26, 45, 49}) expected[i] = 1;
  expected[16] = 2;
  expected[35] = 129;
  expected[38] = 69;
  expected[39] = 13;
  expected[44] = 4;
  expected[47] = expected[48] = 2;
  EXPECT_EQ(0, std::memcmp(flags, expected, kStupFlagCount));

  EXPECT_EQ(StupGetFlag(2), 1);
  EXPECT_EQ(StupGetPackedOption(0), 5);
  EXPECT_EQ(StupGetPackedOption(1), 2);
  EXPECT_EQ(StupGetPackedOption(2), 1);
  EXPECT_EQ(StupGetPackedOption(3), 3);
  EXPECT_EQ(StupGetPackedOption(4), 0);
  EXPECT_EQ(StupGetEffectiveAngleUnitA(), 0);  // option 1 = 2 forces degrees over flag 2
  EXPECT_EQ(StupGetEffectiveAngleUnitB(), 1);

  EXPECT_EQ(Bytes("system", "StupFLG1"), std::vector<uint8_t>(flags, flags + kStupFlag1Count));
  // Flags 40 and 50 are left alone in "StupFLG2"; the array holds 0 for them.
  std::vector<uint8_t> second(flags + kStupFlag1Count, flags + kStupFlagCount);
  second[0] = second[10] = 0xAA;
  EXPECT_EQ(Bytes("@REV3", "StupFLG2"), second);
  EXPECT_EQ(StupGetFlag(40), 0xAA);
}

// The reset writes each variable whole; one shorter than its flags (a damaged or old image)
// still gets the flags it has room for, and a missing one is no error.
TEST_F(SetupFlagsTest, ResetWritesWhatAShortVariableHoldsAndPassesOverAMissingOne) {
  const std::vector<uint8_t> shortFirst(20, 0xAA);
  ASSERT_EQ(McsWriteVariable("system", "StupFLG1", 5, 20, shortFirst.data()), kMcsOk);
  StupResetFlags();
  const uint8_t* flags = StupGetFlagArray();
  EXPECT_EQ(Bytes("system", "StupFLG1"), std::vector<uint8_t>(flags, flags + 20));
  EXPECT_TRUE(Bytes("@REV3", "StupFLG2").empty());
  EXPECT_EQ(StupGetFlag(44), 4);  // the array answers where the variable is missing
}

// The whole array in one call reads as flag by flag: with both variables, without the
// second, and with a second too short for its flags.
TEST_F(SetupFlagsTest, AllFlagsReadAsEachFlagAlone) {
  auto agree = [] {
    uint8_t all[kStupFlagCount];
    StupGetAllFlags(all);
    for (int i = 0; i < kStupFlagCount; ++i) EXPECT_EQ(all[i], StupGetFlag(i)) << "flag " << i;
  };
  CreateFlagVariables(0x11);
  StupResetFlags();
  const uint8_t seven = 7;
  ASSERT_EQ(McsWriteBytes("@REV3", "StupFLG2", 3, 1, &seven), kMcsOk);  // only in the variable
  agree();
  ASSERT_EQ(McsDeleteVariable("@REV3", "StupFLG2"), kMcsOk);
  agree();
  const std::vector<uint8_t> shortSecond(8, 0x22);
  ASSERT_EQ(McsWriteVariable("@REV3", "StupFLG2", 5, 8, shortSecond.data()), kMcsOk);
  agree();
}

TEST_F(SetupFlagsTest, SetFlagReportsWhetherTheStoredByteAlreadyHeldTheValue) {
  CreateFlagVariables();
  EXPECT_EQ(StupSetFlag(5, 9), 0);
  EXPECT_EQ(StupSetFlag(5, 9), 1);
  EXPECT_EQ(Bytes("system", "StupFLG1")[5], 9);
  EXPECT_EQ(StupSetFlag(45, 3), 0);
  EXPECT_EQ(Bytes("@REV3", "StupFLG2")[5], 3);
  // Outside the array nothing is written.
  EXPECT_EQ(StupSetFlag(52, 1), 0);
  EXPECT_EQ(StupSetFlag(-1, 1), 0);
  EXPECT_EQ(StupGetFlag(52), 0);
}

TEST_F(SetupFlagsTest, HighFlagsAreReadFromTheVariableLowOnesAfterALoad) {
  CreateFlagVariables();
  const uint8_t seven = 7;
  ASSERT_EQ(McsWriteBytes("@REV3", "StupFLG2", 3, 1, &seven), kMcsOk);
  ASSERT_EQ(McsWriteBytes("system", "StupFLG1", 3, 1, &seven), kMcsOk);
  EXPECT_EQ(StupGetFlag(43), 7);
  EXPECT_EQ(StupGetFlag(3), 0);
  EXPECT_EQ(StupLoadFlags(), kMcsOk);
  EXPECT_EQ(StupGetFlag(3), 7);

  // A missing variable reports its read error and leaves its flags.
  ASSERT_EQ(McsDeleteVariable("@REV3", "StupFLG2"), kMcsOk);
  StupPokeFlag(43, 5);
  EXPECT_NE(StupLoadFlags(), kMcsOk);
  EXPECT_EQ(StupGetFlag(43), 5);
}

TEST_F(SetupFlagsTest, PackedFormatAndFields) {
  CreateFlagVariables();
  struct Case {
    int code, kind, number;
  };
  StupSetFlag(0, 3);
  StupSetFlag(1, 4);
  for (const Case& c : {Case{0, 3, 4}, Case{1, 0, 1}, Case{2, 0, 2}, Case{5, 1, 2}, Case{12, 1, 9},
                        Case{13, 2, 0}, Case{15, 2, 2}}) {
    StupSetPackedOption(0, c.code);
    int kind = -1;
    int number = -1;
    StupGetPackedFormat(&kind, &number);
    EXPECT_EQ(kind, c.kind) << c.code;
    EXPECT_EQ(number, c.number) << c.code;
  }
  // Options change only their own bits.
  StupSetFlag(38, 0);
  StupSetPackedOption(1, 3);
  StupSetPackedOption(4, 1);
  EXPECT_EQ(StupGetFlag(38), 0xE0);
  StupSetPackedOption(0, 0xFF);
  EXPECT_EQ(StupGetFlag(38), 0xFF);
  EXPECT_EQ(StupGetPackedOption(5), -1);
  EXPECT_EQ(StupSetPackedOption(-1, 1), 0);

  for (int value : {0, 1, 2, 3, 7}) {
    StupSetOption3(value);
    EXPECT_EQ(StupGetPackedOption(3), value == 1 || value == 2 ? value : 3);
    EXPECT_EQ(StupGetOption3(), value == 1 || value == 2 ? value : 0);
  }

  StupSetFlag(2, 2);
  constexpr int kUnitByOverride[4] = {2, 1, 0, 2};  // flag 2, radians, degrees, grads
  for (int override = 0; override < 4; ++override) {
    StupSetPackedOption(2, override);
    EXPECT_EQ(StupGetEffectiveAngleUnitB(), kUnitByOverride[override]) << override;
  }

  StupSetFlag(35, 0xF0);
  StupSetFlag35Field(0, 0x3F);
  EXPECT_EQ(StupGetFlag(35), 0x8F);
  EXPECT_EQ(StupGetFlag35Field(0), 0x0F);
  StupSetFlag35Field(1, 2);  // bit 0 of the value
  EXPECT_EQ(StupGetFlag35Field(1), 0);
  EXPECT_EQ(StupGetFlag(35), 0x0F);
  EXPECT_EQ(StupGetFlag35Field(2), -1);
}

TEST_F(SetupFlagsTest, SettingsRecordsAndTheirKeptValues) {
  EXPECT_EQ(StupGetSoftkey(), 1u);
  EXPECT_EQ(StupGetFontSet(), 0u);
  EXPECT_EQ(StupGetImageChar(), 0u);
  EXPECT_EQ(StupGetEchoAnswer(), 1u);
  const uint8_t value[4] = {0x34, 0x12, 0, 0};
  for (const char* name : {"softkey", "fontset", "imgchar", "echoans"}) {
    ASSERT_EQ(McsWriteVariable("@REV3", name, 5, 4, value), kMcsOk);
  }
  EXPECT_EQ(StupGetSoftkey(), 0x1234u);
  EXPECT_EQ(StupGetFontSet(), 0u);  // read once, kept for the run
  EXPECT_EQ(StupGetImageChar(), 0u);
  EXPECT_EQ(StupGetEchoAnswer(), 1u);
  StupResetState();
  EXPECT_EQ(StupGetFontSet(), 0x1234u);
}

TEST_F(SetupFlagsTest, GuardPutsFlagsAndChangeBitsBack) {
  CreateFlagVariables();
  StupResetFlags();
  McsClearChangeBits();
  uint8_t before[kStupFlagCount];
  StupCopyFlagsOut(before);
  {
    StupFlagsGuard guard;
    StupSetFlag(2, 2);
    StupSetFlag(44, 9);
    EXPECT_EQ(StupGetFlag(44), 9);
  }
  uint8_t after[kStupFlagCount];
  StupCopyFlagsOut(after);
  EXPECT_EQ(0, std::memcmp(before, after, kStupFlagCount));
  EXPECT_EQ(Bytes("system", "StupFLG1")[2], 1);
  EXPECT_EQ(Bytes("@REV3", "StupFLG2")[4], 4);
  EXPECT_EQ(McsTestAndClearChangeBit(5), 0);
}

}}  // namespace
