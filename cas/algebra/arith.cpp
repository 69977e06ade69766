// Sums and products that simplify as they are built: flattened, sorted,
// numbers folded into one leading coefficient, like terms and like factors
// combined, infinities resolved, threaded over lists.
#include "cas/algebra/arith.h"

#include <algorithm>
#include <vector>

#include "cas/algebra/complex_forms.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/relation_fold.h"
#include "cas/algebra/relations.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/calculus/functions/matrix_operands.h"
#include "cas/calculus/functions/signum.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_complex.h"
#include "cas/core/evaluator.h"

namespace {

bool IsNumber(const ExprNode* n) {
  const int k = CasNumberKind(n);
  return k != 0 && k != kOpError;
}
bool IsInfinity(const ExprNode* n) { return n && n->op == kOpInfinity; }
bool Foldable(const ExprNode* n) { return IsNumber(n) || CasIsErrorNode(n) || IsInfinity(n); }

ExprNode* Undefined() { return CasMakeError(kCasUndefined); }
constexpr int kOpSignumFn = 15;

// Appends args to n (which has none) keeping the last cell at hand.
void AppendAll(ExprNode* n, const std::vector<ExprNode*>& args) {
  ExprCell* tail = nullptr;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i == 0) {
      CasAppendArg(n, args[0]);
    } else {
      CasInsertArgAfter(n, tail, args[i]);
      tail = tail ? CasCellNext(tail) : CasRest(n);
    }
  }
}

// n rebuilt from args: none gives empty() (made only then), one gives that argument (n freed).
ExprNode* Rebuild(ExprNode* n, std::vector<ExprNode*>& args, ExprNode* (*empty)()) {
  if (args.empty()) {
    CasFreeTree(n);
    return empty();
  }
  if (args.size() == 1) {
    CasFreeTree(n);
    return args[0];
  }
  AppendAll(n, args);
  n->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  CasUpdateNumericFlag(n);
  return n;
}

// The arguments in ascending order of cmp, in the order the insertion sort
// of the tree order gives them (equal ones last-given first), by a natural
// merge sort: runs already in order, like x + x + …, cost one comparison per
// argument, and n distinct ones n·log n rather than n².
void MergeSortArgs(std::vector<ExprNode*>& v, CasTreeOrder cmp) {
  const size_t n = v.size();
  if (n < 2) return;
  std::reverse(v.begin(), v.end());
  // l goes before r unless it comes strictly after it.
  auto before = [cmp](const ExprNode* l, const ExprNode* r) { return cmp(l, r) != 1; };
  // Run bounds and the merge's second buffer: in this frame for the short lists that
  // nearly every sum and product has, on the heap past them.
  constexpr size_t kShort = 16;
  size_t shortRuns[2][kShort + 1];
  ExprNode* shortSpare[kShort];
  std::vector<size_t> longRuns[2];
  std::vector<ExprNode*> longSpare;
  size_t* runs = shortRuns[0];
  size_t* next = shortRuns[1];
  ExprNode** spare = shortSpare;
  if (n > kShort) {
    longRuns[0].resize(n + 1);
    longRuns[1].resize(n + 1);
    longSpare.resize(n);
    runs = longRuns[0].data();
    next = longRuns[1].data();
    spare = longSpare.data();
  }
  ExprNode** from = v.data();
  size_t runCount = 0;
  runs[runCount++] = 0;
  for (size_t i = 0; i < n;) {
    size_t j = i + 1;
    if (j < n && !before(from[i], from[j])) {
      while (j < n && !before(from[j - 1], from[j])) ++j;
      std::reverse(from + i, from + j);
    } else {
      while (j < n && before(from[j - 1], from[j])) ++j;
    }
    runs[runCount++] = j;
    i = j;
  }
  ExprNode** to = spare;
  while (runCount > 2) {
    size_t nextCount = 0;
    next[nextCount++] = 0;
    for (size_t k = 0; k + 1 < runCount; k += 2) {
      const size_t lo = runs[k], mid = runs[k + 1];
      const size_t hi = k + 2 < runCount ? runs[k + 2] : mid;
      size_t a = lo, b = mid, out = lo;
      while (a < mid && b < hi) to[out++] = before(from[a], from[b]) ? from[a++] : from[b++];
      while (a < mid) to[out++] = from[a++];
      while (b < hi) to[out++] = from[b++];
      next[nextCount++] = hi;
    }
    std::swap(from, to);
    std::swap(runs, next);
    runCount = nextCount;
  }
  if (from != v.data()) std::copy(from, from + n, v.data());
}

// Sorts the arguments in the simplification order with comparison mode 2 held for the sort.
void SortForSimplification(std::vector<ExprNode*>& args) {
  CasSwitchScope<CasGetCompareMode, CasSetCompareMode> byValue(2);
  MergeSortArgs(args, CasCompareForSort);
}

// Threading, first match wins: lists element by element, matrices by the
// matrix arithmetic, inequalities and not-equals by the relation fold,
// equations side by side. True when *node holds the result.
bool ThreadArgs(ExprNode** node) {
  ExprNode* n = *node;
  const bool product = n->op == kOpProduct;
  bool list = false, matrix = false, relation = false, equation = false, keep = false;
  CasForEachArgSlot(n, [&](CasRef& slot) {
    ExprNode* a = CasPtr<ExprNode>(slot);
    list |= a->op == kOpList;
    matrix |= a->op == kOpMatrix;
    relation |= a->op == kOpNotEqual || (a->op >= kOpLess && a->op <= kOpGreaterEqual);
    if (a->op == kOpEqual) {
      equation = true;
      if (product) {
        keep |= (a->flags & kNodeKeep) != 0;
        a->flags &= static_cast<uint8_t>(~kNodeKeep);
      }
    }
  });
  if (list && matrix && product) {
    *node = CasFailWithError(n, kCasWrongType);
  } else if (list) {
    *node = CasThreadOverContainers(n, kOpList);
  } else if (matrix) {
    *node = CasThreadOverMatrices(n, kOpMatrix);
  } else if (relation) {
    *node = product ? CasFoldRelationsInProduct(n) : CasFoldRelationsInSum(n);
  } else if (equation) {
    ExprNode* result = CasThreadOverContainers(n, kOpEqual);
    *node = result->op == kOpEqual && !keep ? CasEqual(result) : result;
  } else {
    return false;
  }
  return true;
}

