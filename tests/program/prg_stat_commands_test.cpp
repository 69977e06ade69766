// The distribution commands run as program statements with the real kernels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cas/core/app_entry.h"
#include "numtext/decimal_builtin.h"
#include "numtext/prgtext.h"
#include "program/prg_commands.h"
#include "program/prg_run.h"
#include "program/prg_run_state.h"
#include "program/prg_stat_services.h"
#include "program_store_fixture.h"
#include "test_data.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/system_vars.h"

namespace { inline namespace TLX_UNITY_ID {

// Each code is a two-byte character that forms the whole name of a result variable in "system".
// Result splits it high byte first, so 0xE49C is looked up as the bytes E4 9C.
constexpr uint16_t kProbCode = 0xE49C;
constexpr uint16_t kXInvCode = 0xE4DE;
constexpr uint16_t kX1InvNCode = 0xE4C9;
constexpr uint16_t kX2InvNCode = 0xE4CA;
constexpr uint16_t kZLowerCode = 0xE4C7;

// Fixture that writes a statement as program source, tokenizes and runs it, then reads the outcome
// back from the variable store. Results are one-character variables in "system"; "STATCALC" beside
// them holds two words, the kind of the last calculation and a second value describing its form. A
// refused command is expected to remove the results but to leave "STATCALC" as it was, so tests
// take a copy of it before provoking errors.
class PrgStatCommandsTest : public ProgramStoreTest {
 protected:
  // The base fixture goes first because the variables written here need its store. "lo" and "hi"
  // hold minus and plus infinity as plain numbers (type 1), which lets a program text name an open
  // boundary.
  void SetUp() override {
    ProgramStoreTest::SetUp();
    PrgResetRunState();
    result_.assign(kPrgResultBufferSize, 0);
    DecimalNumber minus, plus;
    BcdSetMinusInfinity(&minus);
    BcdSetPlusInfinity(&plus);
    ASSERT_EQ(McsWriteVariable("main", "lo", 1, sizeof minus, &minus), kMcsOk);
    ASSERT_EQ(McsWriteVariable("main", "hi", 1, sizeof plus, &plus), kMcsOk);
  }
  // This runs even when a test stopped at a failed ASSERT, so kernels or hooks replaced by one
  // test do not reach the next one.
  void TearDown() override {
    InstallHandheldSoftware();  // puts back tables a test emptied
    ProgramStoreTest::TearDown();
  }
  // Runs body as a program: 106 when it completes.
  int Run(const std::string& body) {
    WriteSource("main", "p", body);
    int unchanged = 0;
    // A tokenizer error is moved above 1000 so that it cannot pass for an expected run code:
    // tokenizer error 2 comes back as 1002, while a plain 2 comes from running the program.
    if (int c = PrgTokenizeVariable("main", "p", &unchanged)) return 1000 + c;
    int line = 0;
    const int code = PrgRunProgram("main", "p", result_.data(), &line);
    // Work variables must be gone from "@APLWORK" after failed runs as well as completed ones. The
    // check sits here so that each test using Run makes it for its refusals too.
    for (const char* name : {"prg_kADR", "prg_kCTR", "prg_k1", "prg_k2", "prg_k3", "prg_k4", "stmp"})
      EXPECT_NE(McsFindVariable("@APLWORK", name), kMcsOk) << name << " left by " << body;
    return code;
  }
  // Returns false when the variable is missing or is not a plain 12-byte number of type 1, and
  // then leaves *value untouched. Tests use a false answer to show that a result was cleared.
  static bool Result(uint16_t code, double* value) {
    const char name[3] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF), 0};
    uint8_t* data = nullptr;
    uint32_t size = 0;
    uint8_t type = 0;
    if (McsFindVariable("system", name, &type, nullptr, &data, &size) != kMcsOk || type != 1 || size != 12)
      return false;
    DecimalNumber x;
    // Copied rather than cast, since the store hands out a byte pointer with no promise of
    // alignment.
    std::memcpy(&x, data, sizeof x);
    *value = BcdToDouble(&x);
    return true;
  }
  static double Prob() {
    // NAN makes a missing result fail twice: the EXPECT_TRUE reports it, and the caller's
    // comparison with NAN cannot succeed either.
    double v = NAN;
    EXPECT_TRUE(Result(kProbCode, &v));
    return v;
  }
  // "STATCALC" as kind and second value; 0, 0 when missing.
  static std::pair<uint32_t, uint32_t> StatCalc() {
    // No expected kind is 0, so the pair 0, 0 for a missing or wrongly sized variable cannot match
    // an expected pair.
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (McsFindVariable("system", "STATCALC", nullptr, nullptr, &data, &size) != kMcsOk || size != 8) return {0, 0};
    uint32_t w[2];
    std::memcpy(w, data, 8);
    return {w[0], w[1]};
  }
  std::vector<uint8_t> result_;
};

TEST_F(PrgStatCommandsTest, DensitiesAndCumulativesStoreProbAndKind) {
  // The boundaries come first and the parameters last. With one boundary the discrete cumulatives
  // start at 0: BinomialCD 5,10,0.5 is 0.623046875, and a lower boundary of 2 takes off P(0) +
  // P(1) = 11/1024, leaving 0.6123046875. For hypergeoPD 1,2,3,6 the value is 3 * 3 / 15 = 0.6.
  const struct {
    const char* body;
    double prob;
    uint32_t kind;
  } rows[] = {
      {"NormPD 0,1,0", 0.3989422804, 118},      {"NormCD lo,hi,1,0", 1.0, 119},
      {"NormCD -1,1,1,0", 0.6826894921, 119},   {"TPD 0,1", 0.3183098862, 121},
      {"TCD 0,hi,5", 0.5, 122},                 {"ChiPD 2,2", 0.1839397206, 124},
      {"ChiCD 0,2,2", 0.6321205588, 125},       {"FPD 1,2,2", 0.25, 126},
      {"FCD 0,1,2,2", 0.5, 127},                {"BinomialPD 5,10,0.5", 0.24609375, 128},
      {"BinomialCD 5,10,0.5", 0.623046875, 129}, {"BinomialCD 2,5,10,0.5", 0.6123046875, 129},
      {"PoissonPD 2,3", 0.2240418077, 130},     {"PoissonCD 2,3", 0.4231900811, 131},
      {"PoissonCD 0,2,3", 0.4231900811, 131},   {"GeoPD 2,0.5", 0.25, 132},
      {"GeoCD 3,0.5", 0.875, 133},              {"GeoCD 0,3,0.5", 0.875, 133},
      {"hypergeoPD 1,2,3,6", 0.6, 140},         {"hypergeoCD 0,1,2,3,6", 0.8, 141},
  };
  for (const auto& row : rows) {
    ASSERT_EQ(Run(row.body), 106) << row.body;
    EXPECT_NEAR(Prob(), row.prob, 1e-9) << row.body;
    EXPECT_EQ(StatCalc(), std::make_pair(row.kind, 1u)) << row.body;
  }
  // A deviation other than 1 shows the argument order: the deviation 2 precedes the mean 0, so the
  // standardised lower boundary is (-1 - 0) / 2 = -0.5.
  double z = 0;
  ASSERT_EQ(Run("NormCD -1,2,2,0"), 106);
  ASSERT_TRUE(Result(kZLowerCode, &z));
  EXPECT_NEAR(z, -0.5, 1e-12);
}

