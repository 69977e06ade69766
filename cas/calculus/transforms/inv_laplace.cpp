/*
 * Inverts a Laplace transform F(s) into a function of T by linearity and residues. CasInvLaplace
 * checks the arguments and sets up a temporary T. CoreOf then breaks F into sums and partial
 * fractions until single terms remain, and CasInvLaplaceTerm strips constants and exponential
 * delays from each before CasInvLaplaceDispatch picks a rule by the root operator. Poles end in
 * CasInvLaplaceResidue; what no rule covers comes back as an unevaluated node. Functions here take
 * over a plain ExprNode* argument, while a const one is borrowed and copied where it is needed.
 */
#include "cas/calculus/transforms/inv_laplace.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/relations.h"
#include "cas/algebra/term_list.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/calculus/derivatives/num_den.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/calculus/limits/partial_fractions.h"
#include "cas/calculus/transforms/laplace.h"
#include "cas/calculus/transforms/transform_shared.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

namespace {

constexpr int kOpLaplace = 219, kOpInvLaplace = 222, kOpGamma = 243, kOpArcTan = 26;

using integ::Holds;

ExprNode* Copy(const ExprNode* t) { return CasCopyTree(t); }

// Built from v and constants by sums, products and integer powers.
bool IsRationalIn(const ExprNode* e, const ExprNode* v) {
  CasDepthGuard guard;
  if (!Holds(e, v)) return true;
  if (CasTreesEqual(e, v)) return true;
  if (e->op == kOpSum || e->op == kOpProduct) {
    for (int k = 0; k < e->argc; ++k)
      if (!IsRationalIn(CasGetArg(e, k), v)) return false;
    return true;
  }
  // The exponent has to be an integer node, so s^(1/2) and s^n both fail even though their base is
  // fine.
  if (e->op == kOpPower) return CasGetArg(e, 1)->op == kOpInteger && IsRationalIn(CasFirst(e), v);
  return false;
}

// The degree of a polynomial in v with coefficients free of v, -1 when e is
// none; the coefficients of degree 0 to 2 through out (copies) when asked.
int PolyDegree(const ExprNode* e, const ExprNode* v, ExprNode** coeffs = nullptr) {
  if (!CasIsPolynomialInVar(e, v)) return -1;
  ExprNode* list = CasCollectInVariable(Copy(e), v);
  int degree = -1;
  if (list->op == kOpList) {
    degree = CasPolyExprDegree(list);
    // The slots are filled only for degree 2 or less, and for lower degrees too. A caller must
    // therefore start them at null and free whatever is set even when the degree is not the one it
    // wanted.
    if (coeffs && degree <= 2)
      for (int k = 0; k <= 2; ++k) coeffs[k] = CasPolyExprCoeffAt(list, k);
  }
  CasFreeTree(list);
  return degree;
}

ExprNode* Heaviside(const ExprNode* T) { return CasMakeUnary(integ::kHeaviside, Copy(T)); }

// Asks about a copy that is freed again, so the caller's tree stays as it was.
bool KnownPositive(const ExprNode* t) {
  ExprNode* c = Copy(t);
  const bool positive = CasIsKnownPositive(c);
  CasFreeTree(c);
  return positive;
}

ExprNode* Gamma(ExprNode* m) { return CasMakeUnaryEval(kOpGamma, m); }

ExprNode* ExpOf(ExprNode* exponent) { return CasPow(CasNewNode(kOpE, 0), exponent); }

ExprNode* Negate(ExprNode* t) { return CasDistributeProduct(CasIntegerFromShort(-1), t); }

}  // namespace

// Takes over F but copies s and T. The node is marked evaluated and unchanged so that it stands as
// a finished result; callers recognise failure by this operator at the root.
ExprNode* CasInvLaplaceUneval(ExprNode* F, const ExprNode* s, const ExprNode* T) {
  ExprNode* n = CasNewNode(kOpInvLaplace, 0);
  CasAppendArg(n, F);
  CasAppendArg(n, Copy(s));
  CasAppendArg(n, Copy(T));
  n->flags = static_cast<uint8_t>((n->flags | kNodeEvaluated) & ~kNodeChanged);
  return n;
}

