// One-variable summaries, quartiles, modes and cross sums against NumPy's values and exact
// decimal quartiles for random cases (table one_variable.txt of tools/stat_reference.py), on
// both decimal backends.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/stat/engine/sta_summary.h"
#include "stat_work_fixture.h"
#include "storage/mcs_check.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"

namespace {

using Field = std::vector<std::string>;

struct Case {
  std::string kind;
  std::vector<Field> fields;
  int line;
};

std::vector<Case> ReadCases() {
  std::ifstream in(std::filesystem::path(TLX_TEST_DATA).parent_path().parent_path() / "data" / "one_variable.txt");
  EXPECT_TRUE(in.good());
  std::vector<Case> cases;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream words(line);
    Case c{"", {{}}, number};
    words >> c.kind;
    for (std::string word; words >> word;) {
      if (word == "|") {
        c.fields.emplace_back();
      } else {
        c.fields.back().push_back(word);
      }
    }
    if (!c.kind.empty()) cases.push_back(c);
  }
  return cases;
}

class SummaryReferenceTest : public StatWorkTest, public ::testing::WithParamInterface<int32_t> {
 protected:
  void SetUp() override {
    StatWorkTest::SetUp();
    BcdSelectBackend(GetParam());
    absolute_ = GetParam() == kBcdBackendHandheld ? 1e-14 : 1e-12;
  }
  void TearDown() override {
    StupSetFlag(34, 0);
    StatWorkTest::TearDown();
  }
  void Near(const DecimalNumber& got, const std::string& expected, double scale = 1) const {
    const double e = std::stod(expected);
    EXPECT_NEAR(D(got), e, 5e-10 * std::abs(e) + absolute_ * scale) << expected;
  }
  static void Exact(const DecimalNumber& got, const std::string& expected) {
    EXPECT_TRUE(sta_ops::Equal(got, N(expected))) << D(got) << " expected " << expected;
  }
  static void List(const char* name, const Field& values) {
    McsDeleteVariable("main", name);
    MakeList(name, values);
  }
  double absolute_ = 0;
};

TEST_P(SummaryReferenceTest, AgreesWithNumPy) {
  int checked = 0;
  for (const Case& c : ReadCases()) {
    SCOPED_TRACE("one_variable.txt:" + std::to_string(c.line));
    const Field& data = c.fields[0];
    List("d", data);
    const StatListRef d{"main", "d"}, f{"main", "f"}, y{"main", "y"};
    const Field& last = c.fields.back();
    // Sums of many terms: the absolute allowance scales with the largest square.
    double scale = 1;
    for (const std::string& t : data) scale = std::max(scale, std::stod(t) * std::stod(t));
    if (c.kind == "onevar" || c.kind == "onevarfreq") {
      StatListSummary s;
      if (c.kind == "onevar") {
        ASSERT_EQ(StaOneVarStats(d, &s), 0);
      } else {
        List("f", c.fields[1]);
        ASSERT_EQ(StaOneVarStatsFreq(d, f, &s), 0);
      }
      Exact(s.n, last[0]);
      Near(s.mean, last[1], std::sqrt(scale));
      Near(s.sum, last[2], 100 * std::sqrt(scale));
      Near(s.sumSquares, last[3], 100 * scale);
      Near(s.sigmaN, last[4], std::sqrt(scale));
      Near(s.sampleSd, last[5], std::sqrt(scale));
    } else if (c.kind == "quartiles" || c.kind == "quartilesfreq") {
      const bool weighted = c.kind == "quartilesfreq";
      if (weighted) List("f", c.fields[1]);
      for (int rule : {0, 1}) {
        StupSetFlag(34, rule);
        DecimalNumber q1, median, q3;
        ASSERT_EQ(weighted ? StaFirstQuartileFreq(d, f, &q1) : StaFirstQuartile(d, &q1), 0);
        ASSERT_EQ(weighted ? StaMedianFreq(d, f, &median) : StaMedian(d, &median), 0);
        ASSERT_EQ(weighted ? StaThirdQuartileFreq(d, f, &q3) : StaThirdQuartile(d, &q3), 0);
        Exact(q1, last[rule == 0 ? 0 : 3]);
        Exact(median, last[1]);
        Exact(q3, last[rule == 0 ? 2 : 4]);
      }
    } else if (c.kind == "mode") {
      uint32_t count = 0;
      DecimalNumber frequency;
      ASSERT_EQ(StaMode(d, d, false, {"main", "out"}, &count, &frequency), 0);
      const Field& modes = c.fields[1];
      ASSERT_EQ(count, modes.size());
      for (uint32_t k = 0; k < count; ++k) {
        DecimalNumber x;
        ASSERT_EQ(StaReadListReal("main", "out", k, &x), 0);
        Exact(x, modes[k]);
      }
      Exact(frequency, last[0]);
    } else if (c.kind == "sumxy" || c.kind == "sumxyfreq") {
      List("y", c.fields[1]);
      for (const std::string& t : c.fields[1]) scale = std::max(scale, std::stod(t) * std::stod(t));
      DecimalNumber sum;
      if (c.kind == "sumxy") {
        ASSERT_EQ(StaSumXY(d, y, &sum), 0);
      } else {
        List("f", c.fields[2]);
        ASSERT_EQ(StaSumXYFreq(d, y, f, &sum), 0);
      }
      Near(sum, last[0], 100 * scale);
    } else {
      ADD_FAILURE() << "unknown case " << c.kind;
    }
    ++checked;
  }
  EXPECT_EQ(checked, 340);
  EXPECT_EQ(McsCheckMemory(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, SummaryReferenceTest, ::testing::Values(kBcdBackendBuiltin, kBcdBackendHandheld),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return info.param == kBcdBackendBuiltin ? std::string("Builtin") : std::string("Handheld");
                         });

}  // namespace
