// Simplify: a fixed sequence of rewriting passes. The passes that can make a
// tree longer (factoring, complex expansion, one fraction, rational
// factoring, trigonometric rewriting) work on a copy, and the copy is kept
// only when the expression cost says it is smaller; the loser is freed at
// once.
#include "cas/algebra/simplify.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/calc_memo.h"
#include "cas/algebra/complex_forms.h"
#include "cas/algebra/complex_numeric.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/factor.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/rewrite_passes.h"
#include "cas/algebra/simplify_internal.h"
#include "cas/algebra/wrap.h"
#include "cas/calculus/derivatives/delta_heaviside.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/calculus/functions/trig_exp.h"
#include "cas/calculus/functions/trig_forms.h"
#include "cas/calculus/limits/expr_cost.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/integer_functions.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_bytes.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

constexpr int kOpAbs = 16;
constexpr int kOpLn = 19;
constexpr int kOpLog = 20;
constexpr int kOpSin = 21;
constexpr int kOpCos = 22;
constexpr int kOpTan = 23;
constexpr int kOpArcSin = 24;
constexpr int kOpArcCos = 25;
constexpr int kOpSinh = 27;
constexpr int kOpCosh = 28;
constexpr int kOpTanh = 29;
constexpr int kOpArcSinh = 30;
constexpr int kOpArcCosh = 31;
constexpr int kOpHeaviside = 226;
constexpr int kOpDelta = 227;

// Set by the trigonometric pass when it evaluated a trigonometric function.
bool g_trigEvaluated = false;

using Pass = ExprNode* (*)(ExprNode*);

bool IsLeaf(const ExprNode* t) { return !t || t->op <= kOpString || t->argc <= 0; }
bool IsInt(const ExprNode* t) { return t && t->op == kOpInteger; }
bool IsFraction(const ExprNode* t) { return t && t->op == kOpFraction; }
bool IsRational(const ExprNode* t) { return IsInt(t) || IsFraction(t); }
bool IsError(const ExprNode* t) { return t && t->op == kOpError; }

bool HasInfinity(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpInfinity; });
}

bool HasError(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpError && n->argc <= 1; });
}

// The Real setting (set-up item 3 is 2 only in Complex mode).
bool RealFormat() { return CasGetComplexFormat() != 2; }

bool HasComplexNumber(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpComplex || n->op == kOpImaginary; });
}

bool HasOp(const ExprNode* t, int op) {
  return CasFindNode(t, [op](const ExprNode* n) { return n->op == op; });
}

bool HasName(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpName; });
}

bool IsTrigOp(int op) { return op >= kOpSin && op <= 32; }

bool HoldsTrig(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return IsTrigOp(n->op); });
}

// Nodes whose arguments the passes never rewrite: they hold text, verdicts
// or values the evaluator leaves alone.
bool IsOpaque(const ExprNode* t) {
  return IsLeaf(t) || t->op == kOpError || t->op == kOpHeldValue || t->op == kOpHold || t->op == kOpCall;
}

bool IsContainer(const ExprNode* t) {
  return t->op == kOpList || t->op == kOpMatrix || CasIsRelation(t) || CasIsLogicOp(t);
}

// Distinct names of t, up to two (enough for the factoring tries).
int DistinctNames(const ExprNode* t) {
  const ExprNode* first = nullptr;
  int count = 0;
  CasFindNode(t, [&](const ExprNode* n) {
    if (n->op != kOpName) return false;
    if (!first) {
      first = n;
      count = 1;
      return false;
    }
    if (!CasTreesEqual(first, n)) {
      count = 2;
      return true;
    }
    return false;
  });
  return count;
}

// A node the evaluator kept as it was (a calculus command below it, say). The
// arithmetic builders also flag powers and products they leave unsimplified;
// those are ordinary results and take part in the factoring tries.
bool KeptUnevaluated(const ExprNode* t) {
  return (t->flags & kNodeEvaluated) && t->op != kOpPower && t->op != kOpProduct && t->op != kOpSum;
}

// Re-dispatches a node whose arguments changed.
ExprNode* Redispatch(ExprNode* n) {
  n->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  CasUpdateNumericFlag(n);
  return CasEvalDispatch(n);
}

// pass applied to every argument (bottom-up through fn itself) and a node
// whose arguments changed dispatched again.
template <class Fn>
ExprNode* MapArgs(ExprNode* t, Fn&& fn) {
  if (IsOpaque(t)) return t;
  bool changed = false;
  CasMapArgSlots(t, [&](ExprNode* a) {
    ExprNode* r = fn(a);
    if (r != a) changed = true;
    return r;
  });
  return changed ? Redispatch(t) : t;
}

// A pass built from its step on one node: the arguments first, a node whose
// arguments changed dispatched again, then the step.
template <ExprNode* (*Step)(ExprNode*)>
ExprNode* BottomUp(ExprNode* t) {
  if (IsOpaque(t)) return t;
  CasDepthGuard guard;
  return Step(MapArgs(t, BottomUp<Step>));
}

// Keeps the candidate when it is no error node and costs less than *best.
ExprNode* KeepSmaller(ExprNode* t, ExprNode* candidate, int* best) {
  if (!candidate || IsError(candidate) || HasError(candidate) || CasExprCost(candidate) >= *best) {
    CasFreeTree(candidate);
    return t;
  }
  *best = CasExprCost(candidate);
  CasFreeTree(t);
  return candidate;
}

// Runs fn on the tree with the approximation switch off and decimals turned
// into fractions when it was on, as the factoring candidates ask.
ExprNode* Exactly(ExprNode* t, Pass fn) {
  if (!CasGetApproxTreeSwitch()) return fn(t);
  CasSwitchScope<CasGetApproxTreeSwitch, CasSetApproxTreeSwitch> exact(0);
  return fn(CasDecimalsToFractions(t));
}

// fn on t (consumed) under a catch level of its own: a candidate that raises
// (a factorisation that exhausts its memory, say) is dropped and null comes
// back. A break or stop request still ends the calculation.
template <class Fn>
ExprNode* Guarded(Fn&& fn, ExprNode* t) {
  ExprNode* result = nullptr;
  // What a failed candidate built is given back at once: a factorisation that
  // filled the memory must not leave the rest of the passes without any.
  const int mark = CasMemoryMark();
  const int code = CasGuarded([&] { result = fn(t); });
  if (code == 0) {
    CasMemoryKeep(mark);
    return result;
  }
  CasMemoryRelease(mark);
  if (code == kCasBreak || code == kCasStop) CasThrow(code);
  return nullptr;
}

ExprNode* FactorExactly(ExprNode* t) { return Exactly(t, CasFactorCore); }
ExprNode* FactorCandidate(ExprNode* t) { return Guarded(FactorExactly, t); }
// Simplify's passes meet the same sums again (the sum-factoring pass runs twice, and the
// light variants once more): each is made square-free once per calculation.
ExprNode* SquareFreeExactly(ExprNode* t) {
  return CasMemoTree(CasMemoStep::kSquareFreeQuotient, t, [](ExprNode* u) { return Exactly(u, CasSquareFreeQuotient); });
}
// The rational form of t when it costs less than below (else t itself).
ExprNode* RationalCandidate(ExprNode* t, int below) {
  int best = below;
  return CasPickSimplerRational(t, &best);
}
ExprNode* ExpandKeepSmaller(ExprNode* t) { return CasExpandTree(t, true); }

// --- Coefficient distribution ---

bool DistributeHere(ExprNode** slot) {
  ExprNode* p = *slot;
  if (p->op != kOpProduct || p->argc < 2 || !CasIsNumber(CasFirst(p))) return false;
  int k = 0, found = -1;
  CasForEachArg(p, [&](const ExprNode* f) {
    if (found < 0 && f->op == kOpSum && f->argc > 0 && CasIsNumber(CasFirst(f))) found = k;
    ++k;
  });
  if (found < 0) return false;
  std::vector<ExprNode*> factors = CasTakeArgVector(p);
  CasFreeTree(p);
  ExprNode* coefficient = factors[0];
  ExprNode* sum = factors[found];
  ExprNode* rest = CasNewNode(kOpProduct, 0);
  rest->flags = 0;
  ExprNode* distributed = CasDistributeProduct(coefficient, sum);
  CasAppendArg(rest, distributed);
  for (size_t j = 1; j < factors.size(); ++j)
    if (static_cast<int>(j) != found) CasAppendArg(rest, factors[j]);
  *slot = rest->argc == 1 ? CasTakeFirstArg(rest) : CasSimplifyProduct(rest);
  return true;
}