TEST_F(PrgStatCommandsTest, InversesStoreXInvAndInvNormItsBoundaries) {
  // The discrete inverses give the smallest x whose cumulative reaches the probability: for 10
  // trials at 0.5, P(X <= 4) is 0.377 and P(X <= 5) is 0.623, so the answer is 5. At probability
  // 0.5 both tails of the continuous distributions give the same point, as in InvChiCD 0.5,2 = 2
  // ln 2. InvGeoCD and invHypergeoCD share kind 139.
  const struct {
    const char* body;
    double x;
    uint32_t kind;
  } rows[] = {
      {"InvChiCD 0.5,2", 1.386294361, 134},   {"InvTCD 0.5,3", 0, 135},         {"InvFCD 0.5,2,2", 1, 136},
      {"InvBinomialCD 0.5,10,0.5", 5, 137},  {"InvPoissonCD 0.5,3", 3, 138},   {"InvGeoCD 0.5,0.5", 1, 139},
      {"invHypergeoCD 0.5,2,3,6", 1, 139},
  };
  for (const auto& row : rows) {
    ASSERT_EQ(Run(row.body), 106) << row.body;
    double x = NAN;
    ASSERT_TRUE(Result(kXInvCode, &x)) << row.body;
    EXPECT_NEAR(x, row.x, 1e-8) << row.body;
    EXPECT_EQ(StatCalc(), std::make_pair(row.kind, 1u)) << row.body;
  }
  double x1 = 0, x2 = 0;
  // "C" asks for a central area: 0.9 leaves 0.05 in each tail, hence boundaries at -1.6449 and
  // 1.6449. The tail letter also shows in the second word of "STATCALC", 33 here and 17 for the
  // right tail below.
  ASSERT_EQ(Run("InvNormCD \"C\",0.9,1,0"), 106);
  ASSERT_TRUE(Result(kX1InvNCode, &x1));
  ASSERT_TRUE(Result(kX2InvNCode, &x2));
  EXPECT_NEAR(x1, -1.644853627, 1e-8);
  EXPECT_NEAR(x2, 1.644853627, 1e-8);
  EXPECT_EQ(StatCalc(), std::make_pair(120u, 33u));
  // A lower-case letter is accepted too. A right tail of 0.1 has one boundary, so the upper
  // boundary left by the central run above must have been removed.
  ASSERT_EQ(Run("InvNorm \"r\",0.1,1,0"), 106);
  ASSERT_TRUE(Result(kX1InvNCode, &x1));
  EXPECT_NEAR(x1, 1.281551566, 1e-8);
  EXPECT_FALSE(Result(kX2InvNCode, &x2));
  EXPECT_EQ(StatCalc(), std::make_pair(120u, 17u));
  // The tail must be a quoted string; a bare C is a syntax error, 2.
  EXPECT_EQ(Run("InvNormCD C,0.9,1,0"), 2);
}

TEST_F(PrgStatCommandsTest, RefusalsAndKernelErrorsLeaveNoResults) {
  // Completes once so that there is a Prob to clear and a "STATCALC" to keep.
  ASSERT_EQ(Run("NormPD 0,1,0"), 106);
  const auto before = StatCalc();
  // 43 answers an argument of the wrong sort, such as an infinite point, infinite degrees of
  // freedom or a list in place of a number. A trailing comma is 2, a lower boundary of 2 above an
  // upper one of 1 is 16, and a negative deviation is 53.
  const struct {
    const char* body;
    int code;
  } rows[] = {
      {"NormPD hi,1,0", 43}, {"TPD 1,", 2},           {"NormPD 0,-1,0", 53},
      {"NormCD 2,1,1,0", 16}, {"ChiCD 0,1,lo", 43},   {"BinomialPD {1},2,0.5", 43},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Run(row.body), row.code) << row.body;
    double v = 0;
    EXPECT_FALSE(Result(kProbCode, &v)) << row.body;
    EXPECT_NE(McsFindVariable("system", "STATANS"), kMcsOk) << row.body;
    EXPECT_EQ(StatCalc(), before) << row.body;
  }
}

// Counts the token table keeps out of stored programs, given to the handlers
// directly: too few or one too many numbers are 45, and they too clear.
TEST_F(PrgStatCommandsTest, ArgumentCountsReachingTheHandlers) {
  // PrgPoissonCD takes two or three numbers, so both one and four are refused. An empty text is 2
  // rather than 45, unlike a tail string with nothing after it.
  const struct {
    int (*handler)(const char**);
    const char* text;
    int code;
  } rows[] = {{PrgNormPD, "1,2", 45},        {PrgNormPD, "1,2,3,4", 45}, {PrgPoissonCD, "1,2,3,4", 45},
              {PrgPoissonCD, "1", 45},       {PrgInvNorm, "\"C\"", 45}, {PrgInvNorm, "", 2},
              {PrgHypergeoCD, "1,2,3,4,5,6", 45}};
  for (const auto& row : rows) {
    // Run again for each row so that a stored Prob is present when the handler is called; the
    // check below then proves that the refusal removed it.
    ASSERT_EQ(Run("NormPD 0,1,0"), 106);
    const std::string s = std::string(row.text) + '\0';
    // The handler takes the address of the text pointer, so it gets a separate variable, and s has
    // to outlive the call. Handlers called this way return their own code and not the 106 of a
    // completed program.
    const char* p = s.c_str();
    EXPECT_EQ(row.handler(&p), row.code) << row.text;
    double v = 0;
    EXPECT_FALSE(Result(kProbCode, &v)) << row.text;
    EXPECT_EQ(StatCalc(), std::make_pair(118u, 1u)) << row.text;
  }
}

