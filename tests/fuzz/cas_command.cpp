// Fuzz target of command text: each input is normalised, parsed, checked and
// evaluated under a guarded entry, with a step budget through the break poll,
// against a main memory holding a few variables, two functions and an answer. Every failure is an engine code; after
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
#include "cas/core/expr_node.h"
#include "cas/core/input_normalize.h"
#include "cas/core/parse_text.h"
#include "cas/core/printer.h"
#include "cas/core/result_finish.h"
#include "cas/core/stored_expr.h"
#include "cas/core/text_out.h"
#include "cas/core/variables.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/numtext_services.h"

#include "engine_fuzz_options.h"
#include "fuzz_step_budget.h"

namespace {

// A function variable in the interpreter's layout: mode word 3, parameters
// and body at offset 16.
void WriteFunction(const char* folder, const char* name, const char* params, const char* body) {
  std::vector<uint8_t> data(16, 0);
  const uint32_t length = static_cast<uint32_t>(std::strlen(params) + std::strlen(body) + 2);
  const uint32_t mode = 3;
  std::memcpy(&data[4], &length, 4);
  std::memcpy(&data[8], &mode, 4);
  data.insert(data.end(), params, params + std::strlen(params) + 1);
  data.insert(data.end(), body, body + std::strlen(body) + 1);
  while (data.size() % 4) data.push_back(0);
  if (McsWriteVariable(folder, name, 72, static_cast<uint32_t>(data.size()), data.data()) != kMcsOk) std::abort();
}

// Main memory with a few variables for names, calls, indirection and "ans".
bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  McsInstallNumtextServices();
  FuzzInstallStepBudget();
  char folder[kMcsNameBufferSize] = {};
  McsGetCurrentFolder(folder);
  WriteFunction(folder, "f", "x", "x^2");
  WriteFunction(folder, "g", "a,b", "g(a)+b");
  const char text[8] = "v";
  if (McsWriteVariable(folder, "s", 5, sizeof text, text) != kMcsOk) std::abort();
  CasGuarded([&] {
    CasStoreValueAs(CasIntegerFromByte(7), "v");
    CasStoreAnswerText("2+3");
  });
  CasMemoryReset();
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
  FuzzRestartStepBudget();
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
  FuzzRestartStepBudget();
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
