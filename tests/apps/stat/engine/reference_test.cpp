// The special functions and the normal distribution against SciPy's values
// (tables written by tools/stat_reference.py), on the built-in backend and on the handheld's
// own decimal routines.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "apps/stat/engine/sta_chi_t.h"
#include "apps/stat/engine/sta_discrete.h"
#include "apps/stat/engine/sta_f.h"
#include "apps/stat/engine/sta_normal.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_special.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_builtin.h"

namespace { inline namespace TLX_UNITY_ID {

// Checks scalar statistics functions against tables of reference values, one function call per
// line. ReadTable splits each line into a name, argument texts and the expected value; Functions
// maps the name to a call and its tolerances; RunTable converts the arguments, makes the call and
// compares. The backend is global state chosen in SetUp, so it has to be in place before the first
// argument is converted.
struct Row {
  std::string function;
  std::vector<std::string> arguments;
  double expected;
  int line;
};

// The first word names the function, the last is the expected value and those between are the
// arguments: "gammainc 2 3 0.8" calls with 2 and 3 and expects 0.8.
std::vector<Row> ReadTable(const std::string& name) {
  // The tables lie in tests/apps/stat/data, shared by the statistics folders.
  std::ifstream in(std::filesystem::path(TLX_TEST_DATA).parent_path().parent_path() / "data" / name);
  // A missing file is reported here and yields no rows, which then also fails the count at the end
  // of RunTable.
  EXPECT_TRUE(in.good()) << name;
  std::vector<Row> rows;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream fields(line);
    Row row;
    row.line = number;
    fields >> row.function;
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    // Skips blank lines and lines with a name alone; words.back() needs at least one word. The
    // line number still advances.
    if (words.empty()) continue;
    row.expected = std::stod(words.back());
    words.pop_back();
    // Kept as text, so that the arguments become decimal numbers directly and take no rounding
    // from a double on the way.
    row.arguments = words;
    rows.push_back(row);
  }
  return rows;
}

using Evaluate = std::function<uint16_t(const std::vector<DecimalNumber>&, DecimalNumber*)>;

// How one table function is called and how closely it must agree. The allowed error is relative
// times the size of the expected value, plus the backend's absolute term and the entry's own,
// unless relativeOnly drops both.
struct Function {
  // Returns the kernel's code, 0 for success, and writes the value through the pointer. The
  // arguments arrive in the table's order.
  Evaluate evaluate;
  // 0 for the inverses of the discrete distributions: their results are whole numbers, so just the
  // absolute term of 1e-14 is left.
  double relative;
  bool kernelResult;      // a kernel's finished result: tiny values come back as exactly 0
  double absolute = 0;    // beyond the backend's own absolute term
  bool relativeOnly = false;  // no absolute term at all: tiny values keep their digits too
};

// ln Gamma and ln B pass through 0: near there they keep absolute digits, those of terms of
// the size of 1 to 10 rounded to 13 digits. A probability formed as a difference of two
// cumulative values keeps 2e-12 absolute on either backend: each side is rounded to its 13 or
// 15 digits (the handheld's routines chop) before the subtraction.
constexpr double kLogAbsolute = 2e-12;
constexpr double kDifferenceAbsolute = 2e-12;
// Every value agrees to kRelative on either backend, so that a ten-digit display is the
// correctly rounded one.
constexpr double kRelative = 5e-11;

// Keys are the names used in the tables. Some kernels appear under two names with different
// demands: ttail allows an absolute error, while ttailrel makes the same call and is held to
// relative accuracy alone.
const std::map<std::string, Function>& Functions() {
  using V = std::vector<DecimalNumber>;
  // Built on the first call and shared afterwards. The entries are aggregates, so their values
  // follow the member order of Function; a new member has to go at the end with a default, or the
  // entries shift.
  static const std::map<std::string, Function> functions = {
      {"erf", {[](const V& a, DecimalNumber* r) { return StaErf(a[0], 0, r); }, kRelative, false}},
      {"erfc", {[](const V& a, DecimalNumber* r) { return StaErf(a[0], 1, r); }, kRelative, false}},
      {"erfinv", {[](const V& a, DecimalNumber* r) { return StaInvErf(a[0], r); }, kRelative, false}},
      {"gammaln", {[](const V& a, DecimalNumber* r) { return StaLnGamma(a[0], r); }, kRelative, false, kLogAbsolute}},
      {"gammainc", {[](const V& a, DecimalNumber* r) { return StaGammaP(a[0], a[1], r); }, kRelative, false}},
      {"gammaincc", {[](const V& a, DecimalNumber* r) { return StaGammaQ(a[0], a[1], r); }, kRelative, false}},
      {"betaln",
       {[](const V& a, DecimalNumber* r) { return StaLnBeta(a[0], a[1], r); }, kRelative, false, kLogAbsolute}},
      {"betainc",
       {[](const V& a, DecimalNumber* r) {
          // The kernel takes both x and 1 - x. The subtraction works in place on y: for x = 0.3, y
          // goes from 1 to 0.7. The complement it also returns is not compared.
          DecimalNumber y = StaDigit(1);
          BcdSubtract(&y, &a[2]);
          DecimalNumber complement;
          return StaBetaI(a[0], a[1], a[2], y, r, &complement);
        },
        kRelative, false}},
      {"normpdf", {[](const V& a, DecimalNumber* r) { return StaNormPDValue(a[0], a[1], a[2], r); }, kRelative, true}},
      {"normcd",
       {[](const V& a, DecimalNumber* r) { return StaNormCDValue(a[0], a[1], a[2], a[3], r); }, kRelative, true,
        kDifferenceAbsolute}},
      {"invnormleft",
       {[](const V& a, DecimalNumber* r) { return StaInvNormValue(kStaTailLeft, a[0], a[1], a[2], r); }, kRelative,
        false}},
      {"invnormright",
       {[](const V& a, DecimalNumber* r) { return StaInvNormValue(kStaTailRight, a[0], a[1], a[2], r); }, kRelative,
        false}},
      {"invnormcentral",
       {[](const V& a, DecimalNumber* r) {
          // The central case goes through the record interface, since it has two bounds. The table
          // gives area, sigma and mu in that order, and x1 is the bound compared.
          StatNormalParams record = {};
          record.tail = kStaTailCentral;
          record.area = a[0];
          record.sigma = a[1];
          record.mu = a[2];
          // The code is returned along with x1 whatever it is; RunTable tests it before it looks
          // at the value.
          const uint16_t code = StaInvNormCD(0, &record);
          *r = record.x1;
          return code;
        },
        kRelative, false}},
      {"chipdf", {[](const V& a, DecimalNumber* r) { return StaChiPDValue(a[0], a[1], r); }, kRelative, true}},
      {"chicd",
       {[](const V& a, DecimalNumber* r) { return StaChiCDValue(a[0], a[1], a[2], r); }, kRelative, true,
        kDifferenceAbsolute}},
      {"invchi", {[](const V& a, DecimalNumber* r) { return StaInvChiCD(a[0], a[1], r); }, kRelative, false}},
      {"tpdf", {[](const V& a, DecimalNumber* r) { return StaTPDValue(a[0], a[1], r); }, kRelative, true}},
      {"ttail",
       {[](const V& a, DecimalNumber* r) { return StaTUpperTail(a[0], a[1], r); }, kRelative, false,
        kDifferenceAbsolute}},
      {"tcd",
       {[](const V& a, DecimalNumber* r) { return StaTCDValue(a[0], a[1], a[2], r); }, kRelative, true,
        kDifferenceAbsolute}},
      {"invt",
       {[](const V& a, DecimalNumber* r) { return StaInvTCD(a[0], a[1], r); }, kRelative, false}},
      // Far out, near 1, with large degrees of freedom: relative accuracy all the way, against
      // quantiles refined on tails of 40 digits.
      {"invchitail", {[](const V& a, DecimalNumber* r) { return StaInvChiCD(a[0], a[1], r); }, kRelative, false, 0, true}},
      {"invttail", {[](const V& a, DecimalNumber* r) { return StaInvTCD(a[0], a[1], r); }, kRelative, false, 0, true}},
      {"invftail",
       {[](const V& a, DecimalNumber* r) { return StaInvFCD(a[0], a[1], a[2], r); }, kRelative, false, 0, true}},
      {"ttailrel",
       {[](const V& a, DecimalNumber* r) { return StaTUpperTail(a[0], a[1], r); }, kRelative, false, 0, true}},
      {"tcdrel",
       {[](const V& a, DecimalNumber* r) { return StaTCDValue(a[0], a[1], a[2], r); }, kRelative, true, 0, true}},
      {"tcrit",
       {[](const V& a, DecimalNumber* r) {
          // The table gives the level and then the degrees of freedom; of the critical values the
          // upper one is compared.
          StatTParams record = {};
          record.level = a[0];
          record.df = a[1];
          const uint16_t code = StaTCriticalValues(0, &record);
          *r = record.tUpper;
          return code;
        },
        kRelative, false}},
      {"fpdf", {[](const V& a, DecimalNumber* r) { return StaFPDValue(a[0], a[1], a[2], r); }, kRelative, true}},
      {"fcd",
       {[](const V& a, DecimalNumber* r) { return StaFCDValue(a[0], a[1], a[2], a[3], r); }, kRelative, true,
        kDifferenceAbsolute}},
      {"invf",
       {[](const V& a, DecimalNumber* r) { return StaInvFCD(a[0], a[1], a[2], r); }, kRelative, false}},
      {"binompdf", {[](const V& a, DecimalNumber* r) { return StaBinomialPDValue(a[0], a[1], a[2], r); }, kRelative, true}},
      {"binomcd",
       {[](const V& a, DecimalNumber* r) { return StaBinomialCD(nullptr, a[0], a[1], a[2], r); }, kRelative, true,
        kDifferenceAbsolute}},
      {"binomcdsum",
       {[](const V& a, DecimalNumber* r) { return StaBinomialCD(&a[0], a[1], a[2], a[3], r); }, kRelative, true,
        kDifferenceAbsolute}},
      {"invbinom", {[](const V& a, DecimalNumber* r) { return StaInvBinomialCD(a[0], a[1], a[2], r); }, 0, false}},
      {"poissonpdf", {[](const V& a, DecimalNumber* r) { return StaPoissonPDValue(a[0], a[1], r); }, kRelative, true}},
      {"poissoncd",
       {[](const V& a, DecimalNumber* r) { return StaPoissonCD(nullptr, a[0], a[1], r); }, kRelative, true,
        kDifferenceAbsolute}},
      {"poissoncdsum",
       {[](const V& a, DecimalNumber* r) { return StaPoissonCD(&a[0], a[1], a[2], r); }, kRelative, true,
        kDifferenceAbsolute}},
      {"invpoisson", {[](const V& a, DecimalNumber* r) { return StaInvPoissonCD(a[0], a[1], r); }, 0, false}},
      {"geopdf", {[](const V& a, DecimalNumber* r) { return StaGeoPDValue(a[0], a[1], r); }, kRelative, true}},
      {"geocd",
       {[](const V& a, DecimalNumber* r) { return StaGeoCD(nullptr, a[0], a[1], r); }, kRelative, true,
        kDifferenceAbsolute}},
      {"geocdsum",
       {[](const V& a, DecimalNumber* r) { return StaGeoCD(&a[0], a[1], a[2], r); }, kRelative, true,
        kDifferenceAbsolute}},
      {"invgeo", {[](const V& a, DecimalNumber* r) { return StaInvGeoCD(a[0], a[1], r); }, 0, false}},
      {"hyperpdf",
       {[](const V& a, DecimalNumber* r) { return StaHypergeoPD(a[0], a[1], a[2], a[3], r); }, kRelative, true}},
      {"hypercd",
       {[](const V& a, DecimalNumber* r) { return StaHypergeoCD(&a[0], a[1], a[2], a[3], a[4], r); }, kRelative, true,
        kDifferenceAbsolute}},
      {"invhyper",
       {[](const V& a, DecimalNumber* r) { return StaInvHypergeoCD(a[0], a[1], a[2], a[3], r); }, 0, false}},
  };
  return functions;
}

// The parameter is the backend, so each table is run once on the built-in code and once on the
// handheld's routines.
class ReferenceTest : public ::testing::TestWithParam<int> {
 protected:
  // The reset gives a known start; for the built-in parameter it is the whole set-up.
  void SetUp() override {
    BcdResetBackend();
    if (GetParam() == kBcdBackendHandheld) BcdSelectBackend(kBcdBackendHandheld);
  }
  // The selection is global and would otherwise carry over into the next test of the program.
  void TearDown() override { BcdResetBackend(); }

