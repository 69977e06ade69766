// Trigonometric expansion and collection. Sines and cosines are written with
// exponentials, multiplied out, split and written back: expanding the result
// cancels the imaginary unit. The tangent of tExpand has its own formulas.
#include "cas/calculus/functions/trig_forms.h"

#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/calc_memo.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/rational.h"
#include "cas/calculus/derivatives/num_den.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/calculus/functions/trig_exp.h"
#include "cas/calculus/functions/trig_rewrite_marks.h"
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
#include "cas/core/variables.h"

using trig_rewrite::Changed;
using trig_rewrite::ErrorArgCopy;
using trig_rewrite::IsLeafOrBare;
using trig_rewrite::TouchIfArgChanged;

namespace {

constexpr int kOpSin = 21, kOpCos = 22, kOpTan = 23;
constexpr int kOpSinh = 27, kOpTanh = 29;
// tan(n·u) is expanded only up to this multiple.
constexpr int kMaxTanMultiple = 32767;
// tan of a sum of more terms stays: its expansion has 2^n products.
constexpr int kMaxTanSumTerms = 16;
// Collection runs again on what an earlier round left as a product of
// collected factors; each round at least halves the degree.
constexpr int kMaxCollectRounds = 8;
// Products of at most this many sines and cosines are linearised directly (2^(n-1) terms).
constexpr int kMaxDirectCollectDegree = 6;

bool IsTrigPred(const ExprNode* n) { return CasIsTrigOp(n); }
bool HoldsTrig(const ExprNode* t) { return CasAnyNode(t, IsTrigPred); }
bool IsSinOrCos(const ExprNode* n) { return n && (n->op == kOpSin || n->op == kOpCos) && n->argc == 1; }

bool IsIntegerLeaf(const ExprNode* t) { return t && t->op == kOpInteger; }

// The builders flag every power they leave unsimplified as evaluated, so on
// sums, products and powers the flag says nothing about the user's intent.
bool HeldByFlag(const ExprNode* t) {
  return (t->flags & kNodeEvaluated) && t->op != kOpPower && t->op != kOpProduct && t->op != kOpSum;
}

// No argument 0, one argument that argument, else the simplified sum.
ExprNode* SumOfTerms(ExprNode* sum) {
  if (sum->argc == 0) {
    CasFreeTree(sum);
    return CasMakeZero();
  }
  if (sum->argc == 1) return CasTakeFirstArg(sum);
  return CasSimplifySum(sum);
}

// The node after its arguments were rewritten: evaluated again as a whole.
ExprNode* EvalTouched(ExprNode* t) {
  if (t && t->op > kOpString) t->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  return CasEval(t);
}

// The exponentials of sines and cosines hold the imaginary unit on the way
// even in Real mode (assist-mode arithmetic refuses it there); whether the
// outcome is real is judged at the end.
using ImaginaryAllowed = CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed>;

// sin or cos through exponentials: written with e^(±i·u), multiplied out,
// e^(k·i·x) split into powers of e^(±i·x), written back and expanded.
ExprNode* ThroughExponentials(ExprNode* t, bool expand) {
  t = CasEval(CasSinCosToExpTree(t));
  t = CasExpToTrigMap(CasSplitExpPowers(t));
  t = expand ? CasEvalAndExpand(t) : CasEval(t);
  return CasCombineNode(t);
}

}  // namespace

bool CasIsTrigOp(const ExprNode* n) { return n && (n->op == kOpSin || n->op == kOpCos || n->op == kOpTan); }

bool CasHasTrigFactor(const ExprNode* t) {
  CasDepthGuard guard;
  if (IsLeafOrBare(t)) return false;
  if (t->op == kOpPower && t->argc == 2) {
    if (!IsIntegerLeaf(CasGetArg(t, 1))) return false;
    const ExprNode* base = CasFirst(t);
    return CasIsTrigOp(base) || (base->op == kOpPower && CasHasTrigFactor(base));
  }
  if ((t->op == kOpProduct || t->op == kOpSum) && t->argc >= 2) {
    bool found = false;
    CasForEachArg(t, [&](const ExprNode* a) { found = found || CasIsTrigOp(a) || CasHasTrigFactor(a); });
    return found;
  }
  return false;
}

// --- Protections ---

ExprNode* CasHideComplexInfinity(ExprNode* t) {
  CasDepthGuard guard;
  if (IsLeafOrBare(t) || t->op == kOpHeldValue) return t;
  if (t->op == kOpInfinity) return Changed(CasMakeUnaryPlain(kOpHeldValue, t));
  if (t->op == kOpComplex && t->argc == 2) {
    ExprNode *a, *b;
    CasSplitBinary(t, &a, &b);
    ExprNode* tag = CasMakeUnary(kOpImaginary, b);
    if (CasIsZero(a) || CasIsDecimalZero(a)) {
      CasFreeTree(a);
      return Changed(tag);
    }
    return Changed(CasAdd(a, tag));
  }
  CasMapArgSlots(t, CasHideComplexInfinity);
  TouchIfArgChanged(t);
  return t;
}

