// Helpers of the command-text tests: UTF-8 test texts in handheld bytes, and a
// printed form of parsed trees that shows names and strings.
#pragma once

#include <cstring>
#include <string>

#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "number_test_util.h"

namespace command_text {

// The few handheld characters the tests write in UTF-8. Characters with a
// Unicode mapping are checked against it (CommandTextUtil test); the others
// are tokens, which have none.
struct HandheldChar {
  const char* utf8;
  const char* bytes;
  unsigned unicode;  // 0 for a token
};
inline constexpr HandheldChar kHandheldChars[] = {
    {"π", "\xEE\x04", 0x03C0}, {"ⅈ", "\xEE\x01", 0x2148}, {"≤", "\xE0\x02", 0}, {"≥", "\xE0\x01", 0},
    {"≠", "\xE0\x03", 0},       {"→", "\xE0\x09", 0},      {"ᴇ", "\xE4\x04", 0}, {"·", "*", 0},
    {"√", "\xE0\x90", 0},     {" and ", "\xE0\x04", 0}, {" or ", "\xE0\x05", 0}, {" xor ", "\xE0\x06", 0},
    {"∠", "\xE0\x97", 0},      {"°", "\xE0\x07", 0},    {"ʳ", "\xE0\x08", 0},
};

// text with every character of the table replaced by its handheld bytes.
inline std::string Hh(const std::string& text) {
  std::string out = text;
  for (const HandheldChar& c : kHandheldChars) {
    for (size_t at = out.find(c.utf8); at != std::string::npos; at = out.find(c.utf8, at)) {
      out.replace(at, std::strlen(c.utf8), c.bytes);
      at += std::strlen(c.bytes);
    }
  }
  return out;
}

// Names by their text, strings in quotes, numbers as number_test::Show,
// anything else op<k>(args).
inline std::string Tree(const ExprNode* n) {
  if (!n) return "null";
  switch (n->op) {
    case kOpName: {
      char text[9] = {};
      std::memcpy(text, CasLeafName(n), 8);
      return text;
    }
    case kOpString:
      return std::string("\"") + (n->first ? CasLeafText(n) : "") + "\"";
    case kOpInteger:
    case kOpDecimal:
    case kOpError:
      return number_test::Show(n);
    default:
      break;
  }
  std::string s = "op" + std::to_string(n->op) + "(";
  if (n->op != kOpPi && n->op != kOpE)
    for (int i = 0; i < n->argc; ++i) s += (i ? "," : "") + Tree(CasGetArg(n, i));
  return s + ")";
}

}  // namespace command_text
