/*
 * Computes Laplace transforms by matching an expression against rules, one term at a time.
 * CasLaplace checks the arguments, works in a positive temporary name instead of the user's s,
 * rewrites hyperbolic functions as exponentials and expands. CasLaplaceCore then splits sums, and
 * CasLaplaceTerm removes factors free of t and picks a rule by the op of what remains; the
 * product, power and delta rules call CasLaplaceCore again on simpler input. A rule that does not
 * apply returns an unevaluated laplace node, which CasLaplace turns into an integral at the end.
 * The rules consume the expression and borrow t and s.
 */
#include "cas/calculus/transforms/laplace.h"

#include <cstring>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/rational.h"
#include "cas/calculus/derivatives/delta_heaviside.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/calculus/derivatives/num_den.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/calculus/functions/trig_exp.h"
#include "cas/calculus/functions/trig_forms.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/calculus/transforms/transform_shared.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/variables.h"

namespace {

constexpr int kOpLaplace = 219, kOpGamma = 243, kOpArcTan = 26;

using integ::Holds;

// The coefficients of a linear argument, released on every way out.
struct Linear {
  // Both trees belong to this object, so a rule that builds them into a result must copy them
  // first.
  ExprNode* a = nullptr;
  ExprNode* b = nullptr;
  bool ok = false;
  Linear(const ExprNode* u, const ExprNode* t) { ok = CasLinearCoeffs(u, t, &a, &b) == 1; }
  ~Linear() {
    if (a) CasFreeTree(a);
    if (b) CasFreeTree(b);
  }
  // A copied object would free the same two trees twice.
  Linear(const Linear&) = delete;
  Linear& operator=(const Linear&) = delete;
};

ExprNode* Copy(const ExprNode* t) { return CasCopyTree(t); }

// "Lp" held in the table of names in use for the command.
struct LpHold {
  ExprNode* name;
  ExprNode* refused = nullptr;
  // A null result means the name was entered in the table. Otherwise the returned tree has to be
  // freed here and the name must not be unlocked, which is why the destructor has two branches.
  LpHold() : name(CasNameNode("Lp")) { refused = CasLockVarName(name); }
  ~LpHold() {
    if (refused) {
      CasFreeTree(refused);
      CasFreeTree(name);
    } else {
      CasUnlockAndFree(name);
    }
  }
  LpHold(const LpHold&) = delete;
  LpHold& operator=(const LpHold&) = delete;
};

// Children are converted before their parent, so an inner laplace is already an integral when the
// outer one is copied. The root has no parent slot to be written to; CasLaplace converts it
// separately.
void ConvertInside(ExprNode* t) {
  if (t->op <= kOpFraction) return;
  for (int k = 0; k < t->argc; ++k) {
    ExprNode* arg = CasGetArg(t, k);
    ConvertInside(arg);
    if (arg->op == kOpLaplace) CasSetArgAt(t, k, CasLaplaceToIntegral(arg));
  }
}

ExprNode* HypToExpWalk(ExprNode* t, bool* changed) {
  if (t->op <= kOpFraction) return t;
  for (int k = 0; k < t->argc; ++k) CasSetArgAt(t, k, HypToExpWalk(CasGetArg(t, k), changed));
  if (t->op == integ::kSinh || t->op == integ::kCosh) {
    // A fresh flag for each node, merged with "or", so a node that is not rewritten cannot clear
    // what an earlier one reported.
    bool here = false;
    t = CasTrigToExpNode(t, true, true, &here);
    *changed = *changed || here;
  }
  return t;
}

}  // namespace

ExprNode* CasLaplaceUneval(ExprNode* f, const ExprNode* t, const ExprNode* s) {
  ExprNode* n = CasNewNode(kOpLaplace, 0);
  CasAppendArg(n, f);
  CasAppendArg(n, Copy(t));
  CasAppendArg(n, Copy(s));
  return n;
}

ExprNode* CasHypToExp(ExprNode* tree) {
  bool changed = false;
  tree = HypToExpWalk(tree, &changed);
  return changed ? CasReevalMarkedChecked(tree) : tree;
}

