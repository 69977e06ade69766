#include "cas/algebra/solve_special.h"

#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/rfactor.h"
#include "cas/algebra/solve_inequality.h"
#include "cas/algebra/solve_state.h"
#include "cas/algebra/invert.h"
#include "cas/algebra/logic.h"
#include "cas/calculus/functions/trig_forms.h"
#include "cas/algebra/solve_variable.h"
#include "cas/algebra/term_list.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

// The name standing for the isolated root while the factor is collected; no
// user name starts with two underscores.
constexpr char kRootName[] = "__100";

bool Holds(const ExprNode* t, const ExprNode* s) {
  return CasFindNode(t, [&](const ExprNode* n) { return CasTreesEqual(n, s); });
}

// The first u^(1/2) with u holding x.
const ExprNode* FirstSquareRoot(const ExprNode* e, const ExprNode* x) {
  ExprNode* half = CasMakeFraction(1, 2);
  const ExprNode* found = nullptr;
  CasFindNode(e, [&](const ExprNode* n) {
    if (n->op == kOpPower && n->argc == 2 && CasTreesEqual(CasGetArg(n, 1), half) && Holds(CasFirst(n), x))
      found = n;
    return found != nullptr;
  });
  CasFreeTree(half);
  return found;
}

}  // namespace

bool CasIsolateSquareRoot(const ExprNode* factor, const ExprNode* x, ExprNode** a, ExprNode** b, ExprNode** u) {
  const ExprNode* root = FirstSquareRoot(factor, x);
  if (!root) return false;
  ExprNode* t = CasNameNode(kRootName);
  ExprNode* replaced = CasSubstituteAndReeval(CasCopyTree(factor), root, t);
  bool ok = false;
  if (!CasIsErrorNode(replaced) && CasIsPolynomialIn(replaced, t)) {
    ExprNode* terms = CasCollectInVariable(replaced, t);
    replaced = nullptr;
    if (!CasIsErrorNode(terms) && CasPolyExprDegree(terms) == 1) {
      *a = CasPolyExprCoeffAt(terms, 1);
      *b = CasPolyExprCoeffAt(terms, 0);
      ok = !Holds(*a, t) && !Holds(*b, t);
      if (ok) {
        *u = CasCopyTree(CasFirst(root));
      } else {
        CasFreeTree(*a);
        CasFreeTree(*b);
      }
    }
    CasFreeTree(terms);
  }
  CasFreeTree(replaced);
  CasFreeTree(t);
  return ok;
}

bool CasSolveRadicals(const ExprNode* factor, const ExprNode* x, CasSolveWork* work) {
  ExprNode *a = nullptr, *b = nullptr, *u = nullptr;
  if (!CasIsolateSquareRoot(factor, x, &a, &b, &u)) return false;
  ExprNode* squared = CasEvalAndExpand(CasSub(CasMul(CasMul(CasCopyTree(a), a), u), CasMul(CasCopyTree(b), b)));
  CasAppendArg(work->pending, squared);
  work->needsCheck = 1;
  return true;
}

namespace {

constexpr int kOpAbs = 16;
// Each absolute value doubles the cases: a bound keeps 2^n small.
constexpr size_t kMaxAbsKernels = 6;

// The distinct abs(w) with w holding x, in the order met.
std::vector<const ExprNode*> AbsKernels(const ExprNode* e, const ExprNode* x) {
  std::vector<const ExprNode*> found;
  CasFindNode(e, [&](const ExprNode* n) {
    if (n->op == kOpAbs && n->argc == 1 && Holds(CasFirst(n), x)) {
      bool seen = false;
      for (const ExprNode* k : found) seen = seen || CasTreesEqual(k, n);
      if (!seen) found.push_back(n);
    }
    return false;
  });
  return found;
}

// A name or a complex number in w at x = 0: the argument may not be real.
bool MayBeNonReal(const ExprNode* w, const ExprNode* x) {
  ExprNode* at0 = CasCopyTree(w);
  CasSubstitute(&at0, x, CasMakeZero(), false);
  const bool found = CasFindNode(at0, [](const ExprNode* n) { return n->op == kOpName || n->op == kOpComplex; });
  CasFreeTree(at0);
  return found;
}

ExprNode* CaseOf(const ExprNode* base, const ExprNode* kernel, bool negative) {
  ExprNode* t = CasCopyTree(base);
  ExprNode* w = CasCopyTree(CasFirst(kernel));
  ExprNode* r = negative ? CasMul(CasMakeMinusOne(), w) : w;
  CasSubstitute(&t, kernel, r, false);
  CasFreeTree(r);
  return CasEvalAndExpand(t);
}

}  // namespace

