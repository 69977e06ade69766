// Resultants by the subresultant pseudo-remainder sequence on term lists.
#include "cas/calculus/limits/resultant.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/poly_gcd.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/term_list.h"
#include "cas/algebra/wrap.h"
#include "cas/calculus/derivatives/num_den.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"

namespace {

// A node that is not a list also counts as empty, so an error node leaves the remainder loop by
// the same exits as a zero remainder.
bool IsEmptyList(const ExprNode* list) { return list->op != kOpList || list->argc == 0; }

// The constant r (consumed) as a term list: one term of exponent 0, or no terms at all when r is
// zero.
ExprNode* ConstantList(ExprNode* r) {
  ExprNode* list = CasNewNode(kOpList, 0);
  if (!CasIsZero(r)) {
    CasAppendArg(list, CasMakeTermAt(0, r));
  } else {
    CasFreeTree(r);
  }
  return list;
}

ExprNode* Power(ExprNode* base, int n) { return CasEvalAndExpand(CasPow(base, CasIntegerFromInt(n))); }

// b·a^n when B (degree 0, coefficient b) is A's lower term or its negation.
bool BinomialShortcut(const ExprNode* a, const ExprNode* b, ExprNode** out) {
  if (a->argc != 2 || b->argc != 1) return false;
  ExprNode* rest = CasGetArg(a, 1);
  ExprNode* bTerm = CasFirst(b);
  if (!CasTreesEqual(CasTermExponent(rest), CasTermExponent(bTerm))) return false;
  // Sum and difference are expanded so that symbolic coefficients can cancel. For a = 3x^2 + 5 and
  // b = -5 the sum is zero, n is 2 and *out becomes -5·3^2 = -45.
  ExprNode* sum = CasEvalAndExpand(CasAdd(CasCopyTree(CasTermCoeff(rest)), CasCopyTree(CasTermCoeff(bTerm))));
  ExprNode* diff = CasEvalAndExpand(CasSub(CasCopyTree(CasTermCoeff(rest)), CasCopyTree(CasTermCoeff(bTerm))));
  const bool match = CasIsZero(sum) || CasIsZero(diff);
  CasFreeTree(sum);
  CasFreeTree(diff);
  if (!match) return false;
  const int n = CasPolyExprDegree(a);
  *out = CasEvalAndExpand(CasMul(CasCopyTree(CasTermCoeff(bTerm)), Power(CasPolyExprLeadCoeff(a), n)));
  return true;
}

}  // namespace