ExprNode* CasRestoreComplexInfinity(ExprNode* t) {
  CasDepthGuard guard;
  if (IsLeafOrBare(t)) return t;
  CasMapArgSlots(t, CasRestoreComplexInfinity);
  if (t->op == kOpImaginary && t->argc == 1) return Changed(CasMul(CasTakeFirstArg(t), CasMakeI()));
  if (t->op == kOpHeldValue && t->argc == 1 && CasFirst(t)->op == kOpInfinity) return CasTakeFirstArg(t);
  TouchIfArgChanged(t);
  return t;
}

namespace {

bool IsCircularOrHyperbolic(int op) { return (op >= kOpSin && op <= kOpTan) || (op >= kOpSinh && op <= kOpTanh); }

// In the arguments of the circular and hyperbolic functions, from replaced by to.
ExprNode* SubstituteInTrig(ExprNode* t, const ExprNode* from, const ExprNode* to) {
  CasDepthGuard guard;
  if (IsLeafOrBare(t)) return t;
  if (IsCircularOrHyperbolic(t->op)) {
    if (CasSubstitute(&t, from, to, false)) Changed(t);
    return t;
  }
  CasMapArgSlots(t, [&](ExprNode* a) { return SubstituteInTrig(a, from, to); });
  TouchIfArgChanged(t);
  return t;
}

}  // namespace

ExprNode* CasHidePiInTrig(ExprNode* t, bool* locked) {
  ExprNode* name = CasNameNode("0");
  if (!*locked && CasVarNameFree(name)) {
    if (ExprNode* refused = CasLockVarName(name)) CasFreeTree(refused);
    else *locked = true;
  }
  ExprNode* pi = CasMakePi();
  t = SubstituteInTrig(t, pi, name);
  CasFreeTree(pi);
  CasFreeTree(name);
  return t;
}

ExprNode* CasRestorePiInTrig(ExprNode* t, bool* locked) {
  ExprNode* name = CasNameNode("0");
  ExprNode* pi = CasMakePi();
  t = SubstituteInTrig(t, name, pi);
  CasFreeTree(pi);
  if (*locked) {
    CasUnlockVarName(name);
    *locked = false;
  }
  CasFreeTree(name);
  return t;
}

namespace {

// The name "0" taken out of the table of names in use on every way out of an
// assist-mode rewriting, a raised error's included. By its text, without a name node: the
// error may be the engine's memory running out, and an allocation that raises again while
// the first error unwinds ends the program.
struct PiHidden {
  bool locked = false;
  PiHidden() = default;
  PiHidden(const PiHidden&) = delete;
  PiHidden& operator=(const PiHidden&) = delete;
  ~PiHidden() {
    if (locked) CasVarLockRemove("0");
  }
};

}  // namespace

// --- Tangent formulas ---

ExprNode* CasElementarySymmetric(const ExprNode* node, int start, int degree) {
  if (degree <= 0) return CasMakeOne();
  CasCheckBreak();
  const std::vector<ExprNode*> args = CasArgVector(node);
  ExprNode* sum = CasNewNode(kOpSum, 0);
  for (int m = start; m + degree <= static_cast<int>(args.size()); ++m)
    CasAppendArg(sum, CasMul(CasCopyTree(args[m]), CasElementarySymmetric(node, m + 1, degree - 1)));
  return sum;
}

namespace {

// Odd terms over even terms, each negated when its index mod 4 is 2 or 3.
ExprNode* AlternatingQuotient(std::vector<ExprNode*> terms) {
  ExprNode* num = CasNewNode(kOpSum, 0);
  ExprNode* den = CasNewNode(kOpSum, 0);
  for (size_t i = 0; i < terms.size(); ++i) CasAppendArg(i % 2 ? num : den, terms[i]);
  return CasDiv(SumOfTerms(num), SumOfTerms(den));
}

ExprNode* TanOf(ExprNode* u) { return CasTrigExpandTree(CasMakeUnaryEval(kOpTan, u)); }

}  // namespace

