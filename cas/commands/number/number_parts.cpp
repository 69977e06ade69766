// Number parts: the remainder routine and the commands built on it.
#include "cas/commands/number/number_parts.h"

#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"

int32_t CasToInt32(const ExprNode* n) {
  if (n && n->op == kOpInteger) {
    const BigInt* big = CasLeafBigInt(n);
    if (BigIntIsSpecial(big) || BigIntCompareMagnitudeInt(big, 0x7FFFFFFF) == 1) CasThrow(kCasOverflow);
    return BigIntToInt(big);
  }
  if (n && n->op == kOpDecimal) {
    BigInt* big = BigIntFromDecimal(CasLeafDecimal(n));
    const bool fits = !BigIntIsSpecial(big) && BigIntCompareMagnitudeInt(big, 0x7FFFFFFF) != 1;
    const int32_t value = fits ? BigIntToInt(big) : 0;
    BigIntFree(big);
    if (!fits) CasThrow(kCasOverflow);
    return value;
  }
  CasThrow(kCasOverflow);
}

ExprNode* CasModConstant(ExprNode* a, ExprNode* m) { return CasErrorFree2(a, m, kCasOverflow); }
ExprNode* CasIntPart(ExprNode* x) { return CasErrorFree1(x, kCasOverflow); }
ExprNode* CasFloorPart(ExprNode* x) { return CasErrorFree1(x, kCasOverflow); }
ExprNode* CasFracPart(ExprNode* x) { return CasErrorFree1(x, kCasOverflow); }
bool CasCheckConstnExpr(const ExprNode*) { return false; }

namespace {
ExprNode* Held(ExprNode* node) {
  node->flags |= kNodeEvaluated;
  return node;
}
}  // namespace

ExprNode* CasInt(ExprNode* node) { return Held(node); }
ExprNode* CasIntg(ExprNode* node) { return Held(node); }
ExprNode* CasFrac(ExprNode* node) { return Held(node); }
ExprNode* CasMod(ExprNode* node) { return Held(node); }
ExprNode* CasPropFrac(ExprNode* node) { return Held(node); }
ExprNode* CasFRound(ExprNode* node) { return Held(node); }
ExprNode* CasSRound(ExprNode* node) { return Held(node); }
