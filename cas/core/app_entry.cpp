// The entry protocol and evaluation at values.
#include "cas/core/app_entry.h"

#include <cstring>
#include <vector>

#include "cas/algebra/simplify.h"
#include "cas/calculus/limits/limits.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_ops.h"
#include "cas/core/decimal_results.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/result_finish.h"
#include "cas/core/stored_expr.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "cas/core/variables.h"
#include "numtext/decimal_round.h"
#include "numtext/tokens.h"
#include "storage/setup_flags.h"

namespace {

// Evaluates stored expressions at decimal values and hands the results back as decimals or integer
// codes, 0 meaning success. A public entry wraps its core in a protocol from the table; the core
// loads the tree, binds the variable, evaluates, then approximates and finishes the result before
// converting it. The cores that work at one value share CasEvalWithVarValue, which also sets the
// factorial flag in g_entry, so that flag means something only after it has run. Variable names
// are locked during the work and have to be unlocked on the way out.
constexpr int kOpSignum = 15;
constexpr int kOpLn = 19;
constexpr int kOpLog = 20;
constexpr int kOpSolve = 66;
constexpr int kOpLU = 162;
constexpr int kOpQR = 163;
constexpr int kOpFinCalc = 239;

//                                    approxIfOff approxForced appCall resetOnFailure endCalc recallOff
constexpr CasApiProtocol kProtocols[] = {
    /* A */ {true, false, true, true, true, false},
    /* B */ {true, false, false, true, true, false},
    /* C */ {false, false, false, true, true, false},
    /* D */ {false, false, false, true, false, false},
    /* E */ {false, true, false, true, true, false},
    /* F */ {false, false, false, false, false, true},
    /* G */ {false, false, false, false, false, false},
};

// The factorial flag belongs to the expression last loaded by CasEvalWithVarValue; cores read it
// to answer a failed evaluation with an undefined value instead of an error code.
struct EntryState {
  bool recall = false;
  bool factorial = false;
};
EntryState g_entry;

// The partner names of a graph variable.
int PartnersOf(const char* variable, const char* out[2]) {
  // Only as many entries of out are written as the return value says, so the caller must not read
  // further. They point to string literals and stay valid after the call.
  if (std::strcmp(variable, "t") == 0) {
    out[0] = "xt", out[1] = "yt";
    return 2;
  }
  if (std::strcmp(variable, "x") == 0) return out[0] = "y", 1;
  if (std::strcmp(variable, "y") == 0) return out[0] = "x", 1;
  if (std::strcmp(variable, "\xED\x6E") == 0) return out[0] = "r", 1;
  return 0;
}

// A relation without a value is false; any other expression is the undefined leaf.
ExprNode* Undefined(bool relation) { return CasNewNode(relation ? kOpFalse : kOpUndefinedName, 0); }

// Substitutes value for variable, clears the evaluated flags, evaluates and substitutes again.
ExprNode* SubstituteEvaluate(ExprNode* t, const ExprNode* variable, const ExprNode* value) {
  // The flags must go because nodes marked as evaluated now hold a new value. The second
  // substitution catches occurrences of the variable that evaluation itself brought in.
  CasSubstitute(&t, variable, value, true);
  CasClearEvaluated(t);
  t = CasEval(t);
  CasSubstitute(&t, variable, value, true);
  return t;
}

bool HoldsName(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpName; });
}

// Only names locked here are recorded, so the caller undoes its own locks and leaves earlier ones
// alone. The list borrows the name nodes, which must therefore outlive the unlocking.
void LockIfFree(const ExprNode* name, std::vector<const ExprNode*>& locked) {
  if (CasVarNameFree(name)) {
    CasLockVarName(name);
    locked.push_back(name);
  }
}

// A failure always leaves *code non-zero, even when the conversion gave null without a code, so
// callers need to test the code only.
ExprNode* ValueNode(const DecimalNumber& x, bool exact, int* code) {
  *code = 0;
  ExprNode* node = CasNodeFromDecimalValue(x, nullptr, code);
  if (*code || !node) {
    if (*code == 0 || *code == 31) *code = kCasInternal;
    return nullptr;
  }
  return exact ? CasPrepareDecimalInput(node) : node;
}

void SetUndefined(DecimalNumber* d) { BcdSetUndefined(d); }

}  // namespace