ExprNode* CasTanOfSum(ExprNode* node) {
  if (!node || node->argc != 1 || CasFirst(node)->op != kOpSum) return node;
  if (CasFirst(node)->argc > kMaxTanSumTerms) return node;
  ExprNode* sum = CasTakeFirstArg(node);
  ExprNode* tangents = CasNewNode(kOpSum, 0);
  for (ExprNode* term : CasTakeArgVector(sum)) CasAppendArg(tangents, TanOf(term));
  CasFreeTree(sum);
  std::vector<ExprNode*> terms;
  for (int i = 0; i <= tangents->argc; ++i) {
    ExprNode* e = CasElementarySymmetric(tangents, 0, i);
    if (i % 4 >= 2) e = CasDistributeProduct(CasMakeMinusOne(), e);
    terms.push_back(CasEvalAndExpand(e));
  }
  CasFreeTree(tangents);
  return AlternatingQuotient(std::move(terms));
}

ExprNode* CasTanOfMultiple(ExprNode* node) {
  if (!node || node->argc != 1) return node;
  const ExprNode* u = CasFirst(node);
  if (u->op != kOpProduct || u->argc < 2 || !IsIntegerLeaf(CasFirst(u))) return node;
  BigInt* bound = BigIntFromInt(kMaxTanMultiple);
  const bool small = BigIntCompareMagnitude(CasLeafBigInt(CasFirst(u)), bound) != 1;
  BigIntFree(bound);
  if (!small) return node;
  const int n = BigIntToInt(CasLeafBigInt(CasFirst(u)));
  if (n < 2) return node;
  // The binomial coefficients one from the other: C(n, i+1) = C(n, i)·(n-i)/(i+1).
  std::vector<BigInt*> binomials;
  BigInt* c = BigIntFromInt(1);
  binomials.push_back(BigIntCopy(c));
  for (int i = 0; i < n; ++i) {
    CasCheckBreak();
    c = BigIntDivMod(BigIntMul(c, BigIntFromInt(n - i)), BigIntFromInt(i + 1), nullptr);
    if (BigIntIsSpecial(c)) break;
    binomials.push_back(BigIntCopy(c));
  }
  BigIntFree(c);
  if (static_cast<int>(binomials.size()) != n + 1) {  // past the integer range: left as it is
    for (BigInt* b : binomials) BigIntFree(b);
    return node;
  }
  ExprNode* product = CasTakeFirstArg(node);
  CasRemoveFirstArg(product);
  ExprNode* rest = product->argc == 1 ? CasTakeFirstArg(product) : product;
  ExprNode* t = TanOf(rest);
  std::vector<ExprNode*> terms;
  for (int i = 0; i <= n; ++i) {
    ExprNode* coefficient = CasIntegerFromBigInt(binomials[i]);
    binomials[i] = nullptr;
    if (i % 4 >= 2) coefficient = CasMul(CasMakeMinusOne(), coefficient);
    ExprNode* power = i == 0 ? CasMakeOne() : i == 1 ? CasCopyTree(t) : CasMakePowerNode(CasCopyTree(t), CasIntegerFromInt(i));
    terms.push_back(CasMul(coefficient, power));
  }
  CasFreeTree(t);
  return AlternatingQuotient(std::move(terms));
}

// --- Expansion ---

namespace {

// sin(n·x) and cos(n·x) are expanded directly up to this multiple; the binomial
// coefficients stay within a 32-bit integer.
constexpr int kMaxDirectMultiple = 32;

// n for n·x, x a name and n an integer with 2 ≤ |n| ≤ kMaxDirectMultiple; else 0.
int SmallNameMultiple(const ExprNode* u) {
  if (u->op != kOpProduct || u->argc != 2 || !IsIntegerLeaf(CasFirst(u)) || CasGetArg(u, 1)->op != kOpName) return 0;
  const ExprNode* m = CasFirst(u);
  if (CasCompareIntegerSmall(m, kMaxDirectMultiple) == 1 || CasCompareIntegerSmall(m, -kMaxDirectMultiple) == -1)
    return 0;
  const int n = BigIntToInt(CasLeafBigInt(m));
  return n >= 2 || n <= -2 ? n : 0;
}

// sin(n·x) or cos(n·x) in powers of cos(x) and sin(x), the real or imaginary part of
// (cos x + i·sin x)^n: the terms the round trip through exponentials gives, without it.
ExprNode* MultipleAngle(bool sine, int n, const ExprNode* x) {
  const bool negated = sine && n < 0;
  if (n < 0) n = -n;
  ExprNode* sum = CasNewNode(kOpSum, 0);
  int64_t binomial = 1;  // C(n, k)
  for (int k = 0; k <= n; ++k) {
    if ((k % 2 == 1) == sine) {
      const bool negative = ((k / 2) % 2 == 1) != negated;
      ExprNode* term = CasNewNode(kOpProduct, 0);
      CasAppendArg(term, CasIntegerFromInt(static_cast<int32_t>(negative ? -binomial : binomial)));
      if (n - k > 0)
        CasAppendArg(term, CasMakeBinary(kOpPower, CasMakeUnary(kOpCos, CasCopyTree(x)), CasIntegerFromInt(n - k)));
      if (k > 0) CasAppendArg(term, CasMakeBinary(kOpPower, CasMakeUnary(kOpSin, CasCopyTree(x)), CasIntegerFromInt(k)));
      CasAppendArg(sum, term);
    }
    binomial = binomial * (n - k) / (k + 1);
  }
  return CasEval(sum);
}

}  // namespace

