// The trace of the graph window: the stepping between graphs, the numeric derivatives and their
// read-outs, the inequality labels, the neutral keys, the trace of each family (y= columns with
// the scroll at the edge, parametric and polar parameters, the web of a sequence), the value
// entry, the hand-over to a table window, the first visible point and the graph choice.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "apps/graph/graph_function.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/number_readout.h"
#include "apps/graph/plot_decimal.h"
#include "apps/graph/stat_graph_plot.h"
#include "dialog_answers.h"
#include "graph_window_fixture.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "ui/dialog.h"
#include "ui/drag_edit_field.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

// A statistics graph of fixed points: x = n, y = 10 n; the box plot's parts are 100 + part
// number, its low points 200 + i and its high points 300 + i.
class FixedStatPlot : public StatGraphPlot {
 public:
  FixedStatPlot(int16_t type, int count, int low, int high) : type_(type), count_(count), low_(low), high_(high) {}
  int16_t GraphType() const override { return type_; }
  int MarkType() const override { return 1; }
  const char* NameText() const override { return "StatGraph1"; }
  const char* FormulaText() const override { return nullptr; }
  int32_t PointCount() const override { return count_; }
  bool XAt(int32_t n, DecimalNumber* out) const override { return Set(n, out); }
  bool YAt(int32_t n, DecimalNumber* out) const override { return Set(10 * n, out); }
  bool Minimum(DecimalNumber* out) const override { return Set(101, out); }
  bool Q1(DecimalNumber* out) const override { return Set(102, out); }
  bool Median(DecimalNumber* out) const override { return Set(103, out); }
  bool Q3(DecimalNumber* out) const override { return Set(104, out); }
  bool Maximum(DecimalNumber* out) const override { return Set(105, out); }
  int32_t LowPointCount() const override { return low_; }
  int32_t HighPointCount() const override { return high_; }
  bool LowPointAt(int32_t i, DecimalNumber* out) const override { return Set(200 + i, out); }
  bool HighPointAt(int32_t i, DecimalNumber* out) const override { return Set(300 + i, out); }

 private:
  static bool Set(int v, DecimalNumber* out) {
    *out = PlotInt(v);
    return true;
  }
  int16_t type_;
  int count_, low_, high_;
};

class GraphTraceTest : public GraphWindowTest {
 protected:
  void SetUp() override {
    GraphWindowTest::SetUp();
    DialogAnswers::Reset();
    UiSetIdlePumpHook(&DialogAnswers::Pump);
    window = Open();
    p = window->Plotter();
    StupSetFlag(14, 1);  // Coordinates
    StupSetFlag(22, 0);  // Derivative
  }
  void TearDown() override {
    UiSetIdlePumpHook(nullptr);
    DialogAnswers::Reset();
    GraphWindowTest::TearDown();
  }
  void Push(uint32_t flags, const char* text) {
    ASSERT_TRUE(p->PushFunction(new GraphFunction(flags | kFnOwnsTexts, text, 0, 0)));
  }
  void Key(int code) { SendKey(window, code); }
  void Command(int command) { SendCommand(window, command); }
  std::string Readout(int k) const { return window->readouts[k] ? window->readouts[k]->GetText() : "<none>"; }
  static DecimalNumber Var(const char* name) {
    DecimalNumber d{};
    McsGetSystemNumber(name, &d);
    return d;
  }
  GraphWindow* window = nullptr;
  GraphPlotter* p = nullptr;
};

