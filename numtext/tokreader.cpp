// The tokeniser's item reader and the checks between consecutive items.
#include "numtext/tokreader.h"

#include <cstring>
#include <initializer_list>

#include "numtext/mbtext.h"
#include "numtext/tokens.h"

namespace {

// Set through TokSetSeparatorsForbidden and read in TokTrackBrackets. It is not part of
// TokBrackets, so the reset at a statement's end leaves it as it is until the next call of the
// setter.
bool g_separatorsForbidden = false;

// Goes through uint8_t because plain char may be signed; comparisons such as b >= 0x80 would then
// fail for lead bytes.
inline uint8_t At(const char* p, int i) { return static_cast<uint8_t>(p[i]); }
inline bool IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }

// The item is exactly the one-byte symbol c.
bool IsChar(const TokItem* item, char c) {
  return item->kind != kTokStart && item->text && item->sourceLength == 1 && item->text[0] == c;
}
// The item is exactly the two-byte character code.
bool IsCode(const TokItem* item, uint16_t code) {
  // The high byte of code comes first in the text: 0xEE10 matches the bytes EE 10.
  return item->kind != kTokStart && item->text && item->sourceLength == 2 &&
         At(item->text, 0) == (code >> 8) && At(item->text, 1) == (code & 0xFF);
}
bool HasToken(const TokItem* item, uint16_t lo, uint16_t hi) {
  return item->token >= lo && item->token <= hi;
}
// The constants e, pi, infinity and i that multiply implicitly.
bool IsImplicitConstant(const TokItem* item) {
  // 0xE404 is left out of the range because ReadNumber gives that token to exponent items, which
  // must not multiply as constants.
  return HasToken(item, 0xE401, 0xE403) || item->token == 0xE405;
}
bool IsKind(const TokItem* item, std::initializer_list<int> kinds) {
  for (int k : kinds)
    if (item->kind == k) return true;
  return false;
}

int ItemKindOfToken(uint16_t token, const CommandTableEntry* entry) {
  // Without a table entry a command token counts as a command word, not as a keyword.
  switch (TokenClass(token)) {
    case kTokClassFunction: return kTokFunction;
    case kTokClassConstant:
    case kTokClassSystemVar: return kTokValue;
    case kTokClassCommand: return entry && entry->keyword ? kTokKeyword : kTokCommandWord;
    default: return kTokSymbol;
  }
}

void SetToken(TokItem* item, uint16_t token, int index) {
  item->token = token;
  item->tableIndex = index;
  // A non-negative index names the table row directly; otherwise the row is looked up by token.
  // The row matters for commands, where it separates keywords from command words.
  item->kind = static_cast<uint8_t>(
      ItemKindOfToken(token, index >= 0 ? &CommandTable()[index] : TokenEntry(token)));
  item->outputLength = static_cast<uint32_t>(TokenToChars(item->out, token));
  item->outConverted = true;
}

bool IsSign(const char* p) {
  const uint8_t b = At(p, 0);
  if (b == '+' || b == '-') return true;
  // The second byte is looked at only after 0xEC, so a terminator in first place is never passed.
  return b == 0xEC && (At(p, 1) == 0xEA || At(p, 1) == 0xEB);
}

int ReadNumber(const char* text, TokItem* item) {
  // A mantissa and its exponent are two items: "12" followed by EE 03 "5" ends the first number at
  // the EE byte, and the next read takes the exponent branch. The mantissa loop takes any mix of
  // digits and points, so "1.2.3" is one item of five bytes.
  int i = 0;
  if (At(text, 0) == 0xEE && At(text, 1) == 0x03) {
    // TokAppendItem recognises an exponent by this token and writes E4 04 for EE 03. Both are two
    // bytes, so the output length can equal the source length.
    item->token = 0xE404;
    i = 2;
    if (!IsSign(text + i) && !IsDigit(At(text, i))) return kTokErrNumberInput;
    while (IsSign(text + i)) i += At(text, i) == 0xEC ? 2 : 1;
    // Signs alone are not enough: EE 03 "-" ends here with 34.
    if (!IsDigit(At(text, i))) return kTokErrNumberInput;
    while (IsDigit(At(text, i))) ++i;
  } else {
    while (IsDigit(At(text, i)) || At(text, i) == '.') ++i;
  }
  // As for the other items: the length must fit its 16 bits.
  if (i > 0xFFFF - 2) return kTokErrLineTooLong;
  item->kind = kTokNumber;
  item->sourceLength = static_cast<uint16_t>(i);
  item->outputLength = static_cast<uint32_t>(i);
  return kTokOk;
}

