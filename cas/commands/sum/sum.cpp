// The sum and product commands: argument and range checks, reversed and
// fractional ranges, the closed forms, and the term-by-term evaluation that
// short ranges and the fallback use.
#include "cas/commands/sum/sum.h"

#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/function_services.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/wrap.h"
#include "cas/calculus/derivatives/num_den.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/calculus/functions/trig_exp.h"
#include "cas/calculus/limits/expr_cost.h"
#include "cas/algebra/complex_forms.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

namespace {

constexpr int kOpIntg = 182;
constexpr int kOpElement = 166;
// Terms a long numeric sum may take: its index counts in 16 bits.
constexpr int kMaxLongTerms = 32767;

// An integer leaf of magnitude at most limit.
bool IsIntegerWithin(const ExprNode* t, uint32_t limit) {
  return t && t->op == kOpInteger && BigIntCompareMagnitudeInt(CasLeafBigInt(t), limit) != 1;
}

bool IsByteInteger(const ExprNode* t) { return IsIntegerWithin(t, 255); }

int SmallValue(const ExprNode* t) { return BigIntToInt(CasLeafBigInt(t)); }

bool IsNameOrString(const ExprNode* n) { return n->op == kOpName || n->op == kOpString; }

ExprNode* Unevaluated(ExprNode* node) {
  node->flags |= kNodeEvaluated;
  return node;
}

// The term-by-term loops keep the engine's non-real flag as it was before
// them, whatever their terms produce on the way.
class NonRealScope {
 public:
  NonRealScope() : saved_(CasGetNonRealFlag()) { CasSetNonRealFlag(0); }
  ~NonRealScope() { CasSetNonRealFlag(saved_); }
  NonRealScope(const NonRealScope&) = delete;
  NonRealScope& operator=(const NonRealScope&) = delete;

 private:
  int saved_;
};

// f with k replaced by index (f and index borrowed).
ExprNode* TermAt(const ExprNode* f, const ExprNode* k, const ExprNode* index) {
  ExprNode* term = CasCopyTree(f);
  CasSubstituteReeval2(&term, k, index);
  return term;
}

// a + i as a new tree (a borrowed).
ExprNode* Offset(const ExprNode* a, int i) { return CasAdd(CasCopyTree(a), CasIntegerFromInt(i)); }

// The combining operation of the term loops: the sum adds and negates a
// reversed total, the product multiplies and inverts it.
struct Fold {
  bool product;
  ExprNode* Start() const { return product ? CasMakeOne() : CasMakeZero(); }
  ExprNode* Join(ExprNode* total, ExprNode* term) const { return product ? CasMul(total, term) : CasAdd(total, term); }
  ExprNode* Reverse(ExprNode* total) const {
    return product ? CasPow(total, CasMakeMinusOne()) : CasMul(CasMakeMinusOne(), total);
  }
};

// The exact running total of a term-by-term sum's rational terms, p/q in
// lowest terms with q > 0. A term r/s with a small denominator is added by
// Henrici's rule: with d1 = gcd(q, s), t = p·(s/d1) + r·(q/d1) and
// d2 = gcd(t, d1), the sum is (t/d2) / ((q/d1)·(s/d2)) in lowest terms, so
// every gcd is taken of numbers below s, not of the growing total.
class ExactTotal {
 public:
  ExactTotal() : p_(BigIntFromByte(0)), q_(BigIntFromByte(1)) {}
  ~ExactTotal() {
    if (p_) BigIntFree(p_);
    if (q_) BigIntFree(q_);
  }
  ExactTotal(const ExactTotal&) = delete;
  ExactTotal& operator=(const ExactTotal&) = delete;

  // Adds t (borrowed) when it is an integer or a fraction whose denominator
  // fits in 15 bits; false leaves the total unchanged.
  bool Add(const ExprNode* t) {
    if (t->op == kOpInteger) return AddRatio(CasLeafBigInt(t), 1);
    if (t->op != kOpFraction) return false;
    const ExprNode* r = CasFirst(t);
    const ExprNode* s = CasGetArg(t, 1);
    if (r->op != kOpInteger || s->op != kOpInteger || BigIntIsNegative(CasLeafBigInt(s)) ||
        BigIntCompareMagnitudeInt(CasLeafBigInt(s), 0x7FFF) == 1)
      return false;
    return AddRatio(CasLeafBigInt(r), BigIntToInt(CasLeafBigInt(s)));
  }

