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
#include "cas/algebra/expand.h"
#include "cas/algebra/invert.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/solve_variable.h"
#include "cas/algebra/term_list.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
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
constexpr int kOpAsin = 24, kOpAcos = 25, kOpAtanh = 32, kOpTan = 23, kOpAbs = 16, kOpLn = 19, kOpLog = 20;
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
  int kind = 2;  // a PointKind of a periodic member
};

// A periodic family of zeros x = v(n): v (owned), its constant's node inside
// v, and the values at n = 0 and the step to n = 1.
// kind: what the relation does at its members, known without rounding.
enum class PointKind { kZero, kPole, kBoundary };
struct Family {
  ExprNode* v;
  const ExprNode* constant;
  double first, step;
  PointKind kind;
};

// v with its constant replaced by the integer m, evaluated.
ExprNode* Member(const Family& f, int m) {
  ExprNode* t = CasCopyTree(f.v);
  ExprNode* k = CasIntegerFromInt(m);
  CasSubstitute(&t, f.constant, k, false);
  CasFreeTree(k);
  return CasEval(t);
}

// c as a family of one integer constant with a real, non-zero step.
bool AddFamily(const ExprNode* c, PointKind kind, std::vector<Family>* families) {
  const ExprNode* constant = nullptr;
  bool one = true;
  CasFindNode(c, [&](const ExprNode* n) {
    if (n->op != kOpConstN) return false;
    if (constant && !CasTreesEqual(constant, n)) one = false;
    constant = n;
    return !one;
  });
  if (!constant || !one || CasContainsOp(c, kOpConst)) return false;
  Family f{CasCopyTree(c), nullptr, 0, 0, kind};
  CasFindNode(f.v, [&](const ExprNode* n) {
    if (n->op == kOpConstN) f.constant = n;
    return f.constant != nullptr;
  });
  ExprNode* v0 = Member(f, 0);
  ExprNode* v1 = Member(f, 1);
  double a = 0, b = 0;
  const bool ok = RealValue(v0, &a) && RealValue(v1, &b) && std::fabs(b - a) > 1e-12;
  CasFreeTree(v0);
  CasFreeTree(v1);
  if (!ok) {
    CasFreeTree(f.v);
    return false;
  }
  f.first = a;
  f.step = b - a;
  families->push_back(f);
  return true;
}