// An argument cell without its tree, which only a damaged stored expression holds.
bool MissingArg(const ExprNode* n) {
  bool missing = false;
  CasForEachArg(n, [&](const ExprNode* a) { missing = missing || !a; });
  return missing;
}

bool IsIntegerZero(const ExprNode* n) { return n && n->op == kOpInteger && CasIsZero(n); }

// The term beside an integer 0 in a two-term sum, else null.
ExprNode* OtherThanZero(const ExprNode* sum) {
  if (sum->argc != 2) return nullptr;
  ExprNode* a = CasGetArg(sum, 0);
  ExprNode* b = CasGetArg(sum, 1);
  if (!a || !b) return nullptr;
  if (IsIntegerZero(a)) return b;
  if (IsIntegerZero(b)) return a;
  return nullptr;
}

bool IsDecimalArg(const ExprNode* n, int i) {
  const ExprNode* a = CasGetArg(n, i);
  return a && a->op == kOpDecimal;  // a damaged stored complex number may lack a part
}

bool HoldsDecimalNumber(const ExprNode* n) {
  if (n->op == kOpDecimal) return true;
  return n->op == kOpComplex && n->argc == 2 && IsDecimalArg(n, 0);
}

// One decimal among the numeric arguments makes every number among them decimal.
void DecimalContagion(std::vector<ExprNode*>& args) {
  bool any = false;
  for (const ExprNode* a : args) any |= HoldsDecimalNumber(a);
  if (!any) return;
  for (ExprNode*& a : args) {
    if (a->op == kOpInteger || a->op == kOpFraction) {
      a = CasExactToDecimalLeaf(a);
    } else if (a->op == kOpComplex && CasNumberKind(a) == kOpComplex) {
      ExprNode *re, *im;
      CasSplitBinary(a, &re, &im);
      a = CasMakeBinaryNumeric(kOpComplex, CasExactToDecimalLeaf(re), CasExactToDecimalLeaf(im));
      a->flags |= kNodeEvaluated;
    }
  }
}

// The direction of an infinity (a copy): 0 unsigned, ±1, or a complex
// number; a damaged node without one counts as unsigned.
ExprNode* DirectionOf(const ExprNode* inf) {
  const ExprNode* d = inf->argc > 0 ? CasFirst(inf) : nullptr;
  return d && IsNumber(d) ? CasCopyTree(d) : CasMakeZero();
}

ExprNode* InfinityToward(ExprNode* direction) {
  ExprNode* n = CasMakeUnaryNumeric(kOpInfinity, direction);
  n->flags |= kNodeEvaluated;
  return n;
}

ExprNode* Complex(ExprNode* re, ExprNode* im) {
  ExprNode* z = CasMakeBinaryNumeric(kOpComplex, re, im);
  z->flags |= kNodeEvaluated;
  return z;
}

ExprNode* UnitSign(const ExprNode* number) {
  const int s = CasNumberSign(number);
  return s > 0 ? CasMakeOne() : s < 0 ? CasMakeMinusOne() : CasMakeZero();
}

// A product of directions brought back to a unit where it lies on an axis or
// a diagonal: a real one by its signum, i·b by sign(b)·i, a + a·i by the
// signs of its parts; any other complex direction stays as it is.
ExprNode* NormalizeDirection(ExprNode* d) {
  const int kind = CasNumberKind(d);
  if (kind == kOpError) return d;
  if (kind != kOpComplex) return CasIsZero(d) ? d : CasSignumOfNumber(d);
  const ExprNode* re = CasGetArg(d, 0);
  const ExprNode* im = CasGetArg(d, 1);
  ExprNode* result = nullptr;
  if (CasIsZero(re)) {
    result = Complex(CasMakeZero(), UnitSign(im));
  } else {
    ExprNode* ar = CasCopyTree(re);
    ExprNode* ai = CasCopyTree(im);
    if (CasNumberSign(ar) < 0) ar = CasNegateNumber(ar);
    if (CasNumberSign(ai) < 0) ai = CasNegateNumber(ai);
    if (CasCompareNumbers(ar, ai) == 0) result = Complex(UnitSign(re), UnitSign(im));
    CasFreeTree(ar);
    CasFreeTree(ai);
  }
  if (!result) return d;
  CasFreeTree(d);
  return result;
}

// The direction a factor after an infinity gives it, or null when it stays
// a factor: a numeric factor by its approximation (a non-zero decimal by its
// sign, i·b by sign(b)·i), any factor whose sign is known by that sign.
ExprNode* KnownDirection(ExprNode* f) {
  if (f->flags & kNodeNumeric) {
    ExprNode* value = CasApprox(CasCopyTree(f));
    ExprNode* unit = nullptr;
    if (value->op == kOpDecimal && !CasIsZero(value)) {
      unit = UnitSign(value);
    } else if (CasNumberKind(value) == kOpComplex && CasIsZero(CasGetArg(value, 0)) && !CasIsZero(CasGetArg(value, 1))) {
      unit = Complex(CasMakeZero(), UnitSign(CasGetArg(value, 1)));
    }
    CasFreeTree(value);
    if (unit) return unit;
  }
  if (CasIsKnownPositive(f)) return CasMakeOne();
  if (CasIsKnownNegative(f)) return CasMakeMinusOne();
  return nullptr;
}

// The signum of a numeric factor after an infinity when it says more than
// the factor itself, else null. A square root of -i and a fourth root of a
// negative number are unit complex numbers: their signum is written out.
ExprNode* NewSignumOf(const ExprNode* f) {
  if (!(f->flags & kNodeNumeric) || IsNumber(f)) return nullptr;
  if (f->op == kOpPower && f->argc == 2) {
    const ExprNode* b = CasGetArg(f, 0);
    const ExprNode* e = CasGetArg(f, 1);
    const bool minusI = CasNumberKind(b) == kOpComplex && CasIsZero(CasGetArg(b, 0)) && CasIsMinusOne(CasGetArg(b, 1));
    const bool negative = IsNumber(b) && CasNumberKind(b) != kOpComplex && CasNumberSign(b) < 0;
    const bool quarter = e->op == kOpFraction && CasIsOne(CasGetArg(e, 0)) && CasIsIntegerK(CasGetArg(e, 1), 4);
    if ((minusI && CasIsHalf(e)) || (negative && quarter)) {
      // (-i)^(1/2) = (1 - i)/2^(1/2); (-1)^(1/4) = (1 + i)/2^(1/2).
      ExprNode* unit = Complex(CasMakeOne(), minusI ? CasMakeMinusOne() : CasMakeOne());
      return CasMul(unit, CasPow(CasMakeTwo(), CasMakeMinusHalf()));
    }
  }
  ExprNode* sign = CasSignum(CasMakeUnary(kOpSignumFn, CasCopyTree(f)));
  if ((sign->op == kOpSignumFn && sign->argc == 1) || CasTreesEqual(sign, f)) {
    CasFreeTree(sign);
    return nullptr;
  }
  return sign;
}

