// Modify and the graph controller: a coefficient stepped in the edit line and only its graph
// drawn again over the saved picture; the controller's ranges, its wrap-around, a locked name,
// and the automatic bouncing ended by a break.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "apps/graph/entry_text.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/plot_decimal.h"
#include "apps/main/picture.h"
#include "dialog_answers.h"
#include "graph_window_fixture.h"
#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"
#include "ui/drag_edit_field.h"
#include "ui/mb_string.h"

namespace { inline namespace TLX_UNITY_ID {

// Drives a graph window with key codes and command numbers, then reads the outcome from its edit
// line, its curve layer and the stored variables. Modify works on functions pushed straight into
// the plotter, while the controller takes a formula slot, a list of two names and six range
// numbers. Those must be stored before StartGraphController, which reads them. Message boxes are
// collected in BoxRecorder, so a refusal is recognised by its text. The function here is an
// interrupt source that reports a break whenever it is asked.
uint16_t BreakNow() { return 1; }

class GraphModifyTest : public GraphWindowTest {
 protected:
  void SetUp() override {
    GraphWindowTest::SetUp();
    // Reset comes before the pump is hooked in, so answers left by an earlier test cannot be used
    // here.
    DialogAnswers::Reset();
    UiSetIdlePumpHook(&DialogAnswers::Pump);
    window = Open();
    p = window->Plotter();
    // The plot area is 154 steps wide, so a range of 7.7 gives 0.05 per column.
    SetView(kVwXMin, "-3.85");
    SetView(kVwXMax, "3.85");
    SetView(kVwYMin, "-2");
    SetView(kVwYMax, "20");
  }
  void TearDown() override {
    // The interrupt source is global: left in place, BreakNow would break into whatever test runs
    // next.
    SysSetInterruptSource(nullptr);
    UiSetIdlePumpHook(nullptr);
    DialogAnswers::Reset();
    GraphWindowTest::TearDown();
  }
  // ASSERT_ macros return from the enclosing function without a value, so this helper and the ones
  // below that use them have to be void.
  void Push(const char* text) {
    MbString tokens;
    int error = 0;
    TokenTextString(&tokens, MbString(text), &error);
    ASSERT_TRUE(p->PushFunction(new GraphFunction(0x108 | kFnOwnsTexts, tokens.Text(), 0, 0)));
  }
  void Key(int code) { SendKey(window, code); }
  void Command(int command) { SendCommand(window, command); }
  static void Gcon(const char* name, const char* value) {
    const DecimalNumber d = Num(value);
    ASSERT_EQ(McsStoreSystemNumber(name, &d), kMcsOk);
  }
  // Writes the two names the controller varies as a list of two 12-byte elements of type 5. The
  // old list is deleted first, and that result is ignored because on the first call there may be
  // nothing to delete.
  static void Names(const char* first, const char* second) {
    McsDeleteVariable("system", "Modify");
    ASSERT_EQ(McsCreateList("system", "Modify", 12, 2, 5), kMcsOk);
    // At most 8 characters go into 12 zeroed bytes, so a name of full length still ends in a zero.
    char element[12] = {};
    std::strncpy(element, first, 8);
    ASSERT_EQ(McsSetListElement("system", "Modify", 12, 0, 5, element), kMcsOk);
    std::memset(element, 0, sizeof element);
    std::strncpy(element, second, 8);
    ASSERT_EQ(McsSetListElement("system", "Modify", 12, 1, 5, element), kMcsOk);
  }
  // Looks for a system number first and for a variable of the current folder second, so one helper
  // reads both the range numbers and A or B. A system number of the same name would hide the
  // folder's variable.
  static std::string Value(const char* name) {
    DecimalNumber d{};
    if (McsGetSystemNumber(name, &d) != kMcsOk) {
      char folder[16] = {};
      McsGetCurrentFolder(folder);
      if (McsFetchNumber(folder, const_cast<char*>(name), &d) != kMcsOk) return "<none>";
    }
    return Text(d);
  }
  GraphWindow* window = nullptr;
  GraphPlotter* p = nullptr;
};

TEST_F(GraphModifyTest, AStepChangesTheSelectedCoefficientAndRedrawsOnlyItsGraph) {
  // This number is the step: 1 turns the coefficient 2 into 3.
  Gcon("\xE4\x28", "1");
  Push("2x^2+1");
  Push("x+10");
  ASSERT_EQ(p->Redraw(1), 0);
  Command(3007);
  ASSERT_EQ(window->operationState, GraphWindow::kModifyState);
  ASSERT_EQ(window->EditLine()->TextString(), "2\xEE\x92x^2+1");
  // The word class makes the name mean the type even where something else called Picture is in
  // scope. The picture is read now because it is gone once the mode ends.
  class Picture saved;
  ASSERT_EQ(saved.LoadVariable("@APLWORK", "grp_mdfy"), 1);
  // Characters 0 to 1 are the coefficient "2", which the key then steps. The selection has to
  // survive the step, or a second key press would have nothing to act on.
  window->EditLine()->SetSelection(0, 1);
  Key(609);
  EXPECT_EQ(window->EditLine()->TextString(), "3\xEE\x92x^2+1");
  EXPECT_EQ(window->EditLine()->GetSelectionStart(), 0);
  EXPECT_EQ(window->EditLine()->GetSelectionEnd(), 1);
  // The layer is the saved picture with the new curve over it: nothing of the picture is lost,
  // and every other set pixel lies on 3x^2+1.
  const UiBitmap* layer = window->Canvas()->CurveLayer();
  // Counts the pixels that are not in the saved picture. Without the check on it after the loop, a
  // redraw that drew nothing would pass.
  int added = 0;
  for (int y = 0; y < layer->height; ++y) {
    for (int x = 0; x < layer->width; ++x) {
      const bool on = GraphLayerPixel(layer, x, y);
      if (saved.Pixel(x, y)) {
        ASSERT_TRUE(on) << x << "," << y;
        continue;
      }
      if (!on) continue;
      ++added;
      DecimalNumber xv, yv;
      p->ColumnToX(&xv, x);
      yv = PlotAdd(PlotMul(PlotInt(3), PlotMul(xv, xv)), PlotInt(1));
      // The rows start at 0 so that they hold a defined value even if a conversion returns no
      // pixel.
      int32_t row = 0;
      p->YToRow(&row, yv);
      // A steep curve joins its columns with vertical runs: the pixel lies between this
      // column's row and a neighbour's.
      int32_t left = 0, right = 0;
      DecimalNumber xl, xr;
      p->ColumnToX(&xl, x - 1);
      p->ColumnToX(&xr, x + 1);
      p->YToRow(&left, PlotAdd(PlotMul(PlotInt(3), PlotMul(xl, xl)), PlotInt(1)));
      p->YToRow(&right, PlotAdd(PlotMul(PlotInt(3), PlotMul(xr, xr)), PlotInt(1)));
      // At x = 1 the curve is at 4 and its neighbours at 0.95 and 1.05 are at 3.7075 and 4.3075,
      // so the pixel may lie anywhere between those rows. One row more on both sides allows for
      // rounding.
      const int low = std::min({row, left, right}) - 1, high = std::max({row, left, right}) + 1;
      EXPECT_TRUE(y >= low && y <= high) << "stray pixel " << x << "," << y;
    }
  }
  EXPECT_GT(added, 20);
  // Enter with an empty edit line: "No Item(s) Checked" and the mode ends.
  window->SetEditText("");
  Key(13);
  ASSERT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(BoxRecorder::shown[0].text, "No Item(s) Checked");
  EXPECT_EQ(window->operationState, 0);
  EXPECT_NE(McsFindVariable("@APLWORK", "grp_mdfy"), kMcsOk) << "the picture goes with the mode";
}

TEST_F(GraphModifyTest, TheControllerStoresItsStepsWrapsAndRefusesALockedName) {
  WriteSlot("y1", "A*x^2+B", 3123);
  Names("A", "B");
  // Start, end and step of the first name, then the same three for the second. A runs from 1 to 3
  // and its step is stored with the wrong sign on purpose.
  Gcon("\xE4\x26", "1");
  Gcon("\xE4\x27", "3");
  Gcon("\xE4\x28", "-1");
  Gcon("\xE4\x29", "0");
  Gcon("\xE4\x2A", "5");
  Gcon("\xE4\x2B", "1");
  // With 0 a key press makes a single step; with 1, as in the next test, a single press runs the
  // whole sequence.
  Graph2DSetItem1(0);
  ASSERT_EQ(p->StartGraphController(), 0);
  EXPECT_EQ(Value("\xE4\x28"), "1") << "the step points from start to end";
  EXPECT_EQ(Value("A"), "1");
  EXPECT_EQ(Value("B"), "0");
  // The controller was started by a direct call, so the test puts the window into the matching
  // state itself before sending keys.
  window->operationState = GraphWindow::kControllerState;
  std::string seen;
  // From 1 the presses give 2 and 3, the next step would pass the end and goes back to the start
  // 1, and the last gives 2.
  for (int k = 0; k < 4; ++k) {
    Key(609);
    seen += Value("A");
  }
  EXPECT_EQ(seen, "2312");
  Key(27);
  EXPECT_EQ(window->operationState, 0);
  // A locked name: box 47 and no start.
  char folder[16] = {};
  McsGetCurrentFolder(folder);
  ASSERT_EQ(McsLockVariable(folder, "A"), kMcsOk);
  BoxRecorder::shown.clear();
  EXPECT_EQ(p->StartGraphController(), 2);
  ASSERT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(BoxRecorder::shown[0].text, "Locked or Protected");
  // Unlocked again so that the next refusal can only come from the range. Both refusals return 2,
  // and just the text of the box tells them apart.
  McsUnlockVariable(folder, "A");
  // Values that are not finite refuse the controller with 28.
  DecimalNumber undefined;
  BcdSetUndefined(&undefined);
  ASSERT_EQ(McsStoreSystemNumber("\xE4\x27", &undefined), kMcsOk);
  BoxRecorder::shown.clear();
  EXPECT_EQ(p->StartGraphController(), 2);
  ASSERT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(BoxRecorder::shown[0].text, "Invalid Range Value");
}

TEST_F(GraphModifyTest, TheAutomaticControllerBouncesThreeTimesOrStopsAtABreak) {
  WriteSlot("y1", "A*x", 3123);
  Names("A", "B");
  Gcon("\xE4\x26", "0");
  Gcon("\xE4\x27", "2");
  Gcon("\xE4\x28", "1");
  Gcon("\xE4\x29", "0");
  Gcon("\xE4\x2A", "1");
  Gcon("\xE4\x2B", "1");
  Graph2DSetItem1(1);
  ASSERT_EQ(p->StartGraphController(), 0);
  window->operationState = GraphWindow::kControllerState;
  // The whole run happens inside this one key press, so the final value can be read as soon as it
  // returns.
  Key(609);
  EXPECT_EQ(window->operationState, GraphWindow::kControllerState);
  EXPECT_TRUE(BoxRecorder::shown.empty());
  // 0 -> 1 -> 2 (bounce) -> 1 -> 0 (bounce) -> 1 -> 2 (bounce): it rests at 2.
  EXPECT_EQ(Value("A"), "2");
  // From here a break is reported at the first poll. The run then ends with a box and leaves the
  // controller state, whereas the finished run above kept it.
  SysSetInterruptSource(BreakNow);
  Key(608);
  ASSERT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(BoxRecorder::shown[0].text, "Break");
  EXPECT_EQ(window->operationState, 0);
}

}  // namespace
}  // namespace TLX_UNITY_ID