ExprNode* CasLaplaceToIntegral(ExprNode* node) {
  if (node->op != kOpLaplace || node->argc != 3) return node;
  // Ops 93 to 95 are the primes y', y'' and y'''. A node holding one stays a laplace node.
  if (CasAnyNode(node, [](const ExprNode* n) { return n->op >= 93 && n->op <= 95; })) return node;
  ExprNode* f = CasEquationToDifference(CasCopyTree(CasGetArg(node, 0)));
  ExprNode* t = CasCopyTree(CasGetArg(node, 1));
  ExprNode* s = CasCopyTree(CasGetArg(node, 2));
  CasFreeTree(node);
  // The exponent is −s·t, so ln(t) becomes the integral of e^(−s·t)·ln(t). It takes a copy of t
  // because the original becomes the integration variable below.
  ExprNode* exponent = CasDistributeProduct(CasIntegerFromShort(-1), CasMul(s, CasCopyTree(t)));
  ExprNode* integrand = CasMul(CasPow(CasNewNode(kOpE, 0), exponent), f);
  ExprNode* integral = CasNewNode(kOpIntegral, 0);
  CasAppendArg(integral, integrand);
  CasAppendArg(integral, t);
  CasAppendArg(integral, CasMakeZero());
  CasAppendArg(integral, CasMakePlusInfinity());
  integral->flags = static_cast<uint8_t>((integral->flags | kNodeEvaluated) & ~kNodeChanged);
  return integral;
}

ExprNode* CasLaplaceCore(ExprNode* f, const ExprNode* t, const ExprNode* s) {
  // Expansion comes first so that (t + 1)·e^t arrives as a sum of two products, each of which has
  // a rule.
  f = CasEvalAndExpand(f);
  if (f->op == kOpSum) return CasLaplaceSumTerms(f, t, s);
  return CasLaplaceTerm(f, t, s);
}

ExprNode* CasLaplaceSumTerms(ExprNode* sum, const ExprNode* t, const ExprNode* s) {
  // Terms go back through CasLaplaceCore, not straight to CasLaplaceTerm, so a term that expands
  // into a sum is split again. The call consumes the old term and its result refills the slot.
  for (int k = 0; k < sum->argc; ++k) CasSetArgAt(sum, k, CasLaplaceCore(CasGetArg(sum, k), t, s));
  return CasSimplifySum(sum);
}

ExprNode* CasLaplaceTerm(ExprNode* term, const ExprNode* t, const ExprNode* s) {
  CasCheckBreak();
  // The recursive rules pass through here again, so each term they reach is charged and can be
  // interrupted.
  CasChargeIntegrationStep();
  ExprNode* c = nullptr;
  ExprNode* g = nullptr;
  // For 3·sin(2·t), c is 3 and g is sin(2·t); the sine rule gives 2/(4 + s²) and the product below
  // 6/(4 + s²). A side that received no factor is null and stands for 1.
  CasSplitFactorsBy(term, t, &c, &g, CasFactorDependsOn);
  if (!c) c = CasMakeOne();
  if (!g) g = CasMakeOne();
  const bool scaled = !CasIsOne(c);
  if (scaled) {
    c = CasEval(c);
    g = CasEval(g);
  }
  bool done = false;
  // Tried before the switch because the product rule takes only positive powers of t and would
  // leave sin(a·t)/t without a rule. When it does not match, it hands g back unchanged.
  ExprNode* r = CasLaplaceSinOverT(g, t, s, &done);
  if (!done) {
    g = r;
    switch (g->op) {
      case kOpProduct: r = CasLaplaceProduct(g, t, s); break;
      case kOpPower: r = CasLaplacePower(g, t, s); break;
      case integ::kSin: r = CasLaplaceSin(g, t, s); break;
      case integ::kCos: r = CasLaplaceCos(g, t, s); break;
      case integ::kHeaviside: r = CasLaplaceHeaviside(g, t, s); break;
      case integ::kDelta: r = CasLaplaceDelta(g, t, s); break;
      default:
        r = CasIsPolynomialInVar(g, t) ? CasLaplacePolynomial(g, t, s) : CasLaplaceUneval(g, t, s);
    }
  }
  if (scaled) return CasMul(c, r);
  CasFreeTree(c);
  return r;
}

