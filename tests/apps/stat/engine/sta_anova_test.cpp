// The analyses of variance and the Householder least squares they rest on: designs with known
// tables, the codes of bad lists and designs, and the work variables on every path.
#include "apps/stat/engine/sta_anova.h"

#include <gtest/gtest.h>

#include <cmath>

#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_lsq.h"
#include "stat_work_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// Checks the one-way and two-way analyses of variance and the layers below them (effect coding,
// index sort, column norm, Householder reduction) against tables worked by hand. The parameter
// records name lists in "main" rather than hold data, so a test rewrites "fa", "fb" or "y" and
// runs the analysis again. The tests of the norm and the reduction build their own matrices and
// lists in the work folder and delete them at the end. WorkLeft() is expected to be empty after
// successes, refusals and breaks alike, because an analysis must clear its work variables on every
// way out.
class StaAnovaTest : public StatWorkTest {
 protected:
  static StatOneWayAnovaParams OneWay() {
    StatOneWayAnovaParams r = {};
    r.factor = {"main", "fa"};
    r.dependent = {"main", "y"};
    return r;
  }
  static StatTwoWayAnovaParams TwoWay() {
    StatTwoWayAnovaParams r = {};
    r.factorA = {"main", "fa"};
    r.factorB = {"main", "fb"};
    r.dependent = {"main", "y"};
    return r;
  }
  // A work matrix of "@APLWORK", row by row.
  static void MakeWorkMatrix(const char* name, uint32_t rows, uint32_t columns, const std::vector<std::string>& v) {
    // A fatal assertion leaves only this helper; the test that called it runs on, so a failure
    // here can bring later ones with it.
    ASSERT_EQ(StaCreateWorkMatrix(name, rows, columns), 0);
    // Elements are written with indices from 0: with 3 columns, k = 4 goes to row 1, column 1. The
    // norm and the reduction called on the same matrix count from 1.
    for (uint32_t k = 0; k < v.size(); ++k) ASSERT_EQ(StaWriteMatrixReal(kStaWorkFolder, name, k / columns, k % columns, N(v[k])), 0);
  }
  static void MakeWorkList(const char* name, const std::vector<std::string>& v) {
    ASSERT_EQ(StaCreateWorkList(name, static_cast<uint32_t>(v.size())), 0);
    for (uint32_t k = 0; k < v.size(); ++k) ASSERT_EQ(StaWriteListReal(kStaWorkFolder, name, k, N(v[k])), 0);
  }
};

TEST_F(StaAnovaTest, OneWayGroupsLevelsInOrderOfAppearance) {
  MakeList("fa", {"1", "1", "2", "2", "2"});
  MakeList("y", {"3", "5", "4", "8", "9"});
  StatOneWayAnovaParams r = OneWay();
  ASSERT_EQ(StaOneWayANOVA(0, &r), 0);
  EXPECT_EQ(D(r.dfA), 1);
  EXPECT_EQ(D(r.dfErr), 3);
  // Means 4 and 7, grand mean 5.8: SSA = 2 * 1.8^2 + 3 * 1.2^2, SSE = 2 + 14.
  EXPECT_NEAR(D(r.ssA), 10.8, 1e-12);
  EXPECT_NEAR(D(r.ssErr), 16, 1e-12);
  // F is the mean square of A over that of the error: (10.8 / 1) / (16 / 3) = 2.025.
  EXPECT_NEAR(D(r.f), 10.8 / (16.0 / 3), 1e-12);
  EXPECT_TRUE(WorkLeft().empty());

  // Levels 3 and 1 in that order: the same table as 1 and 3.
  MakeList("fa", {"3", "1", "3", "1"});
  MakeList("y", {"1", "2", "5", "7"});
  ASSERT_EQ(StaOneWayANOVA(0, &r), 0);
  // Only the labels change places. The observations 1 and 5 still share one level and 2 and 7 the
  // other, so the arithmetic is the same and the results can be compared for equality instead of
  // nearness.
  MakeList("fa", {"1", "3", "1", "3"});
  StatOneWayAnovaParams swapped = OneWay();
  ASSERT_EQ(StaOneWayANOVA(0, &swapped), 0);
  EXPECT_EQ(D(r.f), D(swapped.f));
  EXPECT_EQ(D(r.ssErr), D(swapped.ssErr));

  // Equal group means: SSA = 0, F = 0, p = 1.
  MakeList("fa", {"1", "1", "2", "2"});
  // Both groups have mean 2, but the error sum is 2 + 8 = 10, so F is a true 0 / 5 and not 0 / 0.
  MakeList("y", {"1", "3", "0", "4"});
  ASSERT_EQ(StaOneWayANOVA(0, &r), 0);
  EXPECT_EQ(D(r.ssA), 0);
  EXPECT_EQ(D(r.f), 0);
  EXPECT_EQ(D(r.p), 1);
}

