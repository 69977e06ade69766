// Speed of the 3D graph: ComputeMesh of x^2-y^2 and of sin(x)*cos(y) on grids of 25 x 25 and
// 100 x 100, against the floor of the same values computed by EvalNumberAt of one expression
// handle per point (no row substitution); DrawGraph of a 100 x 100 mesh, against the floor of
// projecting the same points and drawing the same segments with a plain integer line loop into
// a bitmap of the same size; and one 10-degree turn of the default 25 x 25 graph.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/graph3d/graph3d_window.h"
#include "apps/graph/plot_decimal.h"
#include "cas/applayer/graph_compile.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/expr_handle.h"
#include "storage/app_registry.h"
#include "storage/mcs_image.h"
#include "storage/setup_flags.h"
#include "storage/system_vars.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_system.h"

namespace {

// Made by the first call of Window() and then shared by all benchmarks of the program, so what one
// leaves in it is there for the next.
Graph3DWindow* g_window = nullptr;

// Returns the shared window, setting up the store, the software and the user interface on the
// first call. Later calls skip the block, so the store is not formatted again under a live window.
Graph3DWindow* Window() {
  if (!g_window) {
    if (McsFormat() != kMcsOk) std::abort();
    StupResetFlags();
    InstallHandheldSoftware();
    AppDataRegisterAll();
    AppDataResetAll();
    if (!UiSystemStart(nullptr)) std::abort();
    auto* frame = new AppFrame(UiRect::Of(0, 0, 159, 239), 80);
    UiGetObjectManager()->Add(frame, false);
    g_window = new Graph3DWindow(UiRect::Of(0, 20, 159, 199), frame);
    frame->SetPaneWindow(nullptr, g_window, true);
    // Messages queued while the window was created and placed are handled now, so that they do not
    // wait into a timed loop.
    UiGetMessageQueue()->ProcessPending();
    StupSetFlag(2, 1);  // radians
  }
  return g_window;
}

// The window holding text's graph on a grid of n x n.
Graph3DWindow* Built(const char* text, int n) {
  // The defaults come first and the grid size after them, since the reverse order would let the
  // defaults replace n. Both must be stored before BuildFromText so that the build finds them.
  Graph3DWindow* w = Window();
  Graph3DViewWindowDefaults();
  const DecimalNumber grid = PlotInt(n);
  McsStoreSystemNumber(ViewWindow3DRecord::kNames[2], &grid);
  McsStoreSystemNumber(ViewWindow3DRecord::kNames[5], &grid);
  if (w->BuildFromText(text) != 0) std::abort();
  return w;
}

void BM_ComputeMesh(benchmark::State& state, const char* text) {
  // The build happens once, outside the timing; the loop then recomputes the mesh of a graph that
  // is already set up.
  Graph3DWindow* w = Built(text, static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(w->ComputeMesh());
}

// Evaluates the expression once for every grid point with both variables passed each time: 625
// evaluations for n = 25 and 10,000 for n = 100. The window is built just to take the same ranges
// as the mesh.
void BM_ComputeMeshFloor(benchmark::State& state, const char* text) {
  const int n = static_cast<int>(state.range(0));
  Graph3DWindow* w = Built(text, n);
  MbString tokens;
  int code = 0;
  // The text becomes tokens, the tokens a stored expression, and that the handle's content, all
  // before the timing starts.
  TokenTextString(&tokens, MbString(text), &code);
  uint8_t* image = CasParseTextToStored(tokens.Text(), CasHeapAllocate, &code);
  if (!image) std::abort();
  ExprHandle handle;
  handle.AssignStored(image, 0);
  CasHeapRelease(image);
  ExprHandle x, y;
  const MbString nx("x"), ny("y");
  x.AssignName(&nx);
  y.AssignName(&ny);
  const DecimalNumber* v = w->viewValues.values;
  // n points span n - 1 intervals, so for n = 25 the range is divided by 24 and the point with
  // index 24 falls on the upper end, up to rounding.
  const DecimalNumber step1 = PlotDiv(PlotSub(v[1], v[0]), PlotInt(n - 1));
  const DecimalNumber step2 = PlotDiv(PlotSub(v[4], v[3]), PlotInt(n - 1));
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      // The coordinate is computed from its index rather than by adding the step repeatedly, so
      // rounding errors do not pile up along the grid. It is constant over the inner loop and so
      // computed once per row.
      const DecimalNumber a = PlotNormalized(PlotAdd(PlotMul(PlotInt(i), step1), v[0]));
      for (int j = 0; j < n; ++j) {
        const DecimalNumber b = PlotNormalized(PlotAdd(PlotMul(PlotInt(j), step2), v[3]));
        int status = 0;
        benchmark::DoNotOptimize(handle.EvalNumberAt(x, a, y, b, true, &status));
      }
    }
  }
}

