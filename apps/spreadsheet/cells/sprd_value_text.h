// Cell values as text: the texts of cell errors, result trees printed for a cell, the
// simplification used for display, and the spreadsheet's error box.
#pragma once

#include <cstdint>

#include "cas/applayer/heap_tree.h"
#include "ui/mb_string.h"

struct ExprNode;

// Messages the cell engine shows.
inline constexpr int kSprdMsgErrorTitle = 340;   // "ERROR!"
inline constexpr int kSprdMsgErrorPrefix = 341;  // "ERROR:"
inline constexpr int kSprdMsgBreak = 376;        // "Break"
inline constexpr int kSprdMsgErr = 1457;         // "#ERR"
inline constexpr int kSprdMsgRef = 1458;         // "#REF"

// The code of an error node, unless it is one of the codes that are results (18, 106,
// 201, 202, 241, 242, 246, 247); else 0. The heap form looks at the root.
int IsCellError(const ExprNode* node);
int IsCellError(const CasHeapTree* tree);
// An error node of code 1 (a calculation broken off).
bool SprdIsBreak(const CasHeapTree* tree);

// The text of a cell error code into out: 8, 33 and 75 their own messages, other codes
// below 501 the system's message of the code or else the engine's text, codes from 501
// the message of that number. With prefix "ERROR:" stands in front; without it an
// engine text's own "ERROR:" is taken off. An empty message leaves out empty.
void SprdErrorText(int code, bool prefix, MbString* out);

// A result tree printed into out with the engine's approximate output as approx says;
// 0, or the cell error code whose text out then holds ("Break" for code 1).
int SprdFormatResult(const CasHeapTree* tree, MbString* out, int approx);
// The same with the number format Normal 1 for the duration (the set-up flags put back
// after); on success the absolute-reference character becomes "$".
int SprdFormatCellText(const CasHeapTree* tree, MbString* out, int approx);
// The second entry: the same with the tree's keep-as-is flag cleared.
int SprdFormatCellTextClearingKeep(const CasHeapTree* tree, MbString* out, int approx);

// A cell's entry as the text offered for editing: the result form with Normal 1 and "$"
// restored, its multiplication signs written "*" so that the parser reads the text back
// (the display sign would join the factors of x*y into one name).
int SprdFormatEntryText(const CasHeapTree* tree, MbString* out);

// Engine tree, bottom-up: zero terms of sums and unit factors of products dropped (each -1
// flipping the sign), then the engine's final output form. Consumes and returns.
ExprNode* SprdSimplifyForDisplay(ExprNode* tree);

// Codes below 501 through the engine's error box; others as a box titled "ERROR!" with
// the message of the code, through the store's message-box hook.
void SprdShowError(int code);

// Keeps set-up flags 0 and 1 at a number format for its lifetime and puts the whole
// flag array back after.
class SprdNumberFormatScope {
 public:
  SprdNumberFormatScope(int format, int digits);
  ~SprdNumberFormatScope();
  SprdNumberFormatScope(const SprdNumberFormatScope&) = delete;
  SprdNumberFormatScope& operator=(const SprdNumberFormatScope&) = delete;

 private:
  uint8_t saved_[52];
};