ExprNode* CasTrigExpandTree(ExprNode* t) {
  CasDepthGuard guard;
  CasCheckBreak();
  if (IsLeafOrBare(t)) return t;
  if (IsSinOrCos(t)) {
    ExprNode* u = CasTrigExpandTree(CasEvalAndExpand(CasPopFirstArg(t)));
    if (u && u->op == kOpError) {
      CasFreeTree(t);
      return u;
    }
    if (CasGetAngleUnit() == 1) {
      // The sine or cosine of a bare name has nothing to expand: the round trip through
      // exponentials gives it back as it was.
      if (u->op == kOpName) {
        CasAppendArg(t, u);
        return EvalTouched(t);
      }
      if (int n = SmallNameMultiple(u)) {
        ExprNode* r = MultipleAngle(t->op == kOpSin, n, CasGetArg(u, 1));
        CasFreeTree(u);
        CasFreeTree(t);
        return r;
      }
    }
    CasAppendArg(t, u);
    Changed(t);
    // In degrees or grads the argument came in converted to radians: its
    // integer multiples show again in the user's unit.
    ExprNode* kept = nullptr;
    if (u->op == kOpProduct && CasGetAngleUnit() != 1 && !(u->flags & kNodeNumeric) && CasContainsOp(u, kOpPi)) {
      kept = CasCopyTree(t);
      t = CasConvertTrigAndApprox(t);
    }
    t = ThroughExponentials(t, true);
    if (kept) {
      if (CasFindNode(t, IsSinOrCos)) {
        CasFreeTree(kept);
        t = CasConvertTrigArgs(t);
        CasClearEvaluated(t);
      } else {
        CasFreeTree(t);
        t = ThroughExponentials(kept, false);
      }
    }
    return CasEval(t);
  }
  if (t->op == kOpTan && t->argc == 1) {
    const ExprNode* u = CasFirst(t);
    if (u->op == kOpPower || (u->op == kOpProduct && !IsIntegerLeaf(CasFirst(u)))) {
      CasAppendArg(t, CasEvalAndExpand(CasPopFirstArg(t)));
      u = CasFirst(t);
    }
    if (u->op == kOpSum) return CasTanOfSum(t);
    if (u->op == kOpProduct) return CasTanOfMultiple(t);
    return t;
  }
  if (!HoldsTrig(t)) return t;
  CasMapArgSlots(t, CasTrigExpandTree);
  if (ExprNode* error = ErrorArgCopy(t)) {
    CasFreeTree(t);
    return error;
  }
  return EvalTouched(t);
}

ExprNode* CasTrigExpandTreeAssist(ExprNode* t) {
  CasDepthGuard guard;
  CasCheckBreak();
  if (IsLeafOrBare(t)) return t;
  if (IsSinOrCos(t)) {
    ExprNode* u = CasPopFirstArg(t);
    if (u->op != kOpSum) u = CasEvalAndExpand(u);
    u = CasTrigExpandTreeAssist(u);
    if (u && u->op == kOpError) {
      CasFreeTree(t);
      return u;
    }
    CasAppendArg(t, u);
    Changed(t);
    ImaginaryAllowed imaginary(1);
    t = CasReevalMarkedChecked(CasSinCosToExpExpand(t));
    t = CasExpToTrigMap(CasSplitExpPowers(t));
    // A product holding the rewritten exponentials is multiplied out too:
    // only the expansion cancels the imaginary unit.
    if (t && (t->op == kOpSum || t->op == kOpProduct)) t = CasEvalAndExpand(t);
    return CasEval(t);
  }
  if (t->op == kOpTan && t->argc == 1) {
    const ExprNode* u = CasFirst(t);
    if (u->op == kOpSum) return CasTanOfSum(t);
    if (u->op == kOpProduct) return CasTanOfMultiple(t);
    return t;
  }
  if (!HoldsTrig(t)) return t;
  CasMapArgSlots(t, CasTrigExpandTreeAssist);
  if (ExprNode* error = ErrorArgCopy(t)) {
    CasFreeTree(t);
    return error;
  }
  return Changed(t);
}

ExprNode* CasTExpandCore(ExprNode* t) {
  CasSwitchScope<CasGetExpandMode, CasSetExpandMode> expandMode(2);
  return CasEval(CasRestoreComplexInfinity(CasTrigExpandTree(CasHideComplexInfinity(t))));
}

