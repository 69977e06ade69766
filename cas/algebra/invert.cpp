// Inverting the outer function of a kernel, and the arbitrary integer constants.
#include "cas/algebra/invert.h"

#include <algorithm>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/logic.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/simplify.h"
#include "cas/algebra/solve_inequality.h"
#include "cas/algebra/solve_state.h"
#include "cas/algebra/solve_variable.h"
#include "cas/calculus/dsolve/constants.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

// Turns an equation f(u) = v into a list of expressions in u, each to be read as = 0, and numbers
// the integer constants that periodic solutions bring in. CasInvertFunction picks the rule by the
// kernel's op, and the rules consume the trees they are given. An empty list means no solution,
// while null means either that no rule applies or, with *handled set, that the power rule has
// dealt with results itself. The rules share the global constant counter, so the order in which
// constants are created decides their numbers.
enum : int {
  kOpAbs = 16, kOpLn = 19, kOpLog = 20, kOpSin = 21, kOpCos = 22, kOpTan = 23,
  kOpASin = 24, kOpACos = 25, kOpATan = 26, kOpSinh = 27, kOpCosh = 28, kOpTanh = 29,
  kOpASinh = 30, kOpACosh = 31, kOpATanh = 32,
};

ExprNode* List1(ExprNode* a) {
  ExprNode* l = CasNewNode(kOpList, 0);
  CasAppendArg(l, a);
  return l;
}

ExprNode* List2(ExprNode* a, ExprNode* b) {
  ExprNode* l = List1(a);
  CasAppendArg(l, b);
  return l;
}

ExprNode* EmptyList() { return CasNewNode(kOpList, 0); }

// f(v), evaluated.
ExprNode* Apply(int op, ExprNode* v) { return CasEval(CasMakeUnary(op, v)); }

// 2·constn(k)·π with a new k.
ExprNode* TwoPiN() { return CasMul(CasMakeTwo(), CasNewIntegerMultipleOfPi()); }

bool IsInterval() { return CasIntervalMode() == 1; }

// Gathers the distinct constn nodes in the order they are met. The pointers are borrowed from t,
// so they go stale as soon as t is rewritten; callers that rewrite must copy them first.
void CollectConstants(const ExprNode* t, std::vector<const ExprNode*>* out) {
  if (!t || t->op <= kOpString) return;
  if (t->op == kOpConstN) {
    for (const ExprNode* c : *out)
      if (CasTreesEqual(c, t)) return;
    out->push_back(t);
    return;
  }
  CasForEachArg(t, [&](const ExprNode* a) { CollectConstants(a, out); });
}

bool HoldsConstant(const ExprNode* t) { return CasContainsOp(t, kOpConstN); }

// The exponent of a power, as the fraction p/q or integer it reads.
bool FractionParts(const ExprNode* e, BigInt** p, BigInt** q) {
  // On success p and q point into e, so e must stay alive while they are used.
  if (!e || e->op != kOpFraction) return false;
  *p = CasLeafBigInt(CasGetArg(e, 0));
  *q = CasLeafBigInt(CasGetArg(e, 1));
  return true;
}

bool IsEvenBig(const BigInt* b) { return !BigIntTestBit(b, 0); }

bool HoldsName(const ExprNode* t) { return CasContainsOp(t, kOpName); }

// The solutions of the inequality e > 0 (item 37 set for the duration while
// non-real results are allowed).
ExprNode* SolvePositive(ExprNode* e, const ExprNode* x) {
  const int item37 = CasGetItem37Mode();
  if (CasGetComplexAllowed()) CasSetItem37Mode(1);
  ExprNode* r = CasSolveInequality(CasMakeBinary(kOpGreater, e, CasMakeZero()), x);
  CasSetItem37Mode(item37);
  return r;
}

