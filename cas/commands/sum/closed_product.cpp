// Products in closed form: an indefinite product P(k) with P(k)/P(k-1) = f(k)
// built from factorials, powers and partial sums, applied at the bounds; the
// zero factor; the fallback multiplies factor by factor.
#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/function_services.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/simplify.h"
#include "cas/algebra/solve_variable.h"
#include "cas/calculus/limits/limits.h"
#include "cas/commands/sequence/sequence.h"
#include "cas/commands/sum/sum.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

namespace {

// The indefinite product's own answer when no rule applies; the engine then
// multiplies factor by factor, so the code never leaves this file.
constexpr int kNoProductRule = 155;

bool FreeOf(const ExprNode* t, const ExprNode* k) { return !CasContainsTree(k, t); }

// The magnitude is compared, so -255 to 255 pass; within that range the conversion to int and the
// subtraction of two bounds cannot overflow.
bool IsByteInteger(const ExprNode* t) {
  return t && t->op == kOpInteger && BigIntCompareMagnitudeInt(CasLeafBigInt(t), 255) != 1;
}

// Consumes f, so a rule that gives up can return this directly.
ExprNode* NoRule(ExprNode* f) { return CasErrorFree1(f, kNoProductRule); }

ExprNode* FactorialOf(ExprNode* t) { return CasMakeUnaryEval(kOpFactorial, t); }

// s - a is an integer leaf at least 0 (t borrowed).
bool IsNonNegativeInteger(ExprNode* d) {
  // A symbolic or fractional difference answers false, so a root counts when it lies a whole
  // number of steps from the bound.
  if (d->op != kOpInteger) return false;
  return !BigIntIsNegative(CasLeafBigInt(d));
}

}  // namespace

// Handles f = k + c with k itself as a term; 2·k + 1 has no such term and gets no rule. The
// product is (k + c)!/c!: for c = 2, (k + 2)!/(k + 1)! = k + 2 gives back the factor. Consumes f.
ExprNode* CasIndefiniteProductLinear(ExprNode* f, const ExprNode* k) {
  bool hasK = false;
  for (int i = 0; i < f->argc && !hasK; ++i) hasK = CasTreesEqual(CasGetArg(f, i), k);
  if (!hasK) return NoRule(f);
  ExprNode* c = CasSub(f, CasCopyTree(k));
  ExprNode* shifted = CasAdd(CasCopyTree(k), CasCopyTree(c));
  const bool positiveInteger = c->op == kOpInteger && !BigIntIsNegative(CasLeafBigInt(c)) && !CasIsZero(c);
  if (positiveInteger || c->op == kOpName) return CasDiv(FactorialOf(shifted), FactorialOf(c));
  // For a negative, zero or fractional c the constant is (-c)! instead of 1/c!. Only the ratio
  // P(k)/P(k-1) has to be right, since a constant factor cancels when CasProductClosedForm divides
  // the two bounds. For c = -3, (k - 3)!·3! still has the ratio k - 3.
  if (c->op == kOpInteger || c->op == kOpFraction)
    return CasMul(FactorialOf(shifted), FactorialOf(CasMul(CasMakeMinusOne(), c)));
  CasFreeTree(shifted);
  return NoRule(c);
}

// One side of the power must be free of k. With a constant exponent the product moves inside, so
// (k + 1)^2 becomes ((k + 1)!/1!)^2; with a constant base the exponents are summed, so 2^k becomes
// 2^(k²/2 + k/2). k^k has no rule.
ExprNode* CasIndefiniteProductPower(ExprNode* f, const ExprNode* k) {
  const ExprNode* base = CasFirst(f);
  const ExprNode* e = CasGetArg(f, 1);
  if (!FreeOf(base, k)) {
    if (!FreeOf(e, k)) return NoRule(f);
    ExprNode* b = nullptr;
    ExprNode* x = nullptr;
    CasSplitBinary(f, &b, &x);
    ExprNode* p = CasIndefiniteProduct(b, k);
    if (p->op == kOpError) {
      CasFreeTree(x);
      return p;
    }
    return CasPow(p, x);
  }
  ExprNode* b = nullptr;
  ExprNode* x = nullptr;
  CasSplitBinary(f, &b, &x);
  ExprNode* s;
  bool failed = false;
  if (CasIsPolynomialInVar(x, k)) {
    s = CasSeqPartialSums(x, CasCopyTree(k), CasCopyTree(k));
    // The marker means the exponent's degree was above the limit of CasSeqPartialSums.
    failed = s->op == kOpLimitMarker;
  } else {
    s = CasAntidifference(x, k, &failed);
  }
  if (failed) {
    CasFreeTree(b);
    // A break must reach the caller as itself, because the no-rule code would start the
    // multiplication factor by factor.
    if (CasIsErrorCode(s, kCasBreak)) return s;
    CasFreeTree(s);
    return CasMakeError(kNoProductRule);
  }
  return CasPow(b, s);
}

