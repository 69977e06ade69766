// Lists built from an expression (seq) and rearranged (subList, rotate,
// shift), polynomial values from coefficient lists, and the empty list.
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/quotient.h"
#include "cas/commands/list/list_commands.h"
#include "cas/commands/list/list_helpers.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "numtext/decimal_arith.h"

namespace {

constexpr int kOpFill = 135;
// The longest list a node can count.
constexpr size_t kMaxListLength = 32767;

bool IsRelationListOrMatrix(const ExprNode* t) {
  return CasIsRelationResult(t) || t->op == kOpList || t->op == kOpMatrix;
}

// An integer leaf of magnitude at most 32767.
bool IsSmallInteger(const ExprNode* t) {
  // The bound lets the integer loop of seq cast the step to int16_t and subtract two bounds in
  // int32_t without overflow. -32768 is refused, since its magnitude is 32768.
  return t->op == kOpInteger && BigIntCompareMagnitudeInt(CasLeafBigInt(t), 0x7FFF) != 1;
}

// The decimal approximation of t (consumed) or null when it has none.
ExprNode* DecimalOf(ExprNode* t) {
  // An infinity, an error, Undefined or a symbolic result gives null as well, so callers have a
  // single failure to handle.
  ExprNode* a = CasApprox(t);
  if (a && a->op == kOpDecimal) return a;
  CasFreeTree(a);
  return nullptr;
}

// Sign class of a decimal leaf: 1 positive, 2 negative, 0 zero.
int SignOf(const ExprNode* d) { return CasSignOf(d); }

// The loops below add one value for each whole step that fits in the distance, so a distance
// of steps (a decimal leaf's value) of 32768 or more makes a list longer than any list can
// be. Such a list is refused before its first element: building the 32767 that fit cost
// seconds for a symbolic step. A step count at the limit itself is left to the loop, where
// rounding of the approximation cannot refuse a list that fits.
void RefuseBeyondLongestList(const DecimalNumber& steps) {
  DecimalNumber count = steps;
  DecimalNumber limit(static_cast<int>(kMaxListLength) + 1);
  const BcdCompareResult order = BcdCompare(&count, &limit);
  if (order == 4 || order == 1) CasThrow(kCasMemory);
}

// Collects the elements of one seq call. It owns expr_ and var_ from construction, but the
// destructor frees nothing, so a path that returns must call Finish exactly once; error paths call
// it just to release the trees and free what it returns. After Finish the elements belong to the
// new list and the builder must not be used again.
class SeqBuilder {
 public:
  SeqBuilder(ExprNode* expr, ExprNode* var) : expr_(expr), var_(var) {}
  ~SeqBuilder() = default;

  // The element for value (not consumed).
  void Add(const ExprNode* value) {
    // Tested before the element is built, so 32767 elements are accepted and the next call raises
    // the error.
    if (items_.size() >= kMaxListLength) CasThrow(kCasMemory);
    ExprNode* copy = CasCopyTree(expr_);
    // In Assist mode the value is put in place of the variable and the element stays unevaluated;
    // otherwise the substituted copy is evaluated at once. The copy keeps expr_ intact as the
    // template for the next element.
    if (CasGetAssistMode()) {
      CasReplaceTree(&copy, var_, value);
      items_.push_back(copy);
    } else {
      items_.push_back(CasSubstituteAndReeval(copy, var_, value));
    }
  }

  // The list, or error 16 when it is empty; expr and var freed.
  ExprNode* Finish() {
    CasFreeTree(expr_);
    CasFreeTree(var_);
    if (items_.empty()) return CasMakeError(kCasDomain);
    return CasNodeOfArgs(kOpList, items_);
  }

