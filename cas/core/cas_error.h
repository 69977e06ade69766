// Engine errors: nested catch levels for whole-calculation failures, error
// nodes for failures of one command, and the texts of the result codes.
#pragma once

#include <cstddef>
#include <cstdint>

struct ExprNode;

// Result codes the core itself raises or returns.
enum CasCode : int {
  kCasOk = 0,
  kCasBreak = 1,
  kCasSyntax = 2,
  kCasMemory = 4,
  kCasStop = 7,
  kCasDimension = 9,
  kCasOverflow = 15,
  kCasDomain = 16,
  kCasNonReal = 17,
  kCasNoSolution = 18,
  kCasInternal = 33,          // an image or conversion the engine cannot use
  kCasWrongType = 43,
  kCasArgCount = 45,
  kCasDone = 106,
  kCasThrownText = 200,
  kCasUndefined = 201,
  kCasInfinity = 202,
  kCasIdentity = 241,
  kCasTrue = 246,
  kCasFalse = 247,
};

constexpr int kCasMaxCatchLevels = 10;

// What a raise carries from CasThrow to the guarded entry that catches it.
struct CasRaised {
  int16_t code;
};

// Opens a catch level: 4 when ten are open (nothing opened), else 0. At depth
// 0 the current decimal backend is saved. Prefer CasGuarded, which pairs the
// level with its catch.
int CasTryEnter();
// Closes a level (not below 0); CasTryReset closes all; CasTryDepth tells how many are open.
void CasTryLeave();
void CasTryReset();
int CasTryDepth();
// Closes every level above depth (for exits that are not engine raises).
void CasTryUnwindTo(int depth);

// Raises code to the innermost open level: selects the saved decimal backend,
// closes that level and unwinds to it. With no level open nothing happens: the
// unguarded-raise hook is told and CasThrow returns to its caller, which goes on.
// Every engine entry opens a level first, so that return is a fault of the path
// that forgot its guard; the default hook makes it loud where tests run.
void CasThrow(int code);

// Raises 200 after keeping the first 20 characters of text in the message
// buffer (without a terminator when longer); does not touch the backend. With
// no level open it returns as CasThrow does (the text is kept).
void CasThrowText(const char* text);

// Told of each raise that found no level open, with its code. The default hook
// writes "algebra engine: error N raised outside a guarded entry" to standard
// error, and then stops the program in builds with assertions or sanitizers (an
// assertion, so that tests and fuzzers find the missing guard) and returns in
// release builds. Tests install their own to observe it; null restores the
// default. Returns the hook it replaces (null for the default).
using CasUnguardedRaiseHook = void (*)(int code);
CasUnguardedRaiseHook CasSetUnguardedRaiseHook(CasUnguardedRaiseHook hook);

// The message buffer of the last CasThrowText (20 bytes, not terminated when full).
const char* CasThrownMessage();

// Runs body inside a new catch level. Returns 0 when it finished, the raised
// code when an engine error ended it (the level is then closed already), or 4
// when ten levels were open. The engine memory is left as the body left it.
// Any other exception closes the level and passes on.
template <class Body>
int CasGuarded(Body&& body) {
  if (int refused = CasTryEnter()) return refused;
  const int outer = CasTryDepth() - 1;
  try {
    body();
  } catch (const CasRaised& raised) {
    return raised.code;
  } catch (...) {
    CasTryUnwindTo(outer);
    throw;
  }
  CasTryLeave();
  return 0;
}

// Break point of long calculations: raises a pending break code, or 7 when the
// second poll asks to stop.
void CasCheckBreak();

// True for the soft codes (18, 106 and 200 and above), which describe a result.
bool CasIsSoftCode(int code);

// Writes the text of code ("ERROR:" prefix for codes below 200 other than 18,
// 106 and 151) into buffer (capacity bytes, terminated, cut when short) and
// returns buffer. 96 bytes always hold the English texts.
char* CasErrorText(char* buffer, size_t capacity, int code);
constexpr size_t kCasErrorTextSize = 96;

// Message number of a code's text (415 for every code without its own).
int CasErrorMessageNumber(int code);

// Error nodes (op 87, evaluated, integer arguments holding codes).
ExprNode* CasMakeError(int code);
ExprNode* CasErrorFree1(ExprNode* t, int code);
ExprNode* CasErrorFree2(ExprNode* t, ExprNode* u, int code);
ExprNode* CasErrorFree3(ExprNode* t, ExprNode* u, ExprNode* v, int code);
bool CasIsErrorNode(const ExprNode* node);
bool CasIsErrorCode(const ExprNode* node, int code);
int CasFindErrorCode(const ExprNode* node);
int CasFirstErrorCode(const ExprNode* node);
ExprNode* CasDisposeKeepErrors(ExprNode* node, ExprNode* err);
ExprNode* CasFailWithError(ExprNode* node, int code);
bool CasPropagateArgError(ExprNode** node);
// One error node from two trees of which at least one is an error node
// (both consumed): the codes merged, a hard code winning as in CasDisposeKeepErrors.
ExprNode* CasMergeErrors(ExprNode* a, ExprNode* b);
// For a value built from two parts (both consumed when one is an error node): null when
// neither is an error node, else the error (the other part freed) or both merged.
ExprNode* CasErrorOfParts(ExprNode* a, ExprNode* b);
