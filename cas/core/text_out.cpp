// The counted text output over the shared output count.
#include "cas/core/text_out.h"

#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"

namespace {

constexpr int kLastAllowedCount = kCasTextBufferSize - 2;  // 15358: the 15360th byte is refused

// Writes one byte unless the count is spent; false (after terminating at dst
// and raising 4) when it is.
bool PutByte(char*& dst, char c) {
  if (g_cas.textOut.count > kLastAllowedCount) {
    *dst = 0;
    CasThrow(kCasMemory);
    return false;  // only with no catch level open
  }
  *dst++ = c;
  ++g_cas.textOut.count;
  return true;
}

}  // namespace

char* CasOutAppend(char* dst, const char* text) {
  if (text)
    for (; *text; ++text)
      if (!PutByte(dst, *text)) return dst;
  *dst = 0;
  return dst;
}

char* CasOutAppendChar(char* dst, char c) {
  if (!PutByte(dst, c)) return dst;
  *dst = 0;
  return dst;
}

int CasOutCount() { return g_cas.textOut.count; }
void CasSetOutCount(int n) { g_cas.textOut.count = n; }