// The weight T^(k−1) / ((n−k)!·Γ(k)) of the (n−k)-th derivative in the residue at a pole of order
// n. For n = 3 the weights are T²/2 at k = 3, T at k = 2 and 1/2 at k = 1. The early returns cover
// the cases where T^0 and Γ(1) need not be built.
ExprNode* CasResidueCoeff(const ExprNode* T, int k, int n) {
  if (n == 1) return CasMakeOne();
  ExprNode* fact = CasMakeUnaryEval(kOpFactorial, CasIntegerFromInt(n - k));
  if (k == 1) return CasDiv(CasMakeOne(), fact);
  ExprNode* den = CasMul(fact, Gamma(CasIntegerFromInt(k)));
  return CasDiv(CasPow(Copy(T), CasIntegerFromInt(k - 1)), den);
}

// Residue of G(s)·e^(s·T)/(s − s0)^n at s0, by the Leibniz rule. G must already be divided by the
// leading coefficient's power and be regular at s0. With G = s, s0 = −1 and n = 2, k = 2 adds −T
// and k = 1 adds 1, giving (1 − T)·e^(−T).
ExprNode* CasInvLaplaceResidue(ExprNode* G, const ExprNode* s, const ExprNode* s0, const ExprNode* T, int n) {
  ExprNode* sum = CasMakeZero();
  for (int k = n; k >= 1; --k) {
    // G is evaluated before it is differentiated, so at step k it holds the (n−k)-th derivative
    // that the weight for k expects. The substitution works on a copy because G itself must stay a
    // function of s.
    ExprNode* value = CasSubstituteAndReeval(Copy(G), s, s0);
    sum = CasAdd(sum, CasMul(CasResidueCoeff(T, k, n), value));
    // The last pass skips the derivative, as no later step would read it.
    if (k > 1) {
      CasCheckBreak();
      CasChargeIntegrationStep();
      G = CasDifferentiate(G, s);
    }
  }
  CasFreeTree(G);
  return CasEvalAndExpand(CasMul(sum, ExpOf(CasMul(Copy(s0), Copy(T)))));
}

// Inverts N/(a·s + b)^n and takes over a, b, N and n. With a symbolic n it uses the closed form
// N·T^(n−1)·e^(−b·T/a) / (a^n·Γ(n)), because the residue loop needs a concrete count. A numeric n
// goes through the residue, where N may depend on s.
ExprNode* CasInvLaplacePole(ExprNode* a, ExprNode* b, ExprNode* N, const ExprNode* s, const ExprNode* T,
                            ExprNode* n) {
  if (CasAnyNode(n, [](const ExprNode* x) { return x->op == kOpName; })) {
    // A symbolic order: the formula holds for a numerator free of s only.
    if (Holds(N, s)) {
      ExprNode* F = CasDiv(N, CasPow(CasAdd(CasMul(a, Copy(s)), b), n));
      return CasInvLaplaceUneval(F, s, T);
    }
    ExprNode* decay = ExpOf(Negate(CasMul(CasDiv(b, Copy(a)), Copy(T))));
    ExprNode* r = CasMul(CasPow(Copy(T), CasSub(Copy(n), CasMakeOne())), decay);
    r = CasDiv(CasMul(r, N), CasMul(CasPow(a, Copy(n)), Gamma(Copy(n))));
    CasFreeTree(n);
    return CasMul(r, Heaviside(T));
  }
  // The residue loop runs from this order down to 1, so an order below 1 is a domain error.
  const int order = CasNodeToShortDomain(n);
  if (order < 1) CasThrow(kCasDomain);
  // The pole is computed from a copy of a before a itself goes into a^n. For s/(2s + 2)² this
  // gives s0 = −1, a^n = 4 and G = s/4, so the result is (1 − T)·e^(−T)/4.
  ExprNode* s0 = CasEval(Negate(CasDiv(b, Copy(a))));
  ExprNode* an = CasEval(CasPow(a, n));
  ExprNode* G;
  if (CasIsUnsignedInfinity(an)) {
    CasFreeTree(N);
    G = an;
  } else {
    G = CasEval(CasDiv(N, an));
  }
  ExprNode* r = CasInvLaplaceResidue(G, s, s0, T, order);
  CasFreeTree(s0);
  // The step factor is left out when T is known positive, where it would equal 1. A delayed
  // argument such as T − 2 is not known positive and keeps it, so the term stays zero before its
  // delay.
  if (!KnownPositive(T)) r = CasMul(r, Heaviside(T));
  return r;
}

