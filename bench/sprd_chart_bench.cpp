// Spreadsheet charts drawn into the memory bitmap (a 160 x 100 target): a line chart of 999
// rows and 8 series with markers and lines, the clustered column chart of the same table and
// a pie of 60 slices. Each against its floor: the same segments, marker strokes, bars and
// sectors drawn straight from pixel coordinates computed once before the run.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "app/startup/startup.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/spreadsheet/graph/sprd_charts.h"
#include "apps/spreadsheet/graph/sprd_stacked_data.h"
#include "numtext/decimal_builtin.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "ui/lcd_screen.h"
#include "ui/ui_object.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"

namespace {

// Times the drawing of whole charts against bare screen calls on identical data. A Scene installs
// the global screen and a view transform for one run, and a BenchTable gives a chart and its floor
// the same values. The chart runs time DrawCurve as a whole. The floor runs ask the same chart or
// pie table for its geometry before the loop, convert it to pixels or angles once, and time only
// the drawing of that list.
DecimalNumber Num(double v) {
  DecimalNumber d;
  BcdFromDouble(v, &d);
  return d;
}

// A table of fixed values, every cell present.
class BenchTable : public SprdGraphData {
 public:
  // Fills the table with values from 1 to 100.9 in steps of 0.1, since rng() % 1000 gives 0 to
  // 999. The seed fixes the sequence, so two tables of equal size and seed match cell for cell.
  BenchTable(int rows, int columns, unsigned seed) : rows_(rows), columns_(columns) {
    std::mt19937 rng(seed);
    for (int i = 0; i < rows * columns; ++i) values_.push_back(Num(1 + static_cast<double>(rng() % 1000) / 10));
  }
  // Cells lie row by row: with 8 columns, row 2 and column 3 is at 2 * 8 + 3 = 19. A position
  // outside the table gives a default number instead of an index past the vector.
  void GetValue(DecimalNumber* out, int row, int column) override {
    *out = Inside(row, column) ? values_[static_cast<size_t>(row * columns_ + column)] : DecimalNumber();
  }
  int GetRowCount() override { return rows_; }
  int GetColumnCount() override { return columns_; }

 private:
  int rows_, columns_;
  std::vector<DecimalNumber> values_;
};

GeoRect View(double xmin, double ymin, double xmax, double ymax) {
  GeoRect r;
  r.Set(Num(xmin), Num(ymin), Num(xmax), Num(ymax));
  return r;
}

struct Scene {
  explicit Scene(const GeoRect& view)
      : screen(nullptr, UiRect::Of(0, 0, 159, 239)), target(UiRect::Of(0, 0, 160, 100)) {
    McsFormat();
    UiSetScreen(&screen);
    target.status |= kUiVisible | kUiTopLevel;
    screen.RebuildViewports(&target);
    canvas = std::make_unique<GeoViewTransform>(&target, view, false);
  }
  // The benchmark library may call a benchmark function several times to settle its iteration
  // count, so each scene has to take down the global screen and store it set up before the next
  // one is built.
  ~Scene() {
    screen.FreeViewports(&target);
    UiSetScreen(nullptr);
    UiResetSystem();
    McsResetStore();
  }
  // Runs fn as one complete frame with the whole screen invalidated. Chart and floor both go
  // through here, so the cost of the frame is in both timings.
  template <typename Fn>
  void Draw(Fn fn) {
    screen.BeginDraw(&target);
    screen.Invalidate(screen.ScreenRect());
    fn();
    screen.EndDraw();
  }

  // Members are destroyed in reverse order, so the canvas, which was built on a pointer to target,
  // goes before target does.
  LcdScreen screen;
  UiObject target;
  std::unique_ptr<GeoViewTransform> canvas;
};

UiPoint Px(int x, int y) { return UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}; }

// The strokes of the marker shapes 1 to 6 as (x0, y0, x1, y1) offsets; shape 0 is a point mark.
const std::vector<std::vector<int>> kMarkerStrokes = {
    {},
    {-2, 0, 2, 0, 0, -2, 0, 2},
    {-2, -2, 2, 2, -2, 2, 2, -2},
    {0, 2, -3, -1, -3, -1, 3, -1, 3, -1, 0, 2},
    {0, -2, -3, 1, -3, 1, 3, 1, 3, 1, 0, -2},
    {2, 0, -1, -3, -1, -3, -1, 3, -1, 3, 2, 0},
    {-2, 0, 1, -3, 1, -3, 1, 3, 1, 3, -2, 0},
};

constexpr int kRows = 999;
constexpr int kSeries = 8;

void BM_LineChart(benchmark::State& state) {
  // The top of the view, 105, lies above the largest possible table value, 100.9.
  Scene scene(View(0, 0, 1000, 105));
  SprdLineChart chart(nullptr, SprdGraphDataRef(new BenchTable(kRows, kSeries, 1)));
  for (auto _ : state) scene.Draw([&] { chart.DrawCurve(*scene.canvas); });
}
BENCHMARK(BM_LineChart)->Unit(benchmark::kMillisecond);

