// Approximation and its converse.
#include "cas/core/approximation.h"

#include <optional>

#include "cas/algebra/arith.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/result_finish.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_round.h"

namespace {

// Turns the exact numbers of an expression tree into decimals, and decimals back into integers or
// fractions. CasApproxTree is the recursive centre of the first direction: it picks a treatment by
// op, sends arguments through ApproxArgs and lets AfterArgs decide whether the changed node is
// evaluated again. The other direction runs through FractionsWalk to CasDecimalToFraction, which
// asks the approximator kept in g_cas.hooks and falls back on CasDecimalExact. Trees are consumed,
// so a caller must go on with the returned pointer. Raw-result, Assist and Decimal settings are
// read along the way and change the outcome.
constexpr int kOpSignum = 15;
constexpr int kOpAbs = 16;
constexpr int kOpLn = 19;
constexpr int kOpLog = 20;
constexpr int kOpSin = 21;
constexpr int kOpCos = 22;
constexpr int kOpTan = 23;
constexpr int kOpLastElementary = 32;
constexpr int kOpTaylor = 37;
constexpr int kOpGcd = 59;
constexpr int kOpCollectAlg = 58;
constexpr int kOpSolve = 66;
constexpr int kOpMax = 99;
constexpr int kOpMin = 102;
constexpr int kOp124 = 124;
constexpr int kOpLU = 162;
constexpr int kOpQR = 163;
constexpr int kOpLcm = 167;
constexpr int kOpCompToPol = 169;
constexpr int kOpFrac = 183;
constexpr int kOp188 = 188;
constexpr int kOpDms = 189;
constexpr int kOpJudge = 202;
constexpr int kOpDelta = 227;
constexpr int kOpIFunc = 235;
constexpr int kOpFinCalc = 239;

// Tests ranges of op numbers, so it depends on the order of the op codes: a new op placed inside a
// range becomes re-evaluated too.
bool IsReevaluatedOp(int op) {
  return (op >= kOpList && op <= kOpLastElementary) || (op >= kOpNegate && op <= kOpDivide) || op == kOp124 ||
         op == kOpMatrix;
}

bool IsCalculusOp(int op) {
  return op == kOpDiff || op == kOpIntegral || op == kOpLim || op == kOpTaylor || op == kOpSummationSign;
}

// An argument that comes back as an error with a reportable code replaces the whole tree.
bool ApproxArgs(ExprNode** t, bool* changed, int mode, int from = 0) {
  ExprNode* failure = nullptr;
  int k = 0;
  CasMapArgSlots(*t, [&](ExprNode* a) {
    // After a failure the remaining arguments go back unchanged, which keeps the slots valid until
    // the whole tree is freed. Arguments before index from are skipped as well.
    if (failure || k++ < from) return a;
    bool argChanged = false;
    a = CasApproxTree(a, &argChanged, mode);
    *changed = *changed || argChanged;
    // The error is copied because the argument goes back into its slot and is freed with the tree
    // below.
    if (CasIsErrorNode(a) && CasFindErrorCode(a)) failure = CasCopyTree(a);
    return a;
  });
  if (!failure) return true;
  CasFreeTree(*t);
  *t = failure;
  return false;
}

ExprNode* Reevaluate(ExprNode* t) {
  t->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  return CasEval(t);
}

bool HasNames(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpName; });
}

ExprNode* ApproxPower(ExprNode* t, bool* changed, int mode) {
  ExprNode* exponent = CasGetArg(t, 1);
  const bool exactExponent = exponent->op == kOpInteger || exponent->op == kOpFraction;
  // Must be read before the exponent is approximated, since 1/2 is a decimal afterwards.
  const bool half = CasIsHalf(exponent);
  std::optional<BcdBackendScope> handheld;
  // An exponent that is neither integer nor fraction selects the BCD routines for the rest of the
  // function, the final evaluation included.
  if (!exactExponent) handheld.emplace();
  bool baseChanged = false;
  CasSetArgAt(t, 0, CasApproxTree(CasFirst(t), &baseChanged, mode));
  bool exponentChanged = false;
  // Read after the base was approximated. An integer exponent stays exact over a symbolic base, so
  // x^2 keeps its 2; in full mode 3^2 has the decimal base 3 by now and its exponent is converted
  // too. Handheld mode keeps the integer in both cases.
  const bool approximateExponent =
      exponent->op != kOpInteger || (mode != kCasApproxHandheld && CasFirst(t)->op == kOpDecimal);
  if (approximateExponent) CasSetArgAt(t, 1, CasApproxTree(exponent, &exponentChanged, mode));
  *changed = baseChanged || exponentChanged;
  for (const ExprNode* part : {CasFirst(t), CasGetArg(t, 1)})
    if (CasIsErrorNode(part) && CasFindErrorCode(part)) {
      ExprNode* failure = CasCopyTree(part);
      CasFreeTree(t);
      return failure;
    }
  CasUpdateNumericFlag(t);
  // A power of exactly 1/2 is evaluated even when raw results are wanted or Assist mode is on.
  // Other powers need a changed part, no raw result and, in handheld mode, Assist off.
  const bool reevaluate = half || (!CasGetRawResult() && *changed && (mode != kCasApproxHandheld || !CasGetAssistMode()));
  if (!reevaluate) return t;
  t->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  return CasEvalDispatch(t);
}