// Evaluates X once for each name in it under the condition that the name is greater than 0. The
// names are gathered beforehand, so the loop does not depend on how X changes as it is rewritten.
// The variable s is a name too and gets the same condition.
ExprNode* CasAssumeNamesPositive(ExprNode* X) {
  ExprNode* names = CasNewNode(kOpList, 0);
  CasCollectNameLeaves(X, names);
  for (int k = 0; k < names->argc; ++k) {
    ExprNode* condition = CasMakeBinary(kOpGreater, Copy(CasGetArg(names, k)), CasMakeZero());
    X = CasEval(CasMakeBinary(kOpWith, X, condition));
  }
  CasFreeTree(names);
  return X;
}

// Returns a list of factors, or null when q is not of degree 2 in s. The leading coefficient comes
// first, but only if it is not 1, so the list has two or three entries. For 2s² − 8 the
// discriminant is 64 and the roots are −2 and 2, giving 2, s + 2 and s − 2.
ExprNode* CasFactorQuadratic(const ExprNode* q, const ExprNode* s) {
  ExprNode* c[3] = {nullptr, nullptr, nullptr};
  if (PolyDegree(q, s, c) != 2) {
    for (ExprNode* x : c)
      if (x) CasFreeTree(x);
    return nullptr;
  }
  // The coefficients are used up one by one: c[0] goes into the discriminant, c[1] into the second
  // root and c[2] into the list or is freed. Earlier uses of c[1] and c[2] must therefore stay
  // copies.
  ExprNode* disc = CasEvalAndExpand(
      CasSub(CasPow(Copy(c[1]), CasIntegerFromShort(2)), CasMul(CasIntegerFromShort(4), CasMul(Copy(c[2]), c[0]))));
  ExprNode* root = CasEval(CasPow(disc, CasMakeHalf()));
  ExprNode* twoA = CasEval(CasMul(CasIntegerFromShort(2), Copy(c[2])));
  // s − r for the roots r = (−b ∓ √d)/(2a).
  ExprNode* r1 = CasEval(CasDiv(Negate(CasAdd(Copy(c[1]), Copy(root))), Copy(twoA)));
  ExprNode* r2 = CasEval(CasDiv(CasSub(root, c[1]), twoA));
  ExprNode* list = CasNewNode(kOpList, 0);
  if (!CasIsOne(c[2])) CasAppendArg(list, c[2]);
  else CasFreeTree(c[2]);
  CasAppendArg(list, CasSub(Copy(s), r1));
  CasAppendArg(list, CasSub(Copy(s), r2));
  return list;
}

// The share of the pole at the root of A in N/(A·B)^p. N/B^p is regular there as long as A and B
// have different roots, so it can serve as the numerator over A^p. The caller adds the same call
// with A and B swapped to get the other pole.
ExprNode* CasInvLaplaceQuadraticPart(const ExprNode* N, const ExprNode* A, const ExprNode* B, const ExprNode* s,
                                     const ExprNode* T, const ExprNode* p) {
  ExprNode* G = CasAssumeNamesPositive(CasDiv(Copy(N), CasPow(Copy(B), Copy(p))));
  ExprNode* linear = CasAssumeNamesPositive(Copy(A));
  ExprNode* a = nullptr;
  ExprNode* b = nullptr;
  const bool ok = CasLinearCoeffs(linear, s, &a, &b) == 1;
  CasFreeTree(linear);
  if (!ok) {
    CasFreeTree(G);
    return CasInvLaplaceUneval(CasDiv(Copy(N), CasPow(CasMul(Copy(A), Copy(B)), Copy(p))), s, T);
  }
  return CasInvLaplacePole(a, b, G, s, T, Copy(p));
}

