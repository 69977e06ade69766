// The list editor's statistics graphs in the real graph window: lists typed into the editor,
// one graph type at a time drawn through the editor's command, and every point, bar top, box
// line and outlier the window plotted, mapped through the window's own view window, within
// one pixel of the prepared plot's values; a regression curve within one pixel of its model's
// value at each data x.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_sketch.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/stat_graph_plot.h"
#include "apps/stat/app/stat_system_vars.h"
#include "apps/stat/app/wizard/dist_graph.h"
#include "numtext/decimal_builtin.h"
#include "stat_editor_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

std::string Cell(int list, int row) { return std::to_string(261 + 41 * list + row); }

double Dbl(const DecimalNumber& x) { return BcdToDouble(&x); }

class StatGraphsTest : public StatEditorTest {
 protected:
  // Types values into list (0 list1, 1 list2) from its first cell on.
  void TypeList(int list, const std::vector<std::string>& values) {
    std::string script = "press\t212\t" + Cell(list, 0) + "\n";
    for (const std::string& v : values) script += "type\t" + v + "\nkey\t13\n";
    Script(script);
  }
  // StatGraph1 on with the type, over list1 and list2; the others off.
  static void Setting(uint32_t type) {
    for (int r = 0; r < kStatSysRecords; ++r) {
      StatGraphSetting s;
      if (s.Load(r) != 0) continue;
      s.on = r == 1;
      if (r == 1) s.graphType = type;
      s.Store(r);
    }
  }
  GraphWindow* Graph() const {
    return driver.Frame() ? dynamic_cast<GraphWindow*>(driver.Frame()->FindWindowByNumber(GraphWindow::kNumber))
                          : nullptr;
  }
  bool Near(double x, double y) const {
    GraphWindow* w = Graph();
    GraphPlotter* p = w->Plotter();
    DecimalNumber xd, yd;
    BcdFromDouble(x, &xd);
    BcdFromDouble(y, &yd);
    int32_t column = 0, row = 0;
    if (p->XToColumn(&column, xd) != 0 || p->YToRow(&row, yd) != 0) return true;
    const UiBitmap* layer = w->Canvas()->CurveLayer();
    const int layerRow = SketchLayerRow(w, row);
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (GraphLayerPixel(layer, column + dx, layerRow + dy)) return true;
    return false;
  }
  // A box line: set pixels above and below the box's row in a column within one of x's.
  bool BoxLine(int row, double x) const {
    GraphWindow* w = Graph();
    DecimalNumber xd;
    BcdFromDouble(x, &xd);
    int32_t column = 0;
    if (w->Plotter()->XToColumn(&column, xd) != 0) return true;
    const UiBitmap* layer = w->Canvas()->CurveLayer();
    for (int dx = -1; dx <= 1; ++dx)
      if (GraphLayerPixel(layer, column + dx, row - 1) && GraphLayerPixel(layer, column + dx, row + 1)) return true;
    return false;
  }
  // The model of a formula graph at x, evaluated by the engine.
  static double Model(const char* formula, double x) {
    char text[40];
    std::snprintf(text, sizeof text, "(%.15g)", x);
    std::string t = text;
    if (x < 0) t = "(-" + t.substr(2);
    return Dbl(StaTextToNumber(ReplaceChar(ReadableText(formula), 'x', t)));
  }
  // Draws the type over the typed lists and checks what the window shows; the functions the
  // window drew.
  int DrawAndCheck(uint32_t type, const std::vector<double>& xs) {
    Setting(type);
    // The editor's Draw button, with the editor active again after the graph window's turn.
    driver.Frame()->SetActiveWindow(Editor());
    // A histogram and a broken line ask for their interval first (again when the statistics
    // graph window redraws on its activation): classes of width 1 from 1.
    const bool classes = type == kStatGraphHistogram || type == kStatGraphBroken;
    if (classes) {
      StaWriteResultVar(0xE494, DecimalNumber(1));
      StaWriteResultVar(0xE495, DecimalNumber(1));
    }
    const std::string draw = "tool\t1\n";
    Script(classes ? draw + "tap\t0\t1002\ntap\t0\t1002\nbox\tnone\n" : draw + "box\tnone\n");
    GraphWindow* w = Graph();
    EXPECT_NE(w, nullptr) << type;
    if (!w) return 0;
    GraphPlotter* p = w->Plotter();
    int drawn = 0;
    for (int i = 0; i < p->functionCount; ++i) {
      const GraphFunction* f = p->Function(i);
      ++drawn;
      if (!f->statPlot) {
        // A formula graph: the model's curve at each data x.
        for (double x : xs) EXPECT_TRUE(Near(x, Model(f->text, x))) << "type " << type << " x " << x;
        continue;
      }
      const StatGraphPlot* plot = f->statPlot;
      // The graph drawn is the one asked for.
      EXPECT_EQ(plot->GraphType(), static_cast<int>(type));
      DecimalNumber a, b;
      if (type == kStatGraphMedBox || type == kStatGraphModBox) {
        // The box rows are layer rows already.
        const int row = f->word1 + GraphHalfShift();
        bool (StatGraphPlot::*lines[])(DecimalNumber*) const = {&StatGraphPlot::Minimum, &StatGraphPlot::Q1,
                                                                 &StatGraphPlot::Median, &StatGraphPlot::Q3,
                                                                 &StatGraphPlot::Maximum};
        for (int k = 1; k <= 3; ++k) {
          EXPECT_TRUE((plot->*lines[k])(&a)) << k;
          EXPECT_TRUE(BoxLine(row, Dbl(a))) << "type " << type << " line " << k;
        }
        // The whisker ends, and for ModBox every outlier's mark.
        const int32_t low = plot->LowPointCount(), high = plot->HighPointCount();
        for (int32_t k = 1; k <= low; ++k)
          EXPECT_TRUE(plot->LowPointAt(k, &a) && BoxLine(row, Dbl(a))) << "low " << k;
        for (int32_t k = 1; k <= high; ++k)
          EXPECT_TRUE(plot->HighPointAt(k, &a) && BoxLine(row, Dbl(a))) << "high " << k;
        if (type == kStatGraphMedBox) {
          EXPECT_TRUE(plot->Minimum(&a) && BoxLine(row, Dbl(a)));
          EXPECT_TRUE(plot->Maximum(&a) && BoxLine(row, Dbl(a)));
        }
        continue;
      }
      // A broken line joins the middles of its classes: half a class right of each start.
      double half = 0;
      if (type == kStatGraphBroken && plot->PointCount() >= 2 && plot->XAt(1, &a) && plot->XAt(2, &b))
        half = (Dbl(b) - Dbl(a)) / 2;
      for (int32_t n = 1; n <= plot->PointCount(); ++n) {
        EXPECT_TRUE(plot->XAt(n, &a) && plot->YAt(n, &b)) << n;
        double x = Dbl(a);
        if (type == kStatGraphHistogram) {
          // The top of the bar: its left column at the count.
          EXPECT_TRUE(Near(x, Dbl(b))) << "bar " << n;
          continue;
        }
        EXPECT_TRUE(Near(x + half, Dbl(b))) << "type " << type << " point " << n;
      }
    }
    return drawn;
  }
};

