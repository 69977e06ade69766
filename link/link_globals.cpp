// The link's global state in one place: its hooks, its time-outs and the pumping-wait count.
#include "link/link_hooks.h"

#include <utility>

#include "link/link_operation.h"
#include "link/link_timeouts.h"

namespace {

// All used on the user-interface thread only; a port copies the time-outs when it opens.
struct LinkGlobals {
  LinkPumpHook pump = nullptr;
  LinkMessageHook message = nullptr;
  LinkPrompt* prompt = nullptr;
  // Raised and lowered by the OperationScope constructor and destructor; 1 while a scope ends
  // marks it as the outermost.
  int operations = 0;
  LinkStartTimerHook startTimer = nullptr;
  LinkKillTimerHook killTimer = nullptr;
  int pumpingWaits = 0;
  std::function<void()> waitEnded;
  LinkTimeouts timeouts;
};

LinkGlobals gLink;

}  // namespace

int OperationCancelRequested = 0;

int OperationNestingCount() { return gLink.operations; }

OperationScope::OperationScope(LinkOperationDialog* dialog) : dialog_(dialog) { ++gLink.operations; }

OperationScope::~OperationScope() {
  // Read before the decrement, because a count of 1 means that no other scope encloses this one.
  const bool outermost = gLink.operations == 1;
  --gLink.operations;
  // A scope without a dialog only counts: it ends nothing and leaves the cancel request alone.
  if (!dialog_) return;
  // An inner scope never ends the dialog; it only clears the request when it failed or was
  // cancelled. Success of the outermost scope outweighs a cancel request and goes to the OK
  // branch.
  if (!succeeded_ || (!outermost && OperationCancelRequested)) {
    if (outermost) dialog_->End(kOperationCancel);
    OperationCancelRequested = 0;
  } else if (outermost) {
    dialog_->End(kOperationOk);
  }
}

void LinkSetPumpHook(LinkPumpHook hook) { gLink.pump = hook; }
void LinkSetMessageHook(LinkMessageHook hook) { gLink.message = hook; }

// Without a hook the answer is true, since false would tell a waiting caller that the application
// is quitting.
bool LinkPump() { return gLink.pump ? gLink.pump() : true; }

void LinkShowMessage(const char* text, bool information) {
  if (gLink.message) gLink.message(text, information);
}

void LinkSetPrompt(LinkPrompt* prompt) { gLink.prompt = prompt; }
void LinkSetTimerHooks(LinkStartTimerHook start, LinkKillTimerHook kill) {
  gLink.startTimer = start;
  gLink.killTimer = kill;
}

void LinkShowError(std::string_view title, std::string_view text) {
  if (gLink.prompt) gLink.prompt->ShowError(title, text);
}
bool LinkCancelRequested() { return OperationCancelRequested != 0; }
void LinkStartTimer(void* id, int periodMs, LinkTimerProc proc) {
  if (gLink.startTimer) gLink.startTimer(id, periodMs, proc);
}
void LinkKillTimer(void* id) {
  if (gLink.killTimer) gLink.killTimer(id);
}

bool LinkPumpingWaitActive() { return gLink.pumpingWaits > 0; }

LinkPumpingWaitScope::LinkPumpingWaitScope() { ++gLink.pumpingWaits; }
LinkPumpingWaitScope::~LinkPumpingWaitScope() {
  // The count drops first, so LinkPumpingWaitActive is already false when the hook runs. A nested
  // wait going from 2 to 1 runs nothing.
  if (--gLink.pumpingWaits == 0 && gLink.waitEnded) {
    // The slot is emptied before the call, so the hook runs once and may install a successor.
    std::function<void()> hook = std::exchange(gLink.waitEnded, {});
    hook();
  }
}

void LinkSetWaitEndedHook(std::function<void()> hook) { gLink.waitEnded = std::move(hook); }

LinkTimeouts& LinkCurrentTimeouts() { return gLink.timeouts; }

void LinkResetTimeouts() { gLink.timeouts = LinkTimeouts{}; }

void LinkResetGlobals() {
  // Call this only with no scope alive: its destructor would count down from 0.
  gLink = LinkGlobals{};
  OperationCancelRequested = 0;
}
