// Fuzz target of the expression handle's stored form: random bytes as a
// stream into LoadStored, then the handle printed, compared with 0, evaluated
// at x = 1 and saved again. Nothing may leak (the sanitizer's leak check),
// no catch level may stay open and the engine heap stays intact.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "cas/applayer/heap_services.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/engine_services.h"
#include "cas/core/expr_handle.h"
#include "cas/core/stored_expr.h"
#include "storage/mcs_image.h"
#include "storage/numtext_services.h"
#include "storage/setup_flags.h"
#include "storage/stream_file.h"
#include "ui/var_stream.h"

#include "engine_fuzz_options.h"
#include "fuzz_step_budget.h"

namespace {

bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  StupResetFlags();
  McsInstallNumtextServices();
  CasInstallStoredExprConverter();
  CasInstallHandleServices();
  FuzzInstallStepBudget();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  FuzzRestartStepBudget();
  ExprHandle handle;
  {
    McsVarReader in{std::make_unique<MemoryStreamFile>(std::vector<uint8_t>(data, data + size))};
    handle.LoadStored(in);
  }
  if (CasTryDepth() != 0) std::abort();
  (void)handle.ToText();
  (void)handle.Compare(ExprHandle(0));
  ExprHandle x;
  x.SetTree(CasHeapName("x"));
  (void)handle.EvalNumberAt1(x, DecimalNumber(1));
  {
    auto* file = new MemoryStreamFile();
    McsVarWriter out{std::unique_ptr<StreamFile>(file)};
    handle.SaveStored(out);
    out.StartWritingPass();
    handle.SaveStored(out);
  }
  if (CasTryDepth() != 0) std::abort();
  if (CasHeapCheck() != nullptr) std::abort();
  CasMemoryReset();
  return 0;
}