TEST_F(StatGraphsTest, EveryGraphTypeIsDrawnOnItsValues) {
  Script("open\t212\n");
  ASSERT_NE(Editor(), nullptr);
  const std::vector<std::string> xs = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  const std::vector<std::string> ys = {"2.1", "3.9", "6.2", "8.1", "9.8", "12.2", "13.8", "16.1", "18.2", "19.9"};
  TypeList(0, xs);
  TypeList(1, ys);
  std::vector<double> x;
  for (const std::string& v : xs) x.push_back(std::stod(v));
  for (uint32_t type : {kStatGraphScatter, kStatGraphXyLine, kStatGraphNPPlot, kStatGraphHistogram, kStatGraphMedBox,
                        kStatGraphNDist, kStatGraphBroken, kStatGraphLinearR, kStatGraphMedMed, kStatGraphQuadR,
                        kStatGraphCubicR, kStatGraphQuartR, kStatGraphLogR, kStatGraphExpR, kStatGraphAbExpR,
                        kStatGraphPowerR}) {
    EXPECT_GE(DrawAndCheck(type, x), 1) << "type " << type;
    AppDriver::DrainQueue();
  }
}

TEST_F(StatGraphsTest, SinusoidalAndLogisticModelsAndOutliers) {
  Script("open\t212\n");
  ASSERT_NE(Editor(), nullptr);
  std::vector<std::string> xs, sine, logistic;
  std::vector<double> x;
  for (int k = 1; k <= 12; ++k) {
    char t[32];
    x.push_back(k);
    xs.push_back(std::to_string(k));
    std::snprintf(t, sizeof t, "%.4f", 5 + 3 * std::sin(0.9 * k + 0.3));
    sine.push_back(t);
    std::snprintf(t, sizeof t, "%.4f", 10 / (1 + 40 * std::exp(-0.9 * k)));
    logistic.push_back(t);
  }
  TypeList(0, xs);
  TypeList(1, sine);
  EXPECT_GE(DrawAndCheck(kStatGraphSinR, x), 1);
  TypeList(1, logistic);
  EXPECT_GE(DrawAndCheck(kStatGraphLogisticR, x), 1);
  // A ModBox with outliers on both sides.
  TypeList(0, {"-30", "1", "2", "3", "4", "5", "6", "7", "8", "9", "40", "41"});
  EXPECT_GE(DrawAndCheck(kStatGraphModBox, x), 1);
}

