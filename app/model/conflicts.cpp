// Conflict questions, remembered answers and store error texts.
#include "app/model/conflicts.h"

#include <cstdio>
#include <string>

#include "app/model/exchange_item.h"
#include "app/model/exchange_prompts.h"
#include "link/link_operation.h"

namespace {

// The one state that all scopes share. answers is indexed by ConflictCondition, and its zero value
// kAnswerGoOn means "ask"; nesting counts the open scopes, and the answers are cleared when it
// returns to 0.
struct ConflictState {
  ConflictAnswer answers[kConditionCount] = {};
  int nesting = 0;
};
ConflictState gConflicts;
// Only grows: neither the end of a scope nor ExchangeResetConflicts sets it back, so callers
// compare two readings instead of testing for zero.
uint64_t gSkippedEntries = 0;

// Not owned, and null until ExchangeSetPrompts is called. Without it questions count as cancelled
// and error texts are dropped.
ExchangePrompts* gPrompts = nullptr;

bool IsApplyToAll(int answer) { return answer == kAnswerOverwriteAll || answer == kAnswerSkipAll; }

// Asks through the dialog; an answer that is none of the dialog's buttons (the window closed
// some other way) cancels rather than writes over the entry without consent.
ConflictAnswer Ask(int dialog, std::string_view title, const std::string& text) {
  if (!gPrompts) return kAnswerCancel;
  const int answer = gPrompts->AskConflict(dialog, title, text);
  const bool overwriteOffered = dialog == kDialogOverwrite;
  switch (answer) {
    case kAnswerSkip:
    case kAnswerSkipAll:
    case kAnswerCancel:
      return static_cast<ConflictAnswer>(answer);
    case kAnswerOverwrite:
    case kAnswerOverwriteAll:
      // The locked and reserved dialogs offer no overwriting, so such an answer from them becomes
      // a cancel.
      return overwriteOffered ? static_cast<ConflictAnswer>(answer) : kAnswerCancel;
    default:
      return kAnswerCancel;
  }
}

// A question whose "Apply to all" answers are remembered for its condition.
ConflictAnswer AskRemembered(ConflictCondition condition, int dialog, std::string_view title,
                             const std::string& text) {
  // A reference into the shared state, so the assignment below lasts for the following entries. A
  // single "overwrite" or "skip" is not kept, and the next entry asks again. The answers preset by
  // a quiet scope also return here without a question.
  ConflictAnswer& remembered = gConflicts.answers[condition];
  if (IsApplyToAll(remembered)) return remembered;
  const ConflictAnswer answer = Ask(dialog, title, text);
  if (IsApplyToAll(answer)) remembered = answer;
  return answer;
}

// "%s ... %s" with two texts; handheld names may hold "%" themselves, so they are not
// passed through a format function.
std::string Texts(const char* before, const std::string& s, const char* middle, const std::string& d,
                  const char* after) {
  return before + s + middle + d + after;
}

}  // namespace

ConflictAnswer ExchangeRememberedAnswer(ConflictCondition condition) { return gConflicts.answers[condition]; }
int ConflictNestingCount() { return gConflicts.nesting; }

void ConflictScope::Begin(bool quiet) {
  ++gConflicts.nesting;
  if (quiet) {
    // Fills in all five conditions. Since nested scopes share them, these answers hold until the
    // outermost scope ends, even when the quiet scope was an inner one.
    gConflicts.answers[kConditionExists] = kAnswerOverwriteAll;
    gConflicts.answers[kConditionLocked] = kAnswerSkipAll;
    gConflicts.answers[kConditionInUse] = kAnswerOverwriteAll;
    gConflicts.answers[kConditionUsed] = kAnswerOverwriteAll;
    gConflicts.answers[kConditionReserved] = kAnswerSkipAll;
  }
}

void ConflictScope::End() {
  // Going from 2 to 1 keeps the answers, from 1 to 0 clears them. The first test keeps the count
  // from going below zero when ExchangeResetConflicts ran inside an open scope.
  if (gConflicts.nesting > 0 && --gConflicts.nesting == 0) {
    for (ConflictAnswer& answer : gConflicts.answers) answer = kAnswerGoOn;
  }
}