void BM_DrawGraph(benchmark::State& state) {
  // The build leaves a finished mesh in the window, so the loop times the drawing without the
  // evaluation of the function.
  Graph3DWindow* w = Built("sin(x)*cos(y)", 100);
  for (auto _ : state) w->DrawGraph();
}

// Sets one pixel, the highest bit of a byte being the leftmost: x = 10 gives byte 1 and mask 0x80
// >> 2 = 0x20. The range test is needed because projected points can lie outside the bitmap, and
// writing them would run past the buffer.
void Plot(uint8_t* bits, int rowBytes, int width, int height, int x, int y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  bits[y * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x & 7));
}

// Bresenham's line for all directions, both ends included. From (0,0) to (3,1), dx = 3, dy = -1
// and err starts at 2; the pixels are (0,0), (1,0), (2,1) and (3,1). Equal ends give one pixel.
void PlainLine(uint8_t* bits, int rowBytes, int width, int height, int x0, int y0, int x1, int y1) {
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Plot(bits, rowBytes, width, height, x0, y0);
    if (x0 == x1 && y0 == y1) return;
    // Taken before err changes, so both tests judge the same error and one pass can step in x and
    // y together, a diagonal move.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void BM_DrawGraphFloor(benchmark::State& state) {
  Graph3DWindow* w = Built("sin(x)*cos(y)", 100);
  const UiBitmap* b = w->Bitmap();
  const int rowBytes = b->RowBytes(), width = b->width, height = b->height;
  // A separate buffer of the same size as the window's bitmap, so this benchmark leaves the
  // window's picture alone.
  std::vector<uint8_t> bits(static_cast<size_t>(b->PixelBytes()));
  const int n1 = w->gridCount1, n2 = w->gridCount2;
  std::vector<int> sx(static_cast<size_t>(n1 * n2)), sy(sx.size());
  for (auto _ : state) {
    // Plot only sets bits, so without this clearing every pass after the first would draw over a
    // finished picture. It is timed as part of the frame.
    std::memset(bits.data(), 0, bits.size());
    Graph3DViewTransform t;
    // The coefficients are fetched once per frame; the loops then reuse t, replacing its x, y and
    // z for each point and reading back the screen position.
    w->Coefficients(&t);
    for (int i = 0; i < n1; ++i)
      for (int j = 0; j < n2; ++j) {
        const Graph3DMeshPoint& p = w->Mesh()[i * n2 + j];
        t.x = p.x;
        t.y = p.y;
        t.z = p.z;
        w->Project(&t);
        const size_t k = static_cast<size_t>(i * n2 + j);
        sx[k] = t.screenX;
        sy[k] = t.screenY;
        // The screen position is stored before this test, but a hidden point starts no segment.
        if (p.hidden) continue;
        // Segments run back to neighbours with smaller indices, already projected, so each is
        // drawn once, from its later end. With j > 0 a row's first point is not joined to the end
        // of the row before. A full 100 x 100 mesh gives 2 * 100 * 99 = 19,800 segments.
        if (j > 0 && !w->Mesh()[k - 1].hidden)
          PlainLine(bits.data(), rowBytes, width, height, sx[k - 1], sy[k - 1], sx[k], sy[k]);
        // k - n2 is the point with the same j in the previous row; i > 0 keeps the index from
        // going below zero.
        if (i > 0 && !w->Mesh()[k - n2].hidden)
          PlainLine(bits.data(), rowBytes, width, height, sx[k - n2], sy[k - n2], sx[k], sy[k]);
      }
    benchmark::DoNotOptimize(bits.data());
  }
}

void BM_TurnTenDegrees(benchmark::State& state) {
  Graph3DWindow* w = Built("x^2-y^2", 25);
  for (auto _ : state) {
    // The angle carries over from pass to pass and is wrapped, so it does not grow with the number
    // of iterations. The mesh is not recomputed here, but storing the angles is part of the
    // measured time.
    w->angleTheta += 10;
    Graph3DWrapAngle180(&w->angleTheta);
    w->DrawGraph();
    w->StoreAngles();
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_ComputeMesh, saddle, "x^2-y^2")->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputeMeshFloor, saddle, "x^2-y^2")->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputeMesh, waves, "sin(x)*cos(y)")->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputeMeshFloor, waves, "sin(x)*cos(y)")->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawGraph)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawGraphFloor)->Unit(benchmark::kMicrosecond);
// Registered last because it leaves the shared window turned: in the default order both drawing
// benchmarks have run by then.
BENCHMARK(BM_TurnTenDegrees)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
