// G-Solve on the graph window: the numeric searches against the committed reference table
// (roots, extrema, intersections and x-Cal of random graphs, computed with SciPy), the
// special cases of the zero and extremum scans, the choice of the graph, the command-text
// analyses (fMin, Inflection, the integrals) and the break of a running search.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/graph/entry_text.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/number_readout.h"
#include "apps/graph/plot_decimal.h"
#include "dialog_answers.h"
#include "graph_window_fixture.h"
#include "numtext/decimal_builtin.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "test_data.h"
#include "ui/drag_edit_field.h"
#include "ui/mb_string.h"

// Declared by hand and outside the unnamed namespace, so that both names link to the program's own
// functions. A changed parameter list there shows up here as a link error.
std::string GraphExtremumCommandText(int command, const char* formula, const DecimalNumber& xmin,
                                     const DecimalNumber& xmax);
std::string GraphIntegralCommandText(int command, const char* formula, const DecimalNumber& lower,
                                     const DecimalNumber& upper);

namespace { inline namespace TLX_UNITY_ID {

// Splits at every separator and keeps empty fields in the middle. An empty string gives no fields
// at all, which the reference test relies on for rows without expected results.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) out.push_back(part);
  // getline yields nothing after a final separator, so the empty last field is added by hand:
  // "a\t" gives "a" and "". Without this, a table row with an empty last column would have 7
  // fields instead of 8.
  if (!s.empty() && s.back() == sep) out.emplace_back();
  return out;
}

// Interrupt source that reports a break on every poll, so a search stops at its first check.
uint16_t BreakAlways() { return 1; }

class GraphAnalysisTest : public GraphWindowTest {
 protected:
  void SetUp() override {
    GraphWindowTest::SetUp();
    DialogAnswers::Reset();
    // Dialogs are answered from this idle hook, so a test has to fill DialogAnswers::answers
    // before it sends the command or key that opens the dialog.
    UiSetIdlePumpHook(&DialogAnswers::Pump);
    window = Open();
    p = window->Plotter();
    // The expected values, such as roots at multiples of pi and a theta of 2.5, hold only in
    // radians.
    StupSetFlag(2, 1);   // radians
    StupSetFlag(14, 1);  // Coordinates
    StupSetFlag(22, 0);  // Derivative
  }
  void TearDown() override {
    // The interrupt source and the idle hook are set globally, not per window. They are removed
    // here so that they don't act on the next test.
    SysSetInterruptSource(nullptr);
    UiSetIdlePumpHook(nullptr);
    DialogAnswers::Reset();
    GraphWindowTest::TearDown();
  }
  // A y= graph of a readable formula.
  void Push(const char* text, uint32_t flags = 0x108) {
    MbString tokens;
    int error = 0;
    TokenTextString(&tokens, MbString(text), &error);
    ASSERT_EQ(error, 0) << text;
    // A failed ASSERT leaves only this helper; the calling test goes on without the graph.
    ASSERT_TRUE(p->PushFunction(new GraphFunction(flags | kFnOwnsTexts, tokens.Text(), 0, 0)));
  }
  void View(const char* xmin, const char* xmax, const char* ymin, const char* ymax) {
    SetView(kVwXMin, xmin);
    SetView(kVwXMax, xmax);
    SetView(kVwYMin, ymin);
    SetView(kVwYMax, ymax);
    SetView(kVwXScl, "1");
    SetView(kVwYScl, "1");
  }
  void Key(int code) { SendKey(window, code); }
  void Command(int command) { SendCommand(window, command); }
  static double Var(const char* name) {
    DecimalNumber d{};
    McsGetSystemNumber(name, &d);
    return BcdToDouble(&d);
  }
  // The results of a command and the steps to the right until nothing more is found: x (and y).
  std::vector<std::pair<double, double>> Results(int command) {
    std::vector<std::pair<double, double>> out;
    Command(command);
    if (window->operationState != GraphWindow::kAnalysisResult || !p->trace) return out;
    // The first pass records the point the command itself found; each later pass steps right with
    // key 609 first. A point that stays where it was means there is nothing further, so three
    // roots take four passes. The limit of 40 keeps a search that never settles from hanging the
    // test.
    for (int guard = 0; guard < 40; ++guard) {
      const GraphTraceState before = *p->trace;
      if (guard > 0) {
        Key(609);
        if (!p->trace || window->operationState != GraphWindow::kAnalysisResult) break;
        if (Same(before.x, p->trace->x) && Same(before.y, p->trace->y)) break;
      }
      out.emplace_back(BcdToDouble(&p->trace->x), BcdToDouble(&p->trace->y));
    }
    return out;
  }
  GraphWindow* window = nullptr;
  GraphPlotter* p = nullptr;
};

TEST_F(GraphAnalysisTest, SearchesFindTheReferenceResultsInOrder) {
  std::ifstream in(std::string(TLX_TEST_DATA) + "/gsolve.tsv");
  ASSERT_TRUE(in.good());
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    // Columns: kind of search, formula, second formula or the y value for x-Cal, xmin, xmax, ymin,
    // ymax, expected results. Kinds not matched below run as the root search 3060.
    const std::vector<std::string> f = Split(line, '\t');
    ASSERT_EQ(f.size(), 8u) << line;
    SCOPED_TRACE(line);
    ++rows;
    // The previous row's analysis is ended before its graphs are removed.
    window->EndOperation(0);
    p->ClearFunctions();
    View(f[3].c_str(), f[4].c_str(), f[5].c_str(), f[6].c_str());
    Push(f[1].c_str());
    int command = 3060;
    if (f[0] == "max") command = 3061;
    if (f[0] == "min") command = 3062;
    // The comma operator puts both actions under the one if. The second graph must come after the
    // first, which is already pushed.
    if (f[0] == "intersect") command = 3064, Push(f[2].c_str());
    if (f[0] == "xcal") command = 3067, DialogAnswers::answers = {{f[2]}};
    std::vector<std::pair<double, double>> want;
    for (const std::string& item : Split(f[7], ' ')) {
      if (item.empty()) continue;
      const size_t colon = item.find(':');
      // An item is "x:y" or just "x": "1.5:2" gives 1.5 and 2, while "1.5" gives y = 0, which is
      // not compared below.
      want.emplace_back(std::stod(item.substr(0, colon)), colon == std::string::npos ? 0 : std::stod(item.substr(colon + 1)));
    }
    const std::vector<std::pair<double, double>> got = Results(command);
    if (want.empty()) {
      ASSERT_EQ(BoxRecorder::shown.size(), 1u);
      EXPECT_EQ(BoxRecorder::shown[0].text, "Not Found");
    } else {
      EXPECT_TRUE(BoxRecorder::shown.empty()) << BoxRecorder::shown[0].text;
    }
    // Emptied for each row, since the check above counts the boxes of a single search.
    BoxRecorder::shown.clear();
    std::string found;
    for (const auto& g : got) found += std::to_string(g.first) + " ";
    // Must stop the test on a mismatch, because the loop below indexes got by the size of want.
    ASSERT_EQ(got.size(), want.size()) << found;
    const double width = std::stod(f[4]) - std::stod(f[3]);
    for (size_t k = 0; k < want.size(); ++k) {
      if (command == 3061 || command == 3062) {
        // Around a smooth extremum y changes only with the square of the error in x, so x is known
        // far less exactly than y. In a window 10 wide, x may be off by 1e-5, which moves y by
        // about 1e-10.
        EXPECT_NEAR(got[k].first, want[k].first, 1e-6 * width) << k;
        EXPECT_NEAR(got[k].second, want[k].second, 1e-10 * std::max(1.0, std::fabs(want[k].second))) << k;
      } else {
        // The relative tolerance shrinks to nothing for a root at 0, so 1e-12 is the floor. A root
        // at 500 may be off by 5e-7.
        EXPECT_NEAR(got[k].first, want[k].first, std::max(1e-9 * std::fabs(want[k].first), 1e-12)) << k;
      }
    }
    if (!got.empty()) {
      // Results stops on the last point found, so the system variables must still hold that one.
      EXPECT_DOUBLE_EQ(Var(kTraceVarX), got.back().first);
      EXPECT_DOUBLE_EQ(Var(kTraceVarY), got.back().second);
    }
  }
  // Keeps a truncated or empty table from passing unnoticed.
  EXPECT_GT(rows, 50);
}

