// The solve command's system branch: equations brought to numerators, the
// linear or the general system solver chosen, dependent equations removed,
// every tuple tested against the equations and their denominators.
#include <algorithm>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/factor.h"
#include "cas/algebra/kernels.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/reeval.h"
#include "cas/algebra/simplify.h"
#include "cas/algebra/solutions.h"
#include "cas/algebra/solve.h"
#include "cas/algebra/solve_numeric.h"
#include "cas/algebra/solve_state.h"
#include "cas/algebra/solve_system.h"
#include "cas/algebra/solve_variable.h"
#include "cas/algebra/systems.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "numtext/decimal_backend.h"

namespace {

constexpr int kOpSolve = 66;
constexpr int kCasException = 8;

using Trees = std::vector<ExprNode*>;

ExprNode* NewList() { return CasNewNode(kOpList, 0); }

bool IsFree(const ExprNode* e) { return e->op == kOpEqual && CasTreesEqual(CasGetArg(e, 0), CasGetArg(e, 1)); }

bool HoldsFree(const ExprNode* tuple) {
  bool free = false;
  if (tuple->op == kOpList) CasForEachArg(tuple, [&](const ExprNode* e) { free = free || IsFree(e); });
  return free;
}

bool HoldsNames(const ExprNode* e) { return e->op == kOpName || CasContainsOp(e, kOpName); }

ExprNode* Approximated(ExprNode* t) {
  BcdBackendScope handheld;
  return CasZeroTinyDecimals(CasApprox(t));
}

bool ApproxZero(const ExprNode* t) {
  ExprNode* a = Approximated(CasCopyTree(t));
  const bool zero = CasIsZero(a);
  CasFreeTree(a);
  return zero;
}

bool NonReal(const ExprNode* t) { return CasContainsOp(t, kOpComplex) || CasIsErrorCode(t, kCasNonReal); }

// Step 7 of the branch: a numerator that is a constant multiple of a later
// one, or 0, is dropped. Returns whether anything was.
bool DropDependent(Trees& h) {
  bool dropped = false;
  for (size_t i = 0; i < h.size();) {
    bool drop = CasIsZero(h[i]);
    for (size_t j = i + 1; j < h.size() && !drop; ++j) {
      ExprNode* ratio = Approximated(CasEvalAndExpand(CasDiv(CasCopyTree(h[j]), CasCopyTree(h[i]))));
      drop = (ratio->op == kOpDecimal && !CasIsZero(ratio)) || ratio->op == kOpComplex;
      CasFreeTree(ratio);
    }
    if (drop) {
      CasFreeTree(h[i]);
      h.erase(h.begin() + static_cast<long>(i));
      dropped = true;
    } else {
      ++i;
    }
  }
  return dropped;
}

bool Holds(const ExprNode* e, const ExprNode* v) { return CasTreesEqual(e, v) || CasContainsTree(v, e); }

// Whether each equation of h can be given a variable of its own among
// chosen that it holds (a matching by augmenting paths).
bool EveryEquationHasAVariable(const Trees& h, const Trees& chosen) {
  std::vector<int> owner(chosen.size(), -1);
  for (size_t i = 0; i < h.size(); ++i) {
    std::vector<bool> seen(chosen.size(), false);
    const auto assign = [&](auto& self, size_t eq) -> bool {
      for (size_t v = 0; v < chosen.size(); ++v) {
        if (seen[v] || !Holds(h[eq], chosen[v])) continue;
        seen[v] = true;
        if (owner[v] < 0 || self(self, static_cast<size_t>(owner[v]))) {
          owner[v] = static_cast<int>(eq);
          return true;
        }
      }
      return false;
    };
    if (!assign(assign, i)) return false;
  }
  return true;
}

// The variables to solve for when dependent equations went: as many as there
// are equations, among those they hold, the first choice in the order given
// where every equation can be given one of them. An equation in one variable
// alone must fix that variable: {z^2+3z+2, x·y-z} in x, y, z is solved for x
// and z, with y free; solved for x and y it left z as a parameter that the
// first equation forbids, and no tuple came out. Without such a choice the
// first ones in order.
Trees ChooseSolvedVariables(const Trees& h, const Trees& occurring) {
  const size_t n = h.size();
  if (occurring.size() <= n) return occurring;
  // Combinations in lexicographic order of positions, a bounded number of them.
  constexpr int kMaxChoices = 512;
  std::vector<size_t> pick(n);
  for (size_t i = 0; i < n; ++i) pick[i] = i;
  for (int tries = 0; tries < kMaxChoices; ++tries) {
    Trees chosen;
    for (size_t i : pick) chosen.push_back(occurring[i]);
    if (EveryEquationHasAVariable(h, chosen)) return chosen;
    size_t i = n;
    while (i > 0 && pick[i - 1] == occurring.size() - n + i - 1) --i;
    if (i == 0) break;
    ++pick[i - 1];
    for (size_t j = i; j < n; ++j) pick[j] = pick[j - 1] + 1;
  }
  return Trees(occurring.begin(), occurring.begin() + static_cast<long>(n));
}

ExprNode* AddFree(ExprNode* tuple, const Trees& free) {
  if (tuple->op != kOpList) {
    ExprNode* t = NewList();
    CasAppendArg(t, tuple);
    tuple = t;
  }
  for (const ExprNode* v : free) CasAppendArg(tuple, CasMakeBinary(kOpEqual, CasCopyTree(v), CasCopyTree(v)));
  return tuple;
}

ExprNode* OneOrList(ExprNode* tuples) {
  if (tuples->op == kOpList && tuples->argc == 1 && CasFirst(tuples)->op == kOpList) return CasTakeFirstArg(tuples);
  return tuples;
}

// The linear route: one tuple in the order of the requested variables.
ExprNode* SolveLinear(Trees& h, const ExprNode* variables, const ExprNode* equations, const Trees& dens, int* unsolved) {
  int status = 0;
  ExprNode* eqs = NewList();
  for (ExprNode* e : h) CasAppendArg(eqs, e);
  h.clear();
  ExprNode* tuple = CasSolveLinearSystem(eqs, CasCopyTree(variables), &status);
  if ((status != 0 && status != 5) || tuple->op != kOpList || tuple->argc == 0) {
    CasFreeTree(tuple);
    return NewList();
  }
  const bool named = std::any_of(dens.begin(), dens.end(), [](const ExprNode* d) { return HoldsNames(d); });
  if (named) {
    ExprNode* list = NewList();
    CasAppendArg(list, tuple);
    Trees given;
    CasForEachArg(equations, [&](const ExprNode* e) { given.push_back(CasEquationToExpr(CasCopyTree(e))); });
    ExprNode* q = NewList();
    for (ExprNode* e : given) CasAppendArg(q, e);
    list = CasFilterTuples(list, q, 1);
    CasFreeTree(q);
    if (list->argc == 0 || CasFirst(list)->op != kOpList) return list;
    tuple = CasTakeFirstArg(list);
  }
  // Back to the order of the requested variables.
  Trees eqs2 = CasTakeArgVector(tuple);
  CasFreeTree(tuple);
  Trees sorted;
  bool missing = false;
  CasForEachArg(variables, [&](const ExprNode* v) {
    for (ExprNode*& e : eqs2) {
      if (e && CasTreesEqual(CasGetArg(e, 0), v)) {
        sorted.push_back(e);
        e = nullptr;
        return;
      }
    }
    missing = true;
  });
  ExprNode* out = NewList();
  if (missing) {
    *unsolved = 1;
    for (ExprNode* e : sorted) CasFreeTree(e);
    for (ExprNode* e : eqs2) {
      if (e) CasAppendArg(out, e);
    }
  } else {
    for (ExprNode* e : sorted) CasAppendArg(out, e);
  }
  if (out->argc == 1) return CasTakeFirstArg(out);
  return out;
}

void FreeAll(Trees& items) {
  for (ExprNode* t : items) CasFreeTree(t);
  items.clear();
}

// Factor splits nested below the current system: each replaces one
// equation by one of its factors, so the depth stays small.
constexpr int kMaxSplitDepth = 8;
int g_splitDepth = 0;

class SplitLevel {
 public:
  SplitLevel() { ++g_splitDepth; }
  ~SplitLevel() { --g_splitDepth; }
  SplitLevel(const SplitLevel&) = delete;
  SplitLevel& operator=(const SplitLevel&) = delete;
};

// The first numerator of h (borrowed) that factors into two or more factors
// holding variables: the system is the union of the systems with it
// replaced by each factor, solved in turn through the system branch. The
// tuples of all (a list), or null when none factors or one is left
// unsolved.
ExprNode* SolveByFactorSplit(const Trees& h, const ExprNode* variables) {
  if (g_splitDepth >= kMaxSplitDepth) return nullptr;
  for (size_t i = 0; i < h.size(); ++i) {
    ExprNode* factored = CasFactorCore(CasCopyTree(h[i]));
    Trees factors;
    if (factored->op == kOpProduct) {
      CasForEachArg(factored, [&](const ExprNode* f) {
        const ExprNode* base = f->op == kOpPower ? CasGetArg(f, 0) : f;
        bool held = false;
        CasForEachArg(variables, [&](const ExprNode* v) { held = held || CasTreesEqual(base, v) || CasContainsTree(v, base); });
        if (held) factors.push_back(const_cast<ExprNode*>(base));
      });
    }
    if (factors.size() < 2) {
      CasFreeTree(factored);
      continue;
    }
    SplitLevel level;
    ExprNode* out = NewList();
    bool failed = false;
    for (const ExprNode* f : factors) {
      if (failed) break;
      ExprNode* eqs = NewList();
      for (size_t j = 0; j < h.size(); ++j)
        CasAppendArg(eqs, CasMakeBinary(kOpEqual, CasCopyTree(j == i ? f : h[j]), CasMakeZero()));
      ExprNode* node = CasNewNode(kOpSolve, 0);
      CasAppendArg(node, eqs);
      CasAppendArg(node, CasCopyTree(variables));
      int unsolved = 0;
      ExprNode* r = CasSolveSystem(node, &unsolved);
      if (unsolved || (CasIsErrorNode(r) && !CasIsErrorCode(r, kCasNoSolution)) || (!CasIsErrorNode(r) && r->op != kOpList)) {
        failed = true;
      } else if (r->op == kOpList && r->argc > 0 && CasFirst(r)->op == kOpEqual) {
        CasAppendArg(out, r);
        r = nullptr;
      } else if (r->op == kOpList) {
        for (ExprNode* t : CasTakeArgVector(r)) {
          if (t->op == kOpList) {
            CasAppendArg(out, t);
          } else {
            CasFreeTree(t);
          }
        }
      }
      CasFreeTree(r);
    }
    CasFreeTree(factored);
    if (failed) {
      CasFreeTree(out);
      return nullptr;
    }
    return out;
  }
  return nullptr;
}

}  // namespace