// b^e = 0 with names in e.
ExprNode* ZeroCase(ExprNode* b, ExprNode* e, const ExprNode* x, ExprNode* results, const ExprNode* conditions,
                   bool* handled) {
  // With x only in the base, b^e = 0 reduces to b = 0, and e is no longer needed.
  if (!CasContainsTree(x, e)) {
    CasFreeTree(e);
    return List1(b);
  }
  ExprNode* positive = SolvePositive(e, x);
  if (!positive || positive->op != kOpList) {
    CasFreeTree(positive);
    CasFreeTree(b);
    return nullptr;
  }
  if (positive->argc == 0) {
    CasFreeTree(positive);
    return List1(b);
  }
  CasFreeTree(positive);
  // The nested solve may draw constants; putting the counter back lets later ones take the same
  // numbers. From here on the answer is null with *handled set, even if the solver returns no
  // list.
  const int counter = CasGetConstantCounter();
  ExprNode* solutions = CasSolveForVariable(b, x);
  CasSetConstantCounter(counter);
  *handled = true;
  if (!solutions || solutions->op != kOpList) {
    CasFreeTree(solutions);
    return nullptr;
  }
  // Solutions holding a constn go into results without being tested against the conditions, just
  // as when there are no conditions.
  if (HoldsConstant(solutions) || !conditions) {
    for (ExprNode* s = CasPopFirstArg(solutions); s; s = solutions->argc ? CasPopFirstArg(solutions) : nullptr)
      CasAppendArg(results, s);
    CasFreeTree(solutions);
    return nullptr;
  }
  // The conditions are applied by evaluating a "with" node, which takes over solutions. What
  // remains may be a list, a single value or an error; false, no-solution, non-real and error
  // results add nothing.
  ExprNode* kept = CasEval(CasMakeBinary(kOpWith, solutions, CasCopyTree(conditions)));
  if (kept && kept->op == kOpList) {
    while (kept->argc) CasAppendArg(results, CasPopFirstArg(kept));
  } else if (kept && !CasIsErrorCode(kept, kCasFalse) && !CasIsErrorCode(kept, kCasNoSolution) &&
             !CasIsErrorCode(kept, kCasNonReal) && !CasIsErrorNode(kept)) {
    CasAppendArg(results, CasCopyTree(kept));
  }
  CasFreeTree(kept);
  return nullptr;
}

// ln(v)/ln(b). Of two positive rationals the logarithms are brought to one
// base, so that 2^x = 8 gives 3 and 4^x = 1/8 gives -3/2.
ExprNode* LogQuotient(ExprNode* v, ExprNode* b) {
  // Must be decided before the division, which consumes v and b. Decimals are left out, so only
  // exact positive numbers get the extra simplification.
  const bool rationals = CasIsRealNumber(v) && CasIsRealNumber(b) && v->op != kOpDecimal && b->op != kOpDecimal &&
                         CasNumberSign(v) > 0 && CasNumberSign(b) > 0;
  ExprNode* q = CasDiv(Apply(kOpLn, v), Apply(kOpLn, b));
  return rationals ? CasSimplifyCore(q) : q;
}