  // The total as an integer or fraction leaf.
  ExprNode* Take() {
    ExprNode* n = CasIntegerFromBigIntTake(p_);
    ExprNode* d = CasIntegerFromBigIntTake(q_);
    p_ = BigIntFromByte(0);
    q_ = BigIntFromByte(1);
    if (CasIsOne(d)) {
      CasFreeTree(d);
      return n;
    }
    ExprNode* f = CasMakeBinaryNumeric(kOpFraction, n, d);
    f->flags |= kNodeEvaluated;
    return f;
  }

 private:
  static int SmallGcd(int a, int b) {
    while (b) {
      const int r = a % b;
      a = b;
      b = r;
    }
    return a < 0 ? -a : a;
  }
  // The remainder of |a| (borrowed) by a small positive m.
  static int ModSmall(const BigInt* a, int m) {
    if (m <= 255) {
      BigInt* copy = BigIntCopy(a);
      const int r = BigIntDivByte(copy, static_cast<uint8_t>(m));
      BigIntFree(copy);
      return r;
    }
    BigInt* rest = nullptr;
    BigIntFree(BigIntDivMod(BigIntCopy(a), BigIntFromInt(m), &rest));
    const int r = BigIntToInt(rest);
    BigIntFree(rest);
    return r < 0 ? -r : r;
  }
  // a / m for an m that divides it (a consumed).
  static BigInt* DivSmall(BigInt* a, int m) {
    if (m == 1) return a;
    if (m <= 255) {
      BigIntDivByte(a, static_cast<uint8_t>(m));
      return a;
    }
    return BigIntDivMod(a, BigIntFromInt(m), nullptr);
  }

  bool AddRatio(const BigInt* r, int s) {
    const int d1 = SmallGcd(ModSmall(q_, s), s);
    BigInt* qd = DivSmall(BigIntCopy(q_), d1);
    BigInt* p = p_;
    p_ = nullptr;  // consumed below; the destructor must not see it
    BigInt* t = BigIntAdd(BigIntMul(p, BigIntFromInt(s / d1)), BigIntMul(BigIntCopy(r), BigIntCopy(qd)));
    const int d2 = d1 == 1 ? 1 : SmallGcd(ModSmall(t, d1), d1);
    p_ = DivSmall(t, d2);
    BigInt* q = q_;
    q_ = nullptr;
    BigIntFree(q);
    q_ = BigIntMul(qd, BigIntFromInt(s / d2));
    if (BigIntIsSpecial(p_) || BigIntIsSpecial(q_)) CasThrow(kCasOverflow);
    return true;
  }