TEST_F(GraphAnalysisTest, ZerosOnASampleDoubleRootsAndSimpleValues) {
  View("-3.85", "3.85", "-2", "2");
  Push("sin(x)");
  std::vector<std::pair<double, double>> got = Results(3060);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_NEAR(got[0].first, -M_PI, 1e-12);
  EXPECT_EQ(got[1].first, 0.0) << "the root on a sample is found once";
  EXPECT_NEAR(got[2].first, M_PI, 1e-12);
  window->EndOperation(0);
  p->ClearFunctions();
  // The function does not change sign at 1, so a search for sign changes alone would return only
  // -2.
  Push("(x-1)^2*(x+2)");
  got = Results(3060);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].first, -2.0);
  EXPECT_EQ(got[1].first, 1.0) << "the double root touches the axis";
  window->EndOperation(0);
  p->ClearFunctions();
  // A root a little below 2 comes back as 2 when f is exactly zero there.
  Push("(x-2)^3*(x+3)");
  got = Results(3060);
  ASSERT_EQ(got.size(), 2u);
  // The cube is very flat here: 1e-6 away from 2 the function is only about 5e-18. got[0] is the
  // simple root at -3.
  EXPECT_EQ(got[1].first, 2.0);
  // Max of a constant is "Not Found".
  window->EndOperation(0);
  p->ClearFunctions();
  Push("3");
  Command(3061);
  ASSERT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(BoxRecorder::shown[0].text, "Not Found");
  EXPECT_EQ(window->operationState, 0);
}

