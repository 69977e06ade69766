// Tests of StatCalcParams::Load and the byte layout of its value block.
#include "apps/stat/app/stat_calc_params.h"

#include <gtest/gtest.h>

#include <cstring>

#include "apps/stat/app/stat_result_codes.h"
#include "apps/stat/app/stat_system_vars.h"
#include "stat_calc_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace stat_result;

class StatCalcParamsTest : public StatCalcFixture {
 protected:
  // A record whose block is filled with a marker byte, so that untouched bytes show.
  static StatCalcParams Marked() {
    StatCalcParams p;
    std::memset(p.block, 0xAB, sizeof p.block);
    p.callerFields[0] = 0x1234;
    p.resultsValid = 1;
    return p;
  }
  static bool Marked(const uint8_t* bytes, size_t count) {
    for (size_t k = 0; k < count; ++k) {
      if (bytes[k] != 0xAB) return false;
    }
    return true;
  }
  static DecimalNumber At(const StatCalcParams& p, size_t offset) {
    DecimalNumber x;
    std::memcpy(&x, p.block + offset, sizeof x);
    return x;
  }
  static int32_t Int32At(const StatCalcParams& p, size_t offset) {
    int32_t v;
    std::memcpy(&v, p.block + offset, sizeof v);
    return v;
  }
  // Result variables with the values 1, 2, 3, ... in the order given.
  static void Results(std::initializer_list<uint16_t> codes) {
    int k = 1;
    for (uint16_t code : codes) ASSERT_TRUE(StaWriteResultVar(code, DecimalNumber(k++)));
  }
};

TEST_F(StatCalcParamsTest, WithoutStatCalcNothingIsLoaded) {
  McsDeleteVariable("system", kStatCalcName);
  StatCalcParams p = Marked();
  EXPECT_EQ(p.Load(), 33);
  EXPECT_EQ(p.kind, 0);
  EXPECT_EQ(p.options, 0);
  EXPECT_TRUE(Marked(p.block, sizeof p.block));
  EXPECT_EQ(p.callerFields[0], 0x1234u);
  EXPECT_EQ(p.resultsValid, 1);
}

// Kinds outside the table load as no calculation: 33, the block as it was. A stored kind beyond
// 16 bits does not alias the kind of its low bits.
TEST_F(StatCalcParamsTest, UnknownKindsLeaveTheBlock) {
  Results({kNStat, kMeanX, kProb});
  for (uint32_t kind : {0u, 15u, 20u, 21u, 99u, 123u, 144u, 0x10001u, 0x10076u, 0xFFFFFFFFu}) {
    ASSERT_TRUE(StatCalcWrite(kind, 0x101));
    StatCalcParams p = Marked();
    EXPECT_EQ(p.Load(), 33) << kind;
    EXPECT_TRUE(Marked(p.block, sizeof p.block)) << kind;
    EXPECT_EQ(p.options, 0x101);
    EXPECT_EQ(p.kind, kind <= 0x7FFF ? static_cast<int16_t>(kind) : 0) << kind;
  }
}

TEST_F(StatCalcParamsTest, OneSampleTestsNeedTheirHypothesis) {
  Results({kZ, kProb, kMeanX, kSampleX, kNStat, kT, kPHat});
  for (uint32_t kind : {100u, 102u, 104u}) {
    ASSERT_TRUE(StatCalcWrite(kind, 2));
    StatCalcParams p = Marked();
    EXPECT_EQ(p.Load(), 33) << kind;
    EXPECT_TRUE(Marked(p.block, sizeof p.block)) << kind;
  }
  ASSERT_TRUE(StatAnsStoreValue(N("0.5")));
  ASSERT_TRUE(StatCalcWrite(102, 1 | 0x200));
  StatCalcParams p = Marked();
  ASSERT_EQ(p.Load(), 0);
  EXPECT_EQ(p.Alternative(), 3);
  EXPECT_EQ(Int32At(p, 0), 3);
  EXPECT_EQ(D(p.Value(0)), 0.5);
  EXPECT_EQ(D(p.Value(1)), 1);  // Zvalue
  EXPECT_EQ(D(p.Value(3)), 7);  // p̂
  EXPECT_EQ(D(p.Value(4)), 5);  // nStat
}

