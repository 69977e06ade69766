// Engine errors: catch levels and raises, error nodes, and result-code texts.
#include "cas/core/cas_error.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "cas/core/bigint.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/engine_services.h"
#include "cas/core/expr_node.h"
#include "cas/core/parse_reader.h"
#include "cas/core/text_out.h"
#include "numtext/decimal_backend.h"

namespace {

CasErrorState& E() { return g_cas.error; }

struct CodeRow {
  int code;
  int message;
};

// Codes with a message of their own; every other code shows message 415.
constexpr CodeRow kCodeMessages[] = {
    {1, 376},  {2, 345},  {4, 353},  {9, 351},  {15, 342}, {16, 349}, {17, 352},
    {18, 344}, {21, 370}, {27, 454}, {29, 457}, {43, 347}, {45, 346}, {46, 350},
    {65, 387},
};
// Placed in front of a code's own text when the code names a failure rather than a result; see the
// test in CasErrorText.
constexpr int kMessageErrorPrefix = 341;
constexpr int kMessageException = 415;

// Null means the code has no fixed word, and CasErrorText then takes a numbered message instead.
const char* LiteralText(int code) {
  switch (code) {
    case kCasDone: return "Done";
    case kCasUndefined: return "Undefined";
    case kCasInfinity: return "\xEE\x05";
    case kCasIdentity: return "Identity";
    case kCasTrue: return "true";
    case kCasFalse: return "false";
    default: return nullptr;
  }
}

// The test on used + 1 keeps one byte for the terminator: a capacity of 5 takes four characters.
// Since used is carried by reference, a second call writes over the first one's terminator and
// continues the text. Capacity must be at least 1.
void Append(char* buffer, size_t capacity, size_t& used, const char* text) {
  for (; *text && used + 1 < capacity; ++text) buffer[used++] = *text;
  buffer[used] = 0;
}

// An error node's codes, in order; false for any other node.
bool IsError(const ExprNode* n) { return n && n->op == kOpError; }

// An argument that is no integer leaf reads as 0.
int CodeOf(const ExprNode* leaf) {
  if (!leaf || leaf->op != kOpInteger) return 0;
  return BigIntToInt(CasLeafBigInt(leaf));
}

bool IsContainer(const ExprNode* n) {
  return n->op == kOpList || n->op == kOpMatrix || CasIsRelation(n);
}

}  // namespace

int CasTryEnter() {
  if (E().depth >= kCasMaxCatchLevels) return kCasMemory;
  // Saved by the outermost level alone, so a raise from the third level also goes back to the
  // backend that was current before the first.
  if (E().depth == 0) E().savedBackend = BcdGetBackend();
  ++E().depth;
  return 0;
}

void CasTryLeave() {
  if (E().depth > 0) --E().depth;
}

void CasTryReset() { E().depth = 0; }
void CasTryUnwindTo(int depth) {
  // Can only lower the depth; a negative or larger value changes nothing.
  if (depth >= 0 && depth < E().depth) E().depth = depth;
}
int CasTryDepth() { return E().depth; }

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TLX_CAS_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TLX_CAS_SANITIZED 1
#endif

// A raise with no level open has nowhere to go and does nothing, so its caller goes on
// with the value it has just refused. A desktop program must not end for that, but the
// builds that tests and fuzzers run stop at it, so that the missing guard is found.
void DefaultUnguardedRaise(int code) {
  std::fprintf(stderr, "algebra engine: error %d raised outside a guarded entry\n", code);
#if !defined(NDEBUG) || defined(TLX_CAS_SANITIZED)
  std::abort();
#endif
}

CasUnguardedRaiseHook g_unguardedRaise = nullptr;

void RaiseWithoutLevel(int code) { (g_unguardedRaise ? g_unguardedRaise : DefaultUnguardedRaise)(code); }

}  // namespace