// The kind is used directly as the row number, so the table must keep the order of the enum.
const CasApiProtocol& CasApiProtocolOf(CasApiKind kind) { return kProtocols[static_cast<int>(kind)]; }

void CasApiEndCalc() {
  CasEndCalc();
  CasSetRecallSwitch(false);
  CasVarLockClear();
}

bool CasGetRecallSwitch() { return g_entry.recall; }
void CasSetRecallSwitch(bool on) { g_entry.recall = on; }
bool CasApiFactorialFlag() { return g_entry.factorial; }

namespace {

// The argument count a node of op must have, -1 for any.
int FixedArity(int op) {
  switch (op) {
    case kOpFraction: case kOpComplex: case kOpPower: case kOpSubtract: case kOpDivide: return 2;
    case kOpNegate: case kOpSqrt: case kOpParens: return 1;
    default: return -1;
  }
}

// A tree read from outside: every argument present, the counts the ops need.
bool WellShaped(const ExprNode* t) {
  // Searches for the first damaged node and negates the answer. Ops up to kOpString are passed
  // over without a look at their argument count.
  return !CasFindNode(t, [](const ExprNode* n) {
    if (n->op <= kOpString) return false;
    const int arity = FixedArity(n->op);
    if (arity >= 0 && n->argc != arity) return true;
    int count = 0;
    bool missing = false;
    CasForEachArg(n, [&](const ExprNode* a) {
      ++count;
      missing = missing || !a;
    });
    // A negative argc counts as no arguments, so such a node passes as long as none is found in
    // it.
    return missing || count != (n->argc > 0 ? n->argc : 0);
  });
}

}  // namespace

ExprNode* CasApiLoad(const uint8_t* stored, size_t capacity) {
  if (!stored) return nullptr;
  // Each refusal returns null too, for a raise with no catch level open.
  if (capacity != 0 && capacity < 2) return CasThrow(kCasBadStoredExpr), nullptr;
  // A capacity of 0 means the buffer length is unknown and the size word is taken as it is.
  // Otherwise the stated size must fit: a word of 40 in a 32-byte buffer raises kCasBadStoredExpr.
  const uint16_t size = CasStoredSizeWord(stored);
  if (capacity != 0 && size > capacity) return CasThrow(kCasBadStoredExpr), nullptr;
  // A size of 2 covers just the size word itself, so there is no expression; this gives null
  // without raising an error.
  if (size <= 2) return nullptr;
  ExprNode* t = CasLoadStoredExpr(stored);
  if (!WellShaped(t)) return CasThrow(kCasBadStoredExpr), nullptr;
  return t;
}

uint8_t* CasApiStoreToEngine(ExprNode* t) {
  const int size = CasStoredExprSize(t);
  if (size <= 0) return nullptr;
  auto* image = static_cast<uint8_t*>(CasAlloc(static_cast<size_t>(size)));
  // Zeroed first, so that bytes CasStoreExpr may leave unwritten have a defined value.
  std::memset(image, 0, static_cast<size_t>(size));
  CasStoreExpr(&t, image, size);
  return image;
}

