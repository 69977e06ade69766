// The conics graph window through the applications' test driver: "ConicsEq" written by the
// script, the window opened by its command and its conic built, G-Solve chosen and stepped
// with the keys, a Cal value entered in its dialog, and expressions dropped from another
// application onto the conics and the plain graph window.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "apps/conics/conics_graph_window.h"
#include "apps/driver/driver_test.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/number_readout.h"
#include "numtext/decimal_builtin.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/system_vars.h"
#include "ui/app_frame.h"
#include "ui/drag_edit_field.h"
#include "ui/object_manager.h"
#include "ui/ui_menu.h"

namespace { inline namespace TLX_UNITY_ID {

// "ConicsEq" of "system" in a script's cell: the folder, the separator and the name's two
// bytes as escapes (its second byte is the separator's).
const std::string kConicsEq = "system\\\\xE4\\x5C";
const uint16_t kGSolve[] = {3086, 3085, 3084, 3083, 3082, 3081, 3080, 3079, 3078, 3077, 3063, 3067, 3066};

class ConicsDriverTest : public AppDriverTest {
 protected:
  // "ConicsEq" written and the conics graph asked for, as the conics editor asks for it.
  // The window already open and active takes ReDraw from its menu.
  bool Graph(const std::string& equation) {
    const bool open = dynamic_cast<ConicsGraphWindow*>(driver.Frame()->Active()) != nullptr;
    return Script("equation\t" + kConicsEq + "\t" + equation + (open ? "\ncmd\t3098\n" : "\nopen\t3098\n"));
  }
  GraphWindow* Window() const {
    return dynamic_cast<GraphWindow*>(driver.Frame()->FindWindowByNumber(GraphWindow::kNumber));
  }
  GraphPlotter* Plotter() const { return Window() ? Window()->Plotter() : nullptr; }
  const GraphFunction* Function(int i) const { return Plotter() ? Plotter()->Function(i) : nullptr; }
  int Count() const { return Plotter() ? Plotter()->functionCount : -1; }
  std::set<uint16_t> EnabledGSolve() const {
    std::set<uint16_t> on;
    for (uint16_t id : kGSolve) {
      auto* item = dynamic_cast<UiMenuItem*>(Window()->MenuBar()->Find(id, true));
      if (item && item->IsEnabled()) on.insert(id);
    }
    return on;
  }
  static double Value(const DecimalNumber& d) { return BcdToDouble(&d); }
  static double System(const char* name) {
    DecimalNumber d{};
    McsGetSystemNumber(name, &d);
    return BcdToDouble(&d);
  }
  const GraphTraceState* Trace() const { return Plotter() ? Plotter()->trace : nullptr; }
  std::string EditText() const {
    const UiDragEditField* line = Window() ? Window()->EditLine() : nullptr;
    return line && line->Text() ? line->Text() : "";
  }
};

TEST_F(ConicsDriverTest, EachKindIsBuiltAsItsGraphFunctionAndTheMenuFollowsTheKind) {
  ASSERT_TRUE(Graph("x^2+y^2=4"));
  ASSERT_NE(dynamic_cast<ConicsGraphWindow*>(Window()), nullptr);
  EXPECT_EQ(AppWindowMode(Window()), ConicsGraphWindow::kConicsMode);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(Function(0)->flags & 0xFFFF, 0x1409u);
  EXPECT_EQ(Function(0)->readoutKind, 20);
  EXPECT_EQ(Function(0)->kind, 13);
  EXPECT_EQ(Function(0)->conicKind, 7);
  EXPECT_EQ(Window()->currentCommand, ConicsGraphWindow::kReDrawCommand);
  EXPECT_EQ(EnabledGSolve(), (std::set<uint16_t>{3081, 3080, 3077, 3063, 3067, 3066}));

  const struct {
    const char* equation;
    uint32_t flags;
    int readout, functions;
    std::set<uint16_t> enabled;
  } rows[] = {
      {"y=x^2", 0x1108, 4, 1, {3086, 3085, 3084, 3083, 3082, 3078, 3077, 3063, 3067, 3066}},
      {"x=y^2", 0x1208, 4, 1, {3086, 3085, 3084, 3083, 3082, 3078, 3077, 3063, 3067, 3066}},
      {"x^2/9+y^2/4=1", 0x1409, 20, 1, {3086, 3085, 3081, 3078, 3077, 3063, 3067, 3066}},
      {"x*y=1", 0x1409, 20, 1, {3086, 3085, 3081, 3079, 3078, 3077, 3063, 3067, 3066}},
      {"x^2-y^2=0", 0x1108, 4, 2, {3077, 3063, 3067, 3066}},
  };
  for (const auto& row : rows) {
    ASSERT_TRUE(Graph(row.equation)) << row.equation;
    ASSERT_EQ(Count(), row.functions) << row.equation;
    for (int i = 0; i < row.functions; ++i) {
      EXPECT_EQ(Function(i)->flags & 0xFFFF, row.flags) << row.equation;
      EXPECT_EQ(Function(i)->readoutKind, row.readout) << row.equation;
    }
    EXPECT_EQ(EnabledGSolve(), row.enabled) << row.equation;
  }
}

TEST_F(ConicsDriverTest, AMissingEquationOrOneThatIsNoConicShowsItsErrorAndLeavesNoGraph) {
  ASSERT_TRUE(Graph("x^2+y^2=4"));
  ASSERT_EQ(Count(), 1);
  ASSERT_TRUE(Script("equation\t" + kConicsEq + "\tx^2+y^2+1=0\ncmd\t3098\nbox\tERROR!|Invalid Syntax\n"));
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(Window()->currentCommand, 0);
  EXPECT_TRUE(EnabledGSolve().empty());
  ASSERT_TRUE(Script("cmd\t3014\n"));
  ASSERT_TRUE(Script("equation\t" + kConicsEq + "\tx^2+y^2=9\ncmd\t3098\nbox\tnone\n"));
  EXPECT_EQ(Count(), 1);
  McsDeleteVariable("system", "\xE4\x5C");
  ASSERT_TRUE(Script("cmd\t3098\nbox\tERROR!|No Item(s) Checked\n"));
  EXPECT_EQ(Count(), 0);
}

TEST_F(ConicsDriverTest, TheDecimalModeIsStandardForTheClassificationAndComesBack) {
  ASSERT_TRUE(Script("setup\t4\t1\n"));
  ASSERT_TRUE(Graph("y=x^2/3"));
  EXPECT_EQ(StupGetFlag(4), 1);
  ASSERT_EQ(Count(), 1);
  // The exact form of its kind, not a decimal one.
  EXPECT_STREQ(Function(0)->name, "y=x^2/3");
  // The focus in the Decimal mode comes back as a number all the same.
  ASSERT_TRUE(Script("cmd\t3086\n"));
  ASSERT_NE(Trace(), nullptr);
  EXPECT_NEAR(Value(Trace()->y), 0.75, 1e-12);
  EXPECT_EQ(StupGetFlag(4), 1);
}

TEST_F(ConicsDriverTest, TheParabolasFeaturesAreExact) {
  ASSERT_TRUE(Graph("y=x^2"));
  ASSERT_TRUE(Script("cmd\t3086\n"));
  ASSERT_NE(Trace(), nullptr);
  EXPECT_EQ(Window()->operationState, GraphWindow::kConicAnalysis);
  EXPECT_EQ(Value(Trace()->x), 0);
  EXPECT_EQ(Value(Trace()->y), 0.25);
  EXPECT_EQ(System(kTraceVarY), 0.25);
  ASSERT_TRUE(Script("cmd\t3085\n"));
  EXPECT_EQ(Value(Trace()->x), 0);
  EXPECT_EQ(Value(Trace()->y), 0);
  // A single vertex: the keys keep it.
  ASSERT_TRUE(Script("key\tRIGHT\n"));
  EXPECT_EQ(Value(Trace()->y), 0);
  ASSERT_TRUE(Script("cmd\t3084\n"));
  EXPECT_EQ(EditText(), "y=-1/4");
  ASSERT_TRUE(Script("cmd\t3083\n"));
  EXPECT_EQ(EditText(), "x=0");
  // The lines are drawn over the graph and not kept as graphs.
  EXPECT_EQ(Count(), 1);
  for (const auto& [command, label] : {std::pair{3082, "L="}, std::pair{3078, "e="}}) {
    ASSERT_TRUE(Script("cmd\t" + std::to_string(command) + "\n"));
    ASSERT_NE(Window()->readouts[0], nullptr) << command;
    EXPECT_EQ(Window()->readouts[0]->GetText(), std::string(label) + "1") << command;
  }
  // Escape empties the edit line and ends the analysis.
  ASSERT_TRUE(Script("cmd\t3084\nkey\tESC\n"));
  EXPECT_EQ(EditText(), "");
  EXPECT_EQ(Window()->operationState, 0);
  EXPECT_EQ(Trace(), nullptr);
}

TEST_F(ConicsDriverTest, TheCirclesInterceptsAreSteppedBothWaysAndTheResultVariablesFollow) {
  ASSERT_TRUE(Graph("x^2+y^2=4"));
  ASSERT_TRUE(Script("cmd\t3081\n"));
  EXPECT_EQ(Value(Trace()->x), 0);
  ASSERT_TRUE(Script("cmd\t3080\n"));
  EXPECT_EQ(Window()->readouts[0]->GetText(), "r=2");
  ASSERT_TRUE(Script("cmd\t3077\n"));
  ASSERT_NE(Trace(), nullptr);
  EXPECT_EQ(Trace()->candidateCount, 2);
  EXPECT_EQ(Value(Trace()->x), -2);
  EXPECT_EQ(System(kTraceVarX), -2);
  ASSERT_TRUE(Script("key\tRIGHT\n"));
  EXPECT_EQ(Value(Trace()->x), 2);
  EXPECT_EQ(Value(Trace()->y), 0);
  EXPECT_EQ(System(kTraceVarX), 2);
  EXPECT_EQ(System(kTraceVarY), 0);
  ASSERT_TRUE(Script("key\tRIGHT\n"));
  EXPECT_EQ(Value(Trace()->x), -2);
  ASSERT_TRUE(Script("key\tLEFT\n"));
  EXPECT_EQ(Value(Trace()->x), 2);
  EXPECT_EQ(System(kTraceVarX), 2);
  ASSERT_TRUE(Script("cmd\t3063\n"));
  EXPECT_EQ(Value(Trace()->x), 0);
  EXPECT_EQ(Value(Trace()->y), -2);
}

TEST_F(ConicsDriverTest, TheArrowKeysStepBetweenTheFociWhenTheEditLineHadTheFocus) {
  // As typed, and as the editor stores the same ellipse.
  for (const char* equation : {"x^2/4+y^2=1", "y^2+x^2/4=1"}) {
    ASSERT_TRUE(Graph(equation)) << equation;
    ASSERT_NE(Window()->EditLine(), nullptr);
    UiSetFocus(Window()->EditLine());
    ASSERT_TRUE(Script("cmd\t3086\n"));
    ASSERT_NE(Trace(), nullptr);
    EXPECT_NEAR(std::abs(Value(Trace()->x)), std::sqrt(3.0), 1e-9) << equation;
    const double first = Value(Trace()->x);
    ASSERT_TRUE(Script("key\tRIGHT\n"));
    ASSERT_NE(Trace(), nullptr) << equation;
    EXPECT_NEAR(Value(Trace()->x), -first, 1e-9) << equation;
    EXPECT_EQ(Value(Trace()->y), 0);
    ASSERT_TRUE(Script("key\tESC\n"));
  }
}

TEST_F(ConicsDriverTest, CalAsksForItsValueAndOutsideTheCurveFindsNothing) {
  ASSERT_TRUE(Graph("x^2/9+y^2/4=1"));
  // y-Cal at x = 0: the dialog takes the typed value.
  ASSERT_TRUE(Script("cmd\t3066\ntype\t0\ntap\t0\t1002\nbox\tnone\n"));
  ASSERT_NE(Trace(), nullptr);
  EXPECT_EQ(Trace()->candidateCount, 2);
  EXPECT_EQ(Value(Trace()->x), 0);
  EXPECT_EQ(std::abs(Value(Trace()->y)), 2);
  ASSERT_TRUE(Script("key\tRIGHT\n"));
  EXPECT_EQ(std::abs(Value(Trace()->y)), 2);
  EXPECT_EQ(Value(Trace()->x), 0) << "the stored x is used again";
  // x-Cal at y = 1.
  ASSERT_TRUE(Script("cmd\t3067\ntype\t1\ntap\t0\t1002\n"));
  EXPECT_NEAR(std::abs(Value(Trace()->x)), 3 * std::sqrt(0.75), 1e-12);
  // Outside the ellipse: "Not Found" and the analysis ends.
  ASSERT_TRUE(Script("cmd\t3066\ntype\t5\ntap\t0\t1002\nbox\tERROR!|Not Found\n"));
  EXPECT_EQ(Window()->operationState, 0);
  EXPECT_EQ(Trace(), nullptr);
  // A cancelled dialog ends it without a box.
  ASSERT_TRUE(Script("cmd\t3066\ntap\t0\t1003\nbox\tnone\n"));
  EXPECT_EQ(Window()->operationState, 0);
}

TEST_F(ConicsDriverTest, ExpressionsDroppedOnThePlainGraphWindow) {
  ASSERT_TRUE(Script("open\t204\n"));
  ASSERT_EQ(AppWindowMode(Window()), GraphWindow::kGraphMode);
  ASSERT_TRUE(Script("drop\t80,100\tx^2-1\n"));
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(Function(0)->flags & (kFnOfX | kFnConic), kFnOfX);
  EXPECT_EQ(GraphReadableFormula(Function(0)->text), "x^2-1");
  // An equation with y alone on one side: its other side, through the equation entry.
  ASSERT_TRUE(Script("drop\t80,100\ty=x+1\n"));
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(Function(1)->flags & (kFnOfX | kFnConic), kFnOfX);
  EXPECT_EQ(GraphReadableFormula(Function(1)->text), "x+1");
  // An equation the entry cannot make a function of: a conic, drawn parametrically.
  ASSERT_TRUE(Script("drop\t80,100\tx^2+y^2=1\nbox\tnone\n"));
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(Function(2)->flags & 0xFFFF, 0x1409u);
  EXPECT_EQ(Function(2)->conicKind, 7);
  // Classified below 2: error 2 and the list emptied.
  ASSERT_TRUE(Script("drop\t80,100\tx^2+y^2+1=0\nbox\tERROR!|Invalid Syntax\n"));
  EXPECT_EQ(Count(), 0);
}

TEST_F(ConicsDriverTest, AnExpressionDroppedOnTheConicsGraphIsMadeAnEquation) {
  ASSERT_TRUE(Graph("y=x^2"));
  ASSERT_TRUE(Script("drop\t80,100\tx^2+y^2-4\nbox\tnone\n"));
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(Function(1)->flags & 0xFFFF, 0x1409u);
  EXPECT_EQ(Function(1)->conicKind, 7);
  // The analysis takes the first conic.
  ASSERT_TRUE(Script("cmd\t3086\n"));
  EXPECT_EQ(Value(Trace()->y), 0.25);
}

}}  // namespace