  // Reads a table and checks its rows in order. An unknown function or a nonzero code ends the
  // table at that row, whereas a value out of tolerance is recorded and the loop goes on.
  void RunTable(const std::string& name) {
    // Floor under the relative bound: for an expected 1e-20 the relative part is just 5e-31, and
    // this term decides. Entries marked relativeOnly do without it.
    const double backendAbsolute = 1e-14;
    // The handheld routines run in the processor interpreter, some hundred times slower than
    // the built-in code: they check an evenly spread eighth of the rows, the built-in code all.
    const int stride = GetParam() == kBcdBackendHandheld ? 8 : 1;
    int index = 0;
    int checked = 0;
    for (const Row& row : ReadTable(name)) {
      // Counts rows of whatever function, so the handheld takes rows 0, 8, 16 and so on of the
      // file as a whole, and a function with few rows may be passed over there.
      if (index++ % stride != 0) continue;
      const auto found = Functions().find(row.function);
      // Tested before found is dereferenced, so a name missing from the map fails with its text.
      ASSERT_NE(found, Functions().end()) << row.function;
      std::vector<DecimalNumber> arguments;
      // Conversion happens under the backend selected in SetUp.
      for (const std::string& text : row.arguments) arguments.push_back(StaConstant(text.c_str()));
      DecimalNumber result;
      const uint16_t code = found->second.evaluate(arguments, &result);
      const std::string where = name + ":" + std::to_string(row.line) + " " + row.function;
      // The result is read below only if the kernel reported success.
      ASSERT_EQ(code, 0) << where;
      const double got = BcdToDouble(&result);
      // A finished kernel result below 1e-99 in size must be exactly 0: an expected 1e-120 accepts
      // no other value. Functions without the flag go through the tolerance instead.
      if (found->second.kernelResult && std::fabs(row.expected) < 1e-99) {
        EXPECT_EQ(got, 0.0) << where;
      } else {
        const double absolute = found->second.relativeOnly ? 0 : backendAbsolute + found->second.absolute;
        // For normcd with an expected 0.5 the bound is 2.5e-11 + 1e-14 + 2e-12, about 2.7e-11; for
        // a relativeOnly entry it would be 2.5e-11.
        EXPECT_NEAR(got, row.expected, found->second.relative * std::fabs(row.expected) + absolute) << where;
      }
      ++checked;
    }
    // Integer division: the built-in run must check more than 100 rows, the handheld run more than
    // 12, which takes at least 97 rows in the table.
    EXPECT_GT(checked, 100 / stride);
  }
};

TEST_P(ReferenceTest, SpecialFunctions) { RunTable("special_functions.txt"); }
TEST_P(ReferenceTest, NormalDistribution) { RunTable("normal.txt"); }
TEST_P(ReferenceTest, ChiSquareTAndF) { RunTable("chi_t_f.txt"); }
TEST_P(ReferenceTest, DiscreteDistributions) { RunTable("discrete.txt"); }
TEST_P(ReferenceTest, InverseTails) { RunTable("inverse_tails.txt"); }
// A failed ASSERT leaves RunTable alone, so the second table runs even if the first was cut short.
TEST_P(ReferenceTest, ChiSquareTAndFOnMoreSeeds) {
  RunTable("chi_t_f_more.txt");
  RunTable("chi_t_f_more2.txt");
}
TEST_P(ReferenceTest, DiscreteDistributionsOnMoreSeeds) {
  RunTable("discrete_more.txt");
  RunTable("discrete_more2.txt");
}

// Names the two runs Builtin and Handheld; gtest needs these names to be distinct and free of
// punctuation.
INSTANTIATE_TEST_SUITE_P(Backends, ReferenceTest, ::testing::Values(kBcdBackendBuiltin, kBcdBackendHandheld),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == kBcdBackendBuiltin ? std::string("Builtin") : std::string("Handheld");
                         });

}}  // namespace