// variable points to a stored expression when variableStored is set, else to a text of at most 8
// characters. A null result has its code in *status, except for a null stored, which leaves 0
// there; callers test that beforehand. A result that is not null may still be an error node, left
// for the finishing step to report.
ExprNode* CasEvalWithVarValue(const uint8_t* stored, const void* variable, ExprNode* value, bool variableStored,
                              int* status, bool exact, bool keep, bool limit) {
  *status = 0;
  CasCheckBreak();
  if (!stored) return nullptr;
  g_entry.factorial = false;
  ExprNode* t = CasApiLoad(stored, 0);
  if (!t) {
    *status = kCasSyntax;
    return nullptr;
  }
  // Both facts are taken from the tree as loaded, since peeling conditions and evaluating will
  // change it.
  const bool relation = CasIsRelation(t);
  g_entry.factorial = CasContainsOp(t, kOpFactorial);

  // 2. The variable as a tree.
  ExprNode* var = nullptr;
  const char* varText = nullptr;
  if (variableStored) {
    var = CasApiLoad(static_cast<const uint8_t*>(variable), 0);
  } else {
    varText = static_cast<const char*>(variable);
    if (!varText || std::strlen(varText) > 8) {
      *status = 39;
      return nullptr;
    }
    var = CasNameNode(varText);
  }
  if (!var) {
    *status = kCasSyntax;
    return nullptr;
  }

  // 3. Angles, and the exact form of typed decimals.
  const bool appEval = CasInAppEval();
  // App evaluation is suspended just for the angle conversion here; appEval remembers the mode for
  // the later switches and for finish.
  CasEndAppEval();
  t = CasConvertTrigArgs(t);
  if (appEval) CasBeginAppEval();
  if (exact) t = CasPrepareDecimalInput(t);

  std::vector<const ExprNode*> locked;
  std::vector<ExprNode*> partners;
  ExprNode* partnerConditions = nullptr;
  ExprNode* deferred = nullptr;
  bool approximateValue = false;
  // Every return from here on has to pass through finish; a plain return would leave names locked
  // and app evaluation possibly switched off.
  auto finish = [&](ExprNode* result) {
    for (const ExprNode* name : locked) CasUnlockVarName(name);
    if (appEval) CasBeginAppEval();
    return result;
  };

  // 4. With conditions.
  if (t->op == kOpWith || (t->op == kOpList && CasContainsOp(t, kOpWith))) {
    // A condition buried in a list has no outer chain that the loop below could peel, so the whole
    // list is refused.
    if (t->op == kOpList) return *status = kCasSyntax, finish(nullptr);
    // Conditions are tested on exact numbers even in approximate work, so a value of 0.5 takes
    // part as a fraction. approximateValue has the value turned back into a decimal before the
    // main substitution.
    if (!exact) {
      t = CasPrepareDecimalInput(t);
      value = CasPrepareDecimalInput(value);
      approximateValue = true;
    }
    if (var->op == kOpName && varText && CasIsReservedName(varText)) return *status = 35, finish(nullptr);
    LockIfFree(var, locked);
    if (varText) {
      const char* names[2];
      const int n = PartnersOf(varText, names);
      for (int k = 0; k < n; ++k) {
        // The partners must stay unknowns while the conditions are evaluated, since their value is
        // the result, which is not there yet.
        partners.push_back(CasNameNode(names[k]));
        LockIfFree(partners.back(), locked);
      }
    }
    int conditions = 0;
    // Conditions are peeled from the outermost inwards, and what remains in t is the bare
    // expression. Four are accepted; a fifth ends in a syntax error.
    while (t->op == kOpWith && t->argc == 2) {
      if (++conditions > 4) return *status = kCasSyntax, finish(nullptr);
      ExprNode* condition = CasGetArg(t, 1);
      // Only a damaged stored expression holds a relation without both sides.
      if (CasIsRelation(condition) && (condition->argc != 2 || !CasFirst(condition) || !CasGetArg(condition, 1)))
        return *status = kCasSyntax, finish(nullptr);
      // A condition must be a single relation or a logical combination. A chained one such as 0 <
      // x < 1 has a relation as its left side and is refused.
      if ((CasIsRelation(condition) && CasIsRelation(CasFirst(condition))) ||
          (!CasIsRelation(condition) && !CasIsLogicOp(condition)))
        return *status = kCasSyntax, finish(nullptr);
      // The value goes into a copy, because an undecided condition is kept below in its original
      // form, with the variable still open.
      ExprNode* checked = CasCopyTree(condition);
      CasSubstitute(&checked, var, value, true);
      checked = CasEval(checked);
      CasPropagateArgError(&checked);
      // One failed condition settles the result, so the remaining ones are not looked at.
      if (CasIsErrorCode(checked, kCasNoSolution) || CasIsErrorCode(checked, kCasFalse) || checked->op == kOpFalse) {
        return finish(Undefined(relation));
      }
      if (CasIsErrorNode(checked) && !CasIsErrorCode(checked, kCasTrue)) {
        *status = CasFindErrorCode(checked);
        if (!*status) *status = CasFirstErrorCode(checked);
        return finish(nullptr);
      }
      // Here the condition is neither true nor false. With variable x at 2, y > x becomes y > 2:
      // one side is the partner y, so it waits for the result. One that still holds some other
      // name is deferred to step 5, and one without any name is dropped.
      if (!CasIsErrorCode(checked, kCasTrue) && checked->op != kOpTrue) {
        bool partnerSide = false;
        for (ExprNode* p : partners)
          if (checked->argc == 2 && (CasTreesEqual(CasFirst(checked), p) || CasTreesEqual(CasGetArg(checked, 1), p)))
            partnerSide = true;
        ExprNode*& into = partnerSide ? partnerConditions : deferred;
        if (partnerSide || HoldsName(checked)) {
          if (!into) into = CasNewNode(kOpList, 0);
          CasAppendArg(into, CasCopyTree(condition));
        }
      }
      CasFreeTree(checked);
      // condition points into t and dies with this argument, so everything needed from it has been
      // copied by now.
      CasFreeTree(CasPopLastArg(t));
      t = CasTakeFirstArg(t);
    }
  }

  // 5. Numeric work from here to step 9.
  if (appEval) {
    CasEndAppEval();
    CasSetHeavyCommand(1);
  }
  if (deferred) {
    // Calls are evaluated first so that the names inside a function's body are in the tree when
    // the conditions are applied.
    if (CasContainsOp(t, kOpCall)) t = CasEval(t);
    for (int k = 0; k < deferred->argc; ++k) t = CasEvalDispatch(CasMakeBinary(kOpWith, t, CasCopyTree(CasGetArg(deferred, k))));
    // A trial run on a copy shows whether the conditions fixed every name. For x + a with a = 3 at
    // x = 2 it gives 5 and the work goes on; if a is left over, the call ends with code 65.
    ExprNode* check = SubstituteEvaluate(CasCopyTree(t), var, value);
    const bool open = HoldsName(check);
    CasFreeTree(check);
    if (open) return *status = 65, finish(nullptr);
  }
  if (approximateValue) value = CasApprox(value);

  // 6. Substitution and evaluation.
  ExprNode* kept = keep ? CasCopyTree(t) : nullptr;
  // Elements are evaluated one by one so that a non-real element becomes undefined by itself and
  // the others keep their values.
  if (!keep && t->op == kOpList) {
    CasMapArgSlots(t, [&](ExprNode* element) {
      element = SubstituteEvaluate(element, var, value);
      CasPropagateArgError(&element);
      if (CasIsErrorCode(element, kCasNonReal)) {
        CasFreeTree(element);
        return static_cast<ExprNode*>(CasNewNode(kOpUndefinedName, 0));
      }
      return element;
    });
  } else {
    LockIfFree(var, locked);
    t = SubstituteEvaluate(t, var, value);
  }

  // 7. A removable singularity through the limit at the value.
  if (limit && keep && (CasIsErrorCode(t, kCasUndefined) || t->op == kOpInfinity)) {
    bool give = true;
    if (StupGetFlag(3) == 2) {
      // The probe evaluates again with complex results switched off. If that is non-real, the
      // point has no real value, so the result is set to undefined and no limit is sought.
      CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> real(0);
      ExprNode* probe = SubstituteEvaluate(CasCopyTree(kept), var, value);
      if (CasIsErrorCode(probe, kCasNonReal)) {
        CasFreeTree(t);
        t = CasMakeError(kCasUndefined);
        give = false;
      }
    }
    if (give) {
      LockIfFree(var, locked);
      ExprNode* lim = CasMakeBinary(kOpLim, CasCopyTree(kept), CasCopyTree(var));
      CasAppendArg(lim, CasCopyTree(value));
      // In real mode a two-sided limit could run through points where the expression is not real,
      // as with x·ln(x) at 0. A fourth argument of minus one or one then restricts it to one side.
      if (!CasGetComplexAllowed() && CasLeavesRealDomain(kept, var, value, 0))
        CasAppendArg(lim, CasLeavesRealDomain(kept, var, value, 1) ? CasMakeMinusOne() : CasMakeOne());
      ExprNode* found = CasLimitInMode7(lim);
      // An error or a limit returned unevaluated is ignored, and t keeps the undefined or infinite
      // result.
      if (found && !CasIsErrorNode(found) && found->op != kOpLim) t = found;
    }
  }

  // 8. Errors among the result's arguments.
  if (appEval) CasBeginAppEval();
  // The shape is checked again after evaluation, since the code below and the callers walk the
  // arguments without testing them for null.
  if (!t || !WellShaped(t)) return *status = kCasSyntax, finish(nullptr);
  if (t->op == kOpList)
    CasMapArgSlots(t, [](ExprNode* e) {
      CasPropagateArgError(&e);
      return e;
    });
  else
    CasPropagateArgError(&t);
  if (CasIsErrorCode(t, kCasNoSolution)) t = Undefined(relation);

  // 9. Conditions on the partner variables, given the result.
  if (partnerConditions && !partners.empty()) {
    if (appEval) {
      CasEndAppEval();
      CasSetHeavyCommand(1);
    }
    for (size_t k = 0; k < partners.size() && k < 2; ++k) {
      // The result takes the partner's place: with the condition y > 0 and a result of -1, the
      // test -1 > 0 fails and the result turns undefined. The error of one list element is lifted
      // to the list, so a single failing condition is enough.
      ExprNode* checked = SubstituteEvaluate(CasCopyTree(partnerConditions), partners[k], t);
      CasPropagateArgError(&checked);
      if (CasIsErrorCode(checked, kCasNoSolution) || CasIsErrorCode(checked, kCasFalse)) t = Undefined(relation);
    }
    if (appEval) CasBeginAppEval();
  }
  return finish(t);
}

