#include "cas/calculus/integration/parse_hooks.h"

#include "cas/core/parse_reader.h"

namespace {

int errorCode = 0;
int errorPosition = 0;

}  // namespace

void CasParseClearError() {
  errorCode = 0;
  errorPosition = 0;
}

// Keyed on the code, not the position: an error found at position 0 stays the
// one reported when a second error follows.
void CasParseErrorHook() { CasParseErrorAt(CasParseConsumed()); }

void CasParseErrorAt(int position) {
  if (errorCode != 0) return;
  errorCode = 2;
  errorPosition = position;
}

int CasScanAtEnd() { return 1; }

int CasParseErrorCode() { return errorCode; }
int CasParseErrorPosition() { return errorPosition; }
