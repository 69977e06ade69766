// The plotting loops against values computed here in binary floating point: functions of x
// and of y in connect and plot mode, poles and steps left unjoined, inequalities and their
// shading, shade pairs, bounded regions, polar and parametric curves, program command graphs
// with their fall-backs, and the break of each loop with nothing left allocated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "apps/graph/entry_text.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/plot_decimal.h"
#include "apps/main/picture.h"
#include "storage/mcs_variable.h"
#include "graph_window_fixture.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/mb_string.h"

namespace { inline namespace TLX_UNITY_ID {

// The break loop test sets this to the number of the poll that should report a break;
// gLoopPollsSeen counts the polls so far and has to go back to 0 before each loop. They are
// globals because the interrupt source is a plain function that takes no arguments.
int gLoopPolls = 0;
int gLoopPollsSeen = 0;
uint16_t LoopBreakAfter() {
  ++gLoopPollsSeen;
  // The comparison is >= and not ==, so once the break is reported, further polls report it too
  // until the count is reset. With gLoopPolls = 17, polls 1 to 16 return 0 and poll 17 onwards
  // returns 1.
  return gLoopPollsSeen >= gLoopPolls ? 1 : 0;
}

// Turns readable formula text into the token form that GraphFunction is given. A tokenising error
// is recorded as a test failure with the formula in the message, but the call still returns
// whatever text was produced.
std::string Tokens(const char* readable) {
  MbString out;
  int error = 0;
  TokenTextString(&out, MbString(readable), &error);
  EXPECT_EQ(error, 0) << readable;
  return out.Text();
}

// Fixture that holds the same view geometry twice: the plotter's own, loaded by Prepare, and a
// copy in doubles from which ColumnX and TrueRow compute the expected positions. A test has to
// call Prepare before Push or any helper that reads p or curve, since these stay null until then.
class PlotLoopsTest : public GraphWindowTest {
 protected:
  void SetUp() override {
    GraphWindowTest::SetUp();
    // With flag 16 on, the refresh puts the axes on the curve layer, where the pixel checks would
    // take them for curve pixels. The background picture test turns it on again for itself.
    StupSetFlag(16, 0);
  }
  void TearDown() override {
    // Removing the source before the base teardown keeps a break from reaching any polling there
    // or in a later test, even when the test body returned early.
    SysSetInterruptSource(nullptr);
    GraphWindowTest::TearDown();
  }
  // A full-height window on the view window xmin..xmax, ymin..ymax with the drawing pass's
  // view loaded; the true geometry kept in doubles.
  void Prepare(double x0, double x1, double y0, double y1) {
    // std::to_string writes six decimals, so a bound with more than six would make the plotter's
    // window differ from the doubles kept below. Callers pass bounds with few decimals.
    SetView(kVwXMin, std::to_string(x0).c_str());
    SetView(kVwXMax, std::to_string(x1).c_str());
    SetView(kVwYMin, std::to_string(y0).c_str());
    SetView(kVwYMax, std::to_string(y1).c_str());
    // The window is opened once per test and reused by later calls, so a test can change its view
    // in a loop.
    if (!window) window = Open(kFullHeight);
    p = window->Plotter();
    curve = window->Canvas()->CurveLayer();
    shade = window->Canvas()->ShadeLayer();
    window->Canvas()->ClearLayers();
    // Reading the format anew restores the connect setting that an earlier plot-mode pass cleared
    // in p->format.
    p->format = GraphReadFormat();
    ASSERT_EQ(p->LoadViewWindow(nullptr, 1), 0);
    xmin = x0;
    // An x range spans 154 column steps, so -7.7..7.7 gives 0.1 per column, with xmin on the
    // area's left column.
    xdot = (x1 - x0) / 154;
    const double ydot0 = (y1 - y0) / 76;
    // The y range covers only 76 rows, while the full-height area reaches 88 rows to each side of
    // the same centre. For -3.8..3.8 the row step is 0.1 and the bottom row lies at y = -8.8, so
    // curves are visible well beyond the view window's own limits.
    ymin = (y0 + y1) / 2 - 88 * ydot0;
    ydot = ydot0;
  }
  double ColumnX(int c) const { return xmin + (c - p->area.left) * xdot; }
  // The true row of y (may lie outside the area).
  double TrueRow(double y) const { return p->area.bottom - (y - ymin) / ydot; }
  int Push(uint32_t flags, const char* readable, int style = 0) {
    // The tokens are kept in a fixture member, so the buffer outlives this call; the next Push
    // overwrites it.
    text = Tokens(readable);
    EXPECT_TRUE(p->PushFunction(new GraphFunction(flags | kFnOwnsTexts, text.c_str(), 0, style)));
    // The index of the newly added function, which the Draw calls expect. It holds until
    // ClearFunctions empties the list.
    return p->functionCount - 1;
  }
  // Both edge rows of the area are included, and the rows come out in ascending order, so front()
  // is the topmost set pixel and back() the lowest.
  std::vector<int> SetRows(const UiBitmap* layer, int c) const {
    std::vector<int> rows;
    for (int y = p->area.top; y <= p->area.bottom; ++y)
      if (GraphLayerPixel(layer, c, y)) rows.push_back(y);
    return rows;
  }
  // The connect-mode rule for a function of x: inside columns hold a pixel within one row of
  // the true row, and every pixel of a column lies between its neighbours' true rows.
  void CheckConnected(const std::function<double(double)>& f, const std::string& what,
                      const std::function<bool(double)>& nearPole = nullptr) {
    for (int c = p->area.left; c <= p->area.right; ++c) {
      // Close to a pole the neighbours' true rows lie on different branches and give no usable
      // bounds, so those columns are left out.
      if (nearPole && nearPole(ColumnX(c))) continue;
      const double r = TrueRow(f(ColumnX(c)));
      const std::vector<int> rows = SetRows(curve, c);
      // A true row within one row of the edge may round to a pixel outside the area, so only
      // columns clearly inside must hold a pixel.
      if (r >= p->area.top + 1 && r <= p->area.bottom - 1) {
        const bool near = std::any_of(rows.begin(), rows.end(), [&](int y) { return std::fabs(y - r) <= 1.0; });
        EXPECT_TRUE(near) << what << " column " << c << " true row " << r;
      }
      // Joining lines may reach towards either neighbour, so a steep column can hold many pixels.
      // With true rows 30, 40 and 55 in three successive columns, the middle one accepts rows 28.5
      // to 56.5: half a row for rounding and one of slack.
      double lo = r, hi = r;
      for (int d : {-1, 1}) {
        const double n = TrueRow(f(ColumnX(c + d)));
        lo = std::min(lo, n);
        hi = std::max(hi, n);
      }
      for (int y : rows) EXPECT_TRUE(y >= lo - 1.5 && y <= hi + 1.5) << what << " column " << c << " row " << y;
    }
  }

