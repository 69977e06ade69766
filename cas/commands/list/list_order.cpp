// Order statistics of lists: median, the quartiles and percentile, of a list
// alone or of a value list with a frequency list. Results stay exact: an
// element, or the midpoint or weighted mean of two neighbours.
//
// Frequencies and their totals are 16-bit counts, as every count the list
// commands take: a larger one raises 15. The frequency forms of median and
// percentile drop zero-frequency pairs before they take a neighbour, so an
// empty group never supplies a value.
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/reeval.h"
#include "cas/commands/list/list_commands.h"
#include "cas/commands/list/list_helpers.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "storage/setup_flags.h"

namespace {

constexpr int kOpMedian = 101;
constexpr int kOpSortA = 111;
// Set-up flag 34: quartiles taken on the data rather than as medians of halves.
constexpr int kQuartilesOnDataFlag = 34;

bool QuartilesOnData() { return StupGetFlag(kQuartilesOnDataFlag) != 0; }

// (a + b) / 2 (both consumed); in Assist mode the division stays as written.
ExprNode* Midpoint(ExprNode* a, ExprNode* b) {
  if (CasGetAssistMode())
    return CasMakeBinaryPlain(kOpDivide, CasReevaluateTree(CasMakeBinaryPlain(kOpSum, a, b)), CasMakeTwo());
  return CasDiv(CasAdd(a, b), CasMakeTwo());
}

// a·(100-r)/100 + b·r/100 (both consumed); r = 0 gives a.
ExprNode* Interpolate(ExprNode* a, ExprNode* b, int r) {
  if (r == 0) {
    CasFreeTree(b);
    return CasMul(a, CasMakeOne());
  }
  ExprNode* low = CasMul(a, CasDiv(CasIntegerFromShort(static_cast<int16_t>(100 - r)), CasIntegerFromShort(100)));
  ExprNode* high = CasMul(b, CasDiv(CasIntegerFromShort(static_cast<int16_t>(r)), CasIntegerFromShort(100)));
  return CasAdd(low, high);
}

ExprNode* CopyArg(const std::vector<ExprNode*>& items, size_t i) { return CasCopyTree(items[i]); }

// A frequency as a 16-bit count: a non-negative integer leaf (false otherwise);
// above 32767 raises 15.
bool FrequencyValue(const ExprNode* f, int32_t* value) {
  if (f->op != kOpInteger || CasNumberSign(f) < 0) return false;
  *value = CasNodeToSmallInt(f);
  return true;
}

// Every frequency read; false at the first that is no non-negative integer.
// A total above 32767 raises 15.
bool ReadFrequencies(const ExprNode* freqs, std::vector<int32_t>* out, int32_t* total) {
  *total = 0;
  out->clear();
  for (ExprNode* f : CasArgVector(freqs)) {
    int32_t v = 0;
    if (!FrequencyValue(f, &v)) return false;
    out->push_back(v);
    *total += v;
    if (*total > 32767) CasThrow(kCasOverflow);
  }
  return true;
}

// The value of the first group whose cumulative frequency exceeds t.
ExprNode* GroupAt(const std::vector<ExprNode*>& values, const std::vector<int32_t>& f, int32_t t) {
  int32_t cum = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    cum += f[i];
    if (cum > t) return CopyArg(values, i);
  }
  return CasMakeUndefined();
}

// One value with its frequency: the value, or for frequency 0 Undefined when
// the value has a numeric approximation (error 16 otherwise).
ExprNode* SingleValue(ExprNode* values, ExprNode* freqs) {
  freqs = CasDecimalsToFractions(freqs);
  int32_t f0 = 0;
  if (!FrequencyValue(CasFirst(freqs), &f0)) return CasErrorFree2(values, freqs, kCasDomain);
  CasFreeTree(freqs);
  if (f0 > 0) return CasTakeFirstArg(values);
  ExprNode* a = CasApprox(CasCopyTree(CasFirst(values)));
  CasFreeTree(values);
  const bool numeric = a && (a->op == kOpDecimal || a->op == kOpInfinity || a->op == kOpError ||
                             a->op == kOpUndefinedName);
  CasFreeTree(a);
  return numeric ? CasMakeUndefined() : CasMakeError(kCasDomain);
}

// The checks of the two-list forms: list arguments (43), equal lengths (9),
// every element plain (43). Returns the error node (node consumed) or null.
ExprNode* CheckPair(ExprNode* node, const ExprNode* values, const ExprNode* freqs, bool allFreqsPlain) {
  if (!CasIsListArg(values) || !CasIsListArg(freqs)) return CasFailWithError(node, kCasWrongType);
  if (values->argc != freqs->argc) return CasFailWithError(node, kCasDimension);
  if (!CasAllPlain(values)) return CasFailWithError(node, kCasWrongType);
  if (allFreqsPlain ? !CasAllPlain(freqs) : !CasIsPlainElement(CasFirst(freqs)))
    return CasFailWithError(node, kCasWrongType);
  return nullptr;
}