ExprNode* CasLaplaceSinOverT(ExprNode* g, const ExprNode* t, const ExprNode* s, bool* done) {
  *done = false;
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  // The split works on a copy, so g is still whole if the pattern fails. A match needs the
  // argument a·t with no constant part: sin(3·t)/t gives arctan(3/s).
  CasSplitNumDen(CasCopyTree(g), &num, &den);
  bool ok = num && den && num->op == integ::kSin && CasTreesEqual(den, t);
  ExprNode* a = nullptr;
  if (ok) {
    Linear u(CasFirst(num), t);
    ok = u.ok && CasIsZero(u.b);
    // Copied out because u frees its coefficients at the end of this block.
    if (ok) a = CasCopyTree(u.a);
  }
  if (num) CasFreeTree(num);
  if (den) CasFreeTree(den);
  if (!ok) return g;
  CasFreeTree(g);
  *done = true;
  return CasMakeUnary(kOpArcTan, CasDiv(a, CasCopyTree(s)));
}

namespace {

// (a·cos b + s·sin b)/(a² + s²) for sin, (s·cos b − a·sin b)/(a² + s²) for cos.
ExprNode* SinCosImage(ExprNode* g, const ExprNode* t, const ExprNode* s, bool sine) {
  Linear u(CasFirst(g), t);
  if (!u.ok) return CasLaplaceUneval(g, t, s);
  CasFreeTree(g);
  // Evaluated at once, so b = 0 gives cos b = 1 and sin b = 0. Then sin(2·t) reduces to 2/(4 + s²)
  // and cos(2·t) to s/(4 + s²).
  ExprNode* cosb = CasMakeUnaryEval(integ::kCos, Copy(u.b));
  ExprNode* sinb = CasMakeUnaryEval(integ::kSin, Copy(u.b));
  ExprNode* den = CasAdd(CasPow(Copy(u.a), CasIntegerFromShort(2)), CasPow(Copy(s), CasIntegerFromShort(2)));
  ExprNode* num = sine ? CasAdd(CasMul(cosb, Copy(u.a)), CasMul(Copy(s), sinb))
                       : CasSub(CasMul(Copy(s), cosb), CasMul(Copy(u.a), sinb));
  return CasDiv(num, den);
}

// e^(b·s/a), evaluated.
ExprNode* ShiftExp(const ExprNode* a, const ExprNode* b, const ExprNode* s) {
  // The argument a·t + b vanishes at t0 = −b/a, and this is e^(−t0·s): a = 1 and b = −3 give
  // e^(−3·s).
  return CasEval(CasPow(CasNewNode(kOpE, 0), CasDiv(CasMul(Copy(b), Copy(s)), Copy(a))));
}

}  // namespace

ExprNode* CasLaplaceSin(ExprNode* g, const ExprNode* t, const ExprNode* s) { return SinCosImage(g, t, s, true); }

ExprNode* CasLaplaceCos(ExprNode* g, const ExprNode* t, const ExprNode* s) { return SinCosImage(g, t, s, false); }

ExprNode* CasLaplaceHeaviside(ExprNode* g, const ExprNode* t, const ExprNode* s) {
  Linear u(CasFirst(g), t);
  if (!u.ok) return CasLaplaceUneval(g, t, s);
  // The transform sees only t ≥ 0, so the result depends on which side of 0 the switching point
  // −b/a lies and on which side of it the step is 1. Both signs must be known; otherwise no case
  // below applies.
  const bool aPos = CasIsKnownPositive(u.a), aNeg = CasIsKnownNegative(u.a);
  const bool bZero = CasIsZero(u.b), bPos = CasIsKnownPositive(u.b), bNeg = CasIsKnownNegative(u.b);
  ExprNode* r = nullptr;
  if (aPos && (bPos || bZero)) {
    // The step is 1 on the whole half-line, as for H(t + 2).
    r = CasDiv(CasMakeOne(), Copy(s));
  } else if (aNeg && (bNeg || bZero)) {
    // The step is 0 for every t > 0, as for H(−t − 2).
    r = CasMakeZero();
  } else if (aPos && bNeg) {
    // Switched on late: H(t − 3) gives e^(−3·s)/s.
    r = CasDiv(ShiftExp(u.a, u.b, s), Copy(s));
  } else if (aNeg && bPos) {
    // Switched off late: H(3 − t) is 1 up to t = 3 and gives (1 − e^(−3·s))/s.
    r = CasDiv(CasSub(CasMakeOne(), ShiftExp(u.a, u.b, s)), Copy(s));
  }
  if (!r) return CasLaplaceUneval(g, t, s);
  CasFreeTree(g);
  return r;
}