CasUnguardedRaiseHook CasSetUnguardedRaiseHook(CasUnguardedRaiseHook hook) {
  // The old hook is returned so that a caller can put it back later; null goes back in the same
  // way.
  return std::exchange(g_unguardedRaise, hook);
}

void CasThrow(int code) {
  if (E().depth == 0) {
    RaiseWithoutLevel(code);
    return;
  }
  CasParseResetDepth();  // a raise abandons any parse in progress
  BcdSelectBackend(E().savedBackend);
  // The level is closed before the throw, so CasGuarded returns from its CasRaised handler without
  // calling CasTryLeave. A second decrement there would close the level of an outer entry.
  --E().depth;
  throw CasRaised{static_cast<int16_t>(code)};
}

void CasThrowText(const char* text) {
  // Clearing all the bytes terminates a text shorter than the buffer and removes what a longer
  // earlier one left.
  std::memset(E().message, 0, sizeof E().message);
  for (size_t i = 0; text && text[i] && i < sizeof E().message; ++i) E().message[i] = text[i];
  if (E().depth == 0) {
    RaiseWithoutLevel(kCasThrownText);
    return;
  }
  CasParseResetDepth();
  --E().depth;
  throw CasRaised{kCasThrownText};
}

const char* CasThrownMessage() { return E().message; }

void CasCheckBreak() {
  // The first poll supplies the code to raise, while the second only answers yes or no and becomes
  // kCasStop.
  if (int code = CasPollPendingBreak()) CasThrow(code);
  if (CasPollSecondBreak()) CasThrow(kCasStop);
}

bool CasIsSoftCode(int code) { return code == kCasNoSolution || code == kCasDone || code >= 200; }

int CasErrorMessageNumber(int code) {
  for (const CodeRow& row : kCodeMessages)
    if (row.code == code) return row.message;
  return kMessageException;
}

char* CasErrorText(char* buffer, size_t capacity, int code) {
  if (!buffer || capacity == 0) return buffer;
  CasSetOutCount(0);  // an error text starts a fresh output
  size_t used = 0;
  buffer[0] = 0;
  // Code 4 gives message 341 followed by 353, code 18 gives 344 alone, and code 201 gives just
  // "Undefined".
  if (code < 200 && code != kCasNoSolution && code != kCasDone && code != 151)
    Append(buffer, capacity, used, CasMessageText(kMessageErrorPrefix));
  const char* literal = LiteralText(code);
  Append(buffer, capacity, used, literal ? literal : CasMessageText(CasErrorMessageNumber(code)));
  return buffer;
}

ExprNode* CasMakeError(int code) {
  ExprNode* n = CasMakeUnaryPlain(kOpError, CasIntegerFromInt(code));
  n->flags = kNodeEvaluated;
  return n;
}

// Consumes t, which is freed before the error node is built, so its memory is already released by
// then.
ExprNode* CasErrorFree1(ExprNode* t, int code) {
  CasFreeTree(t);
  return CasMakeError(code);
}

ExprNode* CasErrorFree2(ExprNode* t, ExprNode* u, int code) {
  CasFreeTree(u);
  return CasErrorFree1(t, code);
}

ExprNode* CasErrorFree3(ExprNode* t, ExprNode* u, ExprNode* v, int code) {
  CasFreeTree(v);
  return CasErrorFree2(t, u, code);
}

bool CasIsErrorNode(const ExprNode* node) { return IsError(node); }

bool CasIsErrorCode(const ExprNode* node, int code) {
  if (!IsError(node)) return false;
  for (int i = 0; i < node->argc; ++i)
    if (CodeOf(CasGetArg(node, i)) == code) return true;
  return false;
}

