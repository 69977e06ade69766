// Fuzz target: the tokeniser's item reader and checks over arbitrary statement
// bytes, and the token lookups over names that are not zero-terminated.
#include <cstdint>
#include <cstring>
#include <vector>

#include "numtext/tokens.h"
#include "numtext/tokreader.h"

namespace {

void ConvertAll(const char* text, int endMode) {
  std::vector<char> buffer(kTokBufferSize);
  char* cursor = buffer.data();
  int length = 0;
  TokItem previous, item;
  TokBrackets brackets;
  const char* p = text;
  for (int guard = 0; guard < 100000; ++guard) {
    int code = TokReadItem(p, &previous, &item);
    if (code == 0) code = TokCheckAdjacent(&previous, &item);
    if (code == 0) code = TokCheckPath(&previous, &item);
    if (code == 0) TokInsertImplicitOps(&previous, &item);
    if (code == 0) code = TokPushFunction(&item, &brackets);
    if (code == 0) code = TokTrackBrackets(&previous, &item, &brackets, endMode);
    if (code == 0) code = TokAppendItem(&cursor, &length, &previous, &item);
    if (code != 0) return;
    if (item.kind == kTokEnd) {
      if (*p == 0) return;
      item = TokItem{};  // the next statement starts afresh
      previous = TokItem{};
    }
    p += item.sourceLength == 0 ? 1 : item.sourceLength;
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
