// The dynamic graph set-up and the built-in function dialogs driven through scripts: the
// coefficient names, the ranges and their refusals, the templates made concrete.
#include "apps/graph/function_dialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "apps/driver/app_driver.h"
#include "apps/graph/graph_globals.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/value_dialogs.h"
#include "apps/stand_in_windows.h"
#include "cas/applayer/graph_support.h"
#include "cas/core/expr_handle.h"
#include "numtext/decimal_builtin.h"
#include "storage/system_vars.h"
#include "ui/mb_string.h"

namespace { inline namespace TLX_UNITY_ID {

constexpr int kDynamicCommand = 66;
constexpr int kLinearCommand = 67;
constexpr int kCubicCommand = 68;

MbString g_function;
int g_ended = 0;

bool OpenFunctionDialogs(StandInWindow*, UiMessage& m) {
  if (m.type == kDynamicCommand * 16 + 136) {
    g_ended = GraphRunDialog(new DynamicGraphSetupDialog());
    return true;
  }
  if (m.type == kLinearCommand * 16 + 136 || m.type == kCubicCommand * 16 + 136) {
    g_ended = GraphRunDialog(new BuiltInFunctionDialog(m.type == kLinearCommand * 16 + 136 ? 0 : 2, &g_function));
    return true;
  }
  return false;
}

class FunctionDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string failure;
    ASSERT_TRUE(driver.Start(&failure)) << failure;
    RegisterStandIns();
    StandInLog::Clear();
    StandInLog::handler = OpenFunctionDialogs;
    g_function = "";
    g_ended = 0;
  }
  void TearDown() override {
    driver.Stop();
    GraphAppResetState();
    StandInLog::Clear();
    StandInLog::handler = nullptr;
    g_function = "";
  }
  void Run(const std::string& script) {
    std::string failure;
    EXPECT_TRUE(driver.Run("script", script, &failure)) << failure;
  }
  static double Number(const char* name) {
    DecimalNumber d{};
    EXPECT_EQ(McsGetSystemNumber(name, &d), kMcsOk);
    return BcdToDouble(&d);
  }
  // The engine's own text of a function text with its coefficients written in.
  static std::string Engine(const char* text) {
    CasHoldXY();
    ExprHandle f(text, 1);
    CasReleaseNames2();
    return f.ToText().Text();
  }
  AppDriver driver;
};

TEST_F(FunctionDialogTest, DynamicGraphStoresNamesRangesAndTheMode) {
  EXPECT_EQ(ModifyListName(0), "a");
  EXPECT_EQ(ModifyListName(1), "b");
  // The first coefficient's name, its start, end and a negative step; then OK.
  Run("open\t203\ncmd\t66\ntext\t0\t3010\ta\ntype\tk\nkey\tEXE\ntype\t1\nkey\tEXE\ntype\t4\nkey\tEXE\n"
      "type\t-0.5\nkey\tEXE\ntext\t0\t3013\t-0.5\npress\t0\t2501\npress\t0\t1020\nbox\tnone\n");
  EXPECT_EQ(g_ended, DynamicGraphSetupDialog::kOkId);
  EXPECT_EQ(ModifyListName(0), "k");
  EXPECT_EQ(ModifyListName(1), "b");
  EXPECT_EQ(Number("\xE4\x26"), 1);
  EXPECT_EQ(Number("\xE4\x27"), 4);
  EXPECT_EQ(Number("\xE4\x28"), 0.5);
  EXPECT_EQ(Graph2DGetItem1(), 0) << "Manual";
}

TEST_F(FunctionDialogTest, DynamicGraphModeIsChosenByPen) {
  // Auto tapped and OK, then the dialog again: it opens on Auto, and Manual tapped takes it back.
  Run("open\t203\ncmd\t66\npress\t0\t2500\npress\t0\t1020\nbox\tnone\n");
  EXPECT_EQ(g_ended, DynamicGraphSetupDialog::kOkId);
  EXPECT_EQ(Graph2DGetItem1(), 1) << "Auto";
  Run("cmd\t66\npress\t0\t2501\npress\t0\t1020\nbox\tnone\n");
  EXPECT_EQ(Graph2DGetItem1(), 0) << "Manual";
}

