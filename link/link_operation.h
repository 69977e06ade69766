// What the session needs of the exchange program: its cancel request, operation dialog, error
// dialog and window timers, each reached through a hook that the program installs.
#pragma once

#include <string_view>

// The exchange program's prompts. The program installs one that shows its dialogs; tests
// install one that records what would be shown.
class LinkPrompt {
 public:
  virtual ~LinkPrompt() = default;
  // Shows the error dialog with title and one line of text, modally; returns when it closed.
  virtual void ShowError(std::string_view title, std::string_view text) = 0;
};

// The operation dialog of a lasting operation, as a transfer sees it.
class LinkOperationDialog {
 public:
  virtual ~LinkOperationDialog() = default;
  // Dispatches pending window messages; false when the application is quitting.
  virtual bool PumpPendingMessages() = 0;
  // Advances the progress bar by one step.
  virtual void ProgressStep() = 0;
};

// Answers whether the user asked to cancel the running operation.
using LinkCancelHook = bool (*)();

// A periodic timer of the user-interface thread's message loop: start calls proc(id) every
// periodMs from the loop until kill (starting an id again replaces its timer). The session
// uses its own address as id.
using LinkTimerProc = void (*)(void* id);
using LinkStartTimerHook = void (*)(void* id, int periodMs, LinkTimerProc proc);
using LinkKillTimerHook = void (*)(void* id);

// Install on the user-interface thread (null removes); LinkResetGlobals removes them all.
void LinkSetPrompt(LinkPrompt* prompt);  // not owned; must outlive its installation
void LinkSetCancelHook(LinkCancelHook hook);
void LinkSetTimerHooks(LinkStartTimerHook start, LinkKillTimerHook kill);

// Shows an error through the installed prompt; nothing when none is installed.
void LinkShowError(std::string_view title, std::string_view text);
// The cancel request through the hook; false when none is installed.
bool LinkCancelRequested();
// Through the timer hooks; nothing when none are installed.
void LinkStartTimer(void* id, int periodMs, LinkTimerProc proc);
void LinkKillTimer(void* id);
