// Shared by the interpreter tests: a fixture that resets the machine, installs
// code from 16-bit words or from the committed assembled snippets, and runs it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "numtext/sh_interpreter.h"

namespace sh_test {

struct Snippet {
  const char* name;
  std::vector<uint8_t> bytes;
};

// Assembled from tests/numtext/data/sh/*.s by tools/sh_snippets.sh.
inline const std::vector<Snippet>& Snippets() {
  static const std::vector<Snippet> snippets = {
#include "numtext/sh_snippets.inc"
  };
  return snippets;
}

inline std::vector<uint8_t> SnippetBytes(std::string_view name) {
  for (const Snippet& s : Snippets()) {
    if (name == s.name) return s.bytes;
  }
  ADD_FAILURE() << "no snippet " << name;
  return {};
}

// Big-endian bytes of instruction words.
inline std::vector<uint8_t> Bytes(std::initializer_list<uint16_t> words) {
  std::vector<uint8_t> bytes;
  for (uint16_t w : words) {
    bytes.push_back(static_cast<uint8_t>(w >> 8));
    bytes.push_back(static_cast<uint8_t>(w));
  }
  return bytes;
}

inline constexpr uint16_t kRts = 0x000B;
inline constexpr uint16_t kNop = 0x0009;

class ShTest : public ::testing::Test {
 protected:
  void SetUp() override { ShReset(); }
  void TearDown() override {
    ShCloseWindows();
    ShReset();
  }

  static ShState& St() { return gShState; }
  static uint32_t& R(int n) { return gShState.r[n]; }

  // Installs the code and runs it from its first byte; returns the stop PC.
  static uint32_t Run(const std::vector<uint8_t>& code) {
    EXPECT_TRUE(ShSetCodeImage(code));
    return ShRunRoutine(kShImageBase);
  }
  static uint32_t RunWords(std::initializer_list<uint16_t> words) { return Run(Bytes(words)); }
  static uint32_t RunSnippet(std::string_view name) { return Run(SnippetBytes(name)); }

  static bool T() { return (gShState.sr & kShSrT) != 0; }
  static ShFault Fault() { return ShLastFault().kind; }
};

}  // namespace sh_test