// The common start: the complex guard, then the argument count.
ExprNode* CommonStart(ExprNode* node, int least, int most) {
  if (ExprNode* refused = CasComplexGuard(node)) return refused;
  if (node->argc < least || node->argc > most) return CasFailWithError(node, kCasArgCount);
  return nullptr;
}

// The list argument sorted through sortA (the node becomes the sortA node).
// Null with *result set when the sort failed.
ExprNode* SortedList(ExprNode* node, ExprNode** result) {
  node->op = kOpSortA;
  ExprNode* sorted = CasSortA(node);
  if (sorted->op != kOpList) {
    *result = sorted;
    return nullptr;
  }
  return sorted;
}

// Takes the two lists off a command node (freed) in *values and *freqs.
void TakePair(ExprNode* node, ExprNode** values, ExprNode** freqs) {
  *values = CasPopFirstArg(node);
  *freqs = CasPopFirstArg(node);
  CasFreeTree(node);
}

}  // namespace

ExprNode* CasWeightedMedian(const ExprNode* values, const ExprNode* freqs, int16_t* groups) {
  *groups = 0;
  std::vector<int32_t> f;
  int32_t total = 0;
  if (!ReadFrequencies(freqs, &f, &total)) return CasMakeError(kCasDomain);
  if (total == 0) return CasMakeUndefined();
  const std::vector<ExprNode*> v = CasArgVector(values);
  // Twice the remainder R = N/2 - cum(i), so that N/2 stays an integer.
  int32_t twiceR = total;
  for (size_t i = 0; i < f.size(); ++i) {
    twiceR -= 2 * f[i];
    *groups = static_cast<int16_t>(i + 1);
    if (twiceR < 0) return CopyArg(v, i);
    if (twiceR == 0) {
      // The next group holding an observation supplies the upper neighbour.
      size_t next = i + 1;
      while (next < f.size() && f[next] == 0) ++next;
      if (next >= v.size()) return CopyArg(v, i);
      return Midpoint(CopyArg(v, i), CopyArg(v, next));
    }
  }
  return CasMakeUndefined();
}

void CasLowerHalfFrequencies(ExprNode** values, ExprNode** freqs, int16_t groups, int lower) {
  if (!lower) return;
  std::vector<int32_t> f;
  int32_t total = 0;
  if (!ReadFrequencies(*freqs, &f, &total) || total == 1) return;
  const int32_t half = total / 2;
  std::vector<ExprNode*> v = CasTakeArgs(*values);
  std::vector<ExprNode*> c = CasTakeArgs(*freqs);
  std::vector<ExprNode*> keptValues, keptFreqs;
  int32_t kept = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    if (static_cast<int>(i) >= groups) {
      CasFreeTree(v[i]);
      CasFreeTree(c[i]);
      continue;
    }
    kept += f[i];
    keptValues.push_back(v[i]);
    if (static_cast<int>(i) == groups - 1 && kept > half) {
      CasFreeTree(c[i]);
      c[i] = CasIntegerFromShort(static_cast<int16_t>(f[i] - (kept - half)));
    }
    keptFreqs.push_back(c[i]);
  }
  CasSetArgs(*values, keptValues);
  CasSetArgs(*freqs, keptFreqs);
  CasDropZeroFrequencies(values, freqs);
}

ExprNode* CasMedian(ExprNode* node) {
  if (ExprNode* refused = CommonStart(node, 1, 2)) return refused;
  if (node->argc == 1) {
    if (!CasIsListArg(CasFirst(node))) return CasFailWithError(node, kCasWrongType);
    ExprNode* failed = nullptr;
    ExprNode* sorted = SortedList(node, &failed);
    if (!sorted) return failed;
    const std::vector<ExprNode*> x = CasArgVector(sorted);
    const size_t n = x.size();
    ExprNode* result = n % 2 ? CopyArg(x, (n - 1) / 2) : Midpoint(CopyArg(x, n / 2 - 1), CopyArg(x, n / 2));
    CasFreeTree(sorted);
    return result;
  }
  if (ExprNode* refused = CheckPair(node, CasFirst(node), CasGetArg(node, 1), true)) return refused;
  ExprNode *values, *freqs;
  TakePair(node, &values, &freqs);
  CasSortByKey(&values, &freqs);
  if (values->op != kOpList) {
    CasFreeTree(freqs);
    return values;
  }
  freqs = CasDecimalsToFractions(freqs);
  std::vector<int32_t> f;
  int32_t total = 0;
  if (!ReadFrequencies(freqs, &f, &total)) return CasErrorFree2(values, freqs, kCasDomain);
  CasDropZeroFrequencies(&values, &freqs);
  int16_t groups = 0;
  ExprNode* result = CasWeightedMedian(values, freqs, &groups);
  CasFreeTree(values);
  CasFreeTree(freqs);
  return result;
}

