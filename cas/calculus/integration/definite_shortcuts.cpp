// Definite integral shortcuts and the preparation of the integrand for its
// interval. Each shortcut answers only where its reasoning is sound for the
// whole interval: an odd integrand gives 0 only when no pole lies in the
// interval, a pole decides the integral only when the series at it shows a
// non-integrable leading power of known sign.
#include "cas/calculus/integration/definite_shortcuts.h"

#include <utility>

#include "cas/algebra/arith.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/logic.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/solve_relation.h"
#include "cas/algebra/solve_variable.h"
#include "cas/calculus/derivatives/num_den.h"
#include "cas/calculus/derivatives/series.h"
#include "cas/calculus/integration/coef_list.h"
#include "cas/calculus/integration/definite.h"
#include "cas/calculus/integration/integral_command.h"
#include "cas/calculus/integration/integrate_core.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/calculus/limits/limits.h"
#include "cas/commands/matrix/matrix_literal.h"
#include "cas/commands/numeric/range_appoint.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

using namespace integ;

namespace {

ExprNode* C(const ExprNode* t) { return CasCopyTree(t); }

bool IsDecimal(const ExprNode* t) { return t && t->op == kOpDecimal; }

// The sign of a decimal or number leaf: 1, -1, or 0 for zero and anything else.
int SignOfValue(const ExprNode* v) {
  if (!v || !(v->op == kOpDecimal || v->op == kOpInteger || v->op == kOpFraction) || CasIsZero(v)) return 0;
  ExprNode* zero = CasMakeZero();
  // CasCompareNumbers answers 1 for greater and 2 for less; other codes fall to 0, so callers read
  // 0 as "sign unknown" as well as "zero".
  const int code = CasCompareNumbers(v, zero);
  CasFreeTree(zero);
  return code == 1 ? 1 : code == 2 ? -1 : 0;
}

// The sign of u at x = point, approximated; 0 when it is no non-zero number.
int SignAt(const ExprNode* u, const ExprNode* x, const ExprNode* point) {
  ExprNode* v = CasApprox(CasSubstituteAndReeval(C(u), x, point));
  const int s = SignOfValue(v);
  CasFreeTree(v);
  return s;
}

// A point strictly inside [lo, hi] (lo < hi, either may be infinite).
ExprNode* InnerPoint(const ExprNode* lo, const ExprNode* hi) {
  // An infinite bound has no midpoint, so the point steps one unit in from the finite end: up to 5
  // gives 4, from 2 upward gives 3, the whole line gives 0, and [1, 4] gives 5/2. Equal finite
  // bounds would return the bound itself, hence the lo < hi precondition.
  const bool loInf = CasIsMinusInfinity(lo);
  const bool hiInf = CasIsPlusInfinity(hi);
  if (loInf && hiInf) return CasMakeZero();
  if (loInf) return CasSub(C(hi), CasMakeOne());
  if (hiInf) return CasAdd(C(lo), CasMakeOne());
  return CasMul(CasAdd(C(lo), C(hi)), CasMakeHalf());
}

// True when condition (consumed) and lo <= x <= hi exclude each other. An
// infinite bound adds nothing to the interval condition.
bool ExcludedOnInterval(ExprNode* condition, const ExprNode* x, const ExprNode* lo, const ExprNode* hi) {
  if (condition->op == kOpOr && condition->argc == 2) {
    // Each side on its own: an and over an or would be distributed and its
    // parts judged by solving them again.
    ExprNode* a = nullptr;
    ExprNode* b = nullptr;
    CasSplitBinary(condition, &a, &b);
    const bool excluded = ExcludedOnInterval(a, x, lo, hi);
    // An or is excluded only when both sides are. The split leaves two owned halves: the recursion
    // consumes a, so b has to be freed on the early way out.
    if (!excluded) {
      CasFreeTree(b);
      return false;
    }
    return ExcludedOnInterval(b, x, lo, hi);
  }
  ExprNode* interval = nullptr;
  const auto meet = [&](ExprNode* r) { interval = interval ? CasMakeBinaryPlain(kOpAnd, interval, r) : r; };
  if (!CasIsMinusInfinity(lo)) meet(CasMakeBinaryPlain(kOpLessEqual, C(lo), C(x)));
  if (!CasIsPlusInfinity(hi)) meet(CasMakeBinaryPlain(kOpLessEqual, C(x), C(hi)));
  // With both bounds infinite there is no interval condition to meet, and the condition is
  // excluded only if it is already false by itself.
  ExprNode* both = interval ? CasSolutionAnd(condition, interval) : condition;
  const bool excluded = CasIsFalseValue(both);
  CasFreeTree(both);
  return excluded;
}

// The sign u keeps on [lo, hi] as the solver tells it: 1 when u < 0 holds
// nowhere there, -1 when u > 0 holds nowhere, 0 when neither (or both, or
// the solver cannot say). u < 0 is solved once; u > 0 is its complement
// with the boundary points taken out.
int SignOnInterval(const ExprNode* u, const ExprNode* x, const ExprNode* lo, const ExprNode* hi) {
  ExprNode* negative = nullptr;
  {
    // The inner block ends the scope right after this solve, so the exclusion tests below run with
    // item 37 as the caller had it.
    CasItem37Scope item37;
    negative = CasSolveRelation(CasMakeBinaryPlain(kOpLess, C(u), CasMakeZero()), x);
  }
  if (!negative || negative->op != kOpList) {
    CasFreeTree(negative);
    return 0;
  }
  // The solver's way of saying "holds everywhere" is the equation x = x, which has to be caught
  // before the part is treated as a condition to negate.
  const auto identity = [&](const ExprNode* c) {
    return c->op == kOpEqual && c->argc == 2 && CasTreesEqual(CasFirst(c), x) && CasTreesEqual(CasGetArg(c, 1), x);
  };
  bool negativeNowhere = true;  // every part of u < 0 misses the interval
  ExprNode* positive = nullptr;  // the and of the parts' complements
  bool positiveNowhere = false;
  for (int i = 0; i < negative->argc; ++i) {
    const ExprNode* part = CasGetArg(negative, i);
    if (identity(part)) {
      // u < 0 for every x.
      negativeNowhere = false;
      positiveNowhere = true;
      break;
    }
    if (!ExcludedOnInterval(C(part), x, lo, hi)) negativeNowhere = false;
    // Toggling before negating drops the zeros of u from the complement. For u = x - 2 the part x
    // < 2 becomes x <= 2, whose negation is x > 2, exactly where u > 0. On [0, 1] that is excluded
    // and the answer is -1; on [2, 5] the part x < 2 is excluded and the answer is 1. Negating
    // directly would give x >= 2.
    ExprNode* strictness = C(part);
    CasToggleStrictness(strictness);
    ExprNode* complement = CasNegateCondition(strictness);
    positive = positive ? CasSolutionAnd(positive, complement) : complement;
  }
  CasFreeTree(negative);
  if (positive && !positiveNowhere) positiveNowhere = ExcludedOnInterval(positive, x, lo, hi);
  else CasFreeTree(positive);
  if (negativeNowhere && positiveNowhere) return 0;  // u = 0 throughout: nothing to gain
  if (positiveNowhere) return -1;
  return negativeNowhere ? 1 : 0;
}

// Replaces abs(u) by u or -u, and signum(u) by 1 or -1, wherever SignOnInterval can name a sign
// for u on the interval. The tree is consumed and the returned one takes its place; *changed tells
// the caller whether a new evaluation is needed.
ExprNode* ResolveWalk(ExprNode* t, const ExprNode* x, const ExprNode* lo, const ExprNode* hi, bool* changed) {
  CasDepthGuard guard;
  if (t->op <= kOpString) return t;
  // An argument free of x has no sign to decide from the interval, and one holding a complex
  // number is left alone because its abs is not plus or minus itself.
  if ((t->op == kAbs || t->op == kSignum) && t->argc == 1 && Holds(CasFirst(t), x) &&
      !CasContainsOp2(CasFirst(t), kOpComplex, kOpImaginary)) {
    // A zero at an end does not stop the replacement: on [0, 3] abs(x) becomes x and signum(x)
    // becomes 1, since x < 0 holds nowhere there.
    const int s = SignOnInterval(CasFirst(t), x, lo, hi);
    if (s != 0) {
      *changed = true;
      ExprNode* u = C(CasFirst(t));
      const int op = t->op;
      CasFreeTree(t);
      if (op == kSignum) {
        CasFreeTree(u);
        return s > 0 ? CasMakeOne() : CasMakeMinusOne();
      }
      return s > 0 ? u : CasMul(CasMakeMinusOne(), u);
    }
  }
  for (int i = 0; i < t->argc; ++i) CasSetArgAt(t, i, ResolveWalk(CasGetArg(t, i), x, lo, hi, changed));
  return t;
}

// The leading power k and coefficient of the series of f about x = c; false
// when the series engine cannot tell.
bool LeadingTerm(const ExprNode* f, const ExprNode* x, const ExprNode* c, ExprNode** power, ExprNode** coef) {
  ExprNode* series = CasMakeSeriesNode(C(x), C(c), C(f), 0);
  ExprNode* order = CasMakeZero();
  uint8_t sumFlag = 0;
  series = CasSeriesExpand(series, order, &sumFlag);
  CasFreeTree(order);
  bool found = false;
  if (series && series->op != kOpLimitMarker && series->argc > kSeriesList) {
    const ExprNode* list = CasGetArg(series, kSeriesList);
    if (list->op == kOpList && list->argc > 0) {
      // Highest power first: the leading (lowest) power is the last pair.
      ExprNode* k = nullptr;
      ExprNode* a = nullptr;
      ExprCell* cell = CasCoefListFirst(list, &a, &k);
      // These pointers reach into the series tree, which is freed before returning. The last pair
      // is therefore copied out, and after a true answer the caller owns both copies; after false
      // neither output is written.
      ExprNode* lastK = k;
      ExprNode* lastA = a;
      while (cell) {
        cell = CasCoefListNext(cell, &a, &k);
        if (k) {
          lastK = k;
          lastA = a;
        }
      }
      *power = C(lastK);
      *coef = C(lastA);
      found = true;
    }
  }
  CasFreeTree(series);
  return found;
}

bool IsRealNumberLeaf(const ExprNode* t) {
  return t && (t->op == kOpInteger || t->op == kOpDecimal || t->op == kOpFraction);
}

// The solutions of the integrand's denominator = 0 (item 37 raised for the
// solving), or null when the denominator is free of x.
ExprNode* SolveDenominator(const ExprNode* f, const ExprNode* x) {
  ExprNode* d = CasCombinedDenominator(f);
  if (!Holds(d, x)) {
    CasFreeTree(d);
    return nullptr;
  }
  CasItem37Scope item37;
  return CasSolveForVariable(d, x);
}

// Builds an integral node from copies, so CasDefIntEval may consume it while the caller keeps its
// integrand and bounds.
ExprNode* IntegralNode(const ExprNode* f, const ExprNode* x, const ExprNode* a, const ExprNode* b) {
  ExprNode* node = CasNewNode(kOpIntegral, 0);
  CasAppendArg(node, C(f));
  CasAppendArg(node, C(x));
  CasAppendArg(node, C(a));
  CasAppendArg(node, C(b));
  return node;
}

// True for a single-argument node such as sin(x) or ln(x) whose argument holds x. Leaves and
// one-element lists are ruled out.
bool IsKernelOf(const ExprNode* u, const ExprNode* x) {
  return u->op > kOpString && u->argc == 1 && u->op != kOpList && Holds(CasFirst(u), x);
}

// The solutions x = c of e = 0 (e consumed) appended to list; false when
// the solver answers anything else (a break is handed out through *error).
bool AppendSolutions(ExprNode* e, const ExprNode* x, ExprNode* list, ExprNode** error) {
  ExprNode* s = nullptr;
  {
    CasItem37Scope item37;
    s = CasSolveForVariable(e, x);
  }
  bool ok = s && s->op == kOpList;
  for (int i = 0; ok && i < s->argc; ++i) {
    const ExprNode* eq = CasGetArg(s, i);
    // The right side must be free of x: an equation such as x = cos(x) names no point at which the
    // interval could be cut.
    ok = eq->op == kOpEqual && eq->argc == 2 && CasTreesEqual(CasFirst(eq), x) && !Holds(CasGetArg(eq, 1), x);
    if (ok) CasAppendArg(list, C(eq));
  }
  // A user break is kept apart from an ordinary failure: its error node passes to the caller
  // through *error, whereas other answers are freed here and just mean that the cuts are unknown.
  if (!ok && CasIsErrorCode(s, kCasBreak)) {
    *error = s;
    return false;
  }
  CasFreeTree(s);
  return ok;
}

// The ends of the pieces of [lo, hi] that the zeros and poles of u cut:
// lo, the solutions strictly inside in ascending order (through rangeAppoint,
// periodic families listed member by member), hi. Null when the solutions
// cannot all be placed.
ExprNode* PieceEnds(const ExprNode* u, const ExprNode* x, const ExprNode* lo, const ExprNode* hi, ExprNode** error) {
  ExprNode* solutions = CasNewNode(kOpList, 0);
  // A polynomial has no poles: 1/u = 0 is solved only when u may have some.
  if (!AppendSolutions(C(u), x, solutions, error) ||
      (!CasIsPolynomialInVar(u, x) && !AppendSolutions(CasPow(C(u), CasMakeMinusOne()), x, solutions, error))) {
    CasFreeTree(solutions);
    return nullptr;
  }
  ExprNode* ends = CasNewNode(kOpList, 0);
  CasAppendArg(ends, C(lo));
  if (solutions->argc > 0) {
    // An infinite bound cuts as the largest decimal does.
    ExprNode* loApprox = nullptr;
    ExprNode* hiApprox = nullptr;
    CasApproxBounds(lo, hi, &loApprox, &hiApprox);
    ExprNode* range = CasNewNode(kOpRangeAppoint, 0);
    CasAppendArg(range, solutions);
    // Exactly one of the approximated and the exact bound enters the range node; the comma
    // expression frees the unused approximation on the way. A finite bound stays exact.
    CasAppendArg(range, CasIsMinusInfinity(lo) ? loApprox : (CasFreeTree(loApprox), C(lo)));
    CasAppendArg(range, CasIsPlusInfinity(hi) ? hiApprox : (CasFreeTree(hiApprox), C(hi)));
    ExprNode* inside = CasRangeAppoint(range);
    // "No solution" only means that nothing cuts the interval, so the ends remain lo and hi. Other
    // errors leave the cuts unknown and give up the whole list.
    if (CasIsErrorNode(inside) && !CasIsErrorCode(inside, kCasNoSolution)) {
      if (CasIsErrorCode(inside, kCasBreak)) *error = inside;
      else CasFreeTree(inside);
      CasFreeTree(ends);
      return nullptr;
    }
    for (int i = 0; inside->op == kOpList && i < inside->argc; ++i) {
      const ExprNode* eq = CasGetArg(inside, i);
      const ExprNode* v = eq->op == kOpEqual && eq->argc == 2 ? CasGetArg(eq, 1) : nullptr;
      // The approximation serves only as a test that v is a plain number; the exact v is what goes
      // into the list.
      ExprNode* approx = v ? CasApproxHandheld(C(v)) : nullptr;
      const bool placed = IsDecimal(approx);
      CasFreeTree(approx);
      if (!placed) {
        // A family or value rangeAppoint could not place: the cuts are not all known.
        CasFreeTree(inside);
        CasFreeTree(ends);
        return nullptr;
      }
      // The bounds themselves cut nothing.
      if (CasCompareNumeric(v, lo) == 0 || CasCompareNumeric(v, hi) == 0) continue;
      CasAppendArg(ends, C(v));
    }
    CasFreeTree(inside);
  } else {
    CasFreeTree(solutions);
  }
  CasAppendArg(ends, C(hi));
  return ends;
}

// The abs part's sum over the pieces; null when it fails.
ExprNode* AbsPiecesSum(const ExprNode* u, const ExprNode* x, const ExprNode* lo, const ExprNode* hi, ExprNode** error) {
  ExprNode* ends = PieceEnds(u, x, lo, hi, error);
  if (!ends) return nullptr;
  // Between neighbouring ends u keeps one sign, so a single test point per piece decides between u
  // and -u. For u = x - 1 on [0, 3] the ends are 0, 1, 3. At 1/2 u is negative and 1 - x gives
  // 1/2; at 2 it is positive and x - 1 gives 2; the sum is 5/2.
  ExprNode* sum = CasMakeZero();
  for (int i = 0; i + 1 < ends->argc; ++i) {
    const ExprNode* s = CasGetArg(ends, i);
    const ExprNode* t = CasGetArg(ends, i + 1);
    ExprNode* mid = InnerPoint(s, t);
    const int sign = SignAt(u, x, mid);
    CasFreeTree(mid);
    // No sign at the inner point means the piece cannot be written without abs, and a sum lacking
    // one piece would be wrong, so everything is dropped.
    if (sign == 0) {
      CasFreeTree(sum);
      sum = nullptr;
      break;
    }
    ExprNode* piece = sign > 0 ? C(u) : CasMul(CasMakeMinusOne(), C(u));
    ExprNode* pair = CasIntegrateToPair(C(piece), C(x));
    // Only a complete antiderivative will do: a non-empty second entry is a part of the piece left
    // unintegrated.
    if (!pair || pair->op != kOpList || pair->argc != 2 || !CasIntegrationLeftoverEmpty(CasGetArg(pair, 1))) {
      CasFreeTree(pair);
      CasFreeTree(piece);
      CasFreeTree(sum);
      sum = nullptr;
      break;
    }
    ExprNode* value = CasDefIntEval(IntegralNode(piece, x, s, t), C(CasFirst(pair)), CasMakeZero());
    CasFreeTree(pair);
    CasFreeTree(piece);
    // CasDefIntEval hands the integral node back when a limit stays open, so this operator is the
    // mark of failure.
    if (value->op == kOpIntegral) {
      CasFreeTree(value);
      CasFreeTree(sum);
      sum = nullptr;
      break;
    }
    sum = CasAdd(sum, value);
  }
  CasFreeTree(ends);
  return sum;
}

// Solves the relation (consumed) and looks for an arbitrary integer constant in the answer, the
// mark of a solution family repeated over all integers.
int SolveIsPeriodic(ExprNode* relation, const ExprNode* x) {
  // Complex mode is switched to 0 for this solve, because domain conditions are inequalities
  // between real values.
  CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> real(0);
  ExprNode* s = CasSolveRelation(relation, x);
  const int periodic = CasFindIntegerConstant(s) ? 1 : 0;
  CasFreeTree(s);
  return periodic;
}

// Answers 1 as soon as some subexpression has a domain condition with a periodic solution.
// Children come first, so a nested case such as ln(sin(x)) inside a sum or a power is found before
// the node itself is judged.
int PeriodicWalk(const ExprNode* p, const ExprNode* x) {
  if (!p || p->op <= kOpString) return 0;
  CasDepthGuard guard;
  for (int i = 0; i < p->argc; ++i)
    if (PeriodicWalk(CasGetArg(p, i), x)) return 1;
  if (p->op == kOpPower && p->argc == 2 && Holds(CasFirst(p), x)) {
    // A decimal exponent is turned into a fraction first, so 0.5 is seen as 1/2.
    ExprNode* e = CasDecimalsToFractions(C(CasGetArg(p, 1)));
    bool evenRoot = false;
    if (e->op == kOpFraction) {
      ExprNode* num = nullptr;
      ExprNode* den = nullptr;
      CasSplitNumDen(C(e), &num, &den);
      // The denominator is even when half of it is still an integer: 1/2 gives 1 and counts as an
      // even root, 1/3 gives 3/2 and does not. An even root needs a base >= 0 in the reals, which
      // is the relation tested below.
      ExprNode* half = den ? CasEval(CasMul(den, CasMakeHalf())) : nullptr;
      evenRoot = half && half->op == kOpInteger;
      CasFreeTree(half);
      CasFreeTree(num);
    }
    CasFreeTree(e);
    if (evenRoot) {
      ExprNode* zero = CasMakeZero();
      const int r = CasDomainBoundIsPeriodic(CasFirst(p), x, zero, nullptr, kOpGreaterEqual);
      CasFreeTree(zero);
      return r;
    }
    return 0;
  }
  if (p->argc != 1) return 0;
  const ExprNode* u = CasFirst(p);
  ExprNode* v1 = nullptr;
  ExprNode* v2 = nullptr;
  // The default relation suits the closed limits; only the logarithms need a strict one, as their
  // argument may not be 0. For arcsin, arccos and arctanh the same >= is used at both -1 and 1,
  // since the answer is only searched for periodicity and does not serve as the domain.
  int op = kOpGreaterEqual;
  if (p->op == kLn || p->op == kLog) {
    v1 = CasMakeZero();
    op = kOpGreater;
  } else if (p->op == kArcSin || p->op == kArcCos || p->op == kArcTanh) {
    v1 = CasMakeMinusOne();
    v2 = CasMakeOne();
  } else if (p->op == kArcCosh) {
    v1 = CasMakeOne();
  }
  if (!v1) return 0;
  const int r = CasDomainBoundIsPeriodic(u, x, v1, v2, op);
  CasFreeTree(v1);
  CasFreeTree(v2);
  return r;
}

}  // namespace

