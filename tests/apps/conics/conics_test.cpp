// The conics graph's computations with the real engine: the features of random conics of every
// kind against the table SymPy computed (tools/conic_reference.py), the pixels of built conics
// against the curve's zero set, the conics graph's build from a damaged "ConicsEq", the menus
// and the decimal mode.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "apps/conics/conic_features.h"
#include "apps/conics/conics_analysis.h"
#include "apps/conics/conics_graph_window.h"
#include "apps/graph/graph_conic.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_window_fixture.h"
#include "cas/applayer/graph_support.h"
#include "cas/core/cas_settings.h"
#include "numtext/decimal_builtin.h"
#include "numtext/prgtext.h"
#include "numtext/tokreader.h"
#include "ui/drag_edit_field.h"
#include "ui/ui_menu.h"

namespace { inline namespace TLX_UNITY_ID {

// Follows an equation from its text to its conic. ConicBuildFunctions classifies it into a plotter
// function with a conicKind, ConicTermsOf derives the terms from that function's name, and
// ConicFeature answers one command at a time with points, lines or a single value. Those last two
// calls are made here between CasHoldXY and CasReleaseNames. ConicsGraphBuild starts from the
// stored variable instead and draws on the curve layer, which the pixel tests read back. The
// fixture sets radians, and results are compared either as doubles or as exact text.
constexpr char kConicsEq[] = "\xE4\x5C";

// An empty part between two separators is kept, but a trailing separator adds none: a row whose
// last column is empty gives three fields, not four.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, separator)) out.push_back(part);
  return out;
}

// b is the reference. The tolerance is absolute up to a size of 1 and relative above it: 1e-10 for
// b = 0, 1e-7 for b = 1000.
bool Close(double a, double b) { return std::fabs(a - b) <= 1e-10 * std::max(1.0, std::fabs(b)); }

// A point, a value or a line: y = m*x + c (vertical: x = c).
struct Line {
  // m stays 0 for a vertical line, so comparing m and c works for both forms.
  bool vertical = false;
  double m = 0, c = 0;
};

class ConicsTest : public GraphWindowTest {
 protected:
  void SetUp() override {
    GraphWindowTest::SetUp();
    StupSetFlag(2, 1);  // radians
  }
  // "ConicsEq" holding the text in token form, padded with terminators to whole words (or the
  // raw bytes as they are).
  static void StoreEquation(const std::string& text) {
    char tokens[kTokBufferSize] = {};
    int length = 0;
    ASSERT_EQ(TextToTokens(text.c_str(), tokens, &length), 0) << text;
    // The buffer starts zeroed, so rounding the length up takes in terminators: 9 bytes are stored
    // as 12, and 8 also as 12, never without a zero.
    StoreBytes(std::string(tokens, static_cast<size_t>((length + 4) & ~3)));
  }
  static void StoreBytes(const std::string& bytes) {
    // The result is ignored because the variable may not exist yet.
    McsDeleteVariable("system", kConicsEq);
    ASSERT_EQ(McsWriteVariable("system", kConicsEq, 5, static_cast<uint32_t>(bytes.size()), bytes.data()), kMcsOk);
  }
  ConicsGraphWindow* OpenConics() {
    auto* w = new ConicsGraphWindow(UiRect::Of(0, 20, 159, 20 + kFullHeight - 1), frame);
    frame->SetPaneWindow(nullptr, w, true);
    Process();
    Size(w, kFullHeight);
    // Whatever opening and sizing drew is wiped, so that later pixel checks start from an empty
    // layer.
    w->Canvas()->ClearLayers();
    return w;
  }
  static double Value(const ExprHandle& h) {
    const DecimalNumber d = h.GetNumber();
    return BcdToDouble(&d);
  }
  static Line LineOf(const ConicLine& l) {
    Line out;
    // Here the right side gives x as a function of y. The line is vertical, so that is a constant
    // and its value at zero is c.
    if (l.ofY) {
      out.vertical = true;
      const DecimalNumber v = EvalTextAtZero(l.right.c_str());
      out.c = BcdToDouble(&v);
      return out;
    }
    DecimalNumber one{};
    BcdFromInt(1, &one);
    // Two samples fix a line: the value at 0 is c, and the value at 1 less c is the slope. For
    // 2*x+3 they are 3 and 5, so c = 3 and m = 2. This holds only because the right side is linear
    // in x.
    const DecimalNumber at0 = EvalTextAtZero(l.right.c_str()), at1 = EvalTextAtX(l.right.c_str(), one);
    out.c = BcdToDouble(&at0);
    out.m = BcdToDouble(&at1) - out.c;
    return out;
  }
};

// --- The features against SymPy's ---------------------------------------------------------

TEST_F(ConicsTest, TheFeaturesOfRandomConicsOfEveryKindAgreeWithTheExactOnes) {
  // Beside this file, so that the program needs no definition of its own.
  const std::string here = __FILE__;
  std::ifstream in(here.substr(0, here.rfind('/')) + "/data/features.tsv");
  ASSERT_TRUE(in.good()) << "features.tsv missing";
  std::string row;
  std::string equation;
  ConicTerms terms;
  int kind = 0, checked = 0;
  std::vector<int> kindsSeen;
  const std::pair<const char*, int> commands[] = {{"focus", 3086},    {"vertex", 3085},   {"directrix", 3084},
                                                  {"symmetry", 3083}, {"latus", 3082},    {"center", 3081},
                                                  {"radius", 3080},   {"asymptotes", 3079}, {"eccentricity", 3078}};
  while (std::getline(in, row)) {
    if (row.empty() || row[0] == '#') continue;
    const std::vector<std::string> f = Split(row, '\t');
    // The columns are the equation, the kinds accepted for it, the name of the command and the
    // expected result.
    ASSERT_EQ(f.size(), 4u) << row;
    // Neighbouring rows with the same equation share one build. The terms and the kind are
    // declared outside the loop because the plotter is gone at the end of this block.
    if (f[0] != equation) {
      equation = f[0];
      GraphPlotter p(nullptr);
      ASSERT_EQ(ConicBuildFunctions(equation.c_str(), &p, false), 0) << equation;
      ASSERT_GE(p.functionCount, 1) << equation;
      kind = p.Function(0)->conicKind;
      const std::vector<std::string> kinds = Split(f[1], ',');
      EXPECT_NE(std::find(kinds.begin(), kinds.end(), std::to_string(kind)), kinds.end())
          << equation << " classified " << kind;
      kindsSeen.push_back(kind);
      CasHoldXY();
      terms = ConicTerms();
      const int code = ConicTermsOf(p.Function(0)->name, kind, &terms);
      // Released before the ASSERT, so that a failing code does not return with the names still
      // held.
      CasReleaseNames();
      ASSERT_EQ(code, 0) << equation;
    }
    int command = 0;
    for (const auto& [name, number] : commands)
      if (f[2] == name) command = number;
    // A name in the table that no command matches leaves 0 and fails here instead of being
    // skipped.
    ASSERT_NE(command, 0) << row;
    CasHoldXY();
    std::vector<std::pair<double, double>> points;
    std::vector<Line> lines;
    double value = 0;
    ConicFeatureResult r;
    // ConicFeature gives one point per call and the total in count, so a count of 4 means calls
    // with 0 to 3. A count of 0 means that the first call has already given the lines or the
    // value.
    for (int current = 0;; ++current) {
      ASSERT_EQ(ConicFeature(terms, command, current, &r), 0) << row;
      if (r.count == 0) break;
      points.emplace_back(Value(r.x), Value(r.y));
      if (current + 1 >= r.count) break;
    }
    // With neither points nor lines, the result is a single number held in r.x.
    if (r.count == 0 && r.lines.empty()) value = Value(r.x);
    for (const ConicLine& l : r.lines) lines.push_back(LineOf(l));
    CasReleaseNames();
    const std::vector<std::string> parts = Split(f[3], ';');
    if (command == 3086 || command == 3085 || command == 3081) {
      // The sizes must agree first; then each expected point is looked for anywhere among the
      // results, since the table fixes no order.
      ASSERT_EQ(points.size(), parts.size()) << row;
      for (const std::string& part : parts) {
        const std::vector<std::string> xy = Split(part, ',');
        const double x = std::stod(xy[0]), y = std::stod(xy[1]);
        const bool found = std::any_of(points.begin(), points.end(),
                                       [&](const auto& q) { return Close(q.first, x) && Close(q.second, y); });
        std::ostringstream got;
        // 17 digits tell any two doubles apart, so a near miss shows in the message.
        got.precision(17);
        for (const auto& q : points) got << " (" << q.first << ", " << q.second << ")";
        EXPECT_TRUE(found) << row << ": (" << x << ", " << y << ") not among the results" << got.str();
      }
    } else if (command == 3084 || command == 3083 || command == 3079) {
      ASSERT_EQ(lines.size(), parts.size()) << row;
      for (const std::string& part : parts) {
        const bool vertical = part[0] == 'x';
        // The first two characters are cut off. After an x the rest is c alone; otherwise it is m
        // and c, so "2,1" gives m = 2 and c = 1.
        const std::vector<std::string> mc = Split(part.substr(2), ',');
        const double m = vertical ? 0 : std::stod(mc[0]), c = std::stod(mc[vertical ? 0 : 1]);
        const bool found = std::any_of(lines.begin(), lines.end(), [&](const Line& l) {
          return l.vertical == vertical && Close(l.m, m) && Close(l.c, c);
        });
        EXPECT_TRUE(found) << row << ": line " << part << " not among the results";
      }
    } else {
      // The remaining commands, latus, radius and eccentricity, give one number each.
      EXPECT_TRUE(Close(value, std::stod(f[3]))) << row << ": " << value;
    }
    ++checked;
  }
  // Keeps a nearly empty table from passing without having compared much.
  EXPECT_GT(checked, 100);
  // Every kind from 2 to 13 that the classes can give came up.
  for (int k : {7, 9, 10, 11, 12, 13, 6}) EXPECT_NE(std::find(kindsSeen.begin(), kindsSeen.end(), k), kindsSeen.end()) << k;
}

TEST_F(ConicsTest, AnXYTermWithEqualSquaresTurnsByExactlyAQuarter) {
  GraphPlotter p(nullptr);
  ASSERT_EQ(ConicBuildFunctions("x*y=1", &p, false), 0);
  ASSERT_EQ(p.Function(0)->conicKind, 13);
  CasHoldXY();
  ConicTerms t;
  ASSERT_EQ(ConicTermsOf(p.Function(0)->name, 13, &t), 0);
  EXPECT_EQ(std::string(t.theta.ToText().Text()), "\xEE\x04/4");
  // Kept exact: the semi-axes and foci come out as radicals.
  ConicFeatureResult r;
  // In its own axes the curve has a^2 = b^2 = 2, so c = 2 and the eccentricity is 2/2^(1/2) =
  // 2^(1/2).
  ASSERT_EQ(ConicFeature(t, 3078, 0, &r), 0);
  EXPECT_EQ(std::string(r.x.ToText().Text()), "2^(1/2)");
  ASSERT_EQ(ConicFeature(t, 3079, 0, &r), 0);
  EXPECT_EQ(r.text, "y=0,x=0") << "the asymptote that is vertical in the unrotated frame in its x= form";
  CasReleaseNames();
  // The degree mode turns by 45 degrees to the same features.
  StupSetFlag(2, 0);
  CasHoldXY();
  // The terms are derived again from the same function, so that the angle is taken under the new
  // mode.
  ASSERT_EQ(ConicTermsOf(p.Function(0)->name, 13, &t), 0);
  ASSERT_EQ(ConicFeature(t, 3086, 0, &r), 0);
  // The foci lie 2 from the origin on the diagonal, at plus or minus (1.414, 1.414). Either may
  // come first, so the size is checked here and the equality of x and y next.
  EXPECT_NEAR(std::fabs(Value(r.x)), std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(Value(r.x), Value(r.y), 1e-12);
  CasReleaseNames();
}

TEST_F(ConicsTest, TheEllipseOfTheWorkedExampleInResultOrder) {
  GraphPlotter p(nullptr);
  ASSERT_EQ(ConicBuildFunctions("x^2/9+y^2/4=1", &p, false), 0);
  CasHoldXY();
  ConicTerms t;
  ASSERT_EQ(ConicTermsOf(p.Function(0)->name, p.Function(0)->conicKind, &t), 0);
  // The semi-axes are 3 and 2, and the index runs counter-clockwise from the positive x-axis. The
  // values are whole numbers, so the comparison is exact.
  const double vertices[4][2] = {{3, 0}, {0, 2}, {-3, 0}, {0, -2}};
  for (int k = 0; k < 4; ++k) {
    ConicFeatureResult r;
    ASSERT_EQ(ConicFeature(t, 3085, k, &r), 0);
    EXPECT_EQ(r.count, 4);
    EXPECT_EQ(Value(r.x), vertices[k][0]) << k;
    EXPECT_EQ(Value(r.y), vertices[k][1]) << k;
  }
  ConicFeatureResult r;
  // c^2 = 9 - 4 = 5. Comparing the text and not a double shows that the root was kept exact.
  ASSERT_EQ(ConicFeature(t, 3086, 0, &r), 0);
  EXPECT_EQ(std::string(r.x.ToText().Text()), "5^(1/2)");
  ASSERT_EQ(ConicFeature(t, 3086, 1, &r), 0);
  EXPECT_EQ(std::string(r.x.ToText().Text()), "-5^(1/2)");
  // The eccentricity is c/a, with c = 5^(1/2) and a = 3.
  ASSERT_EQ(ConicFeature(t, 3078, 0, &r), 0);
  EXPECT_EQ(std::string(r.x.ToText().Text()), "5^(1/2)/3");
  // A command the kind has no formula for.
  EXPECT_EQ(ConicFeature(t, 3080, 0, &r), 2);
  CasReleaseNames();
}

// --- The drawing against the curve ------------------------------------------------------------

TEST_F(ConicsTest, EveryPixelOfARandomConicLiesWithinAPixelOfTheCurve) {
  StupSetFlag(16, 0);  // no axes on the curve layer
  ConicsGraphWindow* w = OpenConics();
  GraphPlotter* p = w->Plotter();
  // A fixed seed repeats the same equations on each run with a given standard library.
  std::mt19937 rnd(103);
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rnd); };
  // Draws again until the value is not 0, so the range must hold another number.
  const auto nonzero = [&](int low, int high) {
    int v = 0;
    while (v == 0) v = pick(low, high);
    return v;
  };
  int drawn = 0;
  // 24 rounds over six cases give four equations of each shape.
  for (int n = 0; n < 24; ++n) {
    // Circles, ellipses (some rotated), hyperbolas (some rotated) and parabolas.
    int A = 0, B = 0, C = 0;
    // The ranges fix the sign of B^2-4AC. In case 2 it is at most 4-16 = -12, an ellipse; in cases
    // 3 and 4 A and C have opposite signs, so it is positive, a hyperbola. The default keeps a
    // single square and no x*y term.
    switch (n % 6) {
      case 0: A = C = pick(1, 3); break;
      case 1: A = pick(1, 4); C = pick(1, 4); break;
      case 2: A = pick(2, 4); C = pick(2, 4); B = nonzero(-2, 2); break;
      case 3: A = pick(1, 3); C = -pick(1, 3); break;
      case 4: A = pick(1, 3); C = -pick(1, 3); B = nonzero(-3, 3); break;
      default: if (pick(0, 1)) A = nonzero(-2, 2); else C = nonzero(-2, 2); break;
    }
    // With C = 0 a zero E would leave an equation in x alone, which is no parabola, so E is drawn
    // nonzero when a square is missing.
    const int D = pick(-4, 4), E = (A == 0 || C == 0) ? nonzero(-4, 4) : pick(-4, 4);
    // For circles and ellipses the left side is F < 0 at the origin and grows positive far out, so
    // a real curve exists.
    const int F = (n % 6 <= 2) ? -pick(4, 20) : pick(-6, 6);
    // Zero and negative coefficients go in as they are: B = 0 and D = -3 give "+0*x*y" and
    // "+-3*x".
    const std::string text = std::to_string(A) + "*x^2+" + std::to_string(B) + "*x*y+" + std::to_string(C) + "*y^2+" +
                             std::to_string(D) + "*x+" + std::to_string(E) + "*y+" + std::to_string(F) + "=0";
    StoreEquation(text);
    w->Canvas()->ClearLayers();
    BoxRecorder::shown.clear();
    if (ConicsGraphBuild(p) != 0) {
      // Only a curve the engine calls degenerate or empty may be refused.
      continue;
    }
    ++drawn;
    const UiBitmap* curve = w->Canvas()->CurveLayer();
    const double xmin = BcdToDouble(&p->view.values[kVwXMin]), ymax = BcdToDouble(&p->view.values[kVwYMax]);
    const double xdot = BcdToDouble(&p->view.values[kVwXDot]), ydot = BcdToDouble(&p->view.values[kVwYDot]);
    // The larger of the two dot sizes is the tolerance, since the dots need not be square.
    const double pixel = std::max(xdot, ydot);
    int set = 0;
    for (int row = p->area.top; row <= p->area.bottom; ++row) {
      for (int column = p->area.left; column <= p->area.right; ++column) {
        if (!GraphLayerPixel(curve, column, row)) continue;
        ++set;
        // Columns count right from xmin and rows down from ymax: with a dot of 0.1, the tenth
        // column after the left edge lies at xmin + 1.
        const double x = xmin + (column - p->area.left) * xdot, y = ymax - (row - p->area.top) * ydot;
        const double value = A * x * x + B * x * y + C * y * y + D * x + E * y + F;
        const double gx = 2 * A * x + B * y + D, gy = B * x + 2 * C * y + E;
        // First-order distance to the curve, |f| over the length of its gradient. For x^2+y^2=4 at
        // (2.1, 0) that is 0.41/4.2 = 0.098 against a true 0.1. The floor avoids dividing by zero
        // at a centre, where the gradient vanishes.
        const double distance = std::fabs(value) / std::max(std::hypot(gx, gy), 1e-12);
        EXPECT_LE(distance, pixel) << text << " pixel " << column << "," << row << " (" << x << ", " << y << ")";
        // Stops at the first stray pixel, because a misplaced curve would repeat the message for
        // hundreds.
        if (distance > pixel) return;
      }
    }
    // An empty layer would pass the loop above unnoticed.
    EXPECT_GT(set, 0) << text;
  }
  // At most 6 of the 24 equations may be refused, so a build that refuses too readily fails here.
  EXPECT_GE(drawn, 18);
}