// With n observations in k levels the error has n - k degrees of freedom and A has k - 1. The
// first case leaves 3 - 3 = 0 for the error and answers kStaCalculation; the last leaves 1 - 1 = 0
// for A and answers 44 instead, so the two must not be merged.
TEST_F(StaAnovaTest, OneWayRefusesBadListsBeforeAnyWork) {
  struct Case {
    std::vector<std::string> factor, y;
    uint16_t code;
  } cases[] = {
      {{"1", "2", "3"}, {"1", "2", "3"}, kStaCalculation},  // every observation its own level
      {{"1", "1", "2"}, {"4", "4", "4"}, kStaCalculation},  // all equal
      {{"1", "2"}, {"1", "2", "3"}, kStaInvalidDimension},
      {{"1"}, {"1"}, kStaCalculation},
      {{"1", "1", "1"}, {"1", "2", "3"}, 44},  // one level: no degrees of freedom for A
  };
  for (const Case& c : cases) {
    MakeList("fa", c.factor);
    MakeList("y", c.y);
    StatOneWayAnovaParams r = OneWay();
    EXPECT_EQ(StaOneWayANOVA(0, &r), c.code) << c.factor.size();
    EXPECT_TRUE(WorkLeft().empty());
  }
}

// Elements of other kinds are never read as 12-byte reals: each list passes the in-place check.
TEST_F(StaAnovaTest, ListsOfOtherKindsAreRefused) {
  MakeList("good", {"1", "1", "2", "2"});
  MakeList("cplx", {"1", "2", "3", "4"});
  const ComplexDecimal z = {N("1"), N("2")};
  // One complex element among three reals is enough to have the whole list refused.
  ASSERT_EQ(McsSetListElement("main", "cplx", 24, 1, 2, &z), kMcsOk);
  MakeList("expr", {"1", "2", "3", "4"});
  // This element has 4 bytes where a real has 12, so reading it as a real would run past its end.
  const uint8_t stored[4] = {4, 0, 0, 0};
  ASSERT_EQ(McsSetListElement("main", "expr", 4, 3, 18, stored), kMcsOk);
  ASSERT_EQ(McsCreateList("main", "text", 4, 4, 5), kMcsOk);
  ASSERT_EQ(McsCreateList("main", "empty", 12, 0, 1), kMcsOk);
  ASSERT_EQ(McsWriteVariable("main", "num", 1, 12, nullptr), kMcsOk);
  const std::pair<const char*, uint16_t> cases[] = {
      {"cplx", kStaDomain},           {"expr", kStaIncorrectArgument}, {"text", kStaIncorrectArgument},
      {"empty", kStaInvalidDimension}, {"none", kStaUndefinedVariable}, {"num", kStaInsufficientMemory},
  };
  for (const auto& [bad, code] : cases) {
    // The bad list stands once as factor and once as dependent list; its code must not depend on
    // the place.
    for (int position = 0; position < 2; ++position) {
      StatOneWayAnovaParams one = OneWay();
      (position == 0 ? one.factor : one.dependent) = {"main", bad};
      (position == 0 ? one.dependent : one.factor) = {"main", "good"};
      EXPECT_EQ(StaOneWayANOVA(0, &one), code) << bad << position;
    }
    for (int position = 0; position < 3; ++position) {
      StatTwoWayAnovaParams two = TwoWay();
      // With one list in all three places, only the cells (1,1) and (2,2) hold observations, which
      // is an incomplete design. The code of the bad list must therefore come from the list
      // checks, before the design is looked at.
      two.factorA = two.factorB = two.dependent = {"main", "good"};
      StatListRef* lists[] = {&two.factorA, &two.factorB, &two.dependent};
      *lists[position] = {"main", bad};
      EXPECT_EQ(StaTwoWayANOVA(0, &two), code) << bad << position;
    }
    EXPECT_TRUE(WorkLeft().empty());
  }
}

