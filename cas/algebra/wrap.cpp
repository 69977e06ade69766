// Wrapping of non-polynomial parts before a gcd or a factorisation, and stripping afterwards.
#include "cas/algebra/wrap.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

ExprNode* Wrap(ExprNode* t) { return CasMakeUnaryPlain(kOpHeldValue, t); }

bool IsWrapper(const ExprNode* t) { return t && t->op == kOpHeldValue && t->argc == 1; }

// A power's exponent is an integer leaf.
bool IntegerExponent(const ExprNode* p) { return p->argc == 2 && CasGetArg(p, 1)->op == kOpInteger; }

bool KnownPositive(const ExprNode* base) {
  if (base->op == kOpE || base->op == kOpPi || CasSignOf(base) == 1) return true;
  // The test runs on a copy, so the base, still part of the caller's tree, cannot be altered by
  // it.
  ExprNode* copy = CasCopyTree(base);
  const bool positive = CasIsKnownPositive(copy);
  CasFreeTree(copy);
  return positive;
}

enum class WrapKind { kGcd, kFactor };

ExprNode* WrapPoly(ExprNode* t, WrapKind kind);

// b^(k·r) with b known positive: (wrap(b^(r·sign k)))^|k|. Null when the exponent has no integer factor.
ExprNode* WrapScaledExponent(ExprNode* p) {
  ExprNode* base = CasFirst(p);
  ExprNode* e = CasGetArg(p, 1);
  // Every refusal comes before anything is changed, so on null the caller still owns an intact p
  // and can wrap it whole.
  if (e->op != kOpProduct || e->argc < 2 || CasFirst(e)->op != kOpInteger || !KnownPositive(base)) return nullptr;
  const bool negative = BigIntIsNegative(CasLeafBigInt(CasFirst(e)));
  ExprNode* k = CasCopyTree(CasFirst(e));
  ExprNode* r = CasCopyTree(e);
  ExprNode* old = CasFirst(r);
  // The size of k moves outside and its sign stays inside as ±1: 2^(−3·x) becomes wrap(2^(−x))^3.
  CasSetArgAt(r, 0, CasIntegerFromInt(negative ? -1 : 1));
  CasFreeTree(old);
  // The copied flag described the old product; it is cleared because the first factor has changed.
  r->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  r = CasSimplifyProduct(r);
  if (negative) k = CasNegateNumber(k);
  ExprNode* inner = Wrap(CasPow(CasCopyTree(base), r));
  CasFreeTree(p);
  return CasMakePowerNode(inner, k);
}

ExprNode* WrapPower(ExprNode* p, WrapKind kind) {
  if (p->argc != 2) return Wrap(p);
  ExprNode* e = CasGetArg(p, 1);
  if (IntegerExponent(p)) {
    const BigInt* k = CasLeafBigInt(e);
    // An exponent outside 0 to 32767 cannot serve as a degree, so the power becomes one opaque
    // unit.
    if (BigIntIsNegative(k) || BigIntCompareInt(k, 32767) == 1) return Wrap(p);
    CasSetArgAt(p, 0, WrapPoly(CasFirst(p), kind));
    return p;
  }
  if (kind == WrapKind::kFactor && e->op == kOpFraction) {
    const ExprNode* n = CasFirst(e);
    const ExprNode* d = CasGetArg(e, 1);
    // Only fractions above 1 have a whole part to split off. For b^(7/3), q = 2 and rem = 1 give
    // wrap(b^(1/3)) · b^2.
    if (!BigIntIsNegative(CasLeafBigInt(n)) && BigIntCompare(CasLeafBigInt(n), CasLeafBigInt(d)) == 1) {
      BigInt* rem = nullptr;
      BigInt* q = BigIntDivMod(BigIntCopy(CasLeafBigInt(n)), BigIntCopy(CasLeafBigInt(d)), &rem);
      ExprNode* fractional =
          CasMakeFractionOfLeaves(CasIntegerFromBigIntTake(rem), CasIntegerFromBigIntCopy(CasLeafBigInt(d)));
      // The base is copied before p is freed, and the root takes a further copy because the whole
      // power below consumes this one.
      ExprNode* base = CasCopyTree(CasFirst(p));
      CasFreeTree(p);
      ExprNode* root = Wrap(CasPow(CasCopyTree(base), fractional));
      // The whole part passes through WrapPoly again, so its base is wrapped where needed.
      ExprNode* whole = WrapPoly(CasMakePowerNode(base, CasIntegerFromBigIntTake(q)), kind);
      return CasMakeBinaryPlain(kOpProduct, root, whole);
    }
  }
  // A successful call has already freed p, so p must not be touched afterwards.
  if (ExprNode* scaled = WrapScaledExponent(p)) return scaled;
  return Wrap(p);
}

