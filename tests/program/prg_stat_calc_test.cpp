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
#include "program/prg_graph_services.h"
#include "program/prg_run.h"
#include "program/prg_run_state.h"
#include "program/prg_stat_args.h"
#include "program/prg_stat_services.h"
#include "apps/stat/app/stat_list_sys.h"
#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/stat_system_vars.h"
#include "program_store_fixture.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"

namespace { inline namespace TLX_UNITY_ID {

// Programs are written into the store, tokenized and run here, and the tests then look at what
// they left behind: result variables in "system", the STATCALC record, equations and graph
// settings. Run is the usual way in, while Direct hands text straight to a command handler.
// Result, ExpectResults, StatCalc and StatSysBytes read the stored state back. Commands that would
// open a window or draw call hooks, which InstallWindowDoubles replaces with recorders writing to
// gCalls. Refusal tests take a snapshot first and demand that it is unchanged. The constant holds
// the bytes of the store operator, placed between a value and its target name.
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
    // The source is replaced on each call, and variables stored by earlier runs stay. A tokenizer
    // error comes back as 1000 plus its code, so a tokenizer's 2 arrives as 1002 and cannot pass
    // for a run-time 2.
    WriteSource("main", "p", body);
    int unchanged = 0;
    if (int c = PrgTokenizeVariable("main", "p", &unchanged)) return 1000 + c;
    int line = 0;
    const int code = PrgRunProgram("main", "p", result_.data(), &line);
    // The names are checked whatever the run returned, so refused commands must clean up as well.
    for (const char* name : {"prg_kADR", "prg_kCTR", "prg_k1", "prg_k2", "prg_k3", "prg_k4", "stmp", "staHCALX",
                             "staHCALY", "staHCALF"})
      EXPECT_NE(McsFindVariable("@APLWORK", name), kMcsOk) << name << " left by " << body;
    return code;
  }
  // A handler given its argument text directly (counts the token table keeps out of programs).
  static int Direct(int (*handler)(const char**), const char* text) {
    // The handler's own code is returned, so success is 0 here and not the 106 of a completed
    // program.
    const std::string s = std::string(text) + '\0';
    const char* p = s.c_str();
    return handler(&p);
  }
  static bool Result(uint16_t code, double* value) {
    // A result's name is its two-byte character code, high byte first: 0xE4A8 becomes the bytes E4
    // and A8 followed by a terminator.
    const char name[3] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF), 0};
    uint8_t* data = nullptr;
    uint32_t size = 0;
    uint8_t type = 0;
    // Type and size are checked before the copy, so the 12 bytes really are there. A missing
    // result and one of another type both return false.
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
      // The tolerance is relative but never below 1e-9: an expected 100 allows 1e-7, and an
      // expected 0 still allows 1e-9.
      EXPECT_NEAR(got, value, 1e-9 * std::max(1.0, std::fabs(value))) << what << " " << std::hex << code;
    }
  }
  static std::pair<uint32_t, uint32_t> StatCalc() {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // A missing record, or one of another size, reads as two zeros.
    if (McsFindVariable("system", "STATCALC", nullptr, nullptr, &data, &size) != kMcsOk || size != 8) return {0, 0};
    uint32_t w[2];
    std::memcpy(w, data, 8);
    return {w[0], w[1]};
  }
  std::vector<uint8_t> result_;
};

// --- LinRegTTest ---

