// The simulation: the texts it reads, the tables it builds, the generator it draws from, and
// the outcomes' distribution judged by chi-square.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/probability/prob_simulation.h"
#include "cas/core/cas_globals.h"
#include "numtext/decimal_random.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/mcs_var_query.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"

namespace { inline namespace TLX_UNITY_ID {

// Runs probability simulations from small text setups and checks the result code, the tally and
// the generator's state. Each test starts from a freshly formatted store and seed 3, so its draws
// repeat; seeding follows formatting because the generator's state is kept in a store variable.
// Dice and Container build a setup, and ProbRun parses it and fills a tally or returns a code: 16
// for a value out of range, 43 for malformed text, 1 for a break.
class ProbSimulationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    McsResetStore();
    ASSERT_EQ(McsFormat(), kMcsOk);
    StupResetState();
    StupResetFlags();
    CasResetEngineForTest();
    InstallHandheldSoftware();
    Seed(3);
  }
  void TearDown() override {
    // One test installs a source that keeps reporting a break; left in place, it would end the
    // runs of later tests.
    SysSetInterruptSource(nullptr);
    CasResetEngineForTest();
    StupResetState();
    McsResetStore();
  }

  static void Seed(int seed) {
    DecimalNumber x(seed);
    ASSERT_EQ(BcdRandSeed(&x), 0);
  }
  // The generator's state, byte for byte: what tells whether a run drew.
  static std::vector<uint8_t> GeneratorState() {
    const uint8_t* data = McsGetVarData("system", "\xE4\xCE");
    // Copies the 12 bytes, so a snapshot taken before a run does not change with the store; a
    // missing variable gives an empty vector.
    return data ? std::vector<uint8_t>(data, data + 12) : std::vector<uint8_t>{};
  }

  static ProbSetup Dice(uint8_t mode, const char* trials, const char* faces) {
    ProbSetup s;
    s.mode = mode;
    s.trials = trials;
    s.faces = faces;
    return s;
  }
  static ProbSetup Container(uint8_t mode, const char* trials, std::vector<int32_t> balls) {
    ProbSetup s;
    s.mode = mode;
    s.trials = trials;
    // Kinds past the end of the list get 0 balls and entries past kProbKinds are ignored: {2, 1}
    // means two of the first kind, one of the second and none of the rest.
    for (int k = 0; k < kProbKinds; ++k) s.balls[k] = k < static_cast<int>(balls.size()) ? balls[k] : 0;
    return s;
  }
  static int32_t Sum(const std::vector<int32_t>& counts) { return std::accumulate(counts.begin(), counts.end(), 0); }

  // Pearson's statistic of the counts against expected frequencies in proportion to weights.
  static double ChiSquare(const std::vector<int32_t>& counts, const std::vector<double>& weights) {
    const double n = Sum(counts);
    const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
    double chi = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
      // Weights need not add up to 1: with n = 1000 and {1, 2, 3} the expected counts are 166.7,
      // 333.3 and 500. A zero weight or an empty tally would divide by zero.
      const double expected = n * weights[i] / total;
      chi += (counts[i] - expected) * (counts[i] - expected) / expected;
    }
    return chi;
  }
};

TEST(ProbParseIntTest, ReadsSignsDigitsAndRefusesTheRest) {
  // An even number of minus signs cancels, so -+-3 is 3. A bad character outranks overflow: the
  // last case has too many digits and also an x, and reports 43, not 16.
  struct Case {
    const char* text;
    int32_t value;
    int error;
  } const cases[] = {
      {"  --12", 12, 0},   {"-+-3", 3, 0},       {"\t-7", -7, 0},    {"", 0, 0},
      {"12a", 0, 43},      {"5-", 0, 43},        {"-", 0, 43},       {"+ 4", 0, 43},
      {"1 ", 0, 43},       {"2147483647", 2147483647, 0},           {"-2147483648", -2147483647 - 1, 0},
      {"2147483648", 0, 16}, {"99999999999999999999999999999", 0, 16}, {"-99999999999999999999x", 0, 43},
  };
  for (const Case& c : cases) {
    int error = 0;
    EXPECT_EQ(ProbParseInt(c.text, &error), c.value) << '"' << c.text << '"';
    EXPECT_EQ(error, c.error) << '"' << c.text << '"';
  }
}

