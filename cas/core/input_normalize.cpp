/*
 * Rewrites a command text in its own buffer so that sign characters, escaped quotes and exponent
 * characters reach the parser in a plain form. The text is first measured within the buffer size,
 * then split into character starts, so that the second byte of a two-byte character is not taken
 * for a digit, quote or operator. Sign replacement writes straight over the text, while the other
 * passes build a separate string and copy it back if it fits. Both exponent passes replace the
 * signs first, so a text they otherwise leave alone can still come back with its signs changed.
 */
#include "cas/core/input_normalize.h"

#include <cstring>
#include <string>
#include <vector>

#include "cas/core/cas_settings.h"
#include "cas/core/text_out.h"
#include "numtext/mbtext.h"

namespace {

using Byte = unsigned char;

constexpr Byte kExpLead = 0xE4, kExpSecond = 0x04;       // the exponent sign
constexpr Byte kExpAltLead = 0xEE, kExpAltSecond = 0x03;  // its second form

Byte At(const char* text, int i) { return static_cast<Byte>(text[i]); }

// Bytes before the terminator, or -1 when there is none within the buffer.
int BoundedLength(const char* text) {
  if (!text) return -1;
  const void* end = std::memchr(text, 0, static_cast<size_t>(CasTextBufferSize()));
  return end ? static_cast<int>(static_cast<const char*>(end) - text) : -1;
}

// Width of the character at i: two after a lead byte unless the terminator follows.
int Width(const char* text, int i) {
  const char* next = text + i;
  return static_cast<int>(MbNextChar(&next) - (text + i));
}

// The start of every character of a text, in order.
std::vector<int> CharStarts(const char* text, int length) {
  std::vector<int> starts;
  for (int i = 0; i < length; i += Width(text, i)) starts.push_back(i);
  return starts;
}

bool IsPair(const char* text, int i, Byte lead, Byte second) {
  // The second byte is read only when the first equals a nonzero lead, so the read goes no further
  // than the terminator.
  return At(text, i) == lead && At(text, i + 1) == second;
}
bool IsDigit(Byte c) { return c >= '0' && c <= '9'; }
bool IsMantissaByte(Byte c) { return IsDigit(c) || c == '.'; }
bool StartsExponent(Byte c) { return IsDigit(c) || c == '+' || c == '-'; }

// Position of the first double quote that is a character of its own, or -1.
int FirstQuote(const char* text, const std::vector<int>& starts) {
  for (int i : starts)
    if (text[i] == '"') return i;
  return -1;
}

// True when the character before position i (a character start) is a one-byte
// digit or ".".
bool FollowsMantissa(const char* text, const std::vector<bool>& isStart, int i) {
  return i > 0 && isStart[static_cast<size_t>(i - 1)] && IsMantissaByte(At(text, i - 1));
}

// Writes the result over text when it fits the buffer with its terminator.
bool StoreIfFits(char* text, const std::string& result) {
  // Equality is refused too, because the terminator needs one more byte than the size.
  if (static_cast<int>(result.size()) >= CasTextBufferSize()) return false;
  std::memcpy(text, result.c_str(), result.size() + 1);
  return true;
}

}  // namespace

int CasReplaceSignChars(char* text) {
  const int length = BoundedLength(text);
  if (length < 0) return 0;
  const bool appToken = CasIsAppCall() == 3;
  // The write position never passes the read position, since each replacement is no wider than
  // what it replaces; this is what makes working in place possible.
  int out = 0;
  bool changed = false;
  for (int i = 0; i < length;) {
    const int width = Width(text, i);
    if (width == 2 && (IsPair(text, i, 0xEC, 0xEB) || IsPair(text, i, 0xEC, 0xEA))) {
      text[out++] = At(text, i + 1) == 0xEB ? '-' : '+';
      changed = true;
    } else if (width == 2 && appToken && IsPair(text, i, 0xEE, 0x14)) {
      text[out++] = static_cast<char>(0xE0);
      text[out++] = 0x0B;
      changed = true;
    } else {
      for (int k = 0; k < width; ++k) text[out++] = text[i + k];
    }
    i += width;
  }
  text[out] = 0;
  return changed ? 1 : 0;
}

int CasEscapeQuotes(char* text) {
  const int length = BoundedLength(text);
  if (length < 0) return 0;
  const std::vector<int> starts = CharStarts(text, length);
  const int quote = FirstQuote(text, starts);
  bool found = false;
  // A pair counts only after the first quote, but one such pair is enough for the loop below to
  // convert them all, including a pair that holds that first quote itself.
  for (int i : starts)
    if (quote >= 0 && i > quote && text[i] == '\\' && text[i + 1] == '"') found = true;
  if (!found) return 0;
  std::string result;
  for (size_t k = 0; k < starts.size(); ++k) {
    const int i = starts[k];
    if (text[i] == '\\' && text[i + 1] == '"') {
      result += '\x05';
      ++k;  // the quote is the next character
    } else {
      result.append(text + i, static_cast<size_t>(Width(text, i)));
    }
  }
  StoreIfFits(text, result);  // never longer than the text
  return 1;
}