TEST_F(GraphTraceTest, SteppingWrapsOverEveryStrand) {
  Push(0x108, "x");
  const DecimalNumber lo = Num("0"), hi = Num("1");
  ASSERT_TRUE(p->PushFunction(new GraphFunction(GraphFunction::ShadePair{}, 0xA008, "{x,2x}", 0, lo, hi)));
  Push(0x108, "{1,2,3}+x");
  ASSERT_EQ(p->Function(2)->Strands(), 3);
  p->trace = new GraphTraceState;
  p->trace->functionIndex = 2;
  p->trace->strand = 3;
  EXPECT_EQ(p->StepTraceFunction(609), 1);
  EXPECT_EQ(p->trace->functionIndex, 0);
  EXPECT_EQ(p->trace->strand, 1);
  EXPECT_EQ(p->StepTraceFunction(606), -1);
  EXPECT_EQ(p->trace->functionIndex, 2);
  EXPECT_EQ(p->trace->strand, 3);
  // Backwards into the shade pair lands on its second strand.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(p->StepTraceFunction(606), 0);
  EXPECT_EQ(p->trace->functionIndex, 1);
  EXPECT_EQ(p->trace->strand, 2);
  // Eligibility: Inverse takes no shade pair and no list.
  p->trace->command = 3024;
  p->trace->functionIndex = 0;
  p->trace->strand = 1;
  p->StepEligibleFunction(609);
  EXPECT_EQ(p->trace->functionIndex, 0) << "the only eligible graph is found again";
  int index = -1, found = 0;
  EXPECT_EQ(p->FirstEligibleFunction(&index, &found), 0);
  EXPECT_EQ(index, 0);
  p->trace->command = 3064;
  p->ClearFunctions();
  EXPECT_EQ(p->FirstEligibleFunction(&index, &found), 1);
  EXPECT_TRUE(p->OnlyPlainFunctionsOfX()) << "an empty list";
}

TEST_F(GraphTraceTest, DerivativeStepAndSlopesOfXSquared) {
  struct Case {
    const char* x;
    int exponent;
    const char* slope;
  };
  const Case cases[] = {{"0", -8, "0"}, {"3", -8, "6"}, {"1234", -5, "2468"}};
  Push(0x108, "x^2");
  for (const Case& c : cases) {
    DecimalNumber h{};
    ASSERT_EQ(DerivativeStep(Num(c.x), &h), 0);
    EXPECT_EQ(Text(h), Text(PlotPow10(PlotInt(c.exponent)))) << c.x;
    GraphTraceState record;
    record.x = Num(c.x);
    record.y = PlotMul(record.x, record.x);
    ASSERT_EQ(p->Function(0)->DerivativeAt(&record, 0), 0);
    // The engine's values carry their own rounding: the read-out's six digits are exact.
    DecimalNumber shown = record.dydx;
    BcdRoundSignificant(&shown, 6);
    EXPECT_EQ(Text(shown), c.slope) << c.x;
  }
}

// Each read-out shows as many of its digits (nine behind "xc=", six behind "dy/dx=") as its
// half of the row holds: the slope's wide label leaves room for four.
TEST_F(GraphTraceTest, EachReadoutShowsTheDigitsItsHalfOfTheRowHolds) {
  StupSetFlag(22, 1);
  Push(0x108, "x^2");
  window->operationState = 5;
  ASSERT_EQ(p->StartTrace(3008, -1), 0);
  GraphTraceState* t = p->trace;
  t->x = Num("1.234567");
  t->y = Num("9.876543");
  t->dydx = Num("2.4691357");
  p->ShowReadouts(*t);
  EXPECT_EQ(Readout(0), "xc=1.234567");
  EXPECT_EQ(Readout(1), "yc=9.876543");
  EXPECT_EQ(Readout(3), "dy/dx=2.469");
}

TEST_F(GraphTraceTest, InequalityLabelsFollowTheCommand) {
  GraphTraceState record;
  record.readoutKind = 1;
  record.functionFlags = 0x1B8;  // y >= f(x)
  record.command = 3008;
  p->ShowReadouts(record);
  EXPECT_EQ(Readout(1).substr(0, 4), "yc\xEE\x13");
  record.functionFlags = 0x298;  // x > f(y)
  p->ShowReadouts(record);
  EXPECT_EQ(Readout(0).substr(0, 3), "xc>");
  // fMax takes > and >= only, fMin < and <=.
  record.functionFlags = 0x188;  // y < f(x)
  record.command = 3205;
  p->ShowReadouts(record);
  EXPECT_EQ(Readout(1).substr(0, 3), "yc=");
  record.command = 3206;
  p->ShowReadouts(record);
  EXPECT_EQ(Readout(1).substr(0, 3), "yc<");
}