TEST_F(PrgStatCommandsTest, AnEntryNotInstalledAnswers104) {
  PrgSetStatKernels(PrgStatKernels{});
  EXPECT_EQ(Run("NormPD 0,1,0"), 104);
  // Puts the kernels back before the hooks are emptied, so the second 104 can come from the
  // missing hooks alone.
  InstallHandheldSoftware();
  PrgSetStatHooks(PrgStatHooks{});
  EXPECT_EQ(Run("GeoPD 2,0.5"), 104);
}

TEST_F(PrgStatCommandsTest, ProportionTestsAndIntervals) {
  // For OnePropZTest the estimate is 60/100 = 0.6 and z = (0.6 - 0.5) / sqrt(0.25/100) = 2. For
  // the two samples the pooled proportion is 75/200 = 0.375. The condition bytes EE 11 give the
  // two-sided test, whose probability 0.02846 is twice that of "<". In the second word ">" adds
  // 0x100, "<" adds 0x200 and the two-sided condition nothing.
  const struct {
    const char* body;
    std::vector<std::pair<uint16_t, double>> results;
    uint32_t kind, second;
  } rows[] = {
      {"OnePropZTest \">\",0.5,60,100",
       {{0xE49D, 2}, {kProbCode, 0.022750131948179195}, {0xE4A5, 0.6}, {0xE476, 100}}, 102, 0x101},
      {"TwoPropZTest \"\xEE\x11\",30,100,45,100",
       {{0xE49D, -2.1908902300206647}, {kProbCode, 0.02845973691631055}, {0xE4A6, 0.3}, {0xE4A7, 0.45},
        {0xE4A5, 0.375}, {0xE4A3, 100}, {0xE4A4, 100}},
       103, 1},
      {"TwoPropZTest \"<\",30,100,45,100", {{kProbCode, 0.014229868458155275}}, 103, 0x201},
      {"OnePropZInt 0.95,60,100", {{0xE4C0, 0.5039817664728938}, {0xE4C1, 0.6960182335271061}, {0xE4A5, 0.6}},
       114, 1},
      {"TwoPropZInt 0.95,30,100,45,100",
       {{0xE4C0, -0.2825695066924352}, {0xE4C1, -0.0174304933075648}, {0xE4A3, 100}, {0xE4A4, 100}}, 115, 1},
  };
  for (const auto& row : rows) {
    ASSERT_EQ(Run(row.body), 106) << row.body;
    for (const auto& [code, want] : row.results) {
      double got = NAN;
      ASSERT_TRUE(Result(code, &got)) << row.body << " " << std::hex << code;
      // A relative tolerance suits results from 0.01 to 100 alike; the small absolute part keeps
      // it above zero for values near 0.
      EXPECT_NEAR(got, want, 1e-9 * std::fabs(want) + 1e-12) << row.body << " " << std::hex << code;
    }
    EXPECT_EQ(StatCalc(), std::make_pair(row.kind, row.second)) << row.body;
    // Only OnePropZTest keeps its hypothesised proportion in "STATANS".
    EXPECT_EQ(McsFindVariable("system", "STATANS") == kMcsOk, row.kind == 102) << row.body;
  }
  // A condition without its quotes or as two characters, a sixth number, a
  // kernel's refusal: no result stays and "STATCALC" is as it was.
  const struct {
    const char* body;
    int code;
  } refusals[] = {{"OnePropZTest >,0.5,60,100", 2}, {"OnePropZTest \"<=\",0.5,60,100", 2},
                  {"OnePropZTest \">\",0.5,160,100", 53}, {"OnePropZInt 1.5,60,100", 53}};
  // The last completed command was an interval, so its lower boundary 0xE4C0 is still stored here.
  // The first refusal must clear it although OnePropZTest is a different command.
  const auto before = StatCalc();
  for (const auto& row : refusals) {
    EXPECT_EQ(Run(row.body), row.code) << row.body;
    double v = 0;
    EXPECT_FALSE(Result(kProbCode, &v)) << row.body;
    EXPECT_FALSE(Result(0xE4C0, &v)) << row.body;
    EXPECT_NE(McsFindVariable("system", "STATANS"), kMcsOk) << row.body;
    EXPECT_EQ(StatCalc(), before) << row.body;
  }
  // The interval takes five numbers: the level, then a count and a size for each sample. One more
  // is 8 and one fewer is 45.
  const std::string six = std::string("0.95,1,2,3,4,5") + '\0';
  const char* p = six.c_str();
  EXPECT_EQ(PrgTwoPropZInt(&p), 8);
  const std::string four = std::string("0.95,1,2,3") + '\0';
  p = four.c_str();
  EXPECT_EQ(PrgTwoPropZInt(&p), 45);
}

