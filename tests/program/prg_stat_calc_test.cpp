// LinRegTTest, the calculation commands, the statistics graph commands and
// the list editor commands run as program statements: the real kernels and
// calculation driver, the window and editor entries as recording doubles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cas/core/app_entry.h"
#include "cas/core/app_store.h"
#include "numtext/decimal_builtin.h"
#include "numtext/prgtext.h"
#include "program/prg_commands.h"
#include "program/prg_run.h"
#include "program/prg_run_state.h"
#include "program/prg_stat_services.h"
#include "apps/stat/app/stat_system_vars.h"
#include "program_store_fixture.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"

namespace { inline namespace TLX_UNITY_ID {

constexpr char kStore[] = "\xEE\x0F";

class PrgStatCalcTest : public ProgramStoreTest {
 protected:
  void SetUp() override {
    ProgramStoreTest::SetUp();
    PrgResetRunState();
    result_.assign(kPrgResultBufferSize, 0);
  }
  void TearDown() override {
    InstallHandheldSoftware();  // puts back tables a test replaced
    ProgramStoreTest::TearDown();
  }
  // Runs body as a program: 106 when it completes. No temporary may remain.
  int Run(const std::string& body) {
    WriteSource("main", "p", body);
    int unchanged = 0;
    if (int c = PrgTokenizeVariable("main", "p", &unchanged)) return 1000 + c;
    int line = 0;
    const int code = PrgRunProgram("main", "p", result_.data(), &line);
    for (const char* name : {"prg_kADR", "prg_kCTR", "prg_k1", "prg_k2", "prg_k3", "prg_k4", "stmp", "staHCALX",
                             "staHCALY", "staHCALF"})
      EXPECT_NE(McsFindVariable("@APLWORK", name), kMcsOk) << name << " left by " << body;
    return code;
  }
  // A handler given its argument text directly (counts the token table keeps out of programs).
  static int Direct(int (*handler)(const char**), const char* text) {
    const std::string s = std::string(text) + '\0';
    const char* p = s.c_str();
    return handler(&p);
  }
  static bool Result(uint16_t code, double* value) {
    const char name[3] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF), 0};
    uint8_t* data = nullptr;
    uint32_t size = 0;
    uint8_t type = 0;
    if (McsFindVariable("system", name, &type, nullptr, &data, &size) != kMcsOk || type != 1 || size != 12)
      return false;
    DecimalNumber x;
    std::memcpy(&x, data, sizeof x);
    *value = BcdToDouble(&x);
    return true;
  }
  static void ExpectResults(const std::vector<std::pair<uint16_t, double>>& want, const std::string& what) {
    for (const auto& [code, value] : want) {
      double got = NAN;
      ASSERT_TRUE(Result(code, &got)) << what << " " << std::hex << code;
      EXPECT_NEAR(got, value, 1e-9 * std::max(1.0, std::fabs(value))) << what << " " << std::hex << code;
    }
  }
  static std::pair<uint32_t, uint32_t> StatCalc() {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (McsFindVariable("system", "STATCALC", nullptr, nullptr, &data, &size) != kMcsOk || size != 8) return {0, 0};
    uint32_t w[2];
    std::memcpy(w, data, 8);
    return {w[0], w[1]};
  }
  std::vector<uint8_t> result_;
};

// --- LinRegTTest ---

TEST_F(PrgStatCalcTest, LinRegTTestStoresItsResultsAndDefinesTheLine) {
  const std::string make = std::string("{1,2,3,4,5}") + kStore + "lx:{2,4,5,4,5}" + kStore + "ly:";
  ASSERT_EQ(Run(make + "LinRegTTest \">\",lx,ly,1,y3"), 106);
  ExpectResults({{0xE4A8, 2.1213203435596433},
                 {0xE49C, 0.06201353132877721},
                 {0xE4A9, 3},
                 {0xE486, 2.2},
                 {0xE487, 0.6},
                 {0xE4AA, 0.8944271909999157},
                 {0xE48B, 0.7745966692414835},
                 {0xE48C, 0.6},
                 {0xE4DC, 0.28284271247461895}},
                "LinRegTTest");
  EXPECT_EQ(StatCalc(), std::make_pair(106u, 0x102u));
  uint8_t type = 0;
  ASSERT_EQ(McsFindVariable("system", "y3", &type), kMcsOk);
  EXPECT_EQ(type, 72);
  ASSERT_EQ(Run("y3(10)" + std::string(kStore) + "v"), 106);
  const char* v = CasApiVarToText("main", "v");
  ASSERT_NE(v, nullptr);
  // The coefficients as the standard number format prints them: 8.2 within their digits.
  const std::string text = v;
  const size_t slash = text.find('/');
  const double value = slash == std::string::npos ? std::stod(text)
                                                  : std::stod(text.substr(0, slash)) / std::stod(text.substr(slash + 1));
  EXPECT_NEAR(value, 8.2, 1e-9) << text;

  // Without an equation name nothing is defined; the two-sided condition.
  McsDeleteVariable("system", "y3");
  ASSERT_EQ(Run(make + "LinRegTTest \"\xEE\x11\",lx,ly"), 106);
  ExpectResults({{0xE49C, 0.12402706265755442}}, "two-sided");
  EXPECT_EQ(StatCalc(), std::make_pair(106u, 2u));
  EXPECT_NE(McsFindVariable("system", "y3"), kMcsOk);
}