TEST_F(GraphTraceTest, NeutralKeys) {
  std::vector<int> neutral = {0, 8, 9, 13, 27, 61};
  for (int k = 600; k <= 616; ++k) neutral.push_back(k);
  for (int k = 650; k <= 661; ++k) neutral.push_back(k);
  for (int key : neutral) EXPECT_EQ(IsTraceNeutralKey(key), 0) << key;
  for (int key : {int{'3'}, int{'a'}, 617, 649, 662, 1}) EXPECT_EQ(IsTraceNeutralKey(key), 1) << key;
  EXPECT_EQ(GraphRefuseUnlessKey(16, 602), 0);
  EXPECT_TRUE(BoxRecorder::shown.empty());
  EXPECT_EQ(GraphRefuseUnlessKey(16, 609), 2);
  EXPECT_EQ(BoxRecorder::shown.size(), 1u);
}

TEST_F(GraphTraceTest, AFunctionTraceStartsInTheMiddleAndScrollsAtTheEdge) {
  Push(0x108, "x^2/10");
  ASSERT_EQ(p->Redraw(1), 0);
  Command(3008);
  ASSERT_EQ(window->operationState, 5);
  const PlotArea a = p->area;
  EXPECT_EQ(p->trace->cursorColumn, a.left + (a.right - a.left) / 2);
  EXPECT_EQ(Text(Var(kTraceVarX)), Text(p->trace->x));
  while (p->trace->cursorColumn < a.right) Key(609);
  const DecimalNumber xmin = GetView(kVwXMin), before = p->trace->x;
  Key(609);
  // The view moved by 8 columns and the cursor went one column on along the curve.
  EXPECT_EQ(Text(GetView(kVwXMin)), Text(PlotAdd(xmin, PlotMul(PlotInt(8), GetView(kVwXDot)))));
  EXPECT_EQ(Text(p->trace->x), Text(PlotAdd(before, GetView(kVwXDot))));
  EXPECT_EQ(p->trace->cursorColumn, a.right - 7);
  EXPECT_EQ(Text(p->trace->y), Text(PlotDiv(PlotMul(p->trace->x, p->trace->x), PlotInt(10))));
}

TEST_F(GraphTraceTest, WithACurveDrawnTheCursorStaysAtTheEdgeAndUpRestartsOnTheCurve) {
  Push(0x108, "x");
  ASSERT_TRUE(p->PushFunction(new GraphFunction(GraphFunction::Parametric{}, 0x409, "t", "t/2", 0, 0)));
  ASSERT_EQ(p->Redraw(1), 0);
  Command(3008);
  const PlotArea a = p->area;
  while (p->trace->cursorColumn < a.right) Key(609);
  const DecimalNumber xmin = GetView(kVwXMin);
  Key(609);
  EXPECT_EQ(p->trace->cursorColumn, a.right);
  EXPECT_EQ(Text(GetView(kVwXMin)), Text(xmin));
  Key(607);
  EXPECT_EQ(p->trace->functionIndex, 1);
  EXPECT_EQ(Text(p->trace->t), Text(GetView(kVwTMin)));
  EXPECT_EQ(Text(Var(kTraceVarT)), Text(GetView(kVwTMin)));
  EXPECT_EQ(Readout(2).substr(0, 3), "tc=");
}

