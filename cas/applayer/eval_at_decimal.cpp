// Evaluation at a value through the engine.
#include "cas/applayer/eval_at_decimal.h"

#include <cstring>

#include "cas/applayer/heap_services.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_ops.h"
#include "cas/core/decimal_results.h"
#include "cas/core/evaluator.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "numtext/decimal_arith.h"
#include "storage/mcs_image.h"
#include "storage/setup_flags.h"

namespace {

// Wraps an engine code as an error value, so a failure travels in the same type as a number.
DecimalNumber ErrorValue(uint16_t code) {
  DecimalNumber d{};
  BcdSetError(code, &d);
  return d;
}

// The number a finished result stands for, and the status of one that is none.
DecimalNumber Answer(ExprNode* t, int* status) {
  DecimalNumber value{};
  // Asks the converter for the code of a result that is no plain number. The converter also gets
  // value to fill, and the error branch below returns what it left there.
  auto statusOf = [&] {
    int code = CasNodeToDecimalOrList(&t, &value, nullptr, nullptr);
    return code == kCasUndefined ? 14 : code;
  };
  // Taken only when the caller gave a status. Without one, an error node falls through the tests
  // below and comes back as Undefined.
  if (t->op == kOpError && status) {
    *status = statusOf();
    return value;
  }
  // A negative result can stand as a negate node over a decimal leaf: for -2.5 the leaf 2.5 is
  // read and its sign turned here.
  if (t->op == kOpNegate && CasFirst(t) && CasFirst(t)->op == kOpDecimal) {
    value = CasLeafDecimal(CasFirst(t));
    BcdNegate(&value);
    return value;
  }
  if (t->op == kOpDecimal) return CasLeafDecimal(t);
  if (CasIsPlusInfinity(t)) return BcdSetPlusInfinity(&value), value;
  if (CasIsMinusInfinity(t)) return BcdSetMinusInfinity(&value), value;
  if (status) *status = statusOf();
  BcdSetUndefined(&value);
  return value;
}

}  // namespace

DecimalNumber CasEvalAtDecimal(const CasHeapTree* expression, const CasHeapTree* variable, const DecimalNumber& value,
                               int* status) {
  if (status) *status = 0;
  if (!expression || !variable) return ErrorValue(kCasMemory);
  // A decimal leaf has the same value wherever the variable stands, so its 12 payload bytes are
  // copied out and the engine is not entered.
  if (CasHeapRootOp(expression) == kOpDecimal) {
    DecimalNumber d;
    std::memcpy(&d, CasHeapRoot(expression)->payload, 12);
    return d;
  }
  DecimalNumber result{};
  int code = 0;
  CasGuardedHeapFrame(
      [&]() -> ExprNode* {
        CasSetBusy();
        ExprNode* t = CasTreeFromHeap(expression);
        ExprNode* var = CasTreeFromHeap(variable);
        ExprNode* v = CasDecimalNode(value);
        CasSetAppCall(1);
        if (CasGetAngleUnit() != 1) t = CasConvertTrigArgs(t);
        t = CasSubstituteAndReeval(t, var, v);
        // With the evaluated marks cleared, CasEval works through the substituted tree again
        // instead of taking it as done.
        CasClearEvaluated(t);
        t = CasEval(t);
        // The evaluation may bring the variable in again (stored functions).
        t = CasSubstituteAndReeval(t, var, v);
        CasSetAppCall(0);
        t = CasApproxHandheld(t);
        result = Answer(t, status);
        CasFreeTree(t);
        // The number leaves through the captured result, so there is no tree to hand back to the
        // heap.
        return nullptr;
      },
      CasHeapAllocate, &code);
  if (code) {
    // A failure can leave the frame before its own reset, so the application-call flag is cleared
    // here too. The real code goes only to status; the returned value is error 4 whatever went
    // wrong.
    CasSetAppCall(0);
    if (status) *status = code;
    return ErrorValue(kCasMemory);
  }
  return result;
}

CasAtValueSettings::CasAtValueSettings(bool realOnly)
    : realOnly_(realOnly), complexWasAllowed_(realOnly && CasGetComplexAllowed()), format_(StupGetFlag(3)) {
  // Saved before the first setting is written and restored after the last is put back, so that the
  // writes in between leave no trace in the change bits.
  McsSaveChangeBits(changeBits_);
  if (complexWasAllowed_) CasSetComplexAllowed(0);
  if (realOnly_) StupSetFlag(3, 1);
  // Notes whether the switch was off, so that the destructor clears it only when this object set
  // it. A nested object then leaves the outer one's setting alone.
  setApprox_ = CasGetNumericResult() == 0;
  if (setApprox_) CasSetNumericResult(1);
}

CasAtValueSettings::~CasAtValueSettings() {
  if (setApprox_) CasSetNumericResult(0);
  if (realOnly_) StupSetFlag(3, format_);
  if (complexWasAllowed_) CasSetComplexAllowed(1);
  McsRestoreChangeBits(changeBits_);
}

DecimalNumber CasEvalAtDecimalGuarded(const CasHeapTree* expression, const CasHeapTree* variable,
                                      const DecimalNumber& value, bool realOnly, int* status) {
  // Needs to be a named local: the settings hold until the evaluation has returned, and the
  // destructor then puts them back.
  CasAtValueSettings settings(realOnly);
  return CasEvalAtDecimal(expression, variable, value, status);
}

DecimalNumber CasEvalAtDecimalNoCode(const CasHeapTree* expression, const CasHeapTree* variable,
                                     const DecimalNumber& value) {
  return CasEvalAtDecimal(expression, variable, value, nullptr);
}

DecimalNumber CasEvalAtDecimalGuardedNoCode(const CasHeapTree* expression, const CasHeapTree* variable,
                                            const DecimalNumber& value, bool realOnly) {
  return CasEvalAtDecimalGuarded(expression, variable, value, realOnly, nullptr);
}