// Only the first matching condition is asked about: an entry that is both locked and existing gets
// just the locked question. The order of the tests is therefore part of the behaviour.
ConflictAnswer ExchangeConflictPrompt(ExchangeItem& destination, LinkOperationDialog*, ExchangeItem* source,
                                      EntryStatus status) {
  if (!source || status == 0) return kAnswerGoOn;
  const std::string s = source->GetDisplayName();
  const std::string d = destination.GetDisplayName();
  if (status & kEntryLocked) {
    ConflictAnswer& remembered = gConflicts.answers[kConditionLocked];
    if (IsApplyToAll(remembered)) return remembered;
    const ConflictAnswer answer =
        Ask(kDialogLocked, "Locked File", Texts("Can't overwrite locked file \"", s, "\" in \"", d, "\""));
    // Stores single answers too, but the test above reuses only the "all" ones, so a plain skip
    // still asks at the next locked entry.
    remembered = answer;
    return answer;
  }
  if (status & kEntryInUse) {
    return AskRemembered(kConditionInUse, kDialogOverwrite, "Overwrite File In Use?",
                         Texts("Overwrite file \"", s, "\" in use in \"", d, "\"?"));
  }
  if (status & kEntryUsed) {
    return AskRemembered(kConditionUsed, kDialogOverwrite, "Overwrite Used File?",
                         Texts("Overwrite used file \"", s, "\" in \"", d, "\"?"));
  }
  if (status & kEntryExists) {
    return AskRemembered(kConditionExists, kDialogOverwrite, "Overwrite Existing File?",
                         Texts("Overwrite file \"", s, "\" in \"", d, "\"?"));
  }
  if (status & kEntryReserved) {
    ConflictAnswer& remembered = gConflicts.answers[kConditionReserved];
    // Skip all is the only lasting answer here, as Ask never returns an overwrite for this dialog.
    if (remembered == kAnswerSkipAll) return remembered;
    const ConflictAnswer answer = Ask(kDialogReserved, "Reserved Name", "\"" + s + "\" is a reserved name");
    remembered = answer;
    return answer;
  }
  // Flags without a condition of their own have no remembered answer, so this asks every time,
  // even in a quiet scope. The text needs 30 bytes with its two hex digits and terminator.
  char text[40];
  std::snprintf(text, sizeof text, "Unknown variable condition %.2x", status);
  return Ask(kDialogOverwrite, "", text);
}

ConflictStep ExchangeConflictStep(ExchangeItem& destination, LinkOperationDialog* dialog, ExchangeItem& source,
                                  EntryStatus status, OperationScope& scope) {
  switch (ExchangeConflictPrompt(destination, dialog, &source, status)) {
    case kAnswerSkip:
    case kAnswerSkipAll:
      // Counted before returning, so that a transfer comparing ExchangeSkippedEntries sees that
      // the item was not copied whole.
      ++gSkippedEntries;
      scope.Succeed();
      return ConflictStep::kSkipped;
    case kAnswerCancel:
      return ConflictStep::kStop;
    default:
      // Covers no conflict as well as both overwrite answers.
      return ConflictStep::kWrite;
  }
}

uint64_t ExchangeSkippedEntries() { return gSkippedEntries; }

// Expects the code of a refused offer. The flags of an accepted one use the same byte type but
// mean something else.
void ExchangeMemoryErrorText(LinkOperationDialog*, EntryStatus code) {
  switch (code) {
    case kOfferNoMemory: ExchangeShowError("Error", "Insufficient space", false); return;
    case kOfferFolderFull: ExchangeShowError("Error", "File limit reached", false); return;
    case kOfferNoFolder: ExchangeShowError("Error", "Invalid folder name or folder limit reached", false); return;
    default: {
      char text[40];
      std::snprintf(text, sizeof text, "Unknown memory error %.2x", code);
      ExchangeShowError("Error", text, false);
    }
  }
}

void ExchangeShowError(std::string_view title, std::string_view text, bool expandTokens) {
  if (gPrompts) gPrompts->ShowErrorText(title, text, expandTokens);
}

void ExchangeResetConflicts() { gConflicts = ConflictState{}; }

void ExchangeSetPrompts(ExchangePrompts* prompts) {
  // The same object also serves the link code's prompts. It is kept as a plain pointer, so it must
  // outlive its use or be replaced here first.
  gPrompts = prompts;
  LinkSetPrompt(prompts);
}

ExchangePrompts* ExchangeCurrentPrompts() { return gPrompts; }
