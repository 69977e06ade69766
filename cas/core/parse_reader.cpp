/*
 * Turns command text into tokens in two layers. CasParseReadChar hands out bytes and, at the end
 * of the text, adds a closer for each bracket still open and then one ';'. CasLex pulls those
 * bytes into a lookahead buffer through Peek, measures the longest match at its front, builds a
 * leaf or keeps the text, and erases what it matched. Both layers keep their state in file-level
 * variables, so CasParseBeginText has to run before the first CasLex of a parse.
 */
#include "cas/core/parse_reader.h"

#include <cstring>
#include <string>

#include "cas/calculus/integration/parse_hooks.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/text_out.h"
#include "numtext/decimal.h"
#include "numtext/number_text.h"

namespace {

using Byte = unsigned char;

// Reader state: one parse at a time.
struct Reader {
  const char* text = "";
  int pos = 0;
  // Counts bytes taken from the text only; the added closers and ';' leave it unchanged.
  int consumed = 0;
  bool inString = false;
  // The last byte returned was a lead, so the next one is passed on raw, whatever it would mean
  // alone.
  bool secondByte = false;
  int depth = 0;
  bool endGiven = false;
} reader;

// Scanner state: characters read ahead of the current match.
std::string pending;

// Not reset by CasParseBeginText, so a mode holds for later parses until it is set again.
int parseMode = kParseStandard;

bool IsReaderLead(Byte c) { return c >= 0xE0; }

// Ensures that pending holds character k, reading on; false past the end.
bool Have(size_t k) {
  while (pending.size() <= k) {
    const int c = CasParseReadChar();
    if (c < 0) return !CasScanAtEnd();
    pending.push_back(static_cast<char>(c));
  }
  return true;
}

// The -1 past the end fails every character test, so the name and digit scans stop there by
// themselves.
int Peek(size_t k) { return Have(k) ? static_cast<Byte>(pending[k]) : -1; }

bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsSecond(int c) { return c >= 0x01 && c <= 0xFE; }
bool IsNameLead(int c) { return c == 0xE4 || c == 0xEC || c == 0xED || c == 0xEE; }

// Length of the name continuation starting at k.
size_t NameEnd(size_t k) {
  for (;;) {
    const int c = Peek(k);
    if (IsLetter(c) || IsDigit(c)) {
      ++k;
    } else if (IsNameLead(c) && IsSecond(Peek(k + 1))) {
      k += 2;
    } else {
      return k;
    }
    if (k >= static_cast<size_t>(kCasTextBufferSize)) CasThrow(4);
  }
}

size_t DigitsEnd(size_t k) {
  while (IsDigit(Peek(k))) {
    if (++k >= static_cast<size_t>(kCasTextBufferSize)) CasThrow(4);
  }
  return k;
}

// Length of the number at the start of pending (0 when none) and whether it
// has a fractional part or an exponent.
size_t NumberEnd(bool* decimal) {
  const size_t whole = DigitsEnd(0);
  size_t end = whole;
  *decimal = false;
  if (Peek(end) == '.') {
    const size_t fraction = DigitsEnd(end + 1);
    // A lone "." is no number, but "5." and ".5" are: for ".5", whole is 0 and fraction is 2,
    // above end + 1 = 1.
    if (whole > 0 || fraction > end + 1) {
      end = fraction;
      *decimal = true;
    }
  }
  if (end == 0) return 0;
  if (Peek(end) == 0xE4 && Peek(end + 1) == 0x04) {
    size_t k = end + 2;
    if (Peek(k) == '+' || Peek(k) == '-') ++k;
    const size_t digits = DigitsEnd(k);
    // Without digits the exponent mark is not part of the number: in "2", 0xE4 0x04, "-" the match
    // ends after "2" and the pair starts the next token.
    if (digits > k) {
      end = digits;
      *decimal = true;
    }
  }
  return end;
}

// Length of a string in double quotes at the start of pending, 0 when unclosed.
size_t StringEnd() {
  for (size_t k = 1;; ++k) {
    if (k >= static_cast<size_t>(kCasTextBufferSize)) CasThrow(4);
    const int c = Peek(k);
    if (c < 0) return 0;
    if (c == '"') return k + 1;
    if (c == '\\' || IsReaderLead(static_cast<Byte>(c))) ++k;
  }
}

ExprNode* NumberLeaf(const std::string& match, bool decimal) {
  if (!decimal) return CasIntegerFromBigInt(BigIntFromText(match.c_str()));
  DecimalNumber d;
  BcdFromText(match.c_str(), &d);
  CasBcdCheck(d);
  ExprNode* leaf = CasDecimalLeaf(d);
  // The leaf may become an integer here while CasLex still reports kTokDecimal; the driver handles
  // both tokens alike.
  return CasIsIntegerValue(leaf) ? CasIntegerFromDecimal(d) : leaf;
}

ExprNode* ConstantLeaf(int second) {
  switch (second) {
    case 0x01: return CasMakePlusInfinity();
    case 0x02: return CasMakePi();
    case 0x03: return CasMakeE();
    case 0x05: return CasMakeI();
    // Of the pairs CasLex sends here, only 0x08 ends up in this case.
    default: return CasMakeError(201);
  }
}

// The token of a token character 0xE0 xx, 0 when it is none.
int OperatorToken(int second) {
  switch (second) {
    case 0x01: return kTokGe;
    case 0x02: return kTokLe;
    case 0x03: return kTokNe;
    case 0x04: return kTokAnd;
    case 0x05: return kTokOr;
    case 0x06: return kTokXor;
    case 0x07: return kTokDeg;
    case 0x08: return kTokRad;
    case 0x09: return kTokStore;
    case 0x0A: return kTokPost;
    case 0x0B: return kTokPm;
    default: return second >= 0x0C && IsSecond(second) ? kTokFunc : 0;
  }
}

int SingleToken(int c) {
  // Byte 3 is the closer the reader adds at the end; the driver lets it close any kind of bracket.
  if (c == 3) return kTokClose;
  if (c == '!') return kTokFact;
  if (c == '%') return kTokPct;
  if (c == '|') return kTokWith;
  if (c == '\'') return kTokPrime;
  if (c > 0 && std::strchr("#()*+,-/;<=>[\\]^{}", c)) return c;
  return 0;
}

// Keeps at most kCasTokenTextMax bytes of a name, never half a character.
void KeepText(const std::string& match, CasTokenValue* value) {
  size_t n = 0;
  while (n < match.size()) {
    const size_t width = static_cast<Byte>(match[n]) >= 0x80 && n + 1 < match.size() ? 2 : 1;
    // With a limit of 14 and 13 bytes kept, a two-byte character would make 15, so the text stops
    // at 13.
    if (n + width > static_cast<size_t>(kCasTokenTextMax)) break;
    n += width;
  }
  std::memcpy(value->text, match.data(), n);
  value->text[n] = 0;
}

}  // namespace