TEST_F(GraphAnalysisTest, XCalOnAPolarGraphWritesTheFoundTheta) {
  View("-7", "7", "-7", "7");
  SetView(kVwTMin, "0");
  SetView(kVwTMax, "6");
  SetView(kVwTStep, "0.05");
  Push("\xED\x6E", 0x40A);
  DialogAnswers::answers = {{"2.5"}};
  Command(3067);
  ASSERT_EQ(window->operationState, GraphWindow::kAnalysisResult);
  EXPECT_NEAR(Var(kTraceVarTheta), 2.5, 1e-10) << "the point's angle";
  // Radius and angle are both 2.5 at this point, so x is 2.5*cos(2.5), about -2.003.
  EXPECT_NEAR(Var(kTraceVarX), 2.5 * std::cos(2.5), 1e-9);
  // A parameter range of more steps than drawing takes is refused with 28.
  SetView(kVwTStep, "0.0001");
  // The searches below are called directly, not through a command, so the changed step is loaded
  // into the plotter first. The range 0 to 6 now has 60000 steps instead of 120.
  ASSERT_EQ(p->LoadViewWindow(nullptr, 0), 0);
  DecimalNumber start = Num("0"), result;
  BcdSetUndefined(&result);
  EXPECT_EQ(p->FindZero(609, Num("2.5"), &start, &result, 3067), 28);
  EXPECT_EQ(p->RefineZeroNear(609, Num("0"), Num("2.5"), &result, 3067), 21) << "no zero in the first column";
}

TEST_F(GraphAnalysisTest, TheChoiceOfTheGraph) {
  View("-5", "5", "-5", "5");
  Command(3060);
  EXPECT_EQ(window->operationState, 0) << "no graph: the mode is left";
  EXPECT_TRUE(BoxRecorder::shown.empty());
  Push("x-1");
  Push("x+1");
  Command(3060);
  EXPECT_EQ(window->operationState, GraphWindow::kAnalysisChoosing) << "two graphs: the user chooses";
  Key(607);
  Key(13);
  ASSERT_EQ(window->operationState, GraphWindow::kAnalysisResult);
  // The root of x+1, the second graph; -1 rather than 1 shows that key 607 moved the choice before
  // Enter confirmed it.
  EXPECT_DOUBLE_EQ(Var(kTraceVarX), -1.0);
  Key(27);
  EXPECT_EQ(window->operationState, 0);
  Key(27);
  p->ClearFunctions();
  Push("x-1");
  Push("3-x");
  Command(3064);
  ASSERT_EQ(window->operationState, GraphWindow::kAnalysisResult) << "two graphs intersect at once";
  EXPECT_DOUBLE_EQ(Var(kTraceVarX), 2.0);
  EXPECT_DOUBLE_EQ(Var(kTraceVarY), 1.0);
  Push("x^2");
  Command(3063);  // y-Intercept needs the choice now
  EXPECT_EQ(window->operationState, GraphWindow::kAnalysisChoosing);
  Key(13);
  // Enter without moving takes the first graph, x-1. The others would give 3 and 0.
  EXPECT_DOUBLE_EQ(Var(kTraceVarY), -1.0);
}