ExprNode* WrapPoly(ExprNode* t, WrapKind kind) {
  if (!t) return t;
  switch (t->op) {
    case kOpSum: case kOpProduct: {
      CasDepthGuard guard;
      CasMapArgSlots(t, [kind](ExprNode* a) { return WrapPoly(a, kind); });
      return t;
    }
    // A wrapper already in the input gets a second layer, so that stripping one layer gives the
    // input's own wrapper back.
    case kOpDecimal: case kOpComplex: case kOpHeldValue:
      return Wrap(t);
    case kOpPower: {
      CasDepthGuard guard;
      return WrapPower(t, kind);
    }
    // Other nodes, function calls among them, stay as they are and their arguments are not
    // entered.
    default:
      return t;
  }
}

ExprNode* WrapNums(ExprNode* t, bool everyPowerBase) {
  if (!t) return t;
  switch (t->op) {
    case kOpSum: case kOpProduct: {
      CasDepthGuard guard;
      CasMapArgSlots(t, [everyPowerBase](ExprNode* a) { return WrapNums(a, everyPowerBase); });
      return t;
    }
    case kOpDecimal: case kOpComplex: case kOpHeldValue:
      return Wrap(t);
    case kOpPower:
      // Without everyPowerBase the base of x^y is left alone and that of x^2 or x^(−2) is entered.
      // Exponents are not entered in either form.
      if (t->argc == 2 && (everyPowerBase || IntegerExponent(t))) {
        CasDepthGuard guard;
        CasSetArgAt(t, 0, WrapNums(CasFirst(t), everyPowerBase));
      }
      return t;
    default:
      return t;
  }
}

ExprNode* Strip(ExprNode* t, bool deep) {
  // This test relies on the order of the op values: everything numbered below kOpFraction is
  // returned untouched.
  if (!t || t->op < kOpFraction) return t;
  CasDepthGuard guard;
  if (IsWrapper(t)) {
    ExprNode* inner = CasTakeFirstArg(t);
    // A doubled wrapper around x comes out as a single wrapper in the plain form and as x in the
    // deep form.
    if (deep) inner = Strip(inner, deep);
    // The mark lets the Reeval forms find the places that changed.
    if (inner) inner->flags |= kNodeChanged;
    return inner;
  }
  CasMapArgSlots(t, [deep](ExprNode* a) { return Strip(a, deep); });
  return t;
}

}  // namespace

ExprNode* CasWrapForGcd(ExprNode* t) { return WrapPoly(t, WrapKind::kGcd); }

ExprNode* CasWrapForFactor(ExprNode* t) { return WrapPoly(t, WrapKind::kFactor); }

ExprNode* CasWrapNumbers(ExprNode* t) { return WrapNums(t, false); }

ExprNode* CasWrapNumbersShallow(ExprNode* t) { return WrapNums(t, true); }

ExprNode* CasStripWrapperNodes(ExprNode* t) { return Strip(t, false); }

// Stripping has to come first, because it sets the marks that the evaluation follows.
ExprNode* CasStripAndReeval(ExprNode* t) { return CasReevalMarkedChecked(Strip(t, false)); }

ExprNode* CasStripWrapperNodesDeep(ExprNode* t) { return Strip(t, true); }

ExprNode* CasStripDeepAndReeval(ExprNode* t) { return CasReevalMarkedChecked(Strip(t, true)); }