 private:
  ExprNode* expr_;
  ExprNode* var_;
  std::vector<ExprNode*> items_;
};

// Integer form of seq, consuming start, end and step. The counter v decides when to stop while the
// tree value supplies the elements: 1 to 10 by 3 adds 1, 4, 7 and 10. The step must not be zero,
// because it divides here; CasSeq has refused that already.
ExprNode* SeqIntegerRange(SeqBuilder& out, ExprNode* start, ExprNode* end, ExprNode* step) {
  const int32_t s = CasNodeToSmallInt(start);
  const int32_t e = CasNodeToSmallInt(end);
  const int32_t d = CasNodeToSmallInt(step);
  CasFreeTree(end);
  CasFreeTree(step);
  // A step pointing away from end gives a negative quotient and error 16. Truncation can hide
  // this: 1 to 0 by 2 gives -1/2 = 0, but then the loop adds nothing and Finish returns the same
  // error 16.
  if ((e - s) / d < 0) {
    CasFreeTree(start);
    CasFreeTree(out.Finish());
    return CasMakeError(kCasDomain);
  }
  // A quotient q means q + 1 elements, so 1 to 32767 by 1 (q = 32766) just fits and 0 to 32767 is
  // refused before the loop starts.
  if ((e - s) / d >= static_cast<int32_t>(kMaxListLength)) CasThrow(kCasMemory);
  // The evaluation inside counts as one without a bound-variable command.
  CasSwitchScope<CasGetHeavyCommand, CasSetHeavyCommand> unbound(0);
  ExprNode* value = start;
  // v must be wider than 16 bits: it steps once past end and can reach 65534. The tree value moves
  // along with it, so one surplus value is left to free after the loop.
  for (int32_t v = s; d >= 1 ? v <= e : v >= e; v += d) {
    out.Add(value);
    value = CasAdd(value, CasIntegerFromShort(static_cast<int16_t>(d)));
  }
  CasFreeTree(value);
  return out.Finish();
}

// Form for a step with a decimal approximation. The approximations settle direction and length,
// while the elements are built by adding the step itself, so 1/3 stays exact. Consumes start, end,
// step and stepApprox.
ExprNode* SeqDecimalStep(SeqBuilder& out, ExprNode* start, ExprNode* end, ExprNode* step, ExprNode* stepApprox) {
  ExprNode* distance = DecimalOf(CasSub(CasCopyTree(end), CasCopyTree(start)));
  const int stepSign = SignOf(stepApprox);
  if (!distance) {
    CasFreeTree(stepApprox);
    CasFreeTree(out.Finish());
    return CasErrorFree3(start, end, step, kCasDomain);
  }
  const int distanceSign = SignOf(distance);
  // A distance of zero passes whatever the direction of the step and yields the single element for
  // start.
  if (distanceSign != 0 && distanceSign != stepSign) {
    CasFreeTree(stepApprox);
    CasFreeTree(distance);
    CasFreeTree(out.Finish());
    return CasErrorFree3(start, end, step, kCasDomain);
  }
  // Both numbers are copied out here because the leaves holding them are freed before the
  // division.
  DecimalNumber steps = CasLeafDecimal(distance);
  const DecimalNumber stepValue = CasLeafDecimal(stepApprox);
  CasFreeTree(stepApprox);
  CasFreeTree(distance);
  BcdDivide(&steps, &stepValue);
  RefuseBeyondLongestList(steps);
  ExprNode* value = start;
  for (;;) {
    // The gap is taken in the direction of the step, so it stays at or above zero until value
    // passes end. From 1 to 0 by -1/2 the gaps are 1, 1/2, 0 and -1/2, which adds 1, 1/2 and 0.
    ExprNode* gap = stepSign == 1 ? CasSub(CasCopyTree(end), CasCopyTree(value))
                                  : CasSub(CasCopyTree(value), CasCopyTree(end));
    ExprNode* g = DecimalOf(gap);
    // A gap without a decimal approximation counts as negative and ends the list with the elements
    // found so far.
    const int sign = g ? SignOf(g) : 2;
    CasFreeTree(g);
    if (sign != 0 && sign != 1) break;
    out.Add(value);
    value = CasAdd(value, CasCopyTree(step));
  }
  CasFreeTree(value);
  CasFreeTree(end);
  CasFreeTree(step);
  return out.Finish();
}

// An infinite step leaves room for start alone: 1 to 5 by plus infinity gives one element, while 5
// to 1 adds nothing and ends in error 16 from Finish. CasSeq also sends a step approximating to an
// error here.
ExprNode* SeqInfiniteStep(SeqBuilder& out, ExprNode* start, ExprNode* end, ExprNode* step, ExprNode* stepApprox) {
  ExprNode* distance = DecimalOf(CasSub(CasCopyTree(end), CasCopyTree(start)));
  if (!distance) {
    CasFreeTree(stepApprox);
    CasFreeTree(out.Finish());
    return CasErrorFree3(start, end, step, kCasDomain);
  }
  const int sign = SignOf(distance);
  CasFreeTree(distance);
  const bool one = (CasIsPlusInfinity(stepApprox) && sign != 2) || (CasIsMinusInfinity(stepApprox) && sign != 1);
  CasFreeTree(stepApprox);
  if (one) out.Add(start);
  CasFreeTree(start);
  CasFreeTree(end);
  CasFreeTree(step);
  return out.Finish();
}

// Form for a step without a numeric approximation. The quotient (end - value)/step must still
// reduce to a number: from a to 3a by a it runs 2, 1, 0, -1, adding a, 2a and 3a.
ExprNode* SeqSymbolicStep(SeqBuilder& out, ExprNode* start, ExprNode* end, ExprNode* step) {
  ExprNode* value = start;
  for (bool first = true;; first = false) {
    ExprNode* ratio = CasSimplifyQuotient(CasDiv(CasSub(CasCopyTree(end), CasCopyTree(value)), CasCopyTree(step)));
    ExprNode* r = DecimalOf(ratio);
    if (!r) {
      // This can happen after elements were added; Finish gathers them so that they are freed
      // together. value has taken the place of start, so it is the tree to free.
      CasFreeTree(out.Finish());
      return CasErrorFree3(value, end, step, kCasDomain);
    }
    const int sign = SignOf(r);
    // Only the first quotient measures the whole distance, so the length is checked once, and
    // before r is freed.
    if (first && sign == 1) RefuseBeyondLongestList(CasLeafDecimal(r));
    CasFreeTree(r);
    if (sign != 0 && sign != 1) break;
    out.Add(value);
    value = CasAdd(value, CasCopyTree(step));
  }
  CasFreeTree(value);
  CasFreeTree(end);
  CasFreeTree(step);
  return out.Finish();
}

// A count or position argument made an integer: 43 for a non-arithmetic
// value (16 when it is no list but holds a truth value or an error), 16 for
// a non-integer; 0 when it is an integer (integral decimals converted).
int IntegerArgCode(ExprNode* node, int k) {
  const ExprNode* t = CasGetArg(node, k);
  if (CasIsNonArithmetic(t)) {
    const bool truthOrError = t->op != kOpList && (CasContainsOp3(t, kOpTrue, kOpFalse, kOpError) ||
                                                   t->op == kOpTrue || t->op == kOpFalse || t->op == kOpError);
    return truthOrError ? kCasDomain : kCasWrongType;
  }
  // The argument is fetched again instead of reusing t, because the integer check may have
  // replaced an integral decimal with a new leaf.
  return CasArgIsInteger(node, k) && CasGetArg(node, k)->op == kOpInteger ? 0 : kCasDomain;
}

}  // namespace