// A structural test that errs towards 0: 1 means p(-x) = -p(x) was derived from its parts, while 0
// may just mean that no rule matched. The integer zero counts as odd, so it may stand as a term of
// an odd sum.
int CasIsOddIn(const ExprNode* p, const ExprNode* x) {
  if (!p) return 0;
  CasDepthGuard guard;
  if ((p->op == kOpInteger && CasIsZero(p)) || CasTreesEqual(p, x)) return 1;
  if (p->op == kOpSum) {
    for (int i = 0; i < p->argc; ++i)
      if (!CasIsOddIn(CasGetArg(p, i), x)) return 0;
    return p->argc > 0 ? 1 : 0;
  }
  if (p->op == kOpProduct) {
    // Factors free of x do not affect parity, and each remaining one must itself be odd. An odd
    // number of sign changes leaves one: 2*x*sin(x)*tan(x) has three and is odd, x*sin(x) has two
    // and is not. An even factor such as cos(x) already ends the test with 0.
    int odd = 0;
    for (int i = 0; i < p->argc; ++i) {
      const ExprNode* f = CasGetArg(p, i);
      if (!Holds(f, x)) continue;
      if (!CasIsOddIn(f, x)) return 0;
      ++odd;
    }
    return odd % 2 == 1 ? 1 : 0;
  }
  if (p->op == kOpPower && p->argc == 2) {
    int n = 0;
    // Only positive odd integer exponents pass, so x^3 is odd here but x^(-1) is not recognised.
    return SmallInteger(CasGetArg(p, 1), &n) && n > 0 && n % 2 == 1 && CasIsOddIn(CasFirst(p), x) ? 1 : 0;
  }
  if ((p->op == kSin || p->op == kTan || p->op == kSinh || p->op == kTanh) && p->argc == 1)
    return CasIsOddIn(CasFirst(p), x);
  return 0;
}