namespace {

// Steps 4 and 5 of the real cores: approximation, the matrix test and the finishing.
int ApproximateAndFinish(ExprNode** t) {
  *t = CasApprox(*t);
  // Tested before finishing, so a matrix with lists as elements is reported as a wrong type. *t
  // has been replaced by then, whatever code comes back.
  if (CasMatrixHasListElement(*t)) return kCasWrongType;
  int16_t code = 0;
  *t = CasFinishResult(*t, &code);
  return code;
}

}  // namespace

int CasApiEvalAtRealCore(const uint8_t* stored, const char* variable, DecimalNumber* x, bool exact, int element,
                         size_t capacity) {
  return CasApiCore(
      [&]() -> int {
        if (!stored) return kCasSyntax;
        // This load serves only to check the size against the capacity and is thrown away;
        // CasEvalWithVarValue loads again with capacity 0, which skips that check.
        if (capacity) CasFreeTree(CasApiLoad(stored, capacity));
        int code = 0;
        ExprNode* value = ValueNode(*x, exact, &code);
        if (code) return code;
        int status = 0;
        ExprNode* t = CasEvalWithVarValue(stored, variable, value, false, &status, exact, false, false);
        if (!t) return status;
        if ((code = ApproximateAndFinish(&t))) {
          // With a factorial in the expression, a failure counts as a point without a value: x
          // becomes undefined and the call succeeds.
          if (!g_entry.factorial) return code;
          SetUndefined(x);
          return 0;
        }
        if (t->op == kOpString || t->op == kOpMatrix) return kCasWrongType;
        if (t->op == kOpList) {
          // element counts from 1, so 2 picks the second entry and a number beyond the length is a
          // dimension error. With 0 a list of one is unwrapped and a longer one goes on as a list.
          // For other results element has no effect.
          if (element == 0 && t->argc == 1) {
            t = CasTakeFirstArg(t);
          } else if (element > 0) {
            if (t->argc < element) return kCasDimension;
            t = CasCopyTree(CasGetArg(t, element - 1));
          }
        }
        // The name field is zero-padded to eight bytes and has no terminator at full length. The
        // copy fits because CasEvalWithVarValue has refused longer names already.
        uint8_t name[8] = {};
        std::memcpy(name, variable, std::strlen(variable));
        return CasNodeToDecimalOrList(&t, x, name, nullptr);
      },
      true);
}