// Validates the arguments, then picks the loop by the kind of step: small integers throughout, a
// decimal approximation, an infinity or error, or a symbolic step. The chosen helper takes over
// start, end and step and finishes the builder.
ExprNode* CasSeq(ExprNode* node) {
  if (node->argc != 4 && node->argc != 5) return CasFailWithError(node, kCasArgCount);
  if (CasGetArg(node, 1)->op != kOpName) return CasFailWithError(node, kCasWrongType);
  ExprNode* step = nullptr;
  if (node->argc == 5) {
    // Fractions keep the repeated additions exact: with 0.1 turned into 1/10, a run from 0 to 1
    // lands on 1 itself. The bounds are converted for the same reason.
    step = CasDecimalsToFractions(CasCopyTree(CasGetArg(node, 4)));
    // A zero step would divide by zero in the integer form and not advance in the others.
    if (CasIsZero(step)) {
      CasFreeTree(step);
      return CasFailWithError(node, kCasDomain);
    }
    if (IsRelationListOrMatrix(step)) {
      CasFreeTree(step);
      return CasFailWithError(node, kCasWrongType);
    }
  } else {
    step = CasMakeOne();
  }
  const ExprNode* expr = CasFirst(node);
  if (CasIsRelationResult(expr) || expr->op == kOpList) {
    CasFreeTree(step);
    return CasFailWithError(node, kCasWrongType);
  }
  ExprNode* start = CasDecimalsToFractions(CasCopyTree(CasGetArg(node, 2)));
  ExprNode* end = CasDecimalsToFractions(CasCopyTree(CasGetArg(node, 3)));
  if (IsRelationListOrMatrix(start) || IsRelationListOrMatrix(end)) {
    CasFreeTree(start);
    CasFreeTree(end);
    CasFreeTree(step);
    return CasFailWithError(node, kCasWrongType);
  }
  // The builder gets its own copies, which is why node can be freed next.
  SeqBuilder out(CasCopyTree(CasFirst(node)), CasCopyTree(CasGetArg(node, 1)));
  CasFreeTree(node);
  if (IsSmallInteger(start) && IsSmallInteger(end) && IsSmallInteger(step))
    return SeqIntegerRange(out, start, end, step);
  ExprNode* stepApprox = CasApprox(CasCopyTree(step));
  if (stepApprox && stepApprox->op == kOpDecimal) return SeqDecimalStep(out, start, end, step, stepApprox);
  if (stepApprox && (stepApprox->op == kOpInfinity || stepApprox->op == kOpError))
    return SeqInfiniteStep(out, start, end, step, stepApprox);
  CasFreeTree(stepApprox);
  return SeqSymbolicStep(out, start, end, step);
}