int CasIsOddOnSymmetricInterval(const ExprNode* node) {
  if (!node || node->argc != 4) return 0;
  // The bounds are symmetric when their sum expands to the integer 0. Expansion lets bounds such
  // as a + 1 and -(a + 1) cancel too.
  ExprNode* sum = CasEvalAndExpand(CasAdd(C(CasGetArg(node, 2)), C(CasGetArg(node, 3))));
  const bool symmetric = sum->op == kOpInteger && CasIsZero(sum);
  CasFreeTree(sum);
  return symmetric && CasIsOddIn(CasFirst(node), CasGetArg(node, 1)) ? 1 : 0;
}

// Answers 1 when a pole is certain in the closed interval, 2 when the solver or the series leaves
// it open, and 0 when neither was met. A caller may rely on oddness only after 0.
int CasOddPoleInside(const ExprNode* node) {
  const ExprNode* f = CasFirst(node);
  const ExprNode* x = CasGetArg(node, 1);
  if (!Holds(CasFirst(node), x)) return 0;
  ExprNode* s = SolveDenominator(f, x);
  if (!s) return 0;
  if (s->op != kOpList) {
    CasFreeTree(s);
    return 2;
  }
  const ExprNode* a = CasGetArg(node, 2);
  const ExprNode* b = CasGetArg(node, 3);
  if (CasBoundGreater(a, b)) std::swap(a, b);
  int answer = 0;
  // An answer of 2 does not end the loop, because a later solution may still prove a pole, and 1
  // outranks 2.
  for (int i = 0; i < s->argc && answer != 1; ++i) {
    const ExprNode* eq = CasGetArg(s, i);
    if (eq->op != kOpEqual || eq->argc != 2 || !CasTreesEqual(CasFirst(eq), x)) {
      answer = 2;
      continue;
    }
    const ExprNode* c = CasGetArg(eq, 1);
    if (!CasIsRealConstant(c)) continue;  // no real root
    if (!CasIsBetweenBounds(c, a, b)) continue;
    ExprNode* k = nullptr;
    ExprNode* ak = nullptr;
    if (!LeadingTerm(f, x, c, &k, &ak)) {
      answer = 2;
      continue;
    }
    ExprNode* zero = CasMakeZero();
    // A zero of the denominator is a pole only if the leading power there is negative. At 0
    // sin(x)/x starts with power 0 and is no pole, while cos(x)/x starts with power -1 and is one.
    const bool pole = IsRealNumberLeaf(k) && CasCompareNumbers(k, zero) == 2;
    CasFreeTree(zero);
    CasFreeTree(k);
    CasFreeTree(ak);
    if (pole) answer = 1;
  }
  CasFreeTree(s);
  return answer;
}