int CasNormalizeInput(char* text) {
  // Must come first: the exponent scan below accepts only the plain "+" and "-" bytes.
  CasReplaceSignChars(text);
  const int length = BoundedLength(text);
  if (length < 0) return 0;
  const std::vector<int> starts = CharStarts(text, length);
  std::vector<bool> isStart(static_cast<size_t>(length) + 1, false);
  for (int i : starts) isStart[static_cast<size_t>(i)] = true;

  // Exponent characters are whole characters: a second byte never starts one.
  std::vector<int> signs, alternates;
  for (int i : starts) {
    if (IsPair(text, i, kExpLead, kExpSecond)) signs.push_back(i);
    if (IsPair(text, i, kExpAltLead, kExpAltSecond)) alternates.push_back(i);
  }
  // The first form counts up to the stop mark; the second is rewritten wherever it stands.
  const char kStopMark[] = {0x02, static_cast<char>(0xE0), 0x09, 0};
  const char* stopAt = std::strstr(text, kStopMark);
  const int stop = stopAt ? static_cast<int>(stopAt - text) : length;
  int count = 0, last = -1;
  bool beyond = false;
  for (int i : signs) {
    // The list is in ascending order, so the first character past the mark ends the count. It also
    // keeps the second form from being counted.
    if (i > stop) { beyond = true; break; }
    ++count;
    last = i;
  }
  if (!beyond)
    for (int i : alternates) {
      if (i <= last) continue;
      if (i > stop) break;
      ++count;
      last = i;
    }
  const int quote = FirstQuote(text, starts);
  // Only a quote before the last counted exponent character stops the rewrite; a string that opens
  // later does not.
  if (quote >= 0 && quote < last) return 0;

  std::string result;
  size_t nextSign = 0, nextAlternate = 0;
  int from = 0;  // first input byte not yet copied
  bool rewrote = false;
  for (;;) {
    while (nextSign < signs.size() && signs[nextSign] < from) ++nextSign;
    while (nextAlternate < alternates.size() && alternates[nextAlternate] < from) ++nextAlternate;
    int at;
    // When a first-form character lies beyond the stop mark, count equals the number before it and
    // runs out there. Otherwise count may exceed the list, whose end is then the limit.
    if (count > 0 && nextSign < signs.size()) {
      at = signs[nextSign];
    } else if (nextAlternate < alternates.size()) {
      at = alternates[nextAlternate];
    } else {
      break;
    }
    --count;
    // Both forms take two bytes, so the exponent's optional sign and digits begin at offset 2.
    int end = at + 2;
    if (text[end] == '+' || text[end] == '-') ++end;
    while (IsDigit(At(text, end))) ++end;
    const std::string exponent(text + at + 2, static_cast<size_t>(end - at - 2));
    // Digits at or before from were already used by the previous exponent. In 1E2E3 the 2 is not a
    // mantissa for the second E, so the result is (1*10^(2))*(10^(3)).
    if (at > from && FollowsMantissa(text, isStart, at) && StartsExponent(At(text, at + 2))) {
      // Walks back over the whole mantissa: for 1.5E3, begin goes from 3 to 0 and the output is
      // (1.5*10^(3)).
      int begin = at;
      while (begin > from && FollowsMantissa(text, isStart, begin)) --begin;
      result.append(text + from, static_cast<size_t>(begin - from));
      result += "(" + std::string(text + begin, static_cast<size_t>(at - begin)) + "*10^(" +
                exponent + "))";
    } else {
      result.append(text + from, static_cast<size_t>(at - from));
      bool times = at > 0;
      if (rewrote && at == from) {
        times = true;  // after the ")" of the previous rewrite
      } else if (at > 0 && isStart[static_cast<size_t>(at - 1)]) {
        // An operator, opening parenthesis, comma or space needs no "*": 2+E3 gives 2+(10^(3)),
        // but xE3 gives x*(10^(3)).
        times = !std::strchr(" (*+,-/<=>^", text[at - 1]);
      } else if (at > 1) {
        // Here the preceding character is two bytes wide, so both bytes decide whether it takes a
        // "*".
        const Byte lead = At(text, at - 2), second = At(text, at - 1);
        times = !((lead == 0xEE && second >= 0x0B) || (lead == 0xE0 && second >= 0x01 && second <= 0x03));
      }
      if (times) result += '*';
      result += "(10^(" + exponent + "))";
    }
    rewrote = true;
    from = end;
  }
  if (!rewrote) return 0;
  result.append(text + from, static_cast<size_t>(length - from));
  return StoreIfFits(text, result) ? 1 : 0;
}

int CasNormalizeExponents(char* text) {
  CasReplaceSignChars(text);
  const int length = BoundedLength(text);
  if (length < 0) return 0;
  const std::vector<int> starts = CharStarts(text, length);
  std::vector<bool> isStart(static_cast<size_t>(length) + 1, false);
  for (int i : starts) isStart[static_cast<size_t>(i)] = true;
  const int quote = FirstQuote(text, starts);
  std::string result;
  int from = 0;
  bool found = false;
  for (int i : starts) {
    if (!IsPair(text, i, kExpLead, kExpSecond)) continue;
    // Giving up here leaves the text as it was after sign replacement, because earlier insertions
    // exist only in result.
    if (quote >= 0 && quote < i) return 0;
    found = true;
    result.append(text + from, static_cast<size_t>(i - from));
    if (!(FollowsMantissa(text, isStart, i) && StartsExponent(At(text, i + 2)))) result += '1';
    // The exponent character itself is not yet copied; it goes out with the next stretch, after
    // any inserted "1".
    from = i;
  }
  if (!found) return 0;
  result.append(text + from, static_cast<size_t>(length - from));
  return StoreIfFits(text, result) ? 1 : 0;
}
