// fMin and fMax: the argument forms, the conditions written after "|", the
// numeric search through the service table, values at a point, periodic
// families between bounds and the constn helpers. The exact search is in
// fmin_search.cpp.
#include "cas/commands/numeric/fmin.h"

#include <cstring>
#include <memory>
#include <utility>

#include "cas/algebra/collect.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/term_list.h"
#include "cas/algebra/invert.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/numeric_roots.h"
#include "cas/algebra/simplify.h"
#include "cas/algebra/solve.h"
#include "cas/algebra/solve_numeric.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/calculus/limits/limits.h"
#include "cas/commands/number/number_parts.h"
#include "cas/commands/numeric/fmin_internal.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_settings.h"
#include "cas/core/decimal_results.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/heap_image.h"
#include "cas/core/number_leaves.h"
#include "cas/core/numeric_services.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "cas/core/variables.h"

namespace {

constexpr int kOpSignum = 15, kOpSin = 21, kOpCos = 22, kOpTan = 23;
constexpr int kOpPiecewise = 206;
constexpr int kOpSolve = 66;
// Numeric search codes that mean "no answer" rather than an error.
constexpr int kQuietCodes[] = {3, 14, 18, 27, 29, 65};
constexpr int kDecimalErrorKind = 240;
// A family whose range spans this many integers or more stays whole.
constexpr int kMaxFamilyMembers = 101;

bool IsInfinity(const ExprNode* t) { return t && t->op == kOpInfinity; }

// True for the exact bytes of a default-built decimal and nothing else; CasFMinNumeric uses it to
// choose between a plain decimal and a complex value.
bool IsZeroDecimal(const DecimalNumber& d) {
  const DecimalNumber zero{};
  return std::memcmp(&d, &zero, sizeof d) == 0;
}

// --- constn ---

// The slot of the first constn node of t in prefix order: its parent and
// index, or the root itself (parent null). False when t holds none.
bool FindFirstConstn(ExprNode* t, ExprNode** parent, int* index) {
  // parent and index are written only when a child matches, so the caller must set parent to null
  // first to recognise a match at the root.
  CasDepthGuard guard;
  if (t->op == kOpConstN) return true;
  if (t->op <= kOpString || t->argc <= 0 || t->op == kOpPi || t->op == kOpE) return false;
  for (int i = 0; i < t->argc; ++i) {
    ExprNode* a = CasGetArg(t, i);
    if (!a) continue;
    if (a->op == kOpConstN) {
      *parent = t;
      *index = i;
      return true;
    }
    if (FindFirstConstn(a, parent, index)) return true;
  }
  return false;
}

bool IsRelationOp(int op) { return op >= kOpLess && op <= kOpGreaterEqual; }

// The bound that results from narrowing current by c from above (upper) or below.
void Narrow(ExprNode** bound, const ExprNode* c, bool upper) {
  // The comparison answers 1 for greater, 2 for smaller and 3 when it cannot decide. With an upper
  // bound of 5, c = 3 answers 2 and replaces it, while c = 7 answers 1 and is ignored. An infinite
  // bound gives way to whatever c is, and so does a bound that cannot be compared with c. Strict
  // and non-strict relations narrow alike.
  const int code = CasCompareNumbersOrInfinity(c, *bound);
  const bool inward = upper ? code == 2 : code == 1;
  if (IsInfinity(*bound) || inward || code == 3) {
    CasFreeTree(*bound);
    *bound = CasCopyTree(c);
  }
}

}  // namespace

// --- constn helpers ---

ExprNode* CasTakeFirstConstn(ExprNode** t, const ExprNode* replacement) {
  // The removed node passes to the caller, while the replacement is only copied. A caller that
  // repeats the call until it returns null needs a replacement without constn, or the search would
  // find that one again.
  if (!*t) return nullptr;
  ExprNode* parent = nullptr;
  int index = 0;
  if (!FindFirstConstn(*t, &parent, &index)) return nullptr;
  ExprNode* old;
  if (!parent) {
    old = *t;
    *t = CasCopyTree(replacement);
  } else {
    old = CasGetArg(parent, index);
    CasSetArgAt(parent, index, CasCopyTree(replacement));
    CasUpdateNumericFlag(parent);
  }
  return old;
}

