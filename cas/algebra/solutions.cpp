// Collecting and checking candidate solutions.
#include "cas/algebra/solutions.h"

#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/invert.h"
#include "cas/algebra/logic.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/simplify.h"
#include "cas/algebra/solve_inequality.h"
#include "cas/algebra/solve_state.h"
#include "cas/calculus/derivatives/num_den.h"
#include "cas/calculus/dsolve/constants.h"
#include "cas/calculus/limits/limits.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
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
#include "numtext/decimal_backend.h"

namespace {

// Values and residuals larger than this are simplified before they are fully evaluated.
constexpr int kFullEvalNodes = 155;
// A residual holding constants is simplified only up to this size.
constexpr int kConstantSimplifyNodes = 140;

bool HoldsConstN(const ExprNode* t) { return CasContainsOp(t, kOpConstN); }
bool HoldsDecimal(const ExprNode* t) { return CasContainsOp(t, kOpDecimal); }
bool HoldsNameOrConstant(const ExprNode* t) { return CasContainsOp3(t, kOpName, kOpConst, kOpConstN); }

// Answers for =, <= and >= alone: a strict bound is no solution itself, so CasVerifySolutions
// passes strict relations through without substituting them. The right side is not looked at.
bool IsSolvedFor(const ExprNode* t, const ExprNode* x) {
  return t && (t->op == kOpEqual || t->op == kOpLessEqual || t->op == kOpGreaterEqual) && t->argc == 2 &&
         CasTreesEqual(CasGetArg(t, 0), x);
}

// One inequality, or an "and" of exactly two such as a < x and x < b. A longer or nested "and"
// does not count.
bool IsInequalityLike(const ExprNode* t) {
  if (!t) return false;
  if (CasIsInequalityOp(t->op)) return true;
  return t->op == kOpAnd && t->argc == 2 && CasIsInequalityOp(CasGetArg(t, 0)->op) &&
         CasIsInequalityOp(CasGetArg(t, 1)->op);
}

// t with the constant c replaced by factor·c, evaluated again (not consumed).
ExprNode* Scaled(const ExprNode* t, const ExprNode* c, int factor) {
  // t stays untouched. The product is built plain and the marks are cleared, so that one
  // evaluation brings the whole copy into the form a comparison needs: n·π with the factor 2
  // becomes 2·n·π.
  ExprNode* copy = CasCopyTree(t);
  ExprNode* by = CasMakeBinaryPlain(kOpProduct, CasIntegerFromInt(factor), CasCopyTree(c));
  CasReplaceTree(&copy, c, by);
  CasFreeTree(by);
  CasClearEvaluated(copy);
  return CasEval(copy);
}

// True when x is y with c replaced by factor·c. The trees are compared by structure, so two equal
// values written differently count as different.
bool EqualScaled(const ExprNode* x, const ExprNode* y, const ExprNode* c, int factor) {
  ExprNode* s = Scaled(y, c, factor);
  const bool same = CasCompareTrees(x, s) == 0;
  CasFreeTree(s);
  return same;
}

// Needs a numbered constant, whose first argument is an integer leaf; a name or a plain constant
// must not be passed in.
int ConstantNumber(const ExprNode* c) { return BigIntToInt(CasLeafBigInt(CasFirst(c))); }

// A guarded step: an engine error becomes an error node, a break passes on.
template <class Fn>
ExprNode* Guarded(Fn&& fn) {
  ExprNode* out = nullptr;
  const int code = CasGuarded([&] { out = fn(); });
  // These two codes must travel on to the outer handler. Turned into an error node, an interrupt
  // would read as an undefined residual, and the check would go on with the next candidate.
  if (code == kCasBreak || code == kCasStop) CasThrow(code);
  if (code) {
    CasFreeTree(out);
    return CasMakeError(code);
  }
  return out;
}

// The approximated value with tiny decimals made 0 (consumed).
ExprNode* Settled(ExprNode* t) { return CasZeroTinyDecimals(CasApprox(t)); }

// e at x = v, fully evaluated and expanded (a large value simplified first).
ExprNode* At(const ExprNode* e, const ExprNode* x, const ExprNode* v, bool simplifyFirst) {
  // e and v are only copied. An engine error at any step comes back as an error node, which
  // callers must test for before they read the result as a value.
  return Guarded([&] {
    ExprNode* value = CasCopyTree(v);
    if (simplifyFirst || CasCountNodes(value) > kFullEvalNodes) value = CasSimplifyCore(value);
    ExprNode* r = CasSubstituteFull(CasCopyTree(e), x, value);
    CasFreeTree(value);
    return CasEvalAndExpandFull(r);
  });
}

bool IsNonZeroNumber(const ExprNode* t) { return CasIsNumber(t) && !CasIsZero(t); }

// Works on the settled approximation, so an imaginary part of 0.000001 left by rounding becomes 0
// and the value counts as real.
bool NonReal(const ExprNode* v) {
  ExprNode* a = Guarded([&] { return Settled(CasCopyTree(v)); });
  bool non = a && a->op == kOpComplex && !CasIsZero(CasGetArg(a, 1));
  // Without a complex node on top, a value with a name or constant left in it is not judged and
  // counts as real. Only a pure number expression that would not reduce is searched for a complex
  // part.
  if (!non && a && !CasIsNumber(a) && !HoldsNameOrConstant(a)) non = CasContainsOp(a, kOpComplex);
  CasFreeTree(a);
  return non;
}

// The family test: every value of the first constant (0 to 100) gives 0.
bool VanishesForAll(const ExprNode* r, const ExprNode* c, const ExprNode* conditions, bool nested) {
  // A sample of 101 values, not a proof. The first value that leaves something other than 0 ends
  // the test, so a failing residual is usually cheap and a vanishing one costs all the rounds.
  for (int k = 0; k <= 100; ++k) {
    CasCheckBreak();
    ExprNode* value = CasIntegerFromInt(k);
    if (conditions) {
      // The conditions are evaluated at the same value of c. A value they rule out is skipped and
      // counts neither for nor against the family.
      ExprNode* cond = Guarded([&] { return Settled(CasSubstituteFull(CasCopyTree(conditions), c, value)); });
      bool allowed = CasIsErrorCode(cond, kCasTrue) || cond->op == kOpTrue;
      // A condition that still holds another constant is undecided; at the outer level the value
      // is tested all the same.
      if (!allowed && HoldsConstN(cond) && !nested) allowed = true;
      CasFreeTree(cond);
      if (!allowed) {
        CasFreeTree(value);
        continue;
      }
    }
    ExprNode* at = Guarded([&] {
      ExprNode* s = Settled(CasEvalAndExpand(CasSubstituteFull(CasCopyTree(r), c, value)));
      return CasIsZero(s) ? s : CasEvalAndExpand(s);
    });
    CasFreeTree(value);
    // A second constant gets its own run of 0 to 100, so two constants cost up to 101·101
    // evaluations. The nested run goes no deeper: what still holds a third constant is not zero
    // and fails the test.
    if (HoldsConstN(at) && !nested) {
      at = CasCheckConstantRange(at, nullptr, true);
    }
    const bool zero = CasIsZero(at);
    CasFreeTree(at);
    if (!zero) return false;
  }
  return true;
}

}  // namespace