bool DistributeWalk(ExprNode** slot) {
  ExprNode* t = *slot;
  if (IsOpaque(t)) return false;
  CasDepthGuard guard;
  bool changed = false;
  CasForEachArgSlot(t, [&](CasRef& s) {
    ExprNode* a = CasPtr<ExprNode>(s);
    if (DistributeWalk(&a)) {
      s = CasRefOf(a);
      changed = true;
    }
  });
  if (changed) *slot = Redispatch(t);
  if (DistributeHere(slot)) changed = true;
  return changed;
}

// --- Abs passes ---

ExprNode* AbsOf(ExprNode* u) { return CasEvalDispatch(CasMakeUnary(kOpAbs, u)); }

ExprNode* AbsPowerStep(ExprNode* t) {
  if (t->op != kOpPower || t->argc != 2 || CasFirst(t)->op != kOpAbs) return t;
  const ExprNode* e = CasGetArg(t, 1);
  if (CasIsZero(e) && IsInt(e)) {
    CasFreeTree(t);
    return CasMakeOne();
  }
  if (!IsInt(e) || BigIntTestBit(CasLeafBigInt(e), 0)) return t;
  ExprNode *base = nullptr, *n = nullptr;
  CasSplitBinary(t, &base, &n);
  return AbsOf(CasPow(CasTakeFirstArg(base), n));
}

bool IsAbsFactor(const ExprNode* f) {
  if (f->op == kOpAbs) return true;
  return f->op == kOpPower && f->argc == 2 && CasFirst(f)->op == kOpAbs && CasIsMinusOne(CasGetArg(f, 1)) &&
         IsInt(CasGetArg(f, 1));
}

ExprNode* AbsProductStep(ExprNode* t) {
  if (t->op != kOpProduct) return t;
  int count = 0;
  CasForEachArg(t, [&](const ExprNode* f) { count += IsAbsFactor(f); });
  if (count < 2) return t;
  ExprNode* inside = CasNewNode(kOpProduct, 0);
  ExprNode* others = CasNewNode(kOpProduct, 0);
  for (ExprNode* f : CasTakeArgVector(t)) {
    if (f->op == kOpAbs) {
      CasAppendArg(inside, CasTakeFirstArg(f));
    } else if (IsAbsFactor(f)) {
      ExprNode *a = nullptr, *e = nullptr;
      CasSplitBinary(f, &a, &e);
      CasAppendArg(inside, CasMakeBinary(kOpPower, CasTakeFirstArg(a), e));
    } else {
      CasAppendArg(others, f);
    }
  }
  CasFreeTree(t);
  ExprNode* abs = AbsOf(CasFinishProduct(inside));
  return CasMul(CasFinishProduct(others), abs);
}

ExprNode* AbsPasses(ExprNode* t) { return BottomUp<AbsProductStep>(BottomUp<AbsPowerStep>(t)); }

// --- Sum factoring ---

// A sum of distinct names with integer coefficients and an integer, the coefficients
// without a common divisor (x + 1, 2·x - 3, a + b): of degree one and primitive, it is
// irreducible and its own square-free form, and every factored, square-free or
// one-fraction form of it costs at least as much (a sign taken out costs what it saves).
// kernels: the same with calls of one-argument functions (ln(2), sin(x)) and roots of
// integers (2^(1/2)) in place of names, as the square-free form takes them.
bool PrimitiveLinear(const ExprNode* t, bool kernels = false) {
  if (t->op != kOpSum || t->argc < 2) return false;
  std::vector<const ExprNode*> names;
  bool unit = false;  // a coefficient of magnitude 1: the gcd is 1 whatever the others
  uint32_t gcd = 0;
  bool ok = true;
  auto coefficient = [&](const ExprNode* c) {
    const BigInt* b = CasLeafBigInt(c);
    const int magnitude = BigIntCompareMagnitudeInt(b, 1);
    if (magnitude != 1) {
      unit = unit || magnitude == 0;
      return;
    }
    if (BigIntCompareMagnitudeInt(b, 0x7FFFFFFF) == 1) return;  // too large to matter
    const int32_t v = BigIntToInt(b);
    uint32_t m = static_cast<uint32_t>(v < 0 ? -static_cast<int64_t>(v) : v);
    while (m) {
      const uint32_t r = gcd % m;
      gcd = m;
      m = r;
    }
  };
  CasForEachArg(t, [&](const ExprNode* term) {
    if (!ok) return;
    const ExprNode* name = term;
    if (term->op == kOpInteger) {
      coefficient(term);
      return;
    }
    if (term->op == kOpProduct && term->argc == 2 && IsInt(CasFirst(term))) {
      coefficient(CasFirst(term));
      name = CasGetArg(term, 1);
    } else {
      unit = true;
    }
    const bool call = kernels && ((name->op >= kOpAbs && name->op <= kOpArcCosh && name->argc == 1) ||
                                  (name->op == kOpPower && name->argc == 2 && IsInt(CasFirst(name)) &&
                                   IsFraction(CasGetArg(name, 1))));
    if (name->op != kOpName && !call) {
      ok = false;
      return;
    }
    for (const ExprNode* seen : names) ok = ok && !CasTreesEqual(seen, name);
    names.push_back(name);
  });
  return ok && !names.empty() && (unit || gcd == 1);
}

// x^2 + b·x + c with b^2 < 4·c (x^2 - 2·x + 4), or its power to 1 or -1, in the name x
// (set when null): no real root, so factored over the reals it is itself.
bool MonicIrreducibleQuadraticIn(const ExprNode* f, const ExprNode** x) {
  if (f->op == kOpPower && f->argc == 2 && IsInt(CasGetArg(f, 1)) &&
      BigIntCompareMagnitudeInt(CasLeafBigInt(CasGetArg(f, 1)), 1) == 0)
    f = CasFirst(f);
  std::vector<int64_t> k;
  const ExprNode* name = nullptr;
  if (!CasSmallIntPolynomial(f, &k, &name) || !CasDistinctDegrees(f, k) || k.size() != 3 || k[2] != 1 ||
      k[1] * k[1] >= 4 * k[0])
    return false;
  if (*x && !CasTreesEqual(*x, name)) return false;
  *x = name;
  return true;
}

// A number times integer powers of distinct x + k, one name x and integers k
// (2/((x + 1)·(x - 1)), 1/(x - 1)), with quadratics: also monic quadratics in x without
// a real root, over or under the line ((x^2 - 2·x + 4)/(x - 2)): its numerator and
// denominator, multiplied out and factored over the reals, give the same monic factors
// back, so the rational candidate costs what it costs.
bool LinearFactored(const ExprNode* t, bool quadratics = false) {
  const ExprNode* x = nullptr;
  auto linear = [&](const ExprNode* f) {
    if (quadratics && MonicIrreducibleQuadraticIn(f, &x)) return true;
    if (f->op == kOpPower && f->argc == 2 && IsInt(CasGetArg(f, 1))) f = CasFirst(f);
    const ExprNode* name = f;
    if (f->op == kOpSum) {
      if (f->argc != 2) return false;
      const bool intFirst = IsInt(CasFirst(f));
      if (!intFirst && !IsInt(CasGetArg(f, 1))) return false;
      name = intFirst ? CasGetArg(f, 1) : CasFirst(f);
    }
    if (name->op != kOpName || (x && !CasTreesEqual(x, name))) return false;
    x = name;
    return true;
  };
  if (t->op != kOpProduct) return linear(t);
  bool ok = true;
  int k = 0;
  CasForEachArg(t, [&](const ExprNode* f) {
    ok = ok && ((k++ == 0 && IsRational(f)) || linear(f));
  });
  return ok;
}

// A quotient in one name with distinct monic linear factors, at most one of them over
// the line and each to the first power ((x + 2)/(x + 3), 2·(x - 1)/(x + 1), 1/(x·(x + 1))):
// the cancelled form of a quotient of polynomials, what the later passes of simplify
// would come back to. No factor to expand over the line; under it, multiplied out, the
// sum costs more than the factors; split into partial fractions, a term per factor.
bool CancelledLinearQuotient(const ExprNode* t) {
  if ((t->op != kOpProduct && t->op != kOpPower) || !LinearFactored(t)) return false;
  int over = 0, under = 0;
  std::vector<const ExprNode*> seen;
  bool ok = true;
  auto factor = [&](const ExprNode* f) {
    if (!ok || IsRational(f)) return;
    int sign = 1;
    if (f->op == kOpPower) {
      if (!CasIsMinusOne(CasGetArg(f, 1))) {
        ok = false;
        return;
      }
      sign = -1;
      f = CasFirst(f);
    }
    for (const ExprNode* s : seen) ok = ok && !CasTreesEqual(s, f);
    seen.push_back(f);
    (sign > 0 ? over : under)++;
  };
  if (t->op == kOpPower) factor(t);
  else CasForEachArg(t, factor);
  return ok && over <= 1 && under >= 1;
}

