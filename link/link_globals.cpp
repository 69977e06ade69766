// The link's global state in one place: its hooks, its time-outs and the pumping-wait count.
#include "link/link_hooks.h"
#include "link/link_operation.h"
#include "link/link_timeouts.h"

namespace {

// All used on the user-interface thread only; a port copies the time-outs when it opens.
struct LinkGlobals {
  LinkPumpHook pump = nullptr;
  LinkMessageHook message = nullptr;
  LinkPrompt* prompt = nullptr;
  LinkCancelHook cancel = nullptr;
  LinkStartTimerHook startTimer = nullptr;
  LinkKillTimerHook killTimer = nullptr;
  int pumpingWaits = 0;
  LinkTimeouts timeouts;
};

LinkGlobals gLink;

}  // namespace

void LinkSetPumpHook(LinkPumpHook hook) { gLink.pump = hook; }
void LinkSetMessageHook(LinkMessageHook hook) { gLink.message = hook; }

bool LinkPump() { return gLink.pump ? gLink.pump() : true; }

void LinkShowMessage(const char* text, bool information) {
  if (gLink.message) gLink.message(text, information);
}

void LinkSetPrompt(LinkPrompt* prompt) { gLink.prompt = prompt; }
void LinkSetCancelHook(LinkCancelHook hook) { gLink.cancel = hook; }
void LinkSetTimerHooks(LinkStartTimerHook start, LinkKillTimerHook kill) {
  gLink.startTimer = start;
  gLink.killTimer = kill;
}

void LinkShowError(std::string_view title, std::string_view text) {
  if (gLink.prompt) gLink.prompt->ShowError(title, text);
}
bool LinkCancelRequested() { return gLink.cancel && gLink.cancel(); }
void LinkStartTimer(void* id, int periodMs, LinkTimerProc proc) {
  if (gLink.startTimer) gLink.startTimer(id, periodMs, proc);
}
void LinkKillTimer(void* id) {
  if (gLink.killTimer) gLink.killTimer(id);
}

bool LinkPumpingWaitActive() { return gLink.pumpingWaits > 0; }

LinkPumpingWaitScope::LinkPumpingWaitScope() { ++gLink.pumpingWaits; }
LinkPumpingWaitScope::~LinkPumpingWaitScope() { --gLink.pumpingWaits; }

LinkTimeouts& LinkCurrentTimeouts() { return gLink.timeouts; }

void LinkResetTimeouts() { gLink.timeouts = LinkTimeouts{}; }

void LinkResetGlobals() { gLink = LinkGlobals{}; }
