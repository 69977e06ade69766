// The link's global state in one place: its hooks, its time-outs and the pumping-wait count.
#include "link/link_hooks.h"
#include "link/link_timeouts.h"

namespace {

// All used on the user-interface thread only; a port copies the time-outs when it opens.
struct LinkGlobals {
  LinkPumpHook pump = nullptr;
  LinkMessageHook message = nullptr;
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

bool LinkPumpingWaitActive() { return gLink.pumpingWaits > 0; }

LinkPumpingWaitScope::LinkPumpingWaitScope() { ++gLink.pumpingWaits; }
LinkPumpingWaitScope::~LinkPumpingWaitScope() { --gLink.pumpingWaits; }

LinkTimeouts& LinkCurrentTimeouts() { return gLink.timeouts; }

void LinkResetTimeouts() { gLink.timeouts = LinkTimeouts{}; }

void LinkResetGlobals() { gLink = LinkGlobals{}; }