// Folds two leading terms of a sum. Two infinities add when their
// directions agree (a positive quotient); a complex quotient keeps both.
ExprNode* FoldSumPair(ExprNode* a, ExprNode* b) {
  if (CasIsErrorNode(a) || CasIsErrorNode(b)) return CasMergeErrors(a, b);
  if (IsInfinity(a) && IsInfinity(b)) {
    ExprNode* da = DirectionOf(a);
    ExprNode* db = DirectionOf(b);
    if (CasIsZero(da) || CasIsZero(db)) {
      CasFreeTree(da);
      CasFreeTree(db);
      return CasErrorFree2(a, b, kCasUndefined);
    }
    ExprNode* quotient = CasMulNumbers(da, CasReciprocalNumber(db));
    const int kind = CasNumberKind(quotient);
    const bool complex = kind == kOpComplex && !CasIsZero(CasGetArg(quotient, 1));
    const bool positive = !complex && kind != kOpError && CasIsKnownPositive(quotient);
    CasFreeTree(quotient);
    if (complex) {
      ExprNode* both = CasMakeBinaryNumeric(kOpSum, a, b);
      both->flags |= kNodeEvaluated;
      return both;
    }
    if (positive) {
      CasFreeTree(b);
      return a;
    }
    return CasErrorFree2(a, b, kCasUndefined);
  }
  if (IsInfinity(a)) {
    CasFreeTree(b);
    return a;
  }
  if (IsInfinity(b)) {
    CasFreeTree(a);
    return b;
  }
  return CasAddNumbers(a, b);
}

// The coefficient of a term (a copy) and the rest of it (a view: the term
// itself, or its factors after the leading number).
ExprNode* CoefficientOf(const ExprNode* t) {
  if (t->op == kOpProduct && t->argc >= 2 && IsNumber(CasFirst(t))) return CasCopyTree(CasFirst(t));
  return CasMakeOne();
}

// The term without its coefficient (consumed).
ExprNode* RestOf(ExprNode* t) {
  if (!(t->op == kOpProduct && t->argc >= 2 && IsNumber(CasFirst(t)))) return t;
  CasRemoveFirstArg(t);
  if (t->argc == 1) return CasTakeFirstArg(t);
  return t;
}

bool LikeTerms(const ExprNode* a, const ExprNode* b) {
  if (IsNumber(a) || IsNumber(b)) return false;
  return CasCompareIgnoringCoefficients(a, b) == 0;
}

// c · rest as a term: 0 drops it (null), 1 gives rest, else the product.
ExprNode* WithCoefficient(ExprNode* c, ExprNode* rest) {
  if (CasIsZero(c)) {
    CasFreeTree(c);
    CasFreeTree(rest);
    return nullptr;
  }
  if (CasIsOne(c) && c->op == kOpInteger) {
    CasFreeTree(c);
    return rest;
  }
  ExprNode* product = CasNewNode(kOpProduct, 0);
  CasAppendArg(product, c);
  if (rest->op == kOpProduct) {
    while (rest->argc > 0) CasAppendArg(product, CasPopFirstArg(rest));
    CasFreeTree(rest);
  } else {
    CasAppendArg(product, rest);
  }
  CasUpdateNumericFlag(product);
  return product;
}

bool NonNegativeRealNumber(const ExprNode* n) {
  const int k = CasNumberKind(n);
  return (k == kOpInteger || k == kOpFraction || k == kOpDecimal) && CasNumberSign(n) >= 0;
}

// Two powers of non-negative numbers with equal exponents (or e and -e) merge
// into one power of the product (or quotient) of the bases when that is an
// integer: 2^(1/2)·3^(1/2) is 6^(1/2). Null when the pair does not merge;
// both are consumed otherwise.
ExprNode* MergeNumericBases(ExprNode* a, ExprNode* b) {
  if (a->op != kOpPower || b->op != kOpPower || a->argc != 2 || b->argc != 2) return nullptr;
  const ExprNode* ba = CasGetArg(a, 0);
  const ExprNode* bb = CasGetArg(b, 0);
  const ExprNode* ea = CasGetArg(a, 1);
  const ExprNode* eb = CasGetArg(b, 1);
  if (!NonNegativeRealNumber(ba) || !NonNegativeRealNumber(bb) || !IsNumber(ea) || !IsNumber(eb)) return nullptr;
  bool inverted = false;
  if (!CasTreesEqual(ea, eb)) {
    ExprNode* negated = CasNegateNumber(CasCopyTree(eb));
    inverted = CasTreesEqual(ea, negated);
    CasFreeTree(negated);
    if (!inverted) return nullptr;
  }
  ExprNode* first = CasCopyTree(ba);
  if (inverted) first = CasReciprocalNumber(first);
  ExprNode* base = CasMulNumbers(first, CasCopyTree(bb));
  if (base->op != kOpInteger) {
    // A fractional base would be split into numerator and denominator powers
    // again by the numeric power, which this merge would join again.
    CasFreeTree(base);
    return nullptr;
  }
  ExprNode* exponent = CasCopyTree(eb);
  CasFreeTree(a);
  CasFreeTree(b);
  return CasPow(base, exponent);
}

// The likeness test may rename a factor it compares whole to op 92; the
// merge reads such a factor as itself to the power 1, and every factor
// leaves the merge as a power again.
bool Unmark(ExprNode* f) {
  bool whole = false;
  if (f->op == kOpMarkedFactor) {
    f->op = kOpPower;
    whole = true;
  }
  ExprNode* base = f->op == kOpPower && f->argc == 2 ? CasGetArg(f, 0) : nullptr;
  if (base && base->op == kOpMarkedFactor) base->op = kOpPower;
  return whole;
}