TEST_F(ProbSimulationTest, OneFaceAlwaysGivesOneWithoutDrawing) {
  const std::vector<uint8_t> before = GeneratorState();
  ProbTally tally;
  ASSERT_EQ(ProbRun(Dice(kProbOneDie, "25", "1"), &tally), 0);
  EXPECT_EQ(tally.labels, std::vector<std::string>{"1"});
  EXPECT_EQ(tally.counts, std::vector<int32_t>{25});
  EXPECT_EQ(tally.outcomes, std::vector<std::string>(25, "1"));
  EXPECT_EQ(GeneratorState(), before);
  int error = 0;
  EXPECT_EQ(ProbRandomInt(1, &error), 1);
  EXPECT_EQ(GeneratorState(), before);
}

TEST_F(ProbSimulationTest, TablesHaveTheirModesColumns) {
  ProbTally tally;
  ASSERT_EQ(ProbRun(Dice(kProbDiceSum, "150", "6"), &tally), 0);
  ASSERT_EQ(tally.labels.size(), 11u);
  EXPECT_EQ(tally.labels.front(), "2");
  EXPECT_EQ(tally.labels.back(), "12");
  EXPECT_EQ(Sum(tally.counts), 150);
  // The counts cover all 150 trials, but the outcome list stops at 100 entries.
  ASSERT_EQ(tally.outcomes.size(), 100u);
  EXPECT_EQ(tally.outcomes[0].front(), '{');

  ASSERT_EQ(ProbRun(Dice(kProbDiceProduct, "40", "6"), &tally), 0);
  // One column for each number from 1 to 36, so product p is at index p - 1.
  ASSERT_EQ(tally.labels.size(), 36u);
  EXPECT_EQ(tally.labels.back(), "36");
  // Products that cannot occur keep their columns, always at 0.
  for (int prime : {7, 11, 13, 17, 19, 23, 29, 31}) EXPECT_EQ(tally.counts[prime - 1], 0) << prime;

  ASSERT_EQ(ProbRun(Container(kProbContainerReplace, "30", {2, 0, 5, 0, 0, 1}), &tally), 0);
  // Only kinds that have balls get a column: positions 0, 2 and 5 become A, C and F.
  EXPECT_EQ(tally.labels, (std::vector<std::string>{"\"A\"", "\"C\"", "\"F\""}));
  EXPECT_EQ(Sum(tally.counts), 30);
  for (const std::string& o : tally.outcomes) EXPECT_TRUE(o == "\"A\"" || o == "\"C\"" || o == "\"F\"") << o;
}

TEST_F(ProbSimulationTest, WithoutReplacementEveryBallIsDrawnOnce) {
  // Three draws empty a container of three balls, so the counts are fixed whatever order a seed
  // gives; a fourth draw is refused below.
  for (int seed = 0; seed < 10; ++seed) {
    Seed(seed);
    ProbTally tally;
    ASSERT_EQ(ProbRun(Container(kProbContainerKeep, "3", {2, 1}), &tally), 0);
    EXPECT_EQ(tally.counts, (std::vector<int32_t>{2, 1}));
  }
  ProbTally tally;
  EXPECT_EQ(ProbRun(Container(kProbContainerKeep, "4", {2, 1}), &tally), 16);
}

