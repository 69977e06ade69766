// The Draw Shade and dynamic graph step dialogs driven through scripts: the region text, the
// focus ring, the fill patterns, the step's size and its refusals.
#include "apps/main/shade_dialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "apps/driver/app_driver.h"
#include "apps/graph/graph_globals.h"
#include "apps/graph/value_dialogs.h"
#include "apps/stand_in_windows.h"
#include "numtext/decimal_builtin.h"
#include "storage/system_vars.h"
#include "ui/object_manager.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_item_list.h"
#include "ui/ui_string_field.h"

namespace { inline namespace TLX_UNITY_ID {

constexpr int kShadeCommand = 69;
constexpr int kStepCommand = 70;

// The dialogs run inside the message handler and are gone when a script ends, so their results are
// kept here for the test to read.
std::string g_region;
int g_pattern = -1;
int g_ended = 0;

// Stands in for the window's command handling. A command arrives as its number * 16 + 136, so 69
// comes as 1240 and 70 as 1256; returning true marks the message as handled.
bool OpenShadeDialogs(StandInWindow*, UiMessage& m) {
  if (m.type == kShadeCommand * 16 + 136) {
    auto* d = new DrawShadeDialog("", "", "", "");
    // The region is read before the run lets the dialog go.
    ObjectManager* manager = UiGetObjectManager();
    manager->AddTopLevel(d, true);
    g_ended = d->RunModal(true, false);
    // The region is fetched on OK alone, so after a cancel g_region still holds what the test put
    // there.
    if (g_ended == DrawShadeDialog::kOkId) g_region = d->GetShade(&g_pattern, nullptr, nullptr, nullptr, nullptr);
    d->Destroy(d);
    return true;
  }
  if (m.type == kStepCommand * 16 + 136) {
    g_ended = GraphRunDialog(new DynamicGraphStepDialog());
    return true;
  }
  return false;
}

class ShadeDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string failure;
    ASSERT_TRUE(driver.Start(&failure)) << failure;
    RegisterStandIns();
    StandInLog::Clear();
    // The handler is static and outlives the fixture, which is why TearDown resets it after the
    // driver has stopped.
    StandInLog::handler = OpenShadeDialogs;
    g_region = "unset";
    g_pattern = -1;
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
  // Reads the stored step afresh at each call, so a test sees what the dialog wrote and not what
  // its field shows.
  static double Step() {
    DecimalNumber d{};
    EXPECT_EQ(McsGetSystemNumber("\xE4\x28", &d), kMcsOk);
    return BcdToDouble(&d);
  }
  AppDriver driver;
};

TEST_F(ShadeDialogTest, TheRegionTextFollowsTheFilledFields) {
  // The fields in order through EXE; EXE in the last hands the focus to the dialog, whose
  // EXE presses OK.
  Run("open\t203\ncmd\t69\ntype\tx^2\nkey\tEXE\ntype\tx\nkey\tEXE\ntype\t0\nkey\tEXE\ntype\t1\nkey\tEXE\nkey\tEXE\n");
  EXPECT_EQ(g_ended, DrawShadeDialog::kOkId);
  EXPECT_EQ(g_region, "{x^2,x}|0<x<1");
  EXPECT_EQ(g_pattern, 0);
  // Fields left empty drop their part of the text: no bounds gives the bare pair, a lower bound
  // alone gives "|0<x", and four empty fields give an empty string.
  Run("cmd\t69\ntype\tx^2\nkey\tEXE\ntype\tx\nkey\tEXE\nkey\tEXE\nkey\tEXE\nkey\tEXE\n");
  EXPECT_EQ(g_region, "{x^2,x}");
  Run("cmd\t69\ntype\tx^2\nkey\tEXE\ntype\tx\nkey\tEXE\ntype\t0\nkey\tEXE\nkey\tEXE\nkey\tEXE\n");
  EXPECT_EQ(g_region, "{x^2,x}|0<x");
  Run("cmd\t69\npress\t0\t1002\n");
  EXPECT_EQ(g_region, "");
  // Cancel hands out nothing.
  g_region = "unset";
  Run("cmd\t69\ntype\tx\npress\t0\t1003\n");
  EXPECT_EQ(g_ended, DrawShadeDialog::kCancelId);
  EXPECT_EQ(g_region, "unset");
}

TEST_F(ShadeDialogTest, TheFocusGoesRoundTheFields) {
  // Up from the first field reaches the last; down from the last the first.
  Run("open\t203\ncmd\t69\nkey\tUP\ntype\t9\ntext\t0\t803\t9\nkey\tDOWN\ntype\t2\ntext\t0\t800\t2\n"
      "key\tDOWN\nkey\tDOWN\nkey\tUP\ntype\t5\ntext\t0\t801\t5\npress\t0\t1002\n");
  // Field 803 still holds 9 here, but an upper bound without a lower one adds no condition. The 5
  // reached 801 by two steps down from 800 and one back up.
  EXPECT_EQ(g_region, "{2,5}");
}

TEST(ShadePatterns, SixFramedPatternsOf31By9) {
  for (int k = 0; k < DrawShadeDialog::kPatterns; ++k) {
    const UiBitmap* b = DrawShadeDialog::PatternBitmap(k);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 31);
    EXPECT_EQ(b->height, 9);
    // The frame: the top and bottom rows full, the outer columns set.
    EXPECT_EQ(b->data[0], 0xFF);
    // A row of 31 pixels takes 4 bytes and leaves the last bit unused, so a full final byte is FE
    // and not FF.
    EXPECT_EQ(b->data[3], 0xFE);
    EXPECT_EQ(b->data[8 * 4 + 3], 0xFE);
    for (int row = 0; row < 9; ++row) EXPECT_EQ(b->data[row * 4] & 0x80, 0x80) << k << " " << row;
    // Each pattern is compared with those before it. The explicit length of 36, 9 rows of 4 bytes,
    // keeps a zero byte from ending the comparison early.
    for (int other = 0; other < k; ++other)
      EXPECT_NE(std::string(reinterpret_cast<const char*>(b->data), 36),
                std::string(reinterpret_cast<const char*>(DrawShadeDialog::PatternBitmap(other)->data), 36));
  }
  EXPECT_EQ(DrawShadeDialog::PatternBitmap(6), nullptr);
}