// Not a power, or a power with both its parts (a damaged stored expression
// may lack one; such a factor merges with nothing).
bool WholePower(const ExprNode* f) {
  return f->op != kOpPower || (f->argc == 2 && CasGetArg(f, 0) && CasGetArg(f, 1));
}

bool IsPowerFactor(const ExprNode* f, bool whole) { return !whole && f->op == kOpPower && f->argc == 2; }

// A factor read as base^exponent: copies of both.
void BaseExponent(const ExprNode* f, bool whole, ExprNode** base, ExprNode** exponent) {
  if (IsPowerFactor(f, whole)) {
    *base = CasCopyTree(CasGetArg(f, 0));
    *exponent = CasCopyTree(CasGetArg(f, 1));
  } else {
    *base = CasCopyTree(f);
    *exponent = CasMakeOne();
  }
}

bool IsRational(const ExprNode* n) { return n->op == kOpInteger || n->op == kOpFraction; }

// r reduced into [0, 2): the exponent of -1 only matters modulo 2.
ExprNode* ModuloTwo(ExprNode* r) {
  ExprNode* turns = CasNumberFloor(CasMulNumbers(CasCopyTree(r), CasMakeHalf()));
  return CasAddNumbers(r, CasMulNumbers(CasMakeMinusTwo(), turns));
}

// base^(e1 + e2) for two factors of one base (all consumed). Null when the
// exponents cancel. Numbers, integer and decimal exponents go through the
// rules of powers (abs(u)^2 is u^2, (-x)^2 is x^2), and -1 is raised to its
// exponent modulo 2; any other exponent leaves a plain power, which an
// exponent sum split again by the rules would only bring back here.
ExprNode* AddExponents(ExprNode* base, ExprNode* e1, ExprNode* e2, bool* rerun) {
  ExprNode* sum = CasAdd(e1, e2);
  ExprNode* result;
  if (IsNumber(sum) && CasIsZero(sum)) {
    CasFreeTree(sum);
    CasFreeTree(base);
    return nullptr;
  }
  if (IsNumber(sum) && CasIsOne(sum)) {
    CasFreeTree(sum);
    result = base;
  } else if (CasIsMinusOne(sum) && base->op == kOpInteger) {
    CasFreeTree(sum);
    result = CasReciprocalNumber(base);
  } else if (CasIsMinusOne(base) && IsRational(sum)) {
    result = CasPow(base, ModuloTwo(sum));
  } else if ((IsNumber(base) && IsNumber(sum)) || sum->op == kOpInteger || sum->op == kOpDecimal) {
    result = CasPow(base, sum);
  } else {
    result = CasMakePowerNode(base, sum);
    result->flags |= kNodeEvaluated;
  }
  if (IsNumber(result) || result->op == kOpProduct) *rerun = true;
  return result;
}

bool SameKnownSign(const ExprNode* c1, const ExprNode* c2) {
  const int k1 = CasNumberKind(c1), k2 = CasNumberKind(c2);
  if (k1 == kOpComplex || k2 == kOpComplex) return false;
  const int s1 = CasNumberSign(c1), s2 = CasNumberSign(c2);
  return s1 != 0 && s1 == s2;
}

}  // namespace

ExprNode* CasCombineLikeFactorPair(ExprNode* a, ExprNode* b, bool* merged, bool* rerun) {
  *merged = true;
  const bool wholeA = Unmark(a), wholeB = Unmark(b);
  ExprNode *baseA, *ea, *baseB, *eb;
  BaseExponent(a, wholeA, &baseA, &ea);
  BaseExponent(b, wholeB, &baseB, &eb);
  if (CasTreesEqual(baseA, baseB)) {
    CasFreeTree(baseB);
    CasFreeTree(a);
    CasFreeTree(b);
    return AddExponents(baseA, ea, eb, rerun);
  }
  ExprNode* result = nullptr;
  if (NonNegativeRealNumber(baseA) && NonNegativeRealNumber(baseB)) {
    // 2^(1/2)·3^(1/2) is 6^(1/2); 12^(1/2) so made gives 2·3^(1/2).
    result = MergeNumericBases(a, b);
    if (result && (IsNumber(result) || result->op == kOpProduct)) *rerun = true;
  } else if (!IsNumber(baseA) && !IsNumber(baseB) && CasCompareIgnoringCoefficients(baseA, baseB) == 0) {
    // Bases apart from a numeric coefficient: the coefficients' powers join
    // into one number when that cannot pick a wrong branch.
    ExprNode* c1 = CoefficientOf(baseA);
    ExprNode* c2 = CoefficientOf(baseB);
    if (CasTreesEqual(c1, c2) || SameKnownSign(c1, c2)) {
      ExprNode* number = CasMul(CasPow(c1, CasCopyTree(ea)), CasPow(c2, CasCopyTree(eb)));
      if (IsNumber(number)) {
        CasFreeTree(a);
        CasFreeTree(b);
        CasFreeTree(baseB);
        ExprNode* power = AddExponents(RestOf(baseA), ea, eb, rerun);
        *rerun = true;
        return power ? CasMakeBinary(kOpProduct, number, power) : number;
      }
      CasFreeTree(number);
    } else {
      CasFreeTree(c1);
      CasFreeTree(c2);
    }
  }
  CasFreeTree(baseA);
  CasFreeTree(baseB);
  CasFreeTree(ea);
  CasFreeTree(eb);
  if (!result) *merged = false;
  return result;
}

void CasCombineLikeFactors(std::vector<ExprNode*>& factors, bool* rerun) {
  // The factors kept are written over the front of the list: never more than were read.
  size_t kept = 0;
  for (size_t i = 0; i < factors.size(); ++i) {
    ExprNode* f = factors[i];
    if (kept == 0 || (IsNumber(factors[kept - 1]) && IsNumber(f))) {
      // Numbers side by side are the numbers' own business: the caller folds them.
      factors[kept++] = f;
      continue;
    }
    ExprNode* previous = factors[kept - 1];
    if (!WholePower(previous) || !WholePower(f) || CasCompareLikeFactors(previous, f) != 0) {
      Unmark(previous);
      Unmark(f);
      factors[kept++] = f;
      continue;
    }
    bool merged = false;
    ExprNode* result = CasCombineLikeFactorPair(previous, f, &merged, rerun);
    if (!merged) {
      factors[kept++] = f;
      continue;
    }
    --kept;
    if (result) factors[kept++] = result;
  }
  factors.resize(kept);
}