bool CasAbsSolvable(const ExprNode* factor, const ExprNode* x) {
  const std::vector<const ExprNode*> kernels = AbsKernels(factor, x);
  if (kernels.empty() || kernels.size() > kMaxAbsKernels) return false;
  if (!CasGetComplexAllowed()) return true;
  for (const ExprNode* k : kernels)
    if (MayBeNonReal(CasFirst(k), x)) return false;
  return true;
}

bool CasSolveAbsCases(const ExprNode* factor, const ExprNode* x, CasSolveWork* work) {
  if (!CasAbsSolvable(factor, x)) return false;
  const std::vector<const ExprNode*> kernels = AbsKernels(factor, x);
  std::vector<ExprNode*> cases{CasCopyTree(factor)};
  // signs[i] bit j: case i takes kernel j as −w (else w).
  std::vector<unsigned> signs{0};
  for (const auto& k : kernels) {
    std::vector<ExprNode*> next;
    std::vector<unsigned> nextSigns;
    for (size_t ci = 0; ci < cases.size(); ++ci) {
      ExprNode* c = cases[ci];
      ExprNode* neg = CaseOf(c, k, true);
      ExprNode* pos = CaseOf(c, k, false);
      if ((CasIsZero(neg) || CasIsZero(pos)) && kernels.size() == 1) {
        // The equation holds throughout one case: the solutions are the
        // values where the other case's expression does not fall below
        // this one's, read with a positive leading coefficient.
        const bool negZero = CasIsZero(neg);
        ExprNode*& other = negZero ? pos : neg;
        other = CasCollectExpand(other, x);
        ExprNode* lead = CasLeadCoeffInVariable(other, x);
        if (CasReadsAsNegative(lead)) other = CasEvalAndExpand(CasMul(CasMakeMinusOne(), other));
        CasFreeTree(lead);
        ExprNode* r;
        {
          CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> real(0);
          r = CasSolveInequality(CasMakeBinary(kOpGreaterEqual, neg, pos), x);
        }
        if (r && r->op == kOpList) {
          for (ExprNode* s : CasTakeArgVector(r)) CasAppendArg(work->results, s);
          CasFreeTree(r);
        } else {
          CasAppendArg(work->results, r);
        }
        CasFreeTree(c);
        work->needsCheck = 1;
        for (ExprNode* n : next) CasFreeTree(n);
        return true;
      }
      CasFreeTree(c);
      const unsigned j = static_cast<unsigned>(&k - kernels.data());
      next.push_back(neg);
      nextSigns.push_back(signs[ci] | (1u << j));
      next.push_back(pos);
      nextSigns.push_back(signs[ci]);
    }
    cases.swap(next);
    signs.swap(nextSigns);
  }
  for (size_t ci = 0; ci < cases.size(); ++ci) {
    if (!CasIsZero(cases[ci])) {
      CasAppendArg(work->pending, cases[ci]);
      continue;
    }
    // Several kernels, one case holding throughout: its sign region,
    // abs(x−1) + abs(x+1) = 2 on −1 ≤ x ≤ 1.
    CasFreeTree(cases[ci]);
    ExprNode* region = nullptr;
    for (size_t j = 0; j < kernels.size(); ++j) {
      const int rel = (signs[ci] >> j) & 1u ? kOpLessEqual : kOpGreaterEqual;
      ExprNode* r;
      {
        CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> real(0);
        r = CasSolveInequality(CasMakeBinary(rel, CasCopyTree(CasFirst(kernels[j])), CasMakeZero()), x);
      }
      if (r && r->op == kOpList && r->argc == 1) {
        ExprNode* only = CasTakeArgVector(r)[0];
        CasFreeTree(r);
        r = only;
      }
      region = region ? CasEval(CasMakeBinary(kOpAnd, region, r)) : r;
    }
    if (region && region->op == kOpList) {
      for (ExprNode* s : CasTakeArgVector(region)) CasAppendArg(work->results, s);
      CasFreeTree(region);
    } else if (region && !CasIsFalseValue(region) && region->op != kOpFalse) {
      CasAppendArg(work->results, region);
    } else {
      CasFreeTree(region);
    }
  }
  work->needsCheck = 1;
  return true;
}