ExprNode* CasTExpandCoreAssist(ExprNode* t) {
  PiHidden pi;
  t = CasHidePiInTrig(CasHideComplexInfinity(t), &pi.locked);
  t = CasTrigExpandTreeAssist(t);
  return CasRestoreComplexInfinity(CasRestorePiInTrig(t, &pi.locked));
}

// --- Collection ---

namespace {

bool IsNameOrRational(const ExprNode* t) {
  return t->op == kOpName || t->op == kOpInteger || t->op == kOpFraction;
}

// A name or a rational multiple of a name.
bool IsNameMultiple(const ExprNode* u) {
  return u->op == kOpName || (u->op == kOpProduct && u->argc == 2 && IsNameOrRational(CasGetArg(u, 0)) &&
                              IsNameOrRational(CasGetArg(u, 1)));
}

// A factor that the exponential round trip passes through unchanged: a rational, a name, a
// rational power of a name, or e to a name's multiple (real, so no imaginary part joins the
// circular factor's exponentials: the integrals of e^(a·x)·sin(b·x) end in such products).
bool IsPlainCofactor(const ExprNode* a) {
  if (IsNameOrRational(a)) return true;
  if (a->op != kOpPower || a->argc != 2) return false;
  const ExprNode* base = CasFirst(a);
  const ExprNode* m = CasGetArg(a, 1);
  if (base->op == kOpName) return m->op == kOpInteger || m->op == kOpFraction;
  return base->op == kOpE && IsNameMultiple(m);
}

// A product of plain cofactors with one sine or cosine of a name or of a name's multiple:
// written with exponentials, multiplied out and written back it comes back as it was, node
// for node. Checked in radians only, where the argument is not converted.
bool LoneCircularFactor(const ExprNode* t) {
  if (t->op != kOpProduct || t->argc < 2) return false;
  int circular = 0;
  bool plain = true;
  CasForEachArg(t, [&](const ExprNode* a) {
    if (!plain) return;
    if (!IsSinOrCos(a)) {
      plain = IsPlainCofactor(a);
      return;
    }
    plain = IsNameMultiple(CasFirst(a));
    ++circular;
  });
  return plain && circular == 1 && CasGetAngleUnit() == 1;
}

// A name or a rational multiple of one name, by that name: the arguments whose sums and
// differences stay rational multiples of the same name.
const ExprNode* MultipleName(const ExprNode* u) {
  if (u->op == kOpName) return u;
  if (u->op != kOpProduct || u->argc != 2) return nullptr;
  const ExprNode* a = CasGetArg(u, 0);
  const ExprNode* b = CasGetArg(u, 1);
  if (a->op == kOpName && (b->op == kOpInteger || b->op == kOpFraction)) return a;
  if (b->op == kOpName && (a->op == kOpInteger || a->op == kOpFraction)) return b;
  return nullptr;
}

// One sine or cosine of the linearised product: ±sin(u) or ±cos(u).
struct CircularTerm {
  bool sine;
  bool negative;
  ExprNode* arg;
};

// A product of plain cofactors with sines and cosines (non-negative integer powers included)
// of rational multiples of one name, at most kMaxDirectCollectDegree of them: each circular
// factor pushed into the list (powers repeated) and each cofactor copied into cofactors.
bool SplitCircularProduct(const ExprNode* t, std::vector<const ExprNode*>* circular,
                          std::vector<const ExprNode*>* cofactors) {
  const ExprNode* name = nullptr;
  auto circularFactor = [&](const ExprNode* a, int times) {
    const ExprNode* n = MultipleName(CasFirst(a));
    if (!n || (name && !CasTreesEqual(n, name))) return false;
    name = n;
    if (static_cast<int>(circular->size()) + times > kMaxDirectCollectDegree) return false;
    circular->insert(circular->end(), static_cast<size_t>(times), a);
    return true;
  };
  auto factor = [&](const ExprNode* a) {
    if (IsSinOrCos(a)) return circularFactor(a, 1);
    if (a->op == kOpPower && a->argc == 2 && IsSinOrCos(CasFirst(a)) && IsIntegerLeaf(CasGetArg(a, 1))) {
      const ExprNode* m = CasGetArg(a, 1);
      if (CasCompareIntegerSmall(m, 0) != 1 || CasCompareIntegerSmall(m, kMaxDirectCollectDegree) == 1) return false;
      int times = 1;
      while (CasCompareIntegerSmall(m, times) == 1) ++times;
      return circularFactor(CasFirst(a), times);
    }
    if (!IsPlainCofactor(a)) return false;
    cofactors->push_back(a);
    return true;
  };
  bool ok = true;
  if (t->op == kOpProduct) {
    CasForEachArg(t, [&](const ExprNode* a) { ok = ok && factor(a); });
  } else {
    ok = factor(t);
  }
  return ok && circular->size() >= 2;
}

// The product written as a sum of sines and cosines of the sums and differences of its
// arguments (sin a·cos b = (sin(a+b) + sin(a−b))/2 and its like), the cofactors multiplied
// in and the whole expanded: the terms the exponential route gives, without the detour
// through e^(i·k·x) and the imaginary unit that only the expansion cancels.
ExprNode* LinearisedProduct(const std::vector<const ExprNode*>& circular,
                            const std::vector<const ExprNode*>& cofactors) {
  std::vector<CircularTerm> terms{{circular[0]->op == kOpSin, false, CasCopyTree(CasFirst(circular[0]))}};
  for (size_t k = 1; k < circular.size(); ++k) {
    const bool sine = circular[k]->op == kOpSin;
    const ExprNode* b = CasFirst(circular[k]);
    std::vector<CircularTerm> next;
    for (CircularTerm& term : terms) {
      ExprNode* sum = CasAdd(CasCopyTree(term.arg), CasCopyTree(b));
      ExprNode* difference = CasSub(term.arg, CasCopyTree(b));
      if (!term.sine && !sine) {  // cos a·cos b = (cos(a−b) + cos(a+b))/2
        next.push_back({false, term.negative, difference});
        next.push_back({false, term.negative, sum});
      } else if (term.sine && sine) {  // sin a·sin b = (cos(a−b) − cos(a+b))/2
        next.push_back({false, term.negative, difference});
        next.push_back({false, !term.negative, sum});
      } else if (term.sine) {  // sin a·cos b = (sin(a+b) + sin(a−b))/2
        next.push_back({true, term.negative, sum});
        next.push_back({true, term.negative, difference});
      } else {  // cos a·sin b = (sin(a+b) − sin(a−b))/2
        next.push_back({true, term.negative, sum});
        next.push_back({true, !term.negative, difference});
      }
    }
    terms.swap(next);
  }
  ExprNode* sum = CasNewNode(kOpSum, 0);
  for (CircularTerm& term : terms) {
    ExprNode* f = CasMakeUnary(term.sine ? kOpSin : kOpCos, term.arg);
    CasAppendArg(sum, term.negative ? CasMakeBinary(kOpProduct, CasMakeMinusOne(), f) : f);
  }
  ExprNode* product = CasNewNode(kOpProduct, 0);
  for (const ExprNode* c : cofactors) CasAppendArg(product, CasCopyTree(c));
  CasAppendArg(product, CasMakeFraction(1, static_cast<int16_t>(1 << (circular.size() - 1))));
  CasAppendArg(product, sum);
  return CasEvalAndExpand(product);
}

}  // namespace