namespace {

// A power of -1 whose exponent is a sum with a whole number k among its terms:
// (-1)^(u+k) is (-1)^k·(-1)^u for every u. The product simplifier merges a
// coefficient -1 into such a power, so -(-1)^n is (-1)^(n+1) and the terms
// (-1)^n and (-1)^(n+1) are not like terms by their trees: (-1)^n - (-1)^n
// stayed (-1)^(n+1) + (-1)^n.
bool IsMinusOneTurnPower(const ExprNode* f) {
  if (f->op != kOpPower || f->argc != 2 || !CasIsMinusOne(CasGetArg(f, 0))) return false;
  const ExprNode* e = CasGetArg(f, 1);
  return e->op == kOpSum && e->argc >= 2 && CasFirst(e)->op == kOpInteger;
}

bool IsMinusOnePower(const ExprNode* f) {
  return f->op == kOpPower && f->argc == 2 && CasIsMinusOne(CasGetArg(f, 0)) && !IsNumber(CasGetArg(f, 1));
}

// Whether the term t is, or as a product holds, a factor that is(f) names.
template <class Is>
bool HoldsFactor(const ExprNode* t, Is is) {
  if (is(t)) return true;
  if (t->op != kOpProduct) return false;
  bool found = false;
  CasForEachArg(t, [&](const ExprNode* f) { found = found || is(f); });
  return found;
}

// The term t (borrowed) as coefficient · rest with every power of -1 in rest
// rid of the whole number in its exponent, that number's parity moved into
// the coefficient. Both are new trees.
void ShedMinusOneTurns(const ExprNode* t, ExprNode** coefficient, ExprNode** rest) {
  ExprNode* c = CoefficientOf(t);
  ExprNode* r = RestOf(CasCopyTree(t));
  std::vector<ExprNode*> factors;
  if (r->op == kOpProduct) {
    factors = CasTakeArgVector(r);
    CasFreeTree(r);
  } else {
    factors.push_back(r);
  }
  bool odd = false;
  for (ExprNode*& f : factors) {
    if (!IsMinusOneTurnPower(f)) continue;
    ExprNode* e = CasGetArg(f, 1);
    odd = odd != BigIntTestBit(CasLeafBigInt(CasFirst(e)), 0);
    ExprNode* shed = CasCopyTree(e);
    CasFreeTree(CasPopFirstArg(shed));
    if (shed->argc == 1) shed = CasTakeFirstArg(shed);
    CasFreeTree(f);
    f = CasPow(CasMakeMinusOne(), shed);
  }
  ExprNode* product = CasMakeOne();
  for (ExprNode* f : factors) product = CasMul(product, f);
  *coefficient = odd ? CasNegateNumber(c) : c;
  *rest = product;
}

// After the like terms: two terms left apart only by the whole numbers in the
// exponents of their powers of -1 are combined, and the sum is made again
// (with fewer terms each time). False when no two such terms meet.
bool CombineMinusOneTurns(std::vector<ExprNode*>& terms) {
  if (terms.size() < 2) return false;
  bool turns = false;
  size_t withPowers = 0;
  for (const ExprNode* t : terms) {
    turns = turns || HoldsFactor(t, IsMinusOneTurnPower);
    withPowers += HoldsFactor(t, IsMinusOnePower) ? 1 : 0;
  }
  if (!turns || withPowers < 2) return false;
  std::vector<ExprNode*> coefficients(terms.size(), nullptr), rests(terms.size(), nullptr);
  for (size_t i = 0; i < terms.size(); ++i)
    if (HoldsFactor(terms[i], IsMinusOnePower)) ShedMinusOneTurns(terms[i], &coefficients[i], &rests[i]);
  bool combined = false;
  for (size_t i = 0; i < terms.size(); ++i) {
    if (!rests[i]) continue;
    for (size_t j = i + 1; j < terms.size(); ++j) {
      if (!rests[j] || CasCompareTrees(rests[i], rests[j]) != 0) continue;
      coefficients[i] = CasAddNumbers(coefficients[i], coefficients[j]);
      CasFreeTree(rests[j]);
      rests[j] = coefficients[j] = nullptr;
      CasFreeTree(terms[j]);
      terms[j] = nullptr;
      combined = true;
      CasFreeTree(terms[i]);
      terms[i] = nullptr;
    }
  }
  for (size_t i = 0; i < terms.size(); ++i) {
    if (!terms[i] && rests[i]) {
      terms[i] = CasMul(coefficients[i], rests[i]);
    } else {
      CasFreeTree(coefficients[i]);
      CasFreeTree(rests[i]);
    }
  }
  terms.erase(std::remove(terms.begin(), terms.end(), nullptr), terms.end());
  return combined;
}

}  // namespace