  BigInt* p_;
  BigInt* q_;
};

// Terms k = first, first + 1, ... count of them; with approximate set every
// index after the first is a decimal. Exact rational terms of a sum are
// gathered apart and added to the rest at the end.
ExprNode* FoldTerms(const Fold& fold, const ExprNode* f, const ExprNode* k, const ExprNode* first, int count,
                    bool approximate) {
  ExprNode* total = fold.Start();
  ExactTotal exact;
  bool anyExact = false;
  for (int i = 0; i < count; ++i) {
    CasCheckBreak();
    ExprNode* index = Offset(first, i);
    if (approximate && i > 0) index = CasApprox(index);
    ExprNode* term = TermAt(f, k, index);
    CasFreeTree(index);
    if (!fold.product && exact.Add(term)) {
      anyExact = true;
      CasFreeTree(term);
      continue;
    }
    total = fold.Join(total, term);
  }
  return anyExact ? CasAdd(total, exact.Take()) : total;
}

ExprNode* ExplicitTerms(const Fold& fold, ExprNode* f, const ExprNode* k, ExprNode* a, ExprNode* b, bool* failed) {
  *failed = false;
  NonRealScope nonReal;
  f = CasDecimalsToFractions(f);
  ExprNode* result = nullptr;
  if (IsByteInteger(a) && IsByteInteger(b)) {
    const int lo = SmallValue(a);
    const int hi = SmallValue(b);
    if (lo <= hi) {
      result = FoldTerms(fold, f, k, a, hi - lo + 1, false);
    } else {
      ExprNode* first = Offset(b, 1);
      result = fold.Reverse(FoldTerms(fold, f, k, first, lo - hi - 1, false));
      CasFreeTree(first);
    }
  } else {
    ExprNode* d = CasSub(CasCopyTree(b), CasCopyTree(a));
    bool usable = d->op == kOpInteger;
    bool approximate = false;
    if (usable && !IsByteInteger(d)) {
      // Long ranges: sums only, from an integer start, numerically.
      usable = !fold.product && a->op == kOpInteger && IsIntegerWithin(d, 32768) &&
               BigIntCompareInt(CasLeafBigInt(d), kMaxLongTerms - 1) != 1;
      approximate = true;
    }
    if (!usable) {
      *failed = true;
      result = fold.Start();
    } else {
      const int n = SmallValue(d);
      if (n >= 0) {
        result = FoldTerms(fold, f, k, a, n + 1, approximate);
      } else {
        ExprNode* first = Offset(b, 1);
        result = fold.Reverse(FoldTerms(fold, f, k, first, -n - 1, approximate));
        CasFreeTree(first);
      }
    }
    CasFreeTree(d);
  }
  CasFreeTree(f);
  CasFreeTree(a);
  CasFreeTree(b);
  return result;
}

// The sign class of the approximation of t (consumed): 1 positive, 2
// negative, 0 zero, 3 not a real decimal.
int ApproxSign(ExprNode* t) {
  ExprNode* d = CasDecimalZeroToInt(CasApprox(t));
  int sign = 3;
  if (d->op == kOpDecimal || d->op == kOpInteger) sign = CasSignOf(d);
  if (sign != 0 && sign != 1 && sign != 2) sign = 3;
  CasFreeTree(d);
  return sign;
}

// b moved down to a + floor(b - a) when b - a is a number but no integer.
ExprNode* FloorRange(const ExprNode* a, ExprNode* b) {
  if (a->op == kOpInfinity || b->op == kOpInfinity) return b;
  ExprNode* d = CasSub(CasCopyTree(b), CasCopyTree(a));
  if (d->op == kOpInteger || CasAnyNode(d, IsNameOrString)) {
    CasFreeTree(d);
    return b;
  }
  ExprNode* floor = CasMakeUnaryEval(kOpIntg, CasCopyTree(d));
  if (floor->op != kOpInteger) {
    CasFreeTree(floor);
    // Until the number parts land the decimal floor stands in.
    ExprNode* approx = CasApprox(CasCopyTree(d));
    floor = approx->op == kOpDecimal ? CasIntegerFromDecimal(CasBcdFloor(CasLeafDecimal(approx))) : nullptr;
    CasFreeTree(approx);
  }
  CasFreeTree(d);
  if (!floor) return b;
  CasFreeTree(b);
  return CasAdd(CasCopyTree(a), floor);
}

struct Range {
  ExprNode* a;
  ExprNode* b;
  bool reversed = false;
  bool empty = false;
};

// The reversed range [b + 1, a - 1] of a > b; empty when that is empty too.
void NormaliseRange(Range* r) {
  const bool aPlus = CasIsPlusInfinity(r->a);
  const bool bMinus = CasIsMinusInfinity(r->b);
  const bool reversed = (aPlus && !CasIsPlusInfinity(r->b)) || (bMinus && !CasIsMinusInfinity(r->a)) ||
                        (!CasIsMinusInfinity(r->a) && !CasIsPlusInfinity(r->b) && CasCompareNumeric(r->a, r->b) == 1);
  if (!reversed) return;
  ExprNode* a2 = CasAdd(r->b, CasMakeOne());
  ExprNode* b2 = CasSub(r->a, CasMakeOne());
  r->a = a2;
  r->b = b2;
  r->reversed = true;
  r->empty = CasCompareNumeric(a2, b2) == 1;
}

bool IsRelationSummand(const ExprNode* f) { return CasIsRelation(f) || f->op == kOpNotEqual; }

// The checks both commands share (steps 1 to 6): the settled result, or null
// with the node still to be worked on.
ExprNode* ScreenCommand(ExprNode** nodeRef) {
  ExprNode* node = *nodeRef;
  if (CasGetArg(node, 1)->op != kOpName) return CasErrorFree1(node, kCasWrongType);
  if (CasCheckCalculusArgs(nodeRef)) return *nodeRef;
  node = *nodeRef;
  if (IsRelationSummand(CasGetArg(node, 0))) return CasFailWithError(node, kCasWrongType);
  if (CasHasArgWithOp(node, kOpList)) return CasMapArgsOverLists(node, kOpList);
  if (CasHasArgWithOp(node, kOpMatrix)) return CasFailWithError(node, kCasWrongType);
  if (CasHoldNestedCalculus(nodeRef)) return *nodeRef;
  return nullptr;
}

bool IsAcceptedResult(const ExprNode* r) {
  return !(CasIsUnsignedInfinity(r) || r->op == kOpError || r->op == kOpUndefinedName || r->op == kOpLimitMarker);
}

// A product whose first two factors are a factorial and a power of a factorial.
bool IsFactorialQuotient(const ExprNode* r) {
  if (r->op != kOpProduct || r->argc < 2) return false;
  const ExprNode* p = CasGetArg(r, 0);
  const ExprNode* q = CasGetArg(r, 1);
  auto powerOfFactorial = [](const ExprNode* t) {
    return t->op == kOpPower && CasGetArg(t, 0)->op == kOpFactorial;
  };
  return (p->op == kOpFactorial && powerOfFactorial(q)) || (q->op == kOpFactorial && powerOfFactorial(p));
}

// Factorials of one base in a product written through the one with the
// largest offset, so that n!·((n+1)!)^-1 becomes 1/(n+1); lists and other
// nodes argument by argument.
ExprNode* MergeFactorials(ExprNode* t) {
  if (t->op <= kOpString || t->argc == 0) return t;
  if (t->op != kOpProduct) return t;
  std::vector<ExprCell*> cells;
  const ExprNode* base = nullptr;
  ExprNode* arg = nullptr;
  for (ExprCell* cell = CasFirstArgAndRest(t, &arg); arg; cell = CasNextArg(cell, &arg)) {
    const ExprNode* f = arg->op == kOpPower ? CasGetArg(arg, 0) : arg;
    if (!base && f->op == kOpFactorial) base = CasFirst(f);
    if (!cell) break;
  }
  if (!base) return t;
  ExprNode* x = CasCopyTree(base);
  int matches = 0;
  for (int i = 0; i < t->argc; ++i)
    if (CasIsFactorialOffset(CasGetArg(t, i), x)) ++matches;
  if (matches < 2) {
    CasFreeTree(x);
    return t;
  }
  // Take the factors out, pairs sorted by offset with the largest last.
  std::vector<ExprNode*> others;
  std::vector<ExprNode*> pairs;
  while (t->argc > 0) {
    ExprNode* f = CasPopFirstArg(t);
    if (!CasIsFactorialOffset(f, x)) {
      others.push_back(f);
      continue;
    }
    // The pair is read through a cell: f goes into the second slot of a holder.
    ExprNode* wrap = CasNewNode(kOpList, 0);
    CasAppendArg(wrap, CasMakeOne());
    CasAppendArg(wrap, f);
    ExprNode* pair = CasFactorialOffsetPair2(CasRest(wrap), x);
    CasFreeTree(wrap);
    size_t at = pairs.size();
    while (at > 0 && CasCompareNumeric(CasFirst(pairs[at - 1]), CasFirst(pair)) == 1) --at;
    pairs.insert(pairs.begin() + static_cast<long>(at), pair);
  }
  CasFreeTree(t);
  ExprNode* list = CasNewNode(kOpList, 0);
  for (ExprNode* p : pairs) CasAppendArg(list, p);
  ExprNode* result = CasFactorialProductRewrite(x, list);
  for (ExprNode* f : others) result = CasMul(result, f);
  // The quotients are built from parts; the whole is simplified once more.
  CasClearEvaluated(result);
  return CasEval(result);
}

}  // namespace