ExprNode* CasTCollectNode(ExprNode* t) {
  if (!t || (t->op != kOpProduct && t->op != kOpPower)) return t;
  // Integrals of circular functions collect every such term of their answer.
  if (LoneCircularFactor(t)) return t;
  CasCheckBreak();
  if (CasGetAngleUnit() == 1) {
    std::vector<const ExprNode*> circular, cofactors;
    if (SplitCircularProduct(t, &circular, &cofactors)) {
      ExprNode* r = LinearisedProduct(circular, cofactors);
      CasFreeTree(t);
      return r;
    }
  }
  ExprNode* kept = CasGetComplexAllowed() ? nullptr : CasCopyTree(t);
  ImaginaryAllowed imaginary(1);
  t = CasReevalMarkedChecked(CasSinCosToExpExpand(t));
  t = CasEval(CasExpandExpProducts(t));
  t = CasExpToTrigMap(t);
  // A product whose factors hold the rewritten exponentials is multiplied out
  // too: only the expansion cancels the imaginary unit.
  if (t && (t->op == kOpSum || t->op == kOpProduct)) t = CasEvalAndExpand(t);
  else t = CasReevalMarkedChecked(t);
  if (!kept) return t;
  const bool nonReal = CasFindNode(t, [](const ExprNode* n) { return n->op == kOpComplex || n->op == kOpImaginary; });
  if (nonReal) {
    CasFreeTree(t);
    return kept;
  }
  CasFreeTree(kept);
  return t;
}