ExprNode* CasLaplaceDelta(ExprNode* g, const ExprNode* t, const ExprNode* s) {
  ExprNode* order = CasDeltaTakeOrder(&g);
  if (!order) order = CasMakeZero();
  Linear u(CasFirst(g), t);
  // A plain delta with a nonlinear argument is rewritten as deltas with linear ones. Requiring
  // linear arguments and a changed tree keeps the call to CasLaplaceCore from recurring on the
  // same input.
  if (!u.ok && CasIsZero(order) && !CasAllDeltaArgsLinear(g, t)) {
    ExprNode* rewritten = CasDeltaOfPolynomial(CasCopyTree(g), t);
    if (rewritten && CasAllDeltaArgsLinear(rewritten, t) && !CasTreesEqual(rewritten, g)) {
      CasFreeTree(g);
      CasFreeTree(order);
      return CasLaplaceCore(rewritten, t, s);
    }
    if (rewritten) CasFreeTree(rewritten);
  }
  const bool aPos = u.ok && CasIsKnownPositive(u.a), aNeg = u.ok && CasIsKnownNegative(u.a);
  const bool bZero = u.ok && CasIsZero(u.b);
  const bool bPos = u.ok && CasIsKnownPositive(u.b), bNeg = u.ok && CasIsKnownNegative(u.b);
  // The order was taken off g above and must be put back, or the unevaluated node would lose it.
  if (!(aPos || aNeg) || !(bZero || bPos || bNeg)) return CasLaplaceUneval(CasDeltaPutOrder(g, nullptr, order), t, s);
  CasFreeTree(g);
  // Equal signs of a and b put −b/a below 0. With b = 0 the impulse sits at 0 and counts in full.
  if (!bZero && aPos == bPos) {  // the impulse lies before 0
    CasFreeTree(order);
    return CasMakeZero();
  }
  // Scaling the argument by a divides the image by a^order·|a|: delta(2·t − 6) gives e^(−3·s)/2,
  // and its first derivative s·e^(−3·s)/4. The order is copied because the next line consumes it.
  ExprNode* weight = CasMul(CasPow(Copy(u.a), Copy(order)), CasMakeUnaryEval(integ::kAbs, Copy(u.a)));
  ExprNode* image = CasDiv(CasPow(Copy(s), order), weight);
  return CasMul(ShiftExp(u.a, u.b, s), image);
}

ExprNode* CasExtractExpShift(ExprNode* factor, const ExprNode* v, ExprNode** shift, int op) {
  *shift = nullptr;
  if (factor->op != kOpPower || CasFirst(factor)->op != kOpE) return factor;
  Linear u(CasGetArg(factor, 1), v);
  if (!u.ok) return factor;
  // In the inverse transform a negative coefficient is a delay, and a positive one would be an
  // advance, so that factor is left alone.
  if (op != kOpLaplace && !CasIsKnownNegative(u.a)) return factor;
  *shift = Copy(u.a);
  CasFreeTree(factor);
  return CasIsZero(u.b) ? CasMakeOne() : CasPow(CasNewNode(kOpE, 0), Copy(u.b));
}

ExprNode* CasSumExpShifts(ExprNode** expression, const ExprNode* v, int op) {
  ExprNode* total = CasMakeZero();
  auto shift = [&](ExprNode* factor) -> ExprNode* {
    ExprNode* a = nullptr;
    factor = CasExtractExpShift(factor, v, &a, op);
    if (a) total = CasAdd(total, a);
    return factor;
  };
  ExprNode* e = *expression;
  if (e->op == kOpProduct) {
    for (int k = 0; k < e->argc; ++k) CasSetArgAt(e, k, shift(CasGetArg(e, k)));
  } else {
    e = shift(e);
  }
  *expression = e;
  // Evaluated so that callers can test the total against zero: e^(2·t)·e^(−t) gives 1.
  return CasEval(total);
}

