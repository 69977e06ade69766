// The View Window dialog: dots and maxes that follow from each other, the t-theta step's
// sign, the log boxes and the automatic mode, the refusals that keep the dialog open and main
// memory as it was, the presets, the 3D page, and the opening routine's command 3004.
#include "apps/graph/view_window_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "apps/driver/app_driver.h"
#include "apps/graph/graph_globals.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/value_dialogs.h"
#include "apps/stand_in_windows.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_builtin.h"
#include "numtext/decimal_round.h"
#include "numtext/number_text.h"
#include "storage/setup_flags.h"
#include "storage/system_vars.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"

namespace { inline namespace TLX_UNITY_ID {

std::string Text(const DecimalNumber& d) {
  char out[32] = {};
  BcdToTextStandard(&d, out);
  return out;
}

DecimalNumber Quotient(int a, int b) {
  DecimalNumber x{}, y{};
  BcdFromInt(a, &x);
  BcdFromInt(b, &y);
  BcdDivide(&x, &y);
  return x;
}

class ViewWindowDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string failure;
    ASSERT_TRUE(driver.Start(&failure)) << failure;
    RegisterStandIns();
    StandInLog::Clear();
  }
  void TearDown() override {
    driver.Stop();
    GraphAppResetState();
    StandInLog::Clear();
  }
  // The dialog shown without its modal run over the standard view window: the script's keys
  // go to its focused field.
  ViewWindowDialog* Open(int is3D) {
    ViewWindowRecord standard{};
    ViewWindowRead(&standard);
    ViewWindowPreset(&standard, ViewWindowDialog::kStandard);
    ViewWindowWrite(standard);
    auto* d = new ViewWindowDialog(is3D);
    UiGetObjectManager()->AddTopLevel(d, true);
    UiGetMessageQueue()->ProcessPending();
    UiGetObjectManager()->SetFocus(d->Field(0));
    return d;
  }
  void Run(const std::string& script) {
    std::string failure;
    EXPECT_TRUE(driver.Run("script", script, &failure)) << failure;
  }
  static std::string Stored(const char* name) {
    DecimalNumber d{};
    if (McsGetSystemNumber(name, &d) != kMcsOk) return "missing";
    return Text(d);
  }
  // A box checked or cleared as the pen does it: the box and its signal to the dialog.
  static void Check(ViewWindowDialog* d, UiCheckBox* box, bool on) {
    box->SetChecked(on);
    UiMessage m;
    m.type = static_cast<uint16_t>(kUiMsgSignalBase + 16 * box->id + (on ? 9 : 10));
    m.source = box;
    d->Message(m);
  }
  static std::string Shown(ViewWindowDialog* d, int row) { return d->Field(row)->TextString(); }
  static void Press(ViewWindowDialog* d, uint16_t id) {
    UiMessage m;
    m.type = static_cast<uint16_t>(kUiMsgSignalBase + 16 * id + 8);
    m.data = id;
    d->Message(m);
  }
  AppDriver driver;
};

TEST_F(ViewWindowDialogTest, DotsAndMaxesFollowEachOther) {
  ViewWindowDialog* d = Open(0);
  ASSERT_FALSE(d->Tall());
  ASSERT_EQ(ViewWindowPlotWidth(), 154);
  ASSERT_EQ(ViewWindowPlotHeight(false), 76);
  ASSERT_EQ(ViewWindowPlotHeight(true), 176);
  ASSERT_EQ(Shown(d, 0), "-10");
  ASSERT_EQ(Shown(d, 1), "10");
  Run("type\t-5\nkey\tEXE\n");
  EXPECT_EQ(Text(d->Record2D().values[3]), Text(Quotient(15, 154)));
  EXPECT_EQ(Shown(d, 3), Text(Quotient(15, 154)));
  // Down to the x dot, which sets the max.
  Run("key\tDOWN\nkey\tDOWN\ntype\t0.1\nkey\tEXE\n");
  EXPECT_EQ(Text(d->Record2D().values[1]), "10.4");
  EXPECT_EQ(Shown(d, 1), "10.4");
  // Nothing reaches main memory before OK.
  EXPECT_EQ(Stored(ViewWindowRecord::kNames[1]), "10");
  Press(d, ViewWindowDialog::kOkId);
  EXPECT_EQ(Stored(ViewWindowRecord::kNames[0]), "-5");
  EXPECT_EQ(Stored(ViewWindowRecord::kNames[1]), "10.4");
  EXPECT_EQ(Stored(ViewWindowRecord::kNames[3]), "0.1");
}

