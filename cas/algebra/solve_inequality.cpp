// Inequalities in one name: linear isolation when other names are present,
// otherwise sign analysis over the critical points (domain boundaries of
// roots, zeros and poles), each point and each interval between them tested
// by the truth of the relation itself.
#include "cas/algebra/solve_inequality.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/solve_variable.h"
#include "cas/algebra/term_list.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/decimal_results.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "numtext/decimal_builtin.h"

namespace {

// At most this many critical points are walked; more answers "not solved".
constexpr int kOpAsin = 24, kOpAcos = 25, kOpAtanh = 32;
constexpr size_t kMaxCriticalPoints = 64;

bool IsInequality(int op) {
  return op == kOpLess || op == kOpGreater || op == kOpLessEqual || op == kOpGreaterEqual;
}

int Mirror(int op) {
  switch (op) {
    case kOpLess: return kOpGreater;
    case kOpGreater: return kOpLess;
    case kOpLessEqual: return kOpGreaterEqual;
    default: return kOpLessEqual;
  }
}

bool HoldsInfinity(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpInfinity; });
}

bool HoldsOtherName(const ExprNode* t, const ExprNode* x) {
  return CasFindNode(t, [&](const ExprNode* n) { return n->op == kOpName && !CasTreesEqual(n, x); });
}

// The real value of a tree free of names, or false.
bool RealValue(const ExprNode* t, double* v) {
  ExprNode* a = CasApprox(CasCopyTree(t));
  DecimalNumber d;
  const bool ok = a && !CasIsErrorNode(a) && CasNodeToDecimalCode(a, &d) == 0;
  if (ok) *v = BcdToDouble(&d);
  CasFreeTree(a);
  return ok && std::isfinite(*v);
}

struct CriticalPoint {
  ExprNode* exact;  // owned
  double value;
};

// The solutions x = c of e = 0 (e consumed) added as points; false when the
// solver left anything it could not turn into a real number.
bool AddZeros(ExprNode* e, const ExprNode* x, std::vector<CriticalPoint>* points) {
  ExprNode* s = CasSolveForVariable(e, x);
  bool ok = s && s->op == kOpList;
  for (int k = 0; ok && k < s->argc; ++k) {
    const ExprNode* q = CasGetArg(s, k);
    if (q->op != kOpEqual || !CasTreesEqual(CasFirst(q), x)) {
      ok = false;
      break;
    }
    const ExprNode* c = CasGetArg(q, 1);
    if (CasTreesEqual(c, x)) continue;  // every value: no boundary
    // A periodic family has zeros without end: no finite set of points bounds it.
    if (HoldsOtherName(c, x) || CasContainsOp2(c, kOpConst, kOpConstN)) {
      ok = false;
      break;
    }
    double v;
    if (!RealValue(c, &v)) continue;  // a non-real zero bounds nothing
    points->push_back({CasCopyTree(c), v});
  }
  CasFreeTree(s);
  return ok;
}

// 1 when f op 0 holds at x = value (value consumed) for the relation's op,
// 0 when not (a value outside the real domain included).
int HoldsAt(const ExprNode* relation, const ExprNode* f, const ExprNode* x, ExprNode* value) {
  ExprNode* t = CasSubstituteAndReeval(CasCopyTree(f), x, value);
  CasFreeTree(value);
  double v;
  const bool real = t && !CasIsErrorNode(t) && RealValue(t, &v);
  CasFreeTree(t);
  if (!real) return 0;
  switch (relation->op) {
    case kOpLess: return v < 0;
    case kOpGreater: return v > 0;
    case kOpLessEqual: return v <= 0;
    default: return v >= 0;
  }
}

ExprNode* DecimalAt(double v) {
  DecimalNumber d;
  BcdFromDouble(v, &d);
  return CasDecimalLeaf(d);
}

ExprNode* Bound(int op, ExprNode* a, ExprNode* b) { return CasMakeBinary(op, a, b); }

}  // namespace