TEST_F(GraphTraceTest, CurveTracesWriteTheirVariablesAsTheReadoutsShowThem) {
  ASSERT_TRUE(p->PushFunction(new GraphFunction(0x40A | kFnOwnsTexts, "2", 0, 0)));
  ASSERT_EQ(p->Redraw(1), 0);
  Command(3008);
  Key(609);
  Key(609);
  ASSERT_TRUE(window->readouts[0] && window->readouts[1]);
  EXPECT_EQ(Readout(0).substr(0, 3), "rc=");
  EXPECT_EQ(Readout(1).substr(0, 3), "\xED\x6E" "c");
  EXPECT_TRUE(Same(Var(kTraceVarR), window->readouts[0]->Number()));
  EXPECT_TRUE(Same(Var(kTraceVarTheta), window->readouts[1]->Number()));
  EXPECT_TRUE(Same(Var(kTraceVarTheta), PlotMul(PlotInt(2), GetView(kVwTStep))));
  EXPECT_TRUE(Same(Var(kTraceVarX), p->trace->x));
  EXPECT_TRUE(Same(Var(kTraceVarY), p->trace->y));
}

TEST_F(GraphTraceTest, ATinyParameterStepIsRefusedAsDrawingRefusesIt) {
  ASSERT_TRUE(p->PushFunction(new GraphFunction(GraphFunction::Parametric{}, 0x409, "t", "t", 0, 0)));
  SetView(kVwTStep, "0.000000001");
  p->LoadViewWindow(nullptr, 0);
  p->trace = new GraphTraceState;
  int32_t column = 0, row = 0;
  PixelStatus status = 0;
  EXPECT_EQ(p->FindFirstVisiblePoint(&column, &row, &status, 0, 1), -1);
  ASSERT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_NE(BoxRecorder::shown[0].text.find(MsgGetText(SysErrorMessageId(28))), std::string::npos);
  EXPECT_NE(p->StartTrace(3008, 0), 0);
  // A function undefined over the whole view has no first point.
  Push(0x108, "(-1-x^2)^0.5");
  EXPECT_EQ(p->FindFirstVisiblePoint(&column, &row, &status, 1, 1), 1);
}

TEST_F(GraphTraceTest, TheWebOfASequenceAlternatesItsSegments) {
  ASSERT_TRUE(p->PushFunction(new GraphFunction(kFnSequenceOfX | kFnOfX | kFnOwnsTexts, "x/2+1", 0, 0)));
  SetView(kVwXMin, "-1");
  SetView(kVwXMax, "3");
  SetView(kVwYMin, "-1");
  SetView(kVwYMax, "3");
  ASSERT_EQ(p->Redraw(1), 0);
  window->Canvas()->ClearLayers();
  Command(3008);
  ASSERT_EQ(window->operationState, 5);
  EXPECT_EQ(Readout(0), "xc=0");
  const UiBitmap* layer = window->Canvas()->CurveLayer();
  int32_t c0 = 0, r0 = 0, r1 = 0, c1 = 0;
  p->XToColumn(&c0, Num("0"));
  p->YToRow(&r0, Num("0"));
  p->YToRow(&r1, Num("1"));
  p->XToColumn(&c1, Num("1"));
  Key(13);
  EXPECT_EQ(Readout(0), "xc=0");
  EXPECT_EQ(Readout(1), "yc=1");
  // Vertical from (0, 0) to (0, 1).
  for (int r = r1; r <= r0; ++r) EXPECT_TRUE(GraphLayerPixel(layer, c0, r)) << r;
  Key(13);
  EXPECT_EQ(Readout(0), "xc=1");
  EXPECT_EQ(Readout(1), "yc=1");
  for (int c = c0; c <= c1; ++c) EXPECT_TRUE(GraphLayerPixel(layer, c, r1)) << c;
  Key(13);
  EXPECT_EQ(Readout(1), "yc=1.5");
  EXPECT_EQ(p->webSteps, 3);
  Key(27);
  EXPECT_EQ(window->operationState, 0);
  EXPECT_EQ(p->webSteps, 0);
}