namespace {

constexpr int kOpSin = 21, kOpCos = 22, kOpTan = 23;

bool IsTrigOf(const ExprNode* n, const ExprNode* x, int lo, int hi) {
  return n->op >= lo && n->op <= hi && n->argc == 1 && Holds(CasFirst(n), x);
}

// The distinct kernels holding x that accept says are of the rule's kind;
// false when x also occurs outside them (or there are none).
template <typename Accept>
bool KernelsOfKind(const ExprNode* e, const ExprNode* x, Accept accept, std::vector<const ExprNode*>* out) {
  CasFindNode(e, [&](const ExprNode* n) {
    if (!accept(n)) return false;
    bool seen = false;
    for (const ExprNode* k : *out) seen = seen || CasTreesEqual(k, n);
    if (!seen) out->push_back(n);
    return false;
  });
  ExprNode* rest = CasCopyTree(e);
  for (const ExprNode* k : *out) {
    ExprNode* zero = CasMakeZero();
    CasSubstitute(&rest, k, zero, false);
    CasFreeTree(zero);
  }
  const bool outside = Holds(rest, x);
  CasFreeTree(rest);
  return !out->empty() && !outside;
}

// The distinct sin(u), cos(u) (and tan(u) when asked) holding x, in the order
// met; false when x also occurs outside them.
bool TrigKernels(const ExprNode* e, const ExprNode* x, bool withTan, std::vector<const ExprNode*>* out) {
  const int hi = withTan ? kOpTan : kOpCos;
  return KernelsOfKind(e, x, [&](const ExprNode* n) { return IsTrigOf(n, x, kOpSin, hi); }, out);
}

bool HoldsTrigOp(const ExprNode* e, const ExprNode* x, int op) {
  return CasFindNode(e, [&](const ExprNode* n) { return IsTrigOf(n, x, op, op); });
}

// π + 2·n·π with a fresh integer constant n.
ExprNode* OddMultipleOfPi() {
  return CasAdd(CasMakePi(), CasMul(CasMul(CasMakeTwo(), CasNewIntegerConstant(true)), CasMakePi()));
}

}  // namespace

