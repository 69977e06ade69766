// Programs written as the program editor writes them, converted, and run
// statement by statement: control flow, result codes, stores and bad run forms.
#include "program/prg_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cas/core/app_store.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_settings.h"
#include "numtext/prgtext.h"
#include "program/prg_run_state.h"
#include "program_store_fixture.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/sys_services.h"

namespace { inline namespace TLX_UNITY_ID {

const std::string kArrow = "\xEE\x0F";

// "->" in a sketch is the store arrow.
std::string Source(std::string text) {
  for (size_t i; (i = text.find("->")) != std::string::npos;) text.replace(i, 2, kArrow);
  return text;
}

class PrgRunTest : public ProgramStoreTest {
 protected:
  void SetUp() override {
    ProgramStoreTest::SetUp();
    PrgResetRunState();
    PrgSetMainEntryFlag(false);
    result_.assign(kPrgResultBufferSize, 0);
  }
  void TearDown() override {
    SysSetBreakRequest(0);
    ProgramStoreTest::TearDown();
  }
  // Writes and converts folder "main" program name from a sketch.
  void Write(const char* name, const std::string& body) {
    WriteSource("main", name, Source(body));
    int unchanged = 0;
    ASSERT_EQ(PrgTokenizeVariable("main", name, &unchanged), 0) << body;
  }
  int Run(const char* name, int* line = nullptr) {
    int errorLine = 0;
    const int code = PrgRunProgram("main", name, result_.data(), &errorLine);
    if (line) *line = errorLine;
    return code;
  }
  // The printed value of a variable of "main".
  static std::string Value(const char* name) {
    const char* text = CasApiVarToText("main", name);
    return text ? text : "<none>";
  }
  std::string Result() const {
    const char* text = CasApiStoredToText(result_.data(), result_.size());
    return text ? text : "<none>";
  }
  std::vector<uint8_t> result_;
};

struct FlowRow {
  const char* body;
  const char* variable;
  const char* expected;
};

TEST_F(PrgRunTest, ControlFlowGivesTheExpectedValues) {
  const FlowRow rows[] = {
      {"0->s\rFor 1->i To 10\rs+i->s\rNext", "s", "55"},
      {"0->s\rFor 5->i To 1\rs+1->s\rNext", "s", "0"},
      {"0->s\rFor 10->i To 1 Step -3\rs+i->s\rNext", "s", "22"},
      {"0->s\rFor 1->i To 3\rFor 1->j To 3\rs+1->s\rNext\rNext", "s", "9"},
      {"0->s\rFor 1->i To 3\rFor 1->j To i\rs+j->s\rNext\rNext", "s", "10"},
      {"1->n:0->c\rWhile n<100\r2n->n:c+1->c\rWhileEnd", "c", "7"},
      {"0->c\rDo\rc+1->c\rLpWhile c<5", "c", "5"},
      {"3->x\rIf x<2\rThen\r1->r\rElseIf x<4\rThen\r2->r\rElse\r3->r\rIfEnd", "r", "2"},
      {"9->x\rIf x<2\rThen\r1->r\rElseIf x<4\rThen\r2->r\rElse\r3->r\rIfEnd", "r", "3"},
      {"0->r\rSwitch 2\rCase 1\rr+1->r\rCase 2\rr+10->r\rCase 3\rr+100->r\rBreak\rDefault\rr+1000->r\rSwitchEnd",
       "r", "110"},
      {"0->r\rSwitch 7\rCase 1\r1->r\rDefault\r5->r\rSwitchEnd", "r", "5"},
      {"0->s\rLbl A\rs+1->s\rIf s<4\rThen\rGoto A\rIfEnd", "s", "4"},
      {"0->s:0->i\rWhile i<5\ri+1->i\rIf i=3\rThen\rSkip\rIfEnd\rs+i->s\rWhileEnd", "s", "12"},
      {"1->a\r'comment:2->a\r3->b", "a", "1"},
      {"5->a\rDone\rCheckNaturalNum(a)\ra+1->a", "a", "6"},

  };
  for (const FlowRow& row : rows) {
    Write("p", row.body);
    EXPECT_EQ(Run("p"), 106) << row.body;
    EXPECT_EQ(Value(row.variable), row.expected) << row.body;
  }
}

// rSolve in a program line: the sequence names it is given stay its
// unknowns instead of being recalled as the sequence application's terms.
TEST_F(PrgRunTest, RSolveRunsInAProgram) {
  const std::string bn = "b\xEC\xFE", next = "b\xEC\xFE\xEC\xFA\xEC\xF1", start = "b\xEC\xF0";
  Write("p", "rSolve(" + next + "=2" + bn + "," + start + "=5)->r");
  EXPECT_EQ(Run("p"), 106);
  EXPECT_EQ(Value("r"), "{" + bn + "=5\xEE\x92" "2^n}");
}

struct CodeRow {
  const char* body;
  int code;
  int line;
};

TEST_F(PrgRunTest, FailuresGiveTheirCodesAndLines) {
  const CodeRow rows[] = {
      {"1->a\rIf q\rThen\r1->b\rIfEnd", 69, 2},
      {"Switch {1,2}\rCase 1\r1->a\rSwitchEnd", 32, 1},
      {"For 1->i To {1,2}\rNext", 32, 1},
      {"1->a\r2->b\rDispListEditor", 104, 3},  // no list editor installed: a clear message
      {"1->a\r2->b\rOneVariable k", 65, 3},
      {"x+1->x", 75, 1},
  };
  for (const CodeRow& row : rows) {
    Write("p", row.body);
    int line = 0;
    EXPECT_EQ(Run("p", &line), row.code) << row.body;
    EXPECT_EQ(line, row.line) << row.body;
  }
  // The line after a For start's line end counts once.
  Write("p", "For 1->i To 2\rNext\rIf q\rThen\r1->a\rIfEnd");
  int line = 0;
  EXPECT_EQ(Run("p", &line), 69);
  EXPECT_EQ(line, 3);
}

TEST_F(PrgRunTest, ReturnGivesItsValueAndStopEndsTheRun) {
  Write("p", "3->a\rReturn a*2\r9->a");
  EXPECT_EQ(Run("p"), 0);
  EXPECT_EQ(Result(), "6");
  EXPECT_EQ(Value("a"), "3");
  Write("p", "1->a\rStop\r2->a");
  EXPECT_EQ(Run("p"), 106);
  EXPECT_EQ(Value("a"), "1");
}

TEST_F(PrgRunTest, ALongLoopDoesNotFillEngineMemory) {
  Write("p", "0->s\rFor 1->i To 2500\rs+i->s\rNext");
  EXPECT_EQ(Run("p"), 106);
  EXPECT_EQ(Value("s"), "3126250");
}

TEST_F(PrgRunTest, PauseSuspendsAndResumeFinishesTheLoop) {
  Write("p", "0->s\rFor 1->i To 10\rs+i->s\rIf i=4\rThen\rPause\rIfEnd\rNext\rs*2->t");
  EXPECT_EQ(Run("p"), 105);
  EXPECT_EQ(Value("s"), "10");
  EXPECT_EQ(Bytes("@APLWORK", "prg_kADR").size(), 24u);
  EXPECT_EQ(Bytes("@APLWORK", "prg_kCTR").size(), 16u);
  int line = 0;
  EXPECT_EQ(PrgResumeProgram(result_.data(), &line), 106);
  EXPECT_EQ(Value("s"), "55");
  EXPECT_EQ(Value("t"), "110");
  EXPECT_TRUE(Bytes("@APLWORK", "prg_kADR").empty());
  EXPECT_TRUE(Bytes("@APLWORK", "prg_kCTR").empty());
  // Nothing to resume.
  EXPECT_EQ(PrgResumeProgram(result_.data(), &line), 104);
}

TEST_F(PrgRunTest, PauseLeavesTheChangeBitsAndDamagedStateRunsNothing) {
  Write("p", "Pause\r1->a");
  uint8_t before[16], after[16];
  McsSaveChangeBits(before);
  EXPECT_EQ(Run("p"), 105);
  McsSaveChangeBits(after);
  EXPECT_EQ(std::memcmp(before, after, 16), 0);
  const std::vector<uint8_t> address = Bytes("@APLWORK", "prg_kADR");
  const std::vector<uint8_t> context = Bytes("@APLWORK", "prg_kCTR");
  ASSERT_EQ(address.size(), 24u);
  int line = 0;
  const auto put = [](const char* name, const std::vector<uint8_t>& bytes, uint32_t size) {
    McsDeleteVariable("@APLWORK", name);
    return McsWriteVariable("@APLWORK", name, 78, size, bytes.data());
  };
  // An offset past the program, a name that holds no program, a context of a wrong size.
  std::vector<uint8_t> bad = address;
  bad[23] = 0x7F;
  ASSERT_EQ(put("prg_kADR", bad, 24), kMcsOk);
  ASSERT_EQ(put("prg_kCTR", context, 16), kMcsOk);
  EXPECT_EQ(PrgResumeProgram(result_.data(), &line), 104);
  ASSERT_EQ(McsWriteVariable("main", "n", 1, 12, std::vector<uint8_t>(12).data()), kMcsOk);
  bad = address;
  std::memcpy(&bad[10], "n\0\0\0\0\0\0\0", 8);
  ASSERT_EQ(put("prg_kADR", bad, 24), kMcsOk);
  ASSERT_EQ(put("prg_kCTR", context, 16), kMcsOk);
  EXPECT_EQ(PrgResumeProgram(result_.data(), &line), 104);
  ASSERT_EQ(put("prg_kADR", address, 24), kMcsOk);
  ASSERT_EQ(put("prg_kCTR", context, 12), kMcsOk);
  EXPECT_EQ(PrgResumeProgram(result_.data(), &line), 104);
  EXPECT_EQ(Value("a"), "<none>");
}

TEST_F(PrgRunTest, ProgramsCalledFromExpressionsRunWithTheirParameters) {
  WriteSource("main", "g", Source("Return x*y"), "x,y");
  int unchanged = 0;
  ASSERT_EQ(PrgTokenizeVariable("main", "g", &unchanged), 0);
  Write("p", "g(3,4)->a\rg(2,5)+1->b");
  EXPECT_EQ(Run("p"), 106);
  EXPECT_EQ(Value("a"), "12");
  EXPECT_EQ(Value("b"), "11");
  EXPECT_EQ(Bytes("main", "x").size(), 0u);  // the parameters lived in the call's local level
  Write("p", "g(3)->a");
  EXPECT_EQ(Run("p"), 45);
  // A command that skips its arguments leaves them unevaluated: g runs never.
  WriteSource("main", "h", Source("c+1->c"), "x");
  ASSERT_EQ(PrgTokenizeVariable("main", "h", &unchanged), 0);
  Write("p", "0->c\rCheckNaturalNum(h(1))\rh(1)\rc->d");
  EXPECT_EQ(Run("p"), 106);
  EXPECT_EQ(Value("d"), "1");
  // A program calling itself a few levels deep.
  WriteSource("main", "r", Source("If n<3\rThen\rReturn r(n+1)\rIfEnd\rReturn n*10"), "n");
  ASSERT_EQ(PrgTokenizeVariable("main", "r", &unchanged), 0);
  Write("p", "r(1)->a");
  EXPECT_EQ(Run("p"), 106);
  EXPECT_EQ(Value("a"), "30");
  // Without end: it fails (the engine's catch levels run out before the
  // 41st local level) and leaves no local or catch level open.
  WriteSource("main", "r", Source("Return r(n+1)"), "n");
  ASSERT_EQ(PrgTokenizeVariable("main", "r", &unchanged), 0);
  Write("p", "r(1)->a");
  EXPECT_NE(Run("p"), 0);
  EXPECT_EQ(McsGetHeader()->localLevel, 0);
  EXPECT_EQ(CasTryDepth(), 0);
}

TEST_F(PrgRunTest, ABreakRequestStopsAnEndlessLoop) {
  Write("p", "0->n\rWhile 1\rn+1->n\rWhileEnd");
  // The host sets the break request; the loop's next statement sees it.
  SysSetBreakRequest(1);
  EXPECT_EQ(Run("p"), 1);
  SysSetBreakRequest(0);
}

TEST_F(PrgRunTest, DamagedRunFormsGiveExceptionAndRunNothingOutside) {
  Write("p", "0->s\rWhile s<3\rs+1->s\rWhileEnd");
  const std::vector<uint8_t> original = Bytes("main", "p");
  const uint32_t size = static_cast<uint32_t>(original.size());
  // A jump offset pointed past the variable.
  std::vector<uint8_t> copy = original;
  for (uint32_t i = 12; i + 6 <= size; ++i)
    if (copy[i] == 0xE8 && copy[i + 1] == 0x04) {
      copy[i + 2] = 0x7F;
      break;
    }
  McsDeleteVariable("main", "q");
  ASSERT_EQ(McsWriteVariable("main", "q", 71, size, copy.data()), kMcsOk);
  EXPECT_EQ(Run("q"), 104);
  // A header whose length runs past the variable, and a mode word of 9.
  copy = original;
  copy[4] = 0xFF;
  copy[5] = 0xFF;
  McsDeleteVariable("main", "q");
  ASSERT_EQ(McsWriteVariable("main", "q", 71, size, copy.data()), kMcsOk);
  EXPECT_EQ(Run("q"), 104);
  copy = original;
  copy[8] = 9;
  McsDeleteVariable("main", "q");
  ASSERT_EQ(McsWriteVariable("main", "q", 71, size, copy.data()), kMcsOk);
  EXPECT_EQ(Run("q"), 104);
}

TEST_F(PrgRunTest, DirectTextRunsItsStatementsInOrder) {
  struct Row {
    std::string text;
    int code;
  };
  const Row rows[] = {
      {"3\x02\xE0\x09" "a\x01:a+2", 0},  // a value ends it
      {"3\x02\xE0\x09" "a\x01:\xE8\x55", 106},  // Done: a command ends it
      {"", 2},
      {"1+1\x01:", 2},
      {"\xE9\x0B" "1,1,\"a\"", 41},  // Locate
      {"1+\xE8", -1},                   // a token cut by the text's end: nothing read past it
      {"\xE8", -1},
  };
  for (const Row& row : rows) {
    std::string text = row.text + std::string(1, '\0');
    const char* p = text.data();
    const int code = PrgEvaluateStatements(&p, result_.data());
    if (row.code >= 0) {
      EXPECT_EQ(code, row.code) << row.text;
    }
    EXPECT_LE(p, text.data() + text.size() - 1) << row.text;
  }
  EXPECT_EQ(Value("a"), "3");
}

TEST_F(PrgRunTest, AFunctionBodyRefusesCommandsAndStoresOutsideItsLocals) {
  struct Row {
    std::string text;
    int code;
  };
  const Row rows[] = {
      {"\xE9\x09k", 42},                // GetKey
      {"\xE0\xB6(m,l,u,p)", 42},        // an LU statement
      {"1\xE0\x09q", 76},               // no local level holds q
      {"\xE8\x25 7", 106},              // Return with a value
  };
  for (const Row& row : rows) {
    std::string text = row.text + std::string(1, '\0');
    const char* p = text.data();
    PrgContext context{};
    PrgResetContext(&context);
    int finished = 0;
    EXPECT_EQ(PrgRunStatements(&p, result_.data(), &context, kPrgExecFunction, &finished), row.code) << row.text;
  }
  EXPECT_EQ(Result(), "7");
  PrgSetMainEntryFlag(true);  // Pause does nothing while Main's history line runs
  std::string pause = std::string("\xE8\x27", 2) + std::string(1, '\0');
  const char* p = pause.data();
  PrgContext context{};
  int finished = 0;
  EXPECT_EQ(PrgRunStatements(&p, result_.data(), &context, kPrgExecProgram, &finished), 106);
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

class PrgCallTest : public PrgRunTest {
 protected:
  void WriteWith(const char* name, const std::string& body, const std::string& parameters, uint8_t type = 71) {
    WriteSource("main", name, Source(body), parameters, type, type == 72 ? 2 : 1);
    int unchanged = 0;
    ASSERT_EQ(PrgTokenizeVariable("main", name, &unchanged), 0) << body;
  }
  // Direct text as the statement path hands it over: converted by the tokeniser.
  int Direct(const std::string& source) {
    std::string tokens(15360, '\0');
    int length = 0;
    if (int c = TextToTokens(Source(source).c_str(), tokens.data(), &length)) return c;
    const char* p = tokens.data();
    return PrgEvaluateStatements(&p, result_.data());
  }
};

TEST_F(PrgCallTest, ProgramCallStatementsRunTheCalleeAndComeBack) {
  WriteWith("q", "n*2->m\rIf n>5\rThen\rReturn 1\rIfEnd\r7->k", "n");
  Write("p", "q(3)\rm+1->a\rq(9)\rk+m->b");
  EXPECT_EQ(Run("p"), 106);
  EXPECT_EQ(Value("a"), "7");
  EXPECT_EQ(Value("b"), "25");  // Return left q before 7->k ran again
  EXPECT_EQ(McsGetHeader()->localLevel, 0);
  // The no-write flags of the running programs are cleared again.
  EXPECT_EQ(McsDeleteVariable("main", "q"), kMcsOk);

  // The caller's For loop goes on after each call.
  WriteWith("q", "s+n->s", "n");
  Write("p", "0->s\rFor 1->i To 4\rq(i)\rNext");
  EXPECT_EQ(Run("p"), 106);
  EXPECT_EQ(Value("s"), "10");

  struct Row {
    const char* body;
    int code;
  };
  const Row rows[] = {
      {"q(1,2)", 45},  // argument count
      {"zz(1)", 65},   // no such program
  };
  for (const Row& row : rows) {
    Write("p", row.body);
    const int code = Run("p");
    if (row.code) {
      EXPECT_EQ(code, row.code) << row.body;
    }
    EXPECT_EQ(McsGetHeader()->localLevel, 0) << row.body;
  }
}

TEST_F(PrgCallTest, TheFortyFirstNestedCallFails) {
  WriteWith("r", "d+1->d\rr(0)", "z");
  Write("p", "0->d\rr(0)");
  int line = 0;
  EXPECT_EQ(Run("p", &line), 6);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(Value("d"), "39");  // p holds the first level
  EXPECT_EQ(McsGetHeader()->localLevel, 0);
  EXPECT_EQ(McsDeleteVariable("main", "r"), kMcsOk);
  EXPECT_EQ(CasTryDepth(), 0);
}

TEST_F(PrgCallTest, PauseInACalleeResumesThere) {
  WriteWith("q", "1->a\rPause\r2->a", "z");
  Write("p", "q(0)\ra+10->b");
  EXPECT_EQ(Run("p"), 105);
  EXPECT_EQ(Value("a"), "1");
  EXPECT_EQ(McsGetHeader()->localLevel, 2);  // the suspended run keeps its levels
  int line = 0;
  EXPECT_EQ(PrgResumeProgram(result_.data(), &line), 106);
  EXPECT_EQ(Value("b"), "12");
  EXPECT_EQ(McsGetHeader()->localLevel, 0);
}

TEST_F(PrgCallTest, LocalNamesLiveInTheirLevel) {
  WriteWith("q", "Local a,t\r5->t\rt*2->a\rReturn a", "z");
  Write("p", "1->a\r1->t\rq(0)->b");
  int line = 0;
  EXPECT_EQ(Run("p", &line), 106) << line;
  Write("p", "Local a,t\r5->t\rt*2->a\rReturn a");
  Write("p", "Local a,t\r5->t\rt*2->a\rReturn a");
  EXPECT_EQ(Run("p", &line), 0) << line;
  EXPECT_EQ(Value("b"), "10");
  EXPECT_EQ(Value("a"), "1");
  EXPECT_EQ(Value("t"), "1");
  Write("p", "Local a,,b");
  EXPECT_EQ(Run("p"), 2);
}

TEST_F(PrgCallTest, FunctionsGiveTheirValueOrUndefined) {
  WriteWith("f", "Local t\rx+1->t\rReturn t*t", "x", 72);
  WriteWith("u", "Local t", "x", 72);
  WriteWith("q", "Return 1", "z");
  WriteWith("g", "q(x)", "x", 72);
  Write("p", "f(2)->a\ru(2)->b");
  EXPECT_EQ(Run("p"), 106);
  EXPECT_EQ(Value("a"), "9");
  EXPECT_EQ(Value("b"), "Undefined");
  Write("p", "g(1)->c");
  EXPECT_EQ(Run("p"), 107);  // a program call inside a function
  EXPECT_EQ(McsGetHeader()->localLevel, 0);
  // Called from direct text, the program can be changed again afterwards.
  EXPECT_EQ(Direct("q(0)+1"), 0);
  EXPECT_EQ(Result(), "2");
  EXPECT_EQ(McsDeleteVariable("main", "q"), kMcsOk);
}

TEST_F(PrgCallTest, DefineWritesAFunctionTheEngineEvaluates) {
  EXPECT_EQ(Direct("Define f(x)=x^2"), 106);
  EXPECT_EQ(Direct("f(3)"), 0);
  EXPECT_EQ(Result(), "9");
  EXPECT_EQ(CasEditorRefreshFlag(), 1);
  Write("p", "Define h(a,b) = a*b+1\rh(2,3)->z");
  EXPECT_EQ(Run("p"), 106);
  EXPECT_EQ(Value("z"), "7");
  // Define of a name that holds a list keeps the list when the write fails.
  ASSERT_EQ(Direct("{1,2}->k"), 0);
  EXPECT_NE(Direct("Define k(sin)=1"), 0);
  EXPECT_EQ(Value("k"), "{1,2}");
  EXPECT_EQ(Direct("Define k(x) 1"), 2);
  // The body is evaluated once: a function defined by itself is circular.
  EXPECT_EQ(Direct("Define w(x)=w(x)+1"), 75);
  EXPECT_EQ(Direct("Define f(x)=x^3"), 106);
  EXPECT_EQ(Direct("f(2)"), 0);
  EXPECT_EQ(Result(), "8");
  EXPECT_EQ(Direct("Define f(x)=f(x)*2"), 75);
  EXPECT_EQ(Direct("f(2)"), 0);  // the old function stays
  EXPECT_EQ(Result(), "8");
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

TEST_F(PrgCallTest, StoresReachElementsAndIndirectTargets) {
  struct Row {
    const char* body;
    const char* variable;
    const char* expected;
  };
  const Row rows[] = {
      {"{1,2}->A\r7->A[3]", "A", "{1,2,7}"},     // one past the end appends
      {"{1,2}->A\r7->A[1]", "A", "{7,2}"},
      {"{1,2}->A\r2->i\r9->A[i+1]", "A", "{1,2,9}"},  // an index is an expression
      {"{1,2}->A\r\"x\"->A[2]", "A", "{1,\"x\"}"},
      {"[[1,2][3,4]]->M\r0->M[2,1]", "M", "[[1,2],[0,4]]"},
      {"\"B\"->s\r5->#s", "B", "5"},
      {"{3,4}->{u,v}", "v", "4"},
  };
  for (const Row& row : rows) {
    Write("p", row.body);
    EXPECT_EQ(Run("p"), 106) << row.body;
    EXPECT_EQ(Value(row.variable), row.expected) << row.body;
  }
  struct Failure {
    const char* body;
    int code;
  };
  const Failure failures[] = {
      {"{1,2}->A\r7->A[5]", 9},        // past the end
      {"{1,2}->A\r7->A[0]", 16},       // indexes count from 1
      {"{1,2}->A\r7->A[1.5]", 16},
      {"{1,2}->A\r7->A[]", 8},
      {"3->s\r5->#s", 32},             // indirection needs a string
  };
  for (const Failure& f : failures) {
    Write("p", f.body);
    EXPECT_EQ(Run("p"), f.code) << f.body;
  }
  // Targets the tokeniser already refuses are refused here too.
  const ComplexDecimal one{DecimalNumber(1), DecimalNumber(0)};
  EXPECT_EQ(PrgStoreToName("system\\x", 8, &one, result_.data(), kPrgValueReal, false), 109);
  EXPECT_EQ(PrgStoreToName("main\\x[1", 9, &one, result_.data(), kPrgValueReal, false), 2);
  EXPECT_EQ(PrgStoreToName("sin", 3, &one, result_.data(), kPrgValueReal, false), 47);
  // In direct text an element store gives the whole list.
  ASSERT_EQ(Direct("{1,2}->A"), 0);
  EXPECT_EQ(Direct("5->A[3]"), 0);
  EXPECT_EQ(Result(), "{1,2,5}");
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

TEST_F(PrgRunTest, ErrorLinesCountFromTheBodyAndSkipTheForStartsLineEnd) {
  Write("p", "1->a\rFor 1->i To 2\ra+1->a\rNext\rOneVariable k");
  int line = 0;
  EXPECT_EQ(Run("p", &line), 65);
  EXPECT_EQ(line, 5);
  uint32_t mode = 0, body = 0, end = 0;
  ASSERT_EQ(PrgReadHeader("main", "p", &mode, &body, &end), 0);
  const char* pointer = nullptr;
  ASSERT_EQ(PrgProgramPointer("main", "p", &pointer, body), 0);
  EXPECT_EQ(PrgLocateError("main", "p", pointer, &line), 0);
  EXPECT_EQ(line, 1);
  uint32_t offset = 0;
  EXPECT_EQ(PrgProgramOffset("main", "p", pointer, &offset), 0);
  EXPECT_EQ(offset, body);
  EXPECT_EQ(PrgProgramOffset("main", "p", pointer - body - 1, &offset), 104);
  EXPECT_EQ(PrgProgramPointer("main", "p", &pointer, 1u << 20), 104);
}

}}  // namespace
