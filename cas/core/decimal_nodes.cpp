// Nodes made from decimal numbers, and integral decimals turned into integers.
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "numtext/decimal_round.h"

namespace {

// Exponents of 999 and beyond are outside exact conversion.
constexpr int kExactExponentLimit = 999;

bool IsIntegralDecimal(const DecimalNumber& d) {
  return CasBcdIsInteger(d) && BcdGetExponent(&d) < kExactExponentLimit;
}

bool IsIntegralDecimalLeaf(const ExprNode* n) { return n && n->op == kOpDecimal && IsIntegralDecimal(CasLeafDecimal(n)); }

// The integer leaf of an integral decimal leaf, or null when the value needs
// more than a big integer holds.
ExprNode* ExactLeaf(const ExprNode* leaf) {
  ExprNode* exact = CasIntegerFromDecimal(CasLeafDecimal(leaf));
  if (exact->op == kOpInteger) return exact;
  CasFreeTree(exact);
  return nullptr;
}

// Replaces an integral decimal leaf by its integer leaf; anything else stays.
ExprNode* MakeExact(ExprNode* t) {
  if (!IsIntegralDecimalLeaf(t)) return t;
  ExprNode* exact = ExactLeaf(t);
  if (!exact) return t;
  CasFreeTree(t);
  return exact;
}

}  // namespace

ExprNode* CasDecimalNode(const DecimalNumber& d) {
  switch (BcdClassify(&d)) {
    case kDecimalFinite:
      return CasDecimalLeaf(d);
    case kDecimalTrue:
      return CasMakeError(kCasTrue);
    case kDecimalFalse:
      return CasMakeError(kCasFalse);
    case kDecimalPlusInfinity:
      return CasMakePlusInfinity();
    case kDecimalMinusInfinity:
      return CasMakeMinusInfinity();
    case kDecimalUndefined:
      return CasMakeError(kCasUndefined);
    default: {
      const int code = BcdGetError(&d);
      return CasMakeError(code == 0 || code == 3 || code == kBcdEmptyValue ? kCasInternal : code);
    }
  }
}

ExprNode* CasComplexNode(const DecimalNumber& re, const DecimalNumber& im) {
  ExprNode* real = CasDecimalNode(re);
  return CasMakeBinary(kOpComplex, real, CasDecimalNode(im));
}

ExprNode* CasIntegerFromDecimal(const DecimalNumber& d) {
  const DecimalNumber magnitude = CasBcdAbsChecked(d);
  DecimalNumber bound;
  BcdFromInt(32768, &bound);
  if (BcdCompare(&magnitude, &bound) == 2) {
    // The 16-bit conversion refuses 32767.5 and the like, whose integer part fits.
    DecimalNumber whole = d;
    BcdIntPart(&whole);
    return CasIntegerFromShort(CasBcdToShortChecked(whole));
  }
  return CasIntegerFromBigInt(BigIntFromDecimal(d));
}

bool CasIsIntegerValue(const ExprNode* n) { return n && (n->op == kOpInteger || IsIntegralDecimalLeaf(n)); }

bool CasArgIsInteger(ExprNode* n, int k) {
  if (!n || k < 0 || k >= n->argc || n->op <= kOpString) return false;
  ExprNode* arg = CasGetArg(n, k);
  if (!arg) return false;
  if (arg->op == kOpInteger) return true;
  if (!IsIntegralDecimalLeaf(arg)) return false;
  ExprNode* exact = ExactLeaf(arg);
  if (!exact) return false;
  CasSetArgAt(n, k, exact);
  CasFreeTree(arg);
  return true;
}

ExprNode* CasIntegralDecimalsToInts(ExprNode* t) {
  if (!t) return t;
  CasDepthGuard guard;
  if (t->op == kOpDecimal) return MakeExact(t);
  if (t->op <= kOpString || t->argc == 0) return t;
  if (t->op == kOpComplex) {
    // Parts stay alike: both become exact or neither does.
    if (t->argc != 2) return t;
    ExprNode* parts[2] = {CasGetArg(t, 0), CasGetArg(t, 1)};
    ExprNode* exact[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
      if (parts[i] && parts[i]->op == kOpInteger) continue;
      exact[i] = IsIntegralDecimalLeaf(parts[i]) ? ExactLeaf(parts[i]) : nullptr;
      if (!exact[i]) {
        CasFreeTree(exact[0]);
        return t;
      }
    }
    for (int i = 0; i < 2; ++i) {
      if (!exact[i]) continue;
      CasSetArgAt(t, i, exact[i]);
      CasFreeTree(parts[i]);
    }
    return t;
  }
  t->first = CasRefOf(CasIntegralDecimalsToInts(CasFirst(t)));
  for (ExprCell* c = t->argc >= 2 ? CasRest(t) : nullptr; c; c = CasCellNext(c))
    c->arg = CasRefOf(CasIntegralDecimalsToInts(CasCellArg(c)));
  return t;
}