// Splits k = b^e and branches on where x stands: only outside the base it takes logarithms,
// otherwise it takes roots or hands over to ZeroCase. The fraction exponent comes first, then the
// cases with non-real results allowed, then the real ones.
ExprNode* PowerRule(ExprNode* k, ExprNode* v, const ExprNode* x, ExprNode* results, const ExprNode* conditions,
                    bool* handled) {
  ExprNode* b = CasCopyTree(CasGetArg(k, 0));
  ExprNode* e = CasCopyTree(CasGetArg(k, 1));
  CasFreeTree(k);
  const bool inBase = CasContainsTree(x, b);
  const bool complex = CasGetComplexAllowed() != 0;
  if (!inBase) {
    // Base 10 uses log directly: 10^x = 1000 gives x - 3.
    if (b->op == kOpInteger && BigIntCompareInt(CasLeafBigInt(b), 10) == 0) {
      CasFreeTree(b);
      return List1(CasSub(e, Apply(kOpLog, v)));
    }
    // 0^e = 0 is taken to hold where e > 0, so the solutions of that inequality go straight into
    // results and no equation is returned.
    if (CasIsZero(b) && CasIsZero(v)) {
      CasFreeTree(b);
      CasFreeTree(v);
      ExprNode* r = SolvePositive(e, x);
      *handled = true;
      if (r && r->op == kOpList)
        while (r->argc) CasAppendArg(results, CasPopFirstArg(r));
      CasFreeTree(r);
      return nullptr;
    }
    // Logarithms of negative numbers are avoided in real mode by taking magnitudes: (-2)^x = -8
    // becomes ln(8)/ln(2) = 3. The signs are lost, so (-2)^x = 8 also yields 3; the caller has set
    // *needsCheck for such candidates.
    if (!complex && !CasIsKnownPositive(b) && !HoldsName(b) && !HoldsName(v)) {
      b = CasMakeUnaryEval(kOpAbs, b);
      v = CasMakeUnaryEval(kOpAbs, v);
    }
    return List1(CasSub(e, LogQuotient(v, b)));
  }
  const bool eHasX = CasContainsTree(x, e);
  BigInt *p = nullptr, *q = nullptr;
  if (FractionParts(e, &p, &q)) {
    // A refused root is a definite "no solution", so the answer is an empty list and not null.
    if (!CasPowerRootAllowed(e, v)) {
      CasFreeTree(b);
      CasFreeTree(e);
      CasFreeTree(v);
      return EmptyList();
    }
    // p and q are borrowed from e, so parity and the reciprocal exponent are taken before e is
    // freed.
    const bool evenP = IsEvenBig(p);
    ExprNode* r = CasPow(v, CasDiv(CasIntegerFromBigIntCopy(q), CasIntegerFromBigIntCopy(p)));
    CasFreeTree(e);
    // An even numerator hides the sign of the base: x^(2/3) = 4 gives r = 4^(3/2) = 8 and the
    // equations x - 8 and x + 8. The first equation uses copies because the second consumes b and
    // r.
    if ((!complex || CasGetItem37Mode()) && evenP) {
      ExprNode* minus = CasSub(CasCopyTree(b), CasCopyTree(r));
      return List2(minus, CasAdd(b, r));
    }
    return List1(CasSub(b, r));
  }
  const bool eNames = HoldsName(e);
  if (complex) {
    if (!CasIsZero(v) || eHasX) {
      // b^e = 1 becomes e·ln(b) = 0, which keeps both ways of holding: e = 0 and b = 1.
      if (CasIsOne(v) && eNames) {
        CasFreeTree(v);
        return List1(CasMul(Apply(kOpLn, b), e));
      }
      if (!CasIsZero(v) && eNames) {
        return List1(CasSub(b, CasPow(CasMakeE(), CasDiv(Apply(kOpLn, v), e))));
      }
      if (eHasX) {
        CasFreeTree(v);
        return ZeroCase(b, e, x, results, conditions, handled);
      }
    }
    return List1(CasSub(b, CasPow(v, CasDiv(CasMakeOne(), e))));
  }
  // For positive v the root is written through e: with exponent 3 and v = 8 it is e^(ln(8)/3) = 2.
  if (!eNames && CasSignOf(v) == 1) return List1(CasSub(b, CasPow(CasMakeE(), CasDiv(Apply(kOpLn, v), e))));
  // Fractions were dealt with above, so this meets exponents such as a decimal or π. A zero v with
  // a known positive exponent gives the root 0; what is left has no real solution and gives an
  // empty list.
  if (!eNames && !CasContainsOp(e, kOpString) && e->op != kOpInteger) {
    if (CasIsZero(v) && CasIsKnownPositive(e)) return List1(CasSub(b, CasPow(v, CasDiv(CasMakeOne(), e))));
    CasFreeTree(b);
    CasFreeTree(e);
    CasFreeTree(v);
    return EmptyList();
  }
  if (CasIsOne(v) && eNames) {
    CasFreeTree(v);
    return List1(CasMul(Apply(kOpLn, b), e));
  }
  if (CasIsZero(v) && eNames) {
    CasFreeTree(v);
    return ZeroCase(b, e, x, results, conditions, handled);
  }
  // No rule fits, for example x^3 = -8 in real mode; null with *handled untouched tells the caller
  // so.
  CasFreeTree(b);
  CasFreeTree(e);
  CasFreeTree(v);
  return nullptr;
}