namespace {

// Q1 or Q3 of one sorted list.
ExprNode* QuartileOfSorted(const std::vector<ExprNode*>& x, bool upper) {
  const size_t n = x.size();
  if (n == 1) return CopyArg(x, 0);
  const size_t h = n / 2;
  const size_t m = n + n % 2;
  if (h % 2 == 0 && QuartilesOnData()) {
    const size_t k = upper ? (3 * n + 3) / 4 : (n + 3) / 4;
    return CopyArg(x, k - 1);
  }
  const size_t offset = upper ? m / 2 : 0;
  if (h % 2) return CopyArg(x, h / 2 + offset);
  return Midpoint(CopyArg(x, h / 2 + offset - 1), CopyArg(x, h / 2 + offset));
}

ExprNode* QuartileOneList(ExprNode* node, bool upper) {
  if (!CasIsListArg(CasFirst(node))) return CasFailWithError(node, kCasWrongType);
  ExprNode* failed = nullptr;
  ExprNode* sorted = SortedList(node, &failed);
  if (!sorted) return failed;
  ExprNode* result = QuartileOfSorted(CasArgVector(sorted), upper);
  CasFreeTree(sorted);
  return result;
}

}  // namespace

ExprNode* CasQ1(ExprNode* node) {
  if (ExprNode* refused = CommonStart(node, 1, 2)) return refused;
  if (node->argc == 1) return QuartileOneList(node, false);
  if (ExprNode* refused = CheckPair(node, CasFirst(node), CasGetArg(node, 1), true)) return refused;
  ExprNode *values, *freqs;
  TakePair(node, &values, &freqs);
  if (values->argc == 1) return SingleValue(values, freqs);
  CasSortByKey(&values, &freqs);
  if (values->op != kOpList) {
    CasFreeTree(freqs);
    return values;
  }
  freqs = CasDecimalsToFractions(freqs);
  std::vector<int32_t> f;
  int32_t total = 0;
  if (!ReadFrequencies(freqs, &f, &total)) return CasErrorFree2(values, freqs, kCasDomain);
  if (QuartilesOnData()) {
    ExprNode* result = total == 0 ? CasMakeUndefined() : GroupAt(CasArgVector(values), f, (total + 3) / 4 - 1);
    CasFreeTree(values);
    CasFreeTree(freqs);
    return result;
  }
  int16_t groups = 0;
  ExprNode* median = CasWeightedMedian(values, freqs, &groups);
  if (median->op == kOpUndefinedName || median->op == kOpError) {
    CasFreeTree(values);
    CasFreeTree(freqs);
    return median;
  }
  CasFreeTree(median);
  CasLowerHalfFrequencies(&values, &freqs, groups, 1);
  return CasMedian(CasMakeBinary(kOpMedian, values, freqs));
}

ExprNode* CasQ3(ExprNode* node) {
  if (ExprNode* refused = CommonStart(node, 1, 2)) return refused;
  if (node->argc == 1) return QuartileOneList(node, true);
  if (ExprNode* refused = CheckPair(node, CasFirst(node), CasGetArg(node, 1), false)) return refused;
  ExprNode *values, *freqs;
  TakePair(node, &values, &freqs);
  freqs = CasDecimalsToFractions(freqs);
  for (ExprNode* f : CasArgVector(freqs))
    if (!CasIsPlainElement(f)) return CasErrorFree2(values, freqs, kCasWrongType);
  std::vector<int32_t> f;
  int32_t total = 0;
  if (!ReadFrequencies(freqs, &f, &total)) return CasErrorFree2(values, freqs, kCasDomain);
  CasSortByKey(&values, &freqs);
  if (values->op != kOpList) {
    CasFreeTree(freqs);
    return values;
  }
  // Zero-frequency pairs go before the positions are taken; one is kept when all are zero.
  while (freqs->argc > 1 && CasIsZero(CasFirst(freqs))) {
    CasRemoveFirstArg(values);
    CasRemoveFirstArg(freqs);
  }
  if (freqs->argc > 1) CasDropZeroFrequencies(&values, &freqs);
  if (values->argc == 1) return SingleValue(values, freqs);
  ReadFrequencies(freqs, &f, &total);
  const std::vector<ExprNode*> v = CasArgVector(values);
  ExprNode* result = nullptr;
  if (QuartilesOnData()) {
    result = GroupAt(v, f, (3 * total + 3) / 4 - 1);
  } else {
    const int32_t h = total / 2;
    const int32_t m = total + total % 2;
    const int32_t t = h / 2 + m / 2;
    if (h % 2) {
      result = GroupAt(v, f, t);
    } else {
      int32_t cum = 0;
      for (size_t i = 0; i < f.size() && !result; ++i) {
        cum += f[i];
        if (cum == t && i + 1 < v.size())
          result = Midpoint(CopyArg(v, i), CopyArg(v, i + 1));
        else if (cum >= t)
          result = CopyArg(v, i);
      }
      if (!result) result = CasMakeUndefined();
    }
  }
  CasFreeTree(values);
  CasFreeTree(freqs);
  return result;
}

