// Tests of the calculation driver: names, clearing, runs, storing and the work lists.
#include "apps/stat/app/stat_calc.h"

#include <gtest/gtest.h>

#include <cstring>

#include "apps/stat/app/stat_app_globals.h"
#include "apps/stat/app/stat_calc_params.h"
#include "apps/stat/app/stat_result_codes.h"
#include "apps/stat/app/stat_system_vars.h"
#include "stat_calc_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace stat_result;
using StatCalcTest = StatCalcFixture;

TEST_F(StatCalcTest, NamesAreCopiedAndLongOnesEmptied) {
  StatCalc calc;
  calc.SetXList("main", "abcdefgh", false);
  EXPECT_STREQ(calc.xFolder, "main");
  EXPECT_STREQ(calc.xName, "abcdefgh");
  calc.SetYList("longfolder", "abcdefghi", false);
  EXPECT_STREQ(calc.yFolder, "");
  EXPECT_STREQ(calc.yName, "");
  EXPECT_EQ(calc.SetFreq("main", "f", false, false), 0);
  EXPECT_STREQ(calc.freqName, "f");
  EXPECT_EQ(calc.SetFreq(nullptr, "f", false, false), 1);
  EXPECT_STREQ(calc.freqName, "");
  EXPECT_STREQ(calc.xList.name, "abcdefgh");
  char folder[9], name[9];
  uint8_t one = 0;
  calc.GetFreqName(folder, name, &one);
  EXPECT_EQ(one, 1);
  calc.GetXListName(folder, name);
  EXPECT_STREQ(name, "abcdefgh");
}

// ClearResults deletes the 89 result variables, leaves HStart, HStep and the slope's standard
// error, deletes "STATANS", and leaves "STATCALC" with kind 0, so that nothing loads.
TEST_F(StatCalcTest, ClearResultsRemovesEveryResult) {
  ASSERT_EQ(kStatClearedResultCount, 89);
  EXPECT_EQ(kStatClearedResults[0], 0xE463);
  EXPECT_EQ(kStatClearedResults[88], 0xE4E6);
  for (uint16_t code : kStatClearedResults) ASSERT_TRUE(StaWriteResultVar(code, N("1"))) << std::hex << code;
  for (uint16_t code : {kHStart, kHStep, kSlopeError}) ASSERT_TRUE(StaWriteResultVar(code, N("2")));
  ASSERT_TRUE(StatAnsStoreValue(N("3")));
  ASSERT_TRUE(StatCalcWrite(104, 2));
  const DecimalNumber shown[8] = {};
  StatAppState().linearFormKind = 14;
  StatAppState().linearFormValues = shown;
  StatCalc calc;
  calc.valid = 1;
  EXPECT_EQ(calc.ClearResults(), 0);
  for (uint16_t code : kStatClearedResults) EXPECT_FALSE(HasResult(code)) << std::hex << code;
  for (uint16_t code : {kHStart, kHStep, kSlopeError}) EXPECT_TRUE(HasResult(code)) << std::hex << code;
  EXPECT_FALSE(Exists("system", kStatAnsName));
  EXPECT_TRUE(Exists("system", kStatCalcName));
  EXPECT_EQ(StatCalcReadKind(), 0u);
  EXPECT_EQ(calc.valid, 0);
  EXPECT_EQ(StatAppState().linearFormKind, 0);
  EXPECT_EQ(StatAppState().linearFormValues, nullptr);
  StatCalcParams params;
  EXPECT_EQ(params.Load(), 33);
  // Nothing left to delete: the store's answer for the missing "STATANS".
  EXPECT_EQ(calc.ClearResults(), kMcsErrVarNotFound);
}

