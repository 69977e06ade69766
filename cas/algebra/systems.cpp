// Systems of polynomial equations: linear systems by fraction-free
// elimination; any other system by substitution, pairwise reduction and a
// triangular decomposition whose levels are solved from the last variable up.
#include "cas/algebra/systems.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/factor.h"
#include "cas/algebra/kernels.h"
#include "cas/algebra/poly_gcd.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/reeval.h"
#include "cas/algebra/simplify.h"
#include "cas/algebra/solutions.h"
#include "cas/algebra/solve_variable.h"
#include "cas/algebra/term_list.h"
#include "cas/calculus/limits/resultant.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/variables.h"
#include "cas/core/tree_walk.h"
#include "numtext/decimal_backend.h"

namespace {

using Trees = std::vector<ExprNode*>;

ExprNode* NewList() { return CasNewNode(kOpList, 0); }

ExprNode* ListOf(const Trees& items) {
  ExprNode* list = NewList();
  for (ExprNode* t : items) CasAppendArg(list, t);
  return list;
}

// The arguments of a list taken out (the list node freed).
Trees TakeArgs(ExprNode* list) {
  Trees out;
  while (list->argc > 0) out.push_back(CasPopFirstArg(list));
  CasFreeTree(list);
  return out;
}

void FreeAll(Trees& items) {
  for (ExprNode* t : items) CasFreeTree(t);
  items.clear();
}

bool Holds(const ExprNode* e, const ExprNode* v) { return CasTreesEqual(e, v) || CasContainsTree(v, e); }

bool HoldsAnyOf(const ExprNode* e, const ExprNode* variables) {
  bool any = false;
  CasForEachArg(variables, [&](const ExprNode* v) { any = any || Holds(e, v); });
  return any;
}

bool HoldsNames(const ExprNode* e) { return e->op == kOpName || CasContainsOp(e, kOpName); }

// The value approximated on the handheld's routines, tiny decimals made 0.
ExprNode* Approximated(const ExprNode* t) {
  BcdBackendScope handheld;
  return CasZeroTinyDecimals(CasApprox(CasCopyTree(t)));
}

bool ApproxZero(const ExprNode* t) {
  ExprNode* a = Approximated(t);
  const bool zero = CasIsZero(a);
  CasFreeTree(a);
  return zero;
}

// A constant free of names that does not approximate to 0: no common root.
bool NonZeroConstant(const ExprNode* t) { return !HoldsNames(t) && !CasIsErrorCode(t, kCasUndefined) && t->op != kOpError && !ApproxZero(t); }

ExprNode* Equation(ExprNode* left, ExprNode* right) { return CasMakeBinary(kOpEqual, left, right); }

bool IsFreeEquation(const ExprNode* e) {
  return e->op == kOpEqual && CasTreesEqual(CasGetArg(e, 0), CasGetArg(e, 1));
}

// --- Linear systems ---

using Matrix = std::vector<Trees>;

void FreeMatrix(Matrix& a) {
  for (Trees& row : a) FreeAll(row);
}

ExprNode* CombinedQuotient(ExprNode* num, const ExprNode* den) {
  num = CasEvalAndExpand(num);
  if (CasIsOne(den)) return num;
  return CasCombineTree(CasDiv(num, CasCopyTree(den)));
}

void SwapColumns(Matrix& a, Trees& vars, int i, int l) {
  for (Trees& row : a) std::swap(row[i], row[l]);
  std::swap(vars[i], vars[l]);
}

void FractionFreeEliminate(Matrix& a, Trees& vars) {
  const int m = static_cast<int>(a.size());
  const int n = static_cast<int>(vars.size());
  if (m < 2) return;
  ExprNode* previous = CasIntegerFromInt(1);
  int i = 0;
  for (int j = 0; j <= n && i < m; ++j) {
    int k = i;
    while (k < m && CasIsZero(a[k][j])) ++k;
    if (k == m) {
      // No pivot below: a later column of row i that is not zero takes this
      // column's place (the right side never moves).
      if (j >= n) continue;
      int l = j + 1;
      while (l < n && CasIsZero(a[i][l])) ++l;
      if (l >= n) continue;
      SwapColumns(a, vars, j, l);
      k = i;
    }
    for (int c = j; c <= n; ++c) std::swap(a[k][c], a[i][c]);
    for (int r = i + 1; r < m; ++r) {
      for (int c = j + 1; c <= n; ++c) {
        ExprNode* num = CasSub(CasMul(CasCopyTree(a[r][c]), CasCopyTree(a[i][j])),
                               CasMul(CasCopyTree(a[r][j]), CasCopyTree(a[i][c])));
        CasFreeTree(a[r][c]);
        a[r][c] = CombinedQuotient(num, previous);
      }
      CasFreeTree(a[r][j]);
      a[r][j] = CasIntegerFromInt(0);
    }
    CasFreeTree(previous);
    previous = CasCopyTree(a[i][j]);
    ++i;
  }
  CasFreeTree(previous);
}

bool RowIsZero(const Trees& row) {
  return std::all_of(row.begin(), row.end(), [](const ExprNode* e) { return CasIsZero(e); });
}

}  // namespace

ExprNode* CasSubstituteTuple(ExprNode* t, const ExprNode* equations) {
  CasForEachArg(equations, [&](const ExprNode* eq) {
    if (eq->op == kOpEqual && !CasTreesEqual(CasGetArg(eq, 0), CasGetArg(eq, 1))) CasReplaceTree(&t, CasGetArg(eq, 0), CasGetArg(eq, 1));
  });
  return t;
}

bool CasIsLinearSystem(const ExprNode* equations, const ExprNode* variables) {
  if (equations->op != kOpList || equations->argc == 0 || variables->op != kOpList) return false;
  bool linear = true;
  CasForEachArg(variables, [&](const ExprNode* v) { linear = linear && v->op == kOpName; });
  if (!linear) return false;
  CasForEachArg(equations, [&](const ExprNode* e) {
    if (!linear) return;
    CasForEachArg(variables, [&](const ExprNode* v) {
      ExprNode* kernels = CasKernelsContaining(e, v);
      CasForEachArg(kernels, [&](const ExprNode* k) { linear = linear && CasTreesEqual(k, v); });
      CasFreeTree(kernels);
    });
    linear = linear && CasDegreeIn(e, variables) < 2;
  });
  return linear;
}