// a·x^n + c with integers a, c ≠ 0 and n ≥ 1 (*a null for a = 1): prime to its
// derivative n·a·x^(n-1) since c ≠ 0, so square-free, and no power of another
// polynomial. Factored over the reals it is its content times one factor (a cost no
// smaller) or two factors or more (each sum costing 4 at least, more than the whole).
bool Binomial(const ExprNode* t, const ExprNode** a, const ExprNode** c) {
  if (t->op != kOpSum || t->argc != 2) return false;
  *c = CasFirst(t);
  *a = nullptr;
  const ExprNode* term = CasGetArg(t, 1);
  if (!IsInt(*c) || CasIsZero(*c)) return false;
  if (term->op == kOpProduct && term->argc == 2 && IsInt(CasFirst(term))) {
    *a = CasFirst(term);
    term = CasGetArg(term, 1);
  }
  if (term->op == kOpName) return true;
  if (term->op != kOpPower || term->argc != 2 || CasFirst(term)->op != kOpName) return false;
  const ExprNode* n = CasGetArg(term, 1);
  return IsInt(n) && !BigIntIsNegative(CasLeafBigInt(n)) && BigIntCompareMagnitudeInt(CasLeafBigInt(n), 2) != 2;
}

// x^2 + b·x + c (or its negative) with b^2 < 4·c: no real root, so irreducible over the
// reals and square-free. Factored, it is itself, or a product of two sums (9 at least,
// above its cost of 8 at most); its square-free form is itself.
bool MonicIrreducibleQuadratic(const ExprNode* t) {
  std::vector<int64_t> k;
  if (!CasSmallIntPolynomial(t, &k) || k.size() != 3 || (k[2] != 1 && k[2] != -1)) return false;
  return k[1] * k[1] < 4 * k[2] * k[0];
}

// a·x^2 + b·x + c with a > 0, c ≠ 0, no common divisor of a, b and c and b^2 ≠ 4·a·c
// (x^2 + 3·x + 2, the numerators and denominators of textbook quotients): primitive, no
// factor x, and prime to its derivative, so its own square-free form.
bool SquareFreeQuadratic(const ExprNode* t) {
  std::vector<int64_t> k;
  if (!CasSmallIntPolynomial(t, &k) || k.size() != 3 || k[2] <= 0 || k[0] == 0) return false;
  return std::gcd(std::gcd(k[0], k[1]), k[2]) == 1 && k[1] * k[1] != 4 * k[2] * k[0];
}

// A binomial without a common divisor of a and c (x^2 - 1, x^3 - 1, 4·x^2 - 1):
// primitive and square-free, its own square-free form.
bool SquareFreeBinomial(const ExprNode* t) {
  const ExprNode *a = nullptr, *c = nullptr;
  if (!Binomial(t, &a, &c)) return false;
  if (!a || BigIntCompareMagnitudeInt(CasLeafBigInt(a), 1) == 0 || BigIntCompareMagnitudeInt(CasLeafBigInt(c), 1) == 0)
    return true;
  BigInt* g = BigIntGcd(BigIntCopy(CasLeafBigInt(a)), BigIntCopy(CasLeafBigInt(c)));
  const bool one = BigIntCompareSmall(g, 1) == 0;
  BigIntFree(g);
  return one;
}

// Two terms c·M and d·N, M and N products of powers of names without a name in common
// and c, d integers without a common divisor (a^2 - b^2): a square factor would divide
// the derivative by a name of M, a monomial, which divides no such sum; so square-free
// and primitive, its own square-free form.
bool DisjointBinomial(const ExprNode* t) {
  if (t->op != kOpSum || t->argc != 2) return false;
  std::vector<const ExprNode*> names[2];
  const ExprNode* coefficient[2] = {nullptr, nullptr};
  bool ok = true;
  int k = 0;
  CasForEachArg(t, [&](const ExprNode* term) {
    std::vector<const ExprNode*>& mine = names[k];
    auto power = [&](const ExprNode* f) {
      if (f->op == kOpPower && f->argc == 2 && IsInt(CasGetArg(f, 1)) && !BigIntIsNegative(CasLeafBigInt(CasGetArg(f, 1))))
        f = CasFirst(f);
      if (f->op != kOpName) return false;
      mine.push_back(f);
      return true;
    };
    if (term->op == kOpProduct) {
      int j = 0;
      CasForEachArg(term, [&](const ExprNode* f) {
        if (j++ == 0 && IsInt(f)) coefficient[k] = f;
        else ok = ok && power(f);
      });
    } else {
      ok = ok && power(term);
    }
    ++k;
  });
  if (!ok || names[0].empty() || names[1].empty()) return false;
  for (const ExprNode* m : names[0])
    for (const ExprNode* n : names[1])
      if (CasTreesEqual(m, n)) return false;
  if (!coefficient[0] || !coefficient[1] || BigIntCompareMagnitudeInt(CasLeafBigInt(coefficient[0]), 1) == 0 ||
      BigIntCompareMagnitudeInt(CasLeafBigInt(coefficient[1]), 1) == 0)
    return true;
  BigInt* g = BigIntGcd(BigIntCopy(CasLeafBigInt(coefficient[0])), BigIntCopy(CasLeafBigInt(coefficient[1])));
  const bool one = BigIntCompareSmall(g, 1) == 0;
  BigIntFree(g);
  return one;
}

// g·(a_n·x^n + ... + a_0) in one name, g > 1 the content and the a_k a polynomial of
// positive lead without a repeated factor (2·x^2 - 2, 6·x^2 + 3·x - 3), at most one
// coefficient a_k of x^k (k ≥ 1) being ±1: its square-free form is g times the primitive
// part, which costs 2 for g and its product node and saves 2 for each such ±1 (the
// term c·x^k less its factor c), so no less than the sum.
bool ContentTimesOwnForm(const ExprNode* t) {
  std::vector<int64_t> k;
  if (!CasSmallIntPolynomial(t, &k) || k.size() < 2 || k.back() <= 0) return false;
  if (!CasDistinctDegrees(t, k)) return false;
  int64_t g = 0;
  for (const int64_t c : k) g = std::gcd(g, c);
  if (g < 2) return false;
  int units = 0;
  for (int64_t& c : k) c /= g;
  for (size_t i = 1; i < k.size(); ++i) units += k[i] == 1 || k[i] == -1;
  return units <= 1 && CasPrimitiveSquareFree(k);
}

ExprNode* SumFactorNode(ExprNode* t) {
  if (t->op != kOpSum || HasInfinity(t) || PrimitiveLinear(t, true) || SquareFreeBinomial(t) ||
      MonicIrreducibleQuadratic(t) || SquareFreeQuadratic(t) || DisjointBinomial(t) || ContentTimesOwnForm(t))
    return t;
  int best = CasExprCost(t);
  return KeepSmaller(t, Guarded(SquareFreeExactly, CasCopyTree(t)), &best);
}

// Numbers combined by sums, products and powers only.
bool IsNumericExpression(const ExprNode* t) {
  if (CasIsNumber(t)) return true;
  if (t->op != kOpSum && t->op != kOpProduct && t->op != kOpPower) return false;
  return !CasFindBelow(t, [](const ExprNode* n) {
    return !(CasIsNumber(n) || n->op == kOpSum || n->op == kOpProduct || n->op == kOpPower ||
             n->op == kOpFraction);
  });
}

// --- Positive-factor and exponent-sum splits ---

ExprNode* PositiveFactorSplitStep(ExprNode* t) {
  if (t->op != kOpPower || t->argc != 2 || CasFirst(t)->op != kOpProduct) return t;
  const ExprNode* e = CasGetArg(t, 1);
  int positives = 0;
  CasForEachArg(CasFirst(t), [&](const ExprNode* f) { positives += CasSignOf(f) == 1; });
  if (positives == 0 || positives == CasFirst(t)->argc) return t;
  ExprNode* rest = CasNewNode(kOpProduct, 0);
  ExprNode* result = CasNewNode(kOpProduct, 0);
  ExprNode *base = nullptr, *exponent = nullptr;
  CasSplitBinary(t, &base, &exponent);
  (void)e;
  for (ExprNode* f : CasTakeArgVector(base)) {
    if (CasSignOf(f) == 1)
      CasAppendArg(result, CasPow(f, CasCopyTree(exponent)));
    else
      CasAppendArg(rest, f);
  }
  CasFreeTree(base);
  ExprNode* remaining = CasFinishProduct(rest);
  if (RealFormat() && IsFraction(exponent) &&
      !BigIntTestBit(CasLeafBigInt(CasGetArg(exponent, 1)), 0) && CasSignOf(remaining) == 2) {
    // The even root of a negative product stays whole in Real mode.
    CasFreeTree(result);
    ExprNode* whole = CasNewNode(kOpProduct, 0);
    CasAppendArg(whole, remaining);
    return CasMakeBinary(kOpPower, whole, exponent);
  }
  CasAppendArg(result, CasPow(remaining, exponent));
  return CasFinishProduct(result);
}