TEST_F(PrgStatCommandsTest, MultiSortReordersTheOtherListsWithTheFirst) {
  // The lists are made by the program itself, then sorted.
  const auto list = [](const char* name) {
    std::vector<double> values;
    uint32_t count = 0;
    if (McsGetListLength("main", name, &count) != kMcsOk) return values;
    for (uint32_t i = 0; i < count; ++i) {
      // Program stores keep exact numbers as stored expressions.
      uint32_t size = 0;
      uint8_t* data = nullptr;
      uint8_t type = 0;
      if (McsGetListElement("main", name, i, &size, &data, &type) != kMcsOk) break;
      ComplexDecimal z{};
      const uint8_t* stored = data;
      // Type 1 is already a decimal number; other elements go through the evaluator. That takes
      // the address of the pointer, which is why it is given the copy in stored and not data
      // itself.
      if (type == 1) {
        std::memcpy(&z.re, data, sizeof z.re);
      } else if (CasApiEvalStoredToNumber(&stored, &z, 0) != 0) {
        break;
      }
      values.push_back(BcdToDouble(&z.re));
    }
    return values;
  };
  // The bytes EE 0F store the value on their left in the name on their right, and a colon
  // separates statements. Since each program begins with these assignments, every sort starts from
  // the same unsorted lists.
  const std::string make = "{3,1,2}\xEE\x0Fla:{30,10,20}\xEE\x0Flb:{7,8,9}\xEE\x0Flc:";
  ASSERT_EQ(Run(make + "MultiSortA la,lb"), 106);
  EXPECT_EQ(list("la"), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(list("lb"), (std::vector<double>{10, 20, 30}));
  // The other lists follow the first: la goes from 3,1,2 to 3,2,1, so lc goes from 7,8,9 to 7,9,8.
  // The keys in la decide the order, and the values in lc are never compared.
  ASSERT_EQ(Run(make + "MultiSortD la,lb,lc"), 106);
  EXPECT_EQ(list("la"), (std::vector<double>{3, 2, 1}));
  EXPECT_EQ(list("lc"), (std::vector<double>{7, 9, 8}));
  const struct {
    const char* body;
    int code;
  } refusals[] = {{"MultiSortA la,la", 8}, {"MultiSortA la,nosuch", 65}, {"MultiSortA la,", 2}};
  // Naming a list twice is 8, a missing list 65 and a trailing comma 2. In each case la must still
  // be in the order the program gave it, which shows that nothing was moved before the refusal.
  for (const auto& row : refusals) {
    EXPECT_EQ(Run(make + row.body), row.code) << row.body;
    EXPECT_EQ(list("la"), (std::vector<double>{3, 1, 2})) << row.body;
  }
  // Seven lists, which the token table keeps out of stored programs.
  const std::string seven = std::string("la,lb,lc,la,lb,lc,la") + '\0';
  const char* p = seven.c_str();
  EXPECT_EQ(PrgMultiSortA(&p), 45);
}

// Random valid statements of every distribution command against SciPy
// (tools/stat_program_reference.py, fixed seed): a wrong argument order or a
// wrong result name shows at once. Discrete inverses must match exactly.
TEST_F(PrgStatCommandsTest, DistributionsAgreeWithSciPy) {
  // Each data line has four tab-separated fields: the statement, the name of the result to read,
  // the expected value and the comparison mode. Empty lines and lines starting with # are skipped.
  const auto path = std::filesystem::path(TLX_TEST_DATA).parent_path() / "stat_distribution_cases.tsv";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  const std::pair<const char*, uint16_t> names[] = {{"prob", kProbCode}, {"xInv", kXInvCode}, {"x1InvN", kX1InvNCode}};
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string statement, result, expected, mode;
    ASSERT_TRUE(std::getline(fields, statement, '\t') && std::getline(fields, result, '\t') &&
                std::getline(fields, expected, '\t') && std::getline(fields, mode, '\t'))
        << line;
    // Zero marks a result name missing from the table above, which then fails the test at this
    // line instead of reading some other variable.
    uint16_t code = 0;
    for (const auto& [name, c] : names)
      if (result == name) code = c;
    ASSERT_NE(code, 0) << line;
    ASSERT_EQ(Run(statement), 106) << statement;
    double got = NAN;
    ASSERT_TRUE(Result(code, &got)) << statement;
    const double want = std::stod(expected);
    if (mode == "exact") {
      EXPECT_EQ(got, want) << statement;
    } else {
      // The kernels' own tolerances: t tails through the incomplete beta
      // function 2E-9, the t quantile found on such a tail 1E-7, the rest 5E-10.
      const bool tQuantile = statement.rfind("InvTCD", 0) == 0;
      const bool tTail = statement.rfind("TCD", 0) == 0;
      const double relative = tQuantile ? 1e-7 : tTail ? 2e-9 : 5e-10;
      EXPECT_NEAR(got, want, relative * std::fabs(want) + 1e-12) << statement;
    }
    ++rows;
  }
  // Guards against an empty or shortened data file, with which the loop would pass while checking
  // little or nothing.
  EXPECT_GT(rows, 300);
}