// Bytes of a run up to the next end byte; an invalid lead byte is 37. For
// strings, a backslash escapes a double quote or a backslash.
int ReadName(const char* text, TokItem* item) {
  int i = 0;
  while (At(text, i) != 0 && !MbIsNameDelimiter(text + i)) {
    const uint8_t b = At(text, i);
    if (MbIsInvalidLead(b)) return kTokErrInvalidCode;
    if (b >= 0x80 && b != 0xFF) {
      // Stepping over two bytes here would jump past the terminator.
      if (At(text, i + 1) == 0) return kTokErrInvalidCode;  // a lead byte cut by the end
      i += 2;
    } else {
      ++i;
    }
    // Tested on each step, before the length is narrowed to 16 bits.
    if (i > 0xFFFF - 2) return kTokErrLineTooLong;
  }
  item->sourceLength = static_cast<uint16_t>(i);
  item->outputLength = static_cast<uint32_t>(i);
  int index = -1;
  const uint16_t token = TokenFromName(text, i, &index);
  // The marker is not a real token, so the token stays 0 and the kind alone tells later checks
  // what this is. The output length remains the source length, so that many bytes of out are
  // written.
  if (token == kGraphFuncMarker) {
    item->kind = kTokGraphFunc;
    item->token = 0;
    GraphFuncNormalise(text, item->out, i);
    item->outConverted = true;
    return kTokOk;
  }
  if (token != 0) {
    SetToken(item, token, index);
    return kTokOk;
  }
  // Only runs that are no table word get the name check. Kind and lengths are already set if it
  // fails.
  item->kind = kTokName;
  return MbCheckName(text, static_cast<uint16_t>(i), nullptr);
}

int ReadComment(const char* text, TokItem* item) {
  // Starts after the apostrophe and stops before the end byte, which is left for the next read:
  // "'a:b" gives a comment of two bytes, then the ':' item.
  int i = 1;
  for (;;) {
    const uint8_t b = At(text, i);
    if (b == 0 || b == '\r' || b == ':' || b == 0xFF) break;
    if (MbIsInvalidLead(b)) return kTokErrInvalidCode;
    if (b >= 0x80) {
      if (At(text, i + 1) == 0) return kTokErrInvalidCode;
      i += 2;
    } else {
      ++i;
    }
    if (i > 0xFFFF - 2) return kTokErrLineTooLong;
  }
  item->kind = kTokSymbol;
  item->sourceLength = static_cast<uint16_t>(i);
  item->outputLength = static_cast<uint32_t>(i);
  return kTokOk;
}

int ReadString(const char* text, TokItem* item) {
  // The length includes both quotes. For "a\"b" the index goes 1, 2, 4 (the escaped quote is
  // stepped over whole), 5, and 6 after the closing quote. A ':' inside does not end the string.
  int i = 1;
  for (;;) {
    const uint8_t b = At(text, i);
    if (b == 0 || b == '\r' || b == 0xFF) return kTokErrMissingQuote;
    if (b == '"') {
      // This leaves the loop without the length test. The index is at most 65533 here, so 65534
      // still fits the 16 bits.
      ++i;
      break;
    }
    if (MbIsInvalidLead(b)) return kTokErrInvalidCode;
    // A backslash before any other character is an ordinary byte, and the one after it is examined
    // on the next round.
    if (b == '\\' && (At(text, i + 1) == '"' || At(text, i + 1) == '\\')) {
      i += 2;
    } else if (b >= 0x80) {
      if (At(text, i + 1) == 0) return kTokErrMissingQuote;
      i += 2;
    } else {
      ++i;
    }
    if (i > 0xFFFF - 2) return kTokErrLineTooLong;
  }
  item->kind = kTokSymbol;
  item->sourceLength = static_cast<uint16_t>(i);
  item->outputLength = static_cast<uint32_t>(i);
  return kTokOk;
}

}  // namespace

void TokSetSeparatorsForbidden(bool forbidden) { g_separatorsForbidden = forbidden; }
bool TokSeparatorsForbidden() { return g_separatorsForbidden; }