TEST_F(ViewWindowDialogTest, TheStepFollowsTheDirectionFromMinToMax) {
  ViewWindowRecord r{};
  BcdFromInt(0, &r.values[9]);
  r.values[10] = Quotient(1, 10);
  DecimalNumber ten{};
  BcdFromInt(10, &ten);
  ASSERT_EQ(ViewWindowCheckValue(&r, ten, 8, 76), 0);
  EXPECT_EQ(Text(r.values[10]), Text(Quotient(-1, 10)));
  // Back below the max: positive again; through the max row the same.
  DecimalNumber minus{};
  BcdFromInt(-1, &minus);
  ASSERT_EQ(ViewWindowCheckValue(&r, minus, 8, 76), 0);
  EXPECT_EQ(Text(r.values[10]), Text(Quotient(1, 10)));
  BcdFromInt(5, &r.values[8]);
  ASSERT_EQ(ViewWindowCheckValue(&r, minus, 9, 76), 0);
  EXPECT_EQ(Text(r.values[10]), Text(Quotient(-1, 10)));
  // A value out of range changes nothing.
  DecimalNumber huge{};
  BcdFromText("1\xE4\x04" "998", &huge);
  const ViewWindowRecord before = r;
  EXPECT_EQ(ViewWindowCheckValue(&r, huge, 0, 76), 84);
  EXPECT_EQ(Text(r.values[3]), Text(before.values[3]));
  // Through the dialog: tθmin 10 with max 0 (typed first) and step 0.1.
  ViewWindowDialog* d = Open(0);
  d->Field(9)->SetText("0");
  d->Field(10)->SetText("0.1");
  UiGetObjectManager()->SetFocus(d->Field(8));
  Run("type\t10\nkey\tEXE\n");
  EXPECT_EQ(Text(d->Record2D().values[10]), Text(Quotient(-1, 10)));
  EXPECT_EQ(Shown(d, 10), Text(Quotient(-1, 10)));
}

TEST_F(ViewWindowDialogTest, LogBoxesAndTheAutomaticModeTurnRowsIntoAuto) {
  ViewWindowDialog* d = Open(0);
  const std::string scale = Shown(d, 2), dot = Shown(d, 3);
  Check(d, d->XLog(), true);
  EXPECT_EQ(Shown(d, 2), "Auto");
  EXPECT_EQ(Shown(d, 3), "Auto");
  EXPECT_FALSE(d->Editable(2));
  EXPECT_TRUE(d->Editable(6)) << "the y rows stay";
  Check(d, d->XLog(), false);
  EXPECT_EQ(Shown(d, 2), scale);
  EXPECT_EQ(Shown(d, 3), dot);
  EXPECT_TRUE(d->Editable(3));
  d->Command(ViewWindowDialog::kAuto);
  for (int row = 0; row < 8; ++row) EXPECT_EQ(Shown(d, row), "Auto") << row;
  EXPECT_TRUE(d->Editable(8));
  EXPECT_FALSE(d->XLog()->IsEnabled());
  EXPECT_FALSE(d->YLog()->IsEnabled());
  d->Command(ViewWindowDialog::kAuto);
  EXPECT_EQ(Shown(d, 0), "-10");
  EXPECT_TRUE(d->XLog()->IsEnabled());
  // Applied, the boxes and the mode reach "ViewWindow".
  Check(d, d->YLog(), true);
  d->Command(ViewWindowDialog::kAuto);
  ASSERT_EQ(d->Apply(), 0);
  EXPECT_EQ(ViewWindowGetItem0(), 1);
  EXPECT_EQ(ViewWindowGetItem2(), 1);
  EXPECT_EQ(ViewWindowGetItem1(), 0);
}

TEST_F(ViewWindowDialogTest, RefusalsKeepTheDialogOpenAndMainMemoryAsItWas) {
  ViewWindowDialog* d = Open(0);
  const std::string dot = Stored(ViewWindowRecord::kNames[3]);
  // A field that is no number: its box, its text and the focus stay.
  Run("type\tx\nkey\tEXE\nbox\tERROR!|Invalid Data Type\n");
  EXPECT_EQ(Shown(d, 0), "x");
  EXPECT_TRUE(d->Field(0)->status & kUiFocusChain);
  struct Case {
    const char* text;
    const char* box;
  };
  for (const Case& c : {Case{"", "ERROR!|Invalid Syntax"}, Case{"2+", "ERROR!|Invalid Syntax"},
                        Case{"{1,2}", "ERROR!|Invalid Data Type"},
                        Case{"1\xEE\x03" "999", "ERROR!|View Window value is out of range."}}) {
    d->Field(0)->SetText(c.text);
    Press(d, ViewWindowDialog::kOkId);
    Run(std::string("box\t") + c.box + "\n");
    EXPECT_EQ(Shown(d, 0), c.text);
    EXPECT_EQ(Stored(ViewWindowRecord::kNames[0]), "-10") << c.text;
  }
  // xmin above xmax: box 81 and nothing written, not even the log flags; equal ends are
  // accepted.
  Check(d, d->XLog(), true);
  d->Field(0)->SetText("20");
  Press(d, ViewWindowDialog::kOkId);
  Run("box\tERROR!|Maximum value needs to be larger than minimum.\n");
  EXPECT_EQ(Stored(ViewWindowRecord::kNames[0]), "-10");
  EXPECT_EQ(ViewWindowGetItem1(), 0);
  Check(d, d->XLog(), false);
  EXPECT_EQ(Stored(ViewWindowRecord::kNames[3]), dot);
  d->Field(0)->SetText("10");
  EXPECT_EQ(d->Apply(), 0);
  EXPECT_EQ(Stored(ViewWindowRecord::kNames[0]), "10");
}

