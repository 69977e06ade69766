// Fuzz target of the graph services: random token texts, as graph editors and
// stored files hand them over, through the compilers (plain, element 2 and
// the plotting check), the dependent-variable form and, after a successful
// compilation, the undefined points; the curve analysis of the parsed text
// and the answer check of its two halves. After each input no catch level is open,
// the table of names in use is empty, the Alg/Assist setting and the angle
// unit are as before, the engine heap is intact and every heap tree and block
// handed out was freed once (the leak check sees the rest).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cas/applayer/answer_check.h"
#include "cas/applayer/curve_analysis.h"
#include "cas/applayer/graph_compile.h"
#include "cas/applayer/graph_support.h"
#include "cas/applayer/heap_text.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_settings.h"
#include "cas/core/engine_services.h"
#include "cas/core/variables.h"
#include "storage/mcs_image.h"
#include "storage/numtext_services.h"

#include "fuzz_step_budget.h"

namespace {

bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  McsInstallNumtextServices();
  FuzzInstallStepBudget();
  CasAssistSwitchOn();
  return true;
}

void CheckAfter(int assist, int angle) {
  if (CasTryDepth() != 0 || g_cas.treeDepth != 0) std::abort();
  if (*CasVarLockEntry(0, nullptr) != 0) std::abort();
  if (CasGetAssistMode() != assist || CasGetAngleUnit() != angle) std::abort();
  if (CasReevalNamesSwitch() != 0) std::abort();
  if (CasHeapCheck() != nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 1 || size > 20000) return 0;
  const int assist = data[0] & 1;
  const int angle = (data[0] >> 1) % 3;
  CasSetAssistMode(assist);
  CasSetAngleUnit(angle);
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const char* t = text.c_str();

  for (int n : {0, -1, 2}) {
    FuzzRestartStepBudget();
    int code = 0;
    uint8_t* image = n ? CasCompileGraphElement(t, CasHeapAllocate, &code, n)
                       : CasCompileGraphText(t, CasHeapAllocate, &code);
    if (image && code) std::abort();
    CheckAfter(assist, angle);
    if (image && n == 0) {
      FuzzRestartStepBudget();
      CasHeapTree* points = CasUndefinedPoints(image, "x");
      CheckAfter(assist, angle);
      CasFreeTreeWith(points, CasHeapRelease);
    }
    CasHeapRelease(image);
  }
  FuzzRestartStepBudget();
  CasSolveForDependentText(t, (data[0] & 8) != 0);
  CheckAfter(assist, angle);

  FuzzRestartStepBudget();
  std::string work = text;
  CasHeapTree* parsed = nullptr;
  int position = 0;
  if (!work.empty() && CasParseTextToHeapTree(work.data(), &parsed, &position) == 0) {
    ExprNode* tree = nullptr;
    if (CasGuarded([&] { tree = CasTreeFromHeap(parsed); }) == 0) {
      CurveRecord record = CasAnalyseCurveEquation(tree, data[0] & 16, data[0] & 32);
      CheckAfter(assist, angle);
      if (CasIsAppCall() != 0) std::abort();
      CurveFreeHeapTrees(&record);
    }
    CasFreeTreeWith(parsed, CasHeapRelease);
  }
  CasMemoryReset();

  FuzzRestartStepBudget();
  const size_t half = text.size() / 2;
  int code = 0;
  CasAnswersEquivalent(text.substr(0, half).c_str(), text.substr(half).c_str(), &code, data[0] & 2 ? 2 : 0,
                       data[0] & 4, nullptr);
  CheckAfter(assist, angle);
  CasMemoryReset();
  return 0;
}