int CasApiEvalAtReal(const uint8_t* stored, const char* variable, DecimalNumber* x, bool exact, int element,
                     size_t capacity) {
  return CasApiWrap(
      CasApiKind::A, [&] { return CasApiEvalAtRealCore(stored, variable, x, exact, element, capacity); },
      [](int code) { return code != 0; });
}

int CasApiEvalAtToPairCore(const uint8_t* stored, const char* variable, DecimalNumber* x, DecimalNumber* y,
                           bool exact) {
  return CasApiCore(
      [&]() -> int {
        if (!stored) return kCasSyntax;
        int code = 0;
        ExprNode* value = ValueNode(*x, exact, &code);
        if (code) return code;
        int status = 0;
        ExprNode* t = CasEvalWithVarValue(stored, variable, value, false, &status, exact, false, false);
        if (!t) return status;
        if ((code = ApproximateAndFinish(&t))) return code;
        if (t->op == kOpString || t->op == kOpMatrix) return kCasWrongType;
        if (t->op == kOpList) {
          // The two entries become x and y. x also carried the input, which was turned into a tree
          // before, so it can be overwritten here.
          if (t->argc != 2) return kCasDimension;
          uint8_t name[8] = {};
          std::memcpy(name, variable, std::strlen(variable));
          ExprNode* first = CasCopyTree(CasGetArg(t, 0));
          ExprNode* second = CasCopyTree(CasGetArg(t, 1));
          if (CasNodeToDecimalOrList(&first, x, name, nullptr) != 0) SetUndefined(x);
          const int last = CasNodeToDecimalOrList(&second, y, name, nullptr);
          if (last != 0) SetUndefined(y);
          // The return code is that of the second entry; a first entry that cannot be converted
          // shows only as an undefined x.
          return last;
        }
        // A single value without a finite meaning makes both coordinates undefined and still
        // succeeds; any other single value is a wrong type.
        if (CasIsUnsignedInfinity(t) || CasIsErrorNode(t) || t->op == kOpUndefinedName) {
          SetUndefined(x);
          SetUndefined(y);
          return 0;
        }
        return kCasWrongType;
      },
      true);
}

