// The value entry dialogs driven through scripts: the one-value and one-text dialogs that
// the stand-ins open on commands, "Table Input" and the sequence range through the opening
// routine with the notice they post, and the number read-out's digits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "apps/driver/app_driver.h"
#include "apps/graph/graph_globals.h"
#include "apps/graph/number_readout.h"
#include "apps/graph/value_dialogs.h"
#include "apps/stand_in_windows.h"
#include "numtext/decimal_builtin.h"
#include "storage/mcs_variable.h"
#include "storage/system_vars.h"
#include "numtext/number_text.h"
#include "ui/ui_font.h"

namespace { inline namespace TLX_UNITY_ID {

constexpr int kOneValueCommand = 61;
constexpr int kOneTextCommand = 62;

// Where the stand-ins' dialogs leave what they read, and how they ended.
DecimalNumber g_value{};
char g_text[ValueDialog::kTextBytes + 1] = {};
int g_ended = 0;

bool OpenValueDialogs(StandInWindow*, UiMessage& m) {
  if (m.type == kOneValueCommand * 16 + 136) {
    g_ended = GraphRunDialog(new ValueDialog("Value", "x:", &g_value, '3'));
    return true;
  }
  if (m.type == kOneTextCommand * 16 + 136) {
    g_ended = GraphRunDialog(new ValueDialog("Rename", "Name:", g_text, 40));
    return true;
  }
  return false;
}

class ValueDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string failure;
    ASSERT_TRUE(driver.Start(&failure)) << failure;
    RegisterStandIns();
    StandInLog::Clear();
    StandInLog::handler = OpenValueDialogs;
    BcdFromDouble(-1, &g_value);
    std::memset(g_text, 'z', sizeof g_text);
    g_ended = 0;
  }
  void TearDown() override {
    driver.Stop();
    GraphAppResetState();
    StandInLog::Clear();
    StandInLog::handler = nullptr;
  }
  void Run(const std::string& script) {
    std::string failure;
    EXPECT_TRUE(driver.Run("script", script, &failure)) << failure;
  }
  static double Value(const DecimalNumber& d) { return BcdToDouble(&d); }
  static int Notices(uint16_t data) {
    int n = 0;
    for (const StandInEvent& e : StandInLog::received) n += e.type == 3841 && e.data == data;
    return n;
  }
  AppDriver driver;
};

TEST_F(ValueDialogTest, OneValueStartsWithTheInitialCharacter) {
  Run("open\t203\ncmd\t61\ntext\t0\t3000\t3\nkey\tEXE\nkey\tEXE\nbox\tnone\n");
  EXPECT_EQ(g_ended, ValueDialog::kOkId);
  EXPECT_EQ(Value(g_value), 3);
  // The initial character is not selected: typing goes behind it.
  Run("cmd\t61\ntype\t1\ntext\t0\t3000\t31\nkey\tEXE\nkey\tEXE\n");
  EXPECT_EQ(Value(g_value), 31);
}

TEST_F(ValueDialogTest, OneValueRefusalsKeepTheValueAndTheDialog) {
  // A list, a complex number, a text that does not tokenise, an empty field: each shows its
  // box and keeps the text; ESC at the end leaves the value as it was.
  Run("open\t203\ncmd\t61\nkey\tBS\ntype\t{1,2}\nkey\tEXE\nbox\tERROR!|Invalid Data Type\ntext\t0\t3000\t{1,2}\n"
      "key\tBS\ntype\t\\xEE\\x50(0-1)\nkey\tEXE\nbox\tERROR!|Non-Real in Calc\n"
      "type\t2+\nkey\tEXE\nbox\tERROR!|Invalid Syntax\ntext\t0\t3000\t2+\n"
      "key\tBS\nkey\tBS\nkey\tEXE\nbox\tERROR!|Invalid Syntax\npress\t0\t1003\n");
  EXPECT_NE(g_ended, ValueDialog::kOkId);
  EXPECT_EQ(Value(g_value), -1);
}

TEST_F(ValueDialogTest, OneTextKeepsSixteenBytesOnCharacterBoundaries) {
  Run("open\t203\ncmd\t62\ntype\tabcdefghijklmnopqrst\nkey\tEXE\nkey\tEXE\n");
  EXPECT_EQ(g_ended, ValueDialog::kOkId);
  EXPECT_STREQ(g_text, "abcdefghijklmnop");
  // A two-byte character that would end on byte 17 is left out whole.
  Run("cmd\t62\ntype\tabcdefghijklmno\\xE6\\x41\nkey\tEXE\nkey\tEXE\n");
  EXPECT_STREQ(g_text, "abcdefghijklmno");
  EXPECT_EQ(TextCutToBytes("ab\xE6\x41", 3), "ab");
  EXPECT_EQ(TextCutToBytes("ab\xE6\x41", 4), "ab\xE6\x41");
  EXPECT_EQ(TextCutToBytes("ab\xE6", 8), "ab") << "a lead byte without its second byte is dropped";
}