// The last level of a factor is coded -1 in each of its columns, and an interaction entry is the
// product of its A and B entries: cell (2,3) has A = -1 and B = -1, -1, hence AB = 1, 1. The row
// has 1 + 2 + 1 + 2 = 6 entries, as many as the design has cells.
TEST_F(StaAnovaTest, DesignRowsUseEffectCoding) {
  // a = 2, b = 3: q = 2; entries: mean, AB(s0 t0), AB(s1 t0), A(t0), B(s0), B(s1).
  const struct {
    int i, j;
    std::vector<int16_t> row;
  } cases[] = {
      {1, 1, {1, 1, 0, 1, 1, 0}},
      {1, 2, {1, 0, 1, 1, 0, 1}},
      {1, 3, {1, -1, -1, 1, -1, -1}},
      {2, 1, {1, -1, 0, -1, 1, 0}},
      {2, 3, {1, 1, 1, -1, -1, -1}},
  };
  for (const auto& c : cases) {
    // No entry of a design row can be 7, so a place the routine leaves unwritten shows up in the
    // comparison.
    std::vector<int16_t> row(6, 7);
    EXPECT_EQ(StaAnovaDesignRow(c.i, c.j, 2, 3, row.data()), 0);
    EXPECT_EQ(row, c.row) << c.i << c.j;
  }
}

TEST_F(StaAnovaTest, IndexSortIsStable) {
  MakeList("v", {"3", "1", "2", "1", "3", "-5", "2"});
  std::vector<uint16_t> index = {0, 1, 2, 3, 4, 5, 6};
  ASSERT_EQ(StaSortIndexByList({"main", "v"}, index.data()), 0);
  // Equal values keep their incoming order: the two 1s stay as 1, 3, the two 2s as 2, 6 and the
  // two 3s as 0, 4.
  EXPECT_EQ(index, (std::vector<uint16_t>{5, 1, 3, 2, 6, 0, 4}));
  MakeList("one", {"3"});
  uint16_t single = 9;
  EXPECT_EQ(StaSortIndexByList({"main", "one"}, &single), 0);
  // The 9 survives, so the routine does not number the index itself; the caller has to fill it
  // beforehand.
  EXPECT_EQ(single, 9);
  // Called directly, the sort answers a missing list with another code than the analyses, which
  // answer kStaUndefinedVariable.
  EXPECT_EQ(StaSortIndexByList({"main", "none"}, index.data()), kStaInsufficientMemory);
}

TEST_F(StaAnovaTest, TwoWayWithoutReplicationTakesTheInteractionAsError) {
  MakeList("fa", {"10", "10", "20", "20"});
  MakeList("fb", {"1", "2", "1", "2"});
  MakeList("y", {"1", "4", "3", "10"});
  StatTwoWayAnovaParams r = TwoWay();
  ASSERT_EQ(StaTwoWayANOVA(0, &r), 0);
  // The field is 1 for one observation per cell and 0 for a design with replication, as the next
  // test shows. Here the error takes over the (2 - 1) * (2 - 1) = 1 degree of freedom of the
  // interaction.
  EXPECT_EQ(r.replication, 1u);
  EXPECT_EQ(D(r.dfErr), 1);
  // Grand mean 4.5; A means 2.5, 6.5; B means 2, 7: SSA = 16, SSB = 25, SST = 45, SSE = 4.
  EXPECT_NEAR(D(r.ssA), 16, 1e-10);
  EXPECT_NEAR(D(r.ssB), 25, 1e-10);
  EXPECT_NEAR(D(r.ssErr), 4, 1e-10);
  for (const DecimalNumber* x : {&r.dfAB, &r.ssAB, &r.msAB, &r.fAB, &r.pAB}) EXPECT_EQ(D(*x), 0);
  EXPECT_TRUE(WorkLeft().empty());
}