// A real argument gives its absolute value at once. An error comes back bare instead of wrapped in
// abs, and another argument gets a new abs node around it.
ExprNode* ApproxAbs(ExprNode* t, bool* changed, int mode) {
  ExprNode* arg = CasApproxTree(CasTakeFirstArg(t), changed, mode);
  if (CasIsRealNumber(arg)) {
    int sign = 0;
    return CasAbsNumber(arg, &sign);
  }
  if (CasIsErrorNode(arg)) return arg;
  return CasMakeUnary(kOpAbs, arg);
}

bool ContainsPi(const ExprNode* t) { return CasContainsOp(t, kOpPi); }

// Expects a pi or e node; another op would be taken for e.
ExprNode* DecimalOfConstant(ExprNode* t) {
  const DecimalNumber value = t->op == kOpPi ? CasDecimalPi() : CasDecimalE();
  CasFreeTree(t);
  return CasDecimalLeaf(value);
}

ExprNode* ApproxWrapper(ExprNode* t, bool* changed, int mode) {
  if (mode == kCasApproxHandheld) {
    // Handheld mode keeps the wrapper. The 2 equals none of the named modes, so AfterArgs does not
    // re-evaluate what lies beneath it.
    ApproxArgs(&t, changed, 2);
    return t;
  }
  if (t->op == kOpHeldProduct) {
    t->op = kOpProduct;
    return CasApproxTree(t, changed, mode);
  }
  ExprNode* inner = t->argc >= 1 ? CasPopFirstArg(t) : nullptr;
  CasFreeTree(t);
  if (!inner) return CasMakeError(kCasInternal);
  // Only the argument of a held sin or cos is approximated. Going through CasApproxTree would
  // reach AfterArgs, which could evaluate the call itself.
  if ((inner->op == kOpSin || inner->op == kOpCos) && inner->argc == 1) {
    ApproxArgs(&inner, changed, mode);
    return inner;
  }
  return CasApproxTree(inner, changed, mode);
}

// Looks for min, max and integral at any depth, not just at the top of t.
bool ReevaluationBlocked(const ExprNode* t) {
  return t->op == kOpList || CasContainsOp3(t, kOpMin, kOpMax, kOpIntegral);
}

ExprNode* AfterArgs(ExprNode* t, bool changed, int mode) {
  const bool reevaluate = !CasGetRawResult() && changed &&
                          (mode == kCasApproxFull || (mode == kCasApproxHandheld && !CasGetAssistMode())) &&
                          IsReevaluatedOp(t->op) && !ReevaluationBlocked(t);
  if (reevaluate) {
    // For ln and log of one argument a copy of the argument is evaluated first. If names remain in
    // it the call stays as it stands, so ln(x + 1.) is not evaluated again.
    if ((t->op == kOpLn || t->op == kOpLog) && t->argc == 1) {
      ExprNode* arg = CasEval(CasCopyTree(CasFirst(t)));
      const bool symbolic = HasNames(arg);
      CasFreeTree(arg);
      if (!symbolic) t = Reevaluate(t);
    } else {
      t = Reevaluate(t);
    }
  }
  if (mode == kCasApproxHandheld && t && t->op >= kOpAnd && t->op <= kOpXor) t->flags |= kNodeEvaluated;
  return t;
}

// Replaces decimals near zero by the integer 0, from the leaves upward. A complex node is
// evaluated again afterwards because one of its parts may have become 0.
ExprNode* DecimalZeroWalk(ExprNode* t) {
  if (!t) return t;
  if (t->op == kOpDecimal) {
    if (!CasBcdNearZero(CasLeafDecimal(t))) return t;
    CasFreeTree(t);
    return CasMakeZero();
  }
  CasDepthGuard guard;
  CasMapArgSlots(t, DecimalZeroWalk);
  if (t->op == kOpComplex) return Reevaluate(t);
  return t;
}