// Strictly below 0.00001 in magnitude: 0.000009 counts as zero, 0.00001 does not. Special values
// are turned away before the comparison, so they never pass as small.
bool CasIsBelowSolveTolerance(const DecimalNumber& d) {
  const DecimalNumber tolerance = DecimalNumber(1) / DecimalNumber(100000);
  if (d.IsSpecial()) return false;
  const DecimalNumber magnitude = d.IsNegative() ? d.UnaryMinus() : d;
  return magnitude < tolerance;
}

// Consumes t and may return another node, so callers must go on with the result. Decimals are
// replaced by the exact 0 at any depth.
ExprNode* CasZeroTinyDecimals(ExprNode* t) {
  if (!t) return t;
  if (t->op == kOpDecimal) {
    if (!CasIsBelowSolveTolerance(CasLeafDecimal(t))) return t;
    CasFreeTree(t);
    return CasMakeZero();
  }
  if (t->op <= kOpString || t->argc <= 0) return t;
  CasDepthGuard guard;
  bool changed = false;
  // A change shows by the pointer alone: a new leaf or a re-evaluated child is a different node. A
  // child changed in place further down, under another operator, does not count here.
  CasMapArgSlots(t, [&](ExprNode* a) {
    ExprNode* r = CasZeroTinyDecimals(a);
    changed = changed || r != a;
    return r;
  });
  // A node whose decimals became 0 is evaluated again (x + 0 is x).
  if (changed && (t->op == kOpComplex || t->op == kOpSum || t->op == kOpProduct || t->op == kOpPower)) {
    // The mark was earned with the old arguments and has to go before the node is dispatched
    // again.
    t->flags &= static_cast<uint8_t>(~kNodeEvaluated);
    return CasEvalDispatch(t);
  }
  return t;
}

// Consumes residual and returns either it, unchanged, or 0. With sin(n·π) each n from 0 to 100
// gives 0, so the whole residual becomes 0. It and VanishesForAll call each other, one level per
// constant, until nested stops them.
ExprNode* CasCheckConstantRange(ExprNode* residual, const ExprNode* conditions, bool nested) {
  const ExprNode* first = CasFindFirstConstant(residual);
  if (!first) return residual;
  ExprNode* c = CasCopyTree(first);
  const bool all = VanishesForAll(residual, c, conditions, nested);
  CasFreeTree(c);
  if (!all) return residual;
  CasFreeTree(residual);
  return CasMakeZero();
}

