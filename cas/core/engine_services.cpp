// The lower-layer services of the engine core: message texts and break polls,
// each kept behind one function so it changes in one place.
#include "cas/core/engine_services.h"

#include "cas/core/cas_globals.h"
#include "storage/messages.h"
#include "storage/sys_services.h"

const char* CasMessageText(int message) {
  const char* text = MsgGetText(message);
  return text ? text : "";
}

void CasSetBreakPolls(CasBreakPoll pending, CasBreakPoll second) {
  g_cas.hooks.pendingBreak = pending;
  g_cas.hooks.secondBreak = second;
}

// Without a poll of its own the engine asks the store, so a host break is
// wired once for the engine and every numeric loop.
int CasPollPendingBreak() { return g_cas.hooks.pendingBreak ? g_cas.hooks.pendingBreak() : SysPendingInterrupt(); }
int CasPollSecondBreak() { return g_cas.hooks.secondBreak ? g_cas.hooks.secondBreak() : 0; }
