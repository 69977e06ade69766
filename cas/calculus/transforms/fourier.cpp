/*
 * Drives the fourier and invFourier commands: checks the arguments, prepares the integrand, splits
 * it into terms and tidies the result. A command node passes through Prepare into FourierCommand;
 * CasFourierCore then breaks up sums, turns sines and cosines into exponentials, sifts deltas and
 * hands single terms to CasFourierTerm, whose rules may call back into the core. The convention
 * number n and the direction d travel along and fix the constants a, b and the norm. What no rule
 * could transform comes back as a flagged transform node, which the last step rewrites as its
 * defining integral when the result variable holds a name.
 */
#include "cas/calculus/transforms/fourier.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/calculus/derivatives/delta_heaviside.h"
#include "cas/calculus/derivatives/num_den.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/calculus/functions/trig_exp.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/calculus/limits/partial_fractions.h"
#include "cas/calculus/transforms/transform_shared.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "storage/setup_flags.h"

namespace {

constexpr int kOpFourier = 228, kOpInvFourier = 229;
constexpr int kOpPrime1 = 93, kOpPrime3 = 95;

using integ::Holds;

ExprNode* Copy(const ExprNode* t) { return CasCopyTree(t); }

bool IsInequality(const ExprNode* n) { return n->op >= kOpLess && n->op <= kOpGreaterEqual; }
bool IsPrimeNode(const ExprNode* n) { return n->op >= kOpPrime1 && n->op <= kOpPrime3; }
bool IsTransformOrIntegral(const ExprNode* n) {
  return n->op == kOpFourier || n->op == kOpInvFourier || n->op == kOpIntegral;
}

void MarkEvaluated(ExprNode* n) { n->flags = static_cast<uint8_t>((n->flags | kNodeEvaluated) & ~kNodeChanged); }

// Every transform node below t flagged evaluated, so that the evaluation of
// the result does not run the command on it again.
void MarkTransformsEvaluated(ExprNode* t, int op) {
  CasDepthGuard guard;
  if (t->op <= kOpFraction) return;
  for (int k = 0; k < t->argc; ++k) MarkTransformsEvaluated(CasGetArg(t, k), op);
  if (t->op == op) MarkEvaluated(t);
}

// Built from v and constants by sums, products and integer powers.
bool IsRationalIn(const ExprNode* e, const ExprNode* v) {
  CasDepthGuard guard;
  // A subtree free of v counts whatever it is made of, so sin(a) passes as a coefficient while
  // sin(v) fails.
  if (!Holds(e, v) || CasTreesEqual(e, v)) return true;
  if (e->op == kOpSum || e->op == kOpProduct) {
    for (int k = 0; k < e->argc; ++k)
      if (!IsRationalIn(CasGetArg(e, k), v)) return false;
    return true;
  }
  // Negative integer exponents pass as well: (v^2+1)^-1 is rational here, v^(1/2) and 2^v are not.
  if (e->op == kOpPower) return CasGetArg(e, 1)->op == kOpInteger && IsRationalIn(CasFirst(e), v);
  return false;
}

bool KnownNegative(const ExprNode* t) { return CasTransformSign(t) < 0; }

// The degree of the polynomial p in v (1 or 2 for the pieces the pretest
// accepts), -1 when p is no polynomial.
int SmallDegree(const ExprNode* p, const ExprNode* v) {
  if (!CasIsPolynomialInVar(p, v)) return -1;
  ExprNode* a = nullptr;
  ExprNode* b = nullptr;
  if (CasLinearCoeffs(p, v, &a, &b) == 1) {
    CasFreeTree(a);
    CasFreeTree(b);
    return 1;
  }
  // Quadratic: its second derivative is free of v and not zero.
  ExprNode* d2 = integ::Derivative(p, v);
  // Despite their names d2 is the first derivative and d3 the second. For v^2+1 they are 2v and 2:
  // d3 is free of v and not zero, d2 is linear, so the degree is 2. A cubic v^3 has d3 = 6v, which
  // holds v, and gives 3.
  ExprNode* d3 = integ::Derivative(d2, v);
  const bool quadratic = !Holds(d3, v) && !CasIsZero(d3) && CasLinearCoeffs(d2, v, &a, &b) == 1;
  if (a) CasFreeTree(a);
  if (b) CasFreeTree(b);
  CasFreeTree(d2);
  CasFreeTree(d3);
  return quadratic ? 2 : 3;
}

// Judges one term and may rewrite it: the factors free of t are split off, the rest is tested, and
// the product of both goes back into *term. A rational rest is replaced by its partial fractions
// even when the answer is no.
bool PretestTerm(ExprNode** term, const ExprNode* t) {
  ExprNode* rest = *term;
  ExprNode* c = CasSplitFreeFactors(&rest, t);
  bool pass;
  // A negative power other than −1 skips the partial fractions and passes only over a linear base:
  // (2t+1)^-3 passes, (t^2+1)^-2 does not.
  if (rest->op == kOpPower && KnownNegative(CasGetArg(rest, 1)) && !CasIsMinusOne(CasGetArg(rest, 1)) &&
      !CasContainsOp(rest, integ::kAbs)) {
    ExprNode* a = nullptr;
    ExprNode* b = nullptr;
    pass = CasLinearCoeffs(CasFirst(rest), t, &a, &b) == 1;
    if (a) CasFreeTree(a);
    if (b) CasFreeTree(b);
  } else if (!IsRationalIn(rest, t) || (rest->flags & kNodeNumeric) || !Holds(rest, t)) {
    // Partial fractions have nothing to work on here, so the decision is left to the term rules.
    pass = true;
  } else {
    rest = CasEvalAndExpand(CasPartialFractions(rest, t));
    pass = false;
    auto piece = [&](const ExprNode* p) {
      ExprNode* num = nullptr;
      ExprNode* den = nullptr;
      CasSplitNumDen(Copy(p), &num, &den);
      // A piece passes with no t in its denominator, or with a denominator of degree 1 or 2, the
      // degrees CasFourierRational has pairs for.
      bool ok = !den || !Holds(den, t);
      if (!ok) {
        const int degree = SmallDegree(den, t);
        ok = degree == 1 || degree == 2;
      }
      if (num) CasFreeTree(num);
      if (den) CasFreeTree(den);
      return ok;
    };
    if (rest->op == kOpSum) {
      for (int k = 0; k < rest->argc; ++k) pass = piece(CasGetArg(rest, k)) || pass;
    } else {
      pass = piece(rest);
    }
  }
  *term = CasMul(c, rest);
  return pass;
}

// Takes over the integrand and copies x. The flag keeps a later evaluation from trying to work the
// integral out.
ExprNode* IntegralOverLine(ExprNode* integrand, const ExprNode* x) {
  ExprNode* integral = CasNewNode(kOpIntegral, 0);
  CasAppendArg(integral, integrand);
  CasAppendArg(integral, Copy(x));
  CasAppendArg(integral, CasMakeMinusInfinity());
  CasAppendArg(integral, CasMakePlusInfinity());
  MarkEvaluated(integral);
  return integral;
}

void ConvertInside(ExprNode* t) {
  CasDepthGuard guard;
  if (t->op <= kOpFraction) return;
  for (int k = 0; k < t->argc; ++k) {
    ExprNode* arg = CasGetArg(t, k);
    ConvertInside(arg);
    if (arg->op == kOpFourier || arg->op == kOpInvFourier) CasSetArgAt(t, k, CasFourierToIntegral(arg));
  }
}

// ConvertInside replaces nodes among the arguments only, so the root needs a call of its own.
ExprNode* ToIntegralEverywhere(ExprNode* r) {
  if (r->op <= kOpFraction) return r;
  ConvertInside(r);
  return CasFourierToIntegral(r);
}

}  // namespace