TEST_F(GraphTraceTest, ADigitOpensTheValueEntryUntilTheValueLiesInTheView) {
  Push(0x108, "x^2");
  ASSERT_EQ(p->Redraw(1), 0);
  Command(3008);
  DialogAnswers::answers = {{"99"}, {"2"}};
  Key('3');
  ASSERT_EQ(DialogAnswers::firstTexts.size(), 2u);
  EXPECT_EQ(DialogAnswers::firstTexts[0], "3");
  bool prompt = false;
  for (const std::string& l : DialogAnswers::labels) prompt = prompt || l == "x-value:";
  EXPECT_TRUE(prompt);
  ASSERT_EQ(BoxRecorder::shown.size(), 1u) << "box 16 between the tries";
  EXPECT_NE(BoxRecorder::shown[0].text.find(MsgGetText(SysErrorMessageId(16))), std::string::npos);
  EXPECT_EQ(Text(p->trace->x), "2");
  EXPECT_EQ(Text(p->trace->y), "4");
  // Cancel leaves the point.
  Key('5');
  EXPECT_EQ(Text(p->trace->x), "2");
  EXPECT_EQ(window->operationState, 5);
  // Between two columns, the right key goes to the first column at or right of the value.
  DialogAnswers::answers = {{"2.03"}};
  Key('2');
  Key(609);
  DecimalNumber expected{};
  for (int c = p->area.left; c <= p->area.right; ++c) {
    p->ColumnToX(&expected, c);
    if (!PlotLess(expected, Num("2.03"))) break;
  }
  EXPECT_EQ(Text(p->trace->x), Text(expected));
  EXPECT_NE(Text(p->trace->x), "2.03");
}

TEST_F(GraphTraceTest, EnterHandsTheTracedValueToATableWindowInTheOtherPane) {
  Push(0x108, "x");
  ASSERT_EQ(p->Redraw(1), 0);
  Command(3008);
  Key(13);
  EXPECT_TRUE(StandInLog::received.empty()) << "no table window: nothing posted";
  StandInWindow* table = NewStandIn(205);
  frame->SetPaneWindow(window, table, true);
  Process();
  ASSERT_EQ(frame->OtherPane(window), table);
  // The split pane redraws the window, which ends the trace: it starts again.
  Command(3008);
  StandInLog::received.clear();
  ASSERT_EQ(window->operationState, 5);
  Key(13);
  ASSERT_EQ(StandInLog::received.size(), 1u);
  EXPECT_EQ(StandInLog::received[0].type, 51112);
  EXPECT_EQ(StandInLog::received[0].data, 3186);
  EXPECT_TRUE(Same(p->tracedValue, p->trace->x));
}

TEST_F(GraphTraceTest, TheChoiceOfAGraph) {
  Push(0x108, "x");
  p->trace = new GraphTraceState;
  p->trace->command = 3024;
  EXPECT_EQ(p->SelectAnalysisGraphs(), 5) << "one visible graph";
  Push(0x108, "2*x");
  Push(0x108, "(-1-x^2)^0.5");
  EXPECT_EQ(p->SelectAnalysisGraphs(), 0);
  EXPECT_TRUE(BoxRecorder::shown.empty()) << BoxRecorder::shown[0].text;
  EXPECT_EQ(p->trace->functionIndex, 0);
  UiMessage key;
  key.type = kUiMsgCommand;
  key.SetCommand(607);
  EXPECT_EQ(p->SelectionHandleKey(key), 0);
  EXPECT_EQ(p->trace->functionIndex, 1);
  key.SetCommand(607);
  EXPECT_EQ(p->SelectionHandleKey(key), 0);
  EXPECT_EQ(p->trace->functionIndex, 0) << "the graph without a point is skipped";
  key.SetCommand(606);
  p->SelectionHandleKey(key);
  key.SetCommand(13);
  EXPECT_EQ(p->SelectionHandleKey(key), 5);
  EXPECT_EQ(p->trace->analysisFunction, 1);
  window->SetEditText("y=x");
  key.SetCommand(27);
  EXPECT_EQ(p->SelectionHandleKey(key), 2);
  EXPECT_EQ(window->EditLine()->Length(), 0);
  // Intersect with exactly two graphs needs no choice.
  p->trace->command = 3064;
  p->PopFunction();
  EXPECT_EQ(p->SelectAnalysisGraphs(), 5);
  EXPECT_EQ(p->trace->analysisFunction, 0);
  EXPECT_EQ(p->trace->secondFunction, 1);
}