// A quartile that fails with a code other than 1 and 4 (fractional frequencies) leaves its error
// value in a tolerant run, which still gives the sums, extremes and mode; the stored results leave
// the failed ones out. Without tolerance the run ends with that code.
TEST_F(StatCalcTest, ATolerantOneVariableRunKeepsWhatItCould) {
  MakeList("main", "x", {"1", "2", "3", "3"});
  MakeList("main", "f", {"1", "0.5", "2", "1"});
  StatCalc calc;
  calc.SetXList("main", "x", true);
  calc.SetFreq("main", "f", false, false);
  calc.SetKind(1, false);
  ASSERT_EQ(calc.Run(true), 0);
  EXPECT_EQ(calc.valid, 1);
  EXPECT_EQ(D(calc.values[0]), 4.5);
  EXPECT_EQ(D(calc.values[6]), 1);
  EXPECT_EQ(D(calc.values[10]), 3);
  EXPECT_EQ(D(calc.values[11]), 1);  // one mode, 3
  EXPECT_EQ(D(calc.values[12]), 3);
  for (int k = 7; k <= 9; ++k) EXPECT_EQ(Err(calc.values[k]), 16) << k;
  ASSERT_EQ(calc.StoreResults(), 0);
  for (uint16_t code : {kNStat, kMeanX, kSumX, kSumX2, kSigmaX, kSigmaXNew, kSampleX, kSampleXNew, kMinX, kMaxX,
                        kModeCount, kModeFrequency}) {
    EXPECT_TRUE(HasResult(code)) << std::hex << code;
  }
  for (uint16_t code : {kQ1, kMedian, kQ3}) EXPECT_FALSE(HasResult(code)) << std::hex << code;
  EXPECT_EQ(calc.RunOneVar(false), 16);
  EXPECT_EQ(calc.valid, 0);
  calc.DeleteWorkLists();
}

TEST_F(StatCalcTest, TwoVariableListsOfUnequalLengthFailBeforeTheirProducts) {
  MakeList("main", "x", {"1", "2", "3"});
  MakeList("main", "y", {"1", "2", "3", "4"});
  ASSERT_TRUE(StaWriteResultVar(kSumXY, N("5")));
  StatCalc calc;
  calc.SetXList("main", "x", false);
  calc.SetYList("main", "y", false);
  calc.SetKind(2, false);
  calc.values[11] = N("-1");
  EXPECT_EQ(calc.Run(true), 9);
  EXPECT_EQ(calc.valid, 0);
  EXPECT_EQ(D(calc.values[11]), -1);
  EXPECT_FALSE(HasResult(kSumXY));
  calc.DeleteWorkLists();
}

// Set-up flag 51 chooses the form of the linear regression: 1 runs it as kind 14 with the slope in
// position 0, stored as bCoef with the intercept as aCoef; the flag then stays 1. Kind 3 leaves
// the flag 0.
TEST_F(StatCalcTest, TheLinearFormFollowsSetupFlag51) {
  MakeList("main", "x", {"1", "2", "3", "4"});
  MakeList("main", "y", {"3", "5", "7", "9.5"});
  for (int form : {1, 0}) {
    StupSetFlag(51, static_cast<uint8_t>(form));
    StatCalc calc;
    calc.SetXList("main", "x", false);
    calc.SetYList("main", "y", false);
    calc.SetKind(form ? 3 : 14, true);
    ASSERT_EQ(calc.Run(true), 0);
    EXPECT_EQ(calc.kind, form ? 14 : 3);
    EXPECT_EQ(D(calc.values[0]), 2.15);  // the slope
    EXPECT_EQ(D(calc.values[1]), 0.75);
    ASSERT_EQ(calc.StoreResults(), 0);
    EXPECT_EQ(D(Result(kCoefA)), form ? 0.75 : 2.15);
    EXPECT_EQ(D(Result(kCoefB)), form ? 2.15 : 0.75);
    EXPECT_EQ(StupGetFlag(51), form);
    calc.DeleteWorkLists();
  }
}

// A frequency named "1" is never copied to "staHCALF", nor is a list of that name deleted.
TEST_F(StatCalcTest, TheFrequencyOneIsNoList) {
  MakeList("main", "x", {"1", "2", "2"});
  PutExpression("main", "x", 0, "4");
  MakeList(kStaWorkFolder, kStatWorkListFreq, {"9"});
  const std::vector<uint8_t> before = Bytes(kStaWorkFolder, kStatWorkListFreq);
  StatCalc calc;
  calc.SetXList("main", "x", true);
  calc.SetFreq("main", "1", true, false);
  calc.SetKind(1, false);
  ASSERT_EQ(calc.Run(true), 0);
  EXPECT_EQ(D(calc.values[0]), 3);
  EXPECT_EQ(D(calc.values[2]), 8);
  calc.DeleteWorkLists();
  EXPECT_EQ(Bytes(kStaWorkFolder, kStatWorkListFreq), before);
  McsDeleteVariable(kStaWorkFolder, kStatWorkListFreq);
}