// Conventions 0 and 4 share the default 0. SignedA, here and in the rules file, holds the same
// table as plain numbers and has to change together with this one.
ExprNode* CasFourierParamA(int n) {
  switch (n) {
    case 1: case 2: return CasMakeOne();
    case 3: return CasMakeMinusOne();
    default: return CasMakeZero();
  }
}

// b is −1 for convention 1, −2π for 4 and 1 for 0, 2 and 3. Its sign carries into the kernel, so
// with n = 1 the forward kernel is e^(−i·w·t).
ExprNode* CasFourierParamB(int n) {
  switch (n) {
    case 1: return CasMakeMinusOne();
    case 4: return CasEval(CasMul(CasIntegerFromShort(-2), CasMakePi()));
    default: return CasMakeOne();
  }
}

namespace {

// a for the forward direction, −a for the inverse.
int SignedA(int n, int d) {
  const int a = (n == 1 || n == 2) ? 1 : n == 3 ? -1 : 0;
  return d == 0 ? a : -a;
}

ExprNode* AbsB(int n) { return CasMakeUnaryEval(integ::kAbs, CasFourierParamB(n)); }

ExprNode* TwoPiPower(ExprNode* exponent) { return CasPow(CasMul(CasMakeTwo(), CasMakePi()), exponent); }

}  // namespace

