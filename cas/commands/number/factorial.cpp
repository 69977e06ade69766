// The factorial sign, nCr and nPr.
#include "cas/commands/number/factorial.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/reeval.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/core/approximation.h"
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
  if (BigIntCompareUShort(n, kCasExactFactorialMax) != 1)
    return Replace(node, CasIntegerFromBigInt(BigIntFactorial(BigIntCopy(n))));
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