// Lists holding stored expressions run on their numeric work copies; the names saved before the
// run restore the caller's.
TEST_F(StatCalcTest, ExpressionListsRunOnWorkCopies) {
  MakeList("main", "x", {"1", "2", "3", "4"});
  MakeList("main", "y", {"2", "4", "6", "0"});
  MakeList("main", "f", {"1", "1", "1", "1"});
  PutExpression("main", "x", 1, "1+1");
  PutExpression("main", "y", 3, "2*4");
  PutExpression("main", "f", 0, "2");
  StatCalc calc;
  calc.SetXList("main", "x", true);
  calc.SetYList("main", "y", false);
  calc.SetFreq("main", "f", false, false);
  calc.SetKind(3, false);
  char xFolder[9], xName[9], yFolder[9], yName[9], fFolder[9], fName[9];
  uint8_t one = 0;
  calc.GetXListName(xFolder, xName);
  calc.GetYListName(yFolder, yName);
  calc.GetFreqName(fFolder, fName, &one);
  ASSERT_EQ(calc.Run(true), 0);
  EXPECT_STREQ(calc.xFolder, "@APLWORK");
  EXPECT_STREQ(calc.xName, "staHCALX");
  EXPECT_STREQ(calc.yName, "staHCALY");
  EXPECT_STREQ(calc.freqName, "staHCALF");
  EXPECT_EQ(WorkListsLeft().size(), 3u);
  EXPECT_EQ(D(calc.values[0]), 2);
  EXPECT_EQ(D(calc.values[1]), 0);
  calc.DeleteWorkLists();
  calc.SetXList(xFolder, xName, false);
  calc.SetYList(yFolder, yName, false);
  calc.SetFreq(fFolder, fName, one != 0, false);
  EXPECT_STREQ(calc.xName, "x");
  EXPECT_STREQ(calc.freqName, "f");
  // A failing run deletes the copies it made.
  MakeList("main", "y", {"2", "4", "6"});
  PutExpression("main", "y", 2, "1/0");
  EXPECT_NE(calc.Run(true), 0);
  EXPECT_TRUE(WorkListsLeft().empty());
  EXPECT_STREQ(calc.yName, "y");
}

TEST_F(StatCalcTest, AMissingListEndsTheRunBeforeAnyWork) {
  StatCalc calc;
  calc.SetXList("main", "none", true);
  calc.SetKind(1, false);
  EXPECT_EQ(calc.Run(true), 65);
  calc.SetKind(99, false);
  MakeList("main", "x", {"1"});
  calc.SetXList("main", "x", false);
  EXPECT_EQ(calc.Run(true), 0);
  EXPECT_EQ(calc.valid, 0);
}

// A modified box plot of data without outliers: the whisker ends are the extremes, both flags 0.
// With the minimum exactly on the lower fence the lower flag is 1.
TEST_F(StatCalcTest, ModifiedBoxPlotsFindTheirWhiskerEnds) {
  struct Row {
    std::vector<std::string> data;
    double lowEnd, highEnd;
    int lowFlag, highFlag;
  };
  const Row rows[] = {
      {{"3", "4", "5", "6", "7"}, 3, 7, 0, 0},
      // Q1 4, Q3 8, fences -2 and 14: -2 lies on the lower fence.
      {{"-2", "4", "4", "6", "8", "8", "8"}, -2, 8, 1, 0},
      // Q1 2, Q3 4, fences -1 and 7: 20 is beyond, 6 the last element inside.
      {{"1", "2", "2", "3", "4", "4", "6", "20"}, 1, 6, 0, 1},
  };
  for (const Row& row : rows) {
    MakeList("main", "x", row.data);
    StatCalc calc;
    calc.SetXList("main", "x", false);
    calc.SetKind(21, false);
    ASSERT_EQ(calc.Run(false), 0);
    EXPECT_EQ(calc.kind, 21);
    EXPECT_EQ(D(calc.values[2]), row.lowEnd);
    EXPECT_EQ(D(calc.values[6]), row.highEnd);
    EXPECT_EQ(calc.LowFlag(), row.lowFlag);
    EXPECT_EQ(calc.HighFlag(), row.highFlag);
    DecimalNumber box[11];
    calc.CopyBoxValues(box);
    EXPECT_TRUE(Same(box[8], calc.values[8]));
    EXPECT_EQ(box[10].bytes[0], row.lowFlag);
    EXPECT_EQ(box[10].bytes[1], row.highFlag);
    calc.DeleteWorkLists();
  }
}

