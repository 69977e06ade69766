// Tests of the residual list, the regression formula and its copy into a graph function, the
// graph type of a kind and the "Previous Reg" setting.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "apps/graph/graph_functions.h"
#include "apps/stat/app/stat_calc.h"
#include "apps/stat/app/stat_plot_data.h"
#include "apps/stat/app/stat_result_codes.h"
#include "apps/stat/app/stat_system_vars.h"
#include "numtext/number_text.h"
#include "numtext/prgtext.h"
#include "numtext/tokens.h"
#include "stat_calc_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace stat_result;

constexpr char kResidualName[] = "\xE4\x63";

class StatFormulaTest : public StatCalcFixture {
 protected:
  // A calculation of kind run on "main"\x and "main"\y (and "main"\f when weighted).
  void Fit(StatCalc* calc, int kind, const std::vector<std::string>& x, const std::vector<std::string>& y,
           const std::vector<std::string>& f = {}) {
    MakeList("main", "x", x);
    MakeList("main", "y", y);
    calc->SetXList("main", "x", true);
    calc->SetYList("main", "y", false);
    if (!f.empty()) {
      MakeList("main", "f", f);
      calc->SetFreq("main", "f", false, false);
    }
    calc->SetKind(kind, false);
    ASSERT_EQ(calc->Run(true), 0);
    ASSERT_EQ(calc->StoreResults(), 0);
  }

  static std::string Standard(const DecimalNumber& x) {
    char text[kNumTextStandardSize];
    BcdToTextStandard(&x, text);
    return text;
  }

  // The text as the detokeniser writes it: the multiplication is the handheld's dot 0xEE92.
  static std::string Shown(std::string text) {
    for (size_t at = text.find('*'); at != std::string::npos; at = text.find('*', at)) text.replace(at, 1, "\xEE\x92");
    return text;
  }

  // The readable text and attribute word of a stored graph function; "<none>" when missing.
  static std::string FunctionText(const char* name, GraphFuncAttr* attr) {
    const char* body = nullptr;
    if (!GraphFuncFindBody(name, &body, attr)) return "<none>";
    std::vector<char> text(kTokBufferSize);
    int length = 0;
    EXPECT_EQ(PrgDetokenize(body, text.data(), &length), 0);
    return std::string(text.data(), static_cast<size_t>(length));
  }
};

// The residual list has one element per x element whatever the frequencies, each y - PredictAt(x).
TEST_F(StatFormulaTest, ResidualsOfAWeightedRegression) {
  StatCalc calc;
  Fit(&calc, 3, {"1", "2", "3", "4", "5"}, {"2.1", "3.9", "6.2", "7.8", "10.1"}, {"1", "3", "2", "1", "2"});
  ASSERT_EQ(calc.MakeResidualList("system", kResidualName), 0);
  const std::vector<double> residuals = ListValues("system", kResidualName);
  ASSERT_EQ(residuals.size(), 5u);
  const double ys[] = {2.1, 3.9, 6.2, 7.8, 10.1};
  for (int i = 0; i < 5; ++i) {
    DecimalNumber predicted;
    calc.PredictAt(DecimalNumber(i + 1), &predicted);
    EXPECT_NEAR(residuals[static_cast<size_t>(i)], ys[i] - D(predicted), 1e-12) << i;
  }
  calc.DeleteWorkLists();
}

TEST_F(StatFormulaTest, PredictionsOfEveryModel) {
  StupSetFlag(kStupFlagAngleUnit, kAngleRadians);
  struct Row {
    int kind;
    std::vector<double> c;
    double x, expected;
  };
  const Row rows[] = {
      {3, {2, 1}, 3, 7},
      {14, {2, 1}, 3, 7},
      {4, {-1, 4}, 2, 2},
      {5, {1, -2, 3}, 2, 3},
      {6, {1, 0, -1, 2}, 2, 8},
      {7, {1, 0, 0, 0, 1}, 3, 82},
      {8, {1, 2}, 10, 1 + 2 * std::log(10.0)},
      {9, {2, 0.5}, 2, 2 * std::exp(1.0)},
      {10, {3, 2}, 3, 24},
      {11, {3, 2}, 3, 27},
      {12, {2, 1, 0.5, 1}, 1, 2 * std::sin(1.5) + 1},
      {13, {4, 1, 10}, 0, 2},
  };
  for (const Row& row : rows) {
    StatCalc calc;
    calc.kind = static_cast<int16_t>(row.kind);
    for (size_t k = 0; k < row.c.size(); ++k) {
      calc.values[k] = StaConstant(std::to_string(row.c[k]).c_str());
    }
    DecimalNumber out;
    calc.PredictAt(StaConstant(std::to_string(row.x).c_str()), &out);
    EXPECT_NEAR(D(out), row.expected, 1e-9) << row.kind;
  }
  StatCalc none;
  none.kind = 1;
  DecimalNumber out;
  none.PredictAt(N("1"), &out);
  EXPECT_EQ(BcdClassify(&out), kDecimalUndefined);
}