ExprNode* CasSimplifySum(ExprNode* node) {
  CasCheckBreak();
  if (!node || node->op != kOpSum) return node;
  if (node->argc == 1) return CasTakeFirstArg(node);
  CasDepthGuard guard;
  if (ExprNode* other = OtherThanZero(node)) {
    // x + 0 is x, once x passed the checks a sum makes.
    if (CasCheckArithArgs(&node)) return node;
    if (other->op == kOpMatrix) return CasFailWithError(node, kCasSyntax);
    if (other->op == kOpList && other->argc == 0) return CasFailWithError(node, kCasWrongType);
    ExprNode* zero = CasGetArg(node, 0) == other ? CasGetArg(node, 1) : CasGetArg(node, 0);
    CasFreeTree(zero);
    CasFreeNodeShallow(node);
    return other;
  }
  CasFlattenSums(node);
  if (MissingArg(node)) return CasFailWithError(node, kCasInternal);
  if (CasCheckArithArgs(&node) || ThreadArgs(&node)) return node;
  bool undefinedName = false;
  CasForEachArg(node, [&](const ExprNode* a) { undefinedName = undefinedName || a->op == kOpUndefinedName; });
  if (undefinedName) return CasFailWithError(node, kCasUndefined);
  std::vector<ExprNode*> args = CasTakeArgVector(node);
  DecimalContagion(args);
  // Sorted as taken out: the cells are made once, when the node is rebuilt.
  SortForSimplification(args);
  if (args.empty()) return Rebuild(node, args, CasMakeZero);

  // The leading run of numbers, error nodes and infinities folds into one term.
  size_t next = 1;
  ExprNode* lead = args[0];
  if (Foldable(lead)) {
    while (next < args.size() && Foldable(args[next])) lead = FoldSumPair(lead, args[next++]);
  }
  // The rest in the same vector: its room holds the lead again below.
  args.erase(args.begin(), args.begin() + static_cast<long>(next));
  std::vector<ExprNode*>& rest = args;
  if (Foldable(lead) && (IsInfinity(lead) || CasIsErrorCode(lead, kCasUndefined))) {
    bool otherInfinity = false;
    for (const ExprNode* t : rest) otherInfinity |= CasContainsOp(t, kOpInfinity);
    if (!otherInfinity) {
      for (ExprNode* t : rest) CasFreeTree(t);
      CasFreeTree(node);
      return lead;
    }
  }
  if (CasIsErrorNode(lead)) {
    for (ExprNode* t : rest) CasFreeTree(t);
    CasFreeTree(node);
    return lead;
  }
  if (!(IsNumber(lead) && CasIsZero(lead)))
    rest.insert(rest.begin(), lead);
  else
    CasFreeTree(lead);

  // Like terms, neighbour by neighbour: a run of like terms adds up its
  // coefficients, and the term is rebuilt once with their sum. The terms kept are
  // written over the front of the list, never past the last one read.
  size_t kept = 0;
  for (size_t i = 0; i < rest.size();) {
    ExprNode* first = rest[i++];
    if (i == rest.size() || !LikeTerms(first, rest[i])) {
      rest[kept++] = first;
      continue;
    }
    ExprNode* c = CoefficientOf(first);
    for (; i < rest.size() && LikeTerms(first, rest[i]); ++i) {
      if (!CasIsErrorNode(c)) c = CasAddNumbers(c, CoefficientOf(rest[i]));
      CasFreeTree(rest[i]);
    }
    if (CasIsErrorNode(c)) {
      CasFreeTree(first);
      rest[kept++] = c;
    } else if (ExprNode* merged = WithCoefficient(c, RestOf(first))) {
      rest[kept++] = merged;
    }
  }
  rest.resize(kept);
  if (CombineMinusOneTurns(rest)) {
    ExprNode* again = CasNewNode(kOpSum, 0);
    for (ExprNode* t : rest) CasAppendArg(again, t);
    CasFreeTree(node);
    if (again->argc == 0) {
      CasFreeTree(again);
      return CasMakeZero();
    }
    return CasSimplifySum(again);
  }
  return Rebuild(node, rest, CasMakeZero);
}

namespace {

// Rounds one product may go (the engine's own products take at most three):
// see CasSimplifyProduct.
constexpr int kCasProductRounds = 64;

// One round of the product simplifier. *again is set when a merge made a
// number or a product and the factors must go round once more: the result is
// then the product of the factors as they stand (two or more of them).
ExprNode* ProductRound(ExprNode* node, bool* again) {
  CasCheckBreak();
  if (!node || node->op != kOpProduct) return node;
  if (node->argc == 1) return CasTakeFirstArg(node);
  CasDepthGuard guard;
  CasFlattenProducts(node);
  if (MissingArg(node)) return CasFailWithError(node, kCasInternal);
  if (CasCheckArithArgs(&node) || ThreadArgs(&node)) return node;
  std::vector<ExprNode*> args = CasTakeArgVector(node);
  DecimalContagion(args);
  // Sorted as taken out: the cells are made once, when the node is rebuilt.
  SortForSimplification(args);
  if (args.empty()) return Rebuild(node, args, CasMakeOne);

  size_t next = 1;
  ExprNode* lead = args[0];
  if (Foldable(lead)) {
    while (next < args.size() && Foldable(args[next])) {
      ExprNode* b = args[next++];
      if (CasIsErrorNode(lead) || CasIsErrorNode(b)) {
        lead = CasMergeErrors(lead, b);
      } else if (IsInfinity(lead) || IsInfinity(b)) {
        ExprNode* inf = IsInfinity(lead) ? lead : b;
        ExprNode* other = inf == lead ? b : lead;
        if (CasIsZero(other)) {
          CasFreeTree(inf);
          CasFreeTree(other);
          lead = Undefined();
          continue;
        }
        // The infinity's direction times the other's number (or direction).
        ExprNode* d = CasMulNumbers(DirectionOf(inf), IsInfinity(other) ? DirectionOf(other) : CasCopyTree(other));
        CasFreeTree(inf);
        CasFreeTree(other);
        d = NormalizeDirection(d);
        lead = CasIsErrorNode(d) ? d : InfinityToward(d);
      } else {
        lead = CasMulNumbers(lead, b);
      }
    }
  }
  args.erase(args.begin(), args.begin() + static_cast<long>(next));
  std::vector<ExprNode*>& rest = args;
  if (CasIsErrorNode(lead)) {
    for (ExprNode* t : rest) CasFreeTree(t);
    CasFreeTree(node);
    return lead;
  }
  // An infinity ahead of the other factors takes the signs it can know.
  if (IsInfinity(lead) && !rest.empty()) {
    ExprNode* d = DirectionOf(lead);
    std::vector<ExprNode*> kept;
    bool replaced = false;
    for (ExprNode* f : rest) {
      if (ExprNode* unit = KnownDirection(f)) {
        d = CasMulNumbers(d, unit);
        CasFreeTree(f);
      } else if (ExprNode* sign = NewSignumOf(f)) {
        CasFreeTree(f);
        kept.push_back(sign);
        replaced = true;
      } else {
        kept.push_back(f);
      }
    }
    CasFreeTree(lead);
    d = NormalizeDirection(d);
    lead = CasIsErrorNode(d) ? d : InfinityToward(d);
    rest = std::move(kept);
    if (replaced && !CasIsErrorNode(lead)) {
      // The signa may fold into the direction now.
      ExprNode* product = CasNewNode(kOpProduct, 0);
      CasAppendArg(product, lead);
      for (ExprNode* f : rest) CasAppendArg(product, f);
      CasFreeTree(node);
      return CasSimplifyProduct(product);
    }
  }
  if (IsNumber(lead) && CasIsZero(lead)) {
    bool infinity = false;
    for (const ExprNode* f : rest) infinity |= CasContainsOp(f, kOpInfinity);
    for (ExprNode* f : rest) CasFreeTree(f);
    CasFreeTree(node);
    if (infinity) {
      CasFreeTree(lead);
      return Undefined();
    }
    return lead;
  }

  if (rest.empty()) {
    CasFreeTree(node);
    return lead;
  }

  // A leading 1 goes; a leading fraction n/d keeps n in front, where it can
  // merge with a power of n, and 1/d comes back at the end.
  std::vector<ExprNode*>& factors = rest;
  ExprNode* aside = nullptr;
  if (lead->op == kOpInteger && CasIsOne(lead)) {
    CasFreeTree(lead);
  } else if (lead->op == kOpFraction && lead->argc == 2 && CasGetArg(lead, 0) && CasGetArg(lead, 1)) {
    ExprNode *n, *d;
    CasSplitBinary(lead, &n, &d);
    aside = CasReciprocalNumber(d);
    factors.insert(factors.begin(), n);
  } else {
    factors.insert(factors.begin(), lead);
  }

  bool rerun = false;
  CasCombineLikeFactors(factors, &rerun);
  for (size_t i = 1; i < factors.size() && !rerun; ++i) rerun = IsNumber(factors[i]);
  if (rerun) {
    // A merge made a number or a product: the list goes round once more.
    ExprNode* product = CasNewNode(kOpProduct, 0);
    if (aside) factors.insert(factors.begin(), aside);
    AppendAll(product, factors);
    CasFreeTree(node);
    if (product->argc == 0) {
      CasFreeTree(product);
      return CasMakeOne();
    }
    *again = true;
    return product;
  }
  if (aside) {
    if (!factors.empty() && IsNumber(factors[0])) {
      factors[0] = CasMulNumbers(factors[0], aside);
    } else {
      factors.insert(factors.begin(), aside);
    }
    if (CasIsOne(factors[0]) && factors[0]->op == kOpInteger && factors.size() > 1) {
      CasFreeTree(factors[0]);
      factors.erase(factors.begin());
    }
  }
  // -1 times a sum is the negated sum, distributed.
  if (factors.size() == 2 && CasIsMinusOne(factors[0]) && factors[0]->op == kOpInteger && factors[1]->op == kOpSum) {
    CasFreeTree(node);
    return CasDistributeProduct(factors[0], factors[1]);
  }
  return Rebuild(node, factors, CasMakeOne);
}

}  // namespace

