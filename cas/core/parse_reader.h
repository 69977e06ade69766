// The parser's input side: the reader, which hands out the characters of a
// command text and supplies the missing closing brackets and the final ";",
// and the scanner, which turns them into tokens by longest match.
#pragma once

struct ExprNode;

// Parse modes: standard (Main input), Assist (subtraction, negation and
// division kept as their own nodes), and text evaluation (folder-qualified
// names and indirections kept as text, backslashes kept in strings).
enum CasParseMode { kParseStandard = 0, kParseAssist = 1, kParseTextEval = 2 };
void CasSetParseMode(int mode);
int CasGetParseMode();

// Token numbers; a one-character token is its character and the end is 0.
enum CasTokenKind {
  kTokName = 257,
  kTokString = 258,
  kTokDecimal = 259,
  kTokInteger = 260,
  kTokPm = 261,
  kTokFact = 262,
  kTokPct = 263,
  kTokDeg = 264,
  kTokRad = 265,
  kTokPost = 266,
  kTokNe = 267,
  kTokLe = 268,
  kTokGe = 269,
  kTokWith = 270,
  kTokAnd = 271,
  kTokOr = 272,
  kTokXor = 273,
  kTokStore = 274,
  kTokPrime = 275,
  kTokConst = 277,
  kTokFunc = 278,
  kTokClose = 279,
};

// Longest text a name or function token keeps (bytes, a character never split).
constexpr int kCasTokenTextMax = 14;

// The value of the last token: a leaf for numbers, strings and constants, the
// text for names and function tokens.
struct CasTokenValue {
  ExprNode* node = nullptr;
  char text[kCasTokenTextMax + 1] = {};
};

// Sets the reader to the start of text, clears the consumed count, the
// flags, the bracket depth and the recorded error, and resets the scanner.
// text must stay alive and unchanged while it is read.
void CasParseBeginText(const char* text);

// The next character (0-255), 3 for a closing bracket the text left out, ";"
// once at the end, -1 after that.
int CasParseReadChar();
// Characters handed out so far: the position reported with a syntax error.
int CasParseConsumed();
// Lowers the bracket depth to 0 (a raise abandons the parse).
void CasParseResetDepth();

// Clears the scanner: nothing buffered, no match.
void CasParserReset();
// The next token's number (0 at the end of input), its value in *value.
// Characters no rule takes record a syntax error and are skipped; a token of
// 15360 characters raises 4.
int CasLex(CasTokenValue* value);
