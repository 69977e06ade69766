// The run-form scanner, the command rules of each kind of run, and the
// command table.
#include "program/prg_scan.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "numtext/prgcomm.h"
#include "program/prg_command_table.h"
#include "program/prg_define.h"
#include "program/prg_run_state.h"

namespace { inline namespace TLX_UNITY_ID {

// Run-form text from a readable sketch: "|" is 0x01 ":", ">" the store
// marker with its arrow token, "~" a line end, "$" the program end.
std::string Form(const std::string& sketch) {
  std::string out;
  for (char c : sketch) {
    if (c == '|') out += "\x01:";
    else if (c == '>') out += "\x02\xE0\x09";
    else if (c == '~') out += std::string(1, '\0');
    else if (c == '$') out += '\xFF';
    else out += c;
  }
  return out;
}

struct ScanRow {
  const char* sketch;
  int mode;
  int length;
  int kind;
};

TEST(PrgScanTest, EndsByModeAndStepsOverTwoByteCharacters) {
  const std::string ifCondition = std::string("a<1\xE8\x03", 5) + std::string("\0\0\0\x10", 4);
  const ScanRow rows[] = {
      {"1+2~3", kPrgScanStatement, 3, kPrgEndLine},
      {"1+2|3", kPrgScanStatement, 3, kPrgEndSeparator},
      {"1+2$", kPrgScanStatement, 3, kPrgEndProgram},
      {"1+2>x~", kPrgScanStatement, 7, kPrgEndLine},
      {"1+2>x~", kPrgScanStore, 3, kPrgEndStore},
      {"", kPrgScanStatement, 0, kPrgEndLine},
      {"1+2:3", kPrgScanStatement, 3, kPrgEndSeparator},     // ":" as the tokeniser keeps it
      {"\"a:b\":3", kPrgScanStatement, 5, kPrgEndSeparator},  // not inside a string
      {"1+2\xE0\x09x~", kPrgScanStore, 3, kPrgEndStore},     // a bare store token
      {"\"\xE0\x09\"~", kPrgScanStore, 4, kPrgEndLine},
  };
  for (const ScanRow& row : rows) {
    const std::string text = Form(row.sketch) + std::string(1, '\0');
    int kind = 0;
    EXPECT_EQ(PrgScanStatement(text.data(), text.data() + text.size(), row.mode, &kind), row.length) << row.sketch;
    EXPECT_EQ(kind, row.kind) << row.sketch;
  }
  // A two-byte character whose second byte is 0x01 or 0x02 is not a separator.
  const std::string wide = std::string("\xEC\x01\xED\x02x", 5) + std::string(1, '\0');
  int kind = 0;
  EXPECT_EQ(PrgScanStatement(wide.data(), wide.data() + wide.size(), kPrgScanStore, &kind), 5);
  EXPECT_EQ(kind, kPrgEndLine);
  // Mode 2 stops at the control token; modes 0 and 1 step over it with its
  // offset, whose zero bytes end nothing.
  const std::string text = ifCondition + "b" + std::string(1, '\0');
  EXPECT_EQ(PrgScanStatement(text.data(), text.data() + text.size(), kPrgScanControl, &kind), 3);
  EXPECT_EQ(kind, kPrgEndControl);
  EXPECT_EQ(PrgScanStatement(text.data(), text.data() + text.size(), kPrgScanStatement, &kind), 10);
  EXPECT_EQ(kind, kPrgEndLine);
}

TEST(PrgScanTest, TheDataEndStopsAsTheProgramEndDoes) {
  const std::string text = "abc\xE8";  // a token cut by the end
  int kind = 0;
  EXPECT_EQ(PrgScanStatement(text.data(), text.data() + 2, kPrgScanStatement, &kind), 2);
  EXPECT_EQ(kind, kPrgEndProgram);
  EXPECT_EQ(PrgScanStatement(text.data(), text.data() + text.size(), kPrgScanStatement, &kind), 3);
  EXPECT_EQ(kind, kPrgEndProgram);
  const std::string jump = std::string("\xE8\x04\0\0", 4);  // offset cut by the end
  EXPECT_EQ(PrgScanStatement(jump.data(), jump.data() + jump.size(), kPrgScanStatement, &kind), 2);
  EXPECT_EQ(kind, kPrgEndProgram);
  // Without an end a damaged lead byte never swallows the line end.
  const std::string loose = std::string("x\xE8", 2) + std::string(1, '\0');
  EXPECT_EQ(PrgScanStatement(loose.data(), nullptr, kPrgScanStatement, &kind), 2);
  EXPECT_EQ(kind, kPrgEndLine);
}

TEST(PrgScanTest, SeparatorLengthsAndStatementEnds) {
  const std::string text = Form("~|>$x");
  const char* p = text.data();
  const char* end = p + text.size();
  EXPECT_EQ(PrgSeparatorLength(p, end), 1);
  EXPECT_EQ(PrgSeparatorLength(p + 1, end), 2);
  EXPECT_EQ(PrgSeparatorLength(p + 3, end), 3);
  EXPECT_EQ(PrgSeparatorLength(p + 6, end), 0);
  EXPECT_EQ(PrgSeparatorLength(p + 3, p + 5), 0);  // a marker cut by the end
  EXPECT_TRUE(PrgStatementEnd(p + 6, end, kPrgScanStatement));
  EXPECT_TRUE(PrgStatementEnd(p + 3, end, kPrgScanStore));
  EXPECT_FALSE(PrgStatementEnd(p + 3, end, kPrgScanStatement));
  EXPECT_FALSE(PrgStatementEnd(p + 7, end, kPrgScanStatement));
}

TEST(PrgScanTest, ContextIsSixteenBytesAndResets) {
  PrgContext context;
  context.caseValue = DecimalNumber(7);
  context.forState = 0;
  context.condition = 1;
  context.callKind = kPrgCallFunction;
  PrgResetContext(&context);
  EXPECT_EQ(context.caseValue, DecimalNumber());
  EXPECT_EQ(context.forState, 1);
  EXPECT_EQ(context.condition, 0);
  EXPECT_EQ(context.callKind, kPrgCallFunction);
}

struct AllowedRow {
  uint16_t token;
  int direct;
  int function;
};

TEST(PrgScanTest, TokensAllowedByKindOfRun) {
  const AllowedRow rows[] = {
      {0xE855, 0, 42},    // Done
      {0xE8F9, 0, 42},    // StrJoin
      {0xE90B, 41, 42},   // Locate
      {0xE909, 41, 42},   // GetKey
      {0xE917, 0, 42},    // Define
      {0xE8EB, 41, 0},    // Local
      {0xE8F5, 0, 0},     // RandSeed
      {0xE801, 41, 0},    // a condition
      {0xE80A, 41, 0},    // SwitchEnd
      {0xE825, 41, 0},    // Return
      {0xE827, 41, 42},   // Pause
      {0xE934, 0, 42},    // ChiGOFTest
      {0xE929, 41, 42},   // Number, a keyword
  };
  for (const AllowedRow& row : rows) {
    EXPECT_EQ(PrgCheckTokenAllowed(row.token, kPrgExecDirect), row.direct) << std::hex << row.token;
    EXPECT_EQ(PrgCheckTokenAllowed(row.token, kPrgExecFunction), row.function) << std::hex << row.token;
    EXPECT_EQ(PrgCheckTokenAllowed(row.token, kPrgExecProgram), 0) << std::hex << row.token;
  }
}

TEST(PrgCommandTableTest, EveryTokenHasOneHandlerAndSharedOnesAreShared) {
  const PrgCommandHandler* table = PrgCommandTable();
  for (int i = 0; i < kPrgCommandCount; ++i) EXPECT_NE(table[i], nullptr) << i;
  EXPECT_EQ(kPrgCommandCount, 268);
  EXPECT_EQ(PrgCommandFor(0xE828), nullptr);
  EXPECT_EQ(PrgCommandFor(0xE935), nullptr);
  EXPECT_EQ(PrgCommandFor(0xE916), &PrgSend);
  EXPECT_EQ(PrgCommandFor(0xE919), &PrgSend);
  EXPECT_EQ(PrgCommandFor(0xE915), &PrgReceive);
  EXPECT_EQ(PrgCommandFor(0xE91A), &PrgReceive);
  EXPECT_EQ(PrgCommandFor(0xE920), &PrgReceive);
  EXPECT_EQ(PrgCommandFor(0xE8AB), PrgCommandFor(0xE928));  // InvNorm, InvNormCD
  EXPECT_EQ(PrgCommandFor(0xE8EB), &PrgLocal);
  EXPECT_EQ(PrgCommandFor(0xE917), &PrgDefine);
  for (uint16_t t : {0xE855, 0xE861, 0xE914, 0xE82D, 0xE879, 0xE929, 0xE8DB, 0xE8E1, 0xE8FE, 0xE900})
    EXPECT_EQ(PrgCommandFor(t), &PrgSkipStatement) << std::hex << t;
  // Handlers apart from the shared ones and the skipped tokens are all distinct.
  std::set<PrgCommandHandler> distinct(table, table + kPrgCommandCount);
  EXPECT_EQ(distinct.size(), 268u - 46 + 1 - 4);
}

TEST(PrgCommandTableTest, SkippedCommandsGoOnAndUnbuiltOnesStopWithAMessage) {
  PrgResetRunState();
  const std::string text = Form("5|1~");
  const char* p = text.data();
  EXPECT_EQ(PrgCommandFor(0xE861)(&p), 0);  // CheckNaturalNum 5
  EXPECT_EQ(p, text.data() + 1);
  p = text.data();
  EXPECT_EQ(PrgCommandFor(0xE894)(&p), 104);  // DispListEditor without the list editor installed
  EXPECT_EQ(p, text.data() + 1);
  p = text.data();
  PrgSetVariableCommands(nullptr);  // the start-up installs the Variable Manager's
  EXPECT_EQ(PrgCommandFor(0xE8E8)(&p), 104);  // DelVar without its handlers installed
  static int calls = 0;
  const PrgCommandHandler fourteen[kPrgVariableCommandCount] = {};
  PrgCommandHandler installed[kPrgVariableCommandCount];
  for (int i = 0; i < kPrgVariableCommandCount; ++i) installed[i] = fourteen[i];
  installed[kPrgDelVar] = [](const char**) { return ++calls, 0; };
  PrgSetVariableCommands(&installed);
  EXPECT_EQ(PrgCommandFor(0xE8E8)(&p), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(PrgCommandFor(0xE8E7)(&p), 104);  // DelFolder: none installed
  PrgSetVariableCommands(nullptr);
  EXPECT_EQ(PrgCommandFor(0xE8E8)(&p), 104);
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

struct ArgumentRow {
  std::string text;
  int offset;
  int kind;
};

TEST(PrgScanTest, ArgumentsEndAtACommaOutsideBracketsAndStrings) {
  const ArgumentRow rows[] = {
      {"a,b", 1, kPrgEndComma},
      {",b", 0, kPrgEndComma},
      {"f(1,2),b", 6, kPrgEndComma},
      {"{1,2},b", 5, kPrgEndComma},
      {"m[1,2],b", 6, kPrgEndComma},
      {"\"x,y\",b", 5, kPrgEndComma},
      {"\"x\\\",y\",b", 7, kPrgEndComma},  // an escaped quote does not end the string
      {"\"a\\\\\",b", 5, kPrgEndComma},     // an escaped backslash does
      {std::string("a+1\0b", 5), 3, kPrgEndLine},
      {"a+1\x01:b", 3, kPrgEndSeparator},
      {"a+1:b", 3, kPrgEndSeparator},
      {"\"a:b\"", 5, kPrgEndProgram},
      {"\xEC,x,y", 3, kPrgEndComma},  // the second byte of a character is no comma
  };
  for (const ArgumentRow& row : rows) {
    int offset = -1;
    EXPECT_EQ(PrgFindArgumentEnd(row.text.data(), row.text.data() + row.text.size(), &offset), row.kind) << row.text;
    EXPECT_EQ(offset, row.offset) << row.text;
  }
}

}}  // namespace