ExprNode* CasSimplifyProduct(ExprNode* node) {
  // The rounds run in a loop, not nested: a product that went round as often
  // as the depth budget allows would overflow the stack first in the fuzzing
  // builds. Every round merges or folds factors, so a product settles in a few;
  // one that keeps going round has factors the order and the folding judge
  // apart, and ends as a walk past the depth budget does.
  for (int round = 0;; ++round) {
    bool again = false;
    node = ProductRound(node, &again);
    if (!again) return node;
    if (round == kCasProductRounds) {
      CasThrow(kCasMemory);
      return CasFailWithError(node, kCasMemory);
    }
  }
}

ExprNode* CasAdd(ExprNode* a, ExprNode* b) { return CasSimplifySum(CasMakeBinary(kOpSum, a, b)); }
ExprNode* CasSub(ExprNode* a, ExprNode* b) { return CasAdd(a, CasMul(CasMakeMinusOne(), b)); }
ExprNode* CasMul(ExprNode* a, ExprNode* b) { return CasSimplifyProduct(CasMakeBinary(kOpProduct, a, b)); }
ExprNode* CasDiv(ExprNode* a, ExprNode* b) { return CasMul(a, CasPow(b, CasMakeMinusOne())); }

ExprNode* CasNegateOp(ExprNode* node) {
  if (node->argc != 1) return node;
  return CasDistributeProduct(CasMakeMinusOne(), CasTakeFirstArg(node));
}

ExprNode* CasSubtractOp(ExprNode* node) {
  if (node->argc != 2) return node;
  ExprNode *a, *b;
  CasSplitBinary(node, &a, &b);
  return CasSimplifySum(CasMakeBinary(kOpSum, a, CasDistributeProduct(CasMakeMinusOne(), b)));
}

namespace {

// The handheld's own decimal routines for the duration, the previous
// backend back however the scope ends.
class HandheldDecimals {
 public:
  HandheldDecimals() : saved_(BcdSelectBackend(1)) {}
  ~HandheldDecimals() { BcdSelectBackend(saved_); }
  HandheldDecimals(const HandheldDecimals&) = delete;
  HandheldDecimals& operator=(const HandheldDecimals&) = delete;

 private:
  int32_t saved_;
};

// A copy of t approximated: number leaves exactly to decimals.
ExprNode* ApproximateCopy(const ExprNode* t) {
  ExprNode* copy = CasCopyTree(t);
  const int kind = CasNumberKind(copy);
  if (kind == kOpInteger || kind == kOpFraction) return CasExactToDecimalLeaf(copy);
  if (kind == kOpComplex) {
    ExprNode *re, *im;
    CasSplitBinary(copy, &re, &im);
    return Complex(CasExactToDecimalLeaf(re), CasExactToDecimalLeaf(im));
  }
  if (kind == kOpDecimal) return copy;
  return CasApprox(copy);
}

bool DecimalPair(const ExprNode* z) {
  return z->op == kOpComplex && z->argc == 2 && IsDecimalArg(z, 0) && IsDecimalArg(z, 1);
}

// a / b by the checked decimal division when both approximate to decimals
// (or to complex numbers with decimal parts); null when they do not.
ExprNode* DecimalQuotient(const ExprNode* a, const ExprNode* b) {
  HandheldDecimals handheld;
  ExprNode* x = ApproximateCopy(a);
  ExprNode* y = ApproximateCopy(b);
  ExprNode* result = nullptr;
  if (x->op == kOpDecimal && y->op == kOpDecimal) {
    int code = 0;
    const DecimalNumber q = CasBcdDivChecked(CasLeafDecimal(x), CasLeafDecimal(y), &code);
    result = code ? CasMakeError(code) : CasDecimalNode(q);
  } else if ((DecimalPair(x) || x->op == kOpDecimal) && (DecimalPair(y) || y->op == kOpDecimal) &&
             (DecimalPair(x) || DecimalPair(y))) {
    auto pair = [](const ExprNode* z) {
      ComplexDecimal c{};
      c.re = CasLeafDecimal(z->op == kOpDecimal ? z : CasGetArg(z, 0));
      if (z->op != kOpDecimal) c.im = CasLeafDecimal(CasGetArg(z, 1));
      return c;
    };
    ComplexDecimal zq = pair(x);
    const ComplexDecimal w = pair(y);
    const uint16_t code = BcdComplexDivide(&zq, &w);
    result = code ? CasMakeError(code) : CasEvalDispatch(CasComplexNode(zq.re, zq.im));
  }
  CasFreeTree(x);
  CasFreeTree(y);
  return result;
}

}  // namespace