TEST_F(GraphAnalysisTest, CommandTextAnalyses) {
  View("-7.7", "7.7", "-5", "5");
  Push("x^2-2");
  ASSERT_TRUE(p->Function(0));
  EXPECT_EQ(GraphExtremumCommandText(3206, p->Function(0)->text, Num("-7.7"), Num("7.7")),
            "approx(fmin(x^2-2,x,-7.7,7.7))");
  std::vector<std::pair<double, double>> got = Results(3206);
  ASSERT_GE(got.size(), 1u);
  EXPECT_NEAR(got[0].first, 0.0, 1e-9);
  EXPECT_NEAR(got[0].second, -2.0, 1e-9);
  // fMax of a sine lists two positions: the steps go from one to the other.
  window->EndOperation(0);
  p->ClearFunctions();
  Push("sin(x)");
  got = Results(3205);
  // The window ends at 7.7, just short of the next maximum at 5*pi/2, about 7.854.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NEAR(got[0].first, -3 * M_PI / 2, 1e-9);
  EXPECT_NEAR(got[1].first, M_PI / 2, 1e-9);
  EXPECT_NEAR(got[1].second, 1.0, 1e-12);
  // Inflection: x^3-3x at 0, none for a parabola.
  window->EndOperation(0);
  p->ClearFunctions();
  Push("x^3-3*x");
  got = Results(3072);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NEAR(got[0].first, 0.0, 1e-12);
  window->EndOperation(0);
  p->ClearFunctions();
  Push("x^2");
  Command(3072);
  ASSERT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(BoxRecorder::shown[0].text, "Not Found");
  // f'' = x^2 - x cos(x) has the exact zero 0 and another only the numeric solver finds:
  // no inflection is offered rather than a partial list.
  window->EndOperation(0);
  p->ClearFunctions();
  BoxRecorder::shown.clear();
  // The second zero of f'' is where x = cos(x), about 0.739, well inside the window.
  Push("x^4/12+x*cos(x)-2*sin(x)");
  Command(3072);
  ASSERT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(BoxRecorder::shown[0].text, "Can't Solve!");
}

TEST_F(GraphAnalysisTest, TheIntegralShadesItsRegionAndShowsItsValue) {
  View("-2", "2", "-1", "3");
  Push("x^2");
  EXPECT_EQ(GraphIntegralCommandText(3069, p->Function(0)->text, Num("0"), Num("1")),
            "\xEE\x53(x^2,x,0,1,1/100000)");
  // The formula is bracketed before squaring, so that a sum would be squared as a whole.
  EXPECT_EQ(GraphIntegralCommandText(3074, p->Function(0)->text, Num("0"), Num("1")),
            "\xEE\x04*\xEE\x53((x^2)^2,x,0,1,1/100000)");
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    Command(3069);
    ASSERT_EQ(window->operationState, 5) << "the bounds are chosen in the trace";
    // Typed bounds: lower then upper in one dialog.
    DialogAnswers::answers = {{reversed ? "1" : "0", reversed ? "0" : "1"}};
    Key('0');
    EXPECT_EQ(window->operationState, 0);
    const std::string text = window->EditLine()->Text();
    // The literal is split after \x53 because a hex escape takes in every hex digit that follows,
    // and the d of "dx" is one. Swapped bounds change the sign of 1/3.
    EXPECT_EQ(text, reversed ? "\xEE\x53" "dx=-0.33333333333" : "\xEE\x53" "dx=0.33333333333") << text;
    EXPECT_GT(CountLayer(window->Canvas()->ShadeLayer()), 100);
    EXPECT_TRUE(BoxRecorder::shown.empty());
    window->EndOperation(0);
    // The shading is wiped so that the second pass counts only its own pixels.
    window->Canvas()->ClearLayers();
  }
}

TEST_F(GraphAnalysisTest, ABreakEndsTheScans) {
  View("-5", "5", "-5", "5");
  Push("x^2+1");
  Push("x^3-3*x");
  // The graph is chosen first; the break comes during the computation.
  for (const int command : {3060, 3061, 3072, 3206}) {
    SCOPED_TRACE(command);
    window->EndOperation(0);
    BoxRecorder::shown.clear();
    ASSERT_EQ(p->RunAnalysis(command), 0);
    UiMessage key;
    key.type = kUiMsgCommand;
    key.SetCommand(607);
    // The root search keeps x^2+1, which has no zero to find early. The others move on to x^3-3x,
    // which has a maximum, a minimum and an inflection, so without the break they would have
    // something to find.
    if (command != 3060) p->SelectionHandleKey(key);
    key.SetCommand(13);
    ASSERT_EQ(p->SelectionHandleKey(key), 5);
    // Set only now, so that the break hits the computation started by RunAnalysis(0) and not the
    // choice of the graph.
    SysSetInterruptSource(BreakAlways);
    EXPECT_EQ(p->RunAnalysis(0), 2);
    SysSetInterruptSource(nullptr);
    ASSERT_EQ(BoxRecorder::shown.size(), 1u);
    // fMin reports any failure of its evaluation, a break included, as "Not Found".
    EXPECT_EQ(BoxRecorder::shown[0].text, command == 3206 ? "Not Found" : "Break");
  }
}

}  // namespace
}  // namespace TLX_UNITY_ID
