// The plotting loops against the committed table of true rows and columns written by
// tools/graph_reference.py (NumPy, fixed seed): random polynomials, rational functions and
// sine and cosine combinations on random view windows, drawn over the full-height area as
// functions of x and of y, in connect and in plot mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/graph/entry_text.h"
#include "apps/graph/graph_function.h"
#include "graph_window_fixture.h"
#include "storage/setup_flags.h"
#include "test_data.h"
#include "ui/mb_string.h"

namespace { inline namespace TLX_UNITY_ID {

struct ReferenceGraph {
  bool ofY = false;  // x = g(y), drawn row by row
  std::string text;
  std::string xmin, xmax, ymin, ymax;
  // Per column (of x) the true row from the area's top, or per row (of y) the true column
  // from the area's left.
  std::vector<double> truth;
};

struct ReferenceTable {
  int columns = 0, viewRows = 0, fullRows = 0;
  std::vector<ReferenceGraph> graphs;
};

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) out.push_back(field);
  return out;
}

ReferenceTable ReadReferenceTable() {
  ReferenceTable t;
  std::ifstream in(std::string(TLX_TEST_DATA) + "/plot_rows.tsv");
  EXPECT_TRUE(in.good()) << "plot_rows.tsv missing";
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = SplitTabs(line);
    if (f[0] == "geometry" && f.size() == 4) {
      t.columns = std::stoi(f[1]);
      t.viewRows = std::stoi(f[2]);
      t.fullRows = std::stoi(f[3]);
    } else if (f[0] == "graph" && f.size() == 7) {
      t.graphs.push_back({f[1] == "y", f[2], f[3], f[4], f[5], f[6], {}});
    } else if (f.size() == 2 && !t.graphs.empty()) {
      EXPECT_EQ(std::stoul(f[0]), t.graphs.back().truth.size()) << line;
      t.graphs.back().truth.push_back(std::stod(f[1]));
    } else {
      ADD_FAILURE() << "bad line: " << line;
    }
  }
  return t;
}

std::string ReferenceTokens(const std::string& readable) {
  MbString out;
  int error = 0;
  TokenTextString(&out, MbString(readable.c_str()), &error);
  EXPECT_EQ(error, 0) << readable;
  return out.Text();
}

class PlotReferenceTest : public GraphWindowTest {
 protected:
  void SetUp() override {
    GraphWindowTest::SetUp();
    StupSetFlag(16, 0);
    StupSetFlag(2, 1);  // radians
    table = ReadReferenceTable();
    ASSERT_FALSE(table.graphs.empty());
  }

  // Loads g's view window for the full-height drawing pass and draws g alone, in connect
  // mode or plot mode.
  void Draw(const ReferenceGraph& g, bool connect) {
    SetView(kVwXMin, g.xmin.c_str());
    SetView(kVwXMax, g.xmax.c_str());
    SetView(kVwYMin, g.ymin.c_str());
    SetView(kVwYMax, g.ymax.c_str());
    if (!window) window = Open(kFullHeight);
    p = window->Plotter();
    curve = window->Canvas()->CurveLayer();
    window->Canvas()->ClearLayers();
    p->ClearFunctions();
    ASSERT_EQ(p->LoadViewWindow(nullptr, 1), 0) << g.text;
    ASSERT_EQ(p->area.width, table.columns);
    ASSERT_EQ(p->area.height, table.fullRows);
    p->format = GraphReadFormat();
    p->format = static_cast<uint16_t>(connect ? p->format | kFormatConnect : p->format & ~kFormatConnect);
    text = ReferenceTokens(g.text);
    ASSERT_TRUE(p->PushFunction(new GraphFunction((g.ofY ? kFnOfY : kFnOfX) | kFnOwnsTexts, text.c_str(), 0, 0)));
    const int i = p->functionCount - 1;
    ASSERT_EQ(g.ofY ? p->DrawFunctionOfY(i, 0) : p->DrawFunctionOfX(i, 0), 0) << g.text;
  }

  // The set pixels along step k: the rows of column k (function of x) or the columns of row k
  // (function of y), as offsets from the area's top or left.
  std::vector<int> SetAlong(const ReferenceGraph& g, int k) const {
    std::vector<int> out;
    if (g.ofY) {
      for (int x = p->area.left; x <= p->area.right; ++x)
        if (GraphLayerPixel(curve, x, p->area.top + k)) out.push_back(x - p->area.left);
    } else {
      for (int y = p->area.top; y <= p->area.bottom; ++y)
        if (GraphLayerPixel(curve, p->area.left + k, y)) out.push_back(y - p->area.top);
    }
    return out;
  }
  // The extent across the steps: the area's rows for a function of x, its columns for y.
  int Across(const ReferenceGraph& g) const { return g.ofY ? table.columns : table.fullRows; }

  ReferenceTable table;
  GraphWindow* window = nullptr;
  GraphPlotter* p = nullptr;
  UiBitmap* curve = nullptr;
  std::string text;
};

TEST_F(PlotReferenceTest, ConnectModeFollowsTheReferenceRows) {
  for (const ReferenceGraph& g : table.graphs) {
    Draw(g, true);
    if (HasFatalFailure()) return;
    const int steps = static_cast<int>(g.truth.size());
    ASSERT_EQ(steps, (g.ofY ? table.fullRows : table.columns) + 1) << g.text;
    int inside = 0;
    for (int k = 0; k < steps; ++k) {
      const double r = g.truth[k];
      const std::vector<int> set = SetAlong(g, k);
      // A step whose true point is inside holds a pixel within one row (column) of it.
      if (r >= 1 && r <= Across(g) - 1) {
        ++inside;
        const bool near = std::any_of(set.begin(), set.end(), [&](int v) { return std::fabs(v - r) <= 1.0; });
        EXPECT_TRUE(near) << g.text << (g.ofY ? " row " : " column ") << k << " true " << r;
      }
      // Every pixel of a step lies between the true points of its neighbours, one pixel of
      // slack beyond the half pixel of rounding.
      double lo = r, hi = r;
      for (int n : {k - 1, k + 1}) {
        if (n < 0 || n >= steps) continue;
        lo = std::min(lo, g.truth[n]);
        hi = std::max(hi, g.truth[n]);
      }
      for (int v : set)
        EXPECT_TRUE(v >= lo - 1.5 && v <= hi + 1.5)
            << g.text << (g.ofY ? " row " : " column ") << k << " pixel " << v << " outside " << lo << ".." << hi;
    }
    EXPECT_GT(inside, 0) << g.text << ": the view window shows none of the curve";
  }
}

TEST_F(PlotReferenceTest, PlotModeSetsOnePixelPerInsideStep) {
  for (const ReferenceGraph& g : table.graphs) {
    Draw(g, false);
    if (HasFatalFailure()) return;
    for (int k = 0; k < static_cast<int>(g.truth.size()); ++k) {
      const double r = g.truth[k];
      const std::vector<int> set = SetAlong(g, k);
      if (r > 1 && r < Across(g) - 1) {
        ASSERT_EQ(set.size(), 1u) << g.text << (g.ofY ? " row " : " column ") << k << " true " << r;
        EXPECT_LE(std::fabs(set[0] - r), 1.0) << g.text << " step " << k;
      } else if (r < -1 || r > Across(g) + 1) {
        EXPECT_TRUE(set.empty()) << g.text << " step " << k << " true " << r << " is outside";
      }
    }
  }
}

}}  // namespace