// The solutions x = c of e = 0 (e consumed) added as points, or as families
// when periodic (and families is given); false when the solver left anything
// it could not turn into a real number.
bool AddZeros(ExprNode* e, const ExprNode* x, std::vector<CriticalPoint>* points,
              std::vector<Family>* families = nullptr, PointKind kind = PointKind::kBoundary) {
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
    // A periodic family has zeros without end: the walk covers one period.
    if (families && !HoldsOtherName(c, x) && CasContainsOp(c, kOpConstN)) {
      if (AddFamily(c, kind, families)) continue;
      ok = false;
      break;
    }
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

// f's real value at x = t, or false.
bool ValueAt(const ExprNode* f, const ExprNode* x, double t, double* v) {
  ExprNode* r = CasSubstituteAndReeval(CasCopyTree(f), x, DecimalAt(t));
  const bool ok = r && !CasIsErrorNode(r) && RealValue(r, v);
  CasFreeTree(r);
  return ok;
}

// The least multiple (at most four) of the longest step that every step
// divides and after which f repeats at a few sample points, or 0.
int PeriodMultiple(const ExprNode* f, const ExprNode* x, const std::vector<Family>& families, double* period) {
  double longest = 0;
  for (const Family& fam : families) longest = std::max(longest, std::fabs(fam.step));
  for (int k = 1; k <= 4; ++k) {
    const double T = k * longest;
    bool ok = true;
    for (const Family& fam : families) {
      const double q = T / std::fabs(fam.step);
      ok = ok && std::fabs(q - std::round(q)) < 1e-9 * q;
    }
    for (double t : {0.37, 1.91, -2.53}) {
      if (!ok) break;
      double a = 0, b = 0;
      const bool ra = ValueAt(f, x, t, &a), rb = ValueAt(f, x, t + T, &b);
      ok = ra == rb && (!ra || std::fabs(a - b) <= 1e-8 * (1 + std::fabs(a)));
    }
    if (ok) {
      *period = T;
      return k;
    }
  }
  return 0;
}

// The relation over one period [a, a + T] starting at a zero or pole, each
// piece repeated by a fresh integer constant: sin(x) > 0 gives
// 2·π·n < x < 2·π·n + π. Null when f does not repeat with the zeros' period.
ExprNode* WalkPeriodic(const ExprNode* relation, const ExprNode* f, const ExprNode* x, std::vector<Family>* families) {
  double T = 0;
  const int multiple = PeriodMultiple(f, x, *families, &T);
  if (!multiple) return nullptr;
  size_t longestAt = 0;
  for (size_t i = 0; i < families->size(); ++i)
    if (std::fabs((*families)[i].step) > std::fabs((*families)[longestAt].step)) longestAt = i;
  const Family& lf = (*families)[longestAt];
  ExprNode* period;
  {
    ExprNode* a = Member(lf, 0);
    ExprNode* b = Member(lf, 1);
    period = CasEval(CasMul(CasIntegerFromInt(multiple), CasMakeUnary(kOpAbs, CasSub(b, a))));
  }
  // The period around 0: it starts at the last zero or pole at or below 0.
  double start = -HUGE_VAL;
  for (const Family& fam : *families) {
    const double s = std::fabs(fam.step);
    double r = fam.first - s * std::floor(fam.first / s);
    if (r > 1e-12 * (1 + s) && s - r > 1e-12 * (1 + s)) r -= s;
    else r = 0;
    start = std::max(start, r);
  }
  const double eps = 1e-9 * (1 + std::fabs(start) + T);
  std::vector<CriticalPoint> points;
  bool ok = true;
  for (const Family& fam : *families) {
    const double s = std::fabs(fam.step);
    const int lo = static_cast<int>(std::floor((start - fam.first) / fam.step)) - 1;
    const int hi = static_cast<int>(std::ceil((start + T - fam.first) / fam.step)) + 1;
    for (int m = std::min(lo, hi); ok && m <= std::max(lo, hi); ++m) {
      const double v = fam.first + m * fam.step;
      if (v < start - eps || v > start + T + eps) continue;
      points.push_back({Member(fam, m), v, static_cast<int>(fam.kind)});
      ok = points.size() <= kMaxCriticalPoints && s > 0;
    }
  }
  std::sort(points.begin(), points.end(), [](const CriticalPoint& p, const CriticalPoint& q) { return p.value < q.value; });
  std::vector<CriticalPoint> unique;
  for (auto& p : points) {
    if (!unique.empty() && std::fabs(unique.back().value - p.value) <= eps) {
      // A pole wins over a zero, a zero over a domain bound.
      unique.back().kind = std::min(unique.back().kind, p.kind) == 0 && std::max(unique.back().kind, p.kind) == 1
                               ? 1 : std::min(unique.back().kind, p.kind);
      CasFreeTree(p.exact);
    } else {
      unique.push_back(p);
    }
  }
  const size_t n = unique.size();
  if (!ok || n < 2) {
    for (auto& p : unique) CasFreeTree(p.exact);
    CasFreeTree(period);
    return nullptr;
  }
  // between[i]: the interval after point i; at[i]: the point itself. The
  // last point is the first one a period on.
  std::vector<int> between(n - 1), at(n);
  bool all = true;
  for (size_t i = 0; i < n; ++i) {
    // At a zero the relation holds exactly when it admits equality; rounding
    // of tan(2·tan⁻¹(√5 − 2)) must not decide it.
    if (unique[i].kind == static_cast<int>(PointKind::kZero))
      at[i] = relation->op == kOpLessEqual || relation->op == kOpGreaterEqual;
    else if (unique[i].kind == static_cast<int>(PointKind::kPole)) at[i] = 0;
    else at[i] = HoldsAt(relation, f, x, CasCopyTree(unique[i].exact));
    if (i + 1 < n) between[i] = HoldsAt(relation, f, x, DecimalAt((unique[i].value + unique[i + 1].value) / 2));
    all = all && at[i] && (i + 1 == n || between[i]);
  }
  ExprNode* parts = CasNewNode(kOpList, 0);
  if (all) {
    CasAppendArg(parts, CasMakeBinaryPlain(kOpEqual, CasCopyTree(x), CasCopyTree(x)));
  } else {
    ExprNode* k = CasNewIntegerConstant(true);
    auto shifted = [&](size_t i) { return CasEval(CasAdd(CasCopyTree(unique[i].exact), CasMul(CasCopyTree(period), CasCopyTree(k)))); };
    size_t i = 0;
    while (i + 1 < n) {
      if (!between[i]) {
        // The interval before the first point is the last one, a period on.
        if (at[i] && !between[i == 0 ? n - 2 : i - 1])
          CasAppendArg(parts, CasMakeBinaryPlain(kOpEqual, CasCopyTree(x), shifted(i)));
        ++i;
        continue;
      }
      size_t j = i + 1;
      while (j + 1 < n && at[j] && between[j]) ++j;
      ExprNode* part = CasMakeBinaryPlain(
          kOpAnd, CasMakeBinaryPlain(at[i] ? kOpLessEqual : kOpLess, shifted(i), CasCopyTree(x)),
          CasMakeBinaryPlain(at[j] ? kOpLessEqual : kOpLess, CasCopyTree(x), shifted(j)));
      CasAppendArg(parts, CasEvalDispatch(part));
      i = j;
    }
    CasFreeTree(k);
  }
  for (auto& p : unique) CasFreeTree(p.exact);
  CasFreeTree(period);
  return parts;
}

void FlattenInto(const ExprNode* t, int op, std::vector<const ExprNode*>* out) {
  if (t->op == op) {
    for (int i = 0; i < t->argc; ++i) FlattenInto(CasGetArg(t, i), op, out);
  } else {
    out->push_back(t);
  }
}

// With parameters and x not linear under a known sign: the terms free of x
// move to the right, numeric factors of what is left are divided out
// (mirroring for a negative one). 2·x² + b > a gives {x² > (a − b)/2}; a·x > 1
// stays as it is, the sign of a being unknown. Null when nothing moved.
ExprNode* IsolateWithParameters(int op, const ExprNode* f, const ExprNode* x) {
  ExprNode* e = CasEvalAndExpand(CasCopyTree(f));
  if (CasIsErrorNode(e)) {
    CasFreeTree(e);
    return nullptr;
  }
  std::vector<const ExprNode*> terms;
  FlattenInto(e, kOpSum, &terms);
  ExprNode* left = nullptr;
  ExprNode* right = CasMakeZero();
  bool moved = false;
  for (const ExprNode* t : terms) {
    if (CasContainsTree(x, t)) {
      left = left ? CasAdd(left, CasCopyTree(t)) : CasCopyTree(t);
    } else {
      right = CasSub(right, CasCopyTree(t));
      moved = true;
    }
  }
  CasFreeTree(e);
  if (!left) {
    CasFreeTree(right);
    return nullptr;
  }
  left = CasEval(left);
  right = CasEval(right);
  std::vector<const ExprNode*> factors;
  FlattenInto(left, kOpProduct, &factors);
  ExprNode* c = CasMakeOne();
  for (const ExprNode* t : factors) {
    double v;
    if (!HoldsOtherName(t, x) && !CasContainsTree(x, t) && RealValue(t, &v)) c = CasMul(c, CasCopyTree(t));
  }
  c = CasEval(c);
  double cv = 1;
  if (!CasIsOne(c) && RealValue(c, &cv) && cv != 0) {
    left = CasEvalAndExpand(CasDiv(left, CasCopyTree(c)));
    right = CasEvalAndExpand(CasDiv(right, CasCopyTree(c)));
    if (cv < 0) op = Mirror(op);
    moved = true;
  }
  CasFreeTree(c);
  if (!moved) {
    CasFreeTree(left);
    CasFreeTree(right);
    return nullptr;
  }
  ExprNode* out = CasNewNode(kOpList, 0);
  CasAppendArg(out, CasMakeBinaryPlain(op, left, right));
  return out;
}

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
    // A logarithm is real where its argument is positive: without that
    // boundary ln(x) < 1 was tested only below e, at a negative x.
    if ((n->op == kOpLn || n->op == kOpLog) && n->argc == 1 && holdsX(CasFirst(n))) add(CasCopyTree(CasFirst(n)), false);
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
    ExprNode* isolated = IsolateWithParameters(relation->op, f, x);
    CasFreeTree(f);
    if (!isolated) return relation;
    CasFreeTree(relation);
    return isolated;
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
  std::vector<Family> families;
  // The zeros' own constants do not show in the answer.
  const int counter = CasGetConstantCounter();
  for (ExprNode* b : boundaries) ok = AddZeros(b, x, &points, &families) && ok;
  CasSetConstantCounter(counter);
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  CasCombineSplit(CasCopyTree(f), &num, &den);
  // tan(u) has its poles where cos(u) = 0; the zeros are left to tan's own
  // inversion, which solves tan(2·x) = c where sin over cos would not.
  std::vector<const ExprNode*> tangents;
  CasFindNode(f, [&](const ExprNode* n) {
    if (n->op == kOpTan && n->argc == 1 && CasContainsTree(x, CasFirst(n))) {
      bool seen = false;
      for (const ExprNode* t : tangents) seen = seen || CasTreesEqual(t, n);
      if (!seen) tangents.push_back(n);
    }
    return false;
  });
  for (const ExprNode* t : tangents)
    ok = AddZeros(CasMakeUnary(kOpTan - 1, CasCopyTree(CasFirst(t))), x, &points, &families, PointKind::kPole) && ok;
  if (num) ok = AddZeros(num, x, &points, &families, PointKind::kZero) && ok;
  if (den) ok = AddZeros(den, x, &points, &families, PointKind::kPole) && ok;
  CasSetConstantCounter(counter);
  ok = ok && num && den;
  if (ok && !families.empty()) {
    for (auto& p : points) CasFreeTree(p.exact);
    points.clear();
    ExprNode* r = WalkPeriodic(relation, f, x, &families);
    for (auto& fam : families) CasFreeTree(fam.v);
    if (!r) return giveUp();
    CasFreeTree(f);
    CasFreeTree(relation);
    return r;
  }
  for (auto& fam : families) CasFreeTree(fam.v);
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