int CasReplaceFirstConstn(ExprNode** t, const ExprNode* replacement) {
  ExprNode* old = CasTakeFirstConstn(t, replacement);
  if (!old) return 0;
  CasFreeTree(old);
  return 1;
}

int CasConstnAllEqual(const ExprNode* t) {
  if (!t || !CasContainsOp(t, kOpConstN)) return 0;
  // The copy is dismantled, not t: swapping each constn for zero lets the next search move on to
  // the following one. A single constn counts as equal; none at all gives 0.
  Owned copy(CasCopyTree(t));
  Owned filler(CasMakeZero());
  ExprNode* raw = copy.release();
  Owned first(CasTakeFirstConstn(&raw, filler.get()));
  bool same = true;
  // Each step takes one constn out: at most as many steps as nodes.
  while (ExprNode* next = CasTakeFirstConstn(&raw, filler.get())) {
    same = same && CasTreesEqual(next, first.get());
    CasFreeTree(next);
  }
  CasFreeTree(raw);
  return same ? 1 : 0;
}

// --- Conditions ---

void CasFMinNarrowBounds(const ExprNode* condition, const ExprNode* x, ExprNode** lower, ExprNode** upper) {
  CasDepthGuard guard;
  // Conditions of other shapes, such as an "or", an equality or 2x < 6, leave the bounds as they
  // are. From infinite bounds, "0 < x and x <= 5" first sets lower to 0 through the second branch
  // below, then upper to 5 through the first.
  if (!condition) return;
  if (condition->op == kOpAnd && condition->argc == 2) {
    CasFMinNarrowBounds(CasGetArg(condition, 0), x, lower, upper);
    CasFMinNarrowBounds(CasGetArg(condition, 1), x, lower, upper);
    return;
  }
  if (!IsRelationOp(condition->op) || condition->argc != 2) return;
  const ExprNode* left = CasGetArg(condition, 0);
  const ExprNode* right = CasGetArg(condition, 1);
  const bool less = condition->op == kOpLess || condition->op == kOpLessEqual;
  if (CasTreesEqual(left, x) && !CasContainsTree(x, right)) {
    // x < c: from above; x > c: from below.
    if (less) Narrow(upper, right, true);
    else Narrow(lower, right, false);
  } else if (CasTreesEqual(right, x) && !CasContainsTree(x, left)) {
    // c < x: from below; c > x, read as x < c: from above.
    if (less) Narrow(lower, left, false);
    else Narrow(upper, left, true);
  }
}

ExprNode* CasFMinApplyCondition(ExprNode* node) {
  // Each round removes one "|" from the first argument.
  while (node->argc >= 2 && CasFirst(node)->op == kOpWith && CasFirst(node)->argc == 2) {
    // In (f | a) | b the outer b is applied first; the bounds it leaves in node are the starting
    // bounds for a in the next round.
    const bool hadBounds = node->argc >= 4;
    ExprNode* lower = hadBounds ? CasCopyTree(CasGetArg(node, 2)) : CasMakeMinusInfinity();
    ExprNode* upper = hadBounds ? CasCopyTree(CasGetArg(node, 3)) : CasMakePlusInfinity();
    ExprNode* with = CasGetArg(node, 0);
    // Taking f out first makes the condition the first argument of what is left. The new bounds
    // outlive the condition, freed below, because Narrow copies what it takes from it.
    ExprNode* f = CasPopFirstArg(with);
    CasFMinNarrowBounds(CasFirst(with), CasGetArg(node, 1), &lower, &upper);
    CasFreeTree(with);
    CasSetArgAt(node, 0, f);
    if (hadBounds) {
      CasFreeTree(CasGetArg(node, 2));
      CasFreeTree(CasGetArg(node, 3));
      CasSetArgAt(node, 2, lower);
      CasSetArgAt(node, 3, upper);
    } else {
      while (node->argc > 2) CasFreeTree(CasPopLastArg(node));
      // Whatever followed x is gone by now, so the node ends the round with exactly four arguments
      // and a further "|" finds bounds to narrow.
      CasAppendArg(node, lower);
      CasAppendArg(node, upper);
    }
  }
  CasUpdateNumericFlag(node);
  return node;
}

// --- Argument forms ---

namespace {

bool IsListOrMatrix(const ExprNode* t) { return t->op == kOpList || t->op == kOpMatrix; }

bool HoldsRelation(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return CasIsRelation(n); });
}