int CasSystemsSplitDepth() { return g_splitDepth; }

ExprNode* CasSolveForSystemCode(ExprNode* expression, const ExprNode* x, bool intervalRequest) {
  const bool decimal = CasContainsOp(expression, kOpDecimal);
  CasSwitchScope<CasSolveCollecting, CasSetSolveCollecting> collecting(true);
  const int interval = CasIntervalMode();
  if (intervalRequest) CasSetIntervalMode(2);
  ExprNode* solutions = CasSolveForVariable(CasTrigSimplify(expression, 1), x);
  CasSetIntervalMode(interval);
  if (solutions->op != kOpList) return solutions;
  ExprNode* kept = NewList();
  for (ExprNode* s : CasTakeArgVector(solutions)) {
    const bool solved = s->op != kOpEqual || CasTreesEqual(CasGetArg(s, 0), x);
    ExprNode* e = s->op == kOpEqual ? CasGetArg(s, 0) : nullptr;
    bool otherNames = false;
    if (!solved) {
      ExprNode* kernels = CasKernels(s);
      CasForEachArg(kernels, [&](const ExprNode* k) { otherNames = otherNames || (k->op == kOpName && !CasTreesEqual(k, x)); });
      CasFreeTree(kernels);
    }
    if (solved || otherNames) {
      CasAppendArg(kept, s);
      continue;
    }
    ExprNode* node = CasNewNode(kOpSolve, 0);
    CasAppendArg(node, CasEquationToExpr(s));
    CasAppendArg(node, CasCopyTree(x));
    CasAppendArg(node, CasMakeZero());
    CasAppendArg(node, CasMul(CasIntegerFromInt(-1), CasMakeInfinity()));
    CasAppendArg(node, CasMakeInfinity());
    (void)e;
    ExprNode* roots = CasSolveNumericFallback(node);
    if (roots->op == kOpList && roots->argc > 0) {
      for (ExprNode* r : CasTakeArgVector(roots)) CasAppendArg(kept, r);
    }
    CasFreeTree(roots);
  }
  CasFreeTree(solutions);
  kept = CasCollectSolutions(kept);
  if (decimal) kept = Approximated(kept);
  return kept;
}