namespace {

// Collects a numerator or denominator that holds a trigonometric factor.
ExprNode* CollectPart(ExprNode* x, bool plain) {
  if (!CasHasTrigFactor(x)) {
    CasMapArgs(&x, plain ? CasTCollectWalkPlain : CasTCollectWalk);
    return x;
  }
  if (!plain) x = CasEvalAndExpand(x);
  CasMapArgs(&x, plain ? CasTCollectWalkPlain : CasTCollectWalk);
  return CasTCollectNode(x);
}

ExprNode* CollectProduct(ExprNode* t, bool plain) {
  if (!plain) {
    CasMapArgSlots(t, CasCombineTree);
    t = CasCombineNode(CasSimplifyProduct(Changed(t)));
  }
  ExprNode *num, *den;
  CasSplitNumDen(t, &num, &den);
  num = CollectPart(num, plain);
  den = CollectPart(den, plain);
  return CasDiv(num, den);
}

ExprNode* CollectPower(ExprNode* t, bool plain) {
  ExprNode* m = CasGetArg(t, 1);
  const bool negative = CasHasNegativeSign(m);
  if (negative) CasSetArgAt(t, 1, CasMul(CasMakeMinusOne(), m));
  if (CasIsTrigOp(CasFirst(t))) {
    t = CasTCollectNode(t);
  } else if (CasCompareIntegerSmall(CasGetArg(t, 1), 5) == -1 && (plain || !HeldByFlag(CasFirst(t)))) {
    t = CasEvalAndExpand(Changed(t));
    CasMapArgs(&t, plain ? CasTCollectWalkPlain : CasTCollectWalk);
    if (t && t->op == kOpPower && t->argc == 2 && CasIsTrigOp(CasFirst(t))) t = CasTCollectNode(t);
  }
  return negative ? CasPow(t, CasMakeMinusOne()) : t;
}

bool IsIntegerPower(const ExprNode* t) { return t->op == kOpPower && t->argc == 2 && IsIntegerLeaf(CasGetArg(t, 1)); }

// A product of two or more sines and cosines (powers included), or such a
// power, anywhere in t: what one round of collection can leave behind.
bool HasTrigProduct(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) {
    if (n->op == kOpPower && n->argc == 2 && IsSinOrCos(CasFirst(n))) {
      const ExprNode* m = CasGetArg(n, 1);
      return IsIntegerLeaf(m) && CasCompareIntegerSmall(m, 1) == 1;
    }
    if (n->op != kOpProduct) return false;
    int count = 0;
    CasForEachArg(n, [&](const ExprNode* a) {
      if (IsSinOrCos(a) || (a->op == kOpPower && IsSinOrCos(CasFirst(a)) && !CasHasNegativeSign(CasGetArg(a, 1))))
        ++count;
    });
    return count >= 2;
  });
}

// A term that collection leaves as it is: free of circular functions, one sine or cosine
// of a name's multiple, or such a factor among plain cofactors.
bool InertTerm(const ExprNode* t) {
  if (!HoldsTrig(t)) return true;
  if (IsSinOrCos(t)) return IsNameMultiple(CasFirst(t)) && CasGetAngleUnit() == 1;
  return LoneCircularFactor(t);
}

// A combined tree that the walk and the combination after it would give back as it is: an
// inert term, a sum of inert terms, or ±1/n times such a sum (the integrals of
// e^(a·x)·sin(b·x) answer so). Another factor before a sum is multiplied out by the walk
// and stays so: 3·(x·sin(x)+cos(x)) collects to 3·x·sin(x)+3·cos(x).
bool NothingToCollect(const ExprNode* t) {
  auto inertSum = [](const ExprNode* s) {
    bool inert = s->op == kOpSum;
    CasForEachArg(s, [&](const ExprNode* a) { inert = inert && InertTerm(a); });
    return inert;
  };
  if (InertTerm(t) || inertSum(t)) return true;
  if (t->op != kOpProduct || t->argc != 2 || CasFirst(t)->op != kOpFraction) return false;
  const ExprNode* numerator = CasFirst(CasFirst(t));
  return (CasIsOne(numerator) || CasIsMinusOne(numerator)) && inertSum(CasGetArg(t, 1));
}

ExprNode* CollectTree(ExprNode* x, bool plain) {
  ExprNode* p = CasTanToSinCos(CasHideComplexInfinity(x));
  if (HoldsTrig(p)) {
    p = CasCombineTree(p);
    if (!plain && p && NothingToCollect(p)) return CasEval(CasRestoreComplexInfinity(p));
  }
  ExprNode* q = plain ? CasTCollectWalkPlain(p) : CasTCollectWalk(p);
  if (HoldsTrig(q)) q = CasCombineTree(q);
  // Factors collected one by one can multiply into a new product of cosines
  // (sin²·cos² becomes (1 - cos 2x)·(1 + cos 2x)/4): collected again.
  for (int round = 1; round < kMaxCollectRounds && q && q->op != kOpError && HasTrigProduct(q); ++round) {
    ExprNode* before = CasCopyTree(q);
    q = CasEval(q);
    q = plain ? CasTCollectWalkPlain(CasEvalAndExpand(q)) : CasTCollectWalk(CasEvalAndExpand(q));
    if (HoldsTrig(q)) q = CasCombineTree(q);
    const bool same = CasCountNodes(q) == CasCountNodes(before) && HasTrigProduct(q);
    CasFreeTree(before);
    if (same) break;
  }
  return CasEval(CasRestoreComplexInfinity(q));
}

}  // namespace

