// The expression functions of the graph figures and the figures 17 to 20:
// the angle unit, hidden names, sums, translation with undo, the snap
// without a search, the cached drawing, the stored form.
#include <gtest/gtest.h>

#include <random>

#include "cas/core/cas_error.h"
#include "cas/core/engine_services.h"
#include "graph_engine_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// Checks expression functions and graph figures against the live algebra engine, from parsed text
// to pixels on a memory screen. Text becomes a tree through Expr, a function evaluates the tree, a
// plot wraps the function, and a figure draws, moves, snaps to or stores the plot. Where the
// number of evaluations matters, a counting function takes the tree's place, so that a cached or
// direct answer can be told from a searched one. The angle unit is shared set-up state that
// evaluations read, so a test sets it before checking a value that depends on it.
ExprHandle Expr(const char* text) {
  int code = 0;
  return ExprHandle(MbString(text), &code, 1, 0, 0);
}

GeoRange Range(const char* a, const char* b) {
  GeoRange r;
  r.Set(GeoNum(a), GeoNum(b));
  return r;
}

// Counts the evaluations of the function it wraps.
class CountingFunction : public GeoRealFunction {
 public:
  // The count belongs to the test and must outlive the function and its clones, so the tests
  // declare it before the figure.
  explicit CountingFunction(int* count) : count_(count) {}
  DecimalNumber EvalY(const DecimalNumber& t) const override {
    ++*count_;
    // The curve is y = t * t, which lets a test name a point on it exactly, such as (1.5, 2.25).
    return DecMultiplySpecial(t, t);
  }
  // The clone counts into the same variable, so evaluations made through a copy are not missed.
  GeoRealFunction* Clone() const override { return new CountingFunction(count_); }

 private:
  int* count_;
};

// The tree of text with its names hidden, as the figures keep it.
ExprHandle HiddenExpr(const char* text) {
  ExprHandle h = Expr(text);
  GeoHideVarNames(&h);
  return h;
}

int AlwaysBreak() { return 1; }

class GraphFunctionTest : public GeoGraphEngineTest {
 public:
  int InkCount() { return CountSet(screen); }
  void ClearScreen() { screen.Clear(); }
  template <typename Figure>
  void DrawOn(GeoViewTransform& canvas, Figure& f) {
    Draw([&] { f.Draw(canvas); });
  }
};

}}  // namespace

TEST_F(GraphFunctionTest, SineFollowsTheAngleUnitOfEachEvaluation) {
  SetAngleUnit(1);
  const GeoExprFunction f(HiddenExpr("sin(x)"), GeoVarHandleX(), true, false);
  EXPECT_FALSE(f.Unusable());
  EXPECT_TRUE(Close(f.EvalY(GeoNum("1.5707963267949")), DecimalNumber(1)));
  SetAngleUnit(2);
  // The same function object now takes 90 as degrees. With the unit fixed at construction it would
  // give the sine of 90 radians, about 0.894.
  EXPECT_TRUE(Close(f.EvalY(DecimalNumber(90)), DecimalNumber(1)));
}

TEST_F(GraphFunctionTest, OtherExpressionsAreSimplifiedOnceAtConstruction) {
  SetAngleUnit(2);
  // Degrees at construction: the constant is fixed then.
  const GeoExprFunction f(HiddenExpr("x+cos(0)*0+2^3"), GeoVarHandleX(), true, false);
  SetAngleUnit(1);
  EXPECT_TRUE(Close(f.EvalY(DecimalNumber(1)), DecimalNumber(9)));
  const GeoExprFunction g(HiddenExpr("x^3-2*x"), GeoVarHandleX(), true, false);
  EXPECT_TRUE(Close(g.EvalY(DecimalNumber(2)), DecimalNumber(4)));
  std::unique_ptr<GeoExprFunction> copy(g.Clone());
  EXPECT_TRUE(Close(copy->EvalY(DecimalNumber(-1)), DecimalNumber(1)));
}

TEST_F(GraphFunctionTest, AStoredXChangesNoGraph) {
  Eval("5\xEE\x0Fx");
  // Without proof that x holds 5 the checks below would show nothing: a graph that used the stored
  // value would give 25 at 3 instead of 9.
  ASSERT_EQ(Eval("x"), "5");
  GeoHeld<GeoFunctionFigure> byText(MbString("x^2"));
  GeoHeld<GeoFunctionFigure> byTree(Expr("y"));  // a tree with a plain name
  EXPECT_TRUE(Close(byText->Plot()->EvalY(DecimalNumber(3)), DecimalNumber(9)));
  EXPECT_EQ(byText->ExpressionText().Text(), std::string("x^2"));
}

TEST_F(GraphFunctionTest, SumsAndDifferencesOfHandles) {
  const ExprHandle a(DecimalNumber(2));
  const ExprHandle b(DecimalNumber(5));
  EXPECT_EQ(a.Sum(b).ToText().Text(), std::string("7"));
  EXPECT_EQ(a.Difference(b).ToText().Text(), std::string("-3"));
  // An empty handle, as receiver or as argument, makes the result empty; the other operand is not
  // passed through.
  EXPECT_TRUE(ExprHandle().Sum(b).IsEmpty());
  EXPECT_TRUE(a.Difference(ExprHandle()).IsEmpty());
}