bool CasSolveSinCos(const ExprNode* factor, const ExprNode* x, CasSolveWork* work, int pass) {
  std::vector<const ExprNode*> kernels;
  if (!TrigKernels(factor, x, true, &kernels)) return false;
  if (HoldsTrigOp(factor, x, kOpTan)) {
    // tan(u) as sin(u)/cos(u): the sine-cosine rule takes it from there.
    ExprNode* t = CasCopyTree(factor);
    for (const ExprNode* k : kernels) {
      if (k->op != kOpTan) continue;
      ExprNode* r = CasDiv(CasMakeUnary(kOpSin, CasCopyTree(CasFirst(k))), CasMakeUnary(kOpCos, CasCopyTree(CasFirst(k))));
      CasSubstitute(&t, k, r, false);
      CasFreeTree(r);
    }
    CasAppendArg(work->pending, CasEval(t));
    return true;
  }
  if (pass > 1) return false;
  ExprNode* expanded = CasEval(CasTExpandCore(CasCopyTree(factor)));
  std::vector<const ExprNode*> ek;
  if (CasIsErrorNode(expanded) || !TrigKernels(expanded, x, false, &ek)) {
    CasFreeTree(expanded);
    return false;
  }
  if (!HoldsTrigOp(expanded, x, kOpSin) || !HoldsTrigOp(expanded, x, kOpCos)) {
    // One function of the two: nothing to substitute.
    CasFreeTree(expanded);
    CasAppendArg(work->results, CasMakeBinary(kOpEqual, CasCopyTree(factor), CasMakeZero()));
    return true;
  }
  // t = tan(u/2): sin(u) = 2t/(1+t²), cos(u) = (1-t²)/(1+t²). The form cannot
  // show u = π (t has no value there), so a copy at u = π tests it apart.
  ExprNode* sub = CasCopyTree(expanded);
  ExprNode* atPi = CasCopyTree(expanded);
  bool sameArgument = true;
  for (const ExprNode* k : ek) {
    const ExprNode* u = CasFirst(k);
    sameArgument = sameArgument && CasTreesEqual(u, CasFirst(ek[0]));
    ExprNode* t = CasMakeUnary(kOpTan, CasDiv(CasCopyTree(u), CasMakeTwo()));
    ExprNode* t2 = CasPow(CasCopyTree(t), CasMakeTwo());
    ExprNode* den = CasAdd(CasMakeOne(), CasCopyTree(t2));
    ExprNode* r = k->op == kOpSin ? CasDiv(CasMul(CasMakeTwo(), t), den) : CasDiv(CasSub(CasMakeOne(), t2), den);
    if (k->op == kOpSin) CasFreeTree(t2);
    else CasFreeTree(t);
    CasSubstitute(&sub, k, r, false);
    CasFreeTree(r);
    ExprNode* value = k->op == kOpSin ? CasMakeZero() : CasMakeMinusOne();
    CasSubstitute(&atPi, k, value, false);
    CasFreeTree(value);
  }
  CasSetWeierstrassFlag(true);
  if (sameArgument) {
    ExprNode* v = CasEvalAndExpand(atPi);
    atPi = nullptr;
    if (CasIsZero(v)) {
      const ExprNode* u = CasFirst(ek[0]);
      if (CasTreesEqual(u, x))
        CasAppendArg(work->results, CasMakeBinary(kOpEqual, CasCopyTree(x), CasEval(OddMultipleOfPi())));
      else
        CasAppendArg(work->pending, CasEval(CasSub(CasCopyTree(u), OddMultipleOfPi())));
    }
    CasFreeTree(v);
  }
  CasFreeTree(atPi);
  CasFreeTree(expanded);
  CasAppendArg(work->pending, CasEval(sub));
  return true;
}

namespace {

constexpr int kOpLn = 19, kOpLog = 20;

// The set of x where every logarithm's argument is positive (an and of the
// solution sets of w > 0), or null when one of them cannot be solved or none
// restricts x. Roots of the exponential form outside it are not roots of the
// logarithms, which a parameter can hide from the numeric check.
ExprNode* LogDomain(const std::vector<const ExprNode*>& kernels, const ExprNode* x) {
  ExprNode* domain = nullptr;
  for (const ExprNode* k : kernels) {
    const ExprNode* w = CasFirst(k);
    if (w->op == kOpAbs) continue;  // positive wherever the logarithm is real
    ExprNode* s = CasSolveInequality(CasMakeBinary(kOpGreater, CasCopyTree(w), CasMakeZero()), x);
    if (!s || s->op != kOpList) {
      CasFreeTree(s);
      continue;  // not solved: the check alone decides
    }
    ExprNode* part = nullptr;
    for (ExprNode* r : CasTakeArgVector(s)) part = part ? CasLogicOr(part, r) : r;
    CasFreeTree(s);
    if (!part) part = CasNewNode(kOpFalse, 0);
    if (part->op == kOpEqual && CasTreesEqual(CasFirst(part), CasGetArg(part, 1))) {
      CasFreeTree(part);
      continue;
    }
    domain = domain ? CasLogicAnd(domain, part) : part;
  }
  if (domain && (CasIsTrueValue(domain) || (!Holds(domain, x) && !CasIsFalseValue(domain) && domain->op != kOpFalse))) {
    CasFreeTree(domain);
    return nullptr;
  }
  return domain;
}

// ln(w^n) with an odd integer n is n·ln(w) on the same domain (w^n > 0
// exactly where w > 0); even powers and products keep their kernel, since
// splitting them would drop the roots where the parts are negative.
ExprNode* SplitOddPowers(ExprNode* e, const ExprNode* x) {
  for (int round = 0; round < 16; ++round) {
    const ExprNode* found = nullptr;
    CasFindNode(e, [&](const ExprNode* n) {
      if ((n->op == kOpLn || n->op == kOpLog) && n->argc == 1 && CasFirst(n)->op == kOpPower &&
          CasFirst(n)->argc == 2 && Holds(CasFirst(CasFirst(n)), x)) {
        const ExprNode* k = CasGetArg(CasFirst(n), 1);
        if (k->op == kOpInteger) {
          ExprNode* half = CasEval(CasDiv(CasCopyTree(k), CasMakeTwo()));
          if (half->op != kOpInteger) found = n;
          CasFreeTree(half);
        }
      }
      return found != nullptr;
    });
    if (!found) break;
    const ExprNode* power = CasFirst(found);
    ExprNode* r = CasMul(CasCopyTree(CasGetArg(power, 1)), CasMakeUnary(found->op, CasCopyTree(CasFirst(power))));
    CasSubstitute(&e, found, r, false);
    CasFreeTree(r);
  }
  return e;
}

bool SameCondition(const ExprNode* list, const ExprNode* c) {
  bool seen = false;
  CasForEachArg(list, [&](const ExprNode* o) { seen = seen || CasTreesEqual(o, c); });
  return seen;
}

}  // namespace