ExprNode* CasSolveLinearSystem(ExprNode* equations, ExprNode* variables, int* status) {
  const int m = equations->argc;
  const int n = variables->argc;
  if (m < n) {
    *status = 3;
    CasFreeTree(variables);
    return equations;
  }
  *status = 0;
  Trees vars = TakeArgs(variables);
  Trees rows = TakeArgs(equations);
  Matrix a(m);
  for (int r = 0; r < m && *status == 0; ++r) {
    ExprNode* rest = rows[r];
    rows[r] = nullptr;
    for (int j = 0; j < n; ++j) {
      ExprNode* list = CasCollectInVariable(rest, vars[j]);
      if (list->op != kOpList || CasPolyExprDegree(list) >= 2) {
        CasFreeTree(list);
        rest = nullptr;
        *status = 2;
        break;
      }
      a[r].push_back(CasPolyExprCoeffAt(list, 1));
      rest = CasPolyExprCoeffAt(list, 0);
      CasFreeTree(list);
    }
    if (rest) a[r].push_back(CasEvalAndExpand(CasMul(CasIntegerFromInt(-1), rest)));
  }
  FreeAll(rows);
  if (*status == 2) {
    FreeMatrix(a);
    FreeAll(vars);
    return NewList();
  }
  // Zero rows to the bottom, keeping the order of the others.
  std::stable_partition(a.begin(), a.end(), [](const Trees& row) { return !RowIsZero(row); });
  FractionFreeEliminate(a, vars);
  const int square = std::min(m, n);
  for (int i = 0; i < square; ++i) {
    if (!CasIsZero(a[i][i])) continue;
    for (int j = i + 1; j < n; ++j) {
      if (!CasIsZero(a[i][j])) {
        SwapColumns(a, vars, i, j);
        break;
      }
    }
  }
  for (int i = n - 1; i >= 0; --i) {
    if (!CasIsZero(a[i][i])) continue;
    if (!CasIsZero(a[i][n])) {
      *status = 4;
      break;
    }
    *status = 5;
  }
  for (int i = n; i < m && *status != 4; ++i) {
    if (!RowIsZero(a[i])) {
      *status = 1;
      break;
    }
  }
  if (*status == 4) {
    FreeMatrix(a);
    FreeAll(vars);
    return NewList();
  }
  Trees values(n, nullptr);
  for (int k = n - 1; k >= 0; --k) {
    if (CasIsZero(a[k][k])) {
      values[k] = CasCopyTree(vars[k]);
      continue;
    }
    ExprNode* num = CasCopyTree(a[k][n]);
    for (int j = k + 1; j < n; ++j) {
      if (CasIsZero(a[k][j])) continue;
      num = CasEvalAndExpand(CasSub(num, CasMul(CasCopyTree(a[k][j]), CasCopyTree(values[j]))));
    }
    values[k] = CombinedQuotient(num, a[k][k]);
  }
  FreeMatrix(a);
  ExprNode* out = NewList();
  for (int k = 0; k < n; ++k) CasAppendArg(out, Equation(vars[k], values[k]));
  return out;
}

// --- Polynomial systems ---

namespace {

// Whether e is usable as a solution list for the equation it came from.
bool UsableSolutions(const ExprNode* s, const ExprNode* e) {
  if (!s || s->op != kOpList || s->argc == 0) return false;
  const ExprNode* first = CasFirst(s);
  return first->op == kOpEqual || !CasTreesEqual(first, e);
}

// The names of e that stand in the variable list, in the list's order.
Trees VariablesOf(const ExprNode* e, const ExprNode* variables) {
  Trees out;
  CasForEachArg(variables, [&](const ExprNode* v) {
    if (Holds(e, v)) out.push_back(const_cast<ExprNode*>(v));
  });
  return out;
}

ExprNode* WithTuple(const ExprNode* e, const ExprNode* tuple) {
  return CasEvalAndExpand(CasSubstituteTuple(CasCopyTree(e), tuple));
}

bool TupleSolves(const ExprNode* tuple, const ExprNode* v) {
  bool found = false;
  CasForEachArg(tuple, [&](const ExprNode* eq) {
    found = found || (eq->op == kOpEqual && CasTreesEqual(CasGetArg(eq, 0), v));
  });
  return found;
}

// The substitution route: equations with one unknown solved in turn, their
// solutions carried into the others. Null when it does not solve everything.
ExprNode* SolveBySubstitution(const ExprNode* equations, const ExprNode* variables) {
  const int n = variables->argc;
  Trees eqs;
  CasForEachArg(equations, [&](const ExprNode* e) { eqs.push_back(const_cast<ExprNode*>(e)); });
  std::vector<bool> used(eqs.size(), false);
  Trees tuples;
  int usedCount = 0;
  for (int pass = 0; pass < n && usedCount < n; ++pass) {
    bool any = false;
    for (size_t q = 0; q < eqs.size() && usedCount < n; ++q) {
      if (used[q]) continue;
      const ExprNode* e = eqs[q];
      Trees vs = VariablesOf(e, variables);
      bool changed = false;
      if (vs.size() == 1) {
        const ExprNode* v = vs[0];
        const bool known = std::any_of(tuples.begin(), tuples.end(), [&](const ExprNode* t) {
          return t->argc > 0 && CasTreesEqual(CasGetArg(CasFirst(t), 0), v);
        });
        if (!known) {
          ExprNode* s = CasSolveForSystemCode(CasCopyTree(e), v, false);
          if (UsableSolutions(s, e)) {
            Trees grown;
            for (ExprNode* u : CasArgVector(s)) {
              if (tuples.empty()) {
                ExprNode* t = NewList();
                CasAppendArg(t, CasCopyTree(u));
                grown.push_back(t);
              }
              for (ExprNode* t : tuples) {
                ExprNode* c = CasCopyTree(t);
                CasPrependArg(c, CasCopyTree(u));
                grown.push_back(c);
              }
            }
            FreeAll(tuples);
            tuples = grown;
            changed = true;
          }
          CasFreeTree(s);
        }
      } else if (vs.size() > 1) {
        const size_t before = tuples.size();
        for (size_t k = 0; k < before; ++k) {
          ExprNode* reduced = WithTuple(e, tuples[k]);
          Trees left = VariablesOf(reduced, variables);
          if (left.size() == 1 && !TupleSolves(tuples[k], left[0])) {
            ExprNode* s = CasSolveForSystemCode(CasCopyTree(reduced), left[0], true);
            if (UsableSolutions(s, reduced)) {
              Trees sols = CasArgVector(s);
              for (size_t u = 1; u < sols.size(); ++u) {
                ExprNode* c = CasCopyTree(tuples[k]);
                CasAppendArg(c, CasCopyTree(sols[u]));
                tuples.push_back(c);
              }
              CasAppendArg(tuples[k], CasCopyTree(sols[0]));
              changed = true;
            }
            CasFreeTree(s);
          }
          CasFreeTree(reduced);
        }
      }
      if (changed) {
        used[q] = true;
        ++usedCount;
        any = true;
      }
    }
    if (!any) break;
  }
  if (usedCount < n) {
    FreeAll(tuples);
    return nullptr;
  }
  // An equation counts as used once it extends some tuple; a tuple it left
  // without a value (the equation vanished there) must still name every
  // variable. Where all the equations vanish at the tuple its missing
  // variables are free; where one is a constant other than 0 the tuple is
  // no solution; otherwise the route has not solved the system.
  Trees complete;
  bool unsolved = false;
  for (ExprNode* t : tuples) {
    Trees missing;
    CasForEachArg(variables, [&](const ExprNode* v) {
      if (!TupleSolves(t, v)) missing.push_back(const_cast<ExprNode*>(v));
    });
    if (missing.empty() || unsolved) {
      complete.push_back(t);
      continue;
    }
    bool vanish = true, none = false;
    for (const ExprNode* e : eqs) {
      ExprNode* at = WithTuple(e, t);
      if (NonZeroConstant(at)) none = true;
      vanish = vanish && ApproxZero(at);
      CasFreeTree(at);
    }
    if (none) {
      CasFreeTree(t);
    } else if (vanish) {
      for (const ExprNode* v : missing) CasAppendArg(t, Equation(CasCopyTree(v), CasCopyTree(v)));
      complete.push_back(t);
    } else {
      unsolved = true;
      complete.push_back(t);
    }
  }
  if (unsolved || complete.empty()) {
    FreeAll(complete);
    return nullptr;
  }
  return ListOf(complete);
}

// lead(A)·B − lead(B)·A when it lowers B's degree in the variables.
void ReducePair(ExprNode* a, ExprNode** b, const ExprNode* variables) {
  const int d = CasDegreeIn(a, variables);
  if (d < 2 || CasDegreeIn(*b, variables) != d) return;
  const ExprNode* chosen = nullptr;
  int best = 0;
  const ExprNode* largest = nullptr;
  CasForEachArg(variables, [&](const ExprNode* v) {
    const int da = CasDegreeIn(a, v);
    const int db = CasDegreeIn(*b, v);
    if (da != db || da <= 0) return;
    if (da == d && !chosen) chosen = v;
    if (da > best) {
      best = da;
      largest = v;
    }
  });
  if (!chosen) chosen = largest;
  if (!chosen) return;
  ExprNode* la = CasCollectInVariable(CasCopyTree(a), chosen);
  ExprNode* lb = CasCollectInVariable(CasCopyTree(*b), chosen);
  if (la->op != kOpList || lb->op != kOpList) {
    CasFreeTree(la);
    CasFreeTree(lb);
    return;
  }
  ExprNode* ca = CasPolyExprLeadCoeff(la);
  ExprNode* cb = CasPolyExprLeadCoeff(lb);
  if (HoldsAnyOf(ca, variables) || HoldsAnyOf(cb, variables)) {
    for (ExprNode* t : {la, lb, ca, cb}) CasFreeTree(t);
    return;
  }
  ExprNode* r = CasPolyExprSub(CasPolyScaleCoeffs(lb, ca), CasPolyScaleCoeffs(la, cb));
  ExprNode* sum = CasEvalAndExpand(CasTermListToSum(r, CasCopyTree(chosen)));
  if (CasDegreeIn(sum, variables) < d) {
    CasFreeTree(*b);
    *b = sum;
  } else {
    CasFreeTree(sum);
  }
}

// Whether c (borrowed) can vanish: one of its kernels solves c = 0.
bool CanVanish(const ExprNode* c) {
  ExprNode* kernels = CasKernels(c);
  bool vanish = false;
  CasForEachArg(kernels, [&](const ExprNode* k) {
    if (vanish) return;
    ExprNode* s = CasSolveForVariable(CasCopyTree(c), k);
    if (s->op == kOpList && s->argc >= 2) vanish = true;
    CasForEachArg(s, [&](const ExprNode* u) {
      vanish = vanish || (u->op == kOpEqual && CasTreesEqual(CasGetArg(u, 0), k));
    });
    CasFreeTree(s);
  });
  CasFreeTree(kernels);
  return vanish;
}

}  // namespace