ExprNode* ExponentSumSplitStep(ExprNode* t) {
  if (t->op != kOpPower || t->argc != 2 || CasGetArg(t, 1)->op != kOpSum) return t;
  ExprNode *b = nullptr, *s = nullptr;
  CasSplitBinary(t, &b, &s);
  ExprNode* product = CasNewNode(kOpProduct, 0);
  for (ExprNode* term : CasTakeArgVector(s)) CasAppendArg(product, CasMakeBinary(kOpPower, CasCopyTree(b), term));
  CasFreeTree(s);
  CasFreeTree(b);
  CasUpdateNumericFlag(product);
  return product;
}

// --- Trigonometric identities ---

// A factor f(u)^a of a product: the function node and its integer exponent.
const ExprNode* TrigFactor(const ExprNode* f, int op, int64_t* a) {
  if (f->op == op && f->argc == 1) {
    *a = 1;
    return f;
  }
  if (f->op == kOpPower && f->argc == 2 && CasFirst(f)->op == op && CasFirst(f)->argc == 1 && IsInt(CasGetArg(f, 1))) {
    const BigInt* b = CasLeafBigInt(CasGetArg(f, 1));
    if (BigIntCompareMagnitudeInt(b, 32767) == 1) return nullptr;
    *a = BigIntToInt(b);
    return CasFirst(f);
  }
  return nullptr;
}

int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

ExprNode* PowerOf(int op, const ExprNode* u, int64_t k) {
  ExprNode* f = CasMakeUnary(op, CasCopyTree(u));
  return CasMakeBinary(kOpPower, f, CasIntegerFromInt(static_cast<int32_t>(k)));
}

// sin(u)^a·cos(u)^b into tan(u)^t·g(u)^(a+b); likewise sinh, cosh, tanh.
bool QuotientIdentity(ExprNode* p, int sinOp, int cosOp, int tanOp) {
  std::vector<ExprNode*> factors = CasArgVector(p);
  for (size_t i = 0; i < factors.size(); ++i) {
    int64_t a = 0;
    const ExprNode* s = TrigFactor(factors[i], sinOp, &a);
    if (!s) continue;
    for (size_t j = 0; j < factors.size(); ++j) {
      int64_t b = 0;
      const ExprNode* c = j == i ? nullptr : TrigFactor(factors[j], cosOp, &b);
      if (!c || !CasTreesEqual(CasFirst(s), CasFirst(c))) continue;
      const bool signsDiffer = (a < 0) != (b < 0);
      if (!(signsDiffer || (b == 1 && factors[j]->op == cosOp && a != 1))) continue;
      int64_t tExp = 0;
      int gOp = 0;
      if (Abs64(a) > Abs64(b)) {
        tExp = -b;
        gOp = sinOp;
      } else {
        tExp = a;
        gOp = cosOp;
      }
      const ExprNode* u = CasFirst(s);
      ExprNode* replacement = CasNewNode(kOpProduct, 0);
      CasAppendArg(replacement, PowerOf(tanOp, u, tExp));
      if (a + b != 0) CasAppendArg(replacement, PowerOf(gOp, u, a + b));
      CasUpdateNumericFlag(replacement);
      ExprNode* first = factors[i];
      ExprNode* second = factors[j];
      CasForEachArgSlot(p, [&](CasRef& slot) {
        ExprNode* f = CasPtr<ExprNode>(slot);
        if (f == first) slot = CasRefOf(replacement);
        else if (f == second) slot = CasRefOf(CasMakeOne());
      });
      CasFreeTree(first);
      CasFreeTree(second);
      return true;
    }
  }
  return false;
}

// A plain term f(u)^2 (sign -1 for -f(u)^2) and its argument.
const ExprNode* SquareTerm(const ExprNode* t, int op, int sign) {
  if (sign < 0) {
    if (t->op != kOpProduct || t->argc != 2 || !IsInt(CasFirst(t)) || !CasIsMinusOne(CasFirst(t))) return nullptr;
    t = CasGetArg(t, 1);
  }
  if (t->op != kOpPower || t->argc != 2 || !CasIsIntegerK(CasGetArg(t, 1), 2) || CasFirst(t)->op != op ||
      CasFirst(t)->argc != 1)
    return nullptr;
  return CasFirst(CasFirst(t));
}

const ExprNode* PlainCall(const ExprNode* t, int op) { return t->op == op && t->argc == 1 ? CasFirst(t) : nullptr; }

// Pairs of terms of a sum that make 1, -1 or pi/2.
bool SumIdentity(ExprNode* s) {
  std::vector<ExprNode*> terms = CasArgVector(s);
  struct Rule {
    int op1, sign1, op2, sign2;
    int value;  // 1, -1, or 0 for pi/2
  };
  static const Rule kRules[] = {
      {kOpSin, 1, kOpCos, 1, 1},    {kOpCos, 1, kOpSin, 1, 1},      {kOpSinh, -1, kOpCosh, 1, 1},
      {kOpCosh, 1, kOpSinh, -1, 1}, {kOpSinh, 1, kOpCosh, -1, -1},  {kOpCosh, -1, kOpSinh, 1, -1},
      {kOpArcSin, 0, kOpArcCos, 0, 0}, {kOpArcCos, 0, kOpArcSin, 0, 0},
  };
  for (size_t i = 0; i < terms.size(); ++i)
    for (size_t j = i + 1; j < terms.size(); ++j)
      for (const Rule& r : kRules) {
        const ExprNode* u1 = r.sign1 ? SquareTerm(terms[i], r.op1, r.sign1) : PlainCall(terms[i], r.op1);
        const ExprNode* u2 = r.sign2 ? SquareTerm(terms[j], r.op2, r.sign2) : PlainCall(terms[j], r.op2);
        if (!u1 || !u2 || !CasTreesEqual(u1, u2)) continue;
        ExprNode* value = r.value == 1 ? CasMakeOne() : r.value == -1 ? CasMakeMinusOne() : CasMakeHalfPi();
        ExprNode* first = terms[i];
        ExprNode* second = terms[j];
        CasForEachArgSlot(s, [&](CasRef& slot) {
          ExprNode* f = CasPtr<ExprNode>(slot);
          if (f == first) slot = CasRefOf(value);
          else if (f == second) slot = CasRefOf(CasMakeZero());
        });
        CasFreeTree(first);
        CasFreeTree(second);
        return true;
      }
  return false;
}

// (1 - sin(u)^2)^(1/2) and its kin.
ExprNode* RootIdentity(ExprNode* p) {
  if (p->op != kOpPower || p->argc != 2 || !CasIsHalf(CasGetArg(p, 1))) return p;
  const ExprNode* s = CasFirst(p);
  if (s->op != kOpSum || s->argc != 2) return p;
  const ExprNode* one = nullptr;
  const ExprNode* other = nullptr;
  CasForEachArg(s, [&](const ExprNode* t) {
    if (IsInt(t) && (CasIsOne(t) || CasIsMinusOne(t)) && !one) one = t;
    else other = t;
  });
  if (!one || !other) return p;
  const bool plusOne = CasIsOne(one);
  ExprNode* result = nullptr;
  const ExprNode* u = nullptr;
  if (plusOne && (u = SquareTerm(other, kOpSin, -1))) result = AbsOf(CasMakeUnary(kOpCos, CasCopyTree(u)));
  else if (plusOne && (u = SquareTerm(other, kOpCos, -1))) result = AbsOf(CasMakeUnary(kOpSin, CasCopyTree(u)));
  else if (plusOne && (u = SquareTerm(other, kOpSinh, 1))) result = CasMakeUnary(kOpCosh, CasCopyTree(u));
  else if (!plusOne && (u = SquareTerm(other, kOpCosh, 1))) result = AbsOf(CasMakeUnary(kOpSinh, CasCopyTree(u)));
  if (!result) return p;
  CasFreeTree(p);
  return result;
}

ExprNode* TrigIdentitiesStep(ExprNode* t) {
  bool changed = false;
  if (t->op == kOpProduct)
    while (QuotientIdentity(t, kOpSin, kOpCos, kOpTan) || QuotientIdentity(t, kOpSinh, kOpCosh, kOpTanh)) changed = true;
  if (t->op == kOpSum)
    while (SumIdentity(t)) changed = true;
  if (changed) return Redispatch(t);
  return RootIdentity(t);
}