// Consumes e. The denominators are multiplied, not brought to a least common one: terms over x and
// x^2 give x^3. That is enough for asking where one of them vanishes. Anything that does not
// expand to a sum gives 1.
ExprNode* CasDenominatorProduct(ExprNode* e) {
  e = CasEvalAndExpand(e);
  if (!e || e->op != kOpSum) {
    CasFreeTree(e);
    return CasMakeOne();
  }
  ExprNode* product = CasMakeOne();
  // Taking the arguments leaves e an empty node, so freeing it after the loop does not touch the
  // terms, which CasSplitNumDen has consumed.
  for (ExprNode* term : CasTakeArgVector(e)) {
    ExprNode *num = nullptr, *den = nullptr;
    CasSplitNumDen(term, &num, &den);
    CasFreeTree(num);
    product = CasMul(product, den);
  }
  CasFreeTree(e);
  return product;
}

// --- Collecting ---

bool CasMergeSolutionFamily(ExprNode* result, ExprNode* y) {
  // On true, y has been consumed: stored in the list or freed. On false it still belongs to the
  // caller, though its first constant may have been renamed along the way.
  if (!result || result->op != kOpList || result->argc == 0 || !HoldsConstN(y) || !HoldsConstN(result)) return false;
  // The items leave the list while they are compared and go back in the same order at the end,
  // merged or not.
  std::vector<ExprNode*> items = CasTakeArgVector(result);
  bool done = false;
  for (size_t i = 0; i < items.size() && !done; ++i) {
    ExprNode*& x = items[i];
    const ExprNode* cx = CasFindFirstConstant(x);
    const ExprNode* cy = CasFindFirstConstant(y);
    if (!cx || !cy) continue;
    // One name for both families' first constants: the later number gives way.
    if (ConstantNumber(cx) != ConstantNumber(cy)) {
      // Copies are needed because cx and cy point into the trees that the replacement changes.
      // With constant 3 in x and 1 in y, the 3 in x becomes 1.
      ExprNode* keep = CasCopyTree(ConstantNumber(cx) < ConstantNumber(cy) ? cx : cy);
      ExprNode* drop = CasCopyTree(ConstantNumber(cx) < ConstantNumber(cy) ? cy : cx);
      CasReplaceTree(ConstantNumber(cx) < ConstantNumber(cy) ? &y : &x, drop, keep);
      CasFreeTree(drop);
      CasFreeTree(keep);
    }
    // Looked up again, since the renaming may have replaced the node cy pointed to.
    ExprNode* c = CasCopyTree(CasFindFirstConstant(y));
    // Factor -1 finds the same family run backwards, n·π and -n·π. Factor 2 finds a collected
    // 2·n·π that is the even half of a new n·π; the wider family takes its place in the list.
    if (EqualScaled(x, y, c, -1) || EqualScaled(x, y, c, 2)) {
      // The new family holds the collected one.
      CasFreeTree(x);
      x = y;
      done = true;
    } else if (EqualScaled(y, x, c, 2)) {
      // The new family lies inside the collected one.
      CasFreeTree(y);
      done = true;
    }
    CasFreeTree(c);
  }
  for (ExprNode* item : items) CasAppendArg(result, item);
  return done;
}

namespace {

// x = a is not inserted beside x <= a or x >= a.
bool BesideNonStrict(const ExprNode* result, const ExprNode* t) {
  // Sees just what is already collected, so order matters: an equation that arrives before its x
  // <= a is not caught here.
  if (t->op != kOpEqual || t->argc != 2) return false;
  bool found = false;
  CasForEachArg(result, [&](const ExprNode* r) {
    if ((r->op == kOpLessEqual || r->op == kOpGreaterEqual) && CasTreesEqual(CasGetArg(r, 0), CasGetArg(t, 0)) &&
        CasTreesEqual(CasGetArg(r, 1), CasGetArg(t, 1)))
      found = true;
  });
  return found;
}

// The caller has made sure that the right side is an integer leaf. If the conversion reports a
// code, t comes back as it was.
ExprNode* IntegerSolutionToDecimal(ExprNode* t) {
  ExprNode* value = CasGetArg(t, 1);
  int code = 0;
  // The conversion consumes its big integer; the leaf keeps its own.
  const DecimalNumber d = BigIntToDecimal(BigIntCopy(CasLeafBigInt(value)), &code);
  if (code) return t;
  // Setting the argument does not free the old one, so value is freed by hand afterwards.
  CasSetArgAt(t, 1, CasDecimalLeaf(d));
  CasFreeTree(value);
  return t;
}

}  // namespace

