// rSolve over the sequence names of rec_names.h: every recurrence is brought
// to the letter a (the letter scope restores the user's letter on the result,
// and on the copies it renamed when an engine error leaves early), then
// solved by the form of its terms.
#include "cas/commands/sequence/rsolve.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/solve_variable.h"
#include "cas/commands/sequence/rec_methods.h"
#include "cas/commands/sequence/rec_names.h"
#include "cas/commands/sequence/rec_support.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

using namespace rec;

namespace {

// Name classes of rec_names.cpp used here.
constexpr int kClassAnyName = 0;   // every table name and n
constexpr int kClassAn = 4;        // a_n
constexpr int kClassAn1 = 5;       // a_{n+1}
constexpr int kClassAn2 = 6;       // a_{n+2}

// e = 0 solved for the term t: its one right side free of t, or null with
// *error the solver's error node or Domain.
ExprNode* SolveFor(const ExprNode* e, const ExprNode* t, ExprNode** error) {
  *error = nullptr;
  ExprNode* s = CasSolveForVariable(CasCopyTree(e), t);
  if (s->op == kOpError) {
    *error = s;
    return nullptr;
  }
  Held list(s);
  if (s->op == kOpList && s->argc == 1) {
    const ExprNode* eq = CasGetArg(s, 0);
    if (eq->op == kOpEqual && CasTreesEqual(CasGetArg(eq, 0), t) && !CasContainsTree(t, CasGetArg(eq, 1)))
      return CasCopyTree(CasGetArg(eq, 1));
  }
  *error = CasMakeError(kCasDomain);
  return nullptr;
}

// {a_n = rhs} (rhs consumed).
ExprNode* Solution(ExprNode* rhs) {
  ExprNode* list = CasNewNode(kOpList, 0);
  CasAppendArg(list, CasMakeBinaryPlain(kOpEqual, TermA(kRecTermN), rhs));
  return list;
}

ExprNode* Unsolved(const ExprNode* recurrence) {
  ExprNode* list = CasNewNode(kOpList, 0);
  CasAppendArg(list, CasCopyTree(recurrence));
  return list;
}

// t with n replaced by n - k, through the name b_n so that the new n is not
// replaced again.
ExprNode* ShiftDown(const ExprNode* t, int k) {
  Held bn(CasRecNameNode(kRecLetterB, kRecTermN));
  Held step(PutN(t, CasCopyTree(bn.t)));
  return Put(step.t, bn.t, CasSub(NameN(), CasIntegerFromInt(k)));
}

// One given initial value: the value and its subscript.
struct Init {
  const ExprNode* value;
  int subscript;
  bool given;
};

// E holds one term a_{n+k}: its explicit formula, checked against the given
// initial values (error 16 when one contradicts it).
ExprNode* ExplicitFormula(const ExprNode* e, int k, const Init* inits, int count) {
  Held term(TermA(kRecTermN + k));
  ExprNode* error = nullptr;
  Held r(SolveFor(e, term.t, &error));
  if (!r.t) return error;
  for (int i = 0; i < count; ++i) {
    if (!inits[i].given) continue;
    Held at(PutN(r.t, CasIntegerFromInt(inits[i].subscript - k)));
    if (!SameValue(at.t, inits[i].value)) return CasMakeError(kCasDomain);
  }
  if (k == 0) return Solution(r.Take());
  return Solution(ShiftDown(r.t, k));
}

// E in a_n and a_{n+1} with a_i = v: the first-order methods.
ExprNode* FirstOrder(const ExprNode* e, const ExprNode* v, int i, const ExprNode* recurrence) {
  Held next(TermA(kRecTermN1));
  ExprNode* error = nullptr;
  Held r(SolveFor(e, next.t, &error));
  if (!r.t) return error;
  r.t = CasEvalAndExpand(r.t);
  Held an(TermA(kRecTermN));
  if (CasTreesEqual(r.t, an.t)) return Solution(CasCopyTree(v));
  ExprNode* t = CasRecSolveFirstOrder(r.t, v, i);
  return t ? Solution(t) : Unsolved(recurrence);
}

// Normal form of a recurrence: left side minus right side, expanded.
ExprNode* NormalForm(const ExprNode* recurrence) {
  return CasEvalAndExpand(CasEquationToExpr(CasCopyTree(recurrence)));
}

// The right side of an initial condition: the name itself (symbolic), or a
// value free of sequence names and n, as exact fractions. Null for the latter
// failing.
ExprNode* InitValue(const ExprNode* condition, bool* given) {
  const ExprNode* name = CasGetArg(condition, 0);
  const ExprNode* v = CasGetArg(condition, 1);
  *given = !CasTreesEqual(v, name);
  if (!*given) return CasCopyTree(v);
  if (CasRecContainsClass(v, kClassAnyName)) return nullptr;
  return CasDecimalsToFractions(CasCopyTree(v));
}

ExprNode* FormA(const ExprNode* recurrence, const ExprNode* condition) {
  int letter = 0, sub = 0;
  if (condition->op != kOpEqual || !CasRecClassifyInitName(CasGetArg(condition, 0), false, &letter, &sub))
    return CasMakeError(kCasWrongType);
  bool given = false;
  Held v(InitValue(condition, &given));
  if (!v.t) return CasMakeError(kCasWrongType);
  // Only n and the n- and (n+1)-terms of the condition's sequence.
  if (CasRecContainsClass(recurrence, 1 + letter)) return CasMakeError(kCasWrongType);
  Held rec(CasCopyTree(recurrence));
  CasRecLetterScope scope;
  scope.Track(rec.t);
  scope.Track(v.t);
  if (letter != kRecLetterA) scope.Apply(letter == kRecLetterB ? 1 : 2);
  Held e(NormalForm(rec.t));
  if (e.t->op == kOpError) {
    scope.Release();
    return e.Take();
  }
  const bool hasN = CasRecContainsClass(e.t, kClassAn);
  const bool hasN1 = CasRecContainsClass(e.t, kClassAn1);
  ExprNode* result;
  if (hasN && hasN1) {
    result = FirstOrder(e.t, v.t, sub, recurrence);
    // The unsolved recurrence is the user's own, not to be renamed.
    if (result->op == kOpList && result->argc == 1 && CasTreesEqual(CasGetArg(result, 0), recurrence)) {
      scope.Release();
      return result;
    }
  } else if (hasN || hasN1) {
    const Init init{v.t, sub, given};
    result = ExplicitFormula(e.t, hasN ? 0 : 1, &init, 1);
  } else {
    result = CasMakeError(kCasWrongType);
  }
  scope.Restore(result);
  return result;
}

// The initial condition a_i = value that form C hands to the first-order
// methods (E in a_{n+shift} and a_{n+1+shift}): null with *error set when the
// values contradict the recurrence or a_1 cannot be found.
ExprNode* ChooseInit(const ExprNode* e, int shift, const Init& lo, const Init& hi, int* subscript, ExprNode** error) {
  *error = nullptr;
  Held t0(TermA(kRecTermN + shift));
  Held t1(TermA(kRecTermN + shift + 1));
  if (lo.given && hi.given) {
    Held at(PutN(e, CasIntegerFromInt(lo.subscript - shift)));
    Held a(Put(at.t, t0.t, CasCopyTree(lo.value)));
    Held b(Put(a.t, t1.t, CasCopyTree(hi.value)));
    if (b.t->op == kOpError || !CasIsZero(b.t)) {
      *error = CasMakeError(kCasDomain);
      return nullptr;
    }
  }
  if (lo.given) {
    *subscript = lo.subscript;
    return CasCopyTree(lo.value);
  }
  *subscript = 1;
  if (!hi.given) return TermA(kRecInit1);
  if (lo.subscript == 0) return CasCopyTree(hi.value);
  // a_1 from the relation joining a_1 and a_2.
  Held at(PutN(e, CasIntegerFromInt(1 - shift)));
  Held joined(Put(at.t, t1.t, CasCopyTree(hi.value)));
  return SolveFor(joined.t, t0.t, error);
}

ExprNode* FormC(const ExprNode* recurrence, const ExprNode* c1, const ExprNode* c2) {
  int l1 = 0, s1 = 0, l2 = 0, s2 = 0;
  if (!CasRecClassifyInitName(CasGetArg(c1, 0), true, &l1, &s1) ||
      !CasRecClassifyInitName(CasGetArg(c2, 0), true, &l2, &s2))
    return CasMakeError(kCasWrongType);
  // Both conditions must name the sequence being solved: a condition on
  // another one must not be read as a value of this one.
  if (l1 != l2) return CasMakeError(kCasWrongType);
  if (s1 > s2) {
    std::swap(c1, c2);
    std::swap(s1, s2);
  }
  if (!((s1 == 0 && s2 == 1) || (s1 == 1 && s2 == 2))) return CasMakeError(kCasWrongType);
  const int letter = l1;
  bool g1 = false, g2 = false;
  Held v1(InitValue(c1, &g1));
  Held v2(InitValue(c2, &g2));
  if (!v1.t || !v2.t) return CasMakeError(kCasWrongType);
  if (CasRecContainsClass(recurrence, 8 + letter)) return CasMakeError(kCasWrongType);
  Held rec(CasCopyTree(recurrence));
  CasRecLetterScope scope;
  scope.Track(rec.t);
  scope.Track(v1.t);
  scope.Track(v2.t);
  if (letter != kRecLetterA) scope.Apply(letter == kRecLetterB ? 1 : 2);
  Held e(NormalForm(rec.t));
  if (e.t->op == kOpError) {
    scope.Release();
    return e.Take();
  }
  const bool h0 = CasRecContainsClass(e.t, kClassAn);
  const bool h1 = CasRecContainsClass(e.t, kClassAn1);
  const bool h2 = CasRecContainsClass(e.t, kClassAn2);
  const Init lo{v1.t, s1, g1};
  const Init hi{v2.t, s2, g2};
  ExprNode* result = nullptr;
  if ((h0 && h1 && !h2) || (!h0 && h1 && h2)) {
    const int shift = h0 ? 0 : 1;
    int sub = 0;
    ExprNode* error = nullptr;
    Held v(ChooseInit(e.t, shift, lo, hi, &sub, &error));
    if (!v.t) {
      result = error;
    } else {
      Held first(CasCopyTree(e.t));
      if (shift) {
        // E(n-1, a_n, a_{n+1}): the same sequence, one index lower.
        first.t = ShiftDown(e.t, 1);
        CasRecRenameSequences(first.t, 4);
        CasRecRenameSequences(first.t, 6);
      }
      result = FirstOrder(first.t, v.t, sub, recurrence);
      if (result->op == kOpList && result->argc == 1 && CasTreesEqual(CasGetArg(result, 0), recurrence)) {
        scope.Release();
        return result;
      }
    }
  } else if (h0 && h2) {
    Held next(TermA(kRecTermN2));
    ExprNode* error = nullptr;
    Held r(SolveFor(e.t, next.t, &error));
    if (error) CasFreeTree(error);
    ExprNode* t = r.t ? CasRecSolveOrder2(r.t, v1.t, v2.t, s1) : nullptr;
    if (!t) {
      scope.Release();
      return Unsolved(recurrence);
    }
    result = Solution(t);
  } else if (h0 || h1 || h2) {
    const Init inits[2] = {lo, hi};
    result = ExplicitFormula(e.t, h0 ? 0 : h1 ? 1 : 2, inits, 2);
  } else {
    result = CasMakeError(kCasWrongType);
  }
  scope.Restore(result);
  return result;
}

// Form B: {recurrence of a, recurrence of b}, {a_i = A, b_i = B}.
ExprNode* FormB(const ExprNode* system, const ExprNode* conds) {
  if (system->argc == 0 || conds->op != kOpList || conds->argc == 0) return CasMakeError(kCasWrongType);
  if (system->argc != 2 || conds->argc != 2) return CasMakeError(kCasArgCount);
  for (int i = 0; i < 2; ++i)
    if (CasGetArg(system, i)->op != kOpEqual || CasGetArg(conds, i)->op != kOpEqual) return CasMakeError(kCasWrongType);
  int la = 0, sa = 0, lb = 0, sb = 0;
  if (!CasRecClassifyInitName(CasGetArg(CasGetArg(conds, 0), 0), false, &la, &sa) ||
      !CasRecClassifyInitName(CasGetArg(CasGetArg(conds, 1), 0), false, &lb, &sb) || la == lb || sa != sb)
    return CasMakeError(kCasWrongType);
  bool ga = false, gb = false;
  Held va(InitValue(CasGetArg(conds, 0), &ga));
  Held vb(InitValue(CasGetArg(conds, 1), &gb));
  if (!va.t || !vb.t) return CasMakeError(kCasWrongType);
  Held r1(CasCopyTree(CasGetArg(system, 0)));
  Held r2(CasCopyTree(CasGetArg(system, 1)));
  CasRecLetterScope scope;
  for (ExprNode* t : {r1.t, r2.t, va.t, vb.t}) scope.Track(t);
  // The first condition's sequence becomes a, the second's b.
  if (la == kRecLetterB) {
    scope.Apply(1);
    if (lb == kRecLetterC) scope.Apply(3);
  } else if (la == kRecLetterC) {
    scope.Apply(2);
    if (lb == kRecLetterA) scope.Apply(3);
  } else if (lb == kRecLetterC) {
    scope.Apply(3);
  }
  constexpr int kClassSystemForeign = 11, kClassBn1 = 13;
  if (CasRecContainsClass(r1.t, kClassSystemForeign) || CasRecContainsClass(r2.t, kClassSystemForeign))
    return CasMakeError(kCasWrongType);
  auto leadsA = [](const ExprNode* t) { return CasRecContainsClass(t, kClassAn1) && !CasRecContainsClass(t, kClassBn1); };
  auto leadsB = [](const ExprNode* t) { return CasRecContainsClass(t, kClassBn1) && !CasRecContainsClass(t, kClassAn1); };
  if (leadsB(r1.t) && leadsA(r2.t)) std::swap(r1.t, r2.t);
  if (!leadsA(r1.t) || !leadsB(r2.t)) return CasMakeError(kCasWrongType);
  auto unsolved = [&] {
    scope.Release();
    ExprNode* list = CasNewNode(kOpList, 0);
    CasAppendArg(list, CasCopyTree(system));
    return list;
  };
  Held e1(NormalForm(r1.t)), e2(NormalForm(r2.t));
  ExprNode* error = nullptr;
  Held an1(TermA(kRecTermN1)), bn1(CasRecNameNode(kRecLetterB, kRecTermN1));
  Held rhs1(SolveFor(e1.t, an1.t, &error));
  Held rhs2(rhs1.t ? SolveFor(e2.t, bn1.t, &error) : nullptr);
  if (!rhs1.t || !rhs2.t) {
    // A recurrence that cannot be solved for its leading term is left as
    // written.
    if (error) CasFreeTree(error);
    return unsolved();
  }
  ExprNode* result = CasRecSolveSystem(rhs1.t, rhs2.t, va.t, vb.t, sa);
  if (!result) return unsolved();
  scope.Restore(result);
  return result;
}

ExprNode* Dispatch(ExprNode* node) {
  while (CasRecReplaceAliases(node)) {
  }
  if (node->argc == 2) {
    const ExprNode* first = CasGetArg(node, 0);
    const ExprNode* second = CasGetArg(node, 1);
    if (first->op == kOpList) return FormB(first, second);
    if (first->op == kOpEqual && second->op == kOpEqual) return FormA(first, second);
    return CasMakeError(kCasWrongType);
  }
  if (node->argc == 3) {
    const ExprNode* r = CasGetArg(node, 0);
    const ExprNode* c1 = CasGetArg(node, 1);
    const ExprNode* c2 = CasGetArg(node, 2);
    if (r->op == kOpEqual && c1->op == kOpEqual && c2->op == kOpEqual) return FormC(r, c1, c2);
    return CasMakeError(kCasWrongType);
  }
  return CasMakeError(kCasArgCount);
}

}  // namespace