// inside says whether the parent allows conversion, and below passes that on to the arguments.
// With arithOnly, 0.25 + sin(0.5) becomes 1/4 + sin(0.5): the sum admits 0.25, while sin does not
// admit its argument. A lone decimal stays as well, because that walk starts with inside false.
ExprNode* FractionsWalk(ExprNode* t, bool arithOnly, bool inside) {
  if (!t) return t;
  if (t->op == kOpDecimal) return inside ? CasDecimalToFraction(t) : t;
  if (t->op == kOpPi || t->op == kOpE || t->op == kOpFinCalc) return t;
  CasDepthGuard guard;
  const bool arith = t->op == kOpSum || t->op == kOpProduct || t->op == kOpPower;
  const bool below = !arithOnly || arith;
  CasMapArgSlots(t, [&](ExprNode* a) { return FractionsWalk(a, arithOnly, below); });
  CasUpdateNumericFlag(t);
  return t;
}

bool HoldsDecimal(const ExprNode* t) { return CasContainsOp(t, kOpDecimal); }

bool HoldsFractionSensitive(const ExprNode* t) {
  for (int op : {kOpSignum, kOpFrac, kOp188, kOpGcd, kOpLcm, static_cast<int>(kOpLim), static_cast<int>(kOpCollect),
                 kOpCollectAlg})
    if (CasContainsOp(t, op)) return true;
  return false;
}

}  // namespace

// Until a function is set here, or after null is set, CasDecimalToFraction uses the exact digits.
void CasSetFractionApproximator(CasFractionApproximator fn) { g_cas.hooks.fractionApproximator = fn; }
CasFractionApproximator CasGetFractionApproximator() { return g_cas.hooks.fractionApproximator; }

ExprNode* CasApproxTree(ExprNode* t, bool* changed, int mode) {
  // Runs for each node visited, so a long approximation can be interrupted.
  CasCheckBreak();
  *changed = false;
  if (!t) return t;
  CasDepthGuard guard;
  switch (t->op) {
    case kOpInteger:
      *changed = true;
      return CasIntegerToDecimal(t);
    case kOpDecimal:
      *changed = mode == kCasApproxFull;
      return t;
    case kOpName: case kOpString:
      if (mode == kCasApproxHandheld) t->flags |= kNodeEvaluated;
      return t;
    case kOpImaginary: case kOpIdentityName: case kOpNoSolutionName: case 84: case kOpUndefinedName:
    case 86: case kOpError: case kOpLimitMarker: case kOpConst: case kOpConstN:
      return t;
    case kOpFraction: {
      // The division of numerator by denominator runs on the BCD routines whatever the mode.
      BcdBackendScope handheld;
      *changed = true;
      return CasFractionToDecimal(t);
    }
    case kOpPi: case kOpE:
      if (mode == kCasApproxKeepSymbols) return t;
      *changed = true;
      return DecimalOfConstant(t);
    case kOpInfinity:
      if (t->argc == 1 && CasFirst(t)->op == kOpComplex) ApproxArgs(&t, changed, mode);
      return t;
    case kOpPower:
      if (t->argc == 2) return ApproxPower(t, changed, mode);
      break;
    case kOpAbs:
      if (t->argc == 1) return ApproxAbs(t, changed, mode);
      break;
    case kOpSin: case kOpCos: case kOpTan:
      // Keeping symbols, sin(pi/5) stays whole; converting just the 5 would leave a mixture of
      // exact and decimal parts.
      if (mode == kCasApproxKeepSymbols && ContainsPi(t)) return t;
      break;
    case kOpHeldValue: case kOpHold: case kOpHeldProduct:
      return ApproxWrapper(t, changed, mode);
    case kOpMatrix:
      // Returns before AfterArgs, so such a matrix has its entries approximated but is not
      // evaluated again.
      if (mode == kCasApproxHandheld && CasContainsOp(t, kOp188)) {
        ApproxArgs(&t, changed, mode);
        return t;
      }
      break;
    case kOpIFunc: case kOpFinCalc:
      if (mode == kCasApproxHandheld) {
        t->flags |= kNodeEvaluated;
        return t;
      }
      break;
    case kOpCompToPol:
      // This may replace t by a node of another op, which is why the op is tested again below.
      if (!CasIsAlgMode()) t = CasStripWrappers(CasExpDisplay(CasComplexDisplay(t)));
      // A node without its argument (a crafted image) stays as it is.
      if (mode != kCasApproxHandheld || t->op != kOpCompToPol || t->argc < 1) return t;
      {
        ExprNode* first = CasTakeFirstArg(t);
        first->flags |= kNodeEvaluated;
        return first;
      }
    case kOpDms:
      if (mode != kCasApproxHandheld) return t;
      ApproxArgs(&t, changed, mode);
      t->flags |= kNodeEvaluated;
      return t;
    // Just the first argument is approximated; the others stay as written. An error in it replaces
    // the whole node.
    case kOpDelta:
      if (t->argc >= 1) {
        ExprNode* failure = nullptr;
        bool argChanged = false;
        ExprNode* first = CasApproxTree(CasFirst(t), &argChanged, mode);
        if (CasIsErrorNode(first) && CasFindErrorCode(first)) failure = CasCopyTree(first);
        CasSetArgAt(t, 0, first);
        *changed = argChanged;
        if (failure) {
          CasFreeTree(t);
          return failure;
        }
      }
      return t;
    default:
      break;
  }
  if (IsCalculusOp(t->op) && t->argc >= 1) {
    // Keeping symbols, only the expression is approximated. The variable, bounds or point in the
    // later arguments stay exact. Other modes go on to the general path and convert all arguments.
    if (mode == kCasApproxKeepSymbols) {
      bool argChanged = false;
      ExprNode* first = CasApproxTree(CasFirst(t), &argChanged, mode);
      *changed = argChanged;
      if (CasIsErrorNode(first) && CasFindErrorCode(first)) {
        // The error goes back into the node first, so that it is freed together with it and the
        // copy is what survives.
        CasSetArgAt(t, 0, first);
        ExprNode* failure = CasCopyTree(first);
        CasFreeTree(t);
        return failure;
      }
      CasSetArgAt(t, 0, first);
      return t;
    }
  }
  if (t->op <= kOpString || t->argc <= 0) return t;
  // On failure t already points to the error node, and the old tree is gone.
  if (!ApproxArgs(&t, changed, mode)) return t;
  CasUpdateNumericFlag(t);
  return AfterArgs(t, *changed, mode);
}