// --- Checks ---

bool CasIsBoundExpr(const ExprNode* t) {
  switch (t->op) {
    case kOpInteger: case kOpDecimal: case kOpFraction: case kOpName:
    case kOpPi: case kOpE: case kOpInfinity:
      return true;
    case kOpSum: case kOpProduct: case kOpPower:
      return CasAllArgs(t, CasIsBoundExpr);
    default:
      return false;
  }
}

int CasCheckSumBounds(const ExprNode* a, const ExprNode* b) {
  return CasIsBoundExpr(a) && CasIsBoundExpr(b) ? 0 : kCasWrongType;
}

ExprNode* CasCombineLikeDenominators(ExprNode* t) {
  if (t->op != kOpSum) return t;
  std::vector<ExprNode*> nums;
  std::vector<ExprNode*> dens;
  while (t->argc > 0) {
    ExprNode* num = nullptr;
    ExprNode* den = nullptr;
    CasSplitNumDen(CasPopFirstArg(t), &num, &den);
    nums.push_back(num);
    dens.push_back(den);
  }
  CasFreeTree(t);
  ExprNode* total = CasMakeZero();
  for (size_t i = 0; i < nums.size(); ++i) {
    if (!nums[i]) continue;
    ExprNode* num = nums[i];
    if (CasIsOne(dens[i])) {
      CasFreeTree(dens[i]);
      total = CasAdd(total, num);
      continue;
    }
    for (size_t j = i + 1; j < nums.size(); ++j) {
      if (nums[j] && CasTreesEqual(dens[i], dens[j])) {
        num = CasAdd(num, nums[j]);
        CasFreeTree(dens[j]);
        nums[j] = nullptr;
      }
    }
    total = CasAdd(total, CasDiv(num, dens[i]));
  }
  return total;
}