TEST_F(StaAnovaTest, TwoWayDegreesOfFreedomAndLevelValues) {
  // 2 x 3 with two per cell, factor values 10, 20, 30 and any order.
  MakeList("fa", {"2", "1", "2", "1", "2", "1", "1", "2", "1", "2", "1", "2"});
  MakeList("fb", {"30", "10", "20", "30", "10", "20", "10", "20", "30", "30", "20", "10"});
  MakeList("y", {"5", "3", "8", "1", "2", "9", "4", "7", "6", "2", "5", "3"});
  StatTwoWayAnovaParams r = TwoWay();
  ASSERT_EQ(StaTwoWayANOVA(0, &r), 0);
  EXPECT_EQ(r.replication, 0u);
  EXPECT_EQ(D(r.dfA), 1);
  EXPECT_EQ(D(r.dfB), 2);
  EXPECT_EQ(D(r.dfAB), 2);
  // Twelve observations less six cells leave 6 for the error.
  EXPECT_EQ(D(r.dfErr), 6);
}

// Two levels of each factor are not enough: in the third design both factors have levels 1 and 2,
// but A = 2 never meets B = 2, and one empty cell refuses the design however full the others are.
TEST_F(StaAnovaTest, TwoWayRefusesIncompleteDesigns) {
  struct Case {
    std::vector<std::string> a, b, y;
    uint16_t code;
  } cases[] = {
      {{"1", "1", "1", "1"}, {"1", "2", "1", "2"}, {"1", "2", "3", "4"}, kStaCalculation},  // one level of A
      {{"1", "1", "2", "2"}, {"1", "1", "1", "1"}, {"1", "2", "3", "4"}, kStaCalculation},  // one level of B
      {{"1", "1", "2", "2", "2"}, {"1", "2", "1", "1", "1"}, {"1", "2", "3", "4", "5"}, kStaCalculation},  // cell (2,2)
      {{"1", "1", "2"}, {"1", "2", "1", "2"}, {"1", "2", "3", "4"}, kStaInvalidDimension},
  };
  for (const Case& c : cases) {
    MakeList("fa", c.a);
    MakeList("fb", c.b);
    MakeList("y", c.y);
    StatTwoWayAnovaParams r = TwoWay();
    EXPECT_EQ(StaTwoWayANOVA(0, &r), c.code);
    EXPECT_TRUE(WorkLeft().empty());
  }
}

TEST_F(StaAnovaTest, BreakEndsBothAnalysesAndClearsTheirWork) {
  MakeList("fa", {"1", "1", "2", "2", "1", "2", "1", "2"});
  MakeList("fb", {"1", "2", "1", "2", "1", "2", "2", "1"});
  MakeList("y", {"3", "5", "4", "8", "9", "1", "2", "6"});
  // The polls of a whole run, then a break at the first, a middle and the last one.
  auto polls = [](auto run) {
    // A break 2^30 polls away never comes, so the run completes and the count covers all its
    // polls. The count holds for the runs below because they use the same lists.
    InterruptAfter::Install(1 << 30);
    EXPECT_EQ(run(), 0);
    return InterruptAfter::polls;
  };
  auto oneWay = [] {
    StatOneWayAnovaParams r = OneWay();
    return StaOneWayANOVA(0, &r);
  };
  auto twoWay = [] {
    StatTwoWayAnovaParams r = TwoWay();
    return StaTwoWayANOVA(0, &r);
  };
  const int onePolls = polls(oneWay), twoPolls = polls(twoWay);
  // The break at the last poll matters most: its answer must still be heeded when nearly all the
  // work is done.
  for (int at : {1, onePolls / 2, onePolls}) {
    InterruptAfter::Install(at);
    EXPECT_EQ(oneWay(), kStaBreak) << at;
    EXPECT_TRUE(WorkLeft().empty()) << at;
  }
  for (int at : {1, twoPolls / 3, twoPolls / 2, twoPolls}) {
    InterruptAfter::Install(at);
    EXPECT_EQ(twoWay(), kStaBreak) << at;
    EXPECT_TRUE(WorkLeft().empty()) << at;
  }
}