// Finds the first hard code, in argument order, looking inside lists, matrices and relations but
// not other operators. An error node with 18 and 9 answers 9; one with only soft codes answers 0,
// the same as no error.
int CasFindErrorCode(const ExprNode* node) {
  if (!node) return 0;
  if (IsError(node)) {
    for (int i = 0; i < node->argc; ++i) {
      const int code = CodeOf(CasGetArg(node, i));
      if (!CasIsSoftCode(code)) return code;
    }
    return 0;
  }
  if (IsContainer(node)) {
    CasDepthGuard guard;
    for (int i = 0; i < node->argc; ++i) {
      const ExprNode* arg = CasGetArg(node, i);
      // A node listed as its own argument would otherwise be searched without end.
      if (arg == node) break;
      if (const int code = CasFindErrorCode(arg)) return code;
    }
  }
  return 0;
}

// Follows first arguments only and also returns soft codes, unlike CasFindErrorCode.
int CasFirstErrorCode(const ExprNode* node) {
  while (node && IsContainer(node) && node->argc > 0) node = CasFirst(node);
  if (!node || node->op <= kOpString || node->argc <= 0) return 0;
  return CodeOf(CasFirst(node));
}

// Consumes both trees. Error nodes among the direct arguments of node are merged into err and the
// other arguments freed. A hard code then replaces the whole set: 18, 201 and 9 end as a node with
// 9 alone, while 18 and 201 both stay.
ExprNode* CasDisposeKeepErrors(ExprNode* node, ExprNode* err) {
  if (node && node->op > kOpString && node->op != kOpError) {
    while (node->argc > 0) {
      // Each argument is detached before it is merged or freed, so freeing node afterwards cannot
      // reach it again.
      ExprNode* arg = CasPopFirstArg(node);
      if (IsError(arg))
        err = CasMergeArgsUnique(err, arg);
      else
        CasFreeTree(arg);
    }
  }
  CasFreeTree(node);
  for (int i = 0; i < err->argc; ++i) {
    // Read before err is freed, because the code lives in one of its arguments.
    const int code = CodeOf(CasGetArg(err, i));
    if (!CasIsSoftCode(code)) {
      CasFreeTree(err);
      return CasMakeError(code);
    }
  }
  return err;
}

ExprNode* CasFailWithError(ExprNode* node, int code) { return CasDisposeKeepErrors(node, CasMakeError(code)); }

// On true, *node is an error node, and unless it was one already the old tree has been consumed,
// so callers must drop other pointers into it. On false the tree is unchanged.
bool CasPropagateArgError(ExprNode** node) {
  ExprNode* n = *node;
  if (!n) return false;
  if (IsError(n)) return true;
  if (n->op <= kOpString || n->argc <= 0) return false;
  // One walk over the cells: sums and products may hold thousands of arguments.
  const ExprCell* cell = n->argc >= 2 ? CasRest(n) : nullptr;
  for (const ExprNode* arg = CasFirst(n);;) {
    if (arg != n && IsError(arg)) {
      // Starts with no codes, so the result holds only what the arguments bring.
      ExprNode* empty = CasNewNode(kOpError, 0);
      empty->flags = kNodeEvaluated;
      *node = CasDisposeKeepErrors(n, empty);
      return true;
    }
    if (!cell) break;
    arg = CasCellArg(cell);
    cell = CasCellNext(cell);
  }
  return false;
}

ExprNode* CasErrorOfParts(ExprNode* a, ExprNode* b) {
  const bool ea = CasIsErrorNode(a), eb = CasIsErrorNode(b);
  // Null leaves both parts intact and still owned by the caller.
  if (!ea && !eb) return nullptr;
  if (ea && eb) return CasMergeErrors(a, b);
  CasFreeTree(ea ? b : a);
  return ea ? a : b;
}

ExprNode* CasMergeErrors(ExprNode* a, ExprNode* b) {
  // The sum is only a temporary holder that lets CasPropagateArgError do the merging; it is never
  // evaluated here. Merging 18 with 9 gives 9.
  ExprNode* pair = CasMakeBinaryPlain(kOpSum, a, b);
  if (CasPropagateArgError(&pair)) return pair;
  // Neither was an error node: not a use this function has.
  CasFreeTree(pair);
  return CasMakeError(kCasInternal);
}