bool CasTupleFailsEquation(const ExprNode* tuple, const ExprNode* e, int mode) {
  ExprNode* at = CasCopyTree(e);
  if (tuple->op == kOpList) {
    CasForEachArg(tuple, [&](const ExprNode* eq) {
      if (eq->op == kOpEqual && !IsFree(eq)) CasReplaceTree(&at, CasGetArg(eq, 0), CasGetArg(eq, 1));
    });
  }
  at = CasEvalAndExpand(at);
  // An equation in the tuple's free variables alone (nothing put in) must
  // still hold for every value of them: it goes through the residual test.
  if (mode == 0) {
    const bool fails = CasIsZero(at) || CasIsErrorNode(at) || CasContainsOp(at, kOpError);
    CasFreeTree(at);
    return fails;
  }
  if (HoldsNames(at)) at = CasSimplifyCore(at);
  at = CasCheckConstantRange(at, nullptr, false);
  if (CasIsErrorNode(at)) {
    CasFreeTree(at);
    return true;
  }
  // A residual in parameters counts as 0; one that still depends on a free
  // variable of the tuple must vanish for every value of it.
  bool freeLeft = false;
  CasForEachArg(tuple, [&](const ExprNode* eq) {
    freeLeft = freeLeft || (IsFree(eq) && CasContainsTree(CasGetArg(eq, 0), at)) || (IsFree(eq) && CasTreesEqual(CasGetArg(eq, 0), at));
  });
  bool zero = ApproxZero(at) || (HoldsNames(at) && !freeLeft);
  CasFreeTree(at);
  return !zero;
}

