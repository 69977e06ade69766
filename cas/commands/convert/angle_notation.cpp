// The degree and radian signs, the angle operator, dms and toDMS.
#include "cas/commands/convert/angle_notation.h"

#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/complex_numeric.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/reeval.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"

namespace {

// Turns angle notation into plain values and back. Each handler takes over its command node,
// settles bad arguments first, then works on the arguments it has taken out. The signs rescale x
// for the unit in force, holding degrees for one step where the conversion needs them. The dms
// path folds degrees, minutes and seconds into one value, element by element for lists, while
// toDMS goes the other way and splits the real and imaginary parts separately.
constexpr int kOpInt = 181, kOpDms = 189;
constexpr int kUnitDegrees = 0, kUnitRadians = 1, kUnitGrads = 2;

// The angle unit held at a value for one step; an engine error leaving
// through the step restores it too.
using AngleUnitScope = CasSwitchScope<CasGetAngleUnit, CasSetAngleUnit>;

// The preparation the four signs share; true when the result is in *node.
bool SignSettled(ExprNode** node) {
  // A sign without its argument (a damaged stored expression) is refused by the check below.
  const ExprNode* arg = CasFirst(*node);
  if (arg && arg->op == kOpMatrix) {
    *node = CasErrorFree1(*node, kCasWrongType);
    return true;
  }
  return CasCheckUnaryArgRel(node);
}

bool HasMatrixArg(const ExprNode* node) {
  // The first argument is held apart from the cells of the rest, so both places are looked at; a
  // matrix deeper inside an argument does not count.
  if (node->argc > 0 && CasFirst(node)->op == kOpMatrix) return true;
  for (const ExprCell* c = CasRest(node); c; c = CasCellNext(c))
    if (CasCellArg(c)->op == kOpMatrix) return true;
  return false;
}

// d + m/60 + s/3600; in Assist mode the quotients stay as written.
ExprNode* DmsValue(ExprNode* d, ExprNode* m, ExprNode* s) {
  // dms(12, 30, 36) gives 12 + 30/60 + 36/3600 = 12.51.
  if (CasGetAssistMode()) {
    ExprNode* sum = CasNewNode(kOpSum, 0);
    CasAppendArg(sum, d);
    CasAppendArg(sum, CasMakeBinaryPlain(kOpDivide, m, CasIntegerFromInt(60)));
    CasAppendArg(sum, CasMakeBinaryPlain(kOpDivide, s, CasIntegerFromInt(3600)));
    return CasReevaluateTree(sum);
  }
  return CasAdd(d, CasAdd(CasDiv(m, CasIntegerFromInt(60)), CasDiv(s, CasIntegerFromInt(3600))));
}

// dms over lists of equal length, a scalar repeated (the three parts consumed).
ExprNode* DmsOverLists(ExprNode* parts[3]) {
  // length stays -1 until the first list is seen. An empty list sets the wrong-type code even over
  // an earlier length mismatch, so {1,2} with {1,2,3} and {} ends as wrong type, not as a
  // dimension error.
  int length = -1;
  int code = 0;
  for (int i = 0; i < 3; ++i) {
    if (parts[i]->op != kOpList) continue;
    if (parts[i]->argc == 0) code = kCasWrongType;
    else if (length >= 0 && parts[i]->argc != length && code == 0) code = kCasDimension;
    if (length < 0) length = parts[i]->argc;
  }
  if (code != 0) {
    for (int i = 0; i < 3; ++i) CasFreeTree(parts[i]);
    return CasMakeError(code);
  }
  ExprNode* out = CasNewNode(kOpList, 0);
  for (int k = 0; k < length; ++k) {
    ExprNode* one = CasNewNode(kOpDms, 0);
    // Copies, because a scalar part serves each element and the originals are freed after the
    // loop.
    for (int i = 0; i < 3; ++i)
      CasAppendArg(one, CasCopyTree(parts[i]->op == kOpList ? CasGetArg(parts[i], k) : parts[i]));
    CasAppendArg(out, CasEvalDispatch(one));
  }
  for (int i = 0; i < 3; ++i) CasFreeTree(parts[i]);
  CasUpdateNumericFlag(out);
  return out;
}

}  // namespace

ExprNode* CasDegreeSign(ExprNode* node) {
  if (SignSettled(&node)) return node;
  ExprNode* x = CasTakeFirstArg(node);
  switch (CasGetAngleUnit()) {
    case kUnitDegrees:
      return x;
    case kUnitRadians: {
      // Under the degree unit the conversion multiplies by π/180, so 180° becomes π; the scope
      // ends after the return value is built.
      AngleUnitScope degrees(kUnitDegrees);
      return CasAngleToRadians(x);
    }
    default: {
      // This step has to run while grads are still the unit; the degree scope opens after it.
      x = CasRadiansToAngle(x);  // x·200/π
      AngleUnitScope degrees(kUnitDegrees);
      return CasAngleToRadians(x);  // then ·π/180: x·10/9
    }
  }
}

ExprNode* CasRadianSign(ExprNode* node) {
  if (SignSettled(&node)) return node;
  ExprNode* x = CasTakeFirstArg(node);
  // In degrees π radians become 180, in grads 200.
  return CasGetAngleUnit() == kUnitRadians ? x : CasRadiansToAngle(x);
}