ExprNode* ExpandedIdentities(ExprNode* t) { return BottomUp<TrigIdentitiesStep>(CasEvalAndExpand(t)); }
ExprNode* Collected(ExprNode* t) { return CasTCollectTree(CasDecimalsToFractions(t)); }
ExprNode* CollectedPlain(ExprNode* t) { return CasTCollectTreePlain(CasDecimalsToFractions(t)); }
ExprNode* TrigToExpCandidate(ExprNode* t) { return CasCombineTree(CasDecimalsToFractions(CasTrigToExpConvert(t))); }

// --- Trigonometric pass ---

ExprNode* TrigPass(ExprNode* t) {
  if (IsOpaque(t)) return t;
  CasDepthGuard guard;
  if (IsTrigOp(t->op)) {
    t = Redispatch(t);
    g_trigEvaluated = true;
    if (IsOpaque(t)) return t;
  }
  if (HoldsTrig(t)) t = CasTrigSimplify(t, 0);
  if (IsOpaque(t)) return t;
  bool changed = false;
  CasMapArgSlots(t, [&](ExprNode* a) {
    ExprNode* r = TrigPass(a);
    changed = changed || r != a;
    return r;
  });
  return changed ? Redispatch(t) : t;
}

// --- Logarithms ---

bool IsLogOf(const ExprNode* t, int op) { return t->op == op && t->argc == 1; }

// c·f(u) or f(u): the logarithm node and the coefficient (null for 1).
const ExprNode* LogTerm(const ExprNode* t, int op, const ExprNode** c) {
  *c = nullptr;
  if (IsLogOf(t, op)) return t;
  if (t->op == kOpProduct && t->argc == 2 && IsRational(CasFirst(t)) && IsLogOf(CasGetArg(t, 1), op)) {
    *c = CasFirst(t);
    return CasGetArg(t, 1);
  }
  return nullptr;
}

ExprNode* CollectLogs(ExprNode* t, int op) {
  if (IsOpaque(t)) return t;
  CasDepthGuard guard;
  t = MapArgs(t, [op](ExprNode* a) { return CollectLogs(a, op); });
  if (t->op != kOpSum) return t;
  int collectable = 0;
  CasForEachArg(t, [&](const ExprNode* term) {
    const ExprNode* c = nullptr;
    const ExprNode* l = LogTerm(term, op, &c);
    if (l && CasSignOf(CasFirst(l)) == 1) ++collectable;
  });
  if (collectable < 2) return t;
  ExprNode* inside = CasNewNode(kOpProduct, 0);
  ExprNode* rest = CasNewNode(kOpSum, 0);
  for (ExprNode* term : CasTakeArgVector(t)) {
    const ExprNode* c = nullptr;
    const ExprNode* l = LogTerm(term, op, &c);
    if (l && CasSignOf(CasFirst(l)) == 1) {
      ExprNode* u = CasCopyTree(CasFirst(l));
      CasAppendArg(inside, c ? CasPow(u, CasCopyTree(c)) : u);
      CasFreeTree(term);
    } else {
      CasAppendArg(rest, term);
    }
  }
  CasFreeTree(t);
  ExprNode* log = CasEvalDispatch(CasMakeUnary(op, CasFinishProduct(inside)));
  if (!CasIsNumber(log) && log->op != op) log = CasMakeUnary(kOpHold, log);
  CasAppendArg(rest, log);
  return CasFinishSum(rest);
}

// ln(u) for log(u) in a tree that holds ln: ln(u)/ln(10).
ExprNode* LogToLnStep(ExprNode* t) {
  if (!IsLogOf(t, kOpLog)) return t;
  ExprNode* u = CasTakeFirstArg(t);
  return CasDiv(CasEvalDispatch(CasMakeUnary(kOpLn, u)), CasEvalDispatch(CasMakeUnary(kOpLn, CasMakeTen())));
}

// Terms c·f(u) (f ln or log) of a sum with at least two of them merge while
// their arguments are known positive.
ExprNode* LogSumMergeNode(ExprNode* t) {
  if (t->op != kOpSum) return t;
  int logs = 0;
  CasForEachArg(t, [&](const ExprNode* term) {
    const ExprNode* c = nullptr;
    logs += LogTerm(term, kOpLn, &c) || LogTerm(term, kOpLog, &c);
  });
  if (logs < 2) return t;
  ExprNode* before = CasCopyTree(t);
  ExprNode* lnInside = nullptr;
  ExprNode* logInside = nullptr;
  ExprNode* rest = CasNewNode(kOpSum, 0);
  bool merging = true;
  for (ExprNode* term : CasTakeArgVector(t)) {
    const ExprNode* c = nullptr;
    const ExprNode* l = LogTerm(term, kOpLn, &c);
    int op = kOpLn;
    if (!l) {
      l = LogTerm(term, kOpLog, &c);
      op = kOpLog;
    }
    if (!l || !merging || CasSignOf(CasFirst(l)) != 1) {
      if (l) merging = false;
      CasAppendArg(rest, term);
      continue;
    }
    ExprNode* u = CasCopyTree(CasFirst(l));
    if (c) u = CasPow(u, CasCopyTree(c));
    CasFreeTree(term);
    ExprNode*& inside = op == kOpLn ? lnInside : logInside;
    inside = inside ? CasMul(inside, u) : u;
  }
  CasFreeTree(t);
  if (lnInside && logInside) {
    // log(v) meets ln(u) through the change of base.
    ExprNode* tenth = CasDiv(CasMakeOne(), CasEvalDispatch(CasMakeUnary(kOpLn, CasMakeTen())));
    lnInside = CasMul(lnInside, CasPow(logInside, tenth));
    logInside = nullptr;
  }
  if (lnInside) CasAppendArg(rest, CasEvalDispatch(CasMakeUnary(kOpLn, lnInside)));
  if (logInside) CasAppendArg(rest, CasEvalDispatch(CasMakeUnary(kOpLog, logInside)));
  ExprNode* merged = CasFinishSum(rest);
  // The change of base can make the sum longer (ln(2) + log(2)); then it stays.
  if (HasError(merged) || CasExprCost(merged) > CasExprCost(before)) {
    CasFreeTree(merged);
    return before;
  }
  CasFreeTree(before);
  return merged;
}

ExprNode* CombineLogArgsStep(ExprNode* t) {
  if ((IsLogOf(t, kOpLn) || IsLogOf(t, kOpLog)) && (CasFirst(t)->op == kOpSum || CasFirst(t)->op == kOpProduct)) {
    const int op = t->op;
    ExprNode* u = CasCombineTree(CasTakeFirstArg(t));
    return CasEvalDispatch(CasMakeUnary(op, u));
  }
  return t;
}

// --- Equal exponents ---

bool MayMergeBases(const std::vector<const ExprNode*>& bases) {
  int unsigned_ = 0;
  for (const ExprNode* b : bases) unsigned_ += CasSignOf(b) != 1;
  return unsigned_ <= 1;
}

ExprNode* MergeExponentsNode(ExprNode* t, bool fractionalOnly) {
  if (t->op != kOpProduct || t->argc < 2) return t;
  std::vector<ExprNode*> factors = CasArgVector(t);
  for (size_t i = 0; i < factors.size(); ++i) {
    if (factors[i]->op != kOpPower) continue;
    const ExprNode* e = CasGetArg(factors[i], 1);
    if (fractionalOnly && !IsFraction(e)) continue;
    if (IsInt(e)) continue;
    std::vector<size_t> group{i};
    std::vector<const ExprNode*> bases{CasFirst(factors[i])};
    for (size_t j = i + 1; j < factors.size(); ++j)
      if (factors[j]->op == kOpPower && CasTreesEqual(CasGetArg(factors[j], 1), e)) {
        group.push_back(j);
        bases.push_back(CasFirst(factors[j]));
      }
    if (group.size() < 2 || !MayMergeBases(bases)) continue;
    ExprNode* base = CasNewNode(kOpProduct, 0);
    for (const ExprNode* b : bases) CasAppendArg(base, CasCopyTree(b));
    ExprNode* merged = CasMakeBinary(kOpPower, CasFinishProduct(base), CasCopyTree(e));
    ExprNode* result = CasNewNode(kOpProduct, 0);
    for (size_t j = 0; j < factors.size(); ++j) {
      bool inGroup = false;
      for (size_t g : group) inGroup = inGroup || g == j;
      if (!inGroup) CasAppendArg(result, CasCopyTree(factors[j]));
    }
    CasAppendArg(result, merged);
    CasFreeTree(t);
    // The merged power keeps its product base: dispatching the product again
    // would split it back into its factors.
    CasUpdateNumericFlag(result);
    return result->argc == 1 ? CasTakeFirstArg(result) : result;
  }
  return t;
}