ExprNode* CasFilterTuples(ExprNode* tuples, const ExprNode* q, int mode) {
  ExprNode* kept = NewList();
  bool droppedNonReal = false;
  for (ExprNode* t : CasTakeArgVector(tuples)) {
    bool fails = false;
    CasForEachArg(q, [&](const ExprNode* e) { fails = fails || CasTupleFailsEquation(t, e, mode); });
    if (!fails && !CasGetComplexAllowed() && NonReal(t)) {
      droppedNonReal = true;
      fails = true;
    }
    if (fails) {
      CasFreeTree(t);
      continue;
    }
    CasSortTuple(t);
    CasAppendArg(kept, t);
  }
  CasFreeTree(tuples);
  if (kept->argc == 0 && droppedNonReal) CasAppendArg(kept, CasMakeError(kCasNoSolution));
  return kept;
}

void CasSortTuple(ExprNode* tuple) {
  if (tuple->op != kOpList) return;
  Trees eqs = CasTakeArgVector(tuple);
  std::stable_sort(eqs.begin(), eqs.end(), [](const ExprNode* a, const ExprNode* b) {
    const ExprNode* la = a->op == kOpEqual ? CasGetArg(a, 0) : a;
    const ExprNode* lb = b->op == kOpEqual ? CasGetArg(b, 0) : b;
    return CasCompareTrees(la, lb) < 0;
  });
  for (ExprNode* e : eqs) CasAppendArg(tuple, e);
}