namespace {

// H(s − A) from the transform of rest; a variable that is no name cannot be
// shifted and the term stays.
ExprNode* ShiftedTransform(ExprNode* rest, ExprNode* original, ExprNode* A, const ExprNode* t, const ExprNode* s) {
  if (s->op != kOpName) {
    CasFreeTree(rest);
    CasFreeTree(A);
    return CasLaplaceUneval(original, t, s);
  }
  CasFreeTree(original);
  // Rest is evaluated first because taking out the shifts left factors of 1 in it. Then s − A
  // replaces s: for e^(2·t)·sin(t), 1/(1 + s²) becomes 1/(1 + (s − 2)²).
  ExprNode* h = CasLaplaceCore(CasEval(rest), t, s);
  ExprNode* shifted = CasSub(Copy(s), A);
  CasSubstituteReeval2(&h, s, shifted);
  CasFreeTree(shifted);
  return h;
}

}  // namespace

ExprNode* CasLaplacePower(ExprNode* g, const ExprNode* t, const ExprNode* s) {
  // CasSumExpShifts changes g, and ShiftedTransform needs the untouched term when it cannot shift.
  ExprNode* original = CasCopyTree(g);
  ExprNode* A = CasSumExpShifts(&g, t, kOpLaplace);
  if (!CasIsZero(A)) return ShiftedTransform(g, original, A, t, s);
  CasFreeTree(A);
  CasFreeTree(original);
  if (g->op == kOpPower && CasTreesEqual(CasFirst(g), t)) {
    // The integral of t^p converges at 0 only for p + 1 > 0: t^(−1/2) passes with 1/2, while
    // t^(−1) gives 0 and stays unevaluated.
    ExprNode* p = CasEval(CasAdd(CasCopyTree(CasGetArg(g, 1)), CasMakeOne()));
    const bool positive = CasIsKnownPositive(p);
    CasFreeTree(p);
    if (positive) return CasLaplacePolynomial(g, t, s);
  }
  return CasLaplaceUneval(g, t, s);
}

ExprNode* CasLaplacePolynomial(ExprNode* g, const ExprNode* t, const ExprNode* s) {
  (void)t;
  // This becomes the exponent of t plus one, so that t^n maps to gamma(n + 1)/s^(n + 1): t^3 gives
  // p = 4 and 6/s^4. A number counts as t^0 and its value is not used, so the caller must already
  // have moved it into the constant factor.
  ExprNode* p;
  if (g->op == kOpPower)
    p = CasEval(CasAdd(CasCopyTree(CasGetArg(g, 1)), CasMakeOne()));
  else if (g->op == kOpName)
    p = CasIntegerFromShort(2);
  else if (g->flags & kNodeNumeric)
    p = CasMakeOne();
  else
    p = CasCopyTree(g);
  CasFreeTree(g);
  ExprNode* gamma = CasMakeUnaryEval(kOpGamma, CasCopyTree(p));
  return CasDiv(gamma, CasPow(Copy(s), p));
}

ExprNode* CasLaplaceProduct(ExprNode* g, const ExprNode* t, const ExprNode* s) {
  // The power of t among the factors: integer exponents only, so negative and
  // fractional powers stay with the rest.
  int k = 0;
  ExprNode* rest = CasNewNode(kOpProduct, 0);
  for (int j = 0; j < g->argc; ++j) {
    const ExprNode* f = CasGetArg(g, j);
    int e = 0;
    if (CasTreesEqual(f, t)) {
      e = 1;
    } else if (f->op == kOpPower && CasTreesEqual(CasFirst(f), t) && integ::SmallInteger(CasGetArg(f, 1), &e) && e > 0) {
    } else {
      e = 0;
    }
    // The bound keeps k within the 16-bit integer built below; a power that would exceed it stays
    // in rest.
    if (e > 0 && k + e <= 32767) {
      k += e;
    } else {
      CasAppendArg(rest, CasCopyTree(f));
    }
  }
  // Uses the rule that t^k·h transforms to (−1)^k times the k-th derivative of H by s, which
  // requires s to be a name.
  if (k > 0) {
    if (s->op != kOpName) {
      CasFreeTree(rest);
      return CasLaplaceUneval(g, t, s);
    }
    CasFreeTree(g);
    ExprNode* h = rest->argc == 0 ? (CasFreeTree(rest), CasMakeOne()) : CasSimplifyProduct(rest);
    ExprNode* F = CasLaplaceCore(h, t, s);
    ExprNode* r;
    // With H unresolved, the derivative is left as a node of order k, marked evaluated, and only
    // the sign is applied.
    if (F->op == kOpIntegral || CasContainsOp(F, kOpLaplace)) {
      r = CasNewNode(kOpDiff, 0);
      CasAppendArg(r, F);
      CasAppendArg(r, Copy(s));
      CasAppendArg(r, CasIntegerFromShort(static_cast<int16_t>(k)));
      r->flags |= kNodeEvaluated;
      if (k % 2) r = CasDistributeProduct(CasIntegerFromShort(-1), r);
      return r;
    }
    r = F;
    // For t·sin(t), H = 1/(1 + s²) is differentiated once to −2·s/(1 + s²)², and the odd k turns
    // the sign to 2·s/(1 + s²)².
    for (int j = 0; j < k; ++j) {
      CasChargeIntegrationStep();
      r = CasDifferentiate(r, s);
    }
    return k % 2 ? CasDistributeProduct(CasIntegerFromShort(-1), r) : r;
  }
  CasFreeTree(rest);
  // The shifts are taken from a copy, since a total of zero means returning g itself unevaluated.
  ExprNode* h = CasCopyTree(g);
  ExprNode* A = CasSumExpShifts(&h, t, kOpLaplace);
  if (CasIsZero(A)) {
    CasFreeTree(A);
    CasFreeTree(h);
    return CasLaplaceUneval(g, t, s);
  }
  return ShiftedTransform(h, g, A, t, s);
}