bool HoldsName(const ExprNode* t) {
  return t->op == kOpName || CasFindNode(t, [](const ExprNode* n) { return n->op == kOpName; });
}

// A bound usable by the search: no relation, no name, no non-real part.
bool GoodBound(ExprNode* b) { return !CasIsRelation(b) && !HoldsName(b) && !CasHasNonRealPart(b); }

// The order test wants a strictly smaller lower bound: equal bounds, reversed bounds and a pair
// that cannot be compared are refused alike.
bool GoodBounds(ExprNode* node) {
  ExprNode* lower = CasGetArg(node, 2);
  ExprNode* upper = CasGetArg(node, 3);
  return GoodBound(lower) && GoodBound(upper) && CasCompareNumeric(lower, upper) == 2;
}

}  // namespace

ExprNode* CasFMinResultName(int isMin) { return CasNameNode(isMin ? "MinValue" : "MaxValue"); }

ExprNode* CasFMinFMax(ExprNode* node, int isMin) { return CasFMinFMaxCore(node, isMin); }

ExprNode* CasFMinFMaxCore(ExprNode* node, int isMin) {
  // Conditions are folded into bounds before the checks, since the relation inside a "|" would
  // otherwise make HoldsRelation refuse the node.
  if (node->argc >= 2) node = CasFMinApplyCondition(node);
  if (CasCheckCalculusArgs(&node)) return node;
  if (CasIsErrorNode(node)) return node;
  // A relation is refused unless the node also holds a piecewise, whose branch conditions are
  // relations themselves.
  bool refused = HoldsRelation(node) && !CasContainsOp(node, kOpPiecewise);
  for (int i = 0; i < node->argc && !refused; ++i) refused = IsListOrMatrix(CasGetArg(node, i));
  if (refused) return CasFailWithError(node, kCasWrongType);
  if (node->argc < 2 || CasGetArg(node, 1)->op != kOpName) {
    if (node->argc != 2 && node->argc != 4 && node->argc != 5) return CasFailWithError(node, kCasArgCount);
    return CasFailWithError(node, kCasWrongType);
  }
  if (CasHasNonRealPart(CasFirst(node)) || CasContainsOp(CasFirst(node), kOpImaginary))
    return CasFailWithError(node, CasGetComplexAllowed() ? kCasWrongType : kCasNonReal);
  switch (node->argc) {
    case 2: {
      ExprNode* f = CasPopFirstArg(node);
      ExprNode* x = CasPopFirstArg(node);
      CasFreeTree(node);
      return CasFMinSymbolic(f, x, CasMakeMinusInfinity(), CasMakePlusInfinity(), isMin);
    }
    case 4: {
      if (!GoodBounds(node)) return CasFailWithError(node, kCasWrongType);
      ExprNode* f = CasPopFirstArg(node);
      ExprNode* x = CasPopFirstArg(node);
      ExprNode* lower = CasPopFirstArg(node);
      ExprNode* upper = CasPopFirstArg(node);
      CasFreeTree(node);
      return CasFMinSymbolic(f, x, lower, upper, isMin);
    }
    case 5: {
      if (!GoodBounds(node) || !CasArgIsInteger(node, 4)) return CasFailWithError(node, kCasWrongType);
      const ExprNode* n = CasGetArg(node, 4);
      // The range 1 to 9 is tested on the big integer itself, so a value too large for an int
      // never reaches BigIntToInt. A fifth argument of 12 compares greater than 9, gives 0 and is
      // refused.
      const BigInt* big = CasLeafBigInt(n);
      // The comparison answers 1 for greater, 2 for smaller.
      const int value = BigIntCompareInt(big, 1) == 2 || BigIntCompareInt(big, 9) == 1 ? 0 : BigIntToInt(big);
      if (value == 0) return CasFailWithError(node, kCasWrongType);
      ExprNode* r = CasFMinNumeric(CasFirst(node), CasGetArg(node, 1), CasGetArg(node, 2), CasGetArg(node, 3), value,
                                   isMin);
      CasFreeTree(node);
      return r;
    }
    default:
      return CasFailWithError(node, kCasArgCount);
  }
}

// --- The numeric search ---

