// The factorial sign, nCr and nPr.
#include "cas/commands/number/factorial.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/reeval.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/core/approximation.h"
#include <cstdint>

#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "numtext/decimal_backend.h"

namespace {

ExprNode* Held(ExprNode* node) {
  node->flags |= kNodeEvaluated;
  return node;
}

ExprNode* Replace(ExprNode* node, ExprNode* result) {
  CasFreeTree(node);
  return result;
}

// Exact products of small integers in 32-bit limbs, for the factorials up to
// 298! and the combinations and permutations below them (at most 64 limbs).
class Limbs {
 public:
  void Multiply(uint64_t f) {
    uint64_t carry = 0;
    for (int i = 0; i < used_; ++i) {
      const uint64_t cur = limbs_[i] * f + carry;
      limbs_[i] = static_cast<uint32_t>(cur);
      carry = cur >> 32;
    }
    while (carry) {
      limbs_[used_++] = static_cast<uint32_t>(carry);
      carry >>= 32;
    }
  }
  // Exact division by d (d divides the value).
  void Divide(uint64_t d) {
    uint64_t rest = 0;
    for (int i = used_ - 1; i >= 0; --i) {
      const uint64_t cur = rest << 32 | limbs_[i];
      limbs_[i] = static_cast<uint32_t>(cur / d);
      rest = cur % d;
    }
    while (used_ > 1 && limbs_[used_ - 1] == 0) --used_;
  }
  // The product of the integers from low to high, several to a limb multiplication.
  void MultiplyRange(uint32_t low, uint32_t high) {
    uint64_t chunk = 1;
    for (uint64_t k = low; k <= high; ++k) {
      if (chunk * k > 0xFFFFFFFFu) {
        Multiply(chunk);
        chunk = 1;
      }
      chunk *= k;
    }
    Multiply(chunk);
  }
  ExprNode* Leaf() const {
    uint8_t bytes[sizeof limbs_];
    int count = 0;
    for (int i = 0; i < used_; ++i)
      for (int b = 0; b < 4; ++b) bytes[count++] = static_cast<uint8_t>(limbs_[i] >> (8 * b));
    while (count > 1 && bytes[count - 1] == 0) --count;
    BigInt* r = BigIntAlloc(count);
    for (int i = 0; i < count; ++i) r->Mag()[i] = bytes[i];
    r->flags = 0;
    return CasIntegerFromBigInt(r);
  }

