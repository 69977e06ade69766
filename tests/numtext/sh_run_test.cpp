// The interpreter's run loop: routine entry and return, nested calls, delay
// slots, the decode table, and the faults that stop a run.
#include <random>

#include "numtext/sh_ops.h"
#include "numtext/sh_test_support.h"

namespace { inline namespace TLX_UNITY_ID {

using sh_test::Bytes;
using sh_test::kNop;
using sh_test::kRts;
using sh_test::ShTest;

TEST_F(ShTest, PlainReturnEndsAfterItsDelaySlot) {
  R(15) = 0x1234;
  const uint32_t pc = RunSnippet("rts_only");
  EXPECT_EQ(Fault(), ShFault::kNone);
  EXPECT_EQ(R(0), 7u);
  EXPECT_EQ(R(15), kShStackStart);
  EXPECT_EQ(St().executed, 2u);
  EXPECT_EQ(St().halt, 1u);
  EXPECT_EQ(pc, St().pr + 4);
}

TEST_F(ShTest, NestedCallReturnsWithoutEndingTheRun) {
  RunSnippet("nested_call");
  EXPECT_EQ(Fault(), ShFault::kNone);
  EXPECT_EQ(R(0), 13u);
  EXPECT_EQ(St().call_depth, 0u);
  EXPECT_EQ(R(15), kShStackStart);  // PR was pushed and popped
  EXPECT_EQ(St().executed, 9u);
}

TEST_F(ShTest, RegistersOtherThanTheStackPointerPersistBetweenRuns) {
  // MOV #5,R3; ADD #1,R4; LDS R3,MACL; RTS; NOP
  ASSERT_TRUE(ShSetCodeImage(Bytes({0xE305, 0x7401, 0x431A, kRts, kNop})));
  R(4) = 10;
  ShRunRoutine(kShImageBase);
  R(15) = 0x100;
  ShRunRoutine(kShImageBase);
  EXPECT_EQ(R(3), 5u);
  EXPECT_EQ(R(4), 12u);
  EXPECT_EQ(St().macl, 5u);
  EXPECT_EQ(R(15), kShStackStart);
}

TEST_F(ShTest, StackContentsAndRamPersistBetweenRuns) {
  // MOV.L R4,@-R15; RTS; NOP  then  MOV.L @(-4 .. via R15): MOV #-4,R0; MOV.L @(R0,R15),R1; RTS; NOP
  R(4) = 0xCAFEF00D;
  RunWords({0x2F46, kRts, kNop});
  RunWords({0xE0FC, 0x01FE, kRts, kNop});
  EXPECT_EQ(Fault(), ShFault::kNone);
  EXPECT_EQ(R(1), 0xCAFEF00Du);
}

TEST_F(ShTest, RunStopsWhenPcReachesFour) {
  // MOV #4,R1; JMP @R1; MOV #9,R2
  RunWords({0xE104, 0x412B, 0xE209});
  EXPECT_EQ(Fault(), ShFault::kNone);
  EXPECT_EQ(St().pc, kShStopPc);
  EXPECT_EQ(R(2), 9u);
}

TEST_F(ShTest, DelaySlotSeesItsOwnPc) {
  // BRA +2 (to 8); MOVA @(0,PC),R0 in the slot gives (2 & ~3) + 4 = 4; NOP; NOP; RTS; NOP
  RunWords({0xA002, 0xC700, kNop, kNop, kRts, kNop});
  EXPECT_EQ(R(0), kShImageBase + 4);
}

TEST_F(ShTest, ConditionalDelayedBranchesRunTheirSlotOnlyWhenTaken) {
  // SETT; BT/S +1 (to 8); ADD #1,R1; ADD #16,R1; RTS; NOP
  RunWords({0x0018, 0x8D01, 0x7101, 0x7110, kRts, kNop});
  EXPECT_EQ(R(1), 1u);
  // CLRT; BT/S +1; ADD #1,R1; ADD #16,R1; RTS; NOP: not taken, everything runs
  R(1) = 0;
  RunWords({0x0008, 0x8D01, 0x7101, 0x7110, kRts, kNop});
  EXPECT_EQ(R(1), 17u);
}

TEST_F(ShTest, BranchInDelaySlotRunsItsSlotThenTakesTheOuterTarget) {
  // 0: BRA +3 (to 10); 2: BRA +5 (to 16, replaced); 4: ADD #1,R1 (inner slot);
  // 6: ADD #2,R1; 8: ADD #4,R1; 10: ADD #8,R1; 12: RTS; 14: NOP; 16: ADD #16,R1; 18: RTS; 20: NOP
  RunWords({0xA003, 0xA005, 0x7101, 0x7102, 0x7104, 0x7108, kRts, kNop, 0x7110, kRts, kNop});
  EXPECT_EQ(Fault(), ShFault::kNone);
  EXPECT_EQ(R(1), 9u);
}

TEST_F(ShTest, ChainOfBranchesInDelaySlotsStaysOnTheBudget) {
  // An image of nothing but BRA words: every slot is another branch.
  std::vector<uint8_t> code(64 * 1024, 0);
  for (size_t i = 0; i < code.size(); i += 2) code[i] = 0xA0;
  ShSetInstructionBudget(100000);
  Run(code);
  EXPECT_EQ(Fault(), ShFault::kPcOutsideImage);
  EXPECT_EQ(St().executed, code.size() / 2);
}

TEST_F(ShTest, FaultsStopTheRunAndSayWhere) {
  struct Case {
    const char* name;
    std::vector<uint8_t> code;
    ShFault fault;
    uint32_t fault_pc_offset;
  };
  const Case cases[] = {
      {"fall off the end", Bytes({kNop}), ShFault::kPcOutsideImage, 2},
      {"jump outside", Bytes({0xE100, 0x412B, kNop}), ShFault::kPcOutsideImage, 0},  // JMP @R1 with R1 = 0
      {"load from nowhere", Bytes({0xE110, 0x6212, kRts, kNop}), ShFault::kUnmappedAccess, 2},
      {"store into image", Bytes({0xC700, 0x2002, kRts, kNop}), ShFault::kImageWrite, 2},
      {"pop above the stack", Bytes({0x61F6, 0x61F6, kRts, kNop}), ShFault::kStackUnderflow, 2},
      {"endless loop", Bytes({0xAFFE, kNop}), ShFault::kBudgetExhausted, 0},
      {"byte after the last window byte", Bytes({0xE00B, 0x014C, kRts, kNop}), ShFault::kUnmappedAccess, 2},
  };
  uint8_t decimal[12] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShReset();
    ShSetWindow(kShDecimalWindow0, decimal);
    R(4) = ShWindowAddress(kShDecimalWindow0);
    ShSetInstructionBudget(1000);
    Run(c.code);
    EXPECT_EQ(Fault(), c.fault) << ShFaultText(Fault());
    if (c.fault != ShFault::kPcOutsideImage) {
      EXPECT_EQ(ShLastFault().pc, kShImageBase + c.fault_pc_offset);
    }
  }
}

TEST_F(ShTest, PushingBelowTheStackOverflows) {
  // Loop: MOV.L R0,@-R15; BRA back; NOP
  ShSetInstructionBudget(100000);
  R(0) = 0x55;
  RunWords({0x2F06, 0xAFFD, kNop});
  EXPECT_EQ(Fault(), ShFault::kStackOverflow);
  EXPECT_EQ(ShLastFault().address, 0xFFFFFFFCu);
  EXPECT_EQ(St().stack[0], 0x55u);  // the last push that fit
}

TEST_F(ShTest, AFaultLeavesTheNextRunClean) {
  RunWords({0xE110, 0x6212});
  ASSERT_EQ(Fault(), ShFault::kUnmappedAccess);
  RunSnippet("rts_only");
  EXPECT_EQ(Fault(), ShFault::kNone);
  EXPECT_EQ(R(0), 7u);
}

TEST_F(ShTest, RejectsEmptyAndOversizedImagesAndKeepsTheInstalledOne) {
  ASSERT_TRUE(ShSetCodeImage(sh_test::SnippetBytes("rts_only")));
  EXPECT_FALSE(ShSetCodeImage({}));
  std::vector<uint8_t> big(kShImageMaxSize + 1);
  EXPECT_FALSE(ShSetCodeImage(big));
  ShRunRoutine(kShImageBase);
  EXPECT_EQ(Fault(), ShFault::kNone);
  EXPECT_EQ(R(0), 7u);
}

// The run loop keeps the image decoded; a new image in the old one's memory
// (a copy of the same size, or the same bytes changed in place) runs its own
// words, not the old decoding. The odd entry reads the word across halfwords.
TEST_F(ShTest, ANewImageInTheOldOnesMemoryRunsItsOwnWords) {
  RunWords({0xE105, kRts, kNop});  // MOV #5,R1
  EXPECT_EQ(R(1), 5u);
  RunWords({0xE107, kRts, kNop});  // MOV #7,R1, copied over the first
  EXPECT_EQ(R(1), 7u);

  std::vector<uint8_t> code = Bytes({0xE109, kRts, kNop, kNop});
  ASSERT_TRUE(ShUseCodeImage(code));
  ShRunRoutine(kShImageBase);
  EXPECT_EQ(R(1), 9u);
  code[1] = 0x0B;  // MOV #11,R1, changed in place and mapped again
  ASSERT_TRUE(ShUseCodeImage(code));
  ShRunRoutine(kShImageBase);
  EXPECT_EQ(R(1), 11u);

  // From byte 1 the words are 0x0B00, 0x0B00 (skipped) and 0x0900 ... until
  // the fetch runs off the image's end.
  ShRunRoutine(kShImageBase + 1);
  EXPECT_EQ(Fault(), ShFault::kPcOutsideImage);
  EXPECT_EQ(St().pc, kShImageBase + 7);
  EXPECT_EQ(St().executed, 3u);
  ASSERT_TRUE(ShSetCodeImage(Bytes({kRts, kNop})));  // not left mapping the local
}

TEST(ShDecodeTable, HasItsSizeAndSubTableLayout) {
  EXPECT_EQ(kShHandlerTable.size(), 420u);
  struct Row {
    uint16_t word;
    uint32_t entry;
    ShHandler handler;
  };
  const Row rows[] = {
      {0x0008, 40, &ShOpClrt},          // group 0, key 8
      {0x0019, 57, &ShOpDiv0u},         // group 0, key 9
      {0x000B, 88, &ShOpRts},           // group 0, key 11
      {0x012F, 107, &ShOpMacL},  // 0nmF: group 0, keys 12 to 15, bits 1-0
      {0x0127, 39, &ShOpMulL},
      {0x0382, 4 + 8, &ShOpStcBank},    // STC R0_BANK,R3
      {0x1234, 108, &ShOpMovLStoreDisp},
      {0x312C, 126 + 12, &ShOpAdd},
      {0x4124, 142 + 4 * 16 + 2, &ShOpRotcl},
      {0x412C, 334, &ShOpShad},
      {0x41FE, 338 + 15, &ShOpLdcBank},
      {0x412F, 354, &ShOpMacW},
      {0x6318, 358 + 8, &ShOpSwapB},
      {0x8B10, 376 + 11, &ShOpBf},
      {0xC710, 398 + 7, &ShOpMova},
      {0xC310, 398 + 3, &ShOpSkip},     // TRAPA
      {0xD123, 414, &ShOpMovLPc},
      {0xF00C, 418, &ShOpSkip},         // floating point
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.word);
    EXPECT_EQ(ShDecode(row.word), row.entry);
    EXPECT_EQ(kShHandlerTable[row.entry], row.handler);
  }
  // Every word decodes inside the table.
  for (uint32_t w = 0; w < 0x10000; ++w) ASSERT_LT(ShDecode(static_cast<uint16_t>(w)), kShHandlerCount);
}

TEST_F(ShTest, DivisionStepsGiveUnsignedQuotients) {
  std::mt19937 rng(12);
  const std::vector<uint8_t> code = sh_test::SnippetBytes("divu32");
  for (int i = 0; i < 200; ++i) {
    uint32_t dividend = rng();
    uint32_t divisor = rng() >> (rng() % 32);
    if (divisor == 0) divisor = 1;
    const uint32_t edges[][2] = {{0xFFFFFFFF, 1}, {0xFFFFFFFF, 0xFFFFFFFF}, {7, 0x80000000}, {0, 3}};
    if (i < 4) {
      dividend = edges[i][0];
      divisor = edges[i][1];
    }
    R(1) = dividend;
    R(0) = divisor;
    Run(code);
    ASSERT_EQ(R(1), dividend / divisor) << dividend << " / " << divisor;
  }
}

TEST_F(ShTest, MovaGivesTheImageAddressForLoadsAndJumps) {
  RunSnippet("mova");
  EXPECT_EQ(Fault(), ShFault::kNone);
  EXPECT_EQ(R(1), 0x12345678u);
  EXPECT_EQ(R(2), 5u);
  EXPECT_EQ(R(0), kShImageBase + 16);
}

}}  // namespace