ExprNode* CasDivide(ExprNode* node) {
  if (node->argc != 2) return node;
  ExprNode *a, *b;
  CasSplitBinary(node, &a, &b);
  if (!a || !b) return CasErrorFree2(a, b, kCasInternal);
  if (b->op == kOpMatrix) return CasErrorFree2(a, b, kCasDimension);
  const bool decimal = a->op == kOpDecimal || b->op == kOpDecimal;
  const bool complexDecimal = IsNumber(a) && IsNumber(b) && (a->op == kOpComplex || b->op == kOpComplex) &&
                              (HoldsDecimalNumber(a) || HoldsDecimalNumber(b) || DecimalPair(a) || DecimalPair(b));
  if (decimal || complexDecimal) {
    if (ExprNode* quotient = DecimalQuotient(a, b)) {
      CasFreeTree(a);
      CasFreeTree(b);
      return quotient;
    }
  }
  return CasSimplifyProduct(CasMakeBinary(kOpProduct, a, CasPow(b, CasMakeMinusOne())));
}

ExprNode* CasMakeSortedFlatNode(int op, ExprNode* a, ExprNode* b) {
  ExprNode* node = CasMakeBinary(op, a, b);
  CasFlattenSameOp(node);
  std::vector<ExprNode*> args = CasTakeArgVector(node);
  SortForSimplification(args);
  AppendAll(node, args);
  return node;
}

namespace {

ExprNode* Finish(ExprNode* node, int op, ExprNode* (*simplify)(ExprNode*)) {
  if (!node || node->op != op) return node;
  if (node->argc == 0) {
    // The empty product is 1, as the product simplifier itself answers.
    CasFreeTree(node);
    return op == kOpProduct ? CasMakeOne() : CasMakeZero();
  }
  if (node->argc == 1) return CasTakeFirstArg(node);
  return simplify(node);
}

bool NegligibleDecimal(const ExprNode* t) { return t->op == kOpDecimal && CasBcdNearZero(CasLeafDecimal(t)); }

}  // namespace

ExprNode* CasFinishSum(ExprNode* node) { return Finish(node, kOpSum, CasSimplifySum); }
ExprNode* CasFinishProduct(ExprNode* node) { return Finish(node, kOpProduct, CasSimplifyProduct); }

ExprNode* CasChopNearZero(ExprNode* t, bool* changed) {
  if (!t) return t;
  CasDepthGuard guard;
  if (NegligibleDecimal(t)) {
    *changed = true;
    CasFreeTree(t);
    return CasMakeZero();
  }
  if (t->op == kOpComplex && t->argc == 2 && NegligibleDecimal(CasGetArg(t, 1))) {
    *changed = true;
    return CasChopNearZero(CasTakeFirstArg(t), changed);
  }
  if (t->op == kOpSum) {
    bool any = false;
    CasForEachArgSlot(t, [&](CasRef& slot) {
      ExprNode* term = CasPtr<ExprNode>(slot);
      slot = 0;
      slot = CasRefOf(CasChopNearZero(term, &any));
    });
    if (!any) return t;
    *changed = true;
    t->flags &= static_cast<uint8_t>(~kNodeEvaluated);
    return CasSimplifySum(t);
  }
  if (t->op == kOpProduct && t->argc > 0 && CasFirst(t)) {
    bool any = false;
    ExprNode* lead = CasChopNearZero(CasFirst(t), &any);
    t->first = CasRefOf(lead);
    if (!any) return t;
    *changed = true;
    if (CasIsZero(lead) && lead->op == kOpInteger) {
      CasFreeTree(t);
      return CasMakeZero();
    }
    t->flags &= static_cast<uint8_t>(~kNodeEvaluated);
    return CasSimplifyProduct(t);
  }
  return t;
}

ExprNode* CasNormalizeComplex(ExprNode* node) {
  if (node->argc != 2 || !CasGetArg(node, 0) || !CasGetArg(node, 1)) return node;
  ExprNode* re = CasGetArg(node, 0);
  ExprNode* im = CasGetArg(node, 1);
  if (IsNumber(im) && CasIsZero(im)) return CasTakeFirstArg(node);
  // One decimal part makes the other decimal too.
  const bool reDecimal = re->op == kOpDecimal, imDecimal = im->op == kOpDecimal;
  if (reDecimal != imDecimal) {
    ExprNode* exact = reDecimal ? im : re;
    ExprNode* decimal = IsNumber(exact) ? CasExactToDecimalLeaf(exact) : CasApprox(exact);
    CasSetArgAt(node, reDecimal ? 1 : 0, decimal);
  }
  CasUpdateNumericFlag(node);
  node->flags |= kNodeEvaluated;
  return node;
}

namespace {

// Held products (op 91) become products again and held values (op 90) give
// their argument, bottom-up; with simplify the products are simplified and
// the values dispatched.
ExprNode* ResolveHeld(ExprNode* t, bool simplify) {
  if (!t || t->op <= kOpString) return t;
  CasDepthGuard guard;
  CasForEachArgSlot(t, [simplify](CasRef& slot) {
    ExprNode* a = CasPtr<ExprNode>(slot);
    slot = 0;
    slot = CasRefOf(ResolveHeld(a, simplify));
  });
  if (t->op == kOpHeldProduct) {
    t->op = kOpProduct;
    t->flags &= static_cast<uint8_t>(~kNodeEvaluated);
    return simplify ? CasSimplifyProduct(t) : t;
  }
  if (t->op == kOpHold && t->argc == 1) {
    ExprNode* value = CasTakeFirstArg(t);
    return simplify ? CasEvalDispatch(value) : value;
  }
  return t;
}

}  // namespace

ExprNode* CasResolveHeldNodes(ExprNode* t) { return ResolveHeld(t, true); }
ExprNode* CasReleaseHeldNodes(ExprNode* t) { return ResolveHeld(t, false); }