// SignedA supplies a', so the denominator is sqrt((2π)^(1−a')). Convention 1 has a' = 1 forward,
// which gives 1, and a' = −1 back, which gives 1/(2π). Convention 4 gives sqrt(2π)/sqrt(2π) = 1
// both ways.
ExprNode* CasFourierNorm(int n, int d) {
  ExprNode* den = CasPow(TwoPiPower(CasIntegerFromShort(static_cast<int16_t>(1 - SignedA(n, d)))), CasMakeHalf());
  return CasEval(CasDiv(CasPow(AbsB(n), CasMakeHalf()), den));
}

ExprNode* CasFourierNormFactor(int n, int d) {
  ExprNode* inner = TwoPiPower(CasIntegerFromShort(static_cast<int16_t>(SignedA(n, d) - 1)));
  return CasEval(CasMul(CasMakeUnary(kOpSqrt, CasEval(inner)), CasMakeUnary(kOpSqrt, AbsB(n))));
}

ExprNode* CasFourierNormFactorPow(int n, int d) {
  ExprNode* inner = TwoPiPower(CasIntegerFromShort(static_cast<int16_t>(SignedA(n, d) - 1)));
  return CasEval(CasMul(CasPow(inner, CasMakeHalf()), CasPow(AbsB(n), CasMakeHalf())));
}

// Writes n out even when the command left it to the set-up, so that CasFourierToIntegral later
// reads the convention in force and not its own default of 1.
ExprNode* CasFourierUneval(ExprNode* f, const ExprNode* x, const ExprNode* y, int d, int n) {
  ExprNode* node = CasNewNode(d == 0 ? kOpFourier : kOpInvFourier, 0);
  CasAppendArg(node, f);
  CasAppendArg(node, Copy(x));
  CasAppendArg(node, Copy(y));
  CasAppendArg(node, CasIntegerFromShort(static_cast<int16_t>(n)));
  MarkEvaluated(node);
  return node;
}

ExprNode* CasCheckFourierArgs(ExprNode* node) {
  const int argc = node->argc;
  // A fourth argument that is no integer gives 43 before the count is looked at; a wrong count
  // gives 45.
  if (argc == 4 && !CasIsIntegerValue(CasGetArg(node, 3))) return CasFailWithError(node, 43);
  if (argc != 3 && argc != 4) return CasFailWithError(node, 45);
  const ExprNode* x = CasGetArg(node, 1);
  const ExprNode* y = CasGetArg(node, 2);
  // x is integrated over and gone from the result, so y must not hold it. y may otherwise be an
  // expression, while x has to be a plain name.
  if (Holds(y, x) || x->op != kOpName || y->op == kOpMatrix || CasGetArg(node, 0)->op == kOpMatrix ||
      CasAnyNode(node, IsInequality) || CasAnyNode(node, IsPrimeNode))
    return CasFailWithError(node, 43);
  return node;
}

// An explicit fourth argument wins over the set-up field. The error comes back negative because 0
// to 4 are valid numbers; Prepare turns the sign round to build the error node.
int CasFourierType(const ExprNode* node) {
  int n;
  if (node->argc == 4) {
    n = CasNodeToSmallInt(CasGetArg(node, 3));
  } else {
    n = StupGetFlag35Field(0);
  }
  // A set-up value above 4 would leave the parameters as names throughout;
  // it is refused as an explicit one is.
  if (n < 0 || n > 4) return -16;
  return n;
}

ExprNode* CasFourierDeltaPrepare(ExprNode* f, const ExprNode* x) {
  if (!CasContainsOp(f, integ::kDelta) || CasContainsOp2(f, integ::kSin, integ::kCos)) return f;
  ExprNode* other = CasSplitDeltaFactors(&f);
  if (!other) other = CasMakeOne();
  // Only a delta without a derivative order is split over the roots of its argument: δ(t^2−1)
  // becomes (δ(t−1) + δ(t+1))/2.
  if (f->op == integ::kDelta && f->argc == 1) f = CasDeltaOfPolynomial(f, x);
  // Distributing gives each delta its own copy of the other factor. With t in front of the delta
  // above, sifting then leaves (δ(t−1) − δ(t+1))/2.
  f = CasEvalAndExpand(CasDistributeProduct(other, f));
  if (f->op == kOpSum) {
    for (int k = 0; k < f->argc; ++k)
      if (CasContainsOp(CasGetArg(f, k), integ::kDelta)) CasSetArgAt(f, k, CasDeltaSift(Copy(CasGetArg(f, k)), x));
    f = CasSimplifySum(f);
  } else if (CasContainsOp(f, integ::kDelta)) {
    f = CasDeltaSift(f, x);
  }
  return CasEvalAndExpand(f);
}