namespace {

// The decimal of a bound: a finite decimal or an infinity after approximation.
bool BoundDecimal(const ExprNode* b, DecimalNumber* d) {
  Owned v(CasApprox(CasCopyTree(b)));
  if (!v || CasIsErrorNode(v.get()) || (v->op != kOpDecimal && v->op != kOpInfinity)) return false;
  if (CasNodeToDecimalCode(v.get(), d) != 0) return false;
  const DecimalKind k = BcdClassify(d);
  return k == kDecimalFinite || k == kDecimalPlusInfinity || k == kDecimalMinusInfinity;
}

// Busy for the length of the search, as it was afterwards.
class BusyScope {
 public:
  BusyScope() : was_(CasIsBusy()) { CasSetBusy(); }
  ~BusyScope() {
    // A search started while already busy leaves the flag set for the outer work; the destructor
    // also runs when an exception leaves the block.
    if (!was_) CasClearBusy();
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  int was_;
};

}  // namespace

ExprNode* CasFMinNumeric(const ExprNode* f, const ExprNode* x, const ExprNode* lower, const ExprNode* upper, int n,
                         int isMin) {
  // The answer for a search that settles nothing: a list holding a copy of f, not an error. It
  // covers other symbols in f, bounds with no usable decimal value and the quiet codes.
  auto unsettled = [&] { return CasMakeUnaryPlain(kOpList, CasCopyTree(f)); };
  if (CasDependsOnOtherSymbols(f, x)) return unsettled();
  DecimalNumber lo, hi;
  if (!BoundDecimal(lower, &lo) || !BoundDecimal(upper, &hi)) return unsettled();
  DecimalNumber precision(n);
  DecimalNumber place;
  ComplexDecimal value;
  uint16_t code;
  {
    const CasHeapImage function(CasCopyTree(f));
    const CasHeapImage variable(CasCopyTree(x));
    if (!function.get() || !variable.get()) return unsettled();
    BusyScope busy;
    code = CasNumExtremum(isMin ? 0 : 1, function.get(), variable.get(), &lo, &hi, &precision, 1,
                          CasGetComplexAllowed() ? 2 : 1, &place, &value);
  }
  // Running out of memory is raised to the caller's handler; the remaining codes come back as a
  // list or an error node.
  if (code == kCasMemory) CasThrow(kCasMemory);
  for (int quiet : kQuietCodes)
    if (code == quiet) return unsettled();
  if (code != 0) return CasMakeError(code);
  if (BcdClassify(&place) == kDecimalErrorKind) return CasMakeError(BcdGetError(&place));
  ExprNode* v = IsZeroDecimal(value.im) ? CasDecimalNode(value.re) : CasComplexNode(value.re, value.im);
  ExprNode* out = CasNewNode(kOpList, 0);
  CasAppendArg(out, CasMakeBinary(kOpEqual, CasFMinResultName(isMin), v));
  CasAppendArg(out, CasMakeBinary(kOpEqual, CasCopyTree(x), CasDecimalNode(place)));
  return out;
}

// --- Values at a point ---

namespace {

// -1, 1, or 0 for the unsigned infinity.
int InfinitySign(const ExprNode* v) {
  Owned zero(CasMakeZero());
  const int code = CasCompareNumbersOrInfinity(v, zero.get());
  return code == 1 ? 1 : code == 2 ? -1 : 0;
}

bool IsUnusable(const ExprNode* v) {
  return !v || CasIsErrorNode(v) || v->op == kOpInfinity || CasContainsOp(v, kOpInfinity) || v->op == kOpLim ||
         v->op == kOpLimitMarker || CasContainsOp(v, kOpLim) || v->op == kOpUndefinedName;
}

bool IsFavourableInfinity(const ExprNode* v, int isMin) {
  if (!IsInfinity(v)) return false;
  Owned zero(CasMakeZero());
  return CasCompareNumbersOrInfinity(v, zero.get()) == (isMin ? 2 : 1);
}

// The limit of a polynomial in x at an infinity (borrowed): the infinity its
// leading term takes; 201 for anything else. Serves the ends of the real
// line where the limit engine gives no answer.
ExprNode* PolynomialLimit(const ExprNode* f, const ExprNode* x, const ExprNode* point) {
  if (!CasIsPolynomialInVar(f, x) || CasDependsOnOtherSymbols(f, x)) return CasMakeError(kCasUndefined);
  Owned terms(CasCollectInVariable(CasCopyTree(f), x));
  if (!terms || CasIsErrorNode(terms.get())) return CasMakeError(kCasUndefined);
  const int degree = CasPolyExprDegree(terms.get());
  if (degree < 1) return CasMakeError(kCasUndefined);
  Owned lead(CasPolyExprCoeffAt(terms.get(), degree));
  int sign = CasSignOf(lead.get());
  if (sign != 1 && sign != 2) return CasMakeError(kCasUndefined);
  Owned zero(CasMakeZero());
  const bool towardsMinus = CasCompareNumbersOrInfinity(point, zero.get()) == 2;
  // CasSignOf answers 1 for positive and 2 for negative, so 3 - sign flips it. For -2x^3 towards
  // minus infinity the lead gives 2, the odd degree flips it to 1 and the limit is plus infinity;
  // for x^2 the even degree keeps 1.
  if (towardsMinus && degree % 2 == 1) sign = 3 - sign;
  return sign == 1 ? CasMakePlusInfinity() : CasMakeMinusInfinity();
}

}  // namespace

ExprNode* CasFMinEdgeLimit(const ExprNode* f, const ExprNode* x, const ExprNode* point, int isMin) {
  Owned exact(CasDecimalsToFractions(CasSimplifyCore(CasCopyTree(f))));
  if (IsInfinity(point)) {
    ExprNode* limit = CasLimitAtForFMin(exact.get(), x, point, 0);
    if (!CasIsErrorCode(limit, kCasUndefined)) return limit;
    CasFreeTree(limit);
    return PolynomialLimit(exact.get(), x, point);
  }
  ExprNode* left = CasLimitAtForFMin(exact.get(), x, point, -1);
  ExprNode* right = CasLimitAtForFMin(exact.get(), x, point, 1);
  if (CasTreesEqual(left, right)) {
    CasFreeTree(right);
    // Around a pole of tan the two sides run to opposite infinities. When both limits come back
    // Undefined there, the infinity that suits the search is returned.
    if (exact->op == kOpTan && CasIsErrorCode(left, kCasUndefined)) {
      CasFreeTree(left);
      return isMin ? CasMakeMinusInfinity() : CasMakePlusInfinity();
    }
    return left;
  }
  // For 1/x at 0 the sides are minus and plus infinity: a minimum takes the left one, a maximum
  // finds it unfavourable and takes the right. Two different finite sides also give the right one.
  if (IsFavourableInfinity(left, isMin)) {
    CasFreeTree(right);
    return left;
  }
  CasFreeTree(left);
  return right;
}

ExprNode* CasFMinValueAt(const ExprNode* f, const ExprNode* x, const ExprNode* point, int isMin) {
  const bool complex = CasGetComplexAllowed() != 0;
  ExprNode* v = CasCopyTree(f);
  {
    // The substitution runs in real mode first, so a value that leaves the reals is found and
    // returned as the non-real error unless complex results are allowed. The scope puts the old
    // setting back before the complex attempt below, which starts again from f.
    CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> real(0);
    if (CasSubstituteReeval2(&v, x, point) && !CasIsErrorNode(v) && CasHasNonRealPart(v)) {
      CasFreeTree(v);
      v = CasMakeError(kCasNonReal);
    }
  }
  if (CasIsErrorCode(v, kCasNonReal) && !complex) return v;
  if (complex) {
    CasFreeTree(v);
    v = CasCopyTree(f);
    CasSubstituteReeval2(&v, x, point);
  }
  v = CasSimplifyCore(v);
  // Whether the value can be used is judged on an approximation; v itself stays as simplified and
  // is what is normally returned.
  Owned approx(CasApprox(CasCopyTree(v)));
  if (IsUnusable(approx.get())) {
    ExprNode* limit = CasFMinEdgeLimit(f, x, point, isMin);
    // Where no limit is found at an end of the real line, a signed infinity
    // that the substitution itself gave stands: the evaluator answers
    // Undefined for the indeterminate forms.
    if (CasIsErrorCode(limit, kCasUndefined) && IsInfinity(point) && IsInfinity(approx.get()) &&
        InfinitySign(approx.get()) != 0) {
      CasFreeTree(limit);
      CasFreeTree(v);
      v = approx.release();
    } else {
      CasFreeTree(v);
      v = limit;
    }
    if (CasIsErrorNode(v) || v->op == kOpLim || v->op == kOpLimitMarker) return CasErrorFree1(v, kCasUndefined);
  }
  // Sine and cosine oscillate at infinity, so in real mode a result mixing one of them with an
  // infinity is given up as Undefined.
  if (!complex && (CasContainsOp(v, kOpInfinity) || IsInfinity(v)) &&
      (CasContainsOp(v, kOpSin) || CasContainsOp(v, kOpCos)))
    return CasErrorFree1(v, kCasUndefined);
  return v;
}

// --- Periodic families between bounds ---

namespace {

// place(k) = bound solved for k (borrowed): one k = value gives value; null
// when the solver gives anything else; an error node when it fails.
ExprNode* SolveForConstant(const ExprNode* place, const ExprNode* k, const ExprNode* bound, bool* failed) {
  ExprNode* solve = CasNewNode(kOpSolve, 0);
  CasAppendArg(solve, CasEval(CasMakeBinary(kOpEqual, CasCopyTree(place), CasCopyTree(bound))));
  CasAppendArg(solve, CasCopyTree(k));
  int unsolved = 0;
  Owned r(CasSolveCommand(solve, &unsolved));
  *failed = false;
  // No solution counts as an ordinary null, like an answer of another shape. Any other solver
  // error, or no answer, also returns null but sets *failed, which InInterval turns into -1.
  if (!r || (CasIsErrorNode(r.get()) && !CasIsErrorCode(r.get(), kCasNoSolution))) {
    *failed = true;
    return nullptr;
  }
  const ExprNode* eq = r->op == kOpEqual ? r.get() : r->op == kOpList && r->argc == 1 ? CasFirst(r.get()) : nullptr;
  if (unsolved || !eq || eq->op != kOpEqual || !CasTreesEqual(CasGetArg(eq, 0), k)) return nullptr;
  return CasCopyTree(CasGetArg(eq, 1));
}

ExprNode* Ceiling(const ExprNode* t) {
  // Computed as -floor(-t): 2.5 becomes -2.5, then -3, then 3.
  return CasEval(CasMakeUnary(kOpNegate, CasFloorPart(CasEval(CasMakeUnary(kOpNegate, CasCopyTree(t))))));
}

bool IsIntegerValued(const ExprNode* t) {
  Owned whole(CasFloorPart(CasCopyTree(t)));
  return CasCompareNumeric(whole.get(), t) == 0;
}

int InInterval(const ExprNode* place, const ExprNode* lower, const ExprNode* upper, ExprNode* out, bool open) {
  // The result is 1 when the question is settled, even with nothing added to out, 0 when it is
  // left undecided and -1 when the solver fails. A place without constn is a single point: on a
  // bound it is kept in the closed form and left out in the open one.
  if (!CasContainsOp(place, kOpConstN)) {
    const int low = CasCompareNumbersOrInfinity(place, lower);
    const int high = CasCompareNumbersOrInfinity(place, upper);
    if (low == 3 || high == 3) return 0;
    const bool inside = open ? low == 1 && high == 2 : low != 2 && high != 1;
    if (inside) CasAppendArg(out, CasCopyTree(place));
    return 1;
  }
  // With an infinite bound there is no finite range of integers to list, so the family is kept
  // whole.
  if (IsInfinity(lower) || IsInfinity(upper)) {
    CasAppendArg(out, CasCopyTree(place));
    return 1;
  }
  if (!CasConstnAllEqual(place)) return 0;
  // One name k stands for the constant throughout, which needs every constn in place to be the
  // same. The evaluated marks are cleared so that CasEval works on the changed tree.
  Owned k(CasTempName(199));
  ExprNode* family = CasCopyTree(place);
  CasReplaceTree(&family, CasFindFirstConstant(place), k.get());
  CasClearEvaluated(family);
  Owned inK(CasEval(family));
  if (!open && CasDegreeIn(inK.get(), k.get()) != 1) return 0;
  // k stays locked during the two solves, and the lock is lifted on both the normal and the
  // exception path.
  if (ExprNode* refused = CasLockVarName(k.get())) {
    CasFreeTree(refused);
    return 0;
  }
  bool failedLow = false, failedHigh = false;
  ExprNode *a = nullptr, *b = nullptr;
  try {
    a = SolveForConstant(inK.get(), k.get(), lower, &failedLow);
    if (!failedLow) b = SolveForConstant(inK.get(), k.get(), upper, &failedHigh);
  } catch (...) {
    CasUnlockVarName(k.get());
    CasFreeTree(a);
    throw;
  }
  CasUnlockVarName(k.get());
  Owned p(a), q(b);
  if (failedLow || failedHigh) return -1;
  if (!p || !q) return 0;
  // For π·k between 0 and 10, p is 0 and q about 3.18. A family that falls as k grows gives the
  // larger k at the lower bound, hence the swap. Rounding p up and q down leaves 0 to 3, so the
  // closed form adds 0, π, 2π and 3π.
  int order = CasCompareNumeric(p.get(), q.get());
  if (order == 3) return 0;
  if (order == 1) std::swap(p, q);
  Owned first(Ceiling(p.get()));
  Owned last(CasFloorPart(CasCopyTree(q.get())));
  // A bound reached exactly belongs to the closed form alone. In the same example p = 0 is an
  // integer, so first moves to 1 and the place 0 is left out; last stays 3.
  if (open) {
    if (IsIntegerValued(p.get())) first.reset(CasEval(CasMakeBinary(kOpSum, first.release(), CasIntegerFromInt(1))));
    if (IsIntegerValued(q.get())) last.reset(CasEval(CasMakeBinary(kOpSum, last.release(), CasIntegerFromInt(-1))));
  }
  order = CasCompareNumeric(first.get(), last.get());
  if (order == 3) return 0;
  if (order == 1) return 1;
  Owned span(CasEval(CasMakeBinary(kOpSubtract, CasCopyTree(last.get()), CasCopyTree(first.get()))));
  Owned most(CasIntegerFromInt(kMaxFamilyMembers));
  // first and last both count, so a span of 100 gives 101 members and is listed, while 101 keeps
  // the family whole.
  const int spanOrder = CasCompareNumeric(span.get(), most.get());
  if (spanOrder != 2) {
    if (spanOrder == 3) return 0;
    CasAppendArg(out, CasCopyTree(place));
    return 1;
  }
  Owned member(first.release());
  // At most kMaxFamilyMembers rounds by the span test above.
  while (CasCompareNumeric(member.get(), last.get()) != 1) {
    ExprNode* value = CasCopyTree(inK.get());
    CasSubstituteReeval2(&value, k.get(), member.get());
    CasAppendArg(out, value);
    // release() runs before reset(), so the old member passes into the sum and is not freed twice.
    member.reset(CasEval(CasMakeBinary(kOpSum, member.release(), CasIntegerFromInt(1))));
  }
  return 1;
}

}  // namespace

int CasFMinInClosedInterval(const ExprNode* place, const ExprNode* lower, const ExprNode* upper, ExprNode* out) {
  return InInterval(place, lower, upper, out, false);
}

int CasFMinInOpenInterval(const ExprNode* place, const ExprNode* lower, const ExprNode* upper, ExprNode* out) {
  return InInterval(place, lower, upper, out, true);
}

// --- Solutions ---

void CasFMinCleanSolutions(ExprNode* result, const ExprNode* x, ExprNode* solutions, ExprNode* unsolved) {
  if (!result) return;
  if (result->op != kOpList) result = CasMakeUnaryPlain(kOpList, result);
  // The elements leave result here, so each branch below has to pass its s on or free it.
  for (ExprNode* s : CasTakeArgVector(result)) {
    if (s->op == kOpEqual && s->argc == 2 && CasTreesEqual(CasGetArg(s, 0), x) &&
        !CasContainsTree(x, CasGetArg(s, 1))) {
      if (CasHasNonRealPart(CasGetArg(s, 1))) CasFreeTree(s);
      else CasAppendArg(solutions, s);
    } else if (s->op == kOpEqual && s->argc == 2 && CasGetArg(s, 0)->op == kOpSignum) {
      // signum(u) = 0 where u = 0; signum(u) = ±1 holds on whole intervals, no points.
      ExprNode* zero = CasMakeZero();
      const bool atZero = CasTreesEqual(CasGetArg(s, 1), zero);
      CasFreeTree(zero);
      // signum(x - 2) = 0 is solved again as x - 2 = 0. The copy matters, since s and everything
      // in it is freed on the next line.
      ExprNode* again = atZero ? CasFMinSolveFor(CasCopyTree(CasFirst(CasGetArg(s, 0))), x) : nullptr;
      CasFreeTree(s);
      if (!again) continue;
      if (CasIsErrorNode(again)) {
        CasFreeTree(again);
        continue;
      }
      // What is left unsolved now is no longer a signum: no second round.
      for (ExprNode* t : CasTakeArgVector(again)) {
        if (t->op == kOpEqual && t->argc == 2 && CasTreesEqual(CasGetArg(t, 0), x) &&
            !CasContainsTree(x, CasGetArg(t, 1)) && !CasHasNonRealPart(CasGetArg(t, 1)))
          CasAppendArg(solutions, t);
        else if (t->op == kOpEqual && CasFirst(t)->op != kOpSignum)
          CasAppendArg(unsolved, t);
        else
          CasFreeTree(t);
      }
      CasFreeTree(again);
    } else if (s->op == kOpEqual || s->op == kOpNotEqual || CasIsRelation(s)) {
      CasAppendArg(unsolved, s);
    } else {
      CasFreeTree(s);
    }
  }
  CasFreeTree(result);
}

int CasFMinSolvePolyFactors(ExprNode* unsolved, const ExprNode* x, ExprNode* solutions) {
  // unsolved is consumed on every path. An empty or null list is a success: nothing is left to
  // solve.
  Owned left(unsolved);
  if (!left || left->argc == 0) return 1;
  int total = 0;
  bool polynomial = true;
  CasForEachArg(left.get(), [&](const ExprNode* e) {
    if (!polynomial) return;
    if (e->op != kOpEqual || e->argc != 2) {
      polynomial = false;
      return;
    }
    Owned p(CasEval(CasMakeBinary(kOpSubtract, CasCopyTree(CasGetArg(e, 0)), CasCopyTree(CasGetArg(e, 1)))));
    const int degree = CasIsPolynomialInVar(p.get(), x) ? CasDegreeIn(p.get(), x) : -1;
    if (degree < 1 || CasDependsOnOtherSymbols(p.get(), x)) polynomial = false;
    else total += degree;
  });
  // The limit applies to the sum of the degrees: 12 and 20 are refused together though each fits
  // alone. From here on every element is known to be a two-sided equation with a polynomial
  // difference, which the loop below relies on.
  if (!polynomial || total > 30) return 0;
  // Roots gather in found first, so a failure on a later equation returns 0 with solutions
  // untouched.
  Owned found(CasNewNode(kOpList, 0));
  for (int i = 0; i < left->argc; ++i) {
    const ExprNode* e = CasGetArg(left.get(), i);
    ExprNode* p = CasEval(CasMakeBinary(kOpSubtract, CasCopyTree(CasGetArg(e, 0)), CasCopyTree(CasGetArg(e, 1))));
    const int degree = CasDegreeIn(p, x);
    Owned roots(CasNumericRoots(p, x, degree, true));
    if (!roots || roots->op != kOpList) return 0;
    for (ExprNode* r : CasTakeArgVector(roots.get())) CasAppendArg(found.get(), r);
  }
  for (ExprNode* r : CasTakeArgVector(found.get())) CasAppendArg(solutions, r);
  return 1;
}

// --- Solving ---

ExprNode* CasFMinSolveFor(ExprNode* e, const ExprNode* x) {
  ExprNode* solve = CasNewNode(kOpSolve, 0);
  CasAppendArg(solve, CasEval(CasMakeBinary(kOpEqual, e, CasMakeZero())));
  CasAppendArg(solve, CasCopyTree(x));
  int unsolved = 0;
  ExprNode* r = CasSolveCommand(solve, &unsolved);
  // Callers get a list or an error node: no solution becomes an empty list, a single answer is
  // wrapped, and any other solver error, like a missing answer, becomes kCasBreak.
  if (!r) return CasMakeError(kCasBreak);
  if (CasIsErrorCode(r, kCasNoSolution) || r->op == kOpNoSolutionName || r->op == kOpFalse) {
    CasFreeTree(r);
    return CasNewNode(kOpList, 0);
  }
  if (CasIsErrorNode(r)) return CasErrorFree1(r, kCasBreak);
  if (r->op != kOpList) r = CasMakeUnaryPlain(kOpList, r);
  return r;
}
