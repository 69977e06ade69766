// The tokeniser's item reader: reads one item of a statement (number, name or
// command word, symbol, string, blanks, statement end) and checks it against
// the item before it (operators, implicit multiplication, brackets, argument
// counts, folder paths); writes items into the token buffer.
//
// The statement driver reads items in a loop: TokReadItem, then the checks,
// then TokAppendItem, and advances the text by the item's source length. All
// results are the handheld's error codes (0 success).
#pragma once

#include <cstdint>

// Error codes of the item reader.
enum TokError : int {
  kTokOk = 0,
  kTokErrSyntax = 2,          // "Invalid Syntax"
  kTokErrStack = 7,           // "Stack"
  kTokErrArgument = 8,        // "Incorrect Argument"
  kTokErrNumberInput = 34,    // "Not Appropriate Numerical Value Input"
  kTokErrReserved = 35,       // "Reserved Name or System Variable"
  kTokErrParenthesis = 36,    // "Incorrect Number of Parenthesis"
  kTokErrInvalidCode = 37,    // "Invalid Code"
  kTokErrInvalidName = 38,    // "Invalid Name"
  kTokErrMissingQuote = 40,   // Missing "
  kTokErrArgCount = 45,       // "Incorrect Number of Arguments"
  kTokErrInvalidPath = 109,   // "Invalid Path"
  kTokErrLineTooLong = 110,   // "Exceeds Maximum Length of Line"
};

// Item kinds.
enum TokKind : uint8_t {
  kTokStart = 0,        // nothing read yet in this statement
  kTokNumber = 1,
  kTokName = 2,         // an ordinary name
  kTokSymbol = 3,       // symbol, operator word, string, comment or other
  kTokEnd = 4,          // NUL, CR, ':' or 0xFF
  kTokBlanks = 5,
  kTokGraphFunc = 7,    // a graph-function name (the marker)
  kTokFunction = 8,     // a function called with an argument list
  kTokValue = 9,        // a system variable or constant
  kTokVarLetter = 10,   // a two-byte variable letter
  kTokCommandWord = 11, // a command that begins its statement
  kTokKeyword = 12,     // a word valid only among a command's arguments
};

constexpr int kTokBufferSize = 15360;  // bytes of a converted line
constexpr int kTokMaxNesting = 300;    // open brackets, open functions

// One read item. out holds the bytes the item writes when they differ from
// its source text (tokens, name forms, normalised names, converted operators).
struct TokItem {
  const char* text = nullptr;  // first byte of the item in the source
  char out[8] = {};            // converted output bytes (outConverted)
  bool outConverted = false;
  uint8_t kind = kTokStart;
  uint16_t sourceLength = 0;
  uint32_t outputLength = 0;
  uint16_t token = 0;
  int32_t tableIndex = -1;
  char preceding = 0;   // the source byte right before the item, 0 at the start
  char insertChar = 0;  // written insertCount times before the item
  uint32_t insertCount = 0;
};

// Brackets and open functions of one statement.
struct TokBrackets {
  uint32_t functionDepth = 0;              // open functions
  char stack[kTokMaxNesting] = {};         // open bracket characters
  uint32_t depth = 0;                      // current bracket depth
  struct Function {
    uint32_t depth;   // bracket depth before its argument list opened
    uint32_t commas;
    uint8_t counts[4];
  } functions[kTokMaxNesting] = {};
  // The command word (kind 11) that began the statement, if any.
  uint8_t commandFlag = 0;
  uint32_t commandCommas = 0;
  bool commandHasArgs = false;
  uint8_t commandCounts[4] = {};
};

// Forbids ':' as statement separator (2 "Invalid Syntax") while set.
void TokSetSeparatorsForbidden(bool forbidden);
bool TokSeparatorsForbidden();

// Keeps *item in *previous unless it is blanks, then reads the item at text
// (which must be zero-terminated) into *item. Never reads past the terminator.
int TokReadItem(const char* text, TokItem* previous, TokItem* item);

// Writes the item (with its inserts) at *cursor and advances *cursor and
// *length; 110 when *length would pass 15360. Control words (0xE810-0xE824)
// and the label after Goto or Lbl are left to the statement driver.
int TokAppendItem(char** cursor, int* length, const TokItem* previous, const TokItem* item);

// Operator class bits of an item: 0x1, 0x10, 0x11, 0x111 or 0.
int TokOperatorClass(const TokItem* item);
// Operator placement between the previous and the current item: 0 or 2.
int TokCheckAdjacent(const TokItem* previous, const TokItem* current);
// Sets an implicit "*" before the current item where the pair implies one.
void TokInsertImplicitOps(const TokItem* previous, TokItem* current);
// Folder paths: 0, 2, 35, 38 or 109.
int TokCheckPath(const TokItem* previous, const TokItem* current);
// Brackets, commas, separators and the statement end: 0, 2, 7, 36 or 45.
// endMode 0: a one-line expression (CR and 0xFF refused, NUL closes brackets).
int TokTrackBrackets(const TokItem* previous, TokItem* current, TokBrackets* record, int endMode);
// Opens a function's argument count (kind 8) or the command word's (kind 11),
// checks a keyword's place (kind 12): 0, 2, 7, 8 or 35.
int TokPushFunction(const TokItem* item, TokBrackets* record);
// 0 when count is accepted by the four count values, else 45.
int TokCheckArgCount(uint32_t count, const uint8_t values[4]);