void CasDomainCriticalPoints(const ExprNode* e, const ExprNode* x, std::vector<ExprNode*>* boundaries,
                             std::vector<bool>* included) {
  auto holdsX = [&](const ExprNode* t) {
    return CasFindNode(t, [&](const ExprNode* m) { return CasTreesEqual(m, x); });
  };
  auto add = [&](ExprNode* b, bool in) {
    boundaries->push_back(b);
    if (included) included->push_back(in);
  };
  CasFindNode(e, [&](const ExprNode* n) {
    // The bases of roots (fractional powers, square roots): where one turns
    // negative the expression leaves the real numbers; the zero itself is in.
    const bool root = (n->op == kOpPower && n->argc == 2 && (CasGetArg(n, 1)->op == kOpFraction ||
                                                              CasGetArg(n, 1)->op == kOpDecimal)) ||
                      (n->op == kOpSqrt && n->argc == 1);
    // Negative powers too: the poles of a quotient whose factor cancels
    // (combining would lose them).
    double exponent = 0;
    const bool pole = n->op == kOpPower && n->argc == 2 && RealValue(CasGetArg(n, 1), &exponent) && exponent < 0;
    if ((root || pole) && holdsX(CasFirst(n))) add(CasCopyTree(CasFirst(n)), root);
    // arcsin and arccos are real on -1 <= w <= 1, arctanh only on -1 < w < 1.
    if ((n->op == kOpAsin || n->op == kOpAcos || n->op == kOpAtanh) && n->argc == 1 && holdsX(CasFirst(n))) {
      const bool closed = n->op != kOpAtanh;
      add(CasEval(CasMakeBinary(kOpSum, CasCopyTree(CasFirst(n)), CasMakeOne())), closed);
      add(CasEval(CasSub(CasCopyTree(CasFirst(n)), CasMakeOne())), closed);
    }
    return false;
  });
}

ExprNode* CasSortDisjunction(ExprNode* parts, const ExprNode* x) {
  // Parts arrive in the order of their intervals; the last one, when it is
  // unbounded above and others precede it, reads c < x.
  if (parts->op == kOpList && parts->argc > 1) {
    ExprNode* last = CasGetArg(parts, parts->argc - 1);
    if (IsInequality(last->op) && CasTreesEqual(CasFirst(last), x) &&
        (last->op == kOpGreater || last->op == kOpGreaterEqual)) {
      ExprNode* a = CasFirst(last);
      ExprNode* b = CasGetArg(last, 1);
      ExprNode* mirrored = CasMakeBinaryPlain(Mirror(last->op), CasCopyTree(b), CasCopyTree(a));
      CasSetArgAt(parts, parts->argc - 1, mirrored);
      CasFreeTree(last);
    }
  }
  return parts;
}

