// Expansion. Every walk here recurses over the tree it expands, so each level
// enters through the engine's depth guard; the exponent limit bounds the size
// of what a power may grow into.
#include "cas/algebra/expand.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/calculus/limits/partial_fractions.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/integer_functions.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

constexpr int kOpAbs = 16;
constexpr int kOpLn = 19;
constexpr int kOpLog = 20;

// Puts the expand mode back when the step that changed it ends, a raise included.
class ExpandModeScope {
 public:
  // Saves the mode and sets the new one. Mode 1 also splits logarithms and treats negative and
  // fractional exponents, in other modes those stay. The mode is a global setting that the
  // recursive calls read, hence the restoring destructor.
  explicit ExpandModeScope(int mode) : saved_(CasGetExpandMode()) { CasSetExpandMode(mode); }
  ~ExpandModeScope() { CasSetExpandMode(saved_); }
  ExpandModeScope(const ExpandModeScope&) = delete;
  ExpandModeScope& operator=(const ExpandModeScope&) = delete;

 private:
  int saved_;
};

ExprNode* Unevaluated(ExprNode* t) {
  t->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  return t;
}

// A sum node (consumed) simplified again after its terms changed.
ExprNode* ResimplifySum(ExprNode* sum) { return CasSimplifySum(Unevaluated(sum)); }

// An integer leaf's value when it lies within 0..255, else -1.
int SmallExponent(const ExprNode* n) {
  // −1 tells callers to leave the power as it is. The size is checked before the conversion to
  // int, so a huge exponent cannot overflow it.
  if (!n || n->op != kOpInteger) return -1;
  const BigInt* big = CasLeafBigInt(n);
  if (BigIntIsNegative(big) || BigIntCompareUShort(big, kCasMaxExpandExponent) == 1) return -1;
  return BigIntToInt(big);
}

bool IsSumTerm(const ExprNode* t) { return t && t->op == kOpSum; }

ExprNode* BinomialCoefficient(int n, int k) {
  return CasIntegerFromBigIntTake(BigIntBinomial(BigIntFromInt(n), BigIntFromInt(k)));
}

// (a + b)^n by the binomial theorem: C(n, i)·a^i·b^(n-i), each power expanded
// again, each product simplified, the sum simplified once at the end.
ExprNode* ExpandBinomial(ExprNode* a, ExprNode* b, int n) {
  ExprNode* sum = CasNewNode(kOpSum, 0);
  for (int i = n; i >= 0; --i) {
    CasCheckBreak();
    ExprNode* term = nullptr;
    // A null factor stands for a power of exponent 0. It occurs at the two ends, where the
    // coefficient is 1 as well, so the other power alone is the term. For (x + 2)^2 the rounds
    // give x^2, then 2·x·2 = 4x, then 4. With n at least 1 the two are not null together.
    ExprNode* ai = i == 0 ? nullptr : CasExpandPowerOf(CasCopyTree(a), CasIntegerFromInt(i));
    ExprNode* bi = i == n ? nullptr : CasExpandPowerOf(CasCopyTree(b), CasIntegerFromInt(n - i));
    if (ai && bi) {
      term = CasDistributeProduct(CasDistributeProduct(BinomialCoefficient(n, i), ai), bi);
    } else {
      term = ai ? ai : bi;
    }
    CasAppendArg(sum, term);
  }
  CasFreeTree(a);
  CasFreeTree(b);
  return ResimplifySum(sum);
}

