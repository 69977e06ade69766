// Fuzz target of command text: each input is normalised, parsed, checked and
// evaluated under a guarded entry, with a step budget through the break poll,
// against a formatted main memory. Every failure is an engine code; after
// each input the heap is consistent, no local folder level is open and the
// calculation's end leaves the table of names in use empty.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cas/core/app_store.h"
#include "cas/core/app_text.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_settings.h"
#include "cas/core/engine_services.h"
#include "cas/core/evaluator.h"
#include "cas/core/input_normalize.h"
#include "cas/core/parse_text.h"
#include "cas/core/printer.h"
#include "cas/core/result_finish.h"
#include "cas/core/stored_expr.h"
#include "cas/core/text_out.h"
#include "cas/core/variables.h"
#include "storage/mcs_image.h"
#include "storage/numtext_services.h"

namespace {

constexpr int kStepBudget = 20000;
int steps = 0;

int StepBudget() { return ++steps > kStepBudget ? kCasBreak : 0; }

bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  McsInstallNumtextServices();
  CasSetBreakPolls(StepBudget, nullptr);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size > static_cast<size_t>(kCasTextBufferSize)) return 0;
  std::vector<char> text(kCasTextBufferSize + 1, 0);
  if (size > 0) std::memcpy(text.data(), data, size);
  const std::vector<char> original = text;
  steps = 0;
  CasGuarded([&] {
    CasResetSession();
    CasNormalizeInput(text.data());
    int32_t position = 0;
    int16_t code = 0;
    ExprNode* tree = CasParseText(text.data(), &position, &code);
    if (!tree) {
      if (code == 0) std::abort();
      return;
    }
    CasEval(tree);
  });
  if (CasTryDepth() != 0 || g_cas.treeDepth != 0) std::abort();
  if (McsGetHeader()->localLevel != 0) std::abort();
  if (CasHeapCheck() != nullptr) std::abort();
  CasEndCalc();
  if (*CasVarLockEntry(0, nullptr) != 0) std::abort();
  CasMemoryReset();

  // The whole road: Main's command line, the printed result, and the length
  // the printer predicts against what it writes.
  steps = 0;
  static uint8_t image[kCasTextBufferSize];
  if (CasApiEvalTextMain(original.data(), image) == 0) {
    CasApiStoredToText(image, sizeof image);
    CasGuarded([&] {
      ExprNode* t = CasLoadStoredExpr(image);
      int16_t finished = 0;
      t = CasPrepareOutput(CasFinishResult(t, &finished), true);
      const long predicted = CasTextLength(t);
      static char printed[kCasTextBufferSize];
      CasSetOutCount(0);
      const char* end = CasPrintTree(t, printed);
      if (end - printed != predicted) std::abort();
    });
  }
  if (CasTryDepth() != 0 || CasHeapCheck() != nullptr) std::abort();
  CasMemoryReset();
  return 0;
}