ExprNode* CasLaplace(ExprNode* node) {
  node = CasCheckLaplaceArgs(node);
  if (node->op == kOpError) return node;
  if (CasCheckCalculusArgs(&node)) return node;
  for (int k = 0; k < node->argc; ++k)
    if (CasGetArg(node, k)->op == kOpList) return CasMapArgsOverLists(node, kOpList);
  LpHold lp;
  // "Lp" names the unknown transform in the four-argument form, so the user's expression may not
  // contain it. The hold on it lasts until this function returns, including the call to
  // CasLaplaceOde.
  if (CasHoldsNameText(CasGetArg(node, 0), "Lp")) return CasFailWithError(node, 43);
  if (node->argc == 4) return CasLaplaceOde(node);

  // Kept for CasTransformFinish, which puts userS back in place of the temporary or returns this
  // command as written.
  ExprNode* command = CasCopyTree(node);
  ExprNode* userS = CasCopyTree(CasGetArg(node, 2));
  ExprNode* t = CasCopyTree(CasGetArg(node, 1));
  ExprNode* f = CasEquationToDifference(CasCopyTree(CasGetArg(node, 0)));
  ExprNode* v = CasTransformTempName("LAPLARG", f, CasCopyTree(CasGetArg(node, 2)));
  CasFreeTree(node);
  // The temporary is entered in the table of names in use while it lives.
  struct TempHold {
    ExprNode* name = nullptr;
    ~TempHold() {
      if (name) CasUnlockAndFree(name);
    }
  } temp;
  if (v->op == kOpName) {
    // Marked positive so that sign tests on expressions in the temporary can be decided.
    CasLeafNameFlags(v) |= kNameReal | kNamePositive;
    ExprNode* lockName = CasCopyTree(v);
    if (ExprNode* refused = CasLockVarName(lockName)) {
      CasFreeTree(refused);
      CasFreeTree(lockName);
    } else {
      temp.name = lockName;
    }
  }
  CasTransformOwned ownT{t}, ownV{v};
  f = CasTransformAssume(f, v, t);
  // Exponentials have a shift rule and hyperbolic functions have none. Cosh(t) becomes (e^t +
  // e^(−t))/2, and the expansion after it separates the two terms.
  f = CasHypToExp(f);
  f = CasEvalAndExpand(f);
  f = CasTCollectTreePlain(f);
  f = CasEvalAndExpand(f);
  ExprNode* r = CasLaplaceCore(f, t, v);
  // Marked so that the evaluation in CasTransformFinish does not start the command again.
  if (r->op == kOpLaplace) r->flags |= kNodeEvaluated;
  r = CasTransformFinish(r, v, userS, command);
  if (r->op > kOpFraction) {
    ConvertInside(r);
    r = CasLaplaceToIntegral(r);
  }
  return r;
}
