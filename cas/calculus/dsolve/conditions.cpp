// Conditions and result forms of dSolve.
#include "cas/calculus/dsolve/conditions.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/solve_variable.h"
#include "cas/calculus/dsolve/constants.h"
#include "cas/calculus/dsolve/dsolve_internal.h"
#include "cas/calculus/dsolve/first_order.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "cas/core/variables.h"

using namespace dsolve;

namespace {

// The name "x" stands for a constant while the equation for it is solved; it
// is in the table of names in use for that time only.
class TempX {
 public:
  // The lock is taken here and dropped in the destructor, so each return out of a solve releases
  // the name.
  TempX() : name_(CasNameX()) { CasVarLockAdd("x"); }
  ~TempX() {
    CasVarLockRemove("x");
    CasFreeTree(name_);
  }
  TempX(const TempX&) = delete;
  TempX& operator=(const TempX&) = delete;
  const ExprNode* get() const { return name_; }

 private:
  ExprNode* name_;
};

bool IsLeftAllowed(const ExprNode* left, const ExprNode* x, const ExprNode* y) {
  if (CasTreesEqual(left, x) || CasTreesEqual(left, y)) return true;
  return (left->op == kOpPrime1 || left->op == kOpPrime2) && left->argc == 1 && CasTreesEqual(CasFirst(left), y);
}

// x = 0 with y = 1 passes; x = 0 with x = 1 fails because the left sides are equal. The right side
// of a may hold y, since AtPair puts b in after a, but not x, which would come back into the place
// it was just removed from.
bool PairValid(const ExprNode* a, const ExprNode* b, const ExprNode* x, const ExprNode* y) {
  if (a->op != kOpEqual || b->op != kOpEqual) return false;
  const ExprNode* la = CasFirst(a);
  const ExprNode* lb = CasFirst(b);
  if (!IsLeftAllowed(la, x, y) || !IsLeftAllowed(lb, x, y) || CasTreesEqual(la, lb)) return false;
  return !Has(CasGetArg(a, 1), x) && !Has(CasGetArg(b, 1), y);
}

bool Unusable(const ExprNode* t) {
  return CasContainsOp3(t, kOpUndefinedName, kOpError, kOpIntegral) || t->op == kOpUndefinedName ||
         t->op == kOpError;
}

// The copy of t with the left side of each element replaced by its right side.
ExprNode* AtPair(const ExprNode* t, const ExprNode* a, const ExprNode* b) {
  // The order counts: a goes in first, so a y brought in by its right side is still replaced by b.
  // For y = c·e^x with x = 0 and y = 2 the copy becomes 2 = c.
  ExprNode* c = CasCopyTree(t);
  CasSubstituteReeval2(&c, CasFirst(a), CasGetArg(a, 1));
  CasSubstituteReeval2(&c, CasFirst(b), CasGetArg(b, 1));
  return c;
}

bool Explicit(const ExprNode* s, const ExprNode* y) {
  return s->op == kOpEqual && CasTreesEqual(CasFirst(s), y) && !Has(CasGetArg(s, 1), y);
}

// The derivative rule of the given order (1 or 2).
ExprNode* FixWithDerivative(ExprNode* solution, const ExprNode* a, const ExprNode* b, const ExprNode* x,
                            const ExprNode* y, int order) {
  Held sol(solution);
  Held h;
  // An explicit solution gives H directly. Another form is first solved for y, and only the first
  // branch supplies H; the constant found from it still goes into the whole solution.
  if (Explicit(solution, y)) {
    h.Reset(CasCopyTree(CasGetArg(solution, 1)));
  } else {
    Held list(SolveFor(Held(AsExpression(solution)).get(), y));
    if (list.get()->op == kOpError) return list.Take();
    if (list.get()->op != kOpList || list.get()->argc == 0) return CasErrorFree1(sol.Take(), kCasNoSolution);
    const ExprNode* first = CasFirst(list.get());
    if (first->op != kOpEqual) return sol.Take();
    h.Reset(CasCopyTree(CasGetArg(first, 1)));
  }
  ExprNode* d = h.Take();
  // With y = c·e^(2x), x = 0 and y' = 6, one pass gives 2c·e^(2x), the source is 2c·e^(2x) − y',
  // the pair turns it into 2c − 6, and c = 3 goes into the solution, not into its derivative.
  for (int k = 0; k < order; ++k) d = CasDSolveDiff(d, x);
  Held source(CasSub(d, order == 1 ? CasMakePrime1(y) : CasMakePrime2(y)));
  return CasDSolveFixConstant(source.get(), sol.Take(), a, b);
}

// The rule for one pair: y' and y'' by the derivative they hold.
enum class Rule { kY, kD1, kD2 };

ExprNode* ApplyRule(ExprNode* solution, Rule rule, const ExprNode* a, const ExprNode* b, const ExprNode* x,
                    const ExprNode* y) {
  if (solution->op == kOpError) return solution;
  switch (rule) {
    case Rule::kD1: return CasDSolveFixConstantD1(solution, a, b, x, y);
    case Rule::kD2: return CasDSolveFixConstantD2(solution, a, b, x, y);
    default: {
      // CasDSolveFixConstant borrows source but consumes solution, so one tree cannot serve as
      // both.
      Held source(CasCopyTree(solution));
      return CasDSolveFixConstant(source.get(), solution, a, b);
    }
  }
}

bool PairHolds(const CasDSolveConditions& c, int pair, int op) {
  return CasContainsOp(c.slots[2 * pair], op) || CasContainsOp(c.slots[2 * pair + 1], op);
}

// The factors of a product term (a lone factor counts as a product of one).
std::vector<const ExprNode*> Factors(const ExprNode* t) {
  std::vector<const ExprNode*> out;
  if (t->op == kOpProduct) CasForEachArg(t, [&](const ExprNode* f) { out.push_back(f); });
  else out.push_back(t);
  return out;
}

// The multiple m of c in an exponent u = m·c (m numeric), or null.
ExprNode* MultipleOf(const ExprNode* u, const ExprNode* c) {
  if (CasTreesEqual(u, c)) return Int(1);
  if (u->op != kOpProduct || u->argc != 2) return nullptr;
  const ExprNode* f0 = CasFirst(u);
  const ExprNode* f1 = CasGetArg(u, 1);
  if (CasIsNumber(f0) && CasTreesEqual(f1, c)) return CasCopyTree(f0);
  if (CasIsNumber(f1) && CasTreesEqual(f0, c)) return CasCopyTree(f1);
  return nullptr;
}

bool IsEPower(const ExprNode* f) { return f->op == kOpPower && CasFirst(f)->op == kOpE; }

// One side: every term a coefficient free of c times at most one e^(m·c);
// the sum of coefficient·c^m, or null when c stands any other way.
ExprNode* RenameSide(const ExprNode* side, const ExprNode* c) {
  Held split(CasSplitExponentSums(CasCopyTree(side)));
  // Null here means that the side has no c at all; null from the loop means that c cannot be
  // renamed. The caller tells the two apart with Has.
  if (!Has(split.get(), c)) return nullptr;
  std::vector<const ExprNode*> terms;
  if (split.get()->op == kOpSum) CasForEachArg(split.get(), [&](const ExprNode* t) { terms.push_back(t); });
  else terms.push_back(split.get());
  Held sum(Int(0));
  for (const ExprNode* term : terms) {
    Held coefficient(Int(1));
    Held power(Int(0));
    // 5·e^c + 2 becomes 5·c + 2: the first term has coefficient 5 and power 1, the second
    // coefficient 2 and power 0, so c^0 leaves it unchanged.
    for (const ExprNode* f : Factors(term)) {
      if (!Has(f, c)) {
        coefficient.Reset(CasMul(coefficient.Take(), CasCopyTree(f)));
        continue;
      }
      ExprNode* m = IsEPower(f) ? MultipleOf(CasGetArg(f, 1), c) : nullptr;
      // c stands outside an e-power, as in c·e^c, or in an exponent that is not a numeric multiple
      // of it; writing c for e^c would change the meaning, so the side is given up.
      if (!m) return nullptr;
      power.Reset(CasAdd(power.Take(), m));
    }
    ExprNode* renamed = CasMul(coefficient.Take(), CasPow(CasCopyTree(c), power.Take()));
    sum.Reset(CasAdd(sum.Take(), renamed));
  }
  return sum.Take();
}

ExprNode* Cj(int j) {
  return j == 0 ? CasMakeConstCurrent() : j == 1 ? CasMakeConstNext() : CasMakeConstNext2();
}

bool IsMinusOneTimesConst(const ExprNode* t) {
  return t->op == kOpProduct && t->argc == 2 && CasIsMinusOne(CasFirst(t)) && CasGetArg(t, 1)->op == kOpConst;
}

}  // namespace