int CasApiEvalAtToPair(const uint8_t* stored, const char* variable, DecimalNumber* x, DecimalNumber* y, bool exact) {
  return CasApiWrap(
      CasApiKind::A, [&] { return CasApiEvalAtToPairCore(stored, variable, x, y, exact); },
      [](int code) { return code != 0; });
}

namespace {

int ComplexCore(const uint8_t* stored, const uint8_t* variable, ComplexDecimal* z, bool limit, bool simplified) {
  if (!stored) return kCasSyntax;
  // The setting is switched back below only if this call switched it on, so a caller that already
  // had it keeps it.
  const bool setApprox = !CasGetNumericResult();
  if (setApprox) CasSetNumericResult(1);
  // A solver evaluates thousands of times within one calculation: every
  // tree of this evaluation is given back once the value is in z.
  CasMemoryScope trees;
  const int code = CasApiCore(
      [&]() -> int {
        int code = 0;
        ExprNode* value = CasNodeFromDecimalValue(z->re, nullptr, &code);
        if (code || !value) return code ? code : kCasInternal;
        // A zero imaginary part is left out, so 2 + 0i is evaluated as the real number 2; it is
        // also ignored when the real part is not finite.
        if (BcdClassify(&z->re) == kDecimalFinite && !CasBcdIsZero(z->im)) {
          ExprNode* im = CasNodeFromDecimalValue(z->im, nullptr, &code);
          if (code || !im) return code ? code : kCasInternal;
          value = CasMakeBinaryNumeric(kOpComplex, value, im);
        }
        if (simplified) value = CasDecimalsToFractions(value);
        int status = 0;
        // keep is set here, so a list is evaluated as a whole and a copy is at hand for the limit.
        ExprNode* t = CasEvalWithVarValue(stored, variable, value, true, &status, simplified, true, limit);
        if (!t) return status;
        if (simplified && CasContainsOp2(t, kOpLn, kOpLog)) t = CasSimplifyCore(t);
        if ((code = ApproximateAndFinish(&t))) {
          // Unlike in the real cores, a non-real outcome also counts as undefined here, with or
          // without a factorial.
          if (!g_entry.factorial && code != kCasNonReal) return code;
          BcdSetUndefined(&z->re);
          BcdSetZero(&z->im);
          return 0;
        }
        code = CasNodeToComplexDecimal(t, z);
        // A leftover name means the expression is not numeric at all, so its code is returned even
        // when a factorial is present.
        if (code && g_entry.factorial && !HoldsName(t)) {
          BcdSetUndefined(&z->re);
          BcdSetZero(&z->im);
          return 0;
        }
        return code;
      },
      false);
  if (setApprox) CasSetNumericResult(0);
  // The code is also written into the real part, so it travels with the value itself.
  if (code) BcdSetError(static_cast<uint16_t>(code), &z->re);
  return code;
}

}  // namespace

int CasApiEvalAtComplexCore(const uint8_t* stored, const uint8_t* variable, ComplexDecimal* z, bool limit) {
  return ComplexCore(stored, variable, z, limit, false);
}

int CasApiEvalAtComplexSimplified(const uint8_t* stored, const uint8_t* variable, ComplexDecimal* z) {
  return ComplexCore(stored, variable, z, false, true);
}