bool CasSolveExpLog(const ExprNode* factor, const ExprNode* x, CasSolveWork* work) {
  std::vector<const ExprNode*> kernels;
  auto isLog = [&](const ExprNode* n) {
    return (n->op == kOpLn || n->op == kOpLog) && n->argc == 1 && Holds(CasFirst(n), x);
  };
  if (!KernelsOfKind(factor, x, isLog, &kernels) || kernels.size() < 2) return false;
  if (!CasGetComplexAllowed()) {
    ExprNode* domain = LogDomain(kernels, x);
    if (domain && !SameCondition(work->conditions, domain)) CasAppendArg(work->conditions, domain);
    else CasFreeTree(domain);
  }
  bool hasLn = false;
  for (const ExprNode* k : kernels) hasLn = hasLn || k->op == kOpLn;
  ExprNode* e = SplitOddPowers(CasCopyTree(factor), x);
  if (hasLn) {
    // Mixed: log(w) = ln(w)/ln(10), so that one base serves every term.
    for (const ExprNode* k : kernels) {
      if (k->op != kOpLog) continue;
      ExprNode* r = CasDiv(CasMakeUnary(kOpLn, CasCopyTree(CasFirst(k))), CasMakeUnary(kOpLn, CasMakeTen()));
      CasSubstitute(&e, k, r, false);
      CasFreeTree(r);
    }
  }
  // For real E, b^E = 1 exactly when E = 0: no real solution is lost, and
  // the check drops those where a logarithm's argument is negative.
  ExprNode* form;
  {
    CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> complex(1);
    form = CasEvalAndExpand(CasSub(CasPow(hasLn ? CasMakeE() : CasMakeTen(), e), CasMakeOne()));
  }
  std::vector<const ExprNode*> left;
  auto anyLog = [&](const ExprNode* n) { return (n->op == kOpLn || n->op == kOpLog) && n->argc == 1 && Holds(CasFirst(n), x); };
  CasFindNode(form, [&](const ExprNode* n) {
    if (anyLog(n)) left.push_back(n);
    return false;
  });
  bool allStay = !CasIsErrorNode(form);
  for (const ExprNode* k : kernels) {
    bool found = false;
    for (const ExprNode* n : left) found = found || CasTreesEqual(n, k);
    allStay = allStay && found;
  }
  if (CasIsErrorNode(form) || allStay) {
    CasFreeTree(form);
    return false;
  }
  CasAppendArg(work->pending, form);
  work->needsCheck = 1;
  return true;
}

namespace {

constexpr int8_t kMaxPowerMultiple = 30;

// b as c^k with the least integer c (4 -> 2^2, 8 -> 2^3, 2 -> 2^1); e stays
// e^1. Null when b is not a positive integer above 1 nor e.
ExprNode* RootBase(const ExprNode* b, int* k) {
  if (b->op == kOpE) {
    *k = 1;
    return CasCopyTree(b);
  }
  if (b->op != kOpInteger || CasCompareIntegerSmall(b, 1) <= 0) return nullptr;
  // The root's degree is at most log2 of the base: a few tries for bases a
  // user writes; larger degrees stay as they are.
  for (int d = 12; d >= 2; --d) {
    ExprNode* r = CasEval(CasPow(CasCopyTree(b), CasMakeFraction(1, static_cast<int16_t>(d))));
    if (r->op == kOpInteger) {
      *k = d;
      return r;
    }
    CasFreeTree(r);
  }
  *k = 1;
  return CasCopyTree(b);
}

}  // namespace