void BM_LineFloor(benchmark::State& state) {
  Scene scene(View(0, 0, 1000, 105));
  SprdLineChart chart(nullptr, SprdGraphDataRef(new BenchTable(kRows, kSeries, 1)));
  struct Mark {
    UiPoint p;
    int shape;
  };
  std::vector<Mark> marks;
  std::vector<std::pair<UiPoint, UiPoint>> segments;
  for (int c = 0; c < kSeries; ++c) {
    UiPoint prev{};
    for (int r = 0; r < kRows; ++r) {
      GeoPoint p;
      chart.PointOf(&p, r, c);
      const UiPoint s = scene.canvas->PointToScreen(p);
      // Eight series share seven shapes, so series 7 starts again at shape 0.
      marks.push_back({s, c % 7});
      // Row 0 has no predecessor in its series; without this test a line would join the end of one
      // series to the start of the next. Each series gives 998 segments.
      if (r > 0) segments.emplace_back(prev, s);
      prev = s;
    }
  }
  UiScreen* screen = UiGetScreen();
  const Brush ink;
  for (auto _ : state) {
    scene.Draw([&] {
      for (const Mark& m : marks) {
        if (m.shape == 0) {
          screen->Rectangle(&scene.target, UiRect::Of(m.p.x - 2, m.p.y - 2, m.p.x + 2, m.p.y + 2),
                            Brush{1, 1, Brush::kFill}, 0, kUiReplace);
          continue;
        }
        const std::vector<int>& k = kMarkerStrokes[static_cast<size_t>(m.shape)];
        // Four numbers make one stroke, so the 12 numbers of shape 3 draw three lines.
        for (size_t i = 0; i + 3 < k.size(); i += 4)
          scene.canvas->DrawScreenLine(Px(m.p.x + k[i], m.p.y + k[i + 1]), Px(m.p.x + k[i + 2], m.p.y + k[i + 3]));
      }
      for (const auto& [a, b] : segments) screen->Line(&scene.target, a.x, a.y, b.x, b.y, ink, 1, kUiReplace);
    });
  }
}
BENCHMARK(BM_LineFloor)->Unit(benchmark::kMillisecond);

void BM_ColumnChart(benchmark::State& state) {
  Scene scene(View(0, 0, 1000, 105));
  SprdColumnChart chart(nullptr, SprdGraphDataRef(new BenchTable(kRows, kSeries, 1)));
  for (auto _ : state) scene.Draw([&] { chart.DrawCurve(*scene.canvas); });
}
BENCHMARK(BM_ColumnChart)->Unit(benchmark::kMillisecond);

void BM_ColumnFloor(benchmark::State& state) {
  Scene scene(View(0, 0, 1000, 105));
  SprdColumnChart chart(nullptr, SprdGraphDataRef(new BenchTable(kRows, kSeries, 1)));
  struct Bar {
    UiRect rect;
    int pattern;
  };
  std::vector<Bar> bars;
  for (int c = 0; c < kSeries; ++c) {
    for (int r = 0; r < kRows; ++r) {
      GeoRect g;
      // The rectangle and the fill pattern are worked out here, outside the timed loop, which
      // leaves only the fills to measure.
      chart.BarRect(&g, r, c);
      bars.push_back({scene.canvas->RectToScreen(g), SprdChart::FillPattern(c)});
    }
  }
  for (auto _ : state)
    scene.Draw([&] {
      for (const Bar& b : bars) SprdFillScreenRect(*scene.canvas, b.rect, b.pattern);
    });
}
BENCHMARK(BM_ColumnFloor)->Unit(benchmark::kMillisecond);

void BM_PieChart(benchmark::State& state) {
  // 4 by 2.5 units on a 160 x 100 target is 40 pixels per unit both ways, so a circle stays round.
  // The floor's sector radius of 40 pixels is one unit in this view.
  Scene scene(View(-2, -1.25, 2, 1.25));
  SprdGraphDataRef cells(new BenchTable(60, 1, 2));
  SprdPieChart chart(nullptr, SprdGraphDataRef(new SprdPieData(cells)));
  for (auto _ : state) scene.Draw([&] { chart.DrawCurve(*scene.canvas); });
}
BENCHMARK(BM_PieChart)->Unit(benchmark::kMillisecond);

void BM_PieFloor(benchmark::State& state) {
  Scene scene(View(-2, -1.25, 2, 1.25));
  SprdGraphDataRef cells(new BenchTable(60, 1, 2));
  SprdPieData pie(cells);
  struct Sector {
    int from, to, pattern;
  };
  std::vector<Sector> sectors;
  for (int r = 0; r < 60; ++r) {
    DecimalNumber a, b;
    // Each row holds the running share at the end of its slice, so a slice starts at the previous
    // row's value and the first one at zero.
    if (r > 0) pie.GetValue(&a, r - 1, 0);
    pie.GetValue(&b, r, 0);
    const int start = 90 - (a * DecimalNumber(360)).ToIntSaturated();
    const int end = 90 - (b * DecimalNumber(360)).ToIntSaturated();
    // Shares run clockwise from the top, so end is the smaller angle. A slice that crosses zero
    // degrees is stored as two sectors with the same pattern: shares 0.2 to 0.3 give start 18 and
    // end -18, stored as -18 to 0 and 0 to 18.
    if (end < 0 && start > 0) {
      sectors.push_back({end, 0, r % 9});
      sectors.push_back({0, start, r % 9});
    } else {
      sectors.push_back({end, start, r % 9});
    }
  }
  const UiPoint centre = scene.canvas->PointToScreen(GeoPoint{});
  for (auto _ : state)
    scene.Draw([&] {
      for (const Sector& s : sectors)
        SprdFillScreenSector(*scene.canvas, centre.x, centre.y, 40, s.from, s.to, s.pattern);
    });
}
BENCHMARK(BM_PieFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Done once per process, before any benchmark builds a scene.
  InstallHandheldSoftware();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