// Squared as they stand, 3E60 and 3E-60 would become 9E120 and 9E-120; the norm has to keep the
// same relative accuracy there as for 3 and 4. For the zero column the tolerance is itself 0, so
// the result must be exact.
TEST_F(StaAnovaTest, ColumnNormScalesLargeAndSmallElements) {
  const struct {
    std::vector<std::string> x;
    double norm;
  } cases[] = {
      {{"3", "4"}, 5}, {{"3E60", "4E60"}, 5e60}, {{"3E-60", "4E-60"}, 5e-60}, {{"-7"}, 7}, {{"0", "0"}, 0},
  };
  for (const auto& c : cases) {
    MakeWorkMatrix("m", static_cast<uint32_t>(c.x.size()), 1, c.x);
    DecimalNumber out;
    ASSERT_EQ(StaColumnNorm(kStaWorkFolder, "m", 1, 1, static_cast<int32_t>(c.x.size()), &out), 0);
    EXPECT_NEAR(D(out), c.norm, 1e-12 * c.norm) << c.x[0];
  }
  DecimalNumber out;
  EXPECT_EQ(StaColumnNorm(kStaWorkFolder, "m", 1, 1, -1, &out), kStaInvalidDimension);
  // A refusal also leaves its code in the result as an error value, so a caller that goes on
  // computing does not pick up an old number.
  EXPECT_EQ(BcdGetError(&out), kStaInvalidDimension);
  EXPECT_EQ(StaColumnNorm(kStaWorkFolder, "m", 1, 1, 0, &out), 0);
  EXPECT_EQ(D(out), 0);
  // The matrix is still the last one of the loop, with two rows, so 5 reaches beyond it.
  EXPECT_EQ(StaColumnNorm(kStaWorkFolder, "m", 1, 1, 5, &out), kStaInsufficientMemory);
  McsDeleteVariable(kStaWorkFolder, "m");
}

TEST_F(StaAnovaTest, HouseholderReductionNestsAndChecksItsRange) {
  const std::vector<std::string> design = {"1", "2", "-1", "1", "0", "3", "1", "5", "2", "1", "-2", "1", "1", "1", "0"};
  MakeWorkMatrix("m", 5, 3, design);
  MakeWorkList("y", {"1", "3", "2", "7", "5"});
  const std::vector<double> before = MatrixValues(kStaWorkFolder, "m");
  // A range from 3 to 2 is empty and succeeds without touching the matrix, while an end of 0 or
  // one above the 5 rows is refused even though 1 to 0 would be empty too.
  EXPECT_EQ(StaLsqAddColumns("m", 3, 2), 0);
  EXPECT_EQ(MatrixValues(kStaWorkFolder, "m"), before);
  EXPECT_EQ(StaLsqAddColumns("m", 1, 0), kStaInvalidDimension);
  EXPECT_EQ(StaLsqAddColumns("m", 1, 6), kStaInvalidDimension);
  EXPECT_EQ(StaLsqAddColumns("m", 1, 4), kStaInvalidDimension);  // beyond the columns
  ASSERT_EQ(StaLsqAddColumns("m", 1, 3), 0);
  const std::vector<double> once = MatrixValues(kStaWorkFolder, "m");
  // The reduction overwrites the matrix, so the stepwise run needs the design afresh.
  MakeWorkMatrix("m", 5, 3, design);
  ASSERT_EQ(StaLsqAddColumns("m", 1, 1), 0);
  ASSERT_EQ(StaLsqAddColumns("m", 2, 3), 0);
  const std::vector<double> twice = MatrixValues(kStaWorkFolder, "m");
  for (size_t k = 0; k < once.size(); ++k) EXPECT_NEAR(once[k], twice[k], 1e-12) << k;

  DecimalNumber out;
  EXPECT_EQ(StaLsqResidual("m", "y", 1, 0, false, &out), kStaInvalidDimension);
  EXPECT_EQ(StaLsqResidual("m", "y", 1, 6, false, &out), kStaInvalidDimension);
  // In steps: reflections 1 to 2 written back, then 3 on the transformed response.
  DecimalNumber all, first, last;
  // Without write-back the response stays as it was, which lets the next call start again from it.
  // Writing back here would apply reflections 1 and 2 twice.
  ASSERT_EQ(StaLsqResidual("m", "y", 1, 3, false, &all), 0);
  ASSERT_EQ(StaLsqResidual("m", "y", 1, 2, true, &first), 0);
  ASSERT_EQ(StaLsqResidual("m", "y", 3, 3, false, &last), 0);
  EXPECT_NEAR(D(last), D(all), 1e-10 * D(all));
  EXPECT_TRUE(WorkLeft().empty());

  // A square design leaves no residual.
  MakeWorkMatrix("sq", 2, 2, {"1", "2", "3", "5"});
  MakeWorkList("y2", {"4", "-1"});
  ASSERT_EQ(StaLsqAddColumns("sq", 1, 2), 0);
  ASSERT_EQ(StaLsqResidual("sq", "y2", 1, 2, false, &out), 0);
  // Two reflections on two rows leave no row to sum over, so the residual is exactly 0 and not
  // merely small.
  EXPECT_EQ(D(out), 0);
  for (const char* name : {"m", "y", "sq", "y2"}) McsDeleteVariable(kStaWorkFolder, name);
}