TEST_F(PrgStatCalcTest, LinRegTTestStoresItsResultsAndDefinesTheLine) {
  // The means are 3 and 4, the sum of products 6 and the sum of squares in x 10. That gives the
  // slope 0.6 and the intercept 4 - 0.6·3 = 2.2. The squared residuals add up to 2.4 over 5 - 2 =
  // 3 degrees of freedom, so s is the root of 0.8, about 0.894. The slope's standard error is s
  // divided by the root of 10, about 0.283, and t is 0.6 over that, about 2.121.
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
  // The first word names the command. The second is 0x102 here and 2 in the later run that gives
  // no equation name.
  EXPECT_EQ(StatCalc(), std::make_pair(106u, 0x102u));
  uint8_t type = 0;
  ASSERT_EQ(McsFindVariable("system", "y3", &type), kMcsOk);
  EXPECT_EQ(type, 72);
  // Calling the stored equation shows that it can be evaluated: 2.2 + 0.6·10 = 8.2.
  ASSERT_EQ(Run("y3(10)" + std::string(kStore) + "v"), 106);
  const char* v = CasApiVarToText("main", "v");
  ASSERT_NE(v, nullptr);
  // The coefficients as the standard number format prints them: 8.2 within their digits.
  const std::string text = v;
  // The value may be printed as a fraction. std::stod stops at the slash, so "41/5" would read as
  // 41 unless both parts are converted and divided.
  const size_t slash = text.find('/');
  const double value = slash == std::string::npos ? std::stod(text)
                                                  : std::stod(text.substr(0, slash)) / std::stod(text.substr(slash + 1));
  EXPECT_NEAR(value, 8.2, 1e-9) << text;

  // Without an equation name nothing is defined; the two-sided condition.
  McsDeleteVariable("system", "y3");
  ASSERT_EQ(Run(make + "LinRegTTest \"\xEE\x11\",lx,ly"), 106);
  // For the same t the two-sided probability is twice the one-sided 0.0620.
  ExpectResults({{0xE49C, 0.12402706265755442}}, "two-sided");
  EXPECT_EQ(StatCalc(), std::make_pair(106u, 2u));
  EXPECT_NE(McsFindVariable("system", "y3"), kMcsOk);
}

TEST_F(PrgStatCalcTest, LinRegTTestRefusals) {
  const std::string make = std::string("{1,2,3,4,5}") + kStore + "lx:{2,4,5,4,5}" + kStore + "ly:";
  // Another command runs first, so the snapshot holds the state it left, and a refused test must
  // not replace that.
  ASSERT_EQ(Run(make + "NormPD 0,1,0"), 106);
  const auto before = StatCalc();
  // The equation name must be a plain y with its number: yt1, x1, a bare y and an empty argument
  // all give 2. A number in place of a list gives 32, and a list written out as a value gives 43.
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
  // Too few arguments give 45 and one too many gives 8.
  EXPECT_EQ(Direct(PrgLinRegTTest, "\"<\",lx"), 45);
  EXPECT_EQ(Direct(PrgLinRegTTest, "\"<\",lx,ly,1,y1,2"), 8);
  EXPECT_NE(McsFindVariable("system", "y1"), kMcsOk);
  EXPECT_EQ(StatCalc(), before);
}

TEST_F(PrgStatCalcTest, LinRegTTestWeighsBothListsWithTheFrequencies) {
  // Program stores keep exact numbers as stored expressions: the kernel runs
  // on numeric copies, which Run checks are gone afterwards.
  const std::string make = std::string("{1,2,3,4,5}") + kStore + "lx:{2,4,5,4,5}" + kStore + "ly:";
  // The frequencies add up to 6, so the degrees of freedom are 6 - 2 = 4. Ignoring them would give
  // 5 - 2 = 3.
  ASSERT_EQ(Run(make + "{1,1,2,1,1}" + kStore + "lf:LinRegTTest \"<\",lx,ly,lf"), 106);
  double df = 0;
  ASSERT_TRUE(Result(0xE4A9, &df));
  EXPECT_EQ(df, 4);
}

// --- The calculation commands ---

constexpr uint16_t kACoefCode = 0xE486;
// Which of the two results holds the slope depends on flag 51, so the tests choose between the
// codes by form.
constexpr uint16_t kBCoefCode = 0xE487;