ExprNode* CasFourierCore(ExprNode* f, const ExprNode* x, const ExprNode* y, int d, int n) {
  CasDepthGuard guard;
  f = CasEvalAndExpand(f);
  if (f->op == kOpSum) {
    // The transform is linear, so each term is done alone. It goes in as a copy because the
    // recursion consumes its argument while the sum still owns the original.
    for (int k = 0; k < f->argc; ++k) CasSetArgAt(f, k, CasFourierCore(Copy(CasGetArg(f, k)), x, y, d, n));
    return CasSimplifySum(f);
  }
  ExprNode* c = CasSplitFreeFactors(&f, x);
  const bool plainTrig = CasContainsOp2(f, integ::kSin, integ::kCos) &&
                         !CasAnyNode(f, [](const ExprNode* m) { return m->op >= integ::kTan && m->op <= 32; }) &&
                         !CasAnyNode(f, IsTransformOrIntegral);
  // Exponentials are what CasFourierTerm can read as frequency shifts: cos(3t) becomes e^(3it)/2 +
  // e^(−3it)/2 and ends as two shifted deltas.
  if (plainTrig) {
    ExprNode* g = CasEvalAndExpand(CasSinCosToExpTree(Copy(f)));
    // Recurse only when no sine or cosine is left, or the same rewrite would come round without
    // end. Otherwise the copy is dropped and f goes on as it was.
    if (!CasContainsOp2(g, integ::kSin, integ::kCos)) {
      CasFreeTree(f);
      return CasMul(CasFourierCore(g, x, y, d, n), c);
    }
    CasFreeTree(g);
  }
  f = CasFourierDeltaPrepare(f, x);
  // Splitting a delta over several roots can turn the single term into a sum, so the terms are
  // taken apart once more.
  if (f->op == kOpSum) {
    for (int k = 0; k < f->argc; ++k) CasSetArgAt(f, k, CasFourierTerm(Copy(CasGetArg(f, k)), x, y, d, n));
    f = CasSimplifySum(f);
  } else {
    f = CasFourierTerm(f, x, y, d, n);
  }
  return CasDistributeProduct(c, f);
}

bool CasFourierPretest(ExprNode** f, const ExprNode* t, const ExprNode* w) {
  (void)w;
  // A forward transform inside the operand blocks the attempt, and *f stays as it came.
  if (CasContainsOp(*f, kOpFourier)) return false;
  *f = CasEvalAndExpand(*f);
  ExprNode* e = *f;
  if (e->op != kOpSum) return PretestTerm(f, t);
  // A sum is tried when any of its terms can be: the others end as their
  // defining integrals, which is right either way.
  bool pass = false;
  for (int k = 0; k < e->argc; ++k) {
    ExprNode* term = Copy(CasGetArg(e, k));
    // The call stands left of || so that it runs for each term even after one has passed; it also
    // rewrites the term, and a short cut would leave later terms without their partial fractions.
    pass = PretestTerm(&term, t) || pass;
    CasSetArgAt(e, k, term);
  }
  *f = CasSimplifySum(e);
  return pass;
}