// The one-sample tests and intervals on a list the program stored (its
// elements are stored expressions, so the kernels read a numeric copy) and
// on summary values; the list form keeps the sample deviation as well.
TEST_F(PrgStatCommandsTest, OneSampleCommandsOnListsAndSummaries) {
  // The literal is split before f because a hex escape swallows each hex digit that follows it:
  // \x0F directly followed by f would be read as one longer escape. The l after the first \x0F is
  // no hex digit and needs no split.
  const std::string make = "{1,2,3,4,5}\xEE\x0Fl:{1,1,1,1,2}\xEE\x0F" "f:";
  // The squared deviations of 1 to 5 from their mean 3 add up to 10, so the sample deviation is
  // sqrt(10/4).
  const double sx = 1.5811388300841898;
  // The z rows follow from mean 3, deviation 1 and 5 values: z = 3 * sqrt(5) = 6.708. With the
  // frequencies f the 5 counts twice, giving size 6 and mean 20/6; a frequency of plain 1 changes
  // nothing. The low part of the second word is 2 for lists and 1 for summary values. absent names
  // results that the row must not leave, including those of the row before it.
  const struct {
    const char* body;
    std::vector<std::pair<uint16_t, double>> results;
    std::vector<uint16_t> absent;
    uint32_t kind, second;
  } rows[] = {
      {"OneSampleZTest \">\",0,1,l",
       {{0xE49D, 6.708203932499369}, {kProbCode, 9.851722355899574e-12}, {0xE477, 3}, {0xE47B, sx},
        {0xE476, 5}, {0xE4E1, sx}},
       {}, 100, 0x102},
      {"OneSampleZTest \"\xEE\x11\",0,1,3,5",
       {{0xE49D, 6.708203932499369}, {kProbCode, 1.970344471179915e-11}, {0xE477, 3}, {0xE476, 5}},
       {0xE47B, 0xE4E1}, 100, 1},
      {"OneSampleZTest \"<\",0,1,l,f", {{0xE477, 3.3333333333333335}, {0xE476, 6}}, {}, 100, 0x202},
      {"OneSampleZTest \"<\",0,1,l,1", {{0xE477, 3}, {0xE476, 5}}, {}, 100, 0x202},
      {"OneSampleTTest \"<\",2,l",
       {{0xE4A8, 1.414213562373095}, {kProbCode, 0.8849001794597504}, {0xE477, 3}, {0xE47B, sx}, {0xE476, 5},
        {0xE4E1, sx}},
       {}, 104, 0x202},
      {"OneSampleTTest \">\",2,3,1.5811388300841898,5",
       {{0xE4A8, 1.414213562373095}, {kProbCode, 0.11509982054024959}, {0xE47B, sx}, {0xE476, 5}}, {}, 104, 0x101},
      {"OneSampleZInt 0.95,1,l",
       {{0xE4C0, 2.1234774594234187}, {0xE4C1, 3.8765225405765813}, {0xE47B, sx}, {0xE477, 3}, {0xE476, 5}},
       {}, 112, 2},
      {"OneSampleZInt 0.95,1,3,5", {{0xE4C0, 2.1234774594234187}, {0xE477, 3}, {0xE476, 5}}, {0xE47B, 0xE4E1}, 112,
       1},
      {"OneSampleTInt 0.95,l",
       {{0xE4C0, 1.0367568385224393}, {0xE4C1, 4.9632431614775605}, {0xE47B, sx}, {0xE4E1, sx}}, {}, 116, 2},
      {"OneSampleTInt 0.95,3,1.5811388300841898,5", {{0xE4C0, 1.0367568385224393}, {0xE476, 5}}, {}, 116, 1},
  };
  for (const auto& row : rows) {
    ASSERT_EQ(Run(make + row.body), 106) << row.body;
    for (const auto& [code, want] : row.results) {
      double got = NAN;
      ASSERT_TRUE(Result(code, &got)) << row.body << " " << std::hex << code;
      // The absolute part is far smaller than in the proportion test because probabilities near
      // 1e-11 are checked here; a floor of 1e-12 would let through an error of about a tenth of
      // such a value.
      EXPECT_NEAR(got, want, 1e-8 * std::fabs(want) + 1e-20) << row.body << " " << std::hex << code;
    }
    for (uint16_t code : row.absent) {
      double got = NAN;
      EXPECT_FALSE(Result(code, &got)) << row.body << " " << std::hex << code;
    }
    EXPECT_EQ(StatCalc(), std::make_pair(row.kind, row.second)) << row.body;
    // The tests keep their hypothesised mean in "STATANS", the intervals nothing.
    EXPECT_EQ(McsFindVariable("system", "STATANS") == kMcsOk, row.kind == 100 || row.kind == 104) << row.body;
  }
}

TEST_F(PrgStatCommandsTest, OneSampleCommandsRefuseBadArgumentsAndLists) {
  // ls is a list of texts, f a list of frequencies and num a plain number, which lets the rows put
  // the wrong sort of variable in the list's place.
  const std::string make =
      "{1,2,3,4,5}\xEE\x0Fl:{\"a\",\"b\"}\xEE\x0Fls:{1,1,1,1,1}\xEE\x0F" "f:3\xEE\x0Fnum:";
  ASSERT_EQ(Run(make + "OneSampleZTest \">\",0,1,l"), 106);
  const auto before = StatCalc();
  // The program keeps the texts of ls as stored expressions, which the list
  // reader evaluates and refuses as no number (27).
  const struct {
    const char* body;
    int code;
  } rows[] = {
      {"OneSampleZTest >,0,1,l", 2},         {"OneSampleZTest \">\",0,1,3", 45},
      {"OneSampleZTest \">\",0,1,l,2", 16},  {"OneSampleZTest \">\",0,1,ls", 27},
      {"OneSampleTTest \"<\",2,3,-1,5", 53}, {"OneSampleTTest \"<\",2,l,ls", 27},
      {"OneSampleZInt 0.95,1,3", 45},        {"OneSampleTInt 1.5,l", 53},
      {"OneSampleZTest \"<\",0,1,nosuch", 65},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Run(make + row.body), row.code) << row.body;
    double v = 0;
    // The casts give the three elements one type, without which the braced list has no deducible
    // element type for the loop.
    for (uint16_t code : {kProbCode, static_cast<uint16_t>(0xE4C0), static_cast<uint16_t>(0xE477)})
      EXPECT_FALSE(Result(code, &v)) << row.body << " " << std::hex << code;
    EXPECT_NE(McsFindVariable("system", "STATANS"), kMcsOk) << row.body;
    EXPECT_EQ(StatCalc(), before) << row.body;
  }
  // Counts the token table keeps out of stored programs, given to the
  // handlers directly: one argument past the form is 8, too few 45.
  const struct {
    int (*handler)(const char**);
    const char* text;
    int code;
  } counts[] = {{PrgOneSampleZTest, "\">\",0,1,3,5,6", 8}, {PrgOneSampleZTest, "\">\",0,1,l,1,2", 8},
                {PrgOneSampleZTest, "\">\",0,1", 45},      {PrgOneSampleTInt, "0.95,l,f,1", 8},
                {PrgOneSampleZTest, "\"<\",0,1,num,5,1", 8}};
  for (const auto& row : counts) {
    const std::string text = std::string(row.text) + '\0';
    const char* p = text.c_str();
    EXPECT_EQ(row.handler(&p), row.code) << row.text;
    EXPECT_EQ(StatCalc(), before) << row.text;
    // Run is bypassed here, so its check for leftover work variables has to be repeated for the
    // list copies.
    for (const char* name : {"prg_k1", "prg_k2"}) EXPECT_NE(McsFindVariable("@APLWORK", name), kMcsOk) << row.text;
  }
  // A number variable in the list's place chooses the summary values.
  ASSERT_EQ(Run(make + "OneSampleZTest \"<\",0,1,num,5"), 106);
  EXPECT_EQ(StatCalc(), std::make_pair(100u, 0x201u));
  // Without the list reader installed the list commands answer 104.
  PrgStatHooks hooks = PrgGetStatHooks();
  hooks.readList = nullptr;
  PrgSetStatHooks(hooks);
  EXPECT_EQ(Run(make + "OneSampleTInt 0.95,l"), 104);
}