TEST_F(PrgStatCalcTest, LinearRegWithoutArgumentsRunsOnList1AndList2) {
  // Creates the graph settings record that the regression graph's setting is read from further
  // down.
  ASSERT_EQ(StatSysCreate(kStatSysRecords), 0);
  // The lists made in "main" and copied into "system", where programs do not store.
  ASSERT_EQ(Run(std::string("{1,2,3}") + kStore + "a:{2,4,6}" + kStore + "b"), 106);
  for (const auto& [from, to] : {std::pair<const char*, const char*>{"a", "list1"}, {"b", "list2"}}) {
    uint8_t type = 0;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(McsFindVariable("main", from, &type, nullptr, &data, &size), kMcsOk);
    // The bytes are copied out first, because writing a variable can move the stored data and
    // leave the pointer stale.
    const std::vector<uint8_t> bytes(data, data + size);
    ASSERT_EQ(McsWriteVariable("system", to, type, size, bytes.data()), kMcsOk);
  }
  for (const int form : {0, 1}) {
    // The lists follow y = 2x. With the flag at 0 the first coefficient is 2 and the second 0;
    // with the flag at 1 they change places. The correlation is 1 both ways.
    StupSetFlag(51, form);
    ASSERT_EQ(Direct(PrgLinearReg, ""), 0) << form;
    // y = a·x + b, or with flag 51 at 1 y = a + b·x.
    ExpectResults({{form ? kBCoefCode : kACoefCode, 2}, {form ? kACoefCode : kBCoefCode, 0}, {0xE48B, 1}},
                  "LinearReg");
    // The record tells the two forms apart: 14 for a + b·x and 3 for a·x + b.
    EXPECT_EQ(StatCalc(), std::make_pair(form ? 14u : 3u, 0u));
    // The application's parameters are its own again: the regression graph
    // names the lists given, no work list is left.
    StatGraphSetting previous;
    // Setting 0 is the regression graph; the numbered graphs are 1 to 9.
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
  // The count is the sum of the frequencies, 1+1+2+1 = 5. The weighted sum is 1+2+2·3+4 = 13, and
  // the mean is 13/5 = 2.6.
  ExpectResults({{0xE476, 5}, {0xE477, 2.6}, {0xE478, 13}}, "OneVariable");
  EXPECT_EQ(StatCalc(), std::make_pair(1u, 0u));
  ASSERT_EQ(Run(make + "TwoVariable lx,ly"), 106);
  // Four points; 1+4+9+16 = 30, and the products add up to 1+8+27+64 = 100.
  ExpectResults({{0xE476, 4}, {0xE47F, 30}, {0xE481, 100}}, "TwoVariable");
  EXPECT_EQ(StatCalc(), std::make_pair(2u, 0u));
  // The points lie exactly on y = x², so the coefficients are 1, 0 and 0. The closing On asks for
  // the residuals as well.
  ASSERT_EQ(Run(make + "QuadReg lx,ly,1,y2,On"), 106);
  ExpectResults({{kACoefCode, 1}, {kBCoefCode, 0}, {0xE488, 0}}, "QuadReg");
  EXPECT_EQ(StatCalc(), std::make_pair(5u, 0u));
  uint32_t count = 0;
  // The residual list must have one entry for each of the four points.
  ASSERT_EQ(McsGetListLength("system", "\xE4\x63", &count), kMcsOk);
  EXPECT_EQ(count, 4u);
  uint8_t type = 0;
  ASSERT_EQ(McsFindVariable("system", "y2", &type), kMcsOk);
  // Type 72 is how an equation variable is stored, the same as for LinRegTTest.
  EXPECT_EQ(type, 72);
  // An empty frequency is frequency 1.
  ASSERT_EQ(Run(make + "ExpReg lx,ly,,y4"), 106);
  EXPECT_EQ(McsFindVariable("system", "y4"), kMcsOk);
  EXPECT_EQ(StatCalc(), std::make_pair(9u, 0u));
}

TEST_F(PrgStatCalcTest, CalculationRefusals) {
  const std::string make = std::string("{1,2,3,4}") + kStore + "lx:{1,4,9,16}" + kStore + "ly:";
  // Each row must fail before y1 is defined, including the one where y1 is a valid name and only
  // the argument after it is wrong. SinReg and LogisticReg take no frequency, so a 1 in the third
  // place is refused as an equation name.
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
  // Stores the lists without running a command, because Direct goes straight to the handler and
  // needs them in place.
  ASSERT_EQ(Run(make), 106);
  EXPECT_EQ(Direct(PrgOneVariable, "lx,1,2"), 45);
  EXPECT_EQ(Direct(PrgSinReg, "lx,ly,y1,\xE8\xB9,1"), 45);
  EXPECT_EQ(Direct(PrgLinearReg, "lx,ly,1,y1,\xE8\xB9,1"), 45);
  double got = NAN;
  EXPECT_FALSE(Result(kACoefCode, &got));
  // The table is copied, changed and set again, so the other hooks keep working. With this entry
  // empty the command ends with 104; TearDown puts the standard table back.
  PrgStatHooks hooks = PrgGetStatHooks();
  hooks.statCalcParams = nullptr;
  PrgSetStatHooks(hooks);
  EXPECT_EQ(Run(make + "OneVariable lx"), 104);
}

// --- DispStat, the statistics graph commands and the list editor ---

// The window entries as recording doubles.
struct WindowCalls {
  std::vector<int> shown;
  int refreshes = 0;
  int opened = 0;
  int columnResets = 0;
  bool editorShown = false;
  int drawCode = 0;
  int draws = 0;
};
// The hook lambdas capture nothing, so what they record has to live outside them.
WindowCalls gCalls;

void InstallWindowDoubles() {
  // Counters start at zero with each installation, so tests count only from this call on.
  gCalls = WindowCalls{};
  PrgStatHooks hooks = PrgGetStatHooks();
  hooks.windowSetCalcKind = [](int command) { gCalls.shown.push_back(command); };
  hooks.listEditorRefresh = [] { ++gCalls.refreshes; };
  // The comma expression counts the call and then returns 0, which the command takes as success.
  hooks.listEditorOpen = [] { return ++gCalls.opened, 0; };
  hooks.listEditorShown = [] { return gCalls.editorShown; };
  hooks.listEditorResetColumns = [] { ++gCalls.columnResets; };
  PrgSetStatHooks(hooks);
  PrgGraphServices graph = PrgGetGraphServices();
  // Returns whatever code the test has placed in drawCode, so a failing draw can be simulated.
  graph.statGraphDraw = [] { return ++gCalls.draws, gCalls.drawCode; };
  PrgSetGraphServices(graph);
}

void RemoveWindowDoubles() {
  PrgGraphServices graph = PrgGetGraphServices();
  // Only the graph table is dealt with here; the statistics hooks go back through
  // InstallHandheldSoftware in the base teardown.
  graph.statGraphDraw = nullptr;
  PrgSetGraphServices(graph);
}

std::vector<uint8_t> StatSysBytes() {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  // The bytes come back as a copy, so a snapshot stays valid when later commands rewrite the
  // record. No record gives an empty vector.
  if (McsFindVariable("system", "STATSYS", nullptr, nullptr, &data, &size) != kMcsOk) return {};
  return std::vector<uint8_t>(data, data + size);
}

class PrgStatWindowsTest : public PrgStatCalcTest {
 protected:
  void TearDown() override {
    // The drawing double is taken out before the base class puts back the tables and closes the
    // store.
    RemoveWindowDoubles();
    PrgStatCalcTest::TearDown();
  }
  const std::string make_ = std::string("{1,2,3,4}") + kStore + "lx:{1,4,9,16}" + kStore + "ly:{1,1,2,1}" + kStore +
                            "lf:";
};

TEST_F(PrgStatWindowsTest, DispStatLoadsTheLastCalculationForTheResultWindow) {
  ASSERT_EQ(Run(make_ + "OneVariable lx"), 106);
  EXPECT_EQ(Run("DispStat"), 106);  // the calculation view's entry: no frame, no window
  InstallWindowDoubles();
  EXPECT_EQ(Run("DispStat"), 106);
  // One entry, as the first DispStat ran before the recorders were installed.
  EXPECT_EQ(gCalls.shown, std::vector<int>{3208});
  // Nothing to show: the load fails and the window stays closed.
  PrgGetStatHooks().clearResults();
  EXPECT_EQ(Run("DispStat"), 33);
  EXPECT_EQ(gCalls.shown.size(), 1u);
}

TEST_F(PrgStatWindowsTest, StatGraphChangesOnlyTheArgumentsGiven) {
  ASSERT_EQ(Run(make_ + "StatGraph 2,On,Histogram,lx,lf"), 106);
  StatGraphSetting g;
  // The setting is loaded again after each command, so the checks see what was stored and not what
  // an earlier load left in g.
  ASSERT_EQ(g.Load(2), 0);
  EXPECT_TRUE(g.on);
  EXPECT_EQ(g.graphType, 4u);
  EXPECT_STREQ(g.xFolder, "main");
  EXPECT_STREQ(g.xList, "lx");
  EXPECT_STREQ(g.freqList, "lf");
  // Only the switch is given, so the graph type 4 and the frequency list lf from the command
  // before must survive.
  ASSERT_EQ(Run(make_ + "StatGraph 2,Off"), 106);
  ASSERT_EQ(g.Load(2), 0);
  EXPECT_FALSE(g.on);
  EXPECT_EQ(g.graphType, 4u);
  EXPECT_STREQ(g.freqList, "lf");
  // A frequency of 1 counts as given: it clears the list name lf, where leaving the argument out
  // would have kept it.
  ASSERT_EQ(Run(make_ + "StatGraph 2,On,Histogram,ly,1"), 106);  // frequency 1: no list
  ASSERT_EQ(g.Load(2), 0);
  EXPECT_STREQ(g.xList, "ly");
  EXPECT_STREQ(g.freqList, "");
  ASSERT_EQ(Run(make_ + "StatGraph 3,On,Scatter,lx,ly,1,Cross"), 106);
  ASSERT_EQ(g.Load(3), 0);
  EXPECT_EQ(g.graphType, 1u);
  EXPECT_STREQ(g.yList, "ly");
  EXPECT_STREQ(g.freqList, "");
  EXPECT_EQ(g.markType, 2u);
  // For this graph type the mark follows the x list directly, with no y list or frequency between
  // them.
  ASSERT_EQ(Run(make_ + "StatGraph 4,On,NPPlot,lx,Dot"), 106);
  ASSERT_EQ(g.Load(4), 0);
  EXPECT_EQ(g.graphType, 3u);
  EXPECT_EQ(g.markType, 4u);
  ASSERT_EQ(Run(make_ + "StatGraph 5,On,SinR,ly,lx"), 106);
  ASSERT_EQ(g.Load(5), 0);
  EXPECT_EQ(g.graphType, 18u);
  EXPECT_STREQ(g.xList, "ly");
  EXPECT_STREQ(g.yList, "lx");

  // Several rows begin with valid arguments, such as On and Scatter before the unknown list.
  // Comparing the whole record shows that nothing is written until all arguments have been
  // accepted.
  const std::vector<uint8_t> before = StatSysBytes();
  const struct {
    const char* body;
    int code;
  } rows[] = {
      {"StatGraph 10,On", 2},           {"StatGraph 0,On", 2},          {"StatGraph 1.5,On", 2},
      {"StatGraph 1,On,MeanBox", 2},    {"StatGraph 1,On,Scatter,lx,ly,1,Big", 2},
      {"StatGraph 1,Maybe", 2},         {"StatGraph 1,On,Histogram,lx,lf,Dot", 45},
      {"StatGraph 1,On,Scatter,nolist", 65},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Run(make_ + row.body), row.code) << row.body;
    EXPECT_EQ(StatSysBytes(), before) << row.body;
  }
  EXPECT_EQ(Direct(PrgStatGraph, "1,\xE8\xB9,\xE8\x7B,lx,\xE8\x8D,1"), 45);
  EXPECT_EQ(StatSysBytes(), before);
}