int CasApiEvalAtXYCore(const uint8_t* stored, const char* variable1, const char* variable2, DecimalNumber* x,
                       const DecimalNumber* value2, bool exact) {
  return CasApiCore(
      [&]() -> int {
        if (!stored) return kCasMemory;
        for (const char* v : {variable1, variable2}) {
          if (!v || std::strlen(v) > 8) return 39;
          char token[16];
          if (NameToTokenText(v, token)) return 35;
        }
        ExprNode* t = CasApiLoad(stored, 0);
        if (!t) return kCasSyntax;
        // Refused before any evaluation, and tested again at the end because evaluation can
        // produce these types too.
        if (t->op == kOpString || t->op == kOpList || t->op == kOpMatrix) return kCasWrongType;
        ExprNode* name1 = CasNameNode(variable1);
        ExprNode* name2 = CasNameNode(variable2);
        std::vector<const ExprNode*> locked;
        LockIfFree(name1, locked);
        LockIfFree(name2, locked);
        const bool appEval = CasInAppEval();
        CasEndAppEval();
        t = CasConvertTrigArgs(t);
        int code = 0;
        ExprNode* v1 = ValueNode(*x, exact, &code);
        if (code) return code;
        ExprNode* v2 = ValueNode(*value2, exact, &code);
        if (code) return code;
        // A: variable 1 given; B: variable 2 given. When B vanishes, variable 2 goes into A, else variable 1 into B.
        ExprNode* a = CasCopyTree(t);
        CasSubstitute(&a, name1, v1, false);
        ExprNode* b = t;
        CasSubstitute(&b, name2, v2, false);
        CasClearEvaluated(a);
        CasClearEvaluated(b);
        // CasEval consumes the trees it is given, so the copies preserve the half-substituted
        // forms for the final evaluation.
        ExprNode* keptA = CasCopyTree(a);
        ExprNode* keptB = CasCopyTree(b);
        a = CasEval(a);
        b = CasEval(b);
        // Both branches end with the two values in place and differ in the order of substitution.
        // For x·y with y = 0, b vanishes, so the form that already holds x receives y.
        if (CasIsZero(b)) {
          CasSubstitute(&keptA, name2, v2, true);
          t = keptA;
        } else {
          CasSubstitute(&keptB, name1, v1, true);
          t = keptB;
        }
        // Closes the calculation of the trial evaluations before the final one starts. The flags
        // are then cleared because t has just received another value.
        CasApiEndCalc();
        CasClearEvaluated(t);
        t = CasEval(t);
        if (appEval) CasBeginAppEval();
        for (const ExprNode* name : locked) CasUnlockVarName(name);
        if ((code = ApproximateAndFinish(&t))) return code;
        if (t->op == kOpString || t->op == kOpList || t->op == kOpMatrix) return kCasWrongType;
        uint8_t n1[8] = {}, n2[8] = {};
        std::memcpy(n1, variable1, std::strlen(variable1));
        std::memcpy(n2, variable2, std::strlen(variable2));
        return CasNodeToDecimalOrList(&t, x, n1, n2);
      },
      true);
}

int CasApiEvalAtXY(const uint8_t* stored, const char* variable1, const char* variable2, DecimalNumber* x,
                   const DecimalNumber* value2, bool exact) {
  return CasApiWrap(
      CasApiKind::A, [&] { return CasApiEvalAtXYCore(stored, variable1, variable2, x, value2, exact); },
      [](int code) { return code != 0; });
}

