// The dSolve command: argument forms, the order, the method chains by order,
// conditions, the counter of constants and the engine switches held for the
// command (restored on every exit, an engine error included).
#include "cas/calculus/dsolve/dsolve.h"

#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/solve_variable.h"
#include "cas/calculus/dsolve/conditions.h"
#include "cas/calculus/dsolve/constants.h"
#include "cas/calculus/dsolve/dsolve_internal.h"
#include "cas/calculus/dsolve/first_order.h"
#include "cas/calculus/dsolve/higher_order.h"
#include "cas/calculus/dsolve/system.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

using namespace dsolve;

namespace {

constexpr int kOpCall = 255;
constexpr int kCasDependent = 46;

const ExprNode* ArgAt(const ExprNode* node, int k) { return CasGetArg(node, k); }

// The switches of the command: Complex mode on (and CasDSolveComplexOn set)
// when the user's mode is Real, approximation off.
class CommandModes {
 public:
  CommandModes()
      : complexOn_(CasGetComplexAllowed() == 0 ? 1 : 0),
        complex_(1),
        approx_(0),
        flag_(complexOn_) {}
  CommandModes(const CommandModes&) = delete;
  CommandModes& operator=(const CommandModes&) = delete;
  bool ComplexOn() const { return complexOn_ != 0; }

