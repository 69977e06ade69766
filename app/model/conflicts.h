// Conflicts met when an entry is written into a place, the answers remembered across one
// operation, and the texts of store errors.
#pragma once

#include <cstdint>
#include <string_view>

#include "link/store_records.h"

class ExchangeItem;
class LinkOperationDialog;
class OperationScope;

// The status byte of an offer: conflict flags when accepted (kEntryExists ... kEntryReserved,
// link/store_records.h), a store error code when refused.
using EntryStatus = uint8_t;

enum ConflictAnswer : int {
  kAnswerGoOn = 0,
  kAnswerOverwrite = 1,
  kAnswerSkip = 2,
  kAnswerCancel = 3,
  kAnswerOverwriteAll = 17,
  kAnswerSkipAll = 18,
};

// Conditions of the remembered answers, in their order.
enum ConflictCondition { kConditionExists, kConditionLocked, kConditionInUse, kConditionUsed, kConditionReserved };
inline constexpr int kConditionCount = 5;

// The remembered answer of a condition (0: ask).
ConflictAnswer ExchangeRememberedAnswer(ConflictCondition condition);
int ConflictNestingCount();

// One operation that may prompt: nested scopes share the remembered answers; when the
// outermost ends they are forgotten. A quiet scope answers every condition itself: overwrite
// what can be overwritten, skip locked entries and reserved names.
class ConflictScope {
 public:
  explicit ConflictScope(bool quiet) { Begin(quiet); }
  ~ConflictScope() { End(); }
  ConflictScope(const ConflictScope&) = delete;
  ConflictScope& operator=(const ConflictScope&) = delete;
  static void Begin(bool quiet);
  static void End();
};

// Asks (on the destination) about one entry of source that is to be written into it, by the
// first condition of status that holds: locked, in use, used, exists, reserved, any other
// flag; status 0 and a missing source answer 0 without a question.
ConflictAnswer ExchangeConflictPrompt(ExchangeItem& destination, LinkOperationDialog* dialog, ExchangeItem* source,
                                      EntryStatus status);

// What to do with one entry after the conflict question about it.
enum class ConflictStep {
  kWrite,    // nothing conflicts, or the user chose to overwrite
  kSkipped,  // the user skipped it: the operation ends well without writing it
  kStop,     // cancelled
};

// The one conflict step of every copy and move: asks about writing source into destination
// with the offer's status (no question when nothing conflicts). A skip succeeds the
// operation's scope and is counted in ExchangeSkippedEntries, so that a move never deletes a
// source that was not copied.
ConflictStep ExchangeConflictStep(ExchangeItem& destination, LinkOperationDialog* dialog, ExchangeItem& source,
                                  EntryStatus status, OperationScope& scope);

// Entries skipped at the user's answer so far; a transfer compares it before and after an
// item to learn whether the item was copied whole.
uint64_t ExchangeSkippedEntries();

// The error dialog "Error" with the text of a refused offer's code.
void ExchangeMemoryErrorText(LinkOperationDialog* dialog, EntryStatus code);

// The error dialog with its title and text.
void ExchangeShowError(std::string_view title, std::string_view text, bool expandTokens);

// Clears the remembered answers and the nesting; for tests.
void ExchangeResetConflicts();