ExprNode* CasReduceSystem(ExprNode* equations, const ExprNode* variables) {
  Trees eqs = TakeArgs(equations);
  for (size_t i = 0; i < eqs.size(); ++i) {
    for (size_t j = i + 1; j < eqs.size(); ++j) ReducePair(eqs[i], &eqs[j], variables);
  }
  const size_t n = std::min(eqs.size(), static_cast<size_t>(variables->argc));
  CasForEachArg(variables, [&](const ExprNode* v) {
    for (size_t i = 0; i < n; ++i) {
      if (!CasIsPolynomialInVar(eqs[i], v) || CasMultiplicity(eqs[i], v) != 1 || CasDegreeIn(eqs[i], v) != 1) return;
    }
    size_t pick = 0;
    Trees forms(n, nullptr);
    for (size_t i = 0; i < n; ++i) forms[i] = CasCollectInVariable(CasCopyTree(eqs[i]), v);
    for (size_t i = 0; i < n; ++i) {
      if (forms[i]->op == kOpList && !HoldsNames(forms[i])) {
        pick = i;
        break;
      }
    }
    ExprNode* form = forms[pick];
    forms[pick] = nullptr;
    FreeAll(forms);
    if (form->op != kOpList) {
      CasFreeTree(form);
      return;
    }
    ExprNode* c1 = CasPolyExprCoeffAt(form, 1);
    if (form->argc == 2 && CasPolyExprDegree(form) == 1 && !CanVanish(c1)) {
      ExprNode* ratio = CasSimplifyCore(CasDiv(CasPolyExprCoeffAt(form, 0), c1));
      CasFreeTree(form);
      CasFreeTree(eqs[pick]);
      eqs[pick] = CasEvalAndExpand(CasAdd(CasCopyTree(v), CasCopyTree(ratio)));
      ExprNode* value = CasEvalAndExpand(CasMul(CasIntegerFromInt(-1), ratio));
      for (size_t i = 0; i < n; ++i) {
        if (i == pick) continue;
        CasReplaceTree(&eqs[i], v, value);
        eqs[i] = CasSimplifyLight(CasEvalAndExpand(eqs[i]));
      }
      CasFreeTree(value);
    } else {
      CasFreeTree(c1);
      CasFreeTree(eqs[pick]);
      eqs[pick] = CasTermListToSum(form, CasCopyTree(v));
    }
  });
  return ListOf(eqs);
}

ExprNode* CasOrderVariables(const ExprNode* equations, const ExprNode* variables) {
  std::vector<std::pair<int, ExprNode*>> scored;
  CasForEachArg(variables, [&](const ExprNode* v) {
    int sum = 0;
    bool nonPolynomial = false;
    CasForEachArg(equations, [&](const ExprNode* e) {
      if (CasIsPolynomialInVar(e, v)) {
        sum += std::max(0, CasMultiplicity(e, v));
      } else if (Holds(e, v)) {
        nonPolynomial = true;
      }
    });
    scored.emplace_back(nonPolynomial ? 1100 - sum : sum, CasCopyTree(v));
  });
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  ExprNode* out = NewList();
  for (auto& [score, v] : scored) CasAppendArg(out, v);
  return out;
}

namespace {

// The levels of one triangular decomposition: for each ordered variable the
// polynomials whose leading variable it is, and the pairs still to eliminate.
struct Decomposition {
  Trees order;  // borrowed variables
  std::vector<Trees> levels;
  std::vector<std::vector<std::pair<ExprNode*, ExprNode*>>> pairs;
  // Divisors of the linear eliminations that may vanish at a solution: the
  // decomposition holds only where none of them does.
  Trees vanishing;
  // v = value for each equation of the system that fixes one variable.
  ExprNode* fixed = CasNewNode(kOpList, 0);
  int status = 0;

  explicit Decomposition(Trees ordered) : order(std::move(ordered)), levels(order.size()), pairs(order.size()) {}
  ~Decomposition() {
    for (Trees& level : levels) FreeAll(level);
    FreeAll(vanishing);
    CasFreeTree(fixed);
    for (auto& queue : pairs) {
      for (auto& [f, g] : queue) {
        CasFreeTree(f);
        CasFreeTree(g);
      }
    }
  }
  Decomposition(const Decomposition&) = delete;
  Decomposition& operator=(const Decomposition&) = delete;

  int LeadingIndex(const ExprNode* p) const {
    for (size_t i = 0; i < order.size(); ++i) {
      if (CasTreesEqual(p, order[i]) || CasContainsInTerms(order[i], p)) return static_cast<int>(i);
    }
    for (size_t i = 0; i < order.size(); ++i) {
      if (Holds(p, order[i])) return static_cast<int>(i);
    }
    return -1;
  }

  bool SameUpToSign(const ExprNode* a, const ExprNode* b) const {
    if (CasTreesEqual(a, b)) return true;
    ExprNode* sum = CasEvalAndExpand(CasAdd(CasCopyTree(a), CasCopyTree(b)));
    const bool zero = CasIsZero(sum);
    CasFreeTree(sum);
    return zero;
  }