TEST_F(GraphFunctionTest, RefusedTextsGiveUnusableFiguresThatDrawNothing) {
  for (const char* text : {"x+", ")(", "\xED\xEBx^", "", "\xFF\xFF"}) {
    // The braces matter: with parentheses this line would declare a function f that takes an
    // MbString.
    GeoHeld<GeoFunctionFigure> f{MbString(text)};
    EXPECT_FALSE(f->IsDefinitionValid()) << text;
    auto canvas = Canvas();
    DrawOn(*canvas, *f);
    EXPECT_EQ(InkCount(), 0) << text;
  }
}

TEST_F(GraphFunctionTest, FunctionFiguresTranslateAndUndo) {
  GeoHeld<GeoFunctionFigure> f(Expr("x^2"));
  GeoRect bounds;
  EXPECT_FALSE(f->GetBounds(bounds, 0));
  // Taken before the move, so that the swaps below have the untranslated curve to go back to.
  f->Snapshot();
  f->Translate(DecimalNumber(1), DecimalNumber(2));
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pick(-500, 500);
  for (int i = 0; i < 20; ++i) {
    // Gives x from -5.00 to 5.00 in steps of 0.01; the fixed seed makes a failure repeatable.
    const DecimalNumber x = DecMultiplySpecial(DecimalNumber(pick(random)), GeoNum("0.01"));
    const DecimalNumber x1 = x - DecimalNumber(1);
    // Moving by (1, 2) turns f(x) into f(x - 1) + 2, so x = 3 must give 4 + 2 = 6.
    EXPECT_TRUE(Close(f->Plot()->EvalY(x), DecMultiplySpecial(x1, x1) + DecimalNumber(2))) << GeoText(x);
  }
  // The same expression: the same definition.
  GeoHeld<GeoFunctionFigure> g(Expr("(x-1)^2+2"));
  GeoHeld<GeoFunctionFigure> h(Expr("x^2"));
  // The temporary holder lives until the end of the full expression, so the pointer stays valid
  // during the call.
  EXPECT_TRUE(h->IsSameGeometry(&*GeoHeld<GeoFunctionFigure>(Expr("x^2"))));
  EXPECT_FALSE(h->IsSameGeometry(&*g));
  // Undo shows the curve before the translation.
  f->SwapSnapshot();
  EXPECT_TRUE(Close(f->Plot()->EvalY(DecimalNumber(3)), DecimalNumber(9)));
  f->SwapSnapshot();
  // A second swap is a redo: the moved curve gives 0 + 2 = 2 at x = 1, the original would give 1.
  EXPECT_TRUE(Close(f->Plot()->EvalY(DecimalNumber(1)), DecimalNumber(2)));
  f->Snapshot();
  EXPECT_EQ(f->Plot(), f->SavedPlot());
}

TEST_F(GraphFunctionTest, ParametricFiguresTranslateOverTheSameRange) {
  GeoHeld<GeoParametricFigure> p(Expr("cos(t)"), Expr("sin(t)"), Range("0", "1"));
  EXPECT_TRUE(p->IsDefinitionValid());
  p->Translate(DecimalNumber(1), DecimalNumber(2));
  // Set only after construction and translation, so the moved functions must still read the unit
  // when they are evaluated.
  SetAngleUnit(1);
  const DecimalNumber t = GeoNum("0.5");
  EXPECT_TRUE(Close(p->Plot()->EvalX(t), GeoNum("1.87758256189037")));
  EXPECT_TRUE(Close(p->Plot()->EvalY(t), GeoNum("2.47942553860420")));
  // The translation shifts the points, cos(0.5) + 1 and sin(0.5) + 2, and leaves the parameter's
  // range alone.
  EXPECT_EQ(p->ParamRange().max, DecimalNumber(1));
}

TEST_F(GraphFunctionTest, TheSnapOfAPointOnTheCurveMakesNoSearch) {
  int count = 0;
  GeoHeld<GeoGraphFigure> f;
  f->InstallDefinition(new GeoFunctionPlot(new CountingFunction(&count)));
  DecimalNumber t = GeoNum("1.5");
  const GeoPoint on = GeoPt("1.5", "2.25");
  const GeoPoint snapped = f->NearestPoint(on, &t);
  // One evaluation is enough to see that the point's y equals the curve's value at t.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(snapped.x, on.x);
  EXPECT_EQ(t, GeoNum("1.5"));
  // Off the curve: a search, and t moves to the point found.
  const GeoPoint off = GeoPt("2", "1");
  f->NearestPoint(off, &t);
  EXPECT_GT(count, 2);
}