void CasSetRealFlagForBounds(const ExprNode* node) {
  const ExprNode* a = CasGetArg(node, 2);
  const ExprNode* b = CasGetArg(node, 3);
  if (CasBoundGreater(a, b)) std::swap(a, b);
  ExprNode* lo = nullptr;
  ExprNode* hi = nullptr;
  // Infinite bounds come back as the largest decimals, so they count as real numbers here; a
  // symbolic bound does not become a decimal.
  CasApproxBounds(a, b, &lo, &hi);
  const bool real = IsDecimal(lo) && IsDecimal(hi) && CasCompareNumbers(lo, hi) != 0;
  CasFreeTree(lo);
  CasFreeTree(hi);
  // The flag is set either way and not restored here. Distinct numeric bounds, real mode or a
  // raised item 37 are each enough for 1.
  CasSetRealVariableFlag(real || CasGetComplexAllowed() == 0 || CasGetItem37Mode() != 0 ? 1 : 0);
}

ExprNode* CasResolveAbsSignOnInterval(ExprNode* f, const ExprNode* x, const ExprNode* a, const ExprNode* b) {
  if (!CasContainsOp2(f, kAbs, kSignum)) return f;
  // The interval conditions lo <= x <= hi would exclude everything with descending bounds, so the
  // local pointers are put in order first; the caller's bounds stay as they are.
  if (CasBoundGreater(a, b)) std::swap(a, b);
  bool changed = false;
  f = ResolveWalk(f, x, a, b, &changed);
  return changed ? CasEval(f) : f;
}