  void AddAt(ExprNode* p, int k) {
    if (k < 0 || k >= static_cast<int>(order.size())) {
      CasFreeTree(p);
      return;
    }
    const ExprNode* v = order[k];
    ExprNode* list = CasCollectInVariable(CasCopyTree(p), v);
    if (list->op == kOpList && list->argc > 0) {
      ExprNode* content = CasPolyContent(CasCopyTree(list));
      if (CasIsNumber(content) && !CasIsZero(content) && !CasIsOne(content)) {
        CasFreeTree(p);
        p = CasEvalAndExpand(CasDiv(CasTermListToSum(list, CasCopyTree(v)), content));
        list = nullptr;
      } else {
        CasFreeTree(content);
      }
    }
    CasFreeTree(list);
    // A multiple of a polynomial of the level adds nothing; a divisor of one
    // says more than it and takes its place (keeping the multiple instead
    // would lose the divisor's own equation).
    Trees weaker;
    auto heldBy = [&](const ExprNode* e) {
      std::vector<bool> held;
      for (const ExprNode* w : order) held.push_back(Holds(e, w));
      return held;
    };
    const std::vector<bool> inP = heldBy(p);
    for (ExprNode* q : levels[k]) {
      // A divisor holds no variable its multiple lacks: where each holds
      // one the other lacks, neither divides the other.
      const std::vector<bool> inQ = heldBy(q);
      bool pOnly = false, qOnly = false;
      for (size_t i = 0; i < inP.size(); ++i) {
        pOnly = pOnly || (inP[i] && !inQ[i]);
        qOnly = qOnly || (inQ[i] && !inP[i]);
      }
      if (pOnly && qOnly) continue;
      ExprNode* g = CasPolyGcd(CasCopyTree(p), CasCopyTree(q));
      const bool implied = SameUpToSign(g, q);
      const bool stronger = !implied && SameUpToSign(g, p);
      CasFreeTree(g);
      if (implied) {
        CasFreeTree(p);
        return;
      }
      if (stronger) weaker.push_back(q);
    }
    for (ExprNode* q : weaker) {
      levels[k].erase(std::find(levels[k].begin(), levels[k].end(), q));
      CasFreeTree(q);
    }
    for (ExprNode* q : levels[k]) pairs[k].emplace_back(CasCopyTree(q), CasCopyTree(p));
    levels[k].push_back(p);
  }

  void Add(ExprNode* p) { AddAt(p, LeadingIndex(p)); }
  void AddAfter(ExprNode* p) {
    const int k = LeadingIndex(p);
    if (k < 0) {
      CasFreeTree(p);
      return;
    }
    AddAt(p, std::min(k + 1, static_cast<int>(order.size()) - 1));
  }

  // Keeps c (borrowed) when it is a polynomial in the variables that is not
  // known to be nonzero; a parameter alone is taken as nonzero.
  void NoteDivisor(const ExprNode* c) {
    ExprNode* e = CasEvalAndExpand(CasCopyTree(c));
    if (fixed->argc > 0) {
      // Under the values the system fixes, c may vanish everywhere (its
      // branch is the system itself) or nowhere.
      ExprNode* at = CasEvalAndExpand(CasSubstituteTuple(CasCopyTree(e), fixed));
      CasFreeTree(e);
      e = at;
      if (!HoldsNames(e) || ApproxZero(e)) {
        CasFreeTree(e);
        return;
      }
    }
    // c vanishes where one of its factors does: each is a branch of its own,
    // so a product or a power adds none beyond its factors'.
    ExprNode* factored = CasFactorCore(e);
    Trees factors;
    if (factored->op == kOpProduct) {
      factors = CasArgVector(factored);
    } else {
      factors.push_back(factored);
    }
    for (ExprNode* f : factors) {
      const ExprNode* base = f->op == kOpPower ? CasGetArg(f, 0) : f;
      ExprNode* q = CasEvalAndExpand(CasCopyTree(base));
      const bool inVariables = std::any_of(order.begin(), order.end(), [&](const ExprNode* v) { return Holds(q, v); });
      const bool known = std::any_of(vanishing.begin(), vanishing.end(), [&](const ExprNode* w) { return SameUpToSign(w, q); });
      if (NonZeroConstant(q) || !inVariables || known) {
        CasFreeTree(q);
      } else {
        vanishing.push_back(q);
      }
    }
    CasFreeTree(factored);
  }

  // f of degree 1 in v gives v's value, which is put into g. f = c·v gives
  // v = 0 exactly; f = c·v + d gives v = −d/c where c does not vanish, and
  // c is noted for the branch where it does.
  void EliminateLinear(ExprNode* f, ExprNode* g, const ExprNode* v) {
    ExprNode* list = CasCollectInVariable(f, v);
    ExprNode* value;
    if (list->op == kOpList && list->argc == 2) {
      ExprNode* c = CasPolyExprCoeffAt(list, 1);
      NoteDivisor(c);
      value = CasEvalAndExpand(CasMul(CasIntegerFromInt(-1), CasDiv(CasPolyExprCoeffAt(list, 0), c)));
    } else {
      value = CasIntegerFromInt(0);
      if (list->op == kOpList && list->argc == 1) {
        ExprNode* c = CasPolyExprCoeffAt(list, 1);
        NoteDivisor(c);
        CasFreeTree(c);
      }
    }
    CasFreeTree(list);
    CasReplaceTree(&g, v, value);
    CasFreeTree(value);
    ExprNode *num, *den;
    CasCombineSplit(CasEvalAndExpand(g), &num, &den);
    CasFreeTree(den);
    Add(CasEvalAndExpand(num));
  }

  bool AllLevelsHold() const {
    return std::all_of(levels.begin(), levels.end(), [](const Trees& l) { return !l.empty(); });
  }