 private:
  int complexOn_;
  CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> complex_;
  CasSwitchScope<CasGetApproxTreeSwitch, CasSetApproxTreeSwitch> approx_;
  CasDSolveComplexOnScope flag_;
};

void AdvanceCounter(int k) {
  int c = CasConstCounterGet() + k;
  if (c > 256) c -= 256;
  CasConstCounterSet(c);
}

bool IsXCondition(const ExprNode* c, const ExprNode* x) { return CasTreesEqual(CasFirst(c), x); }

// Y(a) = b as the pair (Y = b, X = a); allowed counts the prime levels the
// applied name may have (0: y, 1: y or y', 2: also y''). False with *code set
// when the condition does not fit.
bool FromApplication(const ExprNode* c, const ExprNode* x, const ExprNode* y, int allowed, ExprNode** first,
                     ExprNode** second, int* code) {
  const ExprNode* left = CasFirst(c);
  if (left->op != kOpCall || left->argc != 2) return *code = kCasArgCount, false;
  const ExprNode* name = CasFirst(left);
  const bool ok = CasTreesEqual(name, y) ||
                  (allowed >= 1 && name->op == kOpPrime1 && CasTreesEqual(CasFirst(name), y)) ||
                  (allowed >= 2 && name->op == kOpPrime2 && CasTreesEqual(CasFirst(name), y));
  if (!ok) return *code = kCasWrongType, false;
  const ExprNode* args = CasGetArg(left, 1);
  const ExprNode* a = args;
  if (args->op == kOpList) {
    if (args->argc != 1) return *code = kCasWrongType, false;
    a = CasFirst(args);
  }
  *first = Equation(CasCopyTree(name), CasCopyTree(CasGetArg(c, 1)));
  *second = Equation(CasCopyTree(x), CasCopyTree(a));
  return true;
}

// The node's first three arguments followed by the given conditions.
ExprNode* Rebuilt(ExprNode* node, std::vector<ExprNode*> conditions) {
  ExprNode* out = CasNewNode(node->op, 0);
  for (int k = 0; k < 3; ++k) CasAppendArg(out, CasCopyTree(ArgAt(node, k)));
  for (ExprNode* c : conditions) CasAppendArg(out, c);
  CasFreeTree(node);
  return out;
}

// Three or four conditions with one shared x-condition: each other one paired with a copy of it.
ExprNode* ShareXCondition(ExprNode* node, const ExprNode* x) {
  int shared = -1;
  for (int k = 3; k < node->argc && shared < 0; ++k)
    if (IsXCondition(ArgAt(node, k), x)) shared = k;
  for (int k = 3; k < node->argc && shared < 0; ++k)
    if (CasTreesEqual(CasGetArg(ArgAt(node, k), 1), x)) shared = k;
  if (shared < 0) return node;
  std::vector<ExprNode*> conditions;
  for (int k = 3; k < node->argc; ++k) {
    if (k == shared) continue;
    conditions.push_back(CasCopyTree(ArgAt(node, k)));
    conditions.push_back(CasCopyTree(ArgAt(node, shared)));
  }
  return Rebuilt(node, conditions);
}

ExprNode* Applications(ExprNode* node, const ExprNode* x, const ExprNode* y, int count, bool levels) {
  std::vector<ExprNode*> conditions;
  for (int k = 0; k < count; ++k) {
    ExprNode* a = nullptr;
    ExprNode* b = nullptr;
    int code = 0;
    if (!FromApplication(ArgAt(node, 3 + k), x, y, levels ? k : 0, &a, &b, &code)) {
      for (ExprNode* c : conditions) CasFreeTree(c);
      return CasErrorFree1(node, code);
    }
    conditions.push_back(a);
    conditions.push_back(b);
  }
  return Rebuilt(node, conditions);
}

ExprNode* SolveHighest(const ExprNode* e, const ExprNode* d) { return CasSolveForVariable(CasCopyTree(e), d); }

// e = a·d + b for the highest derivative d (of the given order) with a and b free of
// d: the list {d = -b/a}, or null for any other e. The solver would find the
// same root and then simplify it, at the cost of a whole simplification with its
// factoring and trigonometric candidates; every method brings the right side into its
// own form again, so the root is taken as it stands.
ExprNode* LinearInHighest(const ExprNode* e, const ExprNode* y, const ExprNode* d, int order) {
  if (CasContainsOp3(e, kOpUndefinedName, kOpError, kOpInfinity)) return nullptr;
  ExprNode* pa = nullptr;
  ExprNode* pb = nullptr;
  bool trivial = false;
  if (!LinearIn(e, y, order, &pa, &pb, &trivial)) return nullptr;
  Held a(pa), b(pb);
  if (Has(a.get(), d) || Has(b.get(), d)) return nullptr;
  return CasMakeUnary(kOpList, Equation(CasCopyTree(d), CasDiv(Neg(b.Take()), a.Take())));
}

bool IsExplicit(const ExprNode* s, const ExprNode* y) {
  return s->op == kOpEqual && CasTreesEqual(CasFirst(s), y) && !Has(CasGetArg(s, 1), y);
}

// A factor that is never negative: e^u, abs(u) or a power of it, or a positive number.
bool NonNegativeFactor(const ExprNode* f) {
  if (f->op == kOpPower) return CasFirst(f)->op == kOpE || CasFirst(f)->op == kOpAbs;
  if (f->op == kOpAbs) return true;
  return CasIsNumber(f) && CasSignOf(f) == 1;
}

// abs(y) = k·e^u, the implicit form a logarithm of abs(y) leaves (every separable
// equation y' = g(x)·y; k a positive number once a condition has fixed the constant,
// or the powers of absolute values the logarithms in u left): its branches y = -k·e^u
// and y = k·e^u, in the solver's order. The solver would simplify each root too, a
// whole simplification with its trigonometric candidates for every sine in u: u is
// the antiderivative as the integrator wrote it, which is how the linear method leaves
// its solutions too. Absolute values are simplified (once for both branches: abs(x^2 +
// 1) is x^2 + 1), unless they hold a trigonometric function, whose simplification in
// an absolute value costs milliseconds and is a longer form (abs(sin(x)) for the cotangent).
// Null for any other implicit solution.
ExprNode* AbsBranches(const ExprNode* s, const ExprNode* y) {
  if (s->op != kOpEqual) return nullptr;
  const ExprNode* left = CasFirst(s);
  const ExprNode* right = CasGetArg(s, 1);
  if (left->op != kOpAbs || left->argc != 1 || !CasTreesEqual(CasFirst(left), y) || Has(right, y)) return nullptr;
  bool nonNegative = right->op == kOpProduct || NonNegativeFactor(right);
  if (right->op == kOpProduct)
    CasForEachArg(right, [&](const ExprNode* f) { nonNegative = nonNegative && NonNegativeFactor(f); });
  if (!nonNegative) return nullptr;
  Held r(CasCopyTree(right));
  if (CasContainsOp(right, kOpAbs) && !CasContainsOp3(right, kOpSin, kOpCos, kOpTan))
    r.Reset(CasDSolveSimplify(r.Take()));
  Held list(CasNewNode(kOpList, 0));
  CasAppendArg(list.get(), Equation(CasCopyTree(y), Neg(CasCopyTree(r.get()))));
  CasAppendArg(list.get(), Equation(CasCopyTree(y), r.Take()));
  return list.Take();
}

// An implicit solution (borrowed) solved for y in the user's Real mode: the
// solver's list, or null when an engine error ends the attempt (the implicit
// solution then stands).
ExprNode* ExplicitBranches(const ExprNode* s, const ExprNode* y) {
  return Attempt([&] {
    CasDSolveRealStep real;
    if (ExprNode* branches = AbsBranches(s, y)) return branches;
    return SolveFor(Held(AsExpression(s)).get(), y);
  });
}

void AppendAll(ExprNode* list, ExprNode* items) {
  if (items->op != kOpList) {
    CasAppendArg(list, items);
    return;
  }
  for (ExprNode* a : CasTakeArgVector(items)) CasAppendArg(list, a);
  CasFreeTree(items);
}

// The methods over the roots of e for its highest derivative d: first over the one root
// of the linear form, then, when no method solves that, over the solver's roots. These
// are simplified, which can bring an equation into a method's class (y'' + (sin(x)^2 +
// cos(x)^2)·y = 0 has constant coefficients); when the solver's roots are that one root
// again, its answer stands. each(roots, &solved) runs the methods over a list of roots.
template <class Each>
ExprNode* ThroughRoots(const ExprNode* e, const ExprNode* y, const ExprNode* d, int order, int noRoot, Each&& each,
                       bool* solved) {
  Held fast(LinearInHighest(e, y, d, order));
  Held first;
  if (fast) {
    bool fastSolved = false;
    first.Reset(each(fast.get(), &fastSolved));
    if (fastSolved) {
      *solved = true;
      return first.Take();
    }
  }
  Held sols(SolveHighest(e, d));
  if (sols.get()->op == kOpError) return sols.Take();
  if (sols.get()->op != kOpList || sols.get()->argc == 0) return CasMakeError(noRoot);
  if (first && CasTreesEqual(sols.get(), fast.get())) return first.Take();
  return each(sols.get(), solved);
}

// Order 1: each solution y' = f through the chain, the integral substitution
// and the exact method; explicit forms sought when there are no conditions.
ExprNode* SolveFirst(const ExprNode* e, const ExprNode* x, const ExprNode* y, bool conditions, bool* solved) {
  Held yp(CasMakePrime1(y));
  auto each = [&](const ExprNode* sols, bool* anySolved) {
    Held result(CasNewNode(kOpList, 0));
    for (const ExprNode* s : CasArgVector(sols)) {
      Held eq(AsExpression(s));
      ExprNode* r = CasDSolveFirstOrder(eq.get(), x, y);
      if (!r) r = CasDSolveSubstIntegral(eq.get(), x, y);
      if (!r) r = CasDSolveExact(eq.get(), x, y);
      if (!r) {
        AppendAll(result.get(), CasDSolveUnsolvedFormList(eq.Take(), y, 0));
        continue;
      }
      *anySolved = true;
      Held found(r->op == kOpList ? r : CasMakeUnary(kOpList, r));
      for (ExprNode* one : CasTakeArgVector(found.get())) {
        if (conditions || CasContainsOp(one, kOpIntegral) || IsExplicit(one, y)) {
          CasAppendArg(result.get(), one);
          continue;
        }
        Held implicit(one);
        Held branches(ExplicitBranches(one, y));
        if (FirstSolvedFor(branches.get(), y)) AppendAll(result.get(), branches.Take());
        else CasAppendArg(result.get(), implicit.Take());
      }
    }
    return result.Take();
  };
  return ThroughRoots(e, y, yp.get(), 1, kCasNoSolution, each, solved);
}

// Orders 2 and 3: each solution of the equation for the highest derivative.
ExprNode* SolveHigher(const ExprNode* e, const ExprNode* x, const ExprNode* y, int order, bool* solved) {
  Held d(order == 2 ? CasMakePrime2(y) : CasMakePrime3(y));
  auto each = [&](const ExprNode* sols, bool* anySolved) {
    Held result(CasNewNode(kOpList, 0));
    for (const ExprNode* s : CasArgVector(sols)) {
      Held eq(AsExpression(s));
      if (order == 3) {
        Held r(CasDSolveThirdOrder(eq.get(), x, y));
        if (!HasPrime(r.get())) *anySolved = true;
        AppendAll(result.get(), r.Take());
        continue;
      }
      ExprNode* r = CasDSolveSecondOrder(eq.get(), x, y);
      if (!r) r = CasDSolveNormalForm2(eq.get(), x, y);
      if (r) *anySolved = true;
      else r = CasDSolveUnsolvedFormList(eq.Take(), y, 1);
      AppendAll(result.get(), r);
    }
    return result.Take();
  };
  return ThroughRoots(e, y, d.get(), order, kCasDependent, each, solved);
}

ExprNode* Finish(ExprNode* list, const CasDSolveConditions& c, const ExprNode* x, const ExprNode* y, int order,
                 bool solved, bool complexOn) {
  Held result(list);
  if (solved) result.Reset(CasDSolvePostProcess(result.Take(), order - 1));
  if (result.get()->op == kOpError) return result.Take();
  if (solved && c.Has(0)) {
    MapConsumed(result.get(), [&](ExprNode* s) { return CasDSolveApplyConditions(s, c, x, y); });
    AdvanceCounter(order);
    result.Reset(CasExpandSmallPowers(result.Take()));
    Held kept(CasNewNode(kOpList, 0));
    for (ExprNode* s : CasTakeArgVector(result.get())) {
      if (s->op == kOpError) {
        result.Reset(s);
        for (ExprNode* rest : CasTakeArgVector(kept.get())) CasFreeTree(rest);
        return result.Take();
      }
      if (order != 1 || IsExplicit(s, y)) {
        CasAddArgUnique(kept.get(), s);
        continue;
      }
      Held implicit(s);
      Held branches(ExplicitBranches(s, y));
      if (!FirstSolvedFor(branches.get(), y)) {
        CasAddArgUnique(kept.get(), implicit.Take());
        continue;
      }
      for (ExprNode* b : CasTakeArgVector(branches.get())) {
        if (CasDSolveCheckBranch(b, c.slots[0], c.slots[1])) CasAddArgUnique(kept.get(), b);
        else CasFreeTree(b);
      }
    }
    if (kept.get()->argc == 0) return CasMakeError(kCasNoSolution);
    return kept.Take();
  }
  if (solved) {
    AdvanceCounter(order);
    result.Reset(CasExpandSmallPowers(result.Take()));
  }
  if (complexOn) {
    CasSetComplexAllowed(0);
    if (solved) {
      Held kept(CasNewNode(kOpList, 0));
      for (ExprNode* s : CasTakeArgVector(result.get())) {
        if (CasHasNonRealPart(s)) CasFreeTree(s);
        else CasAppendArg(kept.get(), s);
      }
      if (kept.get()->argc == 0) return CasMakeError(kCasNonReal);
      return kept.Take();
    }
  }
  return result.Take();
}

}  // namespace

