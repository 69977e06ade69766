// Orders of trees. The recursive comparisons enter each level through the
// engine's depth guard.
#include "cas/core/tree_order.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cas/calculus/functions/arg_prep.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_walk.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "numtext/decimal_arith.h"

namespace {

constexpr int kOpAbs = 16;
constexpr int kOpRe = 171;
constexpr int kOpIm = 172;

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// BigIntCompare's 0 / 1 greater / 2 less as -1, 0, 1.
int FromCode(int code) { return code == 1 ? 1 : code == 2 ? -1 : 0; }

bool IsLetter(int8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsNumberOp(int op) { return op == kOpInteger || op == kOpDecimal || op == kOpFraction || op == kOpComplex; }
// A number as the product and sum simplifiers fold it: a fraction or complex
// node of a damaged image holding other nodes is none, or the simplifier would
// find it among the leading numbers, stop folding there and go round forever.
bool IsNumber(const ExprNode* n) { return n && IsNumberOp(n->op) && CasNumberKind(n) != 0; }
bool IsRealNumber(const ExprNode* n) {
  return n && (n->op == kOpInteger || n->op == kOpDecimal || n->op == kOpFraction);
}
bool HasArgs(const ExprNode* n) { return n->op > kOpString && n->argc > 0; }

// Every digit nibble and exponent nibble a decimal digit: only such values
// compare by value (bytes from a damaged image may hold anything).
bool WellFormed(const DecimalNumber& d) {
  auto digit = [](uint8_t nibble) { return nibble <= 9; };
  if (!digit(d.bytes[0] & 0x0F)) return false;
  for (int i = 1; i < 8; ++i)
    if (!digit(d.bytes[i] >> 4) || !digit(d.bytes[i] & 0x0F)) return false;
  for (int i = 10; i < 12; ++i)
    if (!digit(d.bytes[i] >> 4) || !digit(d.bytes[i] & 0x0F)) return false;
  return true;
}

int CompareDecimals(const ExprNode* a, const ExprNode* b) {
  DecimalNumber x = CasLeafDecimal(a);
  const DecimalNumber y = CasLeafDecimal(b);
  if (std::memcmp(x.bytes, y.bytes, 12) == 0) return 0;
  if (WellFormed(x) && WellFormed(y) && BcdClassify(&x) == kDecimalFinite && BcdClassify(&y) == kDecimalFinite) {
    const BcdCompareResult r = BcdCompare(&x, &y);
    if (r == 2) return -1;
    if (r == 4) return 1;
    if (r == 1) return 0;
  }
  // Values that do not compare keep a fixed order by their bytes.
  return Sign(std::memcmp(a->payload, b->payload, 12));
}

int CompareTexts(const char* a, const char* b) {
  if (!a || !*a) return (!b || !*b) ? 0 : -1;
  if (!b || !*b) return 1;
  return Sign(std::strcmp(a, b));
}

// A call against a leaf: after integers, decimals and strings (which put
// themselves before it), before names (which put themselves after it).
int CallAgainstLeaf(const ExprNode* b) { return b->op == kOpName ? -1 : 1; }

// A real number's value against another, ascending: -1, 0, 1.
int ByValue(const ExprNode* a, const ExprNode* b) {
  const int r = CasCompareNumbers(a, b);
  return r == 1 ? 1 : r == 2 ? -1 : 0;
}

// Factor sequences of a product with or without its coefficient. Sorting a
// long sum compares its terms' factors many times: short sequences stay in
// place instead of on the C heap, and the cells are walked once.
class Factors {
 public:
  Factors() = default;
  explicit Factors(const ExprNode* one) { push_back(one); }
  void push_back(const ExprNode* t) {
    if (n_ < kInline) {
      inline_[n_++] = t;
      return;
    }
    if (heap_.empty()) heap_.assign(inline_, inline_ + kInline);
    heap_.push_back(t);
    ++n_;
  }
  size_t size() const { return n_; }
  const ExprNode* operator[](size_t i) const { return n_ <= kInline ? inline_[i] : heap_[i]; }

 private:
  static constexpr size_t kInline = 8;
  const ExprNode* inline_[kInline] = {};
  std::vector<const ExprNode*> heap_;
  size_t n_ = 0;
};

Factors ArgsOf(const ExprNode* n, int from) {
  Factors f;
  if (n->argc <= from) return f;
  int i = 0;
  if (i++ >= from) f.push_back(CasFirst(n));
  for (const ExprCell* c = n->argc >= 2 ? CasRest(n) : nullptr; c; c = CasCellNext(c))
    if (i++ >= from) f.push_back(CasCellArg(c));
  return f;
}

bool HasCoefficient(const ExprNode* n) { return n->op == kOpProduct && n->argc >= 2 && IsNumber(CasGetArg(n, 0)); }

int CompareSequences(const Factors& a, const Factors& b, CasTreeOrder cmp) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (const int r = cmp(a[i], b[i])) return r;
  if (a.size() == b.size()) return 0;
  return a.size() > b.size() ? 1 : -1;
}

bool ExponentNegativeOrProperFraction(const ExprNode* e) {
  if (!IsRealNumber(e)) return false;
  return CasNumberSign(e) < 0 || CasIsBetweenZeroAndOneNumber(e);
}

}  // namespace