// With q = asin(v) the solutions are q + 2nπ and π - q + 2nπ. For v = 1/2 these are π/6 + 2nπ and
// 5π/6 + 2nπ. An error from asin is passed on as the only list element.
ExprNode* SineRule(ExprNode* u, ExprNode* v) {
  ExprNode* q = Apply(kOpASin, v);
  if (CasIsErrorNode(q)) {
    CasFreeTree(u);
    return List1(q);
  }
  if (!IsInterval()) {
    // For v = 0 the families 2nπ and π + 2nπ merge into nπ, so one equation and one constant are
    // enough.
    if (CasIsZero(q)) {
      CasFreeTree(q);
      return List1(CasSub(u, CasNewIntegerMultipleOfPi()));
    }
    // For v = -1 both families coincide, since π - q = 3π/2 is a full turn from -π/2; the single
    // equation is u - 2nπ + π/2.
    ExprNode* minusHalfPi = CasMul(CasMakeMinusHalf(), CasMakePi());
    const bool atMinus = CasTreesEqual(q, minusHalfPi);
    CasFreeTree(minusHalfPi);
    if (atMinus) {
      CasFreeTree(q);
      return List1(CasAdd(CasSub(u, TwoPiN()), CasMakeHalfPi()));
    }
  }
  // In interval mode both families carry the same constant and the counter moves on once;
  // otherwise each family gets its own number.
  ExprNode* n1 = CasNewIntegerConstant(!IsInterval());
  ExprNode* n2 = IsInterval() ? CasCopyTree(n1) : CasNewIntegerConstant(true);
  if (IsInterval()) CasSetConstantCounter(CasGetConstantCounter() + 1);
  auto family = [](ExprNode* n) { return CasMul(CasMul(CasMakeTwo(), n), CasMakePi()); };
  ExprNode* a = CasSub(CasSub(CasCopyTree(u), CasCopyTree(q)), family(n1));
  ExprNode* b = CasSub(CasSub(u, CasSub(CasMakePi(), q)), family(n2));
  return List2(a, b);
}

// With q = acos(v) the two families are q + 2nπ and -q + 2nπ, kept as u - q and u + q until the
// special cases have been tested.
ExprNode* CosineRule(ExprNode* u, ExprNode* v, const ExprNode* x) {
  ExprNode* q = Apply(kOpACos, v);
  if (CasIsErrorNode(q)) {
    CasFreeTree(u);
    return List1(q);
  }
  ExprNode* first = CasSub(CasCopyTree(u), CasCopyTree(q));
  ExprNode* second = CasAdd(u, q);
  if (!IsInterval()) {
    // Matches only when u is x itself and q is π/2, that is cos(x) = 0; ±π/2 + 2nπ then join into
    // π/2 + nπ.
    ExprNode* xm = CasSub(CasCopyTree(x), CasMakeHalfPi());
    ExprNode* xp = CasAdd(CasCopyTree(x), CasMakeHalfPi());
    const bool quarter = CasTreesEqual(first, xm) && CasTreesEqual(second, xp);
    CasFreeTree(xm);
    CasFreeTree(xp);
    if (quarter) {
      CasFreeTree(second);
      return List1(CasSub(first, CasNewIntegerMultipleOfPi()));
    }
    // u + q - π equals u - q + π just when q = π, that is v = -1, where both families are the same
    // and one is dropped.
    ExprNode* lhs = CasSub(CasCopyTree(second), CasMakePi());
    ExprNode* rhs = CasAdd(CasCopyTree(first), CasMakePi());
    const bool apart = CasTreesEqual(lhs, rhs);
    CasFreeTree(lhs);
    CasFreeTree(rhs);
    if (apart) {
      CasFreeTree(second);
      return List1(CasSub(first, TwoPiN()));
    }
  }
  // Built in its own statement so that the first equation draws the lower constant; inside one
  // call the order of evaluating arguments is not fixed.
  ExprNode* a = CasSub(first, TwoPiN());
  return List2(a, CasSub(second, TwoPiN()));
}

ExprNode* TangentRule(ExprNode* u, ExprNode* v) {
  ExprNode* w = CasSub(u, Apply(kOpATan, v));
  // Here nπ is split into its even and odd multiples, 2nπ and 2nπ + π, which share one constant.
  if (IsInterval() && !CasWeierstrassFlag()) {
    ExprNode* n = CasNewIntegerConstant(true);
    ExprNode* a = CasSub(w, CasMul(CasMul(CasMakeTwo(), n), CasMakePi()));
    ExprNode* b = CasSub(CasCopyTree(a), CasMakePi());
    return List2(a, b);
  }
  return List1(CasSub(w, CasNewIntegerMultipleOfPi()));
}