ExprNode* CasDropSubsumedTuples(ExprNode* tuples) {
  Trees all = CasTakeArgVector(tuples);
  CasFreeTree(tuples);
  Trees general, plain;
  for (ExprNode* t : all) {
    if (t->op != kOpList || CasIsErrorNode(t) || CasContainsOp(t, kOpError)) {
      CasFreeTree(t);
    } else if (HoldsFree(t)) {
      general.push_back(t);
    } else {
      plain.push_back(t);
    }
  }
  auto exact = [](ExprNode* v) { return CasEvalAndExpand(v); };
  auto covers = [&](const ExprNode* g, const ExprNode* t) {
    bool all = true;
    CasForEachArg(g, [&](const ExprNode* eq) {
      if (!all || IsFree(eq)) return;
      bool found = false;
      CasForEachArg(t, [&](const ExprNode* other) {
        if (found || other->op != kOpEqual || !CasTreesEqual(CasGetArg(other, 0), CasGetArg(eq, 0))) return;
        ExprNode* a = exact(CasCopyTree(CasGetArg(other, 1)));
        // The family's value at the point: its free variables take the point's values.
        ExprNode* b = exact(CasSubstituteTuple(CasCopyTree(CasGetArg(eq, 1)), t));
        ExprNode* d = CasEvalAndExpand(CasSub(a, b));
        found = ApproxZero(d) && !HoldsNames(d);
        CasFreeTree(d);
      });
      all = found;
    });
    return all;
  };
  // A family whose points all lie on an earlier family (the same line
  // written once in x and once in y) says nothing new: its solved values put
  // into the earlier one's equations leave nothing but 0.
  auto liesOn = [](const ExprNode* t, const ExprNode* g) {
    bool all = true;
    CasForEachArg(g, [&](const ExprNode* eq) {
      if (!all || IsFree(eq) || eq->op != kOpEqual) return;
      ExprNode* at = CasSub(CasCopyTree(CasGetArg(eq, 0)), CasCopyTree(CasGetArg(eq, 1)));
      CasForEachArg(t, [&](const ExprNode* v) {
        if (v->op == kOpEqual && !IsFree(v)) CasReplaceTree(&at, CasGetArg(v, 0), CasGetArg(v, 1));
      });
      // Put-in values can leave powers of powers ((x^-1)^-1) that expanding keeps.
      at = CasEvalAndExpand(at);
      if (HoldsNames(at)) at = CasSimplifyCore(at);
      all = CasIsZero(at);
      CasFreeTree(at);
    });
    return all;
  };
  ExprNode* out = NewList();
  Trees families;
  for (ExprNode* g : general) {
    if (std::any_of(families.begin(), families.end(), [&](const ExprNode* earlier) { return liesOn(g, earlier); })) {
      CasFreeTree(g);
      continue;
    }
    // An earlier family that lies on this one (a line met before its plane) goes.
    for (auto it = families.begin(); it != families.end();) {
      if (liesOn(*it, g)) {
        CasFreeTree(*it);
        it = families.erase(it);
      } else {
        ++it;
      }
    }
    families.push_back(g);
  }
  for (ExprNode* g : families) CasAppendArg(out, g);
  general = families;
  // A point found twice, once exact and once in decimals (a branch solved
  // exactly beside a level whose other root was numeric), is one solution:
  // the exact one stays.
  auto samePoint = [&](const ExprNode* a, const ExprNode* b) {
    if (a->argc != b->argc) return false;
    bool all = true;
    CasForEachArg(a, [&](const ExprNode* eq) {
      if (!all || eq->op != kOpEqual) {
        all = false;
        return;
      }
      bool found = false;
      CasForEachArg(b, [&](const ExprNode* other) {
        if (found || other->op != kOpEqual || !CasTreesEqual(CasGetArg(other, 0), CasGetArg(eq, 0))) return;
        ExprNode* d = CasEvalAndExpand(CasSub(CasCopyTree(CasGetArg(other, 1)), CasCopyTree(CasGetArg(eq, 1))));
        found = !HoldsNames(d) && ApproxZero(d);
        CasFreeTree(d);
      });
      all = found;
    });
    return all;
  };
  Trees points;
  for (ExprNode* t : plain) {
    const bool covered = std::any_of(general.begin(), general.end(), [&](const ExprNode* g) { return covers(g, t); });
    auto same = std::find_if(points.begin(), points.end(), [&](const ExprNode* p) { return samePoint(p, t); });
    if (covered) {
      CasFreeTree(t);
    } else if (same == points.end()) {
      points.push_back(t);
    } else if (CasContainsOp(*same, kOpDecimal) && !CasContainsOp(t, kOpDecimal)) {
      CasFreeTree(*same);
      *same = t;
    } else {
      CasFreeTree(t);
    }
  }
  for (ExprNode* t : points) CasAppendArg(out, t);
  return out;
}