bool CasIsBetweenZeroAndOneNumber(const ExprNode* e) {
  if (!IsRealNumber(e) || CasNumberSign(e) <= 0) return false;
  return CasAbsBelowOne(e);
}

int CasCompareNames(const uint8_t* a, const uint8_t* b) {
  for (int i = 0; i < 8; ++i) {
    const auto x = static_cast<int8_t>(a[i]), y = static_cast<int8_t>(b[i]);
    if (x == 0 && y == 0) return 0;
    const bool lx = IsLetter(x), ly = IsLetter(y);
    if (lx != ly) return lx ? -1 : 1;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

bool CasIsXYZName(const uint8_t* name) {
  const char c = static_cast<char>(name[0] | 0x20);
  if (c != 'x' && c != 'y' && c != 'z') return false;
  if (name[1] == 0) return true;
  for (int i = 1; i < 8; ++i)
    if (name[i] != ' ') return false;
  return true;
}

int CasCompareNamesXYZLast(const uint8_t* a, const uint8_t* b) {
  const bool xa = CasIsXYZName(a), xb = CasIsXYZName(b);
  if (xa != xb) return xa ? 1 : -1;
  return CasCompareNames(b, a);
}

int CasCompareOps(int a, int b) {
  auto mirror = [](int op) { return op == kOpRe ? kOpIm : op == kOpIm ? kOpRe : op; };
  if (a == b) return 0;
  return mirror(a) < mirror(b) ? -1 : 1;
}

int CasCompareCellLists(const ExprCell* a, const ExprCell* b) {
  for (; a && b; a = CasCellNext(a), b = CasCellNext(b))
    if (const int r = CasCompareTrees(CasCellArg(a), CasCellArg(b))) return r;
  if (!a && !b) return 0;
  return a ? 1 : -1;
}

int CasCompareTrees(const ExprNode* a, const ExprNode* b) {
  if (a == b) return 0;
  if (!a) return -1;
  if (!b) return 1;
  // Op 0 holds nothing: before every other node, equal to another op 0.
  if (a->op == kOpNone || b->op == kOpNone) return a->op == b->op ? 0 : a->op == kOpNone ? -1 : 1;
  CasDepthGuard guard;
  switch (a->op) {
    case kOpInteger:
      if (b->op == kOpInteger) return FromCode(BigIntCompare(CasLeafBigInt(a), CasLeafBigInt(b)));
      return b->op == kOpComplex ? 1 : -1;
    case kOpDecimal:
      if (b->op == kOpInteger || b->op == kOpComplex) return 1;
      return b->op == kOpDecimal ? CompareDecimals(a, b) : -1;
    case kOpName:
      switch (b->op) {
        case kOpInteger: case kOpDecimal: case kOpComplex: case kOpCall:
          return 1;
        case kOpName:
          return CasCompareNamesXYZLast(CasLeafName(a), CasLeafName(b));
        case kOpString:
          return -1;
        default: {
          if (b->op == kOpAbs && CasIsAppCall() == 2) return CasCompareTrees(a, CasFirst(b));
          const int r = CasCompareTrees(a, b->argc > 0 ? CasFirst(b) : nullptr);
          return r == 0 ? -1 : r;
        }
      }
    case kOpString:
      switch (b->op) {
        case kOpInteger: case kOpDecimal: case kOpName: case kOpComplex:
          return 1;
        case kOpString:
          return CompareTexts(CasLeafText(a), CasLeafText(b));
        default:
          return -1;
      }
    default:
      break;
  }
  if (a->op == kOpCall && b->op != kOpCall) return b->op < kOpFraction ? CallAgainstLeaf(b) : -1;
  if (b->op < kOpFraction || (b->op == kOpFraction && a->op != kOpFraction)) {
    if (b->op != kOpName) return a->op == kOpComplex ? -1 : 1;
    const int r = CasCompareTrees(a->argc > 0 ? CasFirst(a) : nullptr, b);
    return r == 0 ? 1 : r;
  }
  // A fraction against a complex number mirrors the complex number against it.
  if (a->op == kOpFraction && b->op == kOpComplex) return 1;
  if (b->op == kOpCall && a->op != kOpCall) return 1;
  // And a fraction against any other node mirrors that node against it.
  if (a->op == kOpFraction && b->op != kOpFraction) return -1;
  const bool ha = HasArgs(a), hb = HasArgs(b);
  if (ha != hb) return ha ? 1 : -1;
  if (!ha) return CasCompareOps(a->op, b->op);
  if (const int r = CasCompareTrees(CasFirst(a), CasFirst(b))) return r;
  if (const int r = CasCompareCellLists(a->argc >= 2 ? CasRest(a) : nullptr, b->argc >= 2 ? CasRest(b) : nullptr))
    return r;
  return CasCompareOps(a->op, b->op);
}

bool CasTreesEqual(const ExprNode* a, const ExprNode* b) {
  if (CasIsAppCall() == 2) return CasCompareTrees(a, b) == 0;
  if (!a || !b) return a == b;
  return a->op == b->op && a->argc == b->argc && CasCompareTrees(a, b) == 0;
}

namespace {

// The values of evaluated sides, larger first.
int CompareEvaluatedValues(const ExprNode* a, const ExprNode* b) {
  if (!a || !b || CasIsErrorNode(a) || CasIsErrorNode(b)) return 0;
  const int mode = CasGetCompareMode();
  const bool ia = a->op == kOpInfinity, ib = b->op == kOpInfinity;
  if ((mode == 2 || CasGetAssistMode()) && (ia || ib)) {
    auto infinitySign = [](const ExprNode* n) { return n->argc > 0 ? CasNumberSign(CasFirst(n)) : 0; };
    if (ia && ib) return 0;
    // Larger first: plus infinity before everything finite, minus infinity after.
    if (ia) return infinitySign(a) < 0 ? 1 : -1;
    return infinitySign(b) < 0 ? -1 : 1;
  }
  const int r = mode == 2 ? CasCompareMagnitudes(a, b) : CasCompareNumbers(a, b);
  return r == 1 ? -1 : r == 2 ? 1 : 0;
}

// Integer and decimal leaves and evaluated trees come back from CasEval as
// they are, so the comparison spares their copies.
bool EvaluatesToItself(const ExprNode* n) {
  return n->op == kOpInteger || n->op == kOpDecimal || (n->flags & kNodeEvaluated);
}

}  // namespace

int CasCompareNumericValues(const ExprNode* a, const ExprNode* b) {
  if (!a || !b) return 0;
  if (a->op == kOpComplex && b->op == kOpComplex && a->argc > 0 && b->argc > 0)
    return CasCompareNumericValues(CasFirst(a), CasFirst(b));
  if (a->op == kOpComplex) return -1;
  if (b->op == kOpComplex) return 1;
  if (EvaluatesToItself(a) && EvaluatesToItself(b)) return CompareEvaluatedValues(a, b);
  // Unevaluated sides (2*3, 4/2, a square root) are judged by the values of
  // their copies; an engine error on the way leaves the two tied, a break
  // still ends the calculation.
  ExprNode* ea = nullptr;
  ExprNode* eb = nullptr;
  const int code = CasGuarded([&] {
    ea = EvaluatesToItself(a) ? nullptr : CasEval(CasCopyTree(a));
    eb = EvaluatesToItself(b) ? nullptr : CasEval(CasCopyTree(b));
  });
  if (code == kCasBreak || code == kCasStop) {
    CasFreeTree(ea);
    CasThrow(code);
    return 0;  // only with no catch level open
  }
  const int r = code == 0 ? CompareEvaluatedValues(ea ? ea : a, eb ? eb : b) : 0;
  CasFreeTree(ea);
  if (code == 0) CasFreeTree(eb);
  return r;
}

int CasCompareIfNumericMode(const ExprNode* a, const ExprNode* b) {
  return CasGetCompareMode() != 0 ? CasCompareNumericValues(a, b) : 0;
}

namespace {

// A number node as evaluation leaves it: an integer or decimal leaf, a
// fraction of two such leaves, a complex number of real ones. Nodes from a
// damaged image may hold whole products in a number's place.
bool IsPlainNumber(const ExprNode* n, bool complexAllowed = true) {
  if (n->op == kOpInteger || n->op == kOpDecimal) return true;
  auto leaf = [](const ExprNode* p) { return p->op == kOpInteger || p->op == kOpDecimal; };
  if (n->op == kOpFraction) return n->argc == 2 && leaf(CasGetArg(n, 0)) && leaf(CasGetArg(n, 1));
  return complexAllowed && n->op == kOpComplex && n->argc == 2 && IsPlainNumber(CasGetArg(n, 0), false) &&
         IsPlainNumber(CasGetArg(n, 1), false);
}

// The values of two number nodes in the sort's order. Only plain numbers are
// judged by value: the copy of any other one would be evaluated again at every
// comparison, and inside nested products at every comparison of every level,
// so those stay tied.
int SortByValue(const ExprNode* a, const ExprNode* b) {
  if (!IsPlainNumber(a) || !IsPlainNumber(b)) return 0;
  return CasCompareNumericValues(a, b);
}

}  // namespace

int CasCompareForSort(const ExprNode* a, const ExprNode* b) {
  if (a == b) return 0;
  if (!a) return -1;
  if (!b) return 1;
  CasDepthGuard guard;
  const bool na = IsNumber(a), nb = IsNumber(b);
  if (na && nb) return CasGetCompareMode() != 0 ? SortByValue(a, b) : 0;
  if (na) return -1;
  if (nb) return 1;
  auto early = [](const ExprNode* n) { return n->op == kOpInfinity || n->op == kOpError; };
  if (early(a) && !early(b)) return -1;
  if (early(b) && !early(a)) return 1;

  const bool ca = HasCoefficient(a), cb = HasCoefficient(b);
  if (ca || cb) {
    auto rest = [](const ExprNode* n) {
      if (HasCoefficient(n)) return ArgsOf(n, 1);
      if (n->op == kOpProduct) return ArgsOf(n, 0);
      return Factors(n);
    };
    if (const int r = CompareSequences(rest(a), rest(b), CasCompareForSort)) return r;
    if (CasGetCompareMode() == 0) return 0;
    if (ca && cb) return SortByValue(CasGetArg(a, 0), CasGetArg(b, 0));
    ExprNode* one = CasMakeOne();
    int r = 0;
    if (ca && b->op != kOpProduct) r = SortByValue(CasGetArg(a, 0), one);
    if (cb && a->op != kOpProduct) r = SortByValue(one, CasGetArg(b, 0));
    CasFreeTree(one);
    return r;
  }
  if (a->op == kOpProduct && b->op != kOpProduct && a->argc > 0) {
    if (const int r = CasCompareForSort(CasFirst(a), b)) return r;
  } else if (b->op == kOpProduct && a->op != kOpProduct && b->argc > 0) {
    if (const int r = CasCompareForSort(a, CasFirst(b))) return r;
  }

  const bool pa = a->op == kOpPower && a->argc == 2, pb = b->op == kOpPower && b->argc == 2;
  if (pa && pb) {
    if (const int r = CasCompareTrees(CasGetArg(a, 0), CasGetArg(b, 0))) return r;
    const ExprNode* ea = CasGetArg(a, 1);
    const ExprNode* eb = CasGetArg(b, 1);
    if (IsRealNumber(ea) && IsRealNumber(eb)) return ByValue(ea, eb);
    return CasCompareTrees(ea, eb);
  }
  if (pa || pb) {
    const ExprNode* power = pa ? a : b;
    const ExprNode* other = pa ? b : a;
    int r = CasCompareTrees(CasGetArg(power, 0), other);
    if (r == 0) r = ExponentNegativeOrProperFraction(CasGetArg(power, 1)) ? -1 : 1;
    return pa ? r : -r;
  }
  return CasCompareTrees(a, b);
}

int CasCompareIgnoringCoefficients(const ExprNode* a, const ExprNode* b) {
  // A product without a coefficient stands by its factors, as the rest of one with a coefficient does.
  auto strip = [](const ExprNode* n) {
    if (HasCoefficient(n)) return ArgsOf(n, 1);
    if (n->op == kOpProduct) return ArgsOf(n, 0);
    return Factors(n);
  };
  const Factors fa = strip(a), fb = strip(b);
  // A one-factor rest is compared as that factor, longer rests as a product's arguments.
  if (fa.size() == 1 && fb.size() == 1) return CasCompareTrees(fa[0], fb[0]);
  return CompareSequences(fa, fb, CasCompareTrees);
}

namespace {

bool IsNegationOf(const ExprNode* a, const ExprNode* b) {
  if (!IsNumber(a) || !IsNumber(b)) return false;
  ExprNode* negated = CasNegateNumber(CasCopyTree(b));
  const bool r = CasCompareTrees(a, negated) == 0;
  CasFreeTree(negated);
  return r;
}

bool EvenRootFraction(const ExprNode* e) {
  return e && e->op == kOpFraction && e->argc == 2 && CasGetArg(e, 1)->op == kOpInteger &&
         !BigIntTestBit(CasLeafBigInt(CasGetArg(e, 1)), 0);
}

int ByKind(const ExprNode* a, const ExprNode* b) {
  if (a->op == kOpProduct && b->op == kOpProduct) return CasCompareTrees(a, b);
  return CasCompareForSort(a, b);
}

}  // namespace

int CasCompareLikeFactors(ExprNode* a, ExprNode* b) {
  if (a == b) return 0;
  if (!a) return -1;
  if (!b) return 1;
  CasDepthGuard guard;
  const bool pa = a->op == kOpPower && a->argc == 2, pb = b->op == kOpPower && b->argc == 2;
  if (!pa && !pb) return ByKind(a, b);
  if (IsNumber(a) && pb && CasGetArg(b, 1)->op == kOpFraction) return -1;
  if (IsNumber(b) && pa && CasGetArg(a, 1)->op == kOpFraction) return 1;
  const ExprNode* baseA = pa ? CasGetArg(a, 0) : a;
  const ExprNode* baseB = pb ? CasGetArg(b, 0) : b;
  const ExprNode* expA = pa ? CasGetArg(a, 1) : nullptr;
  const ExprNode* expB = pb ? CasGetArg(b, 1) : nullptr;
  const bool numericExponents = (!expA || IsNumber(expA)) && (!expB || IsNumber(expB));
  const int bases = numericExponents ? CasCompareIgnoringCoefficients(baseA, baseB) : CasCompareTrees(baseA, baseB);
  if (!CasGetComplexAllowed()) {
    const bool sameExponent = (!expA && !expB) || (expA && expB && CasCompareTrees(expA, expB) == 0);
    if (bases != 0 || !sameExponent) {
      if (CasHasNegativeSign(baseA) && EvenRootFraction(expA)) return -1;
      if (CasHasNegativeSign(baseB) && EvenRootFraction(expB)) return 1;
    } else {
      return 0;
    }
  }
  if (bases != 0 && pa && pb) {
    const bool sameExponent = CasCompareTrees(expA, expB) == 0 || IsNegationOf(expA, expB);
    if (!sameExponent) {
      int r;
      if (baseA->op == kOpPower) {
        r = CasCompareTrees(baseA, b);
        if (r == 0) b->op = kOpMarkedFactor;
      } else if (baseB->op == kOpPower) {
        r = CasCompareTrees(a, baseB);
        if (r == 0) a->op = kOpMarkedFactor;
      } else {
        r = CasCompareTrees(baseA, baseB);
        if (r == 0) b->op = kOpMarkedFactor;
      }
      return r;
    }
    if ((IsRealNumber(baseA) && CasNumberSign(baseA) >= 0) || (IsRealNumber(baseB) && CasNumberSign(baseB) >= 0))
      return 0;
    return ByKind(a, b);
  }
  return bases;
}

ExprCell* CasInsertSorted(ExprCell* cell, ExprCell* chain, int dir, CasTreeOrder cmp) {
  const ExprNode* t = CasCellArg(cell);
  ExprCell* prev = nullptr;
  ExprCell* e = chain;
  while (e && cmp(t, CasCellArg(e)) == dir) {
    prev = e;
    e = CasCellNext(e);
  }
  cell->next = CasRefOf(e);
  if (!prev) return cell;
  prev->next = CasRefOf(cell);
  return chain;
}

namespace {

// Below this many arguments the insertion sort runs; above, a merge sort that
// gives the same order in n·log n comparisons instead of n².
constexpr int kInsertionSortLimit = 16;

// The order the insertion sort makes: each argument, in order of arrival,
// goes in front of the first one it is not after (cmp(t, e) != dir), so equal
// arguments end in reverse order of arrival. A stable merge of the reversed
// arrivals in which a newer argument stays in front unless it is after the
// older one gives exactly that order.
void MergeSortArgs(ExprNode* node, int dir, CasTreeOrder cmp) {
  std::vector<CasRef*> slots;
  CasForEachArgSlot(node, [&](CasRef& slot) { slots.push_back(&slot); });
  std::vector<const ExprNode*> items;
  items.reserve(slots.size());
  for (auto it = slots.rbegin(); it != slots.rend(); ++it) items.push_back(CasPtr<ExprNode>(**it));
  std::vector<const ExprNode*> merged(items.size());
  for (size_t width = 1; width < items.size(); width *= 2) {
    for (size_t lo = 0; lo < items.size(); lo += 2 * width) {
      const size_t mid = std::min(lo + width, items.size()), hi = std::min(lo + 2 * width, items.size());
      size_t l = lo, r = mid, out = lo;
      while (l < mid && r < hi) merged[out++] = cmp(items[l], items[r]) == dir ? items[r++] : items[l++];
      while (l < mid) merged[out++] = items[l++];
      while (r < hi) merged[out++] = items[r++];
    }
    items.swap(merged);
  }
  for (size_t i = 0; i < slots.size(); ++i) *slots[i] = CasRefOf(const_cast<ExprNode*>(items[i]));
}

}  // namespace

void CasSortArgs(ExprNode* node, int dir, CasTreeOrder cmp) {
  if (!node || node->op < kOpFraction || node->argc < 2) return;
  if (node->argc > kInsertionSortLimit) {
    MergeSortArgs(node, dir, cmp);
    return;
  }
  // The first argument gets a cell of its own for the sort; one cell is left
  // over afterwards and freed.
  auto* head = static_cast<ExprCell*>(CasAlloc(sizeof(ExprCell)));
  head->arg = node->first;
  head->next = 0;
  ExprCell* chain = head;
  for (ExprCell* c = CasRest(node); c;) {
    ExprCell* next = CasCellNext(c);
    chain = CasInsertSorted(c, chain, dir, cmp);
    c = next;
  }
  node->first = chain->arg;
  node->rest = chain->next;
  CasFree(chain);
}

namespace {

bool IsLessOrGreaterEqual(const ExprNode* n) { return n->op == kOpLessEqual || n->op == kOpGreaterEqual; }

bool SameSides(const ExprNode* a, const ExprNode* b) {
  return a->argc == 2 && b->argc == 2 && CasTreesEqual(CasGetArg(a, 0), CasGetArg(b, 0)) &&
         CasTreesEqual(CasGetArg(a, 1), CasGetArg(b, 1));
}

bool HoldsComplex(const ExprNode* t);

int CompareForMerge(const ExprNode* e, const ExprNode* t) {
  if (e->op == kOpEqual && t->op == kOpEqual && e->argc == 2 && t->argc == 2 &&
      CasTreesEqual(CasGetArg(e, 0), CasGetArg(t, 0))) {
    const bool ce = HoldsComplex(CasGetArg(e, 1)), ct = HoldsComplex(CasGetArg(t, 1));
    if (ce != ct) return ce ? 1 : -1;
    const int r = CasCompareForSort(CasGetArg(e, 1), CasGetArg(t, 1));
    if (r != 0) return r;
    return CasTreesEqual(e, t) ? 0 : CasCompareTrees(e, t);
  }
  return CasCompareTrees(e, t);
}

bool HoldsComplex(const ExprNode* t) {
  CasWalkStack<const ExprNode*> pending(t);
  while (!pending.empty()) {
    const ExprNode* n = pending.back();
    pending.pop_back();
    if (!n) continue;
    if (n->op == kOpComplex || n->op == kOpImaginary) return true;
    if (n->op <= kOpString) continue;
    for (int i = 0; i < n->argc; ++i) pending.push_back(CasGetArg(n, i));
  }
  return false;
}

}  // namespace

void CasMergeTerm(ExprNode* list, ExprNode* t) {
  for (int i = 0; i < list->argc; ++i) {
    const ExprNode* e = CasGetArg(list, i);
    const int r = CompareForMerge(e, t);
    if (r == 0) {
      CasFreeTree(t);
      return;
    }
    if (r > 0) {
      for (int k = 0; k < list->argc; ++k) {
        const ExprNode* other = CasGetArg(list, k);
        if (CasTreesEqual(other, t) || (t->op == kOpEqual && IsLessOrGreaterEqual(other) && SameSides(other, t))) {
          CasFreeTree(t);
          return;
        }
      }
      if (i == 0) {
        CasPrependArg(list, t);
        return;
      }
      // Element i - 1 is the first argument (no cell) or sits in cell i - 2.
      ExprCell* before = nullptr;
      if (i >= 2) {
        before = CasRest(list);
        for (int k = 2; k < i; ++k) before = CasCellNext(before);
      }
      CasInsertArgAfter(list, before, t);
      return;
    }
  }
  CasAppendArg(list, t);
}

bool CasSortedContains(const ExprNode* list, const ExprNode* t) {
  for (int i = 0; list && i < list->argc; ++i) {
    const int r = CasCompareTrees(CasGetArg(list, i), t);
    if (r == 0) return true;
    if (r > 0) return false;
  }
  return false;
}

ExprNode* CasFirstCommonElement(const ExprNode* list1, const ExprNode* list2) {
  for (int i = 0; list1 && i < list1->argc; ++i)
    if (CasSortedContains(list2, CasGetArg(list1, i))) return CasCopyTree(CasGetArg(list1, i));
  return nullptr;
}

ExprNode* CasIntersectSorted(ExprNode* list1, ExprNode* list2) {
  if (list1->argc == 0) {
    CasFreeTree(list2);
    return list1;
  }
  if (list2->argc == 0) {
    CasFreeTree(list1);
    return list2;
  }
  ExprNode* out = CasNewNode(kOpList, 0);
  for (int i = 0; i < list1->argc; ++i)
    if (CasSortedContains(list2, CasGetArg(list1, i))) CasAppendArg(out, CasCopyTree(CasGetArg(list1, i)));
  CasFreeTree(list1);
  CasFreeTree(list2);
  return out;
}

ExprNode* CasTruncateAfter(ExprNode* list, ExprNode* t) {
  int keep = 0;
  while (keep < list->argc && CasCompareTrees(CasGetArg(list, keep), t) <= 0) ++keep;
  CasFreeTree(t);
  ExprNode* out = CasListPrefix(list, keep);
  CasFreeTree(list);
  return out;
}