ExprNode* CasPercentile(ExprNode* node) {
  if (ExprNode* refused = CommonStart(node, 2, 3)) return refused;
  const int pAt = node->argc - 1;
  if (!CasArgIsInteger(node, pAt)) return CasFailWithError(node, kCasWrongType);
  if (node->argc == 2 && !CasIsListArg(CasFirst(node))) return CasFailWithError(node, kCasWrongType);
  const ExprNode* p = CasGetArg(node, pAt);
  ExprNode* hundred = CasIntegerFromShort(100);
  ExprNode* zero = CasMakeZero();
  const bool inRange = CasCompareNumbers(p, zero) != 2 && CasCompareNumbers(p, hundred) != 1;
  CasFreeTree(hundred);
  CasFreeTree(zero);
  if (node->argc == 2) {
    if (!inRange) return CasFailWithError(node, kCasDomain);
    const int32_t pct = CasNodeToSmallInt(p);
    if (CasFirst(node)->argc == 1) {
      ExprNode* only = CasCopyTree(CasFirst(CasFirst(node)));
      CasFreeTree(node);
      return only;
    }
    ExprNode* failed = nullptr;
    ExprNode* sorted = SortedList(node, &failed);
    if (!sorted) return failed;
    const std::vector<ExprNode*> x = CasArgVector(sorted);
    const int32_t scaled = pct * static_cast<int32_t>(x.size() - 1);
    const int32_t g = scaled / 100;
    const int32_t r = scaled - 100 * g;
    ExprNode* result = r == 0 ? Interpolate(CopyArg(x, g), CasMakeZero(), 0)
                              : Interpolate(CopyArg(x, g), CopyArg(x, g + 1), r);
    CasFreeTree(sorted);
    return result;
  }
  const int32_t pct = inRange ? CasNodeToSmallInt(p) : -1;
  CasRemoveArgAt(node, 2);
  ExprNode* values = CasFirst(node);
  ExprNode* freqs = CasGetArg(node, 1);
  if (!CasIsListArg(values) || !CasIsListArg(freqs)) return CasFailWithError(node, kCasWrongType);
  if (values->argc != freqs->argc) return CasFailWithError(node, kCasDimension);
  if (!inRange) return CasFailWithError(node, kCasDomain);
  if (ExprNode* refused = CheckPair(node, values, freqs, true)) return refused;
  TakePair(node, &values, &freqs);
  freqs = CasDecimalsToFractions(freqs);
  std::vector<int32_t> f;
  int32_t total = 0;
  if (!ReadFrequencies(freqs, &f, &total)) return CasErrorFree2(values, freqs, kCasDomain);
  if (values->argc == 1) return SingleValue(values, freqs);
  CasSortByKey(&values, &freqs);
  if (values->op != kOpList) {
    CasFreeTree(freqs);
    return values;
  }
  CasDropZeroFrequencies(&values, &freqs);
  if (values->argc == 0) {
    CasFreeTree(values);
    CasFreeTree(freqs);
    return CasMakeUndefined();
  }
  ReadFrequencies(freqs, &f, &total);
  const std::vector<ExprNode*> v = CasArgVector(values);
  const int32_t scaled = pct * (total - 1);
  const int32_t g = scaled / 100;
  const int32_t r = scaled - 100 * g;
  const int32_t k = g + 1;  // the 1-based position of the lower observation
  ExprNode* result = nullptr;
  int32_t cum = 0;
  for (size_t i = 0; i < f.size() && !result; ++i) {
    cum += f[i];
    if (cum > k)
      result = CopyArg(v, i);
    else if (cum == k)
      result = r == 0 || i + 1 >= v.size() ? CopyArg(v, i) : Interpolate(CopyArg(v, i), CopyArg(v, i + 1), r);
  }
  CasFreeTree(values);
  CasFreeTree(freqs);
  return result ? result : CasMakeUndefined();
}
