// The series expansion: the known-order shortcut, infinite points, direct
// collection of Laurent polynomials, and one rule per kind of expression.
//
// Every rule works on the series node in place: it expands the node afresh as
// the subexpression it needs, reads that list, computes its own and puts the
// expression it started with back. A rule that cannot expand frees the node
// and answers the undetermined node, and so does every rule above it.
//
// Recurrences run on dense rows of coefficients indexed by power, so one
// coefficient costs one pass over the earlier ones; the elementary functions
// follow from first-order equations their series satisfy: w = u^r from
// u·w' = r·u'·w, w = b^v from w' = ln(b)·v'·w, w = ln(u) from u·w' = u', the
// pair sin(u), cos(u) from s' = u'·c, c' = −u'·s, and the inverse functions
// by integrating the series of their derivatives.
#include <cstdint>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/simplify.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/calculus/derivatives/series.h"
#include "cas/calculus/derivatives/series_internal.h"
#include "cas/calculus/integration/coef_list.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"

namespace {

using namespace series_detail;

enum : int {
  kOpAbs = 16,
  kOpSin = 21,
  kOpCos = 22,
  kOpTan = 23,
  kOpAsin = 24,
  kOpAcos = 25,
  kOpAtan = 26,
  kOpSinh = 27,
  kOpCosh = 28,
  kOpTanh = 29,
  kOpAsinh = 30,
  kOpAcosh = 31,
  kOpAtanh = 32,
  kOpHeaviside = 226,
  kOpDelta = 227,
};

// Higher orders tried by a rule whose first expansion came back empty.
constexpr int kRetries = 8;
// Orders of the recurrences stay within 16 bits.
constexpr int kOrderRange = 32767;
// The combination of an expression rewritten in 1/x is skipped from here on.
constexpr int kCombineNodes = 200;
// Lists holding both log and ln are brought to ln below this size.
constexpr int kLogTidyNodes = 100;
// The leading coefficient of a power gets the heavier simplification below this.
constexpr int kLeadSimplifyNodes = 51;
// Derivatives growing past this many nodes end the derivative rule.
constexpr int kDerivativeNodes = 4000;

ExprNode* ExpandTo(ExprNode* s, int n, uint8_t* flag);

// --- The node's slots ---

const ExprNode* Var(const ExprNode* s) { return CasGetArg(s, kSeriesVariable); }
const ExprNode* Point(const ExprNode* s) { return CasGetArg(s, kSeriesPoint); }
ExprNode* List(const ExprNode* s) { return CasGetArg(s, kSeriesList); }
const ExprNode* Expr(const ExprNode* s) { return CasGetArg(s, kSeriesExpression); }
const ExprNode* Known(const ExprNode* s) { return CasGetArg(s, kSeriesKnownOrder); }

// -1 from below, 1 from above, 0 when the node has no direction.
int Direction(const ExprNode* s) {
  if (s->argc <= kSeriesDirection) return 0;
  const ExprNode* d = CasGetArg(s, kSeriesDirection);
  if (d->op == kOpInfinity) return CasIsMinusInfinity(d) ? -1 : 1;
  return CasNumberSign(d) < 0 ? -1 : 1;
}

void SetKnown(ExprNode* s, int n) { ReplaceArg(s, kSeriesKnownOrder, CasIntegerFromInt(n)); }
void SetKnownWhole(ExprNode* s) { ReplaceArg(s, kSeriesKnownOrder, CasMakePlusInfinity()); }
bool KnownWhole(const ExprNode* s) { return CasIsPlusInfinity(Known(s)); }
void SetList(ExprNode* s, ExprNode* list) { ReplaceArg(s, kSeriesList, list); }
void SetExpr(ExprNode* s, ExprNode* f) { ReplaceArg(s, kSeriesExpression, f); }

// A new node for a part g (consumed) of s's expression, with s's direction.
ExprNode* PartNode(const ExprNode* s, ExprNode* g) {
  ExprNode* node = CasMakeSeriesNode(CasCopyTree(Var(s)), CasCopyTree(Point(s)), g, 0);
  if (s->argc > kSeriesDirection) CasAppendArg(node, CasCopyTree(CasGetArg(s, kSeriesDirection)));
  return node;
}

bool Failed(const ExprNode* s) {
  return s->op != 37 || List(s)->op != kOpList || CasContainsOp(List(s), kOpError) ||
         CasContainsOp(List(s), kOpUndefinedName);
}

// s (consumed) when its expansion succeeded, else null after freeing it.
ExprNode* Check(ExprNode* s) {
  if (!Failed(s)) return s;
  CasFreeTree(s);
  return nullptr;
}

// s expanded afresh to n as sub (consumed): a new expression, an empty list,
// the known order reset. Null when the expansion failed (s freed).
ExprNode* ExpandAs(ExprNode* s, ExprNode* sub, int n, uint8_t* flag) {
  SetExpr(s, sub);
  ReplaceArg(s, kSeriesKnownOrder, CasMakeMinusInfinity());
  SetList(s, CasNewNode(kOpList, 0));
  return Check(ExpandTo(s, n, flag));
}

// The rule's failure: s freed (when still held), the expression f freed.
ExprNode* Fail(ExprNode* s, ExprNode* f = nullptr) {
  if (s) CasFreeTree(s);
  if (f) CasFreeTree(f);
  return Undetermined();
}

// --- Powers and rows of coefficients ---

bool SmallInt(const ExprNode* t, int* out) {
  if (!t || t->op != kOpInteger) return false;
  const BigInt* b = CasLeafBigInt(t);
  if (BigIntCompareInt(b, kOrderRange) == 1 || BigIntCompareInt(b, -kOrderRange) == 2) return false;
  *out = BigIntToInt(b);
  return true;
}

// floor of a rational power leaf, when small.
bool FloorInt(const ExprNode* p, int* out) {
  ExprNode* f = CasNumberFloor(CasCopyTree(p));
  const bool ok = SmallInt(f, out);
  CasFreeTree(f);
  return ok;
}

const ExprNode* LowestPower(const ExprNode* list) { return PairPower(CasLastArg(list)); }

bool HasFraction(const ExprNode* list) {
  for (int k = 0; k < list->argc; ++k)
    if (PairPower(CasGetArg(list, k))->op != kOpInteger) return true;
  return false;
}

// The coefficients of a list with integer powers from low up to high as a
// row (borrowed; null for a missing power). False when a power is no small
// integer or lies below low.
bool Row(const ExprNode* list, int low, int high, std::vector<const ExprNode*>* row) {
  row->assign(high >= low ? high - low + 1 : 0, nullptr);
  for (int k = 0; k < list->argc; ++k) {
    const ExprNode* pair = CasGetArg(list, k);
    int p;
    if (!SmallInt(PairPower(pair), &p) || p < low) return false;
    if (p <= high) (*row)[p - low] = PairCoef(pair);
  }
  return true;
}

// Small coefficients are kept expanded so that sums of products cancel.
ExprNode* Tidy(ExprNode* c) {
  if (CasIsNumber(c) || c->argc == 0) return c;
  const int nodes = CasCountNodes(c);
  if (nodes < 200 || (nodes < 500 && !CasContainsOp3(c, kOpLn, kOpLog, kOpE))) return CasEvalAndExpand(c);
  return c;
}

// Sum of weight(k)·a_k·b_(m−k) for k from `from` to `to` (rows borrowed,
// weights integers; 0 weight terms skipped).
template <class Weight>
ExprNode* Convolve(const std::vector<const ExprNode*>& a, const std::vector<const ExprNode*>& b, int m, int from,
                   int to, Weight weight) {
  ExprNode* sum = nullptr;
  for (int k = from; k <= to; ++k) {
    if (k >= static_cast<int>(a.size()) || m - k < 0 || m - k >= static_cast<int>(b.size())) continue;
    if (!a[k] || !b[m - k]) continue;
    const int w = weight(k);
    if (w == 0) continue;
    ExprNode* term = CasMul(CasCopyTree(a[k]), CasCopyTree(b[m - k]));
    if (w != 1) term = CasMul(CasIntegerFromInt(w), term);
    sum = sum ? CasAdd(sum, term) : term;
  }
  return sum ? CasSeriesTidyFractions(sum) : CasIntegerFromInt(0);
}

// A list from a row of owned coefficients (consumed) whose first entry has
// the power low; zero coefficients are dropped.
ExprNode* ListOfRow(std::vector<ExprNode*>& row, int low) {
  ExprNode* list = CasNewNode(kOpList, 0);
  for (int k = static_cast<int>(row.size()) - 1; k >= 0; --k) {
    ExprNode* c = row[k];
    row[k] = nullptr;
    if (!c) continue;
    if (CasIsZero(c)) {
      CasFreeTree(c);
      continue;
    }
    CasAppendArg(list, MakePair(CasIntegerFromInt(low + k), c));
  }
  return list;
}

void FreeRow(std::vector<ExprNode*>& row) {
  for (ExprNode*& c : row)
    if (c) CasFreeTree(c), c = nullptr;
}

bool RowHasError(const std::vector<ExprNode*>& row) {
  for (const ExprNode* c : row)
    if (c && (CasIsErrorNode(c) || CasContainsOp2(c, kOpError, kOpUndefinedName) || c->op == kOpUndefinedName))
      return true;
  return false;
}

std::vector<const ExprNode*> Borrowed(const std::vector<ExprNode*>& row) {
  return std::vector<const ExprNode*>(row.begin(), row.end());
}

// The product of two lists (borrowed) with the pairs above n removed.
ExprNode* MulTruncated(const ExprNode* a, const ExprNode* b, int n) {
  if (a->argc == 0 || b->argc == 0) return CasNewNode(kOpList, 0);
  int aLow, bLow, aHigh, bHigh;
  std::vector<const ExprNode*> ra, rb;
  if (SmallInt(LowestPower(a), &aLow) && SmallInt(LowestPower(b), &bLow) &&
      SmallInt(PairPower(CasFirst(a)), &aHigh) && SmallInt(PairPower(CasFirst(b)), &bHigh) &&
      Row(a, aLow, aHigh, &ra) && Row(b, bLow, bHigh, &rb)) {
    const int high = std::min(aHigh + bHigh, n);
    std::vector<ExprNode*> out;
    for (int p = aLow + bLow; p <= high; ++p)
      out.push_back(Tidy(Convolve(ra, rb, p - aLow - bLow, 0, aHigh - aLow, [](int) { return 1; })));
    return ListOfRow(out, aLow + bLow);
  }
  ExprNode* product = CasCoefListMul(CasCopyTree(a), CasCopyTree(b));
  ExprNode* bound = CasIntegerFromInt(n);
  DropAbove(product, bound);
  CasFreeTree(bound);
  return product;
}

// Every power of the list (in place) raised by shift and every coefficient
// multiplied by factor (borrowed; null for 1).
void ShiftList(ExprNode* list, const ExprNode* shift, const ExprNode* factor) {
  for (int k = 0; k < list->argc; ++k) {
    ExprNode* pair = CasGetArg(list, k);
    ReplaceArg(pair, 0, CasAddNumbers(CasCopyTree(PairPower(pair)), CasCopyTree(shift)));
    if (factor) ReplaceArg(pair, 1, Tidy(CasMul(CasCopyTree(factor), CasCopyTree(PairCoef(pair)))));
  }
}

bool HoldsBadValue(const ExprNode* v) {
  return CasIsErrorNode(v) || v->op == kOpUndefinedName || v->op == kOpInfinity ||
         CasContainsOp3(v, kOpError, kOpUndefinedName, kOpInfinity);
}

ExprNode* Apply(int op, const ExprNode* u) { return CasEval(CasMakeUnary(op, CasCopyTree(u))); }

// --- Product ---

// s times one further factor g (borrowed), to the order n.
ExprNode* MulFactor(ExprNode* s, const ExprNode* g, int n, uint8_t* flag) {
  int p = 0, q = 0;
  if (List(s)->argc > 0 && CasIsNegativeNumber(LowestPower(List(s))) && !FloorInt(LowestPower(List(s)), &p))
    return Fail(s);
  ExprNode* other = Check(ExpandTo(PartNode(s, CasCopyTree(g)), n - p, flag));
  if (!other) return Fail(s);
  if (List(other)->argc > 0 && CasIsNegativeNumber(LowestPower(List(other))) &&
      !FloorInt(LowestPower(List(other)), &q))
    return Fail(s, other);
  if (q < 0) {
    s = ExpandAs(s, CasCopyTree(Expr(s)), n - q, flag);
    if (!s) return Fail(nullptr, other);
  }
  SetList(s, MulTruncated(List(s), List(other), n));
  CasFreeTree(other);
  SetKnown(s, n + 1);
  SetExpr(s, CasMul(CasCopyTree(Expr(s)), CasCopyTree(g)));
  return s;
}

ExprNode* Product(ExprNode* s, int n, uint8_t* flag) {
  ExprNode* f = CasCopyTree(Expr(s));
  s = ExpandAs(s, CasCopyTree(CasGetArg(f, 0)), n, flag);
  for (int k = 1; s && k <= kRetries && List(s)->argc == 0; ++k)
    s = ExpandAs(s, CasCopyTree(CasGetArg(f, 0)), n + k, flag);
  for (int k = 1; s && k < f->argc; ++k) {
    s = MulFactor(s, CasGetArg(f, k), n, flag);
    if (s->op == kOpLimitMarker) return Fail(s, f);
  }
  if (!s) return Fail(nullptr, f);
  SetExpr(s, f);
  return s;
}

// --- Sum ---

// log(u) in t (consumed) rewritten as ln(u)/ln(10), bottom-up.
ExprNode* LogToLn(ExprNode* t) {
  if (t->argc == 0 || t->op <= kOpString) return t;
  CasDepthGuard guard;
  for (int k = 0; k < t->argc; ++k) CasSetArgAt(t, k, LogToLn(CasGetArg(t, k)));
  if (t->op != kOpLog || t->argc != 1) return t;
  ExprNode* u = CasCopyTree(CasGetArg(t, 0));
  CasFreeTree(t);
  return CasDiv(CasMakeUnary(kOpLn, u), CasMakeUnary(kOpLn, CasIntegerFromInt(10)));
}

ExprNode* Sum(ExprNode* s, int n, uint8_t* flag) {
  *flag = 1;
  ExprNode* f = CasCopyTree(Expr(s));
  s = ExpandAs(s, CasCopyTree(CasGetArg(f, 0)), n, flag);
  if (!s) return Fail(nullptr, f);
  // Every term is expanded to n; the sum is known as far as its least known term.
  for (int k = 1; k < f->argc; ++k) {
    const ExprNode* t = CasGetArg(f, k);
    ExprNode* term = Check(ExpandTo(PartNode(s, CasCopyTree(t)), n, flag));
    if (!term) return Fail(s, f);
    ExprNode* list = CasCopyTree(List(s));
    for (int j = 0; j < List(term)->argc; ++j) {
      const ExprNode* pair = CasGetArg(List(term), j);
      list = CasCoefListAdd(list, CasCopyTree(PairPower(pair)), CasCopyTree(PairCoef(pair)));
    }
    if (!KnownWhole(term) && (KnownWhole(s) || CasCompareNumbers(Known(term), Known(s)) == 2))
      ReplaceArg(s, kSeriesKnownOrder, CasCopyTree(Known(term)));
    CasFreeTree(term);
    SetList(s, list);
  }
  ExprNode* list = List(s);
  if (CasContainsOp(list, kOpLog) && CasContainsOp(list, kOpLn) && CasCountNodes(list) < kLogTidyNodes) {
    ExprNode* tidied = CasNewNode(kOpList, 0);
    for (int j = 0; j < list->argc; ++j) {
      const ExprNode* pair = CasGetArg(list, j);
      CasAppendArg(tidied, MakePair(CasCopyTree(PairPower(pair)),
                                    CasEvalAndExpand(LogToLn(CasCopyTree(PairCoef(pair))))));
    }
    SetList(s, tidied);
  }
  SetExpr(s, f);
  return s;
}

// --- Powers ---

// b^v with a base free of x.
ExprNode* ExpOf(ExprNode* s, int n, uint8_t* flag) {
  ExprNode* f = CasCopyTree(Expr(s));
  const ExprNode* b = CasGetArg(f, 0);
  const bool natural = b->op == kOpE;
  ExprNode* logB = natural ? nullptr : Apply(kOpLn, b);
  auto fail = [&](ExprNode* node) {
    if (logB) CasFreeTree(logB);
    return Fail(node, f);
  };
  if (logB && HoldsBadValue(logB)) return fail(s);
  s = ExpandAs(s, CasCopyTree(CasGetArg(f, 1)), n, flag);
  if (!s) return fail(nullptr);
  const ExprNode* v = List(s);
  const bool whole = KnownWhole(s);
  auto finish = [&](ExprNode* list, bool exact) {
    SetList(s, list);
    if (exact)
      SetKnownWhole(s);
    else
      SetKnown(s, n + 1);
    SetExpr(s, f);
    if (logB) CasFreeTree(logB);
    return s;
  };
  if (v->argc == 0) {
    ExprNode* list = CasNewNode(kOpList, 0);
    CasAppendArg(list, MakePair(CasIntegerFromInt(0), CasIntegerFromInt(1)));
    return finish(list, whole);
  }
  if (HasFraction(v) || CasIsNegativeNumber(LowestPower(v))) return fail(s);
  const ExprNode* v0 = CasIsZero(LowestPower(v)) ? PairCoef(CasLastArg(v)) : nullptr;
  ExprNode* w0 = v0 ? CasPow(CasCopyTree(b), CasCopyTree(v0)) : CasIntegerFromInt(1);
  if (HoldsBadValue(w0)) {
    CasFreeTree(w0);
    return fail(s);
  }
  if (v0 && v->argc == 1) {
    ExprNode* list = CasNewNode(kOpList, 0);
    CasAppendArg(list, MakePair(CasIntegerFromInt(0), w0));
    return finish(list, whole);
  }
  std::vector<const ExprNode*> rv;
  if (!Row(v, 0, n, &rv)) {
    CasFreeTree(w0);
    return fail(s);
  }
  std::vector<ExprNode*> w(n + 1 > 0 ? n + 1 : 1, nullptr);
  w[0] = w0;
  for (int m = 1; m <= n; ++m) {
    CasChargeIntegrationStep();
    ExprNode* g = Convolve(rv, Borrowed(w), m, 1, m, [](int k) { return k; });
    if (logB) g = CasMul(CasCopyTree(logB), g);
    if (m > 1) g = CasDiv(g, CasIntegerFromInt(m));
    w[m] = Tidy(g);
  }
  if (RowHasError(w)) {
    FreeRow(w);
    return fail(s);
  }
  return finish(ListOfRow(w, 0), false);
}

bool OddInteger(const ExprNode* t) { return t->op == kOpInteger && (CasLeafBigInt(t)->Mag()[0] & 1) != 0; }

// −1 raised to e (an integer or a fraction leaf) when that is real: its sign in *sign.
bool RealSignPower(const ExprNode* e, int* sign) {
  if (e->op == kOpInteger) {
    *sign = OddInteger(e) ? -1 : 1;
    return true;
  }
  if (e->op != kOpFraction || e->argc != 2 || !OddInteger(CasGetArg(e, 1))) return false;
  *sign = OddInteger(CasGetArg(e, 0)) ? -1 : 1;
  return true;
}

// The power recurrence on the list w (borrowed) whose lowest power is 0 with
// a non-zero coefficient: the list of w^r to the order m.
ExprNode* Miller(const ExprNode* list, const ExprNode* r, int m) {
  if (m > kOrderRange || m < -kOrderRange) return nullptr;
  if (m < 0) return CasNewNode(kOpList, 0);
  std::vector<const ExprNode*> u;
  if (!Row(list, 0, m, &u) || !u[0]) return nullptr;
  std::vector<ExprNode*> w(m + 1, nullptr);
  ExprNode* w0 = CasPow(CasCopyTree(u[0]), CasCopyTree(r));
  if (CasContainsOp(w0, kOpLn)) {
    if (CasContainsOp2(w0, kOpComplex, kOpImaginary) && CasCountNodes(w0) < kLeadSimplifyNodes)
      w0 = CasSimplifyCore(w0);
    else
      w0 = CasCombineLogarithms(w0);
  }
  w[0] = w0;
  if (HoldsBadValue(w0)) {
    FreeRow(w);
    return nullptr;
  }
  for (int i = 1; i <= m; ++i) {
    CasChargeIntegrationStep();
    ExprNode* j = Convolve(u, Borrowed(w), i, 1, i, [](int k) { return k; });
    ExprNode* k = Convolve(Borrowed(w), u, i, 1, i - 1, [](int k) { return k; });
    ExprNode* top = CasSub(CasMul(CasCopyTree(r), j), k);
    ExprNode* bottom = i == 1 ? CasCopyTree(u[0]) : CasMul(CasIntegerFromInt(i), CasCopyTree(u[0]));
    w[i] = Tidy(CasDiv(top, bottom));
  }
  if (RowHasError(w)) {
    FreeRow(w);
    return nullptr;
  }
  return ListOfRow(w, 0);
}

ExprNode* PowerOf(ExprNode* s, int n, uint8_t* flag) {
  ExprNode* f = CasCopyTree(Expr(s));
  const ExprNode* u = CasGetArg(f, 0);
  const ExprNode* r = CasGetArg(f, 1);
  const ExprNode* x = Var(s);
  s = ExpandAs(s, CasCopyTree(u), n, flag);
  if (!s) return Fail(nullptr, f);
  if (List(s)->argc == 0 && r->op == kOpInteger && !CasIsNegativeNumber(r)) {
    SetExpr(s, f);
    return s;
  }
  if (CasCoefListHasFractionalPower(List(s)) || !CasIsRealNumber(r)) return Fail(s, f);
  for (int k = 1; k <= kRetries && List(s)->argc == 0; ++k) {
    s = ExpandAs(s, CasCopyTree(u), n + k, flag);
    if (!s) return Fail(nullptr, f);
  }
  if (List(s)->argc == 0) return Fail(s, f);
  const ExprNode* low = LowestPower(List(s));
  if (CasIsZero(low)) {
    if (List(s)->argc == 1) {
      ExprNode* c = CasPow(CasCopyTree(PairCoef(CasLastArg(List(s)))), CasCopyTree(r));
      if (HoldsBadValue(c)) {
        CasFreeTree(c);
        return Fail(s, f);
      }
      ExprNode* list = CasNewNode(kOpList, 0);
      CasAppendArg(list, MakePair(CasIntegerFromInt(0), c));
      SetList(s, list);
      SetKnown(s, n + 1);
      SetExpr(s, f);
      return s;
    }
    ExprNode* list = Miller(List(s), r, n);
    if (!list) return Fail(s, f);
    SetList(s, list);
    SetKnown(s, n + 1);
    SetExpr(s, f);
    return s;
  }
  // A leading power k: u = (x − a)^k·w with w(a) ≠ 0, u^r = (x − a)^(k·r)·w^r.
  ExprNode* k = CasCopyTree(low);
  ExprNode* shift = CasMulNumbers(CasCopyTree(k), CasCopyTree(r));
  auto fail = [&](ExprNode* node) {
    CasFreeTree(k);
    CasFreeTree(shift);
    return Fail(node, f);
  };
  int floorShift;
  if ((shift->op != kOpInteger && shift->op != kOpFraction) || !FloorInt(shift, &floorShift)) return fail(s);
  ExprNode* phase = nullptr;
  if (Direction(s) < 0 && r->op == kOpFraction) {
    // Below the point (x − a)^k is (−1)^k·|x − a|^k: the factor that takes
    // the branch of the power through.
    int signK, signR, signS;
    ExprNode* kr = CasMulNumbers(CasCopyTree(k), CasCopyTree(r));
    const bool real = RealSignPower(k, &signK) && RealSignPower(kr, &signS);
    CasFreeTree(kr);
    bool realR = true;
    if (real && signK < 0) realR = RealSignPower(r, &signR);
    if (!real || !realR) return fail(s);
    const int sign = (signK < 0 ? signR : 1) * signS;
    if (sign < 0) phase = CasIntegerFromInt(-1);
  }
  ExprNode* base = CasIsZero(Point(s)) ? CasCopyTree(x) : CasSub(CasCopyTree(x), CasCopyTree(Point(s)));
  ExprNode* w = CasEvalAndExpand(CasMul(CasPow(base, CasNegateNumber(CasCopyTree(k))), CasCopyTree(u)));
  const int m = n - floorShift;
  s = ExpandAs(s, w, m, flag);
  for (int j = 1; s && j <= kRetries && List(s)->argc == 0; ++j) s = ExpandAs(s, CasCopyTree(Expr(s)), m + j, flag);
  if (!s || List(s)->argc == 0 || !CasIsZero(LowestPower(List(s)))) {
    if (phase) CasFreeTree(phase);
    return fail(s);
  }
  ExprNode* list;
  int known = n + 1;
  if (List(s)->argc == 1) {
    ExprNode* d = CasPow(CasCopyTree(PairCoef(CasFirst(List(s)))), CasCopyTree(r));
    list = CasNewNode(kOpList, 0);
    CasAppendArg(list, MakePair(CasIntegerFromInt(0), d));
    int wk;
    if (SmallInt(Known(s), &wk)) known = wk + floorShift;
  } else {
    list = Miller(List(s), r, m);
  }
  if (!list || HoldsBadValue(list)) {
    if (list) CasFreeTree(list);
    if (phase) CasFreeTree(phase);
    return fail(s);
  }
  ShiftList(list, shift, phase);
  if (phase) CasFreeTree(phase);
  CasFreeTree(k);
  CasFreeTree(shift);
  SetList(s, list);
  if (KnownWhole(s) && List(s)->argc == 1)
    SetKnownWhole(s);
  else
    SetKnown(s, known);
  SetExpr(s, f);
  return s;
}

ExprNode* Power(ExprNode* s, int n, uint8_t* flag) {
  const ExprNode* f = Expr(s);
  const ExprNode* x = Var(s);
  if (!Holds(CasGetArg(f, 0), x)) return ExpOf(s, n, flag);
  if (Holds(CasGetArg(f, 1), x)) {
    // u^v = e^(v·ln(u)).
    ExprNode* original = CasCopyTree(f);
    ExprNode* exponent = CasMul(CasCopyTree(CasGetArg(f, 1)), CasMakeUnary(kOpLn, CasCopyTree(CasGetArg(f, 0))));
    ExprNode* rewritten = CasMakeBinary(kOpPower, CasNewNode(kOpE, 0), exponent);
    s = ExpandAs(s, rewritten, n, flag);
    if (!s) return Fail(nullptr, original);
    SetExpr(s, original);
    return s;
  }
  return PowerOf(s, n, flag);
}

// --- Logarithms ---

ExprNode* Ln(ExprNode* s, int n, uint8_t* flag) {
  ExprNode* f = CasCopyTree(Expr(s));
  s = ExpandAs(s, CasCopyTree(CasGetArg(f, 0)), n, flag);
  if (!s) return Fail(nullptr, f);
  const ExprNode* u = List(s);
  if (u->argc == 0 || HasFraction(u) || !CasIsZero(LowestPower(u))) return Fail(s, f);
  const ExprNode* u0 = PairCoef(CasLastArg(u));
  ExprNode* b0 = Apply(kOpLn, u0);
  if (HoldsBadValue(b0)) {
    CasFreeTree(b0);
    return Fail(s, f);
  }
  if (u->argc == 1) {
    ExprNode* list = CasNewNode(kOpList, 0);
    CasAppendArg(list, MakePair(CasIntegerFromInt(0), b0));
    const bool whole = KnownWhole(s);
    SetList(s, list);
    if (whole)
      SetKnownWhole(s);
    else
      SetKnown(s, n + 1);
    SetExpr(s, f);
    return s;
  }
  std::vector<const ExprNode*> ru;
  if (!Row(u, 0, n, &ru)) {
    CasFreeTree(b0);
    return Fail(s, f);
  }
  std::vector<ExprNode*> b(n + 1 > 0 ? n + 1 : 1, nullptr);
  b[0] = b0;
  for (int i = 1; i <= n; ++i) {
    CasChargeIntegrationStep();
    ExprNode* top = ru[i] ? CasMul(CasIntegerFromInt(i), CasCopyTree(ru[i])) : CasIntegerFromInt(0);
    // b_0 stays out of the sum: its weight is 0.
    ExprNode* sum = Convolve(Borrowed(b), ru, i, 1, i - 1, [](int k) { return k; });
    ExprNode* bottom = i == 1 ? CasCopyTree(ru[0]) : CasMul(CasIntegerFromInt(i), CasCopyTree(ru[0]));
    b[i] = Tidy(CasDiv(CasSub(top, sum), bottom));
  }
  if (RowHasError(b)) {
    FreeRow(b);
    return Fail(s, f);
  }
  SetList(s, ListOfRow(b, 0));
  SetKnown(s, n + 1);
  SetExpr(s, f);
  return s;
}

ExprNode* Log(ExprNode* s, int n, uint8_t* flag) {
  ExprNode* f = CasCopyTree(Expr(s));
  ExprNode* factor = CasEval(CasMakeUnary(kOpLog, CasNewNode(kOpE, 0)));
  ExprNode* rewritten = CasMul(factor, CasMakeUnary(kOpLn, CasCopyTree(CasGetArg(f, 0))));
  s = ExpandAs(s, rewritten, n, flag);
  if (!s) return Fail(nullptr, f);
  SetExpr(s, f);
  return s;
}

// --- Circular and hyperbolic functions ---

// sin, cos, sinh or cosh of u: both members of the pair advance together.
ExprNode* SinCos(ExprNode* s, int n, uint8_t* flag) {
  ExprNode* f = CasCopyTree(Expr(s));
  const int op = f->op;
  const bool hyperbolic = op == kOpSinh || op == kOpCosh;
  const bool sine = op == kOpSin || op == kOpSinh;
  const uint8_t sumFlag = *flag;
  s = ExpandAs(s, CasCopyTree(CasGetArg(f, 0)), n, flag);
  if (!s) return Fail(nullptr, f);
  const ExprNode* u = List(s);
  if (HasFraction(u) || (u->argc > 0 && CasIsNegativeNumber(LowestPower(u)))) return Fail(s, f);
  // sin(u) is u to the first order when u vanishes at the point to the first order.
  ExprNode* one = CasIntegerFromInt(1);
  const bool vanishes = u->argc == 0 || CasCompareNumbers(LowestPower(u), one) != 2;
  CasFreeTree(one);
  if (op == kOpSin && sumFlag == 0 && n == 1 && CasIsZero(Point(s)) && vanishes) {
    SetList(s, CasSeriesTidyTrig(CasCopyTree(u)));
    SetKnown(s, n + 1);
    SetExpr(s, f);
    return s;
  }
  std::vector<const ExprNode*> ru;
  if (!Row(u, 0, n, &ru)) return Fail(s, f);
  ExprNode* u0 = ru.empty() || !ru[0] ? CasIntegerFromInt(0) : CasCopyTree(ru[0]);
  const int sinOp = hyperbolic ? kOpSinh : kOpSin, cosOp = hyperbolic ? kOpCosh : kOpCos;
  std::vector<ExprNode*> sv(n + 1 > 0 ? n + 1 : 1, nullptr), cv(sv.size(), nullptr);
  sv[0] = Apply(sinOp, u0);
  cv[0] = Apply(cosOp, u0);
  CasFreeTree(u0);
  for (int m = 1; m <= n; ++m) {
    CasChargeIntegrationStep();
    ExprNode* ds = Convolve(ru, Borrowed(cv), m, 1, m, [](int k) { return k; });
    ExprNode* dc = Convolve(ru, Borrowed(sv), m, 1, m, [](int k) { return k; });
    if (!hyperbolic) dc = CasMul(CasIntegerFromInt(-1), dc);
    if (m > 1) {
      ds = CasDiv(ds, CasIntegerFromInt(m));
      dc = CasDiv(dc, CasIntegerFromInt(m));
    }
    sv[m] = Tidy(ds);
    cv[m] = Tidy(dc);
  }
  std::vector<ExprNode*>& keep = sine ? sv : cv;
  std::vector<ExprNode*>& drop = sine ? cv : sv;
  FreeRow(drop);
  if (RowHasError(keep)) {
    FreeRow(keep);
    return Fail(s, f);
  }
  SetList(s, CasSeriesTidyTrig(ListOfRow(keep, 0)));
  SetKnown(s, n + 1);
  SetExpr(s, f);
  return s;
}

// tan(u) = sin(u)·cos(u)^−1, tanh likewise, built as written so that the
// simplifier does not fold the quotient back.
ExprNode* TanQuotient(ExprNode* s, int n, uint8_t* flag) {
  ExprNode* f = CasCopyTree(Expr(s));
  const bool hyperbolic = f->op == kOpTanh;
  const ExprNode* u = CasGetArg(f, 0);
  ExprNode* num = CasMakeUnary(hyperbolic ? kOpSinh : kOpSin, CasCopyTree(u));
  ExprNode* den = CasMakeUnary(hyperbolic ? kOpCosh : kOpCos, CasCopyTree(u));
  ExprNode* quotient = CasMakeBinary(kOpProduct, num, CasMakeBinary(kOpPower, den, CasIntegerFromInt(-1)));
  s = ExpandAs(s, quotient, n, flag);
  if (!s) return Fail(nullptr, f);
  SetExpr(s, f);
  return s;
}

// An inverse function F(u): F(u0) and the integral of u'·F'(u).
ExprNode* Inverse(ExprNode* s, int n, uint8_t* flag) {
  ExprNode* f = CasCopyTree(Expr(s));
  const int op = f->op;
  const ExprNode* arg = CasGetArg(f, 0);
  auto square = [&] { return CasPow(CasCopyTree(arg), CasIntegerFromInt(2)); };
  ExprNode* derivative = nullptr;
  switch (op) {
    case kOpAsin:
    case kOpAcos:
      derivative = CasPow(CasSub(CasIntegerFromInt(1), square()), CasMakeMinusHalf());
      if (op == kOpAcos) derivative = CasMul(CasIntegerFromInt(-1), derivative);
      break;
    case kOpAtan: derivative = CasPow(CasAdd(CasIntegerFromInt(1), square()), CasIntegerFromInt(-1)); break;
    case kOpAsinh: derivative = CasPow(CasAdd(CasIntegerFromInt(1), square()), CasMakeMinusHalf()); break;
    case kOpAcosh:
      derivative = CasMul(CasPow(CasSub(CasCopyTree(arg), CasIntegerFromInt(1)), CasMakeMinusHalf()),
                          CasPow(CasAdd(CasCopyTree(arg), CasIntegerFromInt(1)), CasMakeMinusHalf()));
      break;
    default: derivative = CasPow(CasSub(CasIntegerFromInt(1), square()), CasIntegerFromInt(-1)); break;
  }
  ExprNode* g = Check(ExpandTo(PartNode(s, derivative), n - 1, flag));
  if (!g) return Fail(s, f);
  s = ExpandAs(s, CasCopyTree(arg), n, flag);
  if (!s) return Fail(g, f);
  const ExprNode* u = List(s);
  std::vector<const ExprNode*> ru, rg;
  if ((List(g)->argc > 0 && CasIsNegativeNumber(LowestPower(List(g)))) || !Row(u, 0, n, &ru) ||
      !Row(List(g), 0, n, &rg)) {
    CasFreeTree(g);
    return Fail(s, f);
  }
  ExprNode* u0 = ru.empty() || !ru[0] ? CasIntegerFromInt(0) : CasCopyTree(ru[0]);
  std::vector<ExprNode*> w(n + 1 > 0 ? n + 1 : 1, nullptr);
  w[0] = Apply(op, u0);
  CasFreeTree(u0);
  for (int m = 1; m <= n; ++m) {
    CasChargeIntegrationStep();
    ExprNode* c = Convolve(ru, rg, m, 1, m, [](int k) { return k; });
    if (m > 1) c = CasDiv(c, CasIntegerFromInt(m));
    w[m] = Tidy(c);
  }
  CasFreeTree(g);
  if (RowHasError(w)) {
    FreeRow(w);
    return Fail(s, f);
  }
  SetList(s, CasSeriesTidyComplexPair(ListOfRow(w, 0)));
  SetKnown(s, n + 1);
  SetExpr(s, f);
  return s;
}

// --- Any other expression: derivatives at the point ---

bool IsStep(const ExprNode* t) { return (t->op == kOpHeaviside || t->op == kOpDelta) && t->argc >= 1; }

// The value beside the point, from the node's side, of heaviside(w) or
// delta(w) (borrowed); null when the side cannot decide.
ExprNode* StepValueBeside(const ExprNode* step, const ExprNode* s) {
  const ExprNode* w = CasGetArg(step, 0);
  ExprNode* at = CasSubstituteFull(CasCopyTree(w), Var(s), Point(s));
  if (HoldsBadValue(at)) {
    CasFreeTree(at);
    return nullptr;
  }
  if (!CasIsZero(at)) {
    if (step->op == kOpDelta) {
      CasFreeTree(at);
      return CasIntegerFromInt(0);
    }
    return CasEval(CasMakeUnary(kOpHeaviside, at));
  }
  CasFreeTree(at);
  if (step->op == kOpDelta) return CasIntegerFromInt(0);
  // w vanishes at the point: its leading term gives its sign beside it.
  uint8_t flag = 0;
  ExprNode* node = Check(ExpandTo(PartNode(s, CasCopyTree(w)), kRetries, &flag));
  if (!node) return nullptr;
  ExprNode* result = nullptr;
  const ExprNode* list = List(node);
  if (list->argc > 0 && CasIsRealNumber(PairCoef(CasLastArg(list)))) {
    int k;
    if (SmallInt(LowestPower(list), &k)) {
      int sign = CasNumberSign(PairCoef(CasLastArg(list)));
      if (k % 2 != 0) sign *= Direction(s);
      result = CasIntegerFromInt(sign > 0 ? 1 : 0);
    }
  }
  CasFreeTree(node);
  return result;
}

// Steps in t (consumed) replaced by their values beside the point; null when
// one cannot be decided.
ExprNode* StepsBeside(ExprNode* t, const ExprNode* s) {
  if (IsStep(t)) {
    ExprNode* v = StepValueBeside(t, s);
    CasFreeTree(t);
    return v;
  }
  if (t->argc == 0 || t->op <= kOpString) return t;
  CasDepthGuard guard;
  for (int k = 0; k < t->argc; ++k) {
    ExprNode* a = StepsBeside(CasGetArg(t, k), s);
    if (!a) {
      CasSetArgAt(t, k, CasIntegerFromInt(0));
      CasFreeTree(t);
      return nullptr;
    }
    CasSetArgAt(t, k, a);
    t->flags |= kNodeChanged;
  }
  return t;
}

bool HoldsStep(const ExprNode* t) { return IsStep(t) || CasAnyNode(t, IsStep); }

// t's value at the point (t borrowed): steps from the node's side when it has one.
ExprNode* ValueAt(const ExprNode* t, const ExprNode* s) {
  ExprNode* copy = CasCopyTree(t);
  if (Direction(s) != 0 && HoldsStep(copy)) {
    copy = StepsBeside(copy, s);
    if (!copy) return nullptr;
    CasClearEvaluated(copy);
    copy = CasEval(copy);
  }
  return CasSubstituteFull(copy, Var(s), Point(s));
}

ExprNode* ByDerivatives(ExprNode* s, int n) {
  const ExprNode* f = Expr(s);
  ExprNode* v = ValueAt(f, s);
  if (!v || HoldsBadValue(v)) {
    if (v) CasFreeTree(v);
    return Fail(s);
  }
  ExprNode* list = CasNewNode(kOpList, 0);
  if (!CasIsZero(v))
    CasAppendArg(list, MakePair(CasIntegerFromInt(0), v));
  else
    CasFreeTree(v);
  ExprNode* d = CasCopyTree(f);
  ExprNode* factorial = CasIntegerFromInt(1);
  for (int i = 1; i <= n; ++i) {
    CasChargeIntegrationStep();
    d = CasDifferentiate(d, Var(s));
    if (d->op == kOpLimitMarker || d->op == kOpDiff || CasContainsOp(d, kOpDiff) || HoldsBadValue(d) ||
        CasCountNodes(d) > kDerivativeNodes) {
      CasFreeTree(d);
      CasFreeTree(factorial);
      CasFreeTree(list);
      return Fail(s);
    }
    if (CasIsZero(d)) break;
    factorial = CasMul(factorial, CasIntegerFromInt(i));
    ExprNode* value = ValueAt(d, s);
    if (!value || HoldsBadValue(value)) {
      if (value) CasFreeTree(value);
      CasFreeTree(d);
      CasFreeTree(factorial);
      CasFreeTree(list);
      return Fail(s);
    }
    ExprNode* coef = Tidy(CasDiv(value, CasCopyTree(factorial)));
    if (CasIsZero(coef))
      CasFreeTree(coef);
    else
      CasPrependArg(list, MakePair(CasIntegerFromInt(i), coef));
  }
  CasFreeTree(d);
  CasFreeTree(factorial);
  SetList(s, list);
  SetKnown(s, n + 1);
  return s;
}

// --- The expansion ---

// The expression of s is rewritten in 1/x about 0: a new node (s consumed).
ExprNode* FromInfinity(ExprNode* s) {
  ExprNode* x = CasCopyTree(Var(s));
  const int direction = CasIsMinusInfinity(Point(s)) ? -1 : 1;
  ExprNode* inverse = CasPow(CasCopyTree(x), CasIntegerFromInt(-1));
  ExprNode* f = CasSubstituteAndReeval(CasCopyTree(Expr(s)), x, inverse);
  CasFreeTree(inverse);
  CasFreeTree(s);
  if (!CasIsErrorNode(f) && CasCountNodes(f) < kCombineNodes) f = CasCombineTree(f);
  return CasMakeSeriesNode(x, CasIntegerFromInt(0), f, direction);
}

ExprNode* Collected(ExprNode* s, int n) {
  ExprNode* list = CasCollectInVariable(CasShiftToPoint(Expr(s), Var(s), Point(s)), Var(s));
  if (list->op != kOpList || HoldsBadValue(list)) {
    CasFreeTree(list);
    return Fail(s);
  }
  ExprNode* bound = CasIntegerFromInt(n);
  DropAbove(list, bound);
  CasFreeTree(bound);
  SetList(s, list);
  SetKnown(s, n);
  return s;
}

ExprNode* Dispatch(ExprNode* s, int n, uint8_t* flag) {
  switch (Expr(s)->op) {
    case kOpProduct: return Product(s, n, flag);
    case kOpSum: return Sum(s, n, flag);
    case kOpPower: return Expr(s)->argc == 2 ? Power(s, n, flag) : Fail(s);
    case kOpAbs:
    case kOpFactorial: return Fail(s);
    case kOpLn: return Ln(s, n, flag);
    case kOpLog: return Log(s, n, flag);
    case kOpSin:
    case kOpCos:
    case kOpSinh:
    case kOpCosh: return SinCos(s, n, flag);
    case kOpTan:
    case kOpTanh: return TanQuotient(s, n, flag);
    case kOpAsin:
    case kOpAcos:
    case kOpAtan:
    case kOpAsinh:
    case kOpAcosh:
    case kOpAtanh: return Inverse(s, n, flag);
    default: return ByDerivatives(s, n);
  }
}

ExprNode* ExpandTo(ExprNode* s, int n, uint8_t* flag) {
  CasDepthGuard guard;
  CasChargeIntegrationStep();
  const ExprNode* known = Known(s);
  if (CasIsPlusInfinity(known)) return s;
  int k;
  if (SmallInt(known, &k) && k > n) return s;
  if (Point(s)->op == kOpInfinity) return ExpandTo(FromInfinity(s), n, flag);
  if (CasSeriesIsLaurentPolynomial(Expr(s), Var(s), Point(s))) return CasSeriesDropZeroCoefs(Collected(s, n));
  s = Dispatch(s, n, flag);
  if (s->op == kOpLimitMarker) return s;
  if (Failed(s)) return Fail(s);
  return CasSeriesDropZeroCoefs(s);
}

}  // namespace

ExprNode* CasSeriesExpand(ExprNode* series, const ExprNode* order, uint8_t* sumFlag) {
  int n;
  if (!SmallInt(order, &n)) return Fail(series);
  return ExpandTo(series, n, sumFlag);
}