// Sums of squares against Python's fractions (rounded half up to 15 digits): an exact value
// comes out exact to the last digit, a repeating one within the last digits. Through the
// nested least-squares fits an interaction of exactly 2 came out as 2.0000000000041.
TEST_F(StaAnovaTest, SumsOfSquaresKeepTheirLastDigits) {
  struct TwoWayCase {
    std::vector<std::string> a, b, y;
    const char* ssA;
    const char* ssB;
    const char* ssAB;  // without replication: the error's sum
    const char* ssErr;
  };
  // The first design by hand: cell means 3, 5, 4, 4 and grand mean 4. Both A means are 4, so SSA =
  // 0; the B means 3.5 and 4.5 give 8 * 0.5^2 = 2; the cells give 2 * (1 + 1) = 4 in all, which
  // leaves 2 for AB.
  const TwoWayCase twoWay[] = {
      {{"1", "1", "1", "1", "2", "2", "2", "2"},
       {"1", "1", "2", "2", "1", "1", "2", "2"},
       {"3.1", "2.9", "5.2", "4.8", "4.1", "3.9", "4.3", "3.7"},
       "0", "2", "2", "0.3"},
      {{"1", "1", "1", "1", "2", "2", "2", "2", "3", "3", "3", "3"},
       {"1", "1", "2", "2", "1", "1", "2", "2", "1", "1", "2", "2"},
       {"12.5", "13.1", "9.8", "10.4", "14.2", "15", "11.1", "11.7", "13.3", "12.9", "10.2", "9.6"},
       "6.20666666666667", "27.6033333333333", "0.166666666666667", "1.12"},
      {{"1", "1", "1", "2", "2", "2", "3", "3", "3"},
       {"1", "2", "3", "1", "2", "3", "1", "2", "3"},
       {"4.5", "6.1", "5.2", "3.9", "7.3", "6.6", "5.5", "5.9", "4.8"},
       "0.746666666666667", "4.86", nullptr, "3.49333333333333"},
  };
  // Exact values match every byte; repeating ones keep 13 digits at least.
  auto expect = [](const DecimalNumber& got, const char* text) {
    DecimalNumber want = N(text);
    // The length of the text tells the two kinds apart: "7.04" is exact, while "0.166666666666667"
    // has 17 characters and is a rounded repeating value. A new exact value must stay within 12
    // characters to be compared strictly.
    if (std::string(text).size() <= 12) {
      EXPECT_EQ(BcdCompare(&got, &want), 1) << text << " got " << D(got);
    } else {
      EXPECT_NEAR(D(got), D(want), 2e-13 * std::fabs(D(want))) << text;
    }
  };
  for (const TwoWayCase& c : twoWay) {
    SCOPED_TRACE(c.ssA);
    MakeList("fa", c.a);
    MakeList("fb", c.b);
    MakeList("y", c.y);
    StatTwoWayAnovaParams r = TwoWay();
    ASSERT_EQ(StaTwoWayANOVA(0, &r), 0);
    expect(r.ssA, c.ssA);
    expect(r.ssB, c.ssB);
    if (c.ssAB) expect(r.ssAB, c.ssAB);
    expect(r.ssErr, c.ssErr);
    EXPECT_TRUE(WorkLeft().empty());
  }
  MakeList("fa", {"1", "1", "1", "2", "2", "2", "2", "3", "3"});
  MakeList("y", {"2.5", "3.1", "2.8", "4.4", "4.9", "5.3", "4.6", "3.3", "3.9"});
  StatOneWayAnovaParams r = OneWay();
  ASSERT_EQ(StaOneWayANOVA(0, &r), 0);
  expect(r.ssA, "7.04");
  // The groups have means 2.8, 4.8 and 3.6 and add 0.18 + 0.46 + 0.18.
  expect(r.ssErr, "0.82");
}

}}  // namespace
