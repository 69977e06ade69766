// Shared routines of the list commands. The sorts and the merging give the
// outcome of the handheld's restarting scans in O(n log n) comparisons, so
// that a list of thousands of elements sorts in time that grows with n log n.
#include "cas/commands/list/list_helpers.h"

#include <algorithm>

#include "cas/algebra/arith.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "numtext/decimal_backend.h"

namespace {

// How often a long pass polls the break test.
constexpr size_t kBreakPollStride = 1024;

void PollBreak(size_t i) {
  if (i % kBreakPollStride == 0) CasCheckBreak();
}

ExprCell* NewCell(ExprNode* arg, ExprCell* next) {
  auto* cell = static_cast<ExprCell*>(CasAlloc(sizeof(ExprCell)));
  cell->arg = CasRefOf(arg);
  cell->next = CasRefOf(next);
  return cell;
}

// The cell holding argument n (n >= 1).
ExprCell* CellOf(const ExprNode* node, int n) {
  ExprCell* c = CasRest(node);
  for (int i = 1; i < n && c; ++i) c = CasCellNext(c);
  return c;
}

bool IsUndefinedResult(const ExprNode* t) {
  return CasIsUnsignedInfinity(t) || t->op == kOpError || t->op == kOpUndefinedName;
}

// Order classes of an approximation: minus infinity, a number, plus infinity.
int Rank(const ExprNode* a) {
  if (CasIsMinusInfinity(a)) return 0;
  if (CasIsPlusInfinity(a)) return 2;
  return 1;
}

// True when approximation later belongs strictly before approximation earlier
// in ascending order: a larger number, or the infinity rules.
bool AscendingBefore(const ExprNode* earlier, const ExprNode* later) {
  const int re = Rank(earlier), rl = Rank(later);
  if (re != rl) return rl < re;
  if (re != 1) return false;
  return CasCompareNumbers(earlier, later) == 1;
}

bool DescendingBefore(const ExprNode* earlier, const ExprNode* later) {
  const int re = Rank(earlier), rl = Rank(later);
  if (re != rl) return rl > re;
  if (re != 1) return false;
  return CasCompareNumbers(earlier, later) == 2;
}

// The first scan's test: element i (exact li, approximation ai) belongs before
// the front element (l0, a0). Exact values compare first; the approximations
// decide what the exact comparison cannot.
bool FrontBefore(const ExprNode* l0, const ExprNode* a0, const ExprNode* li, const ExprNode* ai, bool ascending) {
  const int wrongSide = ascending ? 1 : 2;
  const int code = CasCompareNumeric(l0, li);
  if (code == wrongSide) return true;
  if (code == 3 && CasIsRealNumber(a0) && CasIsRealNumber(ai) && CasCompareNumbers(a0, ai) == wrongSide) return true;
  const bool a0Inf = a0->op == kOpInfinity;
  if (ascending) {
    if (a0Inf && CasIsPlusInfinity(a0) && !CasIsPlusInfinity(ai)) return true;
    if (!a0Inf && CasIsMinusInfinity(ai)) return true;
  } else {
    if (a0Inf && CasIsMinusInfinity(a0) && !CasIsMinusInfinity(ai)) return true;
    if (!a0Inf && CasIsPlusInfinity(ai)) return true;
  }
  return false;
}

// The order of the first scan: the chain of successively smaller elements, the
// last found first, then the first element, then the others as they came.
template <class Before>
std::vector<size_t> FrontChainOrder(size_t n, Before before) {
  std::vector<size_t> chain;
  size_t front = 0;
  for (size_t i = 1; i < n; ++i) {
    PollBreak(i);
    if (before(front, i)) {
      chain.push_back(i);
      front = i;
    }
  }
  std::vector<size_t> order(chain.rbegin(), chain.rend());
  order.push_back(0);
  size_t next = 0;
  for (size_t i = 1; i < n; ++i) {
    if (next < chain.size() && chain[next] == i) {
      ++next;
      continue;
    }
    order.push_back(i);
  }
  return order;
}

template <class T>
std::vector<T> Permute(const std::vector<T>& items, const std::vector<size_t>& order) {
  std::vector<T> out;
  out.reserve(order.size());
  for (size_t i : order) out.push_back(items[i]);
  return out;
}

ExprNode* SortCore(ExprNode* list, ExprNode* approx, bool ascending) {
  std::vector<ExprNode*> values = CasTakeArgs(list);
  std::vector<ExprNode*> keys = CasTakeArgs(approx);
  CasFreeTree(approx);
  const size_t n = std::min(values.size(), keys.size());
  if (n > 1) {
    CasCheckBreak();
    std::vector<size_t> order = FrontChainOrder(n, [&](size_t front, size_t i) {
      return FrontBefore(values[front], keys[front], values[i], keys[i], ascending);
    });
    CasCheckBreak();
    size_t polls = 0;
    std::stable_sort(order.begin() + 1, order.end(), [&](size_t x, size_t y) {
      PollBreak(++polls);
      return ascending ? AscendingBefore(keys[y], keys[x]) : DescendingBefore(keys[y], keys[x]);
    });
    values = Permute(values, order);
  }
  for (ExprNode* k : keys) CasFreeTree(k);
  CasSetArgs(list, values);
  return list;
}

// The order of the paired sort. Only two number keys compare, so elements
// whose keys are infinities never move for their own key; the numbers come
// out sorted stably, and an infinity ends after exactly the numbers that stood
// before it and those after it that are strictly smaller than the largest of
// them: the outcome of the restarting scans, which pull each smaller number
// ahead of everything between.
std::vector<size_t> KeyOrder(const std::vector<ExprNode*>& keys) {
  const size_t n = keys.size();
  std::vector<size_t> numbers;
  for (size_t i = 0; i < n; ++i)
    if (CasIsRealNumber(keys[i])) numbers.push_back(i);
  std::stable_sort(numbers.begin(), numbers.end(),
                   [&](size_t x, size_t y) { return CasCompareNumbers(keys[x], keys[y]) == 2; });
  std::vector<size_t> rankOf(n, 0);
  for (size_t r = 0; r < numbers.size(); ++r) rankOf[numbers[r]] = r;
  std::vector<size_t> order;
  order.reserve(n);
  size_t placed = 0;    // numbers already written out
  size_t before = 0;    // numbers an infinity met so far must follow
  bool haveMax = false;
  size_t maxAt = 0;     // the last occurrence of the largest number so far
  for (size_t i = 0; i < n; ++i) {
    if (CasIsRealNumber(keys[i])) {
      if (!haveMax || CasCompareNumbers(keys[i], keys[maxAt]) != 2) maxAt = i, haveMax = true;
      before = rankOf[maxAt] + 1;
      continue;
    }
    while (placed < before) order.push_back(numbers[placed++]);
    order.push_back(i);
  }
  while (placed < numbers.size()) order.push_back(numbers[placed++]);
  return order;
}

bool ValuesEqual(const ExprNode* a, const ExprNode* b) {
  if (CasIsRealNumber(a) && CasIsRealNumber(b)) return CasCompareNumbers(a, b) == 0;
  ExprNode* d = CasSub(CasCopyTree(a), CasCopyTree(b));
  const bool zero = CasIsZero(d);
  CasFreeTree(d);
  return zero;
}

}  // namespace

