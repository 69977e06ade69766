// The store's 8-byte names.
#include "storage/mcs_text.h"

#include <cstring>

#include "numtext/mbtext.h"
#include "storage/mcs_image.h"

bool McsMakeName(char* dst, const char* text) {
  std::memset(dst, 0, kMcsNameSize);
  if (!text || text[0] == 0) return false;
  // A text of eight or more bytes fills the field and leaves no terminator, so readers need the
  // bounded compare or McsNameToText.
  MbStrCopyBytes(dst, text, kMcsNameSize);
  return true;
}

int McsCompareNames(const char* a, const char* b) { return MbStrCompareBytes(a, b, kMcsNameSize); }

void McsNameToText(char* dst, const char* src) {
  std::memcpy(dst, src, kMcsNameSize);
  dst[kMcsNameSize] = 0;
}