TEST_F(PrgStatWindowsTest, StatGraphSelTurnsGraphsTheRegressionOrTheSwitch) {
  InstallWindowDoubles();
  ASSERT_EQ(Run("StatGraphSel On"), 106);
  StatGraphSetting g;
  // Without a name the command switches graphs 1 to 9 and leaves the regression graph, number 0,
  // off.
  for (int n = 1; n <= 9; ++n) {
    ASSERT_EQ(g.Load(n), 0);
    EXPECT_TRUE(g.on) << n;
  }
  ASSERT_EQ(g.Load(0), 0);
  EXPECT_FALSE(g.on);
  // With "Reg" only the regression graph's record changes.
  const std::vector<uint8_t> before = StatSysBytes();
  ASSERT_EQ(Run("StatGraphSel On,\"Reg\""), 106);
  const std::vector<uint8_t> after = StatSysBytes();
  ASSERT_EQ(after.size(), before.size());
  ASSERT_EQ(g.Load(0), 0);
  EXPECT_TRUE(g.on);
  for (size_t i = 0; i < after.size(); ++i) {
    // Record 0 follows the first four bytes, so only the bytes from 4 up to 4 + kStatSysRecordSize
    // may differ.
    if (i < 4 || i >= 4 + kStatSysRecordSize) {
      EXPECT_EQ(after[i], before[i]) << i;
    }
  }
  ASSERT_EQ(Run("StatGraphSel On,\"Graph\""), 106);
  EXPECT_TRUE(StatSysGetFlag());
  ASSERT_EQ(Run("StatGraphSel Off,\"Graph\""), 106);
  EXPECT_FALSE(StatSysGetFlag());
  // The four accepted commands since the recorders were installed each refresh the list editor
  // once.
  EXPECT_EQ(gCalls.refreshes, 4);
  const std::vector<uint8_t> kept = StatSysBytes();
  // The name must be quoted, in the right case and complete. A refused command neither changes the
  // record nor refreshes the editor, as the two checks below show.
  for (const char* body : {"StatGraphSel On,Reg", "StatGraphSel On,\"reg\"", "StatGraphSel On,\"Grap\""})
    EXPECT_EQ(Run(body), 2) << body;
  EXPECT_EQ(StatSysBytes(), kept);
  EXPECT_EQ(gCalls.refreshes, 4);
}