// --- Argument editing ---

ExprNode* CasSetArg(ExprNode* node, ExprNode* tree, int16_t n) {
  if (n < 0 || n >= node->argc) {
    CasFreeTree(tree);
    return node;
  }
  CasFreeTree(CasGetArg(node, n));
  CasSetArgAt(node, n, tree);
  return node;
}

ExprNode* CasRemoveArgAt(ExprNode* node, int16_t n) {
  if (n < 0 || n >= node->argc) return node;
  if (n == 0) {
    CasRemoveFirstArg(node);
    return node;
  }
  ExprCell* cell = CellOf(node, n);
  ExprCell* prev = n == 1 ? nullptr : CellOf(node, n - 1);
  if (prev)
    prev->next = cell->next;
  else
    node->rest = cell->next;
  CasFreeTree(CasCellArg(cell));
  CasFree(cell);
  --node->argc;
  return node;
}

ExprNode* CasInsertArgAt(ExprNode* node, ExprNode* tree, int16_t n) {
  if (n <= 0 || node->argc <= 0) {
    CasPrependArg(node, tree);
  } else if (n >= node->argc) {
    CasAppendArg(node, tree);
  } else {
    CasInsertArgAfter(node, n == 1 ? nullptr : CellOf(node, n - 1), tree);
  }
  return node;
}

ExprNode* CasDropLastArg(ExprNode* node) {
  if (node->argc > 0) CasFreeTree(CasPopLastArg(node));
  return node;
}

// --- Whole argument chains ---

std::vector<ExprNode*> CasTakeArgs(ExprNode* node) {
  std::vector<ExprNode*> args = CasArgVector(node);
  for (ExprCell* c = CasRest(node); c;) {
    ExprCell* next = CasCellNext(c);
    CasFree(c);
    c = next;
  }
  node->first = 0;
  node->rest = 0;
  node->argc = 0;
  return args;
}

void CasSetArgs(ExprNode* node, const std::vector<ExprNode*>& args) {
  if (args.empty()) return;
  if (args.size() > 32767) CasThrow(kCasMemory);
  ExprCell* chain = nullptr;
  for (size_t i = args.size() - 1; i >= 1; --i) chain = NewCell(args[i], chain);
  node->first = CasRefOf(args[0]);
  node->rest = CasRefOf(chain);
  node->argc = static_cast<int16_t>(args.size());
}