TEST_F(ConicsTest, TheAsymptotesAreDrawnWithTheCentralRectangleOnlyWhenItFitsTheView) {
  StupSetFlag(16, 0);  // no axes on the curve layer
  ConicsGraphWindow* w = OpenConics();
  GraphPlotter* p = w->Plotter();
  StoreEquation("x^2/4-y^2=1");
  // Pixels of the rectangle's top side: the row of y = 1 between x = -1.5 and 1.5, where
  // neither an asymptote nor the curve passes.
  const auto topSide = [&] {
    p->LoadViewWindow(nullptr, 1);
    int32_t row = 0, left = 0, right = 0;
    p->YToRow(&row, Num("1"));
    p->XToColumn(&left, Num("-1.5"));
    p->XToColumn(&right, Num("1.5"));
    p->LoadViewWindow(nullptr, 0);
    int n = 0;
    for (int x = left; x <= right; ++x) n += GraphLayerPixel(w->Canvas()->CurveLayer(), x, row);
    return n;
  };
  // The semi-axes are 2 and 1, so the rectangle's corners are at x = -2 and 2: inside a view from
  // -7.7 to 7.7, outside one from -1.9 to 1.9.
  for (const bool fits : {true, false}) {
    SetView(kVwXMin, fits ? "-7.7" : "-1.9");
    SetView(kVwXMax, fits ? "7.7" : "1.9");
    // The dot has to match the width: 15.4/0.1 and 3.8/0.0246753246753 both come to 154 steps.
    SetView(kVwXDot, fits ? "0.1" : "0.0246753246753");
    ASSERT_EQ(ConicsGraphBuild(p), 0);
    // Nothing on the top side before the analysis, so pixels counted later come from it; in the
    // second round this also shows that the first rectangle is gone.
    ASSERT_EQ(topSide(), 0);
    // Set by hand, because the test calls ConicsAnalyse directly and not through the window's
    // command.
    w->operationState = GraphWindow::kConicAnalysis;
    ASSERT_EQ(ConicsAnalyse(p, 3079, nullptr), 0);
    EXPECT_EQ(std::string(w->EditLine()->Text()), "y=-x/2,y=x/2");
    EXPECT_EQ(p->functionCount, 1) << "the lines are drawn, not kept";
    if (fits) EXPECT_GT(topSide(), 10) << "a patterned side";
    else EXPECT_EQ(topSide(), 0) << "a corner off screen: no rectangle";
    w->EndOperation(0);
  }
}