void CasDSolveConditions::Clear() {
  for (ExprNode*& s : slots) {
    if (s) CasFreeTree(s);
    s = nullptr;
  }
}

void CasDSolveCheckConditions(CasDSolveConditions* c, const ExprNode* x, const ExprNode* y) {
  for (int pair = 0; pair < 3; ++pair) {
    if (!c->Has(pair)) break;
    if (!PairValid(c->slots[2 * pair], c->slots[2 * pair + 1], x, y)) {
      c->Clear();
      return;
    }
  }
}

ExprNode* CasDSolveFixConstant(const ExprNode* source, ExprNode* solution, const ExprNode* a, const ExprNode* b) {
  Held sol(solution);
  Held t(AtPair(source, a, b));
  t.Reset(CasEquationToExpr(t.Take()));
  if (CasIsUnsignedInfinity(t.get())) return sol.Take();
  TempX x;
  Held found;
  Held c;
  for (int i = 0; i < 3; ++i) {
    c.Reset(Cj(i));
    if (c.get()->op == kOpError) return c.Take();
    // The solver is asked for a name, so x takes the constant's place. This has to come after
    // AtPair, which would otherwise replace that x by the value of the condition.
    Held copy(ReplacedRaw(t.get(), c.get(), x.get()));
    CasClearEvaluated(copy.get());
    copy.Reset(CasEval(copy.Take()));
    Held list(CasSolveForVariable(copy.Take(), x.get()));
    // An error from the solver ends the search at once, while a list without solutions only moves
    // on to the next constant.
    if (list.get()->op == kOpError) return list.Take();
    if (list.get()->op == kOpList && list.get()->argc > 0) {
      found.Reset(Replaced(list.get(), x.get(), c.get()));
      break;
    }
  }
  if (!found) return CasErrorFree1(sol.Take(), kCasNoSolution);
  // Only the first solution is used: where a condition allows c = 2 and c = −2, c gets whichever
  // the solver lists first.
  const ExprNode* first = CasFirst(found.get());
  if (first->op == kOpError) return CasCopyTree(first);
  if (first->op != kOpEqual) return sol.Take();
  return Replaced(sol.get(), CasFirst(first), CasGetArg(first, 1));
}