// A power whose base is already expanded, in mode 1: integer, fraction and sum exponents.
ExprNode* ExpandPowerFull(ExprNode* base, ExprNode* x) {
  if (x->op == kOpInteger) {
    if (!BigIntIsNegative(CasLeafBigInt(x))) return CasExpandPowerOf(base, x);
    // A negative exponent expands the denominator: (x + 1)^(−2) becomes (x^2 + 2x + 1)^(−1). When
    // the magnitude exceeds the limit it is negated back and the power stays unexpanded.
    ExprNode* magnitude = CasNegateNumber(x);
    if (SmallExponent(magnitude) < 0) return CasPow(base, CasNegateNumber(magnitude));
    return CasPow(CasExpandPowerOf(base, magnitude), CasMakeMinusOne());
  }
  if (x->op == kOpFraction) {
    // base^x as base^whole · base^rest with the rest between 0 and 1.
    ExprNode* whole = nullptr;
    // whole is the floor of x. For 5/2 it is 2, and the rest is 1/2. For −3/2 the floor of 3/2 is
    // 1, so whole is −1 − 1 = −2 and the rest is −3/2 + 2 = 1/2. x is not an integer here, so the
    // rest lies strictly between 0 and 1.
    if (CasNumberSign(x) > 0) {
      whole = CasNumberFloor(CasCopyTree(x));
    } else {
      ExprNode* up = CasNumberFloor(CasNegateNumber(CasCopyTree(x)));
      whole = CasAddNumbers(CasNegateNumber(up), CasMakeMinusOne());
    }
    if (CasIsZero(whole)) {
      CasFreeTree(whole);
      return CasMakeBinaryPlain(kOpPower, base, x);
    }
    ExprNode* rest = CasAddNumbers(x, CasNegateNumber(CasCopyTree(whole)));
    // An exponent of 1 would leave a needless power node, so the base is used directly. This
    // factor takes a copy because the original base moves into the second power below.
    ExprNode* first = CasIsOne(whole) ? (CasFreeTree(whole), CasCopyTree(base))
                                      : CasMakeBinaryPlain(kOpPower, CasCopyTree(base), whole);
    // Flagged evaluated: simplified again, the two powers would merge back.
    ExprNode* product = CasMakeBinaryPlain(kOpProduct, first, CasMakeBinaryPlain(kOpPower, base, rest));
    product->flags |= kNodeEvaluated;
    return product;
  }
  if (x->op == kOpSum) return CasPow(base, CasExpandProducts(x));
  return CasPow(base, x);
}

ExprNode* ExpandPower(ExprNode* power) {
  ExprNode* base = CasPopFirstArg(power);
  ExprNode* x = CasPopFirstArg(power);
  CasFreeTree(power);
  if (CasGetExpandMode() != 1) {
    // Outside mode 1 the base is not expanded first, and just non-negative integer exponents are
    // multiplied out. Other powers are rebuilt plainly, without simplification.
    if (x->op == kOpInteger && !BigIntIsNegative(CasLeafBigInt(x))) return CasExpandPowerOf(base, x);
    return CasMakeBinaryPlain(kOpPower, base, x);
  }
  return ExpandPowerFull(CasExpandProducts(base), x);
}

ExprNode* ExpandProduct(ExprNode* product) {
  ExprNode* failed = nullptr;
  CasForEachArgSlot(product, [&](CasRef& slot) {
    if (failed) return;
    ExprNode* factor = CasPtr<ExprNode>(slot);
    // The slot is emptied while the expansion owns the factor. If the call raises, the product
    // then holds no pointer to a node that has already been consumed. Once a factor has become an
    // error, the remaining ones are skipped.
    slot = 0;
    factor = CasExpandProducts(factor);
    slot = CasRefOf(factor);
    if (factor->op == kOpError) failed = factor;
  });
  if (failed) {
    // failed still belongs to product, so it must be copied before product is freed.
    ExprNode* error = CasCopyTree(failed);
    CasFreeTree(product);
    return error;
  }
  ExprNode* t = CasSimplifyProduct(Unevaluated(product));
  // Simplifying may have merged the factors into a single power, sum or number; then there is
  // nothing left to multiply out.
  if (!t || t->op != kOpProduct) return t;
  std::vector<ExprNode*> factors = CasTakeArgVector(t);
  CasFreeTree(t);
  ExprNode* first = factors.front();
  factors.erase(factors.begin());
  ExprNode* result = CasDistributeProduct(first, CasMultiplyOut(std::move(factors)));
  // Multiplying out can produce new powers with sums inside them. In mode 1 such a result goes
  // through the expansion again, unless it already has expanded form, which ends the repetition.
  if (CasGetExpandMode() == 1 && IsSumTerm(result) && CasContainsOp(result, kOpPower) &&
      CasFindBelow(result, [](const ExprNode* n) { return n->op == kOpSum; }) && !CasIsExpandedForm(result))
    result = CasExpandProducts(result);
  return result && result->op == kOpSum ? ResimplifySum(result) : result;
}