namespace {

bool SolvePowersOfOneBase(const ExprNode* factor, const ExprNode* x, const std::vector<const ExprNode*>& kernels,
                          CasSolveWork* work);

// p·a^E + q·b^F with p, q free of x: a^E/b^F = −q/p, and taking logarithms
// leaves E·ln(a) − F·ln(b) = ln(−q/p), which holds x only in the exponents:
// 2^x = 3^(x−1) becomes x·ln(2) − (x−1)·ln(3) = 0. False when the factor is
// not of that form.
bool SolveTwoBases(const ExprNode* factor, const ExprNode* x, const ExprNode* k1, const ExprNode* k2,
                   CasSolveWork* work) {
  ExprNode* t1 = CasNameNode("__102");
  ExprNode* t2 = CasNameNode("__103");
  ExprNode* e = CasCopyTree(factor);
  CasSubstitute(&e, k1, t1, false);
  CasSubstitute(&e, k2, t2, false);
  e = CasEvalAndExpand(e);
  auto at = [&](int a, int b) {
    ExprNode* v = CasCopyTree(e);
    ExprNode* va = CasIntegerFromInt(a);
    ExprNode* vb = CasIntegerFromInt(b);
    CasSubstitute(&v, t1, va, false);
    CasSubstitute(&v, t2, vb, false);
    CasFreeTree(va);
    CasFreeTree(vb);
    return CasEvalAndExpand(v);
  };
  ExprNode* p = at(1, 0);
  ExprNode* q = at(0, 1);
  ExprNode* rest = CasEvalAndExpand(
      CasSub(CasCopyTree(e), CasAdd(CasMul(CasCopyTree(p), CasCopyTree(t1)), CasMul(CasCopyTree(q), CasCopyTree(t2)))));
  const bool linear = !CasIsErrorNode(e) && !CasIsErrorNode(rest) && CasIsZero(rest) && !CasIsZero(p) && !CasIsZero(q) &&
                      !Holds(p, x) && !Holds(q, x) && !Holds(p, t1) && !Holds(p, t2) && !Holds(q, t1) && !Holds(q, t2);
  CasFreeTree(rest);
  CasFreeTree(e);
  CasFreeTree(t1);
  CasFreeTree(t2);
  if (!linear) {
    CasFreeTree(p);
    CasFreeTree(q);
    return false;
  }
  ExprNode* ratio = CasEval(CasDiv(CasMul(CasMakeMinusOne(), q), p));
  ExprNode* logs = CasEvalAndExpand(CasSub(
      CasSub(CasMul(CasCopyTree(CasGetArg(k1, 1)), CasMakeUnary(kOpLn, CasCopyTree(CasFirst(k1)))),
             CasMul(CasCopyTree(CasGetArg(k2, 1)), CasMakeUnary(kOpLn, CasCopyTree(CasFirst(k2))))),
      CasMakeUnary(kOpLn, ratio)));
  if (CasIsErrorNode(logs)) {
    CasFreeTree(logs);
    return false;
  }
  CasAppendArg(work->pending, logs);
  work->needsCheck = 1;
  return true;
}

}  // namespace

bool CasSolvePowerKernels(const ExprNode* factor, const ExprNode* x, CasSolveWork* work) {
  std::vector<const ExprNode*> kernels;
  auto isPower = [&](const ExprNode* n) {
    return n->op == kOpPower && n->argc == 2 && !Holds(CasFirst(n), x) && Holds(CasGetArg(n, 1), x);
  };
  if (!KernelsOfKind(factor, x, isPower, &kernels) || kernels.size() < 2) return false;
  if (SolvePowersOfOneBase(factor, x, kernels, work)) return true;
  return kernels.size() == 2 && SolveTwoBases(factor, x, kernels[0], kernels[1], work);
}