// A histogram's trace stands in the middle of each bar and a broken line is drawn and traced at
// the middles of its classes, while the read-out keeps each class's start and its count.
TEST_F(StatGraphsTest, HistogramAndBrokenLineStandInTheMiddleOfTheirClasses) {
  Script("open\t212\n");
  ASSERT_NE(Editor(), nullptr);
  TypeList(0, {"1", "2", "2", "3", "3", "3", "4", "4", "4", "4"});
  for (uint32_t type : {kStatGraphHistogram, kStatGraphBroken}) {
    SCOPED_TRACE(type);
    EXPECT_GE(DrawAndCheck(type, {}), 1);
    GraphWindow* w = Graph();
    ASSERT_NE(w, nullptr);
    GraphPlotter* p = w->Plotter();
    ASSERT_GE(p->functionCount, 1);
    const StatGraphPlot* plot = p->Function(0)->statPlot;
    ASSERT_NE(plot, nullptr);
    // The classes' starts and counts, and half a class.
    std::vector<double> xs, counts;
    for (int32_t n = 1; n <= plot->PointCount(); ++n) {
      DecimalNumber x, y;
      ASSERT_TRUE(plot->XAt(n, &x) && plot->YAt(n, &y));
      xs.push_back(Dbl(x));
      counts.push_back(Dbl(y));
    }
    ASSERT_GE(xs.size(), 4u);
    const double half = (xs[1] - xs[0]) / 2;
    if (type == kStatGraphBroken) {
      // The line joins the middles; a class's start beside a class drawn lower lies off it.
      for (size_t k = 0; k < xs.size(); ++k) {
        EXPECT_TRUE(Near(xs[k] + half, counts[k])) << k;
        if (k > 0 && counts[k] >= counts[k - 1] + 2) {
          EXPECT_FALSE(Near(xs[k], counts[k])) << k;
        }
      }
    }
    Script("menu\tAnalysis>Trace\n");
    ASSERT_NE(p->trace, nullptr);
    for (size_t k = 0; k < xs.size(); ++k) {
      DecimalNumber middle;
      BcdFromDouble(xs[k] + half, &middle);
      int32_t column = 0;
      ASSERT_EQ(p->XToColumn(&column, middle), 0);
      EXPECT_EQ(p->trace->cursorColumn, column) << "point " << k + 1;
      EXPECT_EQ(Dbl(p->trace->x), xs[k]) << "the read-out keeps the class's start";
      EXPECT_EQ(Dbl(p->trace->y), counts[k]);
      Script("key\tRIGHT\n");
    }
    Script("key\tESC\n");
    AppDriver::DrainQueue();
  }
}

}  // namespace
}  // namespace TLX_UNITY_ID

// The statistics graph window's Clear All removes the plots' result lists (Sres11 and Sres12
// for StatGraph1) and takes "Previous Reg" off.
TEST_F(StatGraphsTest, ClearAllRemovesTheResultListsAndPreviousReg) {
  Script("open\t212\n");
  ASSERT_NE(Editor(), nullptr);
  TypeList(0, {"1", "2", "3", "4"});
  TypeList(1, {"2", "4", "5", "9"});
  Setting(kStatGraphScatter);
  driver.Frame()->SetActiveWindow(Editor());
  Script("tool\t1\nbox\tnone\n");
  ASSERT_EQ(McsFindVariable("system", "\xE4\x64"), kMcsOk) << "StatGraph1's lists are drawn from";
  StatGraphSetting previous;
  ASSERT_EQ(previous.Load(0), 0);
  previous.on = true;
  ASSERT_EQ(previous.Store(0), 0);
  ASSERT_NE(Graph(), nullptr);
  driver.Frame()->SetActiveWindow(Graph());
  Script("answer\t1002\nmenu\t1914\nbox\tClear All|Are you sure?\n"
         "var\tsystem\\\\xE4\\x64\tabsent\nvar\tsystem\\\\xE4\\x65\tabsent\n");
  ASSERT_EQ(previous.Load(0), 0);
  EXPECT_FALSE(previous.on) << "Clear All takes Previous Reg off";
}