// The two-sample tests and intervals: the lists l (mean 3) and m (mean 5),
// Welch's and the pooled deviation, and the same samples as summary values.
TEST_F(PrgStatCommandsTest, TwoSampleCommandsOnListsAndSummaries) {
  const std::string make = "{1,2,3,4,5}\xEE\x0Fl:{2,4,6,8}\xEE\x0Fm:";
  // The squared deviations are 10 for l and 20 for m, with 4 and 3 degrees of freedom: sx1 =
  // sqrt(10/4), sx2 = sqrt(20/3) and the pooled sp = sqrt(30/7).
  const double sx1 = 1.5811388300841898, sx2 = 2.581988897471611, sp = 2.0701966780270626;
  // The z rows give (3 - 5) / sqrt(1/5 + 4/4) = -1.8257. Without pooling, the t rows have the
  // fractional 4.749 degrees of freedom and must not store a pooled deviation; with On there are 5
  // + 4 - 2 = 7. For the t commands the second word adds 4 without pooling and 8 with it to the 1
  // for summary values or 2 for lists, so the interval with On on lists gives 10.
  const struct {
    const char* body;
    std::vector<std::pair<uint16_t, double>> results;
    std::vector<uint16_t> absent;
    uint32_t kind, second;
  } rows[] = {
      {"TwoSampleZTest \"<\",1,2,l,m",
       {{0xE49D, -1.8257418583505538}, {kProbCode, 0.033944577430914516}, {0xE49E, 3}, {0xE49F, 5},
        {0xE4A0, sx1}, {0xE4A1, sx2}, {0xE4A3, 5}, {0xE4A4, 4}, {0xE4E4, sx1}, {0xE4E5, sx2}},
       {}, 101, 0x202},
      {"TwoSampleZTest \"<\",1,2,3,5,5,4",
       {{0xE49D, -1.8257418583505538}, {kProbCode, 0.033944577430914516}, {0xE4A3, 5}, {0xE4A4, 4}},
       {0xE4A0, 0xE4E4}, 101, 0x201},
      {"TwoSampleZInt 0.95,1,2,l,m,1,1",
       {{0xE4C0, -4.147032972460588}, {0xE4C1, 0.14703297246058833}, {0xE4A0, sx1}, {0xE4A4, 4}}, {}, 113, 2},
      {"TwoSampleZInt 0.95,1,2,3,5,5,4", {{0xE4C0, -4.147032972460588}, {0xE49F, 5}}, {0xE4A1, 0xE4E5}, 113, 1},
      {"TwoSampleTTest \"\xEE\x11\",l,m",
       {{0xE4A8, -1.3587324409735149}, {0xE4A9, 4.749414519906325}, {0xE4A0, sx1}, {0xE4E5, sx2}},
       {0xE4A2, 0xE4E6}, 105, 6},
      {"TwoSampleTInt 0.95,l,m,1,1,On",
       {{0xE4C0, -5.283824989992425}, {0xE4C1, 1.283824989992425}, {0xE4A9, 7}, {0xE4E6, sp}}, {}, 117, 10},
      {"TwoSampleTInt 0.95,3,1.5811388300841898,5,5,2.581988897471611,4",
       {{0xE4A9, 4.749414519906325}, {0xE49F, 5}}, {0xE4A2}, 117, 5},
  };
  for (const auto& row : rows) {
    ASSERT_EQ(Run(make + row.body), 106) << row.body;
    for (const auto& [code, want] : row.results) {
      double got = NAN;
      ASSERT_TRUE(Result(code, &got)) << row.body << " " << std::hex << code;
      EXPECT_NEAR(got, want, 1e-8 * std::fabs(want) + 1e-20) << row.body << " " << std::hex << code;
    }
    for (uint16_t code : row.absent) {
      double got = NAN;
      EXPECT_FALSE(Result(code, &got)) << row.body << " " << std::hex << code;
    }
    EXPECT_EQ(StatCalc(), std::make_pair(row.kind, row.second)) << row.body;
  }
  // The pooled test given to the handler directly on the lists the program made.
  const struct {
    const char* text;
    uint32_t second;
  } pooled[] = {{"\">\",l,m,1,1,\xE8\xB9", 0x10A}, {"\">\",3,1.5811388300841898,5,5,2.581988897471611,4,\xE8\xB9", 0x109}};
  for (const auto& row : pooled) {
    const std::string text = std::string(row.text) + '\0';
    const char* p = text.c_str();
    // Called directly, a handler reports success as 0. The names l and m refer to the lists made
    // by the last program run in the loop above.
    ASSERT_EQ(PrgTwoSampleTTest(&p), 0) << row.text;
    for (const auto& [code, want] : std::vector<std::pair<uint16_t, double>>{
             {0xE4A8, -1.4401645996461911}, {0xE4A9, 7}, {0xE4A2, sp}, {0xE4E6, sp}, {0xE49E, 3}, {0xE4A1, sx2}}) {
      double got = NAN;
      ASSERT_TRUE(Result(code, &got)) << row.text << " " << std::hex << code;
      EXPECT_NEAR(got, want, 1e-8 * std::fabs(want)) << row.text << " " << std::hex << code;
    }
    EXPECT_EQ(StatCalc(), std::make_pair(105u, row.second)) << row.text;
    for (const char* name : {"prg_k1", "prg_k2"}) EXPECT_NE(McsFindVariable("@APLWORK", name), kMcsOk) << row.text;
  }
}