TEST_F(FunctionDialogTest, DynamicGraphRefusalsWriteNothing) {
  const double step = Number("\xE4\x28");
  // Both names equal: "Invalid Name" with the focus in the second name.
  Run("open\t203\ncmd\t66\ntype\tb\npress\t0\t1020\nbox\tERROR!|Invalid Name\ntype\tc\n"
      "text\t0\t3020\tc\n"
      // A number field that does not read keeps its text and the dialog.
      "key\tDOWN\ntype\tx\npress\t0\t1020\nbox\tERROR!|Invalid Data Type\ntext\t0\t3021\tx\n"
      "key\tBS\ntype\t1+\npress\t0\t1020\nbox\tERROR!|Invalid Syntax\nkey\tBS\ntext\t0\t3021\t1\n"
      // An invalid name shows the name check's box.
      "key\tUP\ntype\t9z\npress\t0\t1020\nbox\tInvalid Name|Invalid Name\npress\t0\t1003\n");
  EXPECT_EQ(g_ended, DynamicGraphSetupDialog::kCancelId);
  EXPECT_EQ(ModifyListName(0), "a");
  EXPECT_EQ(ModifyListName(1), "b");
  EXPECT_EQ(Number("\xE4\x28"), step);
}

TEST_F(FunctionDialogTest, TheLinearTemplateIsTheEnginesSubstitutedText) {
  Run("open\t203\ncmd\t67\ntype\t2\nkey\tEXE\ntype\t3\nkey\tEXE\nkey\tEXE\nbox\tnone\n");
  EXPECT_EQ(g_ended, BuiltInFunctionDialog::kOkId);
  const std::string expected = Engine("y=2\xEE\x92x+3");
  EXPECT_EQ(std::string(g_function.Text()), expected);
  EXPECT_EQ(expected.substr(0, 2), "y=");
  EXPECT_EQ(expected.find('a'), std::string::npos) << expected;
}

TEST_F(FunctionDialogTest, AnEmptyCoefficientKeepsTheDialogAndTheFocus) {
  Run("open\t203\ncmd\t68\ntype\t1\nkey\tEXE\ntype\t2\nkey\tEXE\npress\t0\t1002\nbox\tERROR!|Invalid Syntax\n"
      // The focus is in the empty third field: typing goes there.
      "type\t5\ntext\t0\t3002\t5\npress\t0\t1002\nbox\tERROR!|Invalid Syntax\n"
      "type\t{1}\npress\t0\t1002\nbox\tERROR!|Invalid Data Type\ntext\t0\t3003\t{1}\n"
      "key\tBS\nkey\tBS\nkey\tBS\ntype\t7\npress\t0\t1002\nbox\tnone\n");
  EXPECT_EQ(g_ended, BuiltInFunctionDialog::kOkId);
  EXPECT_EQ(std::string(g_function.Text()), Engine("y=1\xEE\x92x^3+2\xEE\x92x^2+5\xEE\x92x+7"));
}

TEST(BuiltInTemplates, ElevenTemplatesWithTheirRows) {
  EXPECT_EQ(BuiltInFunctionDialog::Template(11), nullptr);
  EXPECT_EQ(BuiltInFunctionDialog::Template(-1), nullptr);
  EXPECT_STREQ(BuiltInFunctionDialog::Template(8), "y=a\xEE\x92\xEE\x02^(b\xEE\x92x+c)+d");
  EXPECT_STREQ(BuiltInFunctionDialog::Template(10), "y=a/(b\xEE\x92x+c)+d");
}

}}  // namespace
