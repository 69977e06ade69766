// Helper of the character-set, token and tokeniser tests: handheld text spelt as bytes.
#pragma once

#include <initializer_list>
#include <string>

namespace texttest {

// Builds handheld text from bytes (so that 0x00 inside stays explicit).
inline std::string T(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

}  // namespace texttest