TEST_F(PrgStatCommandsTest, TwoSampleCommandsRefuseMixedFormsAndExtras) {
  const std::string make = "{1,2,3,4,5}\xEE\x0Fl:{2,4,6,8}\xEE\x0Fm:";
  ASSERT_EQ(Run(make + "TwoSampleZTest \"<\",1,2,l,m"), 106);
  const auto before = StatCalc();
  // Both samples must come in the same form; one list beside one set of summary values is 32. In
  // the t test the place after the two frequencies belongs to the pooling switch, so a number
  // there is 2, and a frequency of 2 is 16.
  const struct {
    const char* body;
    int code;
  } rows[] = {
      {"TwoSampleZTest \"<\",1,2,l,5", 32},        {"TwoSampleZTest \"<\",1,2,3,5,m,4", 32},
      {"TwoSampleZInt 0.95,1,2,l,5", 32},          {"TwoSampleTTest \"<\",l,m,1,1,1,1", 2},
      {"TwoSampleTTest \"<\",l,m,1,1,1", 2},       {"TwoSampleTInt 0.95,l,m,2", 16},
      {"TwoSampleTTest <,l,m", 2},
      {"TwoSampleTTest \"<\",l,nosuch", 65},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Run(make + row.body), row.code) << row.body;
    double v = 0;
    for (uint16_t code : {kProbCode, static_cast<uint16_t>(0xE4C0), static_cast<uint16_t>(0xE49E)})
      EXPECT_FALSE(Result(code, &v)) << row.body << " " << std::hex << code;
    EXPECT_EQ(StatCalc(), before) << row.body;
  }
  // An argument after the pooling switch is answered differently by the two forms: 2 after lists,
  // 8 after summary values.
  const struct {
    int (*handler)(const char**);
    const char* text;
    int code;
  } counts[] = {{PrgTwoSampleZTest, "\"<\",1,2,l", 45}, {PrgTwoSampleZTest, "\"<\",1,2,3,5,5", 45},
                {PrgTwoSampleZTest, "\"<\",1,2,3,5,5,4,1", 8}, {PrgTwoSampleZInt, "0.95,1,2,l,m,1,1,1", 8},
                {PrgTwoSampleTTest, "\"<\",l,m,1,1,\xE8\xB9,1", 2}, {PrgTwoSampleTTest, "\"<\",3,1,5,5,2,4,\xE8\xB9,1", 8}};
  for (const auto& row : counts) {
    const std::string text = std::string(row.text) + '\0';
    const char* p = text.c_str();
    EXPECT_EQ(row.handler(&p), row.code) << row.text;
    EXPECT_EQ(StatCalc(), before) << row.text;
  }
}

TEST_F(PrgStatCommandsTest, TwoSampleFTestOnListsAndSummaries) {
  const std::string make = "{1,2,3,4,5}\xEE\x0Fl:{2,4,6,8}\xEE\x0Fm:";
  const double sx1 = 1.5811388300841898, sx2 = 2.581988897471611, prob = 0.18350341907227397;
  // F is the ratio of the variances, 2.5 / (20/3) = 0.375, and "<" takes the lower tail of that
  // value with 4 and 3 degrees of freedom.
  ASSERT_EQ(Run(make + "TwoSampleFTest \"<\",l,m"), 106);
  for (const auto& [code, want] : std::vector<std::pair<uint16_t, double>>{
           {0xE4AD, 0.375}, {kProbCode, prob}, {0xE4A0, sx1}, {0xE4A1, sx2}, {0xE49E, 3}, {0xE49F, 5},
           {0xE4A3, 5}, {0xE4A4, 4}, {0xE4E4, sx1}, {0xE4E5, sx2}}) {
    double got = NAN;
    ASSERT_TRUE(Result(code, &got)) << std::hex << code;
    EXPECT_NEAR(got, want, 1e-8 * std::fabs(want)) << std::hex << code;
  }
  EXPECT_EQ(StatCalc(), std::make_pair(108u, 0x202u));
  // The summary form takes a deviation and a size for each sample and must reach the same
  // probability as the lists. It has no means to store, so those from the list run have to be
  // gone.
  ASSERT_EQ(Run(make + "TwoSampleFTest \"<\",1.5811388300841898,5,2.581988897471611,4"), 106);
  double got = NAN;
  ASSERT_TRUE(Result(kProbCode, &got));
  EXPECT_NEAR(got, prob, 1e-8 * prob);
  EXPECT_FALSE(Result(0xE49E, &got));  // no means without the lists
  ASSERT_TRUE(Result(0xE4E5, &got));
  EXPECT_NEAR(got, sx2, 1e-9);
  EXPECT_EQ(StatCalc(), std::make_pair(108u, 0x201u));
  const auto before = StatCalc();
  // The two samples may not mix a list with numbers, which is 32 whichever side the list is on; a
  // summary form without its last size is 45.
  for (const auto& [body, code] : std::vector<std::pair<const char*, int>>{
           {"TwoSampleFTest \"<\",l,3", 32}, {"TwoSampleFTest \"<\",1,5,m,4", 32},
           {"TwoSampleFTest \"<\",1,5,2", 45}}) {
    EXPECT_EQ(Run(make + body), code) << body;
    EXPECT_FALSE(Result(kProbCode, &got)) << body;
    EXPECT_EQ(StatCalc(), before) << body;
  }
  // Six arguments, which the token table keeps out of stored programs.
  for (const char* text : {"\"<\",l,m,1,1,1", "\"<\",1,5,2,4,1"}) {
    const std::string t = std::string(text) + '\0';
    const char* p = t.c_str();
    EXPECT_EQ(PrgTwoSampleFTest(&p), 8) << text;
    EXPECT_EQ(StatCalc(), before) << text;
  }
}

TEST_F(PrgStatCommandsTest, ChiGOFTestWritesItsContributions) {
  // The literal is split before e for the same reason as before f: e is a hex digit and would join
  // the escape.
  const std::string make = "{10,20,30}\xEE\x0Fo:{20,20,20}\xEE\x0F" "e:";
  // The contributions are 100/20, 0 and 100/20, so chi-square is 10; with 2 degrees of freedom the
  // upper tail is exp(-5) = 0.0067379. "Contrib" must hold one element for each category.
  ASSERT_EQ(Run(make + "ChiGOFTest o,e,2"), 106);
  for (const auto& [code, want] :
       std::vector<std::pair<uint16_t, double>>{{0xE4AB, 10}, {kProbCode, 0.006737946999085467}, {0xE4A9, 2}}) {
    double got = NAN;
    ASSERT_TRUE(Result(code, &got)) << std::hex << code;
    EXPECT_NEAR(got, want, 1e-9 * std::fabs(want)) << std::hex << code;
  }
  uint32_t count = 0;
  ASSERT_EQ(McsGetListLength("system", "Contrib", &count), kMcsOk);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(StatCalc(), std::make_pair(143u, 2u));
  const auto before = StatCalc();
  // A number in place of either list, or a list in place of the degrees of freedom, is 32.
  for (const auto& [body, code] : std::vector<std::pair<const char*, int>>{
           {"ChiGOFTest o,3,2", 32}, {"ChiGOFTest o,e,e", 32}, {"ChiGOFTest o,e,", 2}, {"ChiGOFTest 1,e,2", 32}}) {
    EXPECT_EQ(Run(make + body), code) << body;
    double got = NAN;
    EXPECT_FALSE(Result(kProbCode, &got)) << body;
    EXPECT_EQ(StatCalc(), before) << body;
  }
  // Leaving out the degrees of freedom is 2 here, where the sample tests answer 45 for too few
  // arguments; a fourth argument is 8.
  for (const auto& [text, code] : std::vector<std::pair<const char*, int>>{{"o,e", 2}, {"o,e,2,1", 8}}) {
    const std::string t = std::string(text) + '\0';
    const char* p = t.c_str();
    EXPECT_EQ(PrgChiGOFTest(&p), code) << text;
    EXPECT_EQ(StatCalc(), before) << text;
  }
}

