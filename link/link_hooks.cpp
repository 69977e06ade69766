// Hooks through which the link reaches the exchange program: the message pump and message boxes.
#include "link/link_hooks.h"

#include "link/link_timeouts.h"

namespace {

// All used on the user-interface thread only.
struct LinkGlobals {
  LinkPumpHook pump = nullptr;
  LinkMessageHook message = nullptr;
  int pumpingWaits = 0;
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

void LinkResetGlobals() {
  gLink = LinkGlobals{};
  LinkResetTimeouts();
}