// --- Term by term ---

ExprNode* CasSumExplicit(ExprNode* f, const ExprNode* k, ExprNode* a, ExprNode* b, bool* failed) {
  return ExplicitTerms(Fold{false}, f, k, a, b, failed);
}

ExprNode* CasProductExplicit(ExprNode* f, const ExprNode* k, ExprNode* a, ExprNode* b, bool* failed) {
  return ExplicitTerms(Fold{true}, f, k, a, b, failed);
}

ExprNode* CasSumWithStep(ExprNode* f, const ExprNode* k, ExprNode* a, ExprNode* b, ExprNode* h, bool* failed) {
  *failed = true;
  ExprNode* total = CasMakeZero();
  auto finish = [&](ExprNode* result) {
    CasFreeTree(f);
    CasFreeTree(a);
    CasFreeTree(b);
    CasFreeTree(h);
    return result;
  };
  if (CasIsZero(h)) return finish(total);
  // c = (b - a)/h must be known positive; a step sum of more terms than a
  // long numeric sum may take is refused before it starts.
  ExprNode* c = CasDecimalZeroToInt(CasApprox(CasDiv(CasSub(CasCopyTree(b), CasCopyTree(a)), CasCopyTree(h))));
  ExprNode* most = CasIntegerFromInt(kMaxLongTerms);
  const bool usable = (c->op == kOpDecimal || c->op == kOpInteger) && CasSignOf(c) == 1 && CasCompareNumeric(c, most) != 1;
  CasFreeTree(most);
  CasFreeTree(c);
  if (!usable) return finish(total);
  NonRealScope nonReal;
  int terms = 0;
  // A step sum takes at most as many terms as a long numeric sum.
  auto add = [&](const ExprNode* index) {
    CasCheckBreak();
    if (++terms > kMaxLongTerms) return false;
    total = CasAdd(total, CasSubstituteAndReeval(CasCopyTree(f), k, index));
    return true;
  };
  if (IsIntegerWithin(a, 32767) && IsIntegerWithin(b, 32767) && IsIntegerWithin(h, 32767)) {
    const int lo = SmallValue(a);
    const int hi = SmallValue(b);
    const int step = SmallValue(h);
    for (int i = lo; step >= 1 ? i <= hi : i >= hi; i += step) {
      ExprNode* index = CasIntegerFromInt(i);
      const bool added = add(index);
      CasFreeTree(index);
      if (!added) return finish(total);
    }
    *failed = false;
    return finish(total);
  }
  ExprNode* hApprox = CasApprox(CasCopyTree(h));
  const bool decimalStep = hApprox->op == kOpDecimal;
  const bool positive = decimalStep && CasSignOf(hApprox) == 1;
  CasFreeTree(hApprox);
  ExprNode* index = CasCopyTree(a);
  for (;;) {
    int sign;
    if (decimalStep) {
      sign = positive ? ApproxSign(CasSub(CasCopyTree(b), CasCopyTree(index)))
                      : ApproxSign(CasSub(CasCopyTree(index), CasCopyTree(b)));
    } else {
      ExprNode* left = CasDiv(CasSub(CasCopyTree(b), CasCopyTree(index)), CasCopyTree(h));
      sign = ApproxSign(CasNormaliseQuotient(left));
    }
    if (sign != 0 && sign != 1) break;
    if (!add(index)) {
      CasFreeTree(index);
      return finish(total);
    }
    index = CasAdd(index, CasCopyTree(h));
  }
  CasFreeTree(index);
  *failed = false;
  return finish(total);
}