TEST_F(PrgStatCommandsTest, AnalysesOfVarianceAndTheirInteractionRows) {
  const std::string make = "{1,1,2,2,3,3}\xEE\x0F" "fa:{1,2,3,4,5,7}\xEE\x0F" "dep:5\xEE\x0Fnum:";
  // The group means are 1.5, 3.5 and 6 around 22/6. The sum of squares between groups is 20.333
  // with 2 degrees of freedom, and within groups 3 with 3, so F = 10.1667 / 1.
  ASSERT_EQ(Run(make + "OneWayANOVA fa,dep"), 106);
  for (const auto& [code, want] : std::vector<std::pair<uint16_t, double>>{
           {0xE4B1, 10.166666666666666}, {0xE4B2, 0.04610167493146947}, {0xE4AE, 2}, {0xE4AF, 20.333333333333333},
           {0xE4BD, 3}, {0xE4BE, 3}, {0xE4BF, 1}}) {
    double got = NAN;
    ASSERT_TRUE(Result(code, &got)) << std::hex << code;
    EXPECT_NEAR(got, want, 1e-9 * std::fabs(want)) << std::hex << code;
  }
  EXPECT_EQ(StatCalc(), std::make_pair(109u, 1u));
  // One observation per cell leaves out the interaction rows; two keep them.
  const std::string single = "{1,1,2,2}\xEE\x0Fla:{1,2,1,2}\xEE\x0Flb:{1,2,3,5}\xEE\x0Fly:";
  ASSERT_EQ(Run(single + "TwoWayANOVA la,lb,ly"), 106);
  double got = NAN;
  EXPECT_FALSE(Result(0xE4BB, &got));
  ASSERT_TRUE(Result(0xE4BD, &got));
  EXPECT_EQ(got, 1);
  EXPECT_EQ(StatCalc(), std::make_pair(111u, 1u));
  // Two values in each of the four cells leave 8 - 4 = 4 degrees of freedom for the error, so the
  // interaction can be tested and its result 0xE4BB must exist.
  const std::string doubled =
      "{1,1,1,1,2,2,2,2}\xEE\x0Fla:{1,1,2,2,1,1,2,2}\xEE\x0Flb:{1,2,3,4,5,6,8,9}\xEE\x0Fly:";
  ASSERT_EQ(Run(doubled + "TwoWayANOVA la,lb,ly"), 106);
  ASSERT_TRUE(Result(0xE4BB, &got));
  ASSERT_TRUE(Result(0xE4BD, &got));
  EXPECT_EQ(got, 4);
  EXPECT_EQ(StatCalc(), std::make_pair(110u, 1u));
  const auto before = StatCalc();
  // A number variable in place of the second list is 43 here, where the goodness-of-fit and
  // two-sample commands answer 32.
  for (const auto& [body, code] : std::vector<std::pair<const char*, int>>{
           {"OneWayANOVA fa,nosuch", 65}, {"OneWayANOVA fa,num", 43}, {"OneWayANOVA fa,", 2}}) {
    EXPECT_EQ(Run(make + body), code) << body;
    EXPECT_FALSE(Result(0xE4B1, &got)) << body;
    EXPECT_EQ(StatCalc(), before) << body;
  }
  for (const auto& [text, code] : std::vector<std::pair<const char*, int>>{{"fa", 45}, {"fa,dep,dep", 8}}) {
    const std::string t = std::string(text) + '\0';
    const char* p = t.c_str();
    EXPECT_EQ(PrgOneWayANOVA(&p), code) << text;
    EXPECT_EQ(StatCalc(), before) << text;
  }
}

TEST_F(PrgStatCommandsTest, ChiTestKeepsObservedAndExpected) {
  // Each expected count is 30 * 30 / 60 = 15, so the four cells add 25/15 each and chi-square is
  // 6.6667 with (2 - 1) * (2 - 1) = 1 degree of freedom.
  ASSERT_EQ(Run("ChiTest [[10,20][20,10]]"), 106);
  for (const auto& [code, want] : std::vector<std::pair<uint16_t, double>>{
           {0xE4AB, 6.666666666666667}, {kProbCode, 0.009823274507519235}, {0xE4A9, 1}}) {
    double got = NAN;
    ASSERT_TRUE(Result(code, &got)) << std::hex << code;
    EXPECT_NEAR(got, want, 1e-9 * std::fabs(want)) << std::hex << code;
  }
  EXPECT_EQ(McsFindVariable("system", "Observed"), kMcsOk);
  EXPECT_EQ(McsFindVariable("system", "Expected"), kMcsOk);
  EXPECT_EQ(StatCalc(), std::make_pair(107u, 1u));
  const auto before = StatCalc();
  // The argument has to be a matrix; a list or a number is 32, and the Prob of the completed test
  // must be cleared.
  for (const auto& [body, code] : std::vector<std::pair<const char*, int>>{{"ChiTest {1,2}", 32}, {"ChiTest 5", 32}}) {
    EXPECT_EQ(Run(body), code) << body;
    double got = NAN;
    EXPECT_FALSE(Result(kProbCode, &got)) << body;
    EXPECT_EQ(StatCalc(), before) << body;
  }
}

}}  // namespace