void CasToggleStrictness(ExprNode* t) {
  if (!t || t->op <= kOpString) return;
  CasDepthGuard guard;
  switch (t->op) {
    case kOpLess: t->op = kOpLessEqual; break;
    case kOpLessEqual: t->op = kOpLess; break;
    case kOpGreater: t->op = kOpGreaterEqual; break;
    case kOpGreaterEqual: t->op = kOpGreater; break;
    default: break;
  }
  for (int i = 0; i < t->argc; ++i) CasToggleStrictness(CasGetArg(t, i));
}

int CasIsBetweenBounds(const ExprNode* c, const ExprNode* a, const ExprNode* b) {
  // Infinities are ordered by hand before the numeric comparison. Equality is accepted, so a point
  // on a bound counts as between, and bounds that cannot be compared with c give 0. The bounds
  // must come in ascending order.
  const auto notAbove = [](const ExprNode* p, const ExprNode* q) {
    if (CasIsMinusInfinity(p) || CasIsPlusInfinity(q)) return true;
    if (CasIsPlusInfinity(p) || CasIsMinusInfinity(q)) return false;
    const int code = CasCompareNumeric(p, q);
    return code == 0 || code == 2;
  };
  return notAbove(a, c) && notAbove(c, b) ? 1 : 0;
}

