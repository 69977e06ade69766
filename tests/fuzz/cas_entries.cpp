// Fuzz target of the application entry points: random stored images, as main
// memory variables hold them, given to the printer of results, the kind test,
// evaluation at a value, the dependency test and the list store. The entries
// that take a capacity get the bytes present; the others get an image only
// when its size word fits them, as a caller reading a variable checks. After
// each input the store is consistent, the engine heap is intact and no catch
// level is open.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cas/core/app_entry.h"
#include "cas/core/app_store.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_memory.h"
#include "cas/core/engine_services.h"
#include "cas/core/stored_expr.h"
#include "numtext/decimal_round.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/numtext_services.h"

#include "engine_fuzz_options.h"
#include "fuzz_step_budget.h"

namespace {

bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  McsInstallNumtextServices();
  CasInstallStoredExprConverter();
  FuzzInstallStepBudget();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 2 || size > 0xFFFF) return 0;
  // An exact-size heap block, so that a read past the image is seen.
  auto* image = static_cast<uint8_t*>(std::malloc(size));
  std::memcpy(image, data, size);
  FuzzRestartStepBudget();

  CasApiStoredToText(image, size);
  DecimalNumber x;
  BcdFromInt(2, &x);
  CasApiEvalAtReal(image, "x", &x, false, 0, size);
  if (CasStoredSizeWord(image) <= size && size >= 4) {
    CasApiStoredKind(image);
    CasApiDependsOnVar(image, "x");
    CasApiStoreListVar("main", "fuzzlist", image, (data[0] & 1) != 0);
  }

  if (CasTryDepth() != 0) std::abort();
  if (CasHeapCheck() != nullptr) std::abort();
  if (McsCheckMemory() != kMcsOk) std::abort();
  CasMemoryReset();
  std::free(image);
  return 0;
}