ExprNode* MergeExponentsWalk(ExprNode* t, bool fractionalOnly) {
  if (IsOpaque(t)) return t;
  CasDepthGuard guard;
  CasMapArgSlots(t, [&](ExprNode* a) { return MergeExponentsWalk(a, fractionalOnly); });
  return MergeExponentsNode(t, fractionalOnly);
}

// --- Complex and radical denominators ---

ExprNode* ComplexDenominatorStep(ExprNode* t) {
  if (t->op != kOpPower || t->argc != 2) return t;
  const ExprNode* z = CasFirst(t);
  const ExprNode* e = CasGetArg(t, 1);
  if (HasName(z) || !HasComplexNumber(z)) return t;
  if (!(IsInt(e) && BigIntIsNegative(CasLeafBigInt(e)))) return t;
  ExprNode* re = CasRealPart(CasCopyTree(z));
  ExprNode* im = CasImagPart(CasCopyTree(z));
  if (CasIsZero(im)) {
    CasFreeTree(re);
    CasFreeTree(im);
    return t;
  }
  ExprNode* n = CasMul(CasMakeMinusOne(), CasCopyTree(e));
  ExprNode* conj = CasSub(CasCopyTree(re), CasMul(CasMakeI(), CasCopyTree(im)));
  ExprNode* norm = CasAdd(CasPow(re, CasMakeTwo()), CasPow(im, CasMakeTwo()));
  ExprNode* result = CasDiv(CasPow(conj, CasCopyTree(n)), CasPow(norm, n));
  if (IsError(result)) {
    CasFreeTree(result);
    return t;
  }
  CasFreeTree(t);
  return result;
}

bool HoldsNameLike(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) {
    return n->op == kOpName || n->op == kOpString || n->op == kOpPi || n->op == kOpE;
  });
}

// A term number·r^(1/2) (or ^(1/3)): the root part and the coefficient.
bool RootTerm(const ExprNode* t, const ExprNode* exponent) {
  if (CasIsRationalNumber(t)) return true;
  auto isRoot = [&](const ExprNode* f) {
    return f->op == kOpPower && f->argc == 2 && CasTreesEqual(CasGetArg(f, 1), exponent) &&
           CasIsRationalNumber(CasFirst(f));
  };
  if (isRoot(t)) return true;
  return t->op == kOpProduct && t->argc == 2 && CasIsRationalNumber(CasFirst(t)) && isRoot(CasGetArg(t, 1));
}

bool IsRootSum(const ExprNode* s, const ExprNode* exponent) {
  if (s->op != kOpSum || s->argc != 2) return false;
  bool ok = true, anyRoot = false;
  CasForEachArg(s, [&](const ExprNode* t) {
    ok = ok && RootTerm(t, exponent);
    anyRoot = anyRoot || !CasIsRationalNumber(t);
  });
  return ok && anyRoot;
}

// 1/s as its conjugate over the norm, or null when the norm keeps a root.
ExprNode* ConjugateReciprocal(const ExprNode* s) {
  ExprNode* half = CasMakeHalf();
  ExprNode* third = CasMakeFraction(1, 3);
  ExprNode* result = nullptr;
  const ExprNode* a = CasFirst(s);
  const ExprNode* b = CasGetArg(s, 1);
  if (IsRootSum(s, half)) {
    ExprNode* conj = CasSub(CasCopyTree(a), CasCopyTree(b));
    ExprNode* norm = CasSub(CasPow(CasCopyTree(a), CasMakeTwo()), CasPow(CasCopyTree(b), CasMakeTwo()));
    if (CasIsRationalNumber(norm) && !CasIsZero(norm)) result = CasDiv(conj, norm);
    else {
      CasFreeTree(conj);
      CasFreeTree(norm);
    }
  } else if (IsRootSum(s, third)) {
    ExprNode* conj = CasAdd(CasSub(CasPow(CasCopyTree(a), CasMakeTwo()), CasMul(CasCopyTree(a), CasCopyTree(b))),
                            CasPow(CasCopyTree(b), CasMakeTwo()));
    ExprNode* norm = CasAdd(CasPow(CasCopyTree(a), CasMakeThree()), CasPow(CasCopyTree(b), CasMakeThree()));
    if (CasIsRationalNumber(norm) && !CasIsZero(norm)) result = CasDiv(conj, norm);
    else {
      CasFreeTree(conj);
      CasFreeTree(norm);
    }
  }
  CasFreeTree(half);
  CasFreeTree(third);
  return result;
}

ExprNode* RadicalDenominatorStep(ExprNode* t) {
  if (t->op != kOpPower || t->argc != 2 || CasSignOf(CasGetArg(t, 1)) != 2 || HoldsNameLike(t)) return t;
  const ExprNode* base = CasFirst(t);
  if (base->op != kOpSum || !IsInt(CasGetArg(t, 1))) return t;
  ExprNode* reciprocal = ConjugateReciprocal(base);
  if (!reciprocal) return t;
  ExprNode* n = CasMul(CasMakeMinusOne(), CasCopyTree(CasGetArg(t, 1)));
  CasFreeTree(t);
  return CasEvalAndExpand(CasPow(reciprocal, n));
}

// --- Base from logarithm ---

// Factors 1/log(r) (1/ln(r)) of an exponent: the rest of the exponent.
ExprNode* ExponentOverLog(const ExprNode* e, const ExprNode* r, int op) {
  auto isInverseLog = [&](const ExprNode* f) {
    return f->op == kOpPower && f->argc == 2 && IsInt(CasGetArg(f, 1)) && CasIsMinusOne(CasGetArg(f, 1)) &&
           IsLogOf(CasFirst(f), op) && CasTreesEqual(CasFirst(CasFirst(f)), r);
  };
  if (isInverseLog(e)) return CasMakeOne();
  if (e->op != kOpProduct) return nullptr;
  ExprNode* rest = CasNewNode(kOpProduct, 0);
  bool found = false;
  CasForEachArg(e, [&](const ExprNode* f) {
    if (!found && isInverseLog(f)) found = true;
    else CasAppendArg(rest, CasCopyTree(f));
  });
  if (!found) {
    CasFreeTree(rest);
    return nullptr;
  }
  return CasFinishProduct(rest);
}

ExprNode* BaseFromLogNode(ExprNode* t, bool retry) {
  if (t->op != kOpPower || t->argc != 2) return t;
  const ExprNode* r = CasFirst(t);
  const ExprNode* e = CasGetArg(t, 1);
  for (int op : {kOpLog, kOpLn}) {
    if (ExprNode* c = ExponentOverLog(e, r, op)) {
      CasFreeTree(t);
      ExprNode* base = op == kOpLog ? CasMakeTen() : CasMakeE();
      if (CasIsOne(c) && c->op == kOpInteger) {
        CasFreeTree(c);
        return base;
      }
      return CasPow(base, c);
    }
  }
  if (retry && e->op == kOpSum) {
    ExprNode* combined = CasCombineTree(CasCopyTree(e));
    ExprNode* attempt = CasMakeBinary(kOpPower, CasCopyTree(r), combined);
    ExprNode* result = BaseFromLogNode(attempt, false);
    if (result != attempt) {
      CasFreeTree(t);
      return result;
    }
    CasFreeTree(attempt);
  }
  return t;
}

ExprNode* BaseFromLogStep(ExprNode* t) { return BaseFromLogNode(t, true); }

// --- Factorials ---

// (k + u)! with an integer k below 16 written through u!.
ExprNode* FactorialShiftStep(ExprNode* t) {
  if (t->op != kOpFactorial || t->argc != 1) return t;
  const ExprNode* arg = CasFirst(t);
  if (arg->op != kOpSum || arg->argc < 2 || !IsInt(CasFirst(arg))) return t;
  const BigInt* kb = CasLeafBigInt(CasFirst(arg));
  if (BigIntCompareMagnitudeInt(kb, 15) == 1) return t;
  const int k = BigIntToInt(kb);
  ExprNode* u = CasDropFirstArg(CasCopyTree(arg));
  ExprNode* result = CasEvalDispatch(CasMakeUnary(kOpFactorial, CasCopyTree(u)));
  for (int i = 1; i <= k; ++i) result = CasMul(result, CasAdd(CasCopyTree(u), CasIntegerFromInt(i)));
  for (int i = 0; i > k; --i) result = CasDiv(result, CasAdd(CasCopyTree(u), CasIntegerFromInt(i)));
  CasFreeTree(u);
  CasFreeTree(t);
  return result;
}

// --- Complex expansion and the rational candidate ---