TEST_F(ViewWindowDialogTest, PresetsOnBothPages) {
  ViewWindowDialog* d = Open(0);
  Check(d, d->XLog(), true);
  d->Command(ViewWindowDialog::kStandard);
  EXPECT_EQ(Text(d->Record2D().values[0]), "1") << "a log x axis starts at 1";
  EXPECT_EQ(Text(d->Record2D().values[1]), "1000");
  EXPECT_EQ(Text(d->Record2D().values[4]), "-10");
  // The 3D page in degrees.
  StupSetFlag(2, 0);
  d->Command(ViewWindowDialog::kPage3D);
  ASSERT_TRUE(d->Is3D());
  EXPECT_EQ(ViewWindowGetItem1(), 1) << "switching pages applied the 2D page";
  d->Command(ViewWindowDialog::kInitial);
  for (int k : {10, 12}) EXPECT_EQ(Text(d->Record3D().values[k]), "-180") << k;
  for (int k : {11, 13}) EXPECT_EQ(Text(d->Record3D().values[k]), "180") << k;
  EXPECT_EQ(Shown(d, 11), "180");
  ASSERT_EQ(d->Apply(), 0);
  EXPECT_EQ(Stored(ViewWindow3DRecord::kNames[13]), "180");
  EXPECT_EQ(Stored("\xE4\xDB"), "0");
  // A min above its max on the 3D page.
  d->Field(0)->SetText("5");
  EXPECT_EQ(d->Apply(), 1);
  Run("box\tERROR!|Maximum value needs to be larger than minimum.\n");
}

bool OpenViewWindow(StandInWindow*, UiMessage& m) {
  if (m.type != 71 * 16 + 136) return false;
  GraphRunDialog(new ViewWindowDialog(0));
  return true;
}

TEST_F(ViewWindowDialogTest, StoreAndRecallAViewWindowListThroughTheMemoryMenu) {
  StandInLog::handler = OpenViewWindow;
  ViewWindowRecord standard{};
  ViewWindowRead(&standard);
  ViewWindowPreset(&standard, ViewWindowDialog::kStandard);
  ViewWindowWrite(standard);
  // xmin -4, y-log on, then "Store" as the list "vw1" in "main".
  Run("open\t203\ncmd\t71\ntype\t-4\nkey\tEXE\npress\t0\t2501\ncmd\t1781\ntype\tvw1\npress\t0\t1002\n"
      "box\tnone\npress\t0\t1003\n");
  EXPECT_EQ(Stored(ViewWindowRecord::kNames[0]), "-10") << "Cancel wrote nothing";
  ViewWindowRecord saved{};
  int xlog = -1, ylog = -1, automatic = -1;
  ASSERT_EQ(ViewWindowListLoad("main", "vw1", &saved, &xlog, &ylog, &automatic), 0);
  EXPECT_EQ(Text(saved.values[0]), "-4");
  EXPECT_EQ(xlog, 0);
  EXPECT_EQ(ylog, 1);
  EXPECT_EQ(automatic, 0);
  // "Recall" brings it back into a fresh dialog, and OK writes it.
  Run("cmd\t71\ncmd\t1782\npress\t0\t1002\npress\t0\t1002\nbox\tnone\n");
  EXPECT_EQ(Stored(ViewWindowRecord::kNames[0]), "-4");
  EXPECT_EQ(ViewWindowGetItem2(), 1);
  EXPECT_EQ(ViewWindowGetItem1(), 0);
}

TEST_F(ViewWindowDialogTest, TheOpeningRoutinesCommandRunsThe3DPage) {
  Run("open\t203\nopen\t3004\npress\t0\t1002\n");
  bool told = false;
  for (const StandInEvent& e : StandInLog::received) told = told || (e.type == 3841 && e.data == 1905);
  EXPECT_TRUE(told);
  EXPECT_EQ(Stored("\xE4\xDB"), std::to_string(StupGetFlag(2))) << "the 3D page was applied";
}

}}  // namespace