// The list node is emptied and reused as the result. Anything but a list comes back unchanged.
ExprNode* CasCollectSolutions(ExprNode* list) {
  if (!list || list->op != kOpList) return list;
  CasSetSolverArctanGuard();
  std::vector<ExprNode*> candidates = CasTakeArgVector(list);
  ExprNode* result = list;
  for (size_t i = 0; i < candidates.size(); ++i) {
    ExprNode* t = candidates[i];
    if (t->op == kOpEqual && t->argc == 2 && CasGetArg(t, 1)->op == kOpInteger) {
      // An integer becomes a decimal when a decimal stands among the collected solutions or the
      // candidates still to come: 2 next to 1.5 is turned into a decimal too. Looking both ways
      // makes the outcome independent of which of the two comes first.
      bool decimalAround = HoldsDecimal(result);
      for (size_t j = i + 1; j < candidates.size() && !decimalAround; ++j) decimalAround = HoldsDecimal(candidates[j]);
      if (decimalAround) t = IntegerSolutionToDecimal(t);
    }
    if (CasIsErrorCode(t, kCasNonReal)) {
      CasFreeTree(t);
      continue;
    }
    // A successful merge has consumed t, so it must be neither freed nor added here.
    if (HoldsConstN(t) && CasMergeSolutionFamily(result, t)) continue;
    if (BesideNonStrict(result, t)) {
      CasFreeTree(t);
      continue;
    }
    CasMergeTerm(result, t);
  }
  // Renumbering waits while CasSolveCollecting answers true; an empty list holds no constants to
  // number.
  if (!CasSolveCollecting() && result->argc > 0) result = CasRenumberConstants(result);
  return result;
}

// --- Checking ---