  // Returns false when the pair budget ran out.
  bool Run(const ExprNode* equations) {
    status = 0;
    CasForEachArg(equations, [&](const ExprNode* e) {
      for (const ExprNode* v : order) {
        if (CasDegreeIn(e, v) != 1) continue;
        ExprNode* list = CasCollectInVariable(CasCopyTree(e), v);
        // c·v + d, or c·v alone (v = 0), with constants c and d.
        if (list->op == kOpList && (list->argc == 1 || list->argc == 2) && CasPolyExprDegree(list) == 1 && !HoldsNames(list)) {
          ExprNode* value = CasEvalAndExpand(CasMul(CasIntegerFromInt(-1), CasDiv(CasPolyExprCoeffAt(list, 0), CasPolyExprCoeffAt(list, 1))));
          CasAppendArg(fixed, Equation(CasCopyTree(v), value));
        }
        CasFreeTree(list);
      }
    });
    CasForEachArg(equations, [&](const ExprNode* e) { Add(CasCopyTree(e)); });
    for (int step = 0;; ++step) {
      int best = -1;
      size_t most = 0;
      for (int k = static_cast<int>(order.size()) - 1; k >= 0; --k) {
        if (pairs[k].size() > most) {
          most = pairs[k].size();
          best = k;
        }
      }
      if (best < 0) return true;
      if (step >= kCasMaxTriangulatePairs) return false;
      auto [f, g] = pairs[best].front();
      pairs[best].erase(pairs[best].begin());
      const ExprNode* v = order[best];
      const bool pf = CasIsPolynomialInVar(f, v);
      const bool pg = CasIsPolynomialInVar(g, v);
      if (pf && pg) {
        // The resultant projects the common roots only where a leading
        // coefficient stays nonzero; those of a polynomial linear in v are
        // the divisors of its elimination.
        for (const ExprNode* p : {f, g}) {
          if (CasDegreeIn(p, v) != 1) continue;
          ExprNode* list = CasCollectInVariable(CasCopyTree(p), v);
          if (list->op == kOpList && list->argc > 0) {
            ExprNode* c = CasPolyExprLeadCoeff(list);
            NoteDivisor(c);
            CasFreeTree(c);
          }
          CasFreeTree(list);
        }
        ExprNode* r = CasResultant(f, g, v);
        if (ApproxZero(r)) {
          CasFreeTree(r);
        } else if (NonZeroConstant(r)) {
          // A constant resultant other than 0 lies in the ideal: no common root.
          CasFreeTree(r);
          status = 4;
          return true;
        } else {
          Add(r);
        }
      } else if (pf && CasDegreeIn(f, v) == 1) {
        EliminateLinear(f, g, v);
      } else if (pg && CasDegreeIn(g, v) == 1) {
        EliminateLinear(g, f, v);
      } else {
        int shortcut = 0;
        ExprNode* fCopy = CasCopyTree(f);
        ExprNode* gCopy = CasCopyTree(g);
        ExprNode* r = CasResultantWithFlag(f, g, v, &shortcut);
        if (ApproxZero(r)) {
          CasFreeTree(r);
          CasFreeTree(fCopy);
          CasFreeTree(gCopy);
        } else if (CasIsOne(r)) {
          CasFreeTree(r);
          Add(fCopy);
          AddAfter(gCopy);
        } else {
          AddAfter(r);
          if (shortcut) {
            CasFreeTree(fCopy);
            CasFreeTree(gCopy);
          } else {
            Add(fCopy);
            Add(gCopy);
          }
        }
      }
      if (AllLevelsHold()) return true;
    }
  }
};

ExprNode* SubstituteAll(const ExprNode* p, const ExprNode* tuple) {
  ExprNode* e = WithTuple(p, tuple);
  return CasSimplifyLight(e);
}

// The polynomials of one level solved for v: those of one degree reduced
// against each other first; with the filter, a solution must also make the
// first polynomial of every other degree vanish.
ExprNode* SolveLevel(const Trees& polys, const ExprNode* v, bool filter) {
  if (polys.empty()) {
    ExprNode* out = NewList();
    CasAppendArg(out, Equation(CasCopyTree(v), CasCopyTree(v)));
    return out;
  }
  std::map<int, Trees> groups;
  for (const ExprNode* p : polys) {
    ExprNode* list = CasCollectInVariable(CasCopyTree(p), v);
    if (list->op != kOpList) {
      CasFreeTree(list);
      continue;
    }
    groups[CasPolyExprDegree(list)].push_back(list);
  }
  bool inconsistent = false;
  for (auto& [degree, group] : groups) {
    if (group.size() < 2) continue;
    ExprNode* p = group[0];
    ExprNode* q = group[1];
    group.erase(group.begin(), group.begin() + 2);
    if (HoldsNames(p) && !HoldsNames(q)) std::swap(p, q);
    ExprNode* r = CasPolyExprSub(CasPolyScaleCoeffs(CasCopyTree(q), CasPolyExprLeadCoeff(p)),
                                 CasPolyScaleCoeffs(CasCopyTree(p), CasPolyExprLeadCoeff(q)));
    CasFreeTree(q);
    group.insert(group.begin(), p);
    if (r->op != kOpList || r->argc == 0) {
      CasFreeTree(r);
      continue;
    }
    const int d = CasPolyExprDegree(r);
    if (d == 0 && !HoldsNames(r)) {
      ExprNode* c = CasEvalAndExpand(CasPolyExprCoeffAt(r, 0));
      if (NonZeroConstant(c)) inconsistent = true;
      CasFreeTree(c);
      CasFreeTree(r);
      continue;
    }
    if (d < degree) {
      groups[d].push_back(r);  // a lower group, already passed: it keeps r as it is
    } else {
      CasFreeTree(r);
    }
  }
  std::vector<Trees*> ordered;
  for (auto& [degree, group] : groups) {
    if (!group.empty()) ordered.push_back(&group);
  }
  ExprNode* out = NewList();
  if (!inconsistent && !ordered.empty()) {
    if (groups.begin()->first == 0 && !groups.begin()->second.empty() && ordered.size() > 1) {
      std::rotate(ordered.begin(), ordered.begin() + 1, ordered.end());
    }
    ExprNode* first = CasTermListToSum(CasCopyTree((*ordered[0])[0]), CasCopyTree(v));
    const bool constn = CasContainsOp(first, kOpConstN);
    ExprNode* solutions = CasSolveForSystemCode(first, v, constn);
    if (solutions->op != kOpList) {
      CasFreeTree(solutions);
      solutions = NewList();
    }
    for (ExprNode* u : TakeArgs(solutions)) {
      bool keep = true;
      if (filter && u->op == kOpEqual) {
        ExprNode* with = NewList();
        CasAppendArg(with, CasCopyTree(u));
        for (size_t g = 1; g < ordered.size() && keep; ++g) {
          ExprNode* other = CasTermListToSum(CasCopyTree((*ordered[g])[0]), CasCopyTree(v));
          ExprNode* at = CasCombineTree(CasEvalAndExpand(CasSubstituteTuple(other, with)));
          keep = ApproxZero(at);
          CasFreeTree(at);
        }
        CasFreeTree(with);
      }
      if (keep) {
        CasAppendArg(out, u);
      } else {
        CasFreeTree(u);
      }
    }
  }
  for (auto& [degree, group] : groups) FreeAll(group);
  return out;
}

bool HoldsFreeEquation(const ExprNode* tuple) {
  bool free = false;
  CasForEachArg(tuple, [&](const ExprNode* e) { free = free || IsFreeEquation(e); });
  return free;
}

// The tuple t, whose first equation leaves xj free, with the level's solution
// u: when the first polynomial of the first level, with t and u put in,
// still constrains xj, each of its solutions for xj takes the place of
// xj = xj (one tuple each). Each u is taken on its own, since the several
// solutions of one level put in at once would give every u the first one's
// answer. Empty when t stands as it is: the polynomial vanishes, holds
// another variable, or has a root left unsolved, so that no family is
// narrowed.
// Each new tuple comes with u, into which its value of xj is put too.
std::vector<std::pair<ExprNode*, ExprNode*>> SolveFreeHead(const Decomposition& d, const ExprNode* t, const ExprNode* u) {
  std::vector<std::pair<ExprNode*, ExprNode*>> out;
  if (d.levels[0].empty() || t->argc == 0 || !IsFreeEquation(CasFirst(t)) || u->op != kOpEqual) return out;
  const ExprNode* xj = CasGetArg(CasFirst(t), 0);
  ExprNode* with = NewList();
  CasAppendArg(with, CasCopyTree(u));
  ExprNode* p = CasEvalAndExpand(CasSubstituteTuple(WithTuple(d.levels[0][0], t), with));
  CasFreeTree(with);
  // Only a polynomial left in xj alone constrains it: one that still holds
  // a variable of a level above would only write the family in xj's terms
  // instead of the other's (x = 1 − z² as z = ±√(1 − x)).
  bool usable = !ApproxZero(p) && Holds(p, xj) && !CasContainsOp(p, kOpError);
  for (const ExprNode* v : d.order) usable = usable && (CasTreesEqual(v, xj) || !Holds(p, v));
  ExprNode* s = usable ? CasSolveForSystemCode(CasCopyTree(p), xj, false) : nullptr;
  CasFreeTree(p);
  if (!s) return out;
  usable = s->op == kOpList && s->argc > 0;
  CasForEachArg(s, [&](const ExprNode* e) {
    usable = usable && e->op == kOpEqual && CasTreesEqual(CasGetArg(e, 0), xj) && !Holds(CasGetArg(e, 1), xj) &&
             !CasContainsOp(e, kOpError) && !CasIsErrorCode(CasGetArg(e, 1), kCasUndefined);
  });
  if (usable) {
    for (const ExprNode* e : CasArgVector(s)) {
      ExprNode* c = CasCopyTree(t);
      ExprNode* head = CasPopFirstArg(c);
      CasFreeTree(head);
      CasPrependArg(c, CasCopyTree(e));
      ExprNode* one = NewList();
      CasAppendArg(one, CasCopyTree(e));
      ExprNode* uv = CasSubstituteTuple(CasCopyTree(u), one);
      CasFreeTree(one);
      out.emplace_back(c, CasEvalAndExpand(uv));
    }
  }
  CasFreeTree(s);
  return out;
}

// The tuple u followed by t with u put in (a new tree). An Undefined first
// value makes t's first variable free; an equation that changed carries its
// value into the others.
ExprNode* TupleWithSolution(const ExprNode* t, const ExprNode* u) {
  ExprNode* with = NewList();
  CasAppendArg(with, CasCopyTree(u));
  ExprNode* w = CasSubstituteTuple(CasCopyTree(t), with);
  CasFreeTree(with);
  w = CasEvalAndExpand(w);
  if (w->op != kOpList || (w->argc > 0 && CasIsErrorCode(CasFirst(w), kCasUndefined))) {
    const ExprNode* y = CasGetArg(CasFirst(t), 0);
    CasFreeTree(w);
    w = NewList();
    CasAppendArg(w, Equation(CasCopyTree(y), CasCopyTree(y)));
  } else if (w->argc > 1 && t->op == kOpList && w->argc == t->argc) {
    // An equation that changed carries its value into the others.
    for (int i = 0; i < w->argc; ++i) {
      const ExprNode* e = CasGetArg(w, i);
      if (CasTreesEqual(e, CasGetArg(t, i)) || e->op != kOpEqual || IsFreeEquation(e) ||
          CasGetArg(e, 0)->op != kOpName)
        continue;
      ExprNode* one = NewList();
      CasAppendArg(one, CasCopyTree(e));
      for (int j = 0; j < w->argc; ++j) {
        if (j == i) continue;
        ExprNode* o = CasGetArg(w, j);
        if (o->op != kOpEqual || !CasContainsTree(CasGetArg(e, 0), CasGetArg(o, 1))) continue;
        ExprNode* r = CasEvalAndExpand(CasSubstituteTuple(CasCopyTree(CasGetArg(o, 1)), one));
        CasSetArgAt(w, j, Equation(CasCopyTree(CasGetArg(o, 0)), r));
        CasFreeTree(o);
      }
      CasFreeTree(one);
    }
  }
  CasPrependArg(w, CasCopyTree(u));
  return w;
}

// Back substitution from the last level up; null when no tuple is left
// while solutions existed (the caller answers No Solution).
ExprNode* BackSubstitute(Decomposition& d, bool filter) {
  const int n = static_cast<int>(d.order.size());
  ExprNode* last = SolveLevel(d.levels[n - 1], d.order[n - 1], filter);
  bool solutionFlag = last->argc > 0;
  if (!solutionFlag && !CasGetComplexAllowed()) {
    CasSetComplexAllowed(1);
    ExprNode* complex = SolveLevel(d.levels[n - 1], d.order[n - 1], filter);
    CasSetComplexAllowed(0);
    solutionFlag = complex->argc > 0;
    CasFreeTree(complex);
  }
  // The solved names stay reserved while the levels above are solved, so
  // that no temporary name the solver makes can take one of them.
  for (const ExprNode* v : d.order)
    if (v->op == kOpName && CasVarNameFree(v)) CasFreeTree(CasLockVarName(v));
  Trees tuples;
  for (ExprNode* u : TakeArgs(last)) {
    ExprNode* t = NewList();
    CasAppendArg(t, u);
    tuples.push_back(t);
  }
  for (int k = n - 2; k >= 0; --k) {
    Trees next;
    for (ExprNode* t : tuples) {
      Trees polys;
      for (const ExprNode* p : d.levels[k]) {
        ExprNode* e = SubstituteAll(p, t);
        if (CasContainsOp(p, kOpDecimal)) e = Approximated(e);
        if (ApproxZero(e)) {
          CasFreeTree(e);
        } else {
          polys.push_back(e);
        }
      }
      ExprNode* s = SolveLevel(polys, d.order[k], filter);
      FreeAll(polys);
      const ExprNode* head = t->argc > 0 ? CasFirst(t) : nullptr;
      const bool headFree = head && IsFreeEquation(head);
      if (head && head->op == kOpEqual && CasGetArg(head, 0)->op != kOpName && s->argc > 0) {
        // An equation left unsolved below that this level's solutions satisfy
        // identically constrains nothing: the last variable is free.
        ExprNode* r = CasEvalAndExpand(CasSubstituteTuple(CasSub(CasCopyTree(CasGetArg(head, 0)), CasCopyTree(CasGetArg(head, 1))), s));
        if (CasIsZero(r)) {
          const ExprNode* xn = d.order[n - 1];
          for (ExprNode* e : TakeArgs(t)) CasFreeTree(e);
          CasAppendArg(t, Equation(CasCopyTree(xn), CasCopyTree(xn)));
        }
        CasFreeTree(r);
      }
      for (const ExprNode* u : CasArgVector(s)) {
        std::vector<std::pair<ExprNode*, ExprNode*>> variants;
        if (headFree) variants = SolveFreeHead(d, t, u);
        if (variants.empty()) variants.emplace_back(CasCopyTree(t), CasCopyTree(u));
        for (auto [tv, uv] : variants) {
          next.push_back(TupleWithSolution(tv, uv));
          CasFreeTree(tv);
          CasFreeTree(uv);
        }
      }
      CasFreeTree(s);
    }
    FreeAll(tuples);
    tuples = next;
  }
  if (tuples.empty() && solutionFlag) return nullptr;
  return ListOf(tuples);
}

// The equations of a tuple in the order of the variables.
void OrderTuple(ExprNode* tuple, const ExprNode* variables) {
  if (tuple->op != kOpList) return;
  Trees eqs = CasTakeArgVector(tuple);
  Trees sorted;
  CasForEachArg(variables, [&](const ExprNode* v) {
    for (ExprNode*& e : eqs) {
      if (e && e->op == kOpEqual && CasTreesEqual(CasGetArg(e, 0), v)) {
        sorted.push_back(e);
        e = nullptr;
        break;
      }
    }
  });
  for (ExprNode* e : eqs) {
    if (e) sorted.push_back(e);
  }
  for (ExprNode* e : sorted) CasAppendArg(tuple, e);
}

// One decomposition and back substitution in the given order: the tuples,
// null for No Solution, or the status set.
// The divisors that may vanish are moved to *vanishing (repeats dropped).
ExprNode* DecomposeAndSolve(const ExprNode* reduced, const Trees& order, bool filter, const ExprNode* variables, int* status,
                            Trees* vanishing) {
  Decomposition d(order);
  const int complexBefore = CasGetComplexAllowed();
  if (!complexBefore) CasSetComplexAllowed(1);
  const bool finished = d.Run(reduced);
  if (!complexBefore) CasSetComplexAllowed(0);
  for (ExprNode*& c : d.vanishing) {
    const bool known = std::any_of(vanishing->begin(), vanishing->end(), [&](const ExprNode* q) { return d.SameUpToSign(q, c); });
    if (!known) {
      vanishing->push_back(c);
      c = nullptr;
    }
  }
  if (!finished) {
    *status = 6;
    return nullptr;
  }
  if (d.status != 0) {
    *status = d.status;
    return nullptr;
  }
  *status = 0;
  ExprNode* tuples = BackSubstitute(d, filter);
  if (!tuples) {
    ExprNode* out = NewList();
    CasAppendArg(out, CasMakeError(kCasNoSolution));
    return out;
  }
  CasForEachArg(tuples, [&](const ExprNode* t) { OrderTuple(const_cast<ExprNode*>(t), variables); });
  return tuples;
}

bool IsTupleList(const ExprNode* tuples) {
  bool all = tuples->op == kOpList;
  CasForEachArg(tuples, [&](const ExprNode* t) { all = all && (t->op == kOpList || CasIsErrorNode(t)); });
  return all;
}

// Systems solved in this call with their status and tuples (owned): a
// branch whose system is one of them takes its answer.
struct SolvedSystem {
  ExprNode* equations;
  ExprNode* variables;
  int status;
  ExprNode* result;
};
std::vector<SolvedSystem> g_solvedSystems;

void ForgetSolvedSystems() {
  for (SolvedSystem& s : g_solvedSystems) {
    CasFreeTree(s.equations);
    CasFreeTree(s.variables);
    CasFreeTree(s.result);
  }
  g_solvedSystems.clear();
}

// CasSolvePolynomialSystem (both consumed), each system solved once per call.
ExprNode* SolveCached(ExprNode* equations, ExprNode* variables, int* status) {
  Trees eqs = TakeArgs(equations);
  std::sort(eqs.begin(), eqs.end(), [](const ExprNode* a, const ExprNode* b) { return CasCompareTrees(a, b) < 0; });
  equations = ListOf(eqs);
  for (const SolvedSystem& s : g_solvedSystems) {
    if (CasTreesEqual(s.equations, equations) && CasTreesEqual(s.variables, variables)) {
      CasFreeTree(equations);
      CasFreeTree(variables);
      *status = s.status;
      return CasCopyTree(s.result);
    }
  }
  ExprNode* key = CasCopyTree(equations);
  ExprNode* names = CasCopyTree(variables);
  ExprNode* result = CasSolvePolynomialSystem(equations, variables, status);
  g_solvedSystems.push_back({key, names, *status, CasCopyTree(result)});
  return result;
}

// The branch where c vanishes, when c fixes one variable v (c = a·v + b with
// constants a and b): v's value put into the equations leaves a smaller
// system in the variables they still hold; the others are free. Null when
// c fixes none, or fewer equations than variables are left (the branch is
// then solved with c added to the equations).
ExprNode* SolveFixedBranch(const ExprNode* reduced, const ExprNode* variables, const ExprNode* c, int* status) {
  ExprNode* fix = nullptr;
  CasForEachArg(variables, [&](const ExprNode* v) {
    if (fix || v->op != kOpName || CasDegreeIn(c, v) != 1) return;
    ExprNode* list = CasCollectInVariable(CasCopyTree(c), v);
    if (list->op == kOpList && CasPolyExprDegree(list) == 1 && !HoldsNames(list)) {
      ExprNode* value = CasEvalAndExpand(CasMul(CasIntegerFromInt(-1), CasDiv(CasPolyExprCoeffAt(list, 0), CasPolyExprCoeffAt(list, 1))));
      fix = NewList();
      CasAppendArg(fix, Equation(CasCopyTree(v), value));
    }
    CasFreeTree(list);
  });
  if (!fix) return nullptr;
  const ExprNode* v = CasGetArg(CasFirst(fix), 0);
  Trees eqs;
  bool none = false;
  CasForEachArg(reduced, [&](const ExprNode* e) {
    ExprNode* at = CasSimplifyLight(CasEvalAndExpand(CasSubstituteTuple(CasCopyTree(e), fix)));
    if (ApproxZero(at)) {
      CasFreeTree(at);
    } else {
      none = none || NonZeroConstant(at);
      eqs.push_back(at);
    }
  });
  Trees rest, free;
  CasForEachArg(variables, [&](const ExprNode* w) {
    if (CasTreesEqual(w, v)) return;
    const bool held = std::any_of(eqs.begin(), eqs.end(), [&](const ExprNode* e) { return Holds(e, w); });
    (held ? rest : free).push_back(const_cast<ExprNode*>(w));
  });
  ExprNode* tuples = nullptr;
  if (none) {
    *status = 4;
    tuples = NewList();
  } else if (eqs.empty()) {
    *status = 0;
    tuples = NewList();
    CasAppendArg(tuples, NewList());
  } else if (eqs.size() >= rest.size()) {
    ExprNode* names = NewList();
    for (const ExprNode* w : rest) CasAppendArg(names, CasCopyTree(w));
    tuples = SolveCached(ListOf(eqs), names, status);
    eqs.clear();
  }
  FreeAll(eqs);
  if (tuples && *status != 4 && (*status != 0 || !IsTupleList(tuples))) {
    // Left unsolved: the whole system with c added may do better.
    CasFreeTree(tuples);
    tuples = nullptr;
  }
  if (tuples && *status == 0) {
    CasForEachArg(tuples, [&](const ExprNode* t) {
      if (t->op != kOpList) return;
      ExprNode* tuple = const_cast<ExprNode*>(t);
      CasAppendArg(tuple, CasCopyTree(CasFirst(fix)));
      for (const ExprNode* w : free) CasAppendArg(tuple, Equation(CasCopyTree(w), CasCopyTree(w)));
      OrderTuple(tuple, variables);
    });
  }
  CasFreeTree(fix);
  return tuples;
}

// Nested branches on vanishing divisors, and branches solved in one call
// of the solver, before the calculation ends as too large.
constexpr int kMaxBranchDepth = 6;
constexpr int kMaxBranches = 64;
int g_branchDepth = 0;
int g_branches = 0;
// The divisors set to 0 on the way to the branch being solved (borrowed),
// and every such set solved in this call, sorted (owned): the same set
// reached in another order is the same system, its tuples already joined.
Trees g_branchPath;
std::vector<Trees> g_branchSetsSolved;

Trees SortedBranchSet(const ExprNode* c) {
  Trees set = g_branchPath;
  set.push_back(const_cast<ExprNode*>(c));
  std::sort(set.begin(), set.end(), [](const ExprNode* a, const ExprNode* b) { return CasCompareTrees(a, b) < 0; });
  return set;
}

// Whether the path with c was solved already; otherwise it is recorded.
bool BranchSolvedBefore(const ExprNode* c) {
  const Trees set = SortedBranchSet(c);
  for (const Trees& solved : g_branchSetsSolved) {
    if (solved.size() == set.size() &&
        std::equal(set.begin(), set.end(), solved.begin(), [](const ExprNode* a, const ExprNode* b) { return CasTreesEqual(a, b); }))
      return true;
  }
  Trees copy;
  for (const ExprNode* e : set) copy.push_back(CasCopyTree(e));
  g_branchSetsSolved.push_back(copy);
  return false;
}

class BranchLevel {
 public:
  explicit BranchLevel(ExprNode* c) {
    if (g_branchDepth >= kMaxBranchDepth || ++g_branches > kMaxBranches) CasThrow(kCasMemory);
    ++g_branchDepth;
    g_branchPath.push_back(c);
  }
  ~BranchLevel() {
    g_branchPath.pop_back();
    --g_branchDepth;
  }
  BranchLevel(const BranchLevel&) = delete;
  BranchLevel& operator=(const BranchLevel&) = delete;
};

// The outermost join of one solve: the count and the sets solved start
// afresh and are freed at its end.
class BranchCall {
 public:
  BranchCall() : outer_(g_branchDepth == 0) {
    if (outer_) g_branches = 0;
  }
  ~BranchCall() {
    if (!outer_) return;
    ForgetSolvedSystems();
    for (Trees& set : g_branchSetsSolved) FreeAll(set);
    g_branchSetsSolved.clear();
  }
  BranchCall(const BranchCall&) = delete;
  BranchCall& operator=(const BranchCall&) = delete;

