// The graph figure base: the plot kept for undo (shared, exchanged, each
// destroyed once) and the class shells' answers right after construction.
#include <gtest/gtest.h>

#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/figures/geo_graph_figure.h"
#include "apps/geometry/plots/geo_plots.h"
#include "geo_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

int gPlotsDestroyed = 0;

class Identity : public GeoRealFunction {
 public:
  GeoRealFunction* Clone() const override { return new Identity(); }
};

// A plot that counts its destruction.
class CountedPlot : public GeoFunctionPlot {
 public:
  CountedPlot() : GeoFunctionPlot(new Identity()) {}
  ~CountedPlot() override { ++gPlotsDestroyed; }
};

}}  // namespace

TEST(GeoGraphFigureBase, SnapshotSharesThePlotAndSwapExchangesIt) {
  gPlotsDestroyed = 0;
  {
    GeoHeld<GeoGraphFigure> held;
    GeoGraphFigure& f = *held;
    auto* first = new CountedPlot();
    f.InstallDefinition(first);
    f.Snapshot();
    f.Snapshot();
    EXPECT_EQ(f.Plot(), first);
    EXPECT_EQ(f.SavedPlot(), first);
    EXPECT_EQ(gPlotsDestroyed, 0);

    // A change keeps the plot of the snapshot for undo.
    auto* second = new CountedPlot();
    f.InstallDefinition(second);
    EXPECT_EQ(gPlotsDestroyed, 0);
    f.SwapSnapshot();
    EXPECT_EQ(f.Plot(), first);
    EXPECT_TRUE(f.Cache().IsEmpty());
    f.SwapSnapshot();
    EXPECT_EQ(f.Plot(), second);
    // A further change replaces the current plot, which was never saved.
    f.InstallDefinition(new CountedPlot());
    EXPECT_EQ(gPlotsDestroyed, 1);
    // The next snapshot lets the plot of the previous one go.
    f.Snapshot();
    EXPECT_EQ(gPlotsDestroyed, 2);
  }
  EXPECT_EQ(gPlotsDestroyed, 3);
}

TEST(GeoGraphFigureBase, EveryUndoStateFreesEachPlotOnce) {
  // Shared, distinct, swapped, and without plots.
  for (int caseIndex = 0; caseIndex < 4; ++caseIndex) {
    gPlotsDestroyed = 0;
    int made = 0;
    {
      GeoHeld<GeoGraphFigure> held;
      GeoGraphFigure& f = *held;
      if (caseIndex < 3) {
        f.InstallDefinition(new CountedPlot());
        ++made;
        f.Snapshot();
      }
      if (caseIndex >= 1 && caseIndex < 3) {
        f.InstallDefinition(new CountedPlot());
        ++made;
      }
      if (caseIndex == 2) f.SwapSnapshot();
    }
    EXPECT_EQ(gPlotsDestroyed, made) << caseIndex;
  }
}

TEST(GeoGraphFigureBase, ShellsAnswerTheirCodesAfterConstruction) {
  struct Row {
    GeoFigure* figure;
    uint32_t type;
    int32_t kind;
    bool anchored;
    bool measure;
  };
  GeoHeld<GeoEqualSidesAtVertex> a;
  GeoHeld<GeoEqualSegments> b;
  GeoHeld<GeoTextBox> c;
  GeoHeld<GeoMeasureBox> d;
  GeoHeld<GeoExpressionBox> e;
  GeoHeld<GeoMathTextBox> g;
  GeoHeld<GeoGraphFigure> h;
  const Row rows[] = {
      {&*a, 31, 1, false, false}, {&*b, 32, 1, false, false}, {&*c, 58, 16, true, false},
      {&*d, 57, 15, true, true},  {&*e, 15, 16, true, true},  {&*g, 59, 16, true, false},
      {&*h, 16, 13, false, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.figure->TypeCode(), row.type);
    EXPECT_EQ(row.figure->KindCode(), row.kind) << row.type;
    EXPECT_EQ(row.figure->IsScreenAnchored(), row.anchored) << row.type;
    EXPECT_EQ(row.figure->IsMeasureFigure(), row.measure) << row.type;
  }
  c->SetText(MbString("abc"));
  EXPECT_EQ(c->GetShownText().Text(), std::string("abc"));
  d->SetText(MbString("caption"));
  d->SetShownText(MbString("1.5"));
  EXPECT_EQ(d->GetShownText().Text(), std::string("1.5"));
  EXPECT_EQ(d->GetText().Text(), std::string("caption"));
  GeoFigure* blank = h->CreateEmpty();
  ASSERT_NE(blank, nullptr);
  const ShortRef keep(blank);
  EXPECT_EQ(blank->TypeCode(), 16u);
}