namespace {

// Keep accepts the candidate as it is and drop frees it. Strict accepts it with the equality taken
// off, because the bound itself fails. End stops the whole check, and the residual becomes the
// answer.
enum class Verdict { kKeep, kDrop, kStrict, kEnd };

// CasVerifySolutions owns e, l and d and frees them after the loop; x and conditions are borrowed.
// A set failure is handed to the caller as the result.
struct Check {
  const ExprNode* e;   // the given expression
  ExprNode* l;         // the same as one fraction
  ExprNode* d;         // its denominators, null when numeric
  const ExprNode* x;
  const ExprNode* conditions;
  ExprNode* failure = nullptr;  // the residual that ended the check
};

// t is a polynomial in x of rational coefficients: rationals and x under sums,
// products and powers of natural exponents, nothing else.
bool RationalPolynomialIn(const ExprNode* t, const ExprNode* x) {
  if (CasIsRationalNumber(t)) return true;
  // A name other than x fails, so x^2 + x/3 passes while a·x does not; x^(-1) and x^(1/2) fail at
  // the power test below.
  if (t->op == kOpName) return CasTreesEqual(t, x);
  if (t->op == kOpPower)
    return CasGetArg(t, 1)->op == kOpInteger && !CasIsNegativeNumber(CasGetArg(t, 1)) &&
           RationalPolynomialIn(CasFirst(t), x);
  if (t->op != kOpSum && t->op != kOpProduct) return false;
  CasDepthGuard guard;
  bool all = true;
  CasForEachArg(t, [&](const ExprNode* a) { all = all && RationalPolynomialIn(a, x); });
  return all;
}

// Tests cheaply first, with the approximate value in the combined form l, and turns to the exact
// value when that leaves a nonzero residual. The kind of the final residual then decides: zero,
// nonzero number, error or infinity, or something undecided.
Verdict TestCandidate(Check& c, const ExprNode* t) {
  const ExprNode* v = CasGetArg(t, 1);
  if (!CasGetComplexAllowed() && NonReal(v)) return Verdict::kDrop;
  // Lasts until the function returns, so all approximations from here on use the same decimal
  // backend.
  BcdBackendScope handheld;
  ExprNode* approx = Guarded([&] { return Settled(CasCopyTree(v)); });
  bool exact = false;
  // A vanishing denominator means that l may have cancelled the factor that matters. exact then
  // switches the test to e itself at the exact value, and also rules out the limit and the second
  // attempt below.
  if (c.d) {
    ExprNode* dAt = At(c.d, c.x, approx, false);
    dAt = Guarded([&] { return Settled(dAt); });
    exact = CasIsZero(dAt);
    CasFreeTree(dAt);
  }
  ExprNode* residual = nullptr;
  if (!CasGetComplexAllowed()) {
    ExprNode* lAt = At(c.l, c.x, v, false);
    const bool non = !CasIsErrorNode(lAt) && NonReal(lAt);
    CasFreeTree(lAt);
    if (non) {
      // In real mode a candidate that makes l nonreal is no solution. The residual 1 leads to the
      // branch for nonzero numbers, and exact keeps the second attempt from replacing it.
      exact = true;
      residual = CasMakeOne();
    }
  }
  if (!residual) residual = Guarded([&] { return Settled(At(exact ? c.e : c.l, c.x, exact ? v : approx, false)); });
  // Rounding in the approximate value can push a true root over the tolerance, so a nonzero
  // residual is computed again from the exact value. An error is not retried here; it goes on to
  // the branches below.
  if (!exact && !CasIsZero(residual) && !CasIsErrorNode(residual)) {
    CasFreeTree(residual);
    residual = At(c.l, c.x, v, false);
    if (CasIsErrorNode(residual)) {
      CasFreeTree(residual);
      // Last attempt after an error: the same substitution with the value simplified beforehand,
      // whatever its size.
      residual = At(c.l, c.x, v, true);
    }
    // Two constant terms: their ratio tested against -1.
    if (residual->op == kOpSum && residual->argc == 2 && !HoldsNameOrConstant(residual)) {
      // a + b is 0 exactly when a/b is -1, and the ratio measures relative to size. For
      // 1000000000.001 and -1000000000 the sum 0.001 is over the tolerance, but the ratio plus 1
      // is about -0.000000000001 and settles to 0.
      ExprNode* a = CasCopyTree(CasGetArg(residual, 0));
      ExprNode* b = CasCopyTree(CasGetArg(residual, 1));
      CasFreeTree(residual);
      residual = Guarded([&] { return CasAdd(CasDiv(a, b), CasMakeOne()); });
    }
    residual = Guarded([&] { return Settled(residual); });
  }
  CasFreeTree(approx);
  Verdict verdict = Verdict::kDrop;
  if (CasIsZero(residual)) {
    verdict = Verdict::kKeep;
  } else if (IsNonZeroNumber(residual)) {
    verdict = Verdict::kDrop;
    // A root magnifies rounding: with the exponent 1/2, a base of 0.00000001 leaves the residual
    // 0.0001, which is over the tolerance. Raising the residual to 1/ex returns to the base, which
    // settles to 0.
    if (c.e->op == kOpPower && c.e->argc == 2) {
      ExprNode* ex = CasCopyTree(CasGetArg(c.e, 1));
      if (CasIsKnownPositive(ex) && CasCompareWithOneNumeric(ex) == 2) {
        ExprNode* root = Guarded([&] { return Settled(CasPow(CasCopyTree(residual), CasDiv(CasMakeOne(), ex))); });
        // The division above has consumed ex; cleared, it is not freed a second time below.
        ex = nullptr;
        if (CasIsZero(root)) verdict = Verdict::kKeep;
        CasFreeTree(root);
      }
      CasFreeTree(ex);
    }
  } else if (CasIsErrorCode(residual, kCasUndefined) && !exact && !HoldsConstN(t)) {
    // The limit from the side the relation gives; until limits are taken the
    // lim node comes back and the candidate is dropped.
    ExprNode* lim = CasNewNode(kOpLim, 0);
    CasAppendArg(lim, CasCopyTree(c.e));
    CasAppendArg(lim, CasCopyTree(c.x));
    CasAppendArg(lim, CasCopyTree(v));
    // The bound of x >= a is approached from above, that of x <= a from below. An equation adds no
    // direction.
    if (t->op != kOpEqual) CasAppendArg(lim, CasIntegerFromInt(t->op == kOpGreater || t->op == kOpGreaterEqual ? 1 : -1));
    ExprNode* value = Guarded([&] { return Settled(CasLimitInMode7(lim)); });
    verdict = CasIsZero(value) ? Verdict::kKeep : Verdict::kDrop;
    CasFreeTree(value);
  } else if (CasIsErrorNode(residual) || residual->op == kOpInfinity) {
    // The expression has no finite value at the bound. An inequality keeps its interval without
    // that point, x >= a becoming x > a, while an equation has nothing left.
    verdict = (t->op == kOpLessEqual || t->op == kOpGreaterEqual) ? Verdict::kStrict : Verdict::kDrop;
  } else {
    // The residual is not itself an error node but has one inside. It passes to c.failure and so
    // must not be freed here.
    if (CasFindErrorCode(residual)) {
      c.failure = residual;
      return Verdict::kEnd;
    }
    if (HoldsConstN(residual)) {
      residual = CasCheckConstantRange(residual, c.conditions, false);
      // If the sampled constants do not settle it, a residual of up to 140 nodes is simplified and
      // sampled again, this time without the conditions and for one constant only.
      if (!CasIsZero(residual) && CasCountNodes(residual) <= kConstantSimplifyNodes)
        residual = Guarded([&] { return CasCheckConstantRange(Settled(CasSimplifyCore(residual)), nullptr, true); });
    }
    // A name or plain constant left over means undecided, and the candidate stays: with parameters
    // the residual may still vanish. A remainder holding just numbered constants is dropped.
    verdict = CasIsZero(residual) || CasContainsOp2(residual, kOpName, kOpConst) ? Verdict::kKeep : Verdict::kDrop;
  }
  CasFreeTree(residual);
  return verdict;
}

// A condition left undecided at a solution that holds one other name p
// (a parameter): false when it fails for every real p, which the inequality
// solver shows by finding no interval. (−y − √(y²+4))/2 > 0 is such a one.
bool FailsForEveryParameter(const ExprNode* verdict) {
  // The condition is split at each "and". One impossible part makes the whole impossible, so a
  // single hit is enough. Stopping at 16 parts can at worst miss one, which keeps the solution.
  std::vector<const ExprNode*> parts;
  std::vector<const ExprNode*> stack{verdict};
  while (!stack.empty() && parts.size() < 16) {
    const ExprNode* t = stack.back();
    stack.pop_back();
    if (t->op == kOpAnd && t->argc == 2) {
      stack.push_back(CasGetArg(t, 0));
      stack.push_back(CasGetArg(t, 1));
    } else {
      parts.push_back(t);
    }
  }
  for (const ExprNode* p : parts) {
    if (!IsInequalityLike(p) || p->op == kOpAnd) continue;
    const ExprNode* name = nullptr;
    bool one = true;
    // The search stops at a second, different name: the solver is asked about one unknown at a
    // time, and parts with more names or with constants are passed over.
    CasFindNode(p, [&](const ExprNode* n) {
      if (n->op == kOpName) {
        if (!name) name = n;
        else if (!CasTreesEqual(name, n)) one = false;
      }
      return !one;
    });
    if (!name || !one || HoldsConstN(p) || CasContainsOp(p, kOpConst)) continue;
    ExprNode* s;
    {
      // The question is about real p, so the solver runs with complex numbers off; the scope
      // restores the setting. An error is not an empty list and therefore proves nothing.
      CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> real(0);
      s = Guarded([&] { return CasSolveInequality(CasCopyTree(p), name); });
    }
    const bool none = s && s->op == kOpList && s->argc == 0;
    CasFreeTree(s);
    if (none) return true;
  }
  return false;
}

// Conditions applied to the accepted solutions.
ExprNode* ApplyConditions(ExprNode* accepted, ExprNode* conditions, const ExprNode* x) {
  // x = x alone means that every x solves the equation. There is nothing to substitute, so the
  // conditions become the answer: no conditions or a true one give {x = x}, a false one gives the
  // empty list.
  if (accepted->argc == 1 && CasGetArg(accepted, 0)->op == kOpEqual &&
      CasTreesEqual(CasGetArg(CasGetArg(accepted, 0), 0), CasGetArg(CasGetArg(accepted, 0), 1))) {
    CasFreeTree(accepted);
    std::vector<ExprNode*> parts = CasTakeArgVector(conditions);
    CasFreeTree(conditions);
    if (parts.empty()) {
      ExprNode* all = CasNewNode(kOpList, 0);
      CasAppendArg(all, CasMakeBinary(kOpEqual, CasCopyTree(x), CasCopyTree(x)));
      return all;
    }
    ExprNode* joined = parts[0];
    for (size_t i = 1; i < parts.size(); ++i) joined = CasLogicOr(joined, parts[i]);
    if (CasIsTrueValue(joined)) {
      CasFreeTree(joined);
      ExprNode* all = CasNewNode(kOpList, 0);
      CasAppendArg(all, CasMakeBinary(kOpEqual, CasCopyTree(x), CasCopyTree(x)));
      return all;
    }
    if (CasIsFalseValue(joined)) {
      CasFreeTree(joined);
      return CasNewNode(kOpList, 0);
    }
    ExprNode* list = CasNewNode(kOpList, 0);
    CasAppendArg(list, joined);
    return list;
  }
  ExprNode* kept = CasNewNode(kOpList, 0);
  for (ExprNode* w : CasTakeArgVector(accepted)) {
    ExprNode* tested = Guarded([&] { return CasEval(CasMakeBinary(kOpWith, CasCopyTree(conditions), CasCopyTree(w))); });
    // A single verdict is wrapped in a list, so that one loop serves both shapes.
    if (tested->op != kOpList) {
      ExprNode* l = CasNewNode(kOpList, 0);
      CasAppendArg(l, tested);
      tested = l;
    }
    bool keep = true;
    CasForEachArg(tested, [&](const ExprNode* verdict) {
      if (!keep) return;
      // Truth can come as an error node with the code kCasTrue, so this test must stand before the
      // one that drops on errors. A verdict neither true nor refuted keeps the solution.
      if (CasIsErrorCode(verdict, kCasTrue) || verdict->op == kOpTrue) return;
      if (CasIsFalseValue(verdict) || CasIsErrorNode(verdict) || FailsForEveryParameter(verdict)) keep = false;
    });
    CasFreeTree(tested);
    if (keep) CasAppendArg(kept, w);
    else CasFreeTree(w);
  }
  CasFreeTree(accepted);
  CasFreeTree(conditions);
  return kept;
}

// Inequalities among the kept solutions joined with each other and with the equations.
ExprNode* JoinInequalities(ExprNode* accepted) {
  // Joining is tried only when both kinds are present. If x = 1 or x > 1 evaluates to x >= 1, that
  // result replaces the equation.
  std::vector<ExprNode*> inequalities, rest;
  for (ExprNode* t : CasTakeArgVector(accepted)) (IsInequalityLike(t) ? inequalities : rest).push_back(t);
  if (inequalities.empty() || rest.empty()) {
    // The elements of a solution list are alternatives: x ≤ −1 and 1 ≤ x
    // from one case of abs(x²−1) = x²−1 are two intervals, which joining
    // them with "and" turned into No Solution.
    for (ExprNode* t : inequalities) CasAppendArg(accepted, t);
    for (ExprNode* t : rest) CasAppendArg(accepted, t);
    return accepted;
  }
  for (ExprNode*& e : rest) {
    for (ExprNode* i : inequalities) {
      ExprNode* joined = Guarded([&] { return CasEval(CasMakeBinary(kOpOr, CasCopyTree(e), CasCopyTree(i))); });
      // An "or" that is still an "or" has joined nothing, so the equation stays as it was.
      if (CasIsErrorNode(joined) || joined->op == kOpOr) {
        CasFreeTree(joined);
      } else {
        CasFreeTree(e);
        // e refers to the slot in rest, so the next inequality meets the joined result, not the
        // old equation.
        e = joined;
      }
    }
  }
  // Inequalities go first, because CasCollectSolutions drops x = a only when x <= a or x >= a is
  // already collected.
  for (ExprNode* t : inequalities) CasAppendArg(accepted, t);
  for (ExprNode* t : rest) CasAppendArg(accepted, t);
  return CasCollectSolutions(accepted);
}

}  // namespace