ExprNode* ExpandSum(ExprNode* sum) {
  CasForEachArgSlot(sum, [](CasRef& slot) {
    ExprNode* term = CasPtr<ExprNode>(slot);
    slot = 0;
    slot = CasRefOf(CasExpandProducts(term));
  });
  return ResimplifySum(sum);
}

// --- Logarithms ---

ExprNode* LogOf(int op, ExprNode* u) { return CasMakeUnary(op, u); }

// k·f(p) summed over the prime powers of n (at least 2); for log, 2^k·5^k is 10^k.
ExprNode* LogOfPositiveInteger(int op, const BigInt* n) {
  ExprNode* factors = CasFactorFull(n);
  std::vector<ExprNode*> pairs = CasArgVector(factors);
  ExprNode* sum = CasNewNode(kOpSum, 0);
  int twos = -1, fives = -1;
  if (op == kOpLog) {
    for (ExprNode* pair : pairs) {
      const ExprNode* p = CasGetArg(pair, 0);
      // Primes above 5 are passed over before the conversion to int, which they might not fit.
      if (p->op != kOpInteger || BigIntCompareUShort(CasLeafBigInt(p), 5) == 1) continue;
      const int value = BigIntToInt(CasLeafBigInt(p));
      const int k = SmallExponent(CasGetArg(pair, 1)) >= 0 ? BigIntToInt(CasLeafBigInt(CasGetArg(pair, 1))) : -1;
      if (value == 2) twos = k;
      if (value == 5) fives = k;
    }
  }
  // A full power of ten can be pulled out if 2 and 5 have the same exponent. log(300), from
  // 2^2·3·5^2, becomes 2 + log(3). For log(20) the exponents are 2 and 1, so it stays 2·log(2) +
  // log(5).
  const bool tens = twos > 0 && twos == fives;
  if (tens) CasAppendArg(sum, CasIntegerFromInt(twos));
  for (ExprNode* pair : pairs) {
    const ExprNode* p = CasGetArg(pair, 0);
    if (tens && p->op == kOpInteger && BigIntCompareUShort(CasLeafBigInt(p), 5) != 1) {
      const int value = BigIntToInt(CasLeafBigInt(p));
      if (value == 2 || value == 5) continue;
    }
    ExprNode* k = CasCopyTree(CasGetArg(pair, 1));
    ExprNode* log = LogOf(op, CasCopyTree(p));
    CasAppendArg(sum, CasIsOne(k) ? (CasFreeTree(k), log) : CasMakeBinary(kOpProduct, k, log));
  }
  CasFreeTree(factors);
  return CasEval(sum);
}

// f(n) of an integer leaf n (not consumed); null when it stays.
ExprNode* LogOfIntegerLeaf(int op, const ExprNode* n) {
  const BigInt* big = CasLeafBigInt(n);
  // Negative integers are left to the caller. Zero is undefined and one gives 0, so
  // LogOfPositiveInteger receives numbers from 2 upwards, as its factorisation needs.
  if (BigIntIsNegative(big)) return nullptr;
  if (CasIsZero(n)) return CasMakeError(kCasUndefined);
  if (CasIsOne(n)) return CasMakeZero();
  return LogOfPositiveInteger(op, big);
}

// The logarithm of a number leaf: integers and positive fractions split.
ExprNode* LogOfNumber(int op, const ExprNode* u) {
  if (u->op == kOpInteger) return LogOfIntegerLeaf(op, u);
  if (u->op == kOpFraction && CasNumberSign(u) > 0) {
    // Numerator and denominator are split apart and subtracted: ln(3/4) becomes ln(3) − 2·ln(2). A
    // part that comes back null is kept as an unexpanded logarithm.
    ExprNode* p = LogOfIntegerLeaf(op, CasGetArg(u, 0));
    ExprNode* q = LogOfIntegerLeaf(op, CasGetArg(u, 1));
    if (!p) p = LogOf(op, CasCopyTree(CasGetArg(u, 0)));
    if (!q) q = LogOf(op, CasCopyTree(CasGetArg(u, 1)));
    return CasSub(p, q);
  }
  if (u->op == kOpDecimal && CasIsZero(u)) return CasMakeError(kCasUndefined);
  return nullptr;
}