ExprNode* CasIndefiniteProduct(ExprNode* f, const ExprNode* k) {
  CasCheckBreak();
  if (CasTreesEqual(f, k)) {
    CasFreeTree(f);
    return FactorialOf(CasCopyTree(k));
  }
  // A constant factor f contributes f^k, whose ratio of neighbours is f.
  if (FreeOf(f, k)) return CasPow(f, CasCopyTree(k));
  switch (f->op) {
    // The product of a product splits by factors: 3·k·2^k gives 3^k · k! · 2^(k²/2 + k/2). One
    // factor without a rule fails the whole, and the factors not yet popped are freed with f.
    case kOpProduct: {
      ExprNode* result = CasMakeOne();
      while (f->argc > 0) {
        ExprNode* p = CasIndefiniteProduct(CasPopFirstArg(f), k);
        if (p->op == kOpError) {
          CasFreeTree(result);
          CasFreeTree(f);
          return p;
        }
        result = CasMul(result, p);
      }
      CasFreeTree(f);
      return result;
    }
    case kOpSum:
      return CasIndefiniteProductLinear(f, k);
    case kOpPower:
      return CasIndefiniteProductPower(f, k);
    default:
      return NoRule(f);
  }
}

// Consumes f, a and b on each path. The pole and zero tests come before the closed form, which
// looks at the two ends of the range and not at what lies between.
ExprNode* CasProductClosedForm(ExprNode* f, const ExprNode* k, ExprNode* a, ExprNode* b, bool* failed) {
  *failed = false;
  // A difference below 10 means at most ten factors, as from 3 to 12; a reversed range has a
  // negative difference and goes the same way.
  if (IsByteInteger(a) && IsByteInteger(b) && BigIntToInt(CasLeafBigInt(b)) - BigIntToInt(CasLeafBigInt(a)) < 10)
    return CasProductExplicit(f, k, a, b, failed);
  auto giveUp = [&](ExprNode* r) {
    CasFreeTree(f);
    CasFreeTree(a);
    CasFreeTree(b);
    *failed = true;
    return r;
  };
  const int pole = CasHasPoleInRange(f, k, a, b);
  if (pole == 1) return giveUp(CasNewNode(kOpLimitMarker, 0));
  if (pole == 2) return giveUp(CasMakeError(kCasBreak));
  // A zero factor inside the range.
  if (!FreeOf(f, k)) {
    ExprNode* roots = CasSolveForVariable(CasCopyTree(f), k);
    bool zero = false;
    for (int i = 0; roots->op == kOpList && i < roots->argc && !zero; ++i) {
      const ExprNode* eq = CasGetArg(roots, i);
      // Solutions not written as k = value are passed over.
      if (eq->op != kOpEqual || !CasTreesEqual(CasFirst(eq), k)) continue;
      const ExprNode* s = CasGetArg(eq, 1);
      ExprNode* fromA = CasSub(CasCopyTree(s), CasCopyTree(a));
      ExprNode* toB = CasSub(CasCopyTree(b), CasCopyTree(s));
      // For f = k - 5 from 1 to 20 the differences are 4 and 15, so the product is 0. With a
      // symbolic upper bound the second difference is no integer and nothing is concluded.
      zero = IsNonNegativeInteger(fromA) && IsNonNegativeInteger(toB);
      CasFreeTree(fromA);
      CasFreeTree(toB);
    }
    CasFreeTree(roots);
    if (zero) {
      CasFreeTree(f);
      CasFreeTree(a);
      CasFreeTree(b);
      return CasMakeZero();
    }
  }
  // The rules work on a copy, because f is needed again for the factor at 0 and for the fallback.
  ExprNode* p = CasIndefiniteProduct(CasNormaliseQuotient(CasCopyTree(f)), k);
  if (CasContainsOp(p, kOpError) || p->op == kOpError) {
    if (CasFindErrorCode(p) == kCasBreak) {
      CasFreeTree(p);
      return giveUp(CasMakeError(kCasBreak));
    }
    CasFreeTree(p);
  } else {
    ExprNode* x;
    ExprNode* lower;
    // The product from a to b is P(b)/P(a-1). From 0 that would need P(-1), where a factorial has
    // a pole, so the factor at 0 is kept apart in x and P(0) divides instead. For f = k + 2, x = 2
    // and P = (k + 2)!/2!, which gives (b + 2)!.
    if (CasIsZero(a)) {
      ExprNode* zero = CasMakeZero();
      x = CasSubstituteAndReeval(CasCopyTree(f), k, zero);
      CasFreeTree(zero);
      lower = CasMakeZero();
    } else {
      x = CasMakeOne();
      lower = CasSub(CasCopyTree(a), CasMakeOne());
    }
    p = CasEval(p);
    // Limits are used because a bound may be infinite or P undefined at the point itself. The
    // first call takes a copy of p and the second consumes it, so their order matters.
    ExprNode* low = CasLimitAt(CasCopyTree(p), CasCopyTree(k), lower, CasMakeOne(), 0);
    ExprNode* up = CasLimitAt(p, CasCopyTree(k), CasCopyTree(b), CasMakeMinusOne(), 0);
    const bool usable = low && up && low->op != kOpLimitMarker && up->op != kOpLimitMarker &&
                        low->op != kOpError && up->op != kOpError && !CasIsZero(low);
    // A closed form that vanishes below the range (0^k) cannot be divided
    // out: the terms are multiplied one by one instead.
    if (usable) {
      ExprNode* r = CasMul(CasDiv(CasEval(up), CasEval(low)), x);
      r = CasEval(r);
      if (CasContainsOp(r, kOpFactorial)) r = CasEval(CasMergeFactorialProducts(r));
      CasFreeTree(f);
      CasFreeTree(a);
      CasFreeTree(b);
      return r;
    }
    CasFreeTree(low);
    CasFreeTree(up);
    CasFreeTree(x);
  }
  // f, a and b are still whole here, since the attempts above worked on copies.
  return CasProductExplicit(f, k, a, b, failed);
}