// --- Commands ---

ExprNode* CasEvalSum(ExprNode* node) {
  if (node->argc < 4 || node->argc > 5) return CasErrorFree1(node, kCasArgCount);
  if (ExprNode* settled = ScreenCommand(&node)) return settled;
  const ExprNode* f = CasGetArg(node, 0);
  const ExprNode* k = CasGetArg(node, 1);
  if (node->argc == 5 && !CasIsOne(CasGetArg(node, 4))) {
    bool failed = false;
    ExprNode* r = CasSumWithStep(CasCopyTree(f), k, CasCopyTree(CasGetArg(node, 2)), CasCopyTree(CasGetArg(node, 3)),
                                 CasCopyTree(CasGetArg(node, 4)), &failed);
    if (failed) {
      CasFreeTree(r);
      return Unevaluated(node);
    }
    CasFreeTree(node);
    return r;
  }
  Range range{CasDecimalsToFractions(CasCopyTree(CasGetArg(node, 2))),
              CasDecimalsToFractions(CasCopyTree(CasGetArg(node, 3)))};
  auto drop = [&] {
    CasFreeTree(range.a);
    CasFreeTree(range.b);
  };
  if ((CasIsPlusInfinity(range.a) && CasIsPlusInfinity(range.b)) ||
      (CasIsMinusInfinity(range.a) && CasIsMinusInfinity(range.b))) {
    drop();
    if (!CasIsZero(f)) return Unevaluated(node);
    CasFreeTree(node);
    return CasMakeZero();
  }
  if (CasCheckSumBounds(range.a, range.b) != 0) {
    drop();
    return CasInAppEval() ? Unevaluated(node) : CasFailWithError(node, kCasWrongType);
  }
  NormaliseRange(&range);
  if (range.empty) {
    drop();
    CasFreeTree(node);
    return CasMakeZero();
  }
  range.b = FloorRange(range.a, range.b);
  bool failed = false;
  ExprNode* r = CasSumClosedForm(CasCopyTree(f), k, CasCopyTree(range.a), CasCopyTree(range.b), &failed, 0);
  if (failed && (CasContainsOp(f, 21) || CasContainsOp(f, 22)) && !CasIsErrorCode(r, kCasBreak)) {
    CasFreeTree(r);
    ExprNode* g = CasWrapNumbers(CasEval(CasTrigToExpTree(CasCopyTree(f))));
    failed = false;
    r = CasSumClosedForm(g, k, CasCopyTree(range.a), CasCopyTree(range.b), &failed, 1);
    if (!failed) r = CasRectangularForm(CasEval(CasStripWrapperNodes(r)));
  }
  const bool reversed = range.reversed;
  drop();
  if (!failed && IsAcceptedResult(r)) {
    r = CasCombineLikeDenominators(r);
    if (reversed) r = CasMul(CasMakeMinusOne(), r);
    CasFreeTree(node);
    return r;
  }
  if (r && r->op == kOpError) {
    CasFreeTree(node);
    return r;
  }
  CasFreeTree(r);
  return Unevaluated(node);
}