int CasDSolveOrder(const ExprNode* e) {
  return CasContainsOp(e, kOpPrime3) ? 3 : CasContainsOp(e, kOpPrime2) ? 2 : 1;
}

ExprNode* CasDSolveNormaliseArgs(ExprNode* node, int order) {
  const int n = node->argc;
  for (int k = 3; k < n; ++k)
    if (ArgAt(node, k)->op != kOpEqual) return CasFailWithError(node, kCasWrongType);
  const ExprNode* x = ArgAt(node, 1);
  const ExprNode* y = ArgAt(node, 2);
  Held hx(CasCopyTree(x)), hy(CasCopyTree(y));
  switch (n) {
    case 3: return node;
    case 4: return order == 1 ? Applications(node, hx.get(), hy.get(), 1, false) : CasFailWithError(node, kCasArgCount);
    case 5:
      if (order == 1) return node;
      if (order == 2) return Applications(node, hx.get(), hy.get(), 2, true);
      return CasFailWithError(node, kCasArgCount);
    case 6:
      if (order == 2) return ShareXCondition(node, hx.get());
      if (order == 3) return Applications(node, hx.get(), hy.get(), 3, true);
      return CasFailWithError(node, kCasArgCount);
    case 7:
      if (order == 2) return node;
      if (order == 3) return ShareXCondition(node, hx.get());
      return CasFailWithError(node, kCasArgCount);
    case 9: return order == 3 ? node : CasFailWithError(node, kCasArgCount);
    default: return CasFailWithError(node, kCasArgCount);
  }
}