ExprNode* CasSolveSystem(ExprNode* node, int* unsolved) {
  ExprNode* equations = CasFirst(node);
  const ExprNode* variables = CasGetArg(node, 1);
  if (variables->op != kOpList) return CasFailWithError(node, kCasWrongType);
  bool notEqual = false;
  CasForEachArg(equations, [&](const ExprNode* e) { notEqual = notEqual || e->op == kOpNotEqual; });
  if (notEqual) return CasTakeFirstArg(node);
  Trees h;
  bool noSolution = false;
  CasForEachArg(equations, [&](const ExprNode* e) {
    ExprNode* d = CasEquationToExpr(CasCopyTree(e));
    noSolution = noSolution || CasIsErrorCode(d, kCasNoSolution);
    h.push_back(d);
  });
  if (noSolution) {
    for (ExprNode* e : h) CasFreeTree(e);
    CasFreeTree(node);
    return CasMakeError(kCasNoSolution);
  }
  const Trees vars = CasArgVector(variables);
  for (size_t i = 0; i < vars.size(); ++i) {
    for (size_t j = i + 1; j < vars.size(); ++j) {
      if (CasTreesEqual(vars[i], vars[j])) {
        for (ExprNode* e : h) CasFreeTree(e);
        return CasFailWithError(node, kCasException);
      }
    }
  }
  // Numerators stand for the equations; the denominators must not vanish.
  Trees numerators, dens;
  for (ExprNode* e : h) {
    if (CasIsErrorNode(e)) {
      CasFreeTree(e);
      continue;
    }
    ExprNode *num, *den;
    CasCombineSplit(CasCombineTree(e), &num, &den);
    numerators.push_back(CasEvalAndExpand(num));
    dens.push_back(den);
  }
  h = numerators;
  ExprNode* numeratorList = NewList();
  for (ExprNode* e : h) CasAppendArg(numeratorList, CasCopyTree(e));
  auto cleanup = [&]() {
    for (ExprNode* e : h) CasFreeTree(e);
    for (ExprNode* d : dens) CasFreeTree(d);
    h.clear();
    dens.clear();
    CasFreeTree(numeratorList);
  };
  if (CasIsLinearSystem(numeratorList, variables)) {
    ExprNode* out = SolveLinear(h, variables, equations, dens, unsolved);
    cleanup();
    CasFreeTree(node);
    return out;
  }
  bool polynomialKernels = true;
  for (const ExprNode* e : h) {
    ExprNode* kernels = CasKernels(e);
    CasForEachArg(kernels, [&](const ExprNode* k) {
      bool isVar = false, holds = false;
      for (const ExprNode* v : vars) {
        isVar = isVar || CasTreesEqual(k, v);
        holds = holds || CasContainsTree(v, k);
      }
      polynomialKernels = polynomialKernels && (isVar || !holds);
    });
    CasFreeTree(kernels);
  }
  if (!polynomialKernels) {
    *unsolved = 1;
    cleanup();
    return CasTakeFirstArg(node);
  }
  Trees free;
  Trees solveFor(vars.begin(), vars.end());
  Trees before;
  for (const ExprNode* e : h) before.push_back(CasCopyTree(e));
  if (DropDependent(h)) {
    Trees occurring;
    for (const ExprNode* v : vars) {
      if (std::any_of(h.begin(), h.end(), [&](const ExprNode* e) { return Holds(e, v); }))
        occurring.push_back(const_cast<ExprNode*>(v));
    }
    solveFor = ChooseSolvedVariables(h, occurring);
    bool parameters = false;
    for (const ExprNode* v : vars) {
      if (std::find(solveFor.begin(), solveFor.end(), v) != solveFor.end()) continue;
      free.push_back(const_cast<ExprNode*>(v));
      parameters = parameters || std::find(occurring.begin(), occurring.end(), v) != occurring.end();
    }
    // Variables kept free that the equations still hold are solved as
    // parameters that do not vanish; a numerator that factors splits the
    // system into systems that need no such guess.
    ExprNode* split = parameters ? SolveByFactorSplit(before, variables) : nullptr;
    if (split) {
      FreeAll(before);
      ExprNode* denList = NewList();
      for (ExprNode* d : dens) CasAppendArg(denList, CasCopyTree(d));
      split = CasFilterTuples(split, denList, 0);
      CasFreeTree(denList);
      split = CasCollectSolutions(CasDropSubsumedTuples(split));
      cleanup();
      CasFreeTree(node);
      if (split->argc == 0) {
        CasFreeTree(split);
        return CasMakeError(kCasNoSolution);
      }
      return OneOrList(split);
    }
  }
  FreeAll(before);
  if (h.empty()) {
    // Every equation holds everywhere: each variable is free.
    ExprNode* tuple = NewList();
    cleanup();
    CasFreeTree(node);
    return AddFree(tuple, free);
  }
  if (h.size() == 1 && solveFor.size() == 1) {
    ExprNode* one = CasNewNode(kOpSolve, 0);
    CasAppendArg(one, CasMakeBinary(kOpEqual, CasCopyTree(h[0]), CasMakeZero()));
    CasAppendArg(one, CasCopyTree(solveFor[0]));
    ExprNode* r = CasSolveByKind(one, unsolved);
    ExprNode* freeCopy = NewList();
    for (ExprNode* v : free) CasAppendArg(freeCopy, CasCopyTree(v));
    cleanup();
    CasFreeTree(node);
    if (free.empty() || r->op != kOpList) {
      CasFreeTree(freeCopy);
      return r;
    }
    ExprNode* out = NewList();
    const Trees fv = CasArgVector(freeCopy);
    for (ExprNode* s : CasTakeArgVector(r)) CasAppendArg(out, AddFree(s, fv));
    CasFreeTree(r);
    CasFreeTree(freeCopy);
    return OneOrList(out);
  }
  ExprNode* eqs = NewList();
  for (ExprNode* e : h) CasAppendArg(eqs, CasCopyTree(e));
  ExprNode* vlist = NewList();
  for (ExprNode* v : solveFor) CasAppendArg(vlist, CasCopyTree(v));
  int status = 0;
  ExprNode* tuples = CasSolvePolynomialSystem(eqs, vlist, &status);
  if (status == 4) {
    CasFreeTree(tuples);
    cleanup();
    CasFreeTree(node);
    return NewList();
  }
  bool allTuples = tuples->op == kOpList && tuples->argc > 0;
  if (allTuples) {
    CasForEachArg(tuples, [&](const ExprNode* t) { allTuples = allTuples && (t->op == kOpList || CasIsErrorNode(t)); });
  }
  if (status != 0 || !allTuples) {
    // Unsolved: the command answers with the equations.
    CasFreeTree(tuples);
    cleanup();
    *unsolved = 1;
    return CasTakeFirstArg(node);
  }
  if (!free.empty()) {
    ExprNode* withFree = NewList();
    for (ExprNode* t : CasTakeArgVector(tuples)) CasAppendArg(withFree, t->op == kOpList ? AddFree(t, free) : t);
    CasFreeTree(tuples);
    tuples = withFree;
  }
  ExprNode* denList = NewList();
  for (ExprNode* d : dens) CasAppendArg(denList, CasCopyTree(d));
  tuples = CasFilterTuples(tuples, denList, 0);
  CasFreeTree(denList);
  if (tuples->argc == 0) {
    CasFreeTree(tuples);
    cleanup();
    CasSetNumericNotice(0);
    *unsolved = 1;
    return CasTakeFirstArg(node);
  }
  ExprNode* given = NewList();
  CasForEachArg(equations, [&](const ExprNode* e) { CasAppendArg(given, CasEquationToExpr(CasCopyTree(e))); });
  tuples = CasFilterTuples(tuples, given, 1);
  CasFreeTree(given);
  tuples = CasDropSubsumedTuples(tuples);
  tuples = CasCollectSolutions(tuples);
  cleanup();
  CasFreeTree(node);
  if (tuples->argc == 0) CasSetNumericNotice(0);
  return OneOrList(tuples);
}
