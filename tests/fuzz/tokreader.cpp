// Fuzz target: the tokeniser's item reader and checks over arbitrary statement
// bytes, and the token lookups over names that are not zero-terminated.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "numtext/tokens.h"
#include "numtext/tokreader.h"
#include "numtext/prgtext.h"

namespace {

// Every statement of the text through the statement driver.
void ConvertAll(const char* text, int endMode) {
  auto context = std::make_unique<TokContext>();
  TokContextInit(context.get());
  std::vector<char> buffer(kTokBufferSize);
  const char* p = text;
  int total = 0, ended = 0;
  for (int guard = 0; guard < 100000 && !ended; ++guard) {
    int length = 0;
    const char* before = p;
    if (TokStatement(&p, buffer.data(), &length, &total, endMode == 1, &ended, context.get()) != 0) return;
    if (length > kTokBufferSize) __builtin_trap();
    if (p == before && !ended) __builtin_trap();  // a statement always moves the text on
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy without terminator: the lookups must stay inside it.
  std::vector<char> raw(data, data + size);
  int index = 0;
  TokenFromName(raw.data(), static_cast<int>(size), &index);
  TokenHash(raw.data(), static_cast<int>(size));
  char normal[8];
  if (size <= 5) GraphFuncNormalise(raw.data(), normal, static_cast<int>(size));

  std::vector<char> text(data, data + size);
  text.push_back(0);
  ConvertAll(text.data(), 0);
  ConvertAll(text.data(), 1);
  char stored[16];
  NameToTokenText(text.data(), stored);
  GraphFuncVariable(text.data());
  return 0;
}