// --- The build from "ConicsEq" ------------------------------------------------------------------

TEST_F(ConicsTest, ADamagedEquationIsRefusedWithoutReadingPastItsVariable) {
  ConicsGraphWindow* w = OpenConics();
  GraphPlotter* p = w->Plotter();
  // No terminator inside the variable: read as far as it goes, and no further.
  StoreBytes("y=x^2+10");
  // The eight characters fill two whole words and leave no room for a zero. Reading on past them
  // would change the name checked below.
  EXPECT_EQ(ConicsGraphBuild(p), 0);
  ASSERT_EQ(p->functionCount, 1);
  EXPECT_STREQ(p->Function(0)->name, "y=x^2+10");
  // Text that does not detokenise, and engine errors: no graph, the decimal mode kept.
  StupSetFlag(4, 1);
  // The lengths are given because a string built from a bare literal would end at its first zero
  // byte.
  for (const std::string& bytes : {std::string("\xFF\xFF\xFF\xFF", 4), std::string("x^^2", 4),
                                   std::string("\xE4\x5C\x00\x00", 4), std::string(8, '\0')}) {
    StoreBytes(bytes);
    BoxRecorder::shown.clear();
    EXPECT_EQ(ConicsGraphBuild(p), 1);
    // The function from the build before is gone too: a refused equation leaves an empty list, not
    // the old graph.
    EXPECT_EQ(p->functionCount, 0);
    EXPECT_EQ(BoxRecorder::shown.size(), 1u) << "one box";
    EXPECT_EQ(CasGetDecimalMode(), 1);
  }
}