ExprNode* CasApprox(ExprNode* t) {
  bool changed = false;
  return CasApproxTree(t, &changed, kCasApproxFull);
}

ExprNode* CasApproxHandheld(ExprNode* t) {
  // The backend choice lasts for the whole walk, nested evaluations included.
  BcdBackendScope handheld;
  bool changed = false;
  return CasApproxTree(t, &changed, kCasApproxHandheld);
}

ExprNode* CasApproxCmd(ExprNode* node) {
  if (!node || node->argc != 1) return CasFailWithError(node, kCasArgCount);
  return CasApprox(CasTakeFirstArg(node));
}

ExprNode* CasApproxToNumber(ExprNode* t) {
  // Near-zero values become 0 before the floor is taken; without this step -1E-9 would give -1.
  // The integer 0 is then returned as an integer, not as a decimal.
  t = CasDecimalZeroToInt(CasApprox(t));
  if (!t || CasIsErrorNode(t)) return t;
  // Only the real part of a complex value is used.
  if (t->op == kOpComplex) {
    ExprNode* re = CasPopFirstArg(t);
    CasFreeTree(t);
    t = re;
  }
  switch (t->op) {
    case kOpInteger:
      return t;
    case kOpFraction:
      return CasFractionIntegerQuotient(t);
    case kOpDecimal: {
      const DecimalNumber floor = CasBcdFloor(CasLeafDecimal(t));
      CasFreeTree(t);
      return CasDecimalLeaf(floor);
    }
    default:
      return t;
  }
}

ExprNode* CasDecimalZeroToInt(ExprNode* t) { return DecimalZeroWalk(t); }

ExprNode* CasToFrac(ExprNode* node) {
  if (!node || node->argc != 1) return CasFailWithError(node, kCasArgCount);
  ExprNode* value = CasEval(CasTakeFirstArg(node));
  if (!value || value->op == kOpPi || value->op == kOpE || value->op == kOpFinCalc) return value;
  return CasDecimalsToFractions(value);
}

ExprNode* CasDecimalsToFractions(ExprNode* t) { return FractionsWalk(t, false, true); }
ExprNode* CasDecimalsToFractionsArith(ExprNode* t) { return FractionsWalk(t, true, false); }