 private:
  bool outer_;
};

// The tuples (consumed; null when the decomposition found none) joined by
// those of the system with each divisor of `vanishing` (consumed) set to 0.
// Null with *status 4 when no branch has a solution, with *status 6 when a
// branch is left unsolved (an answer without it could miss solutions).
ExprNode* JoinVanishingBranches(ExprNode* tuples, const ExprNode* reduced, const ExprNode* variables, Trees& vanishing,
                                int* status) {
  BranchCall call;
  Trees out;
  if (tuples) out = TakeArgs(tuples);
  bool failed = false;
  for (ExprNode* c : vanishing) {
    // An equation that divides c already makes it vanish: that branch is
    // the system itself.
    bool stated = false;
    CasForEachArg(reduced, [&](const ExprNode* e) {
      if (stated || !HoldsNames(e)) return;
      ExprNode* g = CasPolyGcd(CasCopyTree(c), CasCopyTree(e));
      ExprNode* sum = CasEvalAndExpand(CasAdd(CasCopyTree(g), CasCopyTree(e)));
      ExprNode* diff = CasEvalAndExpand(CasSub(g, CasCopyTree(e)));
      stated = CasIsZero(sum) || CasIsZero(diff);
      CasFreeTree(sum);
      CasFreeTree(diff);
    });
    if (failed || stated || BranchSolvedBefore(c)) continue;
    BranchLevel level(c);
    int branchStatus = 0;
    ExprNode* more = SolveFixedBranch(reduced, variables, c, &branchStatus);
    if (!more) {
      ExprNode* eqs = CasCopyTree(reduced);
      CasAppendArg(eqs, CasCopyTree(c));
      branchStatus = 0;
      more = SolveCached(eqs, CasCopyTree(variables), &branchStatus);
    }
    if (branchStatus == 4) {
      CasFreeTree(more);
    } else if (branchStatus != 0 || !IsTupleList(more)) {
      CasFreeTree(more);
      failed = true;
    } else {
      for (ExprNode* t : TakeArgs(more)) out.push_back(t);
    }
  }
  FreeAll(vanishing);
  const bool found = std::any_of(out.begin(), out.end(), [](const ExprNode* t) { return t->op == kOpList; });
  if (failed || !found) {
    // Only the decomposition's own No Solution is left: it stands when no branch failed.
    const bool none = !failed && !out.empty();
    if (none) return ListOf(out);
    FreeAll(out);
    *status = failed ? 6 : 4;
    return nullptr;
  }
  Trees kept;
  for (ExprNode* t : out) {
    if (t->op == kOpList) {
      kept.push_back(t);
    } else {
      CasFreeTree(t);
    }
  }
  *status = 0;
  return ListOf(kept);
}

}  // namespace