TEST_F(PrgStatCalcTest, LinRegTTestRefusals) {
  const std::string make = std::string("{1,2,3,4,5}") + kStore + "lx:{2,4,5,4,5}" + kStore + "ly:";
  ASSERT_EQ(Run(make + "NormPD 0,1,0"), 106);
  const auto before = StatCalc();
  const struct {
    const char* body;
    int code;
  } rows[] = {
      {"LinRegTTest >,lx,ly", 2},          {"LinRegTTest \"<\",lx,3", 32},
      {"LinRegTTest \"<\",lx,ly,1,yt1", 2}, {"LinRegTTest \"<\",lx,ly,1,x1", 2},
      {"LinRegTTest \"<\",lx,ly,1,y", 2},   
      {"LinRegTTest \"<\",lx,ly,1,", 2},    {"LinRegTTest \"<\",lx,nolist", 65},
      {"LinRegTTest \"<\",lx,ly,2", 16},    {"LinRegTTest \"<\",lx,{1,2}", 43},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Run(make + row.body), row.code) << row.body;
    double got = NAN;
    EXPECT_FALSE(Result(0xE49C, &got)) << row.body;
    EXPECT_EQ(StatCalc(), before) << row.body;
    EXPECT_NE(McsFindVariable("system", "y1"), kMcsOk) << row.body;
  }
  // Points on a vertical line: the kernel's error, nothing stored.
  EXPECT_NE(Run(std::string("{1,1,1}") + kStore + "cx:{1,2,3}" + kStore + "cy:LinRegTTest \"<\",cx,cy,1,y1"), 106);
  EXPECT_EQ(StatCalc(), before);
  EXPECT_NE(McsFindVariable("system", "y1"), kMcsOk);
  EXPECT_EQ(Direct(PrgLinRegTTest, "\"<\",lx"), 45);
  EXPECT_EQ(Direct(PrgLinRegTTest, "\"<\",lx,ly,1,y1,2"), 8);
  EXPECT_NE(McsFindVariable("system", "y1"), kMcsOk);
  EXPECT_EQ(StatCalc(), before);
}

TEST_F(PrgStatCalcTest, LinRegTTestWeighsBothListsWithTheFrequencies) {
  // Program stores keep exact numbers as stored expressions: the kernel runs
  // on numeric copies, which Run checks are gone afterwards.
  const std::string make = std::string("{1,2,3,4,5}") + kStore + "lx:{2,4,5,4,5}" + kStore + "ly:";
  ASSERT_EQ(Run(make + "{1,1,2,1,1}" + kStore + "lf:LinRegTTest \"<\",lx,ly,lf"), 106);
  double df = 0;
  ASSERT_TRUE(Result(0xE4A9, &df));
  EXPECT_EQ(df, 4);
}

// --- The calculation commands ---

constexpr uint16_t kACoefCode = 0xE486;
constexpr uint16_t kBCoefCode = 0xE487;