ExprNode* CasNodeOfArgs(int op, const std::vector<ExprNode*>& args) {
  ExprNode* node = CasNewNode(op, 0);
  CasSetArgs(node, args);
  return node;
}

ExprNode* CasFoldRationals(const std::vector<ExprNode*>& terms, bool product) {
  if (terms.empty()) return nullptr;
  for (ExprNode* t : terms)
    if (!CasIsRationalNumber(t)) return nullptr;
  ExprNode* total = terms[0];
  for (size_t i = 1; i < terms.size(); ++i) {
    PollBreak(i);
    total = product ? CasMulNumbers(total, terms[i]) : CasAddNumbers(total, terms[i]);
  }
  return total;
}

ExprNode* CasMakeUndefined() {
  ExprNode* u = CasNewNode(kOpUndefinedName, 0);
  u->flags = kNodeEvaluated;
  return u;
}

// --- Approximations ---

ExprNode* CasApproxList(ExprNode* list) {
  BcdBackendScope handheld;
  std::vector<ExprNode*> approx;
  approx.reserve(list->argc > 0 ? static_cast<size_t>(list->argc) : 0);
  auto freeBuilt = [&] {
    for (ExprNode* a : approx) CasFreeTree(a);
  };
  for (ExprNode* element : CasArgVector(list)) {
    ExprNode* a = CasApprox(CasCopyTree(element));
    if (!a || IsUndefinedResult(a)) {
      CasFreeTree(a);
      freeBuilt();
      CasFreeTree(list);
      return CasMakeUndefined();
    }
    if (a->op != kOpDecimal && a->op != kOpInfinity) {
      freeBuilt();
      return CasErrorFree2(list, a, kCasDomain);
    }
    approx.push_back(a);
  }
  ExprNode* out = CasNodeOfArgs(kOpList, approx);
  out->flags = kNodeEvaluated | kNodeNumeric;
  return out;
}

// --- Two-value extrema ---

int CasCompareForExtremum(ExprNode* a, ExprNode* b) {
  ExprNode* d = CasApprox(CasSub(a, b));
  int result = 0;
  if (d && d->op == kOpDecimal)
    result = CasBcdIsZero(CasLeafDecimal(d)) || !CasIsNegativeNumber(d) ? 1 : -1;
  else if (d && CasIsPlusInfinity(d))
    result = 1;
  else if (d && CasIsMinusInfinity(d))
    result = -1;
  CasFreeTree(d);
  return result;
}

void CasNormalizeExtremumArgs(ExprNode** a, ExprNode** b) {
  for (ExprNode** slot : {a, b}) {
    if (*slot && IsUndefinedResult(*slot)) {
      CasFreeTree(*slot);
      *slot = CasMakeInfinity();
    }
  }
}

namespace {

ExprNode* Extremum2(ExprNode* a, ExprNode* b, bool maximum) {
  const int order = CasCompareForExtremum(CasCopyTree(a), CasCopyTree(b));
  CasNormalizeExtremumArgs(&a, &b);
  if (order == 0) {
    ExprNode* node = CasMakeBinary(maximum ? 99 : 102, a, b);
    node->flags |= kNodeEvaluated;
    return node;
  }
  const bool keepA = maximum ? order == 1 : order == -1;
  CasFreeTree(keepA ? b : a);
  return keepA ? a : b;
}

}  // namespace

ExprNode* CasMax2(ExprNode* a, ExprNode* b) { return Extremum2(a, b, true); }
ExprNode* CasMin2(ExprNode* a, ExprNode* b) { return Extremum2(a, b, false); }

// --- Sorts ---

ExprNode* CasSortAscendingCore(ExprNode* list, ExprNode* approx) { return SortCore(list, approx, true); }
ExprNode* CasSortDescendingCore(ExprNode* list, ExprNode* approx) { return SortCore(list, approx, false); }

void CasSortByKey(ExprNode** keys, ExprNode** companion) {
  ExprNode* approx = CasApproxList(*keys);
  if (approx->op != kOpList) {
    *keys = approx;
    return;
  }
  std::vector<ExprNode*> a = CasArgVector(approx);
  const std::vector<size_t> order = KeyOrder(a);
  CasFreeTree(approx);
  CasSetArgs(*keys, Permute(CasTakeArgs(*keys), order));
  if ((*companion)->argc == static_cast<int16_t>(order.size()))
    CasSetArgs(*companion, Permute(CasTakeArgs(*companion), order));
}

// --- Value and count lists ---