int TokReadItem(const char* text, TokItem* previous, TokItem* item) {
  // Taken before *item is overwritten. After blanks this is a space, which lets "]]" be told from
  // "] ]" later.
  const char preceding =
      item->kind != kTokStart && item->text && item->sourceLength > 0
          ? item->text[item->sourceLength - 1] : 0;
  // Blanks never become the previous item, so the pair checks see across them. Changes the checks
  // made to the item, such as a new kind, are carried along. A new statement needs *item back in
  // its start state; otherwise previous is the old end item and an apostrophe does not open a
  // comment.
  if (item->kind != kTokBlanks) *previous = *item;
  *item = TokItem{};
  item->text = text;
  item->preceding = preceding;
  const uint8_t b = At(text, 0);
  // False for a lead byte right before the terminator, so that the two-byte branches never read or
  // step past it.
  const bool wide = b >= 0x80 && b != 0xFF && At(text, 1) != 0;

  // 1. Numbers.
  if (IsDigit(b) || b == '.' || (b == 0xEE && At(text, 1) == 0x03)) return ReadNumber(text, item);
  // 3. Statement ends.
  if (b == 0 || b == '\r' || b == ':' || b == 0xFF) {
    item->kind = kTokEnd;
    // The terminator counts as one byte as well, so a caller has to stop on it rather than advance
    // and read again.
    item->sourceLength = 1;
    item->outputLength = 1;
    return kTokOk;
  }
  // 4. Blanks.
  if (b == ' ') {
    int i = 0;
    while (At(text, i) == ' ' && i < 0xFFFF) ++i;
    // The loop stops at 65535 so the length fits; a longer run comes out as several blank items.
    item->kind = kTokBlanks;
    item->sourceLength = static_cast<uint16_t>(i);
    item->outputLength = static_cast<uint32_t>(i);
    return kTokOk;
  }
  // 5. Comments begin a statement; 6. strings.
  if (b == '\'' && previous->kind == kTokStart) return ReadComment(text, item);
  if (b == '"') return ReadString(text, item);
  // 2. Names and command words.
  if (!MbIsNameDelimiter(text)) {
    if (b >= 0x80 && !wide) return kTokErrInvalidCode;
    return ReadName(text, item);
  }
  // 7. Two-byte variable letters, in their name form.
  if (MbIsVariableLetter(text)) {
    // The source is two bytes in either case, but the name form is one byte unless the lead byte
    // is 0xEE.
    item->kind = kTokVarLetter;
    item->sourceLength = 2;
    MbVarLetterToName(text, item->out);
    item->outputLength = b == 0xEE ? 2 : 1;
    item->outConverted = true;
    return kTokOk;
  }
  // 8. The display operators read as "*" and "/".
  int converted = 0;
  // On success converted holds the number of bytes put in out. TokOperatorClass looks at the
  // source text, so it has to know such operators by their two-byte codes.
  if (wide && TokConvertMulDiv(text, item->out, 2, &converted, false)) {
    item->kind = kTokSymbol;
    item->sourceLength = 2;
    item->outputLength = static_cast<uint32_t>(converted);
    item->outConverted = true;
    return kTokOk;
  }
  // 9. One-character tokens, else the character as it stands.
  const int length = wide ? 2 : 1;
  // Set before SetToken, which replaces the output length with that of the token.
  item->sourceLength = static_cast<uint16_t>(length);
  item->outputLength = static_cast<uint32_t>(length);
  int index = -1;
  const uint16_t token = TokenFromName(text, length, &index);
  if (token != 0 && token != kGraphFuncMarker) {
    SetToken(item, token, index);
  } else {
    item->kind = kTokSymbol;
  }
  return kTokOk;
}

int TokAppendItem(char** cursor, int* length, const TokItem* previous, const TokItem* item) {
  // Both early returns leave the cursor and the length untouched, so nothing is written, inserts
  // included.
  if (HasToken(item, 0xE810, 0xE824)) return kTokOk;
  if (previous && (previous->token == 0xE815 || previous->token == 0xE818)) return kTokOk;
  // Summed in 64 bits so it cannot wrap, and tested before the first write, so a refused item
  // leaves the buffer alone. At length 15358 a two-byte item just fits; with an inserted "*" it
  // needs 15361 and is refused.
  const uint64_t need = static_cast<uint64_t>(*length) + item->outputLength + item->insertCount;
  if (need > static_cast<uint64_t>(kTokBufferSize)) return kTokErrLineTooLong;
  char* p = *cursor;
  for (uint32_t i = 0; i < item->insertCount; ++i) *p++ = item->insertChar;
  // A CR is stored as NUL; the other end bytes are kept. Closing brackets added by CloseStatement
  // have already gone out as inserts.
  if (item->kind == kTokEnd) {
    *p++ = item->text[0] == '\r' ? 0 : item->text[0];
  } else if (item->kind == kTokNumber && item->token == 0xE404) {
    *p++ = static_cast<char>(0xE4);
    *p++ = 0x04;
    // Skips EE 03 in the source, whose replacement has just been written.
    std::memcpy(p, item->text + 2, item->outputLength - 2);
    p += item->outputLength - 2;
  } else if (item->outConverted) {
    std::memcpy(p, item->out, item->outputLength);
    p += item->outputLength;
  } else {
    std::memcpy(p, item->text, item->outputLength);
    p += item->outputLength;
  }
  *length += static_cast<int>(p - *cursor);
  *cursor = p;
  return kTokOk;
}