// The numerator and denominator of a product (consumed): factors with a
// negative numeric exponent, and the denominator of a fraction coefficient,
// go below the line. *den is null when there is no denominator.
void SplitNumeratorDenominator(ExprNode* t, ExprNode** num, ExprNode** den) {
  std::vector<ExprNode*> factors;
  if (t->op == kOpProduct) {
    factors = CasTakeArgVector(t);
    CasFreeTree(t);
  } else {
    factors.push_back(t);
  }
  ExprNode* top = CasMakeOne();
  ExprNode* bottom = nullptr;
  auto below = [&](ExprNode* f) { bottom = bottom ? CasMul(bottom, f) : f; };
  // For (2/3)·x·y^(−2), the fraction sends 2 to the top and 3 below, x stays on top, and y^2 goes
  // below with its exponent negated, giving 2x over 3·y^2. Each factor is either moved into a
  // product or freed after its parts are taken.
  for (ExprNode* f : factors) {
    if (f->op == kOpFraction) {
      top = CasMul(top, CasCopyTree(CasGetArg(f, 0)));
      below(CasCopyTree(CasGetArg(f, 1)));
      CasFreeTree(f);
    } else if (f->op == kOpPower && f->argc == 2 && CasIsRealNumber(CasGetArg(f, 1)) &&
               CasNumberSign(CasGetArg(f, 1)) < 0) {
      ExprNode* base = CasPopFirstArg(f);
      ExprNode* exponent = CasNegateNumber(CasPopFirstArg(f));
      CasFreeTree(f);
      below(CasPow(base, exponent));
    } else {
      top = CasMul(top, f);
    }
  }
  *num = top;
  *den = bottom;
}

// f(num) - f(den) in Real mode when t (consumed) has a denominator; else f(t).
ExprNode* LogOfQuotient(int op, ExprNode* t) {
  const bool reciprocal = t->op == kOpPower && t->argc == 2 && CasIsRealNumber(CasGetArg(t, 1)) &&
                          CasNumberSign(CasGetArg(t, 1)) < 0;
  // ln(a/b) = ln(a) − ln(b) can be off by a multiple of 2πi for complex values, so the split is
  // made in Real mode only. A lone power such as y^(−2) qualifies as well, with numerator 1.
  if (CasGetComplexAllowed() || (t->op != kOpProduct && !reciprocal)) return LogOf(op, t);
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  SplitNumeratorDenominator(CasCopyTree(t), &num, &den);
  if (!den || CasIsOne(den)) {
    CasFreeTree(num);
    CasFreeTree(den);
    return LogOf(op, t);
  }
  CasFreeTree(t);
  return CasSub(CasExpandLog(LogOf(op, num)), CasExpandLog(LogOf(op, den)));
}