ExprNode* CasSubList(ExprNode* node) {
  if (ExprNode* refused = CasComplexGuard(node)) return refused;
  if (node->argc < 1 || node->argc > 3) return CasFailWithError(node, kCasArgCount);
  ExprNode* list = CasFirst(node);
  if (list->op != kOpList || list->argc < 1) return CasFailWithError(node, kCasWrongType);
  if (node->argc == 1) return CasTakeFirstArg(node);
  // Types are checked over both positions before integrality, so a list as the end position gives
  // 43 even when the start position is not an integer.
  for (int k = 1; k < node->argc; ++k)
    if (IsRelationListOrMatrix(CasGetArg(node, k))) return CasFailWithError(node, kCasWrongType);
  const int32_t n = list->argc;
  int32_t s = 0, e = n;
  for (int k = 1; k < node->argc; ++k)
    if (!CasArgIsInteger(node, k) || CasGetArg(node, k)->op != kOpInteger) return CasFailWithError(node, kCasDomain);
  s = CasNodeToSmallInt(CasGetArg(node, 1));
  if (node->argc == 3) e = CasNodeToSmallInt(CasGetArg(node, 2));
  // Positions are 1-based and inclusive, and the range must hold at least one element.
  if (s < 1 || s > e || e > n) return CasFailWithError(node, kCasDomain);
  list = CasTakeFirstArg(node);
  if (s == 1 && e == n) return list;
  std::vector<ExprNode*> items = CasTakeArgs(list);
  CasFreeTree(list);
  std::vector<ExprNode*> kept;
  for (int32_t i = 0; i < n; ++i) {
    // For five elements with s = 2 and e = 4, indexes 1 to 3 are kept and indexes 0 and 4 are
    // freed.
    if (i + 1 >= s && i + 1 <= e)
      kept.push_back(items[static_cast<size_t>(i)]);
    else
      CasFreeTree(items[static_cast<size_t>(i)]);
  }
  return CasNodeOfArgs(kOpList, kept);
}

namespace {

// rotate and shift share their checks; null with *count set, or the result.
ExprNode* RearrangeStart(ExprNode* node, bool* hasCount, int32_t* count) {
  if (node->argc < 1 || node->argc > 2) return CasFailWithError(node, kCasArgCount);
  if (CasFirst(node)->op != kOpList) return CasFailWithError(node, kCasWrongType);
  *hasCount = node->argc == 2;
  // Without a count argument *count keeps the caller's value, which is how shift gets its default
  // of -1.
  if (*hasCount) {
    if (int code = IntegerArgCode(node, 1)) return CasFailWithError(node, code);
    *count = CasNodeToSmallInt(CasGetArg(node, 1));
  }
  // This comes after the count check, so a bad count fails on an empty list too. It also
  // guarantees a nonzero length for the remainder in CasRotate.
  if (CasFirst(node)->argc == 0) return CasTakeFirstArg(node);
  return nullptr;
}

}  // namespace

ExprNode* CasRotate(ExprNode* node) {
  bool hasCount = false;
  int32_t k = 0;
  if (ExprNode* done = RearrangeStart(node, &hasCount, &k)) return done;
  ExprNode* list = CasTakeFirstArg(node);
  const int32_t n = list->argc;
  // A positive count rotates left; without one, n - 1 to the left equals one to the right. The
  // remainder keeps the sign of k, so for four elements -1 becomes 3 and {a,b,c,d} turns into
  // {d,a,b,c}.
  int32_t r = hasCount ? k % n : n - 1;
  if (r < 0) r += n;
  if (r == 0) return list;
  std::vector<ExprNode*> items = CasTakeArgs(list);
  std::vector<ExprNode*> out(items.begin() + r, items.end());
  out.insert(out.end(), items.begin(), items.begin() + r);
  CasSetArgs(list, out);
  return list;
}