bool HoldsSpecialFunction(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) {
    switch (n->op) {
      case kOpFactorial: case 99: case 102: case 181: case 182: case 183: case 189: case 219: case 222:
      case 228: case 229: case kOpHeaviside: case kOpDelta: case 243: case kOpAbs:
        return true;
      default:
        return false;
    }
  });
}

// --- Abs removal (asks the solver) ---

// On while an abs-removal solve of this simplification runs: the solver
// simplifies again, and nested absolute values must not recurse without end.
bool g_absRemovalRunning = false;

// True when the solver finds rel true for every value of v.
bool TrueForEvery(ExprNode* relation, const ExprNode* v) {
  ExprNode* answer = CasSimplifyAbsSolve(relation, v);
  const bool all = answer && answer->op == kOpList && answer->argc == 1 && CasFirst(answer)->op == kOpEqual &&
                   CasTreesEqual(CasFirst(CasFirst(answer)), v) && CasTreesEqual(CasGetArg(CasFirst(answer), 1), v);
  CasFreeTree(answer);
  return all;
}

const ExprNode* FirstName(const ExprNode* t) {
  const ExprNode* found = nullptr;
  CasFindNode(t, [&](const ExprNode* n) {
    if (n->op == kOpName) found = n;
    return found != nullptr;
  });
  return found;
}

ExprNode* RemoveAbs(ExprNode* t) {
  if (IsOpaque(t)) return t;
  CasDepthGuard guard;
  if (t->op == kOpAbs && t->argc == 1) {
    const ExprNode* u = CasFirst(t);
    const ExprNode* v = FirstName(u);
    if (!v) return t;
    ExprNode* name = CasCopyTree(v);
    ExprNode* result = nullptr;
    if (TrueForEvery(CasMakeBinary(kOpGreaterEqual, CasCopyTree(u), CasMakeZero()), name))
      result = CasTakeFirstArg(t);
    else if (TrueForEvery(CasMakeBinary(kOpLessEqual, CasCopyTree(u), CasMakeZero()), name))
      result = CasMul(CasMakeMinusOne(), CasTakeFirstArg(t));
    CasFreeTree(name);
    return result ? result : t;
  }
  // Outermost abs nodes, from the last to the first.
  std::vector<CasRef*> slots;
  CasForEachArgSlot(t, [&](CasRef& slot) { slots.push_back(&slot); });
  bool changed = false;
  for (size_t i = slots.size(); i-- > 0;) {
    ExprNode* a = CasPtr<ExprNode>(*slots[i]);
    ExprNode* r = RemoveAbs(a);
    if (r != a) {
      *slots[i] = CasRefOf(r);
      changed = true;
    }
  }
  return changed ? Redispatch(t) : t;
}

ExprNode* AbsRemoval(ExprNode* t) {
  if (g_absRemovalRunning || !HasOp(t, kOpAbs)) return t;
  const bool realMode = RealFormat();
  if (!realMode && !(CasGetItem37Mode() && !HasComplexNumber(t))) return t;
  g_absRemovalRunning = true;
  struct Reset {
    ~Reset() { g_absRemovalRunning = false; }
  } reset;
  return RemoveAbs(t);
}

// --- Heaviside and delta ---

ExprNode* ApplyHeaviside(ExprNode* t) {
  if (IsOpaque(t)) return CasEval(t);
  CasDepthGuard guard;
  CasMapArgSlots(t, ApplyHeaviside);
  if (t->op == kOpHeaviside) return CasHeavisideReflect(t);
  return Redispatch(t);
}

ExprNode* ApplyDelta(ExprNode* t) {
  if (IsOpaque(t)) return CasEval(t);
  CasDepthGuard guard;
  CasMapArgSlots(t, ApplyDelta);
  if (t->op == kOpProduct && HasOp(t, kOpDelta)) return CasDeltaSiftProduct(t, nullptr);
  return Redispatch(t);
}

ExprNode* SpecialRules(ExprNode* t) {
  if (HasOp(t, kOpHeaviside)) t = CasEvalAndExpand(ApplyHeaviside(CasEvalAndExpand(t)));
  if (HasOp(t, kOpDelta)) t = CasEvalAndExpand(ApplyDelta(CasEvalAndExpand(t)));
  return t;
}

ExprNode* Flatten(ExprNode* t) {
  if (IsOpaque(t)) return t;
  CasDepthGuard guard;
  CasMapArgSlots(t, Flatten);
  if (t->op == kOpProduct) CasFlattenProducts(t);
  return t;
}

// Simplify's last steps: held nodes released, and the tree evaluated once more, the
// evaluated form kept when it is clearly shorter.
ExprNode* Reevaluated(ExprNode* x) {
  x = CasReleaseHeldNodes(x);
  ExprNode* evaluated = CasEval(CasCopyTree(x));
  if (!IsError(evaluated) && CasExprCost(evaluated) + 5 < CasExprCost(x)) {
    CasFreeTree(x);
    return evaluated;
  }
  CasFreeTree(evaluated);
  return x;
}

// The light variants' shared sequence; lo and hi bound the measures where the
// full sum-factoring pass runs.
ExprNode* SimplifyLightIn(ExprNode* t, int lo, int hi, ExprNode* (*self)(ExprNode*)) {
  t = CasResolveHeldNodes(CasStripAndReeval(t));
  if (!t || IsLeaf(t) || IsError(t)) return t;
  if (IsContainer(t)) {
    CasMapArgSlots(t, self);
    return Redispatch(t);
  }
  CasDistributeCoefficients(&t);
  t = CasRadicalPass(t);
  CasDistributeCoefficients(&t);
  const int m = CasExprCost(t);
  if (m >= lo && m <= hi) t = CasFactorSumsPass(t);
  else if (IsNumericExpression(t)) t = SumFactorNode(t);
  t = CasCombineLogarithms(t);
  return CasResolveHeldNodes(CasStripAndReeval(t));
}

}  // namespace

int CasSimplifyPassFlags() { return (g_absRemovalRunning ? 1 : 0) | (g_trigEvaluated ? 2 : 0); }

// --- Passes with public names ---

bool CasDistributeCoefficients(ExprNode** t) { return t && *t && DistributeWalk(t); }

ExprNode* CasFactorSumsPass(ExprNode* t) { return BottomUp<SumFactorNode>(t); }

ExprNode* CasMergeEqualExponents(ExprNode* t) { return MergeExponentsWalk(t, false); }

ExprNode* CasMergeRootFactors(ExprNode* t) { return MergeExponentsWalk(t, true); }

ExprNode* CasCombineLogarithms(ExprNode* t) {
  if (!t || IsLeaf(t)) return t;
  const bool hasLn = HasOp(t, kOpLn);
  const bool hasLog = HasOp(t, kOpLog);
  if (!hasLn && !hasLog) return t;
  ExprNode* before = CasCopyTree(t);
  if (hasLn) t = CollectLogs(BottomUp<LogToLnStep>(t), kOpLn);
  else t = CollectLogs(t, kOpLog);
  // ln(u) + log(v) would become ln(u) + ln(v)/ln(10) when nothing merges:
  // a combination that only made the tree longer is not kept either.
  if (HasError(t) || CasExprCost(t) > CasExprCost(before)) {
    CasFreeTree(t);
    return before;
  }
  CasFreeTree(before);
  return t;
}