ExprNode* LogOfProduct(int op, ExprNode* product) {
  ExprNode* sum = CasNewNode(kOpSum, 0);
  bool split = false;
  CasForEachArgSlot(product, [&](CasRef& slot) {
    ExprNode* factor = CasPtr<ExprNode>(slot);
    // Factors known to be positive, and absolute values, can leave the logarithm without a change
    // of branch. A 1 takes the factor's place in the product, so that what remains after the loop
    // is just the part not yet accounted for.
    if (CasIsKnownPositive(factor) || factor->op == kOpAbs) {
      slot = CasRefOf(CasMakeOne());
      ExprNode* log = LogOfNumber(op, factor);
      CasAppendArg(sum, log ? log : CasExpandLog(LogOf(op, CasCopyTree(factor))));
      CasFreeTree(factor);
      split = true;
    } else if (factor->op == kOpComplex && factor->argc == 2 && CasGetArg(factor, 0)->op == kOpInteger &&
               CasGetArg(factor, 1)->op == kOpInteger) {
      // a + bi contributes f(gcd(a, b)) and leaves (a + bi)/gcd.
      ExprNode* g = CasIntegerFromBigIntTake(BigIntGcd(BigIntCopy(CasLeafBigInt(CasGetArg(factor, 0))),
                                                       BigIntCopy(CasLeafBigInt(CasGetArg(factor, 1)))));
      // A gcd of 1 would add nothing, and 0 means both parts are zero, so the factor stays whole.
      // For 4 + 6i the gcd is 2: f(2) goes to the sum and 2 + 3i remains in the product.
      if (CasIsOne(g) || CasIsZero(g)) {
        CasFreeTree(g);
        return;
      }
      ExprNode* log = LogOfNumber(op, g);
      CasAppendArg(sum, log ? log : LogOf(op, CasCopyTree(g)));
      slot = 0;
      slot = CasRefOf(CasDiv(factor, g));
      split = true;
    } else if ((factor->op == kOpInteger || factor->op == kOpFraction) && CasNumberSign(factor) < 0 &&
               !CasIsMinusOne(factor)) {
      // The magnitude moves into the sum and the sign stays behind as −1, so −6·x contributes f(6)
      // and leaves −x. A bare −1 is excluded by the condition, since splitting it would change
      // nothing.
      ExprNode* magnitude = CasNegateNumber(factor);
      slot = CasRefOf(CasMakeMinusOne());
      ExprNode* log = LogOfNumber(op, magnitude);
      CasAppendArg(sum, log ? log : LogOf(op, CasCopyTree(magnitude)));
      CasFreeTree(magnitude);
      split = true;
    }
  });
  if (!split) {
    CasFreeTree(sum);
    return LogOfQuotient(op, product);
  }
  ExprNode* rest = CasEval(Unevaluated(product));
  if (CasIsMinusOne(rest)) {
    CasFreeTree(rest);
    CasAppendArg(sum, CasMakeBinary(kOpProduct, CasMakeI(), CasNewNode(kOpPi, 0)));
  } else if (!CasIsOne(rest)) {
    CasAppendArg(sum, LogOfQuotient(op, rest));
  } else {
    CasFreeTree(rest);
  }
  return CasEval(sum);
}

ExprNode* LogOfPower(int op, ExprNode* node, ExprNode* power) {
  ExprNode* u = CasGetArg(power, 0);
  ExprNode* v = CasGetArg(power, 1);
  const bool knownBase = CasIsKnownPositive(u) || u->op == kOpAbs;
  // With a positive base the exponent may come out if its sign is known, if it is an absolute
  // value, or in Real mode. Otherwise it might be complex, and ln(2^v) could differ from v·ln(2)
  // by a multiple of 2πi.
  bool take = knownBase && (CasSignOf(v) == 1 || CasSignOf(v) == 2 || CasSignOf(v) == 0 ||
                            !CasGetComplexAllowed() || v->op == kOpAbs);
  // Without a known base, a decimal or fractional exponent of magnitude up to 1 may still come
  // out. A fraction needs an odd numerator: x^(1/3) qualifies, x^(2/3) does not, because it is
  // positive for negative real x too. ln(x^2) stays for the same reason.
  if (!take && (v->op == kOpDecimal || v->op == kOpFraction) && !CasAbsAboveOne(v)) {
    const ExprNode* numerator = v->op == kOpFraction ? CasGetArg(v, 0) : nullptr;
    take = v->op == kOpDecimal || (numerator->op == kOpInteger && BigIntTestBit(CasLeafBigInt(numerator), 0));
  }
  if (!take) return node;
  ExprNode* logU = CasExpandLog(LogOf(op, CasCopyTree(u)));
  ExprNode* result = CasMul(CasCopyTree(v), logU);
  CasFreeTree(node);
  return result;
}

}  // namespace

ExprNode* CasExpandLog(ExprNode* node) {
  CasDepthGuard guard;
  if (!node || (node->op != kOpLn && node->op != kOpLog) || node->argc != 1) return node;
  const int op = node->op;
  ExprNode* u = CasFirst(node);
  if (u->op == kOpError) return node;
  // Numbers are tried first, so undefined cases such as ln(0) are settled before the shape of the
  // argument matters. Null means the argument is not a number that can be split.
  if (ExprNode* value = LogOfNumber(op, u)) {
    CasFreeTree(node);
    return value;
  }
  if (u->op == kOpProduct) return LogOfProduct(op, CasTakeFirstArg(node));
  if (u->op == kOpPower && u->argc == 2) return LogOfPower(op, node, u);
  return node;
}