// Handles a quotient whose denominator is a power of a linear or quadratic base. A quadratic is
// split into its two roots: 1/(s² + 1) has the factors s + i and s − i, whose residues
// −e^(−i·T)/(2i) and e^(i·T)/(2i) add up to sin(T). Other denominators leave r null, and F is
// returned unevaluated.
ExprNode* CasInvLaplaceRational(ExprNode* F, const ExprNode* s, const ExprNode* T) {
  if (!IsRationalIn(F, s)) return CasInvLaplaceUneval(F, s, T);
  ExprNode* N = nullptr;
  ExprNode* D = nullptr;
  // The split works on a copy because F is still needed whole for the unevaluated result.
  CasSplitNumDen(Copy(F), &N, &D);
  if (!N) N = CasMakeOne();
  if (!D) D = CasMakeOne();
  ExprNode* p;
  ExprNode* B;
  if (D->op == kOpPower) {
    // Popping shifts the arguments, so the first pop yields the base and the second the exponent;
    // p holds the base only for a moment.
    p = CasPopFirstArg(D);  // the base first
    B = p;
    p = CasPopFirstArg(D);
    CasFreeTree(D);
  } else {
    p = CasMakeOne();
    B = D;
  }
  const bool fraction = p->op == kOpFraction;
  const bool symbolic = CasAnyNode(p, [](const ExprNode* x) { return x->op == kOpName; });
  ExprNode* a = nullptr;
  ExprNode* b = nullptr;
  ExprNode* r = nullptr;
  if (!fraction && Holds(B, s) && CasLinearCoeffs(B, s, &a, &b) == 1) {
    // CasInvLaplacePole takes over N and p, so both are set to null to keep the cleanup at the end
    // from freeing them again. The double root below does the same, whereas
    // CasInvLaplaceQuadraticPart only copies them.
    r = CasInvLaplacePole(a, b, N, s, T, p);
    N = nullptr;
    p = nullptr;
  } else if (!fraction && !symbolic && PolyDegree(B, s) == 2) {
    ExprNode* factors = CasFactorQuadratic(B, s);
    if (factors) {
      // Three entries mean a leading coefficient is present. The whole denominator is raised to p,
      // so N is divided by that coefficient to the power p and not just once.
      if (factors->argc == 3) {
        ExprNode* lead = CasPopFirstArg(factors);
        N = CasEval(CasDiv(N, CasPow(lead, Copy(p))));
      }
      const ExprNode* A1 = CasGetArg(factors, 0);
      const ExprNode* A2 = CasGetArg(factors, 1);
      // Equal factors must be caught here, since dividing by B^p at the root of A would divide by
      // zero. For 1/(s + 1)^4 written as ((s + 1)²)², p = 2 becomes a single pole of order 4.
      ExprNode* diff = CasEvalAndExpand(CasSub(Copy(A1), Copy(A2)));
      if (CasIsZero(diff)) {
        // A double root: one pole of twice the order.
        ExprNode* a2 = nullptr;
        ExprNode* b2 = nullptr;
        if (CasLinearCoeffs(A1, s, &a2, &b2) == 1)
          r = CasInvLaplacePole(a2, b2, N, s, T, CasEval(CasMul(CasIntegerFromShort(2), p)));
        else
          CasFreeTree(N), CasFreeTree(p);
        N = nullptr;
        p = nullptr;
      } else {
        r = CasAdd(CasInvLaplaceQuadraticPart(N, A1, A2, s, T, p), CasInvLaplaceQuadraticPart(N, A2, A1, s, T, p));
      }
      CasFreeTree(diff);
      CasFreeTree(factors);
    }
  }
  if (N) CasFreeTree(N);
  if (p) CasFreeTree(p);
  CasFreeTree(B);
  if (!r) return CasInvLaplaceUneval(F, s, T);
  CasFreeTree(F);
  return r;
}

// Gives the delta function of T, with the derivative order as a second argument when it is not 0:
// a constant yields delta(T), s order 1 and s³ order 3. The value of a constant F is not
// multiplied in, so constant factors have to be split off beforehand, as CasInvLaplaceTerm and
// CasInvLaplaceSum do.
ExprNode* CasInvLaplacePolynomial(ExprNode* F, const ExprNode* s, const ExprNode* T) {
  (void)s;
  ExprNode* n = nullptr;
  if (F->flags & kNodeNumeric || !Holds(F, s)) n = CasMakeZero();
  else if (F->op == kOpPower) n = Copy(CasGetArg(F, 1));
  else n = CasMakeOne();
  ExprNode* delta = CasNewNode(integ::kDelta, 0);
  CasAppendArg(delta, Copy(T));
  if (!CasIsZero(n)) CasAppendArg(delta, n);
  else CasFreeTree(n);
  if (!(F->flags & kNodeNumeric) && F->op != kOpPower && !CasTreesEqual(F, s) && Holds(F, s)) {
    // Only s and its powers reach here; anything else keeps its form.
    CasFreeTree(delta);
    return CasInvLaplaceUneval(F, s, T);
  }
  CasFreeTree(F);
  return delta;
}

