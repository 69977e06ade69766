// Fuzz target of the differential-equation graph's records: the first byte
// picks the record version (1 to 13), the second the kind of equation set,
// the rest is one stream read as an equation set and then as a list of
// initial conditions. Whatever comes back is queried and written again.
// Nothing may leak and nothing may be read outside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "apps/diffeq/diffeq_equations.h"
#include "apps/diffeq/diffeq_initial.h"
#include "cas/core/cas_error.h"
#include "cas/core/engine_services.h"
#include "cas/core/expr_handle.h"
#include "cas/core/stored_expr.h"
#include "storage/mcs_image.h"
#include "storage/numtext_services.h"
#include "storage/setup_flags.h"
#include "storage/stream_file.h"
#include "ui/var_stream.h"

namespace {

constexpr int kStepBudget = 20000;
int steps = 0;

int StepBudget() { return ++steps > kStepBudget ? kCasBreak : 0; }

bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  StupResetFlags();
  McsInstallNumtextServices();
  CasInstallStoredExprConverter();
  CasInstallHandleServices();
  CasSetBreakPolls(StepBudget, nullptr);
  return true;
}

std::unique_ptr<DiffEqEquationSet> MakeSet(uint8_t kind) {
  switch (kind % 3) {
    case 1: return std::make_unique<DiffEqFirstOrderSet>();
    case 2: return std::make_unique<DiffEqPlaneSystemSet>();
    default: return std::make_unique<DiffEqEquationSet>();
  }
}

void Query(DiffEqEquationSet& set, DiffEqInitialList& list) {
  (void)set.ValidCount();
  (void)set.HorizontalSolverPosition();
  (void)set.VerticalSolverPosition();
  (void)set.IsPhaseMode();
  (void)set.EffectiveVerticalName();
  for (int32_t i = 0; i < set.Count(); ++i)
    if (DiffEqEquation* e = set.EquationAt(i)) (void)e->Expression().ToText();
  GeoRect box;
  box.Set(DecimalNumber(-1), DecimalNumber(-1), DecimalNumber(1), DecimalNumber(1));
  for (int32_t i = 0; i < list.Count(); ++i) {
    if (DiffEqInitialCondition* c = list.Condition(i)) {
      (void)c->State();
      c->UpdateBounds();
      (void)c->HitTest(box, 0);
    }
  }
  (void)list.RemoveInvalid();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 2) return 0;
  steps = 0;
  const uint16_t version = static_cast<uint16_t>(1 + data[0] % 13);
  std::unique_ptr<DiffEqEquationSet> set = MakeSet(data[1]);
  DiffEqInitialList list;
  list.SetPositions(data[1] >> 4 & 3, data[1] >> 6);
  {
    McsVarReader in{std::make_unique<MemoryStreamFile>(std::vector<uint8_t>(data + 2, data + size))};
    in.SwapCurrentVersion(version);
    set->Load(in);
    list.Load(in);
  }
  if (CasTryDepth() != 0) std::abort();
  Query(*set, list);
  {
    McsVarWriter out{std::make_unique<MemoryStreamFile>()};
    set->Save(out);
    list.Save(out);
    out.StartWritingPass();
    set->Save(out);
    list.Save(out);
  }
  return 0;
}
