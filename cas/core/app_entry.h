// The application entry points: the protocol every entry follows (wrapper
// kinds and the core skeleton) and the evaluation of stored expressions at
// values of their variables. Stored expressions are images as main-memory
// variables hold them; a caller that knows how many bytes it holds passes the
// capacity, and an image whose size word claims more is refused with 33.
#pragma once

#include <cstddef>
#include <cstdint>

#include "numtext/decimal.h"

struct ExprNode;

// --- Protocol ---

// What a wrapper sets before its core, restores after it and resets on failure.
enum class CasApiKind { A, B, C, D, E, F, G };
struct CasApiProtocol {
  bool approxIfOff;     // sets the approximation switch when off and clears it after
  bool approxForced;    // sets it unconditionally and clears it after
  bool appCall;         // application-call word 1 and application evaluation around the core
  bool resetOnFailure;  // engine memory reset after a failure
  bool endCalc;         // the calculation ended after the core
  bool recallOff;       // the recall switch cleared for the core and put back
};
const CasApiProtocol& CasApiProtocolOf(CasApiKind kind);

// Runs core (returning its result) under the protocol of kind; failed tells
// from the result whether the core failed.
template <class Core, class Failed>
auto CasApiWrap(CasApiKind kind, Core&& core, Failed&& failed) -> decltype(core());

// The end of a calculation as the wrappers do it: switches cleared, names in
// use emptied.
void CasApiEndCalc();

// The core skeleton: body runs inside its own catch level with break polls on
// entry and before return. A failing code (raised or returned) is returned, or
// raised again in the enclosing level when raiseInEnclosing and one is open.
template <class Body>
int CasApiCore(Body&& body, bool raiseInEnclosing);

// The recall switch: while set, names are not replaced by their values.
bool CasGetRecallSwitch();
void CasSetRecallSwitch(bool on);

// The byte set when the last expression evaluated at a value held a factorial.
bool CasApiFactorialFlag();

// --- Evaluation at values ---

// The shared core: the stored expression's value at variable = value (the
// value tree is consumed). variable is a text, or an image when
// variableStored. Null with *status on failure.
ExprNode* CasEvalWithVarValue(const uint8_t* stored, const void* variable, ExprNode* value, bool variableStored,
                              int* status, bool exact, bool keep, bool limit);

int CasApiEvalAtReal(const uint8_t* stored, const char* variable, DecimalNumber* x, bool exact, int element,
                     size_t capacity = 0);
int CasApiEvalAtRealCore(const uint8_t* stored, const char* variable, DecimalNumber* x, bool exact, int element,
                         size_t capacity = 0);
int CasApiEvalAtToPair(const uint8_t* stored, const char* variable, DecimalNumber* x, DecimalNumber* y, bool exact);
int CasApiEvalAtToPairCore(const uint8_t* stored, const char* variable, DecimalNumber* x, DecimalNumber* y,
                           bool exact);
// The value at variable1 = x and variable2 = value2, into x.
int CasApiEvalAtXY(const uint8_t* stored, const char* variable1, const char* variable2, DecimalNumber* x,
                   const DecimalNumber* value2, bool exact);
int CasApiEvalAtXYCore(const uint8_t* stored, const char* variable1, const char* variable2, DecimalNumber* x,
                       const DecimalNumber* value2, bool exact);
int CasApiEvalAtComplex(const uint8_t* stored, const uint8_t* variable, ComplexDecimal* z);
int CasApiEvalAtComplexLimit(const uint8_t* stored, const uint8_t* variable, ComplexDecimal* z);
int CasApiEvalAtComplexCore(const uint8_t* stored, const uint8_t* variable, ComplexDecimal* z, bool limit);
// As the complex core without the limit, exactly: decimals of the value made
// fractions, logarithms simplified before the approximation.
int CasApiEvalAtComplexSimplified(const uint8_t* stored, const uint8_t* variable, ComplexDecimal* z);
// The expression evaluated with the variable kept symbolic; *count the number
// of graphs it stands for (the size of a list result).
int CasApiEvalForVar(const uint8_t* stored, const char* variable, int* count);
// Mode 0: the value into z; 1: z as a new image at *stored; 2: its real part.
int CasApiEvalStoredToNumber(const uint8_t** stored, ComplexDecimal* z, int mode);

// Reads an image into a tree: null and a size word of 2 or less give null;
// a size word above a known capacity raises 33.
ExprNode* CasApiLoad(const uint8_t* stored, size_t capacity);
// Writes a tree (consumed) as an image into new engine memory; null when it is too large.
uint8_t* CasApiStoreToEngine(ExprNode* t);

// --- Templates ---

#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_settings.h"

template <class Core, class Failed>
auto CasApiWrap(CasApiKind kind, Core&& core, Failed&& failed) -> decltype(core()) {
  const CasApiProtocol& p = CasApiProtocolOf(kind);
  const bool setApprox = p.approxForced || (p.approxIfOff && !CasGetNumericResult());
  if (setApprox) CasSetNumericResult(1);
  const bool recallWasOn = p.recallOff && CasGetRecallSwitch();
  if (recallWasOn) CasSetRecallSwitch(false);
  if (p.appCall) {
    CasSetAppCall(1);
    CasBeginAppEval();
  }
  auto result = core();
  if (p.appCall) {
    CasEndAppEval();
    CasSetAppCall(0);
  }
  if (recallWasOn) CasSetRecallSwitch(true);
  if (p.resetOnFailure && failed(result)) CasMemoryReset();
  if (setApprox) CasSetNumericResult(0);
  if (p.endCalc) CasApiEndCalc();
  return result;
}

template <class Body>
int CasApiCore(Body&& body, bool raiseInEnclosing) {
  const bool enclosing = CasTryDepth() > 0;
  int result = 0;
  int code = CasGuarded([&] {
    CasCheckBreak();
    result = body();
    CasCheckBreak();
  });
  if (code == 0) code = result;
  if (code != 0 && raiseInEnclosing && enclosing) CasThrow(code);
  return code;
}