ExprNode* CasDefIntDeltaSift(const ExprNode* node) {
  if (!node || node->argc < 4 || CasFirst(node)->op != kOpProduct) return nullptr;
  const ExprNode* f = CasFirst(node);
  const ExprNode* x = CasGetArg(node, 1);
  const ExprNode* delta = nullptr;
  // Exactly one factor may be a delta, and no other factor may hide one inside. With two of them,
  // taking the rest at a single point would have no meaning.
  for (int i = 0; i < f->argc; ++i) {
    const ExprNode* factor = CasGetArg(f, i);
    if (factor->op == kDelta) {
      if (delta) return nullptr;
      delta = factor;
    } else if (CasContainsOp(factor, kDelta)) {
      return nullptr;
    }
  }
  if (!delta || delta->argc != 1) return nullptr;
  const ExprNode* u = CasFirst(delta);
  if (!CasIsPolynomialInVar(u, x) || CasDegreeIn(u, x) != 1) return nullptr;
  ExprNode* s = CasSolveForVariable(C(u), x);
  ExprNode* result = nullptr;
  if (s && s->op == kOpList && s->argc == 1 && CasFirst(s)->op == kOpEqual && CasFirst(s)->argc == 2 &&
      CasTreesEqual(CasFirst(CasFirst(s)), x)) {
    const ExprNode* c = CasGetArg(CasFirst(s), 1);
    if (CasIsBetweenBounds(c, CasGetArg(node, 2), CasGetArg(node, 3))) {
      ExprNode* rest = CasNewNode(kOpProduct, 0);
      for (int i = 0; i < f->argc; ++i)
        if (CasGetArg(f, i) != delta) CasAppendArg(rest, C(CasGetArg(f, i)));
      if (rest->argc == 1) rest = CasTakeFirstArg(rest);
      // The remaining factors are taken at c by a limit and not by substitution, so a factor such
      // as sin(x)/x still has its value 1 at c = 0. An open limit gives no answer.
      ExprNode* r = CasLimitAt(rest, C(x), C(c), CasMakeZero(), 0);
      if (r && r->op != kOpLim && r->op != kOpLimitMarker)
        result = r;
      else
        CasFreeTree(r);
    }
  }
  CasFreeTree(s);
  return result;
}