// Accepts a rational, n^(1/2), b·n^(1/2) and a + b·n^(1/2) for a positive integer n, with the
// number as the first argument. integerParts narrows a and b to integers and excludes the outer
// rational factor; a plain rational passes either way.
bool CasIsQuadraticSurd(const ExprNode* v, bool integerParts) {
  const auto part = [&](const ExprNode* n) { return integerParts ? n->op == kOpInteger : CasIsRationalNumber(n); };
  const auto root = [](const ExprNode* n) {
    return n->op == kOpPower && n->argc == 2 && CasFirst(n)->op == kOpInteger && !CasIsNegativeNumber(CasFirst(n)) &&
           !CasIsZero(CasFirst(n)) && CasIsHalf(CasGetArg(n, 1));
  };
  const auto surd = [&](const ExprNode* n) {
    return root(n) || (n->op == kOpProduct && n->argc == 2 && part(CasFirst(n)) && root(CasGetArg(n, 1)));
  };
  const auto sum = [&](const ExprNode* n) {
    return n->op == kOpSum && n->argc == 2 && part(CasFirst(n)) && surd(CasGetArg(n, 1));
  };
  if (CasIsRationalNumber(v) || surd(v) || sum(v)) return true;
  // (a + b·n^(1/2))/c, the simplifier's form of such a root, as a rational times the sum.
  return !integerParts && v->op == kOpProduct && v->argc == 2 && CasIsRationalNumber(CasFirst(v)) &&
         sum(CasGetArg(v, 1));
}