ExprNode* CasDSolveFixConstantD1(ExprNode* solution, const ExprNode* a, const ExprNode* b, const ExprNode* x,
                                 const ExprNode* y) {
  return FixWithDerivative(solution, a, b, x, y, 1);
}

ExprNode* CasDSolveFixConstantD2(ExprNode* solution, const ExprNode* a, const ExprNode* b, const ExprNode* x,
                                 const ExprNode* y) {
  return FixWithDerivative(solution, a, b, x, y, 2);
}

ExprNode* CasDSolveApplyConditions(ExprNode* solution, const CasDSolveConditions& c, const ExprNode* x,
                                   const ExprNode* y) {
  if (!c.Has(0) || Unusable(solution)) return solution;
  const bool two = c.Has(1), three = c.Has(2);
  Rule rules[3];
  // In the first pair, y' selects the derivative rule only when a second pair is present, and y''
  // only when a third is. A single pair such as x = 0 and y' = 1 therefore goes through the plain
  // y rule.
  rules[0] = two && PairHolds(c, 0, kOpPrime1) ? Rule::kD1 : three && PairHolds(c, 0, kOpPrime2) ? Rule::kD2 : Rule::kY;
  rules[1] = PairHolds(c, 1, kOpPrime1) ? Rule::kD1 : three && PairHolds(c, 1, kOpPrime2) ? Rule::kD2 : Rule::kY;
  rules[2] = PairHolds(c, 2, kOpPrime1) ? Rule::kD1 : PairHolds(c, 2, kOpPrime2) ? Rule::kD2 : Rule::kY;
  // Each pair works on the solution left by the one before, in which a fixed constant is already
  // replaced by its value. An error node passes through the remaining pairs unchanged.
  for (int pair = 0; pair < 3 && c.Has(pair); ++pair)
    solution = ApplyRule(solution, rules[pair], c.slots[2 * pair], c.slots[2 * pair + 1], x, y);
  return solution;
}