ExprNode* AbsRule(ExprNode* u, ExprNode* v) {
  // The sign is judged on an approximated copy, so the equations keep v exact. A complex or
  // negative value gives an empty list, and zero gives one equation because both signs coincide.
  ExprNode* p = CasEval(CasApprox(CasCopyTree(v)));
  if (CasIsNumber(p)) {
    ExprNode* result = nullptr;
    if (p->op == kOpComplex) result = EmptyList();
    else if (CasIsZero(p)) result = List1(CasSub(CasCopyTree(u), CasCopyTree(v)));
    else if (CasSignOf(p) == 2) result = EmptyList();
    if (result) {
      CasFreeTree(p);
      CasFreeTree(u);
      CasFreeTree(v);
      return result;
    }
  }
  CasFreeTree(p);
  // With non-real results |u| = v is a whole circle, written u = v·e^(i·c). The constant c is
  // taken from the current counter, which is advanced only after it has been used.
  if (CasGetComplexAllowed() && !CasGetItem37Mode()) {
    ExprNode* turn = CasPow(CasMakeE(), CasMul(CasMakeI(), CasMakeConstCurrent()));
    CasConstCounterSet(CasConstCounterGet() + 1);
    return List1(CasSub(u, CasMul(v, turn)));
  }
  ExprNode* minus = CasSub(CasCopyTree(u), CasCopyTree(v));
  return List2(minus, CasAdd(u, v));
}

}  // namespace

// --- Constants ---

ExprNode* CasNewIntegerConstant(bool advance) {
  int counter = static_cast<int16_t>(CasGetConstantCounter());
  if (counter < 0) CasThrow(kCasDomain);
  // 256 is still handed out, after which a counter of 257 becomes 1. The reduced value is stored
  // even when advance is false.
  if (counter > 256) {
    counter -= 256;
    CasSetConstantCounter(counter);
  }
  ExprNode* c = CasMakeUnary(kOpConstN, CasIntegerFromInt(counter));
  c->flags |= kNodeEvaluated | kNodeNumeric;
  if (advance) CasSetConstantCounter(static_cast<int16_t>(counter + 1));
  return c;
}

ExprNode* CasNewIntegerMultipleOfPi() { return CasMul(CasNewIntegerConstant(true), CasMakePi()); }

const ExprNode* CasFindFirstConstant(const ExprNode* t) {
  std::vector<const ExprNode*> found;
  CollectConstants(t, &found);
  const ExprNode* first = nullptr;
  for (const ExprNode* c : found)
    if (!first || CasCompareTrees(c, first) < 0) first = c;
  return first;
}

namespace {

void RenameConstantAt(ExprNode** tree, const ExprNode* c, int depth) {
  if (!CasContainsTree(c, *tree)) return;
  ExprNode* fresh = CasNewIntegerConstant(true);
  // The fresh constant may already stand in the tree, and replacing c by it would merge two
  // independent constants. With constn(1) and constn(2) present, c = constn(1) and the counter at
  // 2, constn(2) first moves to constn(3), then constn(1) becomes constn(2). The depth limit ends
  // the chain, as the numbers wrap round.
  if (depth < 300 && CasContainsTree(fresh, *tree)) {
    RenameConstantAt(tree, fresh, depth + 1);
  }
  CasReplaceTree(tree, c, fresh);
  CasFreeTree(fresh);
}

}  // namespace

void CasRenameConstant(ExprNode** tree, const ExprNode* c) {
  // c may point into *tree, which the replacement rewrites, so a copy is used.
  ExprNode* held = CasCopyTree(c);
  RenameConstantAt(tree, held, 0);
  CasFreeTree(held);
  CasSetConstantCounter(static_cast<int16_t>(CasGetConstantCounter() - 1));
}

ExprNode* CasRenumberConstants(ExprNode* solutions) {
  if (!solutions || CasIntervalMode() != 0 || CasIsErrorNode(solutions)) return solutions;
  CasSetConstantCounter(1);
  if (solutions->op != kOpList) return solutions;
  std::vector<ExprNode*> items = CasTakeArgVector(solutions);
  for (ExprNode*& s : items) {
    std::vector<const ExprNode*> found;
    CollectConstants(s, &found);
    if (found.empty()) continue;
    // found borrows from s, which is about to be rewritten, so the old constants are copied.
    std::vector<ExprNode*> olds;
    for (const ExprNode* c : found) olds.push_back(CasCopyTree(c));
    std::sort(olds.begin(), olds.end(), [](const ExprNode* a, const ExprNode* b) { return CasCompareTrees(a, b) < 0; });
    // Through placeholders, so that a new number never meets an old one.
    std::vector<ExprNode*> holders;
    // Numbers from the counter are not below 0, so -1, -2, ... cannot clash with them. If a
    // solution holds constn(1) and constn(2) and the counter stands at 2, replacing constn(1)
    // directly by constn(2) would make the two one.
    for (size_t i = 0; i < olds.size(); ++i) {
      ExprNode* h = CasMakeUnary(kOpConstN, CasIntegerFromInt(-1 - static_cast<int>(i)));
      h->flags |= kNodeEvaluated | kNodeNumeric;
      CasReplaceTree(&s, olds[i], h);
      holders.push_back(h);
    }
    for (ExprNode* h : holders) {
      ExprNode* fresh = CasNewIntegerConstant(true);
      CasReplaceTree(&s, h, fresh);
      CasFreeTree(fresh);
      CasFreeTree(h);
    }
    for (ExprNode* o : olds) CasFreeTree(o);
    // The tree changed under its evaluated marks, so these are cleared before it is evaluated
    // again.
    CasClearEvaluated(s);
    s = CasEval(s);
  }
  for (ExprNode* s : items) CasAppendArg(solutions, s);
  return solutions;
}