// Moves elements left for a positive count and right for a negative one, filling the vacated
// places with Undefined so that the length stays the same. {a,b,c} becomes {b,c,Undefined} for 1
// and {Undefined,a,b} for -1. Elements pushed out are freed here.
ExprNode* CasShift(ExprNode* node) {
  if (ExprNode* refused = CasComplexGuard(node)) return refused;
  bool hasCount = false;
  int32_t k = -1;
  if (ExprNode* done = RearrangeStart(node, &hasCount, &k)) return done;
  ExprNode* list = CasTakeFirstArg(node);
  const int32_t n = list->argc;
  if (k == 0) return list;
  std::vector<ExprNode*> items = CasTakeArgs(list);
  const int32_t m = k < 0 ? -k : k;
  std::vector<ExprNode*> out;
  out.reserve(static_cast<size_t>(n));
  if (m >= n) {
    for (ExprNode* t : items) CasFreeTree(t);
    for (int32_t i = 0; i < n; ++i) out.push_back(CasMakeUndefined());
  } else if (k > 0) {
    for (int32_t i = 0; i < m; ++i) CasFreeTree(items[static_cast<size_t>(i)]);
    out.assign(items.begin() + m, items.end());
    for (int32_t i = 0; i < m; ++i) out.push_back(CasMakeUndefined());
  } else {
    for (int32_t i = 0; i < m; ++i) out.push_back(CasMakeUndefined());
    out.insert(out.end(), items.begin(), items.end() - m);
    for (int32_t i = n - m; i < n; ++i) CasFreeTree(items[static_cast<size_t>(i)]);
  }
  CasSetArgs(list, out);
  return list;
}

namespace {

// C[n-1] + C[n-2]·x + ... + C[0]·x^(n-1) for one value x (not consumed).
ExprNode* PolyAt(const std::vector<ExprNode*>& c, const ExprNode* x) {
  const size_t n = c.size();
  // Coefficients run from the highest power down, so the sum starts with the last one: {2,3,5}
  // gives 5, then 3·x, then 2·x^2.
  ExprNode* result = CasCopyTree(c[n - 1]);
  for (size_t i = 1; i < n; ++i) {
    if (i % 1024 == 0) CasCheckBreak();
    ExprNode* power = i == 1 ? CasCopyTree(x) : CasPow(CasCopyTree(x), CasIntegerFromShort(static_cast<int16_t>(i)));
    result = CasAdd(result, CasMul(CasCopyTree(c[n - 1 - i]), power));
  }
  return result;
}

}  // namespace

ExprNode* CasPolyEval(ExprNode* node) {
  if (node->argc < 1 || node->argc > 2) return CasFailWithError(node, kCasArgCount);
  if (node->argc == 2) {
    const ExprNode* x = CasGetArg(node, 1);
    bool bad = false;
    // A list of values is checked element by element, since the test refuses a list as such. An
    // empty list takes the other branch and is therefore refused with 43.
    if (x->op == kOpList && x->argc > 0) {
      for (ExprNode* e : CasArgVector(x)) bad = bad || CasIsNonArithmetic(e);
    } else {
      bad = CasIsNonArithmetic(x);
    }
    if (bad) return CasFailWithError(node, kCasWrongType);
  }
  ExprNode* coefficients = CasFirst(node);
  if (!CasIsListArg(coefficients) || !CasAllPlain(coefficients)) return CasFailWithError(node, kCasWrongType);
  ExprNode* x = node->argc == 2 ? CasCopyTree(CasGetArg(node, 1)) : CasNameX();
  ExprNode* list = CasTakeFirstArg(node);
  if (list->argc == 1) {
    ExprNode* only = CasTakeFirstArg(list);
    // A constant polynomial has no power of x to carry the list through, so the fill operation
    // produces the result from the constant and x.
    if (x->op == kOpList) return CasEval(CasMakeBinary(kOpFill, only, x));
    CasFreeTree(x);
    return only;
  }
  // c points into list without owning the elements, so list must outlive the PolyAt calls.
  const std::vector<ExprNode*> c = CasArgVector(list);
  ExprNode* result;
  if (x->op == kOpList) {
    std::vector<ExprNode*> values;
    for (ExprNode* v : CasArgVector(x)) values.push_back(PolyAt(c, v));
    result = CasNodeOfArgs(kOpList, values);
    result->flags |= kNodeEvaluated;
  } else {
    result = PolyAt(c, x);
  }
  CasFreeTree(x);
  CasFreeTree(list);
  return result;
}

ExprNode* CasOp138EmptyList(ExprNode* node) {
  CasFreeTree(node);
  return CasNewNode(kOpList, 0);
}