ExprNode* CasTCollectWalk(ExprNode* t) {
  CasDepthGuard guard;
  CasCheckBreak();
  if (IsLeafOrBare(t)) return t;
  if (CasTCollectRunning() && HeldByFlag(t)) return t;
  CasMapArgs(&t, CasTCollectWalk);
  if (!t || IsLeafOrBare(t) || !CasHasTrigFactor(t)) return t;
  if (t->op == kOpSum) return CasSimplifySum(Changed(t));
  if (LoneCircularFactor(t)) return t;
  if (t->op == kOpProduct) return CollectProduct(t, false);
  if (IsIntegerPower(t)) return CollectPower(t, false);
  return t;
}

ExprNode* CasTCollectWalkPlain(ExprNode* t) {
  CasDepthGuard guard;
  CasCheckBreak();
  if (IsLeafOrBare(t)) return t;
  if (CasHasTrigFactor(t)) {
    if (t->op == kOpSum) {
      CasMapArgs(&t, CasTCollectWalkPlain);
      return CasSimplifySum(Changed(t));
    }
    if (t->op == kOpProduct) return CollectProduct(t, true);
    if (IsIntegerPower(t)) return CollectPower(t, true);
  }
  CasMapArgs(&t, CasTCollectWalkPlain);
  return t;
}

ExprNode* CasTCollectTree(ExprNode* t) {
  // The integrator collects the same leftover on several of its routes and again in its
  // answer: each tree is collected once per calculation.
  return CasMemoTree(CasMemoStep::kTrigCollect, t, [](ExprNode* u) { return CollectTree(u, false); });
}

void CasTCollectKnown(const ExprNode* collected) {
  // Not so a quotient of sums of sines and cosines, whose factors a second collection
  // scales again, nor a tree with complex numbers, whose second collection can fail. A
  // tree without them costs its collection little more than the memo's asking.
  if (!collected || !HoldsTrig(collected) || CasFindNode(collected, [](const ExprNode* n) {
        if (n->op == kOpError || n->op == kOpComplex || n->op == kOpImaginary) return true;
        if (n->op != kOpPower || n->argc != 2) return false;
        const ExprNode* e = CasGetArg(n, 1);
        if (e->op == kOpProduct && e->argc > 0) e = CasFirst(e);
        return CasIsNumber(e) && CasIsNegativeNumber(e);
      }))
    return;
  CasMemoQuery memo;
  ExprNode* known = nullptr;
  if (CasMemoFindTree(CasMemoStep::kTrigCollect, collected, &memo, &known)) {
    CasFreeTree(known);
    return;
  }
  CasMemoKeepTree(memo, collected);
}

ExprNode* CasTCollectTreePlain(ExprNode* t) { return CollectTree(t, true); }

ExprNode* CasTCollectTreeAssist(ExprNode* t) {
  PiHidden pi;
  ExprNode* p = CasTanToSinCos(CasHidePiInTrig(CasHideComplexInfinity(t), &pi.locked));
  if (HoldsTrig(p)) p = CasCombineTree(p);
  ExprNode* q = CasTCollectWalk(p);
  if (CasGetAssistMode() == 1) q = CasEval(CasEvalAndExpand(q));
  return CasRestoreComplexInfinity(CasRestorePiInTrig(q, &pi.locked));
}

// --- The commands ---

ExprNode* CasTExpand(ExprNode* node) {
  if (CasTrigCommandFrame(&node)) return node;
  ExprNode* x = CasTakeFirstArg(node);
  // In Real mode an expansion that is not real leaves the argument as it was.
  ExprNode* kept = CasGetComplexAllowed() ? nullptr : CasCopyTree(x);
  ExprNode* r = CasGetAssistMode() ? CasTExpandCoreAssist(x) : CasTExpandCore(x);
  if (!kept) return r;
  if (CasHasNonRealPart(r)) {
    CasFreeTree(r);
    return kept;
  }
  CasFreeTree(kept);
  return r;
}

ExprNode* CasTCollect(ExprNode* node) {
  if (CasTrigCommandFrame(&node)) return node;
  ExprNode* x = CasTakeFirstArg(node);
  CasSwitchScope<CasTCollectRunning, CasSetTCollectRunning> running(true);
  return CasGetAssistMode() ? CasTCollectTreeAssist(x) : CasTCollectTree(x);
}