void CasSetParseMode(int mode) { parseMode = mode; }
int CasGetParseMode() { return parseMode; }

void CasParseBeginText(const char* text) {
  reader = Reader{};
  // Only the pointer is kept, so the text must outlive the parse. Null reads as empty text, whose
  // first character is ';'.
  reader.text = text ? text : "";
  CasParseClearError();
  CasParserReset();
}

int CasParseReadChar() {
  const Byte c = static_cast<Byte>(reader.text[reader.pos]);
  // Must precede the end test: 0x01 and 0x02 end the text when alone but are valid second bytes.
  if (reader.secondByte && c != 0) {
    reader.secondByte = false;
    ++reader.pos;
    ++reader.consumed;
    return c;
  }
  reader.secondByte = false;
  if (c == 0 || c == 1 || c == 2) {
    // One closer per call: "f(g(x" reads on as 3, 3, ';' and then -1.
    if (reader.depth > 0) {
      --reader.depth;
      return 3;
    }
    if (!reader.endGiven) {
      reader.endGiven = true;
      return ';';
    }
    return -1;
  }
  // The backslash is dropped and the next byte returned without the quote test below, so an
  // escaped quote does not end the string state.
  if (reader.inString && c == '\\' && parseMode != kParseTextEval && reader.text[reader.pos + 1]) {
    const Byte next = static_cast<Byte>(reader.text[reader.pos + 1]);
    reader.pos += 2;
    reader.consumed += 2;
    reader.secondByte = IsReaderLead(next);
    return next;
  }
  if (c == '"') reader.inString = !reader.inString;
  if (!reader.inString) {
    if (c == '(' || c == '[' || c == '{') ++reader.depth;
    if (c == ')' || c == ']' || c == '}') --reader.depth;
  }
  reader.secondByte = IsReaderLead(c);
  ++reader.pos;
  ++reader.consumed;
  return c;
}

// Includes lookahead: once "ab" of "ab+c" is matched, this is 3, since the "+" was read to find
// the end of the name.
int CasParseConsumed() { return reader.consumed; }
void CasParseResetDepth() { reader.depth = 0; }

void CasParserReset() { pending.clear(); }

int CasLex(CasTokenValue* value) {
  *value = CasTokenValue{};
  for (;;) {
    const int c = Peek(0);
    if (c < 0) return 0;
    size_t length = 1;
    int token = 0;
    if (c == ' ') {
      pending.erase(0, 1);
      continue;
    }
    if (c == '"') {
      if (const size_t end = StringEnd(); end > 0) {
        value->node = CasStringNodeFromText(pending.substr(0, end).c_str());
        length = end;
        token = kTokString;
      }
    } else if (IsLetter(c)) {
      length = NameEnd(1);
      token = kTokName;
    } else if (IsDigit(c) || c == '.') {
      bool decimal = false;
      if (const size_t end = NumberEnd(&decimal); end > 0) {
        value->node = NumberLeaf(pending.substr(0, end), decimal);
        length = end;
        token = decimal ? kTokDecimal : kTokInteger;
      }
    } else if (c >= 0x80 && IsSecond(Peek(1))) {
      const int second = Peek(1);
      // A constant only when no name character follows; 0xE4 0x02 followed by "a" is a three-byte
      // name.
      if (c == 0xE4 && (second <= 0x03 || second == 0x05 || second == 0x08) && NameEnd(2) == 2) {
        value->node = ConstantLeaf(second);
        length = 2;
        token = kTokConst;
      } else if (IsNameLead(c)) {
        length = NameEnd(2);
        token = kTokName;
      } else if (c == 0xE0 || c == 0xE1) {
        length = 2;
        token = c == 0xE1 ? kTokFunc : OperatorToken(second);
      }
    } else {
      token = SingleToken(c);
    }
    // Records the error, drops one byte and scans on, so an unclosed string loses just its quote.
    // CasParse checks the recorded code even if the driver accepts the rest.
    if (token == 0) {
      CasParseErrorHook();
      pending.erase(0, 1);
      continue;
    }
    if (token == kTokName || token == kTokFunc) KeepText(pending.substr(0, length), value);
    // Erases the full match even where KeepText shortened it, so the tail of a long name never
    // becomes another token.
    pending.erase(0, length);
    return token;
  }
}
