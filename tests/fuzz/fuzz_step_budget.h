// The budget of break polls that keeps one fuzz input of the engine from running for long: the
// poll answers the engine's own break once an evaluation has asked it too often, as a user's
// break key would. A target installs it once and gives each evaluation a fresh budget.
#pragma once

#include "cas/core/cas_error.h"
#include "cas/core/engine_services.h"
#include "storage/sys_services.h"

namespace fuzz_step_budget {

inline constexpr int kPolls = 20000;
inline int polls = 0;

inline int Poll() { return ++polls > kPolls ? kCasBreak : 0; }

}  // namespace fuzz_step_budget

// Installs the budget as the engine's pending-break poll.
inline void FuzzInstallStepBudget() { CasSetBreakPolls(fuzz_step_budget::Poll, nullptr); }

// A fresh budget for the evaluation that follows.
inline void FuzzRestartStepBudget() { fuzz_step_budget::polls = 0; }

// The same budget as the store's interrupt query, for targets whose kernels poll the store
// rather than the engine.
inline uint16_t FuzzStoreInterruptPoll() { return ++fuzz_step_budget::polls > fuzz_step_budget::kPolls ? 1 : 0; }
inline void FuzzInstallStoreStepBudget() { SysSetInterruptSource(FuzzStoreInterruptPoll); }