void CasMergeEqualValues(ExprNode** values, ExprNode** counts) {
  std::vector<ExprNode*> v = CasTakeArgs(*values);
  std::vector<ExprNode*> c = CasTakeArgs(*counts);
  const size_t n = std::min(v.size(), c.size());
  // groupOf[i]: the first occurrence of element i's value.
  std::vector<size_t> groupOf(n);
  for (size_t i = 0; i < n; ++i) groupOf[i] = i;
  // Number leaves group through one sort by value; any other element is
  // compared by difference with the first occurrence of every value.
  std::vector<size_t> numbers;
  for (size_t i = 0; i < n; ++i)
    if (CasIsRealNumber(v[i])) numbers.push_back(i);
  std::stable_sort(numbers.begin(), numbers.end(),
                   [&](size_t x, size_t y) { return CasCompareNumbers(v[x], v[y]) == 2; });
  for (size_t k = 1; k < numbers.size(); ++k) {
    PollBreak(k);
    if (CasCompareNumbers(v[numbers[k - 1]], v[numbers[k]]) == 0) groupOf[numbers[k]] = groupOf[numbers[k - 1]];
  }
  std::vector<size_t> firsts;
  for (size_t i = 0; i < n; ++i) {
    if (!CasIsRealNumber(v[i])) {
      PollBreak(i);
      for (size_t f : firsts) {
        if (ValuesEqual(v[f], v[i])) {
          groupOf[i] = f;
          break;
        }
      }
    } else if (groupOf[i] == i) {
      // A number that is the first of its value may still equal an earlier symbolic element.
      for (size_t f : firsts) {
        if (!CasIsRealNumber(v[f]) && ValuesEqual(v[f], v[i])) {
          groupOf[i] = f;
          break;
        }
      }
      if (groupOf[i] != i) {
        for (size_t j = i + 1; j < n; ++j)
          if (groupOf[j] == i) groupOf[j] = groupOf[i];
      }
    }
    if (groupOf[i] == i) firsts.push_back(i);
  }
  std::vector<ExprNode*> keptValues, keptCounts;
  std::vector<size_t> slot(n, 0);
  for (size_t i = 0; i < n; ++i) {
    if (groupOf[i] == i) {
      slot[i] = keptValues.size();
      keptValues.push_back(v[i]);
      keptCounts.push_back(c[i]);
    } else {
      ExprNode*& total = keptCounts[slot[groupOf[i]]];
      total = CasAdd(total, c[i]);
      CasFreeTree(v[i]);
    }
  }
  for (size_t i = n; i < v.size(); ++i) keptValues.push_back(v[i]);
  for (size_t i = n; i < c.size(); ++i) keptCounts.push_back(c[i]);
  CasSetArgs(*values, keptValues);
  CasSetArgs(*counts, keptCounts);
}

void CasDropZeroFrequencies(ExprNode** values, ExprNode** counts) {
  std::vector<ExprNode*> v = CasTakeArgs(*values);
  std::vector<ExprNode*> c = CasTakeArgs(*counts);
  std::vector<ExprNode*> keptValues, keptCounts;
  const size_t n = std::min(v.size(), c.size());
  for (size_t i = 0; i < n; ++i) {
    if (CasIsZero(c[i])) {
      CasFreeTree(v[i]);
      CasFreeTree(c[i]);
    } else {
      keptValues.push_back(v[i]);
      keptCounts.push_back(c[i]);
    }
  }
  for (size_t i = n; i < v.size(); ++i) CasFreeTree(v[i]);
  for (size_t i = n; i < c.size(); ++i) CasFreeTree(c[i]);
  CasSetArgs(*values, keptValues);
  CasSetArgs(*counts, keptCounts);
}

// --- Checks ---

bool CasIsListArg(const ExprNode* t) { return t && t->op == kOpList && t->argc >= 1 && !CasHasInvalidElement(t); }

bool CasIsPlainElement(const ExprNode* t) { return t && t->op != kOpList && !CasIsRelationResult(t); }

bool CasAllPlain(const ExprNode* list) {
  for (ExprNode* e : CasArgVector(list))
    if (!CasIsPlainElement(e)) return false;
  return true;
}

namespace {

bool IsTruthOrLogic(const ExprNode* n) {
  if (n->op == kOpTrue || n->op == kOpFalse || CasIsLogicOp(n)) return true;
  return n->op == kOpError && (CasIsErrorCode(n, kCasTrue) || CasIsErrorCode(n, kCasFalse));
}

}  // namespace

bool CasIsNonArithmetic(const ExprNode* t) {
  if (!t) return true;
  if (CasIsRelationResult(t) || t->op == kOpString || t->op == kOpList || t->op == kOpMatrix) return true;
  return IsTruthOrLogic(t) || CasAnyNode(t, IsTruthOrLogic);
}

ExprNode* CasComplexGuard(ExprNode* node) {
  if (CasGetComplexAllowed() == 0 && CasHasNonRealPart(node)) return CasFailWithError(node, kCasNonReal);
  return nullptr;
}
