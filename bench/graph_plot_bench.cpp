// Speed of the graph window's column loop: one full-height DrawFunctionOfX of x^3 - 2x, of
// (x^2 - 1)/(x^2 + 1) and of tan(x) over the 154 columns, against the floor of the same 155
// values computed through CasApiEvalAtReal on the already compiled expression (no pixel, no
// conversion); and one complete Redraw with axes and two functions.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/graph_window.h"
#include "cas/applayer/graph_compile.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/app_entry.h"
#include "storage/app_registry.h"
#include "storage/mcs_image.h"
#include "storage/setup_flags.h"
#include "ui/app_frame.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_system.h"

namespace {

// Made by the first call of Plotter() and shared by the benchmarks, which is why they clear the
// function list before they push their own functions.
GraphWindow* g_window = nullptr;

// Returns the plotter of the shared window, doing the whole set-up on the first call. The pointer
// belongs to the window, so callers must not delete it.
GraphPlotter* Plotter() {
  if (!g_window) {
    if (McsFormat() != kMcsOk) std::abort();
    StupResetFlags();
    InstallHandheldSoftware();
    AppDataRegisterAll();
    AppDataResetAll();
    if (!UiSystemStart(nullptr)) std::abort();
    auto* frame = new AppFrame(UiRect::Of(0, 0, 159, 239), 80);
    UiGetObjectManager()->Add(frame, false);
    g_window = new GraphWindow(UiRect::Of(0, 20, 159, 199), frame);
    frame->SetPaneWindow(nullptr, g_window, true);
    UiSetFocus(g_window);
    // Handles the messages left by the window's creation and the change of focus before any timing
    // begins.
    UiGetMessageQueue()->ProcessPending();
    StupSetFlag(2, 1);  // radians
  }
  return g_window->Plotter();
}

// Turns readable text into the token text that the graph functions and the compiler take. The
// result is a copy, so it outlives the local MbString; text that cannot be converted ends the
// program.
std::string Tokens(const char* readable) {
  MbString out;
  int error = 0;
  TokenTextString(&out, MbString(readable), &error);
  if (error) std::abort();
  return out.Text();
}

void BM_DrawFunctionOfX(benchmark::State& state, const char* readable) {
  GraphPlotter* p = Plotter();
  // Emptying the list first makes the function pushed below number 0, the index that the drawing
  // calls use.
  p->ClearFunctions();
  const std::string text = Tokens(readable);
  p->PushFunction(new GraphFunction(0x108, text.c_str(), 0, 0));
  p->format = GraphReadFormat();
  // This call with 1 is matched by the call with 0 after the loop, and all drawing happens between
  // the two.
  if (p->LoadViewWindow(nullptr, 1) != 0) std::abort();
  // A trial drawing checks the code once, because the timed loop discards it. After an error the
  // loop does not run at all, yet the clean-up below it still does.
  if (const int code = p->DrawFunctionOfX(0, 0)) state.SkipWithError(("drawing failed: " + std::to_string(code)).c_str());
  for (auto _ : state) benchmark::DoNotOptimize(p->DrawFunctionOfX(0, 0));
  p->LoadViewWindow(nullptr, 0);
  p->ClearFunctions();
}

// Measures evaluation alone: the x values are worked out and the expression is compiled before the
// loop.
void BM_Floor(benchmark::State& state, const char* readable) {
  GraphPlotter* p = Plotter();
  p->format = GraphReadFormat();
  if (p->LoadViewWindow(nullptr, 1) != 0) std::abort();
  std::vector<DecimalNumber> xs;
  // Both edges of the area count, hence <=. Taking x from the plotter's own ColumnToX gives the
  // same arguments as the plotted columns have.
  for (int c = p->area.left; c <= p->area.right; ++c) {
    DecimalNumber x;
    p->ColumnToX(&x, c);
    xs.push_back(x);
  }
  p->LoadViewWindow(nullptr, 0);
  int code = 0;
  // The temporary string lives until the end of this statement, long enough for the compiler to
  // read its text.
  uint8_t* compiled = CasCompileGraphText(Tokens(readable).c_str(), CasHeapAllocate, &code);
  if (!compiled) std::abort();
  // A single evaluation on a copy shows whether the expression works before its codes are ignored
  // in the loop.
  DecimalNumber probe = xs[0];
  if (const int code = CasApiEvalAtReal(compiled, "x", &probe, false, 0))
    state.SkipWithError(("evaluation failed: " + std::to_string(code)).c_str());
  for (auto _ : state) {
    for (const DecimalNumber& x : xs) {
      // The evaluation gets a writable pointer, so it works on a copy and xs stays the same for
      // the next pass.
      DecimalNumber v = x;
      benchmark::DoNotOptimize(CasApiEvalAtReal(compiled, "x", &v, false, 0));
    }
  }
  // Reached after an error too, since SkipWithError skips the loop and does not leave the
  // function.
  CasHeapRelease(compiled);
}

// Times the whole picture. Unlike the single curve, neither the format nor the view window is
// prepared here, so whatever Redraw does about them is in the time.
void BM_Redraw(benchmark::State& state) {
  GraphPlotter* p = Plotter();
  p->ClearFunctions();
  StupSetFlag(16, 1);
  const std::string a = Tokens("x^3-2x"), b = Tokens("sin(x)");
  p->PushFunction(new GraphFunction(0x108, a.c_str(), 0, 0));
  p->PushFunction(new GraphFunction(0x108, b.c_str(), 0, 0));
  // The first redraw is outside the timing and checks the code that the loop then discards.
  if (const int code = p->Redraw(1)) state.SkipWithError(("redraw failed: " + std::to_string(code)).c_str());
  for (auto _ : state) benchmark::DoNotOptimize(p->Redraw(1));
  p->ClearFunctions();
}

}  // namespace

BENCHMARK_CAPTURE(BM_DrawFunctionOfX, cubic, "x^3-2x")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Floor, cubic, "x^3-2x")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawFunctionOfX, rational, "(x^2-1)/(x^2+1)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Floor, rational, "(x^2-1)/(x^2+1)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawFunctionOfX, tan, "tan(x)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Floor, tan, "tan(x)")->Unit(benchmark::kMillisecond);
// Registered last, as it leaves flag 16 set for whatever runs after it.
BENCHMARK(BM_Redraw)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