// The documented offsets: flag bytes, the alternative, then 12-byte values.
TEST_F(StatCalcParamsTest, TheBlockFollowsItsByteLayout) {
  ASSERT_TRUE(StatAnsStoreValue(N("10")));
  Results({kZ, kProb, kMean1, kMean2, kSample1, kSample1New, kSample2, kSample2New, kN1, kN2, kPHat, kPHat1, kPHat2,
           kT, kDf, kSamplePooled, kSamplePooledNew, kCoefA, kCoefB, kSStat, kCorr, kCorr2, kSlopeError, kX1InvN,
           kX2InvN, kMeanX, kSampleX, kNStat, kSampleXNew});
  struct Row {
    uint32_t kind, options;
    int flags, alternativeOffset, valueOffset;
    std::vector<double> values;  // value k at valueOffset + 12 k
  };
  const Row rows[] = {
      // One-sample z test on lists, alternative ">": "STATANS", Zvalue, prob, x̄, sx, nStat.
      {100, 2 | 0x100, 0, 4, 8, {10, 1, 2, 26, 29, 28}},
      // Two-proportion z test: no flag bytes, the alternative first.
      {103, 1, -1, 0, 4, {1, 2, 12, 13, 11, 9, 10}},
      // Two-sample t test, pooled, on lists, alternative "<".
      {105, 2 | 8 | 0x200, 0, 4, 8, {14, 2, 15, 3, 4, 6, 8, 17, 9, 10}},
      // Linear regression t test.
      {106, 2, -1, 0, 4, {14, 2, 15, 18, 19, 20, 21, 22, 23}},
      // Inverse normal, both bounds.
      {120, 0x21, 0, -1, 4, {24, 25}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    ASSERT_TRUE(StatCalcWrite(row.kind, row.options));
    StatCalcParams p = Marked();
    ASSERT_EQ(p.Load(), 0);
    EXPECT_EQ(StatCalcParams::ValueOffset(row.kind), row.valueOffset);
    if (row.flags >= 0) {
      EXPECT_EQ(p.block[0], 0);  // byVariables: lists
      EXPECT_EQ(p.block[1], row.kind == 105 ? 1 : 0);
      EXPECT_EQ(p.block[2], 0);
      EXPECT_EQ(p.block[3], 0);
    }
    if (row.alternativeOffset >= 0) {
      EXPECT_EQ(Int32At(p, static_cast<size_t>(row.alternativeOffset)), StatCalcParams::AlternativeFromOptions(row.options));
    }
    for (size_t k = 0; k < row.values.size(); ++k) {
      EXPECT_EQ(D(At(p, static_cast<size_t>(row.valueOffset) + 12 * k)), row.values[k]) << "value " << k;
    }
    const size_t end = static_cast<size_t>(row.valueOffset) + 12 * row.values.size();
    EXPECT_TRUE(Marked(p.block + end, sizeof p.block - end));
  }
}

// Summary-value data skip the deviations only lists give; the one-bound inverse normal reads one
// bound; the pooled deviation needs options bit 3.
TEST_F(StatCalcParamsTest, OptionBitsChooseTheValuesRead) {
  ASSERT_TRUE(StatAnsStoreValue(N("3")));
  Results({kZ, kProb, kMeanX, kSampleX, kSampleXNew, kNStat, kX1InvN, kX2InvN, kT, kDf, kMean1, kMean2, kSample1,
           kSample2, kN1, kN2, kSamplePooled});
  ASSERT_TRUE(StatCalcWrite(100, 1));
  StatCalcParams p = Marked();
  ASSERT_EQ(p.Load(), 0);
  EXPECT_EQ(p.ByVariables(), 1);
  EXPECT_EQ(D(p.Value(3)), 3);                      // x̄
  EXPECT_TRUE(Marked(p.block + 8 + 4 * 12, 12));    // the sample deviation slot as it was
  EXPECT_EQ(D(p.Value(5)), 6);                      // nStat

  ASSERT_TRUE(StatCalcWrite(120, 0x11));
  p = Marked();
  ASSERT_EQ(p.Load(), 0);
  EXPECT_EQ(p.ByVariables(), 1);
  EXPECT_EQ(D(p.Value(0)), 7);
  EXPECT_TRUE(Marked(p.block + 4 + 12, 12));

  ASSERT_TRUE(StatCalcWrite(105, 2 | 4));  // not pooled
  p = Marked();
  ASSERT_EQ(p.Load(), 0);
  EXPECT_EQ(p.Pooled(), 0);
  EXPECT_TRUE(Marked(p.block + 8 + 7 * 12, 12));
  EXPECT_EQ(D(p.Value(8)), 15);

  // The F test reads the means for list data only.
  ASSERT_TRUE(StatCalcWrite(108, 1));
  p = Marked();
  ASSERT_EQ(p.Load(), 0);
  EXPECT_TRUE(Marked(p.block + 8 + 2 * 12, 24));
  EXPECT_EQ(D(p.Value(6)), 15);
}

// A missing result shows as the error value 14, one of another type as 32; the load goes on.
// The newer name of a result is read over the older.
TEST_F(StatCalcParamsTest, MissingAndMistypedResultsBecomeErrorValues) {
  Results({kNStat, kMeanX, kSigmaX, kSampleX, kCoefB, kCorr2, kMse});
  ASSERT_EQ(McsCreateList("system", "\xE4\x86", 12, 2, 1), kMcsOk);  // aCoef as a list
  ASSERT_TRUE(StatCalcWrite(1, 0));
  StatCalcParams p = Marked();
  ASSERT_EQ(p.Load(), 0);
  EXPECT_EQ(D(p.Value(0)), 1);
  EXPECT_EQ(Err(p.Value(2)), 14);  // Σx missing
  EXPECT_EQ(Err(p.Value(4)), 14);  // only the older deviation names were stored
  EXPECT_EQ(Err(p.Value(5)), 14);

  ASSERT_TRUE(StatCalcWrite(5, 0));
  p = Marked();
  ASSERT_EQ(p.Load(), 0);
  EXPECT_EQ(Err(p.Value(0)), 32);
  EXPECT_EQ(D(p.Value(1)), 5);
  EXPECT_EQ(Err(p.Value(2)), 14);
  EXPECT_TRUE(Marked(p.block + 3 * 12, 3 * 12));  // positions 3 to 5 are not the quadratic's
  EXPECT_EQ(D(p.Value(6)), 6);
  EXPECT_EQ(D(p.Value(7)), 7);

  // A test none of whose results can be read is not loaded.
  ASSERT_TRUE(StatCalcWrite(119, 1));
  p = Marked();
  EXPECT_EQ(p.Load(), 33);
  ASSERT_TRUE(StaWriteResultVar(kZUpper, N("2")));
  EXPECT_EQ(p.Load(), 0);
  EXPECT_EQ(Err(p.Value(0)), 14);
  EXPECT_EQ(D(p.Value(2)), 2);
}

TEST_F(StatCalcParamsTest, TwoWayAnovaWithoutInteractionKeepsThoseSlots) {
  Results({kDfA, kDfB, kDfAB, kDfErr, kSumSA, kSumSB, kSumSAB, kSumSErr, kMeanSA, kMeanSB, kMeanSAB, kMeanSErr, kFA,
           kFB, kFAB, kProbA, kProbB, kProbAB});
  ASSERT_TRUE(StatCalcWrite(110, 1));
  StatCalcParams p = Marked();
  ASSERT_EQ(p.Load(), 0);
  for (int k = 0; k < 18; ++k) EXPECT_EQ(D(p.Value(k)), k + 1) << k;
  ASSERT_TRUE(StatCalcWrite(111, 1));
  p = Marked();
  ASSERT_EQ(p.Load(), 0);
  for (int k = 0; k < 18; ++k) {
    if (k == 2 || k == 6 || k == 10 || k == 14 || k == 17) {
      EXPECT_TRUE(Marked(p.block + 12 * k, 12)) << k;
    } else {
      EXPECT_EQ(D(p.Value(k)), k + 1) << k;
    }
  }
}

TEST_F(StatCalcParamsTest, AlternativesFromOptions) {
  EXPECT_EQ(StatCalcParams::AlternativeFromOptions(0), 1);
  EXPECT_EQ(StatCalcParams::AlternativeFromOptions(0x102), 2);
  EXPECT_EQ(StatCalcParams::AlternativeFromOptions(0x201), 3);
  EXPECT_EQ(StatCalcParams::AlternativeFromOptions(0x300), 1);
  EXPECT_EQ(StatCalcParams::AlternativeFromOptions(0x500), 1);
}

}}  // namespace
