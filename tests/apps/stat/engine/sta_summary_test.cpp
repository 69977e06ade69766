// One- and two-variable statistics, quartiles and modes, on both decimal backends.
#include "apps/stat/engine/sta_summary.h"

#include <algorithm>
#include <map>
#include <random>

#include "app/startup/startup.h"
#include "apps/stat/app/stat_list_sys.h"
#include "apps/stat/engine/sta_checks.h"
#include "cas/core/app_text.h"
#include "cas/core/cas_globals.h"
#include "cas/core/stored_expr.h"
#include "cas/core/text_out.h"
#include "stat_work_fixture.h"
#include "storage/mcs_check.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"

namespace { inline namespace TLX_UNITY_ID {

// This fixture runs each TEST_P body once per decimal backend, the test parameter being the
// backend number. Its TearDown also turns every test into a leak check: whatever routine ran last,
// on success or on failure, must have deleted its work lists.
class StaSummaryTest : public StatWorkTest, public ::testing::WithParamInterface<int32_t> {
 protected:
  void SetUp() override {
    StatWorkTest::SetUp();
    BcdSelectBackend(GetParam());
  }
  void TearDown() override {
    // The repeated-data test ends its last round with flag 34 at 1. Putting it back to 0 keeps
    // that quartile rule from reaching the next test.
    StupSetFlag(34, 0);
    // Both checks come before the base TearDown, while storage is still as the test left it.
    EXPECT_TRUE(Left().empty());
    EXPECT_EQ(McsCheckMemory(), 0);
    StatWorkTest::TearDown();
  }
  // Returns the names of those work lists that still exist, so a failed check prints an empty
  // vector against the leftovers. A work list whose name is not in this array goes unnoticed; a
  // new one has to be added here.
  static std::vector<std::string> Left() {
    std::vector<std::string> left;
    for (const char* name : {"sta_cllt", "sta_clq1", "sta_clq2", "sta_cll1", "sta_cll2", "sta_clmx", "sta_clmf"}) {
      if (Exists(kStaWorkFolder, name)) left.push_back(name);
    }
    return left;
  }
  // Gives 0 for whatever is not classified as an error, so an undefined or infinite number also
  // reads as 0 here.
  static uint16_t Err(const DecimalNumber& x) {
    return BcdClassify(&x) == kDecimalError ? BcdGetError(&x) : 0;
  }
  // Q1, median, Q3 of list (with freq when given): the values, or -1000 - code on failure.
  static std::vector<double> Quartiles(const char* list, const char* freq = nullptr) {
    std::vector<double> out;
    // Without a frequency list f gets an empty name, which the first branch below never passes on.
    const StatListRef x{"main", list}, f{"main", freq ? freq : ""};
    for (int which = 0; which < 3; ++which) {
      DecimalNumber q;
      uint16_t flag;
      if (freq == nullptr) {
        flag = which == 0 ? StaFirstQuartile(x, &q) : which == 1 ? StaMedian(x, &q) : StaThirdQuartile(x, &q);
      } else {
        flag = which == 0   ? StaFirstQuartileFreq(x, f, &q)
               : which == 1 ? StaMedianFreq(x, f, &q)
                            : StaThirdQuartileFreq(x, f, &q);
      }
      // The returned flag and the number must agree: nonzero exactly when q holds an error.
      EXPECT_EQ(flag != 0, Err(q) != 0);
      // A failure with code 16 becomes -1016 and one with code 9 becomes -1009. These lie far
      // below the data of the tests here, so one vector comparison covers both values and
      // failures.
      out.push_back(Err(q) ? -1000.0 - Err(q) : D(q));
    }
    return out;
  }
};

TEST_P(StaSummaryTest, OneVariableSummaries) {
  MakeList("one", {"5"});
  StatListSummary s;
  ASSERT_EQ(StaOneVarStats({"main", "one"}, &s), 0);
  EXPECT_EQ(D(s.n), 1);
  EXPECT_EQ(D(s.mean), 5);
  EXPECT_EQ(D(s.sigmaN), 0);
  // With one value the divisor n - 1 is 0, so the sample deviation alone becomes error 53. The
  // routine still returns 0, because the other results are valid.
  EXPECT_EQ(Err(s.sampleSd), 53);
  EXPECT_EQ(Quartiles("one"), (std::vector<double>{5, 5, 5}));

  // The mean is 40 / 8 = 5 and the squared deviations are 9 + 1 + 1 + 1 + 0 + 0 + 4 + 16 = 32.
  // Dividing by 8 gives sigmaN = 2, dividing by 7 gives the square of sampleSd.
  MakeList("x", {"2", "4", "4", "4", "5", "5", "7", "9"});
  ASSERT_EQ(StaOneVarStats({"main", "x"}, &s), 0);
  EXPECT_EQ(D(s.n), 8);
  EXPECT_EQ(D(s.mean), 5);
  EXPECT_EQ(D(s.sum), 40);
  EXPECT_EQ(D(s.sumSquares), 232);
  EXPECT_EQ(D(s.sigmaN), 2);
  EXPECT_NEAR(D(s.sampleSd), std::sqrt(32.0 / 7), 1e-12);

  MakeList("d", {"1", "2"});
  // A frequency of 1.5 is accepted for sums and means: n = 2.5 and the sum is 1 + 3 = 4. Quartiles
  // count elements, so they refuse the same list with code 16.
  MakeList("f", {"1", "1.5"});
  ASSERT_EQ(StaOneVarStatsFreq({"main", "d"}, {"main", "f"}, &s), 0);
  EXPECT_EQ(D(s.n), 2.5);
  EXPECT_NEAR(D(s.mean), 4.0 / 2.5, 1e-13);
  EXPECT_EQ(Quartiles("d", "f"), (std::vector<double>{-1016, -1016, -1016}));

  MakeList("z", {"0", "0"});
  EXPECT_EQ(StaOneVarStatsFreq({"main", "d"}, {"main", "z"}, &s), 1);
  // After a failure the six numbers starting at Record() all carry the code, so a caller may look
  // at whichever field it shows.
  for (const DecimalNumber* v = s.Record(); v < s.Record() + 6; ++v) EXPECT_EQ(Err(*v), 9);
  EXPECT_EQ(Quartiles("d", "z"), (std::vector<double>{-1009, -1009, -1009}));
  // The total is 0 as for the list before, but here it comes from cancelling signs, and that has
  // its own code, 53 instead of 9.
  MakeList("c", {"1", "-1"});
  EXPECT_EQ(StaOneVarStatsFreq({"main", "d"}, {"main", "c"}, &s), 1);
  EXPECT_EQ(Err(s.n), 53);
  // A negative total with spread: the deviations are not real.
  MakeList("neg", {"2", "-3"});  // N = -1, u = 6
  // The mean is (2 - 6) / -1 = 4, and u is 2·9 - 3·4 = 6. Dividing u by N = -1 or by N - 1 = -2
  // gives a negative variance, whose root is error 17, while the call itself succeeds.
  ASSERT_EQ(StaOneVarStatsFreq({"main", "d"}, {"main", "neg"}, &s), 0);
  EXPECT_EQ(Err(s.sigmaN), 17);
  EXPECT_EQ(Err(s.sampleSd), 17);
}

TEST_P(StaSummaryTest, QuartilesUnderBothRules) {
  // The field halves holds the quartiles expected with flag 34 at 0, onData those with flag 34 at
  // 1.
  struct Case {
    std::vector<std::string> data;
    std::vector<double> halves, onData;
  };
  // For 1, 2, 3, 4 the first rule takes the medians of 1, 2 and of 3, 4, giving 1.5 and 3.5; the
  // second gives the elements 1 and 3. With an odd count the first rule leaves the middle element
  // out: 1 to 5 splits into 1, 2 and 4, 5. The median is the same under both, and unsorted input
  // must not matter.
  const Case cases[] = {
      {{"1", "2", "3", "4"}, {1.5, 2.5, 3.5}, {1, 2.5, 3}},
      {{"5", "3", "1", "4", "2"}, {1.5, 3, 4.5}, {2, 3, 4}},
      {{"6", "1", "2", "3", "4", "5"}, {2, 3.5, 5}, {2, 3.5, 5}},
      {{"2", "1"}, {1, 1.5, 2}, {1, 1.5, 2}},
      {{"3", "1", "2"}, {1, 2, 3}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    // The cases differ in length, so the list is made anew for each. On the first pass there is
    // nothing to delete, and the result is not looked at.
    McsDeleteVariable("main", "q");
    MakeList("q", c.data);
    StupSetFlag(34, 0);
    EXPECT_EQ(Quartiles("q"), c.halves) << c.data.size();
    StupSetFlag(34, 1);
    EXPECT_EQ(Quartiles("q"), c.onData) << c.data.size();
  }
  MakeList("d", {"1", "2", "3"});
  MakeList("f", {"2", "0", "2"});
  StupSetFlag(34, 0);
  // These frequencies stand for 1, 1, 3, 3. The median 2 is the average of 1 and 3, not the
  // element 2, whose frequency is 0.
  EXPECT_EQ(Quartiles("d", "f"), (std::vector<double>{1, 2, 3}));
}

// Integer frequencies give the quartiles of the data repeated by them, under both rules.
TEST_P(StaSummaryTest, WeightedQuartilesEqualThoseOfRepeatedData) {
  // The seed is fixed for each backend, so a failing round number can be reproduced.
  std::mt19937 random(530 + GetParam());
  for (int round = 0; round < 30; ++round) {
    const uint32_t n = 1 + random() % 9;
    std::vector<std::string> data, freq, repeated;
    for (uint32_t k = 0; k < n; ++k) {
      // Values run from -4 to 7, few enough for duplicates to turn up. The cast must come before
      // the subtraction, as the generator's unsigned result would wrap below 0.
      data.push_back(std::to_string(static_cast<int>(random() % 12) - 4));
      // Frequencies run from 0 to 3, so some elements drop out of the repeated list altogether.
      freq.push_back(std::to_string(random() % 4));
      for (int r = 0; r < std::stoi(freq.back()); ++r) repeated.push_back(data.back());
    }
    // When every frequency is 0 there are no data to compare with.
    if (repeated.empty()) continue;
    for (const char* name : {"d", "f", "r"}) McsDeleteVariable("main", name);
    MakeList("d", data);
    MakeList("f", freq);
    MakeList("r", repeated);
    for (int rule : {0, 1}) {
      StupSetFlag(34, rule);
      EXPECT_EQ(Quartiles("d", "f"), Quartiles("r")) << "round " << round << " rule " << rule;
    }
  }
}

TEST_P(StaSummaryTest, Modes) {
  struct Case {
    std::vector<std::string> data;
    std::vector<double> modes;
    double frequency;
  };
  // When no value repeats, all of them are modes with frequency 1, as for 4, 1, 7. Modes are
  // expected in ascending order, whatever the order of the data.
  const Case cases[] = {
      {{"5"}, {5}, 1},
      {{"1", "2", "2", "3", "3"}, {2, 3}, 2},
      {{"4", "1", "7"}, {1, 4, 7}, 1},
      {{"3", "3", "3", "1", "2", "2"}, {3}, 3},
  };
  for (const Case& c : cases) {
    McsDeleteVariable("main", "m");
    MakeList("m", c.data);
    uint32_t count = 0;
    DecimalNumber frequency;
    // The same output list serves every case. Going from three modes to one in the last case shows
    // that the old contents are replaced, not just overwritten from the front.
    ASSERT_EQ(StaMode({"main", "m"}, {"main", ""}, false, {"main", "out"}, &count, &frequency), 0);
    EXPECT_EQ(ListValues("main", "out"), c.modes);
    EXPECT_EQ(count, c.modes.size());
    EXPECT_EQ(D(frequency), c.frequency);
  }
  MakeList("x", {"1", "2", "3"});
  // A negative frequency is not refused as long as the total is not 0: here it is 3, and the
  // elements 1 and 3 share the highest frequency 2.
  MakeList("w", {"2", "-1", "2"});
  uint32_t count = 0;
  DecimalNumber frequency;
  ASSERT_EQ(StaMode({"main", "x"}, {"main", "w"}, true, {"main", "out"}, &count, &frequency), 0);
  EXPECT_EQ(ListValues("main", "out"), (std::vector<double>{1, 3}));
  MakeList("z", {"0", "0", "0"});
  // As in the summaries, frequencies that are all 0 give 9 and those that cancel give 53. StaMode
  // returns the code itself, not a flag of 1.
  EXPECT_EQ(StaMode({"main", "x"}, {"main", "z"}, true, {"main", "out"}, &count, &frequency), 9);
  MakeList("c", {"1", "-1", "0"});
  EXPECT_EQ(StaMode({"main", "x"}, {"main", "c"}, true, {"main", "out"}, &count, &frequency), 53);
  EXPECT_EQ(StaMode({"main", "none"}, {"main", "c"}, false, {"main", "out"}, &count, &frequency), 65);
}

TEST_P(StaSummaryTest, CrossSums) {
  MakeList("x", {"1", "2", "3"});
  MakeList("y", {"4", "5", "6"});
  MakeList("y4", {"4", "5", "6", "7"});
  MakeList("f", {"1", "0", "2"});
  MakeList("z", {"0", "0", "0"});
  MakeList("c", {"1", "-1", "0"});
  MakeList("yc", {"4", "5", "6"});
  const ComplexDecimal i{N("0"), N("1")};
  // The second element of yc becomes a complex number, 24 bytes of type 2, among reals.
  ASSERT_EQ(McsSetListElement("main", "yc", 24, 1, 2, &i), kMcsOk);
  DecimalNumber s;
  ASSERT_EQ(StaSumXY({"main", "x"}, {"main", "y"}, &s), 0);
  // The plain sum is 4 + 10 + 18 = 32. With frequencies 1, 0, 2 it is 4 + 0 + 36 = 40.
  EXPECT_EQ(D(s), 32);
  ASSERT_EQ(StaSumXYFreq({"main", "x"}, {"main", "y"}, {"main", "f"}, &s), 0);
  EXPECT_EQ(D(s), 40);
  struct Case {
    const char *x, *y, *f;
    uint16_t code;
  };
  // A null f selects the routine without frequencies. Both routines return just 1 on failure, and
  // the reason has to be read from the sum.
  for (const Case& c : {Case{"x", "y4", nullptr, 9}, Case{"x", "yc", nullptr, 16}, Case{"x", "none", nullptr, 65},
                        Case{"x", "y", "z", 9}, Case{"x", "y", "c", 53}, Case{"x", "y4", "f", 9},
                        Case{"x", "yc", "f", 16}}) {
    const uint16_t flag = c.f ? StaSumXYFreq({"main", c.x}, {"main", c.y}, {"main", c.f}, &s)
                              : StaSumXY({"main", c.x}, {"main", c.y}, &s);
    EXPECT_EQ(flag, 1) << c.y;
    EXPECT_EQ(Err(s), c.code) << c.y << (c.f ? c.f : "");
  }
  // The square of this number is beyond the exponent range of the backend in use, so the overflow
  // must come back as a failure.
  const std::string big = GetParam() == kBcdBackendHandheld ? "9E999" : "9E299";
  MakeList("big", {big, big, "1"});
  EXPECT_EQ(StaSumXY({"main", "big"}, {"main", "big"}, &s), 1);
}

// Lists of other kinds are refused by every routine with the code of the list check and leave
// the lists unchanged.
TEST_P(StaSummaryTest, ListsOfOtherKindsAreRefused) {
  MakeList("ok", {"1", "2", "3"});
  MakeList("t", {"1", "2", "3"});
  const char text[8] = "ab";
  ASSERT_EQ(McsSetListElement("main", "t", 8, 1, 5, text), kMcsOk);
  MakeList("e", {"1", "2", "3"});
  const uint8_t expression[8] = {8, 0, 1, 2, 3, 4, 5, 6};
  ASSERT_EQ(McsSetListElement("main", "e", 8, 2, 18, expression), kMcsOk);
  ASSERT_EQ(McsCreateList("main", "empty", 12, 0, 1), kMcsOk);
  for (const auto& [name, code] : std::map<std::string, uint16_t>{{"t", 8}, {"e", 8}, {"empty", 8}, {"none", 65}}) {
    // The map lives for the whole loop, so the pointer from c_str() stays valid through the
    // round's calls.
    const StatListRef bad{"main", name.c_str()}, ok{"main", "ok"};
    StatListSummary s;
    EXPECT_EQ(StaOneVarStats(bad, &s), 1);
    EXPECT_EQ(Err(s.n), code) << name;
    EXPECT_EQ(StaOneVarStatsFreq(ok, bad, &s), 1);
    EXPECT_EQ(Err(s.sampleSd), code) << name;
    EXPECT_EQ(Quartiles(name.c_str()), (std::vector<double>(3, -1000.0 - code))) << name;
    EXPECT_EQ(Quartiles("ok", name.c_str()), (std::vector<double>(3, -1000.0 - code))) << name;
    uint32_t count = 0;
    DecimalNumber frequency, sum;
    EXPECT_EQ(StaMode(bad, ok, false, {"main", "out"}, &count, &frequency), code) << name;
    EXPECT_EQ(StaSumXY(ok, bad, &sum), 1);
    EXPECT_EQ(Err(sum), code) << name;
  }
  EXPECT_EQ(ListValues("main", "ok"), (std::vector<double>{1, 2, 3}));
}

// Stored expressions have to be evaluated here, so this fixture sets up the algebra engine, and
// resets it before and after to keep its state from passing between tests.
class StaListMinMaxTest : public StatWorkTest {
 protected:
  void SetUp() override {
    StatWorkTest::SetUp();
    CasResetEngineForTest();
    InstallHandheldSoftware();
  }
  void TearDown() override {
    CasResetEngineForTest();
    StatWorkTest::TearDown();
  }
  // Evaluates the text into a buffer of full size, then cuts the image to the size it records
  // about itself, so the element holds only the expression. A failing ASSERT leaves this helper
  // but not the calling test, which then runs on with the old element.
  static void PutExpression(const char* list, uint32_t index, const char* text) {
    std::vector<uint8_t> image(kCasTextBufferSize);
    ASSERT_EQ(CasApiEvalTextMain(text, image.data()), 0) << text;
    image.resize(CasStoredSizeWord(image.data()));
    ASSERT_EQ(McsSetListElement("main", list, static_cast<uint32_t>(image.size()), index, 18, image.data()), kMcsOk);
  }
};

TEST_F(StaListMinMaxTest, RangeOfAList) {
  DecimalNumber low, high;
  MakeList("one", {"-4"});
  ASSERT_EQ(StaListMinMax({"main", "one"}, &low, &high), 0);
  EXPECT_EQ(D(low), -4);
  EXPECT_EQ(D(high), -4);
  MakeList("x", {"3", "9", "1", "7", "0"});
  PutExpression("x", 4, "2+3");  // 5 as a stored expression
  // This replaces the 9, so the largest value, 11, exists only as an expression, and a range taken
  // from the plain numbers alone would end at 7.
  PutExpression("x", 1, "12-1");
  ASSERT_EQ(StaListMinMax({"main", "x"}, &low, &high), 0);
  EXPECT_EQ(D(low), 1);
  EXPECT_EQ(D(high), 11);
  MakeList("u", {"3", "0", "1"});
  DecimalNumber undefined;
  BcdSetUndefined(&undefined);
  // The undefined number is stored as an ordinary real element, so it passes a check of types. It
  // is noticed by its value: the call returns 53 and both ends come back undefined, not as errors.
  ASSERT_EQ(McsSetListElement("main", "u", 12, 1, 1, &undefined), kMcsOk);
  EXPECT_EQ(StaListMinMax({"main", "u"}, &low, &high), 53);
  EXPECT_EQ(BcdClassify(&low), kDecimalUndefined);
  EXPECT_EQ(BcdClassify(&high), kDecimalUndefined);
  MakeList("c", {"3", "0"});
  const ComplexDecimal z{N("1"), N("1")};
  ASSERT_EQ(McsSetListElement("main", "c", 24, 1, 2, &z), kMcsOk);
  EXPECT_EQ(StaListMinMax({"main", "c"}, &low, &high), 16);
  EXPECT_EQ(BcdGetError(&low), 16);
  EXPECT_EQ(BcdGetError(&high), 16);
  EXPECT_EQ(StaListMinMax({"main", "none"}, &low, &high), 65);
  // An expression with a complex value gives no real number.
  StupSetFlag(3, 2);
  MakeList("e", {"3", "0"});
  PutExpression("e", 1, "3+4*\xEE\x01");
  // The code tells the two complex cases apart: 16 for a stored complex number, 4 for an
  // expression that only turns out complex when evaluated.
  EXPECT_EQ(StaListMinMax({"main", "e"}, &low, &high), 4);
  EXPECT_EQ(BcdGetError(&high), 4);
}

// The list editor's conversion of a stored-expression cell to its number.
TEST_F(StaListMinMaxTest, EvaluateCellReplacesExpressionsByNumbers) {
  MakeList("c1", {"7", "0", "0"});
  ASSERT_TRUE(ListSysReset());
  ASSERT_TRUE(ListSysSetColumn(1, "main", "c1"));
  PutExpression("c1", 1, "1+2");
  StupSetFlag(3, 2);
  PutExpression("c1", 2, "1+2*\xEE\x01");
  // Cell rows count from 1 and element indexes from 0, so row 2 is element 1. The call returns 0
  // whether or not it converted anything, so the element has to be read back.
  EXPECT_EQ(ListSysEvaluateCell(1, 2), 0);
  uint32_t size = 0;
  uint8_t* address = nullptr;
  uint8_t type = 0;
  ASSERT_EQ(McsGetListElement("main", "c1", 1, &size, &address, &type), kMcsOk);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(D(*reinterpret_cast<DecimalNumber*>(address)), 3);
  EXPECT_EQ(ListSysEvaluateCell(1, 3), 0);
  // The address is fetched again because this conversion changes an element's size: a complex
  // result is stored as 24 bytes of type 2.
  ASSERT_EQ(McsGetListElement("main", "c1", 2, &size, &address, &type), kMcsOk);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(size, 24u);
  // Not an expression, a missing element, an unassigned column: 0 and nothing changes.
  EXPECT_EQ(ListSysEvaluateCell(1, 1), 0);
  EXPECT_EQ(ListSysEvaluateCell(1, 9), 0);
  EXPECT_EQ(ListSysEvaluateCell(99, 2), 0);
  ASSERT_EQ(McsGetListElement("main", "c1", 0, &size, &address, &type), kMcsOk);
  EXPECT_EQ(D(*reinterpret_cast<DecimalNumber*>(address)), 7);
}

// The last argument names each run by its backend, so a failure shows at once which one is
// concerned.
INSTANTIATE_TEST_SUITE_P(Backends, StaSummaryTest, ::testing::Values(kBcdBackendBuiltin, kBcdBackendHandheld),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return info.param == kBcdBackendBuiltin ? std::string("Builtin") : std::string("Handheld");
                         });

}}  // namespace