// Inverts (a·s + b)^e for a negative e and positive a as a^e·e^(−b·T/a)·T^(m−1)/Γ(m) with m = −e.
// The gamma function lets e be a fraction: s^(−1/2) gives T^(−1/2)/Γ(1/2). When either sign is not
// known, the rational route is tried instead.
ExprNode* CasInvLaplaceLinearPower(ExprNode* F, const ExprNode* s, const ExprNode* T) {
  ExprNode* a = nullptr;
  ExprNode* b = nullptr;
  // e is still part of F, so F may be freed only after its last use.
  ExprNode* e = CasGetArg(F, 1);
  if (CasLinearCoeffs(CasFirst(F), s, &a, &b) == 1 && CasIsKnownNegative(e) && CasIsKnownPositive(a)) {
    ExprNode* m = CasEval(Negate(Copy(e)));
    ExprNode* decay = ExpOf(Negate(CasDiv(CasMul(b, Copy(T)), Copy(a))));
    ExprNode* r = CasMul(CasPow(a, Copy(e)), decay);
    ExprNode* power = CasPow(Copy(T), CasSub(Copy(m), CasMakeOne()));
    r = CasMul(r, CasDiv(power, Gamma(m)));
    CasFreeTree(F);
    return CasMul(r, CasMakeUnaryEval(integ::kHeaviside, Copy(T)));
  }
  if (a) CasFreeTree(a);
  if (b) CasFreeTree(b);
  return CasInvLaplaceRational(F, s, T);
}

ExprNode* CasInvLaplacePower(ExprNode* F, const ExprNode* s, const ExprNode* T) {
  if (CasIsPolynomialInVar(F, s)) return CasInvLaplacePolynomial(F, s, T);
  return CasInvLaplaceLinearPower(F, s, T);
}

// Uses atan(c/(a·s + b)) → e^(−b·T/a)·sin(c·T/a)/T, where c must be free of s. For example
// atan(2/s) gives sin(2T)/T, and atan(1/(s + 3)) gives e^(−3T)·sin(T)/T.
ExprNode* CasInvLaplaceArctan(ExprNode* F, const ExprNode* s, const ExprNode* T) {
  ExprNode* N = nullptr;
  ExprNode* D = nullptr;
  CasSplitNumDen(Copy(CasFirst(F)), &N, &D);
  if (!N) N = CasMakeOne();
  if (!D) D = CasMakeOne();
  ExprNode* a = nullptr;
  ExprNode* b = nullptr;
  ExprNode* r = nullptr;
  if (!Holds(N, s) && CasLinearCoeffs(D, s, &a, &b) == 1) {
    ExprNode* sine = CasMakeUnary(integ::kSin, CasMul(CasDiv(N, Copy(a)), Copy(T)));
    r = CasDiv(sine, Copy(T));
    if (!CasIsZero(b)) r = CasMul(ExpOf(Negate(CasMul(CasDiv(Copy(b), Copy(a)), Copy(T)))), r);
    N = nullptr;
    CasFreeTree(a);
    CasFreeTree(b);
  }
  if (N) CasFreeTree(N);
  CasFreeTree(D);
  if (!r) return CasInvLaplaceUneval(F, s, T);
  CasFreeTree(F);
  return r;
}