// A full memory during StoreResults removes every result again: valid 0, answer 4.
TEST_F(StatCalcTest, AFullMemoryWhileStoringLeavesNoResults) {
  MakeList("main", "x", {"1", "2", "3", "4", "5"});
  MakeList("main", "y", {"2", "3", "5", "4", "6"});
  StatCalc calc;
  calc.SetXList("main", "x", true);
  calc.SetYList("main", "y", false);
  calc.SetKind(2, false);
  ASSERT_EQ(calc.Run(true), 0);
  // Room for three results of 12 bytes and their entries.
  LeaveFree(3 * 32 + 8);
  EXPECT_EQ(calc.StoreResults(), 4);
  EXPECT_EQ(calc.valid, 0);
  for (uint16_t code : kStatClearedResults) EXPECT_FALSE(HasResult(code)) << std::hex << code;
  EXPECT_EQ(StatCalcReadKind(), 0u);
  EXPECT_TRUE(WorkListsLeft().empty());
}

// A "STATCALC" that cannot be made is a failure of the storing like any other: no results stay
// that no record describes.
TEST_F(StatCalcTest, AStatCalcThatCannotBeWrittenLeavesNoResults) {
  MakeList("main", "x", {"1", "2", "3"});
  StatCalc calc;
  calc.SetXList("main", "x", true);
  calc.SetKind(1, false);
  ASSERT_EQ(calc.Run(true), 0);
  McsDeleteVariable("system", kStatCalcName);
  LeaveFree(16);
  EXPECT_EQ(calc.StoreResults(), 4);
  EXPECT_EQ(calc.valid, 0);
  EXPECT_FALSE(HasResult(kNStat));
  EXPECT_FALSE(HasResult(kMeanX));
}

TEST_F(StatCalcTest, FatalCodesAreBreakAndMemory) {
  uint16_t code = 0;
  DecimalNumber x;
  for (uint16_t c : {1, 4}) {
    BcdSetError(c, &x);
    EXPECT_TRUE(StatCalc::IsFatal(x, &code));
    EXPECT_EQ(code, c);
  }
  BcdSetError(53, &x);
  EXPECT_FALSE(StatCalc::IsFatal(x, &code));
  EXPECT_EQ(code, 53);
  EXPECT_FALSE(StatCalc::IsFatal(N("4"), &code));
  EXPECT_EQ(code, 0);
}

TEST_F(StatCalcTest, ABreakEndsARunWithoutWorkLists) {
  MakeList("main", "x", {"1", "2", "3", "4", "5", "6"});
  MakeList("main", "y", {"2", "3", "5", "4", "6", "8"});
  PutExpression("main", "x", 2, "3");
  for (int kind : {1, 2, 3, 21}) {
    StatCalc calc;
    calc.SetXList("main", "x", true);
    calc.SetYList("main", "y", false);
    calc.SetKind(kind, false);
    for (int k = 1; k <= 12; ++k) {
      InterruptAfter::Install(k);
      EXPECT_EQ(calc.Run(true), 1) << kind << " " << k;
      EXPECT_TRUE(WorkListsLeft().empty());
      calc.SetXList("main", "x", false);
      calc.SetYList("main", "y", false);
    }
    SysSetInterruptSource(nullptr);
  }
}

}}  // namespace
