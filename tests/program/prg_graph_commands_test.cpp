// The graph, table, sequence and sheet commands run in programs: the graph
// window's operations recorded by a double installed in the interpreter's
// graph table, the settings, sheets, slots and view windows in the real store.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cas/core/app_store.h"
#include "cas/core/graph_tests.h"
#include "numtext/decimal_builtin.h"
#include "numtext/prgtext.h"
#include "program/prg_graph_commands.h"
#include "program/prg_graph_services.h"
#include "program/prg_run.h"
#include "program/prg_run_state.h"
#include "program_store_fixture.h"
#include "storage/app_registry.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"

namespace { inline namespace TLX_UNITY_ID {

// Runs short programs through the converter and the interpreter, then checks the answer code
// together with what they drew or stored. Drawing goes to doubles that append to global records,
// because the service table holds plain functions; settings, sheets and functions are read back
// from the real store. Run is the path the program texts take: it writes the source, converts it,
// runs it and checks the work folder. SetUp clears the records and installs the doubles, and
// TearDown puts the former services back.
struct Recorded {
  uint16_t token;
  std::vector<double> values;
  int slot;
  std::string text;
  int style;
  bool hasStart;
};
std::vector<Recorded> gDrawn;
std::vector<std::string> gShown;

// Copies the numbers and the text out of the request, so the record does not depend on how long
// the caller keeps them. The 0 tells the command that drawing worked.
int RecordDraw(const PrgGraphRequest& r) {
  Recorded out{r.token, {}, r.slot, r.text ? r.text : "", r.style, r.hasStart};
  for (int i = 0; i < r.count; ++i) out.values.push_back(BcdToDouble(&r.values[i]));
  gDrawn.push_back(out);
  return 0;
}
int RecordShow(const char* text) {
  // A null text asks for the graphs themselves, and the mark keeps that apart from an expression.
  gShown.emplace_back(text ? text : "<graphs>");
  return 0;
}
int gPixelAnswer = 0;
int PixelDouble(int, int) { return gPixelAnswer; }

int gStatements = 0;
void Budget() {
  // Unlike a test for equality this raises the request again at each statement after the 2000th.
  if (++gStatements > 2000) SysSetBreakRequest(1);
}

// A function record: 0, the text size, 3, the attribute word, "x", 0, the body, 0, padded.
void WriteFunction(const char* name, uint16_t type, uint8_t style, uint8_t selected, const std::string& body = "x") {
  std::string text = std::string("x") + '\0' + body + '\0';
  while (text.size() % 4) text += '\0';
  // A body "x^2" makes 6 bytes of text with the name and both zeros, padded to 8, so the record
  // has 24 bytes. The size word counts the padding.
  std::vector<uint8_t> data(16 + text.size());
  const uint32_t zero = 0, size = static_cast<uint32_t>(text.size()), three = 3;
  std::memcpy(&data[0], &zero, 4);
  std::memcpy(&data[4], &size, 4);
  std::memcpy(&data[8], &three, 4);
  // These four bytes at offset 12 are what Attr reads back: the type in two, then style and
  // selection.
  std::memcpy(&data[12], &type, 2);
  data[14] = style;
  data[15] = selected;
  std::memcpy(&data[16], text.data(), text.size());
  McsDeleteVariable("system", name);
  ASSERT_EQ(McsWriteVariable("system", name, 72, static_cast<uint32_t>(data.size()), data.data()), kMcsOk);
}
// The attribute word of a function of "system": {type, style, selected}, or {-1} when missing.
std::vector<int> Attr(const char* name) {
  uint8_t a[4] = {};
  if (McsReadBytes("system", name, 12, 4, a) != kMcsOk) return {-1};
  // The type is put together low byte first: 3123 is stored as 0x33, 0x0C, and 0x33 + 0x0C * 256
  // gives 3123 again.
  return {a[0] | a[1] << 8, a[2], a[3]};
}
// Answers one byte of a 4-byte list element, so byte runs from 0 to 3. A missing element gives -1,
// which no byte can equal.
int Setting(const char* list, int index, int byte = 0) {
  uint8_t e[4] = {};
  uint8_t type = 0;
  if (McsReadListElement("system", list, 4, static_cast<uint32_t>(index), &type, e) != kMcsOk) return -1;
  return e[byte];
}
std::string Sheet(const char* list, int index) {
  // One byte more than the element, so a name that fills all 16 still ends in a zero.
  char e[17] = {};
  uint8_t type = 0;
  if (McsReadListElement("system", list, 16, static_cast<uint32_t>(index), &type, e) != kMcsOk) return "<none>";
  return e;
}
double SystemNumber(const char* token) {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  // The number must be a 12-byte real; anything else gives a value no test expects.
  if (McsFindVariable("system", token, nullptr, nullptr, &data, &size) != kMcsOk || size != 12) return -1e300;
  DecimalNumber x{};
  std::memcpy(&x, data, 12);
  return BcdToDouble(&x);
}

const std::string kArrow = "\xEE\x0F";

class PrgGraphTest : public ProgramStoreTest {
 protected:
  void SetUp() override {
    ProgramStoreTest::SetUp();
    PrgResetRunState();
    AppDataRegisterAll();  // the settings lists, sheets and sequences as a reset leaves them
    AppDataResetAll();
    saved_ = PrgGetGraphServices();
    // A copy of the installed table, so the entries without a double keep their functions.
    PrgGraphServices doubles = saved_;
    doubles.graphDraw = RecordDraw;
    doubles.graphWindowShowAndDraw = RecordShow;
    PrgSetGraphServices(doubles);
    gDrawn.clear();
    gShown.clear();
    // Set back once per test and not in Run, so the programs of one test share the 2000
    // statements.
    gStatements = 0;
    PrgSetStatementHook(Budget);
    result_.assign(kPrgResultBufferSize, 0);
  }
  void TearDown() override {
    PrgSetStatementHook(nullptr);
    PrgSetGraphServices(saved_);
    // Budget may have raised the request, and some tests change set-up flags; both are global and
    // would reach the next test.
    SysSetBreakRequest(0);
    StupResetState();
    ProgramStoreTest::TearDown();
  }
  int Run(std::string body) {
    // The arrow that replaces "->" does not contain it, so the loop ends. A "->" inside a quoted
    // text would be replaced as well.
    for (size_t i; (i = body.find("->")) != std::string::npos;) body.replace(i, 2, kArrow);
    WriteSource("main", "p", body);
    int unchanged = 0;
    // Converter codes are moved up by 1000 to tell them from run codes: 1045 means the converter
    // refused the text with 45, while 16 comes from the run.
    if (int c = PrgTokenizeVariable("main", "p", &unchanged)) return 1000 + c;
    int line = 0;
    const int code = PrgRunProgram("main", "p", result_.data(), &line);
    // Checked after each program that ran, refused or not: a command that stops on an error has to
    // remove its work variables too.
    for (const char* name : {"prg_kADR", "prg_kCTR", "prg_k1", "stmp"})
      EXPECT_NE(McsFindVariable("@APLWORK", name), kMcsOk) << name << " left by " << body;
    return code;
  }
  PrgGraphServices saved_;
  std::vector<uint8_t> result_;
};

}}  // namespace