TEST_F(PrgStatWindowsTest, DrawStatAndTheListEditorThroughTheirEntries) {
  // Before the recorders are installed these two commands end with 135 and 104, their codes for an
  // entry that is not there.
  EXPECT_EQ(Run("DrawStat"), 135);
  EXPECT_EQ(Run("DispListEditor"), 104);
  InstallWindowDoubles();
  EXPECT_EQ(Run("DrawStat"), 106);
  // A nonzero code from the drawing entry becomes the program's own result, and the draw still
  // counts, which makes two.
  gCalls.drawCode = 53;
  EXPECT_EQ(Run("DrawStat"), 53);
  EXPECT_EQ(gCalls.draws, 2);
  EXPECT_EQ(Run("DispListEditor"), 106);
  EXPECT_EQ(gCalls.opened, 1);

  // DefaultListEditor: flag 6, the columns back to list1 to list6, and an
  // editor on show reset and opened again.
  ASSERT_TRUE(ListSysCreateDefault());
  // Column 1 and flag 6 are first moved away from their defaults, so the checks below can tell
  // that the command put them back.
  ASSERT_TRUE(ListSysSetColumn(1, "main", "lx"));
  StupSetFlag(6, 0);
  EXPECT_EQ(Run("DefaultListEditor"), 106);
  EXPECT_EQ(StupGetFlag(6), 1);
  char folder[9] = {}, name[9] = {};
  ASSERT_TRUE(ListSysGetColumn(1, folder, name));
  EXPECT_STREQ(name, StatSystemListName(1));
  // No editor is on show, so the columns are reset in the record only, and the single opening is
  // still the one from DispListEditor.
  EXPECT_EQ(gCalls.columnResets, 0);
  EXPECT_EQ(gCalls.opened, 1);
  gCalls.editorShown = true;
  EXPECT_EQ(Run("DefaultListEditor"), 106);
  EXPECT_EQ(gCalls.columnResets, 1);
  EXPECT_EQ(gCalls.opened, 2);
}