TEST_F(PrgStatCalcTest, LinearRegWithoutArgumentsRunsOnList1AndList2) {
  ASSERT_EQ(StatSysCreate(kStatSysRecords), 0);
  // The lists made in "main" and copied into "system", where programs do not store.
  ASSERT_EQ(Run(std::string("{1,2,3}") + kStore + "a:{2,4,6}" + kStore + "b"), 106);
  for (const auto& [from, to] : {std::pair<const char*, const char*>{"a", "list1"}, {"b", "list2"}}) {
    uint8_t type = 0;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(McsFindVariable("main", from, &type, nullptr, &data, &size), kMcsOk);
    const std::vector<uint8_t> bytes(data, data + size);
    ASSERT_EQ(McsWriteVariable("system", to, type, size, bytes.data()), kMcsOk);
  }
  for (const int form : {0, 1}) {
    StupSetFlag(51, form);
    ASSERT_EQ(Direct(PrgLinearReg, ""), 0) << form;
    // y = a·x + b, or with flag 51 at 1 y = a + b·x.
    ExpectResults({{form ? kBCoefCode : kACoefCode, 2}, {form ? kACoefCode : kBCoefCode, 0}, {0xE48B, 1}},
                  "LinearReg");
    EXPECT_EQ(StatCalc(), std::make_pair(form ? 14u : 3u, 0u));
    // The application's parameters are its own again: the regression graph
    // names the lists given, no work list is left.
    StatGraphSetting previous;
    ASSERT_EQ(previous.Load(0), 0);
    EXPECT_TRUE(previous.on);
    EXPECT_STREQ(previous.xList, "list1");
    EXPECT_STREQ(previous.yList, "list2");
    EXPECT_STREQ(previous.xFolder, "system");
    EXPECT_NE(McsFindVariable("@APLWORK", "staHCALX"), kMcsOk);
  }
}

TEST_F(PrgStatCalcTest, CalculationsOnProgramListsWithFrequencyFunctionAndResiduals) {
  const std::string make = std::string("{1,2,3,4}") + kStore + "lx:{1,4,9,16}" + kStore + "ly:{1,1,2,1}" + kStore +
                           "lf:";
  ASSERT_EQ(Run(make + "OneVariable lx,lf"), 106);
  ExpectResults({{0xE476, 5}, {0xE477, 2.6}, {0xE478, 13}}, "OneVariable");
  EXPECT_EQ(StatCalc(), std::make_pair(1u, 0u));
  ASSERT_EQ(Run(make + "TwoVariable lx,ly"), 106);
  ExpectResults({{0xE476, 4}, {0xE47F, 30}, {0xE481, 100}}, "TwoVariable");
  EXPECT_EQ(StatCalc(), std::make_pair(2u, 0u));
  ASSERT_EQ(Run(make + "QuadReg lx,ly,1,y2,On"), 106);
  ExpectResults({{kACoefCode, 1}, {kBCoefCode, 0}, {0xE488, 0}}, "QuadReg");
  EXPECT_EQ(StatCalc(), std::make_pair(5u, 0u));
  uint32_t count = 0;
  ASSERT_EQ(McsGetListLength("system", "\xE4\x63", &count), kMcsOk);
  EXPECT_EQ(count, 4u);
  uint8_t type = 0;
  ASSERT_EQ(McsFindVariable("system", "y2", &type), kMcsOk);
  EXPECT_EQ(type, 72);
  // An empty frequency is frequency 1.
  ASSERT_EQ(Run(make + "ExpReg lx,ly,,y4"), 106);
  EXPECT_EQ(McsFindVariable("system", "y4"), kMcsOk);
  EXPECT_EQ(StatCalc(), std::make_pair(9u, 0u));
}

TEST_F(PrgStatCalcTest, CalculationRefusals) {
  const std::string make = std::string("{1,2,3,4}") + kStore + "lx:{1,4,9,16}" + kStore + "ly:";
  const struct {
    const char* body;
    int code;
  } rows[] = {
      {"Local q:{1,2}\xEE\x0Fq:OneVariable q", 38},
      {"OneVariable nolist", 65},
      {"OneVariable lx,2", 16},
      {"TwoVariable lx,nolist", 65},
      {"LinearReg lx,ly,1,yt1", 2},
      {"LinearReg lx,ly,1,x1", 2},
      {"LinearReg lx,ly,1,y1,maybe", 2},
      {"SinReg lx,ly,1", 2},
      {"LogisticReg lx,ly,r1", 2},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Run(make + row.body), row.code) << row.body;
    EXPECT_NE(McsFindVariable("system", "y1"), kMcsOk) << row.body;
  }
  ASSERT_EQ(Run(make), 106);
  EXPECT_EQ(Direct(PrgOneVariable, "lx,1,2"), 45);
  EXPECT_EQ(Direct(PrgSinReg, "lx,ly,y1,\xE8\xB9,1"), 45);
  EXPECT_EQ(Direct(PrgLinearReg, "lx,ly,1,y1,\xE8\xB9,1"), 45);
  double got = NAN;
  EXPECT_FALSE(Result(kACoefCode, &got));
  PrgStatHooks hooks = PrgGetStatHooks();
  hooks.statCalcParams = nullptr;
  PrgSetStatHooks(hooks);
  EXPECT_EQ(Run(make + "OneVariable lx"), 104);
}

}}  // namespace