// A locked target refuses the residuals: 47, and every result of the calculation is gone.
TEST_F(StatFormulaTest, ALockedTargetRemovesTheResults) {
  StatCalc calc;
  Fit(&calc, 5, {"1", "2", "3", "4"}, {"1", "4", "9", "16.5"});
  ASSERT_TRUE(HasResult(kCoefA));
  MakeList("main", "res", {"7"});
  ASSERT_EQ(McsLockVariable("main", "res"), kMcsOk);
  EXPECT_EQ(calc.MakeResidualList("main", "res"), 47);
  EXPECT_EQ(calc.valid, 0);
  for (uint16_t code : kStatClearedResults) EXPECT_FALSE(HasResult(code)) << std::hex << code;
  EXPECT_EQ(ListValues("main", "res"), (std::vector<double>{7}));
  ASSERT_EQ(McsUnlockVariable("main", "res"), kMcsOk);
}

// A missing target outside "system" is created (and stays empty after a calculation that is no
// regression); an existing list of "system" is overwritten from its first element and keeps the
// elements beyond the data.
TEST_F(StatFormulaTest, TargetsAreCreatedOrOverwritten) {
  StatCalc one;
  MakeList("main", "x", {"1", "2"});
  one.SetXList("main", "x", true);
  one.SetKind(1, false);
  ASSERT_EQ(one.Run(true), 0);
  EXPECT_EQ(one.MakeResidualList("main", "res"), 0);
  EXPECT_EQ(StaListLength("main", "res"), 0);
  one.DeleteWorkLists();

  StatCalc calc;
  Fit(&calc, 3, {"1", "2", "3"}, {"2", "4", "7"});
  MakeList("system", "\xE4\x5D", {"9", "9", "9", "9", "9"});  // list1
  ASSERT_EQ(calc.MakeResidualList("system", "\xE4\x5D"), 0);
  const std::vector<double> list1 = ListValues("system", "\xE4\x5D");
  ASSERT_EQ(list1.size(), 5u);
  EXPECT_NEAR(list1[0], 1.0 / 6, 1e-12);
  EXPECT_NEAR(list1[1], -1.0 / 3, 1e-12);
  EXPECT_NEAR(list1[2], 1.0 / 6, 1e-12);
  EXPECT_EQ(list1[3], 9);
  EXPECT_EQ(list1[4], 9);
  // A list of another folder is replaced; "residual" itself is deleted first.
  MakeList("main", "res", {"5", "5", "5", "5"});
  ASSERT_TRUE(StaWriteResultVar(kResidual, N("1")));
  ASSERT_EQ(calc.MakeResidualList("main", "res"), 0);
  EXPECT_EQ(ListValues("main", "res").size(), 3u);
  EXPECT_FALSE(HasResult(kResidual));
  calc.DeleteWorkLists();
}

// An element that cannot be read gives the undefined value; the list keeps one element per x.
TEST_F(StatFormulaTest, AnUnreadableElementGivesUndefined) {
  StatCalc calc;
  Fit(&calc, 3, {"1", "2", "3"}, {"2", "4", "7"});
  const char text[4] = "ab";
  ASSERT_EQ(McsSetListElement("main", "x", 4, 1, 5, text), kMcsOk);
  ASSERT_EQ(calc.MakeResidualList("system", kResidualName), 0);
  ASSERT_EQ(StaListLength("system", kResidualName), 3);
  DecimalNumber second;
  ASSERT_EQ(StaListReadReal("system", kResidualName, 2, &second), 0);
  EXPECT_EQ(BcdClassify(&second), kDecimalUndefined);
  calc.DeleteWorkLists();
}

TEST_F(StatFormulaTest, ABreakInTheResidualLoopRemovesTheResults) {
  StatCalc calc;
  Fit(&calc, 3, {"1", "2", "3", "4"}, {"2", "4", "7", "8"});
  InterruptAfter::Install(2);
  EXPECT_EQ(calc.MakeResidualList("main", "res"), 1);
  SysSetInterruptSource(nullptr);
  EXPECT_EQ(calc.valid, 0);
  EXPECT_FALSE(HasResult(kCoefA));
  EXPECT_TRUE(WorkListsLeft().empty());
}

