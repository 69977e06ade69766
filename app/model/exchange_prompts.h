// The dialogs through which the item model asks and tells the user. The window installs one
// that shows them; tests install a scripted double. Texts are handheld text; the
// implementation converts them for display.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "link/link_operation.h"

// Dialog templates of the questions.
inline constexpr int kDialogOverwrite = 182;  // "&Overwrite", "&Skip", "&Cancel", "&Apply to all"
inline constexpr int kDialogLocked = 185;     // "&Skip", "&Cancel", "&Apply to all"
inline constexpr int kDialogReserved = 267;   // "&Skip", "&Cancel", "&Apply to all"

// The answers of the Handheld Assistant's offer after a transfer into its folder.
inline constexpr int kAssistantStart = 3;     // "&Start Assistant"
inline constexpr int kAssistantAddMore = 11;  // "&Add More Data"

class ExchangePrompts : public LinkPrompt {
 public:
  // The error dialog ("OK"), modal. expandTokens shows command tokens by their names.
  virtual void ShowErrorText(std::string_view title, std::string_view text, bool expandTokens) = 0;
  void ShowError(std::string_view title, std::string_view text) override { ShowErrorText(title, text, false); }
  // One of the three conflict questions, modal, its text with tokens expanded; an empty title
  // keeps the template's own. Answers the ConflictAnswer of the button: 1 overwrite, 2 skip,
  // 3 cancel, 17 and 18 with "Apply to all"; any other ending counts as cancel.
  virtual int AskConflict(int dialogTemplate, std::string_view title, std::string_view text) = 0;

  // The operation dialog: runs work modally inside it (the work sets its title and text, its
  // Cancel sets the cancel request) and answers how the outermost OperationScope on it ended
  // it, kOperationOk or kOperationCancel. The default runs the work without a window.
  virtual int RunOperation(const std::function<void(LinkOperationDialog*)>& work);
  // The "Rename" dialog: starts with text, takes at most maxLength bytes, and closes on OK
  // only when check holds for the name (check shows its own message otherwise). Answers the
  // new name, or none on Cancel. The default cancels.
  virtual std::optional<std::string> AskName(const std::string& text, int maxLength,
                                             const std::function<bool(const std::string&)>& check);
  // Ends an open "Rename" dialog as cancelled (its item went away meanwhile).
  virtual void CancelNameQuestion() {}
  // A message box with the information icon, modal.
  virtual void ShowInformation(std::string_view /*text*/) {}
  // The file manager's properties of a file, and the file shown selected in its folder.
  virtual void ShowProperties(const std::string& /*path*/) {}
  virtual void LocateFile(const std::string& /*path*/) {}
  // The Handheld Assistant's offer after a transfer into its folder: kAssistantStart or
  // kAssistantAddMore (the default).
  virtual int OfferAssistant() { return kAssistantAddMore; }
};

// Through the installed prompts, or the defaults when none are installed.
int ExchangeRunOperation(const std::function<void(LinkOperationDialog*)>& work);

// Installs the prompts (not owned; null removes) for the item model and the link.
void ExchangeSetPrompts(ExchangePrompts* prompts);
ExchangePrompts* ExchangeCurrentPrompts();
