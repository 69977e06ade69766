// Fuzz target of the discrete distribution graphs' range rule: random texts for x, Lower,
// Upper, the trial count and the parameters of a random family (binomial, Poisson, geometric,
// hypergeometric) on a PD or CD page. The range never holds more than 1000 entries nor the
// window more than 33 integers, a fill computes at most count + 1 probabilities and the lists
// hold no more, and the store stays consistent.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "app/startup/startup.h"
#include "apps/stat/app/wizard/dist_graph.h"
#include "apps/stat/app/stat_lists.h"
#include "storage/app_registry.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/ui_system.h"

#include "fuzz_step_budget.h"

namespace {

int Quiet(const SysMessageBox&) { return 1002; }

// The user's break, pressed once the distribution kernels have polled for it
// this often in one input. A point probability of the binomial family sums a
// logarithm pair per unit of min(x, n - x), each through the handheld's own
// routines, so a trial count of 2147483647 and an x in the hundreds kept one
// input busy for longer than the fuzzer's ten seconds; an x in the millions
// would take hours until the break ends it.
constexpr int kKernelPolls = 1000;
int kernelPolls = 0;
uint16_t KernelBreak() { return ++kernelPolls > kKernelPolls ? 1 : 0; }

bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  StupResetFlags();
  InstallHandheldSoftware();
  AppDataRegisterAll();
  if (!UiSystemStart(nullptr)) std::abort();
  SysSetMessageBoxHook(Quiet);
  FuzzInstallStepBudget();
  SysSetInterruptSource(KernelBreak);
  return true;
}

class Source : public DistGraphSource {
 public:
  std::map<std::string, std::string> results;
  std::string ResultValueText(const std::string& name) const override {
    auto it = results.find(name);
    return it == results.end() ? "" : it->second;
  }
  std::string InputText(const std::string&) const override { return ""; }
  int Tail() const override { return 0; }
  bool ListRow(int, std::string*, std::string*) const override { return false; }
  bool FactorList(int, std::string*, std::string*) const override { return false; }
};

// Pieces of the number texts a result page shows, and some it never does.
const char* const kPieces[] = {"0", "1", "2", "5", "9", "15", "16", "999", "1000", "2147483647", ".", "-",
                               "\xEE\x03", "\xEC\xEB", "Undefined", "Error", "(", ")", "*", ("1\xEE\x03" "99"), "x"};

std::string Text(const uint8_t*& p, const uint8_t* end) {
  std::string t;
  const int n = p < end ? *p++ % 5 : 0;
  for (int k = 0; k < n && p < end; ++k) t += kPieces[*p++ % (sizeof kPieces / sizeof kPieces[0])];
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 2 || size > 256) return 0;
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  static const int kFamilies[] = {kDistBinomial, kDistPoisson, kDistGeometric, kDistHypergeometric};
  const int family = kFamilies[*p % 4];
  const int variant = (*p++ & 4) ? kDistCD : kDistPD;
  Source s;
  s.results["x"] = Text(p, end);
  s.results[MsgGetText(kMsgLower)] = Text(p, end);
  s.results[MsgGetText(kMsgUpper)] = Text(p, end);
  s.results[MsgGetText(kMsgNumtrial)] = Text(p, end);
  // Parameters that keep each probability cheap.
  s.results["pos"] = "0.3";
  s.results["\xED\x71"] = "2.5";
  s.results["n"] = "7";
  s.results["M"] = "12";
  s.results["N"] = "20";
  FuzzRestartStepBudget();
  kernelPolls = 0;
  std::unique_ptr<DistGraphCommand> command = CreateDistGraphCommand(family, variant, &s);
  auto* d = dynamic_cast<DiscreteDistGraph*>(command.get());
  if (!d) std::abort();
  if (d->Count() < 1 || d->Count() > 1000) std::abort();
  const int64_t window = int64_t{d->End()} - d->Start();
  if (window < 1 || window > 33) std::abort();
  if (variant == kDistPD) d->FillPD();
  else d->FillCD();
  if (d->Computed() > d->Count() + 1) std::abort();
  if (StaListLength("system", "DistX") > d->Count() + 1) std::abort();
  if (StaListLength("system", "DistX") != StaListLength("system", "DistY")) std::abort();
  command.reset();
  if (McsCheckMemory() != 0) std::abort();
  return 0;
}