// --- Inversion ---

bool CasPowerRootAllowed(const ExprNode* pq, const ExprNode* v) {
  ExprNode* copy = CasCopyTree(v);
  const bool positive = CasIsKnownPositive(copy);
  CasFreeTree(copy);
  if (positive || CasIsZero(v) || !CasIsRealNumber(v)) return true;
  BigInt *p = nullptr, *q = nullptr;
  if (!FractionParts(pq, &p, &q)) return true;
  if (BigIntCompareMagnitude(p, q) == 1) return true;
  if (CasGetComplexAllowed()) return false;
  // In real mode b^(1/3) = -2 passes, as both parts are odd and b = -8, while b^(1/2) = -3 is
  // refused.
  return !IsEvenBig(p) && !IsEvenBig(q);
}

ExprNode* CasInvertFunction(ExprNode* k, ExprNode* v, const ExprNode* x, int* needsCheck, ExprNode* results,
                            const ExprNode* conditions, bool* handled) {
  while (k && k->op == kOpHeldValue && k->argc == 1) k = CasTakeFirstArg(k);
  if (!k) {
    CasFreeTree(v);
    return nullptr;
  }
  const int op = k->op;
  if (op == kOpPower) {
    *needsCheck = 1;
    return PowerRule(k, v, x, results, conditions, handled);
  }
  // 17 and 18 lie inside the range but have no rule here.
  if (op < kOpAbs || op > kOpATanh || op == 17 || op == 18) {
    CasFreeTree(k);
    CasFreeTree(v);
    return nullptr;
  }
  ExprNode* u = CasTakeFirstArg(k);
  switch (op) {
    case kOpAbs: *needsCheck = 1; return AbsRule(u, v);
    case kOpLn: *needsCheck = 1; return List1(CasSub(u, CasPow(CasMakeE(), v)));
    case kOpLog: *needsCheck = 1; return List1(CasSub(u, CasPow(CasMakeTen(), v)));
    case kOpSin: return SineRule(u, v);
    case kOpCos: return CosineRule(u, v, x);
    case kOpTan: return TangentRule(u, v);
    // Inverses take values only in a limited range: asin(u) = π would give u = sin(π) = 0, yet
    // asin(0) is 0. Such roots must be tested, hence *needsCheck.
    case kOpASin: *needsCheck = 1; return List1(CasSub(u, Apply(kOpSin, v)));
    case kOpACos: *needsCheck = 1; return List1(CasSub(u, Apply(kOpCos, v)));
    case kOpATan: *needsCheck = 1; return List1(CasSub(u, Apply(kOpTan, v)));
    case kOpSinh: return List1(CasSub(u, Apply(kOpASinh, v)));
    case kOpCosh: {
      // cosh is even, so both w and -w are solutions.
      ExprNode* w = Apply(kOpACosh, v);
      ExprNode* minus = CasSub(CasCopyTree(u), CasCopyTree(w));
      return List2(minus, CasAdd(u, w));
    }
    case kOpTanh: return List1(CasSub(u, Apply(kOpATanh, v)));
    case kOpASinh: *needsCheck = 1; return List1(CasSub(u, Apply(kOpSinh, v)));
    case kOpACosh: *needsCheck = 1; return List1(CasSub(u, Apply(kOpCosh, v)));
    case kOpATanh: *needsCheck = 1; return List1(CasSub(u, Apply(kOpTanh, v)));
    default: break;
  }
  CasFreeTree(u);
  CasFreeTree(v);
  return nullptr;
}
