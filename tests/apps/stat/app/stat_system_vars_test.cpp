// Tests of "STATANS", "STATCALC" and "STATSYS" with StatGraphSetting.
#include "apps/stat/app/stat_system_vars.h"

#include <gtest/gtest.h>

#include "apps/app_data_fixture.h"
#include "apps/stat/app/stat_lists.h"

namespace { inline namespace TLX_UNITY_ID {

using StatSystemVarsTest = AppDataTest;

// The three folders are fixed to "system" because the default records name it; a setting with
// other folders needs checks of its own.
void ExpectSetting(const StatGraphSetting& s, bool on, uint32_t type, const char* xList, const char* yList,
                   const char* freqList, uint32_t mark) {
  EXPECT_EQ(s.on, on);
  EXPECT_EQ(s.graphType, type);
  EXPECT_STREQ(s.xFolder, "system");
  EXPECT_STREQ(s.yFolder, "system");
  EXPECT_STREQ(s.freqFolder, "system");
  EXPECT_STREQ(s.xList, xList);
  EXPECT_STREQ(s.yList, yList);
  EXPECT_STREQ(s.freqList, freqList);
  EXPECT_EQ(s.markType, mark);
}

TEST_F(StatSystemVarsTest, StatAnsIsCreatedOnItsFirstWrite) {
  DecimalNumber value = {};
  EXPECT_FALSE(StatAnsReadValue(&value));
  EXPECT_EQ(StatAnsSize(), 0u);
  // The first and the last byte are set, so a copy cut short or shifted would show in the
  // comparison below.
  value.bytes[0] = 5;
  value.bytes[11] = 0x10;
  ASSERT_TRUE(StatAnsStoreValue(value));
  DecimalNumber read = {};
  ASSERT_TRUE(StatAnsReadValue(&read));
  EXPECT_EQ(std::memcmp(read.bytes, value.bytes, 12), 0);
  // This is 20 more than the 12 bytes of the value; the 28 for the 8 bytes of "STATCALC" further
  // down has the same surplus.
  EXPECT_EQ(StatAnsSize(), 32u);
  EXPECT_EQ(StatAnsDelete(), 0);
  EXPECT_FALSE(StatAnsReadValue(&read));
}

TEST_F(StatSystemVarsTest, AMissingStatCalcReadsZeroAndTheFirstWriteCreatesIt) {
  EXPECT_EQ(StatCalcReadKind(), 0u);
  EXPECT_EQ(StatCalcReadSecond(), 0u);
  // The variable created here is 8 bytes long and gives back the kind and the option bits. The
  // source and pooled bits must not disturb the alternative, which reads back as 3 for less.
  ASSERT_TRUE(StatCalcWrite(kStatCalcTwoSampleTTest, kStatOptSourceList | kStatOptPooled | kStatOptLess));
  uint8_t type = 0;
  EXPECT_EQ(Bytes("system", kStatCalcName, &type).size(), 8u);
  EXPECT_EQ(type, kStatRecordType);
  EXPECT_EQ(StatCalcReadKind(), 105u);
  EXPECT_EQ(StatCalcReadSecond(), 0x20Au);
  EXPECT_EQ(StatCalcAlternative(StatCalcReadSecond()), 3);
  EXPECT_EQ(StatCalcSize(), 28u);
  ASSERT_TRUE(StatCalcReset());
  EXPECT_EQ(StatCalcReadKind(), 0u);
  EXPECT_EQ(StatCalcReadSecond(), 0u);
}

TEST_F(StatSystemVarsTest, AStatCalcOfAnotherSizeReadsAsMissingAndIsReplacedOnWrite) {
  // The first word, 3, would pass for a kind, so a reader that skipped the size check would answer
  // 3 and not 0.
  const uint32_t damaged[3] = {3, 0, 7};
  ASSERT_EQ(McsWriteVariable("system", kStatCalcName, kStatRecordType, sizeof damaged, damaged), kMcsOk);
  EXPECT_EQ(StatCalcReadKind(), 0u);
  EXPECT_EQ(Bytes("system", kStatCalcName).size(), 12u);  // the reader changed nothing
  ASSERT_TRUE(StatCalcWrite(4, 0));
  EXPECT_EQ(Bytes("system", kStatCalcName).size(), 8u);
  EXPECT_EQ(StatCalcReadKind(), 4u);
}

TEST_F(StatSystemVarsTest, CalculationKindsMapToTheirRegressionGraphs) {
  EXPECT_EQ(StatCalcGraphType(kStatCalcLinearAxB), kStatGraphLinearR);
  EXPECT_EQ(StatCalcGraphType(kStatCalcLinearApBx), kStatGraphLinearR);
  EXPECT_EQ(StatCalcGraphType(kStatCalcMedMed), kStatGraphMedMed);
  EXPECT_EQ(StatCalcGraphType(kStatCalcLogisticR), kStatGraphLogisticR);
  // Kind 0 is also what a missing "STATCALC" reads as, so no graph is chosen in that case.
  for (uint32_t kind : {0u, 1u, 2u, 20u, 21u, 100u}) EXPECT_EQ(StatCalcGraphType(kind), kStatGraphNone) << kind;
  EXPECT_EQ(StatCalcAlternative(kStatOptGreater | 1), 2);
  EXPECT_EQ(StatCalcAlternative(0x400), 1);
}

TEST_F(StatSystemVarsTest, CreateWritesTheDefaultsAndKeepsAnIntactStatSysOfThatCount) {
  ASSERT_EQ(StatSysCreate(kStatSysRecords), 0);
  uint8_t type = 0;
  // 4 bytes of header and 60 for each of 10 records; with 4 records, as further down, it is 4 +
  // 240 = 244.
  EXPECT_EQ(Bytes("system", kStatSysName, &type).size(), 604u);
  EXPECT_EQ(type, kStatRecordType);
  EXPECT_FALSE(StatSysGetFlag());
  StatGraphSetting s;
  ASSERT_EQ(s.Load(0), 0);
  ExpectSetting(s, false, kStatGraphNone, "\xE4\x5D", "\xE4\x5E", "", kStatMarkSquare);
  ASSERT_EQ(s.Load(1), 0);
  ExpectSetting(s, true, kStatGraphScatter, "\xE4\x5D", "\xE4\x5E", "", kStatMarkSquare);
  ASSERT_EQ(s.Load(9), 0);
  ExpectSetting(s, false, kStatGraphScatter, "\xE4\x5D", "\xE4\x5E", "", kStatMarkSquare);

  // The changed mark and the set flag make a rewrite visible: creating with the same count has to
  // leave these bytes alone, creating with 4 has to bring back the defaults.
  s.markType = kStatMarkDot;
  ASSERT_EQ(s.Store(3), 0);
  ASSERT_TRUE(StatSysSetFlag(true));
  const std::vector<uint8_t> changed = Bytes("system", kStatSysName);
  ASSERT_EQ(StatSysCreate(kStatSysRecords), 0);
  EXPECT_EQ(Bytes("system", kStatSysName), changed);
  ASSERT_EQ(StatSysCreate(4), 0);  // another count: written anew
  EXPECT_EQ(Bytes("system", kStatSysName).size(), 244u);
  EXPECT_FALSE(StatSysGetFlag());
  // Record 3 is the last of the four, and it held the dot before.
  ASSERT_EQ(s.Load(3), 0);
  EXPECT_EQ(s.markType, kStatMarkSquare);
  ASSERT_EQ(StatSysReset(kStatSysRecords), 0);
  EXPECT_EQ(Bytes("system", kStatSysName).size(), 604u);
}

TEST_F(StatSystemVarsTest, StoreThenLoadRoundTripsEveryField) {
  ASSERT_EQ(StatSysCreate(kStatSysRecords), 0);
  StatGraphSetting s;
  s.on = true;
  s.graphType = kStatGraphHistogram;
  std::strcpy(s.xFolder, "main");
  // Eight characters fill a name completely. A list name and a folder name are tried at that
  // length, to show that neither is cut or runs on into the next field.
  std::strcpy(s.xList, "eightchr");
  std::strcpy(s.yFolder, "grp");
  std::strcpy(s.yList, "y");
  std::strcpy(s.freqFolder, "12345678");
  std::strcpy(s.freqList, "freq");
  s.markType = kStatMarkCross;
  ASSERT_EQ(s.Store(5), 0);
  StatGraphSetting loaded;
  ASSERT_EQ(loaded.Load(5), 0);
  EXPECT_TRUE(loaded.on);
  EXPECT_EQ(loaded.graphType, kStatGraphHistogram);
  EXPECT_STREQ(loaded.xFolder, "main");
  EXPECT_EQ(std::memcmp(loaded.xList, "eightchr", 9), 0);  // 8 bytes and the terminator
  EXPECT_STREQ(loaded.yFolder, "grp");
  EXPECT_STREQ(loaded.yList, "y");
  EXPECT_STREQ(loaded.freqFolder, "12345678");
  EXPECT_STREQ(loaded.freqList, "freq");
  EXPECT_EQ(loaded.markType, kStatMarkCross);
}

TEST_F(StatSystemVarsTest, RecordsOutsideTheVariableAnswerMinusOne) {
  StatGraphSetting s;
  s.markType = kStatMarkDot;
  // The two failures differ: without the variable the setting stays as it was, while a record
  // number out of range resets it, seen by the mark going from dot to square below.
  EXPECT_EQ(s.Load(0), kMcsErrVarNotFound);  // missing: the setting is unchanged
  EXPECT_EQ(s.markType, kStatMarkDot);
  EXPECT_FALSE(StatSysSetFlag(true));
  ASSERT_EQ(StatSysCreate(kStatSysRecords), 0);
  EXPECT_EQ(s.Load(10), -1);
  EXPECT_EQ(s.markType, kStatMarkSquare);
  EXPECT_EQ(s.Store(-1), -1);
  // A count of 10 over the bytes of 5 records: records past the bytes are refused.
  std::vector<uint8_t> shortened = Bytes("system", kStatSysName);
  // Only the bytes are cut, to 4 + 60 * 5 = 304; the count in the header still says 10. Record 4
  // is then the last whole one, and 5 and 7 are refused although the count admits them.
  shortened.resize(4 + 60 * 5);
  ASSERT_EQ(McsDeleteVariable("system", kStatSysName), kMcsOk);
  ASSERT_EQ(McsWriteVariable("system", kStatSysName, kStatRecordType, 304, shortened.data()), kMcsOk);
  s.markType = kStatMarkDot;
  EXPECT_EQ(s.Load(5), -1);
  EXPECT_EQ(s.markType, kStatMarkSquare);
  EXPECT_EQ(s.Store(7), -1);
  EXPECT_EQ(s.Load(4), 0);
  // The refused stores must not have written anything, not even in part.
  EXPECT_EQ(Bytes("system", kStatSysName), shortened);
  ASSERT_EQ(StatSysCreate(kStatSysRecords), 0);  // a short one is not intact: written anew
  EXPECT_EQ(Bytes("system", kStatSysName).size(), 604u);
}

}}  // namespace