// Consumes e, candidates and conditions; x is borrowed. Each candidate is accepted, made strict or
// dropped, and what is left goes through the conditions or, without any, through the joining of
// inequalities.
ExprNode* CasVerifySolutions(ExprNode* e, const ExprNode* x, ExprNode* candidates, ExprNode* conditions, int check) {
  CasSwitchScope<CasGetExpandMode, CasSetExpandMode> expandMode(1);
  if (!candidates || candidates->op != kOpList) {
    CasFreeTree(conditions);
    if (candidates && CasIsErrorNode(candidates)) {
      CasFreeTree(e);
      return candidates;
    }
    // No list and no error means that nothing was solved: the answer is the equation e = 0 itself,
    // which takes over e.
    CasFreeTree(candidates);
    ExprNode* list = CasNewNode(kOpList, 0);
    CasAppendArg(list, CasMakeBinary(kOpEqual, e, CasMakeZero()));
    return list;
  }
  Check c{e, nullptr, nullptr, x, conditions};
  c.l = Guarded([&] { return CasCombineTree(CasEval(CasDecimalsToFractions(CasCopyTree(e)))); });
  {
    ExprNode *num = nullptr, *den = nullptr;
    CasSplitNumDen(CasCopyTree(c.l), &num, &den);
    CasFreeTree(num);
    // The given expression's own denominator too: combining and expanding
    // cancel a power of the variable that it divides by ((x^4+x^3)/x is
    // x^3+x^2 in both), and the root x = 0 of what is left passed the test.
    ExprNode *eNum = nullptr, *eDen = nullptr;
    CasSplitNumDen(CasCopyTree(e), &eNum, &eDen);
    CasFreeTree(eNum);
    // Three sources are multiplied: the combined form, e as given, and the separate terms. Without
    // x in the product no candidate can make it vanish, and d stays null.
    ExprNode* d = Guarded([&] { return CasMul(CasMul(den, eDen), CasDenominatorProduct(CasCopyTree(e))); });
    if (CasIsNumber(d) || CasIsErrorNode(d) || !CasContainsTree(x, d)) CasFreeTree(d);
    else c.d = d;
  }
  if (CasContainsOp3(e, 21, 22, 23) && CasCountNodes(e) < CasCountNodes(c.l)) {
    CasFreeTree(c.l);
    c.l = CasCopyTree(e);
  }
  // A root of a polynomial of rational coefficients that is rational or a
  // quadratic surd is exact and real: substituting it gives 0 by construction,
  // and the test would only expand the surd's powers to learn so.
  const bool rationalPolynomial = !c.d && RationalPolynomialIn(e, x);
  ExprNode* accepted = CasNewNode(kOpList, 0);
  // Set by a relation not solved for x that is larger than e, and cleared by each solved candidate
  // that is accepted. If such a relation is all that remains, the shorter e = 0 is returned in its
  // place.
  bool onlyLarger = false;
  for (ExprNode* t : CasTakeArgVector(candidates)) {
    if (c.failure) {
      CasFreeTree(t);
      continue;
    }
    // An inequality whose bound holds numbered constants is passed on untested, like the relations
    // not solved for x.
    const bool solved = IsSolvedFor(t, x) && (t->op == kOpEqual || !HoldsConstN(t));
    if (!solved) {
      onlyLarger = CasIsRelation(t) && CasCountNodes(t) > CasCountNodes(e) &&
                   (!CasIsPolynomialIn(CasGetArg(t, 0), x) || CasIsPolynomialIn(e, x));
      CasAppendArg(accepted, t);
      continue;
    }
    // x = x stands for every x. It is taken only while nothing has been accepted, and then ends
    // the loop.
    if (t->op == kOpEqual && CasTreesEqual(CasGetArg(t, 1), x)) {
      if (accepted->argc == 0) {
        CasAppendArg(accepted, t);
        onlyLarger = false;
        for (ExprNode* rest : CasTakeArgVector(candidates)) CasFreeTree(rest);
        break;
      }
      CasFreeTree(t);
      continue;
    }
    // With check 0 nothing is substituted; real mode still removes nonreal values.
    if (!check) {
      if (!CasGetComplexAllowed() && NonReal(CasGetArg(t, 1))) CasFreeTree(t);
      else CasAppendArg(accepted, t), onlyLarger = false;
      continue;
    }
    if (rationalPolynomial && t->op == kOpEqual && CasIsQuadraticSurd(CasGetArg(t, 1), false)) {
      CasAppendArg(accepted, t);
      onlyLarger = false;
      continue;
    }
    switch (TestCandidate(c, t)) {
      case Verdict::kKeep:
        CasAppendArg(accepted, t);
        onlyLarger = false;
        break;
      case Verdict::kStrict:
        // Just <= and >= can earn this verdict, so whatever is not <= must be >=.
        t->op = t->op == kOpLessEqual ? kOpLess : kOpGreater;
        CasAppendArg(accepted, t);
        onlyLarger = false;
        break;
      case Verdict::kDrop:
      case Verdict::kEnd:
        CasFreeTree(t);
        break;
    }
  }
  CasFreeTree(candidates);
  CasFreeTree(c.l);
  CasFreeTree(c.d);
  // The failure replaces the whole list, including candidates accepted before it.
  if (c.failure) {
    CasFreeTree(accepted);
    CasFreeTree(conditions);
    CasFreeTree(e);
    return c.failure;
  }
  if (onlyLarger && accepted->argc == 1) {
    CasFreeTree(accepted);
    CasFreeTree(conditions);
    ExprNode* list = CasNewNode(kOpList, 0);
    CasAppendArg(list, CasMakeBinary(kOpEqual, e, CasMakeZero()));
    return list;
  }
  CasFreeTree(e);
  if (conditions && conditions->op == kOpList && conditions->argc > 0) return ApplyConditions(accepted, conditions, x);
  CasFreeTree(conditions);
  return JoinInequalities(accepted);
}