// Consumes both lists. The result is a term list, except when one operand is constant and the
// other is not: then it is a bare expression, so callers test the op.
ExprNode* CasResultantCollected(ExprNode* a, ExprNode* b, int* flag) {
  int da = CasPolyExprDegree(a);
  int db = CasPolyExprDegree(b);
  if (da < db) {
    ExprNode* r = CasResultantCollected(b, a, flag);
    // Exchanging the operands multiplies the resultant by (-1)^(da·db), which is -1 only when both
    // degrees are odd.
    if (da % 2 == 1 && db % 2 == 1) {
      if (r->op == kOpList) return CasPolyScaleCoeffs(r, CasIntegerFromInt(-1));
      return CasEvalAndExpand(CasMul(CasIntegerFromInt(-1), r));
    }
    return r;
  }
  // Here da >= db, so both operands are constants.
  if (da == 0) {
    CasFreeTree(a);
    CasFreeTree(b);
    return ConstantList(CasIntegerFromInt(1));
  }
  if (db == 0) {
    ExprNode* out = nullptr;
    if (BinomialShortcut(a, b, &out)) {
      if (flag) *flag = 1;
    } else {
      out = Power(CasPolyExprLeadCoeff(b), da);
    }
    CasFreeTree(a);
    CasFreeTree(b);
    return out;
  }
  ExprNode* g = CasIntegerFromInt(1);
  ExprNode* h = CasIntegerFromInt(1);
  int sign = 1;
  ExprNode* r = nullptr;
  for (;;) {
    da = CasPolyExprDegree(a);
    db = CasPolyExprDegree(b);
    if (da % 2 == 1 && db % 2 == 1) sign = -sign;
    bool error = false;
    // The remainder takes over a but only a copy of b, which is still needed for its leading
    // coefficient and as the next dividend.
    r = CasPolyPseudoRemainder(a, CasCopyTree(b), &error);
    const int delta = da - db;
    // The division uses g and h of the previous round, so it must come before both are updated; in
    // the first round it divides by 1.
    r = CasPolyDivideCoeffsExact(r, CasEvalAndExpand(CasMul(CasCopyTree(g), Power(CasCopyTree(h), delta))));
    CasFreeTree(g);
    g = CasPolyExprLeadCoeff(b);
    if (delta == 1) {
      CasFreeTree(h);
      h = CasCopyTree(g);
    } else {
      // A delta of 0 can arise only in the first round, where h is still 1, because later
      // remainders have a lower degree than their divisor.
      h = CasExactDivide(Power(CasCopyTree(g), delta), Power(h, delta - 1));
    }
    if (error || IsEmptyList(r) || CasPolyExprDegree(r) == 0) break;
    a = b;
    b = r;
  }
  const int last = CasPolyExprDegree(b);
  CasFreeTree(b);
  CasFreeTree(g);
  // A zero remainder after a divisor of positive degree means a common factor, so the resultant is
  // zero and the empty list stands for it.
  if (IsEmptyList(r)) {
    CasFreeTree(h);
    return r;
  }
  ExprNode* value = CasCopyTree(CasTermCoeff(CasFirst(r)));
  CasFreeTree(r);
  // res = r^deg(B) / h^(deg(B) − 1) with h the last subresultant's scale.
  if (last >= 2) {
    // For A = 2x^3 + x + 1 and B = 2x^2 + 1 the remainder is 4, h is 2 and last is 2, giving 4^2/2
    // = 8.
    value = CasExactDivide(Power(value, last), Power(h, last - 1));
  } else {
    CasFreeTree(h);
  }
  if (sign < 0) value = CasEvalAndExpand(CasMul(CasIntegerFromInt(-1), value));
  return ConstantList(value);
}

ExprNode* CasResultantInVar(ExprNode* a, ExprNode* b, const ExprNode* x, int* flag) {
  ExprNode* la = CasCollectInVariable(CasWrapForFactor(a), x);
  ExprNode* lb = CasCollectInVariable(CasWrapForFactor(b), x);
  if (la->op != kOpList || lb->op != kOpList) {
    // An operand that does not collect (an error node) answers for both.
    ExprNode* keep = la->op != kOpList ? la : lb;
    // When neither operand collects, la is the one returned.
    CasFreeTree(keep == la ? lb : la);
    return keep;
  }
  ExprNode* r = CasResultantCollected(la, lb, flag);
  if (r->op == kOpList) r = CasTermListToSum(r, CasCopyTree(x));
  return CasStripAndReeval(r);
}

ExprNode* CasResultantRational(ExprNode* a, ExprNode* b, const ExprNode* x, int* flag) {
  ExprNode *na, *da, *nb, *db;
  CasSplitNumDen(CasCombineNode(a), &na, &da);
  CasSplitNumDen(CasCombineNode(b), &nb, &db);
  // Only the numerators enter the elimination; the denominators are set aside as one product.
  ExprNode* r = CasResultantInVar(na, nb, x, flag);
  ExprNode* den = CasEvalAndExpand(CasMul(da, db));
  if (CasIsOne(den)) {
    CasFreeTree(den);
    return r;
  }
  return CasDiv(r, den);
}

ExprNode* CasResultant(ExprNode* a, ExprNode* b, const ExprNode* x) {
  return CasResultantRational(a, b, x, nullptr);
}

// *flag is set to 1 when the binomial shortcut is taken and otherwise left untouched, so the
// caller must initialise it.
ExprNode* CasResultantWithFlag(ExprNode* a, ExprNode* b, const ExprNode* x, int* flag) {
  return CasResultantRational(a, b, x, flag);
}