TEST_F(ValueDialogTest, TableInputTakesAnyOrderAndTellsTheActiveWindow) {
  // Start above end and a step of 0 are written as they stand.
  Run("open\t203\nopen\t3005\ntype\t5\nkey\tEXE\ntype\t-5\nkey\tEXE\ntype\t0\nkey\tEXE\nkey\tEXE\nbox\tnone\n");
  DecimalNumber start{}, end{}, step{};
  ASSERT_EQ(McsGetSystemNumber("\xE4\x2C", &start), kMcsOk);
  ASSERT_EQ(McsGetSystemNumber("\xE4\x2D", &end), kMcsOk);
  ASSERT_EQ(McsGetSystemNumber("\xE4\x2E", &step), kMcsOk);
  EXPECT_EQ(Value(start), 5);
  EXPECT_EQ(Value(end), -5);
  EXPECT_EQ(Value(step), 0);
  // The stand-in hands the notice on to the frame, which hands it to every window again.
  const int told = Notices(1914);
  EXPECT_GT(told, 0);
  // A field that does not read keeps the dialog open; Cancel writes nothing and tells no one.
  Run("open\t3005\ntype\tx\nkey\tEXE\nbox\tERROR!|Invalid Data Type\ntext\t0\t3000\tx\npress\t0\t1003\n");
  ASSERT_EQ(McsGetSystemNumber("\xE4\x2C", &start), kMcsOk);
  EXPECT_EQ(Value(start), 5);
  EXPECT_EQ(Notices(1914), told);
}

TEST_F(ValueDialogTest, SequenceRangeOkTellsTheActiveWindow) {
  Run("open\t203\nopen\t3006\npress\t0\t1003\n");
  EXPECT_EQ(Notices(1914), 0);
  Run("open\t3006\ntype\t2\nkey\tEXE\ntype\t9\nkey\tEXE\nkey\tEXE\n");
  EXPECT_GT(Notices(1914), 0);
  DecimalNumber start{}, end{};
  ASSERT_EQ(McsGetSystemNumber("\xE4\x45", &start), kMcsOk);
  ASSERT_EQ(McsGetSystemNumber("\xE4\x46", &end), kMcsOk);
  EXPECT_EQ(Value(start), 2);
  EXPECT_EQ(Value(end), 9);
}

TEST_F(ValueDialogTest, AScriptThatEndsInsideADialogFails) {
  std::string failure;
  EXPECT_FALSE(driver.Run("short", "open\t203\nopen\t3005\ntype\t1\n", &failure));
  EXPECT_NE(failure.find("modal dialog"), std::string::npos) << failure;
}

TEST(NumberReadoutText, DigitsFollowTheLabelsRoom) {
  NumberReadout r(UiRect::Of(0, 0, 100, 8), "", 1, 0);
  DecimalNumber v{};
  BcdFromDouble(1.0 / 3.0, &v);
  r.SetLabelAndNumber("x=", v, 0);
  EXPECT_EQ(r.GetText(), "x=0.333333333");
  // A label of about 30 pixels leaves room for 6 digits, a wider one for 4.
  std::string label;
  while (UiTextWidthInFont(label.c_str(), 6) < 30) label += 'm';
  ASSERT_LE(UiTextWidthInFont(label.c_str(), 6), 36);
  r.SetLabelAndNumber(label.c_str(), v, 0);
  EXPECT_EQ(r.GetText(), label + "0.333333");
  r.SetLabelAndNumber("wide label=", v, 0);
  EXPECT_EQ(r.GetText(), "wide label=0.3333");
  r.SetLabelAndNumber("x=", v, 3);
  EXPECT_EQ(r.GetText(), "x=0.333");
  DecimalNumber undefined{};
  BcdSetUndefined(&undefined);
  r.SetLabelAndNumber("x=", undefined, 0);
  char full[32] = {};
  BcdToTextStandard(&undefined, full);
  EXPECT_EQ(r.GetText(), std::string("x=") + full);
  r.SetText("plain");
  EXPECT_EQ(r.GetText(), "plain");
  EXPECT_FALSE(r.HasNumber());
}

}}  // namespace