namespace {

// Every term t of sum becomes distribute(t, other) (other on the left when
// otherLeft); the last term takes other itself, the others copies of it.
ExprNode* DistributeOverTerms(ExprNode* sum, ExprNode* other, bool otherLeft) {
  std::vector<CasRef*> slots;
  CasForEachArgSlot(sum, [&](CasRef& slot) { slots.push_back(&slot); });
  for (size_t i = 0; i < slots.size(); ++i) {
    ExprNode* term = CasPtr<ExprNode>(*slots[i]);
    *slots[i] = 0;
    // Handing other itself to the last term saves one copy and settles its ownership. With no
    // terms nothing would take it, which is why it is freed after the loop in that case.
    ExprNode* with = i + 1 == slots.size() ? other : CasCopyTree(other);
    *slots[i] = CasRefOf(otherLeft ? CasDistributeProduct(with, term) : CasDistributeProduct(term, with));
  }
  if (slots.empty()) CasFreeTree(other);
  return ResimplifySum(sum);
}

}  // namespace

// A sum times a sum: a times each term of b, added up as it goes, so that at
// most the sum so far and one partial product are alive beside the operands
// (both consumed).
ExprNode* MultiplySums(ExprNode* a, ExprNode* b) {
  std::vector<ExprNode*> terms = CasTakeArgVector(b);
  CasFreeTree(b);
  ExprNode* total = nullptr;
  // The last round uses a itself and earlier ones copies, so a is consumed exactly once. For (x +
  // y)·(u + v), the partial sums are x·u + y·u and then x·v + y·v. An empty b yields 0 and a is
  // freed separately.
  for (size_t j = 0; j < terms.size(); ++j) {
    CasCheckBreak();
    ExprNode* with = j + 1 == terms.size() ? a : CasCopyTree(a);
    ExprNode* part = DistributeOverTerms(with, terms[j], false);
    total = total ? CasAdd(total, part) : part;
  }
  if (!total) {
    CasFreeTree(a);
    return CasMakeZero();
  }
  return total;
}

ExprNode* CasDistributeProduct(ExprNode* a, ExprNode* b) {
  CasDepthGuard guard;
  if (!a || !b) return CasMul(a, b);
  if (a->op == kOpSum && b->op == kOpSum) return a->argc >= b->argc ? MultiplySums(a, b) : MultiplySums(b, a);
  if (a->op == kOpSum) return DistributeOverTerms(a, b, false);
  if (b->op == kOpSum) return DistributeOverTerms(b, a, true);
  return CasMul(a, b);
}

ExprNode* CasMultiplyOut(std::vector<ExprNode*> factors) {
  ExprNode* product = CasMakeOne();
  size_t i = 0;
  for (; i < factors.size(); ++i) {
    CasCheckBreak();
    product = CasDistributeProduct(product, factors[i]);
    // A consumed factor is cleared so that the final loop frees just those left over when an
    // integer zero ends the multiplication early. An empty list gives 1.
    factors[i] = nullptr;
    if (product && product->op == kOpInteger && CasIsZero(product)) break;
  }
  for (ExprNode* rest : factors) CasFreeTree(rest);
  return product;
}

ExprNode* CasExpandPowerOf(ExprNode* base, ExprNode* n) {
  CasDepthGuard guard;
  const int k = SmallExponent(n);
  // Exponents that SmallExponent rejects skip this branch, so a sum raised to a negative,
  // fractional or overly large exponent ends as an ordinary CasPow.
  if (base && base->op == kOpSum && k >= 0) {
    if (k == 0) {
      CasFreeTree(base);
      CasFreeTree(n);
      return CasMakeOne();
    }
    CasFreeTree(n);
    if (k == 1) return base;
    if (base->argc == 2) {
      ExprNode* a = CasPopFirstArg(base);
      ExprNode* b = CasPopFirstArg(base);
      CasFreeTree(base);
      return ExpandBinomial(a, b, k);
    }
    ExprNode* result = CasCopyTree(base);
    // Longer sums are multiplied k − 1 times, starting from a copy. For k = 3, round 1 uses
    // another copy and round 2 takes base itself.
    for (int i = 1; i < k; ++i) {
      CasCheckBreak();
      result = CasDistributeProduct(result, i + 1 == k ? base : CasCopyTree(base));
    }
    return result;
  }
  // An integer exponent may be applied factor by factor, whatever its sign: (x·(y + 1))^2 becomes
  // x^2·(y^2 + 2y + 1). Other exponents are left out, since (a·b)^(1/2) need not equal the product
  // of the roots.
  if (base && base->op == kOpProduct && n->op == kOpInteger) {
    CasForEachArgSlot(base, [&](CasRef& slot) {
      ExprNode* factor = CasPtr<ExprNode>(slot);
      slot = 0;
      ExprNode* raised = factor->op == kOpSum ? CasExpandPowerOf(factor, CasCopyTree(n)) : CasPow(factor, CasCopyTree(n));
      slot = CasRefOf(raised);
    });
    CasFreeTree(n);
    return CasSimplifyProduct(Unevaluated(base));
  }
  return CasPow(base, n);
}