TEST_F(GraphFunctionTest, TheCacheIsReplayedUntilTheViewMoves) {
  int count = 0;
  GeoHeld<GeoFunctionFigure> f;
  f->InstallDefinition(new GeoFunctionPlot(new CountingFunction(&count)));
  auto canvas = Canvas();
  DrawOn(*canvas, *f);
  const int first = count;
  const auto pixels = SetPixels(screen);
  EXPECT_GT(first, 0);
  EXPECT_FALSE(pixels.empty());
  // With the old pixels gone, the equal picture below can only come from the second drawing.
  ClearScreen();
  DrawOn(*canvas, *f);
  EXPECT_EQ(count, first);
  EXPECT_EQ(SetPixels(screen), pixels);
  // A new window makes the cached drawing useless, so the next drawing has to evaluate again.
  canvas->Fit(GeoBox(-7, -5, 9, 5), false);
  DrawOn(*canvas, *f);
  EXPECT_GT(count, first);
}

TEST_F(GraphFunctionTest, APolarFigureDrawsTheWholeTurnInEveryUnit) {
  for (int unit : {1, 2, 3}) {
    SetAngleUnit(unit);
    GeoHeld<GeoPolarFigure> p(MbString("2"), Range("0", "6.28318530717958"));
    EXPECT_EQ(p->ThetaRange().max, GeoNum("6.28318530717958"));
    GeoRect bounds;
    // The range is in radians whatever the unit. Read as degrees, 6.28 would trace a short arc of
    // the circle of radius 2, and ymin would not reach -2.
    ASSERT_TRUE(p->GetBounds(bounds, 0)) << unit;
    EXPECT_TRUE(Close(bounds.xmax, DecimalNumber(2), "1e-3")) << unit;
    EXPECT_TRUE(Close(bounds.ymin, DecimalNumber(-2), "1e-3")) << unit;
  }
}

TEST_F(GraphFunctionTest, EveryGraphClassSavesLoadsAndSavesTheSameBytes) {
  GeoFigureList list;
  auto* f = new GeoFunctionFigure(Expr("x^2-1"));
  auto* locus = new GeoTraceLocus(4);
  locus->AppendPoint(DecimalNumber(1), DecimalNumber(2));
  locus->AppendPoint(DecimalNumber(-3), GeoNum("0.5"));
  locus->AppendPoint(DecimalNumber(2), DecimalNumber(-1));
  auto* polar = new GeoPolarFigure(MbString("1+cos(\xED\x6E)"), Range("0", "6.28318530717958"));
  auto* para = new GeoParametricFigure(Expr("3*cos(t)"), Expr("2*sin(t)"), Range("0", "6.28318530717958"));
  for (GeoFigure* g : std::initializer_list<GeoFigure*>{f, locus, polar, para}) ASSERT_TRUE(list.Add(g));
  const auto bytes = GeoSavedList(list, false);
  GeoFigureList back;
  ASSERT_EQ(GeoLoadList(bytes, back, true), 0);
  EXPECT_EQ(GeoHex(GeoSavedList(back, false)), GeoHex(bytes));
  // The reloaded figures draw the same pixels.
  std::vector<std::pair<int, int>> pictures[2];
  int k = 0;
  for (GeoFigureList* l : {&list, &back}) {
    ClearScreen();
    auto canvas = Canvas();
    Draw([&] {
      for (GeoFigure* g = l->First(); g; g = l->Next()) g->Draw(*canvas);
    });
    pictures[k++] = SetPixels(screen);
  }
  // Two blank screens would also compare equal, so the first picture must hold some ink.
  EXPECT_FALSE(pictures[0].empty());
  EXPECT_EQ(pictures[0], pictures[1]);
}

TEST_F(GraphFunctionTest, AHiddenNameUnderAPendingBreakLeavesNothingBehind) {
  // The leak check of the sanitized build sees a renamed copy that a break
  // left with nobody.
  ExprHandle h = Expr("x^2");
  // Installed after the parse, so that the break meets the renaming and not the building of the
  // tree.
  CasSetBreakPolls(AlwaysBreak, nullptr);
  GeoHideVarNames(&h);
  GeoShowVarNames(&h);
  CasSetBreakPolls(nullptr, nullptr);
  // Each try frame opened under the break must have been closed again.
  EXPECT_EQ(CasTryDepth(), 0);
}

TEST_F(GraphFunctionTest, TextsInPlainNamesAndAsTextNodes) {
  GeoHeld<GeoParametricFigure> p(Expr("cos(t)"), Expr("t^2"), Range("0", "1"));
  EXPECT_EQ(std::string(p->XText().Text()), "cos(t)");
  // The two coordinates are joined into one bracketed pair, with the plain names shown although
  // the figure keeps hidden ones.
  EXPECT_EQ(std::string(p->ExpressionText().Text()), "[cos(t),t^2]");
  EXPECT_EQ(std::string(p->NameText().Text()), "[cos(t),t^2]");
  EXPECT_EQ(p->YNode()->ToLinearText(nullptr).Text(), std::string("t^2"));
  GeoHeld<GeoFunctionFigure> f(Expr("x^2"));
  EXPECT_EQ(f->ExpressionNode()->ToLinearText(nullptr).Text(), std::string("x^2"));
  EXPECT_EQ(f->NameText().Text(), std::string("x^2"));
}