ExprNode* CasEvalProduct(ExprNode* node) {
  if (node->argc != 4) return CasErrorFree1(node, kCasArgCount);
  if (ExprNode* settled = ScreenCommand(&node)) return settled;
  const ExprNode* f = CasGetArg(node, 0);
  const ExprNode* k = CasGetArg(node, 1);
  Range range{CasDecimalsToFractions(CasCopyTree(CasGetArg(node, 2))),
              CasDecimalsToFractions(CasCopyTree(CasGetArg(node, 3)))};
  auto drop = [&] {
    CasFreeTree(range.a);
    CasFreeTree(range.b);
  };
  if ((CasIsPlusInfinity(range.a) && CasIsPlusInfinity(range.b)) ||
      (CasIsMinusInfinity(range.a) && CasIsMinusInfinity(range.b))) {
    drop();
    if (!CasIsZero(f) && !CasIsOne(f)) return Unevaluated(node);
    ExprNode* r = CasIsZero(f) ? CasMakeZero() : CasMakeOne();
    CasFreeTree(node);
    return r;
  }
  if (CasCheckSumBounds(range.a, range.b) != 0) {
    drop();
    return CasInAppEval() ? Unevaluated(node) : CasFailWithError(node, kCasWrongType);
  }
  NormaliseRange(&range);
  if (range.empty) {
    drop();
    CasFreeTree(node);
    return CasMakeOne();
  }
  range.b = FloorRange(range.a, range.b);
  ExprNode* length = CasSub(CasCopyTree(range.b), CasCopyTree(range.a));
  bool failed = false;
  ExprNode* r = CasProductClosedForm(CasCopyTree(f), k, CasCopyTree(range.a), CasCopyTree(range.b), &failed);
  const bool reversed = range.reversed;
  drop();
  if (!failed && IsAcceptedResult(r)) {
    if (IsFactorialQuotient(r)) {
      ExprNode* hundred = CasIntegerFromShort(100);
      const bool shortRange = CasCompareNumeric(hundred, length) == 1;
      CasFreeTree(hundred);
      if (shortRange) r = CasExpandTree(CasEval(MergeFactorials(r)));
    }
    CasFreeTree(length);
    if (reversed) r = CasPow(r, CasMakeMinusOne());
    CasFreeTree(node);
    return r;
  }
  CasFreeTree(length);
  if (r && (CasIsErrorCode(r, kCasBreak) || CasContainsOp(node, kOpElement))) {
    CasFreeTree(node);
    return r;
  }
  CasFreeTree(r);
  return Unevaluated(node);
}

namespace {

// A result that still holds its own command while the symbolic block is on fails with 27.
ExprNode* RefuseWhenBlocked(ExprNode* r, int op) {
  if (!CasInAppEval() && CasIsSymbolicBlocked() && CasContainsOp(r, op)) return CasFailWithError(r, 27);
  return r;
}

}  // namespace

ExprNode* CasSigmaSum(ExprNode* node) { return RefuseWhenBlocked(CasEvalSum(node), kOpSummationSign); }

ExprNode* CasPiProduct(ExprNode* node) { return RefuseWhenBlocked(CasEvalProduct(node), kOpProductSign); }

ExprNode* CasMergeFactorialProducts(ExprNode* t) { return MergeFactorials(t); }
