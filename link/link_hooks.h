// Hooks through which the link reaches the exchange program: the message pump and message boxes.
#pragma once

#include <functional>

// Dispatches the window messages that are pending and returns at once; returns false when the
// application is quitting. The exchange program installs a function that processes its events.
using LinkPumpHook = bool (*)();

// Shows text in a message box; information is true for the information icon, false for an
// error box titled "Error".
using LinkMessageHook = void (*)(const char* text, bool information);

// Installs a hook (null removes it). Set on the user-interface thread before a port opens.
void LinkSetPumpHook(LinkPumpHook hook);
void LinkSetMessageHook(LinkMessageHook hook);

// Pumps once through the hook; true when no hook is installed.
bool LinkPump();
// Shows a message through the hook; nothing when no hook is installed.
void LinkShowMessage(const char* text, bool information);

// True while a pumping wait of the link runs. Device arrivals and removals that come during
// it are held back by their receiver until the wait is over, so that no handheld comes or
// goes in the middle of a transfer.
bool LinkPumpingWaitActive();

// Called once when the outermost pumping wait has ended (for what was held back during it);
// an empty function removes it. Set on the user-interface thread.
void LinkSetWaitEndedHook(std::function<void()> hook);

// Marks a pumping wait for its lifetime (waits may nest).
class LinkPumpingWaitScope {
 public:
  LinkPumpingWaitScope();
  ~LinkPumpingWaitScope();
  LinkPumpingWaitScope(const LinkPumpingWaitScope&) = delete;
  LinkPumpingWaitScope& operator=(const LinkPumpingWaitScope&) = delete;
};

// Removes every hook (these, the prompt and timer hooks), clears the cancel request and the
// operation nesting, and restores the default time-outs; for tests.
void LinkResetGlobals();