// TokCheckAdjacent gives the bits their meaning: 0x1 cannot begin a statement, 0x10 cannot end
// one, and two items with 0x100 cannot stand side by side. So "-" (0x10) may begin but not end,
// "!" (0x1) the reverse, and "*" (0x111) needs something on both sides.
int TokOperatorClass(const TokItem* item) {
  if (item->kind == kTokStart || !item->text) return 0;
  if (item->token == 0xE007 || item->token == 0xE008) return 0x1;
  if (HasToken(item, 0xE001, 0xE003)) return 0x11;
  if (HasToken(item, 0xE004, 0xE006) || item->token == 0xE009) return 0x111;
  if (IsCode(item, 0xEE10) || IsCode(item, 0xEE15) || IsCode(item, 0xEE92)) return 0x111;
  // End items are let through for ':', whose 0x1 keeps a statement from beginning with a
  // separator. The other end bytes fall to 0.
  if (item->sourceLength != 1 || (item->kind != kTokSymbol && item->kind != kTokEnd)) return 0;
  switch (item->text[0]) {
    case '!': case '%': case ':': return 0x1;
    case '#': case '+': case '-': return 0x10;
    case '<': case '=': case '>': case '\\': return 0x11;
    case '*': case '/': case '^': return 0x111;
    default: return 0;
  }
}

int TokCheckAdjacent(const TokItem* previous, const TokItem* current) {
  if (current->kind == kTokBlanks) return kTokOk;
  const int p = TokOperatorClass(previous), c = TokOperatorClass(current);
  if (previous->kind == kTokStart && (c & 0x1)) return kTokErrSyntax;
  if ((p & 0x10) && current->kind == kTokEnd) return kTokErrSyntax;
  if ((p & 0x100) && (c & 0x100)) return kTokErrSyntax;
  // A command word has to be the first item of its statement, leading blanks aside.
  if (previous->kind != kTokStart && current->kind == kTokCommandWord) return kTokErrSyntax;
  return kTokOk;
}

void TokInsertImplicitOps(const TokItem* previous, TokItem* current) {
  const TokItem* p = previous;
  TokItem* c = current;
  if (p->kind == kTokStart || c->kind == kTokBlanks) return;
  // An apostrophe right after a variable letter is its prime.
  if (p->kind == kTokVarLetter && IsChar(c, '\'')) {
    // The new kind is kept when this item becomes the previous one, so a second prime is
    // recognised too, and what follows multiplies as after a variable letter.
    c->kind = kTokVarLetter;
    return;
  }
  const bool cOpen = IsChar(c, '#') || IsChar(c, '(') || IsChar(c, '[') || IsChar(c, '{');
  const bool cValue = IsKind(c, {kTokFunction, kTokValue, kTokVarLetter, kTokGraphFunc});
  bool star = false;
  if (p->kind == kTokNumber) {
    // A number after a number is not in the list: an exponent is a separate number item and must
    // stay joined to its mantissa.
    star = cOpen || IsImplicitConstant(c) || c->kind == kTokName || cValue;
  }
  if (IsChar(p, '!') || IsChar(p, '%') || IsChar(p, ')') || IsChar(p, '}') || p->token == 0xE007 ||
      p->token == 0xE008 || IsImplicitConstant(p)) {
    star = star || cOpen || IsImplicitConstant(c) || c->kind == kTokNumber || c->kind == kTokName ||
           cValue;
  }
  if (p->kind == kTokName || p->kind == kTokValue || p->kind == kTokGraphFunc) {
    // "(" and "[" are absent here: after an ordinary name they get no "*".
    star = star || IsChar(c, '{') || IsImplicitConstant(c) || cValue;
  }
  if (p->kind == kTokVarLetter) {
    star = star || IsChar(c, '#') || IsChar(c, '(') || IsChar(c, '{') || IsImplicitConstant(c) ||
           c->kind == kTokNumber || c->kind == kTokName || cValue;
  }
  // Values multiply with a following "(", except for the tokens 0xE4D4 to 0xE4D6.
  if (p->kind == kTokValue && !HasToken(p, 0xE4D4, 0xE4D6)) star = star || IsChar(c, '(');
  if (IsChar(p, ']')) {
    star = star || IsChar(c, '(');
    // In "[[1,2][3,4]][[5,6]]" the "[[" after "]]" gets a "*", since the previous "]" itself
    // follows a "]". The inner "][" gets none; TokTrackBrackets puts a comma there.
    if (IsChar(c, '[') && p->preceding == ']') star = true;
  }
  if (star) {
    // TokTrackBrackets writes the same two fields, so where both apply to one item the later call
    // wins.
    c->insertChar = '*';
    c->insertCount = 1;
  }
}

