// Fuzz target: program text conversion over arbitrary bytes: the assignment
// rewrite, every statement in program mode, one-line expressions, and the
// expansion of the results and of the raw bytes back into text.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "numtext/prgtext.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void Detokenize(const char* tokens) {
  std::vector<char> out(kTokBufferSize + 1, 'x');
  int length = -1;
  const int code = PrgDetokenize(tokens, out.data(), &length);
  Check(code == 0 || code == 110);
  Check(length >= 0 && length < kTokBufferSize && out[static_cast<size_t>(length)] == 0);
  Check(out[kTokBufferSize] == 'x');
}

void ConvertProgram(const std::string& source) {
  std::vector<char> text(2 * source.size() + 2, 0);
  std::memcpy(text.data(), source.c_str(), source.size());
  if (TextRewriteAssignments(text.data(), text.size()) != 0) __builtin_trap();  // capacity is enough
  auto context = std::make_unique<TokContext>();
  TokContextInit(context.get());
  std::vector<char> out(kTokBufferSize + 1, 'x');
  const char* p = text.data();
  int total = 0, ended = 0;
  while (!ended) {
    int length = 0;
    const char* before = p;
    if (TokStatement(&p, out.data(), &length, &total, true, &ended, context.get()) != 0) return;
    Check(length > 0 && length <= kTokBufferSize && out[kTokBufferSize] == 'x');
    Check(p > before || ended);
    out[static_cast<size_t>(length) - 1] = 0;
    Detokenize(out.data());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  const std::string text(source.c_str());  // up to the first zero byte
  Detokenize(text.c_str());
  ConvertProgram(text);
  std::vector<char> out(kTokBufferSize, 0);
  int length = -1, position = -1;
  if (TextToTokens(text.c_str(), out.data(), &length, &position) == 0) {
    Check(length < kTokBufferSize && out[static_cast<size_t>(length)] == 0);
    Detokenize(out.data());
  } else {
    Check(position >= 0 && static_cast<size_t>(position) <= 2 * text.size() + 1);
  }
  // A buffer just big enough for the text: the rewrite fits or refuses.
  std::vector<char> tight(text.c_str(), text.c_str() + text.size() + 1);
  const int code = TextRewriteAssignments(tight.data(), tight.size());
  Check(code == 0 || (code == 110 && std::string(tight.data()) == text));
  return 0;
}