bool CasDSolveCheckBranch(const ExprNode* branch, const ExprNode* a, const ExprNode* b) {
  if (!a || !b || Unusable(branch)) return true;
  Held t(AtPair(branch, a, b));
  CasClearEvaluated(t.get());
  t.Reset(CasEval(CasApprox(t.Take())));
  if (t.get()->op == kOpError) return false;
  if (t.get()->op == kOpEqual) {
    // y = 1/x at x = 0 and y = 1 gives 1 on one side and infinity on the other, so the branch
    // fails. Infinity on both sides does not count against it.
    const bool l = CasIsUnsignedInfinity(CasFirst(t.get())), r = CasIsUnsignedInfinity(CasGetArg(t.get(), 1));
    if (l != r) return false;
  }
  return true;
}

ExprNode* CasDSolvePostProcess(ExprNode* list, int k) {
  if (k < 0 || k > 2) return CasErrorFree1(list, kCasDomain);
  for (int j = k; j >= 0; --j) list = CasDSolveRenameExpConst(list, j);
  // Merging must follow the renaming: y = e^c·x and y = −e^c·x become y = c·x and y = −c·x, which
  // match once c is negated, while negating c inside e^c would give e^(−c) and no match.
  if (CasDSolveComplexOn()) list = CasDSolveDropSignTwins(list);
  return list;
}

ExprNode* CasDSolveRenameExpConst(ExprNode* list, int j) {
  if (list->op != kOpList) return list;
  Held c(Cj(j));
  if (c.get()->op == kOpError) return list;
  MapConsumed(list, [&](ExprNode* s) -> ExprNode* {
    if (s->op != kOpEqual) return s;
    ExprNode* left = RenameSide(CasFirst(s), c.get());
    // RenameSide returns null both for a side without c and for one it cannot rename; Has singles
    // out the second case, and the equation is then left whole.
    if (!left && Has(CasFirst(s), c.get())) return s;
    ExprNode* right = RenameSide(CasGetArg(s, 1), c.get());
    if (!left && !right) return s;
    ExprNode* e = Equation(left ? left : CasCopyTree(CasFirst(s)), right ? right : CasCopyTree(CasGetArg(s, 1)));
    CasFreeTree(s);
    return e;
  });
  return list;
}

ExprNode* CasDSolveDropSignTwins(ExprNode* list) {
  if (list->op != kOpList) return list;
  Held in(list);
  Held out(CasNewNode(kOpList, 0));
  Held c(CasMakeConstCurrent());
  Held minusC(Neg(CasCopyTree(c.get())));
  std::vector<ExprNode*> items = CasTakeArgVector(in.get());
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i]) continue;
    ExprNode* s = items[i];
    items[i] = nullptr;
    if (s->op == kOpEqual) {
      for (size_t k = i + 1; k < items.size(); ++k) {
        if (!items[k] || items[k]->op != kOpEqual) continue;
        // With y = c·x kept in s, a later y = −c·x turns into y = c·x when c is negated, so the
        // two are one family of solutions.
        Held twin(ReplacedRaw(items[k], c.get(), minusC.get()));
        CasClearEvaluated(twin.get());
        twin.Reset(CasExpandSmallPowers(CasEval(twin.Take())));
        // Rebuilt on each pass because the swap below can change s.
        Held same(CasExpandSmallPowers(CasCopyTree(s)));
        if (!CasTreesEqual(twin.get(), same.get())) continue;
        // On equal size the earlier equation stays. After a swap items[k] holds the one not kept,
        // so the free below fits both cases.
        if (CasCountNodes(items[k]) < CasCountNodes(s)) std::swap(s, items[k]);
        CasFreeTree(items[k]);
        items[k] = nullptr;
      }
    }
    CasAddArgUnique(out.get(), s);
  }
  return out.Take();
}