int TokCheckPath(const TokItem* previous, const TokItem* current) {
  const TokItem* p = previous;
  const TokItem* c = current;
  // A path is checked in two steps. With the backslash as current item, the folder name before it
  // is tested here; on the next item the backslash is the previous one and the name after it is
  // tested below.
  if (c->kind != kTokStart && c->text && c->text[0] == '\\' && c->kind != kTokBlanks) {
    if (p->kind == kTokStart || !p->text) return kTokErrSyntax;
    // Since blanks are not kept as previous, comparing addresses is what reveals them: "main \x"
    // gives 38.
    if (p->text + p->sourceLength != c->text) return kTokErrInvalidName;
    if (p->sourceLength == 6 && std::memcmp(p->text, "system", 6) == 0) return kTokErrInvalidPath;
    const int code = MbCheckName(p->text, p->sourceLength, nullptr);
    if (code != 0) return code;
    if (p->token != 0 || p->kind == kTokGraphFunc) return kTokErrReserved;
  }
  const bool afterBackslash = p->kind != kTokStart && p->text && p->text[0] == '\\';
  const bool afterHash = p->kind != kTokStart && p->text && p->text[0] == '#';
  if ((afterBackslash || afterHash || p->token == 0xE815 || p->token == 0xE818) &&
      c->kind != kTokBlanks) {
    // Comes before the reserved-word test below, so after a backslash these kinds answer 109 where
    // after "#" they would answer 35.
    if (afterBackslash && (c->kind == kTokValue || c->kind == kTokGraphFunc)) return kTokErrInvalidPath;
    const int code = MbCheckName(c->text, c->sourceLength, nullptr);
    if (code != 0) return code;
    if (c->token != 0 || c->kind == kTokGraphFunc) return kTokErrReserved;
  }
  return kTokOk;
}

int TokCheckArgCount(uint32_t count, const uint8_t values[4]) {
  // Counts above 100 are judged as 100.
  return TokenArgCountAccepted(values, static_cast<int>(count > 100 ? 100 : count)) ? kTokOk
                                                                                     : kTokErrArgCount;
}

namespace {

int CloseStatement(TokItem* end, TokBrackets* r, int endMode) {
  if (r->depth > 0) {
    // Missing brackets are supplied only at the NUL of a one-line expression, and only if all are
    // "(". "sin(cos(1" has depth 2, so "))" is inserted before the NUL.
    if (!(end->text[0] == 0 && endMode == 0)) return kTokErrParenthesis;
    for (uint32_t i = 0; i < r->depth; ++i)
      if (r->stack[i] != '(') return kTokErrParenthesis;
    end->insertChar = ')';
    end->insertCount = r->depth;
  }
  // Functions whose ")" was only supplied now never reached the check in TokTrackBrackets, so
  // their counts are tested here, innermost first.
  for (uint32_t f = r->functionDepth; f > 0; --f) {
    const int code = TokCheckArgCount(r->functions[f - 1].commas + 1, r->functions[f - 1].counts);
    if (code != 0) return code;
  }
  if (r->commandFlag) {
    // The flag separates a command with no arguments (0) from one with a single argument and no
    // comma (1).
    const uint32_t count = r->commandHasArgs ? r->commandCommas + 1 : 0;
    const int code = TokCheckArgCount(count, r->commandCounts);
    if (code != 0) return code;
  }
  *r = TokBrackets{};
  return kTokOk;
}

}  // namespace