int CasApiEvalForVar(const uint8_t* stored, const char* variable, int* count) {
  *count = 0;
  if (!stored) return kCasMemory;
  ExprNode* result = nullptr;
  const int code = CasApiCore(
      [&]() -> int {
        // The variable gets no value here: the expression is evaluated with the name locked, and
        // only the size of the result is reported.
        CasResetSession();
        ExprNode* t = CasApiLoad(stored, 0);
        if (!t) return kCasSyntax;
        if (!variable || std::strlen(variable) > 8) return 39;
        char token[16];
        if (NameToTokenText(variable, token)) return 35;
        ExprNode* name = CasNameNode(variable);
        std::vector<const ExprNode*> locked;
        LockIfFree(name, locked);
        // A solve is accepted as the outermost command, but not nested in something else while the
        // symbolic block is on.
        if (CasContainsOp2(t, kOpLU, kOpQR) ||
            (CasGetSymbolicBlock() && t->op != kOpSolve && CasContainsOp(t, kOpSolve))) {
          CasMemoryReset();
          return kCasSyntax;
        }
        CasBeginAppEval();
        t = CasEval(t);
        CasEndAppEval();
        for (const ExprNode* n : locked) CasUnlockVarName(n);
        CasApiEndCalc();
        if (CasMatrixHasListElement(t)) return CasMemoryReset(), 8;
        if (!CasGetComplexAllowed() && CasHasNonRealPart(t)) t = CasFailWithError(t, kCasNonReal);
        int16_t finished = 0;
        t = CasFinishResult(t, &finished);
        if (finished) return CasMemoryReset(), finished;
        result = t;
        return 0;
      },
      false);
  // A failure may have cut the evaluation short before app evaluation was switched off, so that is
  // done here again.
  if (code) {
    CasEndAppEval();
    CasMemoryReset();
    return code;
  }
  // The count is the length of the longest inner list: rows of 3 and 5 entries give 5. A result
  // that is neither this nor a list leaves the count at 0.
  if (result->op == kOpFinCalc && result->argc >= 3 && CasGetArg(result, 2)->op == kOpList) {
    CasForEachArg(CasGetArg(result, 2), [&](const ExprNode* e) {
      if (e->op == kOpList && e->argc > *count) *count = e->argc;
    });
  } else if (result->op == kOpList) {
    if (result->argc == 0) return kCasDimension;
    *count = result->argc;
  }
  CasFreeTree(result);
  return 0;
}

int CasApiEvalAtComplex(const uint8_t* stored, const uint8_t* variable, ComplexDecimal* z) {
  // Kind G has all protocol flags off, unlike kind A used by the real entries.
  return CasApiWrap(CasApiKind::G, [&] { return CasApiEvalAtComplexCore(stored, variable, z, false); },
                    [](int code) { return code != 0; });
}

int CasApiEvalAtComplexLimit(const uint8_t* stored, const uint8_t* variable, ComplexDecimal* z) {
  return CasApiWrap(CasApiKind::G, [&] { return CasApiEvalAtComplexCore(stored, variable, z, true); },
                    [](int code) { return code != 0; });
}

// Mode 0 reads *stored into z. The other modes go the opposite way and store z as an expression:
// mode 1 with both parts, any other with the real part alone.
int CasApiEvalStoredToNumber(const uint8_t** stored, ComplexDecimal* z, int mode) {
  const int code = CasApiCore(
      [&]() -> int {
        if (mode == 0) {
          ExprNode* t = CasApiLoad(stored ? *stored : nullptr, 0);
          if (!t) return kCasSyntax;
          t = CasConvertTrigArgs(t);
          // The sign is determined before approximating, because an overflow leaves no number to
          // take it from. An overflowing value known to be negative thus becomes minus infinity;
          // with no known sign the overflow stays an error.
          ExprNode* sign = CasEval(CasMakeUnary(kOpSignum, CasCopyTree(t)));
          const int known = CasIsOne(sign) ? 1 : CasIsMinusOne(sign) ? -1 : 0;
          t = CasApprox(CasEval(t));
          if (CasMatrixHasListElement(t)) return kCasWrongType;
          if (CasIsErrorCode(t, kCasOverflow) && known) {
            CasFreeTree(t);
            t = known > 0 ? CasMakePlusInfinity() : CasMakeMinusInfinity();
          }
          int16_t finished = 0;
          t = CasFinishResult(t, &finished);
          if (finished) return finished;
          return CasNodeToComplexDecimal(t, z);
        }
        int code = 0;
        ExprNode* value = CasNodeFromDecimalValue(z->re, nullptr, &code);
        if (code || !value) return code ? code : kCasInternal;
        if (mode == 1) {
          ExprNode* im = CasNodeFromDecimalValue(z->im, nullptr, &code);
          if (code || !im) return code ? code : kCasInternal;
          value = CasMakeBinaryNumeric(kOpComplex, value, im);
        }
        uint8_t* image = CasApiStoreToEngine(value);
        if (!image) return kCasMemory;
        *stored = image;
        return 0;
      },
      false);
  // Memory is reset only on failure, since on success *stored may point to an image allocated
  // during this call.
  if (code) CasMemoryReset();
  CasApiEndCalc();
  return code;
}
