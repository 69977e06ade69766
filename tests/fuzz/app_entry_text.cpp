// Fuzz target of the graph applications' entry text: random bytes, as a user types or pastes
// them (any length, lead bytes before the terminator, texts past the 15360-byte work
// buffers), into EvalTextToNumber, TokenTextString, DetokenTextString and ListExtractByDim.
// Each answers a code or an empty text; after every input the main memory is consistent,
// no engine catch level is open and the break request is as it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/startup/startup.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/graph_queries.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/engine_services.h"
#include "numtext/decimal.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/mb_string.h"

#include "fuzz_step_budget.h"

namespace {

bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  StupResetFlags();
  InstallHandheldSoftware();
  FuzzInstallStepBudget();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 1 || size > 40000) return 0;
  // The first byte picks the options; the rest is the text, terminated in an exact-size
  // block so that a read past it is seen.
  const uint8_t options = data[0];
  auto* text = static_cast<char*>(std::malloc(size));
  std::memcpy(text, data + 1, size - 1);
  text[size - 1] = 0;
  SysSetBreakRequest(0);

  FuzzRestartStepBudget();
  DecimalNumber out;
  const int code = EvalTextToNumber(text, &out, options & 1);
  if (code != 0 && (BcdClassify(&out) != kDecimalError || BcdGetError(&out) != kEntryErrorValue)) std::abort();
  if (code == 0 && BcdClassify(&out) == kDecimalError) std::abort();

  MbString tokens;
  int error = -1;
  TokenTextString(&tokens, MbString(text), &error);
  if (error != 0 && !tokens.IsEmpty()) std::abort();
  MbString back;
  DetokenTextString(&back, text);
  DetokenTextString(&back, tokens.Text());

  FuzzRestartStepBudget();
  const MbString element = ListExtractByDim(text, options >> 1);
  if (element.ByteLength() > static_cast<int32_t>(size)) std::abort();
  if (!element.IsEmpty() && !std::strstr(text, element.Text())) std::abort();

  if (SysGetBreakRequest() != 0) std::abort();
  if (CasTryDepth() != 0) std::abort();
  if (McsCheckMemory() != kMcsOk) std::abort();
  CasMemoryReset();
  std::free(text);
  return 0;
}