ExprNode* CasDSolve(ExprNode* node) {
  if (node->argc < 3) return CasFailWithError(node, kCasArgCount);
  const ExprNode* first = ArgAt(node, 0);
  if (first->op == kOpList) {
    const ExprNode* third = ArgAt(node, 2);
    if (first->argc == 1) {
      if (third->op != kOpList) return CasFailWithError(node, kCasWrongType);
      if (third->argc != 1) return CasFailWithError(node, kCasArgCount);
      CasSetArgAt(node, 0, CasTakeFirstArg(CasGetArg(node, 0)));
      ExprNode* y = CasGetArg(node, 2);
      CasSetArgAt(node, 2, CasTakeFirstArg(y));
    } else if (first->argc == 2) {
      if (third->op != kOpList) return CasFailWithError(node, kCasWrongType);
      if (third->argc != 2) return CasFailWithError(node, kCasArgCount);
      if (CasFirst(first)->op != kOpEqual || CasGetArg(first, 1)->op != kOpEqual)
        return CasFailWithError(node, kCasWrongType);
      CommandModes modes;
      return CasDSolveSystem(node);
    } else {
      return CasFailWithError(node, kCasArgCount);
    }
  } else if (first->op != kOpEqual) {
    return CasFailWithError(node, kCasWrongType);
  }
  const int order = CasDSolveOrder(ArgAt(node, 0));
  node = CasDSolveNormaliseArgs(node, order);
  if (node->op == kOpError) return node;
  if (CasTreesEqual(ArgAt(node, 1), ArgAt(node, 2))) return CasFailWithError(node, kCasWrongType);
  CommandModes modes;
  Held hold(node);
  const int n = node->argc;
  CasDSolveConditions c;
  const int pairs = n == 9 ? 3 : n > 6 ? 2 : n >= 5 ? 1 : 0;
  for (int k = 0; k < 2 * pairs; ++k) c.slots[k] = CasCopyTree(ArgAt(node, 3 + k));
  Held x(CasCopyTree(ArgAt(node, 1)));
  Held y(CasCopyTree(ArgAt(node, 2)));
  if (c.Has(0)) CasDSolveCheckConditions(&c, x.get(), y.get());
  Held e(AsExpression(ArgAt(node, 0)));
  hold.Reset(nullptr);
  Held yp(CasMakePrime1(y.get())), ypp(CasMakePrime2(y.get())), yppp(CasMakePrime3(y.get()));
  Held zero(Int(0));
  Held rest(ReplacedRaw(e.get(), yppp.get(), zero.get()));
  rest.Reset(ReplacedRaw(rest.get(), ypp.get(), zero.get()));
  rest.Reset(ReplacedRaw(rest.get(), yp.get(), zero.get()));
  if (HasPrime(rest.get())) return CasMakeError(kCasWrongType);
  bool solved = false;
  Held list;
  if (order == 1) {
    if (!CasContainsOp(e.get(), kOpPrime1)) return CasMakeError(kCasWrongType);
    if (c.Has(1)) return CasMakeError(kCasArgCount);
    if (c.Has(0) && (CasContainsOp(c.slots[0], kOpPrime1) || CasContainsOp(c.slots[1], kOpPrime1)))
      return CasMakeError(kCasDomain);
    list.Reset(SolveFirst(e.get(), x.get(), y.get(), c.Has(0), &solved));
  } else {
    if (order == 2 && c.Has(2)) return CasMakeError(kCasArgCount);
    list.Reset(SolveHigher(e.get(), x.get(), y.get(), order, &solved));
  }
  if (list.get()->op == kOpError) return list.Take();
  return Finish(list.Take(), c, x.get(), y.get(), order, solved, modes.ComplexOn());
}