int CasSystemsBranchDepth() { return g_branchDepth; }
int CasSystemsBranchCount() { return g_branches; }

ExprNode* CasSolvePolynomialSystem(ExprNode* equations, ExprNode* variables, int* status) {
  const int n = variables->argc;
  auto noneHeld = [&](const ExprNode* eqs) {
    bool bad = false;
    CasForEachArg(eqs, [&](const ExprNode* e) { bad = bad || !HoldsAnyOf(e, variables); });
    return bad;
  };
  if (equations->argc < n) {
    *status = 3;
    CasFreeTree(variables);
    return equations;
  }
  if (noneHeld(equations)) {
    *status = 4;
    CasFreeTree(variables);
    return equations;
  }
  if (ExprNode* route = SolveBySubstitution(equations, variables)) {
    if (route->argc > 0 && !CasTreesEqual(route, equations)) {
      CasFreeTree(equations);
      CasFreeTree(variables);
      return route;
    }
    CasFreeTree(route);
  }
  ExprNode* given = CasCopyTree(equations);
  ExprNode* reduced = CasReduceSystem(equations, variables);
  bool vanished = false;
  CasForEachArg(reduced, [&](const ExprNode* e) { vanished = vanished || CasIsZero(e); });
  if (vanished) {
    // A value put into a multiple of its own equation (x − y into
    // (x − y)·(x + 1)) leaves 0: no contradiction but one equation fewer,
    // and the system as given is decomposed instead.
    CasFreeTree(reduced);
    reduced = given;
  } else {
    CasFreeTree(given);
  }
  if (noneHeld(reduced)) {
    *status = 4;
    CasFreeTree(variables);
    return reduced;
  }
  int high = 0;
  CasForEachArg(reduced, [&](const ExprNode* e) { high += CasDegreeIn(e, variables) > 1 ? 1 : 0; });
  const bool filter = high >= 2;
  ExprNode* ordered = CasOrderVariables(reduced, variables);
  Trees order = CasArgVector(ordered);
  Trees vanishing;
  ExprNode* first = DecomposeAndSolve(reduced, order, filter, variables, status, &vanishing);
  if (!first && *status == 4 && !vanishing.empty()) {
    // No solution where the divisors are nonzero: the branches decide.
    first = JoinVanishingBranches(nullptr, reduced, variables, vanishing, status);
  }
  if (!first) {
    FreeAll(vanishing);
    CasFreeTree(ordered);
    CasFreeTree(variables);
    return reduced;
  }
  bool anyFree = false;
  CasForEachArg(first, [&](const ExprNode* t) { anyFree = anyFree || HoldsFreeEquation(t); });
  if (anyFree && n > 1) {
    // Free variables: the other order may solve for the ones left free.
    Trees reversed(order.rbegin(), order.rend());
    int second = 0;
    ExprNode* more = DecomposeAndSolve(reduced, reversed, filter, variables, &second, &vanishing);
    if (more && second == 0) {
      Trees out;
      for (ExprNode* t : TakeArgs(first)) {
        CasSortTuple(t);
        out.push_back(t);
      }
      Trees made = TakeArgs(more);
      for (auto it = made.rbegin(); it != made.rend(); ++it) {
        CasSortTuple(*it);
        out.push_back(*it);
      }
      first = ListOf(out);
    } else {
      // The first run's tuples stand, with the first run's status.
      CasFreeTree(more);
    }
  }
  if (!vanishing.empty() && IsTupleList(first)) {
    first = JoinVanishingBranches(first, reduced, variables, vanishing, status);
    if (!first) {
      CasFreeTree(ordered);
      CasFreeTree(variables);
      return reduced;
    }
  }
  FreeAll(vanishing);
  CasFreeTree(ordered);
  CasFreeTree(variables);
  CasFreeTree(reduced);
  return first;
}
