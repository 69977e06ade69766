// The sign class an oscillation term takes from the rest of a sum. sin(∞)
// stands for a value that keeps swinging inside [-1, 1]; sin(∞) + r with
// r > 1 never leaves the positive side, so the sum's limit is the term of
// the positive class, which a product with an infinite factor then reads as
// a sign (x·(sin x + 2) → ∞) where the plain term leaves it undefined.
#include "cas/algebra/arith.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/calculus/limits/limit_internal.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"

namespace {

constexpr int kPlain = 0, kPositive = 1, kNegative = 2;

bool IsEvenIntegerLeaf(const ExprNode* t) {
  if (t->op != kOpInteger) return false;
  ExprNode* half = CasDiv(CasCopyTree(t), CasMakeTwo());
  const bool even = half->op == kOpInteger;
  CasFreeTree(half);
  return even;
}

// The class of term + q: positive above 1, negative below -1, else plain.
int ClassOfShift(const ExprNode* q) {
  ExprNode* one = CasMakeOne();
  ExprNode* minusOne = CasMakeMinusOne();
  const int above = CasCompareNumeric(q, one);
  const int below = CasCompareNumeric(q, minusOne);
  CasFreeTree(one);
  CasFreeTree(minusOne);
  return above == 1 ? kPositive : below == 2 ? kNegative : kPlain;
}

// The one oscillation term among the factors of a product whose other
// factors hold none; -1 when there is no such factor.
int TermFactor(const ExprNode* product) {
  int at = -1;
  for (int k = 0; k < product->argc; ++k) {
    const ExprNode* f = CasGetArg(product, k);
    if (CasIsOscillationTerm(f)) {
      if (at >= 0) return -1;
      at = k;
    } else if (CasContainsOscillation(f)) {
      return -1;
    }
  }
  return at;
}

}  // namespace

ExprNode* CasClassFromOtherTerm(ExprNode* r, const ExprNode* other) {
  if (!CasLimitIsValue(other) || CasContainsOscillation(other) || CasLimitInfSign(other) != 2) return r;
  // An even power of a term is never negative: with a positive rest the sum is positive.
  if (r->op == kOpPower && CasIsOscillationTerm(CasFirst(r)) && IsEvenIntegerLeaf(CasGetArg(r, 1))) {
    if (CasLimitKnownPositive(other)) CasSetOscillationClass(CasFirst(r), kPositive);
    return r;
  }
  ExprNode* term = nullptr;
  ExprNode* k = nullptr;
  if (CasIsOscillationTerm(r)) {
    term = r;
    k = CasMakeOne();
  } else if (r->op == kOpProduct) {
    const int at = TermFactor(r);
    if (at < 0) return r;
    term = CasGetArg(r, at);
    k = CasMakeOne();
    for (int j = 0; j < r->argc; ++j)
      if (j != at) k = CasMul(k, CasCopyTree(CasGetArg(r, j)));
    k = CasLimitEvalSafe(k);
  } else {
    return r;
  }
  // k·term + other = k·(term + other/k): the class of term + other/k, the
  // other one when k is negative.
  ExprNode* q = CasLimitEvalSafe(CasDiv(CasCopyTree(other), CasCopyTree(k)));
  int signClass = ClassOfShift(q);
  CasFreeTree(q);
  if (CasLimitKnownNegative(k) && signClass != kPlain) signClass = signClass == kPositive ? kNegative : kPositive;
  CasFreeTree(k);
  if (signClass == kPlain || term == r) {
    // A class set earlier holds only while the rest still decides it.
    CasSetOscillationClass(term, signClass);
    return r;
  }
  // The classed term alone: it stands for a value of that sign kept away
  // from 0 and within bounds, whatever its coefficient was.
  ExprNode* classed = CasCopyTree(term);
  CasSetOscillationClass(classed, signClass);
  CasFreeTree(r);
  return classed;
}

int CasClassOfLimitFactor(const ExprNode* limit, bool* evenPower) {
  *evenPower = false;
  const ExprNode* f = limit;
  bool even = false;
  // Powers of powers as the power rule leaves them, ((sin ∞)^2)^-1: even
  // when any exponent of the chain is.
  for (int level = 0; f->op == kOpPower && level < 4; ++level) {
    const ExprNode* exponent = CasGetArg(f, 1);
    if (CasLimitInfSign(exponent) != 2 || CasContainsOp(exponent, kOpInfinity) || !CasIsNumber(exponent)) return kPlain;
    even = even || IsEvenIntegerLeaf(exponent);
    f = CasFirst(f);
  }
  const ExprNode* term = f;
  if (f->op == kOpProduct && f->argc == 2) {
    // A positive constant does not change what a classed term stands for.
    const int at = TermFactor(f);
    if (at < 0) return kPlain;
    const ExprNode* c = CasGetArg(f, 1 - at);
    if (CasContainsOp(c, kOpInfinity) || c->op == kOpInfinity || !CasLimitKnownPositive(c)) return kPlain;
    term = CasGetArg(f, at);
  }
  if (!CasIsOscillationTerm(term) || CasOscillationClass(term) == kPlain) return kPlain;
  *evenPower = even;
  return CasOscillationClass(term);
}