TEST_F(GraphTraceTest, AnXGraphIsTracedByRow) {
  Push(0x208, "y^2");
  ASSERT_EQ(p->Redraw(1), 0);
  Command(3008);
  ASSERT_EQ(window->operationState, 5);
  const PlotArea a = p->area;
  EXPECT_EQ(p->trace->cursorRow, a.top + (a.bottom - a.top) / 2);
  const DecimalNumber y0 = p->trace->y;
  Key(609);
  EXPECT_EQ(Text(p->trace->y), Text(PlotAdd(y0, GetView(kVwYDot)))) << "right walks up";
  EXPECT_EQ(Text(p->trace->x), Text(PlotMul(p->trace->y, p->trace->y)));
  Key(608);
  Key(608);
  EXPECT_EQ(Text(p->trace->y), Text(PlotSub(y0, GetView(kVwYDot))));
  DialogAnswers::answers = {{"1"}};
  Key('1');
  bool prompt = false;
  for (const std::string& l : DialogAnswers::labels) prompt = prompt || l == "y-value:";
  EXPECT_TRUE(prompt);
  EXPECT_EQ(Text(p->trace->y), "1");
  EXPECT_EQ(Text(p->trace->x), "1");
}

TEST_F(GraphTraceTest, DataGraphsTraceByPointAndAHistogramWritesFvaluec) {
  ASSERT_TRUE(p->PushFunction(new GraphFunction(new FixedStatPlot(4, 3, 0, 0))));
  const DecimalNumber yc = PlotInt(-77);
  GraphWriteTraceVariable(kTraceVarY, yc);
  Command(3008);
  ASSERT_EQ(window->operationState, 5);
  EXPECT_EQ(p->trace->strand, 1);
  Key(609);
  Key(609);
  Key(609);
  EXPECT_EQ(p->trace->strand, 3) << "not beyond the last point";
  EXPECT_EQ(Text(Var(kTraceVarX)), "3");
  EXPECT_EQ(Text(Var(kTraceVarFValue)), "30");
  EXPECT_TRUE(Same(Var(kTraceVarY), yc)) << "a histogram leaves yc";
  Key(608);
  Key(608);
  Key(608);
  EXPECT_EQ(p->trace->strand, 1);
  // The box plot with one low and two high points, position by position.
  GraphFunction box(new FixedStatPlot(6, 8, 1, 2));
  const int expected[] = {101, 201, 102, 103, 104, 301, 302, 105};
  for (int n = 1; n <= 8; ++n) {
    DecimalNumber x, y;
    ASSERT_EQ(box.DataPointCoordinates(n, &x, &y, 0), 0);
    EXPECT_EQ(Text(x), std::to_string(expected[n - 1])) << n;
  }
}

TEST_F(GraphTraceTest, TheBoundsOfAnIntegralAreChosenByTheTrace) {
  Push(0x108, "x");
  ASSERT_EQ(p->Redraw(1), 0);
  window->operationState = 5;
  ASSERT_EQ(p->StartTrace(3070, 0), 0);
  EXPECT_EQ(p->trace->derivativesOn, 0);
  Key(608);
  const DecimalNumber lower = p->trace->x;
  Key(13);
  EXPECT_EQ(p->trace->command, 3071);
  EXPECT_TRUE(Same(p->trace->lowerBound, lower));
  EXPECT_EQ(window->readouts[3] ? window->readouts[3]->GetText() : "", "Upper");
  Key(609);
  Key(609);
  const DecimalNumber upper = p->trace->x;
  Key(13);
  EXPECT_EQ(window->operationState, 0) << "the choice is complete";
  // Typed bounds: both inside the view, asked again otherwise.
  window->operationState = 5;
  ASSERT_EQ(p->StartTrace(3075, 0), 0);
  DialogAnswers::answers = {{"1", "99"}, {"1", "2"}};
  Key('1');
  EXPECT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(window->operationState, 0);
  static_cast<void>(upper);
}

}  // namespace
}  // namespace TLX_UNITY_ID
