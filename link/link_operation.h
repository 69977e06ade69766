// What the link and the stores need of the exchange program: the operation dialog, the cancel
// request and the operation scopes, the error dialog and window timers; the program installs
// the prompt and the timers as hooks.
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

// The operation dialog of a lasting operation (a text line, a progress bar and Cancel), as a
// transfer sees it. Its Cancel button sets OperationCancelRequested; the outermost
// OperationScope on it ends it.
class LinkOperationDialog {
 public:
  virtual ~LinkOperationDialog() = default;
  // Dispatches pending window messages; false when the application is quitting.
  virtual bool PumpPendingMessages() = 0;
  // Advances the progress bar by one step.
  virtual void ProgressStep() = 0;
  virtual void ProgressSetRange(int /*low*/, int /*high*/) {}
  // Puts the bar back to 0 and sets the size of one step.
  virtual void ProgressSetStep(int /*step*/) {}
  // Title and text line, handheld text; expandTokens shows command tokens by their names.
  virtual void SetTitle(std::string_view /*title*/) {}
  virtual void SetText(std::string_view /*text*/, bool /*expandTokens*/) {}
  // Ends the dialog: kOperationOk or kOperationCancel. Called once, by the outermost scope.
  virtual void End(int /*result*/) {}
};

inline constexpr int kOperationOk = 1;
inline constexpr int kOperationCancel = 2;

// The cancel request: set by the operation dialog's Cancel button; the link and the transfers
// poll it; cleared when a modal operation starts and when a failed or cancelled outermost
// scope ends (and by an inner scope that ends while it is set).
extern int OperationCancelRequested;

// Open operation scopes.
int OperationNestingCount();

// One lasting operation on a dialog (or none). Succeed() before the scope ends marks success;
// the outermost scope ends the dialog with OK on success, with cancel otherwise.
class OperationScope {
 public:
  explicit OperationScope(LinkOperationDialog* dialog);
  ~OperationScope();
  OperationScope(const OperationScope&) = delete;
  OperationScope& operator=(const OperationScope&) = delete;
  void Succeed() { succeeded_ = true; }

 private:
  LinkOperationDialog* dialog_;
  bool succeeded_ = false;
};

// A periodic timer of the user-interface thread's message loop: start calls proc(id) every
// periodMs from the loop until kill (starting an id again replaces its timer). The session
// uses its own address as id.
using LinkTimerProc = void (*)(void* id);
using LinkStartTimerHook = void (*)(void* id, int periodMs, LinkTimerProc proc);
using LinkKillTimerHook = void (*)(void* id);

// Install on the user-interface thread (null removes); LinkResetGlobals removes them all and
// clears the cancel request and the operation nesting.
void LinkSetPrompt(LinkPrompt* prompt);  // not owned; must outlive its installation
void LinkSetTimerHooks(LinkStartTimerHook start, LinkKillTimerHook kill);

// Shows an error through the installed prompt; nothing when none is installed.
void LinkShowError(std::string_view title, std::string_view text);
// OperationCancelRequested as a truth value.
bool LinkCancelRequested();
// Through the timer hooks; nothing when none are installed.
void LinkStartTimer(void* id, int periodMs, LinkTimerProc proc);
void LinkKillTimer(void* id);