TEST_F(PrgGraphTest, DrawingCommandsHandTheirNumbersToTheWindow) {
  EXPECT_EQ(Run("Circle 1,2,3:PxlOn 4,5:Line 1,2,3,4\r"), 106);
  ASSERT_EQ(gDrawn.size(), 3u);
  EXPECT_EQ(gDrawn[0].token, 0xE829);
  EXPECT_EQ(gDrawn[0].values, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(gDrawn[1].token, 0xE84C);
  EXPECT_EQ(gDrawn[1].values, (std::vector<double>{4, 5}));
  EXPECT_EQ(gDrawn[2].values, (std::vector<double>{1, 2, 3, 4}));
  struct Row {
    const char* body;
    int code;
  };
  const Row rows[] = {
      {"PxlOn 1.5,2\r", 16}, {"PxlChg 1,\"a\"\r", 32}, {"Plot 1\r", 1045},  {"Circle 1,2,3,4\r", 1045},
      {"Text 1.5,2,\"a\"\r", 16}, {"Text 1,2,{1}\r", 32}, {"GTSelOn 101\r", 16}, {"GTSelOn 0\r", 16},
      {"SheetActive 6\r", 16},  {"DrawGraph 1,2\r", 1045},
  };
  for (const Row& row : rows) EXPECT_EQ(Run(row.body), row.code) << row.body;
}

TEST_F(PrgGraphTest, AWindowCommandWithoutItsWindowIsRefused) {
  PrgGraphServices none = PrgGetGraphServices();
  none.graphDraw = nullptr;
  none.graphWindowShowAndDraw = nullptr;
  none.appOpenWindow = nullptr;
  none.tableWindow = nullptr;
  none.pixelTest = nullptr;
  none.pointTest = nullptr;
  PrgSetGraphServices(none);
  for (const char* body : {"Circle 1,2,3\r", "DrawGraph\r", "Cls\r", "DispFTable\r", "ZAuto\r", "Inverse 1\r"}) {
    // Inverse works on an existing function, so y1 is written first and the refusal can only be
    // about the window.
    if (std::string(body) == "Inverse 1\r") WriteFunction("y1", 3123, 0, 1);
    EXPECT_EQ(Run(body), 135) << body;
  }
  EXPECT_EQ(PrgPixelTest(1, 1), -1);
  DecimalNumber zero{};
  EXPECT_EQ(PrgPointTest(zero, zero), -1);
  EXPECT_EQ(CasPxlTestPixel(1, 1), -1);
}

TEST_F(PrgGraphTest, ThePixelTestsAskTheInstalledEntries) {
  PrgGraphServices s = PrgGetGraphServices();
  s.pixelTest = PixelDouble;
  PrgSetGraphServices(s);
  gPixelAnswer = 1;
  EXPECT_EQ(PrgPixelTest(3, 4), 1);
  EXPECT_EQ(CasPxlTestPixel(3, 4), 1);  // the engine's pxlTest
  // A negative answer must come through unchanged and not be turned into 0 or 1.
  gPixelAnswer = -2;
  EXPECT_EQ(CasPxlTestPixel(3, 4), -2);
}

TEST_F(PrgGraphTest, DrawShadeHandsTheTwoExpressionsAsOneText) {
  EXPECT_EQ(Run("DrawShade y1,y2,1,2\r"), 106);
  ASSERT_EQ(gDrawn.size(), 1u);
  EXPECT_EQ(gDrawn[0].token, 0xE921);
  EXPECT_EQ(gDrawn[0].text, "{y1,y2}");
  EXPECT_EQ(gDrawn[0].values, (std::vector<double>{1, 2}));
  EXPECT_TRUE(gDrawn[0].hasStart);
  // The two expressions go into the text, -1 and 1 are the limits, and the fifth argument is the
  // style. A 7 there is refused with 8, and so is a limit that is no number.
  EXPECT_EQ(Run("DrawShade x^2,x+1,-1,1,3\r"), 106);
  EXPECT_EQ(gDrawn[1].text, "{x^2,x+1}");
  EXPECT_EQ(gDrawn[1].style, 3);
  EXPECT_EQ(Run("DrawShade y1,y2,1,2,7\r"), 8);
  EXPECT_EQ(Run("DrawShade y1,y2,\"a\",2\r"), 8);
  EXPECT_EQ(Run("DrawShade y1,y2\r"), 106);
  // Without limits the request has to say so, since the window could not tell a missing start from
  // a start of 0.
  EXPECT_FALSE(gDrawn.back().hasStart);
}

TEST_F(PrgGraphTest, DrawGraphDrawsTheGraphsOrOneExpression) {
  EXPECT_EQ(Run("DrawGraph\r"), 106);
  EXPECT_EQ(Run("DrawGraph x^2\r"), 106);
  EXPECT_EQ(gShown, (std::vector<std::string>{"<graphs>", "x^2"}));
}

TEST_F(PrgGraphTest, SheetNamesAndTheCurrentSheet) {
  EXPECT_EQ(Run("SheetName \"abcdefghi\",1\r"), 79);
  EXPECT_EQ(Run("SheetName \"Mine\",2\r"), 106);
  // Programs count sheets from 1 and the lists from 0, so sheet 2 is element 1. The current sheet
  // in the first byte of Graph2D also counts from 0: SheetActive 4 stores 3.
  EXPECT_EQ(Sheet("Sheet", 1), "Mine");
  EXPECT_EQ(Run("SheetActive \"Mine\"\r"), 106);
  EXPECT_EQ(Setting("Graph2D", 0), 1);
  // A well-formed name that no sheet has gives 78; one of nine characters is too long and gives
  // 79.
  EXPECT_EQ(Run("SheetActive \"nope\"\r"), 78);
  EXPECT_EQ(Run("SheetActive \"abcdefghi\"\r"), 79);
  EXPECT_EQ(Run("SheetActive 4\r"), 106);
  EXPECT_EQ(Setting("Graph2D", 0), 3);
  // An empty name gives the sheet its default name back.
  EXPECT_EQ(Run("SheetName \"\",2\r"), 106);
  EXPECT_EQ(Sheet("Sheet", 1), "Sheet2");
  // The 3D sheets are apart.
  EXPECT_EQ(Run("SheetName3D \"Solid\",3:SheetActive3D \"Solid\"\r"), 106);
  EXPECT_EQ(Sheet("Sheet3D", 2), "Solid");
  EXPECT_EQ(Setting("Graph3D", 0), 2);
  EXPECT_EQ(Setting("Graph2D", 0), 3);
}

TEST_F(PrgGraphTest, ClearSheetDeletesItsSlotsAndResetsItsName) {
  // A sheet holds 20 slots: 21 and 22 belong to the second and 1 to the first, so y1 must outlast
  // ClearSheet 2.
  WriteFunction("y21", 3123, 0, 1);
  WriteFunction("xt22", 3124, 0, 1);
  WriteFunction("yt22", 3124, 0, 1);
  WriteFunction("y1", 3123, 0, 1);
  EXPECT_EQ(Run("SheetName \"Two\",2:ClearSheet 2\r"), 106);
  EXPECT_EQ(Attr("y21"), std::vector<int>{-1});
  EXPECT_EQ(Attr("xt22"), std::vector<int>{-1});
  EXPECT_EQ(Attr("yt22"), std::vector<int>{-1});
  EXPECT_EQ(Attr("y1"), (std::vector<int>{3123, 0, 1}));
  EXPECT_EQ(Sheet("Sheet", 1), "Sheet2");
  EXPECT_EQ(Setting("Graph2D", 0), 1);
  // Without a number the function of the first sheet goes too, although the second sheet is
  // current, and the first becomes current.
  EXPECT_EQ(Run("ClearSheet\r"), 106);
  EXPECT_EQ(Attr("y1"), std::vector<int>{-1});
  EXPECT_EQ(Setting("Graph2D", 0), 0);
}

TEST_F(PrgGraphTest, SelectionAndLineStyleChangeEveryKindOfTheSlot) {
  WriteFunction("y1", 3123, 0, 1);
  WriteFunction("x3", 3126, 0, 1);
  WriteFunction("y21", 3123, 0, 1);
  // Without a number every function of the current sheet.
  EXPECT_EQ(Run("GTSelOff\r"), 106);
  EXPECT_EQ(Attr("y1")[2], 0);
  EXPECT_EQ(Attr("x3")[2], 0);
  // y21 is on the second sheet and keeps its selection while the first is current.
  EXPECT_EQ(Attr("y21")[2], 1);
  EXPECT_EQ(Run("GTSelOn 3\r"), 106);
  EXPECT_EQ(Attr("x3")[2], 1);
  EXPECT_EQ(Attr("y1")[2], 0);
  // Three kinds share slot 5 and start with styles 0, 1 and 2, so a 5 in all of them shows that
  // the command reached each kind.
  WriteFunction("x5", 3126, 0, 1);
  WriteFunction("y5", 3123, 1, 1);
  WriteFunction("xt5", 3124, 2, 1);
  EXPECT_EQ(Run("PTDot 5\r"), 106);
  EXPECT_EQ(Attr("x5")[1], 5);
  EXPECT_EQ(Attr("y5")[1], 5);
  EXPECT_EQ(Attr("xt5")[1], 5);
  EXPECT_EQ(Run("PTThick 5:PTBrokenThck 1\r"), 106);
  EXPECT_EQ(Attr("y5")[1], 1);
  EXPECT_EQ(Attr("y1")[1], 2);
}

TEST_F(PrgGraphTest, SmryTSelOnSelectsOneSlotOfItsSheet) {
  WriteFunction("y21", 3123, 0, 0);
  WriteFunction("y22", 3123, 0, 1);
  WriteFunction("y1", 3123, 0, 1);
  EXPECT_EQ(Run("SmryTSelOn 21\r"), 106);
  EXPECT_EQ(Attr("y21")[2], 1);
  // Selecting 21 switches off its neighbour 22, while y1 on the other sheet stays selected. The
  // sheet of slot 21 becomes the current one.
  EXPECT_EQ(Attr("y22")[2], 0);
  EXPECT_EQ(Attr("y1")[2], 1);
  EXPECT_EQ(Setting("Graph2D", 0), 1);
  // Slot 30 is a valid number but holds no function, which gives 16 like a number out of range.
  EXPECT_EQ(Run("SmryTSelOn 30\r"), 16);
  EXPECT_EQ(Run("Inverse 30\r"), 16);
  // y22 was just switched off, yet its tangent is drawn: the slot must exist but need not be
  // selected.
  EXPECT_EQ(Run("TangentLine 22,1.5\r"), 106);
  ASSERT_EQ(gDrawn.size(), 1u);
  EXPECT_EQ(gDrawn[0].slot, 22);
  EXPECT_EQ(gDrawn[0].values, std::vector<double>{1.5});
}

TEST_F(PrgGraphTest, Draw3DNeedsASelectedFunction) {
  EXPECT_EQ(Run("Draw3D\r"), 49);
  WriteFunction("z1", 0, 0, 0);
  EXPECT_EQ(Run("Draw3D\r"), 49);
}

// The settings among the system variables take a program's values; the rest are read-only.
TEST_F(PrgGraphTest, SystemVariablesTakeValuesOfTheirClass) {
  // The store keeps system variables under two-byte tokens, while the programs below spell the
  // names out.
  const char* const xmin = "\xE4\x1A";
  const char* const xmax = "\xE4\x1B";
  const char* const list1 = "\xE4\x5D";
  const char* const list2 = "\xE4\x5E";
  EXPECT_EQ(Run("-7->xmin\r"), 106);
  EXPECT_EQ(SystemNumber(xmin), -7);
  EXPECT_EQ(Run("\xEE\x04->xmax\r"), 106);  // pi: an expression, reduced to its value
  EXPECT_NEAR(SystemNumber(xmax), 3.14159265358979, 1e-12);
  struct Refused {
    const char* body;
    int code;
  };
  // Two refusals are told apart: 32 when the value is of the wrong class for the variable, 47 when
  // a program may not write the variable at all.
  for (const Refused& r : {Refused{"q+1->xmin\r", 32}, Refused{"\"a\"->xmin\r", 32}, Refused{"{1,2}->xmin\r", 32},
                           Refused{"1->xdot\r", 47}, Refused{"1->FResult\r", 47}, Refused{"{1}->residual\r", 47},
                           Refused{"1->list1\r", 32}})
    EXPECT_EQ(Run(r.body), r.code) << r.body;
  EXPECT_EQ(SystemNumber(xmin), -7) << "a refused store leaves the value";

  EXPECT_EQ(Run("{4,5,6}->list1\r"), 106);
  uint32_t count = 0;
  ASSERT_EQ(McsGetListLength("system", list1, &count), kMcsOk);
  EXPECT_EQ(count, 3u);
  // An index up to the length replaces an element and length + 1 appends: {4,5,6} becomes {4,9,6}
  // and then {4,9,6,7}. Index 9 would leave a gap and is refused.
  EXPECT_EQ(Run("9->list1[2]:7->list1[4]\r"), 106);
  const char* shown = CasApiVarToText("system", list1);
  EXPECT_STREQ(shown ? shown : "<none>", "{4,9,6,7}");
  EXPECT_EQ(Run("1->list1[9]\r"), 9);
  // A sequence equation takes an expression as its editor keeps it, and is selected.
  EXPECT_EQ(Run("3q+1->a\xEC\xFE" "E\r"), 106);
  uint8_t* data = nullptr;
  uint8_t type = 0;
  uint32_t size = 0;
  ASSERT_EQ(McsFindVariable("system", "\xE4\x55", &type, nullptr, &data, &size), kMcsOk);
  EXPECT_EQ(type, 5);
  EXPECT_EQ(size % 4, 0u);
  // The stored text has a two-byte sign between 3 and q that the program left out, so the
  // expression was converted and not copied from the source.
  EXPECT_STREQ(reinterpret_cast<const char*>(data), "3\xEE\x92q+1");
  EXPECT_EQ(Setting("Sequence", 1, 3), 1);
  EXPECT_EQ(Run("2->b\xEC\xFE\xEC\xFA\xEC\xF1\r"), 106);  // a real becomes the expression 2
  ASSERT_EQ(McsFindVariable("system", "\xE4\x3C", &type, nullptr, &data, &size), kMcsOk);
  EXPECT_STREQ(reinterpret_cast<const char*>(data), "2");
  EXPECT_EQ(Setting("Sequence", 2, 1), 1);
  EXPECT_EQ(Run("{1}->a\xEC\xFE" "E\r"), 32);
  // So does ConicsEq, which is not selected.
  EXPECT_EQ(Run("x^2+y^2=4->ConicsEq\r"), 106);
  ASSERT_EQ(McsFindVariable("system", "\xE4\x5C", &type, nullptr, &data, &size), kMcsOk);
  EXPECT_STREQ(reinterpret_cast<const char*>(data), "x^2+y^2=4");
  // The list is looked at in a work variable first, which does not stay.
  EXPECT_EQ(Run("{q,2}->list2\r"), 106);
  ASSERT_EQ(McsGetListLength("system", list2, &count), kMcsOk);
  EXPECT_EQ(count, 2u);
  EXPECT_NE(McsFindVariable("@APLWORK", "prg_k1"), kMcsOk);
}

TEST_F(PrgGraphTest, ViewWindowKeepsTheEmptyPositions) {
  EXPECT_EQ(Run("ViewWindow -5,5,1,-3,3,1\r"), 106);
  // The empty third place keeps the 1 set before, the 4 goes to the fourth, and the fifth, not
  // given, keeps its 3.
  EXPECT_EQ(Run("ViewWindow 1,2,,4\r"), 106);
  EXPECT_EQ(SystemNumber("\xE4\x1A"), 1);
  EXPECT_EQ(SystemNumber("\xE4\x1B"), 2);
  EXPECT_EQ(SystemNumber("\xE4\x1C"), 1);
  EXPECT_EQ(SystemNumber("\xE4\x1E"), 4);
  EXPECT_EQ(SystemNumber("\xE4\x1F"), 3);
  EXPECT_EQ(Run("ViewWindow 1,\"a\"\r"), 32);
  EXPECT_EQ(SystemNumber("\xE4\x1B"), 2);  // nothing is written when one value fails
  // Without arguments the defaults come back.
  EXPECT_EQ(Run("ViewWindow\r"), 106);
  EXPECT_NE(SystemNumber("\xE4\x1A"), 1);
  EXPECT_EQ(Run("ViewWindow3D 1,2,,4\r"), 106);
  EXPECT_EQ(SystemNumber("\xE4\x10"), 1);
  EXPECT_EQ(SystemNumber("\xE4\x13"), 4);
  EXPECT_EQ(Run("ZFactor 2,3\r"), 106);
  EXPECT_EQ(SystemNumber("\xE4\x24"), 2);
  EXPECT_EQ(SystemNumber("\xE4\x25"), 3);
}

TEST_F(PrgGraphTest, StoVWinAndRclVWinRoundTrip) {
  EXPECT_EQ(Run("ViewWindow -5,5,1,-3,3,1\r"), 106);
  EXPECT_EQ(Run("StoVWin vw\r"), 106);
  // Overwrites the window between storing and recalling; otherwise the values checked below could
  // simply be those never changed.
  EXPECT_EQ(Run("ViewWindow 0,9,1,0,9,1\r"), 106);
  EXPECT_EQ(Run("RclVWin vw\r"), 106);
  EXPECT_EQ(SystemNumber("\xE4\x1A"), -5);
  EXPECT_EQ(SystemNumber("\xE4\x1F"), 3);
  EXPECT_EQ(Run("RclVWin none\r"), 65);
  // A list of another shape is refused and changes nothing.
  EXPECT_EQ(Run("{1,2}->lst:RclVWin lst\r"), 32);
  EXPECT_EQ(SystemNumber("\xE4\x1A"), -5);
}

TEST_F(PrgGraphTest, SequenceSelectionAndTypes) {
  // a(n+2): the second selection byte of element 1; element 0 tells a recursion.
  EXPECT_EQ(Run("SeqSelOn a\xEC\xFE\xEC\xFA\xEC\xF2\r"), 106);
  EXPECT_EQ(Setting("Sequence", 1, 2), 1);
  // Selecting a(n+2) sets the first byte of element 0 to 0, and selecting the closed form of a
  // sets it to 1.
  EXPECT_EQ(Setting("Sequence", 0), 0);
  EXPECT_EQ(Run("SeqSelOn a\xEC\xFE" "E\r"), 106);
  EXPECT_EQ(Setting("Sequence", 1, 3), 1);
  EXPECT_EQ(Setting("Sequence", 0), 1);
  EXPECT_EQ(Run("SeqSelOff a\xEC\xFE\xEC\xFA\xEC\xF2\r"), 106);
  EXPECT_EQ(Setting("Sequence", 1, 2), 0);
  EXPECT_EQ(Run("SeqSelOn q\r"), 2);
  // The literal is split before the second a, which is a hex digit and would be read as part of
  // \xF2.
  EXPECT_EQ(Run("SeqType \"a\xEC\xFE\xEC\xFA\xEC\xF2" "a\xEC\xF1\"\r"), 106);
  EXPECT_EQ(StupGetFlag(30), 3);
  EXPECT_EQ(Setting("Sequence", 0), 0);
  EXPECT_EQ(Run("SeqType \"zz\"\r"), 2);
}

TEST_F(PrgGraphTest, GraphTypeSetsTheTypeOfNewFunctions) {
  struct Row {
    const char* text;
    int flag;
  };
  // The same type may be written in plain letters or in two-byte characters: both spellings of xt=
  // give 1.
  const Row rows[] = {{"x<", 7}, {"y=", 0}, {"xt=", 1}, {"\xED\xB8\xED\xB4=", 1}, {"y\xEE\x12", 10}, {"\xED\xB2=", 2}};
  for (const Row& row : rows) {
    EXPECT_EQ(Run(std::string("GraphType \"") + row.text + "\"\r"), 106) << row.text;
    EXPECT_EQ(StupGetFlag(31), row.flag) << row.text;
  }
  EXPECT_EQ(Run("GraphType \"z=\"\r"), 2);
  EXPECT_EQ(Run("GraphType 3\r"), 32);
}

TEST_F(PrgGraphTest, DefiningAGraphFunctionClearsTheOtherKindsOfItsSlot) {
  WriteFunction("y25", 3123, 3, 0);
  WriteFunction("r25", 3125, 0, 1);
  WriteFunction("xt25", 3124, 0, 1);
  WriteFunction("yt25", 3124, 0, 1);
  // xt keeps its partner yt; the others go; the attribute word is written.
  EXPECT_EQ(PrgDefineGraphFunction(0, 25, 3, false), 0);
  EXPECT_EQ(Attr("y25"), std::vector<int>{-1});
  EXPECT_EQ(Attr("r25"), std::vector<int>{-1});
  EXPECT_EQ(Attr("yt25"), (std::vector<int>{3124, 0, 1}));
  EXPECT_EQ(Attr("xt25"), (std::vector<int>{3124, 0, 1}));
  EXPECT_EQ(Setting("Graph2D", 0), 1);
  // y keeps a y type it had, else y=.
  WriteFunction("y2", 3127, 4, 0);
  // The first argument is the type the function had. The record also loses its style 4 and becomes
  // selected, as a new function would be.
  EXPECT_EQ(PrgDefineGraphFunction(3127, 2, 1, false), 0);
  EXPECT_EQ(Attr("y2"), (std::vector<int>{3127, 0, 1}));
  // y2 is stored as 3127 by now, yet it becomes 3123: the type passed in decides, not the stored
  // one, and 3126 is no y type.
  EXPECT_EQ(PrgDefineGraphFunction(3126, 2, 1, false), 0);
  EXPECT_EQ(Attr("y2"), (std::vector<int>{3123, 0, 1}));
  EXPECT_EQ(PrgDefineGraphFunction(0, 101, 1, false), 16);
}

TEST_F(PrgGraphTest, DefineOfAGraphFunctionTakesItsSlot) {
  WriteFunction("r7", 3125, 2, 0);
  // New functions take their type from this flag, so y7 comes out as 3127 and not as the plain
  // 3123.
  StupSetFlag(31, 4);  // new functions are y>
  EXPECT_EQ(Run("Define y7(x)=x^2\r"), 106);
  EXPECT_EQ(Attr("y7"), (std::vector<int>{3127, 0, 1}));
  EXPECT_EQ(Attr("r7"), std::vector<int>{-1});
  EXPECT_EQ(Setting("Graph2D", 0), 0);
  // Defining yt45 must not delete the xt45 just defined, as the two make one graph. Slot 45 lies
  // on the third sheet, 2 when counted from 0.
  EXPECT_EQ(Run("Define xt45(t)=t:Define yt45(t)=t^2\r"), 106);
  EXPECT_EQ(Attr("xt45"), (std::vector<int>{3124, 0, 1}));
  EXPECT_EQ(Attr("yt45"), (std::vector<int>{3124, 0, 1}));
  EXPECT_EQ(Setting("Graph2D", 0), 2);
  // An ordinary function is no slot.
  EXPECT_EQ(Run("Define f(x)=x\r"), 106);
}