 private:
  uint32_t limbs_[72] = {1};
  int used_ = 1;
};

// The small value of a non-negative integer leaf up to the exact factorial's limit, else -1.
int SmallArgument(const ExprNode* x) {
  if (!x || x->op != kOpInteger || BigIntIsNegative(CasLeafBigInt(x)) ||
      BigIntCompareUShort(CasLeafBigInt(x), kCasExactFactorialMax) == 1)
    return -1;
  return BigIntToShort(CasLeafBigInt(x));
}

ExprNode* FactorialOf(ExprNode* x) { return CasFactorial(CasMakeUnary(kOpFactorial, x)); }

// n!/(r!·(n-r)!) (combinations) or n!/(n-r)! from the factorials of the two
// arguments (node consumed).
ExprNode* FactorialQuotient(ExprNode* node, bool combinations) {
  if (node->argc != 2) return CasFailWithError(node, kCasArgCount);
  if (CasCheckBinaryArgsNoRel(&node)) return node;
  ExprNode *n, *r;
  CasSplitBinary(node, &n, &r);
  n = CasDecimalsToFractions(n);
  r = CasDecimalsToFractions(r);
  if (CasGetAssistMode()) {
    // The same factorials over the subtraction as written; the quotient kept as written.
    ExprNode* difference = CasMakeBinaryPlain(kOpSubtract, CasCopyTree(n), CasCopyTree(r));
    ExprNode* a = CasMakeUnaryPlain(kOpFactorial, difference);
    ExprNode* b = CasMakeUnaryPlain(kOpFactorial, n);
    ExprNode* c = combinations ? CasMakeUnaryPlain(kOpFactorial, r) : (CasFreeTree(r), nullptr);
    for (ExprNode* f : {a, b, c}) {
      if (!f) continue;
      ExprNode* value = CasReevaluateTree(CasCopyTree(f));
      const bool failed = CasIsErrorNode(value);
      if (!failed) {
        CasFreeTree(value);
        continue;
      }
      CasFreeTree(a);
      CasFreeTree(b);
      CasFreeTree(c);
      return value;
    }
    ExprNode* below = c ? CasMakeBinaryPlain(kOpProduct, c, a) : a;
    below = CasReevaluateTree(below);
    ExprNode* quotient = CasMakeBinaryPlain(kOpDivide, b, below);
    quotient->flags |= kNodeEvaluated;
    return quotient;
  }
  const int nv = SmallArgument(n), rv = SmallArgument(r);
  if (nv >= 0 && rv >= 0 && rv <= nv) {
    // Integers within the exact range: the quotient of the factorials directly.
    Limbs value;
    if (combinations) {
      const int k = rv < nv - rv ? rv : nv - rv;
      for (int i = 1; i <= k; ++i) {
        value.Multiply(static_cast<uint64_t>(nv - k + i));
        value.Divide(static_cast<uint64_t>(i));
      }
    } else if (rv > 0) {
      value.MultiplyRange(static_cast<uint32_t>(nv - rv + 1), static_cast<uint32_t>(nv));
    }
    CasFreeTree(n);
    CasFreeTree(r);
    return value.Leaf();
  }
  ExprNode* a = FactorialOf(CasSub(CasCopyTree(n), CasCopyTree(r)));
  if (CasIsErrorNode(a)) {
    CasFreeTree(n);
    CasFreeTree(r);
    return a;
  }
  ExprNode* b = FactorialOf(n);
  if (CasIsErrorNode(b)) {
    CasFreeTree(a);
    CasFreeTree(r);
    return b;
  }
  if (!combinations) {
    CasFreeTree(r);
    return CasDiv(b, a);
  }
  ExprNode* c = FactorialOf(r);
  if (CasIsErrorNode(c)) {
    CasFreeTree(a);
    CasFreeTree(b);
    return c;
  }
  return CasDiv(b, CasMul(c, a));
}

}  // namespace

ExprNode* CasFactorial(ExprNode* node) {
  if (node->argc != 1) return CasFailWithError(node, kCasArgCount);
  if (CasFirst(node)->op == kOpMatrix) return CasFailWithError(node, kCasWrongType);
  if (CasCheckUnaryArgEq(&node)) return node;
  const ExprNode* x = CasFirst(node);
  if (x->op == kOpInfinity) {
    if (CasIsPlusInfinity(x)) return Replace(node, CasMakePlusInfinity());
    return CasFailWithError(node, kCasUndefined);
  }
  if (x->op == kOpDecimal && !CasArgIsInteger(node, 0)) return Held(node);
  x = CasFirst(node);
  if (x->op != kOpInteger) return Held(node);
  const BigInt* n = CasLeafBigInt(x);
  if (BigIntIsNegative(n)) return CasFailWithError(node, kCasDomain);
  if (const int small = SmallArgument(x); small >= 0) {
    Limbs value;
    if (small > 1) value.MultiplyRange(2, static_cast<uint32_t>(small));
    return Replace(node, value.Leaf());
  }
  if (!CasGetNumericResult()) return Held(node);
  // Beyond the exact range: decimals on the handheld's own routines, up to
  // the last factorial below the decimal range.
  BcdBackendScope handheld;
  const bool inRange = BigIntCompareUShort(n, kCasDecimalFactorialEnd) == 2;
  ExprNode* decimal = CasIntegerToDecimal(CasTakeFirstArg(node));
  if (!inRange) return Held(CasMakeUnary(kOpFactorial, decimal));
  const DecimalNumber value = CasBcdFactorial(CasLeafDecimal(decimal));
  CasFreeTree(decimal);
  return CasDecimalLeaf(value);
}

ExprNode* CasNCr(ExprNode* node) { return FactorialQuotient(node, true); }
ExprNode* CasNPr(ExprNode* node) { return FactorialQuotient(node, false); }