TEST_F(PrgStatWindowsTest, MarkAndStatListReaders) {
  // The four mark tokens follow each other in code and give 1 to 4; the next code and the spelled
  // word are refused with 2. An empty argument means mark 1.
  const struct {
    const char* text;
    int code, mark;
  } marks[] = {{"", 0, 1},         {"\xE8\x8D", 0, 1}, {"\xE8\x8E", 0, 2}, {"\xE8\x8F", 0, 3},
               {"\xE8\x90", 0, 4}, {"\xE8\x91", 2, 9}, {"Dot", 2, 9}};
  for (const auto& m : marks) {
    const std::string text = std::string(m.text) + '\0';
    const char* p = text.c_str();
    uint8_t flags = 0;
    // The 9 is no valid mark, so finding it again after a refusal shows that the reader left the
    // output alone.
    int mark = 9;
    EXPECT_EQ(PrgReadMarkType(&p, &flags, &mark), m.code) << m.text;
    EXPECT_EQ(mark, m.mark) << m.text;
  }
  ASSERT_EQ(Run(make_ + "5" + kStore + "num"), 106);
  // With the last argument false the reader returns 0 and leaves the reference as it was, which is
  // how an argument not given keeps the old setting. With it true, a missing variable gives 65 and
  // a number 43, again without touching the reference. Only an existing list replaces folder and
  // name.
  PrgStatListRef list{"keep", "keep"};
  EXPECT_EQ(PrgReadStatList(&list, PrgListName{"main", "lx"}, false), 0);
  EXPECT_STREQ(list.name, "keep");
  EXPECT_EQ(PrgReadStatList(&list, PrgListName{"main", "none"}, true), 65);
  EXPECT_EQ(PrgReadStatList(&list, PrgListName{"main", "num"}, true), 43);
  EXPECT_STREQ(list.name, "keep");
  const PrgListName lx{"main", "lx"};
  EXPECT_EQ(PrgReadStatList(&list, lx, true), 0);
  EXPECT_STREQ(list.folder, "main");
  EXPECT_STREQ(list.name, "lx");
}

}}  // namespace