namespace {

// Every base a power of one c (4 = 2², 8 = 2³) and every exponent linear in
// x with slopes that are whole multiples of a common step g: a polynomial in
// t = c^(g·x), solved for t.
bool SolvePowersOfOneBase(const ExprNode* factor, const ExprNode* x, const std::vector<const ExprNode*>& kernels,
                          CasSolveWork* work) {
  // Each kernel b^e = c^(a·x + d): the common c, and a, d per kernel.
  ExprNode* base = nullptr;
  std::vector<ExprNode*> slopes, offsets;
  bool ok = true;
  for (const ExprNode* k : kernels) {
    int degree = 1;
    ExprNode* c = RootBase(CasFirst(k), &degree);
    ok = c && (!base || CasTreesEqual(c, base));
    if (!base) base = c;
    else CasFreeTree(c);
    if (!ok) break;
    ExprNode* exponent = CasEvalAndExpand(CasMul(CasMakeFraction(static_cast<int16_t>(degree), 1), CasCopyTree(CasGetArg(k, 1))));
    ok = CasIsPolynomialIn(exponent, x);
    ExprNode* terms = ok ? CasCollectInVariable(exponent, x) : (CasFreeTree(exponent), nullptr);
    ok = ok && !CasIsErrorNode(terms) && CasPolyExprDegree(terms) == 1;
    if (ok) {
      ExprNode* a = CasPolyExprCoeffAt(terms, 1);
      ok = CasIsRationalNumber(a);
      slopes.push_back(a);
      offsets.push_back(CasPolyExprCoeffAt(terms, 0));
    }
    CasFreeTree(terms);
    if (!ok) break;
  }
  // The step g: the slope least in size; every slope a whole multiple of it.
  ExprNode* step = nullptr;
  std::vector<ExprNode*> multiples;
  if (ok) {
    for (ExprNode* a : slopes) {
      if (step) {
        ExprNode* d = CasEval(CasSub(CasMul(CasCopyTree(a), CasCopyTree(a)), CasMul(CasCopyTree(step), CasCopyTree(step))));
        const bool smaller = CasReadsAsNegative(d);
        CasFreeTree(d);
        if (!smaller) continue;
        CasFreeTree(step);
      }
      step = CasCopyTree(a);
    }
    if (!step) step = CasCopyTree(slopes[0]);
    for (ExprNode* a : slopes) {
      ExprNode* m = CasEval(CasDiv(CasCopyTree(a), CasCopyTree(step)));
      // A polynomial in t of modest degree: 2^(1000·x) + 2^x stays unsolved
      // rather than handing the solver a degree-1000 polynomial.
      ok = ok && m->op == kOpInteger && CasCompareIntegerSmall(m, kMaxPowerMultiple) <= 0 &&
           CasCompareIntegerSmall(m, -kMaxPowerMultiple) >= 0;
      multiples.push_back(m);
    }
  }
  bool done = false;
  if (ok) {
    ExprNode* t = CasNameNode("__101");
    ExprNode* e = CasCopyTree(factor);
    for (size_t i = 0; i < kernels.size(); ++i) {
      ExprNode* r = CasMul(CasPow(CasCopyTree(base), CasCopyTree(offsets[i])), CasPow(CasCopyTree(t), CasCopyTree(multiples[i])));
      CasSubstitute(&e, kernels[i], r, false);
      CasFreeTree(r);
    }
    e = CasEvalAndExpand(e);
    if (!CasIsErrorNode(e) && !Holds(e, x)) {
      ExprNode* roots = CasSolveForVariable(e, t);
      e = nullptr;
      if (roots && roots->op == kOpList) {
        ExprNode* kernel = CasPow(CasCopyTree(base), CasEvalAndExpand(CasMul(CasCopyTree(step), CasCopyTree(x))));
        for (const ExprNode* s : CasArgVector(roots)) {
          if (s->op != kOpEqual || !CasTreesEqual(CasFirst(s), t) || Holds(CasGetArg(s, 1), t)) continue;
          CasAppendArg(work->pending, CasEvalAndExpand(CasSub(CasCopyTree(kernel), CasCopyTree(CasGetArg(s, 1)))));
        }
        CasFreeTree(kernel);
        done = true;
        work->needsCheck = 1;
      }
      CasFreeTree(roots);
    }
    CasFreeTree(e);
    CasFreeTree(t);
  }
  for (ExprNode* n : slopes) CasFreeTree(n);
  for (ExprNode* n : offsets) CasFreeTree(n);
  for (ExprNode* n : multiples) CasFreeTree(n);
  CasFreeTree(base);
  CasFreeTree(step);
  return done;
}

}  // namespace