// Undoes laplace(f, x, s) by putting T for x in f. This holds only if the node's transform
// variable is the same s and x is a plain name; otherwise the form is kept.
ExprNode* CasInvLaplaceOfLaplace(ExprNode* F, const ExprNode* s, const ExprNode* T) {
  if (F->argc != 3 || CasGetArg(F, 1)->op != kOpName || CasGetArg(F, 2)->op != kOpName ||
      !CasTreesEqual(CasGetArg(F, 2), s))
    return CasInvLaplaceUneval(F, s, T);
  ExprNode* f = CasPopFirstArg(F);
  ExprNode* x = CasPopFirstArg(F);
  CasFreeTree(F);
  CasSubstitute(&f, x, T, false);
  CasFreeTree(x);
  // The evaluated marks are cleared so that CasEval works through f again with T in place.
  CasClearEvaluated(f);
  return CasEval(f);
}

// Inverts each term by linearity. Factors free of s are set aside first, which also meets the
// demand of CasInvLaplacePolynomial that constants be gone.
ExprNode* CasInvLaplaceSum(ExprNode* F, const ExprNode* s, const ExprNode* T) {
  for (int k = 0; k < F->argc; ++k) {
    ExprNode* free = nullptr;
    ExprNode* rest = nullptr;
    CasSplitFactorsBy(Copy(CasGetArg(F, k)), s, &free, &rest, CasFactorDependsOn);
    if (!free) free = CasMakeOne();
    if (!rest) rest = CasMakeOne();
    CasSetArgAt(F, k, CasMul(CasInvLaplaceDispatch(rest, s, T), free));
  }
  return CasSimplifySum(F);
}

ExprNode* CasInvLaplaceDispatch(ExprNode* F, const ExprNode* s, const ExprNode* T) {
  // Each dispatched term is charged to the integration budget and can be interrupted here.
  CasCheckBreak();
  CasChargeIntegrationStep();
  switch (F->op) {
    case kOpSum: return CasInvLaplaceSum(F, s, T);
    case kOpPower: return CasInvLaplacePower(F, s, T);
    case kOpArcTan: return CasInvLaplaceArctan(F, s, T);
    case kOpLaplace: return CasInvLaplaceOfLaplace(F, s, T);
    default:
      if (CasIsPolynomialInVar(F, s)) return CasInvLaplacePolynomial(F, s, T);
      return CasInvLaplaceRational(F, s, T);
  }
}

// A factor e^(a·s) moves the argument of the inverse by a, so e^(−2s)/s is the inverse of 1/s
// taken at T − 2. Constants are split off before and after the exponentials are removed, and
// multiplied back at the end.
ExprNode* CasInvLaplaceTerm(ExprNode* F, const ExprNode* s, const ExprNode* T) {
  ExprNode* c1 = CasSplitFreeFactors(&F, s);
  ExprNode* F0 = Copy(F);
  ExprNode* A = CasSumExpShifts(&F, s, kOpInvLaplace);
  ExprNode* shifted = CasEval(CasAdd(Copy(T), A));
  ExprNode* c2 = CasSplitFreeFactors(&F, s);
  ExprNode* R = CasInvLaplaceDispatch(CasEval(F), s, shifted);
  CasFreeTree(shifted);
  // On failure R holds the stripped F with the shifted argument. It is replaced by the saved F0
  // with the plain T, and c2 is dropped because F0 still contains that factor.
  if (R->op == kOpInvLaplace) {
    CasFreeTree(R);
    CasFreeTree(c2);
    R = CasInvLaplaceUneval(F0, s, T);
  } else {
    CasFreeTree(F0);
    R = CasMul(R, c2);
  }
  return CasMul(R, c1);
}