// Answers 1 or -1 when the integrand's pole at the solution drives the integral to plus or minus
// infinity, and 0 when this pole does not decide it. Both bounds are expected to be finite and
// ascending.
int CasPoleDivergenceSign(const ExprNode* node, const ExprNode* solution) {
  const ExprNode* x = CasGetArg(node, 1);
  if (!solution || solution->op != kOpEqual || solution->argc != 2 || !CasTreesEqual(CasFirst(solution), x)) return 0;
  const ExprNode* c = CasGetArg(solution, 1);
  if (!CasIsRealConstant(c)) return 0;
  const ExprNode* a = CasGetArg(node, 2);
  const ExprNode* b = CasGetArg(node, 3);
  {
    ExprNode* ca = CasApproxHandheld(C(c));
    ExprNode* aa = CasApproxHandheld(C(a));
    ExprNode* ba = CasApproxHandheld(C(b));
    const bool inside = CasCompareNumbers(ca, aa) != 2 && CasCompareNumbers(ca, ba) != 1;
    CasFreeTree(ca);
    CasFreeTree(aa);
    CasFreeTree(ba);
    if (!inside) return 0;
  }
  ExprNode* k = nullptr;
  ExprNode* ak = nullptr;
  if (!LeadingTerm(CasFirst(node), x, c, &k, &ak)) return 0;
  int answer = 0;
  int power = 0;
  // An integer power of -1 or below is not integrable at the pole. Fractional powers fail the test
  // and give 0, as some of them, such as -1/2, are integrable.
  if (k->op == kOpInteger && SmallInteger(k, &power) && power < 0 && IsRealNumberLeaf(ak)) {
    const bool negative = SignOfValue(ak) < 0;
    // An even power has the coefficient's sign on both sides: 1/x^2 on [-1, 1] gives 1. An odd
    // power changes sign at the pole, so only one on a bound decides: right of the lower bound x -
    // c is positive, left of the upper one negative, so 1/(x - 1) on [0, 1] gives -1. Inside the
    // interval the two sides oppose each other and the answer stays 0.
    if (power % 2 == 0)
      answer = negative ? -1 : 1;
    else if (CasTreesEqual(c, a))
      answer = negative ? -1 : 1;
    else if (CasTreesEqual(c, b))
      answer = negative ? 1 : -1;
  }
  CasFreeTree(k);
  CasFreeTree(ak);
  return answer;
}

// The result mixes signs and codes: 1 or -1 for the direction of divergence, 0 for undecided,
// kCasNonReal with the node untouched, and 2 when the node has been replaced by the solver's
// error.
int CasDefIntPoleDivergence(ExprNode** node) {
  const ExprNode* n = *node;
  if (n->argc < 4 || !CasIsRealConstant(CasGetArg(n, 2)) || !CasIsRealConstant(CasGetArg(n, 3))) return 0;
  const ExprNode* x = CasGetArg(n, 1);
  ExprNode* s = SolveDenominator(CasFirst(n), x);
  if (!s) return 0;
  if (CasIsErrorNode(s)) {
    if (CasIsErrorCode(s, kCasNonReal)) {
      CasFreeTree(s);
      return kCasNonReal;
    }
    // The integral is freed and the error takes its place. From here on n dangles, and a caller
    // that gets 2 must read *node again.
    CasFreeTree(*node);
    *node = s;
    return 2;
  }
  int r = 0;
  if (s && s->op == kOpList && s->argc > 0) {
    r = CasPoleDivergenceSign(n, CasFirst(s));
    for (int i = 1; i < s->argc && r != 0; ++i) {
      // Poles pulling towards opposite infinities decide nothing: 1/x^2 - 1/(x - 1)^2 on [-1, 2]
      // gives 1 at 0 and -1 at 1, so the answer falls back to 0.
      const int other = CasPoleDivergenceSign(n, CasGetArg(s, i));
      if (other != 0 && other != r) r = 0;
    }
  }
  CasFreeTree(s);
  return r;
}