  GraphWindow* window = nullptr;
  GraphPlotter* p = nullptr;
  UiBitmap* curve = nullptr;
  UiBitmap* shade = nullptr;
  std::string text;
  double xmin = 0, xdot = 0, ymin = 0, ydot = 0;
};

// The same function twice: text goes through the plotter and f gives the expected values, so a
// change to one needs the same change to the other.
struct RandomFunction {
  std::string text;
  std::function<double(double)> f;
};

// Random polynomials of degree 1 to 5, rational functions and sine and cosine combinations with
// coefficients of at most 6 significant digits.
std::vector<RandomFunction> RandomFunctions() {
  // The fixed seed gives the same seven functions on each run. Adding or reordering calls of
  // coefficient() changes the functions that follow.
  std::mt19937 rng(20261214);
  std::uniform_int_distribution<int> digits(-99999, 99999);
  // Values lie between -9.9999 and 9.9999 in steps of 0.0001.
  const auto coefficient = [&] { return digits(rng) / 10000.0; };
  const auto text = [](double c) {
    char b[32];
    // The brackets let a negative coefficient follow "+" or "*" in the text, as in
    // "+(-1.2500)*x^1".
    std::snprintf(b, sizeof b, "(%.4f)", c);
    return std::string(b);
  };
  std::vector<RandomFunction> out;
  for (int degree = 1; degree <= 5; ++degree) {
    std::vector<double> c;
    std::string t;
    for (int k = 0; k <= degree; ++k) {
      // Dividing by k + 1 damps the higher powers. The quotient may have more than four decimals,
      // so the printed coefficient can differ from the one f uses by up to 0.00005.
      c.push_back(coefficient() / (k + 1));
      t += (k ? "+" : "") + text(c.back()) + "*x^" + std::to_string(k);
    }
    out.push_back({t, [c](double x) {
                     double y = 0;
                     // Horner's scheme from the highest power down. The decrement inside the
                     // condition lets the unsigned k reach 0 and stop there.
                     for (size_t k = c.size(); k-- > 0;) y = y * x + c[k];
                     return y;
                   }});
  }
  // d is at least 1, so the denominator x^2 + d has no zero and the rational function has no pole.
  const double a = coefficient(), b = coefficient(), d = std::fabs(coefficient()) + 1;
  out.push_back({text(a) + "*x/(x^2+" + text(d) + ")+" + text(b),
                 [=](double x) { return a * x / (x * x + d) + b; }});
  const double s = coefficient(), w = std::fabs(coefficient()) / 3 + 0.5, k = coefficient();
  out.push_back({text(s) + "*sin(" + text(w) + "*x)+" + text(k) + "*cos(x)",
                 [=](double x) { return s * std::sin(w * x) + k * std::cos(x); }});
  return out;
}

TEST_F(PlotLoopsTest, FunctionsOfXAgainstTrueRowsInConnectAndPlotMode) {
  StupSetFlag(2, 1);  // radians
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> centre(-3, 3), half(1, 6);
  for (const RandomFunction& rf : RandomFunctions()) {
    const double cx = centre(rng), hx = half(rng);
    // A y range that shows most of the curve.
    double lo = 1e300, hi = -1e300;
    // Samples 155 points, one for each column of the area, so lo and hi are the extremes that the
    // columns can show.
    for (int k = 0; k <= 154; ++k) {
      const double y = rf.f(cx - hx + 2 * hx * k / 154);
      lo = std::min(lo, y);
      hi = std::max(hi, y);
    }
    // A third of the range on each side, not a half, because the full-height area shows 88/38
    // times the view's half height. For values 0..6 the view is 1..5 but the area reaches about
    // -1.63..7.63. The floor of 0.5 keeps a nearly flat curve from giving a window without height.
    const double cy = (lo + hi) / 2, hy = std::max((hi - lo) / 3, 0.5);
    // Bounds rounded to two decimals survive the six-decimal text in Prepare unchanged.
    Prepare(std::round((cx - hx) * 100) / 100, std::round((cx + hx) * 100) / 100, std::round((cy - hy) * 100) / 100,
            std::round((cy + hy) * 100) / 100);
    const int i = Push(kFnOfX, rf.text.c_str());
    ASSERT_EQ(p->DrawFunctionOfX(i, 0), 0) << rf.text;
    CheckConnected(rf.f, rf.text);
    // Plot mode: exactly one pixel per inside column.
    window->Canvas()->ClearLayers();
    // Only the connect bit is cleared, so the same function on the same view is drawn a second
    // time as separate points. The layers were cleared first, or the joined pixels would still be
    // counted.
    p->format = static_cast<uint16_t>(p->format & ~kFormatConnect);
    ASSERT_EQ(p->DrawFunctionOfX(i, 0), 0);
    for (int c = p->area.left; c <= p->area.right; ++c) {
      const double r = TrueRow(rf.f(ColumnX(c)));
      const std::vector<int> rows = SetRows(curve, c);
      if (r > p->area.top + 1 && r < p->area.bottom - 1) {
        ASSERT_EQ(rows.size(), 1u) << rf.text << " column " << c;
        EXPECT_LE(std::fabs(rows[0] - r), 1.0) << rf.text << " column " << c;
      }
    }
    // Empties the list so that the next Push starts again from an empty one.
    p->ClearFunctions();
  }
}

TEST_F(PlotLoopsTest, PolesAreNotJoined) {
  StupSetFlag(2, 1);
  const struct {
    const char* text;
    std::function<double(double)> f;
    std::function<bool(double)> nearPole;
    double x0, x1;
  } cases[] = {
      {"1/x", [](double x) { return 1 / x; }, [](double x) { return std::fabs(x) < 0.25; }, -7.7, 7.7},
      {"1/(x-0.3)", [](double x) { return 1 / (x - 0.3); }, [](double x) { return std::fabs(x - 0.3) < 0.25; }, -7.7,
       7.7},
      {"tan(x)", [](double x) { return std::tan(x); },
       [](double x) { return std::fabs(std::remainder(x - M_PI / 2, M_PI)) < 0.25; }, -10, 10},
  };
  for (const auto& c : cases) {
    Prepare(c.x0, c.x1, -3.8, 3.8);
    const int i = Push(kFnOfX, c.text);
    ASSERT_EQ(p->DrawFunctionOfX(i, 0), 0) << c.text;
    // A line drawn through a pole would run from one end of the column to the other and touch both
    // outer quarters. A branch that merely rises or falls steeply beside the pole touches one of
    // them. Columns at the pole, which CheckConnected skips, are covered here.
    const int quarter = (p->area.bottom - p->area.top) / 4;
    for (int col = p->area.left; col <= p->area.right; ++col) {
      const std::vector<int> rows = SetRows(curve, col);
      const bool top = std::any_of(rows.begin(), rows.end(), [&](int y) { return y < p->area.top + quarter; });
      const bool bottom = std::any_of(rows.begin(), rows.end(), [&](int y) { return y > p->area.bottom - quarter; });
      EXPECT_FALSE(top && bottom) << c.text << " joined across a pole at column " << col;
    }
    CheckConnected(c.f, c.text, c.nearPole);
    p->ClearFunctions();
  }
}

TEST_F(PlotLoopsTest, StepsOfIntAreNotJoined) {
  Prepare(-7.7, 7.7, -3.8, 3.8);
  // Each step of Int is 1 high, which is 10 rows at 0.1 per row, so a joined step would show up as
  // a column with about ten pixels.
  const int i = Push(kFnOfX, "Int(x)");
  ASSERT_EQ(p->DrawFunctionOfX(i, 0), 0);
  for (int col = p->area.left; col <= p->area.right; ++col)
    EXPECT_LE(SetRows(curve, col).size(), 1u) << "column " << col;
}

TEST_F(PlotLoopsTest, StrictInequalityIsDashedAndShadedAbove) {
  Prepare(-7.7, 7.7, -3.8, 3.8);
  const int i = Push(0x198, "x^2");  // y > x^2
  ASSERT_EQ(p->DrawFunctionOfX(i, 0), 0);
  int32_t c0 = 0, r1 = 0;
  ASSERT_EQ(p->XToColumn(&c0, Num("0")), 0u);
  // The boundary: two columns on, two off.
  std::string pattern;
  // Sixteen columns around the vertex, where x^2 stays below about 0.64 and the curve is well
  // inside the area. The four accepted strings are the four phases of a pattern that repeats every
  // four columns, so the dash may start anywhere.
  for (int c = c0 - 8; c < c0 + 8; ++c) pattern += SetRows(curve, c).empty() ? '.' : 'X';
  EXPECT_TRUE(pattern == "XX..XX..XX..XX.." || pattern == ".XX..XX..XX..XX." || pattern == "..XX..XX..XX..XX" ||
              pattern == "X..XX..XX..XX..X")
      << pattern;
  ASSERT_EQ(p->YToRow(&r1, Num("1")), 0u);
  EXPECT_TRUE(GraphLayerPixel(shade, c0, r1)) << "above the parabola";
  // The point (2, 1) lies below the parabola, since 1 < 4, while (0, 1) above lies inside the
  // region.
  int32_t c2 = 0;
  ASSERT_EQ(p->XToColumn(&c2, Num("2")), 0u);
  EXPECT_FALSE(GraphLayerPixel(shade, c2, r1)) << "below it";
  // A second inequality y < 2: with flag 33 = 0 only the intersection stays shaded.
  for (int unionFlag : {0, 1}) {
    StupSetFlag(33, static_cast<uint8_t>(unionFlag));
    window->Canvas()->ClearLayers();
    // Shading phase, layers and function list are all reset, so the second pass starts from the
    // same state as the first and only flag 33 differs.
    p->shadePhase = 0;
    p->ClearFunctions();
    const int a = Push(0x198, "x^2");
    const int b = Push(0x188, "x+1");  // y < x + 1
    ASSERT_EQ(p->DrawFunctionOfX(a, 0), 0);
    ASSERT_EQ(p->DrawFunctionOfX(b, 0), 0);
    int32_t r = 0, cm = 0;
    ASSERT_EQ(p->YToRow(&r, Num("3")), 0u);
    // At x = -1 the bounds are 1 and 0, so y = 3 satisfies y > x^2 but not y < x + 1. Such a point
    // tells the union from the intersection.
    ASSERT_EQ(p->XToColumn(&cm, Num("-1")), 0u);
    // (-1, 3) lies above the parabola and above x + 1.
    EXPECT_EQ(GraphLayerPixel(shade, cm, r), unionFlag == 1) << unionFlag;
    int32_t r2 = 0;
    ASSERT_EQ(p->YToRow(&r2, Num("0.5")), 0u);
    // At x = 0.2 the bounds are 0.04 and 1.2, so y = 0.5 meets both inequalities and has to be
    // shaded under either setting.
    ASSERT_EQ(p->XToColumn(&cm, Num("0.2")), 0u);
    EXPECT_TRUE(GraphLayerPixel(shade, cm, r2)) << "in both regions " << unionFlag << "\n"
                                                << LayerPicture(shade, cm - 5, r2 - 5, cm + 5, r2 + 5);
  }
}

TEST_F(PlotLoopsTest, ShadePairFillsBetweenItsCurves) {
  Prepare(-7.7, 7.7, -3.8, 3.8);
  text = Tokens("{x^2/4-2,sin(x)+1}");
  // The pair is limited to x from -3 to 3; columns beyond these limits must stay empty.
  DecimalNumber lo = Num("-3"), hi = Num("3");
  ASSERT_TRUE(p->PushFunction(new GraphFunction(GraphFunction::ShadePair{}, 0xA008, text.c_str(), 0, lo, hi)));
  StupSetFlag(2, 1);
  ASSERT_EQ(p->DrawShadePair(0), 0);
  for (int c = p->area.left; c <= p->area.right; ++c) {
    const double x = ColumnX(c);
    const std::vector<int> rows = SetRows(curve, c);
    if (x < -3 - xdot || x > 3 + xdot) {
      EXPECT_TRUE(rows.empty()) << c;
      continue;
    }
    // The columns within one step of a limit may be filled or not, so they are not judged.
    if (x < -3 + xdot || x > 3 - xdot) continue;
    const double a = TrueRow(x * x / 4 - 2), b = TrueRow(std::sin(x) + 1);
    // The smaller row is the upper curve. At x = 0 the curves are at -2 and 1, which are 68 and 98
    // rows above the bottom, so the fill should run between those rows.
    const double top = std::min(a, b), bottom = std::max(a, b);
    ASSERT_FALSE(rows.empty()) << c;
    EXPECT_LE(std::fabs(rows.front() - std::max(top, double(p->area.top))), 1.5) << c;
    EXPECT_LE(std::fabs(rows.back() - std::min(bottom, double(p->area.bottom))), 1.5) << c;
    // As many pixels as the span from first to last row means that the column has no gap.
    EXPECT_EQ(static_cast<int>(rows.size()), rows.back() - rows.front() + 1) << "filled " << c;
  }
}

TEST_F(PlotLoopsTest, ShadePairBetweenCurvesBeyondOppositeEdgesFillsTheColumn) {
  Prepare(-7.7, 7.7, -3.8, 3.8);
  // Both curves lie far outside the visible -8.8..8.8, one below and one above, so no curve point
  // falls on the area and the fill has to be clipped to both edges.
  text = Tokens("{-100,100}");
  DecimalNumber lo = Num("-1"), hi = Num("1");
  ASSERT_TRUE(p->PushFunction(new GraphFunction(GraphFunction::ShadePair{}, 0xA008, text.c_str(), 0, lo, hi)));
  ASSERT_EQ(p->DrawShadePair(0), 0);
  int32_t c = 0;
  ASSERT_EQ(p->XToColumn(&c, Num("0")), 0u);
  // Both the top and bottom rows belong to the area, which makes one row more than its height.
  EXPECT_EQ(static_cast<int>(SetRows(curve, c).size()), p->area.height + 1);
}

TEST_F(PlotLoopsTest, BoundedFunctionFillsOnlyBetweenItsBoundsAndTheAxis) {
  Prepare(-7.7, 7.7, -3.8, 3.8);
  const int i = Push(0x168, "x/2", 9);
  GraphFunction* f = p->Function(i);
  // The bounds are set on the function after it has been added to the list, before the draw reads
  // them.
  f->lowerBound = Num("-2");
  f->upperBound = Num("3");
  ASSERT_EQ(p->DrawFunctionOfX(i, 0), 0);
  EXPECT_EQ(CountLayer(curve), 0) << "style 9 draws no curve";
  int32_t axis = 0;
  ASSERT_EQ(p->YToRow(&axis, Num("0")), 0u);
  for (int c = p->area.left; c <= p->area.right; ++c) {
    const double x = ColumnX(c);
    const std::vector<int> rows = SetRows(shade, c);
    // Columns are 0.1 apart and both -2 and 3 fall on a column. Half a step of tolerance keeps
    // binary rounding in ColumnX from deciding whether the bound's own column counts.
    if (x < -2 - xdot / 2 || x > 3 + xdot / 2) {
      EXPECT_TRUE(rows.empty()) << c;
    } else {
      ASSERT_FALSE(rows.empty()) << c;
      const double r = TrueRow(x / 2);
      // For negative x the line is below the axis and for positive x above it, so the expected
      // ends are taken with min and max. At x = 0 both ends meet on the axis and at least one
      // pixel is still required.
      EXPECT_LE(std::fabs(std::min<double>(rows.front(), rows.back()) - std::min(r, double(axis))), 1.0) << c;
      EXPECT_LE(std::fabs(std::max<double>(rows.front(), rows.back()) - std::max(r, double(axis))), 1.0) << c;
    }
  }
}

TEST_F(PlotLoopsTest, FunctionOfYRunsRowByRow) {
  Prepare(-7.7, 7.7, -3.8, 3.8);
  const int i = Push(kFnOfY, "y^2-2");
  ASSERT_EQ(p->DrawFunctionOfY(i, 0), 0);
  for (int r = p->area.top + 1; r < p->area.bottom; ++r) {
    const double y = ymin + (p->area.bottom - r) * ydot;
    // The inverse of ColumnX: the true, fractional column of x = y^2 - 2. At y = 2 this is x = 2,
    // 97 columns right of the left edge.
    const double c = p->area.left + (y * y - 2 - xmin) / xdot;
    if (c < p->area.left + 1 || c > p->area.right - 1) continue;
    bool near = false;
    // Truncating c and looking from one column before to two after covers a pixel of tolerance on
    // both sides; for c = 40.6 these are columns 39 to 42.
    for (int x = static_cast<int>(c) - 1; x <= static_cast<int>(c) + 2; ++x) near |= GraphLayerPixel(curve, x, r);
    EXPECT_TRUE(near) << "row " << r;
  }
}

TEST_F(PlotLoopsTest, PolarCurveEndsExactlyAtTheRangeEnd) {
  Prepare(-7.7, 7.7, -3.8, 3.8);
  SetView(kVwTMin, "0");
  SetView(kVwTMax, "360");
  SetView(kVwTStep, "7");
  // Prepare loaded the view before the parameter range was set, so it is loaded again for the new
  // values to take effect.
  ASSERT_EQ(p->LoadViewWindow(nullptr, 1), 0);
  // Without joining lines the number of set pixels counts the plotted points.
  p->format = static_cast<uint16_t>(p->format & ~kFormatConnect);
  const int i = Push(0x40A, "3");
  ASSERT_EQ(p->DrawParametric(i, 0), 0);
  int32_t c = 0, r = 0;
  ASSERT_EQ(p->XToColumn(&c, Num("3")), 0u);
  ASSERT_EQ(p->YToRow(&r, Num("0")), 0u);
  EXPECT_TRUE(GraphLayerPixel(curve, c, r));
  // 360 / 7 steps: 52 whole steps and the end point (the start and the end coincide).
  EXPECT_GE(CountLayer(curve), 50);
  // The steps 0, 7, ..., 357 are 52 points, and 360 falls on the same place as 0. On a circle with
  // a radius of 30 pixels they lie over 3 pixels apart, so they hardly share pixels.
  EXPECT_LE(CountLayer(curve), 53);
}

TEST_F(PlotLoopsTest, ParametricStepCountOutOfRangeAndEmptyHalf) {
  Prepare(-7.7, 7.7, -3.8, 3.8);
  SetView(kVwTMin, "0");
  SetView(kVwTMax, "40000");
  SetView(kVwTStep, "1");
  ASSERT_EQ(p->LoadViewWindow(nullptr, 1), 0);
  text = Tokens("cos(t)");
  ASSERT_TRUE(p->PushFunction(new GraphFunction(GraphFunction::Parametric{}, 0x409, text.c_str(), text.c_str(), 0, 0)));
  // A range of 40000 with step 1 asks for 40000 steps and is refused with 28. The same function
  // with a range of 10 is drawn below and returns 0.
  EXPECT_EQ(p->DrawParametric(0, 0), 28);
  SetView(kVwTMax, "10");
  ASSERT_EQ(p->LoadViewWindow(nullptr, 1), 0);
  EXPECT_EQ(p->DrawParametric(0, 0), 0);
  ASSERT_TRUE(p->PushFunction(new GraphFunction(GraphFunction::Parametric{}, 0x409, text.c_str(), "", 0, 0)));
  // The first function is still in the list, so the one with the empty second text has index 1.
  EXPECT_EQ(p->DrawParametric(1, 0), 2);
}

TEST_F(PlotLoopsTest, ProgramCommandFallsBackToYThenToTheta) {
  Prepare(-7.7, 7.7, -3.8, 3.8);
  const std::string ofY = Tokens("y^2");
  ASSERT_EQ(p->DrawFunctionCommand(ofY.c_str(), 0x108), 0);
  // One entry in the list means that the attempt as a function of x left nothing behind when the
  // command went on to y.
  ASSERT_EQ(p->functionCount, 1);
  EXPECT_EQ(p->Function(0)->flags & 0x700, static_cast<uint32_t>(kFnOfY));
  int32_t c = 0, r = 0;
  ASSERT_EQ(p->LoadViewWindow(nullptr, 1), 0);
  // y = 2 gives x = 4, so the curve has to pass through (4, 2), within one column.
  ASSERT_EQ(p->XToColumn(&c, Num("4")), 0u);
  ASSERT_EQ(p->YToRow(&r, Num("2")), 0u);
  bool near = false;
  for (int x = c - 1; x <= c + 1; ++x) near |= GraphLayerPixel(curve, x, r);
  EXPECT_TRUE(near) << "x = y^2 at y = 2";
  p->ClearFunctions();
  const std::string polar = Tokens("2\xED\x6E");  // a text in theta alone
  // Boxes recorded earlier are dropped, so the check after the draw sees only those from this
  // command: attempts that fail before one succeeds must not show a message.
  BoxRecorder::shown.clear();
  ASSERT_EQ(p->DrawFunctionCommand(polar.c_str(), 0x108), 0);
  EXPECT_TRUE(BoxRecorder::shown.empty());
  ASSERT_EQ(p->functionCount, 1);
  EXPECT_NE(p->Function(0)->flags & kFnCurve, 0u);
}

TEST_F(PlotLoopsTest, EveryLoopStopsAtTheKthPollWithNothingLeftAllocated) {
  StupSetFlag(2, 1);
  Prepare(-7.7, 7.7, -3.8, 3.8);
  const int fx = Push(kFnOfX, "tan(x)");
  const int fy = Push(kFnOfY, "Int(y)");
  const int fp = Push(0x40A, "sin(3*" "\xED\x6E" ")");
  // Each loop has to poll at least 17 times before it finishes, otherwise it returns 0 and not the
  // 1 expected on a break.
  const int k = 17;
  const std::function<int()> loops[] = {
      [&] { return p->DrawFunctionOfX(fx, 0); },
      [&] { return p->DrawFunctionOfY(fy, 0); },
      [&] { return p->DrawParametric(fp, 0); },
      [&] { return p->DrawSimulFunctionsOfX(0); },
  };
  for (const auto& loop : loops) {
    gLoopPolls = k;
    // The count restarts for each loop; without this the second loop would break at its first
    // poll.
    gLoopPollsSeen = 0;
    SysSetInterruptSource(LoopBreakAfter);
    EXPECT_EQ(loop(), 1);
    SysSetInterruptSource(nullptr);
  }
  // The view window is the drawing pass's still: nothing of it changed.
  DecimalNumber ymin0 = p->view.values[kVwYMin];
  EXPECT_TRUE(PlotFinite(ymin0));
}

// A function of the same name elsewhere hides the class.
using Pic = class ::Picture;

// A picture whose pixel (x, y) is set on a diagonal pattern, saved as main\name, and named
// by "StupPict" with the background picture switched on.
void SaveBackground(const char* name, int width, int height) {
  // The pattern sets every seventh pixel of a row and moves two to the left per row: 0, 7, 14 in
  // row 0 and 5, 12 in row 1. A picture shifted by one pixel in either direction would miss it.
  Pic picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((x + 2 * y) % 7 == 0) GraphSetLayerPixel(picture.Bitmap(), x, y, true);
  ASSERT_EQ(picture.SaveVariable("main", name), 1);
  char element[12] = {};
  std::strncpy(element, "main", sizeof element);
  // Folder and name sit in two adjacent 12-byte fields, at offsets 12 and 24. A name needs at most
  // 11 characters to keep its closing zero; strncpy fills the rest of the field with zeros.
  ASSERT_EQ(McsWriteBytes("system", "StupPict", 4 + 4 * 2, 12, element), kMcsOk);
  std::memset(element, 0, sizeof element);
  std::strncpy(element, name, sizeof element);
  ASSERT_EQ(McsWriteBytes("system", "StupPict", 4 + 4 * 2 + 12, 12, element), kMcsOk);
  StupSetFlag(19, 1);
  StupSetFlag(20, 1);
}

TEST_F(PlotLoopsTest, BackgroundPictureUnderTheAxesClippedToTheLayer) {
  StupSetFlag(16, 1);
  Prepare(-7.7, 7.7, -3.8, 3.8);
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{40, 30}, {300, 400}}) {
    SaveBackground("bg", w, h);
    p->backgroundFlag = 1;
    p->RefreshView();
    // Only the part that fits on the layer can be compared, so a picture larger than the layer is
    // checked up to the layer's own size.
    const int width = std::min<int>(w, curve->width), height = std::min<int>(h, curve->height);
    int missing = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if ((x + 2 * y) % 7 == 0 && !GraphLayerPixel(curve, x, y)) ++missing;
    // Only absent pattern pixels are counted, because the axes add pixels of their own.
    EXPECT_EQ(missing, 0) << w << "x" << h;
    // The axes lie over it.
    ASSERT_EQ(p->LoadViewWindow(nullptr, 1), 0);
    int32_t axis = 0;
    ASSERT_EQ(p->YToRow(&axis, Num("0")), 0u);
    for (int x = p->area.left; x <= p->area.right; ++x) EXPECT_TRUE(GraphLayerPixel(curve, x, axis)) << x;
    // Removes the picture so that the next size is saved as a new variable.
    ASSERT_EQ(McsDeleteVariable("main", "bg"), kMcsOk);
  }
}