namespace {

// A delay e^(a·s + b) times a rational function of s: the partial fractions
// of the rational part, each piece delayed; null when F has not that form.
ExprNode* DelayedPieces(const ExprNode* F, const ExprNode* s) {
  if (F->op != kOpProduct) return nullptr;
  ExprNode* delay = CasNewNode(kOpProduct, 0);
  ExprNode* rest = CasNewNode(kOpProduct, 0);
  for (int k = 0; k < F->argc; ++k) {
    const ExprNode* f = CasGetArg(F, k);
    ExprNode* a = nullptr;
    ExprNode* b = nullptr;
    // The linear coefficients serve only as a test of the exponent, hence they are freed at once.
    const bool shift = f->op == kOpPower && CasFirst(f)->op == kOpE && CasLinearCoeffs(CasGetArg(f, 1), s, &a, &b) == 1;
    if (a) CasFreeTree(a);
    if (b) CasFreeTree(b);
    CasAppendArg(shift ? delay : rest, Copy(f));
  }
  ExprNode* pieces = nullptr;
  if (delay->argc > 0 && rest->argc > 0) {
    rest = CasSimplifyProduct(rest);
    if (Holds(rest, s) && IsRationalIn(rest, s)) {
      pieces = CasPartialFractions(CasCombineTree(rest), s);
      rest = nullptr;
      if (pieces->op == kOpSum) {
        delay = CasSimplifyProduct(delay);
        // Each fraction gets its own copy of the delay: e^(−s)/(s·(s + 1)) becomes e^(−s)/s −
        // e^(−s)/(s + 1). A rational part that does not split returns null, and CoreOf goes on
        // with the original F.
        for (int k = 0; k < pieces->argc; ++k) CasSetArgAt(pieces, k, CasMul(Copy(delay), Copy(CasGetArg(pieces, k))));
      } else {
        CasFreeTree(pieces);
        pieces = nullptr;
      }
    }
  }
  if (rest) CasFreeTree(rest);
  CasFreeTree(delay);
  return pieces;
}

ExprNode* CoreOf(ExprNode* F, const ExprNode* s, const ExprNode* T, bool splitDelays);

ExprNode* SumTermsOf(ExprNode* sum, const ExprNode* s, const ExprNode* T, bool splitDelays) {
  for (int k = 0; k < sum->argc; ++k) CasSetArgAt(sum, k, CoreOf(Copy(CasGetArg(sum, k)), s, T, splitDelays));
  return CasSimplifySum(sum);
}

// Pieces of partial fractions (of a delayed quotient or of an expanded sum)
// are not split again, so the recursion ends after one such step.
ExprNode* CoreOf(ExprNode* F, const ExprNode* s, const ExprNode* T, bool splitDelays) {
  CasDepthGuard guard;
  if (F->op == kOpSum) return SumTermsOf(F, s, T, splitDelays);
  if (ExprNode* pieces = splitDelays ? DelayedPieces(F, s) : nullptr) {
    CasFreeTree(F);
    return SumTermsOf(pieces, s, T, false);
  }
  F = CasEvalAndExpand(F);
  if (F->op == kOpSum) {
    // Expanding spreads a numerator over its denominator; the partial
    // fractions of the whole quotient invert each pole once instead of once
    // per term of the numerator.
    if (splitDelays && IsRationalIn(F, s)) {
      ExprNode* split = CasPartialFractions(CasCombineTree(Copy(F)), s);
      if (split->op == kOpSum) {
        CasFreeTree(F);
        return SumTermsOf(split, s, T, false);
      }
      CasFreeTree(split);
    }
    // A sum that is not rational, or whose fractions do not split, is inverted term by term.
    return SumTermsOf(F, s, T, splitDelays);
  }
  F = CasPartialFractions(F, s);
  if (F->op == kOpSum) return SumTermsOf(F, s, T, splitDelays);
  return CasInvLaplaceTerm(F, s, T);
}

}  // namespace

ExprNode* CasInvLaplaceSumTerms(ExprNode* sum, const ExprNode* s, const ExprNode* T) {
  return SumTermsOf(sum, s, T, true);
}

ExprNode* CasInvLaplaceCore(ExprNode* F, const ExprNode* s, const ExprNode* T) { return CoreOf(F, s, T, true); }

// A result that still holds an unevaluated transform or integral is returned as it stands; the
// search for a shorter form is meant for finished answers.
ExprNode* CasInvLaplaceSimplest(ExprNode* R) {
  if (CasContainsOp3(R, kOpInvLaplace, kOpLaplace, kOpIntegral)) return R;
  return CasShortestOfThreeForms(R, false);
}