int CasDomainBoundIsPeriodic(const ExprNode* u, const ExprNode* x, const ExprNode* value1, const ExprNode* value2,
                             int op) {
  for (const ExprNode* v : {value1, value2}) {
    if (!v) continue;
    // Putting the limit value in place of x removes x itself; a name still present is another
    // variable. The relation would then depend on a parameter, so this value is passed over. A
    // null value2 is skipped in the same way.
    ExprNode* probe = C(u);
    CasReplaceTree(&probe, x, v);
    const bool otherNames = CasContainsOp(probe, kOpName);
    CasFreeTree(probe);
    if (otherNames) continue;
    if (SolveIsPeriodic(CasMakeBinary(op, C(u), C(v)), x)) return 1;
  }
  return 0;
}

int CasHasPeriodicDomain(const ExprNode* f, const ExprNode* x) { return PeriodicWalk(f, x); }

// Gives the value of the abs part, the second entry of pair, over the interval. On success that
// entry is set to 0; a returned 0 with the entry unchanged means no result, so callers must look
// at the entry as well. A break from the solver is returned as an error node.
ExprNode* CasDefIntAbsPieces(const ExprNode* node, ExprNode* pair) {
  const ExprNode* x = CasGetArg(node, 1);
  const ExprNode* a = CasGetArg(node, 2);
  const ExprNode* b = CasGetArg(node, 3);
  {
    ExprNode* aa = CasApprox(C(a));
    ExprNode* ba = CasApprox(C(b));
    const bool numeric = (IsDecimal(aa) || CasIsSignedInfinity(aa)) && (IsDecimal(ba) || CasIsSignedInfinity(ba));
    CasFreeTree(aa);
    CasFreeTree(ba);
    if (!numeric) return CasMakeZero();
  }
  const ExprNode* r = CasGetArg(pair, 1);
  const ExprNode* absNode = nullptr;
  ExprNode* cofactor = nullptr;
  if (r->op == kAbs && r->argc == 1) {
    absNode = r;
  } else if (r->op == kOpProduct) {
    cofactor = CasNewNode(kOpProduct, 0);
    // The first abs becomes the node to integrate. A second one lands in the cofactor, which must
    // be constant and free of x to be pulled out of the integral, so abs(x)*abs(x - 1) is turned
    // down while 3*abs(x) passes.
    for (int i = 0; i < r->argc; ++i) {
      const ExprNode* f = CasGetArg(r, i);
      if (!absNode && f->op == kAbs && f->argc == 1)
        absNode = f;
      else
        CasAppendArg(cofactor, C(f));
    }
    if (!absNode || !CasIsConstantExpr(cofactor) || Holds(cofactor, x)) {
      CasFreeTree(cofactor);
      return CasMakeZero();
    }
  }
  if (!absNode) {
    CasFreeTree(cofactor);
    return CasMakeZero();
  }
  const ExprNode* u = CasFirst(absNode);
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  CasSplitNumDen(CasCombineNode(C(u)), &num, &den);
  const bool rational = (!num || CasIsPolynomialInVar(num, x)) && (!den || CasIsPolynomialInVar(den, x));
  CasFreeTree(num);
  CasFreeTree(den);
  // The argument must be a quotient of polynomials or a single function of x: abs(sin(x)) goes on,
  // abs(x + sin(x)) does not.
  if (!rational && !IsKernelOf(u, x)) {
    CasFreeTree(cofactor);
    return CasMakeZero();
  }
  // The sum is formed over the ascending interval without a sign change for exchanged bounds.
  // CasDefIntEval adds this value before it negates for the exchange, so negating here as well
  // would cancel that.
  if (CasBoundGreater(a, b)) std::swap(a, b);
  ExprNode* error = nullptr;
  ExprNode* sum = AbsPiecesSum(u, x, a, b, &error);
  if (!sum) {
    CasFreeTree(cofactor);
    return error ? error : CasMakeZero();
  }
  if (cofactor) sum = CasMul(sum, cofactor->argc == 1 ? CasTakeFirstArg(cofactor) : CasEval(cofactor));
  // Frees the tree that r, absNode and u point into, so it has to come after their last use.
  CasFreeTree(CasGetArg(pair, 1));
  CasSetArgAt(pair, 1, CasMakeZero());
  return sum;
}