ExprNode* CasDecimalExact(const DecimalNumber& x) {
  CasBcdCheck(x);
  // Zero is settled first because the digit loop below always keeps one digit.
  if (CasBcdIsZero(x)) return CasMakeZero();
  const int exponent = BcdGetExponent(&x);
  if (exponent >= 999 || exponent <= -999) return CasMakeError(kCasOverflow);
  CasAppEvalOff appEvalOff;
  DecimalDigits unpacked;
  if (BcdUnpackDigits(&x, &unpacked) != 0) return CasMakeError(kCasOverflow);
  // Trailing zeros are dropped to keep the integer small. For 1.25 the digits 1, 2, 5 remain and m
  // becomes 125; the scale is 0 - 2 = -2, so the result is 125/100 = 5/4. For 1200 the digits are
  // 1, 2 and the scale is 3 - 1 = 2, giving 12 times 100.
  int count = 15;
  while (count > 1 && unpacked.digits[count - 1] == 0) --count;
  BigInt* m = BigIntFromByte(0);
  for (int i = 0; i < count; ++i) m = BigIntAddSmall(BigIntMulByte(m, 10), unpacked.digits[i]);
  if (unpacked.negative) m = BigIntNegate(m);
  ExprNode* value = CasIntegerFromBigInt(m);
  const int scale = unpacked.exponent - (count - 1);
  if (scale == 0) return value;
  ExprNode* power = CasPowIntegerInteger(CasMakeTen(), CasIntegerFromInt(scale < 0 ? -scale : scale));
  return scale > 0 ? CasMul(value, power) : CasDiv(value, power);
}

ExprNode* CasDecimalToFraction(ExprNode* leaf) {
  if (!leaf || leaf->op != kOpDecimal) return leaf;
  // The value is copied out before the leaf is freed. The sign is taken off here and put back at
  // the end, so the approximator gets a positive number.
  DecimalNumber x = CasLeafDecimal(leaf);
  CasFreeTree(leaf);
  CasBcdCheck(x);
  const bool negative = CasBcdSignum(x) < 0;
  if (negative) x = CasBcdNegate(x);
  ExprNode* result;
  if (CasBcdIsZero(x)) {
    result = CasMakeZero();
  } else {
    CasAppEvalOff appEvalOff;
    BcdBackendScope handheld;
    CasFractionApproximator approximate = CasGetFractionApproximator();
    DecimalNumber whole = x, numerator{}, denominator{};
    // Integers skip the approximator. It overwrites whole, so x is kept for the exact fallback.
    // With 2.5 split into 2 and 1/2, the sum gives 5/2.
    if (CasBcdIsInteger(x) || !approximate || approximate(&whole, &numerator, &denominator, 15) != 0) {
      result = CasDecimalExact(x);
    } else {
      result = CasAdd(CasDecimalExact(whole), CasDiv(CasDecimalExact(numerator), CasDecimalExact(denominator)));
    }
  }
  return negative ? CasNegateTerm(result) : result;
}

ExprNode* CasPrepareDecimalInput(ExprNode* t) {
  if (!t) return t;
  const bool decimal = CasGetDecimalMode() != 0;
  if (decimal && HoldsDecimal(t)) {
    const int op = t->op;
    // Even in Decimal mode these commands get fractions in place of typed decimals.
    if (op == kOpSolve || op == kOpLU || op == kOpQR || op == kOpJudge || HoldsFractionSensitive(t))
      return CasDecimalsToFractions(t);
  }
  // Decimal mode has already returned for this case above, so it matters when Decimal is off but a
  // numeric result is wanted: LU and QR then still get fractions.
  const bool factorRootWithDecimals = (t->op == kOpLU || t->op == kOpQR) && HoldsDecimal(t);
  if ((decimal || CasGetNumericResult()) && !factorRootWithDecimals) return t;
  if (t->op == kOpPi || t->op == kOpE || t->op == kOpFinCalc) return t;
  return CasDecimalsToFractions(t);
}

ExprNode* CasFinishByMode(ExprNode* t, int mode) {
  // Mode 2 is resolved before the tests below, which know only 1 and the rest.
  if (mode == 2) mode = CasGetDecimalMode();
  if (!t) return t;
  if (mode == 1) {
    if (t->op == kOpJudge) return t;
    bool changed = false;
    return CasApproxTree(t, &changed, kCasApproxKeepSymbols);
  }
  if (CasGetNumericResult() || !HoldsDecimal(t)) return t;
  return CasDecimalsToFractions(t);
}