ExprNode* CasDegreeSignInExponent(ExprNode* node) {
  if (SignSettled(&node)) return node;
  ExprNode* x = CasTakeFirstArg(node);
  if (CasGetAngleUnit() == kUnitGrads) return CasAngleToRadians(x);
  AngleUnitScope degrees(kUnitDegrees);
  return CasAngleToRadians(x);
}

ExprNode* CasRadianSignInExponent(ExprNode* node) {
  if (SignSettled(&node)) return node;
  return CasTakeFirstArg(node);
}

ExprNode* CasAngleOperator(ExprNode* node) { return node; }

ExprNode* CasDms(ExprNode* node) {
  if (node->argc < 1 || node->argc > 3) return CasErrorFree1(node, kCasArgCount);
  if (HasMatrixArg(node)) return CasErrorFree1(node, kCasWrongType);
  if (node->argc == 3) {
    // Both flags are gathered over the three arguments before either is acted on, so a relation in
    // the last one outranks a logic word in the first.
    bool relation = false, refused = false;
    for (int i = 0; i < 3; ++i) {
      const ExprNode* a = CasGetArg(node, i);
      relation = relation || CasIsRelationResult(a);
      refused = refused || CasContainsOp2(a, kOpAnd, kOpOr) || CasContainsOp2(a, kOpNot, kOpXor) ||
                CasContainsOp2(a, kOpTrue, kOpFalse) || a->op == kOpError || CasContainsOp(a, kOpError) ||
                CasIsLogicOp(a) || a->op == kOpTrue || a->op == kOpFalse;
    }
    if (relation) return CasErrorFree1(node, kCasWrongType);
    if (refused) return CasFailWithError(node, kCasSyntax);
  } else if (node->argc == 2) {
    if (CasCheckBinaryArgsNoRel(&node)) return node;
  } else if (CasCheckUnaryArgNoRel(&node)) {
    return node;
  }
  // The count is read before the pops take arguments off the node; missing minutes and seconds
  // become zero.
  const int count = node->argc;
  ExprNode* parts[3];
  parts[0] = CasPopFirstArg(node);
  parts[1] = count > 1 ? CasPopFirstArg(node) : CasMakeZero();
  parts[2] = count > 2 ? CasPopFirstArg(node) : CasMakeZero();
  CasFreeTree(node);
  if (parts[0]->op == kOpList || parts[1]->op == kOpList || parts[2]->op == kOpList) return DmsOverLists(parts);
  return DmsValue(parts[0], parts[1], parts[2]);
}

ExprNode* CasToDMSReal(ExprNode* v) {
  const bool negative = CasSignOf(v) == 2;
  // The split works on the absolute value and the sign goes on the finished node, so -12.51
  // becomes -dms(12, 30, 36) and no part carries a sign of its own.
  if (negative) v = CasMul(CasMakeMinusOne(), v);
  ExprNode* d = CasMakeUnaryEval(kOpInt, CasCopyTree(v));
  ExprNode* m;
  ExprNode* s;
  // An int that did not evaluate means v has no known whole part; v itself then moves into the
  // degree place.
  if (d->op == kOpInt) {
    CasFreeTree(d);
    d = v;
    m = CasMakeZero();
    s = CasMakeZero();
  } else {
    // For 12.51: 0.51·60 = 30.6 gives 30 minutes, and 0.6·60 gives 36 seconds.
    ExprNode* minutes = CasMul(CasSub(v, CasCopyTree(d)), CasIntegerFromInt(60));
    m = CasMakeUnaryEval(kOpInt, CasCopyTree(minutes));
    s = CasMul(CasSub(minutes, CasCopyTree(m)), CasIntegerFromInt(60));
  }
  ExprNode* dms = CasNewNode(kOpDms, 0);
  CasAppendArg(dms, d);
  CasAppendArg(dms, m);
  CasAppendArg(dms, s);
  dms->flags = 0;
  return negative ? CasDistributeProduct(CasMakeMinusOne(), dms) : dms;
}

ExprNode* CasToDMS(ExprNode* node) {
  if (node->argc != 1) return CasErrorFree1(node, kCasArgCount);
  if (!CasFirst(node)) return CasErrorFree1(node, kCasInternal);
  if (CasFirst(node)->op == kOpMatrix) return CasErrorFree1(node, kCasWrongType);
  if (CasCheckUnaryArgNoRel(&node)) return node;
  ExprNode* x = CasTakeFirstArg(node);
  ExprNode* re = CasRealPart(CasCopyTree(x));
  ExprNode* im = CasImagPart(x);
  if (CasIsZero(im)) {
    CasFreeTree(im);
    return CasToDMSReal(re);
  }
  ExprNode* imagPart = CasMul(CasMakeI(), CasToDMSReal(im));
  // With no real part the sum is skipped, so 1.5i gives i·dms(1, 30, 0) without a zero term.
  if (CasIsZero(re)) {
    CasFreeTree(re);
    return imagPart;
  }
  return CasAdd(CasToDMSReal(re), imagPart);
}