ExprNode* CasFourierToIntegral(ExprNode* node) {
  if ((node->op != kOpFourier && node->op != kOpInvFourier) || node->argc < 3) return node;
  // With no name in the result position, as in fourier(f, x, 2), the node is left as it is.
  if (!CasAnyNode(CasGetArg(node, 2), [](const ExprNode* m) { return m->op == kOpName; })) return node;
  const int n = node->argc == 4 ? CasNodeToShortMemory(CasGetArg(node, 3)) : 1;
  if (n < 0 || n > 4) return node;
  const int d = node->op == kOpFourier ? 0 : 1;
  ExprNode* f = Copy(CasGetArg(node, 0));
  const ExprNode* x = CasGetArg(node, 1);
  const ExprNode* y = CasGetArg(node, 2);
  ExprNode* c = CasMul(CasMul(CasFourierParamB(n), CasMakeI()), CasMul(Copy(x), Copy(y)));
  if (d == 1) c = CasDistributeProduct(CasMakeMinusOne(), c);
  ExprNode* integral = IntegralOverLine(CasMul(CasPow(CasNewNode(kOpE, 0), c), f), x);
  // x and y point into node, so it is freed only after the exponent and the integral have taken
  // their copies.
  CasFreeTree(node);
  ExprNode* r = CasMul(CasFourierNorm(n, d), integral);
  MarkEvaluated(r);
  return r;
}

// A result of more than 100 nodes is returned without trying the trigonometric form. At equal size
// the trigonometric form wins, since R is kept only when strictly smaller.
ExprNode* CasFourierSimplest(ExprNode* R) {
  if (CasAnyNode(R, IsTransformOrIntegral)) return R;
  if (CasCountNodes(R) > 100) return R;
  ExprNode* other = CasCombineTree(CasEval(CasExpToTrigMap(CasEvalAndExpand(Copy(R)))));
  if (CasCountNodes(R) < CasCountNodes(other)) {
    CasFreeTree(other);
    return R;
  }
  CasFreeTree(R);
  return other;
}

ExprNode* CasInvFourierSimplest(ExprNode* R) {
  if (CasAnyNode(R, IsTransformOrIntegral)) return R;
  return CasShortestOfThreeForms(R, true);
}

namespace {

// The steps both commands share up to the convention number: the checks,
// the list mapping; null when the node is already the result.
bool Prepare(ExprNode** node, int* n) {
  *node = CasCheckFourierArgs(*node);
  if ((*node)->op == kOpError) return false;
  if (CasCheckCalculusArgs(node)) return false;
  for (int k = 0; k < (*node)->argc; ++k)
    if (CasGetArg(*node, k)->op == kOpList) {
      *node = CasMapArgsOverLists(*node, kOpList);
      return false;
    }
  *n = CasFourierType(*node);
  if (*n < 0) {
    *node = CasErrorFree1(*node, -*n);
    return false;
  }
  return true;
}

// fourier and invFourier share their course; the inverse skips the pretest
// and leaves an image that still holds an integral unevaluated.
ExprNode* FourierCommand(ExprNode* node, bool inverse) {
  int n = 0;
  if (!Prepare(&node, &n)) return node;
  // Copied before the node is taken apart, because CasTransformFinish is handed the command as it
  // stood.
  ExprNode* command = Copy(node);
  ExprNode* f = CasEquationToDifference(Copy(CasGetArg(node, 0)));
  ExprNode* from = Copy(CasGetArg(node, 1));
  ExprNode* to = Copy(CasGetArg(node, 2));
  CasFreeTree(node);
  // Releases from on leaving the function. to has no such owner: the untransformed branch frees it
  // by hand, the other passes it to CasTransformFinish.
  CasTransformOwned ownFrom{from};
  const int type = inverse ? 1 : 0;
  // The pretest may rewrite f even when it answers no, so the unevaluated node below can hold the
  // prepared form of the operand.
  const bool transformable = inverse ? !CasContainsOp(f, kOpIntegral) : CasFourierPretest(&f, from, to);
  ExprNode* R;
  if (!transformable) {
    CasFreeTree(command);
    R = CasFourierUneval(f, from, to, type, n);
    CasFreeTree(to);
  } else {
    f = CasTransformAssume(f, from, to);
    // The rules differentiate by the result variable and substitute for it, which needs a name,
    // while to may be an expression. They therefore work with v, and to is brought in at the end.
    ExprNode* v = CasTransformTempName("FOURARG", f, Copy(to));
    CasTransformOwned ownV{v};
    CasTransformNameHold hold(v);
    R = CasFourierCore(f, from, v, type, n);
    MarkTransformsEvaluated(R, inverse ? kOpInvFourier : kOpFourier);
    R = CasTransformFinish(R, v, to, command);
    R = inverse ? CasInvFourierSimplest(R) : CasFourierSimplest(R);
  }
  return ToIntegralEverywhere(R);
}

}  // namespace

ExprNode* CasFourier(ExprNode* node) { return FourierCommand(node, false); }

ExprNode* CasInvFourier(ExprNode* node) { return FourierCommand(node, true); }