TEST_F(ShadeDialogTest, PickingAPatternHandsItOut) {
  auto* d = new DrawShadeDialog("a", "b", "", "");
  UiGetObjectManager()->AddTopLevel(d, true);
  ASSERT_EQ(d->PatternList()->ItemCount(), 6);
  EXPECT_EQ(d->PatternList()->CurrentId(), 500);
  d->PatternList()->SelectIndex(3);
  UiMessage picked;
  // The test delivers the list's signal to the dialog itself: the type is the signal base plus 16
  // times the list's id plus the signal number 13.
  picked.type = static_cast<uint16_t>(kUiMsgSignalBase + 16 * DrawShadeDialog::kPatternListId + 13);
  d->Message(picked);
  int pattern = -1;
  std::string lower, upper;
  EXPECT_EQ(d->GetShade(&pattern, &lower, &upper, nullptr, nullptr), "{a,b}");
  EXPECT_EQ(pattern, 3);
  EXPECT_EQ(lower, "a");
  EXPECT_EQ(upper, "b");
  d->Destroy(d);
}

// The first EXE leaves the field, whose text stays -0.5, and the second accepts the dialog. The
// stored value is the size without the sign, 0.5.
TEST_F(ShadeDialogTest, TheStepIsStoredByItsSize) {
  Run("open\t203\ncmd\t70\ntype\t-0.5\nkey\tEXE\ntext\t0\t3000\t-0.5\nkey\tEXE\nbox\tnone\n");
  EXPECT_EQ(g_ended, DynamicGraphStepDialog::kOkId);
  EXPECT_EQ(Step(), 0.5);
}

// The dialog stays open through each refusal: a name, then an empty field after BS, then a list.
// Five BS remove the five characters of {1,2} before the valid 2 is typed.
TEST_F(ShadeDialogTest, AStepThatDoesNotReadChangesNothing) {
  const double before = Step();
  Run("open\t203\ncmd\t70\ntype\tx\nkey\tEXE\nbox\tERROR!|Invalid Data Type\ntext\t0\t3000\tx\n"
      "press\t0\t1002\nbox\tERROR!|Invalid Data Type\n"
      "key\tBS\npress\t0\t1002\nbox\tERROR!|Invalid Syntax\n"
      "type\t{1,2}\npress\t0\t1002\nbox\tERROR!|Invalid Data Type\n"
      "key\tBS\nkey\tBS\nkey\tBS\nkey\tBS\nkey\tBS\ntype\t2\npress\t0\t1002\nbox\tnone\n");
  EXPECT_EQ(g_ended, DynamicGraphStepDialog::kOkId);
  EXPECT_EQ(Step(), 2);
  // Shows that the step was not 2 beforehand, so the check above proves a real change.
  EXPECT_NE(before, 2);
}

}}  // namespace