TEST_F(ProbSimulationTest, RefusesTextsAndValuesOutOfRange) {
  // 4294967297 would wrap to a valid 1 in 32 bits, and two kinds of 2147483647 balls would add up
  // to -2; both must give 16. An empty text reads as 0, so it is out of range rather than
  // malformed.
  struct Case {
    ProbSetup setup;
    int code;
  } const cases[] = {
      {Dice(kProbOneDie, "1001", "6"), 16},   {Dice(kProbOneDie, "0", "6"), 16},
      {Dice(kProbOneDie, "10", "21"), 16},    {Dice(kProbOneDie, "10", "0"), 16},
      {Dice(kProbOneDie, "", "6"), 16},       {Dice(kProbOneDie, "1x", "6"), 43},
      {Dice(kProbDiceSum, "5", "6-"), 43},    {Dice(kProbOneDie, "4294967297", "6"), 16},
      {Container(kProbContainerReplace, "5", {}), 16},
      {Container(kProbContainerReplace, "5", {3, -1}), 16},
      {Container(kProbContainerReplace, "5", {2147483647, 2147483647}), 16},
  };
  const std::vector<uint8_t> before = GeneratorState();
  for (const Case& c : cases) {
    ProbTally tally;
    EXPECT_EQ(ProbRun(c.setup, &tally), c.code) << c.setup.trials << " / " << c.setup.faces;
    EXPECT_TRUE(tally.counts.empty());
  }
  EXPECT_EQ(GeneratorState(), before);
}

TEST_F(ProbSimulationTest, TheSameSeedGivesTheSameRun) {
  ProbTally first, second;
  ASSERT_EQ(ProbRun(Dice(kProbDiceSum, "200", "6"), &first), 0);
  // The first run moved the generator on from SetUp's seed, so it is set back before the second.
  Seed(3);
  ASSERT_EQ(ProbRun(Dice(kProbDiceSum, "200", "6"), &second), 0);
  EXPECT_EQ(first.counts, second.counts);
  EXPECT_EQ(first.outcomes, second.outcomes);
}

TEST_F(ProbSimulationTest, OutcomesFollowTheirDistributions) {
  ProbTally tally;
  ASSERT_EQ(ProbRun(Dice(kProbOneDie, "1000", "6"), &tally), 0);
  EXPECT_LT(ChiSquare(tally.counts, std::vector<double>(6, 1.0)), 20.515);  // 5 degrees, level 0.001

  ASSERT_EQ(ProbRun(Dice(kProbDiceSum, "1000", "6"), &tally), 0);
  // The weights count the ways to roll each sum: 7 comes from 6 of the 36 pairs, 2 and 12 from one
  // each.
  EXPECT_LT(ChiSquare(tally.counts, {1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1}), 29.588);  // 10 degrees

  ASSERT_EQ(ProbRun(Container(kProbContainerReplace, "1000", {1, 2, 3}), &tally), 0);
  EXPECT_LT(ChiSquare(tally.counts, {1, 2, 3}), 13.816);  // 2 degrees
}

TEST_F(ProbSimulationTest, ABreakEndsTheRunWithNothingKept) {
  SysSetInterruptSource([]() -> uint16_t { return 1; });
  ProbTally tally;
  EXPECT_EQ(ProbRun(Dice(kProbOneDie, "10", "6"), &tally), 1);
  EXPECT_TRUE(tally.outcomes.empty());
  EXPECT_EQ(SysBusyFlag(), 0);
}

TEST_F(ProbSimulationTest, ShowsTheTableAndTheListAsMath) {
  ProbSetup setup = Dice(kProbOneDie, "5", "1");
  NodeRef shown, hidden;
  ASSERT_EQ(ProbSimulate(setup, &shown, &hidden), 0);
  EXPECT_EQ(std::string(shown->ToLinearText(nullptr).Text()), "[[1],[5]]");
  EXPECT_EQ(std::string(hidden->ToLinearText(nullptr).Text()), "{1,1,1,1,1}");
  setup.tableFirst = false;
  ASSERT_EQ(ProbSimulate(setup, &shown, &hidden), 0);
  EXPECT_EQ(std::string(shown->ToLinearText(nullptr).Text()), "{1,1,1,1,1}");
  setup.trials = "0";
  EXPECT_EQ(ProbSimulate(setup, &shown, &hidden), 16);
  // A failed call leaves the node from the last good one in place.
  EXPECT_EQ(std::string(shown->ToLinearText(nullptr).Text()), "{1,1,1,1,1}");
}

}}  // namespace