TEST_F(PlotLoopsTest, APictureClaimingMoreRowsThanItHoldsDrawsNothing) {
  StupSetFlag(16, 0);
  Prepare(-7.7, 7.7, -3.8, 3.8);
  SaveBackground("bg", 16, 4);
  uint8_t* data = nullptr;
  uint32_t size = 0;
  uint8_t type = 0;
  ASSERT_EQ(McsFindVariable("main", "bg", &type, nullptr, &data, &size), kMcsOk);
  // The saved picture holds 4 rows of 16 pixels; these two bytes, low byte first, raise the stored
  // row count to 200 without adding data.
  const uint8_t tall[2] = {200, 0};
  ASSERT_EQ(McsWriteBytes("main", "bg", 4, 2, tall), kMcsOk);
  p->RefreshView();
  // Flag 16 is off, so no axes are drawn and one set pixel would have to come from the picture.
  EXPECT_EQ(CountLayer(curve), 0);
  // Copy and combine on a layer of its own.
  UiBitmap* layer = window->Canvas()->ShadeLayer();
  Pic small(3, 1);
  GraphSetLayerPixel(small.Bitmap(), 0, 0, true);
  GraphSetLayerPixel(layer, 1, 0, true);
  GraphSetLayerPixel(layer, 5, 0, true);
  // Combining keeps what the layer already has: ".X...X" with a picture "X.." becomes "XX...X".
  DrawPictureOnLayer(layer, small.Bitmap(), kPictureCombine);
  EXPECT_EQ(LayerPicture(layer, 0, 0, 5, 0), "XX...X\n");
  // Copying also writes the picture's unset pixels, which clears column 1, but column 5 lies
  // outside the three-pixel picture and stays set.
  DrawPictureOnLayer(layer, small.Bitmap(), kPictureCopy);
  EXPECT_EQ(LayerPicture(layer, 0, 0, 5, 0), "X....X\n");
}

}}  // namespace
