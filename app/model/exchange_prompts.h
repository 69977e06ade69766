// The dialogs through which the item model asks and tells the user. The window installs one
// that shows them; tests install a scripted double. Texts are handheld text; the
// implementation converts them for display.
#pragma once

#include <string_view>

#include "link/link_operation.h"

// Dialog templates of the questions.
inline constexpr int kDialogOverwrite = 182;  // "&Overwrite", "&Skip", "&Cancel", "&Apply to all"
inline constexpr int kDialogLocked = 185;     // "&Skip", "&Cancel", "&Apply to all"
inline constexpr int kDialogReserved = 267;   // "&Skip", "&Cancel", "&Apply to all"

class ExchangePrompts : public LinkPrompt {
 public:
  // The error dialog ("OK"), modal. expandTokens shows command tokens by their names.
  virtual void ShowErrorText(std::string_view title, std::string_view text, bool expandTokens) = 0;
  void ShowError(std::string_view title, std::string_view text) override { ShowErrorText(title, text, false); }
  // One of the three conflict questions, modal, its text with tokens expanded; an empty title
  // keeps the template's own. Answers the ConflictAnswer of the button: 1 overwrite, 2 skip,
  // 3 cancel, 17 and 18 with "Apply to all"; any other ending counts as cancel.
  virtual int AskConflict(int dialogTemplate, std::string_view title, std::string_view text) = 0;
};

// Installs the prompts (not owned; null removes) for the item model and the link.
void ExchangeSetPrompts(ExchangePrompts* prompts);
ExchangePrompts* ExchangeCurrentPrompts();
