// Fuzz target of the texts dropped onto the differential-equation graph: each byte picks a
// token from a pool (derivatives of orders one to three, lists, matrices, equations,
// relations, names of up to twelve characters, numbers, operators), and the text they make
// is dropped onto a fresh graph object through its canvas. Afterwards the kind is 0, 1 or
// 2, at most ten equations exist, no catch level of the engine is open, no walk of the
// engine is left entered, and nothing leaks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/startup/startup.h"
#include "apps/diffeq/diffeq_canvas.h"
#include "apps/diffeq/diffeq_document.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "fuzz_step_budget.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "ui/mb_string.h"

namespace {

const char* const kTokens[] = {
    "y'", "y''", "y'''", "x'", "t'", "z''", "{", "}", ",", "[[", "][", "]]", "[", "]", "=", "<", ">", "(",
    ")", "+", "-", "*", "/", "^", "x", "y", "t", "y1", "y2", "a", "abcdef", "abcdefghijkl", "ab12", "0",
    "1", "2.5", "-3", "1E9", "1E-9", "sin(", "and", "not ", "e", "0.5", "10",
};
constexpr size_t kTokenCount = sizeof kTokens / sizeof kTokens[0];

void Start() {
  static bool started = false;
  if (started) return;
  started = true;
  if (McsFormat() != kMcsOk) std::abort();
  InstallHandheldSoftware();
  FuzzInstallStepBudget();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 64) return 0;
  Start();
  FuzzRestartStepBudget();
  std::string text;
  for (size_t i = 1; i < size; ++i) text += kTokens[data[i] % kTokenCount];
  {
    DocumentRef document(new DiffEqDocument());
    DiffEqGraphObject* graph = static_cast<DiffEqDocument*>(document.Get())->GraphObject();
    // The first byte picks the kind the graph has before the drop.
    graph->SetKind(data[0] % 3);
    DiffEqCanvas canvas(UiRect::Of(0, 0, 154, 76));
    canvas.Bind(graph);
    canvas.DropText(MbString(text.c_str()));
    const int32_t kind = graph->Kind();
    if (kind < 0 || kind > 2) std::abort();
    if (graph->CurrentSet()->Count() > DiffEqGraphObject::kMaxEquations) std::abort();
    canvas.Bind(nullptr);
  }
  if (CasTryDepth() != 0 || g_cas.treeDepth != 0) std::abort();
  if (McsCheckMemory() != 0) std::abort();
  return 0;
}
