// Angles of trees: the engine computes in radians, so before evaluation the
// arguments of sin, cos and tan typed in degrees or grads are scaled into
// radians, and after it the same factors are taken out again for display.
#include <algorithm>
#include <cstring>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/reeval.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/printer.h"
#include "cas/core/text_out.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

// Scales angles by pi over half a turn on the way in and by the reciprocal on the way out; in
// radians these conversions return their trees untouched. Both walks work from the leaves up and
// treat the two groups of functions differently: a direct function has its argument scaled, an
// inverse one its whole result. The results walk also turns subtrees that mix decimals with pi
// into plain decimals, level by level. The last function stands apart and prints a tree into a
// caller's buffer.
constexpr int kOpSin = 21;
constexpr int kOpTan = 23;
constexpr int kOpArcsin = 24;
constexpr int kOpArctan = 26;
constexpr int kOpDegreeMark = 184;
constexpr int kOpRadianMark = 185;
constexpr int kOpPiecewise = 206;
constexpr int kUnitRadians = 1;
constexpr int kUnitGrads = 2;

// Radians would fall into the 180 branch too, so callers rule that unit out first.
int HalfTurn() { return CasGetAngleUnit() == kUnitGrads ? 200 : 180; }

bool IsDirectTrig(const ExprNode* t) { return t->op >= kOpSin && t->op <= kOpTan && t->argc == 1; }
bool IsInverseTrig(const ExprNode* t) { return t->op >= kOpArcsin && t->op <= kOpArctan && t->argc == 1; }

bool HoldsTruth(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) {
    return (n->op >= kOpAnd && n->op <= kOpXor) || n->op == kOpFalse || n->op == kOpTrue ||
           CasIsErrorCode(n, kCasTrue) || CasIsErrorCode(n, kCasFalse);
  });
}

ExprNode* DropLeadingOne(ExprNode* t) {
  if (t && t->op == kOpProduct && t->argc >= 2 && CasIsOne(CasFirst(t))) {
    CasFreeTree(CasPopFirstArg(t));
    if (t->argc == 1) return CasTakeFirstArg(t);
  }
  return t;
}

// The recursion runs through CasConvertTrigAndApprox, so an argument is converted and, where
// needed, approximated before its parent is looked at.
ExprNode* ResultsWalk(ExprNode* t) {
  if (!t) return t;
  CasDepthGuard guard;
  CasMapArgSlots(t, [](ExprNode* a) { return CasConvertTrigAndApprox(a); });
  if (IsDirectTrig(t)) {
    CasSetArgAt(t, 0, CasRadiansToAngle(CasFirst(t)));
    CasUpdateNumericFlag(t);
    return t;
  }
  if (IsInverseTrig(t)) return CasAngleToRadians(t);
  // A product may still hold the factor ArgsWalk gave an inverse function: 180/pi · arcsin(x) is
  // by now 180/pi · (pi/180 · arcsin(x)), and re-evaluation cancels the two.
  if (t->op == kOpProduct) {
    bool inverse = false;
    CasForEachArg(t, [&](const ExprNode* f) {
      inverse = inverse || IsInverseTrig(f) ||
                (f->op == kOpProduct && CasFindNode(f, [](const ExprNode* n) { return IsInverseTrig(n); }));
    });
    if (inverse) t = CasReevaluateTree(t);
  }
  return DropLeadingOne(t);
}

ExprNode* ArgsWalk(ExprNode* t) {
  if (!t) return t;
  CasDepthGuard guard;
  CasMapArgSlots(t, ArgsWalk);
  if (IsDirectTrig(t)) {
    CasSetArgAt(t, 0, CasAngleToRadians(CasFirst(t)));
    CasUpdateNumericFlag(t);
    return t;
  }
  if (IsInverseTrig(t)) return CasRadiansToAngle(t);
  return t;
}

}  // namespace

ExprNode* CasAngleToRadians(ExprNode* t) {
  if (!t || CasGetAngleUnit() == kUnitRadians) return t;
  // A truth value cannot be scaled as an angle; in a tree with a piecewise it may belong to a
  // condition, so there it passes.
  if (HoldsTruth(t) && !CasContainsOp(t, kOpPiecewise)) return CasFailWithError(t, kCasWrongType);
  ExprNode* factor = CasMul(CasMakeFraction(1, static_cast<int16_t>(HalfTurn())), CasMakePi());
  if (CasGetAssistMode()) return CasReevaluateTree(CasMakeBinary(kOpProduct, factor, t));
  return CasDistributeProduct(factor, t);
}

ExprNode* CasRadiansToAngle(ExprNode* t) {
  if (!t || CasGetAngleUnit() == kUnitRadians) return t;
  // The marks are looked up first because the product below consumes t.
  const bool degreeMark = CasContainsOp(t, kOpDegreeMark);
  const bool radianMark = CasContainsOp(t, kOpRadianMark);
  ExprNode* factor = CasDiv(CasIntegerFromInt(HalfTurn()), CasMakePi());
  ExprNode* r = DropLeadingOne(CasDistributeProduct(factor, t));
  if (degreeMark == radianMark) return r;
  if (degreeMark) {
    // The factor 200/pi gave grads, while a degree mark needs degrees: 100 · 9/10 = 90.
    if (CasGetAngleUnit() == kUnitGrads) r = CasMul(r, CasMakeFraction(9, 10));
    return CasMakeUnary(kOpDegreeMark, r);
  }
  return CasMakeUnary(kOpRadianMark, CasAngleToRadians(r));
}

ExprNode* CasConvertTrigArgs(ExprNode* t) {
  if (CasGetAngleUnit() == kUnitRadians) return t;
  return ArgsWalk(t);
}

ExprNode* CasConvertTrigResults(ExprNode* t) {
  if (CasGetAngleUnit() == kUnitRadians) return t;
  return ResultsWalk(t);
}

ExprNode* CasConvertTrigAndApprox(ExprNode* t) {
  t = CasConvertTrigResults(t);
  if (t && CasContainsOp(t, kOpDecimal) && CasContainsOp(t, kOpPi) && !CasContainsOp2(t, kOpDegreeMark, kOpRadianMark))
    t = CasApprox(t);
  return t;
}

// width counts the closing zero, so 8 lets through at most 7 bytes; at 0 or less the buffer stays
// untouched. The text is built in one static buffer that the next call overwrites.
void CasFormatAndFree(ExprNode** tree, char* buffer, int width) {
  static char text[kCasTextBufferSize];
  CasFormatResult(*tree, text, true);
  *tree = nullptr;
  if (width <= 0) return;
  const size_t n = std::min(std::strlen(text), static_cast<size_t>(width - 1));
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
}
