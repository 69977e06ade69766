// The run-form scanner, the execution context and the command rules of each kind of run.
#include "program/prg_scan.h"

#include <cstddef>

namespace {

constexpr int kJumpOperandBytes = 4;
constexpr int kErrNotInDirectText = 41;
constexpr int kErrNotInFunction = 42;

bool IsLead(uint8_t byte) { return byte >= 0x80 && byte <= 0xFE; }
bool IsJumpToken(uint16_t token) { return token >= kPrgTokJumpIfSet && token <= kPrgTokJump; }

struct TokenRange {
  uint16_t first;
  uint16_t last;
};

// Commands that direct text (a command line) may use.
constexpr TokenRange kDirectTextTokens[] = {
    {0xE855, 0xE855},  // Done
    {0xE869, 0xE876},  // regressions, one- and two-variable statistics
    {0xE898, 0xE8B7},  // statistical tests, intervals and distributions up to GeoCD
    {0xE8E7, 0xE8EA},  // DelFolder, DelVar, GetFolder, GetType
    {0xE8EC, 0xE8FD},  // Lock to StrLen
    {0xE901, 0xE908},  // StrLwr to StrUpr
    {0xE917, 0xE917},  // Define
    {0xE91D, 0xE91D},  // Clear_a_z
    {0xE922, 0xE928},  // InvChiCD to InvNormCD
    {0xE92B, 0xE92D},  // hypergeoPD, hypergeoCD, invHypergeoCD
    {0xE934, 0xE934},  // ChiGOFTest
};

// Commands that a function body may use.
constexpr TokenRange kFunctionBodyTokens[] = {
    {kPrgTokCondition, kPrgTokSwitchEnd},  // the control structures
    {kPrgTokReturn, kPrgTokReturn},
    {0xE8EB, 0xE8EB},  // Local
    {0xE8F5, 0xE8F5},  // RandSeed
};

template <size_t N>
bool InRanges(const TokenRange (&ranges)[N], uint16_t token) {
  for (const TokenRange& r : ranges)
    if (token >= r.first && token <= r.last) return true;
  return false;
}

}  // namespace

int PrgScanStatement(const char* p, const char* end, int mode, int* endKind) {
  const char* q = p;
  bool quoted = false;
  for (;;) {
    if (end && q >= end) break;
    const uint8_t byte = static_cast<uint8_t>(*q);
    if (byte == kPrgProgramEnd) break;
    if (byte == kPrgLineEnd || byte == kPrgSeparator || (byte == ':' && !quoted)) {
      *endKind = byte == kPrgLineEnd ? kPrgEndLine : kPrgEndSeparator;
      return static_cast<int>(q - p);
    }
    if (byte == kPrgStoreMarker && mode != kPrgScanStatement) {
      *endKind = kPrgEndStore;
      return static_cast<int>(q - p);
    }
    if (byte == '"') quoted = !quoted;
    if (!IsLead(byte)) {
      ++q;
      continue;
    }
    // A two-byte character; its second byte is never 0x00, so a line end is
    // never swallowed by a damaged lead byte.
    if ((end && end - q < 2) || q[1] == 0) {
      if (end && end - q < 2) break;
      ++q;
      continue;
    }
    const uint16_t token = PrgTokenAt(q);
    if (PrgIsControlToken(token) && mode == kPrgScanControl) {
      *endKind = kPrgEndControl;
      return static_cast<int>(q - p);
    }
    if (token == kPrgStoreToken && mode != kPrgScanStatement && !quoted) {
      *endKind = kPrgEndStore;
      return static_cast<int>(q - p);
    }
    q += 2;
    if (IsJumpToken(token)) {
      if (end && end - q < kJumpOperandBytes) break;
      if (!end) {
        // Unbounded text ends at a 0x00: never step over one.
        int n = 0;
        while (n < kJumpOperandBytes && q[n] != 0) ++n;
        if (n < kJumpOperandBytes) {
          q += n;
          continue;
        }
      }
      q += kJumpOperandBytes;
    }
  }
  *endKind = kPrgEndProgram;
  return static_cast<int>(q - p);
}

int PrgSeparatorLength(const char* p, const char* end) {
  const auto fits = [&](int n) { return !end || end - p >= n; };
  if (!fits(1)) return 0;
  switch (static_cast<uint8_t>(*p)) {
    case kPrgLineEnd:
      return 1;
    case kPrgSeparator:
      return fits(2) ? 2 : 0;
    case kPrgStoreMarker:
      return fits(3) ? 3 : 0;
    case ':':
      return 1;
    default:
      return fits(2) && PrgTokenAt(p) == kPrgStoreToken ? 2 : 0;
  }
}

bool PrgStatementEnd(const char* p, const char* end, int mode) {
  int kind = 0;
  return PrgScanStatement(p, end, mode, &kind) == 0;
}

void PrgResetContext(PrgContext* context) {
  context->caseValue = DecimalNumber();
  context->forState = 1;
  context->condition = 0;
}

int PrgCheckTokenAllowed(uint16_t token, int mode) {
  if (mode == kPrgExecDirect) return InRanges(kDirectTextTokens, token) ? 0 : kErrNotInDirectText;
  if (mode == kPrgExecFunction) return InRanges(kFunctionBodyTokens, token) ? 0 : kErrNotInFunction;
  return 0;
}

int PrgFindArgumentEnd(const char* text, const char* end, int* offset) {
  int depth = 0;
  bool quoted = false;
  const char* p = text;
  for (;;) {
    if (end && p >= end) break;
    const uint8_t byte = static_cast<uint8_t>(*p);
    if (byte == kPrgProgramEnd) break;
    if (byte == kPrgLineEnd || byte == kPrgSeparator || (byte == ':' && !quoted)) {
      *offset = static_cast<int>(p - text);
      return byte == kPrgLineEnd ? kPrgEndLine : kPrgEndSeparator;
    }
    if (quoted) {
      if (byte == '\\' && (!end || end - p >= 2) && p[1] != 0) {
        p += 2;
        continue;
      }
      if (byte == '"') quoted = false;
    } else if (byte == '"') {
      quoted = true;
    } else if (byte == '(' || byte == '[' || byte == '{') {
      ++depth;
    } else if (byte == ')' || byte == ']' || byte == '}') {
      --depth;
    } else if (byte == ',' && depth == 0) {
      *offset = static_cast<int>(p - text);
      return kPrgEndComma;
    }
    if (IsLead(byte) && (!end || end - p >= 2) && p[1] != 0) {
      p += 2;
      continue;
    }
    ++p;
  }
  *offset = static_cast<int>(p - text);
  return kPrgEndProgram;
}