// The copied formula in each form, stored as y<n> with the attribute word of a selected y = f(x)
// function in the Normal style, detokenising to the text built.
TEST_F(StatFormulaTest, FormulasAreCopiedIntoGraphFunctions) {
  const std::vector<std::string> x = {"1", "2", "3", "4"}, y = {"3", "5", "7", "9.5"};
  StupSetFlag(51, 1);
  StatCalc linear;
  Fit(&linear, 3, x, y);
  ASSERT_EQ(linear.kind, 14);
  ASSERT_TRUE(linear.CopyFormula(3));
  GraphFuncAttr attr{};
  EXPECT_EQ(FunctionText("y3", &attr), Shown("0.75+2.15*x"));
  const uint16_t type = kGraphTypeY;
  uint8_t expectedAttr[4];
  std::memcpy(expectedAttr, &type, 2);
  expectedAttr[2] = 0;
  expectedAttr[3] = 1;
  EXPECT_EQ(std::memcmp(attr.bytes, expectedAttr, 4), 0);
  // Copying again gives the same text: the values are not swapped in place.
  ASSERT_TRUE(linear.CopyFormula(3));
  EXPECT_EQ(FunctionText("y3", &attr), Shown("0.75+2.15*x"));
  EXPECT_EQ(D(linear.values[0]), 2.15);
  linear.DeleteWorkLists();

  // The form follows the calculation, not a flag changed since it ran.
  StupSetFlag(51, 0);
  ASSERT_TRUE(linear.CopyFormula(3));
  EXPECT_EQ(FunctionText("y3", &attr), Shown("0.75+2.15*x"));

  StatCalc axb;
  Fit(&axb, 3, x, y);
  ASSERT_EQ(axb.kind, 3);
  ASSERT_TRUE(axb.CopyFormula(3));
  EXPECT_EQ(FunctionText("y3", &attr), Shown("2.15*x+0.75"));
  axb.DeleteWorkLists();

  StatCalc quad;
  Fit(&quad, 5, {"0", "1", "2", "3"}, {"1", "2", "5", "10"});
  ASSERT_TRUE(quad.CopyFormula(7));
  EXPECT_EQ(FunctionText("y7", &attr),
            Shown(Standard(quad.values[0]) + "*x^2+" + Standard(quad.values[1]) + "*x+" + Standard(quad.values[2])));
  quad.DeleteWorkLists();

  StatCalc logistic;
  logistic.kind = 13;
  logistic.valid = 1;
  logistic.values[0] = N("4");
  logistic.values[1] = N("0.5");
  logistic.values[2] = N("10");
  ASSERT_TRUE(logistic.CopyFormula(2));
  EXPECT_EQ(FunctionText("y2", &attr), Shown("10/(1+4*\xEE\x02^(-0.5*x))"));

  // Negative coefficients are written with their sign after the operator.
  StatCalc negative;
  negative.kind = 3;
  negative.valid = 1;
  negative.values[0] = N("-2");
  negative.values[1] = N("-1.5E-20");
  ASSERT_TRUE(negative.CopyFormula(5));
  EXPECT_EQ(FunctionText("y5", &attr), Shown("-2*x+" + Standard(negative.values[1])));

  // Nothing to do for n = 0 and for kinds 1 and 2.
  const std::vector<uint8_t> before = Bytes("system", "y2");
  logistic.kind = 13;
  EXPECT_TRUE(logistic.CopyFormula(0));
  for (int kind : {1, 2}) {
    logistic.kind = static_cast<int16_t>(kind);
    EXPECT_TRUE(logistic.CopyFormula(2));
  }
  EXPECT_EQ(Bytes("system", "y2"), before);
  // A slot beyond the store's hundred, and a coefficient that is no number, copy nothing.
  logistic.kind = 13;
  EXPECT_FALSE(logistic.CopyFormula(101));
  BcdSetError(53, &logistic.values[1]);
  EXPECT_FALSE(logistic.CopyFormula(2));
  EXPECT_EQ(Bytes("system", "y2"), before);
}

// When the function store has no room, the slot's other functions are deleted and the store is
// tried once more.
TEST_F(StatFormulaTest, AFullStoreClearsTheSlotAndStoresAgain) {
  StoreFunction("xt4", "t", std::string(400, '1'), kGraphTypeParametric);
  StoreFunction("yt4", "t", std::string(400, '2'), kGraphTypeParametric);
  StatCalc calc;
  calc.kind = 3;
  calc.valid = 1;
  calc.values[0] = N("2");
  calc.values[1] = N("1");
  LeaveFree(40);
  EXPECT_TRUE(calc.CopyFormula(4));
  GraphFuncAttr attr{};
  EXPECT_EQ(FunctionText("y4", &attr), Shown("2*x+1"));
  EXPECT_FALSE(Exists("system", "xt4"));
  EXPECT_FALSE(Exists("system", "yt4"));
}