ExprNode* CasExpandProducts(ExprNode* t) {
  CasDepthGuard guard;
  // Leaves and nodes without arguments end the recursion. Below, other functions than abs and the
  // logarithms are not entered, so sin((x + 1)^2) comes back as it is.
  if (!t || t->op <= kOpString || t->argc <= 0) return t;
  switch (t->op) {
    case kOpProduct:
      return ExpandProduct(t);
    case kOpSum:
      return ExpandSum(t);
    case kOpPower:
      return t->argc == 2 ? ExpandPower(t) : t;
    case kOpAbs: {
      ExprNode* u = CasExpandProducts(CasPopFirstArg(t));
      CasPrependArg(t, u);
      return t;
    }
    case kOpLn:
    case kOpLog:
      return CasGetExpandMode() == 1 ? CasExpandLog(t) : t;
    default:
      return t;
  }
}

ExprNode* CasEvalAndExpand(ExprNode* t) {
  // The scope covers the evaluation as well as the expansion, because the result is computed
  // before the destructor restores the mode.
  ExpandModeScope mode(2);
  return CasExpandProducts(CasEval(t));
}

ExprNode* CasEvalAndExpandFull(ExprNode* t) {
  ExpandModeScope mode(1);
  return CasExpandProducts(CasEval(t));
}

bool CasExpandSubtrees(ExprNode** t, bool keepSmaller) {
  CasDepthGuard guard;
  ExprNode* n = *t;
  if (!n || n->op <= kOpString || n->argc <= 0 || n->op == kOpError) return false;
  bool changed = false;
  CasForEachArgSlot(n, [&](CasRef& slot) {
    ExprNode* arg = CasPtr<ExprNode>(slot);
    if (CasExpandSubtrees(&arg, keepSmaller)) changed = true;
    slot = CasRefOf(arg);
  });
  // Changed arguments can allow new simplifications in the parent, so it is dispatched again
  // before its own product is looked at. Its op may differ afterwards, and it may even be null.
  if (changed) n = CasEvalDispatch(Unevaluated(n));
  if (n && n->op == kOpProduct &&
      [&] {
        for (const ExprNode* f : CasArgVector(n))
          if (f->op == kOpSum) return true;
        return false;
      }()) {
    // With keepSmaller the product is saved, since multiplying out consumes it, and restored if
    // the result has more nodes. 2·(x + y) has 5 nodes and 2x + 2y has 7, so the product stays. A
    // result of equal size is accepted and counts as a change.
    const int before = keepSmaller ? CasCountNodes(n) : 0;
    ExprNode* kept = keepSmaller ? CasCopyTree(n) : nullptr;
    std::vector<ExprNode*> factors = CasTakeArgVector(n);
    CasFreeTree(n);
    ExprNode* result = factors.front();
    for (size_t i = 1; i < factors.size(); ++i) {
      if (result->op == kOpInteger && CasIsZero(result)) {
        CasFreeTree(factors[i]);
        continue;
      }
      result = CasDistributeProduct(result, factors[i]);
    }
    if (kept && CasCountNodes(result) > before) {
      CasFreeTree(result);
      result = kept;
    } else {
      CasFreeTree(kept);
      changed = true;
    }
    n = result;
  }
  *t = n;
  return changed;
}