ExprNode* CasSolveInequality(ExprNode* relation, const ExprNode* x) {
  CasDepthGuard guard;
  if (!relation || !IsInequality(relation->op) || relation->argc != 2) return relation;
  if (HoldsInfinity(relation)) {
    CasFreeTree(relation);
    return CasNewNode(kOpUndefinedName, 0);
  }
  ExprNode* f = CasEval(CasSub(CasCopyTree(CasFirst(relation)), CasCopyTree(CasGetArg(relation, 1))));
  if (CasIsErrorNode(f)) {
    CasFreeTree(relation);
    return f;
  }
  if (HoldsOtherName(f, x)) {
    // Linear isolation: a·x + b op 0 with a numeric a of known sign.
    ExprNode* terms = CasIsPolynomialIn(f, x) ? CasCollectInVariable(CasCopyTree(f), x) : nullptr;
    double a = 0;
    if (terms && !CasIsErrorNode(terms) && CasPolyExprDegree(terms) == 1) {
      ExprNode* lead = CasPolyExprCoeffAt(terms, 1);
      if (!HoldsOtherName(lead, x) && RealValue(lead, &a) && a != 0) {
        ExprNode* bound = CasEval(CasDiv(CasSub(CasMakeZero(), CasPolyExprCoeffAt(terms, 0)), lead));
        const int op = a > 0 ? relation->op : Mirror(relation->op);
        CasFreeTree(terms);
        CasFreeTree(f);
        CasFreeTree(relation);
        ExprNode* out = CasNewNode(kOpList, 0);
        CasAppendArg(out, CasMakeBinaryPlain(op, CasCopyTree(x), bound));
        return out;
      }
      CasFreeTree(lead);
    }
    CasFreeTree(terms);
    CasFreeTree(f);
    return relation;
  }
  std::vector<CriticalPoint> points;
  auto giveUp = [&]() {
    for (auto& p : points) CasFreeTree(p.exact);
    CasFreeTree(f);
    return relation;
  };
  std::vector<ExprNode*> boundaries;
  CasDomainCriticalPoints(f, x, &boundaries);
  bool ok = true;
  for (ExprNode* b : boundaries) ok = AddZeros(b, x, &points) && ok;
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  CasCombineSplit(CasCopyTree(f), &num, &den);
  if (num) ok = AddZeros(num, x, &points) && ok;
  if (den) ok = AddZeros(den, x, &points) && ok;
  ok = ok && num && den;
  if (!ok || points.size() > kMaxCriticalPoints) return giveUp();
  std::sort(points.begin(), points.end(), [](const CriticalPoint& p, const CriticalPoint& q) { return p.value < q.value; });
  // Points of one value are one point.
  std::vector<CriticalPoint> unique;
  for (auto& p : points) {
    if (!unique.empty() && std::fabs(unique.back().value - p.value) <= 1e-12 * (1 + std::fabs(p.value)))
      CasFreeTree(p.exact);
    else
      unique.push_back(p);
  }
  points.clear();
  const size_t n = unique.size();
  // truth of the interval before point i (i = n: after the last) and at point i.
  std::vector<int> between(n + 1), at(n);
  for (size_t i = 0; i <= n; ++i) {
    double t;
    if (n == 0) t = 0;
    else if (i == 0) t = unique[0].value - std::fabs(unique[0].value) - 1;
    else if (i == n) t = unique[n - 1].value + std::fabs(unique[n - 1].value) + 1;
    else t = (unique[i - 1].value + unique[i].value) / 2;
    between[i] = HoldsAt(relation, f, x, DecimalAt(t));
    if (i < n) at[i] = HoldsAt(relation, f, x, CasCopyTree(unique[i].exact));
  }
  ExprNode* parts = CasNewNode(kOpList, 0);
  // Walk the line: a run of true pieces opens at a point or at -∞ and closes
  // at a point or at +∞.
  size_t i = 0;
  while (i <= n) {
    if (!between[i]) {
      if (i < n && at[i] && (i + 1 > n || !between[i + 1])) {
        CasAppendArg(parts, CasMakeBinaryPlain(kOpEqual, CasCopyTree(x), CasCopyTree(unique[i].exact)));
      }
      ++i;
      continue;
    }
    // Open at i - 1 (included when true there) or unbounded.
    const bool lowOpen = i == 0;
    const bool lowIn = !lowOpen && at[i - 1];
    size_t j = i;
    while (j < n && at[j] && between[j + 1]) ++j;
    const bool highOpen = j == n;
    const bool highIn = !highOpen && at[j];
    ExprNode* part;
    if (lowOpen && highOpen) {
      part = CasMakeBinaryPlain(kOpEqual, CasCopyTree(x), CasCopyTree(x));
    } else if (lowOpen) {
      part = CasMakeBinaryPlain(highIn ? kOpLessEqual : kOpLess, CasCopyTree(x), CasCopyTree(unique[j].exact));
    } else if (highOpen) {
      part = CasMakeBinaryPlain(lowIn ? kOpGreaterEqual : kOpGreater, CasCopyTree(x), CasCopyTree(unique[i - 1].exact));
    } else {
      part = CasMakeBinaryPlain(
          kOpAnd,
          CasMakeBinaryPlain(lowIn ? kOpLessEqual : kOpLess, CasCopyTree(unique[i - 1].exact), CasCopyTree(x)),
          CasMakeBinaryPlain(highIn ? kOpLessEqual : kOpLess, CasCopyTree(x), CasCopyTree(unique[j].exact)));
      part = CasEvalDispatch(part);
    }
    CasAppendArg(parts, part);
    i = j + 1;
    // The point closing the run was false, or the run reached the end.
  }
  for (auto& p : unique) CasFreeTree(p.exact);
  CasFreeTree(f);
  CasFreeTree(relation);
  return CasSortDisjunction(parts, x);
}