namespace {

// The defining integral of laplace(f, x, s) (an integral over [0, ∞) of
// f·e^(−s·x)) back as that laplace node, so that inverting what laplace could
// not transform gives f again; any other node comes back as it is (consumed).
ExprNode* IntegralToLaplace(ExprNode* node, const ExprNode* s) {
  CasDepthGuard guard;
  // Arguments are converted first, so an integral inside a sum or product is found as well.
  if (node->op > kOpFraction && node->op != kOpIntegral)
    for (int k = 0; k < node->argc; ++k) CasSetArgAt(node, k, IntegralToLaplace(CasGetArg(node, k), s));
  if (node->op != kOpIntegral || node->argc != 4 || !CasIsZero(CasGetArg(node, 2)) ||
      !CasIsPlusInfinity(CasGetArg(node, 3)) || CasGetArg(node, 1)->op != kOpName)
    return node;
  const ExprNode* x = CasGetArg(node, 1);
  const ExprNode* integrand = CasFirst(node);
  auto isKernel = [&](const ExprNode* f) {
    if (f->op != kOpPower || !CasContainsOp(f, kOpE)) return false;
    // The factor counts as the kernel when its product with e^(s·x) expands to 1, which does not
    // depend on how the exponent is written.
    ExprNode* rest = CasEvalAndExpand(CasMul(Copy(f), ExpOf(CasMul(Copy(s), Copy(x)))));
    const bool one = CasIsOne(rest);
    CasFreeTree(rest);
    return one;
  };
  ExprNode* f = nullptr;
  if (isKernel(integrand)) {
    f = CasMakeOne();
  } else if (integrand->op == kOpProduct) {
    for (int k = 0; k < integrand->argc && !f; ++k) {
      if (!isKernel(CasGetArg(integrand, k))) continue;
      ExprNode* rest = Copy(integrand);
      CasSetArgAt(rest, k, CasMakeOne());
      f = CasSimplifyProduct(rest);
    }
  }
  // A remaining f that contains s cannot be the original of a transform in s, so the integral
  // stays.
  if (!f || Holds(f, s)) {
    if (f) CasFreeTree(f);
    return node;
  }
  ExprNode* laplace = CasLaplaceUneval(f, x, s);
  laplace->flags |= kNodeEvaluated;
  CasFreeTree(node);
  return laplace;
}

}  // namespace

// Command entry, taking over the node. The order matters: lists are mapped first, then a leftover
// integral is turned back into laplace, and only then does an infinity stop the work.
ExprNode* CasInvLaplace(ExprNode* node) {
  node = CasCheckLaplaceArgs(node);
  if (node->op == kOpError) return node;
  if (CasCheckCalculusArgs(&node)) return node;
  for (int k = 0; k < node->argc; ++k)
    if (CasGetArg(node, k)->op == kOpList) return CasMapArgsOverLists(node, kOpList);
  // What laplace left as its defining integral is read as the laplace node
  // again before the infinity in its bound keeps the command unevaluated.
  CasSetArgAt(node, 0, IntegralToLaplace(CasGetArg(node, 0), CasGetArg(node, 1)));
  if (CasContainsOp(CasGetArg(node, 0), kOpInfinity)) {
    node->flags = static_cast<uint8_t>((node->flags | kNodeEvaluated) & ~kNodeChanged);
    return node;
  }
  // Quadratic denominators split over their complex roots meanwhile.
  CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> complex(1);
  ExprNode* command = Copy(node);
  ExprNode* F = CasEquationToDifference(Copy(CasGetArg(node, 0)));
  ExprNode* s = Copy(CasGetArg(node, 1));
  ExprNode* userT = Copy(CasGetArg(node, 2));
  CasFreeTree(node);
  CasTransformOwned ownS{s};
  // An integral that was not recognised ends the work before the temporary T exists, so the result
  // is built directly with the user's argument.
  if (CasContainsOp(F, kOpIntegral)) {
    CasFreeTree(command);
    ExprNode* r = CasInvLaplaceUneval(F, s, userT);
    CasFreeTree(userT);
    return r;
  }
  ExprNode* T = CasTransformTempName("LAPLARG", F, Copy(userT));
  CasTransformOwned ownT{T};
  CasTransformNameHold hold(T);
  F = CasTransformAssume(F, s, T);
  // Marking the temporary name real and positive is what lets CasInvLaplacePole drop the step
  // factor from undelayed terms.
  if (T->op == kOpName) CasLeafNameFlags(T) |= kNameReal | kNamePositive;
  ExprNode* R = CasInvLaplaceSimplest(CasInvLaplaceCore(F, s, T));
  if (R->op == kOpInvLaplace) R->flags |= kNodeEvaluated;
  return CasTransformFinish(R, T, userT, command);
}