ExprNode* CasExpandTree(ExprNode* t, bool keepSmaller) {
  ExpandModeScope mode(1);
  CasExpandSubtrees(&t, keepSmaller);
  return t;
}

namespace {

// Every xor below t rewritten, bottom-up, nothing evaluated.
ExprNode* RewriteXor(ExprNode* t) {
  CasDepthGuard guard;
  if (!t || t->op <= kOpString || t->argc <= 0) return t;
  CasForEachArgSlot(t, [](CasRef& slot) {
    ExprNode* arg = CasPtr<ExprNode>(slot);
    slot = 0;
    slot = CasRefOf(RewriteXor(arg));
  });
  // Nodes that are not xor lose their evaluated mark too, so that CasEval in CasExpandLogic
  // revisits the whole rewritten tree.
  t->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  if (t->op != kOpXor || t->argc != 2) return t;
  ExprNode* a = CasPopFirstArg(t);
  ExprNode* b = CasPopFirstArg(t);
  CasFreeTree(t);
  // a xor b becomes (not a and b) or (a and not b). Both operands appear twice, so nested xors
  // roughly double the size at each level.
  ExprNode* left = CasMakeBinary(kOpAnd, CasMakeUnary(kOpNot, CasCopyTree(a)), CasCopyTree(b));
  ExprNode* right = CasMakeBinary(kOpAnd, a, CasMakeUnary(kOpNot, b));
  return CasMakeBinary(kOpOr, left, right);
}

}  // namespace

ExprNode* CasExpandLogic(ExprNode* t) { return CasEval(RewriteXor(t)); }

ExprNode* CasExpand(ExprNode* node) {
  if (!node || node->op != kOpExpand) return node;
  if (node->argc == 1) {
    if (CasCheckExpandArg(&node)) return node;
    ExprNode* e = CasFirst(node);
    if (CasIsLogicOp(e)) return CasExpandLogic(CasTakeFirstArg(node));
    CasSetExpandMode(1);
    // The expansion works on a copy because node may still have to be returned whole, when the
    // result is a kOpLimitMarker. If the first pass leaves an unexpanded form, one more pass
    // follows, not a loop.
    ExprNode* result = CasExpandProducts(CasCopyTree(e));
    if (result && result->op > kOpString && !(result->op == kOpSum && CasIsExpandedForm(result)) &&
        !CasIsExpandedForm(result))
      result = CasExpandProducts(result);
    if (result && result->op == kOpLimitMarker) {
      CasFreeTree(result);
      node->flags |= kNodeEvaluated;
      return node;
    }
    CasFreeTree(node);
    return CasEval(Unevaluated(result));
  }
  if (node->argc == 2) {
    ExprNode* e = CasFirst(node);
    if (e->op == kOpList || CasIsRelation(e) || e->op == kOpMatrix) {
      ExprNode* v = CasPopLastArg(node);
      ExprNode* container = CasTakeFirstArg(node);
      // The command is spread over the elements, each wrapped with its own copy of v. An element
      // that is itself a list or a relation is spread again by the recursive call, so nested
      // containers are handled level by level.
      CasForEachArgSlot(container, [&](CasRef& slot) {
        ExprNode* element = CasPtr<ExprNode>(slot);
        slot = 0;
        ExprNode* row = CasMakeBinary(kOpExpand, element, CasCopyTree(v));
        slot = CasRefOf(CasExpand(row));
      });
      CasFreeTree(v);
      return CasEval(Unevaluated(container));
    }
    if (e->op == kOpString) return CasFailWithError(node, kCasSyntax);
    if (e->op == kOpError) return CasTakeFirstArg(node);
    ExprNode* v = CasPopLastArg(node);
    ExprNode* expr = CasDecimalsToFractions(CasTakeFirstArg(node));
    ExprNode* result = nullptr;
    {
      // The root factor mode is switched just for the partial fractions, and v is borrowed by that
      // call and freed afterwards. Decimals were made fractions beforehand so that the factoring
      // works on exact coefficients.
      CasSwitchScope<CasGetRootFactorMode, CasSetRootFactorMode> linear(1);
      result = CasPartialFractions(expr, v);
    }
    CasFreeTree(v);
    return result;
  }
  return node;
}