namespace {

ExprNode* TrigSimplifyOnce(ExprNode* t, int mode) {
  ExprNode* current = BottomUp<TrigIdentitiesStep>(t);
  int best = CasExprCost(current);
  current = KeepSmaller(current, Guarded(ExpandedIdentities, CasCopyTree(current)), &best);
  // The expansion often gives back the collected tree byte for byte (a result already
  // collected and expanded): its combination is then the one made of the collected tree.
  std::string collectedBytes, combinedBytes;
  bool combinedKnown = false;
  {
    ExprNode* collected = Guarded(mode == 2 ? CollectedPlain : Collected, CasCopyTree(current));
    // The integrator collects the simplified answer once more, outside this pass's catch
    // level (a state of its own in the memo), and the answer is often this very tree
    // (collecting it again was a tenth of the time of ∫e^x·sin(x)).
    if (collected && mode == 1) CasTCollectKnown(collected);
    ExprNode* combined = collected ? Guarded(CasCombineTree, CasCopyTree(collected)) : nullptr;
    if (collected) {
      CasTreeToBytes(collected, &collectedBytes);
      if (combined) CasTreeToBytes(combined, &combinedBytes);
      combinedKnown = true;
    }
    current = KeepSmaller(current, collected, &best);
    current = KeepSmaller(current, combined, &best);
  }
  {
    ExprNode* expanded = Guarded(CasTExpandCore, CasCopyTree(current));
    ExprNode* combined = nullptr;
    if (expanded && CasExprCost(expanded) <= 1500 && (mode != 0 || !CasTreesEqual(expanded, current))) {
      std::string expandedBytes;
      if (combinedKnown) CasTreeToBytes(expanded, &expandedBytes);
      if (combinedKnown && expandedBytes == collectedBytes) {
        combined = combinedBytes.empty() ? nullptr : CasTreeFromBytes(combinedBytes);
      } else if (combinedKnown && !combinedBytes.empty() && expandedBytes == combinedBytes) {
        // A combined tree combines to itself: an expansion that gives the combined tree
        // back (an answer in logarithms, radicals or inverse functions, which it leaves
        // alone) has no smaller combination, and combining it again was a sixth of the
        // time of ∫x·ln(x) and of ∫1/(x^4 + 1).
        combined = nullptr;
      } else {
        combined = Guarded(CasCombineTree, CasCopyTree(expanded));
      }
    }
    current = KeepSmaller(current, expanded, &best);
    current = KeepSmaller(current, combined, &best);
  }
  if (mode == 0 && CasFindNode(current, [](const ExprNode* n) {
        return n->op == kOpSin || n->op == kOpCos || n->op == kOpTan || n->op == kOpSinh || n->op == kOpCosh ||
               n->op == kOpTanh || n->op == kOpArcSin || n->op == kOpArcCos || n->op == kOpArcSinh ||
               n->op == kOpArcCosh;
      })) {
    ExprNode* exp = Guarded(TrigToExpCandidate, CasCopyTree(current));
    if (exp && RealFormat() && HasComplexNumber(exp)) CasFreeTree(exp);
    else current = KeepSmaller(current, exp, &best);
  }
  return current;
}

}  // namespace

// The simplifier's trigonometric pass meets the same small trees many times over in one
// calculation (every argument of every candidate, and the solver and integrator simplify
// their pieces again): each tree's answer in each mode is worked out once.
ExprNode* CasTrigSimplify(ExprNode* t, int mode) {
  if (!t || IsOpaque(t)) return t;
  ExprNode* modeLeaf = CasIntegerFromInt(mode);
  CasMemoQuery memo;
  ExprNode* known = nullptr;
  const bool found = CasMemoFindTree(CasMemoStep::kTrigSimplify, t, &memo, &known, modeLeaf);
  CasFreeTree(modeLeaf);
  if (found) {
    CasFreeTree(t);
    return known;
  }
  ExprNode* r = TrigSimplifyOnce(t, mode);
  CasMemoKeepTree(memo, r);
  return r;
}

ExprNode* CasSimplifyLight(ExprNode* t) { return SimplifyLightIn(t, 20, 1000, CasSimplifyLight); }

ExprNode* CasSimplifyLightSolve(ExprNode* t) { return SimplifyLightIn(t, 0, 50, CasSimplifyLightSolve); }

ExprNode* CasSimplifyCore(ExprNode* x) {
  // 1. Containers element by element; leaves and errors as they are.
  if (!x || IsLeaf(x) || IsError(x)) return x;
  CasDepthGuard guard;
  if (IsContainer(x)) {
    CasMapArgSlots(x, CasSimplifyCore);
    if (CasIsRelation(x)) {
      CasClearEvaluated(x);
      return CasEval(x);
    }
    return x;
  }
  // 2-4.
  if (HasOp(x, kOpTan) || HasOp(x, kOpTanh)) x = CasTanToSinCos(x);
  x = CasStripAndReeval(CasResolveHeldNodes(x));
  x = SpecialRules(x);
  if (IsLeaf(x) || IsError(x)) return x;
  // 5-9.
  CasDistributeCoefficients(&x);
  x = AbsPasses(x);
  x = CasRadicalPass(x);
  x = CasFactorSumsPass(x);
  x = CasRadicalPass(x);
  x = BottomUp<PositiveFactorSplitStep>(x);
  x = BottomUp<ExponentSumSplitStep>(x);
  // 10. First factoring try.
  if (DistinctNames(x) >= 2 && !KeptUnevaluated(x) && !HasInfinity(x) && CasExprCost(x) < 50) {
    int limit = CasExprCost(x) + 1;
    x = KeepSmaller(x, FactorCandidate(CasCopyTree(x)), &limit);
  }
  // 11.
  x = CasEval(Flatten(x));
  g_trigEvaluated = false;
  if (IsLeaf(x) || IsError(x)) return x;
  // A primitive linear sum (the x + 1 of (x^2 - 1)/(x - 1)) is what every later pass
  // would try to reach: none has a trigger in it, and no candidate is smaller.
  if (PrimitiveLinear(x)) return Reevaluated(x);
  ExprNode* reference = CasCopyTree(x);
  struct FreeReference {
    ExprNode** ref;
    ~FreeReference() { CasFreeTree(*ref); }
  } freeReference{&reference};
  // 12. Second factoring try and the trigonometric pass.
  if (!KeptUnevaluated(x) && !HasInfinity(x)) {
    int limit = CasExprCost(reference) + 200 + 1;
    ExprNode* unfactored = x;
    x = KeepSmaller(CasCopyTree(x), FactorCandidate(CasCopyTree(x)), &limit);
    x = TrigPass(x);
    // Factoring over a trigonometric kernel hides the identities (1 - sin(u)^2
    // becomes (1 - sin(u))·(1 + sin(u))): the unfactored form gets its own
    // trigonometric pass, and the smaller of the two goes on.
    if (HoldsTrig(unfactored)) {
      int best = CasExprCost(x);
      x = KeepSmaller(x, TrigPass(unfactored), &best);
    } else {
      CasFreeTree(unfactored);
    }
    if (g_trigEvaluated) {
      CasClearEvaluated(x);
      x = CasEval(x);
    }
    if (PrimitiveLinear(x) || CancelledLinearQuotient(x)) return Reevaluated(x);
  }
  // 13-16.
  x = BottomUp<CombineLogArgsStep>(x);
  x = BottomUp<LogSumMergeNode>(CasCombineLogarithms(x));
  x = AbsPasses(x);
  x = CasMergeEqualExponents(x);
  // 17.
  x = BottomUp<ComplexDenominatorStep>(x);
  x = BottomUp<RadicalDenominatorStep>(x);
  x = CasFactorSumsPass(x);
  x = BottomUp<BaseFromLogStep>(x);
  x = CasSimplifyFactorialProducts(x);
  // 18.
  // The expansion keeps the products it would lengthen; a power of a sum
  // inside a sum it expands all the same, so the whole is compared too.
  if (!HasInfinity(x)) {
    int limit = CasExprCost(x) + 1;
    x = KeepSmaller(x, Guarded(ExpandKeepSmaller, CasCopyTree(x)), &limit);
  }
  // 19. Complex expansion.
  if (!HoldsSpecialFunction(x)) {
    ExprNode* candidate = Guarded(CasRectangularExpression, CasCopyTree(x));
    if (candidate && !CasTreesEqual(candidate, reference)) candidate = Guarded(CasCombineTree, candidate);
    int best = CasExprCost(x);
    if (candidate && (!RealFormat() || !HasComplexNumber(candidate))) x = KeepSmaller(x, candidate, &best);
    else CasFreeTree(candidate);
  }
  // 20.
  x = AbsRemoval(x);
  // 21. One fraction, the rational candidate, the factorial shift.
  int m = CasExprCost(x);
  // A polynomial with integer coefficients has no fraction to make; a binomial or an
  // irreducible quadratic no smaller factored form.
  std::vector<int64_t> coefficients;
  const ExprNode *a = nullptr, *c = nullptr;
  const bool polynomial = CasSmallIntPolynomial(x, &coefficients);
  const bool factored = (polynomial && (Binomial(x, &a, &c) || MonicIrreducibleQuadratic(x))) || LinearFactored(x, true);
  if (!polynomial && !CasTreesEqual(x, reference)) x = KeepSmaller(x, Guarded(CasCombineTree, CasCopyTree(x)), &m);
  if (!HasInfinity(x) && !factored)
    x = KeepSmaller(x, Guarded([m](ExprNode* u) { return RationalCandidate(u, m); }, CasCopyTree(x)), &m);
  if (HasOp(x, kOpFactorial)) x = KeepSmaller(x, BottomUp<FactorialShiftStep>(CasCopyTree(x)), &m);
  return Reevaluated(x);
}

ExprNode* CasSimplify(ExprNode* cmd) {
  if (!cmd || cmd->argc != 1) return CasFailWithError(cmd, kCasArgCount);
  if (CasCheckUnaryArgAnyRel(&cmd)) return cmd;
  return CasSimplifyCore(CasTakeFirstArg(cmd));
}