int TokTrackBrackets(const TokItem* previous, TokItem* current, TokBrackets* r, int endMode) {
  TokItem* c = current;
  if (c->kind == kTokBlanks || c->kind == kTokStart) return kTokOk;
  // Any item after a command word is one of its arguments.
  if (r->commandFlag && c->kind != kTokEnd && c->kind != kTokCommandWord) r->commandHasArgs = true;
  if (c->kind == kTokEnd) {
    const uint8_t b = At(c->text, 0);
    if ((b == '\r' || b == 0xFF) && endMode == 0) return kTokErrSyntax;
    if (b == ':') {
      // Tested before endMode, so the setting applies in both modes.
      if (g_separatorsForbidden) return kTokErrSyntax;
      if (endMode == 0) {
        // In a one-line expression ':' does not close the statement: it becomes a symbol written
        // after a 0x01 byte, and the open brackets and counts carry on.
        c->kind = kTokSymbol;
        c->insertChar = 0x01;
        c->insertCount = 1;
        return kTokOk;
      }
    }
    return CloseStatement(c, r, endMode);
  }
  // Strings and comments are symbols too, but a bracket inside them must not count; a string is
  // longer than one byte and stops here.
  if (c->kind != kTokSymbol || c->sourceLength != 1) return kTokOk;
  const char ch = c->text[0];
  if (ch == '(' || ch == '[' || ch == '{') {
    if (r->depth >= kTokMaxNesting) return kTokErrStack;
    // Inside brackets "][" separates rows, so a comma is supplied; at depth 0 there is nothing to
    // separate.
    if (ch == '[' && IsChar(previous, ']') && r->depth > 0) {
      c->insertChar = ',';
      c->insertCount = 1;
    }
    r->stack[r->depth++] = ch;
    return kTokOk;
  }
  if (ch == ')' || ch == ']' || ch == '}') {
    const char open = ch == ')' ? '(' : ch == ']' ? '[' : '{';
    if (r->depth == 0 || r->stack[r->depth - 1] != open) return kTokErrParenthesis;
    --r->depth;
    // The depth is back at the value saved by TokPushFunction only when the function's own list
    // closes. In "sin((1))" the first ")" leaves 1 against a saved 0, the second leaves 0 and
    // triggers the check.
    if (r->functionDepth > 0 && r->functions[r->functionDepth - 1].depth == r->depth) {
      const auto& f = r->functions[r->functionDepth - 1];
      const int code = TokCheckArgCount(f.commas + 1, f.counts);
      if (code != 0) return code;
      --r->functionDepth;
    }
    return kTokOk;
  }
  if (ch == ',') {
    // Counts commas directly in the innermost function's list. In "f([1,2],3)" the first comma is
    // at depth 2 and is skipped, the second at depth 1 counts, giving two arguments.
    if (r->functionDepth > 0 && r->functions[r->functionDepth - 1].depth + 1 == r->depth) {
      ++r->functions[r->functionDepth - 1].commas;
    } else if (r->depth == 0 && r->commandFlag) {
      ++r->commandCommas;
    }
  }
  return kTokOk;
}

int TokPushFunction(const TokItem* item, TokBrackets* r) {
  const CommandTableEntry* entry =
      item->tableIndex >= 0 ? &CommandTable()[item->tableIndex] : TokenEntry(item->token);
  if (item->kind == kTokFunction) {
    if (item->token == 0xE0AB || item->token == 0xE0B0 || item->token == 0xE0B1) return kTokErrReserved;
    // The bracket must touch the name; a blank between them gives 8. At worst this reads the
    // terminator.
    if (item->text[item->sourceLength] != '(') return kTokErrArgument;
    if (r->functionDepth >= kTokMaxNesting) return kTokErrStack;
    auto& f = r->functions[r->functionDepth++];
    // Saved before the "(" is counted, so this call must come before TokTrackBrackets sees that
    // bracket.
    f.depth = r->depth;
    f.commas = 0;
    for (int i = 0; i < 4; ++i) f.counts[i] = entry ? entry->counts[i] : 0;
    return kTokOk;
  }
  if (item->kind == kTokCommandWord) {
    // One command word per statement; CloseStatement clears the flag for the next.
    if (r->commandFlag) return kTokErrSyntax;
    r->commandFlag = 1;
    r->commandCommas = 0;
    r->commandHasArgs = false;
    for (int i = 0; i < 4; ++i) r->commandCounts[i] = entry ? entry->counts[i] : 0;
    return kTokOk;
  }
  if (item->kind == kTokKeyword) {
    // A keyword needs an open command and may not stand inside a function's argument list.
    if (r->functionDepth != 0 || !r->commandFlag) return kTokErrSyntax;
  }
  return kTokOk;
}
