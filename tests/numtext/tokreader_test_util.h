// Helper of the tokeniser tests and its fuzz target: one statement through the
// statement driver, which runs the item reader and its checks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "numtext/prgtext.h"

namespace toktest {

// Converts the first statement of text; endMode 1 is program mode (control
// words compile, every statement end ends it), 0 a one-line expression.
// *out receives the converted bytes, the end byte included. Returns 0 or the
// first error code.
inline int ConvertStatement(const char* text, int endMode, std::string* out) {
  auto context = std::make_unique<TokContext>();
  TokContextInit(context.get());
  std::vector<char> buffer(kTokBufferSize + 16);
  const char* p = text;
  int length = 0, total = 0, ended = 0;
  const int code = TokStatement(&p, buffer.data(), &length, &total, endMode == 1, &ended, context.get());
  out->assign(buffer.data(), static_cast<size_t>(length));
  return code;
}

}  // namespace toktest