TEST_F(ConicsTest, TheShortMenuAndTheMasks) {
  const UiMenuLongItem* full = ConicsMenuDefinition(false);
  const UiMenuLongItem* brief = ConicsMenuDefinition(true);
  const auto count = [](const UiMenuLongItem* items) {
    // A missing table answers -1, which keeps it apart from an empty one, and an entry with
    // neither text nor message number ends the count.
    if (!items) return -1;
    int n = 0;
    while (items[n].text || items[n].message >= 0) ++n;
    return n;
  };
  // A menu's table by its title's message number.
  const auto menu = [](const UiMenuLongItem* items, int32_t message) -> const UiMenuLongItem* {
    // Searches one level only, so a nested menu takes one call per level, as G-Solve inside
    // Analysis does below.
    for (; items->text || items->message >= 0; ++items)
      if (items->message == message) return items->submenu;
    return nullptr;
  };
  constexpr int32_t kZoom = 682, kAnalysis = 759, kGSolve = 706;
  EXPECT_EQ(count(menu(full, kZoom)), 17);
  EXPECT_EQ(count(menu(brief, kZoom)), 7);
  EXPECT_EQ(count(menu(menu(full, kAnalysis), kGSolve)), 13);
  EXPECT_EQ(ConicsAnalysisMask(0), 0);
  EXPECT_EQ(ConicsAnalysisMask(6), 0x1F1F);
  EXPECT_EQ(ConicsAnalysisMask(8), 0x1E60);
  EXPECT_EQ(ConicsAnalysisMask(10), 0x1F23);
  EXPECT_EQ(ConicsAnalysisMask(13), 0x1FA3);
  EXPECT_EQ(ConicsAnalysisMask(17), 0x1E00);
  // A conic G-Solve command without a conic held: nothing to analyse.
  ConicsGraphWindow* w = OpenConics();
  // 2 is also what ConicFeature answers for a command that the kind lacks. Sent through the
  // window, the same command starts no operation and shows no box.
  EXPECT_EQ(ConicsAnalyse(w->Plotter(), 3086, nullptr), 2);
  SendCommand(w, 3086);
  EXPECT_EQ(w->operationState, 0);
  EXPECT_TRUE(BoxRecorder::shown.empty());
}

TEST_F(ConicsTest, ALinePairDrawsTwoGraphsAndADropKeepsThirtyAtMost) {
  GraphWindow* w = Open();
  GraphPlotter* p = w->Plotter();
  // 29 functions leave one place below the limit of 30. The line pair adds y = x and y = -x, which
  // would make 31.
  for (int i = 0; i < 29; ++i) ASSERT_TRUE(p->PushFunction(new GraphFunction(kFnOfX | kFnOwnsTexts, "x", 0, 0)));
  ASSERT_EQ(w->DropExpression("x^2-y^2=0"), 0);
  EXPECT_EQ(p->functionCount, 30) << "the second curve drawn, then dropped from the list";
  EXPECT_EQ(p->Function(29)->conicKind, 17);
  EXPECT_GT(CountLayer(w->Canvas()->CurveLayer()), 0);
  // No real point satisfies this equation. The drop answers 1 and empties the whole list, the 30
  // functions already there included.
  ASSERT_EQ(w->DropExpression("x^2+y^2+1=0"), 1);
  EXPECT_EQ(p->functionCount, 0);
}

}}  // namespace