TEST_F(StatFormulaTest, GraphTypesOfTheKinds) {
  EXPECT_EQ(StaGraphTypeForKind(3), 9);
  EXPECT_EQ(StaGraphTypeForKind(14), 9);
  EXPECT_EQ(StaGraphTypeForKind(4), 10);
  EXPECT_EQ(StaGraphTypeForKind(13), 19);
  for (int kind : {1, 2, 20, 21, 99, 0, -3, 100}) EXPECT_EQ(StaGraphTypeForKind(kind), 0) << kind;
}

// The formula texts of every regression graph; a coefficient that is no finite number, or a type
// without a formula, gives the empty formula and 0. The longest numbers fit their buffers.
TEST_F(StatFormulaTest, FormulaTexts) {
  const DecimalNumber c[5] = {N("1.5"), N("-2"), N("3"), N("4"), N("5")};
  StatPlotData plot;
  struct Row {
    int type;
    const char* text;
  };
  StupSetFlag(51, 0);
  for (const Row& row : {Row{9, "1.5*x+-2"}, Row{10, "1.5*x+-2"}, Row{12, "1.5*x^3+-2*x^2+3*x+4"},
                         Row{13, "1.5*x^4+-2*x^3+3*x^2+4*x+5"}, Row{14, "1.5+-2ln(x)"},
                         Row{15, "1.5\xEE\x02^(-2x)"}, Row{16, "1.5*(-2^x)"}, Row{17, "1.5*(x^-2)"},
                         Row{18, "1.5*sin(-2*x+3)+4"}}) {
    EXPECT_EQ(StaRegFormulaText(row.type, c, &plot), 1) << row.type;
    const std::string expected = row.text;
    EXPECT_EQ(std::string(plot.Formula()), expected) << row.type;
  }
  StupSetFlag(51, 1);
  EXPECT_EQ(StaRegFormulaText(9, c, &plot), 1);
  EXPECT_EQ(std::string(plot.Formula()), "1.5+" + Standard(N("-2")) + "*x");
  EXPECT_EQ(StaRegFormulaText(7, c, &plot), 0);
  EXPECT_EQ(plot.Formula(), nullptr);
  DecimalNumber bad[5] = {N("1"), N("2"), N("3"), N("4"), N("5")};
  BcdSetPlusInfinity(&bad[4]);
  EXPECT_EQ(StaRegFormulaText(13, bad, &plot), 0);
  EXPECT_EQ(plot.formulaLength, 0);
  // Five coefficients of the longest standard text.
  DecimalNumber longest[5];
  std::string expected;
  const char* literals[] = {"*x^4+", "*x^3+", "*x^2+", "*x+", ""};
  for (int k = 0; k < 5; ++k) {
    longest[k] = N("-1.23456789012345E-100");
    expected += Standard(longest[k]) + literals[k];
  }
  EXPECT_GE(Standard(longest[0]).size(), 20u);
  EXPECT_EQ(StaRegFormulaText(13, longest, &plot), 1);
  EXPECT_EQ(std::string(plot.Formula()), expected);
}

// "Previous Reg" takes a regression's graph type and lists; kinds 1 and 2 leave it alone.
TEST_F(StatFormulaTest, PreviousRegressionGraph) {
  ASSERT_EQ(StatSysCreate(kStatSysRecords), 0);
  StatGraphSetting before;
  ASSERT_EQ(before.Load(0), 0);
  StatCalc calc;
  calc.SetXList("main", "x", false);
  calc.SetYList("main", "y", false);
  calc.SetFreq("main", "f", false, false);
  calc.kind = 2;
  StaSetPreviousRegGraph(calc);
  StatGraphSetting setting;
  ASSERT_EQ(setting.Load(0), 0);
  EXPECT_EQ(setting.on, before.on);
  EXPECT_EQ(setting.graphType, before.graphType);
  calc.kind = 5;
  StaSetPreviousRegGraph(calc);
  ASSERT_EQ(setting.Load(0), 0);
  EXPECT_TRUE(setting.on);
  EXPECT_EQ(setting.graphType, 11u);
  EXPECT_STREQ(setting.xFolder, "main");
  EXPECT_STREQ(setting.xList, "x");
  EXPECT_STREQ(setting.yList, "y");
  EXPECT_STREQ(setting.freqList, "f");
  calc.kind = 21;
  StaSetPreviousRegGraph(calc);
  ASSERT_EQ(setting.Load(0), 0);
  EXPECT_FALSE(setting.on);
  calc.kind = 9;
  StaSetPreviousRegGraph(calc);
  StaClearPreviousRegGraph();
  ASSERT_EQ(setting.Load(0), 0);
  EXPECT_FALSE(setting.on);
  EXPECT_EQ(setting.graphType, 15u);
}

}}  // namespace