ExprNode* CasRecFreshIndexName(const ExprNode* t) {
  for (char c : {'k', 'x', 'y', 'z'}) {
    Held name(CasLetterNameNode(c));
    if (!CasContainsTree(name.t, t)) return name.Take();
  }
  return CasLetterNameNode('k');
}

ExprNode* CasRecSolveLinear1(const ExprNode* r, const ExprNode* v, int n0) {
  Held an(TermA(kRecTermN));
  Held q(Put(r, an.t, CasMakeZero()));
  Held r1(Put(r, an.t, CasIntegerFromInt(1)));
  if (q.t->op == kOpError || r1.t->op == kOpError) return nullptr;
  Held p(CasEvalAndExpand(CasSub(CasCopyTree(r1.t), CasCopyTree(q.t))));
  if (p.t->op == kOpError || CasRecContainsClass(p.t, kClassAnyName) || CasIsZero(p.t)) return nullptr;
  if (CasRecContainsClass(q.t, kClassAn)) return nullptr;
  // Linear in a_n: R = p·a_n + q exactly.
  Held linear(CasAdd(CasMul(CasCopyTree(p.t), CasCopyTree(an.t)), CasCopyTree(q.t)));
  if (!SameValue(r, linear.t)) return nullptr;
  // a_n = p^(n-n0)·v + sum over k from n0 to n-1 of p^(n-1-k)·q(k).
  ExprNode* homogeneous = CasMul(CasPow(CasCopyTree(p.t), CasSub(NameN(), CasIntegerFromInt(n0))), CasCopyTree(v));
  if (CasIsZero(q.t)) return CasEvalAndExpand(homogeneous);
  Held k(CasRecFreshIndexName(r));
  Held qk(PutN(q.t, CasCopyTree(k.t)));
  ExprNode* weight = CasPow(CasCopyTree(p.t), CasSub(CasSub(NameN(), CasIntegerFromInt(1)), CasCopyTree(k.t)));
  ExprNode* sum = CasNewNode(kOpSummationSign, 0);
  CasAppendArg(sum, CasMul(weight, CasCopyTree(qk.t)));
  CasAppendArg(sum, CasCopyTree(k.t));
  CasAppendArg(sum, CasIntegerFromInt(n0));
  CasAppendArg(sum, CasSub(NameN(), CasIntegerFromInt(1)));
  Held s(CasEval(sum));
  if (s.t->op == kOpError || CasContainsOp(s.t, kOpSummationSign)) {
    CasFreeTree(homogeneous);
    return nullptr;
  }
  return CasEvalAndExpand(CasAdd(homogeneous, s.Take()));
}

ExprNode* CasRSolve(ExprNode* node) {
  Held held(node);
  return Dispatch(node);
}