ExprNode* CasDSolveEquationForm(ExprNode* e, const ExprNode* y) {
  CasDepthGuard depth;
  if (CasContainsOp2(e, kOpUndefinedName, kOpError) || e->op == kOpError) return e;
  if (e->op == kOpEqual) e = CasEquationToExpr(e);
  if (e->op != kOpSum || CasContainsOp(e, kOpIntegral)) return Equation(e, Int(0));
  Held sum(CasExpandSmallPowers(e));
  // Expansion can collapse the sum to a single term; the second call then handles it as a non-sum.
  if (sum.get()->op != kOpSum) return CasDSolveEquationForm(sum.Take(), y);
  Held left(Int(0)), right(Int(0));
  bool first = true, withLn = false;
  for (const ExprNode* term : CasArgVector(sum.get())) {
    if (Has(term, y)) {
      if (CasContainsOp(term, kOpLn)) withLn = true;
      left.Reset(CasAdd(left.Take(), CasCopyTree(term)));
    } else if (first) {
      right.Reset(Neg(CasCopyTree(term)));
    } else if ((right.get()->flags & kNodeNumeric) && IsMinusOneTimesConst(term)) {
      // A number beside an arbitrary constant is absorbed: for y − 3 − c the right side is 3 at
      // first and then c alone, since 3 + c is as arbitrary as c.
      right.Reset(CasCopyTree(CasGetArg(term, 1)));
    } else if (!(term->flags & kNodeNumeric) || right.get()->op != kOpConst) {
      // The same absorption in the other order: once the right side is a lone constant, a numeric
      // term is skipped. Other terms cross over with their sign changed.
      right.Reset(CasSub(right.Take(), CasCopyTree(term)));
    }
    first = false;
  }
  if (CasHasNegativeSign(left.get())) {
    // Both sides change sign so that y does not stand negated. A −c that this leaves on the right
    // is written as c again, since the sign of an arbitrary constant is itself arbitrary: −y = c
    // ends as y = c.
    left.Reset(Neg(left.Take()));
    right.Reset(Neg(right.Take()));
    Held c(CasMakeConstCurrent());
    Held minusC(Neg(CasCopyTree(c.get())));
    ExprNode* r = right.Take();
    CasSubstituteReeval2(&r, minusC.get(), c.get());
    right.Reset(r);
  }
  // With a logarithm of y on the left, both sides become powers of e. The right side is tried only
  // after the left succeeded, and neither is used without the other.
  ExprNode* expLeft = withLn ? Attempt([&] { return ExpOf(CasCopyTree(left.get())); }) : nullptr;
  ExprNode* expRight = expLeft ? Attempt([&] { return ExpOf(CasCopyTree(right.get())); }) : nullptr;
  if (expLeft && !expRight) CasFreeTree(expLeft);
  if (expLeft && expRight) {
    // Without the exponentials (when building them fails) the logarithmic
    // form stands: it is the same solution.
    left.Reset(expLeft);
    right.Reset(expRight);
    // ln(y + 1) = c has become y + 1 = e^c; the terms without y move over, which gives y = e^c −
    // 1.
    if (left.get()->op == kOpSum) {
      Held keep(Int(0));
      for (const ExprNode* term : CasArgVector(left.get())) {
        if (Has(term, y)) keep.Reset(CasAdd(keep.Take(), CasCopyTree(term)));
        else right.Reset(CasSub(right.Take(), CasCopyTree(term)));
      }
      // left is replaced only after the loop, because term points into it until then.
      left.Reset(keep.Take());
    }
  }
  return Equation(left.Take(), right.Take());
}

ExprNode* CasDSolveEquationFormList(ExprNode* result, const ExprNode* y) {
  if (result->op != kOpList) return CasDSolveEquationForm(CasEquationToExpr(result), y);
  MapConsumed(result, [&](ExprNode* s) { return CasDSolveEquationForm(CasEquationToExpr(s), y); });
  return result;
}

// Unlike CasDSolveEquationForm, this does not convert an equation at the root, so e must already
// be an expression, as the list version ensures. For k = 1, y'' + y' − x becomes y'' = x − y'.
ExprNode* CasDSolveUnsolvedForm(ExprNode* e, const ExprNode* y, int k) {
  if (CasContainsOp2(e, kOpUndefinedName, kOpError) || e->op == kOpError) return e;
  if (e->op != kOpSum || CasContainsOp(e, kOpIntegral)) return Equation(e, Int(0));
  Held sum(e);
  Held d(k == 0 ? CasMakePrime1(y) : k == 1 ? CasMakePrime2(y) : CasMakePrime3(y));
  Held left(Int(0)), right(Int(0));
  for (const ExprNode* term : CasArgVector(sum.get())) {
    if (Has(term, d.get())) left.Reset(CasAdd(left.Take(), CasCopyTree(term)));
    else right.Reset(CasSub(right.Take(), CasCopyTree(term)));
  }
  return Equation(left.Take(), right.Take());
}

ExprNode* CasDSolveUnsolvedFormList(ExprNode* result, const ExprNode* y, int k) {
  if (result->op != kOpList) return CasDSolveUnsolvedForm(CasEquationToExpr(result), y, k);
  MapConsumed(result, [&](ExprNode* s) { return CasDSolveUnsolvedForm(CasEquationToExpr(s), y, k); });
  return result;
}
